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

void FormatNumber(std::string& text, TNumberFormat format, Extended value);
std::string FormatNumber(TNumberFormat format, Extended value);
void RealToStr(std::string& text, TNumberFormat format, Extended value);
void ChooseAutoFormat(TNumberFormat& format, int digits, Extended value);
void ChooseScaleFormat(TNumberFormat& format, int digits, Extended value);
void StrToReal(const std::string& text, Extended& value, int& errorPosition);
bool StrToRealOK(const std::string& text, Extended& value);
Extended ParseReal(const std::string& text, bool& ok);
void ParseInteger(const std::string& text, std::int32_t& value, bool& ok);
void IntToShortStr(std::int64_t n, std::string& text, std::size_t maxLength);
void TrimShortStr(std::string& text, std::size_t maxLength);
void RemoveBlanks(std::string& text);
void ConvertSeparators(std::string& text);
bool IsNumberContext(std::size_t position, const std::string& text);  // position is 1-based

// The edit-box side of ReadEditNumber: the check of a typed number by kind (see number_text.cpp).
// Returns true and the value when accepted; false (value 0) after a beep when rejected.
bool CheckEditNumber(const std::string& text, Extended& value, int kind, Extended low, Extended high);

}  // namespace qor
