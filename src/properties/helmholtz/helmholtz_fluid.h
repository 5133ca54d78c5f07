// The base of the real fluids whose thermodynamic surface is a fundamental equation of state in the
// reduced Helmholtz energy, alpha(tau, delta) = Phi0(tau, delta) + PhiR(tau, delta), with tau = Tc/T and
// delta = rho * vc. A fluid class supplies its constants, the two parts of the Helmholtz energy and the
// ancillary saturation equations; the base turns them into every property operation: the state solver
// for any pair of independent properties, the derived properties, the saturation routines and the
// reference-state offsets.
//
// Everything inside works in SI: T in K, P in kPa, rho in kg/m^3, v in m^3/kg, h and u in kJ/kg, s in
// kJ/(kg K). The property operations (the root's slots) take and return the user's units; SolveState
// converts on the way in and out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/property_object.h"
#include "core/settings.h"

namespace qor {

// Codes of the independent properties of a state (the TQuantityKind codes 1 to 7).
inline constexpr int HelmholtzKindT = 1;
inline constexpr int HelmholtzKindP = 2;
inline constexpr int HelmholtzKindH = 3;
inline constexpr int HelmholtzKindU = 4;
inline constexpr int HelmholtzKindS = 5;
inline constexpr int HelmholtzKindV = 6;
inline constexpr int HelmholtzKindX = 7;

// Quality codes of a single-phase state.
inline constexpr Extended QualityLiquid = -100;  // compressed or subcooled liquid
inline constexpr Extended QualityVapour = 100;   // superheated vapour and supercritical states

// Reference options of a substance row (set by $REFERENCE).
inline constexpr int ReferenceDFT = 0;
inline constexpr int ReferenceNBP = 1;
inline constexpr int ReferenceASH = 2;
inline constexpr int ReferenceIIR = 3;

// The working variables of one state solve, in internal units. -999 stands in P, u, h and s until
// they are computed.
struct THelmholtzWork {
  Extended T = 0;
  Extended P = NotAvailable;
  Extended v = 0;
  Extended u = NotAvailable;
  Extended h = NotAvailable;
  Extended s = NotAvailable;
  Extended x = QualityVapour;

  // The value of one kind (HelmholtzKindT .. HelmholtzKindX; any other kind gives the quality).
  Extended Of(int kind) const {
    switch (kind) {
      case HelmholtzKindT:
        return T;
      case HelmholtzKindP:
        return P;
      case HelmholtzKindH:
        return h;
      case HelmholtzKindU:
        return u;
      case HelmholtzKindS:
        return s;
      case HelmholtzKindV:
        return v;
      default:
        return x;
    }
  }
};

// The Helmholtz-energy values the state relations need at one (tau, delta).
struct THelmholtzParts {
  Extended Phi0 = 0, PhiR = 0, dPhi0dTau = 0, dPhiRdTau = 0, dPhiRdDelta = 0;
};

// P, u, h and s of the equation of state at one temperature and density with their partial derivatives
// in T (at constant density) and in rho (at constant temperature); internal units.
struct THelmholtzSlopes {
  bool withEntropy = true;  // set by the caller: false leaves s at 0 (its ideal-gas part costs logarithms)
  Extended P = 0, u = 0, h = 0, s = 0;
  Extended dPdT = 0, dPdrho = 0, dudT = 0, dudrho = 0, dhdT = 0, dhdrho = 0, dsdT = 0, dsdrho = 0;
};

class THelmholtzFluid : public TPropertyObject {
 public:
  // ---- Constants of the fluid (the constructor of a fluid class stores them) ----
  std::int32_t FluidRow = 0;  // substance row whose reference option and offsets this object uses
  Extended PlotTLow = 0;      // K, temperature range of the property-plot curves
  Extended PlotTHigh = 0;
  bool SkipRangeCheck = false;  // set: the state solver does not check T, P and x against the limits
  Extended SigmaTLow = -1;      // K, range of the surface-tension correlation; below 0: none
  Extended SigmaTHigh = 0;
  std::array<Extended, 3> SigmaA{0, 0, 0};  // N/m, coefficients 1..3 of the surface-tension correlation
  std::array<Extended, 3> SigmaN{1, 1, 1};  // exponents 1..3
  // Set: the message of a temperature outside the range prints the limits (and the temperature) with the
  // decimals they have, not rounded to the automatic style's digits
  bool SigmaRangeExact = false;
  bool PseudoPure = false;                  // a pseudo-pure mixture: bubble and dew pressures differ at one T
  Extended GasConstant = 0;                 // kJ/(kmol K), as the equation of state defines it
  Extended Tc = 0;                          // K, critical and reducing temperature
  Extended Pc = 0;                          // kPa
  Extended vc = 0;                          // m^3/kg, reciprocal of the reducing density
  Extended Mw = 0;                          // kg/kmol
  Extended TMin = 0;                        // K, limits of the equation of state
  Extended TMax = 0;
  Extended PMax = 0;  // kPa
  // The P-h, P-u and P-s solves first try Newton steps in (T, rho) and fall back to the secant on T; clear
  // to run the secant alone (the two give the same state to the secant's tolerance).
  bool NewtonFlashes = true;
  // The number of P-h, P-u and P-s solves of this object the Newton steps answered.
  long NewtonFlashCount = 0;
  // The T-P solves first take Newton steps in the density at the given temperature and fall back to the
  // density secant; clear to run the secant alone (the two give the same state to the secant's tolerance).
  bool NewtonDensities = true;
  // The number of T-P solves of this object the Newton steps in the density answered.
  long NewtonDensityCount = 0;
  // The number of saturated densities this object refined (a refinement repeated from its cache
  // does not count).
  long RefinementCount = 0;

