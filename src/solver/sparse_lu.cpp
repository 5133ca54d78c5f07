#include "solver/sparse_lu.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <amd.h>
#include <colamd.h>


namespace qor {

namespace {

// Below this share of off-diagonal entries with a mirror entry the pattern counts as strongly unsymmetric.
constexpr double SymmetricShare = 0.5;

// The elimination tree of a symmetric pattern given by its off-diagonal entries per row (any order):
// the parent of each pivot, -1 for a root.
std::vector<std::int32_t> EliminationTree(std::int32_t n, const std::vector<std::int32_t>& sStart,
                                          const std::vector<std::int32_t>& sColumns) {
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<std::int32_t> parent(size, -1), ancestor(size, -1);
  for (std::int32_t k = 0; k < n; ++k)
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
  return parent;
}

// Multiply-subtracts of an elimination of the symmetric graph g (off-diagonal neighbours by vertex) in
// the order perm (place -> vertex): the sum of the squared counts of the columns of L.
std::int64_t EliminationWork(const std::vector<std::int32_t>& gStart, const std::vector<std::int32_t>& gAdjacent,
                             const std::vector<std::int32_t>& perm) {
  const std::int32_t n = static_cast<std::int32_t>(perm.size());
  const std::size_t size = perm.size();
  std::vector<std::int32_t> inverse(size), sStart(size + 1, 0), sColumns(gAdjacent.size());
  for (std::int32_t i = 0; i < n; ++i) inverse[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)])] = i;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::size_t v = static_cast<std::size_t>(perm[static_cast<std::size_t>(i)]);
    std::int32_t at = sStart[static_cast<std::size_t>(i)];
    for (std::int32_t p = gStart[v]; p < gStart[v + 1]; ++p)
      sColumns[static_cast<std::size_t>(at++)] = inverse[static_cast<std::size_t>(gAdjacent[static_cast<std::size_t>(p)])];
    sStart[static_cast<std::size_t>(i) + 1] = at;
  }
  const std::vector<std::int32_t> parent = EliminationTree(n, sStart, sColumns);
  std::vector<std::int32_t> mark(size, -1);
  std::vector<std::int64_t> count(size, 0);
  for (std::int32_t k = 0; k < n; ++k) {
    mark[static_cast<std::size_t>(k)] = k;
    for (std::int32_t p = sStart[static_cast<std::size_t>(k)]; p < sStart[static_cast<std::size_t>(k) + 1]; ++p)
      for (std::int32_t i = sColumns[static_cast<std::size_t>(p)]; i < k && i != -1 && mark[static_cast<std::size_t>(i)] != k;
           i = parent[static_cast<std::size_t>(i)]) {
        mark[static_cast<std::size_t>(i)] = k;
        ++count[static_cast<std::size_t>(i)];
      }
  }
  std::int64_t work = 0;
  for (std::int64_t c : count) work += c * c;
  return work;
}

// Nested dissection of the symmetric graph g: each part of more than DissectionLeaf vertices is cut by
// a level of a breadth-first search from a vertex far from the rest (a pseudo-peripheral vertex): the
// smallest level that leaves at least SideShare of the part on either side; the two sides come first, each dissected in turn, then the cut. Parts of at most
// DissectionLeaf vertices are ordered by approximate minimum degree among themselves. The order as
// place -> vertex; empty when an ordering of a part fails.
constexpr std::int32_t DissectionLeaf = 64;
// A cut leaves at least this share of its part's vertices on either side.
constexpr double SideShare = 0.35;

