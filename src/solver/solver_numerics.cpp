#include "solver/solver_numerics.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/warnings.h"
#include "solver/block_decomposition.h"
#include "solver/evaluator.h"
#include "solver/evaluator_slots.h"
#include "core/progress_dialog.h"
#include "solver/work_array.h"

namespace qor {

namespace {

constexpr Extended TinyPivot = 1E-25L;
constexpr std::int32_t HelpSingular = 362;

std::uint64_t g_randomState = 0x9E3779B97F4A7C15ull;
// The generator of RANDOM in functions and procedures, apart from the restarts' so that a solve stays
// reproducible while RANDOM gives a new sequence in every run of the program.
std::uint64_t g_functionRandomState = 0x9E3779B97F4A7C15ull;

// xorshift64*: 53 random bits of the next state scaled into [0, 1)
Extended NextUniform(std::uint64_t& state) {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  const std::uint64_t bits = (state * 0x2545F4914F6CDD1Dull) >> 11;
  return static_cast<Extended>(bits) * 0x1.0p-53L;
}

// The text naming the block being solved: its number, and the unit's name outside the main program.
std::string BlockNameText(const TModuleRecord& m, std::int32_t block) {
  std::string text = std::to_string(block);
  if (!m.IsMainProgram()) text += " in " + m.Name;
  return text.substr(0, MessageParamLength);
}

// ---- The factorisation ------------------------------------------------------------------------------

// The elimination works on a compact copy of the block: for every row the entries whose column has no
// step yet, for every column the rows that have a node in it. Each array keeps the order of the
// corresponding list read from its end: a node put at the head of a list is appended to its array, so
// iterating an array backwards visits the entries in list order, as the tie rules of the pivot choice
// require. The nodes receive every fill-in at the head of their lists when it is made, and the factors
// when the elimination is complete. Positions and steps are those of the unit; the arrays are as large
// as the block and indexed from its first position.
class TEliminator {
 public:
  // block is the number the nearly-singular warning names.
  TEliminator(TModuleRecord& m, std::int32_t block) : m_(m), block_(block), first_(m.RangeFirst), last_(m.RangeLast) {}

  // Factorises the range; false when ErrorNumber was set. Afterwards the nodes hold the factors: the
  // multipliers of L, the reciprocal pivots and U scaled by its row's pivot. lastPivot gets the
  // magnitude of the last pivot taken (0 when none was), unless the work arrays could not be had.
  bool Run(Extended& lastPivot);
  // Replaces v (by position) by the solution of J x = v (by column position).
  void Solve(Extended* v);

 private:
  // The entries of one row, in three parallel arrays (the columns are read far more often than the
  // rest). An entry whose column has a step is no longer a candidate: it stays in place (it holds the
  // multiplier) until the row is compacted, which happens when such entries outnumber the others, so
  // that removing one costs no shifting of the arrays.
  struct TRow {
    std::vector<std::int32_t> Columns;
    std::vector<Extended> Values;
    std::vector<TOccurrenceNode*> Nodes;
    std::size_t Dead = 0;
    std::size_t Size() const { return Columns.size(); }
    std::size_t Live() const { return Columns.size() - Dead; }
    void Append(std::int32_t column, TOccurrenceNode* node, Extended value) {
      Columns.push_back(column);
      Values.push_back(value);
      Nodes.push_back(node);
    }
  };
  struct TLower {
    std::int32_t Step;  // the step whose pivot column the multiplier belongs to
    Extended Value;
  };
  struct TPivot {
    std::int32_t Column = 0;  // 0: the row has no candidate
    Extended Value = 0;
  };

  bool InRange(std::int32_t p) const { return p >= first_ && p <= last_; }
  std::size_t At(std::int32_t p) const { return static_cast<std::size_t>(p - first_); }
  bool Allocate();
  void Load();
  void Insert(std::int32_t row);
  void Remove(std::int32_t row);
  std::int32_t PickPivotRow();
  TPivot ChoosePivotColumn(std::int32_t row) const;
  bool EliminateStep(std::int32_t p, std::int32_t q, Extended a);
  void ReportSingular(std::int32_t k, std::int32_t id);
  void StoreRow(std::int32_t row);
  void Compact(std::int32_t row);
  bool Candidate(std::int32_t column) const { return columnStep_[At(column)] == 0; }
  void Scale();

