// The plot drawing target on a QPainter: the window, a printer page, or a PNG or SVG picture.
#pragma once

#include <QFont>
#include <QPainter>

#include "core/plot_records.h"
#include "driver/models/plot_draw_target.h"

namespace qor::plots {

class TPlotPainterTarget : public TPlotDrawTarget {
 public:
  // fontPixelsPerInch: the resolution the point sizes of fonts are turned into pixels at (96 on the
  // screen, the printer's on a printed page).
  explicit TPlotPainterTarget(QPainter& painter, int fontPixelsPerInch = 96);
  void SetPen(TPenStyle style, std::int32_t width, TRgb color) override;
  void SetBrush(TBrushStyle style, TRgb color) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TIntRect& rect, std::int32_t radius) override;
  void Ellipse(const TIntRect& rect) override;
  void FillRect(const TIntRect& rect, TRgb color) override;
  void SetFont(const TPlotFont& font) override;
  std::int32_t TextWidth(const std::string& text) override;
  std::int32_t TextHeight(const std::string& text) override;
  void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) override;
  void SetClip(const TIntRect* rect) override;
  bool Picture(const TIntRect& rect, const std::string& stream) override;

 private:
  QString Shown(const std::string& text) const;
  QPainter& painter_;
  int fontPixelsPerInch_ = 96;
  TPlotFont font_;
  QFont qfont_;
};

// Draws a plot into a PNG file or an SVG file of the plot's window size; false when the file cannot
// be written.
bool WritePlotPng(TPlotRecord& plot, const std::string& path);
bool WritePlotSvg(TPlotRecord& plot, const std::string& path);

}  // namespace qor::plots
