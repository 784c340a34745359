/*
 * Reads a user-named picture through the size-limited regular-file reader and decodes it from
 * memory with Qt's image reader. Any messages Qt emits while decoding are captured and added to
 * the error text.
 */
#include "engine/picture_file.h"

#include "engine/qt_messages.h"
#include "util/archivo.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

namespace tz::engine {

QImage readPictureFile(const std::string& path, std::string& why) {
  std::string bytes;
  if (!LeeArchivoRegular(path, kMaxPictureBytes, bytes, why)) return {};
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // The file's suffix is a hint only: the content decides when the two disagree.
  QImageReader reader(&buffer, QFileInfo(QString::fromStdString(path)).suffix().toLower().toLatin1());
  reader.setAutoDetectImageFormat(true);
  // Applies the file's orientation metadata, such as an EXIF rotation, so the image comes out
  // upright.
  reader.setAutoTransform(true);
  QImage image;
  QStringList said;
  {
    QtMessageCapture capture(true);
    image = reader.read();
    said = capture.finish();
  }
  if (image.isNull()) {
    why = reader.errorString().toStdString();
    for (const QString& line : said) why += " (" + line.toStdString() + ")";
  }
  return image;
}

}  // namespace tz::engine
