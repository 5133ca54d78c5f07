/*
 * Computes Integral calls by the trapezoid rule while their equations are being solved. Evaluating
 * a call stores its integrand and returns the running integral plus the trapezoid of the
 * unfinished step; only the step functions add that trapezoid for good. Equation-based terms over
 * the same variable share a slot with limits, step and check state, so slots must be assigned and
 * terms reset before stepping starts. The stepping loop solves a point, then calls
 * AdvanceSlotTerms, which may take the interval back for smaller steps. Table-based terms walk
 * along a table column instead, and the Integral table can be read back by interpolation.
 */
#include "solver/integral_function.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/postfix_code.h"
#include "core/warnings.h"
#include "solver/evaluator.h"
#include "solver/function_tokens.h"
#include "solver/math_tokens.h"
#include "solver/table_access.h"
#include "tables/table_model.h"

namespace qor {

namespace {

using namespace tokens;

// Absolute tolerance when the limits of two Integral calls are compared.
constexpr Extended LimitTolerance = 1E-12L;
// A two-step increment no larger than this gets no relative error, which also keeps a zero out of
// the division.
constexpr Extended TinyIncrement = 1E-12L;
// The Integral table's rows are bounded like a table's runs.
constexpr Extended MaxIntegralTableRows = 1000000;

// Slots are numbered from 1. The cap keeps a loop up to this count within the slots that
// AssignIntegrationSlots can hand out.
std::int32_t SlotCount(const TModuleRecord& unit) {
  return unit.IntegrationCount < MaxIntegrationSlots ? unit.IntegrationCount : MaxIntegrationSlots;
}

// A null equation gives null, just as an unknown key does, so callers need only the one test.
TIntegralTerm* TermOfKey(TEquationRecord* e, std::int64_t key) {
  for (TIntegralTerm* t = e != nullptr ? e->IntegralTerms.get() : nullptr; t != nullptr; t = t->Next.get())
    if (t->Key == key) return t;
  return nullptr;
}

// The key travels on the evaluation stack as an ordinary number; its range is what tells it from
// the other arguments.
bool IsKey(Extended v) { return v >= layout::IntegralFirstKey && v <= layout::IntegralLastKey; }

TVariableInfo* UnitVariable(TModuleRecord* unit, std::int32_t v) { return unit != nullptr ? unit->Variable(v) : nullptr; }

// Sizes the Integral table for the integration of a slot when the table shows that slot: one row per
// output increment (101 rows for an automatic step without one), all empty but the first.
void PrepareIntegralTable(TIntegrationSlot& slot) {
  TTableForm* form = TableForm(TableIntegral);
  // The table belongs to the slot whose variable heads its first column. TableDone keeps a later
  // call from wiping rows that are already recorded.
  if (form == nullptr || form->FirstColumn == nullptr || form->FirstColumn->VarNo != slot.VarIndex || slot.TableDone)
    return;
  const Extended range = slot.Stop - slot.Start;
  Extended increment = slot.OutputInterval;
  // FixedStep is 0 when the call gave its own step, and that step then serves as the output
  // increment as well.
  if (increment == 0 && slot.FixedStep == 0) increment = slot.Step;
  Extended rows = 101;
  if (increment != 0) rows = std::fabs(std::round(range / increment)) + 1;
  // Written as a negated test so that a NaN also ends up as 2 rows. At least two rows are needed
  // because the interval is divided by n - 1.
  if (!(rows >= 2)) rows = 2;
  if (rows > MaxIntegralTableRows) rows = MaxIntegralTableRows;
  const std::int32_t n = static_cast<std::int32_t>(rows);
  // The interval is fitted to the whole number of rows. With a range of 10 and an increment of 3,
  // round(3.33) + 1 gives 4 rows and the interval becomes 10/3, so the last row falls on the upper
  // limit.
  slot.OutputInterval = range / (n - 1);
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
    // Rows use indices 1 to n. Index n + 1 keeps the last recorded value of the column, from which
    // the stepping interpolates the next rows.
    c->Values.assign(static_cast<std::size_t>(n) + 2, NoValue);
    c->Status.assign(static_cast<std::size_t>(n) + 2, 0);
    c->Slots = n + 1;
    const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(c->VarNo) : nullptr;
    if (v != nullptr) c->Values[1] = v->Value;
  }
  TableRows[TableIntegral] = n;
  form->GridRowCount = n + 1;
  slot.TableDone = 1;
  slot.TableRow = 0;
}

// A term met while its slot's integration is under way names other limits than the slot's.
bool LimitsDiffer(const TIntegrationSlot& slot, Extended lower, Extended upper) {
  // NoValue in LastStart means that no term has given this slot its limits yet.
  if (slot.LastStart == NoValue) return false;
  // Within a tenth of a step of the upper limit nothing is compared. With Stop 10 and a step of
  // 0.5, a current value of 9.96 already counts as the end.
  const bool atEnd = std::fabs(slot.Current - slot.Stop) <= std::fabs(slot.Step) / 10;
  return !atEnd && (std::fabs(lower - slot.Start) > LimitTolerance || std::fabs(upper - slot.Stop) > LimitTolerance);
}

// The first evaluation of an equation-based term in an integration: limits and step into the slot.
void StartTerm(TModuleRecord& unit, TIntegralTerm& term, TIntegrationSlot& slot, Extended lower, Extended upper, Extended step) {
  // The first term evaluated sets the limits for the whole slot. Terms evaluated later only have
  // theirs compared, so their step argument has no effect.
  if (slot.LastStart == NoValue) {
    if (step == layout::IntegralAutomaticStep || step == 0) {
      term.AutomaticStep = 1;
      // Despite its name, FixedStep = 1 marks the automatic step: the stepping loop then
      // recomputes Step from StepFraction at each point.
      slot.FixedStep = 1;
      // A positive fraction left in the slot is used again. Otherwise a maximum fraction of 0.1
      // gives 0.05, which over limits 0 to 10 is a first step of 0.5.
      if (slot.StepFraction <= 0) slot.StepFraction = IntegrationSettings.MaxStepFraction / 2;
      slot.Step = (upper - lower) * slot.StepFraction;
    } else {
      term.AutomaticStep = 0;
      slot.FixedStep = 0;
      slot.Step = step;
    }
    // Setting LastStart closes this branch for the other terms of the slot.
    slot.Start = slot.LastStart = lower;
    slot.Stop = slot.LastStop = upper;
    slot.Current = lower;
    // The variable must stand at the lower limit before the table is prepared, since the first row
    // is filled from current variable values.
    if (TVariableInfo* v = UnitVariable(&unit, slot.VarIndex)) v->Value = lower;
    PrepareIntegralTable(slot);
    return;
  }
  if (LimitsDiffer(slot, lower, upper)) SetError(msg::AllIntegralsSameIntegration);
}

// Handles an Integral call once its arguments are on the stack. The position at which a valid key
// is found tells the table form from the form with limits, and the term with that key in the
// running equation holds the state.
void IntegralToken(TEvaluation& run, std::int32_t) {
  using T = layout::IntegralTable;
  using L = layout::IntegralLimits;
  std::int32_t words = 0;
  if (run.RealTop >= T::Words && IsKey(Entry(run, layout::DepthFromTop(T::Words, T::Key))))
    words = T::Words;
  else if (run.RealTop >= L::Words && IsKey(Entry(run, layout::DepthFromTop(L::Words, L::Key))))
    words = L::Words;
  TIntegralTerm* term = nullptr;
  // Key, integrand and variable are read with the offsets of the table form for both forms, so the
  // two layouts have to place these items alike.
  if (words != 0) term = TermOfKey(run.Equation, RoundedWord(Entry(run, layout::DepthFromTop(words, T::Key))));
  // The form found on the stack must also agree with the kind of term stored under the key.
  if (term == nullptr || (words == T::Words) != (term->TableBased != 0)) {
    SetError(msg::IntegralsImproperlyNestedCheck);
    if (run.RealTop > 0) Entry(run, 0) = NotAvailable;
    return EndRunAtOnce(run);
  }
  const Extended integrand = Entry(run, layout::DepthFromTop(words, T::Integrand));
  const std::int64_t variable = RoundedWord(Entry(run, layout::DepthFromTop(words, T::Variable)));
  Extended result = NotAvailable;
  if (term->TableBased != 0) {
    // Kept in the term because the step functions need the integrand of the solved point after the
    // evaluation is over.
    term->CurrentIntegrand = integrand;
    result = IntegralValue(run.Context.Unit, *term, run.Context.Run, run.Context.FirstRun);
  } else {
    TModuleRecord* unit = run.Context.Unit;
    const std::int32_t s = unit != nullptr ? FindIntegrationSlot(*unit, term->VarIndex) : 0;
    if (s == 0) {
      SetError(msg::IntegralsImproperlyNestedCheck);
    } else {
      TIntegrationSlot& slot = unit->IntegrationSlots[static_cast<std::size_t>(s)];
      // IntegrationStep finds the slot through this number.
      term->Slot = s;
      StartTerm(*unit, *term, slot, Entry(run, layout::DepthFromTop(words, L::Lower)),
                Entry(run, layout::DepthFromTop(words, L::Upper)), Entry(run, layout::DepthFromTop(words, L::Step)));
      if (NoError()) {
        // When the variable on the stack is not the term's own, the call yields the running
        // integral as it stands, with no trapezoid for the current step.
        if (variable == term->VarIndex) {
          term->CurrentIntegrand = integrand;
          result = IntegralValue(unit, *term, run.Context.Run, run.Context.FirstRun);
        } else {
          term->CurrentIntegrand = NotAvailable;
          result = term->RunningIntegral;
        }
      }
    }
  }
  // The arguments must all have been read by now, because entry 0 is overwritten with the result.
  KeepDeepest(run, words);
  Entry(run, 0) = HasError() ? NotAvailable : result;
  run.SetRealResult();
  if (HasError()) EndRunAtOnce(run);
}

// Takes the last step of a term back so that the stepping covers its interval again.
void TakeStepBack(TIntegralTerm& term, Extended t) {
  term.StepStart -= term.Step;
  // With both integrands equal, the closing assignment in IntegrationStep leaves the value from
  // the interval's start in PreviousIntegrand.
  term.CurrentIntegrand = term.PreviousIntegrand;
  --term.StepCount;
  term.RunningIntegral -= t;
}

}  // namespace

