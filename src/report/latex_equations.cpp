/*
 * Translates an equations text into the LaTeX of the report's Equations section. A writer walks
 * the text character by character, gathers one statement with its comments, and writes the
 * statement as an equation and a separate comment as running text. The mathematics of a statement
 * goes through a fixed chain of text rewrites whose order matters, because later steps search for
 * the exact forms that earlier ones leave, such as " \left(". One-character marks stand in for
 * braces, slashes, brackets and string constants so that steps in between do not take them for the
 * statement's own characters. Keyword depths carry over from statement to statement and set the
 * indentation.
 */
#include "report/latex_equations.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/external_routines.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/substance_table.h"
#include "core/text_helpers.h"
#include "core/unit_expressions.h"
#include "report/latex_text.h"

namespace qor::report {
namespace {

// The cast to unsigned char keeps characters above 127 inside the range that std::toupper accepts.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool In(char c, const std::string& set) { return set.find(c) != std::string::npos; }
bool IsDelimiter(char c) { return In(c, DelimiterChars); }
std::string LowerText(std::string s) {
  for (char& c : s) c = Lower(c);
  return s;
}
// "SUM" becomes "Sum"; an empty name stays empty.
std::string Capitalized(const std::string& s) {
  std::string out = LowerText(s);
  if (!out.empty()) out[0] = Upper(out[0]);
  return out;
}

// An empty word counts as not found; otherwise it would match at every position and the callers'
// search loops could not move on sensibly. A start past the end also gives npos, as the loop
// condition fails at once.
std::size_t FindNoCase(const std::string& text, const std::string& word, std::size_t from) {
  if (word.empty()) return std::string::npos;
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && Upper(text[i + k]) == Upper(word[k])) ++k;
    if (k == word.size()) return i;
  }
  return std::string::npos;
}

bool StartsNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Upper(text[i]) != Upper(word[i])) return false;
  return true;
}

// The position of the parenthesis matching the "(" at open, or npos.
std::size_t MatchingParen(const std::string& s, std::size_t open) {
  // For "(a(b)c)" from position 0 the depth runs 1, 2, 1, 0, and the result is 6.
  int d = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    if (s[i] == '(') ++d;
    if (s[i] == ')' && --d == 0) return i;
  }
  return std::string::npos;
}

// The first position at or after from of c outside parentheses and braces (npos when none).
std::size_t FindOutside(const std::string& s, char c, std::size_t from) {
  int d = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    const char x = s[i];
    // The comparison comes before the depth changes, so the character looked for may itself be a
    // bracket. A closing bracket without an opening one leaves the depth at 0, so a search begun
    // inside a call runs on past that call's end; callers must compare the result with the call's
    // closing position.
    if (d == 0 && x == c) return i;
    if (x == '(' || x == '{' || x == '[' || x == PlaceOpenBrace) ++d;
    if ((x == ')' || x == '}' || x == ']' || x == PlaceCloseBrace) && d > 0) --d;
  }
  return std::string::npos;
}

// Removes the outer pair only when the two belong together: "(a+b)" gives "a+b", but "(a)+(b)"
// stays, because its first parenthesis closes at position 2 and not at the end.
std::string StripOuterParens(const std::string& run) {
  if (run.size() < 2 || run.front() != '(' || run.back() != ')') return run;
  return MatchingParen(run, 0) == run.size() - 1 ? run.substr(1, run.size() - 2) : run;
}

// The bracket mark opens a level that a plain "]" closes, as in the unit brackets LatexConvert
// writes. That is why IsClose has no mark of its own.
bool IsOpen(char c) { return c == '(' || c == '[' || c == '{' || c == PlaceOpenBracket; }
bool IsClose(char c) { return c == ')' || c == ']' || c == '}'; }

// The comparison is exact, so the caller must pass the name in upper case.
bool IsGreekName(const std::string& upper) {
  static const char* names[] = {"ALPHA", "BETA",  "CHI",   "DELTA", "EPSILON", "PHI",   "GAMMA", "ETA", "IOTA",
                                "JTHETA", "KAPPA", "LAMBDA", "MU",   "NU",      "PI",    "THETA", "RHO", "SIGMA",
                                "TAU",   "UPSILON", "OMEGA", "XI",   "PSI",     "ZETA"};
  for (const char* n : names)
    if (upper == n) return true;
  return false;
}

}  // namespace

