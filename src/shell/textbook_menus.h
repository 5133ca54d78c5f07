// Textbook menus: a textbook file (.TXB) turns a collection of example problems into a menu after Help,
// one item per chapter and optionally one sub-item per section; a chapter's problems are chosen in the
// Select Problem dialog, and a problem with a help file adds a help item for it to the Help menu.
//
// The file (8-bit text, one entry a line, each read up to 255 characters): line 1 the menu caption, line 2
// the format version (1), lines 3 to 5 the dialog's heading lines, line 6 unused, then the body: ">text" a
// chapter, ">>text" a section of the chapter above, ";" a comment, and any other line a problem
// "title|file|help|..." of the chapter or section above. Chapters and sections are numbered together from 1
// in file order.
#pragma once

#include <QDialog>
#include <QObject>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace qor::shell {

class TQOR_D;

// One chapter or section of the menu: its number (the menu item's tag), caption and whether it is a
// section (a sub-item of the chapter before it).
struct TTextbookEntry {
  int Number = 0;
  std::string Caption;
  bool Section = false;
};

struct TTextbookOutline {
  std::string Caption;
  std::vector<std::string> Headings;  // the dialog's three heading lines
  std::vector<TTextbookEntry> Entries;
};

// Reads the menu outline of a textbook file. False with ErrorNumber set: 374 when the file cannot be
// read, 394 when its version line is not 1.
bool ReadTextbookOutline(const std::string& path, TTextbookOutline& outline);

struct TTextbookProblem {
  std::string Title;
  std::string File;
  std::string Help;  // empty: none
};

// The problems of chapter or section `number`. False when a problem line lacks its first or second "|"
// (the problems before it are kept in `problems`).
bool ReadTextbookProblems(const std::string& path, int number, std::vector<TTextbookProblem>& problems);

// A file or help name of a textbook problem as a path: absolute names stay, "..\" names lie in the program
// folder, any other name in the textbook file's folder. Backslashes become folder separators.
std::string TextbookPath(const std::string& textbookFile, const std::string& name);

// The Select Problem dialog of one chapter or section.
class TIndexDlg : public QDialog {
  Q_OBJECT
 public:
  TIndexDlg(QWidget* parent, const std::string& textbookFile, int number);
  QListWidget* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* HelpButton() const { return help_; }
  // The chosen problem (valid after OK): its title, file name and help file (the found path; empty when
  // the problem has none or it is not found).
  std::string ChosenTitle;
  std::string ChosenFile;
  std::string ChosenHelp;

 private:
  void Fill();
  void ListClick();
  void TakeSelection();
  std::string textbookFile_;
  int number_;
  std::vector<TTextbookProblem> problems_;
  QLabel* labels_[3];
  QListWidget* list_;
  QPushButton* ok_;
  QPushButton* help_;
};

// The choice among the textbook files the start-up scan found: their names without folder and
// extension, the last one selected.
class TSelTXB : public QDialog {
  Q_OBJECT
 public:
  TSelTXB(QWidget* parent, const std::vector<std::string>& files);
  QListWidget* List() const { return list_; }
  // The chosen file (valid after OK).
  std::string Chosen() const;

 private:
  std::vector<std::string> files_;
  QListWidget* list_;
};

// The textbook menu of a main window (one at a time).
class TTextbookMenus : public QObject {
  Q_OBJECT
 public:
  explicit TTextbookMenus(TQOR_D& window);
  // Builds the menu from a textbook file, replacing any menu before it; false (with the message shown)
  // when the file cannot be read or has the wrong version.
  bool Load(const std::string& path);
  // Removes the textbook menu and the problem's help item.
  void Remove();
  // Removes the menu and forgets its file (no textbook is loaded afterwards).
  void Unload();
  // After the start-up library scan: the menus of the textbook files it found, in order (each replacing
  // the one before); with offerChoice and several files found without LibraryManager.txt, the user
  // picks one (Cancel leaves no textbook menu). The lists of found files are emptied.
  void LoadFoundAtStartup(bool offerChoice);
  // File > Load Textbook: asks for the file, then Load.
  void ChooseAndLoad();
  // A chapter or section chosen: the Select Problem dialog, then the problem opened.
  void OpenFromChapter(int number);
  // The problem's help item chosen.
  void ShowProblemHelp();
  QMenu* Menu() const { return menu_; }
  QAction* HelpItem() const { return helpItem_; }
  const std::string& TextBookFile() const { return textBookFile_; }

 private:
  void RemoveHelpItem();
  TQOR_D& window_;
  std::string textBookFile_;
  std::string helpFile_;
  std::string helpTitle_;
  QMenu* menu_ = nullptr;
  QAction* helpSeparator_ = nullptr;
  QAction* helpItem_ = nullptr;
};

// The textbook menus of a main window (made by RegisterHelpCommands).
TTextbookMenus* TextbookMenusOf(TQOR_D& window);

}  // namespace qor::shell
