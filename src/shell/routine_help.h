// The help of a library routine and the listing of a library file, as the help viewer shows them: the
// routine's own help file (a plain text, an HTML document opened by the desktop, or a Windows help file,
// which this program cannot show), a section "{$NAME ...}" of a file, or the listing of a library file
// with the routine's place selected.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// The longest help text or listing taken.
inline constexpr std::size_t HelpTextLimit = 196'608;

struct THelpRequest {
  std::string FileName;
  std::string Subject;         // the routine's name (upper case where a section is looked for)
  bool SectionSearch = false;  // the help is the section "{$" + Subject of FileName
  bool JoinLines = false;      // the lines of a section run on (no line break after each)
  std::string FindText;        // a listing selects its first occurrence
};

struct THelpResult {
  std::string Caption;
  std::string Text;              // Windows-1252, CR LF line ends
  bool ShownExternally = false;  // an HTML document went to the desktop; the window is not shown
  std::int32_t SelectStart = -1;  // a listing's selection in Text, -1 for none
  std::int32_t SelectLength = 0;
};

// The help of a routine ("Help for " + subject). A file over HelpTextLimit characters gives message
// 409 (shown, nothing else); a Windows help file gives a message naming it that says it cannot be shown.
THelpResult RoutineHelp(const THelpRequest& request);

// The listing of a library file ("Listing of " + subject): the text after a "$SB1" header when there is
// one, without its first six characters when it holds "{$DS"; FindText selected. A file that cannot be
// read gives the box "Error in reading " + the file name.
THelpResult RoutineListing(const THelpRequest& request);

}  // namespace qor
