// Templates, texts and pictures as an attacker would write them: every one prints or is
// refused with a clear error, in bounded time and memory, and never crashes.
#include "support.h"

#include "engine/layout.h"
#include "engine/qt_engine.h"
#include "engine/template.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tz::engine::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Byte sequence the tests look for wherever a character should print as the replacement mark, both
// in pdftotext output and in a page's text.
const char* const kReplacement = "\xEF\xBF\xBD";

std::string oneText(const std::string& element) {
  return "<report name=\"R\" units=\"mm\"><page name=\"P\"><block>\n" + element + "\n</block></page></report>";
}

// Each case must be refused with a TemplateError whose detail contains the given fragment. The
// fragments separate a length that parses but lies beyond the limit ("out of range") from one that
// is not finite at all ("bad length"). An overflowing literal such as 1e400 counts as not finite.
TEST(HostileTemplate, NumbersMustBeFiniteAndInRange) {
  struct Case {
    const char* element;
    const char* message;
  } cases[] = {
      {R"(<text x="1e96" w="10">a</text>)", "the length \"1e96\" in attribute \"x\" of <text> is out of range"},
      {R"(<text y="1e9" w="10">a</text>)", "is out of range (at most 6 m"},
      {R"(<rect w="10" h="6001mm"/>)", "the length \"6001mm\" in attribute \"h\""},
      {R"(<text x="-7000" w="10">a</text>)", "out of range"},
      {R"(<text x="nan" w="10">a</text>)", "bad length \"nan\""},
      {R"(<text x="1" w="inf">a</text>)", "bad length \"inf\""},
      {R"(<text w="-infinity">a</text>)", "bad length \"-infinity\""},
      {R"(<text w="1e400">a</text>)", "bad length \"1e400\""},
      {R"(<text w="10" font-size="nan">a</text>)", "bad number \"nan\" in attribute \"font-size\""},
      {R"(<text w="10" font-size="inf">a</text>)", "bad number \"inf\""},
      {R"(<text w="10" line-spacing="NaN">a</text>)", "bad number \"NaN\""},
      {R"(<text w="10" min-font-size="nan" overflow="shrink" h="5">a</text>)", "bad number \"nan\""},
      {R"(<text w="10" font-size="401">a</text>)", "expected 1 to 400"},
  };
  // SCOPED_TRACE tags any failure with the element that caused it, so a single broken case among
  // the thirteen can be told apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    try {
      parseTemplate(oneText(c.element), "t.xml");
      // Reached only when parseTemplate returns normally, meaning the bad element was accepted.
      ADD_FAILURE() << "accepted";
    } catch (const report::TemplateError& e) {
      EXPECT_EQ(e.line(), 2);
      EXPECT_THAT(e.detail(), HasSubstr(c.message));
    }
  }
  // The limits themselves are fine.
  const Template t = parseTemplate(oneText(R"(<rect x="-6000" y="6000mm" w="600cm" h="236.2in"/>)"), "t.xml");
  // y="6000mm" is exactly at the limit, so it must be stored as kMaxLength and not clamped or
  // rejected. The other attributes show that -6000, 600cm and 236.2in (about 5999.5 mm) also pass.
  EXPECT_NEAR(t.pages.front().body.front().block.elements.front().y, kMaxLength, 1e-6);
}

// Fixture whose engine and temporary folder last for the whole test, so loops inside one test
// reuse them. Each helper rewrites t.xml and reopens it before running.
class HostileRun : public ::testing::Test {
 protected:
  // Lays the template out with parameter T = `text`; warnings are collected.
  Document lay(const std::string& xml, const QString& text) {
    // open() comes before setParam, so the parameter is set on the freshly opened template.
    engine.open(writeFile(dir, "t.xml", xml));
    engine.setParam("T", text.toStdString());
    return engine.layout();
  }
  // The destination must be set before execute(). Tests that loop pass a distinct `name` per case
  // so each PDF stays on disk under its own file.
  std::string pdf(const std::string& xml, const QString& text, const std::string& name = "out.pdf") {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    engine.setDestination(report::Destination::File, path);
    engine.open(writeFile(dir, "t.xml", xml));
    engine.setParam("T", text.toStdString());
    engine.execute();
    return path;
  }
  // The recorder is attached before the test body runs, so warnings from every layout or execute
  // in the test land in `said`.
  void SetUp() override { engine.setMessages(&said); }
  QTemporaryDir dir;
  QtEngine engine;
  Recorded said;
  // A reference bound at construction. It is valid because `said` is declared, and so constructed,
  // before it.
  std::vector<std::string>& warnings = said.warnings;
};

// Plain and rich-text templates that print only the value of parameter T in a 150 mm box.
const std::string kPlain = oneText(R"(<text x="0" y="0" w="150">{T}</text>)");
// Same box as kPlain, but T is read as RTF instead of plain text.
const std::string kRich = oneText(R"(<richtext x="0" y="0" w="150">{T}</richtext>)");

