// Textbook menus: a textbook file (.TXB) turns a collection of example problems into a menu after Help,
// one item per chapter and optionally one sub-item per section; a chapter's problems are chosen in the
// Select Problem dialog, and a problem with a help file adds a help item for it to the Help menu.
// The file itself is read by core/textbook_file.h.
#pragma once

#include <QDialog>
#include <QObject>

#include <string>
#include <vector>

#include "core/textbook_file.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace qor::shell {

class TQOR_D;

using qor::ReadTextbookOutline;
using qor::ReadTextbookProblems;
using qor::TTextbookEntry;
using qor::TTextbookOutline;
using qor::TTextbookProblem;
using qor::TextbookPath;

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
  // The row of the problem selected in the list, -1 when none is.
  int ChosenRow() const;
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
