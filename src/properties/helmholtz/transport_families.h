// Transport properties shared by groups of Helmholtz fluids.
//
// Dense-fluid family: a saturated-liquid correlation in temperature on the liquid side; a dilute-gas
// correlation in temperature plus the dense-gas terms of Stiel and Thodos in the reduced density on the
// vapour and supercritical side. Each fluid stores coefficients, ranges and form codes in its block.
// Refrigerant family: the same vapour side; on the liquid side the hard-sphere scheme of Dymond and Assael,
// a universal function of the ratio of a close-packed molar volume to the liquid's molar volume.
#pragma once

#include <array>
#include <cstdint>

#include "core/extended.h"
#include "properties/helmholtz/helmholtz_table_fluid.h"

namespace qor {

// The coefficients of a dense-fluid transport block. A correlation the fluid lacks has a negative low
// temperature.
struct TDenseTransportBlock {
  Extended GasCondForm = 0;  // 1 or 2
  Extended GasCondTLow = -999, GasCondTHigh = 0;
  std::array<Extended, 4> GasCondCoef{};
  Extended LiqCondTLow = -999, LiqCondTHigh = 0;
  std::array<Extended, 4> LiqCondCoef{};
  Extended ViscForm = 0;  // tens digit: dilute-gas form (1, 2, 5); units digit: liquid form (2, 3, other)
  Extended GasViscTLow = -999, GasViscTHigh = 0;
  std::array<Extended, 4> GasViscCoef{};
  Extended LiqViscTLow = -999, LiqViscTHigh = 0;
  std::array<Extended, 4> LiqViscCoef{};
};

class TDenseTransportFluid : public THelmholtzTableFluid {
 public:
  TDenseTransportBlock Transport;

  Extended Viscosity(const TPropertyInputs& inputs) override;
  Extended Conductivity(const TPropertyInputs& inputs) override;

  // Pieces of the family (SI; T in K). A range error sets the message and gives 1.
  Extended DiluteGasViscosity(Extended T);    // Pa s
  Extended DiluteGasConductivity(Extended T);  // W/(m K)
  // The vapour value from the dilute-gas value and the reduced density; message 140 above 2.6.
  Extended DenseViscosity(Extended eta0, Extended rhoR);
  // The vapour value; false (message 141) above a reduced density of 2.8.
  bool DenseConductivity(Extended lambda0, Extended rhoR, Extended& lambda);

 protected:
  TDenseTransportFluid() = default;

  // The liquid-side values at the state just solved (T in K, v in m^3/kg).
  virtual Extended LiquidViscosity(Extended T, Extended v);
  virtual Extended LiquidConductivity(Extended T, Extended v);
  // The branch of a state's quality: true for the liquid side.
  virtual bool LiquidSide(Extended x) const { return x < 0.99L; }
  // The range test of a temperature correlation; false after its message.
  bool InRange(Extended T, Extended low, Extended high, const char* name, int missingMessage);

 private:
  // The slot operation of both properties; conductivity selects slot 16.
  Extended Property(const TPropertyInputs& inputs, bool conductivity);
};

class TRefrigerantTransportFluid : public TDenseTransportFluid {
 public:
  std::array<Extended, 3> HardSphereV0{};  // e1..e3: V0 = (e1 + e2 Tr + e3 Tr^2) 1e-6 m^3/mol
  std::array<Extended, 2> CondScale{};     // R = CondScale[0] + CondScale[1] (Tr - 1); -999: no liquid data

 protected:
  TRefrigerantTransportFluid() = default;
  Extended LiquidViscosity(Extended T, Extended v) override;
  Extended LiquidConductivity(Extended T, Extended v) override;
  bool LiquidSide(Extended x) const override { return x <= 0.001L; }
};

}  // namespace qor
