// The Solution window's undo of the last Format Selected Variables action: one record per variable or
// local that the action changed, holding the code, format and units it had before. Undo exchanges
// them with the current ones, so a second undo applies the action again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/problem_model.h"

namespace qor::results {

struct TFormatUndoRecord {
  TModuleRecord* Module = nullptr;  // unit of a variable entry; nullptr for a local entry
  std::int32_t Index = 0;           // variable index in Module; for a local its position (from 1)
  std::int32_t RoutineNo = 0;       // 0 for a variable entry; k for a local of RoutineTable[k]
  std::int32_t Code = 0;            // display code, stored positive
  TNumberFormat Format;
  std::string Units;
};
using TFormatUndoList = std::vector<TFormatUndoRecord>;

// The local at a position (from 1) in routine k's list, or nullptr.
TLocalVariable* LocalAtPosition(std::int32_t routineNo, std::int32_t position);
// Exchanges every entry with the variable or local it names. An entry whose program unit is no longer
// in ModuleList (a new compile released it), whose index is beyond the unit's variables, or whose
// routine or local no longer exists is skipped.
void ExchangeFormatUndo(TFormatUndoList& list);

}  // namespace qor::results
