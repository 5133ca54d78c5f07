// Saving a plot as a picture from its tab's information dialog: the name and file type proposed from the
// caption, the writer chosen by the name's extension, and a save through the dialogs with a colour and
// resolution that hold for that file only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "commands/settings_changes.h"
#include "core/file_dialogs.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "plots/plot_commands.h"
#include "plots/plot_save.h"
#include "plots/plot_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::plots {
namespace {

TEST(PlotSave, ProposedNameAndFilterFromTheCaption) {
  struct TCase {
    const char* Caption;
    const char* Name;
    int Filter;
  };
  const TCase cases[] = {
      {"Run: 3: pressure", "Run  3  pressure", 3},  // colons become blanks, no extension: enhanced metafile
      {"Pressure.jpg", "Pressure", 2},
      {"Pressure.JPG", "Pressure", 2},
      {"cycle.bmp", "cycle", 1},
      {"Plot 2.5", "Plot 2", 3},  // a number at the end reads as an extension
      {"Plot", "Plot", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    const TPlotSaveProposal p = ProposePlotFileName(c.Caption);
    EXPECT_EQ(p.Name, c.Name);
    EXPECT_EQ(p.FilterIndex, c.Filter);
  }
  struct TKind {
    const char* Name;
    TPictureKind Kind;
  };
  const TKind kinds[] = {{"a.JPG", TPictureKind::Jpeg}, {"a.bmp", TPictureKind::Bitmap}, {"a.png", TPictureKind::Png},
                         {"a.svg", TPictureKind::Vector}, {"a.wmf", TPictureKind::Metafile}, {"a.xyz", TPictureKind::Metafile}};
  for (const TKind& k : kinds) EXPECT_EQ(PictureKindOfName(k.Name), k.Kind) << k.Name;
}

class PlotSaveWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    area_ = new QMdiArea;
    area_->resize(900, 700);
    RegisterPlotCommands(registry_, area_);
    PlotList.clear();
    TPlotRecord& plot = CreatePlotRecord();
    plot.Caption = "Cycle: R134a.JPG";
    TPlotCurve c;
    c.XMax = 10;
    c.YMax = 100;
    c.XInterval = 2;
    c.YInterval = 20;
    for (int i = 0; i <= 10; ++i) {
      c.XValues.push_back(i);
      c.YValues.push_back(i * i);
    }
    c.PointCount = 11;
    plot.Curves.push_back(c);
    PlotWindow()->SyncTabs();
    folder_ = std::filesystem::temp_directory_path() / ("qor_plot_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    results::SetModalDialogRunner(nullptr);
    delete area_;
    PlotList.clear();
    std::filesystem::remove_all(folder_);
    QApplication::processEvents();
  }
  platform::HeadlessState* headless_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  std::filesystem::path folder_;
};

// The picture dialog starts in the problem's folder, then in the folder used last, and never at the
// file-system root, even when the program runs there.
TEST_F(PlotSaveWindowTest, TheSaveDialogStartsInTheProblemsFolderThenInTheFolderUsedLast) {
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path("/");
  std::vector<std::string> folders;
  const std::filesystem::path other = folder_ / "pictures";
  std::filesystem::create_directories(other);
  SetProblemFileSource([this] { return (folder_ / "cycle.qor").string(); });
  results::SetModalDialogRunner([&](QDialog& d) {
    auto* save = qobject_cast<QFileDialog*>(&d);
    if (save == nullptr) return static_cast<int>(QDialog::Rejected);
    folders.push_back(std::filesystem::path(save->directory().absolutePath().toStdString()).string());
    save->selectFile(QString::fromStdString((other / "p.svg").string()));
    return static_cast<int>(QDialog::Accepted);
  });
  std::string name;
  EXPECT_TRUE(SavePlotAs(area_, PlotList[0], name));
  EXPECT_TRUE(SavePlotAs(area_, PlotList[0], name));
  SetProblemFileSource({});
  std::filesystem::current_path(saved);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], folder_.string());
  EXPECT_EQ(folders[1], other.string());
  EXPECT_TRUE(std::filesystem::exists(other / "p.svg"));
}

