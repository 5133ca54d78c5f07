// The engine side of the unit system and variable information settings.
#include "commands/settings_changes.h"

#include <algorithm>
#include <cmath>

#include "core/display_helpers.h"
#include "core/extended.h"
#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/number_text.h"
#include "core/problem_reset.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "driver/window_services.h"
#include "files/defaults_file.h"
#include "files/var_info_file.h"
#include "tables/arrays_table.h"
#include "tables/table_model.h"

namespace qor::commands {

// ---- Unit system ----------------------------------------------------------------------------------

void SetUnitSystem(TUnitSettings& settings, std::uint8_t system) {
  // Any nonzero code counts as English, so the stored value is 0 or 1 and the tests for 1
  // elsewhere hold.
  settings.UnitSystem = system == 0 ? 0 : 1;
  // Only the step to English remaps the pressure code: MPa (3) becomes atm (1) and Pa (2) becomes
  // psia (0). Going to SI leaves the code as it is, so atm (1) then reads as bar and psia (0) as
  // kPa.
  if (settings.UnitSystem == 1)
    settings.PressureUnit = (settings.PressureUnit == 1 || settings.PressureUnit == 3) ? 1 : 0;
}

void SetAngleUnit(TUnitSettings& settings, std::uint8_t unit) {
  settings.AngleUnit = unit == 0 ? 0 : 1;
  settings.AngleFactor = settings.AngleUnit == 0 ? 3.14159265358979323846264338327950288L / 180.0L : 1.0L;
}

// The words stand in a fixed order: temperature, pressure, basis, angle and, under SI only,
// energy. English has no energy word because CommitUnitSettings holds it at kJ.
std::string UnitsMacroLine(const TUnitSettings& s) {
  std::string line = "UNITS ";
  const std::string basis = s.MolarUnits != 0 ? "MOLAR " : "MASS ";
  const std::string angle = s.AngleUnit != 0 ? "RAD " : "DEG ";
  if (s.UnitSystem == 1) {
    line += s.TemperatureUnit != 0 ? "R " : "F ";
    line += s.PressureUnit == 1 ? "atm " : "psia ";
    line += basis + angle;
  } else {
    line += s.TemperatureUnit != 0 ? "K " : "C ";
    static const char* const pressure[] = {"kPa ", "bar ", "Pa ", "MPa "};
    // A code above 3 is read as 3, which keeps the index inside the four names.
    line += pressure[std::min<std::uint8_t>(s.PressureUnit, 3)];
    line += basis + angle;
    line += s.EnergyUnit != 0 ? "KJ " : "J ";
  }
  return line;
}

void CommitUnitSettings() {
  ProblemUnchanged = false;
  // This must come before the line is recorded and stays in force afterwards: a later change to SI
  // starts from kJ.
  if (UnitSettings.UnitSystem == 1) UnitSettings.EnergyUnit = 1;
  SolutionCurrent = false;
  ClearCompiledEquations();
  if (RecordingMacro) RecordMacroLine(UnitsMacroLine(UnitSettings));
}

// The defaults in memory are replaced before the file is written, and a failed write does not put
// them back here.
bool StoreUnitSettingsAsDefaults() {
  DefaultUnitSettings = UnitSettings;
  return WriteDefaultsFile();
}

// ---- Stop criteria and integration steps --------------------------------------------------------

namespace {

int RoundedSteps(Extended fraction, int whenZero) {
  if (fraction == 0) return whenZero;
  return static_cast<int>(std::llround(1.0L / std::fabs(fraction)));
}

// Accepts an optional sign followed by digits alone, so "2.5" and "1E3" are refused. The caller's
// value is written only on success.
bool IntegerOf(const std::string& text, std::int32_t& value) {
  const std::string t = TrimBlanks(text);
  if (t.empty()) return false;
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    // Tested after each digit, so the sum cannot overflow however long the text is. The bound is
    // the same for both signs, which makes -2147483647 the lowest value taken.
    if (v > 2147483647LL) return false;
  }
  value = static_cast<std::int32_t>(t[0] == '-' ? -v : v);
  return true;
}

// Converts into a local first, so a text that fails leaves the caller's value alone.
bool NumberOf(const std::string& text, Extended& value) {
  Extended v = 0;
  if (!StrToRealOK(TrimBlanks(text), v)) return false;
  value = v;
  return true;
}

}  // namespace