std::vector<std::int32_t> NestedDissection(const std::vector<std::int32_t>& gStart, const std::vector<std::int32_t>& gAdjacent) {
  const std::int32_t n = static_cast<std::int32_t>(gStart.size()) - 1;
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<std::int32_t> order, part(size, 0), level(size, -1), local(size, -1);
  order.reserve(size);
  std::int32_t parts = 1;
  // Parts waiting to be cut; a negative entry -1 - c stands for a cut c to be put in place after the parts
  // before it on the stack.
  std::vector<std::vector<std::int32_t>> cuts;
  std::vector<std::vector<std::int32_t>> stackParts;
  std::vector<std::int32_t> stack;  // >= 0: index into stackParts; < 0: -1 - index into cuts
  std::vector<std::int32_t> all(size);
  for (std::int32_t v = 0; v < n; ++v) all[static_cast<std::size_t>(v)] = v;
  stackParts.push_back(std::move(all));
  stack.push_back(0);
  std::vector<std::int32_t> queue;
  // Breadth-first search inside part id from root: levels of the vertices reached, in queue.
  auto search = [&](std::int32_t root, std::int32_t id) {
    queue.assign(1, root);
    level[static_cast<std::size_t>(root)] = 0;
    for (std::size_t at = 0; at < queue.size(); ++at) {
      const std::int32_t v = queue[at];
      for (std::int32_t p = gStart[static_cast<std::size_t>(v)]; p < gStart[static_cast<std::size_t>(v) + 1]; ++p) {
        const std::int32_t w = gAdjacent[static_cast<std::size_t>(p)];
        if (part[static_cast<std::size_t>(w)] == id && level[static_cast<std::size_t>(w)] < 0) {
          level[static_cast<std::size_t>(w)] = level[static_cast<std::size_t>(v)] + 1;
          queue.push_back(w);
        }
      }
    }
  };
  while (!stack.empty()) {
    const std::int32_t top = stack.back();
    stack.pop_back();
    if (top < 0) {
      for (std::int32_t v : cuts[static_cast<std::size_t>(-1 - top)]) order.push_back(v);
      continue;
    }
    std::vector<std::int32_t> vertices = std::move(stackParts[static_cast<std::size_t>(top)]);
    const std::int32_t id = parts++;
    for (std::int32_t v : vertices) part[static_cast<std::size_t>(v)] = id;
    if (static_cast<std::int32_t>(vertices.size()) <= DissectionLeaf) {
      // Minimum degree inside the part.
      const std::int32_t m = static_cast<std::int32_t>(vertices.size());
      for (std::int32_t i = 0; i < m; ++i) local[static_cast<std::size_t>(vertices[static_cast<std::size_t>(i)])] = i;
      std::vector<std::int32_t> lStart(static_cast<std::size_t>(m) + 1, 0), lAdjacent, lPerm(static_cast<std::size_t>(m));
      for (std::int32_t i = 0; i < m; ++i) {
        const std::int32_t v = vertices[static_cast<std::size_t>(i)];
        for (std::int32_t p = gStart[static_cast<std::size_t>(v)]; p < gStart[static_cast<std::size_t>(v) + 1]; ++p)
          if (const std::int32_t w = gAdjacent[static_cast<std::size_t>(p)]; part[static_cast<std::size_t>(w)] == id)
            lAdjacent.push_back(local[static_cast<std::size_t>(w)]);
        lStart[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>(lAdjacent.size());
      }
      if (lAdjacent.empty()) {
        for (std::int32_t i = 0; i < m; ++i) lPerm[static_cast<std::size_t>(i)] = i;
      } else {
        double control[AMD_CONTROL], info[AMD_INFO];
        amd_defaults(control);
        const int status = amd_order(m, lStart.data(), lAdjacent.data(), lPerm.data(), control, info);
        if (status != AMD_OK && status != AMD_OK_BUT_JUMBLED) return {};
      }
      for (std::int32_t i : lPerm) order.push_back(vertices[static_cast<std::size_t>(i)]);
      continue;
    }
    // A pseudo-peripheral root: search again from the last vertex reached while the depth grows. A
    // search that goes no deeper leaves the levels of its root, which is the one taken.
    std::int32_t root = vertices.front(), depth = -1;
    bool searched = false;
    for (int pass = 0; pass < 4; ++pass) {
      search(root, id);
      const std::int32_t last = queue.back(), reached = level[static_cast<std::size_t>(last)];
      if (reached <= depth) {
        searched = true;
        break;
      }
      for (std::int32_t v : queue) level[static_cast<std::size_t>(v)] = -1;
      depth = reached;
      root = last;
    }
    if (!searched) search(root, id);
    // The cut: the level at which half the reached vertices lie at or below it; the vertices not
    // reached (another component) go to the far side.
    std::vector<std::int32_t> sideA, sideB, cut;
    const std::int32_t deepest = level[static_cast<std::size_t>(queue.back())];
    if (deepest < 2) {
      // Too shallow to cut (a dense part): minimum degree orders it whole next time round.
      for (std::int32_t v : queue) level[static_cast<std::size_t>(v)] = -1;
      cuts.push_back(std::move(vertices));
      stack.push_back(-static_cast<std::int32_t>(cuts.size()));
      continue;
    }
    // The cut: the smallest level between those that leave SideShare of the reached vertices on
    // either side, the one nearest the middle among equals.
    std::int32_t middle = -1;
    {
      std::vector<std::int32_t> perLevel(static_cast<std::size_t>(deepest) + 1, 0);
      for (std::int32_t v : queue) ++perLevel[static_cast<std::size_t>(level[static_cast<std::size_t>(v)])];
      const double reached = static_cast<double>(queue.size());
      double bestSize = 0, bestBalance = 0;
      std::int32_t below = 0;
      for (std::int32_t l = 1; l < deepest; ++l) {
        below += perLevel[static_cast<std::size_t>(l) - 1];
        const double share = below / reached, beyond = (reached - below - perLevel[static_cast<std::size_t>(l)]) / reached;
        const double balance = std::fabs(share - beyond);
        const double cutSize = perLevel[static_cast<std::size_t>(l)];
        if (std::min(share, beyond) < SideShare) continue;
        if (middle < 0 || cutSize < bestSize || (cutSize == bestSize && balance < bestBalance)) {
          middle = l;
          bestSize = cutSize;
          bestBalance = balance;
        }
      }
      if (middle < 0) {
        // No level leaves enough on both sides: the one that cuts the reached vertices in half.
        below = 0;
        for (std::int32_t l = 0; l <= deepest && middle < 0; ++l) {
          below += perLevel[static_cast<std::size_t>(l)];
          if (2 * below >= static_cast<std::int32_t>(queue.size())) middle = std::clamp(l, 1, deepest - 1);
        }
      }
    }
    for (std::int32_t v : vertices) {
      const std::int32_t l = level[static_cast<std::size_t>(v)];
      if (l >= 0 && l < middle) sideA.push_back(v);
      else if (l == middle) cut.push_back(v);
      else sideB.push_back(v);
    }
    for (std::int32_t v : queue) level[static_cast<std::size_t>(v)] = -1;
    // A vertex of the cut with no neighbour on the far side joins the near side.
    {
      const std::int32_t sideId = parts++;
      for (std::int32_t v : sideB) part[static_cast<std::size_t>(v)] = sideId;
      std::vector<std::int32_t> kept;
      for (std::int32_t v : cut) {
        bool touches = false;
        for (std::int32_t p = gStart[static_cast<std::size_t>(v)]; p < gStart[static_cast<std::size_t>(v) + 1] && !touches; ++p)
          touches = part[static_cast<std::size_t>(gAdjacent[static_cast<std::size_t>(p)])] == sideId;
        if (touches) kept.push_back(v);
        else sideA.push_back(v);
      }
      cut = std::move(kept);
    }
    cuts.push_back(std::move(cut));
    stack.push_back(-static_cast<std::int32_t>(cuts.size()));
    for (std::vector<std::int32_t>* side : {&sideB, &sideA})
      if (!side->empty()) {
        stackParts.push_back(std::move(*side));
        stack.push_back(static_cast<std::int32_t>(stackParts.size()) - 1);
      }
  }
  if (order.size() != size) return {};
  return order;
}

// A postorder of a forest given by parents: post[i] is the node in place i; children in ascending
// order, each subtree ending in its root.
std::vector<std::int32_t> Postorder(const std::vector<std::int32_t>& parent) {
  const std::int32_t n = static_cast<std::int32_t>(parent.size());
  std::vector<std::int32_t> head(parent.size(), -1), next(parent.size(), -1), post, stack;
  post.reserve(parent.size());
  for (std::int32_t j = n - 1; j >= 0; --j)
    if (const std::int32_t p = parent[static_cast<std::size_t>(j)]; p >= 0) {
      next[static_cast<std::size_t>(j)] = head[static_cast<std::size_t>(p)];
      head[static_cast<std::size_t>(p)] = j;
    }
  for (std::int32_t root = 0; root < n; ++root) {
    if (parent[static_cast<std::size_t>(root)] >= 0) continue;
    stack.push_back(root);
    while (!stack.empty()) {
      const std::int32_t j = stack.back();
      if (const std::int32_t child = head[static_cast<std::size_t>(j)]; child >= 0) {
        head[static_cast<std::size_t>(j)] = next[static_cast<std::size_t>(child)];
        stack.push_back(child);
      } else {
        stack.pop_back();
        post.push_back(j);
      }
    }
  }
  return post;
}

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
  aDouble_.clear();
  for (std::vector<std::int32_t>* v : {&superStart_, &superRowStart_, &superRows_, &childStart_, &children_,
                                       &parentPlace_, &assemblyStart_, &assemblyEntry_, &activeRows_,
                                       &placeRunStart_})
    v->clear();
  placeRuns_.clear();
  assemblyPlace_.clear();
  upperOffset_.clear();
  lowerOffset_.clear();
  for (std::vector<double>* v : {&upper_, &lower_, &diagonal_, &stack_, &work_, &gathered_}) v->clear();
  for (std::vector<Extended>& v : scratch_) v.clear();
  patternStart_.clear();
  patternColumns_.clear();
  rowOf_.clear();
  storedEntries_ = 0;
  largestFront_ = 0;
  dissected_ = false;
  lastPivot_ = 0;
  flops_ = 0;
}

