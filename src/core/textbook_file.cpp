#include "core/textbook_file.h"

#include <filesystem>
#include <utility>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/program_settings.h"
#include "core/services.h"

namespace qor {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t LineLength = 255;
// A textbook file is a short list; anything larger is not one.
constexpr std::size_t TextbookFileLimit = 4u << 20;

// The lines of a text file (CR LF or LF ends), each cut to 255 characters. False when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::string data;
  if (ReadFileText(path, data, TextbookFileLimit) != 0 || data.size() > TextbookFileLimit) return false;
  lines.clear();
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    // The CR goes before the cut, so it never counts towards the 255 characters.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > LineLength) line.resize(LineLength);
    lines.push_back(std::move(line));
    // Steps over the line feed. A file ending in one gets no extra empty line, and an empty file
    // gives no lines but still succeeds.
    start = end + 1;
  }
  return true;
}

// Blanks and control characters removed at both ends.
std::string TrimBoth(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  std::size_t last = text.size();
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

std::string TrimLeadingBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

bool IsAbsoluteName(const std::string& name) {
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() >= 2 && name[1] == ':');
}

}  // namespace

// The caption is stored before the version check, so it can be filled even when the result is
// false.
bool ReadTextbookOutline(const std::string& path, TTextbookOutline& outline) {
  outline = {};
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) {
    MessageParams[1] = path.substr(0, MessageParamLength);
    ErrorNumber = msg::FileNotFound;
    return false;
  }
  // Takes line numbers from 1; a line past the end reads as empty, so a short file fails the
  // version check or gets empty headings.
  const auto line = [&lines](std::size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
  outline.Caption = TrimBoth(line(1));
  bool ok = false;
  const std::string version = TrimBoth(line(2));
  ok = version == "1";
  if (!ok) {
    ErrorNumber = msg::IncorrectTextbookFileFormat;
    return false;
  }
  for (std::size_t n = 3; n <= 5; ++n) outline.Headings.push_back(TrimBoth(line(n)));
  int number = 0;
  for (std::size_t n = 7; n <= lines.size(); ++n) {
    const std::string text = TrimBoth(lines[n - 1]);
    if (text.empty() || text[0] != '>') continue;
    ++number;
    // For ">>Pumps" two marks are dropped and the entry is a section; for ">Pumps" one is dropped
    // and it is a chapter.
    const bool section = text.size() > 1 && text[1] == '>';
    outline.Entries.push_back({number, text.substr(section ? 2 : 1), section});
  }
  return true;
}

bool ReadTextbookProblems(const std::string& path, int number, std::vector<TTextbookProblem>& problems) {
  problems.clear();
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return false;
  std::size_t n = 7;
  // Stops just after the heading with the wanted number. If the file has fewer headings, n runs
  // past the end and the result is true with no problems.
  for (int count = 0; n <= lines.size() && count < number; ++n)
    if (const std::string text = TrimLeadingBlanks(lines[n - 1]); !text.empty() && text[0] == '>') ++count;
  for (; n <= lines.size(); ++n) {
    const std::string text = TrimLeadingBlanks(lines[n - 1]);
    // The next heading of either kind ends the list, so a chapter's problems do not include those
    // of its sections.
    if (!text.empty() && text[0] == '>') break;
    if (TrimBoth(text).empty() || text[0] == ';') continue;
    // fields end at their "|": title and file must have theirs; a help field without it is not taken
    const std::size_t bar1 = text.find('|');
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : text.find('|', bar1 + 1);
    // In "Pump|a.QOR|" the bars are at 4 and 10, so the file name is the 5 characters from
    // position 5.
    if (bar2 == std::string::npos) return false;
    TTextbookProblem problem;
    problem.Title = text.substr(0, bar1);
    problem.File = TrimBoth(text.substr(bar1 + 1, bar2 - bar1 - 1));
    if (const std::size_t bar3 = text.find('|', bar2 + 1); bar3 != std::string::npos)
      problem.Help = TrimBoth(text.substr(bar2 + 1, bar3 - bar2 - 1));
    problems.push_back(std::move(problem));
  }
  return true;
}

std::string TextbookPath(const std::string& textbookFile, const std::string& name) {
  if (name.empty()) return {};
  // Tested on the stored name, before NativePath changes its separators. Only the first three
  // characters are dropped: "..\Demo\a.QOR" becomes Demo/a.QOR under ProgramFolder.
  if (name.rfind("..\\", 0) == 0 || name.rfind("../", 0) == 0)
    return (fs::path(ProgramFolder) / NativePath(name.substr(3))).string();
  if (IsAbsoluteName(name)) return NativePath(name);
  return (fs::path(textbookFile).parent_path() / NativePath(name)).string();
}

}  // namespace qor
