// The Plot window: one MDI window for the whole run that shows every plot of PlotList as a tab. The
// mouse selects, drags and resizes items and the frame, Ctrl+Shift shows the coordinates under the
// pointer in the caption, edits go on an undo stack, and the selected items or the whole plot (as SVG
// and PNG) go to the clipboard. Closing only hides the window.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "core/plot_records.h"
#include "window_kit/print_job.h"

class QMdiArea;
class QMimeData;
class QPainter;
class QMdiSubWindow;
class QPushButton;
class QScrollBar;
class QTabBar;

namespace qor::plots {

class TPlotForm : public QWidget {
  Q_OBJECT
 public:
  explicit TPlotForm(QMdiArea* area);
  QMdiSubWindow* Frame() const { return frame_; }
  QTabBar* Tabs() const { return tabs_; }

  // Rebuilds the tabs from PlotList (the current tab kept when it still exists); shows the window
  // (brought to the front) when there are plots and show is set, hides it when there are none.
  void SyncTabs(bool show = true);
  void ShowWindow();
  // The plot shown (1-based; 0 none) and its record.
  int PlotNumber() const;
  TPlotRecord* Current();
  // Shows plot n (1-based).
  void SelectPlot(int n);
  // Releases plot n (1-based; ignored out of range); the first tab becomes current, the window hides
  // with the last plot.
  void DisposePlot(int n);
  // Drops the tab of plot n after the plot was taken out of PlotList (the undo steps go with it).
  void RemovePlotTab(int n);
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
  // Edit menu state: text items or objects of the current plot are selected (Cut is on); the clipboard
  // holds items copied from a plot or a picture of another program (Paste is on).
  bool HasSelectedItems() const;
  static bool CanPaste();
  // Pastes with the keys held now (Edit > Paste) or with those of the key press that asked (Ctrl+V).
  void Paste();
  void Paste(Qt::KeyboardModifiers held);
  // A picture from the clipboard (an image or SVG of another program) appended to the plot as a selected
  // picture object at (20, 20); fitted into the window unless fullSize.
  void PastePicture(TPlotRecord& plot, const QMimeData& data, bool fullSize);
  void DeleteSelection();
  // The whole plot on the clipboard as SVG and PNG (through the platform's clipboard); false when
  // there is no plot or the clipboard cannot be written.
  bool CopyWholePlot();
  // Writes the whole plot as a picture file chosen by the extension (.png, .svg, .wmf, .jpg/.jpeg, .bmp);
  // false with the reason when the file cannot be written.
  bool SavePicture(const std::string& path, std::string* problem = nullptr);
  // The tool bar: "Add text" runs the Format Text Item dialog on a new item; "Add line", "Add
  // rectangle " and "Add ellipse" let the next press-drag-release draw the object (Shift: horizontal,
  // vertical or 45-degree lines, squares); "Align" asks how and aligns the selected items on the one
  // clicked first. Its place and visibility are stored with each plot.
  QWidget* ToolBar() const { return toolBar_; }
  void AddText();
  void AddObject(int kind);  // 0 line, 1 rectangle, 2 ellipse
  void AlignButtonClick();
  void SetToolBarVisible(bool visible);
  // Plots > Show Tool Bar: hides a visible tool bar, shows a hidden one kept inside the window; then
  // shows the window.
  void ToggleToolBar();
  // True when a curve after the first one is drawn on the upper x scale (right y scale).
  bool X2ScaleExists();
  bool Y2ScaleExists();
  // The window's vertical scroll position: plot coordinates are client coordinates plus it. The range
  // reaches from 0 to what the plot (its frame and text items, with a margin) needs below the window's
  // bottom; the mouse wheel moves it by the wheel's delta (120 pixels a notch).
  int ScrollY() const { return scrollY_; }
  int ScrollRange();
  void SetScrollY(int y);

  // The diagram window whose plot button showed the plot (nullptr: none). Setting one shows the return
  // button in the bottom-right corner; the button hides the Plot window and brings that diagram window
  // to the front. A problem reset (DisposeAll) forgets it.
  void SetReturnDiagram(QWidget* diagram);
  QWidget* ReturnDiagram() const { return returnDiagram_.data(); }
  QPushButton* ReturnButton() const { return returnBtn_; }
  void ReturntoDiagramBtnClick();

