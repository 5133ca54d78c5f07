/*
 * Forwards to one solver routine whose first argument tells the function list (true) from the
 * procedure list (false).
 */
#include "driver/external_description.h"

#include "solver/external_calls.h"

namespace qor {

bool DescribeExternalFunction(std::size_t index, std::string& example) {
  return DescribeExternalRoutine(true, index, example);
}

bool DescribeExternalProcedure(std::size_t index, std::string& example) {
  return DescribeExternalRoutine(false, index, example);
}

}  // namespace qor
