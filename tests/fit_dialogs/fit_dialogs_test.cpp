// The Curve Fit and Linear Regression dialogs driven offscreen through their commands with real clicks
// and typed text: fits against the numpy/scipy reference fixture, the fitted curve and its equation on
// the plot, the equation on the clipboard, the Guess values and statistics dialogs, and bad input that
// is refused with its message and leaves the plot and the table as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/fit_equation.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "fit_dialogs/curve_fit_dialog.h"
#include "fit_dialogs/fit_commands.h"
#include "fit_dialogs/linear_regression_dialog.h"
#include "fitting/curve_fit.h"
#include "plots/plot_commands.h"
#include "plots/plot_window.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::fit_dialogs {
namespace {

// ---- The reference fixture (written by scripts/fit_reference.py with numpy and scipy) ----

struct TReference {
  // Keyed by the data set number of a DATA line; the first vector holds the x values and the
  // second the y values.
  std::map<int, std::pair<std::vector<Extended>, std::vector<Extended>>> Data;
  // These lines stay split into words but not converted, with the tag still at index 0, so the
  // tests index the fields from 1.
  std::vector<std::vector<std::string>> Users, Regressions;
  int Rows = 0, Columns = 0;
  // Row after row: the value of row r and column c, both counted from 1, stands at (r - 1) *
  // Columns + (c - 1).
  std::vector<Extended> Runs;
};

// Maps the two spelled infinities to the program's own constant, so that an unbounded limit in the
// fixture compares like one set in code; other text goes to strtold, which yields 0 when it finds
// no number.
Extended Number(const std::string& text) {
  if (text == "inf") return Infinity;
  if (text == "-inf") return -Infinity;
  return std::strtold(text.c_str(), nullptr);
}

// Reads the fixture once, at the first call, and hands out the same record afterwards. A file that
// can't be opened gives an empty record rather than an error, so the tests assert that their part
// of it is filled before they use it.
const TReference& Reference() {
  static const TReference reference = [] {
    TReference r;
    std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/fitting/fit_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::vector<std::string> f;
      for (std::string w; fields >> w;) f.push_back(w);
      if (f.empty()) continue;
      if (f[0] == "DATA") {
        // A DATA line is the set number, the point count and then x and y in turn: point 0 takes
        // fields 3 and 4, point 1 fields 5 and 6.
        auto& [x, y] = r.Data[std::stoi(f[1])];
        for (int i = 0; i < std::stoi(f[2]); ++i) {
          x.push_back(Number(f[3 + 2 * i]));
          y.push_back(Number(f[4 + 2 * i]));
        }
      } else if (f[0] == "USER") {
        r.Users.push_back(f);
      } else if (f[0] == "REG") {
        r.Regressions.push_back(f);
      } else if (f[0] == "RUNS") {
        // A RUNS line gives rows and columns first; from field 3 on come the cell values in row
        // order.
        r.Rows = std::stoi(f[1]);
        r.Columns = std::stoi(f[2]);
        for (std::size_t i = 3; i < f.size(); ++i) r.Runs.push_back(Number(f[i]));
      }
    }
    return r;
  }();
  return reference;
}

// Builds a curve of bare points. TableKind is left at its default, which decides the kind codes
// expected of the fitted curves further down. The count is stored in 16 bits, so x must stay below
// 32768 points, and y must be as long as x.
TPlotCurve PointCurve(const std::vector<Extended>& x, const std::vector<Extended>& y) {
  TPlotCurve c;
  c.XValues = x;
  c.YValues = y;
  c.PointCount = static_cast<std::int16_t>(x.size());
  c.XMax = 10;
  c.YMax = 10;
  c.XInterval = 2;
  c.YInterval = 2;
  c.Color = 1;
  c.Symbol = 2;
  return c;
}

// Wraps the points in a plot whose first two text items are the x and the y title, in that order,
// because the dialog takes its axis names from them: "T [C]" becomes T and "P" stays P. The
// frame's left edge of 100 is what the position of the placed equation is measured from.
TPlotRecord PlotOf(const std::vector<Extended>& x, const std::vector<Extended>& y) {
  TPlotRecord plot;
  plot.Caption = "Plot 1";
  plot.Settings.Frame = TPackedRect{100, 60, 400, 260};
  plot.Settings.WindowWidth = 560;
  plot.Settings.WindowHeight = 400;
  plot.Curves.push_back(PointCurve(x, y));
  TPlotTextItem xTitle, yTitle;
  xTitle.Text = "T [C]";
  xTitle.Bounds = TPackedRect{200, 280, 999, 999};
  yTitle.Text = "P";
  yTitle.Bounds = TPackedRect{20, 150, 999, 999};
  plot.TextItems = {xTitle, yTitle};
  return plot;
}

