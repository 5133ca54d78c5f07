// The Solution window and a Parametric table printed into a job on a recording page device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "print_test_support.h"
#include "results/window_printing.h"
#include "results_test_support.h"
#include "tables/table_model.h"

namespace qor::results {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class WindowPrinting : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    PrepareJob(job_);
  }
  void TearDown() override {
    DisposeAllTableWindows();
    ResultsTest::TearDown();
  }
  TRecordingDevice device_;
  TPrintJob job_{device_};
};

TEST_F(WindowPrinting, SolutionTabPrintsWithItsColumnsAndNoCalculationTime) {
  ASSERT_EQ(Solve("a = 1.5\nb = 2.5\nc = 3.5"), 0);
  Draw(80);  // the window's own layout, painted once
  const std::int32_t columnsOnScreen = layout_.ColumnCount;
  ASSERT_TRUE(job_.BeginPrintJob("pump.qor", 1));
  PrintSolutionTab(job_, layout_, 0);
  job_.EndPrintJob();
  ASSERT_EQ(device_.Sheets.size(), 1u);
  EXPECT_THAT(device_.Lines(0),
              ElementsAre("File: pump.qor15.12.2026 10:00:00  Page 1", "QOR Ver. 6.546", "SOLUTION",
                          "Unit Settings: [kJ]/[C]/[kPa]/[kg]/[degrees]", "a = 1.5 b = 2.5 c = 3.5 ",
                          "No unit consistency or conversion problems were detected."));
  // The printout starts at the margin, column 0, on the line below the header.
  const auto* solution = device_.Find(0, "SOLUTION");
  EXPECT_EQ(solution->X, 50);
  EXPECT_EQ(solution->Y, 5 * 18);
  EXPECT_EQ(device_.Find(0, "a")->X, 50);
  // Three columns over the 107 characters of the body: a step of 35 characters.
  EXPECT_EQ(device_.Find(0, "b")->X, 50 + 35 * 7);
  // The window's own layout is left as it was.
  EXPECT_EQ(layout_.ColumnCount, columnsOnScreen);
  EXPECT_EQ(layout_.Job, nullptr);
  EXPECT_FALSE(Printing);
}

// A variable that holds no value (as after a failed compile) prints as "????", never as the stored mark.
TEST_F(WindowPrinting, AValueNeverSetPrintsAsQuestionMarks) {
  ASSERT_EQ(Solve("a = 1.5\nk = 9"), 0);
  Var("k")->Value = NoValue;
  Draw(80);
  ASSERT_TRUE(job_.BeginPrintJob("pump.qor", 1));
  PrintSolutionTab(job_, layout_, 0);
  job_.EndPrintJob();
  ASSERT_EQ(device_.Sheets.size(), 1u);
  const std::vector<std::string> lines = device_.Lines(0);
  EXPECT_THAT(lines, ::testing::Contains(HasSubstr("k = ????")));
  for (const std::string& line : lines) EXPECT_EQ(line.find("E+3998"), std::string::npos) << line;
}

TEST_F(WindowPrinting, ParametricTableOf200RunsAcrossPages) {
  ASSERT_EQ(Solve("x = 1\ny = 2*x"), 0);
  ParametricColumnVars[0] = static_cast<std::int16_t>(Index("x"));
  ParametricColumnVars[1] = static_cast<std::int16_t>(Index("y"));
  TTableForm* form = NewTable(TableParametric, 200, 2);
  ASSERT_NE(form, nullptr);
  form->TableTitle = "Table 1";
  form->MultipleTableRefresh();
  for (std::int32_t r = 1; r <= 200; ++r) {
    form->FirstColumn->Values[static_cast<std::size_t>(r)] = r;
    form->FirstColumn->Status[static_cast<std::size_t>(r)] = 1;
    form->FirstColumn->Next->Values[static_cast<std::size_t>(r)] = 1000 + r;
  }
  ASSERT_TRUE(job_.BeginPrintJob("t", 1));
  job_.AdvancePrintLines(1);
  PrintTable(job_, *form, 1);
  job_.EndPrintJob();
  // Page 1 takes 51 runs below the title and names, every further page 50 below the repeated ones.
  ASSERT_EQ(device_.Sheets.size(), 4u);
  std::vector<int> seen(201, 0);
  for (std::size_t page = 0; page < device_.Sheets.size(); ++page) {
    const auto lines = device_.Lines(page);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_THAT(lines[2], HasSubstr("Parametric Table: Table 1")) << page;
    EXPECT_EQ(lines[3], "xy") << page;
    for (const auto& op : device_.Sheets[page]) {
      if (op.Kind != "text") continue;
      EXPECT_LE(op.Y, 58 * 18) << op.Text;  // nothing below the last body line
      if (op.Text.rfind("Run ", 0) == 0) ++seen[static_cast<std::size_t>(std::stoi(op.Text.substr(4)))];
    }
  }
  for (int r = 1; r <= 200; ++r) EXPECT_EQ(seen[static_cast<std::size_t>(r)], 1) << r;
  // Cell texts are right-aligned in their column: x of run 7 ends where x of run 200 ends.
  const auto& first = device_.Sheets[0];
  auto rightOf = [](const TRecordingCanvas::TCall& op) { return op.X + 7 * static_cast<int>(op.Text.size()); };
  const TRecordingCanvas::TCall* y7 = nullptr;
  for (const auto& op : first)
    if (op.Kind == "text" && op.Text == "7 ") y7 = &op;
  const TRecordingCanvas::TCall* y200 = nullptr;
  for (const auto& op : device_.Sheets.back())
    if (op.Kind == "text" && op.Text == "200 ") y200 = &op;
  ASSERT_NE(y7, nullptr);
  ASSERT_NE(y200, nullptr);
  EXPECT_EQ(rightOf(*y7), rightOf(*y200));
}

}  // namespace
}  // namespace qor::results
