/*
 * Turns a CALL of a module or subprogram into equations of the caller, in one of two ways. A call
 * from the main program to a module is normally expanded in place: unit variables get instances in
 * the main program, arguments become binding equations, and the unit's equations are copied with
 * their variable numbers replaced. Subprograms, modules with integrals and calls from other bodies
 * get a generated equation for each output instead. During an expansion the BlockNo fields hold
 * the map between unit variables and instances, so variables come first, then arguments, then
 * equations, and the map is cleared last. Errors pass through the global ErrorNumber.
 */
#include "compiler/module_calls.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "compiler/argument_lists.h"
#include "compiler/compile_state.h"
#include "compiler/equation_records.h"
#include "compiler/routine_bodies.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/property_object.h"
#include "core/substance_objects.h"
#include "core/variable_lookup.h"
#include "properties/substance_factory.h"

namespace qor {

namespace {

constexpr std::int32_t HelpModules = 361;

// Names that begin with "@" are legal in the compile while the equations of an inline call compile.
class TInstanceNames {
 public:
  // Keeps the old value instead of assuming false, so a guard inside another leaves the names
  // allowed for the outer one.
  explicit TInstanceNames(TCompileState& state) : state_(state), saved_(state.InstanceNamesAllowed) {
    state_.InstanceNamesAllowed = true;
  }
  ~TInstanceNames() { state_.InstanceNamesAllowed = saved_; }
  TInstanceNames(const TInstanceNames&) = delete;
  TInstanceNames& operator=(const TInstanceNames&) = delete;

 private:
  TCompileState& state_;
  bool saved_;
};

// Sets the error without reporting it; callers return or leave their loop right after.
void ModuleError(const TModuleRecord& unit, std::int32_t id) {
  MessageParams[1] = unit.IsSubprogram != 0 ? "Subprogram" : "Module";
  MessageHelpContext = HelpModules;
  ErrorNumber = id;
}

// One parameter of a unit's header as the call gives it: a name, or all elements of one array.
struct TParameterGroup {
  std::string Title;  // "Array A" for an array, else "Argument n"
  std::int32_t Size = 1;
  bool IsArray = false;
};

// The unit's inputs, then (unless inputsOnly) its outputs, each array's elements (A[1], A[2], ...) as one
// group.
std::vector<TParameterGroup> ParameterGroups(const TModuleRecord& unit, bool inputsOnly) {
  std::vector<TParameterGroup> groups;
  std::string lastBase;
  // Elements merge only when they follow each other with the same base name, whatever the case of
  // its letters. Parameters X, A[1], A[2], A[3], Y give "Argument 1", "Array A" of size 3 and
  // "Argument 3". startsPart keeps an array that ends the inputs apart from one of the same name
  // that begins the outputs.
  const auto add = [&](std::int32_t index, bool startsPart) {
    const TVariableInfo* v = unit.Variable(index);
    const std::string name = v != nullptr ? v->Name : std::string();
    const std::size_t bracket = name.find('[');
    const std::string base = bracket == std::string::npos ? std::string() : UpperText(name.substr(0, bracket));
    if (!startsPart && !base.empty() && base == lastBase && !groups.empty()) {
      ++groups.back().Size;
      return;
    }
    // Empty for a plain name, so in A[1], X, A[2] the X separates the two elements into groups of
    // their own.
    lastBase = base;
    TParameterGroup group;
    group.IsArray = !base.empty();
    group.Title = group.IsArray ? "Array " + name.substr(0, bracket) : "Argument " + std::to_string(groups.size() + 1);
    groups.push_back(group);
  };
  for (std::int32_t k = 1; k <= unit.InputCount && k <= MaxParameters; ++k)
    add(unit.ParameterVariables[static_cast<std::size_t>(k)], k == 1);
  // Outputs are stored in the second half of the table, from MaxParameters + 1 on.
  for (std::int32_t k = 1; !inputsOnly && k <= unit.OutputCount && k <= MaxParameters; ++k)
    add(unit.ParameterVariables[static_cast<std::size_t>(MaxParameters + k)], k == 1);
  return groups;
}

}  // namespace

bool ReportArrayArgumentSize(const TModuleRecord& unit, const std::vector<std::int32_t>& sizes, bool inputsOnly) {
  const std::vector<TParameterGroup> groups = ParameterGroups(unit, inputsOnly);
  // Groups can be compared one by one only when the call has as many as the header. Otherwise the
  // caller falls back on its general message about the number of arguments.
  if (sizes.size() != groups.size()) return false;
  const std::string routine = (unit.IsSubprogram != 0 ? "SUBPROGRAM " : "MODULE ") + unit.Name;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::int32_t given = sizes[g];
    const TParameterGroup& declared = groups[g];
    // Plain parameters are passed over, so the message is about the first array whose size
    // differs.
    if (given == declared.Size || !declared.IsArray) continue;
    if (given < declared.Size)
      SetError(msg::CallGivesValuesHolds, routine, std::to_string(given), declared.Title, std::to_string(declared.Size));
    else
      SetError(msg::MaximumElementsButSupplied, declared.Title, routine, std::to_string(declared.Size),
               std::to_string(given));
    MessageHelpContext = HelpModules;
    return true;
  }
  return false;
}