// Reads the postfix code without running it and compares only limits that are a single constant or
// variable. A limit that is an expression breaks the pattern of eight items and is left to
// StartTerm.
bool IntegralLimitsDifferBeforeRun(const TModuleRecord& unit, TEquationRecord& eq) {
  if (eq.IntegralTerms == nullptr || unit.IntegrationCount <= 0) return false;
  // The words of the code as items: a constant or a variable with its value, a separator, or anything
  // else. The arguments of an Integral call end in "key , lower , upper , step ," before its token.
  struct TItem {
    char Kind = 0;  // 'v' value, ',' separator, 0 other
    Extended Value = 0;
  };
  std::vector<TItem> items;
  std::int32_t constant = 0;
  const std::int32_t count = eq.CodeCount < eq.Code.Slots() ? eq.CodeCount : eq.Code.Slots();
  for (std::int32_t p = 1; p <= count; ++p) {
    const std::int32_t word = eq.Code[p];
    if (word == CodeEnd) break;  // the indices of a module call follow
    TItem item;
    if (word == CodeConstant) {
      // Constants are stored in the order in which the code uses them, so this counter must
      // advance at each constant word, even outside an Integral call.
      if (constant >= eq.ConstantCount || constant >= eq.Constants.Slots()) return false;
      item = {'v', eq.Constants[++constant]};
    } else if (word == CodeVariable && p < count) {
      const TVariableInfo* v = unit.Variable(eq.Code[p + 1]);
      if (v == nullptr) return false;
      item = {'v', v->Value};
    } else if (word == OpArgumentSeparator) {
      item.Kind = ',';
    } else if (word == TokenIntegral && items.size() >= 8) {
      const std::size_t n = items.size();
      const TItem* a = &items[n - 8];  // key , lower , upper , step ,
      // Item 6, the step, may be of any kind because it is not compared.
      const bool simple = a[0].Kind == 'v' && a[1].Kind == ',' && a[2].Kind == 'v' && a[3].Kind == ',' &&
                          a[4].Kind == 'v' && a[5].Kind == ',' && a[7].Kind == ',';
      if (simple && IsKey(a[0].Value)) {
        const TIntegralTerm* term = TermOfKey(&eq, RoundedWord(a[0].Value));
        const std::int32_t s = term != nullptr && term->TableBased == 0 ? FindIntegrationSlot(unit, term->VarIndex) : 0;
        if (s != 0 && LimitsDiffer(unit.IntegrationSlots[static_cast<std::size_t>(s)], a[2].Value, a[4].Value)) {
          SetError(msg::AllIntegralsSameIntegration);
          return true;
        }
      }
    }
    // Skips the operand, which would otherwise be read as a code word of its own.
    if (word <= 0 && CodeTakesOperand(word)) ++p;
    items.push_back(item);
  }
  return false;
}

