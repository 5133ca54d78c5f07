// Insert/Modify Array: the block of assignment equations it writes, and the dialog on a problem whose
// array block exists (its values shown, the block replaced in place, names with brackets refused).
#include "shell/insert_array_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "core/problem_state.h"
#include "core/problem_reset.h"
#include "shell/array_block.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace qor::shell {
namespace {

using TLines = std::vector<std::string>;

// Values are written row by row, trimmed, and blank cells are left out: in B the empty cell (2,1)
// has no assignment. A grid of one column gets a single index, a wider one gets row and column.
TEST(ArrayBlock, LinesOfTheBlock) {
  struct TCase {
    const char* name;
    std::vector<std::vector<std::string>> cells;
    char separator;
    // With width 16, "A[1]=1;  A[2]=2" takes 15 characters and a third assignment would make it
    // 24, so A[3] starts a new line. The separator is not written at the end of the full line.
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
  // The markers here differ in case from those of the new block, so the old block is found only if
  // case is ignored.
  const std::string text = "x = 1\r\n{array a}\r\nA[1]=5\r\n{ARRAY A END}\r\ny = 2\r\n";
  const TLines block = {"{Array A}", "A[1]=7;  A[2]=8", "{Array A end}"};
  // The new block takes the place of the old one, and the lines before and after it stay as they
  // were.
  EXPECT_EQ(PlaceArrayBlock(text, "A", block), "x = 1\r\n{Array A}\r\nA[1]=7;  A[2]=8\r\n{Array A end}\r\ny = 2\r\n");
  EXPECT_EQ(PlaceArrayBlock(text, "A", {}), "x = 1\r\ny = 2\r\n");  // emptied grid: only removed
  EXPECT_EQ(PlaceArrayBlock("x = 1\r\n", "A", block), "x = 1\r\n{Array A}\r\nA[1]=7;  A[2]=8\r\n{Array A end}\r\n");
  // a first line without its end line is no block: the new one goes to the end
  EXPECT_EQ(PlaceArrayBlock("{Array A}\r\n", "A", block), "{Array A}\r\n{Array A}\r\nA[1]=7;  A[2]=8\r\n{Array A end}\r\n");
}

// Each test starts from a reset problem with its own main window and the equations window shown.
// The tests script the dialog first and then open it through the command registry.
class InsertArrayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    ResetProblem();
    window_ = std::make_unique<TQOR_D>();
    window_->Equations()->Show();
    // This global would otherwise carry the array name of one test into the dialog of the next.
    LastArrayName.clear();
  }
  void TearDown() override {
    // Clears the modal runner before the window goes, so that none set during one test is still in
    // place for the next.
    SetModalRunner({});
    window_.reset();
  }
  // Not owned by the fixture. The tests read the message boxes and beeps through it and move its
  // clock.
  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
};

TEST_F(InsertArrayTest, AnExistingBlockIsShownAndReplacedByAThreeByFourBlock) {
  TOwnerDrawMemo* memo = window_->Equations()->Memo();
  memo->SetText("{Array A}\r\nA[1]=1;  A[2]=2;  A[3]=3\r\n{Array A end}\r\nx = A[1] + A[3]\r\n");
  // The text was just replaced, so a check made for earlier equations must not count for it.
  EquationsChecked = false;
  // The step runs while the dialog is open, inside the Trigger call below, and its return value
  // stands for the dialog's result. The cast to a reference throws if some other dialog was
  // opened.
  std::vector<TStep> steps = {[](QDialog& d) {
    auto& dialog = dynamic_cast<TInsertArrayDlg&>(d);
    // the values its equations set, at its full size
    EXPECT_EQ(dialog.ArrayNameList()->currentText(), QStringLiteral("A"));
    EXPECT_EQ(dialog.Grid()->rowCount(), 3);
    EXPECT_EQ(dialog.Grid()->columnCount(), 1);
    for (int i = 0; i < 3; ++i) {
      const QTableWidgetItem* item = dialog.Grid()->item(i, 0);
      // A cell without an item reads as empty text, so a missing value fails the comparison
      // instead of dereferencing null.
      EXPECT_EQ(item != nullptr ? item->text() : QString(), QString::number(i + 1));
    }
    // The columns have to exist before the cells are filled, since an item set outside the grid is
    // not stored.
    dialog.ColEdit()->setValue(4);
    // Each value spells its own one-based row and column: i = 1, j = 2 gives 10 * 2 + 2 + 1 = 23,
    // expected below as A[2,3]=23.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) dialog.Grid()->setItem(i, j, new QTableWidgetItem(QString::number(10 * (i + 1) + j + 1)));
    dialog.OKBtnClick();
    return dialog.result();
  }};
  // The script has to be in place before the command is triggered, because the dialog runs within
  // that call.
  RunScriptedDialogs(steps);
  ASSERT_TRUE(window_->Registry().Trigger("Edit.InsertModifyArray"));
  // A used-up script shows that the dialog did open; otherwise the expectations inside the step
  // would never have run.
  EXPECT_TRUE(steps.empty());
  // The message after the expectation is evaluated only on failure, so front() is not called on an
  // empty list.
  EXPECT_TRUE(headless_->boxes.empty()) << headless_->boxes.front().text;
  const std::string text = memo->Text();
  EXPECT_EQ(text.find("{Array A}"), 0u) << text;  // in place of the old block
  // Searching from position 1 skips the header at the start and finds any second block.
  EXPECT_EQ(text.find("{Array A}", 1), std::string::npos) << text;
  for (const char* assignment : {"A[1,1]=11", "A[1,4]=14", "A[2,3]=23", "A[3,4]=34"})
    EXPECT_NE(text.find(assignment), std::string::npos) << assignment << "\n" << text;
  // The old single-index assignments must be gone. The use in "x = A[1] + A[3]" does not match, as
  // a blank follows the bracket there.
  EXPECT_EQ(text.find("A[1]="), std::string::npos) << text;
  EXPECT_NE(text.find("{Array A end}\r\nx = A[1] + A[3]"), std::string::npos) << text;
  EXPECT_FALSE(ProblemUnchanged);
}

