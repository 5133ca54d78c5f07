#include "solver/block_decomposition.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "solver/structure_cache.h"
#include "solver/work_array.h"

namespace qor {

namespace {

// Positions beyond the arrays of a unit are never touched.
std::int32_t ArrayRoom(const TModuleRecord& m) {
  std::size_t room = m.RowHeads.size();
  if (m.ColumnHeads.size() < room) room = m.ColumnHeads.size();
  if (m.VisitMarks.size() < room) room = m.VisitMarks.size();
  return room == 0 ? 0 : static_cast<std::int32_t>(room - 1);
}

void ShowErrorBox() {
  std::string text;
  GetMessageText(0, ErrorNumber, text);
  ShowMessageBox(text, MsgError, true);
}

// ---- Occurrence lists --------------------------------------------------------------------------

// Walks the equations as the occurrence lists are built from them and hands every node a row gets to
// add(row, equation, unknown number, variable index), which says whether the node was made. The marks
// that keep one node per unknown and row are cleared after each row. Equations solved at compile time
// get no row; rows beyond the arrays are counted but get no nodes. Returns the number of rows.
template <typename TAdd>
std::int32_t ScanOccurrences(TModuleRecord& m, TAdd&& add) {
  const std::int32_t room = ArrayRoom(m);
  std::int32_t row = 0;
  std::vector<TVariableInfo*> marked;
  TEquationRecord* equation = nullptr;
  auto occurrence = [&](std::int32_t v) {
    TVariableInfo* info = m.Variable(v);
    if (info == nullptr || info->OccurrenceMark != 0 || info->UnknownNo <= 0) return;
    if (info->UnknownNo > room) return;
    if (!add(row, equation, info->UnknownNo, v)) return;
    info->OccurrenceMark = 1;
    marked.push_back(info);
  };
  for (TEquationRecord* cursor = m.FirstEquation.get(); cursor != nullptr; cursor = cursor->Next.get()) {
    CheckAbort();
    TEquationRecord& eq = *cursor;
    if (eq.SolvedAtCompile != 0) continue;
    ++row;
    if (row > room) continue;  // no room for more rows (a set with far more equations than unknowns)
    equation = &eq;
    for (std::int32_t i = 1; i <= eq.CodeCount; ++i) {
      const std::int32_t word = eq.Code[i];
      if (word == CodeEnd) break;
      if ((word == CodeVariable || word == CodeImagVariable) && i < eq.CodeCount) {
        const std::int32_t v = eq.Code[++i];
        occurrence(v);
        if (const TVariableInfo* info = m.Variable(v); info != nullptr && info->GuessVar > 0) occurrence(info->GuessVar);
      }
    }
    // Variables of $COMMON read by the routines the equation calls.
    for (TArgumentList* call = eq.Calls.get(); call != nullptr; call = call->Next.get()) {
      const std::int32_t n = call->Kind;
      if (n < 1 || n > MaxRoutines) continue;
      TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
      if (routine == nullptr || routine->UsesCommon == 0) continue;
      for (TLocalVariable* local = routine->FirstLocal.get(); local != nullptr; local = local->Next.get())
        if (local->Link < 0) occurrence(-local->Link);
    }
    for (TVariableInfo* info : marked) info->OccurrenceMark = 0;
    marked.clear();
  }
  return row;
}

// Writes what a decomposition is made from (the record's Inputs) as the occurrences are scanned.
class TInputRecorder {
 public:
  // room: the size of the last record of the unit, which a decomposition of the same set fills again.
  TInputRecorder(std::vector<std::uintptr_t>& inputs, std::size_t room) : inputs_(inputs) {
    inputs_.clear();
    inputs_.reserve(room);
  }
  void Node(std::int32_t row, TEquationRecord* eq, std::int32_t column, std::int32_t v) {
    if (row != lastRow_ || eq != last_) {
      inputs_.push_back(0);
      inputs_.push_back(reinterpret_cast<std::uintptr_t>(eq));
      inputs_.push_back(static_cast<std::uintptr_t>(row));
      last_ = eq;
      lastRow_ = row;
    }
    inputs_.push_back(static_cast<std::uintptr_t>(column));
    inputs_.push_back(static_cast<std::uintptr_t>(v));
  }
  void Finish(std::int32_t rows) {
    inputs_.push_back(0);
    inputs_.push_back(static_cast<std::uintptr_t>(rows));
  }

