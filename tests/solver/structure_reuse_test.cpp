// The solver keeps a unit's block decomposition and its blocks' LU analyses while the structure stays
// the same. Kept or made afresh, a solve must give the same bits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/problem_model.h"
#include "solver/structure_cache.h"
#include "text_problem.h"

namespace qor {
namespace {

using testing_support::Lines;

// A plate of side x side nodes: conduction to four neighbours and radiation at each node (one block).
std::string RadiatingPlate(int side) {
  std::string text;
  for (int i = 1; i <= side; ++i)
    for (int j = 1; j <= side; ++j) {
      auto node = [&](int a, int b, const char* boundary) {
        return (a >= 1 && a <= side && b >= 1 && b <= side) ? "T[" + std::to_string(a) + "," + std::to_string(b) + "]"
                                                            : std::string(boundary);
      };
      const std::string t = node(i, j, "");
      text += "4*" + t + " - " + node(i - 1, j, "400") + " - " + node(i + 1, j, "300") + " - " + node(i, j - 1, "300") +
              " - " + node(i, j + 1, "300") + " + 2E-9*(" + t + "^4 - 8.1E9) = 5\r\n";
    }
  return text;
}

// Every value, residual and block number the solve left, as bytes.
std::string Snapshot() {
  std::string bytes;
  auto add = [&bytes](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
  for (std::int32_t v = 1; v <= MainModule->VariableCount; ++v) {
    const TVariableInfo* info = MainModule->Variable(v);
    add(&info->Value, 10);
    add(&info->BlockNo, sizeof info->BlockNo);
  }
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    add(&e->Residual, 10);
    add(&e->RelResidual, 10);
    add(&e->BlockNo, sizeof e->BlockNo);
  }
  return bytes;
}

class StructureReuse : public testing_support::TTextProblemTest {
 protected:
  void TearDown() override {
    ReuseSolverStructure = true;
    TTextProblemTest::TearDown();
  }
  struct TRun {
    std::int32_t Error = 0;
    std::string Bytes;
    std::int64_t Kept = 0, Made = 0;
  };
  TRun Run(const std::string& text, bool reuse) {
    ReuseSolverStructure = reuse;
    TRun run;
    // The unit's record lives on from one compile to the next: count what this solve adds.
    auto counts = [] {
      const TStructureCache* cache = MainModule != nullptr ? FindStructureCache(*MainModule) : nullptr;
      return cache != nullptr ? std::make_pair(cache->DecompositionsKept, cache->DecompositionsMade)
                              : std::make_pair<std::int64_t, std::int64_t>(0, 0);
    };
    const auto before = counts();
    run.Error = Solve(text);
    run.Bytes = Snapshot();
    const auto after = counts();
    run.Kept = after.first - before.first;
    run.Made = after.second - before.second;
    return run;
  }
};

TEST_F(StructureReuse, TheSecondDecompositionOfASolveIsKeptWhenNothingWasSolvedAloneAndGivesTheSameBits) {
  struct TCase {
    const char* name;
    std::string text;
    std::int64_t kept;  // decompositions kept in the solve
  };
  const std::vector<TCase> cases = {
      // 225 unknowns in one block: the sparse LU takes it.
      {"radiating plate", RadiatingPlate(15), 1},
      // (No singular Jacobian on the way: its random restarts would differ from one solve to the next.)
      {"two coupled blocks and a third", Lines({"x + y = 3", "x - y^2 = 1", "z = x*y + w", "w^2 + z = 10*x", "u*v = z",
                                                "u - v = w"}),
       1},
      // The one-unknown pass solves a and b before the second decomposition: the structure changed.
      {"equations solved alone first", Lines({"x + y = b", "b = a^2 + 1", "x - y^3 = a", "a = 2"}), 0},
  };
  for (const TCase& c : cases) {
    const TRun fresh = Run(c.text, false);
    const TRun fresh2 = Run(c.text, false);
    EXPECT_TRUE(fresh2.Bytes == fresh.Bytes) << c.name << " fresh twice";
    ASSERT_EQ(fresh.Error, 0) << c.name;
    EXPECT_EQ(fresh.Kept, 0) << c.name;
    const TRun kept = Run(c.text, true);
    ASSERT_EQ(kept.Error, 0) << c.name;
    EXPECT_EQ(kept.Kept, c.kept) << c.name;
    EXPECT_EQ(kept.Made, 2 - c.kept) << c.name;
    EXPECT_TRUE(kept.Bytes == fresh.Bytes) << c.name;
  }
}

}  // namespace
}  // namespace qor
