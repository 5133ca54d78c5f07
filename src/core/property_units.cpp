// Property unit conversions. The factors are the program's fixed numbers; results agree with them to the
// last digit they carry (the English routines use 0.5778 for conductivity where FromInternalUnits uses
// 0.57782, and 14.5084 psia per bar where the SI routines use 6.894758 kPa per psia).

#include "core/property_units.h"

#include <cstdlib>

#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/message_ids.h"
#include "core/messages.h"

namespace qor {

namespace {

constexpr Extended RankinePerKelvin = 1.8L;
constexpr Extended RankineOffset = 459.67L;
// Kelvin is Celsius plus 273.15. FahrenheitZero below serves the direct step between C and F, F =
// 1.8 C + 32.
constexpr Extended KelvinOffset = 273.15L;
constexpr Extended FahrenheitZero = 32.0L;

constexpr Extended KPaPerPsia = 6.894758L;
constexpr Extended KPaPerAtm = 101.325L;
constexpr Extended KJkgPerBtulbm = 2.326L;
constexpr Extended KJkgKPerBtulbmR = 4.18689L;
constexpr Extended M3kgPerFt3lbm = 0.06242797L;
// One N/m is 0.06852176 lbf/ft, so the code multiplies by this on the way out to English units and
// divides on the way in.
constexpr Extended NmPerLbfft = 0.06852176L;  // surface tension: value in N/m divided by this is lbf/ft
constexpr Extended MPerFt = 0.3048L;
constexpr Extended LbmfthrPerKgms = 2419.1L;
constexpr Extended ConductivityInternal = 0.57782L;  // W/m-K to Btu/hr-ft-R in FromInternalUnits
constexpr Extended ConductivityEnglish = 0.5778L;    // the same in FromEnglishUnits

// The factors from here on serve the routines for substances that compute in English units. The
// four SI pressure factors are one number shifted by powers of ten, so 100 kPa, 1 bar, 100000 Pa
// and 0.1 MPa all give 14.5084 psia. They are not exact reciprocals of the SI set above, so the
// two sets must not be mixed within one round trip.
constexpr Extended PsiaPerPa = 0.000145084L;
constexpr Extended PsiaPerKPa = 0.145084L;
constexpr Extended PsiaPerBar = 14.5084L;
constexpr Extended PsiaPerMPa = 145.084L;
constexpr Extended PsiaPerAtm = 14.697L;
constexpr Extended BtulbmPerKJkg = 0.42992L;
constexpr Extended BtulbmRPerKJkgK = 0.238846L;
constexpr Extended Ft3lbmPerM3kg = 16.01846L;

// Any UnitSystem other than 1 counts as SI. The same PressureUnit code means different units in
// the two systems, so this test has to come before a pressure code is read.
bool English() { return UnitSettings.UnitSystem == 1; }
bool Molar() { return UnitSettings.MolarUnits != 0; }
bool AbsoluteTemperature() { return UnitSettings.TemperatureUnit == 1; }  // K or R
// Code 0 selects J. The setting takes effect in the SI branches only; English energies are in Btu
// whatever it holds.
bool Joules() { return UnitSettings.EnergyUnit == 0; }

// Wet-bulb and dew-point values carry the same scale offset as a plain temperature. The SI pair of
// routines and UnitsText accept all three kinds, while the English pair tests KindTemperature
// alone.
bool IsTemperatureKind(int kind) {
  return kind == KindTemperature || kind == KindWetBulb || kind == KindDewPoint;
}

}  // namespace

// Converts in place by system first, then by kind. Kinds without a case, such as quality, humidity
// ratio and specific heat, pass through unchanged. MolarUnits is not read here, so the value stays
// on the basis it came with.
void ToInternalUnits(int kind, Extended& x) {
  if (!ConvertPropertyUnits || kind < 0 || kind > KindVelocity) return;
  const int p = UnitSettings.PressureUnit;
  if (English()) {
    if (IsTemperatureKind(kind)) {
      // The offset is added before the division because it is counted in Rankine degrees: 80 F
      // gives 539.67 R and then 299.817 K.
      x = AbsoluteTemperature() ? x / RankinePerKelvin : (x + RankineOffset) / RankinePerKelvin;
      return;
    }
    switch (kind) {
      case KindPressure:
        // English pressure codes are 0 for psia and 1 for atm; another code leaves the value as it
        // is.
        if (p == 0) x = x * KPaPerPsia;
        else if (p == 1) x = x * KPaPerAtm;
        break;
      case KindEnthalpy:
      case KindInternalEnergy: x = x * KJkgPerBtulbm; break;
      case KindEntropy: x = x * KJkgKPerBtulbmR; break;
      case KindSpecificVolume: x = x * M3kgPerFt3lbm; break;
      // Density is the reciprocal of specific volume, so the same factor is applied the other way
      // round.
      case KindDensity: x = x / M3kgPerFt3lbm; break;
      case KindSurfaceTension: x = x / NmPerLbfft; break;
      case KindVelocity: x = x * MPerFt; break;
      default: break;
    }
    return;
  }
  if (IsTemperatureKind(kind)) {
    if (!AbsoluteTemperature()) x = x + KelvinOffset;
    return;
  }
  // In SI only pressure and the energy kinds have a choice of unit. Volume, density and velocity
  // already arrive in the internal units.
  switch (kind) {
    case KindPressure:
      // Code 0 is kPa, the internal unit, and needs no step. Codes 1 to 3 are bar, Pa and MPa: 5
      // bar, 500000 Pa and 0.5 MPa all become 500 kPa.
      if (p == 1) x = x * 100;
      else if (p == 2) x = x / 1000;
      else if (p == 3) x = x * 1000;
      break;
    case KindEnthalpy:
    case KindInternalEnergy:
    case KindEntropy:
      if (Joules()) x = x / 1000;
      break;
    default: break;
  }
}

// Works on its own copy of the value, so the caller's constant stays in SI. A critical temperature
// of 647.1 K comes back as 373.95 when the user works in C.
Extended ConstantInUserUnits(int kind, Extended value) {
  // ConvertPropertyUnits is shared with the property calls, so its former state is put back; left
  // set, it would make later calls convert when they should not.
  const bool saved = ConvertPropertyUnits;
  ConvertPropertyUnits = true;
  FromInternalUnits(kind, value);
  ConvertPropertyUnits = saved;
  return value;
}

// Undoes ToInternalUnits for the kinds that one converts, and also converts specific heat,
// viscosity and conductivity in the English system. Those three occur here as results only, so a
// round trip through both routines does not restore them.
void FromInternalUnits(int kind, Extended& x) {
  if (!ConvertPropertyUnits || kind < 0 || kind > KindVelocity) return;
  const int p = UnitSettings.PressureUnit;
  if (English()) {
    if (IsTemperatureKind(kind)) {
      // Scales first and then takes off the offset, the reverse of the input order: 300 K is 540
      // R, or 80.33 F.
      x = AbsoluteTemperature() ? x * RankinePerKelvin : x * RankinePerKelvin - RankineOffset;
      return;
    }
    switch (kind) {
      case KindPressure:
        if (p == 0) x = x / KPaPerPsia;
        else if (p == 1) x = x / KPaPerAtm;
        break;
      case KindEnthalpy:
      case KindInternalEnergy: x = x / KJkgPerBtulbm; break;
      case KindEntropy:
      case KindSpecificHeat: x = x / KJkgKPerBtulbmR; break;
      case KindSpecificVolume: x = x / M3kgPerFt3lbm; break;
      case KindViscosity: x = x * LbmfthrPerKgms; break;
      case KindConductivity: x = x * ConductivityInternal; break;
      case KindDensity: x = x * M3kgPerFt3lbm; break;
      case KindSurfaceTension: x = x * NmPerLbfft; break;
      case KindVelocity: x = x / MPerFt; break;
      default: break;
    }
    return;
  }
  if (IsTemperatureKind(kind)) {
    if (!AbsoluteTemperature()) x = x - KelvinOffset;
    return;
  }
  switch (kind) {
    case KindPressure:
      if (p == 1) x = x / 100;
      else if (p == 2) x = x * 1000;
      else if (p == 3) x = x / 1000;
      break;
    case KindEnthalpy:
    case KindInternalEnergy:
    case KindEntropy:  // specific heat stays in kJ/kg-K also with J
      if (Joules()) x = x * 1000;
      break;
    default: break;
  }
}

// Unlike the SI pair this one always converts, whatever ConvertPropertyUnits says. Specific heat,
// density and surface tension have no case and pass unchanged. On a molar basis molarMass must not
// be zero, because the energy kinds and specific volume are divided by it.
void ToEnglishUnits(int kind, Extended& x, Extended molarMass) {
  const int p = UnitSettings.PressureUnit;
  if (kind == KindTemperature || kind == -KindTemperature) {
    const bool toRankine = kind == KindTemperature;
    if (English()) {
      // English input needs a shift only when the user's scale and the wanted one differ: F to R
      // here, R to F on the next line.
      if (toRankine && !AbsoluteTemperature()) x = x + RankineOffset;
      if (!toRankine && AbsoluteTemperature()) x = x - RankineOffset;
    } else if (AbsoluteTemperature()) {
      x = toRankine ? x * RankinePerKelvin : x * RankinePerKelvin - RankineOffset;
    } else {
      // 25 C becomes 77 F, and for kind 1 a further 459.67 gives 536.67 R.
      x = toRankine ? x * RankinePerKelvin + FahrenheitZero + RankineOffset : x * RankinePerKelvin + FahrenheitZero;
    }
    // The check runs on the converted value, so its limit is 0 in R and -459.67 in F. Exactly
    // absolute zero passes, and x keeps its converted value when the error is set.
    if (toRankine ? x < 0 : x < -RankineOffset) SetError(msg::AbsoluteTemperatureSuppliedProperty);
    return;
  }
  switch (std::abs(kind)) {
    case KindPressure:
      if (English()) {
        if (p == 1) x = x * PsiaPerAtm;
      } else if (p == 0) {
        x = x * PsiaPerKPa;
      } else if (p == 1) {
        x = x * PsiaPerBar;
      } else if (p == 2) {
        x = x * PsiaPerPa;
      } else if (p == 3) {
        x = x * PsiaPerMPa;
      }
      // Zero passes; only a negative pressure is reported. Psia input, which needs no conversion,
      // is checked as well.
      if (x < 0) SetError(msg::AbsolutePressureSuppliedProperty);
      break;
    case KindEnthalpy:
    case KindInternalEnergy:
    case KindEntropy:
    case KindSpecificVolume: {
      // Going to a mass basis first lets the factors below serve both bases: 1801.5 kJ/kmol at
      // 18.015 kg/kmol is 100 kJ/kg, then 42.992 Btu/lbm. The molar mass has the same number in
      // lbm/lbmol, so English input uses it too.
      if (Molar()) x = x / molarMass;
      if (English()) break;
      const int k = std::abs(kind);
      // Specific volume leaves here because the J or kJ setting below must not scale it.
      if (k == KindSpecificVolume) {
        x = x * Ft3lbmPerM3kg;
        break;
      }
      x = x * (k == KindEntropy ? BtulbmRPerKJkgK : BtulbmPerKJkg);
      // The factors are per kJ, so a value given in J is 1000 times too large until this step.
      if (Joules()) x = x / 1000;
      break;
    }
    case KindVelocity:
      if (!English()) x = x / MPerFt;
      break;
    default: break;
  }
}

void FromEnglishUnits(int kind, Extended& x, Extended molarMass) {
  const int p = UnitSettings.PressureUnit;
  switch (kind) {
    case KindTemperature:
      if (English()) {
        if (!AbsoluteTemperature()) x = x - RankineOffset;
      } else {
        // 536.67 R gives 298.15 K, or 25 C.
        x = AbsoluteTemperature() ? x / RankinePerKelvin : x / RankinePerKelvin - KelvinOffset;
      }
      return;
    // The value is in F here, so the F zero comes off before scaling: 77 F gives 45 / 1.8 = 25 C,
    // and 298.15 when the user works in K.
    case -KindTemperature:
      if (English()) {
        if (AbsoluteTemperature()) x = x + RankineOffset;
      } else {
        x = (x - FahrenheitZero) / RankinePerKelvin;
        if (AbsoluteTemperature()) x = x + KelvinOffset;
      }
      return;
    // Viscosity and conductivity are settled by sign before the switch on the absolute value. The
    // sign tells which system the substance's correlation delivered, and nothing is done when that
    // is already the user's system.
    case KindViscosity:
      if (English()) x = x * LbmfthrPerKgms;
      return;
    case -KindViscosity:
      if (!English()) x = x / LbmfthrPerKgms;
      return;
    case KindConductivity:
      if (English()) x = x * ConductivityEnglish;
      return;
    case -KindConductivity:
      if (!English()) x = x / ConductivityEnglish;
      return;
    default: break;
  }
  switch (std::abs(kind)) {
    case KindPressure:
      if (English()) {
        if (p == 1) x = x / PsiaPerAtm;
      } else if (p == 0) {
        x = x / PsiaPerKPa;
      } else if (p == 1) {
        x = x / PsiaPerBar;
      } else if (p == 2) {
        x = x / PsiaPerPa;
      } else if (p == 3) {
        x = x / PsiaPerMPa;
      }
      break;
    case KindEnthalpy:
    case KindInternalEnergy:
    case KindEntropy:
    case KindSpecificVolume: {
      // The inverse of the division in ToEnglishUnits: a value per unit mass times the molar mass
      // is the value per mole, in either system.
      if (Molar()) x = x * molarMass;
      if (English()) break;
      const int k = std::abs(kind);
      if (k == KindSpecificVolume) {
        x = x / Ft3lbmPerM3kg;
        break;
      }
      x = x / (k == KindEntropy ? BtulbmRPerKJkgK : BtulbmPerKJkg);
      if (Joules()) x = x * 1000;
      break;
    }
    case KindVelocity:
      if (!English()) x = x * MPerFt;
      break;
    default: break;
  }
}

void UnitsText(int kind, std::string& text) {
  const bool english = English(), molar = Molar();
  const char* energy = Joules() ? "J" : "kJ";
  const char* head = "";  // the energy unit in front of kinds 3 to 5 in SI
  const char* units = "";
  switch (kind) {
    case KindTemperature:
    case KindWetBulb:
    case KindDewPoint:
      if (english) units = AbsoluteTemperature() ? "R" : "F";
      else units = AbsoluteTemperature() ? "K" : "C";
      break;
    case KindPressure:
      if (english) {
        // The order of both name lists must follow the pressure codes tested in the conversions,
        // or a value would be shown with another unit's name. A code beyond the list leaves the
        // text empty.
        static const char* const names[] = {"psia", "atm"};
        if (UnitSettings.PressureUnit < 2) units = names[UnitSettings.PressureUnit];
      } else {
        static const char* const names[] = {"kPa", "bar", "Pa", "MPa"};
        if (UnitSettings.PressureUnit < 4) units = names[UnitSettings.PressureUnit];
      }
      break;
    case KindEnthalpy:
    case KindInternalEnergy:
      if (english) {
        units = molar ? "Btu/lbmol" : "Btu/lb_m";
      } else {
        head = energy;
        units = molar ? "/kmol" : "/kg";
      }
      break;
    case KindEntropy:
      if (english) {
        units = molar ? "Btu/lbmol-R" : "Btu/lb_m-R";
      } else {
        head = energy;
        units = molar ? "/kmol-K" : "/kg-K";
      }
      break;
    case KindSpecificVolume:
      if (english) units = molar ? "ft^3/lbmol" : "ft^3/lb_m";
      else units = molar ? "m^3/kmol" : "m^3/kg";
      break;
    case KindViscosity: units = english ? "lb_m/ft-hr" : "kg/m-s"; break;
    case KindConductivity: units = english ? "Btu/hr-ft-R" : "W/m-K"; break;
    case KindDensity:
      if (english) units = molar ? "lbmol/ft^3" : "lb_m/ft^3";
      else units = molar ? "kmol/m^3" : "kg/m^3";
      break;
    case KindSurfaceTension: units = english ? "lb_f/ft" : "N/m"; break;
    case KindMolarMass: units = english ? "lb_m/lbmol" : "kg/kmol"; break;
    case KindVelocity: units = english ? "ft/s" : "m/s"; break;
    default: break;
  }
  // The caller's string is replaced, not extended. The SI energy kinds are joined from two parts,
  // "kJ" and "/kmol-K" giving "kJ/kmol-K"; for the other kinds head is empty.
  text.clear();
  text.append(head).append(units);
}

std::string UnitsText(int kind) {
  std::string text;
  UnitsText(kind, text);
  return text;
}

}  // namespace qor
