// The main menu's menus and the groups of each in their order, the Edit commands Undo, Delete and Select
// All, the Debug window's item, the About box, and the rules that enable and check the items each time a
// menu opens.
#include "shell/main_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/plot_records.h"
#include "core/problem_model.h"
#include "driver/window_services.h"
#include "platform/widgets/gform.h"
#include "plots/plot_window.h"
#include "results/solution_form.h"
#include "shell/calculator_window.h"
#include "shell/edit_commands.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"

namespace qor::shell {

namespace {

using commands::TCommandRecord;

// Changes a registered record in place (Register replaces the record of the same id where it stands).
template <typename F>
void Amend(commands::TCommandRegistry& registry, const std::string& id, F change) {
  const TCommandRecord* found = registry.Find(id);
  if (found == nullptr) return;
  TCommandRecord record = *found;
  change(record);
  registry.Register(std::move(record));
}

bool ClipboardHasText() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

bool HasVariables() {
  const TModuleRecord* unit = UnitOfLastCalculation();
  return unit != nullptr && unit->VariableCount > 0;
}

bool HasTable(std::int32_t kind) { return TableForm(kind) != nullptr; }

bool AnyDataTable() {
  return HasTable(TableParametric) || HasTable(TableLookup) || HasTable(TableArrays) || HasTable(TableIntegral);
}

}  // namespace

// The menus of the menu bar in their order, and the groups of each menu from top to bottom. The window
// folders register their commands into these groups with their texts, keys and order within the group.
void DeclareMainMenus(commands::TCommandRegistry& registry) {
  using commands::TMenuGroup;
  registry.DeclareMenu("&File", {{"File.Open"},
                                 {"File.Print", true},
                                 {"File.Library", true},
                                 {"File.Program", true},
                                 {"File.Report", true},
                                 {"File.Exit", true},
                                 {"File.Embedded", true}});
  registry.DeclareMenu("&Edit", {{"Edit.Undo"},
                                 {"Edit.Clipboard", true},
                                 {"Edit.Select", true},
                                 {"Edit.Array", true},
                                 {"Edit.Comment", true}});
  registry.DeclareMenu("&Search", {{"Search.Find"}});
  registry.DeclareMenu("&Options", {{"Options.Info"},
                                    {"Options.Settings", true},
                                    {"Options.Diagram", true},
                                    {"Options.Preferences", true}});
  registry.DeclareMenu("&Calculate", {{"Calculate.Solve"}, {"Calculate.Units", true}, {"Calculate.Guesses", true}});
  registry.DeclareMenu("&Tables", {{"Tables.Parametric"}, {"Tables.Lookup", true}, {"Tables.Regression", true}});
  registry.DeclareMenu("&Plots", {{"Plots.New", false, "&New Plot Window"},
                                  {"Plots.Edit"},
                                  {"Plots.ToolBar", true},
                                  {"Plots.Delete", true},
                                  {"Plots.Property", true}});
  registry.DeclareMenu("&Windows", {{"Windows.Views"},
                                    {"Windows.Messages", true},
                                    {"Windows.Arrange", true},
                                    {"Windows.Calculator", true}});
  registry.DeclareMenu("&Help", {{"Help.Help"}, {"Help.About", true}, {"Help.Embedded", true}});
}

QString AboutVersionLine() { return QStringLiteral("Version %1").arg(QString::fromStdString(ProgramVersion)); }

namespace {

void ShowAbout(QWidget* parent) {
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setWindowTitle(QStringLiteral(" "));
  box.setTextFormat(Qt::RichText);
  box.setText(QStringLiteral("<p align=center><font color=red size=+3><b><i>Qorvant</i></b></font></p>"
                             "<p align=center>%1</p>")
                  .arg(AboutVersionLine()));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

}  // namespace

void ArrangeMainMenu(commands::TCommandRegistry& registry, TQOR_D& window) {
  TQOR_D* w = &window;
  const auto tag = [w] { return w->ActiveChildTag(); };
  const auto memo = [w] { return w->Equations()->Memo(); };

  // The commands this layer builds itself.
  {
    TCommandRecord r;
    r.Id = "Edit.Undo";
    r.Menu = "&Edit";
    r.Group = "Edit.Undo";
    r.Text = "&Undo";
    r.Shortcut = "Ctrl+Z";
    r.Trigger = [w, tag, memo] {
      if (QPlainTextEdit* calculator = ShownCalculatorMemo()) {
        calculator->undo();
        calculator->setFocus();
        return;
      }
      if (table_windows::TTableWindow* table = ActiveTableWindow(tag())) {
        table->UndoLast();
        return;
      }
      switch (tag()) {
        case TagEquations: memo()->undo(); break;
        case TagSolution: w->Solution()->doUndo(); break;
        default: break;
      }
    };
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r;
    r.Id = "Edit.Delete";
    r.Menu = "&Edit";
    r.Group = "Edit.Clipboard";
    r.Order = 40;
    r.Text = "&Delete";
    r.Trigger = [tag, memo] {
      if (QPlainTextEdit* calculator = ShownCalculatorMemo()) {
        calculator->textCursor().removeSelectedText();
        return;
      }
      if (table_windows::TTableWindow* table = ActiveTableWindow(tag())) {
        table->ClearSelectedCells();
        return;
      }
      if (tag() == TagEquations) memo()->textCursor().removeSelectedText();
    };
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r;
    r.Id = "Edit.SelectAll";
    r.Menu = "&Edit";
    r.Group = "Edit.Select";
    r.Text = "Select &All";
    r.Shortcut = "Ctrl+A";
    r.Trigger = [w, tag, memo] {
      if (QPlainTextEdit* calculator = ShownCalculatorMemo()) {
        calculator->selectAll();
        calculator->setFocus();
        return;
      }
      if (table_windows::TTableWindow* table = ActiveTableWindow(tag())) {
        table->SelectAllCells();
        return;
      }
      switch (tag()) {
        case TagEquations: memo()->selectAll(); break;
        case TagSolution: w->Solution()->SelectAll(); break;
        default: break;
      }
    };
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r;
    r.Id = "Help.About";
    r.Menu = "&Help";
    r.Group = "Help.About";
    r.Text = "&About QOR";
    r.Trigger = [w] { ShowAbout(w); };
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r;
    r.Id = "Windows.Debug";
    r.Menu = "&Windows";
    r.Group = "Windows.Messages";
    r.Order = 10;
    r.Text = "De&bug Window";
    r.Shortcut = "Ctrl+B";
    r.Trigger = [w] { w->ShowDebugWindow(0); };
    registry.Register(std::move(r));
  }

  // ---- The state rules, asked as each menu opens ----
  const auto rule = [&registry](const char* id, std::function<bool()> enabled) {
    // The menu shows the state; a shortcut, a tool button or a macro line still reaches the command, which
    // refuses by itself with its own message where it cannot run.
    Amend(registry, id, [&](TCommandRecord& r) {
      r.Enabled = std::move(enabled);
      r.EnabledWhileMenuOpen = true;
    });
  };
  const auto notDistributable = [] { return !DistributableMode; };
  // File
  for (const char* id : {"File.Open", "File.New", "File.Merge", "File.SaveAs", "File.LoadLibrary", "File.LatexReport"})
    rule(id, notDistributable);
  rule("File.Save", notDistributable);
  Amend(registry, "File.Save", [](TCommandRecord& r) { r.Checked = [] { return ProblemUnchanged; }; });
  rule("File.MakeDistributable", [] { return !DistributableMode && !RecordingMacro; });
  rule("File.LoadTextbook", [] { return !RecordingMacro; });
  // Edit
  const auto selection = [memo] { return memo()->textCursor().hasSelection(); };
  // While the calculator is shown (and some child window is active) the Edit items act on its text.
  const auto calculator = [tag]() -> QPlainTextEdit* { return tag() != 0 ? ShownCalculatorMemo() : nullptr; };
  // Over a table window: what its selection, its undo copy and the clipboard allow.
  const auto table = [tag]() -> std::optional<table_windows::TTableWindow::TEditState> {
    if (const table_windows::TTableWindow* window = ActiveTableWindow(tag())) return window->EditState(ClipboardHasText());
    return std::nullopt;
  };
  rule("Edit.Undo", [tag, memo, calculator, table] {
    if (QPlainTextEdit* c = calculator()) return c->document()->isUndoAvailable();
    if (const auto t = table()) return t->Undo;
    switch (tag()) {
      case TagEquations: return memo()->document()->isUndoAvailable();
      case TagSolution: return true;
      default: return false;
    }
  });
  const auto plotItemsSelected = [] {
    const plots::TPlotForm* form = plots::PlotWindow();
    return form != nullptr && form->HasSelectedItems();
  };
  rule("Edit.Cut", [tag, selection, calculator, plotItemsSelected, table] {
    if (calculator() != nullptr) return true;
    if (const auto t = table()) return t->Cut;
    if (tag() == TagPlot) return plotItemsSelected();
    return tag() == TagEquations && selection();
  });
  rule("Edit.Copy", [tag, selection, calculator, table] {
    if (calculator() != nullptr) return true;
    if (const auto t = table()) return t->Copy;
    switch (tag()) {
      case TagEquations: return selection() && !DistributableMode;
      case TagSolution:
      case TagResiduals: return true;
      case TagPlot: return !PlotList.empty();
      default: return false;
    }
  });
  rule("Edit.Paste", [tag, calculator, table] {
    if (calculator() != nullptr) return ClipboardHasText();
    if (const auto t = table()) return t->Paste;
    if (tag() == TagPlot) return !DistributableMode && plots::TPlotForm::CanPaste();
    return tag() == TagEquations && ClipboardHasText() && !DistributableMode;
  });
  rule("Edit.Delete", [tag, selection, calculator, table] {
    if (calculator() != nullptr) return true;
    if (const auto t = table()) return t->Delete;
    return tag() == TagEquations && selection();
  });
  // Over a table window Cut, Copy, Paste and Delete name what they act on; elsewhere their own texts.
  const auto tableCaption = [tag, calculator](std::string table_windows::TTableWindow::TEditState::*text) {
    return [tag, calculator, text]() -> std::string {
      const table_windows::TTableWindow* window = ActiveTableWindow(tag());
      if (window == nullptr || calculator() != nullptr) return {};
      const bool shift = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
      return window->EditState(ClipboardHasText(), shift).*text;
    };
  };
  using TEditState = table_windows::TTableWindow::TEditState;
  for (const auto& entry : {std::pair{"Edit.Cut", &TEditState::CutText}, std::pair{"Edit.Copy", &TEditState::CopyText},
                            std::pair{"Edit.Paste", &TEditState::PasteText},
                            std::pair{"Edit.Delete", &TEditState::DeleteText}}) {
    const auto member = entry.second;
    Amend(registry, entry.first, [&tableCaption, member](TCommandRecord& r) { r.Caption = tableCaption(member); });
  }
  rule("Edit.SelectAll", [tag, calculator] {
    if (calculator() != nullptr) return true;
    const int t = tag();
    return t != 0 && t != TagPlot && t != TagDiagram;
  });
  rule("Edit.InsertModifyArray", [tag, calculator] { return tag() != 0 && calculator() == nullptr && !DistributableMode; });
  rule("Edit.Comment", [tag] { return tag() == TagEquations; });
  // Search
  const auto searchable = [w, tag] { return !w->Calculating && (tag() == TagEquations || tag() == TagResiduals); };
  rule("Search.Find", searchable);
  rule("Search.Next", searchable);
  rule("Search.Replace", [w, tag] { return !w->Calculating && tag() == TagEquations; });
  // Options
  for (const char* id : {"Options.UnitSystem", "Options.UnitConversionInfo", "Options.Tolerances",
                         "Options.Preferences", "Options.DefaultInfo"})
    rule(id, notDistributable);
  rule("Options.DiagramToolBar", [tag] { return tag() == TagDiagram && !DistributableMode; });
  // Calculate
  rule("Calculate.CheckUnits", [] { return !Preferences.ComplexMode() && !DistributableMode; });
  for (const char* id : {"Calculate.SolveTable", "Calculate.MinMaxTable", "Calculate.UncertaintyTable"})
    rule(id, [] { return HasTable(TableParametric); });
  rule("Calculate.UpdateGuesses", [] { return HasVariables() && SolutionCurrent; });
  rule("Calculate.ResetGuesses", [] { return HasVariables(); });
  // Tables
  rule("Tables.NewParametric", notDistributable);
  rule("Tables.RetrieveParametric", notDistributable);
  for (const char* id : {"Tables.StoreParametric", "Tables.AlterValues", "Tables.InsertDeleteRuns",
                         "Tables.InsertDeleteVars", "Tables.DeleteParametric", "Windows.ParametricTables"})
    rule(id, [] { return HasTable(TableParametric) && !DistributableMode; });
  rule("Tables.NewLookup", notDistributable);
  rule("Tables.OpenLookup", notDistributable);
  for (const char* id : {"Tables.SaveLookup", "Tables.InsertDeleteLookupRows", "Tables.InsertDeleteLookupCols",
                         "Tables.DeleteLookup"})
    rule(id, [] { return HasTable(TableLookup) && !DistributableMode; });
  rule("Tables.LinearRegression", [] { return AnyDataTable() && !DistributableMode; });
  // Plots: the dialogs not built yet keep their items off.
  for (const char* id : {"Plots.XY", "Plots.Bar", "Plots.XYZ"}) rule(id, AnyDataTable);
  rule("Plots.CurveFit", [] { return !PlotList.empty(); });
  rule("Plots.Overlay", [] { return !PlotList.empty() && AnyDataTable(); });
  for (const char* id : {"Plots.Modify", "Plots.ModifyAxes", "Plots.Delete"}) rule(id, [] { return !PlotList.empty(); });
  rule("Plots.ShowToolBar", [] { return !PlotList.empty(); });
  // Windows
  rule("Windows.Solution", [] { return SolutionCurrent || ResultsAvailable; });
  rule("Windows.Residuals", [] { return SolutionCurrent || ResultsAvailable || DebugWindowOpened; });
  rule("Windows.Arrays", [] { return HasTable(TableArrays); });
  rule("Windows.LookupTables", [] { return HasTable(TableLookup); });
  rule("Windows.IntegralTables", [] { return HasTable(TableIntegral); });
  rule("Windows.PlotWindows", [] { return !PlotList.empty(); });
  rule("Windows.Debug", [] { return DebugWindowOpened; });
  rule("Windows.Warnings", [] { return WarningsIssued; });
}

}  // namespace qor::shell
