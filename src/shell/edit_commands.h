// The Edit menu's Cut, Copy and Paste (they act on the window in front) and the Search menu's Find,
// Replace and Next on the Equations text. shell_commands.cpp registers the commands that run them.
#pragma once

#include <functional>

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
// Solution window (which writes the macro line "COPY SolutionWindow"). activeTag is the tag of the window
// in front.
void CutCommand(int activeTag, TEquationForm& equations);
void CopyCommand(int activeTag, TEquationForm& equations, results::TSolutionForm& solution);
void PasteCommand(int activeTag, TEquationForm& equations);
// The table window in front (Parametric, Lookup, Arrays or Integral), or nullptr.
table_windows::TTableWindow* ActiveTableWindow(int activeTag);

// Find and Replace show their dialogs; Next repeats the search of the one used last.
class TSearchCommands {
 public:
  TSearchCommands(TEquationForm& equations, TFindDialog& find, TReplaceDialog& replace)
      : equations_(equations), find_(find), replace_(replace) {}
  void Find();
  void Replace();
  void Next();
  bool LastSearchWasFind = false;
  bool LastSearchWasReplace = false;
  // True when the Residuals window is the active window (Find and Next then search it).
  std::function<bool()> ResidualsInFront;

 private:
  TEquationForm& equations_;
  TFindDialog& find_;
  TReplaceDialog& replace_;
};

}  // namespace qor::shell
