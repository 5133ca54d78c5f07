/*
 * Keeps drawing calls as a list of records and turns the recorded texts back into readable lines.
 * Each drawing method appends one entry to Operations, stamped with the font selected at that
 * moment; only texts and fills also carry a colour. Lines, FindText and Texts read that list
 * without changing it, so they show whatever has been drawn so far.
 */
#include "driver/models/recording_target.h"

#include <algorithm>

namespace qor::results {

// The width counts bytes, not glyphs: with the default metrics "abc" is 3 * 7 = 21 wide, or 3 * 5
// = 15 in a small kind.
std::int32_t TRecordingTarget::TextWidth(const std::string& text) {
  const bool small = font_ == FontSmall || font_ == FontSymbolSmall;
  return static_cast<std::int32_t>(text.size()) * (small ? smallCharWidth_ : charWidth_);
}

void TRecordingTarget::DrawText(std::int32_t x, std::int32_t y, const std::string& text) {
  Operations.push_back({"text", x, y, 0, 0, text, font_, color_});
}

void TRecordingTarget::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Operations.push_back({"line", x1, y1, x2, y2, {}, font_, {}});
}

void TRecordingTarget::FillRect(const TRect& r, TRgb color) {
  Operations.push_back({"fill", r.Left, r.Top, r.Right, r.Bottom, {}, font_, color});
}

void TRecordingTarget::InvertRect(const TRect& r) {
  Operations.push_back({"invert", r.Left, r.Top, r.Right, r.Bottom, {}, font_, {}});
}

// The radius travels in X2; Y2 stays 0.
void TRecordingTarget::DrawDot(std::int32_t cx, std::int32_t cy, std::int32_t radius) {
  Operations.push_back({"dot", cx, cy, radius, 0, {}, font_, {}});
}

void TRecordingTarget::DrawBarAccent(char c, std::int32_t x, double, std::int32_t width, std::int32_t y) {
  Operations.push_back({"bar", x, y, width, 0, std::string(1, c), font_, {}});
}

void TRecordingTarget::DrawHatAccent(char c, std::int32_t x, double, std::int32_t width, std::int32_t y) {
  Operations.push_back({"hat", x, y, width, 0, std::string(1, c), font_, {}});
}

std::vector<std::string> TRecordingTarget::Lines(std::int32_t lineHeight) const {
  std::vector<const TOperation*> texts;
  for (const TOperation& op : Operations)
    if (op.Kind == "text") texts.push_back(&op);
  // Stable, so pieces at the same height keep their drawing order.
  std::stable_sort(texts.begin(), texts.end(), [](const TOperation* a, const TOperation* b) { return a->Y < b->Y; });
  // Bands of one line each: raised and lowered pieces belong to the line they stand on.
  std::vector<std::vector<const TOperation*>> bands;
  std::int32_t bandY = 0;
  for (const TOperation* op : texts) {
    // The limit is measured from the band's topmost piece and does not drift with later ones. With
    // lineHeight 16 a band opened at 100 takes pieces down to 108, and 109 starts the next.
    if (bands.empty() || op->Y > bandY + lineHeight / 2) {
      bands.emplace_back();
      bandY = op->Y;
    }
    bands.back().push_back(op);
  }
  std::vector<std::string> lines;
  for (auto& band : bands) {
    std::stable_sort(band.begin(), band.end(), [](const TOperation* a, const TOperation* b) { return a->X < b->X; });
    std::string line;
    for (const TOperation* op : band) line += op->Text;
    lines.push_back(line);
  }
  return lines;
}

// The result points into Operations, so any further drawing call may invalidate it.
const TRecordingTarget::TOperation* TRecordingTarget::FindText(const std::string& text) const {
  for (const TOperation& op : Operations)
    if (op.Kind == "text" && op.Text == text) return &op;
  return nullptr;
}

std::vector<std::string> TRecordingTarget::Texts() const {
  std::vector<std::string> texts;
  for (const TOperation& op : Operations)
    if (op.Kind == "text") texts.push_back(op.Text);
  return texts;
}

}  // namespace qor::results
