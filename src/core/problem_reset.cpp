/*
 * Returns the open problem to an empty state at three depths: ResetProblem clears data, windows
 * and settings, ClearCompiledEquations drops what the compile built, and ReleaseProblemModel
 * empties the containers outright. Routines and units sit in tables whose positions are stored in
 * calls, locals and equations, so removing records is followed by packing the table and rewriting
 * those numbers through an old-to-new index. The first two depths spare library records unless
 * ResetIncludesLibraries is set. MainModule does not own its record, so it is cleared whenever
 * that record is freed. The full reset frees equation lists first, then routines, then units, so
 * that renumbering walks only what is left.
 */
#include "core/problem_reset.h"
#include "core/print_selection.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/diagram_records.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/solution_records.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"

namespace qor {

namespace {

// One rule decides for routines, units and equation lists alike, so a library's parts stay or go
// together.
bool Disposable(std::uint8_t fromLibrary) { return !fromLibrary || ResetIncludesLibraries; }

// ProblemEquation is cleared with the chain so that it cannot be left pointing at a freed record.
void DisposeEquationList(TModuleRecord& unit) {
  FreeChain(unit.FirstEquation);
  unit.ProblemEquation = nullptr;
}

// Renumbers the routine calls (argument lists of kind > 0 name a RoutineTable index) of a statement list.
void RenumberCalls(TEquationRecord* first, const std::array<std::int32_t, MaxRoutines + 1>& newIndex) {
  // newIndex maps old number to new, with 0 for a routine that is gone. If routine 2 of 3 was
  // removed, a call of 3 becomes 2 and a call of 2 becomes 0. Apply it only once per packing,
  // since a second pass would take new numbers for old ones.
  for (TEquationRecord* e = first; e != nullptr; e = e->Next.get())
    for (TArgumentList* list = e->Calls.get(); list != nullptr; list = list->Next.get())
      if (list->Kind > 0 && list->Kind <= MaxRoutines) list->Kind = newIndex[static_cast<std::size_t>(list->Kind)];
}

// Each local carries its routine's table position, which has to follow the routine when packing
// moves it.
void RenumberLocals(TLocalVariable* first, std::int32_t routine) {
  for (TLocalVariable* local = first; local != nullptr; local = local->Next.get()) local->RoutineNo = routine;
}

}  // namespace

// ---- Records -----------------------------------------------------------------------------------

void DisposeEquation(std::unique_ptr<TEquationRecord>& handle) {
  // The successor is detached before the record is destroyed, so only this record goes and the
  // rest of the chain survives. An empty handle is left as it is.
  if (!handle) return;
  std::unique_ptr<TEquationRecord> next = std::move(handle->Next);
  handle = std::move(next);
}

void DisposeDuplicateInfo(TEquationRecord& equation) { equation.DuplicateInfo.reset(); }

void DisposeLocalVariables(std::unique_ptr<TLocalVariable>& list) { FreeChain(list); }

void SaveLocalFormats(const TLocalVariable* first, const std::string& routineUpperName) {
  for (const TLocalVariable* local = first; local != nullptr; local = local->Next.get()) {
    if (!local->KeptFlag) continue;
    // The copy is appended to SavedVariableInfo and so outlives the chain, which the caller can
    // then free.
    TLocalVariable& kept = SavedVariableInfo.emplace_back(*local);
    kept.UpperName = routineUpperName;
  }
}

// Leaves an empty slot and does not touch RoutineCount; DisposeRoutines closes the gaps. A number
// outside 1 to MaxRoutines, or an empty slot, is ignored.
void DisposeRoutine(std::int32_t n) {
  if (n < 1 || n > MaxRoutines) return;
  std::unique_ptr<TRoutineRecord>& routine = RoutineTable[static_cast<std::size_t>(n)];
  if (!routine) return;
  FreeChain(routine->FirstStatement);
  // Has to come before the locals are freed, because it reads the display information from them.
  SaveLocalFormats(routine->FirstLocal.get(), routine->UpperName);
  routine->LocalArray.clear();
  routine->LocalHash.clear();
  DisposeLocalVariables(routine->FirstLocal);
  DisposeLocalVariables(routine->CallSnapshot);
  routine.reset();
}

void DisposeRoutines() {
  for (std::int32_t n = 1; n <= MaxRoutines; ++n) {
    const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(n)].get();
    if (r != nullptr && Disposable(r->FromLibrary)) DisposeRoutine(n);
  }
  // Pack the routines that remain to the front in their order and follow their new numbers.
  std::array<std::int32_t, MaxRoutines + 1> newIndex{};
  // The count doubles as the next free slot while packing. With slots 1, 3 and 4 occupied, they
  // move to 1, 2 and 3, newIndex holds 1, 2 and 3 at those old numbers, and the count ends at 3.
  // The target is never beyond n, so no entry still to be visited is overwritten.
  RoutineCount = 0;
  for (std::int32_t n = 1; n <= MaxRoutines; ++n) {
    std::unique_ptr<TRoutineRecord>& entry = RoutineTable[static_cast<std::size_t>(n)];
    if (!entry) continue;
    ++RoutineCount;
    newIndex[static_cast<std::size_t>(n)] = RoutineCount;
    if (RoutineCount != n) RoutineTable[static_cast<std::size_t>(RoutineCount)] = std::move(entry);
  }
  for (std::int32_t n = RoutineCount + 1; n <= MaxRoutines; ++n) RoutineTable[static_cast<std::size_t>(n)].reset();
  bool moved = false;
  for (std::int32_t n = 1; n <= MaxRoutines; ++n)
    if (newIndex[static_cast<std::size_t>(n)] != 0 && newIndex[static_cast<std::size_t>(n)] != n) moved = true;
  // When every remaining routine kept its number, the walk over locals and calls is skipped.
  if (!moved) return;
  for (std::int32_t n = 1; n <= RoutineCount; ++n) {
    TRoutineRecord& r = *RoutineTable[static_cast<std::size_t>(n)];
    RenumberLocals(r.FirstLocal.get(), n);
    RenumberLocals(r.CallSnapshot.get(), n);
    // Routines can call one another, so their own statements are rewritten as well as those of the
    // units below.
    RenumberCalls(r.FirstStatement.get(), newIndex);
  }
  for (auto& unit : ModuleList)
    if (unit) RenumberCalls(unit->FirstEquation.get(), newIndex);
}

