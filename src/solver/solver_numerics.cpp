#include "solver/solver_numerics.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/warnings.h"
#include "solver/block_decomposition.h"
#include "solver/evaluator.h"
#include "solver/progress.h"
#include "solver/work_array.h"

namespace qor {

namespace {

constexpr Extended TinyPivot = 1E-25L;
constexpr std::int32_t HelpSingular = 362;

std::uint64_t g_randomState = 0x9E3779B97F4A7C15ull;

// The text naming the block being solved: its number, and the unit's name outside the main program.
std::string BlockNameText(std::int32_t block) {
  std::string text = std::to_string(block);
  if (CurrentModule != nullptr && !CurrentModule->IsMainProgram()) text += " in " + CurrentModule->Name;
  return text.substr(0, MessageParamLength);
}

// ---- The factorisation ------------------------------------------------------------------------------

struct TStepArrays {
  TWorkArray<std::int16_t> RowStep, StepRow, ColumnStep, StepColumn;
};

// The elimination works on a compact copy of the block: for every row the entries whose column has no
// step yet, for every column the rows that have a node in it. Each array keeps the order of the
// corresponding list read from its end: a node put at the head of a list is appended to its array, so
// iterating an array backwards visits the entries in list order, as the tie rules of the pivot choice
// require. The nodes themselves receive every fill-in at the head of their lists when it is made and
// their values (multipliers, pivots, U entries) as soon as these are final.
class TEliminator {
 public:
  TEliminator(TModuleRecord& m, TStepArrays& steps) : m_(m), s_(steps), first_(m.RangeFirst), last_(m.RangeLast) {}

  // Factorises the range; false when ErrorNumber was set.
  bool Run();

 private:
  struct TEntry {
    std::int32_t Column;
    TOccurrenceNode* Node;
    Extended Value;
  };
  struct TPivot {
    std::int32_t Column = 0;  // 0: the row has no candidate
    std::size_t Index = 0;    // position in the row's array
    Extended Value = 0;
  };

  bool InRange(std::int32_t p) const { return p >= first_ && p <= last_; }
  bool Load();
  void Insert(std::int32_t row);
  void Remove(std::int32_t row);
  std::int32_t PickPivotRow();
  TPivot ChoosePivotColumn(std::int32_t row) const;
  bool EliminateStep(std::int32_t p, std::int32_t q, Extended a);
  void ReportSingular(std::int32_t k, std::int32_t id);
  void StoreRow(std::int32_t row);

