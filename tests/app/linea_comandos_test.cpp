// Reading the command line, the copies rule and how a run reports its outcome, with a
// converter double that counts what it is asked.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ejecucion.h"
#include "app/linea_comandos.h"
#include "app/modo_comandos.h"
#include "util/utf.h"

namespace tz {
namespace {

// Keys match in any letter case, while values are kept exactly as typed, leading space included.
// Entries such as "/?", "xmlx=no", "-pdf=no", "nombre=valor" and "" fill no field.
TEST(LeeParametros, KeysInAnyCaseValuesAsTyped) {
  const TCmdLineParam p = LeeParametros({
      "XML=C:\\Facturas\\A.xml", "Pdf=C:\\Out\\A B.pdf", "rEpOrTe=Plantilla.XML", "LOGO=Logo.Bmp",
      "Destino=PRINTER", "COPIAS= 3", "/?", "xmlx=no", "-pdf=no", "nombre=valor", "",
  });
  EXPECT_EQ(p.XMLFName, "C:\\Facturas\\A.xml");
  EXPECT_EQ(p.PDFFName, "C:\\Out\\A B.pdf");
  EXPECT_EQ(p.RepFName, "Plantilla.XML");
  EXPECT_EQ(p.LogoFName, "Logo.Bmp");
  EXPECT_EQ(p.TipoDestino, "PRINTER");
  EXPECT_EQ(p.Copias, " 3");
}

TEST(LeeParametros, LaterKeyReplacesEarlierAndEqualsSignsStayInValues) {
  // The last value of a key wins even when it is empty. Only the first "=" separates the key, so
  // pdf=x=y.pdf gives "x=y.pdf".
  const TCmdLineParam p = LeeParametros({"xml=a.xml", "pdf=x=y.pdf", "xml=b.xml", "xml="});
  EXPECT_EQ(p.XMLFName, "");
  EXPECT_EQ(p.PDFFName, "x=y.pdf");
  EXPECT_EQ(LeeParametros({"xml=a.xml", "xml=b.xml"}).XMLFName, "b.xml");
  // With no arguments every field stays empty.
  EXPECT_EQ(LeeParametros({}).XMLFName, "");
}

TEST(LeeParametros, ValuesAreCutAt255Utf16Units) {
  const std::string largo(300, 'a');
  for (const char* clave : {"xml=", "pdf=", "reporte=", "logo=", "destino=", "copias="}) {
    // Each key is given a 300-character value on its own, and the loop checks that it lands in
    // exactly one field, cut to 255.
    const TCmdLineParam p = LeeParametros({std::string(clave) + largo});
    const std::string* campos[] = {&p.XMLFName, &p.PDFFName, &p.RepFName,
                                   &p.LogoFName, &p.TipoDestino, &p.Copias};
    // `llenos` counts the non-empty fields. Exactly one shows that the value filled no field other
    // than its own.
    int llenos = 0;
    for (const std::string* c : campos)
      if (!c->empty()) {
        ++llenos;
        EXPECT_EQ(*c, std::string(255, 'a')) << clave;
      }
    EXPECT_EQ(llenos, 1) << clave;
  }
  // Counted in UTF-16 units: "ñ" is one unit (two bytes), an emoji two units.
  std::string enie;
  // 300 "ñ" are 600 bytes. Cut to 255 UTF-16 units they keep 255 characters, which is 510 bytes.
  for (int i = 0; i < 300; ++i) enie += "ñ";
  const std::string cortado = LeeParametros({"xml=" + enie}).XMLFName;
  EXPECT_EQ(utf16Length(cortado), 255u);
  EXPECT_EQ(cortado.size(), 510u);
}

TEST(CortaUtf16, NeverSplitsACharacter) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  // 254 + 2 units for the emoji would be 256, over 255, so the whole emoji goes and no half of it
  // is kept.
  EXPECT_EQ(CortaUtf16(std::string(254, 'a') + emoji, 255), std::string(254, 'a'));
  // 253 + 2 = 255 fits exactly, so the emoji stays and only "b" is dropped.
  EXPECT_EQ(CortaUtf16(std::string(253, 'a') + emoji + "b", 255), std::string(253, 'a') + emoji);
  EXPECT_EQ(CortaUtf16("abc", 255), "abc");
  // A limit of 0 leaves nothing.
  EXPECT_EQ(CortaUtf16("abc", 0), "");
  // Bytes of another encoding are kept, one unit each.
  EXPECT_EQ(CortaUtf16("a\xE9\xFF" "b", 3), "a\xE9\xFF");
}

// DestinoDePalabra accepts only the exact lower-case words. Capitals, a trailing space, an empty
// word or any other word all give the preview.
TEST(Destino, WordsAreExactAndAnythingElseIsThePreview) {
  struct Caso {
    const char* palabra;
    TDestino destino;
  };
  for (const Caso& c : {Caso{"file", TDestino::rdFile}, Caso{"preview", TDestino::rdPreview},
                        Caso{"printer", TDestino::rdPrinter}, Caso{"PRINTER", TDestino::rdPreview},
                        Caso{"File", TDestino::rdPreview}, Caso{"printer ", TDestino::rdPreview},
                        Caso{"", TDestino::rdPreview}, Caso{"pdf", TDestino::rdPreview}}) {
    EXPECT_EQ(DestinoDePalabra(c.palabra), c.destino) << c.palabra;
  }
  // Converting each destination to its word and back gives the same destination.
  for (TDestino d : {TDestino::rdFile, TDestino::rdPreview, TDestino::rdPrinter})
    EXPECT_EQ(DestinoDePalabra(PalabraDeDestino(d)), d);
  // The numbers behind the enum are fixed: preview 0, printer 1, file 2.
  EXPECT_EQ(static_cast<int>(TDestino::rdPreview), 0);
  EXPECT_EQ(static_cast<int>(TDestino::rdPrinter), 1);
  EXPECT_EQ(static_cast<int>(TDestino::rdFile), 2);
}

// Surrounding spaces and one leading "+" are accepted, and 0 and negatives are kept as written. A
// trailing letter, a decimal point, a doubled sign or a value too large for an int all give 1, and
// "007" gives 7.
TEST(NumeroDeCopias, IntegersAsWrittenAnythingElseOne) {
  struct Caso {
    const char* texto;
    int n;
  };
  for (const Caso& c : {Caso{"3", 3}, Caso{"0", 0}, Caso{"-2", -2}, Caso{"x", 1}, Caso{"", 1},
                        Caso{" 2 ", 2}, Caso{"+4", 4}, Caso{"2x", 1}, Caso{"1.5", 1},
                        Caso{"+-1", 1}, Caso{"--1", 1}, Caso{"99999999999", 1}, Caso{"007", 7}}) {
    EXPECT_EQ(NumeroDeCopias(c.texto), c.n) << '"' << c.texto << '"';
  }
}

// Counts conversions; fails from the `falla`-th one on.
class ConvertidorDoble : public Convertidor {
 public:
  // Each request is recorded before the outcome is chosen, so failed requests count too. With
  // falla = 2 the first call succeeds and the second and every later one fail; falla = 0 never
  // fails.
  ResultadoConversion Convierte(const PeticionDeConversion& p) override {
    peticiones.push_back(p);
    if (falla > 0 && static_cast<int>(peticiones.size()) >= falla)
      return {p.XMLFName + ": it went wrong\non two lines"};
    return {};
  }
  // Every request received, in the order it arrived.
  std::vector<PeticionDeConversion> peticiones;
  int falla = 0;
};

TEST(LineaDeComandos, DestinationAndCopiesDecideHowManyConversionsRun) {
  struct Caso {
    std::vector<std::string> args;
    int conversiones;
    TDestino destino;
    int salida;
  };
  // Only destino=printer repeats the conversion, once per copy. A count of 0 or less runs none and
  // reports nothing to do, while a non-integer count or a missing one prints once. "PRINTER" is
  // the preview, and with no xml= given nothing is converted.
  const Caso casos[] = {
      {{"xml=a.xml", "destino=printer", "copias=3"}, 3, TDestino::rdPrinter, kSalidaExito},
      {{"xml=a.xml", "destino=printer", "copias=0"}, 0, TDestino::rdPrinter, kSalidaNadaQueHacer},
      {{"xml=a.xml", "destino=printer", "copias=-2"}, 0, TDestino::rdPrinter, kSalidaNadaQueHacer},
      {{"xml=a.xml", "destino=printer", "copias=x"}, 1, TDestino::rdPrinter, kSalidaExito},
      {{"xml=a.xml", "destino=printer"}, 1, TDestino::rdPrinter, kSalidaExito},
      {{"xml=a.xml", "destino=file", "copias=5"}, 1, TDestino::rdFile, kSalidaExito},
      {{"xml=a.xml", "destino=PRINTER", "copias=3"}, 1, TDestino::rdPreview, kSalidaExito},
      {{"xml=a.xml"}, 1, TDestino::rdPreview, kSalidaExito},
      {{"/?"}, 0, TDestino::rdPreview, kSalidaNadaQueHacer},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // A fresh double for each case keeps the counts of one case out of the next.
    ConvertidorDoble doble;
    std::ostringstream err;
    EXPECT_EQ(EjecutaLineaDeComandos(LeeParametros(c.args), doble, err), c.salida);
    ASSERT_EQ(static_cast<int>(doble.peticiones.size()), c.conversiones);
    for (const PeticionDeConversion& p : doble.peticiones) {
      EXPECT_EQ(p.Destino, c.destino);
      EXPECT_EQ(p.XMLFName, "a.xml");
    }
    // Warnings aside (tested below), a success prints nothing and a failure one line.
    std::istringstream lineas(err.str());
    int otras = 0;
    // Every line that does not start with the warning prefix is counted, because the warnings are
    // checked in the next test.
    for (std::string l; std::getline(lineas, l);) otras += l.rfind("tezmora: warning: ", 0) != 0;
    EXPECT_EQ(otras, c.salida == kSalidaExito ? 0 : 1) << err.str();
  }
}

TEST(LineaDeComandos, WhatIsDoneOtherwiseThanAskedIsOneWarningEach) {
  struct Caso {
    std::vector<std::string> args;
    std::vector<std::string> avisos;  // the lines, in order
  };
  const std::string k = "tezmora: warning: ";
  // Each case lists the exact warning lines expected, in order. An empty list means the arguments
  // are used exactly as asked.
  const Caso casos[] = {
      {{"xml=a.xml", "destino=file", "pdf=a.pdf"}, {}},
      {{"xml=a.xml", "destino=preview", "pdf=Oficina"}, {}},
      {{"xml=a.xml", "destino=printer", "copias=2"}, {}},
      {{"xml=a.xml"}, {}},
      {{"xml=a.xml", "destino=file", "copias=1"}, {}},
      {{"xml=a.xml", "destino=PRINTER"},
       {k + "destino=\"PRINTER\" is not file, preview or printer (written in lower case); showing the preview"}},
      {{"xml=a.xml", "destino=pdf", "pdf=a.pdf"},
       {k + "destino=\"pdf\" is not file, preview or printer (written in lower case); showing the preview; "
            "pdf=\"a.pdf\" is not written"}},
      {{"xml=a.xml", "pdf=a.pdf"},
       {k + "no destino= given: showing the preview; pdf=\"a.pdf\" is not written (destino=file writes it)"}},
      {{"xml=a.xml", "pdf=a.pdf", "destino="},
       {k + "destino= is empty: showing the preview; pdf=\"a.pdf\" is not written (destino=file writes it)"}},
      {{"xml=a.xml", "destino=printer", "copias=dos"},
       {k + "copies \"dos\" is not a whole number; printing 1 copy"}},
      {{"xml=a.xml", "destino=file", "pdf=a.pdf", "copias=5"},
       {k + "copias=\"5\" ignored: copies are printed only with destino=printer"}},
      {{"xml=a.xml", "destino=file", "pdf=a.pdf", "xlm=b.xml", "destino file"},
       {k + "argument \"xlm=b.xml\" ignored: it has none of the keys xml=, pdf=, reporte=, logo=, destino=, copias=",
        k + "argument \"destino file\" ignored: it has none of the keys xml=, pdf=, reporte=, logo=, destino=, copias="}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ConvertidorDoble doble;
    std::ostringstream err;
    // Warnings never change the exit status: every case still succeeds and converts.
    EXPECT_EQ(EjecutaLineaDeComandos(LeeParametros(c.args), doble, err), kSalidaExito);
    EXPECT_FALSE(doble.peticiones.empty());  // the conversion still runs
    std::string esperado;
    for (const std::string& a : c.avisos) esperado += a + "\n";
    EXPECT_EQ(err.str(), esperado);
  }
}

TEST(LineaDeComandos, APathTheLimitWouldCutIsRefusedNotUsedCut) {
  for (const char* clave : {"xml=", "pdf=", "reporte=", "logo="}) {
    SCOPED_TRACE(clave);
    std::vector<std::string> args = {"xml=a.xml", "destino=file", "pdf=a.pdf"};
    // The long value is the last of its key, so it is the value kept. For xml= it replaces the
    // a.xml given earlier.
    args.push_back(clave + std::string(300, 'a'));
    ConvertidorDoble doble;
    std::ostringstream err;
    // The run fails before any conversion is requested.
    EXPECT_EQ(EjecutaLineaDeComandos(LeeParametros(args), doble, err), kSalidaFallo);
    EXPECT_TRUE(doble.peticiones.empty());
    // The message gives the length as written, 300, not the 255 characters the reader kept.
    EXPECT_EQ(err.str(), "tezmora: " + std::string(clave) +
                             ": the path is 300 characters long; at most 255 are accepted (a shorter "
                             "path, or a link to the file, will do)\n");
  }
  // Exactly 255 is a path like any other; a later value of the same key replaces the long one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"xml=" + std::string(255, 'a')},
        std::vector<std::string>{"xml=" + std::string(300, 'a'), "xml=b.xml"}}) {
    ConvertidorDoble doble;
    std::ostringstream err;
    EXPECT_EQ(EjecutaLineaDeComandos(LeeParametros(args), doble, err), kSalidaExito) << err.str();
    EXPECT_EQ(doble.peticiones.size(), 1u);
  }
  // The destination and the copies are words, not paths: a long one is only a wrong word.
  EXPECT_EQ(ErrorDeParametros(LeeParametros({"xml=a.xml", "copias=" + std::string(300, '1')})), "");
}