  // ---- Operations of the root type (user's units) ----
  Extended IsIdealGas() override;  // 0
  Extended MolarMass() override;   // Mw, unconverted
  Extended T_crit() override;      // sets ConvertPropertyUnits, Tc in the user's temperature unit
  Extended P_crit() override;
  Extended v_crit() override;
  Extended Temperature(const TPropertyInputs& inputs) override;
  Extended Pressure(const TPropertyInputs& inputs) override;
  Extended Enthalpy(const TPropertyInputs& inputs) override;
  Extended IntEnergy(const TPropertyInputs& inputs) override;
  Extended Entropy(const TPropertyInputs& inputs) override;
  Extended Volume(const TPropertyInputs& inputs) override;
  Extended Quality(const TPropertyInputs& inputs) override;
  Extended SpecHeat(const TPropertyInputs& inputs) override;  // cp by differences of h
  Extended Cv(const TPropertyInputs& inputs) override;        // SpecHeat's checks, then CvAtState
  Extended Prandtl(const TPropertyInputs& inputs) override;
  Extended SoundSpeed(const TPropertyInputs& inputs) override;
  Extended SurfaceTension(const TPropertyInputs& inputs) override;
  Extended VolExpCoef(const TPropertyInputs& inputs) override;
  Extended AcentricFactor() override;
  Extended Fugacity(const TPropertyInputs& inputs) override;
  // Slot 25: the curves of the property plots (helmholtz_plot.cpp).
  void PropertyPlotCurves(std::int32_t kind, std::int32_t& index, std::span<Extended, PlotLineValueCount> values,
                          std::int32_t& count, std::vector<Extended>& xPoints, std::vector<Extended>& yPoints) override;
  const char* ClassName() const override { return "THelmholtzFluid"; }

  // ---- Operations of the family (SI, no unit conversion; in slot order 28..39) ----
  virtual Extended Phi0(Extended tau, Extended delta) = 0;  // 28: ideal-gas part
  virtual Extended PhiR(Extended tau, Extended delta) = 0;  // 29: residual part
  // 30..32: central differences of PhiR in delta (steps 0.1 %), of Phi0 in tau (0.01 %) and of PhiR
  // in tau (0.1 %); a fluid with analytic derivatives replaces them.
  virtual Extended dPhiRdDelta(Extended tau, Extended delta);
  virtual Extended dPhi0dTau(Extended tau, Extended delta);
  virtual Extended dPhiRdTau(Extended tau, Extended delta);
  virtual Extended SatPressure(Extended T, Extended x) = 0;   // 33: kPa at T in K (x: 0 bubble, 1 dew)
  virtual Extended BubblePressure(Extended T);                // 34: SatPressure(T, 0)
  virtual Extended DewPressure(Extended T);                   // 35: SatPressure(T, 1)
  virtual Extended SatTemperature(Extended P, Extended x);    // 36: secant on SatPressure
  virtual Extended SatLiquidDensity(Extended T) = 0;          // 37: kg/m^3
  virtual Extended SatVaporDensity(Extended T) = 0;           // 38: kg/m^3
  virtual Extended CvAtState(const TPropertyInputs& inputs);  // 39: cv by differences of u at fixed v

