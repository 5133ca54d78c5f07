/*
 * Turns tab-separated text into named constants, each with a value, a value text and a units text
 * per unit system, and serves them by position. LoadConstants picks the file, ReadConstantsText
 * parses and sorts it, and FindNamedConstant yields the position that the NamedConstant getters
 * take. While the window is open a backup is held, which RestoreConstantsBackup puts back and
 * StoreConstants drops; a sort or restore that moves constants discards the compiled equations.
 * Dialog input goes through AcceptNewConstant, which leaves the values to ApplyConstantConvert.
 * Conversion failures arrive in the shared ErrorNumber, so it is cleared before a conversion is
 * tried.
 */
#include "core/constants_list.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/replace_file.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_reset.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "core/unit_expressions.h"
#include "core/user_state.h"

namespace qor {

namespace {

constexpr const char* ConstantsFileName = "Constants.txt";
constexpr std::size_t SortKeyLength = 30;
constexpr TNumberFormat ConvertedValueFormat{StyleExponential, 6};
// The I/O result code of a write that did not complete (the error box shows it).

std::string Cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, std::min(length, text.size())));
}

void ShowWarning(TMessageId id) { ShowMessageBox(MessageTextOf(id), MsgWarning, false); }

// The factor that turns a value in `from` into one in `to`; false (nothing reported, the error state as
// it was) when the conversion fails.
bool ConversionFactor(const std::string& from, const std::string& to, Extended& factor) {
  // ConvertUnits reports failure through ErrorNumber. Clearing it first keeps an older error from
  // being taken for a failed conversion, and restoring it afterwards hides this attempt from the
  // caller.
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  factor = 1;
  std::string factorText;
  ConvertUnits(from, to, factor, factorText);
  const bool ok = ErrorNumber == 0;
  ErrorNumber = saved;
  return ok;
}

std::string ConvertedText(Extended value) {
  std::string text;
  RealToStr(text, ConvertedValueFormat, value);
  return Cut(text, ConstantFieldLength);
}

// Sorting by this key ignores letter case and whatever follows the first 30 characters, so two
// descriptions that differ only later count as equal and keep their relative order.
std::string SortKey(const std::string& text) { return UpperCase1252(Cut(text, SortKeyLength)); }

// Splits a line at its tabs.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  // A line with n tabs gives n + 1 fields, empty ones included: "a", tab, tab, "b" gives "a", ""
  // and "b". The views point into the caller's line, which must outlive them.
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// The failure kind decides which warning ReadConstantsText shows.
enum class LineResult { Good, FormatError, MissingHash };

// The order of the checks decides the message: a line without a tab is a format error even if its
// name also lacks the "#", and a missing "#" is reported before a name that is too long or a field
// count below six. Fields after the sixth are ignored.
LineResult ReadConstantLine(const std::string& line, TConstantRecord& record) {
  const std::vector<std::string_view> fields = SplitTabs(line);
  if (fields.size() < 2) return LineResult::FormatError;
  const std::string_view name = fields[0];
  if (name.empty() || name.back() != '#') return LineResult::MissingHash;
  if (name.size() > ConstantNameLength) return LineResult::FormatError;
  if (fields.size() < 6) return LineResult::FormatError;

  record = TConstantRecord{};
  record.Name = std::string(name);
  record.Description = Cut(TrimTrailingBlanks(fields[1]), ConstantDescriptionLength);
  const std::string siText = TrimBlanks(fields[2]);
  const std::string engText = TrimBlanks(fields[4]);
  record.Units[ConstantSI] = Cut(TrimBlanks(fields[3]), ConstantFieldLength);
  record.Units[ConstantEnglish] = Cut(TrimBlanks(fields[5]), ConstantFieldLength);

  bool ok = false;
  // The number is parsed from the whole text and the text is cut afterwards, so a value written
  // with more than 30 characters keeps its full precision in Value.
  record.Value[ConstantSI] = ParseReal(siText, ok);
  if (!ok) return LineResult::FormatError;
  record.ValueText[ConstantSI] = Cut(siText, ConstantFieldLength);

  if (!engText.empty() && engText.front() == '?') {
    Extended factor = 1;
    if (ConversionFactor(record.Units[ConstantSI], record.Units[ConstantEnglish], factor)) {
      // With SI value 2, SI units m and English units ft, the factor is about 3.2808 and the
      // English value becomes about 6.56. Value keeps the full product, while ValueText holds the
      // rounded form.
      record.Value[ConstantEnglish] = record.Value[ConstantSI] * factor;
      record.ValueText[ConstantEnglish] = ConvertedText(record.Value[ConstantEnglish]);
    } else {
      // Units that do not convert: the English system shows the SI value with its own units.
      record.Value[ConstantEnglish] = record.Value[ConstantSI];
      record.ValueText[ConstantEnglish] = record.ValueText[ConstantSI];
      // The units are replaced together with the value; leaving the English units here would label
      // an SI number with units it is not in.
      record.Units[ConstantEnglish] = record.Units[ConstantSI];
    }
  } else {
    record.Value[ConstantEnglish] = ParseReal(engText, ok);
    if (!ok) return LineResult::FormatError;
    record.ValueText[ConstantEnglish] = Cut(engText, ConstantFieldLength);
  }
  return LineResult::Good;
}