 private:
  std::vector<std::uintptr_t>& inputs_;
  TEquationRecord* last_ = nullptr;
  std::int32_t lastRow_ = 0;
};

std::size_t RecordedInputsSize(const TModuleRecord& m) {
  const TStructureCache* cache = FindStructureCache(m);
  return cache != nullptr ? cache->Decomposition.Inputs.size() : 0;
}

// The lists, and in inputs what they were made from (the record's Inputs).
void BuildOccurrenceLists(TModuleRecord& m, std::vector<std::uintptr_t>& inputs) {
  for (std::int32_t p = m.RangeFirst; p <= m.RangeLast; ++p) {
    m.RowHeads[static_cast<std::size_t>(p)] = nullptr;
    m.ColumnHeads[static_cast<std::size_t>(p)] = nullptr;
  }
  TInputRecorder recorder(inputs, RecordedInputsSize(m));
  const std::int32_t rows = ScanOccurrences(m, [&](std::int32_t row, TEquationRecord* eq, std::int32_t column, std::int32_t v) {
    recorder.Node(row, eq, column, v);
    return AddOccurrence(m, row, column, v, eq) != nullptr;
  });
  recorder.Finish(rows);
}

// What a decomposition of the unit would be made from now (the record's Inputs).
std::vector<std::uintptr_t> DecompositionInputs(TModuleRecord& m) {
  std::vector<std::uintptr_t> inputs;
  TInputRecorder recorder(inputs, RecordedInputsSize(m));
  const std::int32_t rows = ScanOccurrences(m, [&](std::int32_t row, TEquationRecord* eq, std::int32_t column, std::int32_t v) {
    recorder.Node(row, eq, column, v);
    return true;
  });
  recorder.Finish(rows);
  return inputs;
}

void RenumberRow(TModuleRecord& m, std::int32_t row) {
  for (TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(row)]; node != nullptr; node = node->NextInRow)
    node->Row = row;
}

// ---- Matching: maximum transversal by depth-first augmenting paths, without recursion -----------

struct TPathFrame {
  std::int32_t Column;  // the column whose row is sought (a settled position)
  std::int32_t Next;    // next entry of the column's rows (TMatchWork::ColumnRows) to look at
  std::int32_t Chosen;  // row position handed to the frame above
};

struct TMatchWork {
  TWorkArray<std::uint8_t> Settled;
  TWorkArray<TPathFrame> Frames;
  // Per place: the search that visited it last (a search is numbered by the position it settles), or
  // HeldMark for a place the unit's visit marks held before the matching and no search has visited
  // yet. A place counts as visited in a search when its entry is that search's number or above, so no
  // mark is cleared between searches.
  TWorkArray<std::int32_t> VisitedBy;
  // The column lists as one array, in list order (the rows of column c's nodes are the entries
  // ColumnStart[c] .. ColumnStart[c + 1] - 1; a node's Row is its row's place before the matching): the
  // search walks them again and again, and the nodes lie scattered over the heap. The lists do not
  // change while rows are matched.
  std::vector<std::int32_t> ColumnStart, ColumnRows;
  // Per column: the entry from which the search for a row at an unsettled position goes on. A row
  // that reaches a settled position stays at settled positions (swaps only exchange it with the
  // position being settled), so the entries before it are never free again.
  TWorkArray<std::int32_t> FreeFrom;
  // The rows change places in these two arrays while the matching runs: the place of each row, and the
  // row at each place. The lists follow at the end.
  TWorkArray<std::int32_t> PlaceOf, RowAt;
};

// Exchanges the rows at places x and y.
inline void SwapPlaces(std::int32_t* placeOf, std::int32_t* rowAt, std::int32_t x, std::int32_t y) {
  std::swap(rowAt[x], rowAt[y]);
  placeOf[rowAt[x]] = x;
  placeOf[rowAt[y]] = y;
}

constexpr std::int32_t HeldMark = std::numeric_limits<std::int32_t>::max();

// Finds a row for position i in the search numbered search (1 and up, one more for each position); true
// when position i was settled (rows swapped along the path). The arrays are reached through local
// pointers: the stores on the way could otherwise stand for the vectors' own pointers.
bool AugmentingPath(TMatchWork& w, std::int32_t i, std::int32_t search) {
  std::int32_t* const visitedBy = w.VisitedBy.Data();
  const std::int32_t* const columnStart = w.ColumnStart.data();
  const std::int32_t* const columnRows = w.ColumnRows.data();
  const std::uint8_t* const settled = w.Settled.Data();
  TPathFrame* const frames = w.Frames.Data();
  std::int32_t* const freeFrom = w.FreeFrom.Data();
  std::int32_t* const placeOf = w.PlaceOf.Data();
  std::int32_t* const rowAt = w.RowAt.Data();
  auto visit = [visitedBy, search](std::int32_t p) { visitedBy[p] = search; };
  auto freeRow = [&](std::int32_t column) -> std::int32_t {
    std::int32_t k = freeFrom[column];
    const std::int32_t end = columnStart[column + 1];
    while (k < end && settled[placeOf[columnRows[k]]] != 0) ++k;
    freeFrom[column] = k;
    return k < end ? placeOf[columnRows[k]] : 0;
  };
  std::int32_t depth = 0;
  visit(i);
  std::int32_t found = freeRow(i);
  if (found == 0) frames[0] = TPathFrame{i, columnStart[i], 0};
  while (found == 0 && depth >= 0) {
    TPathFrame& f = frames[depth];
    std::int32_t k = f.Next;
    const std::int32_t end = columnStart[f.Column + 1];
    while (k < end && visitedBy[placeOf[columnRows[k]]] >= search) ++k;
    if (k == end) {
      --depth;  // this column has no other row: back to the column below
      continue;
    }
    f.Next = k + 1;
    const std::int32_t r = placeOf[columnRows[k]];
    f.Chosen = r;
    visit(r);
    found = freeRow(r);
    if (found == 0) frames[++depth] = TPathFrame{r, columnStart[r], 0};
    else ++depth;  // the frame of column r succeeded at once
  }
  if (found == 0) return false;
  // Unwind as the recursive search would: the innermost swap first, then each column's own.
  SwapPlaces(placeOf, rowAt, found, i);
  for (std::int32_t k = depth - 1; k >= 0; --k) SwapPlaces(placeOf, rowAt, frames[k].Chosen, i);
  return true;
}

void MatchEquations(TModuleRecord& m, TMatchWork& w) {
  const std::size_t rows = w.FreeFrom.Size();
  w.ColumnStart.assign(rows + 1, 0);
  w.ColumnRows.clear();
  for (std::size_t c = 0; c < rows; ++c) {
    const std::ptrdiff_t p = static_cast<std::ptrdiff_t>(c);
    w.ColumnStart[c] = static_cast<std::int32_t>(w.ColumnRows.size());
    if (c < m.ColumnHeads.size())
      for (const TOccurrenceNode* node = m.ColumnHeads[c]; node != nullptr; node = node->NextInColumn)
        w.ColumnRows.push_back(node->Row);
    w.FreeFrom[p] = w.ColumnStart[c];
    w.PlaceOf[p] = w.RowAt[p] = static_cast<std::int32_t>(c);
  }
  w.ColumnStart[rows] = static_cast<std::int32_t>(w.ColumnRows.size());
  // A place the unit's marks hold stays out of every search until a search starts there; the marks
  // left at the end are those of the places no search visited.
  const std::size_t marked = std::min(rows, m.VisitMarks.size());
  for (std::size_t p = 0; p < marked; ++p)
    if (m.VisitMarks[p] != 0) w.VisitedBy[static_cast<std::ptrdiff_t>(p)] = HeldMark;
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i)
    if (AugmentingPath(w, i, i - m.RangeFirst + 1)) w.Settled[i] = 1;
  for (std::size_t p = 0; p < marked; ++p)
    if (m.VisitMarks[p] != 0 && w.VisitedBy[static_cast<std::ptrdiff_t>(p)] != HeldMark) m.VisitMarks[p] = 0;
  // The rows to their places, each renumbered once.
  std::vector<TOccurrenceNode*> heads(m.RowHeads.begin(), m.RowHeads.begin() + static_cast<std::ptrdiff_t>(rows));
  for (std::size_t c = 0; c < rows; ++c)
    if (const std::int32_t row = w.RowAt[static_cast<std::ptrdiff_t>(c)]; row != static_cast<std::int32_t>(c)) {
      m.RowHeads[c] = heads[static_cast<std::size_t>(row)];
      RenumberRow(m, static_cast<std::int32_t>(c));
    }
}

