#include "solver/block_solve.h"

#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/progress_dialog.h"
#include "solver/solver_numerics.h"
#include "solver/structure_cache.h"

namespace qor {

namespace {

constexpr std::int32_t HelpSingular = 362;
constexpr std::int32_t HelpNoConvergence = 418;

TEquationRecord* FindRowEquation(const TModuleRecord& m, std::int32_t row) {
  for (const TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(row)]; node != nullptr; node = node->NextInRow)
    if (node->Equation != nullptr) return node->Equation;
  return nullptr;
}

std::int32_t FindColumnVariable(const TModuleRecord& m, std::int32_t column) {
  for (const TOccurrenceNode* node = m.ColumnHeads[static_cast<std::size_t>(column)]; node != nullptr; node = node->NextInColumn)
    if (node->VarIndex > 0) return node->VarIndex;
  return 0;
}

// The block's number, with the unit's name outside the main program.
std::string BlockText(const TModuleRecord& m, std::int32_t block) {
  std::string text = std::to_string(block);
  if (!m.IsMainProgram()) text += " in " + m.Name;
  return text.substr(0, MessageParamLength);
}

}  // namespace

TBlockSolve::TBlockSolve(TModuleRecord& m, std::int32_t block, TNewtonWork& work)
    : Work(work), Stop(StopCriteria), module_(m), block_(block), first_(m.RangeFirst), last_(m.RangeLast) {
  const std::size_t n = last_ >= first_ ? static_cast<std::size_t>(last_ - first_ + 1) : 0;
  if (n > 0 && equations_.Allocate(n) && variables_.Allocate(n)) {
    for (std::int32_t i = first_; i <= last_; ++i) {
      equations_[static_cast<std::size_t>(i - first_)] = FindRowEquation(m, i);
      variables_[static_cast<std::size_t>(i - first_)] = FindColumnVariable(m, i);
    }
    indexed_ = true;
    slotCodes_.Build(m, equations_.Data(), n);
  }
}

TBlockSolve::~TBlockSolve() {
  if (lu_) ReturnBlockFactors(module_, block_, std::move(lu_));
}

TEquationRecord* TBlockSolve::ListedRowEquation(std::int32_t row) const { return FindRowEquation(module_, row); }

std::int32_t TBlockSolve::ListedColumnVariable(std::int32_t column) const { return FindColumnVariable(module_, column); }

