#include "compiler/variable_table.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "compiler/compile_state.h"
#include "compiler/name_slots.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/substance_objects.h"
#include "core/variable_append.h"
#include "core/variable_lookup.h"

namespace qor {

namespace {

// Names to variables in one open-addressed array. An entry holds the name's hash and its variable; the
// names themselves are read from the unit's records (keyOf), so the array holds no strings and a lookup
// touches the array and the record it finds.
class TNameSlots {
 public:
  void Clear() {
    entries_.clear();
    count_ = 0;
  }
  // The variable whose key is key, 0 when none. stale is set when an entry of that hash names a variable
  // whose key no longer has it (the records changed under the index).
  template <class KeyOf>
  std::int32_t Find(std::string_view key, std::uint32_t hash, const KeyOf& keyOf, bool& stale) const {
    stale = false;
    if (entries_.empty()) return 0;
    const std::size_t mask = entries_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const TEntry& e = entries_[i];
      if (e.Value == 0) return 0;
      if (e.Hash != hash) continue;
      const std::string_view found = keyOf(e.Value);
      if (found == key) return e.Value;
      if (HashOf(found) != e.Hash) {
        stale = true;
        return 0;
      }
    }
  }
  // Enters value under key unless the key has a variable already (the first one stays).
  template <class KeyOf>
  void Insert(std::string_view key, std::uint32_t hash, std::int32_t value, const KeyOf& keyOf) {
    if (2 * (count_ + 1) > entries_.size()) Grow();
    const std::size_t mask = entries_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      TEntry& e = entries_[i];
      if (e.Value == 0) {
        e = TEntry{hash, value};
        ++count_;
        return;
      }
      if (e.Hash == hash && keyOf(e.Value) == key) return;
    }
  }
  static std::uint32_t HashOf(std::string_view key) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
  }

 private:
  struct TEntry {
    std::uint32_t Hash = 0;
    std::int32_t Value = 0;  // 0: empty
  };
  void Grow() {
    std::vector<TEntry> old = std::move(entries_);
    entries_.assign(old.empty() ? 1024 : 2 * old.size(), TEntry{});
    const std::size_t mask = entries_.size() - 1;
    for (const TEntry& e : old) {
      if (e.Value == 0) continue;
      std::size_t i = e.Hash & mask;
      while (entries_[i].Value != 0) i = (i + 1) & mask;
      entries_[i] = e;
    }
  }
  std::vector<TEntry> entries_;
  std::size_t count_ = 0;
};

// The key of variable k of a unit: its upper-case name, or that name up to and with "[".
auto NameOf(const TModuleRecord& m) {
  return [&m](std::int32_t k) -> std::string_view {
    const TVariableInfo* v = m.Variable(k);
    return v != nullptr ? std::string_view(v->UpperName) : std::string_view();
  };
}
auto PrefixOf(const TModuleRecord& m) {
  return [&m](std::int32_t k) -> std::string_view {
    const TVariableInfo* v = m.Variable(k);
    if (v == nullptr) return {};
    const std::string_view name = v->UpperName;
    const std::size_t bracket = name.find('[');
    return bracket == std::string_view::npos ? std::string_view() : name.substr(0, bracket + 1);
  };
}

