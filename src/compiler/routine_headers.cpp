/*
 * Compiles the headers and the END of FUNCTION and PROCEDURE definitions and maintains the table
 * of routines they fill. Both header parsers go through CompileHeader, which picks a table slot
 * and either keeps the record of an identical header or reads the parameters into a new one; END
 * then compiles a final label and indexes the locals. CurrentRoutine links the statements between
 * header and END, and ErrorNumber carries failures through all steps. Across a compile,
 * ResetRoutineCompileState has to run before the headers and DisposeRoutinesNotMet after them,
 * since the marks set in between decide which records survive.
 */
#include "compiler/routine_headers.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "compiler/argument_lists.h"
#include "compiler/compile_state.h"
#include "compiler/routine_state.h"
#include "compiler/statement_hooks.h"
#include "compiler/variable_table.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/substance_objects.h"
#include "core/substance_table.h"
#include "core/variable_lookup.h"

namespace qor {

namespace {

// Routine numbers start at 1. An out-of-range number gives the same null as an empty slot, so
// callers need one test only.
TRoutineRecord* RoutineAt(std::int32_t n) {
  if (n < 1 || n > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(n)].get();
}

// The text must already be in upper case and reach one character past the keyword, or a longer
// word would pass: "FUNCTIONAL(X)" is refused because "A" follows. Callers therefore cut 9
// characters for FUNCTION and 10 for PROCEDURE.
bool BeginsWithWord(const std::string& upper, const char* keyword) {
  const std::size_t n = std::char_traits<char>::length(keyword);
  if (upper.compare(0, n, keyword) != 0) return false;
  return upper.size() == n || upper[n] == ' ' || upper[n] == '(';
}

// A leading label (digits and blanks before ":") is split off; label receives it with its colon.
std::string SplitLeadingLabel(const std::string& statement, std::string& label) {
  // Cleared first, so an empty label tells the caller that none was found. "10: END" gives the
  // label "10:" and returns "END".
  label.clear();
  const std::size_t colon = statement.find(':');
  if (colon == std::string::npos || colon == 0) return statement;
  bool digits = false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = statement[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c != ' ') {
      // Any other character before the colon means the colon belongs to the statement itself, as
      // between the inputs and outputs of a PROCEDURE, so the text is returned whole.
      return statement;
    }
  }
  if (!digits) return statement;
  label = statement.substr(0, colon + 1);
  return TrimBlanks(statement.substr(colon + 1));
}

// Array ranges of a header parameter whose upper bound is not a number stand for DefaultArraySize
// elements; such a bound is allowed in one-dimensional arrays only (message 187).
void SizeVariableRanges(std::string& list) {
  // The search resumes behind the current mark. This stays valid after the replacement below,
  // which changes only text to the right of the mark.
  for (std::size_t mark = list.find(RangeMarkChar); mark != std::string::npos && ErrorNumber == 0;
       mark = list.find(RangeMarkChar, mark + 1)) {
    std::size_t end = mark + 1;
    while (end < list.size() && list[end] != ']' && list[end] != ArgumentSeparator) ++end;
    // An empty bound, or one that begins with a digit, is left as written.
    if (end == mark + 1 || (list[mark + 1] >= '0' && list[mark + 1] <= '9')) continue;
    // Walks back to the character after "[". If there is no bracket, open ends at 0 and the range
    // counts as not one-dimensional.
    std::size_t open = mark;
    while (open > 0 && list[open - 1] != '[') --open;
    const std::size_t close = list.find(']', mark);
    const bool oneDimension = open > 0 && close != std::string::npos &&
                              list.substr(open, close - open).find(ArgumentSeparator) == std::string::npos;
    if (!oneDimension) {
      ErrorNumber = msg::ArrayRangeNotationVariables;
      return;
    }
    list.replace(mark + 1, end - mark - 1, std::to_string(DefaultArraySize));
  }
}

// The parameters of the header (text after "(", its ")" already the argument separator) become the
// locals 1, 2, ... of the routine, array ranges expanded; their group marks go to the argument list.
void ReadParameters(TRoutineRecord& routine, std::int32_t slot, std::string list, TCompileState& state) {
  // SizeVariableRanges looks for the range mark character, so the ranges have to be marked before
  // it runs.
  MarkRanges(list);
  SizeVariableRanges(list);
  if (ErrorNumber != 0) return;
  TNameList pending;
  // New locals are appended at the tail. The caller must already have created local 0, which bears
  // the routine's own name, because last is dereferenced without a test.
  TLocalVariable* last = routine.FirstLocal.get();
  while (last != nullptr && last->Next) last = last->Next.get();
  // Names can still wait in pending when the list text is used up, so the loop ends only when both
  // are empty.
  while ((!list.empty() || !pending.empty()) && ErrorNumber == 0) {
    std::string name;
    std::int32_t mark = 0;
    ExtractNextArgument(pending, name, list, mark, MaxTextLength, state);
    if (ErrorNumber != 0) {
      ErrorNumber = msg::SyntaxErrorEncounteredArgument;
      break;
    }
    if (name.empty()) continue;
    std::string checked = name;
    CheckVariableName(checked, state);
    // A subscript without a value is no error in a header: the name is then kept as written. Only
    // a name that still holds an argument separator, as with several subscripts, is refused.
    if (ErrorNumber == msg::ValueSubscriptNotSet) {
      if (checked.find(ArgumentSeparator) != std::string::npos) {
        ErrorNumber = msg::ArrayRangeNotationVariables;
        break;
      }
      ErrorNumber = 0;
      checked = name;
    } else if (ErrorNumber != 0) {
      ErrorNumber = msg::SyntaxErrorEncounteredArgument;
      break;
    }
    if (routine.ArgumentList && !AddArgument(*routine.ArgumentList, mark)) {
      ErrorNumber = msg::SyntaxErrorEncounteredArgument;
      break;
    }
    auto local = std::make_unique<TLocalVariable>();
    // Counted before the local is initialised, so the first parameter gets number 1 and number 0
    // stays with the routine name.
    ++routine.ParameterCount;
    InitLocalVariable(*local, slot, routine.ParameterCount, checked);
    // The plain pointer is taken before the move, which leaves local empty.
    TLocalVariable* added = local.get();
    last->Next = std::move(local);
    last = added;
  }
  // Errors leave the loop by break, not return, so the pending names are released on those paths
  // too.
  FreeNameList(pending);
}

// Steps shared by FUNCTION and (rewritten) PROCEDURE headers. text: the header after the keyword.
// Returns the routine, nil after an error.
TRoutineRecord* CompileHeader(const std::string& afterKeyword, std::int32_t nameOffset, TCompileState& state) {
  // All blanks are removed, so FindRoutineSlot sees two headers that differ only in spacing as the
  // same text and can keep the compiled record.
  std::string text = afterKeyword;
  std::erase(text, ' ');
  const std::size_t open = text.find('(');
  if (open == std::string::npos || open == 0) {
    ErrorNumber = msg::SyntaxErrorEncounteredFunction;
    return nullptr;
  }
  const std::string name = text.substr(0, open);
  // The check works on a copy because only its error matters here; the name goes on as written.
  std::string checked = name;
  CheckVariableName(checked, state);
  if (ErrorNumber != 0 || name.find('[') != std::string::npos) {
    ErrorNumber = msg::SyntaxErrorEncounteredFunction;
    return nullptr;
  }
  if (text.back() != ')') {
    ErrorNumber = msg::SyntaxErrorEncounteredFunction;
    return nullptr;
  }
  // The closing parenthesis becomes a separator, so the last parameter ends like the others and
  // ReadParameters needs no special case.
  text.back() = ArgumentSeparator;
  // Passing false leaves other routines out of the check. FindRoutineSlot deals with them, since
  // an equal routine name may simply be the same routine compiled again.
  CheckRoutineNameClash(name, false, state);
  if (ErrorNumber != 0) return nullptr;
  bool isNew = false;
  const std::int32_t slot = FindRoutineSlot(name, text, isNew);
  if (ErrorNumber != 0 || slot == 0) return nullptr;
  // The main program's records wait while the routine's own are offered for reuse.
  TReusableEquations& reusable = state.Records->ReusableEquations;
  state.Work->SavedReusableEquations = std::move(reusable);
  // A fresh object is assigned because the moved-from one has no guaranteed content. CloseRoutine
  // moves the saved records back.
  reusable = TReusableEquations();
  state.CurrentRoutine = slot;
  state.CurrentEquation = nullptr;
  std::unique_ptr<TRoutineRecord>& entry = RoutineTable[static_cast<std::size_t>(slot)];
  // With an unchanged header the record keeps its locals, argument list and counts, so the
  // parameters are not read again. Only its statements are handed over for reuse, to be matched
  // with the new body.
  if (!isNew) {
    TRoutineRecord& routine = *entry;
    reusable.Assign(std::move(routine.FirstStatement));
    routine.NeedsRecompile = 0;
    routine.HeaderPositions[2] = state.StatementPosition;
    routine.CompiledMark = 1;
    MatchNameCase(state, name, routine.Name, nameOffset, NameKindFunction);
    return &routine;
  }
  entry = std::make_unique<TRoutineRecord>();
  TRoutineRecord& routine = *entry;
  routine.Name = CutName(name);
  routine.UpperName = UpperName30(name);
  routine.HeaderText = text;
  // Element 2 is the mark for "met in this compile": ResetRoutineCompileState sets it to -1 and a
  // header gives it a position again. Element 3 stays 0 until END is compiled.
  routine.HeaderPositions = {state.StatementPosition, state.StatementEnd, state.StatementPosition, 0};
  routine.FromLibrary = state.LoadingLibrary ? 1 : 0;
  routine.ArgumentList = std::make_unique<TArgumentList>();
  routine.ArgumentList->Name = routine.Name;
  routine.ArgumentList->Kind = ArgsRoutineHeader;
  // Local 0 carries the routine's own name and heads the list; ReadParameters appends the
  // parameters to it.
  routine.FirstLocal = std::make_unique<TLocalVariable>();
  InitLocalVariable(*routine.FirstLocal, slot, 0, name);
  routine.FirstLocal->IsString = 0;
  MatchNameCase(state, name, routine.Name, nameOffset, NameKindFunction);
  ReadParameters(routine, slot, text.substr(open + 1), state);
  if (ErrorNumber != 0) {
    // Half read: the next compile must read the header again rather than keep this record.
    routine.HeaderText.clear();
    return nullptr;
  }
  // Every parameter counts as an input at first. ParseProcedureHeader takes the outputs off
  // afterwards.
  routine.InputCount = routine.ArgumentList->GroupCount;
  routine.CompiledMark = 1;
  return &routine;
}

// Ends the routine: compiles the closing label as its last statement, gives the main program its
// reusable records back, indexes the locals and clears the state that belongs to the body. The
// routine stays current until the label is compiled, because that statement is still part of it.
void CloseRoutine(const std::string& statement, TCompileState& state) {
  TRoutineRecord* routine = RoutineAt(state.CurrentRoutine);
  std::string label;
  SplitLeadingLabel(TrimBlanks(statement), label);
  MatchNameCase(state, "END", "END", state.StatementPosition + static_cast<std::int32_t>(label.size()), NameKindKeyword);
  // Without a label of its own, END is compiled as the label "99999:"; "10: END" is compiled as
  // "10:".
  std::string final = label.empty() ? std::string("99999:") : label;
  const bool translating = state.TranslatingIf;
  // The flag is raised for this one call and restored before the error test, so a failing
  // statement cannot leave it set.
  state.TranslatingIf = true;
  TranslateStatement(final, MaxTextLength, state.StatementPosition, state.CompileLineCount, state.StatementEnd, state);
  state.TranslatingIf = translating;
  if (ErrorNumber != 0) return;
  // Old statements of the routine that its new body did not take up are dropped here, before the
  // main program's records return.
  state.Records->ReusableEquations.Clear();
  state.Records->ReusableEquations = std::move(state.Work->SavedReusableEquations);
  state.Work->SavedReusableEquations = TReusableEquations();
  if (routine == nullptr) {
    state.CurrentRoutine = 0;
    return;
  }
  // A procedure has its OutputCount from the header. A function that still has 0 here passes only
  // if NeedsRecompile became nonzero; CompileHeader resets that field when it keeps a record.
  if (routine->OutputCount == 0 && routine->NeedsRecompile == 0) {
    ErrorNumber = msg::FunctionNameAssignedValue;
    return;
  }
  // Indexed only now, because statements of the body, up to the closing label, may still add
  // locals.
  BuildLocalIndex(*routine);
  if (ErrorNumber != 0) return;
  routine->HeaderPositions[3] = state.StatementPosition;
  // The start of the main program moves behind each END, so after the last routine it lies past
  // all of them.
  if (MainModule != nullptr) {
    MainModule->HeaderPosition = state.StatementPosition + 1;
    MainModule->EndPosition = 32766;
  }
  state.CurrentRoutine = 0;
  state.CurrentEquation = nullptr;
  if (state.Unit != nullptr) state.Unit->ProblemEquation = nullptr;
  state.Work->PendingJump = nullptr;
  // A block still open at END lacks its ENDIF. The stack is emptied before the error is set so
  // that nothing carries over to later statements.
  if (!state.Work->IfBlockStack.empty()) {
    state.Work->IfBlockStack.clear();
    ErrorNumber = msg::OneMoreENDIFKeywords;
  }
  state.Work->RepeatStack.clear();
}

}  // namespace