// Replaces each two-argument CONVERT call by a bracketed conversion factor followed by a fraction
// of units, with the target unit on top and the source unit below. The factor itself comes from
// ConvertUnits. Calls that do not have this form stay as they are.
std::string LatexConvert(const std::string& text) {
  std::string s;
  // CONVERTTEMP is set aside so that the search below does not find it.
  for (std::size_t i = 0; i < text.size();) {
    if (StartsNoCase(std::string_view(text).substr(i), "CONVERTTEMP")) {
      s += PlaceSkip;
      i += 11;
    } else {
      s += text[i++];
    }
  }
  std::size_t from = 0;
  while (true) {
    const std::size_t p = FindNoCase(s, "CONVERT", from);
    if (p == std::string::npos) break;
    std::size_t q = p + 7;
    // Only a whole word counts: a letter directly before or after rules the match out. The search
    // then resumes one character further, so a rejected match cannot be found again.
    if (q >= s.size() || !IsDelimiter(s[q]) || (p > 0 && !IsDelimiter(s[p - 1]) && s[p - 1] != PlaceOpenBrace)) {
      from = p + 1;
      continue;
    }
    while (q < s.size() && s[q] == ' ') s.erase(q, 1);
    if (q >= s.size() || s[q] != '(') {
      from = p + 1;
      continue;
    }
    const std::size_t close = MatchingParen(s, q);
    if (close == std::string::npos) break;
    const std::size_t separator = FindOutside(s, ArgumentSeparator, q + 1);
    // FindOutside may run past the closing parenthesis and return a separator of the surrounding
    // call. Such a position means that this call has one argument.
    if (separator == std::string::npos || separator > close) {
      from = p + 1;
      continue;
    }
    // An argument that consists of a mark alone is turned back into the "$" or "%" it stands for
    // before the unit lookup sees it. The comparison is made before the blanks are trimmed, so a
    // mark with a blank beside it is not recognised.
    auto argument = [](std::string a) {
      if (a == std::string(1, PlaceDollar)) a = "$";
      if (a == std::string(1, static_cast<char>(PlaceDollar + 1))) a = "%";
      return std::string(TrimLeadingBlanks(a));
    };
    const std::string fromUnits = argument(s.substr(q + 1, separator - q - 1));
    const std::string toUnits = argument(s.substr(separator + 1, close - separator - 1));
    // ErrorNumber is the way ConvertUnits reports failure, so it is cleared first to make the test
    // below speak for this conversion alone. It is cleared again afterwards: units that cannot be
    // converted show up as "?" in the report and leave no error behind.
    ErrorNumber = 0;
    Extended factor = 1;
    std::string factorText;
    ConvertUnits(fromUnits.empty() ? "1" : fromUnits, toUnits.empty() ? "1" : toUnits, factor, factorText);
    if (ErrorNumber != 0) {
      factorText = "?";
    } else {
      // Rewrites the exponent as a power of ten without sign padding: "2.5E-05" becomes "2.5\times
      // 10^(-5)", "1E+03" becomes "1\times 10^(3)", and "4E+00" is reduced to "4". One leading
      // zero is dropped, not several.
      const std::size_t e = factorText.find_first_of("Ee");
      if (e != std::string::npos) {
        std::string exponent = factorText.substr(e + 1);
        if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
        if (exponent.rfind("-0", 0) == 0 && exponent.size() > 2) exponent.erase(1, 1);
        if (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
        const std::string mantissa = factorText.substr(0, e);
        // The power keeps plain "^(" and ")" because the script step of LatexStatementMath, which
        // runs next but one, expects typed input of that form.
        factorText = exponent == "0" || exponent.empty() ? mantissa : mantissa + "\\times 10^(" + exponent + ")";
      }
      factorText += "\\ ";
    }
    ErrorNumber = 0;
    // Slashes inside units are hidden behind a mark, or LatexFractions would take the one in
    // "kJ/kg" for a division and split the unit bracket.
    const std::string slash(1, PlaceSlash);
    const std::string to = ReplaceAll(toUnits.empty() ? "1" : toUnits, "/", slash);
    const std::string fromText = ReplaceAll(fromUnits, "/", slash);
    // Without a source unit there is no fraction to write, so the bracket holds the factor and the
    // target unit.
    std::string replacement = fromUnits.empty()
                                  ? " \\left" + std::string(1, PlaceOpenBracket) + factorText + to + " \\right]"
                                  : " \\left" + std::string(1, PlaceOpenBracket) + factorText + "\\frac {" + to +
                                        "}{" + fromText + "}\\right]";
    if (p > 0 || close + 1 < s.size()) replacement = ReplaceAll(replacement, "-", " \\mbox{-} ");
    s = s.substr(0, p) + replacement + s.substr(close + 1);
    // Continuing behind the replacement keeps the search out of the text just written.
    from = p + replacement.size();
  }
  // The name comes back as "ConvertTemp", whatever mixture of case the statement used.
  return ReplaceAll(s, std::string(1, PlaceSkip), "ConvertTemp");
}

// Handles the slashes from left to right. For each one the numerator is found by scanning
// backwards and the denominator by scanning forwards, both stopping at an operand delimiter or an
// unmatched bracket at depth 0. "(x+y)/z" becomes "\frac {x+y}{ z }"; the parentheses go because
// the fraction already groups its parts.
std::string LatexFractions(const std::string& text) {
  std::string s = text;
  std::size_t from = 0;
  while (true) {
    const std::size_t slash = s.find('/', from);
    if (slash == std::string::npos) break;
    // The numerator, backwards from the slash.
    std::size_t b = slash;
    int depth = 0;
    while (b > 0) {
      const char c = s[b - 1];
      if (IsClose(c)) {
        ++depth;
      } else if (IsOpen(c)) {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && c != '^' && In(c, OperandDelimiters())) {
        // A delimiter directly before the slash does not stop the scan, which would leave the
        // numerator empty.
        if (b != slash) break;
      }
      --b;
    }
    // A fraction written before (a/b/c, left to right) is the numerator whole: its \frac goes with its
    // two groups.
    if (b < slash && s[b] == '{') {
      // With b on the first brace of "\frac {a}{ b }", k steps back over the blank and then
      // compares the five characters of "\frac".
      std::size_t k = b;
      while (k > 0 && s[k - 1] == ' ') --k;
      if (k >= 5 && s.compare(k - 5, 5, "\\frac") == 0) b = k - 5;
    }
    // The denominator, forwards.
    std::size_t e = slash + 1;
    depth = 0;
    // A DELTA name that ends the text is written "\Delta T", without braces: its blank does not end it.
    if (s.compare(e, 7, "\\Delta ") == 0 || s.compare(e, 7, "\\delta ") == 0) e = s.size();
    while (e < s.size()) {
      const char c = s[e];
      if (IsOpen(c)) {
        ++depth;
      } else if (IsClose(c)) {
        if (depth == 0) break;
        --depth;
      } else if (depth == 0 && c != '^' && In(c, OperandDelimiters())) {
        break;
      }
      ++e;
    }
    std::string numerator = StripOuterParens(s.substr(b, slash - b));
    std::string denominator = StripOuterParens(s.substr(slash + 1, e - slash - 1));
    auto simple = [](const std::string& run) {
      for (char c : run)
        if (IsDelimiter(c)) return false;
      return true;
    };
    // A run without delimiters gets \V{...} when it has at least two characters, does not start
    // with a digit and holds no script, bar or command. "m" and "25" therefore stay bare, while
    // "ab" becomes "\V{ab}".
    auto wrap = [&](const std::string& run) {
      if (simple(run) && run.size() >= 2 && run.find_first_of("_|\\") == std::string::npos &&
          std::isdigit(static_cast<unsigned char>(run[0])) == 0)
        return "\\V{" + run + "}";
      return run;
    };
    // Two plain operands stay on one line: "ab/cd" becomes "\V{ab}", the slash mark and "\V{cd}".
    // The mark instead of "/" keeps later steps from treating it as a new division. Both tests
    // must come before wrap, which adds braces and a backslash.
    const bool inline_ = simple(numerator) && simple(denominator);
    numerator = wrap(numerator);
    denominator = wrap(denominator);
    const std::string written = inline_ ? numerator + PlaceSlash + denominator
                                        : "\\frac {" + numerator + "}{ " + denominator + " }";
    s = s.substr(0, b) + written + s.substr(e);
    // The next search starts behind the fraction, whose text can then serve as the numerator of a
    // following slash.
    from = b + written.size();
  }
  return s;
}

// Rewrites calls of one function: the name is replaced by its LaTeX form and the parenthesised
// argument is enclosed in brace marks, so "sin(x)" becomes "\sin", an open mark, "(x)" and a close
// mark. A name already rewritten is followed by the open mark and not by "(", so running the step
// again does not change it twice.
std::string LatexFunctionName(const std::string& text, const std::string& name, const std::string& latex) {
  std::string s = text;
  std::size_t from = 0;
  // Rejected matches count too, so at most 26 occurrences of the name are looked at in one
  // statement.
  for (int count = 0; count < 26; ++count) {
    const std::size_t p = FindNoCase(s, name, from);
    if (p == std::string::npos) break;
    std::size_t q = p + name.size();
    if (q >= s.size()) break;
    // The character before must be a delimiter or a brace mark. This keeps "sin" from matching
    // inside "arcsin".
    const bool before = p == 0 || IsDelimiter(s[p - 1]) || s[p - 1] == PlaceOpenBrace || s[p - 1] == PlaceCloseBrace;
    while (q < s.size() && s[q] == ' ') ++q;
    if (!before || q >= s.size() || s[q] != '(') {
      from = p + 1;
      continue;
    }
    const std::size_t close = MatchingParen(s, q);
    std::string rewritten = s.substr(0, p) + latex + s.substr(p + name.size(), q - p - name.size()) + PlaceOpenBrace;
    if (close == std::string::npos) {
      rewritten += s.substr(q);
    } else {
      rewritten += s.substr(q, close - q + 1) + PlaceCloseBrace + s.substr(close + 1);
    }
    s = rewritten;
    // Going on right behind the new name, and not behind the whole call, lets nested calls such as
    // "sin(sin(x))" be rewritten as well.
    from = p + latex.size();
  }
  return s;
}

// Turns the call into postfix notation. "factorial(n)" becomes "n!", while an argument with an
// operator keeps its parentheses: "factorial(n+1)" becomes "(n+1)!", since "n+1!" would mean
// something else.
std::string LatexFactorial(const std::string& text) {
  std::string s = text;
  std::size_t from = 0;
  for (int count = 0; count < 11; ++count) {
    const std::size_t p = FindNoCase(s, "FACTORIAL", from);
    if (p == std::string::npos) break;
    std::size_t q = p + 9;
    while (q < s.size() && s[q] == ' ') ++q;
    if ((p > 0 && !IsDelimiter(s[p - 1]) && s[p - 1] != PlaceOpenBrace) || q >= s.size() || s[q] != '(') {
      from = p + 1;
      continue;
    }
    const std::size_t close = MatchingParen(s, q);
    if (close == std::string::npos) break;
    const std::string inner = s.substr(q + 1, close - q - 1);
    const std::string argument =
        inner.find_first_of("+-*/^") != std::string::npos ? "(" + inner + ")" : inner;
    s = s.substr(0, p) + argument + "!" + s.substr(close + 1);
    from = p + argument.size() + 1;
  }
  return s;
}

// Applies LatexFunctionName for the fixed mathematical names first, then for the function table,
// the loaded routines and the external functions. The first group maps to LaTeX's own commands or
// commands of that style, the others mostly to \F{...}. It must run while parentheses are still
// plain "(".
std::string LatexFunctionNames(const std::string& text) {
  static const std::pair<const char*, const char*> fixed[] = {
      {"sqrt", "\\sqrt"},       {"ln", "\\ln"},           {"log10", "\\log"},       {"sin", "\\sin"},
      {"cos", "\\cos"},         {"tan", "\\tan"},         {"sinh", "\\sinh"},       {"cosh", "\\cosh"},
      {"tanh", "\\tanh"},       {"min", "\\min"},         {"max", "\\max"},         {"arcsin", "\\arcsin"},
      {"arccos", "\\arccos"},   {"arctan", "\\arctan"},   {"arcsinh", "\\arcsinh"}, {"arccosh", "\\arccosh"},
      {"arctanh", "\\arctanh"}, {"exp", "\\exp"}};
  std::string s = text;
  for (const auto& [name, latex] : fixed) s = LatexFunctionName(s, name, latex);
  for (std::size_t f = 1; f < FunctionTable.size(); ++f) {
    const TFunctionInfo& entry = FunctionTable[f];
    if (entry.Name.empty()) continue;
    if (entry.FormatClass == 2) {
      s = LatexFunctionName(s, entry.Name, "\\F{" + Capitalized(entry.Name) + "}");
    } else if (entry.FormatClass == 4) {
      // This class is written as a symbol with a subscript, made from the two characters after the
      // underscore: a name "X_AB" would give "A_B ". The length test guarantees that both
      // characters exist.
      const std::size_t u = entry.Name.find('_');
      if (u != std::string::npos && u + 2 < entry.Name.size()) {
        const std::string tail = entry.Name.substr(u + 1);
        s = LatexFunctionName(s, entry.Name, std::string(1, tail[0]) + "_" + tail[1] + " ");
      }
    }
  }
  bool factorial = false;
  for (std::int32_t r = 1; r <= RoutineCount && r <= MaxRoutines; ++r) {
    const auto& routine = RoutineTable[static_cast<std::size_t>(r)];
    if (!routine) continue;
    const std::string upper = UpperAscii(routine->Name);
    if (upper == "FACTORIAL") {
      // FACTORIAL takes a "!" in place of a macro, so it is just noted here and rewritten after
      // the loop, when the calls inside its argument already have their final names.
      factorial = true;
      continue;
    }
    // Greek names and names with a subscript or bar are left to the steps that format those;
    // wrapping them in \F{...} would hide them in a function name.
    if (IsGreekName(upper) || routine->Name.find_first_of("_|") != std::string::npos) continue;
    s = LatexFunctionName(s, routine->Name, "\\F{" + routine->Name + "}");
  }
  if (factorial) s = LatexFactorial(s);
  for (const auto& function : ExternalFunctions) {
    if (!function) continue;
    // An external function is looked for by the part before its first underscore. A name that
    // begins with an underscore becomes empty and is passed over.
    std::string name = function->Name;
    const std::size_t u = name.find('_');
    if (u != std::string::npos) name.resize(u);
    if (!name.empty()) s = LatexFunctionName(s, name, "\\F{" + Capitalized(name) + "}");
  }
  return s;
}

namespace {

// One keyword: its first occurrence, formatted when it stands as a word. Returns whether it was found.
bool LatexKeyword(std::string& s, const std::string& keyword) {
  const std::size_t p = FindNoCase(s, keyword, 0);
  if (p == std::string::npos) return false;
  const std::size_t e = p + keyword.size();
  // The search ignores case, so it also finds a keyword that is already formatted, as in
  // "\K{then}". The brace before it gives that away, and the keyword is neither wrapped nor
  // counted twice.
  if (p > 0 && (!IsDelimiter(s[p - 1]) || s[p - 1] == '{')) return false;
  if (e < s.size() && !IsDelimiter(s[e])) return false;
  // \KS is used when a blank occurs anywhere before the keyword, \K when none does.
  const bool blankBefore = s.substr(0, p).find(' ') != std::string::npos;
  const std::string written = (blankBefore ? "\\KS{" : "\\K{") + LowerText(keyword) + "}";
  s = s.substr(0, p) + written + s.substr(e);
  if (keyword == "UNTIL" && s.rfind("\\K{until}", 0) == 0) {
    s = ReplaceAll(ReplaceAll(s, "<", " <"), ">", " >");
  }
  if (keyword == "THEN" || keyword == "ELSE") {
    // THEN or ELSE proves that a leading IF is a keyword. Both a plain "IF " and an "\F{If}" left
    // by the function step end up as "\K{If}", and the comparison signs of the condition get a
    // blank before them.
    if (StartsNoCase(s, "IF ")) s = "\\F{If}" + s.substr(2);
    if (s.rfind("\\F{If}", 0) == 0) {
      s = "\\K" + s.substr(2);
      s = ReplaceAll(ReplaceAll(s, "<", " <"), ">", " >");
    }
  }
  return true;
}

// Whether the formatted keyword ends the statement (blanks aside).
bool EndsWith(const std::string& s, const std::string& formatted) {
  std::string t(TrimTrailingBlanks(s));
  return t.size() >= formatted.size() && t.compare(t.size() - formatted.size(), formatted.size(), formatted) == 0;
}

}  // namespace

// Formats the keywords of one statement and updates the block depths. The new depths apply to the
// following statements, because WriteIndent has already used the old ones for this statement. IF,
// ELSE and REPEAT levels are tracked just inside a FUNCTION or PROCEDURE, so those two keywords
// are looked at first.
std::string LatexStatementKeywords(const std::string& text, TKeywordState& st) {
  std::string s(TrimLeadingBlanks(text));
  LatexKeyword(s, "CALL");
  LatexKeyword(s, "MODULE");
  if (LatexKeyword(s, "PROCEDURE")) st.InRoutine = true;
  if (LatexKeyword(s, "FUNCTION")) st.InRoutine = true;
  // Refers to the flag of the current nesting level, which is true while that level is in its ELSE
  // branch. The level is the sum of both depths, and levels beyond 12 share the last flag.
  auto mark = [&]() -> bool& {
    const std::int32_t k = std::clamp(st.IfDepth + st.ElseDepth, 0, 12);
    return st.ElseMarks[static_cast<std::size_t>(k)];
  };
  if (st.InRoutine) {
    if (LatexKeyword(s, "REPEAT")) ++st.RepeatDepth;
    if (st.RepeatDepth > 0 && LatexKeyword(s, "UNTIL")) --st.RepeatDepth;
    // A THEN that ends the statement opens a block; "IF a THEN b" on one line does not. The depth
    // is raised first so that mark() refers to the new level, whose flag may still be set from an
    // earlier block.
    if (LatexKeyword(s, "THEN") && (EndsWith(s, "{then}"))) {
      ++st.IfDepth;
      mark() = false;
    }
    if (LatexKeyword(s, "ELSE") && EndsWith(s, "{else}") && s.find("{else}") + 6 >= TrimTrailingBlanks(s).size()) {
      const bool alone = s == "\\K{else}";
      if (alone) {
        // The level moves from the IF count to the ELSE count. With depths 1 and 0 it becomes 0
        // and 1: the sum stays 1, so the flag set here is the one ENDIF will read.
        mark() = true;
        st.IfDepth = std::max(0, st.IfDepth - 1);
        ++st.ElseDepth;
      }
    }
    if (LatexKeyword(s, "ENDIF")) {
      // The flag tells which of the two counts holds the level that ENDIF closes.
      if (mark()) {
        st.ElseDepth = std::max(0, st.ElseDepth - 1);
      } else {
        st.IfDepth = std::max(0, st.IfDepth - 1);
      }
    }
  }
  if (LatexKeyword(s, "DUPLICATE")) ++st.DuplicateDepth;
  if (LatexKeyword(s, "END")) {
    // An END closes an open DUPLICATE first. Without one it ends the routine, and all depths and
    // flags are reset so that an unbalanced block cannot shift the indentation of later
    // statements.
    if (st.DuplicateDepth == 0) {
      st.IfDepth = st.ElseDepth = st.RepeatDepth = 0;
      st.ElseMarks.fill(false);
      if (st.InRoutine) {
        // WriteEquation reads this flag before the next item and puts vertical space there.
        st.EndOfRoutine = true;
        st.InRoutine = false;
      }
    } else {
      --st.DuplicateDepth;
    }
  }
  return s;
}

// Turns each property function name into its own macro, in lower case and without the first
// underscore, and sets the first argument, the substance, in \F{...}. It relies on the " \left("
// that LatexStatementMath has put in place of "(".
std::string LatexPropertyFunctions(const std::string& text) {
  std::string s = text;
  for (std::size_t f = 1; f < PropertyFunctionTable.size(); ++f) {
    const std::string name = PropertyFunctionTable[f].Name;
    if (name.empty()) continue;
    std::string macro = name;
    const std::size_t u = macro.find('_');
    if (u != std::string::npos) macro.erase(u, 1);
    macro = "\\" + LowerText(macro);
    std::size_t from = 0;
    for (int count = 0; count < 26; ++count) {
      const std::size_t p = FindNoCase(s, name, from);
      if (p == std::string::npos) break;
      const std::size_t e = p + name.size();
      // A blank and a backslash must follow the name, which is how a call looks once its
      // parenthesis has become " \left(".
      if (s.compare(e, 2, " \\") != 0 || (p > 0 && !IsDelimiter(s[p - 1]) && s[p - 1] != PlaceOpenBrace)) {
        from = p + 1;
        continue;
      }
      s = s.substr(0, p) + macro + s.substr(e);
      std::size_t open = s.find('(', p + macro.size());
      if (open != std::string::npos) {
        // The parenthesis step leaves a blank after "("; it is removed so that the substance name
        // starts right behind.
        if (open + 1 < s.size() && s[open + 1] == ' ') s.erase(open + 1, 1);
        std::size_t end = open + 1;
        // The name ends at the separator, a closing parenthesis, a "$" mark, a command or an
        // underscore. What follows it, such as the mark of a string variable, stays outside
        // \F{...}.
        while (end < s.size() && s[end] != ArgumentSeparator && s[end] != PlaceDollar && s[end] != ')' &&
               s[end] != '\\' && s[end] != '_')
          ++end;
        if (end > open + 1) {
          const std::string substance = "\\F{" + s.substr(open + 1, end - open - 1) + "}";
          s = s.substr(0, open + 1) + substance + s.substr(end);
        }
      }
      from = p + macro.size();
    }
  }
  return s;
}

namespace {

// A power written after an integral is the integral's (not its differential's): it is bracketed.
bool PowerFollows(const std::string& s, std::size_t from) {
  const std::size_t next = s.find_first_not_of(' ', from);
  return next != std::string::npos && s[next] == '^';
}

}  // namespace

// Writes one INTEGRAL call as an integral sign and reports through found whether it did. When the
// text holds a second call, that one is rewritten first, so the caller runs the step again to
// reach the outer integral.
std::string LatexIntegral(const std::string& text, bool& found) {
  found = false;
  const std::string separator(1, ArgumentSeparator);
  // The blanks after separators go, because the variable is read from the character directly
  // behind its separator.
  std::string s = ReplaceAll(text, separator + " ", separator);
  auto callAt = [&](std::size_t from) {
    std::size_t p = from;
    while ((p = FindNoCase(s, "INTEGRAL", p)) != std::string::npos) {
      // Asking for " \left(" right after the name excludes INTEGRALTABLE, which is dealt with at
      // the end.
      if (s.compare(p + 8, 7, " \\left(") == 0) return p;
      ++p;
    }
    return std::string::npos;
  };
  std::size_t p = callAt(0);
  if (p != std::string::npos && (p == 0 || IsDelimiter(s[p - 1]) || s[p - 1] == PlaceOpenBrace)) {
    const std::size_t next = callAt(p + 1);
    if (next != std::string::npos) p = next;
    const std::size_t open = p + 14;  // the "(" of " \left("
    std::size_t i = open + 1;
    int depth = 0;
    // The integrand reaches to the first separator outside inner parentheses, so separators of
    // calls within it do not cut it short.
    while (i < s.size() && !(depth == 0 && s[i] == ArgumentSeparator)) {
      if (s[i] == '(') ++depth;
      if (s[i] == ')') --depth;
      ++i;
    }
    if (i < s.size()) {
      const std::string integrand = std::string(TrimBlanks(s.substr(open + 1, i - open - 1)));
      std::size_t v = i + 1;
      while (v < s.size() && s[v] != ArgumentSeparator && s[v] != ')' && s[v] != ' ') ++v;
      const std::string variable = s.substr(i + 1, v - i - 1);
      const std::string differential = "d" + variable;
      // A separator after the variable means that limits follow; without one the integral is
      // indefinite.
      if (v < s.size() && s[v] == ArgumentSeparator) {
        const std::size_t lowerEnd = s.find(ArgumentSeparator, v + 1);
        const std::size_t upperEnd = lowerEnd == std::string::npos ? std::string::npos : s.find(')', lowerEnd + 1);
        if (upperEnd != std::string::npos) {
          const std::string lower = s.substr(v + 1, lowerEnd - v - 1);
          std::string upper = s.substr(lowerEnd + 1, upperEnd - lowerEnd);
          const std::size_t right = upper.find("\\right)");
          if (right != std::string::npos) upper.resize(right);
          std::size_t lastSeparator = std::string::npos;
          int d = 0;
          for (std::size_t k = 0; k < upper.size(); ++k) {
            if (upper[k] == '(' || upper[k] == '[') ++d;
            if (upper[k] == ')' || upper[k] == ']') --d;
            if (d == 0 && upper[k] == ArgumentSeparator) lastSeparator = k;
          }
          if (lastSeparator != std::string::npos) upper.resize(lastSeparator);
          std::string written = "\\int_{" + std::string(TrimBlanks(lower)) + "}^{" +
                                std::string(TrimBlanks(upper)) + "} " + integrand + "\\ " + differential;
          if (PowerFollows(s, upperEnd + 1)) written = "\\left(" + written + " \\right)";
          s = s.substr(0, p) + written + s.substr(upperEnd + 1);
          found = true;
        }
      } else {
        std::string rest = s.substr(v);
        const std::size_t r = rest.find_first_not_of(' ');
        // The seven characters of "\right)" are dropped, since their "\left(" was replaced along
        // with the name.
        if (r != std::string::npos && rest.compare(r, 7, "\\right)") == 0) rest = rest.substr(r + 7);
        std::string written = "\\int " + integrand + "\\ " + differential;
        if (PowerFollows(rest, 0)) written = "\\left(" + written + " \\right)";
        s = s.substr(0, p) + written + rest;
        found = true;
      }
    }
  }
  const std::size_t table = FindNoCase(s, "INTEGRALTABLE", 0);
  if (table != std::string::npos) s.insert(table + 13, "\\  ");
  return s;
}

// Rewrites the first SUM or PRODUCT call that has an index range as a sign with limits. The text
// searched for is exactly what LatexFunctionName and the parenthesis step leave, so changing
// either form breaks this step. A call of any other shape is returned unchanged.
std::string LatexSumProduct(const std::string& text, const std::string& word) {
  std::string s = text;
  const std::string call = "\\F{" + Capitalized(word) + "}" + PlaceOpenBrace + " \\left(";
  const std::size_t p = s.find(call);
  if (p == std::string::npos || (p > 0 && !IsDelimiter(s[p - 1]) && s[p - 1] != PlaceOpenBrace)) return s;
  const std::size_t start = p + call.size();
  const std::size_t termEnd = FindOutside(s, ArgumentSeparator, start);
  if (termEnd == std::string::npos) return s;
  const std::size_t rangeEnd = s.find(ArgumentSeparator, termEnd + 1);
  if (rangeEnd == std::string::npos) return s;
  const std::string range = s.substr(termEnd + 1, rangeEnd - termEnd - 1);
  // Without "=" the second argument is no index range such as "i=1", and the call keeps its
  // function form.
  if (range.find('=') == std::string::npos) return s;
  const std::size_t upperEnd = s.find(')', rangeEnd + 1);
  if (upperEnd == std::string::npos) return s;
  std::string upper = s.substr(rangeEnd + 1, upperEnd - rangeEnd);
  // The piece still includes the closing parenthesis; it is cut at "\right)" or, failing that, by
  // its last character.
  const std::size_t right = upper.find("\\right)");
  if (right != std::string::npos) upper.resize(right);
  else upper.pop_back();
  upper = TrimBlanks(upper);
  if (TrimBlanks(range).empty() || upper.empty()) return s;
  const std::string term = std::string(TrimBlanks(s.substr(start, termEnd - start)));
  // The open mark is written again because it was part of the text replaced; its partner still
  // stands behind the call and closes the group. "x, i=1, 5" gives "\sum \limits_{i=1}^{5} x".
  const std::string written = std::string(1, PlaceOpenBrace) + (word == "SUM" ? "\\sum" : "\\prod") +
                              " \\limits_{" + std::string(TrimBlanks(range)) + "}^{" + upper + "} " + term;
  return s.substr(0, p) + written + s.substr(upperEnd + 1);
}

// Adds a LaTeX blank after the first 51 separators; further ones are copied without it.
std::string LatexArgumentSeparators(const std::string& text) {
  std::string out;
  int count = 0;
  for (char c : text) {
    out += c;
    if (c == ArgumentSeparator && count < 51) {
      out += "\\ ";
      ++count;
    }
  }
  return out;
}

namespace {

// Marks of an angle written in degrees or radians after a number (30deg, 1.2rad), kept until the end.
constexpr char PlaceDegrees = 21;
constexpr char PlaceRadians = 22;

// A number directly followed by "deg" or "rad" (any case) that ends there: the unit becomes its mark.
std::string MarkAngleUnits(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // A digit starts a number at the beginning of the text or after a delimiter, a "<" or a
    // control character, the range the marks lie in. The digits of a name such as "x30deg" are
    // therefore no number.
    const bool numberStart = In(text[i], DigitChars) && (i == 0 || IsDelimiter(text[i - 1]) || text[i - 1] == '<' ||
                                                         static_cast<unsigned char>(text[i - 1]) < 32);
    if (!numberStart) {
      out += text[i++];
      continue;
    }
    std::size_t e = i;
    while (e < text.size() && In(text[e], DigitChars)) ++e;
    // An exponent is part of the number when a digit or sign follows the "E", so the unit in
    // "2E3rad" is looked for after the 3.
    if (e < text.size() && (text[e] == 'E' || text[e] == 'e') && e + 1 < text.size() &&
        (In(text[e + 1], DigitChars) || text[e + 1] == '-' || text[e + 1] == '+')) {
      ++e;
      if (text[e] == '-' || text[e] == '+') ++e;
      while (e < text.size() && In(text[e], DigitChars)) ++e;
    }
    out.append(text, i, e - i);
    i = e;
    // The three letters must end there: "30deg" gets a mark, "30degree" stays as it is.
    if (e + 3 <= text.size() && (e + 3 == text.size() || IsDelimiter(text[e + 3]) ||
                                 static_cast<unsigned char>(text[e + 3]) < 32)) {
      const std::string unit = LowerText(text.substr(e, 3));
      if (unit == "deg" || unit == "rad") {
        out += unit == "deg" ? PlaceDegrees : PlaceRadians;
        i = e + 3;
      }
    }
  }
  return out;
}

// A statement whose "<" and ">" compare (a routine's IF or UNTIL line); in any other statement "<" is the
// polar operator of complex numbers.
bool ConditionStatement(const std::string& statement) {
  const std::string s(TrimLeadingBlanks(statement));
  for (const std::string_view word : {std::string_view("IF"), std::string_view("UNTIL")})
    if (StartsNoCase(s, word) && (s.size() == word.size() || IsDelimiter(s[word.size()]))) return true;
  return false;
}

}  // namespace

