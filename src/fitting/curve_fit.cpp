#include "fitting/curve_fit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/program_settings.h"
#include "core/number_text.h"
#include "core/numeric.h"

namespace qor {

namespace {

// Full-pivoting Gauss-Jordan on any square storage with operator[][]; b is the caller's copy.
template <typename Matrix, typename Vector>
bool Eliminate(Matrix& a, int n, Vector& b) {
  std::vector<int> pivots(n, 0), indxr(n, 0), indxc(n, 0);
  for (int s = 0; s < n; ++s) {
    Extended big = 0;
    int irow = 0, icol = 0;
    for (int j = 0; j < n; ++j) {
      if (pivots[j] == 1) continue;
      for (int k = 0; k < n; ++k) {
        if (pivots[k] == 0) {
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            irow = j;
            icol = k;
          }
        } else if (pivots[k] > 1) {
          return false;
        }
      }
    }
    ++pivots[icol];
    if (pivots[icol] > 1) return false;
    if (irow != icol) {
      for (int c = 0; c < n; ++c) std::swap(a[irow][c], a[icol][c]);
      std::swap(b[irow], b[icol]);
    }
    indxr[s] = irow;
    indxc[s] = icol;
    if (a[icol][icol] == 0) return false;
    const Extended pivinv = 1 / a[icol][icol];
    a[icol][icol] = 1;
    for (int c = 0; c < n; ++c) a[icol][c] *= pivinv;
    b[icol] *= pivinv;
    for (int r = 0; r < n; ++r) {
      if (r == icol) continue;
      const Extended d = a[r][icol];
      a[r][icol] = 0;
      for (int c = 0; c < n; ++c) a[r][c] -= a[icol][c] * d;
      b[r] -= b[icol] * d;
    }
  }
  for (int s = n - 1; s >= 0; --s) {
    if (indxr[s] != indxc[s]) {
      for (int r = 0; r < n; ++r) std::swap(a[r][indxr[s]], a[r][indxc[s]]);
    }
  }
  return true;
}

Extended Transform(bool logarithmic, Extended v) { return logarithmic ? std::log(v) : v; }

}  // namespace

TMessageId GaussJordan(std::vector<std::vector<Extended>>& a, int n, std::vector<Extended> b,
                       std::vector<Extended>& x) {
  if (!Eliminate(a, n, b)) return msg::SingularityEncountered;
  x.assign(b.begin(), b.begin() + n);
  return 0;
}

TMessageId GaussJordan(TFitMatrix& a, int n, const TFitVector& b, TFitVector& x) {
  TFitVector copy = b;
  if (!Eliminate(a, n, copy)) return msg::SingularityEncountered;
  for (int i = 0; i < n; ++i) x[i] = copy[i];
  return 0;
}

void TCurveFit::SetData(std::vector<Extended> x, std::vector<Extended> y) {
  x_ = std::move(x);
  y_ = std::move(y);
  y_.resize(x_.size());
}

void TCurveFit::SetCoefficients(TFitForm form, int order, const std::vector<Extended>& values,
                                const std::vector<int>& numbers) {
  form_ = form;
  order_ = order;
  count_ = std::min<int>(static_cast<int>(values.size()), MaxFitCoefficients);
  index_.fill(-1);
  coef_.fill(0);
  for (int i = 0; i < count_; ++i) {
    coef_[i] = values[i];
    index_[i] = i < static_cast<int>(numbers.size()) ? numbers[i] : i;
  }
}