// Finds a widget by type and object name at any depth. A missing one is recorded as a failure and
// returned as null, which lets the caller decide whether it can go on.
template <typename T>
T* Child(QWidget& parent, const char* name) {
  T* w = parent.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Works for push buttons, tool buttons, radio buttons and check boxes alike, since it looks for
// their common base class. Qt drops clicks on a disabled button without a word, so the enabled
// check turns that into a visible failure. The assertions leave only this helper, not the step
// that called it.
void Click(QWidget& dialog, const char* name) {
  QAbstractButton* b = Child<QAbstractButton>(dialog, name);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isEnabled()) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

std::string PaintedEquation(QWidget& dialog) { return Child<TEquationPaint>(dialog, "PaintEqn")->Equation(); }

// Empties the field and then sends real key presses, so the dialog goes through the same change
// notifications as when a user types.
void TypeEquation(QWidget& dialog, const char* text) {
  QPlainTextEdit* memo = Child<QPlainTextEdit>(dialog, "UserEqn");
  memo->selectAll();
  QTest::keyClick(memo, Qt::Key_Delete);
  QTest::keyClicks(memo, QString::fromLatin1(text));
}

using TStep = std::function<int(QDialog&)>;

// Runs dialogs without a user. A test queues steps, then triggers a command; when the command
// opens a modal dialog, the installed runner takes the first step and lets it work the dialog in
// place of an event loop. A step that opens a further dialog queues that dialog's step just before
// the click, because the click returns only after the inner dialog has been handled. Message boxes
// and the clipboard are read from the headless state.
class FitDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made, so this precedes the
    // QMdiArea.
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    plots::RegisterPlotCommands(registry_, area_);
    RegisterFitCommands(registry_, area_);
    // These settings are globals that the dialogs write back, so each test starts from the same
    // form, order 1 and options whatever ran before it.
    CurveFitType = 1;
    CurveFitOrder = 1;
    CurveFitPlaceEquation = true;
    CurveFitCopyEquation = false;
    CurveFitEquation.clear();
    CurveFitMaxIterations = 100;
    CurveFitTolerance = 1.0E-4L;
    headless_->clipboard.clear();
    headless_->boxes.clear();
    // The lambda holds this fixture's pointer, which is why TearDown has to uninstall it.
    results::SetModalDialogRunner([this](QDialog& dialog) {
      // A dialog nobody expected fails the test and is rejected at once instead of waiting for
      // input that will never come.
      if (steps_.empty()) {
        ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
        return static_cast<int>(QDialog::Rejected);
      }
      // The step is moved out and removed before it runs. It may push steps itself, which can
      // reallocate the vector, and the inner dialog must find its own step at the front.
      TStep step = std::move(steps_.front());
      steps_.erase(steps_.begin());
      dialog.show();
      QApplication::processEvents();
      const int result = step(dialog);
      // A result the dialog set itself wins; the step's return value counts only while the result
      // is still 0, which is both the initial value and Rejected.
      return dialog.result() != 0 ? dialog.result() : result;
    });
  }
  void TearDown() override {
    results::SetModalDialogRunner(nullptr);
    // Deleting the area takes along the subwindows it holds, and it is done before the plots are
    // cleared.
    delete area_;
    PlotList.clear();
    // Both ends of the range of kinds are included. A table left over here would reach the next
    // test, and the one that expects a "no table" message depends on there being none.
    for (int kind = TableParametric; kind <= TableIntegral; ++kind) ReleaseTableForm(kind);
    QApplication::processEvents();
  }
  // Makes the given plot the only one and has the plot window catch up with the list, so index 0
  // is the plot that the tests fit and inspect.
  void ShowPlot(TPlotRecord plot) {
    PlotList = {std::move(plot)};
    plots::PlotWindow()->SyncTabs();
    QApplication::processEvents();
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : headless_->boxes) texts.push_back(b.text);
    return texts;
  }
  platform::HeadlessState* headless_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  // Consumed from the front. Tests check that it is empty after a command, which proves that each
  // expected dialog really opened.
  std::vector<TStep> steps_;
};

// ---- Curve Fit ----

TEST_F(FitDialogsTest, PolynomialFitAddsTheCurveTheEquationAndTheClipboardText) {
  std::vector<Extended> x, y;
  for (int i = 0; i <= 8; ++i) {
    x.push_back(i);
    // An exact parabola, so the fit of order 2 must return 1.5, 2.25 and -0.125; at x = 8 it gives
    // 1.5 + 18 - 8 = 11.5.
    y.push_back(1.5L + 2.25L * i - 0.125L * i * i);
  }
  ShowPlot(PlotOf(x, y));
  // A full copy, compared at the end with the plot after Undo.
  const TPlotRecord before = PlotList[0];
  steps_.push_back([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Curve Fit Plotted Data");
    // The axis names come from the plot's titles (cut before "[", no blanks); the form in blue.
    EXPECT_EQ(Child<QLineEdit>(d, "XName")->text(), "T");
    EXPECT_EQ(Child<QLineEdit>(d, "YName")->text(), "P");
    EXPECT_EQ(PaintedEquation(d), "P=a\\d0\\ + a\\d1\\\xB7T");
    EXPECT_EQ(Child<TEquationPaint>(d, "PaintEqn")->Color(), QColor(Qt::blue));
    // Statistics and copying need a finished fit, so both controls start disabled.
    EXPECT_FALSE(Child<QPushButton>(d, "StatsBtn")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(d, "CopyBox")->isEnabled());
    // SetUp left the order at 1, so one click up gives 2.
    Click(d, "SpinDIGUp");
    EXPECT_EQ(Child<QLabel>(d, "PaintDIG")->text(), "2");
    // The same button has two roles: the first click fits and turns its label into "Plot", the
    // second one adds the curve and closes the dialog. The equation's colour follows, blue for the
    // form and red for the fitted values.
    Click(d, "OKBtn");
    EXPECT_EQ(Child<QPushButton>(d, "OKBtn")->text(), "Plot");
    EXPECT_EQ(Child<TEquationPaint>(d, "PaintEqn")->Color(), QColor(Qt::red));
    EXPECT_EQ(PaintedEquation(d), "P=1.5 + 2.25\xB7T - 0.125\xB7T\\u2\\");
    Child<QCheckBox>(d, "CopyBox")->setChecked(true);
    Click(d, "OKBtn");
    return static_cast<int>(d.result());
  });
  EXPECT_TRUE(registry_.Trigger("Plots.CurveFit"));
  EXPECT_TRUE(steps_.empty());
  // The streamed text is evaluated only when the check fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(headless_->boxes.empty()) << BoxTexts().front();
  const TPlotRecord& plot = PlotList[0];
  ASSERT_EQ(plot.Curves.size(), 2u);
  const TPlotCurve& fitted = plot.Curves[1];
  EXPECT_EQ(fitted.PointCount, 31);
  // The code of a polynomial fit: 1000 less than the kind of the source curve, which is 0 here.
  EXPECT_EQ(fitted.TableKind, -1000);
  EXPECT_EQ(fitted.Color, 2);
  for (int i = 0; i < 31; ++i) {
    const Extended xv = fitted.XValues[i];
    EXPECT_NEAR(static_cast<double>(fitted.YValues[i]), static_cast<double>(1.5L + 2.25L * xv - 0.125L * xv * xv), 1e-12);
  }
  ASSERT_EQ(plot.TextItems.size(), 3u);
  EXPECT_EQ(plot.TextItems[2].Text, "P=1.5 + 2.25\xB7T - 0.125\xB7T\\u2\\");
  // Counts curves from 1, so 2 means Curves[1], the fitted one.
  EXPECT_EQ(plot.TextItems[2].LegendCurve, 2);
  // The frame's left edge of 100 plus 30.
  EXPECT_EQ(plot.TextItems[2].Bounds.Left, 130);
  // The clipboard gets plain text: the raised dot becomes * and the raised 2 becomes ^2.
  EXPECT_EQ(headless_->clipboard, "P=1.5 + 2.25*T - 0.125*T^2");
  // The choices made in the dialog outlive it in the globals, here the ticked box and the order.
  EXPECT_TRUE(CurveFitCopyEquation);
  EXPECT_EQ(CurveFitOrder, 2);
  EXPECT_FALSE(ProblemUnchanged);
  // The whole addition is one edit of the plot: Undo takes it back.
  plots::PlotWindow()->Undo().undo();
  EXPECT_EQ(PlotList[0], before);
}

