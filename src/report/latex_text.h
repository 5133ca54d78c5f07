// The rewriting rules that turn texts of a problem (names, numbers, units, comments, table headers,
// titles) into LaTeX. Every rule is a function from text to text; the report sections apply them in
// their own order. Most rules have a math form (the result stands inside a math environment) and a
// text form (running text: every math piece is enclosed in "$" signs).
//
// While a text is rewritten, characters that later rules must not touch travel as single control
// characters (the Latex* placeholder constants below) and get their final form at the end.
#pragma once

#include <string>

namespace qor::report {

// Placeholders carried through a translation.
inline constexpr char PlaceHandled = 11;
inline constexpr char PlaceSkip = 12;
inline constexpr char PlaceDollar = 14;  // 14..19: $ % # & { } of the source
inline constexpr char PlaceInfinity = 23;
inline constexpr char PlaceSeparator = 24;
inline constexpr char PlaceString = 25;
inline constexpr char PlaceBackquote = 26;
inline constexpr char PlaceBackslash = 27;
inline constexpr char PlaceOpenBrace = 28;
inline constexpr char PlaceCloseBrace = 29;
inline constexpr char PlaceOpenBracket = 30;
inline constexpr char PlaceSlash = 31;
// The "^" of a name's mark (x|star): a superscript that is part of the name, not a power.
inline constexpr char PlaceMarkScript = 20;

// Where names end and where powers and fraction operands end.
const std::string& NameDelimiters();
const std::string& OperandDelimiters();

// Encode: "$ % # & { }" become their placeholders (a "&" that ends the text stays plain, a continuation
// mark, unless allowFinalAmpersand is false); decode: each placeholder becomes "\" and the character.
std::string LatexEscapeSpecials(const std::string& text, bool encode, bool keepFinalAmpersand = true);
// Numbers written with an exponent: mode 0 "\times 10^{e}", mode 1 "\mbox{Ee}".
std::string LatexENotation(const std::string& text, int mode);
std::string LatexGreekNames(const std::string& text, bool math);
// marker '^' (powers) or '|' (the superscript of a name); written: the character that opens the script
// ("^", or PlaceMarkScript for a name's mark, which LatexGroupScripts writes as "^").
std::string LatexScripts(const std::string& text, char marker, bool math, char written = '^');
// suffix such as "_dot"; command such as "\dot " or "\dot".
std::string LatexDecoration(const std::string& text, const std::string& suffix, const std::string& command,
                            bool math);
std::string LatexSubscripts(const std::string& text, bool math);
std::string LatexArrayIndices(const std::string& text);
std::string LatexMultiLetterNames(const std::string& text);
std::string LatexRingA(const std::string& text, bool math);
// Math text in which a base takes a second superscript (or subscript): the base and the scripts it
// already carries are grouped, so that each script has one base. A power of a power is bracketed, as
// the program computes it ("a^{b}^{c}" gives "\left(a^{b}\right)^{c}"); other bases are braced
// ("x_{1}^{*}_{2}" gives "{x_{1}^{*}}_{2}"). Primes count as a superscript; a power directly after primes
// is joined to them by TeX and stays. PlaceMarkScript opens the superscript of a name's mark.
std::string LatexGroupScripts(const std::string& math);
// Running text holding "$...$" pieces: pieces that touch are joined (two "$" in a row would open a
// display) and each is grouped as by LatexGroupScripts.
std::string LatexTextScripts(const std::string& text);
// Running text holding "$...$" pieces: every mark is written as inText outside the pieces and as inMath
// inside one (where a "$" of its own or a text accent would stop pdflatex).
std::string LatexReplaceMark(const std::string& text, const std::string& mark, const std::string& inText,
                             const std::string& inMath);
// The whole translation of a variable name for the Solution and table sections.
std::string LatexVariableName(const std::string& name);
// Titles of tables and plots, in running text.
std::string LatexTitleText(const std::string& title);
// Units in a solution cell or table: escaped, "-" as " \mbox{-} ", exponents braced.
std::string LatexUnitsText(const std::string& units);
// A plain text (title, caption) with every special character made printable in running text.
std::string LatexPlainText(const std::string& text);
// Replaces every occurrence of from by to (no rescanning of inserted text).
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to);

}  // namespace qor::report
