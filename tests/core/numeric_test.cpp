/*
 * Checks the arithmetic helpers, the polling for a user's cancel and the secant step of the root
 * finder. The helpers report trouble through the global ErrorNumber rather than by exceptions, so
 * the fixture and many loops clear it before a call and read it afterwards. Time and keys come
 * from a headless platform whose clock and key queue the tests set by hand, which makes every
 * delay exact. The secant tests either drive one step on a prepared state or run a small solving
 * loop, and that loop also shows a cancel reaching the solver.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/numeric.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "driver/problem_records.h"
#include "driver/window_services.h"
#include "platform/headless.h"

namespace qor {
namespace {

using platform::CursorShape;
using platform::HeadlessState;
using platform::Key;
using platform::KeyMessage;

// The last flag separates a press from a release, and the one before it is set for the two Esc
// messages only. A cancel needs both.
constexpr KeyMessage EscDown{Key::Escape, true, true};
constexpr KeyMessage EscUp{Key::Escape, true, false};
constexpr KeyMessage OtherKeyDown{Key::Shift, false, true};

// Every test starts with no error, no pending cancel and a fresh headless clock and key queue.
class NumericTest : public ::testing::Test {
 protected:
  // These globals survive from one test to the next. A LastAbortCheck of 0 makes the first
  // CheckAbort poll as soon as the headless clock is at 250 or later.
  void SetUp() override {
    ErrorNumber = 0;
    AbortRequested = false;
    LastAbortCheck = 0;
    BusyCursorPhase = false;
    BusyCursorTime = 0;
    headless = StartEngine(TEngineOptions::HeadlessOnly()).Headless;
  }
  void TearDown() override {
    ErrorNumber = 0;
    AbortRequested = false;
  }
  // Points to the state handed out by StartEngine; the fixture does not free it.
  HeadlessState* headless = nullptr;
};

// ---- Domain errors -------------------------------------------------------------------------------

struct DomainCase {
  const char* name;
  // Stored as a callable so that the routine runs only after ErrorNumber has been cleared; a value
  // computed in the table would raise its error too early.
  std::function<Extended()> call;
  Extended expected;
  int error;
};

TEST_F(NumericTest, DomainErrorsGiveStandByValues) {
  // Logarithm and square root outside their domain give 1 and set an error, 6 or 8. RealPower
  // gives 0 for a zero or negative base and sets no error, so -8 to the power 1/3 is 0 and not -2.
  const DomainCase cases[] = {
      {"SafeLn(0)", [] { return SafeLn(0); }, 1, 6},
      {"SafeLn(-3)", [] { return SafeLn(-3); }, 1, 6},
      {"SafeLn(1)", [] { return SafeLn(1); }, 0, 0},
      {"SafeSqrt(-1)", [] { return SafeSqrt(-1); }, 1, 8},
      {"SafeSqrt(0)", [] { return SafeSqrt(0); }, 0, 0},
      {"SafeSqrt(6.25)", [] { return SafeSqrt(6.25L); }, 2.5L, 0},
      {"RealPower(0, 2)", [] { return RealPower(0, 2); }, 0, 0},
      {"RealPower(-8, 1/3)", [] { return RealPower(-8, 1.0L / 3); }, 0, 0},
      {"RealPower(4, 0.5)", [] { return RealPower(4, 0.5L); }, 2, 0},
  };
  for (const DomainCase& c : cases) {
    ErrorNumber = 0;
    EXPECT_EQ(c.call(), c.expected) << c.name;
    EXPECT_EQ(ErrorNumber, c.error) << c.name;
  }
}

TEST_F(NumericTest, IntegerPowerMultipliesOrDividesNTimes) {
  // The exponent is the first argument. A negative one divides: -2 and 4 give 1 / 4 / 4 = 0.0625,
  // and -3 and -2 give -0.125. Exponent 0 gives 1 even for base 0.
  struct Case {
    int n;
    Extended x, expected;
  } const cases[] = {
      {0, 7, 1}, {0, 0, 1}, {3, 2, 8}, {3, -2, -8}, {-2, 4, 0.0625L}, {-3, -2, -0.125L}, {1, 0.1L, 0.1L},
  };
  for (const Case& c : cases) EXPECT_EQ(IntegerPower(c.n, c.x), c.expected) << c.n << " " << double(c.x);
  // the result is the product of n factors in order, not pow's correctly rounded value
  Extended product = 1;
  // Each multiplication rounds in turn, so the loop repeats the same seven roundings and the
  // results can be compared for equality.
  for (int i = 0; i < 7; ++i) product *= 1.1L;
  EXPECT_EQ(IntegerPower(7, 1.1L), product);
}

TEST_F(NumericTest, IntegerPowerWithHugeExponentsEndsWithTheRightSign) {
  // INT_MAX is odd and INT_MAX - 1 even, so the overflowing powers of -2 differ in sign.
  EXPECT_EQ(IntegerPower(INT_MAX, -2), -std::numeric_limits<Extended>::infinity());
  EXPECT_EQ(IntegerPower(INT_MAX - 1, -2), std::numeric_limits<Extended>::infinity());
  // INT_MIN has no positive counterpart in int, so the exponent cannot simply be negated. It is
  // even, hence -1 to that power is 1, while INT_MIN + 1 is odd and gives -1.
  EXPECT_EQ(IntegerPower(INT_MIN, 10), 0);
  EXPECT_EQ(IntegerPower(INT_MIN + 1, -1), -1);
  EXPECT_EQ(IntegerPower(INT_MIN, -1), 1);
}

TEST_F(NumericTest, DecimalLogIsExactForPowersOfTen) {
  // Compared for equality on purpose: a quotient of two rounded logarithms may land just beside
  // the whole number, and truncating it would then lose one.
  EXPECT_EQ(DecimalLog(100), 2);
  EXPECT_EQ(DecimalLog(1000), 3);
  EXPECT_EQ(DecimalLog(1E-5L), -5);
  EXPECT_EQ(DecimalLog(1), 0);
  EXPECT_TRUE(std::isnan(DecimalLog(-1)));  // no domain check
  EXPECT_EQ(ErrorNumber, 0);
}

// ---- Rounding, signs, comparison ------------------------------------------------------------------

TEST_F(NumericTest, RoundToIntegerHalves) {
  struct Case {
    Extended x, expected;
  } const cases[] = {
      {2.5L, 2},   {3.5L, 4},   {-2.5L, -2}, {-3.5L, -3}, {-2.6L, -3}, {2.4L, 2},  {2.6L, 3},
      {0.5L, 0},   {1.5L, 2},   {-0.5L, 0},  {-0.4L, 0},  {-0.6L, -1}, {0, 0},     {7, 7},
      {-7, -7},    {1E20L, 1E20L}, {-1E20L, -1E20L},
  };
  for (const Case& c : cases) {
    Extended r = RoundToInteger(c.x);
    EXPECT_EQ(r, c.expected) << double(c.x);
    // == treats both zeros alike, so the sign bit is checked separately; -0.4 must give a plain 0.
    EXPECT_FALSE(r == 0 && std::signbit(r)) << "negative zero for " << double(c.x);
  }
}

TEST_F(NumericTest, TruncRealSaturatesOutsideTheIntegerRange) {
  EXPECT_EQ(TruncReal(2.9L), 2);
  EXPECT_EQ(TruncReal(-2.9L), -2);
  // The lower limit is a power of two and exactly representable, so it is a regular result here
  // and not a saturated one.
  EXPECT_EQ(TruncReal(-9223372036854775808.0L), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(TruncReal(1E30L), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(TruncReal(-1E30L), std::numeric_limits<std::int64_t>::min());
  // NaN has no side to saturate to and gives 0; a direct cast would be undefined in C++.
  EXPECT_EQ(TruncReal(std::numeric_limits<Extended>::quiet_NaN()), 0);
}

TEST_F(NumericTest, SignsAndComparisons) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  // The codes are 0 for greater, 1 for smaller and 2 for everything else. NaN is neither greater
  // nor smaller, so it shares the code for equal.
  EXPECT_EQ(CompareReals(1, 1), 2);
  EXPECT_EQ(CompareReals(nan, 1), 2);
  EXPECT_EQ(CompareReals(2, 1), 0);
  EXPECT_EQ(CompareReals(1, 2), 1);
  // Zero counts as positive in all three sign functions, so their result is never 0 and can be
  // used as a factor.
  EXPECT_EQ(SignAsInteger(0), 1);
  EXPECT_EQ(SignAsInteger(-1E-30L), -1);
  EXPECT_EQ(SignAsReal(0), 1.0L);
  EXPECT_EQ(SignAsReal(-3), -1.0L);
  EXPECT_EQ(IntegerSign(0), 1);
  EXPECT_EQ(IntegerSign(-5), -1);
  EXPECT_EQ(MinReal(-1, 2), -1);
  EXPECT_EQ(MaxReal(-1, 2), 2);
}

// ---- ValidateReal ----------------------------------------------------------------------------------

Extended FromBytes(std::uint64_t mantissa, std::uint16_t signAndExponent) {
  // Builds a value from its raw x87 parts, which allows bit patterns that no calculation yields.
  // Padding bytes are zeroed, and the copy through bytes avoids reading one type as another.
  unsigned char bytes[sizeof(Extended)] = {};
  std::memcpy(bytes, &mantissa, 8);
  std::memcpy(bytes + 8, &signAndExponent, 2);
  Extended v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

TEST_F(NumericTest, ValidateRealReplacesFaultyValues) {
  // Size does not matter: the largest finite number and NoValue are valid. Faulty are NaNs and
  // patterns with a nonzero exponent but a clear integer bit, which the processor treats as
  // invalid operands.
  struct Case {
    const char* name;
    Extended x;
    bool valid;
  } const cases[] = {
      {"ordinary", 12.5L, true},
      {"largest finite", std::numeric_limits<Extended>::max(), true},
      {"NoValue", NoValue, true},
      {"quiet NaN", std::numeric_limits<Extended>::quiet_NaN(), false},
      {"signalling NaN", std::numeric_limits<Extended>::signaling_NaN(), false},
      {"unnormal", FromBytes(0x0000000000000001ull, 0x4001), false},  // integer bit clear
  };
  for (const Case& c : cases) {
    // ValidateReal replaces its argument in place, so it works on a copy and the table keeps the
    // original for comparison.
    Extended x = c.x;
    EXPECT_EQ(ValidateReal(x), c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(x, c.x) << c.name;
    } else {
      EXPECT_EQ(x, 0.999L) << c.name;
    }
  }
}

TEST_F(NumericTest, ValidateRealKeepsTheCallersPendingFlags) {
  // The caller's state is built first: exactly one flag pending. Examining a signalling NaN can
  // raise FE_INVALID, which must not remain, while the pending FE_DIVBYZERO must not be lost.
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_DIVBYZERO);
  Extended x = std::numeric_limits<Extended>::signaling_NaN();
  EXPECT_FALSE(ValidateReal(x));
  EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
  EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
  // The flags belong to the thread, so they are cleared for the tests that follow.
  std::feclearexcept(FE_ALL_EXCEPT);
}

// ---- Complex forms ---------------------------------------------------------------------------------

TEST_F(NumericTest, ComplexToPolarShowsMinusPiAsPlusPi) {
  struct Case {
    Extended re, im, magnitude, angle;
  } const cases[] = {
      {-1, -1E-30L, 1, std::acos(-1.0L)},
      {-1, 0, 1, std::acos(-1.0L)},
      {-1, -0.0L, 1, std::acos(-1.0L)},
      {0, -2, 2, -std::acos(-1.0L) / 2},
      {3, 4, 5, std::atan2(4.0L, 3.0L)},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Extended magnitude = -1, angle = -1;
    ComplexToPolar(magnitude, angle, c.re, c.im);
    EXPECT_EQ(magnitude, c.magnitude) << double(c.re) << " " << double(c.im);
    EXPECT_NEAR(double(angle), double(c.angle), 1e-15) << double(c.re) << " " << double(c.im);
  }
  // values whose squares overflow still give their magnitude
  Extended magnitude = 0, angle = 0;
  // The square of 3E+3000 would be 9E+6000, above the largest Extended of about 1.19E+4932, so the
  // magnitude cannot come from a plain root of the sum of squares.
  ComplexToPolar(magnitude, angle, 3E+3000L, 4E+3000L);
  EXPECT_NEAR(double(magnitude / 5E+3000L), 1.0, 1e-15);
}

TEST_F(NumericTest, PolarToComplexRoundTrips) {
  // Both functions take their two results first and the inputs after them, so the pairs change
  // places between the calls.
  Extended magnitude = 0, angle = 0, re = 0, im = 0;
  ComplexToPolar(magnitude, angle, -2.5L, 1.25L);
  PolarToComplex(re, im, magnitude, angle);
  EXPECT_NEAR(double(re), -2.5, 1e-15);
  EXPECT_NEAR(double(im), 1.25, 1e-15);
}

TEST_F(NumericTest, SwapsExchange) {
  std::int32_t a = 1, b = -2;
  SwapIntegers(a, b);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(b, 1);
  std::int16_t c = 3, d = 4;
  SwapShorts(c, d);
  EXPECT_EQ(c, 4);
  EXPECT_EQ(d, 3);
}

// ---- Abort polling ---------------------------------------------------------------------------------

TEST_F(NumericTest, CheckAbortReadsTheClockOnceBetweenPolls) {
  LastAbortCheck = 10000;
  // 249 ms after the last check, one short of the interval, so even an Esc already waiting must go
  // unnoticed.
  headless->clock = 10249;
  headless->keyQueue.push_back(EscDown);
  for (int i = 0; i < 1000; ++i) CheckAbort();
  // One clock read per call is the whole cost between polls, which is what lets inner loops call
  // CheckAbort freely.
  EXPECT_EQ(headless->clockReads, 1000);
  EXPECT_EQ(headless->keyQueue.size(), 1u);  // the keyboard was not looked at
  EXPECT_FALSE(AbortRequested);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(LastAbortCheck, 10000u);
}

TEST_F(NumericTest, CheckAbortPollsAfter250MsOnEitherSideOfTheLastCheck) {
  struct Case {
    std::uint32_t last, now;
    bool polls;
  } const cases[] = {
      {10000, 10250, true}, {10000, 10249, false}, {10000, 9751, false}, {10000, 9750, true},
      {0xFFFFFF00u, 0x10u, true},
  };
  for (const Case& c : cases) {
    LastAbortCheck = c.last;
    headless->clock = c.now;
    // The key is not Esc, so an emptied queue shows that a poll took place without any cancel
    // getting in the way.
    headless->keyQueue = {OtherKeyDown};
    CheckAbort();
    EXPECT_EQ(headless->keyQueue.empty(), c.polls) << c.last << " -> " << c.now;
    EXPECT_EQ(LastAbortCheck, c.polls ? c.now : c.last) << c.last << " -> " << c.now;
  }
}

TEST_F(NumericTest, EscDuringALongLoopGivesError58WithinOnePoll) {
  headless->clock = 50000;
  headless->advancePerRead = 1;  // every pass of the loop takes 1 ms
  for (int i = 0; i < 2001; ++i) CheckAbort();  // polled last at 52000; Esc comes 1 ms later
  ASSERT_EQ(ErrorNumber, 0);
  const std::uint32_t pressedAt = headless->clock;
  headless->keyQueue.push_back(EscDown);
  long passes = 0;
  // The pass limit ends the loop if the cancel never comes, so a failure shows up as a failed
  // check and not as a hang.
  while (ErrorNumber == 0 && passes < 10000) {
    CheckAbort();
    ++passes;
  }
  EXPECT_EQ(ErrorNumber, msg::CalculationsCancelledUser);
  EXPECT_TRUE(AbortRequested);
  // At most one interval of 250 ms, plus the 1 ms by which a clock read moves the time.
  EXPECT_LE(headless->clock - pressedAt, 251u);
}

TEST_F(NumericTest, CheckAbortConsumesOneKeyMessagePerPoll) {
  // Each poll takes one message off the queue, whatever it is. An Esc behind another key is
  // therefore seen one poll later, and releasing Esc uses up a poll without cancelling.
  struct Case {
    const char* name;
    std::vector<KeyMessage> queue;
    std::vector<bool> abortAfterPoll;
  } const cases[] = {
      {"Esc down", {EscDown}, {true}},
      {"Esc up", {EscUp}, {false}},
      {"other key", {OtherKeyDown}, {false}},
      {"other key first", {OtherKeyDown, EscDown}, {false, true}},
      {"Esc up then down", {EscUp, EscDown}, {false, true}},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    AbortRequested = false;
    LastAbortCheck = 0;
    headless->clock = 1000;
    headless->keyQueue.assign(c.queue.begin(), c.queue.end());
    for (std::size_t poll = 0; poll < c.abortAfterPoll.size(); ++poll) {
      CheckAbort();
      // With two messages queued, one is left after poll 0 and none after poll 1.
      EXPECT_EQ(headless->keyQueue.size(), c.queue.size() - poll - 1) << c.name << " poll " << poll;
      EXPECT_EQ(AbortRequested, c.abortAfterPoll[poll]) << c.name << " poll " << poll;
      EXPECT_EQ(ErrorNumber, c.abortAfterPoll[poll] ? 58 : 0) << c.name << " poll " << poll;
      // Exactly one interval, the least that lets the next call poll again.
      headless->clock += 250;
    }
  }
}

TEST_F(NumericTest, CheckAbortAlternatesTheBusyCursor) {
  // starting clear at time 0: the standard hourglass is up; the custom picture comes after 5 s, for 1 s
  struct Step {
    std::uint32_t now;
    bool phaseAfter;
    std::size_t cursorsShown;
  } const steps[] = {
      {4000, false, 0}, {5000, false, 0}, {5001, true, 1}, {6001, true, 1},
      {6002, false, 2}, {11002, false, 2}, {11003, true, 3},
  };
  for (const Step& s : steps) {
    headless->clock = s.now;
    // Places the last check one interval back so that every step polls, whatever the gap between
    // steps.
    LastAbortCheck = s.now - 250;
    CheckAbort();
    EXPECT_EQ(BusyCursorPhase, s.phaseAfter) << s.now;
    EXPECT_EQ(headless->cursors.size(), s.cursorsShown) << s.now;
  }
  ASSERT_EQ(headless->cursors.size(), 3u);
  EXPECT_EQ(headless->cursors[0], CursorShape::BusyPicture);
  EXPECT_EQ(headless->cursors[1], CursorShape::Hourglass);
  EXPECT_EQ(headless->cursors[2], CursorShape::BusyPicture);
  // Holds the time of the latest switch, from which the next phase is measured.
  EXPECT_EQ(BusyCursorTime, 11003u);
}

TEST_F(NumericTest, SetCancelErrorTurnsAPendingCancelInto58) {
  TModuleRecord* main = CreateMainProgramRecord();
  TEquationRecord stopped;
  main->ProblemEquation = &stopped;
  // Without a pending cancel the call must change nothing, neither the error number nor the link.
  SetCancelError();
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(main->ProblemEquation, &stopped);
  AbortRequested = true;
  SetCancelError();
  EXPECT_EQ(ErrorNumber, msg::CalculationsCancelledUser);
  EXPECT_TRUE(AbortRequested);  // stays set until the next command clears it
  EXPECT_EQ(main->ProblemEquation, nullptr);  // the unit's last-equation link is cleared
  ReleaseProblemModel();
}

// A cancel stops at no equation in any unit: the unit whose link a window reads afterwards (the unit of the
// last calculation) may be another than the main program, and keeps no equation of its own either.
TEST_F(NumericTest, SetCancelErrorLeavesNoUnitALastEquation) {
  TModuleRecord* main = CreateMainProgramRecord();
  TModuleRecord* sub = FindModule("Pump");
  TEquationRecord inMain, inSub;
  for (TModuleRecord* last : {main, sub}) {
    SCOPED_TRACE(last->Name);
    // Both links are set again on each pass, because the previous pass has cleared them.
    main->ProblemEquation = &inMain;
    sub->ProblemEquation = &inSub;
    OpenProblemRecords.LastCalculationUnit = last;
    AbortRequested = true;
    SetCancelError();
    EXPECT_EQ(ErrorNumber, msg::CalculationsCancelledUser);
    EXPECT_EQ(UnitOfLastCalculation(), last);
    EXPECT_EQ(UnitOfLastCalculation()->ProblemEquation, nullptr);
    EXPECT_EQ(main->ProblemEquation, nullptr);
    EXPECT_EQ(sub->ProblemEquation, nullptr);
    // Cleared so that the second pass has to set the error itself.
    ErrorNumber = 0;
  }
  // The pointer is dropped before the model is released, so it cannot outlive the record it names.
  OpenProblemRecords.LastCalculationUnit = nullptr;
  ReleaseProblemModel();
}

// ---- Secant step -----------------------------------------------------------------------------------

struct RootCase {
  const char* name;
  // A plain function pointer is enough, since lambdas without captures convert to it.
  Extended (*f)(Extended);
  Extended start1, start2, root;
};

// The caller's loop: XPrev/FPrev hold the first start, X/F the second; stops on its own tolerance.
int SolveBySecant(const RootCase& c, Extended tolerance, int limit, Extended& x) {
  // Returns the iteration that met the tolerance, the negated iteration when an error stopped the
  // step, or limit + 1 when neither happened. Callers can thus tell the three outcomes apart by
  // sign and size.
  SecantState state;
  state.XPrev = c.start1;
  state.FPrev = c.f(c.start1);
  x = c.start2;
  Extended f = c.f(x);
  for (int iteration = 1; iteration <= limit; ++iteration) {
    Extended before = x;
    // The step moves x and updates the state but never evaluates the function, so the loop must
    // supply the residual for the new x before the next step.
    SecantStep(iteration, x, f, state);
    if (ErrorNumber != 0) return -iteration;
    f = c.f(x);
    if (f == 0 || std::fabs(x - before) < tolerance) return iteration;
  }
  return limit + 1;
}

TEST_F(NumericTest, SecantStepConvergesWithinTheCallersTolerance) {
  // The rows cover a rising and a falling function, distant starts on both sides of the root, and
  // a tanh that is almost flat at both starts, where a secant alone would tend to jump far away.
  const RootCase cases[] = {
      {"x^3 - 2 from 1 and 2", [](Extended x) { return x * x * x - 2; }, 1, 2, 1.2599210498948731648L},
      {"2 - x^3 from 1 and 2", [](Extended x) { return 2 - x * x * x; }, 1, 2, 1.2599210498948731648L},
      {"x^3 - 2 from -5 and 10", [](Extended x) { return x * x * x - 2; }, -5, 10, 1.2599210498948731648L},
      {"e^x - 10 from 0 and 1", [](Extended x) { return std::exp(x) - 10; }, 0, 1, 2.3025850929940456840L},
      {"tanh(5(x - 1)) from -3 and 4", [](Extended x) { return std::tanh(5 * (x - 1)); }, -3, 4, 1},
  };
  for (const RootCase& c : cases) {
    ErrorNumber = 0;
    Extended x = 0;
    int iterations = SolveBySecant(c, 1E-9L, 40, x);
    EXPECT_GT(iterations, 0) << c.name;
    // Stricter than the loop's own limit of 40, so a method that became slow fails here although
    // it still converges.
    EXPECT_LE(iterations, 30) << c.name;
    EXPECT_NEAR(double(x), double(c.root), 1E-9) << c.name;
  }
  ErrorNumber = 0;
  Extended x = 0;
  SolveBySecant(cases[0], 1E-9L, 40, x);
  EXPECT_NEAR(double(x), 1.25992105, 5E-9);
}

TEST_F(NumericTest, SecantStepFirstIterationClearsTheBracket) {
  // a stale bracket [9, 10] from an earlier solve; the current point 2 (residual 6), previous point 1 (-1)
  auto stale = [] {
    SecantState s;
    s.XPrev = 1, s.FPrev = -1;
    s.XPos = 10, s.FPos = 1;
    s.XNeg = 9, s.FNeg = -1;
    return s;
  };
  SecantState first = stale();
  Extended x = 2;
  SecantStep(1, x, 6, first);
  // The secant through (1, -1) and (2, 6) gives 2 - 6 * (2 - 1) / (6 + 1), about 1.143.
  EXPECT_NEAR(double(x), 2.0 - 6.0 / 7.0, 1e-18);  // plain secant: nothing left of the old bracket
  EXPECT_EQ(first.FNeg, 0);
  EXPECT_EQ(first.XPos, 2);
  EXPECT_EQ(first.FPos, 6);
  EXPECT_FALSE(first.Bisecting);
  EXPECT_EQ(first.XPrev, 2);
  EXPECT_EQ(first.FPrev, 6);

  // the same call as a later iteration keeps the negative side and bisects [2, 9]
  SecantState later = stale();
  x = 2;
  SecantStep(2, x, 6, later);
  // The same estimate of 1.143 now lies outside the bracket from 2 to 9, so the step takes the
  // midpoint (2 + 9) / 2. The residual 6 is worse than the stored 1, but that clears the bracket
  // only while bisecting.
  EXPECT_EQ(x, 5.5);
  EXPECT_TRUE(later.Bisecting);
}

TEST_F(NumericTest, SecantEstimateOutsideACompleteBracketGivesTheMidpoint) {
  SecantState s;
  s.XNeg = 0, s.FNeg = -1;      // negative side of the bracket
  s.XPrev = 3, s.FPrev = 1.1L;  // nearly flat secant: its estimate is -8
  Extended x = 2;
  // The residual 1 is positive, so the current point 2 becomes the positive side and completes the
  // bracket with 0. The secant's slope is 0.1 and its estimate 2 - 1 / 0.1 = -8.
  SecantStep(2, x, 1, s);
  EXPECT_EQ(x, 1);  // midpoint of [0, 2]
  EXPECT_TRUE(s.Bisecting);
  // the better bracket point becomes the previous point: FPos is not below |FNeg|, so the negative one
  EXPECT_EQ(s.XPrev, 0);
  EXPECT_EQ(s.FPrev, -1);
}

TEST_F(NumericTest, SecantStepWorseResidualWhileBisectingClearsTheBracket) {
  SecantState s;
  s.Bisecting = true;
  s.XPos = 2, s.FPos = 1;
  s.XNeg = 0, s.FNeg = -1;
  s.XPrev = 0, s.FPrev = -1;
  Extended x = 1.5;
  SecantStep(3, x, 3, s);  // 3 is worse than the positive bracket point's 1
  // A residual of 0 marks a side of the bracket as missing. Only the current point remains, as the
  // positive side.
  EXPECT_EQ(s.FNeg, 0);
  EXPECT_EQ(s.XPos, 1.5);
  // From (0, -1) and (1.5, 3) the secant gives 1.5 - 3 * 1.5 / 4 = 0.375.
  EXPECT_NEAR(double(x), 0.375, 1e-15);  // plain secant through (0, -1)
}

TEST_F(NumericTest, SecantStepWithoutASecantKeepsTheEstimate) {
  SecantState s;
  s.XPrev = 4, s.FPrev = 2;
  Extended x = 4;
  // Both differences are zero here, so the secant formula would divide 0 by 0 and put a NaN into
  // the estimate.
  SecantStep(1, x, 2, s);  // same point twice: no slope, no bracket to halve
  EXPECT_EQ(x, 4);
  EXPECT_TRUE(s.Bisecting);
}

TEST_F(NumericTest, EscStopsASecantSolveWithError58) {
  headless->clock = 100000;
  headless->advancePerRead = 100;  // each pass of the solve takes 100 ms
  LastAbortCheck = 100000;
  headless->keyQueue.push_back(EscDown);
  const RootCase slow = {"x^3 - 2", [](Extended x) { return x * x * x - 2; }, 1, 2, 0};
  Extended x = 0;
  // A tolerance of 0 can never be met by a distance, so in practice the cancel ends the loop; the
  // root in the table row is not used.
  int result = SolveBySecant(slow, 0, 1000, x);
  // The steps read the clock at 0, 100, 200 and 300 ms after the last check, and the minus sign
  // says that an error ended the loop.
  EXPECT_EQ(result, -4);  // the fourth step is the first 250 ms after the last poll
  EXPECT_EQ(ErrorNumber, msg::CalculationsCancelledUser);
}

}  // namespace
}  // namespace qor
