// The rich-text subset of the transport complement texts.
#include "engine/rtf.h"

#include <gtest/gtest.h>

namespace tz::engine {
namespace {

// The preamble closes its font-table group but leaves the outer {\rtf1 group open, so the cases
// built on it also test text that ends inside an unclosed group. \fs counts half-points: \fs18
// shows as size 9 and \fs25 as 12.5 in the expected marks.
const QString kBase =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2058{\\fonttbl{\\f0\\fnil\\fcharset0 Monospac821 BT;}}"
    "\\viewkind4\\uc1\\pard\\f0\\fs18 ";

// Marks are written back to back with no separators. A bold span at size 12.5 in colour #1f3f77
// gives "[bs12.5#1f3f77]", and a span with no styling gives "[]".
QString styled(const RichText& r) {
  // Text with each span marked: [b] bold, [s=N] size, [c=#rrggbb] colour.
  QString out;
  for (const RichSpan& s : r.spans) {
    QString mark;
    if (s.bold) mark += "b";
    if (s.size > 0) mark += QString("s%1").arg(s.size);
    if (s.color.isValid()) mark += s.color.name();
    out += "[" + mark + "]" + r.text.mid(s.start, s.length);
  }
  return out;
}

TEST(Rtf, TheComplementTextsReadAsCellsTitlesAndLines) {
  // Without a \colortbl, the \cfN indices resolve through this palette: \cf2 gives #1f3f77 and
  // \cf1 gives #000000. With an explicit table, \cf0 leaves the span uncoloured.
  const std::vector<QColor> palette = defaultRtfPalette();
  struct Case {
    const char* what;
    QString rtf;
    QString text;
    QString styled;
  } cases[] = {
      {"cells, unclosed group", kBase + "Transporte Internacional: No     Total Distancia Recorrida: 12    Registro ISTMO: Si\\par ",
       "Transporte Internacional: No     Total Distancia Recorrida: 12    Registro ISTMO: Si\n",
       "[s9]Transporte Internacional: No     Total Distancia Recorrida: 12    Registro ISTMO: Si\n"},
      {"title in column 1", kBase + "\\par\\cf2\\fs25\\b UBICACION\\b0\\cf1\\fs18\\par Tipo: Origen",
       "\nUBICACION\nTipo: Origen",
       "[s9]\n[bs12.5#1f3f77]UBICACION[s9#000000]\nTipo: Origen"},
      {"title after a cell", kBase + "A: 1\\par\\par\\cf2\\fs25\\b MERCANCIA\\b0\\cf1\\fs18\\par ",
       "A: 1\n\nMERCANCIA\n", "[s9]A: 1\n\n[bs12.5#1f3f77]MERCANCIA[s9#000000]\n"},
      {"escapes and accents", kBase + "A\\'f1o Modelo: 2020 \\{x\\} C:\\\\tmp \\u8364? Año",
       "Año Modelo: 2020 {x} C:\\tmp € Año", ""},
      {"data that looks like a control word", kBase + "Calle: \\Reforma 10", "Calle: \\Reforma 10", ""},
      {"explicit colour table", "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 rojo\\cf0 auto}",
       "rojoauto", "[#ff0000]rojo[]auto"},
      {"stray closing brace", "{\\rtf1 a}}b", "ab", ""},
      {"truncated escape", kBase + "x\\'4", "x", ""},
      {"plain text", "just text", "just text", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RichText r = parseRtf(c.rtf, palette);
    EXPECT_EQ(r.text, c.text);
    // An empty expected styled form means the case checks only the plain text.
    if (!c.styled.isEmpty()) {
      EXPECT_EQ(styled(r), c.styled);
    }
    // The spans must tile the text: each starts where the previous one ended, and together they
    // reach exactly the text's length.
    int covered = 0;
    for (const RichSpan& s : r.spans) {
      EXPECT_EQ(s.start, covered);
      covered += s.length;
    }
    EXPECT_EQ(covered, r.text.size());
  }
}

// Leading whitespace is allowed, but a brace alone is not enough, and empty input is rejected.
TEST(Rtf, RecognisesRtfText) {
  EXPECT_TRUE(looksLikeRtf(kBase));
  EXPECT_TRUE(looksLikeRtf("  {\\rtf1 x"));
  EXPECT_FALSE(looksLikeRtf("{Header}"));
  EXPECT_FALSE(looksLikeRtf(""));
}

}  // namespace
}  // namespace tz::engine
