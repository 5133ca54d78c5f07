#include "diagram/diagram_printing.h"

#include <QApplication>
#include <QColor>
#include <QFontMetricsF>
#include <QStyle>
#include <QSvgRenderer>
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
#include "diagram/diagram_glyphs.h"
#include "diagram/diagram_pictures.h"
#include "driver/models/diagram_painting.h"
#include "platform/text_codec.h"
#include "window_kit/painter_canvas.h"

namespace qor::diagram {

namespace {

std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// One button drawn as a picture of a button: a silver rectangle with rounded corners, the picture the
// button shows on the screen and its caption.
struct TButtonPicture {
  std::string Caption;
  TIntRect Rect;
  QString Glyph;  // the picture's SVG file; empty for none
  bool Bold = true;
};

// The buttons of the level that show, at their places and sizes on the screen, with the pictures they
// show there.
std::vector<TButtonPicture> VisibleButtons(const TDiagram& d, std::int32_t level) {
  std::vector<TButtonPicture> out;
  const auto fixed = [&out](const TFixedButton& b, std::int32_t defaultWidth, const QString& glyph) {
    if (b.Hidden) return;
    const QString shown = b.NoPicture ? QString() : glyph;
    TIntRect r = PackedRectToRect(b.Bounds);
    r.Left = std::max(0, r.Left);
    r.Top = std::max(0, r.Top);
    if (r.Right <= r.Left) r.Right = r.Left + std::max(defaultWidth, SizeButtonCaption(b.Caption, !shown.isEmpty()));
    if (r.Bottom <= r.Top) r.Bottom = r.Top + DiagramButtonHeight;
    out.push_back({b.Caption, r, shown});
  };
  const TDiagramWindowState* win = DiagramWindowOfLevel(const_cast<TDiagram&>(d), level);
  // the Calculate button is at least 60 x 25 pixels on the screen
  if (win != nullptr && !win->Calculate.Hidden) {
    const TFixedButton& c = win->Calculate;
    const TIntRect r = PackedRectToRect(c.Bounds);
    out.push_back({c.Caption,
                   TIntRect{r.Left, r.Top, r.Left + std::max(60, r.Right - r.Left), r.Top + std::max<std::int32_t>(DiagramButtonHeight, r.Bottom - r.Top)},
                   c.NoPicture ? QString() : ButtonGlyphFile(TButtonGlyph::Calculate)});
  }
  if (level == 0) {
    fixed(d.Save, 60, QString());
    fixed(d.Load, 60, QString());
  }
  if (win != nullptr) fixed(win->Help, 60, ButtonGlyphFile(TButtonGlyph::Help));
  for (const TDiagramButtonRecord& b : d.Buttons) {
    if (b.Level != level || !b.Visible) continue;
    const QString glyph = AddedButtonGlyphFile(b);
    TIntRect r = PackedRectToRect(b.Bounds);
    // (a button never placed stands at 10, 10, as on the screen)
    if (r.Left == 0 && r.Right == 0) r.Left = 10;
    if (r.Top == 0 && r.Bottom == 0) r.Top = 10;
    r.Left = std::max(0, r.Left);
    r.Top = std::max(0, r.Top);
    if (r.Right <= r.Left) r.Right = r.Left + SizeButtonCaption(b.Caption, !glyph.isEmpty());
    if (r.Bottom <= r.Top) r.Bottom = r.Top + DiagramButtonHeight;
    out.push_back({b.Caption, r, glyph});
  }
  return out;
}

// The buttons drawn in the diagram's screen pixels (the painter scales them to the page): the glyph at
// its size on the screen, 5 pixels right of and below the corner, the caption centred between the
// glyph's right end (the button's left edge without one) and the button's right edge, its top a quarter
// of the button's height below the button's top.
void DrawButtonPictures(QPainter& painter, const TDiagram& d, std::int32_t level) {
  const int glyphSize = QApplication::style() != nullptr ? QApplication::style()->pixelMetric(QStyle::PM_ButtonIconSize) : 16;
  for (const TButtonPicture& b : VisibleButtons(d, level)) {
    painter.save();
    const QRect r(b.Rect.Left, b.Rect.Top, b.Rect.Right - b.Rect.Left, b.Rect.Bottom - b.Rect.Top);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRoundedRect(r, 5, 5);
    int captionLeft = r.left();
    if (!b.Glyph.isEmpty()) {
      QSvgRenderer glyph(b.Glyph);
      const QRectF place(r.left() + 5, r.top() + 5, glyphSize, glyphSize);
      if (glyph.isValid()) {
        // the picture keeps its proportions in its square, as on the screen
        QSizeF size = glyph.defaultSize();
        size.scale(place.size(), Qt::KeepAspectRatio);
        glyph.render(&painter, QRectF(place.center() - QPointF(size.width() / 2, size.height() / 2), size));
      }
      captionLeft = r.left() + 5 + glyphSize;
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);  // 8 points at screen resolution
    font.setBold(b.Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString caption = platform::FromWindows1252(b.Caption);
    const QFontMetricsF metrics(font, painter.device());
    const double width = metrics.horizontalAdvance(caption);
    const double x = captionLeft + (r.right() + 1 - captionLeft - width) / 2;
    painter.drawText(QPointF(x, r.top() + r.height() / 4.0 + metrics.ascent()), caption);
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
