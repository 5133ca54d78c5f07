// The state solver of the Helmholtz family: from any pair of T, P, h, u, s, v and x to the full state.
// SolveState checks and converts the call's inputs, reuses the cached state when it can and stores the
// result in HelmholtzState; SolvePair dispatches to one procedure per pair, all in internal units.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/error_state.h"
#include "core/number_text.h"
#include "core/range_text.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/program_settings.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/helmholtz/helmholtz_support.h"
#include "properties/saturated_roots.h"
#include "properties/state_pair.h"

namespace qor {

using namespace helmholtz;

void SetNoConvergence(int kindA, Extended valueA, int kindB, Extended valueB) {
  SetError(msg::ThermodynamicFunctionCallNotConverge, KindLetter(kindA), ValueWithUnits(kindA, valueA), KindLetter(kindB), ValueWithUnits(kindB, valueB));
}

namespace {

constexpr int T_ = HelmholtzKindT, P_ = HelmholtzKindP, H_ = HelmholtzKindH, U_ = HelmholtzKindU, S_ = HelmholtzKindS,
              V_ = HelmholtzKindV, X_ = HelmholtzKindX;

// Residual tolerance of the secant iterations (in the unit of the residual).
constexpr Extended kSecantTolerance = 1e-7L;
// Stand-in residual of a trial point that is not evaluated: worse than any real residual.
constexpr Extended kNotEvaluated = 1e300L;

// Mixes the two saturated ends at quality x into w (T, v, u, s mixed; h = u + P v with the given P).
void MixEnds(const THelmholtzWork& liquid, const THelmholtzWork& vapour, Extended x, Extended P, Extended T,
             THelmholtzWork& w) {
  w.T = T;
  w.P = P;
  w.x = x;
  w.v = (1 - x) * liquid.v + x * vapour.v;
  w.u = (1 - x) * liquid.u + x * vapour.u;
  w.s = (1 - x) * liquid.s + x * vapour.s;
  w.h = w.u + P * w.v;
}

// Mixes the two saturated ends at quality x into w with h mixed and u = h - P v.
void MixEndsByEnthalpy(const THelmholtzWork& liquid, const THelmholtzWork& vapour, Extended x, Extended P, Extended T,
                       THelmholtzWork& w) {
  w.T = T;
  w.P = P;
  w.x = x;
  w.h = (1 - x) * liquid.h + x * vapour.h;
  w.s = (1 - x) * liquid.s + x * vapour.s;
  w.v = (1 - x) * liquid.v + x * vapour.v;
  w.u = w.h - P * w.v;
}

// Mixes the saturated ends at quality x into w where the caloric property `kind` is given: that one is
// the target itself, the other of h/u from h = u + P v, s (or u for an entropy target) mixed.
void MixEndsAtCaloric(const THelmholtzWork& liquid, const THelmholtzWork& vapour, int kind, Extended target,
                      Extended x, Extended P, Extended T, THelmholtzWork& w) {
  w.T = T;
  w.P = P;
  w.x = x;
  w.v = (1 - x) * liquid.v + x * vapour.v;
  if (kind == H_) {
    w.h = target;
    w.s = (1 - x) * liquid.s + x * vapour.s;
    w.u = w.h - P * w.v;
  } else if (kind == U_) {
    w.u = target;
    w.s = (1 - x) * liquid.s + x * vapour.s;
    w.h = w.u + P * w.v;
  } else {
    w.s = target;
    w.u = (1 - x) * liquid.u + x * vapour.u;
    w.h = w.u + P * w.v;
  }
}

// The common secant scheme of the pair procedures. residual(z, r) evaluates the residual at z and
// returns false when z is not to be evaluated; bound(z, previous, counter) moves a new estimate into
// the allowed range before it is evaluated. Returns the step counter; z1 holds the last estimate.
template <typename Residual, typename Bound>
int CommonSecant(Extended z0, Extended z1, Residual residual, Bound bound) {
  Extended r0 = 0, r1 = 0;
  if (!residual(z0, r0)) r0 = kNotEvaluated;
  if (HasError()) return 0;
  if (!residual(z1, r1)) r1 = kNotEvaluated;
  SecantState state;
  state.XPrev = z0;
  state.FPrev = r0;
  int counter = 0;
  do {
    ++counter;
    SecantStep(counter, z1, r1, state);
    if (HasError()) break;
    z0 = state.XPrev;
    r0 = state.FPrev;
    bound(z1, z0, counter);
    bool evaluated = residual(z1, r1);
    if (!evaluated) r1 = kNotEvaluated;
    for (int halving = 1; halving < 20 && NoError() && !(std::fabs(r1) <= std::fabs(r0)); ++halving) {
      z1 = z0 + (z1 - z0) / 2;
      evaluated = residual(z1, r1);
      if (!evaluated) r1 = kNotEvaluated;
    }
    if (!evaluated && NoError()) {
      // still outside after the halvings: halfway between the previous point and 0
      z1 = z0 / 2;
      if (!residual(z1, r1)) r1 = kNotEvaluated;
    }
  } while (!(std::fabs(r1) < kSecantTolerance || counter > 50 || HasError()));
  return counter;
}

}  // namespace

// ---- SolveState ----

void THelmholtzFluid::SolveState(int count, int dependent, int ind1, int ind2, Extended value1, Extended value2) {
  const std::int32_t remembered = ErrorNumber;
  ErrorNumber = 0;
  SolveStateSteps(count, dependent, ind1, ind2, value1, value2, remembered);
  // a failed call leaves no state behind that a later call could take for its own
  if (HasError()) HelmholtzState.fill(999);
}

void THelmholtzFluid::SolveStateSteps(int count, int dependent, int ind1, int ind2, Extended value1, Extended value2,
                                      std::int32_t remembered) {
  if (!CheckStatePair(count, dependent, ind1, ind2)) return;
  if (CheckOnly) return;

  int k1 = ind1, k2 = ind2;
  Extended v1 = value1, v2 = value2;
  if (k1 > k2) {
    std::swap(k1, k2);
    std::swap(v1, v2);
  }

  // The cached state, unless the pair is T and P: only for the same inputs (a state a little beside it is
  // another state). A T-h, T-u or T-s pair may name two states, which its solve refuses: the state of
  // another pair with these values is no answer to it.
  const bool pairTP = k1 == T_ && k2 == P_;
  const bool pairTCaloric = k1 == T_ && (k2 == H_ || k2 == U_ || k2 == S_);
  if (!pairTP && HelmholtzState[10] == FluidRow && v1 == HelmholtzState[k1] && v2 == HelmholtzState[k2] &&
      HelmholtzState[11] == ReferenceOption() && (!pairTCaloric || HelmholtzState[HelmholtzStatePair] == k1 * 10 + k2)) {
    ErrorNumber = remembered;
    return;
  }

  const int reference = ReferenceOption();
  const TLastAnswer& last = LastAnswer;
  if (last.valid && last.k1 == k1 && last.k2 == k2 && last.user1 == v1 && last.user2 == v2 && last.row == FluidRow &&
      last.reference == reference && last.skipRangeCheck == SkipRangeCheck && last.convert == ConvertPropertyUnits &&
      last.units == UnitSettings && last.enthalpyOffset == EnthalpyOffset() && last.entropyOffset == EntropyOffset() &&
      last.Mw == Mw) {
    // the inputs convert to LastSolve's, which passed the range check, and its state to this answer
    if (!SkipRangeCheck && !InputsInRange(k1, last.v1, k2, last.v2)) return;
    for (int kind = T_; kind <= X_; ++kind) HelmholtzState[kind] = last.out[kind];
    HelmholtzState[HelmholtzStatePair] = k1 * 10 + k2;
    HelmholtzState[10] = FluidRow;
    HelmholtzState[11] = reference;
    return;
  }

  const Extended user1 = v1, user2 = v2;
  InputToInternal(k1, v1);
  InputToInternal(k2, v2);

  if (!SkipRangeCheck && !InputsInRange(k1, v1, k2, v2)) return;

  THelmholtzWork w;
  bool answeredByLastSolve = false;
  if (LastSolve.valid && LastSolve.k1 == k1 && LastSolve.k2 == k2 && LastSolve.v1 == v1 && LastSolve.v2 == v2 &&
      LastSolve.row == FluidRow && LastSolve.reference == reference && LastSolve.skipRangeCheck == SkipRangeCheck) {
    // the same inputs as the last successful solve of this object: the same state, without iterating
    w = LastSolve.w;
    answeredByLastSolve = true;
  } else {
    // LastSolve keeps the previous state while this one is solved: it maps its own inputs to its state
    // (a failed solve leaves it as it was) and gives the Newton steps of the P-caloric solves their start.
    SolvePair(k1, v1, k2, v2, user1, user2, w);
    if (NoError()) {
      const Extended values[7] = {w.T, w.P, w.h, w.u, w.s, w.v, w.x};
      bool finite = true;
      for (Extended value : values) finite = finite && Finite(value);
      if (!finite) SetNoConvergence(k1, user1, k2, user2);
    }
    // A state solved from other properties than T and P must lie inside the equation's limits as well:
    // the secants run the equation far beyond them without complaint.
    if (NoError() && !SkipRangeCheck && !pairTP) StateInRange(w, k1, v1, k2, v2);
    if (NoError()) AgreesWithJoinedLine(w);
    if (HasError()) return;
    // only a clean solve is kept: a call that raised anything solves again and raises it again
    if (ErrorNumber == 0) LastSolve = TLastSolve{true, k1, k2, v1, v2, FluidRow, reference, SkipRangeCheck, w};
  }
  std::array<Extended, 8> out = {0, w.T, w.P, w.h, w.u, w.s, w.v, w.x};
  for (int kind = T_; kind <= V_; ++kind) InternalToUser(kind, out[static_cast<std::size_t>(kind)]);
  for (int kind = T_; kind <= X_; ++kind) HelmholtzState[kind] = out[static_cast<std::size_t>(kind)];
  HelmholtzState[HelmholtzStatePair] = k1 * 10 + k2;
  HelmholtzState[10] = FluidRow;
  HelmholtzState[11] = ReferenceOption();
  // kept once the call is repeated: a call made once pays nothing for it
  if (answeredByLastSolve && ErrorNumber == 0) {
    LastAnswer = TLastAnswer{true,         k1,           k2,        user1,     user2,
                             v1,           v2,           FluidRow,  reference, SkipRangeCheck,
                             ConvertPropertyUnits, UnitSettings, EnthalpyOffset(), EntropyOffset(), Mw,
                             out};
  }
}

bool THelmholtzFluid::StateInRange(const THelmholtzWork& w, int k1, Extended v1, int k2, Extended v2) {
  // A state on a limit (the T-P state at TMax given back by its P and h, or at PMax by its T and h) is
  // solved onto it only to the solve's tolerance: within 1E-7 of a limit the state counts as on it.
  constexpr Extended band = 1e-7L;
  // The two-phase states lie on the saturation line, below Tc and PMax; the line's ancillary equations
  // carry on below the fluid's lowest temperature, where a state is no state of the fluid. A pair with the
  // quality keeps the line's state there where the line holds the value nowhere else (an equation system
  // iterating through the call from a guess off the line goes on from it).
  if (w.x >= 0 && w.x <= 1)
    return k2 == X_ || w.T >= TMin * (1 - band) || InputsInRange(T_, w.T, P_, std::min(w.P, PMax));
  Extended T = w.T, P = w.P;
  if (T > TMax && T <= TMax * (1 + band)) T = TMax;
  if (T < TMin && T >= TMin * (1 - band)) T = TMin;
  if (P > PMax && P <= PMax * (1 + band)) P = PMax;
  // The secants of T with h, u or s (P with h, u or s) stop once the property meets its target to
  // 1E-7; in a stiff liquid that leaves the pressure (the temperature) up to some 1E-6 of it beyond the
  // limit the state came from. Such a state counts as on the limit when the T-P state there meets the
  // target to the same tolerance: the secant could as well have stopped on it.
  const bool caloric = k2 == H_ || k2 == U_ || k2 == S_;
  if (caloric && k1 == T_ && P > PMax && OnLimit(v1, PMax, k2, v2)) P = PMax;
  if (caloric && k1 == P_ && T > TMax && OnLimit(TMax, v1, k2, v2)) T = TMax;
  if (caloric && k1 == P_ && T < TMin && OnLimit(TMin, v1, k2, v2)) T = TMin;
  return InputsInRange(T_, T, P_, P);
}

bool THelmholtzFluid::AgreesWithJoinedLine(const THelmholtzWork& w) {
  if (w.x >= 0 && w.x <= 1) return true;
  if (PseudoPure || !EquationSaturationEnabled || !(w.T < Tc) || !(w.v > 0)) return true;
  const TSaturationJoin& join = SaturationJoin();
  if (!join.joined || !(w.T > join.T)) return true;
  TEquationSaturation sat;
  JoinedSaturation(join, w.T, sat);
  // within the rounding of the join's densities the state counts as on the line
  constexpr Extended rounding = 1E-9L;
  const bool vapourSide = w.P < sat.P;
  const bool agrees = vapourSide ? w.v * sat.rhoV >= 1 - rounding : w.v * sat.rhoL <= 1 + rounding;
  if (agrees) return true;
  // the equation's pressures at the joined saturated densities bound the pressures whose states lie
  // inside the line (the equation's isotherm rises through them where it has no loop there)
  const Extended tau = Tc / w.T;
  Extended atVapour = std::min(PressureAt(tau, sat.rhoV * vc), sat.P);
  Extended atLiquid = std::max(PressureAt(tau, sat.rhoL * vc), sat.P);
  // Where the isotherm still loops there (the equation's own two-phase region reaches past the joined
  // line), the T-P state is not the one at that density: the end on the state's side is then the nearest
  // pressure whose T-P state lies on its side, found by T-P solves stepping away from the state's pressure.
  if (vapourSide ? !(atVapour < w.P) : !(atLiquid > w.P)) {
    const auto onItsSide = [&](Extended p) {
      const std::int32_t saved = ErrorNumber;
      ErrorNumber = 0;
      THelmholtzWork t;
      SolveTP(w.T, p, t);
      const bool ok = NoError() && t.v > 0 &&
                      (vapourSide ? p < sat.P && t.v * sat.rhoV >= 1 - rounding
                                  : p > sat.P && t.v * sat.rhoL <= 1 + rounding);
      ErrorNumber = saved;
      return ok;
    };
    const Extended direction = vapourSide ? -1 : 1;
    Extended inside = w.P, outside = w.P, step = std::max(std::fabs(w.P - sat.P), w.P * 1E-12L);
    bool found = false;
    for (int k = 0; k < 80 && !found; ++k, step *= 2) {
      const Extended p = w.P + direction * step;
      if (!(p > 0)) break;
      outside = p;
      if (onItsSide(p)) found = true;
      else inside = p;
    }
    if (found) {
      for (int k = 0; k < 80; ++k) {
        const Extended middle = (inside + outside) / 2;
        if (!(middle != inside && middle != outside)) break;
        (onItsSide(middle) ? outside : inside) = middle;
      }
    } else {
      outside = vapourSide ? 0 : w.P * 2;
    }
    (vapourSide ? atVapour : atLiquid) = outside;
  }
  // the ends with enough digits to show the state's pressure between them
  const int savedDigits = AutoFormatDigits;
  std::string low, high;
  for (int digits = 6; digits <= 21; ++digits) {
    AutoFormatDigits = digits;
    const TNumberFormat f = AutomaticFormat(digits);
    low = FormatNumber(f, atVapour);
    high = FormatNumber(f, atLiquid);
    Extended shownLow = 0, shownHigh = 0;
    if (StrToRealOK(low, shownLow) && StrToRealOK(high, shownHigh) && shownLow < w.P && shownHigh > w.P) break;
  }
  AutoFormatDigits = 10;
  const std::string temperature = FormatNumber(AutomaticFormat(10), w.T);
  AutoFormatDigits = savedDigits;
  SetError(msg::PressureOutRangeAllowable, "P [kPa] <= " + low + " or P [kPa] >= " + high + " at T = " +
                                               temperature + " K next to the critical point");
  if (HelpContext > 0) MessageHelpContext = HelpContext;
  return false;
}

bool THelmholtzFluid::OnLimit(Extended T, Extended P, int kind, Extended target) {
  const std::int32_t saved = ErrorNumber;
  THelmholtzWork limit;
  SolveTP(T, P, limit);
  const bool on = NoError() && std::fabs(limit.Of(kind) - target) < kSecantTolerance;
  ErrorNumber = saved;
  return on;
}

bool THelmholtzFluid::InputsInRange(int k1, Extended v1, int k2, Extended v2) {
  const Extended values[2] = {v1, v2};
  const int kinds[2] = {k1, k2};
  for (int i = 0; i < 2; ++i) {
    const Extended value = values[i];
    switch (kinds[i]) {
      case T_:
        if (!(value >= TMin && value <= TMax)) {
          const TNumberFormat f = AutomaticFormat(4);
          SetError(msg::TemperatureOutRangeAllowable, FormatNumber(f, TMin) + " < T [K] < " + FormatNumber(f, TMax), OutsideRangeText(value, TMin, TMax, 4) + " K",
                   "");
          if (HelpContext > 0) MessageHelpContext = HelpContext;
          return false;
        }
        break;
      case P_:
        // the lowest pressure holds to the rounding of a unit conversion (1E-9 MPa is 1E-6 kPa)
        if (!(value >= 1e-6L * (1 - 1e-12L) && value <= PMax)) {
          // a positive pressure below the lowest one the solve takes is told that lowest pressure
          const std::string low = value > 0 && value < 1e-6L ? FormatNumber(AutomaticFormat(4), 1e-6L) + " <= " : "0 < ";
          SetError(msg::PressureOutRangeAllowable, low + "P [kPa] < " + FormatNumber(AutomaticFormat(4), PMax));
          if (HelpContext > 0) MessageHelpContext = HelpContext;
          return false;
        }
        break;
      case X_:
        if (!(value >= 0 && value <= 1)) {
          SetError(msg::QualityBetween);
          return false;
        }
        break;
      default:
        break;
    }
  }
  return true;
}

void THelmholtzFluid::SolvePair(int k1, Extended v1, int k2, Extended v2, Extended user1, Extended user2,
                                THelmholtzWork& w) {
  TSolveInputs in;
  in.k1 = k1;
  in.k2 = k2;
  in.user1 = user1;
  in.user2 = user2;
  switch (k1 * 10 + k2) {
    case 12: {
      SolveTP(v1, v2, w);
      if (ErrorNumber == msg::ThermodynamicFunctionCallNotConverge) SetNoConvergence(T_, user1, P_, user2);
      break;
    }
    case 13:
    case 14:
    case 15:
      SolveTCaloric(k2, v1, v2, in, w);
      // Along an isotherm h and u fall from their ideal-gas values to a minimum and rise again at high
      // density, and s rises with density where the liquid contracts on heating: the pair may name a
      // second state, at a pressure the solve never visited. One of them is never answered in silence.
      // Where the secant did not converge, the isotherm's only state with the value is taken from its
      // scan (a compressed liquid near the upper pressure).
      if (NoError() || ErrorNumber == msg::ThermodynamicFunctionCallNotConverge) {
        const int states = StatesWithValue(k2, v1, v2);
        if (states > 1) {
          SetError(msg::StateNotDeterminedCompressed, KindLetter(T_), ValueWithUnits(T_, user1), KindLetter(k2),
                   ValueWithUnits(k2, user2));
        } else if (HasError() && states == 1) {
          const std::int32_t failed = ErrorNumber;
          if (OnlyStateOnIsotherm(k2, v1, v2, w))
            ErrorNumber = 0;
          else
            ErrorNumber = failed;
        }
      }
      break;
    case 16:
      SolveTV(v1, v2, w);
      break;
    case 17:
      SolveTX(v1, v2, w);
      break;
    case 23:
    case 24:
    case 25:
      SolvePCaloric(k2, v1, v2, in, w);
      break;
    case 26:
      SolvePV(v1, v2, in, w);
      break;
    case 27:
      SolvePX(v1, v2, w);
      break;
    case 34:
      SetError(msg::EnthalpyInternalEnergyNot);
      break;
    case 35:
    case 45:
      SolveCaloricS(k1, v1, v2, in, w);
      break;
    case 36:
    case 46:
    case 56:
      SolveCaloricV(k1, v1, v2, in, w);
      break;
    case 37:
    case 47:
    case 57:
    case 67:
      SolvePropertyX(k1, v1, v2, in, w);
      break;
    default:
      SetError(msg::ImproperPropertyIndicatorEncountered);
      break;
  }
}

// ---- T and P ----

bool THelmholtzFluid::DensitySecant(Extended T, Extended P, Extended& v) {
  Extended tau = Tc / T;
  if (tau == 1) tau = 0.999999L;
  const Extended R = SpecificGasConstant();
  auto residual = [&](Extended delta) {
    const Extended rho = delta / vc;
    return rho * R * T * (1 + delta * dPhiRdDelta(tau, delta)) - P;
  };
  Extended delta0 = vc / v;
  Extended r0 = residual(delta0);
  Extended delta1 = 0.98L * delta0;
  Extended r1 = residual(delta1);
  int counter = 0;
  do {
    ++counter;
    if (r1 == r0) {
      SetError(msg::AppearsPSaturationPressure);
      break;
    }
    Extended step = r1 / (r1 - r0) * (delta1 - delta0);
    Extended deltaNew = delta1 - step;
    for (int j = 0; deltaNew < 0 && j < 20; ++j) {
      step /= 2;
      deltaNew = delta1 - step;
    }
    if (!(deltaNew > 0)) {
      v = 0.7L * R * T / P;
      deltaNew = vc / v;
    }
    v = vc / deltaNew;
    const Extended current = delta1;
    delta0 = delta1;
    r0 = r1;
    delta1 = deltaNew;
    if (deltaNew > 0)
      r1 = residual(deltaNew);
    else
      RateLimitedBeep();
    if (std::fabs(r1) > std::fabs(r0) || deltaNew < 0 || !Finite(r1)) {
      Extended divisor = 1;
      for (int j = 1; j <= 12; ++j) {
        divisor *= 2;
        deltaNew = current - step / divisor;
        if (deltaNew > 0) {
          delta1 = deltaNew;
          v = vc / deltaNew;
          r1 = residual(deltaNew);
          if (std::fabs(r1) < std::fabs(r0)) break;
        }
      }
    }
  } while (!(std::fabs(r1) < kSecantTolerance || counter > 50 || HasError()));
  return counter < 50 && NoError() && Finite(v) && v > 0;
}

void THelmholtzFluid::SolveTP(Extended T, Extended P, THelmholtzWork& w) {
  if (T <= 0) {
    SetError(msg::AbsoluteTemperatureSuppliedProperty);
    return;
  }
  if (P <= 0) {
    SetError(msg::AbsolutePressureSuppliedProperty);
    return;
  }
  const Extended R = SpecificGasConstant();
  Extended g = 0.91L;
  if (P / Pc > 10) g = 1 + 0.1L * std::exp(-0.36L * T / Tc) * (P / Pc - 10);
  Extended Psat = 0;
  if (T < Tc) {
    Psat = SaturationPressure(T, 1);
    if (std::fabs(P - Psat) < 1e-7L) {
      SetError(msg::AppearsPSaturationPressure);
      return;
    }
    if (PseudoPure) {
      // Between the dew and the bubble pressure a pseudo-pure fluid is two-phase, its quality linear in
      // the pressure between the two (0 at the bubble pressure, 1 at the dew pressure).
      const Extended Pbubble = BubblePressure(T);
      if (Pbubble > Psat && P > Psat && P < Pbubble) {
        SolveTX(T, (Pbubble - P) / (Pbubble - Psat), w);
        if (NoError()) w.P = P;
        return;
      }
    }
  }
  if (NewtonDensities && NewtonDensity(T, P, Psat, w)) {
    ++NewtonDensityCount;
    // as after the secant's first try
    w.x = T < Tc && P < Pc && P > Psat ? QualityLiquid : QualityVapour;
    return;
  }
  Extended v = g * R * T / P;
  if (T < Tc && P > Psat) {
    // from the ancillary liquid density, which depends on T alone
    Extended rhoL, rhoV;
    AncillaryDensities(T, rhoL, rhoV);
    v = 1 / (rhoL > 0 && Finite(rhoL) ? rhoL : SaturatedDensity(0, T));
  }
  bool ok = DensitySecant(T, P, v);
  bool retried = false;
  // retries from smaller multiples of the ideal-gas volume: 0.9, 0.8, ..., 0.4
  for (int tenths = 9; !ok && tenths >= 4; --tenths) {
    ErrorNumber = 0;
    retried = true;
    v = tenths / Extended(10) * R * T / P;
    ok = DensitySecant(T, P, v);
  }
  if (!ok) {
    // the caller names the inputs in the user's units
    Extended userT = T, userP = P;
    InternalToUser(T_, userT);
    InternalToUser(P_, userP);
    SetNoConvergence(T_, userT, P_, userP);
    return;
  }
  EvaluateState(Tc / T, vc / v, w);
  if (T < Tc && !(std::fabs(w.P - P) < kSecantTolerance)) {
    // The density found has the pressure P but lies inside the equation's own saturated volumes: a root
    // of the equation's loop between its spinodals, which the two-phase rule evaluates as a mixture. The
    // state of the side is the root on its branch: solved again from just beyond the equation's end on
    // that side (the liquid from a density above its end, the vapour from one below); where that branch
    // has no such state, the density found is the one state there is, evaluated at its own density.
    const std::int32_t saved = ErrorNumber;
    const bool liquidSide = P > Psat;
    const Extended end = EquationSaturatedDensity(liquidSide ? 0 : 1, T);
    Extended vBranch = 1 / (liquidSide ? 1.02L * end : 0.98L * end);
    THelmholtzWork branch;
    if (DensitySecant(T, P, vBranch)) EvaluateState(Tc / T, vc / vBranch, branch);
    if (NoError() && std::fabs(branch.P - P) < kSecantTolerance) {
      w = branch;
      v = vBranch;
    } else {
      SinglePhaseAt(Tc / T, vc / v, w);
    }
    ErrorNumber = saved;
  }
  w.P = P;
  w.x = QualityVapour;
  if (!retried) {
    if (T < Tc && P < Pc && P > Psat) w.x = QualityLiquid;
  } else if (T < Tc && P < Pc && v < 1 / SaturatedDensity(1, T)) {
    w.x = QualityLiquid;
  }
}

bool THelmholtzFluid::NewtonDensity(Extended T, Extended P, Extended Psat, THelmholtzWork& w) {
  const Extended tau = Tc / T;
  // At Tc itself the secant solves at a nudged tau that the state evaluation does not use; an error set
  // before the solve makes the secant's first try fail: both stay with the secant.
  if (tau == 1 || HasError()) return false;
  // The start depends on T and P alone, so that the same inputs give the same state bit for bit whatever
  // the object solved before: the ancillary liquid density where the secant starts from the liquid
  // (below Tc above the dew pressure), the ideal-gas density everywhere else.
  Extended rho = P / (SpecificGasConstant() * T);
  if (T < Tc && P > Psat) {
    Extended rhoL, rhoV;
    AncillaryDensities(T, rhoL, rhoV);
    rho = rhoL > 0 && Finite(rhoL) ? rhoL : SaturatedDensity(0, T);
  }
  // Newton steps on the isotherm, in the form in which it is closest to a straight line: far from P
  // where the pressure grows about in proportion to the density (d ln P / d ln rho below 4, a gas), a
  // step in ln rho on ln P (one step for an ideal gas), at most a factor 4; far above P on a stiff
  // isotherm, where a compressed liquid's pressure grows about exponentially, a step in rho on ln P;
  // otherwise, and within 1 % of P, a plain step in rho. A step keeps the density between a quarter and
  // four times the current one; a point without a positive slope, or a step outside the densities known
  // to lie below and above the root, is replaced by a bisection of that bracket (or a fourfold density
  // while no point lies above).
  constexpr Extended maxLogStep = 1.3862943611198906188L;  // ln 4
  Extended lo = 0, hi = std::numeric_limits<Extended>::infinity();
  Extended previousStep = 0;  // the relative size of the last full Newton step (0: none)
  bool converged = false;
  for (int step = 0; step < 40 && !converged; ++step) {
    Extended p = 0, slope = 0;
    if (!(rho > 0 && Finite(rho)) || !PressureSlopeAt(tau, rho * vc, p, slope) || !Finite(p) || !Finite(slope))
      return false;
    if (p < P)
      lo = std::max(lo, rho);
    else
      hi = std::min(hi, rho);
    Extended next = std::numeric_limits<Extended>::quiet_NaN();
    if (slope > 0) {
      Extended relative;  // the step as a share of rho (of ln rho for the first form)
      const bool far = std::fabs(p - P) > 0.01L * P;
      const Extended elasticity = p > 0 ? rho * slope / p : 0;  // d ln P / d ln rho
      const bool logarithmic = far && p > 0 && elasticity < 4;  // the step in ln rho
      if (logarithmic || (far && p > P))
        relative = -std::log(p / P) / elasticity;
      else
        relative = -(p - P) / (slope * rho);
      const Extended bounded =
          logarithmic ? std::clamp(relative, -maxLogStep, maxLogStep) : std::clamp(relative, -0.75L, 3.0L);
      next = logarithmic ? rho * std::exp(bounded) : rho * (1 + bounded);
      // The steps converge quadratically, each about K times the square of the one before: a step below
      // 1E-10, or one whose square times that K (from the last two full steps) lies below 1E-15, leaves
      // an error near the rounding.
      const Extended size = std::fabs(relative);
      converged = size <= 1e-10L ||
                  (size <= 1e-4L && previousStep > 0 && size / (previousStep * previousStep) * size * size <= 1e-15L);
      previousStep = bounded == relative ? size : 0;
    }
    if (!converged && !(next > lo && next < hi)) {
      next = std::isfinite(hi) ? (lo > 0 ? std::sqrt(lo * hi) : hi / 2) : 4 * rho;
      previousStep = 0;
    }
    rho = next;
  }
  if (!converged || !(rho > 0 && Finite(rho))) return false;
  // A step of 1E-10 in the density leaves the pressure of a stiff liquid at a low pressure (a cold liquid
  // at some 1E-2 kPa) off by parts in 1E7 of it: plain Newton steps on P itself take it to the rounding.
  {
    Extended p = 0, slope = 0;
    if (PressureSlopeAt(tau, rho * vc, p, slope) && Finite(p)) {
      for (int polish = 0; polish < 4 && p != P && slope > 0; ++polish) {
        const Extended next = rho - (p - P) / slope;
        Extended pn = 0, sn = 0;
        if (!(next > 0) || !PressureSlopeAt(tau, next * vc, pn, sn) || !Finite(pn) || !(std::fabs(pn - P) < std::fabs(p - P)))
          break;
        rho = next, p = pn, slope = sn;
      }
    }
  }
  // Acceptance: the state's own pressure, from the evaluation that builds the state, must meet the input
  // within the secant's stop criterion (1E-7 kPa). The secant stops at the first density that does; the
  // Newton density is the root to the rounding, so the two differ by at most that tolerance over dP/drho
  // (the secant usually lands far closer still). Below Tc the same test keeps the branch the secant starts
  // from: a root on the other branch (a metastable state inside the dome) is evaluated as a mixture whose
  // pressure is the saturation pressure, which lies more than the tolerance away from P (the solve refuses
  // a P that close to it), and goes to the secant.
  const std::int32_t saved = ErrorNumber;
  EvaluateState(tau, vc * rho, w);
  if (ErrorNumber != saved || !(std::fabs(w.P - P) < kSecantTolerance) || !Finite(w.h) || !Finite(w.u) ||
      !Finite(w.s)) {
    ErrorNumber = saved;
    return false;
  }
  w.P = P;
  return true;
}

// ---- T with h, u or s ----

void THelmholtzFluid::SolveTCaloric(int kind, Extended T, Extended target, const TSolveInputs& in, THelmholtzWork& w) {
  const Extended tau = Tc / T;
  const Extended R = SpecificGasConstant();
  Extended quality = QualityVapour;
  Extended rhoStart;
  if (T <= Tc) {
    const Extended vl = 1 / SaturatedDensity(0, T), vv = 1 / SaturatedDensity(1, T);
    THelmholtzWork liquid, vapour;
    EvaluateState(tau, vc / vl, liquid);
    EvaluateState(tau, vc / vv, vapour);
    const Extended low = liquid.Of(kind), high = vapour.Of(kind);
    // The phase is decided by the saturated ends on the equation itself: the ancillary volumes hold only
    // to some 1E-4, which took liquid and vapour within a fraction of a kelvin of the line for mixtures.
    // The mixture itself is mixed from the saturated ends, as every two-phase state is.
    Extended lowBound = low, highBound = high;
    if (T < Tc) {
      THelmholtzWork end;
      SinglePhaseAt(tau, vc * DensityAtPressure(T, 1 / vl, SaturationPressure(T, 0)), end);
      if (Finite(end.Of(kind))) lowBound = end.Of(kind);
      SinglePhaseAt(tau, vc * DensityAtPressure(T, 1 / vv, PseudoPure ? DewPressure(T) : SaturationPressure(T, 1)), end);
      if (Finite(end.Of(kind))) highBound = end.Of(kind);
    }
    if (target >= std::min(lowBound, highBound) && target <= std::max(lowBound, highBound)) {
      // The enthalpy of a compressed liquid rises with pressure at the lower temperatures: a target above
      // h' is then also a liquid state, reached before the equation's upper pressure. The pair names two
      // states; say so rather than answer with one of them.
      if (kind == H_ && target > lowBound && T < Tc) {
        Extended vTop = 1 / SaturatedDensity(0, T);
        const std::int32_t saved = ErrorNumber;
        if (DensitySecant(T, PMax, vTop)) {
          THelmholtzWork top;
          SinglePhaseAt(tau, vc / vTop, top);
          if (Finite(top.h) && top.h > target - kSecantTolerance) {
            SetError(msg::StateNotDeterminedCompressed, KindLetter(T_), ValueWithUnits(T_, in.UserValue(T_)), KindLetter(H_),
                     ValueWithUnits(H_, in.UserValue(H_)));
            return;
          }
        }
        ErrorNumber = saved;
      }
      if (PseudoPure && T < Tc) {
        // the mixture that T and its quality give: the pressure moves with the quality (u = h - P v is
        // then quadratic in it)
        Extended x = 0;
        const int mixtures = SolveOnLine(T_, T, kind, target, T, w, x);
        if (mixtures == 1) return;
        if (mixtures >= 2) {
          SetError(msg::StateNotDeterminedCompressed, KindLetter(T_), ValueWithUnits(T_, in.UserValue(T_)), KindLetter(kind),
                   ValueWithUnits(kind, in.UserValue(kind)));
          return;
        }
        TLineEnds ends;
        ends.T = T;
        ends.liquid = liquid;
        ends.vapour = vapour;
        // a target at an end to the rounding: that end
        x = Finite(x) ? std::clamp(x, Extended(0), Extended(1)) : (target - low < high - target ? 0 : 1);
        LineMixture(ends, x, SaturationPressure(T, x), w);
        if (kind == H_) w.h = target, w.u = w.h - w.P * w.v;
        if (kind == U_) w.u = target, w.h = w.u + w.P * w.v;
        if (kind == S_) w.s = target;
        return;
      }
      const Extended x = high == low ? 0 : std::clamp((target - low) / (high - low), Extended(0), Extended(1));
      MixEndsAtCaloric(liquid, vapour, kind, target, x, SaturationPressure(T, 1), T, w);
      return;
    }
    if (target < lowBound) {
      quality = QualityLiquid;
      rhoStart = 1 / vl;
    } else {
      quality = QualityVapour;
      rhoStart = 1 / (0.9L * vv);
    }
  } else {
    rhoStart = Pc / (R * T);
  }
  auto residual = [&](Extended rho, Extended& r) {
    if (!(rho > 0)) return false;
    EvaluateState(tau, rho * vc, w);
    r = target - w.Of(kind);
    return true;
  };
  auto bound = [&](Extended& rho, Extended previous, int) {
    if (rho < 0 && kind != S_) rho = previous / 2;
  };
  const int counter = CommonSecant(rhoStart, 1.01L * rhoStart, residual, bound);
  if (counter > 50 || HasError()) {
    if (T > Tc && kind != S_ && ErrorNumber != msg::CalculationsCancelledUser && DenseBranch(kind, T, target, w)) {
      w.x = QualityVapour;
      return;
    }
    SetNoConvergence(T_, in.UserValue(T_), kind, in.UserValue(kind));
    return;
  }
  // Below h' the enthalpy of the liquid first falls with pressure and then rises again: when it is back
  // above the target at the equation's upper pressure, a second liquid state has the same T and h.
  if (kind == H_ && quality == QualityLiquid && TwoLiquidRoots(T, target)) {
    SetError(msg::StateNotDeterminedCompressed, KindLetter(T_), ValueWithUnits(T_, in.UserValue(T_)), KindLetter(H_),
             ValueWithUnits(H_, in.UserValue(H_)));
    return;
  }
  w.x = quality;
  // The secant stops once the value meets its target to 1E-7, which next to the saturation line leaves a
  // liquid some 1E-4 of its saturation pressure above it at the saturated end itself: Newton steps in the
  // density take the state onto the target to the rounding, where it stays on its side of the line.
  Extended Tn = T, rho = 1 / w.v;
  THelmholtzWork polished;
  const std::int32_t saved = ErrorNumber;
  if (NewtonSinglePhase(T_, T, kind, target, Tn, rho) && SinglePhaseState(T, rho, quality, polished)) {
    polished.T = T;
    if (kind == H_) polished.h = target;
    if (kind == U_) polished.u = target;
    if (kind == S_) polished.s = target;
    w = polished;
  }
  ErrorNumber = saved;
}

// ---- States that share T and h, u or s ----

int THelmholtzFluid::StatesWithValue(int kind, Extended T, Extended target) {
  TIsotherm& iso = Isotherms.Of(kind);
  if (iso.T != T) {
    const std::int32_t saved = ErrorNumber;
    const long counted = NewtonDensityCount;
    iso = TIsotherm{};
    iso.T = T;
    iso.valid = ScanIsotherm(kind, T, iso);
    ErrorNumber = saved;
    NewtonDensityCount = counted;
  }
  if (!iso.valid) return -1;
  // the tolerance of the secants: a value that close to the target is a state
  constexpr Extended tol = kSecantTolerance;
  // The states of a branch: one on each piece between neighbouring values whose range holds the target.
  // An end inside the equation's pressures is a state when it meets the target to the tolerance; the end
  // on a saturation line is the saturated state, which the two-phase range counts.
  auto count = [&](std::vector<Extended> a, bool firstSaturated, bool lastSaturated) {
    const std::size_t n = a.size();
    if (n < 2) return 0;
    auto settle = [&](std::size_t end, std::size_t next, bool saturated, Extended low, Extended high) {
      if (saturated) {
        // a target at the saturated end (between the ancillary end and the equation's end) is that end
        if (target >= low - tol && target <= high + tol) a[end] = a[next] >= target ? target + 1 : target - 1;
      } else if (std::fabs(a[end] - target) <= tol) {
        a[end] = target;
      }
    };
    settle(0, 1, firstSaturated, iso.liquidEndLow, iso.liquidEndHigh);
    settle(n - 1, n - 2, lastSaturated, iso.vapourEndLow, iso.vapourEndHigh);
    int states = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] == target) {
        ++states;
        continue;
      }
      if (i + 1 < n && a[i + 1] != target && (a[i] < target) != (a[i + 1] < target)) ++states;
    }
    return states;
  };
  int states = 0;
  if (iso.twoPhase) {
    if (iso.gasInRange) states += count(iso.gas, false, true);
    states += count(iso.liquid, true, false);
    const Extended low = std::min(iso.liquidEndLow, iso.vapourEndLow), high = std::max(iso.liquidEndHigh, iso.vapourEndHigh);
    if (target >= low - tol && target <= high + tol) ++states;
  } else {
    states += count(iso.gas, false, false);
  }
  return states;
}

