// The real Carta Porte samples (2.0 complements on 4.0 documents) through the texts and a
// recording engine.  Skipped when the sample folder is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cfd/cfd40.h"
#include "qr/codigo_de_barras.h"
#include "report/cartaporte.h"
#include "report/engine.h"
#include "util/catalogo.h"
#include "tests/common/corpus.h"
#include "util/utf.h"

namespace tz {
namespace {

// Knows the Carta Porte page and its QR bitmap; keeps the parameters.
class Motor : public report::Engine {
 public:
  // Every setParam call in order, repeats kept, so a name set twice would appear twice.
  std::vector<std::pair<std::string, std::string>> parametros;
  // Counts setBitmapImage calls; the image itself is dropped.
  int imagenes = 0;

  void registerRowSource(const std::string&, report::RowSource*) override {}
  void setDestination(report::Destination, const std::string&) override {}
  void open(const std::string&) override {}
  void clearParams() override {}
  // Only the Carta Porte page at the top level and the QRCodeCP bitmap on it exist; any other
  // lookup answers Absent.
  report::ComponentKind findComponent(const std::string& name, const std::string& root) override {
    if (root.empty() && name == "Report2.CartaPorte") return report::ComponentKind::Page;
    if (root == "Report2.CartaPorte" && name == "QRCodeCP") return report::ComponentKind::Bitmap;
    return report::ComponentKind::Absent;
  }
  void setBitmapFile(const std::string&, const std::string&, const std::string&) override {}
  void setBitmapImage(const std::string&, const std::string&, const report::Image&) override {
    ++imagenes;
  }
  void setPageList(const std::vector<std::string>&) override {}
  void setConnectionName(const std::string&, const std::string&) override {}
  bool selectPrinter(const std::string&) override { return false; }
  void setParam(const std::string& name, const std::string& value) override {
    parametros.emplace_back(name, value);
  }
  void execute() override {}
  void close() override {}
};

// The search resumes one character past each match, so overlapping matches count: "aa" in "aaa"
// gives 2.
int ocurrencias(const std::string& texto, const std::string& buscado) {
  int n = 0;
  for (auto p = texto.find(buscado); p != std::string::npos; p = texto.find(buscado, p + 1)) ++n;
  return n;
}

TEST(CartaPorteCorpus, Samples20Print) {
  const std::filesystem::path dir = corpusDir();
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no sample folder at " << dir;
  // The test data's catalogue, not one from the sample folder.
  const Catalogo catalogo(TEZMORA_TEST_DATA "/cartaporte/Catalogo.ini");
  int vistos = 0;
  for (const char* nombre : {"satcfdi__comprobante40__cfdv40-cartaporte20.xml",
                             "satcfdi__comprobante40__cfdv40-cartaporte20-min.xml"}) {
    const auto archivo = dir / nombre;
    if (!std::filesystem::exists(archivo)) continue;
    SCOPED_TRACE(nombre);
    ++vistos;
    TCFD40 doc;
    ASSERT_TRUE(doc.LoadFromFile(archivo.string())) << doc.LastError();
    ASSERT_TRUE(doc.TieneCartaPorte());
    // The number of Ubicacion elements; each must yield exactly one UBICACION title in the text.
    const int ubicaciones = doc.CartaPorte.Datos().Ubicaciones().Count();
    ASSERT_GT(ubicaciones, 0);

    // Said to be stamped, so that only the missing IdCCP of a 2.0 complement keeps the QR
    // code off the page.
    TCodigoDeBarras qr;
    Motor motor;
    // The document is marked stamped and given a stamp date, so the QR code has every condition it
    // needs except the IdCCP.
    ImprimeCartaPorte(motor, doc.CartaPorte.Datos(), "2021-11-01T02:00:00", true, catalogo, qr,
                      GeneracionCartaPorte::V40, "Report2.MainPage");
    EXPECT_EQ(motor.imagenes, 0);

    std::string ubic, header;
    for (const auto& [n, v] : motor.parametros) {
      EXPECT_TRUE(isValidUtf8(v)) << n;
      // These three parameters are plain text; every other one must begin with the RTF base.
      if (n != "CveTransporteTitle" && n != "MediosDeTransporte" && n != "VersionCartaPorte") {
        EXPECT_EQ(v.rfind(TRejillaRTF::kBase, 0), 0u) << n;
      }
      if (n == "Ubicaciones") ubic = v;
      if (n == "Header") header = v;
    }
    // The title is looked for in its bold form, with \b before it and \b0 after it.
    EXPECT_EQ(ocurrencias(ubic, "\\b UBICACION\\b0"), ubicaciones);
    EXPECT_NE(header.find("Transporte Internacional: Sí"), std::string::npos);
    EXPECT_NE(ubic.find("Fecha Salida o Llegada: 2021-11-01T01:23:59"), std::string::npos);
  }
  // A folder holding neither sample would otherwise pass without checking anything.
  if (vistos == 0) GTEST_SKIP() << "no Carta Porte sample in " << dir;
}

}  // namespace
}  // namespace tz
