// Modal showing of the result windows' dialogs.
#include "window_kit/modal_dialog.h"

#include <QDialog>
#include <utility>

namespace qor::results {
namespace {
std::function<int(QDialog&)>& Runner() {
  static std::function<int(QDialog&)> runner;
  return runner;
}
}  // namespace

int ShowModalDialog(QDialog& dialog) {
  if (Runner()) return Runner()(dialog);
  return dialog.exec();
}

void SetModalDialogRunner(std::function<int(QDialog&)> runner) { Runner() = std::move(runner); }

}  // namespace qor::results
