/*
 * Creates, loads and queries CFDI 4.0 documents through an empty 4.0 root in the /cfd/4 namespace,
 * a textual Version="4.0" check before binding, and Tiene… queries that route each complement
 * found through the loader table below. The table maps qualified names to complement objects, and
 * three Carta Porte versions feed the one CartaPorte object. Complement objects hold data only
 * after their query has run, and CadenaOriginalTFD builds the 1.1 stamp string.
 */
#include "cfd/cfd40.h"

#include "cfd/cadena_tfd.h"
#include "cfd/complementos.h"

namespace tz {

// The version text and namespace are fixed to 4.0; the argument only sets version_.
TCFD40::TCFD40(TVersion VersionDeCFD) : version_(VersionDeCFD) {
  CargaVacio(R"(<?xml version="1.0" encoding="UTF-8"?><cfdi:Comprobante xmlns:cfdi=")" +
             xml::SatNamespace("/cfd/4") + R"("/>)");
  datos_ = cfdv40::GetComprobante(XMLDoc());
  // The xsi attributes are set on the empty root so that a new document points at the 4.0 schema.
  datos_.SetAttribute("xmlns:xsi", xml::kXsiNamespace);
  datos_.SetAttribute("xsi:schemaLocation", UbicacionDeEsquema("/cfd/4", "/sitio_internet/cfd/4/cfdv40.xsd"));
  datos_.Version("4.0");
}

bool TCFD40::LoadFromFile(const std::string& FileName) {
  // Cleared first so that any failure leaves Datos() a null binding.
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
    // Without Comprobante the message says so; with it, the message reports the root's Version,
    // for example for a 3.3 document read by this class.
    if (!Contiene("Comprobante")) return Falla("not a CFDI: no Comprobante in the document");
    return Falla("not a CFDI 4.0: " + VersionDeLaRaiz("Version"));
  }
  try {
    // Binding can still throw after the text test passes, for example for a root outside /cfd/4;
    // the exception text becomes the failure message.
    datos_ = cfdv40::GetComprobante(XMLDoc());
  } catch (const xml::Failure& e) {
    return Falla(e.what());
  }
  // Set only on success, so a failed load keeps the previous version_.
  version_ = TVersion::V40;
  Exito();
  return true;
}

namespace {

using Documento = TCFD40;

// Which complement object takes each qualified name this class searches.
const struct {
  // Qualified name compared with the name that the search passes to the callback.
  std::string_view nombre;
  // Passes the complement's XML text to the setter of the object that keeps it.
  void (*carga)(Documento&, std::string_view);
} kComplementos[] = {
    {complemento::kPSGECFD, [](Documento& d, std::string_view xml) { d.PSGECFD.Setpsgecfd(xml); }},
    {complemento::kDetallista, [](Documento& d, std::string_view xml) { d.Detallista.SetDetallista(xml); }},
    {complemento::kImpLocal, [](Documento& d, std::string_view xml) { d.ImpuestoLocal.SetImpLocal(xml); }},
    {complemento::kDonatarias, [](Documento& d, std::string_view xml) { d.Donatarias.SetDonatarias(xml); }},
    {complemento::kDivisas, [](Documento& d, std::string_view xml) { d.Divisas.SetDivisas(xml); }},
    {complemento::kLeyendasFiscales, [](Documento& d, std::string_view xml) { d.LeyendasFiscales.SetLeyendasFiscales(xml); }},
    {complemento::kNomina, [](Documento& d, std::string_view xml) { d.Nomina.SetNomina(xml); }},
    {complemento::kPagos20, [](Documento& d, std::string_view xml) { d.RecepcionDePagos.SetRecepcionDePagos(xml); }},
    {complemento::kNotarios, [](Documento& d, std::string_view xml) { d.Notarios.SetNotarios(xml); }},
    {complemento::kCartaPorte30, [](Documento& d, std::string_view xml) { d.CartaPorte.SetCartaPorte(xml); }},
    {complemento::kCartaPorte31, [](Documento& d, std::string_view xml) { d.CartaPorte.SetCartaPorte(xml); }},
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

bool TCFD40::BuscaComplemento(std::initializer_list<std::string_view> Nombres) {
  // The callback scans the table in order and loads through the first entry with an equal name;
  // names without an entry load nothing.
  return BuscaEnComplemento(datos_, Nombres, [this](std::string_view nombre, const xml::TXMLNode& hijo) {
    for (const auto& c : kComplementos)
      if (c.nombre == nombre) return c.carga(*this, hijo.XML());
  });
}

bool TCFD40::TienePSGECFD() { return BuscaComplemento(complemento::kPSGECFD); }
bool TCFD40::TieneDetallista() { return BuscaComplemento(complemento::kDetallista); }
bool TCFD40::TieneImpLocal() { return BuscaComplemento(complemento::kImpLocal); }
bool TCFD40::TieneDonatarias() { return BuscaComplemento(complemento::kDonatarias); }
bool TCFD40::TieneDivisas() { return BuscaComplemento(complemento::kDivisas); }
bool TCFD40::TieneLeyendasFiscales() { return BuscaComplemento(complemento::kLeyendasFiscales); }
bool TCFD40::TieneNomina() { return BuscaComplemento(complemento::kNomina); }
// 4.0 documents map payments to the 2.0 payments complement.
bool TCFD40::TieneRecepcionDePagos() { return BuscaComplemento(complemento::kPagos20); }
bool TCFD40::TieneNotarios() { return BuscaComplemento(complemento::kNotarios); }
// 3.1 is what 4.0 documents carry today; 2.0 was accepted beside 4.0 until 2023.
bool TCFD40::TieneCartaPorte() {
  // All three names are searched in one call and every table entry for them loads into the same
  // CartaPorte object, so a complement in any of the three versions lands there.
  return BuscaComplemento({complemento::kCartaPorte30, complemento::kCartaPorte31, complemento::kCartaPorte20});
}
bool TCFD40::TieneSPC() { return BuscaComplemento(complemento::kSPC); }
bool TCFD40::TienePFIC() { return BuscaComplemento(complemento::kPFIC); }
bool TCFD40::TieneAerolineas() { return BuscaComplemento(complemento::kAerolineas); }
bool TCFD40::TieneVehiculoUsado() { return BuscaComplemento(complemento::kVehiculoUsado); }
// Comercio Exterior 1.1, as for 3.3.
bool TCFD40::TieneComercioExterior() { return BuscaComplemento(complemento::kComercioExterior11); }
bool TCFD40::TieneINE() { return BuscaComplemento(complemento::kINE); }
bool TCFD40::TieneCFDIRegistroFiscal() { return BuscaComplemento(complemento::kCFDIRegistroFiscal); }
bool TCFD40::TieneTimbre() { return BuscaComplemento(complemento::kTimbre); }

bool TCFD40::TieneAddenda() const { return TieneAddendaEn(datos_); }

std::string TCFD40::CadenaOriginalTFD() {
  // TieneTimbre loads Timbre, whose data then feeds the 1.1 stamp layout; a document without a
  // stamp gives an empty string.
  if (!TieneTimbre()) return {};
  return CadenaOriginalTFD11(Timbre.Datos());
}

}  // namespace tz