// ---- Names -------------------------------------------------------------------------------------------

void CheckRoutineNameClash(const std::string& name, bool routines, const TCompileState& state) {
  // The groups are searched in turn and the first match supplies the word for the message. The
  // routines parameter decides whether other functions and procedures count as a clash.
  const std::string upper = UpperName30(name);
  std::string kind;
  if (FindFunctionEntry(upper) > 0) kind = "built-in mathematical function";
  if (kind.empty() && routines) {
    for (std::int32_t n = 1; n <= RoutineCount && n <= MaxRoutines && kind.empty(); ++n) {
      TRoutineRecord* r = RoutineAt(n);
      if (r == nullptr || r->UpperName != upper) continue;
      // A negative position means no header of this routine has been compiled since
      // ResetRoutineCompileState. Routine 3 named "Heat" becomes "X3Heat", which frees "Heat" for
      // the new owner.
      if (r->FromLibrary == 0 && r->HeaderPositions[2] < 0) {
        // A routine not met in this compile gives its name up.
        r->Name = CutName("X" + std::to_string(n) + r->Name);
        r->UpperName = UpperName30(r->Name);
        continue;
      }
      kind = r->OutputCount == 0 ? "Function" : "Procedure";
    }
  }
  for (int row = 1; row <= PropertyFunctionCount && kind.empty(); ++row)
    if (PropertyFunctionTable[static_cast<std::size_t>(row)].UpperName == upper) kind = "property function";
  if (kind.empty() && !state.LoadingLibrary) {
    for (std::size_t m = 1; m < ModuleList.size() && kind.empty(); ++m) {
      const TModuleRecord* unit = ModuleList[m].get();
      if (unit == nullptr || unit->FromLibrary == 0 || unit->UpperName != upper) continue;
      kind = unit->IsSubprogram ? "external Subprogram" : "external Module";
    }
  }
  if (kind.empty()) return;
  SetError(msg::NameExistingUseDifferent, name, kind);
}

