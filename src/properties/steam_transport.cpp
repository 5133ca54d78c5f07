// Steam and water: specific heats, speed of sound, viscosity, thermal conductivity, Prandtl number,
// surface tension, volumetric expansion coefficient and fugacity. Each starts from the state solver
// (except SurfaceTension) and works on SteamStateCache in the user's units; derivatives are taken by
// calling the object's own state operations with shifted arguments, and every such operation puts the
// cache, the input indicators and the arguments back before it returns.
//
// Viscosity and conductivity follow the IAPS Formulation 1985 for the viscosity and for the thermal
// conductivity of ordinary water substance, without the critical enhancement, evaluated in English
// units. Coefficient tables: J. V. Sengers and B. Kamgar-Parsi, J. Phys. Chem. Ref. Data 13, 185 (1984)
// (viscosity, H_ij), and J. V. Sengers, J. T. R. Watson, R. S. Basu, B. Kamgar-Parsi and R. C.
// Hendricks, J. Phys. Chem. Ref. Data 13, 893 (1984) (thermal conductivity, L_ij); i counts powers of
// (1/T* - 1), j powers of (rho* - 1).
#include <array>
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
#include "properties/steam_nbs.h"
#include "properties/steam_object.h"

namespace qor {

namespace {

constexpr int T_ = KindTemperature, P_ = KindPressure, H_ = KindEnthalpy, U_ = KindInternalEnergy,
              S_ = KindEntropy, V_ = KindSpecificVolume, X_ = KindQuality;

constexpr std::array<std::array<Extended, 7>, 6> ViscosityH = {{
    {0.5132047L, 0.2151778L, -0.2818107L, 0.1778064L, -0.0417661L, 0.0L, 0.0L},
    {0.3205656L, 0.7317883L, -1.070786L, 0.4605040L, 0.0L, -0.01578386L, 0.0L},
    {0.0L, 1.241044L, -1.263184L, 0.2340379L, 0.0L, 0.0L, 0.0L},
    {0.0L, 1.476783L, 0.0L, -0.4924179L, 0.1600435L, 0.0L, -0.003629481L},
    {-0.7782567L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L},
    {0.1885447L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L},
}};

constexpr std::array<std::array<Extended, 6>, 5> ConductivityL = {{
    {1.3293046L, -0.40452437L, 0.2440949L, 0.018660751L, -0.12961068L, 0.044809953L},
    {1.7018363L, -2.2156845L, 1.6511057L, -0.76736002L, 0.37283344L, -0.1120316L},
    {5.2246158L, -10.124111L, 4.9874687L, -0.27297694L, -0.43083393L, 0.13333849L},
    {8.7127675L, -9.5000611L, 4.3786606L, -0.91783782L, 0.0L, 0.0L},
    {-1.8525999L, 0.9340469L, 0.0L, 0.0L, 0.0L, 0.0L},
}};

constexpr Extended ReferenceDensityLbft3 = 19.83687916697879991L;  // 317.763 kg/m3
constexpr Extended ReferenceTemperature = 647.27L;                  // K
constexpr Extended ViscosityScale = 0.13322721249L;                 // lbm/(ft h)
constexpr Extended ConductivityScale = 0.285717155L;                // Btu/(h ft R)

// Single-phase states carry x = +100 or -100; a quality strictly inside (0.001, 0.999) is two-phase.
bool IsTwoPhase(Extended x) { return 0.001L < x && x < 0.999L; }

std::string AutomaticText(Extended value, int digits) {
  TNumberFormat format;
  format.Style = StyleAutomatic;
  format.Digits = static_cast<std::int16_t>(digits);
  return FormatNumber(format, value);
}

// Message 214 for a two-phase state.
void RejectTwoPhase(const char* property, Extended x) { SetError(msg::NotDeterminedTwoPhase, property, AutomaticText(x, 4)); }

// The cache, the input count and the indicators of a call, to be put back after shifted calls.
class TCallSnapshot {
 public:
  explicit TCallSnapshot(const TPropertyObject& object)
      : cache_(SteamStateCache), count_(object.InputCount), kinds_(object.InputKinds) {}
  void RestoreIndicators(TPropertyObject& object) const {
    object.InputCount = count_;
    object.InputKinds = kinds_;
  }
  void RestoreCache() const { SteamStateCache = cache_; }

