/*
 * Brings libraries into the running program, from a file dialog or from a command request that
 * names a file. Both ways end in LoadLibraries, which picks the loader by extension and stops at
 * the first failure. Success is read from the global ErrorNumber, so it is zeroed before a load
 * and carried over the cleanup that follows. The compiled equations and the check flag are dropped
 * even after a failure, because files before the failing one may already be in.
 */
#include "shell/library_commands.h"

#include <QFileDialog>

#include "commands/command_requests.h"
#include "core/external_routines.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/messages.h"
#include "core/problem_reset.h"
#include "core/substance_table.h"
#include "core/text_helpers.h"
#include "platform/text_codec.h"
#include "results/solution_form.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"

namespace qor::shell {

namespace {

// The error of ErrorNumber as a box; it is then cleared.
void ShowLoadError() {
  std::string text;
  GetMessageText(0, ErrorNumber, text);
  ShowMessageBox(text, MsgError, true);
}

void ChooseAndLoad(TQOR_D& w) {
  QFileDialog dialog(&w, QStringLiteral("Load Library"));
  dialog.setObjectName(QStringLiteral("LoadLibDlg"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters({QStringLiteral("Libraries (*.lib *.LIB *.dlf *.DLF *.dlp *.DLP *.fdl *.FDL *.dll *.DLL *.so *.SO "
                                        "*.mhe *.MHE *.idg *.IDG)"),
                         QStringLiteral("All files (*)")});
  dialog.setDirectory(QString::fromLocal8Bit(DialogStartFolder()));
  if (RunModal(dialog) != QDialog::Accepted) return;
  // The first selected file stands for the whole selection here.
  if (!dialog.selectedFiles().isEmpty()) RememberDialogChoice(platform::ToWindows1252(dialog.selectedFiles().front()));
  std::vector<std::string> files;
  for (const QString& file : dialog.selectedFiles()) files.push_back(platform::ToWindows1252(file));
  if (!files.empty()) LoadLibraries(w, files);
}

}  // namespace

bool LoadLibraries(TQOR_D& w, const std::vector<std::string>& files) {
  if (files.empty()) return false;
  // Done before the first load, so old results are marked out of date and hidden even when that
  // load fails.
  SolutionCurrent = false;
  if (results::TSolutionForm* solution = w.SolutionIfMade()) solution->Hide();
  ErrorNumber = 0;
  bool ok = true;
  for (const std::string& file : files) {
    // Recorded before the load, so the macro also holds the line of a file that then fails.
    RecordMacroLine("LoadLib " + commands::MacroFileWord(file));
    const std::string extension = UpperExtension(file);
    ErrorNumber = 0;
    // The extension is compared in upper case with its dot; whatever is not a property file goes
    // to LoadLibraryFile, also a file picked under "All files".
    if (extension == ".MHE" || extension == ".IDG") {
      RegisterPropertyFile(file);
    } else {
      LoadLibraryFile(file, false);
    }
    if (ErrorNumber > 0) {
      ShowLoadError();
      ok = false;
      break;
    }
  }
  // Keeps ErrorNumber as the loop left it, whatever the cleanup calls do to it.
  const std::int32_t error = ErrorNumber;
  ClearCompiledEquations();
  DisposeRoutines();
  EquationsChecked = false;
  ErrorNumber = error;
  TEquationForm& equations = *w.Equations();
  equations.Show();
  // A scroll area paints its text on the viewport, so the repaint is asked of that widget.
  equations.Memo()->viewport()->update();
  return ok;
}

void RegisterLibraryCommands(commands::TCommandRegistry& registry, TQOR_D& window) {
  TQOR_D* w = &window;
  const commands::TCommandRecord* existing = registry.Find("File.LoadLibrary");
  // Starting from a record already registered under this id keeps the fields that are not set
  // below.
  commands::TCommandRecord r = existing != nullptr ? *existing : commands::TCommandRecord{};
  r.Id = "File.LoadLibrary";
  r.Menu = "&File";
  r.Group = "File.Library";
  r.Order = 10;
  r.Text = "&Load Library";
  r.Enabled = [] { return !DistributableMode; };
  r.EnabledWhileMenuOpen = true;
  r.Trigger = [w] { ChooseAndLoad(*w); };
  // A request with a file skips the dialog and reports how the load went; one without a file
  // reports Done once the dialog has closed, also after a cancel.
  r.Run = [w](const commands::TCommandRequest& q) {
    if (q.File.empty()) {
      ChooseAndLoad(*w);
      return commands::TCommandOutcome::Done();
    }
    return commands::PendingOutcome(LoadLibraries(*w, {q.File}));
  };
  registry.Register(std::move(r));
}

}  // namespace qor::shell
