// tezmora batch: the run itself over a converter the tests control (exit statuses, one line
// per failure, the log, resuming, shares, names), and the built program over real
// documents (the PDFs, the same bytes as the single-document command, a run killed
// half-way).
#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/lote.h"
#include "app/lote_entradas.h"
#include "tests/app/programa.h"
#include "tests/common/shell.h"

namespace fs = std::filesystem;

namespace tz {
namespace {

using testing::kPrograma;
using testing::Lee;
using testing::RunCommand;
using testing::Salida;
using testing::ShellQuote;

// The folder of sample documents: good ones of three generations, broken ones and a file that is
// no document.
const fs::path kCarpeta = TEZMORA_TEST_DATA "/lote/carpeta";
const fs::path kDatosApp = TEZMORA_TEST_DATA "/app";

// Missing parent folders are made first. Binary mode writes the text byte for byte, with no
// line-ending translation.
void Escribe(const fs::path& f, const std::string& texto) {
  if (f.has_parent_path()) fs::create_directories(f.parent_path());
  std::ofstream(f, std::ios::binary) << texto;
}

// Splits on "\n" only, so a "\r" stays at the end of its line, and a final newline adds no empty
// line.
std::vector<std::string> Lineas(const std::string& s) {
  std::vector<std::string> r;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

std::string Repite(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A multiset ignores order but keeps duplicates, so a line or a document that appears twice still
// shows.
std::multiset<std::string> ComoConjunto(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// The log's records, each line parsed on its own: a line that is not one JSON object fails.
std::vector<QJsonObject> Registros(const fs::path& log) {
  // A line that is not a JSON object fails the expectation but is still added, as an empty object,
  // so the number of records stays equal to the number of lines.
  std::vector<QJsonObject> r;
  for (const std::string& l : Lineas(Lee(log))) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(l), &e);
    EXPECT_TRUE(d.isObject()) << "log line \"" << l << "\": " << e.errorString().toStdString();
    r.push_back(d.object());
  }
  return r;
}

// A field that is missing, or is not a string, reads as "".
std::string Campo(const QJsonObject& o, const char* nombre) { return o.value(nombre).toString().toStdString(); }

// The record of each input.
std::map<std::string, QJsonObject> PorEntrada(const std::vector<QJsonObject>& registros) {
  std::map<std::string, QJsonObject> r;
  // emplace refuses a second record for the same input, so a document logged twice fails here; the
  // first record is the one kept.
  for (const QJsonObject& o : registros) EXPECT_TRUE(r.emplace(Campo(o, "input"), o).second) << Campo(o, "input");
  return r;
}

// Every field a record has, of the kind it has to be, for the status it gives.
void RevisaRegistro(const QJsonObject& o) {
  SCOPED_TRACE(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString());
  const std::string estado = Campo(o, "status");
  EXPECT_TRUE(o.value("input").isString());
  EXPECT_TRUE(o.value("warnings").isArray());
  EXPECT_TRUE(o.value("pages").isDouble());
  EXPECT_TRUE(o.value("ms").isDouble());
  // The default of -1 makes a missing or non-numeric `ms` fail the check.
  EXPECT_GE(o.value("ms").toDouble(-1), 0);
  if (estado == "failed") {
    EXPECT_TRUE(o.value("output").isNull());
    EXPECT_FALSE(Campo(o, "error").empty());
    // A failure records zero pages; the default of -1 makes a missing count fail.
    EXPECT_EQ(o.value("pages").toInt(-1), 0);
  } else {
    EXPECT_TRUE(estado == "converted" || estado == "skipped") << estado;
    EXPECT_TRUE(o.value("output").isString());
    EXPECT_TRUE(o.value("error").isNull());
  }
}

// A PDF written whole: the header first, the end-of-file mark last, and a reader that
// finds its pages.  `paginas` receives how many (-1 when no reader can open it).
bool PdfEntero(const fs::path& pdf, int* paginas = nullptr) {
  std::string b = Lee(pdf);
  // The file must start with the header.
  if (b.rfind("%PDF-", 0) != 0) return false;
  while (!b.empty() && (b.back() == '\n' || b.back() == '\r')) b.pop_back();
  // Trailing CR and LF were trimmed above, so a file ending in "%%EOF", "%%EOF\n" or "%%EOF\r\n"
  // all pass.
  if (!b.ends_with("%%EOF")) return false;
  // pdfinfo's error messages are hidden; when it cannot read the file its output has no Pages
  // line.
  const std::string info = RunCommand("pdfinfo " + ShellQuote(pdf.string()) + " 2>/dev/null");
  const std::size_t p = info.find("\nPages:");
  // The 7 skips the characters of "\nPages:", and atoi skips the spaces that follow. With no such
  // line the count is -1.
  const int n = p == std::string::npos ? -1 : std::atoi(info.c_str() + p + 7);
  if (paginas) *paginas = n;
  return n > 0;
}

// The PDF with its creation date blanked: two conversions of one document differ in nothing
// else.
std::string SinFecha(std::string pdf) {
  // Only the first creation date is blanked.
  const std::size_t p = pdf.find("/CreationDate (D:");
  if (p != std::string::npos) {
    const std::size_t fin = pdf.find(')', p);
    // The date is overwritten with '-' up to the closing parenthesis rather than removed, so the
    // PDF keeps its size and the two files compare byte by byte.
    std::fill(pdf.begin() + static_cast<std::ptrdiff_t>(p), pdf.begin() + static_cast<std::ptrdiff_t>(fin), '-');
  }
  return pdf;
}

// The stamped 4.0 fixture as another document: its own UUID, series and folio.
std::string Variante40(int n, const std::string& serie = "F") {
  std::string xml = Lee(kCarpeta / "factura40.xml");
  const auto cambia = [&](const std::string& de, const std::string& a) {
    const std::size_t p = xml.find(de);
    // An ASSERT inside the lambda only returns from the lambda: the text is left unchanged and the
    // test is marked failed.
    ASSERT_NE(p, std::string::npos) << de;
    xml.replace(p, de.size(), a);
  };
  char uuid[40];
  // %012d pads the number to twelve digits; for n = 5 the UUID ends in "000000000005", the text
  // the tests later look for in the PDFs.
  std::snprintf(uuid, sizeof uuid, "4A1B2C3D-0000-4000-8000-%012d", n);
  cambia("4A1B2C3D-0000-4000-8000-000000000040", uuid);
  // Only the first occurrence of each attribute is replaced.
  cambia("Serie=\"F\"", "Serie=\"" + serie + "\"");
  cambia("Folio=\"4001\"", "Folio=\"" + std::to_string(n) + "\"");
  return xml;
}

// A temporary folder for each test, named after the process, the suite and the test.
class CarpetaTemporal : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("tz_lote_" + std::to_string(::getpid()) + "_" + t->test_suite_name() + "_" + t->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // `dir` is still empty when a subclass skips before calling this class's SetUp, and then there
    // is nothing to remove.
    if (!dir.empty()) fs::remove_all(dir);
  }

  fs::path dir;
};

// ---------------------------------------------------------------------------------------
// The run over a converter the tests control.  What a document holds says what happens to
// it: "falla: WHY" fails with WHY, "falla-nombrada: WHY" fails with the file already named,
// "lanza" throws, "aviso: WHAT" converts with a warning, "lento" converts after a while;
// anything else converts into a small PDF.

class Lote : public CarpetaTemporal {
 protected:
  // What one batch run returned and printed. The code stays -1 until EjecutaLote has run.
  struct Corrida {
    int codigo = -1;
    std::string out, err;
  };

