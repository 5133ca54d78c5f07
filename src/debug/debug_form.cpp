/*
 * Builds, draws and answers clicks on three text reports about the compiled problem: the equation
 * count diagnosis, the constrained variables and equations, and the unit-check messages.
 * TDebugLayout turns a report into positioned texts and, alongside them, the hits that make lines
 * clickable; TDebugForm paints the texts and maps a mouse position back to a hit. Hits hold raw
 * pointers into the compiled problem, so the form tests Current() on activation, painting and
 * clicks and rebuilds the report after a recompile. The free functions select text in the
 * Equations window or open a dialog through installable hooks.
 */
#include "debug/debug_form.h"

#include <QCloseEvent>
#include <QCursor>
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

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/postfix_code.h"
#include "core/services.h"
#include "driver/models/recording_canvas.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "window_kit/painter_canvas.h"
#include "window_kit/units_dialog.h"

namespace qor::debug {

namespace {

// A mouse press that comes less than this long after the window was activated is taken as the
// activating click and ignored.
constexpr std::uint32_t ClickGuardMs = 100;
// Left margin in character columns; the texts of the reports are placed relative to it.
constexpr int L = 1;

// Kinds 2, 3 and 4 carry a colour; 1, 6 and 21 fall to black and differ in Draw, where 6 is bold
// and 21 is underlined.
TRgb ColorOfKind(std::int32_t kind) {
  switch (kind) {
    case 2: return {255, 0, 0};
    case 3: return {0, 0, 255};
    case 4: return {0, 128, 0};
    default: return {0, 0, 0};
  }
}

std::string Cut30(const std::string& text) { return text.size() > 30 ? text.substr(0, 30) : text; }

// The NoValue marker has to be tested before formatting, since it stands for "not set" and is not
// a number to show. Other values use the variable's own format and are cut to 30 characters.
std::string NumberText(const TVariableInfo& v, Extended value) {
  if (value == NoValue) return NotSetText;
  std::string text;
  RealToStr(text, v.Format, value);
  return Cut30(text);
}

// True while the equation is still one of the compiled problem's (a list may outlive a recompile).
bool InProblem(const TEquationRecord* equation) {
  if (equation == nullptr) return false;
  // The argument is compared by address and not dereferenced, here or in UnitOfEquation, so a
  // pointer kept from an earlier compile can be passed in. Routine statements hang on RoutineTable
  // and not on a unit, hence the second search.
  if (UnitOfEquation(equation) != nullptr) return true;
  for (std::int32_t r = 1; r <= MaxRoutines; ++r)
    if (const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(r)].get())
      for (const TEquationRecord* e = routine->FirstStatement.get(); e != nullptr; e = e->Next.get())
        if (e == equation) return true;
  return false;
}

// The newline is tested separately from DelimiterChars, so a name at the start or end of a line
// still counts as a whole word.
bool InWord(char c) { return c != '\n' && DelimiterChars.find(c) == std::string::npos; }

}  // namespace

// ---- Helpers shared with the Residuals window ----------------------------------------------------------

void ReportMissing(const std::string& what) {
  // The message text takes its parameter from the shared MessageParams slot; the old value is put
  // back so that a message being prepared elsewhere keeps its own parameter.
  const std::string saved = MessageParams[1];
  MessageParams[1] = what;
  ShowMessageBox(MessageTextOf(msg::NotBuiltYet), MsgInfo, false);
  MessageParams[1] = saved;
}

void OpenVariableInformation() {
  if (TDebugForm::VariableInformationCommand) {
    TDebugForm::VariableInformationCommand();
  } else {
    ReportMissing("The Variable Information dialog");
  }
}

// Searches the equation chain of each unit by address. The result is nullptr for a routine's
// statement as well as for an equation no longer in the problem.
TModuleRecord* UnitOfEquation(const TEquationRecord* equation) {
  for (const auto& unit : ModuleList)
    if (unit)
      for (const TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get())
        if (e == equation) return unit.get();
  return nullptr;
}

void OpenEquationVariableInformation(const TEquationRecord& equation) {
  TModuleRecord* unit = UnitOfEquation(&equation);
  // An equation that belongs to no unit, such as a routine's statement, has no variable list to
  // open, so the call does nothing.
  if (unit == nullptr) return;
  if (TDebugForm::EquationVariableInformation) {
    TDebugForm::EquationVariableInformation(unit, EquationVariables(equation));
  } else {
    ReportMissing("The Variable Information dialog");
  }
}

