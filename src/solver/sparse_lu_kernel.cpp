#include "solver/sparse_lu_kernel.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

// Four doubles, loaded and stored at any alignment. Without AVX the compiler splits each operation in
// two SSE2 operations on the same lanes, which rounds the same.
typedef double TLanes __attribute__((vector_size(32), aligned(8), may_alias));

// Lanes at p, read and written through a pointer (a vector passed by value would change the calling
// convention between the two paths).
__attribute__((always_inline)) inline const TLanes& At(const double* p) { return *reinterpret_cast<const TLanes*>(p); }
__attribute__((always_inline)) inline TLanes& At(double* p) { return *reinterpret_cast<TLanes*>(p); }

// Rows rows of the update (row pointers r[0 .. Rows-1]), columns from `from` to to-1: tiles of 8, then
// 4 columns kept in registers through all pivots, then single columns.
template <int Rows>
__attribute__((always_inline)) inline void UpdateRows(double* const* r, const double* front, std::int64_t order,
                                                      std::int64_t q0, std::int64_t q1, std::int64_t from,
                                                      std::int64_t to) {
  std::int64_t c = from;
  for (; c + 8 <= to; c += 8) {
    TLanes a[Rows][2];
    const double* u = front + q0 * order + c;
    {
      const TLanes u0 = At(u), u1 = At(u + 4);
      for (int i = 0; i < Rows; ++i) {
        const double l = r[i][q0];
        a[i][0] = l * u0;
        a[i][1] = l * u1;
      }
    }
    for (std::int64_t q = q0 + 1; q < q1; ++q) {
      u = front + q * order + c;
      const TLanes u0 = At(u), u1 = At(u + 4);
      for (int i = 0; i < Rows; ++i) {
        const double l = r[i][q];
        a[i][0] += l * u0;
        a[i][1] += l * u1;
      }
    }
    for (int i = 0; i < Rows; ++i) {
      At(r[i] + c) -= a[i][0];
      At(r[i] + c + 4) -= a[i][1];
    }
  }
  for (; c + 4 <= to; c += 4) {
    TLanes a[Rows];
    for (int i = 0; i < Rows; ++i) a[i] = r[i][q0] * At(front + q0 * order + c);
    for (std::int64_t q = q0 + 1; q < q1; ++q) {
      const TLanes u0 = At(front + q * order + c);
      for (int i = 0; i < Rows; ++i) a[i] += r[i][q] * u0;
    }
    for (int i = 0; i < Rows; ++i) At(r[i] + c) -= a[i];
  }
  for (; c < to; ++c)
    for (int i = 0; i < Rows; ++i) {
      double a = r[i][q0] * front[q0 * order + c];
      for (std::int64_t q = q0 + 1; q < q1; ++q) a += r[i][q] * front[q * order + c];
      r[i][c] -= a;
    }
}

__attribute__((always_inline)) inline void Update(double* front, std::int64_t order, std::int64_t q0, std::int64_t q1,
                                                  std::int64_t from, std::int64_t to, const std::int32_t* rows, std::int64_t count) {
  if (q1 <= q0 || from >= to) return;
  std::int64_t at = 0;
  for (; at + 4 <= count; at += 4) {
    double* const r[4] = {front + rows[at] * order, front + rows[at + 1] * order, front + rows[at + 2] * order,
                          front + rows[at + 3] * order};
    UpdateRows<4>(r, front, order, q0, q1, from, to);
  }
  for (; at < count; ++at) {
    double* const r[1] = {front + rows[at] * order};
    UpdateRows<1>(r, front, order, q0, q1, from, to);
  }
}

