/*
 * Collects the settings of a distributable program in a tabbed dialog and has the engine build it.
 * Setup and SetSetup translate between the widgets and one TDistributableSetup record; building,
 * saving and loading all go through that record. OK checks the setup, asks about each file to be
 * replaced, shows a notice of the outside files to deliver, and only then builds. A refusal at any
 * of these steps leaves the dialog open with its entries.
 */
#include "shell/distributable_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "commands/program_mode.h"
#include "core/diagnostics.h"
#include "core/file_dialogs.h"
#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "driver/equation_library.h"
#include "driver/window_services.h"
#include "platform/program_file.h"
#include "platform/services.h"
#include "platform/text_codec.h"
#include "shell/equation_form.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"
#include "shell/problem_file_commands.h"
#include "tables/table_model.h"

namespace fs = std::filesystem;

namespace qor::shell {

namespace {

constexpr int HelpContext = 187;

// The option captions; pages 2 to 5 write "window" in lower case in the first three.
const char* const OptionCaptions[StandAloneOptionCount] = {
    "Equations Window visible",         "Equations Window read-only",    "Formatted Equations Window visible",
    "Diagram Window foremost at startup", "Maximize windows",             "Allow access to Table menu",
    "Allow access to Plot menu",         "Allow access to Lookup table", "Adjust Diagram Windows to Fit Screen"};

QString Text(const std::string& s) { return platform::FromWindows1252(s); }
std::string Bytes(const QString& s) { return platform::ToWindows1252(s); }

// The menu text of a problem file: its name without folder, cut before ".QOR" (the whole name when absent).
std::string MenuTextOf(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  // The extension is found in either case, and at its first place: "pump.qor" gives "pump",
  // "pump.v2.qor" gives "pump.v2" and "pump.txt" stays whole.
  if (const std::size_t at = UpperCase1252(name).find(".QOR"); at != std::string::npos) name.resize(at);
  return name;
}

}  // namespace

TStandAloneDlg::TStandAloneDlg(QWidget* parent, const std::string& problemFile) : QDialog(parent) {
  setObjectName(QStringLiteral("StandAloneDlg"));
  setWindowTitle(QStringLiteral("Distributable Program Setup"));
  setProperty("helpContext", HelpContext);
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("TabSet"));
  layout->addWidget(pages_);

  // The page "Startup".
  auto* startup = new QWidget(pages_);
  auto* info = new QGroupBox(QStringLiteral("Program Information"), startup);
  auto* grid = new QGridLayout(info);
  exeName_ = new QLineEdit(info);
  exeName_->setObjectName(QStringLiteral("EXEName"));
  // No length limit in the fields: a name or text longer than the record keeps is refused whole at OK
  // (and at Save), never cut here to another name.
  grid->addWidget(new QLabel(QStringLiteral("EXE Name"), info), 0, 0);
  grid->addWidget(exeName_, 0, 1);
  showMessage_ = new QCheckBox(QStringLiteral("Display following message at startup"), info);
  showMessage_->setObjectName(QStringLiteral("ShowMessage"));
  grid->addWidget(showMessage_, 1, 0, 1, 2);
  startupMessage_ = new QPlainTextEdit(info);
  startupMessage_->setObjectName(QStringLiteral("StartupMessage"));
  grid->addWidget(startupMessage_, 2, 0, 1, 2);
  // Fires for text set by the program too, not just for typing, which is why SetSetup sets the
  // check box after the text.
  connect(startupMessage_, &QPlainTextEdit::textChanged, this, [this] { showMessage_->setChecked(true); });
  auto* splash = new QGroupBox(QStringLiteral("Splash screen message"), info);
  auto* splashLayout = new QVBoxLayout(splash);
  for (std::size_t i = 0; i < 3; ++i) {
    splash_[i] = new QLineEdit(splash);
    splash_[i]->setObjectName(QStringLiteral("Splash%1").arg(i + 1));
    splashLayout->addWidget(splash_[i]);
  }
  grid->addWidget(splash, 3, 0, 1, 2);
  forceUS_ = new QCheckBox(QStringLiteral("Force US setting"), info);
  forceUS_->setObjectName(QStringLiteral("ForceUSCB"));
  grid->addWidget(forceUS_, 4, 0, 1, 2);
  auto* startupLayout = new QVBoxLayout(startup);
  startupLayout->addWidget(info);
  pages_->addTab(startup, QStringLiteral("Startup"));

