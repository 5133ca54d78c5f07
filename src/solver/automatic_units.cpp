/*
 * Gives a variable units derived from the equation that was solved for it. AssignAutomaticUnits
 * drops units derived earlier, then tries three rules in turn and stops at the first that returns
 * true: a copy from another variable, the result of a property function, the target of a
 * conversion factor. The rules recognise an equation by fixed positions in its 1-based code words
 * and store units through SetAutomatic, whose mark lets a later call replace them.
 */
#include "solver/automatic_units.h"

#include <cmath>
#include <string>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/numeric.h"
#include "core/property_units.h"
#include "core/services.h"

namespace qor {

namespace {

TVariableInfo* VariableOf(TModuleRecord& m, std::int32_t index) { return m.Variable(index); }

void SetAutomatic(TVariableInfo& v, const std::string& units) {
  v.Units = units.substr(0, MaxNameLength);
  v.UnitsAutomatic = 1;
}

// The first of the (upper-case) keys the text holds, or -1.
int FirstMatch(const std::string& upperText, std::initializer_list<const char*> keys) {
  int i = 0;
  // The order of the keys decides, not their place in the text: with VISCOSITY listed before CP, a
  // text holding both gives VISCOSITY's index.
  for (const char* key : keys) {
    if (upperText.find(key) != std::string::npos) return i;
    ++i;
  }
  return -1;
}

}  // namespace

void AssignAutomaticUnits(TModuleRecord& m, std::int32_t v, const TEquationRecord& e) {
  TVariableInfo* info = VariableOf(m, v);
  if (info == nullptr) return;
  if (!info->Units.empty() && info->UnitsAutomatic == 0) return;
  // Cleared before the rules run, so that a variable no rule fits does not keep outdated units or
  // the mark.
  info->Units.clear();
  info->UnitsAutomatic = 0;
  if (UnitsFromAssignment(m, e)) return;
  if (AssignPropertyUnits(m, v, e)) return;
  UnitsFromConvert(m, v, e);
}

bool IsSimpleOffsetAssignment(const TEquationRecord& e) {
  const std::int32_t n = e.CodeCount;
  if (n < 5) return false;
  if (e.Code[1] != CodeVariable || e.Code[3] != CodeVariable) return false;
  if (n > 5 && e.Code[n - 1] != OpPlus && e.Code[n - 1] != OpMinus) return false;
  // Starts past the second variable's index in word 4; a further variable, as in x = y + z, rules
  // the equation out.
  for (std::int32_t i = 5; i <= n; ++i)
    if (e.Code[i] == CodeVariable) return false;
  return true;
}

bool UnitsFromAssignment(TModuleRecord& m, const TEquationRecord& e) {
  if (!IsSimpleOffsetAssignment(e)) return false;
  TVariableInfo* target = VariableOf(m, e.Code[2]);
  const TVariableInfo* source = VariableOf(m, e.Code[4]);
  if (target == nullptr || source == nullptr) return false;
  // The target comes from word 2, not from the caller's v, so its own units are checked for here
  // again.
  if (!target->Units.empty() && target->UnitsAutomatic == 0) return false;
  // A source without units also counts as a match: the target is marked automatic with empty
  // units, and the later rules are not tried.
  SetAutomatic(*target, source->Units);
  return true;
}

bool AssignPropertyUnits(TModuleRecord& m, std::int32_t v, const TEquationRecord& e) {
  const std::int32_t n = e.CodeCount;
  if (n < 3 || e.Code[1] != CodeVariable || e.Code[2] != v) return false;
  TVariableInfo* info = VariableOf(m, v);
  if (info == nullptr) return false;
  const std::int32_t token = e.Code[n - 1];
  int kind = KindNone;
  switch (token) {
    case 209: case 219: case 220: kind = KindTemperature; break;
    case 210: kind = KindPressure; break;
    case 211: case 212: kind = KindEnthalpy; break;
    case 213: kind = KindEntropy; break;
    case 214: kind = KindSpecificVolume; break;
    case 223: kind = KindDensity; break;
    case 216: {
      // Marked before the text is searched: when no key matches, the units stay empty but
      // automatic, and the true result keeps UnitsFromConvert from running.
      info->UnitsAutomatic = 1;
      const std::string text = UpperCase1252(e.Text);
      switch (FirstMatch(text, {"VISCOSITY", "CONDUCTIVITY", "SURFACETENSION", "SPECHEAT", "CP", "CV", "VOLEXPCOEF",
                                "SOUNDSPEED", "FUGACITY"})) {
        case 0: SetAutomatic(*info, UnitsText(KindViscosity)); break;
        case 1: SetAutomatic(*info, UnitsText(KindConductivity)); break;
        case 2: SetAutomatic(*info, UnitsText(KindSurfaceTension)); break;
        case 3: case 4: case 5: SetAutomatic(*info, UnitsText(KindEntropy)); break;
        case 6: SetAutomatic(*info, UnitSettings.UnitSystem == 1 ? "1/R" : "1/K"); break;
        case 7: SetAutomatic(*info, UnitsText(KindVelocity)); break;
        case 8: SetAutomatic(*info, UnitsText(KindPressure)); break;
        default: break;
      }
      return true;
    }
    case 217: {
      info->UnitsAutomatic = 1;
      const std::string text = UpperCase1252(e.Text);
      switch (FirstMatch(text, {"T_CRIT", "P_CRIT", "V_CRIT", "MOLARMASS"})) {
        case 0: SetAutomatic(*info, UnitsText(KindTemperature)); break;
        case 1: SetAutomatic(*info, UnitsText(KindPressure)); break;
        case 2: SetAutomatic(*info, UnitsText(KindSpecificVolume)); break;
        case 3: SetAutomatic(*info, UnitsText(KindMolarMass)); break;
        default: break;
      }
      return true;
    }
    default: return false;
  }
  SetAutomatic(*info, UnitsText(kind));
  return true;
}

bool UnitsFromConvert(TModuleRecord& m, std::int32_t v, const TEquationRecord& e) {
  if (e.CodeCount != 11 || e.Code[7] != CodeConstant || e.Code[9] != TokenConvert || e.Code[10] != OpTimes ||
      e.ConstantCount != 4)
    return false;
  TVariableInfo* info = VariableOf(m, v);
  if (info == nullptr) return false;
  Extended raw = RoundToInteger(e.Constants[4]);
  // Values above 20000 carry an offset: 20003 becomes 3, which reads StringValues[2] below.
  if (raw > 20000) raw -= 20000;
  // Written as a negated comparison so that a NaN fails too, before the cast to an index.
  if (!(raw >= 1) || raw > static_cast<Extended>(StringValues.size())) return false;
  SetAutomatic(*info, StringValues[static_cast<std::size_t>(raw) - 1]);
  return true;
}

}  // namespace qor