TEST_F(FitDialogsTest, FormsOrderSpinnerAndStatistics) {
  std::vector<Extended> x, y;
  for (int i = 0; i < 9; ++i) {
    x.push_back(0.25L * i);
    // Exact values of 3*exp(0.5*x), so the coefficients must come out as 3 and 0.5 and R^2 as
    // 100%.
    y.push_back(3 * std::exp(0.5L * x.back()));
  }
  ShowPlot(PlotOf(x, y));
  steps_.push_back([this](QDialog& d) {
    // The order wraps within 0..6 both ways.
    Click(d, "SpinDIGDown");
    // Down from the starting order 1 gives 0; the next click down wraps to 6, and one up from
    // there wraps back to 0.
    EXPECT_EQ(Child<QLabel>(d, "PaintDIG")->text(), "0");
    Click(d, "SpinDIGDown");
    EXPECT_EQ(Child<QLabel>(d, "PaintDIG")->text(), "6");
    Click(d, "SpinDIGUp");
    EXPECT_EQ(Child<QLabel>(d, "PaintDIG")->text(), "0");
    Click(d, "ExpoB");
    // The literal is split after \xB7 because the e of "exp" is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(PaintedEquation(d), "P=a\\d0\\\xB7" "exp(a\\d1\\\xB7T)");
    Click(d, "OKBtn");
    EXPECT_EQ(Child<QPushButton>(d, "OKBtn")->text(), "Plot");
    EXPECT_EQ(PaintedEquation(d), "P=3\xB7" "exp(0.5\xB7T)");
    // A change of the names returns to the Fit state.
    QTest::keyClicks(Child<QLineEdit>(d, "XName"), "x");
    EXPECT_EQ(Child<QPushButton>(d, "OKBtn")->text(), "Fit");
    // The edited name has thrown the fit away, and the statistics need one, so it is fitted again.
    Click(d, "OKBtn");
    // Queued before StatsBtn is clicked, since that click runs the statistics dialog to its end
    // before it returns.
    steps_.push_back([](QDialog& s) {
      EXPECT_EQ(s.windowTitle(), "Curve Fit Statistics");
      EXPECT_EQ(Child<QLabel>(s, "NoPts")->text(), "No. points = 9");
      EXPECT_EQ(Child<QLabel>(s, "R2")->text(), "R^2 = 100.00%");
      QTableWidget* grid = Child<QTableWidget>(s, "Grid");
      shell::ExpectGridShownWhole(s, *grid, "Curve Fit Statistics");
      s.show();
      EXPECT_EQ(grid->item(0, 0)->text(), "  3.000000E+00");
      EXPECT_EQ(grid->item(1, 0)->text(), "  5.000000E-01");
      // The exponential form has just two coefficients, so the third row stays blank.
      EXPECT_TRUE(grid->item(2, 0)->text().isEmpty());
      // A selection of several cells ticks "Copy to Clipboard"; OK copies value and error of the rows.
      grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
      EXPECT_TRUE(Child<QCheckBox>(s, "Clipbox")->isChecked());
      Click(s, "OKBtn");
      return static_cast<int>(QDialog::Accepted);
    });
    Click(d, "StatsBtn");
    Click(d, "CancelBtn");
    return static_cast<int>(QDialog::Rejected);
  });
  registry_.Trigger("Plots.CurveFit");
  EXPECT_TRUE(steps_.empty());
  // Twelve characters of the number and the tab make 13; the two blanks that lead the cell's text
  // are not copied here.
  EXPECT_EQ(headless_->clipboard.substr(0, 13), "3.000000E+00\t");
  // Rows are separated by a carriage return. The error that follows each tab is not compared,
  // because on exact data it is only rounding residue.
  EXPECT_NE(headless_->clipboard.find("\r5.000000E-01\t"), std::string::npos) << headless_->clipboard;
  EXPECT_EQ(PlotList[0].Curves.size(), 1u);  // Exit adds no curve
  // The chosen form is remembered even though the dialog was left without plotting.
  EXPECT_EQ(CurveFitType, 2);
}

