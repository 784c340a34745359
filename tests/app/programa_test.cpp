// The built program on the command line: exit statuses and the one line it prints for
// each kind of failure.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/programa.h"
#include "tests/common/corpus.h"
#include "tests/common/shell.h"

namespace fs = std::filesystem;

namespace {

using tz::testing::kPrograma;
using tz::testing::Lee;
using tz::testing::Salida;
using tz::testing::ShellQuote;

const std::string kDatos = TEZMORA_TEST_DATA "/app/";

class Programa : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kPrograma)) GTEST_SKIP() << "program not built";
    dir = fs::temp_directory_path() /
          ("tz_programa_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Runs the program in `dir` with the preview window suppressed.
  Salida Corre(const std::vector<std::string>& args, const std::string& entorno = "TEZMORA_NO_PREVIEW=1") {
    return tz::testing::CorrePrograma(dir, args, entorno);
  }

  fs::path dir;
};

TEST_F(Programa, VersionAndHelp) {
  Salida s = Corre({"--version"});
  EXPECT_EQ(s.codigo, 0);
  EXPECT_EQ(s.out, "Tezmora 2.0.231210\n");
  s = Corre({"xml=x.xml", "--help"});
  EXPECT_EQ(s.codigo, 0);
  for (const char* clave : {"xml=", "pdf=", "reporte=", "logo=", "destino=", "copias="})
    EXPECT_NE(s.out.find(clave), std::string::npos) << clave;
  EXPECT_EQ(s.err, "");
}

TEST_F(Programa, EachFailureIsOneLineNamingTheFileAndTheReason) {
  const std::string plantilla = (dir / "plantilla.xml").string();
  std::ofstream(plantilla) << "<template/>";
  struct Caso {
    std::vector<std::string> args;
    std::string linea;  // the start of the line
  };
  const Caso casos[] = {
      {{"xml=/no/such/folder/f.xml"}, "tezmora: /no/such/folder/f.xml: file not found\n"},
      {{"xml=" + kDatos + "mal_formado.xml"},
       "tezmora: " + kDatos + "mal_formado.xml: not well-formed XML at line 4, column 3"},
      {{"xml=" + kDatos + "version10.xml"},
       "tezmora: " + kDatos + "version10.xml: unknown version \"1.0\"\n"},
      {{"xml=" + kDatos + "sin_comprobante.xml"},
       "tezmora: " + kDatos + "sin_comprobante.xml: not a CFD/CFDI"},
      {{"xml=" + kDatos + "cfdi40_espacio_de_nombres_3.xml"},
       "tezmora: " + kDatos + "cfdi40_espacio_de_nombres_3.xml: the root element is \"cfdi:Comprobante\" "
       "in namespace \"http://www.sat.gob.mx/cfd/3\", not \"Comprobante\" in namespace "
       "\"http://www.sat.gob.mx/cfd/4\"\n"},
      {{"xml=" + kDatos + "cfdi40.xml", "reporte=/no/such/plantilla.xml", "destino=file", "pdf=x.pdf"},
       "tezmora: /no/such/plantilla.xml: template not found\n"},
      // A value the printout needs as a number and the document does not give as one.
      {{"xml=" + kDatos + "cfd20.xml", "destino=file", "pdf=x.pdf"},
       "tezmora: " + kDatos + "cfd20.xml: attribute \"anoAprobacion\" of \"Comprobante\" is missing\n"},
      // The 2.0-3.2 module leaves the template to the engine, which names it.
      {{"xml=" + kDatos + "cfd22.xml", "reporte=/no/such/plantilla.xml", "destino=file", "pdf=x.pdf"},
       "tezmora: " + kDatos + "cfd22.xml: /no/such/plantilla.xml: cannot read the template file: file not found\n"},
      {{"xml=" + kDatos + "cfd22.xml", "reporte=" + plantilla, "destino=file", "pdf=x.pdf"},
       "tezmora: " + kDatos + "cfd22.xml: " + plantilla + ":1: this is not a Tezmora report template"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Salida s = Corre(c.args);
    EXPECT_EQ(s.codigo, 1);
    EXPECT_EQ(s.err.substr(0, c.linea.size()), c.linea) << s.err;
    EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 1) << s.err;
    EXPECT_EQ(s.out, "");
  }
  EXPECT_FALSE(fs::exists(dir / "x.pdf"));
}

