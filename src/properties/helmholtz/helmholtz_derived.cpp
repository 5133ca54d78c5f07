// Derived properties of the Helmholtz fluids (specific heats, volume expansivity, speed of sound,
// Prandtl number, surface tension, acentric factor, fugacity), the state of transport calls, and the
// reference-state offsets. The derivatives are differences of states solved through the object's own
// state operations, in the user's units.
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "core/error_state.h"
#include "core/number_text.h"
#include "core/range_text.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/substance_table.h"
#include "properties/helmholtz/helmholtz_fluid.h"
#include "properties/helmholtz/helmholtz_support.h"

namespace qor {

using namespace helmholtz;

namespace {

constexpr int T_ = HelmholtzKindT, P_ = HelmholtzKindP, H_ = HelmholtzKindH, U_ = HelmholtzKindU, S_ = HelmholtzKindS,
              V_ = HelmholtzKindV, X_ = HelmholtzKindX;

// Keeps the header's input count and indicators, and HelmholtzState unless told otherwise, for the
// time an operation solves auxiliary states; puts them back when it ends.
class TAuxiliaryScope {
 public:
  explicit TAuxiliaryScope(TPropertyObject& object, bool keepState = true)
      : object_(object),
        count_(object.InputCount),
        kinds_(object.InputKinds),
        keepState_(keepState),
        state_(HelmholtzState) {}
  ~TAuxiliaryScope() {
    object_.InputCount = count_;
    object_.InputKinds = kinds_;
    if (keepState_) HelmholtzState = state_;
  }
  TAuxiliaryScope(const TAuxiliaryScope&) = delete;
  TAuxiliaryScope& operator=(const TAuxiliaryScope&) = delete;

  // Puts the indicators of an auxiliary call with two inputs in place.
  void Use(int kind1, int kind2) {
    object_.InputCount = 2;
    object_.InputKinds = {kind1, kind2, 0};
  }

 private:
  TPropertyObject& object_;
  std::int32_t count_;
  std::array<std::int32_t, 3> kinds_;
  bool keepState_;
  std::array<Extended, 12> state_;
};

// The pressure of the auxiliary states of a saturated state: into the liquid for x up to 0.001, into
// the vapour for x from 0.99 to 1.
Extended ShiftedPressure(Extended P, Extended x) {
  if (x >= 0 && x <= 0.001L) return P * 1.01L;
  if (x >= 0.99L && x <= 1) return P * 0.99L;
  return P;
}

// A solve of the caller's state that runs also in check mode.
class TCheckModeOff {
 public:
  explicit TCheckModeOff(TPropertyObject& object) : object_(object), saved_(object.CheckOnly) { object_.CheckOnly = 0; }
  ~TCheckModeOff() { object_.CheckOnly = saved_; }
  TCheckModeOff(const TCheckModeOff&) = delete;
  TCheckModeOff& operator=(const TCheckModeOff&) = delete;

