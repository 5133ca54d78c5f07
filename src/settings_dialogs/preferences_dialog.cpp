#include "settings_dialogs/preferences_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "commands/settings_changes.h"
#include "core/globals.h"

namespace qor::settings_dialogs {

TPreferencesDlg::TPreferencesDlg(QWidget* parent, std::function<void()> applied)
    : QDialog(parent), applied_(std::move(applied)) {
  setWindowTitle(QStringLiteral("Preferences"));
  setObjectName(QStringLiteral("PreferencesDlg"));
  auto* pages = new QTabWidget;
  pages->setTabPosition(QTabWidget::South);
  auto* options = new QWidget;
  auto* list = new QVBoxLayout(options);
  auto* autosave = new QHBoxLayout;
  AutosaveCB = new QCheckBox(QStringLiteral("Autosave every"));
  MinuteEd = new QSpinBox;
  MinuteEd->setRange(0, 999);
  autosave->addWidget(AutosaveCB);
  autosave->addWidget(MinuteEd);
  autosave->addWidget(new QLabel(QStringLiteral("minutes")));
  autosave->addStretch();
  list->addLayout(autosave);
  FileListBox = new QCheckBox(QStringLiteral("Maintain list of most recent files in File menu"));
  WarningsB = new QCheckBox(QStringLiteral("Show warnings"));
  SubscriptsB = new QCheckBox(QStringLiteral("Display subscripts and Greek symbols"));
  ResUnitsCB = new QCheckBox(QStringLiteral("Check units automatically"));
  for (QCheckBox* box : {FileListBox, WarningsB, SubscriptsB, ResUnitsCB}) list->addWidget(box);
  list->addStretch();
  pages->addTab(options, QStringLiteral("Options"));

  auto* buttons = new QVBoxLayout;
  OKBtn = new QPushButton(QStringLiteral("OK"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  StoreBtn = new QPushButton(QStringLiteral("Store"));
  OKBtn->setDefault(true);
  for (QPushButton* b : {OKBtn, CancelBtn, StoreBtn}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(pages);
  layout->addLayout(buttons);

  const commands::TPreferenceOptions o = commands::PreferenceOptionsOf(Preferences);
  MinuteEd->setValue(o.AutosaveMinutes);
  AutosaveCB->setChecked(o.AutosaveMinutes > 0);
  FileListBox->setChecked(o.RecentFiles);
  WarningsB->setChecked(o.Warnings);
  SubscriptsB->setChecked(o.Subscripts);
  ResUnitsCB->setChecked(o.AutoCheckUnits);
  // Setting 0 minutes unchecks the box.
  connect(MinuteEd, &QSpinBox::editingFinished, this, [this] { AutosaveCB->setChecked(MinuteEd->value() > 0); });
  connect(OKBtn, &QPushButton::clicked, this, &TPreferencesDlg::accept);
  connect(StoreBtn, &QPushButton::clicked, this, &TPreferencesDlg::StoreClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPreferencesDlg::Take() {
  commands::TPreferenceOptions o;
  o.AutosaveMinutes = AutosaveCB->isChecked() ? MinuteEd->value() : 0;
  o.RecentFiles = FileListBox->isChecked();
  o.Warnings = WarningsB->isChecked();
  o.Subscripts = SubscriptsB->isChecked();
  o.AutoCheckUnits = ResUnitsCB->isChecked();
  commands::SetPreferenceOptions(Preferences, o);
  ProblemUnchanged = false;
  if (applied_) applied_();
}

void TPreferencesDlg::accept() {
  Take();
  QDialog::accept();
}

void TPreferencesDlg::StoreClick() {
  Take();
  commands::StorePreferencesAsDefaults();
  QDialog::accept();
}

}  // namespace qor::settings_dialogs
