// What a problem file carries besides its text and variables: complex mode with its imaginary unit, the
// string variables of an export file, and the messages of a write that fails.
#include <cerrno>
#include <memory>

#include "core/diagnostics.h"
#include "core/message_ids.h"
#include "core/run_mode.h"
#include "files/xpt.h"

#include "files_fixture.h"

namespace qor {
namespace {

using ProblemSettings = FilesTest;

// Complex mode travels with its imaginary unit: a problem saved with j reads back with j, whatever the
// program's defaults say, and one saved with i reads back with i.
TEST_F(ProblemSettings, ComplexModeReadsBackWithItsImaginaryUnit) {
  for (const char* unit : {"j", "i"}) {
    SCOPED_TRACE(unit);
    Preferences.SetComplexMode(true);
    MainModule->ComplexMode = 1;
    ImaginaryUnit = unit;
    SetText("z = 2 + 3*" + std::string(unit));
    ASSERT_TRUE(SaveProblemFile(Path("c.qor"), false, false, false));
    // the program starts again with its defaults (i, complex mode off)
    Preferences = DefaultPreferences;
    MainModule->ComplexMode = 0;
    ImaginaryUnit = unit == std::string("j") ? "i" : "j";
    ASSERT_TRUE(OpenProblemFile(false, Path("c.qor")));
    EXPECT_TRUE(Preferences.ComplexMode());
    EXPECT_EQ(MainModule->ComplexMode, 1);
    EXPECT_EQ(ImaginaryUnit, unit);
    EXPECT_EQ(Preferences.Byte(TPreferences::OffImaginaryJ), unit == std::string("j") ? 1 : 0);
  }
  // a problem that is not complex takes the defaults' mode and unit
  Preferences.SetComplexMode(false);
  MainModule->ComplexMode = 0;
  ASSERT_TRUE(SaveProblemFile(Path("r.qor"), false, false, false));
  Preferences.SetComplexMode(true);
  MainModule->ComplexMode = 1;
  ImaginaryUnit = "j";
  ASSERT_TRUE(OpenProblemFile(false, Path("r.qor")));
  EXPECT_FALSE(Preferences.ComplexMode());
  EXPECT_EQ(MainModule->ComplexMode, 0);
  EXPECT_EQ(ImaginaryUnit, "i");
}

// An export file keeps no string table: its string variables are read as string variables (the text
// comes again when their equations are solved), not as numbers that would show the index of a text.
TEST_F(ProblemSettings, StringVariablesOfAnExportFileAreStrings) {
  SetText("a$ = 'hello'\r\nx = 2");
  const std::int32_t a = Add("a$"), x = Add("x"), b = Add("b$[2]");
  Var(a).IsString = 1;
  Var(a).Value = 2;
  Var(x).Value = 2;
  Var(b).IsString = 1;
  ASSERT_TRUE(SaveProblemFile(Path("s.xpt"), false, false, false));
  ASSERT_TRUE(ImportXpt(Path("s.xpt"), false)) << ErrorNumber;
  ASSERT_EQ(MainModule->VariableCount, 3);
  EXPECT_EQ(Var(1).IsString, 1);
  EXPECT_EQ(Var(1).Format.Style, StyleString);
  EXPECT_EQ(Var(2).IsString, 0);
  EXPECT_EQ(Var(2).Value, 2);
  EXPECT_EQ(Var(3).IsString, 1);
}

// The equations whose unit check the user switched off are a setting of the problem file: whatever
// program reads the file applies them at its compile, and a save keeps the list.
TEST_F(ProblemSettings, TheUnitCheckListAppliesAtTheCompileAndIsSavedAgain) {
  SetText("x = 1\r\ny = 2\r\nz = x + y");
  MainModule->Defined = 1;
  auto e = std::make_unique<TEquationRecord>();
  e->Line = 2;
  e->CheckUnits = 0;
  MainModule->FirstEquation = std::move(e);
  ASSERT_TRUE(SaveProblemFile(Path("nc.qor"), false, false, false));
  ASSERT_TRUE(OpenProblemFile(false, Path("nc.qor")));
  ASSERT_EQ(NoUnitCheckLines, std::vector<std::int32_t>{2});
  CompileAndSolve(true, TRunMode{});
  EXPECT_TRUE(NoUnitCheckLines.empty());
  std::int32_t seen = 0;
  for (const TEquationRecord* q = MainModule->FirstEquation.get(); q != nullptr; q = q->Next.get()) {
    ++seen;
    EXPECT_EQ(q->CheckUnits, q->Line == 2 ? 0 : 1) << q->Text;
  }
  EXPECT_EQ(seen, 3);
  ASSERT_TRUE(SaveProblemFile(Path("again.qor"), false, false, false));
  EXPECT_NE(ReadAll(Path("again.qor")).find("z = x + y{$NC$ 2 }"), std::string::npos);
}

// A write that fails says what happened, with the file it was for.
TEST(WriteFailureTest, SaysWhatHappened) {
  const struct {
    int Code;
    const char* Said;
  } cases[] = {
      {ELOOP, "its path holds a loop of symbolic links"},
      {2, "its folder does not exist (or a link on its path leads nowhere)"},
      {3, "a part of its path is not a folder"},
      {ENOSPC, "the disk is full"},
      {EROFS, "the file system is read-only"},
  };
  for (const auto& c : cases) {
    const TDiagnostic d = WriteFailureOf(c.Code, "/x/out.csv");
    EXPECT_EQ(d.MessageId, msg::TextInMessageText);
    EXPECT_EQ(d.Text, std::string("/x/out.csv was not written: ") + c.Said + ".");
  }
  EXPECT_EQ(WriteFailureOf(5, "/x/out.csv").MessageId, msg::FileAccessDeniedEither);
  EXPECT_NE(WriteFailureOf(EMLINK, "/x/out.csv").Text.find("I/O error"), std::string::npos);
}

// A problem saved into a folder reached through a link that leads nowhere, or through a loop of links,
// is refused with what happened, and nothing is written.
TEST_F(ProblemSettings, SavingThroughABrokenLinkSaysWhatHappened) {
  fs::create_symlink(Path("gone"), Path("dangling"));
  fs::create_symlink(Path("loop1"), Path("loop2"));
  fs::create_symlink(Path("loop2"), Path("loop1"));
  SetText("x = 1");
  const struct {
    std::string File;
    std::string Said;
  } cases[] = {
      {Path("dangling/p.qor"), "its folder does not exist"},
      {Path("loop1/p.qor"), "loop of symbolic links"},
  };
  for (const auto& c : cases) {
    headless_->boxes.clear();
    EXPECT_FALSE(SaveProblemFile(c.File, false, false, false));
    ASSERT_FALSE(headless_->boxes.empty());
    EXPECT_NE(headless_->boxes.back().text.find(c.Said), std::string::npos) << headless_->boxes.back().text;
    EXPECT_EQ(headless_->boxes.back().text.find("number"), std::string::npos);
  }
}

}  // namespace
}  // namespace qor
