// The main Diagram window in run mode: the diagram painted from the model, the in-place editor of an
// input value, the drop-down lists of inputs with choices, the Calculate button, and Tab between the
// inputs. Output values are drawn from their variables at every paint.
#pragma once

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "core/diagram_records.h"
#include "platform/widgets/gform.h"

namespace qor {
class TPainterCanvas;
}

class QComboBox;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QScrollBar;

namespace qor::diagram {

class TDiagramForm : public shell::TGForm {
  Q_OBJECT
 public:
  // What other units of the window add to every diagram window (installed with its commands).
  struct TExtensions {
    // After the controls followed the model: the buttons and the child windows follow too.
    std::function<void(TDiagramForm&)> SyncControls;
    // A left press that hit no input (diagram coordinates): true when it was taken (a hot area).
    std::function<bool(TDiagramForm&, TIntPoint)> Press;
    // The Calculate button's action.
    std::function<void(TDiagramForm&)> Calculate;
    // Before the window paints (a distributable program fits it to the screen).
    std::function<void(TDiagramForm&)> BeforePaint;
  };
  static TExtensions& Extensions();

  // runCommand runs a command of the main window by its id ("Calculate.Solve"). level: 0 the main
  // Diagram window, n the child window of hot area n.
  TDiagramForm(QMdiArea* area, std::function<void(const std::string&)> runCommand, std::int32_t level = 0,
               const QString& caption = QStringLiteral("Diagram Window"));

  std::int32_t WindowLevel() const { return level_; }
  // The level of the window from which this child window was last opened.
  std::int32_t ParentLevel = 0;
  // Edit mode: the tool panel of the window is shown.
  bool EditMode() const;
  const std::function<void(const std::string&)>& RunCommand() const { return run_; }

  // Reads the input open in the editor back into its variable: 0 when taken (or nothing is open), else
  // the id of the message shown (437, 438); the editor then stays open.
  std::int32_t UnloadHide();
  // Opens the input item k (index in the item list) for typing.
  void LoadShow(std::int32_t k);
  // Refreshes the inputs from their variables, drops inputs whose variable is gone, and the controls.
  void FormActivate();
  // Tab: reads the open input back and opens the next input of the window.
  void RespondToTabKey();
  // The Calculate button's command.
  void Calculate();
  // The controls follow the model (after a file was read or the problem reset).
  void SyncControls();

  // The vertical scroll position: diagram coordinates are client coordinates plus it. The range reaches
  // from 0 to what the content drawn at the last refresh needs below the window's bottom (the window
  // grows to show its content, but never beyond the frame's work area); the mouse wheel moves the
  // position by minus the wheel's delta. The controls on the diagram scroll with it, the tool panel
  // stays where it is.
  int ScrollY() const { return scrollY_; }
  int ScrollRange() const;
  void SetScrollY(int y);
  QScrollBar* VerticalScrollBar() const { return vbar_; }
  // A client point in diagram coordinates, and a diagram point in client coordinates.
  TIntPoint DiagramPoint(const QPoint& client) const { return TIntPoint{client.x(), client.y() + scrollY_}; }
  QPoint ClientPoint(std::int32_t x, std::int32_t y) const { return QPoint(x, y - scrollY_); }

  QLineEdit* Editor() const { return edit_; }
  QPushButton* CalculateButton() const { return calc_; }
  std::int32_t EditItem() const { return editItem_; }
  const std::vector<QComboBox*>& DropDowns() const { return dropDowns_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceEditor(const TDiagramItem& item);
  void Refresh();
  void UpdateScrollBar();

  std::function<void(const std::string&)> run_;
  std::int32_t level_ = 0;
  QLineEdit* edit_ = nullptr;
  QPushButton* calc_ = nullptr;
  std::vector<QComboBox*> dropDowns_;  // one per item with a list, in item order
  std::vector<std::int32_t> dropDownItems_;
  std::int32_t editItem_ = -1;
  std::int32_t lastEditItem_ = -1;
  bool inputErrorPending_ = false;
  qint64 lastInputMessage_ = -1000000;
  bool lastSolutionCurrent_ = false;
  QScrollBar* vbar_ = nullptr;
  int scrollY_ = 0;
  TIntRect extent_{};  // what the window drew at the last refresh
};

// The measuring pass of a window's drawing: the items of the level take their measured bounds and
// nothing is drawn; returns the extent of what the window draws. `then`, when given, runs on the same
// target afterwards (its fonts measure texts the way painting draws them).
TIntRect MeasureWindowContent(TDiagram& diagram, std::int32_t level,
                              const std::function<void(TPainterCanvas&)>& then = {});

// The main Diagram window, made when it is first asked for (nullptr before the main window installed it).
TDiagramForm* DiagramWindow();
// The main Diagram window when it was made already, else nullptr (it is not made for the asking).
TDiagramForm* DiagramWindowIfMade();
void InstallDiagramWindow(QMdiArea* area, std::function<void(const std::string&)> runCommand);

}  // namespace qor::diagram
