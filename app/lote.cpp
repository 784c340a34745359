/*
 * Converts many documents to PDFs in one process. EjecutaLote checks the options LeeOpcionesDeLote
 * read, gathers the inputs, names every PDF from the whole batch so that shares never collide,
 * keeps only this share and leaves out PDFs already whole. Worker threads, each with its own
 * converter from the factory, take pending indexes from one atomic counter and push each Hecho
 * into a mutex-guarded deque. The calling thread drains that deque at least every 200 ms to print
 * warnings and failures, append JSON log lines and redraw the progress line, then prints the
 * summary and picks the exit status.
 */
#include "app/lote.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <istream>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>

#include "app/lote_entradas.h"
#include "engine/qt_messages.h"
#include "report/mensajes.h"
#include "util/utf.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using Reloj = std::chrono::steady_clock;

// The whole text must be a decimal int: no blanks and no '+', so "-j 4" is accepted and "-j +4" or
// "-j 4x" are refused; an overflowing number gives nullopt.
std::optional<int> Entero(std::string_view s) {
  int n = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return n;
}

// One line for one report, whatever the reason carried in line breaks.
std::string UnaLinea(std::string s) {
  // Each CR and LF becomes a space, so "a\r\nb" turns into "a  b".
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// A PDF that was written whole: the header at the start and the end-of-file mark at the
// very end.  What a crash or a full disk left behind under a final name is converted again;
// so is a file cut inside an update appended after an earlier end-of-file mark.
bool PdfCompleto(const fs::path& pdf) {
  // Files under 16 bytes are refused outright. Only the first five bytes and the last min(size,
  // 64) bytes are read; trailing newlines, returns and spaces are dropped before looking for
  // "%%EOF" at the end.
  std::error_code ec;
  if (!fs::is_regular_file(pdf, ec)) return false;
  const std::uintmax_t tam = fs::file_size(pdf, ec);
  if (ec || tam < 16) return false;
  std::ifstream in(pdf, std::ios::binary);
  char cabecera[5];
  if (!in.read(cabecera, 5) || std::string_view(cabecera, 5) != "%PDF-") return false;
  const std::uintmax_t cola = std::min<std::uintmax_t>(tam, 64);
  std::string fin(cola, '\0');
  in.seekg(static_cast<std::streamoff>(tam - cola));
  if (!in.read(fin.data(), static_cast<std::streamsize>(cola))) return false;
  while (!fin.empty() && (fin.back() == '\n' || fin.back() == '\r' || fin.back() == ' ')) fin.pop_back();
  return fin.ends_with("%%EOF");
}

// One decimal place, for example 3.14159 gives "3.1".
std::string Segundos(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", s);
  return b;
}

// Rounded to whole seconds: 125 gives "2:05", and 3725 gives "1:02:05" once an hour is reached.
std::string TiempoRestante(double s) {
  const long t = std::lround(s);
  char b[32];
  if (t >= 3600) std::snprintf(b, sizeof b, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
  else std::snprintf(b, sizeof b, "%ld:%02ld", t / 60, t % 60);
  return b;
}

// Whole documents per second, for example 150 in 40 s gives "4"; a zero or negative time gives "0"
// instead of dividing.
std::string PorSegundo(std::size_t n, double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.0f", s > 0 ? static_cast<double>(n) / s : 0.0);
  return b;
}

// Kept for the whole run, one per document: plain strings, not paths, which hold each of
// their parts besides (thousands of documents make it count).
struct Documento {
  std::string xml;  // as listed
  std::string pdf;
};

// What a worker hands back for one document.
struct Hecho {
  // Position in the run's documents vector, which the collecting thread uses to find the file
  // names again.
  std::size_t indice = 0;
  ResultadoDeDocumento resultado;
  // Wall time of this document's conversion in milliseconds, including the making of its folder.
  double ms = 0;
};

}  // namespace

// Counts the CPUs this process may run on, which can be fewer than the machine has.
// hardware_concurrency is the fallback and may report 0, hence the floor of 1.
int NucleosDisponibles() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return std::max(1, CPU_COUNT(&cpus));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::string TextoJson(const std::string& texto) {
  const std::string t = isValidUtf8(texto) ? texto : toUtf8(toUtf16(texto));
  std::string r = "\"";
  for (char c : t) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char b[8];
          std::snprintf(b, sizeof b, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          r += b;
        } else {
          r += c;
        }
    }
  }
  return r + "\"";
}

