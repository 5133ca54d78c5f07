// The X-Y-Z Plot Setup dialog run through its Plots menu command over a Lookup table of scattered
// samples of z = x^2 + y^2: suggested ranges, the three plot kinds, refused entries and missing data.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QTimer>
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
#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "plot_dialogs/xyz_plot_commands.h"
#include "plot_dialogs/xyz_plot_dialog.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot_dialogs {
namespace {

using TStep = std::function<int(TContourSetup&)>;

// Each test queues one or more steps in steps_ and fires the menu command. The runner installed in
// SetUp takes the place of the modal loop: it shows the dialog, hands it to the front step and
// returns a result, so a test acts as the user from inside the call that opened the dialog.
// Results are then read from PlotList, headless_->boxes and notBuilt_. Plot list, tables and the
// dialog's remembered choices are global, so SetUp and TearDown put them back between tests.
class XyzDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    headless_->boxes.clear();
    // what the dialog keeps between uses starts as at program start
    plots::ContourResolution = 30;
    // These are namespace-level variables that outlive the dialog. Without the reset, a test that
    // leaves bands or 3-D chosen would change what the next test's dialog opens with.
    plots::ContourFromTable = false;
    plots::ContourBands = false;
    plots::Contour3D = false;
    plots::ContourLabels = true;
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    plots::RegisterPlotCommands(registry_, area_);
    RegisterXyzPlotCommands(registry_, area_);
    // The hook is static, so the earlier one is kept here and put back in TearDown; the
    // replacement captures this and must not outlive the fixture.
    savedNotBuilt_ = plots::TPlotForm::ReportNotBuilt;
    plots::TPlotForm::ReportNotBuilt = [this](const std::string& what) { notBuilt_.push_back(what); };
    results::SetModalDialogRunner([this](QDialog& dialog) {
      auto* setup = qobject_cast<TContourSetup*>(&dialog);
      // A dialog of another class, or one opened with no step left, fails the test and is answered
      // as cancelled, so the run goes on instead of waiting for a user.
      if (setup == nullptr || steps_.empty()) {
        ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
        return static_cast<int>(QDialog::Rejected);
      }
      // The step leaves the queue before it runs, so a dialog opened from within it would get the
      // next step and not the same one again.
      TStep step = std::move(steps_.front());
      steps_.erase(steps_.begin());
      // The dialog has to be shown and its events handled first, because the steps click at item
      // positions and ask which controls are visible.
      dialog.show();
      QApplication::processEvents();
      const int result = step(*setup);
      // A nonzero dialog result wins over the step's return value. Steps can therefore end with
      // Rejected in all cases: after an accepted OK that value is ignored, and while the result is
      // still 0 it acts as Cancel.
      return dialog.result() != 0 ? dialog.result() : result;
    });
  }
  void TearDown() override {
    // The runner captures this, so it is removed before anything else is taken down.
    results::SetModalDialogRunner(nullptr);
    plots::TPlotForm::ReportNotBuilt = savedNotBuilt_;
    delete area_;
    PlotList.clear();
    // The table kinds are walked as consecutive integers from TableParametric to TableIntegral, so
    // a kind numbered outside that range would not be released here.
    for (int kind = TableParametric; kind <= TableIntegral; ++kind) ReleaseTableForm(kind);
    QApplication::processEvents();
  }
  // A Lookup table with columns x, y, z, name (a string column) of `rows` scattered samples.
  TTableForm* FillTable(int rows) {
    TTableForm* form = NewTable(TableLookup, rows, 4);
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot be used in
    // a function that returns a pointer.
    EXPECT_NE(form, nullptr);
    const char* names[] = {"x", "y", "z", "name"};
    int col = 0;
    // The index col follows the linked list of columns; names needs an entry for each column made
    // above. Index 3, the fourth column, is the string column and gets no samples.
    for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get(), ++col) {
      c->Header = names[col];
      c->IsString = col == 3 ? 1 : 0;
    }
    // The fixed seed gives the same scattered points on each run, which the tolerances in the
    // tests rely on.
    std::mt19937 gen(4);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int row = 1; row <= rows; ++row) {
      const double x = u(gen), y = u(gen);
      // Rows and columns count from 1 in these calls, while the dialog's lists, used further down,
      // count their items from 0.
      form->SetmyCell(form->CurrentTable, 0, x, row, 1, CellModeAny);
      form->SetmyCell(form->CurrentTable, 0, y, row, 2, CellModeAny);
      form->SetmyCell(form->CurrentTable, 0, x * x + y * y, row, 3, CellModeAny);
    }
    return form;
  }
  // The queued step runs inside this call. That is why the steps may capture a test's locals by
  // reference, and why PlotList and the message boxes can be checked as soon as it returns.
  void Run() { registry_.Find("Plots.XYZ")->Trigger(); }

  platform::HeadlessState* headless_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  // Steps are used front to back, one for each dialog opened.
  std::vector<TStep> steps_;
  std::function<void(const std::string&)> savedNotBuilt_;
  std::vector<std::string> notBuilt_;
};

