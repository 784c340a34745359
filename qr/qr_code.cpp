/*
 * Turns the configured text or raw values into a QR symbol and paints it. encode() converts the
 * input to values, checks them against the chosen encoding, builds the structured-append, ECI and
 * FNC1 header, splits the values into segments and picks a version. It then pads the data, splits
 * it into blocks with Reed-Solomon codewords, interleaves them and hands them to TQRBitMap for
 * placement, mask choice and format bits. A successful encode stores the matrix, version, mask,
 * penalties and segments; fail() clears them all and keeps only the message. Both paint paths run
 * encode() again on every call before drawing matrix_.
 */
#include "qr/qr_code.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "qr/bit_string.h"
#include "qr/qr_tables.h"
#include "qr/reed_qr.h"
#include "util/utf.h"

namespace tz {
namespace {

using qr::Mode;

// Largest raster edge the painting will allocate; far above any real symbol.
constexpr int kMaxRasterEdge = 1 << 14;
// The automatic version search goes no further than this version.
constexpr int kLastSearchedVersion = 39;

// The position of a character in this string is its alphanumeric-mode value, so the order matters;
// the 45 characters are what alphanumericIndex searches.
constexpr char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

int alphanumericIndex(int v) {
  // Values below space or above 'Z' are rejected before the search, so lowercase 'a' (97) gives -1
  // and can only go into byte mode.
  if (v < 32 || v > 'Z') return -1;
  for (int i = 0; i < 45; ++i)
    if (kAlphanumeric[i] == v) return i;
  return -1;
}

bool isDigit(int v) { return v >= '0' && v <= '9'; }
bool isAlnum(int v) { return alphanumericIndex(v) >= 0; }
bool isLetter(int v) { return isAlnum(v) && !isDigit(v); }  // alphanumeric, not a digit
bool isByte(int v) { return v >= 0 && v <= 255; }
bool isByteOnly(int v) { return isByte(v) && !isAlnum(v); }  // byte outside the alphanumeric set
// The two Shift JIS ranges that Kanji mode accepts; inputValues only yields 0..255 for text, so
// such values come only from setCodeBinary.
bool isDoubleByte(int v) { return (v >= 0x8140 && v <= 0x9FFC) || (v >= 0xE040 && v <= 0xEBBF); }

Mode toMode(TQRCodeEncoding e) {
  switch (e) {
    case TQRCodeEncoding::NUMERIC: return Mode::Numeric;
    case TQRCodeEncoding::ALPHA: return Mode::Alphanumeric;
    case TQRCodeEncoding::KANJI: return Mode::Kanji;
    default: return Mode::Byte;
  }
}

bool fitsMode(int v, TQRCodeEncoding e) {
  switch (e) {
    case TQRCodeEncoding::NUMERIC: return isDigit(v);
    case TQRCodeEncoding::ALPHA: return isAlnum(v);
    case TQRCodeEncoding::BYTE: return isByte(v);
    case TQRCodeEncoding::KANJI: return isDoubleByte(v);
    // AUTO only requires each value to be a byte or double-byte; autoSegments then decides the
    // mode of each run.
    case TQRCodeEncoding::AUTO: return isByte(v) || isDoubleByte(v);
  }
  return false;
}

const char* modeName(TQRCodeEncoding e) {
  switch (e) {
    case TQRCodeEncoding::NUMERIC: return "numeric";
    case TQRCodeEncoding::ALPHA: return "alphanumeric";
    case TQRCodeEncoding::BYTE: return "byte";
    case TQRCodeEncoding::KANJI: return "kanji";
    case TQRCodeEncoding::AUTO: return "automatic";
  }
  return "";
}

const char* levelName(int level) {
  static constexpr const char* kNames[4] = {"L", "M", "Q", "H"};
  // level is not range-checked here; encode validates it before any message uses this.
  return kNames[level];
}

// Appends one segment; false when its count does not fit the count field of the version.
bool appendSegment(TBitString& bits, const std::vector<int>& v, const TQRSegment& s, int version) {
  const Mode mode = toMode(s.mode);
  const int cb = qr::countBits(mode, version);
  // A count field of cb bits holds at most 2^cb - 1, so with cb = 10 a segment of 1024 values is
  // rejected and the caller tries another version or fails.
  if (s.count >= (std::size_t{1} << cb)) return false;
  bits.append(static_cast<std::uint32_t>(qr::modeIndicator(mode)), 4);
  bits.append(static_cast<std::uint32_t>(s.count), cb);
  const std::size_t end = s.start + s.count;
  switch (mode) {
    case Mode::Numeric:
      for (std::size_t i = s.start; i < end; i += 3) {
        const std::size_t n = std::min<std::size_t>(3, end - i);
        std::uint32_t x = 0;
        for (std::size_t k = 0; k < n; ++k) x = x * 10 + static_cast<std::uint32_t>(v[i + k] - '0');
        // Three digits fit in 10 bits, and a tail of two or one in 7 or 4: "01234567" becomes 012,
        // 345 and 67.
        bits.append(x, n == 3 ? 10 : n == 2 ? 7 : 4);
      }
      break;
    case Mode::Alphanumeric:
      for (std::size_t i = s.start; i < end; i += 2) {
        if (i + 1 < end)
          bits.append(static_cast<std::uint32_t>(alphanumericIndex(v[i]) * 45 + alphanumericIndex(v[i + 1])), 11);
        else
          bits.append(static_cast<std::uint32_t>(alphanumericIndex(v[i])), 6);
      }
      break;
    case Mode::Byte:
      for (std::size_t i = s.start; i < end; ++i) bits.append(static_cast<std::uint32_t>(v[i]) & 0xFF, 8);
      break;
    case Mode::Kanji:
      for (std::size_t i = s.start; i < end; ++i) {
        // Shift JIS 0x935F minus 0x8140 is 0x121F, and 0x12 * 0xC0 + 0x1F = 3487 is written in 13
        // bits; values above 0x9FFC subtract 0xC140 instead.
        const int c = v[i] - (v[i] <= 0x9FFC ? 0x8140 : 0xC140);
        bits.append(static_cast<std::uint32_t>((c >> 8) * 0xC0 + (c & 0xFF)), 13);
      }
      break;
  }
  return true;
}

}  // namespace

namespace qr {

// Assigns each value a mode with a state machine and merges runs of equal mode into segments. The
// look-ahead lengths grow with the version group, because longer count fields make a mode switch
// cost more.
std::vector<TQRSegment> autoSegments(const std::vector<int>& v, int version) {
  // Look-ahead lengths for versions 1-8, 9-26 and 27 and above.
  const int g = version <= 8 ? 0 : version <= 26 ? 1 : 2;
  static constexpr int kLetterStart[3] = {6, 7, 8};
  static constexpr int kDigitByteStart[3] = {4, 4, 5};
  static constexpr int kDigitAlphaStart[3] = {6, 7, 8};
  static constexpr int kAlphaToNumeric[3] = {13, 15, 17};
  static constexpr int kByteToNumeric[3] = {6, 8, 9};
  static constexpr int kByteToAlpha[3] = {11, 15, 16};

  const std::size_t len = v.size();
  auto allFollow = [&](std::size_t i, int n, bool (*pred)(int)) {
    // Fewer than n values left means false, so a short tail of digits never triggers a switch.
    if (i + static_cast<std::size_t>(n) > len) return false;
    for (std::size_t k = i; k < i + static_cast<std::size_t>(n); ++k)
      if (!pred(v[k])) return false;
    return true;
  };
  // Position of the first value within the next n that is not of the class, or len.
  auto firstBreak = [&](std::size_t i, int n, bool (*pred)(int)) {
    const std::size_t end = std::min(len, i + static_cast<std::size_t>(n));
    for (std::size_t k = i; k < end; ++k)
      if (!pred(v[k])) return k;
    return len;
  };

  enum class State { Start, Alpha, Byte, Numeric, Kanji };
  State state = State::Start;
  std::vector<TQRSegment> out;
  for (std::size_t i = 0; i < len; ++i) {
    const int x = v[i];
    switch (state) {
      case State::Start:
        if (isDoubleByte(x)) {
          state = State::Kanji;
        } else if (isLetter(x)) {
          const std::size_t b = firstBreak(i, kLetterStart[g], isLetter);
          // If the first non-letter within the look-ahead is a byte value (digits included), the
          // run starts in byte mode; when no break is found inside the window, or the window runs
          // past the end, firstBreak returns len and alphanumeric mode is kept.
          state = (b < len && isByte(v[b])) ? State::Byte : State::Alpha;
        } else if (isDigit(x)) {
          std::size_t b = firstBreak(i, kDigitByteStart[g], isDigit);
          if (b < len && isByteOnly(v[b])) {
            state = State::Byte;
          } else {
            b = firstBreak(i, kDigitAlphaStart[g], isDigit);
            // With g = 0, "123A" breaks at 3 on 'A', which is alphanumeric, so it starts as Alpha;
            // "12345678" has no break among the first six and starts as Numeric.
            state = (b < len && isAlnum(v[b])) ? State::Alpha : State::Numeric;
          }
        } else {
          // Bytes outside the alphanumeric set, and (defensively) anything unclassified.
          state = State::Byte;
        }
        break;
      case State::Alpha:
        if (isDoubleByte(x)) state = State::Kanji;
        else if (isByteOnly(x)) state = State::Byte;
        else if (allFollow(i, kAlphaToNumeric[g], isDigit)) state = State::Numeric;
        break;
      case State::Byte:
        if (isDoubleByte(x)) state = State::Kanji;
        else if (allFollow(i, kByteToNumeric[g], isDigit)) state = State::Numeric;
        else if (allFollow(i, kByteToAlpha[g], isLetter)) state = State::Alpha;
        break;
      case State::Numeric:
        if (isDoubleByte(x)) state = State::Kanji;
        else if (isByteOnly(x)) state = State::Byte;
        else if (isLetter(x)) state = State::Alpha;
        break;
      case State::Kanji:
        break;  // never current here: a double-byte value hands back to Start
    }
    TQRCodeEncoding mode = TQRCodeEncoding::BYTE;
    switch (state) {
      case State::Alpha: mode = TQRCodeEncoding::ALPHA; break;
      case State::Numeric: mode = TQRCodeEncoding::NUMERIC; break;
      case State::Kanji: mode = TQRCodeEncoding::KANJI; break;
      default: break;
    }
    // Each value either extends the previous segment when the mode is unchanged or opens a new
    // one-value segment.
    if (!out.empty() && out.back().mode == mode && out.back().start + out.back().count == i)
      ++out.back().count;
    else
      out.push_back({mode, i, 1});
    // Kanji covers one value at a time; the next value starts the classification again.
    if (state == State::Kanji) state = State::Start;
  }
  return out;
}

}  // namespace qr

void TQRCode::setCodeBinary(std::vector<int> values) {
  binary_ = std::move(values);
  useBinary_ = true;
}

void TQRCode::clearCodeBinary() {
  binary_.clear();
  useBinary_ = false;
}

// Text is read as UTF-16: units up to 0xFF pass through as single values, and all others become
// their UTF-8 bytes, so U+20AC becomes three values. A surrogate pair is joined into one code
// point first, and a lone surrogate becomes U+FFFD.
std::vector<int> TQRCode::inputValues() const {
  if (useBinary_) return binary_;
  const std::u16string u = toUtf16(code);
  std::vector<int> out;
  out.reserve(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) {
    const char16_t c = u[i];
    if (c <= 0xFF) {
      out.push_back(c);
      continue;
    }
    char32_t cp = c;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      cp = 0xFFFD;
    }
    std::string bytes;
    appendUtf8(bytes, cp);
    for (unsigned char b : bytes) out.push_back(b);
  }
  return out;
}

