/*
 * Turns the compiled units in ModuleList into lists for tracing a faulty problem: variables near a
 * mismatch in the equation count, variables sitting at a limit, equations with too large a
 * residual, and statements with unit problems. The first three read results already stored in the
 * records. Unit checks run on demand: UnitCheckOf stores the result in the statement, the counting
 * functions reuse it, and the listing checks again because it also needs the message text. The
 * entries point at live unit and statement records, so they are valid only as long as those
 * records exist.
 */
#include "driver/debug_diagnosis.h"

#include <algorithm>
#include <cmath>

#include "driver/problem_records.h"
#include "compiler/module_headers.h"
#include "compiler/unit_check.h"
#include "core/error_state.h"
#include "core/kept_error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/postfix_code.h"
#include "core/settings.h"
#include "core/variable_lookup.h"

namespace qor {

namespace {

// Matters only for values near zero: beside a value such as 5 it is lost in rounding and the
// comparison with the limit is exact.
constexpr Extended LimitMargin = 1E-99L;

// Visits the variable numbers in an equation's code, once per occurrence, so a variable used twice
// is visited twice.
template <typename Visit>
void ForEachVariableOperand(const TEquationRecord& e, Visit visit) {
  for (std::int32_t i = 1; i <= e.CodeCount; ++i) {
    const std::int32_t word = e.Code[i];
    if (word == CodeEnd) break;
    if ((word == CodeVariable || word == CodeImagVariable) && i < e.CodeCount) {
      visit(e.Code[++i]);
    } else if (CodeTakesOperand(word)) {
      // Operands of other words are stepped over, so that their numbers are not taken for code
      // words.
      ++i;
    }
  }
}

std::string DisplayName(const TVariableInfo& v) {
  if (v.Name.empty() || v.Name[0] != '@') return v.Name;
  std::string text;
  ExpandModulePrefix(v.Name, text);
  return text;
}

// A SUBPROGRAM is called when the last compile translated a call of it (Defined) and its header was read
// in that compile.
bool SubprogramTakesPart(const TModuleRecord& m, bool unitCheck) {
  if (m.IsMainProgram()) return true;
  if (m.IsSubprogram == 0 || m.Defined == 0 || (m.FromLibrary == 0 && m.HeaderRead == 0)) return false;
  return !unitCheck || (m.FromLibrary == 0 && m.IsPrivate == 0);
}

std::string StripTildes(std::string text) {
  const std::size_t first = text.find_first_not_of('~');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

// Lists each variable once, in the order of first appearance in the code.
std::vector<std::int32_t> EquationVariables(const TEquationRecord& equation) {
  std::vector<std::int32_t> out;
  ForEachVariableOperand(equation, [&](std::int32_t v) {
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  });
  return out;
}

// Replaces the number in an "@number\" prefix by the unit's name: if ModuleList[2] is named Pump,
// "@2\x" becomes "Pump\x". Prefixes that are not a number or match no unit stay as they are.
std::string ReplaceModuleNumbers(const std::string& text) {
  std::string out = text;
  std::size_t from = 0;
  for (int round = 0; round < 100; ++round) {
    const std::size_t at = out.find('@', from);
    if (at == std::string::npos) break;
    const std::size_t slash = out.find('\\', at);
    if (slash == std::string::npos) break;
    const std::string digits = out.substr(at + 1, slash - at - 1);
    // The limit of five digits keeps std::stoi within range.
    const bool numeric = !digits.empty() && digits.size() < 6 &&
                         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A prefix that is not numeric gets the list's size as its number, which the range test below
    // rejects.
    const std::size_t n = numeric ? static_cast<std::size_t>(std::stoi(digits)) : ModuleList.size();
    if (n < ModuleList.size() && ModuleList[n]) {
      out.replace(at, slash - at, ModuleList[n]->Name);
      // The search resumes behind the backslash, so an inserted name is not searched again.
      from = at + ModuleList[n]->Name.size() + 1;
    } else {
      from = slash + 1;
    }
  }
  return out;
}

// Rebuilds a readable condition from its stored call form. With code 4, the marker group before
// "(x,3)" is erased and the separator, shown here as a comma, becomes "<", which gives "(x<3)".
// Text without markers only loses its leading tildes and gets unit names for numbers.
std::string StatementDisplayText(const std::string& stored) {
  std::string text = StripTildes(stored);
  static constexpr const char* Operators[] = {"", ">=", "<=", ">", "<", "<>", "=", " and ", " or "};
  bool rewritten = false;
  for (std::size_t at = text.find('\xC7'); at != std::string::npos; at = text.find('\xC7', at)) {
    // marker, one character, the digit code, one more character
    const char code = at + 2 < text.size() ? text[at + 2] : ' ';
    // The next search starts at this same position, so markers nested inside the arguments are
    // found too; each pass erases at least the marker, which ends the loop.
    text.erase(at, std::min<std::size_t>(4, text.size() - at));
    rewritten = true;
    const int c = code >= '1' && code <= '8' ? code - '0' : 0;
    // Only a separator at depth 1 belongs to this marker's own call; those of nested calls lie
    // deeper.
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      if (text[i] == '(') ++depth;
      else if (text[i] == ')') --depth;
      else if (text[i] == ArgumentSeparator && depth == 1) {
        text.replace(i, 1, c > 0 ? Operators[c] : " ");
        break;
      }
    }
  }
  if (rewritten) {
    // A rewritten condition loses its last "=" and all that follows, then surplus outer
    // parentheses: "((x<3))=0" ends as "(x<3)".
    if (const std::size_t eq = text.rfind('='); eq != std::string::npos) text.erase(eq);
    while (text.size() >= 4 && text.compare(0, 2, "((") == 0 && text.compare(text.size() - 2, 2, "))") == 0)
      text = text.substr(1, text.size() - 2);
  }
  return ReplaceModuleNumbers(text);
}

// ---- Count diagnosis ------------------------------------------------------------------------------

TCountDiagnosis DiagnoseEquationCount(const TModuleRecord& unit, std::int32_t headerLine) {
  // Missing is positive when equations are lacking; zero or a negative number takes the other
  // branch below. Once collects the variables with a single use, Involved those of the suspect
  // equations.
  TCountDiagnosis out;
  out.Unit = &unit;
  std::int32_t equations = 0;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get()) ++equations;
  if (unit.IsMainProgram()) {
    out.Missing = unit.UnknownCount - unit.EquationCount;
  } else {
    // Inputs are given by the caller and need no equation: 7 variables with 2 inputs and 4
    // equations leave 1 missing.
    out.Missing = unit.SortedCount - unit.InputCount - equations;
  }
  // Variable numbers start at 1, so the arrays have one slot more than there are variables.
  const auto count = static_cast<std::size_t>(unit.VariableCount) + 1;
  std::vector<std::int32_t> once(count, 0), involved(count, 0), involvedBlock(count, 0);
  const auto slot = [&](std::int32_t v) -> bool { return v >= 1 && static_cast<std::size_t>(v) < count; };
  // A MODULE's or SUBPROGRAM's parameters are used at its header.
  if (!unit.IsMainProgram() && headerLine > 0) {
    for (std::int32_t p = 1; p <= unit.InputCount + unit.OutputCount && p <= 2 * MaxParameters; ++p) {
      const std::int32_t v = unit.ParameterVariables[static_cast<std::size_t>(p)];
      if (slot(v)) once[static_cast<std::size_t>(v)] = headerLine;
    }
  }
  const auto use = [&](std::int32_t v, std::int32_t line) {
    if (!slot(v)) return;
    std::int32_t& mark = once[static_cast<std::size_t>(v)];
    mark = mark == 0 ? std::max(line, 1) : -1;
  };
  for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    ForEachVariableOperand(*e, [&](std::int32_t v) { use(v, e->Line); });
    // Variables named by the integral terms are counted in addition to the operands in the code.
    for (const TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get()) use(t->VarIndex, e->Line);
  }
  // Listing an equation's variables: exclude marks them as seen, list names them.
  const auto mark = [&](const TEquationRecord& e, bool list) {
    ForEachVariableOperand(e, [&](std::int32_t v) {
      // The first mark stays, so a variable excluded earlier is not listed later. Variables with
      // an unknown number below 1 are passed over.
      if (!slot(v) || involved[static_cast<std::size_t>(v)] != 0) return;
      const TVariableInfo* info = unit.Variable(v);
      if (info == nullptr || info->UnknownNo < 1) return;
      if (list) {
        involved[static_cast<std::size_t>(v)] = std::max(e.Line, 1);
        involvedBlock[static_cast<std::size_t>(v)] = e.BlockNo;
      } else {
        // Excluded variables get a negative number, listed ones a positive line; both are kept
        // away from 0, which means not yet marked.
        involved[static_cast<std::size_t>(v)] = -std::max(e.BlockNo, 1);
      }
    });
  };
  const auto usesListed = [&](const TEquationRecord& e) {
    bool hit = false;
    ForEachVariableOperand(e, [&](std::int32_t v) { hit = hit || (slot(v) && involved[static_cast<std::size_t>(v)] > 0); });
    return hit;
  };
  if (out.Missing > 0) {
    // The first block number that no equation carries: the equations of the next block and every later
    // block that shares a variable with them are the likely place of the missing equation.
    // the equations of each block in list order
    std::vector<std::vector<const TEquationRecord*>> byBlock(static_cast<std::size_t>(std::max<std::int32_t>(unit.BlockCount, 0)) + 2);
    for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->BlockNo >= 1 && e->BlockNo <= unit.BlockCount) byBlock[static_cast<std::size_t>(e->BlockNo)].push_back(e);
    // If blocks 1 and 2 have equations and 3 has none, the first two are excluded, block 4 is
    // listed, and later blocks follow when they share a listed variable. Only the first gap is
    // examined.
    for (std::int32_t i = 1; i <= unit.BlockCount; ++i) {
      if (const auto& block = byBlock[static_cast<std::size_t>(i)]; !block.empty()) {
        mark(*block.front(), false);
        continue;
      }
      // byBlock has two slots more than BlockCount, so i + 1 is a valid, empty entry even when the
      // gap is the last block.
      for (const TEquationRecord* e : byBlock[static_cast<std::size_t>(i) + 1]) mark(*e, true);
      // The blocks must be taken in ascending order: each one listed adds its variables, which can
      // draw in the blocks after it.
      for (std::int32_t b = i + 2; b <= unit.BlockCount; ++b)
        for (const TEquationRecord* e : byBlock[static_cast<std::size_t>(b)])
          if (usesListed(*e)) mark(*e, true);
      break;
    }
  } else {
    // Without a shortage, the suspects are the equations that got neither a block nor a residual.
    for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->BlockNo == 0 && e->Residual == NoValue) mark(*e, true);
  }
  // Both lists follow the order of SortedVariables, not the order in which the equations use the
  // variables.
  for (std::int32_t s = 1; s <= unit.SortedCount && s < static_cast<std::int32_t>(unit.SortedVariables.size()); ++s) {
    const std::int32_t v = unit.SortedVariables[static_cast<std::size_t>(s)];
    const TVariableInfo* info = unit.Variable(v);
    if (info == nullptr) continue;
    if (once[static_cast<std::size_t>(v)] > 0) out.Once.push_back({v, DisplayName(*info), once[static_cast<std::size_t>(v)], 0});
    if (involved[static_cast<std::size_t>(v)] > 0)
      out.Involved.push_back({v, DisplayName(*info), involved[static_cast<std::size_t>(v)], involvedBlock[static_cast<std::size_t>(v)]});
  }
  return out;
}