namespace {

// " 1.0E-0006": sign or blank, two significant digits, a signed four-digit exponent.
std::string TwoDigitExponential(Extended value) {
  std::string text(1, value < 0 ? '-' : ' ');
  Extended magnitude = std::fabs(value);
  int exponent = 0;
  long long digits = 0;
  // Zero and infinity skip the scaling and come out as " 0.0E+0000"; the logarithm of zero would
  // give no usable exponent.
  if (magnitude > 0 && std::isfinite(magnitude)) {
    exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    // Scales the value to a two-digit whole number: 0.000001 has exponent -6 and digits 10,
    // printed as 1.0.
    digits = std::llround(magnitude / std::pow(10.0L, exponent) * 10);
    // Rounding can carry into a third digit: 0.00996 has exponent -3 and 99.6 rounds to 100, so it
    // becomes digits 10 with exponent -2, " 1.0E-0002".
    if (digits >= 100) {
      digits = std::llround(static_cast<Extended>(digits) / 10);
      ++exponent;
    }
    // The opposite case, where the logarithm was rounded up to the next whole exponent and only
    // one digit is left.
    if (digits < 10) {
      digits *= 10;
      --exponent;
    }
  }
  text += std::to_string(digits / 10) + "." + std::to_string(digits % 10) + "E" + (exponent < 0 ? "-" : "+");
  const std::string power = std::to_string(std::abs(exponent));
  // Pads the exponent to at least four digits; a longer one is kept whole.
  text += std::string(power.size() < 4 ? 4 - power.size() : 0, '0') + power;
  return text;
}

}  // namespace

std::string StopCriteriaMacroLine(const TStopCriteria& criteria) {
  return "StopCrit  It=" + std::to_string(criteria.MaxIterations) + "  Time=" + std::to_string(criteria.MaxElapsedTime) +
         "  Res=" + TwoDigitExponential(criteria.MaxResidual) + "  Var=" + TwoDigitExponential(criteria.MaxChange);
}

// The conditions are written as negated comparisons so that a NaN, for which every comparison is
// false, is refused as well. An item other than the four names yields an empty text, the same as a
// value that holds.
std::string StopCriterionOutOfRange(const char* item, long double value) {
  const std::string name(item);
  if (name == "IT" && !(value >= 1)) return "the number of iterations is a whole number of 1 or more";
  if (name == "TIME" && !(value >= 1)) return "the elapsed time is a whole number of seconds, 1 or more";
  if (name == "RES" && !(value > 0 && std::isfinite(value))) return "the relative residual is a number above 0";
  if (name == "VAR" && !(value >= 0 && std::isfinite(value))) return "the change in variables is a number of 0 or more";
  return {};
}

