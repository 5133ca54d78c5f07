// Whether an equation whose residual meets the stop criteria holds there, or holds only because rounding
// lost one of its terms next to the others ((x + 1) - x = 0 far out, where the 1 is below the last digit
// of x) or because its scale grew while its residual stayed (x = x + 1 at x = 1E9: a residual of -1 is
// small against 1E9). The one-unknown pass and the Newton blocks refuse such a point with message 55 (19
// for a block of several equations), unless the residual evaluated with each operation's rounding carried
// has a root that a search on it reaches (x + 1E20 = 1E20 + 5 at 5), which is taken instead; an equation
// met at its guess, or met by its own shape (round(x) = 3), or with a root among large terms (x - 1E20 = 0)
// is not refused.
//
// The rounding of a residual is measured three ways, the largest counting: by evaluating it again with
// the floating-point unit rounding upward and downward instead of to nearest (where every operation is
// exact the three agree; where a term is lost in an addition the directed roundings keep a last digit of
// it; this reaches inside every function, procedure and unit conversion the equation calls); by
// evaluating it with each operation's rounding error carried along (which keeps the 1 and the 2 of
// (x + 1) - (x + 2), lost alike in every rounding); and by the last digit of its two sides.
//
// The carried evaluation knows the arithmetic operators and the one-argument functions, and follows the
// calls of user routines: a FUNCTION or PROCEDURE body runs statement by statement (assignments, IF and
// GOTO, as the evaluator runs them) with its locals carried, and the output of a SUBPROGRAM, solved by the
// evaluator, is corrected by one Newton step on the unit's equations evaluated so at its solution (the
// inputs' carried digits given to them), so that a term lost inside a routine counts as one lost in the
// main program. Any other call (a property function, a built-in of several arguments, a lookup, a table
// reference, a routine given arrays or assigning table cells, a body running more than 20,000
// statements) it has the evaluator run and takes the value as exact but for its own last unit, so an
// equation holding such a call is judged and solved like one of plain arithmetic. A code that jumps (a
// sum over an index) and complex mode are not evaluated so.
#pragma once

#include <cstdint>
#include <vector>

#include "core/extended.h"
#include "core/problem_model.h"
#include "solver/solve_context.h"

