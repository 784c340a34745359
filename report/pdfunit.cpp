#include "report/pdfunit.h"

#include <functional>
#include <optional>
#include <utility>

#include "addenda/generica.h"
#include "cfd/cfd.h"
#include "cfd/complementos.h"
#include "qr/codigo_de_barras.h"
#include "report/complementos.h"
#include "report/corrida.h"
#include "report/generacion.h"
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

constexpr FilasDeNomina::Nombres kConexionesNomina = {"nomPercepcionesConn", "nomDeducionesConn",
                                                     "nomIncapacidadesConn", "nomOtrosPagosConn"};

// The attributes of an address and the parameter suffix each is printed under.
constexpr std::pair<const char*, const char*> kDomicilio[] = {
    {"calle", "Calle"},         {"noExterior", "NoExterior"}, {"noInterior", "NoInterior"},
    {"colonia", "Colonia"},     {"localidad", "Localidad"},   {"referencia", "Referencia"},
    {"municipio", "Municipio"}, {"estado", "Estado"},         {"pais", "Pais"},
    {"codigoPostal", "CodigoPostal"}};

bool EsCFD(const TCFD& CFD) {
  return CFD.Esquema() == TCFD::TVersion::cfdV20 || CFD.Esquema() == TCFD::TVersion::cfdV22;
}

struct ComplementosCFD : ComplementosComunes {
  // The original string the form prints: the document's own for 2.0 and 2.2, the stamp's for
  // 3.0 and 3.2.
  std::string Cadena;
};

ComplementosCFD BuscaComplementos(TCFD& CFD) {
  ComplementosCFD c;
  // Both strings load the complement objects they read (a payroll among them), which would
  // drop the summary rows added to it later: they come first, the roots are taken afterwards.
  c.Cadena = EsCFD(CFD) ? CFD.CadenaOriginal() : CFD.CadenaOriginalTFD();
  BuscaComplementosComunes(CFD, c);
  return c;
}

}  // namespace

namespace {
// The complements these generations print in places of their own (the stamp, the summary
// text, the payroll, the addenda page); any other prints as a section from its own names.
constexpr std::string_view kComplementosPropios[] = {
    complemento::kTimbre,    complemento::kImpLocal,          complemento::kPSGECFD,
    complemento::kDonatarias, complemento::kDivisas,           complemento::kLeyendasFiscales,
    complemento::kDetallista, complemento::kNomina};
}  // namespace

TPDFUnit::TPDFUnit(report::Engine& engine, const Catalogo& catalogo, TCodigoDeBarras& codigoDeBarras,
                   TAddendaGenerica& addendaGenerica, MensajesAlUsuario& mensajes)
    : engine_(engine),
      catalogo_(catalogo),
      codigoDeBarras_(codigoDeBarras),
      addendaGenerica_(addendaGenerica),
      mensajes_(mensajes),
      conceptos_(impresion_, catalogo),
      nomina_(impresion_, catalogo, engine, kConexionesNomina),
      comunes_(engine) {
  engine_.registerRowSource(kConexionConceptosCFD, &conceptos_);
}

TPDFUnit::~TPDFUnit() { engine_.registerRowSource(kConexionConceptosCFD, nullptr); }

void TPDFUnit::OlvidaDocumento() {
  impresion_ = {};
  conceptos_.Olvida();
  nomina_.Olvida();
  comunes_.Olvida();
}