// QLineEdit::setText emits textChanged but not textEdited or editingFinished, so this stands for a
// changed text and not for real key presses.
void Type(QLineEdit* box, const char* text) { box->setText(QString::fromLatin1(text)); }

TEST_F(XyzDialogTest, ColumnsGetSuggestedRangesAndEachKindOfPlotIsBuilt) {
  FillTable(300);
  struct TCase {
    const char* Name;
    std::function<void(TContourSetup&)> Choose;
    // The value expected in the Kind of the plot's first curve: 4 for lines, 5 for bands, 6 for
    // 3-D.
    std::uint8_t Kind;
    bool View = false;  // a 3-D view is installed
  } cases[] = {
      {"lines", [](TContourSetup& d) { d.LinesButton()->click(); }, 4},
      {"bands", [](TContourSetup& d) { d.BandsButton()->click(); }, 5},
      {"3-D", [](TContourSetup& d) { d.Plot3DButton()->click(); }, 6},
      {"3-D with its view", [](TContourSetup& d) { d.Plot3DButton()->click(); }, 6, true},
  };
  // Counts the plots made so far. The 3-D case without a view adds none, so the four cases end
  // with three plots, and the captions are expected to number without a gap.
  int plots = 0;
  std::vector<int> viewed;
  const auto savedView = plots::TPlotForm::Show3DView;
  for (const TCase& c : cases) {
    // Cleared for each case, so that the plain 3-D case finds no view whatever ran before it.
    plots::TPlotForm::Show3DView = nullptr;
    if (c.View)
      plots::TPlotForm::Show3DView = [&viewed](int n) {
        viewed.push_back(n);
        return true;
      };
    steps_.push_back([&](TContourSetup& d) {
      EXPECT_EQ(d.windowTitle().toStdString(), "X-Y-Z Plot Setup");
      EXPECT_EQ(d.List(1)->currentItem()->text().toStdString(), "x");
      EXPECT_EQ(d.List(3)->currentItem()->text().toStdString(), "z");
      // suggestions of the x column (-1..1) and of z (0..2)
      EXPECT_EQ(d.MinBox(1)->text().toStdString().substr(0, 2), "-1");
      bool ok = false;
      EXPECT_NEAR(d.MaxBox(3)->text().toDouble(&ok), 2, 0.1);
      // From 0.2 to 0.8 in steps of 0.2 there are four levels: 0.2, 0.4, 0.6 and 0.8. The counts
      // of curves and labels checked below follow from these entries.
      Type(d.MinBox(3), "0.2");
      Type(d.MaxBox(3), "0.8");
      Type(d.IntervalBox(3), "0.2");
      c.Choose(d);
      d.OKButton()->click();
      return static_cast<int>(QDialog::Rejected);
    });
    notBuilt_.clear();
    Run();
    if (c.Kind == 6 && !c.View) {
      // without the 3-D view OK says so and makes no plot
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
      // One curve for each of the four levels; the text items are then 2 titles + 4 labels = 6.
      // Curves[1] is the second level, 0.4.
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
    // Only the case with a view gets here, as the other 3-D case left the loop by continue. The
    // expected PointCount, 10221, is 20 more than the 101 x 101 = 10201 nodes, so it cannot be
    // read as the node count alone.
    if (c.Kind == 6) {
      // the surface opens in the 3-D view with the initial view stored: 101 x 101 nodes, no colour
      // scale, focal-length bar 100 and resolution 50
      EXPECT_EQ(plot.Curves[0].PointCount, 10221);
      EXPECT_EQ(plot.Settings.ContourScale, 0);
      EXPECT_EQ(plot.Settings.View3DPositions[3], 100);
      EXPECT_EQ(plot.Settings.View3DPositions[4], 50);
      ASSERT_FALSE(viewed.empty());
      EXPECT_EQ(viewed.back(), plots);
    }
  }
  plots::TPlotForm::Show3DView = savedView;
  // An empty queue proves that each dialog did open and run its step; expectations inside a step
  // that never ran would otherwise go unnoticed.
  EXPECT_TRUE(steps_.empty());
  EXPECT_EQ(plots::PlotWindow()->PlotNumber(), 3);
}

TEST_F(XyzDialogTest, RefusedEntriesKeepTheDialogOpenAndMakeNoPlot) {
  FillTable(100);
  struct TCase {
    const char* Name;
    // Makes one entry wrong and returns the control that Refused() must name, or null when the
    // refusal comes as a message and blames no control.
    std::function<QWidget*(TContourSetup&)> Spoil;
    // An empty text means that the message boxes are not checked for that case.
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
         // 0 to 100 in steps of 4 gives 100 / 4 + 1 = 26 levels. The limit in the message, 4.167,
         // is 100 / 24, the step that gives 25 levels.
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
      // The result is read inside the step, before the runner turns the step's return value into a
      // cancel; 0 here means that OK did not accept the dialog.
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
    // Item views take mouse events through their viewport, and visualItemRect is in viewport
    // coordinates. Item 3 is the string column "name"; item 2, clicked next, is z.
    QTest::mouseClick(z->viewport(), Qt::LeftButton, {}, z->visualItemRect(z->item(3)).center());
    EXPECT_FALSE(d.OKButton()->isEnabled());
    QTest::mouseClick(z->viewport(), Qt::LeftButton, {}, z->visualItemRect(z->item(2)).center());
    EXPECT_TRUE(d.OKButton()->isEnabled());
    return static_cast<int>(QDialog::Rejected);
  });
  Run();
  // Blanks y in table row 37. The message is expected to give the same row number, counted from 1.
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

// Picks the entry `index` of the pop-up menu that the next press opens, with a mouse click; `checked`
// gets the entry that was checked when the menu showed.
void PickFromNextMenu(int index, int* checked) {
  // Must be called before the click that opens the menu: that click does not return while the menu
  // is up, and the zero timer fires in the menu's own event loop. The variable behind checked has
  // to live until then.
  QTimer::singleShot(0, [index, checked] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    // With no entry checked, *checked keeps its old value, so the caller's starting value shows
    // whether anything was found.
    for (int i = 0; i < actions.size(); ++i)
      if (actions[i]->isChecked()) *checked = i;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions[index]).center());
  });
}

