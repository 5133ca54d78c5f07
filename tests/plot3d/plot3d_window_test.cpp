// The 3-D view window driven offscreen with real mouse and key events over a surface of
// z = sin(x) cos(y) gridded from 200 scattered points: opening from the Plot window's tabs, the stored
// view and its controls, turning the camera with the mouse, zooming with Up and Down, the preset views,
// the coordinates readout (also of a picked point), the grid planes' value boxes, the limit pop-ups,
// the view kept in the problem file, objects and text items over the picture and their editing (the
// double-click dialogs, dragging, the panel's tools, alignment and help), and a screenshot of the surface.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "files/problem_file.h"
#include "driver/models/plot_editing.h"
#include "driver/models/plot_xyz.h"
#include "commands/settings_changes.h"
#include "core/program_settings.h"
#include "plot3d/plot3d_commands.h"
#include "plot3d/plot3d_window.h"
#include "plot_dialogs/plot_item_dialogs.h"
#include "plots/plot_commands.h"
#include "plots/plot_text_dialog.h"
#include "plots/plot_window.h"
#include "window_kit/modal_dialog.h"

namespace qor::plot3d {

class TPlot3DFormTestAccess {
 public:
  // Makes the next press in the viewer a single click, however soon it comes.
  static void ForgetLastClick(TPlot3DForm& form) { form.lastViewerClick_ = 0; }
};

namespace {

// A surface plot of z = sin(x) cos(y) over -3..3 from 200 scattered points.
TPlotRecord SinCosSurface(const std::string& caption) {
  TPlotRecord plot;
  plot.Caption = caption;
  TPlotCurve first;
  first.Kind = 6;
  first.XMin = -3;
  first.XMax = 3;
  first.YMin = -3;
  first.YMax = 3;
  first.XName = "X";
  first.YName = "Y";
  first.ZName = "Z";
  first.ColorName = "Z";
  plot.Curves = {first};
  plots::TScatteredData data;
  for (int k = 0; k < 200; ++k) {
    const double x = -3 + 6 * std::fmod(k * 0.618034 + 0.1, 1.0), y = -3 + 6 * std::fmod(k * 0.754878 + 0.2, 1.0);
    data.X.push_back(x);
    data.Y.push_back(y);
    data.Z.push_back(std::sin(x) * std::cos(y));
  }
  plots::TXyzBuildRequest request;
  request.ZLow = -1;
  request.ZHigh = 1;
  request.ZStep = 0.2L;
  request.ZMin = -1;
  request.ZMax = 1;
  request.ColorMin = -1;
  request.ColorMax = 1;
  EXPECT_EQ(plots::BuildXyzPlot(plot, data, request).Status, plots::TGridStatus::Done);
  return plot;
}

class Plot3DWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shell::EnsureApplication();
    surface_ = new TPlotRecord(SinCosSurface("Surface"));
  }
  static void TearDownTestSuite() {
    delete surface_;
    surface_ = nullptr;
  }
  void SetUp() override {
    headless_ = shell::StartEngineWithData();
    area_ = new QMdiArea;
    area_->resize(1000, 800);
    area_->show();
    plots::RegisterPlotCommands(registry_, area_);
    RegisterPlot3DCommands(registry_, area_, [this](const QString& page) { helpPages_.push_back(page.toStdString()); });
    savedNotBuilt_ = plots::TPlotForm::ReportNotBuilt;
    plots::TPlotForm::ReportNotBuilt = [this](const std::string& what) { notBuilt_.push_back(what); };
    TPlotRecord flat;
    flat.Caption = "Flat";
    PlotList = {flat, *surface_, *surface_};
    PlotList[2].Caption = "Second";
    ProblemUnchanged = true;
  }
  void TearDown() override {
    plots::TPlotForm::ReportNotBuilt = savedNotBuilt_;
    plots::TPlotForm::Show3DView = nullptr;
    TPlot3DForm::ShowHelp = nullptr;
    results::SetModalDialogRunner(nullptr);
    delete area_;
    PlotList.clear();
    QApplication::processEvents();
  }
  TPlot3DForm* Open(int n) {
    EXPECT_TRUE(plots::TPlotForm::Show3DView(n));
    TPlot3DForm* form = Plot3DWindow();
    QApplication::processEvents();
    form->Viewer()->grab();  // paints the scene
    return form;
  }
  template <typename T>
  T* Child(TPlot3DForm* form, const char* name) {
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  std::string Caption(TPlot3DForm* form) { return form->Frame()->windowTitle().toStdString(); }
  // A mouse move over the viewer with buttons held.
  void Move(QWidget* viewer, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), viewer->mapToGlobal(QPointF(at)), Qt::NoButton, buttons, mods);
    QApplication::sendEvent(viewer, &move);
  }

  static TPlotRecord* surface_;
  platform::HeadlessState* headless_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  std::vector<std::string> notBuilt_;
  std::vector<std::string> helpPages_;
  std::function<void(const std::string&)> savedNotBuilt_;
};
TPlotRecord* Plot3DWindowTest::surface_ = nullptr;

TEST_F(Plot3DWindowTest, ASurfacePlotOpensWithItsStoredViewAndThePlotWindowsTabOpensIt) {
  EXPECT_FALSE(plots::TPlotForm::Show3DView(1));  // a 2-D plot has no 3-D view
  EXPECT_FALSE(plots::TPlotForm::Show3DView(7));
  TPlot3DForm* form = Open(2);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Frame()->isVisible());
  EXPECT_EQ(Caption(form), "Plot 2: Surface");
  EXPECT_EQ(form->Viewer()->size(), QSize(634, 384));
  // the controls show the initial view a new surface stores
  EXPECT_EQ(Child<QSlider>(form, "ResolutionTB")->value(), 50);
  EXPECT_EQ(Child<QSlider>(form, "FocalLengthTB")->value(), 100);
  EXPECT_EQ(Child<QSlider>(form, "ColorBar1")->value(), 500);
  EXPECT_EQ(Child<QCheckBox>(form, "ShowAxesCB")->checkState(), Qt::Checked);
  EXPECT_EQ(Child<QCheckBox>(form, "ColorCB")->checkState(), Qt::Checked);
  EXPECT_FALSE(Child<QCheckBox>(form, "PerspectiveCB")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(form, "LightingCB")->isVisible());
  EXPECT_TRUE(Child<QCheckBox>(form, "XGridCB")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(form, "XValue")->text().toStdString(), "0");
  EXPECT_EQ(form->State().Camera, (std::array<double, 3>{3, 4, 8}));
  EXPECT_FALSE(form->Viewer()->LastScene().Primitives.empty());
  // showing a plot stores nothing new: the problem stays unchanged
  EXPECT_TRUE(ProblemUnchanged);

  // the Plot window opens the view when a surface plot's tab is chosen
  form->Frame()->hide();
  plots::TPlotForm* plots = plots::PlotWindow();
  plots->SyncTabs();
  plots->ShowWindow();
  plots->SelectPlot(1);
  EXPECT_FALSE(form->Frame()->isVisible());
  plots->Tabs()->setCurrentIndex(2);
  QApplication::processEvents();
  EXPECT_TRUE(form->Frame()->isVisible());
  EXPECT_EQ(form->PlotNumber(), 3);
  EXPECT_EQ(Caption(form), "Plot 3: Second");
}

