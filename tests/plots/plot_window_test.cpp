// The Plot window driven offscreen with real mouse and key events: selecting and dragging text items,
// moving and resizing the frame, undo and redo, tabs (switching, information, duplicating, deleting),
// the item clipboard between plots, whole-plot pictures, the coordinate readout, double clicks on the
// axes, the problem reset and a screenshot of a plot with two curves, a legend and a text item.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QColorDialog>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "commands/problem_files.h"
#include "core/problem_state.h"
#include "core/neighbours.h"
#include "driver/models/plot_editing.h"
#include "driver/models/plot_painting.h"
#include "driver/models/recording_canvas.h"
#include "driver/models/property_plot_services.h"
#include "core/substance_table.h"
#include "plots/plot_commands.h"
#include "window_kit/painter_canvas.h"
#include "plots/plot_text_dialog.h"
#include "plots/plot_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::plots {
namespace {

TPlotRecord TwoCurvePlot(const std::string& caption) {
  TPlotRecord plot;
  plot.Caption = caption;
  plot.Settings.Frame = TPackedRect{100, 60, 400, 260};
  plot.Settings.WindowWidth = 560;
  plot.Settings.WindowHeight = 400;
  plot.Settings.WhiteWindow = 1;
  plot.Settings.BackColor = 0xFFFFFF;
  for (int k = 0; k < 2; ++k) {
    TPlotCurve c;
    c.CurveNumber = static_cast<std::int16_t>(k + 1);
    c.XMax = 10;
    c.YMax = 100;
    c.XInterval = 2;
    c.YInterval = 20;
    c.Color = static_cast<std::int16_t>(k == 0 ? 2 : 1);  // red, blue
    c.LineCode = 3;
    for (int i = 0; i <= 10; ++i) {
      c.XValues.push_back(i);
      c.YValues.push_back(k == 0 ? i * i : 10 * i);
    }
    c.PointCount = 11;
    plot.Curves.push_back(c);
  }
  TPlotTextItem legend;
  legend.Text = "y = x^2";
  legend.LegendCurve = 1;
  legend.Bounds = TPackedRect{300, 80, 999, 999};
  plot.TextItems.push_back(legend);
  TPlotTextItem note;
  note.Text = "Hello";
  note.Size = 12;
  note.Bounds = TPackedRect{150, 100, 210, 116};
  plot.TextItems.push_back(note);
  TObjectItem box;
  box.Kind = 1;
  box.Bounds = TPackedRect{320, 180, 380, 220};
  plot.ObjectItems.push_back(box);
  return plot;
}

class PlotWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    RegisterPlotCommands(registry_, area_);
    savedNotBuilt_ = TPlotForm::ReportNotBuilt;  // put back in TearDown: the handler points at this fixture
    TPlotForm::ReportNotBuilt = [this](const std::string& what) { notBuilt_.push_back(what); };
    PlotList = {TwoCurvePlot("Plot 1"), TwoCurvePlot("Plot 2"), TwoCurvePlot("Plot 3")};
    form_ = PlotWindow();
    ASSERT_NE(form_, nullptr);
    form_->SyncTabs();
    QApplication::processEvents();
  }
  void TearDown() override {
    TPlotForm::ReportNotBuilt = savedNotBuilt_;
    results::SetModalDialogRunner(nullptr);
    delete area_;
    PlotList.clear();
    QApplication::processEvents();
  }
  TPlotRecord& Plot() { return *form_->Current(); }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(form_, Qt::LeftButton, mods, from);
    QTest::mouseMove(form_, (from + to) / 2);
    QTest::mouseMove(form_, to);
    QTest::mouseRelease(form_, Qt::LeftButton, mods, to);
  }
  platform::HeadlessState* headless_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  TPlotForm* form_ = nullptr;
  std::vector<std::string> notBuilt_;
  std::function<void(const std::string&)> savedNotBuilt_;
};

TEST_F(PlotWindowTest, ClickSelectsAndDragMovesItems) {
  EXPECT_TRUE(form_->Frame()->isVisible());
  EXPECT_EQ(form_->Tabs()->count(), 3);
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(160, 105));
  EXPECT_EQ(Plot().TextItems[1].Selected, 1);
  EXPECT_EQ(Plot().TextItems[0].Selected, 0);
  // the rectangle: a click on it selects it and drops the text item
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(350, 200));
  EXPECT_EQ(Plot().ObjectItems[0].Selected, 1);
  EXPECT_EQ(Plot().TextItems[1].Selected, 0);
  // dragging the text item moves it by the pointer's way
  Drag(QPoint(160, 105), QPoint(190, 135));
  EXPECT_EQ(Plot().TextItems[1].Bounds.Left, 180);
  EXPECT_EQ(Plot().TextItems[1].Bounds.Top, 130);
  // dragging the rectangle's bottom-right handle resizes it
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(350, 200));
  Drag(QPoint(380, 220), QPoint(400, 250));
  EXPECT_EQ(Plot().ObjectItems[0].Bounds, (TPackedRect{320, 180, 400, 250}));
  // the edits went to the record itself, which the problem file writes
  EXPECT_EQ(PlotList[0].TextItems[1].Bounds.Left, 180);
  EXPECT_FALSE(ProblemUnchanged);
}