// The remembered pointer is only compared with the units in the list, not followed, so one whose
// unit has been freed leads to the main program instead.
TModuleRecord* UnitWithCountMismatch() {
  if (TModuleRecord* const mismatch = OpenProblemRecords.DebugModule) {
    for (const auto& unit : ModuleList)
      if (unit.get() == mismatch) return mismatch;
  }
  return MainModule;
}

// ---- Constrained variables and equations --------------------------------------------------------------

std::vector<TModuleRecord*> DebugUnits(bool unitCheck) {
  std::vector<TModuleRecord*> out;
  for (const auto& unit : ModuleList)
    if (unit && SubprogramTakesPart(*unit, unitCheck)) out.push_back(unit.get());
  return out;
}

std::vector<TConstrainedVariable> ConstrainedVariables() {
  std::vector<TConstrainedVariable> out;
  for (TModuleRecord* m : DebugUnits(false)) {
    for (std::int32_t s = 1; s <= m->SortedCount && s < static_cast<std::int32_t>(m->SortedVariables.size()); ++s) {
      const std::int32_t k = m->SortedVariables[static_cast<std::size_t>(s)];
      const TVariableInfo* v = m->Variable(k);
      // A variable without a value cannot be at a limit.
      if (v == nullptr || v->Value == NoValue) continue;
      // When both limits equal the value, the variable is reported as being at its lower one.
      const bool atLower = v->Lower >= v->Value - LimitMargin;
      const bool atUpper = !(v->Upper > v->Value + LimitMargin);
      if (!atLower && !atUpper) continue;
      out.push_back({m, k, DisplayName(*v), atLower});
    }
  }
  return out;
}