// Variables are numbered from 1, so element 0 is left alone. The array keeps its size; the second
// bound stops the loop should the count exceed it.
void ClearVariableTable(TModuleRecord& module) {
  const std::int32_t count = module.VariableCount;
  for (std::int32_t k = 1; k <= count && k < static_cast<std::int32_t>(module.Variables.size()); ++k)
    module.Variables[static_cast<std::size_t>(k)].reset();
  module.VariableCount = 0;
  module.SortedCount = 0;
  module.UnknownCount = 0;
  std::fill(module.NameHash.begin(), module.NameHash.end(), 0);
}

void FreeModuleRecord(std::unique_ptr<TModuleRecord>& module) {
  if (!module) return;
  // Compared while the record still exists, so MainModule does not dangle after the reset below.
  if (MainModule == module.get()) MainModule = nullptr;
  ClearVariableTable(*module);
  module.reset();
}

void DisposeModules() {
  // Starts at 1 because element 0 is the main program, which stays in place through a reset.
  for (std::size_t i = 1; i < ModuleList.size(); ++i) {
    std::unique_ptr<TModuleRecord>& unit = ModuleList[i];
    if (!unit) continue;
    if (Disposable(unit->FromLibrary))
      FreeModuleRecord(unit);
    else
      unit->Defined = 0;
  }
  // Pack the units that remain and follow their new positions in the equations that call them.
  std::vector<std::int32_t> newIndex(ModuleList.size(), 0);
  // Slot 0 is taken, so packing begins at 1; for an empty list 0 keeps the resize below from
  // adding an element. With four elements and unit 2 freed, unit 3 moves to 2 and the list shrinks
  // to three.
  std::size_t kept = ModuleList.empty() ? 0 : 1;
  for (std::size_t i = 1; i < ModuleList.size(); ++i) {
    if (!ModuleList[i]) continue;
    if (kept != i) ModuleList[kept] = std::move(ModuleList[i]);
    ModuleList[kept]->ModuleIndex = static_cast<std::int16_t>(kept);
    newIndex[i] = static_cast<std::int32_t>(kept);
    ++kept;
  }
  ModuleList.resize(kept);
  // newIndex was sized before the list shrank, so it still covers the old positions. A call to a
  // freed unit becomes 0; values of 0 or below are not touched.
  for (auto& unit : ModuleList)
    for (TEquationRecord* e = unit ? unit->FirstEquation.get() : nullptr; e != nullptr; e = e->Next.get())
      if (e->CalledModule > 0 && static_cast<std::size_t>(e->CalledModule) < newIndex.size())
        e->CalledModule = newIndex[static_cast<std::size_t>(e->CalledModule)];
  if (MainModule != nullptr) MainModule->InstanceCount = 0;
}

// ---- Neighbouring subsystems -------------------------------------------------------------------

void DisposeTables() { CurrentNeighbours().Tables->DisposeTables(); }

void ResetPlots() {
  TPlotService& plots = *CurrentNeighbours().Plots;
  plots.DisposeAll();
  plots.ClearCurrentPlot();
}