TEST_F(XyzDialogTest, TheFormatMenusGiveTheLabelFormatsOfTheCurve) {
  FillTable(200);
  steps_.push_back([&](TContourSetup& d) {
    // both panels start automatic with 3 digits, the digit panel greyed
    EXPECT_EQ(d.StyleBox(1)->text().toStdString(), "A");
    EXPECT_FALSE(d.DigitBox(1)->isEnabled());
    // No entry has index -1, so the later comparison with 0 passes only if the menu really showed
    // a checked entry.
    int checked = -1;
    PickFromNextMenu(1, &checked);  // "Fixed decimal"
    QTest::mouseClick(d.StyleBox(1), Qt::LeftButton);
    EXPECT_EQ(checked, 0);  // "Automatic" was checked
    EXPECT_EQ(d.StyleBox(1)->text().toStdString(), "F");
    EXPECT_TRUE(d.DigitBox(1)->isEnabled());
    PickFromNextMenu(2, &checked);  // "2"
    QTest::mouseClick(d.DigitBox(1), Qt::LeftButton);
    EXPECT_EQ(d.DigitBox(1)->text().toStdString(), "2");
    // the digit menu shows the digit now chosen
    PickFromNextMenu(2, &checked);
    // The same digit is picked again just to close the menu; the point of this opening is which
    // entry it shows as checked.
    QTest::mouseClick(d.DigitBox(1), Qt::LeftButton);
    EXPECT_EQ(checked, 2);
    PickFromNextMenu(2, &checked);  // "Exponential" for y
    QTest::mouseClick(d.StyleBox(2), Qt::LeftButton);
    EXPECT_EQ(d.StyleBox(2)->text().toStdString(), "E");
    // a log axis goes back to the automatic format
    PickFromNextMenu(1, &checked);
    // Entry 1 is picked again for x, so the style is still fixed when OK is pressed, as XStyle
    // confirms below.
    QTest::mouseClick(d.StyleBox(1), Qt::LeftButton);
    Type(d.MinBox(3), "0.2");
    Type(d.MaxBox(3), "0.8");
    Type(d.IntervalBox(3), "0.2");
    d.OKButton()->click();
    return static_cast<int>(QDialog::Rejected);
  });
  Run();
  ASSERT_EQ(PlotList.size(), 1u);
  const TPlotCurve& c = PlotList[0].Curves[0];
  EXPECT_EQ(c.XStyle, StyleFixed);
  EXPECT_EQ(c.XDigits, 2);
  EXPECT_EQ(c.YStyle, StyleExponential);
  // The digits of y were never touched, so the starting value 3 reaches the curve although its
  // style was changed.
  EXPECT_EQ(c.YDigits, 3);
}