void TPDFUnit::ExportaPDF(TCFD& CFD, const std::string& PDFFName_or_PrinterName, const std::string& RepFName,
                          const std::string& LogoFName, const std::string& CondicionesVenta,
                          report::Destination Destino) {
  // Nothing of this run may be read after it: the row sources point into the caller's
  // document, which is freed once we return.
  struct AlTerminar {
    TPDFUnit& u;
    ~AlTerminar() { u.OlvidaDocumento(); }
  } alTerminar{*this};

  // The private copy: the printout reads the Comprobante from it and adjusts it there only
  // (the currency code, the extra concepts taken out, the subtotal without them).
  const std::string texto = CFD.Datos().XML();
  CFDCopy = reporte::CopiaDelComprobante(XMLDocCopy, texto);
  OlvidaDocumento();
  impresion_.Comprobante = CFDCopy;

  reporte::CorridaDeReporte corrida(engine_, mensajes_, RepFName, Destino, PDFFName_or_PrinterName);
  const ComplementosCFD comp = BuscaComplementos(CFD);
  // A CFD 2.0 or 2.2 is stamped by its issuer alone: having no fiscal stamp is its nature.
  if (!comp.Timbre && !EsCFD(CFD)) corrida.SinTimbre();

  std::function<void()> pintaQR;
  if (comp.Timbre) {
    pintaQR = [&] {
      codigoDeBarras_.QRCodeBMP(Atributo(Hijo(CFDCopy, "Emisor"), "rfc"), Atributo(Hijo(CFDCopy, "Receptor"), "rfc"),
                                Atributo(CFDCopy, "total"), Atributo(comp.Timbre, "UUID"));
    };
  }
  corrida.Imagenes(LogoFName, codigoDeBarras_, pintaQR);

  // The extra page: the addenda dump (a generic addenda included), or the cancellation
  // acknowledgment, which wins.
  const std::string acuse = reporte::Acuse(texto);
  if ((comp.Detallista || comp.Addenda) && acuse.empty()) {
    corrida.PaginaAddenda(comp.Detallista ? VolcadoXML(Hijo(CFDCopy, "Complemento").dom())
                                          : VolcadoXML(Hijo(CFDCopy, "Addenda").dom()));
  }
  if (!acuse.empty()) corrida.PaginaAcuse(acuse, {kGeneracion33.Estatus201, kGeneracion33.Estatus202});

  if (report::requireComponent(engine_, report::ComponentKind::DataView, "DataView1")) {
    engine_.setConnectionName("DataView1", kVistaConceptosCFD);
  }
  engine_.selectPrinter(PDFFName_or_PrinterName);

  ConceptosExtra();
  ParametrosEncabezado(CFD);
  ParametrosPartes();
  TablaDeImpuestos impuestos(engine_);
  ParametrosImpuestos(impuestos);
  if (comp.Timbre) {
    for (const char* a : {"UUID", "FechaTimbrado", "noCertificadoSAT", "selloSAT"}) {
      engine_.setParam(a, Atributo(comp.Timbre, a));
    }
  }

  std::string T;
  ResumenDeComplementos(impuestos, comp, T);
  if (comp.Nomina) {
    impresion_.Nomina = comp.Nomina;
    ParametrosNomina(engine_, catalogo_, comp.Nomina);
    AgregaResumenPercepciones(comp.Nomina);
  }
  engine_.setParam("Complemento", TextoComplemento(T));

  // The generic addenda, wherever in the Comprobante it is.  Its data may replace any
  // parameter set so far, but not the two set after.  An element of its name in another
  // namespace is refused, naming the problem; the name in a text is no addenda.
  if (const std::optional<std::string> generica = BuscaAddendaGenerica(CFDCopy)) {
    reporte::PublicaAddendaGenerica(engine_, addendaGenerica_, *generica);
  } else if (XMLDocCopy.XMLContains({"<generica:Addenda"})) {
    const std::string copia = CFDCopy.XML();
    reporte::PublicaAddendaGenerica(
        engine_, addendaGenerica_,
        "<generica:Addenda" + TextoEntre("<generica:Addenda", "</generica:Addenda>", copia) + "</generica:Addenda>");
  }

  comunes_.Impuestos.Pon(impuestos.Filas());
  comunes_.Complementos.Pon(FilasDeSecciones(SeccionesDeComplementos(Hijo(CFDCopy, "Complemento"), kComplementosPropios)));

  engine_.setParam("CadOriginal", comp.Cadena);
  engine_.setParam("CondicionesVenta", CondicionesVenta);

  corrida.Ejecuta();
}

void TPDFUnit::ConceptosExtra() {
  // A concept marked CONCEPTOEXTRA is a charge the template prints apart from the concept
  // table: it leaves the table and the subtotal.
  int k = 0;
  for (const xml::TXMLNode& c : Hijos(Hijo(CFDCopy, "Conceptos"), "Concepto")) {
    if (reporte::MayusculasASCII(Atributo(c, "noIdentificacion")) != "CONCEPTOEXTRA") continue;
    const std::string importe = Atributo(c, "importe");
    const double subtotal = parseNumberOr(Atributo(CFDCopy, "subTotal"), 0.0) - parseNumberOr(importe, 0.0);
    CFDCopy.SetAttribute("subTotal", formatFixed(subtotal, 2));
    const std::string n = std::to_string(++k);
    engine_.setParam("ConceptoExtra" + n, Atributo(c, "descripcion"));
    engine_.setParam("ImporteExtra" + n, FormatoMonedaTexto(importe));
    c.ParentNode().dom().remove_child(c.dom());
  }
  if (k > 0) XMLDocCopy.InvalidateCache();
}

