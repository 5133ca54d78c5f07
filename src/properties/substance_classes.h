// The substance classes named by the substance table whose property routines are not built yet. Each
// derives from TNotBuiltSubstance, which refuses every operation with a message naming the substance,
// so that such a call is an error and never a placeholder value. A class that gets its real
// implementation moves to its own file and its line here is removed.
#pragma once

#include <cstdint>

#include "core/property_object.h"
#include "properties/steam_object.h"
#include "properties/helmholtz/alkane_fluids.h"
#include "properties/helmholtz/bwr_fluids.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/multiparameter_fluids.h"
#include "properties/helmholtz/water_iapws95.h"
#include "properties/ideal_gas.h"
#include "properties/martinhou/mh_fluid.h"
#include "properties/moist_air.h"

namespace qor {

// The one check of the substances not built yet: every operation sets msg::PropertiesNotAvailableProperty with the substance's
// name and returns -999, also during the compiler's check call.
class TNotBuiltSubstance : public TPropertyObject {
 public:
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
  Extended WetBulb(const TPropertyInputs& inputs) override;
  Extended DewPoint(const TPropertyInputs& inputs) override;
  Extended HumRat(const TPropertyInputs& inputs) override;
  Extended RelHum(const TPropertyInputs& inputs) override;
  Extended Prandtl(const TPropertyInputs& inputs) override;
  Extended SoundSpeed(const TPropertyInputs& inputs) override;
  Extended SurfaceTension(const TPropertyInputs& inputs) override;
  Extended VolExpCoef(const TPropertyInputs& inputs) override;
  void PropertyPlotCurves(std::int32_t kind, std::int32_t& status, std::span<Extended, PlotLineValueCount> values,
                          std::int32_t& pointCount, std::vector<Extended>& xPoints,
                          std::vector<Extended>& yPoints) override;
  Extended AcentricFactor() override;
  Extended Fugacity(const TPropertyInputs& inputs) override;

 private:
  Extended Refuse();
};

#define QOR_ROOT_ANSWERS_CLASS(Name)                         \
  class Name : public TNotBuiltSubstance {                   \
   public:                                                   \
    const char* ClassName() const override { return #Name; } \
  }


// ---- Helmholtz-energy fluids ----

#undef QOR_ROOT_ANSWERS_CLASS

}  // namespace qor
