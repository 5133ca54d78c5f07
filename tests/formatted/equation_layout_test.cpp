#include <algorithm>
#include <cmath>
#include <functional>

#include "formatted_test_support.h"

namespace qor::formatted {
namespace {

// Box helpers: the recording metrics make a character of size s (7 s + 6) div 13 pixels wide and every
// text s + 3 pixels high; equations are laid out with their top at y = 100.
const TFormatNode& Must(const TFormatNode* n, const std::string& what) {
  if (n == nullptr) throw std::runtime_error("no box " + what);
  return *n;
}
std::int32_t MidY(const TFormatNode& n) { return (n.Box.Top + n.Box.Bottom) / 2; }
bool HasText(const TBoxList& list, const std::string& text) {
  for (const TFormatNode& n : list)
    if (n.Text == text) return true;
  return false;
}
bool HasKind(const TBoxList& list, std::int32_t kind) {
  for (const TFormatNode& n : list)
    if (n.Kind == kind) return true;
  return false;
}

struct TLayoutCase {
  const char* Equation;
  std::function<void(const TBoxList&)> Check;
};

// Each equation of the table is the only one of its problem; the check reads the boxes' relative
// positions and sizes.
const std::vector<TLayoutCase>& LayoutCases() {
  static const std::vector<TLayoutCase> cases = {
      {"x = (a+b)/(c-d)",
       [](const TBoxList& l) {
         // One stacked fraction: the bar is as wide as the wider part plus 4, the numerator over it and
         // the denominator under it, both centred.
         const TFormatNode& bar = Must(FormattedTest::FindKind(l, KindFractionBar), "bar");
         const TFormatNode& a = Must(FormattedTest::Find(l, "a"), "a");
         const TFormatNode& b = Must(FormattedTest::Find(l, "b"), "b");
         const TFormatNode& c = Must(FormattedTest::Find(l, "c"), "c");
         const TFormatNode& d = Must(FormattedTest::Find(l, "d"), "d");
         const std::int32_t numerator = b.Box.Left + b.Width - a.Box.Left;
         const std::int32_t denominator = d.Box.Left + d.Width - c.Box.Left;
         EXPECT_EQ(bar.Width, std::max(numerator, denominator) + 4);
         EXPECT_LT(a.Box.Bottom, bar.Box.Top + 9);
         EXPECT_GT(c.Box.Top, bar.Box.Bottom);
         EXPECT_FALSE(HasText(l, "("));  // the fraction needs no brackets
         EXPECT_GE(a.Box.Left, bar.Box.Left);
         EXPECT_LE(b.Box.Right, bar.Box.Right);
         EXPECT_EQ(a.Box.Left - bar.Box.Left, (bar.Width - numerator) / 2);
       }},
      {"y = a^(b^c)",
       [](const TBoxList& l) {
         // Nested superscripts, each three sizes smaller and higher than its base, without brackets.
         const TFormatNode& a = Must(FormattedTest::Find(l, "a"), "a");
         const TFormatNode& b = Must(FormattedTest::Find(l, "b"), "b");
         const TFormatNode& c = Must(FormattedTest::Find(l, "c"), "c");
         EXPECT_EQ(b.Size, 10);
         EXPECT_EQ(c.Size, 7);
         EXPECT_LT(b.Box.Top, a.Box.Top);
         EXPECT_LT(c.Box.Top, b.Box.Top);
         EXPECT_GE(b.Box.Left, a.Box.Left + a.Width);
         EXPECT_GE(c.Box.Left, b.Box.Left + b.Width - 1);
         EXPECT_FALSE(HasKind(l, KindOpenBracket));
         // The exponent does not count in the equation's height.
         EXPECT_EQ(GetHeight(l), 16);
       }},
      {"y = x^(a+b)",
       [](const TBoxList& l) {
         EXPECT_TRUE(HasKind(l, KindOpenBracket) || HasText(l, "("));
       }},
      {"z = sqrt(x^2+y^2)",
       [](const TBoxList& l) {
         // The radical covers its argument and starts before it.
         const TFormatNode& root = Must(FormattedTest::FindKind(l, KindRadical), "radical");
         const TFormatNode& x = Must(FormattedTest::Find(l, "x"), "x");
         const TFormatNode& y = Must(FormattedTest::Find(l, "y"), "y");
         EXPECT_GT(x.Box.Left, root.Box.Left);
         EXPECT_LE(y.Box.Right, root.Box.Right);
         EXPECT_LT(root.Box.Top, x.Box.Top);
         EXPECT_EQ(Must(FormattedTest::Find(l, "2"), "2").Size, 10);
       }},
      {"z = abs(x)",
       [](const TBoxList& l) {
         const TFormatNode& open = Must(FormattedTest::FindKind(l, KindAbsBar, 0), "left bar");
         const TFormatNode& close = Must(FormattedTest::FindKind(l, KindAbsBar, 1), "right bar");
         const TFormatNode& x = Must(FormattedTest::Find(l, "x"), "x");
         EXPECT_LE(open.Box.Right, x.Box.Left);
         EXPECT_GE(close.Box.Left, x.Box.Left + x.Width);
         EXPECT_EQ(open.Width, 7);
         EXPECT_GE(open.Height, close.Height);
       }},
      {"z = T[3] + x_a_b + DELTAT + T_dot",
       [](const TBoxList& l) {
         // T[3] measures as T at the base size, 3 two sizes smaller and one unit.
         const TFormatNode& t3 = Must(FormattedTest::Find(l, "T_3"), "T_3");
         EXPECT_EQ(t3.Width, RecordedCharWidth(13) + RecordedCharWidth(11) + 1);
         EXPECT_TRUE(HasText(l, "x_a_b"));
         bool delta = false, dot = false;
         for (const TFormatNode& n : l) {
           if (!n.Text.empty() && n.Text[0] == 'D' && n.Text.find('T') != std::string::npos) delta = true;
           if (n.Text == "T\\.") dot = true;
         }
         EXPECT_TRUE(delta);
         EXPECT_TRUE(dot);
       }},
      {"w = Integral(y, t, 0, 1)",
       [](const TBoxList& l) {
         // The sign with the limits four sizes smaller at its upper and lower ends, then the integrand
         // and d t.
         const TFormatNode& sign = Must(FormattedTest::FindKind(l, KindIntegralSign), "sign");
         const TFormatNode& upper = Must(FormattedTest::Find(l, "1"), "upper");
         const TFormatNode& lower = Must(FormattedTest::Find(l, "0"), "lower");
         const TFormatNode& d = Must(FormattedTest::Find(l, "d"), "d");
         const TFormatNode& t = Must(FormattedTest::Find(l, "t"), "t");
         EXPECT_EQ(upper.Size, 9);
         EXPECT_EQ(lower.Size, 9);
         EXPECT_LT(upper.Box.Bottom, lower.Box.Top);
         EXPECT_LT(upper.Box.Top, sign.Box.Top);
         EXPECT_GT(lower.Box.Bottom, sign.Box.Bottom);
         EXPECT_GE(d.Box.Left, sign.Box.Right);
         EXPECT_EQ(t.Box.Left, d.Box.Right + 1);
         EXPECT_GE(sign.Size, 15);
       }},
      {"s = SUM(x[i], i=1, 3)",
       [](const TBoxList& l) {
         const TFormatNode& sign = Must(FormattedTest::FindKind(l, KindSumSign), "sign");
         const TFormatNode& low = Must(FormattedTest::Find(l, "i=1"), "i=1");
         const TFormatNode& high = Must(FormattedTest::Find(l, "3"), "upper bound");
         const TFormatNode& body = Must(FormattedTest::Find(l, "x_i"), "x_i");
         EXPECT_EQ(sign.Size, 24);
         EXPECT_EQ(low.Size, 10);
         EXPECT_EQ(low.Box.Bottom, sign.Box.Bottom + 8);
         EXPECT_EQ(high.Box.Bottom, sign.Box.Top + 4);
         EXPECT_GE(body.Box.Left, sign.Box.Right + 4);
         EXPECT_LE(low.Box.Left, sign.Box.Left + sign.Width / 2);
       }},
      {"h = Enthalpy(R134a, T=t1, P=p1)",
       [](const TBoxList& l) {
         // h bold, then in brackets the substance and the named inputs.
         const TFormatNode& h = Must(FormattedTest::Find(l, "h", 2), "h");
         EXPECT_EQ(h.Style, StyleBold);
         const TFormatNode& substance = Must(FormattedTest::Find(l, "R134a"), "substance");
         const TFormatNode& t = Must(FormattedTest::Find(l, ", T="), "T=");
         const TFormatNode& p = Must(FormattedTest::Find(l, ", P="), "P=");
         EXPECT_EQ(substance.Box.Left, h.Box.Right + 2 + 8);  // two units, then "(" and its unit
         EXPECT_LT(substance.Box.Right, t.Box.Left + 1);
         EXPECT_LT(t.Box.Right, p.Box.Left + 1);
         EXPECT_EQ(MidY(substance), MidY(t));
       }},
      {"r = Density(R134a, T=t1, P=p1)",
       [](const TBoxList& l) { EXPECT_EQ(Must(FormattedTest::Find(l, "r", 2), "rho").Style, StyleSymbol); }},
      {"y = a*(b+c) + (d+e)*f + g - (k+m) + n + (p+q)",
       [](const TBoxList& l) {
         // Products bracket their sums, a difference brackets a sum it subtracts, a sum does not.
         std::int32_t open = 0;
         for (const TFormatNode& n : l) open += n.Text == "(" ? 1 : 0;
         EXPECT_EQ(open, 3);
       }},
      {"y = 1/2 + x/z",
       [](const TBoxList& l) {
         const TFormatNode& slash = Must(FormattedTest::Find(l, " / "), "inline");
         EXPECT_EQ(slash.Op, OpInlineDivide);
         EXPECT_EQ(FormattedTest::FindKind(l, KindFractionBar, 1), nullptr);
         EXPECT_NE(FormattedTest::FindKind(l, KindFractionBar, 0), nullptr);
       }},
      {"y = a/b/c",
       [](const TBoxList& l) {
         // One fraction over b . c.
         EXPECT_EQ(FormattedTest::FindKind(l, KindFractionBar, 1), nullptr);
         const TFormatNode& b = Must(FormattedTest::Find(l, "b"), "b");
         const TFormatNode& c = Must(FormattedTest::Find(l, "c"), "c");
         EXPECT_EQ(b.Box.Top, c.Box.Top);
         EXPECT_GT(b.Box.Top, Must(FormattedTest::Find(l, "a"), "a").Box.Top);
       }},
      {"y = sin(x)^2",
       [](const TBoxList& l) {
         // sin²(x): the exponent between the name and the bracket.
         const TFormatNode& sin = Must(FormattedTest::Find(l, "sin"), "sin");
         const TFormatNode& two = Must(FormattedTest::Find(l, "2"), "2");
         const TFormatNode& open = Must(FormattedTest::Find(l, "("), "(");
         EXPECT_TRUE(sin.IsFuncName);
         EXPECT_EQ(sin.Style, StyleBold);
         EXPECT_EQ(two.Box.Left, sin.Box.Right);
         EXPECT_GE(open.Box.Left, two.Box.Right);
         EXPECT_LT(two.Box.Top, sin.Box.Top);
       }},
      {"y = -(a+b) + (-a)",
       [](const TBoxList& l) {
         std::int32_t open = 0;
         for (const TFormatNode& n : l) open += n.Text == "(" ? 1 : 0;
         EXPECT_GE(open, 1);
       }},
      {"y = 2500000 + 0.1 + pi + 1/3",
       [](const TBoxList& l) {
         const TFormatNode& big = Must(FormattedTest::Find(l, "2.5E6"), "2.5E6");
         EXPECT_EQ(big.Kind, KindExponentNumber);
         EXPECT_GT(big.Box.Bottom - big.Box.Top, 16);
         EXPECT_TRUE(HasText(l, "0.1"));
         EXPECT_NE(FormattedTest::FindKind(l, KindPi), nullptr);
       }},
      {"y = min(a, b, c) + exp(x) + tanh(x)",
       [](const TBoxList& l) {
         const TFormatNode& name = Must(FormattedTest::Find(l, "Min"), "Min");
         const TFormatNode& a = Must(FormattedTest::Find(l, "a"), "a");
         const TFormatNode& c = Must(FormattedTest::Find(l, "c"), "c");
         EXPECT_EQ(name.Style, StyleBold);
         EXPECT_LT(name.Box.Right, a.Box.Left);
         EXPECT_LT(a.Box.Right, c.Box.Left);
         EXPECT_EQ(Must(FormattedTest::Find(l, "tanh"), "tanh").Style, StyleBold);
         EXPECT_EQ(Must(FormattedTest::Find(l, "exp"), "exp").Style, StyleBold);
       }},
      {"y = 5 * alpha_1 + x_alpha",
       [](const TBoxList& l) {
         bool greekBase = false, greekSub = false;
         for (const TFormatNode& n : l) {
           if (n.Style == StyleSymbol && n.Text.find('_') != std::string::npos) greekBase = true;
           if (n.Greek1) greekSub = true;
         }
         EXPECT_TRUE(greekBase);
         EXPECT_TRUE(greekSub);
       }},
  };
  return cases;
}

TEST_F(FormattedTest, EquationsLayOutAsTheirConstructsRequire) {
  for (const TLayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.Equation);
    ASSERT_EQ(Compile(c.Equation), 0);
    const TBoxList list = Layout(Equation(1));
    ASSERT_EQ(page_.Error, LayoutOk) << page_.ErrorText;
    ASSERT_FALSE(list.empty());
    // The head is a group covering every box; the left side and the equals sign come first.
    EXPECT_TRUE(list.front().IsGroup());
    for (const TFormatNode& n : list) {
      if (n.Size <= 0) continue;
      EXPECT_GE(n.Box.Left, list.front().Box.Left) << n.Text;
      EXPECT_LE(n.Box.Right, list.front().Box.Right) << n.Text;
      EXPECT_GE(n.Box.Top, list.front().Box.Top) << n.Text;
      EXPECT_LE(n.Box.Bottom, list.front().Box.Bottom) << n.Text;
    }
    const TFormatNode& equals = Must(Find(list, "  =  "), "equals");
    EXPECT_EQ(equals.Op, OpAssign);
    try {
      c.Check(list);
    } catch (const std::runtime_error& error) {
      ADD_FAILURE() << error.what() << "\n" << Describe(list);
    }
  }
}

// A power in the body of a sum stands inside the body's brackets: the closing bracket starts after the
// exponent, which overlaps neither bracket.
TEST_F(FormattedTest, AnExponentInASumsBodyStaysInsideItsBrackets) {
  for (const char* text : {"s = sum(i^2, i=1,4)", "p = product(i^3 + 1, i=1,3)"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(Compile(text), 0);
    const TBoxList list = Layout(Equation(1));
    ASSERT_EQ(page_.Error, LayoutOk) << page_.ErrorText;
    const TFormatNode* exponent = nullptr;
    for (const TFormatNode& n : list)
      if (n.Op == OpExponentFirst) exponent = &n;
    ASSERT_NE(exponent, nullptr) << Describe(list);
    const TFormatNode* close = Find(list, ")");
    if (close == nullptr) close = FindKind(list, KindCloseBracket);
    ASSERT_NE(close, nullptr) << Describe(list);
    EXPECT_GE(close->Box.Left, exponent->Box.Right) << Describe(list);
    const TFormatNode* open = Find(list, "(");
    if (open == nullptr) open = FindKind(list, KindOpenBracket);
    ASSERT_NE(open, nullptr) << Describe(list);
    EXPECT_LE(open->Box.Right, exponent->Box.Left) << Describe(list);
  }
}

TEST_F(FormattedTest, DuplicateBodyShowsOnceWithItsLoopRange) {
  ASSERT_EQ(Compile("T[1] = 100\nT[5] = 0\nDUPLICATE i = 2, 4\n  T[i-1] - 2*T[i] + T[i+1] = 0\nEND\n"), 0);
  const TBoxList first = Layout(Equation(3));
  ASSERT_FALSE(first.empty());
  std::string texts;
  for (const TFormatNode& n : first) texts += n.Text;
  // The body is typeset from its code: T[i-1] is a variable of the template (subscript i-1, its minus
  // an en dash), the operators are boxes of their own.
  EXPECT_NE(Find(first, std::string("T_i") + EnDash + "1"), nullptr) << Describe(first);
  EXPECT_NE(Find(first, "T_i+1"), nullptr) << Describe(first);
  EXPECT_NE(Find(first, "  =  "), nullptr) << Describe(first);
  // After eight blanks: for, the index, =, the lower bound with "to", the upper bound.
  EXPECT_NE(texts.find("        for  i = 2  to  4"), std::string::npos) << texts;
  const TFormatNode& forBox = Must(Find(first, "for "), "for");
  EXPECT_EQ(forBox.Kind, KindBreak);
  EXPECT_TRUE(Layout(Equation(4)).empty());
  EXPECT_EQ(page_.Error, LayoutOk);
}

// A DUPLICATE body is typeset like every other equation (roots, fractions, subscripts, Greek letters),
// in the main program and in a module, with its loop range after it; the index and the template's names
// never enter the problem's variables.
TEST_F(FormattedTest, DuplicateBodiesAreTypesetLikeEveryEquation) {
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 0);
  struct TCase {
    std::string text;
    std::string range;
    std::int32_t kind;  // a box the typeset body must hold
  };
  for (const TCase& c :
       {TCase{"alpha_1 = 0.5\nDUPLICATE i = 1, 3\n  x[i] = sqrt(i)/2 + alpha_1\nEND\n", "for  i = 1  to  3", KindRadical},
        TCase{"n = 4\nDUPLICATE k = 2, n\n  y[k] = (k^2 + 1)/(k - 1)\nEND\n", "for  k = 2  to  n", KindFractionBar},
        TCase{"DUPLICATE j = 1, 2\n  z[j] = abs(j - 3)\nEND\n", "for  j = 1  to  2", KindAbsBar}}) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(Compile(c.text), 0);
    const TEquationRecord* body = nullptr;
    for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get())
      if (e->DuplicateInfo != nullptr) body = e;
    ASSERT_NE(body, nullptr);
    const TBoxList list = Layout(body);
    ASSERT_EQ(page_.Error, LayoutOk) << page_.ErrorText;
    std::string texts;
    for (const TFormatNode& n : list) texts += n.Text;
    EXPECT_NE(FindKind(list, c.kind), nullptr) << Describe(list);
    EXPECT_NE(Find(list, "  =  "), nullptr) << Describe(list);
    EXPECT_NE(texts.find(c.range), std::string::npos) << texts;
    // The source line is no longer shown in pieces of its text.
    for (const TFormatNode& n : list) EXPECT_EQ(n.Text.find("sqrt("), std::string::npos) << n.Text;
    // No variable of the template (the index, x[i]) was made in the problem.
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) {
      const std::string name = MainModule->Variable(k)->UpperName;
      EXPECT_EQ(name.find("[I]"), std::string::npos) << name;
      EXPECT_EQ(name.find("[K]"), std::string::npos) << name;
      EXPECT_EQ(name.find("[J]"), std::string::npos) << name;
      EXPECT_NE(name, "I");
      EXPECT_NE(name, "K");
      EXPECT_NE(name, "J");
    }
  }
  // The body: x subscript i, the square root of i over 2, plus alpha subscript 1.
  ASSERT_EQ(Compile("alpha_1 = 0.5\nDUPLICATE i = 1, 3\n  x[i] = sqrt(i)/2 + alpha_1\nEND\n"), 0);
  const TEquationRecord* body = Equation(2);
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->DuplicateInfo, nullptr);
  const TBoxList list = Layout(body);
  EXPECT_NE(FindKind(list, KindRadical), nullptr) << Describe(list);
  EXPECT_NE(FindKind(list, KindFractionBar), nullptr) << Describe(list);
  EXPECT_NE(Find(list, "2"), nullptr) << Describe(list);
  // Solving still gives every element.
  ASSERT_EQ(Solve("alpha_1 = 0.5\nDUPLICATE i = 1, 3\n  x[i] = sqrt(i)/2 + alpha_1\nEND\n"), 0);
  const TVariableInfo* x3 = Var("x[3]");
  ASSERT_NE(x3, nullptr);
  EXPECT_NEAR(static_cast<double>(x3->Value), std::sqrt(3.0) / 2 + 0.5, 1e-12);
}

