// A page device that records each sheet's drawing with fixed metrics: pages of 850 x 1100 pixels at 100
// pixels per inch, characters 7 pixels wide, a font line of 15 pixels (18 with single spacing), so a
// page holds 61 lines and half-inch margins of 50 pixels.
#pragma once

#include <string>
#include <vector>

#include "driver/models/recording_canvas.h"
#include "window_kit/print_job.h"

namespace qor::results {

class TRecordingDevice : public TPrintDevice {
 public:
  TCanvas& Target() override { return target; }
  std::int32_t PageWidth() const override { return Width; }
  std::int32_t PageHeight() const override { return Height; }
  std::int32_t PixelsPerInch() const override { return 100; }
  void SetFontHeight(std::int32_t h) override { FontHeight = h; }
  std::int32_t FontLineHeight() override { return 15; }
  std::int32_t AverageCharWidth() override { return 7; }
  bool BeginDocument(const std::string& title, std::int32_t copies) override {
    Title = title;
    Copies = copies;
    Began = Refuse ? Began : Began + 1;
    return !Refuse;
  }
  void NewSheet() override { CloseSheet(); }
  void EndDocument() override {
    CloseSheet();
    Ended = true;
  }
  void AbortDocument() override { Aborted = true; }

  // The texts of sheet n (from 0), one entry per line of 18 pixels, and every text operation of it.
  std::vector<std::string> Lines(std::size_t n) const {
    TRecordingCanvas t;
    t.Calls = Sheets.at(n);
    return t.Lines(18);
  }
  const TRecordingCanvas::TCall* Find(std::size_t n, const std::string& text) const {
    for (const auto& op : Sheets.at(n))
      if (op.Kind == "text" && op.Text == text) return &op;
    return nullptr;
  }

  std::int32_t Width = 850, Height = 1100;
  bool Refuse = false, Ended = false, Aborted = false;
  int Began = 0, Copies = 0;
  std::int32_t FontHeight = 0;
  std::string Title;
  std::vector<std::vector<TRecordingCanvas::TCall>> Sheets;

 private:
  void CloseSheet() {
    Sheets.emplace_back(target.Calls.begin() + static_cast<std::ptrdiff_t>(start_), target.Calls.end());
    start_ = target.Calls.size();
  }
  TRecordingCanvas target{7, 5};
  std::size_t start_ = 0;
};

// A job on a recording device with a fixed date and version.
inline void PrepareJob(TPrintJob& job) {
  job.DateText = [] { return std::string("15.12.2026 10:00:00"); };
  job.ProgramVersion = "6.546";
}

}  // namespace qor::results
