// The problem-file steps of the File menu that need no window: the names a problem is saved under, the
// reading of a problem by its extension, the merge of a file, the save and the autosave copy. The File
// menu's commands add the questions, the dialogs, the caption and the recent-file list around them.
#pragma once

#include <string>

namespace qor {
class TEquationEditor;
}

namespace qor::commands {

// The first four characters of the upper-cased extension (".QOR"); ".QOR" for an untitled problem.
std::string ProblemExtension(const std::string& file);
// The name a problem read from another kind of file is saved under: its file name with the extension
// ".QOR" in place of its own, in the same folder.
std::string QorNameOf(const std::string& file);
// The autosave copy of a problem: "~" before its file name, in the same folder.
std::string AutoSaveNameOf(const std::string& file);

// Reads a problem by its extension: .XPT is imported, .QOR and .LIB are problem files, any other file
// is the Equations text (the problem reset to the defaults first, the text given to the editor). False
// when the file was refused or read only in part: its message was shown and is left as the pending
// error. A text beyond the editor's character limit is refused with message 399 (while the editor keeps
// the limit), never cut.
bool ReadProblem(const std::string& name, TEquationEditor& editor);
// Merge: a problem file's equations (and the rest of it) merged into the problem, text left empty; a
// text file's text returned in text for the caret. False, with the message shown and left pending, when
// the file cannot be read whole or the editor's text and the file's would be longer together than the
// editor takes (message 399); nothing is merged then.
bool ReadMergeFile(const std::string& name, std::string& text);
// Saves the problem under name and makes its folder the problem's; false when the save failed (the
// message was shown). A file that another program changed since the problem was read from it or saved to
// it (ChangedOnDiskSinceRead) is replaced only when replaceChanged is set: a run without a person refuses
// it with its message, and the window asks first. A file that could not be read whole
// (NotReadWholeSinceRead) is refused the same way.
bool SaveProblemAs(const std::string& name, bool olderFormat, bool purgeVars, bool replaceChanged = false);
// True when the file name is the problem file last read or written and the file on disk is no longer what
// the program read or wrote then (its modification time or its size differ, or it is gone): another
// program changed it in between.
bool ChangedOnDiskSinceRead(const std::string& name);
// The message that refuses a save over the file when a read of it since it was last saved could not take
// it whole (it was refused, or read only in part), and the file is there; empty otherwise. SaveProblemAs
// refuses such a save unless replaceChanged is set (the user chose the file in the Save As dialog).
std::string NotReadWholeSinceRead(const std::string& name);
// Writes the autosave copy; the problem's changed state stays as it was.
void WriteAutoSaveCopy(const std::string& name);

}  // namespace qor::commands
