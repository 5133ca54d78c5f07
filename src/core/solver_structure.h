// What the solver keeps of each program unit's structure from one solve to the next (the last block
// decomposition and the analyses of its blocks' matrices; solver/structure_cache.h defines the record
// and fills it). A record is only used after a check that its unit still has that structure, so a unit
// that goes away needs no notice; records of units that no longer exist are dropped as new ones come.
#pragma once

#include <memory>
#include <unordered_map>

namespace qor {

struct TModuleRecord;
struct TStructureCache;

// The solver keeps a unit's block decomposition and its blocks' LU analyses while the structure stays
// the same (off: every solve analyses afresh; the results are the same either way).
inline bool ReuseSolverStructure = true;
// The record of each unit, by unit.
inline std::unordered_map<const TModuleRecord*, std::shared_ptr<TStructureCache>> SolverStructureCaches;

}  // namespace qor