// ---- Blocks: strongly connected components, in solving order, without recursion ----------------

struct TBlockWork {
  TWorkArray<std::int16_t> Order;
  TWorkArray<std::int16_t> Components;
  TWorkArray<std::int16_t> Labels;
  TWorkArray<std::int16_t> Path;
  TWorkArray<TOccurrenceNode*> Iterators;
};

void FindBlocks(TModuleRecord& m, TBlockWork& w) {
  const std::int32_t n = m.RangeSize;
  m.BlockCount = 0;
  if (n <= 0) return;
  for (std::int32_t p = 1; p <= n; ++p) {
    w.Iterators[p] = m.RowHeads[static_cast<std::size_t>(p)];
    w.Labels[p] = 0;
    w.Order[p] = static_cast<std::int16_t>(p);
  }
  std::int32_t i = 0, j = 1, k = 1, a = 1, nextStart = 1;
  w.Components[1] = 1;
  w.Path[1] = 1;
  w.Labels[1] = 1;
  auto fail = [] { ErrorNumber = msg::InconsistencyEncounteredSetProblem; };
  while (i != n) {
    if (TOccurrenceNode* node = w.Iterators[a]) {
      w.Iterators[a] = node->NextInRow;
      const std::int32_t v = node->Column;
      if (v == a || v < 1 || v > n) continue;
      const std::int32_t lv = w.Labels[v];
      if (lv == 0) {
        w.Components[++j] = static_cast<std::int16_t>(v);
        w.Path[++k] = static_cast<std::int16_t>(v);
        w.Labels[v] = static_cast<std::int16_t>(v);
        a = v;
      } else if (lv > 0) {
        std::int32_t l = j;
        while (true) {
          if (l <= 0) return fail();
          if (w.Labels[w.Components[l]] == lv) break;
          w.Labels[w.Components[l]] = static_cast<std::int16_t>(lv);
          --l;
        }
      }
      continue;
    }
    if (w.Labels[a] == a) {
      ++m.BlockCount;
      w.Order[++i] = static_cast<std::int16_t>(a);
      w.Labels[a] = -1;
      while (j > 0 && w.Components[j] != a) {
        const std::int32_t top = w.Components[j];
        w.Order[++i] = static_cast<std::int16_t>(top);
        w.Labels[top] = -1;
        w.Components[j--] = 0;
      }
      if (j <= 0) return fail();
      if (static_cast<std::size_t>(m.BlockCount) < m.BlockEnds.size())
        m.BlockEnds[static_cast<std::size_t>(m.BlockCount)] = static_cast<std::int16_t>(i);
      w.Components[j--] = 0;
    }
    if (k < 0) return fail();
    if (k > 0) w.Path[k] = 0;
    --k;
    if (k > 0) a = w.Path[k];
    if (j == 0 && i < n) {
      while (nextStart <= n && w.Labels[nextStart] != 0) ++nextStart;
      if (nextStart > n) return fail();
      a = nextStart;
      w.Components[++j] = static_cast<std::int16_t>(a);
      k = k < 0 ? 0 : k;
      w.Path[++k] = static_cast<std::int16_t>(a);
      w.Labels[a] = static_cast<std::int16_t>(a);
    }
  }
}

