#include "engine/pdf_writer.h"

#include "engine/layout.h"
#include "engine/painter_backend.h"
#include "engine/pdf_fonts.h"
#include "engine/pdf_images.h"

#include <QDateTime>
#include <QHash>

#include <hb.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tz::engine {

namespace {

// Numbers as PDF reads them: no exponent, no locale, no trailing zeros.  Written from the
// integer of the rounded value: a page has thousands of them, and formatting a double is
// most of what writing a page costs otherwise.  `v` written into `buf` (32 bytes at least); returns its length.
int formatNum(char* buf, double v, int decimals) {
  static constexpr double kScale[] = {1, 10, 100, 1000};
  decimals = std::clamp(decimals, 0, 3);
  const double scaled = v * kScale[decimals];
  if (!std::isfinite(v) || std::abs(scaled) >= 1e15) {
    buf[0] = '0';
    return 1;
  }
  const long long n = std::llround(scaled);
  if (n == 0) {
    buf[0] = '0';
    return 1;
  }
  char digits[32];
  char* end = digits + sizeof digits;
  char* p = end;
  const bool negative = n < 0;
  unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  int fraction = decimals;
  // The fraction's trailing zeros are not written, nor a point with nothing after it.
  while (fraction > 0 && u % 10 == 0) {
    u /= 10;
    --fraction;
  }
  for (int i = 0; i < fraction; ++i) {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  }
  if (fraction > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) *--p = '-';
  std::memcpy(buf, p, static_cast<std::size_t>(end - p));
  return static_cast<int>(end - p);
}

void num(QByteArray& out, double v, int decimals = 3) {
  char buf[32];
  out.append(buf, formatNum(buf, v, decimals));
}

void num(std::string& out, double v, int decimals = 3) {
  char buf[32];
  out.append(buf, static_cast<std::size_t>(formatNum(buf, v, decimals)));
}

void integer(QByteArray& out, long long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr - buf);
}

template <class Bytes>
void hex4(Bytes& out, std::uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  const char four[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
  out.append(four, 4);
}

QByteArray utf16Hex(const QString& s) {
  QByteArray out;
  for (QChar c : s) hex4(out, c.unicode());
  return out;
}

// A font of the document: the face, the glyphs shown with it and the text they stand for.
struct FontUse {
  const PdfFace* face = nullptr;
  int number = 0;                     // the font is /F<number> in the resources
  std::vector<std::uint8_t> state;    // per glyph: 0 unused, 1 used, 2 text guessed, 3 text exact
  std::unordered_map<std::uint32_t, QString> text;
  PdfSubset subset;
  int object = 0;                     // the Type0 font's object

  void use(std::uint32_t g) {
    if (g >= state.size()) state.resize(g + 1, 0);
    if (state[g] == 0) state[g] = 1;
  }
};

// The most characters one glyph is taken to stand for when guessed.
constexpr std::size_t kLongestGuess = 8;

// The text a run shows, glyph by glyph.  Shaping may join characters into one glyph (a
// ligature) or draw a character with a glyph the character map does not give (Arabic
// letters take another form by their place in the word); both are found by walking the
// glyphs along the characters, whose own glyphs the map does give (Qt lists the glyphs of a
// right-to-left run in the characters' order too).  Characters this font does not have
// were drawn by another one and are left out of the walk.
void learnText(FontUse& use, const QRawFont& raw, const QString& text, const QList<quint32>& glyphs) {
  bool known = true;
  for (quint32 g : glyphs)
    if (g != 0 && (g >= use.state.size() || use.state[g] < 3)) known = false;
  if (known) return;
  struct Unit {
    quint32 glyph;
    QString chars;
  };
  std::vector<Unit> units;
  units.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    // Room for as many glyphs as characters: a surrogate pair is two characters to Qt.
    quint32 g[2] = {0, 0};
    int count = 2;
    if (!raw.glyphIndexesForChars(text.constData() + i, static_cast<int>(n), g, &count) || count < 1) g[0] = 0;
    if (g[0] != 0) units.push_back({g[0], text.mid(i, n)});
    i += n;
  }
  const auto find = [&](quint32 g, std::size_t from) {
    for (std::size_t k = from; k < units.size(); ++k)
      if (units[k].glyph == g) return k;
    return units.size();
  };
  std::size_t j = 0;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const quint32 g = glyphs[i];
    use.use(g);
    // Glyph 0 is the box drawn for every character the font lacks: it reads as nothing
    // rather than as whichever missing character came first.
    if (g == 0) {
      const std::size_t next = i + 1 < glyphs.size() ? find(glyphs[i + 1], j) : units.size();
      j = next < units.size() ? next : std::min(j + 1, units.size());
      continue;
    }
    const std::size_t k = find(g, j);
    if (k < units.size()) {
      if (use.state[g] < 3) {
        use.text[g] = units[k].chars;
        use.state[g] = 3;
      }
      j = k + 1;
      continue;
    }
    std::size_t m = i + 1 < glyphs.size() ? find(glyphs[i + 1], j) : units.size();
    if (m == units.size() && i + 1 < glyphs.size()) m = std::min(j + 1, units.size());
    // A guess longer than a ligature or a conjunct is no guess (and readers refuse long
    // entries): the run's own text says what it reads as (see draw()).
    m = std::min(m, j + kLongestGuess);
    if (m > j && use.state[g] < 2) {
      QString s;
      for (std::size_t q = j; q < m; ++q) s += units[q].chars;
      use.text[g] = s;
      use.state[g] = 2;
    }
    j = std::max(j, m);
  }
}

