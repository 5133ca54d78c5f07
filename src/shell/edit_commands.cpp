/*
 * Sends each Edit command to whatever the user is working in. A command and the rule that enables
 * its menu item each build a fresh TEditTarget from the frame, then test it in the same spirit:
 * the calculator's text first, a focused text control next, and the window by its tag last.
 * RegisterEditCommands keeps the frame in a shared pointer that its closures hold, so nothing
 * about the target is remembered between two calls. TSearchCommands does keep state: two flags
 * record whether Find or Replace was used last, and Next reads them to choose the search it
 * repeats.
 */
#include "shell/edit_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <memory>
#include <optional>
#include <string>

#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/problem_model.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "formatted/formatted_form.h"
#include "platform/text_codec.h"
#include "plots/plot_window.h"
#include "results/solution_export.h"
#include "results/solution_form.h"
#include "shell/calculator_window.h"
#include "shell/equation_form.h"
#include "shell/find_replace.h"
#include "table_windows/table_menu_commands.h"
#include "table_windows/table_window.h"
#include "tables/table_model.h"

namespace qor::shell {

// Only the four table tags are passed on to TagToTableKind. For another tag the result is nullptr,
// which TEditTarget::Table and its callers use as the test that the target is not a table.
table_windows::TTableWindow* ActiveTableWindow(int activeTag) {
  switch (activeTag) {
    case TagParametric:
    case TagLookup:
    case TagArrays:
    case TagIntegral: return table_windows::TableWindow(TagToTableKind(activeTag), false);
    default: return nullptr;
  }
}

namespace {

using commands::TCommandRecord;

bool ClipboardHasText() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // A clipboard that yields no data object counts as one without text, so callers need no null
  // check of their own.
  return data != nullptr && data->hasText();
}

// ---- A text control of a document window that holds the focus (a table cell edited in place) ----

bool TextHasSelection(QWidget* control) {
  // QLineEdit, QPlainTextEdit and QTextEdit share no common text interface, and QPlainTextEdit
  // does not derive from QTextEdit, so each class needs its own cast. A null control fails all
  // three casts and ends at the last return.
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line->hasSelectedText();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->textCursor().hasSelection();
  if (auto* rich = qobject_cast<QTextEdit*>(control)) return rich->textCursor().hasSelection();
  return false;
}

bool TextReadOnly(QWidget* control) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->isReadOnly();
  if (auto* rich = qobject_cast<QTextEdit*>(control)) return rich->isReadOnly();
  // A control of another kind, or none, counts as read-only, so the callers that ask this first
  // leave it unchanged.
  return true;
}

bool TextCanUndo(QWidget* control) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) return line->isUndoAvailable();
  // The two multi-line editors keep their undo history in the document, while a QLineEdit keeps
  // its own.
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->document()->isUndoAvailable();
  if (auto* rich = qobject_cast<QTextEdit*>(control)) return rich->document()->isUndoAvailable();
  return false;
}

enum class TTextAction { Undo, Cut, Copy, Paste, Delete, SelectAll };

// Carries out one action on a focused text control. QLineEdit is handled apart because it has no
// QTextCursor; the other two classes share the generic lambda below, which is compiled once for
// each of them.
void ActOnText(QWidget* control, TTextAction action) {
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    switch (action) {
      case TTextAction::Undo: line->undo(); break;
      case TTextAction::Cut: line->cut(); break;
      case TTextAction::Copy: line->copy(); break;
      case TTextAction::Paste: line->paste(); break;
      // With nothing selected, del() removes the character to the right of the caret, whereas the
      // Delete branch for the multi-line editors removes a selection only.
      case TTextAction::Delete: line->del(); break;
      case TTextAction::SelectAll: line->selectAll(); break;
    }
    return;
  }
  const auto act = [action](auto* edit) {
    switch (action) {
      case TTextAction::Undo: edit->undo(); break;
      case TTextAction::Cut: edit->cut(); break;
      case TTextAction::Copy: edit->copy(); break;
      case TTextAction::Paste: edit->paste(); break;
      case TTextAction::Delete: {
        // textCursor() returns a copy, so the cursor is set back after the removal to make the
        // editor's caret follow it.
        QTextCursor cursor = edit->textCursor();
        cursor.removeSelectedText();
        edit->setTextCursor(cursor);
        break;
      }
      case TTextAction::SelectAll: edit->selectAll(); break;
    }
  };
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) act(plain);
  else if (auto* rich = qobject_cast<QTextEdit*>(control)) act(rich);
}

