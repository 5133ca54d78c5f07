// What the Function Information dialog shows, without the dialog: the five categories of what an
// equation can call (math functions, property functions with their substances, routines of equation
// libraries, external routines, solid/liquid property files), the lines and trees of each, and the
// example call that the dialog pastes into the Equations window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor::commands {

enum TFunctionInfoCategory {
  InfoMathFunctions = 1,
  InfoFluidProperties = 2,
  InfoLibraryRoutines = 3,
  InfoExternalRoutines = 4,
  InfoSolidLiquid = 5
};

// One line of a list: its text and the item it stands for (a table position, a substance row).
struct TInfoLine {
  std::string Text;
  int Number = 0;
};

// One node of the routine tree: a library file (Number 0, or minus the index of its help entry) with
// the routines under it, or a routine (its number, see LibraryRoutineTree and ExternalRoutineTree).
struct TInfoNode {
  std::string Text;
  int Number = 0;
  std::vector<TInfoNode> Children;
};

// The units shown with the property function at position (1..28) in the current unit settings.
std::string PropFuncUnits(int position);

// Category 1: the names of the built-in functions, sorted, each with its table position.
std::vector<TInfoLine> MathFunctionLines();
// Category 2: each property function as "NAME [units]" (sorted) with its position, and the substances
// (sorted) with their rows.
std::vector<TInfoLine> PropertyFunctionLines();
std::vector<TInfoLine> SubstanceLines();

// Whether the categories of library and external routines have anything to show.
bool LibraryRoutinesAvailable();
bool ExternalRoutinesAvailable();
// Whether the category of library routines can be chosen: it shows routines, or Auto Load (which lives
// in it) has libraries to offer: an equation library loaded now or unloaded by Auto Load, or an entry of
// the list of libraries that load at start-up. Without the second part a user who unloads every library
// could never reach Auto Load again to load them.
bool LibraryCategoryAvailable();

// Category 3: the equation libraries loaded (their file names), the public routines under their library
// (number: the routine's position in the routine table) and the public units (number: 300 + position
// in the unit list). Help files of the libraries go to helpFiles (a node's Number -k is entry k - 1).
std::vector<TInfoNode> LibraryRoutineTree(std::vector<std::string>& helpFiles);
// Category 4: the external libraries with their functions (1..n) and procedures (n + position), sorted
// by name, functions before procedures of the same name.
std::vector<TInfoNode> ExternalRoutineTree();

// The example call of a choice (empty for nothing chosen), with "," replaced by the argument separator
// when that is another character.
std::string MathExample(int position);
std::string PropertyExample(int position, int substanceRow);
// What follows the substance name in a call of the property function at position (1..28) for a substance
// of kind (1 ideal gas, 2 or -2 real fluid, 3 moist air): ")" or the remaining arguments and ")", as the
// message table gives them (the "," not yet replaced); NotApplicableText when the function does not apply.
std::string PropertyArguments(int position, int kind);
// What the Fluid Info button shows for a substance row: its name and kind, the family of equations its
// properties come from, its constants in the units in use (only those the substance has), and the
// example call of every property function that applies to it.
struct TFluidConstant {
  std::string Name;   // "Critical temperature"
  std::string Value;  // the formatted value and its units, "101.1 [C]"
};
struct TFluidInfo {
  std::string Name;
  std::string Kind;   // "Ideal gas", "Real fluid", "Moist air"
  std::string Model;  // the family of its property equations
  bool ReferenceStateChangeable = false;  // the $REFERENCE directive applies to it
  std::string PropertyFile;               // the user property file it comes from, empty when built in
  std::vector<TFluidConstant> Constants;
  std::vector<std::string> Calls;  // in the order of the property functions' names
};
// False for a row outside the substance table.
bool FluidInformation(int substanceRow, TFluidInfo& info);

// The library routine or unit of that number; routineFile becomes its library file.
std::string LibraryExample(int number, std::string& routineFile);
// The external routine of that number (asks the routine for its own example; "no example available" when
// it gives none). Nothing when the routine failed: its message has been shown.
std::optional<std::string> ExternalExample(int number);

// What the Help button of the library and external categories shows for a chosen item: the help file,
// or (a library routine or unit without one) its own help section "{$NAME ...}" of its library file
// (Section set); Title is the window's title, the item's name. File empty: the item has neither.
// Html: the page the program writes itself for a routine it carries (JANAF, VEZUREZ6), shown in place of
// a file.
struct THelpTarget {
  std::string File;
  bool Listing = false;
  bool Section = false;
  std::string Title;
  std::string Html;
  std::string Folder;
};
// Category 3: a unit (number above 300), a routine (1..300) or a library node (minus the index + 1 of its
// entry in helpFiles).
THelpTarget LibraryHelpOf(int number, const std::vector<std::string>& helpFiles);
// The page of a procedure the program carries itself (empty for any other name).
std::string BuiltInProcedureHelp(const std::string& name, const std::string& folder);
// Category 4: the external routine of that number (functions 1..n, then the procedures); a built-in
// procedure without a help file gets the program's own page.
THelpTarget ExternalHelpOf(int number);

// Category 5: the solid/liquid property files of the folder USERLIB/SOLID-LIQUID_PROPS in the program
// folder, listed by its file SOLID-LIQUID_PROPS.TXT.
inline constexpr const char* SolidLiquidListName = "SOLID-LIQUID_PROPS.TXT";
std::string SolidLiquidFolder();
// The list file's path (found whatever the letter case of its name).
std::string SolidLiquidListPath();
// The properties of the list, sorted, one per non-empty line (trimmed): the units in brackets kept up to
// the "]" in SI units, dropped with the blank before them in English units. False when the list cannot
// be read.
bool SolidLiquidPropertyLines(std::vector<TInfoLine>& lines);
// The lookup files (.LKT) of the folder, by name without extension and sorted, that have a column whose
// name begins with the property of the line (its name before the units, upper case, cut before its last
// "_"). A file that cannot be read is passed over.
std::vector<TInfoLine> SolidLiquidFiles(const std::string& line);
// The example call: property name('file', Temperature); NoExampleText without a file.
std::string SolidLiquidExample(const std::string& line, const std::string& file);

// The texts shown when a category has nothing to choose.
inline constexpr const char* NoLibraryFilesText = "There are no QOR library files.";
inline constexpr const char* NoExternalRoutinesText = "There are no external library routines";
inline constexpr const char* NoExampleText = "no example available";
inline constexpr const char* NotApplicableText = "not applicable";
inline constexpr const char* SolidLiquidNotLoadedText =
    "The property data in USERLIB\\SOLID-LIQUID_PROPS directory was not loaded";

}  // namespace qor::commands
