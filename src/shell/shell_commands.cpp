// The main window's commands in the command registry: the File, Edit, Search, Calculate, Options, Tables
// and Windows menus and the tool bar buttons of the shell. Each action runs the engine's command
// (commands/) and adds what the windows show around it.
#include <QMdiArea>
#include <QPointer>
#include <QTextCursor>

#include <optional>

#include "commands/command_server_lines.h"
#include "commands/program_mode.h"
#include "commands/calculation_runs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/diagnostics.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "debug/unit_check_commands.h"
#include "diagram/diagram_buttons.h"
#include "diagram/diagram_commands.h"
#include "driver/window_services.h"
#include "diagram/diagram_editor.h"
#include "fit_dialogs/fit_commands.h"
#include "formatted/formatted_commands.h"
#include "formatted/formatted_form.h"
#include "macros/macro_commands.h"
#include "platform/text_codec.h"
#include "plot3d/plot3d_commands.h"
#include "plot_dialogs/plot_edit_commands.h"
#include "plot_dialogs/plot_setup_commands.h"
#include "plot_dialogs/property_plot_commands.h"
#include "plot_dialogs/xyz_plot_commands.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"
#include "printing/print_dialog.h"
#include "report_window/report_dialog.h"
#include "results/solution_commands.h"
#include "results/solution_form.h"
#include "settings_dialogs/save_prompts.h"
#include "settings_dialogs/settings_commands.h"
#include "shell/calculator_window.h"
#include "shell/constants_window.h"
#include "shell/distributable_program.h"
#include "shell/edit_commands.h"
#include "shell/equation_form.h"
#include "shell/help_commands.h"
#include "shell/help_window.h"
#include "shell/insert_array_dialog.h"
#include "shell/library_commands.h"
#include "shell/main_menu.h"
#include "shell/window_places.h"
#include "shell/main_window.h"
#include "shell/minmax_dialog.h"
#include "shell/modal_runner.h"
#include "shell/table_calculation_commands.h"
#include "shell/tool_commands.h"
#include "shell/uncertainty_dialogs.h"
#include "shell/unit_info_dialog.h"
#include "table_windows/table_menu_commands.h"
#include "tables/table_model.h"

