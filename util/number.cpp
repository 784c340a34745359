#include "util/number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tz {
namespace {

// Beyond this many integer digits no amount makes sense; it also bounds the size of
// the texts a hostile exponent could make us build.
constexpr long long kMaxIntegerDigits = 400;
// Far more decimals than any caller asks for; keeps a wild argument from allocating.
constexpr int kMaxDecimals = 1000;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The pieces of a number text that passed the grammar check.
struct Scanned {
  bool negative = false;
  std::string_view integer;   // digits before the point (maybe empty)
  std::string_view fraction;  // digits after the point (maybe empty)
  long long exponent = 0;     // saturated at +-1e9
  std::string_view body;      // the number without blanks and without a leading '+'
};

std::optional<Scanned> scan(std::string_view t) {
  while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  Scanned s;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    s.negative = t[i] == '-';
    ++i;
  }
  s.body = t[0] == '+' ? t.substr(1) : t;
  const std::size_t intStart = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  s.integer = t.substr(intStart, i - intStart);
  if (i < t.size() && t[i] == '.') {
    const std::size_t fracStart = ++i;
    while (i < t.size() && isDigit(t[i])) ++i;
    s.fraction = t.substr(fracStart, i - fracStart);
  }
  if (s.integer.empty() && s.fraction.empty()) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      negExp = t[i] == '-';
      ++i;
    }
    if (i >= t.size() || !isDigit(t[i])) return std::nullopt;
    long long e = 0;
    while (i < t.size() && isDigit(t[i])) {
      e = std::min<long long>(e * 10 + (t[i] - '0'), 1'000'000'000);
      ++i;
    }
    s.exponent = negExp ? -e : e;
  }
  if (i != t.size()) return std::nullopt;
  return s;
}

// Power of ten of the first significant digit; nothing when every digit is zero.
std::optional<long long> magnitude(const Scanned& s) {
  const auto firstInt = s.integer.find_first_not_of('0');
  if (firstInt != std::string_view::npos)
    return static_cast<long long>(s.integer.size() - firstInt) - 1 + s.exponent;
  const auto firstFrac = s.fraction.find_first_not_of('0');
  if (firstFrac != std::string_view::npos)
    return -static_cast<long long>(firstFrac) - 1 + s.exponent;
  return std::nullopt;
}

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

std::string groupThousands(const std::string& integer) {
  std::string out;
  out.reserve(integer.size() + integer.size() / 3);
  const std::size_t lead = integer.size() % 3;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (i != 0 && (i + 3 - lead) % 3 == 0) out += ',';
    out += integer[i];
  }
  return out;
}

void normalize(Decimal& d) {
  const auto first = d.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    d = Decimal{};
    return;
  }
  d.digits.erase(0, first);
  const auto last = d.digits.find_last_not_of('0');
  d.exponent += static_cast<int>(d.digits.size() - 1 - last);
  d.digits.erase(last + 1);
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
  const auto s = scan(text);
  if (!s) return std::nullopt;
  double value = 0.0;
  const auto* first = s->body.data();
  const auto* last = first + s->body.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    const auto mag = magnitude(*s);
    if (mag && *mag < 0) return 0.0;  // underflow: a value this small is zero for us
    return std::nullopt;
  }
  if (ec != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

double parseNumberOr(std::string_view text, double fallback) {
  return parseNumber(text).value_or(fallback);
}

std::optional<Decimal> parseDecimal(std::string_view text) {
  const auto s = scan(text);
  if (!s) return std::nullopt;
  const auto mag = magnitude(*s);
  if (!mag) return Decimal{};
  if (*mag + 1 > kMaxIntegerDigits) return std::nullopt;
  const long long exponent = s->exponent - static_cast<long long>(s->fraction.size());
  // Smaller than anything that can be printed: zero for every purpose.
  if (*mag < -100'000'000 || exponent < -1'000'000'000) return Decimal{};
  Decimal d;
  d.negative = s->negative;
  d.digits.reserve(s->integer.size() + s->fraction.size());
  d.digits.append(s->integer);
  d.digits.append(s->fraction);
  d.exponent = static_cast<int>(exponent);
  normalize(d);
  return d;
}

Decimal decimalFromDouble(double value) {
  if (!std::isfinite(value) || value == 0.0) return Decimal{};
  char buf[64];
  // 17 digits after the point in scientific form: 18 significant digits.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 17);
  const std::string_view t(buf, static_cast<std::size_t>(res.ptr - buf));
  Decimal d;
  std::size_t i = 0;
  if (t[i] == '-') {
    d.negative = true;
    ++i;
  }
  const auto e = t.find('e');
  for (; i < e; ++i)
    if (isDigit(t[i])) d.digits += t[i];
  int exp10 = 0;
  std::from_chars(t.data() + e + 1 + (t[e + 1] == '+' ? 1 : 0), t.data() + t.size(), exp10);
  d.exponent = exp10 - static_cast<int>(d.digits.size() - 1);
  normalize(d);
  return d;
}

std::string formatDecimal(const Decimal& value, int decimals, bool thousands) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  std::string m;  // the value times 10^decimals, rounded half away from zero
  const long long shift = static_cast<long long>(value.exponent) + decimals;
  const auto len = static_cast<long long>(value.digits.size());
  if (value.digits.empty()) {
    m = "0";
  } else if (shift >= 0) {
    m = value.digits;
    m.append(static_cast<std::size_t>(shift), '0');
  } else if (-shift > len) {
    m = "0";  // every kept digit is a leading zero and so is the first dropped one
  } else {
    const auto keep = static_cast<std::size_t>(len + shift);
    m = keep ? value.digits.substr(0, keep) : std::string("0");
    if (value.digits[keep] >= '5') increment(m);
  }
  const auto first = m.find_first_not_of('0');
  m.erase(0, first == std::string::npos ? m.size() - 1 : first);
  const bool zero = m == "0";
  if (m.size() < static_cast<std::size_t>(decimals) + 1) m.insert(0, decimals + 1 - m.size(), '0');
  const std::string integer = m.substr(0, m.size() - decimals);
  std::string out;
  if (value.negative && !zero) out += '-';
  out += thousands ? groupThousands(integer) : integer;
  if (decimals > 0) {
    out += '.';
    out.append(m, m.size() - decimals, std::string::npos);
  }
  return out;
}

std::string formatFixed(double value, int decimals, bool thousands) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return formatDecimal(decimalFromDouble(value), decimals, thousands);
}

std::string formatFixedWidth(double value, int width, int decimals) {
  std::string out = formatFixed(value, decimals);
  if (width > 0 && out.size() < static_cast<std::size_t>(width))
    out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

}  // namespace tz