namespace {

bool ReportArrayArgumentSize(const TModuleRecord& unit, const TArgumentList& call) {
  std::vector<std::int32_t> sizes;
  // GroupSizes counts from 1 while the vector counts from 0; the bound on MaxArgumentGroups keeps
  // the index inside the table.
  for (std::int32_t g = 1; g <= call.GroupCount && g <= MaxArgumentGroups; ++g)
    sizes.push_back(call.GroupSizes[static_cast<std::size_t>(g)]);
  return ReportArrayArgumentSize(unit, sizes, false);
}

// The call's expanded input and output counts, tested against the unit's (messages 183 and 184). The
// group marks go to the list when one is given. False after an error.
bool CountModuleArguments(const TModuleRecord& unit, const std::string& text, std::size_t maxLength,
                          TArgumentList* list, std::int32_t& inputs, std::int32_t& outputs,
                          std::int32_t& splitPosition, TCompileState& state) {
  std::string counted = text;
  const std::size_t open = counted.find('(');
  std::size_t scan = 0;
  std::int32_t outputsWritten = 0, inputsWritten = 0;
  inputs = outputs = splitPosition = 0;
  // the groups are counted in any case, for the message of an array given the wrong number of values
  TArgumentList scratch;
  TArgumentList* groups = list != nullptr ? list : &scratch;
  CountCallArguments(counted, maxLength, open + 1, groups, scan, outputsWritten, inputsWritten, outputs, inputs,
                     unit.InputCount, splitPosition, state);
  if (HasError()) return false;
  const bool colon = FindCallColon(text) != std::string::npos;
  if (unit.HasColon == 0) {
    // Without a colon in the header only the total counts, and the first InputCount arguments are
    // the inputs. For a unit with 2 inputs and 1 output, a call counted as 3 inputs and 0 outputs
    // becomes 2 and 1. Too few arguments show up as too few outputs.
    outputs = inputs + outputs - unit.InputCount;
    inputs = unit.InputCount;
  }
  // Tried before the general messages because it can name the array and both sizes. It needs to
  // know where inputs end, hence the condition on the colon.
  if ((inputs != unit.InputCount || outputs != unit.OutputCount) && (colon || unit.HasColon == 0) &&
      ReportArrayArgumentSize(unit, *groups))
    return false;
  if (inputs != unit.InputCount) {
    // When the header has a colon and the call does not, the count is wrong because of that, so
    // the message speaks of the colon.
    ModuleError(unit, !colon && unit.HasColon != 0 ? msg::ColonSeparatingInputsOutputsUsed
                                                   : msg::NumberArgumentsCallStatement);
    return false;
  }
  if (unit.HasColon != 0 && !colon) {
    ModuleError(unit, msg::ColonSeparatingInputsOutputsUsed);
    return false;
  }
  if (outputs != unit.OutputCount) {
    ModuleError(unit, msg::NumberArgumentsCallStatement);
    return false;
  }
  return true;
}

}  // namespace

TEquationRecord* CompileGenerated(std::string text, std::size_t maxLength, bool stringOutput, TCompileState& state) {
  // Kept to see whether TranslateEquation really made a record. An unchanged CurrentEquation means
  // that it did not, and the caller must not change the fields of an older equation.
  TEquationRecord* before = state.CurrentEquation;
  state.CallStatementCompiling = true;
  state.StringOutputArgument = stringOutput;
  TranslateEquation(text, maxLength, state.StatementPosition, false, state.CompileLineCount, state);
  // Both flags go off before the error test, so that a failed call does not leave them on for the
  // next equation of the text.
  state.CallStatementCompiling = false;
  state.StringOutputArgument = false;
  if (HasError()) return nullptr;
  if (state.CurrentEquation == nullptr || state.CurrentEquation == before) {
    ErrorNumber = msg::SyntaxError;
    return nullptr;
  }
  return state.CurrentEquation;
}

