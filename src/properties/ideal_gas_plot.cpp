// Property-plot curves of the ideal gases: default line values and the points of isobars, isotherms,
// isochores and isentropes of the T-s, T-v, P-v, P-h and h-s diagrams. Everything is computed through
// the object's own state operations, in the user's units.
//
// Kind = 10 (plot type + 1) + request; plot types 0 T-s, 1 T-v, 2 P-v, 3 P-h, 5 h-s; requests 0 defaults
// of the first family, 1 and 2 saturation lines, 3 points of a first-family line, 4 a quality line,
// 5 defaults of the second family, 6 points of a second-family line. Kind 1 gives the constants.
#include <cmath>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/property_units.h"
#include "properties/ideal_gas.h"

namespace qor {

namespace {

// Both sweeps divide the index by 47, one less than this count, so the first and the last point
// fall exactly on the ends of the range.
constexpr std::int32_t PlotPointCount = 48;

// Swapping with an empty temporary gives the memory back, whereas clear() would leave the capacity
// allocated.
void ReleasePoints(std::vector<Extended>& xPoints, std::vector<Extended>& yPoints) {
  std::vector<Extended>().swap(xPoints);
  std::vector<Extended>().swap(yPoints);
}

// The conversion works in place, so the by-value parameter serves as scratch and the caller's
// number stays untouched.
Extended UserValue(int kind, Extended internalValue) {
  FromInternalUnits(kind, internalValue);
  return internalValue;
}

// Nearest integer, halves to even (the rounding mode in force is to nearest).
Extended RoundEven(Extended x) { return std::nearbyint(x); }

}  // namespace

inline namespace ideal_gases {

// status has two roles. The default-value requests and kind 1 write the number of values into it;
// the point requests read it as the 1-based number of the line to draw, taken from values as the
// caller passes them. An unusable object or an unknown kind returns with the output arguments
// unchanged.
void TAir::PropertyPlotCurves(std::int32_t kind, std::int32_t& status, std::span<Extended, PlotLineValueCount> values,
                              std::int32_t& pointCount, std::vector<Extended>& xPoints,
                              std::vector<Extended>& yPoints) {
  CheckOnly = 0;
  if (Unusable) {
    ReportUnusable();
    return;
  }
  switch (kind) {
    case 1:
      status = 4;
      values[0] = MolWeight;
      values[1] = 0;
      values[2] = 0;
      values[3] = 0;
      return;

    case 10:  // T-s, T-v and h-s: default isobars
    case 20:
    case 60: {
      ConvertPropertyUnits = true;
      status = 4;
      constexpr Extended pressures[4] = {100, 200, 500, 1000};
      // The table is in internal units and each entry is converted, so values holds the same four
      // physical pressures whatever units the user has chosen.
      for (std::size_t k = 0; k < 4; ++k) values[k] = UserValue(KindPressure, pressures[k]);
      ReleasePoints(xPoints, yPoints);
      return;
    }

    case 30:  // P-v and P-h: default isotherms across the plot range
    case 40: {
      ConvertPropertyUnits = true;
      status = 6;
      constexpr Extended fractions[6] = {0, 0.2L, 0.4L, 0.6L, 0.8L, 1};
      for (std::size_t k = 0; k < 6; ++k) {
        // The interpolation is done in internal units and only the result is converted. With
        // limits of 300 and 1300 the six isotherms would be 300, 500, 700, 900, 1100 and 1300
        // before conversion.
        values[k] = UserValue(KindTemperature, PlotTMin + fractions[k] * (PlotTMax - PlotTMin));
      }
      ReleasePoints(xPoints, yPoints);
      return;
    }

    case 15: {  // T-s: default isochores, logarithmically spaced
      status = 6;
      InputCount = 2;
      InputKinds = {KindTemperature, KindPressure, 0};
      // The coldest state at high pressure and the hottest at low pressure bracket the volumes,
      // since an ideal gas has v proportional to T/P. InputKinds above must name the inputs in the
      // same order as they stand in these braces.
      const Extended v1 = Volume(TPropertyInputs{UserValue(KindTemperature, PlotTMin), UserValue(KindPressure, 1000), 0});
      const Extended v6 = Volume(TPropertyInputs{UserValue(KindTemperature, PlotTMax), UserValue(KindPressure, 10), 0});
      const Extended ln1 = std::log(v1);
      const Extended ln6 = std::log(v6);
      values[0] = v1;
      for (std::size_t k = 2; k <= 5; ++k) {
        // Equal steps in ln v give a constant ratio between neighbouring lines. With v1 = 0.1 and
        // v6 = 100 the ratio is 1000^(1/5), about 3.98, so the lines are 0.1, 0.398, 1.58, 6.31,
        // 25.1 and 100. The end values are stored directly, which spares them the rounding of a
        // log and exp round trip.
        values[k - 1] = std::exp(ln1 + static_cast<Extended>(k - 1) / 5 * (ln6 - ln1));
      }
      values[5] = v6;
      return;
    }

    case 25: {  // T-v: default isentropes
      status = 6;
      InputCount = 2;
      InputKinds = {KindTemperature, KindSpecificVolume, 0};
      const Extended sa =
          Entropy(TPropertyInputs{UserValue(KindTemperature, PlotTMin), UserValue(KindSpecificVolume, 1000), 0});
      const Extended sb =
          Entropy(TPropertyInputs{UserValue(KindTemperature, PlotTMax), UserValue(KindSpecificVolume, 0.001L), 0});
      constexpr Extended n = 6;
      // The first line sits half a sixth of the span in from sa, rounded to one decimal. For sa =
      // 2 and sb = 8 it is 2.5, the step is 5.5/6 rounded to 0.9, and the lines run 2.5, 3.4, 4.3,
      // 5.2, 6.1, 7.0. The step carries the sign of the span, so the values descend when sb is
      // below sa.
      const Extended first = RoundEven(10 * (sa + 0.5L * (sb - sa) / n)) / 10;
      Extended step = RoundEven(10 * (sb - first) / n) / 10;
      if (step == 0) step = RoundEven(100 * (sb - first)) / 100;
      values[0] = first;
      for (std::size_t k = 1; k < 6; ++k) values[k] = values[k - 1] + step;
      return;
    }

    case 35:  // P-v and P-h: default isentropes
    case 45: {
      status = 6;
      InputCount = 2;
      InputKinds = {KindTemperature, KindPressure, 0};
      const Extended sa = Entropy(TPropertyInputs{UserValue(KindTemperature, PlotTMin), UserValue(KindPressure, 500), 0});
      Extended sb = Entropy(TPropertyInputs{UserValue(KindTemperature, PlotTMax), UserValue(KindPressure, 1000), 0});
      // If the hot end at 1000 has less entropy than the cold end at 500, the hot end is taken
      // again at 100. Lower pressure raises the entropy of an ideal gas, which moves sb upward.
      if (sa > sb) sb = Entropy(TPropertyInputs{UserValue(KindTemperature, PlotTMax), UserValue(KindPressure, 100), 0});
      constexpr Extended n = 6;
      // 1.5/6 places the first line a quarter of the way along the span. With sa = 5 and sb = 7 it
      // is 5.5, the step is 2/6 rounded to 0.3, and the last line lands on 7.0.
      const Extended first = RoundEven(10 * (sa + (1.5L / n) * (sb - sa))) / 10;
      Extended step = RoundEven(10 * (sb - sa) / n) / 10;
      if (step == 0) step = sb - sa;
      values[0] = first;
      for (std::size_t k = 1; k < 6; ++k) values[k] = values[k - 1] + step;
      return;
    }

    case 11:  // saturation lines: an ideal gas has none
    case 12:
    case 21:
    case 22:
    case 31:
    case 32:
    case 41:
    case 42:
    case 61:
    case 62:
      pointCount = 0;
      ReleasePoints(xPoints, yPoints);
      return;

    case 13:
    case 23:
    case 63:
    case 16:
    case 26:
    case 33:
    case 43:
    case 36:
    case 46: {
      ConvertPropertyUnits = true;
      // This check has to precede the cast below, where a status of 0 would wrap to a huge index.
      // Status 3 selects values[2].
      if (status < 1 || status > static_cast<std::int32_t>(PlotLineValueCount)) {
        // No line of that number: nothing to draw.
        pointCount = 0;
        ReleasePoints(xPoints, yPoints);
        return;
      }
      const Extended lineValue = values[static_cast<std::size_t>(status - 1)];
      // On P-v and P-h plots pressure is the ordinate, so their lines are traced over pressure;
      // the other diagrams are traced over temperature.
      if (kind == 33 || kind == 43 || kind == 36 || kind == 46) {
        PlotPressureSweep(kind, lineValue, pointCount, xPoints, yPoints);
      } else {
        PlotTemperatureSweep(kind, lineValue, pointCount, xPoints, yPoints);
      }
      return;
    }

    default:
      return;
  }
}

// Fills all 48 points of one line. lineValue is already in user units and goes to the state
// operations as it is, while the temperature is interpolated between internal limits and converted
// at each step. Kinds 16 and 26 run from the hot end to the cold end.
void TAir::PlotTemperatureSweep(std::int32_t kind, Extended lineValue, std::int32_t& pointCount,
                                std::vector<Extended>& xPoints, std::vector<Extended>& yPoints) {
  pointCount = PlotPointCount;
  xPoints.assign(PlotPointCount, 0);
  yPoints.assign(PlotPointCount, 0);
  const bool falling = kind == 16 || kind == 26;
  for (std::int32_t i = 0; i < PlotPointCount; ++i) {
    const Extended fraction = static_cast<Extended>(i) / (PlotPointCount - 1);
    const Extended t = falling ? std::lerp(PlotTMax, PlotTMin, fraction) : std::lerp(PlotTMin, PlotTMax, fraction);
    const Extended userT = UserValue(KindTemperature, t);
    const auto index = static_cast<std::size_t>(i);
    if (falling) {
      // Clears the error state left by the previous temperature before this point is computed.
      ErrorNumber = 0;
      MessageHelpContext = 0;
    }
    // Must be set again on every pass, because kind 63 lowers the count to 1 for its enthalpy
    // call.
    InputCount = 2;
    switch (kind) {
      case 13:
        InputKinds = {KindTemperature, KindPressure, 0};
        xPoints[index] = Entropy(TPropertyInputs{userT, lineValue, 0});
        yPoints[index] = userT;
        break;
      case 23:
        InputKinds = {KindTemperature, KindPressure, 0};
        xPoints[index] = Volume(TPropertyInputs{userT, lineValue, 0});
        yPoints[index] = userT;
        break;
      case 63:
        InputKinds = {KindTemperature, KindPressure, 0};
        xPoints[index] = Entropy(TPropertyInputs{userT, lineValue, 0});
        // Ideal-gas enthalpy depends on temperature alone, so one input fixes it and the line's
        // pressure is not passed.
        InputCount = 1;
        InputKinds = {KindTemperature, 0, 0};
        yPoints[index] = Enthalpy(TPropertyInputs{userT, 0, 0});
        break;
      case 16:
        // Here the line's own property comes first and temperature second, matching the order of
        // the values in the call below.
        InputKinds = {KindSpecificVolume, KindTemperature, 0};
        xPoints[index] = Entropy(TPropertyInputs{lineValue, userT, 0});
        yPoints[index] = userT;
        break;
      default:  // 26
        InputKinds = {KindEntropy, KindTemperature, 0};
        xPoints[index] = Volume(TPropertyInputs{lineValue, userT, 0});
        yPoints[index] = userT;
        break;
    }
  }
}

// Isotherms fill all 48 points. Isentropes keep just the points inside the plot's temperature
// range, packed to the front; the vectors stay 48 long with zeros behind, so readers must go by
// pointCount.
void TAir::PlotPressureSweep(std::int32_t kind, Extended lineValue, std::int32_t& pointCount,
                             std::vector<Extended>& xPoints, std::vector<Extended>& yPoints) {
  // The pressure range in the user's pressure unit.
  Extended pMin = 10;
  Extended pMax = 1000;
  if (UnitSettings.UnitSystem == 1) {
    pMin = 1;
    pMax = 100;
  }
  // Pressure units 1 to 3 override the range chosen from the unit system; other units leave it
  // standing. Each lower limit is above zero, as the logarithms below require.
  switch (UnitSettings.PressureUnit) {
    case 1: pMin = 0.1L; pMax = 10; break;
    case 2: pMin = 10; pMax = 1000000; break;
    case 3: pMin = 0.01L; pMax = 1; break;
    default: break;
  }
  const bool logarithmic = kind == 33 || kind == 46;
  const Extended lnMin = std::log(pMin);
  const Extended lnMax = std::log(pMax);

  pointCount = PlotPointCount;
  xPoints.assign(PlotPointCount, 0);
  yPoints.assign(PlotPointCount, 0);
  std::size_t kept = 0;
  for (std::int32_t i = 0; i < PlotPointCount; ++i) {
    const Extended fraction = static_cast<Extended>(i) / (PlotPointCount - 1);
    // Over 10 to 1000 the logarithmic sweep multiplies the pressure by about 1.10 per point, while
    // the linear one adds about 21.1.
    const Extended p = logarithmic ? std::exp(lnMin + fraction * (lnMax - lnMin)) : pMin + fraction * (pMax - pMin);
    // Reset for each point so that the error test of the isentropes judges this state alone.
    ErrorNumber = 0;
    MessageHelpContext = 0;
    const auto index = static_cast<std::size_t>(i);
    switch (kind) {
      case 33:
        InputCount = 2;
        InputKinds = {KindTemperature, KindPressure, 0};
        xPoints[index] = Volume(TPropertyInputs{lineValue, p, 0});
        yPoints[index] = p;
        break;
      case 43:
        InputCount = 1;
        InputKinds = {KindTemperature, 0, 0};
        xPoints[index] = Enthalpy(TPropertyInputs{lineValue, 0, 0});
        yPoints[index] = p;
        break;
      default: {  // 36 and 46: isentropes, kept while their temperature lies in the plot range
        InputCount = 2;
        InputKinds = {KindEntropy, KindPressure, 0};
        const TPropertyInputs in{lineValue, p, 0};
        const Extended x = kind == 36 ? Volume(in) : Enthalpy(in);
        Extended t = Temperature(in);
        // Temperature comes back in user units, but the plot limits are internal, so it is
        // converted before the comparison.
        ToInternalUnits(KindTemperature, t);
        // kept advances separately from i: if the first ten pressures fall outside the range, the
        // eleventh point goes to slot 0. A NaN temperature fails both comparisons and is dropped.
        if (ErrorNumber == 0 && PlotTMin <= t && t <= PlotTMax) {
          xPoints[kept] = x;
          yPoints[kept] = p;
          ++kept;
        }
        break;
      }
    }
  }
  // The count can be 0 when no pressure of the sweep brings the isentrope into the temperature
  // range.
  if (kind == 36 || kind == 46) pointCount = static_cast<std::int32_t>(kept);
}

}  // namespace ideal_gases

}  // namespace qor
