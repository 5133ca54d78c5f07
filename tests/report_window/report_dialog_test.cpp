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

#include "core/globals.h"
#include "core/neighbours.h"
#include "driver/engine.h"
#include "report/report_options.h"
#include "report_window/report_dialog.h"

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
