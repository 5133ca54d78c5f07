#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/argument_lists.h"
#include "compiler/name_slots.h"
#include "compiler/variable_table.h"
#include "commands/variable_rename.h"
#include "compiler_fixture.h"
#include "core/message_ids.h"
#include "core/problem_reset.h"
#include "core/services.h"

namespace qor {
namespace {

using VariableTable = CompilerTest;

TEST_F(VariableTable, TheVariableAfterTheLimitGives70) {
  for (int k = 1; k <= 10000; ++k) ASSERT_EQ(AddVariable(*compile_.Unit, "v" + std::to_string(k)), k);
  EXPECT_EQ(AddVariable(*compile_.Unit, "v10001"), 0);
  EXPECT_EQ(ErrorNumber, msg::QORProvidesMemorySpace);
  EXPECT_EQ(MessageParams[1], "10000");
  EXPECT_EQ(MessageHelpContext, 17);
  EXPECT_EQ(MainModule->VariableCount, 10000);
}

TEST_F(VariableTable, NewVariablesTakeTheDefaultsOfTheirInitialLetter) {
  TDefaultVarInfo& t = DefaultVarInfo[static_cast<std::size_t>('T' - 'A' + 1)];
  t.Guess = 300;
  t.Lower = 200;
  t.Upper = 1000;
  t.Units = "K";
  t.Digits = 5;
  const TVariableInfo* tin = MainModule->Variable(AddVariable(*compile_.Unit, "Tin"));
  ASSERT_NE(tin, nullptr);
  EXPECT_EQ(tin->Guess, 300);
  EXPECT_EQ(tin->Lower, 200);
  EXPECT_EQ(tin->Upper, 1000);
  EXPECT_EQ(tin->Units, "K");
  EXPECT_EQ(tin->Format.Digits, 5);
  EXPECT_EQ(tin->Value, NoValue);
  const TVariableInfo* name = MainModule->Variable(AddVariable(*compile_.Unit, "name$"));
  EXPECT_EQ(name->Format.Style, StyleString);
  EXPECT_EQ(name->Value, 1);
  EXPECT_EQ(name->IsString, 1);
}

TEST_F(VariableTable, ArrayElementsTakeTheUnitsOfTheFirstElement) {
  MainModule->Variable(AddVariable(*compile_.Unit, "X[1]"))->Units = "kg";
  AddVariable(*compile_.Unit, "Y");
  AddVariable(*compile_.Unit, "XY[1]");
  const TVariableInfo* x7 = MainModule->Variable(AddVariable(*compile_.Unit, "x[7]"));
  EXPECT_EQ(x7->Units, "kg");
  EXPECT_EQ(x7->UnitsAutomatic, 0);
  EXPECT_EQ(MainModule->Variable(AddVariable(*compile_.Unit, "XY[2]"))->Units, "");
}

TEST_F(VariableTable, AVariableFirstMetInAUnitCopiesTheMainProgramsInformation) {
  TVariableInfo* q = MainModule->Variable(AddVariable(*compile_.Unit, "Q"));
  q->Guess = 5;
  q->Lower = 0;
  q->Units = "W";
  EnterUnit(compile_, FindModule("Pump"));
  const TVariableInfo* local = compile_.Unit->Variable(AddVariable(*compile_.Unit, "q"));
  EXPECT_EQ(local->Guess, 5);
  EXPECT_EQ(local->Lower, 0);
  EXPECT_EQ(local->Units, "W");
  EnterUnit(compile_, MainModule);
}

TEST_F(VariableTable, FindOrAddFindsAnyCaseAndMarksUseOnce) {
  EnterUnit(compile_, MainModule);
  const std::int32_t x = FindOrAddVariable("X", 0, compile_);
  EXPECT_EQ(FindOrAddVariable("x", 0, compile_), x);
  EXPECT_EQ(MainModule->UnknownCount, 1);
  EXPECT_EQ(MainModule->SortedCount, 1);
  EXPECT_EQ(MainModule->Variable(x)->UnknownNo, 1);
  EXPECT_EQ(MainModule->Variable(x)->Name, "X");
}

TEST_F(VariableTable, NameLookupsFollowTheTableAcrossUnitsAndResets) {
  EnterUnit(compile_, MainModule);
  std::vector<std::int32_t> found;
  for (int k = 1; k <= 3000; ++k) found.push_back(FindOrAddVariable("T[" + std::to_string(k) + ",1]", 0, compile_));
  for (int k = 3000; k >= 1; --k) ASSERT_EQ(FindOrAddVariable("t[" + std::to_string(k) + ",1]", 0, compile_), found[static_cast<std::size_t>(k - 1)]);
  EXPECT_EQ(MainModule->VariableCount, 3000);
  // Another unit keeps names of its own; the main program's are found again afterwards.
  EnterUnit(compile_, FindModule("Pump"));
  const std::int32_t local = FindOrAddVariable("T[2,1]", 0, compile_);
  ASSERT_GT(local, 0);
  EXPECT_EQ(compile_.Unit->Variable(local)->UpperName, "T[2,1]");
  EXPECT_EQ(FindOrAddVariable("t[2,1]", 0, compile_), local);
  EnterUnit(compile_, MainModule);
  EXPECT_EQ(FindOrAddVariable("T[2,1]", 0, compile_), found[1]);
  // A new problem: nothing of the old table is found.
  ReleaseProblemModel();
  CreateMainProgramRecord();
  EnterUnit(compile_, MainModule);
  EXPECT_EQ(FindOrAddVariable("B", 0, compile_), 1);
  EXPECT_EQ(FindOrAddVariable("T[1,1]", 0, compile_), 2);
  EXPECT_EQ(FindOrAddVariable("B", 0, compile_), 1);
  EXPECT_EQ(MainModule->VariableCount, 2);
}

// New variables take the hash slots that a probe through the name hash gives them, however the
// compiler finds those slots: the table is built once through AddVariable and once through the plain
// AppendVariable, with the same names and the same changes in between, and the hashes must agree.
TEST_F(VariableTable, NewNamesTakeTheSlotsOfAProbeThroughTheHash) {
  // Names that cluster (array elements), plain names, names cut to 30 characters, names typed in
  // another case, and names whose home slot is at the end of the hash so that their run goes round.
  std::vector<std::string> first, later;
  for (int k = 1; k <= 3000; ++k) first.push_back("X[" + std::to_string(k) + "]");
  for (int k = 1; k <= 300; ++k) first.push_back("v" + std::to_string(k));
  for (int k = 1; k <= 40; ++k) first.push_back(std::string(28, 'L') + std::to_string(k) + "tail");
  int wrapping = 0;
  for (int k = 0; k < 26 * 26 * 1000 && wrapping < 15; ++k) {
    const std::string name = std::string{static_cast<char>('A' + k % 26), static_cast<char>('A' + k / 26 % 26)} +
                             std::to_string(k / 676);
    if (std::abs(VariableNameHash(name) % NameHashSlots) + 1 > NameHashSlots - 10) {
      first.push_back(name);
      ++wrapping;
    }
  }
  ASSERT_EQ(wrapping, 15);  // more names than the last ten slots hold
  for (int k = 1; k <= 1500; ++k) later.push_back("y[" + std::to_string(k) + ",2]");
  for (int k = 3001; k <= 3800; ++k) later.push_back("x[" + std::to_string(k) + "]");

  auto build = [&](bool throughCompiler) {
    ReleaseProblemModel();
    CreateMainProgramRecord();
    EnterUnit(compile_, MainModule);
    TModuleRecord& m = *MainModule;
    auto add = [&](const std::string& name) {
      const std::int32_t index = throughCompiler ? AddVariable(*compile_.Unit, name) : AppendVariable(m, name);
      EXPECT_EQ(index, m.VariableCount) << name;
    };
    for (const std::string& name : first) add(name);
    // A renamed variable leaves a taken mark (-1) in its old slot; the last 400 variables are removed
    // again, emptying their slots, as the Calculator does with its own.
    const std::int32_t renamed = 17;
    const std::int32_t tomb = FindVariableIn(m, m.Variable(renamed)->UpperName);
    m.NameHash[static_cast<std::size_t>(tomb)] = -1;
    m.Variable(renamed)->UpperName = m.Variable(renamed)->Name = "RENAMED";
    m.NameHash[static_cast<std::size_t>(FindVariableIn(m, "RENAMED"))] = static_cast<std::int16_t>(renamed);
    for (std::int32_t k = m.VariableCount; k > m.VariableCount - 400; --k) {
      m.NameHash[static_cast<std::size_t>(FindVariableIn(m, m.Variable(k)->UpperName))] = 0;
      m.Variables[static_cast<std::size_t>(k)].reset();
    }
    m.VariableCount = static_cast<std::int16_t>(m.VariableCount - 400);
    for (const std::string& name : later) add(name);
    // Names at home just before the renamed variable's old slot, whose probes pass over it.
    int near = 0;
    auto addNear = [&](int count) {
      for (int k = 0, added = 0; k < 26 * 26 * 1000 && added < count; ++k) {
        const std::string name = std::string{static_cast<char>('A' + k % 26), static_cast<char>('A' + k / 26 % 26)} +
                                 "_" + std::to_string(k / 676);
        const std::int32_t slot = std::abs(VariableNameHash(name) % NameHashSlots) + 1;
        if (slot >= tomb - 50 && slot <= tomb && LookupVariable(*MainModule, name) == 0) {
          add(name);
          ++added;
          ++near;
        }
      }
    };
    addNear(20);
    // A hash emptied and filled again under the same table, as reading a file into it does.
    std::fill(m.NameHash.begin(), m.NameHash.end(), 0);
    for (std::int32_t k = 1; k <= m.VariableCount; ++k)
      if (const std::int32_t slot = FindVariableIn(m, m.Variable(k)->UpperName);
          m.NameHash[static_cast<std::size_t>(slot)] == 0)
        m.NameHash[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(k);
    if (throughCompiler) ForgetNameIndex();
    addNear(20);
    EXPECT_EQ(near, 40);
    return m.NameHash;
  };
  const std::vector<std::int16_t> probed = build(false);
  const std::vector<std::int16_t> compiled = build(true);
  ASSERT_EQ(compiled.size(), probed.size());
  for (std::size_t slot = 0; slot < probed.size(); ++slot) ASSERT_EQ(compiled[slot], probed[slot]) << "slot " << slot;
  // Every variable is found through the hash.
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) {
    const std::int32_t slot = FindVariableIn(*MainModule, MainModule->Variable(k)->UpperName);
    EXPECT_EQ(MainModule->NameHash[static_cast<std::size_t>(slot)], k) << MainModule->Variable(k)->Name;
  }
}

TEST_F(VariableTable, UniformCaseRewritesTheNameInTheWindow) {
  Preferences.SetByte(PrefUniformVariableCase, 1);
  ASSERT_EQ(Compile("Xa = 1\r\ny = xa + 2"), 0);
  EXPECT_EQ(neighbours_->Editor.Line(1), "y = Xa + 2");
}

TEST_F(VariableTable, SubscriptsAreEvaluatedAtCompileTime) {
  struct Case {
    const char* name;
    const char* element;
  };
  const Case cases[] = {{"X[i+1]", "X[3]"},      {"X[2*3-1]", "X[5]"}, {"X[1+2*3]", "X[7]"},
                        {"X[10-2*3*1]", "X[4]"}, {"X[7-2-1]", "X[4]"}, {"X[5/2]", "X[2]"},
                        {"X[7/2]", "X[4]"},      {"Y[i,2*i]", "Y[2,4]"}, {"X[-i+5]", "X[3]"}};
  for (const Case& c : cases) {
    ASSERT_EQ(Compile(std::string("i = 2\r\nz = ") + c.name), 0) << c.name;
    EXPECT_NE(Var(c.element), nullptr) << c.name;
  }
  struct Failure {
    const char* name;
    std::int32_t error;
  };
  const Failure failures[] = {{"X[1.5]", 14}, {"X[(1)]", 14}, {"X[j]", 14},   {"X[k]", 14},
                              {"X[1+]", 3},   {"X[_1]", 14},  {"X[2/0]", 4},  {"X[s$]", 245}};
  for (const Failure& f : failures) {
    EXPECT_EQ(Compile(std::string("i = 2\r\nj = y\r\nz = ") + f.name), f.error) << f.name;
  }
}

// Whole-number subscripts name the element as they are written (blanks go); a computed subscript reaches
// the same element; a missing or oversized subscript is message 14.
TEST_F(VariableTable, WholeSubscriptsNameTheElementAsWritten) {
  const struct {
    const char* name;
    const char* element;
  } cases[] = {{"X[3]", "X[3]"},
               {"Y[12,7]", "Y[12,7]"},
               {"Y[ 12 , 7 ]", "Y[12,7]"},
               {"Y[6*2,i+5]", "Y[12,7]"},
               {"X[007]", "X[007]"},
               {"X[123456789]", "X[123456789]"},
               {"X[1234567890]", "X[1234567890]"}};
  for (const auto& c : cases) {
    ASSERT_EQ(Compile(std::string("i = 2\r\nz = ") + c.name), 0) << c.name;
    EXPECT_NE(Var(c.element), nullptr) << c.name;
  }
  for (const char* name : {"X[,1]", "X[1,]", "X[]", "X[99999999999]"})
    EXPECT_EQ(Compile(std::string("z = ") + name), 14) << name;
}

// The compiler's upper case is the Windows-1252 upper case of every character, so that a name with
// letters above 127 is one variable in any case; the spelling first written is the one shown.
TEST_F(VariableTable, UpperCaseFollowsWindows1252) {
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    EXPECT_EQ(UpperText(one), UpperCase1252(one)) << c;
  }
  EXPECT_EQ(UpperText("ab\x9a\x9c\x9e[1,2]"), "AB\x8a\x8c\x8e[1,2]");
  ASSERT_EQ(Compile("a\x9a = 2\r\nA\x8a + b = 5"), 0);
  const TVariableInfo* v = Var("A\x8a");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Name, "a\x9a");
  EXPECT_EQ(Var("a\x9a"), v);
  EXPECT_EQ(MainModule->VariableCount, 2);
}

