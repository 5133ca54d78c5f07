// Moist air (AirH2O): dry air and water vapour as an ideal-gas mixture whose vapour partial pressure is
// bounded by saturation over liquid water or ice. Extensive results are per unit mass of dry air (per
// kilomole of dry air on a molar basis); the humidity ratio W is kg of water per kg of dry air and the
// relative humidity R a fraction from 0 to 1.
//
// Every operation takes exactly three inputs in the user's units and answers in the user's units; the
// routines below work in user units too and convert to K and kPa only where a correlation needs them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/extended.h"
#include "properties/ideal_gas.h"

namespace qor {

// ---- Correlations in fixed units (exposed for tests and benchmarks) ----

// Saturation pressure, kPa, at T (K): over ice below 273.15 K (Hyland-Wexler), over liquid water at and
// above (Wagner-Pruss 1992). T <= 0 gives message 210.
Extended MoistSatPressure(Extended tK);
// The temperature (K) at which MoistSatPressure equals p (kPa), by the secant method from t0 (K).
// Message 210 when it does not converge.
Extended MoistSatTemperature(Extended pKPa, Extended t0K);

// The state of one resolution of the inputs: values in user units, which of them are known, and the
// input positions (0-based, -1 when absent) of T, P, W, R and B.
struct TMoistState {
  Extended T = 0, P = 0, W = 0, R = 0;
  bool KnownT = false, KnownP = false, KnownW = false, KnownR = false;
  bool KnownB = false, KnownD = false, Knownh = false;
  int PosT = -1, PosP = -1, PosW = -1, PosR = -1, PosB = -1;
};

class TAirH2O : public TAir {
 public:
  TAirH2O();
  const char* ClassName() const override { return "TAirH2O"; }

  Extended IsIdealGas() override;
  Extended MolarMass() override;
  Extended T_crit() override;
  Extended P_crit() override;
  Extended v_crit() override;
  Extended AcentricFactor() override;
  Extended Temperature(const TPropertyInputs& inputs) override;
  Extended Pressure(const TPropertyInputs& inputs) override;
  Extended Enthalpy(const TPropertyInputs& inputs) override;
  Extended IntEnergy(const TPropertyInputs& inputs) override;
  Extended Entropy(const TPropertyInputs& inputs) override;
  Extended Volume(const TPropertyInputs& inputs) override;
  Extended SpecHeat(const TPropertyInputs& inputs) override;
  Extended Cv(const TPropertyInputs& inputs) override;
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended WetBulb(const TPropertyInputs& inputs) override;
  Extended DewPoint(const TPropertyInputs& inputs) override;
  Extended HumRat(const TPropertyInputs& inputs) override;
  Extended RelHum(const TPropertyInputs& inputs) override;
  Extended Prandtl(const TPropertyInputs& inputs) override;
  Extended SoundSpeed(const TPropertyInputs& inputs) override;
  Extended VolExpCoef(const TPropertyInputs& inputs) override;
  // The psychrometric chart (kinds 1 and 50 to 56).
  void PropertyPlotCurves(std::int32_t kind, std::int32_t& status, std::span<Extended, PlotLineValueCount> values,
                          std::int32_t& pointCount, std::vector<Extended>& xPoints,
                          std::vector<Extended>& yPoints) override;

  // ---- Supporting routines, user units ----
  // Saturation pressure (user pressure units) at a temperature in user units.
  static Extended SatPressureUser(Extended t);
  // Dry-air enthalpy relative to 0 C (SI) or 0 F (English), always per unit mass.
  static Extended DryAirEnthalpy(Extended t);
  // Enthalpy of liquid water (above 0 C) or ice relative to liquid water at 0 C; molar on a molar basis.
  static Extended CondensateEnthalpy(Extended t);
  // Enthalpy of water vapour at T and its saturation pressure; psat returned in user pressure units.
  static Extended VaporEnthalpy(Extended t, Extended& psat);
  // Entropy of water vapour at partial pressure pw and T.
  static Extended VaporEntropy(Extended pw, Extended t);
  static Extended HumRatFromDewPoint(Extended d, Extended p);
  static Extended HumRatFromWetBulb(Extended t, Extended b, Extended p);
  static Extended TempFromHumRatRelHum(Extended p, Extended r, Extended w);

  // The state of the last resolution (Volume, Entropy, SpecHeat, Cv, Viscosity, Conductivity) or the
  // relative humidity checked by a temperature-from-volume solve.
  TMoistState MoistState;

 private:
  // The opening every operation shares: reads the inputs, checks the combination (a mask of the kind
  // bits present) against the accepted ones and the R and W values. True when the operation computes.
  bool Open(const TPropertyInputs& inputs, std::span<const std::uint32_t> accepted, std::int32_t requiresMessage,
            const char* name, TMoistState& state);
  // Resolution of T, P and W or R for the six state operations; false after an error.
  bool ResolveMoistState(const char* name, const TPropertyInputs& inputs, TMoistState& s);
  // Calls an operation of this object with three inputs of the given kinds; header put back afterwards.
  Extended Nested(Extended (TPropertyObject::*operation)(const TPropertyInputs&), std::int32_t k1, Extended v1,
                  std::int32_t k2, Extended v2, std::int32_t k3, Extended v3);
  Extended Nested(Extended (TPropertyObject::*operation)(const TPropertyInputs&),
                  const std::array<std::int32_t, 3>& kinds, const TPropertyInputs& values);
  // W from h and T (the inverse of the enthalpy relation).
  static Extended HumRatFromEnthalpy(Extended h, Extended t);
  Extended MixtureEnthalpy(Extended t, Extended w);
  Extended SolveTempForVolume(int position, bool skipCheck, const TPropertyInputs& inputs, Extended x0, Extended v);
  Extended SolveRelHumForVolume(Extended v, Extended t, Extended p);
  Extended SolveTempForWetBulb(const TPropertyInputs& inputs, int position, Extended b, Extended x0);
  Extended TemperatureFromEnthalpy(Extended h, Extended p, std::int32_t humidityKind, Extended humidity);
  Extended SpecificHeatOf(bool constantPressure, const TPropertyInputs& inputs);
  Extended TransportOf(bool viscosity, const TPropertyInputs& inputs);
};

}  // namespace qor