bool THelmholtzFluid::ScanIsotherm(int kind, Extended T, TIsotherm& iso) {
  const Extended tau = Tc / T;
  const Extended R = SpecificGasConstant();
  // the densities of the lowest pressure and of PMax (0 when the T-P solve does not give it: the scan
  // then goes up to the density where the equation reaches PMax)
  const Extended rhoLow = 1e-6L / (R * T);
  THelmholtzWork top;
  SolveTP(T, PMax, top);
  const Extended rhoTop = NoError() && top.v > 0 && Finite(top.v) ? 1 / top.v : 0;
  ErrorNumber = 0;
  if (!(T < Tc)) return ScanBranch(kind, T, rhoLow, rhoTop, iso.gas, iso.gasX);
  // Below Tc: the saturated ends as the T-h (T-u, T-s) solve takes them, the ancillary end and the end on
  // the equation (the density at which it gives the saturation pressure)
  iso.twoPhase = true;
  const Extended rhoL = SaturatedDensity(0, T), rhoV = SaturatedDensity(1, T);
  if (!(rhoL > rhoV && rhoV > 0)) return false;
  THelmholtzWork liquid, vapour, end;
  EvaluateState(tau, vc * rhoL, liquid);
  EvaluateState(tau, vc * rhoV, vapour);
  const Extended PsL = SaturationPressure(T, 0), PsV = PseudoPure ? DewPressure(T) : SaturationPressure(T, 1);
  const Extended rhoLeos = DensityAtPressure(T, rhoL, PsL), rhoVeos = DensityAtPressure(T, rhoV, PsV);
  SinglePhaseAt(tau, vc * rhoLeos, end);
  const Extended lowEos = end.Of(kind);
  SinglePhaseAt(tau, vc * rhoVeos, end);
  const Extended highEos = end.Of(kind);
  const Extended low = liquid.Of(kind), high = vapour.Of(kind);
  if (!Finite(low) || !Finite(high) || !Finite(lowEos) || !Finite(highEos)) return false;
  iso.liquidEndLow = std::min(low, lowEos);
  iso.liquidEndHigh = std::max(low, lowEos);
  iso.vapourEndLow = std::min(high, highEos);
  iso.vapourEndHigh = std::max(high, highEos);
  iso.gasInRange = PsV >= 1e-6L && rhoVeos > rhoLow;
  if (iso.gasInRange && !ScanBranch(kind, T, rhoLow, rhoVeos, iso.gas, iso.gasX)) return false;
  if ((rhoTop == 0 || rhoTop > rhoLeos) && PsL < PMax && !ScanBranch(kind, T, rhoLeos, rhoTop, iso.liquid, iso.liquidX))
    return false;
  return true;
}

