#include "solver/sparse_lu_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <immintrin.h>

namespace qor {

namespace {

// Two doubles, loaded and stored at any alignment.
typedef double TPair __attribute__((vector_size(16), aligned(8), may_alias));

// Four lanes as two SSE2 pairs: the portable path. Every operation acts lane by lane, so it rounds as
// the AVX2 vector does.
struct __attribute__((may_alias, aligned(8))) TQuad {
  TPair lo, hi;
  double operator[](int i) const { return i < 2 ? lo[i] : hi[i - 2]; }
  TQuad& operator+=(const TQuad& b) {
    lo += b.lo;
    hi += b.hi;
    return *this;
  }
  TQuad& operator-=(const TQuad& b) {
    lo -= b.lo;
    hi -= b.hi;
    return *this;
  }
};
inline TQuad operator*(const TQuad& a, const TQuad& b) { return TQuad{a.lo * b.lo, a.hi * b.hi}; }
inline TQuad operator*(double l, const TQuad& b) { return TQuad{l * b.lo, l * b.hi}; }
inline TQuad operator/(const TQuad& a, double d) { return TQuad{a.lo / d, a.hi / d}; }

// Four doubles in one AVX register.
typedef double TVector4 __attribute__((vector_size(32), aligned(8), may_alias));

// The bits of two and of four doubles, for their magnitudes.
typedef std::int64_t TPairBits __attribute__((vector_size(16)));
typedef std::int64_t TVector4Bits __attribute__((vector_size(32)));
constexpr std::int64_t MagnitudeBits = 0x7FFFFFFFFFFFFFFFLL;

// Keeps the zeroing and copying loops as loops rather than calls of the library's memset and memcpy,
// which cost more on rows of a few dozen entries.
#if defined(__clang__)
#define QOR_KEEP_LOOPS __attribute__((no_builtin("memset", "memcpy")))
#else
#define QOR_KEEP_LOOPS __attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif

// The lanes of a and b (0 to 3 of a, 4 to 7 of b) picked into four lanes: clang and GCC name the
// operation differently.
#if defined(__clang__)
#define QOR_SHUFFLE4(a, b, i, j, k, l) __builtin_shufflevector(a, b, i, j, k, l)
#else
#define QOR_SHUFFLE4(a, b, i, j, k, l) __builtin_shuffle(a, b, TVector4Bits{i, j, k, l})
#endif

}  // namespace

namespace portable_kernels {
namespace {
using TLanes = TQuad;
inline const TLanes& At(const double* p) { return *reinterpret_cast<const TLanes*>(p); }
inline TLanes& At(double* p) { return *reinterpret_cast<TLanes*>(p); }
// Lane by lane, v where it is above (below) m, else m: a NaN in v leaves m.
inline TLanes LaneMax(const TLanes& v, const TLanes& m) { return TLanes{v.lo > m.lo ? v.lo : m.lo, v.hi > m.hi ? v.hi : m.hi}; }
inline TLanes LaneMin(const TLanes& v, const TLanes& m) { return TLanes{v.lo < m.lo ? v.lo : m.lo, v.hi < m.hi ? v.hi : m.hi}; }
inline TLanes LaneAbs(const TLanes& v) {
  return TLanes{(TPair)((TPairBits)v.lo & MagnitudeBits), (TPair)((TPairBits)v.hi & MagnitudeBits)};
}
inline TLanes Lanes(double a, double b, double c, double d) { return TLanes{TPair{a, b}, TPair{c, d}}; }
// v with lane i (0 to 3) set to x; x in lane 0 and the lanes of v moved up by one.
inline TLanes SetLane(TLanes v, int i, double x) {
  if (i < 2) v.lo[i] = x;
  else v.hi[i - 2] = x;
  return v;
}
inline TLanes ShiftIn(double x, const TLanes& v) { return Lanes(x, v.lo[0], v.lo[1], v.hi[0]); }
// The first count (1 to 3) entries at p in the first lanes, zeros in the others, and back. Without
// masked loads these go entry by entry, and the update takes the last columns of a row one by one.
constexpr bool HasPartialLanes = false;
[[maybe_unused]] inline TLanes LoadFirst(const double* p, int count) {
  return Lanes(p[0], count > 1 ? p[1] : 0.0, count > 2 ? p[2] : 0.0, 0.0);
}
[[maybe_unused]] inline void StoreFirst(double* p, const TLanes& v, int count) {
  for (int i = 0; i < count; ++i) p[i] = v[i];
}
// The entries of y at rows[0 .. 3] in the lanes, and back.
inline TLanes GatherLanes(const double* y, const std::int32_t* rows) { return Lanes(y[rows[0]], y[rows[1]], y[rows[2]], y[rows[3]]); }
inline void ScatterLanes(double* y, const std::int32_t* rows, const TLanes& v) {
  y[rows[0]] = v.lo[0];
  y[rows[1]] = v.lo[1];
  y[rows[2]] = v.hi[0];
  y[rows[3]] = v.hi[1];
}
// The 4 x 4 block at from (leading dimension stride) turned over into to (leading dimension toStride).
inline void Transpose4(const double* from, std::int64_t stride, double* to, std::int64_t toStride) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) to[j * toStride + i] = from[i * stride + j];
}
// No update in eight lanes on this path: Update takes its four-lane tiles.
constexpr bool HasWideUpdate = false;
[[maybe_unused]] inline void WideUpdate(double*, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                                        const std::int32_t*, std::int64_t) {}
#include "solver/sparse_lu_kernel_body.inc"
}  // namespace
}  // namespace portable_kernels