TEST_F(VariableTable, SubscriptsHalvesRoundToEven) {
  EnterUnit(compile_, MainModule);
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {{"5/2", 2}, {"7/2", 4}, {"9/2", 4}, {"-5/2", -2}, {"7-2-1", 4}, {"2*3-1", 5}, {"1+2*3", 7}};
  for (const auto& c : cases) {
    ErrorNumber = 0;
    const std::string text = c.text;
    EXPECT_EQ(EvaluateSubscriptExpression(text, 1, text.size(), compile_), c.value) << c.text;
    EXPECT_EQ(ErrorNumber, 0) << c.text;
  }
}

TEST_F(VariableTable, VariableNamesAreChecked) {
  const struct {
    const char* name;
    std::int32_t error;
  } cases[] = {{"abc", 0}, {"a_b!c$", 0}, {"1abc", 16}, {"_x", 16}, {"a+b", 16}, {"a{b", 16},
               {"abcdefghijklmnopqrstuvwxyz12345", 18}, {"abcdefghijklmnopqrstuvwxyz1234", 0}};
  for (const auto& c : cases) {
    ErrorNumber = 0;
    std::string name = c.name;
    CheckVariableName(name, compile_);
    EXPECT_EQ(ErrorNumber, c.error) << c.name;
  }
}

