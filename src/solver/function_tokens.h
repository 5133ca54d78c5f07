// Run-time handlers of the function tokens 198..204 and 209..223: ERROR and WARNING, the conditions of IF
// statements, the Bessel functions, Convert with units known only at run time, the complex-number
// functions, PolarToRect, IF(A, B, X, Y, Z) and the property functions, which call the slots of the
// equation's property objects.
//
// Each handler reads its words at the depths that core/postfix_code.h gives, pops the words above
// the deepest one and leaves its result there. A handler that finds fewer words on the stack than its
// layout needs sets message 9 (the loop stops).
//
// The small stack services below are shared with the mathematical, string and unit-system tokens
// (solver/math_tokens.h).
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"
#include "core/property_object.h"
#include "solver/evaluator.h"

namespace qor {

// Installs the handlers of this unit in the evaluator's dispatch table (called by the evaluator once,
// before its first run).
void InstallFunctionTokens();

// Pops the substance word of a property call (tokens 209..216, 219..223) and the object's inputs into
// `inputs` (input 1 the deepest word), and leaves the stack top on the entry of input 1, which receives
// the result. When the substance's StringValues index differs from the one the object was made for, the
// substance is resolved again and `object` may be replaced (ResolveSubstance). Returns false after an
// error (message 9 for too few words, 29 or 353 from the resolution); the stack is then unchanged.
bool PreparePropertyCall(TEvaluation& run, TPropertyObject*& object, TPropertyInputs& inputs);

// ---- Stack services of the token handlers ---------------------------------------------------------

namespace tokens {

// The entry `depth` places below the top of the real stack (0 = the top).
inline Extended& Entry(TEvaluation& run, std::int32_t depth) {
  return run.Real[static_cast<std::size_t>(run.RealTop - depth)];
}

// True when the real stack holds at least `words` entries; else message 9 and false.
bool NeedWords(TEvaluation& run, std::int32_t words);

// Removes the `words` - 1 upper words of a call of `words` words; the deepest word stays as the top, to
// receive the result.
inline void KeepDeepest(TEvaluation& run, std::int32_t words) { run.RealTop -= words - 1; }

// Message 261 with %%1 = `what` (a token refused in complex mode); with atOnce the run ends at once.
void RefuseInComplexMode(TEvaluation& run, const char* what, bool atOnce);

// Ends the run at once: the evaluator returns -999 without its end steps.
inline void EndRunAtOnce(TEvaluation& run) { run.EndAtOnce = true; }

// A stack value as a whole number: rounded half to even, limited to the 64-bit range (NaN gives 0).
std::int64_t RoundedWord(Extended value);

// The StringValues index that a stack value carries: rounded, less `raise` when it lies at or above
// `raise` (0 for no raised form).
std::int64_t StringIndexOf(Extended value, std::int32_t raise = 0);
// True when the index names an entry of StringValues.
bool IsStringIndex(std::int64_t index);
// The text of a StringValues index, "??" when the index names no entry (no error is set).
const std::string& StringText(std::int64_t index);
// Stores a string result (at most 255 characters) and gives the index to push.
Extended StringResult(std::string text);

}  // namespace tokens

}  // namespace qor