 private:
  TPropertyObject& object_;
  std::uint8_t saved_;
};

}  // namespace

bool THelmholtzFluid::RefuseTwoPhase(const char* name, Extended x, std::int32_t helpContext) {
  if (!(x > 0.001L && x < 0.999L)) return false;
  SetError(msg::NotDeterminedTwoPhase, name, FormatNumber(AutomaticFormat(4), x));
  if (helpContext > 0) MessageHelpContext = helpContext;
  return true;
}

void THelmholtzFluid::SolveCallersState(const TPropertyInputs& inputs) {
  const bool uInput = InputKinds[0] == U_ || InputKinds[1] == U_;
  SolveState(InputCount, uInput ? H_ : U_, InputKinds[0], InputKinds[1], inputs[0], inputs[1]);
}

Extended THelmholtzFluid::IsobaricDifference(bool density) {
  // T0, P0 of the solved state (the caller has checked its phase)
  const Extended x = HelmholtzState[X_];
  const Extended T0 = HelmholtzState[T_];
  const Extended P0 = ShiftedPressure(HelmholtzState[P_], x);
  TAuxiliaryScope scope(*this);
  SkipRangeCheck = false;
  scope.Use(T_, P_);
  auto value = [&](Extended T) {
    const TPropertyInputs args{T, P0, 0};
    return density ? 1 / Volume(args) : Enthalpy(args);
  };
  const Extended y1 = value(T0);
  const Extended q1 = HelmholtzState[X_];
  if (HasError()) return -1;
  const Extended y2 = value(T0 - 0.001L);
  const Extended q2 = HelmholtzState[X_];
  if (HasError()) return -1;
  Extended result;
  if (q1 != q2) {
    const Extended y3 = value(T0 + 0.001L);
    if (HasError()) return -1;
    result = density ? (y1 - y3) / (y1 * 0.001L) : (y3 - y1) / 0.001L;
  } else {
    result = density ? -(y1 - y2) / (y1 * 0.001L) : (y1 - y2) / 0.001L;
  }
  return Finite(result) ? result : -1;
}

Extended THelmholtzFluid::SpecHeat(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  if (CheckOnly) return 1;
  SolveCallersState(inputs);
  if (HasError()) return -1;
  if (RefuseTwoPhase("SpecHeat", HelmholtzState[X_], 139)) return -1;
  return IsobaricDifference(false);
}

Extended THelmholtzFluid::VolExpCoef(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  const bool check = CheckOnly != 0;
  {
    TCheckModeOff solveAnyway(*this);
    SolveCallersState(inputs);
  }
  if (HasError()) return -1;
  if (RefuseTwoPhase("VolExpCoef", HelmholtzState[X_], 347)) return -1;
  if (check) return -1;
  return IsobaricDifference(true);
}

Extended THelmholtzFluid::CvAtState(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  const bool check = CheckOnly != 0;
  {
    TCheckModeOff solveAnyway(*this);
    SolveCallersState(inputs);
  }
  if (check || HasError()) return NotAvailable;
  const Extended T0 = HelmholtzState[T_], u0 = HelmholtzState[U_], v0 = HelmholtzState[V_];
  const Extended x0 = HelmholtzState[X_];
  SkipRangeCheck = false;
  Extended kelvin = T0;
  ToInternalUnits(T_, kelvin);
  const Extended dT = std::fabs(kelvin - Tc) < 10 ? 0.01L : 0.1L;
  TAuxiliaryScope scope(*this);
  scope.Use(T_, V_);
  const Extended u1 = IntEnergy({T0 - dT, v0, 0});
  if (HasError()) return NotAvailable;
  const Extended raw1 = HelmholtzState[X_];
  Extended x1 = raw1;
  if (x1 < 1e-6L) x1 = QualityLiquid;
  // A single-phase state whose lower neighbour lies on or inside the saturation line (a liquid within
  // 0.1 K of it) takes the forward difference: the energy of that neighbour is the saturated one.
  const bool crossed = (x0 == QualityLiquid || x0 == QualityVapour) && raw1 >= 0 && raw1 <= 1;
  Extended cv;
  if (x1 == x0 && !crossed) {
    cv = (u0 - u1) / dT;
  } else {
    const Extended u2 = IntEnergy({T0 + dT, v0, 0});
    if (HasError()) return NotAvailable;
    cv = (u2 - u0) / dT;
  }
  return Finite(cv) ? cv : NotAvailable;
}

Extended THelmholtzFluid::Cv(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  SpecHeat(inputs);
  // the two-phase refusal names this operation; any other message keeps the state call's own words
  if (ErrorNumber == msg::NotDeterminedTwoPhase) MessageParams[1] = "Cv";
  if (HasError()) return -1;
  TAuxiliaryScope scope(*this, false);
  return CvAtState(inputs);
}

Extended THelmholtzFluid::SoundSpeed(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  // SpecHeat and CvAtState give the checks, the two-phase refusal and the check-mode solve
  SpecHeat(inputs);
  if (ErrorNumber == msg::NotDeterminedTwoPhase) MessageParams[1] = "SoundSpeed";
  if (HasError()) return -1;
  CvAtState(inputs);
  if (CheckOnly) return 1;
  if (HasError()) return -99;
  SolveCallersState(inputs);
  if (HasError()) return -99;
  const Extended x = HelmholtzState[X_];
  if (RefuseTwoPhase("SoundSpeed", x, 367)) return -1;
  // The slope (dP/drho)_T and the specific heats on the equation of state at the state's own density:
  // volumes at P0 +- dP through the state solver crossed the saturation line from states close to it
  // (and by as much as the step of the saturated states' shifted pressure).
  Extended kelvin = HelmholtzState[T_];
  ToInternalUnits(T_, kelvin);
  Extended v = HelmholtzState[V_];
  ToInternalUnits(V_, v);
  if (UnitSettings.MolarUnits) v /= Mw;
  // a saturated state (quality within 0.001 of an end) is taken at its saturated phase
  if (x >= 0 && x <= 0.001L && kelvin < Tc) v = 1 / SaturatedDensity(0, kelvin);
  if (x >= 0.999L && x <= 1 && kelvin < Tc) v = 1 / SaturatedDensity(1, kelvin);
  Extended cvState, cpState, dPdrho;
  CaloricDerivativesAt(Tc / kelvin, vc / v, cvState, cpState, dPdrho);
  const Extended square = dPdrho * cpState / cvState * 1000;  // kPa m^3/kg = 1000 m^2/s^2
  if (!(square > 0) || !Finite(square)) {
    SetError(msg::DataNotAvailableConditions, "SoundSpeed");
    return NotAvailable;
  }
  Extended w = std::sqrt(square);  // m/s
  FromInternalUnits(KindVelocity, w);
  return Finite(w) ? w : NotAvailable;
}

Extended THelmholtzFluid::Prandtl(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  MessageParams[1] = "Prandtl";
  if (CheckOnly) return NotAvailable;
  // a two-phase state is refused under this function's own name, before the properties it is made of
  SolveCallersState(inputs);
  if (HasError()) return NotAvailable;
  if (RefuseTwoPhase("Prandtl", HelmholtzState[X_], HelpContext)) return NotAvailable;
  const Extended mu = Viscosity(inputs);
  if (HasError()) return NotAvailable;
  Extended cp = SpecHeat(inputs);
  if (HasError()) return NotAvailable;
  Extended k = Conductivity(inputs);
  if (HasError()) return NotAvailable;
  if (UnitSettings.UnitSystem == 0 && UnitSettings.EnergyUnit == 1) k /= 1000;
  if (UnitSettings.MolarUnits) cp /= Mw;
  const Extended result = mu * cp / k;
  if (!(result > 0) || !Finite(result)) {
    SetError(msg::DataNotAvailableConditions, "Prandtl");
    return NotAvailable;
  }
  return result;
}

Extended THelmholtzFluid::SurfaceTension(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  if (SigmaTLow < 0) {
    SetError(msg::DataNotAvailableSubstance, "Surface tension");
    return NotAvailable;
  }
  if (InputCount != 1 || InputKinds[0] != T_) {
    SetError(msg::TemperatureOnlyArgumentAside, "SurfaceTension");
    return NotAvailable;
  }
  Extended T = inputs[0];
  ToInternalUnits(T_, T);
  if (!(T >= SigmaTLow && T <= SigmaTHigh)) {
    // Fixed with as many decimals as the number needs (at most 9), where the range is printed as taken.
    auto written = [&](Extended value) {
      if (!SigmaRangeExact) return FormatNumber(AutomaticFormat(3), value);
      int decimals = 0;
      for (Extended scale = 1; decimals < 9; ++decimals, scale *= 10)
        if (std::fabs(std::round(value * scale) / scale - value) <= 1E-9L * std::fabs(value)) break;
      return FormatNumber(TNumberFormat{StyleFixed, static_cast<std::int16_t>(decimals)}, value);
    };
    SetError(msg::TemperatureOutRangeAllowable, written(SigmaTLow) + " K < T < " + written(SigmaTHigh) + " K",
             (SigmaRangeExact ? written(T) : OutsideRangeText(T, SigmaTLow, SigmaTHigh, 3)) + " K", "");
    if (HelpContext > 0) MessageHelpContext = HelpContext;
    return NotAvailable;
  }
  Extended sigma = 0;
  for (int i = 0; i < 3; ++i) sigma += SigmaA[i] * RealPower(1 - T / Tc, SigmaN[i]);
  // A correlation whose terms cancel before the critical point would turn negative there: the surface
  // vanishes from its zero on.
  if (sigma < 0) sigma = 0;
  FromInternalUnits(KindSurfaceTension, sigma);
  return sigma;
}

Extended THelmholtzFluid::AcentricFactor() {
  TFloatFlagsGuard guard;
  const Extended ratio = SaturationPressure(0.7L * Tc, 0) / Pc;
  if (!(ratio > 0)) return 0;
  const Extended omega = -1 - DecimalLog(ratio);
  return omega < 0 || !Finite(omega) ? 0 : omega;
}

Extended THelmholtzFluid::Fugacity(const TPropertyInputs& inputs) {
  TFloatFlagsGuard guard;
  const bool check = CheckOnly != 0;
  {
    TCheckModeOff solveAnyway(*this);
    SolveCallersState(inputs);
  }
  if (HasError()) return NotAvailable;
  if (check) return 1;
  const Extended T0 = HelmholtzState[T_], h0 = HelmholtzState[H_], s0 = HelmholtzState[S_];
  Extended Pstar = 0.001L;  // kPa
  FromInternalUnits(P_, Pstar);
  TAuxiliaryScope scope(*this, false);  // HelmholtzState keeps the low-pressure state
  scope.Use(T_, P_);
  Enthalpy({T0, Pstar, 0});
  if (HasError()) return NotAvailable;
  const Extended hStar = HelmholtzState[H_], sStar = HelmholtzState[S_];
  Extended R = GasConstant;
  FromInternalUnits(S_, R);
  if (!UnitSettings.MolarUnits) R /= Mw;
  Extended absolute = T0;
  if (UnitSettings.TemperatureUnit == 0) absolute += UnitSettings.UnitSystem == 0 ? 273.15L : 459.67L;
  const Extended f = Pstar * std::exp(((h0 - hStar) / absolute - (s0 - sStar)) / R);
  return Finite(f) ? f : NotAvailable;
}

bool THelmholtzFluid::CompressedLiquidBeyondPc() const {
  if (HelmholtzState[X_] != QualityVapour) return false;
  Extended T = HelmholtzState[T_];
  ToInternalUnits(T_, T);
  Extended v = HelmholtzState[V_];
  ToInternalUnits(V_, v);
  if (UnitSettings.MolarUnits) v /= Mw;
  return T < Tc && v < vc;
}

bool THelmholtzFluid::TransportState(const char* name, const TPropertyInputs& inputs, Extended& T, Extended& rho,
                                     Extended& P) {
  if (CheckOnly) return false;
  SolveCallersState(inputs);
  if (HasError()) return false;
  if (RefuseTwoPhase(name, HelmholtzState[X_], 0)) return false;
  T = HelmholtzState[T_];
  ToInternalUnits(T_, T);
  rho = 1 / HelmholtzState[V_];
  ToInternalUnits(KindDensity, rho);
  P = HelmholtzState[P_];
  ToInternalUnits(P_, P);
  return true;
}

bool THelmholtzFluid::TransportMolarState(const TPropertyInputs& inputs, bool conductivity, Extended& T,
                                          Extended& rho) {
  if (CheckOnly) return false;
  SolveCallersState(inputs);
  if (HasError()) return false;
  if (RefuseTwoPhase(conductivity ? "Conductivity" : "Viscosity", HelmholtzState[X_], conductivity ? 130 : 144))
    return false;
  T = HelmholtzState[T_];
  ToInternalUnits(T_, T);
  rho = 1 / HelmholtzState[V_];
  ToInternalUnits(KindDensity, rho);
  if (!UnitSettings.MolarUnits) rho /= Mw;  // kmol/m^3
  return true;
}

// ---- Reference state ----

namespace {

// What the reference offsets of a fluid depend on: its class, its row's name and option, and the constants
// of its equation of state (a fluid read from a file is told apart from another of the same name by them).
using TReferenceKey = std::tuple<std::string, std::string, int, Extended, Extended, Extended, Extended, Extended>;

std::map<TReferenceKey, std::pair<Extended, Extended>>& ReferenceOffsets() {
  static std::map<TReferenceKey, std::pair<Extended, Extended>> offsets;
  return offsets;
}

std::mutex& ReferenceOffsetsMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void THelmholtzFluid::ReferenceState() {
  if (FluidRow < 0 || FluidRow >= SubstanceTableRows) return;
  TSubstanceInfo& row = SubstanceTable[FluidRow];
  row.EnthalpyOffset = 0;
  row.EntropyOffset = 0;
  HelmholtzState[11] = 999;

  const int option = row.ReferenceState;
  bool byPressure = false;
  Extended given = 0, hRef = 0, sRef = 0;
  const char* optionName = "";
  bool applies = true;
  switch (option) {
    case ReferenceNBP:
      optionName = "NBP";
      byPressure = true;
      given = 101.3L;
      applies = Pc > 101.3L;
      break;
    case ReferenceASH:
      optionName = "ASH";
      given = 233.15L;
      applies = Tc > 233.15L;
      break;
    case ReferenceIIR:
      optionName = "IIR";
      given = 273.15L;
      hRef = 200;
      sRef = 1;
      applies = Tc > 273.15L;
      break;
    default:
      // the equation of state's own zero, except R134a, whose zero is its saturated liquid at 233.15 K
      if (row.Name != "R134a") {
        HelmholtzState[11] = 999;
        return;
      }
      given = 233.15L;
      break;
  }
  if (!applies) {
    SetError(msg::ReferenceOptionNotValid, row.Name.substr(0, MessageParamLength), optionName);
    HelmholtzState[11] = 999;
    return;
  }

  // The offsets depend only on the equation of state and the option: a fluid made again for every call
  // of a problem takes them from the first object of its kind instead of solving the state again. The
  // fluid made last is compared first, without building the key (the calls of a problem mostly name one
  // fluid after another of the same kind).
  struct TLastFluid {
    const std::type_info* Class = nullptr;
    std::string Name;
    int Option = -1;
    Extended Tc = 0, Pc = 0, Mw = 0, vc = 0, R = 0, EnthalpyOffset = 0, EntropyOffset = 0;
  };
  thread_local TLastFluid last;
  if (last.Class == &typeid(*this) && last.Option == option && last.Name == row.Name && last.Tc == Tc &&
      last.Pc == Pc && last.Mw == Mw && last.vc == vc && last.R == GasConstant) {
    row.EnthalpyOffset = last.EnthalpyOffset;
    row.EntropyOffset = last.EntropyOffset;
    HelmholtzState[11] = 999;
    return;
  }
  auto remember = [&] {
    last = TLastFluid{&typeid(*this), row.Name, option, Tc, Pc, Mw, vc, GasConstant, row.EnthalpyOffset,
                      row.EntropyOffset};
  };
  const TReferenceKey key{typeid(*this).name(), row.Name, option, Tc, Pc, Mw, vc, GasConstant};
  {
    const std::lock_guard<std::mutex> lock(ReferenceOffsetsMutex());
    const auto found = ReferenceOffsets().find(key);
    if (found != ReferenceOffsets().end()) {
      row.EnthalpyOffset = found->second.first;
      row.EntropyOffset = found->second.second;
      HelmholtzState[11] = 999;
      remember();
      return;
    }
  }

  // solve the reference state in internal units on the mass basis
  const TUnitSettings savedUnits = UnitSettings;
  const bool savedConvert = ConvertPropertyUnits;
  UnitSettings.UnitSystem = 0;
  UnitSettings.MolarUnits = 0;
  UnitSettings.TemperatureUnit = 1;  // K
  UnitSettings.PressureUnit = 0;     // kPa
  UnitSettings.EnergyUnit = 1;       // kJ
  ConvertPropertyUnits = true;
  InputCount = 2;
  InputKinds = {byPressure ? P_ : T_, X_, 0};
  const TPropertyInputs args{given, 0, 0};
  const Extended h = Enthalpy(args);
  const bool hFailed = HasError();
  const Extended s = hFailed ? 0 : Entropy(args);
  const bool failed = hFailed || HasError();
  UnitSettings = savedUnits;
  ConvertPropertyUnits = savedConvert;
  if (!failed) {
    row.EnthalpyOffset = h - hRef;
    row.EntropyOffset = s - sRef;
    const std::lock_guard<std::mutex> lock(ReferenceOffsetsMutex());
    ReferenceOffsets().emplace(key, std::make_pair(row.EnthalpyOffset, row.EntropyOffset));
    remember();
  }
  HelmholtzState[11] = 999;
}

}  // namespace qor
