// The engine driven the way the report modules drive it: through report::Engine, with
// fixed parameters and row sources, checking what ends up in the PDF.
#include "support.h"

#include "engine/layout.h"
#include "engine/output.h"
#include "engine/qt_engine.h"

#include <QApplication>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace tz::engine::test {
namespace {

using report::ComponentKind;
using report::Destination;
using ::testing::HasSubstr;
using ::testing::Not;

// The root that components on the main page are looked up under.
const char* const kMain = "Report2.MainPage";

// Reads a "Field:   value" line of pdfinfo output. For example, "Title:          Factura A1234"
// gives "Factura A1234". A missing field or a blank value gives "".
std::string infoField(const std::string& info, const std::string& field) {
  std::istringstream in(info);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) {
      const auto v = line.find_first_not_of(' ', field.size() + 1);
      return v == std::string::npos ? std::string() : line.substr(v);
    }
  return {};
}

// Each test gets its own temporary folder and a fresh engine.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  std::string out(const std::string& name = "out.pdf") const {
    return dir.path().toStdString() + "/" + name;
  }

  // One run in the modules' order, to a PDF file.
  void runToPdf(const std::string& pdf, const std::string& tpl = dataPath("invoice.xml"),
                std::vector<std::string> pages = {}) {
    // The report modules' order: destination, template, cleared parameters, optional page list,
    // connection, printer, parameters, run, close.
    engine.setDestination(Destination::File, pdf);
    engine.open(tpl);
    engine.clearParams();
    if (!pages.empty()) engine.setPageList(pages);
    // The connection is set only when the template has DataView1, so templates without it can use
    // runToPdf too.
    if (engine.findComponent("DataView1") == ComponentKind::DataView)
      engine.setConnectionName("DataView1", "cfdRvDataSetConn40");
    // The PDF path is passed as a printer name, as the modules do. A name that matches no printer
    // leaves the current one (see PrinterSelectionIsLoose...).
    engine.selectPrinter(pdf);
    setInvoiceParams(engine);
    engine.execute();
    engine.close();
  }

  QTemporaryDir dir;
  QtEngine engine;
};

TEST_F(EngineTest, PdfCarriesTheValuesAsTextWithMetadataAndEmbeddedFonts) {
  // The source is registered as "cfdRvDatasetConn40" while runToPdf asks for "cfdRvDataSetConn40",
  // so this also relies on the case-insensitive match.
  TableSource concepts = conceptSource(3, "Tornillo de acero inoxidable");
  engine.registerRowSource("cfdRvDatasetConn40", &concepts);
  runToPdf(out());

  const std::string text = pdfText(out());
  for (const char* value : {"Comercializadora del Bajío, S.A. de C.V.", "CBA010203XY1",
                            "Folio: A1234", "Juan Pérez Martínez", "G03 (Gastos en general)",
                            "Tornillo de acero inoxidable 1", "Tornillo de acero inoxidable 3",
                            "(MIL CIENTO SESENTA PESOS 00/100 M.N.)", "$ 1,160.00",
                            "6F1A2B3C-4D5E-4F60-8A9B-0C1D2E3F4A5B", "Página 1 de 1"})
    EXPECT_THAT(text, HasSubstr(value));
  EXPECT_THAT(text, Not(HasSubstr("nobody prints this")));
  // Unset parameters print empty, so the label stands alone rather than "{Descuento}".
  EXPECT_THAT(text, Not(HasSubstr("{")));

  const std::string info = pdfInfo(out());
  EXPECT_EQ(infoField(info, "Title"), "Factura A1234");
  EXPECT_EQ(infoField(info, "Author"), "Comercializadora del Bajío, S.A. de C.V.");
  EXPECT_EQ(infoField(info, "Page size"), "612 x 792 pts (letter)");
  // The source was opened once, and each of its three rows was asked for once, in order.
  EXPECT_EQ(concepts.opens, 1);
  EXPECT_EQ(concepts.asked, (std::vector<int>{0, 1, 2}));

  // Every font is embedded, so the PDF looks the same on any machine; only the glyphs used
  // are (three fonts in a few dozen kilobytes, where one whole font weighs hundreds).
  const std::string fonts = pdfFonts(out());
  EXPECT_THAT(fonts, HasSubstr("LiberationSans"));
  EXPECT_THAT(fonts, HasSubstr("DejaVuSansMono"));
  // The pdffonts table: the header line, the dashes and short lines are skipped, leaving one row
  // per font.
  std::istringstream lines(fonts);
  int fontRows = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 60 || line.starts_with("name") || line.starts_with("---")) continue;
    ++fontRows;
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    ASSERT_GE(w.size(), 5u);
    // The columns are counted from the end because the name and the type can hold spaces. The
    // object ID takes two words, so "emb" is the fifth word from the end.
    EXPECT_EQ(w[w.size() - 5], "yes") << line;  // the "emb" column
  }
  EXPECT_GE(fontRows, 3);
  // The 100 kB limit only holds if the fonts are subset.
  EXPECT_LT(std::filesystem::file_size(out()), 100'000u);
}

