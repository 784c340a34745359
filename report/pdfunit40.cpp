/*
 * Prints a CFDI 4.0 document through the report engine. ExportaPDF checks that the template
 * exists, copies the caller's document into XMLDocCopy and opens the engine. It then gathers the
 * complements once, sets the images, page list, header, tax rows, stamp, complement summaries and
 * generic addenda data, and finally executes and closes. The six row sources registered in the
 * constructor read through impresion_, which points into the copy and into the caller's complement
 * objects. OlvidaDocumento clears them at the start of a run, and the AlTerminar guard clears them
 * on every exit. Parameters set later replace earlier ones of the same name, so the order of the
 * steps decides what prints.
 */
#include "report/pdfunit40.h"

#include <filesystem>
#include <system_error>

#include "addenda/generica.h"
#include "cfd/cfd40.h"
#include "qr/codigo_de_barras.h"
#include "report/cartaporte.h"
#include "report/complementos40.h"
#include "report/imagen.h"
#include "report/mensajes.h"
#include "report/nodos.h"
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

// Page names the templates must use; a missing page is looked up with report::requireComponent and
// then skipped.
constexpr const char* kPaginaPrincipal = "Report2.MainPage";
constexpr const char* kPaginaAddenda = "Report2.Addenda";
constexpr const char* kPaginaAcuse = "Report2.Acuse";
// Its presence anywhere in the document text turns on the "QRCodeHospital" image and keeps the
// generic addenda data from being published.
constexpr const char* kMarcaHospital = "VadevuroDovuvERI";

