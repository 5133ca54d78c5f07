/*
 * Creates, fills and frees the in-memory problem: program units, their variables and name hash,
 * equations with growing pools of code, constants and operands, argument lists, and blocks of
 * occurrence nodes. Units live in ModuleList, with the main program at index 0 and MainModule
 * pointing at it. Names are cut and upper-cased first, then hashed to a slot whose entry is an
 * index into the unit's Variables. Pools and variables count from 1, so 0 can mean none. Failures
 * are mostly reported through the shared ErrorNumber beside a null, 0 or false result, and
 * counters move only after room has been made.
 */
#include "core/problem_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/variable_append.h"
#include "core/property_object.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"

namespace qor {

namespace {

// Grows a pool so that entry count + 1 fits. capacity is in bytes as the record keeps it, entrySize the
// size an entry counts for; the storage is (re)made whenever it holds fewer entries than the capacity.
template <class T>
bool GrowPool(TPool<T>& pool, std::int32_t count, std::int32_t& capacity, std::int32_t entrySize,
              std::int32_t step) {
  std::int32_t newCapacity = capacity < 0 ? 0 : capacity;
  // Capacity divided by entry size gives whole entries; with 4-byte entries, a step of 40 and
  // count 10, capacity 40 holds 10 < 11 and becomes 80.
  while (newCapacity / entrySize < count + 1) {
    // Tested before the addition because signed overflow is undefined; the pool and its recorded
    // capacity are still unchanged here.
    if (newCapacity > std::numeric_limits<std::int32_t>::max() - step) {
      ErrorNumber = msg::NotEnoughMemoryComplete;
      return false;
    }
    newCapacity += step;
  }
  const std::int32_t slots = newCapacity / entrySize;
  // The recorded capacity grows by its fixed step; the storage behind it at least doubles, so that a
  // long equation (a SUM of 100,000 terms) is not copied once per step.
  if (pool.Slots() < slots) {
    // Above half the integer range doubling would overflow, so only the slots needed are
    // requested.
    const std::int32_t doubled = pool.Slots() > std::numeric_limits<std::int32_t>::max() / 2 ? slots : 2 * pool.Slots();
    if (!pool.Reallocate(std::max(slots, doubled), count)) return false;
  }
  // Recorded last, so a failed reallocation leaves the old capacity standing.
  capacity = newCapacity;
  return true;
}

// Takes ownership of one list and puts it at the tail, so the chain keeps the order in which lists
// were appended.
void AppendToChain(std::unique_ptr<TArgumentList>& head, std::unique_ptr<TArgumentList> list) {
  if (!list) {
    ErrorNumber = msg::StackErrorReportProblem;
    return;
  }
  // Anything still hanging behind the list is freed first; otherwise a whole chain would be
  // appended with it.
  FreeChain(list->Next);
  std::unique_ptr<TArgumentList>* link = &head;
  while (*link) link = &(*link)->Next;
  *link = std::move(list);
}

// The arrays every unit has: room for 10000 variables, the hash, the unknowns and the sorted index.
void AllocateVariableArrays(TModuleRecord& m) {
  // Clearing first destroys the old records; resize alone would keep them in place. The extra
  // entry lets indexes run from 1 to MaxVariablesLimit.
  m.Variables.clear();
  m.Variables.resize(MaxVariablesLimit + 1);
  // A 0 in the hash marks an empty slot, which is what ends a search in FindVariableIn.
  m.NameHash.assign(NameHashSlots + 1, 0);
  m.SortedVariables.assign(MaxVariablesLimit + 1, 0);
  m.Unknowns.assign(MaxVariablesLimit + 1, 0);
}

void AllocateBlockArrays(TModuleRecord& m) {
  m.RowHeads.assign(MaxVariablesLimit + 1, nullptr);
  m.ColumnHeads.assign(MaxVariablesLimit + 1, nullptr);
  m.VisitMarks.assign(MaxVariablesLimit + 1, 0);
  m.BlockEnds.assign(MaxVariablesLimit + 1, 0);
}

}  // namespace

// Frees the storage without running node destructors, which the static_assert in
// NewOccurrenceBlock makes valid. The alignment must be the one used to allocate.
void TOccurrenceBlockRelease::operator()(TOccurrenceNode* nodes) const {
  ::operator delete(static_cast<void*>(nodes), std::align_val_t{OccurrenceNodeAlignment});
}

TOccurrenceBlock NewOccurrenceBlock(std::size_t count) {
  static_assert(std::is_trivially_destructible_v<TOccurrenceNode>);
  // The division checks that count * sizeof cannot wrap round to a small allocation. Zero, too
  // many and out of memory all give an empty block.
  if (count == 0 || count > std::numeric_limits<std::size_t>::max() / sizeof(TOccurrenceNode)) return {};
  void* storage =
      ::operator new(count * sizeof(TOccurrenceNode), std::align_val_t{OccurrenceNodeAlignment}, std::nothrow);
  if (storage == nullptr) return {};
  TOccurrenceNode* nodes = static_cast<TOccurrenceNode*>(storage);
  for (std::size_t k = 0; k < count; ++k) new (nodes + k) TOccurrenceNode;
  return TOccurrenceBlock(nodes);
}

// Hands out nodes one after another from the newest block. Addresses stay valid as the store
// grows, because blocks_ moves only the owning pointers. Nodes are not returned singly; Release
// drops them together.
TOccurrenceNode* TOccurrenceStore::Take() {
  if (used_ == room_) {
    // Each new block doubles the last one's size up to LargestBlockNodes, so a large problem needs
    // few allocations.
    const std::size_t count = room_ == 0 ? FirstBlockNodes : std::min(2 * room_, LargestBlockNodes);
    TOccurrenceBlock block = NewOccurrenceBlock(count);
    if (!block) return nullptr;
    blocks_.push_back(std::move(block));
    used_ = 0;
    room_ = count;
  }
  return &blocks_.back()[used_++];
}

// Takes over a block filled elsewhere, so that Release frees it with the others.
void TOccurrenceStore::Keep(TOccurrenceBlock block) {
  if (!block) return;
  blocks_.push_back(std::move(block));
  // The kept block is now blocks_.back(), and its nodes are already in use. Zero room forces the
  // next Take to open a block of its own, starting again at FirstBlockNodes.
  used_ = room_ = 0;
}

void TOccurrenceStore::Release() {
  blocks_.clear();
  used_ = room_ = 0;
}

// The row and column heads are plain pointers into the store's blocks, so they are cleared
// together with the release. The arrays keep their size and can be filled again.
void FreeOccurrenceNodes(TModuleRecord& module) {
  for (TOccurrenceNode*& head : module.RowHeads) head = nullptr;
  for (TOccurrenceNode*& head : module.ColumnHeads) head = nullptr;
  module.OccurrenceNodes.Release();
}

// ---- Record destructors ------------------------------------------------------------------------

TDuplicateInfo::~TDuplicateInfo() = default;

// The equation owns its property objects through raw pointers, so each successor is read before
// its predecessor is deleted. The equations behind this one go too: unlink Next first to delete a
// single equation.
TEquationRecord::~TEquationRecord() {
  while (PropertyObjects != nullptr) {
    TPropertyObject* next = PropertyObjects->Next;
    delete PropertyObjects;
    PropertyObjects = next;
  }
  FreeChain(Next);
}

// A member left out of this list is not copied but default-initialised, so a field added to the
// record must be added here as well.
TLocalVariable::TLocalVariable(const TLocalVariable& o)
    : Name(o.Name),
      UpperName(o.UpperName),
      Value(o.Value),
      Extra1(o.Extra1),
      Extra2(o.Extra2),
      Units(o.Units),
      Format(o.Format),
      DisplayFormatCode(o.DisplayFormatCode),
      Link(o.Link),
      SetAtCompile(o.SetAtCompile),
      RoutineNo(o.RoutineNo),
      Reserved(o.Reserved),
      IsString(o.IsString),
      UnitsUnset(o.UnitsUnset),
      KeptFlag(o.KeptFlag),
      Flags(o.Flags),
      DrawnRect(o.DrawnRect),
      Selected(o.Selected) {}

TModuleRecord::~TModuleRecord() {
  FreeOccurrenceNodes(*this);
  // Cleared before the equations are freed, so it does not outlive the one it points to.
  ProblemEquation = nullptr;
  FreeChain(FirstEquation);
}

// ---- Default variable information --------------------------------------------------------------

TDefaultVarInfoBlock InitialDefaultVarInfo() {
  TDefaultVarInfoBlock block;
  block.fill(TDefaultVarInfo{});
  return block;
}

// The first letter anywhere in the name picks the row, in either case: "x1" gives 24, "_b2" gives
// 2, and a name without an ASCII letter gives 0.
std::int32_t DefaultVarInfoRow(const std::string& name) {
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  }
  return 0;
}

