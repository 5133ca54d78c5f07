#include "solver/evaluator_slots.h"

#include <array>
#include <new>

#include "core/postfix_code.h"

namespace qor {

namespace {

struct TOffsets {
  std::size_t Integers = 0, Steps = 0, Reads = 0;
};

TSlotRun RunOf(std::int32_t op) {
  switch (op) {
    case OpPlus: return TSlotRun::Plus;
    case OpMinus:
    case OpEquals: return TSlotRun::Minus;
    case OpTimes: return TSlotRun::Times;
    case OpDivide: return TSlotRun::Divide;
    case OpPower: return TSlotRun::Power;
    case OpNegate: return TSlotRun::Negate;
    default: return TSlotRun::Other;
  }
}

// Marks the steps whose lanes may go on with the value of the step before them (TLaneLink): the step
// before differs from lane to lane and is made from its operands by a binary operator or unary minus,
// or is such a step itself; this step is + - * / or "=", and reads it as one of its operands; and its
// value is wanted nowhere else, neither as the code's result nor as an operand of the last "=". (The
// value of a step is read by one later step only, as each operator takes its operands off the stack.)
void LinkSteps(const TSlotCode& code, TSlotStep* steps) {
  const std::int32_t firstStep = code.FirstStepSlot();
  const TSlotStep* const lastEquals = code.LastEquals >= 0 ? &steps[code.LastEquals] : nullptr;
  for (std::int32_t t = 1; t < code.StepCount; ++t) {
    TSlotStep& step = steps[t];
    const TSlotStep& before = steps[t - 1];
    const std::int32_t slot = firstStep + t - 1;
    const bool carried = before.Link != TLaneLink::None ||
                         (before.Form != TLaneForm::Same && before.Form != TLaneForm::Power && before.Form != TLaneForm::Other);
    if (!carried || slot == code.ResultSlot || (lastEquals != nullptr && (lastEquals->A == slot || lastEquals->B == slot)))
      continue;
    int op = 0;
    switch (step.Run) {
      case TSlotRun::Plus: op = 0; break;
      case TSlotRun::Minus: op = 1; break;
      case TSlotRun::Times: op = 2; break;
      case TSlotRun::Divide: op = 3; break;
      default: continue;
    }
    int form = 0;
    if (step.A == slot && step.B != slot)
      form = step.ReadsB != 0 ? 0 : 1;
    else if (step.B == slot && step.A != slot)
      form = step.ReadsA != 0 ? 2 : 3;
    else
      continue;
    step.Link = static_cast<TLaneLink>(static_cast<int>(TLaneLink::PlusAL) + 4 * op + form);
  }
}

// Appends the slot form of the equation's code to the pools; false (pools as they were) when it has
// none. The pointers of the code are left nil: the pools may still move.
bool AppendSlotCode(const TEquationRecord& eq, const TModuleRecord& unit, TSlotCode& code,
                    std::vector<std::int32_t>& integers, std::vector<TSlotStep>& steps,
                    std::vector<std::uint64_t>& slotReads, TOffsets& at) {
  if (unit.ComplexMode != 0) return false;
  const std::int32_t count = eq.CodeCount;
  if (count < 1 || count > eq.Code.Slots()) return false;
  const std::int32_t constantCount = eq.ConstantCount < eq.Constants.Slots() ? eq.ConstantCount : eq.Constants.Slots();
  const std::int32_t lastVariable = unit.VariableCount < static_cast<std::int32_t>(unit.Variables.size())
                                        ? unit.VariableCount
                                        : static_cast<std::int32_t>(unit.Variables.size()) - 1;
  // First pass: the words, the variables and the number of constants; the operand counts.
  // Entries below variableCount only are read, each written first (as for the two arrays below).
  std::array<std::int32_t, TSlotCode::MaxVariables> variables;
  std::int32_t variableCount = 0, constants = 0, operators = 0, depth = 0, largest = 0;
  std::int32_t end = count;  // the words before it are run
  for (std::int32_t p = 1; p <= count; ++p) {
    const std::int32_t word = eq.Code[p];
    switch (word) {
      case CodeConstant:
        if (constants >= constantCount) return false;
        ++constants;
        ++depth;
        break;
      case CodeVariable: {
        if (p + 1 > count) return false;
        const std::int32_t index = eq.Code[++p];
        if (index < 1 || index > lastVariable || unit.Variables[static_cast<std::size_t>(index)] == nullptr) return false;
        std::int32_t j = 0;
        while (j < variableCount && variables[static_cast<std::size_t>(j)] != index) ++j;
        if (j == variableCount) {
          if (variableCount >= TSlotCode::MaxVariables) return false;
          variables[static_cast<std::size_t>(variableCount++)] = index;
        }
        if (index > largest) largest = index;
        ++depth;
        break;
      }
      case OpNegate:
        if (depth < 1) return false;
        ++operators;
        break;
      case OpPlus:
      case OpMinus:
      case OpTimes:
      case OpDivide:
      case OpPower:
      case OpEquals:
        if (depth < 2) return false;
        --depth;
        ++operators;
        break;
      case CodeEnd:
        end = p - 1;
        p = count;
        break;
      default:
        return false;
    }
  }
  if (depth != 1 || variableCount + constants + operators > TSlotCode::MaxSlots) return false;

  // Second pass: the steps, on a stack of slots.
  code = TSlotCode{};
  code.Equation = &eq;
  code.Unit = &unit;
  code.VariableCount = variableCount;
  code.ConstantCount = constants;
  code.StepCount = operators;
  code.LargestVariable = largest;
  code.VariableSlots = variableCount >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << variableCount) - 1;
  at.Integers = integers.size();
  at.Steps = steps.size();
  at.Reads = slotReads.size();
  for (std::int32_t j = 0; j < variableCount; ++j) integers.push_back(variables[static_cast<std::size_t>(j)]);
  for (std::int32_t j = 0; j < variableCount; ++j) integers.push_back(operators);  // first readers, set below
  std::int32_t* const firstReader = &integers[at.Integers + static_cast<std::size_t>(variableCount)];
  std::array<std::uint16_t, TSlotCode::MaxSlots> stack;
  std::array<std::uint64_t, TSlotCode::MaxSlots> reads;  // by slot; a step's own is set when it is made
  int top = 0;
  std::int32_t constant = 0, step = 0;
  const std::int32_t firstStep = variableCount + constants;
  for (std::int32_t j = 0; j < variableCount; ++j) reads[static_cast<std::size_t>(j)] = std::uint64_t{1} << j;
  for (std::int32_t j = variableCount; j < firstStep; ++j) reads[static_cast<std::size_t>(j)] = 0;
  for (std::int32_t p = 1; p <= end; ++p) {
    const std::int32_t word = eq.Code[p];
    if (word == CodeConstant) {
      stack[static_cast<std::size_t>(top++)] = static_cast<std::uint16_t>(variableCount + constant++);
      continue;
    }
    if (word == CodeVariable) {
      const std::int32_t index = eq.Code[++p];
      std::int32_t j = 0;
      while (variables[static_cast<std::size_t>(j)] != index) ++j;
      stack[static_cast<std::size_t>(top++)] = static_cast<std::uint16_t>(j);
      continue;
    }
    TSlotStep s;
    s.Op = static_cast<std::int8_t>(word);
    if (word == OpNegate) {
      s.A = stack[static_cast<std::size_t>(top - 1)];
      s.ReadsA = reads[s.A];
    } else {
      s.A = stack[static_cast<std::size_t>(top - 2)];
      s.B = stack[static_cast<std::size_t>(top - 1)];
      s.ReadsA = reads[s.A];
      s.ReadsB = reads[s.B];
      --top;
    }
    s.Reads = s.ReadsA | s.ReadsB;
    s.Run = RunOf(word);
    s.Form = s.Reads == 0 ? TLaneForm::Same : LaneFormOf(word, s.ReadsA != 0, s.ReadsB != 0);
    if (word == OpEquals) code.LastEquals = step;
    const std::uint16_t slot = static_cast<std::uint16_t>(firstStep + step);
    reads[slot] = s.Reads;
    stack[static_cast<std::size_t>(top - 1)] = slot;
    for (std::int32_t j = 0; j < variableCount; ++j)
      if (((s.Reads >> j) & 1U) != 0 && firstReader[j] > step) firstReader[j] = step;
    steps.push_back(s);
    ++step;
  }
  code.ResultSlot = stack[0];
  slotReads.insert(slotReads.end(), reads.begin(), reads.begin() + (firstStep + operators));
  if (operators > 0) LinkSteps(code, &steps[at.Steps]);
  return true;
}

void SetPointers(TSlotCode& code, const std::vector<std::int32_t>& integers, const std::vector<TSlotStep>& steps,
                 const std::vector<std::uint64_t>& slotReads, const TOffsets& at) {
  code.Variables = integers.data() + at.Integers;
  code.FirstReader = code.Variables + code.VariableCount;
  code.Steps = steps.data() + at.Steps;
  code.SlotReads = slotReads.data() + at.Reads;
}

}  // namespace

