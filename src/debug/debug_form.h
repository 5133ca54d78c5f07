// The Debug window: why a problem does not solve. Mode 0 lists the variables that occur only once and the
// variables that the equation count diagnosis points at (a click shows the variable in the Equations
// window; the word Residuals opens the Residuals window); mode 1 lists the variables at a limit and the
// equations left above tolerance; mode 2 lists every equation and routine statement with a unit problem
// with the whole text of the problem. A click on a listed equation opens a pop-up menu: go to the
// equation, set the units of its variables, switch its unit check off.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/problem_model.h"
#include "debug/list_view.h"
#include "driver/debug_diagnosis.h"
#include "driver/models/result_fonts.h"
#include "platform/widgets/gform.h"

class QMenu;

namespace qor::debug {

// One piece of text of the window: at a character column of a line, in a kind of the window's table
// (1 black, 2 red underlined, 3 blue, 4 green, 6 bold, 21 underlined).
struct TDebugText {
  std::int32_t Line = 0;
  std::int32_t Column = 0;
  std::int32_t Kind = 1;
  std::string Text;
  // drawn where the previous piece of the line ended (the pieces of one sentence)
  bool Continues = false;
};

// What a click on a line reaches.
struct TDebugHit {
  enum TKind { OnVariable, OnConstrained, OnEquation } Kind = OnVariable;
  std::int32_t Line = 0;
  std::string Name;            // a variable's name as listed
  std::int32_t SourceLine = 0;  // mode 0: the line to show in the Equations window
  TModuleRecord* Unit = nullptr;
  std::int32_t Index = 0;  // variable index in Unit
  TEquationRecord* Equation = nullptr;
  std::int32_t Routine = 0;  // RoutineTable index of a routine statement
};

// The window's content, prepared from the problem and drawn on any target.
class TDebugLayout {
 public:
  // Prepares the lists of the mode for the unit (the main program when null).
  void Prepare(int mode, TModuleRecord* unit);
  // Draws the lines between the content pixels top and top + height (everything for height < 0).
  void Draw(TCanvas& target, std::int32_t top = 0, std::int32_t height = -1) const;
  // The hit on a display line, or null.
  const TDebugHit* HitAt(std::int32_t line) const;
  // True while the problem the lists were made from is still the compiled problem.
  bool Current() const;
  // The lines as drawn (the pieces of each line joined), through the recording target.
  std::vector<std::string> Listing() const;

  int Mode = 0;
  TModuleRecord* Unit = nullptr;
  std::int32_t CharWidth = 8;
  std::int32_t LineHeight = 16;
  std::vector<TDebugText> Texts;
  std::vector<TDebugHit> Hits;
  std::int32_t LineCount = 0;
  std::int32_t WidestColumn = 0;
  // The line of the closing sentence (0: none) and the area of its word Residuals in content pixels,
  // kept by the last drawing.
  std::int32_t ResidualsLine = 0;
  mutable TRect ResidualsLink;
  TCountDiagnosis Diagnosis;

 private:
  void Add(std::int32_t line, std::int32_t column, std::int32_t kind, const std::string& text, bool continues = false);
  void PrepareCount();
  void PrepareConstrained();
  void PrepareUnits();
  const void* signature_ = nullptr;
  const void* firstEquation_ = nullptr;
};

// Remembered place and size of the Debug window.
inline QSize DebugFormSize{620, 300};
inline QPoint DebugFormPlace{30, 60};

class TDebugForm;

using TDebugView = TListView<TDebugForm>;

class TDebugForm : public shell::TGForm {
  Q_OBJECT
 public:
  explicit TDebugForm(QMdiArea* area);
  ~TDebugForm() override;

  // Sets the mode and the unit, prepares the lists and repaints (the caption follows the mode).
  void Open(int mode, TModuleRecord* unit);
  TDebugLayout& Layout() { return layout_; }
  TDebugView* View() const { return view_; }
  QMenu* UnitCheckPopUp() const { return unitCheckPopUp_; }
  QMenu* ConstrainedPopup() const { return constrainedPopup_; }

  void FormActivate();
  void FormPaint(QPainter& painter);
  // A click at a point of the view (viewport coordinates).
  void FormMouseDown(int x, int y);
  void FormKeyDown(int key);
  void FormMouseWheel(int delta);
  // The pop-up commands on the equation of the last click.
  void JumptoEquationsWindow1Click();
  void SetVariableUnits1Click();
  void Dontcheckthisequation1Click();

  // What the window asks of its owner: its release once it has been closed, and the Residuals window
  // (the word Residuals of the count diagnosis).
  std::function<void()> OnClosed;
  // The Variable Information dialog of the program (set by the main window); the variable lines and the
  // Set Variable Units command of a main-program equation open it.
  static inline std::function<void()> VariableInformationCommand;
  // Variable Information for one equation (set by the main window): the variables given (numbers in the
  // unit, each once) of that program unit only.
  static inline std::function<void(TModuleRecord* unit, const std::vector<std::int32_t>& variables)> EquationVariableInformation;
  std::function<void()> OnShowResiduals;

  // The hit of the last click (the pop-up commands act on it).
  TDebugHit Clicked;
  // Tests answer the pop-up menus without showing them: the menu that would open.
  QMenu* MenuToOpen = nullptr;
  bool ShowMenus = true;

 protected:
  // Closing the frame releases the window (the frames of the other windows only hide).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateScrollRanges();
  void OpenMenu(QMenu* menu, int x, int y);
  TDebugLayout layout_;
  TDebugView* view_;
  QMenu* unitCheckPopUp_;
  QMenu* constrainedPopup_;
};

// Shows the variable in the Equations window at a source line: the name as a whole word from the start
// of that line, else the whole line.
void ShowVariableInEquations(const std::string& name, std::int32_t line);
// Selects an equation's text in the Equations window and brings that window to the front.
void SelectEquationInEquations(const TEquationRecord& equation);
// A command whose dialog is not built yet: the message naming it.
void ReportMissing(const std::string& what);
// Opens the program's Variable Information dialog (what the main window set), or says it is missing.
void OpenVariableInformation();
// The program unit whose equation list holds the equation; nullptr when none does.
TModuleRecord* UnitOfEquation(const TEquationRecord* equation);
// Variable Information for one equation: its own variables, each once, of its own program unit.
void OpenEquationVariableInformation(const TEquationRecord& equation);

}  // namespace qor::debug
