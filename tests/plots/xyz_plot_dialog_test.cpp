// The X-Y-Z Plot Setup dialog run through its Plots menu command over a Lookup table of scattered
// samples of z = x^2 + y^2: suggested ranges, the three plot kinds, refused entries and missing data.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/globals.h"
#include "core/macro_recording.h"
#include "plot_dialogs/xyz_plot_commands.h"
#include "plot_dialogs/xyz_plot_dialog.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"
#include "results/modal_dialog.h"
#include "tables/table_model.h"

namespace qor::plot_dialogs {
namespace {

using TStep = std::function<int(TContourSetup&)>;

class XyzDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    headless_->boxes.clear();
    // what the dialog keeps between uses starts as at program start
    plots::ContourResolution = 30;
    plots::ContourFromTable = false;
    plots::ContourBands = false;
    plots::Contour3D = false;
    plots::ContourLabels = true;
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    plots::RegisterPlotCommands(registry_, area_);
    RegisterXyzPlotCommands(registry_, area_);
    savedNotBuilt_ = plots::TPlotForm::ReportNotBuilt;
    plots::TPlotForm::ReportNotBuilt = [this](const std::string& what) { notBuilt_.push_back(what); };
    results::SetModalDialogRunner([this](QDialog& dialog) {
      auto* setup = qobject_cast<TContourSetup*>(&dialog);
      if (setup == nullptr || steps_.empty()) {
        ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
        return static_cast<int>(QDialog::Rejected);
      }
      TStep step = std::move(steps_.front());
      steps_.erase(steps_.begin());
      dialog.show();
      QApplication::processEvents();
      const int result = step(*setup);
      return dialog.result() != 0 ? dialog.result() : result;
    });
  }
  void TearDown() override {
    results::SetModalDialogRunner(nullptr);
    plots::TPlotForm::ReportNotBuilt = savedNotBuilt_;
    delete area_;
    PlotList.clear();
    for (int kind = TableParametric; kind <= TableIntegral; ++kind) ReleaseTableForm(kind);
    QApplication::processEvents();
  }
  // A Lookup table with columns x, y, z, name (a string column) of `rows` scattered samples.
  TTableForm* FillTable(int rows) {
    TTableForm* form = NewTable(TableLookup, rows, 4);
    EXPECT_NE(form, nullptr);
    const char* names[] = {"x", "y", "z", "name"};
    int col = 0;
    for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get(), ++col) {
      c->Header = names[col];
      c->IsString = col == 3 ? 1 : 0;
    }
    std::mt19937 gen(4);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int row = 1; row <= rows; ++row) {
      const double x = u(gen), y = u(gen);
      form->SetmyCell(form->CurrentTable, 0, x, row, 1, CellModeAny);
      form->SetmyCell(form->CurrentTable, 0, y, row, 2, CellModeAny);
      form->SetmyCell(form->CurrentTable, 0, x * x + y * y, row, 3, CellModeAny);
    }
    return form;
  }
  void Run() { registry_.Find("Plots.XYZ")->Trigger(); }

  platform::HeadlessState* headless_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  std::vector<TStep> steps_;
  std::function<void(const std::string&)> savedNotBuilt_;
  std::vector<std::string> notBuilt_;
};

void Type(QLineEdit* box, const char* text) { box->setText(QString::fromLatin1(text)); }

TEST_F(XyzDialogTest, ColumnsGetSuggestedRangesAndEachKindOfPlotIsBuilt) {
  FillTable(300);
  struct TCase {
    const char* Name;
    std::function<void(TContourSetup&)> Choose;
    std::uint8_t Kind;
  } cases[] = {
      {"lines", [](TContourSetup& d) { d.LinesButton()->click(); }, 4},
      {"bands", [](TContourSetup& d) { d.BandsButton()->click(); }, 5},
      {"3-D", [](TContourSetup& d) { d.Plot3DButton()->click(); }, 6},
  };
  int plots = 0;
  for (const TCase& c : cases) {
    steps_.push_back([&](TContourSetup& d) {
      EXPECT_EQ(d.windowTitle().toStdString(), "X-Y-Z Plot Setup");
      EXPECT_EQ(d.List(1)->currentItem()->text().toStdString(), "x");
      EXPECT_EQ(d.List(3)->currentItem()->text().toStdString(), "z");
      // suggestions of the x column (-1..1) and of z (0..2)
      EXPECT_EQ(d.MinBox(1)->text().toStdString().substr(0, 2), "-1");
      bool ok = false;
      EXPECT_NEAR(d.MaxBox(3)->text().toDouble(&ok), 2, 0.1);
      Type(d.MinBox(3), "0.2");
      Type(d.MaxBox(3), "0.8");
      Type(d.IntervalBox(3), "0.2");
      c.Choose(d);
      d.OKButton()->click();
      return static_cast<int>(QDialog::Rejected);
    });
    notBuilt_.clear();
    Run();
    if (c.Kind == 6) {
      // the 3-D view is not built: OK says so and makes no plot
      EXPECT_EQ(PlotList.size(), static_cast<std::size_t>(plots));
      EXPECT_EQ(notBuilt_, std::vector<std::string>{"The 3-D view of X-Y-Z plots"});
      continue;
    }
    EXPECT_TRUE(notBuilt_.empty()) << c.Name;
    ++plots;
    ASSERT_EQ(PlotList.size(), static_cast<std::size_t>(plots)) << c.Name;
    const TPlotRecord& plot = PlotList.back();
    EXPECT_EQ(plot.Caption, "Plot " + std::to_string(plots)) << c.Name;
    ASSERT_FALSE(plot.Curves.empty()) << c.Name;
    EXPECT_EQ(plot.Curves[0].Kind, c.Kind) << c.Name;
    if (c.Kind == 4) {
      EXPECT_EQ(plot.Curves.size(), 4u);
      // the x and y titles, then a label per level
      ASSERT_EQ(plot.TextItems.size(), 6u);
      EXPECT_EQ(plot.TextItems[0].Text, "x");
      EXPECT_EQ(plot.TextItems[1].Text, "y");
      EXPECT_EQ(plot.TextItems[1].Orientation, 1);
      // the level 0.4 lies on the circle of radius sqrt(0.4)
      for (std::size_t p = 0; p < plot.Curves[1].XValues.size(); ++p)
        EXPECT_NEAR(std::hypot(plot.Curves[1].XValues[p], plot.Curves[1].YValues[p]), std::sqrt(0.4), 0.03);
    }
  }
  EXPECT_TRUE(steps_.empty());
  EXPECT_EQ(plots::PlotWindow()->PlotNumber(), 2);
}

