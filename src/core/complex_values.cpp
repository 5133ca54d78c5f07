/*
 * Formats a pair of linked variables as one complex number. ComplexPartnerInUse tells whether the
 * other part counts in the problem, and ComplexValueText looks up both parts through VariableOf,
 * takes a part it can't find as 0, and builds polar or rectangular text from them.
 */
#include "core/complex_values.h"

#include <cmath>
#include <utility>

#include "core/number_text.h"
#include "core/numeric.h"
#include "core/program_settings.h"

namespace qor {

namespace {
const TVariableInfo* VariableOf(const TModuleRecord* m, std::int32_t k) { return m != nullptr ? m->Variable(k) : nullptr; }
}  // namespace

bool ComplexPartnerInUse(const TModuleRecord* unit, std::int16_t& partner) {
  if (partner <= 0) return false;
  const TVariableInfo* p = VariableOf(unit, partner);
  if (p != nullptr && p->UnknownNo != 0) return true;
  partner = 0;
  return false;
}

std::string ComplexValueText(const TModuleRecord* unit, std::int32_t index, std::int32_t partner, std::int32_t style) {
  const TVariableInfo* v = VariableOf(unit, index);
  if (index > 0 && v != nullptr && v->IsImaginaryPart != 0) {
    // Asked for an imaginary part, the two indexes change places so that index names the real
    // part. Style -1 skips the polar branch and fails the style >= 0 test below, so even a tiny
    // imaginary term is written.
    std::swap(index, partner);
    style = -1;
  }
  const TVariableInfo* real = index > 0 ? VariableOf(unit, index) : nullptr;
  const TVariableInfo* imag = partner > 0 ? VariableOf(unit, partner) : nullptr;
  const Extended re = real != nullptr ? real->Value : 0;
  const Extended im = imag != nullptr ? imag->Value : 0;
  if (re == NoValue || im == NoValue) return NotSetText;
  const TNumberFormat realFormat = real != nullptr ? real->Format : (imag != nullptr ? imag->Format : TNumberFormat{});
  const TNumberFormat imagFormat = imag != nullptr ? imag->Format : realFormat;
  if (style == 1 || style == 2) {
    Extended magnitude = 0, angle = 0;
    ComplexToPolar(magnitude, angle, re, im);
    if (style == 1) angle = angle * 180 / 3.14159265359L;
    return FormatNumber(realFormat, magnitude) + PolarSeparator + FormatNumber(realFormat, angle) + (style == 1 ? "\xB0" : "");
  }
  std::string text;
  if (index > 0) {
    text = FormatNumber(realFormat, re) + " ";
    // In automatic format a real part under 1e-6 is left out beside a larger imaginary part: 0 and
    // 2 show the imaginary term alone, and its leading plus is removed below.
    if (realFormat.Style == StyleAutomatic && std::fabs(re) < 1e-6L && partner > 0 && std::fabs(im) > 1e-6L) text.clear();
  }
  if (partner > 0 && !(imagFormat.Style == StyleAutomatic && std::fabs(im) < 1e-6L && style >= 0)) {
    text += im >= 0 ? "+ " : "- ";
    text += FormatNumber(imagFormat, std::fabs(im)) + " " + ImaginaryUnit;
  }
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  return text;
}

}  // namespace qor