bool CompileImaginaryPartOfOutput(const std::string& output, const TEquationRecord& real, std::size_t maxLength,
                                  TCompileState& state) {
  // True here means that nothing needs to be done: no complex mode, a routine body, or no name.
  if (state.Unit == nullptr || state.Unit->ComplexMode == 0 || state.CurrentRoutine > 0 || output.empty())
    return true;
  const std::string upper = UpperText(output);
  // String variables, "a$" or an element such as "a$[1]", have no imaginary part. Names that end
  // in _R or _I already stand for one part.
  if (upper.back() == '$' || upper.find("$[") != std::string::npos) return true;
  if (upper.size() >= 3 && upper[upper.size() - 2] == '_' && (upper.back() == 'R' || upper.back() == 'I')) return true;
  TEquationRecord* before = state.CurrentEquation;
  state.ImaginaryPartOnly = true;
  // The "=0" only gives the translator a complete equation to work on. The record's text is
  // replaced below by that of the real part, so both show the same statement.
  std::string text = RestoreRanges(output) + "=0";
  TranslateEquation(text, maxLength, state.StatementPosition, false, state.CompileLineCount, state);
  state.ImaginaryPartOnly = false;
  if (HasError()) return false;
  TEquationRecord* twin = state.CurrentEquation;
  if (twin == nullptr || twin == before) {
    ErrorNumber = msg::SyntaxError;
    return false;
  }
  twin->OneUnknownEligible = 0;
  twin->ComplexPart = 1;
  twin->Text = real.Text;
  twin->Line = real.Line;
  twin->FromInclude = real.FromInclude;
  MarkEquationForRecompile(*twin);
  return true;
}

