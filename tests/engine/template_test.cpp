// Template reading: what a template author sees when something is wrong.
#include "support.h"

#include "engine/template.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace tz::engine::test {
namespace {

using ::testing::HasSubstr;

TEST(TemplateErrors, NameTheFileTheLineAndTheFault) {
  struct Case {
    const char* what;
    std::string xml;
    int line;
    const char* message;
  } cases[] = {
      {"unknown element", "<report name=\"R\">\n<page name=\"P\">\n<block>\n<txt x=\"0\"/>\n</block></page></report>",
       4, "unknown element <txt>"},
      {"unknown attribute", "<report name=\"R\">\n<page name=\"P\">\n<block>\n\n<text x=\"0\" w=\"10\" colour=\"red\">a</text>\n</block></page></report>",
       5, "unknown attribute \"colour\" on <text>"},
      {"bad length unit", "<report name=\"R\">\n<page name=\"P\" margin=\"10px\">\n</page></report>",
       2, "bad length \"10px\" in attribute \"margin\""},
      {"length without number", "<report name=\"R\"><page name=\"P\">\n<block>\n<rect x=\"abc\" w=\"1\" h=\"1\"/></block></page></report>",
       3, "bad length \"abc\""},
      {"missing page", "<report name=\"R\">\n  <dataview name=\"D\" connection=\"c\"/>\n</report>", 1,
       "the report has no <page>"},
      {"report without name", "<report>\n<page name=\"P\"/></report>", 1, "<report> needs a name"},
      {"malformed XML", "<report name=\"R\">\n<page name=\"P\">\n<block>\n</page>\n</report>", 4,
       "not well-formed XML"},
      {"band on an undeclared data view",
       "<report name=\"R\"><page name=\"P\">\n\n<band dataview=\"DataView1\"><row height=\"5\"/></band></page></report>",
       3, "data view \"DataView1\", which is not declared"},
      {"band without row", "<report name=\"R\"><dataview name=\"D\" connection=\"c\"/><page name=\"P\">\n<band dataview=\"D\"/></page></report>",
       2, "<band> needs a <row>"},
      {"duplicate component name",
       "<report name=\"R\"><page name=\"P\"><block>\n<image name=\"QRCode\" w=\"1\" h=\"1\"/>\n<text name=\"QRCode\" w=\"1\">x</text></block></page></report>",
       3, "the name \"QRCode\" is used twice"},
      {"duplicate page", "<report name=\"R\"><page name=\"P\"/>\n<page name=\"P\"/></report>", 2,
       "a page named \"P\" already exists"},
      {"bad colour", "<report name=\"R\"><page name=\"P\"><block>\n<text w=\"1\" color=\"#12345\">x</text></block></page></report>",
       2, "bad colour \"#12345\""},
      {"bad choice", "<report name=\"R\"><page name=\"P\" paper=\"foolscap\"/></report>", 1,
       "bad paper \"foolscap\""},
      {"bad alignment", "<report name=\"R\"><page name=\"P\"><block>\n<text w=\"1\" align=\"middle\">x</text></block></page></report>",
       2, "expected one of: left, center, right"},
      {"loose text", "<report name=\"R\"><page name=\"P\"><block>\nHello</block></page></report>", 1,
       "put it in a <text> element"},
      {"margins too big", "<report name=\"R\"><page name=\"P\" margin=\"110mm\"/></report>", 1,
       "the margins leave no room"},
      {"dotted name", "<report name=\"R\"><page name=\"Main.Page\"/></report>", 1,
       "must not contain a dot"},
      {"unknown format", "<report name=\"R\"><page name=\"P\"><block>\n\n<text w=\"1\" format=\"currency\">x</text></block></page></report>",
       3, "bad format \"currency\""},
      {"first row not whole",
       "<report name=\"R\"><dataview name=\"D\" connection=\"c\"/><page name=\"P\">\n<band dataview=\"D\" first-row=\"2.5\"><row height=\"5\"/></band></page></report>",
       2, "first-row must be a whole number"},
      {"first row zero",
       "<report name=\"R\"><dataview name=\"D\" connection=\"c\"/><page name=\"P\">\n<band dataview=\"D\" first-row=\"0\"><row height=\"5\"/></band></page></report>",
       2, "first-row"},
      {"text without width", "<report name=\"R\"><page name=\"P\"><block>\n<text x=\"1\">a</text></block></page></report>",
       2, "<text> needs a width"},
  };
  // Every case overwrites the same bad.xml in one directory, so each case sees only its own text.
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = writeFile(dir, "bad.xml", c.xml);
    try {
      loadTemplate(path);
      // ADD_FAILURE rather than FAIL keeps the loop going, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const report::TemplateError& e) {
      EXPECT_EQ(e.file(), path);
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_THAT(e.detail(), HasSubstr(c.message));
      // The message must contain "path:line", or just the path when the expected line is 0.
      EXPECT_THAT(e.what(), HasSubstr(path + (c.line ? ":" + std::to_string(c.line) : "")));
    }
  }
}

