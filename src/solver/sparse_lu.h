// A sparse LU factorisation for the Jacobian of one block, in three stages:
//
//   Analyse    once per block structure: a fill-reducing symmetric ordering of the pattern (approximate
//              minimum degree on A + A^T, or column approximate minimum degree when the pattern is
//              strongly unsymmetric), put in postorder of its elimination tree, and the supernodes of
//              the factors: runs of consecutive pivots whose columns of L (and rows of U) share one
//              pattern below them, with the fronts they are eliminated in. Analysing again with the
//              pattern of the last analysis, when the rows go on the same diagonals, keeps all of it
//              (everything it is made from is the same).
//   Factorise  every time the values change: a numeric-only multifrontal elimination in double on the
//              fixed pattern, with the diagonal as pivot. Each supernode's front is a dense matrix: the
//              entries of A that belong to it and the update matrices of its children are added in,
//              its pivots are eliminated in blocks, and what is left of it goes to its parent. It refuses
//              (and the caller takes another path) when a pivot is zero, tiny, or small against the rest
//              of its row of U.
//   Solve      forward and back substitution over the supernodes' dense blocks, then iterative
//              refinement: residuals of the long-double matrix in long double, corrections from the
//              factors, until the solution stops changing or its corrections stop shrinking (at most
//              RefinementSteps), so that it is that of a long-double solve.
//
// Everything is indexed from 0; the pattern needs a structurally present diagonal (the block
// decomposition's matching puts each equation on the diagonal of its unknown).
#pragma once

#include <cstdint>
#include <vector>

#include "core/extended.h"
#include "solver/sparse_lu_kernel.h"

namespace qor {

enum class TSparseOrdering : std::uint8_t { Amd, Colamd };

enum class TFactorStatus : std::uint8_t {
  Factorised,
  NotAnalysed,
  ZeroPivot,     // a pivot was exactly 0 or below the absolute floor
  SmallPivot,    // a pivot fell below the threshold against its row
  OutOfRange,    // a value or an intermediate result beyond the range of double
};

class TSparseLU {
 public:
  // A pivot must reach this fraction of the largest magnitude of its row of U, and this magnitude.
  static constexpr Extended PivotThreshold = 0.1L;
  static constexpr Extended PivotFloor = 1E-20L;
  static constexpr int RefinementSteps = 4;

  // The pattern of an n x n matrix in compressed rows: the entries of row i are
  // columns[rowStart[i] .. rowStart[i+1]-1], each column at most once per row. With values (in the
  // order of columns) each column is first given a row whose entry there is large against that row
  // (a matching on entries of at least half, else a tenth, of their row's largest magnitude); without
  // them, or when no such matching exists, each row keeps its own diagonal. False when the pattern is
  // malformed or a diagonal entry is missing; the object is then not analysed.
  bool Analyse(std::int32_t n, const std::vector<std::int32_t>& rowStart, const std::vector<std::int32_t>& columns,
               const Extended* values = nullptr);
  bool Analysed() const { return analysed_; }
  // Whether the last successful Analyse kept the ordering and patterns of the one before it, and how
  // many orderings this object has computed.
  bool KeptAnalysis() const { return kept_; }
  std::int64_t Orderings() const { return orderings_; }
  void Reset();

  // values[k] belongs to columns[k] of the pattern given to Analyse.
  TFactorStatus Factorise(const Extended* values);
  // The same with the values where the caller keeps them: entries[e] points at the value of the e-th
  // entry in the factorisation's own order, pattern entry EntrySources()[e]. A caller whose values live
  // scattered (the Jacobian's nodes) reads them in one pass, without a copy in the pattern's order.
  TFactorStatus Factorise(const Extended* const* entries);
  const std::vector<std::int32_t>& EntrySources() const { return aSource_; }
  bool Factorised() const { return factorised_; }

