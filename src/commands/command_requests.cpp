/*
 * Translates macro lines into command requests and requests back into macro lines; apart from
 * PendingOutcome, which reads the pending error, nothing here touches program state. A parser
 * trims its line, cuts it into tokens or takes the rest as a file name, fills a TCommandRequest
 * and wraps it with Parsed, or gives the reason with Malformed. The parsers skip the command word
 * without checking it, so the caller must already have matched it. MacroLineOf goes the other way
 * and gives nullopt when a field would break the line's syntax. Its tests for blanks, "=" and
 * quotes mirror how Tokens and MacroFileName read, so change the two sides together.
 */
#include "commands/command_requests.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"


namespace qor::commands {

namespace {

// Each char goes through unsigned char because std::toupper is undefined for the negative values a
// plain char can take, such as the bytes of accented letters.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// With "=" as a blank, "Rows=1" and "Rows 1" give the same two tokens, so the parsers look for a
// keyword and then its value and never see the sign itself.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '='; }

// The line split at blanks ("=" counts as one); a token in single quotes keeps its blanks.
std::vector<std::string> Tokens(std::string_view line) {
  // A line such as SOLVETABLE 'Table 1' Rows=1..5 becomes four tokens: SOLVETABLE, 'Table 1' with
  // its quotes, Rows and 1..5.
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::size_t end = i;
    // A quote counts only as the first character of a token. The token keeps both quotes so that
    // the parser can tell a quoted name from a bare word; without a closing quote it runs to the
    // end of the line, and the parser reports it.
    if (line[i] == '\'') {
      end = line.find('\'', i + 1);
      end = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      while (end < line.size() && !IsBlank(line[end])) ++end;
    }
    // The token holds at least one character here, either a quote or a non-blank, so callers may
    // use front() on a token without testing for empty.
    tokens.emplace_back(line.substr(i, end - i));
    i = end;
  }
  return tokens;
}

// Returns a view into the caller's text, so that text must outlive it. A carriage return is
// dropped at the end only, as left there by a line with a CR LF ending.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

TParsedMacroLine Parsed(TCommandRequest request) {
  TParsedMacroLine result;
  result.Status = TParsedMacroLine::TStatus::Parsed;
  result.Request = std::move(request);
  return result;
}

// Sets the text of the problem only; a caller with a numbered message fills in MessageId and
// MessageParam afterwards, as UnpairedQuote does.
TParsedMacroLine Malformed(std::string problem) {
  TParsedMacroLine result;
  result.Status = TParsedMacroLine::TStatus::Malformed;
  result.Problem = std::move(problem);
  return result;
}

TCommandRequest RequestOf(TCommandKind kind) {
  TCommandRequest request;
  request.Kind = kind;
  return request;
}

// SOLVETABLE ['table'] [ROWS or RUNS or ROW or RUN] [a..b or a b]
TParsedMacroLine ParseSolveTable(const std::vector<std::string>& tokens) {
  // Works in three passes: the quoted table name, then the DIAGRAM choice taken out wherever it
  // stands, then the run range from what is left. Token 0 is the command word.
  TCommandRequest request = RequestOf(TCommandKind::SolveTable);
  std::size_t i = 1;
  if (i < tokens.size() && tokens[i].front() == '\'') {
    const std::string& quoted = tokens[i];
    // The length test catches a lone quote, whose first and last character are the same one and
    // would otherwise pass as a closed pair.
    if (quoted.size() < 2 || quoted.back() != '\'') return Malformed("Unmatched quote marks in " + quoted);
    request.Table = quoted.substr(1, quoted.size() - 2);
    ++i;
  }
  // DIAGRAM=YES or DIAGRAM=NO, anywhere after the table: whether the runs take the Diagram's inputs
  std::vector<std::string> rest;
  // Tokens has already split DIAGRAM=YES into two tokens, so the loop looks one token ahead for
  // the choice. Everything else goes to rest in its order, which lets the choice stand before,
  // after or between the run numbers.
  for (std::size_t k = i; k < tokens.size(); ++k) {
    if (Upper(tokens[k]) != "DIAGRAM") {
      rest.push_back(tokens[k]);
      continue;
    }
    const std::string choice = k + 1 < tokens.size() ? Upper(tokens[k + 1]) : std::string();
    // UseDiagram already holding a value, even NO, means that the choice was given before; a
    // second one is refused rather than replacing the first.
    if ((choice != "YES" && choice != "NO") || request.UseDiagram)
      return Malformed("SOLVETABLE takes DIAGRAM=YES or DIAGRAM=NO once");
    request.UseDiagram = choice == "YES";
    // Steps over the choice as well, so that YES or NO does not end up among the run numbers.
    ++k;
  }
  // From here on, i counts in rest, no longer in tokens.
  i = 0;
  if (i < rest.size()) {
    const std::string word = Upper(rest[i]);
    if (word == "ROWS" || word == "RUNS" || word == "ROW" || word == "RUN") ++i;
  }
  // Both "2..5" and "2 5" give the numbers 2 and 5. "2.." gives 2 and an empty text, which
  // WholeNumber then refuses, while "2 .. 5" gives four entries and fails the count below.
  std::vector<std::string> numbers;
  for (; i < rest.size(); ++i) {
    const std::string& token = rest[i];
    if (const std::size_t dots = token.find(".."); dots != std::string::npos) {
      numbers.push_back(token.substr(0, dots));
      numbers.push_back(token.substr(dots + 2));
    } else {
      numbers.push_back(token);
    }
  }
  // No numbers at all is valid: the run fields then keep their defaults. One number alone is
  // refused, not taken as a single run.
  if (numbers.size() == 1 || numbers.size() > 2) return Malformed("SOLVETABLE needs a first and a last run");
  if (numbers.size() == 2) {
    const auto first = WholeNumber(numbers[0]);
    const auto last = WholeNumber(numbers[1]);
    // Since first is at least 1 and not above last, testing last against INT32_MAX is enough to
    // make both casts below exact.
    if (!first || !last || *first < 1 || *last < *first || *last > INT32_MAX)
      return Malformed("SOLVETABLE runs are not a range of whole numbers: " + numbers[0] + ".." + numbers[1]);
    request.FirstRun = static_cast<std::int32_t>(*first);
    request.LastRun = static_cast<std::int32_t>(*last);
  }
  return Parsed(std::move(request));
}

// MERGE file [ /position]
// A malformed line whose file name has an unpaired quote (message 343).
TParsedMacroLine UnpairedQuote(std::string_view written) {
  // The name goes out twice as it was written: inside the plain problem text, and alone as the
  // parameter of the numbered message.
  TParsedMacroLine result = Malformed("Unmatched quote marks in " + std::string(written));
  result.MessageId = msg::UnmatchedQuoteMarks;
  result.MessageParam = std::string(written);
  return result;
}

// Takes a trimmed line that begins with the five letters of the command word; substr throws on a
// shorter one.
TParsedMacroLine ParseMerge(std::string_view line) {
  TCommandRequest request = RequestOf(TCommandKind::Merge);
  std::string_view rest = Trim(line.substr(5));
  // The blank before the slash is what marks a position, so slashes inside a path stay in the
  // name: "/data/a.txt /12" gives the file /data/a.txt and position 12. The first such pair splits
  // the line, which is why MacroLineOf refuses a name holding one.
  if (const std::size_t slash = rest.find(" /"); slash != std::string_view::npos) {
    std::string_view position = Trim(rest.substr(slash + 2));
    if (!position.empty() && position.front() == '/') position.remove_prefix(1);
    const auto value = WholeNumber(position);
    if (!value) return Malformed("MERGE position is not a whole number: " + std::string(position));
    request.Position = *value;
    rest = Trim(rest.substr(0, slash));
  }
  if (rest.empty()) return Malformed("MERGE needs a file name");
  const std::optional<std::string> name = MacroFileName(rest);
  if (!name) return UnpairedQuote(rest);
  request.File = *name;
  return Parsed(std::move(request));
}

}  // namespace

