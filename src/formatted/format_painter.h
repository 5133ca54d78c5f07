// The typeset equations' drawing target on a QPainter: the window, or a picture (SVG, image). Fonts are
// a sans-serif face at the requested pixel size; the Symbol style draws its characters as their Unicode
// letters and signs.
#pragma once

#include <QFont>
#include <QPainter>

#include <map>
#include <utility>

#include "driver/models/format_target.h"

namespace qor::formatted {

class TFormatPainter : public TFormatTarget {
 public:
  explicit TFormatPainter(QPainter& painter) : painter_(painter) {}
  void SelectFont(std::int32_t size, std::int32_t style) override;
  std::int32_t TextWidth(const std::string& text) override;
  std::int32_t TextHeight(const std::string& text) override;
  void SetTextColor(TRgb color) override;
  void DrawText(std::int32_t x, std::int32_t y, const std::string& text) override;
  void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void DrawHalfEllipse(const TIntRect& rect, bool left) override;
  void InvertRect(const TIntRect& rect) override;
  void DrawDot(std::int32_t cx, std::int32_t cy, std::int32_t radius) override;

  // The text as drawn in the given style (Windows-1252, or the Symbol font's letters and signs).
  static QString Displayed(const std::string& text, std::int32_t style);

 private:
  const QFont& Font(std::int32_t size, std::int32_t style);
  QPainter& painter_;
  std::map<std::pair<std::int32_t, std::int32_t>, QFont> fonts_;
  std::int32_t size_ = 13, style_ = 0;
  QColor text_ = Qt::black;
};

}  // namespace qor::formatted
