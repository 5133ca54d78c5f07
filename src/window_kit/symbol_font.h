// The characters of the Symbol font that text markup draws in its Symbol runs, as Unicode: the Greek
// letters are core's name formatting; this is the font's upper half (arrows, relations, operators, the
// degree sign ...).
#pragma once

namespace qor {

// The Unicode code point of a Symbol-font character 160 to 254; 0 for a code without a character and
// for codes outside that range.
char32_t SymbolHighCharToUnicode(unsigned char symbolChar);

}  // namespace qor
