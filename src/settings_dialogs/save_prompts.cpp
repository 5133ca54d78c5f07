/*
 * Builds two small modal prompts and turns the answer to the first into a line of the macro being
 * recorded. RecordSaveResultsLine shows the file-name prompt, and only after an accepted answer
 * does it have MacroLine compose the text and pass it to RecordMacroLine. Nothing is saved here:
 * the prompt yields a command line, and the autosave question yields only a dialog result for its
 * caller to act on.
 */
#include "settings_dialogs/save_prompts.h"

#include <filesystem>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/file_dialogs.h"
#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "core/messages.h"
#include "core/services.h"
#include "platform/text_codec.h"

namespace qor::settings_dialogs {

TSaveAppendDlg::TSaveAppendDlg(QWidget* parent, const QString& caption) : QDialog(parent) {
  setWindowTitle(caption);
  setObjectName(QStringLiteral("SaveAppendDlg"));
  auto* layout = new QVBoxLayout(this);
  auto* name = new QHBoxLayout;
  name->addWidget(new QLabel(QStringLiteral("File name")));
  FileNameEdit = new QLineEdit;
  name->addWidget(FileNameEdit, 1);
  BrowseBtn = new QPushButton(QStringLiteral("Browse"));
  // Qt makes push buttons in a dialog auto-default, so with Browse focused, Enter would open the
  // file dialog; switched off, Enter goes to OK.
  BrowseBtn->setAutoDefault(false);
  name->addWidget(BrowseBtn);
  layout->addLayout(name);
  doAppendCB = new QCheckBox(QStringLiteral("Append to existing file"));
  layout->addWidget(doAppendCB);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = new QPushButton(QStringLiteral("OK"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(BrowseBtn, &QPushButton::clicked, this, &TSaveAppendDlg::BrowseClick);
  // Connected to the override, so OK goes through the file name check; Cancel goes straight to
  // reject and may leave the name empty.
  connect(OKBtn, &QPushButton::clicked, this, &TSaveAppendDlg::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSaveAppendDlg::BrowseClick() {
  TFileDialogRequest request;
  request.Title = "Select File";
  request.Filter = "Text Files (*.txt)|*.txt|All Files (*.*) |*.*";
  request.DefaultExtension = "txt";
  request.InitialName = platform::ToWindows1252(FileNameEdit->text());
  const std::string chosen = FileDialogs().Choose(request);
  // An empty result leaves both the typed name and the search path as they were.
  if (chosen.empty()) return;
  FileNameEdit->setText(platform::FromWindows1252(chosen));
  AddSearchDirectory(std::filesystem::path(chosen).parent_path().string());
}

// A name of blanks only counts as empty, because the text is trimmed before the test. Returning
// without QDialog::accept keeps the prompt open with the cursor in the name field.
void TSaveAppendDlg::accept() {
  // A line without a file name would save nothing when it is played.
  if (FileNameEdit->text().trimmed().isEmpty()) {
    RateLimitedBeep();
    FileNameEdit->setFocus();
    return;
  }
  QDialog::accept();
}

// Outer blanks of the name are dropped and inner ones kept: command "SAVE" with " out.txt " and
// the box checked gives "SAVE out.txt  /APPEND", with two spaces before the switch.
std::string TSaveAppendDlg::MacroLine(const std::string& command) const {
  std::string line = command + " " + platform::ToWindows1252(FileNameEdit->text().trimmed());
  if (doAppendCB->isChecked()) line += "  /APPEND";
  return line;
}

// An empty optional stands both for "no macro is being recorded" and for a cancelled prompt, so a
// caller cannot tell the two apart.
std::optional<std::string> RecordSaveResultsLine(QWidget* parent, const std::string& caption,
                                                 const std::string& command, const TDialogRunner& run) {
  if (!RecordingMacro) return std::nullopt;
  TSaveAppendDlg dialog(parent, platform::FromWindows1252(caption));
  // Calling an empty std::function throws, so without a runner the dialog is run modally here.
  const int result = run ? run(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return std::nullopt;
  const std::string line = dialog.MacroLine(command);
  RecordMacroLine(line);
  return line;
}

// Escape and the window's close button also end a QDialog with reject, so a caller gets the same
// result from them as from "Disable Autosave".
TAutoSaveDlg::TAutoSaveDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Message from  AutoSave"));
  setObjectName(QStringLiteral("AutoSaveDlg"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Autosave requires that you provide a name for this new file.")));
  auto* buttons = new QHBoxLayout;
  SaveAsBtn = new QPushButton(QStringLiteral("Save File As..."));
  DisableBtn = new QPushButton(QStringLiteral("Disable Autosave"));
  SaveAsBtn->setDefault(true);
  buttons->addWidget(SaveAsBtn);
  buttons->addWidget(DisableBtn);
  layout->addLayout(buttons);
  connect(SaveAsBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(DisableBtn, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace qor::settings_dialogs
