// Complex values and the uncertainty table of the Solution window.
#include <cmath>

#include "core/complex_values.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/numeric.h"
#include "results/solution_layout.h"

namespace qor::results {

namespace {

// Single-byte character codes: 0xB1 is the plus-minus sign in Windows-1252, and 0xB6 is the
// partial-derivative sign only in the Symbol font. PartialSign must therefore be written with
// KindSymbol7; in a text font it would show as a paragraph mark.
constexpr char PlusMinus = '\xB1';
constexpr char PartialSign = '\xB6';

const TVariableInfo* VariableOf(const TModuleRecord* m, std::int32_t k) { return m != nullptr ? m->Variable(k) : nullptr; }

// The measured-variable row (1..MeasuredCount) of a main-program variable, 0 for none.
std::int32_t MeasuredRow(std::int32_t index) {
  // The count is capped at 30, the last row DrawUncertaintyColumns accepts. Rows start at 1, which
  // leaves 0 free to mean that the variable isn't measured.
  const std::int32_t count = std::min<std::int32_t>(UncertaintySettings.MeasuredCount, 30);
  for (std::int32_t j = 1; j <= count; ++j)
    if (UncertaintySettings.MeasuredVars[static_cast<std::size_t>(j)] == index) return j;
  return 0;
}

// The uncertainty of a main-program variable as the propagation used it: the variable that holds it
// when one is named, times the value when it is relative.
Extended AbsoluteUncertainty(std::int32_t index) {
  const TVariableInfo* v = VariableOf(MainModule, index);
  if (v == nullptr) return 0;
  Extended u = v->Uncertainty;
  if (const std::int32_t j = MeasuredRow(index); j > 0) {
    const std::int32_t w = UncertaintySettings.UncertaintyVars[static_cast<std::size_t>(j)];
    // A holder that can't be found leaves the variable's own Uncertainty in force.
    if (const TVariableInfo* holder = w > 0 ? VariableOf(MainModule, w) : nullptr) u = holder->Value;
  }
  // A relative uncertainty of 0.05 on a value of 200 becomes 10. A negative value gives a negative
  // result, which the squaring in UncertaintyShareText cancels.
  if (v->RelativeUncertainty != 0) u *= v->Value;
  return u;
}

}  // namespace

bool TSolutionLayout::PartnerInUse(const TModuleRecord* unit, std::int16_t& partner) {
  return ComplexPartnerInUse(unit, partner);
}

std::string TSolutionLayout::ComplexValueText(const TModuleRecord* unit, std::int32_t index, std::int32_t partner,
                                              std::int32_t style) {
  return qor::ComplexValueText(unit, index, partner, style);
}

bool TSolutionLayout::UncertaintyRowOf(const TModuleRecord* unit, std::int32_t index, bool table, std::int32_t& row) {
  // Outside the uncertainty table every variable is accepted and row stays -1. In the table only
  // main-program variables qualify: the calculated variable gets row 0, measured ones get their
  // row from 1 up, and the rest are refused with row -1.
  row = -1;
  if (!table) return true;
  if (unit != MainModule || MainModule == nullptr) return false;
  if (index == UncertaintySettings.CalculatedVar) {
    row = 0;
    return true;
  }
  row = MeasuredRow(index);
  if (row > 0) return true;
  row = -1;
  return false;
}

std::string TSolutionLayout::UncertaintyText(const TModuleRecord* unit, std::int32_t index, bool table) {
  if (!table || MainModule == nullptr || unit != MainModule) return {};
  const TVariableInfo* v = VariableOf(MainModule, index);
  if (v == nullptr || v->IsString != 0) return {};
  return std::string(1, PlusMinus) + FormatNumber(v->Format, AbsoluteUncertainty(index));
}

std::string TSolutionLayout::UncertaintyShareText(std::int32_t j) {
  const std::int32_t index = UncertaintySettings.MeasuredVars[static_cast<std::size_t>(j)];
  const TVariableInfo* result = VariableOf(MainModule, UncertaintySettings.CalculatedVar);
  const Extended total = result != nullptr ? result->Uncertainty : 0;
  const Extended part = UncertaintySettings.UncertaintyValues[static_cast<std::size_t>(j)] * AbsoluteUncertainty(index);
  // The share is the squared contribution over the squared total. With a partial derivative of 2,
  // an uncertainty of 0.3 and a total of 1, part is 0.6 and the text reads "36.00 %". A total of
  // zero or NoValue gives 0 instead of a meaningless quotient.
  const Extended share = std::fabs(total) > 0 && total != NoValue ? part * part / (total * total) * 100 : 0;
  return FormatNumber(TNumberFormat{StyleFixed, 2}, share) + " %";
}

void TSolutionLayout::DrawUncertaintyHeadings() {
  const std::string first = std::string("Variable") + PlusMinus + "Uncertainty";
  const auto length = static_cast<std::int32_t>(first.size());
  // The heading is 20 characters long, so a column narrower than 25 is widened to 26. This comes
  // before the OktoPrint test, so the width is settled even when nothing is drawn, and the later
  // columns are placed from it.
  if (colWidth_ < length + 5) colWidth_ = length + 6;
  if (!OktoPrint()) return;
  WriteStr(leftCol_, PrintLine, first, KindBold);
  WriteStr(colWidth_ + 5, PrintLine, "Partial derivative", KindBold);
  WriteStr(2 * colWidth_ + 5, PrintLine, "% of uncertainty", KindBold);
}

void TSolutionLayout::DrawUncertaintyColumns(TVariableInfo& v, std::int32_t row, std::int32_t kind, std::int32_t& lastCol) {
  if (row < 1 || row > 30) return;
  const TVariableInfo* result = VariableOf(MainModule, UncertaintySettings.CalculatedVar);
  std::int32_t col = colWidth_ + 5;
  WriteStr(col, PrintLine, std::string(1, PartialSign), KindSymbol7);
  ++col;
  DrawVariableName(col, PrintLine, result != nullptr ? result->Name : std::string(), kind, 0, 0);
  WriteStr(col, PrintLine, "/", kind);
  ++col;
  WriteStr(col, PrintLine, std::string(1, PartialSign), KindSymbol7);
  col += 2;
  DrawVariableName(col, PrintLine, v.Name, kind, 0, 0);
  WriteStr(col, PrintLine, " = " + FormatNumber(v.Format, UncertaintySettings.UncertaintyValues[static_cast<std::size_t>(row)]) + " ", kind);
  const std::string share = UncertaintyShareText(row);
  ResetFont();
  // Centres the share under its heading, in pixels, counting one character more than the text has.
  // With CharWidth 8, colWidth_ 26, a heading 120 pixels wide and "36.00 %", x is (120 - 64) / 2 +
  // 59 * 8 = 500. The division by CharWidth then rounds down to column 62, which the caller gets
  // back in lastCol.
  const std::int32_t x = (TextWidthP("% of uncertainty") - (static_cast<std::int32_t>(share.size()) + 1) * CharWidth) / 2 +
                         (2 * colWidth_ + 7) * CharWidth;
  lastCol = x / CharWidth;
  WriteStr(lastCol, PrintLine, share, kind);
}

}  // namespace qor::results
