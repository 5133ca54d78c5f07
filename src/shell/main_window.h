// The main MDI frame of the program (TQOR_D): the child windows and the shell services the engine
// calls. Its menus and tool bar are built from the command registry it owns (shell_commands.cpp
// registers the commands, each window folder registers its own); the problem-file commands and the
// search are objects it holds (problem_file_commands.h, edit_commands.h). A command is run by its id
// (RunCommand), never through a method of the frame.
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "commands/command_registry.h"
#include "core/neighbours.h"
#include "driver/engine.h"
#include "shell/qt_file_dialogs.h"
#include "shell/edit_commands.h"
#include "shell/problem_file_commands.h"

class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QToolBar;

namespace qor::results {
class TSolutionForm;
}

namespace qor::shell {

class TEquationForm;
class TFindDialog;
class TReplaceDialog;
class TGForm;
class TCompilingForm;
class TWarningsForm;
class TCompilingOnDemand;
class TWarningsOnDemand;

using results::TSolutionForm;

class TQOR_D : public QMainWindow, public TShellService {
  Q_OBJECT
 public:
  TQOR_D();
  ~TQOR_D() override;

  // ---- State ----
  bool Closing = false;
  bool Calculating = false;
  QString CaptionText;

  // ---- Windows ----
  TEquationForm* Equations() const { return equations_; }
  // The Solution window, the Find and Replace dialogs, the Compiling and Warnings windows are made when
  // first asked for (the start shows none of them); every holder reaches them through these.
  TSolutionForm* Solution();
  // The Solution window when it has been made, else nullptr.
  TSolutionForm* SolutionIfMade() const;
  QMdiArea* Area() const { return area_; }
  TFindDialog* FindDialog();
  TReplaceDialog* ReplaceDialog();
  QMenu* FileMenu() const { return fileMenu_; }
  // The window table, entries 1..11 (nullptr where no window exists).
  TGForm* WindowTable(int tag) const;

  // ---- Commands ----
  // The registry the menus and the tool bar were built from (the program's while this window lives).
  commands::TCommandRegistry& Registry() { return registry_; }
  // Runs a command of the registry by id.
  void RunCommand(const std::string& id) { registry_.Trigger(id); }

  // ---- The problem file and the search (their commands' state) ----
  TProblemFileCommands& ProblemFile() { return *problemFile_; }
  TSearchCommands& Search() { return *search_; }

  // ---- TShellService ----
  void TrimHelpMenu(int) override {}
  void SetCaption(const std::string& fileName) override;
  void SetSaveItemCaption(const std::string& caption) override;
  void ResetInsertArrayDialog() override {}
  void ActivateEquationsWindow() override;
  void RecordWindowPlaces() override;

  // The Compiling window, the progress dialog and the Warnings window become the engine's (the program
  // does this at start; tests that need the headless forms leave them).
  void InstallCalculationWindows();
  TCompilingForm* CompilingForm();
  TWarningsForm* WarningsForm();
  // Windows > Warnings: the Warnings window, when any warning was issued.
  void ShowWarnings();

  // ---- Tool bar, idle updates and message hook (speedbar.cpp) ----
  QToolBar* Speedbar() const { return speedbar_; }
  // A tool button by its name ("SolveButton1", "CutButton1", ...); nullptr when there is none.
  QAction* ToolButton(const QString& name) const;
  // One idle pass: the active child window, the enabled state of the tool buttons, the Save button,
  // the Constants item and the caption. Runs when the event queue has emptied after input, and when the
  // focus moves or a table's selection changes.
  void Idle();
  // Each tool button takes the enabled state of its command's rule (the rule its menu item shows).
  void UpdateToolButtons();
  void UpdateUnitSystemButton();
  // The tool bar is shown exactly while the preferences ask for it (never in a distributable program);
  // shown again, it is brought up to date first.
  static bool SpeedbarWanted();
  void ApplySpeedbarPreference();
  // The message hook: sees every event before its receiver; true when it handled the event.
  bool CheckMessage(QObject* receiver, QEvent* event);
  void MarkChanged();
  // The active child window's tag (0: none).
  int ActiveChildTag() const;
  // The tag of the document window that holds the keyboard focus, else the active child window's.
  int FocusChildTag() const;

  // Closes the windows that show the results of a calculation (Solution, Residuals, Arrays, Integral and
  // Formatted Equations): after a change of the equations they show what the equations no longer give.
  void CloseResultWindows();

  // ---- The frame's reports (window_commands.cpp) ----
  // A command whose window or dialog is not built yet: message naming what is missing.
  void ReportNotBuilt(const std::string& what);
  // Opens the Debug window in a mode (0 count diagnosis, 1 constrained variables, 2 unit problems).
  void ShowDebugWindow(int mode);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildCommands();
  void CreateSpeedbar();
  void InstallEngineHooks();
  void RemoveWindowHooks();
  // The warnings question after a solve opens this window's Warnings window.
  void AddDispatchWindows(TWindowServices& services);
  QMdiArea* area_;
  // Makes the Find and Replace dialogs, which share the text to find.
  void MakeSearchDialogs();
  TEquationForm* equations_;
  TFindDialog* find_ = nullptr;
  TReplaceDialog* replace_ = nullptr;
  std::unique_ptr<TCompilingOnDemand> compiling_;
  std::unique_ptr<TWarningsOnDemand> warnings_;
  // The services this window attaches to the engine, and its attachment.
  TWindowServices windowServices_;
  TWindowAttachment attachment_ = 0;
  TQtFileDialogs fileDialogs_;
  QMenu* fileMenu_ = nullptr;
  std::unique_ptr<TProblemFileCommands> problemFile_;
  std::unique_ptr<TSearchCommands> search_;
  commands::TCommandRegistry registry_;
  commands::TCommandRegistry* previousRegistry_ = nullptr;
  QAction* saveAction_ = nullptr;
  QToolBar* speedbar_ = nullptr;
  QAction* constantsAction_ = nullptr;
  QTimer idleTimer_;
  QObject* messageHook_ = nullptr;  // removed first when the window goes
  // commands running now: the idle pass leaves their state alone (it may run inside their event polling)
  int commandDepth_ = 0;
  friend class TCommandScope;
};

// Registers the frame's commands (shell_commands.cpp): the File, Edit, Search, Calculate, Options, Tables
// and Windows menus, the Solution window's commands and the tool bar, in the order of the menu bar.
void RegisterShellCommands(commands::TCommandRegistry& registry, TQOR_D& window);

// Marks a command as running for the idle pass.
class TCommandScope {
 public:
  explicit TCommandScope(TQOR_D& window) : window_(window) { ++window_.commandDepth_; }
  ~TCommandScope() { --window_.commandDepth_; }
  TCommandScope(const TCommandScope&) = delete;
  TCommandScope& operator=(const TCommandScope&) = delete;

 private:
  TQOR_D& window_;
};

}  // namespace qor::shell
