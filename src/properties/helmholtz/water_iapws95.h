// Water and steam on the IAPWS-95 formulation for general and scientific use, with the IAPWS saturation
// equations of 1992 as ancillaries, the IAPS 1985 viscosity and thermal-conductivity formulations (ITS-90
// reference constants) and the IAPWS surface-tension equation. Substance "Steam_IAPWS", row 56.
//
// Unlike most fluids of the family, water has analytic derivatives up to second order of its Helmholtz
// energy; its specific heats and transport properties use them.
#pragma once

#include "core/extended.h"
#include "properties/helmholtz/helmholtz_table_fluid.h"

namespace qor {

// Values and derivatives of the ideal-gas and residual parts of the reduced Helmholtz energy of water.
using TWaterIdealParts = helmholtz::TPhiValues;
using TWaterResidualParts = helmholtz::TPhiValues;

// Flags of the outputs wanted from the evaluators (the others stay 0).
inline constexpr unsigned WaterPhi = helmholtz::PhiValue;
inline constexpr unsigned WaterPhiDelta = helmholtz::PhiDelta;
inline constexpr unsigned WaterPhiDeltaDelta = helmholtz::PhiDeltaDelta;
inline constexpr unsigned WaterPhiTau = helmholtz::PhiTau;
inline constexpr unsigned WaterPhiTauTau = helmholtz::PhiTauTau;
inline constexpr unsigned WaterPhiDeltaTau = helmholtz::PhiDeltaTau;
inline constexpr unsigned WaterPhiAll = helmholtz::PhiAll;

// The term tables of the formulation.
const helmholtz::THelmholtzIdeal& WaterIdeal();
const helmholtz::THelmholtzResidual& WaterResidual();

// The ideal-gas part at (delta, tau), with the zero of energy and entropy used by this program.
void WaterIdealPart(Extended delta, Extended tau, unsigned want, TWaterIdealParts& out);
// The residual part at (delta, tau): the 56 terms of the formulation.
void WaterResidualPart(Extended delta, Extended tau, unsigned want, TWaterResidualParts& out);

// The saturation equations of 1992 (T in K; kPa and kg/m^3).
Extended WaterSatPressure(Extended T);
Extended WaterSatLiquidDensity(Extended T);
Extended WaterSatVaporDensity(Extended T);

// Specific gas constant of the formulation, kJ/(kg K), used by the analytic specific heats and the
// transport properties (the state relations use GasConstant/Mw).
inline constexpr Extended WaterSpecificGasConstant = 0.46151805L;

// The fluid classes are declared in the inline namespace qor::fluids; code names them qor::<Class>.
inline namespace fluids {

class TSteam_IAPWS : public THelmholtzTableFluid {
 public:
  TSteam_IAPWS();

  // cv of the latest SpecHeat evaluation, in the user's units (read by Cv).
  Extended LastCv = NotAvailable;

  Extended SpecHeat(const TPropertyInputs& inputs) override;
  Extended Cv(const TPropertyInputs& inputs) override;
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended SurfaceTension(const TPropertyInputs& inputs) override;
  const char* ClassName() const override { return "TSteam_IAPWS"; }

  Extended SatPressure(Extended T, Extended x) override;
  Extended SatTemperature(Extended P, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;

 private:
  // Viscosity (Pa s) and conductivity (W/(m K)) of a call's state; both -999 on failure.
  void Transport(const char* name, const TPropertyInputs& inputs, Extended& viscosity, Extended& conductivity);
};

}  // namespace fluids
}  // namespace qor