// A side index of the variable names of one unit, beside its name hash (which stays the stored
// structure): each upper-case name to its variable, and each array (the name up to and with "[") to
// its first element. It follows the unit's table as variables are appended and starts again when the
// unit or its table changed under it (a table shorter than indexed, a different first variable, or a
// different name at the last indexed place). A name found is checked against the table.
class TNameIndex {
 public:
  // The variable of that (upper-case, cut) name: > 0 found, 0 absent, -1 not known here.
  std::int32_t Find(const TModuleRecord& m, const std::string& upper) {
    Sync(m);
    bool stale = false;
    const std::int32_t found = names_.Find(upper, TNameSlots::HashOf(upper), NameOf(m), stale);
    if (!stale) return found;
    Reset(nullptr);
    return -1;
  }
  // The slot where FindVariableIn would enter a name that is absent from the unit: the first empty
  // slot of NameHash at or after the name's home slot, going round. Slots found taken are remembered
  // as skips to the next slot (with path halving), so a run of taken slots is walked about once over
  // all insertions instead of once per new name. Taken slots stay taken while the table only grows;
  // a unit whose table shrank or changed starts again with no skips. 0 when not found this way.
  std::int32_t FreeSlot(const TModuleRecord& m, const std::string& upper) {
    Sync(m);
    if (m.NameHash.size() < static_cast<std::size_t>(NameHashSlots + 1)) return 0;
    if (hash_ != m.NameHash.data()) {
      hash_ = m.NameHash.data();
      skips_.clear();
    }
    if (skips_.empty()) {
      skips_.resize(static_cast<std::size_t>(NameHashSlots) + 1);
      for (std::int32_t s = 0; s <= NameHashSlots; ++s) skips_[static_cast<std::size_t>(s)] = s;
    }
    std::int32_t slot = std::abs(VariableNameHash(upper) % NameHashSlots) + 1;
    for (std::int32_t steps = 0; steps <= 2 * NameHashSlots; ++steps) {
      const std::int32_t next = skips_[static_cast<std::size_t>(slot)];
      if (next != slot) {
        // Path halving: point this slot past the slot it skips to.
        skips_[static_cast<std::size_t>(slot)] = skips_[static_cast<std::size_t>(next)];
        slot = next;
        continue;
      }
      if (hash_[slot] == 0) return slot;
      const std::int32_t after = slot == NameHashSlots ? 1 : slot + 1;
      skips_[static_cast<std::size_t>(slot)] = after;
      slot = after;
    }
    return 0;
  }
  void Forget() { Reset(nullptr); }
  // The first variable whose name begins with prefix (which ends in "["), 0 when none.
  std::int32_t FirstWithPrefix(const TModuleRecord& m, const std::string& prefix) {
    Sync(m);
    bool stale = false;
    const std::int32_t found = arrays_.Find(prefix, TNameSlots::HashOf(prefix), PrefixOf(m), stale);
    if (!stale) return found;
    Reset(nullptr);
    return 0;
  }

 private:
  void Reset(const TModuleRecord* m) {
    module_ = m;
    first_ = nullptr;
    indexed_ = 0;
    lastName_.clear();
    names_.Clear();
    arrays_.Clear();
    skips_.clear();
  }
  void Sync(const TModuleRecord& m) {
    if (module_ != &m || m.VariableCount < indexed_ ||
        (indexed_ > 0 && (m.Variable(1) != first_ || m.Variable(indexed_) == nullptr ||
                          m.Variable(indexed_)->UpperName != lastName_)))
      Reset(&m);
    if (indexed_ >= m.VariableCount) return;
    const auto nameOf = NameOf(m);
    const auto prefixOf = PrefixOf(m);
    for (std::int32_t k = indexed_ + 1; k <= m.VariableCount; ++k) {
      const TVariableInfo* v = m.Variable(k);
      if (v == nullptr) continue;
      const std::string_view name = v->UpperName;
      names_.Insert(name, TNameSlots::HashOf(name), k, nameOf);
      if (const std::size_t bracket = name.find('['); bracket != std::string_view::npos) {
        const std::string_view prefix = name.substr(0, bracket + 1);
        arrays_.Insert(prefix, TNameSlots::HashOf(prefix), k, prefixOf);
      }
      indexed_ = k;
      lastName_ = v->UpperName;
    }
    if (indexed_ > 0) first_ = m.Variable(1);
  }

  const TModuleRecord* module_ = nullptr;
  const TVariableInfo* first_ = nullptr;
  std::int32_t indexed_ = 0;
  std::string lastName_;
  TNameSlots names_, arrays_;
  const std::int16_t* hash_ = nullptr;
  std::vector<std::int32_t> skips_;  // per hash slot: itself when not known taken, else a later slot
};

TNameIndex& NameIndex() {
  static TNameIndex index;
  return index;
}

}  // namespace