// Returns the slot for a header, or 0 after an error. isNew is false only when the existing record
// can be kept; otherwise the caller has to build a new record in the slot.
std::int32_t FindRoutineSlot(const std::string& name, const std::string& headerText, bool& isNew) {
  isNew = true;
  const std::string upper = UpperName30(name);
  for (std::int32_t n = 1; n <= RoutineCount && n <= MaxRoutines; ++n) {
    TRoutineRecord* r = RoutineAt(n);
    if (r == nullptr || r->UpperName != upper) continue;
    if (r->CompiledMark != 0) {
      // Defined twice in one text: the second would silently replace the first.
      SetError(msg::NameExistingUseDifferent, name, r->OutputCount == 0 ? "Function" : "Procedure");
      return 0;
    }
    // Name and complete header text must both agree. With a changed header, or a record from a
    // library, the old record is disposed of and its number used again.
    if (r->HeaderText == headerText && r->FromLibrary == 0) {
      isNew = false;
      return n;
    }
    DisposeRoutine(n);
    return n;
  }
  if (RoutineCount >= MaxRoutines) {
    ErrorNumber = msg::NoMoreFunctionsProcedures;
    return 0;
  }
  // The count already includes the new slot while its entry is still empty, so loops over the
  // table must allow for null until CompileHeader has filled it.
  return ++RoutineCount;
}

