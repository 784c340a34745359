#pragma once
// Pictures in the form a PDF stores them: raw samples, deflated.  Compressing the logo is
// most of the time a PDF of one page takes, and the logo is the same run after run, so the
// compressed form is kept and reused (see pdf_writer.cpp).
#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <list>

namespace tz::engine {

struct PdfImage {
  int width = 0;
  int height = 0;
  int bitsPerComponent = 8;
  QByteArray colorSpace;  // "/DeviceRGB" or "/DeviceGray"
  QByteArray data;        // samples, zlib-compressed
  QByteArray mask;        // alpha as an 8-bit gray soft mask, zlib-compressed; empty if opaque
};

// Compresses for a FlateDecode stream (zlib format).
QByteArray pdfDeflate(const QByteArray& raw, int level = 6);

// Converts a picture: one bit per pixel for black-and-white pictures (the QR codes), gray
// or RGB samples otherwise, and a soft mask only when some pixel is not fully opaque.
PdfImage encodePdfImage(const QImage& picture);

// The encoded forms of the pictures printed last, looked up by their pixels.
class PdfImageCache {
 public:
  // The encoded form of the picture enlarged `enlarge` times with enlargeSharp (0: as it
  // is), encoding it when it is not kept yet.  The reference stays valid until the next
  // call.
  const PdfImage& get(const QImage& picture, int enlarge = 0);

  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    std::size_t hash;
    QImage picture;  // to compare pixels exactly on a hash match
    int enlarge;
    PdfImage encoded;
  };
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace tz::engine
