// Tolerances: the solver's stop criteria (first page) and the step control of the Integral function
// (second page). Cancel puts the stop criteria back; the integration steps change only with OK or Store.
#pragma once

#include <QDialog>

#include "core/settings.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qor::settings_dialogs {

class TStopCritDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TStopCritDlg(QWidget* parent);

  QTabWidget* Pages = nullptr;
  QLineEdit *IterationsEdit, *ResidualEdit, *ChangeEdit, *TimeEdit;
  QRadioButton *FixedRB, *VariableRB;
  QSpinBox *FixedEdit, *IntervalEdit, *MinEdit, *MaxEdit;
  QLineEdit *HalveEdit, *DoubleEdit;
  QCheckBox* RichardsonCB = nullptr;
  QGroupBox* VariableGB = nullptr;
  QPushButton *OKBtn, *StoreBtn, *CancelBtn;

  // Takes the entries; false (with the failing edit selected and focused) when one does not convert.
  bool GetV();
  void accept() override;
  void reject() override;
  void StoreClick();

 private:
  void MethodChanged();
  TStopCriteria saved_;
};

}  // namespace qor::settings_dialogs