// What the Edit commands act on: the calculator's text while it is shown, else a text control of a
// document window that holds the focus (a table cell being edited: its text, not the table's cells),
// else the document window that holds the focus (the active one when none does).
struct TEditTarget {
  // Filled whenever ShownCalculatorMemo returns a memo, whichever document window has the focus.
  // The commands test it before the other fields.
  QPlainTextEdit* Calculator = nullptr;
  // Not owned, and valid only for the call at hand: a cell editor can disappear as soon as its
  // edit ends. While it is set, Table() returns nullptr, so characters are edited and not cells.
  QWidget* Text = nullptr;
  // Zero means that no document window is active. EditTargetOf then leaves Text empty as well.
  int Tag = 0;
  // The table window the commands act on, when the target is a table whose grid has the focus.
  table_windows::TTableWindow* Table() const { return Text == nullptr ? ActiveTableWindow(Tag) : nullptr; }
};

// Takes a snapshot of the target; it is built anew for each command and each rule because focus
// can move between two calls. Example: with a QLineEdit open over a Lookup cell, Tag is TagLookup
// and Text is that line edit, so Cut takes its selected characters; with the grid focused, Text
// stays null and Cut takes cells.
TEditTarget EditTargetOf(const TEditFrame& w) {
  TEditTarget target;
  target.Calculator = ShownCalculatorMemo();
  target.Tag = w.FocusTag();
  QWidget* focus = w.FocusWidget();
  // The Equations memo is itself a QPlainTextEdit and would pass the casts below. It is left out
  // here so that it is reached by its tag, where the rules written for the Equations window apply.
  if (focus != nullptr && target.Tag != 0 && focus != w.Equations->Memo() && focus->isVisible() &&
      (qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr ||
       qobject_cast<QTextEdit*>(focus) != nullptr))
    target.Text = focus;
  return target;
}

// The state rules: one per command, asked by the menu as it opens and by the idle pass for the tool
// buttons. While the calculator is shown (and some document window is active) the items act on its text.
QPlainTextEdit* RuleCalculator(const TEditTarget& t) { return t.Tag != 0 ? t.Calculator : nullptr; }

// Returns no value when the target is not a table, which lets a rule fall through to its tests by
// tag. The clipboard is read at each call, so the answer follows its present content.
std::optional<table_windows::TTableWindow::TEditState> TableState(const TEditTarget& t, bool shift = false) {
  if (const table_windows::TTableWindow* table = t.Table()) return table->EditState(ClipboardHasText(), shift);
  return std::nullopt;
}

bool PlotItemsSelected() {
  const plots::TPlotForm* form = plots::PlotWindow();
  return form != nullptr && form->HasSelectedItems();
}

}  // namespace

// While the calculator window is shown, Cut, Copy and Paste act on its text.
void CutCommand(const TEditFrame& w) {
  const TEditTarget t = EditTargetOf(w);
  if (QPlainTextEdit* calculator = t.Calculator) {
    calculator->cut();
    // The focus is put back because a menu or tool button may have started the command; typing
    // then goes on in the calculator.
    calculator->setFocus();
    return;
  }
  if (t.Text != nullptr) {
    ActOnText(t.Text, TTextAction::Cut);
    return;
  }
  // The plot has one window for several plots, so both the window and a current plot must exist
  // before anything is cut.
  if (t.Tag == TagPlot) {
    if (plots::TPlotForm* form = plots::PlotWindow(); form != nullptr && form->Current() != nullptr) form->Cut();
    return;
  }
  if (table_windows::TTableWindow* table = t.Table()) {
    table->CutCells();
    return;
  }
  // Tags that no branch has claimed, such as the Solution or Residuals window, end here without
  // effect.
  if (t.Tag == TagEquations) w.Equations->Memo()->cut();
}

