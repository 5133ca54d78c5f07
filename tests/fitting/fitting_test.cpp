/*
 * Checks the least-squares curve fits and the linear regression against results stored in a text
 * fixture and against small data sets whose answers can be worked out by hand. Reference() reads
 * the fixture once and sorts its records by kind; the comparing tests then pick fields out of a
 * record by position. A curve fit gets its data first, is then fitted as a fixed form or a user
 * equation, and is asked for its results afterwards, while a regression needs its form before its
 * fit. Failures come back as message ids, with 0 for success, and warnings travel apart from
 * errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/message_ids.h"
#include "fitting/curve_fit.h"
#include "fitting/linear_regression.h"

namespace qor {
namespace {

// The records of the reference fixture written by scripts/fit_reference.py.
struct TReference {
  // Set number to its x and y columns, two vectors of equal length. FIT records name their set by
  // this key.
  std::map<int, std::pair<std::vector<Extended>, std::vector<Extended>>> Data;
  // Records kept as unparsed words, with the record's kind at index 0. Each test knows the layout
  // of its own kind, so a change of layout in the fixture must be followed there.
  std::vector<std::vector<std::string>> Fits, Users, Regressions, Cases;
  int Rows = 0, Columns = 0;
  // The regression table stored row by row, Columns values to a row.
  std::vector<Extended> Runs;
};

// Unbounded limits become plus or minus 1.0E+300, the same finite value the tests pass for a
// coefficient without limits. The test of user equations compares against exactly this value to
// tell whether a bound is open.
Extended Number(const std::string& text) {
  if (text == "inf") return 1.0E+300L;
  if (text == "-inf") return -1.0E+300L;
  return std::strtold(text.c_str(), nullptr);
}

// Parses the fixture on the first call and returns the same object from then on. If the file
// cannot be opened the loop never runs and the containers stay empty, so the size checks or
// Data.at() in the tests fail instead of the parsing.
const TReference& Reference() {
  static const TReference reference = [] {
    TReference r;
    std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/fitting/fit_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string w; fields >> w;) f.push_back(w);
      // A blank line yields no words, and f[0] below would not exist.
      if (f.empty()) continue;
      if (f[0] == "DATA") {
        const int n = std::stoi(f[2]);
        // Indexing creates the set on first use, and the two names refer to the stored vectors, so
        // the points are appended in place.
        auto& [x, y] = r.Data[std::stoi(f[1])];
        for (int i = 0; i < n; ++i) {
          // Points lie as x, y pairs after the kind, the set number and the count: point 0 is in
          // fields 3 and 4, point 1 in fields 5 and 6.
          x.push_back(Number(f[3 + 2 * i]));
          y.push_back(Number(f[4 + 2 * i]));
        }
      } else if (f[0] == "FIT") {
        r.Fits.push_back(f);
      } else if (f[0] == "USER") {
        r.Users.push_back(f);
      } else if (f[0] == "CASE") {
        r.Cases.push_back(f);
      } else if (f[0] == "REG") {
        r.Regressions.push_back(f);
      } else if (f[0] == "RUNS") {
        r.Rows = std::stoi(f[1]);
        r.Columns = std::stoi(f[2]);
        for (std::size_t i = 3; i < f.size(); ++i) r.Runs.push_back(Number(f[i]));
      }
    }
    return r;
  }();
  return reference;
}

// The allowed difference is 1.0E-9 of the larger of the expected size and the scale. With scale 0
// the test is purely relative: an expected 200 allows 2.0E-7, and an expected 0 allows no
// difference at all. A caller whose expected value may be mere rounding noise has to pass a scale.
// A result that is not a number fails, since the comparison is then false.
void ExpectRelative(Extended actual, Extended expected, Extended scale, const std::string& what) {
  EXPECT_LE(std::fabs(actual - expected), 1.0E-9L * std::max(std::fabs(expected), scale))
      << what << ": " << static_cast<double>(actual) << " against " << static_cast<double>(expected);
}

TEST(CurveFit, LinearisedFormsMatchTheReference) {
  const TReference& r = Reference();
  ASSERT_EQ(r.Fits.size(), 45u) << "fixture missing";
  // Layout of a FIT record: set, form, order, n, then n coefficients, n standard errors, bias,
  // rms, rms of the logarithms and R squared. With n = 2 the coefficients are fields 5 and 6, the
  // errors 7 and 8, and the statistics 9 to 12.
  for (const auto& f : r.Fits) {
    const int set = std::stoi(f[1]), form = std::stoi(f[2]), order = std::stoi(f[3]), n = std::stoi(f[4]);
    const std::string what = "set " + f[1] + " form " + f[2] + " order " + f[3];
    TCurveFit fit;
    fit.SetData(r.Data.at(set).first, r.Data.at(set).second);
    const TFitOutcome outcome = fit.FitLinear(static_cast<TFitForm>(form), order);
    ASSERT_EQ(outcome.Error, 0) << what;
    ASSERT_EQ(fit.CoefficientCount(), n) << what;
    std::size_t k = 5;
    for (int i = 0; i < n; ++i) ExpectRelative(fit.Coefficient(i), Number(f[k++]), 0, what + " a" + std::to_string(i));
    for (int i = 0; i < n; ++i) ExpectRelative(fit.StdError(i), Number(f[k++]), 0, what + " error of a" + std::to_string(i));
    // After the two loops k stands on the bias, at field 5 + 2n. The rms is read ahead because the
    // bias check needs it as its scale.
    const Extended rms = Number(f[k + 1]);
    // The mean deviation of a fit with a constant term is zero up to rounding: compare it on the rms scale.
    ExpectRelative(fit.Bias(), Number(f[k]), rms, what + " bias");
    ExpectRelative(fit.Rms(), rms, 0, what + " rms");
    ExpectRelative(fit.RmsLog(), Number(f[k + 2]), 0, what + " rms of logarithms");
    ExpectRelative(fit.RSquared(), Number(f[k + 3]), 0, what + " R squared");
  }
}

TEST(CurveFit, ExactDataAndOrderZero) {
  std::vector<Extended> x, y;
  for (int i = 0; i < 9; ++i) {
    x.push_back(0.25L * i);
    y.push_back(3 * std::exp(0.5L * x.back()));
  }
  TCurveFit fit;
  fit.SetData(x, y);
  // The exponential form has two coefficients even when called with order 0. The first comes back
  // as the factor 3 itself, not as its logarithm, and R squared is a percentage.
  ASSERT_EQ(fit.FitLinear(TFitForm::Exponential, 0).Error, 0);
  EXPECT_NEAR(static_cast<double>(fit.Coefficient(0)), 3.0, 1e-14);
  EXPECT_NEAR(static_cast<double>(fit.Coefficient(1)), 0.5, 1e-14);
  EXPECT_NEAR(static_cast<double>(fit.RSquared()), 100.0, 1e-10);
  // The slope's error is on the logarithmic scale: sqrt(inverse) times the standard deviation of the
  // logarithms' residuals over N - 2 degrees of freedom (the rms of the logarithms divides by N - 1).
  const Extended slopeError = std::sqrt(fit.Matrix()[1][1]) * fit.RmsLog() * std::sqrt(8.0L / 7.0L);
  // Here N = 9, so the factor sqrt(8/7) takes the division by 8 in the rms of the logarithms back
  // and divides by 7 instead. The residuals are only rounding noise; if they vanish altogether
  // both sides are 0, which a strict comparison would refuse.
  EXPECT_LE(std::fabs(fit.StdError(1) - slopeError), 1.0E-12L * slopeError);

  // Order 0 after the exponential form: a cleared 1 x 1 system, the mean of y, R squared 0.
  ASSERT_EQ(fit.FitLinear(TFitForm::Polynomial, 0).Error, 0);
  Extended mean = 0;
  for (Extended v : y) mean += v;
  EXPECT_NEAR(static_cast<double>(fit.Coefficient(0)), static_cast<double>(mean / y.size()), 1e-15);
  // A constant model explains none of the spread about the mean, hence 0 percent.
  EXPECT_NEAR(static_cast<double>(fit.RSquared()), 0.0, 1e-12);
  EXPECT_EQ(fit.CoefficientCount(), 1);

  // x = 0 is taken by the polynomial (0^0 counts as 1).
  fit.SetData({0, 1, 2}, {1, 3, 5});
  // The three points lie on y = 1 + 2x, so both coefficients are known exactly.
  ASSERT_EQ(fit.FitLinear(TFitForm::Polynomial, 1).Error, 0);
  EXPECT_NEAR(static_cast<double>(fit.Coefficient(0)), 1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(fit.Coefficient(1)), 2.0, 1e-15);
}

// A refused fit must not disturb the results of the one before it, although the data have already
// been replaced by then. Every case therefore starts with a good straight-line fit and remembers
// its numbers.
TEST(CurveFit, BadDataLeavesTheLastFitAlone) {
  struct TCase {
    const char* Name;
    std::vector<Extended> X, Y;
    TFitForm Form;
    int Order;
    TMessageId Error;
  };
  // The first four cases need the logarithm of a value that is zero or negative. In the next three
  // the fitted abscissa is 0 at every point (x itself, or ln 1), so the slope cannot be
  // determined. The last asks for 4 coefficients from 3 points.
  const std::vector<TCase> cases = {
      {"zero y, exponential", {1, 2, 3}, {1, 0, 2}, TFitForm::Exponential, 1, msg::AttemptsRaiseNegativeNumber},
      {"negative y, power", {1, 2, 3}, {1, -1, 2}, TFitForm::Power, 1, msg::AttemptsRaiseNegativeNumber},
      {"zero x, power", {0, 2, 3}, {1, 1, 2}, TFitForm::Power, 1, msg::AttemptsRaiseNegativeNumber},
      {"negative x, logarithmic", {1, -2, 3}, {1, 1, 2}, TFitForm::Logarithmic, 1, msg::AttemptsRaiseNegativeNumber},
      {"every x at 0, exponential", {0, 0, 0}, {1, 2, 3}, TFitForm::Exponential, 1, msg::SingularityEncountered},
      {"every x at 1, power", {1, 1, 1}, {1, 2, 3}, TFitForm::Power, 1, msg::SingularityEncountered},
      {"every x at 1, logarithmic", {1, 1, 1}, {1, 2, 3}, TFitForm::Logarithmic, 1, msg::SingularityEncountered},
      {"three points, order 3", {1, 2, 3}, {1, 2, 3}, TFitForm::Polynomial, 3, msg::NotFitCoefficientsData},
  };
  for (const TCase& c : cases) {
    TCurveFit fit;
    fit.SetData({1, 2, 3, 4}, {2, 4, 6, 8.5});
    ASSERT_EQ(fit.FitLinear(TFitForm::Polynomial, 1).Error, 0);
    const Extended a0 = fit.Coefficient(0), a1 = fit.Coefficient(1), rms = fit.Rms();
    fit.SetData(c.X, c.Y);
    EXPECT_EQ(fit.FitLinear(c.Form, c.Order).Error, c.Error) << c.Name;
    EXPECT_EQ(fit.Form(), TFitForm::Polynomial) << c.Name;
    // Compared for exact equality on purpose: the values must be the untouched old ones, not
    // similar ones computed again.
    EXPECT_EQ(fit.Coefficient(0), a0) << c.Name;
    EXPECT_EQ(fit.Coefficient(1), a1) << c.Name;
    EXPECT_EQ(fit.Rms(), rms) << c.Name;
  }
  // The same zero y is accepted by the logarithmic form.
  TCurveFit fit;
  fit.SetData({1, 2, 3}, {1, 0, 2});
  // This form takes the logarithm of x only, so a y of 0 is ordinary data.
  EXPECT_EQ(fit.FitLinear(TFitForm::Logarithmic, 1).Error, 0);
}

TEST(CurveFit, GaussJordanInvertsAndRefusesSingularMatrices) {
  TFitMatrix a{};
  a[0] = {4, 1, 2};
  a[1] = {1, 3, 0};
  a[2] = {2, 0, 5};
  // GaussJordan replaces its matrix by the inverse, so the checks below need a copy of the input.
  const TFitMatrix original = a;
  TFitVector b{}, x{};
  b[0] = 1;
  b[1] = 2;
  b[2] = 3;
  ASSERT_EQ(GaussJordan(a, 3, b, x), 0);
  for (int i = 0; i < 3; ++i) {
    Extended row = 0;
    for (int j = 0; j < 3; ++j) {
      row += original[i][j] * x[j];
      Extended unit = 0;
      // Sums element (i, j) of the original times the inverse, which must be 1 on the diagonal and
      // 0 elsewhere. The outer sum puts the solution x back into equation i and must return b[i].
      for (int k = 0; k < 3; ++k) unit += original[i][k] * a[k][j];
      EXPECT_NEAR(static_cast<double>(unit), i == j ? 1.0 : 0.0, 1e-15);
    }
    EXPECT_NEAR(static_cast<double>(row), static_cast<double>(b[i]), 1e-15);
  }
  TFitMatrix singular{};
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0.
  singular[0] = {1, 2};
  singular[1] = {2, 4};
  TFitVector kept{};
  kept[0] = 7;
  EXPECT_EQ(GaussJordan(singular, 2, b, kept), msg::SingularityEncountered);
  // The solution vector is left unwritten when the matrix is refused.
  EXPECT_EQ(kept[0], 7);
}

TEST(CurveFit, UserEquationMatchesTheReference) {
  const TReference& r = Reference();
  ASSERT_EQ(r.Users.size(), 2u);
  const auto& [x, y] = r.Data.at(0);
  // The last parameter lets an equation report an evaluation error; this model never sets it.
  const TUserEquation model = [](Extended xv, const TFitVector& a, TMessageId&) {
    return a[0] * std::exp(-a[1] * xv) + a[2];
  };
  // A USER record holds the limits of a1 in fields 1 and 2, three coefficients from field 4 and
  // their three standard errors from field 7.
  for (const auto& f : r.Users) {
    const Extended lower = Number(f[1]), upper = Number(f[2]);
    // Each setting is the coefficient's number, its first guess, its lower limit and its upper
    // limit.
    std::vector<TFitCoefficientSetting> settings = {
        {0, 1, -1.0E+300L, 1.0E+300L}, {1, 1, lower, upper}, {2, 0, -1.0E+300L, 1.0E+300L}};
    TCurveFit fit;
    fit.SetData(x, y);
    const TFitOutcome outcome = fit.FitUser(settings, model);
    ASSERT_EQ(outcome.Error, 0);
    ASSERT_EQ(fit.CoefficientCount(), 3);
    // A user equation gets no R squared; -1 stands in its place.
    EXPECT_EQ(fit.RSquared(), -1);
    for (int i = 0; i < 3; ++i) {
      const Extended expected = Number(f[4 + i]), error = Number(f[7 + i]);
      // An iterative fit need not agree to the last digits, so a coefficient may be off by one
      // reference standard error, and the standard errors themselves are held only between 0.3 and
      // 3 times the reference.
      EXPECT_LE(std::fabs(fit.Coefficient(i) - expected), error) << "bound " << f[2] << " a" << i;
      EXPECT_GT(fit.StdError(i), 0.3L * error) << "a" << i;
      EXPECT_LT(fit.StdError(i), 3 * error) << "a" << i;
    }
    EXPECT_LE(fit.Coefficient(1), upper);
    if (upper < 1.0E+300L) {
      // A finite upper limit is expected to be binding: the coefficient ends exactly on it, and
      // the warning names that coefficient.
      EXPECT_EQ(fit.Coefficient(1), upper);
      EXPECT_EQ(outcome.Warning, msg::ValueConstrainedLowerUpper);
      EXPECT_EQ(outcome.WarningParams[0], "a1");
    } else {
      EXPECT_EQ(outcome.Warning, 0);
    }
  }
}

// Every fit iterates on to the least-squares minimum: a run of steps that each still lower chi-square a
// lot is no reason to stop, and the fit ends converged, well inside the iteration limit.
TEST(CurveFit, UserEquationsReachTheLeastSquaresMinimum) {
  using TModel = Extended (*)(Extended, const TFitVector&);
  // The keys are the names in field 1 of the CASE records. An unknown name makes at() throw, and
  // the size check below notices a model without a case. The lambdas capture nothing, which is
  // what lets them convert to plain function pointers.
  const std::map<std::string, TModel> models = {
      {"decay", [](Extended x, const TFitVector& a) { return a[0] * std::exp(-a[1] * x) + a[2]; }},
      {"power", [](Extended x, const TFitVector& a) { return a[0] * std::pow(x, a[1]); }},
      {"exponential", [](Extended x, const TFitVector& a) { return a[0] * std::exp(a[1] * x); }},
      {"logarithmic", [](Extended x, const TFitVector& a) { return a[0] + a[1] * std::log(x); }},
      {"quadratic", [](Extended x, const TFitVector& a) { return a[0] + a[1] * x + a[2] * x * x; }},
      {"gauss", [](Extended x, const TFitVector& a) { return a[0] * std::exp(-std::pow((x - a[1]) / a[2], 2)); }},
      {"saturation", [](Extended x, const TFitVector& a) { return a[0] * x / (a[1] + x); }},
      {"logistic", [](Extended x, const TFitVector& a) { return a[0] / (1 + std::exp(-a[1] * (x - a[2]))); }},
      {"sine", [](Extended x, const TFitVector& a) { return a[0] * std::sin(a[1] * x) + a[2]; }},
      {"offsetpower", [](Extended x, const TFitVector& a) { return a[0] + a[1] * std::pow(x, a[2]); }},
  };
  const TReference& r = Reference();
  ASSERT_EQ(r.Cases.size(), models.size());
  for (const auto& f : r.Cases) {
    const TModel model = models.at(f[1]);
    const int n = std::stoi(f[2]), points = std::stoi(f[3]);
    std::vector<TFitCoefficientSetting> settings;
    // The n first guesses start at field 4, and the x, y pairs follow them. No coefficient is
    // limited here, so a bound can never be the reason for a warning.
    for (int i = 0; i < n; ++i) settings.push_back({i, Number(f[4 + i]), -1.0E+300L, 1.0E+300L});
    std::vector<Extended> x, y;
    for (int p = 0; p < points; ++p) {
      x.push_back(Number(f[4 + n + 2 * p]));
      y.push_back(Number(f[5 + n + 2 * p]));
    }
    // Index of the first result field. With n = 3 and 10 points it is 4 + 3 + 20 = 27:
    // coefficients in 27 to 29, standard errors in 30 to 32 and the sum of squared residuals in
    // 33.
    const std::size_t results = static_cast<std::size_t>(4 + n + 2 * points);
    TCurveFit fit;
    fit.SetData(x, y);
    // Adapts the plain function to the signature FitUser expects, dropping the error parameter.
    const TUserEquation equation = [model](Extended xv, const TFitVector& a, TMessageId&) { return model(xv, a); };
    const TFitOutcome outcome = fit.FitUser(settings, equation);
    ASSERT_EQ(outcome.Error, 0) << f[1];
    EXPECT_EQ(outcome.Warning, 0) << f[1] << " after " << fit.Iterations() << " iterations";
    EXPECT_FALSE(outcome.IterationLimit) << f[1];
    Extended ssr = 0;
    // The sum is formed again from the predictions, so it does not rely on the statistics the fit
    // reports about itself.
    for (int p = 0; p < points; ++p) ssr += std::pow(fit.Predicted(x[p]) - y[p], 2);
    const Extended ssrReference = Number(f[results + 2 * n]);
    // One-sided: a sum below the reference is welcome, one above it by more than a millionth means
    // the fit stopped early.
    EXPECT_LE(ssr, ssrReference * (1 + 1.0E-6L)) << f[1] << " after " << fit.Iterations() << " iterations";
    for (int i = 0; i < n; ++i) {
      const Extended expected = Number(f[results + i]), error = Number(f[results + n + i]);
      // Far tighter than in the previous test: one hundredth of a standard error.
      EXPECT_LE(std::fabs(fit.Coefficient(i) - expected), 0.01L * error)
          << f[1] << " a" << i << ": " << static_cast<double>(fit.Coefficient(i)) << " against "
          << static_cast<double>(expected);
      EXPECT_GT(fit.StdError(i), 0.5L * error) << f[1] << " a" << i;
      EXPECT_LT(fit.StdError(i), 2 * error) << f[1] << " a" << i;
    }
  }
}

TEST(CurveFit, UserEquationLimitsAndIterations) {
  const TReference& r = Reference();
  const auto& [x, y] = r.Data.at(0);
  const TUserEquation model = [](Extended xv, const TFitVector& a, TMessageId&) {
    return a[0] * std::exp(-a[1] * xv) + a[2];
  };
  TCurveFit fit;
  fit.SetData(x, y);
  // A coefficient pinned by equal guess and limits stays put and is reported.
  TFitOutcome outcome = fit.FitUser({{0, 1, -1e300L, 1e300L}, {1, 1.3L, 1.3L, 1.3L}, {2, 0, -1e300L, 1e300L}}, model);
  EXPECT_EQ(outcome.Error, 0);
  EXPECT_EQ(fit.Coefficient(1), 1.3L);
  EXPECT_EQ(outcome.Warning, msg::ValueConstrainedLowerUpper);

  // An iteration limit of 2 stops after three steps with the iteration message.
  outcome = fit.FitUser({{0, 1, -1e300L, 1e300L}, {1, 0.2L, -1e300L, 1e300L}, {2, 0, -1e300L, 1e300L}}, model, 2);
  EXPECT_EQ(outcome.Error, 0);
  // The limit is passed only by the step after it, so a limit of 2 shows as 3 iterations.
  EXPECT_EQ(fit.Iterations(), 3);
  EXPECT_EQ(outcome.Warning, msg::MaximumNumberIterationsExceeded);
  EXPECT_TRUE(outcome.IterationLimit);

  // A fit that ends on its limit says so even when a coefficient also sits on a bound.
  outcome = fit.FitUser({{0, 1, -1e300L, 1e300L}, {1, 1.3L, 1.3L, 1.3L}, {2, 0, -1e300L, 1e300L}}, model, 2);
  EXPECT_EQ(outcome.Error, 0);
  // There is one place for a warning and the bound's message takes it, so only the separate flag
  // tells that the limit was reached as well.
  EXPECT_EQ(outcome.Warning, msg::ValueConstrainedLowerUpper);
  EXPECT_TRUE(outcome.IterationLimit);

  // Exact guesses: no step lowers chi-square, so the loop ends after 2n + 1 steps.
  std::vector<Extended> exact;
  // The curve is 2 * exp(-x) + 1, so the guesses 2, 1 and 1 leave no residual to reduce.
  for (Extended v : x) exact.push_back(2 * std::exp(-v) + 1);
  fit.SetData(x, exact);
  outcome = fit.FitUser({{0, 2, -1e300L, 1e300L}, {1, 1, -1e300L, 1e300L}, {2, 1, -1e300L, 1e300L}}, model);
  EXPECT_EQ(outcome.Error, 0);
  // With n = 3 coefficients, 2 * 3 + 1 = 7.
  EXPECT_EQ(fit.Iterations(), 7);

  // An evaluation failure ends the fit with the evaluator's message.
  const TUserEquation failing = [](Extended, const TFitVector&, TMessageId& error) {
    error = msg::AttemptsRaiseNegativeNumber;
    // The returned number does not matter once the error is set.
    return Extended(0);
  };
  outcome = fit.FitUser({{0, 1, -1e300L, 1e300L}}, failing);
  EXPECT_EQ(outcome.Error, msg::AttemptsRaiseNegativeNumber);
}

// Coefficients are set directly, without data or a fit. The first flag chooses between values and
// coefficient names, the second between plain operators and the marked-up text with raised dots,
// subscripts and superscripts.
TEST(CurveFit, EquationTexts) {
  TCurveFit fit;
  fit.SetCoefficients(TFitForm::Polynomial, 2, {1.5L, 2.25L, -0.125L});
  // A negative coefficient gives its sign to the operator: -0.125 is written as " - 0.125", not as
  // "+ -0.125".
  EXPECT_EQ(CurveFitEquationText(fit, "X", "Y", true, true), "Y=1.5 + 2.25*X - 0.125*X^2");
  EXPECT_EQ(CurveFitEquationText(fit, "X", "Y", true, false), "Y=1.5 + 2.25\xB7X - 0.125\xB7X\\u2\\");
  fit.SetCoefficients(TFitForm::Exponential, 1, {1, 1});
  // The expected text is split into two literals because a hexadecimal escape takes every hex
  // digit that follows, and the e of exp would be read as part of it.
  EXPECT_EQ(CurveFitEquationText(fit, "X", "Y", false, false), "Y=a\\d0\\\xB7" "exp(a\\d1\\\xB7X)");
  fit.SetCoefficients(TFitForm::Logarithmic, 1, {2, -3});
  EXPECT_EQ(CurveFitEquationText(fit, "X", "Y", true, true), "Y=2  - 3 * ln(X)");
  fit.SetCoefficients(TFitForm::Power, 1, {2, -1.5L});
  // A negative exponent is put in brackets, since it has no operator to give its sign to.
  EXPECT_EQ(CurveFitEquationText(fit, "X", "Y", true, true), "Y=2*X^(-1.5)");
  fit.SetCoefficients(TFitForm::User, 1, {1.5L, 2.25L});
  EXPECT_EQ(CurveFitEquationText(fit, "T", "P", true, true, "y=a0+a1*x"), "P=1.5+2.25*T");
  // Only an x standing alone is the variable: the one inside max stays, and the name is written in
  // capitals.
  EXPECT_EQ(CurveFitEquationText(fit, "T", "P", true, true, "y=a0+a1*x+max"), "P=1.5+2.25*T+MAX");
  fit.SetCoefficients(TFitForm::User, 1, {-1.5L}, {0});
  // Subtracting a0 = -1.5 turns into adding 1.5.
  EXPECT_EQ(CurveFitEquationText(fit, "X", "Y", true, true, "y=x-a0"), "Y=X+1.5");
  EXPECT_EQ(CurveFitEquationText(fit, "?9", "Y", true, true), "");
}

TEST(CurveFit, CoefficientMarks) {
  // A coefficient is the letter a in either case followed by digits, and it gets its mark only as
  // a whole name: ab1, xa1 and a1x stay as they are. So does the a1 that is an argument of f.
  // Blanks and capitals in the text are kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"y=a0+a1*x", "y=a0!+a1!*x"},
      {"Y = A2*exp(-a1*X)", "Y = A2!*exp(-a1!*X)"},
      {"y=ab1+xa1+a1x", "y=ab1+xa1+a1x"},
      {"y=f(x,a1)", "y=f(x,a1)"},
  };
  for (const auto& [text, marked] : cases) EXPECT_EQ(MarkCoefficients(text), marked) << text;
}

TEST(LinearRegression, MatchesTheReference) {
  const TReference& r = Reference();
  ASSERT_EQ(r.Rows, 50);
  // Rows and columns count from 1 while the stored table counts from 0. With 4 columns, row 2 and
  // column 3 would be index 1 * 4 + 2 = 6.
  auto cell = [&](int row, int column) { return r.Runs[(row - 1) * r.Columns + (column - 1)]; };
  ASSERT_FALSE(r.Regressions.empty());
  for (const auto& f : r.Regressions) {
    const int dependent = std::stoi(f[1]), order = std::stoi(f[2]), k = std::stoi(f[4]);
    std::vector<int> columns;
    // Column numbers in the record count from 0, those given to Fit from 1; the dependent column
    // is shifted in the same way below.
    for (int i = 0; i < k; ++i) columns.push_back(std::stoi(f[5 + i]) + 1);
    const int n = std::stoi(f[5 + k]);
    TLinearRegression regression;
    regression.MakeForm(order, k, f[3] == "1");
    // HighestTerm is the index of the last term, so the number of terms is one more. Checking it
    // first keeps the loops below in step with the record's n.
    ASSERT_EQ(regression.HighestTerm() + 1, n) << f[2] << " " << f[3];
    const TRegressionOutcome outcome = regression.Fit(cell, dependent + 1, columns, 1, r.Rows);
    ASSERT_EQ(outcome.Error, 0);
    for (int i = 0; i < n; ++i) {
      ExpectRelative(regression.Coefficient(i), Number(f[6 + k + i]), 0,
                     "order " + f[2] + " columns " + f[4] + " a" + std::to_string(i));
      // the residuals' variance over the rows less the coefficients fitted, however many there are
      EXPECT_LE(std::fabs(regression.StdError(i) - Number(f[6 + k + n + i])), 1.0E-7L * Number(f[6 + k + n + i]))
          << "order " << f[2] << " columns " << f[4] << " error of a" << i << ": "
          << static_cast<double>(regression.StdError(i)) << " against " << f[6 + k + n + i];
    }
  }
}

// A fit with as many coefficients as points leaves no degree of freedom: it has no standard errors, in
// either kind of fit.
TEST(FitStatistics, NoDegreeOfFreedomLeavesNoStandardErrors) {
  TCurveFit fit;
  fit.SetData({1, 2, 3}, {2, 5, 4});
  // Order 2 has three coefficients for three points. The fit is still accepted and only its errors
  // are withheld; order 1 below leaves 3 - 2 = 1 degree of freedom and has them.
  ASSERT_EQ(fit.FitLinear(TFitForm::Polynomial, 2).Error, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fit.StdError(i), NoValue) << "a" << i;
  ASSERT_EQ(fit.FitLinear(TFitForm::Polynomial, 1).Error, 0);
  for (int i = 0; i < 2; ++i) EXPECT_NE(fit.StdError(i), NoValue) << "a" << i;

  // The dependent column is 1, 4, 4 for rows 1 to 3, and the other column is the row number.
  auto cell = [](int row, int column) { return column == 1 ? Extended(row * row % 5) : Extended(row); };
  TLinearRegression regression;
  regression.MakeForm(2, 1, false);
  ASSERT_EQ(regression.Fit(cell, 1, {2}, 1, 3).Error, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(regression.StdError(i), NoValue) << "a" << i;
}

TEST(LinearRegression, FormsAndTexts) {
  TLinearRegression regression;
  regression.MakeForm(2, 2, true);
  // Terms are numbered with the constant first, then the powers of each column in turn, and the
  // cross product last: 1 + 2 * 2 + 1 = 6 terms. Before a fit the text shows names instead of
  // values.
  EXPECT_EQ(regression.EquationText("y", {"x", "z"}), "y=a0+a1*x+a2*x^2+a3*z+a4*z^2+a5*x*z");
  regression.MakeForm(1, 3, true);
  // With order 1 the cross-product flag adds no terms.
  EXPECT_EQ(regression.EquationText("y", {"u", "v", "w"}), "y=a0+a1*u+a2*v+a3*w");
  regression.MakeForm(0, 3, true);
  EXPECT_EQ(regression.EquationText("y", {"u", "v", "w"}), "y=a0");
  // y = 2 + 3x exactly; the fitted text carries the values in exponential notation.
  auto cell = [](int row, int column) { return column == 1 ? Extended(2 + 3 * row) : Extended(row); };
  regression.MakeForm(1, 1, false);
  ASSERT_EQ(regression.Fit(cell, 1, {2}, 1, 5).Error, 0);
  EXPECT_EQ(regression.EquationText("y", {"x"}), "y=2.00000000E+00+3.00000000E+00*x");
  EXPECT_NEAR(static_cast<double>(regression.RSquared()), 100.0, 1e-9);
  EXPECT_EQ(regression.RowCount(), 5);
}

TEST(LinearRegression, ExcludedTermsAndFailures) {
  auto cell = [](int row, int column) -> Extended {
    // Row 5 of column 3 is the one empty cell. Only the case that reads column 3 meets it.
    if (column == 3 && row == 5) return NoValue;
    return column == 1 ? Extended(3 * row) : column == 2 ? Extended(row) : Extended(row * row);
  };
  TLinearRegression regression;
  regression.MakeForm(1, 1, false);
  // Without the constant the line is forced through the origin, which suits y = 3x. The excluded
  // term keeps its index but has coefficient 0 and no standard error, and the text goes straight
  // to the next term with its plus sign.
  regression.SetExcluded(0, true);
  ASSERT_EQ(regression.Fit(cell, 1, {2}, 1, 6).Error, 0);
  EXPECT_EQ(regression.Coefficient(0), 0);
  EXPECT_EQ(regression.StdError(0), NoValue);
  EXPECT_NEAR(static_cast<double>(regression.Coefficient(1)), 3.0, 1e-15);
  EXPECT_EQ(regression.EquationText("y", {"x"}), "y=+3.00000000E+00*x");

  struct TCase {
    const char* Name;
    int Order, Columns;
    bool Cross;
    std::vector<int> Independent;
    int First, Last;
    TMessageId Error;
    std::string Param;
  };
  // Six columns to order 6 make 1 + 36 = 37 terms, and the cross products take them past the limit
  // of 40. That case also repeats one column, so the count has to be checked before the system is
  // solved. Order 3 needs 4 coefficients from only 3 rows, and using column 2 twice gives two
  // identical terms.
  const std::vector<TCase> cases = {
      {"too many terms", 6, 6, true, {2, 2, 2, 2, 2, 2}, 1, 50, msg::FormExceededLimitCoefficients, "40"},
      {"too few rows", 3, 1, false, {2}, 1, 3, msg::NotFitCoefficientsData, "4"},
      {"empty cell", 1, 1, false, {3}, 1, 6, msg::MissingDataRow, "5, column 3"},
      {"singular", 1, 2, false, {2, 2}, 1, 6, msg::SingularityEncountered, ""},
  };
  for (const TCase& c : cases) {
    TLinearRegression failing;
    failing.MakeForm(c.Order, c.Columns, c.Cross);
    const TRegressionOutcome outcome = failing.Fit(cell, 1, c.Independent, c.First, c.Last);
    EXPECT_EQ(outcome.Error, c.Error) << c.Name;
    EXPECT_EQ(outcome.Params[0], c.Param) << c.Name;
    EXPECT_FALSE(failing.Fitted()) << c.Name;
  }
}

// A fit from a start in a long flat valley of chi-square (a decay whose rate starts near 0, where a0 and
// a2 trade off against each other) ends as converged only where the gradient of chi-square is small;
// otherwise it goes on or says where it stopped.
TEST(CurveFit, AFitInASlowValleyEndsConvergedOnlyAtAMinimum) {
  std::vector<Extended> x, y;
  std::uint64_t state = 12345;
  auto uniform = [&state] {
    // Unsigned arithmetic wraps at 64 bits, and the fixed start value gives the same sequence on
    // every run.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves 53 bits, and the divisor is 2^53. The added half keeps the result above 0,
    // as the logarithm below requires.
    return (static_cast<Extended>(state >> 11) + 0.5L) / 9007199254740992.0L;
  };
  for (int p = 0; p < 30; ++p) {
    const Extended xv = 8.0L * p / 29;
    // The Box-Muller formula turns two uniform numbers into a normally distributed one, scaled
    // here to a standard deviation of 0.03.
    const Extended noise = 0.03L * std::sqrt(-2 * std::log(uniform())) * std::cos(2 * 3.14159265358979323846L * uniform());
    x.push_back(xv);
    y.push_back(3 * std::exp(-0.7L * xv) + 0.5L + noise);
  }
  const TUserEquation model = [](Extended xv, const TFitVector& a, TMessageId&) { return a[0] * std::exp(-a[1] * xv) + a[2]; };
  // The smaller limit may cut the fit short, and the larger one gives it room to finish. Either
  // ending is accepted as long as it is reported truthfully.
  for (const int limit : {1000, 100}) {
    SCOPED_TRACE(limit);
    TCurveFit fit;
    fit.SetData(x, y);
    const TFitOutcome outcome =
        fit.FitUser({{0, 5, -1e300L, 1e300L}, {1, 0.1L, -1e300L, 1e300L}, {2, 2, -1e300L, 1e300L}}, model, limit);
    ASSERT_EQ(outcome.Error, 0);
    // The gradient of the sum of squared residuals at the result, against its size.
    TFitVector a{};
    for (int i = 0; i < 3; ++i) a[i] = fit.Coefficient(i);
    auto ssr = [&](const TFitVector& c) {
      Extended sum = 0;
      TMessageId e = 0;
      for (std::size_t p = 0; p < x.size(); ++p) sum += std::pow(model(x[p], c, e) - y[p], 2);
      return sum;
    };
    const Extended s0 = ssr(a);
    Extended change = 0;
    for (int i = 0; i < 3; ++i) {
      TFitVector up = a, down = a;
      // The step follows the coefficient's size, with a floor so that it cannot become 0: a
      // coefficient of 0.7 is moved by 7.0E-7.
      const Extended h = 1E-6L * std::max<Extended>(std::fabs(a[i]), 1E-3L);
      up[i] += h;
      down[i] -= h;
      // The central difference estimates the slope. Multiplied by the coefficient, it becomes the
      // change of the sum for a relative change of that coefficient, which can be compared with
      // the sum itself. The largest of the three counts.
      change = std::max(change, std::fabs(ssr(up) - ssr(down)) / (2 * h) * std::fabs(a[i]));
    }
    const bool converged = outcome.Warning == 0 && !outcome.IterationLimit;
    if (converged) {
      // A fit that reports neither a warning nor the limit claims a minimum, so this slope must be
      // below a thousandth of the sum.
      EXPECT_LT(change, 1E-3L * s0) << "a = " << static_cast<double>(a[0]) << ", " << static_cast<double>(a[1]) << ", "
                                    << static_cast<double>(a[2]) << ", sum " << static_cast<double>(s0);
    } else {
      EXPECT_TRUE(outcome.Warning == msg::CurveFitStoppedAfter || outcome.IterationLimit) << outcome.Warning;
    }
  }
}

}  // namespace
}  // namespace qor
