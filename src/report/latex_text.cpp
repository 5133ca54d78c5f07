#include "report/latex_text.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <vector>

#include "core/program_settings.h"
#include "core/substance_table.h"

namespace qor::report {
namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool In(char c, const std::string& set) { return set.find(c) != std::string::npos; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }
bool IsLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalpha(u) != 0 || (u > 0xC0 && u != 0xD7 && u != 0xF7);
}

// Case-insensitive search of word in text from position from.
std::size_t FindNoCase(const std::string& text, const std::string& word, std::size_t from) {
  if (word.empty() || text.size() < word.size()) return std::string::npos;
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && Upper(text[i + k]) == Upper(word[k])) ++k;
    if (k == word.size()) return i;
  }
  return std::string::npos;
}

struct TGreek {
  const char* Name;
  bool Capital;
};
constexpr std::array<TGreek, 26> GreekNames{{
    {"ALPHA", false}, {"BETA", false},   {"CHI", false},   {"DELTA", true}, {"EPSILON", false},
    {"PHI", true},    {"GAMMA", true},   {"ETA", false},   {"IOTA", false}, {"JTHETA", true},
    {"KAPPA", false}, {"LAMBDA", true},  {"MU", false},    {"NU", false},   {"PI", false},
    {"", false},      {"THETA", true},   {"RHO", false},   {"SIGMA", true}, {"TAU", false},
    {"UPSILON", false}, {"", false},     {"OMEGA", true},  {"XI", true},    {"PSI", true},
    {"ZETA", false},
}};

// A name's mark ("|") ends its Greek base too (alpha|plus is alpha with the mark).
bool GreekBoundary(char c) { return In(c, NameDelimiters()) || c == '_' || c == '\\' || c == '|'; }

// Whether position p of running text lies inside a math piece ("$...$") written by an earlier step: a
// script there is written without "$" of its own (a "$" inside would end the piece).
bool InsideMathPiece(const std::string& s, std::size_t p) {
  bool inside = false;
  for (std::size_t k = 0; k < p && k < s.size(); ++k)
    if (s[k] == '$' && (k == 0 || s[k - 1] != '\\')) inside = !inside;
  return inside;
}

}  // namespace

const std::string& NameDelimiters() {
  static const std::string set = std::string(" =+-*/^{}(),:;[]") + '\xC0' + '\r' + '"';
  return set;
}

const std::string& OperandDelimiters() {
  static const std::string set = std::string(" =+-*/^,:;") + '\xC0' + '\r' + '"';
  return set;
}

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string out;
  std::size_t i = 0;
  while (true) {
    const std::size_t p = text.find(from, i);
    if (p == std::string::npos) break;
    out.append(text, i, p - i);
    out += to;
    i = p + from.size();
  }
  out.append(text, i, std::string::npos);
  return out;
}

std::string LatexEscapeSpecials(const std::string& text, bool encode, bool keepFinalAmpersand) {
  static const std::string specials = "$%#&{}";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (encode) {
      const std::size_t k = specials.find(c);
      if (k != std::string::npos && !(c == '&' && keepFinalAmpersand && i + 1 == text.size())) {
        out += static_cast<char>(PlaceDollar + k);
      } else {
        out += c;
      }
    } else if (c >= PlaceDollar && c < PlaceDollar + 6) {
      out += '\\';
      out += specials[static_cast<std::size_t>(c - PlaceDollar)];
    } else {
      out += c;
    }
  }
  return out;
}

