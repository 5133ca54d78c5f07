// The main menu's layout and state: the items of every menu in their order (with the commands whose
// windows are not built yet, which say so when chosen), the Edit commands Undo, Delete and Select All, the
// About box, and the rules that enable and check the items each time a menu opens.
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

#include "core/globals.h"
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

// The menus in the order of the menu bar.
const std::vector<std::string> MenuOrder = {"&File",   "&Edit",  "&Search",  "&Options", "&Calculate",
                                            "&Tables", "&Plots", "&Windows", "&Help"};

// One item of a menu's layout: its command, whether a separator goes before it, and (for a command that has
// none yet) the menu text, shortcut and what the note names when it is chosen before its window is built.
struct TItem {
  const char* Id;
  bool Separator = false;
  const char* Text = nullptr;
  const char* Shortcut = nullptr;
  const char* NotBuilt = nullptr;
  const char* Submenu = nullptr;
};

// The menus, item by item, top to bottom.
const std::vector<std::pair<const char*, std::vector<TItem>>>& Layout() {
  static const std::vector<std::pair<const char*, std::vector<TItem>>> layout = {
      {"&File",
       {{"File.Open", false, "&Open"},
        {"File.New", false, "&New", "Ctrl+N"},
        {"File.Merge", false, "&Merge"},
        {"File.Save", false, "&Save", "Ctrl+S"},
        {"File.SaveAs"},
        {"File.Print", true, "&Print", "Ctrl+P", "Printing"},
        {"File.PrintSetup", false, "Print Setup", nullptr, "The Print Setup dialog"},
        {"File.LoadLibrary", true, "&Load Library", nullptr, "Loading libraries from the menu"},
        {"File.LoadTextbook", false, "Load &Textbook", nullptr, "Textbook menus"},
        {"File.MakeDistributable", true, "Make Distributable Program"},
        {"File.MakeMacro"},
        {"File.LatexReport", true, "Create LaTeX/PDF Report"},
        {"File.Exit", true}}},
      {"&Edit",
       {{"Edit.Undo", false, "&Undo", "Ctrl+Z"},
        {"Edit.Cut", true},
        {"Edit.Copy"},
        {"Edit.Paste"},
        {"Edit.Delete", false, "&Delete"},
        {"Edit.SelectAll", true, "Select &All", "Ctrl+A"},
        {"Edit.InsertModifyArray", true, "Insert/Modify Array", nullptr, "The Insert/Modify Array dialog"},
        {"Edit.Comment", true}}},
      {"&Search", {{"Search.Find"}, {"Search.Replace"}, {"Search.Next"}}},
      {"&Options",
       {{"Options.VariableInfo", false, "&Variable Info"},
        {"Options.FunctionInfo", false, "&Function Info", nullptr, "The Function Information dialog"},
        {"Options.UnitConversionInfo"},
        {"Options.Constants", false, "Co&nstants"},
        {"Options.UnitSystem", true, "&Unit System", nullptr, "The Unit System dialog"},
        {"Options.Tolerances", false, "&Tolerances", nullptr, "The Tolerances dialog"},
        {"Options.DefaultInfo", false, "&Default Info"},
        {"Options.DiagramToolBar", true, "&Show Diagram Tool Bar", nullptr, "The Diagram window"},
        {"Options.Preferences", true, "&Preferences", nullptr, "The Preferences dialog"}}},
      {"&Calculate",
       {{"Calculate.Check", false, "Chec&k/Format"},
        {"Calculate.Solve"},
        {"Calculate.SolveTable"},
        {"Calculate.MinMax", false, "&Min/Max"},
        {"Calculate.MinMaxTable", false, "Min/Ma&x Table", "F5", "Min/Max Table"},
        {"Calculate.Uncertainty", false, "&Uncertainty Propagation", "F6"},
        {"Calculate.UncertaintyTable", false, "Uncertainty &Propagation Table", "F7", "Uncertainty Propagation Table"},
        {"Calculate.CheckUnits", true},
        {"Calculate.UpdateGuesses", true, "Update &Guesses", "Ctrl+G", "Update Guesses"},
        {"Calculate.ResetGuesses", false, "&Reset Guesses", nullptr, "Reset Guesses"}}},
      {"&Tables",
       {{"Tables.NewParametric", false, "&New Parametric Table"},
        {"Tables.AlterValues", false, "&Alter Values", nullptr, "The Alter Values dialog"},
        {"Tables.RetrieveParametric", false, "Retrieve Parametic Table", nullptr, "Retrieving a Parametric table"},
        {"Tables.StoreParametric", false, "Store Parametric Table", nullptr, "Storing a Parametric table"},
        {"Tables.InsertDeleteRuns", false, "&Insert/Delete Runs", nullptr, "The Insert/Delete Runs dialog"},
        {"Tables.InsertDeleteVars", false, "Insert/Delete &Vars", nullptr, "The Insert/Delete Vars dialog"},
        {"Tables.DeleteParametric", false, "&Delete Parametric Table", nullptr, "Deleting Parametric tables"},
        {"Tables.NewLookup", true, "New &Lookup Table", nullptr, "The Lookup table window"},
        {"Tables.OpenLookup", false, "&Open Lookup Table", nullptr, "The Lookup table window"},
        {"Tables.SaveLookup", false, "&Save Lookup Table", nullptr, "The Lookup table window"},
        {"Tables.InsertDeleteLookupRows", false, "Insert/Delete Lookup Rows", nullptr, "The Lookup table window"},
        {"Tables.InsertDeleteLookupCols", false, "Insert/Delete Lookup Cols", nullptr, "The Lookup table window"},
        {"Tables.DeleteLookup", false, "De&lete Lookup Table", nullptr, "The Lookup table window"},
        {"Tables.LinearRegression", true, "Linear Regression", nullptr, "The Linear Regression dialog"}}},
      {"&Plots",
       {{"Plots.XY", false, "X-Y Plot", nullptr, "The Plot window", "&New Plot Window"},
        {"Plots.Bar", false, "Bar Plot", nullptr, "The Plot window", "&New Plot Window"},
        {"Plots.XYZ", false, "X-Y-Z Plot", nullptr, "The Plot window", "&New Plot Window"},
        {"Plots.Overlay", false, "&Overlay Plot", nullptr, "The Plot window"},
        {"Plots.Modify", false, "&Modify Plot", nullptr, "The Plot window"},
        {"Plots.ModifyAxes", false, "Modify A&xes", nullptr, "The Plot window"},
        {"Plots.SavePicture", false, "Save &Picture...", nullptr, "The Plot window"},
        {"Plots.ShowToolBar", true, "Show &Tool Bar", nullptr, "The Plot window"},
        {"Plots.Delete", true, "&Delete Plot Window", nullptr, "The Plot window"},
        {"Plots.Property", true, "&Property Plot", nullptr, "The property plots"},
        {"Plots.CurveFit", false, "&Curve Fit", nullptr, "The Curve Fit dialog"}}},
      {"&Windows",
       {{"Windows.Equations"},
        {"Windows.FormattedEquations"},
        {"Windows.Solution"},
        {"Windows.Arrays", false, "Arra&ys", "Ctrl+Y", "The Arrays table window"},
        {"Windows.Residuals"},
        {"Windows.ParametricTables", false, "Parametric &Tables"},
        {"Windows.IntegralTables"},
        {"Windows.PlotWindows"},
        {"Windows.LookupTables", false, "&Lookup Tables", "Ctrl+L", "The Lookup table window"},
        {"Windows.Diagram"},
        {"Windows.Debug", true, "De&bug Window", "Ctrl+B"},
        {"Windows.Warnings", false, "Warnings"},
        {"Windows.Tile", true},
        {"Windows.Cascade"},
        {"Windows.Calculator", true, "Calculator", "Ctrl+Shift+C", "The Calculator window"}}},
      {"&Help",
       {{"Help.Index", false, "Help &Index", "F1", "The help index"},
        {"Help.ExternalLibraries", false, "Help for External Libraries", nullptr, "Help for external libraries"},
        {"Help.UsingHelp", false, "Using &Help", nullptr, "Help on help"},
        {"Help.Manual", false, "QOR Manual (Acrobat)", nullptr, "The manual"},
        {"Help.About", true, "&About QOR"}}},
  };
  return layout;
}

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
  registry.DeclareMenus(MenuOrder);
  const auto tag = [w] { return w->ActiveChildTag(); };
  const auto memo = [w] { return w->Equations()->Memo(); };

  // The commands this layer builds itself.
  {
    TCommandRecord r;
    r.Id = "Edit.Undo";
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
    r.Trigger = [w] { ShowAbout(w); };
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r;
    r.Id = "Windows.Debug";
    r.Trigger = [w] { w->ShowDebugWindow(0); };
    registry.Register(std::move(r));
  }

  // The layout: menu, text, shortcut and order of every item; a command without an action yet says so.
  for (const auto& [menu, items] : Layout()) {
    int order = 0;
    for (const TItem& item : items) {
      order += 10;
      if (registry.Find(item.Id) == nullptr) {
        TCommandRecord r;
        r.Id = item.Id;
        registry.Register(std::move(r));
      }
      Amend(registry, item.Id, [&, menu = menu](TCommandRecord& r) {
        r.Menu = menu;
        r.Order = order;
        r.SeparatorBefore = item.Separator;
        if (item.Text != nullptr) r.Text = item.Text;
        if (item.Shortcut != nullptr) r.Shortcut = item.Shortcut;
        if (item.Submenu != nullptr) r.Submenu = item.Submenu;
        if (!r.Trigger && item.NotBuilt != nullptr) r.Trigger = [w, what = item.NotBuilt] { w->ReportNotBuilt(what); };
      });
    }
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
