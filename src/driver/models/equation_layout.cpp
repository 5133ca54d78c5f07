/*
 * Turns the compiled postfix code of one statement into a list of placed boxes that can be drawn
 * as a typeset equation. A walk reads the code word by word and keeps a stack of box lists:
 * operands push a list, operators and calls take their lists off, place them beside or above each
 * other and push the result, and the one list left at the end is the statement. FormatEquation
 * starts the walk, deals with labels and block lines and adds the indent. The layout object
 * carries state from one statement to the next, namely the block level, the pending else label and
 * the outputs collected for calls, so statements have to be formatted in program order. The first
 * error met is kept in Error, and the statement then gives an empty list.
 */
#include "driver/models/equation_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/display_helpers.h"
#include "core/external_routines.h"
#include "core/program_settings.h"
#include "core/postfix_code.h"
#include "core/property_object.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "core/text_helpers.h"
#include "driver/compiled_lists.h"
#include "driver/table_references.h"

namespace qor::formatted {

namespace {

// Constants are compared with this value within a small tolerance, so that a typed approximation
// of pi is also drawn as the sign.
constexpr Extended StoredPi = 3.14159265358979323846L;
// Input letters of property calls by quantity kind (1 T, 2 P, 3 h, ...).
constexpr std::string_view PropertyInputLetters = "TPhusvxCVKBDwR";

// The whole text has to be a decimal integer: "12" gives 12, while "1E6" is refused because strtol
// stops at the E. On failure value keeps what it held, which callers rely on when they preset it.
bool ReadsAsInteger(const std::string& text, std::int32_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Takes off one pair of enclosing quotes and no more. A text with a quote at one end only, or a
// single quote character, comes back unchanged.
std::string Unquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

// Looks for the shortest text that reads back as exactly the same number, then rewrites any C
// exponent into the short form. 0.25 fails with 0 and 1 decimals and is shown as "0.25"; 1500000
// is above the plain range, prints as "1.5e+06" and ends as "1.5E6".
std::string TEquationLayout::FormatConstantText(Extended value) {
  char buffer[64];
  std::string text;
  const double magnitude = std::fabs(static_cast<double>(value));
  // Both limits are strict, so 1000000 is still written with plain digits. Zero is kept out of the
  // small-number test, or it would be shown in exponent form.
  const bool exponential = magnitude > 1000000.0 || (magnitude != 0 && magnitude < 0.0001);
  if (!exponential) {
    // Plain decimals: the fewest that read back as the value (at most 8 significant digits), else 4
    // significant digits.
    const int leading = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
    // The digits before the point use up part of the eight allowed. For 123.45 leading is 3, so at
    // most 5 decimals are tried, and the loop stops at 2 because "123.45" reads back as the value.
    for (int decimals = 0; decimals <= std::max(0, 8 - leading) && text.empty(); ++decimals) {
      std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, value);
      if (std::strtold(buffer, nullptr) == value) text = buffer;
    }
    if (text.empty()) {
      // Reached when no short text reads back exactly: one third becomes "0.3333". This format may
      // choose an exponent by itself, as for 123456.789, which gives "1.235e+05"; such a text goes
      // on to the rewriting below and ends as "1.235E5".
      std::snprintf(buffer, sizeof buffer, "%.4Lg", value);
      text = buffer;
    }
    if (text.find('e') == std::string::npos) return text;
  } else {
    // Starts at two significant digits, so that the mantissa has a point and one decimal at the
    // least. The zero this can leave, as in "2.0e+07", is taken off afterwards.
    for (int digits = 2; digits <= 8 && text.empty(); ++digits) {
      std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, value);
      if (std::strtold(buffer, nullptr) == value) text = buffer;
    }
    if (text.empty()) {
      std::snprintf(buffer, sizeof buffer, "%.3Le", value);
      text = buffer;
    }
    // Trailing zeros of the mantissa.
    std::size_t e = text.find('e');
    // The test on the point limits the trimming to zeros behind it. "2.0e+07" becomes "2.e+07",
    // where the loop stops at the point; the point itself goes in the next step.
    while (e > 1 && text[e - 1] == '0' && text.find('.') < e) {
      text.erase(e - 1, 1);
      --e;
    }
  }
  // Exponent form: "e+06" -> "E6", "e-05" -> "E-5"; "1.e10" -> "1E10".
  const std::size_t e = text.find('e');
  // Sign and leading zeros of the exponent are taken apart because C prints at least two digits.
  // "2.e+07" gives mantissa "2" and exponent "7", joined as "2E7"; a minus sign is put back, a
  // plus sign is not.
  if (e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      negative = exponent[0] == '-';
      exponent.erase(0, 1);
    }
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    text = exponent == "0" ? mantissa : mantissa + "E" + (negative ? "-" : "") + exponent;
  }
  return text;
}

// Enclosing square brackets go in either case, but carets become raise marks only when subscripts
// are displayed; otherwise the unit stays as it was written. "[m^2-K]" loses its brackets, and its
// 2 is then enclosed between RaisedStart and RaisedEnd.
std::string TEquationLayout::PrepareUnitText(std::string s) const {
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  if (!DisplaySubscripts) return s;
  std::size_t p;
  while ((p = s.find('^')) != std::string::npos) {
    s[p] = RaisedStart;
    if (p + 1 < s.size() && s[p + 1] == '(' && s.back() == ')') {
      s.erase(p + 1, 1);
      s.pop_back();
    }
    std::size_t q = p + 1;
    // The raised part ends at the first separator or at the end of the text. In "m^2-K" the scan
    // starts at the 2 and stops at the minus sign, so the end mark goes between them. An opening
    // bracket ends the part too, unless it comes directly after the caret.
    for (; q < s.size(); ++q) {
      const char c = s[q];
      if (c == '\t' || c == ' ' || c == ')' || c == '*' || c == '-' || c == '/' || (c == '(' && q != p + 1)) break;
    }
    s.insert(q, 1, RaisedEnd);
  }
  return s;
}

// One walk of a statement's code.
struct TLayoutWalk {
  // The layout is held by reference because the walk both measures with it and writes to it: the
  // error, the block level, the pending else label and the call outputs gathered over several
  // statements.
  TEquationLayout& m;
  const TEquationRecord& e;
  std::int32_t routine;
  // The last list is the top of the stack. Operands are pushed in the order of the code, so every
  // routine below takes its arguments off from last to first.
  std::vector<TBoxList> stack;
  std::int32_t pc = 1;  // code cursor (1-based)
  // Cursors into the statement's constants and integer operands, both counted from 1. The code
  // does not say which constant it means, only that the next one is due, so code that is skipped
  // must still move these cursors or later numbers would be the wrong ones.
  std::int32_t constant = 1, operand = 1;
  // This cursor and the three after it point into lists owned by the statement record. Each moves
  // on when a call of its kind is laid out, which keeps the lists in step with the code.
  const TPropertyObject* property = nullptr;
  const TArgumentList* call = nullptr;
  const TArgumentList* arrayArgs = nullptr;
  const TSumRecord* sum = nullptr;
  // While set, every division is written on one line with a slash. It is switched on for integrals
  // with a division in their limits or step, and off again after the last integral of the
  // statement.
  bool inlineFractions = false;
  bool done = false;  // the walk ends (a call that takes the whole statement)
  // Set together with done by statements that show nothing themselves, such as hidden jumps or the
  // earlier statements of a call with several outputs. FormatEquation then returns an empty list
  // without reporting an error.
  bool showNothing = false;
  // The variable names of a DUPLICATE template (its own table), nullptr for every other statement.
  const std::vector<std::string>* names = nullptr;

  TLayoutWalk(TEquationLayout& layout, const TEquationRecord& eq, std::int32_t r)
      : m(layout), e(eq), routine(r) {
    property = eq.PropertyObjects;
    call = eq.Calls.get();
    arrayArgs = eq.ArrayArguments.get();
    sum = eq.SumRecords.get();
  }

  std::int32_t ux() const { return m.UnitX; }
  std::int32_t uy() const { return m.UnitY; }
  bool Failed() const { return m.Error != LayoutOk; }
  // Keeps the first error, since later ones are often consequences of it. FormatEquation tests
  // Error before every step and ends the walk as soon as it is set.
  void Fail(std::int32_t error) {
    if (m.Error == LayoutOk) m.Error = error;
  }
  // Reads 0 outside the code, so callers may look several words ahead or behind without checking
  // the range themselves.
  std::int32_t Word(std::int32_t i) const { return i >= 1 && i <= e.CodeCount ? e.Code[i] : 0; }

  TBoxList Single(const TFormatNode& n) { return TBoxList{n}; }
  TBoxList Text(const std::string& s, std::int32_t style = StylePlain) {
    return Single(m.NewTextNode(s, m.BaseSize, style));
  }

  // Removes and returns the list at depth d (0 = top).
  TBoxList Take(std::size_t d = 0) {
    // The stack must hold more than d lists, because the index is computed by subtraction; call
    // Need first. The list is moved out before its emptied place is erased, and the lists above
    // that place slide down by one.
    TBoxList out = std::move(stack[stack.size() - 1 - d]);
    stack.erase(stack.end() - 1 - static_cast<std::ptrdiff_t>(d));
    return out;
  }
  // Reports the error itself, so a caller just returns on false. Nothing has been taken off the
  // stack by the check.
  bool Need(std::size_t n, std::int32_t error = LayoutMissingOperand) {
    if (stack.size() >= n) return true;
    Fail(error);
    return false;
  }
  // The integer value of a list holding one number (the sub-codes, counts and indices of the code).
  static bool IntegerOf(const TBoxList& list, std::int32_t& value) {
    // Judges the first box that is not a group and ignores the rest of the list. A negative number
    // is a dash box followed by its digits and therefore fails here; SignedIntegerOf reads those.
    for (const TFormatNode& n : list)
      if (!n.IsGroup()) return ReadsAsInteger(n.Text, value);
    return false;
  }
  static std::string TextOf(const TBoxList& list) {
    for (const TFormatNode& n : list)
      if (!n.IsGroup()) return n.Text;
    return {};
  }