  QUndoStack& Undo() { return undo_; }
  // The caption shown while no readout runs.
  QString SavedCaption() const { return savedCaption_; }
  bool ReadoutShown() const { return readout_; }

  // Reports a part of the plot window that is not built yet (a dialog or printing).
  static std::function<void(const std::string&)> ReportNotBuilt;
  // The edit dialogs a double click opens, installed by the folder that builds them: Modify Axis on an
  // axis (0 upper x, 1 lower x, 2 left y, 3 right y), Modify Plot, and the dialog of the selected
  // drawing objects of a kind (0 line, 1 to 3 rectangle, ellipse, picture). Empty: not built.
  static std::function<void(TPlotForm&, int)> ModifyAxisDialog;
  static std::function<void(TPlotForm&)> ModifyPlotDialog;
  static std::function<void(TPlotForm&, int)> ObjectDialog;
  // Opens the 3-D view of surface plot n (1-based); false when it cannot show it. Installed by the
  // folder that builds the view; empty: not built. A surface plot's tab chosen in the shown window
  // opens it, and so do a click on its current tab or on its page, and a problem read with a surface
  // plot current.
  static std::function<bool(int)> Show3DView;
  // Closes the 3-D view when every plot is released (installed with Show3DView).
  static std::function<void()> Close3DView;
  // Opens the 3-D view of the current plot when it is a surface plot; false otherwise.
  bool ShowCurrent3DView();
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
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  enum class TDrag { None, Text, Objects, Handle, Move, Resize };
  void TabChanged(int index);
  void ShowReadout(QPoint p);
  void EndReadout();
  void DoubleClickAt(QPoint p, bool right);
  void UpdateCaption();
  void BuildToolBar();
  void PlaceToolBar();
  void EndAdding();
  // The pointer of a mouse event in plot coordinates.
  QPoint PlotPoint(const QMouseEvent* event) const;
  // The tool bar follows a drag that began on it (not on its buttons).
  bool ToolBarMouse(QEvent* event);
  void UpdateScrollBar();
  // Puts the tab row across the window's top at its tabs' height; true when it changed.
  bool LayOutTabRow();
  void PlaceReturnButton();
  QMdiSubWindow* frame_ = nullptr;
  QPushButton* returnBtn_ = nullptr;
  QPointer<QWidget> returnDiagram_;
  QScrollBar* scrollBar_ = nullptr;
  int scrollY_ = 0;
  bool draggingToolBar_ = false;
  QPoint toolBarMouse_;
  QWidget* toolBar_ = nullptr;
  // The frame with its scales as last painted (plot coordinates): the tool bar is shown clear of it.
  TIntRect scalesExtent_{};
  // The object being drawn: its kind (-1 none), whether the button went down, its start and end.
  int addKind_ = -1;
  bool adding_ = false;
  QPoint addStart_, addEnd_;
  TPlotRecord addBefore_;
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

// Prints plot n (1-based) of PlotList into the open print job on its page painter, at the printer's
// resolution; a plot that cannot be printed yet (3-D) is reported as not built.
void PrintPlotOnPage(results::TPrintJob& job, QPainter& painter, int n);

// The font of a new text item: the plot font of the preferences (0 to 7).
std::int16_t PreferencesPlotFont();

// The "Alignment" dialog for `selected` selected items ("Space Equally" needs three or more); on OK the
// chosen horizontal and vertical alignments (TAlignChoice) and true.
bool AskAlignment(QWidget* parent, int selected, int& horizontal, int& vertical);

// The program's Plot window (made on first use in the MDI area given to InstallPlotWindow, which also
// sets PlotTabRowHeight to the height of the window's tab row).
TPlotForm* PlotWindow();
void InstallPlotWindow(QMdiArea* area);
// A plot's picture on the clipboard as SVG and PNG (the whole plot; a surface plot as its view renders
// it); false when the clipboard cannot be written.
bool CopyPlotPicture(const TPlotRecord& plot);

// Repaints the Plot window when it is shown, active or not: its variable text items take the values of
// the calculation just run.
void RedrawPlotWindow();
// Windows > Plot Windows: the plots of PlotList in the window, brought to the front; a message when
// there is no plot.
void ShowPlotWindow();

}  // namespace qor::plots