TToleranceEntries ToleranceEntriesOf(const TStopCriteria& criteria, const TIntegrationSettings& integration) {
  TToleranceEntries e;
  e.Iterations = std::to_string(criteria.MaxIterations);
  e.ElapsedTime = std::to_string(criteria.MaxElapsedTime);
  e.Residual = TrimBlanks(LimitText(criteria.MaxResidual));
  e.Change = TrimBlanks(LimitText(criteria.MaxChange));
  // Settings with fewer than two fixed steps are shown as 2, and so is a fraction of 0.
  e.FixedSteps = std::max(2, RoundedSteps(integration.FixedStepFraction, 2));
  // Step size and step count are reciprocal, so the largest step gives the fewest steps: a
  // MaxStepFraction of 0.02 shows 50 as MinSteps, and a MinStepFraction of 0.0005 shows 2000 as
  // MaxSteps.
  e.MinSteps = std::max(5, RoundedSteps(integration.MaxStepFraction, 5));
  e.MaxSteps = integration.MinStepFraction == 0 ? e.MinSteps : RoundedSteps(integration.MinStepFraction, e.MinSteps);
  // Keeps the pair in order: with MinSteps 50, a MinStepFraction of 0.05 would give 20 and is
  // shown as 100.
  if (e.MaxSteps < e.MinSteps) e.MaxSteps = 2 * e.MinSteps;
  std::string text;
  FormatNumber(text, TNumberFormat{StyleExponential, 0}, integration.ReduceStepError);
  e.ReduceError = TrimBlanks(text);
  FormatNumber(text, TNumberFormat{StyleExponential, 0}, integration.IncreaseStepError);
  e.IncreaseError = TrimBlanks(text);
  e.Interval = integration.StepCheckInterval;
  e.Richardson = integration.UseRichardson != 0;
  // The sign of the fixed-step fraction carries the mode: above 0 means fixed steps, while 0 or a
  // negative value means variable steps. TakeToleranceEntries writes the same convention.
  e.VariableStep = !(integration.FixedStepFraction > 0);
  return e;
}

int TakeToleranceEntries(const TToleranceEntries& e) {
  // a value out of range is refused as one that does not convert: the next solve would fail on it
  std::int32_t whole = 0;
  Extended number = 0;
  // The range is tested only once the text has converted, and each setting is stored before the
  // next entry is read. That is why a failure further down leaves the earlier entries in force.
  if (!IntegerOf(e.Iterations, whole) || !StopCriterionOutOfRange("IT", whole).empty()) return 0;
  StopCriteria.MaxIterations = whole;
  if (!NumberOf(e.Residual, number) || !StopCriterionOutOfRange("RES", number).empty()) return 1;
  StopCriteria.MaxResidual = number;
  if (!NumberOf(e.Change, number) || !StopCriterionOutOfRange("VAR", number).empty()) return 2;
  StopCriteria.MaxChange = number;
  if (!IntegerOf(e.ElapsedTime, whole) || !StopCriterionOutOfRange("TIME", whole).empty()) return 3;
  StopCriteria.MaxElapsedTime = whole;
  TIntegrationSettings& s = IntegrationSettings;
  // The lower bound of 1 avoids a division by zero. The fraction is stored positive here, which
  // stands for fixed steps until the variable-step branch turns the sign.
  s.FixedStepFraction = 1.0L / std::max(1, e.FixedSteps);
  s.UseRichardson = e.Richardson ? 1 : 0;
  s.StepCheckInterval = e.Interval;
  if (e.VariableStep) {
    // Negating marks variable steps yet keeps the count: 250 steps are stored as -0.004, and
    // ToleranceEntriesOf shows 250 again. With fixed steps this branch is skipped and the
    // variable-step limits keep their former values.
    s.FixedStepFraction = -s.FixedStepFraction;
    s.MaxStepFraction = 1.0L / std::max(1, e.MinSteps);
    s.MinStepFraction = 1.0L / std::max(1, e.MaxSteps);
    Extended v = 0;
    // Unlike the stop criteria, an error bound that does not convert or is not above 0 is passed
    // over: the old bound stays and the call still returns -1.
    if (NumberOf(e.ReduceError, v) && v > 0) s.ReduceStepError = v;
    if (NumberOf(e.IncreaseError, v) && v > 0) s.IncreaseStepError = v;
  }
  return -1;
}

bool StoreTolerancesAsDefaults() {
  DefaultStopCriteria = StopCriteria;
  const TIntegrationSettings& s = IntegrationSettings;
  DefaultPreferences.SetByte(TPreferences::OffDefaultUseRichardson, s.UseRichardson);
  // The order is the layout of the block: each fraction takes ten bytes, so the third one starts
  // at offset 20 of the group. Reordering this list would change which default each value becomes.
  const Extended fractions[] = {s.MinStepFraction, s.MaxStepFraction, s.ReduceStepError, s.IncreaseStepError};
  for (std::size_t i = 0; i < 4; ++i)
    WriteExtended10(fractions[i], &DefaultPreferences.Bytes[TPreferences::OffDefaultStepFractions + 10 * i]);
  DefaultPreferences.SetWord(TPreferences::OffDefaultStepCheckInterval, static_cast<std::int16_t>(s.StepCheckInterval));
  WriteExtended10(s.FixedStepFraction, &DefaultPreferences.Bytes[TPreferences::OffDefaultFixedStepFraction]);
  return WriteDefaultsFile();
}

