/*
 * Turns MODULE and SUBPROGRAM headers, and the END that closes them, into unit records.
 * ParseModuleHeader picks out these statements. A header goes to ReadHeader, which resets the
 * unit's record, makes it the state's current unit and has the inputs and then the outputs read
 * into its parameter slots. END goes to CloseUnit, which balances the unit's variables against its
 * equations and puts the state back in the main program. Between the two, the main program's
 * reusable equation records wait in the state's Work area. Errors are passed on through the global
 * ErrorNumber.
 */
#include "compiler/module_headers.h"

#include <algorithm>
#include <utility>

#include "compiler/argument_lists.h"
#include "compiler/compile_state.h"
#include "compiler/routine_headers.h"
#include "compiler/routine_state.h"
#include "compiler/statement_hooks.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/solver_interface.h"
#include "core/variable_lookup.h"

namespace qor {

namespace {

// One length serves both keywords, because ParseModuleHeader rewrites SUBPROGRAM to MODULE before
// ReadHeader cuts the keyword off.
constexpr std::size_t KeywordLength = 6;  // "MODULE"

// The keyword must be the whole text or be followed by a blank or '(', so a variable such as
// MODULES at the start of an equation is not taken for a header.
bool StartsWithWord(const std::string& upper, const char* keyword) {
  const std::size_t n = std::char_traits<char>::length(keyword);
  if (upper.compare(0, n, keyword) != 0) return false;
  return upper.size() == n || upper[n] == ' ' || upper[n] == '(';
}

// Puts the state back in the main program before the error is reported. An id of 0 keeps the error
// that is already set.
void FailHeader(TCompileState& state, std::int32_t id) {
  EnterUnit(state, MainModule);
  if (id != 0) ErrorNumber = id;
}

void LimitReached(TCompileState& state) {
  MessageParams[1] = std::to_string(MaxModuleParameters);
  FailHeader(state, msg::OperationExceedsLimitInputs);
}

// The index of the parameter's variable in the unit the state compiles; 0 after an error (the unit is left).
std::int32_t ParameterVariable(const std::string& written, TCompileState& state) {
  std::string name = written;
  CheckVariableName(name, state);
  if (HasError()) {
    FailHeader(state, 0);
    return 0;
  }
  const std::int32_t index = FindOrAddVariable(name, state.StatementPosition, state);
  if (index <= 0 || HasError()) {
    // An error already set by the lookup is kept; the general syntax error is used only when there
    // is none.
    FailHeader(state, HasError() ? 0 : msg::SyntaxErrorEncounteredFunction);
    return 0;
  }
  return index;
}

void AppendGroupMark(TCompileState& state, std::int32_t mark) {
  if (state.Unit == nullptr || !state.Unit->ArgumentList) return;
  if (!AddArgument(*state.Unit->ArgumentList, mark)) FailHeader(state, 0);
}

// The next name of a parameter list at bracket depth 0, ended by one of the terminators; the name and
// its terminator leave the text. Returns the terminator, or 0 when the text ends without one.
char TakeParameterName(std::string& text, const std::string& terminators, std::string& name) {
  std::int32_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') ++depth;
    if (c == ']') --depth;
    // A terminator counts only outside brackets, so a separator between the indices of an array
    // element stays in the name. When no terminator is found, text and name are left as they were.
    if (depth == 0 && terminators.find(c) != std::string::npos) {
      name = text.substr(0, i);
      text.erase(0, i + 1);
      return c;
    }
  }
  return 0;
}

// Adds one name of a parameter list: a single name, or every element of an array range.
void AddParameterName(const std::string& name, bool input, TCompileState& state) {
  // Both a bracket and ".." are needed: X[3] is a single name, X[1..3] is expanded into its
  // elements.
  const bool range = name.find('[') != std::string::npos && name.find("..") != std::string::npos;
  if (!range) {
    if (input) {
      AddModuleInput(name, state);
      if (NoError()) AppendGroupMark(state, 0);
    } else {
      // AddModuleOutput appends its own mark of 0, so none is added here; inputs need theirs from
      // this function.
      AddModuleOutput(name, state);
    }
    return;
  }
  std::string copy = name;
  MarkRanges(copy);
  copy += ')';
  TNameList pending;
  bool first = true;
  // The pending list is still empty before the first extraction, so the flag forces one pass;
  // after that the loop runs until no element is left.
  while (NoError() && (first || !pending.empty())) {
    std::string element;
    std::int32_t mark = 0;
    ExtractNextArgument(pending, element, copy, mark, MaxTextLength, state);
    first = false;
    if (HasError()) {
      FailHeader(state, 0);
      break;
    }
    if (element.empty()) {
      FailHeader(state, msg::SyntaxErrorEncounteredFunction);
      break;
    }
    if (input) {
      AppendGroupMark(state, mark);
      if (NoError()) AddModuleInput(element, state);
    } else {
      AddModuleOutput(element, state);
    }
  }
  // Errors leave the loop by break rather than return, so the pending names are freed on that path
  // too.
  FreeNameList(pending);
}

// The main program's last equation: new main-program records are linked behind it.
TEquationRecord* MainProgramTail() {
  if (MainModule == nullptr) return nullptr;
  TEquationRecord* tail = MainModule->FirstEquation.get();
  while (tail != nullptr && tail->Next) tail = tail->Next.get();
  return tail;
}

// Expects the statement to begin with MODULE, even for a subprogram; the flag alone carries the
// difference into the record.
void ReadHeader(std::string statement, bool subprogram, TCompileState& state) {
  std::string text = statement.substr(KeywordLength);
  std::erase(text, ' ');
  const std::size_t open = text.find('(');
  if (open == std::string::npos || open == 0) {
    ErrorNumber = msg::SyntaxErrorEncounteredFunction;
    return;
  }
  const std::string name = text.substr(0, open);
  if (!state.LoadingLibrary) {
    CheckRoutineNameClash(name, true, state);
    if (HasError()) return;
  }
  TModuleRecord* unit = FindModule(name, state.LoadingLibrary);
  if (unit == nullptr) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return;
  }
  // The main program's records wait while the unit's own are offered for reuse.
  TReusableEquations& reusable = state.Records->ReusableEquations;
  // The order matters: the main program's records must be moved away before the unit's old
  // equations take their place. Taking over FirstEquation also empties the unit's chain, so
  // compiling a unit again does not add to its former equations.
  state.Work->SavedReusableEquations = std::move(reusable);
  reusable = TReusableEquations();
  reusable.Assign(std::move(unit->FirstEquation));

