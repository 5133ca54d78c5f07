// Unit checking of compiled equations: CheckEquationUnits walks an equation's code words with a small
// stack whose entries carry the units of the sub-expression they stand for (units text, factor to SI,
// dimension vector, the sub-expression as text), combines them at every operator, applies the unit rule
// of every built-in and property function, and reports the first inconsistency in MessageText
// (ErrorNumber 100). Nothing is solved and no variable changes; the values carried are those known at
// check time (constants, values and guesses), used to pick IF branches, evaluate exponents and fill
// messages.
//
// The Fix Units correction (InsertConvertCorrection) rewrites the equation's line in the Equations
// window, matching the operand as a whole word.
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"
#include "core/units.h"

namespace qor {

struct TEquationRecord;
struct TModuleRecord;

// One entry of the check stack.
struct TUnitCheckEntry {
  Extended Value = 1;          // the value known at check time (1 where none is known)
  Extended Factor = 1;         // factor to SI of the entry's units
  TDimensionVector Exponents{};
  std::string Units;           // units text as shown in messages (empty: dimensionless)
  std::string Text;            // the sub-expression as text
  bool Known = false;          // a number that involves no variable
};

inline constexpr std::int32_t UnitCheckStackSize = 50;
// UnitCheckResult of an equation before its first check.
inline constexpr std::int16_t UnitCheckNotDone = -9;

// Checks one equation of the unit given (nil does nothing; its variables, and the string variables that
// name tables or hold units, are that unit's). helpContext goes into MessageHelpContext with messages 468,
// 469 and 474; routine is 0 for equations of the main program, a MODULE or a SUBPROGRAM, else the
// RoutineTable index of the statement's FUNCTION or PROCEDURE; insertCorrection asks for the convert()
// correction of a factor mismatch. The caller clears ErrorNumber first. Afterwards ErrorNumber is 0 (no
// problem), 100 (the problem's text in MessageText), a unit-lookup error with its text in MessageText,
// or another error id.
void CheckEquationUnits(TModuleRecord* unit, TEquationRecord* equation, std::int32_t helpContext, std::int32_t routine,
                        bool insertCorrection);

// Checks every equation of a program unit whose CheckUnits byte is set, keeping each result in its
// UnitCheckResult, and returns the number of equations with a potential unit problem. ErrorNumber,
// MessageText and the message parameters are left as they were before the call. Each problem text is
// passed to report (when given) with the equation.
using TUnitProblemSink = void (*)(const TEquationRecord& equation, const std::string& text, void* context);
std::int32_t CheckModuleUnits(TModuleRecord& module, TUnitProblemSink report = nullptr, void* context = nullptr);

// The summary line of the Solution window: message 461 when count is 0, else message 460
// ("2 potential unit problems detected.").
std::string UnitProblemSummary(std::int32_t count);

// ---- Text operations of the check -------------------------------------------------------------------
std::string Parenthesize(const std::string& text);
std::string ParenthesizeUnits(const std::string& text);
std::string ParenthesizeSum(const std::string& text);
std::string UnitsOrDimensionless(const std::string& units);

// True when every exponent is exactly equal, except that for the angle the pairs 0/1 and 1/0 pass.
bool SameDimensionsForInput(const TDimensionVector& expected, const TDimensionVector& actual);

// The Fix Units rewrite of one line: the first whole-word occurrence (letter case ignored) of bText
// becomes "(bText)*convert(bUnits<sep>aUnits)"; failing that, of aText with the units the other way
// round. Returns false (line unchanged) when neither occurs as a whole word.
bool ConvertCorrectionLine(std::string& line, const std::string& aText, const std::string& bText,
                           const std::string& bUnits, const std::string& aUnits, char separator);

}  // namespace qor
