/*
 * Reads and writes text files that hold one variable per line as TAB-separated fields: key, guess
 * or string text, lower limit, upper limit, format, display code and units. Reading applies each
 * line to the module's variables as soon as it has been checked, so the lines before a faulty one
 * stay applied. Writing merges the module's variables into the lines the file already has, sorts
 * them and replaces the file. VarInfoLine and the reader's Line share the field order and must
 * change together.
 */
#include "files/var_info_file.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/diagnostics.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/replace_file.h"
#include "core/text_helpers.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "files/byte_io.h"

namespace qor {

namespace {

// A variable-information file holds one short line per variable; anything larger is no such file.
constexpr std::size_t MaxVarInfoFileBytes = std::size_t{64} << 20;
// Units are cut to this length both when read and when written.
constexpr std::size_t UnitsLength = 30;
// I/O codes of message 368: the file is too large; a line lacks its fields.
constexpr int TooLargeCode = 8;
constexpr int MissingFieldCode = 106;

// Takes the next TAB-separated field off the front of the line; with no TAB the field is empty.
std::string TakeField(std::string& line) {
  const std::size_t tab = line.find('\t');
  // The line is left whole in this case, so text after the last TAB can't be fetched here; the
  // units, which end the line, are taken from it directly.
  if (tab == std::string::npos) return {};
  std::string field = line.substr(0, tab);
  line.erase(0, tab + 1);
  return field;
}

// Folder and letter case are dropped, so a problem file that was moved still matches the name
// stored in the file.
std::string NamePart(const std::string& path) {
  return UpperCase1252(std::filesystem::path(NativePath(path)).filename().string());
}

// Applies lines to the variables of one module. The separator found in one line affects the keys
// of later ones, so a single reader has to take all the lines of a file in order.
class TVarInfoReader {
 public:
  TVarInfoReader(TModuleRecord* unit, const std::string& path, bool allVariables)
      : unit_(unit), path_(path), allVariables_(allVariables) {}

  // One variable line; a faulty line fails, which ends the reading.
  TResult Line(const std::string& text, std::size_t number) {
    std::string line = text;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      return DiagnosticOf(msg::UnexpectedErrorOccurredWhile, std::to_string(MissingFieldCode), Place(number));
    }
    std::string key = line.substr(0, tab);
    line.erase(0, tab + 1);
    // The character between the parts of a key depends on the decimal separator. With "." in use
    // here and "," in the file, a key A[1;2] is looked up as A[1,2]. The test rests on numbers in
    // earlier lines, since this line's own are read further down.
    if (DecimalSeparator != fileSeparator_) {
      for (char& c : key) {
        if (DecimalSeparator == '.' && c == ';') c = ',';
        else if (DecimalSeparator == ',' && c == ',') c = ';';
      }
    }
    // A key without a slash belongs to the main program, matching VarInfoLine, which writes no
    // prefix for it; SUB1/X belongs to the module SUB1.
    std::string unit = "MAIN";
    if (const std::size_t slash = key.find('/'); slash != std::string::npos) {
      unit = UpperCase1252(key.substr(0, slash));
      key.erase(0, slash + 1);
    }
    // Lines for another module are skipped as a success, so one file can hold the variables of
    // several modules.
    if (unit_ == nullptr || unit != UpperCase1252(unit_->Name)) return {};
    const std::int32_t index = LookupVariable(*unit_, key);
    TVariableInfo* v = index > 0 ? unit_->Variable(index) : nullptr;
    // An unknown name is skipped too, and so is a variable whose UnknownNo is 0 unless all
    // variables were asked for.
    if (v == nullptr || (v->UnknownNo == 0 && !allVariables_)) return {};

    // Asked once per line, so the guess and both limits are treated alike: with the key down,
    // their GuessVar, LowerVar and UpperVar links are cleared along with the new numbers.
    const bool control = ControlKeyDown();
    // Guess (or text) and limits are read whole first: a record whose lower limit lies above its upper
    // limit is refused and leaves the variable as it was.
    std::string stringValue;
    Extended guess = 0;
    if (v->IsString != 0) {
      stringValue = TakeField(line);
    } else if (TResult read = Number(line, guess, number); !read) {
      return read;
    }
    Extended lower = 0, upper = 0;
    if (TResult read = Number(line, lower, number); !read) return read;
    if (TResult read = Number(line, upper, number); !read) return read;
    if (lower > upper) return DiagnosticOf(msg::LowerLimitAboveUpper, key.substr(0, 30), Place(number));
    if (v->IsString != 0) {
      // The text is stored only now that the limits have passed, and the variable keeps the number
      // of the stored text as its value.
      v->Value = static_cast<Extended>(StoreStringValue(stringValue));
    } else {
      v->Guess = guess;
      if (control) v->GuessVar = 0;
    }
    v->Lower = lower;
    if (control) v->LowerVar = 0;
    v->Upper = upper;
    if (control) v->UpperVar = 0;

