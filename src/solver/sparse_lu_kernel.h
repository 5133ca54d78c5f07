// The dense kernel of the sparse LU: the elimination of the pivots of one front (a dense row-major
// matrix whose first k rows and columns are the pivots of a supernode). Pivots go in blocks: the pivot
// rows of a block are made against each other (a row's multipliers first, then the rest of it in one
// pass), its multipliers in the rows below are made four rows at a time in the lanes of vector
// registers, and the rest of the front is then updated by the whole block as one product,
// register-blocked so that a tile of the front stays in vector registers while it runs through the
// block's pivots.
//
// Every entry is computed the same way on every path: a multiply and an add (never fused: the code is
// built without contraction) in a fixed order. In the update of the rest of the front, the products of
// an entry's multipliers and the rows of U are added one by one in ascending pivot order, starting from
// the first product, and the sum is subtracted from the entry at the end. The portable, AVX2 and
// AVX-512 paths therefore give bit-identical fronts.
#pragma once

#include <cstdint>

namespace qor {

// Pivots of a front are eliminated this many at a time.
constexpr std::int32_t FrontPivotBlock = 8;

enum class TFrontStatus : std::uint8_t { Eliminated, ZeroPivot, SmallPivot, OutOfRange };

// A pivot must exceed Floor in magnitude and reach Threshold times the largest magnitude of the rest
// of its row of U.
struct TPivotRule {
  long double Floor = 0, Threshold = 0;
};

// Working storage of an elimination: Rows holds order entries (the rows that take a block's update).
struct TFrontWork {
  std::int32_t* Rows = nullptr;
};

// Eliminates the first k pivots of a front of the given order (leading dimension order): multipliers
// of L below the diagonal, U from it on, the update of the rest. Stops at the first pivot the rule
// refuses, or at an infinity or NaN; accepted is the number of pivots taken before that. Takes the
// AVX-512 path when the processor has it, else the AVX2 one when it has that.
TFrontStatus EliminateFront(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule, TFrontWork& work,
                            std::int32_t& accepted);

// The paths by name: the portable one always, the AVX2 and AVX-512 ones when the processor has them
// (false, and the front untouched, when it has not). The AVX-512 path is the AVX2 one with the update
// of the rest of the front in eight lanes.
TFrontStatus EliminateFrontPortable(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule,
                                    TFrontWork& work, std::int32_t& accepted);
bool EliminateFrontAvx2(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule, TFrontWork& work,
                        std::int32_t& accepted, TFrontStatus& status);
bool EliminateFrontAvx512(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule, TFrontWork& work,
                          std::int32_t& accepted, TFrontStatus& status);

// The factors of one supernode as the triangular solves read them: k pivots, m rows below them, the
// k x order rows of the front from the pivot block on (L's multipliers below the diagonal, U from it
// on), L's multipliers of the rows below by pivot (k x m).
struct TSupernodeFactors {
  const double* Upper = nullptr;
  const double* Lower = nullptr;
  std::int64_t Order = 0;
  std::int32_t K = 0, M = 0;
};

// The solves with one supernode's factors, on its pivots' entries yk and a vector x of its rows below
// (m entries), with the same rounding on every path:
//   Forward             yk := L11^-1 yk, then x := L21 yk (the caller subtracts x from the rows below)
//   Back                yk := U11^-1 (yk - U12 x), x the solved rows below
//   ForwardTransposed   yk := U11^-T yk, then x := U12^T yk (subtracted by the caller)
//   BackTransposed      yk := L11^-T (yk - L21^T x), x the solved rows below
// and the same two transposed solves with the comparison matrices of the factors (the magnitudes of
// the pivots, minus those of the other entries), in which nothing cancels (they bound the inverse's
// norm; the lanes add in an order of their own, the same on every path):
//   MagnitudeForward    yk := M(U11)^-T yk, then x := |U12|^T yk (added by the caller)
//   MagnitudeBack       yk := M(L11)^-T (yk + |L21|^T x), x the solved rows below
struct TSupernodeSolves {
  void (*Forward)(const TSupernodeFactors& f, double* yk, double* x);
  void (*Back)(const TSupernodeFactors& f, const double* x, double* yk);
  void (*ForwardTransposed)(const TSupernodeFactors& f, double* yk, double* x);
  void (*BackTransposed)(const TSupernodeFactors& f, const double* x, double* yk);
  void (*MagnitudeForward)(const TSupernodeFactors& f, double* yk, double* x);
  void (*MagnitudeBack)(const TSupernodeFactors& f, const double* x, double* yk);
  // The m rows below a supernode in the whole vector y (each row once): x[r] := y[rows[r]], and
  // y[rows[r]] -= x[r] or += x[r].
  void (*GatherRows)(double* x, const double* y, const std::int32_t* rows, std::int32_t m);
  void (*SubtractFromRows)(double* y, const std::int32_t* rows, const double* x, std::int32_t m);
  void (*AddToRows)(double* y, const std::int32_t* rows, const double* x, std::int32_t m);
};

// Zeros count entries at to (the rows of the fronts), by the AVX2 path when the processor has it.
void ZeroEntries(double* to, std::int64_t count);
// Copies a block of rows x columns entries between matrices that do not overlap, from `from` (leading
// dimension fromStride) to to (leading dimension toStride): the update matrices onto the stack.
void CopyBlock(double* to, std::int64_t toStride, const double* from, std::int64_t fromStride, std::int64_t rows,
               std::int64_t columns);
// A run of consecutive rows of a child's update matrix that land on consecutive places of its parent's
// front: Length rows (and columns) from From go to the places from To on.
struct TFrontRun {
  std::int32_t From = 0, To = 0, Length = 0;
};
// Writes (assign) or adds the mc x mc update matrix of a child into its parent's front (leading
// dimension order): row a goes to row place[a], each run of columns to its places at once.
void ScatterUpdate(double* front, std::int64_t order, const std::int32_t* place, const double* update, std::int32_t mc,
                   const TFrontRun* runs, std::int32_t runCount, bool assign);
// L's multipliers in the m rows below the k pivots of a front (the first at rows, leading dimension
// order) by pivot, as the solves read them: to[p m + r] is the entry of pivot p in row r.
void LowerByPivot(const double* rows, std::int64_t order, std::int32_t k, std::int64_t m, double* to);

enum class TKernelPath : std::uint8_t { Best, Portable, Avx2 };
// The solves of a path: Best and Avx2 take AVX2 when the processor has it, else the portable ones. (The
// eliminations: Best takes AVX-512 where there is, Avx2 never.)
const TSupernodeSolves& SupernodeSolves(TKernelPath path = TKernelPath::Best);
bool HasAvx2Path();
bool HasAvx512Path();

}  // namespace qor

