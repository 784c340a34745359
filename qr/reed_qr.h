#pragma once
// Reed-Solomon error correction codewords of QR Code symbols: GF(256) with the
// primitive polynomial x^8 + x^4 + x^3 + x^2 + 1, generator roots alpha^0 .. alpha^(n-1).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tz::qr {

// The n error correction codewords of one block of data codewords.
std::vector<std::uint8_t> reedSolomon(const std::uint8_t* data, std::size_t count, int n);

}  // namespace tz::qr
