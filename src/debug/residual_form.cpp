/*
 * Turns the residuals of the compiled problem into a list of typed lines and shows, prints,
 * searches and copies them. Build fills Lines, and one routine, DrawLine, renders them for the
 * screen, the printer and the recording canvas. Lines are numbered from 1, and line n starts at n
 * * LineHeight + TopOffset; drawing, clicks and FoundLine all rely on this. The lines hold raw
 * equation pointers, so the window's handlers ask Current() or SelectedInProblem() before
 * following one.
 */
#include "debug/residual_form.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/services.h"
#include "debug/debug_form.h"
#include "driver/models/recording_canvas.h"
#include "platform/services.h"
#include "window_kit/painter_canvas.h"
#include "window_kit/print_job.h"

namespace qor::debug {

namespace {

constexpr int L = 1;
constexpr TRgb Black{0, 0, 0}, Red{255, 0, 0}, Blue{0, 0, 255}, Green{0, 128, 0}, Yellow{255, 255, 0};

// NoValue becomes asterisks. Callers that want a magnitude apply fabs themselves, after testing
// for NoValue, so that the marker arrives here unchanged.
std::string Residual(Extended value, std::int32_t digits) {
  if (value == NoValue) return "*****";
  std::string text;
  RealToStr(text, TNumberFormat{StyleExponential, static_cast<std::int16_t>(digits)}, value);
  return text;
}

std::string UpperText(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values. The
  // conversion goes byte by byte and keeps the length.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The bold mark counts as a delimiter because searched text still contains its marks; a whole-word
// search could otherwise miss a name shown in bold.
bool IsDelimiter(char c) { return c == BoldMark || DelimiterChars.find(c) != std::string::npos; }

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

bool TResidualLayout::Current() const {
  // Compares addresses only: the main module and its first equation must be those seen by Build.
  // After Clear both are null, so an empty layout is current just while there is no main module.
  return signature_ == MainModule && firstEquation_ == (MainModule != nullptr ? MainModule->FirstEquation.get() : nullptr);
}

void TResidualLayout::Clear() {
  Lines.clear();
  MaxColumns = 10;
  signature_ = nullptr;
  firstEquation_ = nullptr;
}

void TResidualLayout::Build() {
  Clear();
  signature_ = MainModule;
  firstEquation_ = MainModule != nullptr ? MainModule->FirstEquation.get() : nullptr;
  UnitColumn = Preferences.AutoCheckUnits();
  const std::vector<TResidualSection> sections = BuildResidualListing();
  for (const TResidualSection& s : sections) {
    Lines.push_back({TResidualLine::Summary, s.Summary, 3, {}});
    Lines.push_back({TResidualLine::Headings, {}, 2, {}});
    for (const TResidualEntry& e : s.Entries) Lines.push_back({TResidualLine::Equation, e.Text, 0, e});
    Lines.emplace_back();
    // The notes follow the main program's section only. The bold block note appears if a section
    // of any unit is above tolerance, whereas the red note depends on this section alone.
    if (s.Unit != nullptr && s.Unit->IsMainProgram()) {
      const bool above = std::any_of(sections.begin(), sections.end(), [](const TResidualSection& x) { return x.AboveTolerance; });
      if (above) Lines.push_back({TResidualLine::Note, MessageTextOf(msg::BoldBlockNumberIndicates), 4, {}});
      Lines.push_back({TResidualLine::Note, MessageTextOf(msg::VariablesShownBoldFont), 4, {}});
      if (s.RedUsed) Lines.push_back({TResidualLine::Note, MessageTextOf(msg::RedFontIdentifiesIntegration), 2, {}});
    }
    Lines.emplace_back();
  }
  // With the Units column the equations start at column 1 + 40 = 41, otherwise at 35. A 60-byte
  // equation with units then needs 60 + 41 + 1 = 102 columns. This is an estimate that counts the
  // style marks as well; Draw widens it if the measured text runs further.
  const std::int32_t equationColumn = L + (UnitColumn ? 40 : 34);
  MaxColumns = equationColumn + 16;
  for (const TResidualLine& line : Lines) {
    std::int32_t width = static_cast<std::int32_t>(line.Text.size());
    if (line.Kind == TResidualLine::Equation) width += equationColumn;
    MaxColumns = std::max(MaxColumns, width + 1);
  }
}

void TResidualLayout::Draw(TCanvas& target, std::int32_t top, std::int32_t height, std::int32_t foundLine, bool color) {
  std::int32_t first = 1, last = static_cast<std::int32_t>(Lines.size());
  if (height >= 0) {
    first = std::max<std::int32_t>(1, (top - TopOffset) / LineHeight - 1);
    last = std::min<std::int32_t>(last, (top + height - TopOffset) / LineHeight + 1);
  }
  for (std::int32_t n = first; n <= last; ++n) {
    const std::int32_t x = DrawLine(target, Lines[static_cast<std::size_t>(n - 1)], 0, n * LineHeight + TopOffset,
                                    CharWidth, L, n == foundLine, color);
    // Lines other than equations return 0 and so never widen the list. MaxColumns only grows here;
    // FormPaint watches for the change and updates the scroll ranges.
    MaxColumns = std::max(MaxColumns, x / std::max(1, CharWidth) + 1);
  }
}

// Returns the end of an equation's text in pixels from x0, and 0 for other kinds of line. The
// screen passes x0 = 0 and left = L, while printing passes the paper margin and left = 0.
std::int32_t TResidualLayout::DrawLine(TCanvas& target, const TResidualLine& line, std::int32_t x0,
                                       std::int32_t y, std::int32_t charWidth, std::int32_t left, bool found,
                                       bool color) const {
  const std::int32_t equationColumn = left + (UnitColumn ? 40 : 34);
  const auto text = [&](std::int32_t column, TRgb rgb, bool bold, const std::string& s) {
    target.SetFont(results::ResultFont(bold ? results::FontBold : results::FontNormal));
    target.SetTextColor(color ? rgb : Black);
    target.Text(x0 + column * charWidth, y, s);
  };
  switch (line.Kind) {
    case TResidualLine::Blank: break;
    case TResidualLine::Summary: text(left, Blue, false, line.Text); break;
    case TResidualLine::Note: text(left, line.NoteKind == 2 ? Red : Green, false, line.Text); break;
    case TResidualLine::Headings:
      text(left, Red, false, "Block");
      text(left + 8, Red, false, "Rel. Res.");
      text(left + 21, Red, false, "Abs. Res.");
      if (UnitColumn) text(left + 34, Red, false, "Units");
      text(equationColumn, Red, false, "Equation");
      break;
    case TResidualLine::Equation: {
      const TResidualEntry& e = line.Entry;
      // The highlight is filled before the text, which it would otherwise cover.
      if (found)
        target.FillRect({x0 + equationColumn * charWidth, y, x0 + MaxColumns * charWidth, y + LineHeight}, Yellow);
      text(left + 1, Black, e.AboveTolerance, std::to_string(e.Block));
      text(left + 8, Black, false, Residual(e.Relative == NoValue ? NoValue : std::fabs(e.Relative), 3));
      // The minus sign gets its own column just before the number, so the digits of positive and
      // negative residuals line up. For -0.5 the sign goes to left + 20 and the magnitude to left
      // + 21.
      if (e.Absolute != NoValue && e.Absolute < 0) text(left + 20, Black, false, "-");
      text(left + 21, Black, false, Residual(e.Absolute == NoValue ? NoValue : std::fabs(e.Absolute), 3));
      if (UnitColumn)
        text(left + 34, Black, false, e.Units == TUnitState::Ok ? " OK" : e.Units == TUnitState::Off ? " X" : " ?");
      // the decorated text, in runs between the marks
      std::int32_t x = x0 + equationColumn * charWidth;
      bool bold = false, red = false;
      std::string run;
      const auto flush = [&] {
        if (run.empty()) return;
        target.SetFont(results::ResultFont(bold ? results::FontBold : results::FontNormal));
        target.SetTextColor(red && color ? Red : Black);
        target.Text(x, y, run);
        // The width is measured in the font just set, because bold and normal runs may differ in
        // width and the next run must start where this one ends.
        x += target.TextWidth(run);
        run.clear();
      };
      for (const char c : line.Text) {
        // A mark is not drawn; it flips its style. The pending run is flushed first so that it
        // keeps the old style: with bold marks around T in "T=5", T is drawn bold and "=5" normal.
        // Bold and red flip independently, and both start off on each line.
        if (c == BoldMark || c == RedMark) {
          flush();
          (c == BoldMark ? bold : red) = !(c == BoldMark ? bold : red);
        } else {
          run += c;
        }
      }
      // Draws what follows the last mark, or the whole text when it has no marks.
      flush();
      return x - x0;
    }
  }
  return 0;
}

void TResidualLayout::Print(results::TPrintJob& job) const {
  // On paper the columns start at the left margin (column 0) in printer characters; each line is
  // drawn on the job's current line, which breaks pages and prints their headers.
  job.AdvancePrintLines(1);
  for (const TResidualLine& line : Lines) {
    // Asked before each line, so that a stopped job draws no further lines.
    if (job.Stopped()) break;
    DrawLine(job.Target(), line, job.PrintLeftMargin, job.LineY(), job.PrintCharWidth, 0, false, job.PrintInColor);
    job.AdvancePrintLines(1);
  }
}

std::vector<std::string> TResidualLayout::Listing() {
  TRecordingCanvas target(CharWidth);
  Draw(target, 0, -1, 0, true);
  return target.Lines(LineHeight);
}

TEquationRecord* TResidualLayout::EquationAt(std::int32_t line) const {
  // A click above the first line or below the last one ends here, so callers may pass any computed
  // line number.
  if (line < 1 || line > static_cast<std::int32_t>(Lines.size())) return nullptr;
  const TResidualLine& l = Lines[static_cast<std::size_t>(line - 1)];
  return l.Kind == TResidualLine::Equation ? l.Entry.Equation : nullptr;
}

std::vector<std::string> TResidualLayout::LineTexts() const {
  std::vector<std::string> out;
  out.reserve(Lines.size());
  // Keeps one entry per line so that an index plus 1 is the line number Find stores. Summaries,
  // headings and notes become a lone mark and are thus left out of searches for ordinary text.
  for (const TResidualLine& l : Lines) out.push_back(l.Kind == TResidualLine::Equation ? l.Text : std::string(1, BoldMark));
  return out;
}

std::string TResidualLayout::CopyText() const {
  std::string out;
  for (const TResidualLine& l : Lines) {
    if (l.Kind != TResidualLine::Equation || l.Entry.Equation == nullptr) continue;
    const TResidualEntry& e = l.Entry;
    // the equation as the window shows it (a call as written, no marks of the compiled form)
    std::string text = e.Text;
    std::erase_if(text, [](char c) { return c == BoldMark || c == RedMark; });
    // Gives tab-separated fields with four digits instead of the three on screen. The relative
    // residual is copied as a magnitude, but the absolute one keeps its sign within the number.
    out += std::to_string(e.Block) + " \t" + Residual(e.Relative == NoValue ? NoValue : std::fabs(e.Relative), 4) + " \t" +
           Residual(e.Absolute, 4) + " \t" + text + "\r\n";
  }
  return out;
}

// ---- The window ---------------------------------------------------------------------------------------

TResidualForm::TResidualForm(QMdiArea* area) : TGForm(area, shell::TagResiduals, QStringLiteral("Residuals")) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new TResidualView(this);
  layout->addWidget(view_);
  // Both sizes are kept at 1 or more because they are used as divisors when drawing and when
  // finding the clicked line.
  layout_.CharWidth = std::max(1, TPainterCanvas::CharWidthOf(font()));
  layout_.LineHeight = std::max(1, TPainterCanvas::LineHeightOf(font()));
  popup_ = new QMenu(this);
  popup_->addAction(QStringLiteral("Jump to Equation Window"), this, [this] { JumptoEqns(); });
  checkUnitsItem_ = popup_->addAction(QStringLiteral("Check Units"), this, [this] {
    // Asking for a check from the menu also switches the equation's unit checking on, and it stays
    // on afterwards.
    if (SelectedInProblem()) SelectedEquation->CheckUnits = 1;
    CheckUnits();
    Refresh();
  });
  switchItem_ = popup_->addAction(QStringLiteral("Disable Unit Checking"), this, [this] { IgnoreUnitConversionErrors1Click(); });
  Frame()->resize(620, 360);
  // The area sends this signal for whichever subwindow becomes active, and with null when none is,
  // so other frames are filtered out.
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w != nullptr && w == Frame()) FormActivate();
  });
}

