// The Martin-Hou fluid objects: construction, the state operations, the derived properties (cp, cv,
// speed of sound, volume expansivity, Prandtl number, acentric factor, fugacity) and the transport
// properties and surface tension.
#include "properties/martinhou/mh_fluid.h"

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
#include "core/substance_table.h"
#include "core/warnings.h"
#include "properties/martinhou/mh_solver.h"

namespace qor {

namespace {

// These kinds double as slots of MHStateCache, since Cache() indexes the array with them. Entropy
// has no short name here and appears as the bare kind 5.
constexpr int T_ = KindTemperature, P_ = KindPressure, H_ = KindEnthalpy, U_ = KindInternalEnergy,
              V_ = KindSpecificVolume, X_ = KindQuality;

std::string Formatted(Extended value, int digits) { return FormatNumber(TNumberFormat{StyleAutomatic, static_cast<std::int16_t>(digits)}, value); }

// The limits are exclusive, so a quality of 0.0005 or 0.9995 passes as a saturated state and can
// still have derived properties. Codes outside 0 to 1, such as -100 for a liquid, are not
// two-phase either.
bool IsTwoPhase(Extended x) { return x > 0.001L && x < 0.999L; }

// Keeps the object's inputs, indicators and MHStateCache, and puts them back when it goes.
class TCallGuard {
 public:
  // Copies are taken at construction, so a guard must be built after the solve whose state is to
  // survive and before InputKinds or InputCount are overwritten.
  explicit TCallGuard(TPropertyObject& object) : object_(object), kinds_(object.InputKinds), count_(object.InputCount), cache_(MHStateCache) {}
  ~TCallGuard() {
    object_.InputKinds = kinds_;
    object_.InputCount = count_;
    if (restoreCache_) MHStateCache = cache_;
  }
  // Gives up the restoring of the cache alone; the input kinds and count are still put back.
  void KeepCache() { restoreCache_ = false; }
  TCallGuard(const TCallGuard&) = delete;
  TCallGuard& operator=(const TCallGuard&) = delete;

 private:
  TPropertyObject& object_;
  std::array<std::int32_t, 3> kinds_;
  std::int32_t count_;
  std::array<Extended, 11> cache_;
  bool restoreCache_ = true;
};

// Reads what the last solve left behind, so it is meaningful after a successful SolveCall and
// changes with each further solve.
Extended Cache(int kind) { return MHStateCache[static_cast<std::size_t>(kind)]; }

// The states beside a saturated state that a derivative is taken from lie a little way into its own
// phase: the warning such a compressed-liquid neighbour gives belongs to it, not to the state asked for,
// and is taken back when the operation ends.
class TNeighbourWarnings {
 public:
  // Armed for saturated or wet states alone. For a single-phase state a warning from a
  // neighbouring point is kept, because active_ is false.
  explicit TNeighbourWarnings(Extended x) : active_(x >= 0 && x <= 1), lines_(WarningsView().LineCount()) {}
  ~TNeighbourWarnings() {
    if (active_ && WarningsView().LineCount() > lines_) ClearWarningsAfter(lines_);
  }
  TNeighbourWarnings(const TNeighbourWarnings&) = delete;
  TNeighbourWarnings& operator=(const TNeighbourWarnings&) = delete;

