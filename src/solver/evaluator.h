// The evaluator: the stack machine that runs the postfix code of one compiled equation or routine
// statement and returns its value (for an equation "left = right" the residual left - right).
//
// One run owns its stacks and cursors (TEvaluation); nothing is taken from the heap on the way. Function
// tokens 195..255 are dispatched through a handler table: the handlers of the families that are built
// elsewhere (property functions, user routines, tables, strings, ...) are installed with SetTokenHandler;
// InstallTokenHandlers, called by StartEngine, installs the built-in ones.
// A token whose family has no handler stops the run with message 9 instead of being skipped silently.
#pragma once

#include <array>
#include <vector>
#include <cstdint>

#include "core/extended.h"
#include "core/problem_model.h"
#include "solver/solve_context.h"

namespace qor {

class TPropertyObject;
struct TSlotCode;

inline constexpr std::int32_t RealStackLimit = 2010;     // positions 1..2010
inline constexpr std::int32_t ImagStackLimit = 120;      // positions 1..120
inline constexpr Extended AtOnceResult = NotAvailable;   // value of a run that ended at once (-999)

// The machine state of one run. Handlers of function tokens read and change it through the members
// below. W and U are the top entry of the real stack and the one below it, copied before the token ran.
struct TEvaluation {
  explicit TEvaluation(TSolveContext& context) : Context(context) {}

  TSolveContext& Context;     // of the solve the run belongs to
  TEquationRecord* Equation = nullptr;
  std::int32_t Routine = 0;   // 0 for a program unit's equations, n for a statement of RoutineTable[n]
  bool ComplexMode = false;
  std::int32_t RealTop = 0;
  std::int32_t ImagTop = 0;
  Extended W = 0, U = 0;
  std::int32_t CodePosition = 0;     // 1-based index of the word being executed
  std::int32_t ConstantCursor = 0;   // last constant taken (CodeConstant)
  std::int32_t IntOperandCursor = 0; // last integer operand taken (CodeIntOperand)
  TPropertyObject* PropertyCursor = nullptr;  // next property object of the equation (tokens 209..223)
  TArgumentList* CallCursor = nullptr;        // next argument list of the equation's calls (token 208)
  // Set by a handler that ends the run at once; the run then returns AtOnceValue without its end steps.
  bool EndAtOnce = false;
  Extended AtOnceValue = AtOnceResult;
  // Set by a handler (or an operand) to stop the loop after the current word while no error is set.
  bool StopAfterWord = false;

  // Stacks: entry 0 is present and holds 0; entries 1..top are in use. Left uninitialised beyond that:
  // a run touches only the entries it pushes.
  std::array<Extended, RealStackLimit + 1> Real;
  std::array<Extended, ImagStackLimit + 1> Imag;

