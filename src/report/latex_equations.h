// The Equations section of the report: the Equations text split into statements and comments as the
// user typed them, each statement a LaTeX display (numbered or not), each comment a line of text; and
// the rules that rewrite the constructs of the equation language (unit conversions, fractions, function
// names, the factorial, keywords, property functions, integrals, sums and products) into LaTeX math.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/report_options.h"

namespace qor::report {

// The nesting state of routine bodies, IF, REPEAT and DUPLICATE blocks, which drives the indentation.
struct TKeywordState {
  bool InRoutine = false;
  std::int32_t IfDepth = 0, ElseDepth = 0, RepeatDepth = 0, DuplicateDepth = 0;
  std::array<bool, 13> ElseMarks{};  // entries 1..12: the block at IF depth + ELSE depth is an ELSE block
  bool EndOfRoutine = false;
};

std::string LatexConvert(const std::string& text);
std::string LatexFractions(const std::string& text);
std::string LatexFunctionName(const std::string& text, const std::string& name, const std::string& latex);
std::string LatexFunctionNames(const std::string& text);
std::string LatexFactorial(const std::string& text);
std::string LatexStatementKeywords(const std::string& text, TKeywordState& state);
std::string LatexPropertyFunctions(const std::string& text);
std::string LatexIntegral(const std::string& text, bool& found);
std::string LatexSumProduct(const std::string& text, const std::string& word);
std::string LatexArgumentSeparators(const std::string& text);

// The math translation of one statement (no environment, no string constants).
std::string LatexStatementMath(const std::string& statement, TKeywordState& state);

// The whole section for the Equations text (CR LF or LF line ends).
std::string LatexEquationsSection(const std::string& equationsText, const TReportOptions& options);

}  // namespace qor::report