  // ---- Routines of the base ----
  // The five Helmholtz values of the state relations at (tau, delta): slots 28 to 32 by default; a fluid
  // that evaluates them together replaces it.
  virtual void HelmholtzParts(Extended tau, Extended delta, THelmholtzParts& parts);
  // Stores the range and the coefficients of the surface-tension correlation.
  void SetSigma(Extended low, Extended high, std::array<Extended, 3> a, std::array<Extended, 3> n) {
    SigmaTLow = low;
    SigmaTHigh = high;
    SigmaA = a;
    SigmaN = n;
  }
  // Specific gas constant GasConstant/Mw, kJ/(kg K).
  Extended SpecificGasConstant() const { return GasConstant / Mw; }
  // The density near rho at which the equation of state gives SatPressure(T, x); the starting density
  // when the secant does not converge within 15 steps.
  Extended RefineSaturationDensity(Extended T, Extended rho, Extended x);
  // The saturated densities at T (below Tc) as the fluid's ancillary equations give them, before
  // RefineSaturationDensity moves them onto the equation of state: the liquid in rhoL, the vapour in
  // rhoV. A fluid whose ancillary is not refined gives its SatLiquidDensity (SatVaporDensity) itself.
  void AncillaryDensities(Extended T, Extended& rhoL, Extended& rhoV);
  // The saturation state at T of the state solver, one line from the triple point up to the critical point
  // (Tc, Pc, 1/vc). Up to the join temperature (SaturationJoin) it is the equation of state's own: the
  // pressure and the liquid and vapour densities at which the two phases have equal pressures and equal
  // Gibbs energies, found by Newton steps on the two densities from the ancillary ones (or carried from a
  // neighbouring temperature where those do not lead there). Above it the line is joined to the critical
  // point: the pressure by a monotonic cubic that meets the equation's saturation pressure and its slope
  // at the join and Pc at Tc, each density by a square root in Tc - T from the equation's saturated
  // density at the join to 1/vc. Null for a pseudo-pure fluid (its bubble and dew pressures stand), above
  // Tc, and where the equation's own state is not found (the fluid's ancillary equations give the
  // saturation state there). Kept for the last temperature and shared by the objects of a fluid on one
  // thread.
  struct TEquationSaturation {
    bool valid = false;  // computed for T
    bool found = false;  // the steps converged (P, rhoL, rhoV hold the state)
    Extended T = 0, P = 0, rhoL = 0, rhoV = 0;
  };
  // Where the equation's own saturation line is left for the join to the critical point: the highest
  // temperature, reached by carrying the equation's saturation state up from 0.9 Tc, at which the two
  // saturated densities still lie a hundredth of the critical density on either side of it, below Pc,
  // and from which a monotonic cubic reaches Pc at Tc. Fluids whose equation has its own critical point
  // below Tc, or a saturation pressure that does not meet Pc at Tc, are joined from there; the others
  // within some thousandths of a kelvin of Tc. A pure function of the fluid's equations, computed once
  // per fluid and thread.
  struct TSaturationJoin {
    bool joined = false;  // false: no join (a pseudo-pure fluid, or no equation state found near Tc)
    Extended T = 0, P = 0, slope = 0, rhoL = 0, rhoV = 0;  // the equation's state at the join, dP/dT there
  };
  const TSaturationJoin& SaturationJoin();
  // The share of Tc above which the join is looked for.
  static constexpr Extended JoinSearchShare = 0.9L;
  // The joined state at T between the join and Tc (inclusive).
  void JoinedSaturation(const TSaturationJoin& join, Extended T, TEquationSaturation& sat) const;
  // The temperature of the joined line at a pressure between the join's and Pc.
  Extended JoinedTemperature(const TSaturationJoin& join, Extended P) const;
  const TEquationSaturation* EquationSaturation(Extended T);
  // The saturation pressure at T and the saturation temperature at P of the state solver: the equation's
  // own where EquationSaturation answers, the fluid's SatPressure (SatTemperature) elsewhere and for a
  // pseudo-pure fluid.
  Extended SaturationPressure(Extended T, Extended x);
  Extended SaturationTemperature(Extended P, Extended x);
  // Clear to take every saturation state from the ancillary equations (as for a pseudo-pure fluid).
  bool EquationSaturationEnabled = true;
  // The phase test below PhaseTestTcShare of Tc, from the ancillary densities: a density more than
  // PhaseTestMargin above the ancillary liquid density, or below the ancillary vapour density, is a
  // single phase without any saturated density refined; any other state refines only the end on its
  // side of the geometric mean of the two ancillary densities. Both rest on what the refinement does
  // to the ancillary densities of every fluid throughout that range (the tests check each fluid): the
  // liquid rises by less than half the margin and the vapour falls by less than half of it, and each
  // stays on its own side of the mean by more than a fifth. Nearer Tc every state refines both ends.
  // The test decides every state as the equation's own saturated volumes do (SaturatedVolumes).
  static constexpr Extended PhaseTestMargin = 0.25L;
  static constexpr Extended PhaseTestTcShare = 0.98L;
  // Clear to refine both saturated densities for every state below Tc (the same decisions, slower).
  bool QuickPhaseTest = true;
  // The side of the saturation line of a state at T below Tc and volume v, when the test above
  // decides it without the other end: -1 liquid (v below the liquid boundary), 1 vapour (above the
  // vapour boundary), 0 when it does not decide (a saturated end, a mixture, near Tc, test cleared).
  int SinglePhaseSide(Extended T, Extended v);
  // Relative band around a saturated volume within which the phase test above takes the boundary from
  // the equation of state (EquationSaturatedDensity): around an ancillary volume half the margin, by which
  // the equation's ends lie within the ancillary ones of every fluid below PhaseTestTcShare of Tc; around
  // a volume refined onto the equation (to 1E-3 kPa of the saturation pressure) 0.2 %.
  static constexpr Extended SaturationBoundaryBand = PhaseTestMargin / 2;
  static constexpr Extended RefinedBoundaryBand = 2E-3L;
  // Whether a volume v within the rounding band of the saturated end vEnd at T (end 0 liquid, 1 vapour) is
  // a single phase beyond it: where the end is the equation's own (its pressure there the saturation
  // pressure) and the state lies on the stable branch beyond it, its pressure is the equation's. A liquid
  // compressed by 1E-5 of its saturation pressure differs from the saturated liquid by some 1E-12 of its
  // volume; taken for the end, it would have the saturation pressure.
  bool BeyondSaturatedEnd(int end, Extended T, Extended v, Extended vEnd);
  // T, P, v, u, h and s at (tau, delta), with the two-phase rule below Tc: a state inside the equation's
  // own saturated volumes (SaturatedVolumes) is a mixture of the fluid's saturated ends at the saturation
  // pressure, every other state the equation's single phase at its own density. w.x is not set.
  void EvaluateState(Extended tau, Extended delta, THelmholtzWork& w);
  // cv and cp (kJ/(kg K)) and the isothermal slope dP/drho (kPa m^3/kg) of the equation of state at
  // (tau, delta), without any phase decision. The base takes central differences of the state relations
  // at fixed density (cv, dP/dT) and fixed temperature (dP/drho); a fluid with analytic second
  // derivatives replaces it.
  virtual void CaloricDerivativesAt(Extended tau, Extended delta, Extended& cv, Extended& cp, Extended& dPdrho);
  // P, u, h and s at (tau, delta) with their derivatives in T and rho from the analytic first and second
  // derivatives of the Helmholtz energy, without any phase decision. False when the fluid has no analytic
  // second derivatives (the base); the state solver then iterates only with the state relations.
  virtual bool SlopesAt(Extended tau, Extended delta, THelmholtzSlopes& slopes);
  // Whether SlopesAt answers for this object, told without evaluating anything; false in the base.
  virtual bool AnalyticSlopes() const;
  // P and the isothermal slope dP/drho at (tau, delta) from one analytic evaluation; false in the base.
  virtual bool PressureSlopeAt(Extended tau, Extended delta, Extended& P, Extended& dPdrho);
  // Single-phase relations of the equation of state at (tau, delta).
  Extended PressureAt(Extended tau, Extended delta);
  Extended IntEnergyAt(Extended tau, Extended delta);
  Extended EntropyAt(Extended tau, Extended delta);
  // T, v, P, u, h and s of the equation of state at (tau, delta), without the two-phase rule.
  void SinglePhaseAt(Extended tau, Extended delta, THelmholtzWork& w);

