#include "engine/layout.h"

#include "engine/coverage.h"
#include "engine/page_marks.h"
#include "engine/rtf.h"
#include "report/mensajes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <iostream>
#include <cmath>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_set>
#include <unordered_map>
#include <optional>

namespace tz::engine {

namespace {

using report::EngineError;

constexpr double kEps = 0.01;

// Measures text at kTextScale device units per point, whatever the output device is.
// Together with unhinted fonts this makes the layout identical for the PDF, the preview
// and the printer.
class PointDevice : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
      case PdmHeight: return 14400 * kTextScale;
      case PdmWidthMM:
      case PdmHeightMM: return 5080;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 72 * kTextScale;
      case PdmDepth: return 32;
      case PdmNumColors: return INT_MAX;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }
};

PointDevice& pointDevice() {
  static PointDevice device;
  return device;
}

QFont makeFont(const FontSpec& f, double size) {
  QFont font(f.family);
  font.setPointSizeF(size);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferOutline);
  return QFont(font, &pointDevice());
}

// The font a text is shaped with: its face at kShapingSize.
QFont shapingFont(const FontSpec& f) { return makeFont(f, kShapingSize); }

// How many times smaller than printed a text of this font is shaped.
double shapingScale(const FontSpec& f) { return f.size / kShapingSize; }

// Vertical metrics of a font in points, unrounded.
struct VMetrics {
  double ascent = 0, descent = 0, leading = 0;
};

// The font engine rounds ascent and descent up to whole device pixels, which at one pixel
// per point turns the 9.2 pt line of an 8 pt font into 10 pt.  Measured at the shaping
// size (2048 device pixels) and scaled down, the rounding becomes negligible.
// Kept across runs: a face's proportions do not change while the program runs.
VMetrics exactMetrics(const FontSpec& f) {
  static std::mutex mutex;
  static std::map<std::tuple<QString, bool, bool>, VMetrics> perEm;
  std::lock_guard lock(mutex);
  auto key = std::make_tuple(f.family, f.bold, f.italic);
  auto it = perEm.find(key);
  if (it == perEm.end()) {
    // Templates may name any family: what is kept stays small, whatever a batch brings.
    if (perEm.size() >= 1024) perEm.clear();
    const QFontMetricsF m(shapingFont(f));
    constexpr double em = kShapingSize * kTextScale;
    it = perEm.emplace(key, VMetrics{m.ascent() / em, m.descent() / em, std::max(0.0, m.leading()) / em}).first;
  }
  return {it->second.ascent * f.size, it->second.descent * f.size, it->second.leading * f.size};
}

// Whether a text may be shaped at kShapingSize and scaled: not when the scaled-up line
// could pass the 2^25 device pixels Qt's fixed-point positions hold (16,384 em), which a
// line of at most 4,096 characters, or a box at most 8,192 em wide, never does.
bool shapedScaled(const QString& text, double width, Wrap wrap, double size) {
  if (size <= 0) return false;
  if (wrap == Wrap::None) return text.size() <= 4096;
  return width / size <= 8192;
}

// The glyphs of characters [from, from + length) of a laid-out line, positioned from where
// the first of them starts on the baseline (see TextRun::glyphs).
QList<QGlyphRun> glyphsOf(const QTextLine& line, int from, int length) {
  QList<QGlyphRun> runs = line.glyphRuns(from, length);
  const QPointF origin(line.cursorToX(from), line.y() + line.ascent());
  for (QGlyphRun& g : runs) {
    QList<QPointF> at = g.positions();
    for (QPointF& pt : at) pt -= origin;
    g.setPositions(at);
  }
  return runs;
}

class Fonts {
 public:
  explicit Fonts(Document& doc) : doc_(doc) {}
  int index(const FontSpec& f) {
    for (std::size_t i = 0; i < doc_.fonts.size(); ++i)
      if (doc_.fonts[i] == f) return static_cast<int>(i);
    doc_.fonts.push_back(f);
    qfonts_.push_back(makeFont(f, f.size));
    shaping_.push_back(shapingFont(f));
    metrics_.push_back(exactMetrics(f));
    return static_cast<int>(doc_.fonts.size() - 1);
  }
  const FontSpec& spec(int i) const { return doc_.fonts[i]; }
  // At its own size: only for a text that mixes sizes, where no one scale fits.
  const QFont& font(int i) const { return qfonts_[i]; }
  const QFont& shaping(int i) const { return shaping_[i]; }
  const VMetrics& metrics(int i) const { return metrics_[i]; }

 private:
  Document& doc_;
  std::vector<QFont> qfonts_;
  std::vector<QFont> shaping_;
  std::vector<VMetrics> metrics_;
};

// ---- values ------------------------------------------------------------------------------

struct Scope {
  const QHash<QString, QString>* params = nullptr;
  const QHash<QString, int>* columns = nullptr;       // exact names
  const QHash<QString, int>* columnsLower = nullptr;  // lower-cased names
  const std::vector<QString>* row = nullptr;
  int pageNumber = 0;  // 0: not known yet, use the marks
  int pageCount = 0;

  // `Name` is the row's column when the row source declares one of that name, otherwise
  // the parameter; `col:Name` is only ever the column (empty outside a row or when the
  // source lacks it) and `param:Name` only ever the parameter.
  QString value(const QString& name) const {
    if (name.startsWith(QLatin1String("col:"))) return column(name.mid(4)).value_or(QString());
    if (name.startsWith(QLatin1String("param:"))) return param(name.mid(6));
    if (name == QLatin1String("PageNumber"))
      return pageNumber > 0 ? QString::number(pageNumber) : QString(QChar(kPageNumberMark));
    if (name == QLatin1String("PageCount"))
      return pageCount > 0 ? QString::number(pageCount) : QString(QChar(kPageCountMark));
    if (std::optional<QString> c = column(name)) return *c;
    return param(name);
  }

