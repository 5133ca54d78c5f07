// The problem-file steps of the File menu that need no window: the names a problem is saved under, the
// reading of a problem by its extension, the merge of a file, the save and the autosave copy. The File
// menu's commands add the questions, the dialogs, the caption and the recent-file list around them.
#pragma once

#include <filesystem>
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

// The Equations text of a plain text problem file as a save wrote it, made the text the editor holds: the
// mark a save puts in front ("{$DS" with the decimal separator the file was written with, and "}") is
// taken off, and the text converted when that separator is not the one in use; a zero byte at its end
// (older saves ended the file with one) is taken off too. A text without them stays as it is.
void TakeSavedTextMarks(std::string& text);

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
// Writes the autosave copy; the problem's changed state stays as it was. A copy another run left that is
// kept for the user (KeepAutoSaveCopy) is not written over.
void WriteAutoSaveCopy(const std::string& name);

// The autosave copy of the problem file name that another run left behind (the program ended without
// saving the problem: a crash, a kill, a power cut): ~NAME when it is a file this program did not write
// and its bytes differ from NAME's (a copy equal to the file holds nothing the file does not).
struct TLeftAutoSaveCopy {
  std::string Path;
  bool Newer = false;  // written after the file (or the file is gone)
  std::filesystem::file_time_type Written{};
};
bool FindLeftAutoSaveCopy(const std::string& name, TLeftAutoSaveCopy& copy);
// The name a copy kept aside takes: NAME's stem + " (autosave copy)" + NAME's extension in its folder, with
// " 2", " 3" ... added inside the parentheses while a file of that name exists.
std::string KeptAsideName(const std::string& name);
// Renames the copy to target, never over a file of that name. 0, or the I/O code of the failure.
int MoveCopyAside(const std::string& copy, const std::string& target);

}  // namespace qor::commands