// Returns nullopt with an empty error for --help or -h, and nullopt with the reason for misuse. An
// empty argument, "-", anything not starting with '-', and everything after "--" are inputs.
std::optional<OpcionesDeLote> LeeOpcionesDeLote(const std::vector<std::string>& argumentos, std::string& error) {
  error.clear();
  OpcionesDeLote o;
  bool soloEntradas = false;
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& a = argumentos[i];
    if (soloEntradas || a == "-" || a.empty() || a[0] != '-') {
      o.entradas.push_back(a);
      continue;
    }
    if (a == "--") {
      soloEntradas = true;
      continue;
    }
    if (a == "--help" || a == "-h") return std::nullopt;
    if (a == "--skip-existing") {
      o.omitirExistentes = true;
      continue;
    }
    // Options with a value: "-o DIR", "--name=PATTERN" or "--name PATTERN".
    std::string nombre = a, valor;
    bool tieneValor = false;
    // "--name=A=B" splits at the first '=', giving the value "A=B".
    if (const auto igual = a.find('='); a.starts_with("--") && igual != std::string::npos) {
      nombre = a.substr(0, igual);
      valor = a.substr(igual + 1);
      tieneValor = true;
    } else if ((a.starts_with("-j") || a.starts_with("-o")) && a.size() > 2) {
      // "-j4", "-oDIR": the short options' value written on.
      nombre = a.substr(0, 2);
      valor = a.substr(2);
      tieneValor = true;
    }
    static const char* const kConValor[] = {"-o", "--output", "--name", "-j", "--jobs", "--reporte", "--logo", "--log", "--shard"};
    if (std::find(std::begin(kConValor), std::end(kConValor), nombre) == std::end(kConValor)) {
      error = "unknown option " + a + " (tezmora batch --help lists them)";
      return std::nullopt;
    }
    // The next argument is taken as the value whatever it looks like, so "-o -x" sets the output
    // folder to "-x".
    if (!tieneValor) {
      if (i + 1 >= argumentos.size()) {
        error = nombre + " needs a value";
        return std::nullopt;
      }
      valor = argumentos[++i];
    }
    if (nombre == "-o" || nombre == "--output") {
      o.salida = valor;
    } else if (nombre == "--name") {
      o.nombre = valor;
    } else if (nombre == "-j" || nombre == "--jobs") {
      const auto n = Entero(valor);
      if (!n || *n < 1 || *n > 256) {
        error = nombre + " " + valor + ": the number of workers is a whole number from 1 to 256";
        return std::nullopt;
      }
      o.trabajadores = *n;
    } else if (nombre == "--reporte") {
      o.reporte = valor;
    } else if (nombre == "--logo") {
      o.logo = valor;
    } else if (nombre == "--log") {
      o.bitacora = valor;
    } else if (nombre == "--shard") {
      // "2/3" gives share 2 of 3; "0/3", "4/3" and "3" without a slash are refused.
      const auto barra = valor.find('/');
      const auto k = barra == std::string::npos ? std::nullopt : Entero(std::string_view(valor).substr(0, barra));
      const auto n = barra == std::string::npos ? std::nullopt : Entero(std::string_view(valor).substr(barra + 1));
      if (!k || !n || *n < 1 || *k < 1 || *k > *n) {
        error = "--shard " + valor + ": K/N is wanted, with 1 <= K <= N (this machine's share K of N)";
        return std::nullopt;
      }
      o.parte = *k;
      o.partes = *n;
    }
  }
  if (o.entradas.empty()) {
    error = "no documents given: name XML files, folders or - (a list on standard input)";
    return std::nullopt;
  }
  // The pattern is checked here as well, so a bad --name is a usage error before any input is
  // gathered.
  std::string porQue;
  if (!PatronDeNombre::Lee(o.nombre, porQue)) {
    error = porQue;
    return std::nullopt;
  }
  return o;
}