TEST_F(PlotSaveWindowTest, SaveFromTheTabInformationWritesTheChosenFileOnly) {
  Preferences.SetByte(commands::prefs::CopyInColor, 1);
  Preferences.SetWord(commands::prefs::CopyResolution, 0);
  const TPlotRecord before = PlotList[0];
  const std::string target = (folder_ / "cycle.JPG").string();
  int shown = 0;
  std::string proposed, filter;
  results::SetModalDialogRunner([&](QDialog& d) {
    ++shown;
    if (auto* save = qobject_cast<QFileDialog*>(&d)) {
      EXPECT_EQ(save->windowTitle().toStdString(), "Save Plot as");
      filter = save->selectedNameFilter().toStdString();
      proposed = save->selectedFiles().isEmpty() ? "" : std::filesystem::path(save->selectedFiles().front().toStdString()).filename().string();
      auto* color = save->findChild<QCheckBox*>(QStringLiteral("InColor"));
      auto* resolution = save->findChild<QComboBox*>(QStringLiteral("Resolution"));
      EXPECT_TRUE(color != nullptr && color->isChecked());
      if (color) color->setChecked(false);
      if (resolution) resolution->setCurrentIndex(1);
      save->selectFile(QString::fromStdString(target));
      return static_cast<int>(QDialog::Accepted);
    }
    d.findChild<QPushButton*>(QStringLiteral("SaveBtn"))->click();
    return d.result();
  });
  PlotWindow()->ShowTabInfo(1);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(proposed, "Cycle  R134a.jpg");  // the name proposed, with the chosen type's extension
  EXPECT_EQ(filter, "JPEG (*.jpg)");
  ASSERT_TRUE(std::filesystem::exists(target));
  QImageReader reader(QString::fromStdString(target));
  EXPECT_EQ(reader.format().toStdString(), "jpeg");
  // 100 dpi: the picture is 100/96 of its screen size.
  const QSize size = reader.size();
  EXPECT_GT(size.width(), 500);
  // The colour and resolution were for that file only; the plot is unchanged.
  EXPECT_EQ(Preferences.Byte(commands::prefs::CopyInColor), 1);
  EXPECT_EQ(Preferences.Word(commands::prefs::CopyResolution), 0);
  EXPECT_EQ(PlotList[0], before);
  // .svg writes the vector picture.
  const std::string svg = (folder_ / "cycle.svg").string();
  std::string problem;
  ASSERT_TRUE(WritePlotPicture(PlotList[0], svg, true, 0, &problem)) << problem;
  QFile file(QString::fromStdString(svg));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("<svg"));
  // A folder that does not exist is reported, nothing is written.
  EXPECT_FALSE(WritePlotPicture(PlotList[0], (folder_ / "missing" / "x.bmp").string(), true, 0, &problem));
  EXPECT_NE(problem.find("cannot be written"), std::string::npos);
}

// The Plots menu's Save Picture saves the plot shown, with the same dialog as the tab's information.
TEST_F(PlotSaveWindowTest, ThePlotsMenuSavesThePlotShownAsAPicture) {
  const commands::TCommandRecord* item = registry_.Find("Plots.SavePicture");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Menu, "&Plots");
  EXPECT_EQ(item->Text, "Save &Picture...");
  ASSERT_TRUE(static_cast<bool>(item->Enabled));
  EXPECT_TRUE(item->Enabled());
  const std::string target = (folder_ / "shown.png").string();
  std::string title;
  results::SetModalDialogRunner([&](QDialog& d) {
    title = d.windowTitle().toStdString();
    auto* save = qobject_cast<QFileDialog*>(&d);
    if (save == nullptr) return static_cast<int>(QDialog::Rejected);
    save->selectFile(QString::fromStdString(target));
    return static_cast<int>(QDialog::Accepted);
  });
  EXPECT_TRUE(registry_.Trigger("Plots.SavePicture"));
  EXPECT_EQ(title, "Save Plot as");
  ASSERT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(QImageReader(QString::fromStdString(target)).format().toStdString(), "png");
  // Without a plot the item is off.
  PlotList.clear();
  EXPECT_FALSE(item->Enabled());
}

TEST_F(PlotSaveWindowTest, CancelledSaveWritesNothing) {
  results::SetModalDialogRunner([&](QDialog& d) {
    if (qobject_cast<QFileDialog*>(&d) != nullptr) return static_cast<int>(QDialog::Rejected);
    d.findChild<QPushButton*>(QStringLiteral("SaveBtn"))->click();
    return d.result();
  });
  PlotWindow()->ShowTabInfo(1);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

}  // namespace
}  // namespace qor::plots