TEST_F(InsertArrayTest, NamesThatAreNoArrayNamesAreRefusedAndTheDialogStaysOpen) {
  TOwnerDrawMemo* memo = window_->Equations()->Memo();
  memo->SetText("y = 1\r\n");
  struct TCase {
    const char* name;
    const char* message;
  } cases[] = {{"X[1]", "Please enter a valid name (without brackets) for the array."},
               {"-> Enter Array Name", "Please enter the array name."}};
  for (const TCase& c : cases) {
    // The boxes of the previous case are dropped, so that exactly one is expected for each name.
    headless_->boxes.clear();
    std::vector<TStep> steps = {[&c](QDialog& d) {
      auto& dialog = dynamic_cast<TInsertArrayDlg&>(d);
      dialog.ArrayNameList()->setEditText(QString::fromLatin1(c.name));
      // With a value in the grid the refusal can come only from the name, not from an empty array.
      dialog.Grid()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("5")));
      dialog.OKBtnClick();
      // Rejected is also the result of a dialog that has not been closed, so OK did not accept it.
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

TEST(ArrayBlock, PastedTextFillsTheCellsFromTheStartCell) {
  using Cells = std::vector<std::tuple<int, int, std::string>>;
  // Turns the cells into tuples, which can be compared with the expected list in one step.
  const auto cells = [](const TArrayPaste& p) {
    Cells out;
    for (const TArrayPasteCell& c : p.Cells) out.emplace_back(c.Row, c.Column, c.Text);
    return out;
  };
  struct TCase {
    const char* what;
    std::string text;
    // The start cell, counted from zero, and then the size of the grid. Starting at row 1 of 2
    // rows, only the first of three pasted lines fits, and the rest is dropped without a refusal.
    int row, column, rows, columns;
    char decimal;
    Cells expected;
    // True only when an item is not a number. Cells taken before that item are still returned,
    // those after it are not.
    bool refused;
  } cases[] = {
      {"rows and columns", "1\t2\r\n3\t4\r\n", 0, 0, 5, 2, '.', {{0, 0, "1"}, {0, 1, "2"}, {1, 0, "3"}, {1, 1, "4"}}, false},
      {"from the current cell", "7\n8", 2, 1, 5, 3, '.', {{2, 1, "7"}, {3, 1, "8"}}, false},
      {"extra columns are dropped", "1\t2\t3\n4\t5\t6\n", 0, 0, 5, 2, '.', {{0, 0, "1"}, {0, 1, "2"}, {1, 0, "4"}, {1, 1, "5"}}, false},
      {"pasting ends after the last row", "1\n2\n3\n", 1, 0, 2, 1, '.', {{1, 0, "1"}}, false},
      {"a word stops it, keeping what came before", "1\t2\nx\t4\n", 0, 0, 5, 2, '.', {{0, 0, "1"}, {0, 1, "2"}}, true},
      {"an empty item is no number", "1\t\t3", 0, 0, 5, 3, '.', {{0, 0, "1"}}, true},
      {"the decimal comma", "1,5\t-2,25E3", 0, 0, 5, 2, ',', {{0, 0, "1,5"}, {0, 1, "-2,25E3"}}, false},
      {"items go in as they stand", " 1.5 \t2e-3", 0, 0, 5, 2, '.', {{0, 0, " 1.5 "}, {0, 1, "2e-3"}}, false},
  };
  for (const TCase& c : cases) {
    const TArrayPaste paste = ArrayPasteCells(c.text, c.row, c.column, c.rows, c.columns, c.decimal);
    EXPECT_EQ(cells(paste), c.expected) << c.what;
    EXPECT_EQ(paste.Refused, c.refused) << c.what;
  }
  // Tabs part the columns and line ends the rows, with none after the last row. The blank cell
  // stays as an empty item, which keeps the 4 in its column.
  EXPECT_EQ(ArrayCopyText({{"1", "2"}, {"", "4"}}), "1\t2\r\n\t4");
}

TEST_F(InsertArrayTest, CopyAndPasteGoThroughTheClipboard) {
  TOwnerDrawMemo* memo = window_->Equations()->Memo();
  memo->SetText("y = 1\r\n");
  // Filled before the dialog opens, since the Paste button is expected to be enabled from the
  // start.
  QApplication::clipboard()->setText(QStringLiteral("1\t2\t3\r\n4\t5\t6\r\n"));
  std::vector<TStep> steps = {[this](QDialog& d) -> int {
    auto& dialog = dynamic_cast<TInsertArrayDlg&>(d);
    QTableWidget* grid = dialog.Grid();
    EXPECT_FALSE(dialog.CopyButton()->isEnabled());
    EXPECT_TRUE(dialog.PasteButton()->isEnabled());
    dialog.ArrayNameList()->setEditText(QStringLiteral("M"));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text().trimmed(), QStringLiteral("M[i]"));  // the typed name at once
    dialog.ColEdit()->setValue(3);
    // With more than one column the heading changes from the single index M[i] to row and column.
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text().trimmed(), QStringLiteral("M[i,3]"));
    // the button pastes at the current cell
    grid->setCurrentCell(0, 0);
    dialog.PasteButton()->click();
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j) {
        const QTableWidgetItem* item = grid->item(i, j);
        EXPECT_EQ(item != nullptr ? item->text() : QString(), QString::number(3 * i + j + 1)) << i << "," << j;
      }
    // a block of cells copied with the button: selection shrinks to its top-left cell
    grid->clearSelection();
    // The range is given as top, left, bottom, right: rows 0 to 1 and columns 1 to 2, which hold
    // 2, 3 and 5, 6.
    grid->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
    EXPECT_TRUE(dialog.CopyButton()->isEnabled());
    dialog.CopyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2\t3\r\n5\t6"));
    EXPECT_EQ(grid->selectedItems().size(), 1);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 1);
    // Ctrl+V in the grid pastes that block lower down
    grid->setCurrentCell(3, 0);
    // The block 2, 3 / 5, 6 lands in rows 3 and 4 from column 0, so the 6 comes to row 4, column
    // 1.
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->item(3, 0) != nullptr ? grid->item(3, 0)->text() : QString(), QStringLiteral("2"));
    EXPECT_EQ(grid->item(4, 1) != nullptr ? grid->item(4, 1)->text() : QString(), QStringLiteral("6"));
    // a text that is no number stops the paste with a beep
    headless_->clock += 1u << 30;  // long after any earlier beep
    // Only the change in the count matters, as earlier steps may have beeped already.
    const long beeps = headless_->beeps;
    QApplication::clipboard()->setText(QStringLiteral("9\tnine\t9"));
    grid->setCurrentCell(6, 0);
    dialog.PasteButtonClick();
    EXPECT_EQ(grid->item(6, 0) != nullptr ? grid->item(6, 0)->text() : QString(), QStringLiteral("9"));
    // The refused word leaves its cell without an item, while the 9 before it stays in the grid.
    EXPECT_EQ(grid->item(6, 1), nullptr);
    EXPECT_GT(headless_->beeps, beeps);
    // Ctrl+C copies the selection as the button does
    grid->clearSelection();
    grid->setRangeSelected(QTableWidgetSelectionRange(3, 0, 4, 0), true);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2\r\n5"));
    dialog.OKBtnClick();
    return dialog.result();
  }};
  RunScriptedDialogs(steps);
  ASSERT_TRUE(window_->Registry().Trigger("Edit.InsertModifyArray"));
  EXPECT_TRUE(steps.empty());
  const std::string text = memo->Text();
  // The equations count from one where the grid counts from zero: the 9 in row 6, column 0 becomes
  // M[7,1], and the 6 in row 4, column 1 becomes M[5,2].
  for (const char* assignment : {"M[1,1]=1", "M[2,3]=6", "M[4,1]=2", "M[5,2]=6", "M[7,1]=9"})
    EXPECT_NE(text.find(assignment), std::string::npos) << assignment << "\n" << text;
}

}  // namespace
}  // namespace qor::shell