  // Solves the state of a property call and stores it in HelmholtzState (entries 1..7 in the user's
  // units, 10 the fluid row, 11 the reference option); all entries 999 after a failed solve.
  // count: the call's input count; dependent: the kind wanted (1..7); ind1, ind2: the input kinds;
  // value1, value2: the input values in the user's units.
  void SolveState(int count, int dependent, int ind1, int ind2, Extended value1, Extended value2);
  // Solves a pair of independent properties given in internal units on the mass basis, with the
  // reference offsets already applied: fills w, or sets ErrorNumber. user1 and user2 are the input
  // values as the caller passed them (for message 217). k1 < k2.
  void SolvePair(int k1, Extended v1, int k2, Extended v2, Extended user1, Extended user2, THelmholtzWork& w);

  // The state of a call for a transport operation: T in K, Rho (1/v in the user's density unit: a
  // molar density on the molar basis) and P in kPa. Returns false (outputs untouched) in check mode,
  // after a failed solve and for a two-phase state (message 214 naming the property).
  bool TransportState(const char* name, const TPropertyInputs& inputs, Extended& T, Extended& rho, Extended& P);

  // The state of a viscosity (conductivity) call for a correlation in temperature and molar density: T in
  // K and rho in kmol/m^3. False (the call returns -999) in check mode, after a failed solve and for a
  // two-phase state (message 214 naming the property, help context 144 or 130).
  bool TransportMolarState(const TPropertyInputs& inputs, bool conductivity, Extended& T, Extended& rho);

  // Writes the enthalpy and entropy offsets of the fluid's row for its reference option; called at the
  // end of every fluid constructor. Message 674 when the option does not apply to the fluid.
  void ReferenceState();

  // Reference offsets of the fluid's row (0 when the row is out of range).
  Extended EnthalpyOffset() const;
  Extended EntropyOffset() const;
  int ReferenceOption() const;
  // Conversion of an input from the user's units to internal units on the mass basis with the reference
  // offsets applied, and of a result back (state kinds 1..7; quality is not converted).
  void InputToInternal(int kind, Extended& value) const;
  void InternalToUser(int kind, Extended& value) const;

 protected:
  THelmholtzFluid() = default;

  // Solves the call's state for a derived or transport property (dependent u, or h when an input is u).
  void SolveCallersState(const TPropertyInputs& inputs);

  // True when the state just solved (HelmholtzState) is a liquid that the solve marks supercritical
  // (quality 100): below Tc and denser than the critical density, which is a liquid compressed beyond
  // Pc. The transport correlations take it on their liquid side, as the same liquid below Pc.
  bool CompressedLiquidBeyondPc() const;

  // The two-phase rule of the derived properties: a quality strictly between 0.001 and 0.999 is refused
  // with message 214 naming the operation (and the help context when above 0); returns true then.
  static bool RefuseTwoPhase(const char* name, Extended x, std::int32_t helpContext);

