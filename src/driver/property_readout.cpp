/*
 * Builds the line of state values for a point of a property plot by calling the substance object's
 * routines through member pointers. PropertyReadout sets up units and the conversion switch,
 * creates the object and hands it to PsychrometricReadout or StateReadout, which choose the two or
 * three known inputs. Both work through TStateReader, which makes one call at a time and appends a
 * value only if it succeeded. The routines report failure through the global ErrorNumber, so it is
 * cleared around the calls.
 */
#include "driver/property_readout.h"

#include <array>
#include <cmath>
#include <exception>
#include <memory>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/number_text.h"
#include "core/property_object.h"
#include "core/property_units.h"
#include "core/substance_table.h"
#include "properties/substance_factory.h"

namespace qor {

// The settings are copied before the flags are tested, so the destructor can restore them in
// either case. Flags of 1 alone set all four fields to 1.
TPropertyPlotUnits::TPropertyPlotUnits(std::uint8_t flags) : saved_(UnitSettings) {
  if ((flags & 1) == 0) return;
  UnitSettings.UnitSystem = (flags & 2) != 0 ? 0 : 1;
  UnitSettings.TemperatureUnit = (flags & 4) != 0 ? 0 : 1;
  UnitSettings.MolarUnits = (flags & 8) != 0 ? 0 : 1;
  // When several pressure bits are set, 32 wins over 16 and 16 over 64; with none of them the unit
  // is 1.
  UnitSettings.PressureUnit = (flags & 32) != 0 ? 2 : (flags & 16) != 0 ? 0 : (flags & 64) != 0 ? 3 : 1;
}

TPropertyPlotUnits::~TPropertyPlotUnits() { UnitSettings = saved_; }

namespace {

using TOperation = Extended (TPropertyObject::*)(const TPropertyInputs&);

// One property routine call on the object with the inputs given; false when it fails (an error number,
// or a value that is no number or the routines' "not available"). The error number is cleared after it.
class TStateReader {
 public:
  // Holds references to the object and the text, so both must outlive the reader.
  TStateReader(TPropertyObject& object, std::string& text) : object_(object), text_(text) {}

  // Sets the inputs for the calls that follow. With the default count of 2 the third slot is just
  // filled with zeros.
  void Inputs(int kind1, Extended v1, int kind2, Extended v2, int kind3 = 0, Extended v3 = 0, int count = 2) {
    kinds_ = {kind1, kind2, kind3};
    values_ = {v1, v2, v3};
    count_ = count;
  }

  // A count above 0 replaces the stored input count for this call only. The error number is
  // cleared first so that an older error is not blamed on this routine, and afterwards so that a
  // failure does not reach the next one. On failure value may still have been overwritten, so
  // callers must look at the result first.
  bool Call(TOperation op, Extended& value, int count = 0) {
    object_.InputCount = count > 0 ? count : count_;
    object_.InputKinds = kinds_;
    ErrorNumber = 0;
    value = (object_.*op)(values_);
    const bool ok = ErrorNumber == 0 && std::isfinite(value) && value != NoValue && value != -999;
    ErrorNumber = 0;
    return ok;
  }

  // Appends "   symbol=value units" when the call succeeds.
  bool Add(const char* symbol, TOperation op, int quantity, int count = 0) {
    Extended v = 0;
    if (!Call(op, v, count)) return false;
    text_ += std::string("   ") + symbol + "=" + FormatNumber(TNumberFormat{StyleAutomatic, 4}, v) + " " +
             UnitsText(quantity);
    return true;
  }

  // Appends "   x=value" when the call succeeds and the quality lies in 0..1.
  void AddQuality() {
    Extended q = 0;
    if (Call(&TPropertyObject::Quality, q) && q >= 0 && q <= 1)
      text_ += "   x=" + FormatNumber(TNumberFormat{StyleAutomatic, 4}, q);
  }