    // A letter and one digit: "F3" sets the fixed style with 3 digits. An unknown or small letter
    // leaves the style alone, and a missing digit leaves the digits alone. From here on nothing
    // fails the line, as the guess and limits are already set.
    const std::string format = TakeField(line);
    if (!format.empty()) {
      switch (format[0]) {
        case 'A': v->Format.Style = StyleAutomatic; break;
        case 'E': v->Format.Style = StyleExponential; break;
        case 'F': v->Format.Style = StyleFixed; break;
        case 'N': v->Format.Style = StyleHidden; break;
        case 'S': v->Format.Style = StyleString; break;
        default: break;
      }
      if (format.size() > 1 && format[1] >= '0' && format[1] <= '9') v->Format.Digits = static_cast<std::int16_t>(format[1] - '0');
    }
    std::string display = TakeField(line);
    // A leading minus is dropped, so "-3" gives the code 3.
    if (!display.empty() && display[0] == '-') display.erase(0, 1);
    // This stays the code when the field is empty, doesn't start with a digit or exceeds 32767.
    v->DisplayFormatCode = 1;
    if (!display.empty() && display[0] >= '0' && display[0] <= '9') {
      std::int32_t code = 0;
      // Stopping once the code passes 32767 keeps it from overflowing: the largest value it can
      // reach is 32767 x 10 + 9 = 327679, which the test below then rejects.
      for (std::size_t i = 0; i < display.size() && display[i] >= '0' && display[i] <= '9' && code <= 32767; ++i)
        code = code * 10 + (display[i] - '0');
      if (code <= 32767) v->DisplayFormatCode = static_cast<std::int16_t>(code);
    }
    // The units: the rest of the line (after the display field's TAB).
    v->Units = line.substr(0, UnitsLength);
    return {};
  }

 private:
  std::string Place(std::size_t number) const { return path_ + ", line " + std::to_string(number); }

  // A guess or limit field: "infinity" and "-infinity" in any case, else a number written with "." or ","
  // (which tells the separator the file was written with).
  TResult Number(std::string& line, Extended& value, std::size_t number) {
    std::string field = TakeField(line);
    const std::string upper = UpperCase1252(field);
    if (upper == "-INFINITY") {
      value = -Infinity;
      return {};
    }
    if (upper == "INFINITY") {
      value = Infinity;
      return {};
    }
    // The first mark found is turned into the separator StrToReal is given: with "." in use, "1,5"
    // becomes "1.5" and "," is remembered. A whole number has no mark and leaves the remembered
    // separator as it was.
    for (const char mark : {'.', ','}) {
      const std::size_t at = field.find(mark);
      if (at == std::string::npos) continue;
      fileSeparator_ = mark;
      field[at] = DecimalSeparator;
      break;
    }
    int position = 0;
    StrToReal(field, value, position);
    // An empty field counts as an error at position 1, so a line that ends before its limits is
    // refused.
    if (field.empty()) position = 1;
    if (position == 0) return {};
    RateLimitedBeep();
    return DiagnosticOf(msg::IllegalCharacterEncounteredPosition, std::to_string(position), field.substr(0, 60),
                        Place(number));
  }

  TModuleRecord* unit_;
  std::string path_;
  bool allVariables_;
  // Starts as the program's own separator, so keys stay as written until a number shows another
  // one.
  char fileSeparator_ = DecimalSeparator;
};

}  // namespace

// Goes through the file line by line and stops at the first failure. A file that can't be found is
// shown in a message box as well as returned; the other failures are only returned.
TResult ReadVarInfoFile(TModuleRecord* unit, const std::string& name, bool allVariables, bool checkProblem,
                        const std::string& problemFile) {
  std::string path;
  if (!FindFileOnPath(name, &path)) {
    const TDiagnostic missing = DiagnosticOf(msg::FileNotFound, name);
    ShowMessageBox(missing.Text, MsgError, true);
    return missing;
  }
  std::string bytes;
  if (const int code = ReadFileText(path, bytes, MaxVarInfoFileBytes); code != 0 || bytes.size() > MaxVarInfoFileBytes)
    return DiagnosticOf(msg::UnexpectedErrorOccurredWhile, std::to_string(code != 0 ? code : TooLargeCode), path);
  TVarInfoReader reader(unit, path, allVariables);
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line(lines[i]);
    if (line.empty()) continue;  // a blank line (an editor's last line) holds no variable
    // Such a line names the problem the file was saved for. When checking is on and the name
    // differs, the user decides whether to go on.
    if (line.rfind("//", 0) == 0) {
      // No ends the reading, which is no failure: the lines before it stay read
      if (checkProblem && NamePart(line.substr(2)) != NamePart(problemFile) &&
          ShowMessageBox(DiagnosticOf(msg::VariableInformationFileSaved, line).Text, MsgWarnYesNo, true) != MrYes)
        return {};
      continue;
    }
    // Blank and "//" lines count as well, so the number reported is the one an editor shows.
    if (TResult read = reader.Line(line, i + 1); !read) return read;
  }
  return {};
}

