/*
 * Shows the unit settings as groups of radio buttons that write straight into the shared
 * UnitSettings. Each button's toggled signal runs a small change function, and ShowSettings does
 * the reverse by setting the buttons from UnitSettings. While it does so, showing_ keeps the
 * signals from writing back. A change of unit system also runs ShowSettings again, because
 * captions and visible choices depend on it. OK and Store commit what is already in UnitSettings,
 * while Cancel restores the copy taken when the dialog was built.
 */
#include "settings_dialogs/unit_system_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "commands/settings_changes.h"
#include "core/program_settings.h"

namespace qor::settings_dialogs {

namespace {

// Builds one titled box of choices that exclude each other. The layout makes the box the parent of
// the buttons, and the button group is a child of the box too, so deleting the box frees them all.
QGroupBox* Group(const QString& title, std::initializer_list<QRadioButton*> buttons) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (QRadioButton* b : buttons) {
    layout->addWidget(b);
    group->addButton(b);
  }
  return box;
}

}  // namespace

// saved_ has to be copied before the handlers exist, since from then on each click alters
// UnitSettings itself.
TUnitSysDlg::TUnitSysDlg(QWidget* parent) : QDialog(parent), saved_(UnitSettings) {
  setWindowTitle(QStringLiteral("Specify Unit System"));
  setObjectName(QStringLiteral("UnitSysDlg"));
  SIButton = new QRadioButton(QStringLiteral("SI"));
  EnglishButton = new QRadioButton(QStringLiteral("English"));
  MassButton = new QRadioButton(QStringLiteral("Mass basis"));
  MolarButton = new QRadioButton(QStringLiteral("Molar basis"));
  DegreesButton = new QRadioButton(QStringLiteral("Degrees"));
  RadiansButton = new QRadioButton(QStringLiteral("Radians"));
  CelsiusButton = new QRadioButton(QStringLiteral("Celsius"));
  KelvinButton = new QRadioButton(QStringLiteral("Kelvin"));
  PaButton = new QRadioButton(QStringLiteral("Pa"));
  KPaButton = new QRadioButton(QStringLiteral("kPa"));
  BarButton = new QRadioButton(QStringLiteral("bar"));
  MPaButton = new QRadioButton(QStringLiteral("MPa"));
  JButton = new QRadioButton(QStringLiteral("J"));
  KJButton = new QRadioButton(QStringLiteral("kJ"));

  auto* grid = new QGridLayout;
  grid->addWidget(Group(QStringLiteral("Unit System"), {SIButton, EnglishButton}), 0, 0);
  grid->addWidget(Group(QStringLiteral("Specific Properties"), {MassButton, MolarButton}), 0, 1);
  grid->addWidget(Group(QStringLiteral("Trig Functions"), {DegreesButton, RadiansButton}), 0, 2);
  grid->addWidget(Group(QStringLiteral("Temperature Units"), {CelsiusButton, KelvinButton}), 1, 0);
  grid->addWidget(Group(QStringLiteral("Pressure Units"), {PaButton, KPaButton, BarButton, MPaButton}), 1, 1);
  EnergyGroup = Group(QStringLiteral("Energy Units"), {JButton, KJButton});
  grid->addWidget(EnergyGroup, 1, 2);
  auto* buttons = new QVBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"));
  StoreBtn = new QPushButton(QStringLiteral("Store"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addWidget(StoreBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  // Connects a button to the change it stands for. Choosing another button of a group emits
  // toggled twice, once for the button going off and once for the one going on; only the one going
  // on may write.
  const auto on = [this](QRadioButton* button, auto&& change) {
    connect(button, &QRadioButton::toggled, this, [this, change](bool checked) {
      if (!checked || showing_) return;
      change();
    });
  };
  // ShowSettings runs after the change so that the captions, the visible buttons and whatever
  // SetUnitSystem altered are read afresh.
  on(SIButton, [this] { commands::SetUnitSystem(UnitSettings, 0); ShowSettings(); });
  on(EnglishButton, [this] { commands::SetUnitSystem(UnitSettings, 1); ShowSettings(); });
  on(MassButton, [] { UnitSettings.MolarUnits = 0; });
  on(MolarButton, [] { UnitSettings.MolarUnits = 1; });
  on(DegreesButton, [] { commands::SetAngleUnit(UnitSettings, 0); });
  on(RadiansButton, [] { commands::SetAngleUnit(UnitSettings, 1); });
  on(CelsiusButton, [] { UnitSettings.TemperatureUnit = 0; });
  on(KelvinButton, [] { UnitSettings.TemperatureUnit = 1; });
  // The stored numbers do not follow the order on screen: kPa is 0, bar 1, Pa 2 and MPa 3. The
  // pressure array in ShowSettings must keep this same order.
  on(KPaButton, [] { UnitSettings.PressureUnit = 0; });
  on(BarButton, [] { UnitSettings.PressureUnit = 1; });
  on(PaButton, [] { UnitSettings.PressureUnit = 2; });
  on(MPaButton, [] { UnitSettings.PressureUnit = 3; });
  on(JButton, [] { UnitSettings.EnergyUnit = 0; });
  on(KJButton, [] { UnitSettings.EnergyUnit = 1; });
  connect(OKBtn, &QPushButton::clicked, this, &TUnitSysDlg::accept);
  connect(StoreBtn, &QPushButton::clicked, this, &TUnitSysDlg::StoreClick);
  connect(CancelBtn, &QPushButton::clicked, this, &TUnitSysDlg::reject);
  // The signals are already connected here, so this first fill relies on showing_ to leave
  // UnitSettings alone.
  ShowSettings();
}

void TUnitSysDlg::ShowSettings() {
  // Every setChecked below may emit toggled; the flag makes the handlers return before they store
  // anything or call ShowSettings again.
  showing_ = true;
  const TUnitSettings& s = UnitSettings;
  const bool english = s.UnitSystem == 1;
  (english ? EnglishButton : SIButton)->setChecked(true);
  (s.MolarUnits != 0 ? MolarButton : MassButton)->setChecked(true);
  (s.AngleUnit != 0 ? RadiansButton : DegreesButton)->setChecked(true);
  (s.TemperatureUnit != 0 ? KelvinButton : CelsiusButton)->setChecked(true);
  // Only the captions change with the system, not the stored numbers: TemperatureUnit 0 reads
  // Celsius in SI and Fahrenheit in English, and PressureUnit 1 reads bar or atm.
  CelsiusButton->setText(english ? QStringLiteral("Fahrenheit") : QStringLiteral("Celsius"));
  KelvinButton->setText(english ? QStringLiteral("Rankine") : QStringLiteral("Kelvin"));
  KPaButton->setText(english ? QStringLiteral("psia") : QStringLiteral("kPa"));
  BarButton->setText(english ? QStringLiteral("atm") : QStringLiteral("bar"));
  // The English system offers two pressure units and no choice of energy unit, so the other
  // buttons are hidden.
  PaButton->setVisible(!english);
  MPaButton->setVisible(!english);
  EnergyGroup->setVisible(!english);
  QRadioButton* pressure[] = {KPaButton, BarButton, PaButton, MPaButton};
  // A stored number above 3 would run past the array, so it is shown as entry 0, kPa or psia;
  // UnitSettings itself keeps its number.
  pressure[s.PressureUnit <= 3 ? s.PressureUnit : 0]->setChecked(true);
  (s.EnergyUnit != 0 ? KJButton : JButton)->setChecked(true);
  showing_ = false;
}

// The clicks have already filled UnitSettings, so there are no widgets left to read, only the
// commit to make.
void TUnitSysDlg::accept() {
  commands::CommitUnitSettings();
  QDialog::accept();
}

// Undoes every click at once by copying the whole record back; nothing has been committed before
// this point.
void TUnitSysDlg::reject() {
  UnitSettings = saved_;
  QDialog::reject();
}

// Commits first and then stores the defaults. It closes through QDialog::accept, because this
// class's accept would commit a second time.
void TUnitSysDlg::StoreClick() {
  commands::CommitUnitSettings();
  commands::StoreUnitSettingsAsDefaults();
  QDialog::accept();
}

}  // namespace qor::settings_dialogs