void ForgetNameIndex() { NameIndex().Forget(); }

namespace {

// LookupVariable in the unit through the side index; key is UpperName30 of the name.
std::int32_t LookupIndexedVariable(const TModuleRecord* m, const std::string& name, const std::string& key) {
  if (m == nullptr) return 0;
  // A unit's own name gives its message through LookupVariable.
  if (!m->IsMainProgram() && key == m->UpperName) return LookupVariable(*m, name);
  const std::int32_t found = NameIndex().Find(*m, key);
  return found >= 0 ? found : LookupVariable(*m, name);
}

bool IsSubscriptOperator(char c) { return c == '*' || c == '+' || c == '-' || c == '/'; }

void SubscriptError() {
  ErrorNumber = msg::SubscriptsEnclosedWithinSquare;
  MessageHelpContext = 4;
}

// Nearest integer, halves to the even neighbour; false when it does not fit an int32.
bool RoundHalfEven(Extended value, std::int32_t& result) {
  if (!std::isfinite(value)) return false;
  // A whole value in range is its own nearest integer (the usual subscript), taken without the
  // rounding call, which saves and restores the floating-point environment.
  constexpr Extended low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
  if (value >= low && value <= high) {
    const auto whole = static_cast<std::int32_t>(value);
    if (static_cast<Extended>(whole) == value) {
      result = whole;
      return true;
    }
  }
  const Extended r = std::nearbyint(value);  // the default rounding mode rounds halves to even
  if (r > static_cast<Extended>(std::numeric_limits<std::int32_t>::max()) ||
      r < static_cast<Extended>(std::numeric_limits<std::int32_t>::min()))
    return false;
  result = static_cast<std::int32_t>(r);
  return true;
}

TRoutineRecord* RoutineBeingCompiled(const TCompileState& state) {
  if (state.CurrentRoutine < 1 || state.CurrentRoutine > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(state.CurrentRoutine)].get();
}

// One operand of a subscript expression: a number or a name. Sets ErrorNumber on failure.
Extended SubscriptOperand(const std::string& text, std::size_t& pos, std::size_t end, TCompileState& state) {
  if (pos >= end) {
    SubscriptError();
    return 0;
  }
  const char c = text[pos];
  if (c >= '0' && c <= '9') {
    Extended value = 0;
    while (pos < end && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos < end && !IsSubscriptOperator(text[pos]) && text[pos] != NegateChar) SubscriptError();
    return value;
  }
  if (c == '(' || c == ')') {
    SubscriptError();
    return 0;
  }
  // A name runs to the next operator (brackets of its own subscripts included).
  const std::size_t start = pos;
  std::int32_t depth = 0;
  while (pos < end) {
    const char d = text[pos];
    if (d == '[') ++depth;
    if (d == ']') --depth;
    if (depth <= 0 && (IsSubscriptOperator(d) || d == NegateChar)) break;
    ++pos;
  }
  const std::string name = text.substr(start, pos - start);
  if (name.empty() || name.find_first_of("()") != std::string::npos || !IsAsciiLetter(name[0])) {
    SubscriptError();
    return 0;
  }
  if (name.back() == '$') {
    ErrorNumber = msg::IllegalOperationStringVariable;
    MessageHelpContext = 190;
    return -999;
  }
  if (state.CurrentRoutine > 0) {
    std::int32_t link = 0;
    Extended value = 0;
    if (LookupLocalVariable(name, state.CurrentRoutine, link, value) > 0) {
      ErrorNumber = msg::ValueSubscriptNotSet;  // its value is not known while compiling
    } else {
      SetError(msg::NotDefined378, name);
    }
    return 0;
  }
  const std::int32_t index = state.Unit != nullptr ? LookupVariable(*state.Unit, name) : 0;
  if (HasError()) return 0;
  if (index == 0) {
    SetError(msg::NotDefined378, name);
    return 0;
  }
  const TVariableInfo* v = state.Unit->Variable(index);
  if (v == nullptr || v->UnknownNo >= 0) {
    if (state.Uncertainty) {
      SetError(msg::SetVariableNumericalConstant, name);
    } else {
      SubscriptError();
    }
    return 0;
  }
  MatchNameCase(state, name, v->Name, state.StatementPosition, NameKindVariable);
  std::int32_t rounded = 0;
  if (!RoundHalfEven(v->Value, rounded)) {
    SubscriptError();
    return 0;
  }
  return rounded;
}

// Replaces text[from, to) by the digits of value; false (message 42) when the text would grow past its
// maximum length.
bool WriteSubscriptValue(std::string& text, std::size_t maxLength, std::size_t from, std::size_t& to,
                         std::int32_t value) {
  const std::string digits = std::to_string(value);
  if (text.size() - (to - from) + digits.size() > maxLength) {
    ErrorNumber = msg::EachLineLessCharacters;
    return false;
  }
  text.replace(from, to - from, digits);
  to = from + digits.size();
  return true;
}

}  // namespace

