// The Solution window: an MDI child that paints the layout of solution_layout.h on its scrolled view,
// with the tab strip of routines, program units and uncertainty results, the Check Units button, the
// selection of variables and locals by mouse, the Format Selected Variables dialog on Enter, a double
// click or a right click, undo of the last format action, and the scrolling keys.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <cstdint>
#include <functional>

#include "platform/widgets/gform.h"
#include "results/format_undo.h"
#include "results/solution_layout.h"

class QPushButton;
class QTabBar;

namespace qor::results {

class TSolutionForm;

// The scrolled view the window paints on.
class TSolutionView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TSolutionView(TSolutionForm* form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  TSolutionForm* form_;
};

class TSolutionForm : public shell::TGForm {
  Q_OBJECT
 public:
  explicit TSolutionForm(QMdiArea* area);

  // The main window's Check Units command (the Debug window in unit-check mode).
  static inline std::function<void()> CheckUnitsCommand;

  TSolutionLayout& Layout() { return layout_; }
  TSolutionView* View() const { return view_; }
  QTabBar* TabControl() const { return tabs_; }
  QPushButton* ChkUnitsButton() const { return button_; }
  QWidget* Panel() const { return panel_; }

  // Solve and Min/Max show the window when this is true.
  bool VarinSolution() const { return TSolutionLayout::VarinSolution(); }
  void SetCaption(const QString& caption);

  void FormActivate();
  void FormPaint(QPainter& painter);
  void FormMouseDown(Qt::MouseButton button, int x, int y);
  void FormDblClick();
  void FormKeyDown(int key);
  void FormMouseWheel(int delta);
  void TabControlChange();
  void ChkUnitsButtonClick();
  void Unselect();
  void SelectAll();
  void doUndo();
  void ResetDisplay();
  // Takes the screen font of the preferences when it is not the one shown, with the character width
  // and line height measured from it; true when it changed.
  bool TakeScreenFont();
  const QFont& ScreenFont() const { return screenFont_; }
  // Marks the unit checks of every statement pending.
  static void ClearUnitsCheck() { TSolutionLayout::ClearUnitsCheck(); }

  // The window's text as painted for its current size: one line per text line, pieces in column order
  // (what the screen shows, without colours).
  QString Listing();

  // Selection of a routine's local (not stored in files).
  static bool LocalSelected(const TLocalVariable& local) { return local.Selected != 0; }
  static void SetLocalSelected(TLocalVariable& local, bool on) { local.Selected = on ? 1 : 0; }

  // The undo of the last Format Selected Variables action.
  TFormatUndoList UndoList;
  TLocalVariable* SelectedLocal = nullptr;
  std::int32_t ClickX = 0, ClickY = 0;
  std::uint32_t LastPaintTick = 0;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  static bool ComplexMode();
  void Invalidate();
  void RebuildTabs();
  std::int32_t SelectedTabObject() const;
  // The program unit whose variables the tab on screen shows (the main program for Main, module
  // instances and the uncertainty tabs; the subprogram itself for a subprogram's tab).
  TModuleRecord* ShownUnit() const;
  static void ClearDrawnRects();
  // The font the window was made with, which the preferences' "Default" choices keep, and the font the
  // results are drawn in.
  QFont baseFont_;
  QFont screenFont_;
  bool HitTestVariables(TModuleRecord& unit);
  bool HitTestLocals(std::int32_t routine);
  void OpenFormatDialog(TModuleRecord* unit, std::int32_t varIndex, std::int32_t routineNo, TLocalVariable* local);

  TSolutionLayout layout_;
  TSolutionView* view_;
  QWidget* panel_;
  QTabBar* tabs_;
  QPushButton* button_;
  bool rebuildingTabs_ = false;
};

// The Solution window of an MDI area, made when first asked for: hidden, at its first place and below
// the area's other windows, as if it had been there from the start. Every holder of the window reaches
// it through this.
TSolutionForm& SolutionWindow(QMdiArea& area);
// The area's Solution window when it has been made, else nullptr.
TSolutionForm* MadeSolutionWindow(const QMdiArea& area);

}  // namespace qor::results