std::string LatexENotation(const std::string& text, int mode) {
  std::string s = text;
  std::size_t from = 0;
  for (int examined = 0; examined < 26; ++examined) {
    std::size_t e = std::string::npos;
    for (std::size_t i = from; i < s.size(); ++i) {
      if (s[i] == 'E' || s[i] == 'e') {
        e = i;
        break;
      }
    }
    if (e == std::string::npos) break;
    from = e + 1;
    std::size_t start = e;
    while (start > 0 && !In(s[start - 1], DelimiterChars) && !IsControl(s[start - 1])) --start;
    if (start == e) continue;
    bool digits = true;
    for (std::size_t i = start; i < e; ++i) digits = digits && In(s[i], DigitChars);
    if (!digits) continue;
    std::size_t end = e + 1;
    if (end < s.size() && (In(s[end], DigitChars) || s[end] == '+' || s[end] == '-')) {
      ++end;
      while (end < s.size() && In(s[end], DigitChars)) ++end;
    }
    std::string exponent = s.substr(e + 1, end - e - 1);
    bool anyDigit = false;
    for (char c : exponent) anyDigit = anyDigit || std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (!anyDigit) continue;
    for (int k = 0; k < 2 && !exponent.empty() && exponent[0] == '+'; ++k) exponent.erase(0, 1);
    if (exponent.rfind("-0", 0) == 0 && exponent.size() > 2) exponent.erase(1, 1);
    if (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    const std::string written =
        mode == 0 ? "\\times 10^{" + exponent + "}" : "\\mbox{E" + exponent + "}";
    if (mode == 0 && end < s.size() && s[end] == '^') {
      // A number in exponent form raised to a power is bracketed: the power is the whole number's.
      const std::string bracketed = "\\left(" + s.substr(start, e - start) + written + "\\right)";
      s = s.substr(0, start) + bracketed + s.substr(end);
      from = start + bracketed.size();
      continue;
    }
    s = s.substr(0, e) + written + s.substr(end);
    from = e + written.size();
  }
  return s;
}

std::string LatexGreekNames(const std::string& text, bool math) {
  std::string s = text;
  const std::size_t g = FindNoCase(s, "GAMMA_", 0);
  if (g != std::string::npos) s = s.substr(0, g) + "GAMMA" + s.substr(g + 6);
  for (const TGreek& greek : GreekNames) {
    const std::string name = greek.Name;
    if (name.empty()) continue;
    const bool delta = name == "DELTA";
    std::size_t from = 0;
    while (true) {
      const std::size_t p = FindNoCase(s, name, from);
      if (p == std::string::npos) break;
      const std::size_t after = p + name.size();
      const bool beforeOk = p == 0 || GreekBoundary(s[p - 1]);
      const bool afterOk = delta || after >= s.size() || GreekBoundary(s[after]);
      if (!beforeOk || !afterOk) {
        from = p + 1;
        continue;
      }
      bool allCaps = true;
      for (std::size_t i = p; i < after; ++i) allCaps = allCaps && std::isupper(static_cast<unsigned char>(s[i]));
      std::string letter = "\\";
      // There is no letter jtheta in LaTeX: the script theta stands for it.
      if (name == "JTHETA") {
        letter += "vartheta";
      } else
      for (std::size_t i = 0; i < name.size(); ++i) letter += (i == 0 && allCaps && greek.Capital) ? name[i] : Lower(name[i]);
      // in running text the letter is a math piece of its own, unless it stands inside one already
      // (a power's or a subscript's text: x$^{beta}$)
      bool insideMath = false;
      if (!math)
        for (std::size_t k = 0; k < p; ++k)
          if (s[k] == '$' && (k == 0 || s[k - 1] != '\\')) insideMath = !insideMath;
      if (!math && !insideMath) letter = "$" + letter + "$";
      std::string written;
      std::size_t replaceEnd = after;
      if (delta) {
        std::size_t q = after;
        // (in running text a math piece after the name ends it too)
        while (q < s.size() && !GreekBoundary(s[q]) && !IsControl(s[q]) && (math || s[q] != '$')) ++q;
        const std::string rest = s.substr(after, q - after);
        if (q < s.size()) {
          written = "{" + letter + " " + rest + "}";
        } else {
          written = letter + " " + rest;
        }
        replaceEnd = q;
      } else {
        written = letter;
      }
      s = s.substr(0, p) + written + s.substr(replaceEnd);
      from = p + written.size();
    }
  }
  return s;
}

std::string LatexScripts(const std::string& text, char marker, bool math, char opener) {
  std::string s = text;
  std::size_t from = 0;
  while (true) {
    const std::size_t m = s.find(marker, from);
    if (m == std::string::npos) break;
    std::size_t q = m + 1;
    int depth = 0;
    // A sign directly after the marker belongs to the exponent.
    if (marker == '^' && q < s.size() && (s[q] == '-' || s[q] == '+')) ++q;
    for (; q < s.size(); ++q) {
      const char c = s[q];
      if (c == '(' || c == '[' || c == '{') {
        if (marker == '|' && c == '[' && depth == 0) break;
        ++depth;
        continue;
      }
      if (c == ')' || c == ']' || c == '}') {
        if (depth == 0) break;
        --depth;
        continue;
      }
      if (depth == 0 && (In(c, OperandDelimiters()) || IsControl(c))) break;
      if (marker == '|' && depth == 0 && (c == '\\' || c == '_')) break;
      // in running text a math piece written before ends the operand
      if (!math && c == '$') break;
    }
    std::size_t end = q;
    if (end > m + 1 && s[end - 1] == '\\') --end;
    std::string operand = s.substr(m + 1, end - m - 1);
    if (operand.size() >= 2 && operand.front() == '(' && operand.back() == ')') {
      int d = 0;
      bool whole = true;
      for (std::size_t i = 0; i < operand.size(); ++i) {
        if (operand[i] == '(') ++d;
        if (operand[i] == ')') --d;
        if (d == 0 && i + 1 < operand.size()) whole = false;
      }
      if (whole) operand = operand.substr(1, operand.size() - 2);
    }
    std::string written = opener + std::string("{") + operand + "}";
    if (!math && !InsideMathPiece(s, m)) written = "$" + written + "$";
    s = s.substr(0, m) + written + s.substr(end);
    from = m + written.size();
  }
  return s;
}

std::string LatexDecoration(const std::string& text, const std::string& suffix, const std::string& command,
                            bool math) {
  std::string s = text;
  std::size_t from = 0;
  while (true) {
    const std::size_t p = FindNoCase(s, suffix, from);
    if (p == std::string::npos) break;
    const std::size_t after = p + suffix.size();
    // Only a suffix that ends the name counts (x_dotted keeps its letters).
    if (after < s.size() && (std::isalnum(static_cast<unsigned char>(s[after])) != 0)) {
      from = after;
      continue;
    }
    std::size_t b = p;
    while (b > 0 && !In(s[b - 1], NameDelimiters()) && !(s[b - 1] == '$' && !math) && !IsControl(s[b - 1])) --b;
    if (b == p) {
      from = after;
      continue;
    }
    std::string written = command + "{" + s.substr(b, p - b) + "}";
    if (!math && !InsideMathPiece(s, b)) written = "$" + written + "$";
    s = s.substr(0, b) + written + s.substr(after);
    from = b + written.size();
  }
  return s;
}

std::string LatexSubscripts(const std::string& text, bool math) {
  const std::string s = ReplaceAll(text, "_ ", "");
  // an inline fraction's slash (PlaceSlash) ends the numerator's subscript
  // A name mark ("|") or a prime after a subscript ends it: x_1|star is x with the subscript 1 and the
  // mark, x_1` is x with the subscript 1 and a prime.
  static const std::string closers =
      std::string(" =+-*/^(){},:;|`") + '\xC0' + '\r' + '"' + '\\' + PlaceSlash + PlaceBackquote;
  std::string out;
  bool open = false;
  // (running text) the open subscript needs no "$" of its own: it stands in a math piece already
  bool bare = math;
  bool inMath = false;  // (running text) inside a math piece written by an earlier step
  int level = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '_') {
      if (open) {
        out += PlaceSeparator;
      } else {
        bare = math || inMath;
        out += bare ? "_{" : "$_{";
        open = true;
      }
      if (s.compare(i + 1, 8, "infinity") == 0) {
        out += PlaceInfinity;
        i += 8;
      }
      continue;
    }
    if (open) {
      if (c == '[') {
        out += PlaceSeparator;
        ++level;
        continue;
      }
      if (c == ']' && level > 0) {
        --level;
        continue;
      }
      if (level == 0 && (In(c, closers) || (!math && c == '$')) && !(i > 0 && s[i - 1] == '{')) {
        out += bare ? "}" : "}$";
        open = false;
      }
    }
    if (!math && c == '$' && (i == 0 || s[i - 1] != '\\')) inMath = !inMath;
    out += c;
  }
  if (open) out += bare ? "}" : "}$";
  return out;
}

