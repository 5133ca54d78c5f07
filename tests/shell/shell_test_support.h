// What the tests of the program window share: one application object for the test program, and the
// engine started with the shipped data and the headless platform services (message boxes answered
// from a script).
#pragma once

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "driver/engine.h"
#include "platform/headless.h"
#include "shell/modal_runner.h"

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

// One scripted answer to a modal dialog: it may fill the dialog in, and returns its result.
using TStep = std::function<int(QDialog&)>;

// Modal dialogs are answered by the steps, first to last; a dialog with no step left fails the test and
// is rejected. `shown` (when given) counts the dialogs.
inline void RunScriptedDialogs(std::vector<TStep>& steps, int* shown = nullptr) {
  SetModalRunner([&steps, shown](QDialog& dialog) {
    if (shown != nullptr) ++*shown;
    if (steps.empty()) {
      ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
      return static_cast<int>(QDialog::Rejected);
    }
    TStep step = std::move(steps.front());
    steps.erase(steps.begin());
    return step(dialog);
  });
}

}  // namespace qor::shell
