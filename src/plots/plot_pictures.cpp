/*
 * Draws a plot as a picture of its own, the same way for PNG, SVG and metafile output. The
 * QPainter form wraps its painter in a canvas and goes on to the TCanvas form, which removes the
 * selection and then chooses between the surface view and the 2-D drawing. Both take the record by
 * value, so the caller's plot keeps its selection.
 */
#include "plots/plot_pictures.h"

#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>

#include "driver/models/plot3d_model.h"
#include "driver/models/plot_editing.h"
#include "driver/models/plot_painting.h"
#include "plots/plot_printing.h"
#include "window_kit/painter_canvas.h"
#include "window_kit/wmf_canvas.h"

namespace qor::plots {

namespace {

QSize WindowPictureSize(const TPlotRecord& plot) {
  if (IsSurfacePlot(plot)) return PlotPictureSize(plot);
  const TPlotSettings& s = plot.Settings;
  return QSize(std::max<int>(s.WindowWidth, s.Frame.Right + 80), std::max<int>(s.WindowHeight, s.Frame.Bottom + 100));
}

}  // namespace

QSize PlotPictureSize(const TPlotRecord& plot) {
  if (IsSurfacePlot(plot)) {
    std::int32_t width = 0, height = 0;
    SurfaceViewSize(plot, width, height);
    return QSize(width, height);
  }
  const TIntRect f = FrameOf(plot);
  std::int32_t right = f.Right + 60, bottom = f.Bottom + 60;
  for (const auto& t : plot.TextItems) {
    // A Right or Bottom of 999 marks a text item that is not measured yet. Its size is then taken
    // as 60 pixels from the corner: Left 200 reaches 260, while a measured Right of 300 reaches
    // 310.
    right = std::max<std::int32_t>(right, t.Bounds.Right == 999 ? t.Bounds.Left + 60 : t.Bounds.Right + 10);
    bottom = std::max<std::int32_t>(bottom, t.Bounds.Bottom == 999 ? t.Bounds.Top + 60 : t.Bounds.Bottom + 10);
  }
  for (const auto& o : plot.ObjectItems) {
    // The corners of an object may be stored in either order, so the larger one counts.
    right = std::max<std::int32_t>(right, std::max(o.Bounds.Left, o.Bounds.Right) + 10);
    bottom = std::max<std::int32_t>(bottom, std::max(o.Bounds.Top, o.Bounds.Bottom) + 10);
  }
  return QSize(std::max(right, 50), std::max(bottom, 50));
}

void DrawPlotPicture(QPainter& painter, TPlotRecord plot, bool inColor) {
  TPainterCanvas target(painter, {.Aliased = true});
  DrawPlotPicture(target, std::move(plot), inColor);
}

std::string PlotMetafile(const TPlotRecord& plot, bool inColor) {
  const QSize size = PlotPictureSize(plot);
  // The canvas gets the size that DrawPlotPicture computes again for a surface plot, so the view
  // fills the metafile exactly.
  TWmfCanvas target(size.width(), size.height());
  DrawPlotPicture(target, plot, inColor);
  return target.Bytes();
}

void DrawPlotPicture(TCanvas& target, TPlotRecord plot, bool inColor) {
  UnselectAll(plot);
  if (IsSurfacePlot(plot)) {
    const QSize size = PlotPictureSize(plot);
    // The rectangle has the viewer's own size, so the view is drawn at scale 1.
    DrawSurfaceView(target, plot, TIntRect{0, 0, size.width(), size.height()}, !inColor, false);
    return;
  }
  TPlotDrawOptions options;
  options.CopyDrawing = true;
  options.Grey = !inColor;
  DisplayPlot(target, plot, options);
}

bool WritePlotPng(TPlotRecord& plot, const std::string& path) {
  QImage image(WindowPictureSize(plot), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // The file has the window's size, but the drawing itself is the one the other pictures use.
    DrawPlotPicture(painter, plot, true);
  }
  return image.save(QString::fromStdString(path), "PNG");
}

bool WritePlotSvg(TPlotRecord& plot, const std::string& path) {
  QSvgGenerator svg;
  svg.setFileName(QString::fromStdString(path));
  svg.setSize(WindowPictureSize(plot));
  svg.setViewBox(QRect(QPoint(0, 0), WindowPictureSize(plot)));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  DrawPlotPicture(painter, plot, true);
  return painter.end();
}

}  // namespace qor::plots
