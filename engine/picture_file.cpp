#include "engine/picture_file.h"

#include "util/archivo.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QStringList>

#include <cstdio>

#include <unistd.h>

namespace tz::engine {

namespace {

// What Qt and the decoders under it say while a picture is decoded: Qt's messages through
// its handler, and what libpng writes straight to standard error ("libpng error: IHDR: CRC
// error"), through standard error itself, pointed at a scratch file meanwhile.  Both are
// one per process: the decoding runs under a lock and everything is put back afterwards.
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
    std::fflush(stderr);
    scratch_ = std::tmpfile();
    saved_ = scratch_ ? ::dup(STDERR_FILENO) : -1;
    if (saved_ >= 0) ::dup2(::fileno(scratch_), STDERR_FILENO);
  }
  ~CaptureMessages() { finish(); }

  // Stops capturing; the lines said meanwhile, Qt's and the decoders'.
  const QStringList& finish() {
    if (captured == &lines_) {
      qInstallMessageHandler(previous_);
      captured = nullptr;
    }
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
      std::rewind(scratch_);
      char line[512];
      while (std::fgets(line, sizeof line, scratch_)) lines_.append(QString::fromLocal8Bit(line));
    }
    if (scratch_) {
      std::fclose(scratch_);
      scratch_ = nullptr;
    }
    return lines_;
  }

 private:
  QMutexLocker<QMutex> lock_;
  QStringList lines_;
  QtMessageHandler previous_ = nullptr;
  std::FILE* scratch_ = nullptr;
  int saved_ = -1;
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
    said = capture.finish();
  }
  if (image.isNull()) {
    why = reader.errorString().toStdString();
    for (const QString& line : said)
      if (!line.trimmed().isEmpty()) why += " (" + line.trimmed().toStdString() + ")";
  }
  return image;
}

}  // namespace tz::engine