std::string LatexArrayIndices(const std::string& text) {
  std::string out;
  bool quoted = false;
  int depth = 0;
  for (char c : text) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == '[') {
      out += "_{";
      ++depth;
    } else if (!quoted && c == ']' && depth > 0) {
      out += '}';
      --depth;
    } else {
      out += c;
    }
  }
  return ReplaceAll(out, std::string(1, PlaceOpenBracket), "[");
}

namespace {
// The position after the brace group that opens at open (text[open] == '{'), or the text's end.
std::size_t AfterGroup(const std::string& s, std::size_t open) {
  int d = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    if (s[i] == '{') ++d;
    if (s[i] == '}' && --d == 0) return i + 1;
  }
  return s.size();
}
// Inside a math group, each run of letters that holds a letter outside ASCII becomes \mbox{run}: such
// letters are text and stop LaTeX in math mode.
std::string WrapAccentedRuns(const std::string& group) {
  std::string out;
  std::size_t i = 0;
  while (i < group.size()) {
    if (!IsLetter(group[i])) {
      out += group[i++];
      continue;
    }
    std::size_t e = i;
    bool accented = false;
    while (e < group.size() && IsLetter(group[e])) {
      if (static_cast<unsigned char>(group[e]) >= 0x80) accented = true;
      ++e;
    }
    const bool command = i > 0 && group[i - 1] == '\\';
    out += accented && !command ? "\\mbox{" + group.substr(i, e - i) + "}" : group.substr(i, e - i);
    i = e;
  }
  return out;
}

