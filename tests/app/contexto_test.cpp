// The program's conversion through its context: side files of the program folder, the
// shipped templates, failures turned into messages, and a preview nobody could see.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/context.h"
#include "app/ejecucion.h"
#include "cfd/cfd.h"
#include "qt_app.h"
#include "report/pdfunit40.h"

namespace fs = std::filesystem;

namespace tz {
namespace {

// Test inputs; the trailing slash lets file names be appended directly.
const std::string kDatos = TEZMORA_TEST_DATA "/app/";

// What the double saw on each call: the template path and the sales conditions text handed to the
// module.
struct Visto {
  std::string plantilla, condiciones;
};

// Records what the 2.0-3.2 module is given; the others are not needed here.
class ModulosDoble : public ModulosDeReporte {
 public:
  // Holds a reference to the fixture's vector, so the vector must outlive the double. The fixture
  // declares vistos before contexto, which owns the double, so contexto is destroyed first.
  explicit ModulosDoble(std::vector<Visto>& vistos) : vistos_(vistos) {}
  void ExportaPDF(TCFD&, const std::string&, const std::string& rep, const std::string&,
                  const std::string& cond, TDestino) override {
    vistos_.push_back({rep, cond});
    // alLlamar runs after the call is recorded, so a test can change side files between copies or
    // throw from inside the module.
    if (alLlamar) alLlamar();
  }
  void ExportaPDF(TCFD33&, const std::string&, const std::string&, const std::string&,
                  const std::string&, TDestino) override {
    // The other generations throw, so a test that reached them would fail loudly.
    throw std::logic_error("not expected");
  }
  void ExportaPDF(TCFD40&, const std::string&, const std::string&, const std::string&,
                  const std::string&, TDestino) override {
    throw std::logic_error("not expected");
  }
  std::function<void()> alLlamar;

 private:
  std::vector<Visto>& vistos_;
};

class Contexto : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process and test name, so no two tests share side files.
    carpeta = fs::temp_directory_path() /
              ("tz_contexto_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(carpeta);
    // Stands in as the shipped template the conversion falls back to; the double never opens it.
    std::ofstream(carpeta / "factura.xml") << "<report/>";
    auto m = std::make_unique<ModulosDoble>(vistos);
    // The raw pointer is kept before ownership moves into the context, so tests can still set
    // alLlamar.
    modulos = m.get();
    contexto = std::make_unique<ContextoAplicacion>(carpeta, std::move(m));
  }
  void TearDown() override { fs::remove_all(carpeta); }

  fs::path carpeta;
  std::vector<Visto> vistos;
  ModulosDoble* modulos = nullptr;
  std::unique_ptr<ContextoAplicacion> contexto;
};

TEST_F(Contexto, SalesConditionsAreReadAfreshForEveryCopy) {
  std::ofstream(carpeta / kCondicionesDeVenta, std::ios::binary) << "Contado\n";
  int llamadas = 0;
  // Between the copies someone edits the file: the next copy prints the new text.
  modulos->alLlamar = [&] {
    std::ofstream(carpeta / kCondicionesDeVenta, std::ios::binary)
        << "Cr\xE9" "dito " << ++llamadas;  // Windows-1252, as old files are
  };
  ConvertidorCFD convertidor(*contexto);
  // Three copies: the double is called three times, and the conditions are read before each.
  PeticionDeConversion p{kDatos + "cfd20.xml", "", "", "", TDestino::rdPrinter, "3"};
  const ResultadoEjecucion r = Ejecuta(convertidor, p);
  EXPECT_EQ(r.error, "");
  ASSERT_EQ(vistos.size(), 3u);
  // The file's bare LF arrives as CR LF, and the Windows-1252 é arrives as UTF-8.
  EXPECT_EQ(vistos[0].condiciones, "Contado\r\n");
  EXPECT_EQ(vistos[1].condiciones, "Crédito 1\r\n");
  EXPECT_EQ(vistos[2].condiciones, "Crédito 2\r\n");

  // With no conditions file at all, the text is empty and the conversion still succeeds.
  fs::remove(carpeta / kCondicionesDeVenta);
  vistos.clear();
  modulos->alLlamar = nullptr;
  EXPECT_TRUE(convertidor.Convierte(p).ok());
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos[0].condiciones, "");
}