void ResetDiagramWindow() {
  TDiagramService& diagram = *CurrentNeighbours().Diagram;
  diagram.ActivateCalculateButton();
  diagram.Hide();
  diagram.DisposeDiagramText();
  diagram.DisposeObjects();
  diagram.DisposeButtons();
  diagram.DisposeMetaFile();
  diagram.DisposeHotAreas();
  ClearDiagram();
  diagram.HideButton(TDiagramButton::Save);
  diagram.HideButton(TDiagramButton::Calculate);
  diagram.HideButton(TDiagramButton::Help);
  diagram.HideButton(TDiagramButton::Load);
  struct Place {
    TDiagramButton button;
    const char* caption;
    std::int32_t left, top;
    bool glyph;
  };
  static constexpr Place places[] = {
      {TDiagramButton::Help, "Help", 60, 80, false},
      {TDiagramButton::Calculate, "Calculate", 140, 80, true},
      {TDiagramButton::Save, "Save", 60, 120, false},
      {TDiagramButton::Load, "Load", 140, 120, false},
  };
  // The model's buttons are filled in after ClearDiagram, with the same caption, position and
  // width as the window's, so that both describe one layout.
  TDiagram& model = DiagramModel();
  for (const Place& p : places) {
    const std::int32_t width = diagram.SizeButtonCaption(p.caption, p.glyph);
    diagram.PlaceButton(p.button, p.caption, p.left, p.top, width, p.glyph);
    TFixedButton& b = p.button == TDiagramButton::Help        ? model.Main.Help
                      : p.button == TDiagramButton::Calculate ? model.Main.Calculate
                      : p.button == TDiagramButton::Save      ? model.Save
                                                              : model.Load;
    b.Caption = p.caption;
    // Right and bottom are derived from the origin: Help runs from 60, 80 to 60 plus its measured
    // width, 80 plus DiagramButtonHeight.
    SetPackedRect(b.Bounds, p.left, p.top, p.left + width, p.top + DiagramButtonHeight);
    b.Hidden = true;
    // Calculate has its glyph in the table above, so this comes out false for all four buttons.
    b.NoPicture = !p.glyph && p.button == TDiagramButton::Calculate;
  }
  diagram.ResetView();
}

void DisposeLookupFiles(TModuleRecord* discardLookupEquationsOf) {
  CurrentNeighbours().Tables->DisposeUnkeptLookupFiles();
  if (discardLookupEquationsOf == nullptr) return;
  // The equation records stay in the chain; just their text is emptied, and shrink_to_fit asks for
  // its memory back as clear alone keeps the capacity.
  for (TEquationRecord* e = discardLookupEquationsOf->FirstEquation.get(); e != nullptr; e = e->Next.get())
    if (CodeHoldsToken(*e, TokenLookup, TokenLookupRow)) {
      e->Text.clear();
      e->Text.shrink_to_fit();
    }
}

// ---- Comments ----------------------------------------------------------------------------------

void ResetCommentList() {
  PreviousComments.clear();
  // One nonzero coordinate is enough to count as placed; a comment at 0, 0 is dropped.
  // PreviousComments is replaced each time, so it holds the last list only.
  for (const TCommentItem& item : CommentList)
    if (item.PlacedX != 0 || item.PlacedY != 0) PreviousComments.push_back(item);
  CommentList.clear();
}

// ---- Reset and clear ---------------------------------------------------------------------------

