/*
 * Implements the base document's loading and error reporting. Each load sets origen_ first, and
 * every failure message is origen_ followed by the reason.
 */
#include "cfd/documento.h"

#include "cfd/texto.h"

namespace tz {

std::string UbicacionDeEsquema(std::string_view nsPath, std::string_view xsdPath) {
  return xml::SatNamespace(nsPath) + " " + xml::SatNamespace(xsdPath);
}

void TDocumentoCFD::CargaVacio(std::string_view xml) {
  std::string why;
  if (!xmlDoc_.LoadXML(xml, &why)) throw xml::Failure("empty document template: " + why);
}

bool TDocumentoCFD::Falla(const std::string& why) {
  error_ = origen_ + ": " + why;
  return false;
}

bool TDocumentoCFD::CargaArchivo(const std::string& FileName) {
  origen_ = FileName;
  std::string why;
  const std::string text = LeeArchivoTexto(FileName, &why, &aviso_);
  // A read failure already names the file, so error_ is set directly rather than through Falla,
  // which would add the prefix a second time.
  if (!why.empty()) {
    xmlDoc_.Clear();
    error_ = why;
    return false;
  }
  // The document is cleared on both failures here, so no earlier document survives them.
  if (text.empty()) {
    xmlDoc_.Clear();
    return Falla("the file is empty");
  }
  if (!xmlDoc_.LoadXML(text, &why)) return Falla(why);
  return true;
}

bool TDocumentoCFD::CargaTexto(std::string_view XMLString) {
  origen_ = "XML text";
  aviso_.clear();
  if (XMLString.empty()) return Falla("the text is empty");
  std::string why;
  if (!xmlDoc_.LoadXML(XMLString, &why)) return Falla(why);
  return true;
}

std::string TDocumentoCFD::VersionDeLaRaiz(std::string_view attribute) {
  const auto root = xmlDoc_.DocumentElement();
  const auto v = root.Attribute(attribute);
  if (!v) return "the root element \"" + root.NodeName() + "\" has no " + std::string(attribute) + " attribute";
  return "the root element \"" + root.NodeName() + "\" has " + std::string(attribute) + "=\"" + *v + "\"";
}

}  // namespace tz
