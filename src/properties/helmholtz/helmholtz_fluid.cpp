// The Helmholtz-fluid base: the default derivatives, the thermodynamic relations at a temperature and
// density, the saturation routines, the constant operations and the state operations.
#include "properties/helmholtz/helmholtz_fluid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <typeinfo>
#include <utility>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/substance_table.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

using namespace helmholtz;

// ---- Default derivatives: central differences ----

Extended THelmholtzFluid::dPhiRdDelta(Extended tau, Extended delta) {
  const Extended high = 1.001L * delta, low = 0.999L * delta;
  return (PhiR(tau, high) - PhiR(tau, low)) / (high - low);
}

Extended THelmholtzFluid::dPhi0dTau(Extended tau, Extended delta) {
  const Extended high = 1.0001L * tau, low = 0.9999L * tau;
  return (Phi0(high, delta) - Phi0(low, delta)) / (high - low);
}

Extended THelmholtzFluid::dPhiRdTau(Extended tau, Extended delta) {
  const Extended high = 1.001L * tau, low = 0.999L * tau;
  return (PhiR(high, delta) - PhiR(low, delta)) / (high - low);
}

void THelmholtzFluid::HelmholtzParts(Extended tau, Extended delta, THelmholtzParts& parts) {
  parts.Phi0 = Phi0(tau, delta);
  parts.PhiR = PhiR(tau, delta);
  parts.dPhi0dTau = dPhi0dTau(tau, delta);
  parts.dPhiRdTau = dPhiRdTau(tau, delta);
  parts.dPhiRdDelta = dPhiRdDelta(tau, delta);
}

// ---- Thermodynamic relations ----

Extended THelmholtzFluid::PressureAt(Extended tau, Extended delta) {
  const Extended T = Tc / tau, rho = delta / vc;
  return rho * SpecificGasConstant() * T * (1 + delta * dPhiRdDelta(tau, delta));
}

Extended THelmholtzFluid::IntEnergyAt(Extended tau, Extended delta) {
  const Extended T = Tc / tau;
  return SpecificGasConstant() * T * tau * (dPhi0dTau(tau, delta) + dPhiRdTau(tau, delta));
}

Extended THelmholtzFluid::EntropyAt(Extended tau, Extended delta) {
  const Extended T = Tc / tau;
  const Extended u = IntEnergyAt(tau, delta);
  return (u - SpecificGasConstant() * T * (Phi0(tau, delta) + PhiR(tau, delta))) / T;
}

void THelmholtzFluid::SinglePhaseAt(Extended tau, Extended delta, THelmholtzWork& w) {
  THelmholtzParts parts;
  HelmholtzParts(tau, delta, parts);
  const Extended R = SpecificGasConstant();
  const Extended T = Tc / tau, rho = delta / vc;
  w.T = T;
  w.v = 1 / rho;
  w.P = rho * R * T * (1 + delta * parts.dPhiRdDelta);
  w.u = R * T * tau * (parts.dPhi0dTau + parts.dPhiRdTau);
  w.s = (w.u - R * T * (parts.Phi0 + parts.PhiR)) / T;
  w.h = w.u + w.P * w.v;
}

void THelmholtzFluid::CaloricDerivativesAt(Extended tau, Extended delta, Extended& cv, Extended& cp,
                                           Extended& dPdrho) {
  // relative steps of 1E-5: truncation near 1E-10, rounding of the extended sums far below
  constexpr Extended step = 1E-5L;
  const Extended T = Tc / tau, rho = delta / vc;
  const Extended Thigh = T * (1 + step), Tlow = T * (1 - step);
  cv = (IntEnergyAt(Tc / Thigh, delta) - IntEnergyAt(Tc / Tlow, delta)) / (Thigh - Tlow);
  const Extended dPdT = (PressureAt(Tc / Thigh, delta) - PressureAt(Tc / Tlow, delta)) / (Thigh - Tlow);
  const Extended dHigh = delta * (1 + step), dLow = delta * (1 - step);
  dPdrho = (PressureAt(tau, dHigh) - PressureAt(tau, dLow)) / ((dHigh - dLow) / vc);
  // cp - cv = T (dP/dT)_rho^2 / (rho^2 (dP/drho)_T); kPa m^3/(kg K) is kJ/(kg K)
  cp = cv + T * dPdT * dPdT / (rho * rho * dPdrho);
}

bool THelmholtzFluid::SlopesAt(Extended, Extended, THelmholtzSlopes&) { return false; }

bool THelmholtzFluid::AnalyticSlopes() const { return false; }

bool THelmholtzFluid::PressureSlopeAt(Extended, Extended, Extended&, Extended&) { return false; }

Extended THelmholtzFluid::DensityAtPressure(Extended T, Extended rho, Extended Ps) {
  const Extended tau = Tc / T;
  Extended d = rho;
  for (int step = 0; step < 30; ++step) {
    Extended cv, cp, slope, P;
    // one analytic evaluation gives both where the fluid has it
    const bool analytic = PressureSlopeAt(tau, d * vc, P, slope);
    if (!analytic) P = PressureAt(tau, d * vc);
    if (std::fabs(P - Ps) <= 1E-13L * Ps) return d;
    if (!analytic) CaloricDerivativesAt(tau, d * vc, cv, cp, slope);
    if (!(slope > 0) || !Finite(P)) return rho;  // left the stable branch: keep the ancillary value
    const Extended next = d - (P - Ps) / slope;
    if (!(next > 0.5L * d && next < 2 * d)) return rho;
    if (std::fabs(next - d) <= 1E-15L * d) return next;
    d = next;
  }
  return rho;
}

void THelmholtzFluid::SaturatedVolumes(Extended T, Extended& vl, Extended& vv) {
  vl = 1 / SaturatedDensity(0, T);
  vv = 1 / SaturatedDensity(1, T);
  if (!(vl < vv)) return;
  vl = 1 / EquationSaturatedDensity(0, T);
  vv = 1 / EquationSaturatedDensity(1, T);
}