  unit->HeaderPosition = state.StatementPosition;
  if (state.LoadingLibrary) unit->Title.clear();
  // The record may come from an earlier reading of the same unit, so counts, flags and parameter
  // slots all start afresh.
  unit->SortedCount = 0;
  unit->UnknownCount = 0;
  unit->HeaderRead = 1;
  unit->HeaderText = statement.substr(0, MaxTextLength);
  unit->HeaderCompileLine = state.CompileLineCount;
  unit->IsSubprogram = subprogram ? 1 : 0;
  unit->IsModuleEquation = 0;
  unit->Name = CutName(name);
  unit->UpperName = UpperName30(name);
  unit->InputCount = 0;
  unit->OutputCount = 0;
  unit->EquationCount = 0;
  unit->IntegrationCount = 0;
  unit->ProblemEquation = nullptr;
  unit->BlockCount = 0;
  unit->Closed = 0;
  unit->CountsMismatch = 0;
  unit->ComplexMode = 0;
  unit->FromLibrary = state.LoadingLibrary ? 1 : 0;
  unit->HasColon = 1;
  unit->ParameterVariables.fill(0);
  unit->ParameterValues.fill(NoValue);
  if (!unit->CallResults) unit->CallResults = std::make_unique<TStringList>();
  if (!unit->CallVariables) unit->CallVariables = std::make_unique<std::vector<std::int16_t>>();
  unit->ArgumentList = std::make_unique<TArgumentList>();
  unit->ArgumentList->Name = unit->Name;
  unit->ArgumentList->Kind = ArgsRoutineHeader;
  if (!unit->ArgumentList->Entries.Reallocate(ArgumentStep / Int32EntrySize, 0)) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return;
  }
  state.CurrentEquation = nullptr;
  // The unit must be entered before the parameters are read, because AddModuleInput and
  // AddModuleOutput store into state.Unit. The module index set next is what makes
  // ParseModuleHeader accept an END and refuse a nested header.
  EnterUnit(state, unit);
  state.CurrentModuleIndex = unit->ModuleIndex;
  if (state.Records->DebugModule == unit) state.Records->DebugModule = nullptr;

  std::string rest = text.substr(open + 1);
  ParseModuleInputs(rest, state);
  // Without a colon the names have all been read as inputs, and CloseUnit separates the outputs
  // later.
  if (NoError() && unit->HasColon == 1) ParseModuleOutputs(rest, state);
}

