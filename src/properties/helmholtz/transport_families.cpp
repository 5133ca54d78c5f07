// Dense-fluid and refrigerant transport families.
#include "properties/helmholtz/transport_families.h"

#include <cmath>
#include <string>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/range_text.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

using namespace helmholtz;

namespace {


// Form codes are stored as Extended, so they are rounded before a switch can use them; halves
// round away from zero.
int Nearest(Extended value) { return static_cast<int>(std::lround(static_cast<double>(value))); }

// Universal curves of the Dymond-Assael scheme.
constexpr Extended kViscosityCurve[8] = {1.0945L, -9.26324L, 71.0385L, -301.9012L,
                                         797.69L, -1221.977L, 987.5574L, -319.4636L};
// The last coefficient is 0, so the degree-5 loop in LiquidConductivity evaluates a quartic.
constexpr Extended kConductivityCurve[6] = {1.0655L, -3.538L, 12.120L, -12.469L, 4.562L, 0};

}  // namespace

bool TDenseTransportFluid::InRange(Extended T, Extended low, Extended high, const char* name, int missingMessage) {
  // A negative low limit marks a correlation the fluid lacks. It is tested first, so that the
  // caller's missing-data message is set instead of a range message with meaningless limits.
  if (low < 0) {
    SetError(missingMessage, name);
    return false;
  }
  // The negated form also rejects a NaN temperature, which would pass a test written as T < low or
  // T > high.
  if (!(T >= low && T <= high)) {
    SetError(msg::TemperatureOutRangeAllowable, FormatNumber(AutomaticFormat(3), low) + " < T [K] < " + FormatNumber(AutomaticFormat(3), high),
             OutsideRangeText(T, low, high, 3) + " K", "");
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    return false;
  }
  return true;
}

Extended TDenseTransportFluid::DiluteGasViscosity(Extended T) {
  if (!InRange(T, Transport.GasViscTLow, Transport.GasViscTHigh, "Viscosity", 215)) return 1;
  const std::array<Extended, 4>& a = Transport.GasViscCoef;
  // The tens digit selects the form: 23 gives 2.3, which rounds to 2. The units digit must stay
  // below 5, since 25 would give 2.5 and round to 3.
  switch (Nearest(Transport.ViscForm / 10)) {
    case 1: return 1e-12L * std::sqrt(T) / (a[0] + a[1] / T + a[2] / (T * T));
    case 2: return 1e-12L * (a[0] + T * (a[1] + T * (a[2] + T * a[3])));
    case 5: return a[0] + a[1] * std::sqrt(T) + a[2] * T + a[3] * T * std::sqrt(T);
    default: return 1;
  }
}

Extended TDenseTransportFluid::DiluteGasConductivity(Extended T) {
  if (!InRange(T, Transport.GasCondTLow, Transport.GasCondTHigh, "Conductivity", 142)) return 1;
  const std::array<Extended, 4>& c = Transport.GasCondCoef;
  switch (Nearest(Transport.GasCondForm)) {
    case 1: return std::sqrt(T) / (c[0] + c[1] / T + c[2] / (T * T));
    case 2: return c[0] + T * (c[1] + T * (c[2] + T * c[3]));
    default: return 1;
  }
}