bool TResidualForm::SelectedInProblem() const {
  if (SelectedEquation == nullptr || !layout_.Current()) return false;
  // Compares the remembered pointer with the listed ones without following it, so a selection that
  // has left the list is detected without touching its memory.
  for (const TResidualLine& l : layout_.Lines)
    if (l.Entry.Equation == SelectedEquation) return true;
  return false;
}

void TResidualForm::Refresh() {
  // every unit check is made again when the lines are made
  MarkUnitChecksPending();
  layout_.Build();
  // The rebuilt list may number its lines differently, so the old highlight is dropped. The scroll
  // ranges come after Build because they depend on its line count and width.
  FoundLine = 0;
  checkUnitsItem_->setEnabled(Preferences.AutoCheckUnits());
  UpdateScrollRanges();
  view_->viewport()->update();
}

// Drops the lines and the selection together, so that the window keeps no pointer to an equation
// of the problem being reset.
void TResidualForm::ResetWindow() {
  layout_.Clear();
  SelectedEquation = nullptr;
  FoundLine = 0;
  view_->verticalScrollBar()->setValue(0);
  view_->horizontalScrollBar()->setValue(0);
  UpdateScrollRanges();
  Hide();
}

void TResidualForm::FormActivate() {
  LastClickTime = platform::TickCountNow();
  Refresh();
}

