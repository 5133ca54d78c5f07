// Linear regression of table columns: an equation linear in its coefficients (powers of up to six
// independent columns and, on request, their cross products) fitted to a dependent column by least
// squares over a range of rows, its statistics and its equation text. No windows: the Linear Regression
// dialog reads the table, drives a TLinearRegression and shows its messages.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/message_ids.h"
#include "core/messages.h"

namespace qor {

inline constexpr int MaxRegressionColumns = 6;
inline constexpr int MaxRegressionTerm = 41;  // a term index of 41 marks a form with too many terms

struct TRegressionTerm {
  std::array<int, MaxRegressionColumns> Exponent{};
  bool Excluded = false;
};

struct TRegressionOutcome {
  TMessageId Error = 0;
  std::array<std::string, 4> Params;
};

class TLinearRegression {
 public:
  // Builds the terms: a0, then x1, x1^2 .. x1^order, x2 ..., then the cross products when asked (none for
  // orders 0 and 1). Any change of the form clears the exclusions.
  void MakeForm(int order, int independentCount, bool crossTerms);
  int HighestTerm() const { return highest_; }  // K; 41 when the form has too many terms
  const std::vector<TRegressionTerm>& Terms() const { return terms_; }
  void SetExcluded(int term, bool excluded);
  bool Fitted() const { return fitted_; }

  // The equation: the form with a0, a1, ... before a fit, the values after it (excluded terms left out).
  std::string EquationText(const std::string& dependent, const std::vector<std::string>& independents) const;

  // Fits over rows first..last. cell(row, column) gives a table value (NoValue when the cell is empty);
  // columns are numbered from 1 as the table shows them.
  TRegressionOutcome Fit(const std::function<Extended(int row, int column)>& cell, int dependentColumn,
                         const std::vector<int>& independentColumns, int first, int last);

  Extended Coefficient(int term) const { return coef_[term]; }
  // NoValue for an excluded term, and for every term when the fit leaves no degree of freedom.
  Extended StdError(int term) const { return stdError_[term]; }
  Extended Bias() const { return bias_; }
  Extended Rms() const { return rms_; }
  Extended RSquared() const { return rSquared_; }
  int RowCount() const { return rows_; }

 private:
  std::string CoefficientText(int term) const;

  int order_ = 0;
  int columns_ = 0;
  int highest_ = 0;
  std::vector<TRegressionTerm> terms_{1};
  bool fitted_ = false;
  std::vector<Extended> coef_, stdError_;
  Extended bias_ = 0, rms_ = 0, rSquared_ = 0;
  int rows_ = 0;
};

}  // namespace qor