  // EjecutaLote builds one of these through the factory given in Corre. Two workers can call
  // Convierte at once, which is why the list of converted documents is guarded by the Lote's
  // mutex.
  class Falso final : public ConvertidorDeDocumentos {
   public:
    explicit Falso(Lote& lote) : lote_(lote) {}
    ResultadoDeDocumento Convierte(const std::string& xml, const std::string& pdf) override {
      {
        // Each document is recorded before its outcome is chosen, so failed and throwing documents
        // are counted as well.
        std::lock_guard l(lote_.mutex_);
        lote_.convertidos_.push_back(xml);
      }
      const std::string t = Lee(xml);
      ResultadoDeDocumento r;
      if (t.starts_with("falla: ")) {
        // 7 is the length of "falla: ", so the rest of the text becomes the reason, line breaks
        // included.
        r.error = t.substr(7);
      } else if (t.starts_with("falla-nombrada: ")) {
        // 16 is the length of "falla-nombrada: ". The reason already starts with the file's name,
        // which lets the tests check that the name is not printed twice.
        r.error = xml + ": " + t.substr(16);
      } else if (t == "lanza") {
        throw std::runtime_error("the converter broke");
      } else {
        // A warning does not stop the conversion; the document still gets its PDF.
        if (t.starts_with("aviso: ")) r.avisos.push_back(t.substr(7));
        // "lento" only delays its conversion by 250 ms.
        if (t == "lento") std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // The PDF names its XML, so each output can be matched to the document it came from.
        Escribe(pdf, PdfDe(xml));
        r.paginas = 1;
      }
      return r;
    }

   private:
    Lote& lote_;
  };

  // A small PDF with a header and a final "%%EOF". The XML's path in its comment line makes the
  // PDF of each document different from the others.
  static std::string PdfDe(const std::string& xml) {
    return "%PDF-1.7\n% " + xml + "\n1 0 obj\n<</Type/Catalog>>\nendobj\ntrailer\n<</Root 1 0 R>>\nstartxref\n9\n%%EOF\n";
  }

  OpcionesDeLote Opciones(std::vector<std::string> entradas) {
    OpcionesDeLote o;
    o.entradas = std::move(entradas);
    o.salida = (dir / "out").string();
    // Two workers, so conversions can run at the same time; a test that needs one order sets 1.
    o.trabajadores = 2;
    return o;
  }

  Corrida Corre(const OpcionesDeLote& o, const std::string& entrada = "", bool terminal = false) {
    std::istringstream in(entrada);
    std::ostringstream out, err;
    Corrida c;
    // The factory returns a new Falso for each call. `entrada` becomes standard input, and
    // `terminal` sets whether the run treats its output as a terminal.
    c.codigo = EjecutaLote(o, [this] { return std::make_unique<Falso>(*this); }, {in, out, err, terminal});
    c.out = out.str();
    c.err = err.str();
    return c;
  }

  std::multiset<std::string> Convertidos() {
    std::lock_guard l(mutex_);
    return ComoConjunto(convertidos_);
  }

  // Writes the document under dir/in and returns its full path, which is also the path the run
  // reports.
  std::string Doc(const std::string& nombre, const std::string& contenido) {
    Escribe(dir / "in" / nombre, contenido);
    return (dir / "in" / nombre).string();
  }