void TResidualForm::UpdateScrollRanges() {
  const int h = view_->viewport()->height(), w = view_->viewport()->width();
  view_->verticalScrollBar()->setSingleStep(layout_.LineHeight);
  view_->horizontalScrollBar()->setSingleStep(layout_.CharWidth);
  view_->verticalScrollBar()->setPageStep(std::max(1, h));
  view_->horizontalScrollBar()->setPageStep(std::max(1, w));
  const int total = (static_cast<int>(layout_.Lines.size()) + 2) * layout_.LineHeight + layout_.TopOffset;
  view_->verticalScrollBar()->setRange(0, std::max(0, total - h));
  view_->horizontalScrollBar()->setRange(0, std::max(0, layout_.MaxColumns * layout_.CharWidth - w));
}

void TResidualForm::FormPaint(QPainter& painter) {
  // lines of a problem that is no longer the compiled one are never shown
  if (!layout_.Current()) {
    if (MainModule != nullptr && MainModule->FirstEquation) layout_.Build();
    else layout_.Clear();
    UpdateScrollRanges();
  }
  painter.fillRect(view_->viewport()->rect(), Qt::white);
  const int dx = view_->horizontalScrollBar()->value(), dy = view_->verticalScrollBar()->value();
  // After this shift the layout draws in content coordinates, and dy serves as the top of the
  // visible part.
  painter.translate(-dx, -dy);
  TPainterCanvas target(painter, {.BaseFont = font()});
  // Holding Ctrl during a repaint draws all text in black; the yellow highlight of a found line
  // stays.
  const bool color = !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
  const std::int32_t before = layout_.MaxColumns;
  layout_.Draw(target, dy, view_->viewport()->height(), FoundLine, color);
  if (layout_.MaxColumns != before) UpdateScrollRanges();
}

