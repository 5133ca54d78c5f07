// The Plot window: one MDI window for the whole run that shows every plot of PlotList as a tab. The
// mouse selects, drags and resizes items and the frame, Ctrl+Shift shows the coordinates under the
// pointer in the caption, edits go on an undo stack, and the selected items or the whole plot (as SVG
// and PNG) go to the clipboard. Closing only hides the window.
#pragma once

#include <QPoint>
#include <QString>
#include <QUndoStack>
#include <QWidget>

#include <functional>
#include <string>

#include "core/plot_records.h"

class QMdiArea;
class QMdiSubWindow;
class QTabBar;

namespace qor::plots {

class TPlotForm : public QWidget {
  Q_OBJECT
 public:
  explicit TPlotForm(QMdiArea* area);
  QMdiSubWindow* Frame() const { return frame_; }
  QTabBar* Tabs() const { return tabs_; }

  // Rebuilds the tabs from PlotList (the current tab kept when it still exists); shows the window
  // when there are plots, hides it when there are none.
  void SyncTabs();
  void ShowWindow();
  // The plot shown (1-based; 0 none) and its record.
  int PlotNumber() const;
  TPlotRecord* Current();
  // Shows plot n (1-based).
  void SelectPlot(int n);
  // Releases plot n (1-based; ignored out of range); the first tab becomes current, the window hides
  // with the last plot.
  void DisposePlot(int n);
  void DisposeAll();
  // Appends a copy of plot n after the last tab and shows it.
  void DuplicatePlot(int n);
  // The tab information dialog of plot n (right click on a tab).
  void ShowTabInfo(int n);

  // A new text item with the plot's defaults; it is selected.
  void AddTextItem(const std::string& text);
  // Edit commands: Copy with nothing selected copies the whole plot as a picture.
  void Copy();
  void Cut();
  void Paste();
  void DeleteSelection();
  // The whole plot on the clipboard as SVG and PNG.
  void CopyWholePlot();
  // Writes the whole plot as a picture file chosen by the extension (.png, .svg, .jpg/.jpeg, .bmp);
  // false with the reason when the file cannot be written.
  bool SavePicture(const std::string& path, std::string* problem = nullptr);
  // Aligns the selected items on the first one clicked: 1 left edges, 2 tops.
  void AlignSelection(int how);

  QUndoStack& Undo() { return undo_; }
  // The caption shown while no readout runs.
  QString SavedCaption() const { return savedCaption_; }
  bool ReadoutShown() const { return readout_; }

  // Reports a part of the plot window that is not built yet (a dialog or printing).
  static std::function<void(const std::string&)> ReportNotBuilt;
  // Records an edit of the current plot (from the record as it was before) on the undo stack.
  void CommitEdit(const TPlotRecord& before, const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  enum class TDrag { None, Text, Objects, Handle, Move, Resize };
  void TabChanged(int index);
  void ShowReadout(QPoint p);
  void EndReadout();
  void DoubleClickAt(QPoint p, bool right);
  void UpdateCaption();
  QMdiSubWindow* frame_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QUndoStack undo_;
  bool syncing_ = false;
  // the drag begun by the last mouse-down
  TDrag drag_ = TDrag::None;
  QPoint lastMouse_;
  QPoint pointer_;  // the pointer's last place over the window
  QPoint downPoint_;
  int handleObject_ = -1;
  std::uint8_t handle_ = 0;
  int referenceItem_ = -1;
  int referenceKind_ = 0;
  QRect rubber_;
  TPlotRecord before_;
  bool skipNextMouseDown_ = false;
  bool readout_ = false;
  QString savedCaption_;
};

// The program's Plot window (made on first use in the MDI area given to InstallPlotWindow).
TPlotForm* PlotWindow();
void InstallPlotWindow(QMdiArea* area);
// Windows > Plot Windows: the plots of PlotList in the window, brought to the front; a message when
// there is no plot.
void ShowPlotWindow();

}  // namespace qor::plots