void PruneToBlocks(TModuleRecord& m) {
  std::int32_t previousEnd = 0;
  for (std::int32_t b = 1; b <= m.BlockCount; ++b) {
    const std::int32_t first = previousEnd + 1;
    const std::int32_t last = m.BlockEnds[static_cast<std::size_t>(b)];
    m.RangeSize = last - previousEnd;
    m.RangeFirst = static_cast<std::int16_t>(first);
    m.RangeLast = static_cast<std::int16_t>(last);
    for (std::int32_t row = first; row <= last; ++row) {
      TOccurrenceNode** link = &m.RowHeads[static_cast<std::size_t>(row)];
      while (TOccurrenceNode* node = *link) {
        if (node->Column < first || node->Column > last) {
          *link = node->NextInRow;  // its storage goes with the unit's other nodes
        } else {
          link = &node->NextInRow;
        }
      }
    }
    // Each block's column lists are rebuilt at once, so that no column list refers to a released node.
    SortOccurrenceLists(m);
    previousEnd = last;
  }
  m.RangeSize = m.UnknownCount;
}

// ---- Keeping a decomposition whose structure did not change --------------------------------------

// Notes what the decomposition of a square set was made from and what it left. Anything else is not
// kept (a set that is not square is reported, not solved).
void RecordDecomposition(TModuleRecord& m, std::vector<std::uintptr_t> inputs) {
  TDecompositionRecord& r = StructureCacheOf(m).Decomposition;
  r.Valid = false;
  const std::int32_t n = m.UnknownCount, room = ArrayRoom(m);
  if (HasError() || m.EquationCount != n || n < 1 || n > room) return;
  r.UnknownCount = n;
  r.EquationCount = m.EquationCount;
  r.VariableCount = m.VariableCount;
  r.Room = room;
  r.Inputs = std::move(inputs);
  // The lists are copied into storage of their own size (the record stays while the unit is solved).
  std::size_t nodes = 0;
  for (std::int32_t p = 1; p <= n; ++p) nodes += static_cast<std::size_t>(RowLength(m, p));
  r.RowStart.clear();
  r.RowStart.reserve(static_cast<std::size_t>(n) + 1);
  r.RowStart.push_back(0);
  r.RowNodes.clear();
  r.RowNodes.reserve(nodes);
  r.ColumnStart.clear();
  r.ColumnStart.reserve(static_cast<std::size_t>(n) + 1);
  r.ColumnStart.push_back(0);
  r.ColumnRows.clear();
  r.ColumnRows.reserve(nodes);
  for (std::int32_t p = 1; p <= n; ++p) {
    for (const TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(p)]; node != nullptr; node = node->NextInRow)
      r.RowNodes.push_back({node->Column, node->VarIndex, node->Equation});
    r.RowStart.push_back(static_cast<std::int32_t>(r.RowNodes.size()));
    for (const TOccurrenceNode* node = m.ColumnHeads[static_cast<std::size_t>(p)]; node != nullptr; node = node->NextInColumn)
      r.ColumnRows.push_back(node->Row);
    r.ColumnStart.push_back(static_cast<std::int32_t>(r.ColumnRows.size()));
  }
  r.BlockCount = m.BlockCount;
  r.RangeFirst = m.RangeFirst;
  r.RangeLast = m.RangeLast;
  r.RangeSize = m.RangeSize;
  r.BlockEnds.assign(m.BlockEnds.begin(), m.BlockEnds.begin() + std::min<std::size_t>(m.BlockEnds.size(), static_cast<std::size_t>(m.BlockCount) + 1));
  r.VariableBlocks.assign(static_cast<std::size_t>(m.VariableCount) + 1, 0);
  for (std::int32_t v = 1; v <= m.VariableCount; ++v)
    if (const TVariableInfo* info = m.Variable(v)) r.VariableBlocks[static_cast<std::size_t>(v)] = info->BlockNo;
  r.EquationBlocks.clear();
  for (std::int32_t p = 1; p <= n; ++p)
    if (const TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(p)]; node != nullptr && node->Equation != nullptr)
      r.EquationBlocks.emplace_back(node->Equation, node->Equation->BlockNo);
  r.Valid = true;
}

