/*
 * Parses a generic addenda text into its own document and binding, reads its (Nombre, Valor) data,
 * and finds that addenda inside a loaded document. SetAddenda builds the new document and binding
 * completely before touching its members, so a failure leaves doc_ and addenda_ as they were, and
 * the two are always replaced together.
 */
#include "addenda/generica.h"

namespace tz {

// Starts with an empty document so Addenda_Generica can dereference doc_ before any SetAddenda;
// doc_ is only ever reassigned from make_unique, so it never becomes null.
TAddendaGenerica::TAddendaGenerica() : doc_(std::make_unique<xml::TXMLDocument>()) {}

void TAddendaGenerica::SetAddenda(std::string_view XML) {
  auto nuevo = std::make_unique<xml::TXMLDocument>();
  std::string why;
  if (!nuevo->LoadXML(XML, &why)) throw xml::Failure("generic addenda: " + why);
  addenda_generica::TXMLAddendaType raiz;
  try {
    raiz = addenda_generica::GetAddendaGenerica(*nuevo);
  } catch (const xml::Failure& e) {
    // Re-raised with the same prefix as a load failure, so both kinds of error read alike.
    throw xml::Failure(std::string("generic addenda: ") + e.what());
  }
  doc_ = std::move(nuevo);
  addenda_ = raiz;
}

std::vector<std::pair<std::string, std::string>> TAddendaGenerica::Datos() const {
  std::vector<std::pair<std::string, std::string>> out;
  // A null binding, before the first SetAddenda, yields an empty list.
  if (!addenda_) return out;
  const auto datos = addenda_.DatosExtra();
  const int n = datos.Count();
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto dato = datos.Dato(i);
    out.emplace_back(dato.Nombre(), dato.Valor());
  }
  return out;
}

std::optional<std::string> BuscaAddendaGenerica(const xml::TXMLNode& comprobante) {
  const pugi::xml_node raiz = comprobante.dom();
  for (pugi::xml_node n = raiz; n;) {
    if (n.type() == pugi::node_element && std::string_view(n.name()) == "generica:Addenda") {
      const xml::TXMLNode nodo(n, comprobante.document());
      // The element name is matched by its literal prefix, so a same-named element bound to
      // another namespace is skipped and the walk goes on.
      if (nodo.NamespaceURI() == kEspacioAddendaGenerica) return nodo.XML();
    }
    // The walk is pre-order without recursion: descend first, otherwise climb to the nearest
    // ancestor that has a next sibling, stopping at raiz so nodes outside its subtree are never
    // visited.
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != raiz && !n.next_sibling()) n = n.parent();
    if (!n || n == raiz) break;
    n = n.next_sibling();
  }
  return std::nullopt;
}

}  // namespace tz
