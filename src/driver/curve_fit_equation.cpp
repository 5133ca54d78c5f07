/*
 * Compiles the user's fit equation as a statement of the main program and wraps it as a function
 * the fit can call. CompileCurveFitEquation comes first: it sorts the variables of the compiled
 * code into X, Y and coefficients and stores their numbers, which the settings functions and the
 * evaluator look up in MainModule at each call. Start values, bounds and current values therefore
 * live in the main program's variables, and an equation belongs to the main program it was
 * compiled in.
 */
#include "driver/curve_fit_equation.h"

#include "driver/expression_compile.h"
#include "core/error_state.h"
#include "core/postfix_code.h"
#include "core/problem_model.h"
#include "core/text_helpers.h"
#include "solver/evaluator.h"

namespace qor {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TVariableInfo* MainVariable(int k) { return MainModule != nullptr ? MainModule->Variable(k) : nullptr; }

}  // namespace

TCurveFitEquationCheck CompileCurveFitEquation(const std::string& text, const std::string& xName,
                                               const std::string& yName, TCurveFitEquation& equation) {
  TCurveFitEquationCheck check;
  if (MainModule == nullptr) {
    check.Error = msg::NoParametersParameterNames;
    return check;
  }
  std::string marked = MarkCoefficients(text.substr(0, MaxTextLength));
  ErrorNumber = 0;
  std::unique_ptr<TEquationRecord> compiled = CompileMainProgramStatement(marked, MaxTextLength);
  if (ErrorNumber != 0 || !compiled) {
    check.Error = ErrorNumber != 0 ? ErrorNumber : msg::SyntaxErrorErrorOccur;
    // MessageParams counts from 1, Params from 0.
    for (int i = 0; i < 4; ++i) check.Params[i] = MessageParams[i + 1];
    // The failure travels in check alone, so the global error is cleared for whatever runs next.
    ErrorNumber = 0;
    return check;
  }
  TCurveFitEquation found;
  found.Record = std::shared_ptr<TEquationRecord>(compiled.release());
  const std::string upperX = Upper(xName), upperY = Upper(yName);
  const TEquationRecord& record = *found.Record;
  for (std::int32_t p = 1; p <= record.CodeCount; ++p) {
    const std::int32_t word = record.Code[p];
    if (!CodeTakesOperand(word)) continue;
    if (p + 1 > record.CodeCount) break;
    // The operand is consumed together with its word, otherwise a variable number could be read as
    // a code word.
    const std::int32_t operand = record.Code[++p];
    if (word != CodeVariable) continue;
    const TVariableInfo* v = MainVariable(operand);
    const std::string name = v != nullptr ? Upper(v->Name) : std::string();
    if (name == upperX) {
      found.XVariable = operand;
    } else if (name == upperY) {
      found.YVariable = operand;
    } else if (name.size() == 3 && name[0] == 'A' && std::isdigit(static_cast<unsigned char>(name[1])) &&
               name[2] == '!') {
      // A marked coefficient has three characters: "a3!" is compared as "A3!" and puts its
      // variable number in CoefVariable[3].
      found.CoefVariable[name[1] - '0'] = operand;
    } else {
      check.Error = msg::UnrecognizedVariable;
      check.Params = {v != nullptr ? v->Name : std::string(), "", "", ""};
      return check;
    }
  }
  if (found.XVariable == 0) {
    check.Error = msg::NotUseIndependentVariable;
    check.Params = {xName, "", "", ""};
    return check;
  }
  if (found.YVariable == 0) {
    check.Error = msg::FormFNotReferenced;
    check.Params = {yName, xName, "", ""};
    return check;
  }
  // Counting the digits upwards gives Numbers its ascending order, whatever order the equation
  // names them in.
  for (int d = 0; d < MaxFitCoefficients; ++d) {
    if (found.CoefVariable[d] != 0) found.Numbers.push_back(d);
  }
  if (found.Numbers.empty()) {
    check.Error = msg::NoParametersParameterNames;
    return check;
  }
  equation = std::move(found);
  return check;
}

std::vector<TFitCoefficientSetting> CurveFitCoefficientSettings(const TCurveFitEquation& equation) {
  std::vector<TFitCoefficientSetting> settings;
  for (int d : equation.Numbers) {
    const TVariableInfo* v = MainVariable(equation.CoefVariable[d]);
    if (v == nullptr) continue;
    settings.push_back({d, v->Guess, v->Lower, v->Upper});
  }
  return settings;
}

void SetCurveFitCoefficient(const TCurveFitEquation& equation, const TFitCoefficientSetting& setting) {
  if (setting.Number < 0 || setting.Number >= MaxFitCoefficients) return;
  TVariableInfo* v = MainVariable(equation.CoefVariable[setting.Number]);
  if (v == nullptr) return;
  v->Guess = setting.Guess;
  v->Lower = setting.Lower;
  v->Upper = setting.Upper;
}

TUserEquation CurveFitEvaluator(const TCurveFitEquation& equation) {
  // The lambda holds its own copy of the equation, whose shared record keeps the code alive after
  // the caller's equation is gone.
  return [equation](Extended x, const TFitVector& coefficients, TMessageId& error) -> Extended {
    TVariableInfo* xv = MainVariable(equation.XVariable);
    TVariableInfo* yv = MainVariable(equation.YVariable);
    if (xv == nullptr || yv == nullptr || !equation.Record) {
      error = msg::NoParametersParameterNames;
      return 0;
    }
    xv->Value = x;
    yv->Value = 0;
    for (std::size_t i = 0; i < equation.Numbers.size(); ++i) {
      // The coefficients come by position in Numbers, not by coefficient number: with a0 and a3 in
      // use, coefficients[1] goes to a3.
      if (TVariableInfo* c = MainVariable(equation.CoefVariable[equation.Numbers[i]])) c->Value = coefficients[i];
    }
    ErrorNumber = 0;
    const Extended residual = EvaluateEquation(equation.Record.get(), 0, MainModule);
    if (ErrorNumber > 0) {
      error = ErrorNumber;
      ErrorNumber = 0;
      return 0;
    }
    // With Y at 0, the residual of y = a0 + a1*x for a0 = 1, a1 = 2, x = 3 is 0 - 7 = -7, so the
    // prediction is 7.
    return -residual;
  };
}

}  // namespace qor
