// The term types of fundamental equations of state in the reduced Helmholtz energy and their evaluator:
// a fluid's ideal-gas and residual parts are coefficient tables of these types, and one pass over a
// table gives the value and the first and second derivatives in tau and delta that are asked for.
//
// Residual terms (tau = Tc/T, delta = rho/rho_r):
//   power        n tau^t delta^d exp(-gamma delta^l)        (l = 0: a polynomial term; t and d real;
//                gamma 1 unless the equation scales its exponential)
//   Gaussian     n tau^t delta^d exp(-alpha (delta - eps)^2 - beta (tau - gamma)^2)
//   non-analytic n Delta^b delta psi, theta = (1 - tau) + A ((delta - 1)^2)^(1/(2 beta)),
//                Delta = theta^2 + B ((delta - 1)^2)^a, psi = exp(-C (delta - 1)^2 - D (tau - 1)^2)
//   exponential-minus-one  n tau^t (exp(-delta^2) - 1)      (the first group of a modified BWR equation
//                written in Helmholtz form)
// Ideal-gas terms: ln delta + a1 + a2 tau + a3 ln tau + sum c tau^k + sum c ln(e + f exp(b tau))
//   + g (tau ln tau - tau). The logarithmic form covers the Planck-Einstein terms c ln(1 - exp(-theta tau))
//   (e = 1, f = -1, b = -theta).
#pragma once

#include <span>
#include <vector>

#include "core/extended.h"

namespace qor::helmholtz {

// Flags of the outputs wanted from an evaluation (the others are left 0).
inline constexpr unsigned PhiValue = 1;
inline constexpr unsigned PhiDelta = 2;
inline constexpr unsigned PhiDeltaDelta = 4;
inline constexpr unsigned PhiTau = 8;
inline constexpr unsigned PhiTauTau = 16;
inline constexpr unsigned PhiDeltaTau = 32;
inline constexpr unsigned PhiAll = 63;

// A part of the reduced Helmholtz energy with its derivatives.
struct TPhiValues {
  Extended phi = 0, delta = 0, deltadelta = 0, tau = 0, tautau = 0, deltatau = 0;
};

struct TPowerTerm {
  Extended n, t, d;
  int l;
  Extended gamma = 1;
};
struct TGaussianTerm {
  Extended n, t, d, alpha, beta, gamma, epsilon;
};
struct TNonAnalyticTerm {
  Extended n, a, b, beta, A, B, C, D;
};
struct TExpMinusOneTerm {
  Extended n, t;
};

// A residual part: its term tables, prepared once for evaluation. The tables must outlive the object
// (they are constant data of the fluid).
class THelmholtzResidual {
 public:
  THelmholtzResidual(std::span<const TPowerTerm> power, std::span<const TGaussianTerm> gaussian = {},
                     std::span<const TNonAnalyticTerm> nonAnalytic = {},
                     std::span<const TExpMinusOneTerm> expMinusOne = {});
  // The values wanted (flags above) at (tau, delta); delta > 0 and tau > 0.
  void Evaluate(Extended tau, Extended delta, unsigned want, TPhiValues& out) const;

 private:
  static constexpr int kMaxTablePower = 64;
  // An exponent of tau or delta: an integer power from the table (k >= 0, root 1), or k-th power of the
  // root-th root (a rational exponent), or, with root 0, exp(value ln base).
  struct TExponent {
    Extended value;
    int k, root, rootIndex;
  };
  struct TPrepared {
    Extended n;
    TExponent t, d;
    int l;
    Extended gamma;
  };
  struct TPreparedGaussian {
    TGaussianTerm term;
    TExponent t, d;
  };
  static TExponent Prepare(Extended value, int& maxInteger, unsigned& roots);
  // The sums an evaluation accumulates: the value with the first derivatives, everything, the first
  // derivative in delta alone (the pressure), or the first and second derivatives in delta alone (the
  // pressure and its slope on an isotherm).
  enum TTermSums { SumsFirst, SumsAll, SumsDelta, SumsDeltaSecond };
  template <TTermSums Sums>
  void EvaluateTerms(Extended tau, Extended delta, unsigned want, TPhiValues& out) const;
  // Power terms whose exponents d and t are table integers, and the others.
  struct TIntegerPowerTerm {
    Extended n, t, d, l;  // l as a number
    int ti, di, li;
  };
  std::vector<TIntegerPowerTerm> integerPower_;
  std::vector<TPrepared> power_;
  std::vector<TPreparedGaussian> gaussian_;
  unsigned tauRoots_ = 0, deltaRoots_ = 0;  // bit r: the r-th root of tau (delta) is needed
  unsigned usedL_ = 0;                      // bit l: exp(-delta^l) is needed
  bool needLnTau_ = false, needLnDelta_ = false;
  std::span<const TNonAnalyticTerm> nonAnalytic_;
  std::span<const TExpMinusOneTerm> expMinusOne_;
  int maxD_ = 0, maxT_ = 0, maxL_ = 0;
};

struct TIdealPowerTerm {  // c tau^k
  Extended c, k;
};
struct TIdealLogTerm {  // c ln(e + f exp(b tau))
  Extended c, e, f, b;
};
// A Planck-Einstein term c ln(1 - exp(-theta tau)).
constexpr TIdealLogTerm PlanckEinstein(Extended c, Extended theta) { return {c, 1, -1, -theta}; }

class THelmholtzIdeal {
 public:
  THelmholtzIdeal(Extended a1, Extended a2, Extended a3, std::span<const TIdealPowerTerm> powers = {},
                  std::span<const TIdealLogTerm> logs = {}, Extended tauLnTau = 0)
      : a1_(a1), a2_(a2), a3_(a3), powers_(powers), logs_(logs), tauLnTau_(tauLnTau) {}
  void Evaluate(Extended tau, Extended delta, unsigned want, TPhiValues& out) const;

 private:
  Extended a1_, a2_, a3_;
  std::span<const TIdealPowerTerm> powers_;
  std::span<const TIdealLogTerm> logs_;
  Extended tauLnTau_;
};

}  // namespace qor::helmholtz
