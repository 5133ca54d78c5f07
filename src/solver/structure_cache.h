// What the solver keeps of a program unit's structure from one solve to the next, so that work that
// depends on the structure alone is not repeated while the structure stays the same:
//
//   - the last block decomposition: what it was made from (the counted equations and, for each, the
//     unknowns its row received, in order) and what it left (every row and column list, the block
//     ends, the ranges and the block numbers). A new decomposition of the same inputs whose lists are
//     still exactly those (no fill-in, no derivative, no mark) keeps them: the result is the one the
//     decomposition would build again.
//   - the sparse LU of each block, whose ordering and patterns stand while the block's pattern and its
//     rows' diagonals do (TSparseLU::Analyse decides that itself).
//
// The record is only trusted after those checks, so nothing has to clear it when the problem changes.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/problem_model.h"
#include "core/solver_structure.h"
#include "solver/sparse_lu.h"

namespace qor {

struct TDecompositionRecord {
  bool Valid = false;
  std::int32_t UnknownCount = 0, EquationCount = 0, VariableCount = 0, Room = 0;
  // Per counted equation: the equation, then for each node its row received, the unknown number and the
  // variable index; a zero separates equations.
  std::vector<std::uintptr_t> Inputs;
  // The lists as the decomposition left them: the nodes of row p are RowNodes[RowStart[p-1] ..
  // RowStart[p]-1] in list order; the rows of column c's list likewise in ColumnRows.
  struct TNode {
    std::int32_t Column = 0;
    std::int32_t VarIndex = 0;
    TEquationRecord* Equation = nullptr;
  };
  std::vector<std::int32_t> RowStart, ColumnStart;
  std::vector<TNode> RowNodes;
  std::vector<std::int32_t> ColumnRows;
  // The unit's fields it set.
  std::int16_t BlockCount = 0, RangeFirst = 0, RangeLast = 0;
  std::int32_t RangeSize = 0;
  std::vector<std::int16_t> BlockEnds;       // 0..BlockCount
  std::vector<std::int16_t> VariableBlocks;  // 1..VariableCount (entry 0 unused)
  std::vector<std::pair<TEquationRecord*, std::int32_t>> EquationBlocks;
};

struct TStructureCache {
  TDecompositionRecord Decomposition;
  // The sparse LU of block b (entry b); empty while a solve of that block has it.
  std::vector<std::unique_ptr<TSparseLU>> BlockFactors;
  // Decompositions made and kept since the record was created.
  std::int64_t DecompositionsMade = 0, DecompositionsKept = 0;
};

// The record of a unit, created on first use; nil when the unit has none yet.
TStructureCache& StructureCacheOf(const TModuleRecord& m);
TStructureCache* FindStructureCache(const TModuleRecord& m);
// The sparse LU last used for block b of the unit (a new one when there is none or another solve has
// it), and its return when the block's solve ends.
std::unique_ptr<TSparseLU> TakeBlockFactors(TModuleRecord& m, std::int32_t block);
void ReturnBlockFactors(TModuleRecord& m, std::int32_t block, std::unique_ptr<TSparseLU> factors);

}  // namespace qor
