#pragma once
// The one QApplication of the test executable, created on first use, off screen unless the
// environment says otherwise.
#include <QApplication>

#include <cstdlib>

inline QApplication& AplicacionDePrueba() {
  static int argc = 1;
  static char nombre[] = "app_tests";
  static char* argv[] = {nombre, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(argc, argv);
  return app;
}
