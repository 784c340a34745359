#include "report/contrato.h"

#include <algorithm>
#include <charconv>

#include "report/filas.h"

namespace tz {
namespace {

using sv = std::string_view;

// ---- names every generation shares ------------------------------------------------------

constexpr sv kImpuestos[] = {"Impuesto<n>", "Tasa<n>", "Importe<n>", "TotalImpuestosRetenidos",
                             "TotalImpuestosTrasladados"};
// The values of labelled parameters without their labels, for templates that print their own.
constexpr sv kSinEtiqueta[] = {"ClaveMoneda", "ValorTipoCambio", "LeyendaTimbre"};
// The same as kSinEtiqueta without "LeyendaTimbre"; the 2.0-3.2 groups use this one.
constexpr sv kSinEtiqueta2030[] = {"ClaveMoneda", "ValorTipoCambio"};

// The parameters CorridaDeReporte::PaginaAddenda and PaginaAcuse set, shared by every generation.
constexpr sv kPaginasExtra[] = {"Addenda", "FechaCancelacion", "SelloAcuseSAT", "EstatusUUID"};
// 4.0 and 3.3 also list "ResumenComplementos"; 2.0-3.2 gets only "Complemento" (kComplemento2030).
constexpr sv kComplemento[] = {"Complemento", "ResumenComplementos"};
constexpr sv kComplemento2030[] = {"Complemento"};
constexpr sv kCondiciones[] = {"CondicionesVenta"};

// EsParametro compares names exactly, so each entry must be spelled letter for letter as the
// payroll module sets it; a template's spelling is checked against these strings as they stand.
constexpr sv kNomina[] = {
    "TipoComprobante", "TipoNomina", "FechaPago", "FechaInicialPago", "FechaFinalPago",
    "NumDiasPagados", "TotalPercepciones", "TotalDeducciones", "TotalotrosPagos", "nomEmisorCURP",
    "RegistroPatronal", "RFCPatronOrigen", "OrigenRecurso", "MontoRecursoPropio", "nomReceptorCURP",
    "NumSeguridadSocial", "FechaInicioRelLaboral", "Antigedad", "TipoContrato", "Sindicalizado",
    "TipoJornada", "TipoRegimen", "NumEmpleado", "Departamento", "Puesto", "RiesgoPuesto",
    "PeriodicidadPago", "Banco", "CuentaBancaria", "SalarioBaseCotApor", "SalarioDiarioIntegrado",
    "ClaveEntFed", "NominaVersion", "TotalSueldos", "TotalSeparacionIndemnizacion",
    "TotalJubilacionPensionRetiro", "TotalGravado", "TotalExento", "TotalOtrasDeducciones",
    "DeduccionesImpuestosRetenidos"};

// Only the 4.0 and 3.3 groups include this list; kGrupos2030 has no Carta Porte group.
constexpr sv kCartaPorte[] = {"Header", "Ubicaciones", "Mercancias", "Mercancia",
                              "CveTransporteTitle", "CveTransporte", "FiguraTransporte",
                              "TransporteMaritimo", "TransporteAereo", "TransporteFerroviario",
                              "MediosDeTransporte", "CartaPorteCompleta", "VersionCartaPorte"};

// These four column lists serve the payroll row sources of all three generations; only the
// connection names differ per generation.
constexpr sv kPercepciones[] = {"TipoPercepcion", "Clave", "Concepto", "ImporteGravado", "ImporteExento"};
constexpr sv kDeducciones[] = {"TipoDeduccion", "Clave", "Concepto", "Importe"};
constexpr sv kIncapacidades[] = {"DiasIncapacidad", "TipoIncapacidad", "ImporteMonetario"};
constexpr sv kOtrosPagos[] = {"TipoOtroPago", "Clave", "Concepto", "Importe"};

// ---- CFDI 4.0 ---------------------------------------------------------------------------

constexpr sv kEncabezado40[] = {
    "Version", "Serie", "Folio", "Fecha", "Sello", "FormaPago", "NoCertificado",
    "CondicionesDePago", "Subtotal", "Descuento", "Total", "TotalTxt", "Moneda", "TipoCambio",
    "TipoDeComprobante", "Exportacion", "MetodoPago", "LugarExpedicion", "Confirmacion",
    "Periodicidad", "Meses", "Ano", "CFDIRelacionados"};
// kTimbre40 is also the stamp group of 3.3 (see kGrupos33).
constexpr sv kPartes40[] = {
    "EmisorRFC", "EmisorNombre", "EmisorRegimenFiscal", "EmisorFacAtrAdquirente", "ReceptorRFC",
    "ReceptorNombre", "ReceptorCP", "ReceptorResidenciaFiscal", "ReceptorNumRegIdTrib",
    "ReceptorRegimenFiscal", "ReceptorUsoCFDI"};
constexpr sv kTimbre40[] = {"UUID", "FechaTimbrado", "RfcProvCertif", "Leyenda",
                            "NoCertificadoSAT", "SelloSAT", "CadOriginal", "HumanRead"};
// Only the 4.0 contract lists these; 3.3 uses kPagos10, and 2.0-3.2 has no payments group.
constexpr sv kPagos20[] = {
    "TotalRetencionesIVA", "TotalRetencionesISR", "TotalRetencionesIEPS", "TotalTrasladosBaseIVA16",
    "TotalTrasladosImpuestoIVA16", "TotalTrasladosBaseIVA8", "TotalTrasladosImpuestoIVA8",
    "TotalTrasladosBaseIVA0", "TotalTrasladosImpuestoIVA0", "TotalTrasladosBaseIVAExento",
    "MontoTotalPagos", "FechaPago", "FormaDePagoP", "MonedaP", "TipoCambioP", "Monto",
    "NumOperacion", "RfcEmisorCtaOrd", "NomBancoOrdExt", "CtaOrdenante", "RfcEmisorCtaBen",
    "CtaBeneficiario", "TipoCadPago", "CertPago", "CadPago", "SelloPago", "ImpuestosP", "PagosVersion"};

// The group names are labels only: EsParametro searches every group, so a name in two groups (such
// as "FechaPago", in payroll and payments) is simply found in the first.
constexpr GrupoDeParametros kGrupos40[] = {
    {"header", kEncabezado40},       {"issuer and receiver", kPartes40},
    {"tax", kImpuestos},           {"stamp", kTimbre40},
    {"addenda and cancellation page", kPaginasExtra},
    {"complement summary", kComplemento},   {"payroll", kNomina},
    {"payments (Pagos 2.0)", kPagos20}, {"Carta Porte", kCartaPorte},
    {"sales conditions", kCondiciones}, {"values without their labels", kSinEtiqueta}};

// Shared by 4.0 and 3.3, so a 3.3 template may also have the Carta Porte page, although only
// kImagenes40 lists an image ("QRCodeCP") on it.
constexpr sv kPaginas[] = {"Report2.MainPage", "Report2.Addenda", "Report2.Acuse", "Report2.CartaPorte"};
constexpr ImagenDelContrato kImagenes40[] = {{"Report2.MainPage", "Bitmap1"},
                                             {"Report2.MainPage", "QRCode"},
                                             {"Report2.MainPage", "QRCodeHospital"},
                                             {"Report2.CartaPorte", "QRCodeCP"}};

// The 4.0 concept columns are those of 3.3 plus "ObjetoImp".
constexpr sv kConceptos40[] = {"ClaveProdServ", "NoIdentificacion", "Cantidad", "ClaveUnidad", "Unidad",
                               "Descripcion", "ValorUnitario", "Importe", "Descuento", "ObjetoImp", "Detalle"};
constexpr sv kDocumentos20[] = {"IdDocumento", "Serie", "Folio", "MonedaDR", "EquivalenciaDR",
                                "NumParcialidad", "ImpSaldoAnt", "ImpPagado", "ImpSaldoInsoluto",
                                "ObjetoImpDR", "Impuestos"};
// Fuente ignores letter case, so two connections here must differ by more than case or the later
// one can never be found. The last three sources come from filas.h and appear in every
// generation's table.
constexpr FuenteDeFilas kFuentes40[] = {
    {"cfdRvDatasetConn40", kConceptos40},    {"nomPercepcionesConn40", kPercepciones},
    {"nomDeducionesConn40", kDeducciones},   {"nomIncapacidadesConn40", kIncapacidades},
    {"nomOtrosPagosConn40", kOtrosPagos},    {"RDPConn20", kDocumentos20},
    {kConexionImpuestos, kColumnasImpuestos}, {kConexionPagos, kColumnasPagos},
    {kConexionComplementos, kColumnasComplementos}};

// ---- CFDI 3.3 ---------------------------------------------------------------------------

constexpr sv kEncabezado33[] = {
    "Version", "Serie", "Folio", "Fecha", "Sello", "FormaPago", "NoCertificado",
    "CondicionesDePago", "Subtotal", "Descuento", "Total", "TotalTxt", "Moneda", "TipoCambio",
    "TipoDeComprobante", "MetodoPago", "LugarExpedicion", "Confirmacion", "TipoRelacion", "Dato1"};
constexpr sv kPartes33[] = {"EmisorRFC", "EmisorNombre", "EmisorRegimenFiscal", "ReceptorRFC",
                            "ReceptorNombre", "ReceptorResidenciaFiscal", "ReceptorNumRegIdTrib",
                            "ReceptorUsoCFDI"};
// The related document's fields end in "DR" here ("SerieDR", "FolioDR"), while its row source
// kDocumentos10 uses "Serie" and "Folio".
constexpr sv kPagos10[] = {
    "FechaPago", "FormaDePagoP", "MonedaP", "TipoCambioP", "Monto", "NumOperacion",
    "RfcEmisorCtaOrd", "NomBancoOrdExt", "CtaOrdenante", "RfcEmisorCtaBen", "CtaBeneficiario",
    "TipoCadPago", "CertPago", "CadPago", "SelloPago", "IdDocumento", "SerieDR", "FolioDR",
    "MonedaDR", "TipoCambioDR", "MetodoDePagoDR", "NumParcialidad", "ImpSaldoAnt", "ImpPagado",
    "ImpSaldoInsoluto", "PagosVersion"};

// Laid out like kGrupos40, with Pagos 1.0 in place of Pagos 2.0 and the 4.0 stamp names.
constexpr GrupoDeParametros kGrupos33[] = {
    {"header", kEncabezado33},       {"issuer and receiver", kPartes33},
    {"tax", kImpuestos},           {"stamp", kTimbre40},
    {"addenda and cancellation page", kPaginasExtra},
    {"complement summary", kComplemento},   {"payroll", kNomina},
    {"payments (Pagos 1.0)", kPagos10}, {"Carta Porte", kCartaPorte},
    {"sales conditions", kCondiciones}, {"values without their labels", kSinEtiqueta}};

constexpr ImagenDelContrato kImagenes33[] = {{"Report2.MainPage", "Bitmap1"},
                                             {"Report2.MainPage", "QRCode"},
                                             {"Report2.MainPage", "QRCodeHospital"}};

constexpr sv kConceptos33[] = {"ClaveProdServ", "NoIdentificacion", "Cantidad", "ClaveUnidad", "Unidad",
                               "Descripcion", "ValorUnitario", "Importe", "Descuento", "Detalle"};
constexpr sv kDocumentos10[] = {"IdDocumento", "Serie", "Folio", "MonedaDR", "TipoCambioDR",
                                "MetodoDePagoDR", "NumParcialidad", "ImpSaldoAnt", "ImpPagado",
                                "ImpSaldoInsoluto"};
// "RDPConn" carries the related documents of Pagos 1.0, while "RDPConn20" carries those of Pagos
// 2.0.
constexpr FuenteDeFilas kFuentes33[] = {
    {"cfdRvDatasetConn33", kConceptos33},    {"nomPercepcionesConn33", kPercepciones},
    {"nomDeducionesConn33", kDeducciones},   {"nomIncapacidadesConn33", kIncapacidades},
    {"nomOtrosPagosConn33", kOtrosPagos},    {"RDPConn", kDocumentos10},
    {kConexionImpuestos, kColumnasImpuestos}, {kConexionPagos, kColumnasPagos},
    {kConexionComplementos, kColumnasComplementos}};

// ---- CFD/CFDI 2.0-3.2 -------------------------------------------------------------------

constexpr sv kEncabezado2030[] = {
    "Version", "Serie", "Folio", "Fecha", "Sello", "NoAprobacion", "AnoAprobacion", "FormaDePago",
    "NoCertificado", "CondicionesDePago", "Subtotal", "Descuento", "MotivoDescuento", "Total",
    "TotalTxt", "Moneda", "TipoCambio", "MetodoDePago", "TipoDeComprobante", "TipoComprobante",
    "LugarExpedicion", "NumCtaPago", "LeyendaParcialidades1", "LeyendaParcialidades2"};
// A "<k>" family starting at 1: "ConceptoExtra1" and "ImporteExtra1" match, "ConceptoExtra0" does
// not.
constexpr sv kConceptosExtra[] = {"ConceptoExtra<k>", "ImporteExtra<k>"};
constexpr sv kPartes2030[] = {
    "EmisorRFC", "EmisorNombre", "EmisorCalle", "EmisorNoExterior", "EmisorNoInterior",
    "EmisorColonia", "EmisorLocalidad", "EmisorReferencia", "EmisorMunicipio", "EmisorEstado",
    "EmisorPais", "EmisorCodigoPostal", "ExpedidoEnCalle", "ExpedidoEnNoExterior",
    "ExpedidoEnNoInterior", "ExpedidoEnColonia", "ExpedidoEnLocalidad", "ExpedidoEnReferencia",
    "ExpedidoEnMunicipio", "ExpedidoEnEstado", "ExpedidoEnPais", "ExpedidoEnCodigoPostal",
    "EmisorRegimen", "ReceptorRFC", "ReceptorNombre", "ReceptorCalle", "ReceptorNoExterior",
    "ReceptorNoInterior", "ReceptorColonia", "ReceptorLocalidad", "ReceptorReferencia",
    "ReceptorMunicipio", "ReceptorEstado", "ReceptorPais", "ReceptorCodigoPostal"};
// These lowercase names ("noCertificadoSAT", "selloSAT") must be used as they stand, because
// parameter matching is case-sensitive, unlike connection matching.
constexpr sv kTimbre2030[] = {"UUID", "FechaTimbrado", "noCertificadoSAT", "selloSAT", "CadOriginal"};

// No payments and no Carta Porte group for this generation, and "extra concept" is the only group
// unique to it.
constexpr GrupoDeParametros kGrupos2030[] = {
    {"header", kEncabezado2030},     {"extra concept", kConceptosExtra},
    {"issuer and receiver", kPartes2030},
    {"tax", kImpuestos},           {"stamp", kTimbre2030},
    {"addenda and cancellation page", kPaginasExtra},
    {"complement summary", kComplemento2030},   {"payroll", kNomina},
    {"sales conditions", kCondiciones}, {"values without their labels", kSinEtiqueta2030}};

constexpr sv kPaginas2030[] = {"Report2.MainPage", "Report2.Addenda", "Report2.Acuse"};
constexpr ImagenDelContrato kImagenes2030[] = {{"Report2.MainPage", "Bitmap1"},
                                               {"Report2.MainPage", "QRCode"}};

// Lowercase column names, unlike the 3.3 and 4.0 concept sources.
constexpr sv kConceptos2030[] = {"cantidad", "unidad", "noIdentificacion", "descripcion",
                                 "valorunitario", "importe"};
// There is no related-documents source here, since this generation has no payments group.
constexpr FuenteDeFilas kFuentes2030[] = {
    {"cfdRvDatasetConn", kConceptos2030},  {"nomPercepcionesConn", kPercepciones},
    {"nomDeducionesConn", kDeducciones},   {"nomIncapacidadesConn", kIncapacidades},
    {"nomOtrosPagosConn", kOtrosPagos},
    {kConexionImpuestos, kColumnasImpuestos}, {kConexionPagos, kColumnasPagos},
    {kConexionComplementos, kColumnasComplementos}};

// Positional fields: generation, groups, pages, images, the concepts view, its connection and the
// row sources. "cfdRvDataSetConn40" differs only in case from the source "cfdRvDatasetConn40", so
// Fuente(conexionDeConceptos) still finds kConceptos40.
constexpr ContratoDePlantilla kContrato40{Generacion::CFDI40, kGrupos40,
                                          kPaginas, kImagenes40, "DataView1", "cfdRvDataSetConn40",
                                          kFuentes40};
constexpr ContratoDePlantilla kContrato33{Generacion::CFDI33, kGrupos33,
                                          kPaginas, kImagenes33, "DataView1", "cfdRvDataSetConn33",
                                          kFuentes33};
constexpr ContratoDePlantilla kContrato2030{Generacion::CFD2030, kGrupos2030,
                                            kPaginas2030, kImagenes2030, "DataView1",
                                            "cfdRvDataSetConn", kFuentes2030};

// The four-iterator std::equal returns false when the lengths differ. Only ASCII 'A'-'Z' is
// folded, and any other byte must match exactly. Example: 'S' and 's' both become 's', so
// "cfdRvDataSetConn33" equals "cfdRvDatasetConn33".
bool MismoSinMayusculas(sv a, sv b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto bajo = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return bajo(x) == bajo(y);
  });
}

}  // namespace

