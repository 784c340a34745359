#pragma once
// The pictures the program paints (the QR symbols) in the form the report engine takes.
#include "qr/raster.h"
#include "report/engine.h"

namespace tz::reporte {

inline report::Image ImagenDe(const Raster& bmp) {
  report::Image img;
  img.width = bmp.width();
  img.height = bmp.height();
  img.gray = bmp.pixels();
  return img;
}

}  // namespace tz::reporte