// Whether the brace group at open is the argument of a text command (its content is not math).
bool TextGroup(const std::string& s, std::size_t open) {
  for (const char* command : {"\\V", "\\F", "\\K", "\\KS", "\\SC", "\\mbox", "\\rm"}) {
    const std::size_t n = std::char_traits<char>::length(command);
    if (open >= n && s.compare(open - n, n, command) == 0) return true;
  }
  return false;
}

}  // namespace

std::string LatexMultiLetterNames(const std::string& text) {
  const std::string s = text + " ";
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '{') {
      const bool numerator = i >= 6 && s.compare(i - 6, 5, "\\frac") == 0;
      if (numerator) {
        out += c;
        ++i;
        continue;
      }
      const std::size_t e = AfterGroup(s, i);
      out += TextGroup(s, i) ? s.substr(i, e - i) : WrapAccentedRuns(s.substr(i, e - i));
      i = e;
      continue;
    }
    if (c == '\\') {
      std::size_t e = i + 1;
      if (s.compare(i, 4, "\\SC{") == 0) e = AfterGroup(s, i + 3);
      // A command ends at the next blank or at a character that cannot be part of its name.
      while (e < s.size() && s[e] != ' ' && std::isalpha(static_cast<unsigned char>(s[e]))) ++e;
      out.append(s, i, e - i);
      i = e;
      continue;
    }
    if (IsLetter(c)) {
      std::size_t e = i;
      while (e < s.size() && !In(s[e], DelimiterChars) && s[e] != '\\' && s[e] != '_' && !IsControl(s[e]) &&
             s[e] != '$' && s[e] != '\'' && s[e] != '|' && s[e] != '!')
        ++e;
      const std::string run = s.substr(i, e - i);
      const bool before = i > 0 && s[i - 1] == '\\';
      const bool after = e < s.size() && s[e] == '\\';
      // A letter outside ASCII is text, never math: such a name is wrapped whatever its length.
      bool accented = false;
      for (char r : run) accented = accented || static_cast<unsigned char>(r) >= 0x80;
      if ((run.size() >= 2 || accented) && !before && !after) {
        out += "\\V{" + run + "} ";
      } else {
        out += run;
      }
      i = e;
      continue;
    }
    out += c;
    ++i;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace {

// One brace group (or \left ... \right pair) of the math text being grouped, with the base that the next
// script would take at its level.
struct TScriptFrame {
  std::size_t Start = 0;                   // output position where the group's content starts
  std::size_t Open = 0;                    // output position of its "{" (or of "\left")
  std::size_t Atom = std::string::npos;    // output position where the current base starts
  int Sup = 0;                             // the base's superscript: 0 none, 1 primes, 2 a power, 3 a mark
  bool Sub = false;                        // the base has a subscript
  bool AfterPrime = false;                 // the last thing written was a prime
  bool Command = false;                    // the base is a command (brace groups after it are its arguments)
  bool Argument = false;                   // this group is an argument of the command before it
  bool Script = false;                     // this group is a script's argument
  bool LeftRight = false;                  // a \left ... \right pair
  std::size_t Head = std::string::npos;    // a pair that holds a function's arguments: where its name starts
  std::vector<std::size_t> Parens;         // output positions of this group's open "(" and "["
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void NewBase(TScriptFrame& f, std::size_t at, bool command) {
  f.Atom = at;
  f.Sup = 0;
  f.Sub = false;
  f.AfterPrime = false;
  f.Command = command;
}

// Where the name of the function whose arguments a "\left" at out's end opens starts, or npos: the base
// before it is a function's name, with no script, and only blanks follow it. Such a name is a property
// function's command (\enthalpy) or a name in italic text (\V{abs}, a function the program does not
// typeset itself); any other command before a bracket (\cdot, \angle, a Greek letter) is no function.
std::size_t FunctionHead(const std::string& out, const TScriptFrame& f) {
  if (f.Atom == std::string::npos || !f.Command || f.Sup != 0 || f.Sub || f.Atom >= out.size()) return std::string::npos;
  std::size_t e = f.Atom + 1;
  while (e < out.size() && IsAsciiLetter(out[e])) ++e;
  const std::string word = out.substr(f.Atom + 1, e - f.Atom - 1);
  if (word == "V") {
    if (e >= out.size() || out[e] != '{') return std::string::npos;
    e = out.find('}', e);
    if (e == std::string::npos) return std::string::npos;
    ++e;
  } else {
    bool property = false;
    for (std::size_t k = 1; k < PropertyFunctionTable.size() && !property; ++k) {
      std::string macro = PropertyFunctionTable[k].Name;
      for (char& c : macro) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (const std::size_t u = macro.find('_'); u != std::string::npos) macro.erase(u, 1);
      property = !macro.empty() && macro == word;
    }
    if (!property) return std::string::npos;
  }
  return out.find_first_not_of(' ', e) == std::string::npos ? f.Atom : std::string::npos;
}

// Copies the control sequence at s[i] ("\" and its letters, or "\" and one character) to out.
std::size_t CopyControl(const std::string& s, std::size_t i, std::string& out, std::string* word = nullptr) {
  std::size_t e = i + 1;
  if (e < s.size() && IsAsciiLetter(s[e])) {
    while (e < s.size() && IsAsciiLetter(s[e])) ++e;
  } else if (e < s.size()) {
    ++e;
  }
  if (word != nullptr) *word = s.substr(i + 1, e - i - 1);
  out.append(s, i, e - i);
  return e;
}

// The delimiter after \left or \right.
std::size_t CopyDelimiter(const std::string& s, std::size_t i, std::string& out) {
  while (i < s.size() && s[i] == ' ') out += s[i++];
  if (i >= s.size()) return i;
  if (s[i] == '\\') return CopyControl(s, i, out);
  out += s[i];
  return i + 1;
}

}  // namespace

std::string LatexGroupScripts(const std::string& s) {
  std::string out;
  std::vector<TScriptFrame> frames(1);
  // The base and its scripts become one group; the group is the new base.
  const auto wrap = [&out](TScriptFrame& f, bool power) {
    const std::size_t at = f.Atom == std::string::npos ? f.Start : f.Atom;
    if (power && f.Atom != std::string::npos) {
      out.insert(at, "\\left(");
      out += "\\right)";
      NewBase(f, at, false);
      return;
    }
    // A group that holds a single accent is taken by TeX as the accent itself, scripts and all: an empty
    // group after it keeps the group a group.
    bool accent = false;
    for (const char* command : {"\\dot", "\\bar", "\\hat", "\\ddot", "\\tilde", "\\vec", "\\check", "\\breve",
                                "\\acute", "\\grave", "\\widehat", "\\widetilde"}) {
      const std::size_t n = std::char_traits<char>::length(command);
      if (out.compare(at, n, command) == 0 && (at + n >= out.size() || !IsAsciiLetter(out[at + n]))) accent = true;
    }
    out.insert(at, 1, '{');
    out += accent ? "{}}" : "}";
    NewBase(f, at, false);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    TScriptFrame& f = frames.back();
    const char c = s[i];
    if (c == '\\') {
      const std::size_t at = out.size();
      std::string word;
      std::size_t e = CopyControl(s, i, out, &word);
      if (word == "left") {
        // (the name of the function whose arguments it holds, read before "\left" is copied)
        const std::size_t head = FunctionHead(out.substr(0, at), f);
        e = CopyDelimiter(s, e, out);
        TScriptFrame inner;
        inner.Head = head;
        inner.Open = at;
        inner.Start = out.size();
        inner.LeftRight = true;
        frames.push_back(inner);
      } else if (word == "right") {
        e = CopyDelimiter(s, e, out);
        if (frames.size() > 1 && frames.back().LeftRight) {
          // a function's arguments make one base with its name: a power after them is the value's
          const std::size_t open = frames.back().Head != std::string::npos ? frames.back().Head : frames.back().Open;
          frames.pop_back();
          NewBase(frames.back(), open, false);
        }
      } else if (word == "limits" || word == "nolimits" || word == "displaystyle") {
        // the scripts that follow still belong to the operator before
      } else {
        NewBase(f, at, !word.empty());
      }
      i = e;
      continue;
    }
    if (c == '{') {
      TScriptFrame inner;
      inner.Open = out.size();
      inner.Argument = f.Command && f.Sup == 0 && !f.Sub;
      out += c;
      inner.Start = out.size();
      frames.push_back(inner);
      ++i;
      continue;
    }
    if (c == '}') {
      out += c;
      ++i;
      if (frames.size() > 1 && !frames.back().LeftRight) {
        const TScriptFrame closed = frames.back();
        frames.pop_back();
        if (!closed.Script && !closed.Argument) NewBase(frames.back(), closed.Open, false);
      }
      continue;
    }
    if (c == '^' || c == '_' || c == PlaceMarkScript) {
      const bool sup = c != '_';
      const bool twice = sup ? f.Sup >= 2 || (f.Sup == 1 && !f.AfterPrime) : f.Sub;
      // a power of a power (or of primes joined to a power) is bracketed
      if (twice) wrap(f, c == '^' && f.Sup == 2);
      if (c == '^') f.Sup = 2;
      else if (c == PlaceMarkScript) f.Sup = 3;
      else f.Sub = true;
      f.AfterPrime = false;
      f.Command = false;
      out += sup ? '^' : '_';
      ++i;
      while (i < s.size() && s[i] == ' ') out += s[i++];
      if (i >= s.size()) break;
      if (s[i] == '{') {
        TScriptFrame inner;
        inner.Open = out.size();
        inner.Script = true;
        out += '{';
        inner.Start = out.size();
        frames.push_back(inner);
        ++i;
      } else if (s[i] == '\\') {
        i = CopyControl(s, i, out);
      } else {
        out += s[i++];
      }
      continue;
    }
    if (c == '\'' || c == PlaceBackquote) {
      if (f.Sup >= 2 || (f.Sup == 1 && !f.AfterPrime)) wrap(f, false);
      f.Sup = 1;
      f.AfterPrime = true;
      f.Command = false;
      out += c;
      ++i;
      continue;
    }
    if (c == ' ') {
      f.AfterPrime = false;
      out += c;
      ++i;
      continue;
    }
    if (c == '(' || c == '[') {
      f.Parens.push_back(out.size());
      NewBase(f, out.size(), false);
    } else if (c == ')' || c == ']') {
      std::size_t open = out.size();
      if (!f.Parens.empty()) {
        open = f.Parens.back();
        f.Parens.pop_back();
      }
      out += c;
      ++i;
      NewBase(f, open, false);
      continue;
    } else if ((std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.') && !out.empty() &&
               f.Atom != std::string::npos && f.Sup == 0 && !f.Sub &&
               (std::isdigit(static_cast<unsigned char>(out.back())) != 0 || out.back() == '.')) {
      // a number is one base
    } else {
      NewBase(f, out.size(), false);
    }
    out += c;
    ++i;
  }
  return out;
}

std::string LatexTextScripts(const std::string& text) {
  // Math pieces that touch are joined: "$" "$" (not an escaped "\$") is dropped.
  std::string joined;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '$' && (i == 0 || text[i - 1] != '\\')) {
      ++i;
      continue;
    }
    joined += text[i];
  }
  std::string out;
  std::size_t i = 0;
  while (i < joined.size()) {
    const char c = joined[i];
    if (c == '\\' && i + 1 < joined.size()) {
      out.append(joined, i, 2);
      i += 2;
      continue;
    }
    if (c != '$') {
      out += c;
      ++i;
      continue;
    }
    std::size_t e = i + 1;
    while (e < joined.size() && !(joined[e] == '$' && joined[e - 1] != '\\')) ++e;
    out += '$' + LatexGroupScripts(joined.substr(i + 1, e - i - 1));
    if (e < joined.size()) out += '$';
    i = e + 1;
  }
  return out;
}