void SortByDescription(TConstantsList& list) {
  std::stable_sort(list.begin(), list.end(), [](const TConstantRecord& a, const TConstantRecord& b) {
    return SortKey(a.Description) < SortKey(b.Description);
  });
}

// Compares names position by position over the length of before, so constants appended at the end
// do not count as a change. With A#, B# before, the list A#, B#, C# is the same order, but A#, C#,
// B# is not.
bool SameOrder(const TConstantsList& before, const TConstantsList& after) {
  if (after.size() < before.size()) return false;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i].Name != after[i].Name) return false;
  return true;
}

bool InRange(std::int32_t index, std::int32_t unitSystem) {
  // The test for a negative index has to come before the cast, which would turn -1 into a huge
  // unsigned number.
  return index >= 0 && static_cast<std::size_t>(index) < ConstantsList.size() &&
         (unitSystem == ConstantSI || unitSystem == ConstantEnglish);
}

}  // namespace

// ---- Loading -------------------------------------------------------------------------------------

bool ReadConstantsText(std::string_view text, TConstantsList& list) {
  list.clear();
  bool complete = true;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    // At the last line end becomes text.size(), so start moves past the text and the loop stops. A
    // line end at the very end of the text therefore adds no empty line.
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    const std::string line = TrimLeadingBlanks(raw);
    if (line.compare(0, 2, "//") == 0) continue;
    if (TrimTrailingBlanks(line).empty()) continue;

    TConstantRecord record;
    const LineResult result = ReadConstantLine(line, record);
    if (result == LineResult::Good) {
      list.push_back(std::move(record));
      continue;
    }
    if (result == LineResult::MissingHash) {
      ShowWarning(msg::ConstantNamesBeginLetter);
    } else {
      // The parameter is set before ShowWarning fetches the message text, so that the box can show
      // the refused line.
      MessageParams[1] = Cut(line, MessageParamLength);
      ShowWarning(msg::FormatErrorEncounteredWhile);
    }
    complete = false;
    break;
  }
  // Sorting also runs after a refused line, so the constants read up to there end up in the same
  // order as those of a complete file.
  SortByDescription(list);
  return complete;
}

bool LoadConstantsFile(const std::string& path) {
  ConstantsList.clear();
  // A folder or an unreadable file is an I/O error box, never an exception.
  std::string data;
  // The list was emptied above, so a failed read leaves no constants rather than the earlier ones.
  if (const int code = ReadFileText(path, data); code != 0) {
    ShowFileReadError(code, path);
    return false;
  }
  return ReadConstantsText(data, ConstantsList);
}

void LoadConstants() {
  ConstantsList.clear();
  // the user's own list once the user has stored one, else the one shipped with the program
  const std::string path = StateFileToRead(ConstantsFileName, ProgramFolder);
  // The error_code form of exists does not throw for a file system error; it returns false, and
  // the path is then treated as a missing file.
  std::error_code error;
  if (path.empty() || !std::filesystem::exists(path, error)) {
    ConstantsCommandEnabled = false;
    return;
  }
  LoadConstantsFile(path);
}

