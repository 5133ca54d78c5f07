// The tool panel of a diagram window in edit mode: Add text, Add line, Add rectangle, Add ellipse,
// Align, Group, Ungroup, the commands that show, hide and add buttons, and the close box. The panel can be dragged inside its window; it never goes
// above or left of the window's corner.
#pragma once

#include <QFrame>

#include <functional>
#include <string>

class QToolButton;

namespace qor::diagram {

struct TToolStates;

class TDiagramEditPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TDiagramEditPanel(QWidget* parent);
  // Runs the command of a button by its name ("TextButton", "lineButton", "BoxButton", "CircleButton",
  // "AlignButton", "GroupBtn", "UnGroupBtn", "MakeCalcButton", "PlotButton", "MakePrintButton",
  // "MakeSaveButton", "MakeLoadButton", "QORLink", "AddHelpBtn", "CloseToolBar").
  std::function<void(const std::string&)> OnCommand;
  QToolButton* Button(const std::string& name) const;
  void SetStates(const TToolStates& states);
  // Shows a drawing button pressed while its shape is being drawn, and releases it.
  void SetPressed(const std::string& name, bool pressed);
  // Keeps the panel inside its window's client area.
  void PullInside();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool dragging_ = false;
  QPoint last_;
};

}  // namespace qor::diagram
