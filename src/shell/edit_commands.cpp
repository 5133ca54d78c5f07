#include "shell/edit_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/problem_model.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "formatted/formatted_form.h"
#include "platform/text_codec.h"
#include "plots/plot_window.h"
#include "results/solution_export.h"
#include "results/solution_form.h"
#include "shell/calculator_window.h"
#include "shell/equation_form.h"
#include "shell/find_replace.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"

namespace qor::shell {

table_windows::TTableWindow* ActiveTableWindow(int activeTag) {
  switch (activeTag) {
    case TagParametric:
    case TagLookup:
    case TagArrays:
    case TagIntegral: return table_windows::TableWindow(TagToTableKind(activeTag), false);
    default: return nullptr;
  }
}

// While the calculator window is shown, Cut, Copy and Paste act on its text.
void CutCommand(int activeTag, TEquationForm& equations) {
  if (QPlainTextEdit* calculator = ShownCalculatorMemo()) {
    calculator->cut();
    calculator->setFocus();
    return;
  }
  if (activeTag == TagPlot) {
    if (plots::TPlotForm* form = plots::PlotWindow(); form != nullptr && form->Current() != nullptr) form->Cut();
    return;
  }
  if (table_windows::TTableWindow* table = ActiveTableWindow(activeTag)) {
    table->CutCells();
    return;
  }
  if (activeTag == TagEquations) equations.Memo()->cut();
}

void CopyCommand(int activeTag, TEquationForm& equations, results::TSolutionForm& solution) {
  if (QPlainTextEdit* calculator = ShownCalculatorMemo()) {
    calculator->copy();
    return;
  }
  switch (activeTag) {
    case TagEquations:
      equations.Memo()->copy();
      break;
    case TagSolution:
      if (solution.Shown() && results::CopySolutionWindow(solution)) RecordMacroLine("COPY SolutionWindow");
      break;
    case TagResiduals:
      // the listing as text: block, relative and absolute residual and the equation, one line each
      if (debug::TResidualForm* form = debug::ResidualsWindow(); form != nullptr && form->Shown()) form->CopytoClip();
      break;
    case TagFormatted:
      if (QMdiArea* area = equations.Frame()->mdiArea())
        if (auto* form = area->findChild<formatted::TFormattedForm*>()) form->CopytoClip();
      break;
    case TagPlot:
      // the selected text items or drawing objects, else the whole plot as a picture
      if (plots::TPlotForm* form = plots::PlotWindow(); form != nullptr && form->Current() != nullptr) form->Copy();
      break;
    default:
      // a table: the selected cells, with the column headers while Shift is held
      if (table_windows::TTableWindow* table = ActiveTableWindow(activeTag))
        table->CopyCells((QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0);
      break;
  }
}

void PasteCommand(int activeTag, TEquationForm& equations) {
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  const bool text = clip != nullptr && clip->hasText();
  if (QPlainTextEdit* calculator = ShownCalculatorMemo()) {
    if (text) calculator->paste();
    return;
  }
  if (activeTag == TagPlot) {
    // text items and objects copied from a plot, or a picture of another program
    if (plots::TPlotForm* form = plots::PlotWindow(); form != nullptr && form->Current() != nullptr) form->Paste();
    return;
  }
  if (table_windows::TTableWindow* table = ActiveTableWindow(activeTag)) {
    if (text && !DistributableMode) table->PasteCells();
    return;
  }
  if (activeTag != TagEquations) return;
  if (text) equations.Memo()->paste();
}

void TSearchCommands::Find() {
  find_.CallerTag = ResidualsInFront && ResidualsInFront() ? TagResiduals : TagEquations;
  find_.Activate();
  find_.exec();
  LastSearchWasFind = true;
  LastSearchWasReplace = false;
}

void TSearchCommands::Replace() {
  LastSearchWasFind = false;
  LastSearchWasReplace = true;
  replace_.Activate();
  replace_.exec();
}

void TSearchCommands::Next() {
  TOwnerDrawMemo& memo = *equations_.Memo();
  QTextCursor c = memo.textCursor();
  if (c.hasSelection()) {
    const int end = c.selectionEnd();
    c.setPosition(c.selectionStart() + 1);
    c.setPosition(end, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
  }
  if (LastSearchWasFind && find_.CallerTag == TagResiduals && debug::ResidualsWindow() != nullptr) {
    debug::ResidualsWindow()->Find(platform::ToWindows1252(find_.FindText), true, (find_.Options & FindMatchCase) != 0,
                                   (find_.Options & FindWholeWord) != 0);
  } else if (LastSearchWasFind) {
    FindInEquations(equations_, find_.FindText, find_.Options);
  } else if (LastSearchWasReplace) {
    // Next after a Replace selects the next match (it replaces nothing)
    FindInEquations(equations_, replace_.FindText, replace_.Options);
  }
}

}  // namespace qor::shell