// ---- Variables -----------------------------------------------------------------------------------

std::int32_t AddVariable(TModuleRecord& m, const std::string& name, bool fromInclude) {
  // A name the side index knows to be absent goes to its free hash slot without a probe run.
  const std::string key = UpperName30(name);
  const std::int32_t slot = NameIndex().Find(m, key) == 0 ? NameIndex().FreeSlot(m, key) : 0;
  const std::int32_t index = AppendVariable(m, name, slot);
  if (index == 0) return 0;
  TVariableInfo* v = m.Variable(index);
  if (fromInclude) {
    v->DisplayFormatCode = 0;
    v->Format.Style = StyleAutomatic;
  }
  // A new array element takes the units of the first element of the same array.
  const std::string& upper = v->UpperName;
  if (v->IsString == 0 && !upper.empty() && upper.back() == ']') {
    const std::size_t bracket = upper.find('[');
    if (bracket != std::string::npos) {
      const std::int32_t k = NameIndex().FirstWithPrefix(m, upper.substr(0, bracket + 1));
      if (const TVariableInfo* other = m.Variable(k); k > 0 && k < index && other != nullptr) {
        v->Units = other->Units;
        v->UnitsAutomatic = 0;
      }
    }
  }
  // A variable first met in a unit takes its information from the main program's variable of that name.
  if (&m != MainModule && MainModule != nullptr) {
    const std::int32_t slot = FindVariableIn(*MainModule, upper);
    if (slot > 0 && slot < static_cast<std::int32_t>(MainModule->NameHash.size())) {
      if (const TVariableInfo* main = MainModule->Variable(MainModule->NameHash[static_cast<std::size_t>(slot)])) {
        v->Guess = main->Guess;
        v->Lower = main->Lower;
        v->Upper = main->Upper;
        v->Units = main->Units;
        v->UnitsAutomatic = 0;
      }
    }
  }
  return index;
}

void MarkVariableUsed(std::int32_t index, const std::string& name, TCompileState& state) {
  if (state.Unit == nullptr) return;
  TModuleRecord& m = *state.Unit;
  TVariableInfo* v = m.Variable(index);
  if (v == nullptr) return;
  if (state.CompilingExpression) {
    if (!name.empty()) v->Name = CutName(name);
    return;
  }
  if (v->UnknownNo != 0) return;
  const auto room = static_cast<std::int32_t>(m.Unknowns.size()) - 1;
  if (m.UnknownCount >= room || m.SortedCount >= static_cast<std::int32_t>(m.SortedVariables.size()) - 1) return;
  ++m.UnknownCount;
  m.Unknowns[static_cast<std::size_t>(m.UnknownCount)] = static_cast<std::int16_t>(index);
  v->UnknownNo = m.UnknownCount;
  if (!name.empty()) v->Name = CutName(name);
  ++m.SortedCount;
  m.SortedVariables[static_cast<std::size_t>(m.SortedCount)] = static_cast<std::int16_t>(index);
}

