/*
 * Packs bits into bytes_ one at a time, most significant first, as they are appended.
 */
#include "qr/bit_string.h"

namespace tz {

void TBitString::append(std::uint32_t value, int n) {
  for (int i = n - 1; i >= 0; --i) {
    // A fresh zero byte starts whenever bits_ reaches a multiple of eight.
    if ((bits_ & 7) == 0) bytes_.push_back(0);
    if ((value >> i) & 1u) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (bits_ & 7));
    ++bits_;
  }
}

void TBitString::append(const TBitString& other) {
  for (std::size_t i = 0; i < other.bits_; ++i) append(other.bit(i) ? 1u : 0u, 1);
}

}  // namespace tz
