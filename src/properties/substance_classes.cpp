// The refusal of the substances not built yet.
#include "properties/substance_classes.h"

#include <string>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/substance_table.h"

namespace qor {

// Answers every property call on a substance that has no routines by recording one error and
// handing back NotAvailable. The overrides below hold no logic of their own: each passes through
// here, so message, help context and return value stay the same for all of them. The outcome
// travels in the shared error state, which callers must test before using the number.
Extended TNotBuiltSubstance::Refuse() {
  // An error already pending keeps its own message and help context; the call still returns
  // NotAvailable.
  if (NoError()) {
    // The row is tested for below zero before the cast, since -1 would turn into a huge unsigned
    // index.
    const bool known = SubstanceRow >= 0 && SubstanceRow < SubstanceTableRows;
    // Both branches yield a temporary string, which the const reference keeps alive to the end of
    // this block.
    const std::string& name = known ? SubstanceTable[static_cast<std::size_t>(SubstanceRow)].Name : std::string();
    // An out-of-range row and a blank table name both fall back to the derived class's
    // ClassName().
    SetError(msg::PropertiesNotAvailableProperty, name.empty() ? std::string(ClassName()) : name);
    MessageHelpContext = HelpContext;
  }
  return NotAvailable;
}

Extended TNotBuiltSubstance::IsIdealGas() { return Refuse(); }
Extended TNotBuiltSubstance::MolarMass() { return Refuse(); }
Extended TNotBuiltSubstance::T_crit() { return Refuse(); }
Extended TNotBuiltSubstance::P_crit() { return Refuse(); }
Extended TNotBuiltSubstance::v_crit() { return Refuse(); }
// The inputs are never read, so the refusal does not depend on their kinds or values.
Extended TNotBuiltSubstance::Temperature(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::Pressure(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::Enthalpy(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::IntEnergy(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::Entropy(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::Volume(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::Quality(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::SpecHeat(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::Cv(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::Viscosity(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::Conductivity(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::WetBulb(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::DewPoint(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::HumRat(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::RelHum(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::Prandtl(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::SoundSpeed(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::SurfaceTension(const TPropertyInputs&) { return Refuse(); }
Extended TNotBuiltSubstance::VolExpCoef(const TPropertyInputs&) { return Refuse(); }
void TNotBuiltSubstance::PropertyPlotCurves(std::int32_t, std::int32_t&, std::span<Extended, PlotLineValueCount>,
                                            std::int32_t& pointCount, std::vector<Extended>&,
                                            std::vector<Extended>&) {
  // The count is zeroed so that no points are reported; status, values and both vectors stay as
  // the caller passed them.
  pointCount = 0;
  Refuse();
}
Extended TNotBuiltSubstance::AcentricFactor() { return Refuse(); }
Extended TNotBuiltSubstance::Fugacity(const TPropertyInputs&) { return Refuse(); }

}  // namespace qor
