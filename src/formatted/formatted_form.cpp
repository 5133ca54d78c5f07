/*
 * Shows the typeset equations in a scrolling window and sends the same layout to the clipboard, a
 * printer or an image. TFormattedView forwards its events to TFormattedForm, which has page_ lay
 * everything out afresh on each paint. A layout run needs Setup first, then its own band, start
 * line and flags. Mouse and selection code works on the boxes in page_.SelRecs and page_.Comments,
 * in page coordinates, while moves and selection marks are stored with the equations, headers and
 * comments themselves, so they outlast a repaint.
 */
#include "formatted/formatted_form.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "commands/program_mode.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/settings.h"
#include "driver/compiled_lists.h"
#include "driver/error_display.h"
#include "driver/window_services.h"
#include "driver/models/band_canvas.h"
#include "window_kit/painter_canvas.h"
#include "platform/text_codec.h"

namespace qor::formatted {

namespace {

// Right and bottom edges lie outside, so a point on the border of two touching boxes belongs to
// one only.
bool Contains(const TIntRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// The screen font size in points.
constexpr std::int32_t ScreenFontPoints = 10;

}  // namespace

// Qt fills the viewport from its Window colour before each paint, which gives the white page.
// Strong focus lets a click or Tab bring the scrolling keys here.
TFormattedView::TFormattedView(TFormattedForm* form) : QAbstractScrollArea(form), form_(form) {
  viewport()->setAutoFillBackground(true);
  QPalette p = viewport()->palette();
  p.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(p);
  setFocusPolicy(Qt::StrongFocus);
}

void TFormattedView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  form_->FormPaint(painter);
}

// Positions go out in viewport pixels; the form adds the scroll offsets itself.
void TFormattedView::mousePressEvent(QMouseEvent* event) {
  form_->FormMouseDown(event->button(), static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}

void TFormattedView::mouseMoveEvent(QMouseEvent* event) {
  form_->FormMouseMove(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}

void TFormattedView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    form_->FormMouseUp(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}

void TFormattedView::keyPressEvent(QKeyEvent* event) { form_->FormKeyDown(event->key()); }

TFormattedForm::TFormattedForm(QMdiArea* area)
    : shell::TGForm(area, shell::TagFormatted, QStringLiteral("Formatted Equations")), view_(new TFormattedView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

// Keeps one window per MDI area: an existing one is reused, otherwise a new one is created with
// the area as its parent. A null area gives null.
TFormattedForm* TFormattedForm::Of(QMdiArea* area) {
  if (area == nullptr) return nullptr;
  if (auto* form = area->findChild<TFormattedForm*>()) return form;
  return new TFormattedForm(area);
}

// Starts the display anew. The scroll ranges must go back to zero here because FormPaint only
// enlarges them, and a drag is dropped because its box is being forgotten.
void TFormattedForm::FormActivate() {
  LastPageBottom = 0;
  page_.ForgetBoxes();
  page_.ClearHeaderMarks();
  dragging_ = false;
  view_->verticalScrollBar()->setRange(0, 0);
  view_->horizontalScrollBar()->setRange(0, 0);
  view_->viewport()->update();
}

// Gives page_ the screen settings for one layout run. page_ keeps a pointer to target, so the
// canvas has to live until the run ends. PrintLine, Band, MeasureOnly, ClearMarks and DrawAll are
// left to the caller, and Print overrides several values after this call.
void TFormattedForm::Setup(TCanvas& target) {
  page_.Output = &target;
  page_.Target = &target;
  page_.UnitX = page_.UnitY = 1;
  page_.SetupFonts(ScreenFontPoints);
  page_.IndentUnit = 3 * std::max(1, ScreenCharWidth);
  page_.DisplaySubscripts = Preferences.Byte(TPreferences::OffDisplaySubscripts) != 0;
  // Read again for every run, since the equations' TextStart and TextEnd are positions in this
  // text.
  page_.SourceText = CurrentNeighbours().Editor != nullptr ? CurrentNeighbours().Editor->Text() : std::string();
  page_.IncludeNames = IncludedFileNames();
  // Cleared so that the width read after the run belongs to that run alone.
  page_.MaxX = 0;
  // Comments wrap at the window's right edge; Shift held shows them without colour.
  page_.Printing = false;
  page_.PageWidth = std::max(200, view_->viewport()->width());
  page_.LeftMargin = 0;
  page_.RightMargin = 40;
  page_.ColorOutput = !(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

// Hides this window and shows the Equations window before reporting, so that the message and the
// marked equation appear there. Without a failed equation a plain message box is used.
void TFormattedForm::ReportLayoutError() {
  const TEquationRecord* e = page_.FailedEquation;
  std::string text;
  if (page_.Error == LayoutNotBuilt) {
    // The parameter must be in place before MessageTextOf builds the text from it.
    MessageParams[1] = page_.ErrorText;
    text = MessageTextOf(msg::NotBuiltYet);
  } else {
    text = MessageTextOf(page_.Error);
  }
  Hide();
  if (ShowEquationsWindow) ShowEquationsWindow();
  if (e != nullptr) {
    DisplayEqnError(page_.Error > 0 ? page_.Error : msg::NotBuiltYet, text, e->TextStart, e->TextEnd, e->Line);
  } else {
    ShowMessageBox(text, MsgError, false);
  }
  // Reset only at the end, because the code above still chooses its message by it.
  page_.Error = LayoutOk;
}

// Lays out and paints the visible part, then updates the scroll ranges from what the layout found.
// On failure it returns before touching them.
bool TFormattedForm::FormPaint(QPainter& painter) {
  TPainterCanvas target(painter);
  Setup(target);
  const int sx = view_->horizontalScrollBar()->value();
  const int sy = view_->verticalScrollBar()->value();
  const QSize client = view_->viewport()->size();
  page_.PrintLine = 5;
  page_.MeasureOnly = false;
  page_.ClearMarks = false;
  page_.DrawAll = false;
  // The visible part in page coordinates, with 64 extra rows above and below so that items
  // crossing the edge are included.
  page_.Band = {sx - 5, sy - 64, sx + client.width() + 5, sy + client.height() + 64};
  // Page coordinates become viewport coordinates: scrolled down by 200, page row 250 lands on row
  // 50.
  painter.translate(-sx, -sy);
  const bool ok = page_.DrawFormatEqns();
  painter.resetTransform();
  if (!ok) {
    ReportLayoutError();
    return false;
  }
  // The scroll ranges only grow (the page below the band is estimated until it is seen).
  const int height = page_.PrintLine * 100 / 96;
  QScrollBar* v = view_->verticalScrollBar();
  QScrollBar* h = view_->horizontalScrollBar();
  v->setPageStep(client.height());
  h->setPageStep(client.width());
  v->setSingleStep(page_.LineHeight);
  h->setSingleStep(std::max(1, ScreenCharWidth));
  // A page height of 1000 in a window of 600 gives a maximum of 400, which brings the last row to
  // the bottom edge.
  if (height - client.height() > v->maximum()) v->setMaximum(std::max(0, height - client.height()));
  if (page_.MaxX + 25 - client.width() > h->maximum()) h->setMaximum(std::max(0, page_.MaxX + 25 - client.width()));
  LastPageBottom = page_.PrintLine;
  return true;
}

// How far the user has moved an item: equations carry their own shift, headers are looked up by
// routine and module.
TIntPoint TFormattedForm::ItemOffset(const TFormatSelRec& rec) const {
  if (rec.Equation != nullptr) return TFormattedPage::Offset(*rec.Equation);
  return page_.HeaderOffset(rec.Routine, rec.Module);
}

// Adds each item's shift to its box, so a moved item is found where it now stands. The first match
// in list order wins. The result points into page_.SelRecs and holds only while that list is
// unchanged.
const TFormatSelRec* TFormattedForm::HitTest(int pageX, int pageY) const {
  for (const TFormatSelRec& rec : page_.SelRecs) {
    const TIntPoint d = ItemOffset(rec);
    const TIntRect r{rec.Rect.Left + d.X, rec.Rect.Top + d.Y, rec.Rect.Right + d.X, rec.Rect.Bottom + d.Y};
    if (Contains(r, pageX, pageY)) return &rec;
  }
  return nullptr;
}

// The right button takes the user to the equation's source text. The left button on an item only
// starts a drag; FormMouseUp decides whether it was a click or a move.
void TFormattedForm::FormMouseDown(Qt::MouseButton button, int x, int y) {
  const int px = x + view_->horizontalScrollBar()->value();
  const int py = y + view_->verticalScrollBar()->value();
  const TFormatSelRec* rec = HitTest(px, py);
  if (button == Qt::RightButton) {
    if (rec == nullptr || rec->Equation == nullptr) return;
    if (ShowEquationsWindow) ShowEquationsWindow();
    // TextEnd is the last character itself, hence the added 1: 10 to 19 selects ten characters.
    if (CurrentNeighbours().Editor != nullptr)
      CurrentNeighbours().Editor->SetSelection(rec->Equation->TextStart,
                                               std::max(0, rec->Equation->TextEnd - rec->Equation->TextStart + 1));
    return;
  }
  if (button != Qt::LeftButton) return;
  dragging_ = rec != nullptr;
  // A copy, so the drag does not depend on the list staying unchanged until the button is
  // released.
  if (rec != nullptr) dragged_ = *rec;
  dragStartX_ = px;
  dragStartY_ = py;
  if (rec == nullptr) {
    // A click on a comment selects it.
    for (const TCommentPlacement& c : page_.Comments) {
      // The placement may be older than CommentList, so its index is checked before use.
      if (c.Index >= CommentList.size()) continue;
      TCommentItem& item = CommentList[c.Index];
      const TIntRect r{c.Rect.Left + item.PlacedX, c.Rect.Top + item.PlacedY, c.Rect.Right + item.PlacedX,
                       c.Rect.Bottom + item.PlacedY};
      if (Contains(r, px, py)) {
        item.Selected = item.Selected != 0 ? 0 : 1;
        view_->viewport()->update();
        return;
      }
    }
    // A click on empty space clears the whole selection.
    UnselectAll();
  }
}

// Nothing is drawn during a drag; FormMouseUp needs only its start and end.
void TFormattedForm::FormMouseMove(int, int) {}

// Completes the press begun in FormMouseDown: a real move shifts the item, anything less toggles
// its selection. Both ends are in page coordinates, so scrolling in between counts towards the
// distance.
void TFormattedForm::FormMouseUp(int x, int y) {
  if (!dragging_) return;
  dragging_ = false;
  const int px = x + view_->horizontalScrollBar()->value();
  const int py = y + view_->verticalScrollBar()->value();
  const int dx = px - dragStartX_, dy = py - dragStartY_;
  // One pixel of jitter in either direction still counts as a click.
  const bool moved = std::abs(dx) > 1 || std::abs(dy) > 1;
  if (dragged_.Equation != nullptr) {
    auto& e = const_cast<TEquationRecord&>(*dragged_.Equation);
    if (moved) {
      // The shift adds up over successive drags: 12 moved by 30 becomes 42.
      e.FormatWords[0] = static_cast<std::int16_t>(e.FormatWords[0] + dx);
      e.FormatWords[1] = static_cast<std::int16_t>(e.FormatWords[1] + dy);
    } else {
      TFormattedPage::SetSelected(e, !TFormattedPage::Selected(e));
    }
  } else if (moved) {
    page_.MoveHeader(dragged_.Routine, dragged_.Module, dx, dy);
  } else {
    page_.SetHeaderSelected(dragged_.Routine, dragged_.Module, !page_.HeaderSelected(dragged_.Routine, dragged_.Module));
  }
  view_->viewport()->update();
}

// No range checks are needed, as QScrollBar limits each value to its range.
void TFormattedForm::FormKeyDown(int key) {
  QScrollBar* v = view_->verticalScrollBar();
  switch (key) {
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_PageDown: v->setValue(v->value() + v->pageStep()); break;
    case Qt::Key_PageUp: v->setValue(v->value() - v->pageStep()); break;
    case Qt::Key_Home: v->setValue(0); break;
    case Qt::Key_End: v->setValue(v->maximum()); break;
    default: break;
  }
}

// Selects only what lies entirely within the visible rows, with 5 pixels of tolerance at each end:
// scrolled to 100 in a window 400 high, that is rows 95 to 505.
void TFormattedForm::SelectAll() {
  UnselectAll();
  const int top = view_->verticalScrollBar()->value() - 5;
  const int bottom = top + view_->viewport()->height() + 10;
  for (const TFormatSelRec& rec : page_.SelRecs) {
    if (rec.Rect.Top < top || rec.Rect.Bottom > bottom) continue;
    if (rec.Equation != nullptr) {
      TFormattedPage::SetSelected(const_cast<TEquationRecord&>(*rec.Equation), true);
    } else {
      page_.SetHeaderSelected(rec.Routine, rec.Module, true);
    }
  }
  for (const TCommentPlacement& c : page_.Comments)
    if (c.Index < CommentList.size() && c.Rect.Top >= top && c.Rect.Bottom <= bottom) CommentList[c.Index].Selected = 1;
  view_->viewport()->update();
}

// Equations are cleared through the list of boxes, headers and comments all at once.
void TFormattedForm::UnselectAll() {
  for (const TFormatSelRec& rec : page_.SelRecs) {
    if (rec.Equation != nullptr) TFormattedPage::SetSelected(const_cast<TEquationRecord&>(*rec.Equation), false);
  }
  page_.ClearHeaderMarks();
  for (TCommentItem& c : CommentList) c.Selected = 0;
  view_->viewport()->update();
}

// True as soon as one equation, header or comment is marked.
bool TFormattedForm::IsSelected() const {
  for (const TFormatSelRec& rec : page_.SelRecs) {
    if (rec.Equation != nullptr ? TFormattedPage::Selected(*rec.Equation) : page_.HeaderSelected(rec.Routine, rec.Module))
      return true;
  }
  return std::any_of(CommentList.begin(), CommentList.end(), [](const TCommentItem& c) { return c.Selected != 0; });
}

// Returns the selection as text, SVG and image. The text is collected first, while the marks stand
// as the user left them, since the layout below runs with ClearMarks set. If that layout fails,
// the text is still returned, with both pictures empty.
TFormattedCopy TFormattedForm::CopyPicture() {
  TFormattedCopy copy;
  // The selected equations' text, in page order.
  std::string text;
  for (const TFormatSelRec& rec : page_.SelRecs) {
    const TEquationRecord* e = rec.Equation;
    if (e == nullptr || !TFormattedPage::Selected(*e)) continue;
    const std::string& source = page_.SourceText;
    // Positions are limited to the source as it now is, with end never before start: 5 to 9 in a
    // text of 8 characters yields the last three.
    const std::int32_t start = std::clamp(e->TextStart, 0, static_cast<std::int32_t>(source.size()));
    const std::int32_t end = std::clamp(e->TextEnd + 1, start, static_cast<std::int32_t>(source.size()));
    std::string piece = source.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    // One line end after each equation, whether or not its text reached the end of its line.
    while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) piece.pop_back();
    text += piece + "\r\n";
  }
  copy.Text = text;
  // The items drawn once into a recording (which measures them), then played into the SVG and the image.
  QPicture recorded;
  {
    QPainter painter(&recorded);
    TPainterCanvas target(painter);
    Setup(target);
    page_.MeasureOnly = true;
    page_.ClearMarks = true;
    page_.DrawAll = true;
    page_.PrintLine = -5;
    const bool ok = page_.DrawFormatEqns();
    page_.MeasureOnly = false;
    page_.ClearMarks = false;
    // The recording is complete only after its painter has ended, and it is played further down.
    painter.end();
    if (!ok) {
      ReportLayoutError();
      return copy;
    }
  }
  copy.Width = std::max(1, page_.MaxX + 20);
  copy.Height = std::max(1, page_.PrintLine + 5);
  // Both outputs share this size, known only now that the recording has been laid out.
  const QRect extent(0, 0, copy.Width, copy.Height);
  QBuffer buffer(&copy.Svg);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(extent.size());
  svg.setViewBox(extent);
  svg.setTitle(QStringLiteral("Formatted Equations"));
  {
    // The painter's scope ends before copy is returned, because QSvgGenerator finishes the
    // document when painting ends.
    QPainter painter(&svg);
    recorded.play(&painter);
  }
  copy.Png = QImage(extent.size(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so it needs the white ground before the recording is
  // played.
  copy.Png.fill(Qt::white);
  {
    QPainter painter(&copy.Png);
    recorded.play(&painter);
  }
  view_->viewport()->update();
  return copy;
}

// Offers all three forms at once, so the receiving program can take the one it understands. The
// clipboard takes ownership of data.
void TFormattedForm::CopytoClip() {
  const TFormattedCopy copy = CopyPicture();
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    auto* data = new QMimeData;
    data->setText(platform::FromWindows1252(copy.Text));
    data->setData(QStringLiteral("image/svg+xml"), copy.Svg);
    data->setImageData(copy.Png);
    clipboard->setMimeData(data);
  }
}

// Composes the page once to measure it, then again for each selected sheet with only that sheet's
// rows. False means the layout failed; a job stopped by the user still returns true.
bool TFormattedForm::Print(results::TPrintJob& job, QPainter& painter) {
  // Equations let go of by a solve that did not end in a solution are compiled again (the solution state
  // kept), so that the page always shows them.
  if (!EquationsChecked) {
    const bool solution = SolutionCurrent;
    CheckEquationsIfChanged(commands::ProgramRunMode(), false);
    SolutionCurrent = solution;
  }
  // The page is composed in screen pixels from the left margin: equations wider than the printable
  // width continue on the next row, indented by a third of the left margin; comments wrap before the
  // right margin. Each sheet gets a vector picture of its own rows only (a picture of the whole page
  // clipped to the sheet would still carry its neighbours' lines in a PDF).
  const double scale = std::max(1, job.PrinterPixelsPerInch) / 96.0;
  // Runs one full layout into picture and returns its success with the rows its drawings occupy.
  // setBand limits what is recorded; the measuring call sets no band.
  const auto compose = [&](QPicture& picture, const std::function<void(TBandCanvas&)>& setBand) {
    QPainter recorder(&picture);
    TPainterCanvas target(recorder);
    TBandCanvas banded(target);
    setBand(banded);
    Setup(banded);
    // These must follow Setup, which has just put in the values for the screen. Printer lengths
    // are divided by scale: a margin of 300 at 6.25 becomes 48.
    page_.Printing = true;
    page_.ColorOutput = job.PrintInColor;
    page_.LeftMargin = 0;
    page_.RightMargin = std::max(8, static_cast<std::int32_t>(job.PrintRightMargin / scale));
    page_.PageWidth = std::max(200, static_cast<std::int32_t>((job.PageWidth - job.PrintLeftMargin) / scale));
    page_.ContinuationIndent = std::max(20, static_cast<std::int32_t>(job.PrintLeftMargin / scale / 3));
    page_.DrawAll = true;
    page_.MeasureOnly = false;
    page_.ClearMarks = false;
    page_.PrintLine = 5;
    const bool ok = page_.DrawFormatEqns();
    page_.Printing = false;
    // Taken while the banded canvas still exists; it goes away when compose returns.
    std::vector<TRowSpan> spans = banded.Spans();
    recorder.end();
    return std::make_pair(ok, std::move(spans));
  };
  // Measured first: the size of the page and the rows its drawings take.
  std::vector<TRowSpan> spans;
  std::int32_t width = 1, height = 1;
  {
    QPicture measured;
    auto [ok, rows] = compose(measured, [](TBandCanvas&) {});
    if (!ok) {
      ReportLayoutError();
      return false;
    }
    spans = std::move(rows);
    width = page_.MaxX + 20;
    height = page_.PrintLine + 5;
    // an equation is cut only where it has to be (taller than a sheet): its rows are one
    for (const TFormatSelRec& rec : page_.SelRecs) spans.push_back({rec.Rect.Top, rec.Rect.Bottom + 2});
  }
  std::int32_t top = 0;
  while (top < height && !job.Stopped()) {
    job.AdvancePrintLines(1);
    const std::int32_t y0 = job.LineY();
    const std::int32_t room = (job.LastBodyLine() + 1) * job.PrintLineHeight - y0;
    // The occupied rows are passed along so that the cut can avoid going through a drawing.
    const std::int32_t cut = PageCut(top, top + static_cast<std::int32_t>(room / scale), height, spans);
    // An unselected sheet is not drawn, but its rows and its page are still counted, so the later
    // sheets keep their content.
    if (job.PageIsSelected) {
      QPicture sheet;
      compose(sheet, [top, cut](TBandCanvas& b) { b.SetBand(top, cut); });
      painter.save();
      painter.setClipRect(QRectF(job.PrintLeftMargin, y0, width * scale, (cut - top) * scale));
      // Puts page row top at y0, so each sheet's first row starts at the current print line.
      painter.translate(job.PrintLeftMargin, y0 - top * scale);
      // Drawing a picture already scales it from its resolution to the device's.
      const double own = static_cast<double>(sheet.logicalDpiY()) / std::max(1, painter.device()->logicalDpiY());
      // For a picture recorded at 96 per inch and a device at 600, own is 0.16, which cancels Qt's
      // enlargement of 6.25 and leaves scale as the only one.
      painter.scale(scale * own, scale * own);
      painter.drawPicture(0, 0, sheet);
      painter.restore();
    }
    // A started line counts as whole, so 4.2 lines become 5. After the last sheet the print line
    // moves on by one less, here 4.
    const std::int32_t lines = static_cast<std::int32_t>(std::ceil((cut - top) * scale / job.PrintLineHeight));
    top = cut;
    if (top < height) job.NewPrintPage();
    else job.PrintLine += std::max(0, lines - 1);
  }
  return true;
}

// Draws the whole page into one image of matching size. The first pass goes to a one-pixel image
// and serves only to find the extent; if it fails, a null image is returned and no message is
// shown.
QImage TFormattedForm::RenderPage() {
  // Measured first, then drawn whole.
  QImage probe(1, 1, QImage::Format_RGB32);
  std::int32_t width = 1, height = 1;
  {
    QPainter painter(&probe);
    TPainterCanvas target(painter);
    Setup(target);
    page_.DrawAll = true;
    page_.PrintLine = 5;
    if (!page_.DrawFormatEqns()) return {};
    width = page_.MaxX + 20;
    height = page_.PrintLine + 5;
  }
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  TPainterCanvas target(painter);
  // The second pass repeats the same settings and start line, so that its layout fits the size
  // just measured.
  Setup(target);
  page_.DrawAll = true;
  page_.PrintLine = 5;
  page_.DrawFormatEqns();
  return image;
}

}  // namespace qor::formatted
