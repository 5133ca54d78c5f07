#include "solver/evaluator_slots.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/postfix_code.h"

namespace qor {

namespace {

// What one code is made into before it takes its place in the pools: the variables it reads (its own),
// and the parts that follow from the shape of its words alone (the first readers, the steps, the slots'
// reads), which codes of the same shape share.
struct TSlotParts {
  std::vector<std::int32_t> Variables, FirstReader;
  std::vector<TSlotStep> Steps;
  std::vector<std::uint64_t> Reads;
  // The words of the code the shared parts were made from, each variable by its slot, with the result
  // slot and the last "=" they gave: a code of the same words takes them as they are.
  std::vector<std::int32_t> Shape;
  std::int32_t ResultSlot = 0, LastEquals = -1;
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

// Makes the slot form of the equation's code into parts (what was there before replaced); false when it
// has none. The pointers of the code are left nil: the parts are to be placed in their pools.
bool MakeParts(const TEquationRecord& eq, const TModuleRecord& unit, TSlotCode& code, TSlotParts& parts) {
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
  static thread_local std::vector<std::int32_t> shape;
  shape.clear();
  for (std::int32_t p = 1; p <= count; ++p) {
    const std::int32_t word = eq.Code[p];
    switch (word) {
      case CodeConstant:
        if (constants >= constantCount) return false;
        ++constants;
        ++depth;
        shape.push_back(word);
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
        shape.push_back(word);
        shape.push_back(j);
        break;
      }
      case OpNegate:
        if (depth < 1) return false;
        ++operators;
        shape.push_back(word);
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
        shape.push_back(word);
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
  parts.Variables.assign(variables.begin(), variables.begin() + variableCount);
  // The parts of the code before, when its words were these: everything below follows from them.
  if (shape == parts.Shape) {
    code.ResultSlot = parts.ResultSlot;
    code.LastEquals = parts.LastEquals;
    return true;
  }
  parts.Shape.clear();  // no parts of any shape until these are made whole
  parts.FirstReader.assign(static_cast<std::size_t>(variableCount), operators);  // set below
  parts.Steps.clear();
  std::int32_t* const firstReader = parts.FirstReader.data();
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
    parts.Steps.push_back(s);
    ++step;
  }
  code.ResultSlot = stack[0];
  parts.Reads.assign(reads.begin(), reads.begin() + (firstStep + operators));
  if (operators > 0) LinkSteps(code, parts.Steps.data());
  parts.Shape = shape;
  parts.ResultSlot = code.ResultSlot;
  parts.LastEquals = code.LastEquals;
  return true;
}

// Where the shared parts of a shape lie in the pools, with what else makes two codes of one shape.
struct TShape {
  std::uint64_t Hash = 0;
  std::size_t FirstReader = 0, Steps = 0, Reads = 0;
  std::int32_t VariableCount = 0, ConstantCount = 0, StepCount = 0, ResultSlot = 0, LastEquals = -1;
};

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDULL;
}

// The hash of a code's shape: its counts and its steps' operators and operands, from which the rest of
// its shared parts (forms, links, reads, first readers) follow.
std::uint64_t HashOf(const TSlotCode& code, const TSlotParts& parts) {
  std::uint64_t h = Mix(Mix(Mix(0, static_cast<std::uint32_t>(code.VariableCount)), static_cast<std::uint32_t>(code.ConstantCount)),
                        static_cast<std::uint32_t>(code.ResultSlot));
  for (const TSlotStep& st : parts.Steps)
    h = Mix(h, static_cast<std::uint64_t>(static_cast<std::uint8_t>(st.Op)) | static_cast<std::uint64_t>(st.A) << 16 |
                   static_cast<std::uint64_t>(st.B) << 32);
  return h;
}

// True when the shape's parts in the pools are those of code and parts. A step has no padding, so that
// the same bytes are the same step.
static_assert(std::has_unique_object_representations_v<TSlotStep>);
bool SameShape(const TShape& shape, const TSlotCode& code, const TSlotParts& parts, const std::vector<std::int32_t>& firstReaders,
               const std::vector<TSlotStep>& steps, const std::vector<std::uint64_t>& reads) {
  if (shape.VariableCount != code.VariableCount || shape.ConstantCount != code.ConstantCount ||
      shape.StepCount != code.StepCount || shape.ResultSlot != code.ResultSlot || shape.LastEquals != code.LastEquals)
    return false;
  return std::equal(parts.FirstReader.begin(), parts.FirstReader.end(), firstReaders.begin() + static_cast<std::ptrdiff_t>(shape.FirstReader)) &&
         std::memcmp(parts.Steps.data(), steps.data() + shape.Steps, parts.Steps.size() * sizeof(TSlotStep)) == 0 &&
         std::equal(parts.Reads.begin(), parts.Reads.end(), reads.begin() + static_cast<std::ptrdiff_t>(shape.Reads));
}

// The shapes of one build, found by their hash in a table of open addresses (an entry: the shape's
// index + 1; 0 free), at most half full.
struct TShapeTable {
  std::vector<TShape> Shapes;
  std::vector<std::uint32_t> Entries;

