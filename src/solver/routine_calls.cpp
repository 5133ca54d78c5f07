/*
 * Answers a call of a user routine met while an equation is evaluated. The token handler takes the
 * routine and output numbers off the value stack, finds the call's argument list, copies the
 * supplied values into the routine's own locals and pushes one result. The body runs only when
 * those values, or the main program's variables the routine reads, differ from the snapshot of the
 * last run; otherwise the result is read from the locals as they stand. The order therefore
 * matters: bind, compare with the snapshot, reset the other locals, run, save the snapshot.
 * Failures travel through the program-wide error state, which the body's loop tests before each
 * statement.
 */
#include "solver/routine_calls.h"

#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/text_helpers.h"
#include "core/variable_lookup.h"
#include "solver/table_tokens.h"
#include "solver/function_tokens.h"
#include "solver/math_tokens.h"
#include "solver/newton_solver.h"

namespace qor {

namespace {

using namespace tokens;

constexpr std::int32_t HelpFunction = 147;
constexpr std::int32_t HelpProcedure = 148;
constexpr std::int32_t HelpArraySize = 231;
// Statements run between two looks at the abort key and the time limit.
constexpr std::int64_t StatementsPerPoll = 4096;
// Calls of routines whose bodies are running at the same time (the solve context's CallDepth). Each
// level holds an evaluation's stacks on the machine stack, so a chain of routines each calling the next
// is cut off before it overflows.
constexpr std::int32_t MaxCallDepth = 40;

// Routines are numbered from 1. The number can come straight from a rounded stack word, so it is
// checked in 64 bits before it is used as an index; the result is also null for an empty slot of
// the table.
TRoutineRecord* RoutineAt(std::int64_t n) {
  if (n < 1 || n > RoutineCount || n > MaxRoutines) return nullptr;
  return RoutineTable[static_cast<std::size_t>(n)].get();
}

// The written name of a call against a routine's upper-case name.
bool SameName(const std::string& written, const std::string& upper) {
  // Only the written name is folded to upper case, so the second one must be in upper case
  // already. Equal lengths make the shared index valid for both.
  if (written.size() != upper.size()) return false;
  for (std::size_t i = 0; i < written.size(); ++i)
    if (UpperChar1252(written[i]) != upper[i]) return false;
  return true;
}

// The value a $COMMON local stands for.
Extended CommonValue(std::int32_t link) {
  // The link of such a local is the negated number of a main program variable: -7 reads variable
  // 7.
  const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(-link) : nullptr;
  return v != nullptr ? v->Value : NoValue;
}

// The argument group of the call that supplies header parameter i (1-based; outputs lie behind the
// output-number group).
std::int32_t SuppliedGroup(const TRoutineRecord& routine, std::int32_t i) {
  // With two inputs, parameters 1 and 2 are groups 1 and 2, group 3 holds the output number, and
  // parameter 3, the first output, is group 4.
  return i <= routine.InputCount ? i : i + 1;
}

// A group the call does not have counts as empty, so callers may ask for any group number.
std::int32_t GroupSize(const TArgumentList& list, std::int32_t group) {
  if (group < 1 || group > list.GroupCount || group > MaxArgumentGroups) return 0;
  return list.GroupSizes[static_cast<std::size_t>(group)];
}

// The name of header parameter i for message 186: "Array X" for a range, "Argument i" otherwise.
std::string ParameterTitle(const TRoutineRecord& routine, std::int32_t i) {
  const TArgumentList* formal = routine.ArgumentList.get();
  if (formal != nullptr) {
    std::int32_t seen = 0;
    for (std::int32_t e = 1; e <= formal->Count; ++e) {
      const std::int32_t mark = formal->Entries[e];
      // Negative entries are not counted as parameters. The i-th of the others decides the title:
      // a positive one is the number of a string whose text before the underscore is the array's
      // name, while 0 leads to the numbered title below.
      if (mark < 0 || ++seen != i) continue;
      if (mark > 0) {
        const std::string text = GetStringValue(mark);
        return "Array " + text.substr(0, text.find('_'));
      }
      break;
    }
  }
  return "Argument " + std::to_string(i);
}

void ReportUnsetResult(const TRoutineRecord& routine, const TLocalVariable* local) {
  if (routine.OutputCount == 0) {
    SetError(msg::ValueNotSetValue, local != nullptr ? local->Name : routine.Name);
    MessageHelpContext = HelpFunction;
  } else {
    SetError(msg::ValueNotSetProcedure, local != nullptr ? local->Name : std::string(), routine.Name);
    MessageHelpContext = HelpProcedure;
  }
}

// The token handler.
void UserRoutineToken(TEvaluation& run, std::int32_t) {
  const std::int32_t caller = run.Routine;
  if (!NeedWords(run, 1)) return;
  const std::int64_t number = RoundedWord(run.Real[static_cast<std::size_t>(run.RealTop)]);
  --run.RealTop;
  TArgumentList* call = nullptr;
  const std::int32_t k = ResolveRoutineCall(run, number, call);
  if (k < 0) return;
  TRoutineRecord& routine = *RoutineTable[static_cast<std::size_t>(k)];
  // This must come before any value is bound: the locals written further down are the ones the
  // running body is still using.
  if (routine.Active != 0) {
    ErrorNumber = msg::RecursionNotSupportedFunctions;
    return;
  }
  const bool procedure = routine.OutputCount > 0;
  std::int32_t p = 0;
  // The stack holds the values, then the output number, then the routine number on top, so the two
  // numbers come off in reverse order.
  if (procedure) {
    if (!NeedWords(run, 1)) return;
    p = static_cast<std::int32_t>(RoundedWord(run.Real[static_cast<std::size_t>(run.RealTop)]));
    --run.RealTop;
    if (p < 1 || p > routine.OutputCount) {
      ErrorNumber = msg::SyntaxErrorErrorOccur;
      return;
    }
  }

  // The values supplied: the input groups come first.
  const std::int32_t inputGroups = procedure && call->CallGroups > 0 ? call->CallGroups - 1 : call->GroupCount;
  std::int32_t supplied = 0;
  for (std::int32_t g = 1; g <= inputGroups; ++g) supplied += GroupSize(*call, g);
  if (!NeedWords(run, supplied)) return;
  // With RealTop at 7 and 3 values supplied, base is 4 and the values are Real[5] to Real[7].
  const std::int32_t base = run.RealTop - supplied;  // the first value is Real[base + 1]
  if (run.ComplexMode) {
    // A routine's statements run in real numbers: a complex value given to it is refused, not cut to its
    // real part.
    for (std::int32_t j = 1; j <= supplied; ++j) {
      const std::int32_t at = base + j;
      if (at > run.ImagTop || run.Imag[static_cast<std::size_t>(at)] == 0) continue;
      // The j-th value is sure to belong to the j-th parameter only when the counts agree;
      // otherwise the message just numbers the argument.
      const bool byParameter = supplied == routine.ParameterCount && j <= routine.InputCount;
      SetError(msg::EvaluatedRealNumbersCannot, (procedure ? "PROCEDURE " : "FUNCTION ") + routine.Name,
               byParameter ? ParameterTitle(routine, j) : "Argument " + std::to_string(j));
      return;
    }
  }
  // When the counts agree, value i goes to local i. Otherwise the values are placed group by
  // group, after the sizes are checked.
  const bool flat = supplied == routine.ParameterCount && (!procedure || call->CallOutputs == routine.OutputCount);
  if (flat) {
    for (std::int32_t i = 1; i <= routine.ParameterCount; ++i)
      if (TLocalVariable* local = LocalByLink(routine, i))
        local->Value = run.Real[static_cast<std::size_t>(base + i)];
  } else {
    if (!CheckArraySizes(routine, *call)) return;
    const TArgumentList* formal = routine.ArgumentList.get();
    std::int32_t next = 1, taken = 0;
    for (std::int32_t g = 1; g <= routine.InputCount; ++g) {
      const std::int32_t declared = formal != nullptr ? GroupSize(*formal, g) : 1;
      const std::int32_t given = g <= inputGroups ? GroupSize(*call, g) : 0;
      // The local's number advances by the declared size and the stack position by the size given,
      // so a short group does not shift the later ones. With two single inputs of which the first
      // is given nothing, local 1 gets NoValue and local 2 the first value on the stack.
      for (std::int32_t e = 0; e < declared; ++e, ++next)
        if (TLocalVariable* local = LocalByLink(routine, next))
          local->Value = e < given ? run.Real[static_cast<std::size_t>(base + taken + e + 1)] : NoValue;
      taken += given;
    }
  }
  run.RealTop = base;

  TModuleRecord* const unit = run.Context.Unit;
  TEquationRecord* problem = unit != nullptr ? unit->ProblemEquation : nullptr;
  // Compared after binding and before the reset below, which would wipe the results that an
  // unchanged call reads.
  const bool cached = InputsUnchanged(routine);
  if (!cached) {
    for (TLocalVariable* local = routine.FirstLocal.get(); local != nullptr; local = local->Next.get()) {
      // Parameters keep the values just bound. Locals linked to the main program are read afresh,
      // and the result, outputs and working locals become LocalUnset, by which a result the body
      // never assigned is recognised afterwards.
      if (local->Link < 0) {
        local->Value = CommonValue(local->Link);
      } else if (local->Link == 0 || local->Link > routine.ParameterCount) {
        local->Value = LocalUnset;
      }
    }
    TSolveContext& context = run.Context;
    // Tested before the count goes up: at depth 39 the call still runs, as the 40th body, and at
    // 40 it is refused. A call answered from the locals needs no level.
    if (context.CallDepth >= MaxCallDepth) {
      MessageText = "Functions and procedures call one another more than " + std::to_string(MaxCallDepth) +
                    " levels deep.";
      ErrorNumber = msg::TextInMessageText;
      return;
    }
    ++routine.CallCount;
    // The mark and the depth are raised and lowered as a pair around the run. An error makes
    // RunRoutineBody return normally, so both are undone then too; a return added in between would
    // leave the routine refused as running.
    routine.Active = 1;
    ++context.CallDepth;
    RunRoutineBody(k, context);
    --context.CallDepth;
    routine.Active = 0;
  }
  routine.CacheHit = cached ? 1 : 0;

  // The result.
  Extended value = NoValue;
  if (!procedure) {
    const TLocalVariable* result = LocalByLink(routine, 0);
    value = result != nullptr ? result->Value : LocalUnset;
    if (value == LocalUnset && NoError()) ReportUnsetResult(routine, result);
  } else {
    // Outputs are the locals behind the parameters. With 3 parameters and values that line up,
    // output 2 has offset 1 and so link 5.
    const std::int32_t offset = flat ? p - 1 : OutputLocalOffset(p, routine, call) - 1;
    const TLocalVariable* output = LocalByLink(routine, routine.ParameterCount + 1 + offset);
    value = output != nullptr ? output->Value : LocalUnset;
    if (value == LocalUnset && NoError()) ReportUnsetResult(routine, output);
  }
  if (!cached) SaveCallSnapshot(routine);
  // Put back only when no error stands; after an error the unit keeps whatever equation was set
  // during the run.
  if (NoError() && unit != nullptr) unit->ProblemEquation = problem;
  if (run.EndAtOnce) return;
  if (!run.PushReal(value)) {
    run.EndAtOnce = true;
    return;
  }
  if (caller == 0) run.SetRealResult();
}

}  // namespace

// Argument lists are taken in list order, skipping those whose Kind is not positive, and the
// cursor moves past the one taken. Call tokens must therefore be met in the same order as their
// lists. The number is only a first guess, accepted when the name at that place agrees.
std::int32_t ResolveRoutineCall(TEvaluation& run, std::int64_t number, TArgumentList*& call) {
  call = run.CallCursor;
  while (call != nullptr && call->Kind <= 0) call = call->Next.get();
  if (call == nullptr) {
    SetError(msg::ReferencesFunctionProcedureNot, "");
    return -1;
  }
  run.CallCursor = call->Next.get();
  if (const TRoutineRecord* r = RoutineAt(number); r != nullptr && SameName(call->Name, r->UpperName))
    return static_cast<std::int32_t>(number);
  // The routine table changed since the equation was compiled: the equation is compiled again at the
  // next compile, and the routine is looked up by name.
  if (run.Equation != nullptr) run.Equation->Text.clear();
  for (std::int32_t n = 1; n <= RoutineCount && n <= MaxRoutines; ++n) {
    const TRoutineRecord* r = RoutineTable[static_cast<std::size_t>(n)].get();
    if (r != nullptr && SameName(call->Name, r->UpperName)) {
      // The number found is at least 1, so the list still counts as a call when it is scanned
      // again.
      call->Kind = n;
      return n;
    }
  }
  SetError(msg::ReferencesFunctionProcedureNot, call->Name);
  return -1;
}

bool CheckArraySizes(const TRoutineRecord& routine, const TArgumentList& call) {
  const TArgumentList* formal = routine.ArgumentList.get();
  const std::int32_t parameters = routine.InputCount + routine.HeaderCounts;
  for (std::int32_t i = 1; i <= parameters; ++i) {
    // Without a formal list each parameter has size 1. For an array of 3, only 3 values pass: 2
    // are refused here and 4 below. A single parameter given nothing passes, and an input then
    // gets NoValue when bound.
    const std::int32_t declared = formal != nullptr ? GroupSize(*formal, i) : 1;
    const std::int32_t given = GroupSize(call, SuppliedGroup(routine, i));
    if (given < declared && declared > 1) {
      // An array given fewer values than it holds would leave its last elements unset.
      SetError(msg::CallGivesValuesHolds, (routine.OutputCount == 0 ? "FUNCTION " : "PROCEDURE ") + routine.Name,
               std::to_string(given), ParameterTitle(routine, i), std::to_string(declared));
      MessageHelpContext = HelpArraySize;
      return false;
    }
    if (given <= declared) continue;
    SetError(msg::MaximumElementsButSupplied, ParameterTitle(routine, i),
             (routine.OutputCount == 0 ? "FUNCTION " : "PROCEDURE ") + routine.Name, std::to_string(declared),
             std::to_string(given));
    MessageHelpContext = HelpArraySize;
    return false;
  }
  return true;
}

bool InputsUnchanged(const TRoutineRecord& routine) {
  if (routine.UsesTableRun != 0 || !routine.CallSnapshot || !routine.FirstLocal) return false;
  // Both lists are walked in step from their second entry.
  const TLocalVariable* local = routine.FirstLocal->Next.get();
  const TLocalVariable* saved = routine.CallSnapshot->Next.get();
  for (; local != nullptr && saved != nullptr; local = local->Next.get(), saved = saved->Next.get()) {
    // The bound parameters are compared with the saved ones here. For a local linked to the main
    // program, the test below also compares the variable's present value with the saved one, since
    // the local itself is refreshed only when the body runs.
    if (local->Link <= routine.ParameterCount && local->Value != saved->Value) return false;
    if (saved->Link < 0) {
      const std::int32_t n = -saved->Link;
      if (MainModule != nullptr && n <= MainModule->VariableCount && CommonValue(saved->Link) != saved->Value)
        return false;
    }
  }
  // Lists of different length mean the routine's locals are no longer those of the snapshot.
  return local == nullptr && saved == nullptr;
}

void SaveCallSnapshot(TRoutineRecord& routine) {
  // The slot is the pointer that owns the next copy, so existing entries are refilled in place,
  // missing ones are appended, and the reset at the end drops those left over from a longer list.
  std::unique_ptr<TLocalVariable>* slot = &routine.CallSnapshot;
  for (const TLocalVariable* local = routine.FirstLocal.get(); local != nullptr; local = local->Next.get()) {
    if (!*slot) {
      *slot = std::make_unique<TLocalVariable>(*local);
    } else {
      TLocalVariable& copy = **slot;
      copy.Value = local->Value;
      copy.Link = local->Link;
      if (copy.Name != local->Name) {
        copy.Name = local->Name;
        copy.UpperName = local->UpperName;
      }
      copy.IsString = local->IsString;
    }
    slot = &(*slot)->Next;
  }
  slot->reset();
}

// Walks the output groups, summing supplied and declared sizes, until the k-th value falls inside
// one. With declared sizes 1 and 3 and supplied sizes 0 and 3, k = 2 passes the empty first group
// and gives 1 + 2 = 3, the third output local. Without a formal list, or beyond the supplied
// groups, k itself is returned.
std::int32_t OutputLocalOffset(std::int32_t k, const TRoutineRecord& routine, const TArgumentList* call) {
  const TArgumentList* formal = routine.ArgumentList.get();
  if (call == nullptr || formal == nullptr) return k;
  std::int32_t suppliedSum = 0, declaredSum = 0;
  for (std::int32_t i = 1; i <= routine.HeaderCounts; ++i) {
    const std::int32_t given = GroupSize(*call, SuppliedGroup(routine, routine.InputCount + i));
    if (suppliedSum + given >= k) return declaredSum + (k - suppliedSum);
    suppliedSum += given;
    declaredSum += GroupSize(*formal, routine.InputCount + i);
  }
  return k;
}

void RunRoutineBody(std::int32_t number, TSolveContext& context) {
  TRoutineRecord* routine = RoutineAt(number);
  if (routine == nullptr) return;
  std::int64_t steps = 0;
  for (TEquationRecord* s = routine->FirstStatement.get(); s != nullptr && NoError();) {
    // Jumps and empty statements are counted too, so a loop made only of GOTOs still reaches the
    // check.
    if (++steps % StatementsPerPoll == 0) {
      CheckAbort();
      if (AbortRequested) {
        if (NoError()) ErrorNumber = msg::CalculationsCancelledUser;
        break;
      }
      if (context.ElapsedSeconds() > StopCriteria.MaxElapsedTime) {
        ErrorNumber = msg::MaximumTimeSpecifiedStop;
        break;
      }
    }
    // Bounded by both the recorded count and the slots present, which keeps the reads of Code[1]
    // and Code[2] inside the array.
    const std::int32_t count = s->CodeCount < s->Code.Slots() ? s->CodeCount : s->Code.Slots();
    if (count == 0) {
      s = s->Next.get();
      continue;
    }
    // A GOTO is followed without being evaluated; its target stands in IfTrue, and Code[2] serves
    // only the message.
    if (s->Code[1] == CodeGoto) {
      TEquationRecord* target = s->JumpTargets ? s->JumpTargets->IfTrue : nullptr;
      if (target == nullptr) {
        SetError(msg::LabelNotFound, count >= 2 ? std::to_string(s->Code[2]) : std::string());
        break;
      }
      s = target;
      continue;
    }
    const Extended v = EvaluateEquation(s, number, context);
    if (HasError()) break;
    if (s->JumpTargets && s->JumpTargets->Condition != 0) {
      // A condition that gives 1 takes IfTrue and one that gives 0 takes IfFalse. A branch without
      // a target ends the body, as the loop stops at null.
      s = v > 0.9L ? s->JumpTargets->IfTrue : s->JumpTargets->IfFalse;
      continue;
    }
    std::int32_t target = 0;
    // The target is a local named in the code, a local determined at run time, or else a table
    // cell. LastRightSide must be stored before the next statement is evaluated, which replaces
    // it.
    if (s->Code[1] == CodeLocal && count >= 2) {
      if (TLocalVariable* local = LocalByLink(*routine, s->Code[2])) local->Value = context.LastRightSide;
    } else if (RunTimeTarget(*s, target)) {
      if (TLocalVariable* local = LocalByLink(*routine, target)) local->Value = context.LastRightSide;
    } else {
      AssignLookupCell(*s, number, context.Unit, context.LastRightSide);
      if (HasError()) break;
    }
    // A successor named in the jump record goes before the next statement in source order.
    s = s->JumpTargets && s->JumpTargets->Successor != nullptr ? s->JumpTargets->Successor : s->Next.get();
  }
}

void InstallRoutineCallToken() { SetTokenHandler(TokenUserFunction, UserRoutineToken); }

}  // namespace qor
