// CALL statements of MODULE and SUBPROGRAM units. In the main program a MODULE is copied inline: each call
// makes instance variables "@<unit>\<call>.<name>" for the unit's variables in use, binding equations that
// tie the parameters' instances to the call's arguments (and $COMMON variables to the main program's), and
// a copy of every unit equation that refers to the instances. A SUBPROGRAM, a MODULE with integration
// variables and any unit called from inside a unit or routine is instead called at run time: the call
// becomes one equation per output, out = NAME(inputs, k), solved through token 253.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct TCompileState;

struct TModuleRecord;
struct TEquationRecord;

// Compiles one equation generated from a CALL statement (the state's CallStatementCompiling set, and
// the compile state's StringOutputArgument for a text output); the new record, nil after an error.
TEquationRecord* CompileGenerated(std::string text, std::size_t maxLength, bool stringOutput, TCompileState& state);
// A call of the unit whose arguments give the sizes listed (one entry per argument written, a range
// counting its elements; the inputs alone when inputsOnly) that gives an array of the header more or
// fewer values than it holds: sets the message that names the unit and the array (186 or 2089) and
// answers true. False (nothing set) when the arguments differ from the header in another way or not.
bool ReportArrayArgumentSize(const TModuleRecord& unit, const std::vector<std::int32_t>& sizes, bool inputsOnly);
// In a unit in complex mode: the equation that gives the imaginary part of a CALL's output (real is the
// output's generated equation). A routine runs in real numbers, so that part is 0, as a FUNCTION's
// result has it. Nothing for a string output, an output named as one part (X_r, X_i) or a call inside a
// FUNCTION or PROCEDURE. False after an error.
bool CompileImaginaryPartOfOutput(const std::string& output, const TEquationRecord& real, std::size_t maxLength,
                                  TCompileState& state);

// Compiles a CALL of a unit (text: the text after "CALL " without blanks; upper: the upper-cased name).
// False when no unit of that name took the call and no error was set.
bool TranslateUnitCall(const std::string& text, std::size_t maxLength, const std::string& upper, TCompileState& state);
// The call copied inline (main program only); false when no unit took it.
bool TranslateInlineModuleCall(const std::string& text, std::size_t maxLength, const std::string& upper, TCompileState& state);
// The run-time call of a unit; false when no unit took it.
bool TranslateSubprogramCall(const std::string& text, std::size_t maxLength, const std::string& upper, TCompileState& state);

// The name of the instance of a unit variable for the call number (both cuts to 30 characters applied).
std::string InstanceName(const TModuleRecord& unit, std::int32_t callNumber, const std::string& variable);

// Makes a unit ready to be called: its solver structures are made (once) and it counts as defined.
void MakeUnitReadyToCall(TModuleRecord& unit);

}  // namespace qor