std::string LatexReplaceMark(const std::string& text, const std::string& mark, const std::string& inText,
                             const std::string& inMath) {
  if (mark.empty()) return text;
  std::string out;
  bool math = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, mark.size(), mark) == 0) {
      out += math ? inMath : inText;
      i += mark.size();
      continue;
    }
    if (text[i] == '$' && (i == 0 || text[i - 1] != '\\')) math = !math;
    out += text[i++];
  }
  return out;
}

std::string LatexRingA(const std::string& text, bool math) {
  return ReplaceAll(text, "\xE5", math ? "\\mbox{\\aa}" : "{\\aa}");
}

std::string LatexVariableName(const std::string& name) {
  // Greek letters first; the braces they and the source hold are then dropped.
  std::string s;
  for (char c : LatexGreekNames(name, true))
    if (c != '{' && c != '}') s += c;
  s = LatexEscapeSpecials(LatexEscapeSpecials(s, true, false), false);
  s = LatexDecoration(s, "_dot", "\\dot", true);
  s = LatexDecoration(s, "_bar", "\\bar", true);
  s = LatexDecoration(s, "_hat", "\\hat", true);
  s = LatexScripts(s, '|', true);
  s = LatexSubscripts(s, true);
  s = ReplaceAll(s, "`", "'");
  s = ReplaceAll(s, std::string(1, PlaceSeparator), std::string(1, ArgumentSeparator));
  s = ReplaceAll(s, std::string(1, PlaceInfinity), "\\infty");
  s = LatexMultiLetterNames(s);
  s = ReplaceAll(s, "^{plus}", "^{+}");
  s = ReplaceAll(s, "^{star}", "^{*}");
  return LatexGroupScripts(LatexRingA(s, true));
}

