// The drawing target on a QPainter: a window, a printer page or a picture (PNG, JPEG, SVG). Fonts are
// made from their description: a face of the face table at a point size turned into pixels at the
// target's font resolution, a pixel height in the face with a sans-serif fallback, or a percentage of the
// base font the target was given. Texts in one of the Symbol font's readings are drawn as their Unicode
// letters and signs.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <optional>

#include "driver/models/canvas.h"

namespace qor {

struct TCanvasSetup {
  // The resolution point sizes are turned into pixels at (96 on the screen, the printer's on a page).
  int FontPixelsPerInch = 96;
  // The base font of fonts given as a percentage of it (the painter's font when none).
  std::optional<QFont> BaseFont{};
  // Hard-edged lines and shapes: antialiasing off.
  bool Aliased = false;
};

class TPainterCanvas : public TCanvas {
 public:
  explicit TPainterCanvas(QPainter& painter, TCanvasSetup setup = {});

  void SetPen(TPenStyle style, std::int32_t width, TRgb color) override;
  void SetBrush(TBrushStyle style, TRgb color) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TIntRect& rect, std::int32_t radius) override;
  void Ellipse(const TIntRect& rect) override;
  void Arc(const TIntRect& rect, std::int32_t start, std::int32_t span) override;
  void Dot(std::int32_t cx, std::int32_t cy, std::int32_t radius) override;
  void FillRect(const TIntRect& rect, TRgb color) override;
  void InvertRect(const TIntRect& rect) override;
  void SetFont(const TCanvasFont& font) override;
  std::int32_t TextWidth(const std::string& text) override;
  std::int32_t TextHeight(const std::string& text) override;
  using TCanvas::Text;
  void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) override;
  void Accent(TAccent accent, char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) override;
  void SetClip(const TIntRect* rect) override;
  bool Picture(const TIntRect& rect, const std::string& stream) override;

  // The text as drawn in a character set (Windows-1252, or one of the Symbol font's readings).
  static QString Shown(const std::string& text, TGlyphs glyphs);
  // The character width and line height of a base font (the screen metrics of the result windows).
  static std::int32_t CharWidthOf(const QFont& base);
  static std::int32_t LineHeightOf(const QFont& base);

 private:
  const QFontMetricsF& Metrics();
  QPainter& painter_;
  TCanvasSetup setup_;
  QFont base_;
  TCanvasFont font_;
  QFont qfont_;
  std::optional<QFontMetricsF> metrics_;
  QPen pen_;
};

}  // namespace qor
