// The Function Information dialog: what an equation can call, in five categories (math functions,
// fluid properties with their substances, routines of equation libraries, external routines,
// solid/liquid property files), with an example call of the chosen item that Paste puts into the
// Equations window at the caret. Made once and kept: it reopens where the user left it.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "commands/function_info.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor::shell {

class TFuncInfoDlg : public QDialog {
 public:
  // paste: where Paste puts the example (the Equations window's editor at its caret).
  TFuncInfoDlg(QWidget* parent, std::function<void(const QString&)> paste);

  // What FormActivate does: counts what can be shown, enables the categories, reopens the last one.
  void Activate();
  // Shows a category (1..5); nothing when it is shown already.
  void ShowCategory(int category);
  int Category() const { return category_; }
  // The example text of the current choice.
  QString ExampleText() const;
  // Paste: the example to the clipboard and into the Equations window; the dialog closes with OK.
  void PasteClick();
  // Function Info: the help of the chosen item (the built-in functions page at the function, a library's
  // or an external routine's help file, or a library routine's code when its library has no help file).
  void HelpBtnClick();
  void FluidInfoClick();
  // View Code: the library file of the chosen routine, with its header found.
  void ViewClick();
  // Auto Load: the check list of the libraries that load at start-up; after OK the list is applied to the
  // libraries loaded now, and the library category is shown anew.
  void AutoLoadBtnClick();

  std::array<QRadioButton*, 6> Radio{};  // 1..5
  QListWidget* ListBox1 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QTreeWidget* Outline1 = nullptr;
  QLineEdit* Example = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  QPushButton* View = nullptr;
  QPushButton* FluidInfo = nullptr;
  QPushButton* AutoLoadBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 private:
  void SetExample();
  void ChooseLine(QListWidget* list, int number);
  void FillTree(const std::vector<commands::TInfoNode>& nodes);
  int ChosenNumber(QListWidget* list) const;
  int ChosenTreeNumber() const;
  // Category 5: the property files of the chosen property in ListBox2, the remembered one chosen.
  void ListSolidLiquidFiles();

  std::function<void(const QString&)> paste_;
  int category_ = 0;
  // The item last chosen per category (entry 0: the number of external functions).
  std::array<int, 7> lastIndex_{};
  int fluidIndex_ = 0;
  int solidFileIndex_ = 0;
  std::string routineFile_;
  std::vector<std::string> libraryHelpFiles_;
};

// Options > Function Info: the dialog (made at the first use and kept), shown modally.
void ShowFunctionInfo(QWidget* frame, std::function<void(const QString&)> paste);
// The dialog when it has been made.
TFuncInfoDlg* FunctionInfoDialog();

}  // namespace qor::shell
