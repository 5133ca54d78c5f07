// The Min/Max methods for 2 to 10 independent variables: DirectSearch, a direction-set method that needs
// only objective values, and VariableMetricSearch, a quasi-Newton method with a central-difference
// gradient and a BFGS update of an inverse-Hessian estimate. Both move along SearchDirection from
// SearchBase with one line search (LineMinimize: BracketMinimum, then QuadraticSearch), keep every trial
// point inside the independent variables' limits (LimitStep) and end with the model solved at the best
// point found, whatever stopped them.
#pragma once

#include "core/extended.h"
#include "solver/minmax.h"

namespace qor {

void DirectSearch(TMinMaxSearch& s);
void VariableMetricSearch(TMinMaxSearch& s);

// Minimises along SearchDirection from SearchBase; f is the value found. A zero direction sets 51.
// Afterwards SearchDirection is the step taken and SearchBase the new base point.
void LineMinimize(TMinMaxSearch& s, Extended& f);
// Brackets a minimum of t -> EvaluateObjective(t) from First and Second; afterwards First and Second
// are the ends and Third the start of QuadraticSearch.
void BracketMinimum(TMinMaxSearch& s, TSearchRecord& r);
// t shortened so that the point SearchBase + t x SearchDirection crosses no limit of the first
// independent variable (in their order) whose limit it would cross.
Extended LimitStep(const TMinMaxSearch& s, Extended t);
// The central-difference gradient of the internal objective at SearchBase (entries 1..n).
// The central-difference gradient at SearchBase; lowest, when given, receives the lowest internal value of
// the trial points (NoValue when none was solved).
void ObjectiveGradient(TMinMaxSearch& s, TSearchVector& g, Extended* lowest = nullptr);
// The trial value of a variable whose base value is v: (1 + step) v, or step when v is 0, kept just
// inside the limits.
Extended RelativeTrialPoint(Extended step, Extended v, Extended lower, Extended upper);
void ResetInverseHessian(TMinMaxSearch& s, std::int32_t& iteration);

}  // namespace qor
