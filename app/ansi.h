#pragma once
// Windows-1252, the code page the batch file is written in (Windows' "ANSI" code page in
// the Spanish and English locales the program is used in).
#include <string>
#include <string_view>

namespace tz {

// The Windows-1252 bytes of a UTF-8 text.  Characters the code page lacks, and bytes that
// are not well-formed UTF-8, become '?', as Windows' own conversion does by default.
std::string Utf8ACp1252(std::string_view utf8);

}  // namespace tz