TEST_F(EngineTest, LongBandSpillsOverPagesRepeatingHeadersAndEndsWithTheSummary) {
  // 300 rows are enough to force more than three pages.
  TableSource concepts = conceptSource(300);
  engine.registerRowSource("cfdRvDataSetConn40", &concepts);
  runToPdf(out());

  const int pages = pdfPages(out());
  ASSERT_GT(pages, 3);
  const std::string text = pdfText(out());
  std::vector<std::string> pageTexts;
  // pdftotext ends every page with a form feed, so splitting on '\f' gives one text per page.
  // Whatever follows the last form feed is dropped.
  for (std::size_t start = 0;;) {
    const auto ff = text.find('\f', start);
    if (ff == std::string::npos) break;
    pageTexts.push_back(text.substr(start, ff - start));
    start = ff + 1;
  }
  ASSERT_EQ(static_cast<int>(pageTexts.size()), pages);
  for (int p = 0; p < pages; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(count(pageTexts[p], "FACTURA"), 1);      // page header
    EXPECT_EQ(count(pageTexts[p], "Descripción"), 1);  // column header
    EXPECT_THAT(pageTexts[p], HasSubstr("Página " + std::to_string(p + 1) + " de " +
                                        std::to_string(pages)));
  }
  // Every row exactly once and in order.
  std::size_t last = 0;
  for (int i = 1; i <= 300; ++i) {
    // The trailing newline keeps "Articulo 1" from also matching "Articulo 10" or "Articulo 100".
    const std::string needle = "Articulo " + std::to_string(i) + "\n";
    ASSERT_EQ(count(text, needle), 1) << needle;
    const auto at = text.find(needle);
    // Positions must strictly increase. `last` starts at 0, so the first row must also follow some
    // header text.
    ASSERT_GT(at, last) << needle;
    last = at;
  }
  // The summary comes once, after the last row, on the last page.
  EXPECT_EQ(count(text, "Importe con letra"), 1);
  EXPECT_GT(text.find("Importe con letra"), last);
  EXPECT_THAT(pageTexts.back(), HasSubstr("Importe con letra"));
  EXPECT_THAT(pageTexts.back(), HasSubstr("Folio fiscal:"));
}

TEST_F(EngineTest, PageListPrintsTheExtraPageAfterTheMainPage) {
  TableSource concepts = conceptSource(80);
  engine.registerRowSource("cfdRvDataSetConn40", &concepts);

  // `mainPages` is set by the first case (no list) and used by the second, so the order of the
  // cases matters.
  int mainPages = 0;
  struct Case {
    std::vector<std::string> list;
    bool main, addenda;
  } cases[] = {
      {{}, true, false},                                      // no list: the first page only
      {{kMain, "Report2.Addenda"}, true, true},
      {{"", "Report2.Addenda"}, false, true},                 // no main page: the extra alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.empty() ? std::string("no list") : c.list.front() + "," + c.list.back());
    engine.setDestination(Destination::File, out());
    engine.open(dataPath("invoice.xml"));
    engine.clearParams();
    if (!c.list.empty()) engine.setPageList(c.list);
    engine.setConnectionName("DataView1", "cfdRvDataSetConn40");
    setInvoiceParams(engine);
    // Every case sets the addenda parameter, so only the page list decides whether the addenda
    // page prints.
    engine.setParam("Addenda", "<Pedido numero=\"778\"/>");
    engine.execute();
    const std::string text = pdfText(out());
    EXPECT_EQ(text.find("Articulo 80") != std::string::npos, c.main);
    EXPECT_EQ(text.find("ADDENDA") != std::string::npos, c.addenda);
    if (c.list.empty()) mainPages = pdfPages(out());
    if (c.main && c.addenda) {
      // The main page's rows span several pages; the addenda comes after all of them.
      EXPECT_GT(mainPages, 1);
      EXPECT_EQ(pdfPages(out()), mainPages + 1);
      EXPECT_GT(text.find("ADDENDA"), text.find("Folio fiscal:"));
      // Skipping the final '\f' makes rfind find the form feed before the last page. The last page
      // must then start with "ADDENDA", so the addenda stands on a page of its own.
      EXPECT_EQ(text.substr(text.rfind('\f', text.size() - 2) + 1).find("ADDENDA"), 0u);
    }
  }
  engine.open(dataPath("invoice.xml"));
  // A page list that names a page the template lacks is refused.
  EXPECT_THROW(engine.setPageList({kMain, "Report2.Acuse"}), report::EngineError);
}