 private:
  std::mutex mutex_;
  // The XML paths handed to Falso, one entry per call.
  std::vector<std::string> convertidos_;
};

TEST_F(Lote, EachFailureIsOneLineAndOneRecordAndTheOthersStillConvert) {
  const std::string a = Doc("a.xml", "bien"), b = Doc("b.xml", "falla: attribute \"Total\" is\nmissing"),
                    c = Doc("c.xml", "falla-nombrada: not a CFD/CFDI"), d = Doc("d.xml", "lanza"),
                    e = Doc("e.xml", "aviso: the document has no stamp"), f = Doc("sub/F.XML", "bien"),
                    g = Doc("g\nh.xml", "falla-nombrada: not a CFD/CFDI");
  // A .txt file inside a folder is not taken as a document, so its "falla" never runs.
  Doc("notas.txt", "falla: a text file is no document");
  OpcionesDeLote o = Opciones({(dir / "in").string()});
  o.bitacora = (dir / "log.jsonl").string();
  const Corrida r = Corre(o);

  EXPECT_EQ(r.codigo, kLoteFallos);
  // A line break in the reason or in the file's name does not make two lines of one
  // failure; a reason that already names the file does not name it twice.
  EXPECT_EQ(ComoConjunto(Lineas(r.err)),
            (std::multiset<std::string>{"tezmora: " + b + ": attribute \"Total\" is missing",
                                        "tezmora: " + c + ": not a CFD/CFDI",
                                        "tezmora: " + (dir / "in/g h.xml").string() + ": not a CFD/CFDI",
                                        "tezmora: " + d + ": the conversion stopped unexpectedly: the converter broke",
                                        "tezmora: warning: " + e + ": the document has no stamp"}))
      << r.err;
  // Seven documents: a, e and F converted; b, c, d and g failed; notas.txt is not counted.
  EXPECT_TRUE(r.out.starts_with("tezmora: 7 documents: 3 converted, 4 failed, 0 skipped, in ")) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  // The file's name is kept and its extension becomes .pdf, so sub/F.XML gives F.pdf in the output
  // folder, not in a subfolder.
  for (const auto& [xml, pdf] : {std::pair{a, "a.pdf"}, {e, "e.pdf"}, {f, "F.pdf"}})
    EXPECT_EQ(Lee(dir / "out" / pdf), PdfDe(xml)) << pdf;
  for (const char* pdf : {"b.pdf", "c.pdf", "d.pdf", "notas.pdf"}) EXPECT_FALSE(fs::exists(dir / "out" / pdf)) << pdf;

  const std::vector<QJsonObject> registros = Registros(o.bitacora);
  ASSERT_EQ(registros.size(), 7u);
  for (const QJsonObject& x : registros) RevisaRegistro(x);
  const std::map<std::string, QJsonObject> por = PorEntrada(registros);
  EXPECT_EQ(Campo(por.at(a), "status"), "converted");
  EXPECT_EQ(Campo(por.at(a), "output"), (dir / "out" / "a.pdf").string());
  EXPECT_EQ(por.at(a).value("pages").toInt(), 1);
  EXPECT_EQ(Campo(por.at(b), "status"), "failed");
  // The log keeps the reason as it was, line break included, unlike the line on stderr.
  EXPECT_EQ(Campo(por.at(b), "error"), "attribute \"Total\" is\nmissing");
  EXPECT_EQ(Campo(por.at(d), "status"), "failed");
  EXPECT_EQ(Campo(por.at(g), "error"), g + ": not a CFD/CFDI");
  EXPECT_EQ(Campo(por.at(e), "status"), "converted");
  EXPECT_EQ(por.at(e).value("warnings").toArray().at(0).toString().toStdString(), "the document has no stamp");

  // Nothing failing: exit 0.
  fs::remove_all(dir / "out");
  // The folder is cleared so the second run starts with no PDFs.
  EXPECT_EQ(Corre(Opciones({a, f})).codigo, kLoteExito);
}

TEST_F(Lote, AConverterThatCannotStartFailsItsDocumentsOnly) {
  const std::string a = Doc("a.xml", "bien");
  OpcionesDeLote o = Opciones({a});
  std::istringstream in;
  std::ostringstream out, err;
  // The factory throws instead of returning a converter, and the run reports this against the
  // document.
  const int codigo = EjecutaLote(
      o, []() -> std::unique_ptr<ConvertidorDeDocumentos> { throw std::runtime_error("no fonts"); }, {in, out, err});
  EXPECT_EQ(codigo, kLoteFallos);
  EXPECT_EQ(err.str(), "tezmora: " + a + ": the converter could not start: no fonts\n");
}

TEST_F(Lote, ResumingConvertsOnlyWhatIsMissingOrIncomplete) {
  const std::string entero = PdfDe("x");
  std::string sinSaltoFinal = entero;
  sinSaltoFinal.pop_back();
  // For each case: whether a file is already under the PDF's name, what it holds, and whether the
  // run must leave it alone.
  const struct {
    const char* nombre;
    bool hay;
    std::string pdf;  // already under the PDF's name
    bool seOmite;
  } casos[] = {
      {"entero", true, entero, true},
      {"sin_salto_final", true, sinSaltoFinal, true},
      {"fin_crlf", true, sinSaltoFinal + "\r\n", true},
      {"falta", false, "", false},
      {"vacio", true, "", false},
      {"mitad", true, entero.substr(0, entero.size() / 2), false},
      {"sin_la_marca_entera", true, entero.substr(0, entero.size() - 3), false},
      // An update appended after a first end-of-file mark and cut short.
      {"actualizacion_cortada", true, entero + "2 0 obj\n<</Producer (Tezmora)>>\nendobj\nxref\n", false},
      {"no_es_pdf", true, "<html><body>%%EOF</body></html>\n", false},
  };
  std::vector<std::string> entradas;
  std::multiset<std::string> convertir;
  for (const auto& c : casos) {
    entradas.push_back(Doc(std::string(c.nombre) + ".xml", "bien"));
    if (c.hay) Escribe(dir / "out" / (std::string(c.nombre) + ".pdf"), c.pdf);
    // `convertir` collects the inputs that must be converted again.
    if (!c.seOmite) convertir.insert(entradas.back());
  }
  OpcionesDeLote o = Opciones(entradas);
  o.omitirExistentes = true;
  o.bitacora = (dir / "log.jsonl").string();
  const Corrida r = Corre(o);
  EXPECT_EQ(r.codigo, kLoteExito) << r.err;
  // The multiset shows that every other document was converted exactly once and the whole ones
  // never.
  EXPECT_EQ(Convertidos(), convertir);
  const std::map<std::string, QJsonObject> por = PorEntrada(Registros(o.bitacora));
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(casos[i].nombre);
    const fs::path pdf = dir / "out" / (std::string(casos[i].nombre) + ".pdf");
    EXPECT_EQ(Campo(por.at(entradas[i]), "status"), casos[i].seOmite ? "skipped" : "converted");
    // A skipped PDF is left byte for byte; the others are replaced by a fresh conversion.
    EXPECT_EQ(Lee(pdf), casos[i].seOmite ? casos[i].pdf : PdfDe(entradas[i]));
  }
  // Of nine documents, the three whole PDFs are skipped and the other six converted.
  EXPECT_TRUE(r.out.starts_with("tezmora: 9 documents: 6 converted, 0 failed, 3 skipped, in ")) << r.out;
}

// The progress line is rewritten in place and cleared before any other line, so no
// failure or warning ever starts in the middle of it; without a terminal there is none.
TEST_F(Lote, TheProgressLineOnlyOnATerminalAndNeverUnderAnotherLine) {
  const std::vector<std::string> docs = {Doc("a.xml", "lento"), Doc("b.xml", "falla: broken"),
                                         Doc("c.xml", "aviso: no stamp"), Doc("d.xml", "lento"),
                                         Doc("e.xml", "falla: broken too")};
  OpcionesDeLote o = Opciones(docs);
  // One worker converts the documents in the order listed, so the slow ones come first.
  o.trabajadores = 1;
  // Carriage return followed by the sequence that erases the line: what the run writes to clear
  // its progress line.
  const std::string borra = "\r\x1b[K";

  Corrida r = Corre(o);
  // Without a terminal, nothing is rewritten in place: there is no carriage return, and only the
  // two failures and the one warning are printed.
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_EQ(Lineas(r.err).size(), 3u) << r.err;

  fs::remove_all(dir / "out");
  r = Corre(o, "", true);
  EXPECT_NE(r.err.find(borra + "tezmora: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/5 documents, "), std::string::npos) << r.err;
  std::vector<std::string> lineas;
  // Everything up to the last clear on each line is dropped, leaving what was written after the
  // progress line was cleared.
  for (const std::string& l : Lineas(r.err)) {
    const std::size_t p = l.rfind(borra);
    lineas.push_back(p == std::string::npos ? l : l.substr(p + borra.size()));
  }
  EXPECT_EQ(ComoConjunto(lineas), (std::multiset<std::string>{"tezmora: " + docs[1] + ": broken",
                                                              "tezmora: warning: " + docs[2] + ": no stamp",
                                                              "tezmora: " + docs[4] + ": broken too"}))
      << r.err;
  // After the last newline nothing may remain except a progress line that has been cleared.
  const std::string cola = r.err.substr(r.err.rfind('\n') + 1);
  EXPECT_TRUE(cola.empty() || cola.ends_with(borra)) << "the progress line is left behind: " << r.err;
}

// The log is a file the run writes besides the PDFs: a PDF never takes its name.
TEST_F(Lote, NoPdfTakesTheLogsName) {
  const std::string a = Doc("a.xml", "bien"), b = Doc("b.xml", "bien");
  OpcionesDeLote o = Opciones({a, b});
  // The log takes the name a.pdf in the output folder, so a's PDF goes to a-2.pdf instead.
  o.bitacora = (dir / "out" / "a.pdf").string();
  EXPECT_EQ(Corre(o).codigo, kLoteExito);
  EXPECT_EQ(Registros(o.bitacora).size(), 2u);
  EXPECT_EQ(Lee(dir / "out" / "a-2.pdf"), PdfDe(a));
}

TEST_F(Lote, TheLogsFolderIsMadeWhenMissing) {
  OpcionesDeLote o = Opciones({Doc("a.xml", "bien")});
  // Every missing folder on the log's path is made.
  o.bitacora = (dir / "logs" / "shard-1" / "run.jsonl").string();
  EXPECT_EQ(Corre(o).codigo, kLoteExito);
  EXPECT_EQ(Registros(o.bitacora).size(), 1u);
}

// A log that cannot be written (a full disk) is no success.
TEST_F(Lote, ALogThatCannotBeWrittenIsAFailure) {
  // Every write to /dev/full fails because no space is left.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  OpcionesDeLote o = Opciones({Doc("a.xml", "bien")});
  o.bitacora = "/dev/full";
  const Corrida r = Corre(o);
  EXPECT_EQ(r.codigo, kLoteFallos);
  // The log error makes the run fail, but the conversion itself still wrote its PDF.
  EXPECT_EQ(r.err, "tezmora: --log /dev/full: the log could not be written entirely\n");
  EXPECT_TRUE(fs::exists(dir / "out" / "a.pdf"));
}

TEST_F(Lote, PathsFromStandardInput) {
  const std::string a = Doc("a.xml", "bien"), b = Doc("b.xml", "bien");
  Doc("c.xml", "bien");
  // A CR LF list, blank lines and a document listed twice.
  const Corrida r = Corre(Opciones({"-"}), a + "\r\n\n   \n" + b + "\n" + a + "\n");
  EXPECT_EQ(r.codigo, kLoteExito) << r.err;
  EXPECT_EQ(Convertidos(), (std::multiset<std::string>{a, b}));
  EXPECT_TRUE(fs::exists(dir / "out" / "a.pdf"));
  EXPECT_TRUE(fs::exists(dir / "out" / "b.pdf"));
}

// ---------------------------------------------------------------------------------------
// The parts of a run.

TEST(LoteOpciones, BadUsageIsRefusedWithItsReason) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } casos[] = {
      {{"--bogus", "a.xml"}, "unknown option --bogus (tezmora batch --help lists them)"},
      {{"-x"}, "unknown option -x (tezmora batch --help lists them)"},
      {{"--skip-existing=yes", "a.xml"}, "unknown option --skip-existing=yes (tezmora batch --help lists them)"},
      {{"-j", "0", "a.xml"}, "-j 0: the number of workers is a whole number from 1 to 256"},
      {{"-j", "dos", "a.xml"}, "-j dos: the number of workers is a whole number from 1 to 256"},
      {{"--jobs=4x", "a.xml"}, "--jobs 4x: the number of workers is a whole number from 1 to 256"},
      {{"-j", "99999999999", "a.xml"}, "-j 99999999999: the number of workers is a whole number from 1 to 256"},
      {{"a.xml", "-j"}, "-j needs a value"},
      {{"--shard", "3/2", "a.xml"}, "--shard 3/2: K/N is wanted, with 1 <= K <= N (this machine's share K of N)"},
      {{"--shard", "0/2", "a.xml"}, "--shard 0/2: K/N is wanted, with 1 <= K <= N (this machine's share K of N)"},
      {{"--shard", "1/0", "a.xml"}, "--shard 1/0: K/N is wanted, with 1 <= K <= N (this machine's share K of N)"},
      {{"--shard", "2", "a.xml"}, "--shard 2: K/N is wanted, with 1 <= K <= N (this machine's share K of N)"},
      {{"--shard=-1/2", "a.xml"}, "--shard -1/2: K/N is wanted, with 1 <= K <= N (this machine's share K of N)"},
      {{}, "no documents given: name XML files, folders or - (a list on standard input)"},
      {{"-o", "out"}, "no documents given: name XML files, folders or - (a list on standard input)"},
      {{"--name", "{uuid", "a.xml"}, "--name \"{uuid\": \"{\" is not closed"},
      {{"--name", "{folio}}", "a.xml"}, "--name \"{folio}}\": \"}\" without \"{\""},
      {{"--name", "{total}", "a.xml"},
       "--name \"{total}\": unknown {total}; the names are {archivo}, {uuid}, {rfc}, {serie}, {folio} and {fecha}"},
      {{"--name", "/tmp/{uuid}", "a.xml"},
       "--name \"/tmp/{uuid}\": a name inside the output folder is needed, not an absolute one"},
      {{"--name", "../{uuid}", "a.xml"}, "--name \"../{uuid}\": folder names cannot be empty, \".\" or \"..\""},
      {{"--name", "{rfc}//{uuid}", "a.xml"}, "--name \"{rfc}//{uuid}\": folder names cannot be empty, \".\" or \"..\""},
      {{"--name", ".pdf", "a.xml"}, "--name: the pattern is empty"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::string error;
    EXPECT_FALSE(LeeOpcionesDeLote(c.args, error));
    EXPECT_EQ(error, c.error);
  }
  // --help asks for the help, whatever else is there.
  std::string error = "x";
  EXPECT_FALSE(LeeOpcionesDeLote({"-j", "2", "--help"}, error));
  EXPECT_EQ(error, "");
}