Extended TDenseTransportFluid::DenseViscosity(Extended eta0, Extended rhoR) {
  // Inverse viscosity scale Tc^(1/6) / (Mw^(1/2) Pc^(2/3)), with Pc taken from kPa to bar; the
  // sixth root is a cube root of a square root.
  const Extended xi = std::cbrt(std::sqrt(Tc)) / (std::sqrt(Mw) * RealPower(Pc / 100, 2.0L / 3));
  Extended D = 0;
  if (rhoR <= 0.1L) {
    D = 1.656L * RealPower(rhoR, 1.111L);
  } else if (rhoR <= 0.9L) {
    // The density pieces nearly meet at their limits: at 0.9 this one gives D of about 2.649 and
    // the next about 2.652.
    D = 0.0607L * RealPower(9.045L * rhoR + 0.63L, 1.739L);
  } else if (rhoR <= 2.2L) {
    D = std::pow(10.0L, 4 - std::pow(10.0L, 0.6439L - 0.1005L * rhoR));
  } else if (rhoR < 2.6L) {
    // 2.2 cubed is 10.648, so this correction starts from almost zero where the branch takes over
    // and grows with density.
    const Extended r3 = rhoR * rhoR * rhoR - 10.65L;
    D = std::pow(10.0L, 4 - std::pow(10.0L, 0.6439L - 0.1005L * rhoR - 0.000475L * r3 * r3));
  } else if (rhoR > 2.6L) {
    SetError(msg::PressureOutRangeAllowable, "reduced density < 2.6");
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    return eta0;
  }
  // The excess term D / xi is in micropoise, so eta0 goes from Pa s to micropoise (factor 1e7) for
  // the sum and back afterwards.
  const Extended E = eta0 * 1e7L;
  return (E + D / xi) / 1e7L;
}

bool TDenseTransportFluid::DenseConductivity(Extended lambda0, Extended rhoR, Extended& lambda) {
  const Extended R = SpecificGasConstant();
  // The critical compressibility factor is dimensionless; its fifth power scales the excess
  // conductivity below.
  const Extended Zc = Pc * vc / (Tc * R);
  const Extended Z5 = Zc * Zc * Zc * Zc * Zc;
  const Extended G = std::cbrt(std::sqrt(Tc)) * Z5 * std::sqrt(Mw) / RealPower(Pc / 100, 2.0L / 3);
  Extended delta = 0;
  if (rhoR <= 0.5L) {
    // The -1 makes the excess vanish at zero density, leaving lambda0 alone.
    delta = 5.8576e-5L * (std::exp(0.535L * rhoR) - 1);
  } else if (rhoR <= 2.0L) {
    delta = 5.48104e-5L * (std::exp(0.67L * rhoR) - 1.069L);
  } else if (rhoR <= 2.8L) {
    delta = 1.2451584e-5L * (std::exp(1.155L * rhoR) + 2.016L);
  } else {
    SetError(msg::PressureOutRangeConductivity);
    return false;
  }
  lambda = lambda0 + delta / G;
  return true;
}

Extended TDenseTransportFluid::LiquidViscosity(Extended T, Extended) {
  if (!InRange(T, Transport.LiqViscTLow, Transport.LiqViscTHigh, "Viscosity", 215)) return 1;
  const std::array<Extended, 4>& b = Transport.LiqViscCoef;
  const int g = Nearest(Transport.ViscForm / 10);
  // Removing the tens leaves the liquid form: 23 - 20 = 3 selects the exponential. Codes other
  // than 2 and 3 use the cubic in T.
  const int l = Nearest(Transport.ViscForm - 10 * g);
  switch (l) {
    case 2: return 1e-6L * (b[0] + b[1] / T + b[2] / (T * T) + b[3] / (T * T * T));
    case 3: return 0.001L * std::exp(b[0] + b[1] / T + b[2] * T + b[3] * T * T);
    default: return 1e-6L * (b[0] + T * (b[1] + T * (b[2] + T * b[3])));
  }
}

Extended TDenseTransportFluid::LiquidConductivity(Extended T, Extended) {
  if (!InRange(T, Transport.LiqCondTLow, Transport.LiqCondTHigh, "Conductivity", 215)) return 1;
  const std::array<Extended, 4>& d = Transport.LiqCondCoef;
  return d[0] + T * (d[1] + T * (d[2] + T * d[3]));
}

