#include "solver/integration_stepping.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/postfix_code.h"
#include "core/problem_model.h"
#include "core/solver_interface.h"
#include "solver/integral_function.h"
#include "solver/newton_solver.h"
#include "core/progress_dialog.h"
#include "solver/solve_drivers.h"
#include "tables/table_model.h"

namespace qor {

namespace {

constexpr std::int32_t NoBlockYet = 32766;

TIntegrationSlot& Slot(TModuleRecord& m, std::int32_t k) { return m.IntegrationSlots[static_cast<std::size_t>(k)]; }

void ForTermsOf(TModuleRecord& m, std::int32_t variable, void (*action)(TIntegralTerm&)) {
  for (TEquationRecord* e = m.FirstEquation.get(); e != nullptr; e = e->Next.get())
    for (TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get())
      if (t->TableBased == 0 && t->VarIndex == variable) action(*t);
}

void WidenSlotRanges(TModuleRecord& m) {
  for (std::int32_t i = 1; i <= m.IntegrationCount; ++i)
    for (std::int32_t j = i + 1; j <= m.IntegrationCount; ++j) {
      TIntegrationSlot& a = Slot(m, i);
      const TIntegrationSlot& b = Slot(m, j);
      if (b.FirstBlock < a.FirstBlock && b.LastBlock >= a.LastBlock) a.FirstBlock = b.FirstBlock;
      if (b.LastBlock > a.LastBlock && b.FirstBlock <= a.FirstBlock) a.LastBlock = b.LastBlock;
    }
}

// Whether the Integral table shows the integration of slot k.
bool RecordsIntegralTable(TModuleRecord& m, std::int32_t k) {
  const TTableForm* form = TableForm(TableIntegral);
  return form != nullptr && form->FirstColumn != nullptr && MainModule != nullptr &&
         form->FirstColumn->VarNo == Slot(m, k).VarIndex;
}

// Writes the Integral-table rows that the slot's current value has reached (when the table shows it).
void RecordIntegralTableRow(TModuleRecord& m, std::int32_t k) {
  TTableForm* form = TableForm(TableIntegral);
  if (form == nullptr || form->FirstColumn == nullptr || MainModule == nullptr) return;
  TIntegrationSlot& s = Slot(m, k);
  TTableColumn* c1 = form->FirstColumn;
  if (c1->VarNo != s.VarIndex) return;
  auto valueOf = [](const TTableColumn* c) {
    const TVariableInfo* v = MainModule->Variable(c->VarNo);
    return v != nullptr ? v->Value : NoValue;
  };
  // The last value of each column is kept in its Sum slot (the slot after the rows).
  auto lastSlot = [](const TTableColumn* c) { return c->SlotCount(); };
  if (s.Current == s.Start) {
    for (TTableColumn* c = c1; c != nullptr; c = c->Next.get())
      if (c->HasSlot(1)) {
        c->Values[1] = valueOf(c);
        c->Values[static_cast<std::size_t>(lastSlot(c))] = c->Values[1];
      }
    s.TableRow = 1;
    return;
  }
  if (s.OutputInterval == 0) return;
  const Extended interval = std::fabs(s.OutputInterval);
  Extended L = c1->Values[static_cast<std::size_t>(lastSlot(c1))];
  std::int64_t e = static_cast<std::int64_t>(std::trunc(std::fabs(s.Current - s.Start) / interval + 1E-5L)) + 1;
  const std::int64_t f = static_cast<std::int64_t>(std::trunc(std::fabs(L - s.Start) / interval + 1E-5L)) + 1;
  if (std::fabs(s.Stop - L) < interval / 10 && f == e) ++e;
  if (f >= e) {
    for (TTableColumn* c = c1; c != nullptr; c = c->Next.get())
      if (lastSlot(c) > 0) c->Values[static_cast<std::size_t>(lastSlot(c))] = valueOf(c);
    return;
  }
  for (std::int64_t r = f + 1; r <= e; ++r) {
    const Extended x = static_cast<Extended>(r - 1) * (s.Stop >= s.Start ? interval : -interval) + s.Start;
    L = c1->Values[static_cast<std::size_t>(lastSlot(c1))];
    for (TTableColumn* c = c1; c != nullptr; c = c->Next.get()) {
      if (!c->HasSlot(static_cast<std::int32_t>(r)) || r >= lastSlot(c)) continue;
      const Extended v = valueOf(c);
      const Extended lv = c->Values[static_cast<std::size_t>(lastSlot(c))];
      const Extended row = (s.Current - L) != 0 && lv != NoValue ? lv + (v - lv) * (x - L) / (s.Current - L) : v;
      c->Values[static_cast<std::size_t>(r)] = row;
      c->Values[static_cast<std::size_t>(lastSlot(c))] = row;
    }
    s.TableRow = static_cast<std::int32_t>(r);
  }
  // The rows lie between the step before and this one: the next rows are interpolated from this step, not
  // from the last row (which would bend them off the line between their neighbouring steps).
  for (TTableColumn* c = c1; c != nullptr; c = c->Next.get())
    if (lastSlot(c) > 0) c->Values[static_cast<std::size_t>(lastSlot(c))] = valueOf(c);
}

int SignOf(Extended x) { return x >= 0 ? 1 : -1; }

// Steps the slot at position at of the nesting order; rangeStart is the first block the steps solve (the
// blocks before it were solved by the slots before). The next slot of the order is stepped inside each
// step when its blocks begin within this slot's.
void IntegrationLoop(TNewtonWork& work, TModuleRecord& m, const std::vector<std::int32_t>& order, std::size_t at,
                     std::int32_t rangeStart) {
  TIntegrationSlot& S = Slot(m, order[at]);
  const std::int32_t k = order[at];
  TVariableInfo* variable = m.Variable(S.VarIndex);
  ForTermsOf(m, S.VarIndex, ResetIntegralTerm);
  S.Current = S.Start;
  S.RedoStep = S.StepReduced = S.AccuracyShort = 0;
  if (variable != nullptr) variable->Value = S.Current;
  SolveBlockRange(work, rangeStart, S.LastBlock);
  do {
    SetCancelError();
    if (NoError() && work.Context.ElapsedSeconds() > StopCriteria.MaxElapsedTime) ErrorNumber = msg::MaximumTimeSpecifiedStop;
    if (ErrorNumber > 0) break;
    if (variable != nullptr) variable->Value = S.Current;
    if (at + 1 < order.size() && Slot(m, order[at + 1]).FirstBlock <= S.LastBlock)
      IntegrationLoop(work, m, order, at + 1, rangeStart);
    if (ErrorNumber > 0) break;
    if (variable != nullptr) variable->Value = S.Current;
    SolveBlockRange(work, rangeStart, S.LastBlock);
    if (ErrorNumber <= 0) {
      // The Integral table takes a point once its step stands, with the values the solution holds there:
      // a step about to be covered again in halves is no answer, and after an extrapolation the range is
      // solved again with the extrapolated integrals.
      const bool extrapolated = AdvanceSlotTerms(m, k);
      if (S.RedoStep == 0 && RecordsIntegralTable(m, k)) {
        if (extrapolated) {
          if (variable != nullptr) variable->Value = S.Current;
          SolveBlockRange(work, rangeStart, S.LastBlock);
        }
        if (ErrorNumber <= 0) RecordIntegralTableRow(m, k);
      }
    }
    S.Previous = S.Current;
    if (S.FixedStep != 0) S.Step = (S.Stop - S.Start) * S.StepFraction;
    if (SignOf(S.Step) != SignOf(S.Stop - S.Start)) S.Step = -S.Step;
    if (S.RedoStep != 0)
      S.Current = S.RedoFrom + S.Step;  // the interval again, from its start, with the smaller step
    else
      S.Current = S.Previous + S.Step;
    const Extended g = SignOf(S.Step);
    if ((g * S.Start < g * S.Stop && g * S.Current > g * S.Stop) || (g * S.Start >= g * S.Stop && g * S.Current < g * S.Stop))
      S.Current = S.Stop;
  } while ((std::fabs(S.Previous - S.Stop) >= 0.01L * std::fabs(S.Step) || S.StepReduced != 0) && S.Step != 0 &&
           ErrorNumber <= 0);
  if (ErrorNumber <= 0) {
    // The last step's update (an extrapolation above all) changed the running integrals after their
    // equations were solved: the range is solved once more at the end value.
    if (variable != nullptr) variable->Value = S.Current;
    SolveBlockRange(work, rangeStart, S.LastBlock);
  }
  if (ErrorNumber <= 0) RecordIntegralTableRow(m, k);
}

void AssignSlotsOfUnit(TModuleRecord& unit) { AssignIntegrationSlots(unit); }

// The order in which the slots are stepped, the outermost first: a slot whose integrand depends on the
// variable of another slot (directly, or through the equations of the blocks that solve what it reads) is
// stepped inside that slot, so that its integral is made again at each point of the other's; a slot's own
// variable, and the variable of a slot whose integral an equation holds, are bound there and no such
// dependence. Slots that do not depend on each other keep the order of their first integral. False (message
// 331) when two slots would each have to be stepped inside the other.
bool NestingOrder(TModuleRecord& m, std::vector<std::int32_t>& order) {
  const std::int32_t n = m.IntegrationCount < MaxIntegrationSlots ? m.IntegrationCount : MaxIntegrationSlots;
  const auto slotOf = [&](std::int32_t v) {
    for (std::int32_t k = 1; k <= n; ++k)
      if (Slot(m, k).VarIndex == v) return k;
    return 0;
  };
  const auto holdsTermsOf = [](const TEquationRecord& e, std::int32_t v) {
    for (const TIntegralTerm* t = e.IntegralTerms.get(); t != nullptr; t = t->Next.get())
      if (t->TableBased == 0 && t->VarIndex == v) return true;
    return false;
  };
  std::vector<TEquationRecord*> equations;
  for (TEquationRecord* e = m.FirstEquation.get(); e != nullptr; e = e->Next.get()) equations.push_back(e);
  // needs[k][j]: slot k is stepped inside slot j.
  std::vector<std::vector<bool>> needs(static_cast<std::size_t>(n) + 1, std::vector<bool>(static_cast<std::size_t>(n) + 1));
  // The slots whose integrals an equation holds, as bits.
  const auto boundBy = [&](const TEquationRecord& e) {
    std::uint32_t bits = 0;
    for (std::int32_t j = 1; j <= n; ++j)
      if (holdsTermsOf(e, Slot(m, j).VarIndex)) bits |= 1U << j;
    return bits;
  };
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t own = Slot(m, k).VarIndex;
    // The equations reached, each with the slots bound on the way to it (what an equation holding the
    // integral of a slot reads serves that integral's integrand); an equation is gone through again
    // when it is reached with fewer slots bound.
    std::vector<std::vector<std::uint32_t>> seen(equations.size());
    std::vector<std::pair<std::size_t, std::uint32_t>> pending;
    const auto reach = [&](std::size_t q, std::uint32_t bound) {
      for (const std::uint32_t b : seen[q])
        if ((b & bound) == b) return;
      seen[q].push_back(bound);
      pending.emplace_back(q, bound);
    };
    for (std::size_t i = 0; i < equations.size(); ++i)
      if (holdsTermsOf(*equations[i], own)) reach(i, 0);
    while (!pending.empty()) {
      const auto [index, reached] = pending.back();
      pending.pop_back();
      const TEquationRecord& e = *equations[index];
      const std::uint32_t bound = reached | boundBy(e);
      for (std::int32_t i = 1; i < e.CodeCount; ++i) {
        const std::int32_t w = e.Code[i];
        if (w == CodeEnd) break;
        if (w != CodeVariable && w != CodeImagVariable) {
          if (CodeTakesOperand(w)) ++i;
          continue;
        }
        const std::int32_t v = e.Code[++i];
        if (const std::int32_t j = slotOf(v); j != 0) {
          if (j != k && (bound & (1U << j)) == 0) needs[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] = true;
          continue;
        }
        // The equations of the block that solves v.
        const TVariableInfo* info = m.Variable(v);
        if (info == nullptr || info->UnknownNo == 0 || info->BlockNo <= 0) continue;
        for (std::size_t q = 0; q < equations.size(); ++q)
          if (equations[q]->BlockNo == info->BlockNo) reach(q, bound);
      }
    }
  }
  order.clear();
  std::vector<bool> placed(static_cast<std::size_t>(n) + 1);
  while (static_cast<std::int32_t>(order.size()) < n) {
    std::int32_t next = 0;
    for (std::int32_t k = 1; k <= n && next == 0; ++k) {
      if (placed[static_cast<std::size_t>(k)]) continue;
      bool ready = true;
      for (std::int32_t j = 1; j <= n; ++j)
        if (needs[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] && !placed[static_cast<std::size_t>(j)]) ready = false;
      if (ready) next = k;
    }
    if (next == 0) {
      SetError(msg::IntegralsImproperlyNestedCheck);
      return false;
    }
    placed[static_cast<std::size_t>(next)] = true;
    order.push_back(next);
  }
  return true;
}

}  // namespace