TEST_F(PlotWindowTest, FrameMovesAndResizes) {
  // a press inside the frame on nothing moves the frame with every item
  Drag(QPoint(250, 220), QPoint(270, 250));
  EXPECT_EQ(Plot().Settings.Frame, (TPackedRect{120, 90, 420, 290}));
  EXPECT_EQ(Plot().TextItems[1].Bounds.Left, 170);
  // a move of one pixel down only is ignored
  Drag(QPoint(250, 220), QPoint(250, 221));
  EXPECT_EQ(Plot().Settings.Frame, (TPackedRect{120, 90, 420, 290}));
  // the frame cannot go nearer than 50 pixels to the left edge
  Drag(QPoint(250, 220), QPoint(100, 220));
  EXPECT_EQ(Plot().Settings.Frame.Left, 50);
  // the corner handle resizes: width and height doubled, fonts doubled, symbols capped
  const TIntRect f = FrameOf(Plot());
  Drag(QPoint(f.Right, f.Bottom), QPoint(f.Left + 2 * (f.Right - f.Left), f.Top + 2 * (f.Bottom - f.Top)));
  const TIntRect g = FrameOf(Plot());
  EXPECT_EQ(g.Right - g.Left, 600);
  EXPECT_EQ(g.Bottom - g.Top, 400);
  EXPECT_EQ(Plot().TextItems[1].Size, 24);
  EXPECT_EQ(Plot().Curves[0].SymbolSize, 12);
}

TEST_F(PlotWindowTest, UndoAndRedoOfFiveEditsRestoreTheModel) {
  std::vector<TPlotRecord> states{Plot()};
  const auto clean = [](TPlotRecord p) {
    UnselectAll(p);
    return p;
  };
  Drag(QPoint(160, 105), QPoint(190, 135));  // 1 text drag
  states.push_back(Plot());
  Drag(QPoint(250, 220), QPoint(270, 240));  // 2 frame move
  states.push_back(Plot());
  const TIntRect f = FrameOf(Plot());
  Drag(QPoint(f.Right, f.Bottom), QPoint(f.Right + 60, f.Bottom + 40));  // 3 resize
  states.push_back(Plot());
  form_->AddTextItem("New text");  // 4 new text item
  states.push_back(Plot());
  QTest::keyClick(form_, Qt::Key_Delete);  // 5 the new item deleted again
  states.push_back(Plot());
  ASSERT_EQ(form_->Undo().count(), 5);
  for (int k = 4; k >= 0; --k) {
    QTest::keyClick(form_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(clean(Plot()), clean(states[static_cast<std::size_t>(k)])) << "undo to state " << k;
  }
  for (int k = 1; k <= 5; ++k) {
    form_->Undo().redo();
    EXPECT_EQ(clean(Plot()), clean(states[static_cast<std::size_t>(k)])) << "redo to state " << k;
  }
}

// A plot's name is shown on its tab as typed: an "&" is written "&&" (one "&" alone would mark a
// shortcut letter and vanish from the tab).
TEST_F(PlotWindowTest, ATabShowsAnAmpersandOfItsName) {
  QTabBar* tabs = form_->Tabs();
  results::SetModalDialogRunner([](QDialog& d) {
    d.findChild<QLineEdit*>("TitleEdit")->setText("p & v");
    return 1;
  });
  QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(0).center());
  EXPECT_EQ(PlotList[0].Caption, "p & v");
  EXPECT_EQ(tabs->tabText(0), "p && v");
  form_->DuplicatePlot(1);
  EXPECT_EQ(tabs->tabText(tabs->count() - 1), QString::fromLatin1(PlotList.back().Caption.c_str()).replace("&", "&&"));
}

TEST_F(PlotWindowTest, TabsSwitchDuplicateInformationAndDelete) {
  QTabBar* tabs = form_->Tabs();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
  EXPECT_EQ(form_->PlotNumber(), 3);
  EXPECT_EQ(CurrentPlotNumber, 3);
  EXPECT_EQ(form_->Frame()->windowTitle(), "Plot 3");

  form_->DuplicatePlot(1);
  ASSERT_EQ(PlotList.size(), 4u);
  EXPECT_EQ(tabs->count(), 4);
  EXPECT_EQ(form_->PlotNumber(), 4);
  EXPECT_EQ(PlotList[3].Caption, "Copy of Plot 1");
  EXPECT_EQ(PlotList[3].TextItems, PlotList[0].TextItems);

  // the tab information dialog: retitle and move plot 2 to position 1
  results::SetModalDialogRunner([](QDialog& d) {
    d.findChild<QLineEdit*>("TitleEdit")->setText("Pressure");
    d.findChild<QPlainTextEdit*>("DescriptionEdit")->setPlainText("p against v");
    d.findChild<QSpinBox*>("SpinPos")->setValue(1);
    return 1;
  });
  QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(PlotList[0].Caption, "Pressure");
  EXPECT_EQ(PlotList[0].Settings.Description, "p against v");
  EXPECT_EQ(tabs->tabText(0), "Pressure");
  EXPECT_EQ(tabs->tabText(1), "Plot 1");
  // Delete in the dialog: plot 3 of 4 goes, the first tab becomes current
  results::SetModalDialogRunner([](QDialog&) { return 6; });
  QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(2).center());
  EXPECT_EQ(PlotList.size(), 3u);
  EXPECT_EQ(tabs->count(), 3);
  EXPECT_EQ(form_->PlotNumber(), 1);
  // disposing of the last plots hides the window
  form_->DisposePlot(1);
  form_->DisposePlot(1);
  EXPECT_TRUE(form_->Frame()->isVisible());
  form_->DisposePlot(1);
  EXPECT_TRUE(PlotList.empty());
  EXPECT_FALSE(form_->Frame()->isVisible());
  form_->DisposePlot(1);  // out of range: nothing
}

// The share of a tab's pixels (inside its rectangle, away from its caption) that have the colour.
double TabShareOf(QTabBar* tabs, int index, const QColor& colour) {
  const QImage picture = tabs->grab().toImage();
  const QRect r = tabs->tabRect(index).adjusted(3, 3, -3, -3);
  int hits = 0, all = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x, ++all)
      if (picture.pixelColor(x * picture.width() / tabs->width(), y * picture.height() / tabs->height()).rgb() == colour.rgb()) ++hits;
  return all == 0 ? 0 : static_cast<double>(hits) / all;
}