// Three uses in a row: the first makes a band plot, the second checks what was kept and cancels
// after choosing 3-D, the third checks that this choice survived the cancel.
TEST_F(XyzDialogTest, TheNextUseOpensWithTheKindResolutionLegendAndDataTypeLeft) {
  FillTable(200);
  steps_.push_back([&](TContourSetup& d) {
    QTest::mouseClick(d.BandsButton(), Qt::LeftButton);
    d.Resolution()->setValue(35);
    QTest::mouseClick(d.LegendBox(), Qt::LeftButton);
    EXPECT_FALSE(d.LegendBox()->isChecked());
    Type(d.MinBox(3), "0.2");
    Type(d.MaxBox(3), "1.6");
    Type(d.IntervalBox(3), "0.2");
    d.OKButton()->click();
    return static_cast<int>(QDialog::Rejected);
  });
  Run();
  ASSERT_EQ(PlotList.size(), 1u);
  EXPECT_EQ(PlotList[0].Curves[0].Kind, 5);
  EXPECT_EQ(PlotList[0].Settings.ContourScale, 0);  // no legend
  steps_.push_back([&](TContourSetup& d) {
    EXPECT_TRUE(d.BandsButton()->isChecked());
    EXPECT_EQ(d.Resolution()->value(), 35);
    EXPECT_FALSE(d.LegendBox()->isChecked());
    EXPECT_TRUE(d.ColumnsButton()->isChecked());
    EXPECT_EQ(d.LegendBox()->text().toStdString(), "Include legend");
    // a 3-D choice is kept even when the dialog is cancelled
    QTest::mouseClick(d.Plot3DButton(), Qt::LeftButton);
    return static_cast<int>(QDialog::Rejected);
  });
  Run();
  steps_.push_back([&](TContourSetup& d) {
    EXPECT_TRUE(d.Plot3DButton()->isChecked());
    // the z variable stays the third column, not the first
    EXPECT_EQ(d.List(3)->currentItem()->text().toStdString(), "z");
    // isHidden tells whether the control itself was hidden, whatever the state of its parents, so
    // it shows that the 3-D kind took the format panel away.
    EXPECT_TRUE(d.StyleBox(1)->isHidden());
    return static_cast<int>(QDialog::Rejected);
  });
  Run();
  EXPECT_TRUE(steps_.empty());
}

