/*
 * Looks up variables of modules and locals of routines by name, maintains guesses and the list of
 * unknowns, and words the summary shown after a check. Most functions work on program-wide state:
 * ModuleList, RoutineTable, MessageParams and ErrorNumber. Lookups return 0 for "not found", since
 * hash slots, variables and unknowns are counted from 1. Some lookups set ErrorNumber and still
 * return a result, so callers have to look at both. The summary reads FrenchLocale, which
 * DetectFrenchLocale must have set before.
 */
#include "core/variable_lookup.h"


#include <cmath>
#include <cstdlib>

#include "core/diagram_outputs.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/numeric.h"
#include "platform/services.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"

namespace qor {

namespace {

// Routine numbers start at 1. A number out of range and an unused table entry both give nullptr,
// so callers need only one test.
TRoutineRecord* Routine(std::int32_t n) {
  if (n < 1 || n > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(n)].get();
}

// The hash of a local's name: the variable-name hash, with the last-character term of a name ending in
// "]" taken from the sum of the codes between "[" and "]".
std::int32_t LocalNameHash(const std::string& name) {
  std::int32_t h = VariableNameHash(name);
  const std::size_t L = name.size();
  if (L >= 1 && name[L - 1] == ']') {
    const std::int32_t lastTerm = L >= 3 ? static_cast<unsigned char>(name[L - 3]) : 0;
    const std::size_t open = name.find('[');
    std::int32_t sum = 0;
    if (open != std::string::npos)
      for (std::size_t i = open + 1; i + 1 < L; ++i) sum += static_cast<unsigned char>(name[i]);
    // For "X[12]" the code at L - 3 is "1" = 49 and the sum is 49 + 50 = 99, so the hash grows by
    // 50 * 1024 = 51200. For "X[1]" that code is "[" = 91 and the sum is 49, which makes the
    // correction negative: -42 * 1024.
    h += (sum - lastTerm) * 1024;
  }
  return h;
}

std::string UnitTitle(const TModuleRecord& m) {
  return (m.IsSubprogram ? "Subprogram " : "Module ") + m.Name;
}

}  // namespace

// Returns the slot that holds the name, or the first empty slot met on the way, where the name
// would belong. A nonzero result therefore does not prove that the local exists; the caller must
// check the slot. 0 means no such routine, no usable table, or no match and no empty slot up to
// the end.
std::int32_t FindLocalVariable(const std::string& name, std::int32_t routine) {
  const TRoutineRecord* r = Routine(routine);
  if (r == nullptr) return 0;
  const std::int32_t size = r->LocalHashSize;
  // Slot 0 is not used, so the table needs one element more than its size.
  if (size < 5 || static_cast<std::int32_t>(r->LocalHash.size()) < size + 1) return 0;
  const std::string key = CutName(name);
  // The hash can be negative, and so can its remainder; abs and + 1 bring the start into 1..size.
  // The search runs upward from there and does not wrap round to slot 1.
  std::int32_t slot = std::abs(LocalNameHash(key) % size) + 1;
  for (; slot <= size; ++slot) {
    const TLocalVariable* local = r->LocalHash[static_cast<std::size_t>(slot)];
    if (local == nullptr || local->UpperName == key) return slot;
  }
  return 0;
}

// Tries the array element at index link first and trusts it only if that local really carries the
// link. Otherwise the chain of locals is walked, which also covers negative links and an array
// that is too short.
TLocalVariable* LocalByLink(TRoutineRecord& routine, std::int32_t link) {
  if (link >= 0 && static_cast<std::size_t>(link) < routine.LocalArray.size()) {
    TLocalVariable* local = routine.LocalArray[static_cast<std::size_t>(link)];
    if (local != nullptr && local->Link == link) return local;
  }
  for (TLocalVariable* local = routine.FirstLocal.get(); local != nullptr; local = local->Next.get())
    if (local->Link == link) return local;
  return nullptr;
}

// Walks the chain of locals and returns the position in it, counted from 1. This is not the hash
// slot that FindLocalVariable returns. Without a match, link and value are both 0.
std::int32_t LookupLocalVariable(const std::string& name, std::int32_t routine, std::int32_t& link, Extended& value) {
  link = 0;
  value = 0;
  const TRoutineRecord* r = Routine(routine);
  if (r == nullptr) return 0;
  const std::string key = UpperName30(name);
  std::int32_t position = 0;
  for (const TLocalVariable* local = r->FirstLocal.get(); local != nullptr; local = local->Next.get()) {
    ++position;
    if (local->UpperName == key) {
      link = local->Link;
      value = local->Value;
      // The local still counts as found: link, value and position are returned along with the
      // error.
      if (local->Link >= 0 && key.find('[') != std::string::npos) ErrorNumber = msg::ValueSubscriptNotSet;
      return position;
    }
  }
  return 0;
}

std::int32_t LookupVariable(const TModuleRecord& m, const std::string& name) {
  const std::string key = UpperName30(name);
  // The module's own name used as a variable sets the error, but the lookup still goes on and its
  // result is returned.
  if (!m.IsMainProgram() && key == m.UpperName) {
    MessageParams[1] = UnitTitle(m).substr(0, MessageParamLength);
    MessageParams[2] = m.Name.substr(0, MessageParamLength);
    ErrorNumber = msg::NotVariableNamed;
  }
  const std::int32_t slot = FindVariableIn(m, key);
  // FindVariableIn may return the empty slot for an absent name; that slot holds no positive
  // index, so the result is then 0.
  if (slot < 1 || slot >= static_cast<std::int32_t>(m.NameHash.size())) return 0;
  const std::int32_t index = m.NameHash[static_cast<std::size_t>(slot)];
  return index > 0 ? index : 0;
}

// Replaces the name of a string variable by the string it stands for. The text starts as the name
// itself, so every early return leaves the name. With a routine number above 0 only the locals are
// searched and unit is not used.
void StringVariableText(const TModuleRecord* unit, const std::string& name, std::int32_t routine, std::string& text) {
  text = name;
  if (name.size() < 2 || name.back() != '$') return;
  Extended value = 0;
  if (routine > 0) {
    std::int32_t link = 0;
    if (LookupLocalVariable(name, routine, link, value) == 0) return;
  } else {
    if (unit == nullptr) return;
    const TVariableInfo* v = unit->Variable(LookupVariable(*unit, name));
    if (v == nullptr) return;
    value = v->Value;
  }
  // Infinite, NaN and very large values are dropped before rounding, because llround has no
  // defined result for a number that does not fit.
  if (!std::isfinite(static_cast<double>(value)) || std::fabs(value) > 1.0E9L) return;
  // The value counts strings from 1: 3 gives k = 2 and so StringValues[2]. Values that round to 1
  // or less keep the name.
  const long long k = std::llround(static_cast<double>(value)) - 1;
  if (k > 0 && k < static_cast<long long>(StringValues.size()))
    text = StringValues[static_cast<std::size_t>(k)].substr(0, MaxNameLength);
}

// Turns a prefix "@number\" into the module's name and the first "." after it into ": ". If
// ModuleList[2] is named Mixer, "@2\A.X" becomes "Mixer\A: X". A name without at least one digit
// and the backslash is returned unchanged.
void ExpandModulePrefix(const std::string& name, std::string& text) {
  text = name;
  if (name.size() < 3 || name[0] != '@') return;
  std::size_t i = 1;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  if (i == 1 || i >= name.size() || name[i] != '\\') return;
  const std::string digits = name.substr(1, i - 1);
  std::string rest = name.substr(i + 1);
  const std::size_t dot = rest.find('.');
  if (dot != std::string::npos) rest.replace(dot, 1, ": ");
  std::string unit = digits;
  // Five digits at most keep stoul within range. With more digits, or when no module has that
  // number, the digits themselves stand in for the name.
  if (digits.size() <= 5) {
    const std::size_t n = static_cast<std::size_t>(std::stoul(digits));
    if (n < ModuleList.size() && ModuleList[n]) unit = ModuleList[n]->Name;
  }
  text = (unit + "\\" + rest).substr(0, MaxNameLength);
}

std::int32_t CountEquations(const TModuleRecord& module) {
  std::int32_t count = 0;
  for (const TEquationRecord* e = module.FirstEquation.get(); e != nullptr; e = e->Next.get()) ++count;
  return count;
}

// Takes variable k out of the unknowns and closes the gap. With the unknowns 4, 7, 9 and k = 7,
// variable 9 moves to place 2, its UnknownNo becomes 2, place 3 is set to 0 and the count drops to
// 2. If k is not listed nothing changes.
void RemoveUnknown(TModuleRecord& m, std::int32_t k) {
  std::int32_t count = m.UnknownCount;
  const std::int32_t room = static_cast<std::int32_t>(m.Unknowns.size()) - 1;
  // Element 0 is unused, and the stored count may not exceed what the array can hold.
  if (count > room) count = room;
  std::int32_t at = 0;
  for (std::int32_t i = count; i >= 1; --i)
    if (m.Unknowns[static_cast<std::size_t>(i)] == k) {
      at = i;
      break;
    }
  if (at == 0) return;
  for (std::int32_t i = at; i < count; ++i) {
    const std::int16_t moved = m.Unknowns[static_cast<std::size_t>(i + 1)];
    m.Unknowns[static_cast<std::size_t>(i)] = moved;
    if (TVariableInfo* v = m.Variable(moved)) v->UnknownNo = static_cast<std::int16_t>(i);
  }
  m.Unknowns[static_cast<std::size_t>(count)] = 0;
  m.UnknownCount = static_cast<std::int16_t>(count - 1);
}

void FreeRoutineEquationTexts(std::int32_t routine) {
  TRoutineRecord* r = Routine(routine);
  if (r == nullptr) return;
  for (TEquationRecord* e = r->FirstStatement.get(); e != nullptr; e = e->Next.get()) {
    e->Text.clear();
    // clear alone usually keeps the memory; this asks for its release. The statement records stay
    // in the chain.
    e->Text.shrink_to_fit();
  }
}

// Makes the solved values the next guesses. m = -1 takes every unit; otherwise m counts from 1, so
// unit m is ModuleList[m - 1], and a number out of range does nothing.
void UpdateGuesses(std::int32_t m) {
  if (ModuleList.empty()) return;
  std::size_t first = 0, last = ModuleList.size() - 1;
  if (m != -1) {
    if (m < 1 || static_cast<std::size_t>(m) > ModuleList.size()) return;
    first = last = static_cast<std::size_t>(m - 1);
  }
  const TModuleRecord* main = ModuleList[0].get();
  for (std::size_t u = first; u <= last; ++u) {
    TModuleRecord* unit = ModuleList[u].get();
    if (unit == nullptr || !unit->Defined || unit->VariableCount <= 0) continue;
    // The main program and subprograms hold their own values. A plain module takes them from the
    // main-program variables, and only when it has a single instance called from the main program;
    // otherwise its guesses stay.
    const bool plainModule = !unit->IsMainProgram() && !unit->IsSubprogram;
    for (std::int32_t k = 1; k <= unit->VariableCount; ++k) {
      TVariableInfo* v = unit->Variable(k);
      if (v == nullptr) continue;
      const Extended remembered = v->Guess;
      if (!plainModule) {
        v->Guess = v->Value;
      } else {
        // The main-program variable that the single inline instance of this module made for it.
        const std::int32_t link = v->BlockNo;
        const TVariableInfo* instance = main != nullptr ? main->Variable(link) : nullptr;
        if (instance != nullptr && unit->InstanceCount == 1 && unit->CallingModule == 0)
          v->Guess = instance->Value;
      }
      // A value within 1 of NoValue marks a variable without a result, so the earlier guess is put
      // back.
      if (std::fabs(v->Guess - NoValue) < 1) v->Guess = remembered;
    }
  }
}

void ResetGuesses(std::int32_t k) {
  for (auto& unitPtr : ModuleList) {
    TModuleRecord* unit = unitPtr.get();
    if (unit == nullptr || unit->FromLibrary || !unit->HeaderRead) continue;
    std::int32_t first = k, last = k;
    // A k outside this unit's range, such as 0, means all its variables. The test is made afresh
    // for each unit.
    if (k < 1 || k > unit->VariableCount) {
      first = 1;
      last = unit->VariableCount;
    }
    for (std::int32_t i = first; i <= last; ++i) {
      TVariableInfo* v = unit->Variable(i);
      if (v == nullptr) continue;
      const TDefaultVarInfo& d = DefaultVarInfoFor(v->UpperName);
      v->Guess = d.Guess;
      v->Lower = d.Lower;
      v->Upper = d.Upper;
      v->GuessVar = 0;
      v->LowerVar = 0;
      v->UpperVar = 0;
    }
  }
}

namespace {

std::int32_t SummaryText(const TModuleRecord& module, std::int32_t p, std::string& text, const TRunMode& mode,
                         const std::uint32_t* compileMilliseconds, bool minMaxSearch, bool checkOnly) {
  const bool french = FrenchLocale;
  const bool isMain = module.IsMainProgram();
  const std::int32_t e = CountEquations(module);
  std::int32_t d = 0, i = 0;
  if (isMain) {
    if (DiagramInputsApply(mode)) d = DiagramInputCount(DiagramModel());
  } else {
    i = module.InputCount;
  }
  // What remains after equations, table values, diagram values and module inputs. With 12
  // variables, 10 equations and p = 1, a is 1; one integration variable then brings freedom to 0.
  // A positive freedom means too few equations, a negative one too many.
  const std::int32_t a = module.SortedCount - p - e - d - i;
  const std::int32_t freedom = a - module.IntegrationCount;

  if (e == 1)
    text = MessageTextOf(msg::One);
  else
    text = (french ? "Il y a " : "There are ") + std::to_string(e) + (french ? " \xE9quations et " : " equations and ");
  // Inputs of a module are not counted among its variables in the text.
  const std::int32_t variables = module.SortedCount - i;
  if (variables == 1) {
    text += french ? "une variable" : "one variable";
  } else {
    text += std::to_string(variables) + " variables";
    if (Preferences.ComplexMode()) text += french ? " dans le mode complexe" : " in complex number mode";
  }

  // The first addition is joined with "with"; once the integration phrase has used that word, the
  // later ones follow with "and".
  std::string joiner = french ? " avec " : " with ";
  if (module.IntegrationCount > 0) {
    const std::string n = std::to_string(module.IntegrationCount);
    const char* plural = module.IntegrationCount > 1 ? "s" : "";
    // The literals are split after \xE9 because the following "e" would otherwise be read as
    // another hex digit.
    if (french)
      text += " avec " + n + " variable" + plural + " utilis\xE9" "e" + plural + " pour cette integration";
    else
      text += " with " + n + " variable" + plural + " used for integration";
    joiner = french ? " et " : " and ";
  }
  if (d > 0) text += joiner + std::to_string(d) + (french ? " fix\xE9" "e(s) dans le diagramme" : " set in the Diagram");
  if (p > 0)
    text += joiner + std::to_string(p) +
            (french ? " fix\xE9" "e(s) dans la table param\xE9trique" : " set in the Parametric table");
  text += ".  ";

  const std::string subject =
      isMain ? (french ? "Le probl\xE8me " : "The problem") : (french ? "Le module " : "Module ") + module.Name;
  // With checkOnly a positive freedom is not reported here and falls through to the last two
  // branches.
  if (freedom > 0 && !checkOnly) {
    if (minMaxSearch) {
      // This message replaces the whole text instead of being added to it. The test uses a, from
      // which the integration variables have not been taken off.
      if (a > 10) text = MessageTextOf(msg::MinimizationMaximizationPossibleOnly);
    } else {
      text += subject + MessageTextOf(msg::UnderspecifiedCannotSolved);
    }
  } else if (freedom < 0) {
    text += subject + MessageTextOf(msg::OverspecifiedCannotSolved);
  } else if (!isMain && !french) {
    MessageParams[1] = UnitTitle(module).substr(0, MessageParamLength);
    text += MessageTextOf(msg::MissingOneMoreEquations);
  } else {
    text += MessageTextOf(msg::NoSyntaxErrorsDetected);
    if (compileMilliseconds != nullptr) {
      // Tenths of a second, cut and not rounded: 1234 ms gives "12" and then "1.2", while 340 ms
      // gives "3", "03" and "0.3" (with "." as the separator).
      std::string tenths = std::to_string(*compileMilliseconds / 100);
      // below a second the whole seconds are written as 0
      if (tenths.size() < 2) tenths.insert(0, 1, '0');
      tenths.insert(tenths.size() - 1, 1, DecimalSeparator);
      text += (french ? "  Temps de compilation: " : "  Compilation time: ") + tenths + " sec";
    }
  }
  if (text.size() > MaxTextLength) text.resize(MaxTextLength);
  return freedom;
}

}  // namespace

std::int32_t CheckSummaryText(const TModuleRecord& module, std::int32_t p, std::string& text, const TRunMode& mode,
                              std::uint32_t compileMilliseconds, bool minMaxSearch, bool checkOnly) {
  return SummaryText(module, p, text, mode, &compileMilliseconds, minMaxSearch, checkOnly);
}

// The null pointer leaves the compilation time out of the text.
std::int32_t CheckSummaryText(const TModuleRecord& module, std::int32_t p, std::string& text, const TRunMode& mode) {
  return SummaryText(module, p, text, mode, nullptr, false, false);
}

void DetectFrenchLocale() {
  platform::Services& services = platform::CurrentServices();
  // A platform that does not supply this service counts as not French.
  FrenchLocale = services.localeIsFrench ? services.localeIsFrench() : false;
}

}  // namespace qor