TEST_F(EngineTest, ComponentsAreFoundByKindAndWrongKindsAreInvalidType) {
  // QRCode is text here, not an image, to test a wrong kind. QRCodeCP exists only on the
  // CartaPorte page.
  QTemporaryDir d;
  const std::string tpl = writeFile(d, "t.xml", R"(<report name="Report2">
    <dataview name="DataView1" connection="x"/>
    <page name="MainPage">
      <block><image name="Bitmap1" x="0" y="0" w="10" h="10"/>
             <text name="QRCode" x="20" w="20">not a picture</text></block>
    </page>
    <page name="CartaPorte"><block><image name="QRCodeCP" x="0" w="10" h="10"/></block></page>
  </report>)");
  engine.open(tpl);
  struct Case {
    const char* name;
    const char* root;
    ComponentKind kind;
  } cases[] = {
      {"Report2.MainPage", "", ComponentKind::Page},
      {"Report2.CartaPorte", "", ComponentKind::Page},
      {"Report2.Acuse", "", ComponentKind::Absent},
      {"Report1.MainPage", "", ComponentKind::Absent},
      {"DataView1", "", ComponentKind::DataView},
      {"Bitmap1", kMain, ComponentKind::Bitmap},
      {"QRCode", kMain, ComponentKind::Other},
      {"QRCodeHospital", kMain, ComponentKind::Absent},
      {"QRCodeCP", kMain, ComponentKind::Absent},
      {"QRCodeCP", "Report2.CartaPorte", ComponentKind::Bitmap},
      {"Bitmap1", "Report2.Acuse", ComponentKind::Absent},
  };
  // Pages and data views are looked up by full name with an empty root. Other components are
  // looked up under a page root, and one on a different page counts as Absent.
  for (const Case& c : cases)
    EXPECT_EQ(engine.findComponent(c.name, c.root), c.kind) << c.name << " on " << c.root;

  // What the modules do with those answers.
  EXPECT_TRUE(report::requireComponent(engine, ComponentKind::Bitmap, "Bitmap1", kMain));
  EXPECT_FALSE(report::requireComponent(engine, ComponentKind::Page, "Report2.Acuse"));
  try {
    report::requireComponent(engine, ComponentKind::Bitmap, "QRCode", kMain);
    FAIL() << "no invalid-type error";
  } catch (const report::InvalidComponentType& e) {
    EXPECT_EQ(e.expected(), ComponentKind::Bitmap);
    // The message names the full path, root then component.
    EXPECT_THAT(e.what(), HasSubstr("Report2.MainPage.QRCode"));
  }
  EXPECT_THROW(report::requireComponent(engine, ComponentKind::Page, "DataView1"),
               report::InvalidComponentType);
  EXPECT_THROW(report::requireComponent(engine, ComponentKind::DataView, "Report2.MainPage"),
               report::InvalidComponentType);
  EXPECT_THROW(engine.setBitmapFile(kMain, "QRCode", "/x.png"), report::InvalidComponentType);
  // Setting a picture on an absent component is refused with an EngineError.
  EXPECT_THROW(engine.setBitmapFile(kMain, "Nothing", "/x.png"), report::EngineError);
}