std::int32_t FindIntegrationSlot(const TModuleRecord& unit, std::int32_t v) {
  for (std::int32_t s = 1; s <= SlotCount(unit); ++s)
    if (unit.IntegrationSlots[static_cast<std::size_t>(s)].VarIndex == v) return s;
  return 0;
}

std::int32_t AssignIntegrationSlots(TModuleRecord& unit) {
  // Clearing the count first hides the slots of an earlier assignment from FindIntegrationSlot,
  // although their VarIndex values are still there.
  unit.IntegrationCount = 0;
  for (auto& slot : unit.IntegrationSlots) slot.TermCount = 0;
  std::int32_t terms = 0;
  for (TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    for (TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get()) {
      if (t->TableBased != 0) continue;
      ++terms;
      // Terms over the same variable share a slot. Integrals over x, y and x get slots 1, 2 and 1,
      // and the second one over x becomes number 2 of the 2 terms in slot 1.
      const std::int32_t s = FindIntegrationSlot(unit, t->VarIndex);
      if (s != 0) {
        TIntegrationSlot& slot = unit.IntegrationSlots[static_cast<std::size_t>(s)];
        t->NumberInSlot = ++slot.TermCount;
        t->Slot = s;
        continue;
      }
      if (unit.IntegrationCount >= MaxIntegrationSlots) {
        SetError(msg::AttemptsExceedLimitIntegration, std::to_string(MaxIntegrationSlots));
        return 0;
      }
      const std::int32_t n = ++unit.IntegrationCount;
      TIntegrationSlot& slot = unit.IntegrationSlots[static_cast<std::size_t>(n)];
      slot.VarIndex = t->VarIndex;
      slot.TermCount = 1;
      t->NumberInSlot = 1;
      t->Slot = n;
    }
  }
  return terms;
}

