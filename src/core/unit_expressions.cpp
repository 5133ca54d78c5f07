// Unit expressions and conversion.
//
// An expression is read in two levels. ParseUnitExpression cuts the text at parentheses into terms (a
// head before a group, the groups, the rest) and handles a power after a group; ParseUnitTerm reads one
// term: unit names separated by "-", "*", the middle dot or the unary-minus mark, at most one "/", and
// powers written after a name with or without "^" ("m2", "m^2", "s-1").

#include "core/text_helpers.h"
#include "core/unit_expressions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/numeric.h"
#include "core/services.h"

namespace qor {

namespace {

constexpr std::int32_t DimensionMismatchHelpContext = 181;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Separators between the names of a term.
bool IsSeparator(char c) { return c == '*' || c == '-' || c == MiddleDotChar || c == UnaryMinusChar; }

// A run of digits ends a name (and is a power) when one of these follows it.
bool EndsPowerRun(char c) { return IsSeparator(c) || c == '/' || c == '^' || c == ' '; }

void AddExponents(TDimensionVector& vector, const TDimensionVector& e) {
  for (std::size_t k = 0; k < vector.size(); ++k) vector[k] += e[k];
}

void SubtractExponents(TDimensionVector& vector, const TDimensionVector& e) {
  for (std::size_t k = 0; k < vector.size(); ++k) vector[k] -= e[k];
}

// The number of "/" of a term outside parentheses; a ")" that closes the outermost group starts the
// count again.
int CountTermDivisions(const std::string& term) {
  int depth = 0, count = 0;
  for (char c : term) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
      if (depth == 0) count = 0;
    } else if (c == '/' && depth == 0) {
      ++count;
    }
  }
  return count;
}

// One term: adds its dimension to vector and returns its factor.
Extended ParseUnitTerm(std::string term, TDimensionVector& vector, bool lastDefinition) {
  bool denominator = false;
  if (!term.empty() && term[0] == '/') {
    denominator = true;
    term.erase(0, 1);
  }
  if (term.empty()) return 1.0L;
  if (CountTermDivisions(term) > 1) {
    SetError(msg::OnlyOneDivisionSymbol);
    return 1.0L;
  }
  RemoveBlanks(term);
  const std::string whole = term;
  term += '-';  // the last name is always followed by a separator

  Extended factor = 1.0L;
  bool negativePower = false;
  auto apply = [&](Extended f, const TDimensionVector& e, bool inDenominator) {
    if (inDenominator) {
      factor /= f;
      SubtractExponents(vector, e);
    } else {
      factor *= f;
      AddExponents(vector, e);
    }
  };
  auto applyName = [&](std::size_t nameEnd) {
    TDimensionVector e;
    const Extended f = FindUnit(UpperCaseName(std::string_view(term).substr(0, nameEnd)), e, lastDefinition);
    apply(f, e, denominator);
  };

  std::size_t i = 0;
  while (i < term.size()) {
    const char c = term[i];
    if (IsSeparator(c)) {
      negativePower = false;
      if (i + 1 < term.size() && term[i + 1] >= '1' && term[i + 1] <= '9') {
        // "s-1": the number after the separator is a negative power of the name before it.
        negativePower = true;
        term.erase(i, 1);
        continue;
      }
      if (i > 0) applyName(i);
      term.erase(0, i + 1);
      i = 0;
    } else if (c == '/') {
      negativePower = false;
      if (i > 0) applyName(i);
      term.erase(0, i + 1);
      i = 0;
      denominator = !denominator;
    } else if (c == '^') {
      negativePower = false;
      term.erase(i, 1);
    } else if (IsDigit(c) || c == '.') {
      std::size_t runEnd = i;
      while (runEnd < term.size() && (IsDigit(term[runEnd]) || term[runEnd] == '.')) ++runEnd;
      if (runEnd < term.size() && !EndsPowerRun(term[runEnd])) {
        i = runEnd;  // digits inside a name (mmH2O, in.H2O)
        continue;
      }
      if (i == 0) {
        if (term[runEnd - 1] == '1') {  // "1/s" reads as "/s"
          term.erase(runEnd - 1, 1);
          i = runEnd - 1;
          continue;
        }
        SetError(msg::NotRecognizedUnit, whole);
        return 1.0L;
      }
      TDimensionVector e;
      Extended f = FindUnit(UpperCaseName(std::string_view(term).substr(0, i)), e, lastDefinition);
      Extended power = 0;
      int errorPosition = 0;
      StrToReal(term.substr(i, runEnd - i), power, errorPosition);
      if (errorPosition != 0) {
        const std::size_t bad = i + static_cast<std::size_t>(errorPosition) - 1;
        SetError(msg::IllegalCharacterEncounteredWhile, std::string(1, bad < term.size() ? term[bad] : ' '), term.substr(0, term.size() - 1));
        return 1.0L;
      }
      f = RealPower(f, power);
      for (Extended& x : e) x *= power;
      apply(f, e, negativePower || denominator);
      term.erase(0, runEnd);
      i = 0;
    } else {
      ++i;  // part of the name
    }
  }
  return factor;
}