  // The pages "File 1" to "File 5".
  for (std::size_t i = 0; i < MaxEmbeddedFiles; ++i) {
    auto* page = new QWidget(pages_);
    auto* pageGrid = new QGridLayout(page);
    // Makes one labelled line of the page. The name pattern takes the page number counted from 1,
    // so "FN%1" on the first page gives "FN1". The event filter lets FieldEntered learn which
    // field has the focus.
    const auto field = [&](const char* label, const QString& name, int row) {
      auto* edit = new QLineEdit(page);
      edit->setObjectName(name.arg(i + 1));
      edit->installEventFilter(this);
      pageGrid->addWidget(new QLabel(QString::fromLatin1(label), page), row, 0);
      pageGrid->addWidget(edit, row, 1);
      return edit;
    };
    fileName_[i] = field("File name", QStringLiteral("FN%1"), 0);
    helpFile_[i] = field("Help file", QStringLiteral("FH%1"), 1);
    menuText_[i] = field("Menu text", QStringLiteral("MN%1"), 2);
    for (std::size_t k = 0; k < StandAloneOptionCount; ++k) {
      QString caption = QString::fromLatin1(OptionCaptions[k]);
      // The first three captions are the ones that differ from page 2 on: "Equations Window
      // visible" becomes "Equations window visible".
      if (i > 0 && k < 3) caption.replace(QStringLiteral("Window"), QStringLiteral("window"));
      auto* box = new QCheckBox(caption, page);
      // Page and option are both counted from 1 and written one after the other: the fifth option
      // on the second page is "CB25".
      box->setObjectName(QStringLiteral("CB%1%2").arg(i + 1).arg(k + 1));
      // The starting ticks come from a fresh record, so the dialog and the engine share one set of
      // defaults.
      box->setChecked(TEmbeddedProblem{}.Options[k]);
      pageGrid->addWidget(box, static_cast<int>(3 + k), 0, 1, 2);
      options_[i][k] = box;
    }
    // "Adjust Diagram Windows to Fit Screen" follows "Maximize windows".
    QCheckBox* fit = options_[i][OptionFitDiagrams - 1];
    // Off until "Maximize windows" is ticked. Clearing that box clears this one as well, because
    // Setup reads the tick whether or not the box is enabled. The option constants count from 1
    // and the array from 0, hence the minus one in the indexes.
    fit->setEnabled(false);
    connect(options_[i][OptionMaximizeWindows - 1], &QCheckBox::toggled, this, [fit](bool on) {
      fit->setEnabled(on);
      if (!on) fit->setChecked(false);
    });
    pages_->addTab(page, QStringLiteral("File %1").arg(i + 1));
  }

  // The buttons beside the pages.
  auto* buttons = new QHBoxLayout;
  auto* openMdi = new QToolButton(this);
  openMdi->setObjectName(QStringLiteral("OpenVarInfoFile"));
  openMdi->setText(QStringLiteral("Load"));
  openMdi->setToolTip(QStringLiteral("Load Make Distributable Information (.MDI) file"));
  // Called without a path, so the method asks for the file; a caller that passes a path gets no
  // file dialog.
  connect(openMdi, &QToolButton::clicked, this, [this] { OpenMDIFile(); });
  auto* saveMdi = new QToolButton(this);
  saveMdi->setObjectName(QStringLiteral("SaveMDIFile"));
  saveMdi->setText(QStringLiteral("Save"));
  saveMdi->setToolTip(QStringLiteral("Save Make Distributable Information (.MDI) file"));
  connect(saveMdi, &QToolButton::clicked, this, [this] { SaveMDIFile(); });
  browse_ = new QPushButton(QStringLiteral("Browse"), this);
  browse_->setObjectName(QStringLiteral("Browse"));
  // Enabled by FieldEntered once a field that holds a file name has the focus.
  browse_->setEnabled(false);
  connect(browse_, &QPushButton::clicked, this, &TStandAloneDlg::BrowseClick);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKBtn"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TStandAloneDlg::OKBtnClick);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(openMdi);
  buttons->addWidget(saveMdi);
  buttons->addStretch();
  buttons->addWidget(browse_);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // These fields take no file name; they are watched so that entering one turns Browse off again.
  for (QWidget* other : std::initializer_list<QWidget*>{exeName_, startupMessage_, splash_[0], splash_[1], splash_[2]})
    other->installEventFilter(this);
  for (std::size_t i = 0; i < MaxEmbeddedFiles; ++i) menuText_[i]->installEventFilter(this);

