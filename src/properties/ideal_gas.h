// The ideal-gas property family: air, the eighteen built-in ideal gases and the gases of user .IDG
// files. Every gas is described by two functions of temperature, h(T) and s0(T) at the reference
// pressure; the state relations u = h - RT, v = RT/P and s = s0(T) - R ln(P/Pref) and the temperature
// iterations built on them are written once, in TAir, and inherited by every gas. A gas class overrides
// EnthalpyOfT and Entropy0OfT (the hyperbolic heavy hydrocarbons also SpecHeat).
//
// Operations take their inputs in the user's units while ConvertPropertyUnits is set and compute in K,
// kPa, kJ and m3, per kilogram or per kilomole as UnitSettings.MolarUnits selects. An operation that needs
// another operation of the same object calls it with ConvertPropertyUnits cleared and its own input
// count and kinds, and puts both back afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/property_object.h"

namespace qor {

// The specific-heat fit of a gas read from an .IDG file.
struct TIdealGasFit {
  Extended MolarMass = 0;   // kg/kmol
  Extended Scale = 0;       // K: > 0 power series in T/Scale; < 0 hyperbolic form
  Extended UpperLimit = 0;  // validity range of the fit, K
  Extended LowerLimit = 0;
  std::array<Extended, 10> A{};  // coefficients a0..a9
  std::array<Extended, 10> B{};  // exponents b0..b9 (power series)
  Extended RefTemperature = 0;   // K
  Extended RefPressure = 0;      // kPa
  Extended RefEnthalpy = 0;      // kJ/kmol
  Extended RefEntropy = 0;       // kJ/kmol-K
};

// The data of one ideal gas: transport correlations, critical data and, for an .IDG gas, its fit.
// Air and the built-in gases keep one record each in SubstanceData (by data number, 201..219), shared by
// all their objects; an .IDG gas keeps its master copy in its substance-table row (LoadedData) and gives
// every object a copy of its own.
struct TIdealGasData {
  TIdealGasFit UserFit;
  Extended ViscosityForm = 0;  // 0..5, rounded when used
  std::array<Extended, 6> ViscosityCoef{};
  Extended ViscosityTMin = 0, ViscosityTMax = 0;  // K
  Extended ConductivityForm = 0;                  // 0, 1 or 3
  std::array<Extended, 7> ConductivityCoef{};
  Extended ConductivityTMin = 0, ConductivityTMax = 0;  // K
  Extended CritTemperature = -1;                        // K; -1 not available
  Extended CritPressure = -1;                           // kPa; -1 not available
  Extended CritVolume = -1;                             // m3/kg; -1 not available
  Extended Acentric = -1;                               // negative: not available
  std::string GasName;                                  // shown in the transport warnings (30 characters)
};

// Data numbers of the gases with built-in data.
inline constexpr std::int32_t AirDataNumber = 201;
inline constexpr std::int32_t LastBuiltInDataNumber = 219;

// The record of data number 201..219: the one in SubstanceData when set, else a new one, filled and
// stored there. nullptr (message 75) when memory runs out or for any other number.
TIdealGasData* BuildIdealGasData(std::int32_t dataNumber);

// Releases the built-in records (SubstanceData 201..219) and the master copies of the .IDG gases held by
// the substance table; called once at exit. Objects still alive must not be used afterwards.
void ReleaseIdealGasData();

// The property objects live in an inline namespace so that they can be built and tested beside other
// classes of the same names; qor::TAir names the class below.
inline namespace ideal_gases {

// The property object of Air and the base of every ideal gas.
class TAir : public TPropertyObject {
 public:
  // ---- Fields (see the class comment of each gas for its values) ----
  std::int32_t DataNumber = 0;     // 201 Air, 202..219 built-in gases, the substance row of an .IDG gas
  Extended RefTemperature = 0;     // K
  Extended RefPressure = 0;        // kPa
  Extended RefEnthalpy = 0;        // kJ/kmol as set; kJ/kg after the set-up on a mass basis
  Extended RefEntropy = 0;         // kJ/kmol-K as set; kJ/kg-K after the set-up on a mass basis
  Extended GuessCp = 0;            // approximate cp for the start values of the iterations
  Extended GasConstant = 0;        // kJ/kmol-K as set; per kilogram after the set-up on a mass basis
  Extended MolWeight = 0;          // kg/kmol
  Extended EnthalpyOffset = 0;     // added to every h(T)
  Extended EntropyOffset = 0;      // added to every s0(T)
  Extended PlotTMin = 0, PlotTMax = 0;  // temperature range of the property-plot curves, K
  TIdealGasData* GasData = nullptr;     // shared record (Air, built-in gases) or own copy (.IDG gases)
  // Set when the object has no usable data (an .IDG file that could not be read, or memory ran out):
  // every operation then reports the failure again and computes nothing. The transport and critical
  // operations also refuse an object without a record.
  bool Unusable = false;

  // Air: record 201, reference state 300 K and 100 kPa, set up in the basis now in force.
  TAir();
  const char* ClassName() const override { return "TAir"; }

  // ---- The 28 operations of the root type ----
  Extended IsIdealGas() override;
  Extended MolarMass() override;
  Extended T_crit() override;
  Extended P_crit() override;
  Extended v_crit() override;
  Extended Temperature(const TPropertyInputs& inputs) override;
  Extended Pressure(const TPropertyInputs& inputs) override;
  Extended Enthalpy(const TPropertyInputs& inputs) override;
  Extended IntEnergy(const TPropertyInputs& inputs) override;
  Extended Entropy(const TPropertyInputs& inputs) override;
  Extended Volume(const TPropertyInputs& inputs) override;
  Extended Quality(const TPropertyInputs& inputs) override;
  Extended SpecHeat(const TPropertyInputs& inputs) override;
  Extended Cv(const TPropertyInputs& inputs) override;
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended Prandtl(const TPropertyInputs& inputs) override;
  Extended SoundSpeed(const TPropertyInputs& inputs) override;
  Extended SurfaceTension(const TPropertyInputs& inputs) override;
  Extended VolExpCoef(const TPropertyInputs& inputs) override;
  // Slot 25: the ideal-gas diagrams (T-s, T-v, P-v, P-h, h-s); see ideal_gas_plot.cpp.
  void PropertyPlotCurves(std::int32_t kind, std::int32_t& status, std::span<Extended, PlotLineValueCount> values,
                          std::int32_t& pointCount, std::vector<Extended>& xPoints,
                          std::vector<Extended>& yPoints) override;
  Extended AcentricFactor() override;
  Extended Fugacity(const TPropertyInputs& inputs) override;

  // ---- Operations the ideal-gas family adds ----
  // Converts the stored reference values to the mass basis when that basis is in force and sets the two
  // offsets so that h(RefTemperature) = RefEnthalpy and s(RefTemperature, RefPressure) = RefEntropy.
  // Leaves the header with two inputs T and P and the check-only flag set.
  virtual void SetReferenceOffsets();
  // h at T (K) in the current basis, offset included.
  virtual Extended EnthalpyOfT(Extended t);
  // s0 at T (K) and the reference pressure in the current basis, offset included.
  virtual Extended Entropy0OfT(Extended t);

 protected:
  struct NoSetup {};
  // For derived gases: leaves every field at zero; the derived constructor sets the fields and then calls
  // SetReferenceOffsets itself (a base constructor cannot reach the derived class's h(T) and s0(T)).
  explicit TAir(NoSetup) {}

  // Raises the error that made the object unusable again (message 75 unless a class knows better).
  virtual void ReportUnusable();

  // Calls another operation of this object with internal values: ConvertPropertyUnits cleared, input
  // count and kinds set for the call; both are put back afterwards.
  Extended CallNested(Extended (TPropertyObject::*operation)(const TPropertyInputs&), std::int32_t count,
                      std::int32_t kind1, Extended value1, std::int32_t kind2 = 0, Extended value2 = 0);

 private:
  // Temperature from h (one input), from u, from (P, s) and from (s, v); internal units.
  Extended TFromH(Extended h);
  Extended TFromU(Extended u);
  Extended TFromPS(Extended p, Extended s);
  Extended TFromSV(Extended s, Extended v);
  // T of a pair of two different of P, s, v (kinds and internal values as given): P v / R, else a nested
  // Temperature call. Sets 107 when the pair is not two different of P, s, v.
  Extended TemperatureOfPair(std::int32_t kind1, Extended value1, std::int32_t kind2, Extended value2);
  // The T of an input that stands for temperature (T, or h or u through a nested Temperature call).
  Extended TemperatureOfInput(std::int32_t kind, Extended value);
  // Transport correlation with its range warning; viscosity when the flag is set, else conductivity.
  Extended Transport(bool viscosity, const TPropertyInputs& inputs);
  // True when the header holds exactly one input of kind T; else message 136 naming the function.
  bool TemperatureAlone(const char* function, std::int32_t helpContext);
  // True for a value a gas can have (positive and finite); else message 142 naming the function.
  bool PossibleOrRefused(Extended value, const char* function);
  // The plot-curve requests (ideal_gas_plot.cpp).
  void PlotTemperatureSweep(std::int32_t kind, Extended lineValue, std::int32_t& pointCount,
                            std::vector<Extended>& xPoints, std::vector<Extended>& yPoints);
  void PlotPressureSweep(std::int32_t kind, Extended lineValue, std::int32_t& pointCount,
                         std::vector<Extended>& xPoints, std::vector<Extended>& yPoints);
};

// ---- The built-in gases ----
// A built-in gas whose cp is a power series in T/Scale (kJ/kmol-K): its fit is a coefficient table
// integrated by the routines that serve the user gas files (PowerFitEnthalpy, PowerFitEntropy), with the
// gas's own fit-range warnings.
class TPowerFitGas : public TAir {
 public:
  Extended EnthalpyOfT(Extended t) override;
  Extended Entropy0OfT(Extended t) override;

 protected:
  TPowerFitGas() : TAir(NoSetup{}) {}
  const TIdealGasFit* Fit = nullptr;  // the coefficient table (Scale, A, B)
  bool PositiveOnly = false;          // h, like s0, refuses T <= 0 (its fit has negative powers or ln)
  const char* FitName = "";           // the name and range texts of the fit-range warnings
  Extended FitTMin = 0, FitTMax = 0;
  const char* EnthalpyRangeText = "";
  const char* EntropyRangeText = "";
};

#define QOR_POWER_FIT_GAS_CLASS(Name)                        \
  class Name : public TPowerFitGas {                         \
   public:                                                   \
    Name();                                                  \
    const char* ClassName() const override { return #Name; } \
  }

// cp in theta = T/100 K
QOR_POWER_FIT_GAS_CLASS(TCH4);
QOR_POWER_FIT_GAS_CLASS(TC2H6);
QOR_POWER_FIT_GAS_CLASS(TC3H8);
QOR_POWER_FIT_GAS_CLASS(TC4H10);
QOR_POWER_FIT_GAS_CLASS(TCO);
QOR_POWER_FIT_GAS_CLASS(TCO2);
QOR_POWER_FIT_GAS_CLASS(TH2);
QOR_POWER_FIT_GAS_CLASS(TH2O);
QOR_POWER_FIT_GAS_CLASS(TN2);
QOR_POWER_FIT_GAS_CLASS(TNO2);
QOR_POWER_FIT_GAS_CLASS(TO2);
QOR_POWER_FIT_GAS_CLASS(TNO);
QOR_POWER_FIT_GAS_CLASS(TC2H4);
// cp in T
QOR_POWER_FIT_GAS_CLASS(TSO2);

#undef QOR_POWER_FIT_GAS_CLASS

// ---- The built-in gases with fits of their own form ----
#define QOR_IDEAL_GAS_CLASS(Name)                            \
  class Name : public TAir {                                 \
   public:                                                   \
    Name();                                                  \
    const char* ClassName() const override { return #Name; } \
    Extended EnthalpyOfT(Extended t) override;               \
    Extended Entropy0OfT(Extended t) override;               \
  }

// Polynomials in T, kJ/kg.
QOR_IDEAL_GAS_CLASS(TC2H2);
QOR_IDEAL_GAS_CLASS(TC2H5OH);

#undef QOR_IDEAL_GAS_CLASS

// The heavy hydrocarbons: cp/R = c0 + g1 (x1/sinh x1)^2 + g2 (x2/cosh x2)^2 + g3 (x3/sinh x3)^2 with
// x_i = t_i/T. The basis is carried by GasConstant alone.
class THyperbolicGas : public TAir {
 public:
  Extended HypC0 = 0, HypG1 = 0, HypT1 = 0, HypG2 = 0, HypT2 = 0, HypG3 = 0, HypT3 = 0;

  Extended SpecHeat(const TPropertyInputs& inputs) override;
  Extended EnthalpyOfT(Extended t) override;
  Extended Entropy0OfT(Extended t) override;

 protected:
  THyperbolicGas() : TAir(NoSetup{}) {}

 private:
  Extended H(Extended t) const;  // c0 T + g1 t1 coth x1 - g2 t2 tanh x2 + g3 t3 coth x3
  Extended S(Extended t) const;  // the matching entropy function (without R)
};

class TC8H18 : public THyperbolicGas {
 public:
  TC8H18();
  const char* ClassName() const override { return "TC8H18"; }
};

class TC6H14 : public THyperbolicGas {
 public:
  TC6H14();
  const char* ClassName() const override { return "TC6H14"; }
};

// An ideal gas of a user .IDG file, registered as substance row `row`. The first object of the gas reads
// the file and leaves the master copy of its record in the row; later objects copy it from there. A
// file that cannot be opened gives message 355 and one that cannot be read 336; the object then stays
// unusable and raises that message again from every operation.
class TIDGFileGas : public TAir {
 public:
  explicit TIDGFileGas(std::int32_t row);
  ~TIDGFileGas() override;
  TIDGFileGas(const TIDGFileGas&) = delete;
  TIDGFileGas& operator=(const TIDGFileGas&) = delete;
  const char* ClassName() const override { return "TIDGFileGas"; }

  Extended EnthalpyOfT(Extended t) override;
  Extended Entropy0OfT(Extended t) override;

 protected:
  void ReportUnusable() override;

 private:
  // Fills the object from the row's master copy, or reads the file and makes the master copy. False
  // after an error (ErrorNumber 355, 336 or 75).
  bool ReadIDGFile(const std::string& path, std::int32_t row);
  // The failure kept for ReportUnusable.
  std::int32_t ReadError = 0;
  std::string ReadErrorParam1, ReadErrorParam2;
};

}  // namespace ideal_gases

}  // namespace qor