// ---- Preferences ---------------------------------------------------------------------------------

TPreferenceOptions PreferenceOptionsOf(const TPreferences& p) {
  TPreferenceOptions o;
  const int minutes = p.Word(TPreferences::OffAutosaveMinutes);
  // An interval outside 0..999 in the block reads as 0, the same rule SetPreferenceOptions applies
  // when writing.
  o.AutosaveMinutes = minutes >= 0 && minutes <= 999 ? minutes : 0;
  o.RecentFiles = p.Word(TPreferences::OffRecentFileCount) > 0;
  o.Warnings = p.WarningsEnabled();
  o.Subscripts = p.Byte(TPreferences::OffDisplaySubscripts) != 0;
  o.AutoCheckUnits = p.AutoCheckUnits();
  return o;
}

void SetPreferenceOptions(TPreferences& p, const TPreferenceOptions& o) {
  const int minutes = o.AutosaveMinutes >= 0 && o.AutosaveMinutes <= 999 ? o.AutosaveMinutes : 0;
  p.SetWord(TPreferences::OffAutosaveMinutes, static_cast<std::int16_t>(minutes));
  // The switch is stored as a file count, 8 or 0; PreferenceOptionsOf takes any count above 0 as
  // on.
  p.SetWord(TPreferences::OffRecentFileCount, o.RecentFiles ? 8 : 0);
  p.SetWarningsEnabled(o.Warnings);
  p.SetByte(TPreferences::OffDisplaySubscripts, o.Subscripts ? 1 : 0);
  p.SetAutoCheckUnits(o.AutoCheckUnits);
}

// The whole block is copied, not only the fields that SetPreferenceOptions writes.
bool StorePreferencesAsDefaults() {
  DefaultPreferences = Preferences;
  return WriteDefaultsFile();
}

namespace {

// A length given in inches as the Preferences fields show it: two decimals, in centimetres under SI units.
std::string LengthText(double inches, bool si) {
  std::string text;
  FormatNumber(text, TNumberFormat{StyleFixed, 2}, si ? inches * 2.54 : inches);
  return TrimBlanks(text);
}

}  // namespace

// At 96 pixels per inch, 840 pixels are 8.75 inches of screen, and dividing by 0.875 shows
// "10.00", or "25.40" in centimetres. A resolution below 1 is read as 1 to avoid dividing by zero.
std::string PlotSizeText(int pixels, int pixelsPerInch, bool si) {
  return LengthText(pixels / static_cast<double>(std::max(1, pixelsPerInch)) / 0.875, si);
}

bool PlotSizeOf(const std::string& text, int pixelsPerInch, bool si, int& pixels) {
  Extended value = 0;
  if (!NumberOf(text, value) || !std::isfinite(static_cast<double>(value))) return false;
  // The inverse of PlotSizeText: 10 inches at 96 pixels per inch give 10 * 96 * 0.875 = 840
  // pixels.
  const long double exact = value * pixelsPerInch * 0.875L * (si ? 0.3937007874L : 1.0L);
  // Rounding a value that does not fit the integer type has no defined result, so the size is
  // bounded roughly before it is rounded and checked exactly.
  if (!(exact > -1e9L && exact < 1e9L)) return false;
  const long long rounded = std::llround(exact);
  if (rounded < 50 || rounded > 32000) return false;
  pixels = static_cast<int>(rounded);
  return true;
}

// At 96 pixels per inch the two defaults show as round figures: 1900 gives 0.50 cm and 1920 gives
// 0.20 inches.
int TabWidthOrDefault(int stored, bool si) { return stored != 0 ? stored : (si ? 1900 : 1920); }

