#include "engine/qt_messages.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace tz::engine {

namespace {

// Each thread collects its own conversion's messages: a batch runs several at once.
thread_local QtMessageCapture* current = nullptr;

// One handler of ours is installed while any thread captures; messages of threads that do
// not capture go where they went before.
std::mutex installMutex;
int capturing = 0;
QtMessageHandler before = nullptr;

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  QtMessageHandler handler;
  {
    std::lock_guard lock(installMutex);
    handler = before;
  }
  if (handler) {
    handler(type, context, message);
  } else {
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
  }
}

}  // namespace

std::recursive_mutex& standardErrorMutex() {
  static std::recursive_mutex m;
  return m;
}

void collectQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (current) current->lines_.append(message);
  else passOn(type, context, message);
}

QtMessageCapture::QtMessageCapture(bool standardError) : outer_(current) {
  current = this;
  {
    std::lock_guard lock(installMutex);
    if (capturing++ == 0) before = qInstallMessageHandler(collectQtMessage);
  }
  if (standardError) {
    // Standard error is the process's: while it points at the scratch file no other
    // thread may write there, or its lines would be taken for this capture's.
    heldError_ = std::unique_lock(standardErrorMutex());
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
  if (heldError_.owns_lock()) heldError_.unlock();
  {
    std::lock_guard lock(installMutex);
    if (--capturing == 0) qInstallMessageHandler(before);
  }
  current = outer_;
  QStringList said;
  for (const QString& l : lines_)
    if (!l.trimmed().isEmpty()) said.append(l.trimmed());
  lines_ = said;
  return lines_;
}

}  // namespace tz::engine
