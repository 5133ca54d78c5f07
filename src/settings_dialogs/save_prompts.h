// The two prompts of the file side: the results file that a recorded macro saves to after a calculation
// (Save Solution, Save Parametric Table or Save Arrays Table Results in File), and the autosave question
// for a problem without a file name.
#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "settings_dialogs/settings_commands.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qor::settings_dialogs {

// "File name" with Browse and "Append to existing file". OK needs a file name.
class TSaveAppendDlg : public QDialog {
  Q_OBJECT
 public:
  TSaveAppendDlg(QWidget* parent, const QString& caption);
  QLineEdit* FileNameEdit = nullptr;
  QCheckBox* doAppendCB = nullptr;
  QPushButton *BrowseBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;
  // Runs the file dialog "Select File"; a chosen file replaces the name and its folder joins the search path.
  void BrowseClick();
  void accept() override;
  // The macro line of the answer: command + " " + file name, and "  /APPEND" when the box is checked.
  std::string MacroLine(const std::string& command) const;
};

// While a macro is recorded: asks for the results file and records the line (command + file name [+
// "  /APPEND"]); Cancel records nothing. Returns the line recorded. Does nothing when no macro is recorded.
std::optional<std::string> RecordSaveResultsLine(QWidget* parent, const std::string& caption,
                                                 const std::string& command, const TDialogRunner& run);

// "Message from  AutoSave": "Save File As..." closes with OK, "Disable Autosave" with Cancel.
class TAutoSaveDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAutoSaveDlg(QWidget* parent);
  QPushButton *SaveAsBtn = nullptr, *DisableBtn = nullptr;
};

}  // namespace qor::settings_dialogs
