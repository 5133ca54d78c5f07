/*
 * Defines the one program-wide record, starting from its members' defaults.
 */
#include "core/solution_records.h"

namespace qor {

TProblemSolutionRecords OpenProblemSolution;

}  // namespace qor