TEST(LoteOpciones, TheOptionsEveryWayTheyAreWritten) {
  std::string error;
  // Values attached (-j4, -oSALIDA), after "=", or as the next argument all work. "-" is an input,
  // and everything after "--" is an input even when it starts with "-".
  std::optional<OpcionesDeLote> o = LeeOpcionesDeLote(
      {"-j4", "-oSALIDA", "--name={uuid}", "--shard", "2/5", "--skip-existing", "--log", "l.jsonl", "--reporte=r.xml",
       "--logo", "logo.png", "a.xml", "-", "--", "-raro.xml"},
      error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->trabajadores, 4);
  EXPECT_EQ(o->salida, "SALIDA");
  EXPECT_EQ(o->nombre, "{uuid}");
  EXPECT_EQ(o->parte, 2);
  EXPECT_EQ(o->partes, 5);
  EXPECT_TRUE(o->omitirExistentes);
  EXPECT_EQ(o->bitacora, "l.jsonl");
  EXPECT_EQ(o->reporte, "r.xml");
  EXPECT_EQ(o->logo, "logo.png");
  EXPECT_EQ(o->entradas, (std::vector<std::string>{"a.xml", "-", "-raro.xml"}));

  o = LeeOpcionesDeLote({"carpeta"}, error);
  ASSERT_TRUE(o) << error;
  // With only an input given: 0 workers, the {archivo} pattern and share 1 of 1.
  EXPECT_EQ(o->trabajadores, 0);  // one per core
  EXPECT_EQ(o->nombre, "{archivo}");
  EXPECT_EQ(o->parte, 1);
  EXPECT_EQ(o->partes, 1);
}

