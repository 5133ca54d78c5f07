// Property unit conversions: one property value of a quantity kind between the user's unit system
// (UnitSettings) and the fixed units in which the substances compute. ToInternalUnits and
// FromInternalUnits serve the substances that compute in SI (K, kPa, kJ/kg, kJ/kg-K, m^3/kg, kg/m^3,
// kg/m-s, W/m-K, N/m, m/s) and act only while ConvertPropertyUnits is set; ToEnglishUnits and
// FromEnglishUnits serve those that compute in English units (R or F, psia, Btu/lbm, Btu/lbm-R, ft^3/lbm,
// ft/s) and also handle the molar basis.
#pragma once

#include <string>

#include "core/extended.h"

namespace qor {

// The quantity codes shared by property inputs, property results and the unit conversions.
enum TQuantityKind : int {
  KindNone = 0,
  KindTemperature = 1,
  KindPressure = 2,
  KindEnthalpy = 3,
  KindInternalEnergy = 4,
  KindEntropy = 5,
  KindSpecificVolume = 6,
  KindQuality = 7,
  KindSpecificHeat = 8,
  KindViscosity = 9,
  KindConductivity = 10,
  KindWetBulb = 11,
  KindDewPoint = 12,
  KindHumidityRatio = 13,
  KindRelativeHumidity = 14,
  KindDensity = 15,
  KindSurfaceTension = 16,
  KindMolarMass = 17,
  KindVelocity = 18,
};

// A property input from the user's units to SI; kinds outside 0 to 18 are left alone. Does nothing while
// ConvertPropertyUnits is clear.
void ToInternalUnits(int kind, Extended& value);
// A result from SI to the user's units. Does nothing while ConvertPropertyUnits is clear.
void FromInternalUnits(int kind, Extended& value);
// A substance constant (critical temperature, pressure or volume) from SI to the user's units, whether or
// not ConvertPropertyUnits is set: the constants are asked for outside the property calls that set it.
Extended ConstantInUserUnits(int kind, Extended value);

// An input from the user's units to the English internal units (not gated by ConvertPropertyUnits).
// Kind 1 converts a temperature to R, kind -1 to F; other kinds count by their absolute value. On a molar
// basis extensive values are divided by the molar mass. A negative absolute temperature sets ErrorNumber
// 143, a negative pressure 144.
void ToEnglishUnits(int kind, Extended& value, Extended molarMass);
// A result from the English internal units to the user's units. Kind 1 takes R, kind -1 F; kinds 9 and 10
// take an SI viscosity or conductivity and convert it in the English system only, kinds -9 and -10 take
// an English one and convert it in SI only. Other kinds count by their absolute value.
void FromEnglishUnits(int kind, Extended& value, Extended molarMass);

// The units text of a kind in the current unit settings ("kJ/kg", "psia"); empty for kinds without one.
void UnitsText(int kind, std::string& text);
std::string UnitsText(int kind);

}  // namespace qor