std::string TextoDeAyudaDeLote() {
  return
      "Usage: tezmora batch [options] INPUT...\n"
      "\n"
      "Converts many CFD/CFDI documents to PDF in one process, several at a time.\n"
      "INPUT is an XML file, a folder (searched with its subfolders for *.xml, in any\n"
      "letter case) or - for a list of paths on standard input, one per line.  Each\n"
      "PDF has the content the single-document command gives for its XML.\n"
      "\n"
      "  -o DIR            write the PDFs into DIR (created when missing); without it\n"
      "                    each PDF goes beside its XML\n"
      "  --name PATTERN    the PDFs' names; tokens {archivo} (the XML's name without\n"
      "                    .xml), {uuid}, {rfc} (the issuer's), {serie}, {folio} and\n"
      "                    {fecha} (the date, 2024-03-01); \"/\" makes subfolders.\n"
      "                    Default {archivo}.  A name another document of the batch\n"
      "                    also gets takes -2, -3... before .pdf: nothing is ever\n"
      "                    written over another document's PDF\n"
      "  -j N              N documents at a time (default: one per core)\n"
      "  --reporte FILE    the report template (as reporte=); default the shipped\n"
      "                    factura.xml, nomina.xml and pagos.xml\n"
      "  --logo FILE       the logo printed on the forms (as logo=)\n"
      "  --skip-existing   leave out documents whose PDF is already there whole (to\n"
      "                    resume an interrupted run)\n"
      "  --log FILE        add one JSON object per document to FILE: input, output,\n"
      "                    status (converted, failed or skipped), error, warnings,\n"
      "                    pages and ms (its folder is made when missing)\n"
      "  --shard K/N       convert only share K of N (1 <= K <= N), chosen by a stable\n"
      "                    hash of each document's path as listed: N machines given\n"
      "                    the same inputs split them with no coordinator\n"
      "\n"
      "Each failure is one line on standard error naming the file and the reason, each\n"
      "warning one line \"tezmora: warning: FILE: ...\".  On a terminal a progress line\n"
      "shows how far the run is.  At the end one summary line goes to standard output.\n"
      "\n"
      "Exit status: 0 when every document was converted (or skipped), 1 when any\n"
      "failed or the log could not be written, 2 for bad usage (nothing is converted\n"
      "then).\n";
}

