// A drawing target that writes a Windows metafile (the older 16-bit form, with its placeable header):
// every line, shape and text drawn becomes a record of its own, with the pens, brushes and fonts they
// use made as metafile objects. Texts are measured with the screen's font metrics, as on the window,
// so that a picture is laid out as the window shows it. Coordinates are whole pixels at 96 per inch
// and must lie within -32768..32767.
#pragma once

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/models/canvas.h"

namespace qor {

class TPainterCanvas;

class TWmfCanvas : public TCanvas {
 public:
  // A picture of width x height pixels.
  TWmfCanvas(std::int32_t width, std::int32_t height);
  ~TWmfCanvas() override;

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

  // The metafile's bytes: the placeable header, the metafile header, the records and the end record.
  std::string Bytes() const;

 private:
  using TWords = std::vector<std::uint16_t>;
  void Record(std::uint16_t function, const TWords& params);
  // A new object in the lowest free slot, selected; the slot it replaces is deleted.
  void Create(std::uint16_t function, const TWords& params, std::int32_t& slot);
  void SelectPen();
  void SelectBrush();
  void SelectNullPen();
  void SelectFont();
  static void Colour(TWords& w, TRgb c);
  static void Points(TWords& w, const std::vector<TPoint>& points);

  std::int32_t width_, height_;
  std::vector<std::uint16_t> records_;
  std::uint32_t maxRecord_ = 0;
  std::vector<bool> slots_;
  std::int32_t penSlot_ = -1, brushSlot_ = -1, fontSlot_ = -1;
  // the pen, brush and font asked for, and whether the selected objects still are those
  TPenStyle penStyle_ = TPenStyle::Solid;
  std::int32_t penWidth_ = 1;
  TRgb penColor_{};
  bool penSelected_ = false;
  TBrushStyle brushStyle_ = TBrushStyle::Hollow;
  TRgb brushColor_{255, 255, 255};
  bool brushSelected_ = false;
  TCanvasFont font_{};
  bool fontSelected_ = false;
  bool clipped_ = false;
  // the measuring of texts
  QImage measureImage_;
  QPainter measurePainter_;
  std::unique_ptr<TPainterCanvas> measure_;
};

}  // namespace qor