// Everything of the AVX2 kernels is compiled for AVX2 (the caller checks the processor first).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2_kernels {
namespace {
using TLanes = TVector4;
inline const TLanes& At(const double* p) { return *reinterpret_cast<const TLanes*>(p); }
inline TLanes& At(double* p) { return *reinterpret_cast<TLanes*>(p); }
inline TLanes LaneMax(const TLanes& v, const TLanes& m) { return v > m ? v : m; }
inline TLanes LaneMin(const TLanes& v, const TLanes& m) { return v < m ? v : m; }
inline TLanes LaneAbs(const TLanes& v) { return (TLanes)((TVector4Bits)v & MagnitudeBits); }
inline TLanes Lanes(double a, double b, double c, double d) { return TLanes{a, b, c, d}; }
inline TLanes SetLane(TLanes v, int i, double x) {
  v[i] = x;
  return v;
}
inline TLanes ShiftIn(double x, const TLanes& v) {
  const TLanes spread{x, x, x, x};
  return QOR_SHUFFLE4(v, spread, 4, 0, 1, 2);
}
// The first count (1 to 3) entries at p in the first lanes, zeros in the others, and back: masked
// loads and stores, which touch nothing beyond the entries.
constexpr bool HasPartialLanes = true;
alignas(32) constexpr std::int64_t LaneMasks[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
inline __m256i MaskOfFirst(int count) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(LaneMasks + 4 - count)); }
inline TLanes LoadFirst(const double* p, int count) { return (TLanes)_mm256_maskload_pd(p, MaskOfFirst(count)); }
inline void StoreFirst(double* p, const TLanes& v, int count) { _mm256_maskstore_pd(p, MaskOfFirst(count), (__m256d)v); }
inline TLanes GatherLanes(const double* y, const std::int32_t* rows) {
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  return (TLanes)_mm256_mask_i32gather_pd(_mm256_setzero_pd(), y, _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows)), all, 8);
}
inline void ScatterLanes(double* y, const std::int32_t* rows, const TLanes& v) {
  const __m128d low = _mm256_castpd256_pd128((__m256d)v), high = _mm256_extractf128_pd((__m256d)v, 1);
  _mm_storel_pd(y + rows[0], low);
  _mm_storeh_pd(y + rows[1], low);
  _mm_storel_pd(y + rows[2], high);
  _mm_storeh_pd(y + rows[3], high);
}
inline void Transpose4(const double* from, std::int64_t stride, double* to, std::int64_t toStride) {
  const TLanes r0 = At(from), r1 = At(from + stride), r2 = At(from + 2 * stride), r3 = At(from + 3 * stride);
  const TLanes t0 = QOR_SHUFFLE4(r0, r1, 0, 4, 2, 6), t1 = QOR_SHUFFLE4(r0, r1, 1, 5, 3, 7);
  const TLanes t2 = QOR_SHUFFLE4(r2, r3, 0, 4, 2, 6), t3 = QOR_SHUFFLE4(r2, r3, 1, 5, 3, 7);
  At(to) = QOR_SHUFFLE4(t0, t2, 0, 1, 4, 5);
  At(to + toStride) = QOR_SHUFFLE4(t1, t3, 0, 1, 4, 5);
  At(to + 2 * toStride) = QOR_SHUFFLE4(t0, t2, 2, 3, 6, 7);
  At(to + 3 * toStride) = QOR_SHUFFLE4(t1, t3, 2, 3, 6, 7);
}
// No update in eight lanes on this path: Update takes its four-lane tiles.
constexpr bool HasWideUpdate = false;
[[maybe_unused]] inline void WideUpdate(double*, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
                                        const std::int32_t*, std::int64_t) {}