  std::optional<QString> column(const QString& name) const {
    if (!row) return std::nullopt;
    if (auto it = columns->constFind(name); it != columns->cend()) return (*row)[*it];
    if (auto it = columnsLower->constFind(name.toLower()); it != columnsLower->cend())
      return (*row)[*it];
    return std::nullopt;
  }

  QString param(const QString& name) const {
    if (params) {
      auto it = params->find(name);
      if (it != params->end()) return *it;
    }
    return {};
  }

  bool shown(const Condition& c) const {
    if (!c.ifParam.empty() && value(QString::fromStdString(c.ifParam)).isEmpty()) return false;
    if (!c.unlessParam.empty() && !value(QString::fromStdString(c.unlessParam)).isEmpty())
      return false;
    return true;
  }
};

// ---- text --------------------------------------------------------------------------------

struct Span {
  int start = 0;
  int length = 0;
  int font = 0;
  QColor color;
  bool underline = false;
};

struct Lines {
  std::vector<TextRun> runs;  // y relative to the top of the text
  double height = 0;
  double width = 0;           // of the widest line
  QRectF ink;                 // where the lines are drawn, alignment included
};

// Line breaks of every convention become Unicode line separators, which QTextLayout
// breaks on and which are never drawn.
QString normalizeBreaks(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += QChar::LineSeparator;
    } else if (c == '\n' || c == QChar::ParagraphSeparator) {
      out += QChar::LineSeparator;
    } else {
      out += c;
    }
  }
  return out;
}

Lines layoutLines(const QString& rawText, const std::vector<Span>& spans, Fonts& fonts,
                  double width, Wrap wrap, HAlign align, double spacing) {
  Lines out;
  if (rawText.isEmpty()) return out;
  const QString text = normalizeBreaks(rawText);
  // One size for the whole text: shaped at kShapingSize, scaled by `scale`.  Sizes mixed
  // (a rich text) are shaped each at its own.
  const double size = fonts.spec(spans.front().font).size;
  const bool oneSize = std::all_of(spans.begin(), spans.end(),
                                   [&](const Span& sp) { return fonts.spec(sp.font).size == size; });
  const bool scaled = oneSize && shapedScaled(text, width, wrap, size);
  const double scale = scaled ? shapingScale(fonts.spec(spans.front().font)) : 1.0;
  const auto fontOf = [&](int i) -> const QFont& { return scaled ? fonts.shaping(i) : fonts.font(i); };
  const QFont& base = fontOf(spans.front().font);
  // Device units of the layout are 1/kTextScale pt, `scale` times smaller.
  const double k = kTextScale / scale;
  QTextLayout layout(text, base, &pointDevice());
  QTextOption opt;
  // Between words, a word longer than the line is still broken at the line's end.
  opt.setWrapMode(wrap == Wrap::None       ? QTextOption::NoWrap
                  : wrap == Wrap::Anywhere ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Qt scales the distance by the device's resolution over 96 dpi: this gives a tab stop
  // every three font sizes, whatever kTextScale is.
  opt.setTabStopDistance(base.pointSizeF() * 4);
  layout.setTextOption(opt);
  if (spans.size() > 1) {
    QList<QTextLayout::FormatRange> ranges;
    for (const Span& s : spans) {
      QTextLayout::FormatRange r;
      r.start = s.start;
      r.length = s.length;
      r.format.setFont(fontOf(s.font));
      ranges.push_back(r);
    }
    layout.setFormats(ranges);
  }
  layout.setCacheEnabled(true);
  layout.beginLayout();
  double y = 0;
  std::size_t spanIndex = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLeadingIncluded(true);
    line.setLineWidth(wrap != Wrap::None ? std::max(1.0, width) * k : 1e7);
    // Where a line sits is kept here, not in the layout: on a long text, scaled up, its
    // distance from the first line would pass what Qt's fixed-point positions hold.
    line.setPosition(QPointF(0, 0));
    const double natural = line.naturalTextWidth() / k;
    out.width = std::max(out.width, natural);
    double dx = 0;
    if (align == HAlign::Right) dx = width - natural;
    else if (align == HAlign::Center) dx = (width - natural) / 2;
    const int end = line.textStart() + line.textLength();
    // The line's height from the exact metrics of the fonts it uses.
    VMetrics lm;
    for (const Span& sp : spans) {
      if (sp.start + sp.length <= line.textStart() && sp.length > 0) continue;
      if (sp.start >= end && sp.start > line.textStart()) break;
      const VMetrics& m = fonts.metrics(sp.font);
      lm.ascent = std::max(lm.ascent, m.ascent);
      lm.descent = std::max(lm.descent, m.descent);
      lm.leading = std::max(lm.leading, m.leading);
    }
    const double baseline = y + lm.ascent;
    const double top = y;
    const double lineHeight = lm.ascent + lm.descent + lm.leading;
    const double bottom = y + lineHeight;
    if (natural > 0) out.ink = out.ink.united(QRectF(dx, top, natural, lineHeight));

    int pos = line.textStart();
    while (pos < end) {
      while (spanIndex + 1 < spans.size() && spans[spanIndex].start + spans[spanIndex].length <= pos)
        ++spanIndex;
      while (spanIndex > 0 && spans[spanIndex].start > pos) --spanIndex;
      const Span& sp = spans[spanIndex];
      const QChar c = text[pos];
      if (c == '\t' || c == QChar::LineSeparator) {
        ++pos;
        continue;
      }
      int stop = std::min(end, sp.start + sp.length);
      int j = pos;
      while (j < stop && text[j] != '\t' && text[j] != QChar::LineSeparator) ++j;
      TextRun run;
      run.x = dx + line.cursorToX(pos) / k;
      run.baseline = baseline;
      run.top = top;
      run.bottom = bottom;
      run.text = text.mid(pos, j - pos);
      run.font = sp.font;
      run.color = sp.color;
      run.underline = sp.underline;
      run.glyphs = glyphsOf(line, pos, j - pos);
      run.glyphScale = scale;
      out.runs.push_back(std::move(run));
      pos = j;
    }
    y += lineHeight * spacing;
    out.height = std::max(out.height, bottom);
    if (spacing > 1) out.height = y;
  }
  layout.endLayout();
  return out;
}

