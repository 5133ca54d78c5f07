#include "driver/table_runs.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <vector>

#include "driver/problem_records.h"
#include "driver/window_services.h"
#include "compiler/compile_driver.h"
#include "core/diagram_outputs.h"
#include "core/diagram_records.h"
#include "core/neighbours.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/diagnostics.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "core/solver_interface.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/calculation_time.h"
#include "driver/export_values.h"
#include "driver/integral_table_setup.h"
#include "driver/lookup_saving.h"
#include "driver/solve_dispatch.h"
#include "solver/block_decomposition.h"
#include "solver/integral_function.h"
#include "solver/uncertainty.h"
#include "solver/minmax.h"
#include "core/progress_dialog.h"
#include "solver/solver_numerics.h"
#include "platform/services.h"
#include "solver/solve_drivers.h"
#include "tables/arrays_table.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// Times the solver's share of a table run: adds the seconds of its scope to the given total.
class TSolverClock {
 public:
  explicit TSolverClock(double& total) : total_(total), start_(std::chrono::steady_clock::now()) {}
  ~TSolverClock() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
  TSolverClock(const TSolverClock&) = delete;
  TSolverClock& operator=(const TSolverClock&) = delete;

 private:
  double& total_;
  std::chrono::steady_clock::time_point start_;
};

std::uint32_t TickCount() {
  platform::Services& services = platform::CurrentServices();
  return services.tickCount ? services.tickCount() : 0;
}

// The main program's state after the preparing solve, put back before every run.
struct TRunState {
  std::int16_t EquationCount = 0;
  std::int16_t UnknownCount = 0;
  std::vector<std::int16_t> Unknowns;
  std::vector<std::int16_t> UnknownNo;  // by variable
  std::vector<std::uint8_t> SolvedAtCompile;  // by equation in list order

  void Save(TModuleRecord& unit) {
    EquationCount = unit.EquationCount;
    UnknownCount = unit.UnknownCount;
    Unknowns = unit.Unknowns;
    UnknownNo.assign(static_cast<std::size_t>(unit.VariableCount) + 1, 0);
    for (std::int32_t k = 1; k <= unit.VariableCount; ++k)
      if (TVariableInfo* v = unit.Variable(k)) {
        UnknownNo[static_cast<std::size_t>(k)] = v->UnknownNo;
        v->SavedValue = v->Value;
      }
    SolvedAtCompile.clear();
    for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
      SolvedAtCompile.push_back(e->SolvedAtCompile);
  }

  void Restore(TModuleRecord& unit) const {
    unit.EquationCount = EquationCount;
    unit.UnknownCount = UnknownCount;
    unit.Unknowns = Unknowns;
    for (std::int32_t k = 1; k <= unit.VariableCount && static_cast<std::size_t>(k) < UnknownNo.size(); ++k)
      if (TVariableInfo* v = unit.Variable(k)) {
        v->UnknownNo = UnknownNo[static_cast<std::size_t>(k)];
        if (v->UnknownNo == -1) v->Value = v->SavedValue;
      }
    std::size_t i = 0;
    for (TEquationRecord* e = unit.FirstEquation.get(); e != nullptr && i < SolvedAtCompile.size(); e = e->Next.get(), ++i)
      e->SolvedAtCompile = SolvedAtCompile[i];
  }
};

// Every unit's guesses, put back after the runs.
std::vector<std::vector<Extended>> SaveGuesses() {
  std::vector<std::vector<Extended>> saved;
  for (const auto& unit : ModuleList) {
    std::vector<Extended> guesses;
    if (unit)
      for (std::int32_t k = 1; k <= unit->VariableCount; ++k)
        guesses.push_back(unit->Variable(k) != nullptr ? unit->Variable(k)->Guess : 0);
    saved.push_back(std::move(guesses));
  }
  return saved;
}

void RestoreGuesses(const std::vector<std::vector<Extended>>& saved) {
  for (std::size_t u = 0; u < saved.size() && u < ModuleList.size(); ++u) {
    TModuleRecord* unit = ModuleList[u].get();
    if (unit == nullptr) continue;
    for (std::int32_t k = 1; k <= unit->VariableCount && static_cast<std::size_t>(k) <= saved[u].size(); ++k)
      if (TVariableInfo* v = unit->Variable(k)) v->Guess = saved[u][static_cast<std::size_t>(k - 1)];
  }
}

bool IsStringColumn(const TTableColumn& c) { return c.IsString != 0; }

