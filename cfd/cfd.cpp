/*
 * Creates, loads and queries CFD 2.0/2.2 and CFDI 3.0/3.2 documents through one root binding. The
 * constructor builds an empty root from a per-version template. The loads parse the text, and
 * Vincula then binds the root in the namespace its version attribute calls for and records that
 * version. The Tiene… queries share BuscaComplemento, which routes every complement found through
 * loader tables into the matching complement object, so those objects hold data only after their
 * query has run.
 */
#include "cfd/cfd.h"

#include "cfd/cadena_cfd.h"
#include "cfd/cadena_tfd.h"
#include "cfd/complementos.h"

namespace tz {
namespace {

// Per-version settings for the empty document: namespace path, schema path, version text and
// whether the root takes the cfdi prefix.
struct Plantilla {
  const char* nsPath;
  const char* xsdPath;
  const char* version;
  bool cfdi;
};

// cfdV32 breaks out to the final return, which also catches any value outside the four
// enumerators, so an unexpected version gets the 3.2 template.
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
  // 3.x roots use the cfdi prefix and 2.x roots a default namespace, so the binding is fetched
  // with the getter for that form.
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
  // Cleared before parsing so that a failed load leaves Datos() a null binding.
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
  // Tries the /cfd/2 binding first and falls back to /cfd/3; on a double failure the message adds
  // the /cfd/2 namespace to the second error.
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
    // Rebinds in the namespace that the version requires, so a "2.2" root under /cfd/3 makes
    // GetComprobanteCFD throw; other versions keep the first binding and leave version_ unchanged.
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
  // Checked after the namespace steps, so an empty version matches neither branch and fails here.
  if (v.empty()) return Falla("the root element has no version attribute");
  datos_ = raiz;
  Exito();
  return true;
}

bool TCFD::BuscaComplemento(std::initializer_list<std::string_view> Nombres) {
  // The row besides the shared ones.
  static constexpr CargaDeComplemento<TCFD> kPropios[] = {
      {complemento::kComercioExterior10, [](TCFD& d, std::string_view xml) { d.ComercioExterior.SetComercioExterior(xml); }},
  };
  // The common loaders are tried before this class's own row; the || stops at the first table that
  // takes the name.
  return BuscaEnComplemento(datos_, Nombres, [this](std::string_view nombre, const xml::TXMLNode& hijo) {
    CargaPorTabla(kComplementosComunes<TCFD>, *this, nombre, hijo) || CargaPorTabla(kPropios, *this, nombre, hijo);
  });
}

bool TCFD::TienePSGECFD() { return BuscaComplemento(complemento::kPSGECFD); }
bool TCFD::TieneDetallista() { return BuscaComplemento(complemento::kDetallista); }
bool TCFD::TieneImpLocal() { return BuscaComplemento(complemento::kImpLocal); }
bool TCFD::TieneDonatarias() { return BuscaComplemento(complemento::kDonatarias); }
bool TCFD::TieneDivisas() { return BuscaComplemento(complemento::kDivisas); }
bool TCFD::TieneLeyendasFiscales() { return BuscaComplemento(complemento::kLeyendasFiscales); }
bool TCFD::TieneNomina() { return BuscaComplemento(complemento::kNomina); }
bool TCFD::TieneNotarios() { return BuscaComplemento(complemento::kNotarios); }
bool TCFD::TieneSPC() { return BuscaComplemento(complemento::kSPC); }
bool TCFD::TieneAerolineas() { return BuscaComplemento(complemento::kAerolineas); }
bool TCFD::TieneVehiculoUsado() { return BuscaComplemento(complemento::kVehiculoUsado); }
bool TCFD::TieneComercioExterior() { return BuscaComplemento(complemento::kComercioExterior10); }
bool TCFD::TieneINE() { return BuscaComplemento(complemento::kINE); }
bool TCFD::TieneCFDIRegistroFiscal() { return BuscaComplemento(complemento::kCFDIRegistroFiscal); }
bool TCFD::TieneTimbre() { return BuscaComplemento(complemento::kTimbre); }

bool TCFD::TieneAddenda() const { return TieneAddendaEn(datos_); }

// TieneTimbre loads Timbre before Datos() is read, and the string uses the 1.0 stamp layout.
std::string TCFD::CadenaOriginalTFD() {
  if (!TieneTimbre()) return {};
  return CadenaOriginalTFD10(Timbre.Datos());
}

std::string TCFD::CadenaOriginal() { return CadenaOriginalCFD(*this); }

}  // namespace tz
