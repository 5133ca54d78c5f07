// The table sections of the report: the Arrays table, the marked Parametric and Lookup tables and the
// Integral table as longtables, cut into blocks of columns (each block repeats the row labels).
#pragma once

#include <cstdint>
#include <string>

#include "report/report_options.h"

namespace qor::report {

// The sections of one table kind (1 Parametric, 2 Lookup, 3 Arrays, 4 Integral); empty when the kind's
// window does not exist or no table of it is chosen.
std::string LatexTables(std::int32_t kind, const TReportOptions& options);

}  // namespace qor::report