// Selects the first whole-word occurrence of the name at or after the start of the given line
// (counted from 1), ignoring letter case. The search runs on to the end of the text, so the match
// may be on a later line; without a match the line itself is selected.
void ShowVariableInEquations(const std::string& name, std::int32_t line) {
  TNeighbours& n = CurrentNeighbours();
  if (n.Shell != nullptr) n.Shell->ActivateEquationsWindow();
  TEquationEditor* editor = n.Editor;
  if (editor == nullptr) return;
  const std::int32_t a = std::max(line, 1);
  // LineOffset counts lines from 0, so line a starts at LineOffset(a - 1) and the line after it at
  // LineOffset(a).
  const std::int32_t start = std::max(0, editor->LineOffset(a - 1));
  const std::string text = editor->Text();
  std::string upperText = text, upperName = name;
  // Both strings are upper-cased byte by byte, which keeps their lengths, so an offset found in
  // upperText is valid in text. The unsigned char parameter matters because toupper is undefined
  // for negative values other than EOF.
  std::transform(upperText.begin(), upperText.end(), upperText.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::transform(upperName.begin(), upperName.end(), upperName.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The empty name is excluded because find would match it at every position. After a match inside
  // a longer word the search resumes one character further on.
  for (std::size_t at = upperText.find(upperName, static_cast<std::size_t>(start)); !upperName.empty() && at != std::string::npos;
       at = upperText.find(upperName, at + 1)) {
    const bool before = at == 0 || !InWord(text[at - 1]);
    const bool after = at + name.size() >= text.size() || !InWord(text[at + name.size()]);
    if (before && after) {
      editor->SetSelection(static_cast<std::int32_t>(at), static_cast<std::int32_t>(name.size()));
      editor->Focus();
      return;
    }
  }
  // Falls back to the whole line. The end is held to the text length, and an end before the start
  // gives an empty selection instead of a negative length.
  const std::int32_t end = std::min<std::int32_t>(editor->LineOffset(a), static_cast<std::int32_t>(text.size()));
  editor->SetSelection(start, std::max(0, end - start));
  editor->Focus();
}

void SelectEquationInEquations(const TEquationRecord& equation) {
  TNeighbours& n = CurrentNeighbours();
  if (n.Shell != nullptr) n.Shell->ActivateEquationsWindow();
  if (n.Editor == nullptr) return;
  // the equation's text from its start to its end, without the line end
  const std::string text = n.Editor->Text();
  // TextEnd is the last character of the equation, hence the + 1. With TextStart 10, TextEnd 25
  // and a newline at 25, end goes from 26 back to 25 and 15 characters are selected.
  std::int32_t end = std::min<std::int32_t>(equation.TextEnd + 1, static_cast<std::int32_t>(text.size()));
  while (end > equation.TextStart && (text[static_cast<std::size_t>(end - 1)] == '\r' || text[static_cast<std::size_t>(end - 1)] == '\n')) --end;
  n.Editor->SetSelection(equation.TextStart, std::max(0, end - equation.TextStart));
  n.Editor->Focus();
}

// ---- Layout -------------------------------------------------------------------------------------------

void TDebugLayout::Add(std::int32_t line, std::int32_t column, std::int32_t kind, const std::string& text, bool continues) {
  Texts.push_back({line, column, kind, text, continues});
  WidestColumn = std::max<std::int32_t>(WidestColumn, column + static_cast<std::int32_t>(text.size()));
  LineCount = std::max(LineCount, line);
}

// Tells a recompile by two addresses, the main module and its first equation, as they were when
// Prepare ran. The stored pointers are only compared here, not followed.
bool TDebugLayout::Current() const {
  return signature_ == MainModule && firstEquation_ == (MainModule != nullptr ? MainModule->FirstEquation.get() : nullptr);
}

void TDebugLayout::Prepare(int mode, TModuleRecord* unit) {
  Mode = mode;
  // A null unit means the main program. Callers that find the report out of date pass null,
  // because the unit they remember may have gone with the old problem.
  Unit = unit != nullptr ? unit : MainModule;
  Texts.clear();
  Hits.clear();
  LineCount = 0;
  WidestColumn = 0;
  ResidualsLine = 0;
  ResidualsLink = {};
  Diagnosis = {};
  // Recorded before the early return below, so that a report made while there is no problem also
  // counts as current and is not rebuilt at each paint.
  signature_ = MainModule;
  firstEquation_ = MainModule != nullptr ? MainModule->FirstEquation.get() : nullptr;
  if (MainModule == nullptr || Unit == nullptr) return;
  switch (mode) {
    case 0: PrepareCount(); break;
    case 1: PrepareConstrained(); break;
    default: PrepareUnits(); break;
  }
}

void TDebugLayout::PrepareCount() {
  // The header line matters only for a unit other than the main program. The position in the
  // editor's present text is preferred, with 1 added because LineFromChar counts from 0; the line
  // noted at compile time serves when there is no editor or no position.
  std::int32_t headerLine = 0;
  if (!Unit->IsMainProgram()) {
    if (TEquationEditor* editor = CurrentNeighbours().Editor; editor != nullptr && Unit->HeaderPosition >= 0)
      headerLine = editor->LineFromChar(Unit->HeaderPosition) + 1;
    if (headerLine < 1) headerLine = Unit->HeaderCompileLine;
  }
  Diagnosis = DiagnoseEquationCount(*Unit, headerLine);
  // Positive when equations are missing, negative when there are too many; the wording, the row
  // spacing and the Block column below depend on the sign.
  const std::int32_t D = Diagnosis.Missing;
  std::int32_t line = 0;
  if (!Diagnosis.Once.empty()) {
    Add(++line, L, 3, MessageTextOf(msg::FollowingVariablesOnlyAppear));
    ++line;
    Add(line, L, 2, MessageTextOf(msg::Variable546));
    Add(line, L + 30, 2, MessageTextOf(msg::Line));
    for (const TDiagnosedVariable& v : Diagnosis.Once) {
      Add(++line, L + 1, 1, v.Name);
      Add(line, L + 31, 1, std::to_string(v.Line));
      // The hit is recorded with the same line number as the row just added; this shared number is
      // all that ties a click to its variable.
      Hits.push_back({TDebugHit::OnVariable, line, v.Name, v.Line, Unit, v.Index, nullptr, 0});
    }
    ++line;
  }
  if (Diagnosis.Involved.empty()) {
    Add(line, L, 3, MessageTextOf(msg::AdditionalDebugInformationNot));
    return;
  }
  const std::string n = std::to_string(D > 0 ? D : -D);
  std::string first, second;
  if (FrenchLocale) {
    if (D > 0) {
      first = "Il manque probablement \xE0 votre probl\xE8me " + n + "\xE9quation(s), utilisant  la ou les";
    } else if (D == -1) {
      // The literal is split after \xE9 because a hex escape takes in every hex digit that
      // follows, and the next letter, e, is one.
      first = "Votre probl\xE8me contient 1 \xE9quation(s) de trop. L'\xE9quation suspect\xE9" "e contient la ou les ";
    } else if (D < -1) {
      first = "Votre probl\xE8me contient " + n + " \xE9quation(s) de trop. Les \xE9quations suspect\xE9" "es contiennent la ou les  ";
    }
    second = "variable(s) suivante(s) :";
  } else if (D == 1) {
    first = "Your problem definition is missing one equation that likely involves one or more ";
    second = "of the following variables.";
  } else if (D > 1) {
    first = "Your problem definition is missing " + n + " equations that likely involve one or more ";
    second = "of the following variables.";
  } else if (D == -1) {
    first = "Your problem definition contains 1 too many equations.  The extraneous";
    second = "equation likely involves the following variables.";
  } else if (D < -1) {
    first = "Your problem definition contains " + n + " too many equations.  The extraneous";
    second = "equations likely involve the following variables.";
  }
  if (D != 0) {
    if (D > 0) ++line;
    Add(line, L, 3, first);
    Add(++line, L, 3, second);
  }
  ++line;
  Add(line, L, 2, MessageTextOf(msg::Variable546));
  Add(line, L + 30, 2, MessageTextOf(msg::Line));
  if (D > 0) Add(line, L + 40, 2, MessageTextOf(msg::Block));
  for (const TDiagnosedVariable& v : Diagnosis.Involved) {
    Add(++line, L + 1, 1, v.Name);
    Add(line, L + 31, 1, std::to_string(v.Line));
    if (D > 0) Add(line, L + 42, 1, std::to_string(v.Block));
    Hits.push_back({TDebugHit::OnVariable, line, v.Name, v.Line, Unit, v.Index, nullptr, 0});
  }
  line += 2;
  Add(line, L, 3, MessageTextOf(msg::ClickLeftMouseButton));
  line += 2;
  if (FrenchLocale) {
    Add(line, L, 3, MessageTextOf(msg::BlockingOrderResidualsWindow));
  } else {
    // The sentence is added in three pieces so that the word Residuals can be green and clickable.
    // Its columns (27 for the word, 36 for the tail) serve only to measure the width; as continued
    // texts the pieces are drawn where the one before ended. The French text is one piece and
    // leaves ResidualsLine at 0, so it has no link.
    const std::string before = "The blocking order in the ";
    Add(line, L, 3, before);
    ResidualsLine = line;
    Add(line, L + static_cast<std::int32_t>(before.size()), 4, "Residuals", true);
    Add(line, L + static_cast<std::int32_t>(before.size()) + 9, 3, " window may also help identify the problem.", true);
  }
}

void TDebugLayout::PrepareConstrained() {
  std::int32_t line = 0;
  const std::vector<TConstrainedVariable> variables = ConstrainedVariables();
  if (!variables.empty()) {
    Add(++line, L, 2, MessageTextOf(msg::CONSTRAINEDVARIABLES));
    ++line;
    Add(line, L, 21, MessageTextOf(msg::Variable));
    Add(line, L + 20, 21, MessageTextOf(msg::Value));
    Add(line, L + 35, 21, MessageTextOf(msg::Lower));
    Add(line, L + 50, 21, MessageTextOf(msg::Upper));
    Add(line, L + 65, 21, "Routine");
    for (const TConstrainedVariable& c : variables) {
      const TVariableInfo* v = c.Unit->Variable(c.Index);
      // An index that no longer yields a variable is skipped before the line is advanced, so it
      // leaves no gap in the table.
      if (v == nullptr) continue;
      Add(++line, L, 1, c.Name);
      Add(line, L + 20, 1, NumberText(*v, v->Value));
      Add(line, L + 35, 1, NumberText(*v, v->Lower));
      Add(line, L + 50, 1, NumberText(*v, v->Upper));
      Add(line, L + 65, 1, c.Unit->Name);
      Hits.push_back({TDebugHit::OnConstrained, line, c.Name, 0, c.Unit, c.Index, nullptr, 0});
    }
  }
  line += 3;
  bool first = true;
  for (const TConstrainedEquation& c : ConstrainedEquations()) {
    if (first) {
      Add(line, L, 2, MessageTextOf(msg::CONSTRAINEDEQUATIONS));
      ++line;
      first = false;
    }
    Add(line, L, 1, c.Text);
    Hits.push_back({TDebugHit::OnEquation, line, {}, 0, c.Unit, 0, c.Equation, 0});
    ++line;
  }
  line += 2;
  Add(line, L, 4, MessageTextOf(msg::ClickLeftRightMouseButton));
  Add(++line, L, 4, MessageTextOf(msg::ClickLeftRightMouse));
}

void TDebugLayout::PrepareUnits() {
  std::int32_t line = 0;
  const std::vector<TUnitProblem> problems = ListUnitProblems();
  for (const TUnitProblem& p : problems) {
    if (p.Heading) {
      ++line;
      Add(line, L, 6, p.Text);
      continue;
    }
    // Each problem takes three lines: the equation, its message and a blank. HitAt relies on this,
    // since it also accepts the line below an equation. The routine number is kept in the hit
    // because it decides which units dialog opens.
    Add(++line, L, 1, p.Text);
    Hits.push_back({TDebugHit::OnEquation, line, {}, 0, p.Unit, 0, p.Equation, p.Routine});
    Add(++line, L, 3, p.Message);
    ++line;
  }
  ++line;
  Add(line, L, 4, MessageTextOf(problems.empty() ? msg::NoUnitConsistencyConversion : msg::ClickLeftRightMouse));
}

// Works in report coordinates, unscrolled, with line n at n * LineHeight. A negative height draws
// the whole report; otherwise lines outside the band from top to top + height are skipped.
void TDebugLayout::Draw(TCanvas& target, std::int32_t top, std::int32_t height) const {
  std::int32_t pen = 0;
  for (const TDebugText& t : Texts) {
    const std::int32_t y = t.Line * LineHeight;
    if (height >= 0 && (y + LineHeight < top || y > top + height)) continue;
    target.SetFont(results::ResultFont(t.Kind == 6 ? results::FontBold : results::FontNormal));
    target.SetTextColor(ColorOfKind(t.Kind));
    // A continued text starts at the pen, as real text widths need not equal the column count
    // times CharWidth. The pieces of a line share one y and so are skipped or drawn together,
    // which keeps the pen right.
    const std::int32_t x = t.Continues ? pen : t.Column * CharWidth;
    target.Text(x, y, t.Text);
    pen = x + target.TextWidth(t.Text);
    // The clickable area is known only once the text has been measured, so it is set while
    // drawing; until then Prepare's empty rectangle matches no click.
    if (t.Continues && t.Line == ResidualsLine && t.Kind == 4) ResidualsLink = {x, y, pen, y + LineHeight};
    if (t.Kind == 2 || t.Kind == 21) {
      const std::int32_t w = target.TextWidth(t.Text);
      results::BlackLine(target, x, y + LineHeight - 2, x + w, y + LineHeight - 2);
    }
    // a section heading of the unit-check list is ruled off above
    if (t.Kind == 6 && Mode == 2) results::BlackLine(target, 5, y - 3, 500, y - 3);
  }
}

std::vector<std::string> TDebugLayout::Listing() const {
  // Runs the same Draw on a recording canvas, so the listing follows the window's layout without a
  // second set of rules.
  TRecordingCanvas target(CharWidth);
  Draw(target);
  return target.Lines(LineHeight);
}

const TDebugHit* TDebugLayout::HitAt(std::int32_t line) const {
  for (const TDebugHit& h : Hits) {
    if (h.Line == line) return &h;
    // a click on the message line below a listed equation counts for that equation
    if (h.Kind == TDebugHit::OnEquation && Mode == 2 && line > 0 && h.Line == line - 1) return &h;
  }
  return nullptr;
}

// ---- The window ---------------------------------------------------------------------------------------

TDebugForm::TDebugForm(QMdiArea* area) : TGForm(area, shell::TagDebug, QStringLiteral("Debug")) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new TDebugView(this);
  layout->addWidget(view_);
  // Both cell sizes are kept at 1 or more because FormMouseDown divides by them.
  layout_.CharWidth = std::max(1, TPainterCanvas::CharWidthOf(font()));
  layout_.LineHeight = std::max(1, TPainterCanvas::LineHeightOf(font()));
  unitCheckPopUp_ = new QMenu(this);
  unitCheckPopUp_->addAction(QStringLiteral("Jump to Equations Window"), this, [this] { JumptoEquationsWindow1Click(); });
  unitCheckPopUp_->addAction(QStringLiteral("Set Variable Units"), this, [this] { SetVariableUnits1Click(); });
  unitCheckPopUp_->addAction(QStringLiteral("Disable Unit Checking"), this, [this] { Dontcheckthisequation1Click(); });
  constrainedPopup_ = new QMenu(this);
  constrainedPopup_->addAction(QStringLiteral("Jump to Equations Window"), this, [this] { JumptoEquationsWindow1Click(); });
  constrainedPopup_->addAction(QStringLiteral("Set Variable Units"), this, [this] { SetVariableUnits1Click(); });
  // The close event goes to the frame and not to this form, so the form has to watch the frame to
  // catch it.
  Frame()->installEventFilter(this);
  Frame()->resize(DebugFormSize.width(), DebugFormSize.height());
  Frame()->move(DebugFormPlace);
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w != nullptr && w == Frame()) FormActivate();
  });
}