// The viewer comes back at the size the plot keeps (the view its pictures and printouts were drawn
// in, saved with the problem): a view larger than the area (drawn in a maximised window) comes back
// maximised; a plot that keeps no view opens at the default size.
TEST_F(Plot3DWindowTest, TheViewerComesBackAtTheSizeThePlotKeeps) {
  const struct {
    TPackedRect Frame;
    QSize Viewer;
    bool Maximized;
  } cases[] = {{TPackedRect{0, 0, 700, 400}, QSize(700, 400), false},
               {TPackedRect{0, 0, 1600, 800}, QSize(), true},
               {TPackedRect{100, 60, 400, 260}, QSize(634, 384), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Frame.Right);
    if (TPlot3DForm* open = Plot3DWindow(); open != nullptr && open->Frame()->isVisible()) {
      open->Frame()->showNormal();
      open->Frame()->hide();
    }
    PlotList[1].Settings.Frame = c.Frame;
    EXPECT_TRUE(plots::TPlotForm::Show3DView(2));
    TPlot3DForm* form = Plot3DWindow();
    QApplication::processEvents();
    EXPECT_EQ(form->Frame()->isMaximized(), c.Maximized);
    if (!c.Maximized) EXPECT_EQ(form->Viewer()->size(), c.Viewer);
  }
}

// A problem read from a file with a surface plot comes back with its 3-D view shown at the size the plot
// keeps, whatever the view showed before the read (hidden, or open on another size); a view drawn in a
// maximised window comes back maximised.
TEST_F(Plot3DWindowTest, AReadProblemShowsItsSurfacePlotsViewAsSaved) {
  const struct {
    const char* Name;
    TPackedRect Frame;
    bool OpenBefore;
    QSize Viewer;
    bool Maximized;
  } cases[] = {{"kept 700 x 400, view hidden before", TPackedRect{0, 0, 700, 400}, false, QSize(700, 400), false},
               {"kept 520 x 300, view open before", TPackedRect{0, 0, 520, 300}, true, QSize(520, 300), false},
               {"drawn maximised, view hidden before", TPackedRect{0, 0, 1600, 800}, false, QSize(), true},
               {"drawn maximised, view open before", TPackedRect{0, 0, 1600, 800}, true, QSize(), true}};
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qor_plot3d_read_" + std::to_string(getpid()) + ".qor")).string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PlotList = {*surface_, TPlotRecord{}};
    PlotList[1].Caption = "Flat";
    PlotList[0].Settings.Frame = c.Frame;
    ASSERT_TRUE(SaveProblemFile(path, false, false, false));
    TPlot3DForm* form = Plot3DWindow();
    ASSERT_NE(form, nullptr);
    form->Frame()->showNormal();
    form->Frame()->hide();
    plots::PlotWindow()->Frame()->hide();
    if (c.OpenBefore) {
      PlotList[0].Settings.Frame = TPackedRect{0, 0, 300, 200};
      form = Open(1);
      ASSERT_TRUE(form->Frame()->isVisible());
    }
    ASSERT_TRUE(OpenProblemFile(false, path)) << MessageText;
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    form->Viewer()->grab();
    QApplication::processEvents();
    EXPECT_TRUE(plots::PlotWindow()->Frame()->isVisible());
    EXPECT_TRUE(form->Frame()->isVisible());
    EXPECT_EQ(form->PlotNumber(), 1);
    EXPECT_EQ(form->Frame()->isMaximized(), c.Maximized);
    if (!c.Maximized) EXPECT_EQ(form->Viewer()->size(), c.Viewer);
  }
  std::filesystem::remove(path);
}

