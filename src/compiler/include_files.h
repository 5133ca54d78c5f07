// $INCLUDE (text files of statements, equation libraries, external routines and variable-information
// files compiled into the problem) and $COMMON (variables of the main program made visible in a
// FUNCTION, PROCEDURE, MODULE or SUBPROGRAM body).
#pragma once

#include <cstddef>
#include <string>

namespace qor {

struct TCompileState;
struct TModuleRecord;

// What $INCLUDE needs of subsystems outside the compiler. A nil entry refuses the file kind with a
// message naming what is missing.
struct TIncludeServices {
  // Loads one external routine (.DLF, .DLP or .FDL); sets ErrorNumber on failure.
  void (*LoadExternalRoutine)(const std::string& path) = nullptr;
  // Reads a variable-information file (.VAR) into the unit given (all variables, no problem check).
  void (*ReadVarInfoFile)(TModuleRecord* unit, const std::string& path) = nullptr;
};
TIncludeServices& IncludeServices();

// An $INCLUDE statement of the Equations text. A file that cannot be found is asked about (message 424,
// then a file dialog); declining leaves 374, a cancelled dialog 58, and the compile ends with that error.
// A problem file (.QOR, or its .XPT export) is 238. Errors in included text are reported at the $INCLUDE statement.
void IncludeFileStatement(const std::string& statement, TCompileState& state);
// The longest line of an included file that is read.
inline constexpr std::size_t MaxIncludedLineLength = std::size_t{1} << 24;
// Compiles the statements of a text file (the first line may carry "{$DS" and the separator the file
// was written with), or of the text section of a library saved in its library form ("$SB1-" header).
// False when the file cannot be opened (its I/O code in ioCode), and (with the error set, naming the
// file) when a line is longer than MaxIncludedLineLength, memory runs out, the read fails or a library's
// text section is cut short.
bool CompileIncludedText(const std::string& path, TCompileState& state, int* ioCode = nullptr);

// $COMMON at the top of a routine or unit body; handled when the statement is one.
void ParseCommonStatement(std::string& statement, bool& handled, TCompileState& state);
// The module side, for a MODULE or SUBPROGRAM unit being compiled (the state's CurrentModuleIndex > 0):
// the blank-free list of names and ranges. Message 252 when the unit already has an equation.
void AddModuleCommonList(const std::string& list, TCompileState& state);
// The routine side, for the routine being compiled (the state's CurrentRoutine > 0).
void AddRoutineCommonList(const std::string& list, const TCompileState& state);

}  // namespace qor
