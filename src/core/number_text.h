// Numbers as text: the four number styles, parsing typed numbers, and the conversion of a text between
// the decimal-point and decimal-comma conventions. Numbers are converted with std::to_chars and
// std::from_chars, never through the C locale.
#pragma once

#include <cstdint>
#include <string>

#include "core/extended.h"

namespace qor {

enum TNumberStyle : std::uint8_t {
  StyleExponential = 0,
  StyleFixed = 1,
  StyleHidden = 2,
  StyleAutomatic = 3,
  StyleString = 4,
};

struct TNumberFormat {
  std::uint8_t Style = StyleAutomatic;
  std::int16_t Digits = 4;
  friend bool operator==(const TNumberFormat&, const TNumberFormat&) = default;
};

// The text of a value in a format; the automatic style tidies its text (LocalUnset: "not defined").
void FormatNumber(std::string& text, TNumberFormat format, Extended value);
std::string FormatNumber(TNumberFormat format, Extended value);
// The text of a value in any style but automatic. The string style gives the text of StringValues
// entry (value rounded); an index outside the table gives "??" and ErrorNumber 302.
void RealToStr(std::string& text, TNumberFormat format, Extended value);
// What a window, a printout, a report or an exported text shows for a value without one: "????".
inline constexpr const char* NotSetText = "????";
// The text a value is shown with: FormatNumber, except that a value never set (NoValue) reads NotSetText
// and an unassigned routine local "not defined" in every style. Files that are read back keep the stored
// value (FormatNumber, RealToStr).
std::string DisplayNumber(TNumberFormat format, Extended value);
void ChooseAutoFormat(TNumberFormat& format, int digits, Extended value);
// The characters std::to_chars writes for value in the general form with 17 significant digits (those
// of printf's "%.17Lg"), made from the value's bits where that is exact (normal values from about 1E-17
// to 3E+38), else by std::to_chars itself. The text is written from first; the end is returned, or
// nullptr when the room up to last is too small.
char* GeneralText17(char* first, char* last, Extended value);
void ChooseScaleFormat(TNumberFormat& format, int digits, Extended value);
// Reads the whole text as a number (leading blanks allowed, optional sign, digits, fraction, exponent),
// with the program's decimal separator. errorPosition: 0 on success, else the 1-based position of the
// first character that does not fit (length + 1 when the text ends too early or the value is too large);
// the value is then 0. Values below the range become denormals or 0; within 2 ulp of +/-1E+3999 the
// value is the Infinity sentinel.
void StrToReal(const std::string& text, Extended& value, int& errorPosition);
// StrToReal as a Boolean; the value is written only on success.
bool StrToRealOK(const std::string& text, Extended& value);
// A typed number: blanks removed, a trailing separator allowed, INF... and -INF... as +/-Infinity.
// NoValue with ok false when the text is not a number.
Extended ParseReal(const std::string& text, bool& ok);
// The number of the text rounded to the nearest int32 (halves to even); 0 and ok false on failure.
void ParseInteger(const std::string& text, std::int32_t& value, bool& ok);
void IntToShortStr(std::int64_t n, std::string& text, std::size_t maxLength);
void TrimShortStr(std::string& text, std::size_t maxLength);
void RemoveBlanks(std::string& text);
void ConvertSeparators(std::string& text);
// Converts an Equations text written with the other decimal separator (the file's is FileDecimalSeparator,
// the one in use DecimalSeparator), in place, as a problem file's text is: comments, strings, directive
// lines and the assignment ":=" are left as they are.
void ConvertFileSeparators(std::string& text);
bool IsNumberContext(std::size_t position, const std::string& text);  // position is 1-based

// The edit-box side of ReadEditNumber: the check of a typed number by kind (see number_text.cpp).
// Returns true and the value when accepted; false (value 0) after a beep when rejected.
bool CheckEditNumber(const std::string& text, Extended& value, int kind, Extended low, Extended high);

}  // namespace qor
