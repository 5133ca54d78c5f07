// User FUNCTION and PROCEDURE calls at run time (token 208): the call's routine is found (by number,
// else by name), the supplied values are bound to the routine's input locals, and the body runs as
// assignments in source order with IF and GOTO, unless the inputs equal those of the last call, in which
// case the locals still hold its results. Every routine has one set of locals; a call that reaches a
// routine whose body is running is refused (message 38).
#pragma once

#include <cstdint>

#include "core/problem_model.h"
#include "solver/evaluator.h"

namespace qor {

// Installs the handler of token 208.
void InstallRoutineCallToken();

// The RoutineTable index of the call whose argument list is next in the run; -1 after message 379.
std::int32_t ResolveRoutineCall(TEvaluation& run, std::int64_t number, TArgumentList*& call);
// Message 186 when a supplied array is longer than its parameter; false then.
bool CheckArraySizes(const TRoutineRecord& routine, const TArgumentList& call);
// True when the call may be answered from the routine's current locals.
bool InputsUnchanged(const TRoutineRecord& routine);
// Copies every local into the routine's snapshot list.
void SaveCallSnapshot(TRoutineRecord& routine);
// Position, counted from the first output local, of the local that receives the k-th supplied output.
std::int32_t OutputLocalOffset(std::int32_t k, const TRoutineRecord& routine, const TArgumentList* call);
// Runs the routine's statements with its locals bound, as part of the solve of the context; stops at the
// first error.
void RunRoutineBody(std::int32_t number, TSolveContext& context);

}  // namespace qor
