// The tool bar: its buttons in the order of the menu design with their hints, each with a drawn picture
// (never a text tile), the unit-system button's two pictures, and a screenshot of the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include "core/program_settings.h"
#include "shell/main_window.h"
#include "shell_test_support.h"

namespace fs = std::filesystem;

namespace qor::shell {
namespace {

// The application object has to exist before any widget is made, so it is set up once for the
// suite, while the engine is started and the main window built anew for each test.
class IconsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  void SetUp() override {
    headless_ = StartEngineWithData();
    window_ = std::make_unique<TQOR_D>();
  }
  void TearDown() override { window_.reset(); }
  platform::HeadlessState* headless_ = nullptr;
  std::unique_ptr<TQOR_D> window_;
};

// The number of distinct colours of an image (a blank or one-coloured picture has one or two).
int Colours(const QImage& image) {
  // The set keeps one entry per distinct value, alpha included, so two pixels that differ only in
  // opacity count as two colours. An empty image gives 0.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

TEST_F(IconsTest, TheButtonsStandInTheDesignedOrderWithTheirHintsAndPictures) {
  // name and hint, left to right; "" is a divider
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"OpenButton", "Open"}, {"SaveButton1", "Save file"}, {"Printbutton1", "Print"}, {"", ""},
      {"Cutbutton1", "Cut"}, {"CopyButton1", "Copy"}, {"PasteButton1", "Paste"}, {"", ""},
      {"VariableInfo1", "Variable Info"}, {"FunctionInfo", "Function Info"}, {"UnitSystemButton1", "Unit System"},
      {"", ""}, {"CheckButton1", "Check Equations"}, {"SolveButton1", "Solve"}, {"SolveTableButton1", "Solve Table"},
      {"MinMaxButton1", "Min/Max"}, {"UpdateGuessesButton1", "Update Guesses"}, {"", ""},
      {"NewTableButton1", "New Parametric Table"}, {"", ""}, {"NewPlotButton1", "New Plot Window"},
      {"OverlayPlotButton1", "Overlay Plot"}, {"AddPlotTextButton1", "Show/Hide Tool Bar"},
      {"PropertyPlotButton1", "Property Plot"}, {"", ""}, {"EqnWindowButton1", "Equations Window"},
      {"FmtEqnsWindowButton1", "Formatted Equations"}, {"SolnWindowButton1", "Solution Window"},
      {"ResButton", "Residuals Window"}, {"ArraysButton", "Arrays Table"},
      {"ParametricWindowButton1", "Parametric Table"}, {"IntegralButton", "Integral Table"},
      {"PlotWindowButton", "Plot Window"}, {"LookupButton", "Lookup Tables"},
      {"DiagramWindowButton1", "Diagram Window"}, {"", ""}, {"HelpButton1", "Help Index"}};
  const QList<QAction*> actions = window_->Speedbar()->actions();
  // The loop below indexes the actions by the position in the expected list, so a differing count
  // has to end the test here.
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    QAction* action = actions[static_cast<qsizetype>(i)];
    const auto& [name, hint] = expected[i];
    // A divider has no name, hint or picture to compare, so the remaining checks are skipped for
    // it.
    if (*name == '\0') {
      EXPECT_TRUE(action->isSeparator()) << i;
      continue;
    }
    EXPECT_EQ(action->objectName(), QString::fromLatin1(name)) << i;
    EXPECT_EQ(action->toolTip(), QString::fromLatin1(hint)) << name;
    // a drawn picture: a scalable icon that renders with several colours
    const QIcon icon = action->icon();
    ASSERT_FALSE(icon.isNull()) << name;
    // An icon made from fixed bitmaps is not enlarged past their size, so a width of 48 is reached
    // only if the picture scales or is stored that large.
    const QImage image = icon.pixmap(QSize(48, 48)).toImage();
    EXPECT_EQ(image.width(), 48) << name << ": the picture does not scale";
    EXPECT_GE(Colours(image), 4) << name;
  }
  // no two buttons share a picture
  std::set<QByteArray> distinct;
  for (QAction* action : actions)
    if (!action->isSeparator()) {
      // ARGB32 takes four bytes a pixel with no padding between rows, here 24 * 24 * 4 = 2304
      // bytes, so equal bytes mean equal pictures.
      const QImage image = action->icon().pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
      distinct.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
  // The list has 37 entries, 7 of them dividers. Two buttons with the same picture would collapse
  // into one set entry and leave fewer than 30.
  EXPECT_EQ(distinct.size(), 30u);
}