  // The fields the current problem gives.
  if (!problemFile.empty()) {
    const fs::path path(problemFile);
    std::string stem = path.filename().string();
    // Cut at the first dot, unlike the menu text: "/work/pump.v2.qor" proposes the program
    // "/work/pump" but the menu text "pump.v2".
    if (const std::size_t dot = stem.find('.'); dot != std::string::npos) stem.resize(dot);
    exeName_->setText(Text((path.parent_path() / stem).string()));
    fileName_[0]->setText(Text(problemFile));
    menuText_[0]->setText(Text(MenuTextOf(problemFile)));
  }
  forceUS_->setChecked(false);
  // Offered only where the decimal separator is already the point; SetSetup reads this enabled
  // state to decide whether a loaded tick may stand.
  forceUS_->setEnabled(DecimalSeparator == '.');
}

bool TStandAloneDlg::eventFilter(QObject* watched, QEvent* event) {
  // Only notes the focus and passes the event on. The Browse button itself is not watched, so
  // clicking it leaves the target of the field just left in place.
  if (event->type() == QEvent::FocusIn) FieldEntered(qobject_cast<QWidget*>(watched));
  return QDialog::eventFilter(watched, event);
}

void TStandAloneDlg::FieldEntered(QWidget* field) {
  // Cleared first, so any field other than a file name or help file leaves no target and disables
  // Browse.
  browseTarget_ = nullptr;
  for (std::size_t i = 0; i < MaxEmbeddedFiles; ++i)
    if (field == fileName_[i] || field == helpFile_[i]) browseTarget_ = static_cast<QLineEdit*>(field);
  browse_->setEnabled(browseTarget_ != nullptr);
}

void TStandAloneDlg::BrowseClick() {
  // Without a target there is neither a field to fill nor a filter to choose.
  if (browseTarget_ == nullptr) return;
  std::size_t page = 0;
  bool fileTarget = false;
  // Finds the page again from the field; only a match among the problem files sets fileTarget,
  // which picks the filter here and the fields to fill below.
  for (std::size_t i = 0; i < MaxEmbeddedFiles; ++i) {
    if (browseTarget_ == fileName_[i]) page = i, fileTarget = true;
    if (browseTarget_ == helpFile_[i]) page = i;
  }
  const QString chosen = QFileDialog::getOpenFileName(
      this, QStringLiteral("Browse"), QString::fromLocal8Bit(DialogStartFolder()),
      fileTarget ? QStringLiteral("QOR files (*.QOR *.qor)")
                 : QStringLiteral("Help files (*.HLP *.hlp);;Text files (*.TXT *.txt);;HTML files (*.HTM *.htm *.html)"));
  // An empty name means the user cancelled; the fields, the remembered folder and the search
  // folders stay as they were.
  if (chosen.isEmpty()) return;
  const std::string path = Bytes(chosen);
  RememberDialogChoice(path);
  AddSearchDirectory(fs::path(path).parent_path().string());
  if (fileTarget) {
    // A chosen problem file also replaces the page's menu text, even one typed by hand, whereas a
    // help file changes only its own field.
    fileName_[page]->setText(chosen);
    menuText_[page]->setText(Text(MenuTextOf(path)));
  } else {
    helpFile_[page]->setText(Text(RelativeHelpPath(path)));
  }
}