// A name checked outside any compile (a command that makes a variable) reads its subscripts from the
// main program, also after a compile that stopped inside a FUNCTION: the routine being compiled is the
// compile's own.
TEST_F(VariableTable, ANameCheckedAfterACompileStoppedInAFunctionTakesMainProgramSubscripts) {
  ASSERT_NE(Compile("FUNCTION f(a)\n  f:=a\n"), 0);  // no END
  EnterUnit(compile_, MainModule);
  TVariableInfo* n = MainModule->Variable(AddVariable(*compile_.Unit, "N"));
  ASSERT_NE(n, nullptr);
  n->UnknownNo = -1;  // known while compiling
  n->Value = 2;
  ErrorNumber = 0;
  std::string name = "X[N]";
  CheckVariableName(name, MainModule);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(name, "X[2]");
}

TEST_F(VariableTable, ALongNameInAnEquationIsCutWithAWarning) {
  const std::string name = "abcdefghijklmnopqrstuvwxyz123456789";
  ASSERT_EQ(Compile(name + " = y + 1"), 0);
  EXPECT_NE(Var(name.substr(0, 30)), nullptr);
  ASSERT_FALSE(warnings_->Lines.empty());
  EXPECT_NE(warnings_->Lines[0].find("has been truncated"), std::string::npos);
}