  void Clear() {
    Shapes.clear();
    std::fill(Entries.begin(), Entries.end(), 0U);
  }
  // The entry where the shape of hash lies or, when none there is the same shape, the free one after.
  template <typename Same>
  std::uint32_t& Find(std::uint64_t hash, Same&& same) {
    const std::size_t mask = Entries.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
      std::uint32_t& entry = Entries[at];
      if (entry == 0) return entry;
      const TShape& shape = Shapes[entry - 1];
      if (shape.Hash == hash && same(shape)) return entry;
    }
  }
  // Room for one shape more.
  void Grow() {
    if ((Shapes.size() + 1) * 2 <= Entries.size()) return;
    Entries.assign(Entries.empty() ? 64 : Entries.size() * 2, 0U);
    const std::size_t mask = Entries.size() - 1;
    for (std::size_t k = 0; k < Shapes.size(); ++k) {
      std::size_t at = static_cast<std::size_t>(Shapes[k].Hash) & mask;
      while (Entries[at] != 0) at = (at + 1) & mask;
      Entries[at] = static_cast<std::uint32_t>(k + 1);
    }
  }
};

// Gives v storage of its own size when it holds much more than its elements.
template <typename T>
void FitStorage(std::vector<T>& v) {
  if ((v.capacity() - v.size()) * sizeof(T) > 4096) std::vector<T>(v.begin(), v.end()).swap(v);
}

}  // namespace

int slot_runs::RunsBeforeAbortPoll = 0;

void TSlotCodes::Build(const TModuleRecord& unit, TEquationRecord* const* equations, std::size_t count) {
  slot_runs::RunsBeforeAbortPoll = 0;
  codes_.clear();
  made_.clear();
  variables_.clear();
  firstReaders_.clear();
  steps_.clear();
  reads_.clear();
  runs_.clear();
  try {
    codes_.assign(count, TSlotCode{});
    made_.assign(count, 0);
    // What one build works in, kept from build to build (its size goes with the shapes, not the codes).
    static thread_local TSlotParts parts;
    static thread_local TShapeTable table;
    table.Clear();
    std::vector<std::uint32_t> shapeOf(count, 0);  // of each code made
    for (std::size_t i = 0; i < count; ++i) {
      if (equations[i] == nullptr || !MakeParts(*equations[i], unit, codes_[i], parts)) continue;
      const TSlotCode& code = codes_[i];
      const std::uint64_t hash = HashOf(code, parts);
      table.Grow();
      std::uint32_t& entry = table.Find(hash, [&](const TShape& shape) {
        return SameShape(shape, code, parts, firstReaders_, steps_, reads_);
      });
      if (entry == 0) {
        TShape shape;
        shape.Hash = hash;
        shape.FirstReader = firstReaders_.size();
        shape.Steps = steps_.size();
        shape.Reads = reads_.size();
        shape.VariableCount = code.VariableCount;
        shape.ConstantCount = code.ConstantCount;
        shape.StepCount = code.StepCount;
        shape.ResultSlot = code.ResultSlot;
        shape.LastEquals = code.LastEquals;
        firstReaders_.insert(firstReaders_.end(), parts.FirstReader.begin(), parts.FirstReader.end());
        steps_.insert(steps_.end(), parts.Steps.begin(), parts.Steps.end());
        reads_.insert(reads_.end(), parts.Reads.begin(), parts.Reads.end());
        table.Shapes.push_back(shape);
        entry = static_cast<std::uint32_t>(table.Shapes.size());
      }
      shapeOf[i] = entry - 1;
      variables_.insert(variables_.end(), parts.Variables.begin(), parts.Variables.end());
      made_[i] = 1;
    }
    // The pools stay as they are while the codes are in use: storage of about their own size.
    FitStorage(variables_);
    FitStorage(firstReaders_);
    FitStorage(steps_);
    FitStorage(reads_);
    std::size_t variablesAt = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (made_[i]) {
        TSlotCode& code = codes_[i];
        const TShape& shape = table.Shapes[shapeOf[i]];
        code.Variables = variables_.data() + variablesAt;
        variablesAt += static_cast<std::size_t>(code.VariableCount);
        code.FirstReader = firstReaders_.data() + shape.FirstReader;
        code.Steps = steps_.data() + shape.Steps;
        code.SlotReads = reads_.data() + shape.Reads;
      }
  } catch (const std::bad_alloc&) {
    // Without the memory the equations are evaluated on their code words, as they would be anyway.
    codes_.clear();
    made_.clear();
    return;
  }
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
  TSlotParts parts;
  if (!MakeParts(equation, unit, code, parts)) return false;
  integers = parts.Variables;
  integers.insert(integers.end(), parts.FirstReader.begin(), parts.FirstReader.end());
  steps = std::move(parts.Steps);
  reads = std::move(parts.Reads);
  code.Variables = integers.data();
  code.FirstReader = integers.data() + code.VariableCount;
  code.Steps = steps.data();
  code.SlotReads = reads.data();
  return true;
}

}  // namespace qor
