#include "cfd/cfd33.h"

namespace tz {

TCFD33::TCFD33(TVersion VersionDeCFD) : version_(VersionDeCFD) {
  CargaVacio(R"(<?xml version="1.0" encoding="UTF-8"?><cfdi:Comprobante xmlns:cfdi=")" +
             xml::SatNamespace("/cfd/3") + R"("/>)");
  datos_ = cfdv33::GetComprobante(XMLDoc());
  datos_.SetAttribute("xmlns:xsi", xml::kXsiNamespace);
  datos_.SetAttribute("xsi:schemaLocation", UbicacionDeEsquema("/cfd/3", "/sitio_internet/cfd/3/cfdv33.xsd"));
  datos_.Version("3.3");
}

bool TCFD33::LoadFromFile(const std::string& FileName) {
  datos_ = {};
  return CargaArchivo(FileName) && Vincula();
}

bool TCFD33::LoadFromString(const std::string& XMLString) {
  datos_ = {};
  return CargaTexto(XMLString) && Vincula();
}

bool TCFD33::Vincula() {
  // One serialisation answers both tests on the way that succeeds.
  if (!XMLDoc().XMLContains({"Comprobante", "Version=\"3.3\""})) {
    if (!Contiene("Comprobante")) return Falla("not a CFDI: no Comprobante in the document");
    return Falla("not a CFDI 3.3: " + VersionDeLaRaiz("Version"));
  }
  try {
    datos_ = cfdv33::GetComprobante(XMLDoc());
  } catch (const xml::Failure& e) {
    return Falla(e.what());
  }
  version_ = TVersion::V33;
  Exito();
  return true;
}

}  // namespace tz