// Expects a width already passed through TabWidthOrDefault, since a stored 0 would show as "0.00".
std::string TabWidthText(int hundredths, int pixelsPerInch, bool si) {
  return LengthText(hundredths / static_cast<double>(std::max(1, pixelsPerInch)) / 100.0, si);
}

bool TabWidthOf(const std::string& text, int pixelsPerInch, bool si, int& hundredths) {
  Extended value = 0;
  if (!NumberOf(text, value) || !(value > 0)) return false;
  // Pixels per inch times 100 gives hundredths of a pixel: 0.2 inches at 96 is 1920, and 0.5 cm is
  // 4800 / 2.54, kept as 1890.
  long double exact = value * 100.0L * pixelsPerInch;
  if (si) exact /= 2.54L;
  // The block keeps the width in a 16-bit field.
  if (!(exact >= 1 && exact <= 32767)) return false;
  hundredths = static_cast<int>(std::llround(exact));
  return true;
}

int SpunPlotSize(int pixels, int direction, bool height) {
  // Any direction that is not above 0 counts as down. A size outside the limits is pulled to the
  // nearest one.
  return std::clamp(pixels + (direction > 0 ? 1 : -1), height ? 50 : 1, 32000);
}

bool SpunTabWidth(const std::string& shown, int direction, std::string& text) {
  Extended value = 0;
  // The limit of a million keeps ten times the value well inside the range that can be rounded to
  // an integer.
  if (!NumberOf(shown, value) || !std::isfinite(static_cast<double>(value)) || std::fabs(static_cast<double>(value)) > 1e6)
    return false;
  // Rounding comes before the step, so a shown 0.26 counts as 0.3 and spins to "0.40" or "0.20".
  // At 0.1 a step down stays at "0.10".
  const long double tenths = std::llround(value * 10.0L) / 10.0L;
  const long double spun = direction > 0 ? tenths + 0.1L : std::max(tenths - 0.1L, 0.1L);
  FormatNumber(text, TNumberFormat{StyleFixed, 2}, spun);
  text = TrimBlanks(text);
  return true;
}

TPlotFontChoice PlotFontOf(const TPreferences& p) {
  TPlotFontChoice f;
  bool underline = false;
  // The unpacking also yields an underline flag, which the choice has no field for; SetPlotFont
  // writes it back as off.
  UnpackFontStyle(p.Word(prefs::PlotFontStyles + 2), f.Bold, f.Italic, underline);
  f.FontIndex = std::clamp<int>(p.Word(prefs::PlotFontIndexes + 2), 0, 7);
  f.Size = p.Word(prefs::PlotFontSizes + 2);
  // A size outside 4..128 is replaced by 10 rather than moved to the nearest limit, while the font
  // index is clamped.
  if (f.Size < 4 || f.Size > 128) f.Size = 10;
  return f;
}

void SetPlotFont(TPreferences& p, const TPlotFontChoice& f) {
  const auto style = static_cast<std::int16_t>(PackFontStyle(f.Bold, f.Italic, false));
  // The slots are 16-bit words, hence the stride of 2. Writing all four gives up any differences
  // between them, and the values are stored without a range check.
  for (std::size_t slot = 0; slot < 4; ++slot) {
    p.SetWord(prefs::PlotFontStyles + 2 * slot, style);
    p.SetWord(prefs::PlotFontIndexes + 2 * slot, static_cast<std::int16_t>(f.FontIndex));
    p.SetWord(prefs::PlotFontSizes + 2 * slot, static_cast<std::int16_t>(f.Size));
  }
}

void ApplyComplexPreferences(const TPreferences& p) {
  const std::int32_t mode = p.ComplexMode() ? 1 : 0;
  // Acts only on a real change of mode, so applying unchanged preferences keeps the compiled
  // equations and the current solution. Without a main module only the letter below is set.
  if (MainModule != nullptr && MainModule->ComplexMode != mode) {
    // The equations were translated in the other mode (x_r and x_i in place of x): none of them may be
    // reused, and the next command that needs the variables compiles again.
    ClearCompiledEquations();
    MainModule->ComplexMode = mode;
    SolutionCurrent = false;
  }
  ImaginaryUnit = p.Byte(TPreferences::OffImaginaryJ) != 0 ? "j" : "i";
}

