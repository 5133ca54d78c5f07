// Numerical tools of the Newton block solver: the residual of one equation with floating-point faults
// turned into messages, clamping to limits, numerical partial derivatives, the sparse Jacobian of the
// current block and its sparse LU factorisation (threshold pivoting, rows chosen by their counts) with
// the triangular solves. Everything works on the occurrence lists of a unit's current range
// (RangeFirst..RangeLast); fill-in nodes made by the factorisation stay in the lists for the next
// iterations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/extended.h"
#include "core/problem_model.h"
#include "solver/solve_context.h"

namespace qor {

struct TSlotCode;
class TSlotCodes;

// EvaluateEquation with the floating-point status flags examined afterwards: an invalid operation gives
// message 317, a division by zero 318, an overflow 319, and the result 1.0. Errors the evaluator reports
// itself pass through unchanged. The evaluation belongs to the solve of the context.
Extended EvaluateResidual(TEquationRecord* equation, std::int32_t routine, TSolveContext& context);
// The same for an evaluation that no solve encloses, with a context of its own, for the equations of unit.
Extended EvaluateResidual(TEquationRecord* equation, std::int32_t routine, TModuleRecord* unit);
// The same for routine 0 with the equation's slot code (evaluator_slots.h; nil: none), the evaluation
// made through it where it applies.
Extended EvaluateResidual(TEquationRecord* equation, const TSlotCode* code, TSolveContext& context);

// Puts the trial value x of variable n inside its limits (1E-100 inside when it was outside; the limits
// follow their limit variables first). clamped tells whether x was moved.
void ClampToLimits(TModuleRecord& m, std::int32_t n, Extended& x, bool& clamped);
// The same for the unit's variable record v; in line, as every Newton step takes it for every variable.
inline void ClampToLimits(TModuleRecord& m, TVariableInfo& v, Extended& x, bool& clamped) {
  clamped = false;
  if (v.IsString != 0) return;
  if (v.LowerVar > 0)
    if (const TVariableInfo* lower = m.Variable(v.LowerVar)) v.Lower = lower->Value;
  if (v.UpperVar > 0)
    if (const TVariableInfo* upper = m.Variable(v.UpperVar)) v.Upper = upper->Value;
  if (x < v.Lower) {
    x = v.Lower + 1E-100L;
    clamped = true;
  } else if (x > v.Upper) {
    x = v.Upper - 1E-100L;
    clamped = true;
  }
}
// The variable's value sits on its lower or upper limit (where ClampToLimits puts a value beyond it).
bool AtLimit(const TVariableInfo& v);

// The partial derivative of the equation's residual with respect to variable n by a one-sided
// difference from the equation's stored Residual. -999 after an evaluation error (which stays set).
// Without a unit, the variable is one of the context's unit.
// With code, the equation's slot code, the evaluations are made through it.
Extended NumericalDerivative(TModuleRecord& m, std::int32_t n, TEquationRecord* equation, TSolveContext& context,
                             const TSlotCode* code = nullptr);
Extended NumericalDerivative(std::int32_t n, TEquationRecord* equation, TSolveContext& context);

// The trial values of the variables that BuildJacobian keeps while it runs, by variable, held from one
// Jacobian of a block to the next so that its storage is taken once for the block's solve (each call
// marks the entries it makes with a number of its own, so nothing is cleared between calls).
class TJacobianTrials {
 public:
  struct TTrial {
    Extended Value, Step;  // read only when Ok
    bool Ok;
  };
  // Storage for count variables, every entry unmarked; false without memory (the trials are then made
  // at each node).
  bool Reserve(std::size_t count);
  std::size_t Size() const { return size_; }
  // A number no entry is marked with yet.
  std::uint32_t NextMark();
  std::uint32_t* Marks() { return marks_.get(); }
  TTrial* Trials() { return trials_.get(); }

 private:
  std::unique_ptr<std::uint32_t[]> marks_;
  std::unique_ptr<TTrial[]> trials_;
  std::size_t size_ = 0;
  std::uint32_t mark_ = 0;
};

// Fills the Derivative of every node of the rows of the unit's current range (fill-in nodes get 0); the
// evaluations belong to the solve of the context. With codes, the slot codes of the rows (entry i for row
// RangeFirst + i), a row's runs are made through its code where the code was made from the row's equation.
// With trials, the storage of the trial values is that one (else the call takes its own).
void BuildJacobian(TModuleRecord& m, TSolveContext& context, const TSlotCodes* codes = nullptr,
                   TJacobianTrials* trials = nullptr);

// Factorises the unit's current range and replaces v (indexed by position, entries RangeFirst..RangeLast) by
// the solution of J x = v, indexed by column position. The row and column order of the lists is the
// same afterwards. Sets ErrorNumber 19 (or 55 for a single row) for a singular block, 75 without memory.
// block is the block's number, named by the nearly-singular warning; lastPivot gets the magnitude of the
// last pivot of the factorisation (0 when none was taken) and stays as it was when nothing was factorised.
void SolveLinearBlock(TModuleRecord& m, Extended* v, std::int32_t block, Extended& lastPivot);

void Reciprocal(Extended& x);

// Uniform pseudo-random numbers in [0, 1) for the random restarts; the sequence starts again from the
// seed. The program seeds it once at start.
Extended UniformRandom();
void SeedSolverRandom(std::uint64_t seed);
// The generator of RANDOM: seeded from the clock at start, so each run of the program draws its own
// sequence; SeedFunctionRandom repeats a sequence from a given seed.
Extended FunctionRandom();
void SeedFunctionRandom(std::uint64_t seed);
void SeedFunctionRandomFromClock();

// Number of fill-in nodes (VarIndex 0) in the rows of the unit's current range.
std::int64_t CountFillIn(const TModuleRecord& m);

}  // namespace qor
