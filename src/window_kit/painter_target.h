// The drawing target on a QPainter: the window, a printer page or a picture (SVG, image). The fonts
// derive from one base font: bold, italic, a small size for subscripts and exponents, and the Symbol
// kinds, whose characters are drawn as their Unicode letters and signs.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <optional>

#include "driver/models/draw_target.h"

namespace qor::results {

class TPainterTarget : public TDrawTarget {
 public:
  TPainterTarget(QPainter& painter, const QFont& base);
  void SelectFont(TFontKind kind) override;
  std::int32_t TextWidth(const std::string& text) override;
  void SetTextColor(TRgb color) override;
  void SetBackColor(TRgb color) override;
  void DrawText(std::int32_t x, std::int32_t y, const std::string& text) override;
  void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void FillRect(const TRect& rect, TRgb color) override;
  void InvertRect(const TRect& rect) override;
  void DrawDot(std::int32_t cx, std::int32_t cy, std::int32_t radius) override;
  void DrawBarAccent(char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) override;
  void DrawHatAccent(char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) override;

  // The character width and line height of the base font (the screen metrics of the layout).
  static std::int32_t CharWidthOf(const QFont& base);
  static std::int32_t LineHeightOf(const QFont& base);

 private:
  QString Displayed(const std::string& text) const;
  QPainter& painter_;
  std::array<QFont, 7> fonts_;
  std::array<std::optional<QFontMetricsF>, 7> metrics_;
  TFontKind kind_ = FontNormal;
  QColor text_ = Qt::black;
};

}  // namespace qor::results
