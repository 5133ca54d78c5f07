// Builds small compiled problems by hand for the solver tests: equations written in postfix, one token
// per blank-separated word, become code words of the main program.
//   number        a constant                  name         a variable (created on first use)
//   + - * / ^ =   the operators               neg          unary minus
//   exp ln sqrt sin cos ...  function tokens  #n           the raw code word n
//   i:name        an imaginary-part variable   I            the imaginary unit
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "solver/block_decomposition.h"
#include "solver/newton_solver.h"
#include "core/progress_dialog.h"
#include "solver/solver_numerics.h"
#include "../program_mode_for_tests.h"

namespace qor::testing_support {

// Matches the whole word exactly and returns 0 when it is no function name, which Eq takes as the
// sign to try the word as a number or a variable. A name in this table can therefore not serve as
// a plain variable name.
inline std::int32_t TokenOfName(const std::string& w) {
  static const std::pair<const char*, std::int32_t> names[] = {
      {"exp", TokenExp},   {"log10", TokenLog10}, {"ln", TokenLn},         {"sin", TokenSin},
      {"cos", TokenCos},   {"tan", TokenTan},     {"sqrt", TokenSqrt},     {"abs", TokenAbs},
      {"arcsin", TokenArcsin}, {"arccos", TokenArccos}, {"arctan", TokenArctan}, {"sinh", TokenSinh},
      {"cosh", TokenCosh}, {"tanh", TokenTanh}};
  for (auto& [n, t] : names)
    if (w == n) return t;
  return 0;
}

// A fresh main program with headless services; the program-wide solver state is put back on exit.
class TProblem {
 public:
  // The main program has to exist before tail_ can point at its first equation slot. The fixed
  // seed gives each problem the same starting point for the solver's random numbers.
  TProblem() {
    StartEngine(TEngineOptions::HeadlessOnly(false, true));
    Preferences.SetWarningsEnabled(true);
    Preferences.SetComplexMode(false);
    CreateMainProgramRecord();
    tail_ = &MainModule->FirstEquation;
    ResetGlobals();
    SeedSolverRandom(12345);
  }
  ~TProblem() {
    ReleaseProgressDlg();
    ModuleList.clear();
    MainModule = nullptr;
    ResetGlobals();
  }
  // A copy would append through the same tail_ slot, and its destructor would clear the global
  // state under the problem still in use.
  TProblem(const TProblem&) = delete;
  TProblem& operator=(const TProblem&) = delete;

  // Runs on construction and again on destruction, so a test neither inherits these globals from
  // an earlier one nor leaves its own behind.
  static void ResetGlobals() {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    for (auto& p : MessageParams) p.clear();
    MessageText.clear();
    AbortRequested = false;
    LastAbortCheck = 0;
    StopCriteria = TStopCriteria{};
    ErrorEquation = nullptr;
    SolutionCurrent = false;
    ResultsAvailable = false;
    OpenProblemSolution.UncertaintyResult = false;
    OpenProblemSolution.MinMaxResult = false;
    OpenProblemSolution.TableRun = 0;
    test_support::SetProgramSilent(false);
    test_support::SetProgramHidden(false);
    test_support::SetProgramServer(false);
    MacroWindowRunning = DiagramCalcButton = false;
    UnitSettings = TUnitSettings{};
  }

  TModuleRecord& M() { return *MainModule; }

  // The variable of that name, created when absent.
  std::int32_t Var(const std::string& name) {
    // Index 0 means not found; variables count from 1.
    std::int32_t k = LookupVariable(*MainModule, name);
    if (k == 0) k = AppendVariable(*MainModule, name);
    return k;
  }
  // An unknown name is created here as well, so a misspelt name yields a new variable instead of
  // an error.
  TVariableInfo& V(const std::string& name) { return *MainModule->Variable(Var(name)); }