TEST_F(VariableTable, ExtractNextArgumentExpandsRanges) {
  TNameList pending;
  std::string text = "X[1..3],b)";
  std::string name;
  std::int32_t mark = 0;
  std::vector<std::string> names;
  std::vector<std::int32_t> marks;
  while (!text.empty() || !pending.empty()) {
    ExtractNextArgument(pending, name, text, mark, 255, compile_);
    ASSERT_EQ(ErrorNumber, 0);
    names.push_back(name);
    marks.push_back(mark);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"X[1]", "X[2]", "X[3]", "b"}));
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_GT(marks[0], 0);
  EXPECT_EQ(GetStringValue(marks[0]), std::string("X_1..3") + '\x0B');
  EXPECT_EQ(marks[1], -1);
  EXPECT_EQ(marks[2], -1);
  EXPECT_EQ(marks[3], 0);

  text = "Y[1..2,1..3])";
  names.clear();
  while (!text.empty() || !pending.empty()) {
    ExtractNextArgument(pending, name, text, mark, 255, compile_);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Y[1,1]", "Y[1,2]", "Y[1,3]", "Y[2,1]", "Y[2,2]", "Y[2,3]"}));

  text = "X[3..1])";
  ExtractNextArgument(pending, name, text, mark, 255, compile_);
  EXPECT_EQ(name, "");
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(ErrorNumber, 0);

  EnterUnit(compile_, MainModule);
  AddVariable(*compile_.Unit, "n");
  text = "X[1..n])";
  ExtractNextArgument(pending, name, text, mark, 255, compile_);
  EXPECT_EQ(ErrorNumber, msg::SubscriptsEnclosedWithinSquare);
}

