// The macro window: the editor of one macro file, where commands are recorded while it is open and
// from where its lines are played (all of them, or one line at a time); Stop or Esc ends a run after
// the line that is going on.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "core/macro_recording.h"

class QKeyEvent;
class QPlainTextEdit;
class QPushButton;

class QShortcut;

namespace qor::commands {
class TCommandRegistry;
}

namespace qor::macros {

class TMacroWindow : public QWidget, public TMacroRecorder {
  Q_OBJECT
 public:
  TMacroWindow(std::string fileName, commands::TCommandRegistry& registry, QWidget* parent = nullptr);
  ~TMacroWindow() override;

  QPlainTextEdit* Memo() const { return memo_; }
  const std::string& FileName() const { return fileName_; }
  // Plays every line, after writing the macro to its file when it changed or is not there yet; false when
  // a line stopped the run or the user did.
  bool Play();
  // Runs the line after the one run last (the first at the start) and selects it; false at an error.
  bool Step();
  // Asks a run going on to end after its current line; a calculation the line started (a long SOLVE or
  // SOLVETABLE) is cancelled as Esc cancels it from the menus.
  void Stop();
  bool Running() const { return running_; }
  // Selects line n (counted from 0) of the memo.
  void SelectLine(int n);
  // Writes the lines to the macro file (also Ctrl+S in the window); false when it cannot be written.
  bool SaveLines();
  // Asks whether to save a modified macro (Yes writes it); done when the window closes. False when Yes was
  // answered and the lines could not be written (the window then stays open with them).
  bool AskToSave();

  // Called after each line the window runs: brings the window back when the line hid or covered it (an
  // OPEN arranges the problem's windows).
  std::function<void()> KeepInView;

  // TMacroRecorder: a recorded line goes at the end of the memo.
  void AppendLine(const std::string& line) override;
  bool UnsavedLines() const override;
  bool AskToSaveLines() override { return AskToSave(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static bool IsSaveKey(const QKeyEvent& event);
  bool RunLines(const std::vector<std::string>& lines, int firstLine);
  std::vector<std::string> Lines() const;

  std::string fileName_;
  commands::TCommandRegistry& registry_;
  QPlainTextEdit* memo_;
  QPushButton* play_;
  QPushButton* step_;
  QPushButton* stop_;
  // Esc for a running macro, wherever the focus is; off between runs so that Esc reaches the other windows
  QShortcut* escape_ = nullptr;
  int nextStep_ = 0;
  bool running_ = false;
  bool stopRequested_ = false;
  bool asked_ = false;
};

}  // namespace qor::macros