TEST_F(Programa, KeysInAnyCaseAndLongPathsRefused) {
  Salida s = Corre({"XML=/No/Such/Folder/A.xml"});
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.err, "tezmora: /No/Such/Folder/A.xml: file not found\n");

  // A PDF path of 300 characters is not written under its first 255.
  const std::string largo = dir.string() + "/" + std::string(300 - dir.string().size() - 1, 'a');
  s = Corre({"xml=" + kDatos + "cfdi40.xml", "destino=file", "pdf=" + largo});
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.err, "tezmora: pdf=: the path is 300 characters long; at most 255 are accepted (a shorter "
                   "path, or a link to the file, will do)\n");
  EXPECT_FALSE(fs::exists(largo.substr(0, 255))) << "written under the cut name";
}

TEST_F(Programa, NothingToDoIsNotSuccess) {
  Salida s = Corre({"pdf=a.pdf"});
  EXPECT_EQ(s.codigo, 2);
  EXPECT_NE(s.err.find("xml="), std::string::npos) << s.err;
  for (const char* copias : {"copias=0", "copias=-2"}) {
    s = Corre({"xml=" + kDatos + "cfdi40.xml", "destino=printer", copias});
    EXPECT_EQ(s.codigo, 2) << copias;
    EXPECT_NE(s.err.find("no copies to print"), std::string::npos) << s.err;
  }
}

TEST_F(Programa, WindowWithoutDisplayIsRefusedPlainly) {
  const Salida s = Corre({}, "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM");
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.err.find("no display"), std::string::npos) << s.err;
}

TEST_F(Programa, NoBatchFileOnTheCommandLine) {
  Corre({"xml=" + kDatos + "cfdi40.xml", "destino=file", "pdf=a.pdf"});
  EXPECT_FALSE(fs::exists(dir / "Tezmora.bat"));
}

// CFD 2.2 and CFDI 3.2 documents to PDF with the shipped templates; the unstamped 3.2 is
// printed with one warning.
TEST_F(Programa, OldestGenerationsToPdf) {
  const std::string pdf = (dir / "a.pdf").string();
  Salida s = Corre({"xml=" + kDatos + "cfd22.xml", "destino=file", "pdf=" + pdf});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.err, "");
  EXPECT_EQ(Lee(pdf).substr(0, 5), "%PDF-");
  fs::remove(pdf);
  s = Corre({"xml=" + kDatos + "cfdi32.xml", "destino=file", "pdf=" + pdf});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.err.rfind("tezmora: warning: the document has no stamp", 0), 0u) << s.err;
  EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 1) << s.err;
  EXPECT_EQ(Lee(pdf).substr(0, 5), "%PDF-");
}

// A real 4.0 document to PDF, with the shipped templates and with one given.
TEST_F(Programa, Corpus40ToPdf) {
  const fs::path muestra = corpusDir() / "cfdiutils__assets__cfdi40-real.xml";
  if (!fs::exists(muestra)) GTEST_SKIP() << "corpus not available";
  const std::string pdf = (dir / "a.pdf").string();
  Salida s = Corre({"xml=" + muestra.string(), "destino=file", "pdf=" + pdf});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(Lee(pdf).substr(0, 5), "%PDF-");

  fs::remove(pdf);
  s = Corre({"xml=" + muestra.string(), "destino=file", "pdf=" + pdf,
             "reporte=" TEZMORA_BIN_DIR "/factura.xml"});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(Lee(pdf).substr(0, 5), "%PDF-");

  // A PDF in a folder that does not exist: the failure names the document and the PDF.
  s = Corre({"xml=" + muestra.string(), "destino=file", "pdf=/no/such/folder/a.pdf"});
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.err.rfind("tezmora: " + muestra.string() + ": ", 0), 0u) << s.err;
  EXPECT_NE(s.err.find("/no/such/folder/a.pdf"), std::string::npos) << s.err;
  EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 1) << s.err;

  // A wrongly cased destination word is the preview: warned about, and here the engine's
  // warning that it kept the window closed, and success.
  fs::remove(pdf);
  s = Corre({"xml=" + muestra.string(), "destino=PRINTER", "pdf=" + pdf});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.err, "tezmora: warning: destino=\"PRINTER\" is not file, preview or printer (written in lower "
                   "case); showing the preview; pdf=\"" + pdf + "\" is not written\n"
                   "tezmora: warning: the preview window was not shown: TEZMORA_NO_PREVIEW is set\n");
  EXPECT_FALSE(fs::exists(pdf));

  // Without the deliberate switch, a preview nobody can see is a failure.
  s = Corre({"xml=" + muestra.string(), "destino=preview"}, "-u TEZMORA_NO_PREVIEW QT_QPA_PLATFORM=offscreen");
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.err.find("no display to show the preview"), std::string::npos) << s.err;
}