// The entered cells of the run fix their variables; returns the number of variables taken out of the
// unknowns.
std::int32_t LoadRunInputs(TTableForm& form, std::int32_t run, const TRunMode& mode) {
  TModuleRecord& unit = *MainModule;
  for (std::int32_t s = 1; s <= std::min<std::int32_t>(unit.IntegrationCount, MaxIntegrationSlots); ++s)
    if (TVariableInfo* v = unit.Variable(unit.IntegrationSlots[static_cast<std::size_t>(s)].VarIndex)) v->UnknownNo = -3;
  ErrorNumber = 0;
  MessageHelpContext = 0;
  std::int32_t inputs = 0;
  for (TTableColumn* c = form.FirstColumn; c != nullptr && ErrorNumber <= 0; c = c->Next.get()) {
    if (!c->HasSlot(run) || c->Status[static_cast<std::size_t>(run)] == 0) continue;
    std::string text;
    std::uint8_t status = 0;
    Extended value = form.GetMyCell(0, run, c->Number, text, 0, status,
                                    IsStringColumn(*c) ? CellModeString : CellModeNumber);
    TVariableInfo* v = unit.Variable(c->VarNo);
    if (ErrorNumber > 0 || v == nullptr || !ValidateReal(value) || value == NoValue) {
      SetError(msg::IllegalTableEntryRun, std::to_string(run), std::to_string(c->Number));
    } else if (v->UnknownNo == -1 && SetByDiagramInput(c->VarNo, mode)) {
      // known from an input of the Diagram window, not from the equations: the message names the Diagram
      ErrorNumber = msg::TextInMessageText;
      MessageText = v->Name + " is set to a value in the Diagram window and in run " + std::to_string(run) +
                    " of the Parametric Table.  Solve the table without the Diagram's inputs (Diagram=No on a "
                    "SolveTable line) to take the table's values.";
    } else if (v->UnknownNo == -1) {
      SetError(msg::SetValueWorksheetRun, v->Name, std::to_string(run));
    } else if (v->UnknownNo == -3) {
      SetError(msg::UsedIntegrationVariableCannot, v->Name);
    } else {
      v->Value = value;
      if (v->UnknownNo != 0) {
        RemoveUnknown(unit, c->VarNo);
        v->UnknownNo = -2;
        ++inputs;
      }
      continue;
    }
    unit.ProblemEquation = nullptr;
  }
  return inputs;
}

// Writes the values of the run's calculated variables into their cells.
// One run of the Uncertainty Propagation Table, after the run was solved: each measured variable is moved
// up and down by 1E-5 of its value (1E-5 when it is that small), the equations are solved at each
// place, and the calculated variable's uncertainty is the root of the sum of (derivative x uncertainty)
// squared. A move that leaves a measured variable's limits stops with 579; an uncertainty named by a
// variable whose cell of this run is not entered stops with 599.
void RunUncertainty(TTableForm& form, std::int32_t run, const TSolveContext& solves) {
  TModuleRecord& m = *MainModule;
  TVariableInfo* result = m.Variable(UncertaintySettings.CalculatedVar);
  if (result == nullptr) {
    SetError(msg::UncertaintyPropagationCannotStart, "no calculated variable is chosen.");
    return;
  }
  const Extended y0 = result->Value;
  const TSolvedValues solved;
  Extended sum = 0;
  const std::int32_t count = std::clamp<std::int32_t>(UncertaintySettings.MeasuredCount, 0, 30);
  for (std::int32_t i = 1; i <= count && ErrorNumber <= 0; ++i) {
    const std::int32_t k = UncertaintySettings.MeasuredVars[static_cast<std::size_t>(i)];
    TVariableInfo* v = m.Variable(k);
    if (v == nullptr) continue;
    const Extended x0 = v->Value;
    const auto move = [&](int direction, Extended& x, Extended& y) {
      bool clamped = false;
      x = MovedMeasuredValue(k, x0, direction, clamped);
      if (clamped) {
        SetError(msg::UncertaintyBandCrossesBounds, v->Name);
        return false;
      }
      v->Value = x;
      if (ProgressDlg != nullptr) ProgressDlg->Caption = "Calculating Partial Derivatives";
      const bool solved = !SolveProgramUnit(solves).Failed();
      y = result->Value;
      return solved;
    };
    Extended x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const bool moved = move(+1, x1, y1) && move(-1, x2, y2);
    v->Value = x0;
    if (!moved) break;
    const Extended derivative = x1 != x2 ? (y1 - y2) / (x1 - x2) : 0;
    UncertaintySettings.UncertaintyValues[static_cast<std::size_t>(i)] = derivative;
    Extended u = v->Uncertainty;
    const std::int32_t w = UncertaintySettings.UncertaintyVars[static_cast<std::size_t>(i)];
    if (const TVariableInfo* source = w >= 1 ? m.Variable(w) : nullptr) {
      // the uncertainty is that variable's entered value in this run
      const TTableColumn* column = nullptr;
      for (const TTableColumn* c = form.FirstColumn; c != nullptr && column == nullptr; c = c->Next.get())
        if (c->VarNo == w) column = c;
      if (column == nullptr || !column->HasSlot(run) || column->Status[static_cast<std::size_t>(run)] == 0 ||
          column->Cell(run) == NoValue) {
        SetError(msg::ValueProvidedRunParametric, source->Name, std::to_string(run));
        break;
      }
      u = column->Cell(run);
    }
    if (v->RelativeUncertainty != 0) u *= x0;
    sum += (derivative * u) * (derivative * u);
  }
  result->Value = y0;
  if (ErrorNumber > 0) return;
  result->Uncertainty = std::sqrt(sum);
  result->RelativeUncertainty = 0;
  if (static_cast<std::size_t>(run) < form.TableUncertainties.size())
    form.TableUncertainties[static_cast<std::size_t>(run)] = result->Uncertainty;
}

