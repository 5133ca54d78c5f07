#include "driver/debug_diagnosis.h"

#include <algorithm>
#include <cmath>

#include "driver/problem_records.h"
#include "compiler/module_headers.h"
#include "compiler/unit_check.h"
#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/postfix_code.h"
#include "core/settings.h"
#include "core/variable_lookup.h"

namespace qor {

namespace {

constexpr Extended LimitMargin = 1E-99L;

template <typename Visit>
void ForEachVariableOperand(const TEquationRecord& e, Visit visit) {
  for (std::int32_t i = 1; i <= e.CodeCount; ++i) {
    const std::int32_t word = e.Code[i];
    if (word == CodeEnd) break;
    if ((word == CodeVariable || word == CodeImagVariable) && i < e.CodeCount) {
      visit(e.Code[++i]);
    } else if (CodeTakesOperand(word)) {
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

bool SubprogramTakesPart(const TModuleRecord& m, bool unitCheck) {
  if (m.IsMainProgram()) return true;
  if (m.IsSubprogram == 0 || m.Defined == 0 || m.CalledByCall == 0) return false;
  return !unitCheck || (m.FromLibrary == 0 && m.IsPrivate == 0);
}

std::string StripTildes(std::string text) {
  const std::size_t first = text.find_first_not_of('~');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

std::vector<std::int32_t> EquationVariables(const TEquationRecord& equation) {
  std::vector<std::int32_t> out;
  ForEachVariableOperand(equation, [&](std::int32_t v) {
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  });
  return out;
}

std::string ReplaceModuleNumbers(const std::string& text) {
  std::string out = text;
  std::size_t from = 0;
  for (int round = 0; round < 100; ++round) {
    const std::size_t at = out.find('@', from);
    if (at == std::string::npos) break;
    const std::size_t slash = out.find('\\', at);
    if (slash == std::string::npos) break;
    const std::string digits = out.substr(at + 1, slash - at - 1);
    const bool numeric = !digits.empty() && digits.size() < 6 &&
                         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::size_t n = numeric ? static_cast<std::size_t>(std::stoi(digits)) : ModuleList.size();
    if (n < ModuleList.size() && ModuleList[n]) {
      out.replace(at, slash - at, ModuleList[n]->Name);
      from = at + ModuleList[n]->Name.size() + 1;
    } else {
      from = slash + 1;
    }
  }
  return out;
}

std::string StatementDisplayText(const std::string& stored) {
  std::string text = StripTildes(stored);
  static constexpr const char* Operators[] = {"", ">=", "<=", ">", "<", "<>", "=", " and ", " or "};
  bool rewritten = false;
  for (std::size_t at = text.find('\xC7'); at != std::string::npos; at = text.find('\xC7', at)) {
    // marker, one character, the digit code, one more character
    const char code = at + 2 < text.size() ? text[at + 2] : ' ';
    text.erase(at, std::min<std::size_t>(4, text.size() - at));
    rewritten = true;
    const int c = code >= '1' && code <= '8' ? code - '0' : 0;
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
    if (const std::size_t eq = text.rfind('='); eq != std::string::npos) text.erase(eq);
    while (text.size() >= 4 && text.compare(0, 2, "((") == 0 && text.compare(text.size() - 2, 2, "))") == 0)
      text = text.substr(1, text.size() - 2);
  }
  return ReplaceModuleNumbers(text);
}

// ---- Count diagnosis ------------------------------------------------------------------------------

TCountDiagnosis DiagnoseEquationCount(const TModuleRecord& unit, std::int32_t headerLine) {
  TCountDiagnosis out;
  out.Unit = &unit;
  std::int32_t equations = 0;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get()) ++equations;
  if (unit.IsMainProgram()) {
    out.Missing = unit.UnknownCount - unit.EquationCount;
  } else {
    out.Missing = unit.SortedCount - unit.InputCount - equations;
  }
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
    for (const TIntegralTerm* t = e->IntegralTerms.get(); t != nullptr; t = t->Next.get()) use(t->VarIndex, e->Line);
  }
  // Listing an equation's variables: exclude marks them as seen, list names them.
  const auto mark = [&](const TEquationRecord& e, bool list) {
    ForEachVariableOperand(e, [&](std::int32_t v) {
      if (!slot(v) || involved[static_cast<std::size_t>(v)] != 0) return;
      const TVariableInfo* info = unit.Variable(v);
      if (info == nullptr || info->UnknownNo < 1) return;
      if (list) {
        involved[static_cast<std::size_t>(v)] = std::max(e.Line, 1);
        involvedBlock[static_cast<std::size_t>(v)] = e.BlockNo;
      } else {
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
    for (std::int32_t i = 1; i <= unit.BlockCount; ++i) {
      if (const auto& block = byBlock[static_cast<std::size_t>(i)]; !block.empty()) {
        mark(*block.front(), false);
        continue;
      }
      for (const TEquationRecord* e : byBlock[static_cast<std::size_t>(i) + 1]) mark(*e, true);
      for (std::int32_t b = i + 2; b <= unit.BlockCount; ++b)
        for (const TEquationRecord* e : byBlock[static_cast<std::size_t>(b)])
          if (usesListed(*e)) mark(*e, true);
      break;
    }
  } else {
    for (const TEquationRecord* e = unit.FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->BlockNo == 0 && e->Residual == NoValue) mark(*e, true);
  }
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
      if (v == nullptr || v->Value == NoValue) continue;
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
      if (e->RelResidual == NoValue || !(std::fabs(e->RelResidual) > StopCriteria.MaxResidual)) continue;
      std::string text = ReplaceModuleNumbers(StripTildes(e->Text));
      if (!m->IsMainProgram()) text = m->Name + ": " + text;
      out.push_back({m, e, text});
    }
  }
  return out;
}

// ---- Unit problems ------------------------------------------------------------------------------------

std::vector<TUnitProblem> ListUnitProblems() {
  std::vector<TUnitProblem> out;
  const std::int32_t savedError = ErrorNumber;
  const std::string savedText = MessageText;
  const bool routines = Preferences.Byte(TPreferences::OffShowRoutineValues) != 0;
  const auto check = [](TModuleRecord* unit, TEquationRecord* e, std::int32_t routine) {
    ErrorNumber = 0;
    MessageText.clear();
    CheckEquationUnits(unit, e, 259, routine, false);
    const std::int32_t result = ErrorNumber;
    e->UnitCheckResult = static_cast<std::int16_t>(std::clamp<std::int32_t>(result, -32768, 32767));
    return result;
  };
  const auto problemText = [](std::int32_t result) {
    if (result == msg::TextInMessageText || !MessageText.empty()) return ReplaceModuleNumbers(MessageText);
    return MessageTextOf(result);
  };
  if (routines) {
    for (std::int32_t r = 1; r <= MaxRoutines; ++r) {
      TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(r)].get();
      if (routine == nullptr || routine->FromLibrary != 0 || routine->CallCount < 1 || !routine->FirstStatement) continue;
      bool headed = false;
      for (TEquationRecord* e = routine->FirstStatement.get(); e != nullptr; e = e->Next.get()) {
        if (e->CheckUnits == 0) continue;
        const std::int32_t result = check(MainModule, e, r);
        if (result == 0 || result == msg::LookupTableFileName) continue;
        if (!headed) {
          out.push_back({true, (routine->OutputCount > 0 ? "Procedure " : "Function ") + routine->Name, {}, MainModule, r, nullptr});
          headed = true;
        }
        out.push_back({false, StatementDisplayText(e->Text), problemText(result), MainModule, r, e});
      }
    }
  }
  std::vector<TModuleRecord*> units;
  if (routines) {
    for (std::size_t i = 1; i < ModuleList.size(); ++i)
      if (ModuleList[i] && ModuleList[i]->FromLibrary == 0 && SubprogramTakesPart(*ModuleList[i], true)) units.push_back(ModuleList[i].get());
  }
  units.push_back(MainModule);
  for (TModuleRecord* m : units) {
    if (m == nullptr) continue;
    bool headed = false;
    for (TEquationRecord* e = m->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
      if (e->CheckUnits == 0) continue;
      const std::int32_t result = check(m, e, 0);
      if (result == 0 || result == msg::LookupTableFileName) continue;
      if (!routines && e->Text.find('@') != std::string::npos) continue;
      if (!headed) {
        std::string heading = m->IsMainProgram() ? "Main Program" : (m->IsSubprogram != 0 ? "Subprogram " : "Module ") + m->Name;
        if (!(m->IsMainProgram() && out.empty())) out.push_back({true, heading, {}, m, 0, nullptr});
        headed = true;
      }
      out.push_back({false, StatementDisplayText(e->Text), problemText(result), m, 0, e});
    }
  }
  ErrorNumber = savedError;
  MessageText = savedText;
  return out;
}

}  // namespace qor
