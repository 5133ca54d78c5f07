// The built-in function table: one TFunctionInfo per mathematical, string, table and complex function
// that the compiler recognises by name, with the first-letter index that keeps the search short. The
// property functions use the same record in a table of their own (core/substance_table.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qor {

// One entry of the built-in or the property-function table.
struct TFunctionInfo {
  std::string Name;                // as listed (upper case, except "Duplicate"); at most 15 characters
  std::string UpperName;           // the name in upper case: the compiler compares against it
  std::int32_t ArgumentCount = 0;  // required arguments; 0 without an argument list; -2 indexed SUM/PRODUCT
  std::int32_t HelpContext = 0;    // help topic of the function; 0 = none
  std::uint8_t Opcode = 0;         // function token (195..255); 0 handled by the compiler; 32 table names
  std::int32_t SubCode = 0;        // selects the function within its token's family
  // How the function is written (at most 75 characters). In the property-function table: the quantity
  // kind of the result as decimal text ("-1": no unit conversion).
  std::string Usage;
  // How the LaTeX report sets the name: 0 plain, 1 standard function name, 2 upright text,
  // 3 absolute value, 4 name with a subscript (the part after the underscore).
  std::int32_t FormatClass = 0;

  friend bool operator==(const TFunctionInfo&, const TFunctionInfo&) = default;
};

inline constexpr int FunctionCount = 87;
inline constexpr std::size_t FunctionNameLength = 15;
inline constexpr std::size_t FunctionUsageLength = 75;

// ---- Program-wide state (built once at start-up by BuildFunctionTable) ------------------------------
// Entries 1..87 in table order; entry numbers are stable item identifiers. Entry 0 is not used.
inline std::array<TFunctionInfo, FunctionCount + 1> FunctionTable;
// Indexed by letter - 'A' for "A".."Z" and then "[": the number of the first entry whose upper-case name
// begins with the letter or a later one; 88 (one past the last entry) when none, and 0 after "Z". A name
// starting with letter L is searched from FunctionLetterIndex[L] up to, not including, [L + 1].
inline std::array<std::uint8_t, 27> FunctionLetterIndex{};

// Fills the 87 entries, the letter index, and last of all each entry's upper-case name.
void BuildFunctionTable();

// The entry number of the function whose upper-case name equals upperName (searched within its first
// letter's range), or 0 when there is none.
int FindFunctionEntry(const std::string& upperName);

}  // namespace qor
