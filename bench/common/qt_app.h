#pragma once
// The one QApplication a benchmark program needs for fonts and the PDF writer, made on
// first use and offscreen unless the environment says otherwise.
#include <QApplication>

namespace tz::bench {

inline void ensureApplication() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tezmora_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)app;
}

}  // namespace tz::bench
