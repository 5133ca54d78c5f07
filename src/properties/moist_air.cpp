// Moist air: saturation, the water-vapour and dry-air correlations, the humidity relations, the
// operations of TAirH2O and the iterations they share.
//
// Correlations: saturation over liquid water, W. Wagner and A. Pruss, J. Phys. Chem. Ref. Data 22 (1993)
// 783; over ice and the virial coefficients of water vapour, R. W. Hyland and A. Wexler, ASHRAE Trans.
// 89 (1983) 500-519 and 520-535.
#include "properties/moist_air.h"

#include <algorithm>
#include <cmath>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/property_units.h"

namespace qor {

namespace {

// Computes properties of moist air from three inputs and draws the lines of a psychrometric chart.
// An operation passes its inputs to Open, which checks the combination, then reduces them to
// temperature, pressure and humidity ratio or relative humidity, and evaluates its formula from
// there. Where no direct formula exists, an iteration runs another operation of the same object
// through Nested until the given value is met. Values stay in user units except inside the
// correlations, which work in K and kPa or Pa. Failures travel through the shared ErrorNumber, so
// a result counts only after an error test.
constexpr Extended MassRatio = 0.62198L;          // molar mass of water / molar mass of dry air
constexpr Extended VapourGasConstant = 0.46152L;  // kJ/kg-K
constexpr Extended WaterMolarMass = 18.015268L;
constexpr Extended IcePoint = 273.15L;
constexpr Extended UniversalGasConstant = 8.31441L;

// The kind bits of an input combination.
constexpr std::uint32_t Bit(int kind) { return 1u << kind; }
// One bit per kind makes a combination independent of the order in which the inputs were given: T,
// P, R and R, T, P yield the same mask, and one table entry covers both.
constexpr std::uint32_t T_ = Bit(KindTemperature), P_ = Bit(KindPressure), H_ = Bit(KindEnthalpy),
                        V_ = Bit(KindSpecificVolume), B_ = Bit(KindWetBulb), D_ = Bit(KindDewPoint),
                        W_ = Bit(KindHumidityRatio), R_ = Bit(KindRelativeHumidity);

constexpr std::uint32_t TemperatureCombos[] = {P_ | R_ | W_, P_ | B_ | R_, P_ | B_ | W_, P_ | V_ | R_,
                                               P_ | V_ | W_, P_ | H_ | R_, P_ | H_ | W_};
// Enthalpy hands its inputs unchanged to Temperature when a volume is among them, so the two
// volume entries here must also stand in TemperatureCombos.
constexpr std::uint32_t EnthalpyCombos[] = {T_ | P_ | R_, T_ | P_ | W_, T_ | P_ | B_, T_ | P_ | D_,
                                            P_ | V_ | R_, P_ | V_ | W_, P_ | R_ | W_, P_ | R_ | D_};
// IntEnergy passes its inputs on as they are: with T to Enthalpy, with H to Temperature, and
// without W to HumRat as well. A new entry here needs its counterpart in the tables of those
// operations.
constexpr std::uint32_t IntEnergyCombos[] = {P_ | T_ | R_, P_ | T_ | W_, P_ | H_ | R_, P_ | H_ | W_};
constexpr std::uint32_t StateCombos[] = {T_ | P_ | R_, T_ | P_ | W_, T_ | P_ | D_, T_ | P_ | B_,
                                         P_ | R_ | W_, P_ | R_ | D_};
// T is in each of these entries because the specific heats are differences over T, and
// SpecificHeatOf writes to the slot PosT.
constexpr std::uint32_t SpecHeatCombos[] = {T_ | P_ | R_, T_ | P_ | W_, T_ | P_ | D_, T_ | P_ | B_};
constexpr std::uint32_t WetBulbCombos[] = {P_ | T_ | R_, P_ | T_ | W_, P_ | T_ | D_, P_ | H_ | R_, P_ | H_ | W_,
                                           P_ | H_ | D_, T_ | P_ | H_, P_ | R_ | W_, P_ | R_ | D_};
constexpr std::uint32_t DewPointCombos[] = {T_ | P_ | R_, T_ | P_ | W_, T_ | P_ | B_,
                                            P_ | V_ | R_, P_ | V_ | W_, P_ | R_ | W_};
constexpr std::uint32_t HumRatCombos[] = {P_ | D_ | T_, P_ | D_ | R_, P_ | D_ | H_, P_ | D_ | V_, P_ | D_ | B_,
                                          T_ | P_ | R_, T_ | P_ | B_, T_ | P_ | H_, P_ | V_ | T_, P_ | V_ | R_,
                                          P_ | H_ | R_, P_ | B_ | R_};
constexpr std::uint32_t RelHumCombos[] = {T_ | P_ | W_, T_ | P_ | B_, T_ | P_ | H_, P_ | D_ | T_, P_ | D_ | V_,
                                          P_ | V_ | T_, P_ | V_ | W_, P_ | H_ | W_, P_ | B_ | W_};

bool Molar() { return UnitSettings.MolarUnits != 0; }
bool English() { return UnitSettings.UnitSystem == 1; }

// Every moist-air operation works in user units: the unit conversions stay on for the whole call, also
// for the operations it nests.
class TConvertOn {
 public:
  // The earlier value is kept rather than assumed false. When one operation nests another, the
  // inner destructor restores true, and the outer operation goes on with conversions enabled.
  TConvertOn() : saved_(ConvertPropertyUnits) { ConvertPropertyUnits = true; }
  ~TConvertOn() { ConvertPropertyUnits = saved_; }
  TConvertOn(const TConvertOn&) = delete;
  TConvertOn& operator=(const TConvertOn&) = delete;

