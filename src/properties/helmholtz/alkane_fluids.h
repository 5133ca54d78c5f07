// Helium and the alkanes on modified Benedict-Webb-Rubin equations written as a 37-term residual
// Helmholtz energy (mbwr.h), and the alkane record that methane and ethane share for their transport.
//
// TAlkaneFluid keeps every coefficient in the object: the ancillary saturation equations, the ideal-gas
// part and the transport correlations of Younglove and Ely (1987) read the object's fields, so propane,
// isobutane and n-butane differ only in the values their constructors store. Methane and ethane fill
// only the triple-point and transport fields and keep their own equations of state and ancillaries.
#pragma once

#include <array>
#include <optional>

#include "core/extended.h"
#include "properties/helmholtz/helmholtz_table_fluid.h"
#include "properties/helmholtz/helmholtz_terms.h"
#include "properties/helmholtz/transport_families.h"

namespace qor {
inline namespace fluids {

// ---- Helium (substance Helium, row 33): McCarty and Arp (1990) ----
class THelium : public TDenseTransportFluid {
 public:
  THelium();
  const char* ClassName() const override { return "THelium"; }
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
  // The ancillary densities before refinement, kg/m^3.
  Extended AncillaryLiquidDensity(Extended T) const;
  Extended AncillaryVaporDensity(Extended T) const;

 protected:
  // The liquid conductivity is a table in temperature, 2.2 K to 5.1 K.
  Extended LiquidConductivity(Extended T, Extended v) override;
};

// ---- The alkane record ----
class TAlkaneFluid : public THelmholtzTableFluid {
 public:
  TAlkaneFluid(const TAlkaneFluid&) = delete;
  TAlkaneFluid& operator=(const TAlkaneFluid&) = delete;

  Extended TTriple = 0;          // K, reference point of the ancillaries
  Extended PTriple = 0;          // MPa
  Extended RhoTripleLiquid = 0;  // kmol/m^3
  Extended RhoTripleVapor = 0;   // kmol/m^3
  Extended LJSigma = 0;          // nm
  Extended LJEpsK = 0;           // K
  Extended Eta0Factor = 0;
  Extended VaporExponent = 0;
  std::array<Extended, 5> PsatE{};
  Extended PsatExponent = 0;
  std::array<Extended, 6> VaporV{};
  std::array<Extended, 7> LiquidD{};
  std::array<Extended, 4> Eta1F{};
  std::array<Extended, 7> DeltaEtaJ{};
  std::array<Extended, 8> LambdaK{};
  std::array<Extended, 2> EuckenF{};
  std::array<Extended, 9> Cp0G{};
  std::array<Extended, 5> Phi0A{};  // constant, tau, ln tau, (tau ln tau - tau), Einstein term
  std::array<Extended, 5> Phi0C{};  // power terms
  Extended Phi0U = 0;               // Einstein exponent
  std::array<Extended, 5> Phi0T{};  // exponents of the power terms

  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;
  Extended SatPressure(Extended T, Extended x) override;
  Extended SatLiquidDensity(Extended T) override;
  Extended SatVaporDensity(Extended T) override;
  Extended AncillaryLiquidDensity(Extended T) const;  // kg/m^3, before refinement
  Extended AncillaryVaporDensity(Extended T) const;

  // The pieces of the transport correlations (T in K, rho in kmol/m^3).
  Extended CollisionIntegral(Extended T) const;
  Extended DiluteGasViscosity(Extended T) const;  // micro Pa s
  Extended IdealCp(Extended T) const;             // kJ/(kmol K)
  Extended DiluteGasConductivity(Extended T) const;  // W/(m K)
  Extended ViscosityAt(Extended T, Extended rho) const;     // Pa s
  Extended ConductivityAt(Extended T, Extended rho) const;  // W/(m K)

 protected:
  TAlkaneFluid() = default;
  // Points the ideal-gas part at the terms of Phi0A, Phi0C, Phi0U and Phi0T.
  void UseOwnIdealPart();

 private:
  Extended Transport(const TPropertyInputs& inputs, bool conductivity);
  std::array<helmholtz::TIdealPowerTerm, 5> idealPowers_{};
  std::array<helmholtz::TIdealLogTerm, 1> idealLogs_{};
  std::optional<helmholtz::THelmholtzIdeal> ideal_;
};

// Propane (substances Propane and R290, row 52), isobutane (row 53) and n-butane (n-Butane and R600,
// row 54): Younglove and Ely (1987).
class TPropane : public TAlkaneFluid {
 public:
  TPropane();
  const char* ClassName() const override { return "TPropane"; }
};

class TIsobutane : public TAlkaneFluid {
 public:
  TIsobutane();
  const char* ClassName() const override { return "TIsobutane"; }
};

class TnButane : public TAlkaneFluid {
 public:
  TnButane();
  const char* ClassName() const override { return "TnButane"; }
};

}  // namespace fluids
}  // namespace qor