// Counts the elements a range stands for by writing out the first range and recursing into the
// next. With ranges 1 to 2 and 1 to 3 in one name, each of the 2 elements yields 3, giving 6. An
// upper bound below the lower one gives 0.
std::int32_t CountRangeElements(const std::string& name, std::size_t mark) {
  std::size_t start = mark;
  while (start > 0 && name[start - 1] != '[' && name[start - 1] != ArgumentSeparator) --start;
  if (start == 0) {
    ErrorNumber = msg::NumberInputOutputVariables;
    return 0;
  }
  std::size_t end = mark + 1;
  while (end < name.size() && name[end] != ']' && name[end] != ArgumentSeparator) ++end;
  // Nine digits at most keep the value below the 32-bit limit, so std::stoi cannot overflow. A
  // sign is not a digit, so negative bounds are refused.
  auto readInteger = [](const std::string& text, bool& ok) -> std::int32_t {
    ok = !text.empty() && text.size() <= 9 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return ok ? std::stoi(text) : 0;
  };
  bool ok = false;
  const std::int32_t low = readInteger(name.substr(start, mark - start), ok);
  if (!ok) {
    ErrorNumber = msg::NumberInputOutputVariables;
    return 0;
  }
  std::int32_t high = readInteger(name.substr(mark + 1, end - mark - 1), ok);
  // A variable upper bound counts as DefaultArraySize, the same value SizeVariableRanges writes
  // into the header, so this count matches the locals created.
  if (!ok) high = DefaultArraySize;
  // Tested before the loop, so a huge range is refused at once rather than written out element by
  // element. From 1 to MaxRangeElements still passes; from 0 to MaxRangeElements does not.
  if (high - low >= static_cast<std::int32_t>(MaxRangeElements)) {
    ErrorNumber = msg::NumberInputOutputVariables;
    return 0;
  }
  std::int32_t count = 0;
  const std::string head = name.substr(0, start);
  const std::string tail = end < name.size() ? name.substr(end) : std::string();
  for (std::int32_t k = low; k <= high && ErrorNumber == 0; ++k) {
    const std::string element = head + std::to_string(k) + tail;
    const std::size_t next = element.find(RangeMarkChar);
    count += next == std::string::npos ? 1 : CountRangeElements(element, next);
    if (count > static_cast<std::int32_t>(MaxRangeElements)) {
      ErrorNumber = msg::NumberInputOutputVariables;
      return 0;
    }
  }
  return count;
}