std::vector<TConstrainedEquation> ConstrainedEquations() {
  std::vector<TConstrainedEquation> out;
  for (TModuleRecord* m : DebugUnits(false)) {
    for (TEquationRecord* e = m->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
      // Equations that were not evaluated have no residual to judge and are left out.
      if (e->RelResidual == NoValue || !(std::fabs(e->RelResidual) > StopCriteria.MaxResidual)) continue;
      std::string text = ReplaceModuleNumbers(StripTildes(e->Text));
      if (!m->IsMainProgram()) text = m->Name + ": " + text;
      out.push_back({m, e, text});
    }
  }
  return out;
}

// ---- Unit problems ------------------------------------------------------------------------------------

bool UnitCheckedSubprogram(const TModuleRecord& unit) { return !unit.IsMainProgram() && SubprogramTakesPart(unit, true); }

// Only routines of the problem's own text that are called and have statements are checked.
bool UnitCheckedRoutine(const TRoutineRecord& routine) {
  return routine.FromLibrary == 0 && routine.Called != 0 && routine.FirstStatement != nullptr;
}

// Zero and negative results mean no problem, and the lookup table file name message, though
// positive, is not counted as one.
bool IsUnitProblem(std::int32_t result) { return result > 0 && result != msg::LookupTableFileName; }

