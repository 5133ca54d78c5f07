// Reading a macro line into the request of its command: the dispatcher that chooses the command by the
// line's start, and the readers of the lines of settings, variable information, libraries and tables
// (UNITS, STOPCRIT, SAVESOL, VARINFO, DEFVARINFO, LOADLIB, NEWTABLE, ALTERVAL, NEWLOOK, OPENLOOK, cell
// assignments, SAVETABLE, SAVELOOK and SAVEARR).
#include "commands/command_requests.h"
#include "commands/settings_changes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

#include "core/extended.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/services.h"
#include "tables/table_model.h"

namespace qor::commands {

namespace {

// Counts the characters left once the quotes are off: 30 pass, and with 31 ReadVarInfoItems
// refuses the whole line.
constexpr std::size_t MaxUnitsLength = 30;

// Keywords are compared in capitals throughout, so the readers pass words or whole lines through
// here first. A reader that must keep the written case of a name, a file or units holds on to the
// original text beside the capitals.
std::string Upper(std::string_view text) { return UpperCase1252(std::string(text)); }

// Takes blanks and tabs off both ends and a carriage return off the back. A line feed is not
// removed here, and a text of blanks alone becomes empty, which many callers test as "nothing
// left".
std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return std::string(text);
}

// Moves the first word of rest into the result and shortens rest by it. The readers loop on this
// until the token comes back empty, so the order of calls is the order of the words, and rest
// holds what is still unread.
std::string NextToken(std::string& rest) {
  std::string token;
  SplitFirstWord(rest, token);
  return token;
}

// Narrows a whole number to 32 bits, with the bounds tested before the cast. 2147483647 passes,
// while 2147483648 gives no value just as text that is no number does, so callers need a single
// test for both.
std::optional<std::int32_t> Whole32(std::string_view text) {
  const auto value = WholeNumber(text);
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(*value);
}

// Wraps a finished request as a success. The request is moved in, so a caller must not use its own
// copy afterwards.
TParsedMacroLine Parsed(TCommandRequest request) {
  TParsedMacroLine result;
  result.Status = TParsedMacroLine::TStatus::Parsed;
  result.Request = std::move(request);
  return result;
}

// A line of the command that cannot be carried out, with the command's message.
TParsedMacroLine Fault(TMessageId id, const std::string& parameter) {
  TParsedMacroLine result;
  result.Status = TParsedMacroLine::TStatus::Malformed;
  result.MessageId = id;
  // The parameter is cut to 120 characters before it goes into either text. A long line echoed in
  // a message, or a long message passed as the parameter itself, therefore ends there.
  result.MessageParam = parameter.substr(0, 120);
  if (id == msg::TextInMessageText) {
    // For this id the parameter is itself the message, so it is shown as it stands. In the other
    // branch the search goes on behind the inserted text, so a parameter that itself holds "%%1"
    // is not filled in again and cannot keep the loop running.
    result.Problem = result.MessageParam;
  } else {
    // the message with its parameter, for readers that show it without the program's error state
    result.Problem = MessageTableText(id);
    // every place of the parameter (a message may name it twice)
    for (std::size_t at = result.Problem.find("%%1"); at != std::string::npos;
         at = result.Problem.find("%%1", at + result.MessageParam.size()))
      result.Problem.replace(at, 3, result.MessageParam);
  }
  return result;
}

// Starts a request with its kind alone; the other fields keep their defaults. Some readers rely on
// that later: ALTERVAL tests for an Action still None, PRINTSETUP for Copies still 0.
TCommandRequest RequestOf(TCommandKind kind) {
  TCommandRequest request;
  request.Kind = kind;
  return request;
}

// The name of a table: single quotes at both ends removed when both are there.
std::string TableNameOf(const std::string& token) {
  // The length test keeps a lone quote from counting as both ends. 'T1' becomes T1, '' becomes an
  // empty name, which the callers refuse, and a quote at one end only stays part of the name.
  if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') return token.substr(1, token.size() - 2);
  return token;
}

// A value of a VARINFO item: "-INF..." and "INF..." the infinities, else a number in the locale's form.
bool ParseItemValue(const std::string& text, long double& value) {
  // Only the start is compared, so INF and INFINITY both give the infinity, in any letter case. A
  // value written with a plus sign does not match and goes on to the number reader.
  const std::string upper = Upper(text);
  if (upper.starts_with("-INF")) {
    value = -Infinity;
    return true;
  }
  if (upper.starts_with("INF")) {
    value = Infinity;
    return true;
  }
  // The number is read into a local first, so the caller's value is left untouched when the text
  // cannot be read.
  Extended number = 0;
  if (!StrToRealOK(text, number)) return false;
  value = number;
  return true;
}

// What follows the file name of a save line: nothing, or APPEND (written /APPEND); false when anything
// else is left.
bool ReadAppend(const std::string& rest, bool& append) {
  // Works on a copy in capitals, so the caller's rest stays whole and can be quoted in the message
  // about what is left over.
  std::string words = Upper(rest);
  append = false;
  for (std::string word = NextToken(words); !word.empty(); word = NextToken(words)) {
    // A repeated APPEND is accepted and changes nothing more; the first other word ends the
    // reading with false.
    if (word != "/APPEND" && word != "APPEND") return false;
    append = true;
  }
  return true;
}

// The items of a VARINFO or DEFVARINFO line after its name or letter, in line order; every item is read
// before anything is set, so a line with a fault changes nothing.
struct TItemMessages {
  // Given when the text after GUESS, LOWER or UPPER is neither a number nor an infinity.
  TMessageId BadValue;
  // Given when a word is no known keyword and cannot be read as a guess either.
  TMessageId Unrecognized;
  // The parameter for units whose closing quote is missing. VARINFO passes its line in
  // parentheses, DEFVARINFO the bare line.
  std::string QuoteParameter;
  std::string Word;  // the command word, for the faults told in words
};

// Reads items until rest is used up and appends each to request.Items. On false, fault holds the
// message and request may already hold the earlier items, so the caller must return the fault and
// drop the request. rest is a copy, while line is the full text that goes into the messages.
bool ReadVarInfoItems(std::string rest, const std::string& line, const TItemMessages& messages,
                      TCommandRequest& request, TParsedMacroLine& fault) {
  using TItem = TVarInfoItem::TItem;
  for (;;) {
    // Each word is put in capitals on its own, since rest must keep the written case for the units
    // further on.
    const std::string word = Upper(NextToken(rest));
    if (word.empty()) return true;  // the line is used up
    TVarInfoItem item;
    if (word == "GUESS" || word == "LOWER" || word == "UPPER") {
      // The word was matched against these three just above, so whatever is neither GUESS nor
      // LOWER is UPPER.
      item.Item = word == "GUESS" ? TItem::Guess : word == "LOWER" ? TItem::Lower : TItem::Upper;
      item.Text = NextToken(rest);
      // a keyword without its value asks for a change the line does not give: nothing is set
      if (item.Text.empty()) {
        fault = Fault(msg::TextInMessageText, messages.Word + " " + word + " needs a value; nothing was set");
        return false;
      }
      if (!ParseItemValue(item.Text, item.Value)) {
        fault = Fault(messages.BadValue, line);
        return false;
      }
    } else if (word == "DISPLAY") {
      item.Item = TItem::Display;
      item.Text = Upper(NextToken(rest));
      // An empty style becomes a zero character, which matches none of the letters and so is
      // refused below without reading past the text.
      const char style = item.Text.empty() ? '\0' : item.Text.front();
      // A digit count is one digit directly after the letter. F3 has two characters and qualifies;
      // F12 has three, so it is neither a bare F nor an F with a digit, and the line is refused.
      const bool digit = item.Text.size() == 2 && std::isdigit(static_cast<unsigned char>(item.Text[1]));
      // F or E with a digit count or without one, H or A; any other style is not set as something else
      const bool known = ((style == 'F' || style == 'E') && (item.Text.size() == 1 || digit)) ||
                         ((style == 'H' || style == 'A') && item.Text.size() == 1);
      if (!known) {
        fault = Fault(msg::TextInMessageText, messages.Word + " DISPLAY needs F, E (each with a digit count or without "
                                                               "one), H or A, not '" + item.Text + "'; nothing was set");
        return false;
      }
      if (style == 'F' || style == 'E') {
        item.Style = style == 'F' ? StyleFixed : StyleExponential;
        // Turns the digit character into its number, so F3 gives 3. Without a digit the item keeps
        // its default Digits, which leaves the absence of a count visible to whoever carries out
        // the request.
        if (digit) item.Digits = static_cast<std::int16_t>(item.Text[1] - '0');
      } else if (style == 'H') {
        item.Style = StyleHidden;
      } else {
        item.Style = StyleAutomatic;
        // Automatic style comes with a fixed 3 digits, since A takes no count of its own: A4 was
        // refused above.
        item.Digits = 3;
      }
    } else if (word == "UNITS") {
      item.Item = TItem::Units;
      // Units are taken from rest directly and not by NextToken, because they may hold blanks. An
      // equals sign before them is skipped too, so "UNITS = kJ" and "UNITS kJ" read alike.
      std::size_t start = 0;
      while (start < rest.size() && (rest[start] == ' ' || rest[start] == '\t' || rest[start] == '=')) ++start;
      rest.erase(0, start);
      // the keyword without units asks for a change the line does not give ('' clears the units)
      if (Trimmed(rest).empty()) {
        fault = Fault(msg::TextInMessageText, messages.Word + " UNITS needs the units ('' for none); nothing was set");
        return false;
      }
      if (!rest.empty() && rest.front() == '\'') {
        // The search starts behind the opening quote, which would otherwise be found as its own
        // closing one.
        const std::size_t close = rest.find('\'', 1);
        if (close == std::string::npos) {
          fault = Fault(msg::UnmatchedQuoteMarks, messages.QuoteParameter);
          return false;
        }
        // For 'kJ' the closing quote is at 3, so two characters from position 1 are taken. For ''
        // it is at 1 and the text is empty, which is the request to clear the units.
        item.Text = rest.substr(1, close - 1);
        // Only the quoted part is removed, so more items may follow: "UNITS 'kJ/kg' GUESS 5" goes
        // on with GUESS. Without the quotes, GUESS 5 would become part of the units.
        rest.erase(0, close + 1);
      } else {
        // unquoted units take the rest of the line
        item.Text = Trimmed(rest);
        // Leaves nothing to read, so the next turn of the loop finds an empty word and ends with
        // success.
        rest.clear();
      }
      // units are never cut to fit
      if (item.Text.size() > MaxUnitsLength) {
        fault = Fault(msg::TextInMessageText, messages.Word + " UNITS has " + std::to_string(item.Text.size()) +
                                                  " characters, more than the " + std::to_string(MaxUnitsLength) +
                                                  " units may have; nothing was set");
        return false;
      }
    } else {
      // a value standing alone is a guess
      item.Item = TItem::Guess;
      // "VARINFO X 5" thus gives the same item as "VARINFO X GUESS 5". The text kept here is in
      // capitals, whereas after a keyword it is kept as written.
      item.Text = word;
      if (!ParseItemValue(word, item.Value)) {
        fault = Fault(messages.Unrecognized, line);
        return false;
      }
    }
    // Reached only by an item that passed its checks. The same keyword may come twice; both items
    // are kept in line order.
    request.Items.push_back(std::move(item));
  }
}

}  // namespace