// The plot's Tab Information: the tab colour is the plot's background colour (its box, the title's
// background and the tab itself) and the print-description flag, as the table form has them; Cancel in
// the colour dialog keeps the colour; a copy of the plot keeps it; the problem file keeps it, so the
// tab and the dialog show it again after the file is read back.
TEST_F(PlotWindowTest, TabInformationSetsTheTabColourAndThePrintFlag) {
  QTabBar* tabs = form_->Tabs();
  struct TCase {
    QColor chosen;
    bool acceptColour;
    bool print;
  };
  const auto shownOf = [](std::uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); };
  const QColor red(255, 0, 0), teal(0, 128, 128);
  for (const TCase& c : {TCase{red, true, true}, TCase{teal, false, false}, TCase{teal, true, false}}) {
    const std::uint32_t before = PlotList[1].Settings.BackColor;
    results::SetModalDialogRunner([&](QDialog& d) {
      if (auto* colours = qobject_cast<QColorDialog*>(&d)) {
        colours->setCurrentColor(c.chosen);
        return static_cast<int>(c.acceptColour ? QDialog::Accepted : QDialog::Rejected);
      }
      EXPECT_EQ(d.windowTitle(), "Information for Plot 2");
      auto* print = d.findChild<QCheckBox*>("doPrintCB");
      auto* box = d.findChild<QPushButton*>("FillColorBox");
      auto* save = d.findChild<QPushButton*>("SaveBtn");
      EXPECT_TRUE(print != nullptr && box != nullptr && save != nullptr);
      if (print == nullptr || box == nullptr || save == nullptr) return 2;
      EXPECT_EQ(print->text(), "Print Description when printing plot");
      d.show();
      EXPECT_TRUE(save->isVisible());
      d.hide();
      box->click();
      const QColor title = d.findChild<QLineEdit*>("TitleEdit")->palette().color(QPalette::Base);
      EXPECT_EQ(title.rgb(), c.acceptColour ? c.chosen.rgb() : shownOf(before).rgb());
      print->setChecked(c.print);
      return 1;
    });
    QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(1).center());
    const std::uint32_t want =
        c.acceptColour ? static_cast<std::uint32_t>(c.chosen.red() | c.chosen.green() << 8 | c.chosen.blue() << 16) : before;
    EXPECT_EQ(PlotList[1].Settings.BackColor, want);
    EXPECT_EQ(PlotList[1].Settings.PrintDescription, c.print ? 1 : 0);
    EXPECT_GT(TabShareOf(tabs, 1, shownOf(want)), 0.5) << shownOf(want).name().toStdString();
    EXPECT_LT(TabShareOf(tabs, 0, shownOf(want)), 0.1);
  }
  form_->DuplicatePlot(2);
  EXPECT_EQ(PlotList.back().Settings.BackColor, PlotList[1].Settings.BackColor);

  // saved with the problem and read back: the tab is filled with it and the dialog shows it
  const std::uint32_t kept = PlotList[1].Settings.BackColor;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qor_plot_tab_colour_" + std::to_string(getpid()) + ".qor")).string();
  ASSERT_TRUE(commands::SaveProblemAs(path, false, false));
  form_->DisposeAll();
  ASSERT_TRUE(commands::ReadProblem(path, *CurrentNeighbours().Editor));
  std::filesystem::remove(path);
  QApplication::processEvents();
  ASSERT_EQ(PlotList.size(), 4u);
  EXPECT_EQ(PlotList[1].Settings.BackColor, kept);
  tabs = form_->Tabs();
  EXPECT_GT(TabShareOf(tabs, 1, shownOf(kept)), 0.5);
  EXPECT_LT(TabShareOf(tabs, 0, shownOf(kept)), 0.1);
  QColor shownInDialog;
  results::SetModalDialogRunner([&](QDialog& d) {
    if (auto* title = d.findChild<QLineEdit*>("TitleEdit")) shownInDialog = title->palette().color(QPalette::Base);
    return 2;
  });
  QTest::mouseClick(tabs, Qt::RightButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(shownInDialog.rgb(), shownOf(kept).rgb());
  EXPECT_EQ(PlotList[1].Settings.BackColor, kept);
}