 private:
  std::array<Extended, 12> cache_;
  std::int32_t count_;
  std::array<std::int32_t, 3> kinds_;
};

void SetIndicators(TPropertyObject& object, int kind1, int kind2) {
  object.InputCount = 2;
  object.InputKinds[0] = kind1;
  object.InputKinds[1] = kind2;
}

// A result that is not a finite number, or a floating-point fault on the way, is a failure (210 unless
// an error is already set).
Extended Checked(Extended value, Extended failed, const TSteamFaultGuard& guard) {
  if (guard.Faulted() || !std::isfinite(value)) {
    if (NoError()) ErrorNumber = msg::ThermodynamicFunctionCallNot;
    return failed;
  }
  return value;
}

// The cached quality, a value below lowLimit counted as -100 (the liquid side).
Extended CachedQuality(Extended lowLimit) {
  const Extended x = SteamStateCache[X_];
  return x < lowLimit ? -100 : x;
}

// T* and rho* of the 1985 transport formulations from the cached state; false after a unit error.
bool ReducedTransportState(Extended& Tstar, Extended& rhoStar) {
  Extended TF = SteamStateCache[T_];
  Extended v = SteamStateCache[V_];
  ToEnglishUnits(-T_, TF, SteamMolarMass);
  ToEnglishUnits(V_, v, SteamMolarMass);
  if (HasError()) return false;
  rhoStar = 1 / (v * ReferenceDensityLbft3);
  Tstar = ((TF - 32) / 1.8L + 273.15L) / ReferenceTemperature;
  return true;
}

template <std::size_t Rows, std::size_t Columns>
Extended DensitySum(const std::array<std::array<Extended, Columns>, Rows>& table, Extended Tstar, Extended rhoStar) {
  Extended sum = 0;
  Extended ti = 1;
  for (std::size_t i = 0; i < Rows; ++i) {
    Extended rj = 1;
    for (std::size_t j = 0; j < Columns; ++j) {
      sum += table[i][j] * ti * rj;
      rj *= rhoStar - 1;
    }
    ti *= 1 / Tstar - 1;
  }
  return sum;
}

// The viscosity and conductivity correlations: the dilute-gas term sqrt(T*) / (1 + a/T* + b/T*^2 - c/T*^3)
// times exp(rho* times the density sum of the table), times the scale, in the user's units.
template <std::size_t Rows, std::size_t Columns>
Extended ReducedCorrelation(const std::array<Extended, 3>& dilute,
                            const std::array<std::array<Extended, Columns>, Rows>& table, Extended scale, int kind,
                            Extended Tstar, Extended rhoStar) {
  const Extended zeroDensity = std::sqrt(Tstar) / (1 + dilute[0] / Tstar + dilute[1] / (Tstar * Tstar) -
                                                   dilute[2] / (Tstar * Tstar * Tstar));
  const Extended densityFactor = std::exp(rhoStar * DensitySum(table, Tstar, rhoStar));
  Extended value = zeroDensity * densityFactor * scale;
  FromEnglishUnits(kind, value, SteamMolarMass);
  return value;
}

// Absolute temperature (K, or R in English units) of a temperature in the user's unit.
Extended AbsoluteTemperature(Extended T) {
  ToInternalUnits(T_, T);
  return UnitSettings.UnitSystem == 1 ? T * 1.8L : T;
}

// The cached state as a state of the fluid formulation: T in K and rho in g/cm3. False for ice (the
// condensed side below the melting point, and at it for Ice), which has no density derivatives here.
bool FluidStateOfCache(std::uint8_t iceFlag, Extended& kelvin, Extended& rho) {
  kelvin = SteamStateCache[T_];
  ToInternalUnits(T_, kelvin);
  const Extended x = SteamStateCache[X_];
  const bool condensedSide = x <= 0.001L;
  if (condensedSide && (kelvin < 273.15L || (iceFlag != 0 && std::fabs(kelvin - 273.15L) < 1E-6L))) return false;
  Extended v = SteamStateCache[V_];
  ToInternalUnits(V_, v);
  if (UnitSettings.MolarUnits != 0) v /= SteamMolarMass;
  rho = 0.001L / v;
  return std::isfinite(rho) && rho > 0 && std::isfinite(kelvin) && kelvin > 0;
}

}  // namespace

inline namespace steam1984 {

Extended TSteamNBS::SpecHeat(const TPropertyInputs& inputs) {
  TSteamFaultGuard guard;
  for (int i = 1; i <= 10; ++i) SteamStateCache[i] = -999;
  if (InputKinds[0] == H_ || InputKinds[1] == H_) {
    IntEnergy(inputs);
  } else {
    Enthalpy(inputs);
  }
  if (HasError()) return -99;
  const Extended x = SteamStateCache[X_];
  if (IsTwoPhase(x)) {
    RejectTwoPhase("SpecHeat", x);
    MessageHelpContext = 139;
    return -99;
  }
  const TCallSnapshot snapshot(*this);
  Extended T = SteamStateCache[T_];
  Extended P = SteamStateCache[P_];
  // a saturated state is differenced just off the line, on its own side; single-phase states (+100,
  // -100) keep their pressure
  if (x >= 0 && x <= 0.01L) {
    P *= 1.0001L;
  } else if (x >= 0.999L && x <= 1) {
    P *= 0.999L;
  }
  if (CheckOnly != 0 || HasError()) return -99;

  SetIndicators(*this, T_, P_);
  Extended kelvin = T;
  ToInternalUnits(T_, kelvin);
  if (std::fabs(kelvin - 273.15L) < 0.001L) T = IceFlag != 0 ? T - 0.001L : T + 0.0015L;
  const Extended h1 = Enthalpy({T, P, 0});
  const Extended x1 = CachedQuality(0.001L);
  const Extended h2 = Enthalpy({T - 0.001L, P, 0});
  const Extended x2 = CachedQuality(0.001L);
  Extended cp;
  if (x1 == x2 && std::fabs(h2 - h1) <= 100) {
    cp = (h1 - h2) / 0.001L;
  } else {
    const Extended h3 = Enthalpy({T + 0.001L, P, 0});
    cp = (h3 - h1) / 0.001L;
  }
  snapshot.RestoreIndicators(*this);
  snapshot.RestoreCache();
  if (HasError()) return -99;
  return Checked(cp, -99, guard);
}

Extended TSteamNBS::CvAtState(const TPropertyInputs&) {
  TSteamFaultGuard guard;
  const TCallSnapshot snapshot(*this);
  Extended cv = -999;
  Extended kelvin, rho;
  if (CheckOnly == 0 && NoError() && FluidStateOfCache(IceFlag, kelvin, rho)) {
    // the fluid: du/dT at the state's own density, on the formulation itself. A step along the isochore
    // through the state solver would cross into the dome from near-saturated liquid.
    TSteamDerivatives d;
    SteamDerivativesAt(kelvin, rho, d);
    cv = d.cv;
    if (UnitSettings.MolarUnits != 0) cv *= SteamMolarMass;
    FromInternalUnits(KindSpecificHeat, cv);
    cv = HasError() ? -999 : Checked(cv, -999, guard);
  } else if (CheckOnly == 0 && NoError()) {
    const Extended T = SteamStateCache[T_];
    const Extended u0 = SteamStateCache[U_];
    const Extended v = SteamStateCache[V_];
    const Extended x0 = CachedQuality(1E-6L);
    TPropertyInputs arguments{T - 0.1L, 0, 0};
    if (std::fabs(x0) < 0.001L) {
      SetIndicators(*this, T_, X_);
      arguments[1] = 0;
    } else {
      SetIndicators(*this, T_, V_);
      arguments[1] = v;
    }
    const Extended u1 = IntEnergy(arguments);
    const Extended x1 = CachedQuality(0.001L);
    if (x0 != x1) {
      arguments[0] = T + 0.1L;
      const Extended u2 = IntEnergy(arguments);
      cv = (u2 - u0) / 0.1L;
    } else {
      cv = (u0 - u1) / 0.1L;
    }
    snapshot.RestoreIndicators(*this);
    cv = HasError() ? -999 : Checked(cv, -999, guard);
  }
  snapshot.RestoreCache();
  return cv;
}

Extended TSteamNBS::Cv(const TPropertyInputs& inputs) {
  SpecHeat(inputs);
  // the two-phase refusal names this operation; any other message keeps the state call's own words
  if (ErrorNumber == msg::NotDeterminedTwoPhase) MessageParams[1] = "Cv";
  if (HasError()) return -999;
  return CvAtState(inputs);
}

Extended TSteamNBS::SoundSpeed(const TPropertyInputs& inputs) {
  TSteamFaultGuard guard;
  const Extended cp = SpecHeat(inputs);
  const Extended T = SteamStateCache[T_];
  const Extended v = SteamStateCache[V_];
  const Extended P = SteamStateCache[P_];
  if (ErrorNumber == msg::NotDeterminedTwoPhase) MessageParams[1] = "SoundSpeed";
  if (HasError()) return -99;
  const Extended cv = CvAtState(inputs);
  Extended kelvin, rho;
  if (CheckOnly == 0 && NoError() && FluidStateOfCache(IceFlag, kelvin, rho)) {
    // the fluid: the isothermal slope at the state's own density and the specific heats there. Volumes
    // at P +- dP through the state solver cross the saturation line from states close to it.
    TSteamDerivatives d;
    SteamDerivativesAt(kelvin, rho, d);
    Extended c = std::sqrt(1000 * d.dPdrho * d.cp / d.cv);  // MPa cm3/g = 1000 m2/s2
    FromInternalUnits(KindVelocity, c);
    return Checked(c, -99, guard);
  }
  Extended dPdv = 0;
  if (CheckOnly == 0 && NoError()) {
    const TCallSnapshot snapshot(*this);
    static constexpr Extended Steps[4] = {0.1L, 0.001L, 100, 0.0001L};
    const int code = UnitSettings.PressureUnit;
    Extended dP = code >= 0 && code <= 3 ? Steps[code] : 0.1L;
    if (dP / P > 0.1L) dP = P / 100;
    SetIndicators(*this, T_, P_);
    const Extended va = Volume({T, P + dP / 2, 0});
    const Extended x1 = CachedQuality(1E-6L);
    const Extended vb = Volume({T, P - dP / 2, 0});
    const Extended x2 = CachedQuality(1E-6L);
    if (x1 == x2) {
      dPdv = std::fabs(vb - va) < 1E-12L ? -P / v : -dP / (vb - va);
    } else {
      const Extended vc = Volume({T, P + dP, 0});
      dPdv = std::fabs(vc - va) < 1E-12L ? -P / v : (dP / 2) / (vc - va);
    }
    snapshot.RestoreIndicators(*this);
    snapshot.RestoreCache();
  }
  if (HasError()) return -99;
  const int code = UnitSettings.PressureUnit;
  Extended c;
  if (UnitSettings.UnitSystem == 0) {
    c = std::sqrt(-v * v * dPdv * cp / cv * 1000);
    if (code == 1) c *= 10;
    if (code == 2) c /= std::sqrt(1000.0L);
    if (code == 3) c *= std::sqrt(1000.0L);
  } else {
    c = std::sqrt(-v * v * dPdv * cp / cv * 144 * 32.17L * (code != 0 ? 14.697L : 1));
    ToInternalUnits(KindVelocity, c);
  }
  if (UnitSettings.MolarUnits != 0) c /= std::sqrt(SteamMolarMass);
  FromInternalUnits(KindVelocity, c);
  return Checked(c, -99, guard);
}

Extended TSteamNBS::Viscosity(const TPropertyInputs& inputs) {
  if (CheckOnly != 0) return -999;
  TSteamFaultGuard guard;
  if (!SolveCallState(inputs)) return -999;
  const Extended x = SteamStateCache[X_];
  if (IsTwoPhase(x)) {
    RejectTwoPhase("Viscosity", x);
    MessageHelpContext = 144;
    return -999;
  }
  Extended Tstar, rhoStar;
  if (!ReducedTransportState(Tstar, rhoStar)) return -999;
  const Extended mu = ReducedCorrelation({0.978197L, 0.579829L, 0.202354L}, ViscosityH, ViscosityScale,
                                         -KindViscosity, Tstar, rhoStar);
  return Checked(mu, -999, guard);
}

Extended TSteamNBS::Conductivity(const TPropertyInputs& inputs) {
  if (CheckOnly != 0) return -999;
  TSteamFaultGuard guard;
  if (!SolveCallState(inputs)) return -999;
  const Extended x = SteamStateCache[X_];
  if (IsTwoPhase(x)) {
    RejectTwoPhase("Conductivity", x);
    return -999;
  }
  Extended Tstar, rhoStar;
  if (!ReducedTransportState(Tstar, rhoStar)) return -999;
  const Extended lambda = ReducedCorrelation({6.978267L, 2.599096L, 0.998254L}, ConductivityL, ConductivityScale,
                                             -KindConductivity, Tstar, rhoStar);
  return Checked(lambda, -999, guard);
}

Extended TSteamNBS::Prandtl(const TPropertyInputs& inputs) {
  MessageParams[1] = "Prandtl";
  const bool tAndP = (InputKinds[0] == T_ && InputKinds[1] == P_) || (InputKinds[0] == P_ && InputKinds[1] == T_);
  if (InputCount != 2 || !tAndP) {
    SetError(msg::FunctionRequiresPArguments);
    return -999;
  }
  if (CheckOnly != 0 || HasError()) return -999;
  TSteamFaultGuard guard;
  const Extended mu = Viscosity(inputs);
  if (HasError()) return -999;
  Extended cp = SpecHeat(inputs);
  if (HasError()) return -999;
  Extended k = Conductivity(inputs);
  if (HasError()) return -999;
  if (UnitSettings.UnitSystem == 0 && UnitSettings.EnergyUnit == 1) k /= 1000;
  if (UnitSettings.MolarUnits != 0) cp /= SteamMolarMass;
  return Checked(mu * cp / k, -999, guard);
}

Extended TSteamNBS::SurfaceTension(const TPropertyInputs& inputs) {
  if (InputCount != 1 || InputKinds[0] != T_) {
    SetError(msg::TemperatureOnlyArgumentAside, "SurfaceTension");
    return -999;
  }
  // The check call's placeholder argument is not a temperature to judge.
  if (CheckOnly != 0) return -999;
  TSteamFaultGuard guard;
  Extended T = inputs[0];
  ToInternalUnits(T_, T);
  if (!(T >= 273.15L && T <= 647.1L)) {
    SetError(msg::TemperatureOutRangeAllowable, "273.15 K < T < 647.09 K", OutsideRangeText(T, 273.15L, 647.1L, 3) + " K", "");
    return -999;
  }
  const Extended w = (0.999686L - T / ReferenceTemperature) / 0.999686L;
  Extended sigma = 0.2358L * RealPower(w, 1.256L) * (1 - 0.625L * w);
  FromInternalUnits(KindSurfaceTension, sigma);
  return Checked(sigma, -999, guard);
}

Extended TSteamNBS::VolExpCoef(const TPropertyInputs& inputs) {
  if (CheckOnly != 0) {
    // the check call judges the input combination only
    SolveCallState(inputs);
    return -999;
  }
  TSteamFaultGuard guard;
  if (!SolveCallState(inputs)) return -999;
  const TCallSnapshot snapshot(*this);
  const Extended x = SteamStateCache[X_];
  if (IsTwoPhase(x)) {
    RejectTwoPhase("VolExpCoef", x);
    return -999;
  }
  const Extended T = SteamStateCache[T_];
  Extended P = SteamStateCache[P_];
  if (0 <= x && x <= 0.001L) P *= 1.01L;
  if (0.99L <= x && x <= 1) P *= 0.99L;
  SetIndicators(*this, T_, P_);
  const Extended rho1 = 1 / Volume({T, P, 0});
  const Extended x1 = SteamStateCache[X_];
  const Extended rho2 = 1 / Volume({T - 0.001L, P, 0});
  const Extended x2 = SteamStateCache[X_];
  Extended beta;
  if (x1 == x2) {
    beta = -(rho1 - rho2) / (rho1 * 0.001L);
  } else {
    const Extended rho3 = 1 / Volume({T + 0.001L, P, 0});
    beta = (rho1 - rho3) / (rho1 * 0.001L);
  }
  snapshot.RestoreIndicators(*this);
  snapshot.RestoreCache();
  if (HasError()) return -999;
  return Checked(beta, -999, guard);
}

Extended TSteamNBS::Fugacity(const TPropertyInputs& inputs) {
  if (CheckOnly != 0) {
    // the check call judges the input combination only
    return SolveCallState(inputs) ? 1 : -999;
  }
  TSteamFaultGuard guard;
  if (!SolveCallState(inputs)) return -999;
  const Extended T = SteamStateCache[T_];
  const Extended h = SteamStateCache[H_];
  const Extended s = SteamStateCache[S_];
  Extended P0 = 0.001L;
  FromInternalUnits(P_, P0);
  const TCallSnapshot snapshot(*this);
  SetIndicators(*this, T_, P_);
  Enthalpy({T, P0, 0});
  snapshot.RestoreIndicators(*this);
  if (HasError()) return -999;
  const Extended h0 = SteamStateCache[H_];
  const Extended s0 = SteamStateCache[S_];
  Extended Rgas = 8.3144L;
  FromInternalUnits(S_, Rgas);
  if (UnitSettings.MolarUnits == 0) Rgas /= SteamMolarMass;
  const Extended f = P0 * std::exp(((h - h0) / AbsoluteTemperature(T) - (s - s0)) / Rgas);
  return Checked(f, -999, guard);
}

}  // namespace steam1984

}  // namespace qor
