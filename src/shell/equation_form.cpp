/*
 * Holds the Equations window and its text editor. The editor stores Unicode with one character for
 * each line end, while the rest of the program addresses the text in Windows-1252 with CR LF; a
 * cached copy translates offsets between the two and is rebuilt after a change. Edits arrive at
 * MemoChange, which clears the checked and unchanged marks and, when the length differs, calls
 * TEquationForm::EquationsChanged to release the debug window and, by preference, the results. The
 * highlighter carries open comments from line to line in the block state. Variable hints rely on
 * text positions of the last compile and so appear only while the solution is current.
 */
#include "shell/equation_form.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include "commands/command_registry.h"
#include "commands/settings_changes.h"
#include "core/display_helpers.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/number_text.h"
#include "core/variable_lookup.h"
#include "core/messages.h"
#include "core/services.h"
#include "driver/equation_library.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "printing/print_dialog.h"
#include "shell/equation_text.h"
#include "shell/equations_print_selection.h"
#include "window_kit/display_painting.h"

namespace qor::shell {

namespace {

// The length of a text as the editor counts it: every line end (CR LF, LF, CR or the paragraph mark of
// a selection) is two characters, as the Equations text is saved.
qsizetype CrLfLength(const QString& text) {
  qsizetype length = text.size();
  // Adds one for each line end held in a single character. "a", LF, "b" has size 3 and counts 4;
  // with CR LF the size is already 4 and stays 4, because neither half of a pair is counted again.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\u2029' || (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) ||
        (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
      ++length;
  }
  return length;
}

// Preference offsets read by the editor.
constexpr std::size_t OffHideSolutionAfterChange = 7;
constexpr std::size_t OffWordWrapEquations = 20;
constexpr std::size_t OffShowLineBreaks = 21;
constexpr std::size_t OffTabWidth = 164;  // hundredths of a pixel
constexpr std::size_t OffCommentColors = 124;  // two int16 colour indexes
constexpr std::size_t OffTextStyles = 128;     // eight int16 styles

// The colour of a colour index of the preferences.
QColor IndexColor(int index) {
  // Indexes 1 to 16 have a colour of their own; 0 and values outside the range give black, so a
  // damaged preference still yields readable text.
  switch (index) {
    case 1: return QColor(0, 0, 255);
    case 2: return QColor(255, 0, 0);
    case 3: return QColor(0, 128, 0);
    case 4: return QColor(128, 0, 128);
    case 5: return QColor(128, 0, 0);
    case 6: return QColor(255, 255, 0);
    case 7: return QColor(0, 255, 0);
    case 8: return QColor(128, 128, 0);
    case 9: return QColor(0, 255, 255);
    case 10: return QColor(128, 128, 128);
    case 11: return QColor(255, 0, 255);
    case 12: return QColor(0, 0, 128);
    case 13: return QColor(0, 128, 128);
    case 14: return QColor(192, 192, 192);
    case 15: return QColor(255, 128, 64);
    case 16: return QColor(255, 255, 255);
    default: return QColor(0, 0, 0);
  }
}

QTextCharFormat CommentFormat(int kind) {
  QTextCharFormat format;
  // Each kind has its own two-byte word in both tables: kind 0 reads its colour at 124 and its
  // style at 128, kind 1 at 126 and 130. Style values other than 1 to 3 leave the text plain.
  const int colour = Preferences.Word(OffCommentColors + 2 * static_cast<std::size_t>(kind));
  format.setForeground(IndexColor(colour));
  switch (Preferences.Word(OffTextStyles + 2 * static_cast<std::size_t>(kind))) {
    case 1: format.setFontItalic(true); break;
    case 2: format.setFontWeight(QFont::Bold); break;
    case 3: format.setFontUnderline(true); break;
    default: break;
  }
  return format;
}

// Block states: -1 none, otherwise 4 x depth of braces + 2 x in quotes + kind.
struct TCommentState {
  // Counts the open braces. Depth and Quote are not set together, since a quote inside braces and
  // a brace inside quotes are both skipped by the highlighter.
  int Depth = 0;
  bool Quote = false;
  // 1 when the comment opens with "!" right after its brace or quote, otherwise 0. It selects the
  // colour and style in CommentFormat.
  int Kind = 0;
  // Reverses Pack. Depth 2 with kind 1 and no quote packs to 9, and 9 gives back 9 / 4 = 2, bit 2
  // clear and bit 1 set.
  static TCommentState From(int state) {
    if (state < 0) return {};
    return {state / 4, (state & 2) != 0, state & 1};
  }
  // With nothing open the result is -1, the value Qt uses for a block without a state; the kind is
  // dropped then because it has no meaning outside a comment.
  int Pack() const { return Depth == 0 && !Quote ? -1 : Depth * 4 + (Quote ? 2 : 0) + Kind; }
};

}  // namespace

// Scans one line, starting from the state the previous line ended with. Qt goes on to the next
// line when the stored state changes, so an opening brace recolours all lines down to its end
// without further work here.
void TEquationHighlighter::highlightBlock(const QString& text) {
  TCommentState s = TCommentState::From(previousBlockState());
  const int n = static_cast<int>(text.size());
  // The column where the open comment begins on this line, or -1 outside one. A comment carried
  // over from the line before begins at column 0.
  int start = s.Depth > 0 || s.Quote ? 0 : -1;
  for (int i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (!s.Quote && c == u'{') {
      // Only the outermost brace sets the start and the kind; inner ones just raise the depth.
      // "{a{b}c}" is therefore formatted once, over all 7 characters, in the style of the first
      // brace.
      if (s.Depth == 0) {
        start = i;
        s.Kind = i + 1 < n && text[i + 1] == u'!' ? 1 : 0;
      }
      ++s.Depth;
    } else if (!s.Quote && c == u'}' && s.Depth > 0) {
      if (--s.Depth == 0) {
        setFormat(start, i - start + 1, CommentFormat(s.Kind));
        start = -1;
      }
    } else if (s.Depth == 0 && c == u'"') {
      if (!s.Quote) {
        s.Quote = true;
        start = i;
        s.Kind = i + 1 < n && text[i + 1] == u'!' ? 1 : 0;
      } else {
        s.Quote = false;
        setFormat(start, i - start + 1, CommentFormat(s.Kind));
        start = -1;
      }
    }
  }
  // A comment still open at the end of the line is coloured up to there, and the packed state
  // continues it on the next line.
  if (start >= 0) setFormat(start, n - start, CommentFormat(s.Kind));
  setCurrentBlockState(s.Pack());
  // the parenthesis the line leaves open (or a closing one that closes nothing) in bold
  const int mark = UnmatchedParenthesis(text);
  if (mark >= 0) {
    // Starts from the format already given to this character, so a parenthesis inside a comment
    // keeps its colour. This must come after the comment formats, which would otherwise overwrite
    // the bold.
    QTextCharFormat bold = format(mark);
    bold.setFontWeight(QFont::Bold);
    setFormat(mark, 1, bold);
  }
}

// ---- Editor --------------------------------------------------------------------------------------

TOwnerDrawMemo::TOwnerDrawMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(false);
  // The variable hint follows the mouse with no button held.
  viewport()->setMouseTracking(true);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Made before SetFontInfo, which calls rehighlight() on it. The document becomes its parent and
  // deletes it.
  highlighter_ = new TEquationHighlighter(document());
  connect(this, &QPlainTextEdit::textChanged, this, [this] { MemoChange(); });
  SetFontInfo();
}

