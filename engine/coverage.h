#pragma once
// Which characters some installed font can show.  Qt falls back from the template's font to
// any installed face that has a character; when none has it, Qt draws an empty box from no
// font file at all (nothing a PDF can embed) or nothing.  The layout asks here first and
// prints such a character as a visible replacement mark instead.
#include <QFont>
#include <QHash>
#include <QString>

#include <utility>

namespace tz::engine {

class GlyphCoverage {
 public:
  // Does `font`, or a face Qt falls back to from it, have a glyph for `cp`?  Controls,
  // format characters, blanks and line separators are not asked about (they draw nothing
  // anyway), nor the page-number marks of the layout.
  bool shows(const QFont& font, char32_t cp);

  // The mark printed in place of a character no font has: U+FFFD when some font has it,
  // else a question mark.
  QString mark(const QFont& font);

 private:
  static constexpr qsizetype kMostKept = 1 << 16;
  QHash<std::pair<QString, char32_t>, bool> known_;
};

// Characters that need no glyph to print correctly: nothing to check for them.
bool drawsNothing(char32_t cp);

}  // namespace tz::engine
