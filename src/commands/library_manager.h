// The library manager: the list of library files that load at start-up (the user's own LibraryManager.txt
// in the user's configuration folder, or the one shipped in the program's USERLIB folder until the user has
// one; one line per file: its full path, a blank and Y or N), as a check list the user
// edits, and applying the list to the program as it runs: equation libraries and single-routine external
// libraries are loaded or unloaded, and the textbook menu follows its file's line.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qor::commands {

// One entry of the list: the file (relative to USERLIB when it lies there) and whether it loads.
struct TLibraryManagerEntry {
  std::string File;
  bool Load = false;
};

struct TLibraryManagerList {
  // In alphabetical order.
  std::vector<TLibraryManagerEntry> Entries;
  // Lines that are no entry (too short, no " Y" or " N" at their end, longer than 255 characters): kept
  // as they stand and written back after the entries.
  std::vector<std::string> KeptLines;
  // The line number of each kept line.
  std::vector<std::string> Problems;
  // 0, or the I/O code of a file that exists but cannot be read.
  int ReadError = 0;
};

// The user's own LibraryManager.txt (in the user's configuration folder): the list is written there.
std::string LibraryManagerPath();
// The list to read: the user's own, or the one shipped in USERLIB until the user has one; empty when
// there is neither.
std::string LibraryManagerFileToRead();
// Reads the list; a missing file gives an empty list.
TLibraryManagerList ReadLibraryManager();
// The file's text: one line per entry (the USERLIB folder put in front of a relative entry, " Y" or " N"
// after it), then the kept lines, each ending with CR LF.
std::string LibraryManagerText(const TLibraryManagerList& list);
// Writes the list over the file as a whole (never a partial file). 0, or the I/O code of the failure.
int SaveLibraryManager(const TLibraryManagerList& list);

// What the textbook menu of the program offers to the library manager.
struct TTextbookHooks {
  std::function<std::string()> Current;              // the textbook file of the menu ("" when none)
  std::function<void()> Remove;                      // removes the menu
  std::function<bool(const std::string&)> Load;      // builds the menu from a file
};

// What applying the list did, by file as the list names it.
struct TLibraryManagerOutcome {
  std::vector<std::string> Unloaded;
  std::vector<std::string> Loaded;
  std::vector<std::string> Failed;  // the message of each file that could not be loaded
  // Multi-routine libraries whose line differs from what is loaded: they change at the next start.
  std::vector<std::string> AtNextStart;
};

// Applies the list as the file holds it: an equation library marked N loses its routines and units, one
// marked Y that is not loaded is loaded; a .dlf, .dlp or .fdl file likewise; a .txb file marked N that is
// the current textbook removes the menu, one marked Y that is not current becomes the textbook menu. An
// unloaded equation library's entry of LibraryFileList gets "~" at its end. The compiled equations are
// discarded. Load failures are collected, not shown.
TLibraryManagerOutcome ApplyLibraryManager(const TTextbookHooks& textbook);

}  // namespace qor::commands
