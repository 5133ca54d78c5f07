// Isopentane and RC318 on the Bender equation, n-hexane on the Benedict-Webb-Rubin-Starling equation,
// propylene, and hydrogen and carbon monoxide on 32-constant MBWR equations, each written as a residual
// Helmholtz energy; with the dense-fluid transport family.
#pragma once

#include "core/extended.h"
#include "properties/helmholtz/transport_families.h"

namespace qor {
inline namespace fluids {

#define QOR_BWR_FLUID(Name)                                             \
  class Name : public TDenseTransportFluid {                            \
   public:                                                              \
    Name();                                                             \
    const char* ClassName() const override { return #Name; }            \
    Extended Phi0(Extended tau, Extended delta) override;               \
    bool IdealTauDerivatives(Extended tau, Extended& phiTau, Extended& phiTauTau) const override; \
    bool HasIdealTauDerivatives() const override { return true; }       \
    Extended SatPressure(Extended T, Extended x) override;              \
    Extended SatLiquidDensity(Extended T) override;                     \
    Extended SatVaporDensity(Extended T) override;                      \
  }

QOR_BWR_FLUID(TIsopentane);      // row 60
QOR_BWR_FLUID(TRC318);           // row 62
QOR_BWR_FLUID(TnHexane);         // row 68
QOR_BWR_FLUID(TPropylene);       // row 61
QOR_BWR_FLUID(THydrogen);        // row 65
QOR_BWR_FLUID(TCarbonMonoxide);  // row 67

#undef QOR_BWR_FLUID

}  // namespace fluids
}  // namespace qor
