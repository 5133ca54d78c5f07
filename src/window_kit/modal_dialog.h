// Modal showing of the result windows' dialogs. A dialog goes through ShowModalDialog, which runs it
// with exec() unless a runner is installed: tests install one that fills the dialog and answers it, so
// that nothing waits for a user who is not there.
#pragma once

#include <functional>

class QDialog;
class QTableView;

namespace qor::results {

// Shows the dialog modally and returns its result (QDialog::Accepted or Rejected).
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
