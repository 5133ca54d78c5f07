// The code of an equation of plain arithmetic as steps on value slots, for the runs that the Newton
// solver makes of one block's equations again and again (the residuals, the rows of the Jacobian).
//
// A code qualifies when it holds constants, variables of its unit, + - * / unary minus ^ "=" and an end
// word only, gives one value, reads at most MaxVariables variables and uses at most MaxSlots slots
// (every operator has its operands, as the word-by-word run needs them without a message). The slots are the code's distinct
// variables, then its constants in the order they are taken, then one slot per operator, which reads
// earlier slots only. Each step records the variables its value depends on, so that a run with one
// variable changed redoes the steps that read it and takes every other value from a run at the values
// as they are: the same operations on the same operands in the same order, so bit for bit the values
// the word-by-word run gives.
//
// The slot codes of a block are made from the equations' code when the block's solve starts; the code
// of an equation does not change during a solve. The runs (evaluator.h) read the variables and the
// constants at run time, from the unit it was made for and the equation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/postfix_code.h"
#include "core/problem_model.h"
#include "core/problem_state.h"

namespace qor {

// How a run of several lanes at once (evaluator.h) makes a step: its operator, with for each operand
// whether it differs from lane to lane (L: it reads a variable that a lane changes) or is the one value
// of the run at the values as they are in every lane (S). Same: the step reads no variable a lane
// changes, and every lane has that run's value.
enum class TLaneForm : std::uint8_t {
  Same,
  PlusLL, PlusLS, PlusSL,
  MinusLL, MinusLS, MinusSL,  // "=" too
  TimesLL, TimesLS, TimesSL,
  DivideLL, DivideLS, DivideSL,
  Power,   // made in the lanes that read it alone
  Negate,
  Other,   // no lane run
};
// The form of a step of operator op whose operands A and B differ from lane to lane as laneA and laneB
// say (unary minus: laneB false).
inline TLaneForm LaneFormOf(std::int32_t op, bool laneA, bool laneB) {
  if (!laneA && !laneB) return TLaneForm::Same;
  // The three forms of a binary operator follow each other: both operands, A alone, B alone.
  const int at = laneA && laneB ? 0 : (laneA ? 1 : 2);
  switch (op) {
    case OpPlus: return static_cast<TLaneForm>(static_cast<int>(TLaneForm::PlusLL) + at);
    case OpMinus:
    case OpEquals: return static_cast<TLaneForm>(static_cast<int>(TLaneForm::MinusLL) + at);
    case OpTimes: return static_cast<TLaneForm>(static_cast<int>(TLaneForm::TimesLL) + at);
    case OpDivide: return static_cast<TLaneForm>(static_cast<int>(TLaneForm::DivideLL) + at);
    case OpPower: return TLaneForm::Power;
    case OpNegate: return TLaneForm::Negate;
    default: return TLaneForm::Other;
  }
}

// The operation of a step in a single run, numbered from 0 for the run's dispatch ("=" is Minus).
enum class TSlotRun : std::uint8_t { Plus, Minus, Times, Divide, Power, Negate, Other };

// A step that goes on with the value of the step before it, when the lanes change every variable of
// the code: that value is read by this step alone, so the lanes may carry it from one step to the next
// without putting it in its slot. The operator; whether the value carried is operand A (its other
// operand B) or operand B (its other operand A); whether the other operand differs from lane to lane
// (L) or is one value for all (S). None: the step takes its operands from their slots.
enum class TLaneLink : std::uint8_t {
  None,
  PlusAL, PlusAS, PlusBL, PlusBS,
  MinusAL, MinusAS, MinusBL, MinusBS,  // "=" too
  TimesAL, TimesAS, TimesBL, TimesBS,
  DivideAL, DivideAS, DivideBL, DivideBS,
};

// One operator: the value of slot FirstStepSlot + its index from slots A and B (B unused for unary
// minus). Reads holds bit j for each variable slot j the value depends on; ReadsA and ReadsB the same
// of its operands (the slot reads of A and B; ReadsB 0 for unary minus), so that a run with one
// variable changed sees at the step itself which operand changes with it.
struct TSlotStep {
  std::int8_t Op = 0;  // OpPlus, OpMinus, OpTimes, OpDivide, OpPower, OpNegate, OpEquals
  // The lane form when the lanes change every variable of the code (as the rows of a Jacobian do): an
  // operand differs from lane to lane when it reads a variable at all.
  TLaneForm Form = TLaneForm::Same;
  TSlotRun Run = TSlotRun::Other;
  TLaneLink Link = TLaneLink::None;  // on the same terms as Form
  std::uint16_t A = 0, B = 0;
  std::uint64_t Reads = 0;
  std::uint64_t ReadsA = 0, ReadsB = 0;
};

// The slot form of one equation's code. Pointers into the pools of the TSlotCodes that made it: the
// variables and the kept run are the code's own; the first readers, the steps and the slots' reads
// follow from the shape of the equation's words alone (slots are numbered within the code) and are
// shared by the codes of every equation of the same shape.
struct TSlotCode {
  static constexpr int MaxSlots = 256;
  static constexpr int MaxVariables = 64;

