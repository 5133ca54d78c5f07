#include "solver/evaluator_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/postfix_code.h"
#include "core/warnings.h"
#include "platform/headless.h"
#include "solver/block_decomposition.h"
#include "solver/evaluator.h"
#include "solver/solver_numerics.h"
#include "solver_test_support.h"

namespace qor {
namespace {

using testing_support::TProblem;

// Codes of plain arithmetic, with the cases where the word-by-word run leaves its loop: a divisor of 0,
// bases that are not positive (whole and broken exponents), a variable read twice, unary minus, no "=",
// two "=", an end word with words after it, steps that read no variable and powers that read one.
const std::vector<const char*> SlotCases = {
    "x 2 =",
    "x 0 =",
    "x y * z / 1.5 - y 3 ^ + 2 =",
    "x neg 2 ^ y 4 ^ - z 0.5 ^ * 7 =",
    "4 x * y - z - 2e-9 x 4 ^ 8.1e9 - * + 5 =",
    "x y +",
    "x",
    "1 x 3 - / 2 =",
    "y 0.5 ^ 1 =",
    "y 2 ^ x + 1 =",
    "0 x ^ 1 =",
    "0 x neg ^ 1 =",
    "x x * x x * * 3 x * - 1 =",
    "x 1 = y 2 = -",
    "x 2 = #-21 y",
    "0 x 3 - =",
    "x 1e4000 * 1e4000 * 1 =",
    "x 2 3 * + y 4 ^ 0.5 * - 1 =",
    "2 3 ^ x * z 3 ^ / 1 =",
};

// Codes that have no slot form: function tokens, too few operands, two values left, a complex unit.
const std::vector<const char*> WordOnlyCases = {"x sin 0.5 =", "+ x 1 =", "x y", "x I * 1 ="};

// A slot code made outside a TSlotCodes, with the pools it points into.
struct TMadeCode {
  TSlotCode Code;
  std::vector<std::int32_t> Integers;
  std::vector<TSlotStep> Steps;
  std::vector<std::uint64_t> Reads;
  bool Make(const TEquationRecord& e, const TModuleRecord& m) { return MakeSlotCode(e, m, Code, Integers, Steps, Reads); }
};

struct TOutcome {
  Extended result = 0, lhs = 0, relative = 0, rightSide = 0;
  std::int32_t error = 0, help = 0;
  const TEquationRecord* problem = nullptr;
  const TEquationRecord* errorEquation = nullptr;
};

void ExpectSameOutcome(const TOutcome& slots, const TOutcome& words) {
  EXPECT_EQ(slots.result, words.result);
  EXPECT_EQ(slots.lhs, words.lhs);
  EXPECT_EQ(slots.relative, words.relative);
  EXPECT_EQ(slots.rightSide, words.rightSide);
  EXPECT_EQ(slots.error, words.error);
  EXPECT_EQ(slots.help, words.help);
  EXPECT_EQ(slots.problem, words.problem);
  EXPECT_EQ(slots.errorEquation, words.errorEquation);
}

TEST(SlotCodeTest, CodesOfPlainArithmeticOnlyHaveASlotForm) {
  for (const char* postfix : SlotCases) {
    SCOPED_TRACE(postfix);
    TProblem p;
    TEquationRecord* e = p.Eq(postfix);
    p.Finish();
    TMadeCode madeCode;
    ASSERT_TRUE(madeCode.Make(*e, p.M()));
    const TSlotCode& code = madeCode.Code;
    // The lanes take an operand's dependence from its step: it must be that of the operand's slot.
    for (std::int32_t s = 0; s < code.StepCount; ++s) {
      const TSlotStep& step = code.Steps[s];
      EXPECT_EQ(step.ReadsA, code.SlotReads[step.A]) << "step " << s;
      EXPECT_EQ(step.ReadsB, step.Op == OpNegate ? 0 : code.SlotReads[step.B]) << "step " << s;
      EXPECT_EQ(step.Reads, step.ReadsA | step.ReadsB) << "step " << s;
      EXPECT_EQ(code.SlotReads[code.FirstStepSlot() + s], step.Reads) << "step " << s;
    }
  }
  for (const char* postfix : WordOnlyCases) {
    SCOPED_TRACE(postfix);
    TProblem p;
    TEquationRecord* e = p.Eq(postfix);
    p.Finish();
    TMadeCode madeCode;
    EXPECT_FALSE(madeCode.Make(*e, p.M()));
    p.M().ComplexMode = 1;
    EXPECT_FALSE(madeCode.Make(*p.Eq("x 2 ="), p.M()));
  }
}

// The run through the slot code leaves every result, message and effect that the evaluator's own run
// leaves, with no warning pending, with a warning of the equation itself (which the run drops) and with
// a warning of another equation (which stays and keeps its equation).
TEST(SlotCodeTest, ARunLeavesWhatTheEvaluatorsRunLeaves) {
  enum TPending { None, OwnWarning, OtherWarning };
  for (const char* postfix : SlotCases)
    for (const TPending pending : {None, OwnWarning, OtherWarning}) {
      SCOPED_TRACE(postfix);
      SCOPED_TRACE(static_cast<int>(pending));
      TProblem p;
      TEquationRecord* e = p.Eq(postfix);
      TEquationRecord* other = p.Eq("x 1 =");
      p.Finish();
      p.V("x").Value = 3;
      p.V("y").Value = -2;
      p.V("z").Value = 0.25L;
      TMadeCode madeCode;
      ASSERT_TRUE(madeCode.Make(*e, p.M()));
      const TSlotCode& code = madeCode.Code;
      auto run = [&](bool throughSlots) {
        ErrorNumber = pending == None ? 0 : -3;
        MessageHelpContext = 77;
        ErrorEquation = pending == OwnWarning ? e : pending == OtherWarning ? other : nullptr;
        e->LhsValue = 4;
        e->RelResidual = -5;
        p.M().ProblemEquation = nullptr;
        TSolveContext context;
        context.Unit = MainModule;
        context.LastRightSide = -6;
        TOutcome o;
        o.result = throughSlots ? EvaluateResidual(e, &code, context) : EvaluateResidual(e, 0, context);
        o.lhs = e->LhsValue;
        o.relative = e->RelResidual;
        o.rightSide = context.LastRightSide;
        o.error = ErrorNumber;
        o.help = MessageHelpContext;
        o.problem = p.M().ProblemEquation;
        o.errorEquation = ErrorEquation;
        return o;
      };
      const TOutcome words = run(false);
      const TOutcome slots = run(true);
      ExpectSameOutcome(slots, words);
      // A slot code made for another equation is not taken.
      TSlotCode otherCode;
      std::vector<std::int32_t> otherIntegers;
      std::vector<TSlotStep> otherSteps;
      std::vector<std::uint64_t> otherReads;
      ASSERT_TRUE(MakeSlotCode(*other, p.M(), otherCode, otherIntegers, otherSteps, otherReads));
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      TSolveContext context;
      context.Unit = MainModule;
      const Extended wrongCode = EvaluateResidual(e, &otherCode, context);
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      EXPECT_EQ(wrongCode, EvaluateResidual(e, 0, context));
      ErrorNumber = 0;
    }
}

// Lanes through the slot code give, lane by lane, what the evaluator gives with that lane's variable at
// its value: every variable of the code changed in turn, and one the code does not read; a lane that
// would leave the evaluator's loop refuses the runs and changes nothing, and so does a variable given
// to two lanes.
TEST(SlotCodeTest, LanesGiveTheEvaluatorsRunOfEachLane) {
  for (const char* postfix : SlotCases) {
    SCOPED_TRACE(postfix);
    TProblem p;
    TEquationRecord* e = p.Eq(postfix);
    p.Var("w");  // read by no code
    p.Finish();
    const std::map<std::string, Extended> values = {{"x", 3}, {"y", -2}, {"z", 0.25L}, {"w", 5}};
    for (const auto& [name, value] : values) p.V(name).Value = value;
    TMadeCode madeCode;
    ASSERT_TRUE(madeCode.Make(*e, p.M()));
    const TSlotCode& code = madeCode.Code;
    const std::vector<std::pair<std::string, Extended>> trials = {
        {"x", 3.00003L}, {"y", -1.99998L}, {"w", 6}, {"z", 0.2500025L}};
    TLaneRuns lanes;
    lanes.Count = static_cast<int>(trials.size());
    for (std::size_t l = 0; l < trials.size(); ++l) {
      lanes.Variables[l] = p.Var(trials[l].first);
      lanes.Values[l] = trials[l].second;
    }
    ErrorNumber = 0;
    ErrorEquation = nullptr;
    e->LhsValue = 4;
    e->RelResidual = -5;
    const bool made = EvaluateLanes(*e, MainModule, code, lanes);
    EXPECT_EQ(ErrorNumber, 0);
    EXPECT_EQ(e->LhsValue, 4);
    EXPECT_EQ(e->RelResidual, -5);
    bool everyLaneInLoop = true;
    for (std::size_t l = 0; l < trials.size(); ++l) {
      SCOPED_TRACE(l);
      TVariableInfo& v = p.V(trials[l].first);
      v.Value = trials[l].second;
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      e->LhsValue = 4;
      TSolveContext context;
      context.Unit = MainModule;
      context.LastRightSide = -6;
      const Extended result = EvaluateResidual(e, 0, context);
      v.Value = values.at(trials[l].first);
      if (ErrorNumber != 0) {
        everyLaneInLoop = false;
        continue;
      }
      if (!made) continue;
      EXPECT_EQ(lanes.Results[l], result);
      const Extended lhs = e->LhsValue, relative = e->RelResidual;
      e->LhsValue = 4;
      e->RelResidual = -5;
      TSolveContext laneContext;
      laneContext.Unit = MainModule;
      laneContext.LastRightSide = -6;
      ApplyLaneRun(*e, lanes, static_cast<int>(l), laneContext);
      EXPECT_EQ(e->LhsValue, lhs);
      EXPECT_EQ(e->RelResidual, relative);
      EXPECT_EQ(laneContext.LastRightSide, context.LastRightSide);
      EXPECT_EQ(lanes.RightSideSet, std::string(postfix).find('=') != std::string::npos);
    }
    ErrorNumber = 0;
    if (everyLaneInLoop && std::string(postfix).find(" / ") == std::string::npos &&
        std::string(postfix).find("^") == std::string::npos) {
      EXPECT_TRUE(made);
    }
    // The same variable in two lanes.
    TLaneRuns twice;
    twice.Count = 2;
    twice.Variables[0] = twice.Variables[1] = p.Var("x");
    twice.Values[0] = 1;
    twice.Values[1] = 2;
    e->RelResidual = -5;
    EXPECT_FALSE(EvaluateLanes(*e, MainModule, code, twice));
    EXPECT_EQ(e->RelResidual, -5);
  }
}

// The lanes of a block's code take the run its residual kept only while the variables hold the bits that
// run read: after the residual run, after a variable moved by one unit in the last place, after one
// moved and came back, and after a residual run that ended with an error, each lane gives what the lanes
// of a code that keeps nothing give.
TEST(SlotCodeTest, LanesTakeTheResidualsRunOnlyAtTheValuesItRead) {
  for (const char* postfix : SlotCases) {
    SCOPED_TRACE(postfix);
    TProblem p;
    TEquationRecord* e = p.Eq(postfix);
    p.Finish();
    const std::map<std::string, Extended> values = {{"x", 3}, {"y", -2}, {"z", 0.25L}};
    for (const auto& [name, value] : values) p.V(name).Value = value;
    TSlotCodes codes;
    codes.Build(p.M(), &e, 1);
    const TSlotCode* kept = codes.Of(0);
    ASSERT_NE(kept, nullptr);
    TMadeCode madeCode;
    ASSERT_TRUE(madeCode.Make(*e, p.M()));
    const TSlotCode& fresh = madeCode.Code;
    ASSERT_EQ(fresh.LastRun, nullptr);
    const std::vector<std::pair<std::string, Extended>> trials = {{"x", 3.00003L}, {"y", -1.99998L}, {"z", 0.2500025L}};
    auto lanesOf = [&](const TSlotCode& code, TLaneRuns& lanes) {
      lanes.Count = static_cast<int>(trials.size());
      for (std::size_t l = 0; l < trials.size(); ++l) {
        lanes.Variables[l] = p.Var(trials[l].first);
        lanes.Values[l] = trials[l].second;
      }
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      return EvaluateLanes(*e, MainModule, code, lanes);
    };
    auto expectSameLanes = [&](const char* when) {
      SCOPED_TRACE(when);
      TLaneRuns a, b;
      const bool madeKept = lanesOf(*kept, a);
      const bool madeFresh = lanesOf(fresh, b);
      ErrorNumber = 0;
      ASSERT_EQ(madeKept, madeFresh);
      if (!madeKept) return;
      ASSERT_EQ(a.RightSideSet, b.RightSideSet);
      for (int l = 0; l < a.Count; ++l) {
        EXPECT_EQ(a.Results[static_cast<std::size_t>(l)], b.Results[static_cast<std::size_t>(l)]) << l;
        if (!a.RightSideSet) continue;
        EXPECT_EQ(a.LeftSides[static_cast<std::size_t>(l)], b.LeftSides[static_cast<std::size_t>(l)]) << l;
        EXPECT_EQ(a.RightSides[static_cast<std::size_t>(l)], b.RightSides[static_cast<std::size_t>(l)]) << l;
      }
    };
    auto residual = [&] {
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      TSolveContext context;
      context.Unit = MainModule;
      EvaluateResidual(e, kept, context);
      ErrorNumber = 0;
    };
    residual();
    expectSameLanes("at the residual's values");
    TVariableInfo& x = p.V("x");
    x.Value = std::nextafter(x.Value, Extended{4});
    expectSameLanes("x a unit above");
    residual();
    x.Value = 3;
    expectSameLanes("x back after a run at the unit above");
    x.Value = 1e4000L;
    residual();
    x.Value = 3;
    expectSameLanes("after a run at a huge x");
  }
}

// Lane l of lanes made on e, whose variable is name, gives what the evaluator's run gives with that
// variable at the lane's value: the same result, and applied it leaves the left side, the relative
// residual and the right side that run leaves.
void ExpectLaneIsTheEvaluatorsRun(TProblem& p, TEquationRecord* e, const TLaneRuns& lanes, int l, const char* name) {
  SCOPED_TRACE(name);
  TVariableInfo& v = p.V(name);
  const Extended before = v.Value;
  v.Value = lanes.Values[static_cast<std::size_t>(l)];
  TSolveContext context;
  context.Unit = MainModule;
  const Extended result = EvaluateEquation(e, 0, context);
  v.Value = before;
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(lanes.Results[static_cast<std::size_t>(l)], result);
  const Extended lhs = e->LhsValue, relative = e->RelResidual;
  e->LhsValue = 4;
  TSolveContext laneContext;
  laneContext.Unit = MainModule;
  ApplyLaneRun(*e, lanes, l, laneContext);
  EXPECT_EQ(e->LhsValue, lhs);
  EXPECT_EQ(e->RelResidual, relative);
  EXPECT_EQ(laneContext.LastRightSide, context.LastRightSide);
}

// Lanes of other values in turn (zero, negative, tiny, large) on codes with several operators between
// the lanes' variables, each against the evaluator's run of that lane.
TEST(SlotCodeTest, LanesOfManyValuesMatchTheEvaluator) {
  const std::vector<const char*> codes = {"4 x * y - z - 2e-9 x 4 ^ 8.1e9 - * + 5 =", "x y * z / 1.5 - y 3 ^ + 2 =",
                                          "x neg y + x * z 2 ^ / 3 ="};
  const std::vector<Extended> trials = {0, -1.5L, 1E-300L, 7E11L, 0.1L, -3E-7L};
  bool anyMade = false;
  for (const char* postfix : codes) {
    SCOPED_TRACE(postfix);
    TProblem p;
    TEquationRecord* e = p.Eq(postfix);
    p.Finish();
    TMadeCode madeCode;
    ASSERT_TRUE(madeCode.Make(*e, p.M()));
    const TSlotCode& code = madeCode.Code;
    for (const Extended trial : trials) {
      SCOPED_TRACE(static_cast<double>(trial));
      p.V("x").Value = 2.5L;
      p.V("y").Value = 1.25L;
      p.V("z").Value = 0.75L;
      TLaneRuns lanes;
      lanes.Count = 3;
      const char* names[] = {"z", "x", "y"};
      for (int l = 0; l < 3; ++l) {
        lanes.Variables[static_cast<std::size_t>(l)] = p.Var(names[l]);
        lanes.Values[static_cast<std::size_t>(l)] = trial * (l + 1);
      }
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      if (!EvaluateLanes(*e, MainModule, code, lanes)) continue;  // a lane divides by 0 or raises a base that is not positive
      anyMade = true;
      for (int l = 0; l < 3; ++l) ExpectLaneIsTheEvaluatorsRun(p, e, lanes, l, names[l]);
    }
  }
  EXPECT_TRUE(anyMade);
}

// Every number of lanes, one to the most, each lane's result and effects those of the evaluator's run
// of that lane, over a code that reads eight variables (with a power that two of them read) and one that
// reads three of them (the other lanes' variables read by no step).
TEST(SlotCodeTest, LanesOfEveryCountMatchTheEvaluator) {
  const std::vector<const char*> codes = {"p1 p2 + p3 * p4 - p5 / p6 + p7 2.5 ^ * p8 3 ^ - 1 =",
                                          "4 p3 * p8 - 2e-9 p3 4 ^ 8.1e9 - * + p5 - 5 ="};
  const char* names[TLaneRuns::MaxLanes] = {"p8", "p3", "p1", "p7", "p5", "p2", "p6", "p4"};
  for (const char* postfix : codes) {
    SCOPED_TRACE(postfix);
    TProblem p;
    TEquationRecord* e = p.Eq(postfix);
    for (const char* name : names) p.Var(name);
    p.Finish();
    TMadeCode madeCode;
    ASSERT_TRUE(madeCode.Make(*e, p.M()));
    const TSlotCode& code = madeCode.Code;
    for (int l = 0; l < TLaneRuns::MaxLanes; ++l) p.V(names[l]).Value = 1.5L + 0.25L * l;
    for (int k = 1; k <= TLaneRuns::MaxLanes; ++k) {
      SCOPED_TRACE(k);
      TLaneRuns lanes;
      lanes.Count = k;
      for (int l = 0; l < k; ++l) {
        lanes.Variables[static_cast<std::size_t>(l)] = p.Var(names[l]);
        lanes.Values[static_cast<std::size_t>(l)] = p.V(names[l]).Value * 1.00001L;
      }
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      ASSERT_TRUE(EvaluateLanes(*e, MainModule, code, lanes));
      for (int l = 0; l < k; ++l) ExpectLaneIsTheEvaluatorsRun(p, e, lanes, l, names[l]);
    }
  }
}

// Codes whose steps go on with the value of the step before them, between them every operator with
// that value as either operand and the other operand read by a lane or by none, runs of such steps
// that start at each operator (operands read by lanes or not) and at unary minus, with powers, the
// result and the operands of the last "=" where such a run of steps ends.
const std::vector<const char*> LinkedCases = {
    "x y * z + 2 - w * 3 / 1 =",
    "z x y * + 2 x w * - - w x y - * 3 z x + / + / 1 =",
    "x neg y * z / 2 + w - x y ^ 0.5 * z + - 7 =",
    "2 x y - / 3 x z + * - 4 y w * + / z y / - 1 =",
    "x y - z x + / w x + 2 * / 3 =",
    "4 x * y - z - w - 2e-9 x 4 ^ 8.1e9 - * + 5 =",
    "x y + x y - * 2 x + /",
    "x 2 + y * 2 x - z * + 3 =",
    "x 2 - y * 2 z - w * / 1 =",
    "x 2 * y + 2 w * z - * x y / z + - 2 =",
    "x 2 / y + 2 x / w - - 2 z / x * + 1 =",
};

// Each subset of a code's variables as the lanes (all of them, as a Jacobian's row takes them, and
// fewer, so that some steps read no lane's variable), at values near the variables' and at values
// that make a step divide by 0 or raise a base that is not positive: a run that is made gives, lane by
// lane, the evaluator's run; one that is refused leaves everything as it was.
TEST(SlotCodeTest, LanesOfLinkedStepsMatchTheEvaluatorForEverySetOfLanes) {
  const char* names[] = {"x", "y", "z", "w"};
  const std::map<std::string, Extended> values = {{"x", 1.5L}, {"y", -0.75L}, {"z", 2.25L}, {"w", 0.5L}};
  std::vector<bool> linkSeen(static_cast<std::size_t>(TLaneLink::DivideBS) + 1, false);
  std::vector<bool> startSeen(static_cast<std::size_t>(TLaneForm::Other) + 1, false);
  int made = 0, refused = 0;
  for (const char* postfix : LinkedCases) {
    SCOPED_TRACE(postfix);
    TProblem p;
    TEquationRecord* e = p.Eq(postfix);
    for (const char* name : names) p.Var(name);
    p.Finish();
    TMadeCode madeCode;
    ASSERT_TRUE(madeCode.Make(*e, p.M()));
    const TSlotCode& code = madeCode.Code;
    for (std::int32_t s = 0; s < code.StepCount; ++s) {
      linkSeen[static_cast<std::size_t>(code.Steps[s].Link)] = true;
      if (s + 1 < code.StepCount && code.Steps[s].Link == TLaneLink::None && code.Steps[s + 1].Link != TLaneLink::None)
        startSeen[static_cast<std::size_t>(code.Steps[s].Form)] = true;
    }
    // Each lane's value: near the variable's, 0, or the value of another variable (a difference of 0).
    const std::vector<std::pair<const char*, std::function<Extended(const std::string&)>>> trials = {
        {"near", [&](const std::string& n) { return values.at(n) * 1.00001L; }},
        {"zero", [](const std::string&) { return Extended{0}; }},
        {"as x", [&](const std::string&) { return values.at("x"); }},
        {"as y", [&](const std::string&) { return values.at("y"); }},
    };
    for (unsigned subset = 1; subset < 16; ++subset) {
      for (const auto& [trialName, trial] : trials) {
        SCOPED_TRACE(std::to_string(subset) + " " + trialName);
        for (const auto& [name, value] : values) p.V(name).Value = value;
        TLaneRuns lanes;
        std::vector<const char*> laneNames;
        for (int i = 0; i < 4; ++i)
          if ((subset >> i) & 1U) {
            const std::size_t l = laneNames.size();
            lanes.Variables[l] = p.Var(names[i]);
            lanes.Values[l] = trial(names[i]);
            laneNames.push_back(names[i]);
          }
        lanes.Count = static_cast<int>(laneNames.size());
        ErrorNumber = 0;
        ErrorEquation = nullptr;
        e->LhsValue = 4;
        e->RelResidual = -5;
        if (!EvaluateLanes(*e, MainModule, code, lanes)) {
          ++refused;
          EXPECT_EQ(ErrorNumber, 0);
          EXPECT_EQ(e->LhsValue, 4);
          EXPECT_EQ(e->RelResidual, -5);
          continue;
        }
        ++made;
        for (int l = 0; l < lanes.Count; ++l) ExpectLaneIsTheEvaluatorsRun(p, e, lanes, l, laneNames[static_cast<std::size_t>(l)]);
      }
    }
  }
  // The table reaches every way a step goes on with the value before it, and both outcomes.
  for (std::size_t k = 1; k < linkSeen.size(); ++k) EXPECT_TRUE(linkSeen[k]) << "link " << k;
  for (std::size_t k = static_cast<std::size_t>(TLaneForm::PlusLL); k <= static_cast<std::size_t>(TLaneForm::Negate); ++k)
    if (k != static_cast<std::size_t>(TLaneForm::Power)) {
      EXPECT_TRUE(startSeen[k]) << "start " << k;
    }
  EXPECT_GT(made, 0);
  EXPECT_GT(refused, 0);
}

// The Jacobian with the rows' slot codes gives every derivative, warning and effect that the
// derivatives taken one by one give, over rows that take the lanes, rows that leave them (a base that
// is not positive in one lane, a zero difference, limits that block a step, fill-in nodes amid a row, a
// function token) and a row whose code belongs to another equation.
TEST(SlotCodeTest, JacobianRowsThroughSlotCodesGiveTheDerivativesTakenOneByOne) {
  struct TRow {
    const char* postfix;
    std::vector<const char*> variables;  // the row's nodes in list order ("" a fill-in node)
  };
  const std::vector<TRow> rows = {
      {"4 a * b - c - 2e-9 a 4 ^ 8.1e9 - * + 5 =", {"a", "b", "c"}},
      {"a b / c neg + 1 =", {"a", "b", "", "c"}},
      {"a 1e-30 * b + 1 =", {"a", "b"}},
      {"c 3 - 2 ^ a + 1 =", {"c", "a"}},
      {"a sin b * 0.5 =", {"a", "b"}},
      {"d e * a + 7 =", {"d", "e", "a"}},
      {"a b + c + d + e + f + g + h + k + l + 1 =", {"a", "b", "c", "d", "e", "f", "g", "h", "k", "l"}},
      {"a b c 4 - / + 2 =", {"a", "b", "c"}},
      {"a b * c d / - a =", {"a", "b", "c", "d"}},
      {"a b *", {"a", "b"}},
  };
  auto setUp = [&](TProblem& p, std::vector<TEquationRecord*>& equations) {
    for (const TRow& r : rows) equations.push_back(p.Eq(r.postfix));
    p.Finish();
    const std::map<std::string, Extended> values = {{"a", 1.5L}, {"b", -2.25L}, {"c", 3}, {"d", 4},
                                                    {"e", 0.75L}, {"f", 0}, {"g", 1E-7L}, {"h", -8},
                                                    {"k", 1E6L}, {"l", 2}};
    for (const auto& [name, value] : values) p.V(name).Value = value;
    p.V("d").Lower = p.V("d").Upper = 4;  // no step at all: 1.0
    p.V("e").Upper = 0.75L;               // a step downwards
    TModuleRecord& m = p.M();
    m.RangeFirst = 1;
    m.RangeLast = static_cast<std::int16_t>(rows.size());
    for (std::size_t r = rows.size(); r-- > 0;)
      for (std::size_t i = rows[r].variables.size(); i-- > 0;) {
        const std::string name = rows[r].variables[i];
        const std::int32_t v = name.empty() ? 0 : p.Var(name);
        AddOccurrence(m, static_cast<std::int32_t>(r) + 1, name.empty() ? 11 : v, v, name.empty() ? nullptr : equations[r]);
      }
    TSolveContext context;
    context.Unit = MainModule;
    for (TEquationRecord* e : equations) e->Residual = EvaluateResidual(e, 0, context);
    ASSERT_EQ(ErrorNumber, 0);
  };
  struct TState {
    std::vector<Extended> derivatives, lhs, relative;
    Extended rightSide = 0;
    std::int32_t warnings = 0;
  };
  auto stateOf = [&](TProblem& p, const std::vector<TEquationRecord*>& equations, const TSolveContext& context) {
    TState s;
    for (std::int32_t r = 1; r <= static_cast<std::int32_t>(rows.size()); ++r)
      for (TOccurrenceNode* n = p.M().RowHeads[static_cast<std::size_t>(r)]; n != nullptr; n = n->NextInRow)
        s.derivatives.push_back(n->Derivative);
    for (const TEquationRecord* e : equations) {
      s.lhs.push_back(e->LhsValue);
      s.relative.push_back(e->RelResidual);
    }
    s.rightSide = context.LastRightSide;
    s.warnings = WarningLineCount();
    return s;
  };

  TState oneByOne;
  {
    TProblem p;
    std::vector<TEquationRecord*> equations;
    setUp(p, equations);
    TSolveContext context;
    context.Unit = MainModule;
    for (std::int32_t r = 1; r <= static_cast<std::int32_t>(rows.size()); ++r)
      for (TOccurrenceNode* n = p.M().RowHeads[static_cast<std::size_t>(r)]; n != nullptr; n = n->NextInRow)
        n->Derivative = n->VarIndex >= 1 ? NumericalDerivative(p.M(), n->VarIndex, n->Equation, context) : 0;
    ASSERT_EQ(ErrorNumber, 0);
    oneByOne = stateOf(p, equations, context);
  }
  TProblem p;
  std::vector<TEquationRecord*> equations;
  setUp(p, equations);
  // The last row gets the code of the first row's equation: it is not taken there.
  std::vector<TEquationRecord*> coded = equations;
  coded.back() = equations.front();
  TSlotCodes codes;
  codes.Build(p.M(), coded.data(), coded.size());
  EXPECT_EQ(codes.Of(4), nullptr);  // the function token
  EXPECT_NE(codes.Of(0), nullptr);
  TSolveContext context;
  context.Unit = MainModule;
  BuildJacobian(p.M(), context, &codes);
  ASSERT_EQ(ErrorNumber, 0);
  const TState together = stateOf(p, equations, context);
  ASSERT_EQ(together.derivatives.size(), oneByOne.derivatives.size());
  for (std::size_t i = 0; i < together.derivatives.size(); ++i)
    EXPECT_EQ(together.derivatives[i], oneByOne.derivatives[i]) << "node " << i;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(together.lhs[i], oneByOne.lhs[i]) << rows[i].postfix;
    EXPECT_EQ(together.relative[i], oneByOne.relative[i]) << rows[i].postfix;
  }
  EXPECT_EQ(together.rightSide, oneByOne.rightSide);
  EXPECT_EQ(together.warnings, oneByOne.warnings);
  EXPECT_GT(together.warnings, 0);  // the zero difference of the third row
}

// A floating-point fault in a run on a slot code becomes the statement's message with the result 1, as
// in the word-by-word run; the flags are cleared, and the run is not kept for the lanes. A run without a
// fault after it is kept again.
TEST(SlotCodeTest, FaultsOfARunBecomeMessagesAndAreNotKept) {
  struct Case {
    const char* code;
    Extended x;
    std::int32_t error;
  };
  const Case cases[] = {
      {"x x * 1 =", 1E3000L, msg::StatementProducedNumericalOverflow},
      // inf - inf after the overflow: the overflow that caused it is named
      {"x x * x x * - 1 =", 1E3000L, msg::StatementProducedNumericalOverflow},
      {"x x * 1 =", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TProblem p;
    TEquationRecord* e = p.Eq(c.code);
    p.Finish();
    TSlotCodes codes;
    codes.Build(p.M(), &e, 1);
    const TSlotCode* code = codes.Of(0);
    ASSERT_NE(code, nullptr);
    ASSERT_NE(code->LastRun, nullptr);
    for (const Extended x : {Extended{2}, c.x}) {
      p.V("x").Value = x;
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      TSolveContext context;
      context.Unit = MainModule;
      const Extended r = EvaluateResidual(e, code, context);
      const bool faulted = x == c.x && c.error != 0;
      EXPECT_EQ(ErrorNumber, faulted ? c.error : 0) << static_cast<double>(x);
      if (faulted) {
        EXPECT_EQ(r, 1.0L);
      }
      EXPECT_EQ(code->LastRunKept, !faulted) << static_cast<double>(x);
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), 0);
    }
    ErrorNumber = 0;
  }
}

