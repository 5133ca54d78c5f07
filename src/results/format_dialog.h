// The Format Selected Variables dialog: number format, units, highlight, text and background colour and
// complex style of the variable clicked in the Solution window, taken over by every other selected
// variable as far as the dialog changed them; or of the selected locals of one routine.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

#include "core/number_text.h"
#include "core/problem_model.h"
#include "results/format_undo.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace qor::results {

class TFormatSolnDlg : public QDialog {
  Q_OBJECT
 public:
  // undo: the Solution window's undo list, rebuilt by OK.
  TFormatSolnDlg(QWidget* parent, TFormatUndoList& undo);

  // Set by the caller before the dialog is shown.
  std::int32_t VarIndex = 0;           // variable mode: index in Unit
  TModuleRecord* Unit = nullptr;       // variable mode: the unit of the variable; nil: the main program
  std::int32_t RoutineNo = 0;          // local mode: k of RoutineTable; 0 in variable mode
  TLocalVariable* LocalVar = nullptr;  // local mode: the local clicked

  // The state being edited.
  std::uint8_t Style = StyleAutomatic;
  std::int16_t Digits = 3;
  std::int32_t TextColour = 0, BackColour = 0, Highlight = 1, ComplexStyle = 0;

  QGroupBox* GroupBox;
  QLabel* FormatLabel;
  QLabel* Stylebox;
  QLabel* DigitBox;
  QLabel* ComplexStyleBox;
  QLabel* HiliteBox;
  QComboBox* FColorBox;
  QComboBox* BColorBox;
  QLineEdit* Unitstr;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QMenu* StylePopUp;
  QMenu* DigitPopUp;
  QMenu* HilitePopup;
  QMenu* ComplexStylePopUp;

  // Loads the state of the variable or local; the caller runs it before showing (also done by the
  // first showing).
  void FormActivate();
  void Update();
  void ShowExample();
  // The pop-up menu choices.
  void ChooseStyle(std::uint8_t style);
  void ChooseDigits(std::int16_t digits);
  void ChooseHighlight(std::int32_t highlight);
  void ChooseComplexStyle(std::int32_t style);
  // OK: Apply, then the dialog closes accepted.
  void OKBtnClick();
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CheckCurrent(QMenu* menu, int value);
  void ApplyToLocals();
  void ApplyToVariables();
  TFormatUndoList& undo_;
  bool activated_ = false;
  // The clicked variable's format, units and code at activation.
  TNumberFormat openingFormat_;
  std::string openingUnits_;
  std::int32_t openingCode_ = 1;
  TModuleRecord* unit_ = nullptr;
};

// Creates the dialog for variable varIndex of unit (routineNo 0; nil: the main program) or for a local of
// routine routineNo, shows it modally and releases it; the modal result. The caller unselects afterwards.
int OpenFormatDialog(QWidget* parent, TFormatUndoList& undo, TModuleRecord* unit, std::int32_t varIndex,
                     std::int32_t routineNo, TLocalVariable* local);

}  // namespace qor::results