// A click on the tab already current changes no tab; on a surface plot it still brings up its view. So
// does a click on the Plot window's page of a surface plot, which shows none of the plot's items: they
// are drawn and edited over the 3-D picture, where they stand.
TEST_F(Plot3DWindowTest, ThePlotWindowsCurrentTabAndEmptyPageBringUpTheView) {
  TObjectItem arrow;
  arrow.Kind = 0;
  arrow.LineType = 3;
  arrow.LineColor = 0;  // black
  arrow.Bounds = TPackedRect{60, 80, 260, 180};
  PlotList[1].ObjectItems.push_back(arrow);
  TPlotTextItem note;
  note.Text = "Peak of the surface";
  note.Size = 14;
  note.Bounds = TPackedRect{60, 200, 999, 999};
  PlotList[1].TextItems.push_back(note);
  plots::TPlotForm* plots = plots::PlotWindow();
  plots->SyncTabs();
  plots->ShowWindow();
  plots->SelectPlot(2);
  QApplication::processEvents();
  TPlot3DForm* form = Plot3DWindow();
  ASSERT_TRUE(form->Frame()->isVisible());
  const std::vector<TPlotRecord> before = PlotList;

  // the page is empty: nothing of the plot's items is drawn on it
  plots->Frame()->resize(700, 500);
  QApplication::processEvents();
  // (the page itself, without the tab row and the tool bar over it)
  QImage page(plots->size(), QImage::Format_RGB32);
  plots->render(&page, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  const QColor background = page.pixelColor(page.width() - 5, page.height() - 5);
  int inked = 0;
  for (int y = plots->Tabs()->height() + 2; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixelColor(x, y) != background) ++inked;
  EXPECT_EQ(inked, 0);

  struct TWay {
    const char* Name;
    std::function<void()> Click;
  };
  const TWay ways[] = {
      {"a click on the current tab",
       [&] { QTest::mouseClick(plots->Tabs(), Qt::LeftButton, Qt::NoModifier, plots->Tabs()->tabRect(1).center()); }},
      {"a click on the arrow's place on the page", [&] { QTest::mouseClick(plots, Qt::LeftButton, Qt::NoModifier, QPoint(160, 130)); }},
      {"a right click on the text's place on the page",
       [&] { QTest::mouseClick(plots, Qt::RightButton, Qt::NoModifier, QPoint(80, 210)); }},
      {"a double click on the page", [&] { QTest::mouseDClick(plots, Qt::LeftButton, Qt::NoModifier, QPoint(160, 130)); }},
  };
  int dialogs = 0;
  results::SetModalDialogRunner([&dialogs](QDialog&) {
    ++dialogs;
    return static_cast<int>(QDialog::Rejected);
  });
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    form->Frame()->hide();
    plots->Frame()->raise();
    ASSERT_EQ(plots->Tabs()->currentIndex(), 1);
    way.Click();
    QApplication::processEvents();
    EXPECT_EQ(plots->Tabs()->currentIndex(), 1);
    EXPECT_TRUE(form->Frame()->isVisible());
    EXPECT_EQ(form->PlotNumber(), 2);
    EXPECT_EQ(area_->activeSubWindow(), form->Frame());
    // the items stay as they were: nothing selected, moved or opened from the page
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(PlotList[1].ObjectItems[0].Selected, 0);
    EXPECT_EQ(PlotList[1].TextItems[0].Selected, 0);
    EXPECT_EQ(PlotList[1].ObjectItems[0].Bounds, before[1].ObjectItems[0].Bounds);
  }
  // a 2-D plot's current tab opens no view
  form->Frame()->hide();
  plots->SelectPlot(1);
  QTest::mouseClick(plots->Tabs(), Qt::LeftButton, Qt::NoModifier, plots->Tabs()->tabRect(0).center());
  QApplication::processEvents();
  EXPECT_FALSE(form->Frame()->isVisible());
}

TEST_F(Plot3DWindowTest, TheMouseTurnsTheCameraAndKeysZoom) {
  TPlot3DForm* form = Open(2);
  QWidget* viewer = form->Viewer();
  const double distance = std::sqrt(9 + 16 + 64.0);
  QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  // the first move only takes the place; the next ones turn the camera around the surface
  Move(viewer, QPoint(320, 190), Qt::LeftButton);
  EXPECT_EQ(form->State().Camera, (std::array<double, 3>{3, 4, 8}));
  Move(viewer, QPoint(340, 170), Qt::LeftButton);
  Move(viewer, QPoint(360, 150), Qt::LeftButton);
  QTest::mouseRelease(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(360, 150));
  const auto camera = form->State().Camera;
  EXPECT_NE(camera, (std::array<double, 3>{3, 4, 8}));
  EXPECT_NEAR(std::hypot(camera[0], camera[1], camera[2]), distance, 1E-9);
  EXPECT_GT(camera[1], 4);  // the pointer went up: the camera rises
  // the camera is stored with the plot; turning changes no problem data
  EXPECT_EQ(static_cast<double>(PlotList[1].Curves[0].XValues[5]), camera[0]);
  EXPECT_TRUE(ProblemUnchanged);
  // with Ctrl or Shift held, or only the right button, a move does not turn
  Move(viewer, QPoint(100, 100), Qt::LeftButton, Qt::ControlModifier);
  Move(viewer, QPoint(50, 50), Qt::RightButton);
  EXPECT_EQ(form->State().Camera, camera);

  // preset views
  QTest::mouseClick(Child<QPushButton>(form, "TopBtn"), Qt::LeftButton);
  EXPECT_EQ(form->State().Camera, plots::PresetCamera(plots::TPresetView::Top));
  QTest::mouseClick(Child<QPushButton>(form, "FrontBtn"), Qt::LeftButton);
  EXPECT_EQ(form->State().Camera, plots::PresetCamera(plots::TPresetView::Front));
  EXPECT_TRUE(ProblemUnchanged);

  // the orthogonal view (as it starts): Up and Down zoom too, by tenths of its focal length of 10
  ASSERT_FALSE(form->State().Perspective);
  const double start = std::nearbyint(form->State().FocalLength * 10) / 10;
  viewer->setFocus();
  QTest::keyClick(viewer, Qt::Key_Up);
  const double in = form->State().FocalLength;
  EXPECT_GT(in, start * 1.04);
  EXPECT_LT(in, start * 1.06);
  QTest::keyClick(viewer, Qt::Key_Down);
  QTest::keyClick(viewer, Qt::Key_Down);
  EXPECT_LT(form->State().FocalLength, start * 0.97);
  QTest::keyClick(viewer, Qt::Key_Up);
  EXPECT_NEAR(form->State().FocalLength, start, 0.051);

  // perspective: the focal length is the bar's position; Up and Down zoom by 105/100
  QTest::mouseClick(Child<QCheckBox>(form, "PerspectiveCB"), Qt::LeftButton);
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_EQ(form->State().FocalLength, 100);
  viewer->setFocus();
  QTest::keyClick(viewer, Qt::Key_Up);
  EXPECT_EQ(form->State().FocalLength, 105);
  QTest::keyClick(viewer, Qt::Key_Down);
  EXPECT_EQ(form->State().FocalLength, 100);
  QTest::mouseClick(Child<QCheckBox>(form, "PerspectiveCB"), Qt::LeftButton);
  EXPECT_EQ(form->State().FocalLength, 10);

  // two presses within the double-click time on the bare picture open no dialog and turn nothing
  std::vector<std::string> dialogs;
  results::SetModalDialogRunner([&dialogs](QDialog& dialog) {
    dialogs.push_back(dialog.metaObject()->className());
    return static_cast<int>(QDialog::Rejected);
  });
  notBuilt_.clear();
  QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mouseRelease(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(140, 120));
  QTest::mouseRelease(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(140, 120));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(notBuilt_.empty());
  EXPECT_EQ(form->State().Camera, plots::PresetCamera(plots::TPresetView::Front));
}

