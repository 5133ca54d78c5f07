// Preferences, Options page: autosave and its interval, the recent-file list, warnings, subscripts in the
// results and automatic unit checking. OK applies the options at once, Store also makes them the start-up
// defaults, Cancel leaves the preferences untouched.
#pragma once

#include <functional>

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace qor::settings_dialogs {

class TPreferencesDlg : public QDialog {
  Q_OBJECT
 public:
  // applied runs after OK or Store changed the preferences (the main window restarts its autosave timer
  // and rebuilds its recent-file list).
  TPreferencesDlg(QWidget* parent, std::function<void()> applied);

  QCheckBox* AutosaveCB = nullptr;
  QSpinBox* MinuteEd = nullptr;
  QCheckBox* FileListBox = nullptr;
  QCheckBox* WarningsB = nullptr;
  QCheckBox* SubscriptsB = nullptr;
  QCheckBox* ResUnitsCB = nullptr;
  QPushButton *OKBtn, *StoreBtn, *CancelBtn;

  void accept() override;
  void StoreClick();

 private:
  void Take();
  std::function<void()> applied_;
};

}  // namespace qor::settings_dialogs
