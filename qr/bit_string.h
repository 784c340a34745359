#pragma once
// Bit buffer of the encoder: bits are appended most significant first and packed into
// bytes as they come, so the codewords are ready once the buffer is complete.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tz {

class TBitString {
 public:
  // Appends the n low bits of value (0 <= n <= 32), most significant first.
  void append(std::uint32_t value, int n);
  void append(const TBitString& other);
  std::size_t length() const { return bits_; }
  // Number of whole bytes the bits need (the last one padded with zero bits).
  std::size_t byteLength() const { return (bits_ + 7) / 8; }
  bool bit(std::size_t i) const { return (bytes_[i >> 3] >> (7 - (i & 7))) & 1; }
  // The bits packed into bytes; unused low bits of the last byte are zero.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); bits_ = 0; }
  void reserve(std::size_t bits) { bytes_.reserve((bits + 7) / 8); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t bits_ = 0;
};

}  // namespace tz