// Checks one statement's units, or returns the stored result of an earlier check. With again set,
// the check is repeated, because the statement stores only the message number, and the text is
// left in MessageText.
std::int32_t UnitCheckOf(TModuleRecord& unit, TEquationRecord& statement, std::int32_t routine, bool again) {
  if (statement.CheckUnits == 0) return 0;
  if (again || statement.UnitCheckResult == UnitCheckNotDone) {
    // The check reports through the global error state, so the caller's state is kept aside
    // meanwhile.
    TKeptErrorState kept;
    ErrorNumber = 0;
    MessageText.clear();
    // a routine's statements use the main program's tables and string variables
    CheckEquationUnits(routine > 0 ? MainModule : &unit, &statement, 259, routine, false);
    // The result field has 16 bits; clamping keeps a large number from wrapping into another
    // message or into zero.
    statement.UnitCheckResult = static_cast<std::int16_t>(std::clamp<std::int32_t>(ErrorNumber, -32768, 32767));
    // the list shows the problem's text: keep it for the caller
    if (again) kept.LeaveText(TKeptErrorState::InnerText());
  }
  return statement.UnitCheckResult;
}

// Visits statements owner by owner: routines, then subprograms, then the main program.
// ListUnitProblems relies on this grouping to write one heading per owner, and on the main program
// coming last.
void ForEachUnitCheckedStatement(bool routines, const TUnitCheckVisit& visit) {
  if (MainModule == nullptr) return;
  if (routines) {
    for (std::int32_t r = 1; r <= MaxRoutines && r <= RoutineCount; ++r) {
      TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(r)].get();
      if (routine == nullptr || !UnitCheckedRoutine(*routine)) continue;
      for (TEquationRecord* e = routine->FirstStatement.get(); e != nullptr; e = e->Next.get()) visit(*MainModule, r, *e);
    }
    for (std::size_t i = 1; i < ModuleList.size(); ++i)
      if (ModuleList[i] && UnitCheckedSubprogram(*ModuleList[i]))
        for (TEquationRecord* e = ModuleList[i]->FirstEquation.get(); e != nullptr; e = e->Next.get())
          visit(*ModuleList[i], 0, *e);
  }
  for (TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    // without the routines' values an expanded MODULE call's equations are not the main program's to show
    if (!routines && e->Text.find('@') != std::string::npos) continue;
    visit(*MainModule, 0, *e);
  }
}

