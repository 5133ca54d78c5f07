// The LaTeX text rules: names, numbers and special characters.
#include <gtest/gtest.h>

#include <string>

#include "core/program_settings.h"
#include "report/latex_text.h"

namespace qor::report {
namespace {

// Each test pairs inputs with the exact LaTeX expected and runs them through one conversion step,
// so a failure points to a single rule. The later tests cover whole conversions, such as variable
// names, titles and units, where several rules act together. In the Greek, script, subscript and
// decoration functions the flag chooses between math (true) and running text (false), where the
// result brings its own "$" signs. The one piece of shared state is ArgumentSeparator, which is
// set before the variable names are converted.
struct TCase {
  const char* Input;
  const char* Expected;
};

TEST(LatexText, NumbersInExponentFormTakeTheirModesForm) {
  // Mode 0 writes a power of ten and drops the plus sign and leading zeros: E-03 becomes 10^{-3}
  // and E+05 becomes 10^{5}. In "x2E3" the digits belong to a name, so nothing changes.
  const TCase mode0[] = {
      {"1.5E-03", "1.5\\times 10^{-3}"}, {"2E+05", "2\\times 10^{5}"},  {"x=3.2e12", "x=3.2\\times 10^{12}"},
      {"1.5", "1.5"},                    {"DE5 = x2E3", "DE5 = x2E3"}, {"E5", "E5"},
      {"-7.25E-10+1", "-7.25\\times 10^{-10}+1"},
  };
  for (const TCase& c : mode0) EXPECT_EQ(LatexENotation(c.Input, 0), c.Expected) << c.Input;
  // Mode 1 keeps the E but puts it in an \mbox with the shortened exponent, the form the report's
  // table cells use.
  const TCase mode1[] = {{"1.5E-03", "1.5\\mbox{E-3}"}, {"1.2E-05", "1.2\\mbox{E-5}"}, {"2E+05", "2\\mbox{E5}"}};
  for (const TCase& c : mode1) EXPECT_EQ(LatexENotation(c.Input, 1), c.Expected) << c.Input;
}

TEST(LatexText, GreekNamesNeedDelimitersAndKeepTheirCase) {
  // Only a name in capitals gives the capital letter, so "Delta" becomes \delta. "alphabet" stays
  // whole although it starts with a Greek name, and "zeta" is not split at "eta". "DELTAT" does
  // split, and is braced when more follows it.
  const TCase math[] = {
      {"Delta_T", "{\\delta }_T"}, {"DELTA_T", "{\\Delta }_T"}, {"DELTAT", "\\Delta T"},
      {"DELTAxy", "\\Delta xy"},   {"DELTAT=5", "{\\Delta T}=5"}, {"alphabet", "alphabet"},
      {"alpha+beta", "\\alpha+\\beta"}, {"OMEGA*PI", "\\Omega*\\pi"}, {"JTHETA", "\\vartheta"},
      {"theta_1", "\\theta_1"},     {"GAMMA_(x)", "\\Gamma(x)"},  {"zeta", "\\zeta"},
  };
  for (const TCase& c : math) EXPECT_EQ(LatexGreekNames(c.Input, true), c.Expected) << c.Input;
  EXPECT_EQ(LatexGreekNames("the mu of it", false), "the $\\mu$ of it");
}

TEST(LatexText, ScriptsDecorationsSubscriptsAndIndices) {
  EXPECT_EQ(LatexScripts("x^2", '^', true), "x^{2}");
  // The brackets only mark how far the exponent reaches, so they are dropped, and "*y" stays on
  // the base line.
  EXPECT_EQ(LatexScripts("x^(a+b)*y", '^', true), "x^{a+b}*y");
  EXPECT_EQ(LatexScripts("x^-2", '^', true), "x^{-2}");
  EXPECT_EQ(LatexScripts("x|star", '|', true), "x^{star}");
  // The superscript ends at the underscore, which is left in place for LatexSubscripts to handle.
  EXPECT_EQ(LatexScripts("T|o_1", '|', true), "T^{o}_1");
  EXPECT_EQ(LatexScripts("m^2", '^', false), "m$^{2}$");
  EXPECT_EQ(LatexDecoration("m_dot_in", "_dot", "\\dot", true), "\\dot{m}_in");
  // The mark counts only at the end of a name or before another underscore, so "_dot" inside
  // "_dotted" is left alone.
  EXPECT_EQ(LatexDecoration("x_dotted", "_dot", "\\dot", true), "x_dotted");
  EXPECT_EQ(LatexDecoration("v_bar", "_bar", "\\bar", false), "$\\bar{v}$");
  // Subscript parts are joined by a one-character placeholder, not by the final separator. The
  // full conversion of "T_1_2" further down ends as T_{1,2}.
  const std::string sep(1, PlaceSeparator);
  EXPECT_EQ(LatexSubscripts("T_1_2", true), "T_{1" + sep + "2}");
  EXPECT_EQ(LatexSubscripts("T_in+x", true), "T_{in}+x");
  EXPECT_EQ(LatexSubscripts("T_a[2]", true), "T_{a" + sep + "2}");
  EXPECT_EQ(LatexSubscripts("x_infinity", true), "x_{" + std::string(1, PlaceInfinity) + "}");
  EXPECT_EQ(LatexSubscripts("see T_in here", false), "see T$_{in}$ here");
  EXPECT_EQ(LatexArrayIndices("A[3]+B[i,j]"), "A_{3}+B_{i,j}");
  // Quoted text is a string, so its brackets are not array indices.
  EXPECT_EQ(LatexArrayIndices("'a[1]'"), "'a[1]'");
}

// A base takes one superscript and one subscript: a second one groups the base with what it carries, a
// power of a power in brackets (as it is computed), any other base in braces ("\x14" opens a name's mark).
TEST(LatexText, ASecondScriptGroupsItsBase) {
  // A prime is itself a superscript in TeX, so "x^{2}'" needs braces while "x'^{2}" does not. The
  // rule also works inside an exponent, and a base with one script of each kind, or a \sum with
  // its limits, passes unchanged.
  const TCase math[] = {
      {"a^{b}^{c}", "\\left(a^{b}\\right)^{c}"},
      {"\\alpha\x14{*}^{2}", "{\\alpha^{*}}^{2}"},
      {"\\V{ab} \x14{*}^{2}", "{\\V{ab} ^{*}}^{2}"},
      {"\\V{ab} ^{2}^{3}", "\\left(\\V{ab} ^{2}\\right)^{3}"},
      {"\\dot {x}\x14{*}^{2}", "{\\dot {x}^{*}{}}^{2}"},
      {"x_{1}\x14{*}_{2}", "{x_{1}^{*}}_{2}"},
      {"x'^{2}", "x'^{2}"},
      {"x'^{2}^{3}", "\\left(x'^{2}\\right)^{3}"},
      {"x^{2}'", "{x^{2}}'"},
      {" \\left( a \\right) ^{2}^{3}", " \\left(\\left( a \\right) ^{2}\\right)^{3}"},
      {"(a)^{b}^{c}", "\\left((a)^{b}\\right)^{c}"},
      {"12^{b}^{c}", "\\left(12^{b}\\right)^{c}"},
      {"x^{a^{b}^{c}}", "x^{\\left(a^{b}\\right)^{c}}"},
      {"\\sum \\limits_{i=1}^{N} x_{i}", "\\sum \\limits_{i=1}^{N} x_{i}"},
      {"\\int_{0}^{1} f", "\\int_{0}^{1} f"},
      {"\\frac {a}{b}^{2}", "\\frac {a}{b}^{2}"},
      {"T_{1,2}^{3}", "T_{1,2}^{3}"},
  };
  for (const TCase& c : math) EXPECT_EQ(LatexGroupScripts(c.Input), c.Expected) << c.Input;
  // In running text, math pieces that touch are one piece (two "$" in a row would open a display).
  const TCase text[] = {
      {"T$_{in}$$^{2}$ and x$^{2}$$^{3}$", "T$_{in}^{2}$ and x${^{2}}^{3}$"},
      {"a \\$$x$ b", "a \\$$x$ b"},
      {"$\\alpha$$\\rightarrow$T", "$\\alpha\\rightarrow$T"},
  };
  // In "x$^{2}$$^{3}$" the x lies outside the math, so only the first script can be grouped:
  // x${^{2}}^{3}$. An escaped dollar does not open a math piece.
  for (const TCase& c : text) EXPECT_EQ(LatexTextScripts(c.Input), c.Expected) << c.Input;
  // A mark or a subscript inside the math piece of a power in running text opens no piece of its own.
  EXPECT_EQ(LatexScripts("a$^{b|c}$", '|', false), "a$^{b^{c}}$");
  EXPECT_EQ(LatexScripts("a$^{b}$ c|d", '|', false), "a$^{b}$ c$^{d}$");
  EXPECT_EQ(LatexSubscripts("T$^{2_1}$ and x_a", false), "T$^{2_{1}}$ and x$_{a}$");
  EXPECT_EQ(LatexDecoration("y$^{x_dot}$ and m_dot", "_dot", "\\dot", false), "y$^{\\dot{x}}$ and $\\dot{m}$");
  // A mark is written as text writes it outside the math pieces and as math writes it inside.
  EXPECT_EQ(LatexReplaceMark("a<b $^{c<d}$ \\$<", "<", "$<$", "<"), "a$<$b $^{c<d}$ \\$$<$");
  // The third argument is the form for running text and the fourth the form for math, so the "~"
  // inside the subscript becomes \sim and the two outside become \~{}.
  EXPECT_EQ(LatexReplaceMark("~$_{1~}$~", "~", "\\~{}", "\\sim "), "\\~{}$_{1\\sim }$\\~{}");
}

TEST(LatexText, MultiLetterNamesAreSetInItalicTextOutsideGroups) {
  // Names of two or more letters are wrapped and followed by a space; single letters stay as they
  // are. Subscripts and the arguments of \sin and \SC are left alone, and of the two \frac
  // arguments only the first is converted.
  const TCase cases[] = {
      {"bc+x", "\\V{bc} +x"},
      {"\\frac {a+bc}{ x }", "\\frac {a+\\V{bc} }{ x }"},
      {"\\frac {x}{ a+bc }", "\\frac {x}{ a+bc }"},
      {"T_{in}", "T_{in}"},
      {"\\sin{(ab)}", "\\sin{(ab)}"},
      {"\\SC{text} ab", "\\SC{text} \\V{ab} "},
  };
  for (const TCase& c : cases) EXPECT_EQ(LatexMultiLetterNames(c.Input), c.Expected) << c.Input;
}

TEST(LatexText, VariableNamesOfTheSolution) {
  // The joined subscript "T_1_2" is written with this program-wide character, so the expected
  // T_{1,2} depends on setting it first.
  ArgumentSeparator = ',';
  const TCase cases[] = {
      {"x", "x"},
      {"m_dot_in", "\\dot{m}_{in}"},
      {"x|star", "x^{*}"},
      {"h|plus", "h^{+}"},
      {"T_1_2", "T_{1,2}"},
      {"Delta", "\\delta "},
      {"alpha_2", "\\alpha_{2}"},
      {"Velocity", "\\V{Velocity} "},
      {"A[3]", "A[3]"},
      {"x_infinity", "x_{\\infty}"},
      {"\xE5r", "\\V{\\mbox{\\aa}r} "},
      {"\xE9", "\\V{\xE9} "},
      {"T_\xE9t\xE9", "T_{\\mbox{\xE9t\xE9}}"},
  };
  // The hex escapes are single bytes beyond ASCII. A C++ hex escape takes in every hex digit that
  // follows, so a new case with a letter from a to f straight after one needs the string split in
  // two.
  for (const TCase& c : cases) EXPECT_EQ(LatexVariableName(c.Input), c.Expected) << c.Input;
}

TEST(LatexText, SpecialCharactersAreEscapedOnce) {
  // Escaping takes two passes, true and then false, and the second must not touch the backslashes
  // added by the first: each character ends up with exactly one.
  EXPECT_EQ(LatexEscapeSpecials(LatexEscapeSpecials("a$b%c#d&e{f}", true), false), "a\\$b\\%c\\#d\\&e\\{f\\}");
  // A final ampersand is the continuation mark of an equation line.
  EXPECT_EQ(LatexEscapeSpecials(LatexEscapeSpecials("x=1&", true), false), "x=1&");
  // With the third argument false, a final ampersand is an ordinary character and is escaped like
  // the others.
  EXPECT_EQ(LatexEscapeSpecials(LatexEscapeSpecials("x=1&", true, false), false), "x=1\\&");
  // \~ and \^ are accent commands in LaTeX, so the empty braces keep them from landing on the next
  // letter.
  EXPECT_EQ(LatexPlainText("# $ % & ~ _ ^ \\ { }"),
            "\\# \\$ \\% \\& \\~{} \\_ \\^{} $\\backslash$ \\{ \\}");
  EXPECT_EQ(LatexTitleText("Table of T_in & more"), "Table of T{$_{in}$} \\& more");
  EXPECT_EQ(LatexUnitsText("kJ/kg-K"), "kJ/kg \\mbox{-} K");
  // Unlike LatexScripts, the units conversion keeps the brackets of an exponent.
  EXPECT_EQ(LatexUnitsText("m^(2)"), "m^{(2)}");
}

}  // namespace
}  // namespace qor::report