// A DUPLICATE body inside a FUNCTION, a PROCEDURE, a SUBPROGRAM or a MODULE is typeset from its code as
// in the main program (fraction, root, subscripts, the routine's " := "), with its loop range, and its
// text is not shown as written.
TEST_F(FormattedTest, DuplicateBodiesInsideRoutinesAndUnitsAreTypeset) {
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 1);
  struct TCase {
    std::string text;
    bool routine;      // the body is a FUNCTION's or PROCEDURE's statement
    std::string unit;  // else the SUBPROGRAM or MODULE that holds it
  };
  for (const TCase& c : {
           TCase{"FUNCTION f(a)\n  s := 0\n  DUPLICATE i = 1, 3\n    s := s + sqrt(i)/(a + i)\n  END\n  f := s\nEND\n"
                 "y = f(2)\n",
                 true, ""},
           TCase{"PROCEDURE P(a : b)\n  b := 0\n  DUPLICATE i = 1, 3\n    b := b + sqrt(i)/(a + i)\n  END\nEND\n"
                 "CALL P(2 : bb)\n",
                 true, ""},
           TCase{"SUBPROGRAM S(a : b)\n  DUPLICATE i = 1, 3\n    c[i] = sqrt(i)/(a + i)\n  END\n  b = c[3]\nEND\n"
                 "CALL S(2 : cc)\n",
                 false, "S"},
           TCase{"MODULE M(a : b)\n  DUPLICATE i = 1, 3\n    c[i] = sqrt(i)/(a + i)\n  END\n  b = c[3]\nEND\n"
                 "CALL M(2 : cc)\n",
                 false, "M"}}) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(Compile(c.text), 0);
    const TEquationRecord* body = nullptr;
    std::int32_t routine = 0;
    if (c.routine) {
      routine = 1;
      for (const TEquationRecord* e = RoutineTable[1]->FirstStatement.get(); e != nullptr; e = e->Next.get())
        if (e->DuplicateInfo != nullptr && body == nullptr) body = e;
    } else {
      for (std::size_t u = 1; u < ModuleList.size(); ++u)
        if (ModuleList[u]->Name == c.unit)
          for (const TEquationRecord* e = ModuleList[u]->FirstEquation.get(); e != nullptr; e = e->Next.get())
            if (e->DuplicateInfo != nullptr && body == nullptr) body = e;
    }
    ASSERT_NE(body, nullptr);
    const TBoxList list = Layout(body, routine);
    ASSERT_EQ(page_.Error, LayoutOk) << page_.ErrorText;
    std::string texts;
    for (const TFormatNode& n : list) texts += n.Text;
    EXPECT_NE(FindKind(list, KindRadical), nullptr) << Describe(list);
    EXPECT_NE(FindKind(list, KindFractionBar), nullptr) << Describe(list);
    EXPECT_NE(Find(list, c.routine ? " := " : "  =  "), nullptr) << Describe(list);
    EXPECT_NE(texts.find("for  i = 1  to  3"), std::string::npos) << texts;
    for (const TFormatNode& n : list) EXPECT_EQ(n.Text.find("sqrt("), std::string::npos) << n.Text;
  }
  // The routine still computes its value from every pass of the loop.
  ASSERT_EQ(Solve("FUNCTION f(a)\n  s := 0\n  DUPLICATE i = 1, 3\n    s := s + sqrt(i)/(a + i)\n  END\n  f := s\nEND\n"
                  "y = f(2)\n"),
            0);
  ASSERT_NE(Var("y"), nullptr);
  EXPECT_NEAR(static_cast<double>(Var("y")->Value), 1 / 3.0 + std::sqrt(2.0) / 4 + std::sqrt(3.0) / 5, 1e-12);
}