// ---- Lookup and values ---------------------------------------------------------------------------

std::int32_t FindNamedConstant(std::string_view name) {
  // Names without the "#" are turned away before any upper-casing or searching. For the others the
  // result is a position, which holds only until the list is reordered or reloaded.
  if (name.empty() || name.back() != '#') return -1;
  const std::string upper = UpperCase1252(std::string(name));
  for (std::size_t i = 0; i < ConstantsList.size(); ++i)
    if (UpperCase1252(ConstantsList[i].Name) == upper) return static_cast<std::int32_t>(i);
  return -1;
}

bool NamedConstantValue(std::int32_t index, std::int32_t unitSystem, Extended& value) {
  // Out of range, value is left untouched, so the caller has to test the result before using it;
  // the two getters below work the same way.
  if (!InRange(index, unitSystem)) return false;
  value = ConstantsList[static_cast<std::size_t>(index)].Value[static_cast<std::size_t>(unitSystem)];
  return true;
}

bool NamedConstantUnits(std::int32_t index, std::int32_t unitSystem, std::string& units) {
  if (!InRange(index, unitSystem)) return false;
  units = ConstantsList[static_cast<std::size_t>(index)].Units[static_cast<std::size_t>(unitSystem)];
  return true;
}

bool NamedConstantValueText(std::int32_t index, std::int32_t unitSystem, std::string& text) {
  if (!InRange(index, unitSystem)) return false;
  text = ConstantsList[static_cast<std::size_t>(index)].ValueText[static_cast<std::size_t>(unitSystem)];
  return true;
}

// ---- The Constants window ------------------------------------------------------------------------

void BeginConstantsWindow() {
  ConstantsWindow.Backup = ConstantsList;
  // Marks are cleared in the copy alone; ConstantsList gets cleared marks when
  // RestoreConstantsBackup moves the copy back.
  for (TConstantRecord& record : ConstantsWindow.Backup) record.Mark = 0;
  ConstantsWindow.BackupHeld = true;
  // This sets the sort state without sorting. A first click on the description column therefore
  // counts as a repeat and sorts descending.
  ConstantsWindow.SortColumn = 1;
  ConstantsWindow.SortDirection = 1;
}

void SortConstantsByColumn(std::int32_t column) {
  if (column < 0 || column > 3) return;
  // Starting from column 1 ascending, clicks on 1, 1, 2 give descending, ascending, then column 2
  // ascending. A direction of 0 has nothing to reverse, so it starts ascending.
  if (column == ConstantsWindow.SortColumn && ConstantsWindow.SortDirection != 0)
    ConstantsWindow.SortDirection = -ConstantsWindow.SortDirection;
  else
    ConstantsWindow.SortDirection = 1;
  ConstantsWindow.SortColumn = column;

  const std::size_t system = UnitSettings.UnitSystem == ConstantEnglish ? 1 : 0;
  const bool descending = ConstantsWindow.SortDirection < 0;
  const TConstantsList before = ConstantsList;
  std::stable_sort(ConstantsList.begin(), ConstantsList.end(),
                   [&](const TConstantRecord& a, const TConstantRecord& b) {
                     // Descending order swaps the operands instead of reversing the sorted list or
                     // negating the result. Equal keys still compare as not less either way, which
                     // stable_sort requires and which keeps their order in both directions.
                     const TConstantRecord& x = descending ? b : a;
                     const TConstantRecord& y = descending ? a : b;
                     switch (column) {
                       case 0: return SortKey(x.Name) < SortKey(y.Name);
                       case 1: return SortKey(x.Description) < SortKey(y.Description);
                       case 2: return x.Value[system] < y.Value[system];
                       default: return SortKey(x.Units[system]) < SortKey(y.Units[system]);
                     }
                   });
  // Clicking a column that is already in order moves nothing, so the compiled equations stay valid
  // and are kept.
  if (!SameOrder(before, ConstantsList)) ClearCompiledEquations();
}

