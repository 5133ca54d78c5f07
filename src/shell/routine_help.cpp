/*
 * Fills a THelpResult with the text to show for a help request or a file listing. RoutineHelp
 * first probes the file: a Windows help file is answered with a message, an HTML page goes to the
 * platform's document opener, and a file over HelpTextLimit is refused. What remains is returned
 * whole, or, for a section search, as the block that starts at "{$" plus the subject and ends at
 * "}", gathered through THelpBuffer. RoutineListing returns a file's text, taking it out from
 * behind a binary header when there is one, and can select a searched phrase.
 */
#include "shell/routine_help.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "platform/services.h"

namespace qor {

namespace {

// The help text under construction: at most HelpTextLimit characters, the rest dropped.
struct THelpBuffer {
  std::string Text;
  // An empty string makes a paragraph break, and a leading blank starts a new line; other text
  // runs on from what is there.
  void Append(const std::string& text) {
    if (text.empty()) {
      Add("\r\n\r\n");
      return;
    }
    if (text[0] == ' ') Add("\r\n");
    Add(text);
  }
  void Add(const std::string& text) {
    // The inner min keeps the unsigned subtraction from wrapping; text that does not fit is cut at
    // the limit.
    const std::size_t room = HelpTextLimit - std::min(HelpTextLimit, Text.size());
    Text.append(text, 0, std::min(room, text.size()));
  }
};

// The streams are opened in binary, so the carriage return of a CR LF ending is still there and is
// taken off here.
bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

THelpResult RoutineHelp(const THelpRequest& request) {
  THelpResult result;
  result.Caption = "Help for " + request.Subject;
  std::ifstream probe(request.FileName, std::ios::binary);
  if (probe) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(request.FileName, ec);
    char head[4] = {};
    probe.read(head, 4);
    if (probe.gcount() >= 2 && head[0] == '?' && head[1] == '_') {
      // a Windows help file: the program has no viewer for that format
      result.ShownExternally = true;
      MessageText = "Help file " + request.FileName + " is a Windows help file, which this program cannot show.";
      ShowMessageBox(MessageText, MsgInfo, true);
      return result;
    }
    // Reading a file shorter than 4 bytes leaves the stream failed, so the state is cleared before
    // going back; the bytes already read belong to the first line.
    probe.clear();
    probe.seekg(0);
    std::string line;
    // Only the first five lines are tried, without regard to letter case or leading blanks.
    for (int i = 0; i < 5 && ReadLine(probe, line); ++i) {
      if (UpperCase1252(TrimLeadingBlanksAndTabs(line)).rfind("<HTM", 0) == 0) {
        std::filesystem::path path(request.FileName);
        if (!path.has_parent_path()) {
          const std::string folder = std::filesystem::current_path(ec).string();
          AddSearchDirectory(folder);
          path = std::filesystem::path(folder) / path;
        }
        platform::Services& services = platform::CurrentServices();
        // no viewer to start: the page is shown here as its text
        if (services.openDocument && services.openDocument(path.string())) {
          result.ShownExternally = true;
          return result;
        }
        break;
      }
    }
    // This comes before the split below, so the limit holds for the whole file even when only a
    // section is wanted; a file of exactly the limit passes.
    if (!ec && size > HelpTextLimit) {
      SetError(msg::FileContainsCharactersMaximum, std::to_string(size), std::to_string(HelpTextLimit));
      ShowMessageBox(MessageTextOf(msg::FileContainsCharactersMaximum), MsgInfo, true);
      // The user has seen the message, so the shared error number is not left set; the result goes
      // back with empty text.
      ErrorNumber = 0;
      return result;
    }
  }
  if (!request.SectionSearch) {
    std::string text;
    if (ReadFileText(request.FileName, text, HelpTextLimit) == 0) result.Text = text.substr(0, HelpTextLimit);
    return result;
  }
  std::ifstream in(request.FileName, std::ios::binary);
  if (!in) {
    // A failed open may leave errno at 0; the file-not-found code stands in then.
    const int code = errno != 0 ? IoCodeOfErrno(errno) : IoFileNotFound;
    result.Text = "Help information is not available for " + request.Subject + " in file " + request.FileName +
                  ".  (Error " + std::to_string(code) + ")";
    return result;
  }
  THelpBuffer buffer;
  std::string line;
  bool found = false, closedOnFirstLine = false;
  while (ReadLine(in, line)) {
    const std::size_t mark = line.find("{$");
    if (mark == std::string::npos) continue;
    // Only the line is put in upper case, so the subject must already be in upper case to match.
    const std::string rest = UpperCase1252(line.substr(mark + 2));
    if (rest.rfind(request.Subject, 0) != 0) continue;
    found = true;
    // the rest of the line after the name, in its own letter case; a section closed on the same line
    // ends there
    std::string first = TrimLeadingBlanksAndTabs(line.substr(mark + 2 + request.Subject.size()));
    const std::size_t close = first.find('}');
    closedOnFirstLine = close != std::string::npos;
    if (closedOnFirstLine) first.erase(close);
    if (!first.empty()) buffer.Append(first);
    break;
  }
  if (!found) {
    result.Text = "Help has not been provided for " + request.Subject + ".";
    return result;
  }
  while (!closedOnFirstLine && ReadLine(in, line)) {
    const std::size_t close = line.find('}');
    // Text before the closing bracket still belongs to the section, so the line is cut there and
    // added before the loop ends.
    const bool last = close != std::string::npos;
    if (last) line.erase(close);
    if (line.empty()) {
      buffer.Append("");
    } else if (line.back() == ' ') {
      buffer.Append(line);
    } else if (line.back() == '.') {
      // Lines are joined as running text: "Returns the" and "value." give "Returns the value.  ",
      // with two blanks after a full stop and one after other endings.
      buffer.Append(line + "  ");
    } else {
      buffer.Append(line + " ");
    }
    if (!request.JoinLines) buffer.Add("\r\n");
    if (last) break;
  }
  result.Text = buffer.Text;
  return result;
}

THelpResult RoutineListing(const THelpRequest& request) {
  THelpResult result;
  result.Caption = "Listing of " + request.Subject;
  std::string data;
  // The extra 35 is the length of the header skipped below, which is no part of the text.
  if (ReadFileText(request.FileName, data, HelpTextLimit + 35) != 0) {
    ShowMessageBox("Error in reading " + request.FileName, MsgError, true);
    return result;
  }
  std::string text = data;
  // The header has "$SB1" at offset 1, the text length as four bytes at offset 31 and the text
  // from offset 35.
  if (data.size() >= 5 && static_cast<unsigned char>(data[0]) >= 4 && data.compare(1, 4, "$SB1") == 0) {
    std::uint32_t n = 0;
    if (data.size() < 35) {
      ShowMessageBox("Error in reading " + request.FileName, MsgError, true);
      return result;
    }
    std::memcpy(&n, data.data() + 31, 4);
    // The size was checked against 35 first, so the subtraction cannot wrap. A file of 135 bytes
    // allows a length up to 100.
    if (n > data.size() - 35) {
      ShowMessageBox("Error in reading " + request.FileName, MsgError, true);
      return result;
    }
    text = data.substr(35, n);
  }
  if (text.find("{$DS") != std::string::npos) text = text.size() > 6 ? text.substr(6) : std::string();
  result.Text = text.substr(0, HelpTextLimit);
  if (!request.FindText.empty()) {
    // The search runs on the text already cut to the limit, so the selection lies within what is
    // shown; letter case must match.
    const std::size_t at = result.Text.find(request.FindText);
    if (at != std::string::npos) {
      result.SelectStart = static_cast<std::int32_t>(at);
      result.SelectLength = static_cast<std::int32_t>(request.FindText.size());
    }
  }
  return result;
}

}  // namespace qor