TEST_F(XyzDialogTest, RefusedEntriesKeepTheDialogOpenAndMakeNoPlot) {
  FillTable(100);
  struct TCase {
    const char* Name;
    std::function<QWidget*(TContourSetup&)> Spoil;
    const char* Message;
  } cases[] = {
      {"x maximum below minimum", [](TContourSetup& d) { Type(d.MaxBox(1), "-5"); return d.MaxBox(1); }, ""},
      {"letters", [](TContourSetup& d) { Type(d.MinBox(2), "abc"); return d.MinBox(2); }, ""},
      {"log axis from 0", [](TContourSetup& d) { d.LogButton(1)->click(); Type(d.MinBox(1), "0"); return d.MinBox(1); }, ""},
      {"zero step", [](TContourSetup& d) { Type(d.IntervalBox(3), "0"); return d.IntervalBox(3); }, ""},
      {"negative step", [](TContourSetup& d) { Type(d.IntervalBox(3), "-0.1"); return d.IntervalBox(3); }, ""},
      {"one row", [](TContourSetup& d) { d.SpinFirst()->setValue(5); d.SpinLast()->setValue(5); return d.SpinLast(); }, ""},
      {"26 levels of lines",
       [](TContourSetup& d) {
         Type(d.MinBox(3), "0");
         Type(d.MaxBox(3), "100");
         Type(d.IntervalBox(3), "4");
         return static_cast<QWidget*>(nullptr);
       },
       "The interval is too small.  For the specifed range, the lower limit for the interval is 4.167."},
  };
  for (const TCase& c : cases) {
    headless_->boxes.clear();
    steps_.push_back([&](TContourSetup& d) {
      QWidget* box = c.Spoil(d);
      d.OKButton()->click();
      EXPECT_EQ(d.Refused(), box) << c.Name;
      EXPECT_EQ(d.result(), 0) << c.Name << ": the dialog stays open";
      return static_cast<int>(QDialog::Rejected);
    });
    Run();
    EXPECT_TRUE(PlotList.empty()) << c.Name;
    if (*c.Message != 0) {
      ASSERT_EQ(headless_->boxes.size(), 1u) << c.Name;
      EXPECT_EQ(headless_->boxes[0].text, c.Message);
    }
  }
}

TEST_F(XyzDialogTest, AStringColumnCannotBeChosenAndAMissingCellIsReportedByRow) {
  TTableForm* form = FillTable(100);
  steps_.push_back([&](TContourSetup& d) {
    QListWidget* z = d.List(3);
    QTest::mouseClick(z->viewport(), Qt::LeftButton, {}, z->visualItemRect(z->item(3)).center());
    EXPECT_FALSE(d.OKButton()->isEnabled());
    QTest::mouseClick(z->viewport(), Qt::LeftButton, {}, z->visualItemRect(z->item(2)).center());
    EXPECT_TRUE(d.OKButton()->isEnabled());
    return static_cast<int>(QDialog::Rejected);
  });
  Run();
  form->SetmyCell(form->CurrentTable, 0, NoValue, 37, 2, CellModeAny);
  headless_->boxes.clear();
  steps_.push_back([&](TContourSetup& d) {
    d.OKButton()->click();
    EXPECT_EQ(d.result(), 0);
    return static_cast<int>(QDialog::Rejected);
  });
  Run();
  EXPECT_TRUE(PlotList.empty());
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_EQ(headless_->boxes[0].text, "Missing data in row 37");
}

}  // namespace
}  // namespace qor::plot_dialogs