const TDefaultVarInfo& DefaultVarInfoFor(const std::string& name) {
  // Names in row 0 get the built-in defaults, not entry 0 of the table. Otherwise the reference
  // points into DefaultVarInfo and follows later changes to it.
  static const TDefaultVarInfo shipped{};
  const std::int32_t row = DefaultVarInfoRow(name);
  return row > 0 ? DefaultVarInfo[static_cast<std::size_t>(row)] : shipped;
}

// ---- Names -------------------------------------------------------------------------------------

std::string CutName(const std::string& name) { return name.substr(0, MaxNameLength); }

std::string UpperName30(const std::string& name) { return UpperCase1252(name.substr(0, MaxNameLength)); }

// ---- Variable-name hash ------------------------------------------------------------------------

std::int32_t VariableNameHash(const std::string& name) {
  // Mixes the length with the first, second, last and third-last characters. Different names can
  // share a hash: "X[11]" and "X[12]" differ only in a character that is not used, so a lookup
  // must still compare names.
  const std::size_t length = name.size() < MaxNameLength ? name.size() : MaxNameLength;
  const std::int32_t L = static_cast<std::int32_t>(length);
  // Character code of position k (1-based); positions outside the name count 0.
  auto c = [&](std::int32_t k) -> std::int32_t {
    return (k >= 1 && k <= L) ? static_cast<unsigned char>(name[static_cast<std::size_t>(k - 1)]) : 0;
  };
  const std::int32_t first = c(1) - 32;
  std::int32_t last = c(L);
  // An array element ends in ']' whatever its index, so a character inside the name is used
  // instead.
  if (L >= 1 && name[length - 1] == ']') last = c(L - 2);
  std::int32_t a, b;
  // A one-letter name has no second character, so fixed values stand in: "X" gives 56 + 88 * 1024
  // - 31 * 32 + 199 * 16 = 92360.
  if (L == 1) {
    a = -31;
    b = 199;
  } else {
    a = L - 33;
    b = c(2) - 32;
  }
  std::int32_t h = first + last * 1024 + a * 32 + b * 16;
  if (L > 3) h += 3 * c(L - 2) - 20;
  return h;
}