TFitOutcome TCurveFit::FitLinear(TFitForm form, int order) {
  TFitOutcome outcome;
  const int n = form == TFitForm::Polynomial ? order + 1 : 2;
  if (form == TFitForm::User || n < 1 || n > 7) {
    outcome.Error = msg::SingularityEncountered;
    return outcome;
  }
  const int points = static_cast<int>(x_.size());
  if (points < n) {
    outcome.Error = msg::NotFitCoefficientsData;
    outcome.Params = {std::to_string(n), std::to_string(points), "", ""};
    return outcome;
  }
  const bool logX = form == TFitForm::Power || form == TFitForm::Logarithmic;
  const bool logY = form == TFitForm::Exponential || form == TFitForm::Power;
  for (int p = 0; p < points; ++p) {
    if ((logX && !(x_[p] > 0)) || (logY && !(y_[p] > 0))) {
      outcome.Error = msg::AttemptsRaiseNegativeNumber;
      return outcome;
    }
  }
  TFitMatrix a{};
  TFitVector b{};
  for (int p = 0; p < points; ++p) {
    const Extended t = Transform(logX, x_[p]);
    const Extended s = Transform(logY, y_[p]);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) a[i][j] += IntegerPower(i + j, t);
      b[i] += IntegerPower(i, t) * s;
    }
  }
  TFitVector solution = coef_;
  if (TMessageId error = GaussJordan(a, n, b, solution); error != 0) {
    outcome.Error = error;
    return outcome;
  }
  if (logY) solution[0] = std::exp(solution[0]);
  form_ = form;
  order_ = form == TFitForm::Polynomial ? order : 1;
  count_ = n;
  index_.fill(-1);
  for (int i = 0; i < n; ++i) index_[i] = i;
  coef_ = solution;
  matrix_ = a;
  iterations_ = 0;
  Statistics();
  StandardErrors();
  return outcome;
}

Extended TCurveFit::Predicted(Extended x) const {
  switch (form_) {
    case TFitForm::Polynomial: {
      Extended y = coef_[0];
      for (int b = 1; b <= order_; ++b) y += IntegerPower(b, x) * coef_[b];
      return y;
    }
    case TFitForm::Exponential: return std::exp(coef_[1] * x) * coef_[0];
    case TFitForm::Power: return RealPower(x, coef_[1]) * coef_[0];
    case TFitForm::Logarithmic: return std::log(x) * coef_[1] + coef_[0];
    case TFitForm::User: {
      if (equation_ == nullptr || !*equation_) return 0;
      TMessageId error = 0;
      return (*equation_)(x, coef_, error);
    }
  }
  return 0;
}

void TCurveFit::Statistics() {
  const int points = static_cast<int>(x_.size());
  const bool logs = form_ == TFitForm::Exponential || form_ == TFitForm::Power;
  Extended bias = 0, rms = 0, rmsLog = 0, mean = 0;
  std::vector<Extended> predicted(points);
  for (int p = 0; p < points; ++p) {
    predicted[p] = Predicted(x_[p]);
    const Extended d = predicted[p] - y_[p];
    bias += d;
    rms += d * d;
    if (logs) {
      mean += std::log(y_[p]);
      const Extended dl = std::log(predicted[p]) - std::log(y_[p]);
      rmsLog += dl * dl;
    } else {
      mean += y_[p];
    }
  }
  mean /= points;
  bias_ = bias / points;
  rms_ = std::sqrt(rms / (points - 1));
  rmsLog_ = logs ? std::sqrt(rmsLog / (points - 1)) : 0;
  sumSquares_ = rms;
  sumSquaresLog_ = rmsLog;
  rSquared_ = -1;
  if (form_ != TFitForm::User) {
    Extended ssr = 0, sst = 0;
    for (int p = 0; p < points; ++p) {
      const Extended gp = logs ? std::log(predicted[p]) : predicted[p];
      const Extended gy = logs ? std::log(y_[p]) : y_[p];
      ssr += (gp - mean) * (gp - mean);
      sst += (gy - mean) * (gy - mean);
    }
    rSquared_ = ssr / sst * 100;
  }
}

// The standard error of each coefficient: the root of its diagonal element of the inverse normal (or
// curvature) matrix times the standard deviation of the residuals, whose sum of squares is divided by the
// degrees of freedom left, the number of points less the number of coefficients fitted. The slope of the
// exponential and power forms is fitted on the logarithmic scale, and its error is measured there. A fit
// with no degree of freedom left (as many coefficients as points) has no standard errors.
void TCurveFit::StandardErrors() {
  stdError_.fill(0);
  const int freedom = PointCount() - count_;
  const bool logs = form_ == TFitForm::Exponential || form_ == TFitForm::Power;
  for (int i = 0; i < count_; ++i) {
    const Extended squares = logs && i == 1 ? sumSquaresLog_ : sumSquares_;
    stdError_[i] = freedom > 0 ? std::sqrt(matrix_[i][i]) * std::sqrt(squares / freedom) : NoValue;
  }
}

