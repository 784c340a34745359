/*
 * Binds the root of a transport complement, trying the 3.0, 3.1 and 2.0 namespaces in that order
 * and exposing whichever matches through the 3.0 classes.
 */
#include "binding/complementos.h"

#include <string>

namespace tz {

cartaporte30::TXMLCartaPorte VinculaCartaPorte(xml::TXMLDocument& doc) {
  static const std::string espacios[] = {xml::SatNamespace("/CartaPorte30"), xml::SatNamespace("/CartaPorte31"),
                                         xml::SatNamespace("/CartaPorte20")};
  const xml::TXMLNode raiz = doc.DocumentElement();
  for (const std::string& ns : espacios)
    if (raiz.Matches("CartaPorte", ns)) return cartaporte30::TXMLCartaPorte(doc.BindRoot("CartaPorte", ns));
  // Let the node layer say what the root is instead.
  try {
    doc.BindRoot("CartaPorte", espacios[0]);
  } catch (const xml::Failure& e) {
    throw xml::Failure(std::string(e.what()) + ", \"" + espacios[1] + "\" or \"" + espacios[2] + "\"");
  }
  // Reached only for a document without a root, which BindRoot has just created as 3.0.
  return cartaporte30::TXMLCartaPorte(doc.DocumentElement());
}

}  // namespace tz
