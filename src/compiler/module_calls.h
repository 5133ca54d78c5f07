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

namespace qor {

struct TCompileState;

struct TModuleRecord;
struct TEquationRecord;

// Compiles one equation generated from a CALL statement (the state's CallStatementCompiling set, and
// the compile state's StringOutputArgument for a text output); the new record, nil after an error.
TEquationRecord* CompileGenerated(std::string text, std::size_t maxLength, bool stringOutput, TCompileState& state);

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