namespace {

// ---- Copies of the parts an equation owns ------------------------------------------------------------

std::unique_ptr<TArgumentList> CopyArgumentLists(const TArgumentList* source) {
  std::unique_ptr<TArgumentList> head;
  // Points at the link to fill next, first the head and then each copy's Next, so the copies keep
  // the order of the source without a special case for the first.
  std::unique_ptr<TArgumentList>* tail = &head;
  for (const TArgumentList* list = source; list != nullptr; list = list->Next.get()) {
    auto copy = std::make_unique<TArgumentList>();
    copy->Name = list->Name;
    copy->Kind = list->Kind;
    copy->ArgumentCount = list->ArgumentCount;
    copy->Reserved = list->Reserved;
    copy->Count = list->Count;
    copy->Capacity = list->Capacity;
    copy->GroupCount = list->GroupCount;
    copy->GroupSizes = list->GroupSizes;
    copy->CallGroups = list->CallGroups;
    copy->CallOutputs = list->CallOutputs;
    if (list->Entries.Slots() > 0) {
      if (!copy->Entries.Reallocate(list->Entries.Slots(), 0)) return head;
      for (std::int32_t i = 1; i <= list->Entries.Slots(); ++i) copy->Entries[i] = list->Entries[i];
    }
    *tail = std::move(copy);
    tail = &(*tail)->Next;
  }
  return head;
}

// Copies all slots, not only those in use, and counts them from 1. An empty source empties the
// target. False means that memory ran out; setting the error is left to the caller.
template <class T>
bool CopyPool(TPool<T>& target, const TPool<T>& source) {
  if (source.Slots() == 0) {
    target.Release();
    return true;
  }
  if (!target.Reallocate(source.Slots(), 0)) return false;
  for (std::int32_t i = 1; i <= source.Slots(); ++i) target[i] = source[i];
  return true;
}

// Property objects are made anew for the same substance, with the call's header fields; what an object
// caches for itself is worked out again by the copy.
bool CopyPropertyObjects(TEquationRecord& target, const TEquationRecord& source) {
  // The walk to the end of the chain puts the copies after any objects that the target already
  // has.
  TPropertyObject** tail = &target.PropertyObjects;
  while (*tail != nullptr) tail = &(*tail)->Next;
  for (const TPropertyObject* object = source.PropertyObjects; object != nullptr; object = object->Next) {
    std::unique_ptr<TPropertyObject> fresh = CreateSubstanceObject(object->SubstanceRow);
    // A negative number from the factory is dropped together with its help context, since NoError
    // and HasError tests further on should see only what stops the copy.
    if (ErrorNumber < 0) {
      ErrorNumber = 0;
      MessageHelpContext = 0;
    }
    if (!fresh) {
      // No object and no error is taken as lack of memory, so the caller does not go on without an
      // error being set.
      if (NoError()) ErrorNumber = msg::NotEnoughMemoryComplete;
      return false;
    }
    fresh->Token = object->Token;
    fresh->SubstanceRow = object->SubstanceRow;
    fresh->HelpContext = object->HelpContext;
    fresh->NameIndex = object->NameIndex;
    fresh->InputCount = object->InputCount;
    fresh->InputKinds = object->InputKinds;
    fresh->CheckOnly = 0;
    // Ended before it is linked in. Its ownership then passes from the unique_ptr to the
    // equation's chain of plain pointers.
    fresh->Next = nullptr;
    *tail = fresh.release();
    tail = &(*tail)->Next;
  }
  return true;
}

// ---- Inline instantiation --------------------------------------------------------------------------

struct TInlineCall {
  // Carried through the steps of one expansion. CallNumber becomes part of the names and equation
  // texts, which keeps two calls of the same unit apart.
  TModuleRecord* Unit = nullptr;
  std::int32_t CallNumber = 0;
  std::vector<std::int32_t> Instantiated;  // unit variables that got an instance
};

// The instance of unit variable k (its index in the main program), 0 when it has none.
std::int32_t InstanceOf(const TModuleRecord& unit, std::int32_t k) {
  // Holds only between InstantiateModuleVariables and the clearing at the end of Instantiate,
  // because BlockNo is borrowed for the map during that time.
  const TVariableInfo* v = unit.Variable(k);
  return v != nullptr && v->BlockNo > 0 ? v->BlockNo : 0;
}

// Compiles "instance = actual" as a binding equation of the main program.
TEquationRecord* BindModuleArgument(const std::string& instance, const std::string& actual, std::size_t maxLength, TCompileState& state) {
  TInstanceNames names(state);
  const bool text = !actual.empty() && actual.back() == '$';
  // The instance name is cut in the same way as in InstanceName, so the equation refers to the
  // variable already made and not to a longer name.
  TEquationRecord* record = CompileGenerated(CutName(instance) + "=" + actual, maxLength, text, state);
  if (record == nullptr) return nullptr;
  // Marked like an equation from included text, since the user did not write it; BindArguments
  // takes the mark off the one that stands for the CALL.
  record->FromInclude = 1;
  record->OneUnknownEligible = 0;
  record->ComplexPart = 2;
  return record;
}

void InstantiateModuleVariables(TInlineCall& call, const std::string& callText, std::size_t maxLength, TCompileState& state) {
  TModuleRecord& unit = *call.Unit;
  // Raised before use, so the first call of a unit has number 1 and later calls get names of their
  // own.
  call.CallNumber = ++unit.InstanceCount;
  if (unit.CallResults) unit.CallResults->push_back(("CALL " + callText).substr(0, MaxTextLength));
  // Values left in BlockNo would be read by InstanceOf as instances, also for variables that are
  // skipped below.
  for (std::int32_t k = 1; k <= unit.VariableCount; ++k)
    if (TVariableInfo* v = unit.Variable(k)) v->BlockNo = 0;
  std::unordered_set<std::int32_t> made;
  for (std::int32_t k = 1; k <= unit.VariableCount && NoError(); ++k) {
    TVariableInfo* v = unit.Variable(k);
    // A variable that is neither an unknown nor common gets no instance, and InstanceOf gives 0
    // for it. Common variables have UnknownNo -1 and pass.
    if (v == nullptr || (v->UnknownNo == 0 && v->CommonLink <= 0)) continue;
    const std::string name = InstanceName(unit, call.CallNumber, v->Name);
    // A common variable needs no argument: its instance is tied to the main program's variable by
    // an equation of its own, compiled like that of an argument.
    if (v->CommonLink > 0 && MainModule != nullptr && v->CommonLink <= MainModule->VariableCount) {
      if (const TVariableInfo* linked = MainModule->Variable(v->CommonLink))
        if (BindModuleArgument(name, CutName(linked->Name), maxLength, state) == nullptr) return;
    }
    std::int32_t index = 0;
    {
      TInstanceNames names(state);
      index = FindOrAddVariable(name, state.StatementPosition, state);
    }
    if (HasError()) return;
    if (index <= 0) continue;
    if (!made.insert(index).second) {
      // Two unit variables whose names agree in their first characters would share one instance.
      SetError(msg::MaximumLengthVariableName, "Two variables of " + unit.Name + " give the instance name " + name + ".");
      return;
    }
    TVariableInfo* instance = MainModule->Variable(index);
    if (instance == nullptr) continue;
    // The instance starts from the unit's own value, guess, limits and display settings.
    // BindArguments runs later and may replace the guess and narrow the limits with those of the
    // actual argument.
    instance->Value = v->Value;
    instance->Guess = v->Guess;
    instance->Lower = v->Lower;
    instance->Upper = v->Upper;
    instance->Units = v->Units;
    instance->Format = v->Format;
    instance->DisplayFormatCode = v->DisplayFormatCode;
    instance->UnitsAutomatic = 0;
    // The map is written in both directions: the instance remembers its unit variable k, and the
    // unit variable the index of its instance.
    instance->BlockNo = static_cast<std::int16_t>(k);
    v->BlockNo = static_cast<std::int16_t>(index);
    call.Instantiated.push_back(k);
  }
  // Guesses and limits taken from other variables name the instances of those variables.
  for (std::int32_t k : call.Instantiated) {
    const TVariableInfo* v = unit.Variable(k);
    TVariableInfo* instance = MainModule->Variable(InstanceOf(unit, k));
    if (v == nullptr || instance == nullptr) continue;
    // Done in a second pass because the variable referred to may come later in the unit: variable
    // 2 can take its guess from variable 5, whose instance does not exist yet in the first pass. A
    // variable without an instance gives 0, which means no reference.
    instance->GuessVar = static_cast<std::int16_t>(v->GuessVar > 0 ? InstanceOf(unit, v->GuessVar) : 0);
    instance->LowerVar = static_cast<std::int16_t>(v->LowerVar > 0 ? InstanceOf(unit, v->LowerVar) : 0);
    instance->UpperVar = static_cast<std::int16_t>(v->UpperVar > 0 ? InstanceOf(unit, v->UpperVar) : 0);
  }
}

// The instance takes the actual argument's guess and the narrower of the two limit ranges.
void InheritGuessAndLimits(const TEquationRecord& record) {
  if (record.CodeCount < 4 || record.Code.Slots() < 4) return;
  // The first four words must be variable, instance, variable, actual. An argument that begins
  // with a constant fails on word 3, and the instance keeps the guess and limits of the unit.
  if (record.Code[1] != CodeVariable || record.Code[3] != CodeVariable) return;
  TVariableInfo* instance = MainModule->Variable(record.Code[2]);
  const TVariableInfo* actual = MainModule->Variable(record.Code[4]);
  if (instance == nullptr || actual == nullptr) return;
  instance->Guess = actual->Guess;
  // An instance with limits 0 to 100 bound to an actual with 10 to 200 ends with 10 to 100.
  if (actual->Lower > instance->Lower) instance->Lower = actual->Lower;
  if (actual->Upper < instance->Upper) instance->Upper = actual->Upper;
}

// The words of the argument (after the instance's two, before the final "="), with their constants and
// integer operands, kept for showing the call.
struct TCollectedWords {
  std::vector<std::int32_t> Code;
  std::vector<Extended> Constants;
  std::vector<std::int32_t> Operands;
};

void CollectArgumentWords(const TEquationRecord& record, TCollectedWords& words) {
  const std::int32_t count = std::min(record.CodeCount, record.Code.Slots());
  if (count <= 3) return;
  std::int32_t constant = 0, operand = 0;
  // The first two words are not collected, but constants and integer operands among them still
  // count, because the pools are read in the order in which their words appear.
  for (std::int32_t i = 1; i <= 2; ++i) {
    if (record.Code[i] == CodeConstant) ++constant;
    if (record.Code[i] == CodeIntOperand) ++operand;
  }
  // Stops before the last word, the "=". For instance = x the five words are variable, instance,
  // variable, x, "=", and words 3 and 4 are collected.
  for (std::int32_t i = 3; i < count; ++i) {
    const std::int32_t word = record.Code[i];
    words.Code.push_back(word);
    // The counter goes up before the bound is tested, so it stays in step with the words even when
    // a pool holds fewer entries than expected.
    if (word == CodeConstant && ++constant <= std::min(record.ConstantCount, record.Constants.Slots()))
      words.Constants.push_back(record.Constants[constant]);
    if (word == CodeIntOperand && ++operand <= std::min(record.IntOperandCount, record.IntOperands.Slots()))
      words.Operands.push_back(record.IntOperands[operand]);
    // The operand is taken together with its word. Read on its own, an operand whose number equals
    // a code would be taken for that code.
    if (CodeTakesOperand(word) && i + 1 < count) words.Code.push_back(record.Code[++i]);
  }
}

// Appends to the pools of the equation without emitting code words.
bool AddConstantWord(TEquationRecord* e, Extended value) {
  if (e == nullptr) return false;
  // Slots() counts entries while the step and ConstantCapacity are in bytes, hence the division
  // here and the multiplication after the entry is added.
  if (e->ConstantCount + 1 > e->Constants.Slots() &&
      !e->Constants.Reallocate(e->Constants.Slots() + ConstantStep / ExtendedEntrySize, e->ConstantCount)) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return false;
  }
  e->Constants[++e->ConstantCount] = value;
  e->ConstantCapacity = e->Constants.Slots() * ExtendedEntrySize;
  return true;
}

