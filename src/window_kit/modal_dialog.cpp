// Modal showing of the result windows' dialogs.
#include "window_kit/modal_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>

#include <algorithm>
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

void FitCaption(QDialog& dialog) {
  // the title bar's font is the window manager's own: the application's title font, bold and a size
  // larger, stands in for it
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + 1);
  const int caption = QFontMetrics(font).horizontalAdvance(dialog.windowTitle());
  constexpr int iconAndButtons = 4 * 24 + 32;
  dialog.setMinimumWidth(std::max(dialog.minimumWidth(), caption + iconAndButtons));
}

}  // namespace qor::results