namespace qor::shell {

namespace {

using commands::TCommandKind;
using commands::TCommandRecord;
using commands::TCommandRequest;

// The Solution window after a solve: its caption, and in front when it has values to show.
void ShowSolveResult(TQOR_D& w) {
  if (SolutionCurrent) {
    w.Solution()->SetCaption(QStringLiteral("Solution"));
    if (w.Solution()->VarinSolution()) w.Solution()->BringToFront();
  } else {
    w.Solution()->SetCaption(platform::FromWindows1252(MessageTextOf(msg::LastIterationValues)));
  }
}

// Runs a Solve from the windows and shows its result; hands back its outcome, or nothing when a calculation
// was already running.
std::optional<TCompileOutcome> SolveAndShow(TQOR_D& w, const TCommandRequest& request) {
  ErrorNumber = 0;
  if (w.Calculating) return std::nullopt;
  TCommandScope scope(w);
  CloseCalculator();
  w.Calculating = true;
  w.Solution()->Hide();
  // the Residuals of the problem solved before are not this solve's: the window opens again on request, and
  if (auto* residuals = w.Area()->findChild<debug::TResidualForm*>(); residuals != nullptr && residuals->Shown())
    residuals->Hide();
  // so is the Formatted Equations page, which shows the equations as they were laid out when it opened
  if (auto* formatted = w.Area()->findChild<formatted::TFormattedForm*>(); formatted != nullptr && formatted->Shown())
    formatted->Hide();
  TCompileOutcome outcome = commands::RunSolve(request);
  debug::OpenPendingDebugWindow();
  ShowSolveResult(w);
  w.Calculating = false;
  plots::RedrawPlotWindow();
  return outcome;
}

// The failure the last calculation command ended with, also when its message was shown in a box (which
// clears the pending error): a macro line of the command fails with it and stops the run.
TDiagnostic g_calculationFailure;

bool Solve(TQOR_D& w, const TCommandRequest& request) {
  const std::optional<TCompileOutcome> outcome = SolveAndShow(w, request);
  if (outcome && outcome->Failed()) g_calculationFailure = *outcome;
  // A problem with more or fewer equations than variables is told in a box that offers the Debug window;
  // whatever the answer, nothing was solved, and a line that asked for the solve (a macro window's run)
  // fails with it rather than go on with the guesses.
  if (outcome && !outcome->Failed() && outcome->DegreesOfFreedom != 0 && !SolutionCurrent)
    g_calculationFailure = TextDiagnostic(
        "The problem" + MessageTextOf(outcome->DegreesOfFreedom > 0 ? msg::UnderspecifiedCannotSolved : msg::OverspecifiedCannotSolved));
  return outcome.has_value();
}

bool SolveTable(TQOR_D& w, const TCommandRequest& request) {
  if (TableForm(TableParametric) == nullptr) {
    MessageParams[1] = "Parametric";
    ErrorNumber = msg::TableExistUseCommand;
    ShowMessageBox(MessageTextOf(msg::TableExistUseCommand), MsgError, true);
    ErrorNumber = 0;
    return false;
  }
  if (w.Calculating) return false;
  TCommandScope scope(w);
  CloseCalculator();
  w.Calculating = true;
  const TTableRunOutcome outcome = commands::RunSolveTableRequest(request);
  ErrorNumber = 0;
  w.Calculating = false;
  // a scripted run (macro, command server) asks nothing: the box would wait for an answer
  if (!commands::ProgramMode().Silent && debug::HasUnitErrors()) ShowMessageBox(MessageTextOf(msg::OneMorePotentialUnit), MsgWarning, true);
  ErrorNumber = 0;
  // the failure stays the command's error: a macro line stops at it, a server request answers with it
  return commands::KeepTableRunFailure(outcome);
}

bool Check(TQOR_D& w, const TCommandRequest& request) {
  if (w.Calculating) return false;
  TCommandScope scope(w);
  CloseCalculator();
  w.Calculating = true;
  w.Equations()->ChangeHandled = false;
  w.Equations()->EquationsChanged();
  const TCompileOutcome checked = commands::RunCheck(request);
  debug::OpenPendingDebugWindow();
  w.Calculating = false;
  table_windows::RenameParametricColumns();
  return commands::CheckOutcome(checked).Ok;
}

bool MinMax(TQOR_D& w, const TCommandRequest& request) {
  ErrorNumber = 0;
  if (w.Calculating) return false;
  CloseCalculator();
  w.Calculating = true;
  w.Solution()->Hide();
  LastMinMaxChoice().reset();
  if (const TCompileOutcome searched = commands::RunMinMax(request); searched.Failed()) g_calculationFailure = searched;
  if (LastMinMaxChoice())
    if (const auto line = commands::MacroLineOf(*LastMinMaxChoice())) RecordMacroLine(*line);
  ShowSolveResult(w);
  w.Calculating = false;
  return true;
}

bool Uncertainty(TQOR_D& w, const TCommandRequest& request) {
  ErrorNumber = 0;
  if (w.Calculating || MainModule == nullptr) return false;
  CloseCalculator();
  w.Calculating = true;
  // the propagation runs from the dialog, after the compile
  const commands::TCalculationScope calculating;
  w.Solution()->Hide();
  const TCompileOutcome compiled = commands::CompileForUncertainty(request);
  if (ErrorNumber <= 0 && compiled.DegreesOfFreedom == 0 && RunUncertaintyDialog(&w)) {
    const TVariableInfo* result = MainModule->Variable(UncertaintySettings.CalculatedVar);
    const std::string name = result != nullptr ? result->Name : std::string();
    // Shown first: its activation sets the plain caption, which this one replaces.
    if (w.Solution()->VarinSolution()) w.Solution()->BringToFront();
    w.Solution()->SetCaption(platform::FromWindows1252(MessageTextOf(msg::ResultsUncertaintyAnalysis) + name));
  }
  // The window shows the uncertainty table until the next Solve clears the note of a propagation's results.
  w.Calculating = false;
  return true;
}

// Where a merge from a request inserts: without a position a line break goes at the end of the
// Equations text and the file after it; a position beyond the text adds a line break and then counts
// as 0, as a position below 0 does.
void PlaceMergeCaret(TQOR_D& w, std::optional<std::int64_t> position) {
  TOwnerDrawMemo& memo = *w.Equations()->Memo();
  QTextCursor cursor = memo.textCursor();
  const auto appendBreak = [&memo, &cursor] {
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n"));
  };
  std::int64_t at = 0;
  if (!position) {
    appendBreak();
    at = memo.document()->characterCount() - 1;
  } else {
    at = *position;
    if (at > memo.document()->characterCount() - 1) appendBreak();
    if (at < 0 || at > memo.document()->characterCount() - 1) at = 0;
  }
  cursor.setPosition(static_cast<int>(at));
  memo.setTextCursor(cursor);
}

// A request's Silent for the problem-file commands: no questions while it runs.
class TSilent {
 public:
  explicit TSilent(bool silent) : scope_(commands::TProgramModeScope::SilentIf(silent)) {}

