// Pictures of whole plots: a 3-D surface plot's picture files and clipboard copy hold its rendered
// surface with the text items and objects over it, a picture without colour is black on white, the
// arrow heads of drawing lines, the Windows metafile picture read back, and the tool bar of a Plot
// window with a right-hand scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "../shell/shell_test_support.h"
#include "commands/command_registry.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "commands/settings_changes.h"
#include "driver/models/plot3d_model.h"
#include "driver/models/plot_painting.h"
#include "driver/models/recording_canvas.h"
#include "files/readers/metafile_reader.h"
#include "plots/plot_commands.h"
#include "plots/plot_pictures.h"
#include "plots/plot_save.h"
#include "plots/plot_window.h"
#include "window_kit/painter_canvas.h"

namespace qor::plots {
namespace {

// A surface of 10 by 10 cells with a text item and a line over it.
TPlotRecord SurfacePlot() {
  TPlotRecord surface;
  surface.Caption = "Surface";
  TPlotCurve c;
  c.Kind = 6;
  const int n = 10;
  c.XValues.assign(static_cast<std::size_t>((n + 1) * (n + 1) + 20), 0);
  c.YValues = c.XValues;
  c.XValues[0] = c.YValues[0] = n;
  c.XValues[2] = c.YValues[2] = 1;
  c.YValues[3] = 1;
  for (std::size_t e = 20; e < c.XValues.size(); ++e) c.XValues[e] = c.YValues[e] = (e % 7) / 7.0L;
  c.PointCount = static_cast<std::int16_t>(c.XValues.size());
  surface.Curves = {c};
  Setup3DView(surface);
  TPlotTextItem note;
  note.Text = "WWWWWWWW";
  note.Size = 14;
  note.Style = 1;
  note.Bounds = TPackedRect{10, 40, 999, 999};
  surface.TextItems.push_back(note);
  return surface;
}

TPlotRecord FlatPlot() {
  TPlotRecord plot;
  plot.Caption = "Flat";
  plot.Settings.Frame = TPackedRect{100, 60, 400, 260};
  plot.Settings.WindowWidth = 560;
  plot.Settings.WindowHeight = 400;
  plot.Settings.WhiteWindow = 0;  // the window's grey round the frame
  plot.Settings.AxisColor = 1;    // blue frame and scales
  plot.Settings.GridColor = 1;
  TPlotCurve c;
  c.CurveNumber = 1;
  c.XMax = 10;
  c.YMax = 100;
  c.XInterval = 2;
  c.YInterval = 20;
  c.XGrid = c.YGrid = 1;
  c.Color = 2;  // red
  c.LineCode = 3;
  for (int i = 0; i <= 10; ++i) {
    c.XValues.push_back(i);
    c.YValues.push_back(i * i);
  }
  c.PointCount = 11;
  plot.Curves.push_back(c);
  return plot;
}

// Pixels of a clear colour (a channel apart from the others) and dark pixels in a rectangle.
int Coloured(const QImage& image, QRect r = {}) {
  if (r.isNull()) r = image.rect();
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60) ++n;
    }
  return n;
}
int Dark(const QImage& image, QRect r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
  return n;
}

QImage ReadPicture(const std::string& path) {
  if (path.size() > 4 && (path.ends_with(".svg") || path.ends_with(".SVG"))) {
    QSvgRenderer svg(QString::fromStdString(path));
    if (!svg.isValid()) return {};
    QImage image(svg.viewBox().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
  }
  return QImage(QString::fromStdString(path));
}

class PlotPictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::EnsureApplication();
    headless_ = shell::StartEngineWithData();
    area_ = new QMdiArea;
    area_->resize(900, 700);
    area_->show();
    RegisterPlotCommands(registry_, area_);
    dir_ = std::filesystem::temp_directory_path() / ("qor_pictures_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    delete area_;
    PlotList.clear();
    QApplication::processEvents();
    std::filesystem::remove_all(dir_);
  }
  platform::HeadlessState* headless_ = nullptr;
  QMdiArea* area_ = nullptr;
  commands::TCommandRegistry registry_;
  std::filesystem::path dir_;
};

