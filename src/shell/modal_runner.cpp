#include "shell/modal_runner.h"

#include <utility>

#include <QDialog>

namespace qor::shell {

namespace {

TModalRunner& Runner() {
  static TModalRunner runner;
  return runner;
}

}  // namespace

TModalRunner SetModalRunner(TModalRunner runner) { return std::exchange(Runner(), std::move(runner)); }

int RunModal(QDialog& dialog) {
  if (Runner()) return Runner()(dialog);
  return dialog.exec();
}

}  // namespace qor::shell