void ApplyTablePreferences(const TPreferences& before) {
  const bool sumRow = Preferences.Byte(TPreferences::OffTableSumRow) != 0;
  // Compared with the earlier block, so applying the preferences again does no work while the
  // option is the same.
  if (sumRow != (before.Byte(TPreferences::OffTableSumRow) != 0)) {
    if (TTableForm* form = TableForm(TableParametric); form != nullptr) {
      const std::int32_t shown = sumRow ? 1 : 0;
      // Adds the difference from what the form already shows, so a form that has its row is not
      // given a second one: 12 rows without it become 13. It must run before SumRowShown is
      // overwritten.
      form->GridRowCount += shown - form->SumRowShown;
      form->SumRowShown = shown;
      if (sumRow)
        for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) form->FillSumAvg(c->Number);
      form->Repaint();
    }
  }
  if (before.UseArraysWindow() && !Preferences.UseArraysWindow() && TableForm(TableArrays) != nullptr)
    ReleaseTableForm(TableArrays);
  // Turned on over a current solution: the arrays, which the Solution window now leaves out, go into
  // the Arrays table at once rather than at the next solve.
  if (!before.UseArraysWindow() && Preferences.UseArraysWindow() && SolutionCurrent) BuildArraysTable(UnitOfLastCalculation(), false);
}

// ---- Variable information -------------------------------------------------------------------------

TGuessOrLimitEntry ReadGuessOrLimitEntry(const std::string& text) {
  // The entry starts as Bad, which is what an empty text and a failed number return.
  TGuessOrLimitEntry entry;
  std::string compact;
  for (char c : text)
    if (c != ' ' && c != '\t') compact += c;
  if (compact.empty()) return entry;
  // The first characters decide the kind: a minus, a digit, the decimal separator or INF in any
  // case means a number, anything else a variable name. Blanks and tabs are already gone, so "t 1"
  // becomes the name T1.
  const bool numeric = compact[0] == '-' || DigitChars.find(compact[0]) != std::string::npos ||
                       compact[0] == DecimalSeparator || UpperCase1252(compact.substr(0, 3)) == "INF";
  if (!numeric) {
    entry.Kind = TGuessOrLimitEntry::VariableName;
    entry.Name = UpperCase1252(compact);
    return entry;
  }
  bool ok = false;
  const Extended value = ParseReal(compact, ok);
  if (!ok) return entry;
  entry.Kind = TGuessOrLimitEntry::Number;
  entry.Value = value;
  return entry;
}

std::string LimitText(Extended value) {
  std::string text;
  RealToStr(text, LimitFormat, value);
  return text;
}

namespace {

bool IsArrayElement(const TVariableInfo& v) { return !v.Name.empty() && v.Name.back() == ']'; }

// Cuts the name at its first bracket, so "X[3]" gives "X"; a name without one comes back whole.
std::string ArrayBase(const std::string& upperName) { return upperName.substr(0, upperName.find('[')); }

}  // namespace

std::vector<std::int32_t> VariableInfoRows(TModuleRecord& unit, bool showStrings, bool showArrays) {
  std::vector<std::int32_t> rows;
  std::vector<std::string> bases;
  // Both the sorted list and the variable numbers count from 1. The second condition stops the
  // loop when the list is shorter than its count says.
  for (std::int32_t i = 1; i <= unit.SortedCount && static_cast<std::size_t>(i) < unit.SortedVariables.size(); ++i) {
    const std::int32_t k = unit.SortedVariables[static_cast<std::size_t>(i)];
    const TVariableInfo* v = unit.Variable(k);
    if (v == nullptr || v->Name.empty() || v->Name[0] == '@') continue;
    // Comes before the array test, so the elements of a hidden string array neither show nor
    // register their array name.
    if (v->IsString != 0 && !showStrings) continue;
    if (IsArrayElement(*v)) {
      const std::string base = ArrayBase(v->UpperName.empty() ? UpperCase1252(v->Name) : v->UpperName);
      // The element that comes first in sorted order stands for its array, whatever its index.
      // SpreadArrayChanges takes such a variable as its first element.
      const bool first = std::find(bases.begin(), bases.end(), base) == bases.end();
      if (first) bases.push_back(base);
      if (!first && !showArrays) continue;
    }
    rows.push_back(k);
  }
  return rows;
}