TEST_F(PlotWindowTest, ItemClipboardBetweenPlots) {
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(160, 105));
  QTest::mouseClick(form_, Qt::LeftButton, Qt::ShiftModifier, QPoint(350, 200));
  QTest::keyClick(form_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "Hello\n");
  form_->SelectPlot(2);
  QTest::keyClick(form_, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(PlotList[1].TextItems.size(), 3u);
  EXPECT_EQ(PlotList[1].TextItems[2].Bounds.Left, PlotList[0].TextItems[1].Bounds.Left + 10);
  EXPECT_EQ(PlotList[1].TextItems[2].Bounds.Top, 110);
  EXPECT_EQ(PlotList[1].TextItems[2].Text, "Hello");
  EXPECT_EQ(PlotList[1].ObjectItems.size(), 1u);  // text items go first; objects are copied alone

  // objects: a locked rectangle is cut and pasted unlocked, 10 pixels down and right
  form_->SelectPlot(1);
  PlotList[0].ObjectItems[0].Locked = 1;
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(20, 380));  // clears the selection
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(350, 200));
  QTest::keyClick(form_, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(PlotList[0].ObjectItems.empty());
  form_->SelectPlot(3);
  QTest::keyClick(form_, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(PlotList[2].ObjectItems.size(), 2u);
  EXPECT_EQ(PlotList[2].ObjectItems[1].Bounds, (TPackedRect{330, 190, 390, 230}));
  EXPECT_EQ(PlotList[2].ObjectItems[1].Locked, 0);

  // plain text of another program is not taken for plot items: nothing is pasted
  QApplication::clipboard()->setText("other");
  EXPECT_FALSE(TPlotForm::CanPaste());
  const TPlotRecord unchanged = PlotList[2];
  QTest::keyClick(form_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(PlotList[2].TextItems, unchanged.TextItems);
  EXPECT_EQ(PlotList[2].ObjectItems.size(), unchanged.ObjectItems.size());
  EXPECT_TRUE(notBuilt_.empty());
}

TEST_F(PlotWindowTest, APictureOfAnotherProgramPastesAsAPictureObject) {
  // a small picture keeps its size, at (20, 20), selected, drawn from its stream
  QImage small(40, 30, QImage::Format_RGB32);
  small.fill(QColor(0, 200, 0));
  QApplication::clipboard()->setImage(small);
  EXPECT_TRUE(TPlotForm::CanPaste());
  QTest::keyClick(form_, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Plot().ObjectItems.size(), 2u);
  // a copy: the pastes below grow the item list and move its elements
  const TObjectItem picture = Plot().ObjectItems[1];
  EXPECT_EQ(picture.Kind, 3);
  EXPECT_EQ(picture.Selected, 1);
  EXPECT_EQ(picture.Level, form_->PlotNumber());
  EXPECT_EQ(picture.Bounds, (TPackedRect{20, 20, 60, 50}));
  EXPECT_FLOAT_EQ(picture.Scale, 1.0f);
  const QImage stored = QImage::fromData(QByteArray(picture.Picture.data(), static_cast<qsizetype>(picture.Picture.size())));
  EXPECT_EQ(stored.size(), small.size());
  // the clipboard is emptied and the paste can be undone
  EXPECT_FALSE(TPlotForm::CanPaste());
  QTest::keyClick(form_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Plot().ObjectItems.size(), 1u);
  QTest::keyClick(form_, Qt::Key_Y, Qt::ControlModifier);
  ASSERT_EQ(Plot().ObjectItems.size(), 2u);
  // the window draws it: green where the picture lies
  ASSERT_EQ(form_->ScrollY(), 0);
  QImage shown(form_->size(), QImage::Format_RGB32);
  form_->render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);  // without the tab row
  EXPECT_EQ(shown.pixelColor(40, 35), QColor(0, 200, 0));

  // a picture larger than the window is fitted into it, keeping its proportions (Edit > Paste); with
  // Ctrl held (Ctrl+V) it keeps its own size
  QImage large(form_->width() * 2, form_->width(), QImage::Format_RGB32);
  large.fill(Qt::blue);
  QApplication::clipboard()->setImage(large);
  form_->Paste(Qt::NoModifier);  // as Edit > Paste with no key held
  ASSERT_EQ(Plot().ObjectItems.size(), 3u);
  const TPackedRect b = Plot().ObjectItems[2].Bounds;
  EXPECT_LE(b.Right - b.Left, form_->width());
  EXPECT_NEAR(static_cast<double>(b.Right - b.Left) / (b.Bottom - b.Top), 2.0, 0.02);
  QApplication::clipboard()->setImage(large);
  QTest::keyClick(form_, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(Plot().ObjectItems.size(), 4u);
  EXPECT_EQ(Plot().ObjectItems[3].Bounds, (TPackedRect{20, 20, static_cast<std::int16_t>(large.width() + 20),
                                                      static_cast<std::int16_t>(large.height() + 20)}));

  // the recording target is handed the stream; one it cannot read is crossed out on a painter
  TRecordingCanvas recording;
  DrawObjectsAndTextItems(recording, Plot(), TPlotDrawOptions{});
  ASSERT_EQ(recording.Of("picture").size(), 3u);
  EXPECT_EQ(recording.Of("picture")[0].Radius, static_cast<std::int32_t>(picture.Picture.size()));
  QImage canvas(100, 100, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  TPainterCanvas target(painter, {.Aliased = true});
  EXPECT_FALSE(target.Picture(TIntRect{10, 10, 90, 90}, "not a picture"));
  EXPECT_TRUE(target.Picture(TIntRect{10, 10, 90, 90}, picture.Picture));
}

TEST_F(PlotWindowTest, WholePlotPictures) {
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(20, 380));  // nothing selected
  RecordingMacro = false;
  QTest::keyClick(form_, Qt::Key_C, Qt::ControlModifier);
  // the picture goes through the platform's clipboard service (the headless one here)
  EXPECT_NE(headless_->clipboardSvg.find("<svg"), std::string::npos);
  const QImage image = QImage::fromData(
      QByteArray(headless_->clipboardPng.data(), static_cast<qsizetype>(headless_->clipboardPng.size())), "PNG");
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 400);
  EXPECT_EQ(headless_->clipboardPictureWidth, image.width());
  EXPECT_EQ(headless_->clipboardPictureHeight, image.height());

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qor_plot_pictures_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const char* name : {"plot.png", "plot.SVG", "plot.jpg", "plot.bmp"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    std::string problem;
    EXPECT_TRUE(form_->SavePicture(path, &problem)) << problem;
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    if (std::string(name) != "plot.SVG") {
      EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    }
  }
  std::string problem;
  EXPECT_FALSE(form_->SavePicture((dir / "plot.xyz").string(), &problem));
  EXPECT_NE(problem.find(".xyz"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(PlotWindowTest, ReadoutShowsCoordinatesWhileCtrlShiftHeld) {
  QTest::mouseMove(form_, QPoint(250, 160));
  QTest::keyPress(form_, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(form_->ReadoutShown());
  // frame 100..400 by 60..260 for 0..10 by 0..100: (250, 160) is x 5, y 50
  EXPECT_EQ(form_->Frame()->windowTitle(), "X=5.000   Y=50.00");
  QTest::mouseMove(form_, QPoint(400, 60));
  EXPECT_EQ(form_->Frame()->windowTitle(), "X=10.000   Y=100.00");
  QTest::keyRelease(form_, Qt::Key_Shift, Qt::ControlModifier);
  EXPECT_FALSE(form_->ReadoutShown());
  EXPECT_EQ(form_->Frame()->windowTitle(), "Plot 1");
  EXPECT_EQ(Plot(), PlotList[0]);
}

TEST_F(PlotWindowTest, DoubleClicksNameTheDialogTheyOpen) {
  struct TCase {
    QPoint At;
    const char* Expected;
  };
  const TCase cases[] = {
      {{250, 270}, "The Modify Axis dialog"},
      {{80, 150}, "The Modify Axis dialog"},
      {{250, 200}, "The Modify Plot dialog"},
      {{350, 200}, "The Plot Object Characteristics dialog"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    notBuilt_.clear();
    QTest::mouseDClick(form_, Qt::LeftButton, {}, c.At);
    ASSERT_EQ(notBuilt_.size(), 1u);
    EXPECT_EQ(notBuilt_[0], c.Expected);
  }
  // Ctrl+P in the plot window is left to the program's Print command, which prints plots
  notBuilt_.clear();
  QTest::keyClick(form_, Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(notBuilt_.empty());
}

TEST_F(PlotWindowTest, CommandsAndProblemReset) {
  ASSERT_NE(registry_.Find("Windows.PlotWindows"), nullptr);
  form_->Frame()->close();
  EXPECT_FALSE(form_->Frame()->isVisible());
  EXPECT_EQ(PlotList.size(), 3u);  // closing only hides
  EXPECT_TRUE(registry_.Trigger("Windows.PlotWindows"));
  EXPECT_TRUE(form_->Frame()->isVisible());
  EXPECT_TRUE(registry_.Trigger("Plots.New"));
  ASSERT_EQ(notBuilt_.size(), 1u);
  EXPECT_EQ(notBuilt_[0], "The New Plot dialog");
  EXPECT_EQ(registry_.Find("Plots.Modify")->Menu, "&Plots");

  // New and Open release the plots; the plots read from a file appear once the command is done
  CurrentNeighbours().Plots->DisposeAll();
  EXPECT_TRUE(PlotList.empty());
  EXPECT_EQ(form_->Tabs()->count(), 0);
  EXPECT_FALSE(registry_.Find("Windows.PlotWindows")->Enabled());  // disabled without plots
  PlotList = {TwoCurvePlot("Read A"), TwoCurvePlot("Read B")};
  QApplication::processEvents();
  EXPECT_EQ(form_->Tabs()->count(), 2);
  EXPECT_EQ(form_->Tabs()->tabText(1), "Read B");
  EXPECT_TRUE(form_->Frame()->isVisible());
}

TEST_F(PlotWindowTest, Screenshot) {
  form_->Frame()->resize(560, 400);
  QApplication::processEvents();
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(20, 380));  // nothing selected
  const QImage shot = form_->grab().toImage();
  const std::string path = (std::filesystem::temp_directory_path() / "qor_plot_window.png").string();
  ASSERT_TRUE(shot.save(QString::fromStdString(path)));
  int red = 0, blue = 0;
  for (int y = 60; y <= 260; ++y)
    for (int x = 100; x <= 400; ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
      if (c.blue() > 200 && c.red() < 60 && c.green() < 60) ++blue;
    }
  EXPECT_GT(red, 150) << "the first curve (red) is drawn";
  EXPECT_GT(blue, 150) << "the second curve (blue) is drawn";
  // the text item and the legend put dark pixels into their places
  const auto dark = [&](QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(shot.pixel(x, y)) < 100) ++n;
    return n;
  };
  EXPECT_GT(dark(QRect(150, 100, 60, 16)), 10);
  EXPECT_GT(dark(QRect(300, 78, 100, 20)), 10);
  // a selected item is marked on the screen, not in a picture
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(160, 105));
  const QImage marked = form_->grab().toImage();
  EXPECT_NE(marked, shot);
  int marks = 0;
  for (int x = 140; x < 230; ++x)
    for (int y : {99, 100, 101}) {
      const QColor c = marked.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++marks;
    }
  EXPECT_GT(marks, 10) << "the dotted red mark along the selected item's top";
}

TEST_F(PlotWindowTest, PlotsOfAProblemFileComeBackInTabs) {
  // the window's edits are in the records the problem file writes; opening the file shows them again
  Drag(QPoint(160, 105), QPoint(190, 135));
  const std::vector<TPlotRecord> saved = PlotList;
  const std::string path = (std::filesystem::temp_directory_path() / ("qor_plot_tabs_" + std::to_string(getpid()) + ".qor")).string();
  ASSERT_TRUE(commands::SaveProblemAs(path, false, false));
  form_->DisposeAll();
  EXPECT_FALSE(form_->Frame()->isVisible());
  ASSERT_TRUE(commands::ReadProblem(path, *CurrentNeighbours().Editor));
  QApplication::processEvents();
  ASSERT_EQ(PlotList.size(), 3u);
  EXPECT_EQ(form_->Tabs()->count(), 3);
  EXPECT_TRUE(form_->Frame()->isVisible());
  EXPECT_EQ(PlotList[0].TextItems[1].Bounds.Left, saved[0].TextItems[1].Bounds.Left);
  EXPECT_EQ(PlotList[0].TextItems[1].Bounds.Top, saved[0].TextItems[1].Bounds.Top);
  EXPECT_EQ(PlotList[2].Caption, "Plot 3");
  std::filesystem::remove(path);
}

TEST_F(PlotWindowTest, FormatTextItemDialog) {
  struct TCase {
    const char* Name;
    const char* Size;
    int Orientation;
    int Result;
    std::int16_t ExpectedSize;
    const char* ExpectedText;
  };
  const TCase cases[] = {
      {"size and text changed", "18", 0, QDialog::Accepted, 18, "Bye"},
      {"vertical: line breaks go", "12", 1, QDialog::Accepted, 12, "ByeTwo"},
      {"a size of letters keeps the dialog open", "abc", 0, QDialog::Rejected, 12, "Hello"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PlotList[0].TextItems[1].Bounds = TPackedRect{150, 100, 210, 116};
    PlotList[0].TextItems[1].Text = "Hello";
    PlotList[0].TextItems[1].Size = 12;
    PlotList[0].TextItems[1].Orientation = 0;
    bool stayedOpen = false;
    results::SetModalDialogRunner([&](QDialog& d) {
      d.findChild<QLineEdit*>("TextEdit")->setText(c.Orientation == 1 ? "Bye\\mTwo" : "Bye");
      d.findChild<QLineEdit*>("SizeV")->setText(c.Size);
      d.findChild<QRadioButton*>(c.Orientation == 1 ? "VerticalBox" : "HorizontalBox")->setChecked(true);
      static_cast<TPlotTextDlg&>(d).OKBtnClick();
      stayedOpen = d.result() == 0;
      return stayedOpen ? int(QDialog::Rejected) : d.result();
    });
    const int undoBefore = form_->Undo().count();
    QTest::mouseDClick(form_, Qt::LeftButton, {}, QPoint(160, 105));
    EXPECT_EQ(stayedOpen, c.Result == QDialog::Rejected);
    EXPECT_EQ(PlotList[0].TextItems[1].Size, c.ExpectedSize);
    EXPECT_EQ(PlotList[0].TextItems[1].Text, c.ExpectedText);
    EXPECT_EQ(form_->Undo().count(), undoBefore + (c.Result == QDialog::Accepted ? 1 : 0));
    EXPECT_TRUE(notBuilt_.empty());
  }
  // Delete removes the item, and undo brings it back
  results::SetModalDialogRunner([](QDialog& d) {
    static_cast<TPlotTextDlg&>(d).DeleteBtnClick();
    return d.result();
  });
  QTest::mouseDClick(form_, Qt::LeftButton, {}, QPoint(160, 105));
  ASSERT_EQ(PlotList[0].TextItems.size(), 1u);
  form_->Undo().undo();
  ASSERT_EQ(PlotList[0].TextItems.size(), 2u);
  EXPECT_EQ(PlotList[0].TextItems[1].Text, "Hello");
}

// A property plot made while the window is installed lies below the window's tab row, with room for
// its title between the tab row and the frame: the title is neither pushed into the frame nor cut.
TEST_F(PlotWindowTest, APropertyPlotsTitleShowsBetweenTheTabRowAndTheFrame) {
  TPropertyPlotChoice choice;
  choice.Row = FindSubstanceRow("WATER");
  ASSERT_GT(choice.Row, 0);
  choice.PlotKind = PlotTs;
  choice.FirstOn[0] = true;
  choice.FirstValues[0] = 1000;
  TPropertyPlotResult made = BuildPropertyPlot(choice);
  ASSERT_TRUE(made.Made);
  PlotList.push_back(std::move(made.Plot));
  form_->SyncTabs();
  form_->SelectPlot(static_cast<int>(PlotList.size()));
  QApplication::processEvents();
  const int tabRow = form_->findChild<QTabBar*>()->height();
  EXPECT_EQ(PlotTabRowHeight, tabRow);
  TPlotRecord& plot = Plot();
  TPlotTextItem title = plot.TextItems.back();
  ASSERT_EQ(title.Text, "Water");
  // measured as the window draws it
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  TPainterCanvas target(painter, {.Aliased = true});
  TPlotDrawOptions options;
  options.TabRowBottom = tabRow;
  LayoutText(target, title, false, options);
  EXPECT_GE(title.Bounds.Top, tabRow);
  EXPECT_LE(title.Bounds.Bottom, plot.Settings.Frame.Top);
}

// The tool bar in its place right of the frame would cover the labels of a right-hand scale: it is
// shown right of them, and its kept place stays. Without labels there it stays where it was put.
TEST_F(PlotWindowTest, TheToolBarIsShownClearOfTheScales) {
  QWidget* bar = form_->ToolBar();
  for (const bool rightScale : {false, true}) {
    SCOPED_TRACE(rightScale ? "right-hand scale" : "no right-hand scale");
    TPlotRecord& plot = Plot();
    plot.Curves[1].YAxis = rightScale ? 2 : 1;
    plot.Curves[1].YMax = 100000;
    plot.Curves[1].YInterval = 20000;
    plot.Settings.ToolBarVisible = 1;
    plot.Settings.ToolBarLeft = static_cast<std::int16_t>(plot.Settings.Frame.Right + 20);
    plot.Settings.ToolBarTop = plot.Settings.Frame.Top;
    form_->SelectPlot(1);
    form_->repaint();
    QApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    // where the scales are drawn
    QImage image(600, 400, QImage::Format_RGB32);
    TIntRect scales{};
    {
      QPainter painter(&image);
      TPainterCanvas target(painter, {.Aliased = true});
      TPlotDrawOptions options;
      options.ScalesExtent = &scales;
      DisplayPlot(target, plot, options);
    }
    EXPECT_EQ(scales.Right > plot.Settings.Frame.Right + 20, rightScale);
    EXPECT_FALSE(bar->geometry().intersects(QRect(QPoint(scales.Left, scales.Top), QPoint(scales.Right, scales.Bottom))));
    EXPECT_EQ(bar->x() == plot.Settings.Frame.Right + 20, !rightScale);
    EXPECT_EQ(plot.Settings.ToolBarLeft, plot.Settings.Frame.Right + 20) << "the kept place";
  }
}

// The title of a right-hand scale stands right of its labels: the tool bar in its place right of the
// frame is shown right of the title too, so that the title stays readable.
TEST_F(PlotWindowTest, TheToolBarLeavesTheRightHandAxisTitleVisible) {
  QWidget* bar = form_->ToolBar();
  TPlotRecord& plot = Plot();
  plot.Curves[1].YAxis = 2;
  plot.Curves[1].YMax = 100000;
  plot.Curves[1].YInterval = 20000;
  TPlotTextItem title;
  title.Text = "W [kW]";
  title.TitleOf = 3;
  title.Orientation = 1;
  title.Size = 12;
  plot.TextItems.push_back(title);
  plot.Settings.ToolBarVisible = 1;
  plot.Settings.ToolBarLeft = static_cast<std::int16_t>(plot.Settings.Frame.Right + 20);
  plot.Settings.ToolBarTop = plot.Settings.Frame.Top;
  // the title right of the scale's labels, as the plot set-up places it
  QImage image(600, 400, QImage::Format_RGB32);
  TIntRect scales{};
  {
    QPainter painter(&image);
    TPainterCanvas target(painter, {.Aliased = true});
    TPlotDrawOptions options;
    options.ScalesExtent = &scales;
    DisplayPlot(target, plot, options);
  }
  plot.TextItems.back().Bounds = TPackedRect{static_cast<std::int16_t>(scales.Right + 6), static_cast<std::int16_t>(plot.Settings.Frame.Top + 10), 999, 999};
  form_->SelectPlot(1);
  form_->repaint();
  QApplication::processEvents();
  form_->repaint();
  QApplication::processEvents();
  ASSERT_TRUE(bar->isVisible());
  const TPackedRect& b = plot.TextItems.back().Bounds;
  ASSERT_NE(b.Right, 999);
  EXPECT_FALSE(bar->geometry().intersects(QRect(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom))))
      << "bar at " << bar->x() << ", title " << b.Left << " to " << b.Right;
  EXPECT_EQ(plot.Settings.ToolBarLeft, plot.Settings.Frame.Right + 20) << "the kept place";
}

TEST_F(PlotWindowTest, ToolBarDrawsNewLinesAndBoxes) {
  QWidget* bar = form_->ToolBar();
  ASSERT_TRUE(bar->isVisible());
  for (const char* name : {"TextButton", "lineButton", "BoxButton", "CircleButton", "AlignButton", "CloseToolBar"})
    EXPECT_NE(bar->findChild<QToolButton*>(name), nullptr) << name;
  // A thick red line is the template of the next line; Shift makes a 45-degree line.
  TObjectItem arrow;
  arrow.Kind = 0;
  arrow.LineType = 2;
  arrow.LineColor = 0x0000FF;
  arrow.ArrowType = 1;
  arrow.Bounds = TPackedRect{20, 300, 60, 300};
  Plot().ObjectItems.push_back(arrow);
  const std::size_t before = Plot().ObjectItems.size();
  Plot().TextItems[1].Selected = 1;
  QTest::mouseClick(bar->findChild<QToolButton*>("lineButton"), Qt::LeftButton);
  EXPECT_EQ(SelectedTextCount(Plot()), 0) << "the selection is cleared first";
  Drag(QPoint(100, 100), QPoint(150, 140), Qt::ShiftModifier);
  ASSERT_EQ(Plot().ObjectItems.size(), before + 1);
  const TObjectItem& line = Plot().ObjectItems.back();
  EXPECT_EQ(line.Bounds, (TPackedRect{100, 100, 150, 150}));
  EXPECT_EQ(line.LineColor, 0x0000FFu);
  EXPECT_EQ(line.LineType, 2);
  EXPECT_EQ(line.ArrowType, 1);
  EXPECT_FALSE(bar->findChild<QToolButton*>("lineButton")->isChecked());
  // A horizontal one, then an ellipse and a square rectangle.
  QTest::mouseClick(bar->findChild<QToolButton*>("lineButton"), Qt::LeftButton);
  Drag(QPoint(100, 100), QPoint(180, 130), Qt::ShiftModifier);
  EXPECT_EQ(Plot().ObjectItems.back().Bounds, (TPackedRect{100, 100, 180, 100}));
  QTest::mouseClick(bar->findChild<QToolButton*>("CircleButton"), Qt::LeftButton);
  Drag(QPoint(120, 120), QPoint(170, 150));
  EXPECT_EQ(Plot().ObjectItems.back().Kind, 2);
  EXPECT_EQ(Plot().ObjectItems.back().Bounds, (TPackedRect{120, 120, 170, 150}));
  QTest::mouseClick(bar->findChild<QToolButton*>("BoxButton"), Qt::LeftButton);
  Drag(QPoint(120, 120), QPoint(170, 150), Qt::ShiftModifier);
  EXPECT_EQ(Plot().ObjectItems.back().Kind, 1);
  EXPECT_EQ(Plot().ObjectItems.back().Bounds, (TPackedRect{120, 120, 150, 150}));
  // Esc gives up a new object; each one drawn is one undo step.
  QTest::mouseClick(bar->findChild<QToolButton*>("BoxButton"), Qt::LeftButton);
  QTest::keyClick(form_, Qt::Key_Escape);
  const std::size_t drawn = Plot().ObjectItems.size();
  Drag(QPoint(250, 150), QPoint(260, 160));  // a frame move now, not a box
  EXPECT_EQ(Plot().ObjectItems.size(), drawn);
  form_->Undo().undo();
  form_->Undo().undo();
  EXPECT_EQ(Plot().ObjectItems.size(), drawn - 1);
  // The close button hides the tool bar of this plot only; Show Tool Bar brings it back.
  QTest::mouseClick(bar->findChild<QToolButton*>("CloseToolBar"), Qt::LeftButton);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(Plot().Settings.ToolBarVisible, 0);
  form_->SelectPlot(2);
  EXPECT_TRUE(bar->isVisible());
  form_->SelectPlot(1);
  EXPECT_FALSE(bar->isVisible());
  registry_.Find("Plots.ShowToolBar")->Trigger();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(Plot().Settings.ToolBarVisible, 1);
  EXPECT_TRUE(notBuilt_.empty());
}

TEST_F(PlotWindowTest, AddTextRunsTheDialogInNewTextMode) {
  QToolButton* add = form_->ToolBar()->findChild<QToolButton*>("TextButton");
  const std::size_t items = Plot().TextItems.size();
  // Type, Apply, type, OK: two new items, the second 20 pixels below the first.
  results::SetModalDialogRunner([](QDialog& d) {
    EXPECT_EQ(d.findChild<QPushButton*>("DeleteBtn"), nullptr);
    d.findChild<QLineEdit*>("TextEdit")->setText("First");
    static_cast<TPlotTextDlg&>(d).ApplyBtnClick();
    d.findChild<QLineEdit*>("TextEdit")->setText("Second");
    static_cast<TPlotTextDlg&>(d).OKBtnClick();
    return d.result();
  });
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_EQ(Plot().TextItems.size(), items + 2);
  const TPlotTextItem& first = Plot().TextItems[items];
  const TPlotTextItem& second = Plot().TextItems[items + 1];
  EXPECT_EQ(first.Text, "First");
  EXPECT_EQ(second.Text, "Second");
  EXPECT_EQ(second.Bounds.Top, first.Bounds.Top + 20);
  EXPECT_EQ(first.Visibility, 0);
  EXPECT_EQ(second.Visibility, 0);
  EXPECT_EQ(first.Size, 10) << "two text items before: size 10";
  // Apply then OK without typing keeps only the first.
  results::SetModalDialogRunner([](QDialog& d) {
    d.findChild<QLineEdit*>("TextEdit")->setText("Third");
    static_cast<TPlotTextDlg&>(d).ApplyBtnClick();
    static_cast<TPlotTextDlg&>(d).OKBtnClick();
    return d.result();
  });
  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_EQ(Plot().TextItems.size(), items + 3);
  EXPECT_EQ(Plot().TextItems.back().Text, "Third");
  // Cancel after two Applies removes all three items of the run, and leaves no undo step.
  form_->repaint();  // the items measured first
  const TPlotRecord kept = Plot();
  const int steps = form_->Undo().count();
  results::SetModalDialogRunner([](QDialog& d) {
    d.findChild<QLineEdit*>("TextEdit")->setText("a");
    static_cast<TPlotTextDlg&>(d).ApplyBtnClick();
    d.findChild<QLineEdit*>("TextEdit")->setText("b");
    static_cast<TPlotTextDlg&>(d).ApplyBtnClick();
    d.reject();
    return d.result();
  });
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(Plot(), kept);
  EXPECT_EQ(form_->Undo().count(), steps);
  // With five items the new one copies the last item's look.
  Plot().TextItems.back().Size = 16;
  Plot().TextItems.back().Color = 3;
  results::SetModalDialogRunner([](QDialog& d) {
    static_cast<TPlotTextDlg&>(d).OKBtnClick();
    return d.result();
  });
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(Plot().TextItems.back().Size, 16);
  EXPECT_EQ(Plot().TextItems.back().Color, 3);
}

TEST_F(PlotWindowTest, AlignAndKeysMoveTheSelection) {
  // Click the legend first (the reference), Shift+click the note and the box; align left sides.
  Plot().TextItems[0].Bounds = TPackedRect{300, 80, 350, 92};
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(310, 85));
  QTest::mouseClick(form_, Qt::LeftButton, Qt::ShiftModifier, QPoint(160, 105));
  QTest::mouseClick(form_, Qt::LeftButton, Qt::ShiftModifier, QPoint(350, 200));
  ASSERT_EQ(SelectedTextCount(Plot()), 2);
  ASSERT_EQ(SelectedObjectCount(Plot()), 1);
  bool spacingOffered = false;
  results::SetModalDialogRunner([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Alignment"));
    spacingOffered = d.findChild<QRadioButton*>("AlignH4")->isEnabled();
    d.findChild<QRadioButton*>("AlignH1")->setChecked(true);
    return int(QDialog::Accepted);
  });
  QTest::mouseClick(form_->ToolBar()->findChild<QToolButton*>("AlignButton"), Qt::LeftButton);
  EXPECT_TRUE(spacingOffered) << "three items selected";
  EXPECT_EQ(Plot().TextItems[1].Bounds.Left, 300);
  EXPECT_EQ(Plot().ObjectItems[0].Bounds.Left, 300);
  EXPECT_EQ(SelectedTextCount(Plot()) + SelectedObjectCount(Plot()), 0);
  form_->Undo().undo();
  EXPECT_EQ(Plot().TextItems[1].Bounds.Left, 150);
  EXPECT_EQ(Plot().ObjectItems[0].Bounds.Left, 320);

  // Right moves the selected text items, not a selected object beside them; undo takes it back.
  QTest::mouseClick(form_, Qt::LeftButton, {}, QPoint(160, 105));
  Plot().ObjectItems[0].Selected = 1;
  QTest::keyClick(form_, Qt::Key_Right);
  EXPECT_EQ(Plot().TextItems[1].Bounds.Left, 151);
  EXPECT_EQ(Plot().ObjectItems[0].Bounds.Left, 320);
  form_->Undo().undo();
  EXPECT_EQ(Plot().TextItems[1].Bounds.Left, 150);

  // Ctrl+Right moves the right scale's labels only when the plot has a right scale.
  UnselectAll(Plot());
  QTest::keyClick(form_, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Plot().Settings.LabelOffset[3], 0);
  Plot().Curves[1].YAxis = 2;
  QTest::keyClick(form_, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Plot().Settings.LabelOffset[3], 1);
  form_->SelectPlot(2);
  form_->SelectPlot(1);
  EXPECT_EQ(Plot().Settings.LabelOffset[3], 1);
}

}  // namespace
}  // namespace qor::plots