const TCrLfText& TOwnerDrawMemo::Copy() const {
  // Rebuilt only when a change has cleared the flag, so repeated offset conversions on an
  // unchanged text are cheap. The reference returned refers to the member and shows new content
  // after the next rebuild.
  if (!copyValid_) {
    copy_ = TCrLfText(platform::ToWindows1252(toPlainText()));
    copyValid_ = true;
  }
  return copy_;
}

// The two offsets drift apart by one for each line end before them: with "ab" and "cd" on two
// lines, the c is at 3 in the editor and at 4 in the CR LF text. Do not mix them in arithmetic.
std::int32_t TOwnerDrawMemo::ToEditor(std::int32_t crlfOffset) const { return Copy().ToOriginal(crlfOffset); }
std::int32_t TOwnerDrawMemo::ToEngine(std::int32_t editorOffset) const { return Copy().ToCrLf(editorOffset); }

std::string TOwnerDrawMemo::Text() const { return Copy().CrLf(); }

void TOwnerDrawMemo::SetText(const std::string& text) {
  QString plain = platform::FromWindows1252(text);
  // Pairs are replaced before lone CRs; in the other order each CR LF would turn into two line
  // ends.
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  plain.replace(u'\r', u'\n');
  // The earlier value is put back afterwards, so a caller that already suppresses changes keeps
  // doing so.
  const bool suppress = Suppress;
  Suppress = true;
  setPlainText(plain.left(MaxEquationTextLength));
  Suppress = suppress;
  copyValid_ = false;
  // MemoChange returns early while suppressed and does not update the length. Without this line
  // the next signal would be compared with the old text's length and could be taken for an edit.
  lastTextLength_ = static_cast<int>(toPlainText().size());
}