bool THelmholtzFluid::ScanBranch(int kind, Extended T, Extended rhoA, Extended rhoB, std::vector<Extended>& values,
                                 std::vector<Extended>& xs) {
  const Extended tau = Tc / T;
  const Extended R = SpecificGasConstant();
  const Extended scale = kind == S_ ? R : R * T;  // the size of a change of the property that counts
  struct TPoint {
    // ln rho, the pressure, the property, d/d ln rho of it, d ln P/d ln rho
    Extended x = 0, P = 0, y = 0, dy = 0, elasticity = 0;
  };
  THelmholtzSlopes slopes;
  slopes.withEntropy = kind == S_;
  const bool analytic = HasSlopes();
  auto at = [&](Extended x, TPoint& p) {
    p.x = x;
    const Extended rho = std::exp(x);
    if (analytic) {
      if (!SlopesAt(tau, rho * vc, slopes)) return false;
      const Extended dydrho = kind == H_ ? slopes.dhdrho : kind == U_ ? slopes.dudrho : slopes.dsdrho;
      p.y = kind == H_ ? slopes.h : kind == U_ ? slopes.u : slopes.s;
      p.P = slopes.P;
      p.dy = rho * dydrho;
      p.elasticity = rho * slopes.dPdrho / slopes.P;
    } else {
      constexpr Extended e = 1e-5L;
      THelmholtzWork mid, up, down;
      SinglePhaseAt(tau, rho * vc, mid);
      SinglePhaseAt(tau, rho * std::exp(e) * vc, up);
      SinglePhaseAt(tau, rho * std::exp(-e) * vc, down);
      p.y = mid.Of(kind);
      p.P = mid.P;
      p.dy = (up.Of(kind) - down.Of(kind)) / (2 * e);
      p.elasticity = std::log(up.P / down.P) / (2 * e);
    }
    return Finite(p.y) && Finite(p.dy) && Finite(p.elasticity) && Finite(p.P);
  };
  // open-ended (rhoB 0): up to PMax, or to ten times the critical density where the equation ends first
  const bool open = !(rhoB > 0);
  Extended xB = open ? std::log(10 / vc) : std::log(rhoB);
  const Extended xA = std::log(rhoA);
  TPoint a;
  if (!at(xA, a)) return false;
  values.assign(1, a.y);
  xs.assign(1, a.x);
  Extended lastStep = 0;
  for (int points = 0; a.x < xB; ++points) {
    if (points > 5000) return false;
    // Steps of at most a factor e^3 in the density, e^2 in the pressure and half the scale in the
    // property. In a nearly ideal gas the departure from it (d ln P/d ln rho - 1) grows in proportion
    // to the density, and the property with it: the step goes up to where that departure reaches 0.05.
    const Extended departure = std::fabs(a.elasticity - 1);
    Extended step = 3;
    if (departure < 0.05L / std::exp(Extended(3))) step = std::min<Extended>(12, std::log(0.05L / departure));
    else if (a.elasticity > 0) step = std::min(step, 2 / a.elasticity);
    if (a.dy != 0) step = std::min(step, 0.5L * scale / std::fabs(a.dy));
    if (lastStep > 0) step = std::min(step, 4 * lastStep);
    step = std::max(step, 1e-12L * (1 + std::fabs(a.x)));
    const Extended xNext = std::min(a.x + step, xB);
    lastStep = xNext - a.x;
    TPoint b;
    if (!at(xNext, b)) return false;
    // Where the pressure stops rising with the density the isotherm leaves its stable states (an equation
    // carried beyond its data that never reaches PMax): the branch ends there.
    if (!(b.P > 0 && b.elasticity > 0)) break;
    if (b.P > PMax * (1 + 1e-12L) && a.P < PMax && a.P > 0) {
      // The density of PMax between a and b, by regula falsi (Illinois) on ln P. Also before the end a
      // T-P solve at PMax gave: an equation whose pressure rises above PMax and comes back to it at a
      // higher density gives the T-P solve there a state the stable isotherm never reaches.
      TPoint lo = a, hi = b;
      Extended flo = std::log(lo.P / PMax), fhi = std::log(hi.P / PMax);
      int side = 0;
      for (int i = 0; i < 100 && hi.x - lo.x > 1e-15L * (1 + std::fabs(lo.x)); ++i) {
        Extended x = lo.x - flo * (hi.x - lo.x) / (fhi - flo);
        if (!(x > lo.x && x < hi.x)) x = (lo.x + hi.x) / 2;
        TPoint m;
        if (!at(x, m) || !(m.P > 0)) return false;
        const Extended fm = std::log(m.P / PMax);
        if (fm == 0) {
          lo = hi = m;
          break;
        }
        if (fm < 0) {
          lo = m, flo = fm;
          if (side == -1) fhi /= 2;
          side = -1;
        } else {
          hi = m, fhi = fm;
          if (side == 1) flo /= 2;
          side = 1;
        }
      }
      b = hi;
      xB = b.x;
    }
    if ((a.dy < 0 && b.dy > 0) || (a.dy > 0 && b.dy < 0)) {
      // an extremum between a and b: the zero of the slope by regula falsi (Illinois)
      TPoint lo = a, hi = b, m = a;
      int side = 0;
      for (int i = 0; i < 100 && hi.x - lo.x > 1e-8L; ++i) {
        Extended x = lo.x - lo.dy * (hi.x - lo.x) / (hi.dy - lo.dy);
        if (!(x > lo.x && x < hi.x)) x = (lo.x + hi.x) / 2;
        if (!at(x, m)) return false;
        if (m.dy == 0) break;
        if ((m.dy < 0) == (lo.dy < 0)) {
          lo = m;
          if (side == -1) hi.dy /= 2;
          side = -1;
        } else {
          hi = m;
          if (side == 1) lo.dy /= 2;
          side = 1;
        }
      }
      // the extremum lies beyond every value sampled on its piece
      Extended extremum = m.y;
      if (a.dy < 0) extremum = std::min({extremum, lo.y, hi.y});
      else extremum = std::max({extremum, lo.y, hi.y});
      values.push_back(extremum);
      xs.push_back(m.x);
    }
    values.push_back(b.y);
    xs.push_back(b.x);
    // a value between its neighbours joins two monotonic pieces into one
    if (const std::size_t n = values.size(); n >= 3) {
      const Extended p = values[n - 3], q = values[n - 2], r = values[n - 1];
      if ((q >= p && q <= r) || (q <= p && q >= r)) {
        values.erase(values.end() - 2);
        xs.erase(xs.end() - 2);
      }
    }
    a = b;
  }
  return true;
}

