// The engine side of the settings dialogs: the unit system (its SI/English adjustment, the UNITS macro
// line and what a change discards), and the variable information (reading a guess or limit entry,
// putting records back from a snapshot, the VARINFO macro lines of what changed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/problem_model.h"
#include "core/settings.h"

namespace qor::commands {

// ---- Unit system ----

// Sets the unit system (0 SI, 1 English) and adapts the codes that only one system has: English maps
// the pressure codes 1 and 3 to atm (1) and 0 and 2 to psia (0).
void SetUnitSystem(TUnitSettings& settings, std::uint8_t system);
// Degree (0) or radian (1) measure with its angle factor (pi/180 or exactly 1).
void SetAngleUnit(TUnitSettings& settings, std::uint8_t unit);
// "UNITS " and the words of the settings, each followed by one blank ("UNITS K kPa MASS DEG KJ ").
std::string UnitsMacroLine(const TUnitSettings& settings);
// Takes the current unit settings into use: English always keeps kJ, the compiled equations and the
// property caches are discarded, the solution is no longer current, the problem is changed, and the
// UNITS line is recorded while a macro is recorded.
void CommitUnitSettings();
// The current unit settings become the start-up defaults and QOR.DFT is written (its error shown).
bool StoreUnitSettingsAsDefaults();

// ---- Stop criteria and integration steps ----

// The entries of the Tolerances dialog as typed, and its step choices.
struct TToleranceEntries {
  std::string Iterations, Residual, Change, ElapsedTime;
  int FixedSteps = 250, MinSteps = 50, MaxSteps = 2000, Interval = 5;
  std::string ReduceError, IncreaseError;
  bool VariableStep = true;
  bool Richardson = true;
};
// What the dialog shows for the current settings.
TToleranceEntries ToleranceEntriesOf(const TStopCriteria& criteria, const TIntegrationSettings& integration);
// Takes the entries into StopCriteria and IntegrationSettings in the dialog's order; returns -1, or the
// field that does not convert (0 iterations, 1 residuals, 2 change, 3 elapsed time), in which case the
// fields before it keep their new values and nothing after it is taken.
int TakeToleranceEntries(const TToleranceEntries& entries);
// The line the Tolerances dialog records: "StopCrit  It=" iterations "  Time=" seconds "  Res=" residual
// "  Var=" change, the two numbers in exponential form with two digits and a four-digit exponent
// (" 1.0E-0006").
std::string StopCriteriaMacroLine(const TStopCriteria& criteria);
// Where the stop criteria hold: iterations and seconds 1 or more, a relative residual above 0 and a change
// of 0 or more (finite). Empty when they hold, else what is out of range.
std::string StopCriterionOutOfRange(const char* item, long double value);
// The stop criteria and the integration steps become the start-up defaults; QOR.DFT is written.
bool StoreTolerancesAsDefaults();

// ---- Preferences ----

// The options of the Preferences dialog's Options page.
struct TPreferenceOptions {
  int AutosaveMinutes = 0;  // 0: no autosave (0..999)
  bool RecentFiles = false; // the list of the 8 most recent files in the File menu
  bool Warnings = true;
  bool Subscripts = true;   // names with _ shown with subscripts in the results
  bool AutoCheckUnits = true;
};
TPreferenceOptions PreferenceOptionsOf(const TPreferences& preferences);
// Writes the options into the preferences block (an autosave interval outside 0..999 becomes 0).
void SetPreferenceOptions(TPreferences& preferences, const TPreferenceOptions& options);
// The current preferences become the start-up defaults and QOR.DFT is written.
bool StorePreferencesAsDefaults();

// Offsets of the preferences block edited by the other pages of the Preferences dialog (core/settings.h).
namespace prefs = ::qor::prefs;

// Plot sizes are kept in pixels and shown in inches (English) or centimetres (SI): pixels / pixels per
// inch / 0.875, times 2.54 for centimetres, with 2 decimals.
std::string PlotSizeText(int pixels, int pixelsPerInch, bool si);
// A typed plot size in pixels; false for a text that is not a number or a size outside 50..32000.
bool PlotSizeOf(const std::string& text, int pixelsPerInch, bool si, int& pixels);
// The tab width is kept in hundredths of a screen pixel; 0 (not set) stands for 1900 with SI and 1920
// with the English system.
int TabWidthOrDefault(int stored, bool si);
std::string TabWidthText(int hundredths, int pixelsPerInch, bool si);
// A typed tab width; false for a text that is not a positive number or one too wide to keep.
bool TabWidthOf(const std::string& text, int pixelsPerInch, bool si, int& hundredths);
// The spin buttons of the plot size: one pixel up or down, the width within 1..32000, the height within
// 50..32000.
int SpunPlotSize(int pixels, int direction, bool height);
// The spin buttons of the tab width: the shown value rounded to tenths, plus or minus 0.1 (down: at
// least 0.1), as text with 2 decimals; false (text untouched) when the shown text is not a number.
bool SpunTabWidth(const std::string& shown, int direction, std::string& text);
// The plot font of the dialog (the second slot of each group) and the writing of a choice into all four.
struct TPlotFontChoice {
  int FontIndex = 0, Size = 10;
  bool Bold = false, Italic = false;
};
TPlotFontChoice PlotFontOf(const TPreferences& preferences);
void SetPlotFont(TPreferences& preferences, const TPlotFontChoice& font);
// Sets the complex-number mode and the imaginary unit into the program: the main program's complex flag
// and the letter used for the imaginary unit follow the preferences.
void ApplyComplexPreferences(const TPreferences& preferences);
// The open tables after the Preferences changed from `before` to the current block: the Sum-row option
// turned on gives the Parametric table its Sum row at once (filled for every column), turned off takes
// it away; the Arrays-window option turned off releases the Arrays table (its arrays are listed in the
// Solution window again), turned on over a current solution builds it. Each table that changed is
// repainted.
void ApplyTablePreferences(const TPreferences& before);

// ---- Variable information ----

// A guess or limit typed into the Variable Information grid.
struct TGuessOrLimitEntry {
  enum TKind { Number, VariableName, Bad } Kind = Bad;
  Extended Value = 0;  // Number: the value (INF and -INF give the infinities)
  std::string Name;    // VariableName: the upper-case name
};
TGuessOrLimitEntry ReadGuessOrLimitEntry(const std::string& text);

// The limits are shown, written to .VAR files and recorded in exponential format with 4 digits.
inline constexpr TNumberFormat LimitFormat{StyleExponential, 4};
std::string LimitText(Extended value);

// The variables of a unit shown in Variable Information, in sorted order: internal names ("@...") never
// show, string variables only with showStrings, and array elements only as the array's first element
// unless showArrays. The first element of each array gets the array-group number (its position among the
// arrays), every other element 0.
std::vector<std::int32_t> VariableInfoRows(TModuleRecord& unit, bool showStrings, bool showArrays);

// Copies of the variable records of every program unit, to put back on Cancel and compare for VARINFO.
struct TVariableSnapshot {
  TModuleRecord* Unit = nullptr;
  std::vector<TVariableInfo> Records;  // index k-1 holds variable k
};
std::vector<TVariableSnapshot> TakeVariableSnapshots();
void RestoreVariableSnapshots(const std::vector<TVariableSnapshot>& snapshots);

// With the array row collapsed, a change of guess (when allElements), limits, format, units or highlight
// on the array's first element reaches every element of that array.
void SpreadArrayChanges(TModuleRecord& unit, std::int32_t first, const TVariableInfo& before);

// The VARINFO lines of what differs from the snapshots ("VARINFO  X   GUESS=2 UNITS='kPa'"); a variable of
// another unit than the main program is named unit/name.
std::vector<std::string> VarInfoMacroLines(const std::vector<TVariableSnapshot>& snapshots);

// Reads a .VAR file into one unit (the dialog's Open: only variables that equations use). A damaged file
// is reported (naming the file and line) and leaves the unit as it was. False on any error.
bool ReadVarInfoIntoUnit(const std::string& name, TModuleRecord& unit);
// Writes the unit's variables into a .VAR file, merged with the file's other lines; the error is shown.
bool WriteVarInfoFileOf(const std::string& name, TModuleRecord& unit, const std::string& problemFile);

// A record's limits are consistent: the lower limit not above the upper one and the guess (when it is not
// supplied by a variable) within them. Returns 0 or the message number that tells what is wrong.
std::int32_t CheckVariableLimits(const TVariableInfo& v);

}  // namespace qor::commands
