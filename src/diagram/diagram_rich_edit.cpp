/*
 * Keeps a rich-text control and the template of the selected formatted-text box in step, in both
 * directions. Follow finds the one selected box of the level and opens, reloads, moves or closes
 * the control through OpenOn and Place. Changes in the control come back through textChanged to
 * CopyfromLines, which stores them in the diagram model. Both directions share box_, the item's
 * index, and written_, the template last exchanged, which tells the control's own writes from
 * changes made elsewhere. The popup menu formats the selection through the free functions, so
 * formatting takes the same way back to the model.
 */
#include "diagram/diagram_rich_edit.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "core/problem_state.h"
#include "diagram/diagram_button_dialogs.h"
#include "diagram/diagram_insert_variable.h"
#include "diagram/diagram_rich_text.h"
#include "platform/text_codec.h"
#include "window_kit/modal_dialog.h"

namespace qor::diagram {

namespace {

// The control lies this far inside the box's bounds.
constexpr int BoxMargin = 5;

// Any weight above normal counts as bold, not just QFont::Bold, so ToggleStyle also takes a
// demi-bold letter back to normal.
bool FormatHasStyle(const QTextCharFormat& f, int style) {
  switch (style) {
    case 1: return f.fontWeight() > QFont::Normal;
    case 2: return f.fontItalic();
    case 4: return f.fontUnderline();
    default: return false;
  }
}

// The format of the first selected character (of the character before the caret without a selection).
QTextCharFormat FirstSelectedFormat(const QTextEdit& edit) {
  const QTextCursor c = edit.textCursor();
  if (!c.hasSelection()) return edit.currentCharFormat();
  QTextCursor first(edit.document());
  // charFormat() describes the character before the cursor, hence the step past the start: for a
  // selection from 4 to 6 the cursor stands at 5 and reads character 4.
  first.setPosition(c.selectionStart() + 1);
  return first.charFormat();
}

QIcon Swatch(const QColor& color) {
  QPixmap pixmap(16, 12);
  pixmap.fill(color);
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

}  // namespace

// The first selected character decides for the whole selection: if it is raised, a mixed selection
// goes back onto the line entirely. The merged format holds only the alignment, so font, size and
// colour stay as they are.
void ApplyScript(QTextEdit& edit, bool superscript) {
  QTextCharFormat f;
  if (FirstSelectedFormat(edit).verticalAlignment() != QTextCharFormat::AlignNormal)
    f.setVerticalAlignment(QTextCharFormat::AlignNormal);
  else
    f.setVerticalAlignment(superscript ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
  edit.mergeCurrentCharFormat(f);
}

bool SelectionHasStyle(const QTextEdit& edit, int style) {
  const QTextCursor c = edit.textCursor();
  if (!c.hasSelection()) return FormatHasStyle(edit.currentCharFormat(), style);
  QTextCursor at(edit.document());
  // A selection from 4 to 6 is read at positions 5 and 6, each giving the character before it. A
  // selection made up of paragraph ends alone counts as having the style.
  for (int p = c.selectionStart(); p < c.selectionEnd(); ++p) {
    at.setPosition(p + 1);
    // Paragraph ends carry no character format of their own.
    if (edit.document()->characterAt(p) == QChar::ParagraphSeparator) continue;
    if (!FormatHasStyle(at.charFormat(), style)) return false;
  }
  return true;
}

void ToggleStyle(QTextEdit& edit, int style) {
  // Asked once before anything changes: a partly bold selection becomes bold throughout, and a
  // second toggle removes it.
  const bool has = SelectionHasStyle(edit, style);
  QTextCharFormat f;
  if (style == 1) f.setFontWeight(has ? QFont::Normal : QFont::Bold);
  if (style == 2) f.setFontItalic(!has);
  if (style == 4) f.setFontUnderline(!has);
  edit.mergeCurrentCharFormat(f);
}

QString SelectionFontName(const QTextEdit& edit) {
  const QStringList families = FirstSelectedFormat(edit).fontFamilies().toStringList();
  return families.isEmpty() ? edit.document()->defaultFont().family() : families.front();
}

void SetSelectionFont(QTextEdit& edit, const QString& name) {
  QTextCharFormat f;
  f.setFontFamilies(QStringList{name.isEmpty() ? edit.document()->defaultFont().family() : name});
  edit.mergeCurrentCharFormat(f);
}

double SelectionSize(const QTextEdit& edit) {
  // fontPointSize() is 0 for text that carries no size of its own; the document's default size
  // then applies.
  const double size = FirstSelectedFormat(edit).fontPointSize();
  return size > 0 ? size : edit.document()->defaultFont().pointSizeF();
}

void SetSelectionSize(QTextEdit& edit, double points) {
  QTextCharFormat f;
  f.setFontPointSize(std::max(1.0, points));
  edit.mergeCurrentCharFormat(f);
}

// Starts from the first selected character and gives the result to the whole selection: text of 10
// and 14 points stepped by 1 all becomes 11.
void StepSelectionSize(QTextEdit& edit, int by) { SetSelectionSize(edit, SelectionSize(edit) + by); }

void SetSelectionColor(QTextEdit& edit, const QColor& color) {
  QTextCharFormat f;
  f.setForeground(color);
  edit.mergeCurrentCharFormat(f);
}

std::vector<std::int32_t> ParagraphTabStops(const QTextEdit& edit) {
  std::vector<std::int32_t> points;
  for (const QTextOption::Tab& tab : edit.textCursor().blockFormat().tabPositions())
    points.push_back(static_cast<std::int32_t>(std::lround(tab.position / DocumentUnitsPerPoint)));
  return points;
}

void SetParagraphTabStops(QTextEdit& edit, const std::vector<std::int32_t>& points) {
  QList<QTextOption::Tab> tabs;
  for (const std::int32_t p : points) tabs.append(QTextOption::Tab(p * DocumentUnitsPerPoint, QTextOption::LeftTab));
  QTextBlockFormat f;
  f.setTabPositions(tabs);
  QTextCursor c = edit.textCursor();
  // Merging replaces the tab list of each selected paragraph but leaves its margins and alignment
  // alone.
  c.mergeBlockFormat(f);
}

// The caller owns the returned object. The template is loaded in edit mode, so inserted variables
// are copied as their markup and not as values.
QMimeData* RichTextMimeData(const std::string& source) {
  QTextDocument document;
  LoadRichDocument(document, source, false);
  auto* data = new QMimeData;
  data->setHtml(document.toHtml());
  data->setText(document.toPlainText());
  return data;
}

std::int32_t SelectedRichTextBox(const TDiagram& d, std::int32_t level) {
  std::int32_t found = -1;
  for (std::size_t k = 0; k < d.ObjectItems.size(); ++k) {
    const TObjectItem& o = d.ObjectItems[k].Object;
    if (o.Kind != 5 || o.Level != level || o.Selected == 0) continue;
    // A second match makes the choice ambiguous, so the search gives up instead of keeping the
    // first.
    if (found >= 0) return -1;
    found = static_cast<std::int32_t>(k);
  }
  return found;
}

TmyRichEdit::TmyRichEdit(QWidget* window, std::int32_t level) : QTextEdit(window), level_(level) {
  setObjectName(QStringLiteral("RichEdit"));
  setFrameStyle(QFrame::NoFrame);
  setAcceptRichText(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setTabChangesFocus(false);
  hide();
  // The signal is emitted for formatting as well as for typing, so the menu's commands need no
  // write-back of their own.
  connect(this, &QTextEdit::textChanged, this, [this] { CopyfromLines(); });
}

void TmyRichEdit::OpenOn(std::int32_t k) {
  TDiagram& d = DiagramModel();
  if (k < 0 || k >= static_cast<std::int32_t>(d.ObjectItems.size()) || d.ObjectItems[static_cast<std::size_t>(k)].Object.Kind != 5) {
    // Read before hide(), because hiding takes the focus away; the window gets it only if the
    // control had it.
    const bool focused = hasFocus();
    box_ = -1;
    written_.clear();
    hide();
    if (focused && parentWidget() != nullptr) parentWidget()->setFocus();
    return;
  }
  const TDiagramObject& box = d.ObjectItems[static_cast<std::size_t>(k)];
  box_ = k;
  // This is the stored template, not the HTML the document would give back, because Follow
  // compares it with the model's text.
  written_ = box.RichText;
  // Loading changes the text. With signals on, CopyfromLines could store the rewritten HTML and
  // mark the problem changed although nobody has typed.
  blockSignals(true);
  const bool readable = LoadRichDocument(*document(), box.RichText, false);
  // Steps of the loading itself, such as setting the tab stops, must not be something Undo can
  // take back.
  document()->clearUndoRedoStacks();
  document()->setModified(false);
  moveCursor(QTextCursor::End);
  blockSignals(false);
  // Only RTF that cannot be converted becomes read-only: the document then holds a notice that
  // must not replace the stored text. RTF that converts stays editable, and the first change
  // stores it as HTML.
  setReadOnly(!readable);
  Place(box);
}

void TmyRichEdit::Place(const TDiagramObject& box) {
  const TIntRect b = PackedRectToRect(box.Object.Bounds);
  // The corners may be stored in either order. QRect includes both corners: Left 10 and Right 110
  // leave 15 to 105, 91 pixels, inside the margin. With Right 19 nothing is left and the control
  // hides, but box_ stays set, so it returns when the box grows.
  const QRect inner = QRect(QPoint(std::min(b.Left, b.Right), std::min(b.Top, b.Bottom)),
                            QPoint(std::max(b.Left, b.Right), std::max(b.Top, b.Bottom)))
                          .adjusted(BoxMargin, BoxMargin, -BoxMargin, -BoxMargin);
  if (inner.width() <= 0 || inner.height() <= 0) {
    hide();
    return;
  }
  if (geometry() != inner) setGeometry(inner);
  if (isHidden()) {
    // Below the window's other controls (the tool panel above all).
    lower();
    show();
  }
}

void TmyRichEdit::Follow() {
  const TDiagram& d = DiagramModel();
  const std::int32_t wanted = SelectedRichTextBox(d, level_);
  if (wanted < 0) {
    if (box_ >= 0 || !isHidden()) OpenOn(-1);
    return;
  }
  const TDiagramObject& box = d.ObjectItems[static_cast<std::size_t>(wanted)];
  // CopyfromLines sets written_ to what it stored, so typing does not lead to a reload, which
  // would throw the caret to the end and drop the undo steps.
  if (wanted != box_ || box.RichText != written_)
    OpenOn(wanted);
  else
    Place(box);
}

void TmyRichEdit::CopyfromLines() {
  if (box_ < 0 || isReadOnly()) return;
  const std::string source = RichSourceOf(*document());
  if (source == written_) return;
  TDiagram& d = DiagramModel();
  // The index alone is not enough, since removing an earlier item shifts the list. The box is
  // recognised by its last exchanged template, so written_ must keep the old text until the box
  // has been found.
  const auto same = [&d, this](std::int32_t k) {
    if (k < 0 || k >= static_cast<std::int32_t>(d.ObjectItems.size())) return false;
    const TDiagramObject& o = d.ObjectItems[static_cast<std::size_t>(k)];
    return o.Object.Kind == 5 && o.Object.Level == level_ && o.RichText == written_;
  };
  std::int32_t k = box_;
  if (!same(k)) {
    // Several boxes may hold the same template, so the search through the list also asks for the
    // selected one.
    k = -1;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(d.ObjectItems.size()) && k < 0; ++i)
      if (same(i) && d.ObjectItems[static_cast<std::size_t>(i)].Object.Selected != 0) k = i;
  }
  if (k < 0) {
    // The box is gone from the diagram: the control closes with it.
    OpenOn(-1);
    return;
  }
  box_ = k;
  d.ObjectItems[static_cast<std::size_t>(k)].RichText = source;
  written_ = source;
  ProblemUnchanged = false;
}

QMenu* TmyRichEdit::BuildPopup() {
  // A pointer from an earlier call is invalid from here on. Enabled and checked states are taken
  // at this moment and do not follow later changes of the selection.
  delete popup_;
  popup_ = new QMenu(this);
  QMenu& menu = *popup_;
  menu.setObjectName(QStringLiteral("RichEdPopup"));
  const bool selection = textCursor().hasSelection();
  const bool editable = !isReadOnly();
  const auto add = [](QMenu& m, const QString& text, const auto& action) {
    QAction* a = m.addAction(text);
    a->setObjectName(text);
    QObject::connect(a, &QAction::triggered, &m, action);
    return a;
  };
  // One pixel inside the control, in the window's coordinates, fixed when the menu is built.
  const QPoint at = mapTo(parentWidget(), rect().topLeft() + QPoint(1, 1));
  add(menu, QStringLiteral("Properties"), [this, at] {
    if (OnProperties) OnProperties(at);
  });
  add(menu, QStringLiteral("Insert Variable"), [this] { InsertVariableRTFClick(); })->setEnabled(editable);
  menu.addSeparator();
  add(menu, QStringLiteral("Cut"), [this] {
    if (OnCut) OnCut();
  })->setEnabled(selection && editable);
  add(menu, QStringLiteral("Copy"), [this] {
    if (OnCopy) OnCopy();
  })->setEnabled(selection);
  add(menu, QStringLiteral("Paste"), [this] { paste(); })->setEnabled(editable && canPaste());
  add(menu, QStringLiteral("Undo"), [this] { undo(); })->setEnabled(document()->isUndoAvailable());
  menu.addSeparator();

  QMenu* font = menu.addMenu(QStringLiteral("Font"));
  font->setObjectName(QStringLiteral("Font"));
  const QString current = SelectionFontName(*this).toUpper();
  add(*font, QStringLiteral("Default"), [this] { SetSelectionFont(*this, QString()); });
  for (const char* name : RichTextFontNames) {
    const QString n = QString::fromLatin1(name);
    QAction* a = add(*font, n, [this, n] { SetSelectionFont(*this, n); });
    a->setCheckable(true);
    a->setChecked(n.toUpper() == current);
  }
  QMenu* style = menu.addMenu(QStringLiteral("Style"));
  style->setObjectName(QStringLiteral("Style"));
  for (const auto& [name, code] : {std::pair{"Bold", 1}, {"Italic", 2}, {"Underline", 4}}) {
    // The action keeps its own copy of the code, since the loop variable is gone by the time the
    // entry is clicked.
    QAction* a = add(*style, QString::fromLatin1(name), [this, code = code] { ToggleStyle(*this, code); });
    a->setCheckable(true);
    a->setChecked(SelectionHasStyle(*this, code));
  }
  add(menu, QStringLiteral("Subscript"), [this] { ApplyScript(*this, false); });
  add(menu, QStringLiteral("Superscript"), [this] { ApplyScript(*this, true); });
  QMenu* size = menu.addMenu(QStringLiteral("Size"));
  size->setObjectName(QStringLiteral("Size"));
  const double currentSize = SelectionSize(*this);
  for (const int points : {8, 10, 12, 14, 16, 18}) {
    QAction* a = add(*size, QString::number(points), [this, points] { SetSelectionSize(*this, points); });
    a->setCheckable(true);
    // The size is a floating-point value, so it is compared with a tolerance; 10.5 points checks
    // no entry.
    a->setChecked(std::abs(currentSize - points) < 0.01);
  }
  add(*size, QStringLiteral("smaller"), [this] { StepSelectionSize(*this, -1); });
  add(*size, QStringLiteral("larger"), [this] { StepSelectionSize(*this, 1); });
  QMenu* color = menu.addMenu(QStringLiteral("Color"));
  color->setObjectName(QStringLiteral("Color"));
  for (const TRichTextColor& c : RichTextColors) {
    const QColor q(c.Red, c.Green, c.Blue);
    add(*color, QString::fromLatin1(c.Name), [this, q] { SetSelectionColor(*this, q); })->setIcon(Swatch(q));
  }
  add(menu, QStringLiteral("Tabs"), [this] { TabsClick(); });
  for (QMenu* sub : {font, style, size, color}) sub->setEnabled(editable);
  return popup_;
}

// The base handler is not called, so the standard QTextEdit menu does not appear as well.
void TmyRichEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = BuildPopup();
  if (ShowMenu)
    ShowMenu(*menu, event->globalPos());
  else
    menu->exec(event->globalPos());
}

// accept() has to follow the base handler, which may leave the event ignored, and Qt passes an
// ignored mouse event on to the parent window. The other mouse handlers keep the same order.
void TmyRichEdit::mousePressEvent(QMouseEvent* event) {
  QTextEdit::mousePressEvent(event);
  event->accept();
}

void TmyRichEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  event->accept();
}

void TmyRichEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  QTextEdit::mouseDoubleClickEvent(event);
  event->accept();
}

void TmyRichEdit::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  event->accept();
}

void TmyRichEdit::InsertVariableRTFClick() {
  if (isReadOnly()) return;
  TInsertVarintoRTFDlg dialog(this);
  if (results::ShowModalDialog(dialog) != QDialog::Accepted) return;
  const std::string markup = dialog.Markup();
  if (markup.empty()) return;
  QTextCursor c = textCursor();
  // insertText replaces the selection, and the text change carries the markup into the template.
  // Setting the cursor back leaves the caret behind the markup with nothing selected.
  c.insertText(platform::FromWindows1252(markup));
  setTextCursor(c);
}

void TmyRichEdit::TabsClick() {
  if (isReadOnly()) return;
  std::vector<std::int32_t> stops = ParagraphTabStops(*this);
  TSetTabsDlg dialog(stops, this);
  if (results::ShowModalDialog(dialog) != QDialog::Accepted) return;
  // The list began as that of the caret's paragraph but goes to every selected one, so paragraphs
  // with different stops end up alike.
  SetParagraphTabStops(*this, stops);
}

}  // namespace qor::diagram
