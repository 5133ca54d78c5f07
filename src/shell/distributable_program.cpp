#include "shell/distributable_program.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <utility>

#include "commands/program_mode.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/services.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/write_targets.h"
#include "driver/window_services.h"
#include "files/distributable.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "platform/widgets/gform.h"
#include "plots/plot_window.h"
#include "shell/command_actions.h"
#include "shell/distributable_dialog.h"
#include "shell/equation_form.h"
#include "shell/help_commands.h"
#include "shell/main_window.h"
#include "shell/problem_file_commands.h"

namespace fs = std::filesystem;

namespace qor::shell {

namespace {

using commands::TCommandRecord;
using commands::TCommandRequest;

// Option k of the embedded problem in use.
bool OptionOn(std::int32_t k) { return DistributableInfo.Option(k, DistributableFileIndex); }

std::size_t Slot() {
  return static_cast<std::size_t>(std::clamp<std::int16_t>(DistributableFileIndex, 1, static_cast<std::int16_t>(MaxEmbeddedFiles)) - 1);
}

// The child window of a tag in the MDI area (nullptr when it was never made).
TGForm* FindForm(QMdiArea* area, int tag) {
  if (area == nullptr) return nullptr;
  for (QMdiSubWindow* sub : area->subWindowList())
    if (auto* form = dynamic_cast<TGForm*>(sub->widget()); form != nullptr && form->Tag() == tag) return form;
  return nullptr;
}

template <class F>
void Amend(commands::TCommandRegistry& registry, const std::string& id, F change) {
  const TCommandRecord* existing = registry.Find(id);
  if (existing == nullptr) return;
  TCommandRecord r = *existing;
  change(r);
  registry.Register(std::move(r));
}

// In a distributable program the command runs only while allowed() holds: its menu item is off, and a
// shortcut or a macro line that reaches it finds it refusing.
void Guard(commands::TCommandRegistry& registry, const std::string& id, std::function<bool()> allowed) {
  Amend(registry, id, [&](TCommandRecord& r) {
    r.Enabled = [enabled = r.Enabled, allowed] { return (!DistributableMode || allowed()) && (!enabled || enabled()); };
    if (r.Trigger)
      r.Trigger = [trigger = r.Trigger, allowed] {
        if (!DistributableMode || allowed()) trigger();
      };
    if (r.Run)
      r.Run = [run = r.Run, allowed](const TCommandRequest& q) {
        return !DistributableMode || allowed() ? run(q) : commands::TCommandOutcome::Refused();
      };
  });
}

// The Help menu's item of the embedded problem's help file follows the problem in use.
void UpdateHelpItem(TQOR_D& window) {
  QAction* item = MenuAction(*window.menuBar(), "Help.EmbeddedHelp");
  if (item == nullptr) return;
  std::string text = DistributableInfo.EmbeddedMenuText[Slot()];
  if (const std::size_t cut = text.find_last_of('\\'); cut != std::string::npos) text.erase(0, cut + 1);
  item->setText(platform::FromWindows1252("Help for " + text));
  item->setVisible(!DistributableInfo.EmbeddedHelp[Slot()].empty());
}

// The Tables menu is offered by option 6, or by option 8 for its Open Lookup Table; the Plots menu by
// option 7.
void EnableMenusByOptions(TQOR_D& window) {
  for (QAction* top : window.menuBar()->actions()) {
    const QString title = top->text().remove(QLatin1Char('&'));
    if (title == QLatin1String("Tables"))
      top->setEnabled(OptionOn(OptionTableMenu) || OptionOn(OptionLookupTable));
    else if (title == QLatin1String("Plots"))
      top->setEnabled(OptionOn(OptionPlotMenu));
  }
}

// Reads the embedded problem in use and arranges the windows by its options.
void ReadEmbeddedProblem(TQOR_D& window) {
  TEquationForm& equations = *window.Equations();
  equations.Memo()->Suppress = true;
  const TResult read = OpenEmbeddedProblem();
  equations.Memo()->Suppress = false;
  if (!read) ShowMessageBox(read.Failure.Text, MsgError, true);
  ErrorNumber = 0;
  // The problem stands beside the program: what its equations write by a relative name goes there.
  TProblemFileCommands& problem = window.ProblemFile();
  problem.FileName = (fs::path(DistributableProgramFile).parent_path() / DistributableInfo.EmbeddedName[Slot()]).string();
  SetProblemFolderOf(problem.FileName);
  // The file read is the program's own: its folder goes to the search path, where the problem's lookup
  // files and other files it names are found (as for any problem file read).
  AddSearchDirectory(fs::path(DistributableProgramFile).parent_path().string());
  QApplication::setApplicationDisplayName(platform::FromWindows1252(DistributableTitle(DistributableProgramFile)));
  equations.Show();
  equations.BringToFront();
  if (OptionOn(OptionDiagramForemost)) window.RunCommand("Windows.Diagram");
  if (!OptionOn(OptionEquationsVisible)) equations.Hide();
  if (!OptionOn(OptionFormattedVisible))
    if (TGForm* formatted = FindForm(window.Area(), TagFormatted)) formatted->Hide();
  equations.Memo()->setReadOnly(OptionOn(OptionEquationsReadOnly));
  if (OptionOn(OptionMaximizeWindows))
    if (QMdiSubWindow* front = window.Area()->activeSubWindow(); front != nullptr && front->isVisible()) front->showMaximized();
  UpdateHelpItem(window);
  EnableMenusByOptions(window);
  ProblemUnchanged = true;
  window.SetCaption(problem.FileName);
  equations.Memo()->document()->clearUndoRedoStacks();
}

void ShowSplashBox(QWidget* parent) {
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setWindowTitle(QStringLiteral(" "));
  QString lines;
  for (const std::string& line : DistributableInfo.SplashLines)
    lines += QStringLiteral("<p align=center>%1</p>").arg(platform::FromWindows1252(line).toHtmlEscaped());
  box.setTextFormat(Qt::RichText);
  box.setText(QStringLiteral("<p align=center><font color=red size=+3><b><i>%1</i></b></font></p>%2"
                             "<p align=center>%3 - Distributable Program</p>")
                  .arg(platform::FromWindows1252(DistributableTitle(DistributableProgramFile)).toHtmlEscaped(), lines,
                       AboutVersionLine()));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

}  // namespace

void ShowStartupMessage() {
  if (!DistributableInfo.ShowStartupMsg) return;
  platform::MessageBoxRequest request;
  request.text = DistributableInfo.StartupText;
  request.icon = platform::MessageIcon::Information;
  request.caption = fs::path(DistributableProgramFile).filename().string();
  request.buttons = platform::ButtonOK;
  platform::Services& services = platform::CurrentServices();
  if (services.showMessageBox) services.showMessageBox(request);
}

bool ShowEmbeddedHelp() {
  std::string path = DistributableInfo.EmbeddedHelp[Slot()];
  if (path.rfind("..\\", 0) == 0 || path.rfind("../", 0) == 0)
    path = fs::path(DistributableProgramFile).parent_path().string() + path.substr(2);
  for (char& c : path)
    if (c == '\\') c = '/';
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) {
    SetError(msg::FileNotFound, path);
    ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgWarning, true);
    ErrorNumber = 0;
    return false;
  }
  platform::Services& services = platform::CurrentServices();
  if (services.openDocument && services.openDocument(path)) return true;
  // the desktop could not open it: the user is told, never left with a click that did nothing
  ShowMessageBox(DiagnosticOf(msg::HelpFileNotShown, path).Text, MsgError, true);
  ErrorNumber = 0;
  return false;
}