#include "solver/sparse_lu_kernel_body.inc"
}  // namespace
}  // namespace avx2_kernels
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The AVX-512 kernels: those of AVX2, lane for lane, but for the update of the rest of a front, which
// takes eight columns to a register. Each entry of the update is still its first product, the others
// added one by one in ascending pivot order, subtracted from the entry at the end: the bits of the
// other paths. Compiled for AVX-512 (the caller checks the processor first).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
namespace avx512_kernels {
namespace {
using avx2_kernels::At;
using avx2_kernels::GatherLanes;
using avx2_kernels::HasPartialLanes;
using avx2_kernels::LaneAbs;
using avx2_kernels::LaneMax;
using avx2_kernels::LaneMin;
using avx2_kernels::Lanes;
using avx2_kernels::LoadFirst;
using avx2_kernels::ScatterLanes;
using avx2_kernels::SetLane;
using avx2_kernels::ShiftIn;
using avx2_kernels::StoreFirst;
using avx2_kernels::TLanes;
using avx2_kernels::Transpose4;

// Eight doubles in one register, loaded and stored at any alignment.
typedef double TWide __attribute__((vector_size(64), aligned(8), may_alias));
inline const TWide& AtWide(const double* p) { return *reinterpret_cast<const TWide*>(p); }
inline TWide& AtWide(double* p) { return *reinterpret_cast<TWide*>(p); }
// The first count (1 to 7) entries at p in the first lanes, zeros in the others, and back: masked
// loads and stores, which touch nothing beyond the entries.
inline __mmask8 WideMaskOfFirst(int count) { return static_cast<__mmask8>((1u << count) - 1u); }
inline TWide LoadFirstWide(const double* p, int count) { return (TWide)_mm512_maskz_loadu_pd(WideMaskOfFirst(count), p); }
inline void StoreFirstWide(double* p, const TWide& v, int count) {
  _mm512_mask_storeu_pd(p, WideMaskOfFirst(count), (__m512d)v);
}

// UpdateRows in eight lanes: tiles of 16, then 8 columns kept in registers through all pivots, then
// the last one to seven columns in the first lanes of one tile.
template <int Rows>
inline void WideUpdateRows(double* const* r, const double* front, std::int64_t order, std::int64_t q0, std::int64_t q1,
                           std::int64_t from, std::int64_t to) {
  std::int64_t c = from;
  for (; c + 16 <= to; c += 16) {
    TWide a[Rows][2];
    const double* u = front + q0 * order + c;
    {
      const TWide u0 = AtWide(u), u1 = AtWide(u + 8);
      for (int i = 0; i < Rows; ++i) {
        const double l = r[i][q0];
        a[i][0] = l * u0;
        a[i][1] = l * u1;
      }
    }
    for (std::int64_t q = q0 + 1; q < q1; ++q) {
      u = front + q * order + c;
      const TWide u0 = AtWide(u), u1 = AtWide(u + 8);
      for (int i = 0; i < Rows; ++i) {
        const double l = r[i][q];
        a[i][0] += l * u0;
        a[i][1] += l * u1;
      }
    }
    for (int i = 0; i < Rows; ++i) {
      AtWide(r[i] + c) -= a[i][0];
      AtWide(r[i] + c + 8) -= a[i][1];
    }
  }
  for (; c + 8 <= to; c += 8) {
    TWide a[Rows];
    for (int i = 0; i < Rows; ++i) a[i] = r[i][q0] * AtWide(front + q0 * order + c);
    for (std::int64_t q = q0 + 1; q < q1; ++q) {
      const TWide u0 = AtWide(front + q * order + c);
      for (int i = 0; i < Rows; ++i) a[i] += r[i][q] * u0;
    }
    for (int i = 0; i < Rows; ++i) AtWide(r[i] + c) -= a[i];
  }
  if (c == to) return;
  const int width = static_cast<int>(to - c);
  TWide a[Rows];
  for (int i = 0; i < Rows; ++i) a[i] = r[i][q0] * LoadFirstWide(front + q0 * order + c, width);
  for (std::int64_t q = q0 + 1; q < q1; ++q) {
    const TWide u0 = LoadFirstWide(front + q * order + c, width);
    for (int i = 0; i < Rows; ++i) a[i] += r[i][q] * u0;
  }
  for (int i = 0; i < Rows; ++i) {
    TWide x = LoadFirstWide(r[i] + c, width);
    x -= a[i];
    StoreFirstWide(r[i] + c, x, width);
  }
}

constexpr bool HasWideUpdate = true;
inline void WideUpdate(double* front, std::int64_t order, std::int64_t q0, std::int64_t q1, std::int64_t from,
                       std::int64_t to, const std::int32_t* rows, std::int64_t count) {
  std::int64_t at = 0;
  for (; at + 4 <= count; at += 4) {
    double* const r[4] = {front + rows[at] * order, front + rows[at + 1] * order, front + rows[at + 2] * order,
                          front + rows[at + 3] * order};
    WideUpdateRows<4>(r, front, order, q0, q1, from, to);
  }
  switch (count - at) {
    case 3: {
      double* const r[3] = {front + rows[at] * order, front + rows[at + 1] * order, front + rows[at + 2] * order};
      WideUpdateRows<3>(r, front, order, q0, q1, from, to);
      break;
    }
    case 2: {
      double* const r[2] = {front + rows[at] * order, front + rows[at + 1] * order};
      WideUpdateRows<2>(r, front, order, q0, q1, from, to);
      break;
    }
    case 1: {
      double* const r[1] = {front + rows[at] * order};
      WideUpdateRows<1>(r, front, order, q0, q1, from, to);
      break;
    }
    default: break;
  }
}
#include "solver/sparse_lu_kernel_body.inc"
}  // namespace
}  // namespace avx512_kernels
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}

}  // namespace

