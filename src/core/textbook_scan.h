// The textbook files (.TXB) that the start-up library scan met: the first of each scanned folder (none in
// a distributable program).
#pragma once

#include <string>
#include <vector>

namespace qor {

// Those whose menu the program builds, in scan order (each replaces the one before): every one found
// that LibraryManager.txt does not refuse.
inline std::vector<std::string> StartupTextbookFiles;
// Without LibraryManager.txt: every one found, from which the user picks one when there are several.
inline std::vector<std::string> TextbookFilesFound;

}  // namespace qor
