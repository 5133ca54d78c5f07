#include "diagram/diagram_printing.h"

#include <QColor>
#include <QFont>
#include <QImageWriter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/settings.h"
#include "diagram/diagram_pictures.h"
#include "driver/models/diagram_painting.h"
#include "platform/text_codec.h"
#include "window_kit/painter_canvas.h"

namespace qor::diagram {

namespace {

std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// One button drawn as a picture of a button: a silver rectangle with rounded corners and its caption.
struct TButtonPicture {
  std::string Caption;
  TIntRect Rect;
  bool Bold = true;
};

std::vector<TButtonPicture> VisibleButtons(const TDiagram& d, std::int32_t level) {
  std::vector<TButtonPicture> out;
  const auto fixed = [&out](const TFixedButton& b) {
    if (b.Hidden) return;
    TIntRect r = PackedRectToRect(b.Bounds);
    if (r.Right <= r.Left) r.Right = r.Left + 91;
    if (r.Bottom <= r.Top) r.Bottom = r.Top + DiagramButtonHeight;
    out.push_back({b.Caption, r});
  };
  const TDiagramWindowState* win = DiagramWindowOfLevel(const_cast<TDiagram&>(d), level);
  if (win != nullptr) fixed(win->Calculate);
  if (level == 0) {
    fixed(d.Save);
    fixed(d.Load);
  }
  if (win != nullptr) fixed(win->Help);
  for (const TDiagramButtonRecord& b : d.Buttons) {
    if (b.Level != level || !b.Visible) continue;
    TIntRect r = PackedRectToRect(b.Bounds);
    if (r.Bottom <= r.Top) r.Bottom = r.Top + DiagramButtonHeight;
    out.push_back({b.Caption, r});
  }
  return out;
}

void DrawButtonPictures(QPainter& painter, const TDiagram& d, std::int32_t level) {
  for (const TButtonPicture& b : VisibleButtons(d, level)) {
    painter.save();
    const QRect r(b.Rect.Left, b.Rect.Top, b.Rect.Right - b.Rect.Left, b.Rect.Bottom - b.Rect.Top);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRoundedRect(r, 5, 5);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);  // 8 points at screen resolution
    font.setBold(b.Bold);
    painter.setFont(font);
    painter.drawText(r, Qt::AlignCenter, platform::FromWindows1252(b.Caption));
    painter.restore();
  }
}

// Paints the level in screen coordinates shifted by the extent's top-left corner.
void PaintLevel(QPainter& painter, TDiagram& d, std::int32_t level, const TIntRect& extent, bool solutionCurrent) {
  TPainterCanvas target(painter, {.FontPixelsPerInch = DiagramScreenPixelsPerInch, .Aliased = true});
  TDiagramPaintOptions o;
  o.Level = level;
  o.Printing = true;
  o.Distributable = true;  // no help lines on paper or in a picture
  o.SolutionCurrent = solutionCurrent;
  o.Scroll = TIntPoint{extent.Left, extent.Top};
  o.FormattedNames = Preferences.Byte(TPreferences::OffDisplaySubscripts) != 0;
  InstallContentPainters(o, painter, true);
  PaintDiagram(target, d, o);
  painter.save();
  painter.translate(-extent.Left, -extent.Top);
  DrawButtonPictures(painter, d, level);
  painter.restore();
}

}  // namespace

TIntRect MeasureDiagram(TDiagram& d, std::int32_t level) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter painter(&scratch);
  TPainterCanvas target(painter, {.FontPixelsPerInch = DiagramScreenPixelsPerInch, .Aliased = true});
  TDiagramPaintOptions o;
  o.Level = level;
  o.MeasureOnly = true;
  o.Distributable = true;
  TIntRect extent = PaintDiagram(target, d, o);
  // The buttons printed with the window belong to its extent.
  for (const TButtonPicture& b : VisibleButtons(d, level)) {
    const bool empty = extent.Right <= extent.Left && extent.Bottom <= extent.Top;
    const TIntRect r{std::max(0, b.Rect.Left), std::max(0, b.Rect.Top), std::max(0, b.Rect.Right),
                     std::max(0, b.Rect.Bottom)};
    extent = empty ? r
                   : TIntRect{std::min(extent.Left, r.Left), std::min(extent.Top, r.Top), std::max(extent.Right, r.Right),
                              std::max(extent.Bottom, r.Bottom)};
  }
  return extent;
}