TEST_F(EngineTest, ConnectionsResolveIgnoringCaseAndAnUnknownOneIsAnError) {
  TableSource concepts = conceptSource(2, "Servicio");
  engine.registerRowSource("cfdRvDatasetConn40", &concepts);  // the component's spelling
  runToPdf(out());  // asks for "cfdRvDataSetConn40"
  EXPECT_THAT(pdfText(out()), HasSubstr("Servicio 2"));

  engine.setDestination(Destination::File, out("other.pdf"));
  engine.open(dataPath("invoice.xml"));
  // No source is registered under the 3.3 name. The run fails naming both the connection and the
  // view, and no file is created.
  engine.setConnectionName("DataView1", "cfdRvDataSetConn33");
  try {
    engine.execute();
    FAIL() << "no error";
  } catch (const report::EngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cfdRvDataSetConn33"));
    EXPECT_THAT(e.what(), HasSubstr("DataView1"));
  }
  EXPECT_FALSE(std::filesystem::exists(out("other.pdf")));
}

TEST_F(EngineTest, TemplateConnectionAlternativesTakeTheFirstRegistered) {
  QTemporaryDir d;
  // The connection attribute lists alternatives separated by spaces. Only the 3.3 one is
  // registered, so the band reads from it.
  const std::string tpl = writeFile(d, "nomina.xml", R"(<report name="Report2">
    <dataview name="Percepciones" connection="nomPercepcionesConn40 nomPercepcionesConn33"/>
    <page name="MainPage"><band dataview="Percepciones">
      <row height="5"><text x="0" w="100">{Concepto}|{Importe}</text></row>
    </band></page></report>)");
  TableSource p33({{"Concepto", report::ColumnType::Memo, 50, "", ""},
                   {"Importe", report::ColumnType::String, 16, "", ""}},
                  {{"Sueldo", "$ 5,000.00"}});
  engine.registerRowSource("nomPercepcionesConn33", &p33);
  engine.setDestination(Destination::File, out());
  engine.open(tpl);
  engine.execute();
  EXPECT_THAT(pdfText(out()), HasSubstr("Sueldo|$ 5,000.00"));
}

TEST_F(EngineTest, RowSourceWritingTheWrongNumberOfValuesIsAnError) {
  // Short declares two columns but writes only one value per row, and the engine rejects the
  // mismatch.
  class Short : public report::RowSource {
    int open() override { return 1; }
    std::vector<report::Column> columns() override {
      return {{"A", report::ColumnType::String, 1, "", ""}, {"B", report::ColumnType::String, 1, "", ""}};
    }
    void row(int, report::RowWriter& w) override { w.writeString("only one"); }
  } src;
  engine.registerRowSource("cfdRvDataSetConn40", &src);
  engine.setDestination(Destination::File, out());
  engine.open(dataPath("invoice.xml"));
  EXPECT_THROW(engine.execute(), report::EngineError);
}

// ---- the temporary-file rule ------------------------------------------------------------

class OutputFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Every test in this group shares a five-row source registered before it starts.
    engine.registerRowSource("cfdRvDataSetConn40", &concepts);
  }
  std::vector<std::string> filesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    // Sorted so the folder's contents compare equal to a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  TableSource concepts = conceptSource(5);
};

TEST_F(OutputFileTest, SuccessReplacesTheOldFileAndLeavesNoTemporaryFiles) {
  // An old file is left in place to show that it is replaced.
  writeFile(dir, "out.pdf", "OLD CONTENT");
  runToPdf(out());
  EXPECT_EQ(readFile(out()).substr(0, 5), "%PDF-");
  // Only out.pdf remains: no temporary file is left beside it.
  EXPECT_EQ(filesIn(dir.path().toStdString()), std::vector<std::string>{"out.pdf"});
}

TEST_F(OutputFileTest, UnwritableTargetsFailClearlyAndKeepTheOldFile) {
  writeFile(dir, "blocker", "a file, not a folder");
  struct Case {
    std::string pdf;
    const char* why;
  } cases[] = {
      {out("missing/sub/out.pdf"), "does not exist"},
      {out("blocker/out.pdf"), "is not a folder"},
      {dir.path().toStdString(), ""},  // the target is a folder itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pdf);
    try {
      runToPdf(c.pdf);
      FAIL() << "no error";
    } catch (const report::OutputError& e) {
      EXPECT_THAT(e.what(), HasSubstr("cannot write the PDF file"));
      EXPECT_THAT(e.what(), HasSubstr(c.why));
    }
    // The engine is closed after each failure so the next case starts from a clean state.
    engine.close();
  }
  // The blocking file is untouched and nothing else was created.
  EXPECT_EQ(readFile(out("blocker")), "a file, not a folder");
  EXPECT_EQ(filesIn(dir.path().toStdString()), std::vector<std::string>{"blocker"});
}

