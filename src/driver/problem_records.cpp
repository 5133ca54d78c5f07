#include "driver/problem_records.h"

namespace qor {

TProblemCompileRecords OpenProblemRecords;

}  // namespace qor
