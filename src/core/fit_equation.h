// What a curve fit of a user equation and the equation's evaluation share: the number of coefficients,
// a coefficient's start value and bounds, the evaluation the fit calls, and the marking of the
// coefficient names in the equation's text. The fit (fitting/curve_fit)
// drives it; the driver compiles the equation and supplies the evaluation (driver/curve_fit_equation).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "core/extended.h"
#include "core/messages.h"

namespace qor {

inline constexpr int MaxFitCoefficients = 10;
using TFitVector = std::array<Extended, MaxFitCoefficients>;

// The Curve Fit dialog's choices, kept for the whole run of the program (not reset by New, not stored
// in problem files).
inline int CurveFitType = 1;  // 1 polynomial, 2 exponential, 3 power, 4 logarithmic, 5 user equation
inline int CurveFitOrder = 1;  // polynomial order 0..6
inline bool CurveFitPlaceEquation = true;
inline bool CurveFitCopyEquation = false;
inline std::string CurveFitEquation;  // the user equation as typed (at most 255 characters)
inline int CurveFitMaxIterations = 100;
inline int CurveFitIterations = 0;  // iterations of the last user-equation fit
inline Extended CurveFitTolerance = 1.0E-4L;

// A coefficient of the user equation: its start value and its bounds (infinite bounds never clamp).
struct TFitCoefficientSetting {
  int Number = 0;  // k of a<k>, 0..9
  Extended Guess = 1;
  Extended Lower = 0;
  Extended Upper = 0;
};

// Evaluates the user equation at x with the coefficient values (by fitted index); sets error to a
// message id when the evaluation fails.
using TUserEquation = std::function<Extended(Extended x, const TFitVector& coefficients, TMessageId& error)>;

// True when the len characters at pos (0-based) of text stand alone: the character before and the one
// after are absent or among the delimiters " */+-=^()".
bool IsTokenAt(const std::string& text, std::size_t pos, std::size_t len);
// Puts "!" after every stand-alone coefficient name a0..a9 (either case) of an equation, so that the
// coefficients stay apart from the problem's own names when the equation compiles.
std::string MarkCoefficients(const std::string& text);

}  // namespace qor
