// The substance table and the property-function table. Property functions name their substance by text;
// the substance table maps the name to a row, which selects the property-object class, the help topic
// and, for a user property file (.MHE real fluid, .IDG ideal gas), the data file. Rows 1 to 78 are built
// in; the user files found in the user-library folders at start-up follow them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/function_table.h"

namespace qor {

// One row of the substance table.
struct TSubstanceInfo {
  std::string Name;       // as typed in equations; at most 30 characters
  std::string UpperName;  // lookup and sort key
  // 0 placeholder (row 0), 1 ideal gas, 2 real fluid, -2 real fluid whose reference state can be
  // changed, 3 moist air.
  std::int32_t Kind = 0;
  std::int32_t Rank = 0;   // position in the order of upper-case names (1 = first); row 0 keeps 0
  std::string FilePath;    // full path of a user property file; empty for built-in rows
  void* LoadedData = nullptr;  // data read from the user file on first use (owned by the property routines)
  // Built-in rows: the help topic of the substance. A user file with a description: minus its line
  // number in FluidInfoFiles. Else 0.
  std::int32_t HelpContext = 0;
  std::uint8_t ReferenceState = 0;  // reference-state code set by $REFERENCE; 0 at start
  Extended EnthalpyOffset = 0;      // added to enthalpies for the chosen reference state
  Extended EntropyOffset = 0;       // likewise for entropies
};

inline constexpr std::size_t SubstanceNameLength = 30;
// The block holds rows 0 to 139, allocated once; rows never move.
inline constexpr int SubstanceTableRows = 140;
inline constexpr int BuiltInSubstanceCount = 78;
inline constexpr int PropertyFunctionCount = 28;

// ---- Program-wide state (built once at start-up by BuildSubstanceTable) ------------------------------
inline std::array<TSubstanceInfo, SubstanceTableRows> SubstanceTable;
// Number of the last row in use: 78 after the built-in rows.
inline std::int32_t SubstanceCount = 0;
// Descriptions of the user property files, in registration order (line k is help entry -k).
inline std::vector<std::string> FluidInfoFiles;
// Entries 1..28; the Usage field holds the quantity kind of the result as decimal text ("-1" none).
// Entry 0 is not used.
inline std::array<TFunctionInfo, PropertyFunctionCount + 1> PropertyFunctionTable;

// Builds the substance table (built-in rows, then the user property files of userLibraryFolder and of
// ProgramFolder/USERLIB, then the ranks) and the property-function table. userLibraryFolder is line 2 of
// the folder list; empty for none.
void BuildSubstanceTable(const std::string& userLibraryFolder = {});

// Walks the user-library folder and then ProgramFolder/USERLIB for .MHE and .IDG files (letter case of
// the extension ignored): counts them into count when countOnly is set, else registers each with
// RegisterPropertyFile and shows a failure's message. Holding Ctrl while registering skips them all.
void RegisterUserPropertyFiles(bool countOnly, std::int16_t& count, const std::string& userLibraryFolder);

// Adds the user property file at path as row SubstanceCount + 1. Failures leave the table unchanged
// and set ErrorNumber: 375 when the block is full, 355 when the file cannot be read or holds no name,
// 651 when its name is already in use (letter case ignored).
void RegisterPropertyFile(const std::string& path);

// Sorts rows 1..SubstanceCount by upper-case name (character-code order) and stores each row's position
// as its rank.
void RankSubstances();

// The row 1..SubstanceCount whose upper-case name equals upperName, or 0 when none.
int FindSubstanceRow(const std::string& upperName);

}  // namespace qor