// ---- fragments ---------------------------------------------------------------------------

// A laid-out block, row or header: items relative to its own top-left corner.
struct Fragment {
  double height = 0;
  std::vector<Item> items;
};

void translate(Item& item, double dx, double dy) {
  std::visit(
      [&](auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, TextRun>) {
          it.x += dx;
          it.baseline += dy;
          it.top += dy;
          it.bottom += dy;
          if (!it.clip.isNull()) it.clip.translate(dx, dy);
        } else if constexpr (std::is_same_v<T, ImageRun>) {
          it.target.translate(dx, dy);
        } else if constexpr (std::is_same_v<T, LineRun>) {
          it.a += QPointF(dx, dy);
          it.b += QPointF(dx, dy);
        } else {
          it.rect.translate(dx, dy);
        }
      },
      item);
}

// Vertical extent and whether the item may be cut in two at a page break (frames and
// vertical rules may; text lines, pictures and horizontal rules may not).
struct Extent {
  double top, bottom;
  bool splittable;
};

Extent extentOf(const Item& item) {
  return std::visit(
      [](const auto& it) -> Extent {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, TextRun>) {
          return {it.top, it.bottom, false};
        } else if constexpr (std::is_same_v<T, ImageRun>) {
          return {it.target.top(), it.target.bottom(), false};
        } else if constexpr (std::is_same_v<T, LineRun>) {
          const double t = std::min(it.a.y(), it.b.y()), b = std::max(it.a.y(), it.b.y());
          return {t, b, std::abs(it.a.x() - it.b.x()) < kEps && b - t > kEps};
        } else {
          return {it.rect.top(), it.rect.bottom(), true};
        }
      },
      item);
}

// Keeps the part of a frame or vertical rule between top and bottom.
Item cutSplittable(const Item& item, double top, double bottom) {
  Item copy = item;
  if (auto* r = std::get_if<RectRun>(&copy)) {
    r->rect.setTop(std::max(r->rect.top(), top));
    r->rect.setBottom(std::min(r->rect.bottom(), bottom));
  } else if (auto* l = std::get_if<LineRun>(&copy)) {
    QPointF& upper = l->a.y() <= l->b.y() ? l->a : l->b;
    QPointF& lower = l->a.y() <= l->b.y() ? l->b : l->a;
    upper.setY(std::max(upper.y(), top));
    lower.setY(std::min(lower.y(), bottom));
  }
  return copy;
}

// Cuts a fragment that does not fit into the `room` left on a page: what fits stays on
// this page, the rest moves up to start the next one.  Text is cut between lines.
std::pair<Fragment, Fragment> splitFragment(const Fragment& f, double room) {
  double shift = room;
  for (const Item& it : f.items) {
    const Extent e = extentOf(it);
    if (!e.splittable && e.bottom > room + kEps) shift = std::min(shift, e.top);
  }
  // Nothing fits (a single line or picture taller than the room on an empty page): let
  // it overflow rather than loop forever.
  const bool forced = shift <= kEps;
  if (forced) shift = room;
  Fragment first, rest;
  first.height = room;
  rest.height = std::max(0.0, f.height - shift);
  for (const Item& it : f.items) {
    const Extent e = extentOf(it);
    if (!e.splittable) {
      const bool inFirst = forced ? e.top < room - kEps : e.bottom <= room + kEps;
      if (inFirst) {
        first.items.push_back(it);
      } else {
        Item moved = it;
        translate(moved, 0, -shift);
        rest.items.push_back(std::move(moved));
      }
      continue;
    }
    if (e.top < room) first.items.push_back(cutSplittable(it, e.top, std::min(e.bottom, room)));
    if (e.bottom > room + kEps) {
      Item moved = cutSplittable(it, std::max(e.top, shift), e.bottom);
      translate(moved, 0, -shift);
      rest.items.push_back(std::move(moved));
    }
  }
  return {std::move(first), std::move(rest)};
}

// ---- the layout run ----------------------------------------------------------------------

struct PhysicalPage {
  const Page* page = nullptr;
  std::vector<Item> body;
};

}  // namespace

// A plain text as one element lays it out: the text, the font, the box's width and how
// the lines are broken and aligned.  The colour and the font's number in the document are
// not part of it: they are set again on every use.
struct TextShapes::Kept {
  struct Key {
    QString text;
    FontSpec font;
    double width;
    Wrap wrap;
    HAlign align;
    double spacing;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return qHashMulti(0, k.text, k.font.family, k.font.size, k.font.bold, k.font.italic, k.width,
                        static_cast<int>(k.wrap), static_cast<int>(k.align), k.spacing);
    }
  };
  // Enough for the labels of a few templates.
  static constexpr std::size_t kKept = 2048;
  std::list<std::pair<Key, Lines>> entries;  // most recently used first
  std::unordered_map<Key, std::list<std::pair<Key, Lines>>::iterator, KeyHash> byKey;
  // Texts laid out once, by hash: only a text seen again is kept, so values that change
  // from one document to the next (a UUID, a total) never fill the cache or cost a copy.
  static constexpr std::size_t kSeenOnce = 8192;
  std::unordered_set<std::size_t> seenOnce;

  const Lines* find(const Key& k) {
    auto it = byKey.find(k);
    if (it == byKey.end()) return nullptr;
    entries.splice(entries.begin(), entries, it->second);
    return &entries.front().second;
  }
  void keep(Key k, const Lines& lines) {
    const std::size_t hash = KeyHash{}(k);
    if (seenOnce.insert(hash).second) {
      if (seenOnce.size() > kSeenOnce) seenOnce.clear();
      return;
    }
    entries.emplace_front(k, lines);
    byKey[std::move(k)] = entries.begin();
    if (entries.size() > kKept) {
      byKey.erase(entries.back().first);
      entries.pop_back();
    }
  }
};

