#include "cfd/cfd.h"

namespace tz {
namespace {

struct Plantilla {
  const char* nsPath;
  const char* xsdPath;
  const char* version;
  bool cfdi;
};

Plantilla plantillaDe(TCFD::TVersion v) {
  switch (v) {
    case TCFD::TVersion::cfdV20: return {"/cfd/2", "/sitio_internet/cfd/2/cfdv2.xsd", "2.0", false};
    case TCFD::TVersion::cfdV22: return {"/cfd/2", "/sitio_internet/cfd/2/cfdv22.xsd", "2.2", false};
    case TCFD::TVersion::cfdV30: return {"/cfd/3", "/sitio_internet/cfd/3/cfdv3.xsd", "3.0", true};
    case TCFD::TVersion::cfdV32: break;
  }
  return {"/cfd/3", "/sitio_internet/cfd/3/cfdv32.xsd", "3.2", true};
}

}  // namespace

TCFD::TCFD(TVersion VersionDeCFD) : version_(VersionDeCFD) {
  const Plantilla p = plantillaDe(VersionDeCFD);
  const std::string ns = xml::SatNamespace(p.nsPath);
  if (p.cfdi) {
    CargaVacio(R"(<?xml version="1.0" encoding="UTF-8"?><cfdi:Comprobante xmlns:cfdi=")" + ns + R"("/>)");
    datos_ = cfdv2030::GetComprobanteCFDI(XMLDoc());
  } else {
    CargaVacio(R"(<?xml version="1.0" encoding="UTF-8"?><Comprobante xmlns=")" + ns + R"("/>)");
    datos_ = cfdv2030::GetComprobanteCFD(XMLDoc());
  }
  datos_.SetAttribute("xmlns:xsi", xml::kXsiNamespace);
  datos_.SetAttribute("xsi:schemaLocation", UbicacionDeEsquema(p.nsPath, p.xsdPath));
  datos_.version(p.version);
}

bool TCFD::LoadFromFile(const std::string& FileName) {
  datos_ = {};
  return CargaArchivo(FileName) && Vincula();
}

bool TCFD::LoadFromString(const std::string& XMLString) {
  datos_ = {};
  return CargaTexto(XMLString) && Vincula();
}

bool TCFD::Vincula() {
  // An XML declaration satisfies the "version" test by itself; the attribute is checked below.
  if (!XMLDoc().XMLContains({"Comprobante", "version"})) {
    if (!Contiene("Comprobante")) return Falla("not a CFD: no Comprobante in the document");
    return Falla("not a CFD: no version in the document");
  }
  cfdv2030::TXMLComprobante raiz;
  try {
    raiz = cfdv2030::GetComprobanteCFD(XMLDoc());
  } catch (const xml::Failure&) {
    try {
      raiz = cfdv2030::GetComprobanteCFDI(XMLDoc());
    } catch (const xml::Failure& e) {
      return Falla(std::string(e.what()) + " (nor in namespace \"" + xml::SatNamespace("/cfd/2") + "\")");
    }
  }
  const std::string v = raiz.version();
  try {
    if (v == "2.0" || v == "2.2") {
      version_ = v == "2.0" ? TVersion::cfdV20 : TVersion::cfdV22;
      raiz = cfdv2030::GetComprobanteCFD(XMLDoc());
    } else if (v == "3.0" || v == "3.2") {
      version_ = v == "3.0" ? TVersion::cfdV30 : TVersion::cfdV32;
      raiz = cfdv2030::GetComprobanteCFDI(XMLDoc());
    }
  } catch (const xml::Failure& e) {
    return Falla("version \"" + v + "\" does not belong there: " + e.what());
  }
  if (v.empty()) return Falla("the root element has no version attribute");
  datos_ = raiz;
  Exito();
  return true;
}

}  // namespace tz