Extended THelmholtzFluid::EquationSaturatedDensity(int end, Extended T) {
  if (const TEquationSaturation* sat = EquationSaturation(T)) return end == 0 ? sat->rhoL : sat->rhoV;
  TSaturatedDensity& kept = EquationEnds[static_cast<std::size_t>(end)];
  if (kept.valid && kept.T == T) return kept.rho;
  const Extended start = SaturatedDensity(end, T);
  const Extended Ps = end == 0 ? SaturationPressure(T, 0) : PseudoPure ? DewPressure(T) : SaturationPressure(T, 1);
  const Extended tau = Tc / T;
  Extended rho = start;
  // the pressure at a density and its slope, from one analytic evaluation where the fluid has it
  auto pressure = [&](Extended d, Extended& P, Extended& slope) {
    if (!PressureSlopeAt(tau, d * vc, P, slope)) {
      Extended cv, cp;
      P = PressureAt(tau, d * vc);
      CaloricDerivativesAt(tau, d * vc, cv, cp, slope);
    }
    return Finite(P) && Finite(slope);
  };
  // the end's own side of the dome: beyond the geometric mean of the fluid's two saturated densities
  const Extended other = SaturatedDensity(1 - end, T);
  const Extended middle = std::sqrt(start * other);
  const auto onSide = [&](Extended d) { return !(other > 0 && Finite(middle)) || (end == 0 ? d > middle : d < middle); };
  bool found = false;
  if (start > 0 && Finite(start) && Ps > 0) {
    // Newton steps on the branch (positive slope, at most a factor 2 a step, on the end's side)
    Extended d = start;
    for (int step = 0; step < 40; ++step) {
      Extended P, slope;
      if (!onSide(d) || !pressure(d, P, slope) || !(slope > 0)) break;
      if (std::fabs(P - Ps) <= 1E-13L * Ps) {
        rho = d, found = true;
        break;
      }
      const Extended next = d - (P - Ps) / slope;
      if (!(next > 0.5L * d && next < 2 * d)) break;
      if (std::fabs(next - d) <= 1E-15L * d) {
        rho = next, found = onSide(next);
        break;
      }
      d = next;
    }
    if (!found) {
      // The start lies off the branch (between the spinodals): the liquid's root is the densest density
      // with the saturation pressure, the vapour's the least dense one. March from the start away from
      // the dome until the pressure is past Ps, then back in small steps to the first crossing, and
      // bisect it.
      const Extended away = end == 0 ? 1.02L : 1 / 1.02L;
      const Extended back = end == 0 ? 1 / 1.002L : 1.002L;
      auto past = [&](Extended P) { return end == 0 ? P > Ps : P < Ps; };
      Extended outer = start, P = 0, slope = 0;
      bool reached = false;
      for (int k = 0; k < 200 && !reached; ++k) {
        outer *= away;
        reached = pressure(outer, P, slope) && past(P) && slope > 0;
      }
      if (reached) {
        Extended inner = outer;
        bool crossed = false;
        for (int k = 0; k < 2000 && !crossed; ++k) {
          const Extended next = inner * back;
          if (!pressure(next, P, slope)) break;
          if (!past(P)) {
            crossed = true;
            outer = inner;
            inner = next;
          } else {
            inner = next;
          }
        }
        if (crossed) {
          // outer is past Ps, inner is not
          for (int k = 0; k < 200 && std::fabs(outer - inner) > 1E-16L * outer; ++k) {
            const Extended middle = (outer + inner) / 2;
            if (!pressure(middle, P, slope)) break;
            (past(P) ? outer : inner) = middle;
          }
          rho = (outer + inner) / 2;
          found = true;
        }
      }
    }
  }
  if (!found) rho = start;
  kept = TSaturatedDensity{true, T, rho};
  return rho;
}

void THelmholtzFluid::EvaluateState(Extended tau, Extended delta, THelmholtzWork& w) {
  const Extended T = Tc / tau;
  const Extended v = vc / delta;
  w.T = T;
  w.v = v;
  w.P = w.u = w.h = w.s = NotAvailable;
  if (T < Tc && SinglePhaseSide(T, v) == 0) {
    // A saturated end (quality 0 or 1): u and s of the state, P the saturation pressure.
    const auto saturatedEnd = [&](Extended quality) {
      THelmholtzWork end;
      SinglePhaseAt(tau, delta, end);
      w.P = SaturationPressure(T, quality);
      w.u = end.u;
      w.s = end.s;
      w.h = w.u + w.P * v;
    };
    // Within 1E-9 of a saturated end and beyond it, the state is that end (its pressure the saturation
    // pressure), unless the end is the equation's own and the state a single phase beyond it: a liquid
    // compressed by 1E-5 of its saturation pressure differs from the saturated liquid by some 1E-12 of its
    // volume, and has its own pressure. A volume within 1E-9 inside the end is mixed as every mixture
    // is (the end itself is the mixture at quality 0 or 1).
    const Extended vlAncillary = 1 / SaturatedDensity(0, T), vvAncillary = 1 / SaturatedDensity(1, T);
    const bool liquidBand = std::fabs((v - vlAncillary) / vlAncillary) < 1e-9L;
    const bool vapourBand = std::fabs(v - vvAncillary) < 1e-9L;
    if (liquidBand && v < vlAncillary) {
      if (!BeyondSaturatedEnd(0, T, v, vlAncillary)) {
        saturatedEnd(0);  // saturated liquid
        return;
      }
    } else if (vapourBand && v > vvAncillary) {
      if (!BeyondSaturatedEnd(1, T, v, vvAncillary)) {
        saturatedEnd(1);  // saturated vapour
        return;
      }
    } else {
      // the equation's own saturated volumes decide; the mixture is mixed from the fluid's saturated ends
      // (the equation's own where EquationSaturation answers)
      Extended vlBound, vvBound;
      SaturatedVolumes(T, vlBound, vvBound);
      if (!(vlBound <= v && v <= vvBound) && (liquidBand || vapourBand)) {
        // inside an end the fluid's ancillary equations put outside the equation's own
        saturatedEnd(liquidBand ? 0 : 1);
        return;
      }
      if (vlBound <= v && v <= vvBound) {  // two-phase
        const Extended vl = vlAncillary, vv = 1 / SaturatedDensity(1, T);
        const Extended x = vv <= vl ? 1 : std::clamp((v - vl) / (vv - vl), Extended(0), Extended(1));
        w.P = SaturationPressure(T, x);
        THelmholtzWork liquid, vapour;
        SinglePhaseAt(tau, vc / vl, liquid);
        SinglePhaseAt(tau, vc / vv, vapour);
        w.s = (1 - x) * liquid.s + x * vapour.s;
        if (PseudoPure) {
          // The mixture of a pseudo-pure fluid as its temperature and quality give it: the pressure moves
          // from the bubble pressure to the dew pressure with the quality, the enthalpy is mixed from the
          // ends (each at its own pressure) and u = h - P v.
          const Extended hl = liquid.u + SaturationPressure(T, 0) * vl, hv = vapour.u + SaturationPressure(T, 1) * vv;
          w.h = (1 - x) * hl + x * hv;
          w.u = w.h - w.P * v;
          return;
        }
        w.u = (1 - x) * liquid.u + x * vapour.u;
        w.h = w.u + w.P * v;
        return;
      }
    }
  }
  THelmholtzWork single;
  SinglePhaseAt(tau, delta, single);
  w.P = single.P;
  w.u = single.u;
  w.s = single.s;
  w.h = single.h;
}

bool THelmholtzFluid::BeyondSaturatedEnd(int end, Extended T, Extended v, Extended vEnd) {
  if (v == vEnd || (end == 0 ? !(v < vEnd) : !(v > vEnd))) return false;
  Extended P = 0, slope = 0, Pend = 0, slopeEnd = 0;
  const Extended tau = Tc / T;
  if (!PressureSlopeAt(tau, vc / v, P, slope) || !PressureSlopeAt(tau, vc / vEnd, Pend, slopeEnd)) return false;
  const Extended Ps = SaturationPressure(T, end);
  // The end must be the equation's own (its pressure the saturation pressure to the rounding the
  // saturation solve accepts: a cold liquid's pressure is a small difference of terms of some rho R T),
  // and the state on the stable branch beyond it.
  const Extended rounding = 2E-13L * SpecificGasConstant() * T / vEnd;
  if (!(std::fabs(Pend - Ps) <= 1E-9L * Ps + rounding) || !(slope > 0)) return false;
  return end == 0 ? P > Ps : P < Ps;
}

// ---- Saturation routines ----

Extended THelmholtzFluid::BubblePressure(Extended T) { return SatPressure(T, 0); }