// Drops the command word, takes the next word as the variable with an optional unit before a
// slash, and leaves the items to ReadVarInfoItems. The name keeps its written case.
TParsedMacroLine ParseVarInfoLine(std::string_view received) {
  const std::string line = Trimmed(received);
  const std::size_t blank = line.find(' ');
  // A line of the command word alone gives an empty rest, from which comes an empty name, and that
  // is refused below.
  std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  std::string name = NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::VarInfo);
  // Split at the first slash: F1/X is variable X in unit F1. A name without a slash leaves Unit
  // empty, and one that ends in a slash leaves no variable and is refused.
  if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
    request.Unit = name.substr(0, slash);
    name = name.substr(slash + 1);
  }
  // a line that names no variable cannot be carried out
  if (name.empty()) return Fault(msg::UnrecognizedInstructionVarinfoCommand, line);
  request.Variable = name;
  TParsedMacroLine fault;
  if (!ReadVarInfoItems(rest, line,
                        {msg::NumericalConversionErrorVarinfo, msg::UnrecognizedInstructionVarinfoCommand,
                         "(" + line + ")", "VARINFO"},
                        request, fault))
    return fault;
  // A name with no items is refused here, because ReadVarInfoItems itself counts an empty list as
  // success.
  if (request.Items.empty())
    return Fault(msg::TextInMessageText, "VARINFO " + name + " names nothing to set (GUESS, LOWER, UPPER, DISPLAY or UNITS)");
  return Parsed(std::move(request));
}

// Reads like ParseVarInfoLine, but with a starting letter in place of the variable name, and with
// its own set of messages for the shared item reader.
TParsedMacroLine ParseDefVarInfoLine(std::string_view received) {
  const std::string line = Trimmed(received);
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return Fault(msg::UnrecognizedInstructionDEFVARINFOCommand, line);
  std::string rest = line.substr(blank + 1);
  const std::string letter = Upper(NextToken(rest));
  // The letter must be A to Z after the change to capitals. Digits, quotes and accented letters
  // are refused, and the test for an empty word comes first so that front() has a character to
  // read.
  if (letter.empty() || letter.front() < 'A' || letter.front() > 'Z') return Fault(msg::UnrecognizedCommand, line);
  TCommandRequest request = RequestOf(TCommandKind::DefVarInfo);
  // Only the first letter counts, so "DEFVARINFO Temp" sets the defaults for T.
  request.Variable = letter.substr(0, 1);
  TParsedMacroLine fault;
  if (!ReadVarInfoItems(rest, line,
                        {msg::NumericalConversionErrorVarinfoStatement, msg::UnrecognizedInstructionDEFVARINFOCommand,
                         line, "DEFVARINFO"},
                        request, fault))
    return fault;
  if (request.Items.empty())
    return Fault(msg::TextInMessageText,
                 "DEFVARINFO " + request.Variable + " names nothing to set (GUESS, LOWER, UPPER, DISPLAY or UNITS)");
  return Parsed(std::move(request));
}

