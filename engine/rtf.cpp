/*
 * Turns RTF source into plain text plus formatting spans in one left-to-right pass. parseRtf
 * builds a Reader whose current formatting is a State: a copy is pushed at each '{' and taken back
 * at '}', so \b, \fs or \cf set inside a group end with it. Characters and the few known control
 * words go through put, which extends the last span when the formatting matches. Colour indexes
 * are resolved at each put, against the text's own colour table once one was read, else against
 * the palette passed in.
 */
#include "engine/rtf.h"

#include "engine/page_marks.h"

#include <string_view>

namespace tz::engine {

// Entry 0 of this vector answers \cf1, entry 1 answers \cf2, and so on; colorFor does the shift.
std::vector<QColor> defaultRtfPalette() {
  // Index 0 is "auto" and handled by the caller; these are 1, 2, ...
  return {QColor(0x00, 0x00, 0x00), QColor(0x1F, 0x3F, 0x77), QColor(0x9C, 0x1C, 0x1C),
          QColor(0x1E, 0x6B, 0x30), QColor(0x59, 0x59, 0x59), QColor(0x00, 0x00, 0xFF),
          QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x80, 0x00)};
}

bool looksLikeRtf(const QString& text) {
  // Leading whitespace is skipped first. A text shorter than the marker makes mid return fewer
  // characters, so the comparison is false, as it is for an empty text.
  int i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  return text.mid(i, 5) == QLatin1String("{\\rtf");
}

namespace {

// Formatting in force at one point of the source; copied onto the stack at '{' and restored at
// '}'.
struct State {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  double size = 0;
  int color = 0;
  bool skip = false;       // inside a destination that prints nothing
  bool colorTable = false;
  int ucSkip = 1;          // characters to skip after \uN
};

// Formatting words with no effect on our output; anything else unknown prints literally.
constexpr std::string_view kIgnored[] = {
    "rtf", "ansi", "ansicpg", "mac", "pc", "pca", "deff", "deflang", "deflangfe", "viewkind",
    "pard", "f", "lang", "langfe", "langnp", "sa", "sb", "sl", "slmult", "li", "ri", "fi", "ql",
    "qr", "qc", "qj", "nowidctlpar", "widctlpar", "kerning", "expnd", "expndtw", "highlight",
    "cb", "ltrpar", "rtlpar", "ltrch", "rtlch", "insrsid", "charrsid", "pararsid", "rsid",
    "nouicompat", "fcharset", "fprq", "fnil", "froman", "fswiss", "fmodern", "fscript",
    "fdecor", "ftech", "fbidi", "strike", "scaps", "caps", "outl", "shad", "sub", "super",
    "nosupersub", "up", "dn"};

// Destinations whose content is not text.
constexpr std::string_view kSkipped[] = {
    "fonttbl", "stylesheet", "info", "pict", "header", "footer", "object", "listtable",
    "listoverridetable", "generator"};

template <std::size_t N>
bool among(const std::string_view (&list)[N], std::string_view w) {
  for (auto x : list)
    if (x == w) return true;
  return false;
}

class Reader {
 public:
  // Keeps references to the input and the palette, so both must outlive the reader; parseRtf uses
  // it only within one call.
  Reader(const QString& in, const std::vector<QColor>& palette) : in_(in), palette_(palette) {}