// True when a decomposition now would be made from the recorded inputs and the unit's lists are still
// exactly what that decomposition left: the same nodes in the same order in every row and column list,
// no fill-in, every derivative 0 and every visit mark clear. A decomposition would then build the
// same lists and set the same fields again.
bool DecompositionStands(TModuleRecord& m) {
  const TStructureCache* cache = FindStructureCache(m);
  if (!ReuseSolverStructure || cache == nullptr) return false;
  const TDecompositionRecord& r = cache->Decomposition;
  const std::int32_t n = m.UnknownCount, room = ArrayRoom(m);
  if (!(r.Valid && r.UnknownCount == n && r.EquationCount == m.EquationCount && r.VariableCount == m.VariableCount &&
        r.Room == room && n <= room && r.VariableBlocks.size() == static_cast<std::size_t>(r.VariableCount) + 1 &&
        m.BlockEnds.size() >= r.BlockEnds.size()))
    return false;
  for (std::int32_t p = 1; p <= room; ++p)
    if (m.VisitMarks[static_cast<std::size_t>(p)] != 0) return false;
  for (std::int32_t p = n + 1; p <= room; ++p)
    if (m.RowHeads[static_cast<std::size_t>(p)] != nullptr || m.ColumnHeads[static_cast<std::size_t>(p)] != nullptr) return false;
  // Rows: the recorded nodes in order. Each row's cursor then follows the column lists, which must
  // reach every node of the row once, in the row's order.
  std::vector<const TOccurrenceNode*> cursor(static_cast<std::size_t>(n) + 1);
  for (std::int32_t p = 1; p <= n; ++p) {
    const TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(p)];
    cursor[static_cast<std::size_t>(p)] = node;
    for (std::int32_t k = r.RowStart[static_cast<std::size_t>(p) - 1]; k < r.RowStart[static_cast<std::size_t>(p)]; ++k) {
      const TDecompositionRecord::TNode& expected = r.RowNodes[static_cast<std::size_t>(k)];
      if (node == nullptr || node->Row != p || node->Column != expected.Column || node->VarIndex != expected.VarIndex ||
          node->Equation != expected.Equation || node->Derivative != 0)
        return false;
      node = node->NextInRow;
    }
    if (node != nullptr) return false;
  }
  for (std::int32_t c = 1; c <= n; ++c) {
    const TOccurrenceNode* node = m.ColumnHeads[static_cast<std::size_t>(c)];
    for (std::int32_t k = r.ColumnStart[static_cast<std::size_t>(c) - 1]; k < r.ColumnStart[static_cast<std::size_t>(c)]; ++k) {
      const std::int32_t row = r.ColumnRows[static_cast<std::size_t>(k)];
      if (node == nullptr || node->Column != c || node->Row != row || row < 1 || row > n ||
          cursor[static_cast<std::size_t>(row)] != node)
        return false;
      cursor[static_cast<std::size_t>(row)] = node->NextInRow;
      node = node->NextInColumn;
    }
    if (node != nullptr) return false;
  }
  for (std::int32_t p = 1; p <= n; ++p)
    if (cursor[static_cast<std::size_t>(p)] != nullptr) return false;
  return DecompositionInputs(m) == r.Inputs && NoError();
}

// The fields a decomposition sets, from the record (the lists already stand).
void RestoreDecomposition(TModuleRecord& m) {
  TStructureCache& cache = StructureCacheOf(m);
  const TDecompositionRecord& r = cache.Decomposition;
  for (std::size_t b = 0; b < r.BlockEnds.size(); ++b) m.BlockEnds[b] = r.BlockEnds[b];
  m.BlockCount = r.BlockCount;
  m.RangeFirst = r.RangeFirst;
  m.RangeLast = r.RangeLast;
  m.RangeSize = r.RangeSize;
  for (std::int32_t v = 1; v <= m.VariableCount; ++v)
    if (TVariableInfo* info = m.Variable(v)) info->BlockNo = r.VariableBlocks[static_cast<std::size_t>(v)];
  for (const auto& [equation, block] : r.EquationBlocks) equation->BlockNo = block;
  ++cache.DecompositionsKept;
}

}  // namespace

// ---- Public services --------------------------------------------------------------------------------

