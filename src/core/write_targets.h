// Where the files that a problem's own text names ($EXPORT, $SAVELOOKUP) may be written. A problem
// received from someone else must not overwrite files elsewhere on the user's disk: a relative name
// resolves against the problem's folder, and a target outside that folder is written only when the user
// allows it (asked in the window; refused in silent runs and on the command line unless the user gave a
// folder, or every folder, beforehand).
#pragma once

#include <string>

namespace qor {

// Makes the folder of the problem file name current (empty: untitled, the working folder) and forgets
// the targets allowed for the problem before.
void SetProblemFolderOf(const std::string& problemFileName);

// The path to write for a file name taken from the problem's text; "" with ErrorNumber set when the write
// is refused (the user said No, or a silent run has no permission).
std::string ProblemWriteTarget(const std::string& name);

}  // namespace qor
