#pragma once
// tezmora batch: many documents to PDF in one process, by workers converting side by side,
// each with a conversion context of its own.  One line per failure, an optional JSON log
// line per document, a progress line on a terminal and a summary at the end.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tz {

struct OpcionesDeLote {
  std::vector<std::string> entradas;  // files, folders, "-" for a list on standard input
  std::string salida;                 // -o: the output folder; empty: each PDF beside its XML
  std::string nombre = "{archivo}";   // --name
  int trabajadores = 0;               // -j; 0: one per core this process may use
  std::string reporte;                // --reporte; empty: the shipped templates
  std::string logo;                   // --logo
  bool omitirExistentes = false;      // --skip-existing
  std::string bitacora;               // --log: one JSON object per document
  int parte = 1, partes = 1;          // --shard K/N
};

// The arguments after "batch".  nullopt with `error` set for bad usage; nullopt with
// `error` empty when --help was asked.
std::optional<OpcionesDeLote> LeeOpcionesDeLote(const std::vector<std::string>& argumentos, std::string& error);

// What tezmora batch --help prints.
std::string TextoDeAyudaDeLote();

// How one document went.
struct ResultadoDeDocumento {
  std::string error;                 // empty: the PDF was written
  std::vector<std::string> avisos;   // what was printed otherwise than asked
  std::size_t paginas = 0;
};

// One worker's conversions, on the worker's thread: made there, used only there.
class ConvertidorDeDocumentos {
 public:
  virtual ~ConvertidorDeDocumentos() = default;
  // Writes `pdf` from `xml`; never throws.
  virtual ResultadoDeDocumento Convierte(const std::string& xml, const std::string& pdf) = 0;
};
using FabricaDeConvertidores = std::function<std::unique_ptr<ConvertidorDeDocumentos>()>;

// Where a batch reports.
struct SalidaDeLote {
  std::istream& entrada;   // the list of "-"
  std::ostream& out;       // the summary
  std::ostream& err;       // failures, warnings, the progress line
  bool terminal = false;   // `err` is a terminal: show the progress line
};

// Exit statuses of a batch.
inline constexpr int kLoteExito = 0;    // every document converted (or already there)
inline constexpr int kLoteFallos = 1;   // some document failed, a folder could not be read or the log written
inline constexpr int kLoteUso = 2;      // bad usage: nothing was converted

// Runs the batch: finds the documents, names their PDFs, converts this machine's share with
// `trabajadores` workers (each with a converter from `fabrica`), and returns the exit status.
int EjecutaLote(const OpcionesDeLote& opciones, const FabricaDeConvertidores& fabrica, SalidaDeLote salida);

// The cores this process may run on (its CPU affinity), at least 1.
int NucleosDisponibles();

// A text as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
std::string TextoJson(const std::string& texto);

}  // namespace tz