// A HarfBuzz font over the tables of a raw font, to shape text the way Qt shaped it.
hb_font_t* harfBuzzFont(const QRawFont& raw) {
  auto* keep = new QRawFont(raw);
  hb_face_t* face = hb_face_create_for_tables(
      [](hb_face_t*, hb_tag_t tag, void* data) -> hb_blob_t* {
        const char name[4] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                              static_cast<char>(tag >> 8), static_cast<char>(tag)};
        const QByteArray table = static_cast<QRawFont*>(data)->fontTable(name);
        if (table.isEmpty()) return nullptr;
        return hb_blob_create(table.constData(), static_cast<unsigned>(table.size()), HB_MEMORY_MODE_DUPLICATE,
                              nullptr, nullptr);
      },
      keep, [](void* data) { delete static_cast<QRawFont*>(data); });
  hb_font_t* font = hb_font_create(face);
  hb_face_destroy(face);
  return font;
}

// What the glyphs of a run stand for, exactly: the text is shaped again, script by script,
// and every glyph takes the characters of its cluster (the first glyph of a cluster all of
// them, the others none).  Arabic letters, whose glyphs depend on their place in the word,
// and the clusters of Indic and South-East Asian scripts are found this way, where the
// character map alone gives nothing.
void learnClusters(FontUse& use, hb_font_t* font, const QString& text) {
  const qsizetype n = text.size();
  hb_buffer_t* buffer = hb_buffer_create();
  for (qsizetype start = 0; start < n;) {
    // One item: a stretch of one script (blanks, digits and marks go with their neighbours).
    QChar::Script script = QChar::Script_Common;
    qsizetype end = start;
    while (end < n) {
      char32_t cp = text[end].unicode();
      qsizetype len = 1;
      if (text[end].isHighSurrogate() && end + 1 < n && text[end + 1].isLowSurrogate()) {
        cp = QChar::surrogateToUcs4(text[end], text[end + 1]);
        len = 2;
      }
      const QChar::Script sc = QChar::script(cp);
      if (sc != QChar::Script_Common && sc != QChar::Script_Inherited) {
        if (script == QChar::Script_Common) script = sc;
        else if (sc != script) break;
      }
      end += len;
    }
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), static_cast<int>(n),
                        static_cast<unsigned>(start), static_cast<int>(end - start));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    std::vector<unsigned> starts;
    starts.reserve(count + 1);
    for (unsigned i = 0; i < count; ++i) starts.push_back(info[i].cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    starts.push_back(static_cast<unsigned>(end));
    // Per cluster, what its glyphs known from the character map do not already stand for:
    // the first of its other glyphs takes that, the rest nothing.
    std::vector<QString> left(starts.size());
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) left[k] = text.mid(starts[k], starts[k + 1] - starts[k]);
    const auto clusterOf = [&](unsigned i) {
      return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), info[i].cluster) - starts.begin());
    };
    for (unsigned i = 0; i < count; ++i) {
      const std::uint32_t g = info[i].codepoint;
      const std::size_t at = clusterOf(i);
      if (g == 0 || at + 1 >= starts.size() || g >= use.state.size() || use.state[g] < 3) continue;
      const auto known = use.text.find(g);
      if (known == use.text.end() || known->second.isEmpty()) continue;
      const qsizetype k = left[at].indexOf(known->second);
      if (k >= 0) left[at].remove(k, known->second.size());
    }
    for (unsigned i = 0; i < count; ++i) {
      const std::uint32_t g = info[i].codepoint;
      const std::size_t at = clusterOf(i);
      if (g == 0 || at + 1 >= starts.size()) continue;
      use.use(g);
      if (use.state[g] >= 3) continue;
      use.text[g] = left[at].size() <= static_cast<qsizetype>(kLongestGuess) ? left[at] : QString();
      use.state[g] = 3;
      left[at].clear();
    }
    start = end;
  }
  hb_buffer_destroy(buffer);
}