// Side files the conversion falls back without: said, and the conversion still runs.
TEST_F(Contexto, MissingCatalogueAndUnreadableConditionsAreWarnedAbout) {
  std::vector<std::string> avisos;
  // Warnings are captured through the context's message hook instead of being shown.
  contexto->mensajes().MuestraAviso = [&](const std::string& t) { avisos.push_back(t); };
  ConvertidorCFD convertidor(*contexto);
  const PeticionDeConversion p{kDatos + "cfd20.xml", "", "", "", TDestino::rdFile, ""};
  EXPECT_TRUE(convertidor.Convierte(p).ok());
  // Only the missing catalogue is warned about; a missing conditions file produces no warning.
  EXPECT_EQ(avisos, std::vector<std::string>{(carpeta / "Catalogo.ini").string() +
                                             " not found; catalogue codes print without their descriptions"});

  avisos.clear();
  std::ofstream(carpeta / "Catalogo.ini") << "[FormaPago]\n01=Efectivo\n";
  // A folder by the conditions file's name exists but cannot be read as a file, which gives a
  // warning of its own.
  fs::create_directory(carpeta / kCondicionesDeVenta);  // there, but no file to read
  EXPECT_TRUE(convertidor.Convierte(p).ok());
  // The catalogue now exists, so this is the only warning.
  EXPECT_EQ(avisos, std::vector<std::string>{(carpeta / kCondicionesDeVenta).string() +
                                             ": not a regular file (a folder); printed without sales conditions"});
  ASSERT_EQ(vistos.size(), 2u);
  EXPECT_EQ(vistos[1].condiciones, "");
}

// Installed, the program's folder is <prefix>/bin and its files are in <prefix>/share/tezmora;
// a build (or a copied program) keeps them beside it.
TEST_F(Contexto, SideFilesBesideTheProgramOrInTheInstalledDataFolder) {
  fs::create_directories(carpeta / "usr/bin");
  fs::create_directories(carpeta / "usr/share/tezmora");
  // With no side file beside bin, the share/tezmora folder wins; once Catalogo.ini is beside the
  // program, the program's folder wins even though share/tezmora still exists.
  EXPECT_EQ(CarpetaDeArchivos(carpeta / "usr/bin"), carpeta / "usr/share/tezmora");
  std::ofstream(carpeta / "usr/bin/Catalogo.ini") << "";
  EXPECT_EQ(CarpetaDeArchivos(carpeta / "usr/bin"), carpeta / "usr/bin");
  EXPECT_EQ(CarpetaDeArchivos(carpeta / "otra"), carpeta / "otra");  // nothing anywhere: the program's folder
  // A factura.xml there counts like Catalogo.ini.
  EXPECT_EQ(CarpetaDeArchivos(carpeta), carpeta);                     // factura.xml is there
}

TEST_F(Contexto, WithoutATemplateTheShippedOneIsUsed) {
  ConvertidorCFD convertidor(*contexto);
  EXPECT_TRUE(convertidor.Convierte({kDatos + "cfd20.xml", "", "", "", TDestino::rdFile, ""}).ok());
  const std::string dada = kDatos + "plantilla_minima.xml";
  EXPECT_TRUE(convertidor.Convierte({kDatos + "cfd20.xml", "", dada, "", TDestino::rdFile, ""}).ok());
  ASSERT_EQ(vistos.size(), 2u);
  // When no template is given, the context's factura.xml is used; a given template is passed on as
  // it is.
  EXPECT_EQ(vistos[0].plantilla, (carpeta / "factura.xml").string());
  EXPECT_EQ(vistos[1].plantilla, dada);
  // A 3.2 payroll receipt: the shipped payroll template.
  EXPECT_TRUE(convertidor.Convierte({kDatos + "cfdi32_nomina.xml", "", "", "", TDestino::rdFile, ""}).ok());
  ASSERT_EQ(vistos.size(), 3u);
  // The document's kind, not the request, picks the payroll template here.
  EXPECT_EQ(vistos[2].plantilla, (carpeta / "nomina.xml").string());

}

TEST_F(Contexto, AMissingTemplateIsOneLineNamingTheTemplate) {
  const std::string falta = (carpeta / "no_hay.xml").string();
  // The exception thrown inside the module becomes a line naming only the template, without the
  // document's path.
  modulos->alLlamar = [&] { throw PlantillaNoEncontrada(falta); };
  ConvertidorCFD convertidor(*contexto);
  EXPECT_EQ(convertidor.Convierte({kDatos + "cfd20.xml", "", falta, "", TDestino::rdFile, ""}).error,
            falta + ": template not found");
}