std::int32_t FindOrAddVariable(const std::string& name, std::int32_t position, TCompileState& state) {
  const std::string typed = CutName(name);
  return FindOrAddVariable(typed, UpperName30(typed), position, state);
}

std::int32_t FindOrAddVariable(const std::string& typed, const std::string& upperName, std::int32_t position,
                               TCompileState& state) {
  std::int32_t index = LookupIndexedVariable(state.Unit, typed, upperName);
  if (HasError()) return 0;
  if (index == 0) {
    index = state.Unit != nullptr ? AddVariable(*state.Unit, typed, state.CompilingInclude) : 0;
    if (index > 0 && NoError()) MarkVariableUsed(index, typed, state);
    return HasError() ? 0 : index;
  }
  MarkVariableUsed(index, typed, state);
  if (Preferences.Byte(PrefUniformVariableCase) != 0)
    if (const TVariableInfo* v = state.Unit->Variable(index)) MatchNameCase(state, typed, v->Name, position, NameKindVariable);
  return index;
}

std::int32_t FindOrAddLocal(const std::string& name, std::int32_t position, const TCompileState& state) {
  TRoutineRecord* r = RoutineBeingCompiled(state);
  if (r == nullptr) return 0;
  const std::string upper = UpperName30(name);
  std::int32_t count = 0;
  TLocalVariable* last = nullptr;
  for (TLocalVariable* local = r->FirstLocal.get(); local != nullptr; local = local->Next.get()) {
    if (local->UpperName == upper) {
      if (count == 0 && r->OutputCount > 0) {
        SetError(msg::NotVariableNamed, "Procedure " + r->Name, r->Name);
        MessageHelpContext = 148;
        return 0;
      }
      MatchNameCase(state, CutName(name), local->Name, position, count == 0 ? NameKindFunction : NameKindVariable);
      return local->Link;
    }
    last = local;
    ++count;
  }
  auto fresh = std::make_unique<TLocalVariable>();
  InitLocalVariable(*fresh, state.CurrentRoutine, count, name);
  const std::int32_t link = fresh->Link;
  if (last == nullptr) {
    r->FirstLocal = std::move(fresh);
  } else {
    last->Next = std::move(fresh);
  }
  return link;
}

// ---- Names and subscripts --------------------------------------------------------------------------

void CheckVariableName(std::string& name, TCompileState& state) {
  if (name.empty()) return;
  const char first = UpperText(name.substr(0, 1))[0];
  if (first < 'A' || first > 'Z') {
    ErrorNumber = msg::IllegalVariableNameVariable;
    MessageHelpContext = 2;
    return;
  }
  std::size_t i = 0;
  while (i < name.size() && ErrorNumber == 0) {
    const char c = name[i];
    if (c == '[') {
      bool hasNames = false;
      EvaluateSubscripts(name, MaxTextLength, i + 1, hasNames, state);
      // Continue after the subscripts (the name may have been rewritten).
      std::int32_t depth = 0;
      while (i < name.size()) {
        if (name[i] == '[') ++depth;
        if (name[i] == ']' && --depth == 0) break;
        ++i;
      }
    } else if (OperatorClass(c) >= 1 && OperatorClass(c) <= 12) {
      ErrorNumber = msg::IllegalVariableNameVariable;
      MessageHelpContext = 2;
    } else if (c == '{' || c == '}' || c == '"') {
      ErrorNumber = msg::IllegalVariableNameVariable;
      MessageHelpContext = 2;
    }
    ++i;
  }
  if (ErrorNumber == 0 && name.size() > MaxNameLength) {
    MessageParams = {};
    ErrorNumber = msg::MaximumLengthVariableName;
  }
}

void CheckVariableName(std::string& name, TModuleRecord* unit) {
  TProblemCompileRecords records;
  TCompileState outside(records);
  outside.Unit = unit;
  outside.StatementPosition = -1;  // names of subscripts are not respelled in the window
  CheckVariableName(name, outside);
}

