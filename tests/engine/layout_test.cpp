// Layout rules checked on the display list (no PDF needed): growth, page breaks,
// visibility, overflow, expansion and the fixed metrics the layout relies on.
#include "support.h"

#include "engine/layout.h"
#include "engine/qt_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tz::engine::test {
namespace {

using report::Column;
using report::ColumnType;

// Collects the text runs of one page in display-list order, skipping lines and other items. at()
// throws for a page past the end instead of reading out of bounds.
std::vector<const TextRun*> runs(const Document& doc, std::size_t page) {
  std::vector<const TextRun*> out;
  for (const Item& it : doc.pages.at(page).items)
    if (const auto* t = std::get_if<TextRun>(&it)) out.push_back(t);
  return out;
}

// Returns the first run whose whole text equals `text`, or nullptr. That is why callers assert
// non-null before dereferencing the result.
const TextRun* find(const Document& doc, std::size_t page, const QString& text) {
  for (const TextRun* r : runs(doc, page))
    if (r->text == text) return r;
  return nullptr;
}

// Each layout() call overwrites t.xml in the same folder and reopens it. Parameters and row
// sources set on `engine` therefore carry over between calls within one test.
class LayoutTest : public ::testing::Test {
 protected:
  // Writes the template and returns its display list, without producing any PDF.
  Document layout(const std::string& xml) {
    engine.open(writeFile(dir, "t.xml", xml));
    return engine.layout();
  }
  QTemporaryDir dir;
  QtEngine engine;
};

TEST(Expand, ReferencesEscapesAndUnknownNames) {
  const auto value = [](const QString& n) -> QString {
    if (n == "A") return "uno";
    if (n == "B_2") return "{dos}";
    // Echoing the whole name shows that expandText passes "col:" and "param:" names through with
    // their prefix intact.
    if (n.contains(':')) return "<" + n + ">";
    return {};
  };
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"{A}{B_2}", "uno{dos}"},     // values are not expanded again
      {"x {Nope} y", "x  y"},       // unset prints empty
      {"{{A}}", "{A}"},
      {"{ A}", "{ A}"},             // not a name: printed as written
      {"{A", "{A"},
      {"}", "}"},
      {"{1A}", "{1A}"},
      {"", ""},
      {"{col:A}|{param:B_2}", "<col:A>|<param:B_2>"},  // handed over with their prefix
      {"{col:}{param: A}{other:A}{col:1}", "{col:}{param: A}{other:A}{col:1}"},
  };
  // A name is a letter followed by letters, digits or underscores. Anything else inside braces, an
  // unclosed brace or a stray closing brace is printed as written, and "{{" is the escape for a
  // literal brace.
  for (const Case& c : cases) EXPECT_EQ(expandText(QString::fromUtf8(c.in), value), c.out) << c.in;
}

TEST_F(LayoutTest, MonospaceMetricsAreExactAndRightAlignmentUsesThem) {
  const Document doc = layout(R"(<report name="R" units="pt"><page name="P" margin="0">
    <block><text x="100" y="0" w="200" align="right" font-family="DejaVu Sans Mono" font-size="10">0123456789</text>
           <text x="100" y="20" w="200" align="center" font-family="DejaVu Sans Mono" font-size="10">0123456789</text></block>
  </page></report>)");
  const auto r = runs(doc, 0);
  ASSERT_EQ(r.size(), 2u);
  // DejaVu Sans Mono advances 1233/2048 em: ten digits at 10 pt are 60.2 pt wide.
  EXPECT_NEAR(r[0]->x, 300 - 60.205, 0.05);
  // Centred in the same box: 100 + (200 − 60.205)/2 ≈ 169.9.
  EXPECT_NEAR(r[1]->x, 100 + (200 - 60.205) / 2, 0.05);
}