// Runs one after the other in a code's kept run, at values where the run stays in the loop and where it
// leaves it (a divisor or a base of 0), give each time what the word-by-word run gives: the constants
// kept there from an earlier run are the equation's.
TEST(SlotCodeTest, RunsInTheKeptRunGiveTheEvaluatorsRunEachTime) {
  for (const char* postfix : SlotCases) {
    SCOPED_TRACE(postfix);
    TProblem p;
    TEquationRecord* e = p.Eq(postfix);
    p.Finish();
    p.V("y").Value = -2;
    p.V("z").Value = 0.25L;
    TSlotCodes codes;
    codes.Build(p.M(), &e, 1);
    const TSlotCode* code = codes.Of(0);
    ASSERT_NE(code, nullptr);
    ASSERT_NE(code->LastRun, nullptr);
    for (const Extended x : {Extended{3}, Extended{0}, Extended{-2}, Extended{3}, Extended{1.5L}}) {
      SCOPED_TRACE(static_cast<double>(x));
      p.V("x").Value = x;
      auto run = [&](const TSlotCode* through) {
        ErrorNumber = 0;
        ErrorEquation = nullptr;
        e->LhsValue = 4;
        TSolveContext context;
        context.Unit = MainModule;
        const Extended r = through != nullptr ? EvaluateResidual(e, through, context) : EvaluateResidual(e, 0, context);
        return std::make_pair(r, ErrorNumber);
      };
      const auto slots = run(code);
      const Extended relative = e->RelResidual;
      const auto words = run(nullptr);
      if (std::isnan(words.first)) {
        EXPECT_TRUE(std::isnan(slots.first));
      } else {
        EXPECT_EQ(slots.first, words.first);
      }
      EXPECT_EQ(slots.second, words.second);
      if (!std::isnan(e->RelResidual)) {
        EXPECT_EQ(relative, e->RelResidual);
      }
    }
    ErrorNumber = 0;
  }
}