 private:
  // The last pair this object solved without error, in internal units, and its state: the same inputs
  // (with the same fluid row, reference option and range-check flag) give the same state, so a repeated
  // call takes it from here instead of solving again.
  struct TLastSolve {
    bool valid = false;
    int k1 = 0, k2 = 0;
    Extended v1 = 0, v2 = 0;
    std::int32_t row = 0;
    int reference = 0;
    bool skipRangeCheck = false;
    THelmholtzWork w;
  };
  TLastSolve LastSolve;
  // The answer LastSolve's state gave last, in the user's units, keyed by the call's inputs as the caller
  // passed them and by everything the conversions to and from the user's units read: the same call
  // again (a solver evaluates an equation more than once at the same values) takes it without
  // converting the inputs and the state again. Set only when LastSolve answered a call, so it is never
  // older than LastSolve.
  struct TLastAnswer {
    bool valid = false;
    int k1 = 0, k2 = 0;
    Extended user1 = 0, user2 = 0;
    Extended v1 = 0, v2 = 0;  // the inputs in internal units, for the range check
    std::int32_t row = 0;
    int reference = 0;
    bool skipRangeCheck = false;
    bool convert = false;  // ConvertPropertyUnits
    TUnitSettings units;
    Extended enthalpyOffset = 0, entropyOffset = 0, Mw = 0;
    std::array<Extended, 8> out{};  // T, P, h, u, s, v and x at their kinds
  };
  TLastAnswer LastAnswer;
  TEquationSaturation EquationSat{};
  // SaturationTemperature's solve: Newton steps from the fluid's SatTemperature, else a bracketing solve.
  Extended EquationSaturationTemperature(Extended P, Extended x);
  // The Newton steps of EquationSaturation: true with the state in sat.
  bool SolveEquationSaturation(Extended T, TEquationSaturation& sat);
  // Newton steps on both reduced densities at T from (dL, dV), which they leave at the equation's
  // saturation state found (pressure in P): false where they do not converge to two distinct phases.
  bool SaturationNewton(Extended T, Extended& dL, Extended& dV, Extended& P);
  // The equation's saturation state at T carried down from the join (for temperatures just below it where
  // the other starts do not lead to it).
  bool SaturationFromJoin(Extended T, TEquationSaturation& sat);
  bool CarrySaturation(Extended Tk, Extended T, Extended& dL, Extended& dV, Extended& P, int steps, Extended smallest);
  // The last refined saturated density of each end (x = 0 liquid, 1 vapour), keyed by the temperature
  // and the ancillary starting density; the refinement is a pure function of both.
  struct TRefinedDensity {
    bool valid = false;
    Extended T = 0, start = 0, rho = 0;
  };
  std::array<TRefinedDensity, 2> RefinedDensity{};
  // SatLiquidDensity (end 0) and SatVaporDensity (end 1) of the last temperature asked for, per end: the
  // phase rule asks for both several times at one temperature, and the value for a T never changes.
  struct TSaturatedDensity {
    bool valid = false;
    Extended T = 0, rho = 0;
  };
  std::array<TSaturatedDensity, 2> SaturatedDensities{};
  // The ancillary saturated densities of the last temperature asked for, and the switch under which
  // RefineSaturationDensity returns its starting density (set only while they are computed).
  struct TAncillaryDensities {
    bool valid = false;
    Extended T = 0, liquid = 0, vapour = 0;
  };
  TAncillaryDensities Ancillary{};
  bool AncillaryOnly = false;
  // Set when RefineSaturationDensity answered from RefinedDensity: what it gave then depended on this
  // object's past, and is not handed to the fluid's other objects.
  bool RefinedFromOwnCache = false;
  // Set when a refinement drew from the random restarts: its result depends on the draws before it.
  bool RandomRestartDrawn = false;
  // The ends (bit 0 liquid, bit 1 vapour) whose RefinedDensity a refinement wrote.
  unsigned RefinedEnds = 0;
  Extended SaturatedDensity(int end, Extended T);
  // The saturated and ancillary densities at a temperature are pure functions of the fluid's equations:
  // the objects of one fluid (its class, row and critical constants) on one thread share the last few
  // computed without error. A fresh object of a problem's call, asked at the pressure of the call before
  // it, takes them from there instead of refining them again, and ends in the same state as had it
  // computed them itself (its own caches and RefinementCount).
  bool SharedSaturatedDensity(int end, Extended T, Extended& rho);
  void ShareSaturatedDensity(int end, Extended T, Extended rho, long refinements);
  bool SharedAncillaryDensities(Extended T);
  void ShareAncillaryDensities();
  // The same for the saturation temperature of the base's secant, which starts from the same point for
  // every pressure.
  bool SharedSatTemperature(Extended P, Extended x, Extended& T);
  void ShareSatTemperature(Extended P, Extended x, Extended T);
  // The secant of RefineSaturationDensity (random restarts drawn from generator).
  Extended RefineSaturationDensityAt(Extended T, Extended rho, Extended x, std::minstd_rand& generator);

