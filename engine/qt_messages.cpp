#include "engine/qt_messages.h"

#include <unistd.h>

namespace tz::engine {

namespace {
QtMessageCapture* current = nullptr;
}  // namespace

void collectQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (current) current->lines_.append(message);
}

QtMessageCapture::QtMessageCapture(bool standardError) : outer_(current) {
  current = this;
  previous_ = qInstallMessageHandler(collectQtMessage);
  if (standardError) {
    std::fflush(stderr);
    scratch_ = std::tmpfile();
    savedError_ = scratch_ ? ::dup(STDERR_FILENO) : -1;
    if (savedError_ >= 0) ::dup2(::fileno(scratch_), STDERR_FILENO);
  }
}

QtMessageCapture::~QtMessageCapture() { finish(); }

QStringList QtMessageCapture::finish() {
  if (!active_) return lines_;
  active_ = false;
  if (savedError_ >= 0) {
    std::fflush(stderr);
    ::dup2(savedError_, STDERR_FILENO);
    ::close(savedError_);
    savedError_ = -1;
    std::rewind(scratch_);
    char line[512];
    while (std::fgets(line, sizeof line, scratch_)) lines_.append(QString::fromLocal8Bit(line));
  }
  if (scratch_) {
    std::fclose(scratch_);
    scratch_ = nullptr;
  }
  qInstallMessageHandler(previous_);
  current = outer_;
  QStringList said;
  for (const QString& l : lines_)
    if (!l.trimmed().isEmpty()) said.append(l.trimmed());
  lines_ = said;
  return lines_;
}

}  // namespace tz::engine
