// Print jobs and page layout: one job at a time, on a page device (a printer, a PDF file, the preview's
// printer, or a recording in tests). A job is opened with a title and a copy count, receives lines from
// one or more windows, breaks pages with a fixed three-line page header, leaves out the pages outside the
// page range, and is closed again. All of it is computed here on the drawing target, without Qt, so the
// pages can be checked without a printer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/models/result_fonts.h"

namespace qor::results {

// The page device of a job. Sizes are device pixels.
class TPrintDevice {
 public:
  virtual ~TPrintDevice() = default;
  virtual TCanvas& Target() = 0;
  virtual std::int32_t PageWidth() const = 0;
  virtual std::int32_t PageHeight() const = 0;
  virtual std::int32_t PixelsPerInch() const = 0;
  // Prepares the printer fonts for the job's font height (pixels, negative: character height).
  virtual void SetFontHeight(std::int32_t height) = 0;
  // Height plus external leading of the normal printer font, and its average character width.
  virtual std::int32_t FontLineHeight() = 0;
  virtual std::int32_t AverageCharWidth() = 0;
  // Starts the document; false when the device refuses (nothing is written then).
  virtual bool BeginDocument(const std::string& title, std::int32_t copies) = 0;
  // Ends the sheet drawn so far and starts the next one.
  virtual void NewSheet() = 0;
  // Ends the document (the output is complete), or abandons it (no output is left).
  virtual void EndDocument() = 0;
  virtual void AbortDocument() = 0;
  // Whether the device makes the job's copies itself (a printer); one that does not (a PDF file) is
  // given the pages of every copy, drawn again.
  virtual bool MakesCopies() const { return true; }
};

// The job's drawing target: measures and selects on the device's target always, draws on it only while
// the page lies in the page range (a page outside the range is laid out but leaves no trace).
class TPageGate : public TCanvas {
 public:
  TPageGate(TPrintDevice& device, const bool& open) : device_(device), open_(open) {}
  void SetPen(TPenStyle style, std::int32_t width, TRgb color) override { inner().SetPen(style, width, color); }
  void SetBrush(TBrushStyle style, TRgb color) override { inner().SetBrush(style, color); }
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
    if (open_) inner().Line(x1, y1, x2, y2);
  }
  void Polyline(const std::vector<TPoint>& points) override {
    if (open_) inner().Polyline(points);
  }
  void Polygon(const std::vector<TPoint>& points) override {
    if (open_) inner().Polygon(points);
  }
  void Rectangle(const TIntRect& rect, std::int32_t radius) override {
    if (open_) inner().Rectangle(rect, radius);
  }
  void Ellipse(const TIntRect& rect) override {
    if (open_) inner().Ellipse(rect);
  }
  void Arc(const TIntRect& rect, std::int32_t start, std::int32_t span) override {
    if (open_) inner().Arc(rect, start, span);
  }
  void Dot(std::int32_t cx, std::int32_t cy, std::int32_t radius) override {
    if (open_) inner().Dot(cx, cy, radius);
  }
  void FillRect(const TIntRect& rect, TRgb color) override {
    if (open_) inner().FillRect(rect, color);
  }
  void InvertRect(const TIntRect& rect) override {
    if (open_) inner().InvertRect(rect);
  }
  void SetFont(const TCanvasFont& font) override { inner().SetFont(font); }
  std::int32_t TextWidth(const std::string& text) override { return inner().TextWidth(text); }
  std::int32_t TextHeight(const std::string& text) override { return inner().TextHeight(text); }
  using TCanvas::Text;
  // A text that would run past the page's right edge is cut there (a character that would not fit
  // whole is left out), so the printer, the PDF file and the preview all end a long line at one place.
  void Text(std::int32_t x, std::int32_t y, const std::string& text, TRgb color) override {
    if (!open_) return;
    const std::int32_t room = device_.PageWidth() - x;
    if (room <= 0) return;
    if (inner().TextWidth(text) <= room) {
      inner().Text(x, y, text, color);
      return;
    }
    // the longest head of the text that fits
    std::size_t low = 0, high = text.size();
    while (low < high) {
      const std::size_t mid = (low + high + 1) / 2;
      if (inner().TextWidth(text.substr(0, mid)) <= room) low = mid;
      else high = mid - 1;
    }
    if (low > 0) inner().Text(x, y, text.substr(0, low), color);
  }
  void Accent(TAccent accent, char c, std::int32_t x, double scale, std::int32_t width, std::int32_t y) override {
    if (!open_) return;
    inner().SetTextColor(TextColor());
    inner().Accent(accent, c, x, scale, width, y);
  }
  void SetClip(const TIntRect* rect) override { inner().SetClip(rect); }
  bool Picture(const TIntRect& rect, const std::string& stream) override { return !open_ || inner().Picture(rect, stream); }

