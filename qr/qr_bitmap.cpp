#include "qr/qr_bitmap.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <type_traits>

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

namespace {

template <int M>
inline bool condition(int row, int col) {
  if constexpr (M == 0) return (row + col) % 2 == 0;
  if constexpr (M == 1) return row % 2 == 0;
  if constexpr (M == 2) return col % 3 == 0;
  if constexpr (M == 3) return (row + col) % 3 == 0;
  if constexpr (M == 4) return (row / 2 + col / 3) % 2 == 0;
  if constexpr (M == 5) return (row * col) % 2 + (row * col) % 3 == 0;
  if constexpr (M == 6) return ((row * col) % 2 + (row * col) % 3) % 2 == 0;
  if constexpr (M == 7) return ((row + col) % 2 + (row * col) % 3) % 2 == 0;
  return false;
}

// Calls f(std::integral_constant<int, mask>) so that each mask gets its own loop.
template <typename F>
void withMask(int mask, F&& f) {
  switch (mask) {
    case 0: f(std::integral_constant<int, 0>{}); break;
    case 1: f(std::integral_constant<int, 1>{}); break;
    case 2: f(std::integral_constant<int, 2>{}); break;
    case 3: f(std::integral_constant<int, 3>{}); break;
    case 4: f(std::integral_constant<int, 4>{}); break;
    case 5: f(std::integral_constant<int, 5>{}); break;
    case 6: f(std::integral_constant<int, 6>{}); break;
    case 7: f(std::integral_constant<int, 7>{}); break;
    default: break;
  }
}

// Runs longer than five and finder-like patterns along one line of modules.  A run adds
// n - 2 once it is over: 4 when it reaches six modules, 1 for each module after that.
void scoreLine(const std::uint8_t* line, std::size_t stride, int n, TQRBitMap::Penalty& p) {
  int run = 0;
  int runs = 0;
  std::uint8_t prev = 2;
  unsigned window = 0;
  for (int k = 0; k < n; ++k) {
    const std::uint8_t c = line[static_cast<std::size_t>(k) * stride];
    run = run * static_cast<int>(c == prev) + 1;
    prev = c;
    runs += static_cast<int>(run == 6) * 4 + static_cast<int>(run > 6);
    // Dark, light, dark x3, light, dark, bounded by light or the symbol edge.
    window = ((window << 1) | c) & 0x7Fu;
    if (window == 0x5Du && k >= 6) {
      const int s = k - 6;
      const bool before = s == 0 || line[static_cast<std::size_t>(s - 1) * stride] == 0;
      const bool after = k + 1 == n || line[static_cast<std::size_t>(k + 1) * stride] == 0;
      if (before && after) p.finderLike += 40;
    }
  }
  p.runs += runs;
}

}  // namespace

bool TQRBitMap::maskCondition(int mask, int row, int col) {
  bool r = false;
  withMask(mask, [&](auto m) { r = condition<decltype(m)::value>(row, col); });
  return r;
}

