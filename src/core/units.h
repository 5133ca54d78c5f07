// Unit definitions: the list of units read from UNITS.TXT (or from the units block of a distributable
// program), the lookup of a unit by name in either search direction, and the text form of a dimension.
// The list itself (UnitList) is program-wide state in core/program_settings.h.
//
// This header holds types and declarations only and includes nothing of the program-wide state, so that
// core/program_settings.h can include it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/extended.h"

namespace qor {

// Base dimensions. Element i of a TDimensionVector holds the exponent of base dimension i + 1.
enum TBaseDimension : int {
  DimLength = 0,       // L  m
  DimMass = 1,         // M  kg
  DimTime = 2,         // T  sec
  DimTemperature = 3,  // D  K (temperature difference)
  DimAngle = 4,        // A  radian (carried, but not compared by the dimension checks)
  DimCharge = 5,       // C  Coulomb
  DimAmount = 6,       // N  kmol
  DimCost = 7,         // $  $
};
inline constexpr int DimensionCount = 8;
// The letters of the base dimensions in index order; also the order in which DimensionText writes them.
inline constexpr char DimensionLetters[DimensionCount + 1] = "LMTDACN$";

// Exponents of the eight base dimensions. Usually whole numbers; a unit raised to 0.5 gives 0.5.
using TDimensionVector = std::array<Extended, DimensionCount>;

// Longest unit name and dimension name kept from the file.
inline constexpr std::size_t UnitNameLength = 40;

// One unit.
struct TUnitDefinition {
  std::string Name;               // as written in the file, letter case kept (at most 40 characters)
  Extended Factor = 1.0L;         // value in SI of one of this unit
  TDimensionVector Exponents{};   // dimension of the unit
  std::string DimensionName;      // the section name, with the blanks that stood before "(" (at most 40)
  friend bool operator==(const TUnitDefinition&, const TUnitDefinition&) = default;
};

// The unit definitions in file order. Names may repeat; which definition a lookup finds depends on the
// search direction: forward finds the first definition of a name (from the head of the list), backward
// the last (from the tail). The list keeps an index of the upper-case names so that a lookup does not
// walk the list; the answer is the same as that walk.
class TUnitList {
 public:
  const std::vector<TUnitDefinition>& Items() const { return items_; }
  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  // The first and the last definition (nullptr when the list is empty).
  const TUnitDefinition* Head() const { return items_.empty() ? nullptr : &items_.front(); }
  const TUnitDefinition* Tail() const { return items_.empty() ? nullptr : &items_.back(); }

  // Appends a definition at the tail.
  void Append(TUnitDefinition unit);
  // Removes every definition.
  void Clear();
  // The definition whose name, converted to upper case, equals upperName exactly: the first one of the
  // list when searching forward, the last one when searching backward; nullptr when there is none.
  const TUnitDefinition* Find(std::string_view upperName, bool backward) const;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct FirstLast {
    std::size_t First, Last;
  };
  std::vector<TUnitDefinition> items_;
  std::unordered_map<std::string, FirstLast, NameHash, std::equal_to<>> index_;
};

// Upper case of a unit name, as the callers of FindUnit form it (UpperCase1252 of core/services.h).
std::string UpperCaseName(std::string_view text);

// Deletes the leading blanks of a text.
void DeleteLeadingBlanks(std::string& text);

// Builds the unit list at start-up: from the units block of the program's own file (UnitsBlockFile at
// UnitsBlockOffset) when DistributableMode is set, else from UNITS.TXT in ProgramFolder.
void ReadUnitsFile();
// Builds the unit list from a units text file (replacing the list). A missing file shows the notice and
// leaves the list empty; a bad line shows message 344 or 345 and ends the reading with the units read so
// far. Returns true when the whole file was read.
bool LoadUnitsFile(const std::string& path);
// Builds a unit list from the text of a units file (no file access; messages as LoadUnitsFile).
bool ReadUnitsText(std::string_view text, TUnitList& list);
// The UNITS.TXT of a folder, found with the letter case of the name ignored; "" when there is none.
std::string FindUnitsFile(const std::string& folder);
// Frees every definition.
void DisposeUnitList();

// Looks a unit up in UnitList: its first definition, or its last with lastDefinition. The name is upper case (leading
// and trailing blanks are ignored). Returns the unit's factor and sets its exponents; on failure returns 1
// with all exponents 0 and sets ErrorNumber 346 (347 when the name holds "*") with help context 182.
// The name DIMENSIONLESS is always found: factor 1, no dimension.
Extended FindUnit(std::string_view upperName, TDimensionVector& exponents, bool lastDefinition = false);

// Text of a dimension vector, for example "(L-M/T^2)"; "()" for no dimension.
std::string DimensionText(const TDimensionVector& exponents);

// ---- Units block of a distributable program -------------------------------------------------------
// An int16 count n, then n records of 180 bytes in list order. A record: name (length byte and 40
// characters), factor (10-byte extended), the eight exponents (10-byte extended each, index order),
// dimension name (length byte and 40 characters), two 4-byte link fields (written as zeros, not read).
inline constexpr std::size_t UnitRecordSize = 180;
inline constexpr std::size_t UnitRecordNameOffset = 0;
inline constexpr std::size_t UnitRecordFactorOffset = 41;
inline constexpr std::size_t UnitRecordExponentsOffset = 51;
inline constexpr std::size_t UnitRecordDimensionOffset = 131;
inline constexpr std::size_t UnitRecordNextOffset = 172;
inline constexpr std::size_t UnitRecordPreviousOffset = 176;

// The block of a list (at most 32767 units are written).
std::vector<std::uint8_t> WriteUnitsBlock(const TUnitList& list);
// One record in its stored form.
void WriteUnitRecord(const TUnitDefinition& unit, std::uint8_t record[UnitRecordSize]);
TUnitDefinition ReadUnitRecord(const std::uint8_t record[UnitRecordSize]);
// Reads a block from size bytes of data (more bytes may follow it). A negative count or one whose records
// do not fit in the data is refused: the list is left empty and false is returned.
bool ReadUnitsBlock(const std::uint8_t* data, std::size_t size, TUnitList& list);
// Reads the units block at offset of a file into UnitList. An open or seek failure sounds a beep and leaves
// the list empty; a count that does not fit the file is refused with the I/O-error box (code 100).
bool ReadUnitsBlockFile(const std::string& path, std::int64_t offset);

}  // namespace qor