void TOwnerDrawMemo::ReplaceSelection(const std::string& text) {
  QString plain = platform::FromWindows1252(text);
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  plain.replace(u'\r', u'\n');
  // Unlike SetText this is not suppressed: it goes through MemoChange as an edit by the user does,
  // and it can be undone.
  insertPlainText(plain);
  copyValid_ = false;
}

std::int32_t TOwnerDrawMemo::SelStart() const { return ToEngine(textCursor().selectionStart()); }

std::int32_t TOwnerDrawMemo::SelLength() const {
  const QTextCursor c = textCursor();
  // Both ends are converted separately because line ends inside the selection count double: "b",
  // line end, "c" is 3 characters in the editor and 4 here.
  return ToEngine(c.selectionEnd()) - ToEngine(c.selectionStart());
}

void TOwnerDrawMemo::SetSelection(std::int32_t start, std::int32_t length) {
  const int from = ToEditor(start);
  // The end is added up in CR LF offsets before it is converted, and a negative length selects
  // nothing.
  const int to = ToEditor(start + std::max(0, length));
  QTextCursor c(document());
  c.setPosition(from);
  c.setPosition(to, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

// Counts text lines, not the display lines that wrapping makes; an empty text has one line.
std::int32_t TOwnerDrawMemo::LineCount() const { return document()->blockCount(); }

std::string TOwnerDrawMemo::Line(std::int32_t n) const {
  const QTextBlock block = document()->findBlockByNumber(n);
  // Lines are numbered from 0. A number past the end gives an empty string, the same as a blank
  // line does.
  return block.isValid() ? platform::ToWindows1252(block.text()) : std::string();
}

void TOwnerDrawMemo::ReplaceLine(std::int32_t n, const std::string& text) {
  const QTextBlock block = document()->findBlockByNumber(n);
  if (!block.isValid()) return;
  QTextCursor c(block);
  // The end of a block lies before its line end, so the replacement does not join this line with
  // the next.
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.insertText(platform::FromWindows1252(text));
}

std::int32_t TOwnerDrawMemo::LineFromChar(std::int32_t offset) const {
  return document()->findBlock(ToEditor(offset)).blockNumber();
}

std::int32_t TOwnerDrawMemo::LineOffset(std::int32_t n) const {
  const QTextBlock block = document()->findBlockByNumber(n);
  // A line past the last one starts at the end of the text, which lets a caller use the offset of
  // line n + 1 as the end of line n.
  if (!block.isValid()) return static_cast<std::int32_t>(Copy().CrLf().size());
  return ToEngine(block.position());
}

// Applies the editor's preferences again; call it after they change. It can be repeated freely,
// since it derives everything from the preferences and not from the previous look.
void TOwnerDrawMemo::SetFontInfo() {
  const bool wrap = Preferences.Byte(OffWordWrapEquations) != 0;
  setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  // The screen font of the preferences: its face (the first entry names a face this system lacks: the
  // program's fixed font stands for it) and its size ("Default" keeps that font's own size).
  const QFont font = PreferredScreenFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  if (font != this->font()) setFont(font);
  // Follows the font change because the width of ">" is measured in the font now in use.
  setViewportMargins(wrap ? fontMetrics().horizontalAdvance(u'>') + 4 : 5, 0, 0, 0);
  QPalette p = palette();
  p.setColor(QPalette::Text, Preferences.Byte(TPreferences::OffBlueEquationText) != 0 ? QColor(0, 0, 255) : QColor(0, 0, 0));
  p.setColor(QPalette::Base, Qt::white);
  setPalette(p);
  ApplyTabStops();
  // Comment colours and styles come from the preferences too, and text already formatted keeps its
  // old look until it is highlighted again.
  highlighter_->rehighlight();
}

void TOwnerDrawMemo::ApplyTabStops() {
  // Integer division drops the fraction: 3250 gives 32 pixels. A stored value below 100 gives 0
  // and falls back to 20.
  const int width = Preferences.Word(OffTabWidth) / 100;
  setTabStopDistance(width > 0 ? width : 20);
}

QMenu* TOwnerDrawMemo::CreatePopupMenu() {
  // trailing line ends and other control characters are dropped from the selection first
  QTextCursor c = textCursor();
  if (c.hasSelection()) {
    const QString text = toPlainText();
    // Codes below 14 include tab, LF and CR. A selection of "x=1" and its line end shrinks to
    // "x=1"; one made only of such characters becomes empty, which disables the items that need a
    // selection.
    int start = c.selectionStart();
    int end = c.selectionEnd();
    while (end > start && end <= text.size() && (text[end - 1].unicode() < 14)) --end;
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
  }
  // Read after the trimming above, so the items follow the selection that the commands will really
  // act on.
  const bool selected = textCursor().hasSelection();
  const QString selectedText = textCursor().selectedText();
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  const bool clipText = clip != nullptr && clip->hasText();

  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("PopupMenu1"));
  // The menu is the context of each connection, so the actions and their handlers disappear
  // together with it.
  const auto item = [menu](const char* name, const QString& text, bool enabled, auto action) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    QObject::connect(a, &QAction::triggered, menu, action);
    return a;
  };
  // This decides the caption only; whether braces are added or removed is settled by ToggleComment
  // when the item is chosen.
  const bool commented = selectedText.startsWith(u'{') && selectedText.endsWith(u'}');
  item("Comment1", commented ? QStringLiteral("Undo Comment") : QStringLiteral("Comment"), selected,
       [this] { ToggleCommentOfSelection(); });
  menu->addSeparator();
  item("Cut1", QStringLiteral("Cut"), selected && !isReadOnly(), [this] { cut(); });
  item("Copy1", QStringLiteral("Copy"), selected, [this] { CopySelection(); });
  item("Paste1", QStringLiteral("Paste"), clipText && !DistributableMode && !isReadOnly(), [this] {
    // The clipboard is read again because another program may have changed it while the menu was
    // open.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data != nullptr && data->hasText()) paste();
  });
  menu->addSeparator();
  item("VariableInfo1", QStringLiteral("Variable Info"), true,
       [] { commands::Commands().Trigger("Options.VariableInfo"); });
  menu->addSeparator();
  item("Printselection1", QStringLiteral("Print Selection"), selected, [this] { PrintEquationsSelection(*this, PrinterChooser); });
  return menu;
}