  // Steps of SolveState after the error number is cleared.
  void SolveStateSteps(int count, int dependent, int ind1, int ind2, Extended value1, Extended value2,
                       std::int32_t remembered);
  // The range checks of the inputs (internal units): messages 137, 140 and 211.
  bool InputsInRange(int k1, Extended v1, int k2, Extended v2);
  // The same checks of a single-phase state solved from other inputs than T and P (k1 < k2 and v1, v2
  // the inputs in internal units).
  bool StateInRange(const THelmholtzWork& w, int k1, Extended v1, int k2, Extended v2);
  // Between the join temperature and Tc the saturation line is the joined one, which the equation of state
  // does not follow: a single phase of the equation there may lie inside the joined line's saturated
  // volumes (a vapour denser than its saturated vapour, a liquid lighter than its saturated liquid), a
  // state of neither side. Such a state is refused (the pressures at T on either side of the line that
  // give it named in the message); true for every other state.
  bool AgreesWithJoinedLine(const THelmholtzWork& w);
  // True when the T-P state at (T, P) meets the target value of the caloric property kind within the
  // secants' tolerance (the error number is left as it was).
  bool OnLimit(Extended T, Extended P, int kind, Extended target);
  // True when the liquid's enthalpy at T, which has fallen below target from h', is back at or above
  // target at PMax: (T, h) then names two liquid states.
  bool TwoLiquidRoots(Extended T, Extended target);
  // The property kind (h, u or s) along the isotherm T, over the pressures the equation covers (from
  // 1E-6 kPa to PMax): on each single-phase branch, in order of density, its values at the branch's ends
  // and at every extremum between them, so that it is monotonic between two neighbours; below Tc the
  // range of the two-phase states and of the two saturated ends. The scan does not depend on a target:
  // the last isotherm of each kind is kept.
  struct TIsotherm {
    bool valid = false;   // the scan ran to its end
    Extended T = 0;
    std::vector<Extended> gas;     // below Tc the vapour up to the dew line, else the whole isotherm
    std::vector<Extended> liquid;  // below Tc the liquid from the bubble line up to PMax
    std::vector<Extended> gasX, liquidX;  // ln rho of each of those values
    bool gasInRange = true;        // false: every vapour state lies below 1E-6 kPa
    bool twoPhase = false;
    Extended liquidEndLow = 0, liquidEndHigh = 0;  // the saturated liquid: the ancillary end and the equation's
    Extended vapourEndLow = 0, vapourEndHigh = 0;  // the saturated vapour, likewise
  };
  // Made on first use (few calls need a scan), and copied with the object that owns them.
  class TIsothermScans {
   public:
    TIsothermScans() = default;
    TIsothermScans(const TIsothermScans& other) : scans_(Copy(other)) {}
    TIsothermScans& operator=(const TIsothermScans& other) {
      if (this != &other) scans_ = Copy(other);
      return *this;
    }
    // The scan of kind (h, u or s), made when first asked for.
    TIsotherm& Of(int kind) {
      if (!scans_) scans_ = std::make_unique<std::array<TIsotherm, 3>>();
      return (*scans_)[static_cast<std::size_t>(kind - HelmholtzKindH)];
    }
    // The scan of kind, or null when none was made.
    const TIsotherm* Find(int kind) const {
      return scans_ ? &(*scans_)[static_cast<std::size_t>(kind - HelmholtzKindH)] : nullptr;
    }

   private:
    static std::unique_ptr<std::array<TIsotherm, 3>> Copy(const TIsothermScans& other) {
      return other.scans_ ? std::make_unique<std::array<TIsotherm, 3>>(*other.scans_) : nullptr;
    }
    std::unique_ptr<std::array<TIsotherm, 3>> scans_;
  };
  TIsothermScans Isotherms;
  // Scans the isotherm of kind at T into iso; false when the scan could not be completed.
  bool ScanIsotherm(int kind, Extended T, TIsotherm& iso);
  // The values of kind at the ends and extrema of the isotherm at T between the densities rhoA < rhoB
  // (ln rho marched in steps bounded by the changes of ln P and of the property).
  bool ScanBranch(int kind, Extended T, Extended rhoA, Extended rhoB, std::vector<Extended>& values,
                  std::vector<Extended>& xs);
  // The single-phase state at T whose property kind is target, found on the scanned isotherm when it is
  // the isotherm's only state with that value (false otherwise): for the T-h (T-u, T-s) solves whose
  // secant does not get there.
  bool OnlyStateOnIsotherm(int kind, Extended T, Extended target, THelmholtzWork& w);
  // The number of states at T, single-phase or two-phase, within the equation's pressures whose
  // property kind is target; -1 when the isotherm could not be scanned.
  int StatesWithValue(int kind, Extended T, Extended target);
  // Above Tc the enthalpy (internal energy) along the isotherm falls from its ideal-gas value to a
  // minimum and rises again at high density; a target above the ideal-gas value lies on the rising
  // branch alone, which the secant from the gas start does not reach. This runs the secant down that
  // branch from the state at PMax: true with the state in w and the error number cleared when it
  // converges; false, with the error number as it was, when the target lies above the property at PMax
  // or the secant fails.
  bool DenseBranch(int kind, Extended T, Extended target, THelmholtzWork& w);
  // Slots 6 to 12: solve the call's state and return entry kind of HelmholtzState.
  Extended StateOperation(int kind, const TPropertyInputs& inputs);
  // A state operation that repeats the call LastAnswer keeps (valid), with nothing it reads changed since
  // and no error pending (the caller checks these two first): leaves HelmholtzState, the error number and SkipRangeCheck as the whole solve
  // would, puts the answer of entry kind in value and returns true. It compares and copies only (no
  // arithmetic that could raise a floating-point flag); false, with nothing changed, otherwise.
  bool RepeatedAnswer(int kind, const TPropertyInputs& inputs, Extended& value);

