#include "engine/coverage.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace tz::engine {

bool drawsNothing(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return true;
  // The layout's stand-ins for the page number and count, replaced before anything prints.
  if (cp == 0xE000 || cp == 0xE001) return true;
  // Variation selectors only choose among forms of the character before them.
  if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) return true;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  switch (QChar::category(cp)) {
    case QChar::Other_Format:         // joiners, direction marks, soft hyphen
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return true;
    default:
      return false;
  }
}

namespace {

// Qt's last resort draws boxes from a font engine without any font file behind it.
bool realFace(const QRawFont& raw) {
  return raw.isValid() && !raw.fontTable("head").isEmpty();
}

bool shapesWithGlyphs(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (!line.isValid()) {
    layout.endLayout();
    return false;
  }
  line.setLineWidth(1e7);
  layout.endLayout();
  const QList<QGlyphRun> runs = line.glyphRuns();
  if (runs.isEmpty()) return false;
  for (const QGlyphRun& run : runs) {
    if (!realFace(run.rawFont())) return false;
    for (quint32 g : run.glyphIndexes())
      if (g == 0) return false;
  }
  return true;
}

}  // namespace

bool GlyphCoverage::shows(const QFont& font, char32_t cp) {
  if (cp < 0x80 && cp >= 0x20 && cp != 0x7F) return true;  // every face the layout can fall back to has ASCII
  if (drawsNothing(cp)) return true;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  const auto key = std::make_pair(font.family(), cp);
  auto it = known_.constFind(key);
  if (it != known_.constEnd()) return *it;
  const char32_t one[] = {cp};
  const bool ok = shapesWithGlyphs(font, QString::fromUcs4(one, 1));
  // Templates may name any family: what is kept stays small, whatever a batch brings.
  if (known_.size() >= kMostKept) known_.clear();
  known_.insert(key, ok);
  return ok;
}

QString GlyphCoverage::mark(const QFont& font) {
  return shows(font, 0xFFFD) ? QString(QChar(0xFFFD)) : QStringLiteral("?");
}

}  // namespace tz::engine
