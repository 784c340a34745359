#include "qr/qr_bitmap.h"

#include <algorithm>
#include <cstdlib>

#include "qr/qr_tables.h"

namespace tz {
namespace {

bool isDataOrUnset(std::int8_t v) {
  return v == TQRBitMap::kUnset || v == TQRBitMap::kDataLight || v == TQRBitMap::kDataDark;
}

// Remainder of value * x^degree(poly) divided by poly, over GF(2).
int bchRemainder(int value, int poly) {
  int degree = 0;
  for (int p = poly; p > 1; p >>= 1) ++degree;
  unsigned r = static_cast<unsigned>(value) << degree;
  for (int bit = 20; bit >= degree; --bit)  // values have at most 6 bits, degrees 10 and 12
    if (r & (1u << bit)) r ^= static_cast<unsigned>(poly) << (bit - degree);
  return static_cast<int>(r);
}

}  // namespace

TQRBitMap::TQRBitMap(int version)
    : version_(version), size_(qr::symbolSize(version)),
      m_(static_cast<std::size_t>(size_) * size_, kUnset) {
  drawFinder(0, 0);
  drawFinder(size_ - 7, 0);
  drawFinder(0, size_ - 7);

  for (int i = 8; i < size_ - 8; ++i) {
    const std::int8_t t = (i % 2 == 0) ? kTimingDark : kTimingLight;
    set(i, 6, t);
    set(6, i, t);
  }

  const qr::AlignmentPositions a = qr::alignmentPositions(version);
  for (int i = 0; i < a.count; ++i)
    for (int j = 0; j < a.count; ++j) {
      const bool overFinder = (i == 0 && j == 0) || (i == 0 && j == a.count - 1) ||
                              (i == a.count - 1 && j == 0);
      if (!overFinder) drawAlignment(a.pos[i], a.pos[j]);
    }

  // Format areas, reserved light until the mask is known.
  for (int i = 0; i <= 8; ++i) {
    if (i != 6) {
      set(8, i, kFormatLight);
      set(i, 8, kFormatLight);
    }
  }
  for (int i = 0; i < 8; ++i) set(size_ - 1 - i, 8, kFormatLight);
  for (int i = 0; i < 7; ++i) set(8, size_ - 1 - i, kFormatLight);
  set(8, size_ - 8, kFormatDark);

  if (version >= 7) {
    for (int i = 0; i < 18; ++i) {
      const int a3 = size_ - 11 + i % 3, b = i / 3;
      set(a3, b, kVersionLight);
      set(b, a3, kVersionLight);
    }
  }
}

void TQRBitMap::drawFinder(int col, int row) {
  for (int dy = -1; dy <= 7; ++dy)
    for (int dx = -1; dx <= 7; ++dx) {
      const int c = col + dx, r = row + dy;
      if (c < 0 || r < 0 || c >= size_ || r >= size_) continue;
      if (dx < 0 || dy < 0 || dx > 6 || dy > 6) {
        set(c, r, kSeparator);
        continue;
      }
      const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
      set(c, r, ring == 2 ? kFinderLight : kFinderDark);
    }
}

void TQRBitMap::drawAlignment(int col, int row) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int ring = std::max(std::abs(dx), std::abs(dy));
      set(col + dx, row + dy, ring == 1 ? kAlignmentLight : kAlignmentDark);
    }
}

void TQRBitMap::placeCodewords(const std::vector<std::uint8_t>& codewords) {
  const std::size_t totalBits = codewords.size() * 8;
  std::size_t i = 0;
  for (int right = size_ - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;  // the vertical timing column is never part of a pair
    const bool upward = ((right + 1) & 2) == 0;
    for (int step = 0; step < size_; ++step) {
      const int row = upward ? size_ - 1 - step : step;
      for (int k = 0; k < 2; ++k) {
        const int col = right - k;
        if (value(col, row) != kUnset) continue;
        bool bit = false;
        if (i < totalBits) bit = (codewords[i >> 3] >> (7 - (i & 7))) & 1;
        ++i;
        set(col, row, bit ? kDataDark : kDataLight);
      }
    }
  }
}

bool TQRBitMap::maskCondition(int mask, int row, int col) {
  switch (mask) {
    case 0: return (row + col) % 2 == 0;
    case 1: return row % 2 == 0;
    case 2: return col % 3 == 0;
    case 3: return (row + col) % 3 == 0;
    case 4: return (row / 2 + col / 3) % 2 == 0;
    case 5: return (row * col) % 2 + (row * col) % 3 == 0;
    case 6: return ((row * col) % 2 + (row * col) % 3) % 2 == 0;
    case 7: return ((row + col) % 2 + (row * col) % 3) % 2 == 0;
  }
  return false;
}

std::vector<std::uint8_t> TQRBitMap::maskedDarkFlags(int mask) const {
  std::vector<std::uint8_t> d(m_.size());
  for (int row = 0; row < size_; ++row)
    for (int col = 0; col < size_; ++col) {
      const std::size_t i = index(col, row);
      const std::int8_t v = m_[i];
      bool dk = isDark(v);
      if (isDataOrUnset(v) && maskCondition(mask, row, col)) dk = !dk;
      d[i] = dk ? 1 : 0;
    }
  return d;
}