bool THelmholtzFluid::OnlyStateOnIsotherm(int kind, Extended T, Extended target, THelmholtzWork& w) {
  const TIsotherm* scan = Isotherms.Find(kind);
  if (scan == nullptr) return false;
  const TIsotherm& iso = *scan;
  if (!iso.valid || iso.T != T) return false;
  const Extended tau = Tc / T;
  // the piece of a branch whose values enclose the target, then regula falsi (Illinois) in ln rho on it
  auto solveOn = [&](const std::vector<Extended>& values, const std::vector<Extended>& xs, Extended quality) {
    for (std::size_t i = 0; i + 1 < values.size() && i + 1 < xs.size(); ++i) {
      Extended flo = values[i] - target, fhi = values[i + 1] - target;
      if (!(flo == 0 || fhi == 0 || (flo < 0) != (fhi < 0))) continue;
      Extended lo = xs[i], hi = xs[i + 1], x = flo == 0 ? lo : hi;
      int side = 0;
      THelmholtzWork single;
      for (int step = 0; step < 200 && flo != 0 && fhi != 0; ++step) {
        x = lo - flo * (hi - lo) / (fhi - flo);
        if (!(x > lo && x < hi)) x = (lo + hi) / 2;
        SinglePhaseAt(tau, vc * std::exp(x), single);
        const Extended f = single.Of(kind) - target;
        if (!Finite(f)) return false;
        if (std::fabs(f) < kSecantTolerance || hi - lo < 1e-15L * (1 + std::fabs(x))) break;
        if ((f < 0) == (flo < 0)) {
          lo = x, flo = f;
          if (side == -1) fhi /= 2;
          side = -1;
        } else {
          hi = x, fhi = f;
          if (side == 1) flo /= 2;
          side = 1;
        }
      }
      EvaluateState(tau, vc * std::exp(x), w);
      if (!(std::fabs(w.Of(kind) - target) < kSecantTolerance) || !Finite(w.P)) return false;
      w.x = quality;
      return true;
    }
    return false;
  };
  if (!iso.twoPhase) return solveOn(iso.gas, iso.gasX, QualityVapour);
  return (iso.gasInRange && solveOn(iso.gas, iso.gasX, QualityVapour)) ||
         solveOn(iso.liquid, iso.liquidX, QualityLiquid);
}

