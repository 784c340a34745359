#pragma once
// UTF-8 <-> UTF-16 conversions.  Text is UTF-8 everywhere in the core, but printed forms
// count, pad and cut in UTF-16 code units (what the tax forms and old templates measure),
// so those places go through these helpers.
#include <cstddef>
#include <string>
#include <string_view>

namespace tz {

// Decodes UTF-8 leniently: an invalid byte becomes U+FFFD, never a crash.
std::u16string toUtf16(std::string_view utf8);
// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view utf16);
// Number of UTF-16 code units the UTF-8 text takes ("Año" is 3, an emoji 2).
std::size_t utf16Length(std::string_view utf8);
// Strict check: true when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(std::string_view bytes);
// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t cp);

// Windows-1252 ("ANSI") text as UTF-8.  The five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same number, as in
// Windows' own table.
std::string cp1252ToUtf8(std::string_view bytes);
// The Windows-1252 byte of a code point; false when the code page lacks it.
bool toCp1252(char32_t cp, char& byte);
// UTF-16 bytes without their byte-order mark as UTF-8; an odd last byte is dropped and an
// unpaired surrogate becomes U+FFFD.
std::string utf16BytesToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace tz
