// File > Make Distributable Program: the setup dialog (the program's startup message, About box lines
// and "Force US setting", and up to five problem files with their menu texts, help files and options),
// the notice of the outside files a distributable program may need, the build, and .MDI files that keep a
// setup for later use.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "files/distributable.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qor::shell {

class TQOR_D;

class TStandAloneDlg : public QDialog {
  Q_OBJECT
 public:
  // problemFile: the current problem (empty: untitled), which fills the EXE name and the first page.
  TStandAloneDlg(QWidget* parent, const std::string& problemFile);

  // The setup as the fields hold it, and the fields filled from a setup.
  TDistributableSetup Setup() const;
  void SetSetup(const TDistributableSetup& setup);

  // OK: the build (the target's extension, the notice, then the program written); the dialog stays
  // open when the name is refused, the notice is cancelled or the build fails (its message shown).
  void OKBtnClick();
  // The .MDI buttons (the file is asked for with a file dialog unless given).
  bool SaveMDIFile(const std::string& path = {});
  bool OpenMDIFile(const std::string& path = {});

  QTabWidget* Pages() const { return pages_; }
  QPushButton* BrowseButton() const { return browse_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FieldEntered(QWidget* field);
  void BrowseClick();
  QTabWidget* pages_ = nullptr;
  QLineEdit* exeName_ = nullptr;
  QCheckBox* showMessage_ = nullptr;
  QPlainTextEdit* startupMessage_ = nullptr;
  std::array<QLineEdit*, 3> splash_{};
  QCheckBox* forceUS_ = nullptr;
  std::array<QLineEdit*, MaxEmbeddedFiles> fileName_{}, helpFile_{}, menuText_{};
  std::array<std::array<QCheckBox*, StandAloneOptionCount>, MaxEmbeddedFiles> options_{};
  QPushButton* browse_ = nullptr;
  QLineEdit* browseTarget_ = nullptr;
};

// The notice "Notice!" with the outside files the problem uses (libraries, lookup files, user property
// files); OK goes on with the build.
class TStdAloneMsgDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TStdAloneMsgDlg(QWidget* parent);
};

// The menu command: the equations checked when they changed, the editor's undo cleared, the setup
// dialog shown. True when a program was built.
bool RunMakeDistributable(TQOR_D& window);

}  // namespace qor::shell