void StoreRunResults(TTableForm& form, std::int32_t run) {
  for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) {
    const TVariableInfo* v = MainModule->Variable(c->VarNo);
    if (v != nullptr && v->UnknownNo != 0) form.SetmyCell(0, -1, v->Value, run, c->Number, CellModeNumber);
  }
}

// A column that a run would leave empty: its variable is gone from the problem, or no equation uses it
// and a run of the range does not enter it. Message 2065 names the first such column (false then). In a
// propagation the variables that hold the measured uncertainties are read by the run, not calculated: a run
// without a value there gets its own message when it comes.
bool ColumnsHaveVariables(TTableForm& form, std::int32_t firstRun, std::int32_t lastRun, bool uncertainty) {
  for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) {
    if (uncertainty) {
      const auto& held = UncertaintySettings.UncertaintyVars;
      const auto last = held.begin() + 1 + std::clamp(UncertaintySettings.MeasuredCount, 0, 30);
      if (std::find(held.begin() + 1, last, c->VarNo) != last) continue;
    }
    const TVariableInfo* v = MainModule->Variable(c->VarNo);
    bool calculated = v == nullptr;
    for (std::int32_t r = firstRun; r <= lastRun && !calculated; ++r)
      calculated = !c->HasSlot(r) || c->Status[static_cast<std::size_t>(r)] == 0;
    if (v != nullptr && (v->UnknownNo != 0 || !calculated)) continue;
    std::string name, units;
    form.HeaderInfo(*c, name, TableHeaderLength, units, TableHeaderLength);
    if (name.empty() && v != nullptr) name = v->Name;
    SetError(msg::ParametricTableColumnNot, name);
    return false;
  }
  return true;
}

// Whether the block analysis is repeated for every run: a column that is an input in one run of the
// range and an output in another.
bool DecideReblocking(const TTableForm& form, std::int32_t firstRun, std::int32_t lastRun) {
  for (const TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) {
    if (!c->HasSlot(firstRun)) continue;
    const std::uint8_t first = c->Status[static_cast<std::size_t>(firstRun)];
    for (std::int32_t r = firstRun + 1; r <= lastRun && c->HasSlot(r); ++r)
      if (c->Status[static_cast<std::size_t>(r)] != first) return true;
  }
  return ControlKeyDown();
}

// The Integral window keeps a copy of its columns' values per run.
void SnapshotIntegralTable() {
  if (TTableForm* integral = TableForm(TableIntegral))
    for (TTableColumn* c = integral->FirstColumn; c != nullptr; c = c->Next.get()) c->RunSnapshots.push_back(c->Values);
}

// The table-based integrals (Integral(f, x) with x a column of the Parametric table): each term is bound
// to the column of its variable and its running sums are cleared. A variable with no column is message 71.
bool PrepareTableIntegrals(TTableForm& form) {
  for (TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    for (TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get()) {
      if (t->TableBased == 0) continue;
      TTableColumn* column = nullptr;
      for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get())
        if (c->VarNo == t->VarIndex) {
          column = c;
          break;
        }
      if (column == nullptr) {
        const TVariableInfo* v = MainModule->Variable(t->VarIndex);
        SetError(msg::SecondArgumentIntegralFunctionVariable, v != nullptr ? v->Name : std::string());
        MessageHelpContext = 107;
        MainModule->ProblemEquation = e;
        return false;
      }
      t->TableColumn = column->Number;
      t->ColumnRecord = column;
      ResetIntegralTerm(*t);
      t->Step = 0;
    }
  return true;
}

