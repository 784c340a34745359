#include "qr/reed_qr.h"

#include <array>

namespace tz::qr {
namespace {

struct Field {
  std::array<std::uint8_t, 512> exp{};  // doubled so that exp[a + b] needs no modulus
  std::array<int, 256> log{};
  // Generator polynomials by degree, coefficients as logarithms, highest degree first
  // (the leading coefficient 1 is left out).
  std::array<std::vector<int>, 31> generator;  // blocks carry at most 30

  Field() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = static_cast<std::uint8_t>(x);
      log[x] = i;
      x <<= 1;
      if (x & 0x100) x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
    for (int n = 1; n < static_cast<int>(generator.size()); ++n) build(n);
  }

  std::uint8_t mul(std::uint8_t a, std::uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    return exp[log[a] + log[b]];
  }

  void build(int n) {
    std::vector<int>& g = generator[n];
    // Product of (x - alpha^i) for i < n, built in plain coefficients, highest first.
    std::vector<std::uint8_t> p{1};
    for (int i = 0; i < n; ++i) {
      std::vector<std::uint8_t> q(p.size() + 1, 0);
      for (std::size_t j = 0; j < p.size(); ++j) {
        q[j] ^= p[j];
        q[j + 1] ^= mul(p[j], exp[i]);
      }
      p = std::move(q);
    }
    g.resize(n);
    for (int j = 0; j < n; ++j) g[j] = p[j + 1] == 0 ? -1 : log[p[j + 1]];
  }
};

const Field& field() {
  static const Field f;  // read-only once built
  return f;
}

}  // namespace

std::vector<std::uint8_t> reedSolomon(const std::uint8_t* data, std::size_t count, int n) {
  const Field& f = field();
  if (n <= 0 || n >= static_cast<int>(f.generator.size())) return {};
  const std::vector<int>& g = f.generator[n];
  std::vector<std::uint8_t> rem(static_cast<std::size_t>(n), 0);
  // Polynomial division of data(x) * x^n by g(x); rem holds the running remainder.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t factor = data[i] ^ rem[0];
    for (int j = 0; j + 1 < n; ++j) rem[j] = rem[j + 1];
    rem[n - 1] = 0;
    if (factor == 0) continue;
    const int lf = f.log[factor];
    for (int j = 0; j < n; ++j)
      if (g[j] >= 0) rem[j] ^= f.exp[lf + g[j]];
  }
  return rem;
}

}  // namespace tz::qr
