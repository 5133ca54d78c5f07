#include "shell/equation_text.h"

#include <gtest/gtest.h>

namespace qor::shell {
namespace {

TEST(EquationWordBreak, StopsAtOperatorsAndSeparatorsOutsideBrackets) {
  const QString text = QStringLiteral("x1=sin(y[1,2]),z");
  const QChar comma(u',');
  // moving right: each move starts on the character after the stop
  EXPECT_EQ(EquationWordBreak(text, 0, TWordBreakAction::MoveWordRight, comma), 2);   // "="
  EXPECT_EQ(EquationWordBreak(text, 3, TWordBreakAction::MoveWordRight, comma), 6);   // "("
  EXPECT_EQ(EquationWordBreak(text, 7, TWordBreakAction::MoveWordRight, comma), 13);  // ")", not "[" or ","
  EXPECT_EQ(EquationWordBreak(text, 14, TWordBreakAction::MoveWordRight, comma), 14); // "," outside brackets
  EXPECT_EQ(EquationWordBreak(text, 15, TWordBreakAction::MoveWordRight, comma), 16); // end of text
  // moving left: the index after the delimiter read
  EXPECT_EQ(EquationWordBreak(text, 13, TWordBreakAction::MoveWordLeft, comma), 7);
  EXPECT_EQ(EquationWordBreak(text, 2, TWordBreakAction::MoveWordLeft, comma), 0);
  EXPECT_EQ(EquationWordBreak(text, 16, TWordBreakAction::MoveWordLeft, comma), 15);
  // queries
  EXPECT_EQ(EquationWordBreak(text, 2, TWordBreakAction::IsDelimiter, comma), 1);
  EXPECT_EQ(EquationWordBreak(text, 0, TWordBreakAction::IsDelimiter, comma), 0);
  EXPECT_EQ(EquationWordBreak(QStringLiteral("a\nb"), 1, TWordBreakAction::IsDelimiter, comma), 1);
  EXPECT_EQ(EquationWordBreak(QStringLiteral("a\nb"), 1, TWordBreakAction::Classify, comma), 0);
  // a control character ends a word to the right
  EXPECT_EQ(EquationWordBreak(QStringLiteral("ab\x01" "c"), 0, TWordBreakAction::RightBreak, comma), 2);
}

TEST(UnmatchedParenthesis, MarksTheLastOpenOrAnUnpartneredClose) {
  struct Case {
    QString line;
    int expected;
  } cases[] = {
      {QStringLiteral("f(a))"), 4},
      {QStringLiteral("g(("), 2},    // the second "(" just typed
      {QStringLiteral("g((b)"), 1},  // the first is the one still open
      {QStringLiteral("h(a)+k(b)"), -1},
      {QStringLiteral(")(("), 0},    // the scan stops at the first unpartnered ")"
      {QString(300, u'(') , 254},    // only the first 255 characters count
  };
  for (const Case& c : cases) EXPECT_EQ(UnmatchedParenthesis(c.line), c.expected) << c.line.toStdString();
}

TEST(ToggleComment, PutsBracesAroundOrTakesThemAway) {
  bool commented = false;
  int end = 5;
  EXPECT_EQ(ToggleComment(QStringLiteral("y=2\nx=1\n"), 4, end = 7, commented), QStringLiteral("y=2\n{x=1}\n"));
  EXPECT_TRUE(commented);
  EXPECT_EQ(end, 9);
  EXPECT_EQ(ToggleComment(QStringLiteral("y=2\n{x=1}\n"), 4, end = 9, commented), QStringLiteral("y=2\nx=1\n"));
  EXPECT_FALSE(commented);
  EXPECT_EQ(end, 7);
  EXPECT_EQ(ToggleComment(QStringLiteral("abc"), 1, end = 1, commented), QStringLiteral("abc"));  // empty selection
}

TEST(HintName, DropsOperatorsAroundTheName) {
  EXPECT_EQ(HintName(QStringLiteral(" (T_1)= ")), QStringLiteral("T_1"));
  EXPECT_EQ(HintName(QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_EQ(HintName(QStringLiteral("+-")), QString());
}

}  // namespace
}  // namespace qor::shell
