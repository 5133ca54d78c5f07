// $EXPORT: the values of listed variables written as one line of a .CSV or .TXT file, or of the
// clipboard, after each solve and after each run of a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The clipboard export keeps at most this many characters.
inline constexpr std::size_t ExportClipboardLimit = 32764;

// Carries out the $EXPORT directives of a compile (the text after each keyword) for run (0 after a
// plain solve, the run number during a table run; a run after firstRun, the first of the table run's
// range, extends the output). Errors: 565 a file that is neither .CSV nor .TXT
// and 566 a file variable that does not exist end the export; 564 an unknown variable is left in
// ErrorNumber while the export goes on; a file that cannot be written is 389 with the I/O code, and the
// file stays as it was.
void ExportVariables(const std::vector<std::string>& directives, std::int32_t run, std::int32_t firstRun);

}  // namespace qor