// The objects of the file and where each starts.
class PdfFile {
 public:
  int reserve() {
    offsets_.push_back(-1);
    return static_cast<int>(offsets_.size()) - 1;
  }
  QByteArray& begin(int object) {
    offsets_[object] = out.size();
    integer(out, object);
    out += " 0 obj\n";
    return out;
  }
  void end() { out += "\nendobj\n"; }

  void stream(int object, const QByteArray& dict, const QByteArray& data) {
    begin(object);
    out += "<<";
    out += dict;
    out += "/Length ";
    integer(out, data.size());
    out += ">>\nstream\n";
    out += data;
    out += "\nendstream";
    end();
  }

  void finish(int catalog, int info) {
    const qsizetype xref = out.size();
    out += "xref\n0 ";
    integer(out, static_cast<long long>(offsets_.size()));
    out += "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
      out += QByteArray::number(std::max<qsizetype>(0, offsets_[i])).rightJustified(10, '0');
      out += " 00000 n \n";
    }
    out += "trailer\n<</Size ";
    integer(out, static_cast<long long>(offsets_.size()));
    out += "/Root ";
    integer(out, catalog);
    out += " 0 R/Info ";
    integer(out, info);
    out += " 0 R>>\nstartxref\n";
    integer(out, xref);
    out += "\n%%EOF\n";
  }

  QByteArray out;

 private:
  std::vector<qsizetype> offsets_{0};  // object 0 is the free list's head
};

