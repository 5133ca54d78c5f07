// Text for the terminal: the engine's text is Windows-1252, a terminal on Linux reads UTF-8. The
// command-line programs pass their standard output and error through this conversion.
#pragma once

#include <string>

namespace qor::platform {

// The bytes to write for text that may mix the engine's Windows-1252 with UTF-8 (file names from the
// command line): each run of bytes above 127 that forms valid UTF-8 is kept, every other byte above
// 127 is decoded as Windows-1252 and written in UTF-8. ASCII passes unchanged.
std::string ConsoleText(const std::string& text);

// Makes stdout and stderr line-buffered streams whose lines go through ConsoleText to the same file
// descriptors. Call once at the start of main, before anything is written.
void ConvertStandardStreamsToUtf8();

// The Qt library's own notes (its debug, information and warning messages: a missing runtime folder, a
// painter that could not begin, a socket name it refused) name its functions, not what the program did;
// the program says what happened itself. They are left out of standard error unless the environment
// variable QOR_QT_MESSAGES is set (to a non-empty value); Qt's critical and fatal messages still go there.
// Call at the start of main, before the application object is made.
void QuietLibraryMessages();

// Writes what standard output still holds; 0 when everything written to it reached its file, else the
// system's error number of the first write that failed (ENOSPC for a full disk).
int FinishStandardOutput();

}  // namespace qor::platform