  // Appends an equation written in postfix.
  TEquationRecord* Eq(const std::string& postfix, const std::string& text = {}) {
    auto record = std::make_unique<TEquationRecord>();
    // The raw pointer is taken before ownership moves into the equation chain.
    TEquationRecord* e = record.get();
    e->Text = text.empty() ? postfix : text;
    *tail_ = std::move(record);
    // The next equation goes into this record's empty Next slot, which keeps the chain in the
    // order of the Eq calls.
    tail_ = &e->Next;
    std::istringstream in(postfix);
    std::string w;
    // The order of the tests decides what a word means: operators, then function names, numbers,
    // and last of all variables. A word such as -2 starts with no digit and would become a
    // variable, so a negative constant is written 2 neg.
    while (in >> w) {
      if (w == "+") EmitCode(e, OpPlus);
      else if (w == "-") EmitCode(e, OpMinus);
      else if (w == "*") EmitCode(e, OpTimes);
      else if (w == "/") EmitCode(e, OpDivide);
      else if (w == "^") EmitCode(e, OpPower);
      else if (w == "=") EmitCode(e, OpEquals);
      else if (w == "neg") EmitCode(e, OpNegate);
      else if (w == "I") EmitCode(e, CodeImaginaryUnit);
      else if (w[0] == '#') EmitCode(e, std::atoi(w.c_str() + 1));
      else if (TokenOfName(w) != 0) EmitCode(e, TokenOfName(w));
      else if (w.rfind("i:", 0) == 0) {
        // A variable takes two code words, the marker and then its index; Finish relies on this
        // pairing.
        EmitCode(e, CodeImagVariable);
        EmitCode(e, Var(w.substr(2)));
      } else if ((w[0] >= '0' && w[0] <= '9') || w[0] == '.') {
        long double value = 0;
        std::from_chars(w.data(), w.data() + w.size(), value);
        AddConstant(e, value);
      } else {
        EmitCode(e, CodeVariable);
        EmitCode(e, Var(w));
      }
    }
    used_.push_back(e);
    return e;
  }

  // A variable set before the solve (known at compile time).
  void Known(const std::string& name, Extended value) {
    // Call this before Finish, which leaves variables with UnknownNo -1 out of the numbering.
    TVariableInfo& v = V(name);
    v.Value = value;
    v.UnknownNo = -1;
  }

  // Numbers the unknowns (every variable of the equations not known) and counts the equations.
  void Finish() {
    // Call after the last Eq and Known, since the counts are taken from what exists now. In the
    // scan below, the index after a variable marker is stepped over so that it is not read as a
    // code word itself.
    TModuleRecord& m = M();
    m.UnknownCount = 0;
    std::vector<bool> used(static_cast<std::size_t>(m.VariableCount) + 1, false);
    for (const TEquationRecord* e : used_)
      for (std::int32_t i = 1; i < e->CodeCount; ++i)
        if ((e->Code[i] == CodeVariable || e->Code[i] == CodeImagVariable) && e->Code[i + 1] <= m.VariableCount)
          used[static_cast<std::size_t>(e->Code[++i])] = true;
    // Unknowns are numbered by variable index, not by first appearance. With x, y, z as variables
    // 1 to 3 and y known, x becomes unknown 1 and z unknown 2, so Unknowns[2] is 3.
    for (std::int32_t k = 1; k <= m.VariableCount; ++k) {
      TVariableInfo& v = *m.Variable(k);
      if (v.UnknownNo == -1 || v.UnknownNo == -3) continue;
      // A variable that no equation mentions gets no number.
      if (!used[static_cast<std::size_t>(k)]) continue;
      ++m.UnknownCount;
      m.Unknowns[static_cast<std::size_t>(m.UnknownCount)] = static_cast<std::int16_t>(k);
      v.UnknownNo = m.UnknownCount;
    }
    m.EquationCount = 0;
    for (TEquationRecord* e = m.FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->SolvedAtCompile == 0) ++m.EquationCount;
    m.SortedCount = m.VariableCount;
  }

  // Counts from 0 in the order of the Eq calls; a number past the end throws.
  TEquationRecord* Equation(std::size_t n) const { return used_.at(n); }

