// Find Minimum or Maximum: one variable of the main program (the objective) is minimised or maximised
// over 1 to 10 independent variables, the problem's free unknowns. Every evaluation of the objective
// sets the independent variables, solves the whole main program with SolveProgramUnit and reads the
// objective. Maximising minimises the objective times -1 (the tally's Sign), so every value a search compares
// is an internal value, to be minimised.
//
// This file holds the preparation (PrepareMinMax), the search driver (MinMaxSolve), the evaluations and
// the two one-variable methods: the golden section search and a quadratic-approximation search with a
// golden-section fallback, which also serves as the line search of the several-variable methods
// (solver/minmax_methods.h).
//
// A search takes the independent variables out of the unknowns for its duration and puts the unknowns
// list back as it found it on every way out (convergence, error, abort, call limit): the model is never
// left half changed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/calculation_requests.h"
#include "core/extended.h"
#include "core/progress_dialog.h"
#include "core/run_mode.h"

namespace qor {

inline constexpr std::int32_t MaxIndependentVars = 10;
// MaxFunctionCalls is a 16-bit count; doubling stops here.
inline constexpr std::int32_t MaxFunctionCallLimit = 32767;

// One point of a line or one-variable search: the abscissa and its internal objective value.
struct TSearchPoint {
  Extended X = 0;
  Extended F = 0;
};

// The four points of a search record: scratch, first, second, third. MinMaxSolve fills first with the
// independent variable's Lower, second with its Upper and third with its Guess; the line searches use
// first and second as the ends and third as the start.
struct TSearchRecord {
  TSearchPoint Scratch, First, Second, Third;
};

using TSearchVector = std::array<Extended, MaxIndependentVars + 1>;  // entries 1..n

// The state of one search, owned by MinMaxSolve and handed to the methods.
struct TMinMaxSearch {
  std::int32_t Count = 0;                                        // independent variables, 1..10
  std::array<std::int32_t, MaxIndependentVars + 1> Vars{};       // their variable numbers, 1..Count
  std::array<std::int16_t, MaxIndependentVars + 1> SavedUnknownNo{};
  TSearchVector SearchBase{};
  TSearchVector SearchDirection{};
  // The evaluations so far, the best internal value and the sign of the objective (the progress dialog
  // shows them while the search runs).
  TMinMaxTally Tally;
  // The independent values of the evaluation that gave Tally.Best (before the limits were applied).
  TSearchVector BestPoint{};
  TSearchRecord Record;  // the one-variable record
  bool Stop = false;     // set by AskDoubleCallLimit
  // The inverse-Hessian estimate of the variable-metric method (row-major, 10 x 10; n x n in use).
  std::array<Extended, MaxIndependentVars * MaxIndependentVars> InverseHessian{};
  // The independent values of the last solve that ran without error (HaveSolved: there was one).
  TSearchVector LastSolved{};
  bool HaveSolved = false;
  // Line searches run (both several-variable methods).
  std::int32_t LineSearches = 0;
  // The unknowns list of the main program as the search found it, put back by FinishMinMax.
  std::vector<std::int16_t> SavedUnknowns;
  std::int16_t SavedUnknownCount = 0;
  std::vector<std::int16_t> SavedUnknownNos;  // UnknownNo of every variable, index 1..VariableCount
  // The clock of the calculation the search belongs to (MinMaxSolve's); its solves run on it.
  TCalculationClock* Clock = nullptr;
  // The Parametric table run the search belongs to and the first run of that table run's range (0 and 0
  // outside table runs).
  std::int32_t Run = 0;
  std::int32_t FirstRun = 0;
  // The mode of the calculation the search belongs to: a silent search shows no box and no progress
  // dialog, and takes the default answer of its questions.
  TRunMode Mode;
};

// A search asked for by names: TMinMaxRequest (core/calculation_requests.h).
// Puts the request into MinMaxSettings and the independent variables' limits and guesses (main program,
// after the compile). A name that is no variable, or more than 10 independent variables: message 2081; a
// guess outside its bounds: message 52.
bool ApplyMinMaxRequest(const TMinMaxRequest& request);

// Run before the settings are chosen: takes the integration variables out of the unknowns, counts the
// degrees of freedom into freedom (minus the Parametric inputs of FirstRun in table mode; the number of
// independent variables the settings must name) and refuses fewer than 1 or more than 10 free unknowns
// with 385 or 386 and the Debug offer (no offer in a silent mode). Ends with BlockEquationSets.
bool PrepareMinMax(bool tableMode, std::int32_t& freedom, const TRunMode& mode);
bool PrepareMinMax(bool tableMode, const TRunMode& mode);
// Runs one search with MinMaxSettings, as part of the calculation of the clock: outside table runs (run
// 0) the search starts the clock again and shows it in its progress dialog; in table run number run it
// runs on the table run's clock and in its dialog (the table run's range starts at firstRun). The outcome is in ErrorNumber, the variables,
// SolutionCurrent and ResultsAvailable; finalState, when given, receives the search state as it ended
// (its tally holds the number of evaluations and the best value). The search runs in the mode given.
void MinMaxSolve(TCalculationClock& clock, TMinMaxSearch* finalState, std::int32_t run,
                 std::int32_t firstRun, const TRunMode& mode);
// The Min/Max step of the after-compile solve: PrepareMinMax, then MinMaxSolve with the settings as
// they stand (the dialog, when there is one, has set them). False when the preparation refused.
bool RunMinMaxSearch(TCalculationClock& clock, const TRunMode& mode);
// The same for a search asked for by names: PrepareMinMax, ApplyMinMaxRequest, CheckIndependentBounds,
// MinMaxSolve (the state it ended in goes to finalState when given).
bool RunMinMaxSearchFor(const TMinMaxRequest& request, TCalculationClock& clock, TMinMaxSearch* finalState,
                        const TRunMode& mode);
// The search of a MINIMIZE or MAXIMIZE macro line: the objective and independent variables it names
// (looked up in the main program; message 652 for one that does not exist), the variables' own bounds
// and guesses, and the method, tolerance and evaluation limit already in MinMaxSettings.
bool RunMinMaxSearchNamed(const std::string& objective, const std::vector<std::string>& independents, bool maximize,
                          TCalculationClock& clock, const TRunMode& mode);
// Every independent variable needs finite bounds with Lower <= Upper (else message 240); a guess outside
// them is moved to their middle, up to the first variable that fails.
bool CheckIndependentBounds();

// The internal objective value at line parameter t (one independent variable: t is its value).
Extended EvaluateObjective(TMinMaxSearch& s, Extended t);
Extended EvaluateSingle(TMinMaxSearch& s, Extended x);
Extended EvaluatePoint(TMinMaxSearch& s, const TSearchVector& point);
// The solve of one evaluation of the search, counted in its tally; 57 and 19 become 58 after their
// warning box. A solve that ran without error records the independent values it was made at.
void SolveAtPoint(TMinMaxSearch& s);

// The one-variable methods; both take the record by value, return the abscissa in x and its internal
// value as the result.
Extended GoldenSectionSearch(TMinMaxSearch& s, TSearchRecord record, Extended& x);
Extended QuadraticSearch(TMinMaxSearch& s, TSearchRecord record, Extended& x);
// The convergence test of QuadraticSearch for the step d.
bool StepConverged(const TMinMaxSearch& s, Extended step);
// |a| with the sign of b (b >= 0 gives +|a|).
Extended TransferSign(Extended a, Extended b);

// Message 239: Yes doubles MaxFunctionCalls (stop false), No ends the search (stop true, ErrorNumber 0).
void AskDoubleCallLimit(TMinMaxSearch& s, bool& stop);
void FinishMinMax(TMinMaxSearch& s);
// The text of ErrorNumber followed by message 47; Yes opens the Debug window. Nothing in a silent mode.
void ShowMinMaxError(const TRunMode& mode);
// Columns of the Parametric table with an entered value in the run whose variable is used.
std::int32_t CountTableInputUnknowns(std::int32_t run);

}  // namespace qor
