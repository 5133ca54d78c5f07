// $INTEGRALTABLE: the columns of the Integral table built before a Solve or Min/Max from the directive's
// argument (the integration variable, an optional ":" and output step, the variables to tabulate).
#pragma once

#include <cstdint>

namespace qor {

struct TCompileState;
struct TResultsRequests;

// The Integral table has room for this many listed variables (besides the integration variable).
inline constexpr std::int32_t MaxIntegralTableColumns = 500;

// Nothing when the compile stored no argument. Warnings 604 (a step that is no number or no known
// variable), 605 (no integration variable of that name), 606 (a variable that does not exist; Cancel
// is 58) and 607 (a syntax error) leave the table unbuilt; the solve still runs unless 58 is set.
void SetupIntegralTable(TCompileState& state);
// The same from the requests of a compile that has ended (a table run); a warning answered with Cancel
// clears the stored argument there.
void SetupIntegralTable(TResultsRequests& requests);

}  // namespace qor
