// Lays out one compiled equation or routine statement as a box list. The layout does not parse the
// equation text: it walks the statement's postfix code with a stack of box lists, the way the evaluator
// walks it with a stack of numbers. Operand codes push a list; operator and function codes pop their
// operands and push one combined list. IF and REPEAT blocks of routines, labels and GoTo jumps, DUPLICATE
// ranges and procedure calls split into one statement per output are recognised here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "core/problem_model.h"
#include "driver/models/format_boxes.h"

namespace qor::formatted {

// Layout errors (the messages are those of the message table; NotBuilt names the missing construct).
enum TLayoutError : std::int32_t {
  LayoutOk = 0,
  LayoutMissingOperand = msg::SyntaxError,
  LayoutSyntax = msg::SyntaxErrorErrorOccur,
  LayoutCondition = msg::UnrecognizedBooleanOperatorStatement,
  LayoutIntegralNesting = msg::IntegralsImproperlyNestedCheck,
  LayoutNoLookupFile = msg::LookupTableExistOrder,
  LayoutNotBuilt = -1,
};

class TEquationLayout : public TFormatMetrics {
 public:
  // Indentation step of routine blocks, in pixels.
  std::int32_t IndentUnit = 21;
  // IF and REPEAT nesting of routine statements, and the label of a pending ELSE; the page resets both.
  std::int32_t BlockIndentLevel = 0;
  std::int32_t PendingElseLabel = 0;
  // Subscripts in names are drawn as subscripts.
  bool DisplaySubscripts = true;
  // The program unit whose variables the code names.
  const TModuleRecord* Unit = nullptr;

  std::int32_t Error = LayoutOk;
  std::string ErrorText;  // for LayoutNotBuilt: what is missing ("The formatted layout of ...")

  // The box list of one statement with its top at y; empty when the statement shows nothing (or on an
  // error, which Error tells). routine is the user routine the statement belongs to (0 outside).
  TBoxList FormatEquation(const TEquationRecord& equation, std::int32_t y, std::int32_t routine);
  void ResetBlocks() {
    BlockIndentLevel = 0;
    PendingElseLabel = 0;
  }

  // The text of a constant: the shortest of 2 to 8 significant digits that reads back as the value,
  // else 4 digits; powers of ten written with "E".
  static std::string FormatConstantText(Extended value);
  // Unit text markup: outer brackets dropped, exponents after "^" raised.
  std::string PrepareUnitText(std::string s) const;

 private:
  friend struct TLayoutWalk;
  std::vector<std::string> argTexts_;
  TBoxList moduleCollection_;
  TBoxList externalCollection_;  // the outputs of an external procedure call, one per statement
};

}  // namespace qor::formatted