std::vector<TVariableSnapshot> TakeVariableSnapshots() {
  std::vector<TVariableSnapshot> snapshots;
  for (const auto& unit : ModuleList) {
    if (!unit) continue;
    TVariableSnapshot s;
    // The snapshot holds a bare pointer, so it may be used only while the program unit exists.
    s.Unit = unit.get();
    for (std::int32_t k = 1; k <= unit->VariableCount; ++k) {
      const TVariableInfo* v = unit->Variable(k);
      // A missing variable still takes a slot with an empty record; otherwise the following
      // records would no longer sit at index k-1.
      s.Records.push_back(v != nullptr ? *v : TVariableInfo{});
    }
    snapshots.push_back(std::move(s));
  }
  return snapshots;
}

// Records go back by number, so the variables must not have been renumbered since the snapshot.
// Variables beyond the snapshot's length are left as they are.
void RestoreVariableSnapshots(const std::vector<TVariableSnapshot>& snapshots) {
  for (const TVariableSnapshot& s : snapshots)
    for (std::size_t i = 0; i < s.Records.size(); ++i)
      if (TVariableInfo* v = s.Unit->Variable(static_cast<std::int32_t>(i + 1))) *v = s.Records[i];
}

// Call it after the first element has been edited, with a copy of its record from before the edit.
// A variable that is not an array element is left without effect on others.
void SpreadArrayChanges(TModuleRecord& unit, std::int32_t first, const TVariableInfo& before) {
  const TVariableInfo* rep = unit.Variable(first);
  if (rep == nullptr || !IsArrayElement(*rep)) return;
  // The bracket belongs to the prefix so that changes to X[1] do not reach XY[1].
  const std::string prefix = ArrayBase(rep->UpperName.empty() ? UpperCase1252(rep->Name) : rep->UpperName) + "[";
  for (std::int32_t k = 1; k <= unit.VariableCount; ++k) {
    TVariableInfo* v = unit.Variable(k);
    if (v == nullptr || k == first || !IsArrayElement(*v)) continue;
    const std::string upper = v->UpperName.empty() ? UpperCase1252(v->Name) : v->UpperName;
    if (!upper.starts_with(prefix)) continue;
    // Each field is copied only if it changed on the first element. Raising its lower limit from 0
    // to 1 sets 1 on the other elements but leaves their own guesses and units alone.
    if (rep->Guess != before.Guess) v->Guess = rep->Guess;
    if (rep->Lower != before.Lower) v->Lower = rep->Lower;
    if (rep->Upper != before.Upper) v->Upper = rep->Upper;
    if (!(rep->Format == before.Format)) v->Format = rep->Format;
    if (rep->Units != before.Units) {
      v->Units = rep->Units;
      // The units now come from an explicit change, so they no longer count as assigned
      // automatically.
      v->UnitsAutomatic = 0;
    }
    if (rep->DisplayFormatCode != before.DisplayFormatCode) v->DisplayFormatCode = rep->DisplayFormatCode;
  }
}