// After each run: one trapezoid step of every table-based integral over the runs.
void StepTableIntegrals() {
  for (TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
    for (TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get())
      if (t->TableBased != 0) IntegrationStep(MainModule, *t);
}

void AppendRun(std::string& list, std::int32_t run) {
  const std::string entry = std::to_string(run) + " ";
  if (list.size() + entry.size() <= 255) list += entry;
}

// Names the run being tried to the warnings list and to the progress dialog (whose caption shows it),
// and counts it as the last run tried; both forget it when the table run ends.
class TRunNamer {
 public:
  explicit TRunNamer(TTableRunCounters& counters) : counters_(counters) {}
  ~TRunNamer() {
    if (ProgressDlg != nullptr) ProgressDlg->Run = 0;
  }
  TRunNamer(const TRunNamer&) = delete;
  TRunNamer& operator=(const TRunNamer&) = delete;
  void Name(std::int32_t run) {
    counters_.Run = run;
    warnings_.Name(run);
    if (ProgressDlg != nullptr) ProgressDlg->Run = run;
  }

 private:
  TTableRunCounters& counters_;
  TWarningsRun warnings_;
};

}  // namespace

TTableRunsEnd SolveTableRuns(TTableRunCounters& counters, TCalculationClock& calculation, bool minMaxSearch,
                             bool uncertainty, const TRunMode& mode) {
  if (minMaxSearch) uncertainty = false;
  counters = TTableRunCounters{};
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr || MainModule == nullptr) {
    SetError(msg::NoParametricTableSolve);
    return TTableRunsEnd::RunsTried;
  }
  const std::int32_t rows = std::max(TableRows[TableParametric], 0);
  // The range asked for, brought inside the table; the dialogs show it as it was run.
  if (FirstRun < 1 || FirstRun > rows) FirstRun = 1;
  LastRun = std::clamp(LastRun, FirstRun, std::max(rows, 1));
  const std::int32_t firstRun = FirstRun, lastRun = LastRun;

  ErrorEquation = nullptr;
  std::int32_t run = firstRun - 1;
  // The equations are checked as the first run sees them.
  TRunNamer named(counters);
  named.Name(firstRun);
  TCompileRequest check;
  check.CheckOnly = true;
  check.Uncertainty = uncertainty;
  check.Run = firstRun;
  check.Mode = mode;
  TCompileOutcome compiled = CompileProgram(OpenProblemRecords, check);
  if (compiled.Failed() || ErrorNumber > 0) {
    MainModule->ProblemEquation = nullptr;
    if (ErrorNumber <= 0) ErrorNumber = compiled.MessageId;
    return TTableRunsEnd::CompileFailed;
  }
  OpenProblemRecords.LastCalculationUnit = MainModule;
  form = TableForm(TableParametric);
  if (form == nullptr || rows == 0) {
    SetError(msg::NoParametricTableSolve);
    return TTableRunsEnd::RunsTried;
  }
  if (!ColumnsHaveVariables(*form, firstRun, lastRun, uncertainty)) return TTableRunsEnd::RunsTried;
  if (!PrepareTableIntegrals(*form)) return TTableRunsEnd::RunsTried;
  if (uncertainty) {
    // one uncertainty per run (and the Sum slot), empty until its run is solved
    form->TableUncertainties.assign(static_cast<std::size_t>(rows) + 2, NoValue);
  }

  const std::vector<std::vector<Extended>> guesses = SaveGuesses();
  // The solves of the runs belong to the table's calculation, and to its searches in a Min/Max table.
  TSolveContext runs = TSolveContext::Within(calculation, MainModule);
  runs.MinMaxSearch = minMaxSearch;
  runs.Uncertainty = uncertainty;
  runs.UncertaintyTable = uncertainty;
  runs.Run = firstRun;
  runs.FirstRun = firstRun;
  runs.Mode = mode;
  SolveSingleEquations(true, runs);
  ++counters.BlockAnalyses;
  TRunState state;
  state.Save(*MainModule);
  AbortRequested = false;
  // The calculated cells of the range are cleared when the first run is taken up (below): a check that
  // refuses the runs before then keeps the results of earlier table runs, and once the runs start no run
  // they do not reach (Esc, a failing run) shows the results of other equations as its own.
  bool rangeCleared = false;
  calculation.Restart();
  std::string warned, constrained;
  bool reblock = true;
  ProblemUnchanged = false;
  // One progress dialog, with its Abort button, shows the runs from the first to the last (a silent,
  // hidden or command-server run shows none); the table run releases it when it ends.
  if (ProgressDlg == nullptr) {
    TProgressDlg* dialog = CreateProgressDlg(minMaxSearch);
    dialog->Mode = mode;
    dialog->UseClock(calculation);
    dialog->Unit = MainModule;
    dialog->Caption = minMaxSearch ? "Table Optimization Progress" : "Table Solution Progress";
    if (mode.ShowsWindows()) dialog->Show();
  }
  // $INTEGRALTABLE: the Integral table is built once; each run keeps a copy of its columns (not for
  // Min/Max and uncertainty tables).
  if (minMaxSearch) {
    // The dialog shows the searches of the runs, and no search's figures until the first run's search
    // starts.
    if (ProgressDlg != nullptr) {
      ProgressDlg->ShowsSearch = true;
      ProgressDlg->FormCreate();
      ProgressDlg->LastSearch = TMinMaxTally{0, NoValue, MinMaxSettings.Maximize ? -1.0L : 1.0L};
    }
  } else if (!uncertainty) {
    SetupIntegralTable(compiled.Requests);
  }
  if (HasError()) {
    RestoreGuesses(guesses);
    return TTableRunsEnd::RunsTried;
  }
  if (TTableForm* integral = TableForm(TableIntegral))
    for (TTableColumn* c = integral->FirstColumn; c != nullptr; c = c->Next.get()) c->RunSnapshots.clear();
  ErrorNumber = 0;

  do {
    ++run;
    runs.Run = run;
    named.Name(run);
    // What the list of warnings holds as the run starts: a warning that the run adds is the run's.
    const std::int32_t warningLines = WarningLineCount();
    const std::uint32_t warningsGiven = WarningsGiven();
    if (ProgressDlg != nullptr) {
      // redrawn at once as each run starts
      ProgressDlg->ImmediateRedraw = true;
      ProgressDlg->Draw(MainModule);
      ProgressDlg->ImmediateRedraw = false;
    }
    CheckAbort();
    if (ErrorNumber <= 0) state.Restore(*MainModule);
    const std::int32_t inputs = LoadRunInputs(*form, run, mode);
    for (std::int32_t i = 1; i <= MainModule->UnknownCount; ++i)
      SetValueFromGuess(*MainModule, MainModule->Unknowns[static_cast<std::size_t>(i)]);
    if (ErrorNumber <= 0) {
      SolverInterface().AssignIntegrationSlots(*MainModule);
      for (std::int32_t s = 1; s <= std::min<std::int32_t>(MainModule->IntegrationCount, MaxIntegrationSlots); ++s)
        if (const std::int32_t v = MainModule->IntegrationSlots[static_cast<std::size_t>(s)].VarIndex; v > 0) RemoveUnknown(*MainModule, v);
      if (!minMaxSearch && MainModule->EquationCount != MainModule->UnknownCount) {
        std::string summary;
        CheckSummaryText(*MainModule, inputs, summary, mode, compiled.Requests.CompileMilliseconds);
        ErrorNumber = msg::TextInMessageText;
        MessageText = "Error in Run " + std::to_string(run) + ": " + summary;
        MainModule->ProblemEquation = nullptr;
      } else if (ErrorNumber <= 0) {
        // The run's inputs are accepted: it is solved anew, and what an earlier table run left in the
        // calculated cells of this run and of every later run of the range goes (a run that fails from
        // here on, and the runs after it, are left empty).
        if (!rangeCleared) {
          for (std::int32_t r = run; r <= lastRun; ++r) form->ClearTableRun(r);
          rangeCleared = true;
        }
        form->ClearTableRun(run);
        // The run is blocked anew (unless it keeps the first run's blocks): the blocks of the preparing
        // solve or of an earlier run are not this run's, and a run that its single equations solve whole
        // has none.
        if (reblock) MainModule->BlockCount = 0;
        const TSolverClock clock(counters.SolverSeconds);
        SolveSingleEquations(false, runs);
      }
    }
    if (ErrorNumber <= 0 && MainModule->UnknownCount > 0 && minMaxSearch) {
      SetValuesFromGuesses();
      if (ErrorNumber <= 0) {
        const TSolverClock clock(counters.SolverSeconds);
        MinMaxSolve(calculation, nullptr, run, firstRun, mode);
      }
    } else if (ErrorNumber <= 0 && MainModule->UnknownCount > 0) {
      SetValuesFromGuesses();
      if (reblock && ErrorNumber <= 0) {
        const TSolverClock clock(counters.SolverSeconds);
        BlockEquationSets();
        ++counters.BlockAnalyses;
        if (ErrorNumber > 0) {
          RestoreGuesses(guesses);
          return TTableRunsEnd::RunsTried;
        }
      }
      if (ErrorNumber <= 0) {
        const TSolverClock clock(counters.SolverSeconds);
        TSolveContext solve = TSolveContext::Within(calculation, MainModule);
        solve.Uncertainty = uncertainty;
        solve.UncertaintyTable = uncertainty;
        solve.Run = run;
        solve.FirstRun = firstRun;
        solve.Mode = mode;
        const TDiagnostic solved = SolveProgramUnit(solve);
        if (uncertainty && !solved.Failed()) RunUncertainty(*form, run, solve);
      }
      if (ErrorNumber == msg::ProblemFailedConvergeAfter || ErrorNumber == msg::InconsistencyEncounteredBlockProblem) {
        std::string text;
        GetMessageText(0, ErrorNumber, text);
        const std::string box = "Run " + std::to_string(run) + (text.size() > 11 ? text.substr(11) : text);
        if (mode.Silent) {
          // Nobody answers a box: the message with its run number is the report.
          ErrorNumber = msg::TextInMessageText;
          MessageText = box;
        } else {
          const int answer = ShowMessageBox(box, MsgWarnOKCancel, true);
          if (answer == MrOK && SolveHooks().ShowBlockVarInfo != nullptr) SolveHooks().ShowBlockVarInfo();
          ErrorNumber = msg::CalculationsCancelledUser;
        }
      }
    }
    // A warning of the run: a notice the solver left (a negative error), or a line the run added to the
    // list of warnings (a full list drops the line, but the warning was given all the same).
    const bool listFull = warningLines >= MaxWarningLines;
    const bool runWarned =
        ErrorNumber < 0 || (ErrorNumber == 0 && (WarningLineCount() > warningLines || (listFull && WarningsGiven() != warningsGiven)));
    if (runWarned && StopOnWarning) {
      // the warning becomes the error that ends the runs, after the run's results are stored
      AbortRequested = true;
      if (ErrorNumber < 0) {
        ErrorNumber = -ErrorNumber;
      } else {
        const std::string first = WarningLineCount() > warningLines ? WarningsView().Line(warningLines) : LastWarningGiven();
        ErrorNumber = msg::TextInMessageText;
        MessageText = first.empty() ? LastWarningGiven() : first;
      }
      StoreRunResults(*form, run);
    }
    if (!AbortRequested && ErrorNumber <= 0) {
      if (runWarned) AppendRun(warned, run);
      if (ErrorNumber == 0) {
        CheckConstrainedEquations(true);
        if (ErrorNumber != 0) {
          AppendRun(constrained, run);
          ErrorNumber = 0;
        }
      }
      StoreRunResults(*form, run);
      StepTableIntegrals();
      SnapshotIntegralTable();
      if (UpdateGuessesAfterRun) UpdateGuesses(-1);
    }
    if (ErrorNumber > 0) AbortRequested = true;
    if (run == firstRun) reblock = DecideReblocking(*form, firstRun, lastRun);
    ExportVariables(compiled.Requests.ExportDirectives, run, firstRun);
  } while (run < lastRun && !AbortRequested && ErrorNumber <= 0);
  // Abort or Esc between two polls of the key: the runs end cancelled all the same
  if (ErrorNumber <= 0) SetCancelError();

  // $SaveLookup: once, after all runs.
  SaveLookupTables(compiled.Requests);

  if (TTableForm* integral = TableForm(TableIntegral)) {
    integral->Tabs.clear();
    for (std::int32_t n = firstRun; n <= run; ++n) integral->Tabs.push_back("Run " + std::to_string(n));
    integral->TabIndex = static_cast<std::int32_t>(integral->Tabs.size()) - 1;
  }
  RestoreGuesses(guesses);
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) form->FillSumAvg(c->Number);
  if (ErrorNumber <= 0) {
    const std::int32_t saved = ErrorNumber;
    BuildArraysTable(UnitOfLastCalculation(), false);
    ErrorNumber = saved;
  }
  // Runs with warnings are told after the runs, unless an error ended them: that error is the report (a
  // warning is never told in place of a failure).
  if (!warned.empty() && Preferences.WarningsEnabled() && ErrorNumber <= 0) {
    // the runs' numbers, each followed by a blank, without the last blank before the sentence's end
    std::string runs = warned.substr(0, 120);
    while (!runs.empty() && runs.back() == ' ') runs.pop_back();
    SetError(msg::CalculationWarningsOccurredRuns, runs);
  } else if (ErrorNumber <= 0 && !constrained.empty()) {
    MessageParams[1] = constrained;
    ReportEqnError(OpenProblemRecords, msg::OneMoreEquationsRun, 0, 0, -4, false);
    ErrorNumber = 0;
  }
  return TTableRunsEnd::RunsTried;
}