// Uses the error_code overload, so it never throws: an empty path, a status error, a missing file
// and a directory all give false.
bool ExisteArchivo(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

// Gives the known cancellation status codes a label, e.g. "204" becomes "204.UUID No aplicable a
// cancelacion"; any other text, empty included, is returned unchanged.
std::string EstatusUUID(const std::string& estatus) {
  if (estatus == "201") return "201.Solicitud de cancelacion enviada";
  if (estatus == "202") return "202.Solicitud de cancelacion enviada nuevamente";
  if (estatus == "203") return "203.UUID No encontrado";
  if (estatus == "204") return "204.UUID No aplicable a cancelacion";
  if (estatus == "205") return "205.UUID No existe o no lo ha recibido el SAT";
  return estatus;
}

// The complements the printout uses, asked for once per run: asking again reloads a
// complement object, which would drop the payroll summary rows added to it.
struct Complementos {
  // Each node stays null when the document lacks that complement, and every later use tests it as
  // a bool.
  xml::TXMLNode Timbre, PSGECFD, ImpLocal, Donatarias, Divisas, LeyendasFiscales, VehiculoUsado,
      Nomina, Pagos;
  cartaporte30::TXMLCartaPorte CartaPorte;
  bool Detallista = false;
  bool Addenda = false;
  // Filled before any complement root is taken; see the note in BuscaComplementos.
  std::string CadenaOriginalTFD;
};

Complementos BuscaComplementos(TCFD40& CFD) {
  Complementos c;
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

}  // namespace

// The CRLF puts the path on a line of its own; the same text goes to the user message and to the
// exception.
std::string MensajePlantillaNoEncontrada(const std::string& plantilla) {
  return "No se encontro la plantilla\r\n" + plantilla;
}

// Keeps the path as well as the message, so a handler can tell which template was missing.
PlantillaNoEncontrada::PlantillaNoEncontrada(const std::string& plantilla)
    : std::runtime_error(MensajePlantillaNoEncontrada(plantilla)), plantilla_(plantilla) {}

TPDFUnit40::TPDFUnit40(report::Engine& engine, const Catalogo& catalogo, TCodigoDeBarras& codigoDeBarras,
                       TAddendaGenerica& addendaGenerica, MensajesAlUsuario& mensajes)
    : engine_(engine),
      catalogo_(catalogo),
      codigoDeBarras_(codigoDeBarras),
      addendaGenerica_(addendaGenerica),
      mensajes_(mensajes),
      conceptos_(impresion_, catalogo),
      percepciones_(impresion_, catalogo),
      deducciones_(impresion_, catalogo),
      incapacidades_(impresion_, catalogo),
      otrosPagos_(impresion_, catalogo),
      pagos_(impresion_, catalogo) {
  // Registered once for the object's whole life; each run only changes what the sources read
  // through impresion_.
  engine_.registerRowSource(kConexionConceptos40, &conceptos_);
  engine_.registerRowSource(kConexionPercepciones40, &percepciones_);
  engine_.registerRowSource(kConexionDeducciones40, &deducciones_);
  engine_.registerRowSource(kConexionIncapacidades40, &incapacidades_);
  engine_.registerRowSource(kConexionOtrosPagos40, &otrosPagos_);
  engine_.registerRowSource(kConexionPagos20, &pagos_);
}

// Unregisters every source so the engine keeps no pointer into this destroyed object.
TPDFUnit40::~TPDFUnit40() {
  for (const char* n : {kConexionConceptos40, kConexionPercepciones40, kConexionDeducciones40,
                        kConexionIncapacidades40, kConexionOtrosPagos40, kConexionPagos20}) {
    engine_.registerRowSource(n, nullptr);
  }
}

void TPDFUnit40::ExportaPDF(TCFD40& CFD, const std::string& PDFFName_or_PrinterName, const std::string& RepFName,
                            const std::string& LogoFName, const std::string& CondicionesVenta,
                            TDestino40 Destino) {
  // Checked before the guard exists and before the engine is opened, so this failure leaves
  // nothing to close or clear.
  if (!ExisteArchivo(RepFName)) {
    mensajes_.Error(MensajePlantillaNoEncontrada(RepFName));
    throw PlantillaNoEncontrada(RepFName);
  }

  // Nothing of this run may be read after it: the row sources point into the caller's
  // document, which is freed once we return.  A failure also closes the template.
  struct AlTerminar {
    TPDFUnit40& u;
    // Set only after engine_.open succeeds and cleared before the final close, so the destructor
    // closes only a template that is still open.
    bool abierta = false;
    ~AlTerminar() {
      u.OlvidaDocumento();
      if (!abierta) return;
      // The destructor runs while an exception is unwinding; letting a second exception out of it
      // would end the program, so any close failure is swallowed.
      try {
        u.engine_.close();
      } catch (...) {
        // Already leaving with the failure that matters.
      }
    }
  } alTerminar{*this};

  // The private copy: everything printed from the Comprobante is read from it, and the
  // adjustments of the printout (currency code) are made in it only.
  const std::string texto = CFD.Datos().XML();
  std::string motivo;
  // On failure, motivo carries the loader's reason into the exception text.
  if (!XMLDocCopy.LoadXML(texto, &motivo)) {
    throw xml::Failure("the document could not be copied for printing: " + motivo);
  }
  CFDCopy = cfdv40::GetComprobante(XMLDocCopy);
  // Clears the previous run's rows only after the new copy exists, then points impresion_ at the
  // new Comprobante.
  OlvidaDocumento();
  impresion_.Comprobante = CFDCopy;

  // The file name is passed only for file output; preview and printer get an empty name, and the
  // printer is chosen by selectPrinter further down.
  engine_.setDestination(static_cast<report::Destination>(Destino),
                         Destino == TDestino40::rdFile40 ? PDFFName_or_PrinterName : std::string());
  engine_.open(RepFName);
  alTerminar.abierta = true;
  // Cleared right after opening, so no parameter from an earlier run can show in this one.
  engine_.clearParams();

  // Taken after the template is open and before any parameter that depends on a complement.
  const Complementos comp = BuscaComplementos(CFD);

  // Images of the main page.
  const bool hayPrincipal = report::requireComponent(engine_, report::ComponentKind::Page, kPaginaPrincipal);
  // An empty name stands for the main page in the page lists below when the template has none.
  const std::string principal = hayPrincipal ? kPaginaPrincipal : "";
  if (hayPrincipal) {
    // The logo is set only when both the component and the file exist; otherwise it is skipped
    // without a message.
    if (report::requireComponent(engine_, report::ComponentKind::Bitmap, "Bitmap1", kPaginaPrincipal) &&
        ExisteArchivo(LogoFName)) {
      engine_.setBitmapFile(kPaginaPrincipal, "Bitmap1", LogoFName);
    }
    if (report::requireComponent(engine_, report::ComponentKind::Bitmap, "QRCode", kPaginaPrincipal) &&
        comp.Timbre) {
      // The stamp QR is built from the UUID, both RFCs, the total and the seal, drawn into
      // codigoDeBarras_.BMP and then copied into the engine.
      codigoDeBarras_.QRCodeBMP33(Atributo(comp.Timbre, "UUID"), Atributo(Hijo(CFDCopy, "Emisor"), "Rfc"),
                                  Atributo(Hijo(CFDCopy, "Receptor"), "Rfc"), Atributo(CFDCopy, "Total"),
                                  Atributo(CFDCopy, "Sello"));
      engine_.setBitmapImage(kPaginaPrincipal, "QRCode", reporte::ImagenDe(codigoDeBarras_.BMP));
    }
    if (texto.find(kMarcaHospital) != std::string::npos &&
        report::requireComponent(engine_, report::ComponentKind::Bitmap, "QRCodeHospital", kPaginaPrincipal)) {
      // V is the text after the marker followed by `" Valor="`, up to the next double quote; it is
      // both encoded and printed as "HumanRead".
      const std::string V = TextoEntre(std::string(kMarcaHospital) + "\" Valor=\"", "\"", texto);
      codigoDeBarras_.QRCode.code = V;
      // Reuses the same bitmap as the stamp QR, which is safe here because that image was already
      // handed to the engine.
      codigoDeBarras_.QRCode.paintBarcodeAutoSize(codigoDeBarras_.BMP);
      engine_.setBitmapImage(kPaginaPrincipal, "QRCodeHospital", reporte::ImagenDe(codigoDeBarras_.BMP));
      engine_.setParam("HumanRead", V);
    }
  }

  // The extra page: addenda dump, or the cancellation acknowledgment; Carta Porte wins.
  const std::string acuse = TextoEntre("<Acuse", "</Acuse>", texto);
  // The addenda page appears only without an acknowledgment and without any generic addenda text,
  // because that addenda is published as parameters instead. A Detallista document dumps its whole
  // Complemento.
  if ((comp.Detallista || comp.Addenda) && acuse.empty() &&
      texto.find("generica:Addenda") == std::string::npos) {
    if (report::requireComponent(engine_, report::ComponentKind::Page, kPaginaAddenda)) {
      engine_.setPageList({principal, kPaginaAddenda});
    }
    engine_.setParam("Addenda", comp.Detallista ? VolcadoXML(Hijo(CFDCopy, "Complemento").dom())
                                                : VolcadoXML(Hijo(CFDCopy, "Addenda").dom()));
  }
  if (!acuse.empty()) {
    if (report::requireComponent(engine_, report::ComponentKind::Page, kPaginaAcuse)) {
      engine_.setPageList({principal, kPaginaAcuse});
    }
    // The cancellation date comes from the first Fecha="…" attribute inside the acknowledgment.
    std::string fecha = TextoEntre("Fecha=\"", "\"", acuse);
    fecha = ReemplazaTodo("  ", "T", fecha);
    fecha = ReemplazaTodo("  ", "t", fecha);
    engine_.setParam("FechaCancelacion", fecha);
    engine_.setParam("SelloAcuseSAT", ContenidoEtiqueta("SignatureValue", acuse));
    engine_.setParam("EstatusUUID", EstatusUUID(ContenidoEtiqueta("EstatusUUID", acuse)));
  }
  if (comp.CartaPorte) {
    // Without a stamp the date is empty and the flag is false; ImprimeCartaPorte may replace the
    // page list set above.
    ImprimeCartaPorte(engine_, comp.CartaPorte, Atributo(comp.Timbre, "FechaTimbrado"),
                      static_cast<bool>(comp.Timbre), catalogo_, codigoDeBarras_, GeneracionCartaPorte::V40,
                      principal);
  }

  if (report::requireComponent(engine_, report::ComponentKind::DataView, "DataView1")) {
    // Points the concept table at the 4.0 concept rows.
    engine_.setConnectionName("DataView1", "cfdRvDataSetConn40");
  }

  engine_.selectPrinter(PDFFName_or_PrinterName);

  ParametrosEncabezado();
  // fila is the next free tax row. For example, one retention and two transfers give 3, and local
  // taxes continue from row 3.
  int fila = ParametrosImpuestos();
  if (comp.Timbre) {
    engine_.setParam("UUID", Atributo(comp.Timbre, "UUID"));
    engine_.setParam("FechaTimbrado", Atributo(comp.Timbre, "FechaTimbrado"));
    // The leading CRLF makes the value print on a line of its own under the stamp data.
    engine_.setParam("RfcProvCertif", "\r\nRFC del PAC : " + Atributo(comp.Timbre, "RfcProvCertif"));
    engine_.setParam("Leyenda", "\r\nLeyenda : " + Atributo(comp.Timbre, "Leyenda"));
    engine_.setParam("NoCertificadoSAT", Atributo(comp.Timbre, "NoCertificadoSAT"));
    engine_.setParam("SelloSAT", Atributo(comp.Timbre, "SelloSAT"));
  }

  // Complements: the summary text T ends up in "Complemento".
  std::string T;
  // Each summary appends to T in this order, which is the order the "Complemento" text prints in.
  if (comp.PSGECFD) ResumenPSGECFD(comp.PSGECFD, T);
  if (comp.ImpLocal) fila = ImpuestosLocales(engine_, comp.ImpLocal, fila, T);
  if (comp.Donatarias) ResumenDonatarias(comp.Donatarias, T);
  if (comp.Divisas) ResumenDivisas(comp.Divisas, T);
  if (comp.LeyendasFiscales) ResumenLeyendasFiscales(comp.LeyendasFiscales, T);
  if (comp.VehiculoUsado) ResumenVehiculoUsado(comp.VehiculoUsado, T);
  if (comp.Nomina) {
    // The payroll row sources read the caller's payroll object; AgregaResumenPercepciones adds
    // summary rows to that object, which is why the complements were fetched only once.
    impresion_.Nomina = comp.Nomina;
    ParametrosNomina(engine_, catalogo_, comp.Nomina);
    AgregaResumenPercepciones(comp.Nomina);
  }
  if (comp.Pagos) {
    // The payment row source reads from this node; ParametrosPagos also appends to T before the
    // text is set.
    impresion_.Pagos = comp.Pagos;
    ParametrosPagos(engine_, catalogo_, comp.Pagos, T);
  }
  engine_.setParam("Complemento", TextoComplemento(T));

  // The generic addenda's data: parameters named by the issuer, which may replace any
  // of the above but not what follows.
  if (const xml::TXMLNode primero = reporte::PrimerElemento(Hijo(CFDCopy, "Addenda"))) {
    // X is the serialized first child of the Addenda, searched as text for the generic addenda
    // tag.
    const std::string X = primero.XML();
    if (X.find("generica:Addenda") != std::string::npos && texto.find(kMarcaHospital) == std::string::npos) {
      // The addenda itself when the first child only wraps it; a text that is no generic
      // addenda at all is refused by SetAddenda, naming what is wrong.
      addendaGenerica_.SetAddenda(BuscaAddendaGenerica(primero).value_or(X));
      // Every name and value pair becomes a parameter, replacing any earlier one with the same
      // name.
      for (const auto& [nombre, valor] : addendaGenerica_.Datos()) engine_.setParam(nombre, valor);
    }
  }

  // Set after the addenda data so an addenda cannot replace it; every "·" in the stamp's original
  // string becomes a space.
  engine_.setParam("CadOriginal", ReemplazaTodo("·", " ", comp.CadenaOriginalTFD));
  engine_.setParam("CondicionesVenta", CondicionesVenta);

  engine_.execute();
  // Cleared before closing, so a failure in close is not followed by a second close from the
  // guard. If execute throws, the guard closes instead.
  alTerminar.abierta = false;
  engine_.close();
}

// Resets what the row sources read and each source's own state, so none of them holds a node from
// an earlier document.
void TPDFUnit40::OlvidaDocumento() {
  impresion_ = {};
  for (FilasDeElementos40* f : std::initializer_list<FilasDeElementos40*>{
           &conceptos_, &percepciones_, &deducciones_, &incapacidades_, &otrosPagos_, &pagos_}) {
    f->Olvida();
  }
}

// Sets the header, global information, related documents, issuer and receiver parameters from the
// private copy, and upper-cases its currency code.
void TPDFUnit40::ParametrosEncabezado() {
  const auto raw = [&](const char* param, const xml::TXMLNode& n, const char* attr) {
    engine_.setParam(param, Atributo(n, attr));
  };
  const auto cat = [&](const char* param, const xml::TXMLNode& n, const char* attr, const char* seccion) {
    engine_.setParam(param, DescripcionCatalogo(catalogo_, seccion, Atributo(n, attr)));
  };
  const auto money = [&](const char* param, const xml::TXMLNode& n, const char* attr) {
    engine_.setParam(param, FormatoMonedaTexto(Atributo(n, attr)));
  };
  const xml::TXMLNode c = CFDCopy;

  // The currency code is printed in upper case whatever the document says.
  const std::string moneda = reporte::MayusculasASCII(Atributo(c, "Moneda"));
  // Writes the upper-cased code back only when the attribute exists, so a document without Moneda
  // does not gain one.
  if (reporte::TieneAtributo(c, "Moneda")) CFDCopy.Moneda(moneda);

  raw("Version", c, "Version");
  raw("Serie", c, "Serie");
  raw("Folio", c, "Folio");
  engine_.setParam("Fecha", ReemplazaTodo("  ", "T", Atributo(c, "Fecha")));
  raw("Sello", c, "Sello");
  cat("FormaPago", c, "FormaPago", "FormaPago");
  raw("NoCertificado", c, "NoCertificado");
  raw("CondicionesDePago", c, "CondicionesDePago");
  money("Subtotal", c, "SubTotal");
  money("Descuento", c, "Descuento");
  money("Total", c, "Total");

  // An unreadable or absent Total is spelled out as 0.0.
  std::string totalTxt = ImporteConLetra(parseNumberOr(Atributo(c, "Total"), 0.0));
  // For a foreign currency, case-insensitive replacement turns "PESOS" into "DOLARES" for USD or
  // "EUROS" for EUR (removed for any other code) and "M.N." into the code itself.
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
  cat("TipoDeComprobante", c, "TipoDeComprobante", "TipoDeComprobante");
  cat("Exportacion", c, "Exportacion", "Exportacion");
  cat("MetodoPago", c, "MetodoPago", "MetodoPago");
  raw("LugarExpedicion", c, "LugarExpedicion");
  raw("Confirmacion", c, "Confirmacion");

  // When InformacionGlobal is absent, Hijo gives a null node and the three parameters below are
  // set empty.
  const xml::TXMLNode global = Hijo(c, "InformacionGlobal");
  cat("Periodicidad", global, "Periodicidad", "Periodicidad");
  cat("Meses", global, "Meses", "Meses");
  // The attribute name is spelled with the ñ; the parameter name is not.
  raw("Ano", global, "Año");

  // Builds one line per group: "Tipo de Relacion", the catalogue description, then the group's
  // UUIDs separated by spaces. The parameter is set only when at least one group exists.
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

  const xml::TXMLNode emisor = Hijo(c, "Emisor");
  raw("EmisorRFC", emisor, "Rfc");
  raw("EmisorNombre", emisor, "Nombre");
  cat("EmisorRegimenFiscal", emisor, "RegimenFiscal", "RegimenFiscal");
  raw("EmisorFacAtrAdquirente", emisor, "FacAtrAdquirente");
  const xml::TXMLNode receptor = Hijo(c, "Receptor");
  raw("ReceptorRFC", receptor, "Rfc");
  raw("ReceptorNombre", receptor, "Nombre");
  raw("ReceptorCP", receptor, "DomicilioFiscalReceptor");
  raw("ReceptorResidenciaFiscal", receptor, "ResidenciaFiscal");
  raw("ReceptorNumRegIdTrib", receptor, "NumRegIdTrib");
  // Uses the same catalogue section as the issuer's regime.
  cat("ReceptorRegimenFiscal", receptor, "RegimenFiscalReceptor", "RegimenFiscal");
  cat("ReceptorUsoCFDI", receptor, "UsoCFDI", "UsoCFDI");
}

// Writes retentions first and then transfers, at rows 0 to n-1, and returns n as the next free
// row.
int TPDFUnit40::ParametrosImpuestos() {
  int n = 0;
  const xml::TXMLNode impuestos = Hijo(CFDCopy, "Impuestos");
  for (const xml::TXMLNode& r : Hijos(Hijo(impuestos, "Retenciones"), "Retencion")) {
    FilaDeImpuesto(engine_, n++, DescripcionCatalogo(catalogo_, "Impuesto", Atributo(r, "Impuesto")),
                   "(retencion)", FormatoMonedaTexto(Atributo(r, "Importe")));
  }
  for (const xml::TXMLNode& t : Hijos(Hijo(impuestos, "Traslados"), "Traslado")) {
    // A transfer row also shows its base, and prints the factor type and the rate or quota in the
    // rate column.
    FilaDeImpuesto(engine_, n++,
                   DescripcionCatalogo(catalogo_, "Impuesto", Atributo(t, "Impuesto")) + " Base " + Atributo(t, "Base"),
                   Atributo(t, "TipoFactor") + " " + Atributo(t, "TasaOCuota"),
                   FormatoMonedaTexto(Atributo(t, "Importe")));
  }
  return n;
}

}  // namespace tz