std::int32_t EvaluateSubscripts(std::string& text, std::size_t maxLength, std::size_t position, bool& hasNames, TCompileState& state) {
  hasNames = false;
  if (position < 1 || position > text.size()) return ErrorNumber;
  std::size_t i = position;  // 0-based index of the character after "["
  if (state.CompilingExpression) {
    std::int32_t depth = 1;
    while (i < text.size()) {
      if (text[i] == '[') ++depth;
      if (text[i] == ']' && --depth == 0) break;
      ++i;
    }
    return ErrorNumber;
  }
  // The usual subscripts, whole numbers of at most nine digits each ("[3]", "[12,7]"), need no
  // evaluation: nothing is rewritten and no name is read. Anything else takes the full scan.
  {
    std::size_t k = i, digits = 0;
    while (k < text.size()) {
      const char c = text[k];
      if (c >= '0' && c <= '9') {
        if (++digits > 9) break;
      } else if ((c == ArgumentSeparator || c == ']') && digits > 0) {
        if (c == ']') return ErrorNumber;
        digits = 0;
      } else {
        break;
      }
      ++k;
    }
  }
  const bool ranges = state.CallStatementCompiling || state.ArrayRangeArguments;
  std::int32_t depth = 1;
  std::size_t start = i;
  bool rewrite = false;
  // Evaluates text[start, end) and writes its value when it needs rewriting.
  auto finish = [&](std::size_t end) -> bool {
    const std::int32_t value = EvaluateSubscriptExpression(text, start + 1, end, state);
    if (ErrorNumber != 0) return false;
    if (rewrite) {
      if (!WriteSubscriptValue(text, maxLength, start, end, value)) return false;
      i = end;
    }
    rewrite = false;
    return true;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (std::strchr("!$%&\\_`~", c) != nullptr && c != '\0') {
      if (i == start) {
        SubscriptError();
        return ErrorNumber;
      }
      hasNames = true;
    } else if (c >= '0' && c <= '9') {
      // digits need nothing
    } else if (IsAsciiLetter(c)) {
      hasNames = true;
      rewrite = true;
    } else if (IsSubscriptOperator(c)) {
      rewrite = true;
    } else if (c == '[') {
      ++depth;
    } else if (c == ArgumentSeparator && depth == 1) {
      if (i > 0 && IsSubscriptOperator(text[i - 1])) {
        SubscriptError();
        return ErrorNumber;
      }
      if (!finish(i)) return ErrorNumber;
      start = i + 1;
    } else if (ranges && depth == 1 && ((c == '.' && i + 1 < text.size() && text[i + 1] == '.') || c == RangeMarkChar)) {
      const std::size_t markLength = c == RangeMarkChar ? 1 : 2;
      if (!finish(i)) return ErrorNumber;
      i += markLength - 1;
      start = i + 1;
    } else if (c == ']') {
      if (i > 0 && IsSubscriptOperator(text[i - 1])) {
        ErrorNumber = msg::SyntaxError;
        return ErrorNumber;
      }
      if (depth == 1) {
        finish(i);
        return ErrorNumber;
      }
      --depth;
    } else {
      SubscriptError();
      return ErrorNumber;
    }
    ++i;
  }
  ErrorNumber = msg::UnmatchedSubscriptBrackets;  // the text ends inside the subscripts
  return ErrorNumber;
}

