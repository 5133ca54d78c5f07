// Evaluation of the Helmholtz-energy term tables: value and derivatives in one pass.
#include "properties/helmholtz/helmholtz_terms.h"

#include <algorithm>
#include <cmath>

namespace qor::helmholtz {

namespace {

// The integer value of x when it is one in 0..limit, else -1.
int SmallInteger(Extended x, int limit) {
  // Written as a negated range test so that a NaN also ends in -1, before the conversion to int.
  if (!(x >= 0 && x <= limit)) return -1;
  const Extended r = std::nearbyint(x);
  return r == x ? static_cast<int>(r) : -1;
}

// base^exponent as exp(exponent ln base); 0 for a base that is not positive.
inline Extended Power(Extended base, Extended exponent) { return base > 0 ? std::exp(exponent * std::log(base)) : 0; }

// x^n for n >= 0 by repeated squaring.
inline Extended PowerN(Extended x, unsigned n) {
  // For n = 5 the result takes x, skips x^2, then takes x^4, giving x^5; n = 0 returns 1.
  Extended result = 1;
  while (n) {
    if (n & 1) result *= x;
    x *= x;
    n >>= 1;
  }
  return result;
}

// Denominators of the rational exponents taken as integer powers of a root (index 0: the base itself).
constexpr int kRootDenominators[] = {1, 2, 3, 4, 6, 8, 10, 12, 24, 100};
// An index into this list is also the bit in the root masks and the slot in the root arrays. Roots
// addresses indices 1 to 5 directly, so reordering the list means changing Roots too.
constexpr int kRootCount = sizeof(kRootDenominators) / sizeof(kRootDenominators[0]);

// The roots of base flagged in mask, by index of kRootDenominators.
void Roots(Extended base, Extended lnBase, unsigned mask, Extended* roots) {
  roots[0] = base;
  // Indices 1, 3 and 5 are the roots 2, 4 and 8, each the square root of the one before, so a
  // request for one fills the whole chain.
  if (mask & (1u << 1 | 1u << 3 | 1u << 5)) {
    roots[1] = std::sqrt(base);
    roots[3] = std::sqrt(roots[1]);
    roots[5] = std::sqrt(roots[3]);
  }
  // The sixth root is the square root of the cube root, so both are filled together.
  if (mask & (1u << 2 | 1u << 4)) {
    roots[2] = std::cbrt(base);
    roots[4] = std::sqrt(roots[2]);
  }
  // The remaining denominators, from 10 up, need lnBase, which is why the constructor's needsLog
  // tests for a root above 8.
  for (int i = 6; i < kRootCount; ++i)
    if (mask & (1u << i)) roots[i] = std::exp(lnBase / kRootDenominators[i]);
}

}  // namespace

// Sorts an exponent into a table power (root 1), an integer power of a root, or a general power
// (root 0). maxInteger and roots accumulate over the calls, so evaluation fills the powers and
// roots that were asked for.
THelmholtzResidual::TExponent THelmholtzResidual::Prepare(Extended value, int& maxInteger, unsigned& roots) {
  const int k = SmallInteger(value, kMaxTablePower);
  if (k >= 0) {
    maxInteger = std::max(maxInteger, k);
    return {value, k, 1, 0};
  }
  // The smallest fitting denominator wins: 1.25 fails with 1, 2 and 3 and becomes 5 with
  // denominator 4. A negative integer is caught at denominator 1 and keeps its negative k.
  for (int i = 0; i < kRootCount; ++i) {
    const Extended scaled = value * kRootDenominators[i];
    const Extended nearest = std::nearbyint(scaled);
    if (std::fabs(scaled - nearest) <= 1e-9L && std::fabs(nearest) <= 4000) {
      roots |= 1u << i;
      return {value, static_cast<int>(nearest), kRootDenominators[i], i};
    }
  }
  // Root 0 marks an exponent that evaluation computes as exp(value ln base).
  return {value, 0, 0, 0};
}

THelmholtzResidual::THelmholtzResidual(std::span<const TPowerTerm> power, std::span<const TGaussianTerm> gaussian,
                                       std::span<const TNonAnalyticTerm> nonAnalytic,
                                       std::span<const TExpMinusOneTerm> expMinusOne)
    : nonAnalytic_(nonAnalytic), expMinusOne_(expMinusOne) {
  power_.reserve(power.size());
  for (const TPowerTerm& term : power) {
    TPrepared p{term.n, Prepare(term.t, maxT_, tauRoots_), Prepare(term.d, maxD_, deltaRoots_), term.l, term.gamma};
    maxL_ = std::max(maxL_, term.l);
    // One bit per l in use; the bound keeps the shift inside the mask.
    if (term.l > 0 && term.l < 32) usedL_ |= 1u << term.l;
    // Terms that can be read straight from the power tables and expL go to the fast list. k >= 0
    // is tested as well because negative integers also have root 1. gamma has no effect when l is
    // 0.
    if (p.t.root == 1 && p.t.k >= 0 && p.d.root == 1 && p.d.k >= 0 && term.l <= 16 && (term.gamma == 1 || term.l == 0))
      integerPower_.push_back({term.n, term.t, term.d, static_cast<Extended>(term.l), p.t.k, p.d.k, term.l});
    else
      power_.push_back(p);
  }
  for (const TGaussianTerm& term : gaussian)
    gaussian_.push_back({term, Prepare(term.t, maxT_, tauRoots_), Prepare(term.d, maxD_, deltaRoots_)});
  // The prepared exponent is dropped here; the call matters for raising maxT_, so that evaluation
  // can read integer powers of these terms from its tau table.
  for (const TExpMinusOneTerm& term : expMinusOne) Prepare(term.t, maxT_, tauRoots_);
  // the logarithms serve the exponents without a root and the roots computed through exp
  auto needsLog = [](const TExponent& e) { return e.root == 0 || e.root > 8; };
  for (const TPrepared& p : power_) {
    needLnTau_ = needLnTau_ || needsLog(p.t);
    // An l above 16 has no entry in the table of delta powers, so delta^l is then computed from
    // the logarithm.
    needLnDelta_ = needLnDelta_ || needsLog(p.d) || p.l > 16;
  }
  for (const TPreparedGaussian& p : gaussian_) {
    needLnTau_ = needLnTau_ || needsLog(p.t);
    needLnDelta_ = needLnDelta_ || needsLog(p.d);
  }
}

// Chooses a version of the term loop by the flags, so sums nobody wants are left out. PhiDelta
// with PhiDeltaDelta takes SumsDeltaSecond, PhiValue with PhiTau takes SumsFirst, and PhiTauTau
// alone already needs SumsAll.
void THelmholtzResidual::Evaluate(Extended tau, Extended delta, unsigned want, TPhiValues& out) const {
  // the derivatives in delta alone (the pressure, and its slope), the first derivatives (the state
  // relations) or everything; phi_delta is the same sum in each
  if (!(want & (PhiValue | PhiTau | PhiTauTau | PhiDeltaTau))) {
    if (want & PhiDeltaDelta)
      EvaluateTerms<SumsDeltaSecond>(tau, delta, want, out);
    else
      EvaluateTerms<SumsDelta>(tau, delta, want, out);
  } else if (want & (PhiDeltaDelta | PhiTauTau | PhiDeltaTau)) {
    EvaluateTerms<SumsAll>(tau, delta, want, out);
  } else {
    EvaluateTerms<SumsFirst>(tau, delta, want, out);
  }
}

template <THelmholtzResidual::TTermSums Sums>
void THelmholtzResidual::EvaluateTerms(Extended tau, Extended delta, unsigned want, TPhiValues& out) const {
  out = TPhiValues{};

  // Integer powers of delta and tau, their roots, and exp(-delta^l) for each l used (0 once delta^l
  // exceeds 700).
  Extended dp[kMaxTablePower + 1], tp[kMaxTablePower + 1];
  dp[0] = 1;
  for (int k = 1; k <= maxD_; ++k) dp[k] = dp[k - 1] * delta;
  tp[0] = 1;
  if (maxT_ >= 1) tp[1] = tau;
  if (maxT_ >= 2) tp[2] = tau * tau;
  if (maxT_ >= 3) tp[3] = tp[2] * tau;
  if (maxT_ >= 4) tp[4] = tp[2] * tp[2];
  // Steps of four build on the entries set above, for example tp[9] = tp[5] tp[4], which keeps the
  // chain of dependent products short.
  for (int k = 5; k <= maxT_; ++k) tp[k] = tp[k - 4] * tp[4];
  // Must agree with the 16 in the constructor, which decides which terms index these arrays and
  // when ln delta is needed.
  constexpr int kMaxL = 16;
  Extended deltaL[kMaxL + 1], expL[kMaxL + 1];
  {
    Extended power = 1;
    for (int l = 1; l <= std::min(maxL_, kMaxL); ++l) {
      // The running product has to pass through each l, even one that no term uses; just the
      // exponential is skipped for those.
      power *= delta;
      deltaL[l] = power;
      expL[l] = !(usedL_ & (1u << l)) || power > 700 ? 0 : std::exp(-power);
    }
  }
  const Extended lnDelta = needLnDelta_ ? std::log(delta) : 0, lnTau = needLnTau_ ? std::log(tau) : 0;
  const Extended invDelta = 1 / delta, invTau = 1 / tau;
  Extended tauRoots[kRootCount], deltaRoots[kRootCount];
  Roots(tau, lnTau, tauRoots_, tauRoots);
  Roots(delta, lnDelta, deltaRoots_, deltaRoots);
  // The table test comes first, since negative integers share root 1 and must fall through to the
  // reciprocal. An exponent of -0.5 becomes 1 / sqrt(base).
  auto power = [](const TExponent& e, const Extended* table, const Extended* roots, Extended lnBase) -> Extended {
    if (e.root == 1 && e.k >= 0) return table[e.k];
    if (e.root == 0) return std::exp(e.value * lnBase);
    return e.k >= 0 ? PowerN(roots[e.rootIndex], e.k) : 1 / PowerN(roots[e.rootIndex], -e.k);
  };

  // Sums of the scaled derivatives: delta phi_delta, delta^2 phi_deltadelta, tau phi_tau,
  // tau^2 phi_tautau and delta tau phi_deltatau; divided by the powers at the end.
  Extended phi = 0, sD = 0, sDD = 0, sT = 0, sTT = 0, sDT = 0;
  // A term 'base' enters each sum times a plain factor: for n delta^2 tau^3 the factors are kd =
  // 2, kdd = 2, kt = 3, ktt = 6, and 6 for the mixed sum.
  auto add = [&](Extended base, Extended kd, Extended kdd, Extended kt, Extended ktt) {
    // base: the term; kd = delta d(ln term)/d(delta); kdd = delta^2 (d2 term/d delta2)/term;
    // kt and ktt likewise in tau
    sD += base * kd;
    if constexpr (Sums == SumsFirst || Sums == SumsAll) {
      phi += base;
      sT += base * kt;
    }
    if constexpr (Sums == SumsAll || Sums == SumsDeltaSecond) sDD += base * kdd;
    if constexpr (Sums == SumsAll) {
      sTT += base * ktt;
      sDT += base * kd * kt;
    }
  };

  // Entry 0 stands for "no exponential": factor 1 and no contribution to the derivatives, so the
  // fast loop needs no branch on l.
  deltaL[0] = 0;
  expL[0] = 1;
  for (const TIntegerPowerTerm& term : integerPower_) {
    const Extended e = expL[term.li];
    if (e == 0) continue;
    const Extended dl = deltaL[term.li];
    // k is d - l delta^l. For d = 2, l = 1, delta = 1 it is 1 and the second factor is 0 - 1 = -1,
    // matching (2 - 4 delta + delta^2) exp(-delta) at delta = 1.
    const Extended k = term.d - term.l * dl;
    add(term.n * dp[term.di] * tp[term.ti] * e, k, k * (k - 1) - term.l * term.l * dl, term.t, term.t * (term.t - 1));
  }

  for (const TPrepared& term : power_) {
    Extended e = 1, dl = 0;
    if (term.l > 0) {
      if (term.l <= kMaxL && term.gamma == 1) {
        e = expL[term.l];
        dl = deltaL[term.l];
      } else {
        // With gamma folded into dl, the derivative factors below keep the same form as in the
        // integer loop.
        dl = term.gamma * (term.l <= kMaxL ? deltaL[term.l] : std::exp(term.l * lnDelta));  // gamma delta^l
        e = dl > 700 ? 0 : std::exp(-dl);
      }
      if (e == 0) continue;
    }
    const Extended deltaD = power(term.d, dp, deltaRoots, lnDelta);
    const Extended tauT = power(term.t, tp, tauRoots, lnTau);
    const Extended d = term.d.value, t = term.t.value;
    const Extended k = d - term.l * dl;
    add(term.n * deltaD * tauT * e, k, k * (k - 1) - term.l * term.l * dl, t, t * (t - 1));
  }

  for (const TPreparedGaussian& prepared : gaussian_) {
    const TGaussianTerm& term = prepared.term;
    const Extended dd = delta - term.epsilon, dt = tau - term.gamma;
    const Extended argument = term.alpha * dd * dd + term.beta * dt * dt;
    // Beyond this bound the exponential is negligible, so the term is dropped before its powers
    // are computed.
    if (argument > 700) continue;
    const Extended deltaD = power(prepared.d, dp, deltaRoots, lnDelta);
    const Extended tauT = power(prepared.t, tp, tauRoots, lnTau);
    const Extended kd = term.d - 2 * term.alpha * dd * delta;  // delta d(ln term)/d(delta)
    const Extended kt = term.t - 2 * term.beta * dt * tau;     // tau d(ln term)/d(tau)
    // The second factor is kd^2 plus delta^2 times the second derivative of ln term, which is -d -
    // 2 alpha delta^2; tau works the same way.
    add(term.n * deltaD * tauT * std::exp(-argument), kd, kd * kd - term.d - 2 * term.alpha * delta * delta, kt,
        kt * kt - term.t - 2 * term.beta * tau * tau);
  }

  // The scaling is undone here, before the remaining term types, because those add true
  // derivatives directly.
  Extended phiD = sD * invDelta, phiDD = sDD * invDelta * invDelta;
  Extended phiT = sT * invTau, phiTT = sTT * invTau * invTau, phiDT = sDT * invDelta * invTau;

  // n tau^t (exp(-delta^2) - 1)
  if (!expMinusOne_.empty()) {
    const Extended d2 = delta * delta;
    // expm1 keeps the digits of exp(-delta^2) - 1 at small delta, where the subtraction would
    // cancel them.
    const Extended e2 = std::exp(-d2), em1 = std::expm1(-d2);
    for (const TExpMinusOneTerm& term : expMinusOne_) {
      // An integer exponent lies within maxT_ because the constructor prepared these terms as
      // well; others go through Power.
      const int tInt = SmallInteger(term.t, maxT_);
      const Extended nt = term.n * (tInt >= 0 ? tp[tInt] : Power(tau, term.t));
      phi += nt * em1;
      phiD += nt * (-2 * delta * e2);
      phiDD += nt * (4 * d2 - 2) * e2;
      phiT += term.t * invTau * nt * em1;
      phiTT += term.t * (term.t - 1) * invTau * invTau * nt * em1;
      phiDT += term.t * invTau * nt * (-2 * delta * e2);
    }
  }

  // Non-analytic terms n Delta^b delta psi. Neighbouring terms that share a, B, A and beta share the
  // powers of (delta - 1)^2 and Delta.
  const Extended e = delta - 1, q = e * e;  // q = (delta - 1)^2
  const Extended ft = tau - 1;
  const TNonAnalyticTerm* shared = nullptr;
  Extended qTheta = 0, qB = 0, lnBigDelta = 0;
  for (const TNonAnalyticTerm& term : nonAnalytic_) {
    const Extended psiArgument = -term.C * q - term.D * ft * ft;
    const Extended psi = psiArgument < -700 ? 0 : std::exp(psiArgument);
    // Far from delta = 1 and tau = 1 the damping factor is cut to 0, and the costly powers below
    // are skipped.
    if (psi == 0) continue;
    const Extended invBeta = 1 / term.beta;
    // Compares with the last term whose powers were computed. The order of the table thus affects
    // speed, not the result.
    const bool same = shared != nullptr && shared->a == term.a && shared->B == term.B && shared->A == term.A &&
                      shared->beta == term.beta;
    if (!same) {
      // The exponents are lowered by one so that the derivatives can multiply by e or q instead of
      // dividing by them, which would fail at delta = 1. For beta = 0.3 the exponent is 1/0.6 - 1,
      // about 0.667.
      qTheta = Power(q, 1 / term.beta / 2 - 1);  // ((delta - 1)^2)^(1/(2 beta) - 1)
      qB = Power(q, term.a - 1);                 // ((delta - 1)^2)^(a - 1)
    }
    const Extended theta = (1 - tau) + term.A * q * qTheta;  // A ((delta - 1)^2)^(1/(2 beta))
    const Extended Delta = theta * theta + term.B * q * qB;
    if (!same) {
      lnBigDelta = Delta > 0 ? std::log(Delta) : 0;
      shared = &term;
    }
    // Derivatives of theta and Delta in delta (the powers of q vanish at delta = 1).
    const Extended thetaD = term.A * invBeta * e * qTheta;
    const Extended thetaDD = term.A * invBeta * (invBeta - 1) * qTheta;
    const Extended DeltaD = 2 * theta * thetaD + 2 * term.a * term.B * e * qB;
    const Extended DeltaDD = 2 * thetaD * thetaD + 2 * theta * thetaDD + term.B * 2 * term.a * (2 * term.a - 1) * qB;
    // Powers of Delta; Delta^(b-1) and Delta^(b-2) are 0 when Delta is 0.
    const Extended Db = Delta > 0 ? std::exp(term.b * lnBigDelta) : 0;
    // The lower powers come from dividing Db, which saves two exponentials; the test on Delta
    // prevents a division by zero at delta = tau = 1.
    const Extended Db1 = Delta > 0 ? Db / Delta : 0;
    const Extended Db2 = Delta > 0 ? Db1 / Delta : 0;
    const Extended b = term.b;
    const Extended DbD = b * Db1 * DeltaD;
    const Extended DbDD = b * (Db1 * DeltaDD + (b - 1) * Db2 * DeltaD * DeltaD);
    // theta falls by 1 per unit of tau, so Delta has the tau-derivatives -2 theta and 2, which
    // gives this and the next line by the chain rule.
    const Extended DbT = -2 * theta * b * Db1;
    const Extended DbTT = 2 * b * Db1 + 4 * theta * theta * b * (b - 1) * Db2;
    const Extended DbDT = -2 * b * Db1 * thetaD - 2 * theta * b * (b - 1) * Db2 * DeltaD;
    const Extended psiD = -2 * term.C * e * psi;
    const Extended psiDD = (2 * term.C * q - 1) * 2 * term.C * psi;
    const Extended psiT = -2 * term.D * ft * psi;
    const Extended psiTT = (2 * term.D * ft * ft - 1) * 2 * term.D * psi;
    const Extended psiDT = 4 * term.C * term.D * e * ft * psi;
    const Extended n = term.n;
    phi += n * Db * delta * psi;
    // Product rule over the three factors Db, delta and psi; the lines below extend it to the
    // second and mixed derivatives.
    phiD += n * (Db * (psi + delta * psiD) + DbD * delta * psi);
    phiDD += n * (Db * (2 * psiD + delta * psiDD) + 2 * DbD * (psi + delta * psiD) + DbDD * delta * psi);
    phiT += n * delta * (DbT * psi + Db * psiT);
    phiTT += n * delta * (DbTT * psi + 2 * DbT * psiT + Db * psiTT);
    phiDT += n * (Db * (psiT + delta * psiDT) + delta * DbD * psiT + DbT * (psi + delta * psiD) + DbDT * delta * psi);
  }

  // Copies flagged values alone. A sum that the chosen version left out is not flagged, so its
  // incomplete value does not reach the caller.
  if (want & PhiValue) out.phi = phi;
  if (want & PhiDelta) out.delta = phiD;
  if (want & PhiDeltaDelta) out.deltadelta = phiDD;
  if (want & PhiTau) out.tau = phiT;
  if (want & PhiTauTau) out.tautau = phiTT;
  if (want & PhiDeltaTau) out.deltatau = phiDT;
}

void THelmholtzIdeal::Evaluate(Extended tau, Extended delta, unsigned want, TPhiValues& out) const {
  out = TPhiValues{};
  const bool wantPhi = want & PhiValue, wantT = want & PhiTau, wantTT = want & PhiTauTau;
  // The ideal-gas part holds delta as ln delta alone, so these two derivatives need no table and
  // can return before any logarithm is taken.
  if (want & PhiDelta) out.delta = 1 / delta;
  if (want & PhiDeltaDelta) out.deltadelta = -1 / (delta * delta);
  if (!(wantPhi || wantT || wantTT)) return;
  const Extended lnTau = std::log(tau), invTau = 1 / tau;
  // Starts from the derivatives of a1 + a2 tau + a3 ln tau; the loops add to them.
  Extended phi = 0, phiT = a2_ + a3_ * invTau, phiTT = -a3_ * invTau * invTau;
  if (wantPhi) phi = std::log(delta) + a1_ + a2_ * tau + a3_ * lnTau;
  for (const TIdealPowerTerm& term : powers_) {
    const Extended value = term.c * std::exp(term.k * lnTau);
    phi += value;
    phiT += term.k * value * invTau;
    phiTT += term.k * (term.k - 1) * value * invTau * invTau;
  }
  for (const TIdealLogTerm& term : logs_) {
    // E = exp(b tau) and g = e + f E, exactly for the Planck-Einstein form 1 - exp(-theta tau)
    Extended E, g;
    if (term.e == 1 && term.f == -1) {
      // For small b tau, 1 - exp(b tau) would lose its digits; with b tau = -1e-10, expm1 gives g
      // close to 1e-10 at full precision.
      const Extended em1 = std::expm1(term.b * tau);
      E = 1 + em1;
      g = -em1;
    } else {
      E = std::exp(term.b * tau);
      g = term.e + term.f * E;
    }
    if (wantPhi) phi += term.c * std::log(g);
    const Extended slope = term.c * term.f * term.b * E / g;
    phiT += slope;
    // Since g - f E = e, the derivative of E/g is b e E/g^2, so the second derivative is the slope
    // times b e/g.
    if (wantTT) phiTT += slope * term.b * term.e / g;
  }
  if (tauLnTau_ != 0) {
    // The form tau ln tau - tau is chosen so that its derivative is just ln tau and the second one
    // 1/tau.
    phi += tauLnTau_ * (tau * lnTau - tau);
    phiT += tauLnTau_ * lnTau;
    phiTT += tauLnTau_ * invTau;
  }
  if (wantPhi) out.phi = phi;
  if (wantT) out.tau = phiT;
  if (wantTT) out.tautau = phiTT;
}

}  // namespace qor::helmholtz
