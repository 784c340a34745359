#pragma once
// Fixed figures of the QR Code symbology (Model 2): sizes, block structure, capacities,
// alignment pattern positions and character count lengths.
#include <array>

namespace tz::qr {

inline constexpr int kMinVersion = 1;
inline constexpr int kMaxVersion = 40;

// Error correction level as an index 0..3 in the order L, M, Q, H.
inline constexpr int kLevels = 4;

constexpr int symbolSize(int version) { return 17 + 4 * version; }

// All codewords of a symbol (data and error correction).
int totalCodewords(int version);
int eccCodewordsPerBlock(int version, int level);
int blockCount(int version, int level);
// Data codewords of a symbol at a level.
int dataCodewords(int version, int level);

// Centre coordinates of the alignment patterns along one axis (empty for version 1).
struct AlignmentPositions {
  std::array<int, 7> pos{};
  int count = 0;
};
AlignmentPositions alignmentPositions(int version);

// Segment modes as used in the mode indicator and the count length table.
enum class Mode { Numeric, Alphanumeric, Byte, Kanji };

int modeIndicator(Mode m);
// Length in bits of the character count field of a segment in this version.
int countBits(Mode m, int version);

}  // namespace tz::qr