void StartDistributableProgram(TQOR_D& window, int variant, bool silent) {
  if (!silent) ShowStartupMessage();
  DistributableFileIndex = static_cast<std::int16_t>(variant);
  ReadEmbeddedProblem(window);
}

bool SwitchEmbeddedProblem(TQOR_D& window, int m) {
  if (!DistributableMode || m < 1 || m > DistributableInfo.FileCount) return false;
  DistributableFileIndex = static_cast<std::int16_t>(m);
  ReadEmbeddedProblem(window);
  if (!OptionOn(OptionPlotMenu))
    if (plots::TPlotForm* plot = plots::PlotWindow(); plot != nullptr && plot->Frame() != nullptr) plot->Frame()->hide();
  if (!ControlKeyHeld()) {
    window.ProblemFile().DiagramUpdate();
    // errors show at the next Check or Solve
    const commands::TProgramModeScope silent(commands::TProgramModeScope::TFlag::Silent, true);
    CheckEquationsIfChanged(commands::ProgramRunMode(), false);
    ErrorNumber = 0;
  }
  window.Equations()->Memo()->document()->clearUndoRedoStacks();
  return true;
}

void RegisterDistributableCommands(commands::TCommandRegistry& registry, TQOR_D& window) {
  TQOR_D* w = &window;
  Amend(registry, "File.MakeDistributable", [w](TCommandRecord& r) {
    r.Trigger = [w] { RunMakeDistributable(*w); };
    r.Run = [w](const TCommandRequest&) { return commands::PendingOutcome(RunMakeDistributable(*w)); };
  });

  const auto never = [] { return false; };
  for (const char* id : {"File.New", "File.Open", "File.Merge", "File.Save", "File.SaveAs", "File.LoadLibrary",
                         "File.MakeDistributable", "File.MakeMacro", "File.LatexReport", "Tables.NewParametric",
                         "Tables.RetrieveParametric", "Tables.StoreParametric", "Tables.DeleteParametric",
                         "Tables.InsertDeleteVars", "Tables.InsertDeleteRuns", "Tables.NewLookup",
                         "Tables.InsertDeleteLookupRows", "Tables.InsertDeleteLookupCols", "Tables.DeleteLookup",
                         "Tables.LinearRegression"})
    Guard(registry, id, never);
  std::vector<std::string> ids;
  for (const TCommandRecord& r : registry.Records()) ids.push_back(r.Id);
  for (const std::string& id : ids) {
    if (id.rfind("Options.", 0) == 0) Guard(registry, id, never);
    if (id.rfind("Plots.", 0) == 0) Guard(registry, id, [] { return OptionOn(OptionPlotMenu); });
    if (id.rfind("Tables.", 0) == 0) {
      const bool lookup = id == "Tables.OpenLookup" || id == "Tables.SaveLookup";
      Guard(registry, id, [lookup] { return OptionOn(lookup ? OptionLookupTable : OptionTableMenu); });
    }
  }
  // Open Lookup Table is the one Tables item a distributable program offers by an option of its own.
  Amend(registry, "Tables.OpenLookup", [](TCommandRecord& r) {
    r.Enabled = [] { return !DistributableMode || OptionOn(OptionLookupTable); };
  });
  Guard(registry, "Windows.Equations", [] { return OptionOn(OptionEquationsVisible); });
  Guard(registry, "Windows.FormattedEquations", [] { return OptionOn(OptionFormattedVisible); });
  Guard(registry, "Windows.LookupTables", [] { return OptionOn(OptionLookupTable); });
  if (!DistributableMode) return;

  // The embedded problems at the end of the File menu.
  for (int n = 1; n <= DistributableInfo.FileCount; ++n) {
    TCommandRecord r;
    r.Id = "File.Embedded" + std::to_string(n);
    r.Menu = "&File";
    r.Group = "File.Embedded";
    r.Order = n;
    r.Text = "&" + std::to_string(n) + ". " + DistributableInfo.EmbeddedMenuText[static_cast<std::size_t>(n - 1)];
    r.Trigger = [w, n] { SwitchEmbeddedProblem(*w, n); };
    registry.Register(std::move(r));
  }
  // The Help menu: the embedded problem's help file, the startup message, and the About box's lines.
  bool anyHelp = false;
  for (const std::string& help : DistributableInfo.EmbeddedHelp) anyHelp = anyHelp || !help.empty();
  if (anyHelp) {
    TCommandRecord r;
    r.Id = "Help.EmbeddedHelp";
    r.Menu = "&Help";
    r.Group = "Help.Embedded";
    r.Order = 10;
    r.Text = "Help for";
    r.Trigger = [] { ShowEmbeddedHelp(); };
    registry.Register(std::move(r));
    Amend(registry, "Help.Index", [](TCommandRecord& r) {
      r.Trigger = [index = r.Trigger] {
        if (!DistributableInfo.EmbeddedHelp[Slot()].empty()) {
          ShowEmbeddedHelp();
        } else if (index) {
          index();
        }
      };
    });
  }
  if (DistributableInfo.ShowStartupMsg) {
    TCommandRecord r;
    r.Id = "Help.StartupMessage";
    r.Menu = "&Help";
    r.Group = "Help.Embedded";
    r.Order = 20;
    r.Text = "View startup message";
    r.Trigger = [] { ShowStartupMessage(); };
    registry.Register(std::move(r));
  }
  Amend(registry, "Help.About", [w](TCommandRecord& r) { r.Trigger = [w] { ShowSplashBox(w); }; });
}

}  // namespace qor::shell
