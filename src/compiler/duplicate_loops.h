// DUPLICATE loops: the statements between DUPLICATE i=a,b and END are collected unchanged and, when the
// outermost loop closes, compiled once for every index value with the index names replaced (as whole
// words) by the value. The equations of the first pass keep a description of the loop for the windows
// that show equations as written. ExpandDuplicate is the dispatcher's entry (declared with the other
// statement parsers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

struct TCompileState;

// Every open loop from level `from` on stands at its lower bound (the first pass of a body statement).
bool IsFirstPass(std::size_t from, const TCompileState& state);
// Replaces the index names of the open loops from level `from` on by their current values; true when
// every loop stands at its lower bound (the first pass). Message 340 when the text grows beyond 252
// characters.
bool SubstituteDuplicateIndices(std::size_t from, std::string& text, TCompileState& state);
// Empties the open loops.
void FreeDuplicateLoops(TCompileState& state);

}  // namespace qor
