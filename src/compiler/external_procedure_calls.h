// CALL statements of external procedures: CALL Q('text', x, y : a, b) becomes one equation per output,
// a = <254>('text', x, y, 3, 2, id, 1) and b = ..., whose token 254 runs the procedure (or answers from
// its last call) and gives the output asked for. A call without a text argument gets a blank one.
#pragma once

#include <cstddef>
#include <string>

namespace qor {

struct TCompileState;

// Compiles the CALL (text: the text after "CALL " without blanks; upper: the upper-cased name); false
// when no external procedure has that name and no error was set.
bool TranslateExternalProcedureCall(const std::string& text, std::size_t maxLength, const std::string& upper, TCompileState& state);

}  // namespace qor
