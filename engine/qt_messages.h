#pragma once
// What Qt, and the libraries under it, say while the program works: caught instead of
// printed, so that a failure is reported as the one line of the program with what they
// said folded in.
#include <QStringList>

#include <cstdio>

namespace tz::engine {

// While alive, Qt's messages (qWarning and the like) are collected here instead of
// reaching the handler installed before; with `standardError`, so is whatever is written
// to standard error meanwhile (libpng writes its complaints there itself).  Captures nest:
// the inner one collects, and everything is put back as it was when it ends.  For the
// thread that runs the conversions only.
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
  void (*previous_)(QtMsgType, const QMessageLogContext&, const QString&) = nullptr;
  std::FILE* scratch_ = nullptr;
  int savedError_ = -1;
  bool active_ = true;

  friend void collectQtMessage(QtMsgType, const QMessageLogContext&, const QString&);
};

}  // namespace tz::engine
