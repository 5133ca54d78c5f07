// The Delete Plot Window dialog: every plot of the Plot window as a line of a list (the current one
// chosen and scrolled to the top); each click toggles a line, Delete releases the chosen plots from the
// last to the first and records a "DeletePlot n" line for each while a macro is recorded.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace qor::plot_dialogs {

class TDeletePlotDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDeletePlotDlg(QWidget* parent = nullptr);
  // Fills the list from the Plot window's tabs.
  void FormActivate();
  // Deletes the chosen plots; the dialog closes with the OK result.
  void DeleteClick();
  QListWidget* PlotListBox() const { return list_; }

 private:
  QListWidget* list_;
  QPushButton* delete_;
  QPushButton* cancel_;
};

}  // namespace qor::plot_dialogs