// Takes exactly one file name in its written case. The checks run in order: no name, quotes that
// do not match, then words left over; the first that applies gives the message.
TParsedMacroLine ParseLoadLibraryLine(std::string_view received) {
  std::string rest = Trimmed(received);
  // Called for its effect on rest: it takes off the command word, and the word itself is not
  // needed.
  NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::LoadLibrary);
  const std::string written = NextToken(rest);
  if (written.empty()) return Fault(msg::NotLoadLibraryFile, "");
  // No value means that the quotes of the name do not match; otherwise it is the name to store in
  // File.
  const std::optional<std::string> file = MacroFileName(written);
  if (!file) return Fault(msg::UnmatchedQuoteMarks, written);
  if (!Trimmed(rest).empty())
    return Fault(msg::TextInMessageText, "LOADLIB takes one file name (in single quotes when it holds blanks); '" +
                                             Trimmed(rest) + "' is left over");
  request.File = *file;
  return Parsed(std::move(request));
}

// Expects the form NEWTABLE name [ROWS or RUNS] count variables.
TParsedMacroLine ParseNewTableLine(std::string_view received) {
  // The keywords are read in capitals; the variable names keep the case they were written in, so that a
  // new variable is named as the line names it (a variable of the equations keeps its own name).
  const std::string written = Trimmed(received);
  const std::string line = Upper(written);
  // The position is found in the copy in capitals and used on the line as written, so both must
  // have the same length.
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return Fault(msg::ErrorNEWTABLECommandCheck, "");
  std::string rest = written.substr(blank + 1);
  TCommandRequest request = RequestOf(TCommandKind::NewTable);
  // Unlike the variables, the table name is stored in capitals, after its quotes are taken off.
  request.Table = Upper(TableNameOf(NextToken(rest)));
  std::string runs = Upper(NextToken(rest));
  // The word before the count is optional: "T1 ROWS 10 X Y" and "T1 10 X Y" give the same request.
  // Any word that starts with ROW or RUN is passed over in this place.
  if (runs.starts_with("ROW") || runs.starts_with("RUN")) runs = Upper(NextToken(rest));
  const auto count = WholeNumber(runs);
  // a table needs a name, a run count of at least one and a variable
  if (request.Table.empty() || !count || *count < 1) return Fault(msg::ErrorNEWTABLECommandCheck, "");
  // and no more runs than the New Parametric Table dialog allows
  if (*count > MaxParametricRuns) return Fault(msg::ParametricTableRunsRuns, runs);
  // The count has been checked at both ends by now, at least 1 and at most MaxParametricRuns.
  request.Rows = *count;
  // Must be taken before the loop below, which uses up rest word by word.
  request.LogText = Upper(Trimmed(rest));
  for (std::string name = NextToken(rest); !name.empty(); name = NextToken(rest)) request.Variables.push_back(name);
  if (request.Variables.empty()) return Fault(msg::ErrorNEWTABLECommandCheck, "");
  return Parsed(std::move(request));
}

// Goes through the words after the table and variable one at a time and updates a single request.
// The keywords are not independent: LAST copies what came before it, and the latest of LAST, INC,
// MULT and CLEAR decides the action.
TParsedMacroLine ParseAlterValuesLine(std::string_view received) {
  const std::string line = Trimmed(received);
  std::string rest = Upper(line);
  // Every word is cut to MaxAlterToken characters, so names, numbers and keywords are compared and
  // stored in their cut form.
  const auto token = [&rest] { return NextToken(rest).substr(0, MaxAlterToken); };
  token();  // the command word
  TCommandRequest request = RequestOf(TCommandKind::AlterValues);
  request.Table = token();
  // Quotes must stand at both ends or nowhere: a name with a quote at one end or in the middle is
  // refused. The length test keeps a single quote from passing as a pair.
  if (request.Table.size() >= 2 && request.Table.front() == '\'' && request.Table.back() == '\'')
    request.Table = request.Table.substr(1, request.Table.size() - 2);
  else if (request.Table.find('\'') != std::string::npos)
    return Fault(msg::UnmatchedQuoteMarks, "");
  request.Variable = token();
  if (request.Table.empty() || request.Variable.empty()) return Fault(msg::UnrecognizedCommand, line);
  // Reads a number in the locale's form, or with "." as the decimal point when pointAlways is set.
  // The value is written only after the whole text has been read, so a false return leaves the
  // request field as it was.
  const auto number = [&](const std::string& text, long double& value, bool pointAlways) {
    Extended parsed = 0;
    if (pointAlways) {
      const char* first = text.data();
      const char* last = text.data() + text.size();
      // std::from_chars takes a leading minus but no plus, so a plus is stepped over here.
      if (first != last && *first == '+') ++first;
      const auto [end, error] = std::from_chars(first, last, parsed);
      // The text must be used to its end: "1.5X" stops at the X and is refused, as is an empty
      // text or a plus sign alone.
      if (first == last || error != std::errc() || end != last) return false;
    } else if (!StrToRealOK(text, parsed)) {
      return false;
    }
    value = parsed;
    return true;
  };
  // Collects the accepted words in line order for LogText; it is handed over only once the whole
  // line has been read.
  std::string log;
  for (std::string word = token(); !word.empty(); word = token()) {
    // ROWS is a filler before the range; "ROWS 2..10" and "2..10" mean the same.
    if (word == "ROWS") continue;
    // For "2..10" the dots are found at 1, so the first row is 2 and the last, read from two
    // places further on, is 10. Either end missing, as in "2..", is refused.
    if (const std::size_t dots = word.find(".."); dots != std::string::npos) {
      const auto first = Whole32(word.substr(0, dots));
      const auto last = Whole32(word.substr(dots + 2));
      if (!first || !last) return Fault(msg::UnrecognizedCommand, line);
      // a range that holds no row would change nothing: the line is refused rather than done as nothing
      if (*first < 1 || *last < *first)
        return Fault(msg::TextInMessageText, "ALTERVAL rows " + std::to_string(*first) + ".." + std::to_string(*last) +
                                                 " are not a range of rows from a first row of 1 or more to a last row "
                                                 "at or after it");
      request.FirstRow = *first;
      request.LastRow = *last;
      log += std::to_string(*first) + ".." + std::to_string(*last) + "  ";
    } else if (word == "FIRST") {
      // Sets the starting value but no Action, so a line that holds only FIRST is refused at the
      // end.
      const std::string value = token();
      if (!number(value, request.FirstValue, false)) return Fault(msg::UnrecognizedCommand, line);
      log += "First=" + value + "  ";
    } else if (word == "CLEAR") {
      // Clearing takes back a FIRST and a step read earlier on the line: the value becomes
      // NoValue, the operand 0.
      request.Action = TAlterAction::Clear;
      request.FirstValue = NoValue;
      request.Operand = 0;
      request.StepFromLast = false;
      log += "Clear ";
    } else if (word == "LAST") {
      const std::string value = token();
      if (!number(value, request.LastValue, false)) return Fault(msg::UnrecognizedCommand, line);
      // LAST is an addition whose step is not given in Operand; StepFromLast marks that it has to
      // come from the two end values and the rows.
      request.Action = TAlterAction::Add;
      request.StepFromLast = true;
      // Copies the start value and the rows as they stand at this word. "FIRST 10 LAST 20" keeps
      // 10 as the start, but a FIRST or a row range written after LAST does not reach these
      // copies.
      request.LastFrom = request.FirstValue;
      request.LastFromRow = request.FirstRow;
      request.LastToRow = request.LastRow;
      log += "Last=" + value + "  ";
    } else if (word.starts_with("INC")) {
      const std::string value = token();
      if (!number(value, request.Operand, false)) return Fault(msg::UnrecognizedCommand, line);
      request.Action = TAlterAction::Add;
      // A step given outright replaces one that an earlier LAST asked for. INC and MULT also share
      // Operand, so the later of the two counts.
      request.StepFromLast = false;
      log += "Inc=" + value + "  ";
    } else if (word.starts_with("MULT")) {
      const std::string value = token();
      // the factor is read with "." as the decimal point in every locale
      if (!number(value, request.Operand, true)) return Fault(msg::UnrecognizedCommand, line);
      request.Action = TAlterAction::Multiply;
      request.StepFromLast = false;
      log += "Mult=" + value + "  ";
    } else {
      return Fault(msg::TextInMessageText, "ALTERVAL does not know '" + word + "'; nothing was changed");
    }
  }
  // FIRST alone, or no action at all, would change nothing: the line is refused rather than done as nothing
  if (request.Action == TAlterAction::None)
    return Fault(msg::TextInMessageText, "ALTERVAL needs LAST, INC, MULT or CLEAR; nothing was changed");
  request.LogText = log;
  return Parsed(std::move(request));
}