 private:
  TCanvas& inner() { return device_.Target(); }
  TPrintDevice& device_;
  const bool& open_;
};

// Preview commands.
inline constexpr std::int32_t PreviewNone = 0, PreviewNext = 1, PreviewCancel = 2, PreviewBack = 99;

// Whether every item of a page range ("1-3, 5") is well formed; an illegal character leaves message 376
// in ErrorNumber and MessageText, as printing with the range would.
bool PageRangeAccepted(const std::string& range);

class TPrintJob {
 public:
  // The printer font size, the line spacing and printing in colour start from the preferences.
  explicit TPrintJob(TPrintDevice& device);
  TPrintJob(const TPrintJob&) = delete;
  TPrintJob& operator=(const TPrintJob&) = delete;

  // ---- Job state ----
  bool PrintPreview = false;
  bool PrintJobOpen = false;
  std::string PrintJobTitle;
  std::int32_t PrintCopies = 1;
  std::int32_t PageWidth = 0, PageHeight = 0;
  std::int32_t PrinterPixelsPerInch = 0, PrintDotsPerInch = 0;
  std::int32_t PrintLeftMargin = 0, PrintRightMargin = 0;
  std::int32_t PrintLineHeight = 0, PrintCharWidth = 0;
  std::int32_t PrintLinesPerPage = 0;
  std::int32_t PrintLine = 0;
  std::int32_t PrintPageNumber = 0;
  bool PrintAllPages = true;
  std::string PageRangeText;
  bool PageIsSelected = true;
  std::int32_t PreviewCommand = PreviewNone;
  // Sheets the device was given so far (the pages of the output).
  std::int32_t SheetsOut = 0;

  // ---- Settings read by the layout ----
  std::int32_t PrinterFontSize = 0;   // size index 0..6
  std::int32_t PrintLineSpacing = 0;  // 0 single, 1 one and a half, 2 double
  bool PrintInColor = false;
  bool HeaderOff = false;             // the Alt key is held: pages carry no header
  std::string ProgramVersion;
  // The header's left text after "File:" is the title; a distributable program names its own file.
  std::string DistributableText;
  // The date and time of the page header (the locale's short date and long time).
  std::function<std::string()> DateText;
  // A line height of a device without text metrics.
  std::int32_t ScreenLineHeight = 16;

  TPrintDevice& Device() { return device_; }
  // Where the windows draw: the device's target, gated by the page range.
  TCanvas& Target() { return gate_; }

  // Opens the job and prints the first page header; false when the device refuses.
  bool BeginPrintJob(const std::string& title, std::int32_t copies);
  // Page metrics, fonts, margins, line height and lines per page; PrintLine := 1.
  void SetupPrintPage();
  // The three-line header of a new page; counts the page.
  void PrintPageHeader();
  // Moves PrintLine down n lines, breaking the page when it passes the last body line.
  void AdvancePrintLines(std::int32_t n);
  // Ends the current page and begins the next one with its header.
  void NewPrintPage();
  // Ends the page of one copy and starts the first page of the next copy on a sheet of its own, its
  // pages numbered from 1 again (for a device that does not make copies itself).
  void StartAnotherCopy();
  bool DeviceMakesCopies() const { return device_.MakesCopies(); }
  // Closes the job (the document is ended). Nothing happens when no job is open.
  void EndPrintJob();
  // Abandons an open job: the device leaves no output.
  void AbortPrintJob();
  // Whether page n lies in the page range; an illegal character sets ErrorNumber 376 (message 664 as
  // its second parameter) and gives false.
  bool PageSelected(std::int32_t n);
  // The y of the current line, and the right edge of the body.
  std::int32_t LineY() const { return PrintLine * PrintLineHeight; }
  std::int32_t RightEdge() const { return PageWidth - PrintRightMargin; }
  // The last body line of a page.
  std::int32_t LastBodyLine() const { return PrintLinesPerPage - 3; }
  // Whether drawing should stop (the preview was cancelled or Back was pressed).
  bool Stopped() const { return PreviewCommand > PreviewNext; }
  // Whether the current page holds nothing below its header yet (a blank line or less): a page break
  // there would leave a page with its header only.
  bool PageBodyEmpty() const { return PrintLine <= bodyTop_ + 1; }

 private:
  void StartSheetIfKept();
  std::int32_t bodyTop_ = 0;  // the line the current page's body starts at
  TPrintDevice& device_;
  TPageGate gate_;
  bool sheetKept_ = false;  // the sheet holds a page in the range
};

// Fewest lines a page is given: the three header lines, the line advance after a break and one body
// line below it need eight; fewer would break again inside the header without end.
inline constexpr std::int32_t MinLinesPerPage = 8;

}  // namespace qor::results
