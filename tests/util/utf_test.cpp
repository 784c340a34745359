/*
 * Tests the UTF helpers in tz: counting UTF-16 code units, round-tripping UTF-8 through UTF-16,
 * rejecting malformed UTF-8, and decodeText choosing an encoding from raw bytes. decodeText also
 * reports how many bytes were replaced and gives a note through decodingNote. The table-driven
 * tests loop over their cases and name the failing case, either in the streamed message or through
 * SCOPED_TRACE.
 */
#include "util/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, CountsUtf16CodeUnits) {
  // Each case pairs UTF-8 input with the UTF-16 length expected. A character outside the Basic
  // Multilingual Plane counts two units and every other character counts one.
  const struct { const char* text; std::size_t units; } cases[] = {
      {"", 0}, {"abc", 3}, {"A\xC3\xB1o", 3},            // "Año"
      {"\xF0\x9F\x98\x80", 2},                           // U+1F600 needs a surrogate pair
      {"\xE2\x82\xAC", 1},                               // euro sign
      {"\xFF", 1},                                       // invalid byte counts as one replacement
  };
  // Streaming c.text into the expectation puts the failing input into the failure message.
  for (const auto& c : cases) EXPECT_EQ(tz::utf16Length(c.text), c.units) << c.text;
}

TEST(Utf, RoundTripsThroughUtf16) {
  // The literal is split so that a hex escape ends before a following letter that is itself a hex
  // digit. Otherwise the escape would swallow that letter.
  const std::string text = "Pe\xC3\xB1" "a \xF0\x9F\x98\x80 \xE2\x82\xAC";
  // Equality holds only if toUtf8 exactly undoes toUtf16 for valid input, surrogate pairs
  // included.
  EXPECT_EQ(tz::toUtf8(tz::toUtf16(text)), text);
}

TEST(Utf, RejectsMalformedUtf8) {
  EXPECT_TRUE(tz::isValidUtf8("A\xC3\xB1o"));
  EXPECT_FALSE(tz::isValidUtf8("A\xF1o"));            // Windows-1252 ñ
  EXPECT_FALSE(tz::isValidUtf8("\xC0\xAF"));          // overlong '/'
  EXPECT_FALSE(tz::isValidUtf8("\xED\xA0\x80"));      // encoded surrogate
  EXPECT_FALSE(tz::isValidUtf8("\xE2\x82"));          // truncated at the end
}

// One damaged byte in an accented UTF-8 file once turned every accent into mojibake
// ("portÃ¡til"); UTF-16 without a byte-order mark read as "not well-formed at column 2".
TEST(DecodeText, TellsTheEncodingFromTheBytes) {
  using tz::TextEncoding;
  const struct {
    const char* name;
    // The bytes are held as std::string rather than const char*, so the UTF-16 cases can hold zero
    // bytes. Those cases are built with an explicit length.
    std::string bytes;
    std::string text;
    TextEncoding encoding;
    // This is the number of input bytes that decodeText replaced with U+FFFD; it is zero for every
    // encoding except damaged UTF-8.
    std::size_t invalid;
    const char* note;
  } cases[] = {
      {"utf-8", "port\xC3\xA1til", "port\xC3\xA1til", TextEncoding::Utf8, 0, ""},
      {"utf-8 with one damaged byte", "port\xC3\xA1til a\xF1o ma\xC3\xB1" "ana", "port\xC3\xA1til a\xEF\xBF\xBDo ma\xC3\xB1" "ana",
       TextEncoding::Utf8WithErrors, 1, "1 byte is not valid UTF-8: read as the replacement character U+FFFD"},
      {"utf-8 BOM and damage", "\xEF\xBB\xBF" "a\xF1\xF1" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b", TextEncoding::Utf8WithErrors, 2,
       "2 bytes are not valid UTF-8: read as the replacement character U+FFFD"},
      {"windows-1252", "port\xE1til a\xF1o", "port\xC3\xA1til a\xC3\xB1o", TextEncoding::Windows1252, 0, ""},
      {"windows-1252 with more damage than UTF-8", "\xC3\xA1 \xE1 \xF1", "\xC3\x83\xC2\xA1 \xC3\xA1 \xC3\xB1",
       TextEncoding::Windows1252, 0, ""},
      {"utf-16 LE without mark", std::string("<\0r\0>\0\xF1\0", 8), "<r>\xC3\xB1", TextEncoding::Utf16LENoBom, 0,
       "read as UTF-16 LE, which it is although it has no byte-order mark"},
      {"utf-16 BE without mark", std::string("\0<\0r\0>", 6), "<r>", TextEncoding::Utf16BENoBom, 0,
       "read as UTF-16 BE, which it is although it has no byte-order mark"},
      {"utf-16 with mark", std::string("\xFF\xFE<\0", 4), "<", TextEncoding::Utf16LE, 0, ""},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE tags every failed expectation in this iteration with the case name.
    SCOPED_TRACE(c.name);
    const tz::DecodedText d = tz::decodeText(c.bytes);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.encoding, c.encoding);
    EXPECT_EQ(d.invalidBytes, c.invalid);
    // An empty note means decodingNote finds nothing worth telling about how the bytes were read.
    EXPECT_EQ(tz::decodingNote(d), c.note);
  }
}

}  // namespace
