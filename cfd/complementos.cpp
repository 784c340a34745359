/*
 * Implements the searches for the Complemento and Addenda children used by the document classes;
 * both only read the document.
 */
#include "cfd/complementos.h"

namespace tz {

bool BuscaEnComplemento(const xml::TXMLNode& comprobante, std::initializer_list<std::string_view> nombres,
                        const std::function<void(std::string_view nombre, const xml::TXMLNode& hijo)>& entrega) {
  if (!comprobante) return false;
  const xml::TXMLNode complemento = comprobante.ChildNodes().FindNode("Complemento");
  if (!complemento) return false;
  bool encontrado = false;
  for (pugi::xml_node c = complemento.dom().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view nombre = c.name();
    for (std::string_view buscado : nombres) {
      // Matching is by substring of the qualified name, prefix included; the first entry of
      // nombres that a child contains is the one reported for that child.
      if (nombre.find(buscado) == std::string_view::npos) continue;
      encontrado = true;
      entrega(buscado, xml::TXMLNode(c, comprobante.document()));
      break;
    }
  }
  return encontrado;
}

bool TieneAddendaEn(const xml::TXMLNode& comprobante) {
  return comprobante && static_cast<bool>(comprobante.ChildNodes().FindNode("Addenda"));
}

}  // namespace tz
