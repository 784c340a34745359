#pragma once
// Reads the small RTF subset that the program's own rich texts use (the transport
// complement cells: \par, \b, \b0, \fs N, \cf N, a font table, an unclosed group) into
// plain text plus formatting ranges for the layout.
#include <QColor>
#include <QString>

#include <vector>

namespace tz::engine {

struct RichSpan {
  int start = 0;
  int length = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  double size = 0;   // points; 0 = the element's own size
  QColor color;      // invalid = the element's own colour
};

struct RichText {
  QString text;      // paragraphs separated by '\n'
  std::vector<RichSpan> spans;  // cover the text, in order, without gaps
};

// The colours \cf 1, 2, ... stand for when the text brings no colour table.
std::vector<QColor> defaultRtfPalette();

// Never fails: malformed input (an unclosed group, a stray brace, a truncated escape) prints
// what can be read.  Control words this reader does not know are printed as written, since
// in the program's texts they can only come from the document's own data.
RichText parseRtf(const QString& rtf, const std::vector<QColor>& palette);

// True when the text starts like an RTF document ("{\rtf").
bool looksLikeRtf(const QString& text);

}  // namespace tz::engine
