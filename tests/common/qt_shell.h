#pragma once
// What the Qt-based test programs share: one QApplication for the whole program (fonts,
// the PDF writer and print support need it) and running the outside tools (pdftotext,
// pdftoppm, zbarimg) that check our output independently (tests/common/shell.h).
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "tests/common/shell.h"

namespace tz::testing {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "tezmora_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

// Included by several files of one program, registered once.
[[maybe_unused]] inline ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace tz::testing