void TResidualForm::FormMouseDown(int x, int y) {
  MenuOpened = false;
  if (!layout_.Current()) return;
  const int vy = view_->verticalScrollBar()->value();
  const std::int32_t line = (y + vy - layout_.TopOffset) / layout_.LineHeight;
  TEquationRecord* e = layout_.EquationAt(line);
  // A click beside the equations opens no menu and leaves the earlier selection in place.
  if (e == nullptr) return;
  SelectedEquation = e;
  switchItem_->setText(e->CheckUnits != 0 ? QStringLiteral("Disable Unit Checking") : QStringLiteral("Enable Unit Checking"));
  MenuOpened = true;
  if (ShowMenus) popup_->popup(view_->viewport()->mapToGlobal(QPoint(x, y)));
}

void TResidualForm::JumptoEqns() {
  // Without a valid selection the Equations window is still brought up, but no equation is
  // selected in it.
  if (SelectedInProblem()) SelectEquationInEquations(*SelectedEquation);
  else if (CurrentNeighbours().Shell != nullptr) CurrentNeighbours().Shell->ActivateEquationsWindow();
}

void TResidualForm::CheckUnits() {
  if (!SelectedInProblem()) return;
  const std::int32_t result = CheckUnitsOf(*SelectedEquation);
  MessageHelpContext = 0;
  if (result == 0) {
    MessageText = MessageTextOf(msg::NoUnitConsistencyConversion);
    ShowMessageBox(MessageText, MsgInfo, false);
    return;
  }
  // Copied before the message box opens, as MessageText is shared state.
  const std::string text = MessageText;
  // The selection is tested again after the answer, because the equation is about to be followed
  // and the earlier test was made before the box was shown.
  if (ShowMessageBox(text + "  Show Variable Information?", MsgInfoYesNo, false) == MrYes && SelectedInProblem()) {
    OpenEquationVariableInformation(*SelectedEquation);
    Refresh();
  }
  // Resets the shared error number, so that the reported unit problem does not linger as the
  // current error.
  ErrorNumber = 0;
}

