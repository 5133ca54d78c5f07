// The substance classes named by the substance table, one per class. Each derives from the root type and,
// until its own operations are written, answers every property with the root's defaults. A class that
// gets its real implementation moves to its own file and its line here is removed.
#pragma once

#include <cstdint>

#include "core/property_object.h"
#include "properties/steam_object.h"
#include "properties/helmholtz/water_iapws95.h"
#include "properties/ideal_gas.h"
#include "properties/martinhou/mh_fluid.h"

namespace qor {

// A substance class that answers with the root's defaults.
#define QOR_ROOT_ANSWERS_CLASS(Name)                         \
  class Name : public TPropertyObject {                      \
   public:                                                   \
    const char* ClassName() const override { return #Name; } \
  }

// ---- Ideal gases, air and moist air ----
QOR_ROOT_ANSWERS_CLASS(TAirH2O);

// ---- Helmholtz-energy fluids ----
QOR_ROOT_ANSWERS_CLASS(TR123);
QOR_ROOT_ANSWERS_CLASS(TNitrogen);
QOR_ROOT_ANSWERS_CLASS(TCarbonDioxide);
QOR_ROOT_ANSWERS_CLASS(TOxygen);
QOR_ROOT_ANSWERS_CLASS(THelium);
QOR_ROOT_ANSWERS_CLASS(TEthylene);
QOR_ROOT_ANSWERS_CLASS(TnPentane);
QOR_ROOT_ANSWERS_CLASS(TR32);
QOR_ROOT_ANSWERS_CLASS(TPropane);
QOR_ROOT_ANSWERS_CLASS(TnButane);
QOR_ROOT_ANSWERS_CLASS(TAmmonia);
QOR_ROOT_ANSWERS_CLASS(TR134a);
QOR_ROOT_ANSWERS_CLASS(TEthane);
QOR_ROOT_ANSWERS_CLASS(TR23);
QOR_ROOT_ANSWERS_CLASS(TMethane);
QOR_ROOT_ANSWERS_CLASS(TIsobutane);
QOR_ROOT_ANSWERS_CLASS(TNeon);
QOR_ROOT_ANSWERS_CLASS(TR22);
QOR_ROOT_ANSWERS_CLASS(TR152a);
QOR_ROOT_ANSWERS_CLASS(TArgon);
QOR_ROOT_ANSWERS_CLASS(TIsopentane);
QOR_ROOT_ANSWERS_CLASS(TPropylene);
QOR_ROOT_ANSWERS_CLASS(TRC318);
QOR_ROOT_ANSWERS_CLASS(TMethanol);
QOR_ROOT_ANSWERS_CLASS(THydrogen);
QOR_ROOT_ANSWERS_CLASS(TCarbonMonoxide);
QOR_ROOT_ANSWERS_CLASS(TnHexane);
QOR_ROOT_ANSWERS_CLASS(TR125);
QOR_ROOT_ANSWERS_CLASS(TAir_ha);
QOR_ROOT_ANSWERS_CLASS(TXenon);
QOR_ROOT_ANSWERS_CLASS(TCyclohexane);

#undef QOR_ROOT_ANSWERS_CLASS

}  // namespace qor