// The pattern of the block's equation nodes (fill-in nodes of the reference elimination are left out:
// their derivatives are 0), analysed once for the block.
bool TBlockSolve::AnalysePattern() {
  patternTried_ = true;
  const std::int32_t n = last_ - first_ + 1;
  if (n < SparseLUMinimumSize || module_.RowHeads.size() <= static_cast<std::size_t>(last_)) return false;
  std::vector<std::int32_t> start(static_cast<std::size_t>(n) + 1, 0), columns;
  // Counted first: the pattern and the node of each entry are kept for the block's whole solve, in
  // storage of their own size.
  std::size_t entries = 0;
  for (std::int32_t r = first_; r <= last_; ++r)
    for (const TOccurrenceNode* node = module_.RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
      if (node->VarIndex >= 1 && node->Column >= first_ && node->Column <= last_) ++entries;
  columns.reserve(entries);
  nodes_.clear();
  nodes_.reserve(entries);
  for (std::int32_t r = first_; r <= last_; ++r) {
    for (TOccurrenceNode* node = module_.RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow)
      if (node->VarIndex >= 1 && node->Column >= first_ && node->Column <= last_) {
        columns.push_back(node->Column - first_);
        nodes_.push_back(node);
      }
    start[static_cast<std::size_t>(r - first_) + 1] = static_cast<std::int32_t>(columns.size());
  }
  values_.resize(nodes_.size());
  for (std::size_t k = 0; k < nodes_.size(); ++k) values_[k] = nodes_[k]->Derivative;
  lu_ = TakeBlockFactors(module_, block_);
  if (!lu_->Analyse(n, start, columns, values_.data())) return false;
  OrderEntries();
  start_ = std::move(start);
  columns_ = std::move(columns);
  rhs_.resize(static_cast<std::size_t>(n));
  return true;
}

void TBlockSolve::OrderEntries() {
  const std::vector<std::int32_t>& sources = lu_->EntrySources();
  entries_.resize(sources.size());
  for (std::size_t e = 0; e < sources.size(); ++e) entries_[e] = &nodes_[static_cast<std::size_t>(sources[e])]->Derivative;
}

bool TBlockSolve::DominanceShowsCondition() const {
  Extended norm = 0;
  const Extended bound = lu_->DominanceBound(norm);
  // The factors' product differs from the matrix by rounding of the order of 2^-52 n times its norm,
  // which moves the norm of its inverse by a fraction of about bound x that: a product bound x norm
  // within DominanceConditionLimit keeps the fraction far below one.
  return bound <= InverseNormLimit / (2 * InverseNormBoundMargin) && bound * norm <= DominanceConditionLimit;
}

void TBlockSolve::SolveLinear(Extended* v) {
  if (!patternTried_) patternUsable_ = AnalysePattern();
  if (!patternUsable_) {
    ++Linear.Fallbacks;
    SolveLinearBlock(module_, v, block_, LastPivot);
    return;
  }
  CheckAbort();
  if (HasError()) return;
  // A refused pivot, or a condition poor enough that the reference elimination's last pivot could fall
  // below the nearly-singular bound (its magnitude is at least 1 / the inverse's norm), is left to the
  // reference elimination, which then raises exactly its own messages.
  TFactorStatus status = lu_->Factorise(entries_.data());
  if (status != TFactorStatus::Factorised && !reanalysed_) {
    // The values moved away from those the rows were matched on: match and order once more.
    reanalysed_ = true;
    for (std::size_t k = 0; k < nodes_.size(); ++k) values_[k] = nodes_[k]->Derivative;
    if (lu_->Analyse(last_ - first_ + 1, start_, columns_, values_.data())) {
      OrderEntries();
      status = lu_->Factorise(entries_.data());
    }
    if (!lu_->Analysed()) patternUsable_ = false;
  }
  // The bound costs one pass over the factors with no cancellation, the estimate several solves; the
  // estimate is left out only when the bound shows it below the limit. Both are left out when the
  // matrix's own column dominance bounds the norm far below the limit (one pass over its entries).
  if (status != TFactorStatus::Factorised ||
      (!DominanceShowsCondition() && lu_->InverseNormBound() > InverseNormLimit / InverseNormBoundMargin &&
       lu_->InverseNormEstimate() > InverseNormLimit)) {
    ++Linear.Fallbacks;
    SolveLinearBlock(module_, v, block_, LastPivot);
    return;
  }
  ++Linear.Factorisations;
  for (std::int32_t i = first_; i <= last_; ++i) rhs_[static_cast<std::size_t>(i - first_)] = v[i];
  lu_->Solve(rhs_.data());
  for (std::int32_t i = first_; i <= last_; ++i) v[i] = rhs_[static_cast<std::size_t>(i - first_)];
  LastPivot = lu_->LastPivot();
  CheckAbort();
}

void ReportNewtonStatus(TNewtonStatus status, const TBlockSolve& solve) {
  TModuleRecord& m = solve.Module();
  switch (status) {
    case TNewtonStatus::Converged:
    case TNewtonStatus::Failed:
      return;
    case TNewtonStatus::InconsistentBlock:
      MessageHelpContext = HelpSingular;
      MessageParams[1] = BlockText(m, solve.Block());
      ErrorNumber = msg::InconsistencyEncounteredBlockProblem;
      return;
    case TNewtonStatus::InconsistentSingle:
      MessageHelpContext = HelpSingular;
      MessageParams[1] = BlockText(m, solve.Block());
      if (const TVariableInfo* v = m.Variable(solve.ColumnVariable(m.RangeFirst)))
        MessageParams[1] = v->Name.substr(0, MessageParamLength);
      m.ProblemEquation = solve.RowEquation(m.RangeFirst);
      ErrorNumber = msg::HighlightedEitherSingularNot;
      return;
    case TNewtonStatus::IterationLimit:
      MessageHelpContext = HelpNoConvergence;
      MessageParams[1] = BlockText(m, solve.Block());
      MessageParams[2] = MessageTextOf(msg::RecommendedChangeGuessValues).substr(0, MessageParamLength);
      MessageParams[3] = std::to_string(solve.Stop.MaxIterations);
      ErrorNumber = msg::ProblemFailedConvergeAfter;
      return;
    case TNewtonStatus::TimeLimit:
      ErrorNumber = msg::MaximumTimeSpecifiedStop;
      return;
    case TNewtonStatus::Diverged:
      ErrorNumber = msg::SolutionSetDivergedProblem;
      return;
  }
}

}  // namespace qor