// Uses stored results, so only statements not yet checked cost a check.
std::int32_t CountUnitProblems(bool routines) {
  std::int32_t n = 0;
  ForEachUnitCheckedStatement(routines, [&n](TModuleRecord& unit, std::int32_t routine, TEquationRecord& e) {
    n += IsUnitProblem(UnitCheckOf(unit, e, routine)) ? 1 : 0;
  });
  return n;
}

std::int32_t CountUnitProblemsOf(TModuleRecord& unit) {
  if (!UnitCheckedSubprogram(unit)) return 0;
  std::int32_t n = 0;
  for (TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
    n += IsUnitProblem(UnitCheckOf(unit, *e, 0)) ? 1 : 0;
  return n;
}

// A routine number outside the table counts as having no problems, as does a routine that is not
// checked.
std::int32_t CountUnitProblemsOfRoutine(std::int32_t routine) {
  if (MainModule == nullptr || routine < 1 || routine > MaxRoutines) return 0;
  TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(routine)].get();
  if (r == nullptr || !UnitCheckedRoutine(*r)) return 0;
  std::int32_t n = 0;
  for (TEquationRecord* e = r->FirstStatement.get(); e != nullptr; e = e->Next.get())
    n += IsUnitProblem(UnitCheckOf(*MainModule, *e, routine)) ? 1 : 0;
  return n;
}

std::vector<TUnitProblem> ListUnitProblems() {
  std::vector<TUnitProblem> out;
  // Kept for the whole listing, since each repeated check below deliberately leaves its text in
  // MessageText.
  const TKeptErrorState kept;
  const bool routines = Preferences.Byte(TPreferences::OffShowRoutineValues) != 0;
  const void* headed = nullptr;  // the routine or unit whose heading was written last
  ForEachUnitCheckedStatement(routines, [&](TModuleRecord& unit, std::int32_t r, TEquationRecord& e) {
    // The repeat is needed even for a known result: the problem text read below must belong to
    // this statement.
    const std::int32_t result = UnitCheckOf(unit, e, r, true);
    if (!IsUnitProblem(result)) return;
    const TRoutineRecord* routine = r > 0 ? RoutineTable[static_cast<std::size_t>(r)].get() : nullptr;
    const void* owner = routine != nullptr ? static_cast<const void*>(routine) : static_cast<const void*>(&unit);
    // A heading is written only when the owner changes. The main program gets one only after other
    // entries: if it alone has problems, the list starts directly with its statements.
    if (owner != headed) {
      if (routine != nullptr) {
        // A routine with outputs is headed as a procedure, one without as a function.
        out.push_back({true, (routine->OutputCount > 0 ? "Procedure " : "Function ") + routine->Name, {}, MainModule, r, nullptr});
      } else if (!(unit.IsMainProgram() && out.empty())) {
        out.push_back({true, unit.IsMainProgram() ? std::string("Main Program") : "Subprogram " + unit.Name, {}, &unit, 0, nullptr});
      }
      headed = owner;
    }
    const std::string problem = ReplaceModuleNumbers(MessageText);
    out.push_back({false, StatementDisplayText(e.Text), problem, &unit, r, &e});
  });
  return out;
}

}  // namespace qor