bool THelmholtzFluid::DenseBranch(int kind, Extended T, Extended target, THelmholtzWork& w) {
  const std::int32_t saved = ErrorNumber;
  ErrorNumber = 0;
  THelmholtzWork top;
  SolveTP(T, PMax, top);
  if (HasError() || !Finite(top.Of(kind)) || !(top.Of(kind) > target - kSecantTolerance)) {
    ErrorNumber = saved;
    return false;
  }
  const Extended tau = Tc / T;
  auto residual = [&](Extended rho, Extended& r) {
    if (!(rho > 0)) return false;
    EvaluateState(tau, rho * vc, w);
    r = target - w.Of(kind);
    return true;
  };
  auto bound = [](Extended& rho, Extended previous, int) {
    if (rho < 0) rho = previous / 2;
  };
  const Extended rhoTop = 1 / top.v;
  const int counter = CommonSecant(rhoTop, 0.99L * rhoTop, residual, bound);
  const bool found = counter <= 50 && NoError() && w.v > 0 && Finite(w.v) &&
                     std::fabs(target - w.Of(kind)) < kSecantTolerance;
  if (!found) ErrorNumber = saved;
  return found;
}

bool THelmholtzFluid::TwoLiquidRoots(Extended T, Extended target) {
  if (!(T < Tc)) return false;
  const std::int32_t saved = ErrorNumber;
  Extended vTop = 1 / SaturatedDensity(0, T);
  bool two = false;
  if (DensitySecant(T, PMax, vTop)) {
    THelmholtzWork top;
    SinglePhaseAt(Tc / T, vc / vTop, top);
    // the liquid at the upper pressure itself counts: it meets the target to the secants' tolerance
    two = Finite(top.h) && top.h > target - kSecantTolerance;
  }
  ErrorNumber = saved;
  return two;
}

// ---- T and v ----

void THelmholtzFluid::SolveTV(Extended T, Extended v, THelmholtzWork& w) {
  const Extended tau = Tc / T;
  if (const int side = T < Tc ? SinglePhaseSide(T, v) : 0; side != 0) {
    EvaluateState(tau, vc / v, w);
    w.x = side < 0 ? QualityLiquid : QualityVapour;
    return;
  }
  if (T <= Tc) {
    Extended vlBound, vvBound;
    SaturatedVolumes(T, vlBound, vvBound);
    if (vlBound <= v && v <= vvBound) {
      // mixed from the saturated ends, as every two-phase state is
      const Extended vl = 1 / SaturatedDensity(0, T), vv = 1 / SaturatedDensity(1, T);
      THelmholtzWork liquid, vapour;
      EvaluateState(tau, vc / vl, liquid);
      EvaluateState(tau, vc / vv, vapour);
      const Extended x = vv <= vl ? 1 : std::clamp((v - vl) / (vv - vl), Extended(0), Extended(1));
      if (PseudoPure) {
        // the state that T and this quality give: the pressure of the quality, h mixed, u = h - P v
        MixEndsByEnthalpy(liquid, vapour, x, SaturationPressure(T, x), T, w);
        w.v = v;
        w.u = w.h - w.P * v;
        return;
      }
      MixEnds(liquid, vapour, x, SaturationPressure(T, 1), T, w);
      w.v = v;
      w.h = w.u + w.P * v;
      return;
    }
    EvaluateState(tau, vc / v, w);
    w.x = v <= vvBound ? QualityLiquid : QualityVapour;
    return;
  }
  EvaluateState(tau, vc / v, w);
  w.x = QualityVapour;
}

// ---- T and x ----

void THelmholtzFluid::SolveTX(Extended T, Extended x, THelmholtzWork& w) {
  if (T <= 0) {
    SetError(msg::EvaluationResultedDivisionZero);
    return;
  }
  if (T > Tc) {
    SetError(msg::TemperaturePressureAboveCritical);
    return;
  }
  if (!(x >= 0 && x <= 1)) {
    SetError(msg::QualityBetween);
    return;
  }
  const Extended tau = Tc / T;
  THelmholtzWork liquid, vapour;
  EvaluateState(tau, vc * SaturatedDensity(0, T), liquid);
  EvaluateState(tau, vc * SaturatedDensity(1, T), vapour);
  if (T < Tc && std::fabs(liquid.h - vapour.h) < 1e-6L) EvaluateState(tau, vc * SaturatedDensity(1, 1.0001L * T), vapour);
  const Extended P = SaturationPressure(T, x);
  MixEndsByEnthalpy(liquid, vapour, x, P, T, w);
}

// ---- P with h, u or s ----