TEST_F(XyzDialogTest, TwoDTableDataPlotCellsByColumnAndRow) {
  // z = column^2 + row^2 over 6 columns and 8 rows of a Lookup table
  TTableForm* form = NewTable(TableLookup, 8, 6);
  ASSERT_NE(form, nullptr);
  // The values run from 1 + 1 = 2 to 36 + 64 = 100, so the levels 10 to 50 asked for below all lie
  // inside the data.
  for (int row = 1; row <= 8; ++row)
    for (int col = 1; col <= 6; ++col)
      form->SetmyCell(form->CurrentTable, 0, col * col + row * row, row, col, CellModeAny);
  steps_.push_back([&](TContourSetup& d) {
    QTest::mouseClick(d.TableButton(), Qt::LeftButton);
    EXPECT_TRUE(d.List(1)->isHidden());
    EXPECT_FALSE(d.SpinFirst()->isVisible());
    EXPECT_EQ(d.ContourGroup()->title().toStdString(), "Z-Axis");
    // x runs over the columns, y over the rows
    EXPECT_EQ(d.MinBox(1)->text().toStdString(), "1");
    EXPECT_EQ(d.MaxBox(1)->text().toStdString(), "6");
    EXPECT_EQ(d.MaxBox(2)->text().toStdString(), "8");
    EXPECT_EQ(d.Last2D(1)->text().toStdString(), "6");
    EXPECT_EQ(d.Last2D(2)->text().toStdString(), "8");
    Type(d.MinBox(3), "10");
    Type(d.MaxBox(3), "50");
    Type(d.IntervalBox(3), "5");
    d.OKButton()->click();
    return static_cast<int>(QDialog::Rejected);
  });
  Run();
  ASSERT_EQ(PlotList.size(), 1u);
  const TPlotRecord& plot = PlotList[0];
  ASSERT_GE(plot.TextItems.size(), 2u);
  EXPECT_EQ(plot.TextItems[0].Text, "Column");
  EXPECT_EQ(plot.TextItems[1].Text, "Row");
  // the level 25 lies on the circle col^2 + row^2 = 25 (within the grid's resolution)
  bool found = false;
  for (const TPlotCurve& c : plot.Curves) {
    ASSERT_EQ(c.Kind, 4);
    for (std::size_t p = 0; p < c.XValues.size(); ++p) {
      const double r = std::hypot(static_cast<double>(c.XValues[p]), static_cast<double>(c.YValues[p]));
      // The levels next to 25 are 20 and 30, with radii of about 4.47 and 5.48. A tolerance of
      // 0.15 around 5 therefore cannot take a point of theirs for one of the level sought, and a
      // single hit is enough.
      if (std::fabs(r - 5) < 0.15) found = true;
    }
  }
  EXPECT_TRUE(found);
  // the data type is kept; refused blocks: a first column not left of the last, too few cells
  struct TCase {
    const char* Name;
    const char* FirstColumn;
    const char* LastColumn;
    const char* LastRow;
    // Set when the refusal must name the last-column box; the other case is recognised by its
    // message.
    bool RefusedLastColumn;
    const char* Message;
  } cases[] = {{"first column = last", "6", "6", "8", true, ""},
               {"3 columns by 6 rows", "1", "3", "6", false, "There is not enough data to prepare the contour plot."}};
  for (const TCase& c : cases) {
    headless_->boxes.clear();
    steps_.push_back([&](TContourSetup& d) {
      EXPECT_TRUE(d.TableButton()->isChecked()) << c.Name;
      Type(d.First2D(1), c.FirstColumn);
      Type(d.Last2D(1), c.LastColumn);
      Type(d.Last2D(2), c.LastRow);
      Type(d.MinBox(3), "10");
      Type(d.MaxBox(3), "50");
      Type(d.IntervalBox(3), "10");
      d.OKButton()->click();
      EXPECT_EQ(d.result(), 0) << c.Name;
      if (c.RefusedLastColumn) {
        EXPECT_EQ(d.Refused(), d.Last2D(1)) << c.Name;
      }
      return static_cast<int>(QDialog::Rejected);
    });
    Run();
    // The one plot is the one made at the start of this test; a refused block must not add to it.
    EXPECT_EQ(PlotList.size(), 1u) << c.Name;
    if (*c.Message != 0) {
      ASSERT_EQ(headless_->boxes.size(), 1u) << c.Name;
      EXPECT_EQ(headless_->boxes[0].text, c.Message);
    }
  }
}

