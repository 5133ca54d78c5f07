/*
 * Gives variables their values at compile time from a list whose first item names the source, a
 * file or the clipboard, and whose other items name the variables. Values are matched to names
 * purely by order: each variable takes the next token, and tokens run on from one line to the
 * next. The source must be opened before the first token is asked for, because opening loads the
 * first line. Errors are passed on through the shared ErrorNumber.
 */
#include "compiler/import_values.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "compiler/compile_state.h"
#include "compiler/directives.h"
#include "compiler/variable_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "platform/services.h"

namespace qor {

namespace {

// Compared with the length after the enclosing quotes have been taken off.
constexpr std::size_t MaxStringValueLength = 255;

// The lines values are read from: the clipboard's lines, or a file read line by line.
class TImportSource {
 public:
  bool OpenFile(const std::string& path, const std::string& shownName) {
    name_ = shownName;
    // Binary mode leaves line ends untouched, so NextFileLine removes the carriage return itself.
    file_.open(path, std::ios::binary);
    if (!file_) return false;
    return NextFileLine(true);
  }
  // checkOnly: the data running out in a check compile cancels the compile instead of being an error.
  bool OpenClipboard(const std::string& text, bool checkOnly) {
    name_ = "Clipboard";
    clipboard_ = true;
    checkOnly_ = checkOnly;
    std::size_t start = 0;
    // The <= lets even an empty text, or the end after a final line break, yield one line, so
    // lines_.front() below always exists. "1\r\n2\r\n" gives "1", "2" and an empty line, which is
    // then dropped.
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
      start = end + 1;
    }
    while (lines_.size() > 1 && lines_.back().empty()) lines_.pop_back();
    current_ = lines_.front();
    next_ = 1;
    return true;
  }
  // The next token of the current line, the next line taken when it is used up; false (ErrorNumber
  // set) when the data ended or the file could not be read.
  bool NextToken(std::string& token) {
    for (;;) {
      if (TrimBlanks(current_).empty()) {
        if (!NextLine()) return false;
        // Just one further line is fetched: if that is blank as well, the value asked for fails
        // with the end-of-data message.
        if (TrimBlanks(current_).empty()) {
          SetError(msg::EndDataEncounteredWhile, name_);
          return false;
        }
      }
      // the token whole: a string value longer than a short string is kept, not cut
      SplitFirstWord(current_, token);
      if (!token.empty()) return true;
      // an empty field between two separators: go on with the rest
      if (current_.empty()) continue;
      // Removing the separator or "=" lets the loop move on, so an empty field yields no value and
      // the variable gets the next token that has text.
      if (current_[0] == ArgumentSeparator || current_[0] == '=') current_.erase(0, 1);
    }
  }
  const std::string& Name() const { return name_; }