std::string VarInfoLine(const TModuleRecord& unit, const TVariableInfo& v) {
  std::string line = unit.IsMainProgram() ? std::string() : UpperCase1252(unit.Name) + "/";
  line += v.UpperName.empty() ? UpperCase1252(v.Name) : v.UpperName;
  std::string number;
  if (v.IsString != 0) {
    // A string variable's value is its text's number in StringValues, counted from 1.
    const bool listed = v.Value >= 1 && v.Value <= static_cast<Extended>(StringValues.size());
    number = listed ? StringValues[static_cast<std::size_t>(v.Value) - 1] : std::string();
  } else {
    // For the hidden and string styles the guess is written in automatic style with 4 digits; the
    // format field further on still records the variable's real style.
    FormatNumber(number, v.Format.Style == StyleHidden || v.Format.Style == StyleString ? TNumberFormat{StyleAutomatic, 4} : v.Format,
                 v.Guess);
  }
  line += "\t" + TrimBlanks(number);
  for (const Extended limit : {v.Lower, v.Upper}) {
    RealToStr(number, TNumberFormat{StyleExponential, 4}, limit);
    line += "\t" + TrimBlanks(number);
  }
  char letter = 'A';
  switch (v.Format.Style) {
    case StyleExponential: letter = 'E'; break;
    case StyleFixed: letter = 'F'; break;
    case StyleHidden: letter = 'N'; break;
    case StyleString: letter = 'S'; break;
    default: break;
  }
  line += "\t";
  line += letter;
  // Held to a single digit because the reader looks at only one character after the letter.
  line += std::to_string(std::clamp<int>(v.Format.Digits, 0, 9));
  line += "\t" + std::to_string(v.DisplayFormatCode) + "\t" + v.Units.substr(0, UnitsLength);
  return line;
}

TResult WriteVarInfoFile(const std::string& name, const TModuleRecord& unit, const std::string& problemFile) {
  std::vector<std::string> lines;
  std::string bytes;
  const std::string path = NativePath(name);
  if (std::filesystem::exists(path)) {
    // Failing here comes before any writing, so an existing file that can't be read is left as it
    // is.
    if (const int code = ReadFileText(path, bytes, MaxVarInfoFileBytes); code != 0)
      return DiagnosticOf(msg::UnexpectedErrorOccurredWhile, std::to_string(code), name);
    for (const std::string_view line : SplitTextLines(bytes))
      if (!line.empty()) lines.emplace_back(line);
  }
  // The key includes the module prefix, so X and SUB1/X keep separate lines. A line without a TAB
  // is its own key.
  const auto keyOf = [](const std::string& line) { return line.substr(0, line.find('\t')); };
  // Entries are used from 1 up; both the count and the vector's size bound the loop.
  for (std::int32_t i = 1; i <= unit.SortedCount && static_cast<std::size_t>(i) < unit.SortedVariables.size(); ++i) {
    const TVariableInfo* v = unit.Variable(unit.SortedVariables[static_cast<std::size_t>(i)]);
    if (v == nullptr) continue;
    const std::string line = VarInfoLine(unit, *v);
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind("//", 0) != 0 && keyOf(l) == keyOf(line);
    });
    if (found != lines.end()) *found = line;
    else lines.push_back(line);
  }
  // "/" sorts ahead of digits and letters, which brings the "//" line to the front, where the step
  // below looks for it. Lines that differ only in case keep their order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return UpperCase1252(a) < UpperCase1252(b); });
  // With nothing to store, no file is created or changed.
  if (lines.empty()) return {};
  // The old problem line is dropped so the current one can take its place. A problem file without
  // the .QOR extension, in any case, gets none, and the reader then has no name to compare.
  if (lines.front().rfind("//", 0) == 0) lines.erase(lines.begin());
  std::string problemExtension = std::filesystem::path(problemFile).extension().string();
  if (UpperCase1252(problemExtension) == ".QOR") lines.insert(lines.begin(), "//" + problemFile);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  if (const int code = WriteFileReplacing(path, text); code != 0)
    return DiagnosticOf(msg::UnexpectedErrorOccurredWhile, std::to_string(code), name);
  return {};
}

}  // namespace qor
