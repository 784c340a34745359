#include "engine/picture_file.h"

#include "util/archivo.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QStringList>

namespace tz::engine {

namespace {

// What Qt and its image plug-ins print while a picture is decoded.  Qt's handler is one
// per process: the decoder's lines are collected while it runs, then the handler that was
// installed before is put back.
QMutex captureMutex;
QStringList* captured = nullptr;

void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (captured) captured->append(message);
}

class CaptureMessages {
 public:
  CaptureMessages() : lock_(&captureMutex) {
    captured = &lines_;
    previous_ = qInstallMessageHandler(collect);
  }
  ~CaptureMessages() {
    qInstallMessageHandler(previous_);
    captured = nullptr;
  }
  const QStringList& lines() const { return lines_; }

 private:
  QMutexLocker<QMutex> lock_;
  QStringList lines_;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace

QImage readPictureFile(const std::string& path, std::string& why) {
  std::string bytes;
  if (!LeeArchivoRegular(path, kMaxPictureBytes, bytes, why)) return {};
  QByteArray data = QByteArray::fromStdString(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // The file's suffix is a hint only: the content decides when the two disagree.
  QImageReader reader(&buffer, QFileInfo(QString::fromStdString(path)).suffix().toLower().toLatin1());
  reader.setAutoDetectImageFormat(true);
  reader.setAutoTransform(true);
  QImage image;
  QStringList said;
  {
    CaptureMessages capture;
    image = reader.read();
    said = capture.lines();
  }
  if (image.isNull()) {
    why = reader.errorString().toStdString();
    for (const QString& line : said) why += " (" + line.trimmed().toStdString() + ")";
  }
  return image;
}

}  // namespace tz::engine