// Runs the chain of rewrites for one statement and updates the keyword state on the way, so it
// must be called once per statement and in text order. Steps that look for plain "(" or "/" come
// before the parentheses are rewritten, those that look for " \left(" after it.
std::string LatexStatementMath(const std::string& statement, TKeywordState& state) {
  // Judged on the statement as typed, since the keyword step turns IF and UNTIL into macros.
  const bool condition = ConditionStatement(statement);
  std::string s = LatexConvert(MarkAngleUnits(statement));
  s = LatexGreekNames(s, true);
  s = LatexScripts(s, '^', true);
  s = LatexFractions(s);
  s = LatexFunctionNames(s);
  s = ReplaceAll(ReplaceAll(s, "(", " \\left( "), ")", " \\right) ");
  s = LatexDecoration(s, "_dot", "\\dot ", true);
  s = LatexDecoration(s, "_bar", "\\bar ", true);
  s = LatexDecoration(s, "_hat", "\\hat ", true);
  s = LatexStatementKeywords(s, state);
  s = LatexPropertyFunctions(s);
  s = LatexSubscripts(s, true);
  s = LatexArrayIndices(s);
  bool found = false;
  s = LatexIntegral(s, found);
  // The first run rewrites the second of two calls, so another run is needed for the first.
  if (found) s = LatexIntegral(s, found);
  s = LatexSumProduct(s, "SUM");
  s = LatexSumProduct(s, "PRODUCT");
  s = LatexArgumentSeparators(s);
  s = LatexScripts(s, '|', true, PlaceMarkScript);
  // The brace marks become real braces here, after the steps that would have counted or matched
  // them.
  s = ReplaceAll(ReplaceAll(s, std::string(1, PlaceOpenBrace), "{"), std::string(1, PlaceCloseBrace), "}");
  s = LatexENotation(s, 0);
  s = LatexEscapeSpecials(s, false);
  s = LatexMultiLetterNames(s);
  s = ReplaceAll(s, "*", "\\cdot ");
  // A backslash typed in a statement was stored as a mark by Write and is printed as a slash in
  // mathematics.
  s = ReplaceAll(s, std::string(1, PlaceBackslash), "/");
  s = ReplaceAll(s, std::string(1, PlaceSlash), "/");
  // The words become symbols after "*" has been turned into \cdot; done earlier, a superscript
  // star would come out as a multiplication dot.
  s = ReplaceAll(s, "^{plus}", "^{+}");
  s = ReplaceAll(s, "^{star}", "^{*}");
  s = ReplaceAll(s, PlaceMarkScript + std::string("{plus}"), PlaceMarkScript + std::string("{+}"));
  s = ReplaceAll(s, PlaceMarkScript + std::string("{star}"), PlaceMarkScript + std::string("{*}"));
  // The polar form r<theta of complex numbers, as the Formatted Equations window draws it.
  if (!condition) s = ReplaceAll(s, "<", "\\angle ");
  // The angle marks wait until here so that the escaping and name steps do not touch the commands
  // they become.
  s = ReplaceAll(s, std::string(1, PlaceDegrees), "^{\\circ}");
  s = ReplaceAll(s, std::string(1, PlaceRadians), "\\,\\mathrm{rad}");
  return LatexGroupScripts(LatexRingA(s, true));
}

