// The report dialog: its controls give the options, the margin unit converts, and Create writes the
// report and remembers the choices in the settings file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/globals.h"
#include "core/neighbours.h"
#include "core/variable_lookup.h"
#include "driver/engine.h"
#include "report/report_options.h"
#include "printing/print_select.h"
#include "report_window/report_dialog.h"
#include "results/solution_layout.h"
#include "tables/table_model.h"

namespace qor {
namespace {

class ReportDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }
  void SetUp() override {
    const TEngine engine = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    neighbours_ = engine.Neighbours;
    folder_ = std::filesystem::temp_directory_path() / ("qor_report_dialog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    savedFolder_ = ProgramFolder;
    ProgramFolder = folder_.string();
    ProgramFolderWritable = true;
  }
  void TearDown() override {
    ProgramFolder = savedFolder_;
    ProgramFolderWritable = false;
    std::filesystem::remove_all(folder_);
  }
  THeadlessNeighbours* neighbours_ = nullptr;
  std::filesystem::path folder_;
  std::string savedFolder_;
};

TEST_F(ReportDialog, MarginsChangeUnitAndCreateSavesTheSettings) {
  neighbours_->Editor.SetText("x = 2\r\n");
  report::TReportOptions o;
  o.LatexFileName = (folder_ / "r.tex").string();
  o.Title = "r";
  o.DoPdf = false;
  TMakeLatexDlg dialog(nullptr, o, false, false);
  auto* unit = dialog.findChild<QPushButton*>(QStringLiteral("incmP"));
  ASSERT_NE(unit, nullptr);
  QTest::mouseClick(unit, Qt::LeftButton);
  EXPECT_EQ(dialog.Options().MarginUnit, "cm");
  EXPECT_EQ(dialog.Options().TextWidth, "16.51");
  EXPECT_EQ(dialog.Options().LeftMargin, "2.54");
  dialog.findChild<QLineEdit*>(QStringLiteral("TitleE"))->setText(QStringLiteral("Report # 1"));
  QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("CreateB")), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "r.tex"));

  std::vector<std::string> lines;
  ASSERT_TRUE(report::ReadSettingsFile(report::SettingsFilePath(), lines));
  ASSERT_EQ(lines.size(), 15U);
  EXPECT_EQ(lines[3], "Report # 1");
  EXPECT_EQ(lines[13], "cm 16.51 22.86 2.54 2.54");
  EXPECT_EQ(lines[14], "0 0 1 ");

  // The next dialog starts from the stored choices.
  report::TReportOptions next;
  next.LatexFileName = o.LatexFileName;
  report::ApplySettingsLines(lines, false, next);
  TMakeLatexDlg again(nullptr, next, false, false);
  EXPECT_EQ(again.Options().Title, "Report # 1");
  EXPECT_EQ(again.Options().MarginUnit, "cm");
  EXPECT_FALSE(again.Options().DoPdf);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Answers the print-selection chooser that the next click opens: All or None, then OK.
void AnswerChooser(bool all) {
  QTimer::singleShot(0, [all] {
    auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    auto* select = dynamic_cast<printing::TPrintSelectDlg*>(chooser);
    ASSERT_NE(select, nullptr);
    (all ? select->AllButton : select->NoneButton)->click();
    select->OKBtn->click();
  });
}

TEST_F(ReportDialog, SolutionTabsAndSingleTablesAreChosenInTheDialog) {
  neighbours_->Editor.SetText("x = 1\r\ny = 2\r\n");
  CompileAndSolve(false);
  ASSERT_TRUE(SolutionCurrent);
  Preferences.SetByte(TPreferences::OffShowRoutineValues, 1);
  results::TSolutionLayout layout;
  layout.Tabs = {{"Main", 0}, {"F", -1}, {"G", -2}};
  layout.TabsVisible = true;
  // Two Parametric tables (the first marked) and one Lookup table (unmarked).
  ParametricColumnVars[0] = static_cast<std::int16_t>(LookupVariable("x"));
  for (int t = 0; t < 2; ++t) ASSERT_NE(NewTable(TableParametric, 3, 1), nullptr);
  TableForm(TableParametric)->MultipleTableRefresh();
  TableForm(TableParametric)->Record(1)->PrintMark = 1;
  TableForm(TableParametric)->Record(2)->PrintMark = 0;
  ASSERT_NE(NewTable(TableLookup, 3, 1), nullptr);
  TableForm(TableLookup)->MultipleTableRefresh();
  TableForm(TableLookup)->Record(1)->PrintMark = 0;

  report::TReportOptions o;
  o.SolutionCount = 1;
  {
    TMakeLatexDlg dialog(nullptr, o, true, false, &layout);
    ASSERT_FALSE(dialog.SolutionTabsButton()->isHidden());
    EXPECT_EQ(dialog.SolutionTabsButton()->text(), QStringLiteral("[1] Solution Window"));
    AnswerChooser(true);
    dialog.SolutionTabsButton()->click();
    EXPECT_EQ(dialog.SolutionTabsButton()->text(), QStringLiteral("[3] Solution Windows"));
    EXPECT_EQ(dialog.Options().SolutionTabs, (std::vector<std::int32_t>{0, -1, -2}));
    EXPECT_EQ(dialog.Options().SolutionCount, 3);

    EXPECT_EQ(dialog.TableButton(TableParametric)->text(), QStringLiteral("[1] Parametric Table"));
    AnswerChooser(true);
    dialog.TableButton(TableParametric)->click();
    EXPECT_EQ(dialog.TableButton(TableParametric)->text(), QStringLiteral("[2] Parametric Tables"));
    // A kind with one table toggles it.
    EXPECT_EQ(dialog.TableButton(TableLookup)->text(), QStringLiteral("[ ] Lookup Table"));
    dialog.TableButton(TableLookup)->click();
    EXPECT_EQ(dialog.TableButton(TableLookup)->text(), QStringLiteral("[X] Lookup Table"));
    // Cancel puts the tables' marks back; the Solution tabs keep their choice.
    dialog.reject();
  }
  EXPECT_EQ(TableForm(TableParametric)->Record(2)->PrintMark, 0);
  EXPECT_EQ(TableForm(TableLookup)->Record(1)->PrintMark, 0);
  EXPECT_TRUE(layout.PrintMarks[2]);
  {
    // Without routine values shown there is one Solution table and no choice of tabs.
    Preferences.SetByte(TPreferences::OffShowRoutineValues, 0);
    TMakeLatexDlg dialog(nullptr, o, true, false, &layout);
    EXPECT_TRUE(dialog.SolutionTabsButton()->isHidden());
    EXPECT_TRUE(dialog.Options().SolutionTabs.empty());
    EXPECT_EQ(dialog.Options().SolutionCount, 1);
  }
  DisposeAllTableWindows();
}

}  // namespace
}  // namespace qor