  // ---- Operands ----
  TBoxList PushConstant() {
    // A cursor past the table gives 0 instead of reading outside it, and it moves on in either
    // case to stay in step with the code.
    const Extended value = constant <= e.ConstantCount ? e.Constants[constant] : 0;
    ++constant;
    // The tolerance lets a pi typed with enough digits count as pi: 3.14159265359 differs by about
    // 2e-13 and is shown as the sign, while 3.14159 differs by about 2.7e-6 and keeps its digits.
    if (std::fabs(static_cast<double>(value - StoredPi)) < 5e-12) {
      TFormatNode n = m.NewTextNode(std::string(1, static_cast<char>(227)), m.BaseSize, StylePlain);
      n.Kind = KindPi;
      return Single(n);
    }
    std::string text = TEquationLayout::FormatConstantText(value);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "E0") == 0) text.resize(text.size() - 2);
    TFormatNode n = m.NewTextNode(text, m.BaseSize, StylePlain);
    // The text stays "1.5E6", but its box is made wide enough for "x10 " in place of the E and two
    // units taller at top and bottom, leaving room for the raised exponent. The font is set first
    // because StringWidth measures in the current one.
    if (text.find('E') != std::string::npos) {
      n.Kind = KindExponentNumber;
      m.TextSizeStyle(n.Size, n.Style);
      n.Width += m.StringWidth("x10 ") - m.StringWidth("E") + ux();
      n.Box.Right = n.Box.Left + n.Width;
      n.Box.Top -= 2 * uy();
      n.Box.Bottom += 2 * uy();
    }
    return Single(n);
  }

  // A name with subscripts shown (x[3] as x_3) and its Greek flag.
  std::string SubscriptedName(std::string name) const {
    // Only a name that ends with the closing bracket is changed. The bracket pair becomes one
    // underscore, the form that FormatVariableName is then given; with subscripts switched off the
    // name keeps its brackets.
    if (m.DisplaySubscripts && !name.empty() && name.back() == ']') {
      const std::size_t open = name.find('[');
      if (open != std::string::npos) {
        name[open] = '_';
        name.pop_back();
      }
    }
    return name;
  }

  // Builds the box of a variable's name: array brackets become a subscript, the name is put into
  // its display form, and a Greek one gets the Symbol style. splitSubscripts also tests the
  // subscripts; it is set for the variables of the unit and not for a routine's locals.
  TBoxList NameBox(const std::string& raw, bool splitSubscripts) {
    std::string name = SubscriptedName(raw);
    bool greek = false;
    std::string shown = m.DisplaySubscripts ? FormatVariableName(name, 30, greek) : name;
    bool greek1 = false, greek2 = false;
    if (splitSubscripts && m.DisplaySubscripts) {
      // The Greek flags of the first and second subscript.
      const std::size_t p = name.find('_');
      // The part after the first underscore is split at the next one, and each half is tested by
      // itself. For "q_alpha_beta" the halves are "alpha" and "beta"; with a single subscript the
      // search finds nothing and the first half is all of the rest.
      if (p != std::string::npos && p + 1 < name.size()) {
        const std::string rest = name.substr(p + 1);
        const std::size_t q = rest.find('_');
        greek1 = FormatVariableNameGreek(rest.substr(0, q));
        if (q != std::string::npos) greek2 = FormatVariableNameGreek(rest.substr(q + 1));
      }
    }
    TFormatNode n = m.NewTextNode(shown, m.BaseSize, greek ? StyleSymbol : StylePlain);
    n.Greek1 = greek1;
    n.Greek2 = greek2;
    // An index that is itself an expression leaves an operator sign in the name, as x[i+1] does
    // when it is shown as x_i+1. The flag records that the sign belongs to the subscript.
    if (shown.find_first_of("-+*/") != std::string::npos) n.OpsInSub = true;
    return Single(n);
  }
  static bool FormatVariableNameGreek(const std::string& s) {
    bool g = false;
    FormatVariableName(s, 30, g);
    return g;
  }

  std::string VariableName(std::int32_t i) const {
    std::string name;
    if (names != nullptr) {
      if (i < 1 || i >= static_cast<std::int32_t>(names->size())) return "????";
      name = (*names)[static_cast<std::size_t>(i)];
    } else {
      const TVariableInfo* v = m.Unit != nullptr ? m.Unit->Variable(i) : nullptr;
      if (v == nullptr) return "????";
      name = v->Name;
    }
    // In complex mode a name ending in "_r" or "_i" is shown without that ending, so z_r appears
    // as z. The ending stays when the statement is marked as one part of a complex equation or has
    // an imaginary part on its left side.
    if (m.Unit != nullptr && m.Unit->ComplexMode != 0 && e.ComplexPart == 0 && e.LhsIsImagPart == 0 && name.size() > 2 &&
        name[name.size() - 2] == '_' && (name.back() == 'r' || name.back() == 'i'))
      name.resize(name.size() - 2);
    return name;
  }

  // A negative index means a variable of the unit, so -5 is looked up as variable 5. Other indexes
  // are matched against the Link of the routine's locals, which need not follow their order in the
  // list.
  std::string LocalName(std::int32_t i) const {
    if (i < 0) return VariableName(-i);
    const TRoutineRecord* r = routine >= 1 && routine <= MaxRoutines ? RoutineTable[routine].get() : nullptr;
    if (r == nullptr) return "????";
    for (const TLocalVariable* l = r->FirstLocal.get(); l != nullptr; l = l->Next.get())
      if (l->Link == i) return l->Name;
    return "????";
  }

  // String constants use the integer operand cursor, not the one for numbers. The operand is the
  // number of the string value, and the value is shown in quotes.
  TBoxList PushStringConstant() {
    const std::int32_t n = operand <= e.IntOperandCount ? e.IntOperands[operand] : 0;
    ++operand;
    return Text(Quoted(GetStringValue(n)));
  }

  // The value and its units are chosen for the unit system now set, so the same code can show
  // different numbers. Function2 without a name and without a separator gives just the two side by
  // side in brackets.
  TBoxList PushNamedConstant(std::int32_t index) {
    std::string value, units;
    if (!NamedConstantTexts(index, UnitSettings.UnitSystem, value, units)) return Text("????");
    TBoxList v = Text(value);
    TBoxList u = Text(m.PrepareUnitText(units), StyleItalic);
    return Function2("", std::move(v), std::move(u), false);
  }

  // ---- Operators, fractions, powers, brackets ----
  static bool NeedsParentheses(const TBoxList& list) {
    // Tells whether a sum or difference stands open, outside an enclosing pair of brackets. For a
    // + b the answer is true; for (a + b) the closing bracket brings the depth to 0 with wrapped
    // set and clears it; in (a + b) + c the second plus sets it again.
    bool r = false, wrapped = false, sumSeen = false;
    std::int32_t depth = 0;
    bool lastClosed = false;
    for (const TFormatNode& n : list) {
      lastClosed = false;
      if (n.Op == OpAdd || n.Op == OpSubtract) {
        r = true;
        sumSeen = true;
      }
      if (n.Text == "(" || n.Kind == KindOpenBracket) {
        ++depth;
        if (!sumSeen) wrapped = true;
      }
      if (n.Text == ")" || n.Kind == KindCloseBracket) {
        --depth;
        if (depth == 0 && wrapped) r = false;
        if (depth == 0) wrapped = false;
        lastClosed = true;
      }
    }
    if (lastClosed && wrapped) r = false;
    return r;
  }

  // Puts brackets around a list and returns it as one group. The opening bracket takes the list's
  // left edge and the list moves right by its width, so the closing bracket must be placed after
  // that move, from the new right edge. An empty list stays empty.
  void Parenthesize(TBoxList& list) {
    if (list.empty()) return;
    const std::int32_t h = GetHeight(list);
    TFormatNode open, close;
    // A list about one text line high, within a pixel, gets bracket characters. Anything taller,
    // such as a fraction, gets drawn brackets stretched to its height.
    const bool text = std::abs(h - m.LineHeight) <= 1;
    if (text) {
      open = m.NewTextNode("(", m.BaseSize, StylePlain);
      close = m.NewTextNode(")", m.BaseSize, StylePlain);
      open.Width += ux();
      close.Width += ux();
    } else {
      open = m.NewTextNode("", m.BaseSize, StylePlain);
      close = open;
      open.Kind = KindOpenBracket;
      close.Kind = KindCloseBracket;
      open.Height = close.Height = h;
      // Drawn brackets widen with their height but keep a minimum of seven units. With a unit of
      // one pixel, a height of 60 gives a width of 12 and a height of 30 gives 7.
      open.Width = close.Width = std::max(h / 5, 7 * ux());
    }
    const TIntRect b = Bounds(list);
    TBoxList o{open};
    AlignAxis(m, list, o);
    TFormatNode& ob = o.front();
    ob.Box.Left = b.Left;
    ob.Box.Bottom = text ? ob.Box.Bottom : b.Bottom;
    ob.Box.Top = text ? ob.Box.Top : b.Bottom - h;
    ob.Box.Right = ob.Box.Left + ob.Width;
    ShiftH(list, ob.Width);
    TBoxList c{close};
    AlignAxis(m, list, c);
    TFormatNode& cb = c.front();
    cb.Box.Left = Bounds(list).Right + ux();
    cb.Box.Right = cb.Box.Left + cb.Width;
    if (!text) {
      cb.Box.Bottom = b.Bottom;
      cb.Box.Top = b.Bottom - h;
    }
    TBoxList out = o;
    Append(out, list);
    Append(out, c);
    GroupList(m, out);
    // The group's own box is the union of its members.
    out.front().Box = UnionRect(UnionRect(ob.Box, Bounds(list)), cb.Box);
    list = std::move(out);
  }

  // a op b, both grouped; the result is grouped.
  TBoxList Join(TBoxList a, TFormatNode op, TBoxList b) {
    // The width of a is used as a position, so a is taken to start at x = 0. With a unit of one
    // pixel and a 40 wide, the operator starts at 42, and b is then moved to the operator's right
    // edge.
    std::int32_t w = GetWidth(m, a) + ux();
    op.Box.Left = w + ux();
    op.Box.Right = op.Box.Left + op.Width;
    TBoxList o{op};
    AlignAxis(m, a, o);
    ShiftH(b, o.front().Box.Left + o.front().Width - Bounds(b).Left);
    AlignAxis(m, o, b);
    TFormatNode group = m.NewGroupNode();
    group.Box = UnionRect(UnionRect(Bounds(a), o.front().Box), Bounds(b));
    TBoxList out{group};
    Append(out, a);
    Append(out, o);
    Append(out, b);
    return out;
  }

  // Joins two operands with an operator sign and adds the brackets that the postfix code no longer
  // has. The operator's box keeps its code in Op, which later lets NeedsParentheses and
  // HasOperatorBox recognise it without reading its text.
  TBoxList Binary(TBoxList a, TBoxList b, std::int32_t code) {
    TFormatNode op;
    switch (code) {
      case OpArgumentSeparator:
        op = m.NewTextNode(std::string(1, ArgumentSeparator) + " ", m.BaseSize, StylePlain);
        break;
      case OpPlus:
        op = m.NewTextNode(" + ", m.BaseSize, StylePlain);
        op.Kind = KindBreak;
        op.Width += ux();
        break;
      case OpMinus:
        op = m.NewTextNode(std::string(" ") + EnDash + " ", m.BaseSize, StylePlain);
        op.Kind = KindBreak;
        op.Width += 3 * ux();
        // Only the right side needs brackets: a – (b + c) would mean something else without them,
        // while (a – b) – c reads the same when written as a – b – c.
        if (NeedsParentheses(b)) Parenthesize(b);
        break;
      case OpEquals:
        op = m.NewTextNode(routine > 0 ? " := " : "  =  ", m.BaseSize, StylePlain);
        break;
      case OpTimes: {
        op = m.NewTextNode(std::string(" ") + MiddleDot + " ", m.BaseSize, StylePlain);
        op.Kind = KindBreak;
        op.Width += ux();
        // A product binds more tightly than a sum, so a sum on either side is bracketed. Otherwise
        // (a + b) · c would be shown as a + b · c.
        if (NeedsParentheses(a)) Parenthesize(a);
        if (NeedsParentheses(b)) Parenthesize(b);
        break;
      }
      default:
        break;
    }
    op.Op = code;
    return Join(std::move(a), op, std::move(b));
  }

  // Brackets an open sum first, so that the dash applies to all of it: the negative of a + b must
  // not read as –a + b. The dash then takes the left edge and the operand moves right by the
  // dash's width.
  TBoxList Negation(TBoxList a) {
    std::int32_t depth = 0;
    bool bracket = false;
    for (const TFormatNode& n : a) {
      if (n.Kind == KindOpenBracket) ++depth;
      if (n.Kind == KindCloseBracket) --depth;
      if (depth == 0 && (n.Op == OpAdd || n.Op == OpSubtract)) bracket = true;
    }
    if (bracket) Parenthesize(a);
    TBoxList dash{m.NewTextNode(std::string(1, EnDash), m.BaseSize, StylePlain)};
    AlignAxis(m, a, dash);
    TFormatNode& d = dash.front();
    d.Width += 2 * ux();
    d.Box.Left = Bounds(a).Left;
    d.Box.Right = d.Box.Left + d.Width;
    ShiftH(a, d.Width);
    Append(dash, a);
    GroupList(m, dash);
    return dash;
  }

  // Lays out a quotient either on one line with a slash or as numerator, bar and denominator. Both
  // sides keep their own layout, so no brackets are needed in the stacked form, where the bar
  // already separates them.
  TBoxList Fraction(TBoxList n, TBoxList d) {
    const std::int32_t wN = GetWidth(m, n), wD = GetWidth(m, d);
    // True for a list whose single visible box is one digit. Thus 1/2 is written on one line,
    // while 10/2 is stacked, unless inlineFractions is set.
    const auto oneDigit = [](const TBoxList& l) {
      std::int32_t count = 0;
      const TFormatNode* last = nullptr;
      for (const TFormatNode& b : l)
        if (!b.IsGroup()) {
          ++count;
          last = &b;
        }
      return count == 1 && last->Text.size() == 1 && last->Text[0] >= '0' && last->Text[0] <= '9';
    };
    if (inlineFractions || (oneDigit(n) && oneDigit(d))) {
      TFormatNode op = m.NewTextNode(" / ", m.BaseSize, StylePlain);
      op.Op = OpInlineDivide;
      op.Width += 2 * ux();
      op.Box.Left = Bounds(n).Right + ux();
      op.Box.Right = op.Box.Left + op.Width;
      TBoxList out = n;
      out.push_back(op);
      ShiftH(d, op.Box.Right - Bounds(d).Left);
      Append(out, d);
      GroupList(m, out);
      return out;
    }
    // The bar is four units longer than the wider side, and both sides are centred on it. With
    // widths 30 and 50 and a unit of one pixel the bar is 54 long, the numerator moves right by 12
    // and the denominator by 2.
    const std::int32_t len = std::max(wN, wD) + 4 * uy();
    ClearBreakMarks(n);
    ClearBreakMarks(d);
    const TIntRect nb = Bounds(n);
    TFormatNode bar = m.NewTextNode("", m.BaseSize, StylePlain);
    bar.Kind = KindFractionBar;
    bar.Op = OpBar;
    bar.Width = len;
    bar.Height = ux();
    bar.Box.Left = nb.Left;
    bar.Box.Right = nb.Left + len;
    bar.Box.Top = nb.Bottom - m.LineHeight;
    bar.Box.Bottom = bar.Box.Top + uy();
    std::int32_t lowest = nb.Top;
    // Looks for the lowest edge among boxes that have a font size, starting from the top of the
    // list, and sets the numerator's height above the denominator by that edge.
    for (const TFormatNode& b : n)
      if (b.Size > 0) lowest = std::max(lowest, b.Box.Bottom);
    ShiftV(n, bar.Box.Bottom + 6 * ux() - lowest);
    ShiftH(n, (len - wN) / 2);
    ShiftV(d, bar.Box.Top + m.LineHeight - 5 * uy() - Bounds(d).Top);
    ShiftH(d, nb.Left - Bounds(d).Left + (len - wD) / 2);
    TFormatNode group = m.NewGroupNode();
    group.Box = UnionRect(UnionRect(Bounds(n), bar.Box), Bounds(d));
    TBoxList out{group};
    Append(out, n);
    out.push_back(bar);
    Append(out, d);
    return out;
  }

  // The division code: a / b / c is one fraction over b . c.
  void Division() {
    // Looks ahead for further divisions by a single name or constant. For the code a b / c / the
    // first division finds c and the second sign next, builds b · c and reads past both, so one
    // fraction is made. Any other divisor ends the loop and gives a fraction within a fraction.
    if (!Need(2)) return;
    for (;;) {
      const std::int32_t next = Word(pc);
      const bool variable = (next == CodeVariable || next == CodeLocal) && Word(pc + 2) == OpDivide;
      const bool constantNext = next == CodeConstant && Word(pc + 1) == OpDivide;
      if (!variable && !constantNext) break;
      TBoxList extra;
      if (variable) {
        extra = next == CodeVariable ? NameBox(VariableName(Word(pc + 1)), true) : NameBox(LocalName(Word(pc + 1)), false);
        pc += 3;
      } else {
        extra = PushConstant();
        pc += 2;
      }
      TBoxList d = Take();
      stack.push_back(Binary(std::move(d), std::move(extra), OpTimes));
    }
    TBoxList d = Take();
    TBoxList n = Take();
    stack.push_back(Fraction(std::move(n), std::move(d)));
  }

  // Makes the font three sizes smaller, though fonts of size 5 or less stay, and scales the boxes
  // by 7/8. The scaling is from the origin, so positions change as well: a box from 80 to 120
  // becomes 70 to 105. Power therefore places the exponent only afterwards.
  static void ShrinkExponent(TBoxList& e) {
    for (TFormatNode& n : e) {
      if (n.Size > 5) n.Size -= 3;
      n.Box = {n.Box.Left * 7 / 8, n.Box.Top * 7 / 8, n.Box.Right * 7 / 8, n.Box.Bottom * 7 / 8};
      n.Width = n.Box.Right - n.Box.Left;
    }
  }
  static bool HasOperatorBox(const TBoxList& l) {
    return std::any_of(l.begin(), l.end(), [](const TFormatNode& n) { return n.Op != OpNone; });
  }
  // An operator in an exponent (the markers of a nested exponent are no operator: a^(b^c) is drawn
  // without brackets).
  static bool HasOperatorInExponent(const TBoxList& l) {
    return std::any_of(l.begin(), l.end(), [](const TFormatNode& n) {
      return n.Op != OpNone && n.Op != OpExponentFirst && n.Op != -OpExponentFirst;
    });
  }
  // The function-name box of a base that is a function call (sin(x) in sin(x)^2), or -1.
  static std::ptrdiff_t FindFunctionBase(const TBoxList& b) {
    // The brackets decide whether the call is the whole base. In sin(x + 1) the plus is inside
    // them and the call is found; in sin(x) · y the dot stands at depth 0, so the result is -1 and
    // the base is bracketed instead. An exponent mark already behind the name has the same effect.
    std::size_t i = 0;
    while (i < b.size() && b[i].IsGroup()) ++i;
    if (i >= b.size() || !b[i].IsFuncName) return -1;
    std::int32_t depth = 0;
    for (std::size_t k = i + 1; k < b.size(); ++k) {
      const TFormatNode& n = b[k];
      if (n.Kind == KindOpenBracket || n.Text == "(") ++depth;
      if (n.Kind == KindCloseBracket || n.Text == ")") --depth;
      if (depth == 0 && n.Op != OpNone) return -1;
    }
    return static_cast<std::ptrdiff_t>(i);
  }

  // Here e is the exponent, which hides the statement record of the same name. The exponent is
  // shrunk and bracketed before it is measured and moved, because both steps change its size.
  TBoxList Power(TBoxList b, TBoxList e) {
    ClearBreakMarks(e);
    ShrinkExponent(e);
    if (HasOperatorInExponent(e)) {
      Parenthesize(e);
      ShiftH(e, -1);
    }
    // Marks the start and the end of the exponent for later steps. This has to follow
    // Parenthesize, which puts new boxes at both ends. An exponent of one box carries the end mark
    // alone.
    if (e.size() > 1) e.front().Op = OpExponentFirst;
    e.back().Op = -OpExponentFirst;
    const std::ptrdiff_t f = FindFunctionBase(b);
    if (f >= 0) {
      // For a function call the exponent goes between the name and the bracketed argument, so
      // sin(x)^2 is drawn as sin, a raised 2 and then (x). The argument moves right by the width
      // of the exponent.
      const TFormatNode name = b[static_cast<std::size_t>(f)];
      ShiftH(e, name.Box.Right - Bounds(e).Left);
      ShiftV(e, name.Box.Top + 3 * uy() - ListAxis(m, e));
      const std::int32_t width = Bounds(e).Right - Bounds(e).Left;
      TBoxList rest(b.begin() + f + 1, b.end());
      ShiftH(rest, width);
      TBoxList out(b.begin(), b.begin() + f + 1);
      Append(out, e);
      Append(out, rest);
      out.front().Box = UnionRect(UnionRect(Bounds(b), Bounds(e)), Bounds(rest));
      if (!out.front().IsGroup()) GroupList(m, out);
      return out;
    }
    if (HasOperatorBox(b)) Parenthesize(b);
    const TIntRect bb = Bounds(b);
    ShiftH(e, bb.Right - Bounds(e).Left);
    ShiftV(e, bb.Top + 3 * uy() - ListAxis(m, e));
    const std::int32_t axis = ListAxis(m, b);
    // A tall exponent would reach down into the base. If its bottom is more than three units below
    // the base's axis it is lifted until it ends on the axis: with the axis at 50 and the bottom
    // at 60, it moves up by 10.
    if (axis < Bounds(e).Bottom - 3 * uy()) ShiftV(e, axis - Bounds(e).Bottom);
    TFormatNode group = m.NewGroupNode();
    group.Box = UnionRect(bb, Bounds(e));
    TBoxList out{group};
    Append(out, b);
    Append(out, e);
    return out;
  }

  // Encloses a list in two drawn bars. The closing bar is added before the height is measured
  // again for the opening one, so the second measurement covers the first bar too.
  TBoxList Abs(TBoxList a) {
    ClearBreakMarks(a);
    const TIntRect ab = Bounds(a);
    const std::int32_t h = GetHeight(a);
    TFormatNode close = m.NewTextNode("", h, StylePlain);
    close.Kind = KindAbsBar;
    close.Width = 7 * ux();
    close.Height = h;
    close.Box = {ab.Right, ab.Bottom + 2 * uy() - h, ab.Right + close.Width, ab.Bottom + 2 * uy()};
    a.push_back(close);
    const std::int32_t h2 = GetHeight(a);
    TFormatNode open = m.NewTextNode("", h2, StylePlain);
    open.Kind = KindAbsBar;
    open.Width = 7 * ux();
    open.Height = h2;
    open.Box = {ab.Left, ab.Bottom + 4 * uy() - h2, ab.Left + open.Width, ab.Bottom + 2 * uy()};
    // The content and the closing bar move right by seven units, the width of the opening bar,
    // which has been placed at the old left edge.
    ShiftH(a, 7 * ux());
    TBoxList out{open};
    Append(out, a);
    if (out.size() > 1 && out[1].IsGroup()) out.erase(out.begin() + 1);  // the new group covers the bars too
    GroupList(m, out);
    return out;
  }

  TBoxList Root(TBoxList a) {
    ClearBreakMarks(a);
    const TIntRect ab = Bounds(a);
    TFormatNode radical = m.NewTextNode("", m.BaseSize, StylePlain);
    radical.Kind = KindRadical;
    radical.Box = {ab.Left, ab.Top - 2 * uy(), ab.Right, ab.Bottom + uy()};
    // The hook of the sign grows with the height. Content 27 pixels high gives a sign 30 high with
    // units of one pixel, so the content moves right by 15 + 2 = 17 pixels to clear the hook.
    const std::int32_t extra = (radical.Box.Bottom - radical.Box.Top) / 2 + 2 * ux();
    radical.Width = (ab.Right - ab.Left) + extra;
    ShiftH(a, extra);
    radical.Box = UnionRect(radical.Box, Bounds(a));
    TBoxList out{radical};
    Append(out, a);
    return out;
  }

  // Condition operators by the compiler's operator code.
  TBoxList Condition(std::int32_t code, TBoxList a, TBoxList b) {
    // Comparisons and connectives share one table indexed by the operator code; a code outside it
    // is shown as a question mark. The result is bracketed in any case, so nested conditions show
    // their order without a rule of precedence.
    static const char* const names[] = {"", " < ", " > ", " <= ", " >= ", " = ", " <> ", " and ", " or "};
    TFormatNode op = m.NewTextNode(code >= 1 && code <= 8 ? names[code] : " ? ", m.BaseSize, StylePlain);
    op.Box.Left = Bounds(a).Right;
    op.Box.Right = op.Box.Left + op.Width;
    TBoxList o{op};
    AlignAxis(m, a, o);
    ShiftH(b, o.front().Box.Right - Bounds(b).Left);
    AlignAxis(m, o, b);
    TBoxList out = a;
    Append(out, o);
    Append(out, b);
    out.insert(out.begin(), m.NewGroupNode());
    out.front().Box = UnionRect(UnionRect(Bounds(a), o.front().Box), Bounds(b));
    Parenthesize(out);
    return out;
  }

  // Puts a name box in front of a list.
  TBoxList Named(TFormatNode name, TBoxList list, std::int32_t gap) {
    // The name takes the left edge of the list, and the list moves right by the name's width plus
    // the gap. The list's bounds are read before it moves, since they serve both placements.
    TBoxList nl{name};
    AlignAxis(m, list, nl);
    const TIntRect lb = Bounds(list);
    nl.front().Box.Left = lb.Left;
    nl.front().Box.Right = lb.Left + nl.front().Width;
    ShiftH(list, nl.front().Box.Left + nl.front().Width + gap - lb.Left);
    Append(nl, list);
    GroupList(m, nl);
    return nl;
  }
  TFormatNode FunctionName(const std::string& name) {
    // The Symbol font draws its letter G as a capital gamma. The other names are bold, and
    // IsFuncName on the box lets Power put an exponent directly behind the name.
    TFormatNode n = name == "GAMMA" ? m.NewTextNode("G", m.BaseSize, StyleSymbol)
                                    : m.NewTextNode(name, m.BaseSize, StyleBold);
    n.IsFuncName = true;
    n.Width += 2 * ux();
    return n;
  }

  TBoxList Function1(const std::string& name, TBoxList a) {
    Parenthesize(a);
    return Named(FunctionName(name), std::move(a), 0);
  }

  // Writes the two arguments in brackets with a separator, or with just a blank between them. An
  // empty name leaves out the function name, which named constants use to show a value with its
  // units.
  TBoxList Function2(const std::string& name, TBoxList a, TBoxList b, bool separator) {
    TFormatNode sep = m.NewTextNode(separator ? std::string(1, ArgumentSeparator) + " " : std::string(" "),
                                    m.BaseSize, StylePlain);
    TBoxList list = Follow(std::move(a), sep);
    list = FollowList(std::move(list), std::move(b));
    Parenthesize(list);
    if (name.empty()) return list;
    return Named(FunctionName(name), std::move(list), 0);
  }

  // Places a box at the right edge of a list, aligned with it.
  TBoxList Follow(TBoxList list, TFormatNode box) {
    // The bounds are read before the box is added and decide where it goes. The group's box is set
    // from the two parts afterwards, because the next call measures the grown list again.
    const TIntRect lb = Bounds(list);
    box.Box.Left = lb.Right;
    box.Box.Right = lb.Right + box.Width;
    TBoxList b{box};
    AlignAxis(m, list, b);
    Append(list, b);
    GroupList(m, list);
    list.front().Box = UnionRect(lb, b.front().Box);
    return list;
  }
  // Appends a whole list at the right edge. An empty next list changes nothing, but list itself
  // needs content to be measured; callers that start from nothing use the first argument as the
  // list instead.
  TBoxList FollowList(TBoxList list, TBoxList next) {
    const TIntRect lb = Bounds(list);
    if (next.empty()) return list;
    ShiftH(next, lb.Right - Bounds(next).Left);
    AlignAxis(m, list, next);
    const TIntRect nb = Bounds(next);
    Append(list, next);
    if (!list.front().IsGroup()) GroupList(m, list);
    list.front().Box = UnionRect(lb, nb);
    return list;
  }

  // Applies an argument-list entry to an argument: -1 hides it, n > 0 shows string value n.
  void FixArrayDotDot(TBoxList& list, std::int32_t entry) {
    // Changes the first visible box alone and leaves the loop. An entry of 0 keeps the argument as
    // it is. A range such as x[1..4] is passed as four elements; one entry can carry the range's
    // text and the others -1, so the call shows a single argument.
    if (entry == 0 || list.empty()) return;
    for (TFormatNode& n : list) {
      if (n.IsGroup()) continue;
      if (entry < 0) {
        n.Text.clear();
        n.Width = 0;
        n.Box.Right = n.Box.Left;
      } else {
        const std::string value = GetStringValue(entry);
        const std::string text =
            value.find("..") != std::string::npos ? ArrayRangeText(value, m.DisplaySubscripts) : SubscriptedName(value);
        const TFormatNode fresh = m.NewTextNode(text, n.Size, n.Style);
        n.Text = fresh.Text;
        n.Width = fresh.Width;
        n.Box.Right = n.Box.Left + n.Width;
      }
      break;
    }
    if (list.front().IsGroup()) {
      // The changed text may be shorter or longer than before, so the right edge is collected
      // again from the boxes with a font size. With the old edge, the next separator would stand
      // too far off or overlap.
      list.front().Box.Right = list.front().Box.Left;
      for (const TFormatNode& n : list)
        if (n.Size > 0) list.front().Box.Right = std::max(list.front().Box.Right, n.Box.Right);
    }
  }
  static std::int32_t Entry(const TArgumentList* list, std::int32_t k) {
    // A missing list, or a position outside it, counts as 0, which means shown as it stands. Calls
    // without an argument list can therefore use the same code.
    return list != nullptr && k >= 1 && k <= list->Count ? list->Entries[k] : 0;
  }
  static bool Shown(const TArgumentList* list, std::int32_t k) { return Entry(list, k) >= 0; }

  // Arguments placed in order with separators; hidden arguments leave no separator behind.
  TBoxList Arguments(std::vector<TBoxList> args, const TArgumentList* entries, std::int32_t inputs, bool colon) {
    // Places the arguments from left to right. With the entries 5, -1, -1, 0 the first is followed
    // by a separator because the fourth is still to come, the hidden two add nothing, and the call
    // reads like f(x[1..3], y).
    TBoxList out;
    const std::int32_t count = static_cast<std::int32_t>(args.size());
    for (std::int32_t i = 1; i <= count; ++i) {
      TBoxList a = std::move(args[static_cast<std::size_t>(i - 1)]);
      FixArrayDotDot(a, Entry(entries, i));
      out = out.empty() ? std::move(a) : FollowList(std::move(out), std::move(a));
      if (i == count) break;
      std::string sep;
      if (colon && i == inputs) {
        sep = " : ";
      } else {
        bool later = false;
        // With a colon, the search for a later argument stops at the last input. Hidden inputs at
        // the end would otherwise leave a separator in front of the colon.
        const std::int32_t last = colon && i < inputs ? inputs : count;
        for (std::int32_t k = i + 1; k <= last; ++k)
          if (Shown(entries, k)) {
            later = true;
            break;
          }
        if (Shown(entries, i) && later) sep = std::string(1, ArgumentSeparator) + " ";
      }
      TFormatNode s = m.NewTextNode(sep, m.BaseSize, StylePlain);
      s.Kind = KindBreak;
      out = Follow(std::move(out), s);
    }
    if (!out.empty() && !out.front().IsGroup()) GroupList(m, out);
    return out;
  }

  // ---- Function families ----
  void OneArgumentBy(const char* const* names, std::int32_t count, const std::string& family) {
    // The argument lies on top of the number that selects the function. A number outside the table
    // is a syntax error; otherwise the name is put in front of the bracketed argument.
    if (!Need(2)) return;
    TBoxList a = Take();
    std::int32_t sub = 0;
    if (!IntegerOf(Take(), sub) || sub < 1 || sub > count || names[sub - 1] == nullptr) {
      (void)family;
      Fail(LayoutSyntax);
      return;
    }
    stack.push_back(Function1(names[sub - 1], std::move(a)));
  }

  void PropertyCall(const std::string& symbol, bool withSubCode) {
    const TPropertyObject* object = property;
    // The cursor moves on before anything can fail, one record for each property call. The record
    // tells how many inputs lie on the stack; without one the call is treated as having none.
    if (property != nullptr) property = property->Next;
    const std::int32_t n = object != nullptr ? object->InputCount : 0;
    if (!Need(static_cast<std::size_t>(n + 1 + (withSubCode ? 1 : 0)))) return;
    TBoxList substanceList = Take();
    std::string substance = Unquoted(TextOf(substanceList));
    // A "0" in place of the substance means that the name has to come from the property record,
    // through its row in the substance table. The row is counted from 1 and checked against the
    // table first.
    if (substance == "0" && object != nullptr && object->SubstanceRow >= 1 &&
        object->SubstanceRow <= static_cast<std::int32_t>(SubstanceTable.size()))
      substance = SubstanceTable[static_cast<std::size_t>(object->SubstanceRow - 1)].Name;
    std::vector<TBoxList> inputs(static_cast<std::size_t>(n));
    for (std::int32_t k = n; k >= 1; --k) inputs[static_cast<std::size_t>(k - 1)] = Take();
    std::string name = symbol;
    if (withSubCode) {
      static const char* const subNames[] = {"Cp", "Visc", "k", "Pr", "SoundSpeed", "SurfaceTension", "b", "Cp",
                                             "Cv", "Fugacity"};
      std::int32_t sub = 0;
      if (!IntegerOf(Take(), sub) || sub < 1 || sub > 10) {
        Fail(LayoutSyntax);
        return;
      }
      name = subNames[sub - 1];
    }
    // r, w and b are letters of the Symbol font here and appear as rho, omega and beta; every
    // other property name is written in bold.
    TFormatNode symbolBox = m.NewTextNode(name, m.BaseSize,
                                          (name == "r" || name == "w" || name == "b") ? StyleSymbol : StyleBold);
    symbolBox.IsFuncName = true;
    TFormatNode sub = m.NewTextNode(substance, m.BaseSize, StylePlain);
    sub.Width += 2 * ux();
    sub.Box.Right = sub.Box.Left + sub.Width;
    TBoxList list{sub};
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::int32_t kind = object->InputKinds[static_cast<std::size_t>(k - 1)];
      // The kind of each input, counted from 1, picks the letter written before it: kind 1 gives
      // "T=", kind 2 gives "P=". An unknown kind gives a question mark and does not stop the
      // layout.
      const char letter = kind >= 1 && kind <= static_cast<std::int32_t>(PropertyInputLetters.size())
                              ? PropertyInputLetters[static_cast<std::size_t>(kind - 1)]
                              : '?';
      list = Follow(std::move(list),
                    m.NewTextNode(std::string(1, ArgumentSeparator) + " " + letter + "=", m.BaseSize, StylePlain));
      list = FollowList(std::move(list), std::move(inputs[static_cast<std::size_t>(k - 1)]));
    }
    if (!list.front().IsGroup()) GroupList(m, list);
    Parenthesize(list);
    stack.push_back(Named(symbolBox, std::move(list), 2 * ux()));
  }

  void ListFunction() {
    if (!Need(1)) return;
    std::int32_t n = 0;
    // From the bottom up the stack holds the function's number, the n arguments and their count.
    // The count has to be read first, as it tells how deep the other two lie.
    if (!IntegerOf(Take(), n) || n < 0 || !Need(static_cast<std::size_t>(n + 1))) {
      Fail(LayoutSyntax);
      return;
    }
    std::vector<TBoxList> args(static_cast<std::size_t>(n));
    for (std::int32_t k = n; k >= 1; --k) args[static_cast<std::size_t>(k - 1)] = Take();
    std::int32_t sub = 0;
    static const char* const names[] = {"Min", "Max", "Average", "Sum"};
    if (!IntegerOf(Take(), sub) || sub < 1 || sub > 4) {
      Fail(LayoutSyntax);
      return;
    }
    const TArgumentList* entries = arrayArgs;
    if (arrayArgs != nullptr) arrayArgs = arrayArgs->Next.get();
    TBoxList list = Arguments(std::move(args), entries, n, false);
    Parenthesize(list);
    stack.push_back(Named(FunctionName(names[sub - 1]), std::move(list), 0));
  }

  void ArrayElement() {
    if (!Need(1)) return;
    std::int32_t count = 0;
    // The count includes the array's name, so there are count - 1 indices and a count below 2 is
    // refused. Name, indices and the sub-code below them make count + 1 lists to take.
    if (!IntegerOf(Take(), count) || count < 2 || !Need(static_cast<std::size_t>(count + 1))) {
      Fail(LayoutMissingOperand);
      return;
    }
    std::vector<TBoxList> indices(static_cast<std::size_t>(count - 1));
    for (std::int32_t k = count - 1; k >= 1; --k) indices[static_cast<std::size_t>(k - 1)] = Take();
    TBoxList nameList = Take();
    Take();  // the sub-code
    std::string name = Unquoted(TextOf(nameList));
    TFormatNode nameBox = m.NewTextNode(name, m.BaseSize, StylePlain);
    TBoxList index;
    for (std::size_t k = 0; k < indices.size(); ++k) {
      if (k > 0) index = Follow(std::move(index), m.NewTextNode(std::string(1, ArgumentSeparator), m.BaseSize, StylePlain));
      index = index.empty() ? std::move(indices[k]) : FollowList(std::move(index), std::move(indices[k]));
    }
    for (TFormatNode& b : index) {
      b.Size = nameBox.Size - 2;
    }
    // The indices are moved down by half the font size of the name and slightly back to the left,
    // which makes them a subscript. For size 12 and a unit of one pixel their top lies 6 pixels
    // below the top of the name.
    ShiftV(index, nameBox.Box.Top + nameBox.Size / 2 * uy() - Bounds(index).Top);
    ShiftH(index, nameBox.Box.Right - 2 * ux() - Bounds(index).Left);
    TBoxList out{nameBox};
    Append(out, index);
    GroupList(m, out);
    stack.push_back(std::move(out));
  }

  // Tells from the written text whether a division occurs after the second separator of the
  // integral, that is in its limits or step. With a comma as separator, Integral(x/2, t, 0, 1)
  // gives false and Integral(x, t, a/2, 1) gives true. Deeper brackets are passed over.
  static bool IntegralHasStep(const std::string& text) {
    const std::string upper = UpperAscii(text);
    std::size_t p = upper.find("INTEGRAL");
    if (p == std::string::npos) return false;
    p = upper.find('(', p);
    if (p == std::string::npos) return false;
    std::int32_t depth = 0, separators = 0;
    for (std::size_t i = p; i < upper.size(); ++i) {
      const char c = upper[i];
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) break;
      if (depth == 1 && c == ArgumentSeparator) ++separators;
      if (depth == 1 && separators >= 2 && c == '/') return true;
    }
    return false;
  }

  void Integral() {
    if (!Need(4)) return;
    std::int32_t key = 0;
    // Finds the integral's key at a given depth. A table-based integral has it on top of the
    // stack; with limits it lies below lower limit, upper limit and step, at depth 3. The range
    // test keeps an ordinary number from being taken for a key.
    const auto keyIn = [&](std::size_t depth) {
      std::int32_t v = 0;
      return depth < stack.size() && IntegerOf(stack[stack.size() - 1 - depth], v) && v > 88880 &&
                     v <= layout::IntegralLastKey
                 ? v
                 : 0;
    };
    key = keyIn(0);
    if (key == 0 && stack.size() >= 7) key = keyIn(3);
    const TIntegralTerm* term = e.IntegralTerms.get();
    while (term != nullptr && term->Key != key) term = term->Next.get();
    if (key == 0 || term == nullptr) {
      Fail(LayoutIntegralNesting);
      return;
    }
    TBoxList upper, lower;
    const bool limits = term->TableBased == 0;
    if (limits) {
      Take();  // step
      upper = Take();
      lower = Take();
      // Each limit is reduced towards its own left edge, with the font four sizes smaller and the
      // widths at 70 percent. A box from 10 to 50 in a list starting at 10 then ends at 38.
      for (TBoxList* l : {&upper, &lower}) {
        const std::int32_t left = Bounds(*l).Left;
        for (TFormatNode& b : *l) {
          if (b.Size > 0) b.Size -= 4;
          b.Box.Left = left + static_cast<std::int32_t>(std::lround((b.Box.Left - left) * 0.7));
          b.Box.Right = left + static_cast<std::int32_t>(std::lround((b.Box.Right - left) * 0.7));
          b.Width = static_cast<std::int32_t>(std::lround(b.Width * 0.7));
        }
      }
    }
    Take();  // key
    Take();  // variable index
    TBoxList integrand = Take();
    Take();  // sub-code
    Parenthesize(integrand);
    const std::int32_t height = GetHeight(integrand);
    bool greek = false;
    const std::string var = FormatVariableName(SubscriptedName(VariableName(term->VarIndex)), 30, greek);
    TBoxList blank{m.NewTextNode(" ", m.BaseSize, StylePlain)};
    TBoxList dList{m.NewTextNode("d", m.BaseSize, StylePlain)};
    TFormatNode vBox = m.NewTextNode(var, m.BaseSize, greek ? StyleSymbol : StylePlain);
    vBox.Box.Left = dList.front().Box.Right + ux();
    vBox.Box.Right = vBox.Box.Left + vBox.Width;
    dList.push_back(vBox);
    GroupList(m, dList);
    TBoxList body = FollowList(std::move(integrand), std::move(blank));
    body = FollowList(std::move(body), std::move(dList));
    // The sign grows with the integrand but stays at least two sizes above the base font. An
    // integrand 60 pixels high, with a unit of one pixel, gives size 60 * 2 / 3 + 12 = 52.
    std::int32_t size = std::max((height * 2 / uy()) / 3 + 12, m.BaseSize + 2);
    TFormatNode sign = m.NewTextNode("", m.BaseSize, StylePlain);
    sign.Kind = KindIntegralSign;
    sign.Size = size;
    m.TextSizeStyle(size, StyleSymbol);
    sign.Width = m.StringWidth(std::string(1, static_cast<char>(186))) / 4 + 4 * ux();
    sign.Height = m.FontHeight(std::string(1, static_cast<char>(186)));
    // The font was changed just to measure the sign and is set back here, since text measurements
    // depend on the font set last.
    m.TextSizeStyle(m.BaseSize, StylePlain);
    sign.Box.Bottom = sign.Box.Top + sign.Height * 3 / 4;
    TBoxList s{sign};
    AlignAxis(m, body, s);
    TFormatNode& sg = s.front();
    const TIntRect bb = Bounds(body);
    sg.Box.Left = bb.Left;
    sg.Box.Right = sg.Box.Left + sg.Width + (2 * size / 6) * ux();
    if (limits) {
      ShiftH(upper, sg.Box.Left + sg.Width + ux() - Bounds(upper).Left);
      const std::int32_t uh = GetHeight(upper);
      ShiftV(upper, sg.Box.Top + uh / 2 - Bounds(upper).Bottom);
      if (!upper.empty()) upper.front().Box.Top -= 4 * ux();
      ShiftH(lower, sg.Box.Left + sg.Width - Bounds(lower).Left);
      ShiftV(lower, (size / 6) * ux() + (sg.Box.Bottom - Bounds(lower).Top) * 3 / 4);
      Append(s, upper);
      Append(s, lower);
    }
    // The integrand moves behind the sign only now, because the sign and its limits were placed
    // from the integrand's old left edge, which bb still holds.
    ShiftH(body, sg.Box.Right - bb.Left);
    TBoxList out = std::move(s);
    Append(out, body);
    GroupList(m, out);
    stack.push_back(std::move(out));
    const TIntegralTerm* last = e.IntegralTerms.get();
    while (last != nullptr && last->Next != nullptr) last = last->Next.get();
    // Further fractions may be stacked again once the last integral has been laid out. Between two
    // integrals the setting stays, as it was made for the whole statement.
    if (last == term) inlineFractions = false;
  }

  // The body is laid out from its written text, because the code holds the expanded terms and not
  // the formula. The text is spaced, cut into pieces, bracketed and set behind the sign, and the
  // expanded code is then skipped.
  void SumProduct(bool isSum) {
    const TSumRecord* record = sum;
    if (sum != nullptr) sum = sum->Next.get();
    if (record == nullptr) {
      Fail(LayoutSyntax);
      return;
    }
    const std::int32_t small = m.BaseSize - 3;
    std::string high = record->HighText;
    TFormatNode lowerBox = m.NewTextNode(record->IndexName + "=" + record->LowText, small, StylePlain);
    TFormatNode upperBox = m.NewTextNode(SubscriptedName(high), small, StylePlain);
    // The body text, spaced as written out.
    std::string text;
    for (char c : record->Expression) {
      if (c == ' ') continue;
      if (c == static_cast<char>(192)) c = EnDash;
      switch (c) {
        case '+': text += " + "; break;
        case '-': text += std::string(" ") + EnDash + " "; break;
        case '/': text += " / "; break;
        case '*': text += " "; break;
        case '(': text += "( "; break;
        case ')': text += " )"; break;
        default: text += c;
      }
    }
    TBoxList body;
    std::size_t i = 0;
    while (i < text.size()) {
      std::string piece;
      bool inSub = false, opsInSub = false;
      bool exponent = false;
      while (i < text.size() && piece.size() < 30) {
        // Collects one piece up to a blank or sign outside square brackets. Blanks within an index
        // are dropped: "x[i + 1]" becomes the single piece "x_i+1", with opsInSub set so that the
        // plus counts as part of the subscript.
        const char c = text[i];
        if (!inSub && (c == ' ' || c == '/' || c == '=' || c == '^')) break;
        ++i;
        if (c == '[') {
          inSub = true;
          piece += '_';
        } else if (c == ']') {
          inSub = false;
        } else if (inSub && c == ' ') {
          continue;
        } else {
          if (inSub && (c == '+' || c == EnDash || c == '*' || c == '/')) opsInSub = true;
          piece += c;
        }
      }
      // An empty piece means that the scan stands on a stop character. Taking that character here,
      // as the start of an exponent or as a piece of its own, is what moves the loop forward.
      if (piece.empty() && i < text.size()) {
        const char c = text[i++];
        if (c == '^') {
          exponent = true;
        } else {
          piece = std::string(1, c);
        }
      }
      // The exponent runs to the next operator, blank or separator outside its own brackets. A
      // closing bracket at depth 0 belongs to the surrounding expression and is left for the next
      // piece. An empty box follows to carry the end mark, since the exponent's own box carries
      // the start mark.
      if (exponent) {
        std::string ex;
        std::int32_t depth = 0;
        while (i < text.size()) {
          const char c = text[i];
          if (c == '(') ++depth;
          if (c == ')') {
            if (depth == 0) break;
            --depth;
          }
          if (depth == 0 && (c == ' ' || c == '*' || c == '+' || c == '-' || c == '/' || c == '=' || c == '^' ||
                             c == EnDash || c == ArgumentSeparator))
            break;
          ex += c;
          ++i;
        }
        TFormatNode eb = m.NewTextNode(ex, small, StylePlain);
        eb.Op = OpExponentFirst;
        eb.Width += ux();
        TFormatNode end = m.NewTextNode("", small, StylePlain);
        end.Op = -OpExponentFirst;
        end.Width = 0;
        const TIntRect bb = Bounds(body);
        eb.Box.Left = bb.Right + ux();
        eb.Box.Right = eb.Box.Left + eb.Width;
        eb.Box.Top -= m.LineHeight / 4;
        eb.Box.Bottom -= m.LineHeight / 4;
        end.Box.Left = end.Box.Right = eb.Box.Right;
        body.push_back(eb);
        body.push_back(end);
        // the body's group reaches over the exponent: what follows it (the closing bracket, the next
        // term) starts after it
        if (body.front().IsGroup()) body.front().Box = UnionRect(body.front().Box, eb.Box);
        continue;
      }
      if (piece.empty()) continue;
      bool greek = false;
      const std::string shown = piece == " " ? piece : FormatVariableName(SubscriptedName(piece), 30, greek);
      TFormatNode p = m.NewTextNode(shown, m.BaseSize, greek ? StyleSymbol : StylePlain);
      if (piece == " ") p.Kind = KindBreak;
      p.OpsInSub = opsInSub;
      const std::int32_t right = body.empty() ? 0 : Bounds(body).Right + ux();
      p.Box.Left = right;
      p.Box.Right = right + p.Width;
      body.push_back(p);
      if (!body.front().IsGroup()) {
        GroupList(m, body);
      } else {
        body.front().Box = UnionRect(body.front().Box, p.Box);
      }
    }
    if (body.empty()) body = Text(" ");
    if (!body.front().IsGroup()) GroupList(m, body);
    Parenthesize(body);
    if (!stack.empty()) AlignAxis(m, stack.back(), body);
    TFormatNode sign = m.NewTextNode(isSum ? "S" : "P", 24, StyleSymbol);
    sign.Kind = isSum ? KindSumSign : KindProductSign;
    if (!isSum) sign.Width += 2 * ux();
    // The sign's box is made at least as wide as the text under it, so a long lower limit does not
    // run into the body that starts behind the sign.
    sign.Width = std::max(sign.Width, lowerBox.Width) + 3 * ux();
    TBoxList s{sign};
    AlignAxis(m, body, s);
    TFormatNode& sg = s.front();
    const TIntRect bb = Bounds(body);
    sg.Box.Left = bb.Left;
    sg.Box.Right = sg.Box.Left + sg.Width;
    // Centres a limit on the sign and then moves it two units left. A limit 20 wide on a sign 40
    // wide that starts at 0 begins at 8 when a unit is one pixel; bottom fixes its lower edge.
    const auto centre = [&](TFormatNode& t, std::int32_t bottom) {
      const std::int32_t left = sg.Box.Left + (sg.Width - t.Width) / 2 - 2 * ux();
      const std::int32_t h = t.Box.Bottom - t.Box.Top;
      t.Box = {left, bottom - h, left + t.Width, bottom};
    };
    centre(lowerBox, sg.Box.Bottom + 8 * uy());
    centre(upperBox, sg.Box.Top + 4 * uy());
    ShiftH(body, sg.Box.Right + 4 * ux() - bb.Left);
    TBoxList out = std::move(s);
    out.push_back(lowerBox);
    out.push_back(upperBox);
    Append(out, body);
    GroupList(m, out);
    stack.push_back(std::move(out));
    // The code of the expanded body is skipped up to two successive end codes.
    while (pc <= e.CodeCount) {
      // Constants and operands in the skipped code are still counted, or everything after the sum
      // would show the wrong numbers. Words that take an operand are passed in twos, so an operand
      // with the same value as the end code is not mistaken for it.
      const std::int32_t w = Word(pc);
      if (w == CodeConstant) ++constant;
      if (w == CodeIntOperand) ++operand;
      if (w == TokenSumEnd && Word(pc + 1) == TokenSumEnd) {
        pc += 2;
        return;
      }
      pc += CodeTakesOperand(w) ? 2 : 1;
    }
  }

  // A call of a user routine, module or external routine: bold name, arguments in brackets, outputs
  // after a colon.
  TBoxList RoutineCall(const std::string& name, std::int32_t inCount, std::int32_t outCount, bool colon,
                       const TArgumentList* entries) {
    // The output count may be given as a negative number; only its size matters here. The caller
    // has to make sure that all inputs and outputs are on the stack, inputs below outputs, before
    // calling.
    const std::int32_t outs = std::min(std::abs(outCount), 1000);
    const std::int32_t total = inCount + outs;
    std::vector<TBoxList> args(static_cast<std::size_t>(std::max(total, 0)));
    for (std::int32_t k = total; k >= 1; --k) args[static_cast<std::size_t>(k - 1)] = Take();
    TBoxList list = Arguments(std::move(args), entries, inCount, colon && outs > 0);
    if (list.empty()) list = Text("");
    Parenthesize(list);
    TFormatNode nameBox = m.NewTextNode(name.substr(0, 30), m.BaseSize, StyleBold);
    TBoxList out;
    // A call with outputs is a statement and starts with the word Call. Without outputs it is a
    // function within an expression and shows its name alone.
    if (outs > 0) {
      TFormatNode callBox = m.NewTextNode("Call  ", m.BaseSize, StylePlain);
      nameBox.Box.Left = callBox.Width;
      nameBox.Box.Right = nameBox.Box.Left + nameBox.Width;
      TBoxList head{callBox, nameBox};
      GroupList(m, head);
      AlignAxis(m, list, head);
      ShiftH(list, Bounds(head).Right + 3 - Bounds(list).Left);
      out = std::move(head);
    } else {
      TBoxList head{nameBox};
      AlignAxis(m, list, head);
      ShiftH(list, Bounds(head).Right + 3 - Bounds(list).Left);
      out = std::move(head);
    }
    Append(out, list);
    GroupList(m, out);
    return out;
  }

  // Returns the argument list for a call, ignoring case. If the list at the cursor has another
  // name, all lists of the statement are searched; if none fits, the one at the cursor is returned
  // after all. The cursor moves by one in every case.
  const TArgumentList* NextCall(const std::string& name) {
    const TArgumentList* found = call;
    if (found != nullptr && UpperAscii(found->Name) != UpperAscii(name)) {
      for (const TArgumentList* l = e.Calls.get(); l != nullptr; l = l->Next.get())
        if (UpperAscii(l->Name) == UpperAscii(name)) {
          found = l;
          break;
        }
    }
    if (call != nullptr) call = call->Next.get();
    return found;
  }

  // The name of an output is taken from the left side of the statement's text, without leading
  // tildes. "~x[2]=f(a)" gives x_2 when subscripts are displayed. Only the first 30 characters are
  // searched for the equals sign.
  std::string CallOutputName() const {
    std::string t = e.Text.substr(0, 30);
    while (!t.empty() && t.front() == '~') t.erase(0, 1);
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) return "????";
    return SubscriptedName(t.substr(0, eq));
  }

  void UserRoutineCall() {
    std::int32_t r = 0;
    if (!Need(1) || !IntegerOf(Take(), r)) {
      Fail(LayoutSyntax);
      return;
    }
    // The call's argument list names the routine (the number in the code may be older than the
    // routine table, as the evaluator also allows).
    const TArgumentList* entries = call;
    while (entries != nullptr && entries->Kind <= 0) entries = entries->Next.get();
    // Lists without a positive Kind are passed over, and the cursor goes behind the one that was
    // used, so the next routine call in the same statement gets its own list.
    if (entries != nullptr) call = entries->Next.get();
    const auto sameName = [](const TRoutineRecord* rr, const TArgumentList* l) {
      return rr != nullptr && l != nullptr && UpperAscii(rr->Name) == UpperAscii(l->Name);
    };
    const TRoutineRecord* found = r >= 1 && r <= MaxRoutines ? RoutineTable[r].get() : nullptr;
    if (entries != nullptr && !sameName(found, entries)) {
      found = nullptr;
      for (std::int32_t k = 1; k <= RoutineCount && k <= MaxRoutines && found == nullptr; ++k)
        if (sameName(RoutineTable[k].get(), entries)) found = RoutineTable[k].get();
    }
    if (found == nullptr) {
      Fail(LayoutSyntax);
      return;
    }
    const TRoutineRecord& routineRecord = *found;
    std::int32_t out = routineRecord.OutputCount;
    std::int32_t in = routineRecord.InputCount;
    // An array passed as a range (f(x[1..4])) stands on the stack as its elements: the inputs are the
    // sum of the sizes of the call's input groups.
    if (entries != nullptr && entries->GroupCount >= in && in >= 1) {
      std::int32_t elements = 0;
      for (std::int32_t g = 1; g <= in && g <= MaxArgumentGroups; ++g) elements += std::max<std::int32_t>(1, entries->GroupSizes[static_cast<std::size_t>(g)]);
      in = elements;
    }
    // A routine with outputs is coded as one statement per output, k being the output's number.
    // Each stores its left-side name in the layout, and only the statement with k equal to the
    // output count shows the call. With two outputs the first statement shows nothing and the
    // second shows both names.
    if (out > 0) {
      std::int32_t k = 0;
      if (!Need(1) || !IntegerOf(Take(), k)) {
        Fail(LayoutSyntax);
        return;
      }
      if (m.argTexts_.size() < 1000) m.argTexts_.resize(1000);
      m.argTexts_[static_cast<std::size_t>(std::clamp(k, 1, 1000) - 1)] = k >= 1000 ? "..." : CallOutputName();
      if (k != out) {
        stack.clear();
        showNothing = true;
        done = true;
        return;
      }
      for (std::int32_t j = 1; j <= std::min(out, 1000); ++j) {
        bool greek = false;
        const std::string shown = FormatVariableName(m.argTexts_[static_cast<std::size_t>(j - 1)], 30, greek);
        stack.push_back(Text(shown, greek ? StyleSymbol : StylePlain));
      }
      // The assigned output below the call is not shown: the call shows every output.
      if (stack.size() > static_cast<std::size_t>(in + out)) stack.erase(stack.begin());
    }
    if (!Need(static_cast<std::size_t>(in + out))) return;
    TBoxList result = RoutineCall(routineRecord.Name, in, out, true, entries);
    stack.push_back(std::move(result));
    if (out > 0) done = true;
  }

  void ModuleCall() {
    std::int32_t k = 0;
    const std::int32_t index = std::abs(e.CalledModule);
    if (index < 1 || static_cast<std::size_t>(index) >= ModuleList.size() || ModuleList[static_cast<std::size_t>(index)] == nullptr) {
      Fail(LayoutSyntax);
      return;
    }
    const TModuleRecord& unit = *ModuleList[static_cast<std::size_t>(index)];
    if (!Need(1) || !IntegerOf(Take(), k)) {
      Fail(LayoutSyntax);
      return;
    }
    // The first output starts a new collection, and each statement then adds the box of its own
    // output, found at the bottom of the stack. The collection lives in the layout, so the
    // statements of one call must be formatted one after another.
    if (k == 1) m.moduleCollection_.clear();
    if (!stack.empty()) {
      for (const TFormatNode& n : stack.front())
        if (!n.IsGroup()) {
          m.moduleCollection_.push_back(n);
          break;
        }
    }
    if (k < unit.OutputCount) {
      stack.clear();
      showNothing = true;
      done = true;
      return;
    }
    const std::int32_t in = unit.InputCount;
    // Inputs lie on top of the statement's own output list.
    if (!Need(static_cast<std::size_t>(in))) return;
    std::vector<TBoxList> inputs(static_cast<std::size_t>(in));
    for (std::int32_t j = in; j >= 1; --j) inputs[static_cast<std::size_t>(j - 1)] = Take();
    stack.clear();
    for (TBoxList& input : inputs) stack.push_back(std::move(input));
    // The collected boxes come from other statements and still have their old places. They are set
    // back to the left edge and to the top of this statement before RoutineCall lines them up as
    // outputs.
    for (TFormatNode n : m.moduleCollection_) {
      n.Box = {0, m.Top, n.Width, m.Top + n.Height};
      stack.push_back(TBoxList{n});
    }
    const std::int32_t outs = static_cast<std::int32_t>(m.moduleCollection_.size());
    m.moduleCollection_.clear();
    stack.push_back(RoutineCall(unit.Name, in, outs, unit.HasColon != 0, nullptr));
    done = true;
  }

  void ExternalFunctionCall() {
    std::int32_t count = 0;
    // The count includes the text argument, so count - 1 ordinary arguments lie above it. The key
    // that identifies the function is at the bottom.
    if (!Need(1) || !IntegerOf(Take(), count) || count < 1 || !Need(static_cast<std::size_t>(count + 1))) {
      Fail(LayoutSyntax);
      return;
    }
    std::vector<TBoxList> args(static_cast<std::size_t>(count - 1));
    for (std::int32_t k = count - 1; k >= 1; --k) args[static_cast<std::size_t>(k - 1)] = Take();
    TBoxList textArg = Take();
    std::int32_t key = 0;
    IntegerOf(Take(), key);
    const TExternalFunction* f = ExternalFunctionBySequence(key);
    const std::string name = f != nullptr ? f->Name.substr(0, 30) : "????";
    const TArgumentList* entries = NextCall(name);
    TBoxList list = Arguments(std::move(args), entries, count - 1, false);
    std::int32_t n = 0;
    std::string prefix;
    const std::string t = TextOf(textArg);
    // The text argument is the number of a string value, shown in quotes, or the name of a string
    // variable, recognised by its final dollar sign. The number 0 means that none was written, and
    // nothing is shown for it.
    if (IntegerOf(textArg, n)) {
      if (n > 0) prefix = Quoted(GetStringValue(n)) + ArgumentSeparator + " ";
    } else if (!t.empty() && t.back() == '$') {
      prefix = t + ArgumentSeparator + " ";
    }
    if (!prefix.empty()) list = FollowList(Text(prefix), std::move(list));
    if (list.empty()) list = Text("");
    Parenthesize(list);
    TFormatNode nameBox = m.NewTextNode(name, m.BaseSize, StyleBold);
    TBoxList head{nameBox};
    AlignAxis(m, list, head);
    ShiftH(list, nameBox.Width + 2 - Bounds(list).Left);
    Append(head, list);
    GroupList(m, head);
    stack.push_back(std::move(head));
  }

  void ErrorCall() {
    TBoxList value;
    // The value after the message is optional, and the height of the stack tells whether it is
    // there: three lists make a call without it, a fourth is the value on top.
    const bool withValue = stack.size() > 3;
    if (withValue) value = Take();
    TBoxList message = Take();
    TBoxList kind = Take();  // sub-code
    (void)kind;
    std::int32_t k = 0;
    std::string text = TextOf(message);
    if (ReadsAsInteger(text, k)) {
      if (k < 1) {
        text = "''";
      } else {
        const std::string s = GetStringValue(k);
        // A message of 31 characters or more is cut to its first 26 and two dots, while one of 30
        // is still shown in full.
        text = s.size() >= 31 ? "'" + s.substr(0, 26) + "..'" : Quoted(s);
      }
    }
    TBoxList list = Text(text);
    if (withValue) {
      list = Follow(std::move(list), m.NewTextNode(std::string(1, ArgumentSeparator) + " ", m.BaseSize, StylePlain));
      list = FollowList(std::move(list), std::move(value));
    }
    Parenthesize(list);
    const std::string name = stack.empty() ? std::string() : TextOf(stack.back());
    stack.clear();
    stack.push_back(Named(m.NewTextNode(("Call " + name).substr(0, 35), m.BaseSize, StyleBold), std::move(list), 0));
    done = true;
  }

  // ---- Convert, string and two-argument functions ----
  // The integer a list shows (a negative number is a unary minus in front of its constant).
  static bool SignedIntegerOf(const TBoxList& list, std::int32_t& value) {
    // Joins the texts of all visible boxes and turns the en dash back into a minus sign before
    // reading the number. The boxes "–" and "3" thus give -3, which IntegerOf would refuse.
    std::string text;
    for (const TFormatNode& n : list)
      if (!n.IsGroup()) text += n.Text;
    for (char& c : text)
      if (c == EnDash) c = '-';
    return ReadsAsInteger(text, value);
  }

  TBoxList Function3(const std::string& name, TBoxList a, TBoxList b, TBoxList c) {
    const std::string sep = std::string(1, ArgumentSeparator) + " ";
    TBoxList list = Follow(std::move(a), m.NewTextNode(sep, m.BaseSize, StylePlain));
    list = FollowList(std::move(list), std::move(b));
    list = Follow(std::move(list), m.NewTextNode(sep, m.BaseSize, StylePlain));
    list = FollowList(std::move(list), std::move(c));
    Parenthesize(list);
    return Named(FunctionName(name), std::move(list), 0);
  }

  // A unit or scale word of Convert and ConvertTemp: the text when it is a string value known at compile
  // time (its raised index), else nothing (the operand is a string variable).
  static bool UnitText(const TBoxList& list, std::string& text) {
    // The compiler adds a fixed offset to the number of a unit's text to tell it from an ordinary
    // value. Offset plus 7 therefore means string value 7, and anything below the offset is no
    // unit text.
    std::int32_t code = 0;
    if (!IntegerOf(list, code) || code < layout::RaiseUnitText) return false;
    text = GetStringValue(code - layout::RaiseUnitText);
    return true;
  }

  void ConvertCall() {
    // With both units known, the call is shown as the factor times the new units over the old
    // ones. If either comes from a string variable, it is shown as a call of Convert with the two
    // units, and the factor is left out.
    if (!Need(3)) return;
    TBoxList to = Take();
    TBoxList from = Take();
    TBoxList factor = Take();
    std::string toText, fromText;
    const bool toKnown = UnitText(to, toText), fromKnown = UnitText(from, fromText);
    if (toKnown && fromKnown) {
      // The factor times the unit ratio: the units to over the units from.
      if (TrimBlanks(fromText).empty()) fromText = "1";
      TBoxList ratio = Text(PrepareUnits(toText), StyleItalic);
      if (fromText != "1") {
        // The ratio of units is always stacked, even in an integral that writes its divisions on
        // one line, so the setting is saved, switched off and put back.
        const bool inlineSaved = inlineFractions;
        inlineFractions = false;
        ratio = Fraction(std::move(ratio), Text(PrepareUnits(fromText), StyleItalic));
        inlineFractions = inlineSaved;
      }
      if (!ratio.front().IsGroup()) GroupList(m, ratio);
      if (!factor.front().IsGroup()) GroupList(m, factor);
      TBoxList product = Binary(std::move(factor), std::move(ratio), OpTimes);
      Parenthesize(product);
      stack.push_back(std::move(product));
      return;
    }
    if (toKnown) to = Text(Quoted(toText));
    if (fromKnown) from = Text(Quoted(fromText));
    stack.push_back(Function2("Convert", std::move(from), std::move(to), true));
  }
  std::string PrepareUnits(const std::string& units) const { return m.PrepareUnitText(units); }

  void TwoArgumentFunction() {
    if (!Need(3)) return;
    TBoxList b = Take();
    TBoxList a = Take();
    std::int32_t sub = 0;
    if (!IntegerOf(Take(), sub)) sub = 0;
    static const char* const names[] = {"CONCAT$", "STRINGPOS", "INTEGRALVALUE", "RANDOM", "MOD", "UncertaintyOf"};
    switch (sub) {
      case 1:
      case 2:
      case 4:
      // The numbers 1, 2, 4 and 5 show both arguments as they are. An unreadable number has been
      // set to 0 above and so ends in the syntax error at the bottom.
      case 5: stack.push_back(Function2(names[sub - 1], std::move(a), std::move(b), true)); return;
      case 3: {
        // The second word is the number of the integrated variable: its name is shown.
        std::int32_t index = 0;
        if (IntegerOf(b, index)) b = NameBox(VariableName(index), true);
        stack.push_back(Function2(names[sub - 1], std::move(a), std::move(b), true));
        return;
      }
      // Two operands are on the stack here as well, but the second is not shown.
      case 6: stack.push_back(Function1(names[sub - 1], std::move(a))); return;
      default: Fail(LayoutSyntax); return;
    }
  }

  void ThreeArgumentFunction() {
    if (!Need(4)) return;
    TBoxList c = Take();
    TBoxList b = Take();
    TBoxList a = Take();
    std::int32_t sub = 0;
    if (!IntegerOf(Take(), sub)) sub = 0;
    if (sub == 1) {
      stack.push_back(Function3("COPY$", std::move(a), std::move(b), std::move(c)));
      return;
    }
    if (sub != 2) {
      Fail(LayoutSyntax);
      return;
    }
    // The temperature scales known at compile time are shown by their letters.
    for (TBoxList* scale : {&a, &b}) {
      std::string text;
      if (UnitText(*scale, text)) *scale = Text(UpperAscii(text));
    }
    stack.push_back(Function3("ConvertTemp", std::move(a), std::move(b), std::move(c)));
  }

  // ---- Table functions ----
  // The name of a table reference: a table or lookup file in single quotes, a string variable by its
  // name, "??" when the table no longer exists. A lookup-file number that names no file is an error.
  std::string TableNameText(std::int32_t reference) {
    // References beyond the offset stand for a string variable that holds the table's name. In a
    // routine a positive one is a local and a negative one a variable of the unit; the sign is
    // passed on because LocalName makes the same distinction.
    if (std::abs(reference) > layout::TableIdByVariable) {
      const std::int32_t k = std::abs(reference) - layout::TableIdByVariable;
      if (routine > 0) return LocalName(reference > 0 ? k : -k);
      return VariableName(k);
    }
    std::string name;
    if (TableReferenceName(reference, name)) return Quoted(name);
    if (reference > 0) Fail(LayoutNoLookupFile);
    return "??";
  }

  // A column operand: a column found at compile time ("#" and its number) shows the column's name.
  TBoxList ColumnOperand(TBoxList list, std::int32_t reference) {
    std::int32_t visible = 0;
    const TFormatNode* only = nullptr;
    for (const TFormatNode& n : list)
      if (!n.IsGroup()) {
        ++visible;
        only = &n;
      }
    // The operand must be one box whose second character is "#", the first being the quote. '#3'
    // is then replaced by the name of column 3 in quotes. An expression, a number that is not
    // whole or a column that cannot be found leaves the operand as it was.
    if (visible != 1 || only->Text.size() < 2 || only->Text[1] != '#') return list;
    std::string number = Unquoted(only->Text).substr(1);
    std::int32_t column = 0;
    std::string name;
    if (number.find_first_of(".Ee") != std::string::npos || !ReadsAsInteger(number, column) ||
        !TableReferenceColumnName(reference, column, name))
      return list;
    if (m.DisplaySubscripts && !name.empty() && name.back() == ']') {
      const std::size_t open = name.find('[');
      if (open != std::string::npos) {
        name[open] = '_';
        // The closing bracket becomes a mark that ends the subscript rather than being dropped,
        // because a closing quote still follows the name and is not part of the subscript.
        name.back() = SubscriptEndRaised;
      }
    }
    return Text(Quoted(name));
  }

  // Name(first, second, ...): the arguments with separators, bracketed, the bold name in front with its
  // right edge 3 pixels after its text.
  TBoxList TableCall(const std::string& name, std::vector<TBoxList> args) {
    const std::string sep = std::string(1, ArgumentSeparator) + " ";
    TBoxList list;
    for (TBoxList& a : args) {
      // Arguments without boxes are left out along with their separator. Testing the growing list,
      // not the position, is what keeps a separator from standing first.
      if (a.empty()) continue;
      if (!a.front().IsGroup()) GroupList(m, a);
      if (!list.empty()) {
        TFormatNode s = m.NewTextNode(sep, m.BaseSize, StylePlain);
        s.Kind = KindBreak;
        list = Follow(std::move(list), s);
      }
      list = list.empty() ? std::move(a) : FollowList(std::move(list), std::move(a));
    }
    if (list.empty()) list = Text("");
    Parenthesize(list);
    TFormatNode nameBox = m.NewTextNode(name, m.BaseSize, StyleBold);
    nameBox.IsFuncName = true;
    return Named(nameBox, std::move(list), 3 - ux());
  }

  // A label "name = " in front of a value.
  TBoxList Labelled(const std::string& label, TBoxList value) {
    TBoxList head = Text(label + " = ");
    if (!value.front().IsGroup()) GroupList(m, value);
    return FollowList(std::move(head), std::move(value));
  }
  // Gives a column's name without quotes, for use as the label of its value. All visible boxes are
  // joined first, so that the quotes at both ends belong to the same text.
  static std::string PlainText(const TBoxList& list) {
    std::string text;
    for (const TFormatNode& n : list)
      if (!n.IsGroup()) text += n.Text;
    return Unquoted(text);
  }

  void LookupCall(std::int32_t token) {
    // The order on the stack differs. From the bottom, Lookup has mode, table, row, column and
    // flag; LookupRow has mode, table, column, flag and value; LookupCol has mode, table, row and
    // value, without a flag. The lists taken below follow these orders.
    const bool byName = token != TokenLookupCol;
    if (!Need(byName ? 5 : 4)) return;
    TBoxList last = Take();  // Lookup: the by-name flag; LookupCol and LookupRow: the value
    if (token == TokenLookup) last = Take();  // the column
    TBoxList middle;
    if (token == TokenLookupRow) {
      Take();  // the by-name flag
    }
    middle = Take();  // Lookup, LookupCol: the row; LookupRow: the column
    TBoxList tableList = Take();
    std::int32_t mode = 0, reference = 0;
    if (!IntegerOf(Take(), mode) || !SignedIntegerOf(tableList, reference)) {
      Fail(LayoutSyntax);
      return;
    }
    std::string name;
    if (token == TokenLookup) {
      last = ColumnOperand(std::move(last), reference);
      name = mode == layout::LookupModeString ? "Lookup$" : mode == layout::LookupModeEmptyTest ? "LookupCellEmpty" : "Lookup";
    } else if (token == TokenLookupRow) {
      middle = ColumnOperand(std::move(middle), reference);
      name = mode == layout::LookupModeString ? "Lookup$Row" : "LookupRow";
    } else {
      name = "LookupCol";
    }
    std::vector<TBoxList> args;
    // Reference 0 names no table, and the call is then shown with its other arguments only.
    if (reference != 0) args.push_back(Text(TableNameText(reference)));
    args.push_back(std::move(middle));
    args.push_back(std::move(last));
    if (Failed()) return;
    stack.push_back(TableCall(name, std::move(args)));
  }

  void InterpolateCall() {
    if (!Need(6)) return;
    TBoxList value = Take();
    TBoxList swapList = Take();
    TBoxList independent = Take();
    TBoxList dependent = Take();
    TBoxList tableList = Take();
    std::int32_t sub = 0, reference = 0, swap = 0;
    static const char* const names[] = {"Interpolate1", "Interpolate2", "Interpolate", "Differentiate1",
                                        "Differentiate2", "Differentiate"};
    if (!IntegerOf(Take(), sub) || sub < 1 || sub > 6 || !SignedIntegerOf(tableList, reference) ||
        !SignedIntegerOf(swapList, swap)) {
      Fail(LayoutSyntax);
      return;
    }
    independent = ColumnOperand(std::move(independent), reference);
    dependent = ColumnOperand(std::move(dependent), reference);
    // The label has to be read after ColumnOperand, to get the column's name and not its number,
    // and before the lists are moved into the arguments, which empties them. A call then reads
    // like Interpolate('tab', 'h', 'T', T = 300).
    const std::string given = PlainText(independent);
    // The columns in the order they were written: the given one second in the usual form.
    std::vector<TBoxList> args;
    args.push_back(Text(TableNameText(reference)));
    if (swap == layout::SwapGivenFirst) {
      args.push_back(std::move(independent));
      args.push_back(std::move(dependent));
    } else {
      args.push_back(std::move(dependent));
      args.push_back(std::move(independent));
    }
    args.push_back(Labelled(given, std::move(value)));
    if (Failed()) return;
    stack.push_back(TableCall(names[sub - 1], std::move(args)));
  }

  void Interpolate2DCall() {
    if (!Need(10)) return;
    TBoxList points = Take();
    TBoxList second = Take();
    TBoxList first = Take();
    TBoxList secondPosition = Take();
    TBoxList firstPosition = Take();
    std::array<TBoxList, 3> columns;
    for (std::int32_t k = 2; k >= 0; --k) columns[static_cast<std::size_t>(k)] = Take();
    TBoxList tableList = Take();
    Take();  // the sub-code
    std::int32_t reference = 0, l = 0, j = 0;
    // The two positions, each from 1 to 3, tell which of the three columns the first and the
    // second value belong to. They are checked here because they serve as array indexes just
    // below.
    if (!SignedIntegerOf(tableList, reference) || !IntegerOf(firstPosition, l) || !IntegerOf(secondPosition, j) ||
        l < 1 || l > 3 || j < 1 || j > 3) {
      Fail(LayoutSyntax);
      return;
    }
    for (TBoxList& c : columns) c = ColumnOperand(std::move(c), reference);
    const std::string firstName = PlainText(columns[static_cast<std::size_t>(l - 1)]);
    const std::string secondName = PlainText(columns[static_cast<std::size_t>(j - 1)]);
    std::vector<TBoxList> args;
    args.push_back(Text(TableNameText(reference)));
    for (TBoxList& c : columns) args.push_back(std::move(c));
    args.push_back(Labelled(firstName, std::move(first)));
    args.push_back(Labelled(secondName, std::move(second)));
    // The number of points shows when it was written (the default is left out).
    std::int32_t n = 0;
    if (!IntegerOf(points, n) || n != layout::Interpolate2DDefaultPoints) args.push_back(std::move(points));
    if (Failed()) return;
    stack.push_back(TableCall("Interpolate2D", std::move(args)));
  }

  void TableValueCall() {
    if (!Need(3)) return;
    TBoxList column = Take();
    TBoxList row = Take();
    TBoxList table = Take();
    std::int32_t code = 0;
    std::int32_t visible = 0;
    for (const TFormatNode& n : column) visible += n.IsGroup() ? 0 : 1;
    // A column known when the statement was compiled is coded as its string number plus an offset,
    // which is taken off again to fetch the name.
    if (visible == 1 && IntegerOf(column, code) && code > layout::RaiseTableValueColumn) {
      // A column given by its name.
      std::string name = GetStringValue(code - layout::RaiseTableValueColumn);
      if (m.DisplaySubscripts && !name.empty() && name.back() == ']') {
        const std::size_t open = name.find('[');
        if (open != std::string::npos) {
          name[open] = '_';
          name.back() = SubscriptEndRaised;
        }
      }
      column = Text(Quoted(name));
    } else {
      // A string variable holding the column's name: its raise is no part of what was written.
      std::vector<std::size_t> shown;
      for (std::size_t k = 0; k < column.size(); ++k)
        if (!column[k].IsGroup()) shown.push_back(k);
      // For a string variable the offset appears as an addition at the end. If the last visible
      // box is the offset and the one before it a plus, everything before the plus is kept. The
      // old group box is dropped and a new one made, since its width no longer fits.
      if (shown.size() >= 3 && column[shown.back()].Text == std::to_string(layout::RaiseTableValueColumn) &&
          column[shown[shown.size() - 2]].Op == OpAdd) {
        TBoxList left;
        for (std::size_t k = 0; k < shown[shown.size() - 2]; ++k)
          if (k > 0 || !column[k].IsGroup()) left.push_back(column[k]);
        GroupList(m, left);
        column = std::move(left);
      }
    }
    stack.push_back(Function3("TableValue", std::move(table), std::move(row), std::move(column)));
  }

  // ---- External procedure calls ----
  // One statement per output: the statements before the last collect their outputs and show nothing;
  // the last shows the whole call with every output.
  void ExternalProcedureCall() {
    if (!Need(5)) return;
    std::int32_t k = 0, key = 0, outputs = 0, inputs = 0;
    if (!IntegerOf(Take(), k) || !IntegerOf(Take(), key) || !IntegerOf(Take(), outputs) ||
        !IntegerOf(Take(), inputs) || inputs < 1 || outputs < 0) {
      Fail(LayoutSyntax);
      return;
    }
    // Works like ModuleCall, with a collection of its own: output 1 clears it, every statement
    // adds its output from the bottom of the stack, and the last one shows the call. With no more
    // than one output the call is shown at once.
    if (k == 1) m.externalCollection_.clear();
    for (const TFormatNode& n : stack.front())
      if (!n.IsGroup()) {
        m.externalCollection_.push_back(n);
        break;
      }
    if (outputs >= 2 && k < outputs) {
      stack.clear();
      showNothing = true;
      done = true;
      return;
    }
    // Below the counts: the text argument and the inputs, above the statement's own output.
    if (!Need(static_cast<std::size_t>(inputs + 1))) return;
    std::vector<TBoxList> args(static_cast<std::size_t>(inputs));
    for (std::int32_t j = inputs; j >= 1; --j) args[static_cast<std::size_t>(j - 1)] = Take();
    // The blank text argument stands in for one not written.
    if (TextOf(args.front()) == "' '") args.erase(args.begin());
    const std::int32_t shownInputs = static_cast<std::int32_t>(args.size());
    const TExternalProcedure* procedure = ExternalProcedureBySequence(key);
    const std::string name = procedure != nullptr ? procedure->Name.substr(0, 30) : "????";
    const TArgumentList* entries = NextCall(name);
    const std::int32_t outs = static_cast<std::int32_t>(m.externalCollection_.size());
    // Entries are matched to arguments by position. A list of a different length would hide or
    // rename the wrong ones, so it is ignored and all arguments are shown as they stand.
    if (entries != nullptr && entries->Count != shownInputs + outs) entries = nullptr;
    stack.clear();
    for (TBoxList& a : args) stack.push_back(std::move(a));
    for (TFormatNode n : m.externalCollection_) {
      n.Box = {0, m.Top, n.Width, m.Top + n.Height};
      stack.push_back(TBoxList{n});
    }
    m.externalCollection_.clear();
    stack.push_back(RoutineCall(name, shownInputs, outs, true, entries));
    done = true;
  }

  // ---- Routine conditions ----
  bool IsRoutineCondition() const { return routine > 0 && e.JumpTargets != nullptr && e.JumpTargets->Condition != 0; }

  void RoutineCondition() {
    Take();  // the right side (0)
    TBoxList cond = Take();
    // The jump that follows the condition tells UNTIL (back to a REPEAT label) from IF.
    bool until = false;
    const TEquationRecord* jump = e.Next.get();
    // The statement after the condition is the jump taken when it fails. A target above 32000 is
    // the label of a Repeat line, so the condition belongs to Until; other targets belong to If.
    if (jump != nullptr && jump->CodeCount >= 2 && jump->Code[1] == CodeGoto && jump->Code[2] > 32000) until = true;
    if (until && m.BlockIndentLevel > 0) --m.BlockIndentLevel;
    TFormatNode keyword = m.NewTextNode(until ? "Until " : "If  ", m.BaseSize, StylePlain);
    TBoxList out = Named(keyword, std::move(cond), 0);
    if (!until) {
      // The lines after If are one level deeper, but the If line is not. The level is raised at
      // once and IsBlockLine set, which makes FormatEquation take one level off: from level 0 the
      // If line gets indent 0 and the next line one unit.
      ++m.BlockIndentLevel;
      out = Follow(std::move(out), m.NewTextNode("  Then", m.BaseSize, StylePlain));
      out.front().IsBlockLine = true;
    }
    stack.push_back(std::move(out));
  }

  // ---- The walk ----
  void Step() {
    // Reads one word and moves past it. The cases that have an operand read it with a further
    // step, so pc stands on the next code word whenever a case returns. Words not handled here go
    // to Token.
    const std::int32_t w = Word(pc++);
    switch (w) {
      case CodeConstant: stack.push_back(PushConstant()); return;
      case CodeVariable: stack.push_back(NameBox(VariableName(Word(pc++)), true)); return;
      case CodeLocal: stack.push_back(NameBox(LocalName(Word(pc++)), false)); return;
      case CodeGoto: {
        const std::int32_t n = Word(pc++);
        if (n <= 30000) {
          TBoxList g = Text("GoTo");
          TFormatNode label = m.NewTextNode(std::to_string(n), m.BaseSize, StyleUnderline);
          label.Box.Left = Bounds(g).Right + 6 * ux();
          label.Box.Right = label.Box.Left + label.Width;
          g.push_back(label);
          GroupList(m, g);
          stack.push_back(std::move(g));
        } else {
          // Labels above 30000 are not shown as numbers. A jump to one of 30001 to 32000 is
          // remembered because it skips an else part: after a jump to 30002, label 30001 is shown
          // as Else, and label 30002 then clears the memory and is shown as EndIf.
          if (n <= 32000) m.PendingElseLabel = n;
          stack.clear();
          showNothing = true;
          done = true;
        }
        return;
      }
      case CodeIntOperand: stack.push_back(PushStringConstant()); return;
      case CodeTableRun: stack.push_back(Text("TableRun#")); return;
      case CodeNamedConstant: stack.push_back(PushNamedConstant(Word(pc++))); return;
      case CodeTableName: stack.push_back(Text("TableName$")); return;
      case CodeImaginaryUnit: stack.push_back(Text(ImaginaryUnit.substr(0, 1))); return;
      case CodeImagVariable: {
        // After this read pc is one past the operand. With the words CodeVariable, a,
        // CodeImagVariable, b from the first place on, pc is 5 and the word four back is the
        // CodeVariable tested below.
        const std::int32_t i = Word(pc++);
        // A complex variable is coded as its real part followed by its imaginary part: the name is
        // shown once, by the real part.
        if (pc >= 5 && Word(pc - 4) == CodeVariable && m.Unit != nullptr && m.Unit->ComplexMode != 0) return;
        stack.push_back(NameBox(VariableName(i), true));
        return;
      }
      case CodeToRadians:
      case CodeToDegrees: {
        if (!Need(1)) return;
        // The unit is added to the last box itself and not as a new box: 30 becomes 30° when it is
        // converted to radians. The width is measured in that box's own font, and the group box
        // grows by the same amount so that what follows does not overlap.
        TFormatNode& last = stack.back().back();
        const std::string add = w == CodeToRadians ? std::string(1, static_cast<char>(176)) : std::string("rad");
        m.TextSizeStyle(last.Size > 0 ? last.Size : m.BaseSize, last.Style);
        const std::int32_t extra = m.StringWidth(add);
        last.Text += add;
        last.Width += extra;
        last.Box.Right += extra;
        if (stack.back().front().IsGroup()) stack.back().front().Box.Right += extra;
        return;
      }
      case CodeEnd: {
        // The indices after a module call's end code.
        while (pc <= e.CodeCount && Word(pc) != CodeArgsEnd) ++pc;
        ++pc;
        return;
      }
      case CodeArgsEnd: {
        // The end of a unit's own call arguments: the call with its inputs and outputs.
        const std::int32_t index = std::abs(e.CalledModule);
        if (index < 1 || static_cast<std::size_t>(index) >= ModuleList.size() ||
            ModuleList[static_cast<std::size_t>(index)] == nullptr) {
          Fail(LayoutSyntax);
          return;
        }
        const TModuleRecord& unit = *ModuleList[static_cast<std::size_t>(index)];
        if (!Need(static_cast<std::size_t>(unit.InputCount + unit.OutputCount))) return;
        stack.push_back(RoutineCall(unit.Name, unit.InputCount, -unit.OutputCount, unit.HasColon != 0, nullptr));
        return;
      }
      // The compiler writes the separator between the arguments of a call; the call's own rule places
      // its arguments.
      case OpArgumentSeparator: return;
      case OpPlus:
      case OpMinus:
      case OpTimes:
      case OpEquals: {
        if (!Need(2)) return;
        // A condition in a routine is coded as an equation with 0 on its right side. It must be
        // caught before the general case, which would show it as an assignment of 0.
        if (w == OpEquals && IsRoutineCondition()) {
          RoutineCondition();
          return;
        }
        TBoxList b = Take();
        TBoxList a = Take();
        stack.push_back(Binary(std::move(a), std::move(b), w));
        return;
      }
      case OpDivide: Division(); return;
      case OpNegate:
        if (!Need(1)) return;
        stack.push_back(Negation(Take()));
        return;
      case OpPower: {
        if (!Need(2)) return;
        TBoxList ex = Take();
        TBoxList b = Take();
        stack.push_back(Power(std::move(b), std::move(ex)));
        return;
      }
      default: break;
    }
    Token(w);
  }

  void Token(std::int32_t w) {
    using namespace layout;
    static const char* const bessel[] = {"I_0", "I_1", "J_0", "J_1", "K_0", "K_1", "Y_0", "Y_1"};
    static const char* const complexNames[] = {"real", "imag", "magnitude", "angle", "angleDeg", "angleRad",
                                               "conj", "cis"};
    static const char* const mixed247[] = {"Round", "Trunc", "arccosh", "arcsinh", "arctanh", "StringVal",
                                           "String$", "Erf", "Erfc", "Step", "lowercase$", "UPPERCASE$",
                                           "StringLen", "NLookupRows", "GAMMA"};
    static const char* const propertySymbols[] = {"T", "P", "h", "u", "s", "v", "x"};
    static const char* const moistSymbols[] = {"WB", "DP", "w", "RH", "r"};
    switch (w) {
      case TokenSumStart: SumProduct(true); return;
      case TokenProductStart: SumProduct(false); return;
      case TokenSumEnd: return;
      case TokenErrorWarning: ErrorCall(); return;
      case TokenCondition: {
        if (!Need(3, LayoutCondition)) return;
        TBoxList b = Take();
        TBoxList a = Take();
        std::int32_t code = 0;
        IntegerOf(Take(), code);
        if (code >= 11 && code <= 16) code -= 10;  // the same comparison of two strings
        // The condition of a routine IF or UNTIL is stored negated (the jump is taken when it fails):
        // shown as written, every comparison and connective is negated back.
        if (IsRoutineCondition()) {
          // Swaps each code for its opposite, with and and or swapped as well. A condition written
          // as x > 5 and y < 2 is stored as x <= 5 or y >= 2, with the codes 3, 8 and 4; the table
          // turns them into 2, 7 and 1 and restores the written form.
          static const std::int32_t negated[] = {0, 4, 3, 2, 1, 6, 5, 8, 7};
          if (code >= 1 && code <= 8) code = negated[code];
        }
        stack.push_back(Condition(code, std::move(a), std::move(b)));
        return;
      }
      case TokenBessel: OneArgumentBy(bessel, 8, "Bessel"); return;
      case TokenComplex: OneArgumentBy(complexNames, 8, "complex"); return;
      case TokenMixed247: OneArgumentBy(mixed247, 15, "one-argument"); return;
      case TokenPolarToRect: {
        if (!Need(3)) return;
        TBoxList theta = Take();
        TBoxList r = Take();
        Take();
        TFormatNode angle = m.NewTextNode(std::string(" ") + static_cast<char>(208) + " ", m.BaseSize, StyleSymbol);
        TBoxList out = Follow(std::move(r), angle);
        stack.push_back(FollowList(std::move(out), std::move(theta)));
        return;
      }
      case TokenIf: {
        if (!Need(5)) return;
        TBoxList joined = Take();
        // The last of the five arguments is on top, so the list is built from right to left: each
        // round takes the next lower one and sets it in front with a separator.
        for (int k = 0; k < 4; ++k) joined = Binary(Take(), std::move(joined), OpArgumentSeparator);
        Parenthesize(joined);
        TFormatNode name = m.NewTextNode("If ", m.BaseSize, StyleBold);
        stack.push_back(Named(name, std::move(joined), 0));
        return;
      }
      case TokenUserFunction: UserRoutineCall(); return;
      case TokenSqrt:
        if (!Need(1)) return;
        stack.push_back(Root(Take()));
        return;
      case TokenAbs:
        if (!Need(1)) return;
        stack.push_back(Abs(Take()));
        return;
      case TokenMinMaxAverage: ListFunction(); return;
      case TokenArrayElement: ArrayElement(); return;
      case TokenIntegral: Integral(); return;
      case TokenModuleCall: ModuleCall(); return;
      case TokenExternalFunction: ExternalFunctionCall(); return;
      case TokenUnitSystem: {
        std::int32_t n = 0;
        if (!Need(1) || !IntegerOf(Take(), n) || n < 1 || n > static_cast<std::int32_t>(UnitSystemCodes.size())) {
          Fail(LayoutSyntax);
          return;
        }
        stack.push_back(Text("UnitSystem('" + std::string(UnitSystemCodes[static_cast<std::size_t>(n - 1)]) + "')",
                             StyleBold));
        return;
      }
      case TokenConvert: ConvertCall(); return;
      case TokenMixed249: TwoArgumentFunction(); return;
      case TokenMixed250: ThreeArgumentFunction(); return;
      case TokenInterpolate: InterpolateCall(); return;
      case TokenInterpolate2D: Interpolate2DCall(); return;
      case TokenLookup:
      case TokenLookupCol:
      case TokenLookupRow: LookupCall(w); return;
      case TokenTableValue: TableValueCall(); return;
      case TokenExternalProcedure: ExternalProcedureCall(); return;
      case 216: PropertyCall("", true); return;
      case 217: {
        if (!Need(2)) return;
        static const char* const names[] = {"MolarMass", "T_Crit", "P_Crit", "v_Crit", "isIdealGas",
                                            "AcentricFactor"};
        TBoxList substance = Take();
        std::int32_t sub = 0;
        if (!IntegerOf(Take(), sub) || sub < 1 || sub > 6) {
          Fail(LayoutSyntax);
          return;
        }
        // This call uses up a property record although it shows nothing from it. Without the step,
        // the next property function of the statement would read this call's record.
        if (property != nullptr) property = property->Next;
        stack.push_back(Function1(names[sub - 1], Text(Unquoted(TextOf(substance)).substr(0, 30))));
        return;
      }
      default: break;
    }
    if (w >= 209 && w <= 215) {
      // Tables like this one are indexed by the distance from the first code of the range. The
      // names must therefore stay in the order of the code numbers, and a changed range needs a
      // changed table.
      PropertyCall(propertySymbols[w - 209], false);
    } else if (w >= 219 && w <= 223) {
      PropertyCall(moistSymbols[w - 219], false);
    } else if (w >= TokenExp && w <= TokenTan) {
      static const char* const names[] = {"exp", "log", "ln", "sin", "cos", "tan"};
      if (!Need(1)) return;
      stack.push_back(Function1(names[w - TokenExp], Take()));
    } else if (w >= TokenArcsin && w <= TokenTanh) {
      static const char* const names[] = {"arcsin", "arccos", "arctan", "sinh", "cosh", "tanh"};
      if (!Need(1)) return;
      stack.push_back(Function1(names[w - TokenArcsin], Take()));
    }
    // Other words carry nothing to show.
  }
};

