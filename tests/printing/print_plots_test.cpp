// The Print dialog's Plots box: the plot shown is marked when none is, one plot toggles with a click,
// several open the chooser of the plots to print (real clicks on the box and in the chooser), and the
// marked plots print in tab order, read back from the PDF; a 3-D surface plot prints its coloured surface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "pdf_reading.h"
#include "../results/results_test_support.h"
#include "core/problem_state.h"
#include "core/print_selection.h"
#include "core/plot_records.h"
#include "printing/print_dialog.h"
#include "printing/print_select.h"
#include "results/solution_layout.h"

namespace qor::printing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using printing::pdf_reading::PdfText;

TPlotRecord PlotNamed(const std::string& caption, const std::string& note) {
  TPlotRecord plot;
  plot.Caption = caption;
  plot.Settings.Frame = TPackedRect{100, 60, 400, 260};
  TPlotCurve c;
  c.XMax = 10;
  c.YMax = 100;
  c.XInterval = 2;
  c.YInterval = 20;
  c.LineCode = 1;
  for (int i = 0; i <= 10; ++i) {
    c.XValues.push_back(i);
    c.YValues.push_back(i * i);
  }
  c.PointCount = 11;
  plot.Curves.push_back(c);
  TPlotTextItem item;
  item.Text = note;
  item.Bounds = TPackedRect{150, 100, 999, 999};
  plot.TextItems.push_back(item);
  return plot;
}

class PrintPlots : public results::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    PrintSelection.fill(-1);
    ASSERT_TRUE(dir_.isValid());
    PlotList = {PlotNamed("Pump", "Pump note"), PlotNamed("", "Fan note"), PlotNamed("Valve", "Valve note")};
    CurrentPlotNumber = 2;
    // made once the application exists
    printerOwner_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printerOwner_->setOutputFormat(QPrinter::PdfFormat);
    printerOwner_->setOutputFileName(dir_.filePath(QStringLiteral("plots.pdf")));
    printerOwner_->setPageSize(QPageSize(QPageSize::A4));
  }
  void TearDown() override {
    PlotList.clear();
    CurrentPlotNumber = 0;
    ResultsTest::TearDown();
  }
  std::vector<int> Marks() const {
    std::vector<int> marks;
    for (const TPlotRecord& p : PlotList) marks.push_back(p.PrintMark);
    return marks;
  }
  // Clicks the box; the chooser that opens gets `choose` (clicks on its lines and buttons).
  static void ClickOpeningChooser(QCheckBox* box, const std::function<void(TPrintSelectDlg&)>& choose, bool* opened) {
    QTimer::singleShot(0, [choose, opened] {
      auto* chooser = dynamic_cast<TPrintSelectDlg*>(QApplication::activeModalWidget());
      *opened = chooser != nullptr;
      if (chooser == nullptr) return;
      choose(*chooser);
    });
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }
  QTemporaryDir dir_;
  std::unique_ptr<QPrinter> printerOwner_;
  TPrintSources sources_;
};

