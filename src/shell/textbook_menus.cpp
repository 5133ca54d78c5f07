/*
 * Builds a menu of chapters and sections from a textbook file and opens the problem the user picks
 * behind each of its items. Load reads the outline and ties every item to its entry number; a
 * click passes that number to OpenFromChapter, which runs TIndexDlg, asks whether the present
 * problem may be cleared, opens the chosen file and adds a help item for it. The path in
 * textBookFile_ links these steps: problem and help file names are resolved against it, so it is
 * set before the items exist. Failures come back through the global ErrorNumber, which the code
 * saves or clears around its reads.
 */
#include "shell/textbook_menus.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <utility>

#include "core/file_dialogs.h"
#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/textbook_scan.h"
#include "core/messages.h"
#include "core/services.h"
#include "platform/text_codec.h"
#include "shell/command_actions.h"
#include "shell/equation_form.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"

namespace qor::shell {

namespace fs = std::filesystem;

namespace {

// Parameter 1 is filled before the message text is fetched and shown, so the order matters; a name
// longer than MessageParamLength bytes loses its end.
void ReportFile(TMessageId id, const std::string& name, int kind) {
  MessageParams[1] = name.substr(0, MessageParamLength);
  ShowMessageBox(MessageTextOf(id), kind, true);
}

// File names and captions are Windows-1252 bytes here; QString's usual conversion would take them
// as UTF-8 and garble accented letters.
QString Q(const std::string& text) { return platform::FromWindows1252(text); }

}  // namespace

// ---- Select Problem ----------------------------------------------------------------------------------

TIndexDlg::TIndexDlg(QWidget* parent, const std::string& textbookFile, int number)
    : QDialog(parent), textbookFile_(textbookFile), number_(number) {
  setObjectName(QStringLiteral("IndexDlg"));
  setWindowTitle(QStringLiteral("Select problem from "));
  auto* layout = new QVBoxLayout(this);
  // The loop variable is a reference to the pointer, so the uninitialised members of labels_
  // themselves are set; Fill writes to all three later.
  for (QLabel*& label : labels_) {
    label = new QLabel(this);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
  }
  labels_[0]->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("theList"));
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  help_ = new QPushButton(QStringLiteral("&Help"), this);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  buttons->addWidget(help_);
  layout->addLayout(buttons);
  // The choice is copied into the Chosen fields before the dialog closes, since the caller reads
  // them after the modal run.
  connect(ok_, &QPushButton::clicked, this, [this] {
    TakeSelection();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // a problem is chosen by selecting it (the list's current row alone, which taking the focus sets, is
  // no choice)
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { ListClick(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    TakeSelection();
    accept();
  });
  connect(help_, &QPushButton::clicked, this, [this] {
    if (ChosenHelp.empty()) return;
    const int row = ChosenRow();
    const std::string title = row >= 0 ? problems_[static_cast<std::size_t>(row)].Title : std::string();
    // Help appears in the help window belonging to the parent; a dialog made without a parent
    // ignores the click.
    if (auto* main = parentWidget()) HelpWindowOf(*main).ShowFile(Q(ChosenHelp), Q(title));
  });
  // Has to come last: it writes to the labels, list and buttons made above, and its preselection
  // of a single problem relies on the connection to ListClick.
  Fill();
}

void TIndexDlg::Fill() {
  help_->setEnabled(false);
  ok_->setEnabled(false);
  TTextbookOutline outline;
  // The headings are not essential: when the outline cannot be read the labels stay blank and
  // ErrorNumber gets its earlier value back.
  const std::int32_t saved = ErrorNumber;
  if (ReadTextbookOutline(textbookFile_, outline))
    for (int i = 0; i < 3; ++i) labels_[i]->setText(Q(outline.Headings[static_cast<std::size_t>(i)]));
  ErrorNumber = saved;
  list_->clear();
  if (!ReadTextbookProblems(textbookFile_, number_, problems_))
    ReportFile(msg::ErrorFile, textbookFile_, MsgError);
  // Items are added in the order of problems_, so a list row is also the index of its problem.
  // Sorting the list would break ChosenRow's callers.
  for (const TTextbookProblem& problem : problems_) list_->addItem(Q(problem.Title));
  // A chapter with one problem has it selected at once; the selection signal runs ListClick, which
  // enables OK.
  if (problems_.size() == 1) list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

int TIndexDlg::ChosenRow() const {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  return chosen.isEmpty() ? -1 : list_->row(chosen.front());
}

// The help state is reset before the new row is looked at. Otherwise going from a problem with a
// help file to one without would leave the first problem's path in ChosenHelp and the button
// enabled.
void TIndexDlg::ListClick() {
  const int row = ChosenRow();
  ok_->setEnabled(row >= 0);
  help_->setEnabled(false);
  ChosenHelp.clear();
  if (row < 0) return;
  const TTextbookProblem& problem = problems_[static_cast<std::size_t>(row)];
  if (problem.Help.empty()) return;
  const std::string path = TextbookPath(textbookFile_, problem.Help);
  if (fs::is_regular_file(path)) {
    ChosenHelp = path;
    help_->setEnabled(true);
  }
}

// With no row selected the fields stay empty, and OpenFromChapter takes an empty ChosenFile as
// nothing chosen. ChosenHelp is not set here because ListClick keeps it up to date.
void TIndexDlg::TakeSelection() {
  const int row = ChosenRow();
  if (row < 0) return;
  ChosenTitle = problems_[static_cast<std::size_t>(row)].Title;
  ChosenFile = problems_[static_cast<std::size_t>(row)].File;
}

// ---- Select .TXB file ---------------------------------------------------------------------------------

TSelTXB::TSelTXB(QWidget* parent, const std::vector<std::string>& files) : QDialog(parent), files_(files) {
  setObjectName(QStringLiteral("SelTXB"));
  setWindowTitle(QStringLiteral("Select .TXB file"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("The following textbook menu (.txb) files are in the USERLIB folder."), this));
  layout->addWidget(new QLabel(QStringLiteral("Select the file you wish to automatically load."), this));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox1"));
  for (const std::string& file : files_) {
    std::string name = fs::path(file).filename().string();
    // Cuts the four characters of the extension: "steam.TXB" has 9, so 5 remain and the list shows
    // "steam". A name of four characters or fewer becomes empty instead of wrapping below zero.
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    list_->addItem(Q(name));
  }
  if (!files_.empty()) list_->setCurrentRow(static_cast<int>(files_.size()) - 1);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

std::string TSelTXB::Chosen() const {
  const int row = list_->currentRow();
  // The current row is -1 in an empty list, hence the range check. The empty string tells
  // LoadFoundAtStartup that there is nothing to load.
  return row >= 0 && static_cast<std::size_t>(row) < files_.size() ? files_[static_cast<std::size_t>(row)]
                                                                     : std::string();
}

// ---- The menu ----------------------------------------------------------------------------------------

TTextbookMenus::TTextbookMenus(TQOR_D& window) : QObject(&window), window_(window) {
  // TextbookMenusOf finds this object by this name among the window's direct children, so the two
  // strings must stay the same.
  setObjectName(QStringLiteral("TextbookMenus"));
}

// Null when no TTextbookMenus has been made for the window.
TTextbookMenus* TextbookMenusOf(TQOR_D& window) {
  return window.findChild<TTextbookMenus*>(QStringLiteral("TextbookMenus"), Qt::FindDirectChildrenOnly);
}

void TTextbookMenus::RemoveHelpItem() {
  QMenu* help = TopMenu(*window_.menuBar(), QStringLiteral("&Help"));
  for (QAction** item : {&helpSeparator_, &helpItem_}) {
    // Null members are passed over, so the method can be called when there is no help item, as
    // Remove and OpenFromChapter do.
    if (*item == nullptr) continue;
    if (help != nullptr) help->removeAction(*item);
    (*item)->deleteLater();
    *item = nullptr;
  }
}

// The menu leaves the bar at once, while deleteLater keeps the object alive until control is back
// in the event loop. The path in textBookFile_ is kept; Unload clears that too.
void TTextbookMenus::Remove() {
  if (menu_ != nullptr) {
    window_.menuBar()->removeAction(menu_->menuAction());
    menu_->deleteLater();
    menu_ = nullptr;
  }
  RemoveHelpItem();
}

void TTextbookMenus::Unload() {
  Remove();
  textBookFile_.clear();
}

bool TTextbookMenus::Load(const std::string& path) {
  // The old menu goes before the new file is read, so a load that fails leaves the window without
  // a textbook menu.
  Remove();
  TTextbookOutline outline;
  // Cleared first so that the test below sees the error of this read and not one left from
  // earlier.
  ErrorNumber = 0;
  if (!ReadTextbookOutline(path, outline)) {
    if (ErrorNumber == msg::FileNotFound) {
      ReportFile(msg::FileNotFound, path, MsgError);
    } else {
      ShowMessageBox(MessageTextOf(msg::IncorrectTextbookFileFormat), MsgError, true);
    }
    // The user has seen the message; a leftover number would look like a fresh error to later
    // code.
    ErrorNumber = 0;
    return false;
  }
  textBookFile_ = path;
  AddSearchDirectory(fs::path(path).parent_path().string());
  menu_ = new QMenu(Q(outline.Caption), window_.menuBar());
  menu_->setObjectName(QStringLiteral("TextBookMenu"));
  menu_->menuAction()->setCheckable(true);
  menu_->menuAction()->setChecked(true);
  // the chapter item last added, and its submenu once a section follows it
  QAction* chapterItem = nullptr;
  QMenu* chapterMenu = nullptr;
  // For the entries chapter A, section A1, section A2, chapter B: A is added as a plain item, A1
  // turns it into a submenu, A2 joins that submenu, and B is a plain item again with chapterMenu
  // reset, so a section after B cannot land under A.
  for (const TTextbookEntry& entry : outline.Entries) {
    const auto connectItem = [this, &entry](QAction* item) {
      item->setData(entry.Number);
      item->setObjectName(QStringLiteral("TextBookItem%1").arg(entry.Number));
      // The number is copied into the handler because entry is a reference into outline, which is
      // gone by the time an item is clicked.
      connect(item, &QAction::triggered, this, [this, number = entry.Number] { OpenFromChapter(number); });
    };
    // a section before any chapter has nothing to attach to: it stands as a chapter of its own
    if (!entry.Section || chapterItem == nullptr) {
      chapterItem = menu_->addAction(Q(entry.Caption));
      chapterMenu = nullptr;
      connectItem(chapterItem);
      continue;
    }
    if (chapterMenu == nullptr) {
      // a chapter with sections opens its submenu; its own item opens no problem list any more
      chapterMenu = new QMenu(chapterItem->text(), menu_);
      // The submenu takes over the object name, so a search for the chapter's name still finds an
      // action.
      chapterMenu->menuAction()->setObjectName(chapterItem->objectName());
      // Inserted in front of the plain item before that is removed, which keeps the chapter's
      // place in the menu.
      menu_->insertMenu(chapterItem, chapterMenu);
      menu_->removeAction(chapterItem);
      chapterItem->deleteLater();
      // The old item is about to be deleted, so the pointer moves on to the action that replaces
      // it.
      chapterItem = chapterMenu->menuAction();
    }
    connectItem(chapterMenu->addAction(Q(entry.Caption)));
  }
  window_.menuBar()->addMenu(menu_);
  return true;
}

void TTextbookMenus::LoadFoundAtStartup(bool offerChoice) {
  // Both lists are emptied before the first return, so a second call has nothing left to load in
  // any mode.
  const std::vector<std::string> menus = std::exchange(StartupTextbookFiles, {});
  const std::vector<std::string> found = std::exchange(TextbookFilesFound, {});
  // A distributable program offers its own problems only: a textbook menu would open any problem file
  // with its equations shown.
  if (DistributableMode) return;
  for (const std::string& file : menus) Load(file);
  if (!offerChoice || LibraryManagerInUse || found.size() <= 1) return;
  TSelTXB dialog(&window_, found);
  if (RunModal(dialog) == QDialog::Accepted && !dialog.Chosen().empty()) {
    Load(dialog.Chosen());
  } else {
    Remove();
  }
}

void TTextbookMenus::ChooseAndLoad() {
  if (DistributableMode) return;
  QFileDialog dialog(&window_, QStringLiteral("Load Textbook (.TXB) File"));
  dialog.setObjectName(QStringLiteral("OpenTextBook"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Textbook file (*.TXB *.txb)")});
  dialog.setDefaultSuffix(QStringLiteral("TXB"));
  dialog.setDirectory(QString::fromLocal8Bit(DialogStartFolder()));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Done before Load, so the choice is remembered even when the file turns out to be unreadable.
  RememberDialogChoice(platform::ToWindows1252(dialog.selectedFiles().front()));
  Load(platform::ToWindows1252(dialog.selectedFiles().front()));
}

void TTextbookMenus::OpenFromChapter(int number) {
  TIndexDlg dialog(&window_, textBookFile_, number);
  if (RunModal(dialog) != QDialog::Accepted || dialog.ChosenFile.empty()) return;
  // Asked after the choice is made, so cancelling the dialog never raises this question; a refusal
  // leaves the open problem alone.
  if (!window_.ProblemFile().CanClear()) return;
  SolutionCurrent = false;
  const std::string file = TextbookPath(textBookFile_, dialog.ChosenFile);
  if (!fs::is_regular_file(file)) {
    ReportFile(msg::FileNotFound, file, MsgWarning);
    return;
  }
  helpFile_ = dialog.ChosenHelp;
  window_.ProblemFile().OpenFileName(file);
  // Without this, Undo in the Equations window could step back into the text from before the
  // problem was opened.
  window_.Equations()->Memo()->document()->clearUndoRedoStacks();
  // The previous problem's help item goes first, also when the new problem has no help file and
  // the method ends at the next line.
  RemoveHelpItem();
  if (helpFile_.empty()) return;
  helpTitle_ = dialog.ChosenTitle;
  if (QMenu* help = TopMenu(*window_.menuBar(), QStringLiteral("&Help"))) {
    helpSeparator_ = help->addSeparator();
    helpItem_ = help->addAction(Q(MessageTextOf(msg::Help) + helpTitle_));
    helpItem_->setObjectName(QStringLiteral("TextBookHelp"));
    connect(helpItem_, &QAction::triggered, this, [this] { ShowProblemHelp(); });
  }
}

void TTextbookMenus::ShowProblemHelp() {
  // The file was found when the problem was chosen but may have been deleted or moved since, so it
  // is looked for again at each click.
  if (helpFile_.empty() || !fs::is_regular_file(helpFile_)) {
    RateLimitedBeep();
    return;
  }
  HelpWindowOf(window_).ShowFile(Q(helpFile_), Q(helpTitle_));
}

}  // namespace qor::shell