// Returns a hash slot, not a variable index: the slot holding the name, or the empty one where it
// belongs. The caller reads NameHash there to tell which. 0 means the table is not allocated, or
// is full without the name. The key must already be upper case.
std::int32_t FindVariableIn(const TModuleRecord& module, const std::string& upperName) {
  if (module.NameHash.size() < static_cast<std::size_t>(NameHashSlots + 1)) return 0;
  const std::size_t length = upperName.size() < MaxNameLength ? upperName.size() : MaxNameLength;
  const char* key = upperName.data();
  const std::int16_t* hash = module.NameHash.data();
  const std::unique_ptr<TVariableInfo>* variables = module.Variables.data();
  // Limited to the last valid index, so a count larger than the array cannot lead to a read past
  // its end.
  const std::int32_t count = module.VariableCount < static_cast<std::int32_t>(module.Variables.size())
                                 ? module.VariableCount
                                 : static_cast<std::int32_t>(module.Variables.size()) - 1;
  // The hash can be negative (an empty name gives -1600), so the remainder is made positive. Slots
  // run from 1 to NameHashSlots, leaving 0 free to mean none.
  std::int32_t slot = std::abs(VariableNameHash(upperName) % NameHashSlots) + 1;
  for (std::int32_t probes = 0; probes < NameHashSlots; ++probes) {
    const std::int32_t e = hash[slot];
    // An empty slot ends the probe, so blanking a single entry would hide names stored further
    // along the same run.
    if (e == 0) return slot;
    if (e > 0 && e <= count) {
      const TVariableInfo* v = variables[e].get();
      if (v != nullptr && v->UpperName.size() == length && std::memcmp(v->UpperName.data(), key, length) == 0)
        return slot;
    }
    slot = slot == NameHashSlots ? 1 : slot + 1;
  }
  return 0;
}

