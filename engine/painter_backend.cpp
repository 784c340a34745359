#include "engine/painter_backend.h"

#include <QFont>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace tz::engine {

namespace {

// Pictures printed without smoothing (QR symbols) are enlarged here by whole multiples
// with nearest-neighbour sampling, so that every viewer and printer shows sharp modules
// whatever interpolation it applies itself.
constexpr double kSharpDpi = 600;

bool isBilevelGray(const QImage& img) {
  if (img.format() != QImage::Format_Grayscale8) return false;
  for (int y = 0; y < img.height(); ++y) {
    const uchar* line = img.constScanLine(y);
    for (int x = 0; x < img.width(); ++x)
      if (line[x] != 0 && line[x] != 255) return false;
  }
  return true;
}

class PagePainter {
 public:
  PagePainter(const Document& doc, QPainter& painter, double scale)
      : doc_(doc), p_(painter), scale_(scale) {}

  void paint(const OutPage& page) {
    p_.save();
    p_.scale(scale_, scale_);
    points_ = p_.worldTransform();
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setRenderHint(QPainter::LosslessImageRendering, true);
    for (const Item& item : page.items) std::visit([&](const auto& it) { draw(it); }, item);
    p_.restore();
  }

 private:
  // Text is drawn kTextScale times larger under a transformation kTextScale times
  // smaller (see kTextScale).  QPainter also converts point sizes with the device
  // resolution while the painter is already scaled from points to device units: dividing
  // by the resolution keeps the two from compounding.
  const QFont& font(int index, bool underline) {
    const int key = index * 2 + (underline ? 1 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return *it;
    const FontSpec& f = doc_.fonts[index];
    QFont font(f.family);
    const double dpi = p_.device()->logicalDpiY();
    font.setPointSizeF(f.size * kTextScale * 72.0 / dpi);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return *fonts_.insert(key, font);
  }

  void draw(const TextRun& t) {
    if (t.text.isEmpty()) return;
    const bool clipped = !t.clip.isNull();
    if (clipped) {
      p_.save();
      p_.setClipRect(t.clip, Qt::IntersectClip);
    }
    p_.setPen(t.color);
    // Unshaped text is drawn at its own size; shaped glyphs as many times larger as shaped.
    const double scale = (t.glyphs.isEmpty() ? 1.0 : t.glyphScale) / kTextScale;
    p_.setWorldTransform(QTransform(points_).translate(t.x, t.baseline).scale(scale, scale));
    if (t.glyphs.isEmpty()) {
      p_.setFont(font(t.font, t.underline));
      p_.drawText(QPointF(0, 0), t.text);
    }
    for (QGlyphRun g : t.glyphs) {
      g.setUnderline(t.underline);
      p_.drawGlyphRun(QPointF(0, 0), g);
    }
    p_.setWorldTransform(points_);
    if (clipped) p_.restore();
  }

  void draw(const ImageRun& r) {
    QImage img = r.image;
    QRectF source = r.source.isNull() ? QRectF(img.rect()) : r.source;
    p_.setRenderHint(QPainter::SmoothPixmapTransform, r.smooth);
    int k = 1;
    if (!r.smooth && img.width() > 0) {
      k = sharpEnlargement(r.target.width(), source.width());
      if (isBilevelGray(img)) {
        // A one-bit picture is painted as a stencil in the pen's colour; the white
        // underneath keeps the light modules light on any background.
        p_.fillRect(r.target, Qt::white);
        p_.setPen(Qt::black);
      }
    }
    if (k > 1 || !r.smooth) {
      const QString key = QString::number(img.cacheKey()) + '/' + QString::number(k);
      auto it = sharp_.find(key);
      if (it == sharp_.end()) it = sharp_.insert(key, enlargeSharp(img, k));
      img = *it;
      source = QRectF(source.x() * k, source.y() * k, source.width() * k, source.height() * k);
    }
    p_.drawImage(r.target, img, source);
  }

  void draw(const LineRun& l) {
    QPen pen(l.color, l.width, l.style, Qt::FlatCap);
    p_.setPen(pen);
    p_.drawLine(l.a, l.b);
  }

  void draw(const RectRun& r) {
    if (r.stroke.isValid()) {
      QPen pen(r.stroke, r.width, r.style, Qt::SquareCap, Qt::MiterJoin);
      p_.setPen(pen);
    } else {
      p_.setPen(Qt::NoPen);
    }
    p_.setBrush(r.fill.isValid() ? QBrush(r.fill) : QBrush(Qt::NoBrush));
    if (r.radius > 0)
      p_.drawRoundedRect(r.rect, r.radius, r.radius);
    else
      p_.drawRect(r.rect);
    p_.setBrush(Qt::NoBrush);
  }

  const Document& doc_;
  QPainter& p_;
  double scale_;
  QTransform points_;  // the page's transformation: one unit is one point
  QHash<int, QFont> fonts_;
  QHash<QString, QImage> sharp_;
};

}  // namespace

QImage enlargeSharp(const QImage& img, int k) {
  const bool bilevel = isBilevelGray(img);
  QImage big = k > 1 ? img.scaled(img.width() * k, img.height() * k, Qt::IgnoreAspectRatio,
                                  Qt::FastTransformation)
                     : img;
  if (bilevel) return big.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  return big;
}

int sharpEnlargement(double width, double shown) {
  const double wanted = width / 72.0 * kSharpDpi;
  return std::clamp(static_cast<int>(std::ceil(wanted / shown)), 1, 16);
}

QPageLayout pageLayoutOf(const OutPage& page) {
  return QPageLayout(page.pageSize, page.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void paintDocument(const Document& doc, QPagedPaintDevice& device, QPainter& painter) {
  const double scale = painter.device()->logicalDpiX() / 72.0;
  PagePainter pp(doc, painter, scale);
  for (std::size_t i = 0; i < doc.pages.size(); ++i) {
    if (i > 0) {
      device.setPageLayout(pageLayoutOf(doc.pages[i]));
      device.newPage();
    }
    pp.paint(doc.pages[i]);
  }
}

void paintPage(const Document& doc, std::size_t index, QPainter& painter, double scale) {
  PagePainter pp(doc, painter, scale);
  pp.paint(doc.pages.at(index));
}

}  // namespace tz::engine