// Returns false so callers can write return fail(...), and clears every result so no earlier
// symbol survives a failed encode.
bool TQRCode::fail(std::string message) {
  error_ = std::move(message);
  matrix_ = TQRBitMap();
  selectedVersion_ = -1;
  mask_ = -1;
  penalties_ = {};
  segments_.clear();
  return false;
}

bool TQRCode::encode() {
  error_.clear();
  if (processTilde && !useBinary_ && code.find('~') != std::string::npos)
    return fail("QR: tilde escapes are not supported");

  const std::vector<int> values = inputValues();
  // Reports the first value that the chosen encoding cannot hold, with its position.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!fitsMode(values[i], encoding))
      return fail("QR: input value " + std::to_string(values[i]) + " at position " + std::to_string(i) +
                  " cannot be encoded in " + modeName(encoding) + " mode");

  const int level = static_cast<int>(correctionLevel);
  if (level < 0 || level >= qr::kLevels) return fail("QR: invalid error correction level");

  TBitString header;
  if (structuredAppend) {
    if (structuredAppendCounter < 1 || structuredAppendCounter > 16 || structuredAppendIndex < 1 ||
        structuredAppendIndex > structuredAppendCounter)
      return fail("QR: structured append index " + std::to_string(structuredAppendIndex) + " of " +
                  std::to_string(structuredAppendCounter) + " is out of range (1 to 16)");
    int parity = 0;
    // The parity is the XOR of all input bytes; a double-byte value contributes both its high and
    // low byte.
    for (int x : values) parity ^= isDoubleByte(x) ? ((x >> 8) ^ (x & 0xFF)) : (x & 0xFF);
    header.append(0b0011, 4);
    header.append(static_cast<std::uint32_t>(structuredAppendIndex - 1), 4);
    header.append(static_cast<std::uint32_t>(structuredAppendCounter - 1), 4);
    header.append(static_cast<std::uint32_t>(parity), 8);
  }
  // The designator takes 8, 16 or 24 bits, and the longer forms carry the 10 or 110 prefix in
  // their top bits, so 1000 is written as 0x8000 | 1000.
  if (eci >= 0) {
    header.append(0b0111, 4);
    if (eci < 128) header.append(static_cast<std::uint32_t>(eci), 8);
    else if (eci <= 16383) header.append(0x8000u | static_cast<std::uint32_t>(eci), 16);
    else if (eci <= 999999) header.append(0xC00000u | static_cast<std::uint32_t>(eci), 24);
    else return fail("QR: ECI designator " + std::to_string(eci) + " is above 999999");
  }
  if (fnc1Mode == TQRCodeFNC1Mode::FIRST) {
    header.append(0b0101, 4);
  } else if (fnc1Mode == TQRCodeFNC1Mode::SECOND) {
    if (applicationIndicator < 0 || applicationIndicator > 255)
      return fail("QR: application indicator " + std::to_string(applicationIndicator) + " is not 0 to 255");
    header.append(0b1001, 4);
    header.append(static_cast<std::uint32_t>(applicationIndicator), 8);
  }

  // Header and segments as encoded for a version: both the segmentation and the count
  // lengths depend on it.
  std::vector<TQRSegment> segments;
  // Restarts from the header on every call and rebuilds the segments, because both the
  // segmentation and the count lengths depend on the version; empty input yields only the header.
  auto build = [&](int version, TBitString& bits) {
    bits = header;
    segments.clear();
    if (values.empty()) return true;
    if (encoding == TQRCodeEncoding::AUTO) segments = qr::autoSegments(values, version);
    else segments.push_back({encoding, 0, values.size()});
    for (const TQRSegment& s : segments)
      if (!appendSegment(bits, values, s, version)) return false;
    return true;
  };

  TBitString bits;
  int version = 0;
  if (!autoConfigurate) {
    if (preferredVersion < qr::kMinVersion || preferredVersion > qr::kMaxVersion)
      return fail("QR: version " + std::to_string(preferredVersion) + " does not exist (1 to 40)");
    const int cap = qr::dataCodewords(preferredVersion, level);
    if (!build(preferredVersion, bits) || bits.byteLength() > static_cast<std::size_t>(cap))
      return fail("QR: the data needs " + std::to_string(bits.byteLength()) + " codewords; version " +
                  std::to_string(preferredVersion) + "-" + levelName(level) + " holds " + std::to_string(cap));
    version = preferredVersion;
  } else {
    const int first = std::max(preferredVersion, qr::kMinVersion);
    // The search ends at kLastSearchedVersion, or at the preferred version capped at kMaxVersion
    // when that is larger. A preferred version of 41 gives first 41 and last 40, which leads to
    // the "does not exist" message.
    const int last = std::max(kLastSearchedVersion, std::min(first, qr::kMaxVersion));
    for (int v = first; v <= last && version == 0;) {
      // The data is built once with the first version of each count-length group (up to 9, 10 to
      // 26, then the rest) and fitted against every version in that group; a group whose counts
      // overflow is skipped.
      const int groupEnd = std::min(last, v <= 9 ? 9 : v <= 26 ? 26 : qr::kMaxVersion);
      if (build(v, bits)) {
        for (int w = v; w <= groupEnd; ++w)
          if (bits.byteLength() <= static_cast<std::size_t>(qr::dataCodewords(w, level))) {
            version = w;
            break;
          }
      }
      v = groupEnd + 1;
    }
    if (version == 0) {
      if (first > last) return fail("QR: version " + std::to_string(preferredVersion) + " does not exist (1 to 40)");
      return fail("QR: the data is too long: " + std::to_string(values.size()) +
                  " input values do not fit a symbol of version " + std::to_string(last) + "-" +
                  levelName(level) + " (" + std::to_string(qr::dataCodewords(last, level)) + " data codewords)");
    }
  }

  // Terminator, byte boundary and pad codewords.
  const int capacity = qr::dataCodewords(version, level);
  const std::size_t capBits = static_cast<std::size_t>(capacity) * 8;
  // Up to four terminator zeros, fewer when the data leaves less room; capacity was already
  // checked, so the subtraction cannot go negative.
  bits.append(0, static_cast<int>(std::min<std::size_t>(4, capBits - bits.length())));
  bits.append(0, static_cast<int>((8 - bits.length() % 8) % 8));
  std::vector<std::uint8_t> data = bits.bytes();
  // Pad codewords alternate 236 and 17 until the data reaches capacity.
  for (bool first = true; data.size() < static_cast<std::size_t>(capacity); first = !first)
    data.push_back(first ? 236 : 17);

  // Blocks: the short ones first, the long ones carry one more data codeword.
  const int blocks = qr::blockCount(version, level);
  const int ecc = qr::eccCodewordsPerBlock(version, level);
  const int total = qr::totalCodewords(version);
  // With 134 total codewords in 4 blocks of 18 ECC each, 134 % 4 = 2 gives 2 short blocks of 33 -
  // 18 = 15 data codewords and 2 long blocks of 16.
  const int shortBlocks = blocks - total % blocks;
  const int shortData = total / blocks - ecc;
  std::vector<std::vector<std::uint8_t>> eccBlocks(static_cast<std::size_t>(blocks));
  std::vector<std::size_t> blockStart(static_cast<std::size_t>(blocks) + 1, 0);
  for (int b = 0; b < blocks; ++b) {
    const int len = shortData + (b >= shortBlocks ? 1 : 0);
    blockStart[b + 1] = blockStart[b] + static_cast<std::size_t>(len);
    eccBlocks[b] = qr::reedSolomon(data.data() + blockStart[b], static_cast<std::size_t>(len), ecc);
  }
  std::vector<std::uint8_t> codewords;
  codewords.reserve(static_cast<std::size_t>(total));
  // The loop runs to shortData inclusive so that the extra last codeword of each long block is
  // taken; the blockStart check skips short blocks at that index.
  for (int i = 0; i <= shortData; ++i)
    for (int b = 0; b < blocks; ++b)
      if (blockStart[b] + static_cast<std::size_t>(i) < blockStart[b + 1]) codewords.push_back(data[blockStart[b] + i]);
  for (int i = 0; i < ecc; ++i)
    for (int b = 0; b < blocks; ++b) codewords.push_back(eccBlocks[b][i]);

  // Penalties are measured on the unmasked matrix, where format areas still count as light. The
  // format bits are written before applyMask, which only inverts data and unset modules and so
  // leaves them as written.
  TQRBitMap m(version);
  m.placeCodewords(codewords);
  const std::array<TQRBitMap::Penalty, 8> penalties = m.maskPenalties();
  const int mask = TQRBitMap::chooseMask(penalties);
  m.writeFormatAndVersion(level, mask);
  m.applyMask(mask);

  matrix_ = std::move(m);
  selectedVersion_ = version;
  mask_ = mask;
  penalties_ = penalties;
  segments_ = std::move(segments);
  return true;
}