// Takes a table name, then ROWS and COLS in either order, each followed by its number. The name is
// stored in capitals, since the whole line is.
TParsedMacroLine ParseNewLookupLine(std::string_view received) {
  std::string rest = Upper(Trimmed(received));
  NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::NewLookup);
  request.Table = TableNameOf(NextToken(rest));
  // Remember whether each keyword was seen, so that a missing one is found without relying on the
  // default of Rows or Columns.
  bool rows = false, columns = false;
  for (std::string word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
    if (word != "ROWS" && word != "COLS")
      return Fault(msg::TextInMessageText, "NEWLOOK does not know '" + word + "' (it takes a table name, ROWS and COLS)");
    const std::string value = NextToken(rest);
    const auto count = Whole32(value);
    // An absent value arrives as an empty text, gives no number and is refused here with the same
    // message.
    if (!count || *count < 1)
      return Fault(msg::TextInMessageText, "NEWLOOK " + word + " needs a whole number of at least 1, not '" + value + "'");
    (word == "ROWS" ? request.Rows : request.Columns) = *count;
    (word == "ROWS" ? rows : columns) = true;
  }
  if (request.Table.empty() || !rows || !columns)
    return Fault(msg::TextInMessageText, "NEWLOOK needs a table name, ROWS and COLS");
  // no larger than the New Lookup Table dialog makes one
  if (request.Rows > MaxNewLookupRows || request.Columns > MaxNewLookupColumns)
    return Fault(msg::LookupTableRowsColumns, LookupSizeText(request.Rows, request.Columns));
  return Parsed(std::move(request));
}

// Like LOADLIB it takes one file name, but the whole line is put in capitals first, so File holds
// the name in capitals.
TParsedMacroLine ParseOpenLookupLine(std::string_view received) {
  std::string rest = Upper(Trimmed(received));
  NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::OpenLookup);
  const std::string written = NextToken(rest);
  if (written.empty()) return Fault(msg::LookupTableFileName, "");
  const std::optional<std::string> file = MacroFileName(written);
  if (!file) return Fault(msg::UnmatchedQuoteMarks, written);
  if (!Trimmed(rest).empty())
    return Fault(msg::TextInMessageText, "OPENLOOK takes one file name (in single quotes when it holds blanks); '" +
                                             Trimmed(rest) + "' is left over");
  request.File = *file;
  return Parsed(std::move(request));
}