// Every picture of a surface plot, each file type, the clipboard copy and the Plot window's own
// picture files, holds the coloured surface with the text item drawn over it.
TEST_F(PlotPictureFiles, ASurfacePlotsPicturesHoldTheSurfaceWithItsTextItemsOverIt) {
  PlotList = {SurfacePlot()};
  const std::int32_t width = SurfaceViewWidth, height = SurfaceViewHeight;
  const QRect text(10, 40, 80, 14);
  for (const char* name : {"s.png", "s.bmp", "s.jpg", "s.svg"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir_ / name).string();
    std::string problem;
    ASSERT_TRUE(WritePlotPicture(PlotList[0], path, true, 0, &problem)) << problem;
    const QImage image = ReadPicture(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(width, height)) << "the viewer's size";
    EXPECT_GT(Coloured(image), width * height / 20) << "the surface";
    EXPECT_GT(Dark(image, text), 40) << "the text item over it";
  }
  // without colour the surface is drawn in greys
  const std::string grey = (dir_ / "grey.png").string();
  ASSERT_TRUE(WritePlotPicture(PlotList[0], grey, false, 0));
  const QImage greyImage = ReadPicture(grey);
  EXPECT_EQ(Coloured(greyImage), 0);
  int shaded = 0;
  for (int y = 0; y < greyImage.height(); ++y)
    for (int x = 0; x < greyImage.width(); ++x) shaded += qGray(greyImage.pixel(x, y)) < 230 ? 1 : 0;
  EXPECT_GT(shaded, width * height / 20);
  // the report's figure: a JPEG of the same drawing
  const std::string figure = (dir_ / "figure.jpg").string();
  ASSERT_TRUE(WritePlotJpeg(PlotList[0], figure, 80, true, 0));
  EXPECT_GT(Coloured(ReadPicture(figure)), width * height / 20);

  // the Plot window's copy and picture files
  Preferences.SetByte(commands::prefs::CopyInColor, 1);
  TPlotForm* form = PlotWindow();
  ASSERT_NE(form, nullptr);
  form->SyncTabs();
  QApplication::processEvents();
  ASSERT_TRUE(form->CopyWholePlot());
  const QImage copied = QImage::fromData(
      QByteArray(headless_->clipboardPng.data(), static_cast<qsizetype>(headless_->clipboardPng.size())), "PNG");
  ASSERT_FALSE(copied.isNull());
  EXPECT_GT(Coloured(copied), width * height / 20);
  EXPECT_GT(Dark(copied, text), 40);
  for (const char* name : {"w.png", "w.svg"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir_ / name).string();
    std::string problem;
    ASSERT_TRUE(form->SavePicture(path, &problem)) << problem;
    EXPECT_GT(Coloured(ReadPicture(path)), width * height / 20);
  }
}

