/*
 * Prints one loaded CFDI 3.3 or 4.0 document through a report template. ExportaPDF makes a private
 * copy of the Comprobante, asks for the complements, then fills in images, the extra pages, the
 * parameters and the row sources before the run executes. The row sources registered by the
 * constructor read `impresion_`, which points at the copy during a run and is cleared by
 * OlvidaDocumento when the run ends, even when it ends by an exception. The generation rules in
 * `g_` choose between 3.3 and 4.0 behaviour: which payment rows are used, which header fields are
 * set, how related documents are laid out, and whether the tax base is printed.
 */
#include "report/pdfunit_cfdi.h"

#include "addenda/generica.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "qr/codigo_de_barras.h"
#include "report/cartaporte.h"
#include "report/complementos.h"
#include "report/corrida.h"
#include "report/imagen.h"
#include "report/mensajes.h"
#include "report/nodos.h"
#include "report/parametros.h"
#include "report/textos.h"
#include "util/catalogo.h"
#include "util/importe.h"
#include "util/number.h"
#include "util/texto.h"
#include "util/volcado.h"

namespace tz {

using reporte::Atributo;
using reporte::Hijo;
using reporte::Hijos;

namespace {

// Text searched for in the document's XML. When it is present, the hospital QR code is drawn and
// the generic addenda data is not published.
constexpr const char* kMarcaHospital = "VadevuroDovuvERI";

// Works for both document classes because it uses only members they share. A complement the
// document does not report stays default, so the later `if (comp.X)` checks skip it.
template <class Doc>
ComplementosCFDI Busca(Doc& CFD) {
  ComplementosCFDI c;
  // CadenaOriginalTFD asks TieneTimbre itself, which reloads the stamp object: its root is
  // taken afterwards.
  c.CadenaOriginalTFD = CFD.CadenaOriginalTFD();
  // The common complements are taken after the stamp's chain, so they see the stamp object that
  // CadenaOriginalTFD reloaded.
  BuscaComplementosComunes(CFD, c);
  if (CFD.TieneCartaPorte()) c.CartaPorte = CFD.CartaPorte.Datos();
  if (CFD.TieneVehiculoUsado()) c.VehiculoUsado = CFD.VehiculoUsado.Datos();
  if (CFD.TieneRecepcionDePagos()) c.Pagos = CFD.RecepcionDePagos.Datos();
  return c;
}

}  // namespace

// Both overloads instantiate the same template; callers pick one through the document class.
ComplementosCFDI BuscaComplementos(TCFD33& CFD) { return Busca(CFD); }
ComplementosCFDI BuscaComplementos(TCFD40& CFD) { return Busca(CFD); }

// The row sources take `impresion_` by reference. It is declared before them, so it is constructed
// first.
TPDFUnitCFDI::TPDFUnitCFDI(const GeneracionCFDI& generacion, report::Engine& engine, const Catalogo& catalogo,
                           TCodigoDeBarras& codigoDeBarras, TAddendaGenerica& addendaGenerica,
                           MensajesAlUsuario& mensajes)
    : g_(generacion),
      engine_(engine),
      catalogo_(catalogo),
      codigoDeBarras_(codigoDeBarras),
      addendaGenerica_(addendaGenerica),
      mensajes_(mensajes),
      conceptos_(impresion_, catalogo, generacion.Concepto),
      nomina_(impresion_, catalogo, engine,
              {generacion.Conexiones.Percepciones, generacion.Conexiones.Deducciones,
               generacion.Conexiones.Incapacidades, generacion.Conexiones.OtrosPagos}),
      comunes_(engine) {
  // The payment row kind is fixed for the life of the module by its generation.
  if (g_.Pagos == PagosCFDI::V20) {
    pagos_ = std::make_unique<FilasPagos20>(impresion_, catalogo);
  } else {
    pagos_ = std::make_unique<FilasPagos10>(impresion_, catalogo);
  }
  const ConexionesCFDI& c = g_.Conexiones;
  // The engine keeps these pointers by connection name. The destructor must unregister them, and
  // the members must not move.
  engine_.registerRowSource(std::string(c.Conceptos), &conceptos_);
  engine_.registerRowSource(std::string(c.Pagos), pagos_.get());
}

TPDFUnitCFDI::~TPDFUnitCFDI() {
  // Registering nullptr under the same names leaves the engine with no pointer into a destroyed
  // module.
  for (std::string_view n : {g_.Conexiones.Conceptos, g_.Conexiones.Pagos})
    engine_.registerRowSource(std::string(n), nullptr);
}

void TPDFUnitCFDI::ExportaPDF(const xml::TXMLNode& comprobante,
                              const std::function<ComplementosCFDI()>& complementos,
                              const std::string& PDFFName_or_PrinterName, const std::string& RepFName,
                              const std::string& LogoFName, const std::string& CondicionesVenta,
                              report::Destination Destino) {
  // Checked before anything else, so a missing template leaves the engine and the previous state
  // untouched.
  if (!reporte::ExisteArchivo(RepFName)) {
    mensajes_.Error(MensajePlantillaNoEncontrada(RepFName));
    throw PlantillaNoEncontrada(RepFName);
  }

  // Nothing of this run may be read after it: the row sources point into the caller's
  // document, which is freed once we return.
  struct AlTerminar {
    TPDFUnitCFDI& u;
    // Runs on normal return and on an exception from any later step.
    ~AlTerminar() { u.OlvidaDocumento(); }
  } alTerminar{*this};

  // The private copy: everything printed from the Comprobante is read from it, and the
  // adjustments of the printout (currency code) are made in it only.  Its root is the
  // document's own, already bound by the document class when it was loaded.
  const std::string texto = comprobante.XML();
  CFDCopy = reporte::CopiaDelComprobante(XMLDocCopy, texto);
  // Clears rows left by a previous run before the new copy is exposed to the row sources.
  OlvidaDocumento();
  impresion_.Comprobante = CFDCopy;

  reporte::CorridaDeReporte corrida(engine_, mensajes_, RepFName, Destino, PDFFName_or_PrinterName);
  // Asked only after the run object has opened the template.
  const ComplementosCFDI comp = complementos();
  if (!comp.Timbre) corrida.SinTimbre();

  Imagenes(corrida, comp, texto, LogoFName);
  PaginaExtra(corrida, comp, texto);

  // Templates without a DataView1 component are left alone instead of failing.
  if (report::requireComponent(engine_, report::ComponentKind::DataView, "DataView1")) {
    engine_.setConnectionName("DataView1", std::string(g_.Conexiones.DataView));
  }

  engine_.selectPrinter(PDFFName_or_PrinterName);

  // Order matters: the tax table gets the document's lines, then the complements' lines, and only
  // afterwards is it handed to the rows. The generic addenda then runs after every parameter it
  // may override.
  ParametrosEncabezado();
  TablaDeImpuestos impuestos(engine_);
  ParametrosImpuestos(impuestos);
  if (comp.Timbre) ParametrosTimbre(comp.Timbre);
  ParametrosComplementos(comp, impuestos);
  DatosAddendaGenerica(texto);
  comunes_.Impuestos.Pon(impuestos.Filas());
  if (comp.Pagos) comunes_.Pagos.Pon(FilasDePagos(comp.Pagos, catalogo_));
  comunes_.Complementos.Pon(FilasDeSecciones(SeccionesDeComplementos(Hijo(CFDCopy, "Complemento"), g_.ComplementosPropios)));

  // Every "·" in the stamp's chain becomes a space before it is printed.
  engine_.setParam("CadOriginal", ReemplazaTodo("·", " ", comp.CadenaOriginalTFD));
  engine_.setParam("CondicionesVenta", CondicionesVenta);

  // Returns when the output is finished; `alTerminar` then clears the run's state.
  corrida.Ejecuta();
}

void TPDFUnitCFDI::Imagenes(reporte::CorridaDeReporte& corrida, const ComplementosCFDI& comp, const std::string& texto,
                            const std::string& LogoFName) {
  // Left empty when there is no stamp, so no QR code is painted. The lambda captures by reference,
  // which holds because it is used only within this call.
  std::function<void()> pintaQR;
  if (comp.Timbre) {
    pintaQR = [&] {
      codigoDeBarras_.QRCodeBMP33(Atributo(comp.Timbre, "UUID"), Atributo(Hijo(CFDCopy, "Emisor"), "Rfc"),
                                  Atributo(Hijo(CFDCopy, "Receptor"), "Rfc"), Atributo(CFDCopy, "Total"),
                                  Atributo(CFDCopy, "Sello"));
    };
  }
  corrida.Imagenes(LogoFName, codigoDeBarras_, pintaQR);
  const std::string& principal = corrida.Principal();
  // The hospital code needs a main page, the marker in the text, and a QRCodeHospital bitmap on
  // that page.
  if (!principal.empty() && texto.find(kMarcaHospital) != std::string::npos &&
      report::requireComponent(engine_, report::ComponentKind::Bitmap, "QRCodeHospital", principal)) {
    // The value is the text between the marker followed by `" Valor="` and the next quote. For
    // example, `marca" Valor="123"` gives "123".
    const std::string V = TextoEntre(std::string(kMarcaHospital) + "\" Valor=\"", "\"", texto);
    // The shared barcode object is overwritten here, after corrida.Imagenes has finished drawing
    // the stamp QR with it.
    codigoDeBarras_.QRCode.code = V;
    codigoDeBarras_.QRCode.paintBarcodeAutoSize(codigoDeBarras_.BMP);
    engine_.setBitmapImage(principal, "QRCodeHospital", reporte::ImagenDe(codigoDeBarras_));
    engine_.setParam("HumanRead", V);
  }
}

void TPDFUnitCFDI::PaginaExtra(reporte::CorridaDeReporte& corrida, const ComplementosCFDI& comp,
                               const std::string& texto) {
  // The extra page: addenda dump, or the cancellation acknowledgment; Carta Porte wins.
  const std::string acuse = reporte::Acuse(texto);
  // An addenda page is made only without an acknowledgment and without a generic addenda.
  // Detallista dumps the whole Complemento node; otherwise the Addenda node is dumped.
  if ((comp.Detallista || comp.Addenda) && acuse.empty() && texto.find("generica:Addenda") == std::string::npos) {
    corrida.PaginaAddenda(comp.Detallista ? VolcadoXML(Hijo(CFDCopy, "Complemento").dom())
                                          : VolcadoXML(Hijo(CFDCopy, "Addenda").dom()));
  }
  // The acknowledgment page gets the generation's two status texts.
  if (!acuse.empty()) corrida.PaginaAcuse(acuse, {g_.Estatus201, g_.Estatus202});
  if (comp.CartaPorte) {
    // When ImprimeCartaPorte reports false, the page is dropped through SinPagina instead of being
    // printed empty.
    if (ImprimeCartaPorte(engine_, comp.CartaPorte, Atributo(comp.Timbre, "FechaTimbrado"),
                          static_cast<bool>(comp.Timbre), catalogo_, codigoDeBarras_, g_.CartaPorte,
                          corrida.Principal())) {
      corrida.PaginaCartaPorte(kPaginaCartaPorte);
    } else {
      corrida.SinPagina(kPaginaCartaPorte, "the Carta Porte is");
    }
  }
}

void TPDFUnitCFDI::OlvidaDocumento() {
  // `pagos_` is always set by the constructor, so it can be dereferenced here without a check.
  impresion_ = {};
  conceptos_.Olvida();
  nomina_.Olvida();
  pagos_->Olvida();
  comunes_.Olvida();
}

void TPDFUnitCFDI::ParametrosEncabezado() {
  const AsignaParametros p(engine_, catalogo_);
  const xml::TXMLNode c = CFDCopy;

  // The currency code is printed in upper case whatever the document says.
  const std::string moneda = reporte::MayusculasASCII(Atributo(c, "Moneda"));
  // The attribute is rewritten only where it exists, so a document without Moneda does not gain
  // one.
  if (reporte::TieneAtributo(c, "Moneda")) CFDCopy.SetAttribute("Moneda", moneda);

  p.raw("Version", c, "Version");
  p.raw("Serie", c, "Serie");
  p.raw("Folio", c, "Folio");
  // A double space in Fecha becomes "T", joining the date and the time.
  engine_.setParam("Fecha", ReemplazaTodo("  ", "T", Atributo(c, "Fecha")));
  p.raw("Sello", c, "Sello");
  p.cat("FormaPago", c, "FormaPago", "FormaPago");
  p.raw("NoCertificado", c, "NoCertificado");
  p.raw("CondicionesDePago", c, "CondicionesDePago");
  p.money("Subtotal", c, "SubTotal");
  p.money("Descuento", c, "Descuento");
  p.money("Total", c, "Total");

  // An unparsable Total counts as 0.0. Any currency other than MXN gets its code added to the
  // amount in words.
  std::string totalTxt = ImporteConLetra(parseNumberOr(Atributo(c, "Total"), 0.0));
  if (moneda != "MXN") totalTxt = reporte::ImporteEnMoneda(totalTxt, moneda);
  engine_.setParam("TotalTxt", totalTxt);
  if (moneda != "MXN") engine_.setParam("Moneda", "(" + moneda + ")");

  // The rate is set only when the document carries one.
  if (const std::string tc = Atributo(c, "TipoCambio"); !tc.empty()) {
    engine_.setParam("TipoCambio", "(Tipo de Cambio : " + tc + ")");
  }
  // "Moneda" is left unset for pesos and "TipoCambio" carries its own label; templates
  // that always show the currency, or label the rate themselves, take these.
  ParametrosSinEtiqueta(engine_, moneda, Atributo(c, "TipoCambio"));
  p.cat("TipoDeComprobante", c, "TipoDeComprobante", "TipoDeComprobante");
  // Exportacion and the other Encabezado40 fields exist only in 4.0 documents.
  if (g_.Encabezado40) p.cat("Exportacion", c, "Exportacion", "Exportacion");
  p.cat("MetodoPago", c, "MetodoPago", "MetodoPago");
  p.raw("LugarExpedicion", c, "LugarExpedicion");
  p.raw("Confirmacion", c, "Confirmacion");

  if (g_.Encabezado40) {
    const xml::TXMLNode global = Hijo(c, "InformacionGlobal");
    p.cat("Periodicidad", global, "Periodicidad", "Periodicidad");
    p.cat("Meses", global, "Meses", "Meses");
    p.raw("Ano", global, "Año");

    // Every group adds a line of its own. Two groups give "CFDI RELACIONADOS", then a "Tipo de
    // Relacion <description> <uuid> …" line for each group, with "\r\n" between them.
    const std::vector<xml::TXMLNode> grupos = Hijos(c, "CfdiRelacionados");
    if (!grupos.empty()) {
      std::string r = "CFDI RELACIONADOS";
      for (const xml::TXMLNode& g : grupos) {
        r.append("\r\n").append("Tipo de Relacion ");
        r.append(DescripcionCatalogo(catalogo_, "TipoRelacion", Atributo(g, "TipoRelacion")));
        for (const xml::TXMLNode& u : Hijos(g, "CfdiRelacionado")) r.append(" ").append(Atributo(u, "UUID"));
      }
      engine_.setParam("CFDIRelacionados", r);
    }
  } else {
    // 3.3 has one group of related documents.
    const xml::TXMLNode grupo = Hijo(c, "CfdiRelacionados");
    // 3.3 related UUIDs go to "Dato1", and the relation type to its own parameter.
    p.cat("TipoRelacion", grupo, "TipoRelacion", "TipoRelacion");
    const std::vector<xml::TXMLNode> uuids = Hijos(grupo, "CfdiRelacionado");
    if (!uuids.empty()) {
      std::string r = "CFDI Relacionado(s) : ";
      for (const xml::TXMLNode& u : uuids) r.append(" ").append(Atributo(u, "UUID"));
      engine_.setParam("Dato1", r);
    }
  }

  const xml::TXMLNode emisor = Hijo(c, "Emisor");
  p.raw("EmisorRFC", emisor, "Rfc");
  p.raw("EmisorNombre", emisor, "Nombre");
  p.cat("EmisorRegimenFiscal", emisor, "RegimenFiscal", "RegimenFiscal");
  // FacAtrAdquirente, DomicilioFiscalReceptor and RegimenFiscalReceptor are read only under 4.0
  // rules.
  if (g_.Encabezado40) p.raw("EmisorFacAtrAdquirente", emisor, "FacAtrAdquirente");
  const xml::TXMLNode receptor = Hijo(c, "Receptor");
  p.raw("ReceptorRFC", receptor, "Rfc");
  p.raw("ReceptorNombre", receptor, "Nombre");
  if (g_.Encabezado40) p.raw("ReceptorCP", receptor, "DomicilioFiscalReceptor");
  p.raw("ReceptorResidenciaFiscal", receptor, "ResidenciaFiscal");
  p.raw("ReceptorNumRegIdTrib", receptor, "NumRegIdTrib");
  if (g_.Encabezado40) p.cat("ReceptorRegimenFiscal", receptor, "RegimenFiscalReceptor", "RegimenFiscal");
  p.cat("ReceptorUsoCFDI", receptor, "UsoCFDI", "UsoCFDI");
}

void TPDFUnitCFDI::ParametrosImpuestos(TablaDeImpuestos& tabla) {
  const xml::TXMLNode impuestos = Hijo(CFDCopy, "Impuestos");
  // The totals the tax lines add up to, which the numbered rows leave out.
  for (const char* total : {"TotalImpuestosRetenidos", "TotalImpuestosTrasladados"}) {
    if (reporte::TieneAtributo(impuestos, total)) engine_.setParam(total, FormatoMonedaTexto(Atributo(impuestos, total)));
  }
  // Retentions go in first, then transfers. A retention's second column is the fixed
  // "(retencion)"; a transfer's is TipoFactor, a space and TasaOCuota.
  for (const xml::TXMLNode& r : Hijos(Hijo(impuestos, "Retenciones"), "Retencion")) {
    tabla.Agrega(DescripcionCatalogo(catalogo_, "Impuesto", Atributo(r, "Impuesto")), "(retencion)",
                 FormatoMonedaTexto(Atributo(r, "Importe")));
  }
  for (const xml::TXMLNode& t : Hijos(Hijo(impuestos, "Traslados"), "Traslado")) {
    std::string impuesto = DescripcionCatalogo(catalogo_, "Impuesto", Atributo(t, "Impuesto"));
    // For example, a base of 100.00 makes the description "<tax> Base 100.00".
    if (g_.BaseEnTraslado) impuesto.append(" Base ").append(Atributo(t, "Base"));
    tabla.Agrega(impuesto, Atributo(t, "TipoFactor") + " " + Atributo(t, "TasaOCuota"),
                 FormatoMonedaTexto(Atributo(t, "Importe")));
  }
}

void TPDFUnitCFDI::ParametrosTimbre(const xml::TXMLNode& timbre) {
  engine_.setParam("UUID", Atributo(timbre, "UUID"));
  engine_.setParam("FechaTimbrado", Atributo(timbre, "FechaTimbrado"));
  // These two always carry a line break and a label, even when the stamp lacks the value.
  engine_.setParam("RfcProvCertif", "\r\nRFC del PAC : " + Atributo(timbre, "RfcProvCertif"));
  engine_.setParam("Leyenda", "\r\nLeyenda : " + Atributo(timbre, "Leyenda"));
  // The legend alone, set only when there is one, so that no empty label prints.
  if (const std::string l = Atributo(timbre, "Leyenda"); !l.empty()) engine_.setParam("LeyendaTimbre", l);
  engine_.setParam("NoCertificadoSAT", Atributo(timbre, "NoCertificadoSAT"));
  engine_.setParam("SelloSAT", Atributo(timbre, "SelloSAT"));
}

void TPDFUnitCFDI::ParametrosComplementos(const ComplementosCFDI& comp, TablaDeImpuestos& tabla) {
  // The summary text T ends up in "Complemento".
  std::string T;
  // The common complements may add tax lines to `tabla` and text to T, before the vehicle and
  // payroll summaries.
  ResumenDeComplementos(tabla, comp, T);
  if (comp.VehiculoUsado) ResumenVehiculoUsado(comp.VehiculoUsado, T);
  if (comp.Nomina) {
    // The payroll rows read the payroll node through `impresion_`, so it is set before the run
    // executes.
    impresion_.Nomina = comp.Nomina;
    ParametrosNomina(engine_, catalogo_, comp.Nomina);
    AgregaResumenPercepciones(comp.Nomina);
  }
  // The other complements' summary on its own, which the payment rules replace (4.0) or
  // extend (3.3) in "Complemento": a template that prints every payment from its rows shows
  // this instead.
  if (!T.empty()) engine_.setParam("ResumenComplementos", TextoComplemento(T));
  if (comp.Pagos) {
    // Set for the payment rows. The generation decides which payment rules rewrite T.
    impresion_.Pagos = comp.Pagos;
    engine_.setParam("PagosVersion", Atributo(comp.Pagos, "Version"));
    if (g_.Pagos == PagosCFDI::V20) {
      ParametrosPagos20(engine_, catalogo_, comp.Pagos, T);
    } else {
      ParametrosPagos10(engine_, catalogo_, comp.Pagos, T);
    }
  }
  // Set even when T is empty, after the payment rules have changed it.
  engine_.setParam("Complemento", TextoComplemento(T));
}

void TPDFUnitCFDI::DatosAddendaGenerica(const std::string& texto) {
  // The generic addenda's data: parameters named by the issuer, which may replace any
  // parameter set so far but not "CadOriginal" and "CondicionesVenta", set after.
  const xml::TXMLNode primero = reporte::PrimerElemento(Hijo(CFDCopy, "Addenda"));
  // A document without an Addenda, or with an empty one, sets nothing.
  if (!primero) return;
  const std::string X = primero.XML();
  // Skipped when the first element is not a generic addenda, or when the hospital marker is
  // present anywhere in the document.
  if (X.find("generica:Addenda") == std::string::npos || texto.find(kMarcaHospital) != std::string::npos) return;
  // The addenda itself when the first child only wraps it; a text that is no generic
  // addenda at all is refused by SetAddenda, naming what is wrong.
  reporte::PublicaAddendaGenerica(engine_, addendaGenerica_, BuscaAddendaGenerica(primero).value_or(X));
}

}  // namespace tz
