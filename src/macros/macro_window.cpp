/*
 * Holds an editable list of macro lines, loads and saves it as a file, and runs it through the
 * macro interpreter, whole or one line at a time. While the window is idle it is the recorder and
 * recording is on; a run turns recording off and restores it at the end. Play and Step both go
 * through RunLines, which handles events between lines so that Stop or Esc can set the flag that
 * ends the run. Text is Unicode in the memo and Windows-1252 in the file and the interpreter.
 * Closing passes through AskToSave, and is refused during a run or after a failed save.
 */
#include "macros/macro_window.h"

#include <filesystem>
#include <fstream>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

#include "commands/macro_interpreter.h"
#include "commands/program_mode.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "platform/text_codec.h"

namespace qor::macros {

TMacroWindow::TMacroWindow(std::string fileName, commands::TCommandRegistry& registry, QWidget* parent)
    : QWidget(parent), fileName_(std::move(fileName)), registry_(registry), memo_(new QPlainTextEdit(this)),
      play_(new QPushButton(QStringLiteral("Play"), this)), step_(new QPushButton(QStringLiteral("Step"), this)),
      stop_(new QPushButton(QStringLiteral("Stop"), this)) {
  MessageParams[1] = fileName_;
  setWindowTitle(QString::fromStdString(MessageTextOf(msg::BuildingMacroCommandList)));
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setObjectName(QStringLiteral("MacroMemo"));
  play_->setObjectName(QStringLiteral("PlayB"));
  step_->setObjectName(QStringLiteral("StepB"));
  stop_->setObjectName(QStringLiteral("StopB"));
  stop_->setEnabled(false);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(play_);
  buttons->addWidget(step_);
  buttons->addWidget(stop_);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 10, 0);
  layout->addWidget(memo_, 1);
  layout->addLayout(buttons);
  // Ctrl+S in the window saves the macro (the main window's Save would record a SAVE line instead)
  memo_->installEventFilter(this);
  connect(play_, &QPushButton::clicked, this, [this] { Play(); });
  connect(step_, &QPushButton::clicked, this, [this] { Step(); });
  connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
  // Esc stops a run wherever the focus is while it goes on
  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape_->setContext(Qt::ApplicationShortcut);
  // Enabled only during a run: the shortcut spans the whole application and would otherwise take
  // Esc from other windows and dialogs.
  escape_->setEnabled(false);
  connect(escape_, &QShortcut::activated, this, [this] {
    if (running_) Stop();
  });
  std::vector<std::string> lines;
  if (commands::ReadMacroFile(fileName_, lines)) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // The last newline would show as an extra empty line: "A" and "B" must become "A\nB", two
    // blocks, not three.
    if (!text.empty()) text.pop_back();
    memo_->setPlainText(platform::FromWindows1252(text));
  }
  // Loaded text is not an edit, so closing an untouched macro asks nothing.
  memo_->document()->setModified(false);
  SetMacroRecorder(this);
  RecordingMacro = true;
}

TMacroWindow::~TMacroWindow() {
  if (MacroRecorder() == this) SetMacroRecorder(nullptr);
  RecordingMacro = false;
}

// One entry per text block. A document has at least one block, so an empty memo gives one empty
// line, never an empty list; Step relies on this for its index.
std::vector<std::string> TMacroWindow::Lines() const {
  std::vector<std::string> lines;
  for (QTextBlock block = memo_->document()->begin(); block.isValid(); block = block.next())
    lines.push_back(platform::ToWindows1252(block.text()));
  return lines;
}

bool TMacroWindow::RunLines(const std::vector<std::string>& lines, int firstLine) {
  // Events are handled during a run, so a second start can arrive before the first has returned;
  // it is refused here.
  if (running_ || commands::MacroRunActive()) return false;
  running_ = true;
  escape_->setEnabled(true);
  stopRequested_ = false;
  play_->setEnabled(false);
  step_->setEnabled(false);
  stop_->setEnabled(true);
  // recording is off while the window plays its own lines
  RecordingMacro = false;
  std::ofstream log;
  const std::filesystem::path folder = std::filesystem::absolute(fileName_).parent_path();
  // Truncated at the start of a run, so a single Step also replaces the log of the run before.
  log.open(folder / "QORMacro.log", std::ios::binary | std::ios::trunc);
  commands::TMacroRun run;
  run.SourceName = "MACROWINDOW";
  run.WindowRun = true;
  run.Registry = &registry_;
  // relative names of the lines are taken in the macro file's folder, as in a command-line run
  if (!fileName_.empty()) run.Folder = folder.string();
  if (log) run.Log = &log;
  run.AfterLine = [this] {
    if (KeepInView) KeepInView();
    QCoreApplication::processEvents();
    return !stopRequested_;
  };
  run.ShowError = [this, firstLine](int line, const std::string& message) {
    SelectLine(firstLine + line);
    ShowMessageBox(message, MsgError, true);
  };
  const commands::TMacroOutcome outcome = commands::RunMacroLines(lines, run);
  MacroWindowRunning = false;
  RecordingMacro = true;
  running_ = false;
  escape_->setEnabled(false);
  play_->setEnabled(true);
  step_->setEnabled(true);
  stop_->setEnabled(false);
  return outcome.Completed;
}

