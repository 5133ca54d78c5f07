#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/postfix.h"
#include "compiler_fixture.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"

namespace qor {
namespace {

using PostfixTranslation = CompilerTest;
using Items = std::vector<std::string>;

TEST_F(PostfixTranslation, OperatorsAndPrecedence) {
  const struct {
    const char* text;
    Items code;
  } cases[] = {{"x=2^3^2", {"x", "2", "3", "^", "2", "^", "="}},
               {"x=-y^2", {"x", "y", "2", "^", "neg", "="}},
               {"x=a*(-b)", {"x", "a", "b", "neg", "*", "="}},
               {"x=a/b*c", {"x", "a", "b", "/", "c", "*", "="}},
               {"x=a+b-c", {"x", "a", "b", "c", "-", "+", "="}},
               {"x=(a+b)*c", {"x", "a", "b", "+", "c", "*", "="}},
               {"x+1=y", {"x", "1", "+", "y", "="}},
               {"x=2.5E-3", {"x", "0.0025", "="}},
               {"x=30RAD", {"x", "30", "toDeg", "="}},
               {"s$='abc'", {"s$", "'abc'", "="}},
               {"x=sin(y)", {"x", "y", "#228", "="}}};
  for (const auto& c : cases) {
    ASSERT_EQ(Compile(c.text), 0) << c.text;
    EXPECT_EQ(Postfix(0), c.code) << c.text;
  }
  ASSERT_EQ(Compile("x=2.5E-3"), 0);
  EXPECT_EQ(Equation(0)->ConstantCount, 1);
  EXPECT_EQ(Equation(0)->Constants[1], 2.5E-3L);
  ASSERT_EQ(Compile("x=2*PI"), 0);
  EXPECT_EQ(Equation(0)->Constants[2], 3.14159265358979323846264338327950288L);
}

// A constant holds the value the number reader gives its text, whole numbers of any length included.
TEST_F(PostfixTranslation, ConstantsHoldTheValueOfTheirText) {
  for (const char* number : {"0", "7", "007", "400", "4294967296", "123456789012345678", "1234567890123456789",
                             "98765432109876543210", "8.1E9", "2e-09", "400.", "1.5E+3"}) {
    ASSERT_EQ(Compile(std::string("x=y+") + number), 0) << number;
    bool ok = false;
    const Extended expected = ParseReal(number, ok);
    ASSERT_TRUE(ok) << number;
    ASSERT_EQ(Equation(0)->ConstantCount, 1) << number;
    EXPECT_EQ(Equation(0)->Constants[1], expected) << number;
  }
}

// A number text met again is read as it was the first time only under the same decimal separator and
// complex mode; many different texts in turn each keep their own value.
TEST_F(PostfixTranslation, ARepeatedNumberTextIsReadUnderTheSettingsOfItsUse) {
  EnterUnit(compile_, MainModule);
  // The number at the start of text, scanned into an equation of its own: its code, and the error.
  auto scan = [this](const std::string& number) {
    auto equation = std::make_unique<TEquationRecord>();
    compile_.CurrentEquation = equation.get();
    ErrorNumber = 0;
    std::string text = number + ")";
    std::size_t position = 1;
    ScanNumber(text, position, compile_);
    compile_.CurrentEquation = nullptr;
    Items code = ErrorNumber == 0 ? DescribeCode(*equation, MainModule) : Items{};
    if (ErrorNumber == 0 && equation->ConstantCount == 1) code.push_back(std::to_string(equation->Constants[1] == 2.5L));
    return std::make_pair(ErrorNumber, code);
  };
  const auto pointRead = scan("2.5");
  EXPECT_EQ(pointRead, std::make_pair(0, Items{"2.5", "1"}));
  DecimalSeparator = ',';
  ArgumentSeparator = ';';
  const auto pointUnderComma = scan("2.5");
  const auto commaRead = scan("2,5");
  DecimalSeparator = '.';
  ArgumentSeparator = ',';
  EXPECT_NE(pointUnderComma.first, 0);
  EXPECT_EQ(commaRead, std::make_pair(0, Items{"2.5", "1"}));
  EXPECT_EQ(scan("2.5"), pointRead);

  // Read in complex mode, 30DEG is converted to radians; in real mode it is an error.
  const auto realDegrees = scan("30DEG");
  MainModule->ComplexMode = 1;
  EXPECT_EQ(scan("30DEG"), std::make_pair(0, Items{"30", "toRad", "0"}));
  MainModule->ComplexMode = 0;
  EXPECT_EQ(realDegrees.first, 376);
  EXPECT_EQ(scan("30DEG"), realDegrees);

  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < 200; ++k) {
      const std::string number = std::to_string(k) + ".25E-" + std::to_string(k % 7);
      ASSERT_EQ(Compile("x=y+" + number), 0) << number;
      bool ok = false;
      EXPECT_EQ(Equation(0)->Constants[1], ParseReal(number, ok)) << number;
    }
}

TEST_F(PostfixTranslation, OperandErrors) {
  EXPECT_EQ(Compile("x=a*-b"), 3);
  EXPECT_EQ(Compile("x=2.5.3"), 9);
  EXPECT_EQ(Compile("x=2y"), 376);
  EXPECT_EQ(MessageParams[1], "Y");
  EXPECT_EQ(MessageParams[2], "2Y");
  EXPECT_EQ(Compile("x=30DEG"), 376);
  EXPECT_EQ(Compile("x=#y"), 16);
  EXPECT_EQ(Compile("x=sin(a,b)"), 312);
  EXPECT_EQ(MessageParams[1], "sin");
}

// A unit written in square brackets right after a number is refused with message 376, which shows the
// form that gives the value its units: the unit in quotes.
TEST_F(PostfixTranslation, AUnitInBracketsAfterANumberNamesTheQuotedForm) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {{"P = 101.325 [kPa]", "101.325 \"[kPa]\""},
               {"T = 25[C] + 2", "25 \"[C]\""},
               {"m_dot = 2.5E-3 [kg/s]", "2.5E-3 \"[kg/s]\""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Compile(c.text), 376) << c.text;
    EXPECT_EQ(MessageParams[1], "[") << c.text;
    const std::string shown = MessageTextOf(msg::IllegalCharacterEncounteredWhile);
    EXPECT_NE(shown.find(c.quoted), std::string::npos) << shown;
    EXPECT_NE(shown.find("quotes"), std::string::npos) << shown;
  }
  // any other character keeps the token alone
  EXPECT_EQ(Compile("x=2y"), 376);
  EXPECT_EQ(MessageParams[2], "2Y");
}