// The elimination of the first k pivots of a front in blocks of PivotBlock (see the header).
__attribute__((always_inline)) inline TFrontStatus Eliminate(double* front, std::int32_t k, std::int64_t order,
                                                            const TPivotRule& rule, TFrontWork& work,
                                                            std::int32_t& accepted) {
  accepted = 0;
  for (std::int32_t p0 = 0; p0 < k; p0 += FrontPivotBlock) {
    const std::int32_t p1 = std::min(k, p0 + FrontPivotBlock);
    // The pivot rows of the block, each against the pivots of the block before it: its multipliers,
    // then its row of U, which is then complete and decides on the pivot.
    for (std::int32_t p = p0; p < p1; ++p) {
      double* const row = front + p * order;
      double check = 0;
      for (std::int32_t q = p0; q < p; ++q) {
        const double l = row[q] / front[q * order + q];
        row[q] = l;
        check += l;
        const double* const u = front + q * order;
        for (std::int64_t c = q + 1; c < order; ++c) row[c] -= l * u[c];
      }
      const double pivot = row[p];
      double largest = 0, sum = pivot + check;
      for (std::int64_t c = p + 1; c < order; ++c) {
        largest = std::max(largest, std::fabs(row[c]));
        sum += row[c];
      }
      const long double magnitude = std::fabs(static_cast<long double>(pivot));
      // An infinity or NaN in the row (overflow of double, or from values beyond it) shows in the sum.
      if (!std::isfinite(sum)) return TFrontStatus::OutOfRange;
      if (!(magnitude > rule.Floor)) return TFrontStatus::ZeroPivot;
      if (magnitude < rule.Threshold * largest) return TFrontStatus::SmallPivot;
      ++accepted;
    }
    if (p1 == order) continue;
    // The multipliers of the block's pivots in the rows below it, gathered by pivot into a panel so
    // that each step runs along the rows: a column of multipliers, then its products with the pivot's
    // row of U taken from the later columns of the block.
    const std::int64_t below = order - p1, width = p1 - p0;
    double* const panel = work.Panel;
    for (std::int64_t i = 0; i < below; ++i) {
      const double* const row = front + (p1 + i) * order + p0;
      for (std::int64_t q = 0; q < width; ++q) panel[q * below + i] = row[q];
    }
    double check = 0;
    for (std::int64_t q = 0; q < width; ++q) {
      double* const column = panel + q * below;
      const double* const u = front + (p0 + q) * order + p0;
      const double pivot = u[q];
      for (std::int64_t i = 0; i < below; ++i) column[i] /= pivot;
      for (std::int64_t i = 0; i < below; ++i) check += column[i];
      for (std::int64_t t = q + 1; t < width; ++t) {
        double* const later = panel + t * below;
        const double ut = u[t];
        for (std::int64_t i = 0; i < below; ++i) later[i] -= column[i] * ut;
      }
    }
    if (!std::isfinite(check)) return TFrontStatus::OutOfRange;
    // Back into the front; the rows whose multipliers are all zero keep the rest of their values.
    std::int64_t count = 0;
    for (std::int64_t i = 0; i < below; ++i) {
      double* const row = front + (p1 + i) * order + p0;
      bool any = false;
      for (std::int64_t q = 0; q < width; ++q) {
        row[q] = panel[q * below + i];
        any = any || row[q] != 0;
      }
      if (any) work.Rows[count++] = static_cast<std::int32_t>(p1 + i);
    }
    // The rest of the front: rows and columns from p1 on, less multipliers times rows of U.
    Update(front, order, p0, p1, p1, order, work.Rows, count);
  }
  return TFrontStatus::Eliminated;
}

__attribute__((target("avx2"))) TFrontStatus EliminateAvx2(double* front, std::int32_t k, std::int64_t order,
                                                          const TPivotRule& rule, TFrontWork& work,
                                                          std::int32_t& accepted) {
  return Eliminate(front, k, order, rule, work, accepted);
}

// A dot product in four lanes, added in a fixed order, the tail into the sum.
__attribute__((always_inline)) inline double DotLanes(const double* a, const double* b, std::int64_t length) {
  TLanes s = {0, 0, 0, 0};
  std::int64_t c = 0;
  for (; c + 4 <= length; c += 4) s += At(a + c) * At(b + c);
  double t = (s[0] + s[1]) + (s[2] + s[3]);
  for (; c < length; ++c) t += a[c] * b[c];
  return t;
}

// out[p] -= DotLanes(a + p stride, x, length) for p < rows, four rows at a time sharing the loads of x
// (each row's sum rounds as DotLanes does).
__attribute__((always_inline)) inline void SubtractRowDots(double* out, const double* a, std::int64_t stride,
                                                          std::int32_t rows, const double* x, std::int64_t length) {
  std::int32_t p = 0;
  for (; p + 4 <= rows; p += 4) {
    const double* const a0 = a + p * stride;
    const double* const a1 = a0 + stride;
    const double* const a2 = a1 + stride;
    const double* const a3 = a2 + stride;
    TLanes s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
    std::int64_t c = 0;
    for (; c + 4 <= length; c += 4) {
      const TLanes xv = At(x + c);
      s0 += At(a0 + c) * xv;
      s1 += At(a1 + c) * xv;
      s2 += At(a2 + c) * xv;
      s3 += At(a3 + c) * xv;
    }
    double t0 = (s0[0] + s0[1]) + (s0[2] + s0[3]), t1 = (s1[0] + s1[1]) + (s1[2] + s1[3]);
    double t2 = (s2[0] + s2[1]) + (s2[2] + s2[3]), t3 = (s3[0] + s3[1]) + (s3[2] + s3[3]);
    for (; c < length; ++c) {
      t0 += a0[c] * x[c];
      t1 += a1[c] * x[c];
      t2 += a2[c] * x[c];
      t3 += a3[c] * x[c];
    }
    out[p] -= t0;
    out[p + 1] -= t1;
    out[p + 2] -= t2;
    out[p + 3] -= t3;
  }
  for (; p < rows; ++p) out[p] -= DotLanes(a + p * stride, x, length);
}

// out[i] += y[0] a[i] + y[1] a[stride + i] + ... for i < length, four rows of a at a time.
__attribute__((always_inline)) inline void AddRows(double* __restrict out, const double* __restrict a,
                                                  std::int64_t stride, const double* y, std::int32_t rows,
                                                  std::int64_t length) {
  std::int32_t p = 0;
  for (; p + 4 <= rows; p += 4) {
    const double* const a0 = a + p * stride;
    const double* const a1 = a0 + stride;
    const double* const a2 = a1 + stride;
    const double* const a3 = a2 + stride;
    const double y0 = y[p], y1 = y[p + 1], y2 = y[p + 2], y3 = y[p + 3];
    for (std::int64_t i = 0; i < length; ++i) out[i] += (y0 * a0[i] + y1 * a1[i]) + (y2 * a2[i] + y3 * a3[i]);
  }
  for (; p < rows; ++p) {
    const double* const a0 = a + p * stride;
    const double y0 = y[p];
    for (std::int64_t i = 0; i < length; ++i) out[i] += y0 * a0[i];
  }
}

