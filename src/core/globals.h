// Program-wide state. Everything that lives from start-up to exit and is shared between subsystems is
// declared here, as named variables in namespace qor; the routines that own each group are named beside it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/settings.h"

namespace qor {

// ---- Error state (core/messages.h) ------------------------------------------------------------
// 0 no error; > 0 id of the current error's message; 58 cancelled by the user; 100 the complete text is
// in MessageText; 900 a warning text is in MessageText; < 0 a notice raised inside a calculation.
inline std::int32_t ErrorNumber = 0;
// Texts for the placeholders "%%1" to "%%4"; element n fills "%%n" (element 0 is not used).
// Each holds at most MessageParamLength characters.
inline constexpr std::size_t MessageParamLength = 120;
inline std::array<std::string, 5> MessageParams;
// Free message text (at most 255 characters): the text for ErrorNumber 100 and 900.
inline std::string MessageText;
// Help context of the next message box; > 0 adds a Help button. Every box sets it back to 0.
inline std::int32_t MessageHelpContext = 0;
// Tick count of the last RateLimitedBeep; 0 at start.
inline std::uint32_t LastBeepTime = 0;

// ---- Abort polling (core/numeric.h) -----------------------------------------------------------
inline bool AbortRequested = false;
inline std::uint32_t LastAbortCheck = 0;
inline bool BusyCursorPhase = false;
inline std::uint32_t BusyCursorTime = 0;

// ---- Numbers as text (core/number_text.h) -----------------------------------------------------
// Significant digits of the automatic number style.
inline int AutoFormatDigits = 4;
// The decimal separator of the user's locale, read once at start ("." or ",").
inline char DecimalSeparator = '.';
// Argument separator: "," with the decimal point, ";" with the decimal comma.
inline char ArgumentSeparator = ',';
// Statement separator: ";" with the decimal point, ":" with the decimal comma.
inline char StatementSeparator = ';';
// Decimal separator of the problem file being read or written.
inline char FileDecimalSeparator = '.';

// ---- Memory and small services (core/services.h) ----------------------------------------------
// Allocation-failure indicator of AllocHandle: 0 after a successful allocation.
inline std::int32_t MemoryError = 0;
// Values of string variables; the value of a string variable is the 1-based index of its text here.
// Entry 1 is the placeholder "??", so real texts start at index 2. Entries are never removed.
inline std::vector<std::string> StringValues{"??"};
// Folders searched by FindFileOnPath, upper case, in search order.
inline std::vector<std::string> SearchPath;
// The folder of the program's own files (data files, help).
inline std::string ProgramFolder;

// ---- Settings (core/settings.h) ----------------------------------------------------------------
inline TUnitSettings UnitSettings;
inline TUnitSettings DefaultUnitSettings;
inline TStopCriteria StopCriteria;
inline TStopCriteria DefaultStopCriteria;
inline TPreferences Preferences = InitialPreferences();
inline TPreferences DefaultPreferences = InitialPreferences();
inline TIntegrationSettings IntegrationSettings;
// Property values pass through the unit-system conversion while this is set.
inline bool ConvertPropertyUnits = false;
// The program runs as a distributable program.
inline bool DistributableMode = false;

}  // namespace qor