TextShapes::TextShapes() : kept_(std::make_unique<Kept>()) {}
TextShapes::~TextShapes() = default;

namespace {

class Layout {
 public:
  explicit Layout(const LayoutRequest& r) : req_(r), fonts_(doc_) {}

  Document run() {
    Scope scope;
    scope.params = req_.params;
    doc_.title = expandText(req_.tpl->title, [&](const QString& n) { return scope.value(n); });
    doc_.author = expandText(req_.tpl->author, [&](const QString& n) { return scope.value(n); });
    for (const Page* p : req_.pages) flowPage(*p);
    finish();
    reportMissing();
    return std::move(doc_);
  }

 private:
  // --- sections ---

  Fragment layoutSection(const Section& s, const Page& page, const Scope& scope,
                         const QColor& background = QColor()) {
    Fragment f;
    f.height = s.height;
    struct Placed {
      const Element* e;
      double h;
      Lines lines;
      double textX = 0, textY = 0;
      bool clipped = false;
    };
    std::vector<Placed> placed;
    placed.reserve(s.elements.size());
    // First the elements with their own height: they decide the section's height.
    for (const Element& e : s.elements) {
      if (!scope.shown(e.condition)) continue;
      Placed p{&e, e.h, {}};
      if (e.kind == Element::Kind::Text || e.kind == Element::Kind::RichText) {
        layoutText(e, scope, p.lines, p.h);
        if (!e.fillHeight) f.height = std::max(f.height, e.y + p.h);
      } else if (!e.fillHeight) {
        f.height = std::max(f.height, e.y + e.h);
      }
      placed.push_back(std::move(p));
    }
    // Then those reaching the bottom: texts may still grow the section, the rest follows.
    for (Placed& p : placed) {
      if (!p.e->fillHeight) continue;
      if (p.e->kind == Element::Kind::Text || p.e->kind == Element::Kind::RichText) {
        p.h = std::max(p.h, f.height - p.e->y);
        f.height = std::max(f.height, p.e->y + p.h);
      }
    }
    for (Placed& p : placed)
      if (p.e->fillHeight && p.e->kind != Element::Kind::Text &&
          p.e->kind != Element::Kind::RichText)
        p.h = std::max(0.0, f.height - p.e->y);
    if (req_.problem) {
      std::vector<std::pair<const Element*, QRectF>> drawn;
      for (const Placed& p : placed) {
        if (p.e->kind == Element::Kind::Text || p.e->kind == Element::Kind::RichText)
          drawn.emplace_back(p.e, p.lines.ink);
        else if (p.e->kind == Element::Kind::Image)
          drawn.emplace_back(p.e, QRectF(p.e->x, p.e->y, p.e->w, p.h));
      }
      reportOverlaps(drawn);
    }

    const QColor fill = background.isValid() ? background : s.fill;
    if (fill.isValid()) {
      RectRun r;
      r.rect = QRectF(0, 0, contentWidth(page), f.height);
      r.fill = fill;
      f.items.emplace_back(r);
    }
    for (Placed& p : placed) emitElement(*p.e, p.h, p.lines, page, f.items);
    return f;
  }

  // Texts and pictures of one section drawn over each other: what the texts really
  // cover (a short label in a wide box beside a right-aligned value is fine), the pictures'
  // boxes.  Rules and frames are meant to cross them and are left out.
  void reportOverlaps(const std::vector<std::pair<const Element*, QRectF>>& drawn) {
    constexpr double kTouch = 1.0;  // ink that only touches, or nearly, does not count
    for (std::size_t i = 0; i < drawn.size(); ++i)
      for (std::size_t j = i + 1; j < drawn.size(); ++j) {
        const QRectF both = drawn[i].second.intersected(drawn[j].second);
        if (both.width() > kTouch && both.height() > kTouch) {
          LayoutProblem p{LayoutProblem::Kind::Overlap, drawn[j].first, drawn[i].first, {}};
          req_.problem(p);
        }
      }
  }

  void reportText(LayoutProblem::Kind kind, const Element& e, const QString& value, int dropped = 0,
                  int lines = 0) {
    if (!req_.problem) return;
    LayoutProblem p{kind, &e, nullptr, value};
    p.linesDropped = dropped;
    p.lines = lines;
    req_.problem(p);
  }

  static int lineCount(const Lines& l) {
    std::vector<double> tops;
    for (const TextRun& r : l.runs)
      if (std::none_of(tops.begin(), tops.end(), [&](double t) { return std::abs(t - r.top) < kEps; }))
        tops.push_back(r.top);
    return static_cast<int>(tops.size());
  }

