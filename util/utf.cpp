/*
 * Converts text among UTF-8, UTF-16 and Windows-1252 and guesses the encoding of a file's bytes.
 * decodeOne is the one UTF-8 decoder behind toUtf16, utf16Length, isValidUtf8 and the lenient
 * reading. On a malformed sequence it consumes just one byte, so each bad byte becomes one U+FFFD
 * and the bytes after it are decoded afresh. appendUtf8 is the one encoder, used by toUtf8,
 * cp1252ToUtf8 and the lenient reading. decodeText tries byte-order marks, strict UTF-8, unmarked
 * UTF-16, lenient UTF-8 and then Windows-1252, in that order, and decodingNote turns its result
 * into a message.
 */
#include "util/utf.h"

#include <algorithm>

namespace tz {
namespace {

// Decodes one code point at bytes[i]; advances i.  Returns U+FFFD for any malformed
// sequence and sets ok = false.
char32_t decodeOne(std::string_view s, std::size_t& i, bool& ok) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) { ++i; return b0; }
  int extra;
  char32_t cp, min;
  // The lead byte's bit pattern gives the number of continuation bytes, its payload bits and the
  // smallest code point that length may encode; lead bytes 0x80-0xBF (continuations) and 0xF8-0xFF
  // fall to the error branch.
  if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
  else { ok = false; ++i; return 0xFFFD; }
  // The last continuation byte sits at i + extra, so that index must be below s.size(); a sequence
  // cut off by the end of the text counts as one bad byte.
  if (i + extra >= s.size()) { ok = false; ++i; return 0xFFFD; }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) { ok = false; ++i; return 0xFFFD; }
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80. Surrogates and values
  // past U+10FFFF are rejected as well.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ok = false; ++i; return 0xFFFD; }
  i += extra + 1;
  return cp;
}

}  // namespace

// Example: U+00F1 takes the two-byte branch, giving 0xC0 | (0xF1 >> 6) = 0xC3 and then 0x80 | 0x31
// = 0xB1.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  // Each byte yields at most one code unit, and a four-byte sequence gives only two, so the byte
  // count is always enough room.
  out.reserve(s.size());
  bool ok = true;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = decodeOne(s, i, ok);
    // Example: U+1F600 minus 0x10000 is 0xF600; its top ten bits give 0xD83D and its low ten bits
    // give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A high surrogate is combined only when a low one follows it; any other surrogate, lone or in
    // reversed order, becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::size_t utf16Length(std::string_view s) {
  std::size_t n = 0;
  bool ok = true;
  // Counts the same units toUtf16 would produce: two for code points from U+10000 up, and one for
  // every other character and for every malformed byte.
  for (std::size_t i = 0; i < s.size();) n += decodeOne(s, i, ok) >= 0x10000 ? 2 : 1;
  return n;
}

bool isValidUtf8(std::string_view s) {
  bool ok = true;
  // Stops at the first malformed sequence, since decodeOne never sets ok back to true.
  for (std::size_t i = 0; i < s.size() && ok;) decodeOne(s, i, ok);
  return ok;
}

namespace {

// Code points of bytes 0x80-0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes below 0x80 are copied as they are, 0x80-0x9F go through the table, and 0xA0-0xFF are
    // already the code point of the same number.
    if (b < 0x80) out += ch;
    else appendUtf8(out, b < 0xA0 ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

bool toCp1252(char32_t cp, char& byte) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    byte = static_cast<char>(cp);
    return true;
  }
  // Code points 0x80-0x9F and those above 0xFF can only come from the table; the index i of a
  // match gives byte 0x80 + i.
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == cp) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::string utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // The condition i + 1 < size drops an odd last byte.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  return toUtf8(units);
}

