// The direct PDF writer against QPdfWriter, which paints the same display list: the pages
// must look the same and read back the same text, and the file must be sound.
#include "support.h"

#include "engine/layout.h"
#include "engine/output.h"
#include "engine/pdf_fonts.h"
#include "engine/pdf_images.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tz::engine::test {
namespace {

// Finds the spec in doc.fonts by equality and appends it only when absent, so every run with an
// equal FontSpec shares one index; the run gets the shaped glyphs and their scale but is not added
// to any page, which the caller does. Example: bold, then sans, then bold again yields indices 0,
// 1, 0.
TextRun text(Document& doc, const FontSpec& font, double x, double baseline, const QString& s,
             QColor color = Qt::black) {
  auto it = std::find(doc.fonts.begin(), doc.fonts.end(), font);
  // Inserting at end() returns an iterator to the new element, so the distance below is the old
  // size of the list.
  if (it == doc.fonts.end()) it = doc.fonts.insert(doc.fonts.end(), font);
  TextRun t;
  t.x = x;
  t.baseline = baseline;
  t.text = s;
  t.font = static_cast<int>(it - doc.fonts.begin());
  t.color = color;
  ShapedText shaped = shapeText(font, s);
  t.glyphs = std::move(shaped.glyphs);
  t.glyphScale = shaped.scale;
  return t;
}

// 612 by 792 points is 8.5 by 11 inches at 72 points an inch; the size is set by hand, and the
// pdfinfo check expects exactly these numbers.
OutPage letter() {
  OutPage p;
  p.pageSize = QPageSize(QPageSize::Letter);
  p.size = QSizeF(612, 792);
  return p;
}

// Every kind of item the layout produces, in the styles templates can give them.
Document everything() {
  Document doc;
  doc.title = QStringLiteral("Factura A-7 · ñandú");
  doc.author = QStringLiteral("Comercializadora Tlalli");
  OutPage p = letter();
  // Five distinct faces in all (Liberation Sans regular, bold and italic, DejaVu Sans Mono, DejaVu
  // Sans), which is the count of embedded fonts expected later; the second page reuses bold and
  // sans, adding none.
  const FontSpec sans{"Liberation Sans", 11, false, false};
  const FontSpec bold{"Liberation Sans", 14, true, false};
  const FontSpec italic{"Liberation Sans", 9.5, false, true};
  const FontSpec mono{"DejaVu Sans Mono", 6.5, false, false};
  const FontSpec dejavu{"DejaVu Sans", 10, false, false};
  p.items.emplace_back(text(doc, bold, 40, 60, "COMERCIALIZADORA TLALLI, S.A. DE C.V.", QColor("#1f3f77")));
  p.items.emplace_back(text(doc, sans, 40, 80, QStringLiteral("Régimen fiscal: 601 — Año 2024, Peñón, ¿qué? ¡Sí! 25 % € $")));
  p.items.emplace_back(text(doc, italic, 40, 96, QStringLiteral("Oficina fiscal «final» — affluent office")));
  p.items.emplace_back(text(doc, dejavu, 40, 112, QStringLiteral("Ligaduras: fi fl ffi ffl · Kerning: AV To Wa")));
  TextRun under = text(doc, sans, 40, 130, "Subrayado y recortado a la mitad");
  under.underline = true;
  p.items.emplace_back(under);
  TextRun clipped = text(doc, sans, 300, 130, "Texto recortado por su caja");
  clipped.clip = QRectF(300, 118, 70, 16);
  p.items.emplace_back(clipped);
  for (int i = 0; i < 6; ++i)
    p.items.emplace_back(text(doc, mono, 40, 150 + i * 8,
                              "||1.1|2C8F4DF2-0782-4317-B910-DECD1085B89C|2023-11-14T10:22:05|PCE150520QK1|" +
                                  QString::number(i) + "HvbMRqj3EZgcrqBr+617WWp9sK5ZVewXeuHY"));
  // Baseline 220 lies inside the band's 206 to 226, so this white text is only legible over the
  // band.
  p.items.emplace_back(text(doc, sans, 40, 220, "Blanco sobre azul", Qt::white));

  RectRun band;
  band.rect = QRectF(36, 206, 200, 20);
  band.fill = QColor("#1f3f77");
  // Placed just before the white text, the last item so far, so the band comes before it in the
  // item list instead of after it.
  p.items.insert(p.items.end() - 1, band);
  RectRun box;
  box.rect = QRectF(300, 200, 180, 60);
  box.stroke = QColor("#c00000");
  box.width = 1.5;
  box.radius = 8;
  box.fill = QColor(255, 240, 200);
  p.items.emplace_back(box);
  // Translucent blue (alpha 90) overlapping the rounded box's lower right: box spans 300–480 by
  // 200–260, veil 320–460 by 220–280, so blending over a fill is compared too.
  RectRun veil;
  veil.rect = QRectF(320, 220, 140, 60);
  veil.fill = QColor(0, 0, 255, 90);
  p.items.emplace_back(veil);
  const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
  for (int i = 0; i < 5; ++i) {
    LineRun l;
    l.a = QPointF(40, 280 + i * 10);
    l.b = QPointF(560, 280 + i * 10);
    l.width = 1 + i * 0.5;
    l.style = styles[i];
    l.color = QColor::fromHsv(i * 60, 200, 160);
    p.items.emplace_back(l);
  }

  // Transparent background with opaque shapes, so the encoded picture needs a soft mask.
  QImage logo(160, 80, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  {
    QPainter lp(&logo);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setBrush(QColor("#2e7d32"));
    lp.setPen(Qt::NoPen);
    lp.drawEllipse(QRectF(4, 4, 72, 72));
    lp.setBrush(QColor("#f9a825"));
    lp.drawRect(QRectF(84, 10, 70, 60));
  }
  p.items.emplace_back(ImageRun{QRectF(40, 350, 160, 80), logo, {}, true});
  // Only the source rectangle 84,10 70×60, the orange square drawn below, scaled into a 40×40 box.
  p.items.emplace_back(ImageRun{QRectF(220, 350, 40, 40), logo, QRectF(84, 10, 70, 60), true});
  QImage qr(29, 29, QImage::Format_Grayscale8);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 29; ++x) qr.scanLine(y)[x] = ((x * 7 + y * 3) % 5 < 2) ? 0 : 255;
  p.items.emplace_back(ImageRun{QRectF(300, 350, 100, 100), qr, {}, false});
  doc.pages.push_back(p);

  // A second sheet of another paper, landscape.
  OutPage a4;
  a4.pageSize = QPageSize(QPageSize::A4);
  a4.orientation = QPageLayout::Landscape;
  // A4's portrait points with width and height swapped, matching the landscape orientation;
  // pdfinfo must report 841.89 x 595.28.
  a4.size = QSizeF(841.89, 595.28);
  a4.items.emplace_back(text(doc, bold, 60, 80, "ADDENDA"));
  a4.items.emplace_back(text(doc, sans, 60, 100, QStringLiteral("Página 2 de 2")));
  doc.pages.push_back(a4);
  return doc;
}

// Each test gets a fresh fixture; the image and font caches live across every direct render within
// one test, and the temporary directory holds all written files until the test ends.
class PdfWriterTest : public ::testing::Test {
 protected:
  // Renders with this fixture's caches; viaQt uses none.
  std::string direct(const Document& doc, const std::string& name) {
    return writeFile(dir, name, renderPdf(doc, &images, &fonts).toStdString());
  }
  std::string viaQt(const Document& doc, const std::string& name) {
    return writeFile(dir, name, renderPdfWithQt(doc).toStdString());
  }
  QTemporaryDir dir;
  PdfImageCache images;
  PdfFontCache fonts;
};

TEST_F(PdfWriterTest, PagesLookAsQPdfWriterDrawsThem) {
  const Document doc = everything();
  const std::string ours = direct(doc, "ours.pdf");
  const std::string qt = viaQt(doc, "qt.pdf");
  ASSERT_EQ(pdfPages(ours), 2);
  for (int page : {1, 2}) {
    const Gray a = raster(ours, page, 100);
    const Gray b = raster(qt, page, 100);
    // At least 500 inked pixels, so two blank renders cannot pass the comparison below as equal.
    ASSERT_GT(inked(a), 500u) << "page " << page;
    // Under 0.2% of pixels may differ between the two writers.
    EXPECT_LT(mismatch(a, b), 0.002) << "page " << page;
  }
  // Paper and orientation of each sheet.
  const std::string info = runCommand("pdfinfo -f 1 -l 2 '" + ours + "'");
  EXPECT_THAT(info, ::testing::HasSubstr("Page    1 size:  612 x 792 pts (letter)"));
  EXPECT_THAT(info, ::testing::HasSubstr("Page    2 size:  841.89 x 595.28 pts (A4)"));
}

TEST_F(PdfWriterTest, TextReadsBackAsWrittenWithTitleAuthorAndSubsetFonts) {
  const Document doc = everything();
  const std::string ours = direct(doc, "ours.pdf");
  // Accents and symbols come back as the characters, ligatures as the letters they join
  // (QPdfWriter gives U+FB01 and friends, which searching for "fi" does not find).
  const std::string text = pdfText(ours);
  for (const char* s : {"Régimen fiscal: 601 — Año 2024, Peñón, ¿qué? ¡Sí! 25 % € $", "Oficina fiscal «final» — affluent office",
                        "Ligaduras: fi fl ffi ffl", "|2C8F4DF2-0782-4317-B910-DECD1085B89C|", "Página 2 de 2"})
    EXPECT_THAT(text, ::testing::HasSubstr(s));
  const std::string info = pdfInfo(ours);
  EXPECT_THAT(info, ::testing::HasSubstr("Title:           Factura A-7 · ñandú"));
  EXPECT_THAT(info, ::testing::HasSubstr("Author:          Comercializadora Tlalli"));
  // Every font embedded as a subset with a text map; one PDF font per face.
  const std::string list = pdfFonts(ours);
  // In pdffonts output the three yes columns are embedded, subset and Unicode map; five lines
  // means one font per face across both pages.
  EXPECT_EQ(count(list, "CID TrueType      Identity-H       yes yes yes"), 5) << list;
  // A subset name is six capital letters and a plus before the face's own name.
  EXPECT_THAT(list, ::testing::ContainsRegex("[A-Z]{6}\\+LiberationSans-Bold "));
  EXPECT_THAT(list, ::testing::ContainsRegex("[A-Z]{6}\\+DejaVuSansMono "));
  // Strictly well-formed: cross-reference offsets, stream lengths, compressed streams.
  EXPECT_TRUE(wellFormed(ours));
}

TEST_F(PdfWriterTest, SubsetsHoldOnlyTheGlyphsShown) {
  Document small;
  OutPage p = letter();
  p.items.emplace_back(text(small, {"DejaVu Sans", 10, false, false}, 40, 40, "abc"));
  small.pages.push_back(p);
  // The copy keeps the first run; the added run uses an equal spec, so text() reuses font index 0.
  Document large = small;
  large.pages[0].items.emplace_back(text(large, {"DejaVu Sans", 10, false, false}, 40, 60,
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 áéíóúñÑ"));
  const QByteArray few = renderPdf(small, &images, &fonts);
  const QByteArray many = renderPdf(large, &images, &fonts);
  // The whole face is over 700 KB; three letters keep a few hundred bytes of it.
  EXPECT_LT(few.size(), 4000);
  EXPECT_GT(many.size(), few.size() + 2000);
  // Both renders went through the same font cache, which holds one entry for the face.
  EXPECT_EQ(fonts.size(), 1u);  // read once, cut twice
  // Different glyphs, different subset names: readers must not mix the two up.
  const auto tag = [&](const QByteArray& pdf, const std::string& name) {
    const std::string list = pdfFonts(writeFile(dir, name, pdf.toStdString()));
    const std::size_t plus = list.find("+DejaVuSans");
    return plus == std::string::npos || plus < 6 ? std::string() : list.substr(plus - 6, 6);
  };
  EXPECT_NE(tag(few, "few.pdf"), tag(many, "many.pdf"));
  // Rules out both tags being empty.
  EXPECT_NE(tag(few, "few.pdf"), "");
}

// A run drawn with a font file of our choosing, whatever fontconfig would pick.
TextRun fileText(Document& doc, const QString& path, double size, double x, double baseline, const QString& s) {
  TextRun t;
  t.x = x;
  t.baseline = baseline;
  t.text = s;
  doc.fonts.push_back({"", size, false, false});
  t.font = static_cast<int>(doc.fonts.size()) - 1;
  const QRawFont raw(path, size * kTextScale);
  QGlyphRun g;
  g.setRawFont(raw);
  const QList<quint32> glyphs = raw.glyphIndexesForString(s);
  QList<QPointF> at;
  double pen = 0;
  for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs)) {
    at.push_back(QPointF(pen, 0));
    pen += advance.x();
  }
  g.setGlyphIndexes(glyphs);
  g.setPositions(at);
  t.glyphs = {g};
  return t;
}

// First listed path that exists, or an empty string, on which callers skip.
std::string firstFontFile(const std::vector<std::string>& candidates) {
  for (const std::string& f : candidates)
    if (QFile::exists(QString::fromStdString(f))) return f;
  return {};
}

// A regular TrueType face installed by the project's packages.
std::string regularFontFile() {
  return firstFontFile({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"});
}

TEST_F(PdfWriterTest, PostScriptOutlinedFontsEmbedAsOpenType) {
  const std::string otf = firstFontFile({"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
                                         "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf"});
  // Without such a file the CFF embedding path cannot be exercised.
  if (otf.empty()) GTEST_SKIP() << "no OpenType font with CFF outlines installed";
  Document doc;
  OutPage p = letter();
  const QString line = QStringLiteral("Factura electrónica — 1,234.56 Ñandú");
  p.items.emplace_back(fileText(doc, QString::fromStdString(otf), 14, 40, 60, line));
  p.items.emplace_back(text(doc, {"DejaVu Sans", 10, false, false}, 40, 90, "Junto a una TrueType"));
  doc.pages.push_back(p);
  const std::string ours = direct(doc, "ours.pdf");
  const std::string list = pdfFonts(ours);
  // A CFF face must embed as CID Type 0C (OT) while the TrueType face beside it stays CID TrueType
  // in the same file.
  EXPECT_THAT(list, ::testing::ContainsRegex("[A-Z]{6}\\+[A-Za-z0-9-]+ +CID Type 0C \\(OT\\) +Identity-H +yes yes yes")) << list;
  EXPECT_THAT(list, ::testing::ContainsRegex("[A-Z]{6}\\+DejaVuSans +CID TrueType +Identity-H +yes yes yes")) << list;
  EXPECT_THAT(pdfText(ours), ::testing::HasSubstr(line.toStdString()));
  EXPECT_LT(mismatch(raster(ours, 1, 100), raster(viaQt(doc, "qt.pdf"), 1, 100)), 0.002);
  EXPECT_TRUE(wellFormed(ours));
}

TEST_F(PdfWriterTest, MissingBoldAndItalicAreImitated) {
  const std::string regular = regularFontFile();
  if (regular.empty()) GTEST_SKIP() << "no regular TrueType face found";
  const QString path = QString::fromStdString(regular);
  // Builds eight lines from the regular file, flags the spec bold and/or italic though the
  // outlines are regular, checks the text still extracts and rasterizes page 1.
  const auto page = [&](bool bold, bool italic, const std::string& name) {
    Document doc;
    OutPage p = letter();
    for (int i = 0; i < 8; ++i) {
      TextRun t = fileText(doc, path, 16, 40, 60 + i * 24, "Negritas y cursivas imitadas");
      doc.fonts[t.font].bold = bold;
      doc.fonts[t.font].italic = italic;
      p.items.emplace_back(t);
    }
    doc.pages.push_back(p);
    const std::string pdf = direct(doc, name);
    EXPECT_THAT(pdfText(pdf), ::testing::HasSubstr("Negritas y cursivas imitadas")) << name;
    return raster(pdf, 1, 100);
  };
  const Gray plain = page(false, false, "plain.pdf");
  const Gray bold = page(true, false, "bold.pdf");
  const Gray italic = page(false, true, "italic.pdf");
  // Bold must ink over 15% more; integer arithmetic truncates the threshold.
  EXPECT_GT(inked(bold), inked(plain) * 115 / 100);
  EXPECT_GT(mismatch(italic, plain), 0.002);
  // Italic must differ from plain by more than 0.2% yet ink under 10% more, so it is slanted
  // rather than thickened.
  EXPECT_LT(inked(italic), inked(plain) * 110 / 100);
}

TEST_F(PdfWriterTest, CharactersTheFontLacksReadAsNothing) {
  const std::string regular = regularFontFile();
  if (regular.empty()) GTEST_SKIP() << "no regular TrueType face found";
  Document doc;
  OutPage p = letter();
  // Two private-use characters no font of ours has: both are drawn with glyph 0.
  const QString line = QStringLiteral("Caja") + QChar(0xE000) + QChar(0xE001) + QStringLiteral(" fuerte");
  p.items.emplace_back(fileText(doc, QString::fromStdString(regular), 12, 40, 60, line));
  doc.pages.push_back(p);
  const std::string text = pdfText(direct(doc, "missing.pdf"));
  EXPECT_THAT(text, ::testing::HasSubstr("Caja"));
  EXPECT_THAT(text, ::testing::HasSubstr("fuerte"));
  // UTF-8 bytes of U+E000: the glyph-0 characters must not map back to the private-use code.
  EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("\xEE\x80\x80")));  // U+E000
}

// Type 1 fonts have neither TrueType nor CFF tables to cut subsets from: the page is then
// written by QPdfWriter, slower but complete.
TEST_F(PdfWriterTest, FontsItCannotEmbedLeaveThePdfToQPdfWriter) {
  const QString family = QStringLiteral("Nimbus Sans [urw]");
  // Family name carries its foundry in brackets; skipped where not installed.
  if (!QFontDatabase::hasFamily(family)) GTEST_SKIP() << "no Type 1 font installed";
  Document doc;
  doc.title = "Tipo 1";
  doc.author = QStringLiteral("Peñoles");
  OutPage p = letter();
  const TextRun run = text(doc, {family, 14, false, false}, 40, 60, "Letra Tipo 1");
  ASSERT_FALSE(run.glyphs.isEmpty());
  // When the font cache can take this raw font, the writer embeds it itself and the QPdfWriter
  // path this test needs is not taken.
  if (fonts.face(run.glyphs.front().rawFont()))
    GTEST_SKIP() << "fontconfig chose outlines the writer embeds for " << family.toStdString();
  p.items.emplace_back(run);
  doc.pages.push_back(p);
  const std::string pdf = direct(doc, "type1.pdf");
  EXPECT_THAT(pdfText(pdf), ::testing::HasSubstr("Letra Tipo 1"));
  EXPECT_THAT(pdfInfo(pdf), ::testing::HasSubstr("Author:          Peñoles"));
  // Even on that path the file carries this writer's author and producer.
  EXPECT_THAT(pdfInfo(pdf), ::testing::HasSubstr("Producer:        Tezmora"));
  // A far tighter bound than elsewhere, since both files come from QPdfWriter.
  EXPECT_LT(mismatch(raster(pdf, 1, 100), raster(viaQt(doc, "qt.pdf"), 1, 100)), 0.0001);
}

TEST_F(PdfWriterTest, AnEmptyDocumentIsStillAValidFile) {
  Document doc;
  doc.pages.push_back(letter());
  // A page with no items must still give one page and a well-formed file.
  const std::string ours = direct(doc, "empty.pdf");
  EXPECT_EQ(pdfPages(ours), 1);
  EXPECT_TRUE(wellFormed(ours));
}

}  // namespace
}  // namespace tz::engine::test