// A StepCount of 0 makes IntegralValue treat the next point as the start of the range.
void ResetIntegralTerm(TIntegralTerm& term) {
  term.RunningIntegral = 0;
  term.PreviousIntegrand = term.CurrentIntegrand = 0;
  term.StepCount = 0;
  term.Step = 1;
  term.StepStart = 0;
  term.CheckState = 0;
  term.EvaluationCount = 0;
  // Starts high so that the first real step is already due for a check, for a check interval of up
  // to 101.
  term.StepsSinceCheck = 100;
  term.SavedIntegral = term.OneStepIncrement = term.TwoStepIncrement = term.ErrorEstimate = 0;
}

// Adds the unfinished trapezoid without storing it, so the solver can evaluate a point repeatedly.
// With a running integral of 2, integrands 3 and 5 and a step of 0.5 the value is 2 + 8 * 0.5 / 2
// = 4.
Extended IntegralValue(TModuleRecord* unit, TIntegralTerm& term, std::int32_t run, std::int32_t firstRun) {
  ++term.EvaluationCount;
  if (term.TableBased == 0) {
    // At the first point there is no interval behind the term. The zero step makes the following
    // step function add nothing and just record the point and its integrand.
    if (term.StepCount == 0) {
      term.Step = 0;
      term.StepStart = 0;
      return term.RunningIntegral;
    }
    const TVariableInfo* v = UnitVariable(unit, term.VarIndex);
    // StepStart is the last completed point, or the start of the interval when a step was taken
    // back.
    term.Step = (v != nullptr ? v->Value : 0) - term.StepStart;
    return term.RunningIntegral + (term.PreviousIntegrand + term.CurrentIntegrand) * term.Step / 2;
  }
  if (run <= 0) {
    SetError(msg::TableBasedIntegralFunction);
    return NotAvailable;
  }
  const TTableColumn* column = static_cast<const TTableColumn*>(term.ColumnRecord);
  // The first run of the range starts the integral; its step is 0.
  if (run <= firstRun) {
    term.Step = 0;
    return term.RunningIntegral;
  }
  const Extended now = column != nullptr ? column->Cell(run) : NoValue;
  const Extended before = column != nullptr ? column->Cell(run - 1) : NoValue;
  // Both ends of the step are needed, so an empty cell in either row, or a missing column, is an
  // error.
  if (now == NoValue || before == NoValue) {
    SetError(msg::SecondArgumentIntegralFunctionVariable, "Run " + std::to_string(run));
    return NotAvailable;
  }
  term.Step = now - before;
  return term.RunningIntegral + (term.PreviousIntegrand + term.CurrentIntegrand) * term.Step / 2;
}