// Builds the array of locals in list order and a hash by name. Both hold plain pointers into the
// list, so the index must be rebuilt when locals are added or removed.
void BuildLocalIndex(TRoutineRecord& routine) {
  std::int32_t n = 0;
  for (const TLocalVariable* l = routine.FirstLocal.get(); l != nullptr; l = l->Next.get()) ++n;
  try {
    routine.LocalArray.assign(static_cast<std::size_t>(n), nullptr);
    // Position 0 is not used and positions 1 to 4n+1 are, so at most about a quarter is filled: 3
    // locals give 14 entries and a LocalHashSize of 13.
    routine.LocalHash.assign(static_cast<std::size_t>(4 * n + 2), nullptr);
  } catch (const std::bad_alloc&) {
    // Arrays and counts are reset together, so no count refers to entries that do not exist.
    routine.LocalArray.clear();
    routine.LocalHash.clear();
    routine.LocalCount = 0;
    routine.LocalHashSize = 0;
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return;
  }
  routine.LocalCount = n;
  routine.LocalHashSize = 4 * n + 1;
  routine.UsesCommon = 0;
  std::int32_t k = 0;
  for (TLocalVariable* l = routine.FirstLocal.get(); l != nullptr; l = l->Next.get(), ++k) {
    routine.LocalArray[static_cast<std::size_t>(k)] = l;
    if (l->Link < 0) routine.UsesCommon = 1;
  }
  // The hash is filled through the lookup of the routine's table entry.
  std::int32_t number = 0;
  for (std::int32_t r = 1; r <= RoutineCount && r <= MaxRoutines; ++r)
    if (RoutineAt(r) == &routine) number = r;
  // A record outside the table keeps its array but gets an empty hash, because the lookup works by
  // routine number.
  if (number == 0) return;
  for (TLocalVariable* l = routine.FirstLocal.get(); l != nullptr; l = l->Next.get()) {
    const std::int32_t h = FindLocalVariable(l->UpperName, number);
    if (h >= 1 && h <= routine.LocalHashSize) routine.LocalHash[static_cast<std::size_t>(h)] = l;
  }
}