std::int32_t EvaluateSubscriptExpression(const std::string& text, std::size_t first, std::size_t last, TCompileState& state) {
  if (first < 1 || first > last || last > text.size()) {
    SubscriptError();
    return 0;
  }
  const std::size_t end = last;  // one past the last character, 0-based
  std::size_t pos = first - 1;
  Extended total = 0;
  Extended term = 0;
  char addOp = '+';
  char mulOp = 0;
  bool firstOperand = true;
  for (;;) {
    Extended sign = 1;
    if (firstOperand && pos < end && (text[pos] == '-' || text[pos] == NegateChar)) {
      sign = -1;
      ++pos;
    }
    Extended value = sign * SubscriptOperand(text, pos, end, state);
    if (ErrorNumber != 0) {
      if (!firstOperand) return 0;
      switch (ErrorNumber) {
        case msg::SubscriptsEnclosedWithinSquare:
          if (state.CompilingExpression) {
            ErrorNumber = 0;
            MessageHelpContext = 0;
            value = 1;
            break;
          }
          return 0;
        case msg::ValueSubscriptNotSet:
          return 100;
        case msg::IllegalOperationStringVariable:
        case msg::SetVariableNumericalConstant:
          return 0;
        default:
          SubscriptError();
          return 0;
      }
    }
    firstOperand = false;
    if (mulOp == 0) {
      term = value;
    } else if (mulOp == '*') {
      term *= value;
    } else {
      if (value == 0) {
        ErrorNumber = msg::EvaluationResultedDivisionZero;
        return 0;
      }
      term /= value;
    }
    if (pos >= end) break;
    const char c = text[pos];
    ++pos;
    if (c == '*' || c == '/') {
      mulOp = c;
    } else if (c == '+' || c == '-' || c == NegateChar) {
      total = addOp == '+' ? total + term : total - term;
      addOp = c == '+' ? '+' : '-';
      mulOp = 0;
    } else {
      SubscriptError();
      return 0;
    }
  }
  total = addOp == '+' ? total + term : total - term;
  std::int32_t result = 0;
  if (!RoundHalfEven(total, result)) {
    SubscriptError();
    return 0;
  }
  return result;
}

// ---- Spelling in the window --------------------------------------------------------------------------

bool IsWholeWordAt(const std::string& word, const std::string& text, std::size_t position) {
  if (position < 1 || word.empty() || position - 1 + word.size() > text.size()) return false;
  const std::size_t at = position - 1;
  const bool before = at == 0 || IsDelimiterChar(text[at - 1]) ||
                      (at >= 2 && text[at - 1] == '.' && text[at - 2] == '.');
  const std::size_t after = at + word.size();
  return before && (after >= text.size() || IsDelimiterChar(text[after]));
}

void MatchNameCase(const TCompileState& state, const std::string& typed, const std::string& wanted, std::int32_t position,
                   int kind) {
  if (state.LoadingLibrary || typed.empty()) return;
  std::string spelling;
  auto byCase = [&](std::uint8_t setting) -> bool {
    if (setting == 1) {
      spelling = LowerText(typed);
    } else if (setting == 2) {
      spelling = UpperText(typed);
    } else {
      return false;
    }
    return true;
  };
  switch (kind) {
    case NameKindFunction:
      if (!byCase(Preferences.Byte(PrefFunctionNameCase))) return;
      break;
    case NameKindKeyword:
      if (!byCase(Preferences.Byte(PrefKeywordCase))) return;
      break;
    case NameKindVariable:
      if (Preferences.Byte(PrefUniformVariableCase) == 0) return;
      spelling = wanted;
      break;
    default:
      spelling = wanted;
      break;
  }
  if (spelling == typed || spelling.size() != typed.size()) return;
  TEquationEditor* editor = CurrentNeighbours().Editor;
  if (editor == nullptr || position < 0) return;
  // The position comes from the prepared text and is only close to the name in the window: the line is
  // searched from a little before it, then from the line's start.
  const std::int32_t line = editor->LineFromChar(position);
  std::string text = editor->Line(line);
  const std::int32_t lineStart = editor->LineOffset(line);
  const std::int32_t near = position - 4 - lineStart;
  std::size_t from = near > 0 ? static_cast<std::size_t>(near) : 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (std::size_t at = text.find(typed, from); at != std::string::npos; at = text.find(typed, at + 1)) {
      if (!IsWholeWordAt(typed, text, at + 1)) continue;
      text.replace(at, typed.size(), spelling);
      editor->ReplaceLine(line, text);
      return;
    }
    if (from == 0) break;
    from = 0;
  }
}

// ---- Display order ------------------------------------------------------------------------------------

