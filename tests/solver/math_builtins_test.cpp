// Reference values: gamma, erf, erfc and the Bessel functions computed independently to 30 digits
// (arbitrary-precision library, not this program); the complex routines are compared with std::complex.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "solver/math_builtins.h"

namespace qor {
namespace {
// Pairs an argument with its reference result. The erfc test walks ErfcReference as rows of this
// type, reading value as erfc(x) and deriving the erf reference from it as 1 - value.
struct SpecialReference {
  Extended x, value;
};
struct HyperbolicReference {
  const char* text;
  Extended x, sinh, tanh;
};
#include "special_function_reference.inc"
}  // namespace

namespace {

// Gamma(1/2) equals sqrt(pi), and the recurrence gives Gamma(-1/2) = Gamma(1/2) / (-1/2) = -2 *
// sqrt(pi). Both gamma cases are built on this constant.
constexpr Extended SqrtPi = 1.772453850905516027298167483341145183L;

// The routines under test report failures through global state rather than exceptions, so each
// test has to start with that state cleared. A test that provokes several errors must reset
// ErrorNumber itself between calls, or an earlier message would satisfy a later check.
class MathBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    // Parameters left by an earlier test could otherwise make a check on message text pass by
    // accident.
    for (auto& p : MessageParams) p.clear();
    // The ConvertTemp tests replace the whole string table. TearDown puts this copy back, and it
    // also runs after a failed expectation, so the change cannot leak into other tests.
    savedStrings = StringValues;
  }
  void TearDown() override {
    StringValues = savedStrings;
    ErrorNumber = 0;
    MessageHelpContext = 0;
  }
  std::vector<std::string> savedStrings;
};

// ---- exp --------------------------------------------------------------------------------------------

TEST_F(MathBuiltinsTest, GuardedExpLimitsTheArgument) {
  EXPECT_NEAR(GuardedExp(1), 2.718281828459045235L, 1e-18L);
  // exp(-10000) is about 1e-4343, nonzero in the 80-bit extended format but 0 in a double. The
  // exact comparison shows that the bound itself is still evaluated.
  EXPECT_EQ(GuardedExp(-10000), std::exp(-10000.0L));  // the bounds themselves are evaluated
  EXPECT_EQ(ErrorNumber, 0);

  // The true value, about 4e-4344, would still fit an 80-bit extended, so an exact 0 comes from
  // the cutoff and not from underflow. Falling below the lower bound is silent.
  EXPECT_EQ(GuardedExp(-10001), 0);
  EXPECT_EQ(ErrorNumber, 0);

  // Above the upper bound the result is a plain 1, which looks like a valid value. Only
  // ErrorNumber tells a caller that the argument was refused.
  EXPECT_EQ(GuardedExp(10000.5L), 1);
  EXPECT_EQ(ErrorNumber, msg::AttemptEvaluateExpX);
  // The expected parameter is made with the same formatter and settings, so the test fixes the
  // argument and format used without hard-coding the digits.
  EXPECT_EQ(MessageParams[1], FormatNumber(TNumberFormat{StyleAutomatic, 4}, 10000.5L));
  const std::string text = MessageTextOf(msg::AttemptEvaluateExpX);
  EXPECT_NE(text.find("exp(x) where x=" + MessageParams[1] + "."), std::string::npos) << text;
}

// ---- Gamma ------------------------------------------------------------------------------------------

TEST_F(MathBuiltinsTest, GammaAtReferencePoints) {
  // The printed series is good to about 1E-16 relative; the reduction adds a few roundings.
  struct Case {
    Extended x, expected;
  };
  // The cases cover whole numbers, where GAMMA_(n) is (n-1)! (5 gives 24), fractions on both sides
  // of zero, a point just below 1, and a value near the top of the double range.
  const Case cases[] = {
      {5, 24},
      {10, 362880},
      {0.5L, SqrtPi},
      {-0.5L, -2 * SqrtPi},  // -3.5449077018110320546
      {1.5L, 0.8862269254527580136491L},
      {-1.5L, 2.363271801207354703064L},
      {-2.5L, -0.9453087204829418812257L},
      {0.1L, 9.513507698668731836292L},
      {0.9999L, 1.000057731457957683824L},
      {1, 1},
      {170.5L, 5.562092414559999610706e305L},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    const Extended g = GammaFunction(c.x);
    EXPECT_EQ(ErrorNumber, 0) << c.x;
    // The quotient is compared with 1 to get a relative error. An absolute tolerance could not
    // serve both 0.886 and 5.56e305.
    EXPECT_NEAR(g / c.expected, 1, 2e-15L)
        << "GAMMA_(" << static_cast<double>(c.x) << ") = " << static_cast<double>(g);
  }
  // Repeats one case against a literal, so that a wrong SqrtPi could not hide an equally wrong
  // result.
  EXPECT_NEAR(GammaFunction(-0.5L), -3.5449077018L, 1e-10L);
}