void ResetProblem(bool loadingLibrary) {
  // The steps below dereference MainModule without a test, so it must exist from here on.
  if (MainModule == nullptr) CreateMainProgramRecord();
  TNeighbours& n = CurrentNeighbours();

  n.Settings->ResetVarInfoDialogSize();
  n.Shell->TrimHelpMenu(8);
  ResetCommentList();
  ResetDiagramWindow();
  n.Editor->SetText("");
  n.Editor->SetFontInfo();
  n.Editor->SetSelection(0, 0);
  n.Shell->SetSaveItemCaption(MessageTextOf(msg::Save));
  n.Shell->SetCaption("");
  if (!loadingLibrary) DisposeTables();
  ClearVariableTable(*MainModule);
  if (!loadingLibrary) ResetPlots();
  // With a null unit only the files go, and no equation text is discarded.
  DisposeLookupFiles(nullptr);
  for (auto& unit : ModuleList)
    if (unit && Disposable(unit->FromLibrary)) DisposeEquationList(*unit);
  DisposeRoutines();
  DisposeModules();
  Printing = false;

  n.Results->ResetWindow(TResultWindow::Solution);
  n.Results->ResetWindow(TResultWindow::Residuals);
  n.Results->ResetWindow(TResultWindow::Formatted);
  n.Plots->CloseWindow();
  if (n.Results->DebugWindowExists()) n.Results->ReleaseDebugWindow();

  n.Shell->ResetInsertArrayDialog();
  n.Tables->ResetSolveTableDialog();
  DiagramInputUpdate = false;
  UpdateGuessesAfterRun = true;
  ProblemUnchanged = true;
  ErrorNumber = 0;
  EditDialogOpen = false;
  SolutionCurrent = false;
  // the last values of the problem before are no results of this one
  ResultsAvailable = false;
  EquationsChecked = false;
  OpenProblemSolution.MinMaxResult = false;
  OpenProblemSolution.UnitCheckProblems = -1;
  MinMaxShowArrays1 = 1;
  MinMaxShowArrays2 = 1;
  MainModule->IntegrationCount = 0;

  // These values repeat the initialisers of TMinMaxSettings, so a changed default has to be
  // changed in both places.
  MinMaxSettings.Maximize = false;
  MinMaxSettings.ObjectiveVar = 0;
  MinMaxSettings.IndependentCount = 0;
  MinMaxSettings.MaxFunctionCalls = 400;
  MinMaxSettings.Tolerance = 1.0E-4L;
  MinMaxSettings.Method = 2;
  MinMaxSettings.IndependentVars.fill(0);

  MainModule->ProblemEquation = nullptr;
  PrintSelection.fill(-1);
  n.Results->ResetPrintSettings();

  // Overwrites the cached states of the last problem, so that they are not carried into the next
  // one.
  for (std::size_t i = 1; i <= 6; ++i) {
    SteamStateCache[i] = -999;
    MHStateCache[i] = -999;
  }
  MHCacheSet = -99;
  SteamStateCache[10] = 0;

  if (n.Results->DebugWindowExists()) n.Results->ReleaseDebugWindow();

  UseDiagramInput = true;
  // The defaults are copied before complex mode and the imaginary unit are derived from
  // Preferences; in the other order those would follow the last problem.
  UnitSettings = DefaultUnitSettings;
  Preferences = DefaultPreferences;
  // Complex mode and the imaginary unit belong to the problem: the next one starts from the defaults
  // (a problem file then sets its own), nothing of the last one's mode is left.
  MainModule->ComplexMode = Preferences.ComplexMode() ? 1 : 0;
  ImaginaryUnit = Preferences.Byte(TPreferences::OffImaginaryJ) != 0 ? "j" : "i";
  PolarSeparator = '<';
  // the unit-check list of the last problem file read belongs to that problem
  NoUnitCheckLines.clear();

  OpenProblemSolution.UncertaintyResult = false;
  OpenProblemSolution.UncertaintyTableResult = false;
  UncertaintySettings.Flags.fill(0);
  UncertaintySettings.CalculatedVar = 0;
  UncertaintySettings.MeasuredCount = 0;
  UncertaintySettings.Reserved.fill(0);
  // The measured variables are filled with -1, unlike the zero-filled arrays around them.
  UncertaintySettings.MeasuredVars.fill(-1);
  UncertaintySettings.UncertaintyValues.fill(0);
  UncertaintySettings.UncertaintyVars.fill(0);
  UncertaintySettings.ReservedWords.fill(0);
  UncertaintySettings.ReservedBytes.fill(0);

  n.Tables->ClearTableLists();
  n.Shell->ActivateEquationsWindow();
  FreeOccurrenceLists();
  n.Editor->ResetViewState();
  // the preferences are the defaults again: the editor shows their font
  n.Editor->SetFontInfo();
  n.Editor->FormResize();
  ConvertTempNoted = false;
}

// Units and their variables stay in place here, so no unit is renumbered; only routines are
// packed.
void ClearCompiledEquations() {
  EquationsChecked = false;
  DisposeRoutines();
  for (std::size_t i = 1; i <= 10; ++i) {
    SteamStateCache[i] = NoValue;
    MHStateCache[i] = NoValue;
  }
  MHCacheSet = -99;
  ClearHelmholtzState();
  for (auto& unit : ModuleList) {
    if (!unit || !Disposable(unit->FromLibrary)) continue;
    DisposeEquationList(*unit);
    for (std::int32_t k = 1; k <= unit->VariableCount; ++k)
      if (TVariableInfo* v = unit->Variable(k)) {
        // The unknown number and array row are cleared because the equations they were set for are
        // gone.
        v->UnknownNo = 0;
        v->ArrayRow = NoArrayRow;
      }
    for (std::size_t p = 1; p <= static_cast<std::size_t>(MaxParameters); ++p) unit->ParameterValues[p] = NoValue;
  }
}

// Frees library records too, whatever ResetIncludesLibraries says, and saves no formats of locals.
// ResetProblem can follow, as it creates a main program when MainModule is null.
void ReleaseProblemModel() {
  MainModule = nullptr;
  for (auto& routine : RoutineTable) routine.reset();
  RoutineCount = 0;
  PlotList.clear();
  PlotCount = 0;
  ModuleList.clear();
  CommentList.clear();
  PreviousComments.clear();
  SavedVariableInfo.clear();
}

}  // namespace qor
