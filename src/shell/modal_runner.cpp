#include "shell/modal_runner.h"

#include <utility>

#include <QDialog>

#include "window_kit/modal_dialog.h"

namespace qor::shell {

namespace {

TModalRunner& Runner() {
  static TModalRunner runner;
  return runner;
}

}  // namespace

TModalRunner SetModalRunner(TModalRunner runner) { return std::exchange(Runner(), std::move(runner)); }

int RunModal(QDialog& dialog) {
  // the keyboard goes back to the window that was active before the dialog
  const results::TFocusReturn focus;
  if (Runner()) return Runner()(dialog);
  return dialog.exec();
}

}  // namespace qor::shell
