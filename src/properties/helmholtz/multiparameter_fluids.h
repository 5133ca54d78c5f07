// Neon, ethylene, methanol, n-pentane and cyclohexane on published multiparameter equations of state,
// with the dense-fluid transport family (methanol's viscosity is a liquid correlation of its own).
#pragma once

#include "core/extended.h"
#include "properties/helmholtz/transport_families.h"

namespace qor {
inline namespace fluids {

class TNeon : public TDenseTransportFluid {  // row 55
 public:
  TNeon();
  const char* ClassName() const override { return "TNeon"; }
  Extended Phi0(Extended tau, Extended delta) override;  // ln(1e-6) in place of ln 0
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;  // the ancillary itself
  Extended SatVaporDensity(Extended T) override;
};

class TEthylene : public TDenseTransportFluid {  // row 34
 public:
  TEthylene();
  const char* ClassName() const override { return "TEthylene"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TMethanol : public TDenseTransportFluid {  // row 64
 public:
  TMethanol();
  const char* ClassName() const override { return "TMethanol"; }
  // Groups A and B from the table, group C (terms in exp(g tau)) added here.
  void ResidualValues(Extended tau, Extended delta, unsigned want, helmholtz::TPhiValues& out) const override;
  Extended Viscosity(const TPropertyInputs& inputs) override;  // liquid states only
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
  // The liquid viscosity at T (K) and P (kPa), Pa s; -1 where the pressure correction has no value.
  static Extended LiquidViscosityAt(Extended T, Extended P);
};

class TnPentane : public TDenseTransportFluid {  // row 35
 public:
  TnPentane();
  const char* ClassName() const override { return "TnPentane"; }
  Extended Phi0(Extended tau, Extended delta) override;
  bool IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const override;
  bool HasIdealTauDerivatives() const override { return true; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

class TCyclohexane : public TDenseTransportFluid {  // row 78
 public:
  TCyclohexane();
  const char* ClassName() const override { return "TCyclohexane"; }
  Extended Phi0(Extended tau, Extended delta) override;
  bool IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const override;
  bool HasIdealTauDerivatives() const override { return true; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
};

// Xenon (row 75) on the equation of E. W. Lemmon and R. Span (2006) with that publication's constants; the
// ancillary saturation equations keep the critical constants they were fitted with (289.74 K, 5840 kPa,
// 1099 kg/m^3).
class TXenon : public TDenseTransportFluid {
 public:
  TXenon();
  const char* ClassName() const override { return "TXenon"; }
  Extended Phi0(Extended tau, Extended delta) override;  // ln(1e-6) in place of ln 0
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;  // the ancillary itself, never below its rho_c
  Extended SatVaporDensity(Extended T) override;
};

}  // namespace fluids
}  // namespace qor
