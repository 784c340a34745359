#include "app/ansi.h"

#include "util/utf.h"

namespace tz {

std::string Utf8ACp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    std::size_t largo = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                                     : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    // Let the strict validator decide over the whole sequence (overlongs, surrogates).
    if (largo == 0 || i + largo > utf8.size() || !isValidUtf8(utf8.substr(i, largo))) {
      out += '?';
      ++i;
      continue;
    }
    char32_t cp = largo == 1 ? b : b & (0x7F >> largo);
    for (std::size_t k = 1; k < largo; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    char byte = '?';  // what the code page lacks
    toCp1252(cp, byte);
    out += byte;
    i += largo;
  }
  return out;
}

}  // namespace tz