namespace {

std::int64_t PackSubscriptsView(std::string_view t) {
  t = t.substr(0, MaxNameLength);
  std::int64_t key = 0;
  std::size_t pos = 0;
  for (;;) {
    std::size_t stop = t.find(ArgumentSeparator, pos);
    if (stop == std::string_view::npos) stop = t.find(']', pos);
    if (stop == std::string_view::npos) break;
    std::string_view part = t.substr(pos, stop - pos);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    std::int64_t value = 0;
    const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
    if (result.ec != std::errc() || result.ptr != part.data() + part.size()) value = 0;
    // Many subscripts (or huge ones) would overflow the key: it saturates instead, which keeps the
    // order of names that fit and never overflows.
    std::int64_t scaled = 0;
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    if (__builtin_mul_overflow(key, std::int64_t{10000}, &scaled)) {
      key = key < 0 ? least : most;
    } else if (__builtin_add_overflow(scaled, value, &key)) {
      key = value < 0 ? least : most;
    }
    pos = stop + 1;
  }
  return key;
}

// What VariableNameLess compares, computed once per name.
struct TSortKey {
  std::string_view Name;  // at most 30 characters
  std::string_view Base;  // before "[" (when there is one)
  bool Subscripted = false;
  std::int64_t Packed = 0;
};

TSortKey SortKeyOf(std::string_view name) {
  TSortKey key;
  key.Name = name.substr(0, MaxNameLength);
  const std::size_t bracket = key.Name.find('[');
  if (bracket != std::string_view::npos) {
    key.Subscripted = true;
    key.Base = key.Name.substr(0, bracket);
    key.Packed = PackSubscriptsView(key.Name.substr(bracket + 1));
  }
  return key;
}

bool KeyLess(const TSortKey& a, const TSortKey& b) {
  if (a.Subscripted && b.Subscripted) return a.Base == b.Base ? a.Packed < b.Packed : a.Base < b.Base;
  return a.Name < b.Name;
}

}  // namespace

std::int64_t PackSubscripts(const std::string& text) { return PackSubscriptsView(text); }

bool VariableNameLess(const std::string& a, const std::string& b) { return KeyLess(SortKeyOf(a), SortKeyOf(b)); }

void SortVariableNames(TModuleRecord& m, std::int32_t lo, std::int32_t hi) {
  std::vector<std::int16_t>& list = m.SortedVariables;
  const auto last = static_cast<std::int32_t>(list.size()) - 1;
  if (lo < 1) lo = 1;
  if (hi > last) hi = last;
  if (lo >= hi) return;
  // The keys of positions lo..hi, moved together with the index entries.
  static const std::string none;
  std::vector<TSortKey> keys(static_cast<std::size_t>(hi - lo + 1));
  for (std::int32_t p = lo; p <= hi; ++p) {
    const TVariableInfo* v = m.Variable(list[static_cast<std::size_t>(p)]);
    keys[static_cast<std::size_t>(p - lo)] = SortKeyOf(v != nullptr ? v->UpperName : none);
  }
  auto key = [&](std::int32_t p) -> const TSortKey& { return keys[static_cast<std::size_t>(p - lo)]; };
  const std::int32_t base = lo;
  // Quicksort with the middle element as pivot; the smaller part is sorted first, the larger one by the
  // loop, so the depth stays logarithmic.
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges{{lo, hi}};
  while (!ranges.empty()) {
    auto [l, h] = ranges.back();
    ranges.pop_back();
    while (l < h) {
      const TSortKey pivot = key((l + h) / 2);
      std::int32_t i = l, j = h;
      do {
        while (KeyLess(key(i), pivot)) ++i;
        while (KeyLess(pivot, key(j))) --j;
        if (i <= j) {
          std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
          std::swap(keys[static_cast<std::size_t>(i - base)], keys[static_cast<std::size_t>(j - base)]);
          ++i;
          --j;
        }
      } while (i <= j);
      if (j - l < h - i) {
        if (i < h) ranges.emplace_back(i, h);
        h = j;
      } else {
        if (l < j) ranges.emplace_back(l, j);
        l = i;
      }
    }
  }
}

}  // namespace qor