// ---- Variables ---------------------------------------------------------------------------------

std::unique_ptr<TVariableInfo> NewVariableRecord(const std::string& name) {
  auto v = std::make_unique<TVariableInfo>();
  v->Name = CutName(name);
  v->UpperName = UpperName30(name);
  // Both "A$" and an array element such as "A$[3]" are strings.
  v->IsString = (!v->Name.empty() && v->Name.back() == '$') || v->Name.find("$[") != std::string::npos;
  const TDefaultVarInfo& d = DefaultVarInfoFor(v->UpperName);
  v->Guess = d.Guess;
  v->Lower = d.Lower;
  v->Upper = d.Upper;
  v->Format = TNumberFormat{d.Style, d.Digits};
  v->Units = d.Units.substr(0, MaxNameLength);
  v->DisplayFormatCode = 1;
  // Hidden is kept in DisplayFormatCode, not in the number format, so the format stays usable if
  // the variable is shown again.
  if (d.Style == StyleHidden) {
    v->DisplayFormatCode = 0;
    v->Format.Style = StyleAutomatic;
  }
  v->Value = NoValue;
  // Strings override the letter's defaults, so this must follow them and precede the copy into
  // SavedValue.
  if (v->IsString) {
    v->Format = TNumberFormat{StyleString, 0};
    v->Guess = 1;
    v->Value = 1;
  }
  v->SavedValue = v->Value;
  return v;
}

std::int32_t AppendVariable(TModuleRecord& module, const std::string& name) {
  return AppendVariable(module, name, 0);
}

