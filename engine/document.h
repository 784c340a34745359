#pragma once
// The display list: what the layout produces and the output backends consume.  Pages of
// absolutely positioned primitives in points (1/72 inch) from the page's top-left corner.
// Nothing here knows about templates or parameters, and nothing in the layout knows about
// QPainter, so another backend (a direct PDF writer, a test inspector) only has to walk
// these pages.
#include "engine/template.h"

#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <variant>
#include <vector>

namespace tz::engine {

// Qt turns a font's point size into a whole number of device pixels, so at one pixel per
// point a 7.5 pt text would be measured and printed at 8 pt.  Text is therefore measured
// and drawn with fonts this many times larger, scaled down by the transformation: sizes
// are exact to 1/10 pt on every device (the steps overflow="shrink" takes).  Not more:
// at 100 times, laying an invoice out took two and a half times as long.
constexpr int kTextScale = 10;

// The size, in points, at which text is shaped and measured, whatever size it prints at:
// every size of a face then shares one font engine (each new size cost a font match and a
// new shaping plan, a dozen of them for an invoice with shrinking boxes), and the engine's
// rounding of ascent and descent to whole device pixels is negligible (1/2048 em).
// Unhinted glyphs scale exactly, so the lines break where they would at the real size.
constexpr double kShapingSize = 2048.0 / kTextScale;

// One line (or the part of a line in one style) of text, drawn at its baseline.
struct TextRun {
  double x = 0;
  double baseline = 0;
  double top = 0;     // extent of the line it belongs to, for page breaks
  double bottom = 0;
  QString text;
  int font = 0;       // index into Document::fonts
  QColor color = Qt::black;
  bool underline = false;
  QRectF clip;        // null = not clipped
  // The glyphs the layout shaped, positioned from (x, baseline) in 1/kTextScale pt, so
  // that drawing does not shape the text a second time.  Empty: shaped when drawn.
  QList<QGlyphRun> glyphs;
  // The glyphs' font and positions are this many times smaller than they print: text is
  // shaped with one font per face and scaled to each size (see kShapingSize).
  double glyphScale = 1;
};

struct ImageRun {
  QRectF target;
  QImage image;
  QRectF source;      // null = the whole image
  bool smooth = true;
};

struct LineRun {
  QPointF a, b;
  double width = 0.5;
  QColor color = Qt::black;
  Qt::PenStyle style = Qt::SolidLine;
};

struct RectRun {
  QRectF rect;
  QColor fill;        // invalid = none
  QColor stroke;      // invalid = none
  double width = 0.5;
  double radius = 0;
  Qt::PenStyle style = Qt::SolidLine;
};

using Item = std::variant<TextRun, ImageRun, LineRun, RectRun>;

struct OutPage {
  QPageSize pageSize;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QSizeF size;        // points, orientation applied
  std::vector<Item> items;
};

struct Document {
  QString title;
  QString author;
  std::vector<FontSpec> fonts;
  std::vector<OutPage> pages;

  // All text of a page in drawing order, one run per line (for tests and diagnostics).
  QString pageText(std::size_t page) const;
};

}  // namespace tz::engine
