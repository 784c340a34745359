// Pictures compressed once and reused: the encoded samples, and PDFs written with the
// cache looking exactly like those written without it, and like QPdfWriter's.
#include "support.h"

#include "engine/output.h"
#include "engine/pdf_images.h"

#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tz::engine::test {
namespace {

QByteArray inflate(const QByteArray& zlib, qsizetype size) {
  QByteArray withSize(4, '\0');
  for (int i = 0; i < 4; ++i) withSize[i] = static_cast<char>((size >> (24 - 8 * i)) & 0xff);
  return qUncompress(withSize + zlib);
}

QImage bilevel(bool whiteFirst) {
  QImage img(10, 3, QImage::Format_Mono);
  img.setColorTable(whiteFirst ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                               : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
  img.fill(0);
  img.setPixel(0, 0, 1);  // colour 1 at the top-left corner
  return img;
}

TEST(PdfImages, PicturesAreStoredAsCompactlyAsTheirColoursAllow) {
  QImage opaque(4, 2, QImage::Format_RGB32);
  opaque.fill(qRgb(10, 20, 30));
  QImage translucent(4, 2, QImage::Format_ARGB32);
  translucent.fill(qRgba(10, 20, 30, 255));
  translucent.setPixel(1, 1, qRgba(200, 100, 50, 128));
  QImage alphaButOpaque = opaque.convertToFormat(QImage::Format_ARGB32);
  QImage gray(5, 2, QImage::Format_Grayscale8);
  gray.fill(77);
  struct Case {
    const char* what;
    QImage picture;
    int bits;
    const char* colorSpace;
    QByteArray firstRow;  // decoded samples of the first row
    bool mask;
  } cases[] = {
      {"opaque", opaque, 8, "/DeviceRGB", QByteArray("\x0a\x14\x1e\x0a\x14\x1e\x0a\x14\x1e\x0a\x14\x1e", 12), false},
      {"alpha channel, all opaque", alphaButOpaque, 8, "/DeviceRGB", QByteArray("\x0a\x14\x1e", 3), false},
      {"translucent", translucent, 8, "/DeviceRGB", QByteArray("\x0a\x14\x1e", 3), true},
      {"gray", gray, 8, "/DeviceGray", QByteArray("MMMMM"), false},
      // One bit a pixel, a set bit white: the corner is white when colour 1 is.
      {"black and white", bilevel(false), 1, "/DeviceGray", QByteArray("\x80\x00", 2), false},
      {"white and black", bilevel(true), 1, "/DeviceGray", QByteArray("\x7f\xff", 2), false},
  };
  for (const Case& c : cases) {
    const PdfImage e = encodePdfImage(c.picture);
    EXPECT_EQ(e.width, c.picture.width()) << c.what;
    EXPECT_EQ(e.height, c.picture.height()) << c.what;
    EXPECT_EQ(e.bitsPerComponent, c.bits) << c.what;
    EXPECT_EQ(e.colorSpace, c.colorSpace) << c.what;
    const int channels = e.colorSpace == "/DeviceRGB" ? 3 : 1;
    const qsizetype rowBytes = (static_cast<qsizetype>(e.width) * channels * e.bitsPerComponent + 7) / 8;
    const QByteArray samples = inflate(e.data, rowBytes * e.height);
    ASSERT_EQ(samples.size(), rowBytes * e.height) << c.what;
    EXPECT_EQ(samples.left(c.firstRow.size()).toHex(), c.firstRow.toHex()) << c.what;
    EXPECT_EQ(!e.mask.isEmpty(), c.mask) << c.what;
    if (c.mask) {
      const QByteArray alpha = inflate(e.mask, static_cast<qsizetype>(e.width) * e.height);
      EXPECT_EQ(static_cast<unsigned char>(alpha[1 * 4 + 1]), 128);
      EXPECT_EQ(static_cast<unsigned char>(alpha[0]), 255);
    }
  }
}

TEST(PdfImages, TheCacheFindsEqualPicturesAndKeepsTheRecentOnes) {
  PdfImageCache cache;
  QImage a(30, 20, QImage::Format_RGB32);
  a.fill(Qt::red);
  QImage sameAsA(30, 20, QImage::Format_RGB32);  // another image with the same pixels
  sameAsA.fill(Qt::red);
  const QByteArray first = cache.get(a).data;
  EXPECT_EQ(cache.get(sameAsA).data.constData(), first.constData());  // not encoded again
  EXPECT_EQ(cache.size(), 1u);
  for (int i = 0; i < 20; ++i) {
    QImage other(30, 20, QImage::Format_RGB32);
    other.fill(QColor(i, 0, 0));
    cache.get(other);
    cache.get(a);  // used every time, so never dropped
  }
  EXPECT_LE(cache.size(), 8u);
  EXPECT_EQ(cache.get(a).data.constData(), first.constData());
  // A picture changed in place is a new picture.
  a.setPixel(0, 0, qRgb(0, 0, 255));
  const PdfImage& changed = cache.get(a);
  EXPECT_NE(changed.data.constData(), first.constData());
  EXPECT_EQ(inflate(changed.data, 30 * 20 * 3).left(3).toHex(), "0000ff");
}

// A page with every kind of picture: opaque, translucent over a coloured box and over the
// paper, gray, black and white, and a part of a picture.
Document picturePage() {
  Document doc;
  doc.title = "Pictures";
  OutPage page;
  page.pageSize = QPageSize(QPageSize::A5);
  page.size = page.pageSize.size(QPageSize::Point);
  QImage logo(120, 60, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  {
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x3f, 0x77));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(5, 5, 50, 50));
    p.setBrush(QColor(224, 138, 30, 160));
    p.drawRect(QRectF(40, 10, 70, 40));
  }
  QImage opaque(90, 40, QImage::Format_RGB32);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 90; ++x) opaque.setPixel(x, y, qRgb(x * 2, y * 5, 128));
  QImage gray(64, 64, QImage::Format_Grayscale8);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) gray.scanLine(y)[x] = static_cast<uchar>((x * 4) ^ (y * 4));
  QImage qr(20, 20, QImage::Format_Grayscale8);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) qr.scanLine(y)[x] = ((x / 2 + y / 3) % 2) ? 255 : 0;
  RectRun box;
  box.rect = QRectF(20, 200, 150, 80);
  box.fill = QColor(250, 230, 200);
  page.items.emplace_back(box);
  page.items.emplace_back(ImageRun{QRectF(20, 20, 120, 60), logo, {}, true});
  page.items.emplace_back(ImageRun{QRectF(30, 210, 120, 60), logo, {}, true});  // the same, over the box
  page.items.emplace_back(ImageRun{QRectF(200, 20, 90, 40), opaque, {}, true});
  page.items.emplace_back(ImageRun{QRectF(200, 100, 45, 40), opaque, QRectF(0, 0, 45, 40), true});
  page.items.emplace_back(ImageRun{QRectF(20, 100, 64, 64), gray, {}, true});
  page.items.emplace_back(ImageRun{QRectF(200, 200, 100, 100), qr, {}, false});
  doc.pages.push_back(page);
  return doc;
}