TQRBitMap::Penalty TQRBitMap::penalty(const std::vector<std::uint8_t>& d, int n) {
  Penalty p;
  const std::size_t un = static_cast<std::size_t>(n);
  for (int line = 0; line < n; ++line) {
    scoreLine(d.data() + line * un, 1, n, p);  // row
    scoreLine(d.data() + line, un, n, p);       // column
  }

  for (int row = 0; row + 1 < n; ++row) {
    const std::uint8_t* a = d.data() + row * un;
    const std::uint8_t* b = a + un;
    for (int col = 0; col + 1 < n; ++col) {
      const int sum = a[col] + a[col + 1] + b[col] + b[col + 1];
      p.blocks += 3 * ((sum & 3) == 0);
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

namespace {

// One row or column of the symbol as bits, bit i for module i (at most 177 modules).
using Line = std::bitset<192>;

// Mask conditions repeat every 12 rows and every 12 columns: for each mask and each
// phase, the condition along a row (bit = column) and down a column (bit = row).
struct MaskTiles {
  std::array<std::array<Line, 12>, 8> alongRow;
  std::array<std::array<Line, 12>, 8> downColumn;
  MaskTiles() {
    for (int m = 0; m < 8; ++m)
      for (int phase = 0; phase < 12; ++phase)
        for (int i = 0; i < 192; ++i) {
          alongRow[m][phase][i] = TQRBitMap::maskCondition(m, phase, i);
          downColumn[m][phase][i] = TQRBitMap::maskCondition(m, i, phase);
        }
  }
};

const MaskTiles& maskTiles() {
  static const MaskTiles t;
  return t;
}

// The same rules as TQRBitMap::penalty, a whole line at a time.
void scoreLineBits(const Line& dark, const Line& full, const Line& inner7, TQRBitMap::Penalty& p) {
  const Line light = ~dark & full;
  for (const Line* l : {&dark, &light}) {
    // Positions that start six equal modules; a run of n > 5 holds n - 5 of them and
    // adds n - 2, so each such run adds its count plus 3.
    const Line& x = *l;
    const Line six = x & (x >> 1) & (x >> 2) & (x >> 3) & (x >> 4) & (x >> 5);
    p.runs += static_cast<int>(six.count() + 3 * (six & ~(six << 1)).count());
  }
  const Line pattern = dark & (light >> 1) & (dark >> 2) & (dark >> 3) & (dark >> 4) & (light >> 5) & (dark >> 6);
  if (pattern.none()) return;
  const Line before = (light << 1) | Line(1);  // light, or the edge
  const Line after = (light >> 7) | ~inner7;    // light, or past the edge
  p.finderLike += 40 * static_cast<int>((pattern & before & after).count());
}

}  // namespace

std::array<TQRBitMap::Penalty, 8> TQRBitMap::maskPenalties() const {
  const int n = size_;
  const std::size_t un = static_cast<std::size_t>(n);
  Line full;
  for (int i = 0; i < n; ++i) full.set(static_cast<std::size_t>(i));
  const Line inner7 = full >> 7;    // positions with a module seven further on
  const Line blockStart = full >> 1;  // positions with a module to the right

  // Unset modules count as light data modules.
  std::vector<Line> rowDark(un), rowMaskable(un), colDark(un), colMaskable(un);
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) {
      const std::int8_t v = m_[index(col, row)];
      if (isDark(v)) {
        rowDark[row].set(static_cast<std::size_t>(col));
        colDark[col].set(static_cast<std::size_t>(row));
      }
      if (isDataOrUnset(v)) {
        rowMaskable[row].set(static_cast<std::size_t>(col));
        colMaskable[col].set(static_cast<std::size_t>(row));
      }
    }

  const MaskTiles& tiles = maskTiles();
  std::array<Penalty, 8> out;
  std::vector<Line> rows(un);
  for (int mask = 0; mask < 8; ++mask) {
    Penalty p;
    std::size_t darkCount = 0;
    for (int i = 0; i < n; ++i) {
      rows[i] = rowDark[i] ^ (rowMaskable[i] & tiles.alongRow[mask][i % 12]);
      darkCount += rows[i].count();
      scoreLineBits(rows[i], full, inner7, p);
      scoreLineBits(colDark[i] ^ (colMaskable[i] & tiles.downColumn[mask][i % 12]), full, inner7, p);
    }
    for (int row = 0; row + 1 < n; ++row) {
      const Line& a = rows[row];
      const Line& b = rows[row + 1];
      const Line allDark = a & (a >> 1) & b & (b >> 1);
      const Line allLight = ~(a | (a >> 1) | b | (b >> 1));
      p.blocks += 3 * static_cast<int>(((allDark | allLight) & blockStart).count());
    }
    const int k = static_cast<int>(darkCount * 100 / (un * un));
    int dist = std::abs(k - 50);
    if (dist > 0 && dist % 5 == 0) --dist;
    p.balance = 10 * (dist / 5);
    out[mask] = p;
  }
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
  withMask(mask, [&](auto m) {
    for (int row = 0; row < size_; ++row)
      for (int col = 0; col < size_; ++col) {
        const std::size_t i = index(col, row);
        const std::int8_t v = m_[i];
        if (!isDataOrUnset(v) || !condition<decltype(m)::value>(row, col)) continue;
        m_[i] = v == kDataDark ? kDataLight : kDataDark;
      }
  });
}

}  // namespace tz
