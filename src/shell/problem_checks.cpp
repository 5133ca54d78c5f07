// The problem file's silent checks after a file is read: the Diagram update, the check compile after an
// open and the no-unit-check comment applied to the equations it names. Neither check runs a routine of
// a user's library: a routine that never returns must not keep a file from opening.
#include <cstdlib>

#include <QTextCursor>

#include "commands/program_mode.h"
#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "core/solver_interface.h"
#include "driver/window_services.h"
#include "shell/equation_form.h"
#include "shell/problem_file_commands.h"

namespace qor::shell {

void TProblemFileCommands::DiagramUpdate() {
  ErrorNumber = 0;
  EquationsChecked = false;
  UseDiagramInput = true;
  // This update never reports errors: the user sees them at the next Check or Solve.
  const commands::TProgramModeScope silent(commands::TProgramModeScope::TFlag::Silent, true);
  struct TFinally {
    TEquationForm& equations;
    ~TFinally() {
      equations.Memo()->document()->clearUndoRedoStacks();
      if (ErrorNumber > 0) EquationsChecked = false;
      ErrorNumber = 0;
    }
  } finally{*frame_.Equations};
  const TUserRoutinesHold held;
  const TRunMode mode = commands::ProgramRunMode();
  CheckEquationsForDiagramUpdate(mode);
  if (ErrorNumber <= 0 && MainModule != nullptr) SolverInterface().SolveSingleEquations(*MainModule, false, mode);
}

void TProblemFileCommands::FixNoUnitCheckInfo() {
  TOwnerDrawMemo* memo = frame_.Equations->Memo();
  memo->SetDrawingFrozen(true);
  std::vector<std::int32_t> lines = std::move(NoUnitCheckLines);
  NoUnitCheckLines.clear();
  // A comment still in the text (a text file, a merge) is taken out and read the same way.
  const std::string text = memo->Text();
  if (const std::size_t at = text.find("{$NC$"); at != std::string::npos) {
    if (const std::size_t close = text.find('}', at); close != std::string::npos) {
      const std::string comment = text.substr(at, close - at + 1);
      memo->Suppress = true;
      memo->SetSelection(static_cast<std::int32_t>(at), static_cast<std::int32_t>(close - at + 1));
      QTextCursor cursor = memo->textCursor();
      cursor.removeSelectedText();
      memo->Suppress = false;
      std::string rest = comment.substr(5, comment.size() - 6);
      while (!rest.empty()) {
        const std::size_t first = rest.find_first_not_of(' ');
        if (first == std::string::npos) break;
        rest.erase(0, first);
        const std::size_t blank = rest.find(' ');
        const std::string number = rest.substr(0, std::min<std::size_t>(blank, 10));
        rest = blank == std::string::npos ? std::string() : rest.substr(blank);
        char* end = nullptr;
        const long line = std::strtol(number.c_str(), &end, 10);
        if (end != number.c_str() && *end == '\0' && line > 0) lines.push_back(static_cast<std::int32_t>(line));
      }
    }
  }
  // Every number is applied on its own: one that matches no equation does not drop the others.
  for (const std::int32_t line : lines) {
    ForEachProblemUnit([line](TModuleRecord& unit) {
      for (TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
        if (e->Line == line) e->CheckUnits = 0;
    });
  }
  // a problem read from its autosave copy differs from its file until it is saved
  ProblemUnchanged = !fromAutoSaveCopy_;
  memo->SetSelection(0, 0);
  memo->document()->setModified(false);
  memo->SetDrawingFrozen(false);
}

void TProblemFileCommands::InitialCheck() {
  ErrorNumber = 0;
  {
    const commands::TProgramModeScope silent(commands::TProgramModeScope::TFlag::Silent, true);
    const TUserRoutinesHold held;
    CheckEquationsIfChanged(commands::ProgramRunMode(), true, true);
  }
  FixNoUnitCheckInfo();
  ErrorNumber = 0;
}
}  // namespace qor::shell
