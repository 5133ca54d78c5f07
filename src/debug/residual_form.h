// The Residuals window: every equation of the solved problem in the order the solver worked through it,
// with block number, relative and absolute residual, unit-check state and the text with the variables
// each block determines in bold. The lines are made once per activation and only the visible ones are
// painted. A click on an equation opens a pop-up menu (go to the equation, check its units, switch its
// unit check); Find, Copy as text, the scrolling keys and the wheel work on the list.
#pragma once

#include <QAbstractScrollArea>

#include <cstdint>
#include <string>
#include <vector>

#include "debug/list_view.h"
#include "driver/residual_listing.h"
#include "driver/models/result_fonts.h"
#include "platform/widgets/gform.h"

class QMenu;

namespace qor::results {
class TPrintJob;
}

namespace qor::debug {

// One display line (line n of the window is entry n - 1).
struct TResidualLine {
  enum TKind { Blank, Summary, Headings, Equation, Note } Kind = Blank;
  std::string Text;  // the summary, the note, or the decorated equation text
  std::int32_t NoteKind = 4;  // colour kind of a note (4 green, 2 red)
  TResidualEntry Entry;
};

class TResidualLayout {
 public:
  // Makes the lines from the compiled problem.
  void Build();
  void Clear();
  // Draws the lines between the content pixels top and top + height (everything for height < 0);
  // foundLine is drawn on yellow.
  void Draw(TCanvas& target, std::int32_t top, std::int32_t height, std::int32_t foundLine, bool color);
  // The equation drawn on display line n (from 1), or null.
  TEquationRecord* EquationAt(std::int32_t line) const;
  // Text of each display line as Find searches it (chr(1) for lines without an equation).
  std::vector<std::string> LineTexts() const;
  // The copy text: block, relative residual, residual and stored text, TAB-separated, one line each.
  std::string CopyText() const;
  bool Current() const;
  // Draws one line at (x0, y) with columns charWidth wide, the first at column left; the x reached by
  // an equation's text (from x0), else 0.
  std::int32_t DrawLine(TCanvas& target, const TResidualLine& line, std::int32_t x0, std::int32_t y,
                        std::int32_t charWidth, std::int32_t left, bool found, bool color) const;
  // Prints the lines into an open job, one job line each, from the next line on.
  void Print(results::TPrintJob& job) const;
  // The lines as drawn (the pieces of each line joined), through the recording target.
  std::vector<std::string> Listing();

  std::vector<TResidualLine> Lines;
  std::int32_t CharWidth = 8;
  std::int32_t LineHeight = 16;
  std::int32_t TopOffset = 5;
  std::int32_t MaxColumns = 10;
  bool UnitColumn = false;

 private:
  const void* signature_ = nullptr;
  const void* firstEquation_ = nullptr;
};

class TResidualForm;

using TResidualView = TListView<TResidualForm>;

class TResidualForm : public shell::TGForm {
  Q_OBJECT
 public:
  explicit TResidualForm(QMdiArea* area);

  TResidualLayout& Layout() { return layout_; }
  TResidualView* View() const { return view_; }
  QMenu* PopupMenu1() const { return popup_; }

  // The lines made again from the problem (the unit checks are made again) and repainted.
  void Refresh();
  // Cleared (the problem was reset).
  void ResetWindow();
  void FormActivate();
  void FormPaint(QPainter& painter);
  void FormMouseDown(int x, int y);
  void FormKeyDown(int key);
  void FormMouseWheel(int delta);
  void JumptoEqns();
  void CheckUnits();
  void IgnoreUnitConversionErrors1Click();
  // Searches the lines from the last match (continue) or from the top; false (with a beep) when not found.
  bool Find(const std::string& text, bool continueSearch, bool matchCase, bool wholeWord);
  void CopytoClip();

  TEquationRecord* SelectedEquation = nullptr;
  std::int32_t FoundLine = 0;
  // Tests answer the pop-up menu without showing it: true when it would have opened.
  bool MenuOpened = false;
  bool ShowMenus = true;

 private:
  void UpdateScrollRanges();
  bool SelectedInProblem() const;
  TResidualLayout layout_;
  TResidualView* view_;
  QMenu* popup_;
  QAction* checkUnitsItem_;
  QAction* switchItem_;
};

}  // namespace qor::debug