bool TCurveFit::Clamp(int i, Extended& value) const {
  const TFitCoefficientSetting& s = settings_[i];
  if (value <= s.Lower) {
    value = s.Lower;
    return true;
  }
  if (value >= s.Upper) {
    value = s.Upper;
    return true;
  }
  return false;
}

bool TCurveFit::Derivatives(Extended x, TFitVector& values, Extended& y, TFitVector& dyda) {
  y = (*equation_)(x, values, evalError_);
  if (evalError_ != 0) return false;
  for (int i = 0; i < count_; ++i) {
    const Extended v = values[i];
    Extended lo, hi;
    if (std::fabs(v) > 1.0E-6L) {
      lo = 0.995L * v;
      hi = 1.005L * v;
    } else {
      lo = v - 1.0E-6L;
      hi = v + 1.0E-6L;
    }
    if (lo > hi) std::swap(lo, hi);
    Clamp(i, lo);
    values[i] = lo;
    const Extended yLo = (*equation_)(x, values, evalError_);
    Clamp(i, hi);
    values[i] = hi;
    const Extended yHi = (*equation_)(x, values, evalError_);
    values[i] = v;
    if (evalError_ != 0) return false;
    dyda[i] = hi == lo ? 1 : (yHi - yLo) / (hi - lo);
  }
  return true;
}

bool TCurveFit::Curvature(const TFitVector& a, TFitMatrix& alpha, TFitVector& beta, Extended& chi2) {
  TFitVector values = a;
  alpha = TFitMatrix{};
  beta = TFitVector{};
  chi2 = 0;
  TFitVector dyda{};
  for (std::size_t p = 0; p < x_.size(); ++p) {
    Extended predicted = 0;
    if (!Derivatives(x_[p], values, predicted, dyda)) return false;
    const Extended dy = y_[p] - predicted;
    for (int j = 0; j < count_; ++j) {
      for (int k = 0; k <= j; ++k) alpha[j][k] += dyda[j] * dyda[k];
      beta[j] += dy * dyda[j];
    }
    chi2 += dy * dy;
  }
  for (int j = 1; j < count_; ++j) {
    for (int k = 0; k < j; ++k) alpha[k][j] = alpha[j][k];
  }
  return true;
}