bool AddOperandWord(TEquationRecord* e, std::int32_t value) {
  if (e == nullptr) return false;
  if (e->IntOperandCount + 1 > e->IntOperands.Slots() &&
      !e->IntOperands.Reallocate(e->IntOperands.Slots() + IntOperandStep / Int32EntrySize, e->IntOperandCount)) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return false;
  }
  // The count is raised first because entries are numbered from 1.
  e->IntOperands[++e->IntOperandCount] = value;
  e->IntOperandCapacity = e->IntOperands.Slots() * Int32EntrySize;
  return true;
}

void BindArguments(TInlineCall& call, const std::string& text, std::size_t maxLength, std::int32_t inputs,
                   std::int32_t outputs, TCompileState& state) {
  TModuleRecord& unit = *call.Unit;
  std::string arguments = text.substr(text.find('(') + 1);
  // Ranges are marked before the list is cut into arguments; RestoreRanges undoes this for each
  // actual argument before it is compiled.
  MarkRanges(arguments);
  // ExtractNextArgument keeps its unfinished names here between the turns of the loop. The loop is
  // therefore left with break and not with return, so that FreeNameList is reached after an error
  // too.
  TNameList pending;
  std::unique_ptr<TArgumentList> head;
  TArgumentList* list = NewArgumentList(ArgsModuleCall, unit.Name, head);
  if (list == nullptr) return;
  list->ArgumentCount = inputs;
  list->Reserved = outputs;
  TCollectedWords words;
  TEquationRecord* last = nullptr;
  for (std::int32_t k = 1; k <= inputs + outputs && NoError(); ++k) {
    std::string actual;
    std::int32_t mark = 0;
    ExtractNextArgument(pending, actual, arguments, mark, maxLength, state);
    if (HasError()) break;
    // The text ran out of arguments before the counted number was reached.
    if (actual.empty()) {
      ModuleError(unit, msg::NumberArgumentsCallStatement);
      break;
    }
    if (!AddArgument(*list, mark)) break;
    const std::int32_t instance = InstanceOf(unit, unit.ParameterVariables[static_cast<std::size_t>(k)]);
    const TVariableInfo* target = MainModule->Variable(instance);
    if (target == nullptr) {
      ModuleError(unit, msg::NumberArgumentsCallStatement);
      break;
    }
    TEquationRecord* record = BindModuleArgument(target->Name, RestoreRanges(actual), maxLength, state);
    if (record == nullptr) break;
    InheritGuessAndLimits(*record);
    CollectArgumentWords(*record, words);
    // A pending jump is linked once, after the first binding equation, so it is not tied to a
    // later equation of the same call.
    if (k == 1) LinkPendingJump(state);
    last = record;
  }
  FreeNameList(pending);
  if (HasError() || last == nullptr) return;
  // The last binding equation stands for the CALL statement.
  last->FromInclude = 0;
  // The argument list passes to the equation that stands for the CALL. If an earlier step failed,
  // head still owned it and freed it on return.
  AppendCallList(state.CurrentEquation, std::move(head));
  if (last->CalledModule >= 0) {
    last->CalledModule = -unit.ModuleIndex;
    // The words of the arguments are put after CodeEnd, where they are kept for showing the call
    // and are not part of the equation itself. Their constants and operands go to the ends of the
    // pools in the same order, without code words of their own.
    EmitCode(state.CurrentEquation, CodeEnd);
    for (std::int32_t word : words.Code) EmitCode(state.CurrentEquation, word);
    EmitCode(state.CurrentEquation, CodeArgsEnd);
    for (Extended value : words.Constants)
      if (!AddConstantWord(state.CurrentEquation, value)) return;
    for (std::int32_t value : words.Operands)
      if (!AddOperandWord(state.CurrentEquation, value)) return;
  }
}

