/*
 * Turns QImages into the sample streams a PDF image object stores, and keeps the last eight
 * encodings for reuse. PdfImageCache::get looks a picture up first by its cache key, then by a
 * hash of its bytes confirmed with samePixels, and only on a miss enlarges it with enlargeSharp
 * and encodes it through encodePdfImage. Entries keep the picture as it was passed in, not its
 * enlarged form, so later lookups compare like with like. A hit is moved to the front, and the
 * least recently used entry falls off past eight.
 */
#include "engine/pdf_images.h"

#include "engine/painter_backend.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace tz::engine {

namespace {

constexpr std::size_t kKept = 8;

bool isBlack(QRgb c) { return qAlpha(c) == 255 && qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0; }
bool isWhite(QRgb c) { return qAlpha(c) == 255 && qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255; }

// QImage's own comparison goes pixel by pixel through a function call for one-bit
// pictures; whole lines compare faster.  (Differing padding only costs a new encoding.)
bool samePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable()) return false;
  // Only the bytes that hold pixels are compared, not the line's alignment padding: width 10 at
  // depth 1 gives (10 + 7) / 8 = 2 bytes per line.
  const std::size_t used = (static_cast<std::size_t>(a.width()) * a.depth() + 7) / 8;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), used) != 0) return false;
  return true;
}

}  // namespace

// zlib format, as FlateDecode reads it: qCompress puts the uncompressed size in front.
QByteArray pdfDeflate(const QByteArray& raw, int level) { return qCompress(raw, level).mid(4); }

PdfImage encodePdfImage(const QImage& picture) {
  PdfImage out;
  out.width = picture.width();
  out.height = picture.height();
  const int w = out.width, h = out.height;
  QByteArray raw;

  const QList<QRgb> table = picture.colorTable();
  // Only a two-entry palette of opaque pure black and pure white qualifies; any other one-bit
  // palette goes the RGB way below.
  const bool bilevel = (picture.format() == QImage::Format_Mono ||
                        picture.format() == QImage::Format_MonoLSB) &&
                       table.size() == 2 &&
                       ((isBlack(table[0]) && isWhite(table[1])) || (isWhite(table[0]) && isBlack(table[1])));
  if (bilevel) {
    // A set bit is white in DeviceGray; flip the bits when colour 0 is the white one.
    const QImage mono = picture.convertToFormat(QImage::Format_Mono);
    const bool flip = isWhite(table[0]);
    // PDF rows start on a byte boundary, so 21 pixels take 3 bytes; copying rowBytes rather than
    // the scanline drops QImage's line padding.
    const int rowBytes = (w + 7) / 8;
    raw.resize(static_cast<qsizetype>(rowBytes) * h);
    char* dst = raw.data();
    for (int y = 0; y < h; ++y) {
      const uchar* src = mono.constScanLine(y);
      // With white at palette index 0 a clear bit means white, but DeviceGray reads 0 as black,
      // hence the inversion.
      for (int i = 0; i < rowBytes; ++i) *dst++ = static_cast<char>(flip ? ~src[i] : src[i]);
    }
    out.bitsPerComponent = 1;
    out.colorSpace = "/DeviceGray";
    out.data = pdfDeflate(raw);
    return out;
  }
  if (picture.format() == QImage::Format_Grayscale8) {
    raw.resize(static_cast<qsizetype>(w) * h);
    for (int y = 0; y < h; ++y)
      std::copy_n(reinterpret_cast<const char*>(picture.constScanLine(y)), w, raw.data() + static_cast<qsizetype>(y) * w);
    out.colorSpace = "/DeviceGray";
    out.data = pdfDeflate(raw);
    return out;
  }

  const QImage argb = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_ARGB32)
                                                : picture.convertToFormat(QImage::Format_RGB32);
  raw.resize(static_cast<qsizetype>(w) * h * 3);
  QByteArray alpha;
  bool translucent = false;
  // The alpha bytes are gathered for every picture with an alpha channel, but they become a mask
  // only when a pixel turns out not fully opaque.
  if (argb.hasAlphaChannel()) alpha.resize(static_cast<qsizetype>(w) * h);
  char* rgb = raw.data();
  char* a = alpha.isEmpty() ? nullptr : alpha.data();
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb c = line[x];
      *rgb++ = static_cast<char>(qRed(c));
      *rgb++ = static_cast<char>(qGreen(c));
      *rgb++ = static_cast<char>(qBlue(c));
      if (a) {
        *a++ = static_cast<char>(qAlpha(c));
        translucent = translucent || qAlpha(c) != 255;
      }
    }
  }
  out.colorSpace = "/DeviceRGB";
  out.data = pdfDeflate(raw);
  if (translucent) out.mask = pdfDeflate(alpha);
  return out;
}

const PdfImage& PdfImageCache::get(const QImage& picture, int enlarge) {
  // The same image object (the logo decoded once by the engine) is found without
  // looking at its pixels: its cache key changes whenever its pixels do.
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->picture.cacheKey() != picture.cacheKey() || it->enlarge != enlarge) continue;
    entries_.splice(entries_.begin(), entries_, it);
    return entries_.front().encoded;
  }
  // The hash covers every byte including padding and is seeded with the size, so a match is only a
  // candidate that samePixels must confirm.
  const std::size_t hash = qHashBits(picture.constBits(), static_cast<std::size_t>(picture.sizeInBytes()),
                                     static_cast<std::size_t>(picture.width()) * 31 + picture.height());
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->hash != hash || it->enlarge != enlarge || !samePixels(it->picture, picture)) continue;
    entries_.splice(entries_.begin(), entries_, it);
    return entries_.front().encoded;
  }
  // enlarge 0 encodes the picture unchanged; any other value goes through enlargeSharp first.
  const QImage encoded = enlarge > 0 ? enlargeSharp(picture, enlarge) : picture;
  entries_.push_front(Entry{hash, picture, enlarge, encodePdfImage(encoded)});
  if (entries_.size() > kKept) entries_.pop_back();
  return entries_.front().encoded;
}

}  // namespace tz::engine
