// Named constants: the list read from Constants.txt at start-up (names ending in "#", one value and one
// units text for each unit system), the lookup the compiler makes for a name such as R#, the values the
// evaluator pushes for CodeNamedConstant, and the engine side of the Constants window and its Add New
// Constant dialog: sorting, the copy kept while the window is open, the value rules with unit conversion
// and the writing of the file.
//
// Compiled equations refer to a constant by its 0-based position in ConstantsList, so every reordering of
// the list discards the compiled equations.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/extended.h"

namespace qor {

inline constexpr std::size_t ConstantNameLength = 30;
inline constexpr std::size_t ConstantDescriptionLength = 255;
inline constexpr std::size_t ConstantFieldLength = 30;  // value texts and units texts
// Unit systems, the index of the value and units pairs (UnitSettings.UnitSystem).
inline constexpr int ConstantSI = 0;
inline constexpr int ConstantEnglish = 1;

// One constant.
struct TConstantRecord {
  std::string Name;         // as written, ending with "#" (at most 30 characters)
  std::string Description;  // at most 255 characters
  // Element n belongs to unit system n (0 SI, 1 English).
  std::array<std::string, 2> ValueText;  // as written, or as formatted after a conversion
  std::array<Extended, 2> Value{};
  std::array<std::string, 2> Units;  // unit expressions
  std::uint8_t Mark = 0;             // cleared when the list is copied
  friend bool operator==(const TConstantRecord&, const TConstantRecord&) = default;
};

using TConstantsList = std::vector<TConstantRecord>;

// The constants in use, from start-up to exit. LoadConstants sorts them by description; the Constants
// window's sort reorders them.
inline TConstantsList ConstantsList;

// What the Constants window remembers between openings, and its sort state.
struct TConstantsWindowState {
  bool GridUnsized = true;  // until the window has been closed once
  std::int32_t Width = 0, Height = 0;
  std::array<std::int32_t, 3> ColumnWidths{};  // columns 0 to 2
  std::int32_t SortDirection = 0;  // 1 ascending, -1 descending; 0 until the window has opened once
  std::int32_t SortColumn = 1;     // last sorted column
  // The copy of ConstantsList taken when the window opened; Done (or Cancel) puts it back.
  TConstantsList Backup;
  bool BackupHeld = false;
};
inline TConstantsWindowState ConstantsWindow;

// Header line that Store writes before the constants.
inline constexpr std::string_view ConstantsFileHeader =
    "//Name [tab] Description [tab] SIValue [tab] SIUnits [tab] EngValue [tab], EngUnits";

// ---- Loading -------------------------------------------------------------------------------------

// Start-up: ConstantsList := the constants of the user's own Constants.txt (UserStateFolder), or, until
// the user has one, of the one in ProgramFolder (the name's letter case is ignored). A missing file clears ConstantsCommandEnabled and leaves the list empty; a file that cannot
// be opened shows the I/O-error box.
void LoadConstants();
// Reads a constants file into ConstantsList (replacing it). Returns false when the file could not be
// opened (I/O-error box) or a line was refused (see ReadConstantsText).
bool LoadConstantsFile(const std::string& path);
// Reads the text of a constants file into list (replacing it), one constant a line (LF or CR LF line
// ends). Comment lines ("//") and blank lines are skipped. Each other line holds six tab-separated
// fields: name (ending with "#" directly before the first tab), description, SI value, SI units,
// English value, English units; blanks after the description and around the other fields are removed.
// An English value that begins with "?" is the SI value converted from the SI to the English units (its
// text in exponential form with 6 digits); when that conversion fails the constant keeps its SI value and
// SI units for the English system too, and nothing is reported.
// A bad line ends the reading with a warning box: message 492 when the name lacks its "#", else 491
// with the line (its first 120 characters); the constants before it are kept. The list is then sorted
// by description (upper case, first 30 characters; equal keys keep their file order). Returns false
// after a refused line.
bool ReadConstantsText(std::string_view text, TConstantsList& list);

// ---- Lookup and values ---------------------------------------------------------------------------

// The 0-based position of the first constant whose upper-cased name equals the upper-cased name (which
// ends with "#"); -1 when there is none (the name is then left to the rest of the name resolution).
std::int32_t FindNamedConstant(std::string_view name);
// The value of constant index (from 0) for unit system 0 (SI) or 1 (English); false for an index or
// unit system out of range. The signature is the evaluator's source of named-constant values.
bool NamedConstantValue(std::int32_t index, std::int32_t unitSystem, Extended& value);
// The units text of constant index for the unit system; false when out of range.
bool NamedConstantUnits(std::int32_t index, std::int32_t unitSystem, std::string& units);
// The value text of constant index for the unit system; false when out of range.
bool NamedConstantValueText(std::int32_t index, std::int32_t unitSystem, std::string& text);

// ---- The Constants window ------------------------------------------------------------------------

// Opening: the backup copy of ConstantsList is taken (marks cleared), the sort column is 1 and the
// direction ascending.
void BeginConstantsWindow();
// A click on header column 0 (name), 1 (description), 2 (value) or 3 (units of the current unit
// system): the same column as the last sort reverses the direction, another column sorts ascending.
// Texts compare upper-cased and cut to 30 characters, values as numbers; equal keys keep their order.
// When the order changed, the compiled equations are discarded.
void SortConstantsByColumn(std::int32_t column);
// Done, or Cancel after an addition: ConstantsList := the backup (additions dropped, the order of the
// opening restored; compiled equations are discarded when the order differed).
void RestoreConstantsBackup();
// Paste and Store: the backup is dropped and the list stays as it is.
void DropConstantsBackup();
// Closing: remembers the window size and the widths of columns 0 to 2.
void RememberConstantsWindow(std::int32_t width, std::int32_t height, const std::array<std::int32_t, 3>& widths);

// Writes ConstantsList to the user's own Constants.txt (UserStateFolder); the one in ProgramFolder is
// left as shipped. I/O failures show the I/O-error box and return false.
bool StoreConstants();
bool WriteConstantsFile(const std::string& path, const TConstantsList& list);
// The file text: the header line, then one line per constant (name, description, SI value text, SI
// units, English value text, English units, separated by tabs), CR LF line ends.
std::string ConstantsFileText(const TConstantsList& list);

// ---- The Add New Constant dialog -----------------------------------------------------------------

// The fields of the dialog as typed.
struct TNewConstantFields {
  std::string Name, Description;
  std::string SIValue, SIUnits;
  std::string EngValue, EngUnits;
};

// Which field a failure belongs to (the dialog selects and focuses it).
enum class TConstantField { None, Name, SIValue, EngValue, SIUnits, EngUnits };

// The value rules of the dialog (its Convert button and OK): ErrorNumber := 0; the value fields are
// trimmed and must be numbers (else message 2 with the text, field returned); empty means no value. Unit
// fields are trimmed; units for one system only give message 495. One value alone is converted to the
// other system through the unit conversion (its text in exponential form with 6 digits); two values that
// disagree by more than 0.1 % after conversion ask message 494 (Yes/No) and any answer but Yes refuses
// them. A failed conversion shows its message. Every failure is shown in a warning box and returns false
// (the dialog stays open; ErrorNumber is 0 again); with no value at all both stay empty (NoValue). On
// success the fields hold the resulting texts and the record receives both values, texts and units.
bool ApplyConstantConvert(TNewConstantFields& fields, TConstantRecord& record, TConstantField& badField);
// OK of the dialog: the left-trimmed name must not be empty (returns false, field Name, no message),
// must end with "#" and begin with a letter A to Z (message 492) and must not be in use (message 493);
// then the value rules. On success the new record (name, description cut to 255 characters, values,
// texts, units) is returned in record.
bool AcceptNewConstant(TNewConstantFields& fields, TConstantRecord& record, TConstantField& badField);
// Whether Convert is enabled: exactly one of the two value fields is empty (after trimming).
bool ConvertEnabled(const TNewConstantFields& fields);

}  // namespace qor