// Without quotes the name comes back as it is, blanks included. Otherwise there must be exactly
// two quotes, one at each end, and they are removed; a name such as it's gives nullopt.
std::optional<std::string> MacroFileName(std::string_view written) {
  const std::size_t quotes = static_cast<std::size_t>(std::count(written.begin(), written.end(), '\''));
  if (quotes == 0) return std::string(written);
  if (quotes != 2 || written.size() < 2 || written.front() != '\'' || written.back() != '\'') return std::nullopt;
  return std::string(written.substr(1, written.size() - 2));
}

// Quotes go on only where a blank makes them necessary. A name that itself holds a quote stays
// bare, since MacroFileName would count more than two quotes and refuse the word.
std::string MacroFileWord(const std::string& name) {
  const bool blank = name.find_first_of(" \t") != std::string::npos;
  return blank && name.find('\'') == std::string::npos ? "'" + name + "'" : name;
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars reads a leading minus but not a plus, so the plus is stepped over by hand.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // The whole text must be used up: "12a", "1.5", an empty text, a lone "+" and a number too large
  // for 64 bits all give nullopt.
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

// Gives the word's place counted from 1 ("C" is 1, "KJ" is 16), or 0 for no keyword. The
// comparison is exact, so the word must come in upper case. The place is the result, so a word
// inserted in the middle renumbers those after it.
int UnitKeywordIndex(std::string_view word) {
  static constexpr std::string_view Keywords[] = {"C",    "F",     "K",   "R",   "KPA", "PSIA", "BAR", "ATM",
                                                  "MASS", "MOLAR", "RAD", "DEG", "PA",  "MPA",  "J",   "KJ"};
  for (std::size_t i = 0; i < std::size(Keywords); ++i)
    if (word == Keywords[i]) return static_cast<int>(i) + 1;
  return 0;
}

// Gives one word for each kind, even where several words lead to it: MinMax gives MINIMIZE
// although MAXIMIZE is read too. The switch has no default, so that a compiler can warn when a new
// kind is not handled.
std::string_view MacroWordOf(TCommandKind kind) {
  switch (kind) {
    case TCommandKind::Solve: return "SOLVE";
    case TCommandKind::SolveTable: return "SOLVETABLE";
    case TCommandKind::Check: return "CHECK";
    case TCommandKind::MinMax: return "MINIMIZE";
    case TCommandKind::New: return "NEW";
    case TCommandKind::Open: return "OPEN";
    case TCommandKind::Merge: return "MERGE";
    case TCommandKind::Save: return "SAVE";
    case TCommandKind::VarInfo: return "VARINFO";
    case TCommandKind::DefVarInfo: return "DEFVARINFO";
    case TCommandKind::ResetGuesses: return "RESETGUESS";
    case TCommandKind::LoadLibrary: return "LOADLIB";
    case TCommandKind::NewTable: return "NEWTABLE";
    case TCommandKind::AlterValues: return "ALTERVAL";
    case TCommandKind::NewLookup: return "NEWLOOK";
    case TCommandKind::OpenLookup: return "OPENLOOK";
    // Not a single word but the shape of the line, as a cell is set by an assignment.
    case TCommandKind::SetCell: return "PARAMETRIC[...]=";
    case TCommandKind::SaveTable: return "SAVETABLE";
    case TCommandKind::PasteTable: return "PASTE";
    case TCommandKind::Show: return "SHOW";
    case TCommandKind::Copy: return "COPY";
    case TCommandKind::PrintSetup: return "PRINTSETUP";
    case TCommandKind::Print: return "PRINT";
    case TCommandKind::Units: return "UNITS";
    case TCommandKind::StopCriteria: return "STOPCRIT";
    case TCommandKind::UpdateGuesses: return "UPDATEGUESS";
    case TCommandKind::SaveSolution: return "SAVESOL";
    case TCommandKind::Quit: return "QUIT";
    case TCommandKind::NewPlot: return "NEWPLOT";
    case TCommandKind::ModifyAxis: return "MODIFYAX";
    case TCommandKind::ModifyPlot: return "MODIFYPLOT";
    case TCommandKind::PropertyPlot: return "PROPPLOT";
    case TCommandKind::DeletePlot: return "DELETEPLOT";
    case TCommandKind::Word: return "WORD";
    case TCommandKind::CheckUnits:
    case TCommandKind::Uncertainty:
    case TCommandKind::SaveAs:
    case TCommandKind::PlayMacro:
    case TCommandKind::RunProblem: return "";
  }
  return "";
}

// Everything after the four letters of the command word is the name, so blanks need no quotes:
// "OPEN my file.txt" opens my file.txt. ParseSaveLine differs here, as it takes one token.
TParsedMacroLine ParseOpenLine(std::string_view line) {
  line = Trim(line);
  const std::string_view name = line.size() > 4 ? Trim(line.substr(4)) : std::string_view();
  if (name.empty()) {
    // no file is found by an empty name
    TParsedMacroLine result = Malformed("File not found: OPEN needs a file name");
    result.MessageId = msg::FileNotFound;
    return result;
  }
  const std::optional<std::string> file = MacroFileName(name);
  if (!file) return UnpairedQuote(name);
  TCommandRequest request = RequestOf(TCommandKind::Open);
  request.File = *file;
  return Parsed(std::move(request));
}

// Trimming before Tokens matters: a carriage return is no blank to Tokens and would stay on the
// last number, so that "5" and a CR fails in WholeNumber.
TParsedMacroLine ParseSolveTableLine(std::string_view line) { return ParseSolveTable(Tokens(Trim(line))); }

TParsedMacroLine ParseSaveLine(std::string_view line) {
  const std::vector<std::string> tokens = Tokens(Trim(line));
  if (tokens.size() < 2) return Malformed("SAVE needs a file name");
  // The quotes are checked before the count of tokens, so a name with an unpaired quote is
  // reported as that and not as words left over.
  const std::optional<std::string> file = MacroFileName(tokens[1]);
  if (!file) return UnpairedQuote(tokens[1]);
  if (tokens.size() > 2)
    return Malformed("SAVE takes one file name (in single quotes when it holds blanks); '" + tokens[2] +
                     "' is left over");
  TCommandRequest request = RequestOf(TCommandKind::Save);
  request.File = *file;
  return Parsed(std::move(request));
}

TParsedMacroLine ParseMergeLine(std::string_view line) { return ParseMerge(Trim(line)); }

TParsedMacroLine ParseMinMaxLine(std::string_view line) {
  const std::vector<std::string> tokens = Tokens(Trim(line));
  const std::string first = tokens.empty() ? std::string() : Upper(tokens[0]);
  TCommandRequest request = RequestOf(TCommandKind::MinMax);
  // Any first word other than MAXIMIZE means minimize.
  request.Maximize = first == "MAXIMIZE";
  // This return must stay ahead of the assign below: begin() + 2 is valid only with at least two
  // tokens. With exactly two, the list of independents is empty.
  if (tokens.size() < 2) return Malformed(first + " needs an objective variable");
  request.Objective = tokens[1];
  request.Independents.assign(tokens.begin() + 2, tokens.end());
  if (request.Independents.size() > MaxMinMaxIndependents)
    return Malformed(first + " takes at most " + std::to_string(MaxMinMaxIndependents) + " independent variables");
  return Parsed(std::move(request));
}

// Compares what the commands do and leaves out how they are run and logged. Both sides are copied
// and these fields set to the same values, so a field added to the request counts as a difference
// unless it is reset here as well.
bool TCommandRequest::SameCommand(const TCommandRequest& other) const {
  const auto plain = [](TCommandRequest request) {
    request.Silent = request.Hidden = request.Server = false;
    request.DiagramInput = true;
    request.Log = nullptr;
    request.PrintLog = nullptr;
    return request;
  };
  return plain(*this) == plain(other);
}

// Gives the line that stands for the request, or nullopt when a needed field is empty or a text
// would be split or cut short on reading. A kind's word may be written in mixed case.
std::optional<std::string> MacroLineOf(const TCommandRequest& request) {
  switch (request.Kind) {
    case TCommandKind::Solve: return "Solve";
    case TCommandKind::Check: return "CHECK";
    case TCommandKind::New: return "NEW";
    case TCommandKind::Open:
      if (request.File.empty()) return std::nullopt;
      return "OPEN " + request.File;
    case TCommandKind::Save:
      // The name is written without quotes and SAVE reads a single token, so a blank or "=" in it
      // would cut it. OPEN above needs no such test, since it takes the rest of the line.
      if (request.File.empty() || request.File.find_first_of(" \t=") != std::string::npos) return std::nullopt;
      return "SAVE " + request.File;
    case TCommandKind::Merge: {
      if (request.File.empty() || request.File.find(" /") != std::string::npos) return std::nullopt;
      std::string line = "MERGE " + request.File;
      if (request.Position) line += " /" + std::to_string(*request.Position);
      return line;
    }
    case TCommandKind::SolveTable: {
      if (request.Table.find('\'') != std::string::npos) return std::nullopt;
      // For runs 1 to 5 of Table 1 with the Diagram's inputs this gives SolveTable 'Table 1'
      // Rows=1..5 Diagram=Yes, which ParseSolveTable reads back into the same fields. An empty
      // table name, a FirstRun of 0 and an unset UseDiagram each leave their part out.
      std::string line = "SolveTable";
      if (!request.Table.empty()) line += " '" + request.Table + "'";
      if (request.FirstRun > 0) line += " Rows=" + std::to_string(request.FirstRun) + ".." + std::to_string(request.LastRun);
      if (request.UseDiagram) line += *request.UseDiagram ? " Diagram=Yes" : " Diagram=No";
      return line;
    }
    case TCommandKind::MinMax: {
      if (request.Objective.empty()) return std::nullopt;
      std::string line = std::string(request.Maximize ? "MAXIMIZE" : "MINIMIZE") + " " + request.Objective;
      for (const std::string& name : request.Independents) line += " " + name;
      return line;
    }
    case TCommandKind::VarInfo:
    case TCommandKind::DefVarInfo: {
      if (request.Variable.empty()) return std::nullopt;
      // The two kinds share the code but not the layout: only VARINFO can carry a unit before the
      // variable, as unit/name, and the blanks around the name differ.
      const bool variable = request.Kind == TCommandKind::VarInfo;
      std::string line = variable ? "VARINFO  " : "DEFVARINFO ";
      if (variable && !request.Unit.empty()) line += request.Unit + "/";
      line += request.Variable + (variable ? "  " : "");
      const char* gap = variable ? " " : "  ";
      for (const TVarInfoItem& item : request.Items) {
        switch (item.Item) {
          case TVarInfoItem::TItem::Guess: line += gap + std::string("GUESS=") + item.Text; break;
          case TVarInfoItem::TItem::Lower: line += gap + std::string("LOWER=") + item.Text; break;
          case TVarInfoItem::TItem::Upper: line += gap + std::string("UPPER=") + item.Text; break;
          case TVarInfoItem::TItem::Display: line += gap + std::string("DISPLAY=") + item.Text; break;
          case TVarInfoItem::TItem::Units:
            // Units are the one item written in quotes, so only their text is tested for a quote
            // that would end it early.
            if (item.Text.find('\'') != std::string::npos) return std::nullopt;
            line += gap + std::string("UNITS='") + item.Text + "'";
            break;
        }
      }
      return line;
    }
    case TCommandKind::ResetGuesses: return "ResetGuesses";
    case TCommandKind::LoadLibrary:
      if (request.File.empty() || request.File.find_first_of(" \t=") != std::string::npos) return std::nullopt;
      return "LoadLib " + request.File;
    case TCommandKind::NewTable: {
      if (request.Table.empty() || request.Table.find('\'') != std::string::npos || request.Variables.empty() ||
          request.Rows < 1 || request.Rows > MaxParametricRuns)
        return std::nullopt;
      std::string line = "NewTable '" + request.Table + "'  Runs=" + std::to_string(request.Rows) + " ";
      for (const std::string& name : request.Variables) line += name + " ";
      return line;
    }
    case TCommandKind::NewLookup:
      if (request.Table.empty() || request.Table.find('\'') != std::string::npos) return std::nullopt;
      return "NewLookup '" + request.Table + "'  Rows=" + std::to_string(request.Rows) +
             "  Cols=" + std::to_string(request.Columns);
    case TCommandKind::OpenLookup:
      if (request.File.empty() || request.File.find_first_of(" \t=") != std::string::npos) return std::nullopt;
      return "OpenLookup " + request.File;
    case TCommandKind::SaveTable: {
      if (request.File.empty() || request.File.find_first_of(" \t=") != std::string::npos) return std::nullopt;
      std::string line;
      // The table's kind picks the command word, so one request kind covers three of them.
      // SaveArrays takes no table name.
      switch (request.TableKind) {
        case TRequestTable::Parametric: line = "SaveTable '" + request.Table + "' "; break;
        case TRequestTable::Lookup: line = "SaveLookup '" + request.Table + "' "; break;
        case TRequestTable::Arrays: line = "SaveArrays "; break;
        case TRequestTable::Integral: return std::nullopt;  // no macro line saves the Integral table
      }
      if (request.Table.find('\'') != std::string::npos) return std::nullopt;
      line += request.File;
      if (request.Append) line += "  /APPEND";
      return line;
    }
    case TCommandKind::Show:
      if (request.Target.empty() || request.Table.find('\'') != std::string::npos) return std::nullopt;
      return "Show " + request.Target + (request.Table.empty() ? std::string() : " '" + request.Table + "'");
    case TCommandKind::PasteTable:
      if (request.Table.find('\'') != std::string::npos || request.TableKind == TRequestTable::Arrays ||
          request.TableKind == TRequestTable::Integral)
        return std::nullopt;
      return std::string("Paste ") + (request.TableKind == TRequestTable::Parametric ? "Parametric" : "Lookup") +
             (request.Table.empty() ? std::string() : " '" + request.Table + "'") + " R" +
             std::to_string(request.Rows) + " C" + std::to_string(request.Columns);
    case TCommandKind::PrintSetup: {
      if (request.Printer.find('\'') != std::string::npos) return std::nullopt;
      std::string line = "PRINTSETUP ";
      // PrinterGiven, not an empty name, decides whether the printer is written, so a printer
      // given as empty comes out as PRINTER=''. An unset orientation and a copy count of 0 are
      // left out.
      if (request.PrinterGiven) line += " PRINTER='" + request.Printer + "'";
      if (request.Landscape) line += *request.Landscape ? "  ORIENTATION=LANDSCAPE" : "  ORIENTATION=PORTRAIT";
      if (request.Copies > 0) line += "  COPIES=" + std::to_string(request.Copies);
      return line;
    }
    case TCommandKind::Print: {
      if (request.Words.empty()) return std::nullopt;
      std::string line = "PRINT";
      for (const std::string& word : request.Words) line += " " + word;
      return line;
    }
    case TCommandKind::Units: {
      // Unlike PRINT, UNITS without any words is still a complete line.
      std::string line = "UNITS";
      for (const std::string& word : request.Words) line += " " + word;
      return line;
    }
    case TCommandKind::StopCriteria: {
      std::string line = "STOPCRIT";
      const TStopCriteriaItems& stop = request.Stop;
      if (stop.MaxIterations) line += " IT " + std::to_string(*stop.MaxIterations);
      if (stop.MaxElapsedTime) line += " TIME " + std::to_string(*stop.MaxElapsedTime);
      // MaxResidual and MaxChange only tell whether the limit was given; the written text is used
      // for the number, because std::to_string keeps six decimals and would turn a double of 1E-10
      // into 0.000000.
      if (stop.MaxResidual) line += " RES " + stop.ResidualText;
      if (stop.MaxChange) line += " VAR " + stop.ChangeText;
      return line;
    }
    case TCommandKind::UpdateGuesses: return "UpdateGuesses";
    case TCommandKind::SaveSolution:
      if (request.File.size() <= 3 || request.File.find_first_of(" \t='") != std::string::npos) return std::nullopt;
      return "SaveSolution " + request.File + (request.Append ? "  /APPEND" : "");
    case TCommandKind::Quit: return "QUIT";
    case TCommandKind::NewPlot:
    case TCommandKind::ModifyAxis:
    case TCommandKind::ModifyPlot:
    case TCommandKind::PropertyPlot:
    case TCommandKind::DeletePlot:
    case TCommandKind::Word:
      // These kinds keep their whole macro line in the request, so it is returned unchanged
      // instead of being built from fields.
      if (request.Line.empty()) return std::nullopt;
      return request.Line;
    case TCommandKind::SetCell: {
      // The name stands in quotes inside brackets, so it may hold neither. The cell's text may not
      // hold blanks, and only Parametric and Lookup tables have a form of this line.
      if (request.Table.empty() || request.Table.find_first_of("'[]") != std::string::npos ||
          request.CellText.find_first_of(" \t") != std::string::npos ||
          (request.TableKind != TRequestTable::Parametric && request.TableKind != TRequestTable::Lookup))
        return std::nullopt;
      const std::string separator(1, ArgumentSeparator);
      return std::string(request.TableKind == TRequestTable::Parametric ? "PARAMETRIC[" : "LOOKUP[") + "'" +
             request.Table + "'" + separator + std::to_string(request.Rows) + separator +
             std::to_string(request.Columns) + "]=" + request.CellText;
    }
    case TCommandKind::Copy: {
      const std::string& word = request.Target;
      if (word.empty() || word.find_first_of(" \t=") != std::string::npos) return std::nullopt;
      std::string line = "COPY " + word;
      // The form of the word decides which arguments follow, and the tests are for upper case. A
      // word that fits none of the three forms is written alone.
      if (word.ends_with("TABLE")) {
        // a last row or column is read as such only after a first one
        if (request.Table.find_first_of("'") != std::string::npos || (request.LastRow != 0 && request.FirstRow == 0) ||
            (request.LastColumn != 0 && request.FirstColumn == 0))
          return std::nullopt;
        if (!request.Table.empty()) line += " '" + request.Table + "'";
        // Rows and columns are told apart by letter and first from last by order: R2 C1 R5 C3
        // means rows 2 to 5 of columns 1 to 3.
        if (request.FirstRow != 0) line += " R" + std::to_string(request.FirstRow);
        if (request.FirstColumn != 0) line += " C" + std::to_string(request.FirstColumn);
        if (request.LastRow != 0) line += " R" + std::to_string(request.LastRow);
        if (request.LastColumn != 0) line += " C" + std::to_string(request.LastColumn);
      } else if (word.starts_with("EQUATION")) {
        if (request.CellText.find_first_of(" \t") != std::string::npos) return std::nullopt;
        if (!request.CellText.empty()) line += " " + request.CellText;
      } else if (word.starts_with("PLOT")) {
        line += " " + std::to_string(request.Rows);
      }
      return line;
    }
    case TCommandKind::AlterValues: {
      // the items as the line gave them ("2..5  First=1  Inc=0.5  "): the values keep their written form
      // the quoted name is one token of the line, and a longer token would lose its closing quote
      if (request.Table.empty() || request.Variable.empty() || request.Table.find('\'') != std::string::npos ||
          request.Table.size() + 2 > MaxAlterToken)
        return std::nullopt;
      std::string line = "ALTERVAL '" + request.Table + "' " + request.Variable;
      // Tokens drops the "=" signs, so "2..5  First=1  Inc=0.5" is written as 2..5 FIRST 1 INC
      // 0.5. Only keywords and the range are put in upper case.
      for (const std::string& item : Tokens(request.LogText)) {
        const std::string upper = Upper(item);
        if (upper == "FIRST" || upper == "LAST" || upper == "INC" || upper == "MULT" || upper == "CLEAR" ||
            upper.find("..") != std::string::npos)
          line += " " + upper;
        else
          line += " " + item;
      }
      return line;
    }
    // The same kinds for which MacroWordOf gives an empty word. They are listed by name so that a
    // new kind has to be decided on here too.
    case TCommandKind::CheckUnits:
    case TCommandKind::Uncertainty:
    case TCommandKind::SaveAs:
    case TCommandKind::PlayMacro:
    case TCommandKind::RunProblem: return std::nullopt;
  }
  return std::nullopt;
}

// A pending error comes first: even when ran is true, the outcome carries the error's record.
// Without one, ran alone decides between done and refused without a message.
TCommandOutcome PendingOutcome(bool ran) {
  if (HasError()) return TCommandOutcome::Of(PendingDiagnostic());
  return ran ? TCommandOutcome::Done() : TCommandOutcome::Refused();
}

}  // namespace qor::commands
