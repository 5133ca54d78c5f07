// The user equation of a curve fit: compiled from its text in the main program (coefficients a0..a9
// marked so that they stay apart from the problem's own names), analysed for its X, Y and coefficient
// variables, and evaluated for the fit. The Curve Fit dialog reaches the compiler and the evaluator
// only through these functions.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/fit_equation.h"
#include "core/messages.h"

namespace qor {

struct TEquationRecord;

struct TCurveFitEquation {
  std::shared_ptr<TEquationRecord> Record;
  int XVariable = 0, YVariable = 0;
  std::array<int, MaxFitCoefficients> CoefVariable{};  // by coefficient number; 0 = not used
  std::vector<int> Numbers;                            // the coefficient numbers used, ascending
};

struct TCurveFitEquationCheck {
  TMessageId Error = 0;
  std::array<std::string, 4> Params;
};

// Compiles and analyses the equation (the text cut to 255 characters): a compile error (its message),
// an unknown variable (594), no X (591), no Y (592) or no coefficient (593) fail, and equation is then
// left as it was.
TCurveFitEquationCheck CompileCurveFitEquation(const std::string& text, const std::string& xName,
                                               const std::string& yName, TCurveFitEquation& equation);

// The start values and bounds of the coefficients: the guesses and limits of their variables.
std::vector<TFitCoefficientSetting> CurveFitCoefficientSettings(const TCurveFitEquation& equation);
// Stores a coefficient's start value and bounds in its variable.
void SetCurveFitCoefficient(const TCurveFitEquation& equation, const TFitCoefficientSetting& setting);

// The equation as the fit evaluates it: X's value := x, Y's value := 0, the coefficients' values, and
// the predicted value is minus the residual. The evaluator's error comes back as the message id.
TUserEquation CurveFitEvaluator(const TCurveFitEquation& equation);

}  // namespace qor
