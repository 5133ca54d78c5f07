// Settings records shared by the engine: unit system, stop criteria, preferences and integration
// settings, with their program-wide instances and stored default copies. The defaults file and the
// problem files store them field by field in their fixed byte layouts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/extended.h"

namespace qor {

// Unit system (32 bytes when stored).
struct TUnitSettings {
  std::uint8_t UnitSystem = 0;       // 0 SI, 1 English (also the value column of named constants)
  std::uint8_t MolarUnits = 0;       // values per mole instead of per unit mass
  std::uint8_t TemperatureUnit = 0;  // 0 C or F, 1 K or R
  std::uint8_t PressureUnit = 0;     // 0 kPa or psia, 1 bar or atm, 2 Pa, 3 MPa (2 and 3 only in SI)
  std::uint8_t AngleUnit = 0;        // 0 degrees, 1 radians
  std::uint8_t EnergyUnit = 1;       // 0 J, 1 kJ (SI only)
  Extended AngleFactor = 3.14159265358979323846264338327950288L / 180.0L;  // radians per angle unit
  std::array<std::int16_t, 8> Reserved{};
  friend bool operator==(const TUnitSettings&, const TUnitSettings&) = default;
};

// Stop criteria of the solver (28 bytes when stored).
struct TStopCriteria {
  Extended MaxResidual = 1E-6L;     // relative residual below which a block has converged
  Extended MaxChange = 1E-9L;       // largest change of a variable below which a block has converged
  std::int32_t MaxIterations = 250;
  std::int32_t MaxElapsedTime = 3600;  // seconds
  friend bool operator==(const TStopCriteria&, const TStopCriteria&) = default;
};

// Integration settings (55 bytes when stored).
struct TIntegrationSettings {
  std::int32_t StepCheckInterval = 5;
  Extended MinStepFraction = 0.0005L;
  Extended MaxStepFraction = 0.02L;
  Extended ReduceStepError = 0.001L;
  Extended IncreaseStepError = 1E-5L;
  Extended FixedStepFraction = -0.004L;  // negative while the variable step is selected
  std::uint8_t UseRichardson = 1;
  friend bool operator==(const TIntegrationSettings&, const TIntegrationSettings&) = default;
};

// Preferences: a 254-byte block stored whole; the fields the engine reads have named accessors at their
// byte offsets so that the stored form stays exact.
struct TPreferences {
  static constexpr std::size_t Size = 254;
  std::array<std::uint8_t, Size> Bytes{};

  std::uint8_t Byte(std::size_t offset) const { return Bytes[offset]; }
  void SetByte(std::size_t offset, std::uint8_t v) { Bytes[offset] = v; }
  std::int16_t Word(std::size_t offset) const {
    std::int16_t v;
    std::memcpy(&v, &Bytes[offset], 2);
    return v;
  }
  void SetWord(std::size_t offset, std::int16_t v) { std::memcpy(&Bytes[offset], &v, 2); }

  // Named flags (byte offsets in the stored block).
  static constexpr std::size_t OffBlueEquationText = 1;
  static constexpr std::size_t OffUseArraysWindow = 14;
  static constexpr std::size_t OffShowRoutineValues = 15;
  static constexpr std::size_t OffTableSumRow = 16;
  static constexpr std::size_t OffDefaultUseRichardson = 18;
  static constexpr std::size_t OffDefaultStepFractions = 84;  // four extended values: min, max, reduce, increase
  static constexpr std::size_t OffHideSpeedbar = 145;
  static constexpr std::size_t OffClipboardCopyFormat = 150;
  static constexpr std::size_t OffDefaultStepCheckInterval = 160;
  static constexpr std::size_t OffAutosaveMinutes = 162;
  static constexpr std::size_t OffRecentFileCount = 31;  // 16-bit: 8 with the recent-file list, 0 without
  static constexpr std::size_t OffDefaultFixedStepFraction = 174;
  static constexpr std::size_t OffDisplaySubscripts = 17;
  static constexpr std::size_t OffComplexMode = 146;
  static constexpr std::size_t OffImaginaryJ = 147;
  static constexpr std::size_t OffCheckUnitsAutomatically = 152;
  static constexpr std::size_t OffWarningsEnabled = 19;

  bool ComplexMode() const { return Bytes[OffComplexMode] != 0; }
  void SetComplexMode(bool on) { Bytes[OffComplexMode] = on ? 1 : 0; }
  bool WarningsEnabled() const { return Bytes[OffWarningsEnabled] != 0; }
  void SetWarningsEnabled(bool on) { Bytes[OffWarningsEnabled] = on ? 1 : 0; }
  // "Place array variables in the Arrays Window".
  bool UseArraysWindow() const { return Bytes[OffUseArraysWindow] != 0; }
  bool AutoCheckUnits() const { return Bytes[OffCheckUnitsAutomatically] != 0; }
  void SetAutoCheckUnits(bool on) { Bytes[OffCheckUnitsAutomatically] = on ? 1 : 0; }

  friend bool operator==(const TPreferences&, const TPreferences&) = default;
};

// Offsets of the preferences block edited by the pages of the Preferences dialog and read by the plot
// model.
namespace prefs {
inline constexpr std::size_t FunctionNameCase = 2, UniformVariableCase = 3, AllowEqualInRoutines = 5,
                             KeywordCase = 6, HideSolutionAfterChange = 7, PrinterFontIndex = 8,
                             PrinterFontSize = 10, PrintLineSpacing = 12, WordWrapEquations = 20,
                             ShowLineBreaks = 21, PrintIndentLines = 22, ScreenFontIndex = 25,
                             ScreenFontSize = 27, PlotWidth = 33, PlotHeight = 35, PlotFonts = 41,
                             ThickBorder = 75, GridLines = 76, GridColor = 78, MajorTickSize = 80,
                             MinorTickSize = 82, CommentColors = 124, TextStyles = 128, CopyInColor = 149,
                             PrintEnteredStyle = 154, PrintCalculatedStyle = 156, CopyResolution = 158,
                             TabWidth = 164;
// The plot font slots: four groups of four int16 (a value per slot, style codes, font indexes, sizes).
inline constexpr std::size_t PlotFontStyles = PlotFonts + 8, PlotFontIndexes = PlotFonts + 16,
                             PlotFontSizes = PlotFonts + 24;
}  // namespace prefs

// The preferences the program starts with before the defaults file is read.
TPreferences InitialPreferences();

// The folders file (QOR.DIR): the three folders of the Preferences' Directories page, one a line, then
// the folders chosen for the outside fluid-property library, one a line. Lines with CR LF.
std::string FolderListText(const std::vector<std::string>& folders, const std::vector<std::string>& fluidLibraryFolders);
// The lines of the file split: the first three stay in folders (padded with empty ones), the non-empty
// ones after them are the fluid-property library's folders.
std::vector<std::string> TakeFluidLibraryFolders(std::vector<std::string>& folders);
// The folders as the Directories page shows them in one line (joined by ";") and read back from it
// (split at ";", blanks around each trimmed, empty ones dropped).
std::string JoinFolders(const std::vector<std::string>& folders);
std::vector<std::string> SplitFolders(const std::string& text);

}  // namespace qor
