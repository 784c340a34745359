#pragma once
// Module matrix of one QR Code symbol: function patterns, codeword placement, masking,
// format and version information.
#include <array>
#include <cstdint>
#include <vector>

namespace tz {

class TQRBitMap {
 public:
  // Module values.  A module is dark when it is set and one of the bits 4..7 is on.
  enum : std::int8_t {
    kUnset = -1,
    kDataLight = 0,
    kDataDark = 16,
    kSeparator = 1,
    kTimingLight = 2,
    kTimingDark = 32,
    kAlignmentLight = 3,
    kAlignmentDark = 48,
    kFinderLight = 4,
    kFinderDark = 64,
    kFormatLight = 5,
    kFormatDark = 80,  // the dark module too
    kVersionLight = 6,
    kVersionDark = 96,
  };

  TQRBitMap() = default;
  // A matrix of the version with its function patterns drawn and the format and version
  // areas reserved as light; every other module unset.
  explicit TQRBitMap(int version);

  int version() const { return version_; }
  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::int8_t value(int col, int row) const { return m_[index(col, row)]; }
  bool dark(int col, int row) const { return isDark(m_[index(col, row)]); }
  static bool isDark(std::int8_t v) { return v != kUnset && (v & 0xF0) != 0; }

  // Places the codewords (most significant bit first) in the two-column zigzag from the
  // bottom right; modules left over are remainder bits and stay light.
  void placeCodewords(const std::vector<std::uint8_t>& codewords);

  // Mask conditions 0..7 at (row, col).
  static bool maskCondition(int mask, int row, int col);

  // Penalty of one candidate, computed over dark flags (row-major, size x size), one
  // module at a time.
  struct Penalty {
    int runs = 0;
    int blocks = 0;
    int finderLike = 0;
    int balance = 0;
    int total() const { return runs + blocks + finderLike + balance; }
  };
  static Penalty penalty(const std::vector<std::uint8_t>& dark, int size);

  // Penalty of each mask applied to the current (unmasked) matrix: the same rules as
  // penalty(), evaluated a row or column at a time.
  std::array<Penalty, 8> maskPenalties() const;
  // The mask with the lowest total; on a tie the lower number.
  static int chooseMask(const std::array<Penalty, 8>& penalties);

  // Writes the format information of the level (0..3 for L, M, Q, H) and mask, and for
  // version 7 and above the version information.
  void writeFormatAndVersion(int level, int mask);
  // Inverts data modules (and any still unset) where the mask condition holds.
  void applyMask(int mask);

  // 15-bit format information word and 18-bit version information word.
  static int formatBits(int level, int mask);
  static int versionBits(int version);

 private:
  std::size_t index(int col, int row) const { return static_cast<std::size_t>(row) * size_ + col; }
  void set(int col, int row, std::int8_t v) { m_[index(col, row)] = v; }
  void drawFinder(int col, int row);
  void drawAlignment(int col, int row);

  int version_ = 0;
  int size_ = 0;
  std::vector<std::int8_t> m_;
};

}  // namespace tz
