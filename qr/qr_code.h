#pragma once
// QR Code symbol generator (ISO/IEC 18004, Model 2): turns `code` into a module matrix
// and paints it on a Raster.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "qr/qr_bitmap.h"
#include "qr/raster.h"

namespace tz {

enum class TQRCodeEncoding { ALPHA, BYTE, NUMERIC, KANJI, AUTO };
enum class TQRCodeECLevel { LEVEL_L, LEVEL_M, LEVEL_Q, LEVEL_H };
enum class TQRCodeFNC1Mode { NO, FIRST, SECOND };

// One run of input values encoded in one mode.
struct TQRSegment {
  TQRCodeEncoding mode = TQRCodeEncoding::BYTE;
  std::size_t start = 0;
  std::size_t count = 0;
  bool operator==(const TQRSegment&) const = default;
};

class TQRCode {
 public:
  // Settings.  The generator only reads them; the outputs are the accessors below.
  std::string code;  // UTF-8
  TQRCodeEncoding encoding = TQRCodeEncoding::AUTO;
  TQRCodeECLevel correctionLevel = TQRCodeECLevel::LEVEL_L;
  int preferredVersion = 1;
  bool autoConfigurate = true;
  int moduleWidth = 4;
  int marginPixels = 30;
  int offsetX = 0;
  int offsetY = 0;
  Color barColor = kBlack;
  Color backColor = kWhite;
  int width = 200;   // target size of the automatic-size painting
  int height = 200;
  bool processTilde = false;  // tilde escapes are not implemented: a "~" then fails encode()
  int eci = -1;  // ECI designator; negative for none
  TQRCodeFNC1Mode fnc1Mode = TQRCodeFNC1Mode::NO;
  int applicationIndicator = 0;
  bool structuredAppend = false;
  int structuredAppendIndex = 1;
  int structuredAppendCounter = 1;
  bool AutoFit = false;

  // Input values given directly (Shift JIS codes for double-byte characters, bytes
  // otherwise); they replace `code` until clearCodeBinary().
  void setCodeBinary(std::vector<int> values);
  void clearCodeBinary();

  // Encodes `code` into matrix().  False when it cannot be encoded; lastError() says why
  // and no symbol is kept.
  bool encode();
  // Encodes and paints at moduleWidth pixels per module.  On failure the control area
  // is left blank in backColor.
  bool paintBarcode(Raster& canvas);
  // Encodes, paints and scales the symbol to fill width x height.  On failure the area
  // is left blank in backColor, so no earlier symbol survives.
  bool paintBarcodeAutoSize(Raster& canvas);
  // paintBarcodeAutoSize when AutoFit is on, paintBarcode otherwise.
  bool paint(Raster& canvas);

  int selectedVersion() const { return selectedVersion_; }
  int CurrentX() const { return currentX_; }
  int CurrentY() const { return currentY_; }
  const TQRBitMap& matrix() const { return matrix_; }
  int selectedMask() const { return mask_; }
  // Penalty of each mask for the last symbol, and the segments it was encoded with.
  const std::array<TQRBitMap::Penalty, 8>& maskPenalties() const { return penalties_; }
  const std::vector<TQRSegment>& segments() const { return segments_; }
  const std::string& lastError() const { return error_; }

  // Input values of the current input: the UTF-16 code units of `code`, except that a
  // character above 255 becomes the bytes of its UTF-8 form (no code page holds it).
  std::vector<int> inputValues() const;

 private:
  bool fail(std::string message);
  void paintModules(Raster& canvas) const;

  std::vector<int> binary_;
  bool useBinary_ = false;

  TQRBitMap matrix_;
  int selectedVersion_ = -1;
  int mask_ = -1;
  std::array<TQRBitMap::Penalty, 8> penalties_{};
  std::vector<TQRSegment> segments_;
  int currentX_ = 0;
  int currentY_ = 0;
  std::string error_;
};

namespace qr {

// Automatic segmentation of input values as tried at a version.
std::vector<TQRSegment> autoSegments(const std::vector<int>& values, int version);

}  // namespace qr
}  // namespace tz
