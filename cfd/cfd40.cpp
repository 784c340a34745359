#include "cfd/cfd40.h"

namespace tz {

TCFD40::TCFD40(TVersion VersionDeCFD) : version_(VersionDeCFD) {
  CargaVacio(R"(<?xml version="1.0" encoding="UTF-8"?><cfdi:Comprobante xmlns:cfdi=")" +
             xml::SatNamespace("/cfd/4") + R"("/>)");
  datos_ = cfdv40::GetComprobante(XMLDoc());
  datos_.SetAttribute("xmlns:xsi", xml::kXsiNamespace);
  datos_.SetAttribute("xsi:schemaLocation", UbicacionDeEsquema("/cfd/4", "/sitio_internet/cfd/4/cfdv40.xsd"));
  datos_.Version("4.0");
}

bool TCFD40::LoadFromFile(const std::string& FileName) {
  datos_ = {};
  return CargaArchivo(FileName) && Vincula();
}

bool TCFD40::LoadFromString(const std::string& XMLString) {
  datos_ = {};
  return CargaTexto(XMLString) && Vincula();
}

bool TCFD40::Vincula() {
  // One serialisation answers both tests on the way that succeeds.
  if (!XMLDoc().XMLContains({"Comprobante", "Version=\"4.0\""})) {
    if (!Contiene("Comprobante")) return Falla("not a CFDI: no Comprobante in the document");
    return Falla("not a CFDI 4.0: " + VersionDeLaRaiz("Version"));
  }
  try {
    datos_ = cfdv40::GetComprobante(XMLDoc());
  } catch (const xml::Failure& e) {
    return Falla(e.what());
  }
  version_ = TVersion::V40;
  Exito();
  return true;
}

}  // namespace tz
