// CALL statements: a call of a user PROCEDURE is rewritten into one equation per output, each calling
// the procedure with the output's number as an extra last argument; CALL ERROR(...) and CALL
// WARNING(...) stop or warn inside a function or procedure.
#pragma once

#include <cstddef>
#include <string>

namespace qor {

struct TCompileState;

// Compiles one CALL statement (the text begins with "CALL ").
void TranslateCall(std::string& statement, std::size_t maxLength, TCompileState& state);

}  // namespace qor