// Each dark module becomes a moduleWidth square offset by margin and offset; light modules keep
// the background painted earlier.
void TQRCode::paintModules(Raster& canvas) const {
  const int n = matrix_.size();
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col)
      if (matrix_.dark(col, row))
        canvas.fillRect(marginPixels + offsetX + col * moduleWidth, marginPixels + offsetY + row * moduleWidth,
                        moduleWidth, moduleWidth, barColor);
}

namespace {

bool paintSettingsError(const TQRCode& q, std::string& why) {
  if (q.moduleWidth < 1) why = "QR: module width " + std::to_string(q.moduleWidth) + " is not positive";
  else if (q.marginPixels < 0) why = "QR: margin " + std::to_string(q.marginPixels) + " is negative";
  else if (q.moduleWidth > kMaxRasterEdge / 177 || q.marginPixels > kMaxRasterEdge ||
           std::abs(q.offsetX) > kMaxRasterEdge || std::abs(q.offsetY) > kMaxRasterEdge)
    why = "QR: module width, margin or offset too large to paint";
  else return false;
  return true;
}

}  // namespace

bool TQRCode::paintBarcode(Raster& canvas) {
  // The target area is cleared before any check, so a failure leaves it blank.
  canvas.fillRect(offsetX, offsetY, width, height, backColor);
  currentX_ = currentY_ = 0;
  std::string why;
  if (paintSettingsError(*this, why)) return fail(std::move(why));
  if (!encode()) return false;
  paintModules(canvas);
  // The right edge plus one more margin: 21 modules of 4 pixels with margin 8 and offset 0 give 84
  // + 8 + 0 + 8 = 100.
  currentX_ = matrix_.size() * moduleWidth + marginPixels + offsetX + marginPixels;
  currentY_ = matrix_.size() * moduleWidth + marginPixels + offsetY + marginPixels;
  return true;
}