TEST_F(XyzDialogTest, A3DPlotTakesItsColourVariableFromTheContourGroup) {
  // a fifth column c = 10 x
  TTableForm* form = NewTable(TableLookup, 50, 5);
  ASSERT_NE(form, nullptr);
  const char* names[] = {"x", "y", "z", "name", "c"};
  int col = 0;
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get(), ++col) {
    c->Header = names[col];
    c->IsString = col == 3 ? 1 : 0;
  }
  for (int row = 1; row <= 50; ++row) {
    // x runs from 0.02 to 1 and y cycles through 0, 1/7 .. 6/7, so the points spread over the
    // plane. Column 4 is the string column and stays unfilled; the colour values go into column 5.
    const double x = row / 50.0, y = (row % 7) / 7.0;
    form->SetmyCell(form->CurrentTable, 0, x, row, 1, CellModeAny);
    form->SetmyCell(form->CurrentTable, 0, y, row, 2, CellModeAny);
    form->SetmyCell(form->CurrentTable, 0, x + y, row, 3, CellModeAny);
    form->SetmyCell(form->CurrentTable, 0, 10 * x, row, 5, CellModeAny);
  }
  steps_.push_back([&](TContourSetup& d) {
    QGroupBox* group = d.ContourGroup();
    // A point in the top strip of the group, 4 pixels in from its right edge. A click there
    // switches the list between the z variable and the colour variable.
    const QPoint caption(group->width() - 4, 4);
    // only a 3-D plot has a colour variable
    QTest::mouseClick(group, Qt::LeftButton, {}, caption);
    EXPECT_FALSE(d.ColourListMode());
    QTest::mouseClick(d.Plot3DButton(), Qt::LeftButton);
    EXPECT_EQ(group->title().toStdString(), "[ Z-Axis Variable ]");
    // Kept as text, so that the return to the z variable is checked against exactly what the boxes
    // showed.
    const std::string zMin = d.MinBox(3)->text().toStdString(), zMax = d.MaxBox(3)->text().toStdString();
    const std::string zInterval = d.IntervalBox(3)->text().toStdString();
    QTest::mouseClick(group, Qt::LeftButton, {}, caption);
    EXPECT_TRUE(d.ColourListMode());
    EXPECT_EQ(group->title().toStdString(), "[ Color Variable ]");
    EXPECT_FALSE(d.MinBox(3)->isEnabled());
    QListWidget* z = d.List(3);
    // Item 4 is the fifth column, c. The same list widget serves both variables, so this must
    // change the colour choice and leave the z choice alone.
    QTest::mouseClick(z->viewport(), Qt::LeftButton, {}, z->visualItemRect(z->item(4)).center());
    EXPECT_EQ(d.ColourListIndex(), 4);
    // the colour range is suggested from c (0.2 .. 10) and shown in the z boxes
    EXPECT_LE(d.AxisMin(4), 0.2L);
    EXPECT_GE(d.AxisMax(4), 10);
    EXPECT_LT(d.AxisMax(4), 11);
    // The largest z is about 1.82 (row 48: 0.96 + 6/7) against 10 for c, so the box must change
    // when it shows the colour range.
    EXPECT_NE(d.MaxBox(3)->text().toStdString(), zMax);
    // back to the z variable: its entry and its range come back
    QTest::mouseClick(group, Qt::LeftButton, {}, caption);
    EXPECT_FALSE(d.ColourListMode());
    EXPECT_EQ(z->currentRow(), 2);
    EXPECT_EQ(d.MinBox(3)->text().toStdString(), zMin);
    EXPECT_EQ(d.MaxBox(3)->text().toStdString(), zMax);
    EXPECT_EQ(d.IntervalBox(3)->text().toStdString(), zInterval);
    EXPECT_TRUE(d.MinBox(3)->isEnabled());
    // The colour choice is remembered while the list shows z again.
    EXPECT_EQ(d.ColourListIndex(), 4);
    // with 2-D table data the group ignores clicks
    QTest::mouseClick(d.TableButton(), Qt::LeftButton);
    QTest::mouseClick(group, Qt::LeftButton, {}, caption);
    EXPECT_FALSE(d.ColourListMode());
    return static_cast<int>(QDialog::Rejected);
  });
  Run();
  EXPECT_TRUE(steps_.empty());
}

}  // namespace
}  // namespace qor::plot_dialogs
