// The engine's fallbacks are kept and said: one warning each, and the output still comes.
#include "support.h"

#include "engine/qt_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tz::engine::test {
namespace {

using report::Destination;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each test gets a fresh temporary folder for its template and PDFs, a Recorded sink that collects
// warnings, and an engine that reports into that sink.
class WarningsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // out() builds its paths inside this folder, so the test stops here if the folder could not be
    // made.
    ASSERT_TRUE(dir.isValid());
    // Warnings go to said only after this call, so it runs before any test body opens a template.
    engine.setMessages(&said);
  }
  // Joins the folder path and a file name, e.g. "printed.pdf" becomes "<folder>/printed.pdf".
  std::string out(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

  QTemporaryDir dir;
  Recorded said;
  // Members are destroyed in reverse order, so the engine, which holds a pointer to said, goes
  // before said does.
  QtEngine engine;
};

TEST_F(WarningsTest, PrinterNotFoundPrintsOnTheCurrentOneAndSaysWhich) {
  const std::string tpl = writeFile(dir, "t.xml", R"(<report name="Report2"><page name="MainPage">
    <block><text x="0" w="100">Hola</text></block></page></report>)");
  engine.setInstalledPrinters(QStringList{"Oficina HP", "Bodega Epson"});
  engine.setPrinterOutputFile(QString::fromStdString(out("printed.pdf")));
  // Clears the warnings and deletes the last PDF first, so each check sees only this run's
  // messages and this run's printed output.
  auto run = [&](const std::string& printer) {
    said.warnings.clear();
    std::filesystem::remove(out("printed.pdf"));
    engine.setDestination(Destination::Printer, "");
    engine.open(tpl);
    engine.selectPrinter(printer);
    engine.execute();
    engine.close();
    EXPECT_THAT(pdfText(out("printed.pdf")), HasSubstr("Hola")) << printer;
  };
  run("Sotano Brother");
  EXPECT_THAT(said.warnings, ElementsAre("printer \"Sotano Brother\" not found; printed on the default printer"));
  run("");  // no name asked: the default printer, nothing to say
  EXPECT_THAT(said.warnings, IsEmpty());
  // "bodega" selects "Bodega Epson", as the warning at the next run names it.
  run("bodega");
  EXPECT_THAT(said.warnings, IsEmpty());
  run("Sotano Brother");  // no match keeps the printer chosen before
  EXPECT_THAT(said.warnings, ElementsAre("printer \"Sotano Brother\" not found; printed on \"Bodega Epson\""));

  // A printer name given with another destination is no printer request.
  said.warnings.clear();
  engine.setDestination(Destination::File, out("a.pdf"));
  engine.open(tpl);
  engine.selectPrinter(out("a.pdf"));
  engine.execute();
  EXPECT_THAT(said.warnings, IsEmpty());
  // Nor is a printer chosen for a PDF file, even by a name that matches one.
  EXPECT_FALSE(engine.selectPrinter("oficina"));
  EXPECT_EQ(engine.printer(), "Bodega Epson");
}