TDebugForm::~TDebugForm() = default;

bool TDebugForm::eventFilter(QObject* watched, QEvent* event) {
  // Closing only hides the frame: returning true keeps the event from the frame's own handling, so
  // the form and its report live on. Size and place are stored first, for the constructor of the
  // next form to use.
  if (watched == Frame() && event->type() == QEvent::Close) {
    DebugFormSize = Frame()->size();
    DebugFormPlace = Frame()->pos();
    Frame()->hide();
    if (OnClosed) OnClosed();
    return true;
  }
  return TGForm::eventFilter(watched, event);
}

void TDebugForm::Open(int mode, TModuleRecord* unit) {
  layout_.Prepare(mode, unit);
  Frame()->setWindowTitle(mode == 0   ? QStringLiteral("Debug")
                          : mode == 1 ? QStringLiteral("Constrained Variable Information")
                                      : QStringLiteral("Check Units"));
  view_->verticalScrollBar()->setValue(0);
  view_->horizontalScrollBar()->setValue(0);
  UpdateScrollRanges();
  view_->viewport()->update();
}

void TDebugForm::UpdateScrollRanges() {
  const int h = view_->viewport()->height(), w = view_->viewport()->width();
  view_->verticalScrollBar()->setSingleStep(layout_.LineHeight);
  view_->horizontalScrollBar()->setSingleStep(layout_.CharWidth);
  view_->verticalScrollBar()->setPageStep(std::max(1, h));
  view_->horizontalScrollBar()->setPageStep(std::max(1, w));
  view_->verticalScrollBar()->setRange(0, std::max(0, (layout_.LineCount + 3) * layout_.LineHeight - h));
  view_->horizontalScrollBar()->setRange(0, std::max(0, (layout_.WidestColumn + 2) * layout_.CharWidth + 10 - w));
}

