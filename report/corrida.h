#pragma once
// One run of a report module over one template, and what every module does alike in it: the
// template opened towards the destination and closed however the run ends, the logo and the
// verification QR code on the main page, the addenda and cancellation-acknowledgment pages,
// the generic addenda's data, and a one-line warning (MensajesAlUsuario::Aviso) for each of
// these that the template or the files given cannot print as asked.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "binding/xml_node.h"
#include "report/engine.h"

namespace tz {

class MensajesAlUsuario;
class TAddendaGenerica;
class TCodigoDeBarras;

namespace reporte {

inline constexpr const char* kPaginaPrincipal = "Report2.MainPage";
inline constexpr const char* kPaginaAddenda = "Report2.Addenda";
inline constexpr const char* kPaginaAcuse = "Report2.Acuse";

// Does `path` name a file (not a folder)?
bool ExisteArchivo(const std::string& path);

// Parses `texto` (the Comprobante's XML) into `copia`, the module's private copy, and returns
// its root.  xml::Failure when it does not parse.
xml::TXMLNode CopiaDelComprobante(xml::TXMLDocument& copia, const std::string& texto);

// The cancellation acknowledgment a cancelled document may carry in its text: from the
// attributes of its Acuse element up to its end tag; empty when there is none.
std::string Acuse(const std::string& textoDelComprobante);

// "EstatusUUID" of the acknowledgment's status codes 201 and 202, which generations word
// differently; the other codes read alike.
struct TextosDeEstatus {
  std::string_view Estatus201;
  std::string_view Estatus202;
};

// Hands `XML` (one generic Addenda element) to the holder and sets one parameter per datum,
// in document order.  xml::Failure when it is no generic addenda.
void PublicaAddendaGenerica(report::Engine& engine, TAddendaGenerica& addendaGenerica, std::string_view XML);

class CorridaDeReporte {
 public:
  // Sets the destination (the PDF file only for Destination::File), opens the template and
  // clears the parameters; the engine's errors pass through.
  CorridaDeReporte(report::Engine& engine, MensajesAlUsuario& mensajes, std::string RepFName,
                   report::Destination destino, const std::string& PDFFName_or_PrinterName);
  // Closes the template when the run ended before Ejecuta.
  ~CorridaDeReporte();
  CorridaDeReporte(const CorridaDeReporte&) = delete;
  CorridaDeReporte& operator=(const CorridaDeReporte&) = delete;

  // kPaginaPrincipal when the template has that page, else empty: the first entry of the
  // page lists, and where the images go.
  const std::string& Principal() const { return principal_; }

  // The logo `LogoFName` (when the file exists) in "Bitmap1", and the verification QR code
  // in "QRCode": `pintaQR` paints it into `codigoDeBarras.BMP`, and is empty for a document
  // without stamp.  Both on the main page.
  void Imagenes(const std::string& LogoFName, TCodigoDeBarras& codigoDeBarras, const std::function<void()>& pintaQR);

  // The addenda page after the main page, and "Addenda" = `volcado`.
  void PaginaAddenda(const std::string& volcado);
  // The acknowledgment page after the main page, and its parameters from `acuse` (see
  // Acuse()): "FechaCancelacion", "SelloAcuseSAT", "EstatusUUID".
  void PaginaAcuse(const std::string& acuse, const TextosDeEstatus& estatus);

  // The warning for a page the document needs and the template lacks; `que` names what is
  // therefore not printed ("the addenda is").
  void SinPagina(std::string_view pagina, std::string_view que);

  // The Carta Porte page, printed right after the main page and before the addenda or
  // acknowledgment page, which a Carta Porte document still needs (the page list holds all).
  void PaginaCartaPorte(std::string_view pagina);
  // The warning for a document printed without stamp.
  void SinTimbre();

  // Runs the template to its destination and closes it.
  void Ejecuta();

 private:
  void Cierra() noexcept;

  report::Engine& engine_;
  MensajesAlUsuario& mensajes_;
  std::string plantilla_;
  std::string principal_;
  // The pages after the main one, in printing order.
  std::vector<std::string> extras_;
  void PonPaginas();
  bool abierta_ = false;
};

}  // namespace reporte
}  // namespace tz