 private:
  bool saved_;
};

// The unit routines change their argument in place. Taking t by value gives them a local copy, so
// the caller's temperature stays in user units.
Extended ToKelvin(Extended t) {
  ToInternalUnits(KindTemperature, t);
  return t;
}
Extended FromKelvin(Extended t) {
  FromInternalUnits(KindTemperature, t);
  return t;
}
Extended ToKPa(Extended p) {
  ToInternalUnits(KindPressure, p);
  return p;
}
Extended FromKPa(Extended p) {
  FromInternalUnits(KindPressure, p);
  return p;
}

// Partial pressure of the vapour from W and P (any pressure unit).
Extended PartialPressure(Extended w, Extended p) { return w * p / (MassRatio + w); }
// Inverse of PartialPressure. It needs pw below p: at equality the divisor is zero and beyond it
// the result is negative, which is why callers compare the two first. With p = 101 and pw = 1 it
// gives 0.62198 / 100 = 0.0062198, and PartialPressure(0.0062198, 101) returns 1 again.
Extended HumRatOfPartialPressure(Extended pw, Extended p) { return MassRatio * pw / (p - pw); }

// A water-side value (per kg of water, or per kmol of water on a molar basis) per kg of dry air for a
// humidity ratio w, or per kmol of dry air on a molar basis.
Extended WaterTerm(Extended w, Extended value) { return Molar() ? w / MassRatio * value : w * value; }

// Hyland-Wexler virial coefficients of water vapour (pressure series, Pa^-1 and Pa^-2).
Extended VirialB(Extended t) { return 7E-9L - 1.47184E-9L * std::exp(1734.29L / t); }
// Derivative of VirialB with respect to T. The leading factor is the product 1.47184E-9 * 1734.29,
// so a change to a coefficient in VirialB has to be carried over here.
Extended VirialBDeriv(Extended t) { return 2.552597394E-6L * std::exp(1734.29L / t) / (t * t); }
Extended VirialC(Extended t) { return 1.04E-15L - 3.35297E-18L * std::exp(3645.09L / t); }
Extended VirialCDeriv(Extended t) { return 3.35297E-18L * 3645.09L * std::exp(3645.09L / t) / (t * t); }

// Integral of the dry-air specific heat, kJ/kg.
Extended DryAirH(Extended t) {
  // The integration constant is left out, so a single value has no meaning of its own.
  // DryAirEnthalpy subtracts the value at its reference temperature, which cancels the constant.
  return -1.8101E7L / (2 * t * t) + 853030.0L / t - 236360.0L / std::sqrt(t) - 6447.8L * std::log(t) +
         300.72L * std::sqrt(t) - 0.13861L * t + 3.4807E-5L * t * t;
}

// The secant pattern of the moist-air iterations: residual at x0, then steps from x1. On success x is
// the point whose residual met the tolerance within the first 24 steps. The residual may move x (the
// wet-bulb iteration lowers it below saturation). With clearErrors an evaluation error is cleared and
// the residual evaluated again at the midpoint of the last two points.
template <class Residual, class Adjust>
bool SecantSolve(Residual residual, Extended x0, Extended x1, Extended tolerance, bool clearErrors,
                 SecantState& state, Extended& x, Adjust adjust) {
  // Clearing an error goes back to this number instead of to 0, so an error that was set before
  // the search began is not wiped out by it.
  const std::int32_t before = ErrorNumber;
  state = SecantState{};
  state.XPrev = x0;
  state.FPrev = residual(x0);
  if (HasError() && clearErrors) ErrorNumber = before;
  if (HasError()) return false;
  x = x1;
  // The 25th evaluation cannot succeed: even if its residual meets the tolerance, the result is
  // false. A search that needs that many steps counts as not converged.
  for (int step = 1; step <= 25; ++step) {
    Extended r = residual(x);
    // A cancellation by the user is exempt from clearing. It reaches the error test below and ends
    // the search, where any other error earns a second try at the midpoint.
    if (HasError() && clearErrors && ErrorNumber != msg::CalculationsCancelledUser) {
      ErrorNumber = before;
      // The previous point could be evaluated, so half way back to it is more likely to be inside
      // the valid range. There is one retry per step; if the midpoint fails too, the search gives
      // up.
      x = (state.XPrev + x) / 2;
      r = residual(x);
    }
    if (HasError()) return false;
    // The test comes before SecantStep moves x, so the x handed back is the point that was
    // evaluated and not an extrapolation from it.
    if (std::fabs(r) < tolerance) return step <= 24;
    SecantStep(step, x, r, state);
    if (HasError()) return false;
    adjust(x);
  }
  return false;
}

void NoAdjust(Extended&) {}

}  // namespace

// ---- Saturation -----------------------------------------------------------------------------------------

Extended MoistSatPressure(Extended t) {
  // Written as a negation so that a NaN is refused along with zero and negative temperatures. An
  // error already present is kept, and the returned 1 is a placeholder that callers must not use.
  if (!(t > 0)) {
    if (NoError()) SetError(msg::ThermodynamicFunctionCallNot);
    return 1;
  }
  if (t >= IcePoint) {
    // The cap keeps tau at 0.0001 or more. Above 647.096 K tau would turn negative and its
    // fractional powers would be NaN; with the cap, 700 K yields about 22047 kPa, the same as any
    // other temperature beyond it.
    const Extended theta = std::min(t / 647.096L, 0.9999L);
    const Extended tau = 1 - theta;
    const Extended sum = -7.85951783L * tau + 1.84408259L * std::pow(tau, 1.5L) - 11.7866497L * tau * tau * tau +
                         22.6807411L * std::pow(tau, 3.5L) - 15.9618719L * tau * tau * tau * tau +
                         1.80122502L * std::pow(tau, 7.5L);
    return 22064.0L * std::exp(sum / theta);
  }
  // The curve over ice, used below 273.15 K. It yields kPa like the branch above, and the two
  // curves meet at about 0.61 kPa with a slight mismatch that MoistSatTemperature has to allow
  // for.
  const Extended lnp = -5674.5359L / t - 0.51523057L - 0.009677843L * t + 6.2215701E-7L * t * t +
                       2.0747825E-9L * t * t * t - 9.484024E-13L * t * t * t * t + 4.1635019L * std::log(t);
  return std::exp(lnp);
}

// Inverts MoistSatPressure by a secant search, p in kPa and temperatures in K. The second point
// lies 2 K below the start value. The result is valid only without an error: on failure the last
// point is returned just to have a value.
Extended MoistSatTemperature(Extended p, Extended t0) {
  Extended x0 = t0;
  Extended x1 = t0 - 2;
  Extended r0 = MoistSatPressure(x0) - p;
  for (int step = 1; step <= 26 && NoError(); ++step) {
    const Extended r1 = MoistSatPressure(x1) - p;
    if (HasError()) break;
    if (r1 == r0) break;  // no slope: the secant cannot go on
    const Extended x2 = x1 - r1 * (x1 - x0) / (r1 - r0);
    // The step x2 is computed before this test, so the value returned is one secant step better
    // than the point whose residual was within 1E-7 kPa.
    if (std::fabs(r1) < 1E-7L) return x2;
    x0 = x1;
    x1 = x2;
    r0 = r1;
  }
  // A failed evaluation is reported with the error it raised itself. The junction test and the
  // general message below are for searches that ran out of steps or lost their slope.
  if (HasError()) return x1;
  // At the junction of the ice and water curves the secant can cycle between two close points.
  if (std::fabs(x0 - x1) < 1E-4L && std::fabs(x0 - IcePoint) < 1) return (x0 + x1) / 2;
  SetError(msg::ThermodynamicFunctionCallNot);
  return x1;
}

// ---- Supporting routines in user units ------------------------------------------------------------------

Extended TAirH2O::SatPressureUser(Extended t) { return FromKPa(MoistSatPressure(ToKelvin(t))); }

// Returns enthalpy per unit mass of dry air even on a molar basis; callers that need it per mole
// multiply by the molar mass. It converts the temperature itself because the zero point depends on
// the unit system: 0 C in SI, 0 F in English units, where (0 + 459.67) / 1.8 = 255.3722 K.
Extended TAirH2O::DryAirEnthalpy(Extended t) {
  const bool absolute = UnitSettings.TemperatureUnit == 1;
  Extended tK;
  if (English())
    tK = absolute ? t / 1.8L : (t + 459.67L) / 1.8L;
  else
    tK = absolute ? t : t + IcePoint;
  if (tK < 0) {
    SetError(msg::ThermodynamicFunctionCallNot);
    return 999;
  }
  if (English()) return (DryAirH(tK) - DryAirH(255.3722222222222L)) * 0.42992L;
  Extended h = DryAirH(tK) - DryAirH(IcePoint);
  FromInternalUnits(KindEnthalpy, h);  // J when the energy unit is J
  return h;
}

Extended TAirH2O::CondensateEnthalpy(Extended t) {
  const Extended tK = ToKelvin(t);
  // The freezing point itself belongs to ice. At 273.15 K the value is -333.38 kJ/kg and just
  // above it nearly 0, a jump that WetBulb has to deal with. Ten kelvins below, it is -20.69 -
  // 333.38 = -354.07.
  Extended h = tK <= IcePoint ? 2.069L * (tK - IcePoint) - 333.38L : 4.186897L * (tK - IcePoint);
  if (Molar()) h *= WaterMolarMass;
  FromInternalUnits(KindEnthalpy, h);
  return h;
}

// The vapour is taken at its saturation pressure for t, not at its partial pressure in the
// mixture. That pressure goes back through psat in user units. With an error already set the
// function returns 1 and leaves psat untouched.
Extended TAirH2O::VaporEnthalpy(Extended t, Extended& psat) {
  if (HasError()) return 1;
  const Extended tK = ToKelvin(t);
  const Extended pKPa = MoistSatPressure(tK);
  psat = FromKPa(pKPa);
  // The virial coefficients are in powers of 1/Pa, so kPa must become Pa before the correction is
  // formed.
  const Extended p = 1000 * pKPa;
  const Extended t2 = tK * tK;
  const Extended h0 = 1997.98L + 1.8035706L * tK + 3.6400463E-4L * t2 - 1.4677622E-6L * t2 * tK +
                      2.8726608E-9L * t2 * t2 - 1.7508262E-12L * t2 * t2 * tK;
  // Ideal-gas enthalpy minus the real-gas correction R * T^2 * (p * B' + p^2 * C' / 2), with the
  // temperature derivatives of both virial coefficients.
  Extended h = h0 - VapourGasConstant * t2 * (p * VirialBDeriv(tK) + 0.5L * p * p * VirialCDeriv(tK));
  if (Molar()) h *= WaterMolarMass;
  FromInternalUnits(KindEnthalpy, h);
  return h;
}

// Needs a partial pressure above 0, since its logarithm is taken. Entropy meets this by using 0
// for the vapour term when there is no vapour.
Extended TAirH2O::VaporEntropy(Extended pw, Extended t) {
  const Extended tK = ToKelvin(t);
  const Extended p = 1000 * ToKPa(pw);
  const Extended t2 = tK * tK;
  const Extended s0 = 1.7920705L * std::log(tK) + 1.92703L + 1.0959485E-3L * tK - 3.892708E-6L * t2 +
                      8.2520238E-9L * t2 * tK - 8.0622878E-12L * t2 * t2 + 3.0897984E-15L * t2 * t2 * tK;
  // The last factor, 0.23076, is half of the vapour gas constant 0.46152, from integrating the
  // term linear in p. The two constants have to change together.
  Extended s = s0 - VapourGasConstant * std::log(p) - VapourGasConstant * p * (VirialB(tK) + tK * VirialBDeriv(tK)) -
               0.23076L * p * p * (VirialC(tK) + tK * VirialCDeriv(tK));
  if (Molar()) s *= WaterMolarMass;
  FromInternalUnits(KindEntropy, s);
  return s;
}

// Air at its dew point is saturated, so the vapour pressure is the saturation pressure at d. The
// dry-bulb temperature does not enter.
Extended TAirH2O::HumRatFromDewPoint(Extended d, Extended p) {
  const Extended ps = SatPressureUser(d);
  if (ps >= p) {
    SetError(msg::ComputedWaterVaporPressure);
    return NotAvailable;
  }
  return HumRatOfPartialPressure(ps, p);
}

// Solves the energy balance of adiabatic saturation for W: the air leaves saturated at b, and the
// water it took up was supplied as condensate at b. When b equals t the dry-air terms cancel and
// the result is the saturation value ws.
Extended TAirH2O::HumRatFromWetBulb(Extended t, Extended b, Extended p) {
  const Extended ps = SatPressureUser(b);
  if (ps >= p) {
    SetError(msg::ComputedWaterVaporPressure);
    return NotAvailable;
  }
  const Extended ws = HumRatOfPartialPressure(ps, p);
  Extended unused = 0;
  // The water-side enthalpies per unit mass of water, whatever the basis.
  const Extended perMass = Molar() ? 1 / WaterMolarMass : 1;
  const Extended hvB = VaporEnthalpy(b, unused) * perMass;
  const Extended hvT = VaporEnthalpy(t, unused) * perMass;
  const Extended hcB = CondensateEnthalpy(b) * perMass;
  // DryAirEnthalpy is per unit mass on either basis, so the water terms had to be brought to mass
  // units before they can be added to it.
  return (DryAirEnthalpy(b) - DryAirEnthalpy(t) + ws * (hvB - hcB)) / (hvT - hcB);
}

// W and P fix the vapour pressure, and dividing it by R gives the saturation pressure at the
// unknown temperature. With P = 101 kPa, W = 0.0062198 and R = 0.5 that is 1 / 0.5 = 2 kPa,
// reached near 290.65 K.
Extended TAirH2O::TempFromHumRatRelHum(Extended p, Extended r, Extended w) {
  if (!(r > 0)) {
    SetError(msg::FunctionNotConvergeCheck, "Temperature");  // no vapour pressure fixes T when R is 0
    return 0;
  }
  const Extended pws = ToKPa(w * p / (r * (MassRatio + w)));
  const Extended t = MoistSatTemperature(pws, 300);
  if (HasError()) return 0;
  return FromKelvin(t);
}

// MixtureEnthalpy solved for W; a change to one must be mirrored in the other. On a molar basis h
// is per mole of dry air, so the dry-air part is scaled by the molar mass and W / MassRatio is the
// mole ratio.
Extended TAirH2O::HumRatFromEnthalpy(Extended h, Extended t) {
  Extended unused = 0;
  const Extended hv = VaporEnthalpy(t, unused);
  if (Molar()) return (h - DryAirEnthalpy(t) * 28.9669L) * MassRatio / hv;
  return (h - DryAirEnthalpy(t)) / hv;
}

// The result refers to the dry air alone, with W units of water carried along, and not to the
// total mass of the mixture. Saturation is not tested, so a W above the saturation value goes
// through.
Extended TAirH2O::MixtureEnthalpy(Extended t, Extended w) {
  Extended unused = 0;
  const Extended hv = VaporEnthalpy(t, unused);
  if (Molar()) return MolWeight * DryAirEnthalpy(t) + w * hv / MassRatio;
  return DryAirEnthalpy(t) + w * hv;
}

// ---- The object -------------------------------------------------------------------------------------------

TAirH2O::TAirH2O() : TAir(NoSetup{}) {
  HelpContext = 262;
  MolWeight = 28.9669L;
  // Fixed at construction from the unit settings of that moment. The English value is per degree
  // Rankine, which is why IntEnergy multiplies kelvins by 1.8 before using it.
  GasConstant = English() ? 1.9858L : UniversalGasConstant;
  if (!Molar()) GasConstant /= MolWeight;
}

Extended TAirH2O::Nested(Extended (TPropertyObject::*operation)(const TPropertyInputs&),
                         const std::array<std::int32_t, 3>& kinds, const TPropertyInputs& values) {
  // The operations read their input kinds from the object, so these are exchanged for the call and
  // put back afterwards. That lets an operation nest others, or itself, with different inputs.
  // ErrorNumber is not saved: an error in the nested call is meant to reach the caller.
  const std::int32_t savedCount = InputCount;
  const std::array<std::int32_t, 3> savedKinds = InputKinds;
  const std::uint8_t savedCheck = CheckOnly;
  InputCount = 3;
  InputKinds = kinds;
  // Open returns false in check-only mode, so a nested operation would deliver no value unless the
  // flag is cleared.
  CheckOnly = 0;
  const Extended result = (this->*operation)(values);
  InputKinds = savedKinds;
  InputCount = savedCount;
  CheckOnly = savedCheck;
  return result;
}

Extended TAirH2O::Nested(Extended (TPropertyObject::*operation)(const TPropertyInputs&), std::int32_t k1,
                         Extended v1, std::int32_t k2, Extended v2, std::int32_t k3, Extended v3) {
  return Nested(operation, {k1, k2, k3}, TPropertyInputs{v1, v2, v3});
}

// Sorts the inputs into s and returns true only if the operation should go on to compute. In
// check-only mode it returns false without an error once the inputs have passed, so a false result
// alone does not mean bad input.
bool TAirH2O::Open(const TPropertyInputs& inputs, std::span<const std::uint32_t> accepted, std::int32_t requiresMessage,
                   const char* name, TMoistState& s) {
  s = TMoistState{};
  if (HasError()) return false;
  std::uint32_t mask = 0;
  bool sound = InputCount == 3;
  Extended r = 0, w = 0, b = 0, d = 0;
  // The bound holds even if InputCount is larger than the three slots. A wrong count has already
  // made the combination unsound.
  for (int i = 0; i < std::min<std::int32_t>(InputCount, 3); ++i) {
    const int kind = InputKinds[static_cast<std::size_t>(i)];
    const Extended value = inputs[static_cast<std::size_t>(i)];
    // The range test must stand before Bit, which shifts by kind. A kind given twice is refused
    // here; its bit would otherwise merge with the first and hide the repetition.
    if (kind < 1 || kind > KindRelativeHumidity || (mask & Bit(kind)) != 0) {
      sound = false;
      continue;
    }
    mask |= Bit(kind);
    switch (kind) {
      case KindTemperature: s.T = value, s.KnownT = true, s.PosT = i; break;
      case KindPressure: s.P = value, s.KnownP = true, s.PosP = i; break;
      case KindHumidityRatio: s.W = w = value, s.KnownW = true, s.PosW = i; break;
      case KindRelativeHumidity: s.R = r = value, s.KnownR = true, s.PosR = i; break;
      // For wet bulb, dew point and enthalpy s records presence but not the value. Operations
      // fetch the number from the inputs with InputOf.
      case KindWetBulb: s.KnownB = true, s.PosB = i, b = value; break;
      case KindDewPoint: s.KnownD = true, d = value; break;
      case KindEnthalpy: s.Knownh = true; break;
      default: break;
    }
  }
  if (sound) sound = std::find(accepted.begin(), accepted.end(), mask) != accepted.end();
  if (!sound) {
    // Message 133 is shared by several operations and takes the name of the one that was called;
    // the other messages are passed without a name.
    if (requiresMessage == 133) {
      SetError(msg::FunctionRequiresTemperaturePressure, std::string(name).substr(0, 120));
    } else {
      SetError(requiresMessage);
    }
    return false;
  }
  // The negated form also rejects NaN, which would pass a plain test for r < 0 or r > 1.
  if (s.KnownR && !(r >= 0 && r <= 1)) {
    SetError(msg::RelativeHumidityValueSupplied);
    return false;
  }
  if (s.KnownW && !(w >= 0)) {
    SetError(msg::NegativeHumidityRatioEncountered);
    return false;
  }
  // A wet bulb or dew point above the dry bulb is air wetter than saturated: a relative humidity above 1.
  if (CheckOnly == 0 && s.KnownT && ((s.KnownB && b > s.T) || (s.KnownD && d > s.T))) {
    SetError(msg::RelativeHumidityValueSupplied);
    return false;
  }
  return CheckOnly == 0;
}

// Values of the inputs by kind.
namespace {
// The 0 for an absent kind cannot be told from a real 0, so callers look at the Known flags or the
// combination first. The kinds and in must belong together, as they do inside a nested call.
Extended InputOf(const TPropertyObject& o, const TPropertyInputs& in, int kind) {
  for (std::size_t i = 0; i < 3; ++i)
    if (o.InputKinds[i] == kind) return in[i];
  return 0;
}
int PositionOf(const TPropertyObject& o, int kind) {
  for (int i = 0; i < 3; ++i)
    if (o.InputKinds[static_cast<std::size_t>(i)] == kind) return i;
  return -1;
}
}  // namespace

// Brings a state to T, P and at least one of W and R. The order matters: a dew point first becomes
// W, which together with R then gives T, while the wet bulb needs T before it can give W. For P, R
// and D the first two steps run in turn.
bool TAirH2O::ResolveMoistState(const char* name, const TPropertyInputs& in, TMoistState& s) {
  if (s.KnownD && s.KnownP) {
    s.W = HumRatFromDewPoint(InputOf(*this, in, KindDewPoint), s.P);
    s.KnownW = NoError();
  }
  if (HasError()) return false;
  if (s.KnownR && s.KnownW && s.KnownP && !s.KnownT) {
    s.T = TempFromHumRatRelHum(s.P, s.R, s.W);
    if (HasError()) return false;
    s.KnownT = true;
  }
  if (s.KnownT && s.KnownP && s.KnownB) {
    s.W = HumRatFromWetBulb(s.T, InputOf(*this, in, KindWetBulb), s.P);
    if (HasError()) return false;
    s.KnownW = true;
  }
  if (!(s.KnownT && s.KnownP && (s.KnownR || s.KnownW))) {
    SetError(msg::FunctionRequiresTemperaturePressure, name);
    return false;
  }
  return true;
}

// ---- Iterations ----------------------------------------------------------------------------------------

Extended TAirH2O::SolveTempForVolume(int position, bool skipCheck, const TPropertyInputs& inputs, Extended x0,
                                     Extended v) {
  // Temperature takes over the slot of the volume in copies of the inputs, and the other two stay
  // where they are. The nested Volume call then sees P, T and the humidity input.
  std::array<std::int32_t, 3> kinds = InputKinds;
  TPropertyInputs values = inputs;
  kinds[static_cast<std::size_t>(position)] = KindTemperature;
  auto residual = [&](Extended t) {
    values[static_cast<std::size_t>(position)] = t;
    return Nested(&TPropertyObject::Volume, kinds, values) - v;
  };
  SecantState state;
  Extended t = 0;
  // Start value and tolerance are in user units: the second point is one user degree below x0, and
  // the volume must match within 1E-4 of the chosen volume unit.
  if (!SecantSolve(residual, x0, x0 - 1, 1E-4L, true, state, t, NoAdjust)) {
    if (ErrorNumber != msg::CalculationsCancelledUser) SetError(msg::FunctionNotConvergeCheck, "Temperature");
    return NoValue;
  }
  // With W given, a temperature can match the volume and still lie below saturation, so the
  // solution is checked through RelHum. Callers skip this when R was the input, because RelHum
  // refuses R among its inputs and R has already been range-checked.
  if (!skipCheck) {
    values[static_cast<std::size_t>(position)] = t;
    const Extended r = Nested(&TPropertyObject::RelHum, kinds, values);
    MoistState.R = r;
    if (ErrorNumber == msg::RelativeHumidityValueSupplied) ErrorNumber = 0;  // refused above saturation
    if (NoError() && !(r >= 0 && r <= 1)) SetError(msg::FunctionNotConvergeCheck, "Temperature");
  }
  return t;
}

// Searches for the relative humidity that gives volume v at fixed T and P, but returns the
// humidity ratio that follows from it.
Extended TAirH2O::SolveRelHumForVolume(Extended v, Extended t, Extended p) {
  const std::array<std::int32_t, 3> kinds{KindPressure, KindTemperature, KindRelativeHumidity};
  auto residual = [&](Extended r) { return Nested(&TPropertyObject::Volume, kinds, {p, t, r}) - v; };
  // Only the upper side is limited here. A step below 0 makes the nested Volume call fail in Open;
  // SecantSolve then clears that error and tries the midpoint.
  auto limit = [](Extended& r) { r = std::min(r, 0.9999L); };
  SecantState state;
  Extended r = 0;
  if (!SecantSolve(residual, 0.5L, 0.49L, 1E-4L, true, state, r, limit) || !(r >= 0 && r <= 1)) {
    if (ErrorNumber != msg::CalculationsCancelledUser) SetError(msg::FunctionNotConvergeCheck, "The humidity ratio");
    return NoValue;
  }
  const Extended pw = r * SatPressureUser(t);
  if (pw >= p) {
    SetError(msg::ComputedWaterVaporPressure);
    return NotAvailable;
  }
  return HumRatOfPartialPressure(pw, p);
}

// Finds the dry-bulb temperature whose wet bulb is b. T replaces the wet bulb in the inputs, and
// each residual runs a complete WetBulb solution, so this is a search within a search.
Extended TAirH2O::SolveTempForWetBulb(const TPropertyInputs& inputs, int position, Extended b, Extended x0) {
  std::array<std::int32_t, 3> kinds = InputKinds;
  TPropertyInputs values = inputs;
  kinds[static_cast<std::size_t>(position)] = KindTemperature;
  auto residual = [&](Extended t) {
    values[static_cast<std::size_t>(position)] = t;
    return Nested(&TPropertyObject::WetBulb, kinds, values) - b;
  };
  // A dry bulb below the wet bulb is impossible, and a step could otherwise jump there. The small
  // margin keeps T just above b.
  auto raise = [b](Extended& t) { t = std::max(t, b + 1E-6L); };
  SecantState state;
  Extended t = 0;
  if (SecantSolve(residual, x0, x0 - 1, 1E-4L, true, state, t, raise)) return t;
  if (ErrorNumber == msg::CalculationsCancelledUser) return NoValue;
  // The nested wet bulb has a finite accuracy, so the secant can stall close to the root. If both
  // signs were seen less than one degree apart, the crossing is interpolated: +0.2 at 20.5 and
  // -0.2 at 20.1 give 20.5 - 0.2 * 0.4 / 0.4 = 20.3.
  if (state.FPos > 0 && state.FNeg < 0 && std::fabs(state.XPos - state.XNeg) < 1) {
    ErrorNumber = 0;
    return state.XPos - state.FPos * (state.XPos - state.XNeg) / (state.FPos - state.FNeg);
  }
  SetError(msg::FunctionNotConvergeCheck, "Temperature");
  return NoValue;
}

Extended TAirH2O::TemperatureFromEnthalpy(Extended h, Extended p, std::int32_t humidityKind, Extended humidity) {
  auto e = [&](Extended t) {
    return Nested(&TPropertyObject::Enthalpy, KindTemperature, t, KindPressure, p, humidityKind, humidity);
  };
  Extended x0 = FromKelvin(298);
  // Moves the start up by at most ten steps of 5 user degrees while the enthalpy there is below h,
  // so that hot states do not begin far from their root. An evaluation error on the way ends the
  // solution.
  for (int i = 0; i < 10 && NoError() && e(x0) - h < 0; ++i) x0 += 5;
  if (HasError()) return NotAvailable;
  SecantState state;
  Extended t = 0;
  if (!SecantSolve([&](Extended x) { return e(x) - h; }, x0, x0 - 1, 1E-7L, false, state, t, NoAdjust)) {
    if (ErrorNumber != msg::CalculationsCancelledUser) SetError(msg::FunctionNotConvergeCheck, "Temperature");
    return NotAvailable;
  }
  return t;
}

// ---- Operations -------------------------------------------------------------------------------------------

Extended TAirH2O::IsIdealGas() { return 1; }

// Sets a message and still returns a usable number, unlike the critical-point functions below,
// which return NotAvailable.
Extended TAirH2O::MolarMass() {
  SetError(msg::UseFollowingFormulaAir);
  return 28.967L;
}

Extended TAirH2O::T_crit() {
  SetError(msg::CriticalPropertiesNotAvailable);
  return NotAvailable;
}
Extended TAirH2O::P_crit() { return T_crit(); }
Extended TAirH2O::v_crit() { return T_crit(); }
Extended TAirH2O::AcentricFactor() { return T_crit(); }

Extended TAirH2O::Pressure(const TPropertyInputs&) {
  SetError(msg::FunctionNotImplementedPsychrometrics, "Pressure");
  return -1;
}
Extended TAirH2O::Prandtl(const TPropertyInputs&) {
  SetError(msg::FunctionNotImplementedPsychrometrics, "Prandtl");
  return NotAvailable;
}
Extended TAirH2O::SoundSpeed(const TPropertyInputs&) {
  SetError(msg::FunctionNotImplementedPsychrometrics, "SoundSpeed");
  return NotAvailable;
}
Extended TAirH2O::VolExpCoef(const TPropertyInputs&) {
  SetError(msg::FunctionNotImplementedPsychrometrics, "VolExpCoef");
  return NotAvailable;
}

Extended TAirH2O::Temperature(const TPropertyInputs& in) {
  TConvertOn convert;
  if (HasError()) return NotAvailable;
  // A given temperature gets its own message before Open can raise the general one. The comparison
  // with InputCount leaves out kinds that remain in slots beyond the inputs in use.
  if (PositionOf(*this, KindTemperature) >= 0 && PositionOf(*this, KindTemperature) < InputCount) {
    SetError(msg::TemperatureFunctionPsychrometricCalculations);
    return NotAvailable;
  }
  TMoistState s;
  if (!Open(in, TemperatureCombos, 129, "", s)) return NotAvailable;
  const int humidityKind = s.KnownR ? KindRelativeHumidity : KindHumidityRatio;
  const Extended humidity = s.KnownR ? s.R : s.W;
  // With R and W both known a single inversion of the saturation curve is enough, so this case
  // goes ahead of the iterations over other operations.
  if (s.KnownR && s.KnownW) return TempFromHumRatRelHum(s.P, s.R, s.W);
  if (s.KnownB) {
    const Extended b = InputOf(*this, in, KindWetBulb);
    return SolveTempForWetBulb(in, s.PosB, b, b + 5);
  }
  const int vPosition = PositionOf(*this, KindSpecificVolume);
  if (vPosition >= 0)
    return SolveTempForVolume(vPosition, s.KnownR, in, FromKelvin(298), in[static_cast<std::size_t>(vPosition)]);
  return TemperatureFromEnthalpy(InputOf(*this, in, KindEnthalpy), s.P, humidityKind, humidity);
}

Extended TAirH2O::Enthalpy(const TPropertyInputs& in) {
  TConvertOn convert;
  TMoistState s;
  if (!Open(in, EnthalpyCombos, 127, "", s)) return NotAvailable;
  if (s.KnownD) {
    s.W = HumRatFromDewPoint(InputOf(*this, in, KindDewPoint), s.P);
    s.KnownW = true;
  }
  // Temperature is called directly because object and inputs already describe the same state. It
  // then works from T and the humidity input that came with the volume.
  if (PositionOf(*this, KindSpecificVolume) >= 0) {
    s.T = Temperature(in);
    s.KnownT = true;
  }
  if (HasError()) return NotAvailable;
  if (s.KnownT && s.KnownB) {
    s.W = HumRatFromWetBulb(s.T, InputOf(*this, in, KindWetBulb), s.P);
    s.KnownW = true;
    if (HasError()) return NotAvailable;
  }
  if (s.KnownR && s.KnownW && !s.KnownT) {
    s.T = TempFromHumRatRelHum(s.P, s.R, s.W);
    if (HasError()) return NotAvailable;
  }
  // Reached with R as the only humidity measure. The test against P must come before the
  // conversion, since at high temperature the vapour pressure can reach the total pressure.
  if (!s.KnownW) {
    const Extended pw = s.R * SatPressureUser(s.T);
    if (pw >= s.P) {
      SetError(msg::ComputedWaterVaporPressure);
      return NotAvailable;
    }
    s.W = HumRatOfPartialPressure(pw, s.P);
  }
  return MixtureEnthalpy(s.T, s.W);
}

// Computes u = h - P * v, with v per unit of dry air. If h is an input, T and, where it is
// missing, W are solved from the same three inputs.
Extended TAirH2O::IntEnergy(const TPropertyInputs& in) {
  TConvertOn convert;
  TMoistState s;
  if (!Open(in, IntEnergyCombos, 131, "", s)) return NotAvailable;
  Extended h = 0;
  if (s.KnownT) {
    h = Enthalpy(in);
  } else {
    h = InputOf(*this, in, KindEnthalpy);
    s.T = Temperature(in);
  }
  if (HasError()) return NotAvailable;
  if (!s.KnownW) s.W = HumRat(in);
  if (HasError()) return NotAvailable;
  const Extended pw = PartialPressure(s.W, s.P);
  const Extended pa = s.P - pw;
  if (pw >= s.P) {
    SetError(msg::ComputedWaterVaporPressure);
    return NotAvailable;
  }
  Extended t = ToKelvin(s.T);
  if (English()) t *= 1.8L;
  // Dry air fills the volume at its own partial pressure, so v = R * T / pa and P * v = (P / pa) *
  // R * T. With P = 101 and pw = 1 the factor is 1.01.
  Extended pv = s.P / pa * GasConstant * t;
  if (!English()) FromInternalUnits(KindEnthalpy, pv);  // J when the energy unit is J
  return h - pv;
}

Extended TAirH2O::Volume(const TPropertyInputs& in) {
  TConvertOn convert;
  TMoistState s;
  if (!Open(in, StateCombos, 133, "Volume or density", s)) return NotAvailable;
  if (!ResolveMoistState("Volume or density", in, s)) return NotAvailable;
  Extended pw;
  // W wins when both W and R are known, as after a dew point was resolved: the pressure then comes
  // straight from W without another saturation evaluation.
  if (s.KnownW) {
    pw = PartialPressure(s.W, s.P);
  } else {
    pw = s.R * SatPressureUser(s.T);
    if (pw < s.P) s.W = HumRatOfPartialPressure(pw, s.P);
  }
  MoistState = s;
  if (pw >= s.P) {
    SetError(msg::ComputedWaterVaporPressure);
    return NotAvailable;
  }
  // Works in SI with the universal constant, because the member GasConstant depends on the unit
  // system. At 300 K and 100 kPa of dry air, 8.31441 * 300 / 100 = 24.943 per kmol, or about 0.861
  // m3 per kg of dry air.
  Extended v = UniversalGasConstant * ToKelvin(s.T) / ToKPa(s.P - pw);
  if (!Molar()) v /= MolWeight;
  FromInternalUnits(KindSpecificVolume, v);
  return v;
}

// Adds the entropies of the two gases, each at its own partial pressure. The vapour part is then
// scaled to the dry air it belongs to.
Extended TAirH2O::Entropy(const TPropertyInputs& in) {
  TConvertOn convert;
  TMoistState s;
  if (!Open(in, StateCombos, 133, "Entropy", s)) return NotAvailable;
  if (!ResolveMoistState("Entropy", in, s)) return NotAvailable;
  MoistState = s;
  Extended pw = s.KnownW ? PartialPressure(s.W, s.P) : s.R * SatPressureUser(s.T);
  if (pw >= s.P) {
    SetError(msg::ComputedWaterVaporPressure);
    return NotAvailable;
  }
  if (!s.KnownW) s.W = HumRatOfPartialPressure(pw, s.P);
  const Extended sv = pw > 0 ? VaporEntropy(pw, s.T) : 0;
  // A separate dry-air object does this part, so the three inputs stored in this object are left
  // alone. It receives T and the partial pressure of the air in user units, with the conversions
  // still on.
  TAir air;
  air.InputCount = 2;
  air.InputKinds = {KindTemperature, KindPressure, 0};
  air.CheckOnly = 0;
  const Extended sa = air.Entropy(TPropertyInputs{s.T, s.P - pw, 0});
  if (HasError()) return NotAvailable;
  return sa + WaterTerm(s.W, sv);
}

// Takes the central difference of enthalpy or internal energy over one user degree to either side.
// With 41 at T + 1 and 39 at T - 1 the result is (41 - 39) / 2 = 1.
Extended TAirH2O::SpecificHeatOf(bool constantPressure, const TPropertyInputs& in) {
  TConvertOn convert;
  TMoistState s;
  if (!Open(in, SpecHeatCombos, 133, "SpecHeat", s)) return NotAvailable;
  if (!ResolveMoistState("SpecHeat", in, s)) return NotAvailable;
  std::array<std::int32_t, 3> kinds = InputKinds;
  TPropertyInputs values = in;
  if (s.KnownR && !s.KnownW) {
    const Extended pw = s.R * SatPressureUser(s.T);
    if (pw >= s.P) {
      SetError(msg::ComputedWaterVaporPressure);
      return NotAvailable;
    }
    s.W = HumRatOfPartialPressure(pw, s.P);
  }
  // The difference has to be taken at constant water content. Holding R, the wet bulb or the dew
  // point instead would change W with the temperature and mix evaporation into the specific heat,
  // so these inputs are replaced by W.
  for (std::size_t i = 0; i < 3; ++i) {
    if (kinds[i] == KindRelativeHumidity || kinds[i] == KindWetBulb || kinds[i] == KindDewPoint) {
      kinds[i] = KindHumidityRatio;
      values[i] = s.W;
    }
  }
  const auto operation = constantPressure ? &TPropertyObject::Enthalpy : &TPropertyObject::IntEnergy;
  const auto tPosition = static_cast<std::size_t>(s.PosT);
  values[tPosition] = s.T + 1;
  const Extended up = Nested(operation, kinds, values);
  // The lower point may lie below the dew point. That causes no error, because Enthalpy and
  // IntEnergy do not test T, P and W against saturation.
  values[tPosition] = s.T - 1;
  const Extended down = Nested(operation, kinds, values);
  if (HasError()) return NotAvailable;
  return (up - down) / 2;
}

Extended TAirH2O::SpecHeat(const TPropertyInputs& in) { return SpecificHeatOf(true, in); }
Extended TAirH2O::Cv(const TPropertyInputs& in) { return SpecificHeatOf(false, in); }

// Mixes the values of dry air and water vapour, each taken at T alone, with weights built from the
// mass fraction of water. For dry air x is 0 and the formula reduces to the value of air.
Extended TAirH2O::TransportOf(bool viscosity, const TPropertyInputs& in) {
  TConvertOn convert;
  const char* name = viscosity ? "Viscosity" : "Conductivity";
  TMoistState s;
  if (!Open(in, StateCombos, 133, name, s)) return NotAvailable;
  if (!ResolveMoistState(name, in, s)) return NotAvailable;
  MoistState = s;
  if (!s.KnownW) {
    const Extended pw = s.R * SatPressureUser(s.T);
    if (pw >= s.P) {
      SetError(msg::ComputedWaterVaporPressure);
      return NotAvailable;
    }
    s.W = HumRatOfPartialPressure(pw, s.P);
  }
  const Extended x = s.W > 1E-6L ? s.W / (1 + s.W) : 0;
  const Extended pw = PartialPressure(s.W, s.P);
  if (pw >= s.P) {
    SetError(msg::ComputedWaterVaporPressure);
    return NotAvailable;
  }
  auto valueAtT = [&](TAir& gas) {
    gas.InputCount = 1;
    gas.InputKinds = {KindTemperature, 0, 0};
    gas.CheckOnly = 0;
    const TPropertyInputs t{s.T, 0, 0};
    return viscosity ? gas.Viscosity(t) : gas.Conductivity(t);
  };
  Extended yw = 0;
  // Water vapour is evaluated only when there is a noticeable amount of it; otherwise yw stays 0.
  if (pw > 1E-6L) {
    TH2O vapour;
    yw = valueAtT(vapour);
  }
  TAir air;
  const Extended ya = valueAtT(air);
  if (HasError()) return NotAvailable;
  const Extended phi1 = viscosity ? 0.839L : 0.8153L;
  const Extended phi2 = viscosity ? 0.7438L : 0.7257L;
  return (1 - x) * ya / ((1 - x) + phi1 * x) + x * yw / (x + phi2 * (1 - x));
}

Extended TAirH2O::Viscosity(const TPropertyInputs& in) { return TransportOf(true, in); }
Extended TAirH2O::Conductivity(const TPropertyInputs& in) { return TransportOf(false, in); }

// Looks for the temperature x at which saturated air, less the condensate taken up on the way, has
// the enthalpy of the given state. A secant search comes first, a bracketed bisection takes over
// if it fails, and a root above freezing is finally checked against a possible root over ice.
Extended TAirH2O::WetBulb(const TPropertyInputs& in) {
  TConvertOn convert;
  TMoistState s;
  if (!Open(in, WetBulbCombos, 126, "", s)) return NotAvailable;
  if (s.KnownD) {
    s.W = HumRatFromDewPoint(InputOf(*this, in, KindDewPoint), s.P);
    s.KnownW = true;
    if (HasError()) return NotAvailable;
  }
  Extended h = s.Knownh ? InputOf(*this, in, KindEnthalpy) : 0;
  // Once W is known, h, P and W describe the state completely. T is dropped on purpose: h must not
  // be recomputed from it, and the search starts from the general value.
  if (s.KnownT && s.Knownh) {
    s.W = HumRatFromEnthalpy(h, s.T);
    s.KnownW = true;
    s.KnownT = false;
  }
  if (s.KnownR && s.KnownW && !s.KnownT && !s.Knownh) {
    s.T = TempFromHumRatRelHum(s.P, s.R, s.W);
    if (HasError()) return NotAvailable;
    s.KnownT = true;
  }
  // From here the state is T or h, P, and W or R.
  const std::int32_t humidityKind = s.KnownW ? KindHumidityRatio : KindRelativeHumidity;
  const Extended humidity = s.KnownW ? s.W : s.R;
  Extended x0;
  if (s.KnownT) {
    // The balance below needs the enthalpy of the state, so an input with T is turned into h
    // first. One degree below T is a close start, as the wet bulb does not exceed the dry bulb.
    h = Nested(&TPropertyObject::Enthalpy, KindTemperature, s.T, KindPressure, s.P, humidityKind, humidity);
    x0 = s.T - 1;
  } else {
    x0 = FromKelvin(298);
  }
  if (HasError()) return NotAvailable;
  // The condensate term of the residual needs W even when the state was given by R. With T it
  // follows from the saturation pressure; with h it takes a nested HumRat solution.
  if (!s.KnownW) {
    if (s.KnownT) {
      const Extended pw = s.R * SatPressureUser(s.T);
      if (pw >= s.P) {
        SetError(msg::ComputedWaterVaporPressure);
        return NotAvailable;
      }
      s.W = HumRatOfPartialPressure(pw, s.P);
    } else {
      s.W = Nested(&TPropertyObject::HumRat, KindEnthalpy, h, KindPressure, s.P, KindRelativeHumidity, s.R);
    }
    if (HasError()) return NotAvailable;
  }
  const Extended pKPa = ToKPa(s.P);
  const Extended tenK = English() ? 18 : 10;
  auto residual = [&](Extended& x) {
    // Where the saturation pressure exceeds P no saturated air exists and ws would be negative.
    // The point is lowered by 10 K at a time (18 F) until it is back in range, and the caller sees
    // the lowered x through the reference.
    for (int i = 0; i < 100 && MoistSatPressure(ToKelvin(x)) > pKPa; ++i) x -= tenK;
    const Extended ps = SatPressureUser(x);
    const Extended ws = HumRatOfPartialPressure(ps, s.P);
    const Extended hs =
        Nested(&TPropertyObject::Enthalpy, KindTemperature, x, KindPressure, s.P, KindRelativeHumidity, 1);
    // Energy balance of the wet bulb: enthalpy of the state, minus that of saturated air at x,
    // plus that of the water ws - W added as condensate. WaterTerm puts the water part on the same
    // basis as h.
    return h - hs + WaterTerm(ws - s.W, CondensateEnthalpy(x));
  };
  // Bisects a bracket with the residual above 0 at lo and not above 0 at hi (the residual falls with x).
  const auto bisect = [&residual](Extended lo, Extended hi) {
    // Ends on the width of the bracket as well as on the residual. Across the jump at 0 C the
    // residual never gets small, and there only the width can stop it; a bracket of 1 degree takes
    // 34 halvings.
    for (int i = 0; i < 200 && hi - lo > 1E-10L; ++i) {
      Extended mid = (lo + hi) / 2;
      const Extended r = residual(mid);
      if (std::fabs(r) < 1E-7L) return mid;
      (r > 0 ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
  };
  // The residual may lower its point; the secant then goes on from the lowered point.
  SecantState state;
  Extended a = x0;
  state.FPrev = residual(a);
  // Recorded after the evaluation, so that XPrev and FPrev belong to the same point even if the
  // residual moved it.
  state.XPrev = a;
  Extended x = x0 - 1;
  bool solved = false;
  for (int step = 1; step <= 25 && NoError(); ++step) {
    const Extended r = residual(x);
    if (HasError()) break;
    if (std::fabs(r) < 1E-7L) {
      solved = step <= 24;
      break;
    }
    SecantStep(step, x, r, state);
  }
  if (!solved && ErrorNumber != msg::CalculationsCancelledUser) {
    ErrorNumber = 0;  // a failed evaluation far from the root
    // The condensate's enthalpy jumps by the heat of fusion at 0 C, and so does the residual; near 0 C
    // the secant can keep landing on the wrong side of the jump. The residual falls with x: bracket the
    // root by 1 K steps from the start value and bisect. Where the sign changes across the jump itself
    // the bisection closes on 0 C, the bulb at the freezing point with its water partly frozen.
    const Extended step = English() ? 1.8L : 1;
    Extended hi = x0, lo = x0;
    Extended rHi = residual(hi);
    Extended rLo = rHi;
    // At most one of the two loops runs. A positive start residual sends this one upward and
    // leaves rLo positive; otherwise the bracket is sought downward by the next loop. Each is
    // limited to 200 steps.
    for (int i = 0; i < 200 && NoError() && rHi > 0; ++i) {
      lo = hi;
      rLo = rHi;
      hi += step;
      rHi = residual(hi);
    }
    for (int i = 0; i < 200 && NoError() && rLo <= 0; ++i) {
      hi = lo;
      rHi = rLo;
      lo -= step;
      rLo = residual(lo);
    }
    // Both signs are confirmed before bisecting, because the loops can also end on an error or on
    // their step limit.
    if (NoError() && rLo > 0 && rHi <= 0) {
      x = bisect(lo, hi);
      solved = NoError();
    }
  }
  if (!solved) {
    if (ErrorNumber != msg::CalculationsCancelledUser) SetError(msg::WetbulbFunctionNotConverge);
    return NotAvailable;
  }
  // The residual jumps up by the heat of fusion at 0 C, so near 0 C a root over liquid water above it
  // and a root over ice below it can both exist. The bulb's water freezes below 0 C: where the ice
  // root exists (the residual at 0 C, on the ice side, not above 0) it is the wet bulb.
  const Extended freezing = FromKelvin(IcePoint);
  if (x > freezing) {
    Extended hi = freezing;
    const Extended rFreezing = residual(hi);
    // If the residual lowered its argument, the value does not belong to 0 C and says nothing
    // about a root over ice. The search is then skipped and the root over water stands.
    if (NoError() && hi == freezing && rFreezing <= 0) {
      const Extended step = English() ? 1.8L : 1;
      Extended lo = freezing, rLo = rFreezing;
      for (int i = 0; i < 200 && NoError() && rLo <= 0; ++i) {
        hi = lo;
        lo -= step;
        Extended trial = lo;
        rLo = residual(trial);
        if (trial != lo) break;  // the residual lowered its point: no bracket
      }
      if (NoError() && rLo > 0) x = bisect(lo, hi);
      if (HasError()) {
        if (ErrorNumber != msg::CalculationsCancelledUser) SetError(msg::WetbulbFunctionNotConverge);
        return NotAvailable;
      }
    }
  }
  // The search tolerance could leave a wet bulb slightly above the dry bulb for saturated air, and
  // such a pair would be refused when used as input.
  if (s.KnownT) x = std::min(x, s.T);
  return x;
}

// The dew point is the temperature at which the vapour pressure of the air becomes the saturation
// pressure. Inputs are first reduced to that pressure and to T, which also serves as start value
// and upper limit.
Extended TAirH2O::DewPoint(const TPropertyInputs& in) {
  TConvertOn convert;
  TMoistState s;
  if (!Open(in, DewPointCombos, 125, "", s)) return NotAvailable;
  const int vPosition = PositionOf(*this, KindSpecificVolume);
  if (vPosition >= 0) {
    // The relative-humidity check is skipped only when R was given, so air described by volume and
    // W is still tested against saturation.
    s.T = SolveTempForVolume(vPosition, s.KnownR, in, FromKelvin(298), in[static_cast<std::size_t>(vPosition)]);
    if (HasError()) return NotAvailable;
    s.KnownT = true;
  }
  if (s.KnownT && s.KnownB) {
    s.W = HumRatFromWetBulb(s.T, InputOf(*this, in, KindWetBulb), s.P);
    s.KnownW = true;
    if (HasError()) return NotAvailable;
  }
  if (!s.KnownT && s.KnownR && s.KnownW) {
    s.T = TempFromHumRatRelHum(s.P, s.R, s.W);
    if (HasError()) return NotAvailable;
    s.KnownT = true;
  }
  const Extended pw = s.KnownW ? PartialPressure(s.W, s.P) : s.R * SatPressureUser(s.T);
  if (pw >= s.P) {
    SetError(msg::ComputedWaterVaporPressure);
    return NotAvailable;
  }
  const Extended tK = ToKelvin(s.T);
  const Extended td = MoistSatTemperature(ToKPa(pw), tK - 5);
  if (HasError()) return NotAvailable;
  // Limits the dew point to the dry bulb, both for rounding at saturation and for a W above the
  // saturation value.
  return FromKelvin(std::min(td, tK));
}

Extended TAirH2O::HumRat(const TPropertyInputs& in) {
  TConvertOn convert;
  TMoistState s;
  if (!Open(in, HumRatCombos, 123, "", s)) return NotAvailable;
  const int vPosition = PositionOf(*this, KindSpecificVolume);
  // With volume and R the temperature is solved first. The state then continues as T, P and R and
  // is finished by the R branch further down.
  if (vPosition >= 0 && s.KnownR) {
    s.T = SolveTempForVolume(vPosition, true, in, FromKelvin(298), in[static_cast<std::size_t>(vPosition)]);
    if (HasError()) return NotAvailable;
    s.KnownT = true;
  }
  // Dew point and pressure alone determine W, so this return ignores the third input, whichever it
  // is, and comes before any iteration on volume, enthalpy or wet bulb.
  if (s.KnownD) return HumRatFromDewPoint(InputOf(*this, in, KindDewPoint), s.P);
  if (vPosition >= 0 && !s.KnownR)
    return SolveRelHumForVolume(in[static_cast<std::size_t>(vPosition)], s.T, s.P);
  if ((s.KnownB || s.Knownh) && s.KnownR) {
    s.T = Temperature(in);
    if (HasError()) return NotAvailable;
    s.KnownT = true;
  }
  // The test for R matters because the step above may have just set T for an enthalpy input with
  // R. That state belongs to the R branch below.
  if (s.Knownh && s.KnownT && !s.KnownR) return HumRatFromEnthalpy(InputOf(*this, in, KindEnthalpy), s.T);
  if (s.KnownR) {
    const Extended pw = s.R * SatPressureUser(s.T);
    if (pw >= s.P) {
      SetError(msg::ComputedWaterVaporPressure);
      return NotAvailable;
    }
    return HumRatOfPartialPressure(pw, s.P);
  }
  // What remains here is T, P and wet bulb; the other accepted combinations have returned above.
  return HumRatFromWetBulb(s.T, InputOf(*this, in, KindWetBulb), s.P);
}

// Reduces the inputs to T, P and W and returns the vapour pressure divided by the saturation
// pressure at T.
Extended TAirH2O::RelHum(const TPropertyInputs& in) {
  TConvertOn convert;
  if (HasError()) return NotAvailable;
  const int rPosition = PositionOf(*this, KindRelativeHumidity);
  if (rPosition >= 0 && rPosition < InputCount) {
    SetError(msg::OneIndependentVariablesSame);
    return NotAvailable;
  }
  TMoistState s;
  if (!Open(in, RelHumCombos, 124, "", s)) return NotAvailable;
  if (s.KnownD) {
    s.W = HumRatFromDewPoint(InputOf(*this, in, KindDewPoint), s.P);
    s.KnownW = true;
    if (HasError()) return NotAvailable;
  }
  const int vPosition = PositionOf(*this, KindSpecificVolume);
  if (vPosition >= 0 && s.KnownT) {
    s.W = HumRat(in);
    if (HasError()) return NotAvailable;
    s.KnownW = true;
  } else if (vPosition >= 0) {
    // The check inside this call runs RelHum again, but with T in place of the volume. The nested
    // call therefore does not come back to this branch, and the recursion ends after one level.
    s.T = SolveTempForVolume(vPosition, false, in, FromKelvin(298), in[static_cast<std::size_t>(vPosition)]);
    if (HasError()) return NotAvailable;
    s.KnownT = true;
  }
  if (s.Knownh && s.KnownT) s.W = HumRatFromEnthalpy(InputOf(*this, in, KindEnthalpy), s.T);
  if (!s.KnownT) {  // h or B with P and W
    s.T = Temperature(in);
    if (HasError()) return NotAvailable;
    s.KnownT = true;
  } else if (s.KnownB) {
    s.W = HumRatFromWetBulb(s.T, InputOf(*this, in, KindWetBulb), s.P);
    if (HasError()) return NotAvailable;
  }
  Extended ps = 0;
  Extended unused = 0;
  ps = SatPressureUser(s.T);
  VaporEnthalpy(s.T, unused);
  if (HasError()) return NotAvailable;
  const Extended pw = PartialPressure(s.W, s.P);
  if (pw >= s.P) {
    SetError(msg::ComputedWaterVaporPressure);
    return NotAvailable;
  }
  // more water than saturated air holds at its temperature
  if (pw > ps * (1 + 1.0E-9L)) {
    // The margin of 1E-9 lets saturated states pass whose pressures differ by rounding alone, so
    // the ratio returned can exceed 1 by that much.
    SetError(msg::RelativeHumidityValueSupplied);
    return NotAvailable;
  }
  return pw / ps;
}

// ---- Psychrometric chart ----------------------------------------------------------------------------

void TAirH2O::PropertyPlotCurves(std::int32_t kind, std::int32_t& status, std::span<Extended, PlotLineValueCount> values,
                                 std::int32_t& pointCount, std::vector<Extended>& xPoints,
                                 std::vector<Extended>& yPoints) {
  // Serves the chart by request number: 1 tests the limits, 50 fills in default limits and line
  // values, 51 and 52 trace saturation and a line of constant R, 53 a wet-bulb line and 56 a
  // volume line. Values 8 and 9 are the temperature limits and value 10 the pressure.
  TConvertOn convert;
  CheckOnly = 0;
  // Values are 1-based in the chart's protocol.
  auto value = [&](int i) -> Extended& { return values[static_cast<std::size_t>(i - 1)]; };
  const Extended p = value(10);
  // On entry status selects which of the first ten values belongs to the line; an index outside
  // that range gives 0 instead of reading past them.
  auto lineValue = [&]() { return status >= 1 && status <= 10 ? value(status) : Extended{0}; };
  auto humRatAt = [&](std::int32_t k1, Extended v1, std::int32_t k2, Extended v2) {
    return Nested(&TPropertyObject::HumRat, k1, v1, k2, v2, KindPressure, p);
  };
  switch (kind) {
    case 1:
      status = 2;
      // At the upper temperature limit saturated vapour must not exceed the chart pressure, or the
      // saturation line could not be drawn to the edge. A status of -1 reports this.
      if (MoistSatPressure(ToKelvin(value(9))) > ToKPa(value(10))) status = -1;
      return;
    case 50: {
      if (English()) {
        PlotTMin = 272;
        PlotTMax = 310.92777L;
      } else {
        PlotTMin = 273.15L;
        PlotTMax = 313.15L;
      }
      status = 6;
      // In SI units these are 10 to 35 C in steps of 5. The temperatures are written in kelvins
      // and converted to the user's unit, and status holds their number.
      for (int i = 1; i <= 6; ++i)
        value(i) = FromKelvin(English() ? 277.5555L + 5.5555555L * (i - 1) : 283.15L + 5 * (i - 1));
      value(7) = FromKelvin(100);
      value(8) = FromKelvin(PlotTMin);
      value(9) = FromKelvin(PlotTMax);
      value(10) = FromKPa(101.3L);
      return;
    }
    case 51:
    case 52: {
      const Extended r = kind == 51 ? 1 : value(1);
      PlotTMin = ToKelvin(value(8));
      PlotTMax = ToKelvin(value(9));
      xPoints.assign(19, 0);
      yPoints.assign(19, 0);
      // An error left from earlier would make Open refuse each point, so it is cleared before the
      // line is traced.
      ErrorNumber = 0;
      pointCount = 0;
      for (int i = 0; i <= 18; ++i) {
        // Spaced evenly in kelvins: 19 points give 18 intervals, so limits of 273.15 and 313.15 K
        // lead to steps of 40 / 18 = 2.22 K.
        const Extended t = FromKelvin(PlotTMin + (PlotTMax - PlotTMin) * i / 18);
        const Extended w = humRatAt(KindTemperature, t, KindRelativeHumidity, r);
        // The arrays keep their 19 entries, with zeros after a failure. Only the first pointCount
        // entries are valid.
        if (HasError()) break;
        xPoints[static_cast<std::size_t>(i)] = t;
        yPoints[static_cast<std::size_t>(i)] = w;
        pointCount = i + 1;
      }
      return;
    }
    case 53: {
      const Extended b = lineValue();
      xPoints.assign(12, 0);
      yPoints.assign(12, 0);
      ErrorNumber = 0;
      pointCount = 0;
      // The line starts on the saturation curve, where dry bulb and wet bulb are equal, so this
      // point needs no search. Eleven more, for R from 1 down to 0, fill the 12 slots.
      xPoints[0] = b;
      yPoints[0] = humRatAt(KindTemperature, b, KindRelativeHumidity, 1);
      pointCount = 1;
      for (int k = 10; k >= 0 && NoError(); --k) {
        const Extended r = k / 10.0L;
        const Extended t = Nested(&TPropertyObject::Temperature, KindRelativeHumidity, r, KindWetBulb, b,
                                  KindPressure, p);
        const bool failed = HasError();
        const Extended w = failed ? NoValue : humRatAt(KindRelativeHumidity, r, KindWetBulb, b);
        const auto n = static_cast<std::size_t>(pointCount);
        xPoints[n] = failed ? NoValue : t;
        yPoints[n] = w;
        if (HasError()) break;  // the point that failed is not counted
        ++pointCount;
        // Ends the line once it is more than 10 degrees past the right edge. The point beyond the
        // edge is counted, so the line still crosses the border of the chart.
        if (t > value(9) + 10) break;
      }
      return;
    }
    case 56: {
      const Extended v = lineValue();
      xPoints.assign(12, 0);
      yPoints.assign(12, 0);
      pointCount = 0;
      for (int k = 10; k >= 0; --k) {
        // Cleared on each pass so that a point is judged by its own result. The first R for which
        // no temperature or humidity ratio is found ends the line, and the points before it are
        // kept.
        ErrorNumber = 0;
        const Extended r = k / 10.0L;
        const Extended t = Nested(&TPropertyObject::Temperature, KindRelativeHumidity, r, KindSpecificVolume, v,
                                  KindPressure, p);
        if (HasError()) break;
        const Extended w = humRatAt(KindRelativeHumidity, r, KindSpecificVolume, v);
        if (HasError()) break;
        xPoints[static_cast<std::size_t>(pointCount)] = t;
        yPoints[static_cast<std::size_t>(pointCount)] = w;
        ++pointCount;
      }
      return;
    }
    default: return;
  }
}

}  // namespace qor
