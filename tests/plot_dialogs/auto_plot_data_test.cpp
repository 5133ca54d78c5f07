// The Modify Automatic Plot Data dialog (tables and columns offered, empty cells in the chosen rows,
// the rows of all of a table), a line pointed at a table through Modify Plot following every later
// solve of that table, and the String Label Setup dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QSpinBox>

#include "commands/calculation_runs.h"
#include "commands/command_registry.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "plot_dialogs/auto_plot_data_dialog.h"
#include "plot_dialogs/modify_plot_dialog.h"
#include "plot_dialogs/plot_edit_commands.h"
#include "plot_item_test_support.h"
#include "platform/headless.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"
#include "tables/table_text.h"
#include "core/error_state.h"

namespace qor::plot_dialogs {
namespace {

using namespace testing;

class AutoPlotDataDialogTest : public ::testing::Test, public ParametricTableFixture {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
  }
  void TearDown() override { ReleaseTables(); }
  plots::TCurveSource SourceOf(std::int32_t table, std::int16_t first, std::int16_t last) {
    plots::TCurveSource s;
    s.TableKind = TableParametric;
    s.TableNumber = table;
    s.FirstRow = first;
    s.LastRow = last;
    s.XColumn = static_cast<std::int16_t>(vars_[0]);
    s.YColumn = static_cast<std::int16_t>(vars_[1]);
    return s;
  }
  platform::HeadlessState* headless_ = nullptr;
};

TEST_F(AutoPlotDataDialogTest, OffersTheLinesTableAndColumns) {
  MakeTable({{1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60}, {7, 7, 7, 7, 7, 7}});
  NewTable(TableParametric, 6, 3)->MultipleTableRefresh();  // a second table of the same columns
  ASSERT_EQ(TableCount(TableParametric), 2);
  plots::TCurveSource source = SourceOf(2, 2, 5);
  source.YColumn = static_cast<std::int16_t>(vars_[2]);
  THotWirePropDlg dialog(source, 1);
  EXPECT_EQ(Child<QComboBox>(dialog, "TableIDBox")->currentIndex(), 1);
  EXPECT_EQ(Child<QComboBox>(dialog, "WhichTableBox")->currentText(), "Parametric Table");
  auto* xList = Child<QListWidget>(dialog, "ListBoxX");
  auto* yList = Child<QListWidget>(dialog, "ListBoxY");
  ASSERT_EQ(xList->count(), 3);
  EXPECT_EQ(xList->currentItem()->text(), "x");
  EXPECT_EQ(yList->currentItem()->text(), "b");
  EXPECT_EQ(Child<QSpinBox>(dialog, "SpinFirst")->value(), 2);
  EXPECT_EQ(Child<QSpinBox>(dialog, "SpinLast")->value(), 5);
  // switching tables keeps the chosen columns, the last one included
  Child<QComboBox>(dialog, "TableIDBox")->setCurrentIndex(0);
  EXPECT_EQ(yList->currentRow(), 2);
  // all rows: the spinners show the table's rows and are off
  Child<QCheckBox>(dialog, "AllRowsCB")->click();
  EXPECT_EQ(Child<QSpinBox>(dialog, "SpinFirst")->value(), 1);
  EXPECT_EQ(Child<QSpinBox>(dialog, "SpinLast")->value(), 6);
  EXPECT_FALSE(Child<QSpinBox>(dialog, "SpinLast")->isEnabled());
  dialog.OKBtnClick();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Source().TableNumber, 1);
  EXPECT_EQ(dialog.Source().AllRows, 1);
  EXPECT_EQ(dialog.Source().YName, "b");
  // lines edited together keep their columns: the lists are off
  THotWirePropDlg together(source, 3);
  EXPECT_FALSE(Child<QListWidget>(together, "ListBoxX")->isEnabled());
  EXPECT_FALSE(Child<QComboBox>(together, "WhichTableBox")->isEnabled());
}

TEST_F(AutoPlotDataDialogTest, EmptyCellsInTheChosenRowsAsk) {
  MakeTable({{1, 2, NoValue, 4, 5, 6}, {10, 20, 30, 40, 50, 60}});
  const plots::TCurveSource source = SourceOf(1, 1, 5);
  THotWirePropDlg dialog(source, 1);
  dialog.show();
  headless_->boxes.clear();
  headless_->scriptedAnswers = {MrNo};
  dialog.OKBtnClick();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Missing data in row 3 for x.  Continue?");
  // Yes goes on and takes both columns and their names
  headless_->scriptedAnswers = {MrYes};
  Child<QListWidget>(dialog, "ListBoxY")->setCurrentRow(1);
  dialog.OKBtnClick();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Source().XName, "x");
  EXPECT_EQ(dialog.Source().YName, "a");
  EXPECT_EQ(dialog.Source().YColumn, vars_[1]);
}

TEST_F(AutoPlotDataDialogTest, RebuildingFromAMissingColumnLeavesTheLine) {
  MakeTable({{1, 2, 3}, {10, 20, 30}}, 3);
  TPlotCurve curve = SamplePlot(1).Curves[0];
  curve.AutoUpdate = 1;
  const TPlotCurve before = curve;
  plots::TCurveSource source = SourceOf(1, 1, 3);
  source.YColumn = 999;
  EXPECT_EQ(plots::RebuildCurveFromTable(curve, source), plots::TRebuildResult::MissingColumn);
  EXPECT_EQ(curve.AutoUpdate, 0);
  EXPECT_EQ(curve.XValues, before.XValues);
  ReleaseTables();
  EXPECT_EQ(plots::RebuildCurveFromTable(curve, SourceOf(1, 1, 3)), plots::TRebuildResult::NoTable);
}

