#include "solver/block_decomposition.h"

#include <new>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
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

struct TBuildState {
  TModuleRecord* Module = nullptr;
  std::int32_t Row = 0;
  TEquationRecord* Equation = nullptr;
};

void AddVariableOccurrence(TBuildState& s, std::int32_t v) {
  TModuleRecord& m = *s.Module;
  TVariableInfo* info = m.Variable(v);
  if (info == nullptr || info->OccurrenceMark != 0 || info->UnknownNo <= 0) return;
  if (info->UnknownNo > ArrayRoom(m)) return;
  if (AddOccurrence(m, s.Row, info->UnknownNo, v, s.Equation) == nullptr) return;
  info->OccurrenceMark = 1;
}

void AddCommonOccurrences(TBuildState& s) {
  for (TArgumentList* call = s.Equation->Calls.get(); call != nullptr; call = call->Next.get()) {
    const std::int32_t n = call->Kind;
    if (n < 1 || n > MaxRoutines) continue;
    TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(n)].get();
    if (routine == nullptr || routine->UsesCommon == 0) continue;
    for (TLocalVariable* local = routine->FirstLocal.get(); local != nullptr; local = local->Next.get())
      if (local->Link < 0) AddVariableOccurrence(s, -local->Link);
  }
}

void BuildOccurrenceLists(TModuleRecord& m) {
  for (std::int32_t p = m.RangeFirst; p <= m.RangeLast; ++p) {
    m.RowHeads[static_cast<std::size_t>(p)] = nullptr;
    m.ColumnHeads[static_cast<std::size_t>(p)] = nullptr;
  }
  const std::int32_t room = ArrayRoom(m);
  TBuildState s;
  s.Module = &m;
  for (CurrentEquation = m.FirstEquation.get(); CurrentEquation != nullptr; CurrentEquation = CurrentEquation->Next.get()) {
    CheckAbort();
    TEquationRecord& eq = *CurrentEquation;
    if (eq.SolvedAtCompile != 0) continue;
    ++s.Row;
    if (s.Row > room) continue;  // no room for more rows (a set with far more equations than unknowns)
    s.Equation = &eq;
    for (std::int32_t i = 1; i <= eq.CodeCount; ++i) {
      const std::int32_t word = eq.Code[i];
      if (word == CodeEnd) break;
      if ((word == CodeVariable || word == CodeImagVariable) && i < eq.CodeCount) {
        const std::int32_t v = eq.Code[++i];
        AddVariableOccurrence(s, v);
        if (const TVariableInfo* info = m.Variable(v); info != nullptr && info->GuessVar > 0)
          AddVariableOccurrence(s, info->GuessVar);
      }
    }
    AddCommonOccurrences(s);
    // Clear the marks of this equation's unknowns (the nodes just made are the whole row).
    for (TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(s.Row)]; node != nullptr; node = node->NextInRow)
      if (TVariableInfo* info = m.Variable(node->VarIndex)) info->OccurrenceMark = 0;
  }
  CurrentEquation = nullptr;
}

void RenumberRow(TModuleRecord& m, std::int32_t row) {
  for (TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(row)]; node != nullptr; node = node->NextInRow)
    node->Row = row;
}

void SwapRows(TModuleRecord& m, std::int32_t x, std::int32_t y) {
  if (x == y) return;
  std::swap(m.RowHeads[static_cast<std::size_t>(x)], m.RowHeads[static_cast<std::size_t>(y)]);
  RenumberRow(m, x);
  RenumberRow(m, y);
}

// ---- Matching: maximum transversal by depth-first augmenting paths, without recursion -----------

struct TPathFrame {
  std::int32_t Column;          // the column whose row is sought (a settled position)
  TOccurrenceNode* Next;        // next node of the column list to look at
  std::int32_t Chosen;          // row position handed to the frame above
};

struct TMatchWork {
  TWorkArray<std::uint8_t> Settled;
  TWorkArray<TPathFrame> Frames;
  TWorkArray<std::int32_t> Visited;
};

// Finds a row for position i; true when position i was settled (rows swapped along the path).
bool AugmentingPath(TModuleRecord& m, TMatchWork& w, std::int32_t i, std::int32_t& visitedCount) {
  auto visit = [&](std::int32_t p) {
    m.VisitMarks[static_cast<std::size_t>(p)] = 1;
    w.Visited[visitedCount++] = p;
  };
  auto freeRow = [&](std::int32_t column) -> std::int32_t {
    for (TOccurrenceNode* node = m.ColumnHeads[static_cast<std::size_t>(column)]; node != nullptr; node = node->NextInColumn)
      if (w.Settled[node->Row] == 0) return node->Row;
    return 0;
  };
  std::int32_t depth = 0;
  visit(i);
  std::int32_t found = freeRow(i);
  if (found == 0) w.Frames[0] = TPathFrame{i, m.ColumnHeads[static_cast<std::size_t>(i)], 0};
  while (found == 0 && depth >= 0) {
    TPathFrame& f = w.Frames[depth];
    TOccurrenceNode* node = f.Next;
    while (node != nullptr && m.VisitMarks[static_cast<std::size_t>(node->Row)] != 0) node = node->NextInColumn;
    if (node == nullptr) {
      --depth;  // this column has no other row: back to the column below
      continue;
    }
    f.Next = node->NextInColumn;
    const std::int32_t r = node->Row;
    f.Chosen = r;
    visit(r);
    found = freeRow(r);
    if (found == 0) w.Frames[++depth] = TPathFrame{r, m.ColumnHeads[static_cast<std::size_t>(r)], 0};
    else ++depth;  // the frame of column r succeeded at once
  }
  if (found == 0) return false;
  // Unwind as the recursive search would: the innermost swap first, then each column's own.
  SwapRows(m, found, i);
  for (std::int32_t k = depth - 1; k >= 0; --k) SwapRows(m, w.Frames[k].Chosen, i);
  return true;
}

