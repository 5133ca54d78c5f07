// The Helmholtz fluids on published multiparameter equations of state: carbon dioxide, the wide-range
// fluids (ammonia, methane, nitrogen, argon, oxygen, ethane), pseudo-pure air and the refrigerants R134a,
// R22, R32, R152a, R123, R23 and R125. Each class stores its constants, points at its term tables and
// supplies its ancillary saturation equations and transport properties; the base does the rest.
#pragma once

#include "core/extended.h"
#include "properties/helmholtz/alkane_fluids.h"
#include "properties/helmholtz/helmholtz_table_fluid.h"
#include "properties/helmholtz/transport_families.h"

namespace qor {
inline namespace fluids {

// ---- Carbon dioxide on the Span-Wagner equation (substances CarbonDioxide and R744, row 29) ----
class TCarbonDioxide : public THelmholtzTableFluid {
 public:
  TCarbonDioxide();
  const char* ClassName() const override { return "TCarbonDioxide"; }
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended PhiR(Extended tau, Extended delta) override;
  Extended dPhiRdDelta(Extended tau, Extended delta) override;
  Extended dPhiRdTau(Extended tau, Extended delta) override;
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
  // Slot 40: 0 phir, 1 phir_tau, 2 phir_delta; any other selector 0.
  virtual Extended ResidualTerm(int selector, Extended tau, Extended delta);

  // The correlations (SI: kg/m^3, kPa, K; Pa s and W/(m K)); -999 after a range message.
  Extended ViscosityCorrelation(Extended rho, Extended T);
  Extended ConductivityCorrelation(Extended rho, Extended P, Extended T);

 private:
  // The difference routines of the critical enhancement (kJ/(kg K); kg/m^3 per MPa).
  Extended DifferenceCp(Extended T, Extended P, Extended rho);
  Extended DifferenceCv(Extended rho, Extended T);
  Extended DifferenceChi(Extended P, Extended T);
};

// ---- Wide-range fluids ----
class TAmmonia : public TDenseTransportFluid {  // Ammonia and R717, row 50
 public:
  TAmmonia();
  const char* ClassName() const override { return "TAmmonia"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TMethane : public TAlkaneFluid {  // row 51
 public:
  TMethane();
  const char* ClassName() const override { return "TMethane"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TNitrogen : public TDenseTransportFluid {  // row 28
 public:
  TNitrogen();
  const char* ClassName() const override { return "TNitrogen"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TArgon : public THelmholtzTableFluid {  // row 59
 public:
  TArgon();
  const char* ClassName() const override { return "TArgon"; }
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;

 private:
  Extended Transport(const TPropertyInputs& inputs, bool conductivity);
};

class TOxygen : public TDenseTransportFluid {  // row 31
 public:
  TOxygen();
  const char* ClassName() const override { return "TOxygen"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TEthane : public TAlkaneFluid {  // row 48
 public:
  TEthane();
  const char* ClassName() const override { return "TEthane"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

// ---- Pseudo-pure air (substance Air_ha, row 74) ----
class TAir_ha : public TDenseTransportFluid {
 public:
  TAir_ha();
  const char* ClassName() const override { return "TAir_ha"; }
  Extended T_crit() override;
  Extended P_crit() override;
  Extended v_crit() override;
  Extended SatPressure(Extended T, Extended x) override;
  Extended BubblePressure(Extended T) override;
  Extended DewPressure(Extended T) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

// ---- Refrigerants with the refrigerant transport family ----
class TR134a : public TRefrigerantTransportFluid {  // row 47
 public:
  TR134a();
  const char* ClassName() const override { return "TR134a"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TR22 : public TRefrigerantTransportFluid {  // row 57
 public:
  TR22();
  const char* ClassName() const override { return "TR22"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TR32 : public TRefrigerantTransportFluid {  // row 37
 public:
  TR32();
  const char* ClassName() const override { return "TR32"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TR152a : public TRefrigerantTransportFluid {  // row 58
 public:
  TR152a();
  const char* ClassName() const override { return "TR152a"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TR123 : public TRefrigerantTransportFluid {  // row 17
 public:
  TR123();
  const char* ClassName() const override { return "TR123"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

// ---- Refrigerants with their own transport properties ----
class TR23 : public THelmholtzTableFluid {  // row 49
 public:
  TR23();
  const char* ClassName() const override { return "TR23"; }
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended Phi0(Extended tau, Extended delta) override;
  bool IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const override;
  bool HasIdealTauDerivatives() const override { return true; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;

 private:
  Extended Transport(const TPropertyInputs& inputs, bool conductivity);
};

class TR125 : public THelmholtzTableFluid {  // row 73
 public:
  TR125();
  const char* ClassName() const override { return "TR125"; }
  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;

 private:
  Extended Transport(const TPropertyInputs& inputs, bool conductivity);
};

}  // namespace fluids
}  // namespace qor