void TResidualForm::IgnoreUnitConversionErrors1Click() {
  if (!SelectedInProblem()) return;
  // Any nonzero setting counts as on and becomes 0; 0 becomes 1. Refresh then rebuilds the list
  // with the new state.
  SelectedEquation->CheckUnits = SelectedEquation->CheckUnits != 0 ? 0 : 1;
  ProblemUnchanged = false;
  Refresh();
}

// Finds the next line containing the text and highlights it. The search does not wrap round; a
// failure or an empty text beeps and leaves FoundLine as it was.
bool TResidualForm::Find(const std::string& what, bool continueSearch, bool matchCase, bool wholeWord) {
  if (!layout_.Current()) Refresh();
  const std::string needle = matchCase ? what : UpperText(what);
  const std::vector<std::string> texts = layout_.LineTexts();
  for (std::size_t k = continueSearch ? static_cast<std::size_t>(std::max(FoundLine, 0)) : 0; !needle.empty() && k < texts.size(); ++k) {
    const std::string entry = matchCase ? texts[k] : UpperText(texts[k]);
    for (std::size_t at = entry.find(needle); at != std::string::npos; at = entry.find(needle, at + 1)) {
      const bool whole = (at == 0 || IsDelimiter(entry[at - 1])) &&
                         (at + needle.size() >= entry.size() || IsDelimiter(entry[at + needle.size()]));
      // A partial match does not rule out the line: after T1 inside T10 is rejected, a later
      // separate T1 in the same text is still found.
      if (wholeWord && !whole) continue;
      FoundLine = static_cast<std::int32_t>(k) + 1;
      QScrollBar* v = view_->verticalScrollBar();
      const int y = FoundLine * layout_.LineHeight, client = view_->viewport()->height();
      if (y + layout_.LineHeight > v->value() + client) v->setValue(y - client / 2);
      else if (y < v->value()) v->setValue(y);
      view_->viewport()->update();
      return true;
    }
  }
  RateLimitedBeep();
  return false;
}

void TResidualForm::CopytoClip() {
  if (!layout_.Current()) Refresh();
  CopyTextToClipboard(layout_.CopyText());
}

void TResidualForm::FormKeyDown(int key) {
  ScrollByKey(*view_, layout_.LineHeight, key);
}

void TResidualForm::FormMouseWheel(int delta) {
  // one wheel step scrolls by twice its delta
  QScrollBar* v = view_->verticalScrollBar();
  // A delta of 120 moves the list up by 240 pixels, and a negative delta moves it down. The scroll
  // bar keeps the result within its range.
  v->setValue(v->value() - 2 * delta);
}

}  // namespace qor::debug
