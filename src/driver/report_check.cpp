#include "driver/report_check.h"

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "files/problem_file.h"

namespace qor {

bool CheckEquationsForReport(const std::string& problemFileName, std::string& autosaveName) {
  const bool solutionCurrent = SolutionCurrent;
  AbortRequested = false;
  CheckIfNeeded(OpenProblemRecords, false);
  if (ErrorNumber != 0) return false;
  if (!problemFileName.empty()) {
    const std::size_t slash = problemFileName.find_last_of('/');
    autosaveName = slash == std::string::npos ? "~" + problemFileName
                                              : problemFileName.substr(0, slash + 1) + "~" +
                                                    problemFileName.substr(slash + 1);
    SaveProblemFile(autosaveName, false, false, true);
  }
  SolutionCurrent = solutionCurrent;
  return true;
}

}  // namespace qor
