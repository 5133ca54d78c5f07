// What the report command needs before its dialog opens: the equations checked when they changed, and
// the autosave copy of a named problem written.
#pragma once

#include <string>

namespace qor {

// Checks the equations (compiled in check mode when they changed since the last check). Returns false
// when the check set an error (it has been reported). Otherwise, for a named problem, writes the autosave
// copy (the problem's folder + "~" + its name; autosaveName receives it) in the current format, without
// purging variables or keeping a backup; SolutionCurrent is left as it was before the check. copyIsNew
// (when given) tells whether no file stood under that name before (the copy is then the report's own).
bool CheckEquationsForReport(const std::string& problemFileName, std::string& autosaveName, bool* copyIsNew = nullptr);
// The copy the report made for itself goes when the report is done: only an autosave copy that stood
// there before (the autosave timer's) is left.
void RemoveReportCopy(const std::string& autosaveName, bool copyIsNew);

}  // namespace qor
