#include "qr/qr_tables.h"

namespace tz::qr {
namespace {

// Indexed [level][version]; index 0 of each row is unused.
constexpr int kEccPerBlock[kLevels][41] = {
    {0, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};

constexpr int kBlocks[kLevels][41] = {
    {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

constexpr int kAlignment[41][7] = {
    {}, {}, {6, 18}, {6, 22}, {6, 26}, {6, 30}, {6, 34},
    {6, 22, 38}, {6, 24, 42}, {6, 26, 46}, {6, 28, 50}, {6, 30, 54}, {6, 32, 58}, {6, 34, 62},
    {6, 26, 46, 66}, {6, 26, 48, 70}, {6, 26, 50, 74}, {6, 30, 54, 78}, {6, 30, 56, 82},
    {6, 30, 58, 86}, {6, 34, 62, 90},
    {6, 28, 50, 72, 94}, {6, 26, 50, 74, 98}, {6, 30, 54, 78, 102}, {6, 28, 54, 80, 106},
    {6, 32, 58, 84, 110}, {6, 30, 58, 86, 114}, {6, 34, 62, 90, 118},
    {6, 26, 50, 74, 98, 122}, {6, 30, 54, 78, 102, 126}, {6, 26, 52, 78, 104, 130},
    {6, 30, 56, 82, 108, 134}, {6, 34, 60, 86, 112, 138}, {6, 30, 58, 86, 114, 142},
    {6, 34, 62, 90, 118, 146},
    {6, 30, 54, 78, 102, 126, 150}, {6, 24, 50, 76, 102, 128, 154},
    {6, 28, 54, 80, 106, 132, 158}, {6, 32, 58, 84, 110, 136, 162},
    {6, 26, 54, 82, 110, 138, 166}, {6, 30, 58, 86, 114, 142, 170},
};

}  // namespace

int totalCodewords(int version) {
  // Modules left for codewords once the function patterns, format and version areas
  // are taken out; the remainder bits (0 to 7) are not codewords.
  const int size = symbolSize(version);
  int modules = size * size;
  modules -= 3 * 64;                 // finders with their separators
  modules -= 2 * (size - 16);        // timing patterns between the finders
  modules -= 31;                     // two copies of the format information + dark module
  if (version >= 2) {
    const int n = version / 7 + 2;   // alignment positions per axis
    const int patterns = n * n - 3;  // those over the finders are left out
    modules -= patterns * 25;
    modules += 2 * 5 * (n - 2);      // alignment modules already counted on the timing lines
  }
  if (version >= 7) modules -= 2 * 18;
  return modules / 8;
}

int eccCodewordsPerBlock(int version, int level) { return kEccPerBlock[level][version]; }
int blockCount(int version, int level) { return kBlocks[level][version]; }

int dataCodewords(int version, int level) {
  return totalCodewords(version) - eccCodewordsPerBlock(version, level) * blockCount(version, level);
}

AlignmentPositions alignmentPositions(int version) {
  AlignmentPositions a;
  if (version < 2) return a;
  a.count = version / 7 + 2;
  for (int i = 0; i < a.count; ++i) a.pos[i] = kAlignment[version][i];
  return a;
}

int modeIndicator(Mode m) {
  switch (m) {
    case Mode::Numeric: return 0b0001;
    case Mode::Alphanumeric: return 0b0010;
    case Mode::Byte: return 0b0100;
    case Mode::Kanji: return 0b1000;
  }
  return 0;
}

int countBits(Mode m, int version) {
  static constexpr int kBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
  const int g = version <= 9 ? 0 : version <= 26 ? 1 : 2;
  return kBits[static_cast<int>(m)][g];
}

}  // namespace tz::qr