// Splits the bracket into table, row and column, then takes one value after the "=". It has two
// ways to fail: an unreadable bracket returns an empty result, which the dispatcher passes on as
// "no command", while a bad value part returns a malformed line with a message.
TParsedMacroLine ParseSetCellLine(std::string_view received) {
  std::string rest = Upper(Trimmed(received));
  const std::string first = NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::SetCell);
  // Keeps the line in its written case; the parts taken from rest below are in capitals.
  request.LogText = Trimmed(received);
  // The position of the first character behind the opening bracket, 11 for "PARAMETRIC[" and 7 for
  // "LOOKUP[".
  std::size_t open = 0;
  if (first.starts_with("PARAMETRIC[")) {
    request.TableKind = TRequestTable::Parametric;
    open = 11;
  } else if (first.starts_with("LOOKUP[")) {
    request.TableKind = TRequestTable::Lookup;
    open = 7;
  } else {
    return {};
  }
  // The length test comes first because the subtraction below would wrap round for a token that
  // ends at its opening bracket.
  if (first.size() <= open || first.back() != ']') return {};
  // With a comma as the separator, "LOOKUP[T1,2,3]" has 14 characters, so 14 - 7 - 1 = 6 are
  // taken: "T1,2,3".
  const std::string inside = first.substr(open, first.size() - open - 1);
  const std::size_t comma = inside.find(ArgumentSeparator);
  if (comma == std::string::npos) return {};
  request.Table = TableNameOf(Trimmed(inside.substr(0, comma)));
  // The first two separators make the split, giving T1, row 2 and column 3. A third one would stay
  // in the column text, which is then no whole number.
  const std::string numbers = inside.substr(comma + 1);
  const std::size_t comma2 = numbers.find(ArgumentSeparator);
  if (comma2 == std::string::npos) return {};
  const auto row = Whole32(Trimmed(numbers.substr(0, comma2)));
  const auto column = Whole32(Trimmed(numbers.substr(comma2 + 1)));
  if (request.Table.empty() || !row || !column) return {};
  // For a cell assignment Rows and Columns hold the position of the cell, not the size of a table.
  request.Rows = *row;
  request.Columns = *column;
  // the value is what follows the "=", blanks around the "=" allowed (a blank ends the bracket's token
  // before the "=" is reached: the "=" then still stands first in the rest). A line without the "=" asks
  // for no value, and one with more than one value after it asks for more than a cell holds: both are
  // refused rather than done in part.
  const std::string upperLine = Upper(Trimmed(received));
  // The character right after the first token tells whether the "=" touched the bracket or a blank
  // came between. A token that is the whole line gives a zero character, and the line is refused.
  const char ending = first.size() < upperLine.size() ? upperLine[first.size()] : '\0';
  const bool blankBefore = ending == ' ' || ending == '\t';
  // Adds the request to the fault, so the kind and the cell are still known. The dispatcher does
  // not pass this reader through OfKind, which would otherwise fill in the kind.
  const auto refused = [&request](const std::string& why) {
    TParsedMacroLine fault = Fault(msg::TextInMessageText, why);
    fault.Request = request;
    return fault;
  };
  if (ending != '=' && !(blankBefore && !rest.empty() && rest.front() == '='))
    return refused("The cell assignment has no \"=\" and no value; nothing was stored");
  // After a blank the "=" is still the first character of rest and must be taken off, or it would
  // be read as part of the value.
  if (blankBefore) rest = Trimmed(rest.substr(1));
  // A line that ends at its "=" gives an empty CellText and still counts as parsed.
  request.CellText = Trimmed(NextToken(rest));
  if (!Trimmed(rest).empty())
    return refused("The cell assignment has more than one value after \"=\" (" + Trimmed(rest) +
                   " is left over); nothing was stored");
  return Parsed(std::move(request));
}

// Serves three commands that differ in their first words: SAVETABLE and SAVELOOK have a table name
// before the file, SAVEARR has the file at once. The names keep their written case.
TParsedMacroLine ParseSaveTableLine(std::string_view received) {
  const std::string line = Trimmed(received);
  std::string rest = line;
  const std::string word = Upper(NextToken(rest));
  TCommandRequest request = RequestOf(TCommandKind::SaveTable);
  if (word.starts_with("SAVETABLE") || word.starts_with("SAVELOOK")) {
    request.TableKind = word.starts_with("SAVETABLE") ? TRequestTable::Parametric : TRequestTable::Lookup;
    std::string name = NextToken(rest);
    // A name has either no quotes or one pair. Counting them finds a lost one at either end before
    // all are erased.
    const std::size_t quotes = static_cast<std::size_t>(std::count(name.begin(), name.end(), '\''));
    if (quotes != 0 && quotes != 2) return Fault(msg::UnmatchedQuoteMarks, "");
    std::erase(name, '\'');
    request.Table = name;
  } else if (word.starts_with("SAVEARR")) {
    // No table name is read here, so the next word is already the file name.
    request.TableKind = TRequestTable::Arrays;
  } else {
    return {};
  }
  // the file name in single quotes (blanks in it) is the name without them, as for SAVESOL
  const std::string written = NextToken(rest);
  const std::optional<std::string> file = MacroFileName(written);
  if (!file) return Fault(msg::UnmatchedQuoteMarks, written);
  request.File = *file;
  // ReadAppend leaves rest as it is, so the message can quote everything that stands after the
  // file name.
  if (!ReadAppend(rest, request.Append))
    return Fault(msg::TextInMessageText, Upper(word).substr(0, 9) + " takes a table name, a file name and /APPEND; '" +
                                             Trimmed(rest) + "' is left over");
  return Parsed(std::move(request));
}

// Reads its words in a free order with one restriction: the table name is accepted only after
// PARAMETRIC or LOOKUP.
TParsedMacroLine ParsePasteLine(std::string_view received) {
  std::string rest = Upper(Trimmed(received));
  NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::PasteTable);
  // Row 1 and column 1 apply when the line gives no Rn or Cn.
  request.Rows = 1;
  request.Columns = 1;
  bool kind = false;
  for (std::string word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
    // Quotes are taken off every word before it is examined, so a quoted keyword works like a
    // plain one.
    std::erase(word, '\'');
    // Tells a position from a name by its second character: R3 has a digit there, ROW does not.
    // This test comes before the one for the table name, so a word such as R3 is read as a row,
    // even in quotes.
    const bool number = word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1]));
    if (word == "PARAMETRIC" || word == "LOOKUP") {
      request.TableKind = word == "PARAMETRIC" ? TRequestTable::Parametric : TRequestTable::Lookup;
      kind = true;
    } else if (number && (word.front() == 'R' || word.front() == 'C')) {
      const auto value = Whole32(std::string_view(word).substr(1));
      if (!value || *value < 1)
        return Fault(msg::TextInMessageText, "PASTE " + word.substr(0, 1) + " needs a whole number of at least 1, not '" +
                                                 word.substr(1) + "'");
      (word.front() == 'R' ? request.Rows : request.Columns) = *value;
    } else if (kind && request.Table.empty()) {
      // Filled once; a second word that could be a name falls through to the refusal below.
      request.Table = word;
    } else {
      return Fault(msg::TextInMessageText, "PASTE does not know '" + word +
                                               "' (it takes PARAMETRIC or LOOKUP, a table name, Rn and Cn)");
    }
  }
  if (!kind) return Fault(msg::TextInMessageText, "PASTE needs PARAMETRIC or LOOKUP");
  return Parsed(std::move(request));
}

// The first word after SHOW is the window. Its name is not checked against a list here, only for
// being present.
TParsedMacroLine ParseShowLine(std::string_view received) {
  std::string rest = Upper(Trimmed(received));
  NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::Show);
  request.Target = NextToken(rest);
  if (request.Target.empty()) return Fault(msg::TextInMessageText, "SHOW needs the name of a window");
  // Only these windows are followed by a name. For any other window a further word stays in rest
  // and is refused as left over.
  if (request.Target.starts_with("PARAM") || request.Target.starts_with("LOOK") || request.Target.starts_with("PLOT")) {
    request.Table = NextToken(rest);
    std::erase(request.Table, '\'');
  }
  if (const std::string left = Trimmed(rest); !left.empty())
    return Fault(msg::TextInMessageText, "SHOW takes a window and the name of its table or plot; '" + left +
                                             "' is left over");
  return Parsed(std::move(request));
}