// Once a crash (the PDF writer asked Qt's box font, which has no font file, for its name);
// then the glyphs vanished without a mark.
TEST_F(HostileRun, CharactersNoFontHasPrintAsAMarkWithOneWarning) {
  // U+E123 appears twice and U+0378 once. The expected warning names each code point only once, so
  // a repeated character adds no second warning and no second name.
  const QString text = QStringLiteral("Caja ") + QChar(0xE123) + QStringLiteral(" fuerte ") + QChar(0x0378) +
                       QChar(0xE123) + QStringLiteral(" fin");
  const std::string out = pdf(kPlain, text);
  ASSERT_TRUE(wellFormed(out));
  const std::string read = pdfText(out);
  // Each unprintable character becomes one replacement mark in place, so the surrounding words
  // keep their order and spacing.
  EXPECT_THAT(read, HasSubstr(std::string("Caja ") + kReplacement + " fuerte " + kReplacement + kReplacement + " fin"));
  // All the missing characters are reported together in a single warning, not one warning per
  // character.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "no installed font has the characters U+E123 and U+0378; they print as the replacement mark");
}

TEST_F(HostileRun, RichTextsOfAnyCharacterOrDepthPrint) {
  // One hundred thousand opening braces, none of them closed. The test expects the word inside
  // them still to be read back.
  std::string deep = "{\\rtf1 ";
  deep.append(100000, '{');
  deep += "hondo";
  const struct {
    const char* what;
    QString rtf;
    const char* reads;
  } cases[] = {
      {"code beyond 16 bits", QStringLiteral("{\\rtf1 a\\u-99999999?b\\u99999?c}"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"},
      {"lone surrogate", QStringLiteral("{\\rtf1 x\\u-10000?y}"), "x\xEF\xBF\xBDy"},
      {"100,000 nested groups", QString::fromStdString(deep), "hondo"},
      // Printed at 400 pt, a letter or two a page.
      {"huge size", QStringLiteral("{\\rtf1 \\fs99999 grande}"), "g"},
  };
  // Numbers the output files so each case writes its own PDF.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = pdf(kRich, c.rtf, "rich" + std::to_string(n++) + ".pdf");
    EXPECT_TRUE(wellFormed(out));
    EXPECT_THAT(pdfText(out), HasSubstr(c.reads));
  }
}

// The layout's own stand-ins for the page number and count once turned the same characters
// in a value, a template's text or a rich text into page numbers.
TEST_F(HostileRun, OnlyPageReferencesBecomePageNumbers) {
  // `marks` holds two characters between a, b and c. In every case below they must come out as
  // replacement marks, while only {PageNumber} and {PageCount} turn into numbers.
  const QString marks = QStringLiteral("a") + QChar(0xE001) + QStringLiteral("b") + QChar(0xE000) + QStringLiteral("c");
  const struct {
    const char* what;
    std::string xml;
    QString text;
  } cases[] = {
      {"value", oneText(R"(<text x="0" y="0" w="150">{T} {PageNumber}/{PageCount}</text>)"), marks},
      {"template text", oneText("<text x=\"0\" y=\"0\" w=\"150\">a\xEE\x80\x81" "b\xEE\x80\x80" "c {PageNumber}/{PageCount}</text>"), ""},
      {"rich text", oneText(R"(<richtext x="0" y="0" w="150">{T}</richtext>)"),
       QStringLiteral("{\\rtf1 a\\u57345?b\\u57344?c 1/1}")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Document doc = lay(c.xml, c.text);
    EXPECT_EQ(doc.pageText(0).toStdString(), std::string("a") + kReplacement + "b" + kReplacement + "c 1/1");
  }
}

// The fonts the set-up installs cover these scripts; each reads back (pdftotext) as written,
// in logical order, right-to-left included.
TEST_F(HostileRun, EveryScriptPrintsAndReadsBackInLogicalOrder) {
  const struct {
    const char* script;
    const char* text;
  } cases[] = {
      {"Latin", "Computadora portátil, Ñandú, œuvre"},
      {"Greek", "Καλημέρα κόσμε"},
      {"Cyrillic", "Привет мир"},
      {"Arabic", "مرحبا بالعالم"},
      {"Hebrew", "שלום עולם"},
      {"Devanagari", "हिन्दी किताब"},
      {"Tamil", "தமிழ் கிளை"},
      {"Telugu", "తెలుగు అక్షరాలు"},
      {"Kannada", "ಕನ್ನಡ ಪುಸ್ತಕ"},
      {"Thai", "สวัสดีครับ"},
      {"Khmer", "សួស្តី"},
      {"Chinese and Japanese", "发票 請求書 かな"},
      {"Korean", "안녕하세요"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The fixture outlives the loop, so warnings from the previous script are cleared before this
    // one runs.
    warnings.clear();
    const std::string out = pdf(kPlain, QString::fromUtf8(c.text), "script" + std::to_string(n++) + ".pdf");
    // A copy, so the direction marks can be stripped before matching.
    std::string read = pdfText(out);
    // pdftotext marks right-to-left stretches with embedding controls (U+202B ... U+202C).
    for (const char* mark : {"\xE2\x80\xAB", "\xE2\x80\xAC"})
      for (std::size_t at; (at = read.find(mark)) != std::string::npos;) read.erase(at, 3);
    EXPECT_THAT(read, HasSubstr(c.text));
    // A font that covers the script prints no replacement mark and raises no warning.
    EXPECT_THAT(read, Not(HasSubstr(kReplacement)));
    // gtest evaluates the streamed message only when the expectation fails, so front() is reached
    // only when at least one warning exists.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
  }
}

// A single 5000 mm rectangle has to be split over many sheets. The test then checks the limit in
// both directions.
TEST_F(HostileRun, ARunStopsAtThePageLimit) {
  const std::string tall = oneText(R"(<rect x="0" y="0" w="10" h="5000mm"/>)");
  // With a limit of 5 pages, the run must stop with an EngineError instead of laying out all the
  // sheets.
  engine.setPageLimit(5);
  EXPECT_EQ(engine.pageLimit(), 5);
  try {
    lay(tall, {});
    ADD_FAILURE() << "a block of 5 m on letter paper fits in 5 pages";
  } catch (const report::EngineError& e) {
    EXPECT_STREQ(e.what(), "the report runs past 5 pages, the most one run may print");
  }
  // Under the default limit the same template lays out in full, on 20 sheets.
  engine.setPageLimit(kDefaultPageLimit);
  EXPECT_EQ(lay(tall, {}).pages.size(), 20u);
}

// A FIFO once blocked the program forever; nothing but a regular file is read.
TEST_F(HostileRun, PicturesAndTemplatesMustBeRegularFiles) {
  // The FIFO is named like a picture so that the template below can refer to it as an image
  // source.
  const std::string fifo = dir.filePath("tubo.png").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    loadTemplate(fifo);
    ADD_FAILURE() << "a FIFO read as a template";
  } catch (const report::TemplateError& e) {
    EXPECT_EQ(e.detail(), "cannot read the template file: not a regular file (a FIFO)");
  }
  try {
    // The template path is given inside `dir`, and the expected error names tubo.png as a FIFO. So
    // the relative src is looked up next to the template.
    parseTemplate(oneText(R"(<image name="L" w="10" h="10" src="tubo.png"/>)"), dir.filePath("t.xml").toStdString());
    ADD_FAILURE() << "a FIFO read as a picture";
  } catch (const report::TemplateError& e) {
    EXPECT_THAT(e.detail(), HasSubstr("tubo.png\": not a regular file (a FIFO)"));
  }
  const std::string logo = writeFile(dir, "logo.xml", oneText(R"(<image name="Bitmap1" w="10" h="10"/>)"));
  // The same check applies to a picture set at run time through setBitmapFile, once for the FIFO
  // and once for the temporary folder itself.
  for (const auto& [file, kind] : {std::pair(fifo, "a FIFO"), std::pair(dir.path().toStdString(), "a folder")}) {
    // The template is reopened on every pass, so each bitmap assignment starts from a fresh open.
    engine.open(logo);
    engine.setBitmapFile("P", "Bitmap1", file);
    try {
      engine.layout();
      ADD_FAILURE() << kind << " read as a picture";
    } catch (const report::EngineError& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::string("not a regular file (") + kind + ")"));
    }
  }
}

// libpng's complaint about a damaged PNG went to standard error beside our own line.
TEST_F(HostileRun, ADamagedPictureIsOneErrorAndNothingOnStandardError) {
  // The explicit length of 33 keeps the embedded zero bytes, which the char* constructor would
  // stop at. The padding after it gives libpng data to read past the header.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0\xde\xad\xbe\xef", 33);
  png += std::string(64, 'x');
  const std::string path = writeFile(dir, "roto.png", png);
  engine.open(writeFile(dir, "logo.xml", oneText(R"(<image name="Bitmap1" w="10" h="10"/>)")));
  engine.setBitmapFile("P", "Bitmap1", path);
  ::testing::internal::CaptureStderr();
  std::string error;
  try {
    engine.layout();
  } catch (const report::EngineError& e) {
    error = e.what();
  }
  // GetCapturedStderr ends the capture. The decoder's message must appear only inside the
  // exception text, never on the stream.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(error, HasSubstr("cannot read the picture " + path + " for bitmap \"Bitmap1\""));
  EXPECT_THAT(error, HasSubstr("(libpng error: IHDR: CRC error)"));
}

}  // namespace
}  // namespace tz::engine::test