// Completes the step of a single term. A table-based term, or one without a valid slot, only has
// its trapezoid added; the step check below does not run for it.
void IntegrationStep(TModuleRecord* unit, TIntegralTerm& term) {
  const TVariableInfo* v = UnitVariable(unit, term.VarIndex);
  ++term.StepCount;
  term.StepStart = v != nullptr ? v->Value : 0;
  const Extended t = (term.PreviousIntegrand + term.CurrentIntegrand) * term.Step / 2;
  term.RunningIntegral += t;
  TIntegrationSlot* slot = nullptr;
  if (unit != nullptr && term.Slot >= 1 && term.Slot <= SlotCount(*unit))
    slot = &unit->IntegrationSlots[static_cast<std::size_t>(term.Slot)];
  if (slot != nullptr) slot->RedoStep = 0;
  const TIntegrationSettings& s = IntegrationSettings;

  // A check under way must go on through both half steps, whatever the step count says.
  bool due = term.CheckState != 0 || s.FixedStepFraction >= 0;
  if (s.FixedStepFraction < 0) {
    ++term.StepsSinceCheck;
    if (term.StepsSinceCheck >= s.StepCheckInterval || s.UseRichardson != 0) {
      due = true;
      term.StepsSinceCheck = 0;
    }
  }
  const bool automatic = term.AutomaticStep != 0;
  // Only the last-numbered term of the slot runs the check, so the shared step is changed once for
  // each solved point.
  const bool runs = slot != nullptr && term.TableBased == 0 && (automatic || s.UseRichardson != 0) &&
                    (term.Step != 0 || slot->StepReduced != 0) && due && term.NumberInSlot == slot->TermCount;
  if (runs) {
    ++term.CheckState;
    switch (term.CheckState) {
      // State 1: the whole step is remembered, taken back and covered again in two halves, which
      // arrive as states 2 and 3.
      case 1:
        term.SavedIntegral = term.RunningIntegral - t;
        term.OneStepIncrement = t;
        slot->StepFraction /= 2;
        if (!automatic) slot->Step /= 2;
        slot->RedoStep = 1;
        TakeStepBack(term, t);
        slot->StepReduced = 1;
        break;
      case 2:
        slot->RedoStep = 0;
        term.TwoStepIncrement = t;
        break;
      case 3: {
        term.TwoStepIncrement += t;
        term.CheckState = 4;
        term.ErrorEstimate = term.TwoStepIncrement - term.OneStepIncrement;
        if (std::fabs(term.TwoStepIncrement) > TinyIncrement && automatic) {
          const Extended r = std::fabs(term.ErrorEstimate / term.TwoStepIncrement);
          if (r < s.IncreaseStepError) {
            slot->StepFraction = std::fmin(slot->StepFraction * 5, s.MaxStepFraction);
          } else if (r <= s.ReduceStepError) {
            slot->StepFraction *= 2;
          } else {
            --term.StepsSinceCheck;
            if (slot->StepFraction < s.MinStepFraction) {
              slot->StepFraction = s.MinStepFraction;
            } else {
              // The last half step becomes the new whole step under test.
              term.SavedIntegral = term.RunningIntegral - t;
              // Only the second half is taken back here; the first half stays in the running
              // integral. AdvanceSlotTerms takes back both.
              term.OneStepIncrement = t;
              slot->StepFraction /= 2;
              slot->RedoStep = 1;
              TakeStepBack(term, t);
              term.CheckState = 1;
            }
          }
        } else {
          // Undoes the halving made in state 1.
          slot->StepFraction *= 2;
          if (!automatic) slot->Step *= 2;
        }
        break;
      }
      default: break;
    }
  }
  if (s.UseRichardson != 0 && !automatic && term.CheckState == 4 && term.TableBased == 0)
    term.RunningIntegral = term.SavedIntegral + term.TwoStepIncrement * 4 / 3 - term.OneStepIncrement / 3;
  // Must come after the extrapolation, which recognises a finished check by state 4.
  if (term.CheckState > 3) {
    term.CheckState = 0;
    if (slot != nullptr) slot->StepReduced = 0;
  }
  term.PreviousIntegrand = term.CurrentIntegrand;
  term.EvaluationCount = 0;
}