// A statement of an outer DUPLICATE body is repeated by its own loop and those around it only: a loop
// nested after it in the same body is not part of its range.
TEST_F(FormattedTest, DuplicateRangeNamesOnlyTheLoopsAroundTheStatement) {
  ASSERT_EQ(Compile("N = 2\nDUPLICATE j = 1, N\n  s[j] = j/2\n  DUPLICATE q = 1, 3\n    A[j,q] = j*q\n"
                    "  END\n  t[j] = sqrt(j)\nEND\n"),
            0);
  struct TCase {
    std::string lhs;     // the body statement's name as typeset
    std::string range;   // its loop range
    bool inner;          // the nested loop belongs to it
  };
  const std::vector<TCase> cases{{"s_j", "for  j = 1  to  N", false}, {"A_j,q", "for  j = 1  to  N,  q = 1  to  3", true},
                                 {"t_j", "for  j = 1  to  N", false}};
  Preferences.SetByte(TPreferences::OffDisplaySubscripts, 0);
  std::size_t seen = 0;
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    if (e->DuplicateInfo == nullptr) continue;
    const TBoxList list = Layout(e);
    ASSERT_EQ(page_.Error, LayoutOk);
    std::string texts;
    for (const TFormatNode& n : list) texts += n.Text;
    for (const TCase& c : cases) {
      if (Find(list, c.lhs) == nullptr) continue;
      SCOPED_TRACE(c.lhs);
      ++seen;
      EXPECT_NE(texts.find(c.range), std::string::npos) << texts;
      EXPECT_EQ(texts.find(" q = ") != std::string::npos, c.inner) << texts;
    }
  }
  EXPECT_EQ(seen, cases.size());
}

