// Helpers for the program's 8-bit text. Every text here is Windows-1252 (one byte a character, never
// UTF-8): blanks trimmed, letters upper-cased, and the extension and folder of a file name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// The upper case of one Windows-1252 character: a-z, the accented letters (but the division sign), the
// s and z with caron, the oe ligature and the y with diaeresis. Other characters stay as they are.
char UpperChar1252(char c);
// The letters a-z upper-cased, every other character kept.
std::string UpperAscii(std::string text);

// The text without leading and trailing blanks (spaces only; a tab is kept).
std::string_view TrimBlanksView(std::string_view text);
std::string TrimBlanks(std::string_view text);
std::string TrimLeadingBlanks(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);
// The same with tabs counted as blanks.
std::string TrimBlanksAndTabs(std::string_view text);
std::string TrimLeadingBlanksAndTabs(std::string_view text);

// The upper-cased extension (".QOR") of a path as the file system splits it: from the last dot of the
// last name, "" when it has none and for a name that starts with its only dot (".profile"). A backslash
// is no folder separator here (pass NativePath(stored) for a stored path). At most maxLength characters.
std::string UpperExtension(const std::string& path, std::size_t maxLength = std::string::npos);
// The upper-cased text from the last dot of a name that may hold folders separated by "/" or "\"; ""
// when the last name has no dot. At most maxLength characters.
std::string UpperNameExtension(const std::string& name, std::size_t maxLength = std::string::npos);
// The folder part of a path before its last "/" or "\" ("" for a bare name).
std::string FolderOf(const std::string& path);
// The text with "<", ">" and "&" written as HTML entities.
std::string EscapeHtml(const std::string& text);

}  // namespace qor