  TModuleRecord& m_;
  TStepArrays& s_;
  std::int32_t first_, last_;
  std::vector<std::vector<TEntry>> rows_;              // by row position
  std::vector<std::vector<std::int32_t>> columns_;     // by column position
  TWorkArray<std::int32_t> rowCount_, bucketHead_, bucketNext_, bucketPrev_, columnLength_, place_;
  TWorkArray<std::uint8_t> inBucket_;
  std::int32_t bucketTotal_ = 0;
};

bool TEliminator::Load() {
  const std::size_t size = static_cast<std::size_t>(m_.UnknownCount) + 1;
  rows_.resize(size);
  columns_.resize(size);
  for (std::int32_t r = first_; r <= last_; ++r) {
    std::vector<TEntry>& row = rows_[static_cast<std::size_t>(r)];
    for (TOccurrenceNode* node = m_.RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
      if (InRange(node->Column)) row.push_back(TEntry{node->Column, node, node->Derivative});
    std::reverse(row.begin(), row.end());
  }
  for (std::int32_t c = first_; c <= last_; ++c) {
    std::vector<std::int32_t>& column = columns_[static_cast<std::size_t>(c)];
    for (const TOccurrenceNode* node = m_.ColumnHeads[static_cast<std::size_t>(c)]; node != nullptr; node = node->NextInColumn)
      column.push_back(node->Row);
    std::reverse(column.begin(), column.end());
    columnLength_[c] = static_cast<std::int32_t>(column.size());
  }
  return true;
}

void TEliminator::StoreRow(std::int32_t row) {
  for (const TEntry& e : rows_[static_cast<std::size_t>(row)]) e.Node->Derivative = e.Value;
}

void TEliminator::Insert(std::int32_t row) {
  const std::int32_t count = rowCount_[row];
  bucketPrev_[row] = 0;
  bucketNext_[row] = bucketHead_[count];
  if (bucketHead_[count] != 0) bucketPrev_[bucketHead_[count]] = row;
  bucketHead_[count] = row;
  inBucket_[row] = 1;
  ++bucketTotal_;
}

void TEliminator::Remove(std::int32_t row) {
  if (inBucket_[row] == 0) return;
  const std::int32_t prev = bucketPrev_[row], next = bucketNext_[row];
  if (prev != 0)
    bucketNext_[prev] = next;
  else
    bucketHead_[rowCount_[row]] = next;
  if (next != 0) bucketPrev_[next] = prev;
  inBucket_[row] = 0;
  --bucketTotal_;
}

std::int32_t TEliminator::PickPivotRow() {
  if (bucketTotal_ <= 0) return 0;
  const std::int32_t top = static_cast<std::int32_t>(bucketHead_.Size()) - 1;
  for (std::int32_t c = 0; c <= top; ++c)
    if (const std::int32_t row = bucketHead_[c]; row != 0) {
      Remove(row);
      return row;
    }
  return 0;
}

// The largest magnitude among the row's candidates, then among those of at least a tenth of it the one
// whose column is shortest; on equal magnitudes or lengths the later node of the list.
TEliminator::TPivot TEliminator::ChoosePivotColumn(std::int32_t row) const {
  const std::vector<TEntry>& entries = rows_[static_cast<std::size_t>(row)];
  TPivot pivot;
  if (entries.empty()) return pivot;
  Extended largest = 0;
  for (const TEntry& e : entries) largest = std::max(largest, std::fabs(e.Value));
  std::int32_t shortest = 0;
  for (std::size_t i = entries.size(); i-- > 0;) {
    const TEntry& e = entries[i];
    if (std::fabs(e.Value) < 0.1L * largest) continue;
    const std::int32_t length = columnLength_[e.Column];
    if (pivot.Column == 0 || length <= shortest) {
      pivot = TPivot{e.Column, i, e.Value};
      shortest = length;
    }
  }
  return pivot;
}

void TEliminator::ReportSingular(std::int32_t k, std::int32_t id) {
  // The row's equation: that of its first node that has one (fill-in nodes have none).
  TEquationRecord* equation = nullptr;
  for (const TOccurrenceNode* node = m_.RowHeads[static_cast<std::size_t>(k)]; node != nullptr && equation == nullptr;
       node = node->NextInRow)
    equation = node->Equation;
  m_.ProblemEquation = equation;
  MessageParams[1] = BlockNameText(m_.SolvingBlock);
  MessageHelpContext = HelpSingular;
  ErrorNumber = id;
}

bool TEliminator::EliminateStep(std::int32_t p, std::int32_t q, Extended a) {
  const std::vector<TEntry>& pivotRow = rows_[static_cast<std::size_t>(p)];
  const std::vector<std::int32_t>& targets = columns_[static_cast<std::size_t>(q)];
  for (std::size_t t = targets.size(); t-- > 0;) {
    const std::int32_t r = targets[t];
    if (!InRange(r) || s_.RowStep[r] != 0) continue;
    std::vector<TEntry>& row = rows_[static_cast<std::size_t>(r)];
    // Scatter: place_[c] is 1 + the position of column c's entry in this row.
    std::size_t qIndex = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
      place_[row[i].Column] = static_cast<std::int32_t>(i) + 1;
      if (row[i].Column == q) qIndex = i;
    }
    const Extended multiplier = row[qIndex].Value / a;
    row[qIndex].Value = multiplier;
    bool failed = false;
    for (std::size_t j = pivotRow.size(); j-- > 0;) {
      const TEntry& pe = pivotRow[j];
      const std::int32_t c = pe.Column;
      if (s_.ColumnStep[c] != 0) continue;  // the pivot column
      if (place_[c] == 0) {
        TOccurrenceNode* fill = AddOccurrence(m_, r, c, 0, nullptr);
        if (fill == nullptr) {
          failed = true;
          break;
        }
        row.push_back(TEntry{c, fill, 0});
        columns_[static_cast<std::size_t>(c)].push_back(r);
        place_[c] = static_cast<std::int32_t>(row.size());
        ++columnLength_[c];
      }
      TEntry& e = row[static_cast<std::size_t>(place_[c] - 1)];
      e.Value -= multiplier * pe.Value;
    }
    for (const TEntry& e : row) place_[e.Column] = 0;
    // The multiplier is final: it leaves the row's candidates.
    row[qIndex].Node->Derivative = multiplier;
    row.erase(row.begin() + static_cast<std::ptrdiff_t>(qIndex));
    if (failed) {
      ErrorNumber = 75;
      ShowMessageBox(MessageTextOf(75), MsgError, true);
      if (!MinMaxActive) ReleaseProgressDlg();
      return false;
    }
  }
  return true;
}

bool TEliminator::Run() {
  const std::size_t size = static_cast<std::size_t>(m_.UnknownCount) + 1;
  SortOccurrenceLists(m_);
  for (std::int32_t p = first_; p <= last_; ++p) {
    m_.VisitMarks[static_cast<std::size_t>(p)] = 0;
    s_.RowStep[p] = s_.StepRow[p] = s_.ColumnStep[p] = s_.StepColumn[p] = 0;
  }
  const std::int32_t blockSize = last_ - first_ + 1;
  const std::size_t bucketSize = static_cast<std::size_t>(blockSize) + 4;
  if (!rowCount_.Allocate(size) || !bucketHead_.Allocate(bucketSize) || !bucketNext_.Allocate(size) ||
      !bucketPrev_.Allocate(size) || !inBucket_.Allocate(size) || !columnLength_.Allocate(size) ||
      !place_.Allocate(size)) {
    if (!MinMaxActive) ReleaseProgressDlg();
    ErrorNumber = 75;
    return false;
  }
  Extended lastMagnitude = 0;
  try {
    Load();
    for (std::int32_t r = first_; r <= last_; ++r) {
      rowCount_[r] = static_cast<std::int32_t>(rows_[static_cast<std::size_t>(r)].size());
      Insert(r);
    }
    for (std::int32_t k = first_; k <= last_ && ErrorNumber <= 0; ++k) {
      if (ProgressDlg != nullptr) ProgressDlg->Draw();
      std::int32_t row = 0, column = 0;
      TPivot pivot;
      for (std::int32_t tries = 0; tries < last_ + 1; ++tries) {
        row = PickPivotRow();
        if (row == 0) {
          column = -1;
          break;
        }
        pivot = ChoosePivotColumn(row);
        if (pivot.Column == 0) {
          column = 0;
          rowCount_[row] += 3;
          if (rowCount_[row] <= blockSize) Insert(row);
          continue;
        }
        column = pivot.Column;
        if (std::fabs(pivot.Value) > TinyPivot) break;
      }
      if (column <= 0) {
        ReportSingular(k, first_ == last_ ? 55 : 19);
        break;
      }
      const Extended magnitude = std::fabs(pivot.Value);
      lastMagnitude = magnitude;
      s_.RowStep[row] = static_cast<std::int16_t>(k);
      s_.StepRow[k] = static_cast<std::int16_t>(row);
      if (magnitude == 0) {
        ReportSingular(k, 19);
        break;
      }
      s_.ColumnStep[column] = static_cast<std::int16_t>(k);
      s_.StepColumn[k] = static_cast<std::int16_t>(column);
      if (!EliminateStep(row, column, pivot.Value)) break;
      // The pivot row is final: its pivot and U entries go back to the nodes.
      StoreRow(row);
      rows_[static_cast<std::size_t>(row)].clear();
      const std::vector<std::int32_t>& pivotColumn = columns_[static_cast<std::size_t>(column)];
      for (std::size_t t = pivotColumn.size(); t-- > 0;) {
        const std::int32_t r = pivotColumn[t];
        if (!InRange(r) || s_.RowStep[r] != 0) continue;
        Remove(r);
        rowCount_[r] = static_cast<std::int32_t>(rows_[static_cast<std::size_t>(r)].size());
        Insert(r);
      }
      if (magnitude < TinyPivot) {
        MessageParams[1] = std::to_string(CurrentBlockNumber);
        AddWarning(MessageTextOf(53));
      }
    }
  } catch (const std::bad_alloc&) {
    ErrorNumber = 75;
    ShowMessageBox(MessageTextOf(75), MsgError, true);
    if (!MinMaxActive) ReleaseProgressDlg();
  }
  // Rows the elimination did not reach keep their current values.
  for (std::int32_t r = first_; r <= last_; ++r)
    if (static_cast<std::size_t>(r) < rows_.size()) StoreRow(r);
  LastPivotMagnitude = lastMagnitude;
  LastFactorisedBlock = CurrentBlockNumber;
  return ErrorNumber <= 0;
}

// Factorises the current range: afterwards the nodes hold L (multipliers), the reciprocal pivots and
// U scaled by its row's pivot; StepRow/StepColumn give the row and column of each step.
bool FactorizeBlock(TModuleRecord& m, TStepArrays& s) {
  TEliminator eliminator(m, s);
  if (!eliminator.Run()) return false;
  const std::int32_t first = m.RangeFirst, last = m.RangeLast;
  for (std::int32_t p = first; p <= last; ++p) {
    s.StepRow[s.RowStep[p]] = static_cast<std::int16_t>(p);
    s.StepColumn[s.ColumnStep[p]] = static_cast<std::int16_t>(p);
  }
  for (std::int32_t k = first; k <= last; ++k) {
    const std::int32_t r = s.StepRow[k];
    Extended pivotReciprocal = 0;
    for (TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
      if (node->Column >= first && node->Column <= last && s.ColumnStep[node->Column] == k) {
        Reciprocal(node->Derivative);
        pivotReciprocal = node->Derivative;
      }
    for (TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
      if (node->Column >= first && node->Column <= last && s.ColumnStep[node->Column] > k)
        node->Derivative *= pivotReciprocal;
  }
  return true;
}

void SetVariableValue(std::int32_t n, Extended x) {
  if (TVariableInfo* v = CurrentModule->Variable(n)) v->Value = x;
}

}  // namespace

// ---- Residuals ------------------------------------------------------------------------------------

Extended EvaluateResidual(TEquationRecord* equation, std::int32_t routine) {
  std::feclearexcept(FE_ALL_EXCEPT);
  Extended result = EvaluateEquation(equation, routine);
  const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  std::feclearexcept(FE_ALL_EXCEPT);
  if (flags != 0 && ErrorNumber <= 0) {
    if (flags & FE_INVALID)
      ErrorNumber = 317;
    else if (flags & FE_DIVBYZERO)
      ErrorNumber = 318;
    else
      ErrorNumber = 319;
    result = 1.0L;
  }
  return result;
}

void ClampToLimits(std::int32_t n, Extended& x, bool& clamped) {
  clamped = false;
  TModuleRecord* m = CurrentModule;
  TVariableInfo* v = m != nullptr ? m->Variable(n) : nullptr;
  if (v == nullptr || v->IsString != 0) return;
  if (const TVariableInfo* lower = m->Variable(v->LowerVar); v->LowerVar > 0 && lower != nullptr) v->Lower = lower->Value;
  if (const TVariableInfo* upper = m->Variable(v->UpperVar); v->UpperVar > 0 && upper != nullptr) v->Upper = upper->Value;
  if (x < v->Lower) {
    x = v->Lower + 1E-100L;
    clamped = true;
  } else if (x > v->Upper) {
    x = v->Upper - 1E-100L;
    clamped = true;
  }
}

Extended NumericalDerivative(std::int32_t n, TEquationRecord* equation) {
  TVariableInfo* v = CurrentModule != nullptr ? CurrentModule->Variable(n) : nullptr;
  if (v == nullptr || equation == nullptr) return 1.0L;
  const Extended r0 = equation->Residual;
  const Extended x0 = v->Value;
  bool clamped = false;
  Extended x1 = std::fabs(x0) <= 1E-5L ? x0 + 1E-5L : x0 * 1.00001L;
  const Extended d = x1 - x0;
  ClampToLimits(n, x1, clamped);
  Extended h = x1 - x0;
  if (h == 0) {
    x1 = x0 - d;
    ClampToLimits(n, x1, clamped);
    h = x1 - x0;
    if (h == 0) {
      v->Value = x0;
      return 1.0L;
    }
  }
  v->Value = x1;
  Extended r = EvaluateResidual(equation, 0);
  if (ErrorNumber > 0) {
    SetVariableValue(n, x0);
    return NotAvailable;
  }
  Extended s = (r - r0) / h;
  if (s == 0 && std::fabs(r0) > 1E-5L && !equation->IntegralTerms) {
    for (int i = 0; i < 6 && s == 0 && ErrorNumber <= 0; ++i) {
      Extended trial = x0 + 10 * (x1 - x0);
      ClampToLimits(n, trial, clamped);
      if (trial == x1) break;  // the limit allows no larger step
      x1 = trial;
      h = x1 - x0;
      SetVariableValue(n, x1);
      r = EvaluateResidual(equation, 0);
      if (ErrorNumber <= 0) s = (r - r0) / h;
    }
    if (s == 0 && ErrorNumber <= 0) {
      MessageParams[1] = v->Name.substr(0, MessageParamLength);
      MessageParams[2] = equation->Text.substr(0, MessageParamLength);
      if (Preferences.WarningsEnabled() && (CurrentModule == nullptr || CurrentModule->ComplexMode == 0))
        AddWarning(MessageTextOf(178));
    }
  }
  SetVariableValue(n, x0);
  return s;
}

void BuildJacobian() {
  TModuleRecord* m = CurrentModule;
  if (m == nullptr) return;
  for (std::int32_t row = m->RangeFirst; row <= m->RangeLast && ErrorNumber <= 0; ++row)
    for (TOccurrenceNode* node = m->RowHeads[static_cast<std::size_t>(row)]; node != nullptr; node = node->NextInRow) {
      if (ErrorNumber > 0) break;
      node->Derivative = node->VarIndex >= 1 ? NumericalDerivative(node->VarIndex, node->Equation) : 0;
      if (ProgressDlg != nullptr) ProgressDlg->Draw();
    }
}

void Reciprocal(Extended& x) { x = 1 / x; }

void SolveLinearBlock(Extended* v) {
  TModuleRecord* m = CurrentModule;
  if (m == nullptr || v == nullptr) return;
  const std::int32_t first = m->RangeFirst, last = m->RangeLast;
  if (last < first) return;
  const std::size_t size = static_cast<std::size_t>(m->UnknownCount) + 1;
  TStepArrays steps;
  if (!steps.RowStep.Allocate(size) || !steps.StepRow.Allocate(size) || !steps.ColumnStep.Allocate(size) ||
      !steps.StepColumn.Allocate(size))
    return;
  CheckAbort();
  if (!FactorizeBlock(*m, steps)) return;
  if (!PermuteRows(*m, steps.StepRow.Data()) || !PermuteColumns(*m, steps.StepColumn.Data())) return;
  // From here on the lists are in step order; they are put back before every return.
  auto restore = [&] {
    PermuteRows(*m, steps.RowStep.Data());
    PermuteColumns(*m, steps.ColumnStep.Data());
  };
  TWorkArray<Extended> copy;
  TWorkArray<TOccurrenceNode*> diagonal;
  CheckAbort();
  if (!copy.Allocate(size) || !diagonal.Allocate(size)) {
    ErrorNumber = 75;
    restore();
    return;
  }
  for (std::int32_t k = first; k <= last; ++k) copy[k] = v[k];
  for (std::int32_t k = first; k <= last; ++k) v[k] = copy[steps.StepRow[k]];
  for (std::int32_t k = first; k <= last; ++k) {
    Extended sum = v[k];
    for (TOccurrenceNode* node = m->RowHeads[static_cast<std::size_t>(k)]; node != nullptr; node = node->NextInRow) {
      const std::int32_t c = node->Column;
      if (c < first || c > last) continue;
      if (c < k)
        sum -= v[c] * node->Derivative;
      else if (c == k)
        diagonal[k] = node;
    }
    v[k] = sum;
  }
  if (ErrorNumber > 0) {
    restore();
    return;
  }
  CheckAbort();
  for (std::int32_t k = first; k <= last; ++k)
    if (diagonal[k] != nullptr) v[k] *= diagonal[k]->Derivative;
  CheckAbort();
  for (std::int32_t k = last; k >= first; --k) {
    Extended sum = v[k];
    for (TOccurrenceNode* node = m->RowHeads[static_cast<std::size_t>(k)]; node != nullptr; node = node->NextInRow) {
      const std::int32_t c = node->Column;
      if (c > k && c <= last) sum -= v[c] * node->Derivative;
    }
    v[k] = sum;
  }
  CheckAbort();
  for (std::int32_t k = first; k <= last; ++k) copy[k] = v[k];
  for (std::int32_t k = first; k <= last; ++k) v[k] = copy[steps.ColumnStep[k]];
  restore();
}

Extended UniformRandom() {
  // xorshift64*: 53 random bits scaled into [0, 1)
  g_randomState ^= g_randomState >> 12;
  g_randomState ^= g_randomState << 25;
  g_randomState ^= g_randomState >> 27;
  const std::uint64_t bits = (g_randomState * 0x2545F4914F6CDD1Dull) >> 11;
  return static_cast<Extended>(bits) * 0x1.0p-53L;
}

void SeedSolverRandom(std::uint64_t seed) { g_randomState = seed == 0 ? 0x9E3779B97F4A7C15ull : seed; }

std::int64_t CountFillIn() {
  std::int64_t n = 0;
  const TModuleRecord* m = CurrentModule;
  if (m == nullptr) return 0;
  for (std::int32_t row = m->RangeFirst; row <= m->RangeLast; ++row)
    for (const TOccurrenceNode* node = m->RowHeads[static_cast<std::size_t>(row)]; node != nullptr; node = node->NextInRow)
      if (node->VarIndex == 0) ++n;
  return n;
}

}  // namespace qor