  // Replaces b (n entries) by the solution of A x = b, refined against the factorised values.
  void Solve(Extended* b) const;
  // The same with the factors alone (double accuracy), and with the transposed matrix (no refinement).
  void SolveFactors(Extended* b) const;
  void SolveTransposed(Extended* b) const;
  // An estimate (a lower bound, usually within a factor of 3) of the 1-norm of the inverse.
  Extended InverseNormEstimate() const;
  // An upper bound of the 1-norm of the inverse of the factors' product, from their comparison
  // matrices (the magnitudes of the pivots, minus those of the other entries): || U^-1 L^-1 ||_1 <=
  // || M(U)^-1 M(L)^-1 ||_1, found by one transposed solve with the magnitudes, in which nothing
  // cancels. It equals the norm itself when no entry of L or U below or right of a pivot has the
  // pivot's sign (an M-matrix), and is never below the estimate above (but for the rounding of the
  // solves); with mixed signs it can be far above the norm. 0 before a factorisation.
  Extended InverseNormBound() const;
  // An upper bound of the 1-norm of the inverse of the matrix itself (the values of the last
  // factorisation) from its column diagonal dominance, with the 1-norm of the matrix: where every
  // column's diagonal magnitude exceeds the sum of the magnitudes of its other entries, the norm of the
  // inverse is at most 1 / the smallest such excess. One pass over the entries, no solve; infinity when
  // some column is not dominant, 0 before a factorisation.
  Extended DominanceBound(Extended& norm) const;

  std::int32_t Size() const { return n_; }
  // Amd: a symmetric ordering of A + A^T, by approximate minimum degree or, where that needs fewer
  // multiply-subtracts, by nested dissection (Dissected); Colamd: column approximate minimum degree.
  TSparseOrdering Ordering() const { return ordering_; }
  bool Dissected() const { return dissected_; }
  // Magnitude of the last pivot of the last factorisation.
  Extended LastPivot() const { return lastPivot_; }
  // Entries of L and U (the diagonal once) beyond those of A, and the multiply-subtracts of the last
  // factorisation.
  std::int64_t FillIn() const;
  std::int64_t MultiplySubtracts() const { return flops_; }
  // Supernodes of the analysis (runs of pivots eliminated in one front) and the order of the largest front.
  std::int32_t Supernodes() const { return superStart_.empty() ? 0 : static_cast<std::int32_t>(superStart_.size()) - 1; }
  std::int32_t LargestFront() const { return largestFront_; }
  // The dense kernels the factorisation and the solves take (the best the processor has unless told
  // otherwise); every path gives the same bits.
  void SetKernelPath(TKernelPath path) { path_ = path; }

 private:
  static bool MatchLargeEntries(std::int32_t n, const std::vector<std::int32_t>& rowStart,
                                const std::vector<std::int32_t>& columns, const Extended* values, Extended share,
                                std::vector<std::int32_t>& rowOf);
  bool AnalyseMatched(std::int32_t n, const std::vector<std::int32_t>& rowStart, const std::vector<std::int32_t>& columns,
                      const std::vector<std::int32_t>& source);
  // A in the order perm_: aStart_, aColumn_, aSource_ from the matched rows and their sources.
  void BuildPermuted(const std::vector<std::int32_t>& rowStart, const std::vector<std::int32_t>& columns,
                     const std::vector<std::int32_t>& source);
  // The off-diagonal pattern of A + A^T in the order perm_ (a row's entries in no particular order) from
  // the same pattern g in the matched order.
  void PermutedGraph(const std::vector<std::int32_t>& gStart, const std::vector<std::int32_t>& gAdjacent,
                     std::vector<std::int32_t>& sStart, std::vector<std::int32_t>& sColumns) const;
  // What the supernodes' fronts and maps are built from: the elimination tree of the pivots, the
  // supernode of each pivot and the parent of each supernode (-1 for a root).
  struct TSuperTree {
    std::vector<std::int32_t> Parent, SuperOf, SuperParent;
  };
  // The supernodes and their tree (superStart_, superRowStart_, childStart_, children_) from the
  // pattern S of A + A^T in the order perm_. With a partition (the first pivot of each supernode, then n)
  // the supernodes are those; without one, the fundamental supernodes.
  bool BuildSuperTree(const std::vector<std::int32_t>& sStart, const std::vector<std::int32_t>& sColumns,
                      const std::vector<std::int32_t>* partition, TSuperTree& tree);
  // The rows below the supernodes, their fronts and the maps that assemble A (BuildPermuted in the same
  // order) and the children's updates into them.
  bool FinishSupernodes(const std::vector<std::int32_t>& sStart, const std::vector<std::int32_t>& sColumns,
                        const TSuperTree& tree);
  // Joins small supernodes with their parents where few explicit zeros come in with it: the order of
  // the pivots that makes each joined supernode consecutive (place -> pivot of the present order), and
  // the new partition. False when nothing is joined.
  bool RelaxedOrder(std::vector<std::int32_t>& order, std::vector<std::int32_t>& partition) const;
  // Factorise with the value of the e-th entry of aColumn_'s order taken as valueOf(e).
  template <class TValueOf>
  TFactorStatus FactoriseValues(TValueOf valueOf);
  // Eliminates the first k pivots of a front of order f (row-major, leading dimension f); counts the
  // multiply-subtracts of the pivots it took.
  TFactorStatus FactorFront(double* front, std::int32_t k, std::int32_t f, std::int64_t& flops) const;
  // The solves with the factors on y in the order of the factors (the rows eliminated at each position
  // in, the columns there out), in double.
  void SolvePermuted(double* y) const;