  void layoutText(const Element& e, const Scope& scope, Lines& lines, double& boxHeight) {
    const QString value = expandText(withoutPageMarks(e.text), [&](const QString& n) {
      if (n == QLatin1String("PageNumber") || n == QLatin1String("PageCount")) return scope.value(n);
      if (!e.format) return withoutPageMarks(scope.value(n));
      return withoutPageMarks(QString::fromStdString(AplicaFormato(*e.format, scope.value(n).toStdString())));
    });
    const double innerW = std::max(1.0, e.w - 2 * e.padding);
    const double innerH = e.h - 2 * e.padding;
    // Without a height there is nothing to clip or shrink to: the box fits its text.
    Overflow overflow = e.h > 0 ? e.overflow : Overflow::Grow;
    Wrap wrap = e.wrap;
    if (overflow == Overflow::Shrink) {
      lines = shrinkToFit(e, value, innerW, innerH, overflow, wrap);
    } else {
      lines = shapeText(e, value, innerW, 1.0, wrap);
    }
    if (e.overflow == Overflow::Shrink && overflow == Overflow::Grow && e.h > 0)
      reportText(LayoutProblem::Kind::NotShrunk, e, value);
    if (wrap == Wrap::None && lines.width > innerW + kEps)
      reportText(LayoutProblem::Kind::TooWide, e, value);
    const double needed = lines.height + 2 * e.padding;
    boxHeight = e.h;
    if (overflow == Overflow::Grow) {
      boxHeight = std::max(e.h, needed);
    } else {
      const int before = req_.problem ? lineCount(lines) : 0;
      // Lines that would cross the box's bottom are not printed, except the first one: a
      // box a little too low for its font still shows its text, cut at the box.
      std::erase_if(lines.runs, [&](const TextRun& r) {
        return r.bottom > innerH + kEps && r.top > kEps;
      });
      if (const int after = req_.problem ? lineCount(lines) : 0; after < before)
        reportText(LayoutProblem::Kind::LinesDropped, e, value, before - after, before);
      for (TextRun& r : lines.runs)
        if (r.bottom > innerH + kEps) r.clip = QRectF(e.x, e.y, e.w, boxHeight);
    }
    const double free = boxHeight - 2 * e.padding - std::min(lines.height, std::max(0.0, innerH));
    double dy = 0;
    if (free > 0 && e.valign == VAlign::Middle) dy = free / 2;
    if (free > 0 && e.valign == VAlign::Bottom) dy = free;
    for (TextRun& r : lines.runs) {
      r.x += e.x + e.padding;
      r.baseline += e.y + e.padding + dy;
      r.top += e.y + e.padding + dy;
      r.bottom += e.y + e.padding + dy;
      if (wrap == Wrap::None && overflow != Overflow::Grow)
        r.clip = QRectF(e.x, e.y, e.w, boxHeight);
    }
    lines.ink.translate(e.x + e.padding, e.y + e.padding + dy);
    if (overflow != Overflow::Grow) lines.ink = lines.ink.intersected(QRectF(e.x, e.y, e.w, boxHeight));
  }

  // The largest font size, in tenths of a point down to the element's minimum, at which
  // the text fits the box: within its height and, unwrapped, within its width.  When even
  // the minimum does not fit, the text is wrapped at that size and the box grows (set in
  // `overflow` and `wrap`): printing it larger than the box beats losing part of it.
  Lines shrinkToFit(const Element& e, const QString& value, double innerW, double innerH,
                    Overflow& overflow, Wrap& wrap) {
    const auto fits = [&](const Lines& l) {
      return l.height <= innerH + kEps && l.width <= innerW + kEps;
    };
    Lines lines = shapeText(e, value, innerW, 1.0, wrap);
    if (fits(lines)) return lines;
    const int full = static_cast<int>(std::lround(e.font.size * 10));
    int lo = static_cast<int>(std::ceil(std::min(e.minFontSize, e.font.size) * 10 - kEps));
    const auto scaleOf = [&](int tenths) { return tenths / (e.font.size * 10); };
    Lines best = shapeText(e, value, innerW, scaleOf(lo), wrap);
    if (!fits(best)) {
      overflow = Overflow::Grow;
      if (wrap != Wrap::None) return best;
      wrap = Wrap::Words;
      return shapeText(e, value, innerW, scaleOf(lo), wrap);
    }
    int hi = full;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      Lines l = shapeText(e, value, innerW, scaleOf(mid), wrap);
      if (fits(l)) {
        lo = mid;
        best = std::move(l);
      } else {
        hi = mid;
      }
    }
    return best;
  }

  Lines shapeText(const Element& e, const QString& value, double width, double scale, Wrap wrap) {
    std::vector<Span> spans;
    FontSpec base = e.font;
    base.size = e.font.size * scale;
    if (e.kind == Element::Kind::RichText && looksLikeRtf(value)) {
      const RichText rich = parseRtf(value, e.palette.empty() ? defaultRtfPalette() : e.palette);
      if (rich.text.isEmpty()) return {};
      for (const RichSpan& rs : rich.spans) {
        FontSpec fs = base;
        fs.bold = base.bold || rs.bold;
        fs.italic = base.italic || rs.italic;
        // A rich text may ask for any size; the template's own sizes end at kMaxFontSize.
        if (rs.size > 0) fs.size = std::min(rs.size * e.fontScale * scale, kMaxFontSize);
        spans.push_back(Span{rs.start, rs.length, fonts_.index(fs),
                             rs.color.isValid() ? rs.color : e.color, rs.underline});
      }
      const QString text = printable(rich.text, fonts_.shaping(spans.front().font), &spans);
      return layoutLines(text, spans, fonts_, width, wrap, e.halign, e.lineSpacing);
    }
    if (value.isEmpty()) return {};
    const int font = fonts_.index(base);
    const QString text = printable(value, fonts_.shaping(font), nullptr);
    spans.push_back(Span{0, static_cast<int>(text.size()), font, e.color, false});
    if (!req_.shapes) return layoutLines(text, spans, fonts_, width, wrap, e.halign, e.lineSpacing);
    TextShapes::Kept& kept = req_.shapes->kept();
    TextShapes::Kept::Key key{text, base, width, wrap, e.halign, e.lineSpacing};
    if (const Lines* known = kept.find(key)) {
      Lines lines = *known;
      for (TextRun& r : lines.runs) {
        r.font = font;
        r.color = e.color;
      }
      return lines;
    }
    Lines lines = layoutLines(text, spans, fonts_, width, wrap, e.halign, e.lineSpacing);
    kept.keep(std::move(key), lines);
    return lines;
  }