  const TEquationRecord* Equation = nullptr;  // the equation it was made from
  const TModuleRecord* Unit = nullptr;        // whose variables it reads
  std::int32_t VariableCount = 0;             // slots 0 .. VariableCount-1
  std::int32_t ConstantCount = 0;             // the next ones: Constants[1 .. ConstantCount] of the equation
  std::int32_t StepCount = 0;
  std::int32_t ResultSlot = 0;                // the value the code leaves
  std::int32_t LastEquals = -1;               // the step of the last "=" (-1: none)
  std::int32_t LargestVariable = 0;           // the largest variable index read
  std::uint64_t VariableSlots = 0;            // bit j for each variable slot j
  const std::int32_t* Variables = nullptr;    // the unit's variable index of each variable slot
  const std::int32_t* FirstReader = nullptr;  // of each variable slot: the first step that reads it
  const TSlotStep* Steps = nullptr;
  const std::uint64_t* SlotReads = nullptr;   // of each slot: the variable slots its value depends on
  // Every slot of the last complete run of the code (nil: not kept), with LastRunKept set while it
  // holds one whose residual came without an error. The residual run keeps it; the runs of the lanes
  // take it for their run at the values as they are when the variables and constants it was made from
  // are the same, bit for bit.
  Extended* LastRun = nullptr;
  mutable bool LastRunKept = false;
  // The constant slots of LastRun hold the equation's constants (a run loaded them there).
  mutable bool LastRunConstants = false;

  std::int32_t FirstStepSlot() const { return VariableCount + ConstantCount; }
  // The variable slot of the unit's variable index; -1 when the code does not read it.
  std::int32_t SlotOfVariable(std::int32_t index) const {
    for (std::int32_t j = 0; j < VariableCount; ++j)
      if (Variables[j] == index) return j;
    return -1;
  }
};

// The slot codes of a list of equations (a block's rows), made at once into pools of their own size;
// the codes of equations of one shape share one copy of their steps.
class TSlotCodes {
 public:
  // Makes the slot code of each equation that has one, for unit's variables (real mode only; a unit in
  // complex mode gets none). Replaces what was made before; without memory, none is made.
  void Build(const TModuleRecord& unit, TEquationRecord* const* equations, std::size_t count);
  // The slot code of entry i; nil when there is none.
  const TSlotCode* Of(std::size_t i) const {
    return i < made_.size() && made_[i] ? &codes_[i] : nullptr;
  }
  std::size_t Size() const { return codes_.size(); }

 private:
  std::vector<TSlotCode> codes_;
  std::vector<std::uint8_t> made_;  // 1 where codes_ holds a code: a byte is read at once, a bit is not
  std::vector<std::int32_t> variables_;     // each code's Variables, one after the other
  // The parts that follow from the shape of a code's words alone, once for each distinct shape: the
  // codes of equations of one shape point to the same FirstReader, Steps and SlotReads.
  std::vector<std::int32_t> firstReaders_;
  std::vector<TSlotStep> steps_;
  std::vector<std::uint64_t> reads_;
  std::vector<Extended> runs_;  // the codes' LastRun, one after the other
};

// The abort poll of the slot-code runs (evaluator.h): they come by the thousand and take well under a
// microsecond each, so they poll (CheckAbort) on the first run after a TSlotCodes::Build and on every
// RunsPerAbortPoll-th run after it, which keeps the response to a cancel far inside the poll interval.
// True when the run now starting is to poll.
inline constexpr int RunsPerAbortPoll = 32;
namespace slot_runs {
extern int RunsBeforeAbortPoll;  // the runs still to come before the next one that polls
}  // namespace slot_runs
inline bool SlotRunPollsAbort() {
  if (slot_runs::RunsBeforeAbortPoll > 0) {
    --slot_runs::RunsBeforeAbortPoll;
    return false;
  }
  slot_runs::RunsBeforeAbortPoll = RunsPerAbortPoll - 1;
  return true;
}

// Asks the memory system for a variable's value, and with limits for the fields a step's clamp to its
// limits reads. A hint to the processor only.
[[gnu::always_inline]] inline void PrefetchVariable(const TVariableInfo& v, bool limits) {
  __builtin_prefetch(&v.Value);
  if (limits) {
    __builtin_prefetch(&v.IsString);
    __builtin_prefetch(&v.LowerVar);
    __builtin_prefetch(&v.UpperVar);
    __builtin_prefetch(&v.Lower);
    __builtin_prefetch(&v.Upper);
  }
}

// Asks the memory system for what a run of code will touch: its equation's fields and the values of the
// variables it reads in unit (with limits, what their clamps read too): the records lie scattered over
// the heap. A hint to the processor only: nothing a run depends on is read here, so a run gives the same
// with or without it. Always inlined, as is PrefetchVariable: a call of a function made of hints alone
// counts as one without effect, and the compiler drops it.
[[gnu::always_inline]] inline void PrefetchSlotRun(const TSlotCode& code, const TModuleRecord& unit, bool limits = false) {
  if (const TEquationRecord* eq = code.Equation) {
    __builtin_prefetch(&eq->ConstantCount);
    __builtin_prefetch(&eq->EvalScratch);
    __builtin_prefetch(&eq->RelResidual);
    __builtin_prefetch(&eq->LhsValue);
  }
  const std::size_t count = unit.Variables.size();
  for (std::int32_t j = 0; j < code.VariableCount; ++j) {
    const std::size_t k = static_cast<std::size_t>(code.Variables[j]);
    if (k < count)
      if (const TVariableInfo* v = unit.Variables[k].get()) PrefetchVariable(*v, limits);
  }
}

// The slot form of one equation's code for unit (as TSlotCodes::Build makes it), for a single use; nil
// what the code points to is kept in the vectors given. False when the code has no slot form.
bool MakeSlotCode(const TEquationRecord& equation, const TModuleRecord& unit, TSlotCode& code,
                  std::vector<std::int32_t>& integers, std::vector<TSlotStep>& steps,
                  std::vector<std::uint64_t>& reads);

}  // namespace qor
