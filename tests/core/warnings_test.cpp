/*
 * Checks the warning list through a headless view whose lines the tests read directly. The fixture
 * starts each test from the initial preferences with warnings switched on and the issued flag
 * down, since both are globals that outlive a test. A listed warning takes two lines, its text and
 * an empty separator, so expected indexes and counts go up in twos.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/warnings.h"

namespace qor {
namespace {

class Warnings : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = &InstallHeadlessWarnings();
    Preferences = InitialPreferences();
    Preferences.SetWarningsEnabled(true);
    WarningsIssued = false;
    SetupForWarnings();
  }
  void TearDown() override {
    Preferences = InitialPreferences();
    WarningsIssued = false;
  }
  THeadlessWarningsView* view_ = nullptr;
};

TEST_F(Warnings, NothingWhileWarningsAreSwitchedOff) {
  Preferences.SetWarningsEnabled(false);
  AddWarning("T out of range");
  EXPECT_TRUE(view_->Lines.empty());
  EXPECT_FALSE(WarningsIssued);
}

TEST_F(Warnings, EachWarningIsOneLineFollowedByASeparator) {
  EXPECT_EQ(view_->Caption, "Warnings");
  EXPECT_TRUE(view_->WordWrap);
  AddWarning("T out of range");
  AddWarning("P out of range");
  AddWarning("T out of range");  // a repeat is dropped, but still counts as issued
  EXPECT_EQ(view_->Lines, (std::vector<std::string>{"T out of range", "", "P out of range", ""}));
  EXPECT_TRUE(WarningsIssued);
  EXPECT_FALSE(view_->WordWrap);
  // Lowered by hand to show that a repeat raises the flag again although the list stays at four
  // lines.
  WarningsIssued = false;
  AddWarning("P out of range");
  EXPECT_TRUE(WarningsIssued);
  EXPECT_EQ(view_->LineCount(), 4);
}

TEST_F(Warnings, TableRunsPrefixTheirNumber) {
  {
    // The inner block bounds the life of runs; leaving it ends the numbering.
    TWarningsRun runs(3);
    AddWarning("Extrapolated");
    AddWarning("Extrapolated");
    // The same text is a repeat within run 3 but a new warning under run 4.
    runs.Name(4);
    AddWarning("Extrapolated");
    EXPECT_EQ(view_->Lines,
              (std::vector<std::string>{"Run 3: Extrapolated", "", "Run 4: Extrapolated", ""}));
    runs.Name(12);
    AddWarning(std::string(300, 'w'));
    // The prefix counts towards the cut: 8 characters of "Run 12: " plus 247 of the 300 give 255.
    EXPECT_EQ(view_->Lines[4], "Run 12: " + std::string(247, 'w'));
  }
  // Once the table run is over its number is no longer given to warnings.
  AddWarning("Extrapolated");
  EXPECT_EQ(view_->Lines[6], "Extrapolated");
}

TEST_F(Warnings, AFullListEndsWithOneNotice) {
  for (int i = 1; i <= 70; ++i) AddWarning("Warning " + std::to_string(i));
  // 63 warnings with their separators fill lines 0 to 125; line 126 holds the notice.
  ASSERT_EQ(view_->LineCount(), 127);
  EXPECT_EQ(view_->Line(124), "Warning 63");
  EXPECT_EQ(view_->Line(125), "");
  EXPECT_EQ(view_->Line(126), "Additional warnings are not displayed...");
  int notices = 0;
  for (const std::string& line : view_->Lines) notices += line == WarningsFullNotice;
  EXPECT_EQ(notices, 1);
}

TEST_F(Warnings, ClearWarningsAfterTakesBackAnIteration) {
  AddWarning("first");
  const std::int32_t before = WarningLineCount();
  AddWarning("second");
  AddWarning("third");
  ClearWarningsAfter(before);
  EXPECT_EQ(view_->Lines, (std::vector<std::string>{"first", ""}));
  EXPECT_TRUE(WarningsIssued);
  ClearWarningsAfter(0);
  EXPECT_TRUE(view_->Lines.empty());
  EXPECT_FALSE(WarningsIssued);

  AddWarning("again");  // was taken back, so it is listed again
  EXPECT_EQ(view_->LineCount(), 2);
  view_->Lines.clear();
  WarningsIssued = true;
  // 5 lies past the end of the emptied list.
  ClearWarningsAfter(5);  // nothing left: the flag goes
  EXPECT_FALSE(WarningsIssued);
}

}  // namespace
}  // namespace qor