// True for "END", "10: END" and END followed directly by "{". "ENDIF" fails on its fourth
// character.
bool IsEndStatement(const std::string& statement) {
  // Only a statement with a colon can carry a label; the first four characters after it decide.
  std::string_view rest = TrimBlanksView(statement);
  // Declared outside the block because rest may become a view into unlabelled and is read until
  // the return.
  std::string label, unlabelled;
  if (rest.find(':') != std::string_view::npos) {
    unlabelled = SplitLeadingLabel(std::string(rest), label);
    rest = unlabelled;
  }
  if (rest.size() < 3 || UpperChar1252(rest[0]) != 'E' || UpperChar1252(rest[1]) != 'N' || UpperChar1252(rest[2]) != 'D')
    return false;
  return rest.size() == 3 || rest[3] == ' ' || rest[3] == '{';
}

// Run before a compile: CheckRoutineNameClash reads the -1 as "not met yet". CompiledMark is not
// touched here.
void ResetRoutineCompileState() {
  for (std::int32_t n = 1; n <= RoutineCount && n <= MaxRoutines; ++n)
    if (TRoutineRecord* r = RoutineAt(n)) {
      r->CallSnapshot.reset();
      r->HeaderPositions[2] = -1;
    }
}

// Drops the routines whose definition is gone from the text; those from libraries stay. The rest
// close ranks: if 2 of 4 goes, 3 becomes 2 and 4 becomes 3, and the locals' RoutineNo follows.
// Pointers to locals survive, as only ownership of the record moves.
void DisposeRoutinesNotMet() {
  bool any = false;
  for (std::int32_t n = 1; n <= RoutineCount && n <= MaxRoutines; ++n) {
    const TRoutineRecord* r = RoutineAt(n);
    if (r != nullptr && r->FromLibrary == 0 && r->CompiledMark == 0) {
      DisposeRoutine(n);
      any = true;
    }
  }
  if (!any) return;
  // Pack the table; calls find a moved routine by name at run time.
  std::int32_t count = 0;
  for (std::int32_t n = 1; n <= MaxRoutines; ++n) {
    std::unique_ptr<TRoutineRecord>& entry = RoutineTable[static_cast<std::size_t>(n)];
    if (!entry) continue;
    ++count;
    if (count != n) {
      RoutineTable[static_cast<std::size_t>(count)] = std::move(entry);
      for (TLocalVariable* l = RoutineTable[static_cast<std::size_t>(count)]->FirstLocal.get(); l != nullptr;
           l = l->Next.get())
        l->RoutineNo = count;
    }
  }
  RoutineCount = count;
}