// freeSlot may carry the result of an earlier FindVariableIn for the same name, which saves a
// second search. It must be on that name's probe path, or later lookups can miss the variable.
// Returns the new index, or 0 at the limit.
std::int32_t AppendVariable(TModuleRecord& module, const std::string& name, std::int32_t freeSlot) {
  const std::int32_t limit = MaxVariables < MaxVariablesLimit ? MaxVariables : MaxVariablesLimit;
  if (module.VariableCount >= limit) {
    module.VariableCount = static_cast<std::int16_t>(limit);
    SetError(msg::QORProvidesMemorySpace, std::to_string(limit));
    MessageHelpContext = 17;
    return 0;
  }
  if (module.Variables.size() < static_cast<std::size_t>(MaxVariablesLimit + 1)) AllocateVariableArrays(module);
  const std::int32_t index = module.VariableCount + 1;
  module.Variables[static_cast<std::size_t>(index)] = NewVariableRecord(name);
  module.VariableCount = static_cast<std::int16_t>(index);
  // A slot that is out of range or has since been taken is ignored, and the search is done again.
  const bool given = freeSlot > 0 && freeSlot < static_cast<std::int32_t>(module.NameHash.size()) &&
                     module.NameHash[static_cast<std::size_t>(freeSlot)] == 0;
  const std::int32_t slot =
      given ? freeSlot : FindVariableIn(module, module.Variables[static_cast<std::size_t>(index)]->UpperName);
  // If the search finds the name already present, its slot is redirected to the new index.
  if (slot > 0) module.NameHash[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(index);
  return index;
}

// ---- Growth operations -------------------------------------------------------------------------

void EmitCode(TEquationRecord* e, std::int32_t word) {
  if (e == nullptr) return;
  if (!GrowPool(e->Code, e->CodeCount, e->CodeCapacity, Int32EntrySize, CodeStep)) return;
  ++e->CodeCount;
  e->Code[e->CodeCount] = word;
}

// The code word carries no index, so the constants lie in the same order as the CodeConstant words
// emitted here. The pool is filled first: without room, no word is emitted.
void AddConstant(TEquationRecord* e, Extended value) {
  if (e == nullptr) return;
  if (!GrowPool(e->Constants, e->ConstantCount, e->ConstantCapacity, ExtendedEntrySize, ConstantStep)) return;
  ++e->ConstantCount;
  e->Constants[e->ConstantCount] = value;
  EmitCode(e, CodeConstant);
}

void AddIntOperand(TEquationRecord* e, std::int32_t value) {
  if (e == nullptr) return;
  if (!GrowPool(e->IntOperands, e->IntOperandCount, e->IntOperandCapacity, Int32EntrySize, IntOperandStep))
    return;
  ++e->IntOperandCount;
  e->IntOperands[e->IntOperandCount] = value;
  EmitCode(e, CodeIntOperand);
}

namespace {

// Appends the list to one of the equation's chains; a missing list is message 229.
void AppendToEquationChain(TEquationRecord* equation, std::unique_ptr<TArgumentList> TEquationRecord::*chain,
                           std::unique_ptr<TArgumentList> list) {
  if (!list) {
    ErrorNumber = msg::StackErrorReportProblem;
    return;
  }
  // With no equation the list is freed on return, and no error is set.
  if (equation == nullptr) return;
  AppendToChain(equation->*chain, std::move(list));
}

}  // namespace

void AppendCallList(TEquationRecord* equation, std::unique_ptr<TArgumentList> list) {
  AppendToEquationChain(equation, &TEquationRecord::Calls, std::move(list));
}

void AppendArrayArgumentList(TEquationRecord* equation, std::unique_ptr<TArgumentList> list) {
  AppendToEquationChain(equation, &TEquationRecord::ArrayArguments, std::move(list));
}

// ---- Argument lists ----------------------------------------------------------------------------

TArgumentList* NewArgumentList(std::int32_t kind, const std::string& name, std::unique_ptr<TArgumentList>& head) {
  auto list = std::make_unique<TArgumentList>();
  list->Name = CutName(name);
  list->Kind = kind;
  list->Capacity = ArgumentStep;
  // On failure the new list is freed and the chain at head is untouched.
  if (!list->Entries.Reallocate(ArgumentStep / Int32EntrySize, 0)) {
    ErrorNumber = msg::StackErrorReportProblem;
    return nullptr;
  }
  // New lists go in front, so the chain works as a stack with TakeFirstArgumentList. The returned
  // pointer does not own the list.
  list->Next = std::move(head);
  head = std::move(list);
  return head.get();
}

std::unique_ptr<TArgumentList> TakeFirstArgumentList(std::unique_ptr<TArgumentList>& head) {
  std::unique_ptr<TArgumentList> first = std::move(head);
  // Moving Next out detaches the list from the rest, so it can be appended elsewhere alone.
  if (first) head = std::move(first->Next);
  return first;
}

// An entry of 0 or more starts a new argument group; a negative one extends the current group.
// Entries 5, 7, -9, 3 give a Count of 4 and three groups of sizes 1, 2 and 1.
bool AddArgument(TArgumentList& list, std::int32_t entry) {
  // FindModule empties a list by setting only Count to 0, so the groups are restarted here.
  if (list.Count <= 0) list.GroupCount = 0;
  if (entry >= 0 ? list.GroupCount >= MaxArgumentGroups : list.GroupCount <= 0) {
    // More than 300 written arguments, or a range element with no argument to belong to.
    ErrorNumber = msg::SubscriptsEnclosedWithinSquare;
    MessageHelpContext = 4;
    return false;
  }
  if (!GrowPool(list.Entries, list.Count, list.Capacity, Int32EntrySize, ArgumentStep)) return false;
  ++list.Count;
  list.Entries[list.Count] = entry;
  if (entry >= 0) {
    ++list.GroupCount;
    list.GroupSizes[static_cast<std::size_t>(list.GroupCount)] = 1;
  } else {
    ++list.GroupSizes[static_cast<std::size_t>(list.GroupCount)];
  }
  return true;
}

// ---- Code scanning -----------------------------------------------------------------------------

bool CodeHoldsToken(const TEquationRecord& equation, std::int32_t first, std::int32_t last) {
  // Looks for a code word in first..last. Words that take an operand and CodeEnd are handled
  // before the range test, so they are not reported even if the range covers them.
  const std::int32_t count = equation.CodeCount < equation.Code.Slots() ? equation.CodeCount : equation.Code.Slots();
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t word = equation.Code[i];
    if (CodeTakesOperand(word)) {
      // Steps over the operand, whose value could otherwise be mistaken for a code word in the
      // range.
      ++i;
    } else if (word == CodeEnd) {
      while (i < count && equation.Code[i + 1] != CodeArgsEnd) ++i;
      // Lands on CodeArgsEnd and the loop moves past it: with CodeEnd at 4 and CodeArgsEnd at 8,
      // scanning resumes at 9. Without a CodeArgsEnd the scan ends.
      ++i;
    } else if (word >= first && word <= last) {
      return true;
    }
  }
  return false;
}

