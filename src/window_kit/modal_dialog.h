// Modal showing of the result windows' dialogs. A dialog goes through ShowModalDialog, which runs it
// with exec() unless a runner is installed: tests install one that fills the dialog and answers it, so
// that nothing waits for a user who is not there.
#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

class QDialog;
class QTableView;

namespace qor::results {

// Gives the keyboard back to the window that was active when it was made, and to the control in it that
// had the focus, once a modal dialog (with the windows it opened on the way: the printer dialog, a
// question, the progress box) has closed. A window manager may leave the activation with a window of the
// dialog's that is gone, so that no window takes keys until one is clicked.
class TFocusReturn {
 public:
  TFocusReturn();
  ~TFocusReturn();
  TFocusReturn(const TFocusReturn&) = delete;
  TFocusReturn& operator=(const TFocusReturn&) = delete;
  // Activates the window and focuses the control now, and once more when the events the closing left
  // (the window system's own activation) have been handled.
  void Return();

 private:
  QPointer<QWidget> window_, focus_;
};

// Shows the dialog modally and returns its result (QDialog::Accepted or Rejected); the keyboard goes back
// to the window that was active before it (TFocusReturn).
int ShowModalDialog(QDialog& dialog);
// Installs a runner in place of exec(); an empty function puts exec() back.
void SetModalDialogRunner(std::function<int(QDialog&)> runner);
// Makes the dialog at least as wide as the window manager's title bar needs to show its whole caption:
// the caption in a bold form of the title font, with room for the bar's icon and its three buttons.
void FitCaption(QDialog& dialog);
// Shows every column of a dialog's grid whole: a column narrower than its header's text or than the
// text of one of its cells is widened to it, and cells no longer wrap. Then the dialog grows (never
// shrinks) by what the grid needs to show all its columns side by side, within the screen it is on.
void FitGridColumns(QTableView& grid);
// The width the cells of a column need to show their text whole (every row, not only those in view).
int ColumnTextWidth(const QTableView& grid, int column);
void FitDialogToGrid(QDialog& dialog, QTableView& grid);

}  // namespace qor::results