TEST_F(Plot3DWindowTest, ThePointerOfTheLastTurnIsKeptWithItsPlot) {
  TPlot3DForm* form = Open(2);
  QWidget* viewer = form->Viewer();
  QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  EXPECT_EQ(PlotList[1].View3DCamera, (std::array<std::int32_t, 2>{300, 200}));
  Move(viewer, QPoint(320, 190), Qt::LeftButton);
  Move(viewer, QPoint(333, 177), Qt::LeftButton);
  QTest::mouseRelease(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(333, 177));
  EXPECT_EQ(PlotList[1].View3DCamera, (std::array<std::int32_t, 2>{333, 177}));
  // another surface plot has its own (none yet); coming back restores and stores it again
  form = Open(3);
  EXPECT_EQ(PlotList[2].View3DCamera, (std::array<std::int32_t, 2>{0, 0}));
  QTest::mouseClick(Child<QPushButton>(form, "SideBtn"), Qt::LeftButton);
  EXPECT_EQ(PlotList[2].View3DCamera, (std::array<std::int32_t, 2>{0, 0}));
  form = Open(2);
  QTest::mouseClick(Child<QPushButton>(form, "TopBtn"), Qt::LeftButton);
  EXPECT_EQ(PlotList[1].View3DCamera, (std::array<std::int32_t, 2>{333, 177}));
  // 2-D plots and copies carry none
  EXPECT_EQ(PlotList[0].View3DCamera, (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_EQ(plots::DuplicatePlot(PlotList[1]).View3DCamera, (std::array<std::int32_t, 2>{0, 0}));
}

TEST_F(Plot3DWindowTest, CtrlShiftShowsTheCoordinatesOfThePlanesOrOfAPickedPoint) {
  TPlot3DForm* form = Open(2);
  QWidget* viewer = form->Viewer();
  viewer->setFocus();
  Child<QSlider>(form, "XGridPosition")->setValue(-500);
  Child<QSlider>(form, "YGridPosition")->setValue(-500);
  QTest::keyPress(viewer, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(form->ReadoutShown());
  const TPlotCurve& c = PlotList[1].Curves[0];
  const double z = -1 + 2 * static_cast<double>(c.XValues[20]);  // the corner node (0, 0)
  EXPECT_EQ(Caption(form), "at X=-3 and Y=-3,   Z=" + FormatNumber(TNumberFormat{StyleAutomatic, 4}, z));
  // releasing Ctrl puts the caption back
  QTest::keyRelease(viewer, Qt::Key_Control, Qt::ShiftModifier);
  EXPECT_FALSE(form->ReadoutShown());
  EXPECT_EQ(Caption(form), "Plot 2: Surface");

  // Ctrl+Shift+click on the surface moves both planes to the picked point and shows it
  QTest::mouseClick(Child<QPushButton>(form, "TopBtn"), Qt::LeftButton);
  form->Viewer()->grab();
  const plots::TProjection p = plots::MakeProjection(form->State(), viewer->width(), viewer->height());
  const double sx = 0.5, sy = -0.3;
  const auto at = plots::Project(p, plots::SceneOf(form->State(), sx, sy, plots::HeightAt(c, sx, sy, 1, 500)->Z));
  ASSERT_TRUE(at.has_value());
  QTest::mouseClick(viewer, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier,
                    QPoint(static_cast<int>(std::lround(at->X)), static_cast<int>(std::lround(at->Y))));
  EXPECT_NEAR(Child<QSlider>(form, "XGridPosition")->value(), 250, 12);
  EXPECT_NEAR(Child<QSlider>(form, "YGridPosition")->value(), -150, 12);
  EXPECT_TRUE(form->ReadoutShown());
  EXPECT_EQ(Caption(form).substr(0, 5), "at X=");
  QTest::keyRelease(viewer, Qt::Key_Shift, Qt::ControlModifier);
  EXPECT_EQ(Caption(form), "Plot 2: Surface");
  // a click beside the surface beeps and moves nothing
  const long beeps = headless_->beeps;
  headless_->clock = LastBeepTime + 5000;  // the beep is rate-limited
  QTest::qWait(QApplication::doubleClickInterval() + 10);
  QTest::mouseClick(viewer, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint(2, 2));
  EXPECT_EQ(headless_->beeps, beeps + 1);
  EXPECT_NEAR(Child<QSlider>(form, "XGridPosition")->value(), 250, 12);
}

// With the keyboard in a value box of the Grid Position group (which keeps its key releases to itself)
// Ctrl+Shift shows the readout as well, and releasing either key puts the caption back.
TEST_F(Plot3DWindowTest, TheReadoutEndsWhenTheKeysAreReleasedInAValueBox) {
  TPlot3DForm* form = Open(2);
  for (const char* box : {"XValue", "YValue", "ZValue"}) {
    for (const Qt::Key released : {Qt::Key_Control, Qt::Key_Shift}) {
      SCOPED_TRACE(std::string(box) + (released == Qt::Key_Control ? " Ctrl" : " Shift"));
      auto* edit = Child<QLineEdit>(form, box);
      edit->setFocus();
      QTest::keyPress(edit, Qt::Key_Control, Qt::ControlModifier);
      QTest::keyPress(edit, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
      ASSERT_TRUE(form->ReadoutShown());
      EXPECT_EQ(Caption(form).substr(0, 5), "at X=");
      QTest::keyRelease(edit, released, released == Qt::Key_Control ? Qt::ShiftModifier : Qt::ControlModifier);
      EXPECT_FALSE(form->ReadoutShown());
      EXPECT_EQ(Caption(form), "Plot 2: Surface");
      QTest::keyRelease(edit, released == Qt::Key_Control ? Qt::Key_Shift : Qt::Key_Control, Qt::NoModifier);
    }
  }
}

TEST_F(Plot3DWindowTest, ValueBoxesMoveThePlanesAndLimitPopupsRestrictTheView) {
  TPlot3DForm* form = Open(2);
  QLineEdit* xValue = Child<QLineEdit>(form, "XValue");
  QSlider* xPosition = Child<QSlider>(form, "XGridPosition");
  xValue->setFocus();
  xValue->selectAll();
  QTest::keyClicks(xValue, "1.5");
  QTest::keyClick(xValue, Qt::Key_Return);
  EXPECT_EQ(xPosition->value(), 250);  // Round((1.5 + 3) / 6 * 1000) - 500
  EXPECT_EQ(xValue->text().toStdString(), "1.5");
  EXPECT_EQ(PlotList[1].Settings.View3DPositions[0], 250);
  EXPECT_FALSE(ProblemUnchanged);
  // letters: a beep, the text selected, the plane stays
  const long beeps = headless_->beeps;
  headless_->clock = LastBeepTime + 5000;  // the beep is rate-limited
  xValue->selectAll();
  QTest::keyClicks(xValue, "abc");
  QTest::keyClick(xValue, Qt::Key_Return);
  EXPECT_EQ(headless_->beeps, beeps + 1);
  EXPECT_EQ(xPosition->value(), 250);
  EXPECT_EQ(xValue->selectedText().toStdString(), "abc");
  // the plane's check box hides the plane and disables its slider and box
  QTest::mouseClick(Child<QCheckBox>(form, "XGridCB"), Qt::LeftButton);
  EXPECT_FALSE(xPosition->isEnabled());
  EXPECT_FALSE(xValue->isEnabled());
  EXPECT_EQ(PlotList[1].Settings.View3DFlags[0], 0);

  // a right click on the x scale bar asks for the scale limits
  std::vector<std::string> captions;
  results::SetModalDialogRunner([&captions](QDialog& dialog) {
    captions.push_back(dialog.windowTitle().toStdString());
    auto* lo = dialog.findChild<QLineEdit*>(QStringLiteral("MinEdit"));
    auto* hi = dialog.findChild<QLineEdit*>(QStringLiteral("MaxEdit"));
    if (captions.size() == 1) {
      EXPECT_EQ(lo->text().toStdString(), "-3");
      EXPECT_EQ(hi->text().toStdString(), "3");
      lo->setText(QStringLiteral("-1.5"));
      hi->setText(QStringLiteral("1.5"));
    }
    dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    return dialog.result();
  });
  QTest::mouseClick(Child<QSlider>(form, "XScaleTB"), Qt::RightButton);
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_EQ(captions[0], "Scale limits for X (X-axis)");
  EXPECT_NEAR(form->State().SampleMin[0], -0.5, 1E-12);
  EXPECT_NEAR(form->State().SampleMax[0], 0.5, 1E-12);
  EXPECT_NEAR(static_cast<double>(PlotList[1].Curves[0].XValues[8]), -0.5, 1E-12);
  // grid limits of the z plane confirmed unchanged leave its extent as it was
  QTest::mouseClick(Child<QSlider>(form, "ZGridPosition"), Qt::RightButton);
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[1], "Grid limits for Z (Z-axis)");
  EXPECT_EQ(form->State().GridMin[2], -1);
  EXPECT_EQ(form->State().GridMax[2], 1);
}

TEST_F(Plot3DWindowTest, TheViewTravelsWithItsPlot) {
  TPlot3DForm* form = Open(2);
  Child<QSlider>(form, "ResolutionTB")->setValue(80);
  Child<QCheckBox>(form, "ColorCB")->setCheckState(Qt::PartiallyChecked);
  Child<QSlider>(form, "ZscaleTB")->setValue(-10);
  QTest::mouseClick(Child<QPushButton>(form, "SideBtn"), Qt::LeftButton);
  const plots::TView3DState changed = form->State();
  EXPECT_NEAR(changed.Scale[2], 0.1, 1E-12);
  form = Open(3);
  EXPECT_EQ(Child<QSlider>(form, "ResolutionTB")->value(), 50);
  EXPECT_EQ(Child<QCheckBox>(form, "ColorCB")->checkState(), Qt::Checked);
  form = Open(2);
  EXPECT_EQ(Child<QSlider>(form, "ResolutionTB")->value(), 80);
  EXPECT_EQ(Child<QCheckBox>(form, "ColorCB")->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(Child<QSlider>(form, "ZscaleTB")->value(), -10);
  EXPECT_EQ(form->State(), changed);

  // and with the problem file
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qor_plot3d_" + std::to_string(getpid()) + ".qor")).string();
  ASSERT_TRUE(SaveProblemFile(path, false, false, false));
  PlotList.clear();
  form->Viewer()->grab();  // the plot shown has gone: the view closes
  QApplication::processEvents();
  EXPECT_FALSE(form->Frame()->isVisible());
  ASSERT_TRUE(OpenProblemFile(false, path)) << MessageText;
  std::filesystem::remove(path);
  const auto surface = std::find_if(PlotList.begin(), PlotList.end(), [](const TPlotRecord& p) { return p.Caption == "Surface"; });
  ASSERT_NE(surface, PlotList.end());
  form = Open(static_cast<int>(surface - PlotList.begin()) + 1);
  EXPECT_EQ(form->State(), changed);
  EXPECT_EQ(Child<QSlider>(form, "ResolutionTB")->value(), 80);
}

TEST_F(Plot3DWindowTest, ObjectsAndTextItemsAreDrawnOverTheSurface) {
  TObjectItem box;
  box.Kind = 1;
  box.LineType = 2;
  box.LineColor = 0x00C000;  // green
  box.FillStyle = 0;
  box.Bounds = TPackedRect{20, 20, 120, 80};
  PlotList[1].ObjectItems.push_back(box);
  TPlotTextItem note;
  note.Text = "Peak";
  note.Size = 14;
  note.Bounds = TPackedRect{500, 20, 999, 999};
  PlotList[1].TextItems.push_back(note);
  TPlot3DForm* form = Open(2);
  const QImage shot = form->Viewer()->grab().toImage();
  int green = 0, inked = 0;
  for (int x = 20; x <= 120; ++x) {
    const QColor c = shot.pixelColor(x, 20);
    if (c.green() > 150 && c.red() < 80 && c.blue() < 80) ++green;
  }
  for (int y = 20; y < 45; ++y)
    for (int x = 500; x < 560; ++x)
      if (shot.pixelColor(x, y) != Qt::white) ++inked;  // the text on the white background
  EXPECT_GT(green, 80);
  EXPECT_GT(inked, 20);
}

// The viewer point of a point of the surface (surface coordinates) as the view draws it now.
QPointF ViewerPointOf(TPlot3DForm* form, const TPlotCurve& curve, double x, double y) {
  const plots::TView3DState& state = form->State();
  const double z = plots::HeightAt(curve, x, y, state.ColorState, state.ColorBar)->Z;
  const QSize size = form->Viewer()->size();
  const auto p = plots::Project(plots::MakeProjection(state, size.width(), size.height()), plots::SceneOf(state, x, y, z));
  return QPointF(p->X, p->Y);
}

TEST_F(Plot3DWindowTest, ObjectsKeepTheirPointsOfTheSurfaceWhenTheViewIsResized) {
  TPlot3DForm* form = Open(2);
  EXPECT_TRUE(ProblemUnchanged);  // opening the view is no edit
  const TPlotCurve& curve = PlotList[1].Curves.front();
  const QPointF peak = ViewerPointOf(form, curve, 0.5, -0.5), dip = ViewerPointOf(form, curve, -0.5, 0.5);
  // an arrow from a label's place to a point of the surface, and a box round another
  TObjectItem arrow;
  arrow.Kind = 0;
  arrow.ArrowType = 1;
  arrow.Bounds = TPackedRect{20, 30, static_cast<std::int16_t>(std::lround(peak.x())), static_cast<std::int16_t>(std::lround(peak.y()))};
  TObjectItem box;
  box.Kind = 1;
  box.Bounds = TPackedRect{static_cast<std::int16_t>(std::lround(dip.x()) - 10), static_cast<std::int16_t>(std::lround(dip.y()) - 10),
                           static_cast<std::int16_t>(std::lround(dip.x()) + 10), static_cast<std::int16_t>(std::lround(dip.y()) + 10)};
  PlotList[1].ObjectItems = {arrow, box};
  const double focal = form->State().FocalLength;
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    QApplication::processEvents();
    form->Viewer()->grab();
    const TObjectItem& a = PlotList[1].ObjectItems[0];
    const TObjectItem& b = PlotList[1].ObjectItems[1];
    const QPointF p = ViewerPointOf(form, curve, 0.5, -0.5), d = ViewerPointOf(form, curve, -0.5, 0.5);
    EXPECT_NEAR(a.Bounds.Right, p.x(), 2);
    EXPECT_NEAR(a.Bounds.Bottom, p.y(), 2);
    EXPECT_EQ(a.Bounds.Left, 20);  // the tail stays by its label
    EXPECT_EQ(a.Bounds.Top, 30);
    EXPECT_NEAR((b.Bounds.Left + b.Bounds.Right) / 2.0, d.x(), 2);
    EXPECT_NEAR((b.Bounds.Top + b.Bounds.Bottom) / 2.0, d.y(), 2);
  };
  form->Frame()->showMaximized();
  check("maximised");
  EXPECT_GT(form->State().FocalLength, focal * 1.1);  // the picture grew with the window
  EXPECT_FALSE(ProblemUnchanged);
  form->Frame()->showNormal();
  check("restored");
  form->Frame()->resize(form->Frame()->size() + QSize(150, 90));
  check("enlarged by its edge");
  // the view comes back as it was left: the zoom is kept with the plot
  const double kept = form->State().FocalLength;
  form = Open(3);
  form = Open(2);
  EXPECT_NEAR(form->State().FocalLength, kept, 1E-3);
  check("shown again");
}

// Between two resizes the view may be zoomed, its projection switched or its focal-length bar moved
// (which leave the objects where they are): the next resizes move the objects with the picture as it
// is drawn after the change.
TEST_F(Plot3DWindowTest, AResizeAfterAZoomMovesObjectsWithThePictureAsItIsDrawn) {
  struct TCase {
    const char* name;
    std::function<void(TPlot3DForm*)> change;
  };
  const TCase cases[] = {
      {"zoomed in with Up", [](TPlot3DForm* form) {
         for (int k = 0; k < 4; ++k) QTest::keyClick(form->Viewer(), Qt::Key_Up);
       }},
      {"zoomed out with Down", [](TPlot3DForm* form) {
         for (int k = 0; k < 3; ++k) QTest::keyClick(form->Viewer(), Qt::Key_Down);
       }},
      {"perspective switched on", [this](TPlot3DForm* form) { Child<QCheckBox>(form, "PerspectiveCB")->setChecked(true); }},
      {"focal-length bar moved", [this](TPlot3DForm* form) { Child<QSlider>(form, "FocalLengthTB")->setValue(160); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlotList[1] = *surface_;
    TPlot3DForm* form = Open(2);
    form->Frame()->showNormal();
    // a first resize with an object on the picture
    TObjectItem box;
    box.Kind = 1;
    box.Bounds = TPackedRect{100, 100, 120, 120};
    PlotList[1].ObjectItems = {box};
    form->Frame()->resize(form->Frame()->size() + QSize(60, 40));
    QApplication::processEvents();
    form->Viewer()->grab();
    c.change(form);
    QApplication::processEvents();
    form->Viewer()->grab();
    // the object stands where the change left it: the next resizes take the picture, and it, from there
    const TPackedRect at = PlotList[1].ObjectItems[0].Bounds;
    const plots::TViewFrame from{form->Viewer()->width(), form->Viewer()->height(), form->State().FocalLength};
    for (const QSize by : {QSize(-90, -50), QSize(140, 70)}) {
      form->Frame()->resize(form->Frame()->size() + by);
      QApplication::processEvents();
      form->Viewer()->grab();
      const plots::TViewFrame to{form->Viewer()->width(), form->Viewer()->height(), form->State().FocalLength};
      const auto a = plots::PointOnResizedView(at.Left, at.Top, from, to);
      const auto z = plots::PointOnResizedView(at.Right, at.Bottom, from, to);
      const TPackedRect& b = PlotList[1].ObjectItems[0].Bounds;
      EXPECT_NEAR(b.Left, a[0], 1);
      EXPECT_NEAR(b.Top, a[1], 1);
      EXPECT_NEAR(b.Right, z[0], 1);
      EXPECT_NEAR(b.Bottom, z[1], 1);
    }
  }
}

TEST_F(Plot3DWindowTest, ThePanelsSlidersHaveRoomAtTheSizeTheViewOpens) {
  TPlot3DForm* form = Open(2);
  QApplication::processEvents();
  int sliders = 0;
  for (QSlider* slider : form->findChildren<QSlider*>()) {
    if (slider->orientation() != Qt::Horizontal || slider->isHidden()) continue;
    ++sliders;
    EXPECT_GE(slider->width(), 80) << slider->objectName().toStdString();
  }
  EXPECT_EQ(sliders, 8);  // colour, resolution, three scales and three grid planes
  // the viewer opens at the size the plot keeps
  EXPECT_EQ(form->Viewer()->size(), QSize(634, 384));
}

// A text item, a rectangle and a line on plot 2, placed apart from each other.
void AddItems(TPlotRecord& plot) {
  TPlotTextItem note;
  note.Text = "Peak";
  note.Size = 14;
  note.Bounds = TPackedRect{400, 40, 999, 999};
  plot.TextItems.push_back(note);
  TObjectItem box;
  box.Kind = 1;
  box.Bounds = TPackedRect{40, 250, 140, 330};
  plot.ObjectItems.push_back(box);
  TObjectItem line;
  line.Kind = 0;
  line.Bounds = TPackedRect{200, 340, 320, 340};
  plot.ObjectItems.push_back(line);
}

QPoint CentreOf(const TIntRect& r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

TEST_F(Plot3DWindowTest, DoubleAndRightClicksOpenTheDialogsOfTextItemsAndObjects) {
  AddItems(PlotList[1]);
  TPlot3DForm* form = Open(2);
  QWidget* viewer = form->Viewer();
  const QPoint text = CentreOf(plots::TextItemArea(PlotList[1].TextItems[0]));
  std::vector<std::string> dialogs;
  results::SetModalDialogRunner([&dialogs](QDialog& dialog) {
    dialogs.push_back(dialog.metaObject()->className());
    return static_cast<int>(QDialog::Rejected);
  });
  const auto doubleClick = [&](QPoint at) {
    TPlot3DFormTestAccess::ForgetLastClick(*form);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, at);
  };
  doubleClick(text);
  QTest::mouseClick(viewer, Qt::RightButton, Qt::NoModifier, QPoint(90, 290));  // the rectangle
  QTest::mouseClick(viewer, Qt::RightButton, Qt::NoModifier, QPoint(260, 341));  // the line
  doubleClick(QPoint(600, 300));  // nothing there: no dialog on a surface plot
  EXPECT_EQ(dialogs, (std::vector<std::string>{"qor::plots::TPlotTextDlg", "qor::plot_dialogs::TPlotBoxDlg",
                                               "qor::plot_dialogs::TPlotLineDlg"}));
  EXPECT_EQ(plots::SelectedTextCount(PlotList[1]) + plots::SelectedObjectCount(PlotList[1]), 0);
  EXPECT_TRUE(ProblemUnchanged);
  EXPECT_TRUE(notBuilt_.empty());

  // what the dialogs do reaches the plot: Delete in the text dialog, then in the line dialog
  results::SetModalDialogRunner([](QDialog& dialog) {
    if (auto* t = qobject_cast<plots::TPlotTextDlg*>(&dialog)) t->DeleteBtnClick();
    if (auto* l = qobject_cast<plot_dialogs::TPlotLineDlg*>(&dialog)) l->DeleteClick();
    return dialog.result();
  });
  doubleClick(text);
  EXPECT_TRUE(PlotList[1].TextItems.empty());
  EXPECT_FALSE(ProblemUnchanged);
  QTest::mouseClick(viewer, Qt::RightButton, Qt::NoModifier, QPoint(260, 340));
  ASSERT_EQ(PlotList[1].ObjectItems.size(), 1u);
  EXPECT_EQ(PlotList[1].ObjectItems[0].Kind, 1);
}

TEST_F(Plot3DWindowTest, ItemsAreDraggedAndThePictureTurnsElsewhere) {
  AddItems(PlotList[1]);
  TPlot3DForm* form = Open(2);
  QWidget* viewer = form->Viewer();
  const TIntRect area = plots::TextItemArea(PlotList[1].TextItems[0]);
  const QPoint text = CentreOf(area);
  const auto camera = form->State().Camera;
  QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, text);
  Move(viewer, text + QPoint(10, 5), Qt::LeftButton);
  Move(viewer, text + QPoint(30, 20), Qt::LeftButton);
  QTest::mouseRelease(viewer, Qt::LeftButton, Qt::NoModifier, text + QPoint(30, 20));
  EXPECT_EQ(plots::TextItemArea(PlotList[1].TextItems[0]).Left, area.Left + 30);
  EXPECT_EQ(plots::TextItemArea(PlotList[1].TextItems[0]).Top, area.Top + 20);
  EXPECT_EQ(form->State().Camera, camera);
  EXPECT_FALSE(ProblemUnchanged);

  // the rectangle's bottom-right handle resizes it
  TPlot3DFormTestAccess::ForgetLastClick(*form);
  QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(90, 290));  // selects it
  TPlot3DFormTestAccess::ForgetLastClick(*form);
  QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(140, 330));
  Move(viewer, QPoint(160, 345), Qt::LeftButton);
  QTest::mouseRelease(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(160, 345));
  EXPECT_EQ(PlotList[1].ObjectItems[0].Bounds.Right, 160);
  EXPECT_EQ(PlotList[1].ObjectItems[0].Bounds.Bottom, 345);
  EXPECT_EQ(form->State().Camera, camera);

  // a press on the bare picture clears the selection and turns the camera
  TPlot3DFormTestAccess::ForgetLastClick(*form);
  QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(600, 200));
  EXPECT_EQ(plots::SelectedObjectCount(PlotList[1]), 0);
  Move(viewer, QPoint(590, 190), Qt::LeftButton);
  Move(viewer, QPoint(570, 170), Qt::LeftButton);
  QTest::mouseRelease(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(570, 170));
  EXPECT_NE(form->State().Camera, camera);
}

TEST_F(Plot3DWindowTest, ThePanelsToolsAddTextLinesAndBoxesAndAlign) {
  TPlot3DForm* form = Open(2);
  QWidget* viewer = form->Viewer();
  // text: OK keeps the new item, Cancel leaves the plot as it was
  results::SetModalDialogRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  QTest::mouseClick(Child<QToolButton>(form, "SpeedButton2"), Qt::LeftButton);
  EXPECT_TRUE(PlotList[1].TextItems.empty());
  EXPECT_TRUE(ProblemUnchanged);
  results::SetModalDialogRunner([](QDialog& dialog) {
    static_cast<plots::TPlotTextDlg&>(dialog).OKBtnClick();
    return dialog.result();
  });
  QTest::mouseClick(Child<QToolButton>(form, "SpeedButton2"), Qt::LeftButton);
  ASSERT_EQ(PlotList[1].TextItems.size(), 1u);
  EXPECT_EQ(PlotList[1].TextItems[0].Text, "New Text");
  EXPECT_FALSE(ProblemUnchanged);

  // a line, then a rectangle drawn square with Shift, then an ellipse; the buttons pop up afterwards
  struct TCase {
    const char* button;
    std::uint8_t kind;
    QPoint from, to;
    Qt::KeyboardModifiers mods;
    TPackedRect bounds;
  };
  const TCase cases[] = {
      {"Line3DBtn", 0, {50, 60}, {150, 90}, Qt::NoModifier, TPackedRect{50, 60, 150, 90}},
      {"Box3DBtn", 1, {200, 200}, {260, 230}, Qt::ShiftModifier, TPackedRect{200, 200, 230, 230}},
      {"Circle3DBtn", 2, {300, 250}, {340, 300}, Qt::NoModifier, TPackedRect{300, 250, 340, 300}},
  };
  const auto camera = form->State().Camera;
  for (const TCase& c : cases) {
    QToolButton* button = Child<QToolButton>(form, c.button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked()) << c.button;
    TPlot3DFormTestAccess::ForgetLastClick(*form);
    QTest::mousePress(viewer, Qt::LeftButton, Qt::NoModifier, c.from);
    Move(viewer, (c.from + c.to) / 2, Qt::LeftButton, c.mods);
    QTest::mouseRelease(viewer, Qt::LeftButton, c.mods, c.to);
    ASSERT_FALSE(PlotList[1].ObjectItems.empty()) << c.button;
    EXPECT_EQ(PlotList[1].ObjectItems.back().Kind, c.kind) << c.button;
    EXPECT_EQ(PlotList[1].ObjectItems.back().Bounds, c.bounds) << c.button;
    EXPECT_FALSE(button->isChecked()) << c.button;
    EXPECT_FALSE(form->Adding());
  }
  EXPECT_EQ(PlotList[1].ObjectItems.size(), 3u);
  EXPECT_EQ(form->State().Camera, camera);

  // Align: nothing without a clicked item; else the left sides go to the first item clicked
  int asked = 0;
  results::SetModalDialogRunner([&asked](QDialog& dialog) {
    ++asked;
    dialog.findChild<QRadioButton*>(QStringLiteral("AlignH1"))->setChecked(true);
    return static_cast<int>(QDialog::Accepted);
  });
  QTest::mouseClick(Child<QToolButton>(form, "Align3DBtn"), Qt::LeftButton);
  EXPECT_EQ(asked, 0);
  TPlot3DFormTestAccess::ForgetLastClick(*form);
  QTest::mouseClick(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(215, 215));  // the square
  TPlot3DFormTestAccess::ForgetLastClick(*form);
  QTest::mouseClick(viewer, Qt::LeftButton, Qt::ShiftModifier, QPoint(320, 275));  // the ellipse
  QTest::mouseClick(Child<QToolButton>(form, "Align3DBtn"), Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(PlotList[1].ObjectItems[2].Bounds.Left, 200);
  EXPECT_EQ(PlotList[1].ObjectItems[1].Bounds.Left, 200);
  EXPECT_EQ(plots::SelectedObjectCount(PlotList[1]), 0);
  EXPECT_FALSE(Child<QToolButton>(form, "Align3DBtn")->isChecked());
}

TEST_F(Plot3DWindowTest, TheHelpButtonOpensTheViewsHelpPage) {
  TPlot3DForm* form = Open(2);
  QTest::mouseClick(Child<QToolButton>(form, "HelpButton"), Qt::LeftButton);
  EXPECT_EQ(helpPages_, std::vector<std::string>{TPlot3DForm::HelpPage});
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + QString::fromLatin1(TPlot3DForm::HelpPage)));
  EXPECT_EQ(TPlot3DForm::HelpContext, 385);
  // without the program's help the button says so
  TPlot3DForm::ShowHelp = nullptr;
  QTest::mouseClick(Child<QToolButton>(form, "HelpButton"), Qt::LeftButton);
  EXPECT_EQ(notBuilt_, std::vector<std::string>{"The help window for the 3-D view (help context 385)"});
}