namespace {

// The text-form translation of a comment line (after its leading "\rm " or "\bf ").
std::string CommentText(const std::string& comment) {
  std::string s = LatexScripts(comment, '^', false);
  s = LatexScripts(s, '|', false);
  s = LatexGreekNames(s, false);
  s = LatexDecoration(s, "_dot", "\\dot", false);
  s = LatexDecoration(s, "_bar", "\\bar", false);
  s = LatexDecoration(s, "_hat", "\\hat", false);
  // The double arrow comes first because it contains both others. All three are set aside as
  // control characters, or the replacement of "<" and ">" below would tear them apart.
  s = ReplaceAll(s, "<->", "\x01");
  s = ReplaceAll(s, "->", "\x02");
  s = ReplaceAll(s, "<-", "\x03");
  // (inside the math piece of a power the marks are written as math writes them)
  s = LatexReplaceMark(s, "<", "$<$", "<");
  s = LatexReplaceMark(s, ">", "$>$", ">");
  s = LatexReplaceMark(s, "\x01", "$\\leftrightarrow$", "\\leftrightarrow ");
  s = LatexReplaceMark(s, "\x02", "$\\rightarrow$", "\\rightarrow ");
  s = LatexReplaceMark(s, "\x03", "$\\leftarrow$", "\\leftarrow ");
  s = LatexEscapeSpecials(s, false);
  s = LatexSubscripts(s, false);
  // In running text a backslash is written in math mode, and the few characters that are commands in
  // text are written as themselves (inside a power or a subscript, as math writes them).
  s = LatexReplaceMark(s, std::string(1, PlaceBackslash), "$\\backslash$", "\\backslash ");
  s = LatexReplaceMark(s, "~", "\\~{}", "\\sim ");
  return LatexTextScripts(LatexRingA(s, false));
}

// A string constant inside \SC{...}.
std::string StringConstantText(const std::string& constant) {
  // Works on the constant as typed, because WriteEquation takes it out before the mathematics is
  // translated. Characters with a meaning in LaTeX are escaped and a "|" is left out.
  std::string out;
  for (char c : constant) {
    switch (c) {
      case '%': case '#': case '_': case '&': case '$': case '{': case '}': out += '\\'; out += c; break;
      case '^': out += "\\^{}"; break;
      case '~': out += "\\~{}"; break;
      case '|': break;
      // (the text font has no "<" and ">" of its own: it would print inverted marks)
      case '<': out += "$<$"; break;
      case '>': out += "$>$"; break;
      case '\\': case PlaceBackslash: out += "$\\backslash$"; break;
      case PlaceBackquote: out += '\''; break;
      default: out += c;
    }
  }
  return out;
}

// Holds the text collected so far and the state carried between statements. Write gathers input,
// Complete closes a statement, and WriteEquation translates it and appends it to the output. The
// options are kept by reference and must outlive the writer.
class TEquationsWriter {
 public:
  TEquationsWriter(const TReportOptions& options) : o_(options) {}