  RichText run() {
    std::vector<State> stack;
    State st;
    int i = 0;
    const int n = static_cast<int>(in_.size());
    int pendingSkip = 0;  // characters still to drop after \uN
    bool starDestination = false;
    while (i < n) {
      const QChar c = in_[i];
      if (c == '{') {
        stack.push_back(st);
        // A nested group starts outside any colour table, so its characters are not taken for
        // colour entries.
        st.colorTable = false;
        ++i;
        continue;
      }
      if (c == '}') {
        // A stray '}' with nothing pushed is dropped and the current formatting stays; an unclosed
        // '{' just leaves its state on the stack when the input ends.
        if (!stack.empty()) {
          st = stack.back();
          stack.pop_back();
        }
        ++i;
        continue;
      }
      if (c == '\r' || c == '\n') {  // line ends in RTF source are not text
        ++i;
        continue;
      }
      if (c != '\\') {
        if (pendingSkip > 0) {
          --pendingSkip;
        } else if (st.colorTable) {
          if (c == ';') finishColor();
        } else if (!st.skip) {
          put(st, QString(c));
        }
        ++i;
        continue;
      }
      // Backslash.
      ++i;
      if (i >= n) break;
      const QChar d = in_[i];
      // A control word is a run of ASCII letters, an optional '-' and digits as parameter, then
      // one optional blank. In "\fs24 x" the word is fs, the parameter 24, and the blank is
      // consumed; in "\b-" no digits follow, so hasParam is false, k falls back to j and the '-'
      // stays in the input as text.
      if (d.isLetter() && d.unicode() < 128) {
        int j = i;
        while (j < n && in_[j].unicode() < 128 && in_[j].isLetter()) ++j;
        const std::string word = in_.mid(i, j - i).toStdString();
        int k = j;
        if (k < n && in_[k] == '-') ++k;
        while (k < n && in_[k].isDigit()) ++k;
        bool hasParam = k > j && !(k == j + 1 && in_[j] == '-');
        int param = hasParam ? in_.mid(j, k - j).toInt() : 0;
        if (!hasParam) k = j;
        if (k < n && in_[k] == ' ') ++k;  // the delimiting blank belongs to the word
        const QString literalWithBlank = in_.mid(i - 1, k - (i - 1));
        i = k;
        // \* before any word makes the rest of the group a skipped destination; the skip ends when
        // '}' restores the saved state.
        if (starDestination) {
          starDestination = false;
          st.skip = true;
          continue;
        }
        if (pendingSkip > 0) {  // a control word counts as one skipped character
          --pendingSkip;
          continue;
        }
        if (word == "par" || word == "line") {
          if (!st.skip && !st.colorTable) put(st, QStringLiteral("\n"));
        } else if (word == "tab") {
          if (!st.skip && !st.colorTable) put(st, QStringLiteral("\t"));
        } else if (word == "b") {
          st.bold = !hasParam || param != 0;
        } else if (word == "i") {
          st.italic = !hasParam || param != 0;
        } else if (word == "ul") {
          st.underline = !hasParam || param != 0;
        } else if (word == "ulnone") {
          st.underline = false;
        } else if (word == "fs") {
          // Sizes are in half-points: \fs24 gives 12. A zero, negative or missing parameter leaves
          // the size as it was.
          if (hasParam && param > 0) st.size = param / 2.0;
        } else if (word == "cf") {
          st.color = param;
        } else if (word == "plain") {
          st.bold = st.italic = st.underline = false;
          st.size = 0;
          st.color = 0;
        } else if (word == "uc") {
          st.ucSkip = param;
        } else if (word == "u") {
          // A signed 16-bit code unit; anything beyond is no character at all.
          const int code = param < 0 ? param + 65536 : param;
          char16_t unit = code >= 0 && code <= 0xFFFF ? static_cast<char16_t>(code) : char16_t{0xFFFD};
          if (isPageMark(unit)) unit = 0xFFFD;
          if (!st.skip && !st.colorTable) put(st, QString(QChar(unit)));
          // The next ucSkip characters, escapes or control words are dropped, even when this
          // character was itself not printed.
          pendingSkip = st.ucSkip;
        } else if (word == "colortbl") {
          // Starts a fresh table; from here colorFor indexes it directly and no longer consults
          // the palette.
          st.colorTable = true;
          table_.clear();
          haveTable_ = true;
          red_ = green_ = blue_ = 0;
          colorSet_ = false;
        } else if (word == "red" || word == "green" || word == "blue") {
          (word == "red" ? red_ : word == "green" ? green_ : blue_) = param;
          colorSet_ = true;
        } else if (among(kSkipped, word)) {
          st.skip = true;
        } else if (among(kIgnored, word)) {
          // formatting we do not reproduce
        } else if (!st.skip && !st.colorTable) {
          put(st, literalWithBlank);
        }
        continue;
      }
      // Control symbols.
      ++i;
      if (d == '\\' || d == '{' || d == '}') {
        if (pendingSkip > 0) --pendingSkip;
        else if (!st.skip && !st.colorTable) put(st, QString(d));
      } else if (d == '\'') {
        // \'hh needs two more characters; with fewer the input ends here. Two are consumed even
        // when they are not hex, and then nothing is printed.
        if (i + 2 <= n) {
          bool ok = false;
          const int byte = in_.mid(i, 2).toInt(&ok, 16);
          i += 2;
          if (pendingSkip > 0) {
            --pendingSkip;
          } else if (ok && !st.skip && !st.colorTable) {
            const char b = static_cast<char>(byte);
            put(st, decodeCp1252(b));
          }
        } else {
          i = n;
        }
      } else if (d == '~') {
        if (!st.skip) put(st, QString(QChar(0x00A0)));
      } else if (d == '*') {
        starDestination = true;
      } else if (d == '\r' || d == '\n') {
        if (!st.skip) put(st, QStringLiteral("\n"));
      } else if (d == '-' || d == '_') {
        // optional / non-breaking hyphen: print nothing / a hyphen
        if (d == '_' && !st.skip) put(st, QStringLiteral("-"));
      } else if (!st.skip && !st.colorTable) {
        put(st, QString('\\') + d);
      }
    }
    return std::move(out_);
  }

