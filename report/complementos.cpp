/*
 * Turns a document's fiscal complements into template parameters and into a plain-text summary T
 * that callers build up and pass along. The summary blocks append to T with CRLF line ends, except
 * the PSGECFD block, which replaces T, so ResumenDeComplementos runs it first. TextoComplemento
 * then puts a heading over whatever T holds. The payroll and payment functions set engine
 * parameters directly: payments 1.0 also appends a text for each Pago, while 2.0 replaces T with
 * the taxes of one Pago. TablaDeImpuestos numbers the local tax rows it receives into indexed
 * parameters, and AgregaResumenPercepciones writes into the document itself.
 */
#include "report/complementos.h"

#include "report/nodos.h"
#include "report/parametros.h"
#include "util/catalogo.h"
#include "util/importe.h"

namespace tz {

using reporte::Atributo;
using reporte::Entero;
using reporte::Hijo;
using reporte::Hijos;

namespace {

// Every line break in the summary texts and in the built parameters is CRLF, never a bare "\n".
constexpr const char* kCRLF = "\r\n";

// The attribute's text passed through FormatoMonedaTexto; used where a parameter shows an amount,
// while the summary texts keep the raw attribute.
std::string Moneda(const xml::TXMLNode& n, std::string_view name) {
  return FormatoMonedaTexto(Atributo(n, name));
}

// The values of one Pago as parameters; both payment generations name them alike.
void ParametrosDelPago(report::Engine& engine, const xml::TXMLNode& pago, const std::string& monto) {
  // Each attribute becomes a parameter of the same name, so the template's parameter names must
  // match the attribute names exactly.
  for (const char* a : {"FechaPago", "FormaDePagoP", "MonedaP", "TipoCambioP"}) engine.setParam(a, Atributo(pago, a));
  // The amount arrives already prepared by the caller: payments 2.0 pass it through Moneda,
  // payments 1.0 pass the raw attribute.
  engine.setParam("Monto", monto);
  for (const char* a : {"NumOperacion", "RfcEmisorCtaOrd", "NomBancoOrdExt", "CtaOrdenante", "RfcEmisorCtaBen",
                        "CtaBeneficiario", "TipoCadPago", "CertPago"}) {
    engine.setParam(a, Atributo(pago, a));
  }
  // An empty or absent CadPago sets no parameter at all, so the template keeps its own value
  // instead of printing a bare "Cadena de Pago : ". The trailing CRLF keeps the seal on a line of
  // its own when both are printed together.
  if (const std::string c = Atributo(pago, "CadPago"); !c.empty()) {
    engine.setParam("CadPago", "Cadena de Pago : " + c + kCRLF);
  }
  if (const std::string s = Atributo(pago, "SelloPago"); !s.empty()) {
    engine.setParam("SelloPago", "Sello de Pago : " + s);
  }
}

// Assigns rather than appends, so anything already in T is dropped; ResumenDeComplementos calls
// this before the other blocks for that reason, and moving the call later would erase the blocks
// written before it.
void ResumenPSGECFD(const xml::TXMLNode& p, std::string& T) {
  // This block starts the text afresh: it is the first of the summary.
  T = "\r\n\r\n[COMPLEMENTO PSGECFD]\r\nNombre : " + Atributo(p, "nombre") + "\t\t" + "RFC: " +
      Atributo(p, "rfc") + "\t" + "Certificado: " + Atributo(p, "noCertificado") + kCRLF +
      "Fecha Autorizacion : " + Atributo(p, "fechaAutorizacion") + "\t" + "Autorizacion No. : " +
      std::to_string(Entero(p, "noAutorizacion"));
}

// Does two things per local tax: it writes a summary line and it adds a row to `tabla`. Retentions
// come first and then transfers, so the rows are numbered in that order.
void ImpuestosLocales(TablaDeImpuestos& tabla, const xml::TXMLNode& il, std::string& T) {
  T.append("\r\n\r\n[COMPLEMENTO IMPUESTOS LOCALES V").append(Atributo(il, "version")).append("]");
  for (const xml::TXMLNode& r : Hijos(il, "RetencionesLocales")) {
    const std::string impuesto = Atributo(r, "ImpLocRetenido");
    const std::string tasa = Atributo(r, "TasadeRetencion");
    const std::string importe = Atributo(r, "Importe");
    T.append(kCRLF).append("Impuesto Local Retenido : ").append(impuesto);
    T.append("\t").append("Tasa de Retencion : ").append(tasa);
    T.append("\t").append("Importe : ").append(importe);
    // The rate gets a percent sign for the table, so "3" prints as "3%"; the amount is formatted
    // for the table but left raw in the summary line.
    tabla.Agrega(impuesto, tasa + "%", FormatoMonedaTexto(importe));
  }
  for (const xml::TXMLNode& t : Hijos(il, "TrasladosLocales")) {
    const std::string impuesto = Atributo(t, "ImpLocTrasladado");
    const std::string tasa = Atributo(t, "TasadeTraslado");
    const std::string importe = Atributo(t, "Importe");
    T.append(kCRLF).append("Impuesto Local Trasladado : ").append(impuesto);
    T.append("\t").append("Tasa de Traslado : ").append(tasa);
    T.append("\t").append("Importe : ").append(importe);
    tabla.Agrega(impuesto, tasa + "%", FormatoMonedaTexto(importe));
  }
  // The totals are written even when there are no retentions or transfers, so the block always
  // ends with this line.
  T.append(kCRLF).append("Total de Retenciones : ").append(Atributo(il, "TotaldeRetenciones"));
  T.append("\t").append("Total de Traslados : ").append(Atributo(il, "TotaldeTraslados"));
}

// The legend and the authorization data share one line, separated by runs of spaces rather than
// tabs.
void ResumenDonatarias(const xml::TXMLNode& d, std::string& T) {
  T.append("\r\n\r\n[COMPLEMENTO DONATARIAS V").append(Atributo(d, "version")).append("]");
  T.append(kCRLF).append(Atributo(d, "leyenda"));
  T.append("   Numero de Autorizacion : ").append(Atributo(d, "noAutorizacion"));
  T.append("    Fecha de Autorizacion : ").append(Atributo(d, "fechaAutorizacion"));
}

void ResumenDivisas(const xml::TXMLNode& d, std::string& T) {
  T.append("\r\n\r\n[COMPLEMENTO DIVISAS V").append(Atributo(d, "version")).append("]");
  T.append(kCRLF).append("Tipo de Operacion : ").append(Atributo(d, "tipoOperacion"));
}

void ResumenLeyendasFiscales(const xml::TXMLNode& l, std::string& T) {
  T.append("\r\n\r\n[COMPLEMENTO LEYENDAS FISCALES V").append(Atributo(l, "version")).append("]");
  // Each Leyenda takes two lines: the disposition with its norm, then the legend text.
  for (const xml::TXMLNode& y : Hijos(l, "Leyenda")) {
    T.append(kCRLF).append("Disposicion Fiscal : ").append(Atributo(y, "disposicionFiscal"));
    T.append("   Norma : ").append(Atributo(y, "norma"));
    T.append(kCRLF).append("Leyenda : ").append(Atributo(y, "textoLeyenda"));
  }
}

}  // namespace

// The order of the blocks is the order in which they appear in the summary. Absent complements add
// nothing, and if none is present T stays exactly as the caller passed it.
void ResumenDeComplementos(TablaDeImpuestos& impuestos, const ComplementosComunes& comp, std::string& T) {
  if (comp.PSGECFD) ResumenPSGECFD(comp.PSGECFD, T);
  if (comp.ImpLocal) ImpuestosLocales(impuestos, comp.ImpLocal, T);
  if (comp.Donatarias) ResumenDonatarias(comp.Donatarias, T);
  if (comp.Divisas) ResumenDivisas(comp.Divisas, T);
  if (comp.LeyendasFiscales) ResumenLeyendasFiscales(comp.LeyendasFiscales, T);
}

void TablaDeImpuestos::Agrega(const std::string& impuesto, const std::string& tasa, const std::string& importe) {
  // The index is the number of rows taken before this one, so the first row sets
  // Impuesto0/Tasa0/Importe0, the second Impuesto1, and so on. The row is pushed only after its
  // parameters are set, so the index and the row stay in step.
  const std::string k = std::to_string(filas_.size());
  engine_.setParam("Impuesto" + k, impuesto);
  engine_.setParam("Tasa" + k, tasa);
  engine_.setParam("Importe" + k, importe);
  filas_.push_back({impuesto, tasa, importe});
}

void ResumenVehiculoUsado(const xml::TXMLNode& v, std::string& T) {
  T.append("\r\n\r\n[COMPLEMENTO VENTA DE VEHICULO USADO V").append(Atributo(v, "Version")).append("]");
  // One line per entry, in this fixed order; an absent attribute still prints its label with an
  // empty value.
  static constexpr std::pair<const char*, const char*> kLineas[] = {
      {"Monto Adquisicion : ", "montoAdquisicion"}, {"Monto Enajenacion : ", "montoEnajenacion"},
      {"Clave Vehicular : ", "claveVehicular"},     {"Marca : ", "marca"},
      {"Tipo : ", "tipo"},                           {"Modelo : ", "modelo"},
      {"Numero Motor : ", "numeroMotor"},           {"Numero Serie : ", "numeroSerie"},
      {"NIV : ", "NIV"},                             {"Valor : ", "valor"}};
  for (const auto& [etiqueta, atributo] : kLineas) T.append(kCRLF).append(etiqueta).append(Atributo(v, atributo));
}

void ParametrosNomina(report::Engine& engine, const Catalogo& cat, const xml::TXMLNode& nomina) {
  const AsignaParametros p(engine, cat);
  const xml::TXMLNode emisor = Hijo(nomina, "Emisor");
  const xml::TXMLNode entidad = Hijo(emisor, "EntidadSNCF");
  const xml::TXMLNode receptor = Hijo(nomina, "Receptor");

  // The document type is fixed for any payroll, whatever the comprobante itself says.
  engine.setParam("TipoComprobante", "RECIBO DE NOMINA");
  p.cat("TipoNomina", nomina, "TipoNomina", "TipoNomina");
  p.raw("FechaPago", nomina, "FechaPago");
  p.raw("FechaInicialPago", nomina, "FechaInicialPago");
  p.raw("FechaFinalPago", nomina, "FechaFinalPago");
  p.raw("NumDiasPagados", nomina, "NumDiasPagados");
  p.raw("TotalPercepciones", nomina, "TotalPercepciones");
  p.raw("TotalDeducciones", nomina, "TotalDeducciones");
  // Template parameter names differ from the attribute names in places (TotalotrosPagos,
  // nomEmisorCURP, nomReceptorCURP), so renaming either side breaks the mapping.
  p.raw("TotalotrosPagos", nomina, "TotalOtrosPagos");
  p.raw("nomEmisorCURP", emisor, "Curp");
  p.raw("RegistroPatronal", emisor, "RegistroPatronal");
  p.raw("RFCPatronOrigen", emisor, "RfcPatronOrigen");
  p.cat("OrigenRecurso", entidad, "OrigenRecurso", "OrigenRecurso");
  p.money("MontoRecursoPropio", entidad, "MontoRecursoPropio");
  p.raw("nomReceptorCURP", receptor, "Curp");
  p.raw("NumSeguridadSocial", receptor, "NumSeguridadSocial");
  p.raw("FechaInicioRelLaboral", receptor, "FechaInicioRelLaboral");
  p.raw("Antigedad", receptor, "Antigüedad");
  p.cat("TipoContrato", receptor, "TipoContrato", "TipoContrato");
  p.raw("Sindicalizado", receptor, "Sindicalizado");
  p.cat("TipoJornada", receptor, "TipoJornada", "TipoJornada");
  p.cat("TipoRegimen", receptor, "TipoRegimen", "TipoRegimen");
  p.raw("NumEmpleado", receptor, "NumEmpleado");
  p.raw("Departamento", receptor, "Departamento");
  p.raw("Puesto", receptor, "Puesto");
  p.cat("RiesgoPuesto", receptor, "RiesgoPuesto", "RiesgoPuesto");
  p.cat("PeriodicidadPago", receptor, "PeriodicidadPago", "PeriodicidadPago");
  p.cat("Banco", receptor, "Banco", "Banco");
  p.raw("CuentaBancaria", receptor, "CuentaBancaria");
  p.money("SalarioBaseCotApor", receptor, "SalarioBaseCotApor");
  p.money("SalarioDiarioIntegrado", receptor, "SalarioDiarioIntegrado");
  p.raw("ClaveEntFed", receptor, "ClaveEntFed");
  // What the printout had no place for: the complement's version and the totals by kind.
  const xml::TXMLNode percepciones = Hijo(nomina, "Percepciones");
  const xml::TXMLNode deducciones = Hijo(nomina, "Deducciones");
  p.raw("NominaVersion", nomina, "Version");
  // Each total is set only when Percepciones carries it, so a template value stays in place when
  // it is absent instead of being blanked.
  for (const char* total : {"TotalSueldos", "TotalSeparacionIndemnizacion", "TotalJubilacionPensionRetiro",
                            "TotalGravado", "TotalExento"}) {
    if (reporte::TieneAtributo(percepciones, total)) p.raw(total, percepciones, total);
  }
  if (reporte::TieneAtributo(deducciones, "TotalOtrasDeducciones")) {
    p.raw("TotalOtrasDeducciones", deducciones, "TotalOtrasDeducciones");
  }
  if (reporte::TieneAtributo(deducciones, "TotalImpuestosRetenidos")) {
    // The parameter is named DeduccionesImpuestosRetenidos, not after its attribute.
    p.raw("DeduccionesImpuestosRetenidos", deducciones, "TotalImpuestosRetenidos");
  }
}

// Changes the payroll document itself: each block that is present becomes one extra Percepcion
// child whose Concepto holds the block's values on CRLF-separated lines, so whatever later lists
// the Percepcion children shows each block as one more item.
void AgregaResumenPercepciones(const xml::TXMLNode& nomina) {
  const xml::TXMLNode percepciones = Hijo(nomina, "Percepciones");
  if (!percepciones) return;
  // Both blocks are looked up before anything is added.
  const xml::TXMLNode jubilacion = Hijo(percepciones, "JubilacionPensionRetiro");
  const xml::TXMLNode separacion = Hijo(percepciones, "SeparacionIndemnizacion");
  if (jubilacion) {
    const std::string concepto =
        "JUBILACION PENSION RETIRO\r\nTotal Una Exhibicion : " + Moneda(jubilacion, "TotalUnaExhibicion") +
        kCRLF + "Total Parcialidad : " + Moneda(jubilacion, "TotalParcialidad") + kCRLF +
        "Monto Diario : " + Moneda(jubilacion, "MontoDiario") + kCRLF + "Ingreso Acumulable : " +
        Moneda(jubilacion, "IngresoAcumulable") + kCRLF + "Ingreso No Acumulable : " +
        Moneda(jubilacion, "IngresoNoAcumulable");
    // The amounts go through Moneda, while the years of service in the next block stay raw.
    percepciones.AddChild("Percepcion").SetAttribute("Concepto", concepto);
  }
  if (separacion) {
    const std::string concepto =
        "SEPARACION INDEMNIZACION\r\nTotal Pagado : " + Moneda(separacion, "TotalPagado") + kCRLF +
        "Numero de Años Servicio : " + Atributo(separacion, "NumAñosServicio") + kCRLF +
        "Ultimo Sueldo Mensual Ordinario : " + Moneda(separacion, "UltimoSueldoMensOrd") + kCRLF +
        "Ingreso Acumulable : " + Moneda(separacion, "IngresoAcumulable") + kCRLF +
        "Ingreso No Acumulable : " + Moneda(separacion, "IngresoNoAcumulable");
    percepciones.AddChild("Percepcion").SetAttribute("Concepto", concepto);
  }
}

// One line per retention and per transfer, across every ImpuestosP of the Pago, each ending in
// CRLF. The tax codes are replaced by their descriptions from the "Impuesto" catalogue.
std::string ImpuestosDelPago20(const Catalogo& cat, const xml::TXMLNode& pago) {
  std::string T;
  for (const xml::TXMLNode& imp : Hijos(pago, "ImpuestosP")) {
    for (const xml::TXMLNode& r : Hijos(Hijo(imp, "RetencionesP"), "RetencionP")) {
      T.append("Impuesto Retenido: ");
      T.append("   Impuesto: ").append(DescripcionCatalogo(cat, "Impuesto", Atributo(r, "ImpuestoP")));
      T.append("   Importe: ").append(Moneda(r, "ImporteP")).append(kCRLF);
    }
    for (const xml::TXMLNode& t : Hijos(Hijo(imp, "TrasladosP"), "TrasladoP")) {
      T.append("Impuesto Trasladado: ");
      T.append("   Base: ").append(Moneda(t, "BaseP"));
      T.append("   Impuesto: ").append(DescripcionCatalogo(cat, "Impuesto", Atributo(t, "ImpuestoP")));
      T.append("   Tipo Factor: ").append(Atributo(t, "TipoFactorP"));
      T.append("   TasaOCuota: ").append(Atributo(t, "TasaOCuotaP"));
      T.append("   Importe: ").append(Moneda(t, "ImporteP")).append(kCRLF);
    }
  }
  return T;
}

// IMPUESTO numbering runs across all Impuestos groups of the Pago, while RETENCION and TRASLADO
// restart at 1 in each group. For example, two Retencion and one Traslado give RETENCION #1,
// RETENCION #2, TRASLADO #1.
std::string ImpuestosDelPago10(const xml::TXMLNode& pago) {
  std::string T;
  int k = 0;
  for (const xml::TXMLNode& imp : Hijos(pago, "Impuestos")) {
    T.append("\r\n\r\nIMPUESTO #").append(std::to_string(++k));
    T.append("  Total Impuestos Retenidos : ").append(Atributo(imp, "TotalImpuestosRetenidos"));
    T.append("  Total Impuestos Trasladados : ").append(Atributo(imp, "TotalImpuestosTrasladados"));
    int m = 0;
    for (const xml::TXMLNode& r : Hijos(Hijo(imp, "Retenciones"), "Retencion")) {
      T.append("\r\n\r\nRETENCION #").append(std::to_string(++m));
      T.append("  Impuesto : ").append(Atributo(r, "Impuesto"));
      T.append("  Importe : ").append(Atributo(r, "Importe"));
    }
    // Reset so that transfers are numbered apart from retentions.
    m = 0;
    for (const xml::TXMLNode& t : Hijos(Hijo(imp, "Traslados"), "Traslado")) {
      T.append("\r\n\r\nTRASLADO #").append(std::to_string(++m));
      T.append("  Impuesto : ").append(Atributo(t, "Impuesto"));
      T.append("  Tipo Factor : ").append(Atributo(t, "TipoFactor"));
      T.append("  Tasa O Cuota : ").append(Atributo(t, "TasaOCuota"));
      T.append("  Importe : ").append(Atributo(t, "Importe"));
    }
  }
  return T;
}

// The totals are set even when there is no Pago, so a payment complement without one still fills
// the totals.
void ParametrosPagos20(report::Engine& engine, const Catalogo& cat, const xml::TXMLNode& pagos, std::string& T) {
  const xml::TXMLNode totales = Hijo(pagos, "Totales");
  for (const char* a : {"TotalRetencionesIVA", "TotalRetencionesISR", "TotalRetencionesIEPS",
                        "TotalTrasladosBaseIVA16", "TotalTrasladosImpuestoIVA16", "TotalTrasladosBaseIVA8",
                        "TotalTrasladosImpuestoIVA8", "TotalTrasladosBaseIVA0", "TotalTrasladosImpuestoIVA0",
                        "TotalTrasladosBaseIVAExento", "MontoTotalPagos"}) {
    engine.setParam(a, Moneda(totales, a));
  }
  // Only the one Pago returned by Hijo gets parameters and a tax text; any further Pago is not
  // printed.
  const xml::TXMLNode pago = Hijo(pagos, "Pago");
  if (!pago) return;
  ParametrosDelPago(engine, pago, Moneda(pago, "Monto"));
  // Replaces T instead of appending, so any summary built before this call is lost and T then
  // holds only this Pago's tax lines, the same text as ImpuestosP.
  T = ImpuestosDelPago20(cat, pago);
  engine.setParam("ImpuestosP", T);
}

void ParametrosPagos10(report::Engine& engine, const Catalogo& cat, const xml::TXMLNode& pagos, std::string& T) {
  // Unlike 2.0, this version writes every Pago into the summary text and appends it to what T
  // already holds.
  T.append("\r\n\r\n[COMPLEMENTO RECEPCION DE PAGOS V").append(Atributo(pagos, "Version")).append("]");
  const std::vector<xml::TXMLNode> lista = Hijos(pagos, "Pago");
  for (const xml::TXMLNode& p : lista) {
    T.append("\r\n\r\nDETALLES DEL PAGO\r\n");
    T.append("   Fecha De Pago : ").append(Atributo(p, "FechaPago"));
    T.append("   Forma De Pago : ").append(Atributo(p, "FormaDePagoP"));
    T.append("   Moneda : ").append(Atributo(p, "MonedaP"));
    T.append("   Tipo De Cambio : ").append(Atributo(p, "TipoCambioP")).append(kCRLF);
    T.append("   Monto : ").append(Atributo(p, "Monto"));
    T.append("   Num de Operacion : ").append(Atributo(p, "NumOperacion"));
    T.append("   RFC Emisor Cuenta Ordenante : ").append(Atributo(p, "RfcEmisorCtaOrd"));
    T.append("   Nombre Banco Ordenante Extranjero : ").append(Atributo(p, "NomBancoOrdExt")).append(kCRLF);
    T.append("   Cuenta Ordenante : ").append(Atributo(p, "CtaOrdenante"));
    T.append("   RFC Emisor Cuenta Beneficiario : ").append(Atributo(p, "RfcEmisorCtaBen"));
    T.append("   Cuenta Beneficiario : ").append(Atributo(p, "CtaBeneficiario"));
    T.append("   Tipo de Cadena de Pago : ").append(Atributo(p, "TipoCadPago"));

    // Document numbering restarts at 1 for each Pago.
    int k = 0;
    for (const xml::TXMLNode& d : Hijos(p, "DoctoRelacionado")) {
      T.append("\r\n\r\nDOCUMENTO RELACIONADO #").append(std::to_string(++k)).append(kCRLF);
      T.append("ID del documento : ").append(Atributo(d, "IdDocumento")).append(kCRLF);
      T.append("Serie : ").append(Atributo(d, "Serie")).append(kCRLF);
      T.append("Folio : ").append(Atributo(d, "Folio")).append(kCRLF);
      T.append("Moneda : ").append(Atributo(d, "MonedaDR")).append(kCRLF);
      T.append("Tipo de Cambio : ").append(Atributo(d, "TipoCambioDR")).append(kCRLF);
      T.append("Metodo de Pago : ").append(Atributo(d, "MetodoDePagoDR")).append(kCRLF);
      T.append("Numero de Parcialidad : ").append(Atributo(d, "NumParcialidad")).append(kCRLF);
      T.append("Importe Saldo Anterior : ").append(Atributo(d, "ImpSaldoAnt")).append(kCRLF);
      T.append("Importe Pagado : ").append(Atributo(d, "ImpPagado")).append(kCRLF);
      T.append("Importe Saldo Insoluto : ").append(Atributo(d, "ImpSaldoInsoluto"));
    }
    // The taxes of this Pago follow its related documents.
    T.append(ImpuestosDelPago10(p));
  }

  // The parameters describe one payment, the last: taking each from whichever Pago last
  // had it would print one payment's chain or documents under another's amount.
  if (lista.empty()) return;
  // Both the text above and these parameters come from the same list, so the parameters always
  // describe the Pago printed last.
  const xml::TXMLNode& ultimo = lista.back();
  ParametrosDelPago(engine, ultimo, Atributo(ultimo, "Monto"));
  // Only the one related document returned by Hijo is set as parameters. Its method of payment
  // becomes the "MetodoPago" catalogue description and its balances go through Moneda, while the
  // summary text shows the raw codes and amounts.
  if (const xml::TXMLNode d = Hijo(ultimo, "DoctoRelacionado")) {
    engine.setParam("IdDocumento", Atributo(d, "IdDocumento"));
    engine.setParam("SerieDR", Atributo(d, "Serie"));
    engine.setParam("FolioDR", Atributo(d, "Folio"));
    engine.setParam("MonedaDR", Atributo(d, "MonedaDR"));
    engine.setParam("TipoCambioDR", Atributo(d, "TipoCambioDR"));
    engine.setParam("MetodoDePagoDR", DescripcionCatalogo(cat, "MetodoPago", Atributo(d, "MetodoDePagoDR")));
    engine.setParam("NumParcialidad", Atributo(d, "NumParcialidad"));
    for (const char* a : {"ImpSaldoAnt", "ImpPagado", "ImpSaldoInsoluto"}) engine.setParam(a, Moneda(d, a));
  }
}

// An empty summary gives an empty result, so no heading is printed when no complement wrote
// anything. Otherwise the heading is followed directly by T; the summary blocks above start with
// two CRLFs, which put a blank line under it.
std::string TextoComplemento(const std::string& T) {
  if (T.empty()) return {};
  return "ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :" + T;
}

}  // namespace tz