  // The same pattern as the last analysis and the same row on each diagonal: its ordering and patterns
  // stand; only the state of a factorisation is cleared.
  TSupernodeFactors FactorsOf(std::size_t s) const;
  bool KeepAnalysis(std::int32_t n, const std::vector<std::int32_t>& rowStart, const std::vector<std::int32_t>& columns,
                    const std::vector<std::int32_t>& rowOf);

  bool analysed_ = false, factorised_ = false, kept_ = false;
  std::int64_t orderings_ = 0;
  // The pattern and the diagonal rows the analysis was made from.
  std::vector<std::int32_t> patternStart_, patternColumns_, rowOf_;
  std::int32_t n_ = 0;
  TSparseOrdering ordering_ = TSparseOrdering::Amd;
  std::vector<std::int32_t> perm_, inverse_;  // new position -> old column, old column -> new position
  std::vector<std::int32_t> rowSource_;       // new position -> the row of A eliminated there
  // A in permuted rows: entry k of new row i has permuted column aColumn_[k] and takes values[aSource_[k]].
  std::vector<std::int32_t> aStart_, aColumn_, aSource_;
  std::vector<Extended> aValue_;  // the values of the last factorisation, in the order of aColumn_
  std::vector<double> aDouble_;   // the same in double

  // Supernode s holds the pivots superStart_[s] .. superStart_[s+1]-1; the rows of L (and columns of U)
  // below them are superRows_[superRowStart_[s] .. superRowStart_[s+1]-1], ascending. Its front has
  // those pivots first, then those rows. Supernodes come in postorder: the children of s
  // (children_[childStart_[s] .. childStart_[s+1]-1]) come before it.
  std::vector<std::int32_t> superStart_, superRowStart_, superRows_, childStart_, children_;
  // The number of pivots of supernode s and the number of rows below them.
  std::int32_t SuperPivots(std::size_t s) const { return superStart_[s + 1] - superStart_[s]; }
  std::int32_t SuperBelow(std::size_t s) const { return superRowStart_[s + 1] - superRowStart_[s]; }
  // For each row of a supernode (by superRowStart_), its place in the front of the supernode's parent.
  std::vector<std::int32_t> parentPlace_;
  // Of a supernode whose rows land on the places of its parent's front in long runs, those runs:
  // placeRuns_[placeRunStart_[s] .. placeRunStart_[s+1]-1] (none where the runs are short: its update
  // is then scattered entry by entry).
  std::vector<std::int32_t> placeRunStart_;
  std::vector<TFrontRun> placeRuns_;
  // The entries of A added into the front of supernode s: assemblyEntry_[assemblyStart_[s] ..
  // assemblyStart_[s+1]-1] (indices in the order of aColumn_), at places assemblyPlace_ (row * order + column).
  std::vector<std::int32_t> assemblyStart_, assemblyEntry_;
  std::vector<std::int64_t> assemblyPlace_;
  // The factors by supernode, in double: the first k rows of the front (L's multipliers below the
  // diagonal of the pivot block, U from it on) at upperOffset_[s], k x order; L's multipliers in the m
  // rows below, by pivot, at lowerOffset_[s], k x m (pivot p's multipliers of the rows below in a row).
  // The pivots separately. upper_ ends with room for the largest front past the last supernode's rows.
  std::vector<std::int64_t> upperOffset_, lowerOffset_;
  std::vector<double> upper_, lower_, diagonal_;
  // The stack of update matrices waiting for their parents.
  std::vector<double> stack_;
  mutable std::vector<double> work_, gathered_;
  // Working storage of the front elimination: the rows that take a block's update.
  mutable std::vector<std::int32_t> activeRows_;
  // Long-double working vectors of Solve and InverseNormEstimate (neither calls the other).
  mutable std::vector<Extended> scratch_[2];
  std::int64_t storedEntries_ = 0;
  std::int32_t largestFront_ = 0;
  bool dissected_ = false;  // of L and U, the diagonal once
  Extended lastPivot_ = 0;
  std::int64_t flops_ = 0;
  TKernelPath path_ = TKernelPath::Best;
};

}  // namespace qor
