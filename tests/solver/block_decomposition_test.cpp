#include "core/message_ids.h"
#include "solver/block_decomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/messages.h"
#include "platform/headless.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::TProblem;

// The grid order below: equation (row) and variable (column) numbers in the order of creation.
const std::string kGridRows =
    "10 77 46 48 9 17 7 15 5 13 3 11 1 19 20 22 30 28 50 40 38 37 73 75 68 67 57 "
    "47 55 65 66 70 60 58 56 64 74 76 78 24 72 62 52 42 26 35 53 63 54 44 33 43 45 36 "
    "34 32 31 41 51 61 71 81 80 79 69 59 49 39 29 21 23 25 27 18 8 16 6 14 4 12 2 ";
const std::string kGridColumns =
    "1 78 55 47 18 8 16 6 14 4 12 2 10 28 19 21 29 37 49 39 38 46 74 76 68 58 48 "
    "56 64 66 67 69 59 57 65 73 75 77 79 23 71 61 51 41 25 36 54 63 53 43 34 44 45 35 "
    "33 31 32 42 52 62 72 81 80 70 60 50 40 30 20 22 24 26 27 9 17 7 15 5 13 3 11 ";

// The variables of the unknown at each column position, and the equation of each row position.
std::int32_t ColumnVariable(const TModuleRecord& m, std::int32_t column) {
  for (const TOccurrenceNode* n = m.ColumnHeads[static_cast<std::size_t>(column)]; n != nullptr; n = n->NextInColumn)
    if (n->VarIndex > 0) return n->VarIndex;
  return 0;
}

// Every node is in the row and column lists its fields name.
void ExpectConsistentLists(const TModuleRecord& m, std::int32_t first, std::int32_t last) {
  std::int64_t inRows = 0, inColumns = 0;
  for (std::int32_t r = first; r <= last; ++r)
    for (const TOccurrenceNode* n = m.RowHeads[static_cast<std::size_t>(r)]; n != nullptr; n = n->NextInRow) {
      ASSERT_EQ(n->Row, r);
      ++inRows;
    }
  for (std::int32_t c = first; c <= last; ++c)
    for (const TOccurrenceNode* n = m.ColumnHeads[static_cast<std::size_t>(c)]; n != nullptr; n = n->NextInColumn) {
      ASSERT_EQ(n->Column, c);
      ++inColumns;
    }
  EXPECT_EQ(inRows, inColumns);
}

TEST(BlockDecomposition, BlocksComeInSolvingOrder) {
  TProblem p;
  TEquationRecord* f = p.Eq("x y * 2 =");      // f(x, y)
  TEquationRecord* g = p.Eq("x 3 =");          // g(x)
  TEquationRecord* h = p.Eq("x y + z + 9 =");  // h(x, y, z)
  p.Finish();
  BlockEquationSets();
  ASSERT_EQ(ErrorNumber, 0);
  const TModuleRecord& m = p.M();
  ASSERT_EQ(m.BlockCount, 3);
  EXPECT_EQ(g->BlockNo, 1);
  EXPECT_EQ(f->BlockNo, 2);
  EXPECT_EQ(h->BlockNo, 3);
  EXPECT_EQ(p.V("x").BlockNo, 1);
  EXPECT_EQ(p.V("y").BlockNo, 2);
  EXPECT_EQ(p.V("z").BlockNo, 3);
  for (int b = 1; b <= 3; ++b) EXPECT_EQ(m.BlockEnds[static_cast<std::size_t>(b)], b);
  // Pruned: each row keeps only its own block's unknown.
  EXPECT_EQ(ColumnVariable(m, 1), p.Var("x"));
  EXPECT_EQ(ColumnVariable(m, 3), p.Var("z"));
  for (std::int32_t r = 1; r <= 3; ++r) EXPECT_EQ(RowLength(m, r), 1);
  ExpectConsistentLists(m, 1, 3);
}