// Where the program falls back, it still produces the output and says so in one line.
TEST_F(Programa, FallbacksWarnAndStillProduceTheOutput) {
  const std::string pdf = (dir / "a.pdf").string();
  // A template whose {Totl} nothing provides, beside one that is only empty on this
  // document ({Moneda} of a MXN invoice), and one the issuer could set ({Nota}).
  const std::string plantilla = (dir / "plantilla.xml").string();
  std::ofstream(plantilla) << R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Report2" font-family="Liberation Sans" font-size="8">
  <page name="MainPage">
    <block height="10">
      <text x="0" y="0" w="60">{Total}</text>
      <text x="0" y="5" w="60">{Totl} {Moneda}</text>
      <text x="100" y="0" w="60" if="Nota">{Nota}</text>
    </block>
  </page>
</report>
)";
  struct Caso {
    std::vector<std::string> args;
    std::string err;
  };
  // The test invoice has no stamp, which is said as well.
  const std::string sinTimbre =
      "tezmora: warning: the document has no stamp (tfd:TimbreFiscalDigital); printed without UUID, QR code or "
      "stamp original string\n";
  const Caso casos[] = {
      {{"reporte=" + plantilla},
       sinTimbre + "tezmora: warning: " + plantilla + ":6: {Totl} is not a parameter the program provides nor "
       "one this document sets; it prints blank (did you mean {Total}?)\n"
       "tezmora: warning: " + plantilla + ":7: if=\"Nota\" is not a parameter the program provides "
       "nor one this document sets; the element never shows\n"},
      {{"xlm=otro.xml"},
       "tezmora: warning: argument \"xlm=otro.xml\" ignored: it has none of the keys xml=, pdf=, reporte=, "
       "logo=, destino=, copias=\n" + sinTimbre},
      {{"copias=3"},
       "tezmora: warning: copias=\"3\" ignored: copies are printed only with destino=printer\n" + sinTimbre},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    fs::remove(pdf);
    std::vector<std::string> args = {"xml=" + kDatos + "cfdi40.xml", "destino=file", "pdf=" + pdf};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Salida s = Corre(args);
    EXPECT_EQ(s.codigo, 0);
    EXPECT_EQ(s.err, c.err);
    EXPECT_EQ(s.out, "tezmora: wrote " + pdf + "\n");
    EXPECT_EQ(Lee(pdf).substr(0, 5), "%PDF-");
  }
}

// Without destino= the preview is shown even when a PDF is named: said, and where there is
// no display at all it fails at once instead of waiting for a window nobody sees.
TEST_F(Programa, PreviewWithoutADisplayFailsAtOnce) {
  const std::string pdf = (dir / "a.pdf").string();
  const Salida s = Corre({"xml=" + kDatos + "cfdi40.xml", "pdf=" + pdf},
                         "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u TEZMORA_NO_PREVIEW");
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.err, "tezmora: warning: no destino= given: showing the preview; pdf=\"" + pdf +
                       "\" is not written (destino=file writes it)\n"
                       "tezmora: warning: the document has no stamp (tfd:TimbreFiscalDigital); printed without "
                       "UUID, QR code or stamp original string\n"
                       "tezmora: " + kDatos + "cfdi40.xml: there is no display to show the preview on "
                       "(destino=file writes a PDF instead)\n");
  EXPECT_EQ(s.out, "");
  EXPECT_FALSE(fs::exists(pdf));
}

