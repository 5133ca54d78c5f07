/*
 * Screens the arguments of a property call, input count first and then the two indicators,
 * stopping at the first failure, which goes to the shared error state with a false result.
 */
#include "properties/state_pair.h"

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"

namespace qor {

namespace {
constexpr std::int32_t HelpContextArguments = 129;
constexpr std::int32_t FirstStateKind = 1;  // T
constexpr std::int32_t LastStateKind = 7;   // x
}  // namespace

bool CheckTwoInputs(std::int32_t count, std::int32_t kind1, bool firstKindZeroIs28) {
  if (count == 2) return true;
  SetError(firstKindZeroIs28 && kind1 == 0 ? 28 : 201);
  MessageHelpContext = HelpContextArguments;
  return false;
}

bool CheckStatePair(std::int32_t count, std::int32_t dependent, std::int32_t kind1, std::int32_t kind2) {
  if (!CheckTwoInputs(count, kind1, true)) return false;
  // Tested before the range, so a pair such as 9 and 9 is reported as identical, not as improper.
  if (kind1 == kind2) {
    SetError(msg::IndependentVariablesIdenticalThermodynamic);
    return false;
  }
  if (dependent == kind1 || dependent == kind2) {
    SetError(msg::OneIndependentVariablesSame);
    MessageHelpContext = HelpContextArguments;
    return false;
  }
  // The accepted kinds are contiguous, so two bounds suffice; a zero indicator with a count of 2
  // fails here.
  if (kind1 < FirstStateKind || kind1 > LastStateKind || kind2 < FirstStateKind || kind2 > LastStateKind) {
    SetError(msg::ImproperPropertyIndicatorEncountered);
    MessageHelpContext = HelpContextArguments;
    return false;
  }
  return true;
}

}  // namespace qor
