// Find Minimum or Maximum: the modal dialog that sets up a Min/Max search (direction, objective,
// exactly as many independent variables as the problem has degrees of freedom with finite bounds, method, call limit, tolerance and,
// for a table run, the run range), and the Min/Max step of the after-compile solve that shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "commands/command_requests.h"
#include "core/calculation_clock.h"
#include "core/run_mode.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace qor::shell {

// The unknowns of the main program that a search may use (in table mode the Parametric columns without
// an entered value in FirstRun), less the unknowns of every block of two or more equations that holds
// no other variables than its own unknowns; entry 0 unused. Uses BlockNo of the unknowns as marks.
std::vector<std::int16_t> BuildCandidateList(bool tableMode);
// Sorts entries lo..hi by upper-case variable name.
void SortCandidates(std::vector<std::int16_t>& candidates, std::int32_t lo, std::int32_t hi);
// "@n\name" becomes the name of ModuleList entry n, "\" and the name (the digits when n is no module).
std::string ModulePrefixedName(const std::string& name);

class TMinMaxDlg : public QDialog {
  Q_OBJECT
 public:
  // freedom: the degrees of freedom the preparation counted (PrepareMinMaxSearch).
  TMinMaxDlg(QWidget* parent, bool tableMode, std::int32_t freedom);
  ~TMinMaxDlg() override;

  QRadioButton* MinimizeB;
  QRadioButton* MaximizeB;
  QListWidget* ListBox1;
  QCheckBox* ShowArrays1CB;
  QLabel* Select;
  QLabel* Label2;
  QListWidget* ListBox2;
  QCheckBox* ShowArrays2CB;
  QLineEdit* MaxItV;
  QLineEdit* TolV;
  QGroupBox* Method;
  QRadioButton* Algorithm1;
  QRadioButton* Algorithm2;
  QPushButton* BoundsB;
  QGroupBox* TableGroupBox;
  QLabel* TableIDBox;
  QSpinBox* SpinFirst;
  QSpinBox* SpinLast;
  QCheckBox* Update;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  const bool TableMode;
  // The number of independent variables to select.
  const std::int32_t DegreesOfFreedom;
  std::vector<std::int16_t> Candidates;  // entries 1..CandidateCount
  std::int32_t CandidateCount = 0;
  std::int32_t HelpContext = 0;

  void FormActivate();
  void FillList1();
  void FillList2();
  void ListBox1Click();
  // A click on an item of the independent list (the list's current item is the one clicked).
  void ListBox2Click();
  void BoundsBClick();
  void OKBtnClick();
  void CancelBtnClick();
  void ShowArrays1CBClick();
  void ShowArrays2CBClick();
  // The bounds of every independent variable: message 240 when one is unbounded or inverted (Yes opens
  // the bounds); false keeps the dialog open.
  bool CheckBounds();

 private:
  void RejectEdit(QLineEdit* edit);
  void ReadIndependentSelection();
  std::int32_t ItemVariable(int row, const QListWidget* list) const;
  void UpdateOKEnabled();
};

// The Variable Information dialog that the Bounds button opens, listing the main program's sorted
// variables (the Bounds button narrows them to the independent variables); a hook, when set, stands in
// for it. Returns the modal result.
using TVarInfoDialogHook = std::function<int(QWidget* parent)>;
TVarInfoDialogHook SetMinMaxVarInfoDialog(TVarInfoDialogHook hook);

// The Min/Max step of the after-compile solve with the dialog: PrepareMinMax, the dialog, then
// SetValuesFromGuesses and MinMaxSolve on OK. A silent run, a distributable program and a Calculate
// button of the Diagram window search at once with the settings as they stand. The search runs on the
// clock of the calculation.
bool RunMinMaxDialog(TCalculationClock& clock, const TRunMode& mode);

// The objective and the independent variables of the dialog's last OK (as the MINIMIZE or MAXIMIZE
// request); the Min/Max command clears it before the run and records its macro line after.
std::optional<commands::TCommandRequest>& LastMinMaxChoice();

}  // namespace qor::shell