Extended THelmholtzFluid::DewPressure(Extended T) { return SatPressure(T, 1); }

Extended THelmholtzFluid::SatTemperature(Extended P, Extended x) {
  ErrorNumber = 0;
  if (Extended shared = 0; SharedSatTemperature(P, x, shared)) return shared;
  const long refinements = RefinementCount;
  // residual at a trial temperature; trials above Tc (or not above 0 K) get a residual of 1e10
  auto residual = [&](Extended T) { return T <= Tc && T > 0 ? P - SatPressure(T, x) : Extended(1e10L); };
  Extended T0 = 0.7L * Tc;
  Extended r0 = residual(T0);
  Extended T1 = 1.01L * T0;
  Extended r1 = residual(T1);
  Extended Tn = T1, rn = r1;
  int pass = 0;
  do {
    ++pass;
    if (r1 == r0) break;  // flat: no secant step is possible
    Extended step = (T1 - T0) * r1 / (r1 - r0);
    Tn = T1 - step;
    rn = residual(Tn);
    for (int k = 0; k < 10 && (std::fabs(rn) > std::fabs(r1) || Tn > Tc || !(Tn > 0)); ++k) {
      step /= 2;
      Tn = T1 - step;
      rn = residual(Tn);
    }
    T0 = T1;
    r0 = r1;
    T1 = Tn;
    r1 = rn;
    // Stopping on a change of T below 1 mK left errors up to 1E-4 K, enough to put a saturated state
    // given by P and h (or s) outside its own saturated ends: the secant is followed down to the
    // pressure's rounding.
  } while (!(std::fabs(rn) < 1e-6L || std::fabs(rn) < 1e-13L * P || std::fabs(T0 - T1) < 1e-10L * T1 || pass > 100));
  if (pass <= 100 && Tn > 0 && Tn < Tc) {
    // The bound of 1E-6 kPa on the residual leaves the temperature of a pressure of some 1E-3 kPa off by
    // parts in 1E4: a few secant steps in ln P (nearly straight in T) from there take it to the pressure's
    // rounding, kept when they stay within a hundredth of it.
    const auto logResidual = [&](Extended T) {
      const Extended Ps = T > 0 && T <= Tc ? SatPressure(T, x) : Extended(0);
      return Ps > 0 && Finite(Ps) ? std::log(P / Ps) : std::numeric_limits<Extended>::quiet_NaN();
    };
    Extended a = Tn, fa = logResidual(a), b = Tn * (1 - 1e-7L), fb = logResidual(b);
    for (int k = 0; k < 20 && Finite(fa) && Finite(fb) && fa != fb && std::fabs(fb) >= 1e-14L; ++k) {
      const Extended c = b - fb * (b - a) / (fb - fa);
      a = b, fa = fb;
      b = c, fb = logResidual(c);
    }
    if (Finite(fb) && std::fabs(fb) < 1e-12L && std::fabs(b - Tn) < 0.01L * Tn && b < Tc) Tn = b;
  }
  if (pass > 100) {
    Extended userP = P;
    FromInternalUnits(HelmholtzKindP, userP);
    // the pressure and the quality of the saturation state sought ("saturation conditions." with an
    // empty value read "... and saturation conditions.=.")
    SetError(msg::ThermodynamicFunctionCallNotConverge, "P", ValueWithUnits(HelmholtzKindP, userP), "x", FormatNumber(MessageFormat(), x));
  }
  // shared only when the secant left nothing behind in the object (a fluid's saturation pressure that
  // refined a density would)
  if (ErrorNumber == 0 && RefinementCount == refinements) ShareSatTemperature(P, x, Tn);
  return Tn;
}

Extended THelmholtzFluid::SaturatedDensity(int end, Extended T) {
  if (const TEquationSaturation* sat = EquationSaturation(T)) return end == 0 ? sat->rhoL : sat->rhoV;
  TSaturatedDensity& kept = SaturatedDensities[end];
  if (kept.valid && kept.T == T) return kept.rho;
  Extended rho = 0;
  if (!SharedSaturatedDensity(end, T, rho)) {
    const long refinements = RefinementCount;
    const bool clean = ErrorNumber == 0;
    RefinedFromOwnCache = false;
    RandomRestartDrawn = false;
    RefinedEnds = 0;
    rho = end == 0 ? SatLiquidDensity(T) : SatVaporDensity(T);
    if (clean && ErrorNumber == 0 && !RefinedFromOwnCache)
      ShareSaturatedDensity(end, T, rho, RefinementCount - refinements);
  }
  kept = TSaturatedDensity{true, T, rho};
  return rho;
}

void THelmholtzFluid::AncillaryDensities(Extended T, Extended& rhoL, Extended& rhoV) {
  if (!(Ancillary.valid && Ancillary.T == T) && !SharedAncillaryDensities(T)) {
    const bool clean = ErrorNumber == 0;
    AncillaryOnly = true;
    const Extended liquid = SatLiquidDensity(T), vapour = SatVaporDensity(T);
    AncillaryOnly = false;
    Ancillary = TAncillaryDensities{true, T, liquid, vapour};
    if (clean && ErrorNumber == 0) ShareAncillaryDensities();
  }
  rhoL = Ancillary.liquid;
  rhoV = Ancillary.vapour;
}

// ---- Saturated densities shared by the objects of a fluid ----

namespace {

// What a fluid's saturated densities depend on: its equations (the class and its row) and the critical
// constants they are reduced by, which a caller may set on one object.
struct TFluidIdentity {
  const std::type_info* type = nullptr;
  std::int32_t row = 0;
  Extended Tc = 0, vc = 0;

  bool operator==(const TFluidIdentity& other) const {
    return row == other.row && Tc == other.Tc && vc == other.vc && *type == *other.type;
  }
};

TFluidIdentity IdentityOf(const THelmholtzFluid& fluid) { return {&typeid(fluid), fluid.FluidRow, fluid.Tc, fluid.vc}; }

// A few entries per thread, one place for each key (a later value of the same place replaces the one
// before it): a call is looked up at one place, and a call that misses costs a few instructions. The
// calls of one problem ask at one or two temperatures per pressure; a plot or a table at many more,
// which gain nothing from a longer list.
constexpr std::size_t kSharedEntries = 16;

template <typename Entry>
struct TSharedList {
  std::array<Entry, kSharedEntries> entries{};

  // The place of a value (and a small number that tells keys of the same value apart).
  Entry& At(Extended value, unsigned extra) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits < sizeof value ? sizeof bits : sizeof value);
    bits = (bits ^ extra) * 0x9E3779B97F4A7C15ULL;
    return entries[static_cast<std::size_t>(bits >> 60) % kSharedEntries];
  }
};

// The bits of an Extended value as a key: the same value, and only it, compares equal.
bool SameValue(Extended a, Extended b) { return a == b && std::signbit(a) == std::signbit(b); }

// The refined density of one end and what computing it did to the object: the refinements it counted
// and the refined density of each end it left in RefinedDensity.
struct TSharedSaturated {
  bool valid = false;
  TFluidIdentity fluid;
  int end = 0;
  Extended T = 0, rho = 0;
  long refinements = 0;
  std::array<bool, 2> refinedChanged{};
  std::array<Extended, 6> refined{};  // T, start and rho of the refined density of end 0, then end 1
};

struct TSharedAncillary {
  bool valid = false;
  TFluidIdentity fluid;
  Extended T = 0, liquid = 0, vapour = 0;
};