// ---- Program units -----------------------------------------------------------------------------

namespace {

// The fields every new unit gets; the main program's position also gets the block-structure arrays.
void InitialiseUnit(TModuleRecord& m, std::int16_t position) {
  m.ModuleIndex = position;
  m.VariableCount = 0;
  m.UnknownCount = 0;
  m.SortedCount = 0;
  m.BlockCount = 0;
  m.DecompositionMark = 0;
  m.RangeFirst = 0;
  m.RangeLast = 0;
  m.InstanceCount = 0;
  m.ParameterVariables.fill(0);
  AllocateVariableArrays(m);
  if (position == 0) AllocateBlockArrays(m);
  m.FirstEquation.reset();
  m.ProblemEquation = nullptr;
  m.ParameterValues.fill(NoValue);
  m.FromLibrary = 0;
  m.Defined = 0;
  m.CalledByCall = 0;
  m.IsPrivate = 0;
  m.CallingModule = 0;
  m.HasColon = 1;
  m.SlotFlags.fill(0);
  m.SlotNumbers.fill(0);
  m.SlotValues.fill(NoValue);
  m.CallState.fill(0);
  m.Closed = 0;
  m.CountsMismatch = 0;
  m.Title = MessageTextOf(msg::Main);
  m.CallCount = 0;
}

}  // namespace

TModuleRecord* CreateMainProgramRecord() {
  // Clearing the list destroys all units of the previous problem, so MainModule and other pointers
  // to them must not be used afterwards.
  MainModule = nullptr;
  ModuleList.clear();
  auto main = std::make_unique<TModuleRecord>();
  InitialiseUnit(*main, 0);
  main->Name = MessageTextOf(msg::Main);
  main->UpperName = UpperName30(main->Name);
  main->InputCount = 0;
  main->OutputCount = 0;
  main->FromLibrary = 0;
  main->Defined = 1;
  main->HeaderRead = 1;
  main->EndPosition = 999999;
  main->ComplexMode = Preferences.ComplexMode() ? 1 : 0;
  ModuleList.push_back(std::move(main));
  MainModule = ModuleList.front().get();
  return MainModule;
}