namespace {

// The ranges of a COPY of table cells: "R" a first and a second time gives the first and the last row,
// "C" the columns; "R2 C1:R4 C3" is read as R2, C1, R4, C3.
bool ReadCopyRanges(std::string rest, TCommandRequest& request, std::string& problem) {
  // How many row and column words have been read so far. The count decides whether the next one is
  // a first or a last, so rows and columns may be mixed freely.
  int rows = 0, columns = 0;
  for (std::string word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
    if (const std::size_t colon = word.find(':'); colon != std::string::npos) {
      // Puts the part behind the colon back in front of rest as a word of its own. In "R2 C1:R4
      // C3" the word "C1:R4" becomes C1, and rest becomes "R4 C3", giving rows 2 to 4 and columns
      // 1 to 3.
      rest = word.substr(colon + 1) + " " + rest;
      word.resize(colon);
      // A word that starts with the colon leaves nothing in front of it; it is skipped, since
      // front() below needs a character.
      if (word.empty()) continue;
    }
    if (word.front() != 'R' && word.front() != 'C') {
      problem = "COPY does not know the range '" + word + "'";
      return false;
    }
    const auto value = Whole32(std::string_view(word).substr(1));
    if (!value) {
      problem = "COPY " + word.substr(0, 1) + " needs a whole number, not '" + word.substr(1) + "'";
      return false;
    }
    // A reference, so that the increment at the end of the loop reaches the counter of the right
    // letter.
    int& count = word.front() == 'R' ? rows : columns;
    // A third row or column is refused; otherwise it would overwrite the last one.
    if (count >= 2) {
      problem = "COPY takes a first and a last " + std::string(word.front() == 'R' ? "row" : "column") + " only";
      return false;
    }
    std::int32_t& target = word.front() == 'R' ? (count == 0 ? request.FirstRow : request.LastRow)
                                                : (count == 0 ? request.FirstColumn : request.LastColumn);
    target = *value;
    ++count;
  }
  return true;
}

}  // namespace

// The word after COPY chooses how the remainder is read: cell ranges for tables, joined text for
// equations, a number for a plot, and nothing for the solution.
TParsedMacroLine ParseCopyLine(std::string_view received) {
  std::string rest = Upper(Trimmed(received));
  NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::Copy);
  request.Target = NextToken(rest);
  // Refers to the stored target, not to a copy, so Target must stay unchanged while the branches
  // below test it.
  const std::string& word = request.Target;
  std::string problem;
  if (word == "PARAMETRICTABLE" || word == "LOOKUPTABLE" || word == "INTEGRALTABLE" || word == "ARRAYSTABLE") {
    request.TableKind = word == "PARAMETRICTABLE" ? TRequestTable::Parametric
                        : word == "LOOKUPTABLE"   ? TRequestTable::Lookup
                        : word == "INTEGRALTABLE" ? TRequestTable::Integral
                                                  : TRequestTable::Arrays;
    // The arrays table has no name, so its ranges follow at once; reading a name here would
    // swallow the first range.
    if (request.TableKind != TRequestTable::Arrays) {
      request.Table = NextToken(rest);
      std::erase(request.Table, '\'');
    }
    if (!ReadCopyRanges(rest, request, problem)) return Fault(msg::TextInMessageText, problem);
  } else if (word.starts_with("EQUATION")) {
    // the remaining words joined without blanks: "L2 C1:L3 C5" is "L2C1:L3C5"
    for (std::string piece = NextToken(rest); !piece.empty(); piece = NextToken(rest)) request.CellText += piece;
  } else if (word.starts_with("PLOT")) {
    const std::string number = NextToken(rest);
    const auto value = Whole32(number);
    if (!value) return Fault(msg::TextInMessageText, "COPY PLOT needs a plot number, not '" + number + "'");
    // The plot number travels in Rows, as there is no table whose rows it could be taken for.
    request.Rows = *value;
    if (const std::string left = Trimmed(rest); !left.empty())
      return Fault(msg::TextInMessageText, "COPY PLOT takes one plot number; '" + left + "' is left over");
  } else if (!word.starts_with("SOLUTION")) {
    // The tests from here on are turned round: a target that is not SOLUTION is unknown, and a
    // SOLUTION with further words is refused.
    return Fault(msg::UnrecognizedCommand, Trimmed(received));
  } else if (const std::string left = Trimmed(rest); !left.empty()) {
    return Fault(msg::TextInMessageText, "COPY SOLUTION takes no other words; '" + left + "' is left over");
  }
  return Parsed(std::move(request));
}

// Accepts its three settings in any order; a repeated one replaces the earlier value.
TParsedMacroLine ParsePrintSetupLine(std::string_view received) {
  const std::string line = Trimmed(received);
  std::string rest = Upper(line);
  NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::PrintSetup);
  for (std::string word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
    if (word == "PRINTER") {
      // the name between single quotes, in the letter case of the line
      const std::size_t at = line.size() - rest.size();
      // rest is what remains of the copy in capitals, so its length marks the same place in line,
      // where the printer name still has its own letter case. This needs both texts to be equally
      // long.
      std::string own = line.substr(at);
      if (own.empty() || own.front() != '\'') return Fault(msg::UnmatchedQuoteMarks, "(" + line + ")");
      const std::size_t close = own.find('\'', 1);
      if (close == std::string::npos) return Fault(msg::UnmatchedQuoteMarks, "(" + line + ")");
      request.Printer = own.substr(1, close - 1);
      // Drops a port written after the name: 'Office on Port1' becomes Office. The search is made
      // in capitals, the cut in the name as written.
      if (const std::size_t on = Upper(request.Printer).find(" ON "); on != std::string::npos) request.Printer.resize(on);
      // A flag of its own is needed because the name between the quotes may be empty.
      request.PrinterGiven = true;
      // own and rest start at the same place, so the position of the closing quote holds for both,
      // and reading goes on behind it.
      rest = rest.substr(close + 1);
    } else if (word == "ORIENTATION") {
      const std::string value = NextToken(rest);
      if (value != "PORTRAIT" && value != "LANDSCAPE")
        return Fault(msg::TextInMessageText, "PRINTSETUP ORIENTATION is PORTRAIT or LANDSCAPE, not '" + value + "'");
      // Written only when ORIENTATION is given; the test at the end uses has_value to tell
      // PORTRAIT from no orientation.
      request.Landscape = value == "LANDSCAPE";
    } else if (word == "COPIES") {
      const std::string value = NextToken(rest);
      const auto copies = Whole32(value);
      if (!copies || *copies < 1 || *copies > 999)
        return Fault(msg::TextInMessageText, "PRINTSETUP COPIES needs a whole number from 1 to 999, not '" + value + "'");
      request.Copies = *copies;
    } else {
      return Fault(msg::TextInMessageText, "PRINTSETUP does not know '" + word + "' (it takes PRINTER, ORIENTATION and COPIES)");
    }
  }
  // Copies of 0 means not given, since the reader above accepts nothing below 1.
  if (!request.PrinterGiven && !request.Landscape.has_value() && request.Copies == 0)
    return Fault(msg::TextInMessageText, "PRINTSETUP needs PRINTER, ORIENTATION or COPIES");
  return Parsed(std::move(request));
}

