// Small services shared by every subsystem: allocation with the out-of-memory message, the table of
// string-variable values, clipboard text, file dates, command tokens, the folder search path, text helpers
// for quotes and replacements, array-name ordering, key tests and running programs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qor {

// Allocation. A failure shows message 75 and sets ErrorNumber 75 (AllocHandle also sets MemoryError).
void* AllocBlock(std::size_t size);
void FreeBlock(void* block);
using Handle = void**;
Handle AllocHandle(std::size_t size);
void FreeHandle(Handle& handle, std::size_t size = 0);
// Test hook: the next n allocations through AllocBlock/AllocHandle fail as if memory had run out.
void SimulateAllocationFailures(int n);

// One node of the value lists that carry the arguments of external routines.
struct TValueNode {
  double Value = 0;
  TValueNode* Next = nullptr;
};
// A new node (allocated with AllocBlock; nil after an out-of-memory failure).
TValueNode* NewValueNode(double value, TValueNode* next = nullptr);
// Frees every node of the list; the head becomes nil.
void FreeValueList(TValueNode*& head);

// String values (1-based; entry 1 is the placeholder "??").
void GetStringValue(long n, std::string& text);
std::string GetStringValue(long n);
long StoreStringValue(std::string text);
// StoreStringValue keeps an index of StringValues by text (letter case as written). It notices entries appended to the
// list and a list that shrank or was replaced; code that overwrites entries of StringValues in place
// calls this afterwards.
void RebuildStringValueIndex();

// Upper case of a Windows-1252 text (the letters a-z, the accented letters and the ligatures).
std::string UpperCase1252(std::string text);

bool CopyTextToClipboard(const std::string& text);
// Date and time of the file's last change (days since 30 December 1899), 0 when it cannot be read.
double FileDateTime(const std::string& name);
// The first word of a line taken off the line: blanks, tabs, line ends, "=" and the argument separator
// end it outside brackets and single quotes; the blanks around it go with it. SplitFirstWord keeps the
// word whole, however long (a file name is never cut); SplitFirstToken cuts it to 255 characters.
void SplitFirstWord(std::string& line, std::string& token);
void SplitFirstToken(std::string& line, std::string& token);
void AddSearchDirectory(std::string folder);
// True for the name CLIPBOARD (any letter case) and for an existing file: a name with a folder part as
// given, a bare name in the current folder and then in each SearchPath folder, which is made current in
// turn. The letter case of the name is ignored when no file has it exactly. foundPath (when given)
// receives the path of the file found ("CLIPBOARD" for the clipboard).
bool FindFileOnPath(const std::string& name, std::string* foundPath = nullptr);

// Replaces every occurrence of oldText, searching again from the start after each replacement, and cuts
// the text to maxLength characters after each. When newText contains oldText the search goes on after
// the inserted text instead (a restart would find the inserted text again for ever). An empty oldText
// changes nothing.
void ReplaceAll(const std::string& oldText, const std::string& newText, std::string& text,
                std::size_t maxLength = 255);
// Replaces every occurrence of oldText with letter case ignored; replaced text is never searched again.
void ReplaceAllText(const std::string& oldText, const std::string& newText, const std::string& text,
                    std::string& result);
// Deletes every single quote; a count other than 0 or 2 sets ErrorNumber 343.
void RemoveQuoteMarks(std::string& text);
std::string StripQuotes(const std::string& text);
bool ProtectQuotedBlank(std::string& text, std::size_t position);  // position is 1-based
// Sort order of two array element names of the list (0-based indices): -1, 0 or 1.
int CompareArrayNames(const std::vector<std::string>& list, int i, int j);

bool ControlKeyDown();
bool ShiftKeyDown();
bool EscapeKeyDown();

// Opens a document with its registered program, or runs a program (an argument vector, never a shell
// string) and waits for its end. Reports failures with message 374 or 635.
bool RunOrOpenFile(const std::string& name);

// Run-time I/O result codes that file messages show ("IO error 2" and the like).
inline constexpr int IoFileNotFound = 2;
inline constexpr int IoPathNotFound = 3;
inline constexpr int IoAccessDenied = 5;
inline constexpr int IoReadError = 100;
// A name that is a folder where a file was meant (the system's own number for it).
inline constexpr int IoIsFolder = 21;
// A name that is a device, a named pipe or a socket where a regular file was meant.
inline constexpr int IoNotRegularFile = 1021;
// The I/O result code of a system error number (errno).
int IoCodeOfErrno(int error);
// The text that tells what an I/O result code means (a full disk, a name too long ...), for the codes that
// have one; empty for a code the program has no words for.
std::string IoCodeMeaning(int code);

// Reads a whole file into data without throwing. Returns 0, or the I/O result code of the failure (a
// folder, a named pipe, a device or any other file that is no regular file gives IoAccessDenied). Reading stops once more than `limit` bytes were read: data then holds
// limit + 1 bytes, so that the caller can refuse the file with its own size message.
int ReadFileText(const std::string& path, std::string& data,
                 std::size_t limit = static_cast<std::size_t>(-1) - 1);

// Finds a file in a folder with the letter case of its name ignored (UNITS.TXT found as units.txt).
// A backslash in a stored path is a folder separator. Returns the path that exists, or "" when none.
std::string FindFileNoCase(const std::string& folder, const std::string& name);
// Turns backslashes of a stored path into folder separators.
std::string NativePath(const std::string& storedPath);

}  // namespace qor