TEST_F(VariableTable, ExtractNextArgumentStopsAtTheTerminators) {
  TNameList pending;
  std::string name;
  std::int32_t mark = 0;
  std::string text = "f(a,b),c:d)";
  ExtractNextArgument(pending, name, text, mark, 255, compile_);
  EXPECT_EQ(name, "f(a,b)");
  ExtractNextArgument(pending, name, text, mark, 255, compile_);
  EXPECT_EQ(name, "c");
  ExtractNextArgument(pending, name, text, mark, 255, compile_);
  EXPECT_EQ(name, "d");
  EXPECT_TRUE(text.empty());
}

TEST_F(VariableTable, CountCallArgumentsExpandsRangesAndRecordsGroups) {
  std::unique_ptr<TArgumentList> head;
  TArgumentList* list = NewArgumentList(ArgsRoutineHeader, "p", head);
  std::string text = "p(a, b[1..3] : c)";
  std::size_t scan = 0;
  std::int32_t outWritten = 0, inWritten = 0, outputs = 0, inputs = 0, split = 0;
  CountCallArguments(text, 255, 2, list, scan, outWritten, inWritten, outputs, inputs, 2, split, compile_);
  ASSERT_EQ(ErrorNumber, 0);
  EXPECT_EQ(inputs, 4);
  EXPECT_EQ(inWritten, 2);
  EXPECT_EQ(outputs, 1);
  EXPECT_EQ(outWritten, 1);
  EXPECT_EQ(split, 0);
  EXPECT_EQ(list->GroupCount, 3);
  EXPECT_EQ(list->GroupSizes[1], 1);
  EXPECT_EQ(list->GroupSizes[2], 3);
  EXPECT_EQ(list->GroupSizes[3], 1);
  EXPECT_EQ(GetStringValue(list->Entries[2]), std::string("b_1..3") + '\x0B');
  EXPECT_EQ(scan, text.size());

  // Quoted separators and colons do not split; a reversed range is an error; an open quote is 162.
  text = "p('a,b:c', d : e, f)";
  CountCallArguments(text, 255, 2, nullptr, scan, outWritten, inWritten, outputs, inputs, 0, split, compile_);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(inputs, 2);
  EXPECT_EQ(outputs, 2);
  text = "p(x[3..1] : e)";
  CountCallArguments(text, 255, 2, nullptr, scan, outWritten, inWritten, outputs, inputs, 0, split, compile_);
  EXPECT_EQ(ErrorNumber, msg::SubscriptsEnclosedWithinSquare);
  ErrorNumber = 0;
  text = "p('a : e)";
  CountCallArguments(text, 255, 2, nullptr, scan, outWritten, inWritten, outputs, inputs, 0, split, compile_);
  EXPECT_EQ(ErrorNumber, msg::MissingSingleQuoteMark);
  ErrorNumber = 0;
  text = "p(a, b : e";
  CountCallArguments(text, 255, 2, nullptr, scan, outWritten, inWritten, outputs, inputs, 0, split, compile_);
  EXPECT_EQ(ErrorNumber, msg::UnmatchedParentheses);
}