TQRBitMap::Penalty TQRBitMap::penalty(const std::vector<std::uint8_t>& d, int n) {
  Penalty p;
  auto at = [&](int col, int row) { return d[static_cast<std::size_t>(row) * n + col]; };

  // Runs longer than five, along rows then columns.
  for (int line = 0; line < n; ++line)
    for (int pass = 0; pass < 2; ++pass) {
      int run = 0;
      std::uint8_t colour = 2;
      for (int k = 0; k <= n; ++k) {
        const std::uint8_t c = k < n ? (pass == 0 ? at(k, line) : at(line, k)) : 2;
        if (c == colour) {
          ++run;
          continue;
        }
        if (run > 5) p.runs += run - 2;
        colour = c;
        run = 1;
      }
    }

  for (int row = 0; row + 1 < n; ++row)
    for (int col = 0; col + 1 < n; ++col) {
      const std::uint8_t c = at(col, row);
      if (at(col + 1, row) == c && at(col, row + 1) == c && at(col + 1, row + 1) == c) p.blocks += 3;
    }

  // Dark, light, dark x3, light, dark, bounded by light or the symbol edge.
  static constexpr std::uint8_t kFinder[7] = {1, 0, 1, 1, 1, 0, 1};
  for (int line = 0; line < n; ++line)
    for (int pass = 0; pass < 2; ++pass) {
      auto mod = [&](int k) { return pass == 0 ? at(k, line) : at(line, k); };
      for (int s = 0; s + 7 <= n; ++s) {
        bool match = true;
        for (int k = 0; k < 7 && match; ++k) match = mod(s + k) == kFinder[k];
        if (!match) continue;
        if (s > 0 && mod(s - 1) != 0) continue;
        if (s + 7 < n && mod(s + 7) != 0) continue;
        p.finderLike += 40;
      }
    }

  long long darkCount = 0;
  for (std::uint8_t c : d) darkCount += c;
  const int k = static_cast<int>(darkCount * 100 / (static_cast<long long>(n) * n));
  int dist = std::abs(k - 50);
  if (dist > 0 && dist % 5 == 0) --dist;
  p.balance = 10 * (dist / 5);
  return p;
}

std::array<TQRBitMap::Penalty, 8> TQRBitMap::maskPenalties() const {
  std::array<Penalty, 8> out;
  for (int mask = 0; mask < 8; ++mask) out[mask] = penalty(maskedDarkFlags(mask), size_);
  return out;
}

int TQRBitMap::chooseMask(const std::array<Penalty, 8>& p) {
  int best = 0;
  for (int mask = 1; mask < 8; ++mask)
    if (p[mask].total() < p[best].total()) best = mask;
  return best;
}

int TQRBitMap::formatBits(int level, int mask) {
  static constexpr int kLevelBits[4] = {0b01, 0b00, 0b11, 0b10};  // L, M, Q, H
  const int data = (kLevelBits[level] << 3) | (mask & 7);
  return ((data << 10) | bchRemainder(data, 0x537)) ^ 0x5412;
}

int TQRBitMap::versionBits(int version) { return (version << 12) | bchRemainder(version, 0x1F25); }

void TQRBitMap::writeFormatAndVersion(int level, int mask) {
  const int bits = formatBits(level, mask);
  auto fmt = [&](int col, int row, int bit) {
    set(col, row, ((bits >> bit) & 1) ? kFormatDark : kFormatLight);
  };
  // Around the top-left finder: bits 0..7 up column 8, bits 8..14 along row 8.
  for (int i = 0; i <= 5; ++i) fmt(8, i, i);
  fmt(8, 7, 6);
  fmt(8, 8, 7);
  fmt(7, 8, 8);
  for (int i = 9; i < 15; ++i) fmt(14 - i, 8, i);
  // The second copy, split between the other two finders.
  for (int i = 0; i < 8; ++i) fmt(size_ - 1 - i, 8, i);
  for (int i = 8; i < 15; ++i) fmt(8, size_ - 15 + i, i);
  set(8, size_ - 8, kFormatDark);

  if (version_ >= 7) {
    const int vb = versionBits(version_);
    for (int i = 0; i < 18; ++i) {
      const std::int8_t v = ((vb >> i) & 1) ? kVersionDark : kVersionLight;
      const int a = size_ - 11 + i % 3, b = i / 3;
      set(a, b, v);
      set(b, a, v);
    }
  }
}

void TQRBitMap::applyMask(int mask) {
  for (int row = 0; row < size_; ++row)
    for (int col = 0; col < size_; ++col) {
      const std::size_t i = index(col, row);
      const std::int8_t v = m_[i];
      if (!isDataOrUnset(v) || !maskCondition(mask, row, col)) continue;
      m_[i] = v == kDataDark ? kDataLight : kDataDark;
    }
}

}  // namespace tz
