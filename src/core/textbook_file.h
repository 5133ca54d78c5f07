// Textbook files (.TXB): a collection of example problems that the program turns into a menu.
//
// The file (8-bit text, one entry a line, each read up to 255 characters): line 1 the menu caption, line 2
// the format version (1), lines 3 to 5 the dialog's heading lines, line 6 unused, then the body: ">text" a
// chapter, ">>text" a section of the chapter above, ";" a comment, and any other line a problem
// "title|file|help|..." of the chapter or section above. Chapters and sections are numbered together from 1
// in file order.
#pragma once

#include <string>
#include <vector>

namespace qor {

// One chapter or section of the menu: its number (the menu item's tag), caption and whether it is a
// section (a sub-item of the chapter before it).
struct TTextbookEntry {
  int Number = 0;
  std::string Caption;
  bool Section = false;
};

struct TTextbookOutline {
  std::string Caption;
  std::vector<std::string> Headings;  // the dialog's three heading lines
  std::vector<TTextbookEntry> Entries;
};

// Reads the menu outline of a textbook file. False with ErrorNumber set: 374 when the file cannot be
// read, 394 when its version line is not 1.
bool ReadTextbookOutline(const std::string& path, TTextbookOutline& outline);

struct TTextbookProblem {
  std::string Title;
  std::string File;
  std::string Help;  // empty: none
};

// The problems of chapter or section `number`. False when a problem line lacks its first or second "|"
// (the problems before it are kept in `problems`).
bool ReadTextbookProblems(const std::string& path, int number, std::vector<TTextbookProblem>& problems);

// A file or help name of a textbook problem as a path: absolute names stay, "..\" names lie in the program
// folder, any other name in the textbook file's folder. Backslashes become folder separators.
std::string TextbookPath(const std::string& textbookFile, const std::string& name);

}  // namespace qor