 private:
  bool NextLine() {
    if (clipboard_) {
      if (next_ >= lines_.size()) {
        if (checkOnly_) {
          ErrorNumber = msg::CalculationsCancelledUser;
        } else {
          SetError(msg::EndDataEncounteredWhile, "Clipboard");
        }
        return false;
      }
      current_ = lines_[next_++];
      return true;
    }
    return NextFileLine(false);
  }
  bool NextFileLine(bool first) {
    std::string line;
    if (!std::getline(file_, line)) {
      if (file_.bad()) {
        SetError(msg::UnexpectedErrorOccurredWhile, "5", name_);
      } else if (!first) {
        SetError(msg::EndDataEncounteredWhile, name_);
      } else {
        // An empty file still opens successfully with an empty current line; the first NextToken
        // then reports the end of the data.
        current_.clear();
        return true;
      }
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    current_ = line;
    return true;
  }

  std::ifstream file_;
  bool clipboard_ = false;
  bool checkOnly_ = false;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  // The unread rest of the line; SplitFirstWord shortens it, so several variables can be filled
  // from one line.
  std::string current_;
  std::string name_;
};

void ImportValue(const std::string& rawName, TImportSource& source, TCompileState& state) {
  const std::string name = TrimBlanks(rawName).substr(0, 30);
  if (name.empty()) return;
  std::string token;
  // The token is taken before the variable is looked up, so a name that fails below has still used
  // its value and the names after it stay in step with the data.
  if (!source.NextToken(token) || state.Unit == nullptr) return;
  TModuleRecord& unit = *state.Unit;
  std::int32_t index = LookupVariable(unit, name);
  if (HasError()) return;
  if (index == 0) index = AddVariable(unit, name, state.CompilingInclude);
  if (index <= 0 || HasError()) return;
  MarkVariableUsed(index, name, state);
  TVariableInfo* v = unit.Variable(index);
  if (v == nullptr) return;
  // A new variable may not have IsString set yet, so the name decides as well: A$ and A$[2] both
  // take strings.
  if (v->IsString != 0 || (name.back() == '$' || name.find("$[") != std::string::npos)) {
    std::string text = token;
    // The size test keeps a single quote character from serving as both the opening and the
    // closing quote.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
    // a string value holds at most 255 characters: a longer one is refused, never kept cut
    if (text.size() > MaxStringValueLength) {
      ErrorNumber = msg::TextInMessageText;
      MessageText = ("The value read for " + name + " from " + source.Name() + " is " + std::to_string(text.size()) +
                     " characters long; a string value holds at most " + std::to_string(MaxStringValueLength) +
                     " characters.")
                        .substr(0, 255);
      return;
    }
    v->Value = static_cast<Extended>(StoreStringValue(text));
    v->IsString = 1;
  } else {
    const char saved = DecimalSeparator;
    // DecimalSeparator is shared, so it is switched to read 1.5 alike under any setting and put
    // back before the error test, which covers both exits.
    DecimalSeparator = '.';
    Extended value = 0;
    int position = 0;
    StrToReal(token, value, position);
    DecimalSeparator = saved;
    if (position != 0) {
      SetError(msg::IllegalCharacterEncounteredPosition, std::to_string(position), token, source.Name());
      return;
    }
    v->Value = value;
  }
  // Reached only when a value was stored: the variable is now known and leaves the unknowns,
  // whereas a refused value returns earlier and changes neither.
  v->UnknownNo = -1;
  RemoveUnknown(unit, index);
}

}  // namespace

void ImportVariables(const std::string& text, TCompileState& state) {
  const std::string argument = TrimLeadingBlanks(text);
  std::string list = argument;
  std::string file = TakeListItem(list);
  if (!DirectiveFileName(state.Unit, file, "$Import")) return;

  TImportSource source;
  if (UpperText(file) == "CLIPBOARD") {
    platform::Services& services = platform::CurrentServices();
    // A platform without a clipboard function is treated like an empty clipboard and gets the same
    // message.
    const std::string clipboard = services.clipboardText ? services.clipboardText() : std::string();
    if (TrimBlanks(clipboard).empty()) {
      ErrorNumber = msg::NoTextInformationClipboard;
      return;
    }
    source.OpenClipboard(clipboard, state.CheckOnly);
  } else {
    std::string path;
    if (file.empty() || !FindFileOnPath(file, &path)) {
      SetError(msg::FileNotFound, file);
      return;
    }
    if (!source.OpenFile(path, file)) {
      SetError(msg::UnexpectedErrorOccurredWhile, "2", file);
      return;
    }
    if (HasError()) return;
  }

  std::int32_t lastError = 0;
  while (!TrimBlanks(list).empty()) {
    const std::string item = TakeListItem(list);
    if (item.empty()) continue;
    // Cleared for each item so that one failure does not stop the rest; a leftover error would
    // make ImportValue return after its lookup. The most recent error is kept in lastError and
    // restored at the end.
    ErrorNumber = 0;
    if (item.find("..") != std::string::npos) {
      // A range such as X[1..3] is expanded, and each element takes a token of its own.
      ForEachArrayElement(state.Unit, item, [&source, &state](const std::string& element) { ImportValue(element, source, state); }, false);
    } else {
      ImportValue(item, source, state);
    }
    if (HasError()) lastError = ErrorNumber;
  }
  ErrorNumber = lastError;
}

}  // namespace qor