// In complex mode every variable is coded as its real and its imaginary part and every equation is kept
// as two records: the page shows each statement once, its names without the part suffixes, and a
// DUPLICATE body typeset with its loop range.
TEST_F(FormattedTest, ComplexEquationsAndDuplicateBodiesShowOnce) {
  struct TCase {
    std::string text;
    std::size_t statements;  // the rows the page selects
    std::vector<std::string> shown;
  };
  for (const TCase& c :
       {TCase{"$COMPLEX ON\nz = 1 + 2*i*3\nw = z^2\n", 2, {"z", "w", "i", "3"}},
        TCase{"$COMPLEX ON\nDUPLICATE k = 1, 3\n  w[k] = k^2 + 2*i*k\nEND\n", 1, {"for ", "k", "i"}},
        TCase{"$COMPLEX ON\na = 2 + i\nDUPLICATE j = 1, 2\n  DUPLICATE m = 1, 2\n    q[j,m] = a*j - m/a\n  END\nEND\n",
              2, {"a", "for ", "j", "m"}}}) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(Compile(c.text), 0);
    ASSERT_NE(MainModule->ComplexMode, 0);
    TFormattedPage& page = Page();
    ASSERT_TRUE(page.DrawFormatEqns()) << page.Error;
    EXPECT_EQ(page.SelRecs.size(), c.statements);
    const std::vector<std::string> texts = recording_.Texts();
    std::string all;
    for (const std::string& t : texts) all += t + "|";
    for (const std::string& piece : c.shown)
      EXPECT_NE(std::find(texts.begin(), texts.end(), piece), texts.end()) << piece << " in " << all;
    EXPECT_EQ(all.find("_r"), std::string::npos) << all;
    EXPECT_EQ(all.find("_i"), std::string::npos) << all;
  }
}