  std::string Write(const std::string& text) {
    out_ = "\\subsection*{Equations}\n";
    bool inString = false;  // inside a single-quoted string constant of the statement
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      // Line feeds are dropped and the carriage return ends a line.
      if (c == '\0' || c == '\n') continue;
      if (c == '\'') inString = !inString;
      // A quote left open ends with its line, so it cannot swallow the statements after it.
      if (c == '\r') inString = false;
      // Inside a string constant, braces, separators and double quotes are plain text. A backslash
      // is let through to the branch that stores it as a mark.
      if (inString && c != '\r' && c != '\\') {
        statement_ += c;
      } else if (c == '\r') {
        Complete();
      } else if (c == '{') {
        // Brace comments nest and are skipped whole, line ends included: in "{a{b}c}" the depth
        // runs 1, 2, 1, 0. An unclosed one runs to the end of the text.
        int depth = 0;
        for (; i < text.size(); ++i) {
          if (text[i] == '{') ++depth;
          if (text[i] == '}' && --depth == 0) break;
        }
      } else if (c == StatementSeparator) {
        if (o_.OneEquationPerLine) {
          Complete();
        } else {
          statement_ += c;
          statement_ += " \\I ";
        }
      } else if (c == '\\') {
        statement_ += PlaceBackslash;
      } else if (c == '"') {
        i = ReadComment(text, i);
      } else {
        statement_ += c;
      }
    }
    // The last statement may have no line end behind it.
    Complete();
    EndLine();
    return out_;
  }

