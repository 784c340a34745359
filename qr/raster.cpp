#include "qr/raster.h"

#include <algorithm>

namespace tz {

Raster::Raster(int width, int height, Color fill) { reset(width, height, fill); }

void Raster::reset(int width, int height, Color fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(static_cast<std::size_t>(width_) * height_, fill);
}

void Raster::fill(Color c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Raster::fillRect(int x, int y, int w, int h, Color c) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(width_, x + std::max(0, w)), y1 = std::min(height_, y + std::max(0, h));
  if (x0 >= x1 || y0 >= y1) return;
  for (int yy = y0; yy < y1; ++yy) {
    Color* row = pixels_.data() + static_cast<std::size_t>(yy) * width_;
    std::fill(row + x0, row + x1, c);
  }
}

void Raster::drawScaled(const Raster& src, int x, int y, int w, int h) {
  if (src.empty() || w <= 0 || h <= 0) return;
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
  if (x0 >= x1 || y0 >= y1) return;
  std::vector<int> srcX(static_cast<std::size_t>(x1 - x0));
  for (int xx = x0; xx < x1; ++xx)
    srcX[xx - x0] = static_cast<int>(static_cast<long long>(xx - x) * src.width_ / w);
  for (int yy = y0; yy < y1; ++yy) {
    const int sy = static_cast<int>(static_cast<long long>(yy - y) * src.height_ / h);
    const Color* s = src.pixels_.data() + static_cast<std::size_t>(sy) * src.width_;
    Color* d = pixels_.data() + static_cast<std::size_t>(yy) * width_;
    for (int xx = x0; xx < x1; ++xx) d[xx] = s[srcX[xx - x0]];
  }
}

std::string Raster::toPgm(int border) const {
  border = std::max(0, border);
  const int w = width_ + 2 * border, h = height_ + 2 * border;
  std::string out = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  const std::size_t header = out.size();
  out.resize(header + static_cast<std::size_t>(w) * h, static_cast<char>(kWhite));
  for (int yy = 0; yy < height_; ++yy)
    for (int xx = 0; xx < width_; ++xx)
      out[header + static_cast<std::size_t>(yy + border) * w + (xx + border)] =
          static_cast<char>(pixel(xx, yy));
  return out;
}

}  // namespace tz
