// Symbol encoder: fixed figures, the standard's worked example, segmentation, version
// search, mask penalties and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qr/qr_code.h"
#include "qr/qr_tables.h"

namespace tz {
namespace {

using Seg = TQRSegment;
constexpr auto N = TQRCodeEncoding::NUMERIC;
constexpr auto A = TQRCodeEncoding::ALPHA;
constexpr auto B = TQRCodeEncoding::BYTE;
constexpr auto K = TQRCodeEncoding::KANJI;

std::vector<int> values(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }

TQRCode levelM(const std::string& text) {
  TQRCode q;
  q.code = text;
  q.correctionLevel = TQRCodeECLevel::LEVEL_M;
  return q;
}

// Data codewords per version and level as tabulated by ISO/IEC 18004 (L, M, Q, H).
TEST(QRTables, DataCapacityMatchesTheStandardsTable) {
  struct Row { int version; int cap[4]; int total; };
  const Row rows[] = {
      {1, {19, 16, 13, 9}, 26},          {2, {34, 28, 22, 16}, 44},
      {7, {156, 124, 88, 66}, 196},      {9, {232, 182, 132, 100}, 292},
      {10, {274, 216, 154, 122}, 346},   {14, {461, 365, 261, 197}, 581},
      {20, {861, 669, 485, 385}, 1085},  {27, {1468, 1128, 808, 628}, 1828},
      {39, {2812, 2216, 1582, 1222}, 3532}, {40, {2956, 2334, 1666, 1276}, 3706},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(qr::totalCodewords(r.version), r.total) << "version " << r.version;
    for (int level = 0; level < 4; ++level)
      EXPECT_EQ(qr::dataCodewords(r.version, level), r.cap[level]) << "version " << r.version << " level " << level;
  }
}

// Format and version information words of the standard's tables.
TEST(QRTables, FormatAndVersionWords) {
  EXPECT_EQ(TQRBitMap::formatBits(0, 0), 0b111011111000100);  // L, mask 0
  EXPECT_EQ(TQRBitMap::formatBits(1, 0), 0b101010000010010);  // M, mask 0
  EXPECT_EQ(TQRBitMap::formatBits(2, 0), 0b011010101011111);  // Q, mask 0
  EXPECT_EQ(TQRBitMap::formatBits(3, 0), 0b001011010001001);  // H, mask 0
  EXPECT_EQ(TQRBitMap::versionBits(7), 0x07C94);
  EXPECT_EQ(TQRBitMap::versionBits(8), 0x085BC);
  EXPECT_EQ(TQRBitMap::versionBits(40), 0x28C69);
}

// ISO/IEC 18004:2000, Annex G: "01234567" as a 1-M symbol, data mask pattern 011.
// Reproduced module by module (dark = '#'), without any input from this encoder.
TEST(QREncoder, StandardWorkedExampleModuleByModule) {
  static const char* const kExpected[21] = {
      "#######.##.##.#######", "#.....#.#.#...#.....#", "#.###.#..##.#.#.###.#",
      "#.###.#.##....#.###.#", "#.###.#..##...#.###.#", "#.....#..##...#.....#",
      "#######.#.#.#.#######", "........##...........", "#.##.###..#...#..#.##",
      "...#.#.##.#.#..#.##..", "#..#.####...#####..#.", "##.#...#..#.##...#.#.",
      "...######..#.#..#....", "........###..#.#....#", "#######.#....##.#.##.",
      "#.....#.#.#####...#.#", "#.###.#..#.#..#.....#", "#.###.#.#.#..#..#.##.",
      "#.###.#.#.##.#..#.#..", "#.....#..#.##.#.##.##", "#######.#..##..#...#.",
  };
  TQRCode q = levelM("01234567");
  ASSERT_TRUE(q.encode()) << q.lastError();
  EXPECT_EQ(q.selectedVersion(), 1);
  EXPECT_EQ(q.selectedMask(), 3);
  ASSERT_EQ(q.matrix().size(), 21);
  int differences = 0;
  for (int row = 0; row < 21; ++row)
    for (int col = 0; col < 21; ++col)
      if (q.matrix().dark(col, row) != (kExpected[row][col] == '#')) {
        ++differences;
        ADD_FAILURE() << "module col " << col << " row " << row;
      }
  EXPECT_EQ(differences, 0);
}

struct SegCase {
  const char* text;
  int version;
  std::vector<Seg> expected;
};

TEST(QRSegmentation, AutomaticModeChoices) {
  const SegCase cases[] = {
      // A lower-case start is a byte segment.
      {"hello", 1, {{B, 0, 5}}},
      // Inside a byte segment, six digits ahead make a numeric segment at versions 1-8;
      // five do not, and from version 9 eight are needed.
      {"a123456b", 1, {{B, 0, 1}, {N, 1, 6}, {B, 7, 1}}},
      {"a123456b", 8, {{B, 0, 1}, {N, 1, 6}, {B, 7, 1}}},
      {"a12345b", 1, {{B, 0, 7}}},
      {"a123456b", 9, {{B, 0, 8}}},
      {"a12345678b", 9, {{B, 0, 1}, {N, 1, 8}, {B, 9, 1}}},
      {"a1234567b", 27, {{B, 0, 9}}},
      {"a123456789b", 27, {{B, 0, 1}, {N, 1, 9}, {B, 10, 1}}},
      // Upper-case start: a lower-case letter within the next 6 (versions 1-8) makes it
      // a byte segment; one just beyond leaves an alphanumeric segment.
      {"ABCDEa", 1, {{B, 0, 6}}},
      {"ABCDEFa", 1, {{A, 0, 6}, {B, 6, 1}}},
      {"ABCDEFa", 9, {{B, 0, 7}}},
      {"ABCDEFGa", 9, {{A, 0, 7}, {B, 7, 1}}},
      // Any byte value breaking the letters within the window counts, a digit included.
      {"AB12", 1, {{B, 0, 4}}},
      // Digit start.
      {"1234567", 1, {{N, 0, 7}}},
      {"123a", 1, {{B, 0, 4}}},
      {"1234a", 1, {{N, 0, 4}, {B, 4, 1}}},
      {"12345A", 1, {{A, 0, 6}}},
      {"123456A", 1, {{N, 0, 6}, {A, 6, 1}}},
      // Alphanumeric to numeric needs 13 digits ahead at versions 1-8.
      {"ABCDEF1234567890123", 1, {{A, 0, 6}, {N, 6, 13}}},
      {"ABCDEF123456789012", 1, {{A, 0, 18}}},
      {"ABCDEF 12/34a", 1, {{A, 0, 12}, {B, 12, 1}}},
      // Byte to alphanumeric needs 11 letters ahead at versions 1-8.
      {"abcDEFGHIJKLMN", 1, {{B, 0, 3}, {A, 3, 11}}},
      {"abcDEFGHIJKLM", 1, {{B, 0, 13}}},
      // Numeric to byte and to alphanumeric.
      {"12$", 1, {{A, 0, 3}}},
      {"1234567&", 1, {{N, 0, 7}, {B, 7, 1}}},
  };
  for (const SegCase& c : cases)
    EXPECT_EQ(qr::autoSegments(values(c.text), c.version), c.expected) << c.text << " at version " << c.version;
}

TEST(QRSegmentation, DoubleByteValuesAndTheStartState) {
  // Shift JIS codes given as input values: each double-byte value hands back to the
  // start state, so what follows is judged afresh.
  EXPECT_EQ(qr::autoSegments({0x935F, 0xE4AA, 'a'}, 1), (std::vector<Seg>{{K, 0, 2}, {B, 2, 1}}));
  EXPECT_EQ(qr::autoSegments({0x935F, '1', '2', '3', '4', '5', '6', '7'}, 1),
            (std::vector<Seg>{{K, 0, 1}, {N, 1, 7}}));
  EXPECT_EQ(qr::autoSegments({'a', 'b', 0x8140, 'A', 'B', 'C', 'D', 'E', 'F'}, 1),
            (std::vector<Seg>{{B, 0, 2}, {K, 2, 1}, {A, 3, 6}}));
}

TEST(QRInput, TextBecomesUtf16ValuesAndWideCharactersTheirUtf8Bytes) {
  TQRCode q;
  q.code = "Año";  // U+00F1 is one value, as in ISO-8859-1
  EXPECT_EQ(q.inputValues(), (std::vector<int>{0x41, 0xF1, 0x6F}));
  q.code = "€ \xF0\x9F\x98\x80";  // U+20AC and an emoji (a surrogate pair in UTF-16)
  EXPECT_EQ(q.inputValues(), (std::vector<int>{0xE2, 0x82, 0xAC, 0x20, 0xF0, 0x9F, 0x98, 0x80}));
  // U+8A9E lies numerically inside the Shift JIS range but is a Unicode character:
  // taken as a Shift JIS code it would read back as a different character.
  q.code = "語";
  EXPECT_EQ(q.inputValues(), (std::vector<int>{0xE8, 0xAA, 0x9E}));
  ASSERT_TRUE(q.encode()) << q.lastError();
  EXPECT_EQ(q.segments(), (std::vector<Seg>{{B, 0, 3}}));
}

TEST(QRVersion, SearchChoosesTheSmallestVersionThatHolds) {
  struct Case { std::string text; TQRCodeECLevel level; int version; };
  const std::string lower(400, 'x');
  const Case cases[] = {
      // Seven digits at level M: one numeric segment in version 1.
      {"1234567", TQRCodeECLevel::LEVEL_M, 1},
      // 34 digits fill version 1-M exactly (128 bits); one more needs version 2.
      {std::string(34, '7'), TQRCodeECLevel::LEVEL_M, 1},
      {std::string(35, '7'), TQRCodeECLevel::LEVEL_M, 2},
      // 14 bytes fill version 1-M to 124 bits (16 codewords); 15 need 17 codewords.
      {lower.substr(0, 14), TQRCodeECLevel::LEVEL_M, 1},
      {lower.substr(0, 15), TQRCodeECLevel::LEVEL_M, 2},
      // 180 bytes fill version 9-M exactly (182 codewords).  181 do not fit version 9;
      // re-encoded with the 16-bit count of versions 10-26 they land in version 10.
      {lower.substr(0, 180), TQRCodeECLevel::LEVEL_M, 9},
      {lower.substr(0, 181), TQRCodeECLevel::LEVEL_M, 10},
      // 213 bytes fill version 10-M (216 codewords) exactly.
      {lower.substr(0, 213), TQRCodeECLevel::LEVEL_M, 10},
      {lower.substr(0, 214), TQRCodeECLevel::LEVEL_M, 11},
      {lower.substr(0, 17), TQRCodeECLevel::LEVEL_L, 1},
      {lower.substr(0, 18), TQRCodeECLevel::LEVEL_L, 2},
      {lower.substr(0, 7), TQRCodeECLevel::LEVEL_H, 1},
      {lower.substr(0, 8), TQRCodeECLevel::LEVEL_H, 2},
  };
  for (const Case& c : cases) {
    TQRCode q;
    q.code = c.text;
    q.correctionLevel = c.level;
    ASSERT_TRUE(q.encode()) << q.lastError();
    EXPECT_EQ(q.selectedVersion(), c.version) << c.text.size() << " chars";
    EXPECT_EQ(q.matrix().size(), 17 + 4 * c.version);
  }
  TQRCode digits = levelM("1234567");
  ASSERT_TRUE(digits.encode());
  EXPECT_EQ(digits.segments(), (std::vector<Seg>{{N, 0, 7}}));
}

TEST(QRVersion, GroupBoundaryReEncodesWithTheNextGroupsRules) {
  // "a" + 6 digits + filler: versions 1-8 split the digits out, 9-26 do not.  Long
  // enough to need version 10, the symbol is re-encoded with the rules of 10-26.
  TQRCode q = levelM("a123456" + std::string(180, 'z'));
  ASSERT_TRUE(q.encode()) << q.lastError();
  EXPECT_EQ(q.selectedVersion(), 10);
  EXPECT_EQ(q.segments(), (std::vector<Seg>{{B, 0, 187}}));
  TQRCode small = levelM("a123456zz");
  ASSERT_TRUE(small.encode());
  EXPECT_EQ(small.selectedVersion(), 1);
  EXPECT_EQ(small.segments(), (std::vector<Seg>{{B, 0, 1}, {N, 1, 6}, {B, 7, 2}}));
}

TEST(QRVersion, PreferredVersionAndFixedVersion) {
  TQRCode q = levelM("HELLO");
  q.preferredVersion = 5;
  ASSERT_TRUE(q.encode());
  EXPECT_EQ(q.selectedVersion(), 5);
  q.preferredVersion = -3;  // counts as the start
  ASSERT_TRUE(q.encode());
  EXPECT_EQ(q.selectedVersion(), 1);

  q.autoConfigurate = false;
  q.preferredVersion = 3;
  ASSERT_TRUE(q.encode());
  EXPECT_EQ(q.selectedVersion(), 3);
  q.code = std::string(60, 'x');  // needs 62 codewords, 3-M holds 44
  EXPECT_FALSE(q.encode());
  EXPECT_NE(q.lastError().find("version 3-M"), std::string::npos) << q.lastError();
  EXPECT_EQ(q.selectedVersion(), -1);
  EXPECT_TRUE(q.matrix().empty());
  q.preferredVersion = 0;
  EXPECT_FALSE(q.encode());
  q.preferredVersion = 41;
  EXPECT_FALSE(q.encode());
}

TEST(QRVersion, DataBeyondVersion39FailsClearly) {
  // 2213 bytes and their 20 header bits fill 39-M (2216 codewords), 2214 do not; the
  // search stops there even though version 40 would hold them.
  const std::string fits39(2213, 'q'), beyond39(2214, 'q');
  TQRCode q = levelM(fits39);
  ASSERT_TRUE(q.encode()) << q.lastError();
  EXPECT_EQ(q.selectedVersion(), 39);
  q.code = beyond39;
  EXPECT_FALSE(q.encode());
  EXPECT_NE(q.lastError().find("39-M"), std::string::npos) << q.lastError();
  EXPECT_EQ(q.selectedVersion(), -1);
  // Asked for explicitly, version 40 is there.
  q.autoConfigurate = false;
  q.preferredVersion = 40;
  ASSERT_TRUE(q.encode()) << q.lastError();
  EXPECT_EQ(q.selectedVersion(), 40);

  // Far too long: a prompt failure, not a hang.
  TQRCode huge = levelM(std::string(200000, '9'));
  EXPECT_FALSE(huge.encode());
  EXPECT_FALSE(huge.lastError().empty());
}

TEST(QREncoder, ForcedModesRejectValuesTheyCannotHold) {
  struct Case { TQRCodeEncoding mode; const char* text; bool ok; };
  const Case cases[] = {
      {N, "0123456789", true}, {N, "12A", false},   {A, "HTTP://X.MX/$%*+-", true},
      {A, "abc", false},       {B, "abcABC123", true}, {K, "abc", false},
  };
  for (const Case& c : cases) {
    TQRCode q = levelM(c.text);
    q.encoding = c.mode;
    EXPECT_EQ(q.encode(), c.ok) << c.text << ": " << q.lastError();
    if (c.ok) {
      EXPECT_EQ(q.segments().size(), 1u) << c.text;
    } else {
      EXPECT_NE(q.lastError().find("cannot be encoded"), std::string::npos) << q.lastError();
    }
  }
  TQRCode q;
  q.setCodeBinary({'A', 70000});
  EXPECT_FALSE(q.encode());
  q.encoding = B;
  q.setCodeBinary({'A', 0x935F});
  EXPECT_FALSE(q.encode());
}

TEST(QREncoder, EmptyTextStillMakesASymbol) {
  TQRCode q = levelM("");
  ASSERT_TRUE(q.encode()) << q.lastError();
  EXPECT_EQ(q.selectedVersion(), 1);
  EXPECT_TRUE(q.segments().empty());
}

TEST(QRMask, TieGoesToTheLowerMaskNumber) {
  // Found by search: masks 5 and 6 score the same lowest total for this text.
  TQRCode q = levelM("219");
  ASSERT_TRUE(q.encode());
  const auto& p = q.maskPenalties();
  EXPECT_EQ(p[5].total(), p[6].total());
  for (int k = 0; k < 8; ++k)
    if (k != 5 && k != 6) {
      EXPECT_GT(p[k].total(), p[5].total()) << "mask " << k;
    }
  EXPECT_EQ(q.selectedMask(), 5);
}

// The row-at-a-time scoring used for the mask choice agrees with the module-by-module
// rules, on every version with pseudo-random codewords (and the function patterns).
TEST(QRMask, FastScoringAgreesWithTheModuleRules) {
  unsigned x = 12345;
  for (int version = 1; version <= 40; ++version) {
    TQRBitMap m(version);
    std::vector<std::uint8_t> cw(static_cast<std::size_t>(qr::totalCodewords(version)));
    for (auto& c : cw) {
      x = x * 1103515245u + 12345u;
      c = static_cast<std::uint8_t>(x >> 16);
    }
    m.placeCodewords(cw);
    const auto fast = m.maskPenalties();
    const int n = m.size();
    for (int mask = 0; mask < 8; ++mask) {
      std::vector<std::uint8_t> dark(static_cast<std::size_t>(n) * n);
      for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col) {
          const std::int8_t v = m.value(col, row);
          const bool data = v == TQRBitMap::kDataLight || v == TQRBitMap::kDataDark;
          dark[static_cast<std::size_t>(row) * n + col] = m.dark(col, row) != (data && TQRBitMap::maskCondition(mask, row, col));
        }
      const TQRBitMap::Penalty ref = TQRBitMap::penalty(dark, n);
      EXPECT_EQ(fast[mask].runs, ref.runs) << "version " << version << " mask " << mask;
      EXPECT_EQ(fast[mask].blocks, ref.blocks) << "version " << version << " mask " << mask;
      EXPECT_EQ(fast[mask].finderLike, ref.finderLike) << "version " << version << " mask " << mask;
      EXPECT_EQ(fast[mask].balance, ref.balance) << "version " << version << " mask " << mask;
    }
  }
}

// Penalty rules on hand-made grids.
std::vector<std::uint8_t> grid(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> d;
  for (const std::string& r : rows)
    for (char c : r) d.push_back(c == '#' ? 1 : 0);
  return d;
}

TEST(QRMask, RunPenaltyStartsAboveFive) {
  // Rows alternate so that columns and blocks add nothing; only the first row has a run.
  auto runs = [](const std::string& first) {
    std::vector<std::string> rows{first};
    const int n = static_cast<int>(first.size());
    for (int r = 1; r < n; ++r) {
      std::string row;
      for (int c = 0; c < n; ++c) row += ((r + c) % 2) ? '#' : '.';
      rows.push_back(row);
    }
    return TQRBitMap::penalty(grid(rows), n).runs;
  };
  EXPECT_EQ(runs(".#####.#.#"), 0);  // a run of exactly five adds nothing
  EXPECT_EQ(runs(".######.#."), 4);  // six add 6 - 2
  EXPECT_EQ(runs("##########"), 8);
}

TEST(QRMask, BlockAndFinderLikePenalties) {
  const auto blocks = TQRBitMap::penalty(grid({"###", "###", "###"}), 3);
  EXPECT_EQ(blocks.blocks, 12);  // four overlapping 2x2 squares
  // Dark, light, dark x3, light, dark bounded by the edges, in row 0 and in column 0.
  std::vector<std::string> rows(7, ".......");
  rows[0] = "#.###.#";
  for (int r = 0; r < 7; ++r) rows[r][0] = "#.###.#"[r];
  EXPECT_EQ(TQRBitMap::penalty(grid(rows), 7).finderLike, 80);
  // A dark module right before the pattern breaks it.
  std::vector<std::string> wide(8, "........");
  wide[0] = "##.###.#";
  EXPECT_EQ(TQRBitMap::penalty(grid(wide), 8).finderLike, 0);
  wide[0] = ".#.###.#";
  EXPECT_EQ(TQRBitMap::penalty(grid(wide), 8).finderLike, 40);
}

TEST(QRMask, BalancePenalty) {
  auto balance = [](int darkOf400) {
    std::vector<std::uint8_t> d(400, 0);
    for (int i = 0; i < darkOf400; ++i) d[i] = 1;
    return TQRBitMap::penalty(d, 20).balance;
  };
  EXPECT_EQ(balance(200), 0);   // 50 %
  EXPECT_EQ(balance(180), 0);   // exactly 45 %
  EXPECT_EQ(balance(220), 0);   // exactly 55 %
  EXPECT_EQ(balance(179), 10);  // 44.75 % counts as 44
  EXPECT_EQ(balance(224), 10);  // 56 %
  EXPECT_EQ(balance(160), 10);  // exactly 40 %
  EXPECT_EQ(balance(156), 20);  // 39 %
  EXPECT_EQ(balance(0), 90);
}

}  // namespace
}  // namespace tz
