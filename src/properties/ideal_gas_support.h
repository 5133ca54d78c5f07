// Helpers shared by the ideal-gas sources (ideal_gas.cpp, ideal_gas_file.cpp, ideal_gas_plot.cpp).
#pragma once

#include <string>

#include "core/extended.h"

namespace qor {

struct TIdealGasFit;

// The power-series fit cp = sum of a_i (T/Scale)^b_i (kJ/kmol-K, Scale > 0) integrated: h(T) in kJ/kmol,
// Scale times the sum of a (T/Scale)^(b+1)/(b+1) (a ln(T/Scale) for b = -1), and s0(T) in kJ/kmol-K, the
// sum of a (T/Scale)^b / b (a ln(T/Scale) for b = 0). Terms with a = 0 are skipped. The user gas files
// and the built-in gases with power-series fits share them.
Extended PowerFitEnthalpy(const TIdealGasFit& fit, Extended t);
Extended PowerFitEntropy(const TIdealGasFit& fit, Extended t);

// Adds the range warning name + message 146 + range text: written into MessageText and passed to
// AddWarning. The callers decide when (check-only flag, pending error).
void AddIdealGasRangeWarning(const std::string& name, const char* rangeText);

// The hyperbolic (Aly-Lee) form cp = A + B ((C/T)/sinh(C/T))^2 + D ((E/T)/cosh(E/T))^2 and its
// integrals H(T) = A T + B C coth(C/T) - D E tanh(E/T) and S(T) (up to a constant), for T > 0.
Extended HyperbolicHeatCapacity(Extended a, Extended b, Extended c, Extended d, Extended e, Extended t);
Extended HyperbolicEnthalpyTerm(Extended a, Extended b, Extended c, Extended d, Extended e, Extended t);
Extended HyperbolicEntropyTerm(Extended a, Extended b, Extended c, Extended d, Extended e, Extended t);

// Releases the master copies of the .IDG gases held by the substance table (LoadedData of kind-1 user
// rows).
void ReleaseIdealGasFileData();

}  // namespace qor