TEST_F(FormattedTest, ConstantsShowTheShortestTextThatReadsBack) {
  const struct {
    Extended Value;
    const char* Text;
  } cases[] = {{0.1L, "0.1"}, {120, "120"}, {2500000, "2.5E6"}, {1.0L / 3, "0.3333"}, {0.000045L, "4.5E-5"},
               {-2, "-2"}, {1e10L, "1E10"}};
  for (const auto& c : cases) EXPECT_EQ(TEquationLayout::FormatConstantText(c.Value), c.Text) << c.Text;
}

TEST_F(FormattedTest, RoutineIfStructureIsIndentedAndShownAsWritten) {
  ASSERT_EQ(Compile("FUNCTION f(a, b)\n  IF (a >= b) and (a < 3) THEN\n    f := a/b\n  ELSE\n    f := b\n  ENDIF\nEND\n"
                    "y = f(1, 2)\n"),
            0);
  TFormattedPage& page = Page();
  page.ResetBlocks();
  std::vector<std::pair<std::string, std::int32_t>> lines;  // first text, indent
  for (const TEquationRecord* e = RoutineTable[1]->FirstStatement.get(); e != nullptr; e = e->Next.get()) {
    const TBoxList list = page.FormatEquation(*e, 100, 1);
    ASSERT_EQ(page.Error, LayoutOk) << e->Text;
    if (list.empty()) continue;
    std::string texts;
    for (const TFormatNode& n : list) texts += n.Text;
    lines.emplace_back(texts, list.front().Indent);
  }
  ASSERT_EQ(lines.size(), 5u);
  // The condition as written (the compiler stores it negated), with If and Then.
  EXPECT_EQ(lines[0].first, "If  ((a >= b) and (a < 3))  Then");
  const std::int32_t unit = page.IndentUnit;
  EXPECT_EQ(lines[0].second, 0);
  EXPECT_EQ(lines[1].second, unit);  // f := a/b, one step in
  EXPECT_NE(lines[1].first.find(" := "), std::string::npos);
  EXPECT_EQ(lines[2].first, "Else");
  EXPECT_EQ(lines[2].second, unit - unit / 2);
  EXPECT_EQ(lines[3].second, unit);
  EXPECT_EQ(lines[4].first, "EndIf");
  EXPECT_EQ(lines[4].second, 0);
}