// Only names nothing provides are worth a warning: not those the program provides but
// left unset for this document, nor those the run set (the generic addenda names any).
TEST_F(WarningsTest, NamesNothingProvidesAreWarnedAboutWithTheirLine) {
  const std::string tpl = writeFile(dir, "t.xml", R"(<report name="Report2">
  <dataview name="DataView1" connection="cfdRvDataSetConn40"/>
  <page name="MainPage">
    <block><text x="0" w="100">{Total} {Totl} {Moneda} {Nota} {PageNumber}</text>
      <text x="0" y="10" w="100" if="TipoCambo">x</text>
      <text x="0" y="20" w="100" unless="param:Tottal">y</text></block>
    <band dataview="DataView1"><row height="5">
      <text x="0" w="100">{Cantidad} {col:Importe} {col:Importes} {Descuento} {Descripcio}</text>
    </row></band>
  </page>
  <page name="Acuse"><block><text x="0" w="100">{NadaDeNada}</text></block></page>
</report>)");
  // The source gives three columns, but the expected warning lists eleven, so the column names
  // come from the contracts and not from this table.
  TableSource concepts({{"Cantidad", report::ColumnType::String, 16, "", ""},
                        {"Importe", report::ColumnType::String, 16, "", ""},
                        {"Descripcion", report::ColumnType::Memo, 1, "", ""}},
                       {{"1", "$ 5.00", "Servicio"}});
  // This name differs from the template's connection only in the case of one letter. execute()
  // still succeeds here, while a connection that is truly missing throws (see the last test).
  engine.registerRowSource("cfdRvDatasetConn40", &concepts);
  auto run = [&]() {
    said.warnings.clear();
    engine.setDestination(Destination::File, out("a.pdf"));
    engine.open(tpl);
    engine.setParam("Total", "$ 1.00");
    engine.setParam("Nota", "del emisor");
    engine.execute();
    engine.close();
    EXPECT_THAT(pdfText(out("a.pdf")), HasSubstr("$ 1.00"));
  };
  run();
  // With no contracts set, no warning is given, even for names that are misspelled.
  EXPECT_THAT(said.warnings, IsEmpty()) << "without a contract nothing can be told";

  engine.setContracts(TodosLosContratos());
  run();
  // Each warning starts with the template path, a colon and the line number inside the template.
  const std::string f = tpl + ":";
  EXPECT_THAT(said.warnings,
              ElementsAre(f + "4: {Totl} is not a parameter the program provides nor one this "
                              "document sets; it prints blank (did you mean {Total}?)",
                          f + "5: if=\"TipoCambo\" is not a parameter the program provides nor one "
                              "this document sets; the element never shows (did you mean {TipoCambio}?)",
                          f + "6: unless=\"param:Tottal\" is not a parameter the program provides "
                              "nor one this document sets; the element always shows (did you mean {Total}?)",
                          f + "8: {col:Importes} is not a column of the rows of data view \"DataView1\" "
                              "(Cantidad, Importe, Descripcion, ClaveProdServ, NoIdentificacion, ClaveUnidad, Unidad, ValorUnitario, "
                              "Descuento, ObjetoImp, Detalle); it prints blank (did you mean {Importe}?)",
                          f + "8: {Descripcio} is neither a column of the rows of data view \"DataView1\" nor "
                              "a parameter the program provides nor one this document sets; it "
                              "prints blank (did you mean {Descripcion}?)"));
}

TEST_F(WarningsTest, APreviewNobodyCanSeeIsSaid) {
  const std::string tpl = writeFile(dir, "t.xml", R"(<report name="R"><page name="P">
    <block><text x="0" w="100">Hola</text></block></page></report>)");
  auto run = [&]() {
    said.warnings.clear();
    engine.setDestination(Destination::Preview, "");
    engine.open(tpl);
    engine.execute();
  };
  ::setenv("TEZMORA_NO_PREVIEW", "1", 1);
  // The environment variable stays set for the whole process until it is unset, so this first run
  // reports that reason and not the missing display.
  run();
  EXPECT_THAT(said.warnings, ElementsAre("the preview window was not shown: TEZMORA_NO_PREVIEW is set"));
  ::unsetenv("TEZMORA_NO_PREVIEW");
  run();  // the tests run on the offscreen platform
  EXPECT_THAT(said.warnings, ElementsAre("the preview window was not shown: there is no display"));
}

TEST_F(WarningsTest, ADataViewWithoutItsRowSourceIsATemplateErrorWithItsLine) {
  const std::string tpl = writeFile(dir, "t.xml", R"(<report name="R">

  <dataview name="Otros" connection="nomOtrosPagosConn40"/>
  <page name="P"><band dataview="Otros"><row><text x="0" w="10">{Clave}</text></row></band></page>
</report>)");
  engine.setDestination(Destination::File, out("a.pdf"));
  engine.open(tpl);
  try {
    engine.execute();
    // Reached only if execute() returns without throwing.
    FAIL() << "no error";
  } catch (const report::TemplateError& e) {
    EXPECT_EQ(e.file(), tpl);
    EXPECT_EQ(e.line(), 3);
    EXPECT_EQ(e.detail(), "the data view \"Otros\" needs the row source nomOtrosPagosConn40, which the program "
                          "does not provide");
  }
  // The error comes before anything is written, so no PDF is left behind.
  EXPECT_FALSE(std::filesystem::exists(out("a.pdf")));
}

}  // namespace
}  // namespace tz::engine::test