void THelmholtzFluid::SolvePCaloric(int kind, Extended P, Extended target, const TSolveInputs& in, THelmholtzWork& w) {
  Extended quality = QualityVapour;
  Extended TStart = Tc;
  Extended Pused = P;  // the pressure of the T-P solves
  // Along an isobar h, u and s rise with T: a liquid state lies below the bubble temperature, a vapour
  // above the dew temperature. The secant on T keeps its trial temperatures on the state's side.
  Extended TBelow = std::numeric_limits<Extended>::infinity(), TAbove = 0;
  // start of the Newton route: the saturated end on the side of the state (its density and the target
  // property there), or Tc with the density of the T-P solve (rho 0)
  Extended TNewton = Tc, rhoNewton = 0, valueNewton = std::numeric_limits<Extended>::quiet_NaN();
  // Failures of the saturation temperature and of the T-P solves inside name the caller's own inputs,
  // never a trial temperature or a quality the caller did not give.
  auto failed = [&] {
    if (ErrorNumber != msg::CalculationsCancelledUser) SetNoConvergence(P_, in.UserValue(P_), kind, in.UserValue(kind));
  };
  if (P < Pc) {
    const Extended Tb = SaturationTemperature(P, 0);
    if (HasError()) return failed();
    const Extended Td = PseudoPure ? SaturationTemperature(P, 1) : Tb;
    if (HasError()) return failed();
    if (NewtonFlashes && (kind == H_ || kind == S_) && EarlyPCaloric(kind, P, target, Tb, Td, w)) return;
    THelmholtzWork liquid, vapour;
    EvaluateState(Tc / Tb, vc * SaturatedDensity(0, Tb), liquid);
    EvaluateState(Tc / Td, vc * SaturatedDensity(1, Td), vapour);
    // the pressure the saturated ends leave: the saturation pressure at the temperatures found
    const Extended Pleft = vapour.P;
    const Extended low = liquid.Of(kind), high = vapour.Of(kind);
    // The phase is decided by the saturated ends on the equation itself, as for T with h, u or s: the
    // ancillary densities put a liquid a tenth of a kelvin below the line inside the ancillary ends.
    // A saturated state given by its P and h (or s) meets the ancillary ends only to the rounding of
    // the saturation temperature: within that it is the saturated end, never a single phase whose
    // temperature solve lands on the saturation line.
    Extended lowBound = low, highBound = high;
    {
      THelmholtzWork end;
      SinglePhaseAt(Tc / Tb, vc * DensityAtPressure(Tb, 1 / liquid.v, SaturationPressure(Tb, 0)), end);
      if (Finite(end.Of(kind))) lowBound = end.Of(kind);
      SinglePhaseAt(Tc / Td, vc * DensityAtPressure(Td, 1 / vapour.v, PseudoPure ? DewPressure(Td) : SaturationPressure(Td, 1)), end);
      if (Finite(end.Of(kind))) highBound = end.Of(kind);
    }
    const Extended band = 1e-8L * std::fabs(high - low);
    const bool atEnd = std::fabs(target - low) <= band || std::fabs(target - high) <= band;
    if (atEnd || (target >= std::min(lowBound, highBound) && target <= std::max(lowBound, highBound))) {
      if (PseudoPure) {
        // The mixtures of a pseudo-pure fluid at P run from the bubble temperature (x = 0) to the dew
        // temperature (x = 1), the quality at each temperature the one whose pressure is P.
        Extended x = 0;
        const int mixtures = SolveOnLine(P_, P, kind, target, Tb, w, x);
        if (mixtures == 1) return;
        if (mixtures >= 2) {
          SetError(msg::StateNotDeterminedCompressed, KindLetter(P_), ValueWithUnits(P_, in.UserValue(P_)), KindLetter(kind),
                   ValueWithUnits(kind, in.UserValue(kind)));
          return;
        }
        // a target at an end to the rounding: that end
        const bool liquidEnd = std::fabs(target - low) <= std::fabs(target - high);
        TLineEnds ends;
        if (!LineEndsAt(liquidEnd ? Tb : Td, ends)) return failed();
        LineMixture(ends, liquidEnd ? 0 : 1, P, w);
        if (kind == H_) w.h = target, w.u = w.h - P * w.v;
        if (kind == U_) w.u = target, w.h = w.u + P * w.v;
        if (kind == S_) w.s = target;
        return;
      }
      const Extended x = high == low ? 0 : std::clamp((target - low) / (high - low), Extended(0), Extended(1));
      MixEndsAtCaloric(liquid, vapour, kind, target, x, kind == H_ ? P : Pleft, (1 - x) * Tb + x * Td, w);
      return;
    }
    if (kind != H_) Pused = Pleft;
    if (target < lowBound) {
      quality = QualityLiquid;
      TBelow = Tb;
      TStart = 0.95L * Tb;
      TNewton = Tb;
      rhoNewton = 1 / liquid.v;
      valueNewton = low;
    } else {
      quality = QualityVapour;
      TAbove = Td;
      TStart = 1.1L * (kind == S_ ? Td : Tb);
      if (kind == S_) Pused = P;  // the vapour-side secant of P-s runs at the input pressure
      TNewton = Td;
      rhoNewton = 1 / vapour.v;
      valueNewton = high;
    }
  }
  if (NewtonFlashes && FastPCaloric(kind, Pused, target, quality, TNewton, rhoNewton, valueNewton, w)) {
    w.x = quality;
    return;
  }
  auto residual = [&](Extended T, Extended& r) {
    SolveTP(T, Pused, w);
    if (HasError()) return true;
    r = target - w.Of(kind);
    return true;
  };
  // A trial temperature on the other side of the line is moved half-way from the previous estimate
  // towards it: there the T-P solve gives the other phase, or for a pseudo-pure fluid between its bubble
  // and dew temperatures a liquid evaluated as a mixture, whose property can meet the target as well.
  auto bound = [&](Extended& T, Extended previous, int) {
    if (T >= TBelow && previous < TBelow) T = previous + (TBelow - previous) / 2;
    if (T <= TAbove && previous > TAbove) T = previous + (TAbove - previous) / 2;
  };
  const int counter = CommonSecant(TStart, 1.01L * TStart, residual, bound);
  if (HasError() || counter >= 50) return failed();
  w.x = quality;
}

bool THelmholtzFluid::FastPCaloric(int kind, Extended P, Extended target, Extended quality, Extended TStart,
                                   Extended rhoStart, Extended startValue, THelmholtzWork& w) {
  THelmholtzSlopes slopes;
  if (!HasSlopes()) return false;  // no analytic second derivatives
  const std::int32_t saved = ErrorNumber;
  struct TStartPoint {
    Extended T, rho;
  };
  TStartPoint starts[2];
  int count = 0;
  const TStartPoint cold{TStart, rhoStart};
  // The last state this object solved, when it lies on the same side: the next call of an equation
  // system's iteration usually asks for a state close to it.
  const THelmholtzWork& last = LastSolve.w;
  const bool warm = LastSolve.valid && last.x == quality && last.T > 0 && last.v > 0 && Finite(last.T) &&
                    Finite(last.v) && Finite(last.Of(kind));
  if (warm) {
    const TStartPoint previous{last.T, 1 / last.v};
    // the saturated end is the better start when the target lies closer to it
    if (Finite(startValue) && std::fabs(startValue - target) < std::fabs(last.Of(kind) - target)) {
      starts[count++] = cold;
      starts[count++] = previous;
    } else {
      starts[count++] = previous;
      starts[count++] = cold;
    }
  } else {
    starts[count++] = cold;
  }
  for (int i = 0; i < count; ++i) {
    Extended T = starts[i].T, rho = starts[i].rho;
    if (!(rho > 0)) {
      THelmholtzWork atStart;
      SolveTP(T, P, atStart);
      if (HasError()) {
        ErrorNumber = saved;
        continue;
      }
      rho = 1 / atStart.v;
    }
    if (!NewtonPCaloric(kind, P, target, T, rho)) continue;
    // The density found is the T-P solve's at this temperature, to far below that solve's tolerance, when
    // it lies on the branch the T-P solve starts from; the state is then built as the T-P solve builds it.
    // Where the equation's isotherm loops on that side (next to the critical point) the branch holds more
    // than one density with the pressure P: the state is the T-P solve's only when that solve finds this
    // density.
    {
      THelmholtzWork state, check;
      if (TPStateAt(T, rho, P, state) && std::fabs(target - state.Of(kind)) < kSecantTolerance) {
        SolveTP(T, P, check);
        const bool same = NoError() && std::fabs(check.v * rho - 1) <= 1E-9L;
        ErrorNumber = saved;
        if (same) {
          ++NewtonFlashCount;
          w = state;
          return true;
        }
      }
    }
    // Otherwise the state is the T-P solve's at the temperature found, as on the secant's route; a few
    // Newton steps on T along the isobar take up a difference between the two density solves.
    for (int polish = 0; polish < 4; ++polish) {
      THelmholtzWork check;
      SolveTP(T, P, check);
      if (HasError()) {
        ErrorNumber = saved;
        break;
      }
      const Extended r = target - check.Of(kind);
      if (std::fabs(r) < kSecantTolerance) {
        ++NewtonFlashCount;
        w = check;
        return true;
      }
      if (!SlopesAt(Tc / T, vc / check.v, slopes)) break;
      Extended dT = 0, drho = 0;  // d(value)/dT and d(value)/drho
      switch (kind) {
        case H_:
          dT = slopes.dhdT, drho = slopes.dhdrho;
          break;
        case U_:
          dT = slopes.dudT, drho = slopes.dudrho;
          break;
        default:
          dT = slopes.dsdT, drho = slopes.dsdrho;
          break;
      }
      const Extended alongIsobar = dT - drho * slopes.dPdT / slopes.dPdrho;
      const Extended step = r / alongIsobar;
      // a large step means the T-P solve found another density than the Newton steps: not this route
      if (!Finite(step) || std::fabs(step) > 1e-6L * T) break;
      T += step;
    }
  }
  ErrorNumber = saved;
  return false;
}

bool THelmholtzFluid::HasSlopes() {
  if (SlopesKnown < 0) SlopesKnown = AnalyticSlopes() ? 1 : 0;
  return SlopesKnown == 1;
}

bool THelmholtzFluid::EarlyPCaloric(int kind, Extended P, Extended target, Extended Tb, Extended Td,
                                    THelmholtzWork& w) {
  if (!HasSlopes() || !(Tb > 0 && Tb < Tc) || !(Td >= Tb && Td < Tc)) return false;
  // the liquid end at the bubble temperature, the vapour end at the dew temperature (the same for a pure
  // fluid)
  Extended rhoL, rhoV, unused;
  AncillaryDensities(Tb, rhoL, unused);
  AncillaryDensities(Td, unused, rhoV);
  if (!(rhoV > 0 && rhoL > rhoV && Finite(rhoL))) return false;
  THelmholtzWork liquid, vapour;
  SinglePhaseAt(Tc / Tb, vc * rhoL, liquid);
  SinglePhaseAt(Tc / Td, vc * rhoV, vapour);
  const Extended low = liquid.Of(kind), high = vapour.Of(kind);
  if (!(Finite(low) && Finite(high) && low < high)) return false;
  // A target at a saturated end to the rounding of the saturation temperature is that end, which the
  // saturated ends decide. A saturated end's enthalpy takes the saturation pressure, not the equation's
  // pressure at its density: where a fluid's end is an ancillary density that is not moved onto the
  // equation (or not far enough), the two differ, and the single-phase state with the end's P and h lies
  // beside the line, up to some tenths of a kelvin away, and would be taken for the end.
  Extended endLow = low, endHigh = high;
  if (kind == H_) {
    endLow = liquid.u + SaturationPressure(Tb, 0) * liquid.v;
    endHigh = vapour.u + SaturationPressure(Td, 1) * vapour.v;
  }
  const Extended band = 1e-8L * (high - low);
  if (std::fabs(target - endLow) <= band || std::fabs(target - endHigh) <= band) return false;
  // P-s on the liquid side runs at the pressure the saturated ends leave: that route only
  const bool vapourSide = target > high;
  if (!vapourSide && !(target < low && kind == H_)) return false;
  const long counted = NewtonFlashCount;
  const Extended quality = vapourSide ? QualityVapour : QualityLiquid;
  if (!FastPCaloric(kind, P, target, quality, vapourSide ? Td : Tb, vapourSide ? rhoV : rhoL, vapourSide ? high : low,
                    w))
    return false;
  // A temperature within 1E-4 of Tb (Td on the vapour side) is left to the saturated ends (they decide
  // states on the line).
  constexpr Extended clear = 1E-4L;
  const bool onSide = vapourSide ? w.T > Td * (1 + clear) : w.T < Tb * (1 - clear);
  if (!onSide || w.x != quality) {
    NewtonFlashCount = counted;
    return false;
  }
  return true;
}