TEST_F(OutputFileTest, ReadOnlyFolderKeepsTheOldFile) {
  // Root ignores the permission bits, so the folder would not block it.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string folder = out("ro");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  const std::string pdf = folder + "/out.pdf";
  { std::ofstream(pdf) << "OLD CONTENT"; }
  // Read and search only: nothing can be created in the folder or renamed into it.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_THROW(runToPdf(pdf), report::OutputError);
  // Permissions are restored before the checks, so reading works and the temporary folder can be
  // removed.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  EXPECT_EQ(readFile(pdf), "OLD CONTENT");
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"out.pdf"});
}

TEST_F(OutputFileTest, FailureWhileLayingOutWritesNothing) {
  class Failing : public report::RowSource {
    // open() promises three rows, but the first row throws.
    int open() override { return 3; }
    std::vector<report::Column> columns() override { return {}; }
    void row(int, report::RowWriter&) override { throw std::runtime_error("document vanished"); }
  } failing;
  engine.registerRowSource("cfdRvDataSetConn40", &failing);
  writeFile(dir, "out.pdf", "OLD CONTENT");
  // The row source's own exception reaches the caller unchanged.
  EXPECT_THROW(runToPdf(out()), std::runtime_error);
  EXPECT_EQ(readFile(out()), "OLD CONTENT");
  EXPECT_EQ(filesIn(dir.path().toStdString()), std::vector<std::string>{"out.pdf"});
}

// ---- other destinations -------------------------------------------------------------------

TEST_F(EngineTest, PreviewHandsTheDocumentOverWithoutWritingFiles) {
  TableSource concepts = conceptSource(4);
  engine.registerRowSource("cfdRvDataSetConn40", &concepts);
  int shown = 0;
  // The handler receives the laid-out Document. Four rows fit on one page.
  engine.setPreviewHandler([&](const Document& doc) {
    ++shown;
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_TRUE(doc.pageText(0).contains("Articulo 4"));
    EXPECT_EQ(doc.title, "Factura A1234");
  });
  engine.setDestination(Destination::Preview, out());
  engine.open(dataPath("invoice.xml"));
  setInvoiceParams(engine);
  engine.execute();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path().toStdString()));
}

// The real preview window, closed by a timer once it has shown its pages.
TEST_F(EngineTest, PreviewWindowShowsEveryPage) {
  TableSource concepts = conceptSource(150);
  engine.registerRowSource("cfdRvDataSetConn40", &concepts);
  engine.open(dataPath("invoice.xml"));
  setInvoiceParams(engine);
  // layout() gives the Document without running a destination. 150 rows make more than two pages.
  const Document doc = engine.layout();
  ASSERT_GT(doc.pages.size(), 2u);
  int shownPages = -1;
  bool maximized = false;
  // showPreview blocks in its own event loop. After 300 ms this timer reads the modal dialog's
  // page count and window state, then closes it. With no modal dialog the values stay at -1 and
  // false, and the checks fail.
  QTimer::singleShot(300, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    maximized = dialog->windowState() & Qt::WindowMaximized;
    if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) shownPages = view->pageCount();
    dialog->close();
  });
  showPreview(doc, QString());
  EXPECT_EQ(shownPages, static_cast<int>(doc.pages.size()));
  EXPECT_TRUE(maximized);
}

TEST_F(EngineTest, PrinterRunPaintsThroughQPrinter) {
  TableSource concepts = conceptSource(4);
  engine.registerRowSource("cfdRvDataSetConn40", &concepts);
  // An output file makes the printer run write a PDF that can be inspected.
  engine.setPrinterOutputFile(QString::fromStdString(out("printed.pdf")));
  engine.setDestination(Destination::Printer, "ignored for printers");
  engine.open(dataPath("invoice.xml"));
  setInvoiceParams(engine);
  engine.execute();
  const std::string text = pdfText(out("printed.pdf"));
  EXPECT_THAT(text, HasSubstr("Juan Pérez Martínez"));
  EXPECT_THAT(text, HasSubstr("Articulo 4"));
}