class Writer {
 public:
  Writer(const Document& doc, PdfFontCache& fonts, PdfImageCache& images)
      : doc_(doc), fonts_(fonts), images_(images) {}
  ~Writer() {
    for (auto& [face, font] : harfBuzz_) hb_font_destroy(font);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  std::optional<QByteArray> run() {
    if (!collectGlyphs()) return std::nullopt;
    bool cff = false;
    for (FontUse& f : uses_) {
      std::vector<std::uint32_t> glyphs;
      for (std::uint32_t g = 0; g < f.state.size(); ++g)
        if (f.state[g]) glyphs.push_back(g);
      if (!fonts_.subset(*f.face, glyphs, f.subset)) return std::nullopt;
      cff = cff || f.face->cff;
    }

    // OpenType font files need PDF 1.6; TrueType ones are 1.4.
    file_.out.reserve(64 * 1024);
    file_.out += cff ? "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n" : "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    const int catalog = file_.reserve();
    const int pages = file_.reserve();
    const int info = file_.reserve();
    resources_ = file_.reserve();
    for (FontUse& f : uses_) f.object = file_.reserve();

    std::vector<int> kids;
    for (const OutPage& page : doc_.pages) kids.push_back(writePage(page, pages));

    for (const FontUse& f : uses_) writeFont(f);
    writeResources();

    QByteArray& o = file_.begin(pages);
    o += "<</Type/Pages/Count ";
    integer(o, static_cast<long long>(kids.size()));
    o += "/Kids[";
    for (int k : kids) {
      integer(o, k);
      o += " 0 R ";
    }
    o += "]>>";
    file_.end();

    QByteArray& c = file_.begin(catalog);
    c += "<</Type/Catalog/Pages ";
    integer(c, pages);
    c += " 0 R/ViewerPreferences<</DisplayDocTitle true>>>>";
    file_.end();

    file_.begin(info) += pdfDocumentInfo(doc_.title, doc_.author);
    file_.end();
    file_.finish(catalog, info);
    return std::move(file_.out);
  }

 private:
  // ---- first pass: the glyphs every font shows ----

  const QList<QGlyphRun>& glyphsOf(const TextRun& t) {
    return t.glyphs.isEmpty() ? shapedHere(t).glyphs : t.glyphs;
  }
  // How many times larger than shaped the glyphs of glyphsOf(t) print.
  double glyphScaleOf(const TextRun& t) { return t.glyphs.isEmpty() ? shapedHere(t).scale : t.glyphScale; }
  const ShapedText& shapedHere(const TextRun& t) {
    auto it = shaped_.find(&t);
    if (it == shaped_.end())
      it = shaped_.emplace(&t, t.font >= 0 && static_cast<std::size_t>(t.font) < doc_.fonts.size()
                                   ? shapeText(doc_.fonts[t.font], t.text)
                                   : ShapedText{}).first;
    return it->second;
  }

  FontUse* useOf(const QRawFont& raw) {
    const PdfFace* face = fonts_.face(raw);
    if (!face) return nullptr;
    auto it = useByFace_.constFind(face);
    if (it != useByFace_.constEnd()) return &uses_[*it];
    FontUse use;
    use.face = face;
    use.number = static_cast<int>(uses_.size()) + 1;
    use.state.assign(face->advances.size(), 0);
    uses_.push_back(std::move(use));
    useByFace_.insert(face, static_cast<int>(uses_.size()) - 1);
    return &uses_.back();
  }

  bool collectGlyphs() {
    for (const OutPage& page : doc_.pages)
      for (const Item& item : page.items) {
        const auto* t = std::get_if<TextRun>(&item);
        if (!t || t->text.isEmpty()) continue;
        for (const QGlyphRun& g : glyphsOf(*t)) {
          if (g.glyphIndexes().isEmpty()) continue;
          const QRawFont raw = g.rawFont();
          FontUse* use = useOf(raw);
          if (!use) return false;
          const QList<quint32> glyphs = g.glyphIndexes();
          learnText(*use, raw, t->text, glyphs);
          bool exact = true;
          for (quint32 glyph : glyphs)
            if (glyph != 0 && use->state[glyph] < 3) exact = false;
          if (exact) continue;
          hb_font_t*& hb = harfBuzz_[use->face];
          if (!hb) hb = harfBuzzFont(raw);
          learnClusters(*use, hb, t->text);
        }
      }
    return true;
  }

  // ---- pages ----

  // Graphics state already set in the content stream, to avoid repeating operators.
  struct State {
    QRgb fill = qRgb(0, 0, 0);
    QRgb stroke = qRgb(0, 0, 0);
    int alpha = 255;
    double lineWidth = 1;
    int cap = 0, join = 0;
    int dash = Qt::SolidLine;
    double dashWidth = 0;
  };

  QByteArray& c() { return content_; }

  double y(double top) const { return height_ - top; }

  void setAlpha(int alpha) {
    if (state_.alpha == alpha) return;
    state_.alpha = alpha;
    alphas_.insert(alpha);
    c() += "/A";
    integer(c(), alpha);
    c() += " gs\n";
  }

  void color(QRgb rgb, const char* op) {
    num(c(), qRed(rgb) / 255.0);
    c() += ' ';
    num(c(), qGreen(rgb) / 255.0);
    c() += ' ';
    num(c(), qBlue(rgb) / 255.0);
    c() += op;
  }

  void setFill(const QColor& col) {
    setAlpha(col.alpha());
    const QRgb rgb = col.rgb() & 0xffffff;
    if ((state_.fill & 0xffffff) == rgb) return;
    state_.fill = rgb;
    color(rgb, " rg\n");
  }

  void setStroke(const QColor& col) {
    setAlpha(col.alpha());
    const QRgb rgb = col.rgb() & 0xffffff;
    if ((state_.stroke & 0xffffff) == rgb) return;
    state_.stroke = rgb;
    color(rgb, " RG\n");
  }

  void setPen(const QColor& col, double width, Qt::PenStyle style, int cap, int join) {
    setStroke(col);
    if (state_.lineWidth != width) {
      state_.lineWidth = width;
      num(c(), width);
      c() += " w\n";
    }
    if (state_.cap != cap) {
      state_.cap = cap;
      integer(c(), cap);
      c() += " J\n";
    }
    if (state_.join != join) {
      state_.join = join;
      integer(c(), join);
      c() += " j\n";
    }
    if (state_.dash != style || (style != Qt::SolidLine && state_.dashWidth != width)) {
      state_.dash = style;
      state_.dashWidth = width;
      // Qt's patterns, in multiples of the pen's width.
      std::vector<int> pattern;
      switch (style) {
        case Qt::DashLine: pattern = {4, 2}; break;
        case Qt::DotLine: pattern = {1, 2}; break;
        case Qt::DashDotLine: pattern = {4, 2, 1, 2}; break;
        case Qt::DashDotDotLine: pattern = {4, 2, 1, 2, 1, 2}; break;
        default: break;
      }
      c() += '[';
      const double unit = std::max(width, 1.0);
      for (int p : pattern) {
        num(c(), p * unit);
        c() += ' ';
      }
      c() += "]0 d\n";
    }
  }

  void rect(const QRectF& r) {
    num(c(), r.x());
    c() += ' ';
    num(c(), y(r.bottom()));
    c() += ' ';
    num(c(), r.width());
    c() += ' ';
    num(c(), r.height());
    c() += " re\n";
  }

  void moveTo(double px, double py, const char* op) {
    num(c(), px);
    c() += ' ';
    num(c(), y(py));
    c() += op;
  }

  void roundedRect(const QRectF& r, double radius) {
    const double rad = std::min({radius, r.width() / 2, r.height() / 2});
    const double k = rad * 0.5522847498;
    const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    const auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
      moveTo(x1, y1, " ");
      moveTo(x2, y2, " ");
      moveTo(x3, y3, " c\n");
    };
    moveTo(l + rad, t, " m\n");
    moveTo(rt - rad, t, " l\n");
    curve(rt - rad + k, t, rt, t + rad - k, rt, t + rad);
    moveTo(rt, b - rad, " l\n");
    curve(rt, b - rad + k, rt - rad + k, b, rt - rad, b);
    moveTo(l + rad, b, " l\n");
    curve(l + rad - k, b, l, b - rad + k, l, b - rad);
    moveTo(l, t + rad, " l\n");
    curve(l, t + rad - k, l + rad - k, t, l + rad, t);
    c() += "h\n";
  }

