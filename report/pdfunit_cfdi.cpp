#include "report/pdfunit_cfdi.h"

#include <filesystem>
#include <system_error>

#include "addenda/generica.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "qr/codigo_de_barras.h"
#include "report/cartaporte.h"
#include "report/complementos.h"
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

constexpr const char* kPaginaPrincipal = "Report2.MainPage";
constexpr const char* kPaginaAddenda = "Report2.Addenda";
constexpr const char* kPaginaAcuse = "Report2.Acuse";
constexpr const char* kMarcaHospital = "VadevuroDovuvERI";

bool ExisteArchivo(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

template <class Doc>
ComplementosCFDI Busca(Doc& CFD) {
  ComplementosCFDI c;
  // CadenaOriginalTFD asks TieneTimbre itself, which reloads the stamp object: its root is
  // taken afterwards.
  c.CadenaOriginalTFD = CFD.CadenaOriginalTFD();
  if (CFD.TieneTimbre()) c.Timbre = CFD.Timbre.Datos();
  c.Detallista = CFD.TieneDetallista();
  c.Addenda = CFD.TieneAddenda();
  if (CFD.TieneCartaPorte()) c.CartaPorte = CFD.CartaPorte.Datos();
  if (CFD.TienePSGECFD()) c.PSGECFD = CFD.PSGECFD.Datos();
  if (CFD.TieneImpLocal()) c.ImpLocal = CFD.ImpuestoLocal.Datos();
  if (CFD.TieneDonatarias()) c.Donatarias = CFD.Donatarias.Datos();
  if (CFD.TieneDivisas()) c.Divisas = CFD.Divisas.Datos();
  if (CFD.TieneLeyendasFiscales()) c.LeyendasFiscales = CFD.LeyendasFiscales.Datos();
  if (CFD.TieneVehiculoUsado()) c.VehiculoUsado = CFD.VehiculoUsado.Datos();
  if (CFD.TieneNomina()) c.Nomina = CFD.Nomina.Datos();
  if (CFD.TieneRecepcionDePagos()) c.Pagos = CFD.RecepcionDePagos.Datos();
  return c;
}

std::string Entre(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

ComplementosCFDI BuscaComplementos(TCFD33& CFD) { return Busca(CFD); }
ComplementosCFDI BuscaComplementos(TCFD40& CFD) { return Busca(CFD); }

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
      percepciones_(impresion_, catalogo),
      deducciones_(impresion_, catalogo),
      incapacidades_(impresion_, catalogo),
      otrosPagos_(impresion_, catalogo) {
  if (g_.Pagos == PagosCFDI::V20) {
    pagos_ = std::make_unique<FilasPagos20>(impresion_, catalogo);
  } else {
    pagos_ = std::make_unique<FilasPagos10>(impresion_, catalogo);
  }
  const ConexionesCFDI& c = g_.Conexiones;
  engine_.registerRowSource(std::string(c.Conceptos), &conceptos_);
  engine_.registerRowSource(std::string(c.Percepciones), &percepciones_);
  engine_.registerRowSource(std::string(c.Deducciones), &deducciones_);
  engine_.registerRowSource(std::string(c.Incapacidades), &incapacidades_);
  engine_.registerRowSource(std::string(c.OtrosPagos), &otrosPagos_);
  engine_.registerRowSource(std::string(c.Pagos), pagos_.get());
  engine_.registerRowSource(kConexionImpuestos, &impuestos_);
  engine_.registerRowSource(kConexionPagos, &todosLosPagos_);
  engine_.registerRowSource(kConexionComplementos, &complementos_);
}

TPDFUnitCFDI::~TPDFUnitCFDI() {
  const ConexionesCFDI& c = g_.Conexiones;
  for (std::string_view n : {c.Conceptos, c.Percepciones, c.Deducciones, c.Incapacidades, c.OtrosPagos, c.Pagos,
                             std::string_view(kConexionImpuestos), std::string_view(kConexionPagos),
                             std::string_view(kConexionComplementos)}) {
    engine_.registerRowSource(std::string(n), nullptr);
  }
}

void TPDFUnitCFDI::ExportaPDF(const xml::TXMLNode& comprobante,
                              const std::function<ComplementosCFDI()>& complementos,
                              const std::string& PDFFName_or_PrinterName, const std::string& RepFName,
                              const std::string& LogoFName, const std::string& CondicionesVenta,
                              report::Destination Destino) {
  if (!ExisteArchivo(RepFName)) {
    mensajes_.Error(MensajePlantillaNoEncontrada(RepFName));
    throw PlantillaNoEncontrada(RepFName);
  }

  // Nothing of this run may be read after it: the row sources point into the caller's
  // document, which is freed once we return.  A failure also closes the template.
  struct AlTerminar {
    TPDFUnitCFDI& u;
    bool abierta = false;
    ~AlTerminar() {
      u.OlvidaDocumento();
      if (!abierta) return;
      try {
        u.engine_.close();
      } catch (...) {
        // Already leaving with the failure that matters.
      }
    }
  } alTerminar{*this};

  // The private copy: everything printed from the Comprobante is read from it, and the
  // adjustments of the printout (currency code) are made in it only.  Its root is the
  // document's own, already bound by the document class when it was loaded.
  const std::string texto = comprobante.XML();
  std::string motivo;
  if (!XMLDocCopy.LoadXML(texto, &motivo)) {
    throw xml::Failure("the document could not be copied for printing: " + motivo);
  }
  CFDCopy = XMLDocCopy.DocumentElement();
  OlvidaDocumento();
  impresion_.Comprobante = CFDCopy;

  engine_.setDestination(Destino, Destino == report::Destination::File ? PDFFName_or_PrinterName : std::string());
  engine_.open(RepFName);
  alTerminar.abierta = true;
  engine_.clearParams();

  const ComplementosCFDI comp = complementos();
  if (!comp.Timbre) {
    mensajes_.Aviso("the document has no stamp (tfd:TimbreFiscalDigital); printed without UUID, QR code "
                    "or stamp original string");
  }

  const bool hayPrincipal = report::requireComponent(engine_, report::ComponentKind::Page, kPaginaPrincipal);
  const std::string principal = hayPrincipal ? kPaginaPrincipal : "";
  Imagenes(comp, texto, RepFName, LogoFName);
  PaginaExtra(comp, texto, RepFName, principal);

  if (report::requireComponent(engine_, report::ComponentKind::DataView, "DataView1")) {
    engine_.setConnectionName("DataView1", std::string(g_.Conexiones.DataView));
  }

  engine_.selectPrinter(PDFFName_or_PrinterName);

  ParametrosEncabezado();
  TablaDeImpuestos impuestos(engine_);
  ParametrosImpuestos(impuestos);
  if (comp.Timbre) ParametrosTimbre(comp.Timbre);
  ParametrosComplementos(comp, impuestos);
  DatosAddendaGenerica(texto);
  impuestos_.Pon(impuestos.Filas());
  if (comp.Pagos) todosLosPagos_.Pon(FilasDePagos(comp.Pagos, catalogo_));
  complementos_.Pon(FilasDeSecciones(SeccionesDeComplementos(Hijo(CFDCopy, "Complemento"))));

  engine_.setParam("CadOriginal", ReemplazaTodo("·", " ", comp.CadenaOriginalTFD));
  engine_.setParam("CondicionesVenta", CondicionesVenta);

  engine_.execute();
  alTerminar.abierta = false;
  engine_.close();
}

void TPDFUnitCFDI::Imagenes(const ComplementosCFDI& comp, const std::string& texto, const std::string& RepFName,
                            const std::string& LogoFName) {
  const bool pedido = !LogoFName.empty();
  if (pedido && !ExisteArchivo(LogoFName)) {
    mensajes_.Aviso("logo " + Entre(LogoFName) + " not found; printed without it");
  }
  if (!report::requireComponent(engine_, report::ComponentKind::Page, kPaginaPrincipal)) {
    if (pedido || comp.Timbre) {
      mensajes_.Aviso("template " + Entre(RepFName) + " has no page \"" + kPaginaPrincipal +
                      "\"; printed without the logo and the QR code");
    }
    return;
  }
  if (report::requireComponent(engine_, report::ComponentKind::Bitmap, "Bitmap1", kPaginaPrincipal)) {
    if (ExisteArchivo(LogoFName)) engine_.setBitmapFile(kPaginaPrincipal, "Bitmap1", LogoFName);
  } else if (pedido) {
    mensajes_.Aviso("template " + Entre(RepFName) + " has no image \"Bitmap1\" on \"" + kPaginaPrincipal +
                    "\"; printed without the logo");
  }
  if (report::requireComponent(engine_, report::ComponentKind::Bitmap, "QRCode", kPaginaPrincipal)) {
    if (comp.Timbre) {
      codigoDeBarras_.QRCodeBMP33(Atributo(comp.Timbre, "UUID"), Atributo(Hijo(CFDCopy, "Emisor"), "Rfc"),
                                  Atributo(Hijo(CFDCopy, "Receptor"), "Rfc"), Atributo(CFDCopy, "Total"),
                                  Atributo(CFDCopy, "Sello"));
      engine_.setBitmapImage(kPaginaPrincipal, "QRCode", reporte::ImagenDe(codigoDeBarras_.BMP));
    }
  } else if (comp.Timbre) {
    mensajes_.Aviso("template " + Entre(RepFName) + " has no image \"QRCode\" on \"" + kPaginaPrincipal +
                    "\"; printed without the QR code");
  }
  if (texto.find(kMarcaHospital) != std::string::npos &&
      report::requireComponent(engine_, report::ComponentKind::Bitmap, "QRCodeHospital", kPaginaPrincipal)) {
    const std::string V = TextoEntre(std::string(kMarcaHospital) + "\" Valor=\"", "\"", texto);
    codigoDeBarras_.QRCode.code = V;
    codigoDeBarras_.QRCode.paintBarcodeAutoSize(codigoDeBarras_.BMP);
    engine_.setBitmapImage(kPaginaPrincipal, "QRCodeHospital", reporte::ImagenDe(codigoDeBarras_.BMP));
    engine_.setParam("HumanRead", V);
  }
}

void TPDFUnitCFDI::PaginaExtra(const ComplementosCFDI& comp, const std::string& texto, const std::string& RepFName,
                               const std::string& principal) {
  const auto sinPagina = [&](std::string_view pagina, const char* que) {
    mensajes_.Aviso("template " + Entre(RepFName) + " has no page " + Entre(std::string(pagina)) + "; " + que +
                    " not printed");
  };
  // The extra page: addenda dump, or the cancellation acknowledgment; Carta Porte wins.
  const std::string acuse = TextoEntre("<Acuse", "</Acuse>", texto);
  if ((comp.Detallista || comp.Addenda) && acuse.empty() && texto.find("generica:Addenda") == std::string::npos) {
    if (report::requireComponent(engine_, report::ComponentKind::Page, kPaginaAddenda)) {
      engine_.setPageList({principal, kPaginaAddenda});
    } else {
      sinPagina(kPaginaAddenda, "the addenda is");
    }
    engine_.setParam("Addenda", comp.Detallista ? VolcadoXML(Hijo(CFDCopy, "Complemento").dom())
                                                : VolcadoXML(Hijo(CFDCopy, "Addenda").dom()));
  }
  if (!acuse.empty()) {
    if (report::requireComponent(engine_, report::ComponentKind::Page, kPaginaAcuse)) {
      engine_.setPageList({principal, kPaginaAcuse});
    } else {
      sinPagina(kPaginaAcuse, "the cancellation acknowledgment is");
    }
    std::string fecha = TextoEntre("Fecha=\"", "\"", acuse);
    fecha = ReemplazaTodo("  ", "T", fecha);
    fecha = ReemplazaTodo("  ", "t", fecha);
    engine_.setParam("FechaCancelacion", fecha);
    engine_.setParam("SelloAcuseSAT", ContenidoEtiqueta("SignatureValue", acuse));
    const std::string estatus = ContenidoEtiqueta("EstatusUUID", acuse);
    std::string texto;
    if (estatus == "201") {
      texto = g_.Estatus201;
    } else if (estatus == "202") {
      texto = g_.Estatus202;
    } else if (estatus == "203") {
      texto = "203.UUID No encontrado";
    } else if (estatus == "204") {
      texto = "204.UUID No aplicable a cancelacion";
    } else if (estatus == "205") {
      texto = "205.UUID No existe o no lo ha recibido el SAT";
    } else {
      texto = estatus;
    }
    engine_.setParam("EstatusUUID", texto);
  }
  if (comp.CartaPorte) {
    if (!ImprimeCartaPorte(engine_, comp.CartaPorte, Atributo(comp.Timbre, "FechaTimbrado"),
                           static_cast<bool>(comp.Timbre), catalogo_, codigoDeBarras_, g_.CartaPorte, principal)) {
      sinPagina(kPaginaCartaPorte, "the Carta Porte is");
    }
  }
}

void TPDFUnitCFDI::OlvidaDocumento() {
  impresion_ = {};
  for (FilasDeElementos* f : std::initializer_list<FilasDeElementos*>{
           &conceptos_, &percepciones_, &deducciones_, &incapacidades_, &otrosPagos_, pagos_.get()}) {
    f->Olvida();
  }
  for (FilasPreparadas* f : {&impuestos_, &todosLosPagos_, &complementos_}) f->Olvida();
}

void TPDFUnitCFDI::ParametrosEncabezado() {
  const AsignaParametros p(engine_, catalogo_);
  const xml::TXMLNode c = CFDCopy;

  // The currency code is printed in upper case whatever the document says.
  const std::string moneda = reporte::MayusculasASCII(Atributo(c, "Moneda"));
  if (reporte::TieneAtributo(c, "Moneda")) CFDCopy.SetAttribute("Moneda", moneda);

  p.raw("Version", c, "Version");
  p.raw("Serie", c, "Serie");
  p.raw("Folio", c, "Folio");
  engine_.setParam("Fecha", ReemplazaTodo("  ", "T", Atributo(c, "Fecha")));
  p.raw("Sello", c, "Sello");
  p.cat("FormaPago", c, "FormaPago", "FormaPago");
  p.raw("NoCertificado", c, "NoCertificado");
  p.raw("CondicionesDePago", c, "CondicionesDePago");
  p.money("Subtotal", c, "SubTotal");
  p.money("Descuento", c, "Descuento");
  p.money("Total", c, "Total");

  std::string totalTxt = ImporteConLetra(parseNumberOr(Atributo(c, "Total"), 0.0));
  if (moneda != "MXN") {
    const char* nombre = moneda == "USD" ? "DOLARES" : moneda == "EUR" ? "EUROS" : "";
    totalTxt = reporte::ReemplazaSinDistinguir(totalTxt, "PESOS", nombre);
    totalTxt = reporte::ReemplazaSinDistinguir(totalTxt, "M.N.", moneda);
  }
  engine_.setParam("TotalTxt", totalTxt);
  if (moneda != "MXN") engine_.setParam("Moneda", "(" + moneda + ")");

  if (const std::string tc = Atributo(c, "TipoCambio"); !tc.empty()) {
    engine_.setParam("TipoCambio", "(Tipo de Cambio : " + tc + ")");
  }
  // "Moneda" is left unset for pesos and "TipoCambio" carries its own label; templates
  // that always show the currency, or label the rate themselves, take these.
  ParametrosSinEtiqueta(engine_, moneda, Atributo(c, "TipoCambio"));
  p.cat("TipoDeComprobante", c, "TipoDeComprobante", "TipoDeComprobante");
  if (g_.Encabezado40) p.cat("Exportacion", c, "Exportacion", "Exportacion");
  p.cat("MetodoPago", c, "MetodoPago", "MetodoPago");
  p.raw("LugarExpedicion", c, "LugarExpedicion");
  p.raw("Confirmacion", c, "Confirmacion");

  if (g_.Encabezado40) {
    const xml::TXMLNode global = Hijo(c, "InformacionGlobal");
    p.cat("Periodicidad", global, "Periodicidad", "Periodicidad");
    p.cat("Meses", global, "Meses", "Meses");
    p.raw("Ano", global, "Año");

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
  for (const xml::TXMLNode& r : Hijos(Hijo(impuestos, "Retenciones"), "Retencion")) {
    tabla.Agrega(DescripcionCatalogo(catalogo_, "Impuesto", Atributo(r, "Impuesto")), "(retencion)",
                 FormatoMonedaTexto(Atributo(r, "Importe")));
  }
  for (const xml::TXMLNode& t : Hijos(Hijo(impuestos, "Traslados"), "Traslado")) {
    std::string impuesto = DescripcionCatalogo(catalogo_, "Impuesto", Atributo(t, "Impuesto"));
    if (g_.BaseEnTraslado) impuesto.append(" Base ").append(Atributo(t, "Base"));
    tabla.Agrega(impuesto, Atributo(t, "TipoFactor") + " " + Atributo(t, "TasaOCuota"),
                 FormatoMonedaTexto(Atributo(t, "Importe")));
  }
}

void TPDFUnitCFDI::ParametrosTimbre(const xml::TXMLNode& timbre) {
  engine_.setParam("UUID", Atributo(timbre, "UUID"));
  engine_.setParam("FechaTimbrado", Atributo(timbre, "FechaTimbrado"));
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
  if (comp.PSGECFD) ResumenPSGECFD(comp.PSGECFD, T);
  if (comp.ImpLocal) ImpuestosLocales(tabla, comp.ImpLocal, T);
  if (comp.Donatarias) ResumenDonatarias(comp.Donatarias, T);
  if (comp.Divisas) ResumenDivisas(comp.Divisas, T);
  if (comp.LeyendasFiscales) ResumenLeyendasFiscales(comp.LeyendasFiscales, T);
  if (comp.VehiculoUsado) ResumenVehiculoUsado(comp.VehiculoUsado, T);
  if (comp.Nomina) {
    impresion_.Nomina = comp.Nomina;
    ParametrosNomina(engine_, catalogo_, comp.Nomina);
    AgregaResumenPercepciones(comp.Nomina);
  }
  // The other complements' summary on its own, which the payment rules replace (4.0) or
  // extend (3.3) in "Complemento": a template that prints every payment from its rows shows
  // this instead.
  if (!T.empty()) engine_.setParam("ResumenComplementos", TextoComplemento(T));
  if (comp.Pagos) {
    impresion_.Pagos = comp.Pagos;
    engine_.setParam("PagosVersion", Atributo(comp.Pagos, "Version"));
    if (g_.Pagos == PagosCFDI::V20) {
      ParametrosPagos20(engine_, catalogo_, comp.Pagos, T);
    } else {
      ParametrosPagos10(engine_, catalogo_, comp.Pagos, T);
    }
  }
  engine_.setParam("Complemento", TextoComplemento(T));
}

void TPDFUnitCFDI::DatosAddendaGenerica(const std::string& texto) {
  // The generic addenda's data: parameters named by the issuer, which may replace any
  // parameter set so far but not "CadOriginal" and "CondicionesVenta", set after.
  const xml::TXMLNode primero = reporte::PrimerElemento(Hijo(CFDCopy, "Addenda"));
  if (!primero) return;
  const std::string X = primero.XML();
  if (X.find("generica:Addenda") == std::string::npos || texto.find(kMarcaHospital) != std::string::npos) return;
  // The addenda itself when the first child only wraps it; a text that is no generic
  // addenda at all is refused by SetAddenda, naming what is wrong.
  addendaGenerica_.SetAddenda(BuscaAddendaGenerica(primero).value_or(X));
  for (const auto& [nombre, valor] : addendaGenerica_.Datos()) engine_.setParam(nombre, valor);
}

}  // namespace tz