void CopyCommand(const TEditFrame& w) {
  const TEditTarget t = EditTargetOf(w);
  if (QPlainTextEdit* calculator = t.Calculator) {
    calculator->copy();
    return;
  }
  if (t.Text != nullptr) {
    ActOnText(t.Text, TTextAction::Copy);
    return;
  }
  TEquationForm& equations = *w.Equations;
  // Calculator and text control are settled above, so the tag alone decides from here on. Table
  // tags have no case of their own and arrive at default, where Table() sorts them from unknown
  // tags.
  switch (t.Tag) {
    case TagEquations:
      equations.Memo()->copy();
      break;
    case TagSolution:
      // The getter makes the Solution window on first use, so Shown() is asked before copying. The
      // macro line is written only when the copy reports success, which keeps a recorded macro
      // free of copies that did not happen.
      if (results::TSolutionForm& solution = *w.Solution(); solution.Shown() && results::CopySolutionWindow(solution))
        RecordMacroLine("COPY SolutionWindow");
      break;
    case TagResiduals:
      // the listing as text: block, relative and absolute residual and the equation, one line each
      if (debug::TResidualForm* form = debug::ResidualsWindow(); form != nullptr && form->Shown()) form->CopytoClip();
      break;
    case TagFormatted:
      // No pointer to the formatted window is kept here: it is searched for among the children of
      // the MDI area, and nothing is copied when it has not been made.
      if (QMdiArea* area = equations.Frame()->mdiArea())
        if (auto* form = area->findChild<formatted::TFormattedForm*>()) form->CopytoClip();
      break;
    case TagPlot:
      // the selected text items or drawing objects, else the whole plot as a picture
      if (plots::TPlotForm* form = plots::PlotWindow(); form != nullptr && form->Current() != nullptr) form->Copy();
      break;
    default:
      // a table: the selected cells, with the column headers while Shift is held
      if (table_windows::TTableWindow* table = t.Table())
        table->CopyCells((QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0);
      break;
  }
}

void PasteCommand(const TEditFrame& w) {
  const TEditTarget t = EditTargetOf(w);
  const bool text = ClipboardHasText();
  if (QPlainTextEdit* calculator = t.Calculator) {
    if (text) calculator->paste();
    return;
  }
  if (t.Text != nullptr) {
    // The read-only test is repeated here although the menu rule makes it too, because a shortcut
    // reaches this command without asking the rule.
    if (text && !TextReadOnly(t.Text)) ActOnText(t.Text, TTextAction::Paste);
    return;
  }
  // This comes before any use of the text test, since what a plot accepts need not be text at all.
  if (t.Tag == TagPlot) {
    // text items and objects copied from a plot, or a picture of another program
    if (plots::TPlotForm* form = plots::PlotWindow(); form != nullptr && form->Current() != nullptr) form->Paste();
    return;
  }
  if (table_windows::TTableWindow* table = t.Table()) {
    // A distributable program keeps its table cells from being pasted over. The test stands in the
    // command itself so that it also holds for a shortcut.
    if (text && !DistributableMode) table->PasteCells();
    return;
  }
  if (t.Tag != TagEquations) return;
  if (text) w.Equations->Memo()->paste();
}

void RegisterEditCommands(commands::TCommandRegistry& registry, TEditFrame frame) {
  // The closures below are copied into std::function objects that outlive this call, so they share
  // one constant frame and not the parameter. The frame owns none of the windows it points to;
  // they must live as long as the registered commands can run.
  const auto w = std::make_shared<const TEditFrame>(std::move(frame));
  // Asks the form for its memo at each use, so no editor pointer is stored in the closures.
  const auto memo = [w] { return w->Equations->Memo(); };
  const auto target = [w] { return EditTargetOf(*w); };
  const auto selection = [memo] { return memo()->textCursor().hasSelection(); };
  // A rule as the menu shows it; a shortcut, a tool button or a macro line still reaches the command,
  // which does nothing where it cannot act.
  const auto rule = [](TCommandRecord& r, std::function<bool()> enabled) {
    r.Enabled = std::move(enabled);
    r.EnabledWhileMenuOpen = true;
  };
  // Fills the fields that every command here has. Trigger and Enabled are left to the caller, and
  // Order places the item within its group: Cut 10, Copy 20, Paste 30, Delete 40.
  const auto record = [](const char* id, const char* group, int order, const char* text, const char* shortcut) {
    TCommandRecord r;
    r.Id = id;
    r.Menu = "&Edit";
    r.Group = group;
    r.Order = order;
    r.Text = text;
    r.Shortcut = shortcut;
    return r;
  };
  // Called for Cut, Copy and Paste; the other commands keep empty button fields and appear in the
  // menu alone.
  const auto button = [](TCommandRecord& r, const char* name, const char* hint, const char* label) {
    r.ButtonName = name;
    r.Hint = hint;
    r.ButtonLabel = label;
    r.ButtonGroup = "edit";
  };
  // Over a table window Cut, Copy, Paste and Delete name what they act on; elsewhere their own texts.
  using TEditState = table_windows::TTableWindow::TEditState;
  // Builds a caption function for one field of the table's edit state. The pointer to member lets
  // one helper serve Cut, Copy, Paste and Delete. An empty result stands for the command's own
  // text, so the calculator and windows that are not tables return one.
  const auto tableCaption = [target](std::string TEditState::*text) {
    return [target, text]() -> std::string {
      const TEditTarget t = target();
      if (RuleCalculator(t) != nullptr) return {};
      // Shift is read at the moment the caption is asked for, as CopyCommand reads it when it
      // runs, so the caption can speak of the headers that Shift adds.
      const bool shift = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
      const auto state = TableState(t, shift);
      return state ? (*state).*text : std::string();
    };
  };

  {
    TCommandRecord r = record("Edit.Undo", "Edit.Undo", 0, "&Undo", "Ctrl+Z");
    // Each kind of target has its own undo history, so the first one that matches is used and the
    // others stay untouched.
    r.Trigger = [w, target, memo] {
      const TEditTarget t = target();
      if (QPlainTextEdit* calculator = t.Calculator) {
        calculator->undo();
        calculator->setFocus();
        return;
      }
      if (t.Text != nullptr) {
        ActOnText(t.Text, TTextAction::Undo);
        return;
      }
      if (table_windows::TTableWindow* table = t.Table()) {
        table->UndoLast();
        return;
      }
      switch (t.Tag) {
        case TagEquations: memo()->undo(); break;
        case TagSolution: w->Solution()->doUndo(); break;
        default: break;
      }
    };
    rule(r, [target, memo] {
      const TEditTarget t = target();
      // Rules go through RuleCalculator, which gives nullptr while no document window is active;
      // the commands test t.Calculator directly. With only the calculator open, the items are
      // therefore grey but the commands still reach its text.
      if (QPlainTextEdit* c = RuleCalculator(t)) return c->document()->isUndoAvailable();
      if (t.Text != nullptr) return TextCanUndo(t.Text);
      if (const auto state = TableState(t)) return state->Undo;
      switch (t.Tag) {
        case TagEquations: return memo()->document()->isUndoAvailable();
        // The Solution window is not asked whether it has a step to undo, so the item stays
        // enabled over it.
        case TagSolution: return true;
        default: return false;
      }
    });
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r = record("Edit.Cut", "Edit.Clipboard", 10, "Cu&t", "Ctrl+X");
    button(r, "Cutbutton1", "Cut", "Ct");
    r.Trigger = [w] { CutCommand(*w); };
    rule(r, [target, selection] {
      const TEditTarget t = target();
      // Enabled without looking at the selection: QPlainTextEdit::cut does nothing when no text is
      // selected.
      if (RuleCalculator(t) != nullptr) return true;
      if (t.Text != nullptr) return TextHasSelection(t.Text) && !TextReadOnly(t.Text);
      if (const auto state = TableState(t)) return state->Cut;
      if (t.Tag == TagPlot) return PlotItemsSelected();
      return t.Tag == TagEquations && selection();
    });
    r.Caption = tableCaption(&TEditState::CutText);
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r = record("Edit.Copy", "Edit.Clipboard", 20, "&Copy", "Ctrl+C");
    button(r, "CopyButton1", "Copy", "Cp");
    r.Trigger = [w] { CopyCommand(*w); };
    rule(r, [w, target, selection] {
      const TEditTarget t = target();
      if (RuleCalculator(t) != nullptr) return true;
      if (t.Text != nullptr) return TextHasSelection(t.Text);
      if (const auto state = TableState(t)) return state->Copy;
      switch (t.Tag) {
        case TagEquations: return selection() && !DistributableMode;
        case TagSolution:
        case TagResiduals: return true;
        case TagFormatted: {
          // The formatted window may not have been made yet, or the area may be missing; either
          // case gives a null form and a disabled item.
          const formatted::TFormattedForm* form = w->Area != nullptr ? w->Area->findChild<formatted::TFormattedForm*>() : nullptr;
          return form != nullptr && form->IsSelected();
        }
        // One existing plot is enough and no selection is needed, because with nothing selected
        // the whole plot is copied.
        case TagPlot: return !PlotList.empty();
        default: return false;
      }
    });
    r.Caption = tableCaption(&TEditState::CopyText);
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r = record("Edit.Paste", "Edit.Clipboard", 30, "&Paste", "Ctrl+V");
    button(r, "PasteButton1", "Paste", "Ps");
    r.Trigger = [w] { PasteCommand(*w); };
    rule(r, [target] {
      const TEditTarget t = target();
      if (RuleCalculator(t) != nullptr) return ClipboardHasText();
      if (t.Text != nullptr) return ClipboardHasText() && !TextReadOnly(t.Text) && !DistributableMode;
      if (const auto state = TableState(t)) return state->Paste;
      // The plot is asked itself, since clipboard text alone does not tell whether it can take the
      // content.
      if (t.Tag == TagPlot) return !DistributableMode && plots::TPlotForm::CanPaste();
      return t.Tag == TagEquations && ClipboardHasText() && !DistributableMode;
    });
    r.Caption = tableCaption(&TEditState::PasteText);
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r = record("Edit.Delete", "Edit.Clipboard", 40, "&Delete", "");
    r.Trigger = [target, memo] {
      const TEditTarget t = target();
      if (QPlainTextEdit* calculator = t.Calculator) {
        // Working on a temporary cursor is enough: the removal changes the document, and Qt moves
        // the editor's own cursor along with it. Without a selection nothing is removed.
        calculator->textCursor().removeSelectedText();
        return;
      }
      if (t.Text != nullptr) {
        ActOnText(t.Text, TTextAction::Delete);
        return;
      }
      if (table_windows::TTableWindow* table = t.Table()) {
        table->ClearSelectedCells();
        return;
      }
      if (t.Tag == TagEquations) memo()->textCursor().removeSelectedText();
    };
    rule(r, [target, selection] {
      const TEditTarget t = target();
      if (RuleCalculator(t) != nullptr) return true;
      if (t.Text != nullptr) return TextHasSelection(t.Text) && !TextReadOnly(t.Text);
      if (const auto state = TableState(t)) return state->Delete;
      // The plot has no branch in this command or its rule, so Delete is disabled while a plot is
      // the target.
      return t.Tag == TagEquations && selection();
    });
    r.Caption = tableCaption(&TEditState::DeleteText);
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r = record("Edit.SelectAll", "Edit.Select", 0, "Select &All", "Ctrl+A");
    r.Trigger = [w, target, memo] {
      const TEditTarget t = target();
      if (QPlainTextEdit* calculator = t.Calculator) {
        calculator->selectAll();
        calculator->setFocus();
        return;
      }
      if (t.Text != nullptr) {
        ActOnText(t.Text, TTextAction::SelectAll);
        return;
      }
      if (table_windows::TTableWindow* table = t.Table()) {
        table->SelectAllCells();
        return;
      }
      switch (t.Tag) {
        case TagEquations: memo()->selectAll(); break;
        case TagSolution: w->Solution()->SelectAll(); break;
        case TagFormatted:
          if (auto* form = w->Area != nullptr ? w->Area->findChild<formatted::TFormattedForm*>() : nullptr)
            form->SelectAll();
          break;
        default: break;
      }
    };
    rule(r, [target] {
      const TEditTarget t = target();
      if (RuleCalculator(t) != nullptr) return true;
      // Stated as exclusions: a document window with a new tag gets an enabled item by default,
      // and the command needs a matching branch for the item to have an effect.
      return t.Tag != 0 && t.Tag != TagPlot && t.Tag != TagDiagram;
    });
    registry.Register(std::move(r));
  }
  {
    TCommandRecord r = record("Edit.Comment", "Edit.Comment", 10, "Co&mment", "");
    // Works on the Equations memo without building a target, which is why its rule asks for the
    // active window's tag and not for the one with the focus.
    r.Trigger = [memo] { memo()->ToggleCommentOfSelection(); };
    rule(r, [w] { return w->ActiveTag() == TagEquations; });
    registry.Register(std::move(r));
  }
}

void TSearchCommands::Find() {
  TFindDialog& find = find_();
  // The function may be unset, so it is tested before it is called; unset means the Equations
  // text. The tag is stored in the dialog because Next reads it again after the dialog has closed.
  find.CallerTag = ResidualsInFront && ResidualsInFront() ? TagResiduals : TagEquations;
  find.Activate();
  find.exec();
  // Reached only when exec() returns, that is, after the dialog has closed. Exactly one of the two
  // flags is true after Find or Replace has run.
  LastSearchWasFind = true;
  LastSearchWasReplace = false;
}

void TSearchCommands::Replace() {
  LastSearchWasFind = false;
  LastSearchWasReplace = true;
  TReplaceDialog& replace = replace_();
  replace.Activate();
  replace.exec();
}

void TSearchCommands::Next() {
  TOwnerDrawMemo& memo = *equations_.Memo();
  QTextCursor c = memo.textCursor();
  // Moves the start of the selection on by one, so that a search beginning there cannot return the
  // match already selected. A match from 10 to 14 becomes a selection from 11 to 14; a single
  // selected character leaves an empty selection at its end.
  if (c.hasSelection()) {
    const int end = c.selectionEnd();
    c.setPosition(c.selectionStart() + 1);
    c.setPosition(end, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
  }
  // (a search was made before: its dialog exists)
  if (LastSearchWasFind && find_().CallerTag == TagResiduals && debug::ResidualsWindow() != nullptr) {
    const TFindDialog& find = find_();
    // The option bits are split into separate truth values, and the text is converted to 8-bit
    // because the Residuals window is searched in Windows-1252.
    debug::ResidualsWindow()->Find(platform::ToWindows1252(find.FindText), true, (find.Options & FindMatchCase) != 0,
                                   (find.Options & FindWholeWord) != 0);
  } else if (LastSearchWasFind) {
    FindInEquations(equations_, find_().FindText, find_().Options);
  } else if (LastSearchWasReplace) {
    // Next after a Replace selects the next match (it replaces nothing)
    FindInEquations(equations_, replace_().FindText, replace_().Options);
  }
}

}  // namespace qor::shell
