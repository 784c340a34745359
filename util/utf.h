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

// How decodeText read the bytes of a text file.
enum class TextEncoding {
  Utf8,            // well-formed UTF-8, with or without a byte-order mark
  Utf8WithErrors,  // UTF-8 but for some invalid bytes, each read as U+FFFD
  Utf16LE,         // by its byte-order mark
  Utf16BE,
  Utf16LENoBom,    // UTF-16 by the zero bytes of its ASCII characters, without a mark
  Utf16BENoBom,
  Windows1252,     // not UTF-8 at all
};

struct DecodedText {
  std::string text;  // UTF-8, without the byte-order mark
  TextEncoding encoding = TextEncoding::Utf8;
  std::size_t invalidBytes = 0;  // Utf8WithErrors: how many bytes became U+FFFD
};

// Reads the bytes of a text file: by its byte-order mark when it has one; else as UTF-8
// when it is, or when it is UTF-8 but for a few invalid bytes (no more of them than of
// well-formed multi-byte characters: an accented text with one damaged byte); as UTF-16
// when its ASCII characters show the zero bytes of UTF-16; else as Windows-1252.
DecodedText decodeText(std::string_view bytes);

// What a reader should tell the user about how the text was read ("read as UTF-16 LE
// without a byte-order mark", "2 bytes are not valid UTF-8: read as U+FFFD"); empty when
// nothing is worth a word (UTF-8, a marked UTF-16, Windows-1252).
std::string decodingNote(const DecodedText& decoded);

}  // namespace tz
