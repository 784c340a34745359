#pragma once
// What the harnesses that lay pages out share: one offscreen Qt application for the whole
// process (fonts need it), started before the first input.
#include <QApplication>

#include <cstdlib>

namespace tz::fuzz {

// Never destroyed: libFuzzer ends the process with exit(), and a QApplication torn down
// among the other static objects crashes on the parts of Qt already gone.
inline void StartQt() {
  static QApplication* app = nullptr;
  if (app) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "tezmora_fuzz";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
}

// Runs stop early here: a page more says nothing new about the code and costs time.
inline constexpr int kPaginas = 20;

}  // namespace tz::fuzz