  // The highest real position this run may use (120 in complex mode).
  std::int32_t RealLimit() const { return ComplexMode ? ImagStackLimit : RealStackLimit; }
  // Pushes one value; on overflow sets message 267 (with the help context given) and returns false.
  bool PushReal(Extended value, std::int32_t helpContext = 0) {
    if (RealTop >= RealLimit()) [[unlikely]] {
      ReportStackLimit(helpContext);
      return false;
    }
    Real[static_cast<std::size_t>(++RealTop)] = value;
    return true;
  }
  bool PushImag(Extended value, std::int32_t helpContext = 0) {
    if (ImagTop >= ImagStackLimit) [[unlikely]] {
      ReportStackLimit(helpContext);
      return false;
    }
    Imag[static_cast<std::size_t>(++ImagTop)] = value;
    return true;
  }
  // Message 267 with the help context given.
  static void ReportStackLimit(std::int32_t helpContext);
  // Levels the two stacks with zeros (complex mode); false after message 267.
  bool AlignComplexStacks();
  // After a token with a real result in complex mode: the imaginary stack gets the real stack's height
  // and a 0 on top.
  void SetRealResult();
};

// A handler of a function token. It runs with W and U copied aside; it reports failures through
// ErrorNumber (the loop stops after the token) or by setting EndAtOnce.
using TTokenHandler = void (*)(TEvaluation& run, std::int32_t token);

// Installs the handlers of every built-in function token (property functions, mathematics, user
// routines, tables, the integral, module calls, external routines). StartEngine calls it.
void InstallTokenHandlers();
// Installs (or, with nullptr, removes) the handler of one token 195..255; other tokens are ignored.
void SetTokenHandler(std::int32_t token, TTokenHandler handler);
TTokenHandler GetTokenHandler(std::int32_t token);
// True for the tokens that the evaluator dispatches to a handler (198..204, 208..223, 225..255 except
// 243); the others (195..197, 205..207, 224, 243) have no effect when met.
bool IsDispatchedToken(std::int32_t token);

// Sources the evaluator asks for operand values that other subsystems own. Each returns false when it
// cannot give a value (the run then stops with message 9). Unset: named constants and the Parametric
// table name are not available (CodeTableName then pushes 0, no window).
using TNamedConstantSource = bool (*)(std::int32_t index, std::int32_t unitSystem, Extended& value);
using TTableNameSource = bool (*)(Extended& stringIndex);
// True when the main-program variable is a column variable of the Parametric table.
using TParametricColumnTest = bool (*)(std::int32_t variable);
void SetNamedConstantSource(TNamedConstantSource source);
void SetTableNameSource(TTableNameSource source);
void SetParametricColumnTest(TParametricColumnTest test);

// Several runs of one equation of a unit (routine 0, real mode) made at once, each lane with
// one variable at a value of its own: lane l runs with variable Variables[l] at Values[l] and every
// other variable at its value (a lane whose variable the code does not read runs at the values as
// they are). The numerical derivatives of a row take one lane per unknown of the row.
struct TLaneRuns {
  static constexpr int MaxLanes = 8;
  int Count = 0;
  // Entries 0..Count-1 are used; the others are left as they are.
  std::array<std::int32_t, MaxLanes> Variables;
  std::array<Extended, MaxLanes> Values;
  // What the run of each lane gives: its result, and the two sides of its last "=" (RightSideSet: the
  // code has one), from which ApplyLaneRun takes the scale value and the right side the run leaves.
  std::array<Extended, MaxLanes> Results, LeftSides, RightSides;
  bool RightSideSet = false;
};

// Makes the runs of the lanes when every one of them would go through EvaluateEquation without a
// message: no error is set, the code holds constants, variables, + - * / unary minus ^ "=" and its end
// only, the stack stays within 64 entries and has the operands of every operator, and no lane divides
// by 0 or raises a base that is not positive. Each lane's result is then the one EvaluateEquation would
// return for it, bit for bit; nothing else is changed (ApplyLaneRun gives the effects of one lane's
// run). False otherwise: the runs are for EvaluateEquation to make one by one. The abort poll of a run
// (CheckAbort) is made once for all the lanes, first; it is the only effect of a refusal (a poll
// within the poll interval does nothing, so the runs one by one poll as they would have).
// The equation's variables are those of unit.
bool EvaluateLanes(TEquationRecord& equation, const TModuleRecord* unit, TLaneRuns& lanes);
// EvaluateLanes for an equation with a slot code (evaluator_slots.h) made from its code for unit,
// on the same terms: each lane's result bit for bit the one EvaluateEquation gives it, nothing else
// changed, the abort poll first (on the slot runs' turn, evaluator_slots.h), a refusal where a lane would
// leave the evaluator's loop (an error set, a division by 0, a base that is not positive). Each lane
// redoes only the steps that read its variable.
// Refused as well when a variable is given to two lanes and when the code does not apply (made for
// another unit or another equation).
bool EvaluateLanes(TEquationRecord& equation, const TModuleRecord* unit, const TSlotCode& code, TLaneRuns& lanes);
// What EvaluateEquation's run of lane l leaves behind besides its result: the error equation, the
// unit's problem equation, the equation's run-time target, scale value and relative
// residual, and the context's right side; the problem equation named is that of the context's unit. Applied before any other run of the equation (a code without
// "=" keeps the scale value the runs found).
void ApplyLaneRun(TEquationRecord& equation, const TLaneRuns& lanes, int lane, TSolveContext& context);

// Runs the code of the equation; routine 0 for the equations of the context's unit, n > 0 for a statement of
// RoutineTable[n]. Returns the residual (or the value left on the stack), 1 after an error that stopped
// the loop, -999 after an error that ended the run at once. The run belongs to the solve of the context:
// routine calls and unit solves nest inside it, and an "=" leaves its right side in LastRightSide.
Extended EvaluateEquation(TEquationRecord* equation, std::int32_t routine, TSolveContext& context);
// EvaluateEquation(equation, 0, context) for an equation with a slot code made from its code for the
// context's unit: the same result, messages and effects, bit for bit, made on the slots where the
// word-by-word run would take its loop's own path for every word, and by that run otherwise. Its abort
// poll is made on the slot runs' turn (evaluator_slots.h).
Extended EvaluateEquation(TEquationRecord* equation, const TSlotCode& code, TSolveContext& context);
// A run that no solve encloses (an expression of a window's own, a test): with a context of its own,
// for the equations of unit.
Extended EvaluateEquation(TEquationRecord* equation, std::int32_t routine, TModuleRecord* unit);

// What the words 1..last of an equation's code leave: the real stack (entries 1..top), the last constant
// taken and the position of the next word to run.
struct TCodePrefix {
  std::vector<Extended> Stack;
  std::int32_t ConstantCursor = 0;
  std::int32_t Position = 0;
};
// Runs the words 1..last of the code of an equation of unit (routine 0), or of a statement of
// RoutineTable[routine] called from unit, in real mode, as EvaluateEquation runs them, with a context of
// its own (a copy of within, the solve the run is part of, where one is given: its table run, its clock),
// and gives what they leave. False after an error (left set for the caller) or in complex mode.
bool EvaluateCodePrefix(TEquationRecord* equation, std::int32_t last, TModuleRecord* unit, TCodePrefix& out,
                        std::int32_t routine = 0, const TSolveContext* within = nullptr);

}  // namespace qor
