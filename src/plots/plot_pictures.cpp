#include "plots/plot_pictures.h"

#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>

#include "driver/models/plot_painting.h"
#include "window_kit/painter_canvas.h"

namespace qor::plots {

namespace {

QSize PictureSize(const TPlotRecord& plot) {
  const TPlotSettings& s = plot.Settings;
  return QSize(std::max<int>(s.WindowWidth, s.Frame.Right + 80), std::max<int>(s.WindowHeight, s.Frame.Bottom + 100));
}

}  // namespace

bool WritePlotPng(TPlotRecord& plot, const std::string& path) {
  QImage image(PictureSize(plot), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TPainterCanvas target(painter, {.Aliased = true});
    TPlotDrawOptions options;
    options.CopyDrawing = true;
    DisplayPlot(target, plot, options);
  }
  return image.save(QString::fromStdString(path), "PNG");
}

bool WritePlotSvg(TPlotRecord& plot, const std::string& path) {
  QSvgGenerator svg;
  svg.setFileName(QString::fromStdString(path));
  svg.setSize(PictureSize(plot));
  svg.setViewBox(QRect(QPoint(0, 0), PictureSize(plot)));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  TPainterCanvas target(painter, {.Aliased = true});
  TPlotDrawOptions options;
  options.CopyDrawing = true;
  DisplayPlot(target, plot, options);
  return painter.end();
}

}  // namespace qor::plots