Extended TDenseTransportFluid::Property(const TPropertyInputs& inputs, bool conductivity) {
  TFloatFlagsGuard guard;
  if (CheckOnly) return NotAvailable;
  SolveCallersState(inputs);
  if (HasError()) return NotAvailable;
  const Extended x = HelmholtzState[HelmholtzKindX];
  // Mixtures must be refused before the branch is chosen, because the default LiquidSide would
  // take a quality of 0.5 for liquid.
  if (RefuseTwoPhase(conductivity ? "Conductivity" : "Viscosity", x, conductivity ? 130 : 144)) return NotAvailable;
  Extended T = HelmholtzState[HelmholtzKindT];
  ToInternalUnits(HelmholtzKindT, T);
  Extended v = HelmholtzState[HelmholtzKindV];
  ToInternalUnits(HelmholtzKindV, v);
  // The correlations work per kilogram, so a molar volume is divided by Mw before vc / v forms the
  // reduced density.
  if (UnitSettings.MolarUnits) v /= Mw;
  const Extended rhoR = vc / v;
  Extended value;
  if (LiquidSide(x) || CompressedLiquidBeyondPc()) {
    value = conductivity ? LiquidConductivity(T, v) : LiquidViscosity(T, v);
  } else if (conductivity) {
    // On failure value has not been assigned, so the function leaves before using it.
    if (!DenseConductivity(DiluteGasConductivity(T), rhoR, value)) return -1;
  } else {
    value = DenseViscosity(DiluteGasViscosity(T), rhoR);
  }
  // The correlations return a placeholder of 1 after an error, so this check must precede the unit
  // conversion or the placeholder would be reported as a result.
  if (HasError()) return NotAvailable;
  FromInternalUnits(conductivity ? KindConductivity : KindViscosity, value);
  return value;
}

Extended TDenseTransportFluid::Viscosity(const TPropertyInputs& inputs) { return Property(inputs, false); }
Extended TDenseTransportFluid::Conductivity(const TPropertyInputs& inputs) { return Property(inputs, true); }

// ---- Refrigerant family: the hard-sphere liquid side ----

Extended TRefrigerantTransportFluid::LiquidViscosity(Extended T, Extended v) {
  const Extended V = v * Mw / 1000;  // m^3/mol
  const Extended Tr = T / Tc;
  const Extended V0 = 1e-6L * (HardSphereV0[0] + HardSphereV0[1] * Tr + HardSphereV0[2] * Tr * Tr);
  const Extended X = V0 / V;
  Extended S = 0;
  // Horner's scheme from the highest power down. Each pass ends with a multiplication by X, so the
  // constant term is added after the loop.
  for (int i = 7; i >= 1; --i) S = (S + kViscosityCurve[i]) * X;
  S += kViscosityCurve[0];
  // The curve gives the logarithm of a reduced viscosity. Mw / 1000 is in kg/mol, matching
  // GasConstant in J/(mol K) and V in m^3/mol.
  return std::pow(10.0L, S) * std::sqrt(Mw / 1000 * GasConstant * T) / (6.035e8L * RealPower(V, 2.0L / 3));
}

Extended TRefrigerantTransportFluid::LiquidConductivity(Extended T, Extended v) {
  // The marker must be caught here, or -999 would enter the result as a scale factor. The 1
  // returned is discarded by the error check in Property.
  if (CondScale[0] == -999) {
    SetError(msg::DataNotAvailableConditions, "Conductivity");
    return 1;
  }
  const Extended V = v * Mw / 1000;
  const Extended Tr = T / Tc;
  const Extended V0 = 1e-6L * (HardSphereV0[0] + HardSphereV0[1] * Tr + HardSphereV0[2] * Tr * Tr);
  const Extended X = V0 / V;
  Extended S = 0;
  for (int i = 5; i >= 1; --i) S = (S + kConductivityCurve[i]) * X;
  S += kConductivityCurve[0];
  // The scale factor is linear in Tr: at Tr = 0.8 it is CondScale[0] - 0.2 CondScale[1], and at
  // the critical temperature just CondScale[0].
  return (CondScale[0] + CondScale[1] * (Tr - 1)) * std::pow(10.0L, S) /
         (1.936e7L * RealPower(V, 2.0L / 3) * std::sqrt(Mw / 1000 / (T * GasConstant)));
}

}  // namespace qor