  // The text as it can print: a character no installed font has becomes a visible mark
  // (not an empty box, or nothing at all), and control characters, which have no visible
  // form, are left out.  `spans`, when given, are moved to the changed positions.
  QString printable(const QString& text, const QFont& font, std::vector<Span>* spans) {
    bool plain = true;
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u >= 0x80 || (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7F) {
        plain = false;
        break;
      }
    }
    if (plain) return text;
    GlyphCoverage& coverage = req_.coverage ? *req_.coverage : ownCoverage_;
    QString out;
    out.reserve(text.size());
    std::vector<int> moved;  // old position -> new position
    if (spans) moved.reserve(static_cast<std::size_t>(text.size()) + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
      char32_t cp = text[i].unicode();
      qsizetype len = 1;
      if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
        cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
        len = 2;
      }
      if (spans)
        for (qsizetype k = 0; k < len; ++k) moved.push_back(static_cast<int>(out.size()));
      const bool control = (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || (cp >= 0x7F && cp < 0xA0);
      if (control) {
        // nothing printed
      } else if (coverage.shows(font, cp)) {
        out += QStringView(text).mid(i, len);
      } else {
        noteMissing(cp);
        out += coverage.mark(font);
      }
      i += len;
    }
    if (spans) {
      moved.push_back(static_cast<int>(out.size()));
      for (Span& s : *spans) {
        const int from = moved[static_cast<std::size_t>(std::clamp<qsizetype>(s.start, 0, n))];
        const int to = moved[static_cast<std::size_t>(std::clamp<qsizetype>(s.start + s.length, 0, n))];
        s.start = from;
        s.length = to - from;
      }
      std::erase_if(*spans, [](const Span& s) { return s.length <= 0; });
      if (spans->empty()) spans->push_back(Span{0, static_cast<int>(out.size()), 0, QColor(), false});
    }
    return out;
  }

  void noteMissing(char32_t cp) {
    if (std::find(missing_.begin(), missing_.end(), cp) == missing_.end()) missing_.push_back(cp);
  }

  // One warning for the whole run, however many characters and places.
  void reportMissing() const {
    if (missing_.empty()) return;
    auto code = [](char32_t cp) {
      QString hex = QString::number(static_cast<uint>(cp), 16).toUpper();
      return "U+" + hex.rightJustified(4, '0').toStdString();
    };
    std::string list = code(missing_.front());
    const std::size_t shown = std::min<std::size_t>(missing_.size(), 5);
    for (std::size_t i = 1; i < shown; ++i) list += (i + 1 == missing_.size() ? " and " : ", ") + code(missing_[i]);
    if (missing_.size() > shown) list += " and " + std::to_string(missing_.size() - shown) + " more";
    const std::string text = (missing_.size() == 1 ? "no installed font has the character " : "no installed font has the characters ") +
                             list + (missing_.size() == 1 ? "; it prints as the replacement mark" : "; they print as the replacement mark");
    if (req_.warn) req_.warn(text);
    else std::cerr << LineaDeAviso(text) << std::endl;
  }

  void emitElement(const Element& e, double h, Lines& lines, const Page& page,
                   std::vector<Item>& out) {
    const QRectF box(e.x, e.y, e.w, h);
    switch (e.kind) {
      case Element::Kind::Text:
      case Element::Kind::RichText:
        if (e.fill.isValid() || e.stroke.isValid()) out.emplace_back(frame(e, box));
        for (TextRun& r : lines.runs) out.emplace_back(std::move(r));
        break;
      case Element::Kind::Rect:
        out.emplace_back(frame(e, box));
        break;
      case Element::Kind::Line: {
        LineRun l;
        l.a = QPointF(e.x, e.y);
        l.b = QPointF(e.x + e.w, e.y + h);
        l.width = e.strokeWidth;
        l.color = e.stroke;
        l.style = e.penStyle;
        out.emplace_back(l);
        break;
      }
      case Element::Kind::Image: {
        bool fromProgram = false;
        const QImage* img = req_.image ? req_.image(page, e, &fromProgram) : nullptr;
        if (!img && !e.picture.isNull()) img = &e.picture;
        if (img && !img->isNull()) out.emplace_back(placeImage(e, box, *img, fromProgram));
        if (e.stroke.isValid()) {
          RectRun r = frame(e, box);
          r.fill = QColor();
          out.emplace_back(r);
        }
        break;
      }
    }
  }

  static RectRun frame(const Element& e, const QRectF& box) {
    RectRun r;
    r.rect = box;
    r.fill = e.fill;
    r.stroke = e.stroke;
    r.width = e.strokeWidth;
    r.radius = e.radius;
    r.style = e.penStyle;
    return r;
  }

  static ImageRun placeImage(const Element& e, const QRectF& box, const QImage& img,
                             bool fromProgram) {
    ImageRun r;
    r.image = img;
    r.smooth = e.smooth == Smooth::On || (e.smooth == Smooth::Auto && !fromProgram);
    const double iw = img.width(), ih = img.height();
    switch (e.fit) {
      case Fit::Stretch:
        r.target = box;
        break;
      case Fit::Contain: {
        const double s = std::min(box.width() / iw, box.height() / ih);
        const QSizeF size(iw * s, ih * s);
        r.target = QRectF(box.x() + (box.width() - size.width()) / 2,
                          box.y() + (box.height() - size.height()) / 2, size.width(), size.height());
        break;
      }
      case Fit::None: {
        // Natural size from the picture's own resolution (96 dpi when it has none).
        const double dpiX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : 96;
        const double dpiY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() * 0.0254 : 96;
        const double w = iw * 72 / dpiX, h = ih * 72 / dpiY;
        const double cw = std::min(w, box.width()), ch = std::min(h, box.height());
        r.target = QRectF(box.x(), box.y(), cw, ch);
        r.source = QRectF(0, 0, iw * cw / w, ih * ch / h);
        break;
      }
    }
    return r;
  }

  // --- the flow ---

  static double contentWidth(const Page& p) {
    return p.sizePoints().width() - p.marginLeft - p.marginRight;
  }
  double bodyTop() const { return page_->marginTop + headerHeight_; }
  double bodyBottom() const {
    return page_->sizePoints().height() - page_->marginBottom - footerHeight_;
  }

  // A page header or footer keeps the same height on every sheet: the declared one, or
  // down to its lowest element that this run shows.  Its texts do not push anything.
  double stripHeight(const Section& s) const {
    Scope scope;
    scope.params = req_.params;
    double h = s.height;
    for (const Element& e : s.elements)
      if (!e.fillHeight && !e.condition.always() && scope.shown(e.condition))
        h = std::max(h, e.y + e.h);
    return h;
  }

  void newPage() {
    if (static_cast<int>(pages_.size()) >= req_.maxPages)
      throw EngineError("the report runs past " + std::to_string(req_.maxPages) +
                        (req_.maxPages == 1 ? " page" : " pages") + ", the most one run may print");
    pages_.push_back(PhysicalPage{page_, {}});
    y_ = bodyTop();
    if (repeatHeader_) put(*repeatHeader_);
    fresh_ = y_;
  }

  void put(const Fragment& f) {
    for (const Item& it : f.items) {
      Item copy = it;
      translate(copy, page_->marginLeft, y_);
      pages_.back().body.push_back(std::move(copy));
    }
    y_ += f.height;
  }

  void put(Fragment&& f) {
    for (Item& it : f.items) {
      translate(it, page_->marginLeft, y_);
      pages_.back().body.push_back(std::move(it));
    }
    y_ += f.height;
  }

  // Places a fragment at the cursor, moving to a new page when it does not fit and cutting
  // it when it does not fit even on an empty page.
  void place(Fragment f) {
    for (;;) {
      const double room = bodyBottom() - y_;
      if (f.height <= room + kEps) {
        put(std::move(f));
        return;
      }
      if (y_ > fresh_ + kEps) {
        newPage();
        continue;
      }
      auto [first, rest] = splitFragment(f, room);
      put(std::move(first));
      newPage();
      f = std::move(rest);
    }
  }

  void flowPage(const Page& p) {
    page_ = &p;
    headerHeight_ = stripHeight(p.header);
    footerHeight_ = stripHeight(p.footer);
    repeatHeader_ = nullptr;
    newPage();
    Scope scope;
    scope.params = req_.params;
    for (const FlowItem& item : p.body) {
      if (!scope.shown(item.condition)) continue;
      if (item.band) {
        flowBand(*item.band, p, scope);
        continue;
      }
      Fragment f = layoutSection(item.block, p, scope);
      // Blocks waiting to be kept with this one are not placed yet: they move too.
      if (item.block.breakBefore && y_ > fresh_ + kEps) newPage();
      if (item.block.keepWithNext) {
        kept_.push_back(std::move(f));
        continue;
      }
      placeKept(f.height);
      place(std::move(f));
    }
    placeKept(0);
  }

  // Places the blocks marked keep-with-next that wait for what follows them, of which the
  // first `leading` points must share their sheet (a block, or a band's header and first
  // row).  They start a new sheet together when they would not fit in the room left;
  // a group taller than a whole sheet just flows.
  void placeKept(double leading) {
    if (kept_.empty()) return;
    double need = std::min(leading, bodyBottom() - bodyTop());
    for (const Fragment& f : kept_) need += f.height;
    if (y_ > fresh_ + kEps && need > bodyBottom() - y_ + kEps && need <= bodyBottom() - bodyTop() + kEps)
      newPage();
    for (Fragment& f : kept_) place(std::move(f));
    kept_.clear();
  }

  void flowBand(const Band& band, const Page& p, const Scope& pageScope) {
    report::RowSource* src = req_.source(band);
    const int count = src->open();
    if (count < 0) throw EngineError("the row source of data view \"" + band.dataView +
                                     "\" reported a negative number of rows");
    const std::vector<report::Column> cols = src->columns();
    QHash<QString, int> exact, lower;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const QString n = QString::fromStdString(cols[i].name);
      exact.insert(n, static_cast<int>(i));
      if (!lower.contains(n.toLower())) lower.insert(n.toLower(), static_cast<int>(i));
    }
    // Without rows there is nothing for the column titles to head: only the <empty>
    // section, if any, is printed.  Rows before first-row belong to something else on the
    // page (numbered parameters printed beside the totals): when they are all there is,
    // the band prints nothing at all.
    if (band.firstRow > 0 && count <= band.firstRow) return;
    if (count == 0) {
      if (band.hasEmpty) {
        Fragment empty = layoutSection(band.empty, p, pageScope);
        placeKept(empty.height);
        place(std::move(empty));
      }
      return;
    }
    std::optional<Fragment> header;
    if (band.hasHeader) header = layoutSection(band.header, p, pageScope);

    report::RowWriter writer;
    std::vector<QString> values;
    Scope rowScope = pageScope;
    rowScope.columns = &exact;
    rowScope.columnsLower = &lower;
    rowScope.row = &values;
    const int first = band.firstRow;
    for (int i = first; i < count; ++i) {
      writer.clear();
      src->row(i, writer);
      if (writer.values().size() != cols.size()) {
        throw EngineError("the row source of data view \"" + band.dataView + "\" wrote " +
                          std::to_string(writer.values().size()) + " values for " +
                          std::to_string(cols.size()) + " columns in row " + std::to_string(i));
      }
      values.clear();
      for (const std::string& v : writer.values()) values.push_back(QString::fromStdString(v));
      const QColor stripe = ((i - first) % 2 == 1) ? band.row.stripe : QColor();
      Fragment row = layoutSection(band.row, p, rowScope, stripe);
      if (i == first) placeKept((header ? header->height : 0) + row.height);
      if (i == first && header) {
        // The column header stays with the first row.
        const double room = bodyBottom() - y_;
        if (header->height + std::min(row.height, bodyBottom() - bodyTop() - header->height) >
                room + kEps &&
            y_ > fresh_ + kEps)
          newPage();
        place(*header);
        repeatHeader_ = &*header;
      }
      place(std::move(row));
    }
    repeatHeader_ = nullptr;
  }

  void finish() {
    const int count = static_cast<int>(pages_.size());
    doc_.pages.reserve(pages_.size());
    const QString countText = QString::number(count);
    for (int k = 0; k < count; ++k) {
      PhysicalPage& pp = pages_[k];
      const Page& p = *pp.page;
      OutPage out;
      out.pageSize = p.pageSize;
      out.orientation = p.orientation;
      out.size = p.sizePoints();
      Scope scope;
      scope.params = req_.params;
      scope.pageNumber = k + 1;
      scope.pageCount = count;
      const QString numberText = QString::number(k + 1);
      if (!p.header.elements.empty() || p.header.fill.isValid()) {
        Fragment h = layoutSection(p.header, p, scope);
        for (Item& it : h.items) {
          translate(it, p.marginLeft, p.marginTop);
          out.items.push_back(std::move(it));
        }
      }
      out.items.reserve(out.items.size() + pp.body.size() + 16);
      for (Item& it : pp.body) {
        if (auto* t = std::get_if<TextRun>(&it)) {
          if (t->text.contains(QChar(kPageNumberMark)) || t->text.contains(QChar(kPageCountMark))) {
            t->text.replace(QChar(kPageNumberMark), numberText);
            t->text.replace(QChar(kPageCountMark), countText);
            ShapedText shaped = engine::shapeText(doc_.fonts[t->font], t->text);
            t->glyphs = std::move(shaped.glyphs);
            t->glyphScale = shaped.scale;
          }
        }
        out.items.push_back(std::move(it));
      }
      pp.body.clear();
      pp.body.shrink_to_fit();
      if (!p.footer.elements.empty() || p.footer.fill.isValid()) {
        Fragment f = layoutSection(p.footer, p, scope);
        const double top = p.sizePoints().height() - p.marginBottom - stripHeight(p.footer);
        for (Item& it : f.items) {
          translate(it, p.marginLeft, top);
          out.items.push_back(std::move(it));
        }
      }
      doc_.pages.push_back(std::move(out));
    }
  }

  const LayoutRequest& req_;
  Document doc_;
  Fonts fonts_;
  GlyphCoverage ownCoverage_;
  std::vector<char32_t> missing_;  // characters no font has, in the order met
  std::vector<PhysicalPage> pages_;
  const Page* page_ = nullptr;
  const Fragment* repeatHeader_ = nullptr;
  std::vector<Fragment> kept_;  // keep-with-next blocks waiting for what follows them
  double headerHeight_ = 0;
  double footerHeight_ = 0;
  double y_ = 0;
  double fresh_ = 0;  // the cursor right after a page's repeated parts
};