TEST_F(EngineTest, PrintedTextHasTheLaidOutSizeAndPlace) {
  // Each word's box in the PDF, file and printer alike, against the layout's: fractional
  // sizes must not be printed rounded to whole points.
  const std::string tpl = writeFile(dir, "t.xml", R"(<report name="R" units="pt"><page name="P" margin="0">
    <block><text x="10" y="10" w="500" font-size="7.5" font-family="DejaVu Sans Mono">AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA</text>
      <text x="10" y="30" w="500" font-size="6.4" font-family="DejaVu Sans Mono">BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB</text>
      <text x="10" y="50" w="500" font-size="8.5" font-family="Liberation Sans" align="right">CCCCCCCCCCCCCCCCCCCCCCCC</text></block>
  </page></report>)");
  engine.open(tpl);
  // The layout is made once and compared against both outputs.
  const Document doc = engine.layout();
  engine.setDestination(Destination::File, out());
  engine.execute();
  engine.setPrinterOutputFile(QString::fromStdString(out("printed.pdf")));
  engine.setDestination(Destination::Printer, "");
  engine.execute();
  for (const std::string& pdf : {out(), out("printed.pdf")}) {
    // pdftotext -bbox writes each word as <word xMin=.. yMin=.. xMax=.. yMax=..>WORD</word>. The
    // word is found, and then the start of its tag.
    const std::string boxes = runCommand("pdftotext -bbox " + pdf + " - 2>&1");
    for (const Item& it : doc.pages[0].items) {
      const auto* t = std::get_if<TextRun>(&it);
      if (!t) continue;
      const std::string word = t->text.toStdString();
      const auto at = boxes.find(">" + word + "<");
      ASSERT_NE(at, std::string::npos) << word << "\n" << boxes;
      const std::string line = boxes.substr(boxes.rfind("<word", at), at - boxes.rfind("<word", at));
      // Parses the number that follows name=" in the word's tag.
      const auto attr = [&](const char* name) {
        const auto p = line.find(std::string(name) + "=\"");
        return std::stod(line.substr(p + std::strlen(name) + 2));
      };
      const double size = doc.fonts[t->font].size;
      // The expected width is characters × size × advance / 2048. For 40 A's at 7.5 pt that is 40
      // × 7.5 × 1233 / 2048 ≈ 180.6 pt. The 1233 value is used for the DejaVu Sans Mono words.
      const double width = t->text.size() * size * (word[0] == 'C' ? 1479.0 : 1233.0) / 2048;  // C in Liberation Sans
      // (The PDF's glyph widths are whole thousandths of an em.)
      EXPECT_NEAR(attr("xMin"), t->x, 0.1) << pdf << " " << word;
      EXPECT_NEAR(attr("xMax") - attr("xMin"), width, 0.1) << pdf << " " << word;
      // The right-aligned C line must end at x = 10 + 500 = 510.
      EXPECT_NEAR(attr("xMax"), word[0] == 'C' ? 510 : t->x + width, 0.1) << pdf << " " << word;
    }
  }
}

TEST_F(EngineTest, PrinterSelectionIsLooseAndNoMatchKeepsTheCurrentPrinter) {
  // A fixed printer list, so the result does not depend on the machine.
  engine.setInstalledPrinters(QStringList{"HP LaserJet 400 M401", "Epson TM-T88", "Oficina HP"});
  // The match is a case-insensitive substring. "hp" matches two printers, and the first in the
  // list wins.
  EXPECT_TRUE(engine.selectPrinter("epson"));
  EXPECT_EQ(engine.printer(), "Epson TM-T88");
  EXPECT_FALSE(engine.selectPrinter("/home/ana/facturas/A1234.pdf"));
  EXPECT_EQ(engine.printer(), "Epson TM-T88");
  EXPECT_FALSE(engine.selectPrinter(""));
  EXPECT_EQ(engine.printer(), "Epson TM-T88");
  EXPECT_TRUE(engine.selectPrinter("hp"));
  EXPECT_EQ(engine.printer(), "HP LaserJet 400 M401");
}