void RestoreConstantsBackup() {
  if (!ConstantsWindow.BackupHeld) return;
  // The comparison must come before the move below, which empties the backup. Constants merely
  // appended since the opening leave the order the same, so dropping them keeps the compiled
  // equations.
  const bool sameOrder = SameOrder(ConstantsWindow.Backup, ConstantsList);
  ConstantsList = std::move(ConstantsWindow.Backup);
  ConstantsWindow.Backup.clear();
  ConstantsWindow.BackupHeld = false;
  if (!sameOrder) ClearCompiledEquations();
}

void DropConstantsBackup() {
  ConstantsWindow.Backup.clear();
  // With the flag off, a later RestoreConstantsBackup returns at once instead of replacing the
  // list with the emptied backup.
  ConstantsWindow.BackupHeld = false;
}

void RememberConstantsWindow(std::int32_t width, std::int32_t height, const std::array<std::int32_t, 3>& widths) {
  ConstantsWindow.Width = width;
  ConstantsWindow.Height = height;
  ConstantsWindow.ColumnWidths = widths;
  ConstantsWindow.GridUnsized = false;
}

std::string ConstantsFileText(const TConstantsList& list) {
  // The header begins with "//", so ReadConstantsText skips it as a comment when the file is read
  // again.
  std::string text(ConstantsFileHeader);
  text += "\r\n";
  for (const TConstantRecord& c : list) {
    // Texts are written, not the numbers in Value. A constant read with "?" is thus stored with
    // its converted text, and a later load takes its value from that rounded text.
    text += c.Name + '\t' + c.Description + '\t' + c.ValueText[ConstantSI] + '\t' + c.Units[ConstantSI] + '\t' +
            c.ValueText[ConstantEnglish] + '\t' + c.Units[ConstantEnglish] + "\r\n";
  }
  return text;
}

bool WriteConstantsFile(const std::string& path, const TConstantsList& list) {
  const int code = WriteFileReplacing(path, ConstantsFileText(list));
  if (code != 0) {
    ShowIOError(code);
    return false;
  }
  return true;
}

bool StoreConstants() {
  // The backup goes before the write, so the current list stays in use even when writing fails.
  DropConstantsBackup();
  // The user's own copy: the program's data folder is never written.
  return WriteConstantsFile(UserStateFile(ConstantsFileName), ConstantsList);
}

// ---- The Add New Constant dialog -----------------------------------------------------------------

bool ConvertEnabled(const TNewConstantFields& fields) {
  // Comparing the two tests for inequality gives an exclusive or: both fields empty, or both
  // filled, gives false.
  return TrimBlanks(fields.SIValue).empty() != TrimBlanks(fields.EngValue).empty();
}

