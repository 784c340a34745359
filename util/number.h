#pragma once
// Numbers as the printed forms read and write them: "." is the decimal point and ","
// groups thousands, whatever locale the process or the user's machine runs under.
// Nothing here calls strtod, printf or iostreams; all conversions go through
// std::from_chars / std::to_chars and plain digit arithmetic.
#include <optional>
#include <string>
#include <string_view>

namespace tz {

// A decimal value held exactly: digits * 10^exponent.  `digits` has no leading zeros;
// an empty `digits` is zero (and then `negative` is false).
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;

  bool isZero() const { return digits.empty(); }
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

// Reads a number the way amounts are written in the XML: optional blanks, an optional
// sign, digits with an optional "." and fraction, an optional exponent (e/E), optional
// blanks.  No thousands separators, no "," as decimal mark, no hex, inf or nan.
// Returns nothing when the text is not such a number or does not fit a double;
// a value too small for a double reads as 0.
std::optional<double> parseNumber(std::string_view text);

// parseNumber, with `fallback` for text that is not a number (the amounts' rule:
// anything that is not a number counts as 0).
double parseNumberOr(std::string_view text, double fallback = 0.0);

// The same grammar, read exactly (no binary rounding).  Returns nothing for text that
// is not a number or whose magnitude is beyond any amount (more than 400 integer digits).
std::optional<Decimal> parseDecimal(std::string_view text);

// The double's decimal expansion to 18 significant digits (correctly rounded), which is
// what the printed amounts are rounded from.  A non-finite value gives zero.
Decimal decimalFromDouble(double value);

// Fixed-point text with exactly `decimals` decimals (0 gives no point), rounded half
// away from zero; "-" in front of a non-zero negative result; with `thousands` the
// integer digits are grouped by threes with ",".  A result that rounds to zero carries
// no sign.
std::string formatDecimal(const Decimal& value, int decimals, bool thousands = false);

// formatDecimal of decimalFromDouble(value): so 0.125 gives "0.13" and 2.675 (held as
// 2.67499999999999982...) gives "2.67".  Non-finite values give "NAN", "INF" or "-INF".
std::string formatFixed(double value, int decimals, bool thousands = false);

// formatFixed right-aligned with blanks in at least `width` characters, the layout of a
// C "%<width>.<decimals>f" conversion (e.g. the QR payload's "%17.6f") without its locale.
std::string formatFixedWidth(double value, int width, int decimals);

}  // namespace tz