namespace {

// Working entry for one call of AdvanceSlotTerms; the pointers refer to records that the unit
// owns.
struct TSlotTerm {
  TIntegralTerm* Term;
  TEquationRecord* Equation;
  Extended Increment;  // trapezoid of the step just completed
};

// Takes the terms back to the start of the interval under test: nothing of it stays in the integrals.
void BackToIntervalStart(std::vector<TSlotTerm>& terms, Extended start, std::int32_t steps) {
  for (TSlotTerm& st : terms) {
    TIntegralTerm& t = *st.Term;
    // Relies on SavedIntegral and IntervalStartIntegrand, which are set when a check begins.
    t.RunningIntegral = t.SavedIntegral;
    t.PreviousIntegrand = t.CurrentIntegrand = t.IntervalStartIntegrand;
    t.StepStart = start;
    t.StepCount -= steps;
  }
}

void ReportShortAccuracy(TModuleRecord& unit, TIntegrationSlot& slot, const TSlotTerm& worst, Extended at) {
  // One warning for each integration is enough; IntegrationLoop clears the flag when it starts a
  // slot.
  if (slot.AccuracyShort != 0) return;
  slot.AccuracyShort = 1;
  const TVariableInfo* x = UnitVariable(&unit, slot.VarIndex);
  const std::string name = x != nullptr ? x->Name : std::string();
  std::string text = worst.Equation != nullptr ? worst.Equation->Text : std::string();
  if (!text.empty() && text[0] == '~') text.erase(0, 1);
  AddWarning(MessageWithParams(msg::IntegralOverNotReach, name, text.substr(0, 120),
                               FormatNumber(x != nullptr ? x->Format : TNumberFormat{}, at)));
}

}  // namespace

