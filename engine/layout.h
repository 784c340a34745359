#pragma once
// Runs a template once: expands parameters, reads the row sources, flows blocks and bands
// down the pages, and returns the display list.  No output happens here.
#include "engine/document.h"
#include "engine/template.h"
#include "report/engine.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace tz::engine {

// Something the layout could print only by cutting it or by drawing over something else.
struct LayoutProblem {
  enum class Kind {
    LinesDropped,  // overflow="clip": lines below the box are not printed
    TooWide,       // wrap="false": the longest line is wider than the box
    NotShrunk,     // overflow="shrink": too long even at min-font-size; the box grew
    Overlap,       // the element's box, as laid out, covers part of `other`
  };
  Kind kind;
  const Element* element = nullptr;
  const Element* other = nullptr;  // Overlap only
  QString text;                    // the text as printed (expanded)
  int linesDropped = 0;
  int lines = 0;
};
class GlyphCoverage;

// The most pages one run lays out unless the request says otherwise: a template or document
// that would need more (a runaway height, millions of rows) stops with an error instead of
// filling memory and disk.
inline constexpr int kDefaultPageLimit = 10000;

// Texts an engine laid out before, kept for its later runs: a template's labels come out
// the same in every document, and shaping them is most of a layout's time.  What is kept
// holds glyphs of the fonts of the thread that made them: one engine's, never shared.
class TextShapes {
 public:
  TextShapes();
  ~TextShapes();
  TextShapes(const TextShapes&) = delete;
  TextShapes& operator=(const TextShapes&) = delete;

  // What is kept (defined by the layout).
  struct Kept;
  Kept& kept() { return *kept_; }

 private:
  std::unique_ptr<Kept> kept_;
};

struct LayoutRequest {
  const Template* tpl = nullptr;
  std::vector<const Page*> pages;              // printed in this order
  const QHash<QString, QString>* params = nullptr;
  // The picture the program set for a bitmap, or null to keep the template's own.
  // *fromProgram tells whether it was handed over as a raster (printed without smoothing).
  std::function<const QImage*(const Page&, const Element&, bool* fromProgram)> image;
  // The row source a band prints; throws when its data view cannot be resolved.
  std::function<report::RowSource*(const Band&)> source;
  // Told about every text that does not fit its box and every element that covers
  // another one (the template check); the layout is the same with or without it.
  std::function<void(const LayoutProblem&)> problem;
  // Where texts laid out before are looked up and kept; null: none.
  TextShapes* shapes = nullptr;
  // Past this many pages the run stops with an EngineError.
  int maxPages = kDefaultPageLimit;
  // What is known of the installed fonts, kept between runs; null: found out afresh.
  GlyphCoverage* coverage = nullptr;
  // Receives the run's warning (characters no font has), once; empty: standard error.
  std::function<void(const std::string&)> warn;
};

Document layoutReport(const LayoutRequest& request);

// One line of text shaped as the layout does: the glyphs positioned from the start of its
// baseline in 1/kTextScale pt, their font and positions `scale` times smaller than they
// print (see TextRun::glyphs and TextRun::glyphScale).
struct ShapedText {
  QList<QGlyphRun> glyphs;
  double scale = 1;
};
ShapedText shapeText(const FontSpec& font, const QString& text);

// Expands {Name} references (see docs/templates.md); `value` answers a name.
QString expandText(const QString& text, const std::function<QString(const QString&)>& value);

}  // namespace tz::engine
