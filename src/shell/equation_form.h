// The Equations window: an MDI child that owns the equation editor. The editor is a plain-text editor with
// the equation language's word breaks, live marking of the parenthesis a line leaves open, comment
// colouring, a comment toggle, continuation marks for wrapped lines and a 196,608-character limit. It is
// the engine's Equations editor (TEquationEditor): the engine sees Windows-1252 text with CR LF line ends.
#pragma once

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>

#include <functional>

#include "core/neighbours.h"
#include "platform/widgets/gform.h"

class QMenu;
class QPrinter;

namespace qor::shell {

inline constexpr int MaxEquationTextLength = 196'608;

// Comments ({...} and "...", nested braces counted) in the colours and styles of the preferences, and
// the parenthesis each line leaves unmatched in bold.
class TEquationHighlighter : public QSyntaxHighlighter {
 public:
  explicit TEquationHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

 protected:
  void highlightBlock(const QString& text) override;
};

class TOwnerDrawMemo : public QPlainTextEdit, public TEquationEditor {
  Q_OBJECT
 public:
  explicit TOwnerDrawMemo(QWidget* parent);

  // ---- TEquationEditor ----
  std::string Text() const override;
  void SetText(const std::string& text) override;
  // A paste of the text: one step the user can undo.
  void ReplaceSelection(const std::string& text) override;
  std::int32_t SelStart() const override;
  std::int32_t SelLength() const override;
  void SetSelection(std::int32_t start, std::int32_t length) override;
  std::int32_t LineCount() const override;
  std::string Line(std::int32_t n) const override;
  void ReplaceLine(std::int32_t n, const std::string& text) override;
  std::int32_t LineFromChar(std::int32_t offset) const override;
  std::int32_t LineOffset(std::int32_t n) const override;
  std::vector<std::int32_t>& LineStarts() override { return lineStarts_; }
  void SetFontInfo() override;
  void FormResize() override {}
  void ResetViewState() override {}
  void SetDrawingFrozen(bool frozen) override { setUpdatesEnabled(!frozen); }
  void SetEditorVisible(bool visible) override { setVisible(visible); }
  TEditorView SaveView() const override;
  void RestoreView(const TEditorView& view) override;
  void Focus() override { setFocus(); }

  // Clears the editor for a new problem.
  void ResetEditor();
  // Selects start .. end (CR LF offsets) with the line of start in the middle of the view; nothing when
  // flag < 0.
  void SelectRange(std::int32_t start, std::int32_t end, std::int32_t flag) override;
  // The comment toggle of the popup menu on the selection.
  void ToggleCommentOfSelection();
  // The variable hint at a point of the viewport: name=value units of the selected variable when the
  // point lies over the selection after a successful solve; empty otherwise.
  QString VariableHint(const QPoint& at) const;
  // The pop-up menu as it opens at a right click: Comment (or Undo Comment), Cut, Copy, Paste, Variable
  // Info and Print Selection, enabled for the selection and the clipboard. The caller owns the menu.
  QMenu* CreatePopupMenu();
  // The pop-up's Copy: the selection without a final line end, copied; a macro being recorded gets
  // "COPY Equations Ll1 Cc1:Ll2 Cc2".
  void CopySelection();
  // The tab stops of the TabWidth preference (hundredths of a pixel; 20 pixels when not positive).
  void ApplyTabStops();
  // Suppress: set while a problem file loads its text; change tracking pauses.
  bool Suppress = false;
  // Called once per change burst that alters the text length (TEquationForm.EquationsChanged).
  std::function<void()> OnEquationsChanged;
  // Chooses the printer for the pop-up's Print Selection (it may refuse); the printer dialog when unset.
  std::function<bool(QPrinter&)> PrinterChooser;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void MemoChange();
  const TCrLfText& Copy() const;
  std::int32_t ToEditor(std::int32_t crlfOffset) const;
  std::int32_t ToEngine(std::int32_t editorOffset) const;
  std::vector<std::int32_t> lineStarts_;
  mutable TCrLfText copy_;
  mutable bool copyValid_ = false;
  int lastTextLength_ = 0;
  bool inKeystroke_ = false;
  std::uint32_t hintTime_ = 0;
  bool changedInKeystroke_ = false;
  TEquationHighlighter* highlighter_;
};

class TEquationForm : public TGForm {
  Q_OBJECT
 public:
  explicit TEquationForm(QMdiArea* area);
  TOwnerDrawMemo* Memo() const { return memo_; }
  // ChangeHandled: set by EquationsChanged, cleared by each edit; while set EquationsChanged does nothing.
  bool ChangeHandled = false;
  // What a change of the equations closes (the main window sets it).
  std::function<void()> CloseResultWindows;
  void EquationsChanged();

 private:
  TOwnerDrawMemo* memo_;
};

}  // namespace qor::shell