void TDebugForm::FormActivate() {
  // Starts the guard time that FormMouseDown checks, so that the click that brought the window
  // forward does not also act on a line.
  LastClickTime = platform::TickCountNow();
  // lists made from a problem that has since been compiled again are made afresh
  if (!layout_.Current()) Open(layout_.Mode, nullptr);
}

void TDebugForm::FormPaint(QPainter& painter) {
  // Calls Prepare and not Open, which would reset the scroll bars and ask for another repaint from
  // within this one.
  if (!layout_.Current()) layout_.Prepare(layout_.Mode, nullptr);
  UpdateScrollRanges();
  painter.fillRect(view_->viewport()->rect(), Qt::white);
  const int dx = view_->horizontalScrollBar()->value(), dy = view_->verticalScrollBar()->value();
  // After this shift the painter takes report coordinates, which is why Draw gets the scroll
  // offset as the top of the visible band.
  painter.translate(-dx, -dy);
  TPainterCanvas target(painter, {.BaseFont = font()});
  layout_.Draw(target, dy, view_->viewport()->height());
}

void TDebugForm::OpenMenu(QMenu* menu, int x, int y) {
  // Noted even when ShowMenus is off, so the choice of menu can be read without a popup appearing.
  MenuToOpen = menu;
  if (ShowMenus) menu->popup(view_->viewport()->mapToGlobal(QPoint(x, y)));
}