 private:
  commands::TProgramModeScope scope_;
};

// A request of another program that found the problem's changes not saved replaces it only once they
// are saved.
bool KeepsUnsavedEdits() {
  return commands::ServerRequestFoundUnsavedEdits() && !ProblemUnchanged;
}

// A command's record with its menu item: the menu, the group in it, the order within the group, the text
// and the key. Without a menu the command has no item (a tool button only).
TCommandRecord Record(std::string id, std::string menu = {}, std::string group = {}, int order = 0,
                      std::string text = {}, std::string shortcut = {}) {
  TCommandRecord record;
  record.Id = std::move(id);
  record.Menu = std::move(menu);
  record.Group = std::move(group);
  record.Order = order;
  record.Text = std::move(text);
  record.Shortcut = std::move(shortcut);
  return record;
}

// The rule the menu item and the tool button show; a shortcut, a button or a macro line still reaches the
// command, which refuses by itself with its own message where it cannot run.
void Rule(TCommandRecord& record, std::function<bool()> enabled) {
  record.Enabled = std::move(enabled);
  record.EnabledWhileMenuOpen = true;
}

bool NotDistributable() { return !DistributableMode; }

bool HasVariables() {
  const TModuleRecord* unit = UnitOfLastCalculation();
  return unit != nullptr && unit->VariableCount > 0;
}

void Button(TCommandRecord& record, const char* name, const char* hint, const char* label, const char* group) {
  record.ButtonName = name;
  record.Hint = hint;
  record.ButtonLabel = label;
  record.ButtonGroup = group;
}

}  // namespace

void RegisterShellCommands(commands::TCommandRegistry& registry, TQOR_D& window) {
  TQOR_D* w = &window;
  DeclareMainMenus(registry);
  const auto add = [&registry](TCommandRecord record) { registry.Register(std::move(record)); };

  // ---- File ----
  {
    TCommandRecord r = Record("File.New", "&File", "File.Open", 20, "&New", "Ctrl+N");
    r.Kind = TCommandKind::New;
    Rule(r, NotDistributable);
    r.Trigger = [w] { w->ProblemFile().New(); };
    r.Run = [w](const TCommandRequest& q) {
      TSilent silent(q.Silent);
      if (KeepsUnsavedEdits()) return commands::RefusalToDiscardEdits("NEW");
      w->ProblemFile().New();
      return commands::PendingOutcome();
    };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("File.Open", "&File", "File.Open", 10, "&Open", "Ctrl+O");
    r.Kind = TCommandKind::Open;
    Button(r, "OpenButton", "Open", "Op", "file");
    Rule(r, NotDistributable);
    r.Trigger = [w] { w->ProblemFile().Open(); };
    r.Run = [w](const TCommandRequest& q) {
      TSilent silent(q.Silent);
      if (q.File.empty()) {
        w->ProblemFile().Open();
        return commands::PendingOutcome();
      }
      if (KeepsUnsavedEdits()) return commands::RefusalToDiscardEdits(q.File);
      if (!commands::ProgramMode().Silent && !w->ProblemFile().CanClear()) return commands::TCommandOutcome::Refused();
      SolutionCurrent = false;
      // a file refused or read only in part stops the macro or request that opened it
      if (!w->ProblemFile().OpenChosenFile(q.File)) return commands::TCommandOutcome::Of(w->ProblemFile().ReadFailure);
      return commands::PendingOutcome();
    };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("File.Merge", "&File", "File.Open", 30, "&Merge");
    r.Kind = TCommandKind::Merge;
    Rule(r, NotDistributable);
    r.Trigger = [w] { w->ProblemFile().Merge(); };
    r.Run = [w](const TCommandRequest& q) {
      TSilent silent(q.Silent);
      if (q.File.empty()) {
        w->ProblemFile().Merge();
        return commands::PendingOutcome();
      }
      PlaceMergeCaret(*w, q.Position);
      if (!w->ProblemFile().MergeChosenFile(q.File)) return commands::TCommandOutcome::Of(w->ProblemFile().ReadFailure);
      return commands::PendingOutcome();
    };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("File.Save", "&File", "File.Open", 40, "&Save", "Ctrl+S");
    r.Kind = TCommandKind::Save;
    Button(r, "SaveButton1", "Save file", "Sv", "file");
    Rule(r, NotDistributable);
    r.Checked = [] { return ProblemUnchanged; };
    // the item marks a problem without changes; the button is off then, with nothing to save
    r.ButtonEnabled = [] { return !ProblemUnchanged && NotDistributable(); };
    r.Trigger = [w] { w->ProblemFile().Save(); };
    r.Run = [w](const TCommandRequest& q) {
      TSilent silent(q.Silent);
      return commands::PendingOutcome(q.File.empty() ? w->ProblemFile().Save() : w->ProblemFile().SaveAsFile(q.File));
    };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("File.SaveAs", "&File", "File.Open", 50, "Save &As...");
    r.Kind = TCommandKind::SaveAs;
    Rule(r, NotDistributable);
    r.Trigger = [w] { w->ProblemFile().SaveAs(); };
    r.Run = [w](const TCommandRequest& q) {
      TSilent silent(q.Silent);
      return commands::PendingOutcome(q.File.empty() ? w->ProblemFile().SaveAs() : w->ProblemFile().SaveAsFile(q.File));
    };
    add(std::move(r));
  }
  // the distributable program's commands give it its action
  {
    TCommandRecord r = Record("File.MakeDistributable", "&File", "File.Program", 10, "Make Distributable Program");
    Rule(r, [] { return !DistributableMode && !RecordingMacro; });
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("File.LatexReport", "&File", "File.Report", 10, "Create LaTeX/PDF Report");
    Rule(r, NotDistributable);
    r.Trigger = [w] { RunCreateLatexReportCommand(w, w->ProblemFile().FileName, &w->Solution()->Layout()); };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("File.Exit", "&File", "File.Exit", 10, "E&xit", "Ctrl+Q");
    r.Trigger = [w] { w->ProblemFile().Exit(); };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("File.Print", "&File", "File.Print", 10, "&Print", "Ctrl+P");
    Button(r, "Printbutton1", "Print", "Pr", "file");
    r.Trigger = [w] { w->RunCommand("File.PrintDialog"); };
    add(std::move(r));
  }

  // ---- Edit ----
  RegisterEditCommands(registry, {window.Equations(), [w] { return w->Solution(); }, window.Area(), [w] { return w->focusWidget(); },
                                  [w] { return w->ActiveChildTag(); }, [w] { return w->FocusChildTag(); }});

  // ---- Search ----
  const auto searchable = [w] {
    const int tag = w->ActiveChildTag();
    return !w->Calculating && (tag == TagEquations || tag == TagResiduals);
  };
  {
    TCommandRecord r = Record("Search.Find", "&Search", "Search.Find", 10, "&Find...", "F10");
    Rule(r, searchable);
    r.Trigger = [w] { w->Search().Find(); };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Search.Replace", "&Search", "Search.Find", 20, "&Replace...", "F11");
    Rule(r, [w] { return !w->Calculating && w->ActiveChildTag() == TagEquations; });
    r.Trigger = [w] { w->Search().Replace(); };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Search.Next", "&Search", "Search.Find", 30, "&Next", "F12");
    Rule(r, searchable);
    r.Trigger = [w] { w->Search().Next(); };
    add(std::move(r));
  }

  // ---- Calculate ----
  const auto request = [](TCommandKind kind) {
    TCommandRequest q;
    q.Kind = kind;
    return q;
  };
  const auto calculation = [&](const char* id, int order, const char* text, const char* shortcut, TCommandKind kind,
                               bool (*run)(TQOR_D&, const TCommandRequest&)) {
    TCommandRecord r = Record(id, "&Calculate", "Calculate.Solve", order, text, shortcut);
    r.Kind = kind;
    // the values a calculation leaves show at once in the plots' variable text items
    r.Trigger = [w, run, q = request(kind)] {
      run(*w, q);
      plots::RedrawPlotWindow();
    };
    r.Run = [w, run](const TCommandRequest& q) {
      g_calculationFailure = {};
      const bool done = run(*w, q);
      plots::RedrawPlotWindow();
      const commands::TCommandOutcome outcome = commands::PendingOutcome(done);
      // a failure whose box the user has seen (the macro window) still fails the line
      if (outcome.Ok && g_calculationFailure.Failed()) return commands::TCommandOutcome::Of(g_calculationFailure);
      return outcome;
    };
    return r;
  };
  {
    TCommandRecord r = calculation("Calculate.Check", 10, "Chec&k/Format", "Ctrl+K", TCommandKind::Check, &Check);
    Button(r, "CheckButton1", "Check Equations", "Chk", "calc");
    add(std::move(r));
  }
  {
    TCommandRecord r = calculation("Calculate.Solve", 20, "&Solve", "F2", TCommandKind::Solve, &Solve);
    Button(r, "SolveButton1", "Solve", "=", "calc");
    // The user's Solve while a macro is recorded asks where the replay is to save the results (a
    // played SOLVE line asks nothing).
    r.Trigger = [w, q = request(TCommandKind::Solve)] {
      const std::optional<TCompileOutcome> solved = SolveAndShow(*w, q);
      if (solved && solved->Result <= 0 && SolutionCurrent)
        settings_dialogs::RecordSaveResultsLine(w, MessageTextOf(msg::SaveSolutionResultsFile), "SaveSolution", RunModal);
    };
    add(std::move(r));
  }
  {
    TCommandRecord r = calculation("Calculate.SolveTable", 30, "Solve &Table", "F3", TCommandKind::SolveTable, &SolveTable);
    Button(r, "SolveTableButton1", "Solve Table", "Tb=", "calc");
    Rule(r, [] { return TableForm(TableParametric) != nullptr; });
    add(std::move(r));
  }
  {
    TCommandRecord r = calculation("Calculate.MinMax", 40, "&Min/Max", "F4", TCommandKind::MinMax, &MinMax);
    Button(r, "MinMaxButton1", "Min/Max", "Mx", "calc");
    add(std::move(r));
  }
  add(calculation("Calculate.Uncertainty", 60, "&Uncertainty Propagation", "F6", TCommandKind::Uncertainty,
                  &Uncertainty));
  {
    // the requests' commands give Reset Guesses its action
    TCommandRecord r = Record("Calculate.ResetGuesses", "&Calculate", "Calculate.Guesses", 20, "&Reset Guesses");
    Rule(r, HasVariables);
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Calculate.UpdateGuesses", "&Calculate", "Calculate.Guesses", 10, "Update &Guesses", "Ctrl+G");
    Button(r, "UpdateGuessesButton1", "Update Guesses", "UG", "calc");
    Rule(r, [] { return HasVariables() && SolutionCurrent; });
    add(std::move(r));
  }

  // ---- Options ----
  {
    TCommandRecord r = Record("Options.Constants", "&Options", "Options.Info", 40, "Co&nstants");
    r.Enabled = [] { return !Preferences.ComplexMode() && !ConstantsList.empty(); };
    r.Trigger = [w] {
      TConstantDlg dialog(w, w->Equations()->Memo());
      dialog.exec();
    };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Options.UnitConversionInfo", "&Options", "Options.Info", 30, "Unit &Conversion Info");
    Rule(r, NotDistributable);
    r.Trigger = [w] {
      TConvertInfoDlg dialog(w);
      dialog.exec();
    };
    add(std::move(r));
  }
  {
    TCommandRecord r = Record("Options.FunctionInfo", "&Options", "Options.Info", 20, "&Function Info");
    Button(r, "FunctionInfo", "Function Info", "FI", "edit");
    add(std::move(r));
  }

  // ---- Windows ----
  {
    TCommandRecord r = Record("Windows.Equations", "&Windows", "Windows.Views", 10, "&Equations", "Ctrl+E");
    Button(r, "EqnWindowButton1", "Equations Window", "Eq", "window");
    r.Trigger = [w] {
      w->Equations()->BringToFront();
      RecordMacroLine("Show EquationWindow");
    };
    add(std::move(r));
  }
  results::RegisterSolutionCommands(registry, [w]() -> results::TSolutionForm& { return *w->Solution(); }, 30);
  settings_dialogs::RegisterSettingsCommands(registry, window, RunModal, [w] {
    w->ProblemFile().ApplyPreferences();
    w->ApplySpeedbarPreference();
  }, [w] {
    // Results calculated in the units of before are not shown under the new units' names.
    w->CloseResultWindows();
  });
  macros::RegisterMacroCommands(registry, {&registry, window.Area(), [w] { return w->ProblemFile().FileName; }});
  // (the printed Equations take their styles from the preferences as each job prints)
  printing::RegisterPrintCommands(registry, w, {[w] { return w->Equations()->Memo()->Text(); }, [w] { return w->ProblemFile().FileName; }, [w] { return &w->Solution()->Layout(); }, printing::FormattedPrinter([w] { return formatted::TFormattedForm::Of(w->Area()); })});
  const auto windowItem = [&](const char* id, const char* group, int order, const char* text, const char* shortcut,
                              std::function<void()> trigger) {
    TCommandRecord r = Record(id, "&Windows", group, order, text, shortcut);
    r.Trigger = std::move(trigger);
    return r;
  };
  {
    TCommandRecord r =
        windowItem("Windows.Residuals", "Windows.Views", 50, "&Residuals", "Ctrl+R", [] { debug::ShowResidualsWindow(); });
    Button(r, "ResButton", "Residuals Window", "Rs", "window");
    Rule(r, [] { return debug::ResidualsShowable(); });
    add(std::move(r));
  }
  add(windowItem("Windows.Calculator", "Windows.Calculator", 10, "Calculator", "Ctrl+Shift+C", {}));
  {
    TCommandRecord r = windowItem("Windows.Warnings", "Windows.Messages", 20, "Warnings", "", [w] { w->ShowWarnings(); });
    Rule(r, [] { return WarningsIssued; });
    add(std::move(r));
  }
  {
    TCommandRecord r = windowItem("Windows.Debug", "Windows.Messages", 10, "De&bug Window", "Ctrl+B",
                                  [w] { w->ShowDebugWindow(0); });
    Rule(r, [] { return DebugWindowOpened; });
    add(std::move(r));
  }
  add(windowItem("Windows.Tile", "Windows.Arrange", 10, "&Tile", "", [w] { w->Area()->tileSubWindows(); }));
  add(windowItem("Windows.Cascade", "Windows.Arrange", 20, "&Cascade", "", [w] { CascadeWindows(*w->Area()); }));
  {
    TCommandRecord r = Record("Help.Index", "&Help", "Help.Help", 10, "Help &Index", "F1");
    Button(r, "HelpButton1", "Help Index", "?", "window");
    r.Trigger = [w] { ShowHelpIndex(*w); };
    add(std::move(r));
  }

  plots::RegisterPlotCommands(registry, window.Area());
  plot_dialogs::RegisterPropertyPlotCommands(registry, window.Area());
  fit_dialogs::RegisterFitCommands(registry, window.Area());
  plot_dialogs::RegisterPlotSetupCommands(registry, &window);
  plot_dialogs::RegisterPlotEditCommands(registry);
  diagram::RegisterDiagramCommands(registry, window.Area());
  // the Diagram's help files of text and HTML show in the program's help window
  diagram::ButtonServices().ShowHelpFile = [w = QPointer<QWidget>(&window)](const std::string& path,
                                                                          const std::string& title) {
    return w != nullptr && HelpWindowOf(*w).ShowFile(platform::FromWindows1252(path), platform::FromWindows1252(title));
  };
  plot_dialogs::RegisterXyzPlotCommands(registry, window.Area());
  plot3d::RegisterPlot3DCommands(registry, window.Area(),
                                 [w = &window](const QString& page) { HelpWindowOf(*w).ShowTopic(page); });

  // ---- The tool bar, left to right ----
  for (const char* id : {"File.Open", "File.Save", "File.Print"}) registry.AddToolButton(id);
  registry.AddToolButton("Edit.Cut", true);
  for (const char* id : {"Edit.Copy", "Edit.Paste"}) registry.AddToolButton(id);
  registry.AddToolButton("Options.VariableInfo", true);
  for (const char* id : {"Options.FunctionInfo", "Options.UnitSystem"}) registry.AddToolButton(id);
  registry.AddToolButton("Calculate.Check", true);
  for (const char* id : {"Calculate.Solve", "Calculate.SolveTable", "Calculate.MinMax", "Calculate.UpdateGuesses"})
    registry.AddToolButton(id);
  registry.AddToolButton("Tables.NewParametric", true);
  registry.AddToolButton("Plots.New", true);
  for (const char* id : {"Plots.Overlay", "Plots.ShowToolBar", "Plots.Property"}) registry.AddToolButton(id);
  registry.AddToolButton("Windows.Equations", true);
  for (const char* id : {"Windows.FormattedEquations", "Windows.Solution", "Windows.Residuals", "Windows.Arrays",
                         "Windows.ParametricTables", "Windows.IntegralTables", "Windows.PlotWindows",
                         "Windows.LookupTables", "Windows.Diagram"})
    registry.AddToolButton(id);
  registry.AddToolButton("Help.Index", true);
  table_windows::RegisterTableCommands(registry, window.Area(), [w] { return w->ProblemFile().FileName; });
  RegisterTableCalculationCommands(registry, window);
  RegisterLibraryCommands(registry, window);
  RegisterHelpCommands(registry, window);
  RegisterInsertArrayCommands(registry, window);
  RegisterToolCommands(registry, window);
  const auto forgetUndo = [w] { w->Equations()->Memo()->document()->clearUndoRedoStacks(); };
  debug::RegisterUnitCheckCommands(registry, {[w] { return w->Calculating; },
                                              [w](const std::function<void()>& work) {
                                                TCommandScope scope(*w);
                                                work();
                                              },
                                              [w, forgetUndo] {
                                                forgetUndo();
                                                w->Calculating = false;
                                              },
                                              [w] { w->CloseResultWindows(); }});
  settings_dialogs::RegisterVariableInfoCommand(registry, window, RunModal,
                                                [w] { return w->ProblemFile().FileName; }, forgetUndo);
  formatted::RegisterFormattedCommands(registry,
                                       {window.Area(), [w] { w->Equations()->BringToFront(); }, forgetUndo});

  diagram::RegisterDiagramEditCommands(registry);
  RegisterDistributableCommands(registry, window);
}

}  // namespace qor::shell