TEST_F(PrintPlots, TheChooserPicksThePlotsToPrint) {
  TPrintDlg dialog(nullptr, sources_, *printerOwner_);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.Equations->setChecked(false);
  dialog.Solution->setCheckState(Qt::Unchecked);
  // With no plot marked the plot shown is: one of three, so the box is grayed.
  EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(dialog.Plots->checkState(), Qt::PartiallyChecked);
  EXPECT_THAT(dialog.Choices().Plots, ElementsAre(2));

  // A click on the box opens the chooser: it lists every plot ("Plot 2" for the one without a caption);
  // the first line is checked with a click on its text, then OK.
  bool opened = false;
  ClickOpeningChooser(dialog.Plots, [](TPrintSelectDlg& chooser) {
    EXPECT_EQ(chooser.windowTitle(), "Select Plots to print");
    ASSERT_EQ(chooser.ListBox->count(), 3);
    EXPECT_EQ(chooser.ListBox->item(1)->text(), "Plot 2");
    EXPECT_EQ(chooser.ListBox->item(1)->checkState(), Qt::Checked);
    const QRect line = chooser.ListBox->visualItemRect(chooser.ListBox->item(0));
    QTest::mouseClick(chooser.ListBox->viewport(), Qt::LeftButton, {}, QPoint(line.left() + 60, line.center().y()));
    QTest::mouseClick(chooser.OKBtn, Qt::LeftButton);
  }, &opened);
  EXPECT_TRUE(opened);
  EXPECT_EQ(Marks(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(dialog.Plots->checkState(), Qt::PartiallyChecked);
  EXPECT_THAT(dialog.Choices().Plots, ElementsAre(1, 2));
  ASSERT_EQ(dialog.PrintTo(*printerOwner_), TPrintOutcome::Printed);
  const std::string text = PdfText(dir_.filePath(QStringLiteral("plots.pdf")));
  EXPECT_THAT(text, HasSubstr("Pump note"));
  EXPECT_THAT(text, HasSubstr("Fan note"));
  EXPECT_THAT(text, Not(HasSubstr("Valve note")));
  EXPECT_LT(text.find("Pump note"), text.find("Fan note"));

  // All: the box is checked; Cancel of a later chooser keeps the marks.
  ClickOpeningChooser(dialog.Plots, [](TPrintSelectDlg& chooser) {
    QTest::mouseClick(chooser.AllButton, Qt::LeftButton);
    QTest::mouseClick(chooser.OKBtn, Qt::LeftButton);
  }, &opened);
  EXPECT_EQ(Marks(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(dialog.Plots->checkState(), Qt::Checked);
  ClickOpeningChooser(dialog.Plots, [](TPrintSelectDlg& chooser) {
    QTest::mouseClick(chooser.NoneButton, Qt::LeftButton);
    QTest::mouseClick(chooser.CancelBtn, Qt::LeftButton);
  }, &opened);
  EXPECT_EQ(Marks(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(dialog.Plots->checkState(), Qt::Checked);
  // None: nothing of the plots prints.
  ClickOpeningChooser(dialog.Plots, [](TPrintSelectDlg& chooser) {
    QTest::mouseClick(chooser.NoneButton, Qt::LeftButton);
    QTest::mouseClick(chooser.OKBtn, Qt::LeftButton);
  }, &opened);
  EXPECT_EQ(dialog.Plots->checkState(), Qt::Unchecked);
  EXPECT_TRUE(dialog.Choices().Plots.empty());
}

TEST_F(PrintPlots, OnePlotTogglesWithAClick) {
  PlotList.resize(1);
  CurrentPlotNumber = 1;
  TPrintDlg dialog(nullptr, sources_, *printerOwner_);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.Plots->checkState(), Qt::Checked);
  QTest::mouseClick(dialog.Plots, Qt::LeftButton, {}, QPoint(8, dialog.Plots->height() / 2));
  EXPECT_EQ(PlotList[0].PrintMark, 0);
  EXPECT_EQ(dialog.Plots->checkState(), Qt::Unchecked);
  EXPECT_TRUE(dialog.Choices().Plots.empty());
  QTest::mouseClick(dialog.Plots, Qt::LeftButton, {}, QPoint(8, dialog.Plots->height() / 2));
  EXPECT_EQ(dialog.Plots->checkState(), Qt::Checked);
  EXPECT_THAT(dialog.Choices().Plots, ElementsAre(1));
}

// A 3-D surface plot of z = sin(x) cos(y) on a 40 x 40-cell grid, with a note over it.
TPlotRecord SurfacePlot() {
  TPlotRecord plot;
  plot.Caption = "Surface";
  TPlotCurve c;
  c.Kind = 6;
  c.XName = "x";
  c.YName = "y";
  c.ZName = c.ColorName = "z";
  const int n = 40;
  c.XValues.assign(static_cast<std::size_t>((n + 1) * (n + 1) + 20), 0);
  c.YValues = c.XValues;
  c.XValues[0] = c.YValues[0] = n;
  c.XValues[1] = c.YValues[1] = -3;
  c.XValues[2] = c.YValues[2] = 3;
  c.XValues[3] = -1;
  c.YValues[3] = 1;
  c.XValues[5] = 3;
  c.XValues[6] = 4;
  c.XValues[7] = 8;
  c.YValues[5] = c.YValues[6] = c.YValues[7] = 1;
  c.XValues[8] = c.YValues[8] = -1;
  c.XValues[9] = c.YValues[9] = 1;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double x = -3 + 6.0 * i / n, y = -3 + 6.0 * j / n;
      const std::size_t e = static_cast<std::size_t>(20 + (n + 1) * i + j);
      c.XValues[e] = c.YValues[e] = (std::sin(x) * std::cos(y) + 1) / 2;
    }
  c.PointCount = static_cast<std::int16_t>(c.XValues.size());
  plot.Curves = {c};
  plot.Settings.Frame = TPackedRect{0, 0, 634, 384};
  plot.Settings.View3DPositions[3] = 100;  // the view as a new surface stores it
  plot.Settings.View3DPositions[4] = 50;
  plot.Settings.View3DPositions[5] = 500;
  plot.Settings.View3DFlags = {1, 1, 1, 0, 0, 1, 3, 1};
  TPlotTextItem item;
  item.Text = "Surface note";
  item.Bounds = TPackedRect{20, 20, 999, 999};
  plot.TextItems.push_back(item);
  return plot;
}

TEST_F(PrintPlots, A3DPlotPrintsItsSurfaceInColour) {
  PlotList = {SurfacePlot()};
  CurrentPlotNumber = 1;
  TPrintDlg dialog(nullptr, sources_, *printerOwner_);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.Equations->setChecked(false);
  dialog.Solution->setCheckState(Qt::Unchecked);
  dialog.InColor->setChecked(true);
  ASSERT_EQ(dialog.Plots->checkState(), Qt::Checked);
  ASSERT_EQ(dialog.PrintTo(*printerOwner_), TPrintOutcome::Printed);
  const QString pdf = dir_.filePath(QStringLiteral("plots.pdf"));
  const std::string text = PdfText(pdf);
  EXPECT_THAT(text, HasSubstr("Surface note"));
  EXPECT_THAT(text, HasSubstr("Z"));
  // the page as a picture: the surface blue for low and red for high values
  const QString prefix = dir_.filePath(QStringLiteral("page"));
  printing::pdf_reading::ToolOutput(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
  const QImage page(prefix + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  page.save(QStringLiteral(QOR_TOOLS_DIR "/plot3d_printed_page.png"));
  int red = 0, blue = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() > 180 && c.blue() < 80 && c.green() < 80) ++red;
      if (c.blue() > 180 && c.red() < 80 && c.green() < 80) ++blue;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 100);
}

// "Print in color" shows the print-in-colour setting as the dialog opens and sets it for the job (the
// Solution pages read the setting); a page range that cannot be read is said before the printer is asked
// for, and nothing prints.
TEST_F(PrintPlots, TheColourBoxIsTheSettingAndABadRangeStopsBeforeThePrinter) {
  for (const bool inColor : {true, false}) {
    results::SetPrintInColor(inColor);
    TPrintDlg dialog(nullptr, sources_, *printerOwner_);
    EXPECT_EQ(dialog.InColor->isChecked(), inColor);
  }
  TPrintDlg dialog(nullptr, sources_, *printerOwner_);
  dialog.InColor->setChecked(true);
  dialog.PrinterChooser = [](QPrinter&) { return true; };
  ASSERT_EQ(dialog.PrintTo(*printerOwner_), TPrintOutcome::Printed);
  EXPECT_TRUE(results::PrintInColorOn());

  int asked = 0;
  dialog.PrinterChooser = [&asked](QPrinter&) {
    ++asked;
    return true;
  };
  QFile::remove(printerOwner_->outputFileName());
  headless_->boxes.clear();
  dialog.Pages->setChecked(true);
  dialog.PageRange->setText(QStringLiteral("1, 2x"));
  QTest::mouseClick(dialog.PrintButton, Qt::LeftButton);
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("Illegal character x"), std::string::npos) << headless_->boxes[0].text;
  EXPECT_FALSE(QFile::exists(printerOwner_->outputFileName()));
  dialog.PageRange->setText(QStringLiteral("1-2"));
  QTest::mouseClick(dialog.PrintButton, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(QFile::exists(printerOwner_->outputFileName()));
  results::SetPrintInColor(false);
}

TEST_F(PrintPlots, NoPlotLeavesTheBoxOff) {
  PlotList.clear();
  TPrintDlg dialog(nullptr, sources_, *printerOwner_);
  EXPECT_FALSE(dialog.Plots->isEnabled());
  EXPECT_EQ(dialog.Plots->checkState(), Qt::Unchecked);
  EXPECT_TRUE(dialog.Choices().Plots.empty());
}

}  // namespace
}  // namespace qor::printing
