#pragma once
// In-memory form of a report template (the XML format documented in docs/templates.md).
// Lengths are stored in points (1/72 inch); every element remembers its source line so
// that errors found later (a bad picture, an unknown data view) can still point at it.
#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "util/formato.h"

namespace tz::engine {

// The ranges every number of a template must fall in (docs/templates.md states them): a
// number out of range, infinite or not a number is an error at its line, not a run that
// lays out millions of pages.
inline constexpr double kMaxLength = 6000 * 72.0 / 25.4;  // 6 m, in points, either sign
inline constexpr double kMinFontSize = 1;                  // points
inline constexpr double kMaxFontSize = 400;
// Larger template files are refused unread: a template is a few kilobytes of XML.
inline constexpr std::size_t kMaxTemplateBytes = 16u * 1024u * 1024u;

struct FontSpec {
  QString family;
  double size = 9;  // points
  bool bold = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
// What a text does when it does not fit its box: the box grows downwards (and with it the
// block or row), the lines beyond the box are dropped, or the font shrinks until it fits.
enum class Overflow { Grow, Clip, Shrink };
// How lines break at the box width: not at all (one line per line break), between words
// (a word longer than the line is broken where the line ends), or between any two
// characters (seals and other long codes, so that every line is full).
enum class Wrap { None, Words, Anywhere };
enum class Fit { Contain, Stretch, None };
enum class Smooth { Auto, On, Off };

// Shown only when the parameter is non-empty (ifParam) / empty (unlessParam).
struct Condition {
  std::string ifParam;
  std::string unlessParam;
  bool always() const { return ifParam.empty() && unlessParam.empty(); }
};

struct Element {
  enum class Kind { Text, RichText, Image, Line, Rect };
  Kind kind = Kind::Text;
  std::string name;  // empty when unnamed
  int line = 0;
  Condition condition;

  double x = 0, y = 0, w = 0, h = 0;
  bool fillHeight = false;  // h="fill": reaches the bottom of its block or row

  // Text and rich text.
  QString text;  // with {Name} references, expanded when the report runs
  FontSpec font;
  QColor color = Qt::black;
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  Overflow overflow = Overflow::Grow;
  Wrap wrap = Wrap::Words;
  double padding = 0;
  double lineSpacing = 1.0;  // factor of the font's natural line height
  double minFontSize = 4;    // overflow="shrink" goes no smaller (points)
  double fontScale = 1.0;    // rich text: factor applied to the sizes the text asks for
  std::optional<FormatoDeValor> format;  // text: how every {Name} value is shown
  std::vector<QColor> palette;  // rich text: colours 1, 2, ... for \cf when the text has none

  // Boxes: text background/border, rectangles, lines.
  QColor fill;               // invalid = none
  QColor stroke;             // invalid = none
  double strokeWidth = 0;
  double radius = 0;
  Qt::PenStyle penStyle = Qt::SolidLine;

  // Images.
  QString source;            // file of the default picture, as written
  QImage picture;            // default picture, loaded when the template is opened
  Fit fit = Fit::Contain;
  Smooth smooth = Smooth::Auto;
};

// A rectangle of the page flow: a block, a band's column header or row, a page header or
// footer.  Its elements are placed relative to its top-left corner.
struct Section {
  int line = 0;
  Condition condition;
  // The declared height, or the bottom of the lowest element shown in every run; elements
  // under if/unless add their room only when the report runs and shows them.
  double height = 0;
  bool breakBefore = false;
  bool keepWithNext = false;  // blocks: on the same sheet as the start of what follows
  QColor fill;            // background of the whole section
  QColor stripe;          // rows only: background of every second row
  std::vector<Element> elements;
};

struct Band {
  std::string dataView;
  int firstRow = 0;       // rows before this one (0-based) are not printed: first-row="7" is 6
  Section header;         // column header, repeated on every page the band continues on
  bool hasHeader = false;
  Section row;
  Section empty;          // printed instead of rows when the source has none
  bool hasEmpty = false;
};

// One entry of a page's body: a block or a band.
struct FlowItem {
  Section block;          // used when band is null
  std::shared_ptr<Band> band;
  Condition condition;
  int line = 0;
};

struct Page {
  std::string name;
  int line = 0;
  QPageSize pageSize = QPageSize(QPageSize::Letter);
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  double marginLeft = 36, marginTop = 36, marginRight = 36, marginBottom = 36;
  Section header;
  Section footer;
  std::vector<FlowItem> body;

  QSizeF sizePoints() const;  // with the orientation applied
};

struct DataView {
  std::string name;
  std::vector<std::string> connections;  // alternatives, first registered wins
  int line = 0;
};

struct Template {
  std::string path;
  int line = 0;           // of <report>, where the title and author are written
  std::string name;       // the report's name: "Report2" of "Report2.MainPage"
  QString title;          // PDF metadata, with {Name} references
  QString author;
  std::vector<Page> pages;
  std::vector<DataView> dataViews;

  const Page* findPage(const std::string& name) const;
  Page* findPage(const std::string& name);
  const DataView* findDataView(const std::string& name) const;
};

// Calls `f` with each section of `page`: its header, its footer, then each body item's
// block, or its band's header, row and empty sections, in the body's order.
template <class F>
void forEachSection(const Page& page, F&& f) {
  f(page.header);
  f(page.footer);
  for (const FlowItem& item : page.body) {
    if (!item.band) {
      f(item.block);
      continue;
    }
    f(item.band->header);
    f(item.band->row);
    f(item.band->empty);
  }
}

// Reads and checks a template; throws tz::report::TemplateError.
Template loadTemplate(const std::string& path);
// Same from text already in memory; `path` is used in messages and to find pictures.
Template parseTemplate(const std::string& text, const std::string& path);

}  // namespace tz::engine