TEST_F(PostfixTranslation, ComplexModeReadsDegreeConstants) {
  EnterUnit(compile_, MainModule);
  MainModule->ComplexMode = 1;
  auto equation = std::make_unique<TEquationRecord>();
  compile_.CurrentEquation = equation.get();
  std::string text = std::string("(2)=(30DEG)") + EndMarkChar;
  ToPostfix(text, 255, compile_);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(DescribeCode(*equation, MainModule), (Items{"2", "30", "toRad", "="}));
  compile_.CurrentEquation = nullptr;
}

TEST_F(PostfixTranslation, AThreeArgumentCallGetsTwoSeparatorWords) {
  EnterUnit(compile_, MainModule);
  auto equation = std::make_unique<TEquationRecord>();
  compile_.CurrentEquation = equation.get();
  std::string text = std::string("(x)=(") + static_cast<char>(TokenMinMaxAverage) + "(a,b,c)+1)" + EndMarkChar;
  ToPostfix(text, 255, compile_);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(DescribeCode(*equation, MainModule), (Items{"x", "a", "b", ",", "c", ",", "#233", "1", "+", "="}));
  // A function token may follow an operator; a binary operator may not.
  equation = std::make_unique<TEquationRecord>();
  compile_.CurrentEquation = equation.get();
  text = std::string("(x)=(2*") + static_cast<char>(TokenSin) + "(y))" + EndMarkChar;
  ToPostfix(text, 255, compile_);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(DescribeCode(*equation, MainModule), (Items{"x", "2", "y", "#228", "*", "="}));
  compile_.CurrentEquation = nullptr;
}

TEST_F(PostfixTranslation, SumSpliceContinuesWithTheNextTerm) {
  EnterUnit(compile_, MainModule);
  auto equation = std::make_unique<TEquationRecord>();
  compile_.CurrentEquation = equation.get();
  // The text of an expanded SUM continues in the terms that the built-in compilation queued.
  auto second = std::make_unique<TSumTerm>();
  second->Text = std::string("+c)") + static_cast<char>(TokenSumEnd) + ")" + EndMarkChar;
  compile_.Work->SumExpansionList = std::make_unique<TSumTerm>();
  compile_.Work->SumExpansionList->Text = std::string("+b") + SumSpliceChar;
  compile_.Work->SumExpansionList->Next = std::move(second);
  std::string text = std::string("(x)=(") + static_cast<char>(TokenSumStart) + "(a" + SumSpliceChar;
  ToPostfix(text, 255, compile_);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(DescribeCode(*equation, MainModule), (Items{"x", "#195", "a", "b", "+", "c", "+", "#197", "="}));
  EXPECT_EQ(compile_.Work->SumExpansionList, nullptr);
  compile_.CurrentEquation = nullptr;
}

TEST_F(PostfixTranslation, APendingCallIsTakenAtItsToken) {
  EnterUnit(compile_, MainModule);
  auto equation = std::make_unique<TEquationRecord>();
  compile_.CurrentEquation = equation.get();
  ASSERT_NE(NewArgumentList(5, "f", compile_.Work->PendingCallLists), nullptr);
  std::string text = std::string("(x)=((a,5)") + static_cast<char>(TokenUserFunction) + ")" + EndMarkChar;
  ToPostfix(text, 255, compile_);
  ASSERT_EQ(ErrorNumber, 0);
  ASSERT_NE(equation->Calls, nullptr);
  EXPECT_EQ(equation->Calls->Name, "f");
  EXPECT_EQ(compile_.Work->PendingCallLists, nullptr);
  // With no list pending the token is a stack error.
  ToPostfix(text, 255, compile_);
  EXPECT_EQ(ErrorNumber, msg::StackErrorReportProblem);
  compile_.CurrentEquation = nullptr;
}

}  // namespace
}  // namespace qor
