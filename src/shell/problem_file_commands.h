// The File menu's problem-file commands: the problem the program holds (its file name, the autosave copy
// and the recent-file list) and New, Open, Merge, Save, Save As, the recent-file items, autosave and
// Exit's saving question. The frame owns one and tells it where the Equations window, the File menu and
// the caption are; shell_commands.cpp registers the commands that run it.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <string>

#include "core/diagnostics.h"

class QAction;
class QMenu;
class QWidget;

namespace qor {
class TShellService;
}

namespace qor::shell {

class TEquationForm;

// Ctrl is held now (it skips the check compile after a file is opened).
bool ControlKeyHeld();

class TProblemFileCommands : public QObject {
  Q_OBJECT
 public:
  // What the commands need of the frame around them.
  struct TFrame {
    QWidget* DialogParent = nullptr;
    TEquationForm* Equations = nullptr;
    // the caption and the Save item's text
    TShellService* Shell = nullptr;
    // Exit: the frame is marked closing before the problem is let go, and closes after
    std::function<void()> BeginClose;
    std::function<void()> Close;
  };
  explicit TProblemFileCommands(TFrame frame);
  ~TProblemFileCommands() override;

  std::string FileName;          // the current problem; empty = untitled
  std::string AutoSaveFileName;  // folder + "~" + name of the autosave copy; empty when none
  QStringList RecentFiles;       // oldest first, newest last
  QTimer AutoSaveTimer;
  // Where QOR.FNL and QOR.DIR are kept (the program folder when it is writable, else the user's folder).
  std::string ListFolder;

  // The File menu the recent-file items go to, below its first fixedItems entries.
  void SetFileMenu(QMenu* menu, int fixedItems);
  // The recent-file count of the preferences (0 switches the list off).
  static int RecentFileCount();

  // Asks whether to save a changed problem: false when the user cancelled.
  bool CanClear();
  // Opens a problem by name without asking. False when the file was refused or read only in part (its
  // message was shown; ReadFailure holds it): the problem is untitled then, so that nothing is saved
  // over the file without the Save As dialog.
  bool ReadaFile(const std::string& name);
  // ReadaFile, then the first check compile; false as ReadaFile.
  bool OpenFileName(const std::string& name);
  // File > Open: asks for the file (after the saving question).
  void Open();
  bool OpenChosenFile(const std::string& name);
  void New();
  // File > Merge: the equations of a problem or text file inserted at the caret.
  void Merge();
  // False, with nothing merged, when the file cannot be read whole or would make the Equations text
  // longer than the editor takes (its message was shown; ReadFailure holds it).
  bool MergeChosenFile(const std::string& name);
  // The failure of the last open or merge that failed (a macro line or a request that ran it stops with
  // it).
  TDiagnostic ReadFailure;
  bool Save();
  bool SaveAs();
  // replaceChanged: the user agreed to replace a file that another program changed since it was read
  bool SaveAsFile(const std::string& name, bool olderFormat = false, bool purgeVars = false,
                  bool replaceChanged = false);
  void OpenFileItem(int tag);
  void FixFileNameList();
  // The recent-file list takes the name as its newest entry (an entry of the same name, letter case
  // included, goes from its old place); a name of 3 characters or less, or one not `listed` (a file that
  // was refused), is only taken out.
  void ListRecentFile(const std::string& name, bool listed = true);
  void AutoSaveTimerTimer();
  // Takes changed preferences into use: the autosave interval (0 stops the timer) and the recent-file list.
  void ApplyPreferences();
  // File > Exit: the saving question, then the lists are written and the frame closes.
  void Exit();
  // The silent Diagram update after a file is read (it reports no error: the user sees them at the next
  // Check or Solve).
  void DiagramUpdate();
  // The check compile after a file is opened (it reports nothing: errors show at the next Check or
  // Solve), then the no-unit-check comment.
  void InitialCheck();
  // Takes the no-unit-check comment out of the text (or the list a file read left) and marks the
  // equations of the lines it names as not unit-checked.
  void FixNoUnitCheckInfo();
  // Loads the recent-file list (QOR.FNL) and writes it back with the folder list at exit.
  void LoadRecentFiles();
  void WriteListFiles();

 private:
  void DeleteAutoSaveFile();
  // Before name is read: an autosave copy of it that another run left (a crash) is named and offered:
  // open it, keep it aside (renamed, never over another file) or discard it. A run without a person asks
  // nothing: the copy is left as it is, kept from every save and autosave of the run, and a line says so.
  // Returns the file to read: name, or the copy when the user chose to open it.
  std::string AnswerLeftAutoSaveCopy(const std::string& name);
  void UpdateCaption();
  TFrame frame_;
  QMenu* fileMenu_ = nullptr;
  bool arranged_ = false;  // the last file read arranged the windows
  bool fromAutoSaveCopy_ = false;  // the problem was read from its autosave copy and not saved since
  int fixedFileItems_ = 0;
  // The recent files' items of the File menu and the separator above them (made as needed, then kept).
  QAction* recentSeparator_ = nullptr;
  QList<QAction*> recentItems_;
};

}  // namespace qor::shell