  // ---- Pair procedures (internal units) ----
  // The inputs of the call being solved, for the messages: kinds and values as the caller passed them
  // (user's units), ordered k1 < k2.
  struct TSolveInputs {
    int k1 = 0, k2 = 0;
    Extended user1 = 0, user2 = 0;

    Extended UserValue(int kind) const { return kind == k1 ? user1 : user2; }
  };
  void SolveTP(Extended T, Extended P, THelmholtzWork& w);
  bool DensitySecant(Extended T, Extended P, Extended& v);
  // The T-P state by Newton steps in the density on the analytic slope dP/drho, from a start that depends
  // on T and P alone: the state as the density secant's first try would leave it (w.P is the input P, w.x
  // not set), or false (nothing reported, w unspecified) when this route does not get there. Psat: the
  // dew pressure at T below Tc (0 above).
  bool NewtonDensity(Extended T, Extended P, Extended Psat, THelmholtzWork& w);
  void SolveTCaloric(int kind, Extended T, Extended target, const TSolveInputs& in, THelmholtzWork& w);
  void SolveTV(Extended T, Extended v, THelmholtzWork& w);
  void SolveTX(Extended T, Extended x, THelmholtzWork& w);
  void SolvePCaloric(int kind, Extended P, Extended target, const TSolveInputs& in, THelmholtzWork& w);
  void SolvePV(Extended P, Extended v, const TSolveInputs& in, THelmholtzWork& w);
  void SolvePX(Extended P, Extended x, THelmholtzWork& w);
  // exact: the state inside the range down to the rounding (FinishAtVolume); clear for the trial volumes of
  // the h-s and u-s secants, which take the secant's state.
  void SolveCaloricV(int kind, Extended target, Extended v, const TSolveInputs& in, THelmholtzWork& w,
                     bool exact = true);
  void SolveCaloricS(int kind, Extended target, Extended s, const TSolveInputs& in, THelmholtzWork& w);
  void SolvePropertyX(int kind, Extended target, Extended x, const TSolveInputs& in, THelmholtzWork& w);
  // ---- States on and next to the saturation line (helmholtz_line_states.cpp) ----
  // The saturated liquid and vapour at T below Tc as the (T, x) pair mixes them (each at its own
  // saturation pressure); false where they cannot be evaluated.
  struct TLineEnds {
    Extended T = 0;
    THelmholtzWork liquid, vapour;
  };
  bool LineEndsAt(Extended T, TLineEnds& ends);
  // The mixture of the ends at quality x as the (T, x) pair gives it, at pressure P: h, s and v mixed,
  // u = h - P v.
  void LineMixture(const TLineEnds& ends, Extended x, Extended P, THelmholtzWork& w);
  // The qualities (any real number, in rising order) at which the mixture of the ends has the value target
  // of kind: h, s, v and a pseudo-pure fluid's pressure are linear in x, u = h - P v is quadratic where P
  // moves with x. Returns their number (0 where the kind does not fix the quality).
  int LineQualities(const TLineEnds& ends, int kind, Extended target, Extended roots[2]);
  // The mixture of the line with the value a of kind ka and b of kind kb (ka < kb, neither x), solved to
  // the rounding: at the given T, at the temperature of a pure fluid's given P, or along the line within
  // 5 % of Tstart (between the bubble and the dew temperature of a pseudo-pure fluid's P; over the whole
  // line from TMin to Tc where Tstart is not above 0). Returns the number of such mixtures with a quality
  // in [0, 1] (2 for two or more); the state in w and its quality in `quality` also when that lies
  // outside [0, 1] (NaN where none was found).
  int SolveOnLine(int ka, Extended a, int kb, Extended b, Extended Tstart, THelmholtzWork& w, Extended& quality);
  // Newton steps in (T, rho) on the analytic slopes that meet the value a of kind ka and b of kind kb (any
  // of T, P, h, u, s, v) to the rounding, from (T, rho): true when they do.
  bool NewtonSinglePhase(int ka, Extended a, int kb, Extended b, Extended& T, Extended& rho);
  // The single-phase state at (T, rho) with the given quality code (liquid or vapour side), false where
  // the density does not lie on that side of the saturation line.
  bool SinglePhaseState(Extended T, Extended rho, Extended quality, THelmholtzWork& w);
  // Whether the state at T below Tc and volume v lies on or next to the saturation line: inside it, a
  // liquid within 1E-3 of its saturated density (its pressure may lie far above the saturation pressure)
  // or a vapour within 5 % of its.
  bool NearSaturationLine(Extended T, Extended v);
  // A state of a pair without T on or next to the saturation line (NearSaturationLine): the mixture of the
  // line with the two values and the single phase beside the line with them, each solved to the rounding;
  // the state is the one that lies where it claims (a quality in [0, 1], a single phase on its side).
  // Message 206 where both do and differ (or the line holds two mixtures); w as it was where neither does.
  void SettleNearLine(int ka, Extended a, int kb, Extended b, const TSolveInputs& in, THelmholtzWork& w);
  // The state at volume v whose value of kind (P, h, u or s) is target, by bracketing T (at a fixed volume
  // a pure fluid's rise with T, through the saturation line as well): next to Tstart when it is above 0,
  // down to the rounding; else over the fluid's whole range TMin..TMax. Returns the number of temperatures
  // found (the state in w when it is 1).
  int SolveAtVolume(int kind, Extended target, Extended v, Extended Tstart, THelmholtzWork& w);
  // The end of the P-v, h-v, u-v and s-v solves after their secant (converged or not): the state inside the
  // fluid's range with the value, down to the rounding; message 206 where the range holds two, 217 where
  // it holds none and the secant did not converge. False after a message.
  bool FinishAtVolume(int kind, Extended target, Extended v, bool converged, const TSolveInputs& in, THelmholtzWork& w);