bool ApplyConstantConvert(TNewConstantFields& fields, TConstantRecord& record, TConstantField& badField) {
  // Cleared so that the test after ConvertUnits sees that call's result and not an older error.
  ErrorNumber = 0;
  badField = TConstantField::None;
  // Records the field for the dialog, shows the warning and returns false, so each check can end
  // with a single return. Message parameters must be set before the call.
  auto fail = [&](TMessageId id, TConstantField field) {
    badField = field;
    ShowWarning(id);
    return false;
  };

  fields.SIValue = TrimBlanks(fields.SIValue);
  fields.EngValue = TrimBlanks(fields.EngValue);
  // NoValue stands for an empty field from here on, and both values may keep it.
  Extended si = NoValue, eng = NoValue;
  bool ok = true;
  if (!fields.SIValue.empty()) {
    si = ParseReal(fields.SIValue, ok);
    if (!ok) {
      MessageParams[1] = Cut(fields.SIValue, MessageParamLength);
      return fail(2, TConstantField::SIValue);
    }
  }
  if (!fields.EngValue.empty()) {
    eng = ParseReal(fields.EngValue, ok);
    if (!ok) {
      MessageParams[1] = Cut(fields.EngValue, MessageParamLength);
      return fail(2, TConstantField::EngValue);
    }
  }
  fields.SIUnits = TrimBlanks(fields.SIUnits);
  fields.EngUnits = TrimBlanks(fields.EngUnits);
  // Units for both systems or for neither pass these two checks; the parameter names the system
  // whose units are absent.
  if (!fields.EngUnits.empty() && fields.SIUnits.empty()) {
    MessageParams[1] = "SI";
    return fail(495, TConstantField::SIUnits);
  }
  if (!fields.SIUnits.empty() && fields.EngUnits.empty()) {
    MessageParams[1] = "English";
    return fail(495, TConstantField::EngUnits);
  }

  const bool haveSI = si != NoValue, haveEng = eng != NoValue;
  // A lone SI value is converted to English. In the other cases the direction is English to SI,
  // also when both values are given, because the comparison below needs the English value in SI
  // units.
  const bool siToEng = haveSI && !haveEng;
  std::string from = siToEng ? fields.SIUnits : fields.EngUnits;
  std::string to = siToEng ? fields.EngUnits : fields.SIUnits;
  Extended factor = 1;
  std::string factorText;
  // With no value there is nothing to convert, so the units are stored without being tried against
  // each other.
  if (haveSI || haveEng) {
    ConvertUnits(from, to, factor, factorText);
    if (ErrorNumber != 0) {
      ShowMessageBox(MessageTextOf(ErrorNumber), MsgWarning, false);
      ErrorNumber = 0;
      badField = TConstantField::None;
      return false;
    }
  }
  if (siToEng) {
    eng = si * factor;
    fields.EngValue = ConvertedText(eng);
  } else if (haveEng && !haveSI) {
    si = eng * factor;
    fields.SIValue = ConvertedText(si);
  } else if (haveSI && haveEng && std::fabs(si - eng * factor) > std::fabs(si * 0.001L)) {
    // The tolerance is 0.1 % of the SI value. For 1 m, 3.28 ft converts to 0.99974 and passes
    // unasked, while 3.3 ft converts to 1.00584 and brings up the question. An SI value of 0
    // leaves no tolerance at all.
    if (ShowMessageBox(MessageTextOf(msg::NumericalValuesSIEnglish), MsgInfoYesNo, false) != MrYes) return false;
  }

  // The record is filled only after the last check, so a refused input leaves it as it was,
  // although the fields may already be trimmed.
  record.ValueText[ConstantSI] = Cut(fields.SIValue, ConstantFieldLength);
  record.ValueText[ConstantEnglish] = Cut(fields.EngValue, ConstantFieldLength);
  record.Value[ConstantSI] = si;
  record.Value[ConstantEnglish] = eng;
  record.Units[ConstantSI] = Cut(fields.SIUnits, ConstantFieldLength);
  record.Units[ConstantEnglish] = Cut(fields.EngUnits, ConstantFieldLength);
  return true;
}

bool AcceptNewConstant(TNewConstantFields& fields, TConstantRecord& record, TConstantField& badField) {
  // Set in advance so that each early return below points at the name; ApplyConstantConvert then
  // replaces it with its own field.
  badField = TConstantField::Name;
  fields.Name = TrimLeadingBlanks(fields.Name);
  if (fields.Name.empty()) return false;
  const std::string upper = UpperCase1252(fields.Name);
  // The empty name was refused above, so front and back exist. Testing the upper-cased name lets
  // "r#" through, while "#" alone fails because it does not begin with a letter.
  if (upper.back() != '#' || upper.front() < 'A' || upper.front() > 'Z' || upper.size() > ConstantNameLength) {
    ShowWarning(msg::ConstantNamesBeginLetter);
    return false;
  }
  // Letter case is ignored as in FindNamedConstant, which would find just the first of R# and r#.
  for (const TConstantRecord& c : ConstantsList)
    if (UpperCase1252(c.Name) == upper) {
      ShowWarning(msg::ConstantNameAlreadyUse);
      return false;
    }
  // Built in a local record and handed over at the end, so a failure leaves the caller's record
  // alone. Nothing is added to ConstantsList here.
  TConstantRecord made;
  if (!ApplyConstantConvert(fields, made, badField)) return false;
  made.Name = fields.Name;
  made.Description = Cut(fields.Description, ConstantDescriptionLength);
  record = std::move(made);
  badField = TConstantField::None;
  return true;
}

}  // namespace qor