std::unique_ptr<TModuleRecord> NewDetachedUnit(std::uint8_t complexMode) {
  auto unit = std::make_unique<TModuleRecord>();
  // Position 0 gives the unit the block arrays as well. It is not in ModuleList, so the caller
  // owns it and functions that walk the list pass it by.
  InitialiseUnit(*unit, 0);
  unit->ComplexMode = complexMode;
  unit->Defined = 1;
  unit->HeaderRead = 1;
  unit->EndPosition = 999999;
  return unit;
}

TModuleRecord* NewModuleRecord() {
  auto unit = std::make_unique<TModuleRecord>();
  // The size before the push is the unit's coming index, so ModuleIndex matches its place in
  // ModuleList.
  InitialiseUnit(*unit, static_cast<std::int16_t>(ModuleList.size()));
  unit->CallResults = std::make_unique<TStringList>();
  unit->CallVariables = std::make_unique<std::vector<std::int16_t>>();
  ModuleList.push_back(std::move(unit));
  if (ModuleList.size() == 1) MainModule = ModuleList.front().get();
  return ModuleList.back().get();
}

TModuleRecord* FindModule(const std::string& name, bool loadingLibrary) {
  // Finds the unit by name or creates it; the result is not null. The search starts at 1, so the
  // main program is not matched.
  const std::string upper = UpperName30(name);
  TModuleRecord* found = nullptr;
  for (std::size_t i = 1; i < ModuleList.size(); ++i) {
    TModuleRecord* m = ModuleList[i].get();
    if (m != nullptr && m->UpperName == upper) {
      found = m;
      break;
    }
  }
  if (found != nullptr) {
    // The unit is about to be read again, so its unknown numbers and arguments are reset. A
    // library unit is left as it is unless the library itself is being loaded.
    if (!found->FromLibrary || loadingLibrary) {
      for (std::int32_t k = 1; k <= found->VariableCount; ++k)
        if (TVariableInfo* v = found->Variable(k)) v->UnknownNo = 0;
      if (found->ArgumentList) found->ArgumentList->Count = 0;
    }
  } else {
    // Index 0 must belong to the main program, or the new unit would become MainModule.
    if (ModuleList.empty()) CreateMainProgramRecord();
    found = NewModuleRecord();
    found->Name = CutName(name);
    found->UpperName = upper;
    found->InstanceCount = 0;
    found->EndPosition = 32766;
    found->Defined = 0;
    found->Closed = 0;
    found->CountsMismatch = 0;
    found->HeaderRead = 0;
    found->IsPrivate = 0;
    found->CalledByCall = 0;
    found->IsSubprogram = 0;
    found->IntegrationCount = 0;
    found->FromLibrary = loadingLibrary ? 1 : 0;
    found->UnknownCount = 0;
    found->ArgumentList.reset();
    // Even without an argument list the unit is returned, as ModuleList already owns it;
    // ErrorNumber tells of the failure.
    if (NewArgumentList(ArgsModuleCall, name, found->ArgumentList) == nullptr) return found;
  }
  if (!ProgramFolder.empty()) AddSearchDirectory(ProgramFolder);
  for (const std::string& folder : FolderList)
    if (!folder.empty()) AddSearchDirectory(folder);
  return found;
}

void FreeOccurrenceLists() {
  // Units without block arrays have no heads to clear and are skipped.
  for (auto& unit : ModuleList)
    if (unit && !unit->RowHeads.empty()) FreeOccurrenceNodes(*unit);
}

void ClearLastEquationLinks() {
  for (auto& unit : ModuleList)
    if (unit) unit->ProblemEquation = nullptr;
}

}  // namespace qor
