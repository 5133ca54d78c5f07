// The substance classes named by the substance table whose property routines are not built yet. Each
// derives from TNotBuiltSubstance, which refuses every operation with message 2001 naming the substance,
// so that such a call is an error and never a placeholder value. A class that gets its real
// implementation moves to its own file and its line here is removed.
#pragma once

#include <cstdint>

#include "core/property_object.h"
#include "properties/steam_object.h"
#include "properties/helmholtz/helmholtz_fluids.h"
#include "properties/helmholtz/water_iapws95.h"
#include "properties/ideal_gas.h"
#include "properties/moist_air.h"

namespace qor {

// Message: "The properties of %%1 are not available: ... not built yet."
inline constexpr std::int32_t SubstanceNotBuiltMessage = 2001;

// The one check of the substances not built yet: every operation sets message 2001 with the substance's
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

// ---- Martin-Hou fluids ----
QOR_ROOT_ANSWERS_CLASS(TAmmonia_mh);
QOR_ROOT_ANSWERS_CLASS(TR11);
QOR_ROOT_ANSWERS_CLASS(TR12);
QOR_ROOT_ANSWERS_CLASS(TR13);
QOR_ROOT_ANSWERS_CLASS(TR134a_mh);
QOR_ROOT_ANSWERS_CLASS(TR14);
QOR_ROOT_ANSWERS_CLASS(TR22_mh);
QOR_ROOT_ANSWERS_CLASS(TR114);
QOR_ROOT_ANSWERS_CLASS(TR500);
QOR_ROOT_ANSWERS_CLASS(TR502);
QOR_ROOT_ANSWERS_CLASS(TPropane_mh);
QOR_ROOT_ANSWERS_CLASS(TR141b);
QOR_ROOT_ANSWERS_CLASS(TR407C);
QOR_ROOT_ANSWERS_CLASS(TR410A);
QOR_ROOT_ANSWERS_CLASS(TR404A);
QOR_ROOT_ANSWERS_CLASS(TR507A);
QOR_ROOT_ANSWERS_CLASS(TR508B);

// ---- Martin-Hou fluid of a user .MHE file: its substance row is its coefficient-set number ----
class TMHEFileFluid : public TNotBuiltSubstance {
 public:
  explicit TMHEFileFluid(std::int32_t row);
  std::int32_t SetNumber;
  const char* ClassName() const override { return "TMHEFileFluid"; }
};

// ---- Helmholtz-energy fluids ----
QOR_ROOT_ANSWERS_CLASS(THelium);
QOR_ROOT_ANSWERS_CLASS(TEthylene);
QOR_ROOT_ANSWERS_CLASS(TnPentane);
QOR_ROOT_ANSWERS_CLASS(TPropane);
QOR_ROOT_ANSWERS_CLASS(TnButane);
QOR_ROOT_ANSWERS_CLASS(TIsobutane);
QOR_ROOT_ANSWERS_CLASS(TNeon);
QOR_ROOT_ANSWERS_CLASS(TIsopentane);
QOR_ROOT_ANSWERS_CLASS(TPropylene);
QOR_ROOT_ANSWERS_CLASS(TRC318);
QOR_ROOT_ANSWERS_CLASS(TMethanol);
QOR_ROOT_ANSWERS_CLASS(THydrogen);
QOR_ROOT_ANSWERS_CLASS(TCarbonMonoxide);
QOR_ROOT_ANSWERS_CLASS(TnHexane);
QOR_ROOT_ANSWERS_CLASS(TXenon);
QOR_ROOT_ANSWERS_CLASS(TCyclohexane);

#undef QOR_ROOT_ANSWERS_CLASS

}  // namespace qor