TEST_F(LayoutTest, FractionalFontSizesAreMeasuredAtTheirSize) {
  // Not rounded to whole points: 7.5 pt is not measured as 8 pt, nor 6.4 pt as 6 pt.
  for (double size : {5.5, 6.4, 7.5, 8.5, 10.0}) {
    // Forty digits, right-aligned in a 400 pt box, so 400 − x is the measured width of the line.
    const Document doc = layout((R"(<report name="R" units="pt"><page name="P" margin="0"><block>
      <text x="0" y="0" w="400" align="right" font-family="DejaVu Sans Mono" font-size=")" +
                                 QString::number(size) + R"(">0123456789012345678901234567890123456789</text>
      </block></page></report>)").toStdString());
    const auto r = runs(doc, 0);
    ASSERT_EQ(r.size(), 1u);
    // Qt keeps advances in 1/64 of a device unit, 1/640 pt here.
    EXPECT_NEAR(400 - r[0]->x, 40 * size * 1233 / 2048, 40.0 / 640) << size;
  }
}

TEST_F(LayoutTest, LongUnwrappedLinesKeepTheirWidthOnBothSidesOfTheShapingLimit) {
  // Text is shaped large and scaled down, except a line too long for that to fit Qt's
  // fixed point: either way its width is its characters' advances.
  for (int chars : {4000, 4096, 4097, 60000}) {
    engine.open(writeFile(dir, "t.xml", R"(<report name="R" units="pt"><page name="P" margin="0"><block>
      <text x="0" y="0" w="17000" align="right" wrap="false" font-family="DejaVu Sans Mono" font-size="1">{A}</text>
    </block></page></report>)"));
    // The text comes in as a parameter, so its length can change per case without rewriting the
    // template.
    engine.setParam("A", std::string(chars, '7'));
    const Document doc = engine.layout();
    const auto r = runs(doc, 0);
    ASSERT_EQ(r.size(), 1u) << chars;
    EXPECT_EQ(r[0]->text.size(), chars);
    // At 1 pt each character advances 1233/2048 ≈ 0.602 pt. For 60000 characters the run starts
    // about 36123 pt left of the right edge, with a tolerance of 60000/640 ≈ 94 pt.
    EXPECT_NEAR(17000 - r[0]->x, chars * 1233.0 / 2048, chars / 640.0) << chars;
  }
  // A box over 8,192 em wide is the same limit for wrapped lines: each one is full.
  engine.open(writeFile(dir, "t.xml", R"(<report name="R" units="pt"><page name="P" margin="0"><block>
    <text x="0" y="0" w="17000" wrap="anywhere" font-family="DejaVu Sans Mono" font-size="1">{A}</text>
  </block></page></report>)"));
  engine.setParam("A", std::string(60000, '7'));
  const Document wrapped = engine.layout();
  const auto r = runs(wrapped, 0);
  // At its own size (10 device units) the advance is kept to 1/64 of a unit: 0.1 % off.
  const double perLine = 17000 / (1233.0 / 2048);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[0]->text.size(), perLine, perLine / 500);
  EXPECT_EQ(r[1]->text.size(), r[0]->text.size());
  // No character is lost or duplicated across the three wrapped lines.
  EXPECT_EQ(r[0]->text.size() * 2 + r[2]->text.size(), 60000);
}

TEST_F(LayoutTest, TabsMoveToStopsEveryThreeFontSizes) {
  engine.open(writeFile(dir, "t.xml", R"(<report name="R" units="pt"><page name="P" margin="0"><block>
    <text x="5" y="0" w="300" font-size="7">{A}</text><text x="5" y="50" w="300" font-size="7" wrap="false">{A}</text>
  </block></page></report>)"));
  // "\r\n" ends a line and each tab moves to the next stop. At 7 pt the stops fall every 21 pt
  // from the box's left edge, so the expected offsets of 42 and 84 are the second and fourth
  // stops.
  engine.setParam("A", "Dias : 2\tTipo : Dobles\r\nHoras Extra : 4\t\tImporte");
  const Document doc = engine.layout();
  std::vector<std::pair<QString, double>> got;
  for (const TextRun* r : runs(doc, 0)) got.emplace_back(r->text, r->x);
  const std::vector<std::pair<QString, double>> want = {{"Dias : 2", 5}, {"Tipo : Dobles", 5 + 42},
                                                        {"Horas Extra : 4", 5}, {"Importe", 5 + 84}};
  // Both boxes, wrapped and unwrapped, must give the same four runs at the same x positions. That
  // is why `want` is indexed modulo its size.
  ASSERT_EQ(got.size(), 2 * want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, want[i % want.size()].first);
    EXPECT_NEAR(got[i].second, want[i % want.size()].second, 0.01) << got[i].first.toStdString();
  }
}

TEST_F(LayoutTest, RowNamesAreColumnsTheSourceDeclaresElseParametersUnlessPrefixed) {
  // A 2.x concept row has no Descuento column: {Descuento} falls back to the document's
  // discount, {col:Descuento} prints empty.
  TableSource src({{"Descripcion", ColumnType::String, 10, "", ""}, {"importe", ColumnType::String, 10, "", ""}},
                  {{"Tornillo", "10.00"}});
  // Registered before open(), so the dataview's connection "conn" can be resolved when the
  // template is laid out.
  engine.registerRowSource("conn", &src);
  engine.open(writeFile(dir, "t.xml", R"(<report name="R" units="pt"><dataview name="D" connection="conn"/>
    <page name="P" margin="0"><band dataview="D"><row>
      <text name="a" y="0" w="200">1 {Importe}</text>
      <text y="20" w="200">2 {Descuento}</text>
      <text y="40" w="200">3 [{col:Descuento}]</text>
      <text y="60" w="200">4 {param:Importe}</text>
      <text y="80" w="200">5 {col:IMPORTE} {param:Descripcion}</text>
      <text y="100" w="200" if="col:Descuento">6 oculto</text>
      <text y="120" w="200" if="Descuento">7 visible</text>
      <text y="140" w="200" unless="param:Importe">8 oculto</text>
    </row></band>
    <block><text w="200">9 [{col:Importe}] {Importe}</text></block></page></report>)"));
  // Parameters named like the columns show which one wins. Column names match regardless of case:
  // {Importe} and {col:IMPORTE} both read the source's "importe". A name with no matching column
  // falls back to the parameter. An if on col:Descuento hides its line, because no such column
  // exists.
  engine.setParam("Importe", "P-IMPORTE");
  engine.setParam("Descuento", "P-DESCUENTO");
  engine.setParam("Descripcion", "P-DESCRIPCION");
  const Document doc = engine.layout();
  EXPECT_EQ(doc.pageText(0).toStdString(),
            "1 10.00\n2 P-DESCUENTO\n3 []\n4 P-IMPORTE\n5 10.00 P-DESCRIPCION\n7 visible\n9 [] P-IMPORTE");
}

TEST_F(LayoutTest, MemoRowsGrowAndPushTheNextRowDown) {
  // The memo in the second row mixes "\r\n" and a bare "\n". Both must break lines, giving four
  // lines in one row.
  TableSource src({{"Descripcion", ColumnType::Memo, 1, "", ""}, {"Importe", ColumnType::String, 16, "", ""}},
                  {{"uno", "1.00"}, {"dos\r\nlinea 2\r\nlinea 3\nlinea 4", "2.00"}, {"tres", "3.00"}});
  engine.registerRowSource("conn", &src);
  const Document doc = layout(R"(<report name="R"><dataview name="D" connection="conn"/>
    <page name="P"><band dataview="D"><row height="5">
      <text x="0" y="0" w="80">{Descripcion}</text><text x="100" y="0" w="20" align="right">{Importe}</text>
      <line x="90" y="0" w="0" h="fill"/>
    </row></band></page></report>)");
  const TextRun* one = find(doc, 0, "1.00");
  const TextRun* two = find(doc, 0, "2.00");
  const TextRun* line4 = find(doc, 0, "linea 4");
  const TextRun* three = find(doc, 0, "tres");
  ASSERT_TRUE(one && two && line4 && three);
  // The pitch is measured from the layout itself instead of being assumed. It must exceed the 5 mm
  // (≈ 14.17 pt) row height for the row to need to grow.
  const double lineHeight = find(doc, 0, "linea 2")->top - two->top;
  EXPECT_GT(lineHeight, 5);
  // 5 mm is 5 × 72/25.4 ≈ 14.17 pt. A one-line row is not stretched to the memo's height.
  EXPECT_NEAR(two->top - one->top, 5 * 72 / 25.4, 0.01);     // the first row keeps its height
  EXPECT_NEAR(line4->top - two->top, 3 * lineHeight, 0.01);  // four lines, one memo value
  EXPECT_GE(three->top, line4->bottom - 0.01);               // the next row starts below them
  // The rule with h="fill" spans the grown row.
  std::vector<double> ruleHeights;
  // One rule per row, because each row carries one h="fill" line.
  for (const Item& it : doc.pages[0].items)
    if (const auto* l = std::get_if<LineRun>(&it)) ruleHeights.push_back(l->b.y() - l->a.y());
  ASSERT_EQ(ruleHeights.size(), 3u);
  EXPECT_NEAR(ruleHeights[0], 5 * 72 / 25.4, 0.01);
  // The second rule must cover all four memo lines, so fill is resolved after the row has grown.
  EXPECT_GE(ruleHeights[1], 4 * lineHeight - 0.01);
}

TEST_F(LayoutTest, ARowTallerThanAPageContinuesOnTheNextPageWithoutLosingLines) {
  // A memo of 8193 characters, as long as the modules hand over: 240 numbered lines.
  std::string memo;
  for (int i = 0; i < 240; ++i) {
    char buf[40];
    // Each line is 33 characters including "\r\n", so 240 lines make 7920 characters.
    std::snprintf(buf, sizeof buf, "L%03d lorem ipsum dolor sit amet\r\n", i);
    memo += buf;
  }
  // Padding to 8193 adds 273 'x' characters after the last line break. They form a trailing line
  // that does not start with 'L', so the numbered-line check skips it.
  memo.resize(8193, 'x');
  TableSource src({{"Descripcion", ColumnType::Memo, 1, "", ""}}, {{"antes"}, {memo}, {"despues"}});
  engine.registerRowSource("conn", &src);
  const Document doc = layout(R"(<report name="R"><dataview name="D" connection="conn"/>
    <page name="P" paper="letter" margin="10mm"><header height="10"><text w="100">CABECERA</text></header>
      <band dataview="D"><header height="5"><text w="50">COLUMNAS</text></header>
        <row height="5"><rect x="0" y="0" w="195.9" h="fill" stroke="gray"/><text x="1" y="0" w="150">{Descripcion}</text></row>
      </band><block height="5"><text w="50">RESUMEN</text></block></page></report>)");
  ASSERT_GE(doc.pages.size(), 3u);
  // Counts numbered lines across all pages in order. A line lost or repeated at a page break shows
  // up as a mismatch with `next`.
  int next = 0;
  for (std::size_t p = 0; p < doc.pages.size(); ++p) {
    EXPECT_NE(find(doc, p, "CABECERA"), nullptr) << p;
    EXPECT_NE(find(doc, p, "COLUMNAS"), nullptr) << p;
    double lastTop = -1;
    for (const TextRun* r : runs(doc, p)) {
      if (!r->text.startsWith('L')) continue;
      EXPECT_EQ(r->text.mid(1, 3).toInt(), next) << "page " << p;
      ++next;
      EXPECT_GT(r->top, lastTop);
      lastTop = r->top;
      // 10 mm is about 28.35 pt, so 28.3 leaves a small slack above the margin.
      EXPECT_LE(r->bottom, doc.pages[p].size.height() - 28.3);  // inside the bottom margin
    }
  }
  // All 240 numbered lines were found, in order, across the pages.
  EXPECT_EQ(next, 240);
  EXPECT_NE(find(doc, doc.pages.size() - 1, "RESUMEN"), nullptr);
  EXPECT_NE(find(doc, doc.pages.size() - 1, "despues"), nullptr);
}

TEST_F(LayoutTest, VisibilityFollowsEmptyAndNonEmptyParameters) {
  const std::string xml = R"(<report name="R"><page name="P">
    <block if="Moneda"><text w="50">MONEDA {Moneda}</text></block>
    <block unless="Moneda"><text w="50">PESOS</text></block>
    <block><text w="50" if="TipoCambio">TC {TipoCambio}</text><text w="50" unless="TipoCambio">SIN TC</text></block>
    <block><text w="50">FIN</text></block>
  </page></report>)";
  engine.open(writeFile(dir, "t.xml", xml));
  // No parameter is set yet, which counts as empty: only the `unless` block and the `unless`
  // element show.
  const Document pesos = engine.layout();
  EXPECT_EQ(pesos.pageText(0), "PESOS\nSIN TC\nFIN");
  engine.setParam("Moneda", "(USD)");
  engine.setParam("TipoCambio", "17.50");
  // Setting both parameters flips every if and unless on the same opened template.
  const Document usd = engine.layout();
  EXPECT_EQ(usd.pageText(0), "MONEDA (USD)\nTC 17.50\nFIN");
  // A hidden block takes no room: either first block starts at the top of the body, and
  // the blocks after them start at the same place.
  EXPECT_DOUBLE_EQ(find(pesos, 0, "PESOS")->top, find(usd, 0, "MONEDA (USD)")->top);
  EXPECT_DOUBLE_EQ(find(pesos, 0, "FIN")->top, find(usd, 0, "FIN")->top);
}

TEST_F(LayoutTest, FormatAppliesToEveryValueNotToTheLiteralText) {
  TableSource src({{"Importe", ColumnType::String, 10, "", ""}}, {{"1160"}, {"-0.5"}, {"no es numero"}});
  engine.registerRowSource("conn", &src);
  // The format applies only to expanded values. "1000" in the literal text stays as written, an
  // empty value stays empty, and a value that is not a number prints unchanged.
  engine.open(writeFile(dir, "t.xml", R"(<report name="R"><dataview name="D" connection="conn"/><page name="P">
    <block><text w="150" format="money">Total 1000: {Total} ({Descuento})</text></block>
    <block><text w="150" format="date">{Fecha}</text></block>
    <band dataview="D"><row><text w="150" format="number:2">{Importe}</text></row></band>
  </page></report>)"));
  engine.setParam("Total", "1234567.5");
  engine.setParam("Fecha", "2023-05-01T10:20:30");
  const Document d = engine.layout();
  // format="money" groups thousands and adds two decimals and a currency sign. "date" turns the
  // ISO 'T' into a space. "number:2" gives two decimals with grouping, so -0.5 prints as -0.50.
  EXPECT_EQ(d.pageText(0), "Total 1000: $ 1,234,567.50 ()\n2023-05-01 10:20:30\n1,160.00\n-0.50\nno es numero");
}

TEST_F(LayoutTest, HiddenElementsTakeNoRoomInBlocksRowsHeadersAndFooters) {
  // A hidden element far down must not make its block, row, page header or footer taller;
  // shown, it does.
  TableSource src({{"Descripcion", ColumnType::String, 10, "", ""}, {"Extra", ColumnType::String, 10, "", ""}},
                  {{"uno", ""}, {"dos", "x"}, {"tres", ""}});
  engine.registerRowSource("conn", &src);
  engine.open(writeFile(dir, "t.xml", R"(<report name="R" units="pt"><dataview name="D" connection="conn"/>
    <page name="P" margin="0">
      <header height="10"><text w="50">CAB</text><text y="200" w="50" if="Alto">ALTO</text></header>
      <footer height="10"><text w="50">PIE</text><rect y="100" w="50" h="10" if="Alto"/></footer>
      <block height="12"><text w="50">A</text><text y="100" w="50" if="Nada">NADA</text>
        <line y="300" w="50" h="0" unless="Siempre"/></block>
      <block height="12"><text w="50">B</text></block>
      <band dataview="D"><row height="12"><text w="50">{Descripcion}</text><text y="40" w="50" if="Extra">EXTRA</text></row></band>
      <block height="12"><text w="50">C</text></block>
    </page></report>)"));
  engine.setParam("Siempre", "1");
  // Only Siempre is set, so the unless="Siempre" line at y 300 is hidden as well.
  const Document hidden = engine.layout();
  struct Case {
    const char* text;
    double top;
  } cases[] = {{"A", 10}, {"B", 22}, {"uno", 34}, {"dos", 46}};
  for (const Case& c : cases) {
    const TextRun* r = find(hidden, 0, c.text);
    ASSERT_NE(r, nullptr) << c.text;
    EXPECT_NEAR(r->top, c.top, 0.01) << c.text;
  }
  // The row that shows its extra line grows to it; the others keep their height.
  const TextRun* extra = find(hidden, 0, "EXTRA");
  ASSERT_NE(extra, nullptr);
  // EXTRA sits 40 pt into the row that starts at 46.
  EXPECT_NEAR(extra->top, 86, 0.01);
  EXPECT_NEAR(find(hidden, 0, "tres")->top, extra->bottom, 0.01);
  // The tres row keeps its 12 pt, so C starts 12 below the grown row's end.
  EXPECT_NEAR(find(hidden, 0, "C")->top, extra->bottom + 12, 0.01);
  const TextRun* pie = find(hidden, 0, "PIE");
  ASSERT_NE(pie, nullptr);
  // The footer keeps its declared 10 pt while its rectangle is hidden.
  EXPECT_NEAR(pie->top, hidden.pages[0].size.height() - 10, 0.01);

  engine.setParam("Alto", "si");
  engine.setParam("Nada", "algo");
  const Document shown = engine.layout();
  EXPECT_NEAR(find(shown, 0, "A")->top, 200, 0.01);
  EXPECT_GE(find(shown, 0, "B")->top, find(shown, 0, "NADA")->bottom - 0.01);
  // Shown, the rectangle at y 100 with h 10 makes the footer 110 pt tall.
  EXPECT_NEAR(find(shown, 0, "PIE")->top, shown.pages[0].size.height() - 110, 0.01);
}

TEST_F(LayoutTest, LinePitchIsTheFontsOwnFractionalLineSpacing) {
  // Liberation Sans: ascent 1854, descent 434 and line gap 67 units of 2048.
  const double ratio = (1854.0 + 434 + 67) / 2048;
  for (double size : {5.0, 6.0, 7.5, 8.0, 9.0, 11.0}) {
    const QString sz = QString::number(size);
    const Document doc = layout((R"(<report name="R" units="pt"><page name="P" margin="0">
      <block><text w="300" font-size=")" + sz + R"(">uno
dos
tres</text></block><block><text w="300">SIGUE</text></block></page></report>)").toStdString());
    const TextRun* one = find(doc, 0, "uno");
    const TextRun* three = find(doc, 0, "tres");
    ASSERT_TRUE(one && three);
    EXPECT_NEAR(three->top - one->top, 2 * size * ratio, 0.01) << size;
    // The baseline sits one ascent below the run's top, 1854/2048 of the size.
    EXPECT_NEAR(one->baseline - one->top, size * 1854 / 2048, 0.01) << size;
    // The second block starts right after the three lines of the first, since margin 0 puts the
    // body at 0.
    EXPECT_NEAR(find(doc, 0, "SIGUE")->top, 3 * size * ratio, 0.01) << size;
  }
}

TEST_F(LayoutTest, AClippedBoxNeverDropsItsOnlyLine) {
  // 8 pt lines are 9.2 pt: a 3.4 mm box (9.6 pt) holds one; a 2 mm box holds none, and
  // still prints its first line, cut at the box.
  struct Case {
    const char* h;
    const char* wrap;
    bool cut;
  } cases[] = {{"3.4mm", "true", false}, {"3.4mm", "false", false}, {"2mm", "true", true}, {"2mm", "false", true}};
  for (const Case& c : cases) {
    const Document doc = layout(std::string(R"(<report name="R"><page name="P" margin="0">
      <block><text x="10" y="10" w="60" font-size="8" overflow="clip" h=")") + c.h + R"(" wrap=")" + c.wrap +
                                R"(">Primera linea del texto que no cabe en dos</text></block></page></report>)");
    const auto r = runs(doc, 0);
    // Whether the text wraps or not, and whether the box holds a line or not, exactly one line is
    // printed.
    ASSERT_EQ(r.size(), 1u) << c.h << " " << c.wrap;
    EXPECT_TRUE(r[0]->text.startsWith("Primera")) << c.h;
    // The box top is 10 mm ≈ 28.35 pt. In the cut cases the clip ends at 28.35 + 5.67 ≈ 34.02.
    const double boxTop = 10 * 72 / 25.4;
    if (c.cut) {
      EXPECT_FALSE(r[0]->clip.isNull()) << c.h << " " << c.wrap;
      EXPECT_NEAR(r[0]->clip.bottom(), boxTop + 2 * 72 / 25.4, 0.01);
    }
  }
}

TEST_F(LayoutTest, OverflowModesGrowClipOrShrink) {
  const std::string lorem = "uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce";
  const Document doc = layout(R"(<report name="R" units="pt"><page name="P" margin="0">
    <block><text name="g" x="0" y="0" w="60" h="12">)" + lorem + R"(</text></block>
    <block><text x="0" y="0" w="60">DESPUES</text></block>
    <block><text x="0" y="0" w="60" h="12" overflow="clip">)" + lorem + R"(</text></block>
    <block><text x="0" y="0" w="150" h="12" overflow="shrink" font-size="9">)" + lorem + R"(</text></block>
  </page></report>)");
  // The four boxes are told apart by position and font size. Runs above DESPUES come from the
  // growing box. Runs below it are either the clipped box, at its unchanged size, or the shrunk
  // box, below its 9 pt.
  const auto all = runs(doc, 0);
  // grow: several lines, and the next block moved below them
  int grown = 0;
  const TextRun* after = find(doc, 0, "DESPUES");
  ASSERT_NE(after, nullptr);
  for (const TextRun* r : all)
    if (r->top < after->top) ++grown;
  EXPECT_GT(grown, 2);
  // clip: one line only; shrink: everything in a smaller font within 12 pt
  std::vector<const TextRun*> clipped, shrunk;
  for (const TextRun* r : all) {
    if (r->top <= after->top) continue;
    (doc.fonts[r->font].size < 9 ? shrunk : clipped).push_back(r);
  }
  EXPECT_EQ(clipped.size(), 1u);
  ASSERT_FALSE(shrunk.empty());
  QString shrunkText;
  for (const TextRun* r : shrunk) shrunkText += r->text;
  // Spaces are removed before comparing, so only where lines break may differ from the source
  // text.
  EXPECT_EQ(shrunkText.simplified().remove(' '), QString::fromStdString(lorem).remove(' '));
  EXPECT_LE(shrunk.back()->bottom - shrunk.front()->top, 12.01);
}

TEST_F(LayoutTest, ShrinkFindsTheLargestFittingSizeAndNeverLosesText) {
  const std::string name = "COMERCIALIZADORA INTERNACIONAL DEL BAJIO SA DE CV";
  const std::string lorem = "uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce "
                            "quince dieciseis diecisiete dieciocho diecinueve veinte";
  struct Case {
    const char* what;
    std::string text;
    // Box size and wrapping in points, matched by the boxH lookup further down.
    const char* attrs;     // box and wrapping, in points
    // Bounds the chosen size must fall within. Equal bounds pin one exact size.
    double minSize, maxSize;
    bool oneLine;
    bool grows;            // does not fit even at the minimum: the box grows
  } cases[] = {
      {"fits as it is", "RFC: CBA010203XY1", R"(w="150" h="12" wrap="false")", 9, 9, true, false},
      {"one line, narrower font", name, R"(w="150" h="12" wrap="false")", 4.0, 8.9, true, false},
      {"wrapped into the height", lorem, R"(w="150" h="24")", 4.0, 8.9, false, false},
      {"minimum given", name, R"(w="150" h="12" wrap="false" min-font-size="6.5")", 6.5, 6.5, false, true},
      {"too long at the minimum, unwrapped", lorem + " " + lorem, R"(w="60" h="10" wrap="false")", 4, 4, false, true},
      {"too long at the minimum, wrapped", lorem + " " + lorem, R"(w="60" h="10")", 4, 4, false, true},
  };
  for (const Case& c : cases) {
    const Document doc = layout(std::string(R"(<report name="R" units="pt"><page name="P" margin="0">
      <block height="5"><text x="10" y="0" font-size="9" overflow="shrink" )") + c.attrs + ">" + c.text +
                                R"(</text></block><block><text w="50">DESPUES</text></block></page></report>)");
    const TextRun* after = find(doc, 0, "DESPUES");
    ASSERT_NE(after, nullptr) << c.what;
    QString printed;
    std::set<double> tops;
    // Records the size of the last run and the lowest bottom of the shrunk text.
    double size = 0, bottom = 0;
    for (const TextRun* r : runs(doc, 0)) {
      if (r == after) continue;
      printed += r->text;
      tops.insert(r->top);
      size = doc.fonts[r->font].size;
      bottom = std::max(bottom, r->bottom);
      // Any clip must still contain the run's left edge over its full height, so no printed line
      // is clipped away.
      EXPECT_TRUE(r->clip.isNull() || r->clip.contains(QRectF(r->x, r->top, 1, r->bottom - r->top))) << c.what;
    }
    EXPECT_EQ(printed.remove(' '), QString::fromStdString(c.text).remove(' ')) << c.what;
    EXPECT_GE(size, c.minSize - 1e-9) << c.what;
    EXPECT_LE(size, c.maxSize + 1e-9) << c.what;
    // Sizes are searched in steps of 0.1 pt, so size × 10 must be a whole number.
    EXPECT_NEAR(size * 10, std::round(size * 10), 1e-6) << c.what;  // whole tenths of a point
    if (c.oneLine) {
      EXPECT_EQ(tops.size(), 1u) << c.what;
    }
    // Recovers the box height from the attribute string, defaulting to 12.
    const double boxH = QString(c.attrs).contains("h=\"24\"") ? 24 : QString(c.attrs).contains("h=\"10\"") ? 10 : 12;
    // At the minimum size the text still does not fit, so the box grows and pushes DESPUES below
    // it. Otherwise DESPUES starts at the box height, which exceeds the block's declared height of
    // 5.
    if (c.grows) {
      EXPECT_GT(bottom, boxH) << c.what;
      EXPECT_GE(after->top, bottom - 0.01) << c.what;
    } else {
      EXPECT_LE(bottom, boxH + 0.01) << c.what;
      EXPECT_NEAR(after->top, boxH, 0.01) << c.what;
    }
  }
}

TEST_F(LayoutTest, ShrunkOneLineTextIsTheWidestThatFits) {
  // One tenth of a point larger would not fit the 150 pt box any more.
  const Document doc = layout(R"(<report name="R" units="pt"><page name="P" margin="0"><block>
    <text w="150" h="12" wrap="false" overflow="shrink" font-size="9" font-family="DejaVu Sans Mono">COMERCIALIZADORA INTERNACIONAL DEL BAJIO</text>
  </block></page></report>)");
  const auto r = runs(doc, 0);
  ASSERT_EQ(r.size(), 1u);
  // 40 characters of 1233/2048 em: the size is the largest whole tenth with 40 * 0.602 * size <= 150.
  const double perPoint = 40 * 1233.0 / 2048;
  EXPECT_NEAR(doc.fonts[r[0]->font].size, std::floor(150 / perPoint * 10) / 10, 1e-9);
}

TEST_F(LayoutTest, LongTokensBreakAtTheBoxEdgeAndAnywhereFillsEveryLine) {
  // DejaVu Sans Mono at 10 pt: 6.02 pt a character, so a 120 pt box holds 19 of them.
  const int perLine = static_cast<int>(120 / (10 * 1233.0 / 2048));
  std::string seal;  // base64 with the '/' and '+' where word wrapping may break
  // Each piece is 11 characters with a '/' or '+' inside. Sixteen pieces give 176 characters, the
  // first length of at least 170.
  for (int i = 0; seal.size() < 170; ++i) seal += "Ab3x" + std::string(i % 3 == 0 ? "/" : "+") + "Kq9Zt0";
  struct Case {
    const char* wrap;
    std::string text;
    bool full;  // every line but the last holds perLine characters
  } cases[] = {
      {"anywhere", seal, true},
      {"anywhere", "SELLO: " + seal, true},
      {"true", std::string(150, 'Q'), true},        // no break opportunity at all
      {"true", "SELLO: " + seal, false},            // at '/' and '+', never past the edge
      {"true", "uno " + std::string(60, 'W') + " dos", false},
  };
  for (const Case& c : cases) {
    const Document doc = layout(std::string(R"(<report name="R" units="pt"><page name="P" margin="0"><block>
      <text x="0" y="0" w="120" font-family="DejaVu Sans Mono" font-size="10" wrap=")") + c.wrap + R"(">)" +
                                c.text + "</text></block></page></report>");
    const auto r = runs(doc, 0);
    ASSERT_GT(r.size(), 1u) << c.wrap << " " << c.text;
    QString joined;
    for (std::size_t i = 0; i < r.size(); ++i) {
      const QString line = r[i]->text;
      joined += line;
      // trimmed() ignores spaces left at a break, so only visible characters count against the
      // width.
      EXPECT_LE(line.trimmed().size(), perLine) << c.wrap << " line " << i << ": " << line.toStdString();
      if (c.full && i + 1 < r.size()) {
        EXPECT_EQ(line.size(), perLine) << c.wrap << " line " << i;
      }
    }
    // Spaces are dropped before comparing, so a space eaten at a line break does not count as lost
    // text.
    EXPECT_EQ(joined.remove(' '), QString::fromStdString(c.text).remove(' ')) << c.wrap;
  }
}

TEST_F(LayoutTest, PageNumbersInTheBodyAreTheFinalOnes) {
  // 120 rows of 6 mm are more than one sheet holds, so the closing block lands on a later page.
  TableSource src = conceptSource(120);
  engine.registerRowSource("conn", &src);
  const Document doc = layout(R"(<report name="R"><dataview name="D" connection="conn"/>
    <page name="P"><band dataview="D"><row height="6"><text w="100">{Descripcion}</text></row></band>
    <block><text w="100">Fin en la hoja {PageNumber} de {PageCount}</text></block></page></report>)");
  ASSERT_GE(doc.pages.size(), 2u);
  const QString n = QString::number(doc.pages.size());
  // The last page must show its own number and the total, here the same value, in the final text
  // and not in some earlier count.
  EXPECT_NE(find(doc, doc.pages.size() - 1, "Fin en la hoja " + n + " de " + n), nullptr);
}

TEST_F(LayoutTest, BandWithoutRowsPrintsNeitherHeaderNorRowsOnlyItsEmptySection) {
  struct Case {
    int rows;
    const char* empty;
    const char* text;
  } cases[] = {
      {0, "<empty><text w=\"100\">Sin conceptos</text></empty>", "ANTES\nSin conceptos\nDESPUES"},
      {0, "", "ANTES\nDESPUES"},
      {1, "<empty><text w=\"100\">Sin conceptos</text></empty>", "ANTES\nCabecera\nArticulo 1\nDESPUES"},
  };
  for (const Case& c : cases) {
    // A fresh source per case replaces the one registered under "conn" before.
    TableSource src = conceptSource(c.rows);
    engine.registerRowSource("conn", &src);
    const Document doc = layout(std::string(R"(<report name="R" units="pt"><dataview name="D" connection="conn"/>
      <page name="P" margin="0"><block height="20"><text w="100">ANTES</text></block>
        <band dataview="D"><header height="20"><text w="100">Cabecera</text></header>
        <row height="20"><text w="100">{Descripcion}</text></row>)") + c.empty + R"(</band>
        <block><text w="100">DESPUES</text></block></page></report>)");
    EXPECT_EQ(doc.pageText(0).toStdString(), c.text) << c.rows << c.empty;
    // Without rows and <empty>, the band takes no room either.
    if (std::string(c.empty).empty()) {
      // With margin 0, ANTES's 20 pt block ends at 20 and DESPUES starts right there.
      EXPECT_NEAR(find(doc, 0, "DESPUES")->top, 20, 0.01);
    }
  }
}

// first-row="4" starts the band at the fourth row. With two or three rows none are left, so the
// header and the empty section are skipped too.
TEST_F(LayoutTest, FirstRowSkipsTheRowsPrintedElsewhereAndAllOfTheBandWhenNoneAreLeft) {
  struct Case {
    int rows;
    const char* text;
  } cases[] = {
      {2, "ANTES\nDESPUES"},  // no header, no <empty> section: those rows printed elsewhere
      {3, "ANTES\nDESPUES"},
      {5, "ANTES\nCabecera\nArticulo 4\nArticulo 5\nDESPUES"},
  };
  for (const Case& c : cases) {
    TableSource src = conceptSource(c.rows);
    engine.registerRowSource("conn", &src);
    const Document doc = layout(R"(<report name="R" units="pt"><dataview name="D" connection="conn"/>
      <page name="P" margin="0"><block height="20"><text w="100">ANTES</text></block>
        <band dataview="D" first-row="4"><header height="20"><text w="100">Cabecera</text></header>
        <row height="20"><text w="100">{Descripcion}</text></row>
        <empty><text w="100">Sin conceptos</text></empty></band>
        <block><text w="100">DESPUES</text></block></page></report>)");
    EXPECT_EQ(doc.pageText(0).toStdString(), c.text) << c.rows;
  }
}

TEST_F(LayoutTest, KeepWithNextMovesBlocksToTheSheetOfWhatFollows) {
  // A 200 pt body; "A" leaves 50 pt on the first sheet.
  const auto block = [](const char* text, int h, const char* attrs = "") {
    return std::string("<block height=\"") + std::to_string(h) + "\" " + attrs + "><text w=\"100\">" + text +
           "</text></block>";
  };
  const std::string keep = R"(keep-with-next="true")";
  const std::string band = R"(<band dataview="D"><header height="20"><text w="100">CAB</text></header>
      <row height="20"><text w="100">{Descripcion}</text></row></band>)";
  struct Case {
    const char* what;
    int rows;
    std::string body;                                // after block A
    std::vector<std::pair<const char*, int>> pages;  // text -> sheet
  } cases[] = {
      {"not kept", 0, block("T", 20) + block("B", 40), {{"T", 0}, {"B", 1}}},
      {"kept", 0, block("T", 20, keep.c_str()) + block("B", 40), {{"T", 1}, {"B", 1}}},
      {"kept, both fit", 0, block("T", 20, keep.c_str()) + block("B", 20), {{"T", 0}, {"B", 0}}},
      {"chain", 0, block("T", 20, keep.c_str()) + block("U", 20, keep.c_str()) + block("B", 20),
       {{"T", 1}, {"U", 1}, {"B", 1}}},
      {"over a hidden block", 0, block("T", 20, keep.c_str()) + block("H", 5, R"(if="Nada")") + block("B", 40),
       {{"T", 1}, {"B", 1}}},
      {"with a band's header and first row", 3, block("T", 20, keep.c_str()) + band,
       {{"T", 1}, {"CAB", 1}, {"Articulo 1", 1}}},
      {"over a band without rows", 0, block("T", 20, keep.c_str()) + band + block("B", 40), {{"T", 1}, {"B", 1}}},
      {"with a block that breaks before", 0, block("T", 10, keep.c_str()) + block("B", 10, R"(break-before="true")"),
       {{"T", 1}, {"B", 1}}},
      {"last on the page", 0, block("T", 20, keep.c_str()), {{"T", 0}}},
  };
  for (const Case& c : cases) {
    TableSource src = conceptSource(c.rows);
    engine.registerRowSource("conn", &src);
    // The custom page is 200 pt tall with margin 0. Block A takes 150, leaving 50. T plus what
    // follows it must fit in those 50, otherwise T moves to the next sheet: 20 + 40 = 60 moves it,
    // 20 + 20 = 40 keeps it. Hidden blocks and bands without rows are skipped when finding what
    // follows. A following break-before also takes T along.
    const Document doc = layout(R"(<report name="R" units="pt"><dataview name="D" connection="conn"/>
      <page name="P" paper="custom" width="300" height="200" margin="0">)" + block("A", 150) + c.body +
                                "</page></report>");
    for (const auto& [text, page] : c.pages) {
      // Records the last sheet that shows the text; it stays -1 if the text appears on none.
      int found = -1;
      for (std::size_t k = 0; k < doc.pages.size(); ++k)
        if (find(doc, k, text)) found = static_cast<int>(k);
      EXPECT_EQ(found, page) << c.what << ": " << text;
    }
  }
}

TEST_F(LayoutTest, RichTextCellsLineUpInMonospace) {
  const QString base =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2058{\\fonttbl{\\f0\\fnil\\fcharset0 Monospac821 BT;}}"
      "\\viewkind4\\uc1\\pard\\f0\\fs18 ";
  // Pads each cell to 33 characters, so in a monospace font the second cell of each line starts at
  // column 33.
  auto pad = [](QString s) { return s.leftJustified(33, ' '); };
  engine.open(writeFile(dir, "t.xml", R"(<report name="R"><page name="CartaPorte" margin="10mm">
    <block><richtext x="0" w="195.9">{Mercancia}</richtext></block></page></report>)"));
  // RTF sizes are in half points: \fs25 is 12.5 pt and \fs18 is 9 pt. The font table names a
  // monospace family, and the expected runs use DejaVu Sans Mono.
  engine.setParam("Mercancia", (base + "\\cf2\\fs25\\b MERCANCIA\\b0\\cf1\\fs18\\par " +
                                pad("Cantidad: 10") + pad("Clave Unidad: H87") + "Unidad: Pieza\\par " +
                                pad("Peso en Kg: 1500.5") + pad("Moneda: MXN") + "Valor: $ 1.00\\par ")
                                   .toStdString());
  const Document doc = engine.layout();
  const TextRun* title = find(doc, 0, "MERCANCIA");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(doc.fonts[title->font].bold);
  EXPECT_EQ(doc.fonts[title->font].size, 12.5);
  EXPECT_EQ(title->color, QColor(0x1f, 0x3f, 0x77));
  std::vector<const TextRun*> cells;
  for (const TextRun* r : runs(doc, 0))
    if (r != title) cells.push_back(r);
  // The padded cells of one line stay in a single run, so indexOf gives their column positions.
  ASSERT_EQ(cells.size(), 2u);  // one run per line
  EXPECT_EQ(doc.fonts[cells[0]->font].family, "DejaVu Sans Mono");
  EXPECT_EQ(doc.fonts[cells[0]->font].size, 9);
  EXPECT_EQ(cells[0]->text.indexOf("Clave Unidad"), 33);
  EXPECT_EQ(cells[1]->text.indexOf("Moneda"), 33);
  // The first cell line starts at or below the bottom of the title.
  EXPECT_GT(cells[0]->top, title->bottom - 0.01);
}

}  // namespace
}  // namespace tz::engine::test