TOccurrenceNode* AddOccurrence(TModuleRecord& m, std::int32_t row, std::int32_t column, std::int32_t varIndex,
                               TEquationRecord* equation) {
  TOccurrenceNode* node = m.OccurrenceNodes.Take();
  if (node == nullptr) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return nullptr;
  }
  node->Row = row;
  node->Column = column;
  node->VarIndex = varIndex;
  node->Equation = equation;
  node->NextInRow = m.RowHeads[static_cast<std::size_t>(row)];
  m.RowHeads[static_cast<std::size_t>(row)] = node;
  node->NextInColumn = m.ColumnHeads[static_cast<std::size_t>(column)];
  m.ColumnHeads[static_cast<std::size_t>(column)] = node;
  return node;
}

bool PermuteRows(TModuleRecord& m, const std::int16_t* p) {
  const std::int32_t first = m.RangeFirst, last = m.RangeLast;
  if (last < first) return true;
  TWorkArray<TOccurrenceNode*> copy;
  if (!copy.Allocate(static_cast<std::size_t>(last + 1))) return false;
  for (std::int32_t k = first; k <= last; ++k) copy[k] = m.RowHeads[static_cast<std::size_t>(k)];
  for (std::int32_t k = first; k <= last; ++k) {
    m.RowHeads[static_cast<std::size_t>(k)] = copy[p[k]];
    RenumberRow(m, k);
  }
  return true;
}

bool PermuteColumns(TModuleRecord& m, const std::int16_t* p) {
  const std::int32_t first = m.RangeFirst, last = m.RangeLast;
  if (last < first) return true;
  TWorkArray<TOccurrenceNode*> copy;
  if (!copy.Allocate(static_cast<std::size_t>(last + 1))) return false;
  for (std::int32_t k = first; k <= last; ++k) copy[k] = m.ColumnHeads[static_cast<std::size_t>(k)];
  for (std::int32_t k = first; k <= last; ++k) {
    m.ColumnHeads[static_cast<std::size_t>(k)] = copy[p[k]];
    for (TOccurrenceNode* node = m.ColumnHeads[static_cast<std::size_t>(k)]; node != nullptr; node = node->NextInColumn)
      node->Column = k;
  }
  return true;
}

void SortOccurrenceLists(TModuleRecord& m) {
  const std::int32_t first = m.RangeFirst, last = m.RangeLast;
  if (last < first || last > ArrayRoom(m)) return;
  // Nodes of a row whose column lies outside the range (a set that was not pruned) keep their place at
  // the end of their row; they are not entered in the range's column lists.
  std::vector<std::pair<std::int32_t, TOccurrenceNode*>> outside;
  for (std::int32_t c = first; c <= last; ++c) m.ColumnHeads[static_cast<std::size_t>(c)] = nullptr;
  for (std::int32_t r = last; r >= first; --r) {
    TOccurrenceNode* tail = nullptr;
    for (TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(r)]; node != nullptr;) {
      TOccurrenceNode* next = node->NextInRow;
      if (node->Column < first || node->Column > last) {
        if (tail == nullptr) outside.emplace_back(r, node);
        else tail->NextInRow = node;
        tail = node;
        node->NextInRow = nullptr;
      } else {
        node->NextInColumn = m.ColumnHeads[static_cast<std::size_t>(node->Column)];
        m.ColumnHeads[static_cast<std::size_t>(node->Column)] = node;
      }
      node = next;
    }
  }
  for (std::int32_t r = first; r <= last; ++r) m.RowHeads[static_cast<std::size_t>(r)] = nullptr;
  for (std::int32_t c = last; c >= first; --c)
    for (TOccurrenceNode* node = m.ColumnHeads[static_cast<std::size_t>(c)]; node != nullptr; node = node->NextInColumn) {
      node->NextInRow = m.RowHeads[static_cast<std::size_t>(node->Row)];
      m.RowHeads[static_cast<std::size_t>(node->Row)] = node;
    }
  for (auto& [row, chain] : outside) {
    TOccurrenceNode** link = &m.RowHeads[static_cast<std::size_t>(row)];
    while (*link != nullptr) link = &(*link)->NextInRow;
    *link = chain;
  }
}

std::int32_t RowLength(const TModuleRecord& m, std::int32_t row) {
  std::int32_t n = 0;
  for (const TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(row)]; node != nullptr; node = node->NextInRow) ++n;
  return n;
}

