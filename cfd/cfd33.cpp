/*
 * Creates, loads and queries CFDI 3.3 documents. The constructor fills an empty 3.3 root with its
 * schema attributes. The loads parse the text, and Vincula accepts only roots whose text shows
 * Version="3.3" before binding them. Each Tiene… query passes a qualified name to
 * BuscaComplemento, whose callback looks the name up in a loader table and fills the matching
 * complement object, so complement objects hold data only after their query has run.
 * CadenaOriginalTFD uses the 1.1 stamp layout.
 */
#include "cfd/cfd33.h"

#include "cfd/cadena_tfd.h"
#include "cfd/complementos.h"

namespace tz {

// The root always gets version 3.3 and the /cfd/3 namespace, whatever enumerator is passed; only
// version_ keeps the argument.
TCFD33::TCFD33(TVersion VersionDeCFD) : version_(VersionDeCFD) {
  CargaVacio(R"(<?xml version="1.0" encoding="UTF-8"?><cfdi:Comprobante xmlns:cfdi=")" +
             xml::SatNamespace("/cfd/3") + R"("/>)");
  datos_ = cfdv33::GetComprobante(XMLDoc());
  // schemaLocation pairs the namespace with the 3.3 schema path, so the empty document names its
  // own schema.
  datos_.SetAttribute("xmlns:xsi", xml::kXsiNamespace);
  datos_.SetAttribute("xsi:schemaLocation", UbicacionDeEsquema("/cfd/3", "/sitio_internet/cfd/3/cfdv33.xsd"));
  datos_.Version("3.3");
}

bool TCFD33::LoadFromFile(const std::string& FileName) {
  // Cleared before parsing so that a failed load leaves Datos() a null binding.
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
    // A document without Comprobante gets its own message; otherwise the message reports the
    // root's Version through VersionDeLaRaiz.
    if (!Contiene("Comprobante")) return Falla("not a CFDI: no Comprobante in the document");
    return Falla("not a CFDI 3.3: " + VersionDeLaRaiz("Version"));
  }
  try {
    // Binding can still throw after the text test passes, for example when Comprobante lies
    // outside /cfd/3; the exception text becomes the failure message.
    datos_ = cfdv33::GetComprobante(XMLDoc());
  } catch (const xml::Failure& e) {
    return Falla(e.what());
  }
  version_ = TVersion::V33;
  Exito();
  return true;
}

namespace {

using Documento = TCFD33;

// Which complement object takes each qualified name this class searches.
const struct {
  // Qualified name compared with the name that the search passes to the callback.
  std::string_view nombre;
  // Loader that hands the complement's XML text to the setter of the object that keeps it.
  void (*carga)(Documento&, std::string_view);
} kComplementos[] = {
    {complemento::kPSGECFD, [](Documento& d, std::string_view xml) { d.PSGECFD.Setpsgecfd(xml); }},
    {complemento::kDetallista, [](Documento& d, std::string_view xml) { d.Detallista.SetDetallista(xml); }},
    {complemento::kImpLocal, [](Documento& d, std::string_view xml) { d.ImpuestoLocal.SetImpLocal(xml); }},
    {complemento::kDonatarias, [](Documento& d, std::string_view xml) { d.Donatarias.SetDonatarias(xml); }},
    {complemento::kDivisas, [](Documento& d, std::string_view xml) { d.Divisas.SetDivisas(xml); }},
    {complemento::kLeyendasFiscales, [](Documento& d, std::string_view xml) { d.LeyendasFiscales.SetLeyendasFiscales(xml); }},
    {complemento::kNomina, [](Documento& d, std::string_view xml) { d.Nomina.SetNomina(xml); }},
    {complemento::kPagos10, [](Documento& d, std::string_view xml) { d.RecepcionDePagos.SetRecepcionDePagos(xml); }},
    {complemento::kNotarios, [](Documento& d, std::string_view xml) { d.Notarios.SetNotarios(xml); }},
    {complemento::kCartaPorte20, [](Documento& d, std::string_view xml) { d.CartaPorte.SetCartaPorte(xml); }},
    {complemento::kSPC, [](Documento& d, std::string_view xml) { d.SPC.SetSPC(xml); }},
    {complemento::kPFIC, [](Documento& d, std::string_view xml) { d.PFIC.SetPFIC(xml); }},
    {complemento::kAerolineas, [](Documento& d, std::string_view xml) { d.Aerolineas.SetAerolineas(xml); }},
    {complemento::kVehiculoUsado, [](Documento& d, std::string_view xml) { d.VehiculoUsado.SetVehiculoUsado(xml); }},
    {complemento::kComercioExterior11, [](Documento& d, std::string_view xml) { d.ComercioExterior.SetComercioExterior(xml); }},
    {complemento::kINE, [](Documento& d, std::string_view xml) { d.INE.SetINE(xml); }},
    {complemento::kCFDIRegistroFiscal, [](Documento& d, std::string_view xml) { d.CFDIRegistroFiscal.SetCFDIRegistroFiscal(xml); }},
    {complemento::kTimbre, [](Documento& d, std::string_view xml) { d.Timbre.SetTimbre(xml); }},
};

}  // namespace