TEST(PdfImages, CachedPicturesPrintAsFreshOnesAndAsQtsOwn) {
  QTemporaryDir dir;
  const Document doc = picturePage();
  PdfImageCache cache;
  const std::string plain = writeFile(dir, "plain.pdf", renderPdf(doc).toStdString());
  const std::string cached = writeFile(dir, "cached.pdf", renderPdf(doc, &cache).toStdString());
  const std::string again = writeFile(dir, "again.pdf", renderPdf(doc, &cache).toStdString());
  const std::string qt = writeFile(dir, "qt.pdf", renderPdfWithQt(doc).toStdString());
  // Logo, opaque picture (its part is cut from it), gray picture and symbol: encoded once
  // for both PDFs.
  EXPECT_EQ(cache.size(), 4u);
  const Gray expected = raster(plain, 1, 60);
  ASSERT_GT(expected.pixels.size(), 1000u);
  EXPECT_EQ(raster(cached, 1, 60).pixels, expected.pixels);
  EXPECT_EQ(raster(again, 1, 60).pixels, expected.pixels);
  // The same pixels QPdfWriter gives, but for the smoothing of enlarged pictures' edges.
  EXPECT_LT(mismatch(expected, raster(qt, 1, 60)), 1.0 / 200);
  for (const std::string& pdf : {cached, again}) {
    const std::string list = runCommand("pdfimages -list " + pdf);
    EXPECT_EQ(count(list, "   120    60  rgb"), 2) << list;  // same object on both places
    EXPECT_EQ(count(list, "    90    40  rgb"), 2) << list;  // whole and part
    EXPECT_EQ(count(list, "smask"), 2) << list;
    EXPECT_THAT(list, ::testing::HasSubstr("gray    1   1"));  // the symbol, one bit deep
    EXPECT_THAT(runCommand("pdfimages -list " + pdf + " 2>&1 >/dev/null"), ::testing::Not(::testing::HasSubstr("Error")));
  }
  EXPECT_THAT(pdfInfo(cached), ::testing::ContainsRegex("Title: +Pictures"));
}

}  // namespace
}  // namespace tz::engine::test
