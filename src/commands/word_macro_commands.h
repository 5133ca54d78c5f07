// The macro language's WORD commands on the program's own word-processor document: WORD.FILENEW
// starts a document, WORD.FILEOPEN goes on with an .odt document of stored entries (as the program
// writes them), text and pictures that COPY put on the clipboard are pasted into it, text is
// typed, WORD.FILESAVEAS writes it as OpenDocument text (.odt), WORD.SHOW opens a copy with the
// desktop's program for .odt files, WORD.QUIT drops it. Every run starts without a document.
#pragma once

#include <functional>
#include <string>

namespace qor {
class TOdtDocument;
}

namespace qor::commands {

// How a WORD command reports: log lines, and errors through MacroLogError (the run's error in a
// window run, a log line in a file run).
struct TWordMacroLog {
  std::function<void(const std::string&)> Line;
  std::function<void(const std::string&)> LogError;
  // The folder relative file names are taken in (the macro file's; empty: the working folder).
  std::string Folder;
};

// Carries out a line that begins with "WORD" (any letter case).
void MacroWord(const std::string& line, const TWordMacroLog& log);
// Drops the document of an earlier run (a run never reuses it).
void ResetWordDocument();
// The document the commands build (nullptr before WORD.FILENEW and after WORD.QUIT).
const TOdtDocument* WordDocument();

}  // namespace qor::commands