TEST_F(FormattedTest, ProcedureCallShowsEveryOutputAtItsLastStatement) {
  ASSERT_EQ(Compile("PROCEDURE p(a, b : x, y)\n x := a + b\n y := a - b\nEND\nCALL p(1, 2 : u, v)\n"), 0);
  TFormattedPage& page = Page();
  const TBoxList first = page.FormatEquation(*Equation(1), 100, 0);
  const TBoxList second = page.FormatEquation(*Equation(2), 100, 0);
  EXPECT_TRUE(first.empty());
  ASSERT_FALSE(second.empty());
  std::string texts;
  for (const TFormatNode& n : second) texts += n.Text;
  EXPECT_EQ(texts, "Call  p(1, 2 : u, v)");
  EXPECT_EQ(Must(Find(second, "p"), "p").Style, StyleBold);
}

TEST_F(FormattedTest, ImaginaryUnitShowsAsItsLetter) {
  ASSERT_EQ(Compile("$Complex On\nz = 3 + 4*i\n"), 0);
  TFormattedPage& page = Page();
  std::string texts;
  for (const TEquationRecord* e = MainModule->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    const TBoxList list = page.FormatEquation(*e, 100, 0);
    ASSERT_EQ(page.Error, LayoutOk);
    for (const TFormatNode& n : list) texts += n.Text + "|";
  }
  EXPECT_NE(texts.find("|i|"), std::string::npos) << texts;
}

