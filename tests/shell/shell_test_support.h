// What the tests of the program window share: one application object for the test program, and the
// engine started with the shipped data and the headless platform services (message boxes answered
// from a script).
#pragma once

#include <QApplication>

#include "driver/engine.h"
#include "platform/headless.h"

namespace qor::shell {

inline void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "test_shell";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

inline platform::HeadlessState* StartEngineWithData() {
  TEngineOptions options;
  options.DataFolder = QOR_SOURCE_DATA_DIR;
  return StartEngine(options).Headless;
}

}  // namespace qor::shell