TEST_F(MathBuiltinsTest, GammaPolesGiveDivisionByZero) {
  // Both signs of zero count as poles. At -1e30 the spacing of extended values is far above 1, so
  // the argument is necessarily a whole number, and -Infinity is expected to be treated like one.
  for (Extended x : {0.0L, -0.0L, -1.0L, -2.0L, -7.0L, -1e30L, -Infinity}) {
    ErrorNumber = 0;
    EXPECT_EQ(GammaFunction(x), -999) << static_cast<double>(x);
    EXPECT_EQ(ErrorNumber, msg::EvaluationResultedDivisionZero) << static_cast<double>(x);
    // The loop does not reset the help context, so this also shows that none of the preceding
    // calls has set it.
    EXPECT_EQ(MessageHelpContext, 0);
  }
}

TEST_F(MathBuiltinsTest, GammaBeyondTheExtendedRangeEnds) {
  // Arguments where x - 1 == x must not keep the reduction going; the result overflows or vanishes.
  EXPECT_TRUE(std::isinf(GammaFunction(1e30L)));
  EXPECT_TRUE(std::isinf(GammaFunction(Infinity)));
  // Near 1e10 an extended still holds the half exactly, so this is no pole. The true magnitude
  // lies far below the smallest extended value, hence 0 without a message.
  EXPECT_EQ(GammaFunction(-1e10L + 0.5L), 0);
  EXPECT_EQ(ErrorNumber, 0);
}

// ---- erf and erfc -----------------------------------------------------------------------------------

