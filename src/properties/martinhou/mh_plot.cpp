// Property-plot curves of the Martin-Hou fluids.
#include <cmath>

#include "core/globals.h"
#include "core/messages.h"
#include "core/property_units.h"
#include "properties/martinhou/mh_fluid.h"
#include "properties/martinhou/mh_solver.h"

namespace qor {

void TMartinHouFluid::PlotState(int kind1, Extended value1, int kind2, Extended value2, int outputKind) {
  MHSolveState(SubstanceRow, false, Zeotropic, Mw, PMax, 2, outputKind, kind1, kind2, value1, value2);
}

void TMartinHouFluid::PropertyPlotCurves(std::int32_t kind, std::int32_t& status,
                                         std::span<Extended, PlotLineValueCount> values, std::int32_t& pointCount,
                                         std::vector<Extended>& xPoints, std::vector<Extended>& yPoints) {
  (void)pointCount;
  (void)xPoints;
  (void)yPoints;
  if (!Select()) return;
  if (kind == 1) {
    const Extended tcE = MHWorkCoefficients[mhslot::Tc], pcE = MHWorkCoefficients[mhslot::Pc];
    Extended tc = tcE, pc = pcE;
    FromEnglishUnits(KindTemperature, tc, Mw);
    FromEnglishUnits(KindPressure, pc, Mw);
    status = 4;
    values[0] = Mw;
    values[1] = tc;
    values[2] = pc;
    values[3] = pcE * MHWorkCoefficients[mhslot::Vc] / (tcE * MHWorkCoefficients[mhslot::R]);
    return;
  }
  ErrorNumber = 100;
  MessageText = "Property-plot curves of the Martin-Hou fluids are not built yet.";
}

}  // namespace qor