// Checks each word by its beginning and stores it whole, in line order; what the words stand for
// is left to whoever carries out the request.
TParsedMacroLine ParsePrintLine(std::string_view received) {
  std::string rest = Upper(Trimmed(received));
  // The command word must be exactly PRINT, which keeps a longer word such as PRINTSETUP out when
  // this reader is called directly.
  if (NextToken(rest) != "PRINT") return Fault(msg::UnrecognizedCommand, Trimmed(received));
  TCommandRequest request = RequestOf(TCommandKind::Print);
  for (std::string word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
    // The digit is the fifth character, so the length is tested before it is read. A plain PLOT is
    // refused, and so is PLOT0.
    if (word.starts_with("PLOT")) {
      // one digit only: PLOT12 is plot 1
      if (word.size() < 5 || word[4] < '1' || word[4] > '9')
        return Fault(msg::TextInMessageText, "PRINT PLOT needs a plot number from 1 to 9 after PLOT, not '" + word + "'");
    } else if (!word.starts_with("DIAG") && !word.starts_with("EQU") && !word.starts_with("FOR") &&
               !word.starts_with("SOL") && !word.starts_with("RES") && !word.starts_with("PAR") &&
               !word.starts_with("LOOK") && !word.starts_with("ARR")) {
      return Fault(msg::ErrorEncounteredWhileAttempting, word);
    }
    request.Words.push_back(word);
  }
  if (request.Words.empty()) return Fault(msg::TextInMessageText, "PRINT needs the words of the windows to print");
  return Parsed(std::move(request));
}

namespace {

// A line of a command that cannot be read keeps the command it was meant for.
TParsedMacroLine OfKind(TCommandKind kind, TParsedMacroLine parsed) {
  // The faults made by Fault carry a request with no kind set, so the dispatcher adds it here.
  // Results with another status pass through unchanged.
  if (parsed.Status == TParsedMacroLine::TStatus::Malformed) parsed.Request.Kind = kind;
  return parsed;
}

// A command read from the line itself by its command (the plot and WORD commands).
TParsedMacroLine WholeLine(TCommandKind kind, std::string line) {
  // No word of the line is checked here, so the result always counts as parsed; faults in the line
  // are for its command to find.
  TCommandRequest request = RequestOf(kind);
  request.Line = std::move(line);
  return Parsed(std::move(request));
}

}  // namespace

TParsedMacroLine ParseUnitsLine(std::string_view received) {
  const std::string line = Trimmed(received);
  TCommandRequest request = RequestOf(TCommandKind::Units);
  // Cuts off the five letters of UNITS by position and keeps the remainder in its written case for
  // the log. A line no longer than the word itself gives an empty text and is refused below for
  // want of unit words.
  request.LogText = line.size() > 5 ? line.substr(5) : std::string();
  std::string rest = Upper(request.LogText);
  for (std::string word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
    // the unit keywords, and SI or ENG for the unit system itself
    if (UnitKeywordIndex(word) == 0 && word != "SI" && word != "ENG")
      return Fault(msg::TextInMessageText, "UNITS does not know the unit word '" + word +
                                               "'; the unit system was not changed");
    // The words are collected in line order, and a single unknown one refuses the whole line, so
    // no part of it takes effect.
    request.Words.push_back(word);
  }
  if (request.Words.empty())
    return Fault(msg::TextInMessageText, "UNITS needs unit words (SI, ENG, C, F, K, R, KPA, PSIA, BAR, ATM, MASS, MOLAR, "
                                         "RAD, DEG, PA, MPA, J or KJ)");
  return Parsed(std::move(request));
}

// Reads pairs of a keyword and its value. The dispatcher returns this result as it is, so the
// reader sets the kind of a malformed line itself.
TParsedMacroLine ParseStopCriteriaLine(std::string_view received) {
  std::string upper = Upper(received);
  while (!upper.empty() && (upper.back() == '\r' || upper.back() == '\n')) upper.pop_back();
  // Builds its own result in place of Fault: it adds the line to the message, sets the kind, and
  // does not cut the text at 120 characters.
  const auto fault = [&upper](const std::string& text) {
    TParsedMacroLine result;
    result.Status = TParsedMacroLine::TStatus::Malformed;
    result.Request.Kind = TCommandKind::StopCriteria;
    result.MessageId = msg::TextInMessageText;
    result.Problem = text + ": " + upper;
    result.MessageParam = result.Problem;
    return result;
  };
  std::string rest = upper;
  NextToken(rest);
  TCommandRequest request = RequestOf(TCommandKind::StopCriteria);
  // Another name for the part inside request, so that what is set through it goes out with the
  // request.
  TStopCriteriaItems& stop = request.Stop;
  for (std::string token = NextToken(rest); !token.empty(); token = NextToken(rest)) {
    if (token == "IT" || token == "TIME") {
      const std::string value = NextToken(rest);
      // The wider number is kept until both bounds are tested, so the conversion to 32 bits
      // further down cannot lose digits.
      const auto number = WholeNumber(value);
      if (!number || *number < 0 || *number > INT32_MAX)
        return fault("STOPCRIT " + token + " needs a whole number, not '" + value + "'");
      // The limits come from StopCriterionOutOfRange: an empty answer means within range, any
      // other text is the reason shown to the user.
      if (const std::string range = StopCriterionOutOfRange(token.c_str(), static_cast<long double>(*number)); !range.empty())
        return fault("STOPCRIT " + token + " " + value + " is out of range: " + range);
      (token == "IT" ? stop.MaxIterations : stop.MaxElapsedTime) = static_cast<std::int32_t>(*number);
    } else if (token == "RES" || token == "VAR") {
      // The value is kept as text as well as a number, so the later use can repeat it as the line
      // gave it.
      const std::string value = NextToken(rest);
      Extended number = 0;
      if (!StrToRealOK(value, number)) return fault("STOPCRIT " + token + " needs a number, not '" + value + "'");
      if (const std::string range = StopCriterionOutOfRange(token.c_str(), number); !range.empty())
        return fault("STOPCRIT " + token + " " + value + " is out of range: " + range);
      (token == "RES" ? stop.MaxResidual : stop.MaxChange) = number;
      (token == "RES" ? stop.ResidualText : stop.ChangeText) = value;
    } else {
      return fault("STOPCRIT does not know '" + token + "' (it takes IT, TIME, RES and VAR, each with its value)");
    }
  }
  // Catches a line with the command word alone, for which the loop above did not run at all.
  if (!stop.MaxIterations && !stop.MaxElapsedTime && !stop.MaxResidual && !stop.MaxChange)
    return fault("STOPCRIT needs IT, TIME, RES or VAR with a value");
  return Parsed(std::move(request));
}