TEST(BlockDecomposition, ACycleIsOneBlockAndRepeatedUnknownsGiveOneNode) {
  TProblem p;
  p.Eq("x y y * + x + 3 =");  // x twice, y twice
  p.Eq("x y - 1 =");
  p.Eq("w x + 1 =");
  p.Finish();
  BlockEquationSets();
  ASSERT_EQ(ErrorNumber, 0);
  const TModuleRecord& m = p.M();
  ASSERT_EQ(m.BlockCount, 2);
  EXPECT_EQ(m.BlockEnds[1], 2);
  EXPECT_EQ(m.BlockEnds[2], 3);
  EXPECT_EQ(RowLength(m, 1) + RowLength(m, 2), 4);  // two rows, two unknowns, one node per pair
  EXPECT_EQ(p.V("w").BlockNo, 2);
}

TEST(BlockDecomposition, AGuessVariableIsNoLaterThanTheVariableItServes) {
  TProblem p;
  p.Eq("x 2 * 4 =");  // x
  p.Eq("y x - 1 =");  // y after x
  p.Finish();
  p.V("x").GuessVar = static_cast<std::int16_t>(p.Var("y"));  // x's guess comes from y
  BlockEquationSets();
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_LE(p.V("y").BlockNo, p.V("x").BlockNo);
}

TEST(BlockDecomposition, EquationsSolvedAtCompileTimeGetNoRow) {
  TProblem p;
  TEquationRecord* solved = p.Eq("a 1 =");
  solved->SolvedAtCompile = 1;
  solved->BlockNo = -1;
  p.Known("a", 1);
  p.Eq("b a + 2 =");
  p.Finish();
  BlockEquationSets();
  EXPECT_EQ(p.M().BlockCount, 1);
  EXPECT_EQ(solved->BlockNo, -1);
}

TEST(BlockDecomposition, UnbalancedSetsAreMatchedButNotPruned) {
  TProblem p;
  p.Eq("x y + 2 =");
  p.Eq("x y - 0 =");
  p.Eq("x 1 =");
  p.Finish();
  ASSERT_EQ(p.M().EquationCount, 3);
  BlockEquationSets();
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(p.M().BlockCount, 2);
  std::int32_t nodes = 0;
  for (std::int32_t r = 1; r <= 3; ++r) nodes += RowLength(p.M(), r);
  EXPECT_EQ(nodes, 5);  // nothing released
}

TEST(BlockDecomposition, NoUnknownsGivesNoBlocks) {
  TProblem p;
  p.Known("a", 1);
  p.Finish();
  BlockEquationSets();
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(p.M().BlockCount, 0);
}

TEST(BlockDecomposition, MoreThan10000UnknownsGive26) {
  TProblem p;
  p.M().UnknownCount = 10001;
  BlockEquationSets();
  EXPECT_EQ(ErrorNumber, msg::MaximumPossibleNumberEquations);
  ASSERT_EQ(platform::Headless().boxes.size(), 1u);
  EXPECT_EQ(platform::Headless().boxes[0].text, MessageTextOf(msg::MaximumPossibleNumberEquations));
  p.M().UnknownCount = 0;
}

// 10,000 equations whose matching needs an augmenting path through every column, and whose block
// search walks a dependency chain 10,000 deep: neither may use the call stack per unknown.
TEST(BlockDecomposition, LongChainsNeedNoRecursion) {
  constexpr int n = 10000;
  for (bool reversed : {false, true}) {
    TProblem p;
    for (int i = 1; i <= n; ++i) p.Var("x" + std::to_string(i));
    // e_k: x_k + x_(k+1) = 1 for k < n, e_n: x_1 = 1. The greedy pass gives e_n to column 1; column n
    // then finds its row only along the whole chain.
    std::vector<std::string> codes;
    for (int k = 1; k < n; ++k) codes.push_back("x" + std::to_string(k) + " x" + std::to_string(k + 1) + " + 1 =");
    codes.push_back("x1 1 =");
    if (reversed) std::reverse(codes.begin(), codes.end());
    for (const std::string& c : codes) p.Eq(c);
    p.Finish();
    BlockEquationSets();
    ASSERT_EQ(ErrorNumber, 0);
    const TModuleRecord& m = p.M();
    ASSERT_EQ(m.BlockCount, n);
    // Solving order: x1 first, then each x_(k+1) from e_k.
    EXPECT_EQ(ColumnVariable(m, 1), p.Var("x1"));
    EXPECT_EQ(ColumnVariable(m, n), p.Var("x" + std::to_string(n)));
    for (int i = 1; i <= n; ++i) ASSERT_EQ(p.V("x" + std::to_string(i)).BlockNo, i);
    ExpectConsistentLists(m, 1, n);
  }
}