// All terms are advanced first and judged together afterwards, because they share one step: the
// term with the largest relative error decides for the slot.
bool AdvanceSlotTerms(TModuleRecord& unit, std::int32_t k) {
  if (k < 1 || k > SlotCount(unit)) return false;
  TIntegrationSlot& slot = unit.IntegrationSlots[static_cast<std::size_t>(k)];
  std::vector<TSlotTerm> terms;
  for (TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
    for (TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get())
      if (t->TableBased == 0 && t->VarIndex == slot.VarIndex) terms.push_back({t, e, 0});
  if (terms.empty()) return false;
  const TVariableInfo* v = UnitVariable(&unit, slot.VarIndex);
  const Extended x = v != nullptr ? v->Value : 0;
  const TIntegrationSettings& s = IntegrationSettings;

  // The trapezoid of the step for every term.
  for (TSlotTerm& st : terms) {
    TIntegralTerm& t = *st.Term;
    // Adds the trapezoid before any check, so that a check can take the same amount back from each
    // term.
    ++t.StepCount;
    t.StepStart = x;
    st.Increment = (t.PreviousIntegrand + t.CurrentIntegrand) * t.Step / 2;
    t.RunningIntegral += st.Increment;
  }
  slot.RedoStep = 0;

  // One check for the slot: its state and count are kept alike in all its terms.
  TIntegralTerm& lead = *terms.back().Term;
  const Extended width = lead.Step;
  bool due = lead.CheckState != 0 || s.FixedStepFraction >= 0;
  // The point at the start of the range is no step: it leaves the count alone, so that the first real
  // step is checked.
  if (s.FixedStepFraction < 0 && width != 0) {
    // The steps are counted in the last term only, whereas CheckState is copied to all terms
    // further down.
    ++lead.StepsSinceCheck;
    if (lead.StepsSinceCheck >= s.StepCheckInterval || s.UseRichardson != 0) {
      due = true;
      lead.StepsSinceCheck = 0;
    }
  }
  const bool automatic = slot.FixedStep != 0;
  const Extended range = slot.Stop - slot.Start;
  std::int32_t state = lead.CheckState;
  if ((automatic || s.UseRichardson != 0) && (width != 0 || slot.StepReduced != 0) && due) {
    ++state;
    switch (state) {
      case 1: {
        // The interval just taken is the one-step estimate; it is covered again in two half steps.
        const Extended start = x - width;
        for (TSlotTerm& st : terms) {
          TIntegralTerm& t = *st.Term;
          t.SavedIntegral = t.RunningIntegral - st.Increment;
          t.OneStepIncrement = st.Increment;
          t.IntervalStartIntegrand = t.PreviousIntegrand;
        }
        BackToIntervalStart(terms, start, 1);
        // Half of the step actually taken (the last one may have been cut at the end of the range).
        if (automatic) {
          // A step cut at the end of the range is halved from its real width. For a range of 10
          // and a fraction of 0.1, a last step of 0.4 counts as 0.04, and the new fraction 0.02
          // gives half steps of 0.2. The small margin keeps rounding from looking like a cut.
          const Extended taken = range != 0 ? std::fabs(width / range) : slot.StepFraction;
          slot.StepFraction = (taken < slot.StepFraction * (1 - 1E-9L) ? taken : slot.StepFraction) / 2;
        } else {
          slot.Step = std::fabs(width) < std::fabs(slot.Step) * (1 - 1E-9L) ? width / 2 : slot.Step / 2;
        }
        slot.RedoStep = 1;
        // The loop places the next point at RedoFrom + Step, not at a distance from the current
        // point.
        slot.RedoFrom = start;
        slot.StepReduced = 1;
        break;
      }
      case 2:
        for (TSlotTerm& st : terms) st.Term->TwoStepIncrement = st.Increment;
        break;
      case 3: {
        state = 4;
        Extended worstRatio = 0;
        const TSlotTerm* worst = &terms.back();
        for (TSlotTerm& st : terms) {
          TIntegralTerm& t = *st.Term;
          t.TwoStepIncrement += st.Increment;
          t.ErrorEstimate = t.TwoStepIncrement - t.OneStepIncrement;
          // Terms with a tiny increment do not vote. If none votes, the ratio stays 0 and the step
          // returns to its size before the check.
          if (std::fabs(t.TwoStepIncrement) > TinyIncrement) {
            const Extended r = std::fabs(t.ErrorEstimate / t.TwoStepIncrement);
            if (r > worstRatio) {
              worstRatio = r;
              worst = &st;
            }
          }
        }
        if (automatic && worstRatio > 0) {
          if (worstRatio < s.IncreaseStepError) {
            // The fraction was halved for the check, so from 0.1 it is now 0.05: a very accurate
            // step goes on to 0.25, a merely acceptable one back to 0.1, both limited by the
            // maximum.
            slot.StepFraction = std::fmin(slot.StepFraction * 5, s.MaxStepFraction);
          } else if (worstRatio <= s.ReduceStepError) {
            slot.StepFraction = std::fmin(slot.StepFraction * 2, s.MaxStepFraction);
          } else if (slot.StepFraction < s.MinStepFraction) {
            // The smallest step cannot give the accuracy: the step stands, and the user is told.
            --lead.StepsSinceCheck;
            slot.StepFraction = s.MinStepFraction;
            ReportShortAccuracy(unit, slot, *worst, x);
          } else {
            // Both halves are taken back: the first half becomes the one-step estimate of a new check.
            --lead.StepsSinceCheck;
            // Both halves have the same width: at x = 3 with a width of 0.5 the interval began at
            // 2.
            const Extended start = x - 2 * width;
            for (TSlotTerm& st : terms) {
              TIntegralTerm& t = *st.Term;
              // Leaves the increment of the first half alone. With halves of 0.0625 and 0.3125 the
              // sum is 0.375, and 0.0625 becomes the estimate to beat.
              t.OneStepIncrement = t.TwoStepIncrement - st.Increment;
            }
            BackToIntervalStart(terms, start, 2);
            slot.StepFraction /= 2;
            slot.RedoStep = 1;
            slot.RedoFrom = start;
            // State 1 without a new whole step: the next two points, at half the present width,
            // cover the first half and arrive as states 2 and 3.
            state = 1;
          }
        } else if (automatic) {
          slot.StepFraction = std::fmin(slot.StepFraction * 2, s.MaxStepFraction);
        } else {
          // A step given in the call is never adapted; this only undoes the halving of state 1.
          slot.Step *= 2;
        }
        break;
      }
      default: break;
    }
  }
  const bool extrapolated = s.UseRichardson != 0 && !automatic && state == 4;
  for (TSlotTerm& st : terms) {
    TIntegralTerm& t = *st.Term;
    t.CheckState = state;
    // Halving the step cuts the trapezoid error to about a quarter, so this combination cancels
    // its leading part. For x squared from 0 to 1 the estimates 0.5 and 0.375 give 0.5 - 0.1667 =
    // 0.3333.
    if (extrapolated) t.RunningIntegral = t.SavedIntegral + t.TwoStepIncrement * 4 / 3 - t.OneStepIncrement / 3;
    // In state 1 the terms were just taken back and already hold the integrand of the interval's
    // start.
    if (state != 1) t.PreviousIntegrand = t.CurrentIntegrand;
    t.EvaluationCount = 0;
  }
  if (state > 3) {
    for (TSlotTerm& st : terms) st.Term->CheckState = 0;
    slot.StepReduced = 0;
  }
  // True tells the caller that the equations were solved with integrals that have since changed,
  // so they need solving again before their values are recorded.
  return extrapolated;
}

bool IntegralTableValue(const TSolveContext& context, Extended a, std::int32_t variable, Extended& value) {
  value = NotAvailable;
  TTableForm* form = TableForm(TableIntegral);
  if (form == nullptr || form->FirstColumn == nullptr) {
    SetError(msg::IntegralvalueFunctionOnlyUsed);
    return false;
  }
  const TTableColumn* first = form->FirstColumn;
  const TTableColumn* column = nullptr;
  for (const TTableColumn* c = first; c != nullptr; c = c->Next.get())
    if (c->VarNo == variable) column = c;
  const TVariableInfo* info = MainModule != nullptr ? MainModule->Variable(variable) : nullptr;
  if (column == nullptr) {
    SetError(msg::VariableNotIntegralTable, info != nullptr ? info->Name : std::to_string(variable));
    return false;
  }
  TModuleRecord* unit = context.Unit != nullptr ? context.Unit : MainModule;
  // The slot is found through the table's first column, so the unit being solved must integrate
  // over that very variable.
  const std::int32_t s = unit != nullptr ? FindIntegrationSlot(*unit, first->VarNo) : 0;
  if (s == 0) {
    SetError(msg::IntegralvalueFunctionOnlyUsed);
    return false;
  }
  const TIntegrationSlot& slot = unit->IntegrationSlots[static_cast<std::size_t>(s)];
  const std::int32_t stored = slot.TableRow;
  const TVariableInfo* x = MainModule->Variable(first->VarNo);
  auto notDetermined = [&]() {
    SetError(msg::ValueVariableNotDetermined, info != nullptr ? info->Name : std::string(),
             x != nullptr ? x->Name : std::string(), FormatNumber(x != nullptr ? x->Format : TNumberFormat{}, a));
    value = NotAvailable;
    return false;
  };
  // While the stepping has not reached a, the equation is solved again at the end of the integration:
  // meanwhile it takes the variable's value at the point reached.
  auto pending = [&]() {
    value = info != nullptr ? info->Value : NoValue;
    if (value == NoValue) value = 0;
    return true;
  };
  // Lets the comparisons below serve ranges that run downwards too.
  const Extended sign = slot.Stop >= slot.Start ? 1 : -1;
  // Without recorded rows or an interval there is nothing to interpolate, so the first row answers
  // for whatever point was asked.
  if (stored < 1 || slot.OutputInterval == 0) {
    value = column->Cell(1);
    if (value != NoValue) return true;
    return context.Stepping && slot.Current != slot.Stop ? pending() : notDetermined();
  }
  // A point before the start takes the value at the start.
  if (sign * (a - slot.Start) < 0) a = slot.Start;
  if (sign * (a - slot.Current) > 0) return context.Stepping && slot.Current != slot.Stop ? pending() : notDetermined();
  // Row at or before a: with a start of 0, an interval of 0.5 and a = 1.2, trunc(2.4) + 1 gives
  // row 3, which lies at 1.0.
  std::int32_t i = static_cast<std::int32_t>(std::trunc((a - slot.Start) / (sign * std::fabs(slot.OutputInterval)))) + 1;
  if (i > stored) i = stored;
  if (i < 1) i = 1;
  const Extended t1 = first->Cell(i), y1 = column->Cell(i);
  // Past the last stored row, the point reached by the stepping serves as the right-hand
  // neighbour.
  Extended t2 = slot.Current, y2 = info != nullptr ? info->Value : y1;
  if (i + 1 <= stored) {
    t2 = first->Cell(i + 1);
    y2 = column->Cell(i + 1);
  }
  if (t1 == NoValue || y1 == NoValue || t2 == NoValue || y2 == NoValue) return notDetermined();
  // Linear between the neighbours: 4 at 1.0 and 5 at 1.5 give 4.4 at 1.2. Equal abscissas return
  // the left value instead of dividing by zero.
  value = t2 == t1 ? y1 : y1 + (y2 - y1) * (a - t1) / (t2 - t1);
  return true;
}

void InstallIntegralToken() {
  SetTokenHandler(TokenIntegral, IntegralToken);
  SetIntegralValueSource(&IntegralTableValue);
}

}  // namespace qor