  void save() {
    c() += "q\n";
    saved_.push_back(state_);
  }
  void restore() {
    c() += "Q\n";
    state_ = saved_.back();
    saved_.pop_back();
  }

  void draw(const TextRun& t) {
    if (t.text.isEmpty() || t.color.alpha() == 0) return;
    const QList<QGlyphRun>& runs = glyphsOf(t);
    if (runs.isEmpty()) return;
    // Device units of the glyphs to points.
    const double unit = glyphScaleOf(t) / kTextScale;
    const bool clipped = !t.clip.isNull();
    if (clipped) {
      save();
      rect(t.clip);
      c() += "W n\n";
    }
    const FontSpec* spec = t.font >= 0 && static_cast<std::size_t>(t.font) < doc_.fonts.size() ? &doc_.fonts[t.font] : nullptr;
    // Some scripts draw a vowel before the consonant it follows, or one glyph for a cluster
    // of letters: read glyph by glyph such a run comes out scrambled.  The run's own text,
    // in logical order, is then what it reads as.
    const bool actualText = !readsAsDrawn(t, runs);
    if (actualText) c() += "/Span<</ActualText " + pdfTextString(t.text) + ">>BDC\n";
    c() += "BT\n";
    setFill(t.color);
    double underlineFrom = 0, underlineTo = 0, underlineAt = 0, underlineWidth = 0;
    bool underline = false;
    for (const QGlyphRun& g : runs) {
      const QList<quint32> glyphs = g.glyphIndexes();
      const QList<QPointF> at = g.positions();
      if (glyphs.isEmpty() || at.size() != glyphs.size()) continue;
      const QRawFont raw = g.rawFont();
      FontUse* use = useOf(raw);
      if (!use) continue;
      const double size = raw.pixelSize() * unit;
      if (size <= 0) continue;
      // A face without the bold or italic the template asked for is made so as Qt shows
      // it on screen: strokes thickened (not for monospace faces, whose letters would
      // run into each other), letters slanted.
      const bool fakeBold = spec && spec->bold && !use->face->bold && !use->face->fixedPitch;
      const bool fakeItalic = spec && spec->italic && !use->face->italic;
      c() += "/F";
      integer(c(), use->number);
      c() += ' ';
      num(c(), size);
      c() += " Tf\n";
      if (fakeBold) {
        setStroke(t.color);
        c() += "2 Tr ";
        num(c(), size / 30);
        c() += " w\n";
        state_.lineWidth = -1;
      }
      double pen = 0;  // where the reader puts the next glyph, in points
      bool open = false;
      double lineY = 0;
      // Glyph by glyph into plain bytes, handed to the page once: appending to the page a
      // few bytes at a time costs more than working them out.
      std::string& tj = glyphBytes_;
      tj.clear();
      for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const double gx = t.x + at[i].x() * unit;
        const double gy = t.baseline + at[i].y() * unit;
        if (!open || std::abs(gy - lineY) > 0.001) {
          if (open) tj += ">]TJ\n";
          tj += fakeItalic ? "1 0 0.2126 1 " : "1 0 0 1 ";
          num(tj, gx);
          tj += ' ';
          num(tj, y(gy));
          tj += " Tm[<";
          open = true;
          lineY = gy;
          pen = gx;
        } else {
          const double adjust = (pen - gx) * 1000 / size;
          if (std::abs(adjust) >= 0.05) {
            tj += '>';
            num(tj, adjust, 1);
            tj += '<';
            pen = gx;
          }
        }
        const auto to = use->subset.glyphs.find(glyphs[i]);
        hex4(tj, to == use->subset.glyphs.end() ? 0 : to->second);
        pen += roundedWidth(*use->face, glyphs[i]) * size / 1000;
      }
      if (open) tj += ">]TJ\n";
      c().append(tj.data(), static_cast<qsizetype>(tj.size()));
      if (fakeBold) c() += "0 Tr\n";
      if (t.underline) {
        const double start = t.x + at.front().x() * unit;
        if (!underline) underlineFrom = start;
        underlineFrom = std::min(underlineFrom, start);
        underlineTo = std::max(underlineTo, pen);
        underlineAt = t.baseline + raw.underlinePosition() * unit;
        underlineWidth = std::max(underlineWidth, raw.lineThickness() * unit);
        underline = true;
      }
    }
    c() += "ET\n";
    if (actualText) c() += "EMC\n";
    if (underline && underlineTo > underlineFrom) {
      const double w = std::max(underlineWidth, 0.1);
      rect(QRectF(underlineFrom, underlineAt - w / 2, underlineTo - underlineFrom, w));
      c() += "f\n";
    }
    if (clipped) restore();
  }

  // Does the text of the glyphs, taken from left to right as a reader finds them on the
  // page, give the run's text?  Not when shaping drew a vowel sign left of the consonant
  // it follows, or a subscript consonant.  Blanks and characters without a visible form
  // are left out of the comparison: a no-break space may read as a space.  Right-to-left
  // runs are left to the reader, which puts what it finds drawn from right to left back in
  // logical order itself (and would turn a logical replacement around).
  bool readsAsDrawn(const TextRun& t, const QList<QGlyphRun>& runs) {
    // Latin letters before the combining marks are drawn in the order they are written:
    // nearly every run of a fiscal document, spared the comparison.
    if (std::all_of(t.text.cbegin(), t.text.cend(), [](QChar c) { return c.unicode() < 0x300; })) return true;
    std::vector<std::pair<double, const QString*>> placed;
    for (const QGlyphRun& g : runs) {
      if (g.isRightToLeft()) return true;
      const QList<quint32> glyphs = g.glyphIndexes();
      const QList<QPointF> at = g.positions();
      if (glyphs.isEmpty() || at.size() != glyphs.size()) continue;
      FontUse* use = useOf(g.rawFont());
      if (!use) return true;
      for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const auto it = use->text.find(glyphs[i]);
        if (it != use->text.end() && !it->second.isEmpty()) placed.emplace_back(at[i].x(), &it->second);
      }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto visible = [](const QString& s, QString& out) {
      for (const QChar c : s) {
        switch (c.category()) {
          case QChar::Other_Control:
          case QChar::Other_Format:
          case QChar::Other_PrivateUse:
          case QChar::Other_NotAssigned:
          case QChar::Other_Surrogate:
            continue;
          default:
            if (!c.isSpace()) out += c;
        }
      }
    };
    QString read, meant;
    for (const auto& p : placed) visible(*p.second, read);
    visible(t.text, meant);
    return read == meant;
  }

  static double roundedWidth(const PdfFace& face, std::uint32_t glyph) {
    return std::round(face.width(glyph) * 100) / 100;
  }

  void draw(const ImageRun& r) {
    if (r.image.isNull() || r.target.isEmpty()) return;
    const QRectF whole(r.image.rect());
    const QRectF source = r.source.isNull() ? whole : r.source;
    if (source.isEmpty()) return;
    // A one-bit picture (a QR symbol's modules) is written as it is: /Interpolate false has
    // the viewer scale it by whole pixels, so each module stays a sharp square, and the few
    // hundred bytes cost nothing to compress.  Gray or colour pictures printed unsmoothed are
    // enlarged instead, where a viewer's own smoothing would blur their edges.
    const int enlarge = r.smooth || r.image.depth() == 1 ? 0 : sharpEnlargement(r.target.width(), source.width());
    const PdfImage& encoded = images_.get(r.image, enlarge);
    int& object = imageObjects_[encoded.data.constData()];
    if (object == 0) {
      object = writeImage(encoded, !r.smooth);
      imageNames_.push_back(object);
    }
    save();
    if (source != whole) {
      rect(r.target);
      c() += "W n\n";
    }
    const double sx = r.target.width() / source.width();
    const double sy = r.target.height() / source.height();
    const QRectF shown(r.target.x() - source.x() * sx, r.target.y() - source.y() * sy, whole.width() * sx,
                       whole.height() * sy);
    num(c(), shown.width());
    c() += " 0 0 ";
    num(c(), shown.height());
    c() += ' ';
    num(c(), shown.x());
    c() += ' ';
    num(c(), y(shown.bottom()));
    c() += " cm/I";
    integer(c(), object);
    c() += " Do\n";
    restore();
  }

  int writeImage(const PdfImage& img, bool sharp) {
    int mask = 0;
    if (!img.mask.isEmpty()) {
      mask = file_.reserve();
      QByteArray dict = "/Type/XObject/Subtype/Image/Width " + QByteArray::number(img.width) + "/Height " +
                        QByteArray::number(img.height) + "/BitsPerComponent 8/ColorSpace/DeviceGray/Filter/FlateDecode";
      file_.stream(mask, dict, img.mask);
    }
    const int object = file_.reserve();
    QByteArray dict = "/Type/XObject/Subtype/Image/Width " + QByteArray::number(img.width) + "/Height " +
                      QByteArray::number(img.height) + "/BitsPerComponent " + QByteArray::number(img.bitsPerComponent) +
                      "/ColorSpace" + img.colorSpace + "/Filter/FlateDecode";
    if (sharp) dict += "/Interpolate false";
    if (mask) dict += "/SMask " + QByteArray::number(mask) + " 0 R";
    file_.stream(object, dict, img.data);
    return object;
  }

  void draw(const LineRun& l) {
    if (l.style == Qt::NoPen || l.color.alpha() == 0) return;
    setPen(l.color, l.width, l.style, 0, 0);
    moveTo(l.a.x(), l.a.y(), " m ");
    moveTo(l.b.x(), l.b.y(), " l S\n");
  }

  void draw(const RectRun& r) {
    const bool fill = r.fill.isValid() && r.fill.alpha() > 0;
    const bool stroke = r.stroke.isValid() && r.stroke.alpha() > 0 && r.style != Qt::NoPen;
    if (!fill && !stroke) return;
    if (fill) setFill(r.fill);
    if (stroke) setPen(r.stroke, r.width, r.style, 2, 0);
    if (fill && stroke && r.fill.alpha() != r.stroke.alpha()) {
      // One transparency per operator: paint the two separately.
      if (r.radius > 0) roundedRect(r.rect, r.radius);
      else rect(r.rect);
      c() += "f\n";
      setPen(r.stroke, r.width, r.style, 2, 0);
      if (r.radius > 0) roundedRect(r.rect, r.radius);
      else rect(r.rect);
      c() += "S\n";
      return;
    }
    if (r.radius > 0) roundedRect(r.rect, r.radius);
    else rect(r.rect);
    c() += fill && stroke ? "B\n" : fill ? "f\n" : "S\n";
  }

  int writePage(const OutPage& page, int parent) {
    height_ = page.size.height();
    content_.clear();
    state_ = State{};
    saved_.clear();
    for (const Item& item : page.items) std::visit([&](const auto& it) { draw(it); }, item);
    const int pageObject = file_.reserve();
    const int contents = file_.reserve();
    QByteArray& o = file_.begin(pageObject);
    o += "<</Type/Page/Parent ";
    integer(o, parent);
    o += " 0 R/MediaBox[0 0 ";
    num(o, page.size.width());
    o += ' ';
    num(o, page.size.height());
    o += "]/Resources ";
    integer(o, resources_);
    o += " 0 R/Contents ";
    integer(o, contents);
    o += " 0 R>>";
    file_.end();
    // Page content is new in every document and most of the bytes to compress: the fast
    // levels take a quarter of the time for a few percent more bytes.
    file_.stream(contents, "/Filter/FlateDecode", pdfDeflate(content_, 2));
    return pageObject;
  }

  // ---- fonts and resources ----

  void writeFont(const FontUse& f) {
    const PdfFace& face = *f.face;
    // A subset's name starts with a tag of six capitals that differs with its glyphs.
    std::vector<std::uint32_t> glyphs;
    glyphs.reserve(f.subset.glyphs.size());
    for (const auto& [from, to] : f.subset.glyphs) glyphs.push_back(from);
    std::sort(glyphs.begin(), glyphs.end());
    std::size_t h = qHashRange(glyphs.begin(), glyphs.end(), qHash(face.postScriptName));
    QByteArray name;
    for (int i = 0; i < 6; ++i) {
      name += static_cast<char>('A' + h % 26);
      h /= 26;
    }
    name += '+' + face.postScriptName.toLatin1();

    const int cid = file_.reserve();
    const int descriptor = file_.reserve();
    const int program = file_.reserve();
    const int toUnicode = file_.reserve();
    const double scale = 1000.0 / face.unitsPerEm;

    QByteArray& t0 = file_.begin(f.object);
    t0 += "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts[";
    integer(t0, cid);
    t0 += " 0 R]/ToUnicode ";
    integer(t0, toUnicode);
    t0 += " 0 R>>";
    file_.end();

    // Widths by new glyph number, which is the character identifier.
    std::vector<double> widths(f.subset.glyphs.size() + 1, 0);
    std::uint32_t last = 0;
    for (const auto& [from, to] : f.subset.glyphs) {
      if (to >= widths.size()) widths.resize(to + 1, 0);
      widths[to] = roundedWidth(face, from);
      last = std::max(last, to);
    }
    QByteArray& cf = file_.begin(cid);
    cf += face.cff ? "<</Type/Font/Subtype/CIDFontType0" : "<</Type/Font/Subtype/CIDFontType2";
    cf += "/BaseFont/" + name + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    integer(cf, descriptor);
    cf += " 0 R/DW 0/W[0[";
    for (std::uint32_t g = 0; g <= last; ++g) {
      num(cf, widths[g], 2);
      cf += ' ';
    }
    cf += "]]";
    if (!face.cff) cf += "/CIDToGIDMap/Identity";
    cf += ">>";
    file_.end();

    int flags = 4;  // symbolic: the glyphs are chosen by number, not by a standard encoding
    if (face.fixedPitch) flags |= 1;
    if (face.italic) flags |= 64;
    QByteArray& fd = file_.begin(descriptor);
    fd += "<</Type/FontDescriptor/FontName/" + name + "/Flags ";
    integer(fd, flags);
    fd += "/FontBBox[";
    for (int i = 0; i < 4; ++i) {
      num(fd, face.bbox[i] * scale, 0);
      fd += i < 3 ? " " : "]";
    }
    fd += "/ItalicAngle ";
    num(fd, face.italicAngle, 1);
    fd += "/Ascent ";
    num(fd, face.ascent * scale, 0);
    fd += "/Descent ";
    num(fd, face.descent * scale, 0);
    fd += "/CapHeight ";
    num(fd, face.capHeight * scale, 0);
    fd += face.bold ? "/StemV 140" : "/StemV 80";
    fd += face.cff ? "/FontFile3 " : "/FontFile2 ";
    integer(fd, program);
    fd += " 0 R>>";
    file_.end();

    if (face.cff)
      file_.stream(program, "/Subtype/OpenType/Filter/FlateDecode", f.subset.packed);
    else
      file_.stream(program, "/Length1 " + QByteArray::number(f.subset.program.size()) + "/Filter/FlateDecode",
                   f.subset.packed);

    // What each glyph reads as, for copying and searching.
    std::vector<std::pair<std::uint32_t, const QString*>> map;
    for (const auto& [from, text] : f.text) {
      const auto to = f.subset.glyphs.find(from);
      if (to != f.subset.glyphs.end() && !text.isEmpty()) map.emplace_back(to->second, &text);
    }
    std::sort(map.begin(), map.end());
    QByteArray cmap =
        "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    for (std::size_t i = 0; i < map.size(); i += 100) {
      const std::size_t n = std::min<std::size_t>(100, map.size() - i);
      integer(cmap, static_cast<long long>(n));
      cmap += " beginbfchar\n";
      for (std::size_t k = i; k < i + n; ++k) {
        cmap += '<';
        hex4(cmap, map[k].first);
        cmap += "><" + utf16Hex(*map[k].second) + ">\n";
      }
      cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    file_.stream(toUnicode, "/Filter/FlateDecode", fonts_.packed(cmap, 6));
  }

  void writeResources() {
    QByteArray& r = file_.begin(resources_);
    r += "<</ProcSet[/PDF/Text/ImageB/ImageC]";
    if (!uses_.empty()) {
      r += "/Font<<";
      for (const FontUse& f : uses_) {
        r += "/F";
        integer(r, f.number);
        r += ' ';
        integer(r, f.object);
        r += " 0 R";
      }
      r += ">>";
    }
    if (!imageNames_.empty()) {
      r += "/XObject<<";
      for (int object : imageNames_) {
        r += "/I";
        integer(r, object);
        r += ' ';
        integer(r, object);
        r += " 0 R";
      }
      r += ">>";
    }
    if (!alphas_.empty()) {
      r += "/ExtGState<<";
      for (int a : alphas_) {
        r += "/A";
        integer(r, a);
        r += "<</ca ";
        num(r, a / 255.0);
        r += "/CA ";
        num(r, a / 255.0);
        r += ">>";
      }
      r += ">>";
    }
    r += ">>";
    file_.end();
  }

  const Document& doc_;
  PdfFontCache& fonts_;
  std::string glyphBytes_;  // a text run's glyphs as they are being written
  PdfImageCache& images_;
  PdfFile file_;
  int resources_ = 0;

  std::vector<FontUse> uses_;
  QHash<const PdfFace*, int> useByFace_;
  std::unordered_map<const TextRun*, ShapedText> shaped_;
  std::unordered_map<const PdfFace*, hb_font_t*> harfBuzz_;  // faces that needed learnClusters
  std::unordered_map<const char*, int> imageObjects_;  // by the encoded samples
  std::vector<int> imageNames_;
  std::set<int> alphas_;  // ordered: the same document gives the same bytes

  double height_ = 0;
  QByteArray content_;
  State state_;
  std::vector<State> saved_;
};

}  // namespace

QByteArray pdfTextString(const QString& s) { return '<' + QByteArray("FEFF") + utf16Hex(s) + '>'; }

QByteArray pdfDocumentInfo(const QString& title, const QString& author) {
  QByteArray obj = "<<\n/Title " + pdfTextString(title) + "\n";
  if (!author.isEmpty()) obj += "/Author " + pdfTextString(author) + "\n";
  obj += "/Creator " + pdfTextString(QStringLiteral("Tezmora")) + "\n";
  obj += "/Producer " + pdfTextString(QStringLiteral("Tezmora report engine (Qt ") + qVersion() + ")") + "\n";
  const QDateTime now = QDateTime::currentDateTimeUtc();
  obj += "/CreationDate (D:" + now.toString("yyyyMMddHHmmss").toLatin1() + "Z)\n>>";
  return obj;
}

std::optional<QByteArray> writeDirectPdf(const Document& doc, PdfFontCache& fonts, PdfImageCache& images) {
  return Writer(doc, fonts, images).run();
}

}  // namespace tz::engine
