// What the Find Minimum or Maximum dialog calls: the search's preparation and bounds check, the search
// itself, and the guesses the search starts from. The settings it edits are the program's
// (MinMaxSettings in core/problem_state.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/calculation_requests.h"
#include "driver/engine.h"
#include "driver/window_services.h"

namespace qor {

// The most independent variables a search varies, and the highest limit on objective evaluations.
inline constexpr std::int32_t MinMaxIndependentLimit = 10;
inline constexpr std::int32_t MinMaxCallLimit = 32767;

// Before the dialog: takes the integration variables out of the unknowns, counts the degrees of freedom
// (the number of independent variables the dialog asks for) into freedom and refuses fewer than 1 or
// more than 10 free unknowns (with the message and the Debug offer, neither in a silent mode).
bool PrepareMinMaxSearch(bool tableMode, std::int32_t& freedom, const TRunMode& mode);
// Every independent variable needs finite bounds with Lower <= Upper (else message 240); a guess outside
// them is moved to their middle.
bool CheckMinMaxBounds();
// One search with the settings as they stand, after the dialog's OK, on the clock of the calculation.
void SolveMinMaxSearch(TCalculationClock& clock, const TRunMode& mode);
// The prepared search without the dialog (a silent run, a distributable program, a Diagram button).
bool RunMinMaxWithoutDialog(TCalculationClock& clock, const TRunMode& mode);
// Compiles the Equations text and runs the search of a MINIMIZE or MAXIMIZE line over the variables it
// names (the variables' bounds and guesses, the method and limits already set); no dialog. The compile
// and the search run in the mode given.
TCompileOutcome CompileAndSearchNamed(const std::string& objective, const std::vector<std::string>& independents,
                                      bool maximize, const TRunMode& mode);
// Compiles the Equations text and runs the search the request names, with its bounds, guesses, method
// and limits; no dialog. evaluations (when given) receives the number of objective evaluations the search
// made, and endedAtLimit (when given) whether it ended at its limit on evaluations (the calculation's end
// clears the cancel that such an end sets). The compile and the search run in the mode given.
TCompileOutcome CompileAndSearchFor(const TMinMaxRequest& request, std::int32_t* evaluations,
                                    const TRunMode& mode, bool* endedAtLimit = nullptr);
// A variable's value, or every unknown's, from its guess (the search's starting point).
void SetValueFromItsGuess(std::int32_t variable);
void SetValuesFromTheirGuesses();

}  // namespace qor