namespace {

// Text with the specials escaped, for running text or, with math, as math takes them (inside a subscript
// a text accent such as "\^{}" or a "$" piece of its own would stop pdflatex).
std::string EscapedText(const std::string& text, bool math) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '$': case '%': case '#': case '&': case '{': case '}': case '_':
        out += '\\';
        out += c;
        break;
      case '\\': out += math ? "\\backslash " : "$\\backslash$"; break;
      case '^': out += math ? "\\hat{}" : "\\^{}"; break;
      case '~': out += math ? "\\sim " : "\\~{}"; break;
      // (the text font has no "<", ">" and "|" of its own)
      case '<': case '>': case '|':
        if (math) {
          out += c;
        } else {
          out += '$';
          out += c;
          out += '$';
        }
        break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string LatexTitleText(const std::string& title) {
  std::string out;
  for (std::size_t i = 0; i < title.size(); ++i) {
    const char c = title[i];
    if (c == '_') {
      std::size_t e = title.find(' ', i + 1);
      if (e == std::string::npos) e = title.size();
      out += "{$_{" + EscapedText(title.substr(i + 1, e - i - 1), true) + "}$}";
      i = e - 1;
      continue;
    }
    out += LatexPlainText(std::string(1, c));
  }
  return out;
}

std::string LatexPlainText(const std::string& text) { return EscapedText(text, false); }

std::string LatexUnitsText(const std::string& units) {
  std::string u = LatexEscapeSpecials(LatexEscapeSpecials(units, true, false), false);
  std::string out;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i] == '^' && i + 1 < u.size() && u[i + 1] == '(') {
      const std::size_t close = u.find(')', i + 1);
      if (close != std::string::npos) {
        out += "^{" + u.substr(i + 1, close - i) + "}";
        i = close;
        continue;
      }
    }
    out += u[i];
  }
  return ReplaceAll(out, "-", " \\mbox{-} ");
}

}  // namespace qor::report