void InstantiateModuleEquations(TInlineCall& call, std::int32_t line, TCompileState& state) {
  TModuleRecord& unit = *call.Unit;
  // For call 2 of the module with index 3 the texts begin with "@3\2: ", which keeps the copies
  // made for different calls apart.
  const std::string prefix = "@" + std::to_string(unit.ModuleIndex) + "\\" + std::to_string(call.CallNumber) + ": ";
  for (const TEquationRecord* source = unit.FirstEquation.get(); source != nullptr && NoError();
       source = source->Next.get()) {
    const std::string text = (prefix + source->Text).substr(0, MaxTextLength);
    // A record of the same text from the previous compile is not reused: every part is copied anew.
    state.Records->ReusableEquations.Take(text);
    NewEquationRecord(text, line, state);
    // NewEquationRecord leaves its record in CurrentEquation; that is the only way it is handed
    // over here.
    TEquationRecord* e = state.CurrentEquation;
    if (HasError() || e == nullptr) return;
    e->Text = text;
    // Counts and capacities can be taken over unchanged, because CopyPool gives the copy as many
    // slots as the source has.
    e->ConstantCount = source->ConstantCount;
    e->ConstantCapacity = source->ConstantCapacity;
    e->IntOperandCount = source->IntOperandCount;
    e->IntOperandCapacity = source->IntOperandCapacity;
    e->CodeCount = source->CodeCount;
    e->CodeCapacity = source->CodeCapacity;
    if (!CopyPool(e->Constants, source->Constants) || !CopyPool(e->IntOperands, source->IntOperands) ||
        !CopyPool(e->Code, source->Code)) {
      ErrorNumber = msg::NotEnoughMemoryComplete;
      return;
    }
    if (!CopyPropertyObjects(*e, *source)) return;
    e->Calls = CopyArgumentLists(source->Calls.get());
    e->ArrayArguments = CopyArgumentLists(source->ArrayArguments.get());
    // The copy has not been evaluated or solved yet, so its residuals, block number and solved
    // mark start fresh while the settings of the source equation are kept.
    e->Residual = NoValue;
    e->LhsValue = source->LhsValue;
    e->RelResidual = NoValue;
    e->SolvedAtCompile = 0;
    e->BlockNo = 0;
    e->DuplicateFlag = source->DuplicateFlag;
    e->FromInclude = 1;
    e->FormatWords = source->FormatWords;
    e->FormatLong = source->FormatLong;
    e->CheckUnits = source->CheckUnits;
    e->OneUnknownEligible = source->OneUnknownEligible;
    e->CalledModule = source->CalledModule;
    e->ComplexPart = source->ComplexPart;
    e->LhsIsRealPart = source->LhsIsRealPart;
    e->LhsIsImagPart = source->LhsIsImagPart;
    const std::int32_t count = std::min(e->CodeCount, e->Code.Slots());
    // Only the operands of variable words are replaced by instance numbers. Other operands are
    // stepped over, so a number that happens to equal a variable code is not taken for one. The
    // loop stops short of the last word, which keeps i + 1 inside the code.
    for (std::int32_t i = 1; i < count; ++i) {
      const std::int32_t word = e->Code[i];
      // Words behind CodeEnd serve to show a call and are left as they are.
      if (word == CodeEnd) break;
      if (word == CodeVariable || word == CodeImagVariable) {
        e->Code[i + 1] = InstanceOf(unit, e->Code[i + 1]);
        ++i;
      } else if (CodeTakesOperand(word)) {
        ++i;
      }
    }
    // The copies belong to the main program and are added to its count here, except while a single
    // expression is being compiled.
    if (!state.CompilingExpression && MainModule != nullptr) ++MainModule->EquationCount;
  }
}

