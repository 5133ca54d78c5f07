/*
 * Shows a print job one page at a time by letting Qt's QPrintPreviewWidget call a paint callback
 * whenever it needs the pages drawn. Page moves go through ShowPage, and page, zoom, show and
 * preview changes end in UpdateButtons, which derives the captions and enabled states from the
 * view. The Enter key in turn reads the state of the Next button, so the buttons must be current
 * before a key is handled. The printer is held by reference and has to outlive the dialog.
 */
#include "printing/print_preview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace qor::printing {

TPreviewDlg::TPreviewDlg(QWidget* parent, QPrinter& printer, std::function<void(QPrinter&)> paint,
                         std::function<void()> printFromPreview)
    : QDialog(parent), printer_(printer) {
  setWindowTitle(QStringLiteral("Print Preview"));
  view_ = new QPrintPreviewWidget(&printer_, this);
  view_->setViewMode(QPrintPreviewWidget::SinglePageView);
  view_->setZoomMode(QPrintPreviewWidget::FitInView);
  // The lambda keeps its own copy of paint, so the caller's function object may go away while the
  // dialog is open.
  connect(view_, &QPrintPreviewWidget::paintRequested, this, [paint](QPrinter* p) { paint(*p); });
  connect(view_, &QPrintPreviewWidget::previewChanged, this, [this] { UpdateButtons(); });
  NextBtn = new QPushButton(QStringLiteral("Next"), this);
  BackBtn = new QPushButton(QStringLiteral("Back"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  ZoomBtn = new QPushButton(QStringLiteral("Zoom In"), this);
  PrintBtn = new QPushButton(QStringLiteral("Print"), this);
  // An auto-default button with the focus would take Enter for itself; without that, Enter reaches
  // keyPressEvent and turns the page.
  for (QPushButton* b : {NextBtn, BackBtn, CancelBtn, ZoomBtn, PrintBtn}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(NextBtn);
  buttons->addWidget(BackBtn);
  buttons->addStretch();
  buttons->addWidget(ZoomBtn);
  buttons->addStretch();
  buttons->addWidget(PrintBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(view_, 1);
  connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
  connect(BackBtn, &QPushButton::clicked, this, [this] { BackBtnClick(); });
  connect(ZoomBtn, &QPushButton::clicked, this, [this] { ZoomBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  PrintBtn->setEnabled(static_cast<bool>(printFromPreview));
  connect(PrintBtn, &QPushButton::clicked, this, [this, printFromPreview] {
    if (printFromPreview) printFromPreview();
  });
  // Must come after the connections and the creation of the buttons: generating the pages emits
  // paintRequested and then previewChanged, whose handler uses the button pointers.
  view_->updatePreview();
  UpdateButtons();
  // The page takes the whole screen.
  setWindowState(windowState() | Qt::WindowMaximized);
}

std::int32_t TPreviewDlg::PageNumber() const { return view_->currentPage(); }
std::int32_t TPreviewDlg::PageCount() const { return view_->pageCount(); }

void TPreviewDlg::ShowPage(std::int32_t page) {
  // The inner max keeps the upper bound at 1 or more, since std::clamp needs low <= high even when
  // there are no pages. With 5 pages, a request for 7 shows page 5.
  view_->setCurrentPage(std::clamp(page, 1, std::max(1, PageCount())));
  UpdateButtons();
}

void TPreviewDlg::UpdateButtons() {
  // Using >= makes an empty job count as being on its last page. A job of one page has both Next
  // and Back disabled and the caption "Done".
  const bool last = PageNumber() >= PageCount();
  NextBtn->setEnabled(!last);
  BackBtn->setEnabled(PageNumber() > 1);
  CancelBtn->setText(last ? QStringLiteral("Done") : QStringLiteral("Cancel"));
  // Only a portrait page zooms to the width of the view.
  const QRectF page = printer_.pageRect(QPrinter::DevicePixel);
  ZoomBtn->setVisible(page.height() > page.width());
  ZoomBtn->setText(zoomed_ ? QStringLiteral("Zoom Out") : QStringLiteral("Zoom In"));
}

void TPreviewDlg::NextBtnClick() {
  if (PageNumber() < PageCount()) ShowPage(PageNumber() + 1);
}

void TPreviewDlg::BackBtnClick() {
  if (PageNumber() > 1) ShowPage(PageNumber() - 1);
}

void TPreviewDlg::ZoomBtnClick() {
  // The flag also decides whether keyPressEvent scrolls, so it has to change together with the
  // view's zoom mode.
  zoomed_ = !zoomed_;
  view_->setZoomMode(zoomed_ ? QPrintPreviewWidget::FitToWidth : QPrintPreviewWidget::FitInView);
  UpdateButtons();
}

void TPreviewDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  UpdateButtons();
}

void TPreviewDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter walks through the job and then closes it: with 3 pages, two presses reach page 3 and
      // the third closes the dialog. The result is the same as for Cancel, so a caller cannot tell
      // the two apart.
      if (NextBtn->isEnabled())
        NextBtnClick();
      else
        reject();
      return;
    case Qt::Key_Escape:
      reject();
      return;
    default:
      break;
  }
  if (!zoomed_) return;
  // A zoomed page scrolls: Page Up and Down by a view less a little, Home and End to the ends, the arrows
  // by 8 pixels where that scroll bar shows.
  auto* area = view_->findChild<QAbstractScrollArea*>();
  // The scroll area is an inner child of Qt's preview widget, found by type; if there is none, the
  // scroll keys do nothing.
  if (area == nullptr) return;
  QScrollBar* v = area->verticalScrollBar();
  QScrollBar* h = area->horizontalScrollBar();
  const int pageStep = area->viewport()->height() - 24;
  switch (event->key()) {
    // The scroll bar limits the value to its own range, so no step needs a bounds check. A
    // viewport 600 pixels high moves by 576, leaving 24 pixels of the previous view visible.
    case Qt::Key_PageUp: v->setValue(v->value() - pageStep); break;
    case Qt::Key_PageDown: v->setValue(v->value() + pageStep); break;
    case Qt::Key_Home: v->setValue(v->minimum()); h->setValue(h->minimum()); break;
    case Qt::Key_End: v->setValue(v->maximum()); h->setValue(h->maximum()); break;
    case Qt::Key_Up: if (v->isVisible()) v->setValue(v->value() - 8); break;
    case Qt::Key_Down: if (v->isVisible()) v->setValue(v->value() + 8); break;
    case Qt::Key_Left: if (h->isVisible()) h->setValue(h->value() - 8); break;
    case Qt::Key_Right: if (h->isVisible()) h->setValue(h->value() + 8); break;
    default: break;
  }
}

}  // namespace qor::printing