// The slot runs poll for a cancel on their turn: the first run after the codes are made sees an Esc at
// once, and a later one is seen within one round of RunsPerAbortPoll runs, by the residual runs and by
// the lanes alike, each ending with message 58.
TEST(SlotCodeTest, SlotRunsSeeACancelWithinOneRoundOfPolls) {
  for (const bool lanes : {false, true}) {
    SCOPED_TRACE(lanes ? "lanes" : "residuals");
    TProblem p;
    TEquationRecord* e = p.Eq("x 2 ^ y + 4 =");
    p.Finish();
    p.V("x").Value = 3;
    p.V("y").Value = 1;
    platform::HeadlessState& h = platform::Headless();
    h.clock = 1000;
    h.advancePerRead = 1000;  // every poll is past the poll interval
    const platform::KeyMessage esc{platform::Key::Escape, true, true};
    TSlotCodes codes;
    // One run; true when it ended with an error.
    auto run = [&] {
      TSolveContext context;
      context.Unit = MainModule;
      if (lanes) {
        TLaneRuns runs;
        runs.Count = 1;
        runs.Variables[0] = p.Var("x");
        runs.Values[0] = 2;
        EvaluateLanes(*e, MainModule, *codes.Of(0), runs);
      } else {
        EvaluateResidual(e, codes.Of(0), context);
      }
      return ErrorNumber != 0;
    };
    auto reset = [&] {
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      AbortRequested = false;
      h.keyQueue.clear();
    };

    codes.Build(p.M(), &e, 1);
    ASSERT_NE(codes.Of(0), nullptr);
    h.keyQueue.push_back(esc);
    EXPECT_TRUE(run());
    EXPECT_EQ(ErrorNumber, msg::CalculationsCancelledUser);
    reset();

    codes.Build(p.M(), &e, 1);
    EXPECT_FALSE(run());
    h.keyQueue.push_back(esc);
    int later = 1;
    while (!run() && later <= RunsPerAbortPoll) ++later;
    EXPECT_EQ(ErrorNumber, msg::CalculationsCancelledUser);
    EXPECT_LE(later, RunsPerAbortPoll);
    reset();
  }
}