TEST_F(Plot3DWindowTest, ScreenshotOfTheSurface) {
  TPlot3DForm* form = Open(2);
  const QImage shot = form->Viewer()->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(634, 384));
  shot.save(QStringLiteral(QOR_TOOLS_DIR "/plot3d_sin_cos.png"));
  // coloured blue for low and red for high values, with most of the picture covered
  int drawn = 0, red = 0, blue = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c != Qt::white) ++drawn;
      if (c.red() > 200 && c.blue() < 60 && c.green() < 60) ++red;
      if (c.blue() > 200 && c.red() < 60 && c.green() < 60) ++blue;
    }
  EXPECT_GT(drawn, shot.width() * shot.height() / 5);
  EXPECT_GT(red, 500);
  EXPECT_GT(blue, 500);
  // grey when the colour box is unchecked
  Child<QCheckBox>(form, "ColorCB")->setCheckState(Qt::Unchecked);
  const QImage grey = form->Viewer()->grab().toImage();
  int coloured = 0;
  for (int y = 0; y < grey.height(); y += 2)
    for (int x = 0; x < grey.width(); x += 2) {
      const QColor c = grey.pixelColor(x, y);
      if (std::abs(c.red() - c.blue()) > 40) ++coloured;
    }
  EXPECT_LT(coloured, 200);  // only the axes keep their colours
}

