// The information record of a distributable program: the startup message, where the appended pieces lie
// in the program file, up to five embedded problems with their menu texts, help files and options, and the
// About box's lines. The builder (files/distributable.h) writes it; a distributable program reads it at
// start-up and keeps it for the whole run (DistributableInfo below).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

inline constexpr std::size_t StandAloneInfoSize = 6729;
inline constexpr std::int16_t StandAloneInfoVersion = 3;
inline constexpr std::size_t MaxEmbeddedFiles = 5;
inline constexpr std::size_t EmbeddedSlots = 6;
inline constexpr std::size_t StandAloneOptionCount = 9;

// The per-file options (1-based option numbers).
enum TStandAloneOption : std::int32_t {
  OptionEquationsVisible = 1,
  OptionEquationsReadOnly = 2,
  OptionFormattedVisible = 3,
  OptionDiagramForemost = 4,
  OptionMaximizeWindows = 5,
  OptionTableMenu = 6,
  OptionPlotMenu = 7,
  OptionLookupTable = 8,
  OptionFitDiagrams = 9,
};

struct TStandAloneInfo {
  std::int16_t InfoVersion = StandAloneInfoVersion;
  bool ShowStartupMsg = false;
  std::string StartupText;  // at most 1,023 characters (a zero ends it in the record)
  std::int32_t ProgramSize = 0;
  std::int32_t UnitsOffset = 0;
  std::int32_t DefaultsOffset = 0;
  std::int16_t FileCount = 0;
  // Slots 1..6 are entries 0..5; slot 6 stays empty.
  std::array<std::string, EmbeddedSlots> EmbeddedName, EmbeddedMenuText, EmbeddedHelp;
  std::array<std::int32_t, EmbeddedSlots> EmbeddedOffset{};
  // FileOptions[k - 1][n - 1]: option k of file n.
  std::array<std::array<bool, EmbeddedSlots>, StandAloneOptionCount> FileOptions{};
  std::array<std::string, 3> SplashLines;
  bool ForceUS = false;

  bool Option(std::int32_t k, std::int32_t n) const {
    return k >= 1 && k <= static_cast<std::int32_t>(StandAloneOptionCount) && n >= 1 &&
           n <= static_cast<std::int32_t>(EmbeddedSlots) &&
           FileOptions[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(n - 1)];
  }
};

// ---- The program-wide state of a distributable program (with DistributableMode of core/program_settings.h) ----
// The information record read at start-up from the program's own file, that file, and the number (1..5)
// of the embedded problem in use.
inline TStandAloneInfo DistributableInfo;
inline std::string DistributableProgramFile;
inline std::int16_t DistributableFileIndex = 1;
// The program file whose end the start-up looks at for an appended block (empty: the running program's
// own file). Tests point it at a program they built.
inline std::string StartProgramFile;

}  // namespace qor
