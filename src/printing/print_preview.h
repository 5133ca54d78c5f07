// The print preview: the pages of a job shown one at a time, with Next, Back, Cancel (captioned "Done" on
// the last page) and, for a portrait page, Zoom In / Zoom Out (the page fitted to the width of the view,
// scrolled with the keys). Print sends the same job to the printer.
#pragma once

#include <QDialog>

#include <functional>

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace qor::printing {

class TPreviewDlg : public QDialog {
 public:
  // paint draws the job on the printer it is given (the preview's pages, or the printer's for Print).
  TPreviewDlg(QWidget* parent, QPrinter& printer, std::function<void(QPrinter&)> paint,
              std::function<void()> printFromPreview);

  QPushButton *NextBtn, *BackBtn, *CancelBtn, *ZoomBtn, *PrintBtn;
  QPrintPreviewWidget* Pages() const { return view_; }

  std::int32_t PageNumber() const;  // from 1
  std::int32_t PageCount() const;
  bool Zoomed() const { return zoomed_; }

  void NextBtnClick();
  void BackBtnClick();
  void ZoomBtnClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowPage(std::int32_t page);
  void UpdateButtons();
  QPrinter& printer_;
  QPrintPreviewWidget* view_;
  bool zoomed_ = false;
};

}  // namespace qor::printing