std::vector<std::string> VarInfoMacroLines(const std::vector<TVariableSnapshot>& snapshots) {
  std::vector<std::string> lines;
  for (const TVariableSnapshot& s : snapshots) {
    TModuleRecord& unit = *s.Unit;
    for (std::int32_t i = 1; i <= unit.SortedCount && static_cast<std::size_t>(i) < unit.SortedVariables.size(); ++i) {
      const std::int32_t k = unit.SortedVariables[static_cast<std::size_t>(i)];
      const TVariableInfo* v = unit.Variable(k);
      // A variable numbered beyond the snapshot has no earlier record to compare with and gets no
      // line.
      if (v == nullptr || k < 1 || static_cast<std::size_t>(k) > s.Records.size()) continue;
      const TVariableInfo& old = s.Records[static_cast<std::size_t>(k - 1)];
      std::string text, number;
      if (v->Guess != old.Guess) {
        // Hidden and string styles describe the display, not the number, so the guess is written
        // in automatic style with the same digits. Other styles write it in the variable's own
        // format.
        if (v->Format.Style == StyleAutomatic || v->Format.Style == StyleHidden || v->Format.Style == StyleString)
          FormatNumber(number, TNumberFormat{StyleAutomatic, v->Format.Digits}, v->Guess);
        else
          RealToStr(number, v->Format, v->Guess);
        text += " GUESS=" + TrimBlanks(number);
      }
      if (v->Lower != old.Lower) text += " LOWER=" + TrimBlanks(LimitText(v->Lower));
      if (v->Upper != old.Upper) text += " UPPER=" + TrimBlanks(LimitText(v->Upper));
      if (!(v->Format == old.Format)) {
        std::string letter;
        switch (v->Format.Style) {
          case StyleExponential: letter = "E"; break;
          case StyleFixed: letter = "F"; break;
          case StyleAutomatic: letter = "A"; break;
          case StyleHidden: letter = "H"; break;
          default: break;
        }
        text += " DISPLAY=" + letter + std::to_string(v->Format.Digits);
      }
      if (v->Units != old.Units) text += " UNITS='" + v->Units + "'";
      // Without a difference there is no line, so an unedited unit adds nothing to the macro.
      if (text.empty()) continue;
      const std::string name = unit.IsMainProgram() ? v->Name : unit.Name + "/" + v->Name;
      lines.push_back("VARINFO  " + name + "  " + text);
    }
  }
  return lines;
}

bool ReadVarInfoIntoUnit(const std::string& name, TModuleRecord& unit) {
  std::vector<TVariableInfo> before;
  // Every record is copied first because the reader changes the unit directly; the copies undo a
  // partly read file.
  for (std::int32_t k = 1; k <= unit.VariableCount; ++k)
    before.push_back(unit.Variable(k) != nullptr ? *unit.Variable(k) : TVariableInfo{});
  // Clears an older error, which would otherwise be taken for a failure of this read and undo it.
  ClearPendingError();
  // what the lookups of the names leave pending counts as well
  LeavePending(ReadVarInfoFile(&unit, name, false, false));
  const TDiagnostic failure = PendingDiagnostic();
  if (failure.MessageId == 0) return true;
  // Nothing of a damaged file is taken.
  for (std::size_t i = 0; i < before.size(); ++i)
    if (TVariableInfo* v = unit.Variable(static_cast<std::int32_t>(i + 1))) *v = before[i];
  if (failure.MessageId == msg::FileNotFound) ClearPendingError();  // already shown by the reader
  ShowPendingError();
  return false;
}

bool WriteVarInfoFileOf(const std::string& name, TModuleRecord& unit, const std::string& problemFile) {
  ClearPendingError();
  if (LeavePending(WriteVarInfoFile(name, unit, problemFile))) return true;
  ShowPendingError();
  return false;
}

// String variables have no limits to check. The limits themselves are inclusive: with 0 and 10 a
// guess of 10 passes and 12 does not. A guess supplied by a variable is not compared, but the
// order of the limits still is.
std::int32_t CheckVariableLimits(const TVariableInfo& v) {
  if (v.IsString != 0) return 0;
  if (v.Lower > v.Upper) return msg::GuessValueNotWithinSpecified;
  if (v.GuessVar == 0 && (v.Guess < v.Lower || v.Guess > v.Upper)) return msg::GuessValueNotWithinSpecified;
  return 0;
}

}  // namespace qor::commands