struct TSharedEquationSatTemperature {
  bool valid = false;
  TFluidIdentity fluid;
  Extended P = 0, x = 0, T = 0;
};

struct TSharedEquationSaturation {
  bool valid = false;
  TFluidIdentity fluid;
  THelmholtzFluid::TEquationSaturation sat;
};

struct TSharedSatTemperature {
  bool valid = false;
  TFluidIdentity fluid;
  Extended P = 0, x = 0, T = 0;
};

// The thread's list of the entries of one kind.
template <typename Entry>
TSharedList<Entry>& SharedListOf() {
  thread_local TSharedList<Entry> list;
  return list;
}

}  // namespace

bool THelmholtzFluid::SharedSaturatedDensity(int end, Extended T, Extended& rho) {
  // a call after an error computes for itself: the saturation routines may read the error state
  if (ErrorNumber != 0) return false;
  const TSharedSaturated& entry = SharedListOf<TSharedSaturated>().At(T, static_cast<unsigned>(end));
  if (!(entry.valid && entry.end == end && SameValue(entry.T, T) && entry.fluid == IdentityOf(*this))) return false;
  // the object's own cache of refined densities as the computation would leave it; a refinement it
  // would have found there itself is not counted again
  long refinements = entry.refinements;
  for (std::size_t e = 0; e < 2; ++e) {
    if (!entry.refinedChanged[e]) continue;
    const TRefinedDensity refined{true, entry.refined[3 * e], entry.refined[3 * e + 1], entry.refined[3 * e + 2]};
    TRefinedDensity& own = RefinedDensity[e];
    if (own.valid && SameValue(own.T, refined.T) && SameValue(own.start, refined.start))
      --refinements;
    else
      own = refined;
  }
  RefinementCount += refinements;
  rho = entry.rho;
  return true;
}

void THelmholtzFluid::ShareSaturatedDensity(int end, Extended T, Extended rho, long refinements) {
  // a refinement that drew from the random restarts is not shared: the draws it took from the sequence
  // would not be taken again
  if (RandomRestartDrawn) return;
  TSharedSaturated& entry = SharedListOf<TSharedSaturated>().At(T, static_cast<unsigned>(end));
  entry.valid = true;
  entry.fluid = IdentityOf(*this);
  entry.end = end;
  entry.T = T;
  entry.rho = rho;
  entry.refinements = refinements;
  for (std::size_t e = 0; e < 2; ++e) {
    const TRefinedDensity& now = RefinedDensity[e];
    entry.refinedChanged[e] = (RefinedEnds & (1u << e)) != 0;
    entry.refined[3 * e] = now.T;
    entry.refined[3 * e + 1] = now.start;
    entry.refined[3 * e + 2] = now.rho;
  }
}

bool THelmholtzFluid::SharedSatTemperature(Extended P, Extended x, Extended& T) {
  const TSharedSatTemperature& entry = SharedListOf<TSharedSatTemperature>().At(P, x == 0 ? 0u : 1u);
  if (!(entry.valid && SameValue(entry.P, P) && SameValue(entry.x, x) && entry.fluid == IdentityOf(*this)))
    return false;
  T = entry.T;
  return true;
}

void THelmholtzFluid::ShareSatTemperature(Extended P, Extended x, Extended T) {
  const TFluidIdentity fluid = IdentityOf(*this);
  SharedListOf<TSharedSatTemperature>().At(P, x == 0 ? 0u : 1u) = TSharedSatTemperature{true, fluid, P, x, T};
}

bool THelmholtzFluid::SharedAncillaryDensities(Extended T) {
  if (ErrorNumber != 0) return false;
  const TSharedAncillary& entry = SharedListOf<TSharedAncillary>().At(T, 0);
  if (!(entry.valid && SameValue(entry.T, T) && entry.fluid == IdentityOf(*this))) return false;
  Ancillary = TAncillaryDensities{true, T, entry.liquid, entry.vapour};
  return true;
}

void THelmholtzFluid::ShareAncillaryDensities() {
  const TFluidIdentity fluid = IdentityOf(*this);
  SharedListOf<TSharedAncillary>().At(Ancillary.T, 0) =
      TSharedAncillary{true, fluid, Ancillary.T, Ancillary.liquid, Ancillary.vapour};
}

// ---- The equation's own saturation state ----

const THelmholtzFluid::TEquationSaturation* THelmholtzFluid::EquationSaturation(Extended T) {
  if (PseudoPure || !EquationSaturationEnabled || !(T > 0 && T <= Tc)) return nullptr;
  if (!(EquationSat.valid && SameValue(EquationSat.T, T))) {
    TSharedEquationSaturation& shared = SharedListOf<TSharedEquationSaturation>().At(T, 2);
    const TFluidIdentity fluid = IdentityOf(*this);
    if (shared.valid && shared.fluid == fluid && SameValue(shared.sat.T, T)) {
      EquationSat = shared.sat;
    } else {
      TEquationSaturation sat;
      sat.T = T;
      sat.valid = true;
      // the solve reports nothing: where it fails the ancillary equations answer
      const std::int32_t saved = ErrorNumber;
      const TSaturationJoin* join = T > JoinSearchShare * Tc ? &SaturationJoin() : nullptr;
      if (join != nullptr && join->joined && T > join->T) {
        JoinedSaturation(*join, T, sat);
        sat.found = true;
      } else {
        sat.found = T < Tc && SolveEquationSaturation(T, sat);
        if (!sat.found && join != nullptr && join->joined) sat.found = SaturationFromJoin(T, sat);
      }
      ErrorNumber = saved;
      if (!sat.found) sat.P = sat.rhoL = sat.rhoV = 0;
      EquationSat = sat;
      shared = TSharedEquationSaturation{true, fluid, sat};
    }
  }
  return EquationSat.found ? &EquationSat : nullptr;
}

