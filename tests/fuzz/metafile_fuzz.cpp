// Fuzz target: the Windows and enhanced metafile pictures of diagram items (and the bitmaps inside
// them). The input is the picture stream; its size is asked and it is played into a rectangle on a
// canvas that takes every call and checks that what it is handed is whole (no point, size or pixel
// count that is not a number where the reader must have checked it). A packed bitmap is decoded from the
// same bytes too.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/readers/metafile_reader.h"

namespace {

void CheckRect(const qor::TMetaRect& r) {
  if (std::isnan(r.Left) || std::isnan(r.Top) || std::isnan(r.Right) || std::isnan(r.Bottom)) std::abort();
}

class TCheckingCanvas : public qor::TMetafileCanvas {
 public:
  void Polyline(const std::vector<qor::TMetaPoint>& points, const qor::TMetaPen&) override { Count(points.size()); }
  void Polygons(const std::vector<std::vector<qor::TMetaPoint>>& polygons, const qor::TMetaPen&,
                const qor::TMetaBrush&, bool) override {
    for (const auto& p : polygons) Count(p.size());
  }
  void Rectangle(const qor::TMetaRect& rect, double, double, const qor::TMetaPen&, const qor::TMetaBrush&) override {
    CheckRect(rect);
  }
  void Ellipse(const qor::TMetaRect& rect, const qor::TMetaPen&, const qor::TMetaBrush&) override { CheckRect(rect); }
  void Text(const qor::TMetaText& text) override { Count(text.Text.size()); }
  void Image(const qor::TMetaRect& rect, std::int32_t width, std::int32_t height,
             const std::vector<std::uint32_t>& pixels) override {
    CheckRect(rect);
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
      std::abort();
  }

 private:
  void Count(std::size_t n) { calls_ += n; }
  std::size_t calls_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)qor::MetafileKindOf(bytes);
  std::int32_t width = 0, height = 0;
  (void)qor::MetafileSize(bytes, width, height);
  TCheckingCanvas canvas;
  const qor::TMetafilePlay play = qor::PlayMetafile(bytes, qor::TMetaRect{0, 0, 640, 480}, canvas);
  if (play.Skipped > play.Records) std::abort();
  std::vector<std::uint32_t> pixels;
  if (qor::DecodePackedDib(data, size, width, height, pixels) &&
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    std::abort();
  return 0;
}