  TModuleRecord& m_;
  std::int32_t block_;
  std::int32_t first_, last_;
  // Steps: of each row and column position, and the row and column of each step (0: none yet).
  TWorkArray<std::int32_t> rowStep_, stepRow_, columnStep_, stepColumn_;
  std::vector<TRow> rows_;                          // a pivot row keeps its pivot and U entries here
  std::vector<std::vector<std::int32_t>> columns_;  // row positions
  std::vector<std::vector<TLower>> lower_;          // the multipliers of each row
  TWorkArray<Extended> pivotReciprocal_;            // by step
  TWorkArray<std::int32_t> rowCount_, bucketHead_, bucketNext_, bucketPrev_, columnLength_, place_;
  TWorkArray<std::uint8_t> inBucket_;
  std::int32_t bucketTotal_ = 0;
  std::vector<std::int32_t> pivotColumns_;  // the pivot row of the current step
  std::vector<Extended> pivotValues_;
};

bool TEliminator::Allocate() {
  const std::size_t n = At(last_) + 1;
  // Buckets by count: a count never exceeds the block size (the +3 of a row without candidates only
  // goes back into a bucket while it stays within it).
  const std::size_t counts = n + 1;
  return rowStep_.Allocate(n) && stepRow_.Allocate(n) && columnStep_.Allocate(n) && stepColumn_.Allocate(n) &&
         pivotReciprocal_.Allocate(n) && rowCount_.Allocate(n) && bucketHead_.Allocate(counts) &&
         bucketNext_.Allocate(n) && bucketPrev_.Allocate(n) && columnLength_.Allocate(n) && place_.Allocate(n) &&
         inBucket_.Allocate(n);
}

// Reads the block in the order that sorted lists have: rows by ascending column, columns by ascending
// row (each array stored from its end).
void TEliminator::Load() {
  const std::size_t n = At(last_) + 1;
  rows_.resize(n);
  columns_.resize(n);
  lower_.resize(n);
  std::vector<TOccurrenceNode*> nodes;
  for (std::int32_t r = first_; r <= last_; ++r) {
    nodes.clear();
    for (TOccurrenceNode* node = m_.RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
      if (InRange(node->Column)) nodes.push_back(node);
    std::sort(nodes.begin(), nodes.end(), [](const TOccurrenceNode* a, const TOccurrenceNode* b) { return a->Column > b->Column; });
    TRow& row = rows_[At(r)];
    row.Columns.reserve(nodes.size());
    row.Values.reserve(nodes.size());
    row.Nodes.reserve(nodes.size());
    for (TOccurrenceNode* node : nodes) {
      row.Append(node->Column, node, node->Derivative);
      ++columnLength_[At(node->Column)];
    }
  }
  for (std::int32_t c = first_; c <= last_; ++c) columns_[At(c)].reserve(static_cast<std::size_t>(columnLength_[At(c)]));
  for (std::int32_t r = last_; r >= first_; --r)
    for (std::int32_t c : rows_[At(r)].Columns) columns_[At(c)].push_back(r);
}

// Drops the entries that are no longer candidates (their multipliers are in lower_ and in the nodes),
// keeping the order of the others.
void TEliminator::Compact(std::int32_t row) {
  TRow& r = rows_[At(row)];
  std::size_t kept = 0;
  for (std::size_t i = 0; i < r.Size(); ++i) {
    if (!Candidate(r.Columns[i])) continue;
    r.Columns[kept] = r.Columns[i];
    r.Values[kept] = r.Values[i];
    r.Nodes[kept] = r.Nodes[i];
    ++kept;
  }
  r.Columns.resize(kept);
  r.Values.resize(kept);
  r.Nodes.resize(kept);
  r.Dead = 0;
}

void TEliminator::StoreRow(std::int32_t row) {
  const TRow& entries = rows_[At(row)];
  for (std::size_t i = 0; i < entries.Size(); ++i) entries.Nodes[i]->Derivative = entries.Values[i];
}

void TEliminator::Insert(std::int32_t row) {
  const std::size_t i = At(row);
  const std::size_t count = static_cast<std::size_t>(rowCount_[i]);
  const std::int32_t head = bucketHead_[count];
  bucketPrev_[i] = 0;
  bucketNext_[i] = head;
  if (head != 0) bucketPrev_[At(head)] = row;
  bucketHead_[count] = row;
  inBucket_[i] = 1;
  ++bucketTotal_;
}

void TEliminator::Remove(std::int32_t row) {
  const std::size_t i = At(row);
  if (inBucket_[i] == 0) return;
  const std::int32_t prev = bucketPrev_[i], next = bucketNext_[i];
  if (prev != 0)
    bucketNext_[At(prev)] = next;
  else
    bucketHead_[static_cast<std::size_t>(rowCount_[i])] = next;
  if (next != 0) bucketPrev_[At(next)] = prev;
  inBucket_[i] = 0;
  --bucketTotal_;
}

std::int32_t TEliminator::PickPivotRow() {
  if (bucketTotal_ <= 0) return 0;
  const std::size_t top = bucketHead_.Size();
  for (std::size_t c = 0; c < top; ++c)
    if (const std::int32_t row = bucketHead_[c]; row != 0) {
      Remove(row);
      return row;
    }
  return 0;
}

// The largest magnitude among the row's candidates, then among those of at least a tenth of it the one
// whose column is shortest; on equal magnitudes or lengths the later node of the list.
TEliminator::TPivot TEliminator::ChoosePivotColumn(std::int32_t row) const {
  const TRow& entries = rows_[At(row)];
  TPivot pivot;
  if (entries.Live() == 0) return pivot;
  Extended largest = 0;
  for (std::size_t i = 0; i < entries.Size(); ++i)
    if (Candidate(entries.Columns[i])) largest = std::max(largest, std::fabs(entries.Values[i]));
  std::int32_t shortest = 0;
  for (std::size_t i = entries.Size(); i-- > 0;) {
    if (!Candidate(entries.Columns[i])) continue;
    const Extended value = entries.Values[i];
    if (std::fabs(value) < 0.1L * largest) continue;
    const std::int32_t length = columnLength_[At(entries.Columns[i])];
    if (pivot.Column == 0 || length <= shortest) {
      pivot = TPivot{entries.Columns[i], value};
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
  MessageParams[1] = BlockNameText(m_, m_.SolvingBlock);
  MessageHelpContext = HelpSingular;
  ErrorNumber = id;
}

bool TEliminator::EliminateStep(std::int32_t p, std::int32_t q, Extended a) {
  // The pivot row's other candidates, in list order, read once for all the rows it updates.
  const TRow& pivotRow = rows_[At(p)];
  pivotColumns_.clear();
  pivotValues_.clear();
  for (std::size_t j = pivotRow.Size(); j-- > 0;)
    if (Candidate(pivotRow.Columns[j])) {
      pivotColumns_.push_back(pivotRow.Columns[j]);
      pivotValues_.push_back(pivotRow.Values[j]);
    }
  const std::size_t pivotSize = pivotColumns_.size();
  const std::vector<std::int32_t>& targets = columns_[At(q)];
  const std::int32_t step = columnStep_[At(q)];
  std::int32_t* const place = place_.Data() - first_;  // indexed by column position
  for (std::size_t t = targets.size(); t-- > 0;) {
    const std::int32_t r = targets[t];
    if (!InRange(r) || rowStep_[At(r)] != 0) continue;
    TRow& row = rows_[At(r)];
    // Scatter: place of a column is 1 + the position of its entry in this row.
    std::size_t qIndex = 0;
    const std::size_t size = row.Size();
    const std::int32_t* columns = row.Columns.data();
    for (std::size_t i = 0; i < size; ++i) {
      place[columns[i]] = static_cast<std::int32_t>(i) + 1;
      if (columns[i] == q) qIndex = i;
    }
    const Extended multiplier = row.Values[qIndex] / a;
    row.Values[qIndex] = multiplier;
    bool failed = false;
    for (std::size_t j = 0; j < pivotSize; ++j) {
      const std::int32_t c = pivotColumns_[j];
      if (place[c] == 0) {
        TOccurrenceNode* fill = AddOccurrence(m_, r, c, 0, nullptr);
        if (fill == nullptr) {
          failed = true;  // the row stays consistent, without the missing node
          break;
        }
        row.Append(c, fill, 0);
        columns_[At(c)].push_back(r);
        place[c] = static_cast<std::int32_t>(row.Size());
        ++columnLength_[At(c)];
      }
      row.Values[static_cast<std::size_t>(place[c] - 1)] -= multiplier * pivotValues_[j];
    }
    for (std::int32_t c : row.Columns) place[c] = 0;
    // The multiplier is final: it leaves the row's candidates.
    row.Nodes[qIndex]->Derivative = multiplier;
    lower_[At(r)].push_back(TLower{step, multiplier});
    if (++row.Dead > row.Live()) Compact(r);
    if (failed) {
      ErrorNumber = msg::NotEnoughMemoryComplete;
      ShowMessageBox(MessageTextOf(msg::NotEnoughMemoryComplete), MsgError, true);
      ReleaseProgressDlgUnlessSearch();
      return false;
    }
  }
  return true;
}

bool TEliminator::Run(Extended& lastPivot) {
  if (last_ < first_) return true;
  for (std::int32_t p = first_; p <= last_; ++p) m_.VisitMarks[static_cast<std::size_t>(p)] = 0;
  if (!Allocate()) {
    ReleaseProgressDlgUnlessSearch();
    ErrorNumber = msg::NotEnoughMemoryComplete;
    return false;
  }
  const std::int32_t blockSize = last_ - first_ + 1;
  Extended lastMagnitude = 0;
  try {
    Load();
    for (std::int32_t r = first_; r <= last_; ++r) {
      rowCount_[At(r)] = static_cast<std::int32_t>(rows_[At(r)].Live());
      Insert(r);
    }
    for (std::int32_t k = first_; k <= last_ && NoError(); ++k) {
      if (ProgressDlg != nullptr) ProgressDlg->Draw(&m_);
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
          rowCount_[At(row)] += 3;
          if (rowCount_[At(row)] <= blockSize) Insert(row);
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
      rowStep_[At(row)] = k;
      stepRow_[At(k)] = row;
      if (magnitude == 0) {
        ReportSingular(k, 19);
        break;
      }
      if (rows_[At(row)].Dead > 0) Compact(row);
      columnStep_[At(column)] = k;
      stepColumn_[At(k)] = column;
      if (!EliminateStep(row, column, pivot.Value)) break;
      const std::vector<std::int32_t>& pivotColumn = columns_[At(column)];
      for (std::size_t t = pivotColumn.size(); t-- > 0;) {
        const std::int32_t r = pivotColumn[t];
        if (!InRange(r) || rowStep_[At(r)] != 0) continue;
        Remove(r);
        rowCount_[At(r)] = static_cast<std::int32_t>(rows_[At(r)].Live());
        Insert(r);
      }
      if (magnitude < TinyPivot) {
        MessageParams[1] = std::to_string(block_);
        AddWarning(MessageTextOf(msg::EquationsBlockNearlySingular));
      }
    }
  } catch (const std::bad_alloc&) {
    ErrorNumber = msg::NotEnoughMemoryComplete;
    ShowMessageBox(MessageTextOf(msg::NotEnoughMemoryComplete), MsgError, true);
    ReleaseProgressDlgUnlessSearch();
  }
  lastPivot = lastMagnitude;
  if (NoError()) {
    Scale();
    return true;
  }
  // A failed elimination leaves every node with its current working value.
  for (std::int32_t r = first_; r <= last_; ++r)
    if (At(r) < rows_.size()) StoreRow(r);
  return false;
}

void TEliminator::Scale() {
  for (std::int32_t k = first_; k <= last_; ++k) {
    const std::int32_t row = stepRow_[At(k)];
    const std::int32_t pivotColumn = stepColumn_[At(k)];
    TRow& entries = rows_[At(row)];
    Extended reciprocal = 0;
    for (std::size_t i = 0; i < entries.Size(); ++i)
      if (entries.Columns[i] == pivotColumn) {
        Reciprocal(entries.Values[i]);
        reciprocal = entries.Values[i];
      }
    for (std::size_t i = 0; i < entries.Size(); ++i)
      if (entries.Columns[i] != pivotColumn) entries.Values[i] *= reciprocal;
    pivotReciprocal_[At(k)] = reciprocal;
    StoreRow(row);
  }
}

void TEliminator::Solve(Extended* v) {
  TWorkArray<Extended> y;  // by step
  if (!y.Allocate(At(last_) + 1)) return;
  CheckAbort();
  for (std::int32_t k = first_; k <= last_; ++k) {
    const std::int32_t r = stepRow_[At(k)];
    Extended sum = v[r];
    for (const TLower& l : lower_[At(r)]) sum -= y[At(l.Step)] * l.Value;
    y[At(k)] = sum;
  }
  CheckAbort();
  for (std::int32_t k = first_; k <= last_; ++k) y[At(k)] *= pivotReciprocal_[At(k)];
  CheckAbort();
  for (std::int32_t k = last_; k >= first_; --k) {
    const std::int32_t pivotColumn = stepColumn_[At(k)];
    Extended sum = y[At(k)];
    const TRow& entries = rows_[At(stepRow_[At(k)])];
    for (std::size_t i = 0; i < entries.Size(); ++i)
      if (entries.Columns[i] != pivotColumn) sum -= y[At(columnStep_[At(entries.Columns[i])])] * entries.Values[i];
    y[At(k)] = sum;
  }
  CheckAbort();
  for (std::int32_t c = first_; c <= last_; ++c) v[c] = y[At(columnStep_[At(c)])];
}

void SetVariableValue(TModuleRecord& m, std::int32_t n, Extended x) {
  if (TVariableInfo* v = m.Variable(n)) v->Value = x;
}

constexpr int Faults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// std::fetestexcept(Faults) without the call: the x87 status word and the SSE control word hold the
// flags at the same bits as the FE_ constants. The clobber keeps the reads after the stores before them.
// The status word is read into a register (its form through memory is a store and a load more).
inline int RaisedFaults() {
#if defined(__GNUC__) && defined(__x86_64__)
  static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08, "x86 flag bits");
  std::uint16_t status = 0;
  std::uint32_t control = 0;
  __asm__ volatile("fnstsw %0" : "=a"(status) : : "memory");
  __asm__ volatile("stmxcsr %0" : "=m"(control) : : "memory");
  return static_cast<int>((status | control) & static_cast<std::uint32_t>(Faults));
#else
  return std::fetestexcept(Faults);
#endif
}

// Runs of an equation made together (EvaluateLanes), with the lanes' floating-point faults examined.
// False when the lanes were not run or one raised a fault: the runs are then made one by one through
// EvaluateResidual, which reports the fault at its own run.
bool EvaluateResidualLanes(TEquationRecord& equation, const TModuleRecord& m, const TSlotCode* code, TLaneRuns& lanes) {
  if (RaisedFaults() != 0) std::feclearexcept(Faults);
  const bool made = code != nullptr ? EvaluateLanes(equation, &m, *code, lanes) : EvaluateLanes(equation, &m, lanes);
  if (RaisedFaults() == 0) return made;
  std::feclearexcept(Faults);
  return false;
}

// EvaluateResidual's run: evaluate() is the evaluator's run, then the flags are examined.
template <typename TRun>
Extended ResidualOf(TRun evaluate) {
  // Only these three flags are read: they are tested once for the whole equation, and cleared only when
  // one is raised (clearing rewrites the x87 environment, which costs more than a short equation).
  if (RaisedFaults() != 0) std::feclearexcept(Faults);
  Extended result = evaluate();
  const int flags = RaisedFaults();
  if (flags != 0) std::feclearexcept(Faults);
  if (flags != 0 && NoError()) {
    // A division by zero or an overflow makes an infinity, and the invalid operation that often follows
    // (an infinity less another) is its consequence: the first cause is the one named.
    if (flags & FE_DIVBYZERO)
      ErrorNumber = msg::StatementProducedDivisionZero;
    else if (flags & FE_OVERFLOW)
      ErrorNumber = msg::StatementProducedNumericalOverflow;
    else
      ErrorNumber = msg::StatementGeneratedInvalidMathematical;
    result = 1.0L;
  }
  return result;
}

}  // namespace

// ---- Residuals ------------------------------------------------------------------------------------

Extended EvaluateResidual(TEquationRecord* equation, std::int32_t routine, TModuleRecord* unit) {
  TSolveContext context;
  context.Unit = unit;
  return EvaluateResidual(equation, routine, context);
}

Extended EvaluateResidual(TEquationRecord* equation, std::int32_t routine, TSolveContext& context) {
  return ResidualOf([&] { return EvaluateEquation(equation, routine, context); });
}

Extended EvaluateResidual(TEquationRecord* equation, const TSlotCode* code, TSolveContext& context) {
  if (code == nullptr) return EvaluateResidual(equation, 0, context);
  const Extended r = ResidualOf([&] { return EvaluateEquation(equation, *code, context); });
  // A run that ended with an error (a floating-point fault among them) is not one to take again.
  if (!NoError()) code->LastRunKept = false;
  return r;
}

void ClampToLimits(TModuleRecord& m, std::int32_t n, Extended& x, bool& clamped) {
  clamped = false;
  if (TVariableInfo* v = m.Variable(n)) ClampToLimits(m, *v, x, clamped);
}

bool AtLimit(const TVariableInfo& v) {
  return v.Value <= v.Lower + 1E-100L || v.Value >= v.Upper - 1E-100L;
}

Extended NumericalDerivative(std::int32_t n, TEquationRecord* equation, TSolveContext& context) {
  return context.Unit != nullptr ? NumericalDerivative(*context.Unit, n, equation, context) : 1.0L;
}

namespace {

// The trial value x1 of the difference for variable n at x0: a step of 1E-5, relative above 1E-5,
// upwards, or downwards when a limit blocks it. False when the limits leave no step at all (the
// derivative is then 1.0).
bool DerivativeTrial(TModuleRecord& m, TVariableInfo& v, Extended x0, Extended& x1) {
  bool clamped = false;
  x1 = std::fabs(x0) <= 1E-5L ? x0 + 1E-5L : x0 * 1.00001L;
  const Extended d = x1 - x0;
  ClampToLimits(m, v, x1, clamped);
  if (x1 - x0 != 0) return true;
  x1 = x0 - d;
  ClampToLimits(m, v, x1, clamped);
  return x1 - x0 != 0;
}

}  // namespace

Extended NumericalDerivative(TModuleRecord& m, std::int32_t n, TEquationRecord* equation, TSolveContext& context,
                             const TSlotCode* code) {
  TVariableInfo* v = m.Variable(n);
  if (v == nullptr || equation == nullptr) return 1.0L;
  const Extended r0 = equation->Residual;
  const Extended x0 = v->Value;
  bool clamped = false;
  Extended x1 = x0;
  if (!DerivativeTrial(m, *v, x0, x1)) {
    v->Value = x0;
    return 1.0L;
  }
  Extended h = x1 - x0;
  v->Value = x1;
  Extended r = EvaluateResidual(equation, code, context);
  if (HasError()) {
    SetVariableValue(m, n, x0);
    return NotAvailable;
  }
  Extended s = (r - r0) / h;
  if (s == 0 && std::fabs(r0) > 1E-5L && !equation->IntegralTerms) {
    // Six tenfold steps; beyond them, a residual so large that a step of that size is lost in its last
    // digit (above about 1E14) has the step grow on until it moves the residual, up to the residual's
    // own size times 1E-13.
    const Extended resolvable = std::fabs(r0) * 1E-13L;
    for (int i = 0; s == 0 && NoError() && (i < 6 || (i < 80 && std::fabs(x1 - x0) < resolvable)); ++i) {
      Extended trial = x0 + 10 * (x1 - x0);
      ClampToLimits(m, n, trial, clamped);
      if (trial == x1) break;  // the limit allows no larger step
      x1 = trial;
      h = x1 - x0;
      SetVariableValue(m, n, x1);
      r = EvaluateResidual(equation, code, context);
      if (NoError()) s = (r - r0) / h;
    }
    if (s == 0 && NoError()) {
      MessageParams[1] = v->Name.substr(0, MessageParamLength);
      MessageParams[2] = equation->Text.substr(0, MessageParamLength);
      if (Preferences.WarningsEnabled() && m.ComplexMode == 0)
        AddWarning(MessageTextOf(msg::UnableNumericallyEvaluatePartial));
    }
  }
  SetVariableValue(m, n, x0);
  return s;
}

bool TJacobianTrials::Reserve(std::size_t count) {
  if (count == size_ && marks_) return true;
  marks_.reset(new (std::nothrow) std::uint32_t[count]());
  trials_.reset(marks_ ? new (std::nothrow) TTrial[count] : nullptr);
  if (!trials_) marks_.reset();
  size_ = trials_ ? count : 0;
  mark_ = 0;
  return trials_ != nullptr;
}

std::uint32_t TJacobianTrials::NextMark() {
  // The numbers run up by one per call and per node made one by one; before they could come round to
  // a number in use, every entry is unmarked again.
  constexpr std::uint32_t Restart = 0xF0000000U;
  if (mark_ >= Restart) {
    std::fill(marks_.get(), marks_.get() + size_, 0U);
    mark_ = 0;
  }
  return ++mark_;
}

void BuildJacobian(TModuleRecord& m, TSolveContext& context, const TSlotCodes* codes, TJacobianTrials* kept) {
  // The derivatives of consecutive nodes of one equation take their runs together (EvaluateLanes),
  // each lane with the trial value of its node's variable; the nodes are then done in list order as
  // one by one: the same differences, the error test before each node, the effects of the last run
  // made, and a zero difference takes NumericalDerivative's larger steps from the start.
  const bool lanesAllowed = &m == context.Unit && m.ComplexMode == 0;
  // The trial value of a variable (DerivativeTrial) is the same at each of its nodes while no value
  // changes: it is made at the first and kept, by variable, for the nodes after it. Slot runs read the
  // values and change none; after any other run (NumericalDerivative's, lanes of the word code) every
  // kept trial is made anew. The storage goes by the unit's variables, so it is set up only where the
  // block is not small against them (a unit of many small blocks would pay its whole size for each).
  using TTrial = TJacobianTrials::TTrial;
  const std::size_t rangeSize = m.RangeLast >= m.RangeFirst ? static_cast<std::size_t>(m.RangeLast - m.RangeFirst + 1) : 0;
  std::size_t variableCount =
      lanesAllowed && rangeSize > 1 && m.Variables.size() <= 4 * rangeSize ? m.Variables.size() : 0;
  TJacobianTrials own;
  TJacobianTrials& store = kept != nullptr ? *kept : own;
  if (variableCount > 0 && !store.Reserve(variableCount)) variableCount = 0;
  std::uint32_t* const trialStamp = variableCount > 0 ? store.Marks() : nullptr;
  TTrial* const trials = variableCount > 0 ? store.Trials() : nullptr;
  std::uint32_t stamp = variableCount > 0 ? store.NextMark() : 1;
  // A new number for the trials after a run that may have changed a value.
  auto renew = [&] { stamp = variableCount > 0 ? store.NextMark() : stamp + 1; };
  TLaneRuns lanes;
  std::array<TOccurrenceNode*, TLaneRuns::MaxLanes> laneNodes{};
  std::array<Extended, TLaneRuns::MaxLanes> steps{};
  std::array<int, TLaneRuns::MaxLanes> laneOf{};  // -1: no run, the derivative is 1.0
  // The rows' lists lie scattered over the heap, each row's nodes together: as AddOccurrence makes them,
  // below the row's head (each below the one made after it); once a pruned decomposition has moved them,
  // one row after the other from the head up, where the processor's own prefetch follows them. The
  // memory around the head of a row a few rows ahead is asked for while this row is worked on (a hint to
  // the processor, nothing is read).
  constexpr std::int32_t RowsAhead = 3;
  const std::int32_t lastHead = static_cast<std::int32_t>(m.RowHeads.size()) - 1;
  for (std::int32_t row = m.RangeFirst; row <= m.RangeLast && NoError(); ++row) {
    if (row + RowsAhead <= m.RangeLast && row + RowsAhead <= lastHead)
      if (const TOccurrenceNode* head = m.RowHeads[static_cast<std::size_t>(row + RowsAhead)]) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(head);
        for (std::uintptr_t line = 0; line <= 6 * 64; line += 64) __builtin_prefetch(reinterpret_cast<const void*>(at - line));
        __builtin_prefetch(reinterpret_cast<const void*>(at + 64));
      }
    if (codes != nullptr && row + RowsAhead <= m.RangeLast)
      if (const TSlotCode* ahead = codes->Of(static_cast<std::size_t>(row + RowsAhead - m.RangeFirst)))
        PrefetchSlotRun(*ahead, m, true);
    TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(row)];
    const TEquationRecord* refused = nullptr;
    const TSlotCode* rowCode = codes != nullptr ? codes->Of(static_cast<std::size_t>(row - m.RangeFirst)) : nullptr;
    while (node != nullptr) {
      if (HasError()) break;
      TEquationRecord* eq = node->Equation;
      const TSlotCode* code = rowCode != nullptr && rowCode->Equation == eq ? rowCode : nullptr;
      if (lanesAllowed && node->VarIndex >= 1 && eq != nullptr && eq != refused) {
        int taken = 0;
        lanes.Count = 0;
        for (TOccurrenceNode* n = node; n != nullptr && taken < TLaneRuns::MaxLanes && n->VarIndex >= 1 && n->Equation == eq;
             n = n->NextInRow) {
          laneNodes[static_cast<std::size_t>(taken)] = n;
          laneOf[static_cast<std::size_t>(taken)] = -1;
          if (TVariableInfo* v = m.Variable(n->VarIndex)) {
            const std::size_t k = static_cast<std::size_t>(n->VarIndex);
            const bool kept = trials && k < variableCount;
            // A trial made here is taken as it stands (its record is written for the nodes after
            // it, not read back: a long double just stored would be waited for).
            TTrial trial;
            if (!kept || trialStamp[k] != stamp) {
              const Extended x0 = v->Value;
              Extended x1 = x0;
              trial.Ok = DerivativeTrial(m, *v, x0, x1);
              trial.Value = x1;
              trial.Step = x1 - x0;
              if (kept) {
                trials[k] = trial;
                trialStamp[k] = stamp;
              }
            } else {
              trial = trials[k];
            }
            if (trial.Ok) {
              const std::size_t l = static_cast<std::size_t>(lanes.Count++);
              lanes.Variables[l] = n->VarIndex;
              lanes.Values[l] = trial.Value;
              steps[l] = trial.Step;
              laneOf[static_cast<std::size_t>(taken)] = static_cast<int>(l);
            }
          }
          ++taken;
        }
        // A single run gains nothing by a lane: the evaluator's own loop keeps its stack top in a register.
        const bool lanesRun = lanes.Count > 1 && EvaluateResidualLanes(*eq, m, code, lanes);
        if (lanes.Count > 1 && code == nullptr) renew();
        if (lanesRun) {
          const Extended r0 = eq->Residual;
          // The effects of a lane's run are left by the next run made or by the last lane: only the
          // last lane before a run one by one, and the last of the row, are applied.
          int pending = -1;
          for (int i = 0; i < taken; ++i) {
            if (HasError()) break;
            TOccurrenceNode* n = laneNodes[static_cast<std::size_t>(i)];
            const int l = laneOf[static_cast<std::size_t>(i)];
            Extended s = 1.0L;
            if (l >= 0) {
              const std::size_t li = static_cast<std::size_t>(l);
              s = (lanes.Results[li] - r0) / steps[li];
              if (s == 0 && std::fabs(r0) > 1E-5L && !eq->IntegralTerms) {
                if (pending >= 0) ApplyLaneRun(*eq, lanes, pending, context);
                pending = -1;
                s = NumericalDerivative(m, n->VarIndex, eq, context, code);
                renew();
              } else {
                pending = l;
              }
            }
            n->Derivative = s;
            node = n->NextInRow;
          }
          if (pending >= 0) ApplyLaneRun(*eq, lanes, pending, context);
          continue;
        }
        refused = eq;  // the rest of the row's nodes of this equation one by one
      }
      node->Derivative = node->VarIndex >= 1 ? NumericalDerivative(m, node->VarIndex, eq, context, code) : 0;
      renew();
      node = node->NextInRow;
    }
    // The progress window is kept up to date once a row: a call between the nodes would make the
    // values in the floating-point registers go to memory and back around it.
    if (ProgressDlg != nullptr) ProgressDlg->Draw(&m);
  }
}

void Reciprocal(Extended& x) { x = 1 / x; }

void SolveLinearBlock(TModuleRecord& m, Extended* v, std::int32_t block, Extended& lastPivot) {
  if (v == nullptr) return;
  if (m.RangeLast < m.RangeFirst) return;
  CheckAbort();
  TEliminator eliminator(m, block);
  if (!eliminator.Run(lastPivot)) return;
  eliminator.Solve(v);
}

Extended UniformRandom() { return NextUniform(g_randomState); }

void SeedSolverRandom(std::uint64_t seed) { g_randomState = seed == 0 ? 0x9E3779B97F4A7C15ull : seed; }

Extended FunctionRandom() { return NextUniform(g_functionRandomState); }

void SeedFunctionRandom(std::uint64_t seed) {
  // a splitmix64 step spreads close seeds (clock readings a few nanoseconds apart) over the state
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  g_functionRandomState = z == 0 ? 0x9E3779B97F4A7C15ull : z;
}

void SeedFunctionRandomFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  SeedFunctionRandom(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

std::int64_t CountFillIn(const TModuleRecord& m) {
  std::int64_t n = 0;
  for (std::int32_t row = m.RangeFirst; row <= m.RangeLast; ++row)
    for (const TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(row)]; node != nullptr; node = node->NextInRow)
      if (node->VarIndex == 0) ++n;
  return n;
}

}  // namespace qor