void PrintEquationsSelection(TOwnerDrawMemo& memo, const std::function<bool(QPrinter&)>& chooser) {
  const QTextCursor c = memo.textCursor();
  if (!c.hasSelection()) return;
  // the selection as the program's text: 8-bit, each line ended by CR LF
  QString text = c.selectedText();
  // Qt marks line ends in a selection with Unicode separators. They must be replaced before the
  // conversion, as Windows-1252 has no such characters.
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  printing::PrintEquationsSelectionCommand(&memo, platform::ToWindows1252(text), chooser);
}

void TOwnerDrawMemo::CopySelection() {
  QTextCursor c = textCursor();
  if (!c.hasSelection()) return;
  // a selection of more than two characters that ends with a line end is copied without it
  if (c.selectionEnd() - c.selectionStart() > 2 && toPlainText().at(c.selectionEnd() - 1) == u'\n') {
    // Example: "x=1" with its line end is 4 characters, and the first 3 are copied. The shortened
    // selection stays in the editor, so the macro line below describes what was copied.
    const int start = c.selectionStart();
    const int end = c.selectionEnd() - 1;
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
  }
  copy();
  if (!RecordingMacro) return;
  const std::int32_t start = SelStart();
  const std::int32_t end = start + SelLength();
  // Lines and columns are counted from 1 in the macro line, from 0 in the editor. With "ab" and
  // "cd" on two lines and the text from b to c selected, start is 1 and end is 5 in CR LF offsets,
  // and the line reads "COPY Equations L1 C2:L2 C1".
  const std::int32_t l1 = LineFromChar(start) + 1;
  const std::int32_t l2 = LineFromChar(end) + 1;
  const std::int32_t c1 = start - LineOffset(l1 - 1) + 1;
  // No 1 is added here: end lies just past the last character, so the difference is already that
  // character's column counted from 1.
  const std::int32_t c2 = end - LineOffset(l2 - 1);
  RecordMacroLine("COPY Equations L" + std::to_string(l1) + " C" + std::to_string(c1) + ":L" + std::to_string(l2) +
                  " C" + std::to_string(c2));
}

