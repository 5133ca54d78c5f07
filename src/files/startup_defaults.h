// The start-up read of the defaults: the record at the end of a distributable program's own file, or
// the user's own QOR.DFT, else the one shipped in the program folder.
#pragma once

#include <string>

namespace qor {

// The start-up read: the user's own QOR.DFT, or the one of ProgramFolder (found with the letter case
// ignored) until the user has one, converted and made current. A missing file shows message 560 and returns false (the program ends). A file that is refused
// (truncated, unknown version, wrong size) shows message 560, and the shipped defaults are made current.
// Then the default file mode is settled: read/write when the program folder is writable, else QOR.DFT is
// test-opened for writing and a failure makes files read-only by default.
// A distributable program reads the record from its own file instead (ReadOwnProgramFile first).
// programFile: the program file to look at (empty: the running program's own file).
bool ReadDefaults(const std::string& programFile = {});

// What the start-up finds at the end of the program's own file.
enum class TOwnProgramState { Ordinary, Distributable, Damaged };
// Looks at the end of the program file (empty: the running program's own). An ordinary file clears
// DistributableMode. A distributable one sets it, keeps the record in DistributableInfo and the file in
// DistributableProgramFile, points the units reader at its units block (UnitsBlockFile, UnitsBlockOffset)
// and makes its defaults record current. A damaged or cut block (or defaults record) shows message 355
// with what is wrong and the file's path: the program ends.
TOwnProgramState ReadOwnProgramFile(const std::string& programFile = {});

}  // namespace qor