bool nameStart(QChar c) { return c.isLetter() || c == '_'; }
bool nameChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

}  // namespace

QString expandText(const QString& text, const std::function<QString(const QString&)>& value) {
  if (!text.contains('{') && !text.contains('}')) return text;
  QString out;
  out.reserve(text.size() + 32);
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == '{' && i + 1 < n && text[i + 1] == '{') {
      out += '{';
      ++i;
    } else if (c == '}' && i + 1 < n && text[i + 1] == '}') {
      out += '}';
      ++i;
    } else if (c == '{' && i + 1 < n && nameStart(text[i + 1])) {
      int j = i + 1;
      for (const QLatin1String prefix : {QLatin1String("col:"), QLatin1String("param:")})
        if (QStringView(text).mid(j).startsWith(prefix) && j + prefix.size() < n &&
            nameStart(text[j + prefix.size()])) {
          j += prefix.size();
          break;
        }
      while (j < n && nameChar(text[j])) ++j;
      if (j < n && text[j] == '}') {
        out += value(text.mid(i + 1, j - i - 1));
        i = j;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}

Document layoutReport(const LayoutRequest& request) { return Layout(request).run(); }

ShapedText shapeText(const FontSpec& font, const QString& text) {
  const bool scaled = shapedScaled(text, 0, Wrap::None, font.size);
  QTextLayout layout(text, scaled ? shapingFont(font) : makeFont(font, font.size), &pointDevice());
  QTextOption opt;
  opt.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(opt);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (!line.isValid()) {
    layout.endLayout();
    return {};
  }
  line.setLineWidth(1e7);
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  return {glyphsOf(line, 0, static_cast<int>(text.size())), scaled ? shapingScale(font) : 1.0};
}

QString Document::pageText(std::size_t page) const {
  QString s;
  for (const Item& it : pages.at(page).items)
    if (const auto* t = std::get_if<TextRun>(&it)) {
      if (!s.isEmpty()) s += '\n';
      s += t->text;
    }
  return s;
}

}  // namespace tz::engine