namespace {

// After runs that ended without an error: the offer to show the warnings given meanwhile (a run without a
// person has its answer, No, from the box service, which logs the question).
void OfferWarningsList() {
  if (!WarningsIssued || !Preferences.WarningsEnabled()) return;
  if (ShowMessageBox(MessageTextOf(msg::OneMoreWarningMessages), MsgWarnYesNo, false) == MrYes &&
      DispatchWindows().ShowWarningsWindow != nullptr)
    DispatchWindows().ShowWarningsWindow();
}

}  // namespace

TTableRunOutcome RunSolveTable(bool minMaxSearch, bool uncertainty, const TRunMode& mode) {
  const TCalculationRun calculation;
  TReportedError& reported = OpenProblemRecords.LastReported;
  reported.MessageId = 0;
  reported.Text.clear();
  TTableRunOutcome outcome;
  TCalculationClock clock = TCalculationClock::StartingNow();
  OpenProblemSolution.UncertaintyTableResult = uncertainty && !minMaxSearch;
  const bool ownDialog = ProgressDlg == nullptr;
  const TTableRunsEnd ended = SolveTableRuns(outcome.Counters, clock, minMaxSearch, uncertainty, mode);
  // the runs are over: the progress dialog they made goes before any report of them
  if (ownDialog) ReleaseProgressDlg();
  // The variables hold the values of the last run tried.
  const std::int32_t lastRun = outcome.Counters.Run;
  if (lastRun > 0) OpenProblemSolution.TableRun = lastRun;
  FreeOccurrenceLists();
  clock.End = TickCount();
  NoteCalculationTime(clock);
  SolutionCurrent = true;
  // The variables hold the last run's values: no search result for the Solution window.
  OpenProblemSolution.MinMaxResult = false;
  if (ended == TTableRunsEnd::CompileFailed) {
    outcome.MessageId = reported.MessageId > 0 ? reported.MessageId : ErrorNumber;
    outcome.Text = reported.Text;
    outcome.Line = std::max(reported.Line, 0);
    if (reported.MessageId > 0) {
      outcome.Start = reported.Start;
      outcome.End = reported.End;
      outcome.Params = reported.Params;
      outcome.Equation = reported.Equation;
    } else {
      outcome.Params = PendingMessageParams();
    }
    return outcome;
  }
  if (ErrorNumber == msg::CalculationWarningsOccurredRuns) {
    // Warnings are no failure of the runs: they are told, and the list offered, as after a solve.
    const std::string text = MessageTextOf(msg::CalculationWarningsOccurredRuns);
    ErrorNumber = 0;
    ShowMessageBox(text, MsgWarning, true);
  }
  if (ErrorNumber == 0 || ErrorNumber == msg::CalculationsCancelledUser) {
    if (ErrorNumber == 0) OfferWarningsList();
    outcome.MessageId = ErrorNumber;
    ResultsAvailable = true;
    return outcome;
  }
  std::int32_t start = 0, end = 0, line = -4;
  const TEquationRecord* e = MainModule != nullptr ? MainModule->ProblemEquation : nullptr;
  if (e != nullptr) {
    start = e->TextStart;
    end = e->TextEnd;
    line = e->Line;
  }
  if (ErrorNumber == msg::TextInMessageText && MessageText.rfind("Error in Run ", 0) == 0) {
    SolutionCurrent = false;
    outcome.MessageId = ErrorNumber;
    outcome.Text = MessageText;
    outcome.Params = PendingMessageParams();
    if (!mode.Silent) {
      const int answer = ShowMessageBox(MessageText + MessageTextOf(msg::ShowDebugInformation), MsgErrorYesNo, true);
      ErrorNumber = 0;
      if (answer == MrYes) {
        AbortRequested = false;
        BlockEquationSets();
        if (ErrorNumber <= 0) {
          DebugWindowOpened = true;
          if (SolveHooks().ShowDebugWindow != nullptr) SolveHooks().ShowDebugWindow(MainModule, 0);
        }
      }
    }
    return outcome;
  }
  outcome.MessageId = ErrorNumber;
  // A text of its own (an external routine's message or crash, and others) that already names the run.
  const auto textNamesRun = [lastRun]() {
    const std::string upper = UpperCase1252(MessageText);
    const std::string run = "RUN " + std::to_string(lastRun);
    for (std::size_t at = upper.find(run); at != std::string::npos; at = upper.find(run, at + 1)) {
      const std::size_t after = at + run.size();
      if ((at == 0 || upper[at - 1] == ' ') && (after >= upper.size() || !std::isdigit(static_cast<unsigned char>(upper[after]))))
        return true;
    }
    return false;
  };
  const bool namesRun = ErrorNumber == msg::SetValueWorksheetRun || ErrorNumber == msg::IllegalTableEntryRun ||
                        ErrorNumber == msg::CalculationWarningsOccurredRuns ||
                        (ErrorNumber == msg::TextInMessageText && textNamesRun());
  // The failure of an external routine (its own message, its crash, its error code) names the run in the
  // box of the window as in the answer of a run without a person; the message keeps its number.
  const bool routineFailure = ErrorNumber == msg::TextInMessageText || ErrorNumber == msg::ErrorExternalRoutine;
  const bool generated = ReportsAsDiagramInput(ErrorNumber, e);
  if (!namesRun && routineFailure && lastRun > 0) {
    const std::int32_t id = ErrorNumber;
    std::string text = MessageText;
    if (id != msg::TextInMessageText) GetMessageText(0, id, text);
    MessageText = "Run " + std::to_string(lastRun) + ": " + text;
    ReportEqnError(OpenProblemRecords, msg::TextInMessageText, start, end, line, false);
    reported.MessageId = id;
    ErrorNumber = id;
  } else {
    ReportEqnError(OpenProblemRecords, ErrorNumber, start, end, line, generated);
  }
  outcome.Line = std::max(line, 0);
  outcome.Start = reported.Start;
  outcome.End = reported.End;
  outcome.Params = reported.Params;
  outcome.Equation = reported.Equation;
  // The report names the run that failed.
  outcome.Text = namesRun || routineFailure || lastRun <= 0 ? reported.Text
                                                            : "Run " + std::to_string(lastRun) + ": " + reported.Text;
  ResultsAvailable = true;
  return outcome;
}