// Between lines the flag is enough, as AfterLine hands it back. A calculation in progress is
// inside a line, so it is told to abort through the global error state as well.
void TMacroWindow::Stop() {
  stopRequested_ = true;
  if (running_ && commands::CalculationRunning()) {
    ErrorNumber = msg::CalculationsCancelledUser;
    AbortRequested = true;
  }
}

bool TMacroWindow::Play() {
  nextStep_ = 0;
  if (running_ || commands::MacroRunActive()) return false;
  // The macro is on disk before its lines run: what the run does (an OPEN, a QUIT, a crash) cannot lose it.
  if (memo_->document()->isModified() || !std::filesystem::exists(std::filesystem::path(fileName_))) SaveLines();
  return RunLines(Lines(), 0);
}

// Runs the line at nextStep_ (counted from 0) and moves on only if it succeeded, so a failed or
// refused line is tried again. With 3 lines, nextStep_ is 3 after the last one and the next Step
// wraps to 0.
bool TMacroWindow::Step() {
  const std::vector<std::string> lines = Lines();
  if (nextStep_ >= static_cast<int>(lines.size())) nextStep_ = 0;
  const int line = nextStep_;
  SelectLine(line);
  const bool ok = RunLines({lines[static_cast<std::size_t>(line)]}, line);
  nextStep_ = ok ? line + 1 : line;
  // The run may have moved the cursor; after a failure the selection is left as the error report
  // set it.
  if (ok) SelectLine(line);
  return ok;
}

void TMacroWindow::SelectLine(int n) {
  const QTextBlock block = memo_->document()->findBlockByNumber(n);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  // The cursor starts at the block's beginning and keeps its anchor there, so the whole line is
  // selected.
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  memo_->setTextCursor(cursor);
}

void TMacroWindow::AppendLine(const std::string& line) {
  memo_->appendPlainText(platform::FromWindows1252(line));
}

bool TMacroWindow::UnsavedLines() const { return memo_->document()->isModified(); }

bool TMacroWindow::SaveLines() {
  // the file is replaced whole or not at all: a full disk leaves the macro saved before as it was
  if (const std::string failure = commands::WriteMacroFile(fileName_, Lines()); !failure.empty()) {
    ShowMessageBox(failure, MsgError, true);
    return false;
  }
  memo_->document()->setModified(false);
  return true;
}

// True means the window may go: nothing to save, the person declined, or the save worked. asked_
// stays set after an answer so that one closing does not ask twice; a failed save clears it, and
// the next attempt asks again.
bool TMacroWindow::AskToSave() {
  if (asked_ || !memo_->document()->isModified()) return true;
  asked_ = true;
  if (ShowMessageBox("Save macro in file " + fileName_ + "?", MsgInfoYesNo, false) != MrYes) return true;
  if (SaveLines()) return true;
  // the lines the person chose to keep stay in the window (the message said why they were not written)
  asked_ = false;
  return false;
}

void TMacroWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    // a run going on ends first
    Stop();
    // The close is dropped, not postponed: the window has to be closed again once the run has
    // ended.
    event->ignore();
    return;
  }
  if (!AskToSave()) {
    event->ignore();
    return;
  }
  RecordingMacro = false;
  if (MacroRecorder() == this) SetMacroRecorder(nullptr);
  event->accept();
}

bool TMacroWindow::IsSaveKey(const QKeyEvent& event) {
  // The keypad flag is masked out before the comparison; Ctrl+Shift+S fails this second test
  // because Shift remains.
  return event.matches(QKeySequence::Save) ||
         (event.key() == Qt::Key_S && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
}

// Accepting the override makes Qt deliver Ctrl+S as an ordinary key press instead of firing a menu
// shortcut. This serves focus outside the memo, such as on a button; keyPressEvent then saves.
bool TMacroWindow::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && IsSaveKey(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

bool TMacroWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
      IsSaveKey(*static_cast<QKeyEvent*>(event))) {
    // taken before the menu's Ctrl+S sees it, then saved when the key arrives
    event->accept();
    // The override comes before the key press for the same stroke, so saving only on the press
    // writes the file once.
    if (event->type() == QEvent::KeyPress) SaveLines();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TMacroWindow::keyPressEvent(QKeyEvent* event) {
  if (IsSaveKey(*event)) {
    SaveLines();
    return;
  }
  if (event->key() == Qt::Key_Escape && running_) {
    Stop();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace qor::macros