// Like the STOPCRIT reader it is returned without OfKind, so both malformed results below set
// their kind themselves. The file name keeps its written case.
TParsedMacroLine ParseSaveSolutionLine(std::string_view received) {
  std::string rest = Trimmed(received);
  NextToken(rest);
  const std::string written = NextToken(rest);
  const std::optional<std::string> unquoted = MacroFileName(written);
  if (!unquoted) {
    TParsedMacroLine result;
    result.Status = TParsedMacroLine::TStatus::Malformed;
    result.Request.Kind = TCommandKind::SaveSolution;
    result.MessageId = msg::UnmatchedQuoteMarks;
    result.MessageParam = written;
    result.Problem = "Unmatched quote marks in " + written;
    return result;
  }
  TCommandRequest request = RequestOf(TCommandKind::SaveSolution);
  request.File = *unquoted;
  // rest is unchanged after a refusal, so the message can quote all that follows the file name.
  if (!ReadAppend(rest, request.Append)) {
    TParsedMacroLine result;
    result.Status = TParsedMacroLine::TStatus::Malformed;
    result.Request.Kind = TCommandKind::SaveSolution;
    result.MessageId = msg::TextInMessageText;
    result.Problem = "SAVESOL takes a file name and /APPEND; '" + Trimmed(rest) + "' is left over";
    result.MessageParam = result.Problem;
    return result;
  }
  return Parsed(std::move(request));
}

// Tries the commands in a fixed order and takes the first that fits, so the order of the tests is
// part of the meaning. Some look at the start of the line, some at the first word, some at the
// line without leading blanks; a change from one form to another changes which lines are accepted.
TParsedMacroLine ParseMacroLine(std::string_view received) {
  // upper keeps the leading blanks (the commands compared on the line's start are then not found);
  // line is the line without them, in its own case
  std::string upper = Upper(received);
  while (!upper.empty() && (upper.back() == '\r' || upper.back() == '\n')) upper.pop_back();
  const std::string line = Trimmed(received);
  std::string rest = upper;
  const std::string first = NextToken(rest);
  const std::string upperLine = Upper(line);
  // Compares from the very start of the line, so a leading blank makes these tests fail, while
  // those on upperLine still succeed.
  const auto starts = [&upper](const char* word) { return upper.starts_with(word); };
  const auto firstBegins = [&first](const char* word) { return first.starts_with(word); };
  using K = TCommandKind;

  // The blank belongs to the test: without it OPENLOOK would be taken for OPEN here.
  if (starts("OPEN ")) return OfKind(K::Open, ParseOpenLine(line));
  if (starts("UNITS")) return OfKind(K::Units, ParseUnitsLine(line));
  if (starts("QUIT")) return Parsed(RequestOf(K::Quit));
  // Must stand before SOLVE, whose test would also accept every line that starts with SOLVETABLE.
  if (firstBegins("SOLVETABLE")) return OfKind(K::SolveTable, ParseSolveTableLine(line));
  if (starts("SOLVE")) return Parsed(RequestOf(K::Solve));
  if (firstBegins("SAVESOL")) return ParseSaveSolutionLine(line);
  // SAVETABLE and SAVELOOK are the commands' only while their table window exists (their run decides)
  if (firstBegins("SAVETABLE") || firstBegins("SAVELOOK") || firstBegins("SAVEARR"))
    return OfKind(K::SaveTable, ParseSaveTableLine(line));
  if (upperLine.starts_with("NEWTABLE")) return OfKind(K::NewTable, ParseNewTableLine(line));
  if (firstBegins("ALTERVAL")) return OfKind(K::AlterValues, ParseAlterValuesLine(line));
  // any line whose first three letters are VAR is a VARINFO line
  if (upperLine.starts_with("VAR")) return OfKind(K::VarInfo, ParseVarInfoLine(line));
  if (upperLine.starts_with("DEFVARINFO")) return OfKind(K::DefVarInfo, ParseDefVarInfoLine(line));
  // Looks for the word anywhere in the first word, not only at its start.
  if (first.find("LOADLIB") != std::string::npos) return OfKind(K::LoadLibrary, ParseLoadLibraryLine(line));
  if (first == "PRINT") return OfKind(K::Print, ParsePrintLine(line));
  // Compared as a whole word, so a longer word that starts with SAVE does not end up here.
  if (first == "SAVE") return OfKind(K::Save, ParseSaveLine(line));
  if (first == "MERGE") return OfKind(K::Merge, ParseMergeLine(line));
  if (first == "PASTE") return OfKind(K::PasteTable, ParsePasteLine(line));
  // The whole line must be NEW; "NEW X" is not this command, and NEWTABLE, NEWLOOK and NEWPLOT
  // have tests of their own.
  if (upper == "NEW") return Parsed(RequestOf(K::New));
  if (starts("UPDATEGUESS")) return Parsed(RequestOf(K::UpdateGuesses));
  if (starts("RESETGUESS")) return Parsed(RequestOf(K::ResetGuesses));
  if (first == "PRINTSETUP") return OfKind(K::PrintSetup, ParsePrintSetupLine(line));
  // Passes the line in capitals, since that text is repeated in the messages of this reader.
  if (first == "STOPCRIT") return ParseStopCriteriaLine(upper);
  if (firstBegins("NEWLOOK")) return OfKind(K::NewLookup, ParseNewLookupLine(line));
  if (firstBegins("OPENLOOK")) return OfKind(K::OpenLookup, ParseOpenLookupLine(line));
  // The plot commands get the line in capitals, with any leading blanks still in place.
  if (first == "NEWPLOT" || first == "NEWXYPLOT" || first == "OVERLAYPLOT") return WholeLine(K::NewPlot, upper);
  if (first.find("MODIFYAX") != std::string::npos) return WholeLine(K::ModifyAxis, upper);
  if (first == "MODIFYPLOT") return WholeLine(K::ModifyPlot, upper);
  if (starts("PROPPLOT")) return WholeLine(K::PropertyPlot, upper);
  // Searches the entire line, so it also fits when other text comes first. The tests above it have
  // already taken the lines that belong to them.
  if (upper.find("DELETEPLOT") != std::string::npos) return WholeLine(K::DeletePlot, upper);
  // a line whose table, row or column cannot be read is no command (no later one begins so either)
  if (firstBegins("PARAMETRIC[") || firstBegins("LOOKUP[")) return ParseSetCellLine(line);
  if (starts("COPY ")) return OfKind(K::Copy, ParseCopyLine(line));
  if (first == "SHOW") return OfKind(K::Show, ParseShowLine(line));
  // Passed on in its own letter case and without outer blanks, unlike the plot commands above.
  if (starts("WORD")) return WholeLine(K::Word, line);
  if (first == "MINIMIZE" || first == "MAXIMIZE") return OfKind(K::MinMax, ParseMinMaxLine(line));
  if (first == "CHECK") return Parsed(RequestOf(K::Check));
  // An empty result, neither parsed nor malformed: the line starts none of these commands.
  return {};
}

}  // namespace qor::commands