// The row and column order of a 9 x 9 grid of five-point equations (one block). The greedy pass gives
// most columns the row of a neighbour, so the last columns are settled by long augmenting paths that
// pass over rows settled long before; the order is the one these searches have always given.
TEST(BlockDecomposition, GridOrderStaysThatOfTheSearches) {
  constexpr int n = 9;
  TProblem p;
  auto name = [](int i, int j) { return "t" + std::to_string(i) + "_" + std::to_string(j); };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) p.Var(name(i, j));
  std::vector<TEquationRecord*> equations;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      std::string code = name(i, j) + " 4 *";
      const int di[] = {-1, 1, 0, 0}, dj[] = {0, 0, -1, 1};
      for (int k = 0; k < 4; ++k) {
        const int a = i + di[k], b = j + dj[k];
        if (a >= 1 && a <= n && b >= 1 && b <= n) code += " " + name(a, b) + " -";
      }
      equations.push_back(p.Eq(code + " 1 ="));
    }
  p.Finish();
  BlockEquationSets();
  ASSERT_EQ(ErrorNumber, 0);
  const TModuleRecord& m = p.M();
  ASSERT_EQ(m.BlockCount, 1);
  std::string rows, columns;
  for (std::int32_t r = 1; r <= n * n; ++r) {
    const TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(r)];
    ASSERT_NE(node, nullptr);
    const auto at = std::find(equations.begin(), equations.end(), node->Equation);
    rows += std::to_string(at - equations.begin() + 1) + " ";
    columns += std::to_string(ColumnVariable(m, r) - p.Var(name(1, 1)) + 1) + " ";
  }
  EXPECT_EQ(rows, kGridRows);
  EXPECT_EQ(columns, kGridColumns);
  ExpectConsistentLists(m, 1, n * n);
}

// Visit marks the unit holds when the matching starts: the search of each position clears the mark of its
// place, the order is that of the searches on an unmarked unit, and the mark of a place beyond the
// unknowns stays.
TEST(BlockDecomposition, MarkedPlacesWaitForTheirOwnSearch) {
  constexpr int n = 7;
  TProblem p;
  auto name = [](int i, int j) { return "m" + std::to_string(i) + "_" + std::to_string(j); };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) p.Var(name(i, j));
  std::vector<TEquationRecord*> equations;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      std::string code = name(i, j) + " 4 *";
      const int di[] = {-1, 1, 0, 0}, dj[] = {0, 0, -1, 1};
      for (int k = 0; k < 4; ++k) {
        const int a = i + di[k], b = j + dj[k];
        if (a >= 1 && a <= n && b >= 1 && b <= n) code += " " + name(a, b) + " -";
      }
      equations.push_back(p.Eq(code + " 1 ="));
    }
  p.Finish();
  TModuleRecord& m = p.M();
  for (const std::size_t place : {3u, 20u, 44u, 60u}) m.VisitMarks[place] = 1;
  BlockEquationSets();
  ASSERT_EQ(ErrorNumber, 0);
  ASSERT_EQ(m.BlockCount, 1);
  std::string rows, columns, marks;
  for (std::int32_t r = 1; r <= n * n; ++r) {
    const TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(r)];
    ASSERT_NE(node, nullptr);
    const auto at = std::find(equations.begin(), equations.end(), node->Equation);
    rows += std::to_string(at - equations.begin() + 1) + " ";
    columns += std::to_string(ColumnVariable(m, r) - p.Var(name(1, 1)) + 1) + " ";
  }
  for (std::size_t place = 0; place < 64; ++place)
    if (m.VisitMarks[place] != 0) marks += std::to_string(place) + " ";
  EXPECT_EQ(rows, "8 45 43 29 38 37 7 13 5 11 3 9 1 15 16 18 24 22 40 32 30 36 44 46 20 42 34 27 35 28 26 25 33 41 49 48 47 39 31 23 17 19 21 14 6 12 4 10 2 ");
  EXPECT_EQ(columns, "1 46 44 36 38 30 14 6 12 4 10 2 8 22 15 17 23 29 39 31 37 43 45 47 19 41 33 28 35 27 25 26 34 42 49 48 40 32 24 16 18 20 21 7 13 5 11 3 9 ");
  EXPECT_EQ(marks, "60 ");
  ExpectConsistentLists(m, 1, n * n);
  m.VisitMarks.assign(m.VisitMarks.size(), 0);
}