TFrontStatus EliminateFrontPortable(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule,
                                    TFrontWork& work, std::int32_t& accepted) {
  return portable_kernels::Eliminate(front, k, order, rule, work, accepted);
}

bool EliminateFrontAvx2(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule, TFrontWork& work,
                        std::int32_t& accepted, TFrontStatus& status) {
  if (!HasAvx2()) return false;
  status = avx2_kernels::Eliminate(front, k, order, rule, work, accepted);
  return true;
}

bool EliminateFrontAvx512(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule, TFrontWork& work,
                          std::int32_t& accepted, TFrontStatus& status) {
  if (!HasAvx512()) return false;
  status = avx512_kernels::Eliminate(front, k, order, rule, work, accepted);
  return true;
}

TFrontStatus EliminateFront(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule, TFrontWork& work,
                            std::int32_t& accepted) {
  if (HasAvx512()) return avx512_kernels::Eliminate(front, k, order, rule, work, accepted);
  if (HasAvx2()) return avx2_kernels::Eliminate(front, k, order, rule, work, accepted);
  return portable_kernels::Eliminate(front, k, order, rule, work, accepted);
}

void ZeroEntries(double* to, std::int64_t count) {
  if (HasAvx2()) avx2_kernels::ZeroLanes(to, count);
  else portable_kernels::ZeroLanes(to, count);
}

void CopyBlock(double* to, std::int64_t toStride, const double* from, std::int64_t fromStride, std::int64_t rows,
               std::int64_t columns) {
  if (HasAvx2()) avx2_kernels::CopyBlockLanes(to, toStride, from, fromStride, rows, columns);
  else portable_kernels::CopyBlockLanes(to, toStride, from, fromStride, rows, columns);
}

void ScatterUpdate(double* front, std::int64_t order, const std::int32_t* place, const double* update, std::int32_t mc,
                   const TFrontRun* runs, std::int32_t runCount, bool assign) {
  if (HasAvx2()) {
    if (assign) avx2_kernels::ScatterUpdateLanes<true>(front, order, place, update, mc, runs, runCount);
    else avx2_kernels::ScatterUpdateLanes<false>(front, order, place, update, mc, runs, runCount);
  } else {
    if (assign) portable_kernels::ScatterUpdateLanes<true>(front, order, place, update, mc, runs, runCount);
    else portable_kernels::ScatterUpdateLanes<false>(front, order, place, update, mc, runs, runCount);
  }
}

void LowerByPivot(const double* rows, std::int64_t order, std::int32_t k, std::int64_t m, double* to) {
  if (HasAvx2()) avx2_kernels::LowerByPivot(rows, order, k, m, to);
  else portable_kernels::LowerByPivot(rows, order, k, m, to);
}

const TSupernodeSolves& SupernodeSolves(TKernelPath path) {
  static const TSupernodeSolves portable{portable_kernels::Forward,          portable_kernels::Back,
                                         portable_kernels::ForwardTransposed, portable_kernels::BackTransposed,
                                         portable_kernels::MagnitudeForward,  portable_kernels::MagnitudeBack,
                                         portable_kernels::GatherRows,        portable_kernels::SubtractFromRows,
                                         portable_kernels::AddToRows};
  static const TSupernodeSolves avx2{avx2_kernels::Forward,          avx2_kernels::Back,
                                     avx2_kernels::ForwardTransposed, avx2_kernels::BackTransposed,
                                     avx2_kernels::MagnitudeForward,  avx2_kernels::MagnitudeBack,
                                     avx2_kernels::GatherRows,        avx2_kernels::SubtractFromRows,
                                     avx2_kernels::AddToRows};
  if (path == TKernelPath::Portable || !HasAvx2()) return portable;
  return avx2;
}

bool HasAvx2Path() { return HasAvx2(); }

bool HasAvx512Path() { return HasAvx512(); }

}  // namespace qor
