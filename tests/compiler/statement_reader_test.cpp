/*
 * Runs program text through the statement reader and checks how it is split, joined and stripped
 * of comments, and what the editor and messages show afterwards. Compile takes a whole text and
 * returns the error number, 0 for success; the equations, variables and comment list it leaves are
 * then inspected. The headless platform supplies the clock, key queue and message boxes, so
 * polling and aborting can be driven step by step. The last test calls AssembleStatement and
 * ProcessStatement itself, in the alternating order they need.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/problem_records.h"
#include "compiler/statement_reader.h"
#include "compiler_fixture.h"
#include "core/message_ids.h"
#include "../program_mode_for_tests.h"

namespace qor {
namespace {

using StatementReader = CompilerTest;

TEST_F(StatementReader, EmptyTextAndCommentsCompileWithoutError) {
  for (const char* text : {"", "\r\n\r\n", "{ just a comment }\r\n\"and a quoted one\""}) {
    EXPECT_EQ(Compile(text), 0) << text;
    EXPECT_EQ(MainModule->FirstEquation, nullptr) << text;
    EXPECT_TRUE(headless_->boxes.empty()) << text;
    // A text without equations still counts as checked, the same as one that compiled.
    EXPECT_TRUE(EquationsChecked);
  }
}

TEST_F(StatementReader, ControlCharactersBecomeBlanks) {
  using namespace std::string_literals;
  // Only the first line feed and the first \x1A are blanked, while later ones stay; the carriage
  // return is kept. The rows are std::string because a plain C string would end at the embedded
  // zero byte.
  const struct {
    std::string text;
    std::string blanked;
  } cases[] = {{"a\tb\0c"s, "a b c"},
               {"x\ny\nz", "x y\nz"},
               {"p\x1Aq\x1Ar", "p q\x1Ar"},
               {"\t\n\x1A\r", "   \r"},
               {"x = 1", "x = 1"}};
  for (const auto& c : cases) {
    std::string text = c.text;
    BlankControlChars(text);
    EXPECT_EQ(text, c.blanked) << c.text;
  }
}

TEST_F(StatementReader, SeparatorGivesTwoStatementsOnOneLine) {
  ASSERT_EQ(Compile("x = 1; y = 2\r\nz = x"), 0);
  ASSERT_EQ(EquationCount(), 3);
  EXPECT_EQ(Equation(0)->Text, "x=1");
  EXPECT_EQ(Equation(1)->Text, "y=2");
  EXPECT_EQ(Equation(0)->Line, 1);
  EXPECT_EQ(Equation(1)->Line, 1);
  EXPECT_EQ(Equation(2)->Line, 2);
  EXPECT_EQ(Equation(0)->TextStart, 0);
  EXPECT_GT(Equation(1)->TextStart, 5);  // after the separator
  // The first line is 12 characters and its CR LF adds 2, so z starts at offset 14. Offsets count
  // from 0 over the whole text, while lines count from 1.
  EXPECT_EQ(Equation(2)->TextStart, 14);
}

TEST_F(StatementReader, JoinedLinesOverTheLimitGive42AtTheStatement) {
  // Each line is short enough by itself: 60 and 200 characters. Joined without the "&" they make
  // 259, and it is this joined length that breaks the limit.
  const std::string first = "x = " + std::string(55, '1') + "&";  // 60 characters ending in "&"
  const std::string second = "+" + std::string(199, '2');          // 200 characters
  ASSERT_EQ(first.size(), 60u);
  EXPECT_EQ(Compile("a = 1\r\n" + first + "\r\n" + second), 42);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  // "a = 1" and its CR LF take 7 characters, so the selection starts at the joined statement. A
  // length over 60 shows that it goes past the first physical line.
  EXPECT_EQ(neighbours_->Editor.SelStart(), 7);
  EXPECT_GT(neighbours_->Editor.SelLength(), 60);

  // Short lines join into one statement whose line is the last physical line.
  ASSERT_EQ(Compile("y = 1 + &\r\n2 + &\r\n3"), 0);
  ASSERT_EQ(EquationCount(), 1);
  EXPECT_EQ(Equation(0)->Text, "y=1+2+3");
  EXPECT_EQ(Equation(0)->Line, 3);
}

TEST_F(StatementReader, LongLineOfAShortEquationAndALongCommentCompiles) {
  // The 298 characters are 7 up to and including the brace, 290 of comment and the closing brace.
  // The comment does not count towards the limit, whereas 300 digits with nothing to remove give
  // error 42.
  const std::string line = "x = 1 {" + std::string(290, 'c') + "}";
  ASSERT_EQ(line.size(), 298u);
  ASSERT_EQ(Compile(line + "\r\ny = x + 1"), 0);
  ASSERT_EQ(EquationCount(), 2);
  EXPECT_EQ(Equation(0)->TextStart, 0);
  EXPECT_EQ(Equation(1)->Line, 2);
  ASSERT_EQ(CommentList.size(), 1u);
  EXPECT_EQ(CommentList[0].StartOffset, 7);

  EXPECT_EQ(Compile("x = " + std::string(300, '1')), 42);
}

TEST_F(StatementReader, CommentsNestQuotesDoNotAndEachIsTextInTheOther) {
  // The inner brace pair has to be counted: if the first "}" closed the comment, "c }" would be
  // left in front of x = 1.
  ASSERT_EQ(Compile("{ a { b } c } x = 1"), 0);
  ASSERT_EQ(EquationCount(), 1);
  EXPECT_EQ(Equation(0)->Text, "x=1");

  // A brace inside quotes opens no comment, and a quote inside braces opens no quoted text.
  // Otherwise the first line would swallow the second, or y = 3 would vanish into an unclosed
  // quote.
  ASSERT_EQ(Compile("\"a { b\" x = 2\r\n{ say \"hi } y = 3"), 0);
  ASSERT_EQ(EquationCount(), 2);
  EXPECT_EQ(Equation(0)->Text, "x=2");
  EXPECT_EQ(Equation(1)->Text, "y=3");

  // A comment opened on one line and closed three lines later removes everything between.
  ASSERT_EQ(Compile("a = 1 {\r\nb = 2\r\nc = 3\r\n} d = 4"), 0);
  ASSERT_EQ(EquationCount(), 2);
  EXPECT_EQ(Equation(1)->Text, "d=4");
  EXPECT_EQ(Var("b"), nullptr);
  // A comment over several lines is one entry in the list and one styled range in the editor, not
  // one for each line.
  ASSERT_EQ(CommentList.size(), 1u);
  EXPECT_EQ(neighbours_->Editor.CommentStyles.size(), 1u);
}

TEST_F(StatementReader, UnclosedCommentGives17FromItsStartToTheEnd) {
  const std::string text = "x = 1\r\ny = 2 { never closed\r\nz = 3";
  EXPECT_EQ(Compile(text), 17);
  // The first line takes 7 characters with its CR LF and "y = 2 " takes 6, so the open brace is at
  // offset 13.
  EXPECT_EQ(neighbours_->Editor.SelStart(), 13);
  EXPECT_EQ(neighbours_->Editor.SelStart() + neighbours_->Editor.SelLength(), static_cast<std::int32_t>(text.size()));
  EXPECT_FALSE(EquationsChecked);
}

TEST_F(StatementReader, StrayClosingBraceIsNotACommentError) {
  const std::int32_t error = Compile("x = 1 }");
  EXPECT_NE(error, 0);
  // Error 17 belongs to comments that are never closed; a closing brace with no opening one must
  // fail in some other way.
  EXPECT_NE(error, 17);
}

TEST_F(StatementReader, QuotedUnitsCommentSetsTheUnitsOfItsLine) {
  ASSERT_EQ(Compile("x = 5 \"[m]\"\r\ny = 2 {[kg]}\r\nz = 3"), 0);
  EXPECT_EQ(Var("x")->Units, "m");
  EXPECT_EQ(Var("y")->Units, "kg");
  EXPECT_EQ(Var("z")->Units, "");
  ASSERT_EQ(CommentList.size(), 2u);
  // Kind tells the two comment forms apart: 1 for quotes, 0 for braces. Both set units, which are
  // stored without their square brackets.
  EXPECT_EQ(CommentList[0].Kind, 1);
  EXPECT_NE(CommentList[0].Checksum, 0);
  EXPECT_EQ(CommentList[1].Kind, 0);
}

// An array element takes the units of a bracketed comment on its line like a plain name, and the
// elements made after it take the array's units; an expression on the left takes none.
TEST_F(StatementReader, UnitsCommentOnAnArrayElement) {
  ASSERT_EQ(Compile("P[1] = 10 \"[kPa]\"\r\nT[2,3] = 5 {[C]}\r\nP[2] = P[1]*2\r\nh[1] + h[2] = 3 \"[kJ/kg]\"\r\n"
                    "h[1] = 1"),
            0);
  EXPECT_EQ(Var("P[1]")->Units, "kPa");
  EXPECT_EQ(Var("P[1]")->UnitsAutomatic, 0);
  // P[2] has no units comment on its line; it gets kPa from P[1], which was given units first.
  EXPECT_EQ(Var("P[2]")->Units, "kPa");
  EXPECT_EQ(Var("T[2,3]")->Units, "C");
  EXPECT_EQ(Var("h[1]")->Units, "");
  EXPECT_EQ(Var("h[2]")->Units, "");
}

TEST_F(StatementReader, SeparatorsOfTheDecimalComma) {
  DecimalSeparator = ',';
  ArgumentSeparator = ';';
  StatementSeparator = ':';
  struct Case {
    const char* text;
    std::size_t position;
  };
  // Positions count from 1 and 0 means no separator. The colon of a label, of ":=", inside
  // parentheses or inside quotes does not split: in "s$ = 'a:b': t = 1" the one at 8 is passed
  // over and the one at 11 is found.
  const Case cases[] = {{"10: y := x", 0},          {"x = 1: y = 2", 6},         {"x = 1,5", 0},
                        {"CALL p(a: b)", 0},        {"s$ = 'a:b': t = 1", 11},   {"x = 1:", 0},
                        {"$IntegralTable t:0,1", 0}};
  for (const Case& c : cases) {
    // The function may shorten the string it is given, so it works on a copy.
    std::string text = c.text;
    EXPECT_EQ(FindStatementSeparator(text), c.position) << c.text;
  }
  // A separator with nothing after it is reported as 0, but it is cut from the text.
  std::string trailing = "x = 1:";
  FindStatementSeparator(trailing);
  EXPECT_EQ(trailing, "x = 1");
}

TEST_F(StatementReader, ErrorsSelectTheStatementInTheEditorsOwnOffsets) {
  // The editor keeps LF line ends; the compiler counts CR LF and the selection maps back.
  ASSERT_EQ(Compile("x = 1\ny = 2 2\nz = 3"), 9);
  // The compiler sees "x = 1" plus CR LF, 7 characters, while the editor's own text has a single
  // LF, so the same statement starts at 6 there. The raw length 7 is "y = 2 2".
  EXPECT_EQ(neighbours_->Editor.SelStart(), 7);
  EXPECT_EQ(neighbours_->Editor.RawSelStart(), 6);
  EXPECT_EQ(neighbours_->Editor.RawSelLength(), 7);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, MessageTextOf(msg::SyntaxErrorErrorOccur));
  EXPECT_EQ(OpenProblemRecords.LastReported.MessageId, msg::SyntaxErrorErrorOccur);
  // The editor is released whatever happened.
  EXPECT_FALSE(neighbours_->Editor.Frozen);
  EXPECT_TRUE(neighbours_->Editor.Visible);
}

TEST_F(StatementReader, SuccessfulCompileRestoresTheView) {
  neighbours_->Editor.SetText("x = 1\r\ny = 2");
  neighbours_->Editor.SetSelection(8, 3);
  TCompileRequest check;
  check.Mode = commands::ProgramRunMode();
  check.CheckOnly = true;
  ASSERT_EQ(CompileProgram(OpenProblemRecords, check).Result, 0);
  EXPECT_EQ(neighbours_->Editor.SelStart(), 8);
  EXPECT_EQ(neighbours_->Editor.SelLength(), 3);
  EXPECT_FALSE(neighbours_->Editor.Frozen);
  EXPECT_TRUE(neighbours_->Editor.Visible);
}

TEST_F(StatementReader, KeyPressDuringCompilingAbortsWith58AndNoMessage) {
  // Each reading of the clock moves it on by a full poll interval, so a poll falls due while the
  // statements are being compiled.
  headless_->advancePerRead = CompilingPollInterval;
  headless_->keyQueue.push_back(platform::KeyMessage{platform::Key::Control, false, true});
  EXPECT_EQ(Compile("x = 1\r\ny = 2\r\nz = 3"), 58);
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_TRUE(AbortRequested);
  EXPECT_FALSE(neighbours_->Editor.Frozen);
  EXPECT_FALSE(Compiling().Shown());
}

TEST_F(StatementReader, ShiftAloneDoesNotAbort) {
  headless_->advancePerRead = CompilingPollInterval;
  headless_->keyQueue.push_back(platform::KeyMessage{platform::Key::Shift, false, true});
  // Both messages are taken from the queue and neither stops the compile: Shift by itself is
  // ignored, and so is the release of another key.
  headless_->keyQueue.push_back(platform::KeyMessage{platform::Key::Control, false, false});  // a key release
  EXPECT_EQ(Compile("x = 1\r\ny = 2\r\nz = 3"), 0);
  EXPECT_TRUE(headless_->keyQueue.empty());
  EXPECT_GT(headless_->processEventsCalls, 0);
}

TEST_F(StatementReader, PollingReadsTheClockOncePerStatementBetweenPolls) {
  std::string text;
  for (int k = 1; k <= 200; ++k) text += "x" + std::to_string(k) + " = " + std::to_string(k) + "\r\n";
  headless_->advancePerRead = 0;  // the poll interval never passes
  ASSERT_EQ(Compile(text), 0);
  // One reading for each of the 200 statements, with 10 to spare for readings made outside the
  // statement loop.
  EXPECT_LE(headless_->clockReads, 200 + 10);
  EXPECT_EQ(headless_->processEventsCalls, 0);
}

TEST_F(StatementReader, HiddenModeNeverPolls) {
  test_support::SetProgramHidden(true);
  headless_->advancePerRead = CompilingPollInterval;
  headless_->keyQueue.push_back(platform::KeyMessage{platform::Key::Escape, true, true});
  EXPECT_EQ(Compile("x = 1\r\ny = 2"), 0);
  // The key is still queued, which proves that the queue was not read at all; an Escape taken from
  // it could have aborted the compile.
  EXPECT_EQ(headless_->keyQueue.size(), 1u);
}

int OneUnknownCalls = 0;
int LastSolveCounter = 0;  // the compile's block counter as the last one-unknown solve left it
// Stands in for the solver and fails on purpose, leaving an error number, a null equation pointer
// and a lowered counter for the compile to cope with. It is passed as a plain function pointer, so
// it reports through the globals above.
void FailingOneUnknownSolve(TModuleRecord&, TEquationRecord*& equation, bool& solved, std::int32_t& counter, bool,
                            bool, std::int32_t, const TRunMode&) {
  ++OneUnknownCalls;
  solved = false;
  equation = nullptr;  // a solver moving its cursor does not disturb the compile
  --counter;
  LastSolveCounter = counter;
  ErrorNumber = msg::ConvergenceNotObtainedAttempting;
}

TEST_F(StatementReader, NewEquationsGoThroughTheOneUnknownSolveWhoseErrorsAreCleared) {
  SolverInterface().SolveOneUnknownEquation = &FailingOneUnknownSolve;
  OneUnknownCalls = 0;
  LastSolveCounter = 0;
  ASSERT_EQ(Compile("y = x + 1\r\nx = 3\r\nz = 2*y"), 0);
  EXPECT_EQ(OneUnknownCalls, 2);  // x = 3 was solved at compile time
  EXPECT_EQ(EquationCount(), 3);
  // The counter is carried from one solve to the next: it goes to -1 for y and to -2 for z. If it
  // were reset between equations, this would read -1.
  EXPECT_EQ(LastSolveCounter, -2);
  headless_->controlDown = true;  // Ctrl held while compiling skips the one-unknown solve
  ASSERT_EQ(Compile("y = x + 1\r\nz = 2*y"), 0);
  // The count is still 2 from the first compile, so holding Ctrl added no solves.
  EXPECT_EQ(OneUnknownCalls, 2);
}

TEST_F(StatementReader, StatementsNotYetCompilableFailSoft) {
  for (const char* text : {"CALL p(1: y)", "$INCLUDE other.txt", "y = foo(1)"}) {
    const std::int32_t error = Compile(text);
    EXPECT_GT(error, 0) << text;
    EXPECT_FALSE(EquationsChecked) << text;
  }
}

TEST_F(StatementReader, GeneratedStatementsCompileAfterTheFirstEquation) {
  // The queue is emptied by the Diagram window's feed at the start of a compile; put it back as a feed
  // would, by compiling through the reader directly.
  neighbours_->Editor.SetText("a = 1\r\nc = a + b");
  TCompileState state(OpenProblemRecords);
  state.CheckOnly = true;
  state.StatementQueue = {"b = 2"};
  state.Work->CompileBuffer = neighbours_->Editor.Text();
  // The stored length is one more than the number of characters in the buffer.
  state.Work->CompileBufferLength = static_cast<std::int32_t>(state.Work->CompileBuffer.size()) + 1;
  std::string statement;
  // The queue already holds a statement, yet the first one comes from the buffer: generated
  // statements wait until a main equation has been compiled.
  ASSERT_EQ(AssembleStatement(state, statement), TAssembly::Statement);
  EXPECT_FALSE(state.GeneratedStatement);
  ProcessStatement(statement, MaxTextLength, state);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(state.MainEquationsStarted);
  // Now that the main equations have started, the queued "b = 2" is taken ahead of "c = a + b",
  // which is still in the buffer.
  ASSERT_EQ(AssembleStatement(state, statement), TAssembly::Statement);
  EXPECT_TRUE(state.GeneratedStatement);
  EXPECT_EQ(statement, "b = 2");
  ProcessStatement(statement, MaxTextLength, state);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(state.CurrentEquation->FromInclude, 1);
  state.Work->CompileBuffer.clear();
}

}  // namespace
}  // namespace qor