bool THelmholtzFluid::SaturationNewton(Extended Tt, Extended& dL, Extended& dV, Extended& P) {
  // In reduced form the two conditions are J(delta) = delta (1 + delta phir_delta) = P vc / (R T) and
  // K(delta) = phir + delta phir_delta + ln delta (the Gibbs energy less its ideal-gas part in T alone)
  // equal in both phases; dJ/ddelta = (dP/drho) / (R T) and dK/ddelta = (dJ/ddelta) / delta. Both phases
  // keep a positive isothermal slope (each on its own stable branch).
  struct TPoint {
    Extended J = 0, K = 0, Jd = 0, P = 0;
  };
  const auto at = [&](Extended delta, TPoint& point) {
    if (!(delta > 0) || !Finite(delta)) return false;
    const Extended tau = Tc / Tt, RT = SpecificGasConstant() * Tt;
    Extended p = 0, slope = 0;
    if (!PressureSlopeAt(tau, delta, p, slope)) {
      Extended cv, cp;
      p = PressureAt(tau, delta);
      CaloricDerivativesAt(tau, delta, cv, cp, slope);
    }
    point.P = p;
    point.J = p * vc / RT;
    point.Jd = slope / RT;
    point.K = PhiR(tau, delta) + point.J / delta - 1 + std::log(delta);
    return Finite(point.J) && Finite(point.K) && Finite(point.Jd) && slope > 0;
  };
  // Newton steps on both reduced densities from (dL, dV); a step that leaves a branch or crosses the
  // densities is halved.
  TPoint liquid, vapour;
  if (!(dL > dV) || !at(dL, liquid) || !at(dV, vapour)) return false;
  for (int step = 0; step < 60; ++step) {
    const Extended KdL = liquid.Jd / dL, KdV = vapour.Jd / dV;
    const Extended F1 = liquid.J - vapour.J, F2 = liquid.K - vapour.K;
    const Extended det = vapour.Jd * KdL - liquid.Jd * KdV;
    if (!(det != 0) || !Finite(det)) return false;
    Extended stepL = (F1 * KdV - vapour.Jd * F2) / det;
    Extended stepV = (KdL * F1 - liquid.Jd * F2) / det;
    TPoint nextLiquid, nextVapour;
    bool taken = false;
    for (int halving = 0; halving < 40 && !taken; ++halving) {
      const Extended nextL = dL + stepL, nextV = dV + stepV;
      taken = nextL > 0.5L * dL && nextL < 2 * dL && nextV > 0.5L * dV && nextV < 2 * dV && nextL > nextV &&
              at(nextL, nextLiquid) && at(nextV, nextVapour);
      if (!taken) {
        stepL /= 2;
        stepV /= 2;
      }
    }
    if (!taken) return false;
    dL += stepL;
    dV += stepV;
    liquid = nextLiquid;
    vapour = nextVapour;
    // The steps converge quadratically: after one of 1E-9 the densities lie within some 1E-17 of the
    // root, within the rounding of the relations.
    if (std::fabs(stepL) <= 1E-9L * dL && std::fabs(stepV) <= 1E-9L * dV) {
      // two phases that can be told apart, at one pressure
      if (!(dL > (1 + 1E-9L) * dV) || !(vapour.P > 0)) return false;
      // The liquid's pressure is a small difference of terms up to some 1E10 times larger (far below Tc),
      // its rounding far above the vapour's: the pressure is the vapour's, a smooth function of T to the
      // last digits, and the liquid's must agree with it within its own rounding.
      const Extended rounding = 1E-16L * dL / vc * SpecificGasConstant() * Tt * (2 + std::fabs(liquid.J / dL));
      if (!(std::fabs(liquid.P - vapour.P) <= 1E-9L * vapour.P + 1E3L * rounding)) return false;
      P = vapour.P;
      return true;
    }
  }
  return false;
}

bool THelmholtzFluid::SolveEquationSaturation(Extended T, TEquationSaturation& sat) {
  const auto found = [&](Extended dL, Extended dV, Extended P) {
    sat.P = P;
    sat.rhoL = dL / vc;
    sat.rhoV = dV / vc;
    return true;
  };
  // From the ancillary densities first.
  Extended rhoL = 0, rhoV = 0, P = 0;
  AncillaryDensities(T, rhoL, rhoV);
  const bool ancillary = rhoV > 0 && rhoL > rhoV && Finite(rhoL);
  if (ancillary) {
    Extended dL = rhoL * vc, dV = rhoV * vc;
    if (SaturationNewton(T, dL, dV, P)) return found(dL, dV, P);
  }
  // Where the steps do not get there (ancillary densities far off, near Tc where they bound an unstable
  // stretch of the isotherm), from the state of a lower temperature, carried up in steps that shrink
  // where a step does not converge.
  if (!(T > 0.9L * Tc)) return false;
  Extended Tk = std::max(T - 0.02L * Tc, 0.5L * (T + TMin));
  Extended dL = 0, dV = 0;
  AncillaryDensities(Tk, rhoL, rhoV);
  dL = rhoL * vc;
  dV = rhoV * vc;
  const bool started = rhoV > 0 && rhoL > rhoV && Finite(rhoL) && SaturationNewton(Tk, dL, dV, P);
  AncillaryDensities(T, rhoL, rhoV);  // this object's ancillary densities as they were
  if (!started) return false;
  return CarrySaturation(Tk, T, dL, dV, P, 200, 1E-9L) && found(dL, dV, P);
}

// Carries the two-phase state (reduced densities dL, dV and pressure P) at Tk to T in steps that grow
// while each converges and shrink where one does not, down to smallest * Tc; false when it does not get there.
bool THelmholtzFluid::CarrySaturation(Extended Tk, Extended T, Extended& dL, Extended& dV, Extended& P, int steps,
                                      Extended smallest) {
  Extended dT = std::fabs(T - Tk) / 4;
  for (int k = 0; k < steps && Tk != T; ++k) {
    const Extended Tn = T > Tk ? std::min(T, Tk + dT) : std::max(T, Tk - dT);
    Extended nL = dL, nV = dV, Pn = 0;
    if (SaturationNewton(Tn, nL, nV, Pn)) {
      Tk = Tn, dL = nL, dV = nV, P = Pn;
      dT *= 1.5L;
    } else {
      dT /= 4;
      if (dT < smallest * Tc) return false;
    }
  }
  return Tk == T;
}

bool THelmholtzFluid::SaturationFromJoin(Extended T, TEquationSaturation& sat) {
  const TSaturationJoin& join = SaturationJoin();
  if (!join.joined || !(T < join.T)) return false;
  Extended Tk = join.T, dL = join.rhoL * vc, dV = join.rhoV * vc, P = join.P;
  if (!CarrySaturation(Tk, T, dL, dV, P, 400, 1E-12L)) return false;
  sat.P = P;
  sat.rhoL = dL / vc;
  sat.rhoV = dV / vc;
  return true;
}

namespace {

// The joins computed on this thread, one per fluid (a deque: the references handed out stay valid).
struct TSharedJoin {
  TFluidIdentity fluid;
  THelmholtzFluid::TSaturationJoin join;
};

std::deque<TSharedJoin>& SharedJoins() {
  thread_local std::deque<TSharedJoin> joins;
  return joins;
}

}  // namespace

const THelmholtzFluid::TSaturationJoin& THelmholtzFluid::SaturationJoin() {
  const TFluidIdentity fluid = IdentityOf(*this);
  std::deque<TSharedJoin>& joins = SharedJoins();
  for (const TSharedJoin& entry : joins)
    if (entry.fluid == fluid) return entry.join;
  TSaturationJoin join;
  if (!PseudoPure && EquationSaturationEnabled && Tc > 0 && Pc > 0 && vc > 0) {
    // computing the join leaves nothing behind in the object
    const TAncillaryDensities keptAncillary = Ancillary;
    const std::int32_t saved = ErrorNumber;
    Extended T = std::max(JoinSearchShare * Tc, TMin);
    TEquationSaturation start;
    if (T < Tc && SolveEquationSaturation(T, start)) {
      // the equation's state carried up towards Tc while both densities stay clear of the critical one
      constexpr Extended clear = 0.01L;
      struct TPathState {
        Extended T, dL, dV, P;
      };
      std::vector<TPathState> path{{T, start.rhoL * vc, start.rhoV * vc, start.P}};
      Extended dT = (Tc - T) / 16;
      for (int k = 0; k < 2000 && dT > 1E-10L * Tc; ++k) {
        const TPathState& last = path.back();
        const Extended Tn = last.T + dT;
        Extended nL = last.dL, nV = last.dV, Pn = 0;
        if (Tn < Tc && SaturationNewton(Tn, nL, nV, Pn) && nL > 1 + clear && nV < 1 - clear && Pn < Pc) {
          path.push_back({Tn, nL, nV, Pn});
          dT *= 1.5L;
        } else {
          dT /= 4;
        }
      }
      // the highest state of the path from which a monotonic cubic with the line's slope there reaches Pc at
      // Tc: the slope between a fifth and 2.5 times the secant to the critical point (the cubic then keeps
      // its slope positive and turns no more sharply than the line does)
      for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const Extended tau = Tc / it->T;
        THelmholtzWork liquid, vapour;
        SinglePhaseAt(tau, it->dL, liquid);
        SinglePhaseAt(tau, it->dV, vapour);
        const Extended slope = (vapour.h - liquid.h) / (it->T * (vapour.v - liquid.v));
        const Extended secant = (Pc - it->P) / (Tc - it->T);
        if (Finite(slope) && slope > 0 && secant > 0 && slope <= 2.5L * secant && 2.5L * slope >= secant) {
          join = TSaturationJoin{true, it->T, it->P, slope, it->dL / vc, it->dV / vc};
          break;
        }
      }
    }
    Ancillary = keptAncillary;
    ErrorNumber = saved;
  }
  joins.push_back(TSharedJoin{fluid, join});
  return joins.back().join;
}

