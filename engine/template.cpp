/*
 * Reads a report template from XML into a Template, rejecting anything malformed with a
 * TemplateError that carries the file and line. loadTemplate reads the file, parseTemplate gives
 * the text to a Parser, and run checks that it starts like XML, parses it with pugixml and walks
 * report, pages, headers, footers, blocks, bands, sections and elements from the top down. Font
 * and colour settings travel down that walk as a Style copied at each level, and every length is
 * converted to points using the report's units. Pictures are decoded during parsing, so an
 * unreadable one stops the load at its element.
 */
#include "engine/template.h"

#include "engine/picture_file.h"
#include "report/engine.h"
#include "util/archivo.h"

#include <QFileInfo>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>

namespace tz::engine {

using report::TemplateError;

// Landscape swaps the two sides: A4, about 595 by 842 points, becomes about 842 by 595.
QSizeF Page::sizePoints() const {
  QSizeF s = pageSize.size(QPageSize::Point);
  if (orientation == QPageLayout::Landscape) s.transpose();
  return s;
}

// Linear search returning the first page with that name, or null; readReport rejects duplicate
// page names, so a parsed template has at most one match.
const Page* Template::findPage(const std::string& n) const {
  for (const auto& p : pages)
    if (p.name == n) return &p;
  return nullptr;
}

Page* Template::findPage(const std::string& n) {
  for (auto& p : pages)
    if (p.name == n) return &p;
  return nullptr;
}

// Null for an undeclared view, which readReport uses to reject bands that name one.
const DataView* Template::findDataView(const std::string& n) const {
  for (const auto& d : dataViews)
    if (d.name == n) return &d;
  return nullptr;
}

namespace {

const char* const kFormatHint = "the template format is described in docs/templates.md";

// Inherited text settings: report -> page -> section -> element.
struct Style {
  // Defaults that hold when neither the report nor any level below sets a font or colour.
  QString family = QStringLiteral("Liberation Sans");
  double size = 9;
  QColor color = Qt::black;
};

// Used for a single run; text_ is a reference, so the text must outlive the parser, which
// parseTemplate ensures by using it within one call.
class Parser {
 public:
  Parser(const std::string& text, std::string path) : text_(text), path_(std::move(path)) {
    // Newline offsets come out sorted from this scan, which lets lineOf find a line by binary
    // search.
    for (std::size_t i = 0; i < text_.size(); ++i)
      if (text_[i] == '\n') newlines_.push_back(i);
    // Relative image sources are resolved against this absolute directory of the template file.
    baseDir_ = QFileInfo(QString::fromStdString(path_)).absolutePath();
  }

  Template run() {
    // Runs before pugixml so an empty or non-XML file gets a plain message instead of an XML
    // syntax error.
    checkLooksLikeXml();
    // parse_ws_pcdata_single keeps a whitespace-only text node when it is an element's only child,
    // so readSection's blank check and textContent see it.
    pugi::xml_parse_result r = doc_.load_buffer(text_.data(), text_.size(),
                                                pugi::parse_default | pugi::parse_ws_pcdata_single);
    // r.offset is where pugixml stopped reading; lineOf turns it into the line reported.
    if (!r) fail(lineOf(r.offset), std::string("not well-formed XML: ") + r.description());
    pugi::xml_node root = doc_.document_element();
    if (std::strcmp(root.name(), "report") != 0) {
      fail(root, std::string("this is not a Tezmora report template (its root element is <") +
                  root.name() + ">, not <report>); " + kFormatHint);
    }
    return readReport(root);
  }

 private:
  // Every parse error ends here: a TemplateError with the template's path and a line, 0 when no
  // position is known.
  [[noreturn]] void fail(int line, const std::string& msg) const {
    throw TemplateError(path_, line, msg);
  }
  [[noreturn]] void fail(pugi::xml_node n, const std::string& msg) const { fail(lineOf(n), msg); }