int slot_runs::RunsBeforeAbortPoll = 0;

void TSlotCodes::Build(const TModuleRecord& unit, TEquationRecord* const* equations, std::size_t count) {
  slot_runs::RunsBeforeAbortPoll = 0;
  codes_.clear();
  made_.clear();
  integers_.clear();
  steps_.clear();
  reads_.clear();
  runs_.clear();
  try {
    codes_.assign(count, TSlotCode{});
    made_.assign(count, false);
    std::vector<TOffsets> offsets(count);
    for (std::size_t i = 0; i < count; ++i)
      if (equations[i] != nullptr)
        made_[i] = AppendSlotCode(*equations[i], unit, codes_[i], integers_, steps_, reads_, offsets[i]);
    for (std::size_t i = 0; i < count; ++i)
      if (made_[i]) SetPointers(codes_[i], integers_, steps_, reads_, offsets[i]);
  } catch (const std::bad_alloc&) {
    // Without the memory the equations are evaluated on their code words, as they would be anyway.
    codes_.clear();
    made_.clear();
    return;
  }
  runs_.clear();
  try {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (made_[i]) total += static_cast<std::size_t>(codes_[i].FirstStepSlot() + codes_[i].StepCount);
    runs_.assign(total, Extended{0});
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (made_[i]) {
        codes_[i].LastRun = runs_.data() + at;
        at += static_cast<std::size_t>(codes_[i].FirstStepSlot() + codes_[i].StepCount);
      }
  } catch (const std::bad_alloc&) {
    // Without the memory no run is kept: the lanes make their own.
    runs_.clear();
  }
}

bool MakeSlotCode(const TEquationRecord& equation, const TModuleRecord& unit, TSlotCode& code,
                  std::vector<std::int32_t>& integers, std::vector<TSlotStep>& steps,
                  std::vector<std::uint64_t>& reads) {
  integers.clear();
  steps.clear();
  reads.clear();
  TOffsets at;
  if (!AppendSlotCode(equation, unit, code, integers, steps, reads, at)) return false;
  SetPointers(code, integers, steps, reads, at);
  return true;
}

}  // namespace qor
