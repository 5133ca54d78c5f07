/*
 * Keeps one structure record per unit in SolverStructureCaches, keyed by the unit's address, and
 * lends out a block's sparse LU while that block is solved. TakeBlockFactors moves the factors out
 * of the record and ReturnBlockFactors moves them back, so a second taker in between gets a new
 * object.
 */
#include "solver/structure_cache.h"


namespace qor {

TStructureCache* FindStructureCache(const TModuleRecord& m) {
  const auto found = SolverStructureCaches.find(&m);
  return found != SolverStructureCaches.end() ? found->second.get() : nullptr;
}

TStructureCache& StructureCacheOf(const TModuleRecord& m) {
  if (TStructureCache* cache = FindStructureCache(m)) return *cache;
  // Records of units that are gone make room first (a unit at the same place again is checked anyway).
  constexpr std::size_t kept = 8;
  // Records of units still in ModuleList stay, so with more than eight live units the map grows
  // past this number.
  if (SolverStructureCaches.size() >= kept)
    std::erase_if(SolverStructureCaches, [](const auto& entry) {
      for (const auto& unit : ModuleList)
        if (unit.get() == entry.first) return false;
      return true;
    });
  std::shared_ptr<TStructureCache>& cache = SolverStructureCaches[&m];
  cache = std::make_shared<TStructureCache>();
  return *cache;
}

std::unique_ptr<TSparseLU> TakeBlockFactors(TModuleRecord& m, std::int32_t block) {
  TStructureCache& cache = StructureCacheOf(m);
  if (ReuseSolverStructure && block >= 0 && static_cast<std::size_t>(block) < cache.BlockFactors.size() &&
      cache.BlockFactors[static_cast<std::size_t>(block)])
    return std::move(cache.BlockFactors[static_cast<std::size_t>(block)]);
  return std::make_unique<TSparseLU>();
}

void ReturnBlockFactors(TModuleRecord& m, std::int32_t block, std::unique_ptr<TSparseLU> factors) {
  if (!ReuseSolverStructure || !factors || block < 0 || block > MaxVariablesLimit) return;
  TStructureCache& cache = StructureCacheOf(m);
  // Entries are indexed by block number: returning block 3 to an empty list makes four entries,
  // the first three null.
  if (cache.BlockFactors.size() <= static_cast<std::size_t>(block)) cache.BlockFactors.resize(static_cast<std::size_t>(block) + 1);
  cache.BlockFactors[static_cast<std::size_t>(block)] = std::move(factors);
}

}  // namespace qor