TEST(StringLabelDialog, ShowsTheCountAndTakesTheAnswer) {
  shell::EnsureApplication();
  TSkipStrLabelDlg dialog(4);
  EXPECT_EQ(Child<QLabel>(dialog, "Label1")->text(),
            "String labels will collide unless you skip at least 4 between each one");
  EXPECT_EQ(Child<QSpinBox>(dialog, "SkipEdit")->value(), 4);
  Child<QSpinBox>(dialog, "SkipEdit")->setValue(0);
  dialog.OKBtnClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SkipCount(), 0);
  TSkipStrLabelDlg cancelled(4);
  Child<QSpinBox>(cancelled, "SkipEdit")->setValue(9);
  cancelled.reject();
  EXPECT_EQ(cancelled.SkipCount(), 4);
}

// A line pointed at a solved table through Modify Plot's Data button follows each later solve.
class AutoPlotAfterSolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    neighbours_ = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR)).Neighbours;
    DisposeAllTableWindows();
    ErrorNumber = 0;
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    plots::RegisterPlotCommands(registry_, area_);
    RegisterPlotEditCommands(registry_);
  }
  void TearDown() override {
    results::SetModalDialogRunner(nullptr);
    delete area_;
    PlotList.clear();
    DisposeAllTableWindows();
    ModuleList.clear();
    MainModule = nullptr;
    ErrorNumber = 0;
    QApplication::processEvents();
  }
  void SolveTable(const char* equations) {
    neighbours_->Editor.SetText(equations);
    commands::TCommandRequest request;
    request.Kind = commands::TCommandKind::SolveTable;
    request.Silent = true;
    request.Table = TableForm(TableParametric)->TableTitle;
    request.FirstRun = 1;
    request.LastRun = 3;
    ASSERT_FALSE(commands::RunSolveTableRequest(request).Failed()) << ErrorNumber;
  }
  THeadlessNeighbours* neighbours_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
};

TEST_F(AutoPlotAfterSolveTest, LineFollowsEverySolveOfItsTable) {
  neighbours_->Editor.SetText("y = 2*x\r\nz = x\r\n");
  commands::TCommandRequest check;
  check.Kind = commands::TCommandKind::Check;
  check.Silent = true;
  // the check makes the variables (and says that x is not given yet, which the table does)
  commands::RunCheck(check);
  ErrorNumber = 0;
  ASSERT_TRUE(ReadParametricResultsText("x\ty\tz\r\n1\t\t\r\n2\t\t\r\n3\t\t\r\n", "runs.txt")) << ErrorNumber;
  SolveTable("y = 2*x\r\nz = x\r\n");
  const auto varOf = [](std::int32_t col) { return FindColumn(TableForm(TableParametric)->FirstColumn, col)->VarNo; };
  // a line of z against x, made before automatic update was wanted
  TPlotRecord plot = SamplePlot(1);
  TPlotCurve& c = plot.Curves[0];
  c.TableKind = TableParametric;
  c.TableNumber = 1;
  c.FirstRow = 1;
  c.LastRow = 3;
  c.XColumn = static_cast<std::int16_t>(varOf(1));
  c.YColumn = static_cast<std::int16_t>(varOf(3));
  c.XValues = {1, 2, 3};
  c.YValues = {1, 2, 3};
  c.PointCount = 3;
  PlotList = {plot};
  plots::TPlotForm* form = plots::PlotWindow();
  form->SyncTabs();
  // Modify Plot: automatic update on, Data: y against x
  results::SetModalDialogRunner([](QDialog& d) {
    if (auto* data = qobject_cast<THotWirePropDlg*>(&d)) {
      data->findChild<QListWidget*>(QStringLiteral("ListBoxY"))->setCurrentRow(1);
      data->OKBtnClick();
      return data->result();
    }
    auto* dialog = qobject_cast<TModPlot*>(&d);
    if (dialog == nullptr) return static_cast<int>(QDialog::Rejected);
    dialog->findChild<QCheckBox*>(QStringLiteral("AutoUpdateCB"))->setChecked(true);
    dialog->HotWirePropsBClick();
    dialog->OKBtnClick();
    return dialog->result();
  });
  ASSERT_TRUE(registry_.Trigger("Plots.Modify"));
  EXPECT_EQ(PlotList[0].Curves[0].YName, "y");
  EXPECT_EQ(PlotList[0].Curves[0].YValues, (std::vector<Extended>{2, 4, 6}));
  // each solve of the table: the plot shown again follows the cells
  SolveTable("y = 10*x\r\nz = x\r\n");
  ASSERT_TRUE(registry_.Trigger("Windows.PlotWindows"));
  EXPECT_EQ(PlotList[0].Curves[0].YValues, (std::vector<Extended>{10, 20, 30}));
  SolveTable("y = x*x\r\nz = x\r\n");
  ASSERT_TRUE(registry_.Trigger("Windows.PlotWindows"));
  EXPECT_EQ(PlotList[0].Curves[0].YValues, (std::vector<Extended>{1, 4, 9}));
}

}  // namespace
}  // namespace qor::plot_dialogs