// A number inside "^( ... )"; error 3 when it is not one.
Extended ParseExponentNumber(const std::string& text) {
  bool ok = false;
  const Extended v = ParseReal(text, ok);
  if (!ok || !std::isfinite(v) || IsInfinity(v)) {
    SetError(msg::SyntaxError);
    return NoValue;
  }
  return v;
}

// Replaces the "(a/b)" or "(a)" after the "^" at position p by the value in fixed style with 5 decimals,
// so that 'm^(1/2)' becomes 'm^0.50000'.
void FoldParenExponent(std::string& text, std::size_t p) {
  const std::size_t close = text.find(')', p + 2);
  if (close == std::string::npos) {
    SetError(msg::UnmatchedParentheses);
    return;
  }
  std::string inner = text.substr(p + 2, close - p - 2);
  DeleteLeadingBlanks(inner);
  Extended value;
  const std::size_t slash = inner.find('/');
  if (slash != std::string::npos) {
    const Extended a = ParseExponentNumber(inner.substr(0, slash));
    if (ErrorNumber != 0) return;
    const Extended b = ParseExponentNumber(inner.substr(slash + 1));
    if (ErrorNumber != 0) return;
    value = a / b;
  } else {
    value = ParseExponentNumber(inner);
    if (ErrorNumber != 0) return;
  }
  if (!std::isfinite(value)) {  // a zero divisor
    SetError(msg::SyntaxError);
    return;
  }
  // Always with a decimal point: the term reader takes "," as part of a name.
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 5);
  if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 5);
  text.replace(p + 1, close - p, buf, static_cast<std::size_t>(r.ptr - buf));
}

// Raises everything read so far to the power written after a group ("(m/s)^2"). rest is the text after
// the "^". Returns false when the parse ends with an error.
bool ApplyPowerAfterGroup(const std::string& rest, Extended& factor, TDimensionVector& vector) {
  static const std::string runChars = std::string("1234567890.()-") + UnaryMinusChar;
  std::size_t i = 0;
  while (i + 1 < rest.size() && runChars.find(rest[i]) != std::string::npos) ++i;
  std::string run = rest.substr(0, i + 1 == rest.size() ? rest.size() : i);
  int depth = 0;
  bool balanced = true;
  for (char c : run) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) balanced = false;
  }
  if (!balanced || depth != 0) {
    SetError(msg::UnmatchedParentheses);
    return false;
  }
  if (run.size() >= 2 && run.front() == '(' && run.back() == ')') run = run.substr(1, run.size() - 2);
  if (!run.empty() && run[0] == UnaryMinusChar) run[0] = '-';
  Extended power = 0;
  if (!StrToRealOK(run, power)) {
    SetError(msg::NotConvertedNumberCheck, rest);
    RateLimitedBeep();
    return false;
  }
  factor = RealPower(factor, power);
  for (Extended& x : vector) x *= power;
  return true;
}

// The dimensions of a conversion agree when every exponent but the angle's is equal; else error 352.
bool CheckDimensions(const TDimensionVector& from, const TDimensionVector& to, const std::string& fromText,
                     const std::string& toText) {
  bool equal = true;
  for (int k = 0; k < DimensionCount; ++k) {
    if (k != DimAngle && from[static_cast<std::size_t>(k)] != to[static_cast<std::size_t>(k)]) equal = false;
  }
  if (equal) return true;
  std::string f = fromText, t = toText;
  std::replace(f.begin(), f.end(), UnaryMinusChar, '-');
  std::replace(t.begin(), t.end(), UnaryMinusChar, '-');
  SetError(msg::InconsistentUnitsDimensionsDimensions, f, DimensionText(from), t, DimensionText(to));
  MessageHelpContext = DimensionMismatchHelpContext;
  return false;
}

}  // namespace