bool Instantiate(TModuleRecord& unit, const std::string& text, std::size_t maxLength, TCompileState& state) {
  unit.Defined = 1;
  unit.CalledByCall = 1;
  // The first caller stays recorded; a later expansion of the same unit does not replace it.
  if (unit.CallingModule <= 0 && state.Unit != nullptr) unit.CallingModule = state.Unit->ModuleIndex;
  std::int32_t inputs = 0, outputs = 0, split = 0;
  // Checked before anything is made, so a call with wrong arguments leaves no instances or
  // equations in the main program. True is returned all the same: the name was recognised, and the
  // error is in ErrorNumber.
  if (!CountModuleArguments(unit, text, maxLength, nullptr, inputs, outputs, split, state)) return true;
  TInlineCall call;
  call.Unit = &unit;
  // Taken before the binding equations are compiled, so the copied equations carry the line of the
  // CALL.
  const std::int32_t line = state.CompileLineCount;
  InstantiateModuleVariables(call, text, maxLength, state);
  if (NoError()) BindArguments(call, text, maxLength, inputs, outputs, state);
  if (NoError()) InstantiateModuleEquations(call, line, state);
  // Gives BlockNo back after an error too. The instances keep theirs.
  for (std::int32_t k = 1; k <= unit.VariableCount; ++k)
    if (TVariableInfo* v = unit.Variable(k)) v->BlockNo = 0;
  return true;
}

}  // namespace

void MakeUnitReadyToCall(TModuleRecord& unit) {
  // Done once per unit; later calls find the tables in place. They are sized for the largest
  // number of variables, plus one because indexes start at 1, so they need not grow when the unit
  // gets more variables.
  if (unit.RowHeads.empty()) {
    unit.RowHeads.assign(MaxVariablesLimit + 1, nullptr);
    unit.ColumnHeads.assign(MaxVariablesLimit + 1, nullptr);
    unit.VisitMarks.assign(MaxVariablesLimit + 1, 0);
    unit.BlockEnds.assign(MaxVariablesLimit + 1, 0);
  }
  unit.Defined = 1;
}

std::string InstanceName(const TModuleRecord& unit, std::int32_t callNumber, const std::string& variable) {
  // Variable T in call 2 of the module with index 3 becomes "@3\2.T". The full name is cut again,
  // so two long variable names can give the same result; InstantiateModuleVariables tests for
  // that.
  const std::string prefix = CutName("@" + std::to_string(unit.ModuleIndex) + "\\" + std::to_string(callNumber) + ".");
  return CutName(prefix + variable);
}

bool TranslateInlineModuleCall(const std::string& text, std::size_t maxLength, const std::string& upper, TCompileState& state) {
  for (std::size_t m = 0; m < ModuleList.size(); ++m) {
    TModuleRecord* unit = ModuleList[m].get();
    if (unit == nullptr || unit->UpperName != upper) continue;
    if (state.Unit != nullptr && unit->ModuleIndex == state.Unit->ModuleIndex) {
      ErrorNumber = msg::RecursionNotSupportedFunctions;
      return false;
    }
    // Comes before the test of the header, which TranslateSubprogramCall makes for itself.
    if (unit->IsSubprogram != 0) return TranslateSubprogramCall(text, maxLength, upper, state);
    // A unit whose header has not been read yet is passed over unless it came from a library, so a
    // CALL ahead of the unit's definition does not find it.
    if (unit->FromLibrary == 0 && unit->HeaderRead == 0) continue;
    if (Preferences.ComplexMode()) {
      MessageHelpContext = HelpModules;
      ErrorNumber = msg::CurrentImplementationNotAllow;
      return false;
    }
    // A module that integrates is not expanded; it is called as a whole, like a subprogram.
    if (unit->IntegrationCount >= 1) return TranslateSubprogramCall(text, maxLength, upper, state);
    return Instantiate(*unit, text, maxLength, state);
  }
  return false;
}