TFitOutcome TCurveFit::FitUser(const std::vector<TFitCoefficientSetting>& coefficients,
                               const TUserEquation& equation, int maxIterations, Extended tolerance) {
  TFitOutcome outcome;
  const int n = static_cast<int>(coefficients.size());
  if (n == 0 || n > MaxFitCoefficients || !equation) {
    outcome.Error = msg::NoParametersParameterNames;
    return outcome;
  }
  if (static_cast<int>(x_.size()) < n) {
    outcome.Error = msg::NotFitCoefficientsData;
    outcome.Params = {std::to_string(n), std::to_string(x_.size()), "", ""};
    return outcome;
  }
  settings_ = coefficients;
  equation_ = &equation;
  evalError_ = 0;
  form_ = TFitForm::User;
  count_ = n;
  index_.fill(-1);
  coef_.fill(0);
  for (int i = 0; i < n; ++i) {
    index_[i] = coefficients[i].Number;
    coef_[i] = coefficients[i].Guess;
  }

  TFitMatrix alpha{}, work{};
  TFitVector beta{}, delta{}, trial{};
  Extended chi2 = 0, chi2Old = 0, lambda = -1;
  TMessageId error = 0;
  // One damped step; with final set, the covariance and the bound check instead.
  auto step = [&](bool final) {
    if (evalError_ != 0 && !final) return;
    if (lambda < 0) {
      lambda = 0.001L;
      if (!Curvature(coef_, alpha, beta, chi2)) return;
      chi2Old = chi2;
      trial = coef_;
    }
    // The covariance is the inverse of the curvature matrix itself: the damping only shapes the steps,
    // and after a run of rejected steps its factor would shrink the standard errors by orders of magnitude.
    work = alpha;
    if (!final)
      for (int i = 0; i < n; ++i) work[i][i] = alpha[i][i] * (1 + lambda);
    if (TMessageId e = GaussJordan(work, n, beta, delta); e != 0) {
      error = e;
      if (!final) return;
    }
    if (final) {
      for (int i = 0; i < n; ++i) {
        Extended value = coef_[i];
        if (outcome.Warning == 0 && Clamp(i, value)) {
          outcome.Warning = msg::ValueConstrainedLowerUpper;
          outcome.WarningParams = {"a" + std::to_string(index_[i]),
                                   FormatNumber(TNumberFormat{StyleAutomatic, 4}, coef_[i]), "", ""};
        }
        matrix_[i] = work[i];
      }
      return;
    }
    // A coefficient that sits on a bound and whose step points past it is held there, and the step of
    // the others is solved again without it: the step of the full system assumed that it moves, and
    // cut back at the bound that step no longer lowers chi-square near the constrained minimum.
    std::array<bool, MaxFitCoefficients> held{};
    int free = 0;
    for (int i = 0; i < n; ++i) {
      Extended value = coef_[i] + delta[i];
      held[i] = Clamp(i, value) && value == coef_[i];
      if (!held[i]) ++free;
    }
    if (free > 0 && free < n) {
      TFitMatrix reduced{};
      TFitVector rhs{}, step{};
      std::array<int, MaxFitCoefficients> slot{};
      int f = 0;
      for (int i = 0; i < n; ++i) {
        if (!held[i]) slot[f++] = i;
      }
      for (int p = 0; p < free; ++p) {
        for (int q = 0; q < free; ++q) reduced[p][q] = alpha[slot[p]][slot[q]] * (p == q ? 1 + lambda : 1);
        rhs[p] = beta[slot[p]];
      }
      if (GaussJordan(reduced, free, rhs, step) == 0) {
        delta.fill(0);
        for (int p = 0; p < free; ++p) delta[slot[p]] = step[p];
      }
    }
    for (int i = 0; i < n; ++i) {
      trial[i] = coef_[i] + delta[i];
      Clamp(i, trial[i]);
      delta[i] = trial[i] - coef_[i];
    }
    if (!Curvature(trial, work, delta, chi2)) return;
    if (chi2 < chi2Old) {
      lambda *= 0.1L;
      chi2Old = chi2;
      alpha = work;
      beta = delta;
      coef_ = trial;
    } else {
      lambda *= 10;
      chi2 = chi2Old;
    }
  };

  // Whether the coefficients sit at a minimum of chi-square: the decrease that the undamped step
  // predicts from the gradient and the curvature there (coefficients held on a bound left out) is within
  // the tolerance. Small decreases in a row alone are no minimum: in a long flat valley each step gains
  // little while the minimum lies far along it.
  auto atMinimum = [&]() {
    TFitMatrix a = alpha;
    TFitVector d{};
    if (GaussJordan(a, n, beta, d) != 0) return true;  // no step to predict: nothing more to gain
    Extended predicted = 0;
    for (int i = 0; i < n; ++i) {
      Extended value = coef_[i] + d[i];
      if (Clamp(i, value) && value == coef_[i]) continue;
      predicted += d[i] * beta[i];
    }
    Extended scale = 0;  // the data's own size: below its rounding a fit is exact
    for (const Extended y : y_) scale += y * y;
    return !(std::fabs(predicted) > std::max<Extended>(tolerance, 1E-12L) * chi2Old &&
             std::fabs(predicted) > 1E-24L * scale);
  };
  step(false);
  int it = 0, count = 0;
  bool stop = false, stalled = false;
  do {
    ++it;
    const Extended chi2Prev = chi2;
    step(false);
    // count > 0: small decreases in a row (three end the fit as converged, at a minimum); count < 0:
    // rejected steps (2n + 1 in a row end it: no damping finds a lower chi-square). A step that still
    // lowers chi-square by more than the tolerance is progress and starts both counts again.
    if (chi2 < chi2Prev && chi2Prev - chi2 <= tolerance * chi2) {
      if (count >= 2) {
        if (atMinimum()) stop = true;
        else count = -1;
      }
      count = std::max(count, 0) + 1;
    } else if (chi2 < chi2Prev) {
      count = 0;
    } else {
      --count;
      if (count < -2 * n) {
        stop = true;
        stalled = error == 0 && evalError_ == 0 && !atMinimum();
      }
    }
  } while (!stop && it <= maxIterations && error == 0 && evalError_ == 0);
  iterations_ = it;
  const TMessageId loopError = evalError_ != 0 ? evalError_ : error;
  error = 0;
  step(true);
  Statistics();
  StandardErrors();
  if (loopError != 0) {
    outcome.Error = loopError;
  } else if (error != 0) {
    outcome.Error = error;
  } else if (it > maxIterations) {
    // The fit did not finish: that is said even beside a bound message.
    outcome.IterationLimit = true;
    if (outcome.Warning == 0) outcome.Warning = msg::MaximumNumberIterationsExceeded;
  } else if (stalled && outcome.Warning == 0) {
    // No damping lowered chi-square any more, away from a minimum: the fit says where it stopped.
    outcome.Warning = msg::CurveFitStoppedAfter;
    outcome.WarningParams = {std::to_string(it), "", "", ""};
  }
  return outcome;
}

