#include "util/texto.h"

#include <random>

#include <gtest/gtest.h>

#include "util/utf.h"

namespace {

TEST(Texto, CutsTextAroundMarkers) {
  const std::string acuse = "<x/><Acuse Fecha=\"x\">y</Acuse><Acuse>z</Acuse>";
  EXPECT_EQ(tz::TextoEntre("<Acuse", "</Acuse>", acuse), " Fecha=\"x\">y");
  EXPECT_EQ(tz::TextoEntre("<a>", "</a>", "<a>open only"), "");     // end marker missing after the start
  EXPECT_EQ(tz::TextoEntre("</a>", "<a>", "<a>x</a>"), "");          // end marker only before the start
  EXPECT_EQ(tz::TextoEntre("[", "]", "no markers"), "");
  EXPECT_EQ(tz::TextoEntre("", "]", "a]b"), "");                    // an empty marker never occurs

  EXPECT_EQ(tz::TextoDespuesDe("||", "a||b||c"), "b||c");
  EXPECT_EQ(tz::TextoDespuesDe("c", "abc"), "");
  EXPECT_EQ(tz::TextoDespuesDe("x", "abc"), "");
  EXPECT_EQ(tz::TextoDespuesDe("", "abc"), "");
  EXPECT_EQ(tz::TextoDespuesDe("B", "abc"), "");                    // case matters

  EXPECT_EQ(tz::TextoAntesDe("||", "a||b||c"), "a");
  EXPECT_EQ(tz::TextoAntesDe("ab", "abc"), "");                     // the text begins with the marker
  EXPECT_EQ(tz::TextoAntesDe("x", "abc"), "");
  EXPECT_EQ(tz::TextoAntesDe("", "abc"), "");
  EXPECT_EQ(tz::TextoAntesDe("ñ", "Año"), "A");                     // multi-byte marker

  const std::string firma = "<ds:SignatureValue>no</ds:SignatureValue><SignatureValue>abc</SignatureValue>";
  EXPECT_EQ(tz::ContenidoEtiqueta("SignatureValue", firma), "abc");
  EXPECT_EQ(tz::ContenidoEtiqueta("SignatureValue", "<ds:SignatureValue>abc</ds:SignatureValue>"), "");
  EXPECT_EQ(tz::ContenidoEtiqueta("A", "<A x=\"1\">abc</A>"), "");   // attributes: not found
}

TEST(Texto, PadsAndCutsToUtf16Widths) {
  const struct { const char* text; int width; const char* out; } cases[] = {
      {"abc", 5, "abc  "},
      {"abcdef", 3, "abc"},
      {"abc", 3, "abc"},
      {"abc", 0, ""},
      {"abc", -4, ""},
      {"", 2, "  "},
      {"Año", 4, "Año "},                                   // ñ is one character
      {"Añoño", 3, "Año"},
      {"a\xF0\x9F\x98\x80z", 4, "a\xF0\x9F\x98\x80z"},      // an emoji is two
      {"a\xF0\x9F\x98\x80z", 2, "a "},                      // never half a pair
      {"a\xF0\x9F\x98\x80z", 3, "a\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    const std::string out = tz::RellenaDerecha(c.text, c.width);
    EXPECT_EQ(out, c.out) << c.text << " / " << c.width;
    EXPECT_TRUE(tz::isValidUtf8(out));
    if (c.width > 0) {
      EXPECT_EQ(tz::utf16Length(out), static_cast<std::size_t>(c.width));
    }
  }
}

// The definition: replace the first occurrence, search again from the start.
std::string reemplazaReferencia(const std::string& r, const std::string& s, std::string x) {
  if (s.empty()) return x;
  for (auto at = x.find(s); at != std::string::npos; at = x.find(s)) x.replace(at, s.size(), r);
  return x;
}

TEST(Texto, ReplacesRepeatedlyFromTheStart) {
  const struct { const char* r; const char* s; const char* x; const char* out; } cases[] = {
      {" ", "  ", "a    b", "a b"},
      {" ", "  ", "     ", " "},
      {" ", "\t", "a\t\tb", "a  b"},
      {"|", " |", "a   |b", "a|b"},                  // each removal exposes the next blank
      {"|", "| ", "a|   b", "a|b"},
      {"  ", "T", "2023-01-01T10:00:00", "2023-01-01  10:00:00"},
      {"", "ab", "aabb", ""},                        // removing "ab" makes another "ab"
      {"", "ab", "aaabbbx", "x"},
      {"b", "ab", "aaab", "b"},                      // the replacement completes an occurrence behind it
      {"ba", "ab", "aab", "baa"},
      {"x", "", "abc", "abc"},                       // nothing to search for
      {"x", "abc", "", ""},
      {"xyz", "q", "no match", "no match"},
      {"ñ", "n", "nino", "ñiño"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tz::ReemplazaTodo(c.r, c.s, c.x), c.out) << c.r << " / " << c.s << " / " << c.x;
    EXPECT_EQ(reemplazaReferencia(c.r, c.s, c.x), c.out) << "reference disagrees: " << c.x;
  }
}

TEST(Texto, ReplacementMatchesTheDefinitionOnRandomTexts) {
  std::mt19937 rng(12345);
  const auto randomText = [&](std::size_t maxLen, const char* alphabet, std::size_t n) {
    std::string t(std::uniform_int_distribution<std::size_t>(0, maxLen)(rng), ' ');
    for (char& ch : t) ch = alphabet[std::uniform_int_distribution<std::size_t>(0, n - 1)(rng)];
    return t;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string s = randomText(4, "ab ", 3);
    std::string r = randomText(3, "ab ", 3);
    if (s.empty() || r.find(s) != std::string::npos) continue;
    // Keep to replacements that shrink the text or keep its length, so that the
    // restart loop of the reference always ends.
    if (r.size() > s.size()) r.resize(s.size());
    if (r.find(s) != std::string::npos) continue;
    const std::string x = randomText(40, "ab ", 3);
    ASSERT_EQ(tz::ReemplazaTodo(r, s, x), reemplazaReferencia(r, s, x))
        << "r=\"" << r << "\" s=\"" << s << "\" x=\"" << x << '"';
  }
}

TEST(Texto, LongSearchedTextsUseTheSlowerMatcherCorrectly) {
  // A pattern with many distinct bytes makes the transition table too big to build.
  std::string s;
  for (int i = 0; i < 50000; ++i) s += static_cast<char>(' ' + i % 90);
  std::string x("<");
  x.append(s, 0, 100).append(s).append(s, 5).append(1, '>');
  EXPECT_EQ(tz::ReemplazaTodo("#", s, x), reemplazaReferencia("#", s, x));
}

TEST(Texto, ReplacementThatContainsTheSearchedTextEnds) {
  // The restart loop would never end; one left-to-right pass is the sound answer.
  EXPECT_EQ(tz::ReemplazaTodo("aa", "a", "banana"), "baanaanaa");
  EXPECT_EQ(tz::ReemplazaTodo(" x ", "x", "xx"), " x  x ");
}

}  // namespace