void TOwnerDrawMemo::contextMenuEvent(QContextMenuEvent* event) {
  // the menu lives until its command (which may run a modal dialog) has returned
  const std::unique_ptr<QMenu> menu(CreatePopupMenu());
  menu->exec(event->globalPos());
}

TEditorView TOwnerDrawMemo::SaveView() const {
  return TEditorView{firstVisibleBlock().blockNumber(), SelStart(), SelLength(), verticalScrollBar()->value(),
                     horizontalScrollBar()->value()};
}

void TOwnerDrawMemo::RestoreView(const TEditorView& view) {
  // The selection comes first, because setting the cursor may scroll to the caret; the saved
  // scroll positions then have the last word.
  SetSelection(view.SelStart, view.SelLength);
  verticalScrollBar()->setValue(view.VerticalScroll);
  horizontalScrollBar()->setValue(view.HorizontalScroll);
}

void TOwnerDrawMemo::ResetEditor() {
  SetText("");
  SetFontInfo();
}

void TOwnerDrawMemo::SelectRange(std::int32_t start, std::int32_t end, std::int32_t flag) {
  // A negative flag asks for no selection at all and leaves the view as it is.
  if (flag < 0) return;
  SetSelection(start, end - start);
  // the line of start in the middle of the visible lines
  const int line = document()->findBlock(ToEditor(start)).blockNumber();
  const int lineHeight = std::max(1, fontMetrics().lineSpacing());
  const int visible = viewport()->height() / lineHeight + 1;
  verticalScrollBar()->setValue(std::max(0, line - visible / 2));
}