// For a file, the note gives the absolute path with "sub/.." collapsed, built from the working
// folder. For the printer it gives the copies, "copy" for one and "copies" otherwise. The preview
// gives no note.
TEST(NotaDeExito, SaysWhereTheOutputWent) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(NotaDeExito(LeeParametros({"xml=a.xml", "destino=file", "pdf=sub/../a.pdf"})),
            "tezmora: wrote " + cwd + "/a.pdf");
  EXPECT_EQ(NotaDeExito(LeeParametros({"xml=a.xml", "destino=file", "pdf=/tmp/b.pdf"})), "tezmora: wrote /tmp/b.pdf");
  EXPECT_EQ(NotaDeExito(LeeParametros({"xml=a.xml", "destino=printer", "copias=3"})),
            "tezmora: sent 3 copies to the printer");
  EXPECT_EQ(NotaDeExito(LeeParametros({"xml=a.xml", "destino=printer"})), "tezmora: sent 1 copy to the printer");
  EXPECT_EQ(NotaDeExito(LeeParametros({"xml=a.xml"})), "");
}

TEST(LineaDeComandos, AFailureIsOneLineAndStopsTheCopies) {
  ConvertidorDoble doble;
  // The second request fails, so with copias=4 the third and fourth copies are never requested.
  doble.falla = 2;
  std::ostringstream err;
  EXPECT_EQ(EjecutaLineaDeComandos(LeeParametros({"xml=a.xml", "destino=printer", "copias=4"}),
                                   doble, err),
            kSalidaFallo);
  EXPECT_EQ(doble.peticiones.size(), 2u);
  // The two-line reason is printed on one line, its line break turned into a space.
  EXPECT_EQ(err.str(), "tezmora: a.xml: it went wrong on two lines\n");
}

