#pragma once
// A plain 8-bit grey raster: what the QR generator paints on and what the report engine
// later takes as an image.  0 is black, 255 white.
#include <cstdint>
#include <string>
#include <vector>

namespace tz {

using Color = std::uint8_t;
inline constexpr Color kBlack = 0;
inline constexpr Color kWhite = 255;

class Raster {
 public:
  Raster() = default;
  Raster(int width, int height, Color fill = kWhite);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // Changes the size; every pixel becomes fill.
  void reset(int width, int height, Color fill = kWhite);
  void fill(Color c);
  // Fills the rectangle clipped to the raster; nothing happens outside it.
  void fillRect(int x, int y, int w, int h, Color c);
  // Copies src scaled by nearest neighbour into the rectangle (clipped), so that
  // hard edges stay hard.
  void drawScaled(const Raster& src, int x, int y, int w, int h);

  Color pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void setPixel(int x, int y, Color c) { pixels_[static_cast<std::size_t>(y) * width_ + x] = c; }
  // Rows top to bottom, width bytes each.
  const std::vector<Color>& pixels() const { return pixels_; }

  // Binary PGM (P5) with a border of the given width in white around the image.
  std::string toPgm(int border = 0) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
};

}  // namespace tz