void CloseUnit(TCompileState& state) {
  TModuleRecord* unit = state.Unit;
  state.CurrentModuleIndex = 0;
  // Old records the unit did not reuse are dropped before the main program's own are put back.
  state.Records->ReusableEquations.Clear();
  state.Records->ReusableEquations = std::move(state.Work->SavedReusableEquations);
  state.Work->SavedReusableEquations = TReusableEquations();
  // A header that failed has already returned the state to the main program through FailHeader, so
  // there is no unit to balance here.
  if (unit == nullptr || unit->IsMainProgram()) {
    EnterUnit(state, MainModule);
    state.CurrentEquation = MainProgramTail();
    return;
  }

  SolverInterface().AssignIntegrationSlots(*unit);
  const std::int32_t slots = std::clamp(unit->IntegrationCount, 0, MaxIntegrationSlots);
  // Integration variables are taken off the unknowns; slots count from 1, and one without a
  // variable is skipped.
  for (std::int32_t s = 1; s <= slots; ++s)
    if (const std::int32_t v = unit->IntegrationSlots[static_cast<std::size_t>(s)].VarIndex; v > 0) RemoveUnknown(*unit, v);
  unit->EndPosition = state.StatementPosition;
  unit->EquationCount = static_cast<std::int16_t>(CountEquations(*unit));

  const std::int32_t equations = unit->EquationCount;
  const std::int32_t integrals = unit->IntegrationCount;
  const std::int32_t used = unit->SortedCount;
  // Example: M(A, B, X) without a colon, with 4 variables in use, 2 equations and no integrals.
  // Inputs are 4 - 2 = 2 and outputs 3 + 2 - 4 = 1, so the third parameter is copied to the first
  // output slot, MaxParameters + 1.
  if (unit->HasColon == 0) {
    // Every parameter was read as an input: the balance of the unit tells how many are outputs.
    const std::int32_t parameters = unit->InputCount;
    const std::int32_t inputs = used - equations - integrals;
    const std::int32_t outputs = parameters + equations + integrals - used;
    // The clamp keeps the sign, so a unit with too many or too few equations still fails the test
    // for positive counts below.
    unit->InputCount = static_cast<std::int16_t>(std::clamp(inputs, -MaxModuleParameters, MaxModuleParameters));
    unit->OutputCount = static_cast<std::int16_t>(std::clamp(outputs, -MaxModuleParameters, MaxModuleParameters));
    if (inputs > 0 && outputs > 0 && inputs + outputs == parameters)
      for (std::int32_t k = 1; k <= outputs; ++k)
        unit->ParameterVariables[static_cast<std::size_t>(MaxParameters + k)] =
            unit->ParameterVariables[static_cast<std::size_t>(inputs + k)];
  }
  // Each variable in use must be accounted for by an input, an equation or an integral: 5
  // variables with 2 inputs need 3 equations. ImplicitCheck waives this balance, but not the need
  // for at least one input and one output.
  if (unit->InputCount <= 0 || unit->OutputCount <= 0 ||
      (!state.ImplicitCheck && equations + unit->InputCount + integrals != used)) {
    ErrorNumber = msg::NumberEquationsModuleSubprogram;
    state.Records->DebugModule = unit;
    unit->CountsMismatch = 1;
  } else {
    // The caller supplies the inputs, so they stop being unknowns. This waits until END because
    // without a colon the inputs are not known earlier.
    for (std::int32_t k = 1; k <= unit->InputCount; ++k) {
      const std::int32_t v = unit->ParameterVariables[static_cast<std::size_t>(k)];
      RemoveUnknown(*unit, v);
      if (TVariableInfo* info = unit->Variable(v)) info->UnknownNo = -1;
    }
    if (unit->SortedCount > 0) SortVariableNames(*unit, 1, unit->SortedCount);
  }
  unit->Closed = 1;
  EnterUnit(state, MainModule);
  if (MainModule != nullptr) {
    // The main program resumes right behind the END statement.
    MainModule->HeaderPosition = state.StatementEnd + 1;
    MainModule->EndPosition = 32766;
  }
  state.CurrentEquation = MainProgramTail();
}

}  // namespace

void ParseModuleInputs(std::string& text, TCompileState& state) {
  while (NoError()) {
    std::string name;
    const char end = TakeParameterName(text, std::string(1, ArgumentSeparator) + ":)", name);
    if (end == 0) {
      FailHeader(state, msg::ColonSeparatingInputsOutputs);
      return;
    }
    // An empty name just before ')' is skipped, so "M()" adds no parameter; before a separator or
    // the colon it goes on to the name check.
    if (!name.empty() || end != ')') AddParameterName(name, true, state);
    if (HasError()) return;
    if (end == ':' || end == ')') {
      if (state.Unit != nullptr) state.Unit->HasColon = end == ':' ? 1 : 0;
      return;
    }
  }
}