TEST_F(MathBuiltinsTest, ErfAndErfcAtReferencePoints) {
  // Reference points with the tolerances of the former methods; the relative accuracy of erfc is
  // checked against 50-digit values below.
  struct Case {
    // An erfcRelTol of 0 selects the absolute tolerance 3e-12; a positive one selects a relative
    // check. At x = 4.5, erfc is 1.97e-10, so 3e-12 would let an error of 1.5 percent pass, while
    // 4e-9 relative allows only about 8e-19.
    Extended x, erf, erfc, erfcRelTol;
  };
  const Case cases[] = {
      {0.1L, 0.1124629160182848922033L, 0.8875370839817151077967L, 0},
      {0.5L, 0.5204998778130465376827L, 0.4795001221869534623173L, 0},
      {1, 0.8427007929497148693412L, 0.1572992070502851306588L, 0},
      {2, 0.9953222650189527341621L, 0.004677734981047265837931L, 0},
      {3, 0.9999779095030014145586L, 0.00002209049699858544137278L, 0},
      {-3, -0.9999779095030014145586L, 1.999977909503001414559L, 0},
      {4, 0.99999998458274209972L, 1.541725790028001885216e-8L, 0},
      {4.5L, 0.9999999998033839558457L, 1.966160441542887476279e-10L, 4e-9L},
      {5, 0.9999999999984625402056L, 1.537459794428034850188e-12L, 1.3e-10L},
      {6, 0.999999999999999978480263287501L, 2.15197367124989131165933504e-17L, 4e-13L},
      {-4.5L, -0.9999999998033839558457L, 1.999999999803383955846L, 0},
      {-5, -0.9999999999984625402056L, 1.999999999998462540206L, 0},
      {30, 1, 2.5646562037561116000e-393L, 1e-13L},
  };
  for (const Case& c : cases) {
    const double x = static_cast<double>(c.x);
    EXPECT_NEAR(ErfFunction(c.x), c.erf, 3e-12L) << "erf(" << x << ")";
    if (c.erfcRelTol > 0)
      EXPECT_NEAR(ErfcFunction(c.x) / c.erfc, 1, c.erfcRelTol) << "erfc(" << x << ")";
    else
      EXPECT_NEAR(ErfcFunction(c.x), c.erfc, 3e-12L) << "erfc(" << x << ")";
  }
  EXPECT_NEAR(ErfFunction(3), 0.9999779095L, 1e-10L);
  EXPECT_NEAR(ErfcFunction(5), 1.53746e-12L, 1e-17L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(MathBuiltinsTest, ErfcKeepsItsRelativeAccuracyOnEveryRange) {
  // 50-digit reference values; the joins of the methods (2.5) and the former weak range 3.5 .. 4.05
  // (where 1 - erf lost four digits) are among the points.
  for (const SpecialReference& c : ErfcReference) {
    EXPECT_NEAR(ErfcFunction(c.x) / c.value, 1, 1E-12L) << "erfc(" << static_cast<double>(c.x) << ")";
    // An absolute tolerance is enough here because erf comes close to 1 for large x. The small
    // tail that needs a relative check is covered by the erfc line above.
    EXPECT_NEAR(ErfFunction(c.x), 1 - c.value, 1E-17L) << "erf(" << static_cast<double>(c.x) << ")";
  }
}

TEST_F(MathBuiltinsTest, ErfSymmetriesAndRangeJoins) {
  // These comparisons have no tolerance on purpose: the reflections and complements must hold to
  // the last bit, which ties the two functions together on both sides of the join at 2.5.
  EXPECT_EQ(ErfFunction(-5), -ErfFunction(5));
  EXPECT_EQ(ErfcFunction(-5), 2 - ErfcFunction(5));
  EXPECT_EQ(ErfFunction(5), 1 - ErfcFunction(5));
  EXPECT_EQ(ErfcFunction(2), 1 - ErfFunction(2));
  EXPECT_EQ(ErfFunction(0), 0);
  // Far out the exponential goes to 0 without the exp(x) guard.
  EXPECT_EQ(ErfcFunction(200), 0);
  // Here x^2 is 40000, and exp(-40000) is about 1e-17372, below the extended range. The tail is
  // therefore exactly 0 and erf exactly -1.
  EXPECT_EQ(ErfFunction(-200), -1);
  EXPECT_EQ(ErrorNumber, 0);
  // Every ordered comparison with NaN is false, so a NaN could slip into whichever range comes
  // last. It has to come out as NaN instead.
  EXPECT_TRUE(std::isnan(ErfFunction(std::numeric_limits<Extended>::quiet_NaN())));
}

// ---- tan, arcsin, arccos ----------------------------------------------------------------------------

TEST_F(MathBuiltinsTest, TanPoleAndInverseFunctionsClamp) {
  // Only the stored constant itself counts as the pole. The next value up lies about 1.03E-13 past
  // the true pi/2, where the tangent is near -1e13: large but finite, as the following checks
  // require.
  EXPECT_EQ(TanFunction(StoredHalfPi), Infinity);
  const Extended near = TanFunction(std::nextafter(StoredHalfPi, 2.0L));
  EXPECT_TRUE(std::isfinite(near));
  EXPECT_GT(std::fabs(near), 1e10L);
  EXPECT_NEAR(TanFunction(0.7853981633974483096L), 1, 1e-18L);

  EXPECT_EQ(ArcsinFunction(1), StoredHalfPi);
  // An argument beyond 1 is clamped to the end value and does not turn into NaN.
  EXPECT_EQ(ArcsinFunction(1.5L), StoredHalfPi);
  EXPECT_EQ(ArcsinFunction(-1), -StoredHalfPi);
  EXPECT_NEAR(ArcsinFunction(0.5L), 0.5235987755982988731L, 1e-18L);
  EXPECT_EQ(ArccosFunction(1), 0);
  // This is twice StoredHalfPi, about 2.07E-13 above pi. Exact equality fixes the stored constant,
  // so replacing it with a more precise pi/2 would break this line.
  EXPECT_EQ(ArccosFunction(-1), 3.14159265359L);
  // arccos is built on the stored pi/2, which is 1.03E-13 above pi/2.
  EXPECT_NEAR(ArccosFunction(0.5L), 1.0471975511965977462L, 1.1e-13L);
  EXPECT_NEAR(ArccosFunction(-0.5L), 2.0943951023931954923L, 1.1e-13L);
}

// ---- Bessel functions -------------------------------------------------------------------------------

struct BesselCase {
  const char* name;
  Extended (*function)(Extended);
  // The error the approximation allows at x, from the bound printed with each polynomial (for the
  // forms that multiply by ln(x/2) the error of the J or I value used there is carried along).
  std::function<Extended(Extended)> bound;
  std::vector<std::pair<Extended, Extended>> points;  // x, exact value
};

// ln(x/2) is negative below x = 2, but an error bound needs its size: x = 0.5 gives 1.386. At x =
// 2 it is 0 and the logarithmic part of a bound disappears.
Extended LnHalf(Extended x) { return std::fabs(std::log(x / 2)); }

TEST_F(MathBuiltinsTest, BesselFunctionsWithinTheirStatedAccuracy) {
  // The factor of the ln(x/2) * J term in the small-argument forms of Y0 and Y1. It scales the
  // error carried over from J.
  constexpr Extended TwoOverPi = 0.63661977236758134308L;
  const std::vector<BesselCase> cases = {
      {"J0", BesselJ0,
       [](Extended x) { return std::fabs(x) <= 3 ? 5e-8L : (1.6e-8L + 0.8L * 7e-8L) / std::sqrt(x); },
       {{0.5L, 0.93846980724081290423L}, {1, 0.76519768655796655145L}, {2, 0.22389077914123566805L},
        {-2, 0.22389077914123566805L}, {3, -0.26005195490193343762L}, {3.25L, -0.33275080217061150939L},
        {3.5L, -0.38012773998726337738L}, {3.75L, -0.401406054936174335L},
        {5, -0.17759677131433830435L}, {10, -0.2459357644513483352L}, {50, 0.055812327669251815005L}}},
      {"J1", BesselJ1,
       [](Extended x) {
         // The small form approximates J1(x)/x, so its error grows with |x|: 2.6e-8 at x = 2. The
         // large form adds the amplitude error to the phase error times the amplitude, about 0.8,
         // all over sqrt(x). That branch takes sqrt(x) directly, so negative points must stay
         // within -3.
         return std::fabs(x) <= 3 ? 1.3e-8L * std::fabs(x) : (4e-8L + 0.8L * 9e-8L) / std::sqrt(x);
       },
       {{0.5L, 0.24226845767487388638L}, {1, 0.44005058574493351596L}, {2, 0.5767248077568733872L},
        {-2, -0.5767248077568733872L}, {3, 0.33905895852593645893L}, {3.25L, 0.24111968801520388824L},
        {3.5L, 0.13737752736232718572L}, {3.75L, 0.033229349129679728504L},
        {5, -0.32757913759146522204L}, {10, 0.04347274616886143667L}, {50, -0.097511828125175137661L}}},
      {"Y0", BesselY0,
       [TwoOverPi](Extended x) {
         // At x = 1 this is 1.4e-8 + 0.637 * 0.693 * 5e-8, or about 3.6e-8.
         return x <= 3 ? 1.4e-8L + TwoOverPi * LnHalf(x) * 5e-8L : (1.6e-8L + 0.8L * 7e-8L) / std::sqrt(x);
       },
       {{0.5L, -0.44451873350670655715L}, {1, 0.088256964215676957983L}, {2, 0.5103756726497451196L},
        {3, 0.37685001001279038197L}, {3.25L, 0.28828690267308705392L},
        {3.5L, 0.18902194392082650675L}, {3.75L, 0.085256756977362699539L}, {5, -0.30851762524903378007L},
        {10, 0.055671167283599391424L}, {50, -0.098064995470077079029L}}},
      {"Y1", BesselY1,
       [TwoOverPi](Extended x) {
         // The small form approximates x * Y1(x), which is why the whole error is divided by x.
         // The inner 1.3e-8 * x is the J1 error from its own bound.
         return x <= 3 ? (1.1e-7L + TwoOverPi * x * LnHalf(x) * 1.3e-8L * x) / x
                       : (4e-8L + 0.8L * 9e-8L) / std::sqrt(x);
       },
       {{0.5L, -1.4714723926702430692L}, {1, -0.78121282130028871655L}, {2, -0.10703243154093754689L},
        {3, 0.32467442479179997844L}, {3.25L, 0.37977777371708352322L},
        {3.5L, 0.41018841788751188287L}, {3.75L, 0.41586877934522707405L}, {5, 0.1478631433912268448L},
        {10, 0.24901542420695388392L}, {50, -0.056795668562014767942L}}},
      {"I0", BesselI0,
       [](Extended x) { return std::fabs(x) <= 3.75L ? 1.6e-7L : 1.9e-7L * std::exp(x) / std::sqrt(x); },
       {{0.5L, 1.0634833707413235193L}, {1, 1.2660658777520083356L}, {2, 2.2795853023360672674L},
        {-2, 2.2795853023360672674L}, {3, 4.8807925858650240856L}, {3.75L, 9.1189458608445666907L},
        {5, 27.239871823604446895L}, {10, 2815.7166284662544715L}, {50, 2.9325537838493363267e20L}}},
      {"I1", BesselI1,
       [](Extended x) {
         // The large form approximates sqrt(x) * exp(-x) * I1(x), so the absolute error grows with
         // the function. At x = 10 it is about 1.5e-3 on a value of 2671.
         return std::fabs(x) <= 3.75L ? 8e-9L * std::fabs(x) : 2.2e-7L * std::exp(x) / std::sqrt(x);
       },
       {{0.5L, 0.25789430539089631636L}, {1, 0.56515910399248502721L}, {2, 1.5906368546373290634L},
        {-2, -1.5906368546373290634L}, {3, 3.9533702174026093965L}, {3.75L, 7.780015229824415865L},
        {5, 24.335642142450527199L}, {10, 2670.9883037012546543L}, {50, 2.9030785901035567968e20L}}},
      {"K0", BesselK0,
       [](Extended x) {
         // The K functions change form at 2, not at 3 or 3.75, and their logarithmic term has no
         // 2/pi factor.
         return x <= 2 ? 1e-8L + LnHalf(x) * 1.6e-7L : 1.9e-7L * std::exp(-x) / std::sqrt(x);
       },
       {{0.5L, 0.92441907122766586178L}, {1, 0.42102443824070833334L}, {2, 0.11389387274953343565L},
        {3, 0.034739504386279248072L}, {3.75L, 0.014774250877128704232L}, {5, 0.0036910983340425942747L},
        {10, 0.000017780062316167651811L}, {50, 3.4101677497894955139e-23L}}},
      {"K1", BesselK1,
       [](Extended x) {
         // The exp(-x) factor keeps the check meaningful for tiny results: at x = 50 the tolerance
         // is about 6e-30 against a value of 3.4e-23.
         return x <= 2 ? (8e-9L + x * LnHalf(x) * 8e-9L * x) / x : 2.2e-7L * std::exp(-x) / std::sqrt(x);
       },
       {{0.5L, 1.6564411200033008937L}, {1, 0.60190723019723457474L}, {2, 0.13986588181652242728L},
        {3, 0.040156431128194184377L}, {3.75L, 0.016638191754688907714L}, {5, 0.0040446134454521642084L},
        {10, 0.000018648773453825584597L}, {50, 3.4441022267175556126e-23L}}},
  };
  for (const BesselCase& c : cases) {
    for (const auto& [x, exact] : c.points) {
      // The bound covers only the approximation error. The second term leaves room for rounding in
      // the evaluation, which matters where the value is large compared with its bound.
      const Extended tolerance = c.bound(x) + 1e-15L * std::fabs(exact);
      EXPECT_NEAR(c.function(x), exact, tolerance)
          << "Bessel_" << c.name << "(" << static_cast<double>(x) << ")";
    }
  }
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(MathBuiltinsTest, BesselRangeJoinsUseTheSmallArgumentPolynomial) {
  // At the join the polynomial in (x/r)^2 has t = 1: its value is the sum of the printed coefficients.
  EXPECT_NEAR(BesselI0(3.75L), 9.1189458L, 1e-15L);  // 9.8.1; the large-argument form gives 9.1189459
  // The expected number is the coefficient sum, not J0(3) itself, which is -0.26005195. The
  // difference of 4.5e-8 is within the stated 5e-8, but far more than the tolerance used here.
  EXPECT_NEAR(BesselJ0(3), -0.2600520L, 1e-15L);     // 9.4.1
  EXPECT_NEAR(BesselJ1(3), 0.33905898L, 1e-15L);     // 9.4.4, 3 times the sum
}

TEST_F(MathBuiltinsTest, BesselOutsideItsRangeGivesMessage226) {
  struct Case {
    std::int32_t subCode;
    Extended x;
    const char* name;
    std::int32_t help;
  };
  // Each function is tried below its lower end, and K0 and Y0 at zero, where their logarithm has
  // no value. The NaN rows require a range test that a NaN fails, since a plain x < lower would
  // let it through.
  const Case cases[] = {
      {BesselSubI0, -3.76L, "Bessel_I0", 92}, {BesselSubI1, -4, "Bessel_I1", 93},
      {BesselSubJ0, -4, "Bessel_J0", 94},     {BesselSubJ1, -3.001L, "Bessel_J1", 95},
      {BesselSubK0, 0, "Bessel_K0", 96},      {BesselSubK1, -1, "Bessel_K1", 97},
      {BesselSubY0, 0, "Bessel_Y0", 98},      {BesselSubY1, -0.1L, "Bessel_Y1", 99},
      {BesselSubK0, std::numeric_limits<Extended>::quiet_NaN(), "Bessel_K0", 96},
      {BesselSubJ0, std::numeric_limits<Extended>::quiet_NaN(), "Bessel_J0", 94},
  };
  for (const Case& c : cases) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    // -1 is also a possible function value, so the error number and help context are what identify
    // the refusal.
    EXPECT_EQ(BesselBySubCode(c.subCode, c.x), -1) << c.name;
    EXPECT_EQ(ErrorNumber, msg::ArgumentFunctionOutAllowable) << c.name;
    EXPECT_EQ(MessageHelpContext, c.help) << c.name;
    EXPECT_EQ(MessageTextOf(msg::ArgumentFunctionOutAllowable),
              std::string("The argument to the ") + c.name + " function is out of the allowable range.");
  }
  // The lower ends themselves are inside.
  ErrorNumber = 0;
  // Only the absence of a message matters here, so the results are dropped.
  BesselJ0(-3);
  BesselI0(-3.75L);
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(MathBuiltinsTest, BesselSubCodesSelectTheFunctions) {
  // The null entry fills index 0, so that a sub code indexes the table directly. The order of the
  // rest is the mapping under test.
  Extended (*const byCode[])(Extended) = {nullptr,   BesselI0, BesselI1, BesselJ0, BesselJ1,
                                          BesselK0,  BesselK1, BesselY0, BesselY1};
  // 1.3 lies in the range of all eight functions, and their values there all differ, so two
  // swapped codes would fail.
  for (std::int32_t sub = 1; sub <= 8; ++sub) EXPECT_EQ(BesselBySubCode(sub, 1.3L), byCode[sub](1.3L)) << sub;
  EXPECT_EQ(ErrorNumber, 0);
  // The codes just outside 1 .. 8, and a negative one, must end in an error message and not in a
  // call.
  for (std::int32_t sub : {0, 9, -1}) {
    ErrorNumber = 0;
    BesselBySubCode(sub, 1.3L);
    EXPECT_EQ(ErrorNumber, msg::SyntaxErrorErrorOccur) << sub;
  }
}

TEST_F(MathBuiltinsTest, BesselFarOutGuardsTheExponential) {
  // The K functions fall below every extended value: 0, no message.
  EXPECT_EQ(BesselK0(20000), 0);
  EXPECT_EQ(BesselK1(20000), 0);
  EXPECT_EQ(ErrorNumber, 0);
  // The I functions grow past it: the exp(x) message, as for exp itself.
  BesselI0(10001);
  EXPECT_EQ(ErrorNumber, msg::AttemptEvaluateExpX);
  // Without this reset the message left by BesselI0 would satisfy the check on BesselI1.
  ErrorNumber = 0;
  BesselI1(10001);
  EXPECT_EQ(ErrorNumber, msg::AttemptEvaluateExpX);
  // Still within range near the guard.
  ErrorNumber = 0;
  // The exponent is just under the guard's limit of 10000, and exp(9999), about 3e4342, still fits
  // an 80-bit extended.
  EXPECT_TRUE(std::isfinite(BesselI0(9999)));
  EXPECT_EQ(ErrorNumber, 0);
}

// ---- Complex arithmetic -----------------------------------------------------------------------------

TEST_F(MathBuiltinsTest, ComplexRoutinesMatchComplexArithmetic) {
  using C = std::complex<Extended>;
  using Binary = void (*)(Extended, Extended, Extended, Extended, Extended&, Extended&);
  using Unary = void (*)(Extended, Extended, Extended&, Extended&);
  // The operands include the negative real axis, where ln and sqrt have their branch cut, and the
  // imaginary axis. None is zero, so every quotient and logarithm is defined.
  const C operands[] = {{3, 4}, {-1.5L, 0.25L}, {0.5L, -2}, {-2, 0}, {0, 1}};
  for (const C a : operands) {
    for (const C b : operands) {
      const std::pair<Binary, C> binaries[] = {{ComplexMultiply, a * b}, {ComplexDivide, a / b}};
      for (const auto& [f, expected] : binaries) {
        Extended re = 0, im = 0;
        f(a.real(), a.imag(), b.real(), b.imag(), re, im);
        EXPECT_NEAR(re, expected.real(), 1e-17L);
        EXPECT_NEAR(im, expected.imag(), 1e-17L);
      }
    }
    const std::pair<Unary, C> unaries[] = {{ComplexExp, std::exp(a)}, {ComplexLn, std::log(a)},
                                           {ComplexSqrt, std::sqrt(a)}, {ComplexSin, std::sin(a)},
                                           {ComplexCos, std::cos(a)}};
    for (const auto& [f, expected] : unaries) {
      Extended re = 0, im = 0;
      f(a.real(), a.imag(), re, im);
      // The tolerance is absolute. exp(3+4i) has modulus 20.1, where neighbouring 80-bit extended
      // values are 1.7e-18 apart, so 1e-16 allows for several roundings.
      EXPECT_NEAR(re, expected.real(), 1e-16L) << a;
      EXPECT_NEAR(im, expected.imag(), 1e-16L) << a;
    }
  }
  EXPECT_EQ(ErrorNumber, 0);
  // The multiplication may write into one of its operands.
  Extended re = 3, im = 4;
  // (3+4i)^2 is 9 - 16 + 24i. This works because the operands are passed by value; if they were
  // references, storing re = -7 first would turn the imaginary part into 2 * (-7) * 4 = -56.
  ComplexMultiply(re, im, re, im, re, im);
  EXPECT_EQ(re, -7);
  EXPECT_EQ(im, 24);
}

TEST_F(MathBuiltinsTest, ComplexFailures) {
  Extended re = 0, im = 0;
  ComplexDivide(1, 0, 0, 0, re, im);
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedDivisionZero);
  EXPECT_EQ(re, -100);
  EXPECT_EQ(im, -100);

  ErrorNumber = 0;
  // Starting from 7 shows that ComplexLn really writes the zeros expected below and does not just
  // leave the outputs alone.
  re = im = 7;
  ComplexLn(0, 0, re, im);
  EXPECT_EQ(ErrorNumber, msg::EvaluationResultedLogarithmNumber);
  EXPECT_EQ(re, 0);
  EXPECT_EQ(im, 0);

  ErrorNumber = 0;
  // The real part of the exponent has to pass the same limit as the real exp function.
  ComplexExp(10001, 0, re, im);
  EXPECT_EQ(ErrorNumber, msg::AttemptEvaluateExpX);
}

// ---- ConvertTemp ------------------------------------------------------------------------------------

TEST_F(MathBuiltinsTest, ConvertTemperatureBetweenScales) {
  StringValues = {"??", "C", "F", "K", "R", "c", "k", "f", "r"};
  constexpr Extended C = 2, F = 3, K = 4, R = 5, c = 6, k = 7, f = 8, r = 9;
  struct Case {
    Extended from, to, value, expected;
  };
  // The last row shows that an offset of 20000 on a string number is ignored: 20002 names the same
  // text as 2. It uses -40, where Celsius and Fahrenheit agree.
  const Case cases[] = {
      {C, F, 100, 212},       {c, k, 0, 273.15L},       {F, C, 32, 0},          {f, r, 0, 459.67L},
      {R, F, 0, -459.67L},    {K, R, 100, 180},         {r, K, 180, 100},       {K, C, 0, -273.15L},
      {C, C, 37, 37},         {F, K, 212, 373.15L},     {C + 20000, F + 20000, -40, -40},
  };
  for (const Case& t : cases) {
    EXPECT_NEAR(ConvertTemperature(t.from, t.to, t.value), t.expected, 1e-12L)
        << StringValues[static_cast<std::size_t>(t.from) % 20000 - 1] << " -> "
        << StringValues[static_cast<std::size_t>(t.to) % 20000 - 1] << " " << static_cast<double>(t.value);
  }
  EXPECT_EQ(ErrorNumber, 0);
}

TEST_F(MathBuiltinsTest, ConvertTemperatureRefusesOtherTexts) {
  // Each bad text is paired with a valid scale, some as source and some as target, so both
  // arguments are checked. 20099 loses its offset and becomes 99, still past the end, and 1e30
  // must be refused before it is converted to an integer, where it would not fit.
  StringValues = {"??", "C", "F", "degC", "", " C", "K "};
  // degC, an empty text, blanks around the letter, "??" and indices that name no string.
  const std::pair<Extended, Extended> cases[] = {{4, 3}, {2, 5}, {6, 3}, {2, 7}, {1, 2}, {2, 1},
                                                 {99, 2}, {2, 0}, {-5, 2}, {20099, 2}, {1e30L, 2}};
  for (const auto& [from, to] : cases) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    // The value 0 is convertible between any two scales, so the refusal can only come from the
    // scale arguments.
    EXPECT_EQ(ConvertTemperature(from, to, 0), -999)
        << static_cast<double>(from) << " " << static_cast<double>(to);
    EXPECT_EQ(ErrorNumber, msg::FirstTwoArgumentsConverttemp);
    EXPECT_EQ(MessageHelpContext, 323);
  }
}

// ---- AND and OR operands ----------------------------------------------------------------------------

TEST_F(MathBuiltinsTest, LogicalOperandsMustBeZeroOrOne) {
  // The fractional pairs show that operands are rounded before the test: 0.4 and -0.3 count as 0,
  // 1.2 as 1. For 0.5 either neighbour is acceptable.
  const std::pair<Extended, Extended> accepted[] = {{0, 0},       {1, 0},        {0, 1},
                                                    {1, 1},       {0.4L, 1.2L},  {-0.3L, 0.5L}};
  for (const auto& [p, q] : accepted) {
    EXPECT_TRUE(CheckLogicalOperands(p, q)) << static_cast<double>(p) << " " << static_cast<double>(q);
    EXPECT_EQ(ErrorNumber, 0);
  }
  // A bad operand is tried on each side. 1.6 is refused because it rounds to 2, although it is
  // nearer to 1 than the plain 2 is.
  const std::pair<Extended, Extended> refused[] = {{2, 1}, {1, 2}, {-1, 0}, {1, 1.6L}};
  for (const auto& [p, q] : refused) {
    ErrorNumber = 0;
    MessageHelpContext = 0;
    EXPECT_FALSE(CheckLogicalOperands(p, q)) << static_cast<double>(p) << " " << static_cast<double>(q);
    EXPECT_EQ(ErrorNumber, msg::OnlyUsedLogicalComparisons);
    EXPECT_EQ(MessageHelpContext, 176);
  }
}

}  // namespace
}  // namespace qor
