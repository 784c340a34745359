/*
 * Carries out one report run over one engine. The constructor sets the destination, opens the
 * template, clears the parameters and records whether the main page exists. The flag abierta_
 * tracks whether the engine still holds the template, so the template is closed exactly once, by
 * Ejecuta, by the destructor or by a failing constructor. Each added page rebuilds the whole page
 * list from principal_ followed by extras_. When a page or image is missing from the template, the
 * run gives a warning through mensajes_ and goes on without it instead of failing.
 */
#include "report/corrida.h"

#include <filesystem>
#include <system_error>

#include "addenda/generica.h"
#include "qr/codigo_de_barras.h"
#include "report/imagen.h"
#include "report/mensajes.h"
#include "util/texto.h"

namespace tz::reporte {
namespace {

// Quotes a name for the warning texts.
std::string Entre(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

// The error_code overload never throws: an empty path, a status failure or a folder all give
// false.
bool ExisteArchivo(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

// The parser's reason is passed on in the xml::Failure message.
xml::TXMLNode CopiaDelComprobante(xml::TXMLDocument& copia, const std::string& texto) {
  std::string motivo;
  if (!copia.LoadXML(texto, &motivo)) {
    throw xml::Failure("the document could not be copied for printing: " + motivo);
  }
  return copia.DocumentElement();
}

std::string Acuse(const std::string& textoDelComprobante) { return TextoEntre("<Acuse", "</Acuse>", textoDelComprobante); }

// SetAddenda runs first, so when it throws no parameter has been set.
void PublicaAddendaGenerica(report::Engine& engine, TAddendaGenerica& addendaGenerica, std::string_view XML) {
  addendaGenerica.SetAddenda(XML);
  for (const auto& [nombre, valor] : addendaGenerica.Datos()) engine.setParam(nombre, valor);
}

CorridaDeReporte::CorridaDeReporte(report::Engine& engine, MensajesAlUsuario& mensajes, std::string RepFName,
                                   report::Destination destino, const std::string& PDFFName_or_PrinterName)
    : engine_(engine), mensajes_(mensajes), plantilla_(std::move(RepFName)) {
  // For any destination but File, the second argument is replaced with an empty string.
  engine_.setDestination(destino, destino == report::Destination::File ? PDFFName_or_PrinterName : std::string());
  engine_.open(plantilla_);
  // Set right after open so that the catch below can close the template through Cierra.
  abierta_ = true;
  try {
    engine_.clearParams();
    // principal_ stays empty when the page is missing, and Imagenes then skips every image.
    if (report::requireComponent(engine_, report::ComponentKind::Page, kPaginaPrincipal)) principal_ = kPaginaPrincipal;
  } catch (...) {
    Cierra();  // no destructor runs for an object whose constructor failed
    throw;
  }
}

CorridaDeReporte::~CorridaDeReporte() { Cierra(); }

// The flag is cleared before closing, so a second call does nothing. Errors from close are
// swallowed because the function is noexcept and runs from the destructor.
void CorridaDeReporte::Cierra() noexcept {
  if (!abierta_) return;
  abierta_ = false;
  try {
    engine_.close();
  } catch (...) {
    // Already leaving with the failure that matters.
  }
}

// If execute throws, abierta_ is still true and the destructor closes the template. The flag is
// cleared before close, so a failing close is never retried.
void CorridaDeReporte::Ejecuta() {
  engine_.execute();
  abierta_ = false;
  engine_.close();
}

void CorridaDeReporte::Imagenes(const std::string& LogoFName, TCodigoDeBarras& codigoDeBarras,
                                const std::function<void()>& pintaQR) {
  const bool pedido = !LogoFName.empty();
  // The missing-logo warning comes first and is given even when the main page is absent.
  if (pedido && !ExisteArchivo(LogoFName)) {
    mensajes_.Aviso("logo " + Entre(LogoFName) + " not found; printed without it");
  }
  if (principal_.empty()) {
    // A single warning covers both the logo and the QR code when the main page is missing.
    if (pedido || pintaQR) {
      mensajes_.Aviso("template " + Entre(plantilla_) + " has no page " + Entre(kPaginaPrincipal) +
                      "; printed without the logo and the QR code");
    }
    return;
  }
  if (report::requireComponent(engine_, report::ComponentKind::Bitmap, "Bitmap1", principal_)) {
    // A missing logo file sets nothing here, since it was already reported above.
    if (ExisteArchivo(LogoFName)) engine_.setBitmapFile(principal_, "Bitmap1", LogoFName);
  } else if (pedido) {
    mensajes_.Aviso("template " + Entre(plantilla_) + " has no image \"Bitmap1\" on " + Entre(principal_) +
                    "; printed without the logo");
  }
  if (report::requireComponent(engine_, report::ComponentKind::Bitmap, "QRCode", principal_)) {
    // pintaQR runs only when the template has a "QRCode" image, so nothing is painted that would
    // not be printed.
    if (pintaQR) {
      pintaQR();
      engine_.setBitmapImage(principal_, "QRCode", ImagenDe(codigoDeBarras));
    }
  } else if (pintaQR) {
    mensajes_.Aviso("template " + Entre(plantilla_) + " has no image \"QRCode\" on " + Entre(principal_) +
                    "; printed without the QR code");
  }
}

void CorridaDeReporte::SinPagina(std::string_view pagina, std::string_view que) {
  mensajes_.Aviso("template " + Entre(plantilla_) + " has no page " + Entre(pagina) + "; " + std::string(que) +
                  " not printed");
}

void CorridaDeReporte::PaginaCartaPorte(std::string_view pagina) {
  // Inserted at the front, so the Carta Porte page follows the main page even when the addenda or
  // acknowledgment page was added earlier.
  extras_.insert(extras_.begin(), std::string(pagina));
  PonPaginas();
}

void CorridaDeReporte::PonPaginas() {
  std::vector<std::string> paginas{principal_};
  paginas.insert(paginas.end(), extras_.begin(), extras_.end());
  engine_.setPageList(paginas);
}

void CorridaDeReporte::SinTimbre() {
  mensajes_.Aviso("the document has no stamp (tfd:TimbreFiscalDigital); printed without UUID, QR code "
                  "or stamp original string");
}

void CorridaDeReporte::PaginaAddenda(const std::string& volcado) {
  if (report::requireComponent(engine_, report::ComponentKind::Page, kPaginaAddenda)) {
    extras_.push_back(kPaginaAddenda);
    PonPaginas();
  } else {
    SinPagina(kPaginaAddenda, "the addenda is");
  }
  // Set even when the addenda page is missing, for templates that print it elsewhere.
  engine_.setParam("Addenda", volcado);
}

void CorridaDeReporte::PaginaAcuse(const std::string& acuse, const TextosDeEstatus& estatus) {
  if (report::requireComponent(engine_, report::ComponentKind::Page, kPaginaAcuse)) {
    extras_.push_back(kPaginaAcuse);
    PonPaginas();
  } else {
    SinPagina(kPaginaAcuse, "the cancellation acknowledgment is");
  }
  // The cancellation date comes from the first Fecha attribute found in the acknowledgment text.
  std::string fecha = TextoEntre("Fecha=\"", "\"", acuse);
  fecha = ReemplazaTodo("  ", "T", fecha);
  fecha = ReemplazaTodo("  ", "t", fecha);
  engine_.setParam("FechaCancelacion", fecha);
  engine_.setParam("SelloAcuseSAT", ContenidoEtiqueta("SignatureValue", acuse));
  const std::string codigo = ContenidoEtiqueta("EstatusUUID", acuse);
  std::string texto;
  // Only 201 and 202 take the generation's wording. 203 to 205 have fixed texts, and any other
  // code is printed as it stands.
  if (codigo == "201") {
    texto = estatus.Estatus201;
  } else if (codigo == "202") {
    texto = estatus.Estatus202;
  } else if (codigo == "203") {
    texto = "203.UUID No encontrado";
  } else if (codigo == "204") {
    texto = "204.UUID No aplicable a cancelacion";
  } else if (codigo == "205") {
    texto = "205.UUID No existe o no lo ha recibido el SAT";
  } else {
    texto = codigo;
  }
  engine_.setParam("EstatusUUID", texto);
}

}  // namespace tz::reporte