// N machines given the same documents split them so that each document is converted
// exactly once, in shares of about the same size, and every build agrees on the split:
// the hash is FNV-1a of 64 bits over the path as listed.
TEST(EnLaParte, SharesAreDisjointCoverTheWholeSetAndAreStable) {
  std::vector<std::string> claves;
  // 3000 paths spread over twelve month folders, like those of a real archive.
  for (int i = 0; i < 3000; ++i) claves.push_back("2024/" + std::to_string(i % 12 + 1) + "/F-" + std::to_string(i) + ".xml");
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    std::vector<int> porParte(n + 1, 0);
    for (const std::string& c : claves) {
      int partes = 0;
      // Every key must fall in exactly one of the n shares.
      for (int k = 1; k <= n; ++k)
        if (EnLaParte(c, k, n)) {
          ++partes;
          ++porParte[k];
        }
      EXPECT_EQ(partes, 1) << c;
    }
    for (int k = 1; k <= n; ++k) {
      // Each share must hold between 80% and 120% of an even share; for n = 3 that is more than
      // 800 and fewer than 1200 of the 1000.
      EXPECT_GT(porParte[k], 3000 / n * 8 / 10) << "share " << k;
      EXPECT_LT(porParte[k], 3000 / n * 12 / 10) << "share " << k;
    }
  }
  // Shares fixed for a few keys, the empty one included. A change to the hash shows here as a
  // different split.
  const struct {
    const char* clave;
    int parte[5];  // of 1, 2, 3, 4 and 5 shares
  } fijos[] = {
      {"", {1, 2, 3, 2, 3}},
      {"factura40.xml", {1, 1, 1, 1, 2}},
      {"sub/FACTURA32.XML", {1, 1, 2, 1, 4}},
      {"2024/03/F-0001.xml", {1, 2, 1, 2, 3}},
  };
  for (const auto& f : fijos)
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(EnLaParte(f.clave, f.parte[n - 1], n)) << f.clave << " of " << n;
}

TEST(PatronDeNombre, NamesStayInsideTheOutputFolderWhateverTheDocumentSays) {
  ValoresDelDocumento v;
  v.uuid = "4A1B2C3D-0000-4000-8000-000000000040";
  v.rfc = "EKU9003173C9";
  v.serie = "A";
  v.folio = "17";
  v.fecha = "2024-03-01";
  const auto con = [&](auto cambia) {
    ValoresDelDocumento w = v;
    cambia(w);
    return w;
  };
  const struct {
    const char* patron;
    ValoresDelDocumento valores;
    std::string nombre;
  } casos[] = {
      {"{archivo}", v, "factura.pdf"},
      {"{archivo}.pdf", v, "factura.pdf"},
      {"{archivo}.PDF", v, "factura.pdf"},
      {"{rfc}/{fecha}/{serie}-{folio}", v, "EKU9003173C9/2024-03-01/A-17.pdf"},
      {"{uuid}", v, "4A1B2C3D-0000-4000-8000-000000000040.pdf"},
      // What the document says is a value, never a path.
      {"{serie}{folio}", con([](auto& w) { w.serie = "../../etc/"; }), "_._.._etc_17.pdf"},
      {"{serie}/{folio}", con([](auto& w) { w.serie = ".."; }), "_./17.pdf"},
      {"{serie}/{folio}", con([](auto& w) { w.serie = "A/B\\C:D*E?F\"G<H>I|J"; }), "A_B_C_D_E_F_G_H_I_J/17.pdf"},
      {"{folio}", con([](auto& w) { w.folio = "1\n2\t3\x7f"; }), "1_2_3_.pdf"},
      {"{folio}", con([](auto& w) { w.folio = "\xff\xfe" "9"; }), "__9.pdf"},
      {"{folio}", con([](auto& w) { w.folio = "  .oculto  "; }), "_oculto.pdf"},
      {"{folio}", con([](auto& w) { w.folio = "Año ñandú 😀"; }), "Año ñandú 😀.pdf"},
      // Nothing to take: the XML's own name.
      {"{uuid}", con([](auto& w) { w.uuid.clear(); }), "factura.pdf"},
      {"{serie}/{folio}", con([](auto& w) { w.serie = " "; }), "factura/17.pdf"},
      // Too long for a file name: cut, with room for a suffix.
      {"{folio}", con([](auto& w) { w.folio = Repite("x", 300); }), Repite("x", 200) + ".pdf"},
      // ... never inside a character.
      {"{folio}", con([](auto& w) { w.folio = "x" + Repite("ñ", 150); }), "x" + Repite("ñ", 99) + ".pdf"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.patron);
    std::string error;
    const std::optional<PatronDeNombre> p = PatronDeNombre::Lee(c.patron, error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->Aplica("factura", c.valores).generic_string(), c.nombre);
  }
  std::string error;
  // Only a pattern naming a value of the document needs the document read for its name.
  EXPECT_FALSE(PatronDeNombre::Lee("{archivo}", error)->UsaElDocumento());
  EXPECT_TRUE(PatronDeNombre::Lee("{archivo}-{folio}", error)->UsaElDocumento());
}

TEST(NombresSinChoques, OneNameOneDocumentAndTheSameNamesEveryRun) {
  const struct {
    std::vector<fs::path> naturales, documentos, nombres;
  } casos[] = {
      {{"/o/a.pdf", "/o/b.pdf"}, {}, {"/o/a.pdf", "/o/b.pdf"}},
      {{"/o/a.pdf", "/o/a.pdf", "/o/a.pdf"}, {}, {"/o/a.pdf", "/o/a-2.pdf", "/o/a-3.pdf"}},
      // Some file systems ignore letter case: A.pdf would replace a.pdf there.
      {{"/o/a.pdf", "/o/A.pdf"}, {}, {"/o/a.pdf", "/o/A-2.pdf"}},
      // A suffixed name never takes another document's own name.
      {{"/o/a.pdf", "/o/a.pdf", "/o/a-2.pdf"}, {}, {"/o/a.pdf", "/o/a-3.pdf", "/o/a-2.pdf"}},
      // Nor a file the batch reads.
      {{"/o/a.pdf", "/o/b.pdf"}, {"/o/b.pdf"}, {"/o/a.pdf", "/o/b-2.pdf"}},
      {{"/o/x/../a.pdf", "/o/./a.pdf"}, {}, {"/o/x/../a.pdf", "/o/./a-2.pdf"}},
      {{"/o/s/a.pdf", "/o/t/a.pdf"}, {}, {"/o/s/a.pdf", "/o/t/a.pdf"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::PrintToString(c.naturales));
    EXPECT_EQ(NombresSinChoques(c.naturales, c.documentos), c.nombres);
  }
}

class LoteEntradas : public CarpetaTemporal {};

TEST_F(LoteEntradas, FoldersFilesAndTheListOnStandardInput) {
  const fs::path c = dir / "c";
  for (const char* f : {"b.xml", "a.XML", "sub/z.Xml", "sub/hondo/y.xml", "notas.txt", "sin_extension", "a.xml.bak"})
    Escribe(c / f, "x");
  // A folder named like a document is not a document.
  fs::create_directories(c / "vacia.xml");  // a folder, whatever it is called
  // The link points back to the folder itself; following it would never end.
  fs::create_directory_symlink(c, c / "sub" / "vuelta");  // a loop, never followed
  Escribe(dir / "suelto.txt", "x");

  std::istringstream lista((dir / "suelto.txt").string() + "\r\n\n" + (c / "b.xml").string() + "\n");
  // The folder, the list read on standard input, a file inside the folder named again, and a
  // second "-".
  const Entradas e = ReuneEntradas({c.string(), "-", (c / "a.XML").string(), "-"}, lista);
  EXPECT_TRUE(e.errores.empty());
  EXPECT_TRUE(e.ilegibles.empty());
  std::vector<std::pair<std::string, std::string>> r;
  for (const EntradaDeLote& d : e.documentos) r.emplace_back(d.archivo.string(), d.clave);
  // In byte order of the path inside the folder; a file listed again is taken once, and a
  // file given by name is taken whatever its extension.
  EXPECT_EQ(r, (std::vector<std::pair<std::string, std::string>>{
                   {(c / "a.XML").string(), "a.XML"},
                   {(c / "b.xml").string(), "b.xml"},
                   {(c / "sub/hondo/y.xml").string(), "sub/hondo/y.xml"},
                   {(c / "sub/z.Xml").string(), "sub/z.Xml"},
                   {(dir / "suelto.txt").string(), (dir / "suelto.txt").string()},
               }));

  std::istringstream nada;
  // An error is reported for each input that is neither a file nor a folder, in the order given;
  // the folder itself still raises none.
  const Entradas faltan = ReuneEntradas({c.string(), (dir / "no.xml").string(), "/dev/null"}, nada);
  EXPECT_EQ(faltan.errores, (std::vector<std::string>{(dir / "no.xml").string() + ": no such file or folder",
                                                      "/dev/null: not a file or folder"}));
}

// ---------------------------------------------------------------------------------------
// The built program.

class LotePrograma : public CarpetaTemporal {
 protected:
  void SetUp() override {
    // The skip comes before the base SetUp, so `dir` stays empty and TearDown removes nothing.
    if (!fs::exists(kPrograma)) GTEST_SKIP() << "program not built";
    CarpetaTemporal::SetUp();
  }

  // `tezmora ARGS` in `dir`; `entrada` is its standard input.
  Salida Corre(const std::vector<std::string>& args, const std::string& entrada = "") {
    // Runs the built program in `dir`, so relative paths in `args` are read from there.
    return testing::CorrePrograma(dir, args, "", entrada);
  }

  // The PDFs under a folder, by their path inside it.
  std::set<std::string> Pdfs(const fs::path& carpeta) {
    std::set<std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(carpeta))
      if (e.path().extension() == ".pdf") r.insert(e.path().lexically_relative(carpeta).generic_string());
    return r;
  }

  // -q keeps pdftotext's messages out of the text.
  std::string TextoDe(const fs::path& pdf) { return RunCommand("pdftotext -q " + ShellQuote(pdf.string()) + " -"); }
};