bool TSparseLU::KeepAnalysis(std::int32_t n, const std::vector<std::int32_t>& rowStart,
                             const std::vector<std::int32_t>& columns, const std::vector<std::int32_t>& rowOf) {
  if (!analysed_ || n != n_ || rowStart != patternStart_ || columns != patternColumns_ || rowOf != rowOf_) return false;
  factorised_ = false;
  for (std::vector<double>* v : {&aDouble_, &upper_, &lower_, &diagonal_, &work_}) std::fill(v->begin(), v->end(), 0);
  std::fill(aValue_.begin(), aValue_.end(), 0);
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
  // The off-diagonal pattern of A + A^T (neighbours by vertex), from which the orderings and the
  // elimination trees of every order tried are taken.
  std::vector<std::int32_t> gStart(size + 1, 0), gAdjacent;
  gAdjacent.reserve(2 * columns.size());
  std::fill(mark.begin(), mark.end(), -1);
  for (std::int32_t i = 0; i < n; ++i) {
    mark[static_cast<std::size_t>(i)] = i;
    for (std::int32_t k = rowStart[static_cast<std::size_t>(i)]; k < rowStart[static_cast<std::size_t>(i) + 1]; ++k)
      if (const std::int32_t c = columns[static_cast<std::size_t>(k)]; mark[static_cast<std::size_t>(c)] != i) {
        mark[static_cast<std::size_t>(c)] = i;
        gAdjacent.push_back(c);
      }
    for (std::int32_t k = tStart[static_cast<std::size_t>(i)]; k < tStart[static_cast<std::size_t>(i) + 1]; ++k)
      if (const std::int32_t r = tRow[static_cast<std::size_t>(k)]; mark[static_cast<std::size_t>(r)] != i) {
        mark[static_cast<std::size_t>(r)] = i;
        gAdjacent.push_back(r);
      }
    gStart[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>(gAdjacent.size());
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
    // Nested dissection where it needs fewer multiply-subtracts (large meshes).
    if (ordered && n > DissectionLeaf) {
      std::vector<std::int32_t> dissected = NestedDissection(gStart, gAdjacent);
      if (!dissected.empty() && EliminationWork(gStart, gAdjacent, dissected) < EliminationWork(gStart, gAdjacent, perm_)) {
        perm_ = std::move(dissected);
        dissected_ = true;
      }
    }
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
  std::vector<std::int32_t> sStart, sColumns;
  PermutedGraph(gStart, gAdjacent, sStart, sColumns);
  // The same elimination in postorder of its tree: the fill stays, each subtree's pivots become
  // consecutive, and the update matrices of the fronts leave in the order their parents take them.
  const std::vector<std::int32_t> post = Postorder(EliminationTree(n, sStart, sColumns));
  bool identity = true;
  for (std::int32_t i = 0; i < n && identity; ++i) identity = post[static_cast<std::size_t>(i)] == i;
  if (!identity) {
    std::vector<std::int32_t> reordered(size);
    for (std::size_t i = 0; i < size; ++i) reordered[i] = perm_[static_cast<std::size_t>(post[i])];
    perm_ = std::move(reordered);
    for (std::int32_t i = 0; i < n; ++i) inverse_[static_cast<std::size_t>(perm_[static_cast<std::size_t>(i)])] = i;
    PermutedGraph(gStart, gAdjacent, sStart, sColumns);
  }
  n_ = n;
  TSuperTree tree;
  if (!BuildSuperTree(sStart, sColumns, nullptr, tree)) return false;
  std::vector<std::int32_t> order, partition;
  if (RelaxedOrder(order, partition)) {
    std::vector<std::int32_t> reordered(size);
    for (std::size_t i = 0; i < size; ++i) reordered[i] = perm_[static_cast<std::size_t>(order[i])];
    perm_ = std::move(reordered);
    for (std::int32_t i = 0; i < n; ++i) inverse_[static_cast<std::size_t>(perm_[static_cast<std::size_t>(i)])] = i;
    PermutedGraph(gStart, gAdjacent, sStart, sColumns);
    if (!BuildSuperTree(sStart, sColumns, &partition, tree)) return false;
  }
  // A itself is put in the order once it is final.
  BuildPermuted(rowStart, columns, source);
  if (!FinishSupernodes(sStart, sColumns, tree)) return false;
  work_.assign(size, 0);
  analysed_ = true;
  return true;
}

void TSparseLU::BuildPermuted(const std::vector<std::int32_t>& rowStart, const std::vector<std::int32_t>& columns,
                              const std::vector<std::int32_t>& source) {
  const std::int32_t n = static_cast<std::int32_t>(perm_.size());
  const std::size_t size = perm_.size();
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
  aDouble_.assign(columns.size(), 0);
}

void TSparseLU::PermutedGraph(const std::vector<std::int32_t>& gStart, const std::vector<std::int32_t>& gAdjacent,
                              std::vector<std::int32_t>& sStart, std::vector<std::int32_t>& sColumns) const {
  const std::size_t size = perm_.size();
  sStart.assign(size + 1, 0);
  sColumns.resize(gAdjacent.size());
  std::int32_t at = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t old = static_cast<std::size_t>(perm_[i]);
    for (std::int32_t k = gStart[old]; k < gStart[old + 1]; ++k)
      sColumns[static_cast<std::size_t>(at++)] = inverse_[static_cast<std::size_t>(gAdjacent[static_cast<std::size_t>(k)])];
    sStart[i + 1] = at;
  }
}

// Calls f(k, i) for every entry (k, i), i < k, of L (k ascending), from the elimination tree (parent) of
// the symmetric pattern S: the reach of each row's lower entries in the tree gives its row of L. mark
// has n entries.
template <typename TEntry>
void ForEachEntryOfL(std::int32_t n, const std::vector<std::int32_t>& sStart, const std::vector<std::int32_t>& sColumns,
                     const std::vector<std::int32_t>& parent, std::vector<std::int32_t>& mark, TEntry&& f) {
  std::fill(mark.begin(), mark.end(), -1);
  for (std::int32_t k = 0; k < n; ++k) {
    mark[static_cast<std::size_t>(k)] = k;
    for (std::int32_t p = sStart[static_cast<std::size_t>(k)]; p < sStart[static_cast<std::size_t>(k) + 1]; ++p)
      for (std::int32_t i = sColumns[static_cast<std::size_t>(p)];
           i < k && i != -1 && mark[static_cast<std::size_t>(i)] != k; i = parent[static_cast<std::size_t>(i)]) {
        mark[static_cast<std::size_t>(i)] = k;
        f(k, i);
      }
  }
}

// From the elimination tree of the symmetric pattern S: the count of each column of L, the fundamental
// supernodes (a pivot joins the one before it when it is that pivot's only child and its column of L is
// the same less itself), the number of rows below each supernode and the tree of supernodes (the
// parent of a supernode holds the parent of its last pivot, the first row below it).
bool TSparseLU::BuildSuperTree(const std::vector<std::int32_t>& sStart, const std::vector<std::int32_t>& sColumns,
                               const std::vector<std::int32_t>* partition, TSuperTree& tree) {
  const std::int32_t n = n_;
  const std::size_t size = static_cast<std::size_t>(n);
  tree.Parent = EliminationTree(n, sStart, sColumns);
  const std::vector<std::int32_t>& parent = tree.Parent;
  std::vector<std::int32_t> mark(size, -1);
  std::vector<std::int32_t> count(size, 0), children(size, 0);
  ForEachEntryOfL(n, sStart, sColumns, parent, mark, [&](std::int32_t, std::int32_t i) { ++count[static_cast<std::size_t>(i)]; });
  for (std::int32_t j = 0; j < n; ++j)
    if (parent[static_cast<std::size_t>(j)] >= 0) ++children[static_cast<std::size_t>(parent[static_cast<std::size_t>(j)])];
  std::vector<std::int32_t>& superOf = tree.SuperOf;
  superOf.assign(size, 0);
  if (partition != nullptr) {
    superStart_ = *partition;
    for (std::size_t s = 0; s + 1 < superStart_.size(); ++s)
      for (std::int32_t j = superStart_[s]; j < superStart_[s + 1]; ++j) superOf[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(s);
  } else {
    superStart_.assign(1, 0);
    for (std::int32_t j = 1; j < n; ++j) {
      const std::size_t u = static_cast<std::size_t>(j);
      if (!(parent[u - 1] == j && children[u] == 1 && count[u - 1] == count[u] + 1)) superStart_.push_back(j);
      superOf[u] = static_cast<std::int32_t>(superStart_.size()) - 1;
    }
    superStart_.push_back(n);
  }
  const std::int32_t supers = Supernodes();
  const std::size_t superSize = static_cast<std::size_t>(supers);
  // The rows below each supernode: the column of L of its last pivot.
  superRowStart_.assign(superSize + 1, 0);
  for (std::int32_t s = 0; s < supers; ++s) {
    const std::int32_t last = superStart_[static_cast<std::size_t>(s) + 1] - 1;
    superRowStart_[static_cast<std::size_t>(s) + 1] = superRowStart_[static_cast<std::size_t>(s)] + count[static_cast<std::size_t>(last)];
  }
  // The tree of supernodes.
  std::vector<std::int32_t>& superParent = tree.SuperParent;
  superParent.assign(superSize, -1);
  childStart_.assign(superSize + 1, 0);
  for (std::int32_t s = 0; s < supers; ++s)
    if (superRowStart_[static_cast<std::size_t>(s)] < superRowStart_[static_cast<std::size_t>(s) + 1]) {
      const std::int32_t below = parent[static_cast<std::size_t>(superStart_[static_cast<std::size_t>(s) + 1] - 1)];
      if (below < 0) return false;
      const std::int32_t p = superOf[static_cast<std::size_t>(below)];
      if (p <= s) return false;
      superParent[static_cast<std::size_t>(s)] = p;
      ++childStart_[static_cast<std::size_t>(p) + 1];
    }
  for (std::size_t s = 0; s < superSize; ++s) childStart_[s + 1] += childStart_[s];
  children_.assign(static_cast<std::size_t>(childStart_[superSize]), 0);
  {
    std::vector<std::int32_t> next(childStart_.begin(), childStart_.end() - 1);
    for (std::int32_t s = 0; s < supers; ++s)
      if (const std::int32_t p = superParent[static_cast<std::size_t>(s)]; p >= 0)
        children_[static_cast<std::size_t>(next[static_cast<std::size_t>(p)]++)] = s;
  }
  return true;
}

// The rows below each supernode, its front and the maps that assemble A (in its final order) and the
// children's update matrices into the fronts.
bool TSparseLU::FinishSupernodes(const std::vector<std::int32_t>& sStart, const std::vector<std::int32_t>& sColumns,
                                 const TSuperTree& tree) {
  const std::int32_t n = n_;
  const std::size_t size = static_cast<std::size_t>(n);
  const std::vector<std::int32_t>& superOf = tree.SuperOf;
  const std::int32_t supers = Supernodes();
  const std::size_t superSize = static_cast<std::size_t>(supers);
  std::vector<std::int32_t> lastOf(size, -1);
  for (std::int32_t s = 0; s < supers; ++s) lastOf[static_cast<std::size_t>(superStart_[static_cast<std::size_t>(s) + 1] - 1)] = s;
  superRows_.assign(static_cast<std::size_t>(superRowStart_[superSize]), 0);
  {
    std::vector<std::int32_t> mark(size, -1);
    std::vector<std::int32_t> next(superRowStart_.begin(), superRowStart_.end() - 1);
    ForEachEntryOfL(n, sStart, sColumns, tree.Parent, mark, [&](std::int32_t k, std::int32_t i) {
      if (const std::int32_t s = lastOf[static_cast<std::size_t>(i)]; s >= 0)
        superRows_[static_cast<std::size_t>(next[static_cast<std::size_t>(s)]++)] = k;
    });
  }
  // The first row below a supernode lies in its parent.
  for (std::int32_t s = 0; s < supers; ++s)
    if (superRowStart_[static_cast<std::size_t>(s)] < superRowStart_[static_cast<std::size_t>(s) + 1] &&
        superOf[static_cast<std::size_t>(superRows_[static_cast<std::size_t>(superRowStart_[static_cast<std::size_t>(s)])])] !=
            tree.SuperParent[static_cast<std::size_t>(s)])
      return false;
  // Storage of the factors, the largest front and the deepest stack of update matrices.
  upperOffset_.assign(superSize + 1, 0);
  lowerOffset_.assign(superSize + 1, 0);
  std::int64_t largestFront = 0, stack = 0, deepest = 0;
  for (std::int32_t s = 0; s < supers; ++s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const std::int64_t k = SuperPivots(u), m = SuperBelow(u);
    upperOffset_[u + 1] = upperOffset_[u] + k * (k + m);
    lowerOffset_[u + 1] = lowerOffset_[u] + m * k;
    largestFront = std::max(largestFront, k + m);
    for (std::int32_t c = childStart_[u]; c < childStart_[u + 1]; ++c) {
      const std::size_t child = static_cast<std::size_t>(children_[static_cast<std::size_t>(c)]);
      const std::int64_t mc = SuperBelow(child);
      stack -= mc * mc;
    }
    stack += m * m;
    deepest = std::max(deepest, stack);
  }
  storedEntries_ = upperOffset_[superSize] + lowerOffset_[superSize];
  largestFront_ = static_cast<std::int32_t>(largestFront);
  // Places in the fronts: of each supernode's rows in its parent's front, of each entry of A in the
  // front of the supernode of its first pivot.
  std::vector<std::int32_t> entrySuper(aColumn_.size()), entryRow(aColumn_.size());
  assemblyStart_.assign(superSize + 1, 0);
  for (std::int32_t i = 0; i < n; ++i)
    for (std::int32_t e = aStart_[static_cast<std::size_t>(i)]; e < aStart_[static_cast<std::size_t>(i) + 1]; ++e) {
      const std::size_t u = static_cast<std::size_t>(e);
      entryRow[u] = i;
      entrySuper[u] = superOf[static_cast<std::size_t>(std::min(i, aColumn_[u]))];
      ++assemblyStart_[static_cast<std::size_t>(entrySuper[u]) + 1];
    }
  for (std::size_t s = 0; s < superSize; ++s) assemblyStart_[s + 1] += assemblyStart_[s];
  assemblyEntry_.assign(aColumn_.size(), 0);
  {
    std::vector<std::int32_t> next(assemblyStart_.begin(), assemblyStart_.end() - 1);
    for (std::size_t e = 0; e < aColumn_.size(); ++e)
      assemblyEntry_[static_cast<std::size_t>(next[static_cast<std::size_t>(entrySuper[e])]++)] = static_cast<std::int32_t>(e);
  }
  assemblyPlace_.assign(aColumn_.size(), 0);
  parentPlace_.assign(superRows_.size(), 0);
  std::vector<std::int32_t> where(size, -1);
  for (std::int32_t s = 0; s < supers; ++s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const std::int32_t first = superStart_[u], k = SuperPivots(u);
    const std::int64_t order = k + SuperBelow(u);
    for (std::int32_t p = 0; p < k; ++p) where[static_cast<std::size_t>(first + p)] = p;
    for (std::int32_t r = superRowStart_[u]; r < superRowStart_[u + 1]; ++r)
      where[static_cast<std::size_t>(superRows_[static_cast<std::size_t>(r)])] = k + r - superRowStart_[u];
    for (std::int32_t c = childStart_[u]; c < childStart_[u + 1]; ++c) {
      const std::size_t child = static_cast<std::size_t>(children_[static_cast<std::size_t>(c)]);
      for (std::int32_t r = superRowStart_[child]; r < superRowStart_[child + 1]; ++r) {
        const std::int32_t place = where[static_cast<std::size_t>(superRows_[static_cast<std::size_t>(r)])];
        if (place < 0) return false;
        parentPlace_[static_cast<std::size_t>(r)] = place;
      }
    }
    for (std::int32_t a = assemblyStart_[u]; a < assemblyStart_[u + 1]; ++a) {
      const std::size_t e = static_cast<std::size_t>(assemblyEntry_[static_cast<std::size_t>(a)]);
      const std::int32_t row = where[static_cast<std::size_t>(entryRow[e])], column = where[static_cast<std::size_t>(aColumn_[e])];
      if (row < 0 || column < 0) return false;
      assemblyPlace_[static_cast<std::size_t>(a)] = row * order + column;
    }
    for (std::int32_t p = 0; p < k; ++p) where[static_cast<std::size_t>(first + p)] = -1;
    for (std::int32_t r = superRowStart_[u]; r < superRowStart_[u + 1]; ++r)
      where[static_cast<std::size_t>(superRows_[static_cast<std::size_t>(r)])] = -1;
  }
  // The runs of places of each supernode's rows in its parent's front, kept where they are long enough
  // to be moved a run at a time (on average RunLength entries or more).
  constexpr std::int32_t RunLength = 6;
  placeRunStart_.assign(superSize + 1, 0);
  placeRuns_.clear();
  for (std::int32_t s = 0; s < supers; ++s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const std::size_t first = placeRuns_.size();
    for (std::int32_t r = superRowStart_[u]; r < superRowStart_[u + 1]; ++r) {
      const std::int32_t place = parentPlace_[static_cast<std::size_t>(r)];
      if (r > superRowStart_[u] && place == parentPlace_[static_cast<std::size_t>(r) - 1] + 1)
        ++placeRuns_.back().Length;
      else
        placeRuns_.push_back(TFrontRun{r - superRowStart_[u], place, 1});
    }
    if (static_cast<std::int64_t>(placeRuns_.size() - first) * RunLength > SuperBelow(u)) placeRuns_.resize(first);
    placeRunStart_[u + 1] = static_cast<std::int32_t>(placeRuns_.size());
  }
  // Room past the last supernode's rows of U for a whole front: each front is eliminated where its
  // first rows are kept (see Factorise).
  upper_.assign(static_cast<std::size_t>(upperOffset_[superSize] + largestFront * largestFront), 0);
  lower_.assign(static_cast<std::size_t>(lowerOffset_[superSize]), 0);
  diagonal_.assign(size, 0);
  stack_.assign(static_cast<std::size_t>(deepest), 0);
  gathered_.assign(static_cast<std::size_t>(largestFront), 0);
  activeRows_.assign(static_cast<std::size_t>(largestFront), 0);
  return true;
}

// Each supernode in postorder takes in those of its children whose joining keeps the explicit zeros of
// the joined lower trapezoid (pivot block and rows below) within these shares.
bool TSparseLU::RelaxedOrder(std::vector<std::int32_t>& order, std::vector<std::int32_t>& partition) const {
  const std::int32_t supers = Supernodes();
  const std::size_t superSize = static_cast<std::size_t>(supers);
  // Per supernode (the top of a joined group): pivots, rows below, true entries; the group of each.
  std::vector<std::int64_t> pivots(superSize), below(superSize), entries(superSize);
  std::vector<std::int32_t> group(superSize);
  bool joined = false;
  for (std::int32_t s = 0; s < supers; ++s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const std::int64_t k = SuperPivots(u), m = SuperBelow(u);
    pivots[u] = k;
    below[u] = m;
    entries[u] = k * (k + 1) / 2 + k * m;
    group[u] = s;
    for (std::int32_t c = childStart_[u]; c < childStart_[u + 1]; ++c) {
      const std::size_t child = static_cast<std::size_t>(children_[static_cast<std::size_t>(c)]);
      const std::int64_t joinedPivots = pivots[u] + pivots[child];
      const std::int64_t stored = joinedPivots * (joinedPivots + 1) / 2 + joinedPivots * below[u];
      const double zeros = static_cast<double>(stored - entries[u] - entries[child]) / static_cast<double>(stored);
      const bool join = joinedPivots <= 4 || (joinedPivots <= 16 && zeros < 0.8) || (joinedPivots <= 48 && zeros < 0.1) ||
                        zeros < 0.05;
      if (!join) continue;
      pivots[u] = joinedPivots;
      entries[u] += entries[child];
      group[child] = s;
      joined = true;
    }
  }
  if (!joined) return false;
  // The group of a supernode is that of the top it joined, which comes later in postorder.
  for (std::int32_t s = supers - 1; s >= 0; --s)
    group[static_cast<std::size_t>(s)] = group[static_cast<std::size_t>(group[static_cast<std::size_t>(s)])];
  // Groups by ascending top are again a postorder (a top's subtree is a range ending in it); each group's
  // pivots keep their order.
  std::vector<std::int32_t> memberStart(superSize + 1, 0), members(superSize);
  for (std::int32_t s = 0; s < supers; ++s) ++memberStart[static_cast<std::size_t>(group[static_cast<std::size_t>(s)]) + 1];
  for (std::size_t s = 0; s < superSize; ++s) memberStart[s + 1] += memberStart[s];
  {
    std::vector<std::int32_t> next(memberStart.begin(), memberStart.end() - 1);
    for (std::int32_t s = 0; s < supers; ++s)
      members[static_cast<std::size_t>(next[static_cast<std::size_t>(group[static_cast<std::size_t>(s)])]++)] = s;
  }
  order.clear();
  order.reserve(static_cast<std::size_t>(n_));
  partition.assign(1, 0);
  for (std::int32_t top = 0; top < supers; ++top) {
    const std::size_t u = static_cast<std::size_t>(top);
    if (group[u] != top) continue;
    for (std::int32_t at = memberStart[u]; at < memberStart[u + 1]; ++at) {
      const std::size_t member = static_cast<std::size_t>(members[static_cast<std::size_t>(at)]);
      for (std::int32_t j = superStart_[member]; j < superStart_[member + 1]; ++j) order.push_back(j);
    }
    partition.push_back(static_cast<std::int32_t>(order.size()));
  }
  return true;
}


TFactorStatus TSparseLU::FactorFront(double* front, std::int32_t k, std::int32_t f, std::int64_t& flops) const {
  const std::int64_t order = f;
  TFrontWork work{activeRows_.data()};
  std::int32_t accepted = 0;
  const TPivotRule rule{PivotFloor, PivotThreshold};
  TFrontStatus status = TFrontStatus::Eliminated;
  if (path_ == TKernelPath::Best) status = EliminateFront(front, k, order, rule, work, accepted);
  else if (path_ == TKernelPath::Portable || !EliminateFrontAvx2(front, k, order, rule, work, accepted, status))
    status = EliminateFrontPortable(front, k, order, rule, work, accepted);
  for (std::int64_t p = 0; p < accepted; ++p) flops += (order - 1 - p) * (order - 1 - p);
  switch (status) {
    case TFrontStatus::Eliminated: return TFactorStatus::Factorised;
    case TFrontStatus::ZeroPivot: return TFactorStatus::ZeroPivot;
    case TFrontStatus::SmallPivot: return TFactorStatus::SmallPivot;
    case TFrontStatus::OutOfRange: return TFactorStatus::OutOfRange;
  }
  return TFactorStatus::OutOfRange;
}

TFactorStatus TSparseLU::Factorise(const Extended* values) {
  const std::int32_t* const source = aSource_.data();
  return FactoriseValues([values, source](std::size_t e) { return values[source[e]]; });
}

TFactorStatus TSparseLU::Factorise(const Extended* const* entries) {
  return FactoriseValues([entries](std::size_t e) { return *entries[e]; });
}

template <class TValueOf>
TFactorStatus TSparseLU::FactoriseValues(TValueOf valueOf) {
  factorised_ = false;
  flops_ = 0;
  if (!analysed_) return TFactorStatus::NotAnalysed;
  // A value beyond the range of double (or a non-zero one that vanishes in it) is refused at once; only
  // a zero or an entry beyond the finite doubles needs a closer look.
  const std::size_t entries = aColumn_.size();
  bool outOfRange = false;
  for (std::size_t e = 0; e < entries; ++e) {
    const Extended a = valueOf(e);
    const double d = static_cast<double>(a);
    aValue_[e] = a;
    aDouble_[e] = d;
    if (const double magnitude = std::fabs(d); !(magnitude > 0 && magnitude <= std::numeric_limits<double>::max()))
      outOfRange = outOfRange || !std::isfinite(magnitude) || a != 0;
  }
  if (outOfRange) return TFactorStatus::OutOfRange;
  std::int64_t flops = 0;
  double* top = stack_.data();
  const std::int32_t supers = Supernodes();
  for (std::int32_t s = 0; s < supers; ++s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const std::int32_t first = superStart_[u], k = SuperPivots(u), m = SuperBelow(u);
    const std::int64_t order = k + m;
    // The front lies where its first k rows stay as the rows of U; the m rows below run into the room of
    // the supernodes after it, which are written later (and the room past the last), and leave it
    // for L and the stack before the next front is assembled.
    double* const front = upper_.data() + upperOffset_[u];
    // The children's update matrices lie on top of the stack, the last child's on top. The front is
    // zeroed, that one written into it (each entry is then what adding it to a zero front gives), the
    // entries of A and the other children's updates are added.
    ZeroEntries(front, order * order);
    std::int32_t lastAdded = childStart_[u + 1] - 1;
    if (lastAdded >= childStart_[u]) {
      const std::size_t child = static_cast<std::size_t>(children_[static_cast<std::size_t>(lastAdded)]);
      const std::int32_t mc = SuperBelow(child);
      const std::int32_t* const place = parentPlace_.data() + superRowStart_[child];
      const std::int32_t runCount = placeRunStart_[child + 1] - placeRunStart_[child];
      top -= static_cast<std::int64_t>(mc) * mc;
      const double* update = top;
      if (runCount > 0) {
        ScatterUpdate(front, order, place, update, mc, placeRuns_.data() + placeRunStart_[child], runCount, true);
      } else {
        for (std::int32_t a = 0; a < mc; ++a, update += mc) {
          double* const row = front + place[a] * order;
#pragma GCC unroll 4
          for (std::int32_t b = 0; b < mc; ++b) row[place[b]] = update[b];
        }
      }
      --lastAdded;
    }
    for (std::int32_t a = assemblyStart_[u]; a < assemblyStart_[u + 1]; ++a)
      front[assemblyPlace_[static_cast<std::size_t>(a)]] += aDouble_[static_cast<std::size_t>(assemblyEntry_[static_cast<std::size_t>(a)])];
    for (std::int32_t c = lastAdded; c >= childStart_[u]; --c) {
      const std::size_t child = static_cast<std::size_t>(children_[static_cast<std::size_t>(c)]);
      const std::int32_t mc = SuperBelow(child);
      const std::int32_t* const place = parentPlace_.data() + superRowStart_[child];
      const std::int32_t runCount = placeRunStart_[child + 1] - placeRunStart_[child];
      top -= static_cast<std::int64_t>(mc) * mc;
      const double* update = top;
      if (runCount > 0) {
        ScatterUpdate(front, order, place, update, mc, placeRuns_.data() + placeRunStart_[child], runCount, false);
        continue;
      }
      for (std::int32_t a = 0; a < mc; ++a, update += mc) {
        double* const row = front + place[a] * order;
#pragma GCC unroll 4
        for (std::int32_t b = 0; b < mc; ++b) row[place[b]] += update[b];
      }
    }
    const TFactorStatus status = FactorFront(front, k, static_cast<std::int32_t>(order), flops);
    if (status != TFactorStatus::Factorised) {
      flops_ = flops;
      return status;
    }
    // L's multipliers below the pivot block by pivot: the solves run along them.
    LowerByPivot(front + k * order, order, k, m, lower_.data() + lowerOffset_[u]);
    for (std::int32_t p = 0; p < k; ++p) diagonal_[static_cast<std::size_t>(first + p)] = front[p * order + p];
    CopyBlock(top, m, front + k * order + k, order, m, m);
    top += static_cast<std::int64_t>(m) * m;
  }
  flops_ = flops;
  lastPivot_ = std::fabs(static_cast<Extended>(diagonal_[static_cast<std::size_t>(n_) - 1]));
  factorised_ = true;
  return TFactorStatus::Factorised;
}

inline TSupernodeFactors TSparseLU::FactorsOf(std::size_t s) const {
  const std::int32_t k = SuperPivots(s), m = SuperBelow(s);
  return TSupernodeFactors{upper_.data() + upperOffset_[s], lower_.data() + lowerOffset_[s], k + m, k, m};
}

void TSparseLU::SolveFactors(Extended* b) const {
  if (!factorised_) return;
  double* const y = work_.data();
  for (std::int32_t i = 0; i < n_; ++i) y[i] = static_cast<double>(b[rowSource_[static_cast<std::size_t>(i)]]);
  SolvePermuted(y);
  for (std::int32_t i = 0; i < n_; ++i) {
    b[perm_[static_cast<std::size_t>(i)]] = y[i];
    y[i] = 0;
  }
}

void TSparseLU::SolvePermuted(double* y) const {
  double* const x = gathered_.data();
  const TSupernodeSolves& solves = SupernodeSolves(path_);
  const std::int32_t supers = Supernodes();
  // L y = b: within each supernode by its pivot block, then into the rows below it.
  for (std::int32_t s = 0; s < supers; ++s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const TSupernodeFactors f = FactorsOf(u);
    solves.Forward(f, y + superStart_[u], x);
    const std::int32_t* const rows = superRows_.data() + superRowStart_[u];
    solves.SubtractFromRows(y, rows, x, f.M);
  }
  // U x = y, supernodes from the last: the rows below are solved already.
  for (std::int32_t s = supers - 1; s >= 0; --s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const TSupernodeFactors f = FactorsOf(u);
    const std::int32_t* const rows = superRows_.data() + superRowStart_[u];
    solves.GatherRows(x, y, rows, f.M);
    solves.Back(f, x, y + superStart_[u]);
  }
}

void TSparseLU::SolveTransposed(Extended* b) const {
  if (!factorised_) return;
  double* const y = work_.data();
  double* const x = gathered_.data();
  const TSupernodeSolves& solves = SupernodeSolves(path_);
  for (std::int32_t i = 0; i < n_; ++i) y[i] = static_cast<double>(b[perm_[static_cast<std::size_t>(i)]]);
  const std::int32_t supers = Supernodes();
  // U^T z = y: within each supernode column by column, then into the rows below it.
  for (std::int32_t s = 0; s < supers; ++s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const TSupernodeFactors f = FactorsOf(u);
    solves.ForwardTransposed(f, y + superStart_[u], x);
    const std::int32_t* const rows = superRows_.data() + superRowStart_[u];
    solves.SubtractFromRows(y, rows, x, f.M);
  }
  // L^T x = z, supernodes from the last.
  for (std::int32_t s = supers - 1; s >= 0; --s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const TSupernodeFactors f = FactorsOf(u);
    const std::int32_t* const rows = superRows_.data() + superRowStart_[u];
    solves.GatherRows(x, y, rows, f.M);
    solves.BackTransposed(f, x, y + superStart_[u]);
  }
  for (std::int32_t i = 0; i < n_; ++i) {
    b[rowSource_[static_cast<std::size_t>(i)]] = y[i];
    y[i] = 0;
  }
}

void TSparseLU::Solve(Extended* b) const {
  if (!factorised_) return;
  const std::size_t size = static_cast<std::size_t>(n_);
  // The refinement works in the order of the factors: the right-hand side by the rows eliminated at
  // each position, the solution by the columns there, so that the residuals read the solution near
  // where the permuted rows of A point and the factors' solves need no reordering. Every sum is that
  // of the caller's order (the entries of a row in the same order), so the result is the same.
  // Working vectors kept from call to call: a solve per Newton iteration takes no storage.
  std::vector<Extended>& rhs = scratch_[0];
  std::vector<Extended>& x = scratch_[1];
  rhs.resize(size);
  x.resize(size);
  double* const y = work_.data();
  // Values just stored are not read back (a long double is waited for): each goes on from its register.
  for (std::size_t i = 0; i < size; ++i) {
    const Extended value = b[rowSource_[i]];
    rhs[i] = value;
    y[i] = static_cast<double>(value);
  }
  SolvePermuted(y);
  for (std::size_t i = 0; i < size; ++i) x[i] = y[i];
  Extended previousCorrection = 0;
  for (int step = 0; step < RefinementSteps; ++step) {
    // rhs - A x, by rows of the permuted matrix, into the double vector of the solves.
    bool nonzero = false;
    const std::int32_t* const start = aStart_.data();
    const std::int32_t* const column = aColumn_.data();
    const Extended* const value = aValue_.data();
    const Extended* const solution = x.data();
    for (std::int32_t i = 0; i < n_; ++i) {
      Extended sum = rhs[static_cast<std::size_t>(i)];
#pragma GCC unroll 4
      for (std::int32_t k = start[i], end = start[i + 1]; k < end; ++k) sum -= value[k] * solution[column[k]];
      y[i] = static_cast<double>(sum);
      nonzero = nonzero || sum != 0;
    }
    if (!nonzero) break;
    SolvePermuted(y);
    bool changed = false;
    Extended correction = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const Extended before = x[i];
      const Extended d = y[i];
      const Extended after = before + d;
      x[i] = after;
      changed = changed || after != before;
      correction = std::max(correction, std::fabs(d));
    }
    // Corrections that no longer halve are the rounding of the residuals: the solution is as good as
    // long double makes it.
    if (!changed || (step > 0 && correction > 0.5L * previousCorrection)) break;
    previousCorrection = correction;
  }
  for (std::size_t i = 0; i < size; ++i) {
    b[perm_[i]] = x[i];
    y[i] = 0;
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
  const Extended result = std::max(estimate, 2 * alternative / (3 * static_cast<Extended>(n_)));
  // An inverse beyond the range of double makes infinities of the solves, and their differences NaN:
  // no estimate at all, so not a small one.
  return std::isnan(result) ? std::numeric_limits<Extended>::infinity() : result;
}

Extended TSparseLU::InverseNormBound() const {
  if (!factorised_) return 0;
  // M(U)^T w = e, then M(L)^T v = w (M(L) has a unit diagonal); the bound is the largest entry of v.
  double* const y = work_.data();
  double* const x = gathered_.data();
  const TSupernodeSolves& solves = SupernodeSolves(path_);
  std::fill(y, y + n_, 1.0);
  const std::int32_t supers = Supernodes();
  for (std::int32_t s = 0; s < supers; ++s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const TSupernodeFactors f = FactorsOf(u);
    solves.MagnitudeForward(f, y + superStart_[u], x);
    const std::int32_t* const rows = superRows_.data() + superRowStart_[u];
    solves.AddToRows(y, rows, x, f.M);
  }
  for (std::int32_t s = supers - 1; s >= 0; --s) {
    const std::size_t u = static_cast<std::size_t>(s);
    const TSupernodeFactors f = FactorsOf(u);
    const std::int32_t* const rows = superRows_.data() + superRowStart_[u];
    solves.GatherRows(x, y, rows, f.M);
    solves.MagnitudeBack(f, x, y + superStart_[u]);
  }
  double largest = 0;
  bool finite = true;
  for (std::int32_t i = 0; i < n_; ++i) {
    largest = std::max(largest, y[i]);
    finite = finite && std::isfinite(y[i]);
    y[i] = 0;
  }
  // An overflow (or an infinity times an explicit zero) bounds nothing.
  return finite ? static_cast<Extended>(largest) : std::numeric_limits<Extended>::infinity();
}

Extended TSparseLU::DominanceBound(Extended& norm) const {
  norm = 0;
  if (!factorised_) return 0;
  // The magnitudes of the values in double, as they were factorised, summed by permuted column; a
  // symmetric permutation keeps each column's diagonal on it (the entry of row i in column i), and a
  // column is dominant where twice its diagonal magnitude exceeds its sum. Each sum is at most n
  // roundings of 2^-53 away from its exact value: the sums are taken larger by far more than that.
  constexpr double SumRounding = 1 + 1E-10;
  double* const sums = work_.data();  // zero between calls (the solves leave it so)
  const std::int32_t* const start = aStart_.data();
  const std::int32_t* const column = aColumn_.data();
  const double* const value = aDouble_.data();
  const std::int32_t entries = start[n_];
  for (std::int32_t k = 0; k < entries; ++k) sums[column[k]] += std::fabs(value[k]);
  double largest = 0, smallest = std::numeric_limits<double>::infinity();
  for (std::int32_t i = 0; i < n_; ++i) {
    double diagonal = 0;
    for (std::int32_t k = start[i], end = start[i + 1]; k < end; ++k)
      if (column[k] == i) {
        diagonal = std::fabs(value[k]);
        break;
      }
    const double sum = sums[i] * SumRounding;
    largest = std::max(largest, sum);
    smallest = std::min(smallest, 2 * diagonal - sum);
    sums[i] = 0;
  }
  norm = largest;
  if (!(smallest > 0) || !std::isfinite(largest)) return std::numeric_limits<Extended>::infinity();
  return 1 / static_cast<Extended>(smallest);
}

std::int64_t TSparseLU::FillIn() const {
  if (!analysed_) return 0;
  return storedEntries_ - static_cast<std::int64_t>(aColumn_.size());
}

}  // namespace qor
