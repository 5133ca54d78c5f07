/*
 * Turns a choice of powers and cross products into a least-squares fit through the normal
 * equations. MakeForm lays down the list of terms, SetExcluded may drop some of them, and Fit
 * solves for the rest and stores coefficients and statistics; EquationText reads the same list
 * before or after a fit. Results are indexed by term number, while the matrices inside Fit are
 * packed to the included terms. MakeForm must come first, and calling it again marks the form as
 * not fitted.
 */
#include "fitting/linear_regression.h"

#include <cmath>

#include "core/program_settings.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "fitting/curve_fit.h"

namespace qor {

// Term 0 keeps all exponents at zero and so is the constant. For order 2, two columns and cross
// terms the list is constant, x1, x1^2, x2, x2^2, x1*x2, and highest_ becomes 5. A cross product
// takes each of its two powers only up to order - 1.
void TLinearRegression::MakeForm(int order, int independentCount, bool crossTerms) {
  order_ = order;
  columns_ = std::min(independentCount, MaxRegressionColumns);
  fitted_ = false;
  terms_.assign(1, TRegressionTerm{});
  int k = 0;
  auto add = [&](TRegressionTerm term) {
    // The index stops at MaxRegressionTerm, so further terms overwrite the last slot instead of
    // growing the list. highest_ then equals the limit, which is how Fit recognises a form that is
    // too large.
    k = std::min(k + 1, MaxRegressionTerm);
    if (k < static_cast<int>(terms_.size())) {
      terms_[k] = term;
    } else {
      terms_.push_back(term);
    }
  };
  for (int j = 0; j < columns_; ++j) {
    for (int i = 1; i <= order; ++i) {
      TRegressionTerm term;
      term.Exponent[j] = i;
      add(term);
    }
  }
  if (crossTerms) {
    for (int j = 0; j < columns_; ++j) {
      for (int i = 1; i <= order - 1; ++i) {
        for (int c = j + 1; c < columns_; ++c) {
          for (int l = 1; l <= order - 1; ++l) {
            TRegressionTerm term;
            term.Exponent[j] = i;
            term.Exponent[c] = l;
            add(term);
          }
        }
      }
    }
  }
  highest_ = k;
}

void TLinearRegression::SetExcluded(int term, bool excluded) {
  if (term >= 0 && term < static_cast<int>(terms_.size())) terms_[term].Excluded = excluded;
}

std::string TLinearRegression::CoefficientText(int term) const {
  std::string text;
  if (fitted_) {
    // AutoFormatDigits is shared by the whole program, so it is changed for this one call and put
    // back at once.
    const int saved = AutoFormatDigits;
    AutoFormatDigits = 5;
    text = FormatNumber(TNumberFormat{StyleExponential, 8}, coef_[term]);
    AutoFormatDigits = saved;
  } else {
    text = "a" + std::to_string(term);
  }
  // The terms are joined without a separator: a negative value brings its own sign, and any other
  // after term 0 needs a plus.
  if (term > 0 && (text.empty() || text[0] != '-')) text = "+" + text;
  return text;
}

// An unfitted quadratic in x reads y=a0+a1*x+a2*x^2. Excluded terms still show at that stage, and
// a column without a name is written as a question mark.
std::string TLinearRegression::EquationText(const std::string& dependent,
                                            const std::vector<std::string>& independents) const {
  std::string text = dependent + "=";
  for (int k = 0; k <= highest_ && k < static_cast<int>(terms_.size()); ++k) {
    const TRegressionTerm& term = terms_[k];
    if (fitted_ && term.Excluded) continue;
    text += CoefficientText(k);
    for (int j = 0; j < columns_; ++j) {
      if (term.Exponent[j] == 0) continue;
      text += "*" + (j < static_cast<int>(independents.size()) ? independents[j] : std::string("?"));
      if (term.Exponent[j] > 1) text += "^" + std::to_string(term.Exponent[j]);
    }
  }
  return text;
}

TRegressionOutcome TLinearRegression::Fit(const std::function<Extended(int row, int column)>& cell,
                                          int dependentColumn, const std::vector<int>& independentColumns,
                                          int first, int last) {
  TRegressionOutcome outcome;
  if (highest_ >= MaxRegressionTerm) {
    outcome.Error = msg::FormExceededLimitCoefficients;
    outcome.Params = {"40", "", "", ""};
    return outcome;
  }
  // Maps packed positions to term numbers. With term 1 of 0..3 excluded it holds 0, 2, 3, so
  // solution[1] belongs to term 2.
  std::vector<int> included;
  for (int k = 0; k <= highest_; ++k) {
    if (!terms_[k].Excluded) included.push_back(k);
  }
  const int count = static_cast<int>(included.size());
  const int rows = last - first + 1;
  // Three coefficients cannot be found from two rows. An inverted range gives zero or fewer rows
  // and also stops here, before rows sizes a vector.
  if (count > rows || count == 0) {
    outcome.Error = msg::NotFitCoefficientsData;
    outcome.Params = {std::to_string(count), std::to_string(rows), "", ""};
    return outcome;
  }
  // The values of every row, read once: a missing cell stops the fit before any sum.
  std::vector<Extended> y(rows);
  std::vector<std::vector<Extended>> t(rows, std::vector<Extended>(count));
  for (int r = 0; r < rows; ++r) {
    const int row = first + r;
    auto read = [&](int column, Extended& value) {
      value = cell(row, column);
      if (value == NoValue) {
        outcome.Error = msg::MissingDataRow;
        outcome.Params = {std::to_string(row) + ", column " + std::to_string(column), "", "", ""};
        return false;
      }
      return true;
    };
    if (!read(dependentColumn, y[r])) return outcome;
    std::array<Extended, MaxRegressionColumns> x{};
    for (int j = 0; j < columns_ && j < static_cast<int>(independentColumns.size()); ++j) {
      if (!read(independentColumns[j], x[j])) return outcome;
    }
    for (int p = 0; p < count; ++p) {
      Extended v = 1;
      for (int j = 0; j < columns_; ++j) v *= IntegerPower(terms_[included[p]].Exponent[j], x[j]);
      t[r][p] = v;
    }
  }
  // Builds the normal equations: a sums the products of each pair of terms over the rows, b the
  // products of each term with the dependent value.
  std::vector<std::vector<Extended>> a(count, std::vector<Extended>(count, 0));
  std::vector<Extended> b(count, 0), solution;
  for (int r = 0; r < rows; ++r) {
    for (int p = 0; p < count; ++p) {
      for (int q = 0; q < count; ++q) a[p][q] += t[r][p] * t[r][q];
      b[p] += y[r] * t[r][p];
    }
  }
  if (TMessageId error = GaussJordan(a, count, b, solution); error != 0) {
    outcome.Error = error;
    return outcome;
  }
  // Members change only once the solver has succeeded, so a failed fit leaves the earlier results
  // in place. Excluded terms keep coefficient 0 and no standard error.
  coef_.assign(highest_ + 1, 0);
  stdError_.assign(highest_ + 1, NoValue);
  for (int p = 0; p < count; ++p) coef_[included[p]] = solution[p];
  Extended mean = 0;
  for (Extended v : y) mean += v;
  mean /= rows;
  Extended bias = 0, squares = 0, explained = 0, total = 0;
  for (int r = 0; r < rows; ++r) {
    Extended predicted = 0;
    for (int p = 0; p < count; ++p) predicted += solution[p] * t[r][p];
    bias += predicted - y[r];
    squares += (predicted - y[r]) * (predicted - y[r]);
    explained += (predicted - mean) * (predicted - mean);
    total += (y[r] - mean) * (y[r] - mean);
  }
  bias_ = bias / rows;
  rms_ = std::sqrt(squares / (rows - 2));
  rSquared_ = 100 * explained / total;
  // The standard errors take the standard deviation of the residuals over the degrees of freedom left:
  // the rows less the coefficients fitted (none left: no standard errors).
  const int freedom = rows - count;
  // Relies on GaussJordan having replaced a with its inverse, whose diagonal scales the residual
  // variance.
  for (int p = 0; p < count; ++p)
    stdError_[included[p]] = freedom > 0 ? std::sqrt(a[p][p]) * std::sqrt(squares / freedom) : NoValue;
  rows_ = rows;
  fitted_ = true;
  return outcome;
}

}  // namespace qor