void SolveWithIntegration(TNewtonWork& work) {
  if (work.Context.Unit == nullptr) return;
  TModuleRecord& m = *work.Context.Unit;
  for (std::int32_t k = 1; k <= m.IntegrationCount; ++k) {
    TIntegrationSlot& s = Slot(m, k);
    s.FirstBlock = NoBlockYet;
    s.LastBlock = 0;
    if (TVariableInfo* v = m.Variable(s.VarIndex)) v->Value = s.Start;
    s.TableRow = 0;
    s.TableDone = s.StepReduced = s.RedoStep = 0;
  }
  for (TEquationRecord* e = m.FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    for (std::int32_t i = 1; i <= e->CodeCount; ++i) {
      const std::int32_t w = e->Code[i];
      if (w != CodeVariable && w != CodeImagVariable) {
        if (CodeTakesOperand(w)) ++i;
        continue;
      }
      if (i + 1 > e->CodeCount) break;
      const std::int32_t v = e->Code[++i];
      for (std::int32_t k = 1; k <= m.IntegrationCount; ++k) {
        TIntegrationSlot& s = Slot(m, k);
        if (s.VarIndex != v) continue;
        if (e->BlockNo < s.FirstBlock) s.FirstBlock = e->BlockNo;
        if (e->BlockNo > s.LastBlock) s.LastBlock = e->BlockNo;
      }
    }
    for (TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get()) {
      if (t->TableBased != 0) continue;
      ResetIntegralTerm(*t);
      const std::int32_t k = FindIntegrationSlot(m, t->VarIndex);
      if (k == 0) continue;
      TIntegrationSlot& s = Slot(m, k);
      TVariableInfo* v = m.Variable(s.VarIndex);
      s.Start = v != nullptr ? v->Guess : 0;
      s.Current = s.Start;
      if (v != nullptr) v->Value = s.Current;
      s.Stop = 2;
      s.Step = 3;
      s.LastStart = s.LastStop = NoValue;
      if (e->BlockNo > s.LastBlock || s.LastBlock == NoBlockYet) s.LastBlock = e->BlockNo;
      if (e->BlockNo < s.FirstBlock || s.FirstBlock == NoBlockYet) s.FirstBlock = e->BlockNo;
    }
  }
  for (std::int32_t k = 1; k <= m.IntegrationCount; ++k) {
    TIntegrationSlot& s = Slot(m, k);
    if (TableForm(TableIntegral) != nullptr) {
      s.LastBlock = m.BlockCount;
    } else {
      for (std::int32_t i = 1; i <= s.TableVarCount && i < static_cast<std::int32_t>(s.TableVars.size()); ++i) {
        const TVariableInfo* w = m.Variable(s.TableVars[static_cast<std::size_t>(i)]);
        if (w != nullptr && w->BlockNo > s.LastBlock) s.LastBlock = w->BlockNo;
      }
    }
  }
  std::int32_t rangeStart = -1;
  WidenSlotRanges(m);
  std::vector<std::int32_t> order;
  if (!NestingOrder(m, order)) return;
  if (ProgressDlg != nullptr) ProgressDlg->IntegrationRunning = true;
  const bool enclosingStepping = work.Context.Stepping;
  work.Context.Stepping = true;
  for (std::size_t at = 0; at < order.size() && ErrorNumber <= 0; ++at) {
    TIntegrationSlot& s = Slot(m, order[at]);
    if (s.FirstBlock >= rangeStart) IntegrationLoop(work, m, order, at, rangeStart);
    rangeStart = s.LastBlock + 1;
  }
  work.Context.Stepping = enclosingStepping;
  if (ProgressDlg != nullptr) ProgressDlg->IntegrationRunning = false;
  if (m.BlockCount >= rangeStart && ErrorNumber <= 0) SolveBlockRange(work, rangeStart, NoBlockYet);
}

void InstallIntegration() {
  SolveHooks().IntegrationStepper = &SolveWithIntegration;
  SolverInterface().AssignIntegrationSlots = &AssignSlotsOfUnit;
}

}  // namespace qor
