#include "printing/printer_device.h"

#include <cstdio>

#include <QBrush>
#include <QFile>
#include <QPen>
#include <QTransform>
#include <QFontMetricsF>
#include <QPrinterInfo>

#include <cmath>

#include "commands/settings_changes.h"
#include "core/display_helpers.h"
#include "core/program_settings.h"
#include "platform/text_codec.h"

namespace qor::printing {

namespace {

// The paint engine of a printer outlives its documents and keeps the pen, brush, transform and the
// rest the last document drew with, while a painter begins each document from its defaults and passes
// on to the engine only what changes from them: a document that draws in the default black would draw
// in the last document's colour. Each setting is therefore changed and set back, so the engine takes
// the whole state of the new document.
void HandOverDefaultState(QPainter& painter) {
  const QPen pen = painter.pen();
  painter.setPen(QPen(Qt::white));
  painter.setPen(pen);
  const QBrush brush = painter.brush();
  painter.setBrush(Qt::black);
  painter.setBrush(brush);
  const QBrush background = painter.background();
  painter.setBackground(Qt::black);
  painter.setBackground(background);
  const Qt::BGMode mode = painter.backgroundMode();
  painter.setBackgroundMode(mode == Qt::OpaqueMode ? Qt::TransparentMode : Qt::OpaqueMode);
  painter.setBackgroundMode(mode);
  const QPointF origin = painter.brushOrigin();
  painter.setBrushOrigin(origin + QPointF(1, 1));
  painter.setBrushOrigin(origin);
  const qreal opacity = painter.opacity();
  painter.setOpacity(opacity / 2);
  painter.setOpacity(opacity);
  const QFont font = painter.font();
  QFont other = font;
  other.setItalic(!font.italic());
  painter.setFont(other);
  painter.setFont(font);
  const QTransform transform = painter.worldTransform();
  painter.setWorldTransform(QTransform::fromTranslate(1, 1) * transform);
  painter.setWorldTransform(transform);
}

}  // namespace

TPrinterDevice::TPrinterDevice(QPrinter& printer)
    : FontFace(QString::fromStdString(FontNameOfIndex(Preferences.Word(commands::prefs::PrinterFontIndex)))),
      printer_(printer) {}

TPrinterDevice::~TPrinterDevice() {
  if (painter_.isActive()) Finish(false);
}

TCanvas& TPrinterDevice::Target() {
  if (target_) return *target_;
  return idle_;
}

std::int32_t TPrinterDevice::PageWidth() const {
  return printer_.pageLayout().paintRectPixels(printer_.resolution()).width();
}

std::int32_t TPrinterDevice::PageHeight() const {
  return printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
}

std::int32_t TPrinterDevice::PixelsPerInch() const { return printer_.resolution(); }

void TPrinterDevice::SetFontHeight(std::int32_t height) {
  font_ = QFont(FontFace);
  const double ppi = std::max(1, printer_.resolution());
  font_.setPointSizeF(std::max(4.0, std::abs(height) * 72.0 / ppi));
  if (painter_.isActive()) target_.emplace(painter_, TCanvasSetup{.BaseFont = font_});
}

std::int32_t TPrinterDevice::FontLineHeight() {
  const QFontMetricsF m(font_, &printer_);
  return static_cast<std::int32_t>(std::lround(m.height() + m.leading()));
}

std::int32_t TPrinterDevice::AverageCharWidth() {
  return std::max(1, static_cast<int>(std::lround(QFontMetricsF(font_, &printer_).averageCharWidth())));
}

bool TPrinterDevice::BeginDocument(const std::string& title, std::int32_t copies) {
  // the job's copy count is its own: the printer keeps the one it was set up with for later jobs
  savedCopies_ = printer_.copyCount();
  printer_.setDocName(platform::FromWindows1252(title));
  printer_.setCopyCount(MakesCopies() ? copies : 1);
  finalName_ = partName_ = QString();
  if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty()) {
    finalName_ = printer_.outputFileName();
    partName_ = finalName_ + QStringLiteral(".part");
    printer_.setOutputFileName(partName_);
    // A file that cannot be made there fails here, in the caller's words, before the painter would say so
    // in the printing library's.
    QFile probe(partName_);
    if (!probe.open(QIODevice::WriteOnly)) {
      printer_.setCopyCount(savedCopies_);
      printer_.setOutputFileName(finalName_);
      finalName_ = partName_ = QString();
      return false;
    }
    probe.close();
  }
  // no printer of the system to print on: the caller says so, before the painter would in the printing
  // library's words
  if (printer_.outputFormat() == QPrinter::NativeFormat && printer_.printerName().isEmpty() &&
      QPrinterInfo::availablePrinterNames().isEmpty()) {
    printer_.setCopyCount(savedCopies_);
    return false;
  }
  if (!painter_.begin(&printer_)) {
    printer_.setCopyCount(savedCopies_);
    if (!finalName_.isEmpty()) {
      printer_.setOutputFileName(finalName_);
      QFile::remove(partName_);
    }
    return false;
  }
  HandOverDefaultState(painter_);
  target_.emplace(painter_, TCanvasSetup{.BaseFont = font_});
  return true;
}

bool TPrinterDevice::MakesCopies() const {
  return printer_.outputFormat() == QPrinter::NativeFormat && printer_.supportsMultipleCopies();
}

void TPrinterDevice::NewSheet() { printer_.newPage(); }

void TPrinterDevice::EndDocument() { Finish(true); }

void TPrinterDevice::AbortDocument() { Finish(false); }

void TPrinterDevice::Finish(bool keep) {
  if (!keep && finalName_.isEmpty()) printer_.abort();
  target_.reset();
  if (painter_.isActive()) painter_.end();
  printer_.setCopyCount(savedCopies_);
  if (finalName_.isEmpty()) return;
  printer_.setOutputFileName(finalName_);
  if (keep) {
    // the finished file replaces the old one in one step: no moment without either (a rename refused
    // leaves both as they are)
    std::rename(QFile::encodeName(partName_).constData(), QFile::encodeName(finalName_).constData());
  } else {
    QFile::remove(partName_);
  }
  finalName_ = partName_ = QString();
}

}  // namespace qor::printing
