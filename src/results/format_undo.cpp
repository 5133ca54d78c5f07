// Undo of the Format Selected Variables action.
#include "results/format_undo.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <cstdlib>

namespace qor::results {
namespace {

// Compares addresses without following the pointer, so ExchangeFormatUndo can test the unit of an
// old entry before it calls Variable on it.
bool UnitStillListed(const TModuleRecord* unit) {
  return std::any_of(ModuleList.begin(), ModuleList.end(),
                     [unit](const std::unique_ptr<TModuleRecord>& m) { return m.get() == unit; });
}

template <typename Record>
void Exchange(TFormatUndoRecord& entry, Record& record) {
  // The entry keeps the code without its sign: with the record at -3 and the entry at 2, the
  // record becomes 2 and the entry 3, and a second exchange gives the record 3, not -3.
  const std::int32_t code = std::abs(static_cast<std::int32_t>(record.DisplayFormatCode));
  record.DisplayFormatCode = static_cast<std::int16_t>(entry.Code);
  entry.Code = code;
  std::swap(record.Format, entry.Format);
  std::swap(record.Units, entry.Units);
}

}  // namespace

TLocalVariable* LocalAtPosition(std::int32_t routineNo, std::int32_t position) {
  // Routines and positions count from 1, so position 1 is the head of the list; a position past
  // the last local ends the walk at nullptr.
  if (routineNo < 1 || routineNo > RoutineCount || routineNo > MaxRoutines || position < 1) return nullptr;
  const std::unique_ptr<TRoutineRecord>& routine = RoutineTable[static_cast<std::size_t>(routineNo)];
  if (!routine) return nullptr;
  TLocalVariable* local = routine->FirstLocal.get();
  for (std::int32_t i = 1; local != nullptr && i < position; ++i) local = local->Next.get();
  return local;
}

void ExchangeFormatUndo(TFormatUndoList& list) {
  for (TFormatUndoRecord& entry : list) {
    if (entry.Module != nullptr) {
      if (!UnitStillListed(entry.Module)) continue;
      if (TVariableInfo* v = entry.Module->Variable(entry.Index)) Exchange(entry, *v);
    } else if (TLocalVariable* local = LocalAtPosition(entry.RoutineNo, entry.Index)) {
      Exchange(entry, *local);
    }
  }
}

}  // namespace qor::results