__attribute__((always_inline)) inline void Forward(const TSupernodeFactors& f, double* yk, double* x) {
  for (std::int32_t p = 1; p < f.K; ++p) yk[p] -= DotLanes(f.Upper + p * f.Order, yk, p);
  if (f.M == 0) return;
  for (std::int32_t i = 0; i < f.M; ++i) x[i] = 0;
  AddRows(x, f.Lower, f.M, yk, f.K, f.M);
}

__attribute__((always_inline)) inline void Back(const TSupernodeFactors& f, const double* x, double* yk) {
  if (f.M > 0) SubtractRowDots(yk, f.Upper + f.K, f.Order, f.K, x, f.M);
  for (std::int32_t p = f.K - 1; p >= 0; --p) {
    const double* const row = f.Upper + p * f.Order;
    yk[p] = (yk[p] - DotLanes(row + p + 1, yk + p + 1, f.K - p - 1)) / row[p];
  }
}

__attribute__((always_inline)) inline void ForwardTransposed(const TSupernodeFactors& f, double* yk, double* x) {
  for (std::int32_t p = 0; p < f.K; ++p) {
    double sum = yk[p];
    for (std::int32_t q = 0; q < p; ++q) sum -= f.Upper[q * f.Order + p] * yk[q];
    yk[p] = sum / f.Upper[p * f.Order + p];
  }
  if (f.M == 0) return;
  for (std::int32_t i = 0; i < f.M; ++i) x[i] = 0;
  AddRows(x, f.Upper + f.K, f.Order, yk, f.K, f.M);
}

__attribute__((always_inline)) inline void BackTransposed(const TSupernodeFactors& f, const double* x, double* yk) {
  if (f.M > 0) SubtractRowDots(yk, f.Lower, f.M, f.K, x, f.M);
  for (std::int32_t p = f.K - 1; p >= 0; --p)
    for (std::int32_t q = p + 1; q < f.K; ++q) yk[p] -= f.Upper[q * f.Order + p] * yk[q];
}

__attribute__((target("avx2"))) void ForwardAvx2(const TSupernodeFactors& f, double* yk, double* x) { Forward(f, yk, x); }
__attribute__((target("avx2"))) void BackAvx2(const TSupernodeFactors& f, const double* x, double* yk) { Back(f, x, yk); }
__attribute__((target("avx2"))) void ForwardTransposedAvx2(const TSupernodeFactors& f, double* yk, double* x) {
  ForwardTransposed(f, yk, x);
}
__attribute__((target("avx2"))) void BackTransposedAvx2(const TSupernodeFactors& f, const double* x, double* yk) {
  BackTransposed(f, x, yk);
}
void ForwardPortable(const TSupernodeFactors& f, double* yk, double* x) { Forward(f, yk, x); }
void BackPortable(const TSupernodeFactors& f, const double* x, double* yk) { Back(f, x, yk); }
void ForwardTransposedPortable(const TSupernodeFactors& f, double* yk, double* x) { ForwardTransposed(f, yk, x); }
void BackTransposedPortable(const TSupernodeFactors& f, const double* x, double* yk) { BackTransposed(f, x, yk); }

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace

TFrontStatus EliminateFrontPortable(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule,
                                    TFrontWork& work, std::int32_t& accepted) {
  return Eliminate(front, k, order, rule, work, accepted);
}

bool EliminateFrontAvx2(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule, TFrontWork& work,
                        std::int32_t& accepted, TFrontStatus& status) {
  if (!HasAvx2()) return false;
  status = EliminateAvx2(front, k, order, rule, work, accepted);
  return true;
}

TFrontStatus EliminateFront(double* front, std::int32_t k, std::int64_t order, const TPivotRule& rule, TFrontWork& work,
                            std::int32_t& accepted) {
  if (HasAvx2()) return EliminateAvx2(front, k, order, rule, work, accepted);
  return Eliminate(front, k, order, rule, work, accepted);
}

const TSupernodeSolves& SupernodeSolves(TKernelPath path) {
  static const TSupernodeSolves portable{ForwardPortable, BackPortable, ForwardTransposedPortable,
                                         BackTransposedPortable};
  static const TSupernodeSolves avx2{ForwardAvx2, BackAvx2, ForwardTransposedAvx2, BackTransposedAvx2};
  switch (path) {
    case TKernelPath::Portable: return portable;
    case TKernelPath::Avx2: return HasAvx2() ? avx2 : portable;
    case TKernelPath::Best: break;
  }
  return HasAvx2() ? avx2 : portable;
}

bool HasAvx2Path() { return HasAvx2(); }

}  // namespace qor
