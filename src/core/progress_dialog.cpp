/*
 * Keeps the texts of the progress window up to date while a calculation runs and holds the
 * completion notice at its end. CreateProgressDlg makes the single dialog, which g_owned owns and
 * ProgressDlg points to; Show then resets it and starts its clock. The solver loops call Draw,
 * which at a limited rate lets pending window messages run and turns the figures of the unit or of
 * the search tally into label texts. WaitEvent stamps the clock's end, forces a last redraw and
 * waits for an answer, and ReleaseProgressDlg destroys the dialog.
 */
#include "core/progress_dialog.h"

#include <cstdlib>
#include <string>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "platform/services.h"

namespace qor {

namespace {

constexpr std::uint32_t RedrawInterval = 500;   // ms between two redraws
constexpr std::uint32_t CompletionWait = 10000;  // ms the completion notice waits at most

TProgressDlgFactory g_factory = nullptr;
std::unique_ptr<TProgressDlg> g_owned;

std::uint32_t Now() {
  platform::Services& services = platform::CurrentServices();
  return services.tickCount ? services.tickCount() : 0;
}

// Works in both directions, so a reading below the stored one does not wrap: 100 against 600 gives
// 500, not a value near 2^32.
std::uint32_t TickDistance(std::uint32_t a, std::uint32_t b) { return a >= b ? a - b : b - a; }

std::string ExponentialText(Extended value) {
  std::string text;
  RealToStr(text, TNumberFormat{StyleExponential, 4}, value);
  return text;
}

// Whole tenths of a second as "12.3 sec", "0.5 sec" below one second.
std::string TenthsText(std::int64_t tenths) {
  if (tenths < 0) tenths = 0;
  std::string digits = std::to_string(tenths);
  std::string whole = digits.size() > 1 ? digits.substr(0, digits.size() - 1) : std::string("0");
  return whole + DecimalSeparator + digits.back() + " sec";
}

}  // namespace

TProgressDlg::TProgressDlg() = default;

void TProgressDlg::ProcessMessages() {
  ++MessagePumps;
  platform::Services& services = platform::CurrentServices();
  if (services.processEvents) services.processEvents();
  // Headless: nobody is there to press Continue; the notice is taken as read.
  if (AnswerContinueAtOnce) ContinuePressed = true;
}

void TProgressDlg::FormCreate() {
  const std::int32_t integrations = MainModule != nullptr ? MainModule->IntegrationCount : 0;
  // A search takes the grid even when integrations exist, so ShowsSearch has to be set before this
  // runs.
  if (ShowsSearch) {
    GridKind = 2;
    GridRows = MinMaxSettings.IndependentCount;
  } else if (integrations > 0) {
    GridKind = 1;
    GridRows = integrations;
  } else {
    GridKind = 0;
    GridRows = 0;
  }
}

void TProgressDlg::Show() { FormActivate(); }

void TProgressDlg::FormActivate() {
  BroughtToFront = true;
  ContinuePressed = false;
  ContinueVisible = false;
  AbortVisible = true;
  SetBusyCursor(true);
  ImmediateRedraw = false;
  Finished = false;
  clock_->Start = Now();
  if (TModuleRecord* m = Unit != nullptr ? Unit : MainModule) {
    m->IterationCount = 1;
    m->SolvingBlock = 0;
    m->LargestResidual = 0;
    m->LargestChange = 0;
  }
  SummaryVisible = false;
  MinMaxCaption.clear();
  if (ShowsSearch) {
    IterationVisible = false;
    MinMaxVisible = true;
    FuncCallsVisible = true;
    const TVariableInfo* objective = MainModule != nullptr ? MainModule->Variable(MinMaxSettings.ObjectiveVar) : nullptr;
    const std::string name = objective != nullptr ? objective->Name : std::string();
    MinMaxVarText = name + " = ";
    // Kept apart from Caption so that Draw can append the run number afresh each time, as in
    // "Maximization of x in Run 3".
    MinMaxCaption = (MinMaxShown().Sign < 0 ? "Maximization of " : "Minimization of ") + name;
    Caption = MinMaxCaption;
  } else {
    IterationVisible = true;
    MinMaxVisible = false;
    FuncCallsVisible = false;
  }
  RepaintLabels();
}

void TProgressDlg::Draw() {
  if (Mode.Silent || Mode.Server || Mode.Hidden) return;
  LastDrawTime = Now();
  // A last redraw at 1000 ms blocks one at 1500 (distance 500) and allows one at 1501. A redraw
  // also passes while the last one bears the start time itself.
  if (!(TickDistance(LastDrawTime, clock_->LastRedraw) > RedrawInterval || ImmediateRedraw ||
        clock_->Start == clock_->LastRedraw))
    return;
  ++RedrawCount;
  if (!BroughtToFront) {
    BringToFront();
    BroughtToFront = true;
    SetBusyCursor(true);
  }
  // Pending messages are handled here, so a call that skips its redraw also leaves a click on
  // Abort waiting.
  ProcessMessages();
  if (Run > 0)
    Caption = ShowsSearch ? MinMaxCaption + " in Run " + std::to_string(Run)
                           : "Calculation progress in Run " + std::to_string(Run);
  if (ModuleList.size() <= 1)
    SubProgramText.clear();
  else if (Unit == nullptr || Unit->ModuleIndex <= 0 || ControlKeyDown())
    SubProgramText = "Main program";
  else
    SubProgramText = Unit->Name;
  if (Finished) LastDrawTime = clock_->End;
  clock_->LastRedraw = LastDrawTime;
  // Both times are widened before subtracting, so a start later than the draw time gives a
  // negative count, which TenthsText shows as 0. From 1000 to 13399 ms the result is 123, shown as
  // 12.3 sec.
  const std::int64_t tenths = (static_cast<std::int64_t>(LastDrawTime) - static_cast<std::int64_t>(clock_->Start)) / 100;
  if (ShowsSearch) {
    const TMinMaxTally& tally = MinMaxShown();
    FuncCallsText = std::to_string(tally.Calls) + " ";
    if (tally.Best == NoValue) {
      MinMaxValText.clear();
    } else {
      const TVariableInfo* objective = MainModule != nullptr ? MainModule->Variable(MinMaxSettings.ObjectiveVar) : nullptr;
      const TNumberFormat format = objective != nullptr ? objective->Format : TNumberFormat{};
      // A maximum of 5 is held as -5 with Sign -1, and the product shows 5 again.
      MinMaxValText = FormatNumber(format, tally.Best * tally.Sign) + " ";
    }
  } else {
    const TModuleRecord* m = ControlKeyDown() || Unit == nullptr ? MainModule : Unit;
    if (m != nullptr) {
      BlockText = std::to_string(m->SolvingBlock) + "   ";
      IterationText = std::to_string(m->IterationCount);
      ResidualText = ExponentialText(m->LargestResidual) + " ";
      ChangeText = ExponentialText(m->LargestChange) + " ";
    }
  }
  SecondsText = TenthsText(tenths);
  if (Finished) Caption = "Calculations Completed";
  RepaintLabels();
}

void TProgressDlg::WaitEvent() {
  // Stamped before the early return, so the clock gets its end in silent and hidden modes too.
  clock_->End = Now();
  if (Mode.Silent || Mode.Server || MacroWindowRunning || DiagramCalcButton || Mode.Hidden) return;
  ImmediateRedraw = true;
  Draw();
  // Cleared before Continue shows, so that a click taken by the first message pass below counts.
  ContinuePressed = false;
  AbortVisible = false;
  ContinueVisible = true;
  FuncCallsVisible = false;
  IterationVisible = false;
  SubProgramVisible = false;
  if (const TModuleRecord* m = Unit != nullptr ? Unit : MainModule) SummaryLabel = SummaryText(*m);
  if (ShowsSearch) SummaryLabel += " - " + std::to_string(MinMaxShown().Calls) + " iterations";
  SummaryVisible = true;
  const std::uint32_t start = Now();
  BringToFront();
  ContinueVisible = true;
  SetBusyCursor(false);
  RepaintLabels();
  ProcessMessages();
  if (!ShowsUncertainty) {
    platform::Services& services = platform::CurrentServices();
    // Without a tick service the loop makes one pass, since the time limit could then never be
    // reached. A distance of exactly 10000 ms still waits; 10001 ends it.
    do {
      ProcessMessages();
    } while (!ContinuePressed && !AbortRequested && services.tickCount &&
             TickDistance(Now(), start) <= CompletionWait);
  }
  ImmediateRedraw = false;
}

void TProgressDlg::AbortClick() { AbortRequested = true; }

std::string TProgressDlg::GridCellText(std::int32_t column, std::int32_t row) const {
  if (MainModule == nullptr || row < 0) return {};
  if (ShowsSearch) {
    // Rows count from 0 but the variables from 1: row 0 reads entry 1, and rows past entry 10 stay
    // blank.
    if (row + 1 > 10) return {};
    const TVariableInfo* v = MainModule->Variable(MinMaxSettings.IndependentVars[static_cast<std::size_t>(row + 1)]);
    if (v == nullptr) return {};
    return column == 0 ? v->Name : FormatNumber(v->Format, v->Value);
  }
  if (MainModule->IntegrationCount > 0 && row + 1 <= MaxIntegrationSlots) {
    const TIntegrationSlot& slot = MainModule->IntegrationSlots[static_cast<std::size_t>(row + 1)];
    const TVariableInfo* v = MainModule->Variable(slot.VarIndex);
    if (v == nullptr) return {};
    return column == 0 ? v->Name : FormatNumber(TNumberFormat{StyleAutomatic, 4}, slot.Current);
  }
  return {};
}

std::string SummaryText(const TModuleRecord& unit) {
  std::int32_t n = 0;
  bool extra = false;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    ++n;
    // Equations with a block number below 1 count together as one more block: BlockCount 3 and two
    // such equations give 4 blocks.
    if (e->BlockNo < 1) extra = true;
  }
  const std::int32_t blocks = unit.BlockCount;
  const std::int32_t b = blocks + (extra ? 1 : 0);
  std::string text = std::to_string(n) + " equations in " + std::to_string(b) + " block" + (b > 1 ? "s" : " ");
  // In "1 equations in" index 10 is the plural "s"; erasing it leaves "1 equation in".
  if (n == 1 && text.size() >= 11) text.erase(10, 1);
  if (text.size() > 255) text.resize(255);
  return text;
}

void SetProgressDlgFactory(TProgressDlgFactory factory) { g_factory = factory; }

TProgressDlg* CreateProgressDlg(bool showsSearch) {
  // Assigning destroys a dialog made earlier, so pointers to it must not be used after this.
  g_owned = g_factory != nullptr ? g_factory() : std::make_unique<TProgressDlg>();
  if (!g_owned) g_owned = std::make_unique<TProgressDlg>();
  g_owned->ShowsSearch = showsSearch;
  g_owned->FormCreate();
  ProgressDlg = g_owned.get();
  return ProgressDlg;
}

void ReleaseProgressDlg() {
  // Cleared first, so code reached from the destructor finds no dialog instead of one being
  // destroyed.
  ProgressDlg = nullptr;
  g_owned.reset();
}

void ReleaseProgressDlgUnlessSearch() {
  if (ProgressDlg == nullptr || !ProgressDlg->ShowsSearch) ReleaseProgressDlg();
}

}  // namespace qor
