// Default answers of the property-object root type.
#include "core/property_object.h"

#include <algorithm>

#include "core/messages.h"

namespace qor {

namespace {

// Message 215, "%%1 data are not available for this substance.", naming the property.
Extended NotAvailableWithMessage(const char* property) {
  SetError(215, property);
  return NotAvailable;
}

}  // namespace

Extended TPropertyObject::IsIdealGas() { return 1; }
Extended TPropertyObject::MolarMass() { return NotAvailable; }
Extended TPropertyObject::T_crit() { return NotAvailable; }
Extended TPropertyObject::P_crit() { return NotAvailable; }
Extended TPropertyObject::v_crit() { return NotAvailable; }
Extended TPropertyObject::Temperature(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Pressure(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Enthalpy(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::IntEnergy(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Entropy(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Volume(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Quality(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::SpecHeat(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Cv(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Viscosity(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Conductivity(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::WetBulb(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::DewPoint(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::HumRat(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::RelHum(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::Prandtl(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::SoundSpeed(const TPropertyInputs&) { return NotAvailable; }
Extended TPropertyObject::SurfaceTension(const TPropertyInputs&) {
  return NotAvailableWithMessage("Surface tension");
}
Extended TPropertyObject::VolExpCoef(const TPropertyInputs&) { return NotAvailableWithMessage("VolExpCoef"); }

void TPropertyObject::PropertyPlotCurves(std::int32_t, std::int32_t&, std::span<Extended, PlotLineValueCount> values,
                                         std::int32_t&, std::vector<Extended>&, std::vector<Extended>&) {
  std::fill(values.begin(), values.end(), Extended{0});
}

Extended TPropertyObject::AcentricFactor() { return NotAvailable; }
Extended TPropertyObject::Fugacity(const TPropertyInputs&) { return NotAvailableWithMessage("Fugacity"); }

const char* TPropertyObject::ClassName() const { return "TPropertyObject"; }

}  // namespace qor
