// The main MDI frame of the program (TQOR_D): its menus, the calculation and problem-file commands, the
// recent-file list, autosave, find and replace, and the shell services the engine calls.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include "core/neighbours.h"

class QMdiArea;
class QMenu;
class QPlainTextEdit;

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

using results::TSolutionForm;

class TQOR_D : public QMainWindow, public TShellService {
  Q_OBJECT
 public:
  TQOR_D();
  ~TQOR_D() override;

  // ---- State ----
  bool Closing = false;
  bool Calculating = false;
  std::string FileName;          // the current problem; empty = untitled
  std::string AutoSaveFileName;  // folder + "~" + name of the autosave copy; empty when none
  QStringList RecentFiles;       // oldest first, newest last
  QString CaptionText;

  // ---- Windows ----
  TEquationForm* Equations() const { return equations_; }
  TSolutionForm* Solution() const { return solution_; }
  QMdiArea* Area() const { return area_; }
  TFindDialog* FindDialog() const { return find_; }
  TReplaceDialog* ReplaceDialog() const { return replace_; }
  QMenu* FileMenu() const { return fileMenu_; }
  // The window table, entries 1..11 (nullptr where no window exists).
  TGForm* WindowTable(int tag) const;

  // ---- Calculation commands ----
  void Solve1Click();
  void SolveTable1Click();
  void CheckFormat1Click();
  // Min/Max (the Find Minimum or Maximum dialog after the compile) and Uncertainty Propagation
  // (calculation_commands.cpp).
  void MinMax1Click();
  void UncertaintyPropagation1Click();

  // ---- Problem file commands ----
  // Asks whether to save a changed problem: false when the user cancelled.
  bool CanClear();
  // Opens a problem by name without asking.
  void ReadaFile(const std::string& name);
  // ReadaFile, then the first check compile.
  void OpenFileName(const std::string& name);
  // File > Open with the file chosen (the dialog gives it; tests pass it).
  void Open1Click();
  void OpenChosenFile(const std::string& name);
  void New1Click();
  // File > Merge: the equations of a problem or text file inserted at the caret.
  void Merge1Click();
  void MergeChosenFile(const std::string& name);
  bool Save1Click();
  bool SaveAs1Click();
  bool SaveAsFile(const std::string& name);
  void OpenFileItem(int tag);
  void FixFileNameList();
  void AutoSaveTimerTimer();
  void Exit1Click();
  // The recent-file count of the preferences (0 switches the list off).
  static int RecentFileCount();

  // ---- Search ----
  void Find1Click();
  void Replace1Click();
  void Next1Click();
  bool LastSearchWasFind = false;
  bool LastSearchWasReplace = false;

  // ---- TShellService ----
  void TrimHelpMenu(int) override {}
  void SetCaption(const std::string& fileName) override;
  void SetSaveItemCaption(const std::string& caption) override;
  void ResetInsertArrayDialog() override {}
  void ActivateEquationsWindow() override;

  QTimer AutoSaveTimer;
  // The Compiling window, the progress dialog and the Warnings window become the engine's (the program
  // does this at start; tests that need the headless forms leave them).
  void InstallCalculationWindows();
  TCompilingForm* CompilingForm() const { return compiling_; }
  TWarningsForm* WarningsForm() const { return warnings_; }
  // Windows > Warnings: the Warnings window, when any warning was issued.
  void ShowWarnings();
  // Where QOR.FNL and QOR.DIR are kept (the program folder when it is writable, else the user's folder).
  std::string ListFolder;
  // Loads the recent-file list (QOR.FNL) and writes it back with the folder list at exit.
  void LoadRecentFiles();
  void WriteListFiles();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateMenus();
  void CloseResultWindows();
  void DeleteAutoSaveFile();
  QMdiArea* area_;
  TEquationForm* equations_;
  TSolutionForm* solution_;
  TFindDialog* find_;
  TReplaceDialog* replace_;
  TCompilingForm* compiling_;
  TWarningsForm* warnings_;
  bool calculationWindowsInstalled_ = false;
  QMenu* fileMenu_ = nullptr;
  QAction* saveAction_ = nullptr;
  int fixedFileItems_ = 0;
  TShellService* previousShell_;
  TEquationEditor* previousEditor_;
};

}  // namespace qor::shell