TEST(TemplateErrors, FilesOfTheOldDesignerGetAPlainMessage) {
  QTemporaryDir dir;
  // Binary project streams and anything else that is not XML.
  const std::string binary("RAV\x01\x00\x07TRaveProject\x00\xff", 20);
  // Both the binary and the text project forms must name the file, say it is no report template
  // and point to the template docs.
  for (const std::string& content : {binary, std::string("object RaveProject: TRaveProject\n  end\n")}) {
    const std::string path = writeFile(dir, "Factura.rav", content);
    try {
      loadTemplate(path);
      ADD_FAILURE() << "accepted";
    } catch (const report::TemplateError& e) {
      EXPECT_THAT(e.what(), HasSubstr("Factura.rav"));
      EXPECT_THAT(e.what(), HasSubstr("not a Tezmora report template"));
      EXPECT_THAT(e.what(), HasSubstr("docs/templates.md"));
    }
  }
  // XML of some other kind.
  const std::string other = writeFile(dir, "other.xml", "<?xml version=\"1.0\"?>\n<cfdi:Comprobante/>");
  try {
    loadTemplate(other);
    ADD_FAILURE() << "accepted";
  } catch (const report::TemplateError& e) {
    EXPECT_THAT(e.what(), HasSubstr("not a Tezmora report template"));
    // For XML of another kind, the message names the root element that was found.
    EXPECT_THAT(e.what(), HasSubstr("<cfdi:Comprobante>"));
  }
  // A file holding only whitespace is rejected too.
  EXPECT_THROW(loadTemplate(writeFile(dir, "empty.xml", " \n")), report::TemplateError);
}

TEST(TemplateReading, UnitsInheritanceAndPaper) {
  QTemporaryDir dir;
  // With units="in", bare numbers are inches (×72 points), so margin 0.5 becomes 36 points. Values
  // with a unit keep it: 72pt stays 72, and 2.54cm and 25.4mm both become 72. The block's
  // font-size 7 overrides the report's 11, while the family is inherited.
  const std::string path = writeFile(dir, "t.xml", R"(<report name="Report2" units="in" font-size="11" font-family="DejaVu Sans">
    <page name="A" paper="A4" orientation="landscape" margin="0.5" margin-top="72pt">
      <block height="2.54cm" font-size="7">
        <text x="1" y="25.4mm" w="2" bold="true">x</text>
        <richtext x="0" w="7">y</richtext>
      </block>
    </page>
    <page name="B" width="100mm" height="150mm"/>
  </report>)");
  const Template t = loadTemplate(path);
  ASSERT_EQ(t.pages.size(), 2u);
  const Page& a = t.pages[0];
  // A4 landscape is about 842 × 595 points.
  EXPECT_NEAR(a.sizePoints().width(), 842, 0.5);  // A4 landscape
  EXPECT_NEAR(a.sizePoints().height(), 595, 0.5);
  EXPECT_DOUBLE_EQ(a.marginLeft, 36);
  EXPECT_DOUBLE_EQ(a.marginTop, 72);
  const Section& block = a.body.at(0).block;
  EXPECT_NEAR(block.height, 72, 1e-9);
  const Element& text = block.elements.at(0);
  EXPECT_DOUBLE_EQ(text.x, 72);
  EXPECT_NEAR(text.y, 72, 1e-9);
  EXPECT_EQ(text.font.family, "DejaVu Sans");
  EXPECT_EQ(text.font.size, 7);
  EXPECT_TRUE(text.font.bold);
  // Rich text does not inherit the report family; it gets a monospaced default instead.
  EXPECT_EQ(block.elements.at(1).font.family, "DejaVu Sans Mono");  // rich text default
  // 100mm is 100 / 25.4 × 72 ≈ 283.46 points.
  EXPECT_NEAR(t.pages[1].sizePoints().width(), 283.46, 0.01);
}

TEST(TemplateReading, TheSampleTemplateLoads) {
  const Template t = loadTemplate(dataPath("invoice.xml"));
  EXPECT_EQ(t.name, "Report2");
  ASSERT_NE(t.findPage("MainPage"), nullptr);
  ASSERT_NE(t.findPage("Addenda"), nullptr);
  ASSERT_NE(t.findDataView("DataView1"), nullptr);
  // connections is a list, even when the template declares a single connection.
  EXPECT_EQ(t.findDataView("DataView1")->connections, std::vector<std::string>{"cfdRvDataSetConn40"});
}

TEST(TemplateReading, ShippedTemplatesLoad) {
  const std::filesystem::path dir = std::filesystem::path(TEZMORA_SOURCE_DIR) / "templates";
  int n = 0;
  // Files other than .xml are skipped, and SCOPED_TRACE names any file that fails to load.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".xml") continue;
    SCOPED_TRACE(e.path().string());
    EXPECT_NO_THROW(loadTemplate(e.path().string()));
    ++n;
  }
  // Skips rather than passes when the folder holds no template.
  if (n == 0) GTEST_SKIP() << "no shipped templates yet";
}

}  // namespace
}  // namespace tz::engine::test
