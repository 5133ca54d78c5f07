#include "solver/sparse_lu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <amd.h>
#include <colamd.h>

namespace qor {

namespace {

// Below this share of off-diagonal entries with a mirror entry the pattern counts as strongly unsymmetric.
constexpr double SymmetricShare = 0.5;

}  // namespace

void TSparseLU::Reset() {
  analysed_ = factorised_ = false;
  n_ = 0;
  perm_.clear();
  inverse_.clear();
  rowSource_.clear();
  aStart_.clear();
  aColumn_.clear();
  aSource_.clear();
  aValue_.clear();
  lStart_.clear();
  lColumn_.clear();
  uStart_.clear();
  uColumn_.clear();
  lValue_.clear();
  uValue_.clear();
  diagonal_.clear();
  work_.clear();
  for (std::vector<Extended>& v : scratch_) v.clear();
  patternStart_.clear();
  patternColumns_.clear();
  rowOf_.clear();
  lastPivot_ = 0;
  flops_ = 0;
}

bool TSparseLU::KeepAnalysis(std::int32_t n, const std::vector<std::int32_t>& rowStart,
                             const std::vector<std::int32_t>& columns, const std::vector<std::int32_t>& rowOf) {
  if (!analysed_ || n != n_ || rowStart != patternStart_ || columns != patternColumns_ || rowOf != rowOf_) return false;
  factorised_ = false;
  std::fill(aValue_.begin(), aValue_.end(), 0);
  std::fill(lValue_.begin(), lValue_.end(), 0);
  std::fill(uValue_.begin(), uValue_.end(), 0);
  std::fill(diagonal_.begin(), diagonal_.end(), 0);
  std::fill(work_.begin(), work_.end(), 0);
  lastPivot_ = 0;
  flops_ = 0;
  kept_ = true;
  return true;
}

bool TSparseLU::Analyse(std::int32_t n, const std::vector<std::int32_t>& rowStart, const std::vector<std::int32_t>& columns,
                        const Extended* values) {
  kept_ = false;
  if (n <= 0 || rowStart.size() != static_cast<std::size_t>(n) + 1 || rowStart[0] != 0 ||
      rowStart[static_cast<std::size_t>(n)] != static_cast<std::int32_t>(columns.size())) {
    Reset();
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<std::int32_t> mark(size, -1);
  for (std::int32_t i = 0; i < n; ++i) {
    bool malformed = rowStart[static_cast<std::size_t>(i)] > rowStart[static_cast<std::size_t>(i) + 1];
    for (std::int32_t k = rowStart[static_cast<std::size_t>(i)]; !malformed && k < rowStart[static_cast<std::size_t>(i) + 1]; ++k) {
      const std::int32_t c = columns[static_cast<std::size_t>(k)];
      malformed = c < 0 || c >= n || mark[static_cast<std::size_t>(c)] == i;
      if (!malformed) mark[static_cast<std::size_t>(c)] = i;
    }
    if (malformed) {
      Reset();
      return false;
    }
  }
  // The row put on the diagonal of each column: a matching on large entries when the values are given
  // and one exists, else each row stays on its own diagonal.
  std::vector<std::int32_t> rowOf(size);
  bool matched = false;
  if (values != nullptr)
    for (const Extended share : {0.5L, 0.1L})
      if ((matched = MatchLargeEntries(n, rowStart, columns, values, share, rowOf))) break;
  if (!matched)
    for (std::int32_t i = 0; i < n; ++i) rowOf[static_cast<std::size_t>(i)] = i;
  if (KeepAnalysis(n, rowStart, columns, rowOf)) return true;
  Reset();
  // B: the rows of A in that order; bSource gives the entry of A behind each entry of B.
  std::vector<std::int32_t> bStart(size + 1, 0), bColumns, bSource;
  bColumns.reserve(columns.size());
  bSource.reserve(columns.size());
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t r = rowOf[static_cast<std::size_t>(i)];
    for (std::int32_t k = rowStart[static_cast<std::size_t>(r)]; k < rowStart[static_cast<std::size_t>(r) + 1]; ++k) {
      bColumns.push_back(columns[static_cast<std::size_t>(k)]);
      bSource.push_back(k);
    }
    bStart[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>(bColumns.size());
  }
  if (!AnalyseMatched(n, bStart, bColumns, bSource)) {
    Reset();
    return false;
  }
  rowSource_.resize(size);
  for (std::int32_t i = 0; i < n; ++i)
    rowSource_[static_cast<std::size_t>(i)] = rowOf[static_cast<std::size_t>(perm_[static_cast<std::size_t>(i)])];
  ++orderings_;
  patternStart_ = rowStart;
  patternColumns_ = columns;
  rowOf_ = std::move(rowOf);
  return true;
}

bool TSparseLU::MatchLargeEntries(std::int32_t n, const std::vector<std::int32_t>& rowStart,
                                  const std::vector<std::int32_t>& columns, const Extended* values, Extended share,
                                  std::vector<std::int32_t>& rowOf) {
  const std::size_t size = static_cast<std::size_t>(n);
  // The candidates of each row: entries of at least share times the row's largest magnitude.
  std::vector<std::int32_t> cStart(size + 1, 0), cColumns;
  cColumns.reserve(columns.size());
  for (std::int32_t i = 0; i < n; ++i) {
    Extended largest = 0;
    for (std::int32_t k = rowStart[static_cast<std::size_t>(i)]; k < rowStart[static_cast<std::size_t>(i) + 1]; ++k)
      largest = std::max(largest, std::fabs(values[k]));
    if (largest == 0) return false;
    for (std::int32_t k = rowStart[static_cast<std::size_t>(i)]; k < rowStart[static_cast<std::size_t>(i) + 1]; ++k)
      if (std::fabs(values[k]) >= share * largest) cColumns.push_back(columns[static_cast<std::size_t>(k)]);
    cStart[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>(cColumns.size());
  }
  // Maximum matching by augmenting paths (depth first, with an explicit stack), cheap assignment first.
  std::vector<std::int32_t> columnRow(size, -1), rowColumn(size, -1), visited(size, -1), next(size), stack;
  for (std::int32_t i = 0; i < n; ++i)
    for (std::int32_t p = cStart[static_cast<std::size_t>(i)]; p < cStart[static_cast<std::size_t>(i) + 1]; ++p)
      if (const std::int32_t c = cColumns[static_cast<std::size_t>(p)]; columnRow[static_cast<std::size_t>(c)] < 0) {
        columnRow[static_cast<std::size_t>(c)] = i;
        rowColumn[static_cast<std::size_t>(i)] = c;
        break;
      }
  for (std::int32_t root = 0; root < n; ++root) {
    if (rowColumn[static_cast<std::size_t>(root)] >= 0) continue;
    stack.assign(1, root);
    next[static_cast<std::size_t>(root)] = cStart[static_cast<std::size_t>(root)];
    visited[static_cast<std::size_t>(root)] = root;
    bool found = false;
    while (!stack.empty() && !found) {
      const std::int32_t i = stack.back();
      std::int32_t& p = next[static_cast<std::size_t>(i)];
      if (p >= cStart[static_cast<std::size_t>(i) + 1]) {
        stack.pop_back();
        continue;
      }
      const std::int32_t c = cColumns[static_cast<std::size_t>(p++)];
      const std::int32_t owner = columnRow[static_cast<std::size_t>(c)];
      if (owner < 0) {
        // Flip the path: each row on the stack takes the column it reached its successor by.
        std::int32_t column = c;
        for (std::size_t s = stack.size(); s-- > 0;) {
          const std::int32_t row = stack[s];
          const std::int32_t previous = rowColumn[static_cast<std::size_t>(row)];
          rowColumn[static_cast<std::size_t>(row)] = column;
          columnRow[static_cast<std::size_t>(column)] = row;
          column = previous;
        }
        found = true;
      } else if (visited[static_cast<std::size_t>(owner)] != root) {
        visited[static_cast<std::size_t>(owner)] = root;
        next[static_cast<std::size_t>(owner)] = cStart[static_cast<std::size_t>(owner)];
        stack.push_back(owner);
      }
    }
    if (!found) return false;
  }
  for (std::int32_t c = 0; c < n; ++c) rowOf[static_cast<std::size_t>(c)] = columnRow[static_cast<std::size_t>(c)];
  return true;
}

bool TSparseLU::AnalyseMatched(std::int32_t n, const std::vector<std::int32_t>& rowStart, const std::vector<std::int32_t>& columns,
                               const std::vector<std::int32_t>& source) {
  const std::size_t size = static_cast<std::size_t>(n);
  // Every row holds its diagonal and each column at most once.
  std::vector<std::int32_t> mark(size, -1);
  std::int64_t offDiagonal = 0, mirrored = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    bool diagonal = false;
    if (rowStart[static_cast<std::size_t>(i)] > rowStart[static_cast<std::size_t>(i) + 1]) return false;
    for (std::int32_t k = rowStart[static_cast<std::size_t>(i)]; k < rowStart[static_cast<std::size_t>(i) + 1]; ++k) {
      const std::int32_t c = columns[static_cast<std::size_t>(k)];
      if (c < 0 || c >= n || mark[static_cast<std::size_t>(c)] == i) return false;
      mark[static_cast<std::size_t>(c)] = i;
      if (c == i) diagonal = true;
    }
    if (!diagonal) return false;
  }
  // Symmetry of the pattern: with rows sorted through a transpose, count entries whose mirror exists.
  std::vector<std::int32_t> tStart(size + 1, 0), tRow(columns.size());
  for (std::int32_t c : columns) ++tStart[static_cast<std::size_t>(c) + 1];
  for (std::size_t i = 0; i < size; ++i) tStart[i + 1] += tStart[i];
  {
    std::vector<std::int32_t> next(tStart.begin(), tStart.end() - 1);
    for (std::int32_t i = 0; i < n; ++i)
      for (std::int32_t k = rowStart[static_cast<std::size_t>(i)]; k < rowStart[static_cast<std::size_t>(i) + 1]; ++k)
        tRow[static_cast<std::size_t>(next[static_cast<std::size_t>(columns[static_cast<std::size_t>(k)])]++)] = i;
  }
  std::fill(mark.begin(), mark.end(), -1);
  for (std::int32_t i = 0; i < n; ++i) {
    for (std::int32_t k = tStart[static_cast<std::size_t>(i)]; k < tStart[static_cast<std::size_t>(i) + 1]; ++k)
      mark[static_cast<std::size_t>(tRow[static_cast<std::size_t>(k)])] = i;  // column i of A: rows r with a(r,i)
    for (std::int32_t k = rowStart[static_cast<std::size_t>(i)]; k < rowStart[static_cast<std::size_t>(i) + 1]; ++k) {
      const std::int32_t c = columns[static_cast<std::size_t>(k)];
      if (c == i) continue;
      ++offDiagonal;
      if (mark[static_cast<std::size_t>(c)] == i) ++mirrored;  // a(c,i) exists
    }
  }
  ordering_ = offDiagonal > 0 && static_cast<double>(mirrored) < SymmetricShare * static_cast<double>(offDiagonal)
                  ? TSparseOrdering::Colamd
                  : TSparseOrdering::Amd;

  perm_.assign(size, 0);
  bool ordered = false;
  if (ordering_ == TSparseOrdering::Amd) {
    double control[AMD_CONTROL], info[AMD_INFO];
    amd_defaults(control);
    // AMD orders the pattern of A + A^T; rows of A serve as its columns.
    const int status = amd_order(n, rowStart.data(), columns.data(), perm_.data(), control, info);
    ordered = status == AMD_OK || status == AMD_OK_BUT_JUMBLED;
  } else {
    const std::size_t length = colamd_recommended(static_cast<int>(columns.size()), n, n);
    if (length > 0) {
      std::vector<std::int32_t> a(length), p(tStart.begin(), tStart.end());
      std::copy(tRow.begin(), tRow.end(), a.begin());
      double knobs[COLAMD_KNOBS];
      int stats[COLAMD_STATS];
      colamd_set_defaults(knobs);
      if (colamd(n, n, static_cast<int>(length), a.data(), p.data(), knobs, stats) != 0) {
        std::copy(p.begin(), p.begin() + n, perm_.begin());
        ordered = true;
      }
    }
  }
  if (!ordered)
    for (std::int32_t i = 0; i < n; ++i) perm_[static_cast<std::size_t>(i)] = i;
  inverse_.assign(size, 0);
  for (std::int32_t i = 0; i < n; ++i) inverse_[static_cast<std::size_t>(perm_[static_cast<std::size_t>(i)])] = i;

  // A in permuted rows and columns, each row ascending.
  aStart_.assign(size + 1, 0);
  aColumn_.resize(columns.size());
  aSource_.resize(columns.size());
  std::vector<std::pair<std::int32_t, std::int32_t>> row;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t old = perm_[static_cast<std::size_t>(i)];
    row.clear();
    for (std::int32_t k = rowStart[static_cast<std::size_t>(old)]; k < rowStart[static_cast<std::size_t>(old) + 1]; ++k)
      row.emplace_back(inverse_[static_cast<std::size_t>(columns[static_cast<std::size_t>(k)])], k);
    std::sort(row.begin(), row.end());
    std::int32_t at = aStart_[static_cast<std::size_t>(i)];
    for (const auto& [c, k] : row) {
      aColumn_[static_cast<std::size_t>(at)] = c;
      aSource_[static_cast<std::size_t>(at)] = source[static_cast<std::size_t>(k)];
      ++at;
    }
    aStart_[static_cast<std::size_t>(i) + 1] = at;
  }
  aValue_.assign(columns.size(), 0);

  // The pattern of A + A^T in the new order, off-diagonal entries only.
  std::vector<std::int32_t> sStart(size + 1, 0);
  std::fill(mark.begin(), mark.end(), -1);
  std::vector<std::int32_t> tNewStart(size + 1, 0), tNew(aColumn_.size());
  for (std::int32_t c : aColumn_) ++tNewStart[static_cast<std::size_t>(c) + 1];
  for (std::size_t i = 0; i < size; ++i) tNewStart[i + 1] += tNewStart[i];
  {
    std::vector<std::int32_t> next(tNewStart.begin(), tNewStart.end() - 1);
    for (std::int32_t i = 0; i < n; ++i)
      for (std::int32_t k = aStart_[static_cast<std::size_t>(i)]; k < aStart_[static_cast<std::size_t>(i) + 1]; ++k)
        tNew[static_cast<std::size_t>(next[static_cast<std::size_t>(aColumn_[static_cast<std::size_t>(k)])]++)] = i;
  }
  std::vector<std::int32_t> sColumns;
  sColumns.reserve(2 * aColumn_.size());
  for (std::int32_t i = 0; i < n; ++i) {
    auto add = [&](std::int32_t c) {
      if (c != i && mark[static_cast<std::size_t>(c)] != i) {
        mark[static_cast<std::size_t>(c)] = i;
        sColumns.push_back(c);
      }
    };
    for (std::int32_t k = aStart_[static_cast<std::size_t>(i)]; k < aStart_[static_cast<std::size_t>(i) + 1]; ++k)
      add(aColumn_[static_cast<std::size_t>(k)]);
    for (std::int32_t k = tNewStart[static_cast<std::size_t>(i)]; k < tNewStart[static_cast<std::size_t>(i) + 1]; ++k)
      add(tNew[static_cast<std::size_t>(k)]);
    sStart[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>(sColumns.size());
  }
  n_ = n;
  BuildSymbolic(sStart, sColumns);
  work_.assign(size, 0);
  analysed_ = true;
  return true;
}

// The elimination tree of the symmetric pattern S, then the row patterns of L (the reach of each row's
// lower entries in the tree) and of U (the transpose of L's pattern).
void TSparseLU::BuildSymbolic(const std::vector<std::int32_t>& sStart, const std::vector<std::int32_t>& sColumns) {
  const std::size_t size = static_cast<std::size_t>(n_);
  std::vector<std::int32_t> parent(size, -1), ancestor(size, -1);
  for (std::int32_t k = 0; k < n_; ++k)
    for (std::int32_t p = sStart[static_cast<std::size_t>(k)]; p < sStart[static_cast<std::size_t>(k) + 1]; ++p) {
      std::int32_t i = sColumns[static_cast<std::size_t>(p)];
      while (i != -1 && i < k) {
        const std::int32_t next = ancestor[static_cast<std::size_t>(i)];
        ancestor[static_cast<std::size_t>(i)] = k;
        if (next == -1) {
          parent[static_cast<std::size_t>(i)] = k;
          break;
        }
        i = next;
      }
    }
  lStart_.assign(size + 1, 0);
  lColumn_.clear();
  std::vector<std::int32_t> mark(size, -1);
  for (std::int32_t k = 0; k < n_; ++k) {
    mark[static_cast<std::size_t>(k)] = k;
    const std::size_t begin = lColumn_.size();
    for (std::int32_t p = sStart[static_cast<std::size_t>(k)]; p < sStart[static_cast<std::size_t>(k) + 1]; ++p) {
      std::int32_t i = sColumns[static_cast<std::size_t>(p)];
      if (i > k) continue;
      for (; i != -1 && mark[static_cast<std::size_t>(i)] != k; i = parent[static_cast<std::size_t>(i)]) {
        lColumn_.push_back(i);
        mark[static_cast<std::size_t>(i)] = k;
      }
    }
    std::sort(lColumn_.begin() + static_cast<std::ptrdiff_t>(begin), lColumn_.end());
    lStart_[static_cast<std::size_t>(k) + 1] = static_cast<std::int32_t>(lColumn_.size());
  }
  uStart_.assign(size + 1, 0);
  for (std::int32_t c : lColumn_) ++uStart_[static_cast<std::size_t>(c) + 1];
  for (std::size_t i = 0; i < size; ++i) uStart_[i + 1] += uStart_[i];
  uColumn_.resize(lColumn_.size());
  std::vector<std::int32_t> next(uStart_.begin(), uStart_.end() - 1);
  for (std::int32_t i = 0; i < n_; ++i)
    for (std::int32_t p = lStart_[static_cast<std::size_t>(i)]; p < lStart_[static_cast<std::size_t>(i) + 1]; ++p)
      uColumn_[static_cast<std::size_t>(next[static_cast<std::size_t>(lColumn_[static_cast<std::size_t>(p)])]++)] = i;
  lValue_.assign(lColumn_.size(), 0);
  uValue_.assign(uColumn_.size(), 0);
  diagonal_.assign(size, 0);
}

TFactorStatus TSparseLU::Factorise(const Extended* values) {
  factorised_ = false;
  if (!analysed_) return TFactorStatus::NotAnalysed;
  double* const w = work_.data();
  const std::int32_t* const lColumn = lColumn_.data();
  const std::int32_t* const uColumn = uColumn_.data();
  double* const uValue = uValue_.data();
  std::int64_t flops = 0;
  TFactorStatus status = TFactorStatus::Factorised;
  std::int32_t i = 0;
  for (; i < n_; ++i) {
    const std::size_t row = static_cast<std::size_t>(i);
    for (std::int32_t k = aStart_[row]; k < aStart_[row + 1]; ++k) {
      const Extended a = values[aSource_[static_cast<std::size_t>(k)]];
      aValue_[static_cast<std::size_t>(k)] = a;
      const double d = static_cast<double>(a);
      if (!std::isfinite(d) || (d == 0 && a != 0)) status = TFactorStatus::OutOfRange;
      w[aColumn_[static_cast<std::size_t>(k)]] = d;
    }
    for (std::int32_t p = lStart_[row]; p < lStart_[row + 1]; ++p) {
      const std::int32_t k = lColumn[p];
      const double l = w[k] / diagonal_[static_cast<std::size_t>(k)];
      w[k] = 0;
      lValue_[static_cast<std::size_t>(p)] = l;
      const std::int32_t end = uStart_[static_cast<std::size_t>(k) + 1];
      for (std::int32_t q = uStart_[static_cast<std::size_t>(k)]; q < end; ++q) w[uColumn[q]] -= l * uValue[q];
      flops += end - uStart_[static_cast<std::size_t>(k)];
    }
    const double pivot = w[i];
    w[i] = 0;
    double largest = 0, sum = pivot;
    for (std::int32_t q = uStart_[row]; q < uStart_[row + 1]; ++q) {
      uValue[q] = w[uColumn[q]];
      w[uColumn[q]] = 0;
      largest = std::max(largest, std::fabs(uValue[q]));
      sum += uValue[q];
    }
    diagonal_[row] = pivot;
    const Extended magnitude = std::fabs(static_cast<Extended>(pivot));
    // An infinity or NaN in the row (overflow of double, or from values beyond it) shows in the sum.
    if (status == TFactorStatus::OutOfRange || !std::isfinite(sum)) {
      status = TFactorStatus::OutOfRange;
      break;
    }
    if (!(magnitude > PivotFloor)) {
      status = TFactorStatus::ZeroPivot;
      break;
    }
    if (magnitude < PivotThreshold * largest) {
      status = TFactorStatus::SmallPivot;
      break;
    }
  }
  flops_ = flops;
  if (status != TFactorStatus::Factorised) return status;
  lastPivot_ = std::fabs(static_cast<Extended>(diagonal_[static_cast<std::size_t>(n_) - 1]));
  factorised_ = true;
  return status;
}

void TSparseLU::SolveFactors(Extended* b) const {
  if (!factorised_) return;
  double* const y = work_.data();
  for (std::int32_t i = 0; i < n_; ++i) y[i] = static_cast<double>(b[rowSource_[static_cast<std::size_t>(i)]]);
  for (std::int32_t i = 0; i < n_; ++i) {
    double sum = y[i];
    for (std::int32_t p = lStart_[static_cast<std::size_t>(i)]; p < lStart_[static_cast<std::size_t>(i) + 1]; ++p)
      sum -= lValue_[static_cast<std::size_t>(p)] * y[lColumn_[static_cast<std::size_t>(p)]];
    y[i] = sum;
  }
  for (std::int32_t i = n_ - 1; i >= 0; --i) {
    double sum = y[i];
    for (std::int32_t q = uStart_[static_cast<std::size_t>(i)]; q < uStart_[static_cast<std::size_t>(i) + 1]; ++q)
      sum -= uValue_[static_cast<std::size_t>(q)] * y[uColumn_[static_cast<std::size_t>(q)]];
    y[i] = sum / diagonal_[static_cast<std::size_t>(i)];
  }
  for (std::int32_t i = 0; i < n_; ++i) {
    b[perm_[static_cast<std::size_t>(i)]] = y[i];
    y[i] = 0;
  }
}

void TSparseLU::SolveTransposed(Extended* b) const {
  if (!factorised_) return;
  double* const y = work_.data();
  for (std::int32_t i = 0; i < n_; ++i) y[i] = static_cast<double>(b[perm_[static_cast<std::size_t>(i)]]);
  // U^T z = y, then L^T x = z.
  for (std::int32_t i = 0; i < n_; ++i) {
    const double z = y[i] / diagonal_[static_cast<std::size_t>(i)];
    y[i] = z;
    for (std::int32_t q = uStart_[static_cast<std::size_t>(i)]; q < uStart_[static_cast<std::size_t>(i) + 1]; ++q)
      y[uColumn_[static_cast<std::size_t>(q)]] -= uValue_[static_cast<std::size_t>(q)] * z;
  }
  for (std::int32_t i = n_ - 1; i >= 0; --i) {
    const double z = y[i];
    for (std::int32_t p = lStart_[static_cast<std::size_t>(i)]; p < lStart_[static_cast<std::size_t>(i) + 1]; ++p)
      y[lColumn_[static_cast<std::size_t>(p)]] -= lValue_[static_cast<std::size_t>(p)] * z;
  }
  for (std::int32_t i = 0; i < n_; ++i) {
    b[rowSource_[static_cast<std::size_t>(i)]] = y[i];
    y[i] = 0;
  }
}

void TSparseLU::Solve(Extended* b) const {
  if (!factorised_) return;
  const std::size_t size = static_cast<std::size_t>(n_);
  // Working vectors kept from call to call: a solve per Newton iteration takes no storage.
  std::vector<Extended>& rhs = scratch_[0];
  std::vector<Extended>& r = scratch_[1];
  rhs.assign(b, b + size);
  r.resize(size);
  SolveFactors(b);
  for (int step = 0; step < RefinementSteps; ++step) {
    // r = rhs - A x, by rows of the permuted matrix.
    bool nonzero = false;
    for (std::int32_t i = 0; i < n_; ++i) {
      const std::size_t old = static_cast<std::size_t>(rowSource_[static_cast<std::size_t>(i)]);
      Extended sum = rhs[old];
      for (std::int32_t k = aStart_[static_cast<std::size_t>(i)]; k < aStart_[static_cast<std::size_t>(i) + 1]; ++k)
        sum -= aValue_[static_cast<std::size_t>(k)] *
               b[perm_[static_cast<std::size_t>(aColumn_[static_cast<std::size_t>(k)])]];
      r[old] = sum;
      nonzero = nonzero || sum != 0;
    }
    if (!nonzero) break;
    SolveFactors(r.data());
    bool changed = false;
    for (std::size_t i = 0; i < size; ++i) {
      const Extended before = b[i];
      b[i] += r[i];
      changed = changed || b[i] != before;
    }
    if (!changed) break;
  }
}

Extended TSparseLU::InverseNormEstimate() const {
  if (!factorised_) return 0;
  // Hager's method as refined by Higham: a few solves with A and A^T, then an alternating test vector.
  const std::size_t size = static_cast<std::size_t>(n_);
  std::vector<Extended>& x = scratch_[0];
  std::vector<Extended>& z = scratch_[1];
  x.assign(size, 1.0L / static_cast<Extended>(n_));
  z.resize(size);
  Extended estimate = 0;
  std::int32_t previous = -1;
  for (int pass = 0; pass < 5; ++pass) {
    SolveFactors(x.data());
    Extended norm = 0;
    for (Extended v : x) norm += std::fabs(v);
    if (pass > 0 && norm <= estimate) break;
    estimate = norm;
    for (std::size_t i = 0; i < size; ++i) z[i] = x[i] >= 0 ? 1 : -1;
    SolveTransposed(z.data());
    std::int32_t j = 0;
    for (std::size_t i = 1; i < size; ++i)
      if (std::fabs(z[i]) > std::fabs(z[static_cast<std::size_t>(j)])) j = static_cast<std::int32_t>(i);
    if (j == previous) break;
    previous = j;
    std::fill(x.begin(), x.end(), 0);
    x[static_cast<std::size_t>(j)] = 1;
  }
  for (std::size_t i = 0; i < size; ++i)
    x[i] = (i % 2 == 0 ? 1 : -1) * (1 + static_cast<Extended>(i) / static_cast<Extended>(std::max<std::int32_t>(n_ - 1, 1)));
  SolveFactors(x.data());
  Extended alternative = 0;
  for (Extended v : x) alternative += std::fabs(v);
  return std::max(estimate, 2 * alternative / (3 * static_cast<Extended>(n_)));
}

std::int64_t TSparseLU::FillIn() const {
  if (!analysed_) return 0;
  return static_cast<std::int64_t>(lColumn_.size() + uColumn_.size()) + n_ - static_cast<std::int64_t>(aColumn_.size());
}

}  // namespace qor