  int lineOf(std::ptrdiff_t offset) const {
    if (offset < 0) return 0;
    auto it = std::lower_bound(newlines_.begin(), newlines_.end(),
                               static_cast<std::size_t>(offset));
    return static_cast<int>(it - newlines_.begin()) + 1;
  }
  int lineOf(pugi::xml_node n) const { return lineOf(n.offset_debug()); }

  // The designer of the old proprietary engine saved binary or non-XML project files; say
  // so plainly instead of reporting an XML syntax error at line 1.
  void checkLooksLikeXml() const {
    std::size_t i = 0;
    // A UTF-8 byte-order mark and leading whitespace are passed over before looking at the first
    // real character.
    if (text_.size() >= 3 && static_cast<unsigned char>(text_[0]) == 0xEF &&
        static_cast<unsigned char>(text_[1]) == 0xBB && static_cast<unsigned char>(text_[2]) == 0xBF)
      i = 3;
    while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i]))) ++i;
    if (i == text_.size()) fail(0, "the template file is empty");
    if (text_[i] != '<') {
      fail(0, std::string("this file is not a Tezmora report template (templates from the old "
                          "report designer, .rav projects, cannot be used); ") + kFormatHint);
    }
  }

  // --- attributes --------------------------------------------------------------------

  void checkAttributes(pugi::xml_node n, std::initializer_list<const char*> allowed) const {
    // Every attribute must appear in the allowed list, so a misspelt one stops the load instead of
    // being ignored; the message lists the allowed names in the order given.
    for (pugi::xml_attribute a : n.attributes()) {
      bool ok = false;
      for (const char* name : allowed)
        if (std::strcmp(a.name(), name) == 0) ok = true;
      if (!ok) {
        std::string list;
        for (const char* name : allowed) list += std::string(list.empty() ? "" : ", ") + name;
        fail(n, std::string("unknown attribute \"") + a.name() + "\" on <" + n.name() +
                    "> (allowed: " + list + ")");
      }
    }
  }

  // A missing attribute returns def unconverted, already in points: a default of 36 means 36
  // points whatever the report's units.
  double length(pugi::xml_node n, const char* attr, double def) const {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) return def;
    return parseLength(n, attr, a.value());
  }

  // Trims both ends, reads the leading number with from_chars and takes the rest as the unit,
  // falling back to the report's units_ when none is written. With units mm, "10" gives 10 * 72 /
  // 25.4, about 28.35 points; "1in" gives 72. An unknown unit or no number leaves factor at -1.
  double parseLength(pugi::xml_node n, const char* attr, std::string v) const {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.pop_back();
    std::size_t start = 0;
    while (start < v.size() && std::isspace(static_cast<unsigned char>(v[start]))) ++start;
    v = v.substr(start);
    double num = 0;
    const char* b = v.data();
    const char* e = v.data() + v.size();
    auto [ptr, ec] = std::from_chars(b, e, num);
    std::string unit(ptr, e);
    double factor = -1;
    if (ec == std::errc()) {
      if (unit.empty()) unit = units_;
      if (unit == "mm") factor = 72.0 / 25.4;
      else if (unit == "cm") factor = 72.0 / 2.54;
      else if (unit == "in") factor = 72.0;
      else if (unit == "pt") factor = 1.0;
    }
    if (factor < 0 || !std::isfinite(num)) {
      fail(n, std::string("bad length \"") + v + "\" in attribute \"" + attr + "\" of <" +
                  n.name() + "> (write a number with mm, cm, in or pt)");
    }
    const double points = num * factor;
    // The negated comparison bounds the converted value against kMaxLength in either sign.
    if (!(std::abs(points) <= kMaxLength))
      fail(n, std::string("the length \"") + v + "\" in attribute \"" + attr + "\" of <" +
                  n.name() + "> is out of range (at most 6 m, 6000 mm, either way)");
    return points;
  }

  double number(pugi::xml_node n, const char* attr, double def, double lo, double hi) const {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) return def;
    std::string v = a.value();
    double num = 0;
    // The whole value must be a number: from_chars skips no blanks and takes no '+', so " 5" and
    // "+5" are rejected, and "5pt" is too because ptr must reach the end. The value must then lie
    // within lo..hi inclusive.
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), num);
    // Written so that NaN, which compares false with everything, fails too.
    if (ec != std::errc() || ptr != v.data() + v.size() || !(num >= lo && num <= hi)) {
      std::ostringstream os;
      os << "bad number \"" << v << "\" in attribute \"" << attr << "\" of <" << n.name()
         << "> (expected " << lo << " to " << hi << ")";
      fail(n, os.str());
    }
    return num;
  }

  bool boolean(pugi::xml_node n, const char* attr, bool def) const {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) return def;
    std::string v = a.value();
    // Only these exact lower-case spellings count; "True" is rejected.
    if (v == "true" || v == "yes" || v == "1") return true;
    if (v == "false" || v == "no" || v == "0") return false;
    fail(n, std::string("bad value \"") + v + "\" in attribute \"" + attr + "\" of <" +
                n.name() + "> (expected true or false)");
  }

  QColor color(pugi::xml_node n, const char* attr, QColor def) const {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) return def;
    std::string v = a.value();
    // Both words give an invalid QColor, the same value readElement passes as the default for fill
    // and stroke.
    if (v == "none" || v == "transparent") return QColor();
    // Everything else goes to QColor::fromString, which accepts #rrggbb and colour names.
    QColor c = QColor::fromString(QString::fromStdString(v));
    if (!c.isValid()) {
      fail(n, std::string("bad colour \"") + v + "\" in attribute \"" + attr + "\" of <" +
                  n.name() + "> (write #rrggbb or a colour name)");
    }
    return c;
  }

  template <typename E>
  E choice(pugi::xml_node n, const char* attr, E def,
           std::initializer_list<std::pair<const char*, E>> options) const {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) return def;
    // Exact, case-sensitive match against the options in order; on no match the message lists them
    // all.
    for (const auto& [name, value] : options)
      if (std::strcmp(a.value(), name) == 0) return value;
    std::string list;
    for (const auto& o : options) list += std::string(list.empty() ? "" : ", ") + o.first;
    fail(n, std::string("bad value \"") + a.value() + "\" in attribute \"" + attr + "\" of <" +
                n.name() + "> (expected one of: " + list + ")");
  }

  std::string name(pugi::xml_node n, bool required) const {
    // A missing attribute reads as empty, which only a required name rejects; a dot is refused in
    // any name, required or not.
    std::string v = n.attribute("name").value();
    if (required && v.empty()) fail(n, std::string("<") + n.name() + "> needs a name attribute");
    if (v.find('.') != std::string::npos)
      fail(n, "the name \"" + v + "\" must not contain a dot");
    return v;
  }

  Condition condition(pugi::xml_node n) const {
    // Missing if or unless attributes give empty strings.
    return Condition{n.attribute("if").value(), n.attribute("unless").value()};
  }

  // Starts from the inherited style and overrides only what this node sets; font-size must lie
  // within kMinFontSize..kMaxFontSize.
  Style style(pugi::xml_node n, Style s) const {
    if (n.attribute("font-family")) s.family = QString::fromUtf8(n.attribute("font-family").value());
    s.size = number(n, "font-size", s.size, kMinFontSize, kMaxFontSize);
    s.color = color(n, "color", s.color);
    return s;
  }

  // --- structure ---------------------------------------------------------------------

  Template readReport(pugi::xml_node root) {
    checkAttributes(root, {"name", "title", "author", "units", "font-family", "font-size",
                           "color", "version"});
    std::string units = root.attribute("units").as_string("mm");
    if (units != "mm" && units != "cm" && units != "in" && units != "pt")
      fail(root, "bad units \"" + units + "\" (expected mm, cm, in or pt)");
    // Stored before any length is read, since parseLength falls back to it for bare numbers and
    // every page, section and element is read after this point.
    units_ = units;
    Template t;
    t.path = path_;
    t.line = lineOf(root);
    t.name = name(root, true);
    t.title = QString::fromUtf8(root.attribute("title").value());
    t.author = QString::fromUtf8(root.attribute("author").value());
    // The report's own settings become the base Style every page starts from.
    const Style s = style(root, Style{});
    for (pugi::xml_node c : root.children()) {
      if (c.type() != pugi::node_element) continue;
      if (std::strcmp(c.name(), "dataview") == 0) {
        checkAttributes(c, {"name", "connection"});
        DataView d;
        d.name = name(c, true);
        d.line = lineOf(c);
        std::istringstream conns(c.attribute("connection").value());
        // connection is split on whitespace; an empty or missing attribute gives no connections.
        for (std::string one; conns >> one;) d.connections.push_back(one);
        if (t.findDataView(d.name)) fail(c, "a data view named \"" + d.name + "\" already exists");
        t.dataViews.push_back(std::move(d));
      } else if (std::strcmp(c.name(), "page") == 0) {
        Page p = readPage(c, s);
        if (t.findPage(p.name)) fail(c, "a page named \"" + p.name + "\" already exists");
        t.pages.push_back(std::move(p));
      } else {
        unknownElement(c, "report", "page, dataview");
      }
    }
    // The band check below runs only after every child is read, so a <dataview> may come after the
    // page whose band uses it.
    if (t.pages.empty()) fail(root, "the report has no <page>");
    // Bands must name a declared data view: caught here rather than when the report runs.
    for (const Page& p : t.pages)
      for (const FlowItem& f : p.body)
        if (f.band && !t.findDataView(f.band->dataView))
          fail(f.line, "<band> refers to the data view \"" + f.band->dataView +
                           "\", which is not declared with <dataview>");
    return t;
  }

  [[noreturn]] void unknownElement(pugi::xml_node c, const char* parent, const char* allowed) const {
    fail(c, std::string("unknown element <") + c.name() + "> in <" + parent + "> (allowed: " +
                allowed + ")");
  }

  Page readPage(pugi::xml_node n, Style s) {
    checkAttributes(n, {"name", "paper", "width", "height", "orientation", "margin",
                        "margin-left", "margin-top", "margin-right", "margin-bottom",
                        "font-family", "font-size", "color"});
    Page p;
    p.name = name(n, true);
    p.line = lineOf(n);
    s = style(n, s);
    // The paper name is lower-cased, so "A4" and "a4" are the same; letter is the default.
    std::string paper = n.attribute("paper").as_string("letter");
    std::transform(paper.begin(), paper.end(), paper.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    // Any width or height makes the size custom whatever paper says; both are then required, each
    // from 72 to 14400 points.
    if (paper == "custom" || n.attribute("width") || n.attribute("height")) {
      if (!n.attribute("width") || !n.attribute("height"))
        fail(n, "a custom paper size needs both width and height");
      const double w = length(n, "width", 0), h = length(n, "height", 0);
      if (w < 72 || h < 72 || w > 14400 || h > 14400) fail(n, "the paper size is out of range");
      p.pageSize = QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch);
    } else if (paper == "letter") {
      p.pageSize = QPageSize(QPageSize::Letter);
    } else if (paper == "legal") {
      p.pageSize = QPageSize(QPageSize::Legal);
    } else if (paper == "a4") {
      p.pageSize = QPageSize(QPageSize::A4);
    } else if (paper == "a5") {
      p.pageSize = QPageSize(QPageSize::A5);
    } else if (paper == "half-letter") {
      // Half of Letter: 396 by 612 points against Letter's 612 by 792.
      p.pageSize = QPageSize(QSizeF(396, 612), QPageSize::Point, "Half Letter", QPageSize::ExactMatch);
    } else {
      fail(n, "bad paper \"" + paper + "\" (expected letter, legal, a4, a5, half-letter or custom)");
    }
    p.orientation = choice(n, "orientation", QPageLayout::Portrait,
                           {{"portrait", QPageLayout::Portrait}, {"landscape", QPageLayout::Landscape}});
    // margin sets all four sides and each margin-* overrides one; the 36-point default is not
    // converted by units.
    const double m = length(n, "margin", 36);
    p.marginLeft = length(n, "margin-left", m);
    p.marginTop = length(n, "margin-top", m);
    p.marginRight = length(n, "margin-right", m);
    p.marginBottom = length(n, "margin-bottom", m);
    // Margins are checked against the oriented size and must leave at least 36 points each way:
    // Letter portrait is 612 points wide, so left plus right may reach 576.
    const QSizeF size = p.sizePoints();
    if (p.marginLeft < 0 || p.marginRight < 0 || p.marginTop < 0 || p.marginBottom < 0 ||
        p.marginLeft + p.marginRight > size.width() - 36 ||
        p.marginTop + p.marginBottom > size.height() - 36)
      fail(n, "the margins leave no room on the page");

    // A header and a footer may each appear once; blocks and bands form the body in document
    // order.
    bool header = false, footer = false;
    for (pugi::xml_node c : n.children()) {
      if (c.type() != pugi::node_element) continue;
      const std::string tag = c.name();
      if (tag == "header" || tag == "footer") {
        bool& seen = tag == "header" ? header : footer;
        if (seen) fail(c, "a page has at most one <" + tag + ">");
        seen = true;
        checkAttributes(c, {"height", "fill", "font-family", "font-size", "color"});
        (tag == "header" ? p.header : p.footer) = readSection(c, style(c, s), false);
      } else if (tag == "block") {
        checkAttributes(c, {"height", "if", "unless", "fill", "break-before", "keep-with-next",
                            "font-family", "font-size", "color"});
        FlowItem f;
        f.line = lineOf(c);
        f.condition = condition(c);
        f.block = readSection(c, style(c, s), false);
        f.block.breakBefore = boolean(c, "break-before", false);
        f.block.keepWithNext = boolean(c, "keep-with-next", false);
        p.body.push_back(std::move(f));
      } else if (tag == "band") {
        p.body.push_back(readBand(c, s));
      } else {
        unknownElement(c, "page", "header, footer, block, band");
      }
    }
    // Checked with every element of the header and footer shown, the tallest they can be.
    const double bodyHeight = size.height() - p.marginTop - p.marginBottom -
                              tallest(p.header) - tallest(p.footer);
    // Example: Letter portrait with 36-point margins leaves 720 points; a 100-point header and a
    // 60-point footer leave 560.
    if (bodyHeight < 36) fail(n, "the page header and footer leave no room for the body");
    // Runs after header, footer and body are all read, since names must be unique across the whole
    // page.
    checkNames(p);
    return p;
  }

  FlowItem readBand(pugi::xml_node n, Style s) {
    checkAttributes(n, {"dataview", "if", "unless", "font-family", "font-size", "color", "first-row"});
    FlowItem f;
    f.line = lineOf(n);
    f.condition = condition(n);
    f.band = std::make_shared<Band>();
    Band& b = *f.band;
    b.dataView = n.attribute("dataview").value();
    // The attribute is required; whether the view is declared is checked later in readReport.
    if (b.dataView.empty()) fail(n, "<band> needs a dataview attribute");
    // Written 1-based and stored 0-based: first-row="3" gives firstRow 2. The range check runs
    // first, so 0 is refused there and 2.5 by the whole-number check.
    const double primera = number(n, "first-row", 1, 1, 1000000);
    if (primera != std::floor(primera)) fail(n, "first-row must be a whole number");
    b.firstRow = static_cast<int>(primera) - 1;
    s = style(n, s);
    // Exactly one <row> is required; <header> and <empty> are optional, at most one each, tracked
    // by hasHeader and hasEmpty.
    bool row = false;
    for (pugi::xml_node c : n.children()) {
      if (c.type() != pugi::node_element) continue;
      const std::string tag = c.name();
      if (tag == "header") {
        if (b.hasHeader) fail(c, "a band has at most one <header>");
        checkAttributes(c, {"height", "fill", "font-family", "font-size", "color"});
        b.header = readSection(c, style(c, s), false);
        b.hasHeader = true;
      } else if (tag == "row") {
        if (row) fail(c, "a band has exactly one <row>");
        checkAttributes(c, {"height", "fill", "stripe", "font-family", "font-size", "color"});
        b.row = readSection(c, style(c, s), true);
        // Without a stripe attribute the stripe is an invalid colour.
        b.row.stripe = color(c, "stripe", QColor());
        row = true;
      } else if (tag == "empty") {
        if (b.hasEmpty) fail(c, "a band has at most one <empty>");
        checkAttributes(c, {"height", "fill", "font-family", "font-size", "color"});
        b.empty = readSection(c, style(c, s), false);
        b.hasEmpty = true;
      } else {
        unknownElement(c, "band", "header, row, empty");
      }
    }
    if (!row) fail(n, "<band> needs a <row>");
    return f;
  }

  Section readSection(pugi::xml_node n, const Style& s, bool isRow) {
    (void)isRow;
    Section sec;
    sec.line = lineOf(n);
    sec.height = length(n, "height", 0);
    if (sec.height < 0) fail(n, "height must not be negative");
    sec.fill = color(n, "fill", QColor());
    for (pugi::xml_node c : n.children()) {
      // Non-blank text directly in a section is an error rather than dropped; whitespace between
      // elements passes.
      if (c.type() == pugi::node_pcdata && !isBlank(c.value()))
        fail(c.parent(), std::string("text directly inside <") + n.name() +
                             "> is not printed; put it in a <text> element");
      if (c.type() != pugi::node_element) continue;
      sec.elements.push_back(readElement(c, s));
    }
    // Elements shown only under a condition count when the report runs and the values
    // are known: a hidden one must not make its section taller.
    for (const Element& e : sec.elements) {
      // Example: a section with height 10 and an unconditional element at y 5 with h 20 ends up 25
      // high. Elements with h="fill" take their height from the section and do not count.
      if (!e.fillHeight && e.condition.always()) sec.height = std::max(sec.height, e.y + e.h);
    }
    return sec;
  }

  // Like readSection's sum but counting conditional elements too, so readPage checks the largest
  // header and footer the page can show.
  static double tallest(const Section& s) {
    double h = s.height;
    for (const Element& e : s.elements)
      if (!e.fillHeight) h = std::max(h, e.y + e.h);
    return h;
  }

  static bool isBlank(const char* s) {
    for (; *s; ++s)
      if (!std::isspace(static_cast<unsigned char>(*s))) return false;
    return true;
  }

  // The tag picks the kind and each kind has its own attribute list; the rest of the element is
  // read in steps shared by kinds, with the kind-specific settings read only where the kind
  // matches.
  Element readElement(pugi::xml_node n, Style s) {
    Element e;
    e.line = lineOf(n);
    const std::string tag = n.name();
    if (tag == "text") e.kind = Element::Kind::Text;
    else if (tag == "richtext") e.kind = Element::Kind::RichText;
    else if (tag == "image") e.kind = Element::Kind::Image;
    else if (tag == "line") e.kind = Element::Kind::Line;
    else if (tag == "rect") e.kind = Element::Kind::Rect;
    else fail(n, "unknown element <" + tag + "> (allowed: text, richtext, image, line, rect)");

    switch (e.kind) {
      case Element::Kind::Text:
        checkAttributes(n, {"name", "x", "y", "w", "h", "if", "unless", "font-family",
                            "font-size", "bold", "italic", "color", "align", "valign",
                            "overflow", "wrap", "min-font-size", "padding", "line-spacing",
                            "fill", "stroke", "stroke-width", "format"});
        break;
      case Element::Kind::RichText:
        checkAttributes(n, {"name", "x", "y", "w", "h", "if", "unless", "font-family",
                            "font-size", "font-scale", "color", "overflow", "min-font-size",
                            "padding",
                            "line-spacing", "fill", "stroke", "stroke-width", "palette"});
        // Rich text starts from its own default family instead of the inherited one; a font-family
        // on the element still overrides it below.
        s.family = QStringLiteral("DejaVu Sans Mono");
        break;
      case Element::Kind::Image:
        checkAttributes(n, {"name", "x", "y", "w", "h", "if", "unless", "src", "fit", "smooth",
                            "stroke", "stroke-width"});
        break;
      case Element::Kind::Line:
        checkAttributes(n, {"name", "x", "y", "w", "h", "if", "unless", "stroke",
                            "stroke-width", "style"});
        break;
      case Element::Kind::Rect:
        checkAttributes(n, {"name", "x", "y", "w", "h", "if", "unless", "fill", "stroke",
                            "stroke-width", "radius", "style"});
        break;
    }

    e.name = name(n, false);
    e.condition = condition(n);
    e.x = length(n, "x", 0);
    e.y = length(n, "y", 0);
    e.w = length(n, "w", 0);
    // h="fill" marks the element to take its section's height; h keeps Element's default and
    // section heights leave the element out.
    if (std::strcmp(n.attribute("h").value(), "fill") == 0) {
      e.fillHeight = true;
    } else {
      e.h = length(n, "h", 0);
    }
    const bool isLine = e.kind == Element::Kind::Line;
    // Lines are exempt, so a line's w or h may be negative.
    if (!isLine && (e.w < 0 || e.h < 0)) fail(n, "width and height must not be negative");
    // Text, rich text and images need an explicit w; images also an explicit h.
    if ((e.kind == Element::Kind::Text || e.kind == Element::Kind::RichText ||
         e.kind == Element::Kind::Image) && !n.attribute("w"))
      fail(n, "<" + tag + "> needs a width (w)");
    if (e.kind == Element::Kind::Image && !n.attribute("h"))
      fail(n, "<image> needs a height (h)");

    if (e.kind == Element::Kind::Text || e.kind == Element::Kind::RichText) {
      if (n.attribute("font-family"))
        s.family = QString::fromUtf8(n.attribute("font-family").value());
      // Starts from the inherited size, so only an explicit font-size on the element overrides the
      // section's.
      s.size = number(n, "font-size", s.size, kMinFontSize, kMaxFontSize);
      e.font.family = s.family;
      e.font.size = s.size;
      e.font.bold = boolean(n, "bold", false);
      e.font.italic = boolean(n, "italic", false);
      e.color = color(n, "color", s.color);
      e.halign = choice(n, "align", HAlign::Left,
                        {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
      e.valign = choice(n, "valign", VAlign::Top,
                        {{"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}});
      e.overflow = choice(n, "overflow", Overflow::Grow,
                          {{"grow", Overflow::Grow}, {"clip", Overflow::Clip}, {"shrink", Overflow::Shrink}});
      // true, yes and 1 all mean word wrapping and false, no and 0 none; anywhere is the third
      // choice.
      e.wrap = choice(n, "wrap", Wrap::Words,
                      {{"true", Wrap::Words}, {"false", Wrap::None}, {"anywhere", Wrap::Anywhere},
                       {"yes", Wrap::Words}, {"no", Wrap::None}, {"1", Wrap::Words}, {"0", Wrap::None}});
      e.padding = length(n, "padding", 0);
      e.lineSpacing = number(n, "line-spacing", 1.0, 0.5, 4);
      e.minFontSize = number(n, "min-font-size", 4, kMinFontSize, kMaxFontSize);
      e.fontScale = number(n, "font-scale", 1.0, 0.1, 10);
      e.text = textContent(n);
      if (const pugi::xml_attribute f = n.attribute("format")) {
        // A format LeeFormato does not accept comes back false and is reported with the accepted
        // forms.
        e.format = LeeFormato(f.value());
        if (!e.format)
          fail(n, std::string("bad format \"") + f.value() +
                      "\" (write money, number, number:N with N from 0 to 10, or date)");
      }
      if (e.kind == Element::Kind::RichText) {
        // A whitespace-separated list of colours, each read by QColor::fromString; one bad entry
        // rejects the element.
        std::istringstream colours(n.attribute("palette").value());
        for (std::string one; colours >> one;) {
          QColor c = QColor::fromString(QString::fromStdString(one));
          if (!c.isValid()) fail(n, "bad colour \"" + one + "\" in attribute \"palette\"");
          e.palette.push_back(c);
        }
      }
    } else if (!isBlank(n.child_value())) {
      // Images, lines and rects may hold only blank text.
      fail(n, "<" + tag + "> has no text content");
    }

    e.fill = color(n, "fill", QColor());
    e.stroke = color(n, "stroke", QColor());
    // Taken before length, which returns 0.5 for an absent width, so the code can tell an explicit
    // width from the default.
    const bool hasWidth = n.attribute("stroke-width");
    e.strokeWidth = length(n, "stroke-width", 0.5);
    if (e.strokeWidth < 0) fail(n, "stroke-width must not be negative");
    // A line left without a valid stroke always gets black.
    if (isLine && !e.stroke.isValid()) e.stroke = Qt::black;
    // A stroke-width with no stroke attribute at all implies a black stroke; stroke="none" next to
    // it stays without one.
    if (hasWidth && !e.stroke.isValid() && !n.attribute("stroke")) e.stroke = Qt::black;
    // A rect with neither stroke nor fill and no stroke attribute gets a black outline;
    // stroke="none" keeps it invisible.
    if (e.kind == Element::Kind::Rect && !e.stroke.isValid() && !e.fill.isValid() &&
        !n.attribute("stroke"))
      e.stroke = Qt::black;
    e.radius = length(n, "radius", 0);
    e.penStyle = choice(n, "style", Qt::SolidLine,
                        {{"solid", Qt::SolidLine}, {"dash", Qt::DashLine}, {"dot", Qt::DotLine}});

    if (e.kind == Element::Kind::Image) {
      e.fit = choice(n, "fit", Fit::Contain,
                     {{"contain", Fit::Contain}, {"stretch", Fit::Stretch}, {"none", Fit::None}});
      e.smooth = choice(n, "smooth", Smooth::Auto,
                        {{"auto", Smooth::Auto}, {"true", Smooth::On}, {"false", Smooth::Off}});
      e.source = QString::fromUtf8(n.attribute("src").value());
      if (!e.source.isEmpty()) {
        QString file = e.source;
        // Relative sources resolve against the template's directory, the same way
        // SharedResources::picturesOf resolves them when watching these files for changes.
        if (QFileInfo(file).isRelative()) file = baseDir_ + "/" + file;
        std::string why;
        // Decoded now, so a missing or unreadable picture stops the load at this element's line
        // with the reader's reason.
        e.picture = readPictureFile(file.toStdString(), why);
        if (e.picture.isNull()) fail(n, "cannot read the picture \"" + file.toStdString() + "\": " + why);
      }
    }
    return e;
  }

  // Leading and trailing blanks come from the XML indentation and are dropped; line breaks
  // inside the text are kept.
  static QString textContent(pugi::xml_node n) {
    std::string all;
    // Only direct text and CDATA children count; text inside child elements is ignored.
    for (pugi::xml_node c : n.children())
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) all += c.value();
    QString s = QString::fromUtf8(all);
    return s.trimmed();
  }

  void checkNames(const Page& p) const {
    std::set<std::string> seen;
    // Element names must be unique across every section forEachSection visits on the page; unnamed
    // elements are skipped, and the error points at the second use.
    auto check = [&](const Section& s) {
      for (const Element& e : s.elements) {
        if (e.name.empty()) continue;
        if (!seen.insert(e.name).second)
          fail(e.line, "the name \"" + e.name + "\" is used twice on page \"" + p.name + "\"");
      }
    };
    forEachSection(p, check);
  }

  const std::string& text_;
  std::string path_;
  QString baseDir_;
  std::vector<std::size_t> newlines_;
  pugi::xml_document doc_;
  // Replaced by readReport with the report's units before any length is read.
  std::string units_ = "mm";
};

}  // namespace

// path is used only for messages and for resolving relative image sources; the text need not have
// been read from it.
Template parseTemplate(const std::string& text, const std::string& path) {
  return Parser(text, path).run();
}

Template loadTemplate(const std::string& path) {
  std::string text, why;
  if (!LeeArchivoRegular(path, kMaxTemplateBytes, text, why))
    throw TemplateError(path, 0, "cannot read the template file: " + why);
  return parseTemplate(text, path);
}

}  // namespace tz::engine
