// Specify Unit System: SI or English, mass or molar basis, degrees or radians and the temperature, pressure
// and energy units. Each button sets its field at once; Cancel puts the settings back as they were.
#pragma once

#include <QDialog>

#include "core/settings.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace qor::settings_dialogs {

class TUnitSysDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TUnitSysDlg(QWidget* parent);

  QRadioButton *SIButton, *EnglishButton, *MassButton, *MolarButton, *DegreesButton, *RadiansButton;
  QRadioButton *CelsiusButton, *KelvinButton, *PaButton, *KPaButton, *BarButton, *MPaButton, *JButton, *KJButton;
  QGroupBox* EnergyGroup = nullptr;
  QPushButton *OKBtn, *StoreBtn, *CancelBtn;

 public:
  void accept() override;
  void reject() override;
  // OK's processing, then the settings become the start-up defaults (QOR.DFT).
  void StoreClick();

 private:
  // Shows the settings on the buttons and adapts the captions to the unit system.
  void ShowSettings();
  TUnitSettings saved_;
  bool showing_ = false;
};

}  // namespace qor::settings_dialogs