 private:
  // An entry with no component, like the empty first one in {\colortbl;\red255\green0\blue0;},
  // becomes an invalid QColor; that table gives \cf0 the element's own colour and \cf1 (255,0,0).
  void finishColor() {
    table_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
    red_ = green_ = blue_ = 0;
    colorSet_ = false;
  }

  // With a table the index is used as is; without one, index N takes palette entry N-1, so \cf0
  // has no colour. Indexes out of range give an invalid colour, read as the element's own.
  QColor colorFor(int index) const {
    if (haveTable_) {
      if (index >= 0 && index < static_cast<int>(table_.size())) return table_[index];
      return QColor();
    }
    if (index <= 0) return QColor();
    if (index <= static_cast<int>(palette_.size())) return palette_[index - 1];
    return QColor();
  }

  // Bytes 0x80 to 0x9F go through the 32-entry table; every other byte becomes the code point of
  // the same value.
  static QString decodeCp1252(char b) {
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    const unsigned char u = static_cast<unsigned char>(b);
    if (u >= 0x80 && u < 0xA0) return QString(QChar(high[u - 0x80]));
    return QString(QChar(static_cast<char16_t>(u)));
  }

  // Extends the last span when bold, italic, underline, size and resolved colour all match, else
  // opens one at the current end of the text, so spans stay in order and leave no gaps.
  void put(const State& st, const QString& s) {
    const QColor color = colorFor(st.color);
    if (!out_.spans.empty()) {
      RichSpan& last = out_.spans.back();
      if (last.bold == st.bold && last.italic == st.italic && last.underline == st.underline &&
          last.size == st.size && last.color == color) {
        last.length += static_cast<int>(s.size());
        out_.text += s;
        return;
      }
    }
    RichSpan span;
    span.start = static_cast<int>(out_.text.size());
    span.length = static_cast<int>(s.size());
    span.bold = st.bold;
    span.italic = st.italic;
    span.underline = st.underline;
    span.size = st.size;
    span.color = color;
    out_.spans.push_back(span);
    out_.text += s;
  }

  const QString& in_;
  const std::vector<QColor>& palette_;
  RichText out_;
  std::vector<QColor> table_;
  bool haveTable_ = false;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;
};

}  // namespace

RichText parseRtf(const QString& rtf, const std::vector<QColor>& palette) {
  return Reader(rtf, palette).run();
}

}  // namespace tz::engine