 private:
  // The empty owning slot at the end of the equation chain, where Eq puts its next record.
  std::unique_ptr<TEquationRecord>* tail_ = nullptr;
  // Not owning: the records belong to the main program's chain.
  std::vector<TEquationRecord*> used_;
};

// A block of n unknowns whose structure and derivatives are set directly (no equations needed).
struct TMatrixBlock {
  // Keeps a reference into the problem, which must outlive the block. The range covers rows 1 to n
  // as one block, and n must fit in 16 bits.
  explicit TMatrixBlock(TProblem& p, std::int32_t n) : m(p.M()), size(n) {
    m.UnknownCount = static_cast<std::int16_t>(n);
    m.EquationCount = static_cast<std::int16_t>(n);
    m.RangeFirst = 1;
    m.RangeLast = static_cast<std::int16_t>(n);
    m.RangeSize = n;
    m.SolvingBlock = 1;
    dense.assign(static_cast<std::size_t>(n) * n, 0);
  }
  // A zero in dense means the entry has no node yet. Setting an entry again changes only dense:
  // after 5 and then 7 the node still holds 5 until Reload copies the 7.
  void Set(std::int32_t r, std::int32_t c, Extended value) {
    // Rows and columns count from 1, the storage from 0 by rows: for size 3, entry (2, 3) is at
    // index 5.
    Extended& d = dense[static_cast<std::size_t>((r - 1) * size + (c - 1))];
    if (d == 0) AddOccurrence(m, r, c, c, nullptr)->Derivative = value;
    d = value;
  }
  Extended At(std::int32_t r, std::int32_t c) const { return dense[static_cast<std::size_t>((r - 1) * size + (c - 1))]; }
  // Returns null where the row has no node in that column.
  TOccurrenceNode* Node(std::int32_t r, std::int32_t c) const {
    for (TOccurrenceNode* n = m.RowHeads[static_cast<std::size_t>(r)]; n != nullptr; n = n->NextInRow)
      if (n->Column == c) return n;
    return nullptr;
  }
  // Puts the original values back into the original nodes (fill-in nodes to 0), as BuildJacobian does.
  void Reload() {
    // Elimination overwrites the derivatives with factors, so a second one needs this first. Set
    // gives its nodes their column as VarIndex, which is at least 1, so 0 singles out fill-in.
    for (std::int32_t r = 1; r <= size; ++r)
      for (TOccurrenceNode* n = m.RowHeads[static_cast<std::size_t>(r)]; n != nullptr; n = n->NextInRow)
        n->Derivative = n->VarIndex == 0 ? 0 : At(n->Row, n->Column);
  }
  TModuleRecord& m;
  std::int32_t size;
  std::vector<Extended> dense;
};

// Dense Gaussian elimination with partial pivoting: the reference solution.
inline std::vector<Extended> DenseSolve(std::vector<Extended> a, std::vector<Extended> b, std::int32_t n) {
  // Works on its own copies of a and b, stored by rows from index 0. The matrix must be
  // non-singular, as no pivot is tested for 0.
  for (std::int32_t k = 0; k < n; ++k) {
    // For rows (1, 5, 0), (0, 3, 1), (0, 4, 2) and b = (6, 4, 6), step k = 1 picks the 4 over the
    // 3 and swaps the last two rows. With f = 0.75 the last row becomes -0.5 x = -0.5, and back
    // substitution gives 1, 1, 1.
    std::int32_t p = k;
    for (std::int32_t i = k + 1; i < n; ++i)
      if (std::fabs(a[static_cast<std::size_t>(i * n + k)]) > std::fabs(a[static_cast<std::size_t>(p * n + k)])) p = i;
    for (std::int32_t j = 0; j < n; ++j) std::swap(a[static_cast<std::size_t>(k * n + j)], a[static_cast<std::size_t>(p * n + j)]);
    // The right side follows the row swap, so x needs no reordering at the end.
    std::swap(b[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(p)]);
    for (std::int32_t i = k + 1; i < n; ++i) {
      const Extended f = a[static_cast<std::size_t>(i * n + k)] / a[static_cast<std::size_t>(k * n + k)];
      if (f == 0) continue;
      for (std::int32_t j = k; j < n; ++j) a[static_cast<std::size_t>(i * n + j)] -= f * a[static_cast<std::size_t>(k * n + j)];
      b[static_cast<std::size_t>(i)] -= f * b[static_cast<std::size_t>(k)];
    }
  }
  std::vector<Extended> x(static_cast<std::size_t>(n));
  // Goes from the last row up, because each row needs the x values to the right of its diagonal.
  for (std::int32_t k = n - 1; k >= 0; --k) {
    Extended s = b[static_cast<std::size_t>(k)];
    for (std::int32_t j = k + 1; j < n; ++j) s -= a[static_cast<std::size_t>(k * n + j)] * x[static_cast<std::size_t>(j)];
    x[static_cast<std::size_t>(k)] = s / a[static_cast<std::size_t>(k * n + k)];
  }
  return x;
}

}  // namespace qor::testing_support