// CFDI40 breaks out to the final return, which also serves any value outside the enumerators, so
// the function always returns a name.
const char* NombreDeGeneracion(Generacion g) {
  switch (g) {
    case Generacion::CFD2030: return "CFD/CFDI 2.0-3.2";
    case Generacion::CFDI33: return "CFDI 3.3";
    case Generacion::CFDI40: break;
  }
  return "CFDI 4.0";
}

const ContratoDePlantilla& ContratoDe(Generacion g) {
  switch (g) {
    case Generacion::CFD2030: return kContrato2030;
    case Generacion::CFDI33: return kContrato33;
    case Generacion::CFDI40: break;
  }
  return kContrato40;
}

// The order follows kGeneraciones: 4.0, 3.3, then 2.0-3.2.
std::vector<const ContratoDePlantilla*> TodosLosContratos() {
  std::vector<const ContratoDePlantilla*> todos;
  for (Generacion g : kGeneraciones) todos.push_back(&ContratoDe(g));
  return todos;
}

// Without a "<n>" or "<k>" marker the match is exact. With one, the three marker characters are
// dropped and `nombre` must be that prefix followed by a number. For example, entry
// "ConceptoExtra<k>" and name "ConceptoExtra12" give a prefix of "ConceptoExtra" and n = 12 ≥ 1,
// so they match.
bool NombreDelContrato(std::string_view entrada, std::string_view nombre) {
  const bool desdeCero = entrada.ends_with("<n>");
  if (!desdeCero && !entrada.ends_with("<k>")) return entrada == nombre;
  const sv prefijo = entrada.substr(0, entrada.size() - 3);
  // A bare "Impuesto" is exactly as long as the prefix, leaves no number, and is rejected here.
  if (nombre.size() <= prefijo.size() || !nombre.starts_with(prefijo)) return false;
  const sv numero = nombre.substr(prefijo.size());
  // Only a multi-digit number may not start with '0', so "Impuesto0" passes while "Impuesto01" is
  // rejected.
  if (numero.size() > 1 && numero.front() == '0') return false;
  int n = 0;
  // from_chars must consume the whole rest: "Impuesto1a" stops before 'a' and fails. A number too
  // large for int gives result_out_of_range and also fails. Families marked "<k>" additionally
  // reject 0.
  const auto [fin, ec] = std::from_chars(numero.data(), numero.data() + numero.size(), n);
  return ec == std::errc() && fin == numero.data() + numero.size() && n >= (desdeCero ? 0 : 1);
}

