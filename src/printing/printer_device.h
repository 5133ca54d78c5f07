// The page device of a print job on a QPrinter: a printer, a PDF file, or the page of the print preview.
// A PDF file is written under a temporary name and takes its own name only when the job ends, so an
// abandoned job leaves no half-written file.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>

#include <optional>

#include "driver/models/recording_canvas.h"
#include "window_kit/painter_canvas.h"
#include "window_kit/print_job.h"

namespace qor::printing {

class TPrinterDevice : public results::TPrintDevice {
 public:
  // The face of the printer fonts starts as the printer font of the preferences ("Default": Arial).
  explicit TPrinterDevice(QPrinter& printer);
  ~TPrinterDevice() override;
  TCanvas& Target() override;
  std::int32_t PageWidth() const override;
  std::int32_t PageHeight() const override;
  std::int32_t PixelsPerInch() const override;
  void SetFontHeight(std::int32_t height) override;
  std::int32_t FontLineHeight() override;
  std::int32_t AverageCharWidth() override;
  bool BeginDocument(const std::string& title, std::int32_t copies) override;
  void NewSheet() override;
  void EndDocument() override;
  void AbortDocument() override;
  // A printer that takes a copy count makes the copies; a PDF file is given every copy's pages.
  bool MakesCopies() const override;

  // The painter of the open document (windows that draw with Qt pictures print through it).
  QPainter& Painter() { return painter_; }
  // The face of the printer fonts.
  QString FontFace;

 private:
  void Finish(bool keep);
  QPrinter& printer_;
  QPainter painter_;
  QFont font_;
  std::optional<TPainterCanvas> target_;
  TRecordingCanvas idle_;
  QString finalName_, partName_;
  int savedCopies_ = 1;
};

}  // namespace qor::printing