// A pruned set's nodes (those within each block) lie one after the other in row order, each on a cache
// line of its own, and a decomposition made again (the lists freed first) gives the same lists.
TEST(BlockDecomposition, PrunedNodesLieInRowOrder) {
  constexpr int n = 6;
  TProblem p;
  auto name = [](int i, int j) { return "u" + std::to_string(i) + "_" + std::to_string(j); };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) p.Var(name(i, j));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      std::string code = name(i, j) + " 4 *";
      if (i > 1) code += " " + name(i - 1, j) + " -";
      if (i < n) code += " " + name(i + 1, j) + " -";
      if (j < n) code += " " + name(i, j + 1) + " -";
      p.Eq(code + " 1 =");
    }
  p.Finish();
  std::vector<std::string> first;
  for (int pass = 0; pass < 2; ++pass) {
    BlockEquationSets();
    ASSERT_EQ(ErrorNumber, 0);
    const TModuleRecord& m = p.M();
    ASSERT_EQ(m.BlockCount, n);  // a column of the grid is a block
    ExpectConsistentLists(m, 1, n * n);
    std::vector<std::string> lists;
    const TOccurrenceNode* previous = nullptr;
    for (std::int32_t r = 1; r <= n * n; ++r) {
      std::string list;
      for (const TOccurrenceNode* node = m.RowHeads[static_cast<std::size_t>(r)]; node != nullptr; node = node->NextInRow) {
        if (previous != nullptr) {
          EXPECT_EQ(node, previous + 1) << "row " << r;
        }
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) % OccurrenceNodeAlignment, 0u);
        previous = node;
        list += std::to_string(node->Column) + ":" + std::to_string(node->VarIndex) + " ";
      }
      lists.push_back(list);
    }
    if (pass == 0) first = lists;
    else EXPECT_EQ(lists, first);
    FreeOccurrenceNodes(p.M());
  }
}

TEST(ValuesFromGuesses, GuessOutsideLimitsGives52WithFormattedValues) {
  TProblem p;
  p.Eq("x 1 =");
  p.Finish();
  TVariableInfo& x = p.V("x");
  x.Guess = 5;
  x.Lower = 0;
  x.Upper = 2;
  SetValuesFromGuesses();
  EXPECT_EQ(ErrorNumber, msg::GuessValueNotWithin);
  EXPECT_EQ(MessageHelpContext, 35);
  EXPECT_EQ(MessageParams[1], "x");
  EXPECT_EQ(MessageParams[2], FormatNumber(x.Format, 5));
  EXPECT_EQ(MessageParams[3], FormatNumber(x.Format, 0));
  EXPECT_EQ(MessageParams[4], FormatNumber(x.Format, 2));
  EXPECT_EQ(x.Value, 5);
}

TEST(ValuesFromGuesses, LimitAndGuessVariablesAreFollowed) {
  TProblem p;
  p.Eq("x 1 =");
  p.Finish();
  p.Known("lo", -3);
  p.Known("g", 7);
  p.V("g").Upper = 4;  // g is clamped to its own limit first
  TVariableInfo& x = p.V("x");
  x.LowerVar = static_cast<std::int16_t>(p.Var("lo"));
  x.GuessVar = static_cast<std::int16_t>(p.Var("g"));
  SetValueFromGuess(p.M(), p.Var("x"));
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(x.Lower, -3);
  EXPECT_EQ(x.Guess, 4);
  EXPECT_EQ(x.Value, 4);
}

TEST(ModuleLocalNameTest, ModuleVariablesShowTheirModule) {
  TProblem p;
  TModuleRecord* unit = NewModuleRecord();
  unit->Name = "Pump";
  EXPECT_EQ(ModuleLocalName("T1"), "T1");
  EXPECT_EQ(ModuleLocalName("@1\\2.T1"), "T1 in module Pump");
  const std::string longName = "@1\\3." + std::string(45, 'a');
  const std::string shown = ModuleLocalName(longName);
  EXPECT_EQ(shown, std::string(40, 'a') + "Pump");
}

}  // namespace
}  // namespace qor
