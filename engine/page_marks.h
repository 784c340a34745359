#pragma once
// Body texts are laid out before the page count is known; these characters stand in for
// the page number and count and are replaced when the pages are final.  The same characters
// typed in a document, a template or a rich text would turn into numbers too, so every text
// the layout is given has them replaced by U+FFFD (no font has them: they would print as
// that mark anyway).
#include <QString>

namespace tz::engine {

inline constexpr char16_t kPageNumberMark = 0xE001;
inline constexpr char16_t kPageCountMark = 0xE000;

inline bool isPageMark(char16_t c) { return c == kPageNumberMark || c == kPageCountMark; }

inline QString withoutPageMarks(QString s) {
  for (QChar& c : s)
    if (isPageMark(c.unicode())) c = QChar(0xFFFD);
  return s;
}

}  // namespace tz::engine
