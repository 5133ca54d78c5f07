// The usage example an external routine gives of itself (its description call), for the windows that
// show it; they reach the solver's call of the routine only through these functions.
#pragma once

#include <cstddef>
#include <string>

namespace qor {

// The external function or procedure at index (0-based) of its list asked for its example. False when
// the call failed (its message has been shown, or is in ErrorNumber when the library could not be run).
bool DescribeExternalFunction(std::size_t index, std::string& example);
bool DescribeExternalProcedure(std::size_t index, std::string& example);

}  // namespace qor