// However the root's version attribute is spelt, a valid document prints.
TEST_F(Programa, VersionSpellingsTheTextualLookMisses) {
  for (const char* xml : {"cfdi40_comentario.xml", "cfdi40_comillas_simples.xml", "cfdi40_blancos.xml"}) {
    SCOPED_TRACE(xml);
    const std::string pdf = (dir / "a.pdf").string();
    fs::remove(pdf);
    const Salida s = Corre({"xml=" + kDatos + xml, "destino=file", "pdf=" + pdf});
    EXPECT_EQ(s.codigo, 0) << s.err;
    // Nothing but the fixture's missing stamp is worth a word.
    EXPECT_EQ(s.err, "tezmora: warning: the document has no stamp (tfd:TimbreFiscalDigital); printed without "
                     "UUID, QR code or stamp original string\n");
    EXPECT_EQ(Lee(pdf).substr(0, 5), "%PDF-");
  }
}

TEST_F(Programa, CheckTemplate) {
  // The shipped templates are clean; the document's own run agrees.
  for (const char* plantilla : {"factura.xml", "nomina.xml", "pagos.xml"}) {
    SCOPED_TRACE(plantilla);
    const Salida s = Corre({"--check-template", TEZMORA_BIN_DIR "/" + std::string(plantilla)});
    EXPECT_EQ(s.codigo, 0) << s.out << s.err;
    EXPECT_EQ(s.out.find(": error: "), std::string::npos) << s.out;
    EXPECT_NE(s.out.find(": 0 errors, "), std::string::npos) << s.out;
  }
  Salida s = Corre({"--check-template", TEZMORA_BIN_DIR "/factura.xml", "xml=" + kDatos + "cfdi40.xml"});
  EXPECT_EQ(s.codigo, 0) << s.out << s.err;

  // A broken one: every kind of fault, each with its line.
  const std::string rota = kDatos + "plantilla_rota.xml";
  s = Corre({"--check-template", rota});
  EXPECT_EQ(s.codigo, 1) << s.out << s.err;
  for (const std::string& linea : {
           rota + ":9: error: {EmisorNombr} is not a parameter the program provides; it prints blank (did you mean {EmisorNombre}?)",
           rota + ":10: error: the image \"Logo\" has no src and is not one the program sets on Report2.MainPage; "
                  "it prints empty",
           rota + ":11: warning: this <text> covers part of the <text> at line 9",
           rota + ":17: error: {Descripcon} is neither a column of the rows of data view \"DataView1\"",
           rota + ":21: warning: the text \"Una nota larga para su caja\" is wider "
                  "than its box (wrap=\"false\")",
           rota + ":24: error: page \"Report2.Acuse2\" never prints",
           rota + ":4: error: the data view \"Percepciones\" connects to \"nomPercepcionesConn41\", which is no "
                  "row source of the program",
       })
    EXPECT_NE(s.out.find(linea), std::string::npos) << linea << "\n" << s.out;
  EXPECT_NE(s.out.find(rota + ": 5 errors, 2 warnings\n"), std::string::npos) << s.out;

  // Not a template at all: the loader's error, with file and line.
  s = Corre({"--check-template", kDatos + "cfdi40.xml"});
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.out, kDatos + "cfdi40.xml:2: error: this is not a Tezmora report template (its root element is "
                   "<cfdi:Comprobante>, not <report>); the template format is described in docs/templates.md\n");
  s = Corre({"--check-template"});
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.err.find("tezmora --check-template FILE [xml=DOCUMENT]"), std::string::npos) << s.err;
}