TEST_F(VariableTable, SortOrderComparesSubscriptsAsNumbers) {
  EnterUnit(compile_, MainModule);
  for (const char* name : {"X[10]", "X[2]", "XA", "X", "Y[2,1]", "Y[1,12]"}) MarkVariableUsed(AddVariable(*compile_.Unit, name), "", compile_);
  SortVariableNames(*MainModule, 1, MainModule->SortedCount);
  std::vector<std::string> order;
  for (std::int32_t i = 1; i <= MainModule->SortedCount; ++i)
    order.push_back(MainModule->Variable(MainModule->SortedVariables[static_cast<std::size_t>(i)])->Name);
  EXPECT_EQ(order, (std::vector<std::string>{"X", "XA", "X[2]", "X[10]", "Y[1,12]", "Y[2,1]"}));
}

// The side index of the names follows a table that grows; a record renamed in place is seen through the
// rename's own notice, and any other change made between compiles through the compile's fresh start.
TEST_F(VariableTable, ARenamedVariableStaysOneVariable) {
  const std::string before = "a = 1\r\nb = a + 1\r\nc = b + 1\r\nd = c + 1";
  auto countNamed = [](const std::string& upper) {
    int count = 0;
    for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k)
      if (const TVariableInfo* v = MainModule->Variable(k); v != nullptr && v->UpperName == upper) ++count;
    return count;
  };
  ASSERT_EQ(Compile(before, false), 0);
  const std::int32_t b = LookupVariable(*MainModule, "b");
  ASSERT_GT(b, 0);
  // Renamed as the Variable Information dialog does: the next lookup finds the record under its new name.
  commands::RenameVariableRecord(*MainModule, b, "w");
  EnterUnit(compile_, MainModule);
  EXPECT_EQ(FindOrAddVariable("W", 0, compile_), b);
  ASSERT_EQ(Compile("a = 1\r\nw = a + 1\r\nc = w + 1\r\nd = c + 1", false), 0);
  EXPECT_EQ(countNamed("W"), 1);
  EXPECT_EQ(MainModule->VariableCount, 4);
  // Renamed in place by other means (name and hash slot rewritten directly; not the last variable, whose
  // change the index notices by itself), then compiled.
  ASSERT_EQ(Compile("p = 1\r\nq = p + 1\r\nr = q + 1\r\ns = r + 1", false), 0);
  const std::int32_t q = LookupVariable(*MainModule, "q");
  ASSERT_GT(q, 0);
  ASSERT_LT(q, MainModule->VariableCount);
  MainModule->NameHash[static_cast<std::size_t>(FindVariableIn(*MainModule, "Q"))] = -1;
  MainModule->Variable(q)->Name = "v";
  MainModule->Variable(q)->UpperName = "V";
  MainModule->NameHash[static_cast<std::size_t>(FindVariableIn(*MainModule, "V"))] = static_cast<std::int16_t>(q);
  ASSERT_EQ(Compile("p = 1\r\nv = p + 1\r\nr = v + 1\r\ns = r + 1", false), 0);
  EXPECT_EQ(countNamed("V"), 1);
  EXPECT_EQ(LookupVariable(*MainModule, "v"), q);
}

}  // namespace
}  // namespace qor