TDistributableSetup TStandAloneDlg::Setup() const {
  TDistributableSetup setup;
  setup.ExeName = Bytes(exeName_->text());
  setup.ShowStartupMsg = showMessage_->isChecked();
  // The edit separates lines by a line feed alone, the record by carriage return and line feed:
  // "a", "\n", "b" is stored as "a", "\r\n", "b". SetSetup turns this back.
  setup.StartupText = Bytes(startupMessage_->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
  for (std::size_t i = 0; i < 3; ++i) setup.SplashLines[i] = Bytes(splash_[i]->text());
  setup.ForceUS = forceUS_->isChecked();
  for (std::size_t i = 0; i < MaxEmbeddedFiles; ++i) {
    TEmbeddedProblem& page = setup.Pages[i];
    // Spaces around the path are dropped, so a field with nothing but spaces gives an empty path.
    // The help file and the menu text are taken exactly as typed.
    page.Path = Bytes(fileName_[i]->text().trimmed());
    page.Help = Bytes(helpFile_[i]->text());
    page.MenuText = Bytes(menuText_[i]->text());
    for (std::size_t k = 0; k < StandAloneOptionCount; ++k) page.Options[k] = options_[i][k]->isChecked();
  }
  return setup;
}

void TStandAloneDlg::SetSetup(const TDistributableSetup& setup) {
  exeName_->setText(Text(setup.ExeName));
  QString message = Text(setup.StartupText);
  message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Must come before the check box is set: a changed text fires the handler that ticks it, and a
  // setup saved with a message but with the display off would come back switched on.
  startupMessage_->setPlainText(message);
  showMessage_->setChecked(setup.ShowStartupMsg);
  for (std::size_t i = 0; i < 3; ++i) splash_[i]->setText(Text(setup.SplashLines[i]));
  // "Force US setting" stays clear where the decimal separator is not the point.
  forceUS_->setChecked(setup.ForceUS && forceUS_->isEnabled());
  for (std::size_t i = 0; i < MaxEmbeddedFiles; ++i) {
    const TEmbeddedProblem& page = setup.Pages[i];
    fileName_[i]->setText(Text(page.Path));
    helpFile_[i]->setText(Text(page.Help));
    menuText_[i]->setText(Text(page.MenuText));
    // Setting "Maximize windows" runs its handler, which enables "Adjust Diagram Windows to Fit
    // Screen" or clears it. The latter comes later in the order, so its stored value is the one
    // that stays.
    for (std::size_t k = 0; k < StandAloneOptionCount; ++k) options_[i][k]->setChecked(page.Options[k]);
  }
}

namespace {

// Asks before a file is replaced (as Save As does); No is the answer Enter gives.
bool AgreeToReplace(const std::string& file) {
  platform::MessageBoxRequest request;
  request.text = file + " already exists.  Do you want to replace it?";
  request.icon = platform::MessageIcon::Warning;
  request.caption = "Confirm Save As";
  request.buttons = platform::ButtonYes | platform::ButtonNo;
  request.defaultResult = platform::ResultNo;
  // Any answer other than Yes counts as a refusal.
  return platform::ShowMessageBoxRequest(request) == platform::ResultYes;
}

}  // namespace

void TStandAloneDlg::OKBtnClick() {
  // Read once, so the check, the list of files to replace and the build all work on the same
  // values.
  const TDistributableSetup setup = Setup();
  const std::string self = platform::RunningProgramPath();
  // What cannot be built is refused before anything is asked or written.
  if (const TResult fit = CheckDistributableSetup(setup, self, self); !fit) {
    ShowListingBox(fit.Failure.Text, MsgError, true);
    // The failure has just been shown, so the shared error number is cleared and the dialog stays
    // open for a correction.
    ErrorNumber = 0;
    return;
  }
  // Receives the name of the program file, which is used below only to tell the user where it was
  // written.
  std::string target;
  DistributableTarget(setup.ExeName, target);
  // Every file the build would write over is named and replaced only when the user agrees.
  for (const std::string& file : DistributableFilesReplaced(setup, self))
    if (!AgreeToReplace(file)) return;
  // Comes after the questions and before the build: Cancel here returns to the setup with nothing
  // built.
  TStdAloneMsgDlg notice(this);
  if (RunModal(notice) != QDialog::Accepted) return;
  platform::Services& services = platform::CurrentServices();
  // The host may supply no cursor function, so it is tested before each call. The normal cursor is
  // set back before the result is looked at, so success and failure both end with it.
  if (services.setCursor) services.setCursor(platform::CursorShape::Hourglass);
  ErrorNumber = 0;
  const TResult built = BuildDistributableProgram(setup, self, self, nullptr, true);
  if (services.setCursor) services.setCursor(platform::CursorShape::Normal);
  if (!built) {
    ShowListingBox(built.Failure.Text, MsgError, true);
    ErrorNumber = 0;
    return;
  }
  // The name may be relative; the user is told the full path. With "/work/qor" as the working
  // folder, "../out/pump" is reported as "/work/out/pump".
  const std::string written = fs::absolute(target).lexically_normal().string();
  // the name whole, however long
  std::string told = MessageTableText(msg::DistributableProgramWritten);
  // The message text must contain "%%1": these three characters give way to the path, and without
  // them find returns npos and replace throws.
  told.replace(told.find("%%1"), 3, written);
  ShowListingBox(told, MsgInfo, false);
  accept();
}

bool TStandAloneDlg::SaveMDIFile(const std::string& path) {
  // A path given by the caller is used as it stands: no dialog, no added extension, no question
  // about replacing and no remembered folder.
  std::string name = path;
  if (name.empty()) {
    TFileDialogRequest request;
    request.Title = "Save Make Distributable Information File";
    request.Filter = "Make Distributable Info (.MDI)|*.MDI";
    request.DefaultExtension = "MDI";
    request.Save = true;
    name = FileDialogs().Choose(request);
    // An empty answer is a cancelled dialog; false then means that nothing was written, not that
    // an error occurred.
    if (name.empty()) return false;
    // A name typed without an extension gets the one the Load dialog lists; the dialog asked about the
    // name typed, so a file under the longer name is asked about here.
    std::error_code ec;
    // "pump" becomes "pump.MDI", while "pump.v2" already has an extension, ".v2", and stays as
    // typed.
    if (fs::path(name).extension().empty()) {
      name += ".MDI";
      if (fs::exists(name, ec) && !AgreeToReplace(name)) return false;
    }
    RememberDialogChoice(name);
  }
  ErrorNumber = 0;
  // The record is read from the widgets only now, after the dialogs; a failed write is shown here
  // and reported to the caller as false.
  if (const TResult written = WriteMdiFile(name, Setup()); !written) {
    ShowListingBox(written.Failure.Text, MsgError, true);
    ErrorNumber = 0;
    return false;
  }
  return true;
}

bool TStandAloneDlg::OpenMDIFile(const std::string& path) {
  std::string name = path;
  if (name.empty()) {
    TFileDialogRequest request;
    request.Title = "Load Make Distributable Information File.";
    request.Filter = "Make Distributable Information File(.MDI)|*.MDI";
    request.DefaultExtension = "MDI";
    name = FileDialogs().Choose(request);
    if (name.empty()) return false;
    RememberDialogChoice(name);
  }
  // Starts from what the dialog shows, so a value the reader does not set keeps its present entry.
  // The widgets are touched only after a successful read, so a failed load changes nothing in the
  // dialog.
  TDistributableSetup setup = Setup();
  ErrorNumber = 0;
  if (const TResult read = ReadMdiFile(name, setup); !read) {
    ShowMessageBox(read.Failure.Text, MsgError, true);
    ErrorNumber = 0;
    return false;
  }
  SetSetup(setup);
  return true;
}

// Lists the outside files known to the running program before a build. Paths are gathered from the
// external routines, the loaded libraries, the substance table and the lookup files, then reduced
// to one line each; accepting lets OKBtnClick go on to build, and rejecting stops it.
TStdAloneMsgDlg::TStdAloneMsgDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("StdAloneMsgDlg"));
  setWindowTitle(QStringLiteral("Notice!"));
  setProperty("helpContext", HelpContext);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("Memo1"));
  memo->setReadOnly(true);
  memo->setMinimumSize(560, 230);
  memo->setPlainText(QStringLiteral(
      "The distributable program carries the program, the unit definitions, the defaults and the problem files. "
      "It does not carry the files listed below, which the problems may use: they were read from the USERLIB "
      "folder at start, loaded with Load Library, or used as lookup files. Deliver those the problems use "
      "together with the distributable program:\n"
      "- property data files (.MHE, .IDG), equation libraries (.LIB) and external routine libraries (.DLF, "
      ".DLP, .FDL and the others): into a folder named USERLIB beside the distributable program (make it "
      "there); at start the program loads every such file of that folder;\n"
      "- lookup files: beside the distributable program.\n"
      "Holding Ctrl at start prevents the loading, and running each problem after such a start shows which "
      "outside files it needs. qor-routine-host, the program the external routine libraries run in, is "
      "written beside the distributable program: keep it there."));
  layout->addWidget(memo);
  auto* list = new QListWidget(this);
  list->setObjectName(QStringLiteral("FileList"));
  for (const auto& f : ExternalFunctions) list->addItem(Text(f->LibraryPath));
  for (const auto& p : ExternalProcedures)
    if (!p->BuiltIn) list->addItem(Text(p->LibraryPath));
  // An entry may carry more text after a \x01 character; only the part before it is listed.
  // Without that character find returns npos, and substr gives the whole entry.
  for (const std::string& library : LibraryFileList) list->addItem(Text(library.substr(0, library.find('\x01'))));
  // every equation library a routine or unit of the problem came from, one routine or many
  for (const std::string& library : LoadedEquationLibraryFiles()) list->addItem(Text(library));
  // Starts after the built-in substances and is bounded by both the table size and the number in
  // use; rows without a file path have no file to deliver.
  for (int row = BuiltInSubstanceCount + 1; row < SubstanceTableRows && row <= SubstanceCount; ++row)
    if (!SubstanceTable[static_cast<std::size_t>(row)].FilePath.empty())
      list->addItem(Text(SubstanceTable[static_cast<std::size_t>(row)].FilePath));
  // The list owns its nodes through smart pointers, so the walk only borrows them.
  for (const TLookupFile* file = LookupFileList.get(); file != nullptr; file = file->Next.get()) list->addItem(Text(file->Path));
  // One line per file.
  for (int i = list->count() - 1; i > 0; --i)
    for (int j = 0; j < i; ++j)
      if (list->item(j)->text() == list->item(i)->text()) {
        // takeItem hands the item over without deleting it, hence the delete. Going from the end
        // backwards, a removal shifts no row still to be visited, and the first of equal paths
        // stays: A, B, A, B loses row 3, then row 2, and leaves A, B. The break is needed because
        // row i no longer holds the item that was compared.
        delete list->takeItem(i);
        break;
      }
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// Prepares the current problem and runs the setup dialog; true means that a program was built,
// since the dialog is accepted only at the end of OKBtnClick.
bool RunMakeDistributable(TQOR_D& window) {
  // A program that is itself a distributable one does not offer the setup.
  if (DistributableMode) return false;
  // The equations checked as they stand, silently: errors show at the next Check or Solve.
  {
    // The silent flag lasts as long as this block, so it is gone before the dialog opens and its
    // own messages can show.
    const commands::TProgramModeScope silent(commands::TProgramModeScope::TFlag::Silent, true);
    CheckEquationsIfChanged(commands::ProgramRunMode(), false);
  }
  // Drops any error the silent check has left, so it is not taken for one of the dialog's.
  ErrorNumber = 0;
  // Edits made in the Equations window before this point can no longer be undone, even if the
  // dialog is then cancelled.
  window.Equations()->Memo()->document()->clearUndoRedoStacks();
  TStandAloneDlg dialog(&window, window.ProblemFile().FileName);
  return RunModal(dialog) == QDialog::Accepted;
}

}  // namespace qor::shell