// With "Save Plot in Color" unticked the picture is black on white: no window grey round the frame, no
// blue frame, scales or grid, the curve black.
TEST_F(PlotPictureFiles, APictureWithoutColourIsBlackOnWhite) {
  PlotList = {FlatPlot()};
  for (const char* name : {"f.png", "f.bmp", "f.svg"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir_ / name).string();
    ASSERT_TRUE(WritePlotPicture(PlotList[0], path, false, 0));
    const QImage image = ReadPicture(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(Coloured(image), 0);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << "outside the frame";
    EXPECT_EQ(image.pixelColor(image.width() - 5, image.height() - 5), QColor(Qt::white));
    // the frame's left edge is black (grey where a vector picture is drawn smooth)
    int edge = 0;
    for (int y = 120; y < 160; ++y)
      for (int x = 98; x <= 102; ++x) edge += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    EXPECT_GT(edge, 30);
  }
  // in colour the frame keeps its colour
  const std::string colour = (dir_ / "c.png").string();
  ASSERT_TRUE(WritePlotPicture(PlotList[0], colour, true, 0));
  EXPECT_GT(Coloured(ReadPicture(colour)), 100);
}

// Each arrow type of the line dialog draws its head at the line's end (and at its start for a double
// arrow), on the screen and in pictures alike: the filled and notched heads in the line's colour, the
// open head white, the dot a disc about the end.
TEST(PlotArrowHeads, EachArrowTypeDrawsItsHeadAtTheEnds) {
  for (const int type : {0, 1, 2, 3, 4})
    for (const int single : {1, 0}) {
      SCOPED_TRACE("type " + std::to_string(type) + (single != 0 ? " single" : " double"));
      TPlotRecord plot = FlatPlot();
      TObjectItem line;
      line.Kind = 0;
      line.ArrowType = static_cast<std::uint8_t>(type);
      line.ArrowSize = 3;
      line.SingleHead = static_cast<std::uint8_t>(single);
      line.LineColor = 0x0000FF;  // red
      line.Bounds = TPackedRect{150, 100, 300, 100};
      plot.ObjectItems.push_back(line);
      TRecordingCanvas canvas;
      TPlotDrawOptions options;
      options.CopyDrawing = true;
      DisplayPlot(canvas, plot, options);
      std::vector<TRecordingCanvas::TCall> heads;
      for (const auto& c : canvas.Calls)
        if ((c.Kind == "polygon" || c.Kind == "ellipse") && c.Points.size() >= 2) heads.push_back(c);
      if (type == 0) {
        EXPECT_TRUE(heads.empty());
        continue;
      }
      ASSERT_EQ(heads.size(), single != 0 ? 1u : 2u);
      for (std::size_t h = 0; h < heads.size(); ++h) {
        const auto& c = heads[h];
        const int tipX = h == 0 ? 300 : 150;
        if (type == 3) {
          EXPECT_EQ(c.Kind, "ellipse");
          EXPECT_NEAR((c.Points[0].X + c.Points[1].X) / 2.0, tipX, 1.0);
          EXPECT_NEAR((c.Points[0].Y + c.Points[1].Y) / 2.0, 100, 1.0);
        } else {
          EXPECT_EQ(c.Kind, "polygon");
          EXPECT_EQ(c.Points.size(), type == 4 ? 4u : 3u);
          EXPECT_EQ(c.Points[0].X, tipX);
          EXPECT_EQ(c.Points[0].Y, 100);
          // the base corners lie back along the line, either side of it
          EXPECT_NE(c.Points[1].Y, 100);
          EXPECT_EQ(std::abs(c.Points[1].X - tipX), 9);
        }
        EXPECT_EQ(c.Brush, TBrushStyle::Solid);
        if (type == 2) EXPECT_EQ(c.BrushColor, (TRgb{255, 255, 255}));
        else EXPECT_EQ(c.BrushColor, (TRgb{255, 0, 0}));
      }
    }
}

// The metafile the reader plays back: each call recorded.
struct TPlayed : TMetafileCanvas {
  int Lines = 0, Quads = 0, Shapes = 0;
  std::vector<std::string> Texts;
  std::vector<std::uint32_t> Fills;
  void Polyline(const std::vector<TMetaPoint>&, const TMetaPen&) override { ++Lines; }
  void Polygons(const std::vector<std::vector<TMetaPoint>>& p, const TMetaPen&, const TMetaBrush& b, bool) override {
    Quads += static_cast<int>(p.size());
    Fills.push_back(b.Color);
  }
  void Rectangle(const TMetaRect&, double, double, const TMetaPen&, const TMetaBrush&) override { ++Shapes; }
  void Ellipse(const TMetaRect&, const TMetaPen&, const TMetaBrush&) override { ++Shapes; }
  void Text(const TMetaText& t) override { Texts.emplace_back(t.Text.begin(), t.Text.end()); }
  void Image(const TMetaRect&, std::int32_t, std::int32_t, const std::vector<std::uint32_t>&) override {}
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "Picture (*.wmf)" writes a Windows metafile, which the program's own metafile reader plays back
// whole: the frame and curve as lines, the tick labels as texts, a surface as its coloured quads; every
// type the save dialog offers is written as that type.
TEST_F(PlotPictureFiles, AWmfPictureIsAWindowsMetafileThatReadsBack) {
  TPlotRecord flat = FlatPlot();
  TPlotTextItem note;
  note.Text = "Note";
  note.Size = 12;
  note.Bounds = TPackedRect{150, 100, 999, 999};
  flat.TextItems.push_back(note);
  PlotList = {flat, SurfacePlot()};
  for (std::size_t k = 0; k < PlotList.size(); ++k)
    for (const char* name : {"p.wmf", "p.WMF"}) {
      SCOPED_TRACE(std::to_string(k) + " " + name);
      const std::string path = (dir_ / name).string();
      std::string problem;
      ASSERT_TRUE(WritePlotPicture(PlotList[k], path, true, 0, &problem)) << problem;
      const std::string bytes = ReadBytes(path);
      EXPECT_EQ(bytes.find("<svg"), std::string::npos);
      ASSERT_EQ(MetafileKindOf(bytes), TMetafileKind::Windows);
      std::int32_t w = 0, h = 0;
      ASSERT_TRUE(MetafileSize(bytes, w, h));
      const std::string png = (dir_ / "same.png").string();
      ASSERT_TRUE(WritePlotPicture(PlotList[k], png, true, 0));
      EXPECT_EQ(QSize(w, h), QImage(QString::fromStdString(png)).size());
      TPlayed played;
      const TMetafilePlay play = PlayMetafile(bytes, TMetaRect{0, 0, static_cast<double>(w), static_cast<double>(h)}, played);
      EXPECT_TRUE(play.Complete) << play.Problem;
      EXPECT_GT(play.Records, 20);
      if (k == 0) {
        EXPECT_GT(played.Lines, 10);
        EXPECT_NE(std::find(played.Texts.begin(), played.Texts.end(), "Note"), played.Texts.end());
        EXPECT_TRUE(std::any_of(played.Texts.begin(), played.Texts.end(),
                                [](const std::string& t) { return t.find("100") != std::string::npos; }))
            << "a tick label";
      } else {
        EXPECT_GT(played.Quads, 1000) << "the surface";
        EXPECT_GT(std::count_if(played.Fills.begin(), played.Fills.end(),
                                [](std::uint32_t c) { return ((c >> 16) & 0xFF) != (c & 0xFF); }),
                  500);
        EXPECT_NE(std::find(played.Texts.begin(), played.Texts.end(), "WWWWWWWW"), played.Texts.end());
      }
    }
  // the Plot window's own picture files too
  TPlotForm* form = PlotWindow();
  ASSERT_NE(form, nullptr);
  form->SyncTabs();
  const std::string path = (dir_ / "w.wmf").string();
  ASSERT_TRUE(form->SavePicture(path));
  EXPECT_EQ(MetafileKindOf(ReadBytes(path)), TMetafileKind::Windows);
  // the save dialog offers what is written
  TPlotSaveDialog dialog;
  for (const QString& filter : dialog.nameFilters()) {
    const int star = filter.lastIndexOf(QStringLiteral("*."));
    ASSERT_GE(star, 0);
    const std::string ext = filter.mid(star + 1).chopped(1).toStdString();
    SCOPED_TRACE(ext);
    const std::string file = (dir_ / ("d" + ext)).string();
    ASSERT_TRUE(WritePlotPicture(PlotList[0], file, true, 0));
    const std::string bytes = ReadBytes(file);
    if (ext == ".wmf") EXPECT_EQ(MetafileKindOf(bytes), TMetafileKind::Windows);
    else if (ext == ".svg") EXPECT_NE(bytes.find("<svg"), std::string::npos);
    else EXPECT_FALSE(QImage(QString::fromStdString(file)).isNull());
  }
}

// The tool bar of a Plot window with a right-hand scale and its title is shown whole inside the
// window, clear of the scroll bar and of every title, whatever the window's size.
TEST_F(PlotPictureFiles, TheToolBarStaysWholeInTheWindowAndClearOfTheTitles) {
  TPlotRecord plot = FlatPlot();
  plot.Settings.WhiteWindow = 1;
  TPlotCurve second = plot.Curves[0];
  second.CurveNumber = 2;
  second.YAxis = 2;
  second.YMax = 100000;
  second.YInterval = 20000;
  plot.Curves.push_back(second);
  TPlotTextItem title;
  title.Text = "W [kW]";
  title.TitleOf = 3;
  title.Orientation = 1;
  title.Size = 12;
  title.Bounds = TPackedRect{470, 100, 999, 999};
  plot.TextItems.push_back(title);
  TPlotTextItem top;
  top.Text = "Plot title";
  top.Size = 12;
  top.Bounds = TPackedRect{200, 30, 999, 999};
  plot.TextItems.push_back(top);
  // a tall plot: the window scrolls
  plot.Settings.Frame.Bottom = 560;
  plot.Settings.ToolBarVisible = 1;
  plot.Settings.ToolBarLeft = static_cast<std::int16_t>(plot.Settings.Frame.Right + 20);
  plot.Settings.ToolBarTop = plot.Settings.Frame.Top;
  PlotList = {plot};
  TPlotForm* form = PlotWindow();
  ASSERT_NE(form, nullptr);
  form->SyncTabs();
  for (const QSize size : {QSize(560, 420), QSize(480, 360), QSize(700, 500), QSize(900, 650)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    form->Frame()->resize(size);
    for (int k = 0; k < 3; ++k) {
      form->repaint();
      QApplication::processEvents();
    }
    QWidget* bar = form->ToolBar();
    ASSERT_TRUE(bar->isVisible());
    auto* scroll = form->findChild<QScrollBar*>(QStringLiteral("PlotScrollBar"));
    const int right = form->width() - (scroll != nullptr && scroll->isVisible() ? scroll->width() : 0);
    EXPECT_GE(bar->x(), 0);
    EXPECT_LE(bar->x() + bar->width(), right) << "bar at " << bar->x() << " wide " << bar->width();
    EXPECT_LE(bar->y() + bar->height(), form->height());
    for (const TPlotTextItem& t : PlotList[0].TextItems) {
      if (t.Bounds.Right == 999 || t.Bounds.Bottom == 999) continue;
      const QRect r(QPoint(t.Bounds.Left, t.Bounds.Top - form->ScrollY()), QPoint(t.Bounds.Right, t.Bounds.Bottom - form->ScrollY()));
      EXPECT_FALSE(bar->geometry().intersects(r)) << t.Text;
    }
  }
  EXPECT_EQ(PlotList[0].Settings.ToolBarLeft, plot.Settings.Frame.Right + 20) << "the kept place";
}

}  // namespace
}  // namespace qor::plots
