#pragma once
// What Qt, and the libraries under it, say while the program works: caught instead of
// printed, so that a failure is reported as the one line of the program with what they
// said folded in.
#include <QStringList>

#include <cstdio>
#include <mutex>

namespace tz::engine {

// While alive, Qt's messages (qWarning and the like) are collected here instead of
// reaching the handler installed before; with `standardError`, so is whatever is written
// to standard error meanwhile (libpng writes its complaints there itself).  Captures nest:
// the inner one collects, and everything is put back as it was when it ends.  Each thread
// collects its own messages; those of a thread that does not capture go where they went
// before.
class QtMessageCapture {
 public:
  explicit QtMessageCapture(bool standardError = false);
  ~QtMessageCapture();
  QtMessageCapture(const QtMessageCapture&) = delete;
  QtMessageCapture& operator=(const QtMessageCapture&) = delete;

  // Stops capturing and returns the lines collected, trimmed, empty ones left out.
  QStringList finish();

 private:
  QStringList lines_;
  QtMessageCapture* outer_ = nullptr;
  std::FILE* scratch_ = nullptr;
  std::unique_lock<std::recursive_mutex> heldError_;
  int savedError_ = -1;
  bool active_ = true;

  friend void collectQtMessage(QtMsgType, const QMessageLogContext&, const QString&);
};

// Held while a capture has standard error pointed elsewhere: another thread that writes
// to standard error holds it too, so that its lines are never caught by that capture.
std::recursive_mutex& standardErrorMutex();

}  // namespace tz::engine
