// Run-time handlers of the mathematical, string and unit-system tokens that the evaluator computes
// itself: the one-argument functions 225..240 (real and complex mode), MIN/MAX/AVERAGE and list sums
// (233), array elements with subscripts known only at run time (234), the one-, two- and three-argument
// families 247, 249 and 250, and UnitSystem (248).
//
// The table and integral functions that belong to other units are reached through the sources below;
// while none is installed they fail with the message a missing table gives.
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"
#include "core/problem_model.h"
#include "solver/solve_context.h"

namespace qor {

// Installs the handlers of this unit in the evaluator's dispatch table (called by the evaluator once,
// before its first run).
void InstallMathTokens();

// NLOOKUPROWS: the row count of the lookup table or file of that (trimmed, upper-case) name, asked by a
// statement of routine (0: an equation of the program unit given). Returns false with ErrorNumber set (354 when
// no table or file has the name) when it cannot answer. Unset: every name gives message 354.
using TLookupRowCountSource = bool (*)(const std::string& upperName, std::int32_t routine, const TModuleRecord* unit,
                                       Extended& rows);
void SetLookupRowCountSource(TLookupRowCountSource source);

// INTEGRALVALUE(t, 'x'): the value of main-program variable `variable` at the integration-variable value
// t, read from the Integral table. Returns false with ErrorNumber set (608, 609 or 610) when it cannot
// answer. Unset: message 608 (there is no Integral table). The context is that of the run's solve.
using TIntegralValueSource = bool (*)(const TSolveContext& context, Extended t, std::int32_t variable, Extended& value);
void SetIntegralValueSource(TIntegralValueSource source);

// The run-time target of a routine statement: the local that an array element with subscripts known only
// at run time stands for (token 234), kept in the equation's EvalScratch (0 = none). The routine loop
// reads it when the statement assigns to such an element.
void SetRunTimeTarget(TEquationRecord& equation, std::int32_t localLink);
// True and the local's link (negative for a $COMMON variable) when a target is set.
bool RunTimeTarget(const TEquationRecord& equation, std::int32_t& localLink);

}  // namespace qor