TEST_F(IconsTest, TheUnitSystemButtonShowsTheUnitSystemInUse) {
  QAction* button = window_->ToolButton(QStringLiteral("UnitSystemButton1"));
  ASSERT_NE(button, nullptr);
  // Renders the icon anew at each call, so the result follows whatever icon the button has at that
  // moment.
  const auto picture = [button] {
    const QImage image = button->icon().pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  };
  // UnitSettings is global and outlives the window, so the value found here is put back at the end
  // for the tests that follow.
  const std::int16_t saved = UnitSettings.UnitSystem;
  UnitSettings.UnitSystem = 0;
  window_->UpdateUnitSystemButton();
  const QByteArray si = picture();
  UnitSettings.UnitSystem = 1;
  window_->UpdateUnitSystemButton();
  const QByteArray eng = picture();
  EXPECT_NE(si, eng);
  EXPECT_EQ(button->iconText(), QStringLiteral("Eng"));
  UnitSettings.UnitSystem = 0;
  window_->UpdateUnitSystemButton();
  // Going back to 0 must give the first picture byte for byte: it depends on the setting, not on
  // how often the button was updated.
  EXPECT_EQ(picture(), si);
  UnitSettings.UnitSystem = saved;
}

TEST_F(IconsTest, AScreenshotOfTheMainWindowShowsTheToolBarPictures) {
  window_->resize(1000, 600);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  // Handles what is still queued after the window appears, so that layout and painting are done
  // before the grab.
  QApplication::processEvents();
  const QImage shot = window_->grab().toImage();
  // The process id in the name keeps test programs running side by side from writing the same
  // file.
  const fs::path png = fs::temp_directory_path() / ("qor_main_window_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(shot.save(QString::fromStdString(png.string())));
  EXPECT_GT(fs::file_size(png), 2000u);
  // the tool bar's area holds pictures: many colours, not a blank strip
  QToolBar* bar = window_->Speedbar();
  // The bar's corner is translated to window coordinates, which are those of the grabbed image.
  const QRect area(bar->mapTo(window_.get(), QPoint(0, 0)), bar->size());
  // Copying an area that reaches outside the image would fill the rest with blank pixels and
  // distort the colour count.
  ASSERT_TRUE(shot.rect().contains(area));
  const QImage strip = shot.copy(area);
  EXPECT_GE(Colours(strip), 40);
  // the Solve button's own place shows its green tile
  QWidget* solve = bar->widgetForAction(window_->ToolButton(QStringLiteral("SolveButton1")));
  ASSERT_NE(solve, nullptr);
  const QImage button = shot.copy(QRect(solve->mapTo(window_.get(), QPoint(0, 0)), solve->size()));
  int green = 0;
  for (int y = 0; y < button.height(); ++y)
    for (int x = 0; x < button.width(); ++x) {
      const QColor c = button.pixelColor(x, y);
      // A pixel counts when green is above 150 and both red and blue are below 120: (60, 180, 75)
      // counts, while white does not because its red is 255.
      green += c.green() > 150 && c.red() < 120 && c.blue() < 120 ? 1 : 0;
    }
  EXPECT_GT(green, 50);
  std::error_code ec;
  // The error code overload does not throw, so a file that cannot be deleted does not fail the
  // test.
  fs::remove(png, ec);
}

}  // namespace
}  // namespace qor::shell