namespace {

std::string CoefficientText(const TCurveFit& fit, int i, bool withValues, bool clipboard) {
  if (!withValues) return "a\\d" + std::to_string(fit.CoefficientNumber(i)) + "\\";
  const int saved = AutoFormatDigits;
  AutoFormatDigits = clipboard ? 9 : 6;
  std::string text = FormatNumber(TNumberFormat{StyleAutomatic, 4}, fit.Coefficient(i));
  AutoFormatDigits = saved;
  if (text.size() > 30) text.resize(30);
  return text;
}

std::string Signed(const std::string& text) {
  if (!text.empty() && text[0] == '-') return " - " + text.substr(1);
  return " + " + text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from)) {
    text.replace(p, from.size(), to);
  }
}

std::string ReplaceTokens(const std::string& text, char letter, const std::string& name) {
  std::string out;
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (text[p] == letter && IsTokenAt(text, p, 1)) {
      out += name;
    } else {
      out += text[p];
    }
  }
  return out;
}

}  // namespace

std::string CurveFitEquationText(const TCurveFit& fit, const std::string& xName, const std::string& yName,
                                 bool withValues, bool clipboard, const std::string& userEquation) {
  auto c = [&](int i) { return CoefficientText(fit, i, withValues, clipboard); };
  if (xName == "?9") return {};
  std::string text = yName + "=" + c(0);
  const std::string dot = clipboard ? "*" : "\xB7";
  switch (fit.Form()) {
    case TFitForm::Polynomial:
      for (int i = 1; i <= fit.Order(); ++i) {
        text += Signed(c(i)) + dot + xName;
        if (i > 1) text += clipboard ? "^" + std::to_string(i) : "\\u" + std::to_string(i) + "\\";
      }
      break;
    case TFitForm::Exponential: text += dot + "exp(" + c(1) + dot + xName + ")"; break;
    case TFitForm::Power:
      text += clipboard ? "*" + xName + "^(" + c(1) + ")" : dot + xName + "\\u" + c(1) + "\\";
      break;
    case TFitForm::Logarithmic:
      text += " " + Signed(c(1)) + (clipboard ? " * ln(" : dot + "ln(") + xName + ")";
      break;
    case TFitForm::User: {
      std::string upper = userEquation;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      text = ReplaceTokens(upper, 'Y', yName);
      text = ReplaceTokens(text, 'X', xName);
      for (int i = 0; i < fit.CoefficientCount(); ++i) {
        ReplaceAll(text, "A" + std::to_string(fit.CoefficientNumber(i)), c(i));
      }
      break;
    }
  }
  ReplaceAll(text, "--", "+");
  ReplaceAll(text, "-+", "-");
  ReplaceAll(text, "+-", "-");
  return text;
}

}  // namespace qor