// Returns at the first entry of any group that covers the name, checking plain and family entries
// alike.
bool ContratoDePlantilla::EsParametro(std::string_view nombre) const {
  for (const GrupoDeParametros& g : grupos)
    for (sv p : g.parametros)
      if (NombreDelContrato(p, nombre)) return true;
  return false;
}

// An exact, case-sensitive match on the full "Report2.<page>" name.
bool ContratoDePlantilla::EsPagina(std::string_view nombreCompleto) const {
  return std::find(paginas.begin(), paginas.end(), nombreCompleto) != paginas.end();
}

// Both the page and the image name must match, so "QRCodeCP" is found only on
// "Report2.CartaPorte".
bool ContratoDePlantilla::EsImagen(std::string_view pagina, std::string_view nombre) const {
  return std::any_of(imagenes.begin(), imagenes.end(), [&](const ImagenDelContrato& i) {
    return i.pagina == pagina && i.nombre == nombre;
  });
}

// Returns the first case-insensitive match in table order, as a pointer into the static table.
const FuenteDeFilas* ContratoDePlantilla::Fuente(std::string_view conexion) const {
  for (const FuenteDeFilas& f : fuentes)
    if (MismoSinMayusculas(f.conexion, conexion)) return &f;
  return nullptr;
}

}  // namespace tz