TEST_F(Contexto, WhatTheModuleThrowsBecomesAMessageNamingTheDocument) {
  modulos->alLlamar = [] { throw std::runtime_error("the printer caught fire"); };
  ConvertidorCFD convertidor(*contexto);
  // Any other exception is prefixed with the document's path.
  EXPECT_EQ(convertidor.Convierte({kDatos + "cfd20.xml", "", "", "", TDestino::rdFile, ""}).error,
            kDatos + "cfd20.xml: the printer caught fire");
}

// What Qt or a library says on the way to a failure is part of its one line, not a line of
// its own; on success it is not shown at all.
TEST_F(Contexto, QtMessagesAreFoldedIntoTheErrorLine) {
  // The same warning twice appears only once in the error line.
  modulos->alLlamar = [] {
    qWarning("QFont: la fuente no sirve");
    qWarning("QFont: la fuente no sirve");
    throw std::runtime_error("the printer caught fire");
  };
  ConvertidorCFD convertidor(*contexto);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(convertidor.Convierte({kDatos + "cfd20.xml", "", "", "", TDestino::rdFile, ""}).error,
            kDatos + "cfd20.xml: the printer caught fire (Qt: QFont: la fuente no sirve)");
  modulos->alLlamar = [] { qWarning("QFont: otra vez"); };
  EXPECT_TRUE(convertidor.Convierte({kDatos + "cfd20.xml", "", "", "", TDestino::rdFile, ""}).ok());
  // (The fixture folder has no Catalogo.ini: that warning is the only line.)
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("QFont"), std::string::npos);
}

TEST(ModulosDelPrograma, TheOldestGenerationsPrintThroughTheirModule) {
  AplicacionDePrueba();
  const fs::path carpeta = fs::temp_directory_path() / ("tz_modulos_" + std::to_string(::getpid()));
  fs::create_directories(carpeta);
  // The real modules need a real template, so the shipped one is copied in.
  fs::copy_file(TEZMORA_SOURCE_DIR "/templates/factura.xml", carpeta / "factura.xml");
  // Built without a module double, so the program's own modules run.
  ContextoAplicacion contexto(carpeta);
  ConvertidorCFD convertidor(contexto);
  const fs::path pdf = carpeta / "a.pdf";
  for (const char* archivo : {"cfd22.xml", "cfdi32.xml"}) {
    EXPECT_EQ(convertidor.Convierte({kDatos + archivo, pdf.string(), "", "", TDestino::rdFile, ""}).error, "")
        << archivo;
    EXPECT_TRUE(fs::exists(pdf)) << archivo;
    fs::remove(pdf);
  }
  // A CFD 2.0 without its approval year cannot print its original string.
  EXPECT_EQ(convertidor.Convierte({kDatos + "cfd20.xml", pdf.string(), "", "", TDestino::rdFile, ""}).error,
            kDatos + "cfd20.xml: attribute \"anoAprobacion\" of \"Comprobante\" is missing");
  // A failed conversion leaves no PDF behind.
  EXPECT_FALSE(fs::exists(pdf));
  fs::remove_all(carpeta);
}

TEST(PreviewSinPantalla, IsAFailureUnlessSwitchedOffOnPurpose) {
  AplicacionDePrueba();
  // The check needs the offscreen platform, where a preview has no screen to show on.
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    GTEST_SKIP() << "runs on the offscreen platform";
  ::unsetenv("TEZMORA_NO_PREVIEW");
  ContextoAplicacion contexto(fs::temp_directory_path());
  // After this call, a preview on each of the three engines throws OutputError at execute.
  contexto.PreviewSinPantallaEsError();
  for (engine::QtEngine* m : {&contexto.motorCFD(), &contexto.motorCFD33(), &contexto.motorCFD40()}) {
    m->setDestination(report::Destination::Preview, "");
    m->open(kDatos + "plantilla_minima.xml");
    EXPECT_THROW(m->execute(), report::OutputError);
    m->close();
  }

  ::setenv("TEZMORA_NO_PREVIEW", "1", 1);
  ContextoAplicacion apagado(fs::temp_directory_path());
  apagado.PreviewSinPantallaEsError();
  apagado.motorCFD40().setDestination(report::Destination::Preview, "");
  apagado.motorCFD40().open(kDatos + "plantilla_minima.xml");
  EXPECT_NO_THROW(apagado.motorCFD40().execute());
  ::unsetenv("TEZMORA_NO_PREVIEW");
}

}  // namespace
}  // namespace tz