bool THelmholtzFluid::TPStateAt(Extended T, Extended rho, Extended P, THelmholtzWork& w) {
  if (!(T > 0 && rho > 0)) return false;
  const Extended v = 1 / rho;
  if (T < Tc) {
    // the T-P solve starts from the liquid above the (dew) saturation pressure, from the gas below it,
    // and refuses a pressure on the line
    const Extended Psat = SaturationPressure(T, 1);
    if (std::fabs(P - Psat) < 1e-7L) return false;
    const int side = SinglePhaseSide(T, v);
    if (side != 0) {
      if (side != (P > Psat ? -1 : 1)) return false;
    } else {
      Extended vl, vv;
      SaturatedVolumes(T, vl, vv);
      if (P > Psat ? !(v < vl) : !(v > vv)) return false;
    }
  }
  EvaluateState(Tc / T, vc * rho, w);
  w.P = P;
  w.x = QualityVapour;
  if (T < Tc && P < Pc && P > SaturationPressure(T, 1)) w.x = QualityLiquid;
  return Finite(w.h) && Finite(w.u) && Finite(w.s);
}

bool THelmholtzFluid::NewtonPCaloric(int kind, Extended P, Extended target, Extended& T, Extended& rho) {
  const Extended R = SpecificGasConstant();
  const Extended valueScale = kind == S_ ? R : R * Tc;
  THelmholtzSlopes s;
  s.withEntropy = kind == S_;
  Extended f1 = 0, f2 = 0;
  // residuals at (T, rho) and their scaled square sum
  auto evaluate = [&](Extended Tt, Extended rhot, Extended& merit) {
    if (!(Tt > 0 && rhot > 0) || !SlopesAt(Tc / Tt, rhot * vc, s)) return false;
    const Extended value = kind == H_ ? s.h : kind == U_ ? s.u : s.s;
    f1 = s.P - P;
    f2 = value - target;
    merit = (f1 / P) * (f1 / P) + (f2 / valueScale) * (f2 / valueScale);
    return Finite(merit);
  };
  Extended merit = 0;
  if (!evaluate(T, rho, merit)) return false;
  for (int iteration = 0; iteration < 40; ++iteration) {
    const Extended a = s.dPdT, b = s.dPdrho;
    const Extended c = kind == H_ ? s.dhdT : kind == U_ ? s.dudT : s.dsdT;
    const Extended d = kind == H_ ? s.dhdrho : kind == U_ ? s.dudrho : s.dsdrho;
    const Extended det = a * d - b * c;
    if (!(det != 0) || !Finite(det)) return false;
    const Extended dT = -(d * f1 - b * f2) / det;
    const Extended drho = -(a * f2 - c * f1) / det;
    if (!Finite(dT) || !Finite(drho)) return false;
    // the steps converge quadratically: after a step below 1E-10 the error left is near the rounding
    if (std::fabs(dT) <= 1e-10L * T && std::fabs(drho) <= 1e-10L * rho) {
      T += dT;
      rho += drho;
      return T > 0 && rho > 0;
    }
    // keep T within a factor 2 and rho within a factor 4 of the current point
    Extended lambda = 1;
    if (T + dT < 0.5L * T) lambda = std::min(lambda, -0.5L * T / dT);
    if (T + dT > 2 * T) lambda = std::min(lambda, T / dT);
    if (rho + drho < 0.25L * rho) lambda = std::min(lambda, -0.75L * rho / drho);
    if (rho + drho > 4 * rho) lambda = std::min(lambda, 3 * rho / drho);
    // halve the step until the residuals fall
    bool fell = false;
    const Extended T0 = T, rho0 = rho;
    for (int halving = 0; halving < 30; ++halving, lambda /= 2) {
      Extended trial = 0;
      if (evaluate(T0 + lambda * dT, rho0 + lambda * drho, trial) && trial < merit) {
        T = T0 + lambda * dT;
        rho = rho0 + lambda * drho;
        merit = trial;
        fell = true;
        break;
      }
    }
    if (!fell) return false;
  }
  return false;
}

// ---- P and v ----

void THelmholtzFluid::SolvePV(Extended P, Extended v, const TSolveInputs& in, THelmholtzWork& w) {
  const Extended delta = vc / v;
  auto residual = [&](Extended tau, Extended& r) {
    if (!(tau > 0)) return false;
    EvaluateState(tau, delta, w);
    r = P - w.P;
    return true;
  };
  auto bound = [](Extended& tau, Extended previous, int) {
    for (int k = 0; k < 19 && !(tau > 0); ++k) tau = previous + (tau - previous) / 2;
  };
  const Extended tau0 = 1 / 0.9L;
  const int counter = CommonSecant(tau0, 1.01L * tau0, residual, bound);
  if (HasError()) return;  // a cancel ends the solve with its own message
  if (!FinishAtVolume(P_, P, v, counter < 50, in, w)) return;
  w.x = QualityVapour;
  if (w.T < Tc) w.x = QualityFromVolume(w.T, v);
}

bool THelmholtzFluid::FinishAtVolume(int kind, Extended target, Extended v, bool converged, const TSolveInputs& in,
                                     THelmholtzWork& w) {
  const auto notConverged = [&] {
    // s-v names v first
    if (kind == S_)
      SetNoConvergence(V_, in.UserValue(V_), S_, in.UserValue(S_));
    else
      SetNoConvergence(kind, in.UserValue(kind), V_, in.UserValue(V_));
    return false;
  };
  // the secant's state inside the fluid's range: the temperature taken down to the rounding from there
  // (the secant stops at 1E-7 of the value, and a mixture next to a saturated end lies on the kink where
  // the volume leaves the line)
  const Extended band = 1E-7L;
  if (converged && w.T >= TMin * (1 - band) && w.T <= TMax * (1 + band)) {
    // a single phase away from the line is left to the Newton steps of the caller
    if (w.T < Tc && NearSaturationLine(w.T, v)) {
      THelmholtzWork exact;
      if (SolveAtVolume(kind, target, v, w.T, exact) == 1) w = exact;
      // A pseudo-pure fluid's mixtures at a fixed volume are not bound to rise with T as a pure fluid's
      // are (next to the dew line the dew vapour at a lower temperature is the lighter): the mixture and the
      // single phase beside the line that hold the pair are both sought.
      if (PseudoPure) {
        w.x = QualityFromVolume(w.T, v);
        SettleNearLine(kind, target, V_, v, in, w);
        if (HasError()) return false;
      }
    }
    return true;
  }
  // Else every temperature of the range with the value: the secant may have found a state of the
  // equations below their range, or none at all.
  ErrorNumber = 0;
  THelmholtzWork found;
  const int states = SolveAtVolume(kind, target, v, 0, found);
  if (states == 1) {
    w = found;
    return true;
  }
  if (states >= 2) {
    SetError(msg::StateNotDeterminedCompressed, KindLetter(kind), ValueWithUnits(kind, in.UserValue(kind)),
             KindLetter(V_), ValueWithUnits(V_, in.UserValue(V_)));
    return false;
  }
  // none in the range: a state the secant found beyond it is refused with the range
  return converged ? true : notConverged();
}

Extended THelmholtzFluid::QualityFromVolume(Extended T, Extended v) {
  if (const int side = SinglePhaseSide(T, v); side != 0) return side < 0 ? QualityLiquid : QualityVapour;
  Extended vlBound, vvBound;
  SaturatedVolumes(T, vlBound, vvBound);
  if (v < vlBound) return QualityLiquid;
  if (v > vvBound) return QualityVapour;
  const Extended vl = 1 / SaturatedDensity(0, T), vv = 1 / SaturatedDensity(1, T);
  return vv <= vl ? 1 : std::clamp((v - vl) / (vv - vl), Extended(0), Extended(1));
}

// ---- P and x ----

void THelmholtzFluid::SolvePX(Extended P, Extended x, THelmholtzWork& w) {
  if (P > Pc) {
    SetError(msg::TemperaturePressureAboveCritical);
    return;
  }
  if (!(x >= 0 && x <= 1)) {
    SetError(msg::QualityBetween);
    return;
  }
  const Extended T = SaturationTemperature(P, x);
  if (HasError()) return;
  const Extended tau = Tc / T;
  THelmholtzWork liquid, vapour;
  EvaluateState(tau, vc * SaturatedDensity(0, T), liquid);
  EvaluateState(tau, vc * SaturatedDensity(1, T), vapour);
  MixEndsByEnthalpy(liquid, vapour, x, P, T, w);
}

// ---- h, u or s with v ----

void THelmholtzFluid::SolveCaloricV(int kind, Extended target, Extended v, const TSolveInputs& in, THelmholtzWork& w,
                                    bool exact) {
  const Extended delta = vc / v;
  auto residual = [&](Extended tau, Extended& r) {
    if (!(tau > 0)) return false;
    EvaluateState(tau, delta, w);
    r = kind == S_ ? w.Of(kind) - target : target - w.Of(kind);
    return true;
  };
  auto bound = [](Extended& tau, Extended previous, int) {
    if (tau < 0) tau = previous / 2;
  };
  const int counter = CommonSecant(1.4L, 1.05L * 1.4L, residual, bound);
  if (ErrorNumber == msg::CalculationsCancelledUser) return;  // a cancel ends the solve
  if (!exact && (counter > 50 || HasError())) {
    // s-v names v first
    if (kind == S_)
      SetNoConvergence(V_, in.UserValue(V_), S_, in.UserValue(S_));
    else
      SetNoConvergence(kind, in.UserValue(kind), V_, in.UserValue(V_));
    return;
  }
  if (exact && !FinishAtVolume(kind, target, v, counter <= 50 && NoError(), in, w)) return;
  w.x = w.T <= Tc ? QualityFromVolume(w.T, v) : QualityVapour;
  PolishSinglePhase(kind, target, V_, v, w);
}

// ---- h or u with s ----