void PrintDiagram(results::TPrintJob& job, QPainter& painter, TDiagram& d, std::int32_t level, bool solutionCurrent) {
  const TIntRect extent = MeasureDiagram(d, level);
  const std::int32_t w = extent.Right - extent.Left, h = extent.Bottom - extent.Top;
  const double full = static_cast<double>(std::max(job.PrinterPixelsPerInch, 1)) / DiagramScreenPixelsPerInch;
  job.AdvancePrintLines(1);
  // The block is as wide as the printable width allows and as tall as the body of the page has room for
  // below the current line; a block that would be made smaller than a page allows starts a page of its
  // own (unless this page holds nothing yet).
  const double printableWidth = std::max(1, job.PageWidth - job.PrintLeftMargin - job.PrintRightMargin);
  const auto room = [&job] { return std::max(1.0, static_cast<double>(job.LastBodyLine() * job.PrintLineHeight - job.LineY())); };
  const auto fitted = [&](double height) {
    double scale = full;
    const double rw = w * scale / printableWidth, rh = h * scale / height;
    if (rw > 1 || rh > 1) scale /= std::max(rw, rh);
    return scale;
  };
  // the room of an empty page: its body below the header and a blank line
  const double pageRoom = std::max(1.0, static_cast<double>((job.LastBodyLine() - 5) * job.PrintLineHeight));
  if (!job.PageBodyEmpty() && fitted(room()) < 0.9 * fitted(pageRoom)) {
    job.NewPrintPage();
    job.AdvancePrintLines(1);
  }
  const double scale = fitted(room());
  const std::int32_t top = job.LineY();
  const std::int32_t x0 = (job.PageWidth - Round(w * scale)) / 2;
  if (job.PageIsSelected) {
    painter.save();
    painter.translate(x0, top);
    painter.scale(scale, scale);
    PaintLevel(painter, d, level, extent, solutionCurrent);
    painter.restore();
  }
  // The lines the block took, up to the page's last body line at most: the next line printed breaks the
  // page, and nothing printed after it leaves no page that holds only its header.
  const std::int32_t lines = Round(h * scale) / std::max(job.PrintLineHeight, 1);
  job.PrintLine = std::min(job.PrintLine + lines + 3, job.LastBodyLine() - 1);
}

QImage DiagramImage(TDiagram& d, std::int32_t level, bool solutionCurrent) {
  const TIntRect extent = MeasureDiagram(d, level);
  const std::int64_t width = static_cast<std::int64_t>(JpegScale) * (extent.Right - extent.Left + 50);
  const std::int64_t height = static_cast<std::int64_t>(JpegScale) * (extent.Bottom - extent.Top + 25);
  if (width <= 0 || height <= 0 || width * height > MaxJpegPixels) return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) return {};
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(JpegScale, JpegScale);
  PaintLevel(painter, d, level, extent, solutionCurrent);
  return image;
}

std::int32_t MakeJpg(TDiagram& d, std::int32_t level, const std::string& fileName, std::int32_t quality, bool inColor,
                     bool solutionCurrent, std::string* error) {
  QImage image = DiagramImage(d, level, solutionCurrent);
  if (image.isNull()) {
    ShowMessageBox(MessageTextOf(msg::NotEnoughResourceMemory), MsgWarning, true);
    return msg::NotEnoughResourceMemory;
  }
  if (!inColor) image = image.convertToFormat(QImage::Format_Grayscale8);
  QImageWriter writer(platform::FromWindows1252(fileName), "jpeg");
  writer.setQuality(std::clamp(quality, 0, 100));
  if (!writer.write(image)) {
    if (error != nullptr) *error = writer.errorString().toStdString();
    return -1;
  }
  return 0;
}

}  // namespace qor::diagram