void TDebugForm::FormMouseDown(int x, int y) {
  MenuToOpen = nullptr;
  // the click that activated the window does nothing
  if (LastClickTime > 0 && platform::TickCountNow() - static_cast<std::uint32_t>(LastClickTime) < ClickGuardMs) return;
  // A click on an outdated report only refreshes it; the line under the mouse may mean something
  // else afterwards.
  if (!layout_.Current()) {
    Open(layout_.Mode, nullptr);
    return;
  }
  const int vx = view_->horizontalScrollBar()->value(), vy = view_->verticalScrollBar()->value();
  const std::int32_t line = (y + vy) / layout_.LineHeight;
  const std::int32_t column = (x + vx) / layout_.CharWidth;
  const TRect& link = layout_.ResidualsLink;
  // The link is tested before the column limit, because its text can extend past column 30, where
  // the limit for this report would reject the click.
  if (layout_.Mode == 0 && layout_.ResidualsLine > 0 && x + vx >= link.Left && x + vx < link.Right && y + vy >= link.Top &&
      y + vy < link.Bottom) {
    if (OnShowResiduals) OnShowResiduals();
    return;
  }
  // In the count report only the name column responds: a click on column 32, in the line numbers,
  // does nothing.
  const std::int32_t limit = layout_.Mode == 0 ? 30 : layout_.Mode == 1 ? 75 : 255;
  if (line < 0 || column > limit) return;
  const TDebugHit* hit = layout_.HitAt(line);
  if (hit == nullptr) return;
  // Copied because the menu commands run later, when the report may have been rebuilt and its Hits
  // cleared.
  Clicked = *hit;
  switch (hit->Kind) {
    case TDebugHit::OnVariable: ShowVariableInEquations(hit->Name, hit->SourceLine); break;
    case TDebugHit::OnConstrained: OpenVariableInformation(); break;
    case TDebugHit::OnEquation:
      // Checked before the menu opens, and again in each menu command, since the problem can
      // change while the menu is up.
      if (!InProblem(hit->Equation)) return;
      OpenMenu(layout_.Mode == 2 ? unitCheckPopUp_ : constrainedPopup_, x, y);
      break;
  }
}