void THelmholtzFluid::SolveCaloricS(int kind, Extended target, Extended s, const TSolveInputs& in, THelmholtzWork& w) {
  auto residual = [&](Extended v, Extended& r) {
    if (!(v > 0)) return false;
    SolveCaloricV(kind, target, v, in, w, false);
    if (HasError()) return true;
    r = s - w.s;
    return true;
  };
  auto bound = [](Extended& v, Extended previous, int) {
    if (v < 0) v = previous / 2;
  };
  const int counter = CommonSecant(vc / 2, 1.05L * vc / 2, residual, bound);
  if (counter > 50 || HasError()) {
    // In a cold compressed liquid s hardly changes along constant h or u from vc/2 on, and the secant on
    // v wanders; along the pressure s falls steadily (ds/dP = -v/T at constant h).
    if (ErrorNumber == msg::CalculationsCancelledUser) return;  // a cancel ends the solve
    ErrorNumber = 0;
    SolveCaloricSByPressure(kind, target, s, in, w);
    if (NoError()) {
      SettleNearLine(kind, target, S_, s, in, w);
    } else if (ErrorNumber != msg::CalculationsCancelledUser) {
      // Next to the fluid's lowest temperature neither secant may get there: a mixture of the line with
      // both values is the state.
      const std::int32_t failed = ErrorNumber;
      ErrorNumber = 0;
      THelmholtzWork line;
      Extended x = 0;
      const int mixtures = SolveOnLine(kind, target, S_, s, 0, line, x);
      if (mixtures == 1)
        w = line;
      else if (mixtures >= 2)
        SetError(msg::StateNotDeterminedCompressed, KindLetter(kind), ValueWithUnits(kind, in.UserValue(kind)),
                 KindLetter(S_), ValueWithUnits(S_, in.UserValue(S_)));
      else
        ErrorNumber = failed;
    }
    return;
  }
  PolishSinglePhase(kind, target, S_, s, w);
  // The secants meet h (u) and s to 1E-7: next to the saturation line a mixture a millionth into the
  // dome and the single phase just beyond its end both do. The state is the one of the two that meets
  // both values to the rounding where it claims to lie.
  SettleNearLine(kind, target, S_, s, in, w);
}

void THelmholtzFluid::SolveCaloricSByPressure(int kind, Extended target, Extended s, const TSolveInputs& in,
                                              THelmholtzWork& w) {
  auto residual = [&](Extended P, Extended& r) {
    if (!(P > 0)) return false;
    SolvePCaloric(kind, P, target, in, w);
    if (HasError()) {
      // a pressure at which the P-h (P-u) solve fails is not a point of the secant
      if (ErrorNumber == msg::CalculationsCancelledUser) return true;
      ErrorNumber = 0;
      return false;
    }
    r = s - w.s;
    return true;
  };
  auto bound = [&](Extended& P, Extended previous, int) {
    if (!(P > 0)) P = previous / 2;
    if (P > PMax) P = (previous + PMax) / 2;
  };
  const int counter = CommonSecant(1000, 1010, residual, bound);
  if (counter > 50 || HasError() || !(w.P > 0) || !Finite(w.s) || std::fabs(s - w.s) >= kSecantTolerance) {
    if (ErrorNumber != msg::CalculationsCancelledUser) SetNoConvergence(kind, in.UserValue(kind), S_, in.UserValue(S_));
    return;
  }
  PolishSinglePhase(kind, target, S_, s, w);
}

bool THelmholtzFluid::PolishSinglePhase(int kindA, Extended targetA, int kindB, Extended targetB, THelmholtzWork& w) {
  // only a single-phase state off the saturation line, where the equation itself is the state
  if (HasError() || !HasSlopes() || !(w.x == QualityLiquid || w.x == QualityVapour) || !(w.T > 0 && w.v > 0))
    return false;
  const bool byVolume = kindB == V_;
  const Extended R = SpecificGasConstant();
  const auto scale = [&](int kind, Extended target) {
    return kind == S_ ? std::max(std::fabs(target), R) : std::max(std::fabs(target), R * Tc);
  };
  const Extended scaleA = scale(kindA, targetA), scaleB = byVolume ? 1 : scale(kindB, targetB);
  const auto value = [](const THelmholtzSlopes& sl, int kind) { return kind == H_ ? sl.h : kind == U_ ? sl.u : sl.s; };
  const auto byT = [](const THelmholtzSlopes& sl, int kind) {
    return kind == H_ ? sl.dhdT : kind == U_ ? sl.dudT : sl.dsdT;
  };
  const auto byRho = [](const THelmholtzSlopes& sl, int kind) {
    return kind == H_ ? sl.dhdrho : kind == U_ ? sl.dudrho : sl.dsdrho;
  };
  Extended T = w.T, rho = 1 / w.v;
  THelmholtzSlopes sl;
  if (!SlopesAt(Tc / T, rho * vc, sl)) return false;
  const auto misfit = [&](const THelmholtzSlopes& at) {
    const Extended a = (value(at, kindA) - targetA) / scaleA;
    const Extended b = byVolume ? 0 : (value(at, kindB) - targetB) / scaleB;
    return std::max(std::fabs(a), std::fabs(b));
  };
  Extended error = misfit(sl);
  bool moved = false;
  for (int step = 0; step < 8 && error > 1E-15L; ++step) {
    const Extended ra = value(sl, kindA) - targetA;
    Extended dT = 0, dRho = 0;
    if (byVolume) {
      dT = -ra / byT(sl, kindA);
    } else {
      const Extended rb = value(sl, kindB) - targetB;
      const Extended a11 = byT(sl, kindA), a12 = byRho(sl, kindA), a21 = byT(sl, kindB), a22 = byRho(sl, kindB);
      const Extended det = a11 * a22 - a12 * a21;
      if (!(det != 0) || !Finite(det)) break;
      dT = (-ra * a22 + a12 * rb) / det;
      dRho = (-a11 * rb + a21 * ra) / det;
    }
    const Extended nextT = T + dT, nextRho = rho + dRho;
    // small corrections only: the secants leave the state within their tolerance of the answer
    if (!(std::fabs(dT) <= 1E-3L * T && std::fabs(dRho) <= 1E-3L * rho) || !(nextT > 0 && nextRho > 0)) break;
    THelmholtzSlopes next;
    if (!SlopesAt(Tc / nextT, nextRho * vc, next)) break;
    const Extended nextError = misfit(next);
    if (!(nextError < error)) break;
    T = nextT, rho = nextRho, sl = next, error = nextError;
    moved = true;
  }
  if (!moved) return error <= 1E-12L;
  // the state found must stay on its side of the saturation line (above Pc, where a liquid below Tc is
  // marked as the fluid above its critical point, there is no line to cross)
  THelmholtzWork polished;
  EvaluateState(Tc / T, rho * vc, polished);
  const Extended x = T < Tc ? QualityFromVolume(T, 1 / rho) : QualityVapour;
  const bool aboveLine = polished.P > Pc && w.P > Pc;
  if (HasError() || (x != w.x && !aboveLine) || !Finite(polished.P)) {
    ErrorNumber = 0;
    return false;
  }
  polished.x = w.x;
  if (byVolume) polished.v = w.v;
  w = polished;
  return error <= 1E-12L;
}

// ---- h, u, s or v with x ----

void THelmholtzFluid::SolvePropertyX(int kind, Extended target, Extended x, const TSolveInputs& in, THelmholtzWork& w) {
  THelmholtzWork liquid, vapour;
  auto ends = [&](Extended T) {
    const Extended tau = Tc / T;
    const Extended rhoL = SaturatedDensity(0, T);
    if (kind == H_ && !(rhoL > 0)) return false;  // a negative saturated-liquid volume ends h-x
    EvaluateState(tau, vc * rhoL, liquid);
    EvaluateState(tau, vc * SaturatedDensity(1, T), vapour);
    return true;
  };
  bool failed = false;
  Extended lastT = 0;  // the temperature of the last evaluation
  auto residual = [&](Extended T, Extended& r) {
    if (!(T > 0)) return false;
    lastT = T;
    if (!ends(T)) {
      failed = true;
      SetError(msg::ThermodynamicFunctionCallNotConverge);
      return true;
    }
    if (kind == U_ && PseudoPure && T >= TMin) {
      // as the state at (T, x) has it: h and v mixed, u = h - P v at the pressure of that quality (a
      // pseudo-pure fluid's ends lie at its bubble and dew pressures, so u mixed would differ). A pure
      // fluid's ends share the pressure, so there u mixed is that value; below the line the pressure
      // is extrapolated apart from the ends' volumes, and u mixed keeps the residual smooth there for
      // a secant that starts from a value no state of the line holds.
      const Extended h = (1 - x) * liquid.h + x * vapour.h, v = (1 - x) * liquid.v + x * vapour.v;
      r = target - (h - SaturationPressure(T, x) * v);
    } else {
      r = target - ((1 - x) * liquid.Of(kind) + x * vapour.Of(kind));
    }
    return true;
  };
  auto bound = [&](Extended& T, Extended previous, int counter) {
    if (kind == V_) {
      if (T < TMin) T = (previous + TMin) / 2;
      if (T > Tc || T < TMin) T = previous + (Tc - previous) / (counter + 1);
    } else {
      if (T < 0) T = previous / 2;
      if (T > Tc) T = previous + (Tc - previous) / (counter + 1);
    }
  };
  const Extended T0 = 0.7L * Tc;
  const int counter = CommonSecant(T0, 1.01L * T0, residual, bound);
  // the secant's last evaluation is at its last estimate: the state's temperature
  const Extended localT = lastT;
  const bool localOk = !failed && NoError() && counter < 50 && localT < Tc && localT > 0;
  // The secant's answer counts where it lies on the saturation line (from TMin up to Tc) and meets the
  // value; else the line is searched for every temperature with the value.
  auto onLine = [&](Extended Tt, Extended& r) {
    failed = false;
    ErrorNumber = 0;
    const bool ok = residual(Tt, r) && !failed && NoError();
    failed = false;
    ErrorNumber = 0;
    return ok;
  };
  const Extended tolerance = kind == V_ ? 1E-7L * std::fabs(target) : 1E-6L * (1 + std::fabs(target));
  const SaturatedChoice choice =
      ChooseSaturatedTemperature(localOk, localT, onLine, TMin, Tc * (1 - 1E-10L), tolerance);
  if (choice.roots >= 2) {
    SetError(msg::StateNotDeterminedCompressed, KindLetter(kind), ValueWithUnits(kind, in.UserValue(kind)),
             KindLetter(X_), ValueWithUnits(X_, in.UserValue(X_)));
    return;
  }
  // the secant and the search stop within their tolerance of the value: the temperature is taken down to
  // the rounding next to it
  const Extended T = choice.roots == 1 && choice.T >= TMin && choice.T < Tc
                         ? RefineRoot(onLine, choice.T, 1E-12L * choice.T, TMin, Tc * (1 - 1E-10L), tolerance)
                         : choice.T;
  if (choice.roots == 0 || !ends(T)) {
    SetNoConvergence(kind, in.UserValue(kind), X_, in.UserValue(X_));
    return;
  }
  ErrorNumber = 0;
  // the state at (T, x), as that pair gives it (the pressure of the quality, h mixed, u = h - P v)
  const Extended P = SaturationPressure(T, x);
  MixEndsByEnthalpy(liquid, vapour, x, P, T, w);
  // the given property keeps its value; the third of h and u follows from h = u + P v
  switch (kind) {
    case H_:
      w.h = target;
      w.u = w.h - P * w.v;
      break;
    case U_:
      w.u = target;
      w.h = w.u + P * w.v;
      break;
    case S_:
      w.s = target;
      break;
    default:
      w.v = target;
      w.h = w.u + P * w.v;
      break;
  }
}

}  // namespace qor