 private:
  TPropertyObject& object_;
  std::string& text_;
  std::array<std::int32_t, 3> kinds_{};
  TPropertyInputs values_{};
  int count_ = 2;
};

// A negative total pressure leaves the text as it was.
void PsychrometricReadout(TPropertyObject& object, std::string& text, Extended t, Extended w, Extended p) {
  if (p < 0) return;
  TStateReader r(object, text);
  r.Inputs(KindTemperature, t, KindHumidityRatio, w, KindPressure, p, 3);
  Extended rh = 0;
  // The relative humidity decides whether the point is a real state. Until it is known to lie in
  // 0..1 the text is untouched, so a point outside the chart keeps the old text.
  if (!r.Call(&TPropertyObject::RelHum, rh) || rh < 0 || rh > 1) return;
  const std::string tUnits = UnitsText(KindTemperature);
  // This assigns rather than appends, dropping whatever the caller had in the text.
  text = "T=" + FormatNumber(TNumberFormat{StyleFixed, 1}, t) + " " + tUnits + "   w=" +
         FormatNumber(TNumberFormat{StyleAutomatic, 4}, w) + " ";  // r appends to text from here on
  text += "   rh=" + FormatNumber(TNumberFormat{StyleFixed, 3}, rh);
  // the rest is appended as it comes, so that a routine that throws keeps what was shown before it
  const auto fixed = [&](const char* symbol, TOperation op) {
    // Unlike Add, this shows one fixed decimal, matching the dry-bulb temperature at the start of
    // the line.
    Extended v = 0;
    if (r.Call(op, v)) text += std::string("   ") + symbol + "=" + FormatNumber(TNumberFormat{StyleFixed, 1}, v) + " " + tUnits;
  };
  r.Add("h", &TPropertyObject::Enthalpy, KindEnthalpy);
  fixed("WB", &TPropertyObject::WetBulb);
  fixed("DP", &TPropertyObject::DewPoint);
  r.Add("v", &TPropertyObject::Volume, KindSpecificVolume);
}

// y is the value on the vertical axis and x the one on the horizontal axis, so a P-h plot passes
// the pressure as y. An unknown code appends nothing.
void StateReadout(TPropertyObject& object, std::int32_t code, std::string& text, Extended y, Extended x) {
  TStateReader r(object, text);
  Extended ideal = 0;
  // The comma expression clears the error number before and after the query; an answer of 0 or
  // -999 counts as not ideal.
  const bool isIdeal = (ErrorNumber = 0, ideal = object.IsIdealGas(), ErrorNumber = 0, ideal != 0 && ideal != -999);
  switch (code) {
    case -11:
    case -13:  // T-s
    case -21:
    case -23: {  // T-v
      const bool ts = code == -11 || code == -13;
      r.Inputs(KindTemperature, y, ts ? KindEntropy : KindSpecificVolume, x);
      r.Add("P", &TPropertyObject::Pressure, KindPressure);
      if (isIdeal) {
        // An ideal gas's enthalpy depends on temperature alone, so only the first input is passed.
        // That is why the temperature must stay first in Inputs.
        r.Add("h", &TPropertyObject::Enthalpy, KindEnthalpy, 1);
      } else {
        r.Add("h", &TPropertyObject::Enthalpy, KindEnthalpy);
        r.AddQuality();
      }
      if (ts) r.Add("v", &TPropertyObject::Volume, KindSpecificVolume);
      else r.Add("s", &TPropertyObject::Entropy, KindEntropy);
      break;
    }
    case -31:
    case -33:  // P-v
      r.Inputs(KindPressure, y, KindSpecificVolume, x);
      r.Add("T", &TPropertyObject::Temperature, KindTemperature);
      r.Add("h", &TPropertyObject::Enthalpy, KindEnthalpy);
      if (!isIdeal) r.AddQuality();
      r.Add("s", &TPropertyObject::Entropy, KindEntropy);
      break;
    case -41:
    case -43:  // P-h
      // Enthalpy goes first although it is on the horizontal axis: for an ideal gas the
      // temperature call below uses the first input alone.
      r.Inputs(KindEnthalpy, x, KindPressure, y);
      r.Add("T", &TPropertyObject::Temperature, KindTemperature, isIdeal ? 1 : 0);
      r.Add("v", &TPropertyObject::Volume, KindSpecificVolume);
      if (!isIdeal) r.AddQuality();
      r.Add("s", &TPropertyObject::Entropy, KindEntropy);
      break;
    case -61:
    case -63:  // h-s
      r.Inputs(KindEnthalpy, y, KindEntropy, x);
      // If no temperature can be found for the point, the remaining values are not tried.
      if (!r.Add("T", &TPropertyObject::Temperature, KindTemperature, isIdeal ? 1 : 0)) break;
      r.Add("P", &TPropertyObject::Pressure, KindPressure);
      r.Add("v", &TPropertyObject::Volume, KindSpecificVolume);
      if (!isIdeal) r.AddQuality();
      break;
    case -71:
    case -73:  // T-h
      r.Inputs(KindTemperature, y, KindEnthalpy, x);
      // Without a pressure the rest of the state is skipped.
      if (!r.Add("P", &TPropertyObject::Pressure, KindPressure)) break;
      r.Add("v", &TPropertyObject::Volume, KindSpecificVolume);
      r.AddQuality();
      r.Add("s", &TPropertyObject::Entropy, KindEntropy);
      break;
    default:
      break;
  }
}

}  // namespace

void PropertyReadout(std::int32_t substance, std::int32_t code, std::uint8_t unitFlags, Extended totalPressure,
                     std::string& text, Extended y, Extended x) {
  // Rows outside 1..SubstanceTableRows - 1 have no substance to ask; the text stays unchanged.
  if (substance <= 0 || substance >= SubstanceTableRows) return;
  const bool convert = ConvertPropertyUnits;
  {
    // The inner scope puts the unit settings back at its end, also after a caught exception.
    TPropertyPlotUnits units(unitFlags);
    ConvertPropertyUnits = true;
    ErrorNumber = 0;
    try {
      std::unique_ptr<TPropertyObject> object = CreateSubstanceObject(substance);
      if (object != nullptr && ErrorNumber == 0) {
        object->CheckOnly = 0;
        // The two chart codes differ in their axes: -51 has temperature along x and humidity ratio
        // along y, -59 the reverse.
        if (code == -51) PsychrometricReadout(*object, text, x, y, totalPressure);
        else if (code == -59) PsychrometricReadout(*object, text, y, x, totalPressure);
        else StateReadout(*object, code, text, y, x);
      }
    } catch (const std::exception&) {
      // a routine that throws ends the state readout; what was appended stays
    }
  }
  // Also clears an error left by creating the object, so nothing from the readout shows up later
  // as a calculation error.
  ErrorNumber = 0;
  ConvertPropertyUnits = convert;
}

}  // namespace qor
