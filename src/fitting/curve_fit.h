// Least-squares fits of one plotted curve: the polynomial, exponential, power and logarithmic forms
// fitted in closed form on linearised data, the user equation fitted by a bounded Levenberg-Marquardt
// iteration with numerical derivatives, the predicted values and the fit statistics, and the equation
// texts of a fit. No windows: the Curve Fit dialog drives a TCurveFit and shows its messages.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/fit_equation.h"
#include "core/message_ids.h"
#include "core/messages.h"

namespace qor {

using TFitMatrix = std::array<std::array<Extended, MaxFitCoefficients>, MaxFitCoefficients>;

enum class TFitForm : int { Polynomial = 1, Exponential = 2, Power = 3, Logarithmic = 4, User = 5 };

// Gauss-Jordan elimination with full pivoting on the leading n x n block of a (n <= size of the
// storage): solves a x = b, leaves the inverse in a and returns 0, or returns the message id of
// "Singularity encountered." with x unchanged (a is then partly reduced). Ties in the pivot search go
// to the last equal candidate in row-major order.
TMessageId GaussJordan(std::vector<std::vector<Extended>>& a, int n, std::vector<Extended> b,
                       std::vector<Extended>& x);
TMessageId GaussJordan(TFitMatrix& a, int n, const TFitVector& b, TFitVector& x);

// The outcome of a fit: 0, or a message id with its parameters (shown by the caller).
struct TFitOutcome {
  TMessageId Error = 0;
  std::array<std::string, 4> Params;
  // A bound message (596) that accompanies an otherwise finished user fit, and the iteration-limit
  // message (415): both leave the coefficients in place.
  TMessageId Warning = 0;
  std::array<std::string, 4> WarningParams;
  // The user fit ended on its iteration limit, not converged (its message 415 may stand behind a bound
  // message in Warning).
  bool IterationLimit = false;
};

class TCurveFit {
 public:
  // The curve's points; the fit reads them and never changes them.
  void SetData(std::vector<Extended> x, std::vector<Extended> y);

  // Fits form 1 to 4 (order is used by the polynomial only, 0..6). Unsuitable data (non-positive
  // values for the logarithmic scales) and fewer points than coefficients fail before any sum; a
  // singular normal matrix fails with the coefficients keeping their previous values.
  TFitOutcome FitLinear(TFitForm form, int order);

  // Fits the user equation: coefficients in ascending number, each with its guess and bounds.
  TFitOutcome FitUser(const std::vector<TFitCoefficientSetting>& coefficients, const TUserEquation& equation,
                      int maxIterations = 100, Extended tolerance = 1.0E-4L);

  Extended Predicted(Extended x) const;

  TFitForm Form() const { return form_; }
  int Order() const { return order_; }
  int CoefficientCount() const { return count_; }
  int CoefficientNumber(int i) const { return index_[i]; }  // k of a<k> of fitted index i
  Extended Coefficient(int i) const { return coef_[i]; }
  // NoValue when the fit leaves no degree of freedom (as many coefficients as points).
  Extended StdError(int i) const { return stdError_[i]; }
  const TFitMatrix& Matrix() const { return matrix_; }
  Extended Bias() const { return bias_; }
  Extended Rms() const { return rms_; }
  Extended RmsLog() const { return rmsLog_; }
  Extended RSquared() const { return rSquared_; }  // percent; -1 when not computed
  int Iterations() const { return iterations_; }
  int PointCount() const { return static_cast<int>(x_.size()); }

  // Sets the coefficients of a finished fit directly (the equation texts of a dialog, tests).
  void SetCoefficients(TFitForm form, int order, const std::vector<Extended>& values,
                       const std::vector<int>& numbers = {});

 private:
  void Statistics();
  void StandardErrors();
  bool Derivatives(Extended x, TFitVector& values, Extended& y, TFitVector& dyda);
  bool Curvature(const TFitVector& a, TFitMatrix& alpha, TFitVector& beta, Extended& chi2);
  bool Clamp(int i, Extended& value) const;

  std::vector<Extended> x_, y_;
  TFitForm form_ = TFitForm::Polynomial;
  int order_ = 1;
  int count_ = 0;
  std::array<int, MaxFitCoefficients> index_{};
  TFitVector coef_{}, stdError_{};
  TFitMatrix matrix_{};
  Extended bias_ = 0, rms_ = 0, rmsLog_ = 0, rSquared_ = -1;
  // The sums of the squared residuals (and of those of the logarithms) that the statistics found.
  Extended sumSquares_ = 0, sumSquaresLog_ = 0;
  int iterations_ = 0;
  // User fit state.
  std::vector<TFitCoefficientSetting> settings_;
  const TUserEquation* equation_ = nullptr;
  TMessageId evalError_ = 0;
};

// The equation of a fit as text: the display form (middle dots, "\u..\" superscripts, red values) or
// the clipboard form ("*" and "^"). With values false the coefficients read a<k> as subscripts.
// userEquation is the equation as typed (form 5 only).
std::string CurveFitEquationText(const TCurveFit& fit, const std::string& xName, const std::string& yName,
                                 bool withValues, bool clipboard, const std::string& userEquation = {});

}  // namespace qor
