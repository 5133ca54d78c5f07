/*
 * Finds and replaces text in the Equations editor and runs the Find and Replace dialogs on top of
 * that; Find can also search the Residuals window. A click reads the dialog into its remembered
 * fields, places the editor's cursor and then searches from there, so the match left selected is
 * what links one click to the next. While FirstSearch is set, the Start at choice decides where an
 * editor search begins; afterwards it goes on from the selection. The dialogs hand each other the
 * search text through their Find and Replace pointers, either of which may be null.
 */
#include "shell/find_replace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/search_buffer.h"
#include "debug/debug_windows.h"
#include "debug/residual_form.h"
#include "platform/text_codec.h"
#include "shell/equation_form.h"

namespace qor::shell {

namespace {

std::uint32_t SearchOptions(std::uint8_t options) {
  // The direction is fixed, so searches built here run towards the end of the text.
  std::uint32_t bits = SearchDown;
  if ((options & FindWholeWord) != 0) bits |= SearchWholeWord;
  if ((options & FindMatchCase) != 0) bits |= SearchMatchCase;
  return bits;
}

// The first match at or after from in the editor's text (editor offsets), or -1.
int SearchFrom(const TOwnerDrawMemo& memo, int from, const QString& text, std::uint8_t options) {
  // The byte offset of the hit is used as an editor position, so the conversion must give one byte
  // for each QChar. toPlainText has one character per line end, as QTextCursor counts them, so
  // these are not the CR LF offsets of the engine.
  const std::string body = platform::ToWindows1252(memo.toPlainText());
  const std::string wanted = platform::ToWindows1252(text);
  const char* hit = SearchBuffer(body.data(), static_cast<std::int32_t>(body.size()), from, 0, wanted, SearchOptions(options));
  return hit == nullptr ? -1 : static_cast<int>(hit - body.data());
}

// Whether the selection is a match of text as the dialog's options find it: the same letters (in the
// same case with Match case) and, with Match whole word only, a whole word of the text around it.
bool SelectionMatches(const TOwnerDrawMemo& memo, const QString& text, std::uint8_t options) {
  const QTextCursor c = memo.textCursor();
  // The lengths must agree because a search for "ab" also hits at the start of a selected "abc",
  // and a replacement would then take the "c" with it.
  if (!c.hasSelection() || text.isEmpty() || c.selectionEnd() - c.selectionStart() != text.size()) return false;
  return SearchFrom(memo, c.selectionStart(), text, options) == c.selectionStart();
}

// Lets the next search, which begins at the selection's start, get past the current match. A match
// at 10..13 becomes 11..13, so the search resumes at 11 and can still find an overlapping match. A
// selection of one character shrinks to a bare caret behind it.
void MoveSelectionStartRight(TOwnerDrawMemo& memo) {
  QTextCursor c = memo.textCursor();
  if (!c.hasSelection()) return;
  const int end = c.selectionEnd();
  c.setPosition(c.selectionStart() + 1);
  c.setPosition(end, QTextCursor::KeepAnchor);
  memo.setTextCursor(c);
}

void CaretToTop(TOwnerDrawMemo& memo) {
  QTextCursor c = memo.textCursor();
  // Without KeepAnchor the anchor moves too, so the selection is dropped and the next search
  // starts at 0.
  c.setPosition(0);
  memo.setTextCursor(c);
}

// The Find and Replace dialogs share their option rows and the way they show and read them.

// The two check boxes and the Start at group, from row on; returns the group.
template <class TDialog>
QGroupBox* AddSearchOptions(TDialog& d, QGridLayout& grid, int row) {
  // Takes three grid rows, so each dialog passes the first row below its text fields. The radio
  // buttons exclude each other because they share the group box as parent.
  d.WholeWord = new QCheckBox(QStringLiteral("Match &whole word only"));
  d.MatchCase = new QCheckBox(QStringLiteral("Match &case"));
  grid.addWidget(d.WholeWord, row, 0, 1, 2);
  grid.addWidget(d.MatchCase, row + 1, 0, 1, 2);
  auto* startAt = new QGroupBox(QStringLiteral("Start at"));
  auto* group = new QVBoxLayout(startAt);
  d.CursorPosRB = new QRadioButton(QStringLiteral("Cursor position"));
  d.TopRB = new QRadioButton(QStringLiteral("Top of file"));
  group->addWidget(d.CursorPosRB);
  group->addWidget(d.TopRB);
  grid.addWidget(startAt, row + 2, 0, 1, 2);
  return startAt;
}

// Activation: a new search from the remembered text, start and options.
template <class TDialog>
void ShowSearchState(TDialog& d) {
  d.Cancel->setText(QStringLiteral("Cancel"));
  // Makes the Start at choice count again. The setChecked calls below emit no clicked signal, so
  // filling in the buttons does not run TopOfFileClick.
  d.FirstSearch = true;
  d.FindWhat->setText(d.FindText);
  d.FindWhat->setFocus();
  d.CursorPosRB->setChecked(d.FromCursor);
  d.TopRB->setChecked(!d.FromCursor);
  d.WholeWord->setChecked((d.Options & FindWholeWord) != 0);
  d.MatchCase->setChecked((d.Options & FindMatchCase) != 0);
}

template <class TDialog>
std::uint8_t OptionsOf(const TDialog& d) {
  return static_cast<std::uint8_t>((d.WholeWord->isChecked() ? FindWholeWord : 0) |
                                   (d.MatchCase->isChecked() ? FindMatchCase : 0));
}

// Cancel (or Done) repaints the editor, whose selection the search moved, and closes the dialog.
void CloseSearch(QDialog& dialog, TEquationForm& equations) {
  equations.Memo()->viewport()->update();
  dialog.reject();
}

}  // namespace

// The search begins at the start of the selection, not its end: a match already selected is found
// again unless the caller has moved the selection first. Without a hit the selection stays as it
// is.
bool FindInEquations(TEquationForm& form, const QString& text, std::uint8_t options) {
  TOwnerDrawMemo& memo = *form.Memo();
  const int at = SearchFrom(memo, memo.textCursor().selectionStart(), text, options);
  if (at < 0) {
    RateLimitedBeep();
    return false;
  }
  QTextCursor c = memo.textCursor();
  c.setPosition(at);
  c.setPosition(at + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
  memo.setTextCursor(c);
  memo.setFocus();
  return true;
}

void ReplaceInEquations(TEquationForm& form, const QString& findText, const QString& replaceText,
                        std::uint8_t options, bool all) {
  TOwnerDrawMemo& memo = *form.Memo();
  QTextCursor c = memo.textCursor();
  // insertText puts the new text in place of the selected match and leaves c behind it. textCursor
  // gives a copy, so c must be set back on the editor afterwards.
  if (SelectionMatches(memo, findText, options)) c.insertText(replaceText);
  memo.setTextCursor(c);
  int at = SearchFrom(memo, c.position(), findText, options);
  // Each pass searches the changed text again from behind the last replacement, so new text that
  // contains the search text is not replaced twice. Replacing "a" by "aa" in "a a" gives "aa a"
  // with the cursor at 2, and the next hit is at 3. The search does not wrap, so text before the
  // starting point is left alone.
  while (all && at >= 0) {
    QTextCursor r = memo.textCursor();
    r.setPosition(at);
    r.setPosition(at + static_cast<int>(findText.size()), QTextCursor::KeepAnchor);
    r.insertText(replaceText);
    memo.setTextCursor(r);
    at = SearchFrom(memo, r.position(), findText, options);
  }
  // With all set the loop ends only when nothing is left, so Replace All beeps even after
  // successful replacements.
  if (at < 0) RateLimitedBeep();
}

// ---- Find ----------------------------------------------------------------------------------------

TFindDialog::TFindDialog(QWidget* parent, TEquationForm& equations) : QDialog(parent), equations_(equations) {
  setWindowTitle(QStringLiteral("Find"));
  auto* grid = new QGridLayout(this);
  // a label shows its "&" as the underlined access key only when it has a buddy to give the focus to
  auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"));
  grid->addWidget(findLabel, 0, 0);
  FindWhat = new QLineEdit;
  findLabel->setBuddy(FindWhat);
  grid->addWidget(FindWhat, 0, 1);
  // The group is kept so that Activate can hide it for the Residuals window.
  StartAt = AddSearchOptions(*this, *grid, 1);
  auto* findNext = new QPushButton(QStringLiteral("&Find Next"));
  findNext->setDefault(true);
  Cancel = new QPushButton(QStringLiteral("Cancel"));
  grid->addWidget(findNext, 0, 2);
  grid->addWidget(Cancel, 1, 2);
  connect(findNext, &QPushButton::clicked, this, &TFindDialog::FindNextClick);
  connect(TopRB, &QRadioButton::clicked, this, &TFindDialog::TopOfFileClick);
  connect(Cancel, &QPushButton::clicked, this, [this] { CloseSearch(*this, equations_); });
}

void TFindDialog::Activate() {
  // Must come first: it fills the buttons from the remembered options, and the Residuals settings
  // below then override them.
  ShowSearchState(*this);
  StartAt->setVisible(CallerTag != TagResiduals);
  // the Residuals window is searched from its top for whole words (variable names)
  if (CallerTag == TagResiduals) {
    TopRB->setChecked(true);
    WholeWord->setChecked(true);
  }
}

void TFindDialog::FindNextClick() {
  Options = OptionsOf(*this);
  // This branch returns before FromCursor is set, so the start remembered for the editor outlasts
  // a Residuals search. If there is no Residuals window, the editor is searched instead.
  if (CallerTag == TagResiduals && debug::ResidualsWindow() != nullptr) {
    FindText = FindWhat->text().left(255);
    debug::ResidualsWindow()->Find(platform::ToWindows1252(FindText), !FirstSearch, (Options & FindMatchCase) != 0,
                                   (Options & FindWholeWord) != 0);
    FirstSearch = false;
    Cancel->setText(QStringLiteral("Done"));
    return;
  }
  // With Top of file, the first click searches from 0; if that selects 10..13, the next click
  // takes the cursor branch and searches from 11. The remembered value is then true, so the next
  // activation offers Cursor position.
  FromCursor = !FirstSearch || CursorPosRB->isChecked();
  TOwnerDrawMemo& memo = *equations_.Memo();
  if (FromCursor) {
    MoveSelectionStartRight(memo);
  } else {
    CaretToTop(memo);
  }
  FindText = FindWhat->text().left(255);
  if (Replace != nullptr) Replace->FindText = FindText;
  FindInEquations(equations_, FindText, Options);
  FirstSearch = false;
  Cancel->setText(QStringLiteral("Done"));
}

// ---- Replace -------------------------------------------------------------------------------------

TReplaceDialog::TReplaceDialog(QWidget* parent, TEquationForm& equations) : QDialog(parent), equations_(equations) {
  setWindowTitle(QStringLiteral("Replace"));
  auto* grid = new QGridLayout(this);
  auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"));
  grid->addWidget(findLabel, 0, 0);
  FindWhat = new QLineEdit;
  findLabel->setBuddy(FindWhat);
  grid->addWidget(FindWhat, 0, 1);
  auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"));
  grid->addWidget(replaceLabel, 1, 0);
  ReplaceWith = new QLineEdit;
  replaceLabel->setBuddy(ReplaceWith);
  grid->addWidget(ReplaceWith, 1, 1);
  AddSearchOptions(*this, *grid, 2);
  auto* findNext = new QPushButton(QStringLiteral("Find Next"));
  auto* replace = new QPushButton(QStringLiteral("&Replace"));
  auto* replaceAll = new QPushButton(QStringLiteral("Replace &All"));
  Cancel = new QPushButton(QStringLiteral("Cancel"));
  grid->addWidget(findNext, 0, 2);
  grid->addWidget(replace, 1, 2);
  grid->addWidget(replaceAll, 2, 2);
  grid->addWidget(Cancel, 3, 2);
  connect(findNext, &QPushButton::clicked, this, &TReplaceDialog::FindNextClick);
  connect(replace, &QPushButton::clicked, this, &TReplaceDialog::ReplaceClick);
  connect(replaceAll, &QPushButton::clicked, this, &TReplaceDialog::ReplaceAllClick);
  connect(TopRB, &QRadioButton::clicked, this, &TReplaceDialog::TopOfFileClick);
  connect(Cancel, &QPushButton::clicked, this, [this] { CloseSearch(*this, equations_); });
}

void TReplaceDialog::Activate() {
  ReplaceWith->setText(ReplaceText);
  ShowSearchState(*this);
  if (Find != nullptr) Find->FindText = FindText;
}

// Must run before a click handler clears FirstSearch, which decides here whether the caret goes to
// the top. Doing that on later clicks would find the first match over and over.
void TReplaceDialog::ReadDialog() {
  Options = OptionsOf(*this);
  FromCursor = FirstSearch ? CursorPosRB->isChecked() : true;
  if (!FromCursor) CaretToTop(*equations_.Memo());
  FindText = FindWhat->text().left(255);
  ReplaceText = ReplaceWith->text().left(255);
  if (Find != nullptr) Find->FindText = FindText;
}

void TReplaceDialog::FindNextClick() {
  ReadDialog();
  // The first search does not step on, so a selection that already matches is found in place,
  // ready for Replace.
  if (!FirstSearch) MoveSelectionStartRight(*equations_.Memo());
  FindInEquations(equations_, FindText, Options);
  FirstSearch = false;
  Cancel->setText(QStringLiteral("Done"));
}

void TReplaceDialog::ReplaceClick() {
  ReadDialog();
  ReplaceAllMode = false;
  // Replaces only when the selection is a match; otherwise the click just looks for the next one.
  // After a replacement there is no selection, so the step to the right does nothing and the
  // search goes on behind the new text: "abc" at 10..13 replaced by "xy" resumes at 12.
  ReplaceInEquations(equations_, FindText, ReplaceText, Options, false);
  MoveSelectionStartRight(*equations_.Memo());
  FindInEquations(equations_, FindText, Options);
  FirstSearch = false;
  Cancel->setText(QStringLiteral("Done"));
}

void TReplaceDialog::ReplaceAllClick() {
  ReadDialog();
  ReplaceAllMode = true;
  // ReadDialog has already placed the cursor, so this covers the text from the top or from the
  // cursor to the end, including a match that is selected at the start.
  ReplaceInEquations(equations_, FindText, ReplaceText, Options, true);
  equations_.Memo()->viewport()->update();
  FirstSearch = false;
  Cancel->setText(QStringLiteral("Done"));
}

}  // namespace qor::shell