int EjecutaLote(const OpcionesDeLote& o, const FabricaDeConvertidores& fabrica, SalidaDeLote s) {
  // Writes one usage line and returns kLoteUso, so every check below stops the run before anything
  // is converted.
  const auto uso = [&](const std::string& texto) {
    s.err << "tezmora: batch: " << UnaLinea(texto) << '\n';
    return kLoteUso;
  };
  std::string error;
  const std::optional<PatronDeNombre> patron = PatronDeNombre::Lee(o.nombre, error);
  if (!patron) return uso(error);
  std::error_code ec;
  // Every document would fail, or print without the logo asked for, the same way: said
  // once, before anything is converted.
  if (!o.reporte.empty() && !fs::is_regular_file(o.reporte, ec)) return uso("--reporte " + o.reporte + ": template not found");
  if (!o.logo.empty() && !fs::is_regular_file(o.logo, ec)) return uso("--logo " + o.logo + ": not found");

  Entradas entradas = ReuneEntradas(o.entradas, s.entrada);
  if (!entradas.errores.empty()) {
    // Every input error is printed, not just the first.
    for (const std::string& e : entradas.errores) uso(e);
    return kLoteUso;
  }
  // A run whose only inputs are unreadable folders goes on, so those folders are reported and
  // counted as failures.
  if (entradas.documentos.empty() && entradas.ilegibles.empty()) return uso("no XML documents found");
  if (!o.salida.empty()) {
    fs::create_directories(o.salida, ec);
    // Checked with is_directory too, since an existing plain file of that name leaves no error
    // code.
    if (ec || !fs::is_directory(o.salida)) return uso("-o " + o.salida + ": the folder cannot be made: " + ec.message());
  }
  std::ofstream bitacora;
  if (!o.bitacora.empty()) {
    // Its folder is made as the output folder is: each machine of a split run writes its
    // own log into a logs folder nobody had to make first.
    if (const fs::path carpeta = fs::path(o.bitacora).parent_path(); !carpeta.empty()) fs::create_directories(carpeta, ec);
    // Added to: a resumed run keeps the records of the run it resumes.
    bitacora.open(o.bitacora, std::ios::binary | std::ios::app);
    if (!bitacora) return uso("--log " + o.bitacora + ": cannot be written");
  }
  // Unreadable folders are reported once here; the run goes on, and they still make the exit
  // status a failure.
  for (const std::string& e : entradas.ilegibles) s.err << "tezmora: " << UnaLinea(e) << '\n';

  const std::size_t total = entradas.documentos.size();
  const int trabajadores = o.trabajadores > 0 ? o.trabajadores : NucleosDisponibles();

  // Runs `trabajo(i)` for i in [0, n) on the workers; `trabajo` must not throw.
  const auto enParalelo = [](std::size_t n, int hilos, const std::function<void(std::size_t)>& trabajo) {
    std::atomic<std::size_t> siguiente{0};
    std::vector<std::thread> t;
    for (std::size_t h = 0; h < std::min(static_cast<std::size_t>(hilos), n); ++h)
      t.emplace_back([&] {
        for (std::size_t i; (i = siguiente++) < n;) trabajo(i);
      });
    for (std::thread& x : t) x.join();
  };

  // Names come from the whole batch, every share included, so that machines splitting one
  // folder into one output folder never give two documents the same name.
  std::vector<ValoresDelDocumento> valores(total);
  // Document values are read only when the pattern uses them; a document that yields none gets
  // empty values and keeps its index.
  if (patron->UsaElDocumento())
    enParalelo(total, trabajadores, [&](std::size_t i) {
      try {
        valores[i] = ValoresDe(entradas.documentos[i].archivo).value_or(ValoresDelDocumento{});
      } catch (...) {
        // Unreadable: its conversion says why.
      }
    });
  // No PDF is written over a file the run reads or its log.
  std::vector<fs::path> naturales, intocables;
  naturales.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const fs::path& xml = entradas.documentos[i].archivo;
    const fs::path carpeta = o.salida.empty() ? xml.parent_path() : fs::path(o.salida);
    // The natural name is the output folder, or the XML's own folder, joined with the pattern
    // applied to the XML name without its extension.
    naturales.push_back(carpeta / patron->Aplica(xml.stem().string(), valores[i]));
    intocables.push_back(xml);
  }
  for (const std::string* otro : {&o.reporte, &o.logo, &o.bitacora})
    if (!otro->empty()) intocables.emplace_back(*otro);
  // pdfs is computed over all total documents before the share filter, so pdfs[i] and
  // entradas.documentos[i] stay aligned for the loop below.
  std::vector<fs::path> pdfs = NombresSinChoques(naturales, intocables);

  std::vector<Documento> documentos;
  for (std::size_t i = 0; i < total; ++i) {
    // Membership in the share depends only on each document's key, the same on every machine given
    // the same inputs.
    if (!EnLaParte(entradas.documentos[i].clave, o.parte, o.partes)) continue;
    documentos.push_back({entradas.documentos[i].archivo.string(), pdfs[i].string()});
  }
  documentos.shrink_to_fit();
  // What only the names needed.
  entradas.documentos = {};
  valores = {};
  naturales = {};
  intocables = {};
  pdfs = {};

  std::size_t convertidos = 0, fallidos = 0, omitidos = 0;
  // Appends one JSON object per line. output is null for a failed document, and error is null when
  // there is none. A skipped document is logged with an empty result, so it has no warnings and 0
  // pages. Without --log this does nothing.
  const auto registra = [&](const Documento& d, const char* estado, const ResultadoDeDocumento& r, double ms) {
    if (!bitacora.is_open()) return;
    std::string linea = "{\"input\":" + TextoJson(d.xml) + ",\"output\":" +
                        (r.error.empty() ? TextoJson(d.pdf) : std::string("null")) + ",\"status\":\"" + estado +
                        "\",\"error\":" + (r.error.empty() ? std::string("null") : TextoJson(r.error)) + ",\"warnings\":[";
    for (std::size_t k = 0; k < r.avisos.size(); ++k) linea += (k ? "," : "") + TextoJson(r.avisos[k]);
    char numeros[64];
    std::snprintf(numeros, sizeof numeros, "],\"pages\":%zu,\"ms\":%.1f}\n", r.paginas, ms);
    linea += numeros;
    // Whole lines only, so a run stopped at any moment leaves a log every line of which reads.
    bitacora << linea << std::flush;
  };

  std::vector<std::size_t> pendientes;
  for (std::size_t i = 0; i < documentos.size(); ++i) {
    // Runs only with --skip-existing; a PDF cut short or without its header is converted again.
    if (o.omitirExistentes && PdfCompleto(documentos[i].pdf)) {
      ++omitidos;
      registra(documentos[i], "skipped", {}, 0);
      continue;
    }
    pendientes.push_back(i);
  }

  std::mutex mutex;
  std::condition_variable avisa;
  std::deque<Hecho> hechos;
  std::atomic<std::size_t> siguiente{0};
  // Each worker builds its own converter once. If the factory throws, every document that worker
  // takes fails with that reason, while the other workers go on.
  const auto trabajador = [&] {
    std::unique_ptr<ConvertidorDeDocumentos> convertidor;
    std::string sinConvertidor;
    try {
      convertidor = fabrica();
    } catch (const std::exception& e) {
      sinConvertidor = std::string("the converter could not start: ") + e.what();
    } catch (...) {
      sinConvertidor = "the converter could not start";
    }
    // Indexes into pendientes, so skipped documents are never handed out.
    for (std::size_t k; (k = siguiente++) < pendientes.size();) {
      const Documento& d = documentos[pendientes[k]];
      Hecho h;
      h.indice = pendientes[k];
      const auto inicio = Reloj::now();
      std::error_code e;
      const fs::path carpeta = fs::path(d.pdf).parent_path();
      // The folder a pattern with "/" asks for is made just before its document; failing to make
      // it fails only that document.
      if (!carpeta.empty()) fs::create_directories(carpeta, e);
      if (!convertidor) h.resultado.error = sinConvertidor;
      else if (e) h.resultado.error = "cannot make the folder " + carpeta.string() + ": " + e.message();
      else {
        // A converter that breaks its word fails its document, not the batch.
        try {
          h.resultado = convertidor->Convierte(d.xml, d.pdf);
        } catch (const std::exception& x) {
          h.resultado.error = std::string("the conversion stopped unexpectedly: ") + x.what();
        } catch (...) {
          h.resultado.error = "the conversion stopped unexpectedly";
        }
      }
      h.ms = std::chrono::duration<double, std::milli>(Reloj::now() - inicio).count();
      // The result is queued under the lock and the collecting thread is woken; it also wakes
      // every 200 ms without a result.
      std::lock_guard lock(mutex);
      hechos.push_back(std::move(h));
      avisa.notify_one();
    }
  };

  const auto inicio = Reloj::now();
  std::vector<std::thread> hilos;
  // With nothing pending no thread starts, and the loop below does not run.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(trabajadores), pendientes.size());
  for (std::size_t h = 0; h < n; ++h) hilos.emplace_back(trabajador);

  // The progress line is rewritten in place, never more than a few times a second; any
  // other line first clears it.
  bool lineaDeProgreso = false;
  auto ultimoProgreso = Reloj::time_point{};
  // A carriage return followed by the ANSI erase-to-end-of-line sequence blanks the progress line
  // so the next line starts clean.
  const auto borraProgreso = [&] {
    if (!lineaDeProgreso) return;
    s.err << "\r\x1b[K";
    lineaDeProgreso = false;
  };
  // Only on a terminal, and at most once every 200 ms. The remaining time is the mean time per
  // finished document times those left: 40 of 100 done in 20 s gives 0.5 × 60 = 30 s, shown as
  // "0:30".
  const auto progreso = [&] {
    if (!s.terminal) return;
    const auto ahora = Reloj::now();
    if (ahora - ultimoProgreso < std::chrono::milliseconds(200)) return;
    ultimoProgreso = ahora;
    const std::size_t hechosYa = convertidos + fallidos;
    const double segundos = std::chrono::duration<double>(ahora - inicio).count();
    std::string linea = "tezmora: " + std::to_string(hechosYa) + "/" + std::to_string(pendientes.size()) + " documents, " +
                        PorSegundo(hechosYa, segundos) + "/s, " + std::to_string(fallidos) + " failed";
    if (hechosYa > 0 && hechosYa < pendientes.size())
      linea += ", " + TiempoRestante(segundos / static_cast<double>(hechosYa) *
                                     static_cast<double>(pendientes.size() - hechosYa)) + " left";
    s.err << "\r\x1b[K" << linea << std::flush;
    lineaDeProgreso = true;
  };

  std::size_t recibidos = 0;
  // Ends once a result has been received for every pending document. The whole queue is swapped
  // out, so workers wait on the lock only briefly.
  while (recibidos < pendientes.size()) {
    std::deque<Hecho> lote;
    {
      std::unique_lock lock(mutex);
      avisa.wait_for(lock, std::chrono::milliseconds(200), [&] { return !hechos.empty(); });
      lote.swap(hechos);
    }
    // A worker decoding a picture may have standard error pointed at a scratch file.
    std::lock_guard<std::recursive_mutex> sinCaptura(engine::standardErrorMutex());
    for (Hecho& h : lote) {
      ++recibidos;
      const Documento& d = documentos[h.indice];
      // The progress line is cleared only when a line is about to be written; quiet successes
      // leave it in place.
      if (!h.resultado.avisos.empty() || !h.resultado.error.empty()) borraProgreso();
      for (const std::string& a : h.resultado.avisos) s.err << LineaDeAviso(d.xml + ": " + a) << '\n';
      if (h.resultado.error.empty()) {
        ++convertidos;
        registra(d, "converted", h.resultado, h.ms);
      } else {
        ++fallidos;
        // Flattened last: a file name may hold a line break too.
        std::string linea = h.resultado.error;
        // Each failure line begins with the file name, unless the converter's reason already
        // begins with it.
        if (!linea.starts_with(d.xml + ": ")) linea = d.xml + ": " + linea;
        s.err << "tezmora: " << UnaLinea(linea) << '\n';
        registra(d, "failed", h.resultado, h.ms);
      }
    }
    if (!lote.empty()) s.err.flush();
    progreso();
  }
  // All results are in by now, so the joins only wait for the threads to return.
  for (std::thread& h : hilos) h.join();
  borraProgreso();

  const double segundos = std::chrono::duration<double>(Reloj::now() - inicio).count();
  std::string resumen = "tezmora: ";
  // A split run also names its share and the size of the whole batch.
  if (o.partes > 1)
    resumen += "share " + std::to_string(o.parte) + "/" + std::to_string(o.partes) + " of " + std::to_string(total) + ", ";
  resumen += std::to_string(documentos.size()) + (documentos.size() == 1 ? " document" : " documents") + ": " +
             std::to_string(convertidos) + " converted, " + std::to_string(fallidos) + " failed, " +
             std::to_string(omitidos) + " skipped, in " + Segundos(segundos) + " s (" +
             PorSegundo(convertidos + fallidos, segundos) + "/s)";
  if (!entradas.ilegibles.empty())
    resumen += "; " + std::to_string(entradas.ilegibles.size()) + " folder(s) could not be read";
  // A log missing records (a full disk) would pass for the run's whole account.
  bool bitacoraIncompleta = false;
  // fail() after close also catches any earlier write or flush of the log that went wrong.
  if (bitacora.is_open()) {
    bitacora.close();
    bitacoraIncompleta = bitacora.fail();
  }
  if (bitacoraIncompleta) s.err << "tezmora: --log " << UnaLinea(o.bitacora) << ": the log could not be written entirely\n";
  s.out << resumen << std::endl;
  // 1 when a document failed, a folder could not be read or the log is incomplete, otherwise 0;
  // skipped documents count as success.
  return fallidos > 0 || !entradas.ilegibles.empty() || bitacoraIncompleta ? kLoteFallos : kLoteExito;
}

}  // namespace tz
