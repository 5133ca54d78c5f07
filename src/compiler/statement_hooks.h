// The parsers that the statement dispatcher offers each statement to before the equation translator,
// and the statement entry of the translator. Directives are in directives.cpp, $INCLUDE and $COMMON in
// include_files.cpp, MODULE and SUBPROGRAM headers in module_headers.cpp, FUNCTION and PROCEDURE headers in
// routine_headers.cpp, IF blocks and the statement entry in routine_bodies.cpp, DUPLICATE loops in
// duplicate_loops.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct TCompileState;

// A statement whose first non-blank character is "$" and whose keyword is a directive: handled.
void ParseDirective(std::string& statement, bool& handled, TCompileState& state);
// Headers of user routines and units.
void ParseProcedureHeader(std::string& statement, bool& handled, TCompileState& state);
void ParseFunctionHeader(std::string& statement, bool& handled, TCompileState& state);
void ParseModuleHeader(std::string& statement, bool& handled, TCompileState& state);
// $COMMON and multi-line IF blocks inside routine and unit bodies.
void ParseIfStatement(std::string& statement, bool& handled, TCompileState& state);
// True when the statement belongs to DUPLICATE handling.
bool ExpandDuplicate(std::string& statement, TCompileState& state);
// The statement entry of the equation compiler: a CALL, a routine-body statement or an equation.
void TranslateStatement(std::string& statement, std::size_t maxLength, std::int32_t position, std::int32_t line,
                        std::int32_t end, TCompileState& state);

}  // namespace qor