// pdf= naming the document itself once replaced the invoice with its PDF, exit status 0.
TEST_F(Programa, TheOutputNeverOverwritesAnInput) {
  const std::string original = Lee(kDatos + "cfdi40.xml");
  fs::copy_file(kDatos + "cfdi40.xml", dir / "f.xml");
  fs::copy_file(TEZMORA_BIN_DIR "/factura.xml", dir / "plantilla.xml");
  std::ofstream(dir / "logo.png") << "no es una imagen";
  fs::create_symlink(dir / "f.xml", dir / "enlace.xml");
  fs::create_hard_link(dir / "f.xml", dir / "duro.xml");
  const struct {
    std::vector<std::string> args;
    std::string pdf, what, input;
  } cases[] = {
      {{"xml=f.xml"}, "f.xml", "the document", "f.xml"},
      {{"xml=f.xml"}, "./f.xml", "the document", "f.xml"},
      {{"xml=" + (dir / "f.xml").string()}, "enlace.xml", "the document", (dir / "f.xml").string()},
      {{"xml=enlace.xml"}, "duro.xml", "the document", "enlace.xml"},
      {{"xml=f.xml", "reporte=plantilla.xml"}, "./plantilla.xml", "the template", "plantilla.xml"},
      {{"xml=f.xml", "logo=logo.png"}, "logo.png", "the logo", "logo.png"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("pdf=" + c.pdf);
    args.push_back("destino=file");
    const Salida s = Corre(args);
    EXPECT_EQ(s.codigo, 1) << c.pdf;
    EXPECT_EQ(s.err, "tezmora: " + c.pdf + ": the PDF would overwrite " + c.what + " " + c.input +
                         "; give another pdf= file\n");
  }
  EXPECT_EQ(Lee(dir / "f.xml"), original);
  EXPECT_EQ(Lee(dir / "plantilla.xml"), Lee(TEZMORA_BIN_DIR "/factura.xml"));
  EXPECT_EQ(Lee(dir / "logo.png"), "no es una imagen");
}

TEST_F(Programa, PageLimitFromTheCommandLine) {
  const std::string xml = "xml=" + kDatos + "cfdi40.xml";
  Salida s = Corre({xml, "destino=file", "pdf=a.pdf", "paginas=cero"});
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.err, "tezmora: paginas=cero: the page limit must be a whole number from 1 up\n");
  s = Corre({xml, "destino=file", "pdf=a.pdf", "paginas=1"});
  EXPECT_EQ(s.codigo, 0) << s.err;
  // The addenda page comes after the main page: two pages do not fit a limit of one.
  s = Corre({"xml=" + std::string(TEZMORA_TEST_DATA) + "/report/addenda.xml", "destino=file", "pdf=b.pdf", "PAGINAS=1"});
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.err.find(": the report runs past 1 page, the most one run may print\n"), std::string::npos) << s.err;
  EXPECT_FALSE(fs::exists(dir / "b.pdf"));
}

// One byte that is not UTF-8 once made every accent of the document mojibake.
TEST_F(Programa, ADamagedByteIsReadAsTheReplacementCharacterWithAWarning) {
  std::string xml = Lee(kDatos + "cfdi40.xml");
  const std::size_t at = xml.find("Descripcion=\"") + 13;
  ASSERT_NE(at, std::string::npos + 13);
  xml.insert(at, "Pi\xC3\xB1" "a \xFF ");
  std::ofstream(dir / "d.xml", std::ios::binary) << xml;
  const Salida s = Corre({"xml=d.xml", "destino=file", "pdf=d.pdf"});
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.err, "tezmora: warning: the document has no stamp (tfd:TimbreFiscalDigital); printed without "
                   "UUID, QR code or stamp original string\n"
                   "tezmora: warning: d.xml: 1 byte is not valid UTF-8: read as the replacement character U+FFFD\n");
  EXPECT_TRUE(fs::exists(dir / "d.pdf"));
}

// A FIFO given as the logo once blocked forever.
TEST_F(Programa, ALogoThatIsNoRegularFileFailsAtOnce) {
  ASSERT_EQ(::mkfifo((dir / "logo.bmp").c_str(), 0600), 0);
  const Salida s = Corre({"xml=" + kDatos + "cfdi40.xml", "destino=file", "pdf=l.pdf", "logo=logo.bmp"});
  EXPECT_EQ(s.codigo, 1);
  // The fixture's missing stamp is a warning; the failure itself is the last line, and the only other one.
  const std::string ultima = s.err.substr(s.err.rfind('\n', s.err.size() - 2) + 1);
  EXPECT_EQ(ultima.rfind("tezmora: ", 0), 0u) << s.err;
  EXPECT_NE(ultima.find("logo.bmp for bitmap \"Bitmap1\": not a regular file (a FIFO)"), std::string::npos) << s.err;
  EXPECT_EQ(std::count(s.err.begin(), s.err.end(), '\n'), 2);
}

}  // namespace
