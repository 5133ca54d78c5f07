#include "driver/calculator_line.h"

#include <memory>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/postfix_code.h"
#include "core/problem_state.h"
#include "core/problem_model.h"
#include "core/solution_records.h"
#include "core/variable_lookup.h"
#include "driver/expression_compile.h"
#include "solver/evaluator.h"

namespace qor {

namespace {

constexpr std::size_t CalculatorLineLength = 255;

}  // namespace

TCalculatorResult EvaluateCalculatorLine(const std::string& line, const TRunMode& mode) {
  // The line is a calculation of its own: a cancel of an earlier one does not reach it.
  const TCalculationRun calculation;
  TCalculatorResult result;
  std::string text = line.substr(0, CalculatorLineLength);
  if (text.find_first_not_of(" \t") == std::string::npos) return result;
  ErrorNumber = 0;
  if (MainModule == nullptr) {
    ErrorNumber = msg::TextInMessageText;
    MessageText = "There is no problem to evaluate with: check the equations first.";
    result.Outcome = TCalculatorOutcome::CompileError;
    return result;
  }
  const std::size_t first = text.find_first_not_of(" \t");
  const bool question = text[first] == '?';
  std::string statement = question ? text.substr(first + 1) + "=0" : text;
  // The line reads the results shown: after a propagation it is compiled and evaluated as the
  // propagation's equations are, and UNCERTAINTYOF gives the uncertainties of those results.
  const bool propagation = OpenProblemSolution.UncertaintyResult;
  std::unique_ptr<TEquationRecord> record =
      CompileMainProgramStatement(statement, CalculatorLineLength + 2, propagation);
  if (ErrorNumber != 0 || record == nullptr || record->CodeCount <= 0) {
    if (ErrorNumber == 0) ErrorNumber = msg::SyntaxErrorErrorOccur;
    result.Outcome = TCalculatorOutcome::CompileError;
    return result;
  }
  // The variables in the order of the code: the first of an assignment is the one it defines. In
  // complex mode a complex name stands as its real part followed by its imaginary part, and both parts
  // of the left side are defined.
  const bool complexMode = MainModule->ComplexMode != 0;
  std::int32_t defined = 0;
  std::int32_t definedImag = 0;
  std::int32_t seen = 0;
  for (std::int32_t p = 1; p <= record->CodeCount; ++p) {
    const std::int32_t word = record->Code[p];
    if (!CodeTakesOperand(word)) continue;
    if (p + 1 > record->CodeCount) break;
    const std::int32_t operand = record->Code[++p];
    if (word != CodeVariable && word != CodeImagVariable) continue;
    TVariableInfo* v = MainModule->Variable(operand);
    if (v == nullptr) continue;
    ++seen;
    const TVariableInfo* target = defined > 0 ? MainModule->Variable(defined) : nullptr;
    const bool leftSide = !question && (seen == 1 || (seen == 2 && complexMode && word == CodeImagVariable &&
                                                      target != nullptr && target->PartnerIndex == operand));
    if (leftSide) {
      if (v->UnknownNo != 0 && v->UnknownNo != CalculatorVariableMark) {
        result.Outcome = TCalculatorOutcome::ExistingVariable;
        result.Name = seen == 1 ? v->Name : target->Name;
        return result;
      }
      (seen == 1 ? defined : definedImag) = operand;
      continue;
    }
    if (v->UnknownNo == 0 && operand != defined && operand != definedImag) {
      result.Outcome = TCalculatorOutcome::Undefined;
      result.Name = v->Name;
      return result;
    }
  }
  if (!question && defined == 0) {
    // an assignment to something that is not a variable ("3 = 4"): nothing to define
    ErrorNumber = msg::SyntaxErrorErrorOccur;
    result.Outcome = TCalculatorOutcome::CompileError;
    return result;
  }
  TVariableInfo* target = defined > 0 ? MainModule->Variable(defined) : nullptr;
  TVariableInfo* targetImag = definedImag > 0 ? MainModule->Variable(definedImag) : nullptr;
  const Extended saved = target != nullptr ? target->Value : 0;
  const Extended savedImag = targetImag != nullptr ? targetImag->Value : 0;
  TSolveContext context;  // the line is evaluated on its own, inside no solve
  context.Unit = MainModule;
  context.Mode = mode;
  context.Uncertainty = propagation;
  Extended residual = 0;
  Extended residualImag = 0;
  bool complexValue = false;
  if (question && complexMode && record->LhsIsImagPart != 0) {
    // "?z_i...": the imaginary-part equation alone, whose left side is the part itself
    record->ComplexPart = 1;
    residual = EvaluateEquation(record.get(), 0, context);
  } else {
    residual = EvaluateEquation(record.get(), 0, context);
    if (question && complexMode && ErrorNumber == 0) {
      // the same code once more as the imaginary-part twin gives the imaginary part of the value
      record->ComplexPart = 1;
      residualImag = EvaluateEquation(record.get(), 0, context);
      complexValue = true;
    }
  }
  if (ErrorNumber != 0) {
    if (target != nullptr) target->Value = saved;
    if (targetImag != nullptr) targetImag->Value = savedImag;
    result.Outcome = TCalculatorOutcome::CompileError;
    return result;
  }
  if (question) {
    result.Outcome = TCalculatorOutcome::Value;
    result.Value = residual;
    result.Complex = complexValue;
    result.ValueImag = residualImag;
  } else {
    result.Outcome = TCalculatorOutcome::Defined;
    result.Value = context.LastRightSide;
    result.Name = target->Name;
    target->Value = context.LastRightSide;
    target->UnknownNo = CalculatorVariableMark;
    if (targetImag != nullptr) {
      targetImag->Value = context.LastRightSideImag;
      targetImag->UnknownNo = CalculatorVariableMark;
    }
  }
  return result;
}

void RemoveCalculatorVariables(std::int32_t firstOwn) {
  if (MainModule == nullptr || firstOwn < 0) return;
  TModuleRecord& m = *MainModule;
  for (std::int32_t k = m.VariableCount; k > firstOwn; --k) {
    TVariableInfo* v = m.Variable(k);
    if (v == nullptr) continue;
    const std::int32_t slot = FindVariableIn(m, v->UpperName);
    if (slot > 0 && slot < static_cast<std::int32_t>(m.NameHash.size()) &&
        m.NameHash[static_cast<std::size_t>(slot)] == k)
      m.NameHash[static_cast<std::size_t>(slot)] = 0;
    m.Variables[static_cast<std::size_t>(k)].reset();
  }
  if (m.VariableCount > firstOwn) m.VariableCount = static_cast<std::int16_t>(firstOwn);
}

}  // namespace qor