// Ctrl+C in the 3-D window puts the plot's picture on the clipboard: the surface as the view shows it,
// in its colours, at the viewer's size.
TEST_F(Plot3DWindowTest, CtrlCCopiesThePictureOfTheSurface) {
  Preferences.SetByte(commands::prefs::CopyInColor, 1);
  TPlot3DForm* form = Open(2);
  headless_->clipboardPng.clear();
  QTest::keyClick(form->Viewer(), Qt::Key_C, Qt::ControlModifier);
  ASSERT_FALSE(headless_->clipboardPng.empty());
  const QImage copied = QImage::fromData(
      QByteArray(headless_->clipboardPng.data(), static_cast<qsizetype>(headless_->clipboardPng.size())), "PNG");
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), QSize(634, 384));
  if (const char* dir = std::getenv("QOR_PICTURE_DIR")) copied.save(QString::fromUtf8(dir) + "/plot3d_copy.png");
  int red = 0, blue = 0;
  for (int y = 0; y < copied.height(); ++y)
    for (int x = 0; x < copied.width(); ++x) {
      const QColor c = copied.pixelColor(x, y);
      if (c.red() > 200 && c.blue() < 60 && c.green() < 60) ++red;
      if (c.blue() > 200 && c.red() < 60 && c.green() < 60) ++blue;
    }
  EXPECT_GT(red, 500);
  EXPECT_GT(blue, 500);
}

}  // namespace
}  // namespace qor::plot3d