void THelmholtzFluid::JoinedSaturation(const TSaturationJoin& join, Extended T, TEquationSaturation& sat) const {
  const Extended span = Tc - join.T;
  const Extended t = std::clamp((T - join.T) / span, Extended(0), Extended(1));
  const Extended secant = (Pc - join.P) / span;
  // the cubic Hermite from (join.T, join.P) with the line's slope to (Tc, Pc) with the secant's
  const Extended t2 = t * t, t3 = t2 * t;
  sat.P = (2 * t3 - 3 * t2 + 1) * join.P + (t3 - 2 * t2 + t) * span * join.slope + (3 * t2 - 2 * t3) * Pc +
          (t3 - t2) * span * secant;
  const Extended root = std::sqrt(1 - t);
  const Extended rhoc = 1 / vc;
  sat.rhoL = rhoc + (join.rhoL - rhoc) * root;
  sat.rhoV = rhoc + (join.rhoV - rhoc) * root;
}

Extended THelmholtzFluid::JoinedTemperature(const TSaturationJoin& join, Extended P) const {
  if (!(P < Pc)) return Tc;
  if (!(P > join.P)) return join.T;
  // the cubic rises monotonically: bisection down to adjacent numbers
  Extended lo = join.T, hi = Tc;
  TEquationSaturation sat;
  for (int k = 0; k < 200; ++k) {
    const Extended middle = (lo + hi) / 2;
    if (!(middle > lo && middle < hi)) break;
    JoinedSaturation(join, middle, sat);
    (sat.P < P ? lo : hi) = middle;
  }
  // the nearer of the two
  TEquationSaturation low, high;
  JoinedSaturation(join, lo, low);
  JoinedSaturation(join, hi, high);
  return std::fabs(low.P - P) <= std::fabs(high.P - P) ? lo : hi;
}

Extended THelmholtzFluid::SaturationPressure(Extended T, Extended x) {
  if (const TEquationSaturation* sat = EquationSaturation(T)) return sat->P;
  return SatPressure(T, x);
}

Extended THelmholtzFluid::SaturationTemperature(Extended P, Extended x) {
  if (PseudoPure || !EquationSaturationEnabled) return SatTemperature(P, x);
  // the temperature at a pressure is a pure function of the fluid's equations: the objects of a fluid on
  // one thread share the last few found (a solve at one pressure asks for it again and again)
  TSharedEquationSatTemperature& shared = SharedListOf<TSharedEquationSatTemperature>().At(P, x == 0 ? 4u : 5u);
  const TFluidIdentity fluid = IdentityOf(*this);
  if (ErrorNumber == 0 && shared.valid && SameValue(shared.P, P) && SameValue(shared.x, x) && shared.fluid == fluid)
    return shared.T;
  const Extended T = EquationSaturationTemperature(P, x);
  if (ErrorNumber == 0 && EquationSaturation(T) != nullptr)
    shared = TSharedEquationSatTemperature{true, fluid, P, x, T};
  return T;
}

Extended THelmholtzFluid::EquationSaturationTemperature(Extended P, Extended x) {
  Extended T0 = SatTemperature(P, x);
  bool fluidAnswered = NoError() && T0 > 0 && T0 < Tc;
  std::int32_t fluidError = ErrorNumber;
  if (P > 0 && P <= Pc && !(fluidAnswered && T0 < 0.85L * Tc)) {
    // near the critical point: the joined line where the pressure lies on it, else the equation's own
    // below the join
    const TSaturationJoin& join = SaturationJoin();
    if (join.joined && P >= join.P) {
      ErrorNumber = 0;
      return JoinedTemperature(join, P);
    }
    if (join.joined && fluidAnswered && T0 >= join.T) {
      T0 = join.T;
      fluidAnswered = true;
      fluidError = 0;
      ErrorNumber = 0;
    }
  }
  // Newton steps on the equation's own saturation pressure from the fluid's saturation temperature, the
  // slope dPsat/dT = (h'' - h') / (T (v'' - v')) from its saturated ends
  if (fluidAnswered) {
    Extended Tn = T0;
    for (int step = 0; step < 12; ++step) {
      const TEquationSaturation* sat = EquationSaturation(Tn);
      if (sat == nullptr) break;
      if (std::fabs(sat->P - P) <= 1E-13L * P) {
        ErrorNumber = fluidError;
        return Tn;
      }
      const Extended tau = Tc / Tn;
      THelmholtzWork liquid, vapour;
      SinglePhaseAt(tau, sat->rhoL * vc, liquid);
      SinglePhaseAt(tau, sat->rhoV * vc, vapour);
      const Extended slope = (vapour.h - liquid.h) / (Tn * (vapour.v - liquid.v));
      if (!(slope > 0) || !Finite(slope)) break;
      const Extended next = Tn - (sat->P - P) / slope;
      if (!(next < Tc && next > 0.5L * Tn)) break;
      if (std::fabs(next - Tn) <= 1E-13L * Tn && EquationSaturation(next) != nullptr) {
        ErrorNumber = fluidError;
        return next;
      }
      Tn = next;
    }
  }
  // Else a bracketing solve on the equation's saturation pressure, which rises with T; where the
  // equation's saturation state is not found (next to Tc) the excess counts as positive, so that the
  // solve ends at the equation's own root or at the edge of that band.
  const auto excess = [&](Extended T) {
    const TEquationSaturation* sat = EquationSaturation(T);
    return sat != nullptr ? sat->P - P : Extended(1);
  };
  Extended lo = fluidAnswered ? T0 : Tc, fLo = excess(lo), hi = Tc, fHi = 1;
  for (int k = 0; k < 80 && !(fLo < 0); ++k) {
    if (fLo > 0) hi = lo, fHi = fLo;
    lo = lo - (Tc - lo + 1E-4L * Tc) * 0.25L;
    if (!(lo > 0.5L * TMin)) break;
    fLo = excess(lo);
  }
  if (!(fLo < 0) || !Finite(fLo)) {
    ErrorNumber = fluidError;
    return T0;
  }
  // Illinois steps
  int side = 0;
  Extended Tn = lo, f = fLo;
  for (int k = 0; k < 300; ++k) {
    Tn = (lo * fHi - hi * fLo) / (fHi - fLo);
    if (!(Tn > lo && Tn < hi)) Tn = (lo + hi) / 2;
    f = excess(Tn);
    if (f == 0 || hi - lo <= 1E-15L * hi || std::fabs(f) <= 1E-15L * P) break;
    if (f > 0) {
      hi = Tn, fHi = f;
      if (side == 1) fLo /= 2;
      side = 1;
    } else {
      lo = Tn, fLo = f;
      if (side == -1) fHi /= 2;
      side = -1;
    }
  }
  if (EquationSaturation(Tn) == nullptr || !(std::fabs(f) <= 1E-9L * P)) {
    // the pressure lies above the equation's saturation pressures that could be found: the fluid's
    // own saturation temperature stands
    ErrorNumber = fluidError;
    return T0;
  }
  ErrorNumber = 0;
  return Tn;
}