TEST_F(LotePrograma, AFolderOfGoodBrokenAndForeignFiles) {
  fs::copy(kCarpeta, dir / "carpeta", fs::copy_options::recursive);
  const Salida s = Corre({"batch", "-o", "out", "-j", "2", "--log", "log.jsonl", "carpeta"});
  // Exit status 1: some documents failed, although the run itself worked.
  EXPECT_EQ(s.codigo, 1);
  // Three generations printed, a subfolder and an upper-case .XML included; notas.txt is
  // no document.
  EXPECT_EQ(Pdfs(dir / "out"), (std::set<std::string>{"FACTURA32.pdf", "factura33.pdf", "factura40.pdf"}));
  for (const auto& [pdf, uuid] : {std::pair{"factura40.pdf", "4A1B2C3D-0000-4000-8000-000000000040"},
                                  {"factura33.pdf", "3C3C3C3C-0000-4000-8000-000000000033"},
                                  {"FACTURA32.pdf", "E403F396-0000-4000-8000-000000000032"}}) {
    int paginas = 0;
    EXPECT_TRUE(PdfEntero(dir / "out" / pdf, &paginas)) << pdf;
    EXPECT_EQ(paginas, 1) << pdf;
    EXPECT_NE(TextoDe(dir / "out" / pdf).find(uuid), std::string::npos) << pdf;
  }
  // Each failing document with the reason the program gives, under the path as it was listed.
  const std::map<std::string, std::string> fallas = {
      {"carpeta/pedido.xml", "not a CFD/CFDI: the root element is <pedido>, not a Comprobante"},
      {"carpeta/rotos/mal_formado.xml", "not well-formed XML at line 4, column 3: Start-end tags mismatch"},
      {"carpeta/rotos/sin_aprobacion.xml", "attribute \"anoAprobacion\" of \"Comprobante\" is missing"},
      {"carpeta/rotos/sin_version.xml", "the Comprobante has no version=\"...\" attribute"},
  };
  std::multiset<std::string> lineas;
  for (const auto& [xml, porQue] : fallas) lineas.insert("tezmora: " + xml + ": " + porQue);
  EXPECT_EQ(ComoConjunto(Lineas(s.err)), lineas) << s.err;
  EXPECT_TRUE(s.out.starts_with("tezmora: 7 documents: 3 converted, 4 failed, 0 skipped, in ")) << s.out;

  const std::vector<QJsonObject> registros = Registros(dir / "log.jsonl");
  EXPECT_EQ(registros.size(), 7u);
  for (const QJsonObject& o : registros) {
    RevisaRegistro(o);
    const std::string xml = Campo(o, "input");
    if (fallas.count(xml)) {
      EXPECT_EQ(Campo(o, "status"), "failed") << xml;
      // The log's error starts with the file's name, as given relative to the working folder.
      EXPECT_EQ(Campo(o, "error"), xml + ": " + fallas.at(xml));
    } else {
      EXPECT_EQ(Campo(o, "status"), "converted") << xml;
      // The output is recorded as the path written, relative like the "-o out" it came from.
      EXPECT_EQ(Campo(o, "output"), "out/" + fs::path(xml).stem().string() + ".pdf");
      EXPECT_EQ(o.value("pages").toInt(), 1);
      // A real conversion takes some time, so `ms` is above zero.
      EXPECT_GT(o.value("ms").toDouble(), 0);
    }
  }

  // Only good documents: exit 0, and the output folder made as deep as asked.
  const Salida bien = Corre({"batch", "-o", "hondo/out", "carpeta/factura40.xml", "carpeta/sub"});
  EXPECT_EQ(bien.codigo, 0) << bien.err;
  EXPECT_EQ(bien.err, "");
  EXPECT_EQ(Pdfs(dir / "hondo/out"), (std::set<std::string>{"FACTURA32.pdf", "factura40.pdf"}));
}

