/*
 * Lists the plots and removes the chosen ones from PlotList, through the Plot window when there is
 * one and directly otherwise. The constructor leaves the list empty, so FormActivate has to run
 * before the dialog is of use. List line k stands for plot k + 1, and DeleteClick relies on
 * PlotList keeping its order while the dialog is open.
 */
#include "plot_dialogs/delete_plot_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <string>

#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "platform/text_codec.h"
#include "plots/plot_window.h"

namespace qor::plot_dialogs {

TDeletePlotDlg::TDeletePlotDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DeletePlotDlg"));
  setWindowTitle(QStringLiteral("Delete Plot Window"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("PlotListBox"));
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  delete_->setObjectName(QStringLiteral("Delete"));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(delete_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(delete_, &QPushButton::clicked, this, &TDeletePlotDlg::DeleteClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TDeletePlotDlg::FormActivate() {
  list_->clear();
  for (std::size_t i = 0; i < PlotList.size(); ++i) {
    // The leading space counts towards the 255 bytes, so a caption of 300 keeps its first 254.
    auto* item = new QListWidgetItem(platform::FromWindows1252((" " + PlotList[i].Caption).substr(0, 255)), list_);
    if (static_cast<std::int32_t>(i) + 1 == CurrentPlotNumber) {
      item->setSelected(true);
      list_->scrollToItem(item, QAbstractItemView::PositionAtTop);
    }
  }
  // When no plot matches CurrentPlotNumber, the first line becomes current without being selected,
  // so Delete does not remove a plot the user never chose.
  if (list_->selectedItems().isEmpty() && list_->count() > 0) list_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void TDeletePlotDlg::DeleteClick() {
  plots::TPlotForm* form = plots::PlotWindow();
  if (form != nullptr && form->Tabs()->count() != static_cast<int>(PlotList.size())) form->SyncTabs();
  // From the last line up, so that the numbers of the plots still to be visited stay valid.
  for (int k = list_->count() - 1; k >= 0; --k) {
    if (!list_->item(k)->isSelected()) continue;
    // With plots 2 and 4 chosen, 4 goes first and 2 still names the same plot; upwards, 4 would by
    // then name the former plot 5. The macro lines are recorded in this same order, so their
    // numbers hold on replay.
    const int n = k + 1;
    if (form != nullptr) {
      form->DisposePlot(n);
    } else if (n <= static_cast<int>(PlotList.size())) {
      PlotList.erase(PlotList.begin() + (n - 1));
      PlotCount = static_cast<std::int32_t>(PlotList.size());
    }
    if (RecordingMacro) RecordMacroLine("DeletePlot " + std::to_string(n));
  }
  ProblemUnchanged = false;
  if (!PlotList.empty()) {
    // The old number may now point past the end or at another plot, so the first plot becomes
    // current.
    CurrentPlotNumber = 1;
    if (form != nullptr) form->SelectPlot(1);
  }
  done(QDialog::Accepted);
}

}  // namespace qor::plot_dialogs
