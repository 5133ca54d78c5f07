// Fuzz target: the reader of lookup files for the equations. The first byte picks the form (even: text
// with its header, odd: CSV); the rest is the file. When it loads, the row searches of Interpolate and
// LookupRow run over its first two columns.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error_state.h"
#include "driver/engine.h"
#include "files/lookup_file_reader.h"
#include "solver/table_access.h"
#include "solver/table_tokens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  qor::StartEngine(qor::TEngineOptions::HeadlessOnly());
  const bool csv = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  qor::TLookupFile file;
  qor::ErrorNumber = 0;
  if (qor::ReadLookupTextFile("fuzz", bytes, file, csv) && file.Columns >= 1 && file.Rows >= 1) {
    qor::TTableRef table;
    table.Id = 1;
    table.File = &file;
    table.Rows = static_cast<std::int32_t>(file.FirstColumn->Values.size());
    table.Cols = file.Columns;
    const std::int32_t y = file.Columns >= 2 ? 2 : 1;
    std::int32_t rows = table.Rows;
    qor::FindBracketRow(table, 1, 0.5L, 3, rows, y);
    qor::ErrorNumber = 0;
    qor::SearchColumn(table, y, 1.5L);
  }
  qor::ErrorNumber = 0;
  return 0;
}