// The curve list describes each curve by its number in the plot and what it shows; a fitted curve says
// which fit it is and what the curve it was fitted to shows, wherever the two stand in the plot.
TEST_F(FitDialogsTest, TheCurveListNamesTheCurveAFitWasMadeOf) {
  std::vector<Extended> x, y;
  for (int i = 0; i <= 8; ++i) {
    // x starts at 1 and y at 2, so the logarithmic and the exponential form can both take these
    // points; a zero in either would be refused.
    x.push_back(i + 1);
    y.push_back(2 + 3 * static_cast<Extended>(i));
  }
  TPlotRecord plot = PlotOf(x, y);
  plot.Curves[0].TableKind = TableParametric;
  plot.Curves[0].YName = "P";
  plot.Curves[0].XName = "T";
  // The same points under another y name: only the name can tell which curve a fit was made of.
  TPlotCurve second = plot.Curves[0];
  second.YName = "Q";
  plot.Curves.push_back(second);
  ShowPlot(plot);
  struct TCase {
    // Curve is a list row counted from 0, while the number at the start of Listed is the place,
    // counted from 1, that the new fitted curve will take in the plot.
    int Curve;
    const char* Button;
    const char* Listed;
  };
  const std::vector<TCase> cases = {
      {0, "PolyB", "3.  Poly fit of P vs T"},
      {1, "ExpoB", "4.  Exp fit of Q vs T"},
      {0, "LogB", "5.  Log fit of P vs T"},
  };
  // Each pass appends one curve to the same plot, so the fits become entries 3, 4 and 5 in this
  // order; the fit of Q at place 4 stands apart from its source at place 2.
  for (const TCase& c : cases) {
    steps_.push_back([&](QDialog& d) {
      auto* list = Child<QListWidget>(d, "ListBox");
      EXPECT_EQ(list->item(0)->text().toStdString(), "1.  P vs T");
      EXPECT_EQ(list->item(1)->text().toStdString(), "2.  Q vs T");
      list->setCurrentRow(c.Curve);
      Click(d, c.Button);
      Click(d, "OKBtn");
      Click(d, "OKBtn");  // Plot
      return static_cast<int>(d.result());
    });
    EXPECT_TRUE(registry_.Trigger("Plots.CurveFit"));
    EXPECT_TRUE(steps_.empty());
  }
  steps_.push_back([&](QDialog& d) {
    auto* list = Child<QListWidget>(d, "ListBox");
    EXPECT_EQ(list->count(), 5);
    // The bound on count() keeps item() from returning null when the list is shorter than
    // expected; the count check above has then already failed.
    for (std::size_t i = 0; i < cases.size() && static_cast<int>(i) + 2 < list->count(); ++i)
      EXPECT_EQ(list->item(static_cast<int>(i) + 2)->text().toStdString(), cases[i].Listed);
    Click(d, "CancelBtn");
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_TRUE(registry_.Trigger("Plots.CurveFit"));
  EXPECT_TRUE(steps_.empty());
}

// The typed equation of the reference, first without bounds, then with a1 bounded above by 1.2.
TEST_F(FitDialogsTest, UserEquationMatchesTheReferenceAndKeepsItsBounds) {
  const TReference& r = Reference();
  ASSERT_EQ(r.Users.size(), 2u) << "fixture missing";
  const auto& [x, y] = r.Data.at(0);
  // Shown once for both passes, so in the second pass the plot still holds the first fitted curve,
  // and the newest one has to be read from the back of the list.
  ShowPlot(PlotOf(x, y));
  for (const auto& f : r.Users) {
    // Field 2 of a USER line is the upper limit of a1; "inf" marks the free fit.
    const bool bounded = f[2] != "inf";
    headless_->boxes.clear();
    Extended a[3] = {0, 0, 0};
    steps_.push_back([&, bounded](QDialog& d) {
      Click(d, "UserB");
      EXPECT_TRUE(Child<QPlainTextEdit>(d, "UserEqn")->isVisible());
      // The variable names have to match those used in the typed equation.
      Child<QLineEdit>(d, "XName")->setText("X");
      Child<QLineEdit>(d, "YName")->setText("Y");
      TypeEquation(d, "Y = a0*exp(-a1*X) + a2");
      steps_.push_back([bounded](QDialog& g) {
        EXPECT_EQ(g.windowTitle(), "Y = a0*exp(-a1*X) + a2");
        QTableWidget* grid = Child<QTableWidget>(g, "Grid");
        EXPECT_FALSE(grid->item(0, 0)->text().isEmpty());
        // The equation uses a0 to a2, so the row of a3 is empty.
        EXPECT_TRUE(grid->item(3, 0)->text().isEmpty());
        // Column 0 holds the guess, column 1 the lower and column 2 the upper limit. The same
        // numbers are given to the direct fit below, so both start from the same place.
        grid->item(0, 0)->setText("1");
        grid->item(1, 0)->setText("1");
        grid->item(2, 0)->setText("0");
        for (int row = 0; row < 3; ++row) {
          grid->item(row, 1)->setText("-infinity");
          grid->item(row, 2)->setText("infinity");
        }
        if (bounded) grid->item(1, 2)->setText("1.2");
        Click(g, "OKBtn");
        return static_cast<int>(g.result());
      });
      // For a typed equation this click first opens the Guess values dialog, and the fit follows
      // once that is accepted.
      Click(d, "OKBtn");
      EXPECT_EQ(Child<QPushButton>(d, "OKBtn")->text(), "Plot");
      Click(d, "OKBtn");
      return static_cast<int>(d.result());
    });
    registry_.Trigger("Plots.CurveFit");
    EXPECT_TRUE(steps_.empty());
    // The fitted curve's points carry the fitted coefficients: read them back from three of its points.
    const TPlotCurve& fitted = PlotList[0].Curves.back();
    // A typed equation has its own code, 5000 below the source's kind.
    ASSERT_EQ(fitted.TableKind, -5000);
    // Repeats the fit without the dialog, on the same data, guesses and limits. If the plotted
    // points agree with it, its coefficients stand for those of the dialog and can be held against
    // the reference.
    TCurveFit check;
    check.SetData(x, y);
    const TUserEquation model = [](Extended xv, const TFitVector& c, TMessageId&) {
      return c[0] * std::exp(-c[1] * xv) + c[2];
    };
    std::vector<TFitCoefficientSetting> settings = {
        {0, 1, -Infinity, Infinity}, {1, 1, -Infinity, bounded ? 1.2L : Infinity}, {2, 0, -Infinity, Infinity}};
    ASSERT_EQ(check.FitUser(settings, model).Error, 0);
    for (int i = 0; i < 31; ++i)
      EXPECT_NEAR(static_cast<double>(fitted.YValues[i]), static_cast<double>(check.Predicted(fitted.XValues[i])), 1e-12);
    for (int i = 0; i < 3; ++i) {
      a[i] = check.Coefficient(i);
      // Fields 4 to 6 hold the expected coefficients and fields 7 to 9 the tolerance allowed for
      // each.
      EXPECT_LE(std::fabs(a[i] - Number(f[4 + i])), Number(f[7 + i])) << "a" << i;
    }
    if (bounded) {
      // With the limit in force the fit has to stay at or below 1.2 and report a1 in one message
      // box; rfind with position 0 tests only how the text begins.
      EXPECT_LE(a[1], 1.2L);
      ASSERT_EQ(headless_->boxes.size(), 1u);
      EXPECT_EQ(headless_->boxes[0].text.rfind("The value of a1", 0), 0u) << headless_->boxes[0].text;
    } else {
      EXPECT_TRUE(headless_->boxes.empty());
    }
  }
  EXPECT_EQ(CurveFitEquation, "Y = a0*exp(-a1*X) + a2");
}

TEST_F(FitDialogsTest, GuessOutsideItsLimitsIsRefused) {
  ShowPlot(PlotOf({1, 2, 3, 4}, {2, 3, 5, 9}));
  steps_.push_back([this](QDialog& d) {
    Click(d, "UserB");
    // Leaves out a1 on purpose, to show that the rows of the grid follow the coefficient's number
    // and not its order of appearance.
    TypeEquation(d, "P = a0 + a2*T");
    steps_.push_back([this](QDialog& g) {
      QTableWidget* grid = Child<QTableWidget>(g, "Grid");
      // a0 and a2 only: the row of a1 stays empty.
      EXPECT_FALSE(grid->item(0, 0)->text().isEmpty());
      EXPECT_TRUE(grid->item(1, 0)->text().isEmpty());
      EXPECT_FALSE(grid->item(2, 0)->text().isEmpty());
      // The leading blanks must be skipped in reading: the message below quotes 5 and 10. The
      // guess 5 lies under the lower limit of 10, so OK is refused.
      grid->item(2, 0)->setText(" 5");
      grid->item(2, 1)->setText(" 10");
      grid->item(2, 2)->setText("20");
      Click(g, "OKBtn");
      EXPECT_EQ(g.result(), 0);  // still open
      EXPECT_EQ(headless_->boxes.size(), 1u);
      EXPECT_EQ(headless_->boxes.back().text,
                "The guess value for a2 (5) is not within the specified lower (10) and upper (20) limits.");
      // A cell that does not read is selected and refused without a box.
      grid->item(2, 1)->setText("abc");
      Click(g, "OKBtn");
      EXPECT_EQ(g.result(), 0);
      EXPECT_EQ(grid->currentRow(), 2);
      EXPECT_EQ(grid->currentColumn(), 1);
      Child<QPushButton>(g, "CancelBtn")->click();
      return static_cast<int>(QDialog::Rejected);
    });
    Click(d, "OKBtn");
    // Cancelling the guesses cancels the fit as well, so the button still offers "Fit" and the
    // retry button appears.
    EXPECT_EQ(Child<QPushButton>(d, "OKBtn")->text(), "Fit");
    EXPECT_TRUE(Child<QPushButton>(d, "RetryBtn")->isVisible());
    Click(d, "CancelBtn");
    return static_cast<int>(QDialog::Rejected);
  });
  registry_.Trigger("Plots.CurveFit");
  EXPECT_TRUE(steps_.empty());
  EXPECT_EQ(PlotList[0].Curves.size(), 1u);
}

// Bad input: the message, the Fit state kept, and after Exit the plot and the clipboard untouched.
TEST_F(FitDialogsTest, BadInputIsRefusedAndChangesNothing) {
  struct TCase {
    const char* Name;
    std::vector<Extended> X, Y;
    std::function<void(QDialog&)> Choose;
    std::string Message;  // the box's text, or its beginning when it ends with "*"
  };
  // Both helpers return a function that puts the dialog into a bad state. They keep the pointer to
  // the text by value, which is fine for string literals because they live as long as the program.
  const auto form = [](const char* button) { return [button](QDialog& d) { Click(d, button); }; };
  const auto typed = [](const char* text) {
    return [text](QDialog& d) {
      Click(d, "UserB");
      TypeEquation(d, text);
    };
  };
  // Taken from the message table, so the three cases that share it follow its wording.
  const std::string negative = MessageTextOf(msg::AttemptsRaiseNegativeNumber);
  // Typed equations use P and T because PlotOf's titles give those names. The singular case has x
  // = 0 at every point, which leaves nothing to determine a slope from.
  const std::vector<TCase> cases = {
      {"fewer points than coefficients",
       {1, 2, 3},
       {1, 4, 9},
       [](QDialog& d) {
         // From order 1 two clicks give 3, hence four coefficients for three points.
         Click(d, "SpinDIGUp");
         Click(d, "SpinDIGUp");
       },
       "A mininum of 4 data points are required."},
      {"zero y for the exponential form", {1, 2, 3}, {1, 0, 2}, form("ExpoB"), negative},
      {"negative y for the power form", {1, 2, 3}, {1, -1, 2}, form("PowerB"), negative},
      {"zero x for the logarithmic form", {0, 2, 3}, {1, 1, 2}, form("LogB"), negative},
      {"singular normal matrix", {0, 0, 0}, {1, 2, 3}, form("ExpoB"), "Singularity encountered."},
      {"user equation without coefficients", {1, 2, 3}, {1, 4, 9}, typed("P = 2*T"),
       "There are no parameters in this equation.  Parameter names must be a0, a1, ... a9."},
      {"user equation with an unknown name", {1, 2, 3}, {1, 4, 9}, typed("P = a0*Q"), "Unrecognized variable: Q"},
      {"user equation without X", {1, 2, 3}, {1, 4, 9}, typed("P = a0"),
       "Equation does not use independent variable T."},
      {"user equation with a syntax error", {1, 2, 3}, {1, 4, 9}, typed("P = a0*(T"), "*"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ShowPlot(PlotOf(c.X, c.Y));
    const TPlotRecord before = PlotList[0];
    headless_->boxes.clear();
    // A marker text, with copying switched on: if a refused fit copied anything, the marker would
    // be gone.
    headless_->clipboard = "kept";
    CurveFitCopyEquation = true;
    steps_.push_back([&](QDialog& d) {
      c.Choose(d);
      Click(d, "OKBtn");
      EXPECT_EQ(Child<QPushButton>(d, "OKBtn")->text(), "Fit");
      EXPECT_FALSE(Child<QPushButton>(d, "StatsBtn")->isEnabled());
      Click(d, "CancelBtn");
      return static_cast<int>(QDialog::Rejected);
    });
    registry_.Trigger("Plots.CurveFit");
    EXPECT_TRUE(steps_.empty());
    // A step left over from a failed case would otherwise run on the dialog of the next one.
    steps_.clear();
    ASSERT_EQ(headless_->boxes.size(), 1u);
    // A lone "*" asks only that one box came up and leaves its wording open.
    if (c.Message != "*") {
      EXPECT_EQ(headless_->boxes[0].text, c.Message);
    }
    EXPECT_EQ(PlotList[0], before);
    EXPECT_EQ(headless_->clipboard, "kept");
  }
}

TEST_F(FitDialogsTest, NoPlotOrNoTableIsReported) {
  // No steps are queued, so a dialog opened by either command would fail through the runner; each
  // must answer with a message box instead.
  PlotList.clear();
  registry_.Trigger("Plots.CurveFit");
  registry_.Trigger("Tables.LinearRegression");
  ASSERT_EQ(headless_->boxes.size(), 2u);
  EXPECT_NE(headless_->boxes[0].text.find("no plot"), std::string::npos);
  EXPECT_NE(headless_->boxes[1].text.find("no table"), std::string::npos);
}

TEST_F(FitDialogsTest, NamesWriteTheHintOfATypedEquation) {
  ShowPlot(PlotOf({1, 2, 3}, {1, 4, 9}));
  steps_.push_back([](QDialog& d) {
    Click(d, "UserB");
    QLineEdit* x = Child<QLineEdit>(d, "XName");
    // Selecting first makes the typed name replace T instead of extending it; the hint must then
    // follow with f(time) while P stays.
    x->selectAll();
    QTest::keyClicks(x, "time");
    EXPECT_EQ(Child<QPlainTextEdit>(d, "UserEqn")->toPlainText().toStdString(),
              "Enter your equation here in the form P = f(time).   The coefficients which are to be determined "
              "must be represented as a0, a1, a2, ... a6.");
    Click(d, "CancelBtn");
    return static_cast<int>(QDialog::Rejected);
  });
  registry_.Trigger("Plots.CurveFit");
  EXPECT_TRUE(steps_.empty());
}

// ---- Linear Regression ----

// The 50-run table of the fixture as a Lookup table with columns named c1 .. c5.
void FillReferenceTable() {
  const TReference& r = Reference();
  TTableForm* form = NewTable(TableLookup, r.Rows, r.Columns);
  // Leaves only this helper when the table could not be made.
  ASSERT_NE(form, nullptr);
  int col = 1;
  // The columns form a linked list whose links own the next column, so the walk uses plain
  // pointers.
  for (TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get(), ++col) c->Header = "c" + std::to_string(col);
  for (int row = 1; row <= r.Rows; ++row)
    for (int c = 1; c <= r.Columns; ++c)
      form->SetmyCell(form->CurrentTable, 0, r.Runs[(row - 1) * r.Columns + (c - 1)], row, c, CellModeAny);
}

// The items are drawn in the list's viewport and their rectangles are in its coordinates, so the
// click has to go there and not to the list widget itself.
void ClickItem(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

TEST_F(FitDialogsTest, RegressionMatchesTheReferenceAndCopiesItsEquation) {
  FillReferenceTable();
  const TReference& r = Reference();
  ASSERT_FALSE(r.Regressions.empty()) << "fixture missing";
  for (const auto& f : r.Regressions) {
    // A REG line holds the dependent column, the order, the cross-term flag, the number k of
    // independent columns, those columns, the number n of coefficients, then n coefficients and n
    // standard errors. With k = 2 the columns are fields 5 and 6, n is field 7, the coefficients
    // start at field 8 and the errors at 8 + n.
    const int dependent = std::stoi(f[1]), order = std::stoi(f[2]), k = std::stoi(f[4]);
    const bool cross = f[3] == "1";
    std::vector<int> columns;
    for (int i = 0; i < k; ++i) columns.push_back(std::stoi(f[5 + i]));
    const int n = std::stoi(f[5 + k]);
    SCOPED_TRACE(f[2] + " " + f[3] + " " + f[4]);
    // Declared outside the step because they are compared after the dialog has closed.
    std::string form, fitted;
    steps_.push_back([&](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), "Linear Regression");
      EXPECT_EQ(Child<QComboBox>(d, "WhichTableBox")->currentText(), "Lookup Table");
      EXPECT_EQ(Child<QComboBox>(d, "TableIDBox")->currentText().toStdString(),
                TableLists[TableLookup]->front()->Title);
      // Column numbers in the fixture count from 0 like the list rows, so 0 is c1.
      ClickItem(Child<QListWidget>(d, "ListBox1"), dependent);
      for (int c : columns) ClickItem(Child<QListWidget>(d, "ListBox2"), c);
      // The order starts at 2: down to 1, or stay.
      for (int o = 2; o > order; --o) Click(d, "SpinDIGDown");
      for (int o = 2; o < order; ++o) Click(d, "SpinDIGUp");
      if (cross) Click(d, "CrossTermsBox");
      // The step receives a plain QDialog; the cast gives access to the regression behind it,
      // where values can be read unrounded.
      auto* dialog = dynamic_cast<TLinearRegressionDlg*>(&d);
      form = dialog->EquationText();
      // HighestTerm is an index from 0, so one more is the number of terms; it is already right
      // before the fit.
      EXPECT_EQ(dialog->Regression().HighestTerm() + 1, n);
      Click(d, "OKBtn");
      EXPECT_EQ(Child<QPushButton>(d, "OKBtn")->text(), "Copy");
      EXPECT_EQ(Child<QPushButton>(d, "Cancel")->text(), "Done");
      for (int i = 0; i < n; ++i) {
        const Extended expected = Number(f[6 + k + i]);
        // A relative limit: one part in 10^9 for the coefficients, and below one part in 10^7 for
        // their errors.
        EXPECT_LE(std::fabs(dialog->Regression().Coefficient(i) - expected), 1.0E-9L * std::fabs(expected)) << "a" << i;
      }
      fitted = dialog->EquationText();
      // The standard errors divide the residuals' sum of squares by the rows less the coefficients fitted;
      // the statistics show every value and error whole.
      for (int i = 0; i < n; ++i) {
        const Extended expected = Number(f[6 + k + n + i]);
        EXPECT_LE(std::fabs(dialog->Regression().StdError(i) - expected), 1.0E-7L * expected) << "error of a" << i;
      }
      steps_.push_back([&](QDialog& s) {
        QTableWidget* grid = Child<QTableWidget>(s, "Grid");
        EXPECT_EQ(grid->rowCount(), n);
        shell::ExpectGridShownWhole(s, *grid, "Linear Regression Coefficients");
        Click(s, "OKBtn");
        return static_cast<int>(QDialog::Accepted);
      });
      Click(d, "StatsBtn");
      Click(d, "OKBtn");  // Copy
      Click(d, "Cancel");
      return static_cast<int>(QDialog::Rejected);
    });
    registry_.Trigger("Tables.LinearRegression");
    EXPECT_TRUE(steps_.empty());
    // What is copied is the equation with its fitted numbers, not the form with a0, a1 and so on.
    EXPECT_EQ(headless_->clipboard, fitted);
    if (order == 1 && k == 2) {
      EXPECT_EQ(form, "c1=a0+a1*c2+a2*c3");
    }
    // Two columns at order 2 give a constant, two powers of each column and one cross product, so
    // six terms a0 to a5.
    if (order == 2 && cross && k == 2) {
      EXPECT_EQ(form, "c1=a0+a1*c2+a2*c2^2+a3*c4+a4*c4^2+a5*c2*c4");
    }
  }
}

TEST_F(FitDialogsTest, ExcludedTermsStatisticsAndRefusals) {
  FillReferenceTable();
  // Kept for the refusal cases below, which spoil cells of this same table.
  TTableForm* table = TableForm(TableLookup);
  steps_.push_back([&](QDialog& d) {
    auto* dialog = dynamic_cast<TLinearRegressionDlg*>(&d);
    ClickItem(Child<QListWidget>(d, "ListBox1"), 0);
    ClickItem(Child<QListWidget>(d, "ListBox2"), 1);
    Click(d, "SpinDIGDown");
    EXPECT_EQ(dialog->EquationText(), "c1=a0+a1*c2");
    // A click on the term a0 picks it; Exclude crosses it out and the fit goes through the origin.
    auto* picture = Child<TRegressionPicture>(d, "Image");
    EXPECT_EQ(picture->TermRects().size(), 2u);
    // The lines below index the rectangles, so the step gives up here if they are not there.
    if (picture->TermRects().size() != 2u) return static_cast<int>(QDialog::Rejected);
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->TermRects()[0].center());
    EXPECT_EQ(Child<QPushButton>(d, "ExcludeBtn")->text(), "Exclude");
    Click(d, "ExcludeBtn");
    EXPECT_TRUE(dialog->Regression().Terms()[0].Excluded);
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->TermRects()[0].center());
    EXPECT_EQ(Child<QPushButton>(d, "ExcludeBtn")->text(), "Include");
    // This click affects only which term is picked; a0 stays excluded, as its zero coefficient
    // after the fit shows.
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->TermRects()[0].center());
    Click(d, "OKBtn");
    EXPECT_TRUE(dialog->Fitted());
    EXPECT_EQ(dialog->Regression().Coefficient(0), 0);
    // Without a0 the equation starts with the sign of the next term.
    EXPECT_EQ(dialog->EquationText().rfind("c1=+", 0), 0u) << dialog->EquationText();
    steps_.push_back([](QDialog& s) {
      EXPECT_EQ(s.windowTitle(), "Linear Regression Coefficients");
      QTableWidget* grid = Child<QTableWidget>(s, "Grid");
      EXPECT_EQ(grid->rowCount(), 2);
      // An excluded term keeps its row, with asterisks in place of both value and error.
      EXPECT_EQ(grid->item(0, 0)->text(), "  *****");
      EXPECT_EQ(grid->item(0, 1)->text(), "  *****");
      EXPECT_EQ(Child<QLabel>(s, "NoPts")->text(), "No. points = 50");
      Child<QCheckBox>(s, "Clipbox")->setChecked(true);
      Click(s, "OKBtn");
      return static_cast<int>(QDialog::Accepted);
    });
    Click(d, "StatsBtn");
    Click(d, "Cancel");
    return static_cast<int>(QDialog::Rejected);
  });
  registry_.Trigger("Tables.LinearRegression");
  EXPECT_TRUE(steps_.empty());
  // Seven characters, a tab and seven more make 15; here the leading blanks of the cells are part
  // of the copy.
  EXPECT_EQ(headless_->clipboard.substr(0, 15), "  *****\t  *****");

  // Refusals: each shows its message and leaves the dialog in its form state with the table unchanged.
  struct TCase {
    const char* Name;
    std::function<void(QDialog&)> Set;
    std::string Message;
  };
  // The cases share one table, so their order matters: the cell emptied in row 5, column 3 is
  // filled again by the next case, which writes 0 to that column in all 50 rows. A column of zeros
  // is what makes the matrix singular.
  const std::vector<TCase> cases = {
      {"fewer rows than coefficients",
       [](QDialog& d) {
         Child<QSpinBox>(d, "SpinFirst")->setValue(1);
         Child<QSpinBox>(d, "SpinLast")->setValue(2);
       },
       "You can not fit 3 coefficients to 2 data points."},
      {"missing data", [table](QDialog&) { table->SetmyCell(table->CurrentTable, 0, NoValue, 5, 3, CellModeAny); },
       "Missing data in row 5, column 3"},
      {"singular normal matrix",
       [table](QDialog&) {
         for (int row = 1; row <= 50; ++row) table->SetmyCell(table->CurrentTable, 0, 0, row, 3, CellModeAny);
       },
       "Singularity encountered."},
      {"too many terms",
       [](QDialog& d) {
         for (int c = 2; c < 5; ++c) ClickItem(Child<QListWidget>(d, "ListBox2"), c);
         for (int i = 0; i < 4; ++i) Click(d, "SpinDIGUp");
         Click(d, "CrossTermsBox");
       },
       "This equation form has exceeded the limit of 40 coefficients."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    headless_->boxes.clear();
    headless_->clipboard = "kept";
    // The case's own change comes first, then the picks common to all: c1 against the items for c2
    // and c3. At order 1 that form has the three coefficients named in the first message.
    steps_.push_back([&](QDialog& d) {
      c.Set(d);
      ClickItem(Child<QListWidget>(d, "ListBox1"), 0);
      ClickItem(Child<QListWidget>(d, "ListBox2"), 1);
      ClickItem(Child<QListWidget>(d, "ListBox2"), 2);
      Click(d, "SpinDIGDown");
      // The number of terms grows with the order when cross terms are on, so this case raises it
      // again after the common click down.
      if (std::string(c.Name) == "too many terms") {
        for (int i = 0; i < 5; ++i) Click(d, "SpinDIGUp");
      }
      Click(d, "OKBtn");
      EXPECT_EQ(Child<QPushButton>(d, "OKBtn")->text(), "Fit");
      EXPECT_FALSE(Child<QPushButton>(d, "StatsBtn")->isEnabled());
      Click(d, "Cancel");
      return static_cast<int>(QDialog::Rejected);
    });
    registry_.Trigger("Tables.LinearRegression");
    EXPECT_TRUE(steps_.empty());
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(headless_->boxes[0].text, c.Message);
    EXPECT_EQ(headless_->clipboard, "kept");
  }
}

}  // namespace
}  // namespace qor::fit_dialogs