 private:
  bool active_;
  std::int32_t lines_;
};

}  // namespace

// ---- Construction ----

TMartinHouFluid::TMartinHouFluid(const TMHFluidDescription& description) {
  // Describe must run first because it stores the SetNumber that the next line looks up. A null
  // result is tolerated here: Select tries again and reports the reason.
  Describe(description);
  Coefficients = MHCoefficientSet(SetNumber);
}

void TMartinHouFluid::Describe(const TMHFluidDescription& d) {
  SetNumber = d.SetNumber;
  Mw = d.Mw;
  Zeotropic = d.Zeotropic;
  PlotTLow = d.PlotTLow;
  PlotTHigh = d.PlotTHigh;
  PlotPLow = d.PlotPLow;
  PMax = d.PMax;
  SigmaTLow = d.SigmaTLow;
  SigmaTHigh = d.SigmaTHigh;
  Sigma0 = d.Sigma0;
  SigmaN = d.SigmaN;
}

TMartinHouBlend::TMartinHouBlend(const TMHFluidDescription& description, const TMHBlendTransport& transport)
    : TMartinHouFluid(description), Transport(transport) {}

namespace {

// Arguments left out stay at -999, meaning none. The surface tension range also keeps its -999
// default unless WithSigma is applied, and SurfaceTension then refuses the fluid.
TMHFluidDescription Fluid(int set, Extended mw, Extended pTLow = -999, Extended pTHigh = -999, Extended pPLow = -999,
                          Extended pMax = -999) {
  TMHFluidDescription d;
  d.SetNumber = set;
  d.Mw = mw;
  d.PlotTLow = pTLow;
  d.PlotTHigh = pTHigh;
  d.PlotPLow = pPLow;
  d.PMax = pMax;
  return d;
}

// Works on a copy and returns it, so the helpers can be nested inside a constructor's base
// initializer. Temperatures here are in K, unlike the plot limits in R.
TMHFluidDescription WithSigma(TMHFluidDescription d, Extended low, Extended high, Extended sigma0, Extended n) {
  d.SigmaTLow = low;
  d.SigmaTHigh = high;
  d.Sigma0 = sigma0;
  d.SigmaN = n;
  return d;
}

TMHFluidDescription Zeotrope(TMHFluidDescription d) {
  d.Zeotropic = true;
  return d;
}

TMHBlendTransport BlendData(Extended rhoRef, std::array<Extended, 3> dilute, std::array<Extended, 6> dense,
                            std::array<Extended, 2> condDilute, std::array<Extended, 4> condDense) {
  return TMHBlendTransport{rhoRef, dilute, dense, condDilute, condDense};
}

}  // namespace

TR11::TR11() : TMartinHouFluid(Fluid(1, 137.38L)) {}
TR12::TR12() : TMartinHouFluid(WithSigma(Fluid(2, 120.91L), 173.1L, 383.15L, 0.0564527L, 1.27005L)) {}
TR13::TR13() : TMartinHouFluid(Fluid(3, 104.47L)) {}
TR14::TR14() : TMartinHouFluid(WithSigma(Fluid(4, 88.01L), 145.2L, 223.15L, 0.046313L, 1.361L)) {}
TR22_mh::TR22_mh() : TMartinHouFluid(WithSigma(Fluid(5, 86.476L), 123.15L, 363.15L, 0.061918L, 1.2348L)) {}
TR114::TR114() : TMartinHouFluid(Fluid(6, 170.94L)) {}
TR500::TR500() : TMartinHouFluid(Fluid(7, 99.31L)) {}
TR502::TR502() : TMartinHouFluid(Fluid(8, 111.64L)) {}
TR134a_mh::TR134a_mh() : TMartinHouFluid(WithSigma(Fluid(9, 102.03L), 170, 374.1L, 0.06015L, 1.2596L)) {}
// The plot limits are in R: 360 and 1260 correspond to 200 K and 700 K.
TAmmonia_mh::TAmmonia_mh() : TMartinHouFluid(Fluid(10, 17.031L, 360, 1260)) {}
TPropane_mh::TPropane_mh() : TMartinHouFluid(WithSigma(Fluid(15, 44.097L), 86, 369.8L, 0.05326L, 1.2453L)) {}
TR141b::TR141b() : TMartinHouFluid(Fluid(20, 116.95L)) {}
// The plot limits are in R, but the surface tension range is in K, hence the division: 516.86 /
// 1.8 is about 287.14 K.
TR508B::TR508B()
    : TMartinHouFluid(WithSigma(Fluid(25, 95.39L, 339.67L, 609.67L, 2, 800), 150, 516.86L / 1.8L, 0.04927L, 1.235L)) {}
// The lower plot temperature is passed as -999 to keep it unset while the later arguments are
// given. PMax is left at its default as well.
TR407C::TR407C()
    : TMartinHouBlend(Zeotrope(WithSigma(Fluid(21, 86.202L, -999, 684.67L, 2), 220, 647.9L / 1.8L, 0.063375424L,
                                         1.2533592L)),
                      BlendData(512.7L, {-1.507L, 0.04894L, -9.305e-6L},
                                {-0.003038L, 0.0002927L, -9.559e-7L, 1.739e-9L, -1.455e-12L, 4.756e-16L},
                                {-9.628L, 0.07638L}, {13.92L, 13.04L, -6.62L, 1.992L})) {}
TR410A::TR410A()
    : TMartinHouBlend(Zeotrope(WithSigma(Fluid(22, 72.584L, 359.67L, 684.67L, 2, 600), 200, 345, 0.066245056L,
                                         1.2483712L)),
                      BlendData(551.9L, {-2.695L, 0.0585L, -2.129e-5L},
                                {0.009047L, 5.784e-5L, 1.309e-7L, -2.422e-10L, 9.424e-14L, 3.933e-17L},
                                {-8.872L, 0.0741L}, {19.74L, -2.755L, 7.3L, -0.3437L})) {}
TR404A::TR404A()
    : TMartinHouBlend(Zeotrope(WithSigma(Fluid(23, 97.6L), 200, 345, 0.048704521L, 1.252844L)),
                      BlendData(488.5L, {0.9766L, 0.03676L, 2.938e-6L},
                                {0.00226L, 0.0001786L, -4.202e-7L, 8.489e-10L, -8.67e-13L, 3.566e-16L},
                                {-8.624L, 0.0736L}, {15.74L, 6.13L, -3.139L, 1.143L})) {}
// Unlike the other three blends this one is not wrapped in Zeotrope, so the solver receives
// Zeotropic as false for it.
TR507A::TR507A()
    : TMartinHouBlend(WithSigma(Fluid(24, 98.86L, 369.67L, 684.67L, 2, 700), 220, 619 / 1.8L, 0.048523774L,
                                1.251764L),
                      BlendData(492.5L, {-2.53L, 0.05626L, -2.323e-5L},
                                {0.0005308L, 0.0002234L, -6.742e-7L, 1.411e-9L, -1.388e-12L, 5.274e-16L},
                                {-8.656L, 0.07383L}, {13.79L, 7.435L, -4.356L, 1.535L})) {}

TMHEFileFluid::TMHEFileFluid(std::int32_t row) {
  SetNumber = row;
  Extended mw = 0;
  bool blend = false;
  // The bounds are tested before the row is used as an index into SubstanceTable and
  // MHCoefficientTable. Row 0 and a row equal to SubstanceTableRows are both refused.
  if (row < 1 || row >= SubstanceTableRows) {
    SetError(msg::ErrorOccurredWhileAllocating);
    return;
  }
  ReadMHEFile(SubstanceTable[static_cast<std::size_t>(row)].FilePath, row, mw, blend);
  if (HasError()) return;
  Mw = mw;
  Zeotropic = blend;
  // The set is borrowed from the table, which owns it; the object must not free it.
  Coefficients = MHCoefficientTable[static_cast<std::size_t>(row)];
}

// ---- Selection and the state ----

void TMartinHouFluid::ReportMissingSet() {
  if (SetNumber >= 1 && SetNumber <= 25) {
    MHCoefficientSet(SetNumber);  // repeats the reason the set was not built
    // A fallback for the case where the repeated build raises no error, so that the caller does
    // not get a failure without a message.
    if (NoError()) ErrorNumber = msg::ThermodynamicFunctionCallNot;
  } else {
    ErrorNumber = msg::TextInMessageText;
    MessageText = "The coefficients of this Martin-Hou fluid could not be read from its file.";
  }
}

// The set is looked up again if construction left it null, then made current on each call. The
// equation routines work on one shared current fluid, so this must come before MHdPdv,
// MHSatPressure or MHWorkCoefficients are used for this object.
bool TMartinHouFluid::Select() {
  if (Coefficients == nullptr) {
    if (SetNumber >= 1 && SetNumber <= 25) Coefficients = MHCoefficientSet(SetNumber);
    if (Coefficients == nullptr) {
      ReportMissingSet();
      return false;
    }
  }
  SelectMHFluid(*Coefficients, SetNumber);
  return true;
}

// Keeps the requested output different from an energy already given as input. Inputs T and P ask
// for u, while inputs u and v ask for h.
int TMartinHouFluid::StateKind() const {
  for (int i = 0; i < 2; ++i) {
    if (InputKinds[static_cast<std::size_t>(i)] == U_) return H_;
  }
  return U_;
}

// Returns nothing: the state lands in MHStateCache and a failure in the error state, so callers
// must test HasError before reading the cache. Only the first two inputs reach the solver.
void TMartinHouFluid::SolveCall(const TPropertyInputs& inputs, int kind, bool checkOnly) {
  if (!Select()) return;
  MHSolveState(SubstanceRow, checkOnly, Zeotropic, Mw, PMax, InputCount, kind, InputKinds[0], InputKinds[1], inputs[0],
               inputs[1]);
}

Extended TMartinHouFluid::StateProperty(int kind, const TPropertyInputs& inputs) {
  SolveCall(inputs, kind, CheckOnly != 0);
  // In a check call the solver has had its chance to reject the inputs, but the cache is not read,
  // as no state was asked for.
  if (HasError() || CheckOnly != 0) return -999;
  return Cache(kind);
}

Extended TMartinHouFluid::T_crit() {
  if (!Select()) return -999;
  // The value is copied before conversion because the coefficient set is shared and must stay in
  // English units.
  Extended value = (*Coefficients)[mhslot::Tc];
  FromEnglishUnits(T_, value, Mw);
  return value;
}
Extended TMartinHouFluid::P_crit() {
  if (!Select()) return -999;
  Extended value = (*Coefficients)[mhslot::Pc];
  FromEnglishUnits(P_, value, Mw);
  return value;
}
Extended TMartinHouFluid::v_crit() {
  if (!Select()) return -999;
  Extended value = (*Coefficients)[mhslot::Vc];
  FromEnglishUnits(V_, value, Mw);
  return value;
}

// In this group the number is both the output kind given to the solver and the cache slot read
// back, so the two numberings must stay aligned.
Extended TMartinHouFluid::Temperature(const TPropertyInputs& in) { return StateProperty(1, in); }
Extended TMartinHouFluid::Pressure(const TPropertyInputs& in) { return StateProperty(2, in); }
Extended TMartinHouFluid::Enthalpy(const TPropertyInputs& in) { return StateProperty(3, in); }
Extended TMartinHouFluid::IntEnergy(const TPropertyInputs& in) { return StateProperty(4, in); }
Extended TMartinHouFluid::Entropy(const TPropertyInputs& in) { return StateProperty(5, in); }
Extended TMartinHouFluid::Volume(const TPropertyInputs& in) { return StateProperty(6, in); }
Extended TMartinHouFluid::Quality(const TPropertyInputs& in) { return StateProperty(7, in); }

// ---- Derived properties ----

bool TMartinHouFluid::RefuseTwoPhase(const char* property, int helpContext) {
  const Extended x = Cache(X_);
  if (!IsTwoPhase(x)) return false;
  SetError(msg::NotDeterminedTwoPhase, property, Formatted(x, 4));
  MessageHelpContext = helpContext;
  return true;
}

// The check call of the compile passes stand-in inputs of 1 (1 K, a quality of 1): the derived
// properties test the inputs' kinds there and solve no state, whose failure or warning would belong to
// those stand-ins and not to the call.
Extended TMartinHouFluid::SpecHeat(const TPropertyInputs& inputs) {
  SolveCall(inputs, StateKind(), CheckOnly != 0);
  if (HasError() || CheckOnly != 0) return -999;
  if (RefuseTwoPhase("SpecHeat", 139)) return -999;
  // Built after the solve, so it is the requested state that returns to the cache at exit. Cv and
  // SoundSpeed rely on this when they read the cache after calling SpecHeat.
  TCallGuard guard(*this);
  const Extended x = Cache(X_);
  TNeighbourWarnings neighbours(x);
  const Extended T0 = Cache(T_);
  Extended P0 = Cache(P_);
  // On the saturation line temperature and pressure do not fix the phase, so the pressure is moved
  // slightly into the state's own side. A saturated liquid at 1000 is evaluated at 1000.1, a
  // saturated vapour at 999.9.
  if (x >= 0 && x <= 0.01L) P0 = 1.0001L * P0;
  if (x >= 0.999L && x <= 1) P0 = 0.9999L * P0;
  if (CheckOnly != 0) return -999;
  // Enthalpy interprets its arguments through the object's own InputKinds, so these must be
  // switched to temperature and pressure before the calls below.
  InputKinds = {T_, P_, 0};
  InputCount = 2;
  const Extended h1 = Enthalpy({T0, P0, 0});
  // Must be read before the next Enthalpy call, which overwrites the cache.
  const Extended x1 = Cache(X_);
  const Extended h2 = Enthalpy({T0 - 0.001L, P0, 0});
  const Extended x2 = Cache(X_);
  if (HasError()) return -999;
  // Equal quality codes mean both points lie in the same phase. Otherwise the difference would
  // include the jump in enthalpy across the saturation line, so the point above is used.
  if (x1 == x2) return (h1 - h2) / 0.001L;
  const Extended h3 = Enthalpy({T0 + 0.001L, P0, 0});
  if (HasError()) return -999;
  return (h3 - h1) / 0.001L;
}

// Works from the cached state, not from its argument, so a solve must come first. It takes the
// slope of internal energy over 0.01 degrees, and the guard puts the cached state back afterwards.
Extended TMartinHouFluid::CvAtState(const TPropertyInputs&) {
  TCallGuard guard(*this);
  if (CheckOnly != 0 || HasError()) return -999;
  // Maps a quality of 0 and the liquid code to the same -100, so that a saturated and a compressed
  // liquid compare as the same phase below.
  auto quality = [](Extended x) { return x < 1.0E-6L ? Extended(-100) : x; };
  const Extended T0 = Cache(T_);
  const Extended u0 = Cache(U_);
  const Extended x0 = quality(Cache(X_));
  const Extended vs = Cache(V_);
  const Extended dT = 0.01L;
  InputCount = 2;
  TPropertyInputs in{T0 - dT, 0, 0};
  if (std::fabs(x0) < 0.001L) {
    InputKinds = {T_, X_, 0};
    in[1] = 0;
  } else {
    // Holding the specific volume at its cached value makes the difference in u a constant-volume
    // slope.
    InputKinds = {T_, V_, 0};
    in[1] = vs;
  }
  const Extended u1 = IntEnergy(in);
  const Extended x1 = quality(Cache(X_));
  if (HasError()) return -999;
  // A saturated vapour cooled at fixed volume becomes wet, so its quality falls below 1 and
  // differs from x0. The step is then taken upward into the superheated side.
  if (x1 != x0) {
    in[0] = T0 + dT;
    const Extended u2 = IntEnergy(in);
    if (HasError()) return -999;
    return (u2 - u0) / dT;
  }
  return (u0 - u1) / dT;
}

Extended TMartinHouFluid::Cv(const TPropertyInputs& inputs) {
  // Called for its effects, not its value: it solves the state, refuses a two-phase one and leaves
  // the requested state in the cache for CvAtState. The refusal carries the name SpecHeat, which
  // the next line replaces.
  SpecHeat(inputs);
  if (ErrorNumber == msg::NotDeterminedTwoPhase) MessageParams[1] = "Cv";
  if (HasError()) return -999;
  return CvAtState(inputs);
}

// Combines cp, cv and the isothermal slope dP/dv of the equation of state as w = sqrt(-v^2 (cp/cv)
// dP/dv). SpecHeat must run first because it fills the cache; both it and CvAtState restore the
// state, so T, P and v read later are still those requested.
Extended TMartinHouFluid::SoundSpeed(const TPropertyInputs& inputs) {
  const Extended cp = SpecHeat(inputs);
  if (ErrorNumber == msg::NotDeterminedTwoPhase) MessageParams[1] = "SoundSpeed";
  if (HasError()) return -999;
  if (CheckOnly != 0) return -999;
  // The equation of state describes the vapour and gas; a liquid is held at its saturated-liquid
  // density, so the slope dP/dv there says nothing about its compressibility: no sound speed.
  const Extended x = Cache(X_);
  if (x == -100 || (x >= 0 && x <= 0.001L)) {
    SetError(msg::DataNotAvailableConditions, "SoundSpeed");
    return -999;
  }
  const Extended cv = CvAtState(inputs);
  if (HasError()) return -999;
  Extended T = Cache(T_), P = Cache(P_), v = Cache(V_);
  ToEnglishUnits(T_, T, Mw);
  ToEnglishUnits(P_, P, Mw);
  ToEnglishUnits(V_, v, Mw);
  // The slope routine uses the current fluid, so this object is selected again just before it.
  if (!Select()) return -999;
  const Extended dPdv = MHdPdv(T, v);
  // The slope is negative in a stable gas, so the minus sign makes the radicand positive. cp and
  // cv stay in user units because only their ratio enters. 144 turns psi into lbf/ft^2, and 32.17
  // relates pound-force to pound-mass.
  Extended w = SafeSqrt(dPdv * (-v * v * cp / cv) * 144 * 32.17L);
  FromEnglishUnits(KindVelocity, w, Mw);
  return w;
}

// Takes -(1/rho) times the slope of density with temperature at constant pressure, with the same
// choice of lower or upper neighbour as SpecHeat.
Extended TMartinHouFluid::VolExpCoef(const TPropertyInputs& inputs) {
  SolveCall(inputs, StateKind(), CheckOnly != 0);
  if (HasError() || CheckOnly != 0) return -999;
  TCallGuard guard(*this);
  if (RefuseTwoPhase("VolExpCoef", 347)) return -999;
  const Extended x = Cache(X_);
  TNeighbourWarnings neighbours(x);
  const Extended T0 = Cache(T_);
  Extended P0 = Cache(P_);
  // The pressure shift here is 1 percent, a hundred times that in SpecHeat: a saturated liquid at
  // 1000 is evaluated at 1010.
  if (x >= 0 && x <= 0.001L) P0 = 1.01L * P0;
  if (x >= 0.99L && x <= 1) P0 = 0.99L * P0;
  if (CheckOnly != 0) return -999;
  InputKinds = {T_, P_, 0};
  InputCount = 2;
  // A failed Volume returns -999, so the reciprocal stays finite and the error can be tested after
  // both solves.
  const Extended rho1 = 1 / Volume({T0, P0, 0});
  const Extended x1 = Cache(X_);
  const Extended rho2 = 1 / Volume({T0 - 0.001L, P0, 0});
  const Extended x2 = Cache(X_);
  if (HasError()) return -999;
  // With rho1 = 1000 and rho2 = 1000.002 the result is 0.002 / (0.001 * 1000) = 0.002 per degree.
  if (x1 == x2) return -(rho1 - rho2) / (0.001L * rho1);
  const Extended rho3 = 1 / Volume({T0 + 0.001L, P0, 0});
  if (HasError()) return -999;
  return (rho1 - rho3) / (0.001L * rho1);
}

Extended TMartinHouFluid::Prandtl(const TPropertyInputs& inputs) {
  MessageParams[1] = "Prandtl";
  if (CheckOnly != 0) return -999;
  if (InputCount != 2) {
    SetError(msg::FunctionRequiresPArguments, "Prandtl");
    return -999;
  }
  // a two-phase state is refused under this function's own name, before the properties it is made of
  {
    // The scope ends the guard before the three property calls, each of which solves the state
    // again from the original inputs and their kinds.
    TCallGuard guard(*this);
    SolveCall(inputs, StateKind(), false);
    if (HasError()) return -999;
    if (RefuseTwoPhase("Prandtl", HelpContext)) return -999;
  }
  // Viscosity and Conductivity are virtual, so a blend supplies its density-based values here.
  const Extended mu = Viscosity(inputs);
  if (HasError()) return -999;
  Extended cp = SpecHeat(inputs);
  if (HasError()) return -999;
  Extended k = Conductivity(inputs);
  if (HasError()) return -999;
  // The next two adjustments make mu * cp / k dimensionless: k is scaled to the energy unit of cp,
  // and a molar cp is divided by the molar mass because mu and k carry no moles.
  if (UnitSettings.UnitSystem == 0 && UnitSettings.EnergyUnit == 1) k /= 1000;
  if (UnitSettings.MolarUnits != 0) cp /= Mw;
  // a liquid far below the range of its fits may come out with a cp no fluid has
  const Extended result = mu * cp / k;
  // Writing the test as !(result > 0) also catches NaN, which would pass a plain result <= 0.
  if (!(result > 0) || !std::isfinite(static_cast<double>(result))) {
    SetError(msg::DataNotAvailableConditions, "Prandtl");
    MessageHelpContext = HelpContext;
    return -999;
  }
  return result;
}

Extended TMartinHouFluid::AcentricFactor() {
  if (!Select()) return -999;
  const Extended tc = MHWorkCoefficients[mhslot::Tc], pc = MHWorkCoefficients[mhslot::Pc];
  const Extended omega = -1 - DecimalLog(MHSatPressure(0.7L * tc) / pc);
  return omega < 0 ? 0 : omega;
}

// Compares the state with a reference at the same temperature and 1 psia, taking the fugacity
// there as equal to the pressure. The Gibbs energy difference, (h - h0) / T - (s - s0), divided by
// R is the logarithm of the ratio to that pressure.
Extended TMartinHouFluid::Fugacity(const TPropertyInputs& inputs) {
  SolveCall(inputs, StateKind(), CheckOnly != 0);
  if (CheckOnly != 0) return 1;
  if (HasError()) return -999;
  TCallGuard guard(*this);
  // The reference state therefore stays in MHStateCache after the return, so a caller must not
  // read the requested state from it.
  guard.KeepCache();
  // Copied now because the reference solve below replaces the cache.
  const Extended T = Cache(T_), h = Cache(H_), s = Cache(5);
  Extended Pref = 1;
  FromEnglishUnits(P_, Pref, Mw);
  InputKinds = {T_, P_, 0};
  InputCount = 2;
  SolveCall({T, Pref, 0}, U_, false);
  if (HasError()) return -999;
  const Extended h0 = Cache(H_), s0 = Cache(5);
  // The molar gas constant in Btu/(lbmol R) becomes a mass-based one, then is converted as an
  // entropy so that its units match s.
  Extended R = 1.9858L / Mw;
  FromEnglishUnits(5, R, Mw);
  Extended Tabs = T;
  // Division by T needs an absolute temperature: 25 C becomes 298.15 K.
  if (UnitSettings.TemperatureUnit == 0) Tabs = UnitSettings.UnitSystem == 0 ? T + 273.15L : T + 459.67L;
  return Pref * std::exp(((h - h0) / Tabs - (s - s0)) / R);
}

// ---- Transport and surface tension ----

namespace {

// Temperature range message 137 of a correlation (K).
void RangeError(Extended low, Extended high, Extended T, int helpContext) {
  SetError(msg::TemperatureOutRangeAllowable, Formatted(low, 3) + " < T [K] < " + Formatted(high, 3),
           OutsideRangeText(T, low, high, 3) + " K", "");
  MessageHelpContext = helpContext;
}

// Gas correlation of a transport block starting at slot `first` (form code), T in K.
Extended GasCorrelation(const TMHCoefficients& c, int first, Extended T, Extended S, const char* name, int help) {
  const int form = static_cast<int>(c[first]);
  const Extended low = c[first + 1], high = c[first + 2];
  if (low < 0) {
    SetError(msg::DataNotAvailableSubstance, name);
    MessageHelpContext = help;
    return -999;
  }
  if (T < low || T > high) RangeError(low, high, T, help);
  const Extended A = c[first + 3], B = c[first + 4], C = c[first + 5], D = c[first + 6];
  switch (form) {
    case 1: return S * SafeSqrt(T) / (A + B / T + C / (T * T));
    case 2: return S * (A + B * T + C * T * T + D * T * T * T);
    case 3: {
      const Extended t = T - 273.15L;
      return S * (A + B * t + C * t * t + D * t * t * t);
    }
    default:
      ErrorNumber = msg::TextInMessageText;
      MessageText = std::string(name) + " correlation of this fluid has an unknown form code.";
      return -999;
  }
}

// The liquid data follow the gas data in the same block, with limits at first + 7 and first + 8
// and coefficients from first + 9. For viscosity, with first = 66, that is slots 73 to 78.
Extended LiquidCorrelation(const TMHCoefficients& c, int first, Extended T, Extended S, bool celsius, const char* name,
                           int help) {
  const Extended low = c[first + 7], high = c[first + 8];
  if (T < low || T > high || low < 0) {
    if (low >= 0) {
      RangeError(low, high, T, help);
    } else {
      SetError(msg::DataNotAvailableSubstance, name);
      MessageHelpContext = help;
      return -999;
    }
  }
  const Extended A = c[first + 9], B = c[first + 10], C = c[first + 11], D = c[first + 12];
  // The fit variable must match the one the coefficients belong to: at 300 K it is 26.85 when
  // celsius is set and 300 otherwise.
  const Extended t = celsius ? T - 273.15L : T;
  return S * (A + B * t + C * t * t + D * t * t * t);
}

}  // namespace

// Solves the state, decides between liquid and gas, and evaluates the matching fit. A gas value is
// the dilute-gas correlation plus a correction that depends on reduced density.
Extended TMartinHouFluid::PureTransport(const TPropertyInputs& inputs, bool conductivity) {
  const char* name = conductivity ? "Conductivity" : "Viscosity";
  if (!Select()) return -999;
  if (CheckOnly != 0) return -999;
  SolveCall(inputs, StateKind(), false);
  if (HasError()) return -999;
  if (RefuseTwoPhase(name, conductivity ? HelpContext : 144)) return -999;
  const Extended x = Cache(X_);
  Extended T = Cache(T_), P = Cache(P_), v = Cache(V_);
  ToEnglishUnits(T_, T, Mw);
  ToEnglishUnits(P_, P, Mw);
  ToEnglishUnits(V_, v, Mw);
  if (HasError()) return -999;
  const int outputKind = conductivity ? 10 : 9;
  // x, T, P and v were copied into locals above and nothing below reads the cache, so what this
  // solve leaves there does not alter the formulas.
  MHSolveState(SubstanceRow, false, Zeotropic, Mw, PMax, 2, outputKind, T_, P_, T, P);
  const TMHCoefficients& c = *Coefficients;
  const Extended tc = c[mhslot::Tc], pc = c[mhslot::Pc], vc = c[mhslot::Vc];
  // The value -1 marks a temperature at or above critical. Each liquid test below requires Psat >=
  // 0, so such a state takes the gas branch.
  const Extended Psat = T < tc ? MHSatPressure(T) : -1;
  // A saturated state (quality within 0.001 of an end) is taken on its own side of the line, a compressed
  // liquid on the liquid side and a vapour on the gas side unless its pressure lies above the saturation
  // pressure at its temperature. The side follows the state itself, so no pressure is moved to find it
  // (a small vapour pressure moved by a fixed step would turn negative).
  const bool saturated = x >= 0 && x <= 1;
  // a zeotropic blend's state between its bubble and dew lines is two-phase, unless it lies on a line
  if (Zeotropic && x != 0 && x != 1 && P < Psat && MHDewPressure(T) < P) {
    ErrorNumber = msg::SpecifiedStateTwoPhase;
    MessageHelpContext = HelpContext;
    return -999;
  }
  bool liquid;
  if (saturated) {
    liquid = x <= 0.001L && Psat >= 0;
  } else if (x < 0) {
    liquid = Psat >= 0;
  } else {
    // The small margin keeps a vapour whose pressure equals Psat apart from rounding on the gas
    // side.
    liquid = Psat >= 0 && P > Psat * (1 + 1.0E-9L);
  }
  const Extended TK = T / 1.8L;
  // Start of the transport block in the coefficient set: conductivity at slot 82, viscosity at 66.
  const int first = conductivity ? 82 : 66;
  Extended value = 0;
  if (liquid) {
    value = LiquidCorrelation(c, first, TK, conductivity ? 1 : 1.0E-6L, SetNumber == 25, name, HelpContext);
  } else {
    const Extended dilute = GasCorrelation(c, first, TK, conductivity ? 1 : 1.0E-12L, name, HelpContext);
    // A range message alone does not stop the calculation; only the -999 of a missing or unknown
    // correlation does.
    if (dilute == -999 && HasError()) return -999;
    // Reduced density, the critical volume over the actual one. Both are in English units, so the
    // ratio needs no conversion.
    const Extended rhoR = vc / v;
    const Extended pAtm = pc / 14.697L;
    if (!conductivity) {
      // Scaled by 1e7 so that the correction Dxi / xi can be added in the same unit; the factor is
      // taken out again at the end of this branch.
      const Extended mu0 = 1.0E7L * dilute;
      const Extended xi = RealPower(tc / 1.8L, 1.0L / 6) / (SafeSqrt(Mw) * RealPower(pAtm, 2.0L / 3));
      Extended Dxi = 0;
      // The density ranges join closely: at 0.1 the first two formulas both give about 0.128, and
      // at 0.9 the second and third both give about 2.65.
      if (rhoR <= 0.1L) {
        Dxi = 1.656L * RealPower(rhoR, 1.111L);
      } else if (rhoR <= 0.9L) {
        Dxi = 0.0607L * RealPower(9.045L * rhoR + 0.63L, 1.739L);
      } else if (rhoR < 2.6L) {
        Extended a = 0.6439L - 0.1005L * rhoR;
        if (rhoR > 2.2L) {
          // The cube of 2.2 is 10.648, so q is almost zero where this extra term sets in and the
          // curve has no visible step.
          const Extended q = rhoR * rhoR * rhoR - 10.65L;
          a -= 4.75E-4L * q * q;
        }
        Dxi = std::pow(10.0L, 4 - std::pow(10.0L, a));
      } else if (rhoR > 2.6L) {
        SetError(msg::PressureOutRangeAllowable, "reduced density < 2.6");
        MessageHelpContext = HelpContext;
        return -999;
      }
      value = (mu0 + Dxi / xi) / 1.0E7L;
    } else {
      const Extended Zc = pc * vc / (c[mhslot::R] * tc);
      // IntegerPower takes the exponent first, so this is Zc to the fifth power; RealPower takes
      // the base first.
      const Extended E = SafeSqrt(Mw) * IntegerPower(5, Zc) * RealPower(tc / 1.8L, 1.0L / 6) / RealPower(pAtm, 2.0L / 3);
      // At a reduced density of 0.5 this formula and the next both add about 1.80e-5 / E, so the
      // value passes smoothly between them.
      if (rhoR <= 0.5L) {
        value = dilute + 5.8576E-5L * (std::exp(0.535L * rhoR) - 1) / E;
      } else if (rhoR <= 2.0L) {
        value = dilute + 5.48104E-5L * (std::exp(0.67L * rhoR) - 1.069L) / E;
      } else if (rhoR <= 2.8L) {
        value = dilute + 1.2451584E-5L * (std::exp(1.155L * rhoR) + 2.016L) / E;
      } else {
        ErrorNumber = msg::PressureOutRangeConductivity;
        MessageHelpContext = HelpContext;
        return -999;
      }
    }
  }
  FromEnglishUnits(outputKind, value, Mw);
  return value;
}

Extended TMartinHouFluid::Viscosity(const TPropertyInputs& inputs) { return PureTransport(inputs, false); }
Extended TMartinHouFluid::Conductivity(const TPropertyInputs& inputs) { return PureTransport(inputs, true); }

// One polynomial in temperature and density serves liquid and vapour alike, so no side of the
// saturation line has to be chosen as in PureTransport.
Extended TMartinHouBlend::BlendTransport(const TPropertyInputs& inputs, bool conductivity) {
  if (!Select()) return -999;
  if (CheckOnly != 0) return -999;
  SolveCall(inputs, StateKind(), false);
  if (HasError()) return -999;
  if (RefuseTwoPhase(conductivity ? "Conductivity" : "Viscosity", 144)) return -999;
  Extended T = Cache(T_);
  ToInternalUnits(T_, T);
  Extended rho = 1 / Cache(V_);
  ToInternalUnits(KindDensity, rho);
  // With molar units the reciprocal volume is moles per volume, while the fits expect kg/m^3.
  if (UnitSettings.MolarUnits != 0) rho *= Mw;
  Extended value = 0;
  if (!conductivity) {
    Extended mu = Transport.ViscDilute[0] + Transport.ViscDilute[1] * T + Transport.ViscDilute[2] * T * T;
    // The density sum starts at the first power, so it vanishes as rho goes to zero and leaves the
    // dilute part.
    for (int j = 1; j <= 6; ++j) mu += Transport.ViscDense[static_cast<std::size_t>(j - 1)] * IntegerPower(j, rho);
    // The fit gives micro Pa s, so this yields Pa s. The conductivity below is likewise taken from
    // mW to W.
    value = mu / 1.0E6L;
    FromInternalUnits(KindViscosity, value);
  } else {
    // Conductivity uses density relative to RhoRef, whereas the viscosity sum uses the density
    // itself.
    const Extended rhoR = rho / Transport.RhoRef;
    Extended k = Transport.CondDilute[0] + Transport.CondDilute[1] * T;
    for (int j = 1; j <= 4; ++j) k += Transport.CondDense[static_cast<std::size_t>(j - 1)] * IntegerPower(j, rhoR);
    value = k / 1000;
    FromInternalUnits(KindConductivity, value);
  }
  return value;
}

Extended TMartinHouBlend::Viscosity(const TPropertyInputs& inputs) { return BlendTransport(inputs, false); }
Extended TMartinHouBlend::Conductivity(const TPropertyInputs& inputs) { return BlendTransport(inputs, true); }

// Needs no state solve: it depends on temperature alone, and a temperature outside the fitted
// range is refused instead of extrapolated.
Extended TMartinHouFluid::SurfaceTension(const TPropertyInputs& inputs) {
  if (SigmaTLow < 0) {
    SetError(msg::DataNotAvailableSubstance, "Surface tension");
    MessageHelpContext = HelpContext;
    return -999;
  }
  if (InputCount != 1 || InputKinds[0] != T_) {
    SetError(msg::TemperatureOnlyArgumentAside, "SurfaceTension");
    MessageHelpContext = HelpContext;
    return -999;
  }
  if (!Select()) return -999;
  Extended T = inputs[0];
  ToInternalUnits(T_, T);
  if (T < SigmaTLow || T > SigmaTHigh) {
    SetError(msg::TemperatureOutRangeAllowable, Formatted(SigmaTLow, 3) + " K < T < " + Formatted(SigmaTHigh, 3) + " K",
             OutsideRangeText(T, SigmaTLow, SigmaTHigh, 3) + " K", "");
    MessageHelpContext = HelpContext;
    return -999;
  }
  // The set holds the critical temperature in R, while T is in K here.
  const Extended tc = (*Coefficients)[mhslot::Tc] / 1.8L;
  // The value falls to zero as T approaches tc. For R12 at T / tc = 0.9 it is 0.0564527 *
  // 0.1^1.27005, about 0.00303 N/m.
  Extended sigma = Sigma0 * RealPower(1 - T / tc, SigmaN);
  FromInternalUnits(KindSurfaceTension, sigma);
  return sigma;
}

}  // namespace qor