void MatchEquations(TModuleRecord& m, TMatchWork& w) {
  for (std::int32_t i = m.RangeFirst; i <= m.RangeLast; ++i) {
    std::int32_t visitedCount = 0;
    if (AugmentingPath(m, w, i, visitedCount)) w.Settled[i] = 1;
    for (std::int32_t k = 0; k < visitedCount; ++k) m.VisitMarks[static_cast<std::size_t>(w.Visited[k])] = 0;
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
          *link = node->NextInRow;
          delete node;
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

}  // namespace

// ---- Public services --------------------------------------------------------------------------------

TOccurrenceNode* AddOccurrence(TModuleRecord& m, std::int32_t row, std::int32_t column, std::int32_t varIndex,
                               TEquationRecord* equation) {
  TOccurrenceNode* node = new (std::nothrow) TOccurrenceNode;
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

void BlockEquationSet() {
  if (CurrentModule == nullptr) return;
  TModuleRecord& m = *CurrentModule;
  const std::int32_t n = m.UnknownCount;
  if (n > ArrayRoom(m) || n < 0) {
    ErrorNumber = msg::MaximumPossibleNumberEquations;
    ShowErrorBox();
    return;
  }
  FreeOccurrenceNodes(m);
  m.RangeSize = n;
  TMatchWork match;
  TBlockWork blocks;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  // The matching may take any row of the unit (rows beyond n exist when there are more equations).
  const std::size_t rows = static_cast<std::size_t>(ArrayRoom(m)) + 1;
  if (!blocks.Order.Allocate(size) || !blocks.Components.Allocate(size) || !blocks.Labels.Allocate(size) ||
      !blocks.Path.Allocate(size) || !blocks.Iterators.Allocate(size) || !match.Settled.Allocate(rows) ||
      !match.Frames.Allocate(rows) || !match.Visited.Allocate(rows))
    return;
  m.RangeFirst = 1;
  m.RangeLast = static_cast<std::int16_t>(n);

  BuildOccurrenceLists(m);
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
  if (m.EquationCount == m.UnknownCount) PruneToBlocks(m);
  SortOccurrenceLists(m);
}

void BlockEquationSets() {
  if (CurrentModule != nullptr && CurrentModule->UnknownCount > MaxSolverUnknowns) {
    ErrorNumber = msg::MaximumPossibleNumberEquations;
    ShowErrorBox();
    return;
  }
  FreeOccurrenceLists();
  for (auto& unit : ModuleList) {
    if (!unit || unit->RowHeads.empty()) continue;
    CurrentModule = unit.get();
    BlockEquationSet();
    if (HasError()) break;
  }
  CurrentModule = MainModule;
}

// ---- Values from guesses and limits -----------------------------------------------------------------

void ClampVariableValue(std::int32_t n) {
  TVariableInfo* v = CurrentModule != nullptr ? CurrentModule->Variable(n) : nullptr;
  if (v == nullptr) return;
  if (v->Value < v->Lower) v->Value = v->Lower;
  if (v->Value > v->Upper) v->Value = v->Upper;
}

void SetValueFromGuess(std::int32_t n) {
  TModuleRecord* m = CurrentModule;
  TVariableInfo* v = m != nullptr ? m->Variable(n) : nullptr;
  if (v == nullptr || v->IsString != 0) return;
  if (TVariableInfo* lower = m->Variable(v->LowerVar); v->LowerVar > 0 && lower != nullptr) {
    ClampVariableValue(v->LowerVar);
    v->Lower = lower->Value;
  }
  if (TVariableInfo* upper = m->Variable(v->UpperVar); v->UpperVar > 0 && upper != nullptr) {
    ClampVariableValue(v->UpperVar);
    v->Upper = upper->Value;
  }
  if (TVariableInfo* guess = m->Variable(v->GuessVar); v->GuessVar > 0 && guess != nullptr) {
    ClampVariableValue(v->GuessVar);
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
  TModuleRecord* saved = CurrentModule;
  for (auto& unit : ModuleList) {
    if (!unit) continue;
    CurrentModule = unit.get();
    const std::int32_t count = unit->UnknownCount;
    for (std::int32_t k = 1; k <= count && static_cast<std::size_t>(k) < unit->Unknowns.size(); ++k) {
      SetValueFromGuess(unit->Unknowns[static_cast<std::size_t>(k)]);
      if (HasError()) break;
    }
    if (HasError()) break;
  }
  CurrentModule = saved;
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
