// The compiled form of routine bodies: generated labels and jumps of IF blocks and REPEAT loops, the
// condition codes, and DUPLICATE bodies that only END closes.
#include <string>
#include <vector>

#include "compiler/routine_bodies.h"
#include "compiler_fixture.h"
#include "core/message_ids.h"

namespace qor {
namespace {

class RoutineCompile : public CompilerTest {
 protected:
  // Label (or "goto N", or "cond") of each statement of routine 1.
  static std::vector<std::string> Shape() {
    std::vector<std::string> shape;
    if (RoutineCount < 1 || !RoutineTable[1]) return shape;
    for (const TEquationRecord* s = RoutineTable[1]->FirstStatement.get(); s != nullptr; s = s->Next.get()) {
      if (s->CodeCount >= 2 && s->Code[1] == CodeGoto) {
        shape.push_back("goto " + std::to_string(s->Code[2]));
      } else if (s->JumpTargets && s->JumpTargets->Condition) {
        shape.push_back("cond");
      } else if (s->CodeCount == 0) {
        shape.push_back(std::to_string(s->Label) + ":");
      } else {
        shape.push_back("stmt");
      }
    }
    return shape;
  }
};

TEST_F(RoutineCompile, BlockIfWithAndWithoutElse) {
  ASSERT_EQ(Compile("FUNCTION f(x)\r\nf := 0\r\nIF x > 0 THEN\r\nf := 1\r\nENDIF\r\nEND\r\n"), 0);
  EXPECT_EQ(Shape(), (std::vector<std::string>{"stmt", "cond", "goto 30003", "stmt", "30003:", "99999:"}));
  ASSERT_EQ(Compile("FUNCTION f(x)\r\nIF x > 0 THEN\r\nf := 1\r\nELSE\r\nf := 2\r\nENDIF\r\nEND\r\n"), 0);
  EXPECT_EQ(Shape(), (std::vector<std::string>{"cond", "goto 30003", "stmt", "goto 30004", "30003:", "stmt",
                                               "30004:", "99999:"}));
  // The GOTO of the generated IFNOT and the jump back of an UNTIL reach their labels.
  const TEquationRecord* cond = RoutineTable[1]->FirstStatement.get();
  ASSERT_TRUE(cond->JumpTargets);
  const TEquationRecord* jump = cond->JumpTargets->IfTrue;
  ASSERT_NE(jump, nullptr);
  ASSERT_TRUE(jump->JumpTargets);
  EXPECT_EQ(jump->JumpTargets->IfTrue->Label, 30003);
  EXPECT_EQ(cond->JumpTargets->IfFalse, jump->Next.get());
}

TEST_F(RoutineCompile, RepeatUntilAndLabels) {
  ASSERT_EQ(Compile("FUNCTION f(n)\r\ni := 0\r\nREPEAT\r\ni := i + 1\r\nUNTIL (i >= n)\r\n12: f := i\r\nEND\r\n"), 0);
  EXPECT_EQ(Shape(), (std::vector<std::string>{"stmt", "32001:", "stmt", "cond", "goto 32001", "12:", "stmt", "99999:"}));
  // A one-line IF ... THEN is a whole block: the ENDIF after it is an ordinary (failing) statement.
  EXPECT_GT(Compile("FUNCTION f(x)\r\nf := 0\r\nIF x > 0 THEN f := 1\r\nENDIF\r\nEND\r\n"), 0);
}

TEST_F(RoutineCompile, ConditionCodes) {
  struct Case {
    const char* text;
    bool negated;
    const char* expected;
  };
  const std::string c(1, static_cast<char>(TokenCondition));
  const Case cases[] = {
      {"a >= b", false, "(4,a,b)=0"},
      {"a >= b", true, "(1,a,b)=0"},
      {"a => b", false, "(4,a,b)=0"},
      {"a <> b", false, "(6,a,b)=0"},
      {"a < b", true, "(4,a,b)=0"},
      {"flag", false, "(5,flag,1)=0"},
      {"flag", true, "(6,flag,1)=0"},
  };
  for (const Case& k : cases) {
    std::string text = k.text;
    WrapCondition(text);
    TranslateCondition(text, k.negated);
    std::erase(text, ' ');
    EXPECT_EQ(text, c + k.expected) << k.text;
  }
  std::string both = "(a < b) AND (c > d)";
  WrapCondition(both);
  TranslateCondition(both, false);
  std::erase(both, ' ');
  EXPECT_EQ(both, "(" + c + "(7," + c + "(1,a,b)," + c + "(2,c,d)))=0");
  ErrorNumber = 0;
  std::string bad = "(a) AND (b)";
  TranslateCondition(bad, false);
  EXPECT_EQ(ErrorNumber, msg::UnrecognizedBooleanOperatorStatement);
  ErrorNumber = 0;
}

TEST_F(RoutineCompile, OnlyEndAsAWordClosesADuplicateLoop) {
  ASSERT_EQ(Compile("DUPLICATE i = 1, 2\r\nENDING[i] = 5\r\nEND\r\n"), 0);
  EXPECT_NE(Var("ENDING[2]"), nullptr);
}

// Names that begin with a keyword are variables; the keywords themselves, in any case and after a
// label, still open and close their blocks.
TEST_F(RoutineCompile, KeywordsAreWordsAtTheStartOfAStatement) {
  ASSERT_EQ(Compile("functions = 1\r\nProcedures = 2\r\nmodules1 = 3\r\nSubprogramX = 4\r\n"
                    "duplicated = 5\r\nEndPoint = 6\r\nend_x = 7\r\n"),
            0);
  for (const char* name : {"functions", "Procedures", "modules1", "SubprogramX", "duplicated", "EndPoint", "end_x"})
    EXPECT_NE(Var(name), nullptr) << name;
  ASSERT_EQ(Compile("function f(x)\r\nf := 2 * x\r\n12: end\r\nduplicate i = 1, 2\r\nz[i] = f(i)\r\nEnd {loop}\r\n"), 0);
  EXPECT_EQ(RoutineCount, 1);
  EXPECT_NE(Var("z[2]"), nullptr);
  // Lower-case and indented headers of procedures and units.
  ASSERT_EQ(Compile("  procedure split(s : p, q)\r\np := s/4\r\nq := s - p\r\n end\r\n"
                    "subprogram tank(h : v)\r\nv = 3*h\r\nend\r\n module pipe(d : area)\r\narea = d^2\r\nEnd\r\n"
                    "call split(8 : a, b)\r\ncall tank(2 : w)\r\ncall pipe(3 : y)\r\n"),
            0);
  EXPECT_EQ(RoutineCount, 1);
  EXPECT_EQ(ModuleList.size(), 3U);
  for (const char* name : {"a", "b", "w", "y"}) EXPECT_NE(Var(name), nullptr) << name;
}

}  // namespace
}  // namespace qor