TEST_F(EngineTest, ProgramImagesStayBilevelAndFilePicturesKeepTheirResolution) {
  // A 200 x 200 checkerboard of 10-pixel modules stands in for a QR symbol.
  report::Image qr;
  qr.width = qr.height = 200;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) qr.gray.push_back(((x / 10 + y / 10) % 2) ? 255 : 0);
  QImage logo(640, 320, QImage::Format_RGB32);
  logo.fill(QColor(200, 30, 30));
  const std::string logoPath = out("logo.png");
  ASSERT_TRUE(logo.save(QString::fromStdString(logoPath)));

  TableSource concepts = conceptSource(1);
  engine.registerRowSource("cfdRvDataSetConn40", &concepts);
  engine.setDestination(Destination::File, out());
  engine.open(dataPath("invoice.xml"));
  ASSERT_TRUE(report::requireComponent(engine, ComponentKind::Bitmap, "QRCode", kMain));
  engine.setBitmapImage(kMain, "QRCode", qr);
  engine.setBitmapFile(kMain, "Bitmap1", logoPath);
  setInvoiceParams(engine);
  engine.execute();

  const std::string list = runCommand("pdfimages -list " + out() + " 2>&1");
  // The spacing copies the pdfimages -list columns: width 640, height 320, rgb colour.
  EXPECT_THAT(list, HasSubstr("640   320  rgb"));  // the logo, not resampled
  // The symbol is enlarged by a whole factor with every pixel kept black or white.
  ASSERT_EQ(runCommand("cd " + dir.path().toStdString() + " && pdfimages -png out.pdf img && echo ok"), "ok\n");
  bool found = false;
  for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString())) {
    QImage img(QString::fromStdString(e.path().string()));
    // Files that are not extracted images are skipped, and so is the logo, recognised by its
    // 640-pixel width.
    if (!e.path().filename().string().starts_with("img") || img.width() == 640) continue;
    found = true;
    // A whole factor k maps each output pixel to source pixel (y/k, x/k), and that value must
    // match exactly.
    ASSERT_EQ(img.width() % 200, 0);
    const int k = img.width() / 200;
    img = img.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const int expected = qr.gray[(y / k) * 200 + x / k];
        ASSERT_EQ(img.constScanLine(y)[x], expected) << x << "," << y;
      }
  }
  EXPECT_TRUE(found);
}

TEST_F(EngineTest, ModuleGridsAreWrittenOneBitPerModuleAndNeverResampled) {
  // A 25-module grid given with its 200 x 200 picture: the PDF holds the grid itself.
  constexpr int n = 25;
  report::Image qr;
  qr.width = qr.height = 200;
  qr.modules = n;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) qr.moduleGray.push_back(((r * 7 + c * 3) % 5 < 2) ? 0 : 255);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) qr.gray.push_back(qr.moduleGray[(y * n / 200) * n + x * n / 200]);

  TableSource concepts = conceptSource(1);
  engine.registerRowSource("cfdRvDataSetConn40", &concepts);
  engine.setDestination(Destination::File, out());
  engine.open(dataPath("invoice.xml"));
  engine.setBitmapImage(kMain, "QRCode", qr);
  setInvoiceParams(engine);
  engine.execute();

  const std::string list = runCommand("pdfimages -list " + out() + " 2>&1");
  // The row reads 25 by 25, gray, 1 component, 1 bit per component, image, no interpolation.
  EXPECT_THAT(list, HasSubstr("25    25  gray    1   1  image  no"));  // 1 bit, not interpolated
  ASSERT_EQ(runCommand("cd " + dir.path().toStdString() + " && pdfimages -png out.pdf img && echo ok"), "ok\n");
  QImage img(QString::fromStdString(dir.path().toStdString() + "/img-000.png"));
  ASSERT_EQ(img.width(), n);
  img = img.convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) ASSERT_EQ(img.constScanLine(y)[x], qr.moduleGray[y * n + x]) << x << "," << y;
}

TEST_F(EngineTest, MissingPictureFileIsAnErrorNamingIt) {
  TableSource concepts = conceptSource(1);
  engine.registerRowSource("cfdRvDataSetConn40", &concepts);
  engine.setDestination(Destination::File, out());
  engine.open(dataPath("invoice.xml"));
  // A picture file that does not exist is accepted here; the error comes at execute().
  engine.setBitmapFile(kMain, "Bitmap1", out("nologo.png"));
  try {
    engine.execute();
    FAIL() << "no error";
  } catch (const report::EngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("nologo.png"));
  }
}

TEST_F(EngineTest, CallsNeedAnOpenTemplate) {
  // Before any open(), running or looking up components throws.
  EXPECT_THROW(engine.execute(), report::EngineError);
  EXPECT_THROW(engine.findComponent("DataView1"), report::EngineError);
  try {
    engine.open(out("nothing.xml"));
    FAIL() << "no error";
  } catch (const report::TemplateError& e) {
    // A missing template throws TemplateError naming the file.
    EXPECT_THAT(e.what(), HasSubstr("nothing.xml"));
  }
}

}  // namespace
}  // namespace tz::engine::test