Extended ParseUnitExpression(const std::string& input, TDimensionVector& vector, bool lastDefinition) {
  Extended factor = 1.0L;
  vector.fill(0.0L);
  std::string text = input;

  for (std::size_t p; ErrorNumber == 0 && (p = text.find("^(")) != std::string::npos;) FoldParenExponent(text, p);

  int depth = 0;
  std::string prefix;
  std::size_t open = 0;
  std::size_t pos = 0;
  while (pos < text.size() && NoError()) {
    const char c = text[pos];
    if (c == '(') {
      if (pos > 0 && depth == 0) {
        std::string head = text.substr(0, pos);
        head = TrimBlanks(head);
        prefix.clear();
        if (!head.empty() && head[0] == '/') prefix.push_back('/');
        const bool headIsDivisor = !head.empty() && head.back() == '/';
        if (!head.empty() && (head[0] == '-' || head[0] == '*')) head.erase(0, 1);
        factor *= ParseUnitTerm(head, vector, lastDefinition);
        text.erase(0, pos);
        if (headIsDivisor) text.insert(text.begin() + 1, '/');  // the group is a denominator
        pos = 0;
      }
      open = pos;
      ++depth;
      ++pos;
    } else if (c == ')') {
      if (depth == 0) return 1.0L;
      if (depth >= 2) {
        SetError(msg::NestedParenthesesNotAllowed);
        return 1.0L;
      }
      std::string group = prefix + text.substr(open + 1, pos - open - 1);
      if (group.compare(0, 2, "//") == 0) group.erase(0, 1);
      group = TrimBlanks(group);
      factor *= ParseUnitTerm(group, vector, lastDefinition);
      std::string rest = text.substr(pos + 1);
      DeleteLeadingBlanks(rest);
      if (!rest.empty() && rest[0] == '^') {
        if (!ApplyPowerAfterGroup(rest.substr(1), factor, vector)) return 1.0L;
        rest.clear();  // text after the power is not read
      }
      text = rest;
      pos = 0;
      depth = 0;
    } else {
      ++pos;
    }
  }
  if (!text.empty()) factor *= ParseUnitTerm(text, vector, lastDefinition);
  return factor;
}

void ConvertUnits(const std::string& fromText, const std::string& toText, Extended& factor,
                  std::string& factorText) {
  if (ErrorNumber != 0) return;
  std::string from = fromText, to = toText;
  StripUnitBrackets(from);
  StripUnitBrackets(to);

  RemoveQuoteMarks(from);
  StarsToHyphens(from);
  TDimensionVector fromVector, toVector;
  Extended fromFactor = ParseUnitExpression(from, fromVector);
  RemoveQuoteMarks(to);
  StarsToHyphens(to);
  if (ErrorNumber != 0) return;
  Extended toFactor = ParseUnitExpression(to, toVector);
  if (ErrorNumber != 0) return;

  if (!CheckDimensions(fromVector, toVector, from, to)) {
    // Names defined twice (oz, ton): try their last definitions, first in From, then in To as well.
    ErrorNumber = 0;
    fromFactor = ParseUnitExpression(from, fromVector, true);
    if (ErrorNumber == 0 && !CheckDimensions(fromVector, toVector, from, to)) {
      ErrorNumber = 0;
      toFactor = ParseUnitExpression(to, toVector, true);
      if (ErrorNumber == 0) CheckDimensions(fromVector, toVector, from, to);
    }
  }

  if (ErrorNumber != 0) {
    factor = 1.0L;
    factorText.assign(1, '1');
    return;
  }
  // Powers of units can leave the range of the numbers (m^9999 to ft^9999): a factor that overflowed
  // or underflowed to 0 is no conversion, and its text would read back as a name ("inf").
  const Extended quotient = fromFactor / toFactor;
  if (!std::isfinite(quotient) || quotient == 0 || !std::isfinite(fromFactor) || !std::isfinite(toFactor) ||
      fromFactor == 0 || toFactor == 0) {
    ErrorNumber = msg::StatementProducedNumericalOverflow;
    factor = 1.0L;
    factorText.assign(1, '1');
    return;
  }
  factor = quotient;
  factorText = FactorText(factor);
}

std::string FactorText(Extended x) {
  const Extended a = std::fabs(x);
  const char point = DecimalSeparator;
  TNumberFormat format{StyleFixed, 1};
  if (a > 1E-4L) {
    const Extended t = -std::log(a) / 2.3025L + 6;
    const Extended decimals = std::trunc(t);
    int d = 6;
    if (std::isfinite(decimals) && decimals >= 0 && decimals <= 6) d = static_cast<int>(decimals);
    format.Digits = static_cast<std::int16_t>(d);
  }
  std::string text;
  RealToStr(text, format, x);
  if (text.find(point) != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == point) text.pop_back();
  }
  if (a > 1E6L || a < 0.001L) {
    RealToStr(text, TNumberFormat{StyleExponential, 5}, x);
    for (std::size_t p; (p = text.find("0E")) != std::string::npos && p + 1 < text.size();) text.erase(p, 1);
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "E+0") == 0) text.resize(text.size() - 3);
    const std::string pointE = std::string(1, point) + "E";
    if (std::size_t p = text.find(pointE); p != std::string::npos) text.erase(p, 1);
    if (std::size_t p = text.find("E+"); p != std::string::npos) text.erase(p + 1, 1);
  }
  return text;
}

void StarsToHyphens(std::string& text) {
  if (text.size() < 3) return;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '*' && !(text[i - 1] == ')' && text[i + 1] == '(')) text[i] = '-';
  }
}

void StripUnitBrackets(std::string& text) {
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
}

}  // namespace qor