namespace {

// Every invalid byte becomes one U+FFFD; `invalid` counts them and `multibyte` the
// well-formed characters of two bytes or more.
std::string lenientUtf8(std::string_view s, std::size_t& invalid, std::size_t& multibyte) {
  std::string out;
  out.reserve(s.size() + 16);
  for (std::size_t i = 0; i < s.size();) {
    // ok is reset for each character, so each bad byte is counted on its own.
    bool ok = true;
    const std::size_t at = i;
    const char32_t cp = decodeOne(s, i, ok);
    if (!ok) ++invalid;
    else if (i - at > 1) ++multibyte;
    appendUtf8(out, cp);
  }
  return out;
}

// UTF-16 without a byte-order mark, told by the zero high bytes of its ASCII characters
// (an XML file starts with "<"): no UTF-8 or Windows-1252 text has zero bytes.  0 when
// not UTF-16, 1 for little-endian, 2 for big-endian.
int utf16WithoutMark(std::string_view bytes) {
  // Only the first 1024 bytes are sampled, rounded down to an even count so that each pair is one
  // code unit.
  const std::size_t n = std::min<std::size_t>(bytes.size(), 1024) & ~std::size_t{1};
  if (n < 2) return 0;
  std::size_t zeroEven = 0, zeroOdd = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    zeroEven += bytes[i] == 0;
    zeroOdd += bytes[i + 1] == 0;
  }
  const std::size_t pairs = n / 2;
  // Little-endian ASCII puts the zero in the second byte of each pair. With 512 pairs, 400 zero
  // odd bytes and 0 zero even bytes pass both tests; the quarter test keeps text with zeros in
  // both positions from counting as UTF-16.
  if (zeroOdd * 2 >= pairs && zeroEven * 4 < zeroOdd) return 1;
  if (zeroEven * 2 >= pairs && zeroOdd * 4 < zeroEven) return 2;
  return 0;
}

}  // namespace

DecodedText decodeText(std::string_view bytes) {
  DecodedText d;
  std::size_t multibyte = 0;
  // With the mark, the rest is read leniently even if it holds zero bytes or many invalid ones.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    const std::string_view body = bytes.substr(3);
    d.text = lenientUtf8(body, d.invalidBytes, multibyte);
    d.encoding = d.invalidBytes ? TextEncoding::Utf8WithErrors : TextEncoding::Utf8;
    return d;
  }
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    const bool big = bytes[0] == '\xFE';
    d.text = utf16BytesToUtf8(bytes.substr(2), big);
    d.encoding = big ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
    return d;
  }
  // A zero byte is valid UTF-8 but is also the sign of unmarked UTF-16, so text containing one
  // goes on to the UTF-16 test instead of being taken here.
  if (isValidUtf8(bytes) && bytes.find('\0') == std::string_view::npos) {
    d.text.assign(bytes);
    return d;
  }
  if (const int utf16 = utf16WithoutMark(bytes)) {
    d.text = utf16BytesToUtf8(bytes, utf16 == 2);
    d.encoding = utf16 == 2 ? TextEncoding::Utf16BENoBom : TextEncoding::Utf16LENoBom;
    return d;
  }
  std::string lenient = lenientUtf8(bytes, d.invalidBytes, multibyte);
  if (d.invalidBytes == 0) {  // valid, with zero bytes that are not UTF-16
    d.text = std::move(lenient);
    return d;
  }
  // Invalid bytes are accepted only when at least as many well-formed multi-byte characters back
  // the UTF-8 reading, such as 3 accented letters and 1 damaged byte; a text with no multi-byte
  // character falls through to Windows-1252.
  if (multibyte > 0 && d.invalidBytes <= multibyte) {
    d.text = std::move(lenient);
    d.encoding = TextEncoding::Utf8WithErrors;
    return d;
  }
  // Every byte has a Windows-1252 meaning, so the count from the lenient attempt no longer
  // applies.
  d.invalidBytes = 0;
  d.text = cp1252ToUtf8(bytes);
  d.encoding = TextEncoding::Windows1252;
  return d;
}

std::string decodingNote(const DecodedText& d) {
  // Only these three encodings produce text; every other one reaches default and gives an empty
  // note.
  switch (d.encoding) {
    case TextEncoding::Utf8WithErrors:
      return d.invalidBytes == 1 ? "1 byte is not valid UTF-8: read as the replacement character U+FFFD"
                                 : std::to_string(d.invalidBytes) +
                                       " bytes are not valid UTF-8: read as the replacement character U+FFFD";
    case TextEncoding::Utf16LENoBom:
      return "read as UTF-16 LE, which it is although it has no byte-order mark";
    case TextEncoding::Utf16BENoBom:
      return "read as UTF-16 BE, which it is although it has no byte-order mark";
    default:
      return {};
  }
}

}  // namespace tz