 private:
  void EndLine() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
  }

  // Reads a double-quoted comment from its opening quote and returns the position of the closing
  // one, or the text length when it is missing. Units in brackets at its start go to the
  // statement; the rest becomes an inline or a pending comment.
  std::size_t ReadComment(const std::string& text, std::size_t open) {
    std::size_t i = open + 1;
    std::string comment;
    if (i < text.size() && text[i] == '[') {
      const std::size_t close = text.find(']', i);
      const std::size_t quote = text.find('"', i);
      // The bracket counts as units when it closes before the comment does; otherwise it is
      // ordinary comment text.
      if (close != std::string::npos && (quote == std::string::npos || close < quote)) {
        std::string units = text.substr(i + 1, close - i - 1);
        // the braces of \mbox are placeholders: the statement's own braces are written as text later
        units = ReplaceAll(ReplaceAll(units, "/", std::string(1, PlaceSlash)), "-",
                           std::string(" \\mbox") + PlaceOpenBrace + "-" + PlaceCloseBrace);
        units = LatexEscapeSpecials(units, true, false);
        statement_ += " \\rm  \\   \\left" + std::string(1, PlaceOpenBracket) + units + " \\right]";
        i = close + 1;
      }
    }
    for (; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\r') {
        comment += "\\newline";
      } else if (text[i] == '\\') {
        comment += PlaceBackslash;
      } else if (text[i] != '\n' && text[i] != '\0') {
        comment += text[i];
      }
    }
    // A comment goes inside the equation when the options allow it, a statement is already there
    // and the comment has text. Otherwise it waits in pending_ for a line of its own.
    const bool inlineComment = !o_.CommentsSeparate && !TrimLeadingBlanks(statement_).empty() && !comment.empty();
    if (inlineComment) {
      std::string c = comment;
      std::string bold;
      if (c[0] == '!') {
        c.erase(0, 1);
        bold = "\\bf ";
      }
      c = LatexEscapeSpecials(c, true, false);
      // "<" and ">" are set aside during the script steps and written afterwards in the form that
      // suits text or mathematics at their place.
      c = ReplaceAll(ReplaceAll(c, "<", "\x01"), ">", "\x02");
      c = LatexScripts(c, '^', false);
      c = LatexScripts(c, '|', false);
      c = LatexEscapeSpecials(c, false);
      c = LatexSubscripts(c, false);
      c = ReplaceAll(c, std::string(1, PlaceSeparator), std::string(1, ArgumentSeparator));
      c = ReplaceAll(c, std::string(1, PlaceInfinity), "\\infty");
      c = LatexReplaceMark(LatexReplaceMark(c, "\x01", "$<$", "<"), "\x02", "$>$", ">");
      c = LatexReplaceMark(c, std::string(1, PlaceBackslash), "$\\backslash$", "\\backslash ");
      c = LatexReplaceMark(c, "~", "\\~{}", "\\sim ");
      c = ReplaceAll(c, "`", "'");
      // The comment will stand inside a math environment, so \mbox switches back to text.
      c = "\\mbox{\\I " + bold + LatexTextScripts(c) + "}";
      if (o_.UseColor) c = "{\\color{" + LatexColorName(bold.empty() ? 1 : 2) + "} " + c + "}";
      inline_ = c;
    } else {
      // The leading quote tells WriteEquation that this is a comment.
      pending_ = "\"" + comment;
    }
    return i;
  }

  // Code 2 marks comments that begin with "!"; other codes give blue.
  static std::string LatexColorName(std::int32_t code) { return code == 2 ? "red" : "blue"; }

  void Complete() {
    statement_ = ReplaceAll(statement_, "**", "^");
    pending_ = ReplaceAll(pending_, "**", "^");
    statement_ = TrimLeadingBlanks(statement_);
    // A line that begins with "$" is copied verbatim with its backslashes restored. Clearing the
    // statement afterwards makes WriteEquation return without writing it a second time.
    if (!statement_.empty() && statement_[0] == '$') {
      out_ += "\\begin{verbatim}\n" + ReplaceAll(statement_, std::string(1, PlaceBackslash), "\\") +
              "\n\\end{verbatim}  ";
      statement_.clear();
    }
    statement_ = ReplaceAll(statement_, "`", std::string(1, PlaceBackquote));
    pending_ = ReplaceAll(pending_, "`", std::string(1, PlaceBackquote));
    // The statement goes out before its pending comment, which thus appears below it.
    WriteEquation(statement_);
    if (TrimBlanks(statement_).empty() && !pending_.empty()) {
      EndLine();
      out_ += "\\vspace{0.10in}\n\\noindent\n";
    }
    if (!pending_.empty()) WriteEquation(pending_);
    statement_.clear();
    pending_.clear();
  }

  void WriteIndent(const std::string& statement) {
    std::string steps;
    if (indentNext_) {
      steps += "\\I ";
      indentNext_ = false;
    }
    const std::string_view s = statement;
    auto begins = [&](std::string_view word) { return StartsNoCase(s, word); };
    if (state_.InRoutine) {
      // The routine's own END closes no IF, ELSE, REPEAT or DUPLICATE level (a DUPLICATE's END does).
      const bool finalEnd = begins("END") && (s.size() == 3 || s[3] == ' ' || s[3] == ';' || s[3] == ':') &&
                            state_.IfDepth == 0 && state_.ElseDepth == 0 && state_.RepeatDepth == 0 &&
                            state_.DuplicateDepth == 0;
      if (!finalEnd) steps += "\\I ";
      // The same level index as in LatexStatementKeywords, including the limit of 12; the two must
      // agree.
      const std::int32_t k = std::clamp(state_.IfDepth + state_.ElseDepth, 0, 12);
      const bool innermostElse = state_.ElseMarks[static_cast<std::size_t>(k)];
      std::int32_t ifSteps = state_.IfDepth, elseSteps = state_.ElseDepth, repeatSteps = state_.RepeatDepth;
      // ELSE and ENDIF line up with their IF: at IfDepth 1 a statement in the branch gets two
      // steps, one of them for the routine, and ELSE gets one. Once in the ELSE branch, ENDIF is
      // taken off the other count.
      if (!innermostElse && ifSteps > 0 && (begins("ELSE") || begins("ENDIF"))) --ifSteps;
      if (innermostElse && elseSteps > 0 && begins("ENDIF")) --elseSteps;
      if (repeatSteps > 0 && begins("UNTIL")) --repeatSteps;
      for (std::int32_t n = 0; n < ifSteps + elseSteps + repeatSteps; ++n) steps += "\\I ";
    }
    std::int32_t duplicateSteps = state_.DuplicateDepth;
    if (duplicateSteps > 0 && begins("END")) --duplicateSteps;
    for (std::int32_t n = 0; n < duplicateSteps; ++n) steps += "\\I ";
    out_ += steps;
  }

  // Translates one statement or, when the text begins with a double quote, one comment, and
  // appends it with its surroundings. Empty text writes nothing.
  void WriteEquation(const std::string& source) {
    std::string text(TrimBlanks(source));
    if (text.empty()) return;
    const bool comment = text[0] == '"';
    if (comment) {
      text.erase(0, 1);
      if (!text.empty() && text[0] == '!') {
        text = "\\bf " + text.substr(1);
      } else {
        text = "\\rm " + text;
      }
      text = TrimTrailingBlanks(text);
    }
    // String constants are taken out while the rest is translated.
    std::vector<std::string> constants;
    if (!comment) {
      std::string kept;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
          const std::size_t close = text.find('\'', i + 1);
          if (close != std::string::npos) {
            // Constants are stored in order and each leaves one mark, so the loop after the
            // translation can put them back by counting. No step in between may drop or reorder
            // the marks.
            constants.push_back(text.substr(i + 1, close - i - 1));
            kept += PlaceString;
            i = close;
            continue;
          }
        }
        kept += text[i];
      }
      text = kept;
    }
    text = LatexEscapeSpecials(text, true, !comment);
    if (state_.EndOfRoutine) {
      EndLine();
      out_ += "\\vspace{0.1 in}\n";
      state_.EndOfRoutine = false;
    }
    bool numbered = false;
    if (!comment) {
      // A trailing "&" says that the statement goes on in the next line. This part gets no number,
      // and indentNext_ indents the next one.
      if (!text.empty() && text.back() == '&') {
        text.pop_back();
        continued_ = true;
      }
      // Unnumbered parts count as well, so a label gives the statement's position and numbers can
      // be skipped after a continued line.
      ++equationCount_;
      EndLine();
      if (o_.LineNumbers && !continued_) {
        numbered = true;
        out_ += "\\begin{equation}\n";
        WriteIndent(TrimLeadingBlanks(text));
        out_ += "\\label{QOR Eqn:" + std::to_string(equationCount_) + "}\n";
      } else {
        out_ += "\\begin{displaymath} \n";
        WriteIndent(TrimLeadingBlanks(text));
        if (continued_) indentNext_ = true;
      }
      continued_ = false;
      text = LatexStatementMath(text, state_);
    } else {
      text = CommentText(text);
    }
    std::size_t next = 0;
    std::string restored;
    for (char c : text) {
      if (c == PlaceString) {
        restored += "\\SC{" + (next < constants.size() ? StringConstantText(constants[next]) : std::string()) + "}";
        ++next;
      } else {
        restored += c;
      }
    }
    // The remaining marks are resolved after the constants are back, for statements and comments
    // alike.
    text = ReplaceAll(restored, std::string(1, PlaceSeparator), std::string(1, ArgumentSeparator));
    text = ReplaceAll(text, std::string(1, PlaceBackquote), "'");
    text = ReplaceAll(text, std::string(1, PlaceInfinity), "\\infty");
    text = ReplaceAll(text, std::string(1, PlaceOpenBracket), "[");
    text = ReplaceAll(text, std::string(1, PlaceSlash), "/");
    if (comment) {
      if (o_.UseColor) text = "{\\color{" + LatexColorName(text.rfind("\\bf ", 0) == 0 ? 2 : 1) + "} " + text + "}";
      text = ReplaceAll(text, "\t", " \\hspace{0.20in} ");
      // The blank ends the command name; without it "\newline" and a following letter would read
      // as a different command.
      text = ReplaceAll(text, "\\newline", "\\newline ");
      EndLine();
    }
    out_ += text + "\n";
    if (!comment) {
      // An inline comment belongs before the end of the environment and is cleared once written,
      // so the next equation does not repeat it.
      if (!inline_.empty()) out_ += inline_ + "\n";
      out_ += numbered ? "\\end{equation}\n" : "\\end{displaymath}\n";
      inline_.clear();
    }
  }

  const TReportOptions& o_;
  std::string out_;
  // The statement being collected, its comment waiting for a line of its own, and the finished
  // LaTeX of a comment placed inside the equation.
  std::string statement_, pending_, inline_;
  std::int32_t equationCount_ = 0;
  bool continued_ = false, indentNext_ = false;
  TKeywordState state_;
};

}  // namespace

// A new writer for each call starts the labels at 1 and carries over no routine or block state.
std::string LatexEquationsSection(const std::string& equationsText, const TReportOptions& options) {
  TEquationsWriter writer(options);
  return writer.Write(equationsText);
}

}  // namespace qor::report