void TOwnerDrawMemo::ToggleCommentOfSelection() {
  QTextCursor c = textCursor();
  if (!c.hasSelection()) return;
  const int start = c.selectionStart();
  int end = c.selectionEnd();
  bool commented = false;
  const QString text = toPlainText();
  // ToggleComment works on a copy of the text and reports through end and commented what it did.
  // The editor then repeats only the two brace edits, and end must be the selection's end in the
  // new text.
  const QString toggled = ToggleComment(text, start, end, commented);
  if (toggled == text) return;
  // The edit block makes both braces a single undo step.
  c.beginEditBlock();
  if (commented) {
    // The closing brace goes in first, so that start still points to the right place for the
    // opening one.
    c.setPosition(c.selectionEnd());
    c.insertText(QStringLiteral("}"));
    c.setPosition(start);
    c.insertText(QStringLiteral("{"));
  } else {
    // For "{ab}" from 0 the new end is 2 and the closing brace is at 3, hence end + 1. It is
    // deleted before the opening brace, whose removal would shift it.
    c.setPosition(end + 1);
    c.deleteChar();
    c.setPosition(start);
    c.deleteChar();
  }
  c.endEditBlock();
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void TOwnerDrawMemo::keyPressEvent(QKeyEvent* event) {
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  if (control && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    const QString text = toPlainText();
    QTextCursor c = textCursor();
    int pos = c.position();
    // The cast through unsigned char keeps a separator above 127 from turning into a negative
    // value before it is widened.
    const QChar separator(static_cast<char16_t>(static_cast<unsigned char>(ArgumentSeparator)));
    if (event->key() == Qt::Key_Right) {
      // A caret standing on a delimiter steps over it first, so the search for the next word
      // starts beyond it. Left does the like by starting from the character before the caret.
      if (pos < text.size() && IsEquationDelimiter(text[pos])) ++pos;
      pos = EquationWordBreak(text, pos, TWordBreakAction::MoveWordRight, separator);
    } else {
      if (pos > 0) --pos;
      pos = EquationWordBreak(text, pos, TWordBreakAction::MoveWordLeft, separator);
    }
    // With Shift the anchor stays where it is and the selection grows or shrinks word by word.
    c.setPosition(pos, (event->modifiers() & Qt::ShiftModifier) != 0 ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
    return;
  }
  const QString typed = event->text();
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Only keys that add text are checked. Deleting and moving keys pass, so a text at its limit can
  // still be shortened.
  if ((!typed.isEmpty() && typed[0].isPrint()) || enter) {
    // the limit counts the text as it is saved: a line end is two characters
    const QTextCursor c = textCursor();
    // The selection is subtracted because typing replaces it: in a full text with 3 plain
    // characters selected, typing one letter leaves 2 to spare and is accepted.
    const qsizetype after = CrLfLength(toPlainText()) - CrLfLength(c.selectedText()) + (enter ? 2 : CrLfLength(typed));
    if (after > MaxEquationTextLength) {
      RateLimitedBeep();
      return;
    }
  }
  // one keystroke is one change, however many edits the editor makes for it (overtyping deletes, then
  // inserts)
  inKeystroke_ = true;
  changedInKeystroke_ = false;
  QPlainTextEdit::keyPressEvent(event);
  // Cleared before the call below; otherwise MemoChange would only note the change again and never
  // process it.
  inKeystroke_ = false;
  if (changedInKeystroke_) MemoChange();
}

// Qt sends both pasted and dropped text through here. Text that would exceed the limit is refused
// whole and not cut short.
void TOwnerDrawMemo::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return;
  const QTextCursor c = textCursor();
  const qsizetype after = CrLfLength(toPlainText()) - CrLfLength(c.selectedText()) + CrLfLength(source->text());
  if (after > MaxEquationTextLength) {
    RateLimitedBeep();
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void TOwnerDrawMemo::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  // The marks need word wrap as well as their preference, since without wrapping no text line
  // continues on a second display line.
  if (lineWrapMode() == QPlainTextEdit::NoWrap || Preferences.Byte(OffShowLineBreaks) == 0) return;
  // continuation marks: ">" before each display line that continues a text line
  QPainter painter(viewport());
  painter.setPen(Qt::red);
  QTextBlock block = firstVisibleBlock();
  const QPointF offset = contentOffset();
  while (block.isValid()) {
    const QRectF box = blockBoundingGeometry(block).translated(offset);
    if (box.top() > viewport()->height()) break;
    if (const QTextLayout* layout = block.layout()) {
      for (int i = 1; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // Positions inside a layout are relative to its block, so the block's top is added; the
        // ascent moves the point down to the baseline, where drawText expects it.
        painter.drawText(QPointF(0, box.top() + line.y() + line.ascent()), QStringLiteral(">"));
      }
    }
    block = block.next();
  }
}

namespace {

// "name=value units" of a value in its display format; empty for a value that is not set.
std::string HintText(const std::string& name, const TNumberFormat& format, Extended value, const std::string& units) {
  // Does not test the value itself: both callers return before this for strings and for values
  // that are not set.
  std::string hint = name + "=" + DisplayNumber(format, value);
  if (!units.empty()) hint += " " + units;
  return hint;
}

// The hint of a variable of a program unit (empty when the unit has no such variable with a value).
std::string UnitVariableHint(TModuleRecord& unit, const std::string& name) {
  // The error number is saved around the lookup, so that resting the mouse on an unknown name
  // leaves no error behind for other code to find.
  const std::int32_t savedError = ErrorNumber;
  const std::int32_t k = LookupVariable(unit, name);
  ErrorNumber = savedError;
  const TVariableInfo* v = k > 0 ? unit.Variable(k) : nullptr;
  if (v == nullptr || v->Value == NoValue || v->IsString != 0) return {};
  return HintText(v->Name, v->Format, v->Value, v->Units);
}

// The hint of a local variable of user routine r (empty when it has no such local with a value).
std::string LocalVariableHint(std::int32_t r, const std::string& name) {
  TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(r)].get();
  const std::int32_t savedError = ErrorNumber;
  std::int32_t link = 0;
  Extended value = 0;
  const std::int32_t position = LookupLocalVariable(UpperCase1252(name), r, link, value);
  ErrorNumber = savedError;
  if (position <= 0) return {};
  const TLocalVariable* local = routine->FirstLocal.get();
  // The position counts from 1 along the linked list, so position 3 takes two steps from the first
  // local variable.
  for (std::int32_t i = 1; i < position && local != nullptr; ++i) local = local->Next.get();
  if (local == nullptr || local->IsString != 0 || local->Value == LocalUnset || local->Value == NoValue) return {};
  return HintText(local->Name, local->Format, local->Value, local->Units);
}

}  // namespace

QString TOwnerDrawMemo::VariableHint(const QPoint& at) const {
  // The ranges compared below are those of the last compile. Once an edit has cleared
  // SolutionCurrent, they may no longer fit the text, and no hint is given.
  if (!SolutionCurrent || Preferences.ComplexMode() || MainModule == nullptr) return {};
  const QTextCursor selection = textCursor();
  const QString name = HintName(selection.selectedText());
  if (name.isEmpty()) return {};
  const int position = cursorForPosition(at).position();
  // A hint needs the name to be selected and the mouse to be over that selection; the end is
  // exclusive. The mouse position also decides which program unit the name is looked up in.
  const bool inside = position >= selection.selectionStart() && position < selection.selectionEnd();
  const std::string text = platform::ToWindows1252(name);
  const std::int32_t offset = ToEngine(position);
  // The program unit whose text holds the point: the main program (everything after the last routine
  // or unit) or a SUBPROGRAM of the last compile that is not from a library.
  for (std::size_t i = 0; i < ModuleList.size(); ++i) {
    TModuleRecord* unit = ModuleList[i].get();
    if (unit == nullptr) continue;
    const bool main = unit == MainModule;
    if (!main && (unit->IsSubprogram == 0 || unit->FromLibrary != 0 || unit->HeaderRead == 0)) continue;
    // The main program has no upper bound, while a subprogram must hold the point between its
    // header and its end, both included.
    const bool holds = main ? offset >= unit->HeaderPosition
                            : offset >= unit->HeaderPosition && offset <= unit->EndPosition;
    if (!holds) continue;
    // The first unit that holds the point settles the answer, even if it is empty, so a name
    // missing there is not looked for in a routine.
    return inside ? platform::FromWindows1252(UnitVariableHint(*unit, text)) : QString();
  }
  // Else the user routine of the last compile whose text holds it, with its local variables.
  for (std::int32_t r = 1; r <= RoutineCount && r < static_cast<std::int32_t>(RoutineTable.size()); ++r) {
    const TRoutineRecord* routine = RoutineTable[static_cast<std::size_t>(r)].get();
    if (routine == nullptr || routine->FromLibrary != 0 || routine->CompiledMark == 0) continue;
    // Elements 2 and 3 bound the routine's text and are compared with the CR LF offset, not with
    // the editor's position.
    if (offset < routine->HeaderPositions[2] || offset > routine->HeaderPositions[3]) continue;
    return inside ? platform::FromWindows1252(LocalVariableHint(r, text)) : QString();
  }
  return {};
}

void TOwnerDrawMemo::mouseMoveEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseMoveEvent(event);
  // No hint while a button is held, so dragging a selection is not disturbed.
  if (event->buttons() != Qt::NoButton) return;
  const std::uint32_t now = platform::CurrentServices().tickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 the
  // difference is 512, which is over 500. The time is set only when a hint is shown, so an empty
  // result is tried again at the next move.
  if (now - hintTime_ <= 500) return;
  const QString hint = VariableHint(event->position().toPoint());
  if (hint.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  QToolTip::showText(event->globalPosition().toPoint(), hint, viewport());
  hintTime_ = now;
}

void TOwnerDrawMemo::MemoChange() {
  // Cleared before the early returns, because the text has changed even when the change is
  // suppressed or belongs to a keystroke still in progress.
  copyValid_ = false;
  if (inKeystroke_) {
    changedInKeystroke_ = true;
    return;
  }
  if (Suppress || EquationLibraryLoading()) return;
  EquationsChecked = false;
  // Qt counts the final block separator as a character; one less gives the same length that
  // SetText stores from toPlainText.
  const int length = static_cast<int>(document()->characterCount()) - 1;
  // Qt also signals when only formatting changes. Such a signal, like any change that keeps the
  // length, does not call the handler, but both flags are cleared all the same.
  if (length != lastTextLength_ && OnEquationsChanged) OnEquationsChanged();
  ProblemUnchanged = false;
  lastTextLength_ = length;
}

// ---- Window --------------------------------------------------------------------------------------

TEquationForm::TEquationForm(QMdiArea* area) : TGForm(area, TagEquations, QStringLiteral("Equations Window")) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  memo_ = new TOwnerDrawMemo(this);
  layout->addWidget(memo_);
  memo_->OnEquationsChanged = [this] { EquationsChanged(); };
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    // Without this, EquationsChanged would act on the first edit and never again. Text loaded by
    // SetText is suppressed and leaves the flag as it was.
    if (!memo_->Suppress) ChangeHandled = false;
  });
}

void TEquationForm::EquationsChanged() {
  if (ChangeHandled || EquationLibraryLoading()) return;
  // Set before the windows are closed, so that a call arriving while they close returns at once.
  ChangeHandled = true;
  if (TResultWindows* results = CurrentNeighbours().Results; results != nullptr && results->DebugWindowExists())
    results->ReleaseDebugWindow();
  // The debug window goes in either case; the results are dropped only when the preference asks
  // for it. Clearing SolutionCurrent also stops the variable hints.
  if (Preferences.Byte(OffHideSolutionAfterChange) != 0) {
    SolutionCurrent = false;
    DebugWindowOpened = false;
    ResultsAvailable = false;
    if (CloseResultWindows) CloseResultWindows();
  }
}

}  // namespace qor::shell