TTableRunOutcome SolveTableCommand(std::int32_t table, std::int32_t first, std::int32_t last, bool minMaxSearch,
                                   const TRunMode& mode) {
  TTableForm* form = TableForm(TableParametric);
  TTableRunOutcome outcome;
  if (form == nullptr) {
    outcome.MessageId = msg::NoParametricTableSolve;
    outcome.Text = MessageTextOf(outcome.MessageId);
    return outcome;
  }
  auto caption = [&]() { return form->TableTitle; };
  // the recorded line says whether the runs took the Diagram's inputs when the problem has them, so that
  // a replay does what was done
  const std::string diagramChoice = DiagramHasInput(DiagramModel())
                                        ? (mode.DiagramInput ? " Diagram=Yes" : " Diagram=No")
                                        : "";
  if (table >= 1) {
    if (table > TableCount(TableParametric)) table = form->CurrentTable;
    form->TabIndex = table - 1;
    form->TabControl1Change();
    const std::int32_t rows = std::max(TableRows[TableParametric], 0);
    RecordMacroLine("SolveTable '" + caption() + "' Rows=" + std::to_string(first) + ".." + std::to_string(last) +
                    diagramChoice);
    FirstRun = first <= 0 || first > rows ? 1 : first;
    LastRun = last < FirstRun ? FirstRun : std::min(last, rows);
    outcome = RunSolveTable(minMaxSearch, false, mode);
    if (TTableForm* f = TableForm(TableParametric)) f->MultipleTableRefresh();
  } else {
    ErrorNumber = 0;
    for (std::int32_t t = 1; t <= TableCount(TableParametric) && ErrorNumber <= 0 && !outcome.Failed(); ++t) {
      form->TabIndex = t - 1;
      form->TabControl1Change();
      RecordMacroLine("SolveTable '" + caption() + "' Rows=" + std::to_string(FirstRun) + ".." + std::to_string(LastRun) +
                      diagramChoice);
      outcome = RunSolveTable(minMaxSearch, false, mode);
      form->MultipleTableRefresh();
    }
  }
  ProblemUnchanged = false;
  return outcome;
}

}  // namespace qor
