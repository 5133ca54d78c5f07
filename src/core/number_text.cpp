// Numbers as text. All conversions go through std::to_chars / std::from_chars, which ignore the C locale;
// the program's own decimal separator (DecimalSeparator) is applied by hand afterwards.
//
// Rounding: both forms round the exact binary value to the nearest decimal, an exact tie going to the even
// digit (25000 in exponential form with 0 decimals is 2E+04, 26000 is 3E+04).
//
// Large values in fixed style: a value of 1E36 or more in absolute value is written in the exponential
// form with the same number of decimals (at most 17), as the fixed form would need up to 4933 digits and
// every text here fits in 255 characters.

#include "core/number_text.h"
#include "core/range_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/services.h"

namespace qor {

namespace {

constexpr std::size_t MaxText = 255;
// Room for the longest fixed text (sign, 36 digits, point, MaxFixedDecimals) with some to spare.
constexpr std::size_t BufferSize = 320;
constexpr int MaxExponentDecimals = 17;
constexpr int MaxFixedDecimals = 217;  // 38 + 217 = 255 characters at most
constexpr Extended FixedLimit = 1E36L;

// The exponential form: one digit, the decimals, "E", the exponent's sign and at least two exponent digits.
std::size_t ExponentialForm(char* buf, Extended x, int decimals) {
  decimals = std::clamp(decimals, 0, MaxExponentDecimals);
  if (x == 0) x = 0.0L;  // no "-" for negative zero
  auto r = std::to_chars(buf, buf + BufferSize, x, std::chars_format::scientific, decimals);
  std::size_t len = static_cast<std::size_t>(r.ptr - buf);
  // to_chars already writes the exponent with its sign and at least two digits.
  for (std::size_t i = len; i-- > 0;) {
    if (buf[i] == 'e') {
      buf[i] = 'E';
      break;
    }
  }
  return len;
}

// The fixed form: plain decimal notation with the decimals, no point when there are none.
std::size_t FixedForm(char* buf, Extended x, int decimals) {
  decimals = std::clamp(decimals, 0, MaxFixedDecimals);
  if (x == 0) x = 0.0L;
  if (std::fabs(x) >= FixedLimit) return ExponentialForm(buf, x, decimals);
  auto r = std::to_chars(buf, buf + BufferSize, x, std::chars_format::fixed, decimals);
  return static_cast<std::size_t>(r.ptr - buf);
}

// The first "." becomes "," when the program runs with the decimal comma.
void ApplyDecimalComma(std::string& text) {
  if (DecimalSeparator == '.') return;
  std::size_t p = text.find('.');
  if (p != std::string::npos) text[p] = ',';
}

bool SetInfinityText(std::string& text, Extended x) {
  if (!IsInfinity(x)) return false;
  text = x < 0 ? "-infinity" : "infinity";
  return true;
}

// Nearest whole number, an exact half going to the even neighbour; independent of the rounding mode.
Extended RoundHalfEven(Extended x) {
  Extended f = std::floor(x);
  Extended diff = x - f;
  if (diff > 0.5L) return f + 1;
  if (diff < 0.5L) return f;
  return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

std::int16_t ToDigits(int d) {
  return static_cast<std::int16_t>(std::clamp(d, -32768, 32767));
}

// Decimals for the fixed form: the integer part of n - ln|x| / 2.3025 (the divisor is meant to be this
// constant). Returns false when the result is not a finite integer.
bool DecimalsFromLog(int n, Extended absX, int& d) {
  Extended t = static_cast<Extended>(n) - std::log(absX) / 2.3025L;
  if (!std::isfinite(t) || std::fabs(t) > static_cast<Extended>(INT_MAX)) return false;
  d = static_cast<int>(t);  // truncates toward zero
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a syntactically valid number text (no leading "+", no blanks) whose value is outside the
// range of long double. Underflow gives the nearest denormal or a signed zero; overflow gives false.
bool ReadOutOfRange(const char* first, const char* last, Extended& value) {
  const char* p = first;
  bool negative = false;
  if (p < last && *p == '-') {
    negative = true;
    ++p;
  }
  const char* mantissaEnd = p;
  while (mantissaEnd < last && *mantissaEnd != 'e' && *mantissaEnd != 'E') ++mantissaEnd;
  // Decimal magnitude of the mantissa: position of its first non-zero digit relative to the point.
  long magnitude = 0;
  bool seenPoint = false, seenNonZero = false;
  long digitsBeforePoint = 0, zerosAfterPoint = 0;
  for (const char* q = p; q < mantissaEnd && !seenNonZero; ++q) {
    if (*q == '.') {
      seenPoint = true;
    } else if (*q != '0') {
      seenNonZero = true;
    } else if (seenPoint) {
      ++zerosAfterPoint;
    }
  }
  if (!seenNonZero) {  // all zeros: cannot be out of range, but be safe
    value = negative ? -0.0L : 0.0L;
    return true;
  }
  {
    // count the significant digits before the point (leading zeros excluded)
    const char* q = p;
    while (q < mantissaEnd && *q == '0') ++q;
    while (q < mantissaEnd && IsDigit(*q)) {
      ++digitsBeforePoint;
      ++q;
    }
  }
  magnitude = digitsBeforePoint > 0 ? digitsBeforePoint - 1 : -(zerosAfterPoint + 1);
  // The exponent, saturated.
  long exponent = 0;
  if (mantissaEnd < last) {
    const char* q = mantissaEnd + 1;
    bool expNegative = false;
    if (q < last && (*q == '+' || *q == '-')) expNegative = *q++ == '-';
    for (; q < last; ++q) {
      exponent = std::min(exponent * 10 + (*q - '0'), 1000000L);
    }
    if (expNegative) exponent = -exponent;
  }
  if (magnitude + exponent >= 0) return false;  // overflow
  // Underflow: read the value scaled up by 10^400, then scale it back down.
  constexpr long Shift = 400;
  Extended scaled = 0;
  if (exponent + Shift > -6000) {
    std::string shifted(p, mantissaEnd);
    shifted += 'E';
    shifted += std::to_string(exponent + Shift);
    auto r = std::from_chars(shifted.data(), shifted.data() + shifted.size(), scaled,
                             std::chars_format::general);
    if (r.ec != std::errc()) scaled = 0;
  }
  value = scaled * 1E-400L;
  if (negative) value = -value;
  return true;
}

// The exact fast path of the conversion: a decimal text of at most 19 significant digits whose value is
// M x 10^k with |k| <= 27 needs one multiplication or division of two exactly representable long
// doubles (M below 2^64, 10^k = 2^k 5^k with 5^27 below 2^64), so its single rounding gives the correctly
// rounded value, the same that from_chars gives. False for any other text (the caller then converts it
// the general way). The text is known to be a valid number: [sign] digits [. digits] [E [sign] digits].
bool ReadShortDecimal(const char* first, const char* last, Extended& value) {
  static constexpr std::int32_t MaxDigits = 19, MaxPower = 27;
  bool negative = false;
  if (first < last && (*first == '+' || *first == '-')) negative = *first++ == '-';
  std::uint64_t mantissa = 0;
  std::int32_t digits = 0, scale = 0;
  bool fraction = false;
  for (; first < last; ++first) {
    const char c = *first;
    if (c == '.') {
      fraction = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (fraction) --scale;
    if (mantissa == 0 && c == '0') continue;  // leading zeros are not significant
    if (++digits > MaxDigits) return false;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (first < last) {  // the exponent
    ++first;
    bool negativeExponent = false;
    if (first < last && (*first == '+' || *first == '-')) negativeExponent = *first++ == '-';
    std::int32_t exponent = 0;
    for (; first < last; ++first) {
      if (exponent > 10000) return false;
      exponent = exponent * 10 + (*first - '0');
    }
    scale += negativeExponent ? -exponent : exponent;
  }
  if (mantissa == 0) scale = 0;
  if (scale > MaxPower || scale < -MaxPower) return false;
  Extended power = 1;
  for (std::int32_t k = 0; k < (scale < 0 ? -scale : scale); ++k) power *= 10;  // exact up to 10^27
  const Extended m = static_cast<Extended>(mantissa);
  const Extended v = scale < 0 ? m / power : m * power;
  value = negative ? -v : v;
  return true;
}

}  // namespace

// ---- Text of a value ------------------------------------------------------------------------------

void RealToStr(std::string& text, TNumberFormat format, Extended value) {
  if (format.Style == StyleString) {
    // The text of a string variable: its value is an index into StringValues.
    long n = 0;
    const Extended count = static_cast<Extended>(StringValues.size());
    if (value >= 0 && value <= count + 1) {
      n = static_cast<long>(RoundHalfEven(value));
      if (static_cast<Extended>(n) > count) n = 0;
    }
    GetStringValue(n, text);
    return;
  }
  if (SetInfinityText(text, value)) return;
  char buf[BufferSize];
  std::size_t len = format.Style == StyleFixed ? FixedForm(buf, value, format.Digits)
                                               : ExponentialForm(buf, value, format.Digits);
  text.assign(buf, len);
  ApplyDecimalComma(text);
}

void ChooseAutoFormat(TNumberFormat& format, int digits, Extended value) {
  const int n = digits;
  const Extended a = std::fabs(value);
  if (value == 0) {
    format = {StyleFixed, 2};
    return;
  }
  if (a < 1E-6L) {
    format = {StyleExponential, ToDigits(n - 1)};
    return;
  }
  int d = 0;
  if (!DecimalsFromLog(n, a, d)) d = 0;
  if (d > n || d < 0) {
    if (a > IntegerPower(n, 10.0L)) {
      d = 0;
    } else if (a > IntegerPower(n - 1, 10.0L)) {
      d = n;
    }
  }
  format = {StyleFixed, ToDigits(d)};
  if (a > 1E6L) format = {StyleExponential, ToDigits(n - 1)};
}

void ChooseScaleFormat(TNumberFormat& format, int digits, Extended value) {
  const int n = digits;
  const Extended a = std::fabs(value);
  if (value == 0) {
    format = {StyleFixed, 2};
    return;
  }
  if (a < 1E-8L) {
    format = {StyleExponential, 3};
    return;
  }
  int d = 0;
  if (!DecimalsFromLog(n, a, d)) d = 0;  // only for values that are not finite
  if (d > n || d < 0) {
    if (a > IntegerPower(n, 10.0L)) {
      d = 0;
    } else if (a > IntegerPower(n - 1, 10.0L)) {
      d = n;
    } else {
      d = n + 1;
    }
  }
  format = {StyleFixed, ToDigits(d)};
}

void FormatNumber(std::string& text, TNumberFormat format, Extended value) {
  if (format.Style != StyleAutomatic) {
    RealToStr(text, format, value);
    return;
  }
  if (value == LocalUnset) {
    text = "not defined";
    return;
  }
  if (SetInfinityText(text, value)) return;
  TNumberFormat chosen;
  ChooseAutoFormat(chosen, AutoFormatDigits, value);
  char buf[BufferSize];
  std::size_t len;
  if (chosen.Style == StyleFixed) {
    len = FixedForm(buf, value, chosen.Digits);
    if (chosen.Digits > 0) {
      while (len > 0 && buf[len - 1] == '0') --len;
    }
  } else {
    len = ExponentialForm(buf, value, chosen.Digits);
  }
  std::size_t start = 0;
  while (start < len && buf[start] == ' ') ++start;
  if (len > start && buf[len - 1] == '.') --len;
  text.assign(buf + start, len - start);
  ApplyDecimalComma(text);
}

std::string FormatNumber(TNumberFormat format, Extended value) {
  std::string text;
  FormatNumber(text, format, value);
  return text;
}

std::string DisplayNumber(TNumberFormat format, Extended value) {
  if (value == NoValue) return NotSetText;
  if (value == LocalUnset) return "not defined";
  return FormatNumber(format, value);
}

// ---- Value of a text ------------------------------------------------------------------------------

void StrToReal(const std::string& text, Extended& value, int& errorPosition) {
  std::string s = text;
  if (DecimalSeparator != '.') {
    std::size_t p = s.find(DecimalSeparator);
    if (p != std::string::npos) s[p] = '.';
  }
  const std::size_t len = s.size();
  auto fail = [&](std::size_t index) {  // index: 0-based position of the first character that does not fit
    value = 0;
    errorPosition = static_cast<int>(std::min<std::size_t>(index, INT_MAX - 1) + 1);
  };

  std::size_t i = 0;
  while (i < len && s[i] == ' ') ++i;
  std::size_t numberStart = i;
  if (i < len && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '+') numberStart = i + 1;
    ++i;
  }
  std::size_t mantissaDigits = 0;
  while (i < len && IsDigit(s[i])) ++i, ++mantissaDigits;
  if (i < len && s[i] == '.') {
    ++i;
    while (i < len && IsDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return fail(i);
  if (i < len && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < len && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < len && IsDigit(s[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return fail(i);
  }
  if (i != len) return fail(i);

  const char* first = s.data() + numberStart;
  const char* last = s.data() + len;
  Extended v = 0;
  if (ReadShortDecimal(first, last, v)) {
    value = SnapToInfinity(v);
    errorPosition = 0;
    return;
  }
  auto r = std::from_chars(first, last, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    if (!ReadOutOfRange(first, last, v)) return fail(len);
  } else if (r.ec != std::errc() || r.ptr != last) {
    return fail(static_cast<std::size_t>(r.ptr - s.data()));
  }
  value = SnapToInfinity(v);
  errorPosition = 0;
}

bool StrToRealOK(const std::string& text, Extended& value) {
  Extended v = 0;
  int position = 0;
  StrToReal(text, v, position);
  if (position != 0) return false;
  value = v;
  return true;
}

Extended ParseReal(const std::string& text, bool& ok) {
  std::string s = text;
  RemoveBlanks(s);
  if (!s.empty() && s.back() == DecimalSeparator) s += '0';
  ok = true;
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  Extended value = 0;
  // The infinity words only, whole: INFO or INFLOW is no number.
  if (s == "INF" || s == "INFINITY") {
    value = Infinity;
  } else if (s == "-INF" || s == "-INFINITY") {
    value = -Infinity;
  } else {
    ok = StrToRealOK(s, value);
  }
  return ok ? value : NoValue;
}

void ParseInteger(const std::string& text, std::int32_t& value, bool& ok) {
  value = 0;
  ok = false;
  Extended v = 0;
  int position = 0;
  StrToReal(text, v, position);
  if (position != 0) return;
  Extended r = RoundHalfEven(v);
  if (!(r >= static_cast<Extended>(INT32_MIN) && r <= static_cast<Extended>(INT32_MAX))) return;
  value = static_cast<std::int32_t>(r);
  ok = true;
}

// ---- Short texts ----------------------------------------------------------------------------------

void IntToShortStr(std::int64_t n, std::string& text, std::size_t maxLength) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  std::size_t len = static_cast<std::size_t>(r.ptr - buf);
  text.assign(buf, std::min(len, maxLength));
}

void TrimShortStr(std::string& text, std::size_t maxLength) {
  auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t first = 0, last = text.size();
  while (first < last && isSpace(text[first])) ++first;
  while (last > first && isSpace(text[last - 1])) --last;
  text = text.substr(first, std::min(last - first, maxLength));
}

void RemoveBlanks(std::string& text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
}

// ---- Edit boxes -----------------------------------------------------------------------------------

bool CheckEditNumber(const std::string& text, Extended& value, int kind, Extended low, Extended high) {
  // At most 255 characters; an empty text reads as one blank, which is not a number.
  const std::string s = text.empty() ? std::string(1, ' ') : text.substr(0, MaxText);
  Extended v = 0;
  int position = 0;
  StrToReal(s, v, position);
  bool accepted = kind >= 0 && position == 0;
  if (accepted) {
    switch (kind) {
      case 1: accepted = v > low; break;
      case 2: accepted = v >= low; break;
      case 3:
      case 6: accepted = v >= low && v <= high; break;
      case 4: accepted = v <= high; break;
      case 5: accepted = v > low && v < high; break;
      case 65: accepted = v >= low && v < high; break;
      default: break;
    }
  }
  if (!accepted) {
    RateLimitedBeep();
    value = 0;
    return false;
  }
  value = v;
  return true;
}

// ---- Separator conventions ------------------------------------------------------------------------

bool IsNumberContext(std::size_t position, const std::string& text) {
  const std::size_t len = text.size();
  if (position < 1 || position > len) return false;
  auto oneOf = [](char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; };
  if (position > 1 && !oneOf(text[position - 2], "01234567890+-")) return false;
  if (position < len && !oneOf(text[position], "0123456789E+-")) return false;
  return true;
}

namespace {
// Replaces each `from` that stands between number characters by `to`; the others stay. Every character
// is looked at once, left to right, so a replaced character is never visited again.
void ConvertInNumbers(std::string& text, char from, char to) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == from && IsNumberContext(i + 1, text)) text[i] = to;
  }
}

void ReplaceChar(std::string& text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }
}  // namespace

void ConvertFileSeparators(std::string& text) {
  const bool toComma = DecimalSeparator == ',';
  int commentDepth = 0, parenDepth = 0;
  bool inDouble = false, inSingle = false, directive = false;
  auto in = [](char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; };
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\0' || c == '\r') directive = false;
    if (c == '"' && commentDepth == 0) {
      inDouble = !inDouble;
      continue;
    }
    if (c == '\'' && !inDouble && commentDepth == 0) {
      inSingle = !inSingle;
      continue;
    }
    if (c == '$' && commentDepth == 0 && !inDouble &&
        (i == 0 || text[i - 1] == '\r' || text[i - 1] == '\n' || text[i - 1] == '[')) {
      const std::string next = UpperCase1252(text.substr(i + 1, 3));
      if (!(toComma && next == "INT")) directive = true;
    }
    if (c == '{' && (toComma || !inDouble)) {
      ++commentDepth;
      continue;
    }
    if (c == '}' && (toComma || !inDouble)) {
      if (commentDepth > 0) --commentDepth;
      continue;
    }
    if (!toComma && commentDepth == 0 && !inDouble) {
      if (c == '(') ++parenDepth;
      if (c == ')' && parenDepth > 0) --parenDepth;
    }
    if (commentDepth > 0 || inDouble || inSingle || directive) continue;
    const char before = i > 0 ? text[i - 1] : '\0';
    const char after = i + 1 < n ? text[i + 1] : '\0';
    const bool beforeOk = i == 0 || in(before, "0123456789(=+-*/^};: ");
    const bool afterOk = i + 1 >= n || in(after, "0123456789E");
    if (toComma) {
      if (c == ',') text[i] = ';';
      else if (c == ';') text[i] = StatementSeparator;
      else if (c == '.' && beforeOk && afterOk) text[i] = ',';
    } else {
      if (c == ';') text[i] = ',';
      else if (c == ':' && parenDepth == 0 && i + 1 < n && after != '=') text[i] = StatementSeparator;
      else if (c == ',' && beforeOk && afterOk) text[i] = '.';
    }
  }
}

void ConvertSeparators(std::string& text) {
  if (DecimalSeparator == FileDecimalSeparator) return;
  if (DecimalSeparator == '.') {
    ConvertInNumbers(text, ',', '.');
    ReplaceChar(text, ';', ',');
    ReplaceChar(text, ':', ';');
  } else {
    ReplaceChar(text, ';', ':');
    ReplaceChar(text, ',', ';');
    ConvertInNumbers(text, '.', ',');
  }
}

namespace {

constexpr int GeneralDigits = 17;

// The decimal digits of n, most significant first, at out; their count.
int DecimalDigits(unsigned __int128 n, std::uint8_t* out) {
  std::uint8_t reversed[40];
  int count = 0;
  while (n > std::numeric_limits<std::uint64_t>::max()) {
    reversed[count++] = static_cast<std::uint8_t>(n % 10);
    n /= 10;
  }
  for (auto low = static_cast<std::uint64_t>(n); low != 0; low /= 10) reversed[count++] = static_cast<std::uint8_t>(low % 10);
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

// The 17 significant digits of a normal value's magnitude, rounded to nearest with a tie to the even digit,
// and the decimal exponent of the first one; false outside the range the exact arithmetic covers.
bool SignificantDigits17(Extended value, std::uint8_t* digits, int& exponent) {
  static_assert(std::numeric_limits<Extended>::digits == 64, "the significand is read as 64 bits");
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &value, sizeof bytes);
  std::uint64_t significand = 0;
  std::uint16_t top = 0;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  const int biased = top & 0x7FFF;
  if (biased == 0 || biased == 0x7FFF || (significand >> 63) == 0) return false;
  // value = significand * 2^power
  const int power = biased - 16383 - 63;
  unsigned __int128 whole = 0, fraction = 0, mask = 0;
  int shift = 0;  // the fraction's denominator is 2^shift
  if (power >= 0) {
    if (power > 64) return false;
    whole = static_cast<unsigned __int128>(significand) << power;
  } else {
    shift = -power;
    if (shift > 120) return false;  // ten times the fraction must fit in 128 bits
    mask = (static_cast<unsigned __int128>(1) << shift) - 1;
    whole = shift >= 64 ? 0 : significand >> shift;
    fraction = static_cast<unsigned __int128>(significand) & mask;
  }
  // Every digit up to one past the 17th, and whether anything beyond them is not zero.
  std::uint8_t all[48];
  int count = 0;
  if (whole != 0) {
    count = DecimalDigits(whole, all);
    exponent = count - 1;
  } else {
    exponent = -1;
  }
  while (count < GeneralDigits + 1) {
    fraction *= 10;
    const auto digit = static_cast<std::uint8_t>(fraction >> shift);
    fraction &= mask;
    if (count == 0 && digit == 0) {
      --exponent;
      continue;
    }
    all[count++] = digit;
  }
  bool beyond = fraction != 0;
  for (int i = GeneralDigits + 1; i < count; ++i) beyond = beyond || all[i] != 0;
  const std::uint8_t next = all[GeneralDigits];
  const bool up = next > 5 || (next == 5 && (beyond || (all[GeneralDigits - 1] & 1) != 0));
  std::memcpy(digits, all, GeneralDigits);
  if (up) {
    int i = GeneralDigits - 1;
    while (i >= 0 && digits[i] == 9) digits[i--] = 0;
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = 1;
      ++exponent;
    }
  }
  return true;
}

}  // namespace

char* GeneralText17(char* first, char* last, Extended value) {
  constexpr std::ptrdiff_t Room = 48;  // sign, 17 digits, point, up to 21 zeros of a fixed form, exponent
  std::uint8_t digits[GeneralDigits];
  int exponent = 0;
  if (last - first < Room || !SignificantDigits17(value, digits, exponent)) {
    const auto result = std::to_chars(first, last, value, std::chars_format::general, GeneralDigits);
    return result.ec == std::errc() ? result.ptr : nullptr;
  }
  char* out = first;
  if (std::signbit(value)) *out++ = '-';
  int used = GeneralDigits;  // the digits up to the last that is not zero
  while (used > 1 && digits[used - 1] == 0) --used;
  if (exponent < -4 || exponent >= GeneralDigits) {
    *out++ = static_cast<char>('0' + digits[0]);
    if (used > 1) {
      *out++ = '.';
      for (int i = 1; i < used; ++i) *out++ = static_cast<char>('0' + digits[i]);
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
  } else if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) *out++ = static_cast<char>('0' + digits[i]);
    if (used > exponent + 1) {
      *out++ = '.';
      for (int i = exponent + 1; i < used; ++i) *out++ = static_cast<char>('0' + digits[i]);
    }
  } else {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
    for (int i = 0; i < used; ++i) *out++ = static_cast<char>('0' + digits[i]);
  }
  return out;
}

std::string OutsideRangeText(Extended value, Extended low, Extended high, int digits) {
  const bool outside = value < low || value > high;
  // the automatic style takes its digits from the setting
  const int savedDigits = AutoFormatDigits;
  auto written = [&](int d) {
    AutoFormatDigits = d;
    return FormatNumber(TNumberFormat{StyleAutomatic, static_cast<std::int16_t>(d)}, value);
  };
  std::string text = written(digits);
  for (int d = digits + 1; outside && d <= 21; ++d) {
    Extended shown = 0;
    if (StrToRealOK(text, shown) && (shown < low || shown > high)) break;
    text = written(d);
  }
  AutoFormatDigits = savedDigits;
  return text;
}

}  // namespace qor
