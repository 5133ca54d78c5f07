// How the table functions of the evaluator reach a table: a table of the Lookup window, the Parametric
// table or a lookup file, resolved from the identifier the compiler placed (or from the text of a string
// variable), and read cell by cell with the messages of the Lookup family.
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"
#include "tables/table_model.h"

namespace qor {

struct TModuleRecord;

// Read modes of a cell (the sub-codes of the Lookup family).
inline constexpr std::int32_t ReadNumber = 1, ReadString = 2, ReadEmptyTest = 3;

struct TTableRef {
  std::int32_t Id = 0;              // 0 current Lookup table, -n Lookup table n, -1001 Parametric, n file n
  TLookupFile* File = nullptr;      // the lookup file, or nullptr for a window table
  TTableForm* Form = nullptr;       // the form of a window table
  std::int32_t TableNo = 0;         // the form's table number (from 1)
  std::int32_t Rows = 0, Cols = 0;
  // Counts cell reads (for measurements of the search routines).
  mutable std::int64_t CellReads = 0;

  bool IsFile() const { return File != nullptr; }
  // "file " + the file's name, or "table " + the table's title.
  std::string Word() const;
  // The column's name (without units); empty when there is no such column.
  std::string Header(std::int32_t col) const;
  // The table's title, or the file's name.
  std::string Title() const;
  // Whether the column exists.
  bool HasColumn(std::int32_t col) const;
  // The raw value of a cell (NoValue when empty or outside the table), without messages.
  Extended Raw(std::int32_t row, std::int32_t col) const;
};

// Resolves a table argument value (rounded): a string variable named by an identifier beyond 10000, the
// current or numbered Lookup table, the Parametric table, or a lookup file (reloaded when its date
// changed). Messages 66 (help context 8), 354. False on failure. A string variable outside routines is
// one of unit, the unit whose equation is running.
bool ResolveTableArgument(Extended value, std::int32_t routine, TModuleRecord* unit, TTableRef& table);

// A cell's value in a read mode (row and column from 1) with the messages of the Lookup family: 66, 67,
// 153, 247 (help context 190). In the empty-test mode: 1 for a value, 0 for an empty cell, -1 when the
// read failed (no error left). `assignment`: the read of the left side of a cell assignment inside a
// routine (no type test, an empty cell gives -999 without an error).
Extended ReadCell(const TTableRef& table, std::int32_t row, std::int32_t col, std::int32_t mode,
                  bool assignment = false);

// A column argument held as a StringValues index ("#n" or a name): the column number; errors 326, 356.
Extended ColumnOfArgument(Extended stringIndex, const TTableRef& table);

// The text of a message with its parameters, without setting an error (for warnings).
std::string MessageWithParams(std::int32_t id, const std::string& p1 = {}, const std::string& p2 = {},
                              const std::string& p3 = {}, const std::string& p4 = {});

}  // namespace qor
