// The settings of the program that live from start-up to exit: the separators and character sets of
// the locale, the folders the program reads and may write, the unit system, stop criteria,
// preferences and defaults, the unit definitions, the folders of QOR.DIR and the options the
// preferences set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/units.h"

namespace qor {

// ---- Numbers as text --------------------------------------------------------------------------------------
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
// Character sets of the equation text, adapted to the separators at start-up (core/program_start.h).
// 193 and 192 are the compiler's markers (193 a statement mark, 192 the unary minus).
inline std::string OperatorChars = "\xC1)(,+-=*/\xC0^:";
inline std::string DelimiterChars = " =+-*/^(){},:;[]\xC0\r\"";
inline std::string Delimiters = " =+-*/^(){},:;\xC0\r\"";
inline std::string NumberChars = "0123456789.E+-";
inline std::string DigitChars = "0123456789.";
inline std::string UpperCaseLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The check summary is written in French (the user locale's language is French).
inline bool FrenchLocale = false;
// Separator of complex numbers in polar form (magnitude<angle).
inline char PolarSeparator = '<';

// ---- Folders ----------------------------------------------------------------------------------------------
// Folders searched by FindFileOnPath, in search order, with the letter case they have on disk.
inline std::vector<std::string> SearchPath;
// The folder of the program's own files (data files, help).
inline std::string ProgramFolder;
// Folders of QOR.DIR (line 2, index 1, is the user-library folder).
inline std::vector<std::string> FolderList;

// ---- Settings ---------------------------------------------------------------------------------------------
inline TUnitSettings UnitSettings;
inline TUnitSettings DefaultUnitSettings;
inline TStopCriteria StopCriteria;
inline TStopCriteria DefaultStopCriteria;
inline TPreferences Preferences = InitialPreferences();
inline TPreferences DefaultPreferences = InitialPreferences();
inline TIntegrationSettings IntegrationSettings;
// The program runs as a distributable program.
inline bool DistributableMode = false;

// ---- Defaults file ----------------------------------------------------------------------------------------
// The program folder may be written (stored in QOR.DFT; cleared when a test-open fails).
inline bool ProgramFolderWritable = false;
// Files are opened read-only by default (the program folder cannot be written).
inline bool DefaultFileReadOnly = false;
// The start-up notice the main window shows while the count is above 0 (ids 0..10).
inline std::int16_t StartupNoticeCount = 0;
inline std::array<std::int16_t, 11> StartupNoticeIds{};
// The .DVI file last loaded or saved (at most 128 characters).
inline std::string DefaultVarInfoFileName;
// Folders the user chose for the outside fluid-property library (properties/fluid_library.h): the first
// is the library folder when the fluid text names none; a folder named in the text is used only when it
// is one of these.
inline std::vector<std::string> FluidLibraryFolders;

// ---- Unit definitions -------------------------------------------------------------------------------------
// The unit definitions in file order, read at start-up by ReadUnitsFile and freed by DisposeUnitList.
inline TUnitList UnitList;
// A distributable program's own file and the offset of its units block there; the start-up code sets
// them before ReadUnitsFile when DistributableMode is set.
inline std::string UnitsBlockFile;
inline std::int64_t UnitsBlockOffset = 0;

// ---- Problem files ----------------------------------------------------------------------------------------
// The version this program writes into problem files.
inline const std::string ProgramVersion = "6.546";

// ---- Dialogs ----------------------------------------------------------------------------------------------
// The custom colours of the colour dialog that the table, plot and diagram dialogs share.
inline std::vector<std::string> CustomColors;

// ---- Named constants --------------------------------------------------------------------------------------
// The Constants command of the main menu; cleared at start when Constants.txt is missing.
inline bool ConstantsCommandEnabled = true;

// ---- Built-in and table-function calls --------------------------------------------------------------------
// The letter of the imaginary unit in complex mode: "i", or "j" with the imaginary-j preference.
inline std::string ImaginaryUnit = "i";

}  // namespace qor
