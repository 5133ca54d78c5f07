// Insert/Modify Array: the block of assignment equations it writes, and the dialog on a problem whose
// array block exists (its values shown, the block replaced in place, names with brackets refused).
#include "shell/insert_array_dialog.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/problem_reset.h"
#include "shell/array_block.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

using TLines = std::vector<std::string>;

TEST(ArrayBlock, LinesOfTheBlock) {
  struct TCase {
    const char* name;
    std::vector<std::vector<std::string>> cells;
    char separator;
    std::size_t width;
    TLines lines;
  } cases[] = {
      {"A", {{"1"}, {"2"}, {" 3 "}}, ';', 80, {"{Array A}", "A[1]=1;  A[2]=2;  A[3]=3", "{Array A end}"}},
      {"B", {{"1", "2"}, {"", "4"}}, ',', 80, {"{Array B}", "B[1,1]=1,  B[1,2]=2,  B[2,2]=4", "{Array B end}"}},
      // a line that would grow past the width is ended first
      {"A", {{"1"}, {"2"}, {"3"}}, ';', 16, {"{Array A}", "A[1]=1;  A[2]=2", "A[3]=3", "{Array A end}"}},
      // no value at all: no block
      {"A", {{""}, {" "}}, ';', 80, {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ArrayBlockLines(c.name, c.cells, c.separator, c.width), c.lines) << c.name;
}

TEST(ArrayBlock, TheBlockIsReplacedWhereItStandsOrAddedAtTheEnd) {
  const std::string text = "x = 1\r\n{array a}\r\nA[1]=5\r\n{ARRAY A END}\r\ny = 2\r\n";
  const TLines block = {"{Array A}", "A[1]=7;  A[2]=8", "{Array A end}"};
  EXPECT_EQ(PlaceArrayBlock(text, "A", block), "x = 1\r\n{Array A}\r\nA[1]=7;  A[2]=8\r\n{Array A end}\r\ny = 2\r\n");
  EXPECT_EQ(PlaceArrayBlock(text, "A", {}), "x = 1\r\ny = 2\r\n");  // emptied grid: only removed
  EXPECT_EQ(PlaceArrayBlock("x = 1\r\n", "A", block), "x = 1\r\n{Array A}\r\nA[1]=7;  A[2]=8\r\n{Array A end}\r\n");
  // a first line without its end line is no block: the new one goes to the end
  EXPECT_EQ(PlaceArrayBlock("{Array A}\r\n", "A", block), "{Array A}\r\n{Array A}\r\nA[1]=7;  A[2]=8\r\n{Array A end}\r\n");
}

class InsertArrayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    ResetProblem();
    window_ = std::make_unique<TQOR_D>();
    window_->Equations()->Show();
    LastArrayName.clear();
  }
  void TearDown() override {
    SetModalRunner({});
    window_.reset();
  }
  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(InsertArrayTest, AnExistingBlockIsShownAndReplacedByAThreeByFourBlock) {
  TOwnerDrawMemo* memo = window_->Equations()->Memo();
  memo->SetText("{Array A}\r\nA[1]=1;  A[2]=2;  A[3]=3\r\n{Array A end}\r\nx = A[1] + A[3]\r\n");
  ImplicitCheck = true;
  EquationsChecked = false;
  std::vector<TStep> steps = {[](QDialog& d) {
    auto& dialog = dynamic_cast<TInsertArrayDlg&>(d);
    // the values its equations set, at its full size
    EXPECT_EQ(dialog.ArrayNameList()->currentText(), QStringLiteral("A"));
    EXPECT_EQ(dialog.Grid()->rowCount(), 3);
    EXPECT_EQ(dialog.Grid()->columnCount(), 1);
    for (int i = 0; i < 3; ++i) {
      const QTableWidgetItem* item = dialog.Grid()->item(i, 0);
      EXPECT_EQ(item != nullptr ? item->text() : QString(), QString::number(i + 1));
    }
    dialog.ColEdit()->setValue(4);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) dialog.Grid()->setItem(i, j, new QTableWidgetItem(QString::number(10 * (i + 1) + j + 1)));
    dialog.OKBtnClick();
    return dialog.result();
  }};
  RunScriptedDialogs(steps);
  ASSERT_TRUE(window_->Registry().Trigger("Edit.InsertModifyArray"));
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  const std::string text = memo->Text();
  EXPECT_EQ(text.find("{Array A}"), 0u) << text;  // in place of the old block
  EXPECT_EQ(text.find("{Array A}", 1), std::string::npos) << text;
  for (const char* assignment : {"A[1,1]=11", "A[1,4]=14", "A[2,3]=23", "A[3,4]=34"})
    EXPECT_NE(text.find(assignment), std::string::npos) << assignment << "\n" << text;
  EXPECT_EQ(text.find("A[1]="), std::string::npos) << text;
  EXPECT_NE(text.find("{Array A end}\r\nx = A[1] + A[3]"), std::string::npos) << text;
  EXPECT_FALSE(ProblemUnchanged);
}

TEST_F(InsertArrayTest, NamesThatAreNoArrayNamesAreRefusedAndTheDialogStaysOpen) {
  TOwnerDrawMemo* memo = window_->Equations()->Memo();
  memo->SetText("y = 1\r\n");
  ImplicitCheck = false;
  struct TCase {
    const char* name;
    const char* message;
  } cases[] = {{"X[1]", "Please enter a valid name (without brackets) for the array."},
               {"-> Enter Array Name", "Please enter the array name."}};
  for (const TCase& c : cases) {
    headless_->boxes.clear();
    std::vector<TStep> steps = {[&c](QDialog& d) {
      auto& dialog = dynamic_cast<TInsertArrayDlg&>(d);
      dialog.ArrayNameList()->setEditText(QString::fromLatin1(c.name));
      dialog.Grid()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("5")));
      dialog.OKBtnClick();
      EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;  // still open
      return static_cast<int>(QDialog::Rejected);
    }};
    RunScriptedDialogs(steps);
    ASSERT_TRUE(window_->Registry().Trigger("Edit.InsertModifyArray"));
    ASSERT_EQ(headless_->boxes.size(), 1u) << c.name;
    EXPECT_EQ(headless_->boxes[0].text, c.message);
    EXPECT_EQ(memo->Text(), "y = 1\r\n");
  }
}

}  // namespace
}  // namespace qor::shell