bool TranslateSubprogramCall(const std::string& text, std::size_t maxLength, const std::string& upper, TCompileState& state) {
  for (std::size_t m = 0; m < ModuleList.size(); ++m) {
    TModuleRecord* unit = ModuleList[m].get();
    if (unit == nullptr || unit->UpperName != upper) continue;
    if (state.Unit != nullptr && unit->ModuleIndex == state.Unit->ModuleIndex) {
      ErrorNumber = msg::RecursionNotSupportedFunctions;
      return true;
    }
    if (unit->FromLibrary == 0 && unit->HeaderRead == 0) continue;
    MakeUnitReadyToCall(*unit);
    unit->CalledByCall = 0;
    // Unlike in an expansion, the latest caller replaces the one recorded before.
    if (state.Unit != nullptr) unit->CallingModule = state.Unit->ModuleIndex;
    std::unique_ptr<TArgumentList> head;
    TArgumentList* list = NewArgumentList(ArgsModuleCall, unit->Name, head);
    if (list == nullptr) return true;
    std::int32_t inputs = 0, outputs = 0, split = 0;
    if (!CountModuleArguments(*unit, text, maxLength, list, inputs, outputs, split, state)) return true;
    std::size_t colon = FindCallColon(text);
    if (unit->HasColon == 0) {
      // The split lies after the unit's inputs: the argument separator that ends the last input.
      colon = std::string::npos;
      std::int32_t seen = 0, brackets = 0;
      // In "S(a,b[1,2],c)" with 2 inputs, the comma in the brackets is not counted and the second
      // one outside them, at position 10, is the split. The call's head is then "S(a,b[1,2]" and
      // the output list "c)".
      for (std::size_t i = text.find('(') + 1; i < text.size(); ++i) {
        if (text[i] == '[') ++brackets;
        if (text[i] == ']') --brackets;
        if (text[i] == ArgumentSeparator && brackets == 0 && ++seen == unit->InputCount) {
          colon = i;
          break;
        }
      }
    }
    if (colon == std::string::npos) {
      ModuleError(*unit, msg::ColonSeparatingInputsOutputsUsed);
      return true;
    }
    std::string outputList = text.substr(colon + 1);
    const std::string callHead = text.substr(0, colon);
    MarkRanges(outputList);
    // Routine bodies assign with ":=", while units hold equations.
    const char* assign = state.CurrentRoutine > 0 ? ":=" : "=";
    TNameList pending;
    TEquationRecord* last = nullptr;
    for (std::int32_t k = 1; k <= outputs && NoError(); ++k) {
      std::string name;
      std::int32_t mark = 0;
      ExtractNextArgument(pending, name, outputList, mark, maxLength, state);
      if (HasError()) break;
      // Also keeps name.back() below from being used on an empty string.
      if (name.empty()) {
        ModuleError(*unit, msg::NumberArgumentsCallStatement);
        break;
      }
      // Each output gets its own equation, with the output's number as an extra last argument:
      // "S(a:c)" gives "c=S(a,1)", and a second output d would give "d=S(a,2)".
      const std::string generated =
          RestoreRanges(name) + assign + callHead + ArgumentSeparator + std::to_string(k) + ")";
      TEquationRecord* record = CompileGenerated(generated, maxLength, name.back() == '$', state);
      if (record == nullptr) break;
      MarkEquationForRecompile(*record);
      record->OneUnknownEligible = 0;
      record->ComplexPart = 2;
      if (k == 1) LinkPendingJump(state);
      // Stays on the equation of the real part, also when an imaginary one is compiled after it,
      // so the argument list below is attached to the former.
      last = record;
      if (!CompileImaginaryPartOfOutput(name, *record, maxLength, state)) break;
    }
    FreeNameList(pending);
    if (HasError() || last == nullptr) return true;
    // The list is given the total of inputs and outputs, after expansion of ranges, and then
    // passes to the last output's equation.
    list->Count = inputs + outputs;
    AppendCallList(last, std::move(head));
    return true;
  }
  return false;
}

bool TranslateUnitCall(const std::string& text, std::size_t maxLength, const std::string& upper, TCompileState& state) {
  // Only the main program can expand a call in place, because instances are made as variables of
  // MainModule. A call inside a routine, or in another unit, takes the subprogram way.
  const bool mainProgram = state.CurrentRoutine == 0 && (state.Unit == nullptr || state.Unit->ModuleIndex == 0);
  return mainProgram ? TranslateInlineModuleCall(text, maxLength, upper, state)
                     : TranslateSubprogramCall(text, maxLength, upper, state);
}

}  // namespace qor