// Expects the text that ParseModuleInputs left behind the colon. Unlike there, an empty name
// before ')' is not skipped.
void ParseModuleOutputs(std::string& text, TCompileState& state) {
  while (NoError()) {
    std::string name;
    const char end = TakeParameterName(text, std::string(1, ArgumentSeparator) + ")", name);
    if (end == 0) {
      FailHeader(state, msg::SyntaxErrorEncounteredFunction);
      return;
    }
    AddParameterName(name, false, state);
    if (HasError() || end == ')') return;
  }
}

// Inputs fill the parameter slots from 1 upwards; slot 0 stays unused, as index 0 means no
// variable.
void AddModuleInput(const std::string& name, TCompileState& state) {
  TModuleRecord* unit = state.Unit;
  const std::int32_t index = ParameterVariable(name, state);
  if (index == 0 || unit == nullptr) return;
  if (unit->InputCount >= MaxModuleParameters) {
    LimitReached(state);
    return;
  }
  ++unit->InputCount;
  unit->ParameterVariables[static_cast<std::size_t>(unit->InputCount)] = static_cast<std::int16_t>(index);
  unit->ParameterValues[static_cast<std::size_t>(unit->InputCount)] = NoValue;
}

void AddModuleOutput(const std::string& name, TCompileState& state) {
  TModuleRecord* unit = state.Unit;
  const std::int32_t index = ParameterVariable(name, state);
  if (index == 0 || unit == nullptr) return;
  AppendGroupMark(state, 0);
  if (HasError()) return;
  if (unit->InputCount + unit->OutputCount >= MaxModuleParameters) {
    LimitReached(state);
    return;
  }
  ++unit->OutputCount;
  // An output is stored twice: behind the inputs in the joint list and in the outputs' own range.
  // With 2 inputs the first output goes to slots 3 and MaxParameters + 1. All inputs must
  // therefore be in place before the first output is added.
  const auto both = static_cast<std::size_t>(unit->InputCount + unit->OutputCount);
  unit->ParameterVariables[static_cast<std::size_t>(MaxParameters + unit->OutputCount)] = static_cast<std::int16_t>(index);
  unit->ParameterVariables[both] = static_cast<std::int16_t>(index);
  unit->ParameterValues[both] = NoValue;
}

// Sets handled once the statement is recognised, even if it then fails; for other statements it
// stays unchanged.
void ParseModuleHeader(std::string& statement, bool& handled, TCompileState& state) {
  // Only END, SUBPROGRAM and MODULE statements are taken here.
  const std::string_view head = TrimBlanksView(statement);
  if (head.empty()) return;
  if (const char first = UpperChar1252(head[0]); first != 'E' && first != 'S' && first != 'M') return;
  std::string text = TrimBlanks(statement);
  // Only the keywords at the start are compared (SUBPROGRAM and the character after it).
  std::string upper = UpperText(text.substr(0, 11));
  // While a DUPLICATE loop is open, END is not taken as the end of a unit and is left unhandled
  // here.
  if (upper.compare(0, 3, "END") == 0 && state.Work->DuplicateLoops.empty() && IsEndStatement(text)) {
    handled = true;
    if (state.CurrentModuleIndex == 0) {
      ErrorNumber = msg::ENDStatementClosesDuplicate;
      return;
    }
    MatchNameCase(state, text.substr(0, 3), "END", state.StatementPosition, NameKindKeyword);
    CloseUnit(state);
    return;
  }
  bool subprogram = false;
  if (StartsWithWord(upper, "SUBPROGRAM")) {
    // Both the text and its upper-cased copy are rewritten, so the MODULE test below accepts a
    // subprogram as well.
    text.replace(0, 10, "MODULE");
    upper.replace(0, 10, "MODULE");
    subprogram = true;
  }
  if (!StartsWithWord(upper, "MODULE")) return;
  handled = true;
  if (state.CurrentModuleIndex > 0 || state.CurrentRoutine > 0) {
    ErrorNumber = msg::FunctionsProceduresModulesCannot;
    return;
  }
  state.RepeatCount = 0;
  // The keyword is taken from the statement again, since text may no longer hold the word as it
  // was written.
  MatchNameCase(state, TrimBlanks(statement).substr(0, subprogram ? 10 : KeywordLength), subprogram ? "SUBPROGRAM" : "MODULE",
                state.StatementPosition, NameKindKeyword);
  ReadHeader(text, subprogram, state);
}

}  // namespace qor