// Follows the calls recorded in each routine's statements. An argument list whose Kind lies
// between 1 and the routine count names the called routine by that number; other kinds are
// ignored.
void CheckRoutineRecursion(TCompileState& state) {
  const std::int32_t count = std::min(RoutineCount, MaxRoutines);
  std::vector<std::vector<std::int32_t>> calls(static_cast<std::size_t>(count) + 1);
  for (std::int32_t n = 1; n <= count; ++n)
    if (const TRoutineRecord* r = RoutineAt(n))
      for (const TEquationRecord* s = r->FirstStatement.get(); s != nullptr; s = s->Next.get())
        for (const TArgumentList* list = s->Calls.get(); list != nullptr; list = list->Next.get())
          if (list->Kind >= 1 && list->Kind <= count) calls[static_cast<std::size_t>(n)].push_back(list->Kind);
  // Depth-first search without recursion: 0 unvisited, 1 on the path, 2 done.
  std::vector<std::uint8_t> visit(static_cast<std::size_t>(count) + 1, 0);
  for (std::int32_t start = 1; start <= count; ++start) {
    if (visit[static_cast<std::size_t>(start)] != 0) continue;
    std::vector<std::pair<std::int32_t, std::size_t>> path{{start, 0}};
    visit[static_cast<std::size_t>(start)] = 1;
    while (!path.empty()) {
      auto& [node, edge] = path.back();
      const std::vector<std::int32_t>& out = calls[static_cast<std::size_t>(node)];
      if (edge >= out.size()) {
        visit[static_cast<std::size_t>(node)] = 2;
        path.pop_back();
        continue;
      }
      // Copied, and edge advanced, before anything is pushed: emplace_back can reallocate path and
      // leave node and edge dangling.
      const std::int32_t next = out[edge++];
      // Meeting a routine still on the path closes a cycle, including a routine that calls itself.
      // A finished one (2) is skipped, so two routines may both call a third.
      if (visit[static_cast<std::size_t>(next)] == 1) {
        const TRoutineRecord* r = RoutineAt(next);
        if (r != nullptr) {
          // The error position is set to the header of the routine the cycle returns to.
          state.StatementPosition = r->HeaderPositions[0];
          state.StatementEnd = r->HeaderPositions[1];
        }
        ErrorNumber = msg::RecursionNotSupportedFunctions;
        return;
      }
      if (visit[static_cast<std::size_t>(next)] == 0) {
        visit[static_cast<std::size_t>(next)] = 1;
        path.emplace_back(next, 0);
      }
    }
  }
}

// ---- The dispatcher's entries ------------------------------------------------------------------------

void ParseFunctionHeader(std::string& statement, bool& handled, TCompileState& state) {
  // Only END (perhaps after a label) and FUNCTION statements are taken here.
  if (const std::string_view head = TrimBlanksView(statement);
      head.empty() || (UpperChar1252(head[0]) != 'E' && UpperChar1252(head[0]) != 'F' &&
                       head.find(':') == std::string_view::npos))
    return;
  const std::string trimmed = TrimBlanks(statement);
  // While a DUPLICATE loop is open, END is not taken here and handled stays as it was. The same
  // holds for an END inside a module.
  if (state.Work->DuplicateLoops.empty() && IsEndStatement(trimmed)) {
    if (state.CurrentRoutine != 0) {
      handled = true;
      CloseRoutine(trimmed, state);
    } else if (state.CurrentModuleIndex < 1) {
      handled = true;
      ErrorNumber = msg::ENDStatementClosesDuplicate;
    }
    return;
  }
  if (!BeginsWithWord(UpperText(trimmed.substr(0, 9)), "FUNCTION")) return;
  handled = true;
  if (state.CurrentRoutine >= 1) {
    ErrorNumber = msg::FunctionsProceduresModulesCannot;
    return;
  }
  if (state.MainEquationsStarted) {
    ErrorNumber = msg::FunctionsProceduresDefinedAbove;
    return;
  }
  // Loop and block state left by earlier statements must not reach the new body.
  state.RepeatCount = 0;
  state.Work->RepeatStack.clear();
  MatchNameCase(state, trimmed.substr(0, 8), "FUNCTION", state.StatementPosition, NameKindKeyword);
  // The name is assumed to start 9 characters in: the 8 letters of the keyword and one blank.
  if (CompileHeader(trimmed.substr(8), state.StatementPosition + 9, state) == nullptr) return;
  state.Work->IfBlockStack.clear();
  state.Work->IfBlockCount = 0;
}

