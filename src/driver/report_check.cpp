/*
 * Checks the equations before a report, writes the problem's autosave copy and later deletes it if
 * the report created it. The caller keeps autosaveName and copyIsNew from the first function and
 * passes them to RemoveReportCopy.
 */
#include "driver/report_check.h"

#include <filesystem>
#include <system_error>

#include "driver/problem_records.h"
#include "compiler/compile_driver.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "files/problem_file.h"

namespace qor {

bool CheckEquationsForReport(const std::string& problemFileName, std::string& autosaveName, bool* copyIsNew) {
  if (copyIsNew != nullptr) *copyIsNew = false;
  // Saved because the steps below may change it; put back only after a successful check.
  const bool solutionCurrent = SolutionCurrent;
  AbortRequested = false;
  CheckIfNeeded(OpenProblemRecords, false);
  if (ErrorNumber != 0) return false;
  if (!problemFileName.empty()) {
    // "/a/b.x" becomes "/a/~b.x", and a bare "b.x" becomes "~b.x".
    const std::size_t slash = problemFileName.find_last_of('/');
    autosaveName = slash == std::string::npos ? "~" + problemFileName
                                              : problemFileName.substr(0, slash + 1) + "~" +
                                                    problemFileName.substr(slash + 1);
    std::error_code ec;
    // Must be asked before saving, since afterwards the file exists either way.
    const bool existed = std::filesystem::exists(autosaveName, ec);
    SaveProblemFile(autosaveName, false, false, true);
    // A save that produced no file does not count as a new copy.
    if (copyIsNew != nullptr) *copyIsNew = !existed && std::filesystem::exists(autosaveName, ec);
  }
  SolutionCurrent = solutionCurrent;
  return true;
}

void RemoveReportCopy(const std::string& autosaveName, bool copyIsNew) {
  if (!copyIsNew || autosaveName.empty()) return;
  std::error_code ec;
  std::filesystem::remove(autosaveName, ec);
}

}  // namespace qor