int THelmholtzFluid::SinglePhaseSide(Extended T, Extended v) {
  if (!QuickPhaseTest || !(T < PhaseTestTcShare * Tc) || !(v > 0)) return 0;
  Extended rhoL, rhoV;
  AncillaryDensities(T, rhoL, rhoV);
  // ancillaries that do not bound a dome here decide nothing
  if (!(rhoV > 0 && rhoL > rhoV && Finite(rhoL))) return 0;
  const Extended rho = 1 / v;
  if (rho > (1 + PhaseTestMargin) * rhoL) return -1;
  if (rho < (1 - PhaseTestMargin) * rhoV) return 1;
  // Near an end the equation's own end decides (SaturatedVolumes): the state lies beyond it when the
  // equation's pressure at the state's density has passed the saturation pressure on a rising branch,
  // which one evaluation tells; a fluid without the analytic slope compares with the end itself.
  const auto beyondEnd = [&](int end) {
    Extended P = 0, slope = 0;
    if (PressureSlopeAt(Tc / T, vc / v, P, slope)) {
      const Extended Ps = end == 0 ? SaturationPressure(T, 0) : PseudoPure ? DewPressure(T) : SaturationPressure(T, 1);
      return slope > 0 && (end == 0 ? P > Ps : P < Ps);
    }
    return end == 0 ? v < 1 / EquationSaturatedDensity(0, T) : v > 1 / EquationSaturatedDensity(1, T);
  };
  if (rho * rho >= rhoL * rhoV) {
    // liquid side: the liquid end alone
    const Extended refined = SaturatedDensity(0, T);
    const Extended vl = 1 / refined;
    if (std::fabs((v - vl) / vl) < 1e-9L) return 0;  // the saturated liquid (EvaluateState decides)
    if (std::fabs(v / vl - 1) < (refined == rhoL ? SaturationBoundaryBand : RefinedBoundaryBand))
      return beyondEnd(0) ? -1 : 0;
    return v < vl ? -1 : 0;
  }
  const Extended refined = SaturatedDensity(1, T);
  const Extended vv = 1 / refined;
  if (std::fabs(v - vv) < 1e-9L) return 0;  // the saturated vapour (EvaluateState decides)
  if (std::fabs(v / vv - 1) < (refined == rhoV ? SaturationBoundaryBand : RefinedBoundaryBand))
    return beyondEnd(1) ? 1 : 0;
  return v > vv ? 1 : 0;
}

Extended THelmholtzFluid::RefineSaturationDensity(Extended T, Extended rho, Extended x) {
  if (AncillaryOnly) return rho;
  static std::minstd_rand generator;
  // the same temperature and starting density as the last refinement of this end give its result
  TRefinedDensity* cached = x == 0 ? &RefinedDensity[0] : x == 1 ? &RefinedDensity[1] : nullptr;
  if (cached != nullptr && cached->valid && cached->T == T && cached->start == rho) {
    RefinedFromOwnCache = true;
    return cached->rho;
  }
  ++RefinementCount;
  const std::minstd_rand drawnBefore = generator;
  const Extended refined = RefineSaturationDensityAt(T, rho, x, generator);
  if (!(generator == drawnBefore)) RandomRestartDrawn = true;
  if (cached != nullptr) {
    *cached = TRefinedDensity{true, T, rho, refined};
    RefinedEnds |= x == 0 ? 1u : 2u;
  }
  return refined;
}

Extended THelmholtzFluid::RefineSaturationDensityAt(Extended T, Extended rho, Extended x, std::minstd_rand& generator) {
  const Extended Ps = SatPressure(T, x);
  const Extended tau = Tc / T;
  const Extended R = SpecificGasConstant();
  auto residual = [&](Extended r) {
    const Extended delta = r * vc;
    return r * R * T * (1 + delta * dPhiRdDelta(tau, delta)) - Ps;
  };
  const Extended start = rho;
  Extended rho0 = rho;
  Extended r0 = residual(rho0);
  Extended rho1 = 1.001L * rho0;
  Extended rhoNew = rho1;
  Extended r1;
  int step = 0;
  do {
    ++step;
    r1 = residual(rho1);
    if (r1 == r0) return rho0;
    rhoNew = rho1 - r1 / (r1 - r0) * (rho1 - rho0);
    if (rhoNew < 0) rhoNew = std::uniform_real_distribution<double>(0.0, 1.0)(generator) * 1e-6L;
    rho0 = rho1;
    r0 = r1;
    rho1 = rhoNew;
  } while (!(step > 15 || std::fabs(r1) < 0.001L));
  if (step > 15 || !Finite(rhoNew)) return start;
  return rhoNew;
}

// ---- Reference offsets of the fluid's row ----

Extended THelmholtzFluid::EnthalpyOffset() const {
  return FluidRow >= 0 && FluidRow < SubstanceTableRows ? SubstanceTable[FluidRow].EnthalpyOffset : 0;
}

Extended THelmholtzFluid::EntropyOffset() const {
  return FluidRow >= 0 && FluidRow < SubstanceTableRows ? SubstanceTable[FluidRow].EntropyOffset : 0;
}

int THelmholtzFluid::ReferenceOption() const {
  return FluidRow >= 0 && FluidRow < SubstanceTableRows ? SubstanceTable[FluidRow].ReferenceState : 0;
}

void THelmholtzFluid::InputToInternal(int kind, Extended& value) const {
  if (kind == HelmholtzKindX) return;
  ToInternalUnits(kind, value);
  if (kind >= HelmholtzKindH && kind <= HelmholtzKindV && UnitSettings.MolarUnits) value /= Mw;
  if (kind == HelmholtzKindH || kind == HelmholtzKindU) value += EnthalpyOffset();
  if (kind == HelmholtzKindS) value += EntropyOffset();
}

void THelmholtzFluid::InternalToUser(int kind, Extended& value) const {
  if (kind == HelmholtzKindX) return;
  if (kind == HelmholtzKindH || kind == HelmholtzKindU) value -= EnthalpyOffset();
  if (kind == HelmholtzKindS) value -= EntropyOffset();
  FromInternalUnits(kind, value);
  if (kind >= HelmholtzKindH && kind <= HelmholtzKindV && UnitSettings.MolarUnits) value *= Mw;
}

// ---- Constant operations ----

Extended THelmholtzFluid::IsIdealGas() { return 0; }

Extended THelmholtzFluid::MolarMass() { return Mw; }

