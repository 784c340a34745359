#pragma once
// Generic addenda: named free-text data (Dato: Nombre, Valor) that an issuer puts in the
// document's Addenda for the printed form; each datum becomes the report parameter of its name.
// Format and namespace: docs/addenda.md.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addenda/addenda_generica.h"
#include "binding/xml_node.h"

namespace tz {

// The generic addenda's namespace; the binding (addenda_generica.txt) declares the same.
inline constexpr std::string_view kEspacioAddendaGenerica = "https://tezmora.mx/generica";

// Holds the generic addenda last set, between the report module that sets it and the reading
// of its data.  One instance lives in the application context, reused by every conversion.
class TAddendaGenerica {
 public:
  TAddendaGenerica();
  TAddendaGenerica(const TAddendaGenerica&) = delete;
  TAddendaGenerica& operator=(const TAddendaGenerica&) = delete;

  // `XML` is the whole text of one generic Addenda element (start tag with its namespace
  // declaration, content, end tag); it replaces the addenda set before.  Raises xml::Failure,
  // saying what is wrong, when the text is not well-formed XML or its root is not Addenda in
  // the generic-addenda namespace (a fragment whose "generica" prefix was declared only on an
  // enclosing element is such a text); the addenda set before then stays as it was.
  void SetAddenda(std::string_view XML);

  // The addenda last set; a null binding (no data) before the first SetAddenda.
  addenda_generica::TXMLAddendaType Addenda() const { return addenda_; }
  // Its document.
  xml::TXMLDocument& Addenda_Generica() { return *doc_; }

  // (Nombre, Valor) of every Dato, in document order; a missing attribute reads as empty.
  std::vector<std::pair<std::string, std::string>> Datos() const;

 private:
  std::unique_ptr<xml::TXMLDocument> doc_;
  addenda_generica::TXMLAddendaType addenda_;
};

// The text to hand to SetAddenda for a loaded document: its first element named
// "generica:Addenda" in the generic-addenda namespace, written with the namespace declarations
// it takes from its ancestors, so that it parses on its own wherever the document declared the
// prefix.  nullopt when the document has none.  The document is only read.
std::optional<std::string> BuscaAddendaGenerica(const xml::TXMLNode& comprobante);

}  // namespace tz
