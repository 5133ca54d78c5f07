// The print-selection chooser: a check list of the items of one kind (the Solution window's tabs, the
// Parametric or Lookup tables, the plots, the Integral table's run tabs) whose marks say what prints and what goes
// into the report. The marks live with their owners; OK writes the list back, Cancel leaves every mark as
// it was when the chooser opened. The Print dialog and the report dialog open it. In its library mode it
// edits the list of library files that load at start-up (checked: loads), which OK writes back.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>
#include <vector>

#include "commands/library_manager.h"

class QListWidget;
class QPushButton;

namespace qor::results {
class TSolutionLayout;
}

namespace qor::printing {

// Check state of a kind: nothing marked, everything marked, some marked.
enum TSelectionState : std::int32_t { SelectionNone = 0, SelectionAll = 1, SelectionSome = 2 };

// The state of a list of marks.
TSelectionState SelectionStateOf(const std::vector<bool>& marks);

class TPrintSelectDlg : public QDialog {
 public:
  enum TMode : std::int32_t {
    ModeSolution = 2, ModeParametric = 4, ModeLookup = 6, ModeDiagram = 7, ModePlots = 9, ModeIntegral = 10,
    ModeLibraries = 999
  };

  // Fills the list for the mode. solution: the Solution window's layout (mode 2).
  TPrintSelectDlg(QWidget* parent, TMode mode, results::TSolutionLayout* solution = nullptr);

  const TMode Mode;
  // After OK or Cancel: the state of the listed items' marks.
  TSelectionState ResultState = SelectionNone;
  // The number of items marked when the chooser opened; after OK in mode 10, the number marked.
  std::int32_t CheckedCount = 0;
  // Library mode: the list as read (its lines that are no entry are kept), and whether OK wrote it.
  commands::TLibraryManagerList Libraries;
  bool LibrariesSaved = false;

  QListWidget* ListBox = nullptr;
  QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *AllButton = nullptr, *NoneButton = nullptr;

  void OKBtnClick();
  void CancelBtnClick();
  void AllButtonClick();
  void NoneButtonClick();
  // The marks as the list shows them.
  std::vector<bool> Checks() const;

 private:
  void Fill();
  // Library mode: a list that cannot be read, or lines of it that are no entry, are reported.
  void ReportLibraryListProblems();
  // The owners' marks of the listed items, in list order.
  std::vector<bool> OwnerMarks() const;
  void WriteMarks(const std::vector<bool>& marks);
  std::int32_t TableKind() const;

  results::TSolutionLayout* solution_;
  std::vector<bool> saved_;
  QElapsedTimer checkClock_;
  qint64 lastCheckTime_ = -1;  // when the list last changed a check itself
  bool settingChecks_ = false;
};

// Opens the chooser for the mode and returns its result state (the marks are written on OK).
TSelectionState ChooseItems(QWidget* parent, TPrintSelectDlg::TMode mode, results::TSolutionLayout* solution,
                            std::int32_t* checkedCount = nullptr);

}  // namespace qor::printing