// The codes of a block's equations of one shape (the same words, other variables and constants) share
// their steps, first readers and slot reads, and each still gives the evaluator's own values, residual
// and lanes alike; a code's variables and kept run stay its own. Equations of another shape, and one
// of the same words that reads a variable twice, get steps of their own.
TEST(SlotCodeTest, CodesOfOneShapeShareTheirStepsAndGiveEachTheirOwnValues) {
  struct TCase {
    const char* postfix;
    int shape;  // codes of one number share their steps
  };
  const std::vector<TCase> cases = {
      {"4 x * 400 - y - 2e-9 x 4 ^ 8.1e9 - * + 5 =", 0},
      {"3 y * 300 - z - 1e-9 y 4 ^ 7e9 - * + 2 =", 0},
      {"x y * z / 1.5 - y 3 ^ + 2 =", 1},
      {"7 z * 1 - w - 5e-9 z 4 ^ 1e9 - * + 4 =", 0},
      {"4 x * 400 - x - 2e-9 x 4 ^ 8.1e9 - * + 5 =", 2},
      {"w z * x / 2.5 - z 3 ^ + 0.5 =", 1},
      {"4 y * 400 - x - 2e-9 x 4 ^ 8.1e9 - * + 5 =", 3},
  };
  TProblem p;
  std::vector<TEquationRecord*> equations;
  for (const TCase& c : cases) equations.push_back(p.Eq(c.postfix));
  p.Finish();
  const std::map<std::string, Extended> values = {{"x", 3}, {"y", 2}, {"z", 0.25L}, {"w", 5}};
  for (const auto& [name, value] : values) p.V(name).Value = value;
  TSlotCodes codes;
  codes.Build(p.M(), equations.data(), equations.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].postfix);
    const TSlotCode* code = codes.Of(i);
    ASSERT_NE(code, nullptr);
    ASSERT_NE(code->LastRun, nullptr);
    EXPECT_EQ(code->Equation, equations[i]);
    for (std::size_t k = 0; k < i; ++k) {
      SCOPED_TRACE(cases[k].postfix);
      const TSlotCode* other = codes.Of(k);
      const bool shared = cases[i].shape == cases[k].shape;
      EXPECT_EQ(code->Steps == other->Steps, shared);
      EXPECT_EQ(code->SlotReads == other->SlotReads, shared);
      EXPECT_EQ(code->FirstReader == other->FirstReader, shared);
      EXPECT_NE(code->Variables, other->Variables);
      // The kept runs do not overlap.
      EXPECT_TRUE(code->LastRun + code->FirstStepSlot() + code->StepCount <= other->LastRun ||
                  other->LastRun + other->FirstStepSlot() + other->StepCount <= code->LastRun);
    }
    // Its own variables, in the order its words read them first.
    std::vector<std::int32_t> read;
    const std::string words = cases[i].postfix;
    for (std::size_t at = 0; at < words.size(); ++at) {
      const std::string name(1, words[at]);
      if ((at == 0 || words[at - 1] == ' ') && (at + 1 == words.size() || words[at + 1] == ' ') && values.count(name) != 0 &&
          std::find(read.begin(), read.end(), p.Var(name)) == read.end())
        read.push_back(p.Var(name));
    }
    ASSERT_EQ(code->VariableCount, static_cast<std::int32_t>(read.size()));
    for (std::int32_t j = 0; j < code->VariableCount; ++j) EXPECT_EQ(code->Variables[j], read[static_cast<std::size_t>(j)]);
  }
  // Runs of every code, each after the others: the residual the evaluator gives, then lanes of every
  // variable from the kept run, each lane what the evaluator gives at that lane's value.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].postfix);
    TEquationRecord* e = equations[i];
    auto residual = [&](const TSlotCode* through) {
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      e->LhsValue = 4;
      TSolveContext context;
      context.Unit = MainModule;
      const Extended r = through != nullptr ? EvaluateResidual(e, through, context) : EvaluateResidual(e, 0, context);
      EXPECT_EQ(ErrorNumber, 0);
      return std::make_pair(r, e->RelResidual);
    };
    const auto words = residual(nullptr);
    EXPECT_EQ(residual(codes.Of(i)), words);
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].postfix);
    TEquationRecord* e = equations[i];
    const std::vector<std::pair<std::string, Extended>> trials = {
        {"x", 3.00003L}, {"y", 2.00002L}, {"w", 5.00005L}, {"z", 0.2500025L}};
    TLaneRuns lanes;
    lanes.Count = static_cast<int>(trials.size());
    for (std::size_t l = 0; l < trials.size(); ++l) {
      lanes.Variables[l] = p.Var(trials[l].first);
      lanes.Values[l] = trials[l].second;
    }
    ErrorNumber = 0;
    ErrorEquation = nullptr;
    ASSERT_TRUE(EvaluateLanes(*e, MainModule, *codes.Of(i), lanes));
    for (std::size_t l = 0; l < trials.size(); ++l) {
      SCOPED_TRACE(trials[l].first);
      TVariableInfo& v = p.V(trials[l].first);
      v.Value = trials[l].second;
      ErrorNumber = 0;
      ErrorEquation = nullptr;
      TSolveContext context;
      context.Unit = MainModule;
      const Extended result = EvaluateResidual(e, 0, context);
      v.Value = values.at(trials[l].first);
      EXPECT_EQ(ErrorNumber, 0);
      EXPECT_EQ(lanes.Results[l], result);
    }
  }
  ErrorNumber = 0;
}

}  // namespace
}  // namespace qor