void TDebugForm::FormKeyDown(int key) {
  ScrollByKey(*view_, layout_.LineHeight, key);
}

void TDebugForm::FormMouseWheel(int delta) {
  QScrollBar* v = view_->verticalScrollBar();
  v->setValue(v->value() - delta);
}

void TDebugForm::JumptoEquationsWindow1Click() {
  if (InProblem(Clicked.Equation)) SelectEquationInEquations(*Clicked.Equation);
}

void TDebugForm::Dontcheckthisequation1Click() {
  if (!InProblem(Clicked.Equation)) return;
  // Switches off unit checking for this equation, marks the problem as changed and makes the list
  // afresh; Open also scrolls it back to the top.
  Clicked.Equation->CheckUnits = 0;
  ProblemUnchanged = false;
  Open(layout_.Mode, layout_.Unit);
}

void TDebugForm::SetVariableUnits1Click() {
  if (!InProblem(Clicked.Equation)) return;
  // Routine numbers start at 1, so 0 marks an equation of a unit, whose variables go to the
  // variable information dialog. A routine's statement gets a dialog built here from the locals
  // its code refers to.
  if (Clicked.Routine < 1) {
    OpenEquationVariableInformation(*Clicked.Equation);
    Open(layout_.Mode, layout_.Unit);
    return;
  }
  TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(Clicked.Routine)].get();
  if (routine == nullptr) return;
  results::TFuncProcUnits dialog(this);
  dialog.setWindowTitle(platform::FromWindows1252(StatementDisplayText(Clicked.Equation->Text)));
  dialog.RoutineNo = Clicked.Routine;
  std::vector<TLocalVariable*> locals;
  for (TLocalVariable* local = routine->FirstLocal.get(); local != nullptr; local = local->Next.get()) locals.push_back(local);
  const TEquationRecord& e = *Clicked.Equation;
  for (std::int32_t i = 1; i < e.CodeCount; ++i) {
    const std::int32_t word = e.Code[i];
    if (word == CodeEnd) break;
    if (word != CodeLocal) {
      // The operand must be stepped over, or its number could be mistaken for CodeLocal or
      // CodeEnd.
      if (CodeTakesOperand(word)) ++i;
      continue;
    }
    const std::int32_t link = e.Code[++i];
    // A negative link refers to a variable of the main module and not to a local: -5 stands for
    // variable 5.
    if (link < 0) {
      if (const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(-link) : nullptr) {
        std::string name = v->Name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        dialog.AddEntry(name, -link, nullptr);
      }
    } else if (static_cast<std::size_t>(link) < locals.size()) {
      TLocalVariable* local = locals[static_cast<std::size_t>(link)];
      if (local->Name.find('[') != std::string::npos) {
        // an array element stands for the whole local array: one row
        std::string name = local->UpperName.substr(0, local->UpperName.find('[') + 1) + " ]";
        // For X[3] the name is cut after the bracket to X[ and closed again, giving X[ ], the same
        // as for X[4].
        dialog.AddEntry(name, 0, local);
      } else {
        dialog.AddEntry(local->UpperName.empty() ? local->Name : local->UpperName, 0, local);
      }
    }
  }
  results::ShowUnitsDialog(dialog);
  Open(layout_.Mode, layout_.Unit);
}

}  // namespace qor::debug