// The critical constants are asked for outside the property calls that switch the unit conversion on,
// so each converts to the user's units whatever the switch holds.
Extended THelmholtzFluid::T_crit() {
  TFloatFlagsGuard guard;
  ConvertPropertyUnits = true;
  return ConstantInUserUnits(HelmholtzKindT, Tc);
}

Extended THelmholtzFluid::P_crit() {
  TFloatFlagsGuard guard;
  return ConstantInUserUnits(HelmholtzKindP, Pc);
}

Extended THelmholtzFluid::v_crit() {
  TFloatFlagsGuard guard;
  Extended value = ConstantInUserUnits(HelmholtzKindV, vc);
  if (UnitSettings.MolarUnits) value *= Mw;
  return value;
}

// ---- State operations ----

namespace {

// The two long doubles hold the same bits (the 80 bits of the value, not the padding): a signed zero or
// a NaN is only the same as itself.
bool SameBits(Extended a, Extended b) {
  static_assert(std::numeric_limits<Extended>::digits == 64, "80-bit extended precision");
  std::uint64_t aLow = 0, bLow = 0;
  std::uint16_t aHigh = 0, bHigh = 0;
  std::memcpy(&aLow, &a, 8);
  std::memcpy(&bLow, &b, 8);
  std::memcpy(&aHigh, reinterpret_cast<const char*>(&a) + 8, 2);
  std::memcpy(&bHigh, reinterpret_cast<const char*>(&b) + 8, 2);
  return aLow == bLow && aHigh == bHigh;
}

// The unit settings compared field by field, the long double as bits (as the defaulted comparison
// would, without a library call for the reserved words).
bool SameUnits(const TUnitSettings& a, const TUnitSettings& b) {
  if (a.UnitSystem != b.UnitSystem || a.MolarUnits != b.MolarUnits || a.TemperatureUnit != b.TemperatureUnit ||
      a.PressureUnit != b.PressureUnit || a.AngleUnit != b.AngleUnit || a.EnergyUnit != b.EnergyUnit ||
      !(a.AngleFactor == b.AngleFactor))
    return false;
  for (std::size_t i = 0; i < a.Reserved.size(); ++i)
    if (a.Reserved[i] != b.Reserved[i]) return false;
  return true;
}

}  // namespace

bool THelmholtzFluid::RepeatedAnswer(int kind, const TPropertyInputs& inputs, Extended& value) {
  const TLastAnswer& last = LastAnswer;
  if (CheckOnly || InputCount != 2 || last.skipRangeCheck) return false;
  // the pair as SolveStateSteps orders it
  const bool swapped = InputKinds[0] > InputKinds[1];
  const int k1 = swapped ? InputKinds[1] : InputKinds[0], k2 = swapped ? InputKinds[0] : InputKinds[1];
  if (k1 != last.k1 || k2 != last.k2 || kind == k1 || kind == k2 || kind < HelmholtzKindT || kind > HelmholtzKindX)
    return false;
  if (!(inputs[swapped ? 1 : 0] == last.user1 && inputs[swapped ? 0 : 1] == last.user2)) return false;
  if (FluidRow != last.row || ConvertPropertyUnits != last.convert || !SameUnits(UnitSettings, last.units) ||
      !(Mw == last.Mw) || FluidRow < 0 || FluidRow >= SubstanceTableRows)
    return false;
  const TSubstanceInfo& row = SubstanceTable[FluidRow];
  if (row.ReferenceState != last.reference || !(row.EnthalpyOffset == last.enthalpyOffset) ||
      !(row.EntropyOffset == last.entropyOffset))
    return false;
  // the range check the answer passed, on the same values
  for (const auto& [k, v] : {std::pair{k1, last.v1}, std::pair{k2, last.v2}}) {
    if (k == HelmholtzKindT && !(v >= TMin && v <= TMax)) return false;
    if (k == HelmholtzKindP && !(v >= 1e-6L && v <= PMax)) return false;
    if (k == HelmholtzKindX && !(v >= 0 && v <= 1)) return false;
  }
  if (!(k1 == HelmholtzKindT && k2 == HelmholtzKindP)) {
    // A pair other than T and P is first looked up in HelmholtzState, which another call may have
    // changed since (that lookup accepts inputs within 1E-9): only the state this answer left there is
    // known to give the same result.
    bool same = SameBits(HelmholtzState[10], static_cast<Extended>(FluidRow)) &&
                SameBits(HelmholtzState[11], static_cast<Extended>(last.reference));
    for (int k = HelmholtzKindT; same && k <= HelmholtzKindX; ++k)
      same = SameBits(HelmholtzState[static_cast<std::size_t>(k)], last.out[static_cast<std::size_t>(k)]);
    if (!same) return false;
  }
  SkipRangeCheck = false;
  for (int k = HelmholtzKindT; k <= HelmholtzKindX; ++k)
    HelmholtzState[static_cast<std::size_t>(k)] = last.out[static_cast<std::size_t>(k)];
  HelmholtzState[HelmholtzStatePair] = k1 * 10 + k2;
  HelmholtzState[10] = FluidRow;
  HelmholtzState[11] = last.reference;
  value = HelmholtzState[static_cast<std::size_t>(kind)];
  return true;
}

Extended THelmholtzFluid::StateOperation(int kind, const TPropertyInputs& inputs) {
  if (Extended value = 0; LastAnswer.valid && ErrorNumber == 0 && RepeatedAnswer(kind, inputs, value)) return value;
  if (CheckOnly) {
    // A check of a valid pair solves nothing: it clears the error number and gives the held entry, as
    // the solve does on its way out.
    const int k1 = InputKinds[0], k2 = InputKinds[1];
    if (InputCount == 2 && k1 != k2 && kind != k1 && kind != k2 && k1 >= HelmholtzKindT && k1 <= HelmholtzKindX &&
        k2 >= HelmholtzKindT && k2 <= HelmholtzKindX && kind >= HelmholtzKindT && kind <= HelmholtzKindX) {
      SkipRangeCheck = false;
      ErrorNumber = 0;
      return HelmholtzState[static_cast<std::size_t>(kind)];
    }
  }
  TFloatFlagsGuard guard;
  SkipRangeCheck = false;
  SolveState(InputCount, kind, InputKinds[0], InputKinds[1], inputs[0], inputs[1]);
  return HelmholtzState[kind];
}

Extended THelmholtzFluid::Temperature(const TPropertyInputs& inputs) { return StateOperation(HelmholtzKindT, inputs); }
Extended THelmholtzFluid::Pressure(const TPropertyInputs& inputs) { return StateOperation(HelmholtzKindP, inputs); }
Extended THelmholtzFluid::Enthalpy(const TPropertyInputs& inputs) { return StateOperation(HelmholtzKindH, inputs); }
Extended THelmholtzFluid::IntEnergy(const TPropertyInputs& inputs) { return StateOperation(HelmholtzKindU, inputs); }
Extended THelmholtzFluid::Entropy(const TPropertyInputs& inputs) { return StateOperation(HelmholtzKindS, inputs); }
Extended THelmholtzFluid::Volume(const TPropertyInputs& inputs) {
  const Extended v = StateOperation(HelmholtzKindV, inputs);
  return v == 0 ? NotAvailable : v;
}
Extended THelmholtzFluid::Quality(const TPropertyInputs& inputs) { return StateOperation(HelmholtzKindX, inputs); }

}  // namespace qor