TBoxList TEquationLayout::FormatEquation(const TEquationRecord& equation, std::int32_t y, std::int32_t routine) {
  // Only the error, its text, the top and the subscript setting are renewed for each statement.
  // The block level, the pending else label and the collected outputs carry over, which is why
  // earlier statements of a routine or call must have been formatted first.
  Error = LayoutOk;
  ErrorText.clear();
  Top = y;
  SubscriptMarkup = DisplaySubscripts;
  const TEquationRecord* eq = &equation;
  bool duplicate = false;
  // A DUPLICATE body shows its template once, at the statement that holds the loop description; the
  // other copies show nothing.
  if (equation.DuplicateInfo != nullptr && equation.DuplicateInfo->Template != nullptr) {
    // From here on eq is the template and equation remains the statement itself. The loops and the
    // template's names are still read from equation, everything else from eq.
    eq = equation.DuplicateInfo->Template.get();
    duplicate = true;
  } else if (equation.DuplicateFlag != 0) {
    return {};
  }
  TLayoutWalk walk(*this, *eq, routine);
  if (duplicate && !equation.DuplicateInfo->TemplateNames.empty()) walk.names = &equation.DuplicateInfo->TemplateNames;
  if (eq->IntegralTerms != nullptr && eq->IntegralTerms->TableBased == 0)
    walk.inlineFractions = TLayoutWalk::IntegralHasStep(eq->Text);
  // Labels.
  const std::int32_t label = eq->Label;
  const auto blockLine = [&](const std::string& text, std::int32_t indent) {
    TBoxList out{NewTextNode(text, BaseSize, StylePlain)};
    out.front().Indent = indent;
    out.front().IsBlockLine = true;
    return out;
  };
  if (label == 99999) return {};
  if (label >= 32000) {
    // The line gets the indent of the level before it is raised, so Repeat stands one unit left of
    // its body. The matching Until lowers the level again in RoutineCondition.
    TBoxList out = blockLine("Repeat", IndentUnit * BlockIndentLevel);
    ++BlockIndentLevel;
    return out;
  }
  if (label > 30000) {
    // Reaching the remembered label ends the else part. It has to be cleared before the Else test
    // below, which would otherwise take the end of the block for the start of another else part.
    if (label == PendingElseLabel) PendingElseLabel = 0;
    if (label % 2 == 0 && BlockIndentLevel > 0) {
      --BlockIndentLevel;
      return blockLine("EndIf", IndentUnit * BlockIndentLevel);
    }
    // Else stands half a unit to the left of the lines it separates: at level 1 with a unit of 20
    // its indent is 10. The level is kept, since the else part is as deep as the part before it.
    if (PendingElseLabel > 0) return blockLine("Else", IndentUnit * BlockIndentLevel - IndentUnit / 2);
    if (BlockIndentLevel > 0) --BlockIndentLevel;
  } else if (label >= 1) {
    // The label lies on the stack below the statement's own result, which is why two lists may be
    // left at the end. They are joined there.
    walk.stack.push_back(TBoxList{NewTextNode(std::to_string(label) + ":", BaseSize, StyleUnderline)});
  }
  // A module call's own statement: the code up to its end code is skipped.
  if (eq->CalledModule < 0) {
    while (walk.pc <= eq->CodeCount) {
      // The skipped code moves the constant and operand cursors too, so that the arguments after
      // the end code get their own numbers.
      const std::int32_t w = walk.Word(walk.pc++);
      if (w == CodeConstant) ++walk.constant;
      if (w == CodeIntOperand) ++walk.operand;
      if (w == CodeEnd) break;
    }
  }
  if (duplicate && eq->CodeCount == 0) {
    // The compiler keeps the DUPLICATE template as its text only: it is shown as written, in pieces
    // of at most 30 characters.
    TBoxList text;
    for (std::size_t at = 0; at < eq->Text.size(); at += 30) {
      TFormatNode piece = NewTextNode(eq->Text.substr(at, 30), BaseSize, StylePlain);
      const std::int32_t left = text.empty() ? 0 : text.back().Box.Right;
      piece.Box.Left = left;
      piece.Box.Right = left + piece.Width;
      text.push_back(piece);
    }
    if (text.empty()) return {};
    walk.stack.push_back(std::move(text));
    // There is no code to walk, and done keeps the loop below from running. The text then takes
    // the same way out as any other statement.
    walk.done = true;
  }
  while (walk.pc <= eq->CodeCount && Error == LayoutOk && !walk.done) walk.Step();
  if (Error != LayoutOk || walk.showNothing || walk.stack.empty()) return {};
  if (walk.stack.size() > 1) {
    // A label joins the statement that follows it.
    if (label >= 1 && label <= 30000 && walk.stack.size() == 2) {
      // The statement lies on top and is taken first; the label below it becomes the head, and the
      // statement is placed at its right edge.
      TBoxList body = walk.Take();
      TBoxList head = walk.Take();
      GroupList(*this, head);
      walk.stack.push_back(walk.FollowList(std::move(head), std::move(body)));
    } else {
      // Well-formed code leaves one list. More than that, apart from the label above, means that
      // operands and operators did not match.
      Error = LayoutSyntax;
      return {};
    }
  }
  TBoxList result = std::move(walk.stack.back());
  // The group at the front is needed from here on: the loop range widens its box, and the indent
  // and the block line mark are read from and written to the first box.
  if (!result.front().IsGroup()) GroupList(*this, result);
  if (duplicate) {
    // The loop range after eight blanks.
    TFormatNode spacer = NewTextNode("        ", BaseSize, StylePlain);
    TBoxList range{spacer};
    ShiftH(range, result.front().Box.Right - range.front().Box.Left);
    bool first = true;
    for (const TDuplicateLoop& loop : equation.DuplicateInfo->Loops) {
      for (const std::string& piece : {first ? std::string("for ") : std::string(1, ArgumentSeparator) + " ",
                                       " " + loop.IndexName, std::string(" = "), loop.LowText + "  to  ",
                                       loop.HighText}) {
        TFormatNode p = NewTextNode(piece, BaseSize, StylePlain);
        if (piece == "for " || (!first && piece.size() == 2 && piece[0] == ArgumentSeparator)) p.Kind = KindBreak;
        const std::int32_t right = range.front().Box.Right;
        p.Box.Left = right;
        p.Box.Right = right + p.Width;
        // The blank box at the front also serves as the measure of the range. Its box grows with
        // each piece, so its right edge is where the next piece starts and in the end it covers
        // the whole range.
        range.front().Box = UnionRect(range.front().Box, p.Box);
        range.push_back(p);
      }
      first = false;
    }
    result.front().Box = UnionRect(result.front().Box, range.front().Box);
    Append(result, range);
  }
  // Indents apply to statements of routines only; main equations keep the indent they were made
  // with. A block line has already raised the level for the lines after it, so one level is taken
  // off for the line itself.
  if (routine > 0) {
    result.front().Indent =
        result.front().IsBlockLine ? IndentUnit * (BlockIndentLevel - 1) : IndentUnit * BlockIndentLevel;
  }
  return result;
}

}  // namespace qor::formatted