TEST_F(LotePrograma, BadUsageConvertsNothing) {
  fs::copy(kCarpeta, dir / "carpeta", fs::copy_options::recursive);
  fs::create_directories(dir / "vacia");
  const struct {
    std::vector<std::string> args;
    std::string linea;
  } casos[] = {
      {{"--bogus", "carpeta"}, "unknown option --bogus (tezmora batch --help lists them)"},
      {{"-j", "0", "carpeta"}, "-j 0: the number of workers is a whole number from 1 to 256"},
      {{"--shard", "3/2", "carpeta"}, "--shard 3/2: K/N is wanted, with 1 <= K <= N (this machine's share K of N)"},
      {{}, "no documents given: name XML files, folders or - (a list on standard input)"},
      {{"carpeta", "falta.xml"}, "falta.xml: no such file or folder"},
      {{"carpeta/notas.txt/"}, "carpeta/notas.txt/: no such file or folder"},
      {{"carpeta/rotos/mal_formado.xml", "--reporte", "falta.xml"}, "--reporte falta.xml: template not found"},
      {{"vacia"}, "no XML documents found"},
  };
  for (const auto& c : casos) {
    std::vector<std::string> args = {"batch", "-o", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    const Salida s = Corre(args);
    // Every usage error exits with status 2, with one line on stderr, nothing on stdout and no
    // output folder made.
    EXPECT_EQ(s.codigo, 2);
    EXPECT_EQ(s.err, "tezmora: batch: " + c.linea + "\n");
    EXPECT_EQ(s.out, "");
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  // Help goes to stdout with status 0 and names every option.
  const Salida ayuda = Corre({"batch", "--help"});
  EXPECT_EQ(ayuda.codigo, 0);
  for (const char* opcion : {"-o DIR", "--name PATTERN", "-j N", "--reporte", "--logo", "--skip-existing", "--log FILE",
                             "--shard K/N", "Exit status"})
    EXPECT_NE(ayuda.out.find(opcion), std::string::npos) << opcion;
}

// Each PDF of a batch has the bytes the single-document command writes for its XML, the
// creation date aside, whatever the generation, the template and the logo it prints with.
TEST_F(LotePrograma, TheSameBytesAsTheSingleDocumentCommand) {
  // Documents of four generations, a payroll and a payments document among them.
  const std::vector<fs::path> docs = {kCarpeta / "factura40.xml", kCarpeta / "factura33.xml",
                                      kCarpeta / "sub/FACTURA32.XML", kDatosApp / "cfd22.xml",
                                      kDatosApp / "cfdi40_nomina.xml", kDatosApp / "cfdi33_pagos.xml"};
  std::vector<std::string> args = {"batch", "-o", "lote", "-j", "2"};
  for (const fs::path& d : docs) {
    fs::copy_file(d, dir / d.filename());
    args.push_back(d.filename().string());
  }
  // The documents twice over, so that every worker prints some after others.
  for (const fs::path& d : docs) {
    fs::copy_file(d, dir / ("otra_" + d.filename().string()));
    args.push_back("otra_" + d.filename().string());
  }
  const Salida s = Corre(args);
  ASSERT_EQ(s.codigo, 0) << s.err;
  for (const fs::path& d : docs) {
    SCOPED_TRACE(d.filename().string());
    // The same XML through the single-document command, so its PDF gives the bytes the batch must
    // match.
    const Salida uno = Corre({"xml=" + d.filename().string(), "pdf=uno.pdf", "destino=file"});
    ASSERT_EQ(uno.codigo, 0) << uno.err;
    const std::string esperado = SinFecha(Lee(dir / "uno.pdf"));
    EXPECT_EQ(esperado.rfind("%PDF-", 0), 0u);
    // EXPECT_TRUE with == keeps a mismatch from printing both PDFs in full.
    EXPECT_TRUE(SinFecha(Lee(dir / "lote" / (d.stem().string() + ".pdf"))) == esperado);
    EXPECT_TRUE(SinFecha(Lee(dir / "lote" / ("otra_" + d.stem().string() + ".pdf"))) == esperado);
  }

  // --reporte and --logo are reporte= and logo=.
  fs::copy_file(TEZMORA_BIN_DIR "/factura.xml", dir / "plantilla.xml");
  // A small solid logo, enough to change the PDF's bytes.
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  ASSERT_TRUE(logo.save(QString::fromStdString((dir / "logo.png").string())));
  const Salida conLogo = Corre({"batch", "-o", "conlogo", "--reporte", "plantilla.xml", "--logo", "logo.png", "factura40.xml"});
  ASSERT_EQ(conLogo.codigo, 0) << conLogo.err;
  const Salida uno = Corre({"xml=factura40.xml", "pdf=uno.pdf", "destino=file", "reporte=plantilla.xml", "logo=logo.png"});
  ASSERT_EQ(uno.codigo, 0) << uno.err;
  EXPECT_TRUE(SinFecha(Lee(dir / "conlogo/factura40.pdf")) == SinFecha(Lee(dir / "uno.pdf")));
  // Differing from the PDF made without a logo shows the logo reached the page.
  EXPECT_FALSE(SinFecha(Lee(dir / "conlogo/factura40.pdf")) == SinFecha(Lee(dir / "lote/factura40.pdf")))
      << "the logo was not printed";
}

TEST_F(LotePrograma, TwoSharesMakeTheWholeRun) {
  std::set<std::string> claves;
  for (int i = 1; i <= 12; ++i) {
    const std::string nombre = "f" + std::to_string(i) + ".xml";
    // Twelve documents, each with its own UUID and folio.
    Escribe(dir / "docs" / nombre, Variante40(i));
    claves.insert(nombre);
  }
  std::set<std::string> vistos;
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const std::string log = "log" + std::to_string(k) + ".jsonl";
    const Salida s = Corre({"batch", "-o", "out", "--shard", std::to_string(k) + "/2", "--log", log, "docs"});
    EXPECT_EQ(s.codigo, 0) << s.err;
    std::set<std::string> estaParte;
    // The documents are given as the folder "docs", so each key is the file name inside it.
    // EnLaParte gives here the share the program must have taken.
    for (const std::string& c : claves)
      if (EnLaParte(c, k, 2)) estaParte.insert(c);
    EXPECT_TRUE(s.out.starts_with("tezmora: share " + std::to_string(k) + "/2 of 12, " +
                                  std::to_string(estaParte.size()) + " documents: "))
        << s.out;
    std::set<std::string> convertidos;
    for (const QJsonObject& o : Registros(dir / log)) {
      EXPECT_EQ(Campo(o, "status"), "converted");
      const std::string clave = fs::path(Campo(o, "input")).filename().string();
      convertidos.insert(clave);
      // A document converted by both shares fails here.
      EXPECT_TRUE(vistos.insert(clave).second) << clave << " converted by both shares";
    }
    EXPECT_EQ(convertidos, estaParte);
  }
  // Together the two shares convert all twelve.
  EXPECT_EQ(vistos, claves);
  EXPECT_EQ(Pdfs(dir / "out").size(), 12u);
}

TEST_F(LotePrograma, SkipExistingConvertsOnlyWhatIsMissing) {
  for (int i = 1; i <= 3; ++i) Escribe(dir / "docs" / ("f" + std::to_string(i) + ".xml"), Variante40(i));
  ASSERT_EQ(Corre({"batch", "-o", "out", "docs"}).codigo, 0);
  fs::remove(dir / "out/f1.pdf");
  const std::string entero = Lee(dir / "out/f2.pdf");
  // Half of f2's PDF is left behind, a PDF cut short.
  Escribe(dir / "out/f2.pdf", entero.substr(0, entero.size() / 2));
  struct stat antes {};
  ASSERT_EQ(::stat((dir / "out/f3.pdf").c_str(), &antes), 0);

  const Salida s = Corre({"batch", "-o", "out", "--skip-existing", "--log", "log.jsonl", "docs"});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_TRUE(s.out.starts_with("tezmora: 3 documents: 2 converted, 0 failed, 1 skipped, in ")) << s.out;
  std::map<std::string, std::string> estados;
  for (const QJsonObject& o : Registros(dir / "log.jsonl")) estados[Campo(o, "input")] = Campo(o, "status");
  EXPECT_EQ(estados, (std::map<std::string, std::string>{
                         {"docs/f1.xml", "converted"}, {"docs/f2.xml", "converted"}, {"docs/f3.xml", "skipped"}}));
  for (const char* pdf : {"f1.pdf", "f2.pdf", "f3.pdf"}) EXPECT_TRUE(PdfEntero(dir / "out" / pdf)) << pdf;
  struct stat despues {};
  ASSERT_EQ(::stat((dir / "out/f3.pdf").c_str(), &despues), 0);
  // An unchanged inode shows f3.pdf was not replaced by a new file.
  EXPECT_EQ(despues.st_ino, antes.st_ino) << "the whole PDF was written again";
}

TEST_F(LotePrograma, NameCollisionsNeverOverwrite) {
  // Two folders with the same names into one output folder.
  Escribe(dir / "a/factura.xml", Variante40(1));
  Escribe(dir / "b/factura.xml", Variante40(2));
  Escribe(dir / "b/FACTURA.xml", Variante40(3));
  // The inputs are in byte order, a/factura.xml, b/FACTURA.xml, b/factura.xml, so only the first
  // keeps factura.pdf. FACTURA clashes with it by letter case and gets -2; b/factura gets -3.
  Salida s = Corre({"batch", "-o", "out", "--log", "log.jsonl", "a", "b"});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(Pdfs(dir / "out"), (std::set<std::string>{"factura.pdf", "FACTURA-2.pdf", "factura-3.pdf"}));
  // Each PDF is its own document's: the first in order keeps the name.
  const std::map<std::string, std::string> pdfs = {
      {"out/factura.pdf", "000000000001"}, {"out/FACTURA-2.pdf", "000000000003"}, {"out/factura-3.pdf", "000000000002"}};
  for (const auto& [pdf, uuid] : pdfs) EXPECT_NE(TextoDe(dir / pdf).find(uuid), std::string::npos) << pdf;
  std::map<std::string, std::string> salidas;
  for (const QJsonObject& o : Registros(dir / "log.jsonl")) salidas[Campo(o, "input")] = Campo(o, "output");
  EXPECT_EQ(salidas, (std::map<std::string, std::string>{
                         {"a/factura.xml", "out/factura.pdf"}, {"b/FACTURA.xml", "out/FACTURA-2.pdf"},
                         {"b/factura.xml", "out/factura-3.pdf"}}));

  // A pattern that gives two documents one name, and values that are no file names.
  fs::remove_all(dir / "a");
  fs::remove_all(dir / "b");
  // A series that climbs out of the folder and series holding "/" test that values never become
  // paths.
  Escribe(dir / "c/uno.xml", Variante40(4, "../../fuera"));
  Escribe(dir / "c/dos.xml", Variante40(5, "A/B"));
  Escribe(dir / "c/tres.xml", Variante40(6, "A/B"));
  s = Corre({"batch", "-o", "out2", "--name", "{rfc}/{serie}", "c"});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(Pdfs(dir / "out2"),
            (std::set<std::string>{"EKU9003173C9/_._.._fuera.pdf", "EKU9003173C9/A_B.pdf", "EKU9003173C9/A_B-2.pdf"}));
  EXPECT_FALSE(fs::exists(dir / "fuera.pdf"));
  // dos.xml comes before tres.xml in byte order, so it keeps A_B.pdf.
  EXPECT_NE(TextoDe(dir / "out2/EKU9003173C9/A_B.pdf").find("000000000005"), std::string::npos);  // dos.xml comes first
  EXPECT_NE(TextoDe(dir / "out2/EKU9003173C9/A_B-2.pdf").find("000000000006"), std::string::npos);
}

TEST_F(LotePrograma, PathsFromStandardInput) {
  fs::copy(kCarpeta, dir / "carpeta", fs::copy_options::recursive);
  // The list mixes a relative file with CR LF, a blank line, a folder and an absolute path.
  const Salida s = Corre({"batch", "-o", "out", "-"}, "carpeta/factura40.xml\r\n\ncarpeta/sub\n" +
                                                          (dir / "carpeta/factura33.xml").string() + "\n");
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(Pdfs(dir / "out"), (std::set<std::string>{"FACTURA32.pdf", "factura33.pdf", "factura40.pdf"}));
}

// SIGKILL while converting many documents: whatever is under a PDF's name is a whole PDF,
// and every line of the log reads.
TEST_F(LotePrograma, ARunKilledHalfWayLeavesNoPartialPdf) {
  for (int i = 1; i <= 200; ++i) Escribe(dir / "docs" / ("f" + std::to_string(i) + ".xml"), Variante40(i));
  const std::string out = (dir / "out").string(), log = (dir / "log.jsonl").string(), docs = (dir / "docs").string();
  const char* argv[] = {kPrograma.c_str(), "batch", "-j", "2", "-o", out.c_str(), "--log", log.c_str(), docs.c_str(),
                        nullptr};
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  // Standard output and standard error go to /dev/null, so the program never blocks on a full
  // pipe.
  posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The program gets this process's environment.
  ASSERT_EQ(posix_spawn(&pid, kPrograma.c_str(), &acciones, nullptr, const_cast<char* const*>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&acciones);

  // Killed once some PDFs are written, long before all of them are.
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::size_t hechos = 0;
  while (std::chrono::steady_clock::now() < hasta) {
    // Each line of the log is one finished document.
    hechos = fs::exists(log) ? Lineas(Lee(log)).size() : 0;
    if (hechos >= 10) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // SIGKILL cannot be caught, so the program gets no chance to tidy up before it ends.
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int estado = 0;
  ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(estado)) << "the run ended before it was killed";
  // At least ten documents were logged before the kill; a run that never got that far within 60
  // seconds fails here.
  ASSERT_GE(hechos, 10u);

  std::size_t pdfs = 0;
  for (const auto& e : fs::directory_iterator(dir / "out")) {
    std::string ext = e.path().extension().string();
    // Extensions are compared in lower case, so any file ending in .pdf in any case is checked,
    // while files with other extensions are ignored.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".pdf") continue;
    ++pdfs;
    EXPECT_TRUE(PdfEntero(e.path())) << e.path();
  }
  EXPECT_GE(pdfs, 10u);
  // Fewer than 200 PDFs shows the kill came before the run could finish.
  EXPECT_LT(pdfs, 200u);
  for (const QJsonObject& o : Registros(log)) {
    EXPECT_EQ(Campo(o, "status"), "converted");
    // Every document the log calls converted has a whole PDF under its recorded path.
    EXPECT_TRUE(PdfEntero(Campo(o, "output"))) << Campo(o, "output");
  }
}

}  // namespace
}  // namespace tz