namespace {

// Moves the nodes of rows and columns 1..n to one block of fresh storage in row order, keeping every
// list's order: the nodes were made in equation order, and once the rows are permuted a row's nodes lie
// far from the next row's, while the Jacobian build and the copy into the factors walk the rows one
// after the other. In the block the nodes follow one another without the allocator's headers between
// them, each on a cache line of its own. Only for lists where every node of a column list is in a row
// list (a pruned set). Without memory for the block the old nodes stay, as good as before.
void RelocateNodesInRowOrder(TModuleRecord& m, std::int32_t n) {
  if (n < 1 || static_cast<std::size_t>(n) >= m.RowHeads.size() || static_cast<std::size_t>(n) >= m.ColumnHeads.size())
    return;
  std::size_t count = 0;
  for (std::int32_t r = 1; r <= n; ++r) count += static_cast<std::size_t>(RowLength(m, r));
  TOccurrenceBlock block = NewOccurrenceBlock(count);
  if (!block) return;
  TOccurrenceNode* const fresh = block.get();
  // Each old node's row link is now the way to its copy; the row lists of the copies follow the old ones.
  std::size_t k = 0;
  for (std::int32_t r = 1; r <= n; ++r) {
    TOccurrenceNode* previous = nullptr;
    for (TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(r)]; node != nullptr;) {
      TOccurrenceNode* const next = node->NextInRow;
      TOccurrenceNode* const copy = &fresh[k++];
      *copy = *node;
      copy->NextInRow = nullptr;
      copy->NextInColumn = nullptr;
      if (previous == nullptr) m.RowHeads[static_cast<std::size_t>(r)] = copy;
      else previous->NextInRow = copy;
      previous = copy;
      node->NextInRow = copy;
      node = next;
    }
  }
  for (std::int32_t c = 1; c <= n; ++c) {
    TOccurrenceNode** link = &m.ColumnHeads[static_cast<std::size_t>(c)];
    for (TOccurrenceNode* node = *link; node != nullptr; node = node->NextInColumn) {
      *link = node->NextInRow;
      link = &node->NextInRow->NextInColumn;
    }
    *link = nullptr;
  }
  // The old nodes go with their blocks unless a list outside 1..n still holds a node (which may be one
  // of them): the blocks then stay until the lists are freed.
  const auto outside = [n](const std::vector<TOccurrenceNode*>& heads) {
    for (std::size_t p = 0; p < heads.size(); ++p)
      if ((p == 0 || p > static_cast<std::size_t>(n)) && heads[p] != nullptr) return true;
    return false;
  };
  if (!outside(m.RowHeads) && !outside(m.ColumnHeads)) m.OccurrenceNodes.Release();
  m.OccurrenceNodes.Keep(std::move(block));
}

}  // namespace

void BlockEquationSet(TModuleRecord& m) {
  const std::int32_t n = m.UnknownCount;
  if (n > ArrayRoom(m) || n < 0) {
    ErrorNumber = msg::MaximumPossibleNumberEquations;
    ShowErrorBox();
    return;
  }
  FreeOccurrenceNodes(m);
  TStructureCache& cache = StructureCacheOf(m);
  cache.Decomposition.Valid = false;
  ++cache.DecompositionsMade;
  m.RangeSize = n;
  TMatchWork match;
  TBlockWork blocks;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  // The matching may take any row of the unit (rows beyond n exist when there are more equations).
  const std::size_t rows = static_cast<std::size_t>(ArrayRoom(m)) + 1;
  if (!blocks.Order.Allocate(size) || !blocks.Components.Allocate(size) || !blocks.Labels.Allocate(size) ||
      !blocks.Path.Allocate(size) || !blocks.Iterators.Allocate(size) || !match.Settled.Allocate(rows) ||
      !match.Frames.Allocate(rows) || !match.VisitedBy.Allocate(rows) || !match.FreeFrom.Allocate(rows) ||
      !match.PlaceOf.Allocate(rows) || !match.RowAt.Allocate(rows))
    return;
  m.RangeFirst = 1;
  m.RangeLast = static_cast<std::int16_t>(n);

  // What this decomposition is made from is kept with its result.
  std::vector<std::uintptr_t> inputs;
  BuildOccurrenceLists(m, inputs);
  MatchEquations(m, match);
  FindBlocks(m, blocks);
  if (HasError()) {
    ShowErrorBox();
    return;
  }

  m.BlockEnds[0] = 0;
  for (std::int32_t v = 1; v <= m.VariableCount; ++v)
    if (TVariableInfo* info = m.Variable(v)) info->BlockNo = 0;
  for (std::int32_t b = 1; b <= m.BlockCount; ++b)
    for (std::int32_t j = m.BlockEnds[static_cast<std::size_t>(b - 1)] + 1; j <= m.BlockEnds[static_cast<std::size_t>(b)]; ++j)
      for (TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(blocks.Order[j])]; node != nullptr; node = node->NextInRow) {
        if (node->Equation != nullptr) node->Equation->BlockNo = b;
        if (TVariableInfo* info = m.Variable(node->VarIndex); info != nullptr && info->BlockNo <= 0)
          info->BlockNo = static_cast<std::int16_t>(b);
      }

  if (!PermuteRows(m, blocks.Order.Data()) || !PermuteColumns(m, blocks.Order.Data())) return;
  const bool pruned = m.EquationCount == m.UnknownCount;
  if (pruned) PruneToBlocks(m);
  SortOccurrenceLists(m);
  if (pruned) RelocateNodesInRowOrder(m, n);
  RecordDecomposition(m, std::move(inputs));
}