// Every path given on the command line reaches the request unchanged.
TEST(LineaDeComandos, RequestCarriesEveryValue) {
  ConvertidorDoble doble;
  std::ostringstream err;
  EjecutaLineaDeComandos(
      LeeParametros({"xml=a.xml", "pdf=b.pdf", "reporte=c.xml", "logo=d.bmp", "destino=file"}),
      doble, err);
  ASSERT_EQ(doble.peticiones.size(), 1u);
  const PeticionDeConversion& p = doble.peticiones[0];
  EXPECT_EQ(p.PDFFName, "b.pdf");
  EXPECT_EQ(p.RepFName, "c.xml");
  EXPECT_EQ(p.LogoFName, "d.bmp");
}

TEST(LineaDeComandos, HelpAndVersionComeBeforeAnyConversion) {
  // With no arguments the action is to convert. --help, -h, /? or --version anywhere among the
  // arguments wins over any conversion, but "--help" as the value of xml= does not count.
  EXPECT_EQ(AccionDe({}), Accion::Convertir);
  EXPECT_EQ(AccionDe({"xml=a.xml", "--help"}), Accion::Ayuda);
  EXPECT_EQ(AccionDe({"-h"}), Accion::Ayuda);
  EXPECT_EQ(AccionDe({"/?"}), Accion::Ayuda);
  EXPECT_EQ(AccionDe({"--version", "xml=a.xml"}), Accion::Version);
  EXPECT_EQ(AccionDe({"xml=--help"}), Accion::Convertir);
}

}  // namespace
}  // namespace tz