void ParseProcedureHeader(std::string& statement, bool& handled, TCompileState& state) {
  if (const std::string_view head = TrimBlanksView(statement); head.empty() || UpperChar1252(head[0]) != 'P') return;
  const std::string trimmed = TrimBlanks(statement);
  if (!BeginsWithWord(UpperText(trimmed.substr(0, 10)), "PROCEDURE")) return;
  handled = true;
  if (state.CurrentRoutine > 0 || state.CurrentModuleIndex > 0) {
    ErrorNumber = msg::FunctionsProceduresModulesCannot;
    return;
  }
  if (state.MainEquationsStarted) {
    ErrorNumber = msg::FunctionsProceduresDefinedAbove;
    return;
  }
  MatchNameCase(state, trimmed.substr(0, 9), "PROCEDURE", state.StatementPosition, NameKindKeyword);
  std::string text = trimmed.substr(9);
  // The colon divides inputs from outputs. Only the copy of the outputs loses its blanks, so this
  // index remains valid in text.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    ErrorNumber = msg::ColonSeparatingInputsOutputs;
    return;
  }
  // Outputs: expanded (ranges count every element) and as written.
  std::string outputs = text.substr(colon + 1);
  std::erase(outputs, ' ');
  MarkRanges(outputs);
  std::int32_t expanded = 0, written = 0, brackets = 0;
  std::size_t bracketStart = 0;
  bool closed = false;
  // Separators inside brackets do not end an output. With a range 1 to 3 in X followed by Y, the
  // "]" adds 3 - 1 = 2 and the separator 1, then the ")" adds 1 for Y: 4 expanded, 2 written.
  for (std::size_t i = 0; i < outputs.size() && ErrorNumber == 0; ++i) {
    const char c = outputs[i];
    if (c == '[') {
      if (brackets++ == 0) bracketStart = i;
    } else if (c == ']') {
      if (--brackets == 0) {
        const std::string element = outputs.substr(0, i + 1);
        const std::size_t mark = element.find(RangeMarkChar, bracketStart);
        if (mark != std::string::npos) {
          // The element name from its start (after the previous separator).
          std::size_t from = element.rfind(ArgumentSeparator, bracketStart);
          from = from == std::string::npos ? 0 : from + 1;
          expanded += CountRangeElements(element.substr(from), mark - from) - 1;
        }
      }
    } else if (c == ArgumentSeparator && brackets == 0) {
      ++expanded;
      ++written;
    } else if (c == ')' && brackets == 0) {
      ++expanded;
      ++written;
      closed = true;
      break;
    }
  }
  if (ErrorNumber != 0) return;
  if (!closed) {
    ErrorNumber = msg::MissingDelimeter;
    return;
  }
  // With the colon turned into a separator, CompileHeader reads the outputs as further parameters
  // after the inputs.
  text[colon] = ArgumentSeparator;
  state.RepeatCount = 0;
  state.Work->RepeatStack.clear();
  TRoutineRecord* routine = CompileHeader(text, state.StatementPosition + 10, state);
  if (routine == nullptr) return;
  // A kept record already has its counts, and subtracting again would shrink ParameterCount. For
  // two plain inputs and the outputs X (1 to 3) and Y, ParameterCount drops from 6 to 2.
  if (routine->OutputCount == 0) {
    routine->OutputCount = expanded;
    routine->HeaderCounts = written;
    routine->InputCount = routine->ArgumentList->GroupCount - written;
    routine->ParameterCount -= expanded;
    routine->ColonPosition = static_cast<std::int32_t>(colon);
  }
  state.Work->IfBlockStack.clear();
  state.Work->IfBlockCount = 0;
}

}  // namespace qor