  // Quality of a state at T below Tc from the saturated volumes (SaturatedVolumes).
  Extended QualityFromVolume(Extended T, Extended v);
  // The saturated volumes at T below Tc that bound the two-phase region: the equation of state's own,
  // the volumes at which it gives the saturation pressure on the liquid and on the vapour branch
  // (EquationSaturatedDensity). The ancillary volumes hold only to some 1E-4 to 1E-2: between them and
  // the equation's a state is single-phase, and its pressure is the equation's.
  void SaturatedVolumes(Extended T, Extended& vl, Extended& vv);
  // The density at which the equation of state gives the saturation pressure at T (below Tc) on the
  // liquid (end 0) or the vapour (end 1) branch, from the fluid's saturated density of that end; that
  // density itself when the branch does not reach the saturation pressure. Kept for the last T of each
  // end.
  Extended EquationSaturatedDensity(int end, Extended T);
  std::array<TSaturatedDensity, 2> EquationEnds{};
  // The density near rho at which the equation of state gives the pressure Ps at T, by Newton steps on
  // the equation's own slope; rho itself when they do not converge.
  Extended DensityAtPressure(Extended T, Extended rho, Extended Ps);
  // The single-phase end of a P-h, P-u or P-s solve by Newton steps in (T, rho) on the analytic slopes,
  // from the last state of this object or from the given start; the temperature found is confirmed by
  // the T-P solve at P, whose state must meet the target within the secant's tolerance. False (nothing
  // reported, w unspecified) when this route does not get there: the caller then runs its secant on T.
  // startValue: the target property at the start (NaN when not known).
  bool FastPCaloric(int kind, Extended P, Extended target, Extended quality, Extended TStart, Extended rhoStart,
                    Extended startValue, THelmholtzWork& w);
  // A P-h (or vapour-side P-s) solve below Pc without the saturated ends at the bubble temperature Tb
  // and the dew temperature Td (the same for a pure fluid): the side is chosen by the target against the
  // ends at the ancillary densities (the liquid at Tb, the vapour at Td), the Newton route solves from
  // there, and the state is taken only when its temperature lies clearly on that side (below Tb, above
  // Td: along the isobar h and s rise with T, so the saturated ends would have chosen the same side).
  // False (nothing reported) when it does not decide: the caller then takes the saturated ends.
  bool EarlyPCaloric(int kind, Extended P, Extended target, Extended Tb, Extended Td, THelmholtzWork& w);
  // True when the fluid has analytic second derivatives (SlopesAt answers); asked once per object.
  bool HasSlopes();
  int SlopesKnown = -1;  // -1 not asked yet, 0 no, 1 yes
  // Newton steps in (T, rho) towards P(T, rho) = P and the caloric property kind = target; true with the
  // temperature in T when the steps converge.
  bool NewtonPCaloric(int kind, Extended P, Extended target, Extended& T, Extended& rho);
  // The state the T-P solve at P gives at temperature T when its density is rho: false when rho is not
  // on the branch that solve starts from (liquid above the saturation pressure, gas below), or P is on
  // the saturation line.
  bool TPStateAt(Extended T, Extended rho, Extended P, THelmholtzWork& w);
  // Newton steps in T (kindB V_: the volume stays) or in T and rho on the analytic slopes that take a
  // single-phase state the secants left within their tolerance onto the targets to the arithmetic's
  // rounding; the state is kept only when it stays single-phase on its side. True when the targets are
  // met to 1E-12.
  bool PolishSinglePhase(int kindA, Extended targetA, int kindB, Extended targetB, THelmholtzWork& w);
  // h-s and u-s when the secant on v does not converge: a secant on P around the P-h (P-u) solve.
  void SolveCaloricSByPressure(int kind, Extended target, Extended s, const TSolveInputs& in, THelmholtzWork& w);

  // ---- Shared pieces of the derived properties ----
  // cp (density false) or the volume expansivity (density true) by a difference along T at constant P
  // around the state just solved; -1 after an error.
  Extended IsobaricDifference(bool density);
};

// Message 217 naming the two inputs of a state call in the user's units: letters of kinds kindA and
// kindB, values valueA and valueB as the caller passed them.
void SetNoConvergence(int kindA, Extended valueA, int kindB, Extended valueB);

}  // namespace qor
