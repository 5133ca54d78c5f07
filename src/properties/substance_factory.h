// The substance factory: makes the property object of a substance row's class, and replaces an object
// at run time when a string variable names the substance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/property_object.h"

namespace qor {

struct TEquationRecord;

// Makes a new object of the class of substance row 0..139 and fills its header: substance row := row,
// help context := the row's help context for rows 0 to 64 (else 0), next := none. The caller owns the
// object. A row outside the block gives message 353 and no object; running out of memory message 75.
std::unique_ptr<TPropertyObject> CreateSubstanceObject(std::int32_t row);

// Replaces current, an object of equation's property-object list, by an object for the substance whose
// name is StringValues entry nameIndex (upper-cased and trimmed). The new object takes the old one's
// token, check-only flag, input count, input kinds and next link; its name index := nameIndex. The link
// that pointed to the old object points to the new one, the old object is freed and current takes the
// new one. Message 29 (help context 360) for an unknown name and 353 when current is not in the list;
// current and the list are then unchanged.
void ResolveSubstance(std::int32_t nameIndex, TEquationRecord& equation, TPropertyObject*& current);

// The check a property call gets when it is compiled: the object's operation for the function's token
// (and sub-code of tokens 216 and 217) run once in check-only mode with the inputs 1, 1, 1. A call the
// object refuses leaves the error set.
void CheckPropertyCall(TPropertyObject& object, std::int32_t token, std::int32_t subCode);

// Whether a call of the property function (token, subCode) for substance row with inputs of the kinds
// given (codes of PropertyIndicatorLetters, from 1) is accepted: the object made for the row passes
// CheckPropertyCall, a property the compile leaves to the run (token 216 from sub-code 5) is not one the
// object refuses outright in check-only mode (not of its kind, or the inputs do not fix the state), and
// a substance constant (token 217), which needs no state, is answered by the object without an error.
// The program's error and message state is left as it was.
bool PropertyCallAccepted(std::int32_t row, std::int32_t token, std::int32_t subCode,
                          const std::vector<std::int32_t>& inputKinds);

}  // namespace qor