bool TCFD33::BuscaComplemento(std::initializer_list<std::string_view> Nombres) {
  return BuscaEnComplemento(datos_, Nombres, [this](std::string_view nombre, const xml::TXMLNode& hijo) {
    // Linear scan: the first entry with an equal name loads the node's XML and ends the callback,
    // and a name without an entry loads nothing.
    for (const auto& c : kComplementos)
      if (c.nombre == nombre) return c.carga(*this, hijo.XML());
  });
}

bool TCFD33::TienePSGECFD() { return BuscaComplemento(complemento::kPSGECFD); }
bool TCFD33::TieneDetallista() { return BuscaComplemento(complemento::kDetallista); }
bool TCFD33::TieneImpLocal() { return BuscaComplemento(complemento::kImpLocal); }
bool TCFD33::TieneDonatarias() { return BuscaComplemento(complemento::kDonatarias); }
bool TCFD33::TieneDivisas() { return BuscaComplemento(complemento::kDivisas); }
bool TCFD33::TieneLeyendasFiscales() { return BuscaComplemento(complemento::kLeyendasFiscales); }
bool TCFD33::TieneNomina() { return BuscaComplemento(complemento::kNomina); }
// 3.3 documents map payments to the 1.0 payments complement.
bool TCFD33::TieneRecepcionDePagos() { return BuscaComplemento(complemento::kPagos10); }
bool TCFD33::TieneNotarios() { return BuscaComplemento(complemento::kNotarios); }
// Only Carta Porte 2.0 is searched for 3.3 documents.
bool TCFD33::TieneCartaPorte() { return BuscaComplemento(complemento::kCartaPorte20); }
bool TCFD33::TieneSPC() { return BuscaComplemento(complemento::kSPC); }
bool TCFD33::TienePFIC() { return BuscaComplemento(complemento::kPFIC); }
bool TCFD33::TieneAerolineas() { return BuscaComplemento(complemento::kAerolineas); }
bool TCFD33::TieneVehiculoUsado() { return BuscaComplemento(complemento::kVehiculoUsado); }
// Comercio Exterior 1.1 here, where TCFD searches 1.0.
bool TCFD33::TieneComercioExterior() { return BuscaComplemento(complemento::kComercioExterior11); }
bool TCFD33::TieneINE() { return BuscaComplemento(complemento::kINE); }
bool TCFD33::TieneCFDIRegistroFiscal() { return BuscaComplemento(complemento::kCFDIRegistroFiscal); }
bool TCFD33::TieneTimbre() { return BuscaComplemento(complemento::kTimbre); }

bool TCFD33::TieneAddenda() const { return TieneAddendaEn(datos_); }

// TieneTimbre loads Timbre before Datos() is read; the 1.1 layout adds RfcProvCertif and the
// optional legend.
std::string TCFD33::CadenaOriginalTFD() {
  if (!TieneTimbre()) return {};
  return CadenaOriginalTFD11(Timbre.Datos());
}

}  // namespace tz