void TPDFUnit::ParametrosEncabezado(const TCFD& CFD) {
  const xml::TXMLNode c = CFDCopy;
  const auto raw = [&](const char* param, const char* attr) { engine_.setParam(param, Atributo(c, attr)); };
  const auto money = [&](const char* param, const char* attr) {
    engine_.setParam(param, FormatoMonedaTexto(Atributo(c, attr)));
  };
  // 2.0 knows neither currency nor exchange rate: it always reads in pesos.
  const bool conMoneda = CFD.Esquema() != TCFD::TVersion::cfdV20;

  // The currency code is compared and printed in upper case whatever the document says.
  const std::string moneda = reporte::MayusculasASCII(Atributo(c, "Moneda"));
  if (reporte::TieneAtributo(c, "Moneda")) CFDCopy.SetAttribute("Moneda", moneda);

  raw("Version", "version");
  raw("Serie", "serie");
  raw("Folio", "folio");
  engine_.setParam("Fecha", ReemplazaTodo("  ", "T", Atributo(c, "fecha")));
  raw("Sello", "sello");
  if (EsCFD(CFD)) {
    engine_.setParam("NoAprobacion", std::to_string(reporte::Entero(c, "noAprobacion")));
    engine_.setParam("AnoAprobacion", std::to_string(reporte::Entero(c, "anoAprobacion")));
  }
  raw("FormaDePago", "formaDePago");
  raw("NoCertificado", "noCertificado");
  raw("CondicionesDePago", "condicionesDePago");
  money("Subtotal", "subTotal");
  money("Descuento", "descuento");
  raw("MotivoDescuento", "motivoDescuento");
  money("Total", "total");

  const std::string totalTxt = ImporteConLetra(parseNumberOr(Atributo(c, "total"), 0.0));
  const bool extranjera = conMoneda && !moneda.empty() && moneda != "MXP" && moneda != "MXN" && moneda != "PESOS";
  engine_.setParam("TotalTxt", extranjera ? reporte::ImporteEnMoneda(totalTxt, moneda) : totalTxt);
  if (extranjera) engine_.setParam("Moneda", "(" + moneda + ")");
  // The code and rate without labels, as every generation gives them; a 2.0 document
  // has neither.
  if (conMoneda) ParametrosSinEtiqueta(engine_, moneda, Atributo(c, "TipoCambio"));
  if (const std::string tc = Atributo(c, "TipoCambio"); conMoneda && !tc.empty()) {
    engine_.setParam("TipoCambio", "(Tipo de Cambio : " + tc + ")");
  }

  engine_.setParam("MetodoDePago", DescripcionCatalogo(catalogo_, "MetodoDePago", Atributo(c, "metodoDePago")));
  const std::string tipo = Atributo(c, "tipoDeComprobante");
  engine_.setParam("TipoDeComprobante", tipo);
  if (tipo == "ingreso") engine_.setParam("TipoComprobante", "FACTURA");
  if (tipo == "egreso") engine_.setParam("TipoComprobante", "NOTA DE CREDITO");
  if (tipo == "traslado") engine_.setParam("TipoComprobante", "TRASLADO");
  raw("LugarExpedicion", "LugarExpedicion");
  raw("NumCtaPago", "NumCtaPago");

  // A part payment names the original document it pays part of.
  if (const std::string folio = Atributo(c, "FolioFiscalOrig"); !folio.empty()) {
    engine_.setParam("LeyendaParcialidades1",
                     "Este comprobante ampara el pago de una parcialidad referente al Folio Original No. " +
                         Atributo(c, "SerieFolioFiscalOrig") + " " + folio);
    engine_.setParam("LeyendaParcialidades2", "de fecha " + Atributo(c, "FechaFolioFiscalOrig") + " por un monto de " +
                                                  FormatoMonedaTexto(Atributo(c, "MontoFolioFiscalOrig")));
  }
}

void TPDFUnit::ParametrosPartes() {
  const auto domicilio = [&](const std::string& prefijo, const xml::TXMLNode& d) {
    for (const auto& [attr, sufijo] : kDomicilio) engine_.setParam(prefijo + sufijo, Atributo(d, attr));
  };
  const xml::TXMLNode emisor = Hijo(CFDCopy, "Emisor");
  engine_.setParam("EmisorRFC", Atributo(emisor, "rfc"));
  engine_.setParam("EmisorNombre", Atributo(emisor, "nombre"));
  domicilio("Emisor", Hijo(emisor, "DomicilioFiscal"));
  domicilio("ExpedidoEn", Hijo(emisor, "ExpedidoEn"));
  if (const xml::TXMLNode regimen = Hijo(emisor, "RegimenFiscal")) {
    engine_.setParam("EmisorRegimen", Atributo(regimen, "Regimen"));
  }
  const xml::TXMLNode receptor = Hijo(CFDCopy, "Receptor");
  engine_.setParam("ReceptorRFC", Atributo(receptor, "rfc"));
  engine_.setParam("ReceptorNombre", Atributo(receptor, "nombre"));
  domicilio("Receptor", Hijo(receptor, "Domicilio"));
}

void TPDFUnit::ParametrosImpuestos(TablaDeImpuestos& tabla) {
  const xml::TXMLNode impuestos = Hijo(CFDCopy, "Impuestos");
  // The totals the tax lines add up to, under the names every generation gives them.
  for (const auto& [param, attr] : {std::pair{"TotalImpuestosRetenidos", "totalImpuestosRetenidos"},
                                    std::pair{"TotalImpuestosTrasladados", "totalImpuestosTrasladados"}}) {
    if (reporte::TieneAtributo(impuestos, attr)) engine_.setParam(param, FormatoMonedaTexto(Atributo(impuestos, attr)));
  }
  for (const xml::TXMLNode& r : Hijos(Hijo(impuestos, "Retenciones"), "Retencion")) {
    tabla.Agrega(Atributo(r, "impuesto"), "(retencion)", FormatoMonedaTexto(Atributo(r, "importe")));
  }
  for (const xml::TXMLNode& t : Hijos(Hijo(impuestos, "Traslados"), "Traslado")) {
    tabla.Agrega(Atributo(t, "impuesto"), Atributo(t, "tasa") + "%", FormatoMonedaTexto(Atributo(t, "importe")));
  }
}

}  // namespace tz
