// The Edit menu's commands (they act on the window in front) with the rules that enable their items and
// tool buttons, and the Search menu's Find, Replace and Next on the Equations text.
#pragma once

#include <functional>

#include "commands/command_registry.h"

class QMdiArea;
class QWidget;

namespace qor::results {
class TSolutionForm;
}
namespace qor::table_windows {
class TTableWindow;
}

namespace qor::shell {

class TEquationForm;
class TFindDialog;
class TReplaceDialog;

// Cut and Paste act on the Equations window, the plot and the table windows; Copy on these or the
// Solution window (which writes the macro line "COPY SolutionWindow"): the window that holds the focus
// (the active one when none does). A text control of a document window that holds the focus (a table
// cell being edited) is acted on in place of its window, and the calculator's text while it is shown.
struct TEditFrame {
  TEquationForm* Equations = nullptr;
  // The Solution window (made when first asked for).
  std::function<results::TSolutionForm*()> Solution;
  QMdiArea* Area = nullptr;
  // The main window's focus child (kept while another program's window is active).
  std::function<QWidget*()> FocusWidget;
  // The tag of the active document window, and of the one that holds the focus (else the active one).
  std::function<int()> ActiveTag;
  std::function<int()> FocusTag;
};
void CutCommand(const TEditFrame& frame);
void CopyCommand(const TEditFrame& frame);
void PasteCommand(const TEditFrame& frame);
// The Edit menu's commands with their tool buttons and the one rule of each that enables its item and
// its button (Undo, Cut, Copy, Paste, Delete, Select All, Comment).
void RegisterEditCommands(commands::TCommandRegistry& registry, TEditFrame frame);
// The table window in front (Parametric, Lookup, Arrays or Integral), or nullptr.
table_windows::TTableWindow* ActiveTableWindow(int activeTag);

// Find and Replace show their dialogs; Next repeats the search of the one used last.
class TSearchCommands {
 public:
  // The dialogs are reached through their getters, which make them when first asked for.
  TSearchCommands(TEquationForm& equations, std::function<TFindDialog&()> find, std::function<TReplaceDialog&()> replace)
      : equations_(equations), find_(std::move(find)), replace_(std::move(replace)) {}
  void Find();
  void Replace();
  void Next();
  bool LastSearchWasFind = false;
  bool LastSearchWasReplace = false;
  // True when the Residuals window is the active window (Find and Next then search it).
  std::function<bool()> ResidualsInFront;

 private:
  TEquationForm& equations_;
  std::function<TFindDialog&()> find_;
  std::function<TReplaceDialog&()> replace_;
};

}  // namespace qor::shell
