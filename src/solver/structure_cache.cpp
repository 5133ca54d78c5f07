#include "solver/structure_cache.h"

#include "core/globals.h"

namespace qor {

TStructureCache& StructureCacheOf(TModuleRecord& m) {
  if (!m.StructureCache) m.StructureCache = std::make_shared<TStructureCache>();
  return *m.StructureCache;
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
  if (cache.BlockFactors.size() <= static_cast<std::size_t>(block)) cache.BlockFactors.resize(static_cast<std::size_t>(block) + 1);
  cache.BlockFactors[static_cast<std::size_t>(block)] = std::move(factors);
}

}  // namespace qor