bool TQRCode::paintBarcodeAutoSize(Raster& canvas) {
  currentX_ = currentY_ = 0;
  std::string why;
  bool ok = !paintSettingsError(*this, why);
  // fail() is called only to record the message; its false is already held in ok.
  if (!ok) fail(std::move(why));
  else ok = encode();
  if (!ok) {
    canvas.fillRect(0, 0, width, height, backColor);
    return false;
  }
  // The symbol's own extent, margins and offset included, then one more margin right
  // and below; that whole picture is what gets scaled into the target area.
  const int extentX = matrix_.size() * moduleWidth + marginPixels + offsetX + marginPixels;
  const int extentY = matrix_.size() * moduleWidth + marginPixels + offsetY + marginPixels;
  // With the 100-pixel extent above, the raster is 108 pixels square, and all of it is scaled into
  // width by height.
  Raster symbol(extentX + marginPixels, extentY + marginPixels, backColor);
  paintModules(symbol);
  canvas.fillRect(0, 0, width, height, backColor);
  canvas.drawScaled(symbol, 0, 0, width, height);
  currentX_ = extentX;
  currentY_ = extentY;
  return true;
}

// AutoFit chooses between drawing at module size and scaling the whole picture into the target
// area.
bool TQRCode::paint(Raster& canvas) { return AutoFit ? paintBarcodeAutoSize(canvas) : paintBarcode(canvas); }

}  // namespace tz