TEST_F(FormattedTest, WithoutSubscriptsNamesMeasureAsWritten) {
  ASSERT_EQ(Compile("f_pipe = x_1\n"), 0);
  TFormattedPage& page = Page();
  page.DisplaySubscripts = false;
  const TBoxList list = page.FormatEquation(*Equation(1), 100, 0);
  const TFormatNode& name = Must(Find(list, "f_pipe"), "f_pipe");
  EXPECT_EQ(name.Width, 6 * RecordedCharWidth(13));
  // The equals sign follows the whole name.
  EXPECT_GE(Must(Find(list, "  =  "), "=").Box.Left, name.Box.Left + name.Width);
  page.DisplaySubscripts = true;
}

TEST_F(FormattedTest, BrokenCodeIsAnErrorNotAPartialLayout) {
  ASSERT_EQ(Compile("y = a + b\n"), 0);
  TEquationRecord& e = const_cast<TEquationRecord&>(*Equation(1));
  // Drop the last operand: the operator finds one list.
  const std::int32_t saved = e.CodeCount;
  e.Code[saved - 2] = OpPlus;
  e.CodeCount = saved - 1;
  const TBoxList list = Layout(&e);
  EXPECT_TRUE(list.empty());
  EXPECT_NE(page_.Error, LayoutOk);
  e.CodeCount = saved;
}

}  // namespace
}  // namespace qor::formatted