namespace qor {

// The residual of equation e at the current values, evaluated to nearest (nearest), and its rounding
// (noise, measured as above; 0 when the evaluation is exact).
// False after an error of one of those evaluations; the error and the warnings those evaluations added are
// cleared, and the equation's residual is evaluated again to nearest at the end, as the caller had it.
bool ResidualRounding(TEquationRecord* e, TSolveContext& context, Extended& nearest, Extended& noise);

// Equation e meets the stop criteria at the current values but has no root there: its residual does not
// follow any of the variables vars (a move of each by a millionth of its value, inside its limits, changes
// the residual by no more than 16 times its rounding) and a residual that did not meet the stop criteria
// at another point of the search (evidence, the smallest magnitude seen; negative: none) is no larger than
// what rounding loses here (a thousand times the rounding) plus the residual here (which then met
// the stop criteria only because their scale grew). With
// probeSmaller, when the search gave no evidence, the variable vars[0] is also tried at values a thousand,
// a million, ... times smaller (an equation met at a guess far out, x = x + 1 from x = 1E25). Where the
// residual does not follow the variables, an equation of arithmetic and one-argument functions is judged
// first by its residual evaluated with each operation's rounding carried along: 0 within that evaluation's
// rounding (itself far below every constant and value of the equation), it holds (an identity); not met
// against the largest of its terms that read the variables, it has no root here (sin(x) + 1E20 =
// 1E20 + 0.5). A single variable alone on one side, read nowhere else, always has its root where the
// other side puts it. The values are left as they were, and the equation's residual is evaluated again
// at them.
bool MetWithoutRoot(TModuleRecord& m, TEquationRecord* e, const std::vector<std::int32_t>& vars, Extended evidence,
                    TSolveContext& context, bool probeSmaller);

// Equation e, of arithmetic and one-argument functions, meets the stop criteria at the current values only
// because rounding lost a term it needs: evaluated with what rounding takes from each operation carried
// along, its residual is not met against the largest of its terms that read the variables vars (the x
// and the y of x + 1E20 = y + 1E20 + 5 at x = 6.5, y = -3.5, where it is 5), and it follows none of them
// (as MetWithoutRoot). False for an equation that cannot be evaluated so. The values are left as they
// were, and the equation's residual is evaluated again at them.
bool TermLostWithoutRoot(TModuleRecord& m, TEquationRecord* e, const std::vector<std::int32_t>& vars,
                         TSolveContext& context);

// Equation e, of arithmetic and one-argument functions, has no root in variable n: evaluated with what
// rounding takes from each operation carried along, its residual is one value, far from 0 against that
// evaluation's own rounding (itself far below every constant and value of the equation), at the guess, at
// values away from it (1E10*x - 1E10*(x - 1E-10) = 2 is -1 everywhere) and, where that evaluation can tell,
// far out on both sides (abs(x + 5000) - x = 5002 is -2 only above -5000). The value of n is left as it was.
bool UnmetAtEveryValue(TModuleRecord& m, TEquationRecord* e, std::int32_t n, TSolveContext& context);

// Equation e's residual at the current values lies within the rounding of its own terms: evaluated with
// what rounding takes from each operation carried along, it is no larger than a few times what a change
// of each variable it reads by its last unit makes of it (T[i-1] - 2*T[i] + T[i+1] = 1E-12*(T[i]^4 - 300^4)
// where the T are 300 to the last digit: its right side is far below what the values of the left side
// can resolve). An equation whose residual does not follow its variables is never met so ((x + 1E-20) - x
// = 2E-20 has a residual of -1E-20 wherever x is). False for an equation that cannot be evaluated so. The
// values are left as they were.
// within: the solve the check is part of (its table run), nil for none.
bool MetWithinItsRounding(TModuleRecord& m, const TEquationRecord& e, const TSolveContext* within = nullptr);

// Equation e, of arithmetic and one-argument functions, evaluated with what rounding takes from each
// operation carried along, is not met at the current values against the largest of its terms that read
// the variables vars (nor is it 0 within that evaluation's own rounding). False for an equation that cannot
// be evaluated so.
bool CarriedResidualUnmet(TModuleRecord& m, const TEquationRecord& e, const std::vector<std::int32_t>& vars,
                          const TSolveContext* within = nullptr);

// Searches for a root of equation e, of arithmetic and one-argument functions, in variable n on its
// residual evaluated with what rounding takes from each operation carried along (Newton steps with the
// slope from a difference of such residuals, halved until the residual shrinks), from the variable's
// guess and within its limits: x + 1E20 = 1E20 + 5 has its root at 5 although at every value the
// residual rounded to nearest is 0. It is the block search below for one row, started at the guess.
// True when the search ends at a point whose carried residual is met against what n makes of it (or is 0
// within that evaluation's own rounding); the variable then holds that point, else its value as it was.
// The equation's residual is evaluated again at the end.
bool SolveOnCarriedResidual(TModuleRecord& m, TEquationRecord* e, std::int32_t n, TSolveContext& context);

// The same search for a block: the equations rows in the variables columns, Newton steps on their carried
// residuals with the matrix from differences of them, each step halved until the sum of their squares
// shrinks (x + 1E20 = y + 1E20 + 5 with x + y = 3 has its root at 4, -1). An equation that cannot be
// evaluated so is evaluated as usual and met against its right side, but one at least must be. A carried
// row is met where its residual is 0 within that evaluation's rounding or small against what the
// variables make of it (the sum of its slopes times their values): terms that cancel whatever the
// variables are ((x + 1E-20) - x = 2E-20) meet no other right side than their own. False when none can be
// carried, or the search ends where a row is unmet; the variables then keep their values. The equations'
// residuals are evaluated again at the end.
bool SolveBlockOnCarriedResiduals(TModuleRecord& m, const std::vector<TEquationRecord*>& rows,
                                  const std::vector<std::int32_t>& columns, TSolveContext& context);

// The variables of the unit that equation e's code reads (each once, in the order of their first word).
std::vector<std::int32_t> VariablesReadBy(const TEquationRecord& e);

}  // namespace qor