void RestoreReleasedOccurrenceLists(TModuleRecord& m) {
  const std::int32_t n = m.UnknownCount;
  if (n < 1 || m.RowHeads.size() <= static_cast<std::size_t>(n)) return;
  for (std::int32_t row = 1; row <= n; ++row)
    if (m.RowHeads[static_cast<std::size_t>(row)] != nullptr) return;
  BlockEquationSet(m);
}

void BlockEquationSets() {
  if (MainModule != nullptr && MainModule->UnknownCount > MaxSolverUnknowns) {
    ErrorNumber = msg::MaximumPossibleNumberEquations;
    ShowErrorBox();
    return;
  }
  // A unit whose lists are still those of its last decomposition, made from what a decomposition would
  // be made from now, keeps them (the second decomposition of a solve, a solve again of the same set);
  // the lists of every other unit are released first, as always.
  std::vector<TModuleRecord*> standing;
  for (auto& unit : ModuleList)
    if (unit && !unit->RowHeads.empty() && NoError() && DecompositionStands(*unit)) standing.push_back(unit.get());
  for (auto& unit : ModuleList)
    if (unit && !unit->RowHeads.empty() && std::find(standing.begin(), standing.end(), unit.get()) == standing.end())
      FreeOccurrenceNodes(*unit);
  for (auto& unit : ModuleList) {
    if (!unit || unit->RowHeads.empty()) continue;
    if (std::find(standing.begin(), standing.end(), unit.get()) != standing.end()) RestoreDecomposition(*unit);
    else BlockEquationSet(*unit);
    if (HasError()) break;
  }
}

// ---- Values from guesses and limits -----------------------------------------------------------------

void ClampVariableValue(TModuleRecord& m, std::int32_t n) {
  TVariableInfo* v = m.Variable(n);
  if (v == nullptr) return;
  if (v->Value < v->Lower) v->Value = v->Lower;
  if (v->Value > v->Upper) v->Value = v->Upper;
}

void SetValueFromGuess(TModuleRecord& unit, std::int32_t n) {
  TModuleRecord* m = &unit;
  TVariableInfo* v = m->Variable(n);
  if (v == nullptr || v->IsString != 0) return;
  if (TVariableInfo* lower = m->Variable(v->LowerVar); v->LowerVar > 0 && lower != nullptr) {
    ClampVariableValue(unit, v->LowerVar);
    v->Lower = lower->Value;
  }
  if (TVariableInfo* upper = m->Variable(v->UpperVar); v->UpperVar > 0 && upper != nullptr) {
    ClampVariableValue(unit, v->UpperVar);
    v->Upper = upper->Value;
  }
  if (TVariableInfo* guess = m->Variable(v->GuessVar); v->GuessVar > 0 && guess != nullptr) {
    ClampVariableValue(unit, v->GuessVar);
    v->Guess = guess->Value;
  }
  v->Value = v->Guess;
  if (v->Guess < v->Lower || v->Guess > v->Upper) {
    MessageParams[1] = ModuleLocalName(v->Name).substr(0, MessageParamLength);
    MessageParams[2] = FormatNumber(v->Format, v->Guess).substr(0, MessageParamLength);
    MessageParams[3] = FormatNumber(v->Format, v->Lower).substr(0, MessageParamLength);
    MessageParams[4] = FormatNumber(v->Format, v->Upper).substr(0, MessageParamLength);
    MessageHelpContext = 35;
    ErrorNumber = msg::GuessValueNotWithin;
    m->ProblemEquation = nullptr;
  }
}

void SetValuesFromGuesses() {
  for (auto& unit : ModuleList) {
    if (!unit) continue;
    const std::int32_t count = unit->UnknownCount;
    for (std::int32_t k = 1; k <= count && static_cast<std::size_t>(k) < unit->Unknowns.size(); ++k) {
      SetValueFromGuess(*unit, unit->Unknowns[static_cast<std::size_t>(k)]);
      if (HasError()) break;
    }
    if (HasError()) break;
  }
}

std::string ModuleLocalName(const std::string& name) {
  if (name.empty() || name[0] != '@') return name;
  const std::size_t slash = name.find('\\');
  if (slash == std::string::npos) return name;
  std::int32_t number = 0;
  bool digits = slash > 1;
  for (std::size_t i = 1; i < slash; ++i) {
    if (name[i] < '0' || name[i] > '9') {
      digits = false;
      break;
    }
    if (number < 100000) number = number * 10 + (name[i] - '0');
  }
  std::string rest = name.substr(slash + 1);
  if (const std::size_t dot = rest.find('.'); dot != std::string::npos) rest = rest.substr(dot + 1);
  std::string text = rest + " in module ";
  if (text.size() > 40) text.resize(40);
  if (digits && number >= 0 && static_cast<std::size_t>(number) < ModuleList.size() && ModuleList[static_cast<std::size_t>(number)])
    text += ModuleList[static_cast<std::size_t>(number)]->Name;
  if (text.size() > 71) text.resize(71);
  return text;
}

}  // namespace qor
