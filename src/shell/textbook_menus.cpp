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

constexpr std::size_t LineLength = 255;
// A textbook file is a short list; anything larger is not one.
constexpr std::size_t TextbookFileLimit = 4u << 20;

// The lines of a text file (CR LF or LF ends), each cut to 255 characters. False when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::string data;
  if (ReadFileText(path, data, TextbookFileLimit) != 0 || data.size() > TextbookFileLimit) return false;
  lines.clear();
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > LineLength) line.resize(LineLength);
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// Blanks and control characters removed at both ends.
std::string TrimBoth(const std::string& text) {
  std::size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  std::size_t last = text.size();
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

std::string TrimLeadingBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

bool IsAbsoluteName(const std::string& name) {
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() >= 2 && name[1] == ':');
}

void ReportFile(TMessageId id, const std::string& name, int kind) {
  MessageParams[1] = name.substr(0, MessageParamLength);
  ShowMessageBox(MessageTextOf(id), kind, true);
}

QString Q(const std::string& text) { return platform::FromWindows1252(text); }

}  // namespace

bool ReadTextbookOutline(const std::string& path, TTextbookOutline& outline) {
  outline = {};
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) {
    MessageParams[1] = path.substr(0, MessageParamLength);
    ErrorNumber = msg::FileNotFound;
    return false;
  }
  const auto line = [&lines](std::size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
  outline.Caption = TrimBoth(line(1));
  bool ok = false;
  const std::string version = TrimBoth(line(2));
  ok = version == "1";
  if (!ok) {
    ErrorNumber = msg::IncorrectTextbookFileFormat;
    return false;
  }
  for (std::size_t n = 3; n <= 5; ++n) outline.Headings.push_back(TrimBoth(line(n)));
  int number = 0;
  for (std::size_t n = 7; n <= lines.size(); ++n) {
    const std::string text = TrimBoth(lines[n - 1]);
    if (text.empty() || text[0] != '>') continue;
    ++number;
    const bool section = text.size() > 1 && text[1] == '>';
    outline.Entries.push_back({number, text.substr(section ? 2 : 1), section});
  }
  return true;
}

bool ReadTextbookProblems(const std::string& path, int number, std::vector<TTextbookProblem>& problems) {
  problems.clear();
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return false;
  std::size_t n = 7;
  for (int count = 0; n <= lines.size() && count < number; ++n)
    if (const std::string text = TrimLeadingBlanks(lines[n - 1]); !text.empty() && text[0] == '>') ++count;
  for (; n <= lines.size(); ++n) {
    const std::string text = TrimLeadingBlanks(lines[n - 1]);
    if (!text.empty() && text[0] == '>') break;
    if (TrimBoth(text).empty() || text[0] == ';') continue;
    // fields end at their "|": title and file must have theirs; a help field without it is not taken
    const std::size_t bar1 = text.find('|');
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : text.find('|', bar1 + 1);
    if (bar2 == std::string::npos) return false;
    TTextbookProblem problem;
    problem.Title = text.substr(0, bar1);
    problem.File = TrimBoth(text.substr(bar1 + 1, bar2 - bar1 - 1));
    if (const std::size_t bar3 = text.find('|', bar2 + 1); bar3 != std::string::npos)
      problem.Help = TrimBoth(text.substr(bar2 + 1, bar3 - bar2 - 1));
    problems.push_back(std::move(problem));
  }
  return true;
}

std::string TextbookPath(const std::string& textbookFile, const std::string& name) {
  if (name.empty()) return {};
  if (name.rfind("..\\", 0) == 0 || name.rfind("../", 0) == 0)
    return (fs::path(ProgramFolder) / NativePath(name.substr(3))).string();
  if (IsAbsoluteName(name)) return NativePath(name);
  return (fs::path(textbookFile).parent_path() / NativePath(name)).string();
}

// ---- Select Problem ----------------------------------------------------------------------------------

TIndexDlg::TIndexDlg(QWidget* parent, const std::string& textbookFile, int number)
    : QDialog(parent), textbookFile_(textbookFile), number_(number) {
  setObjectName(QStringLiteral("IndexDlg"));
  setWindowTitle(QStringLiteral("Select problem from "));
  auto* layout = new QVBoxLayout(this);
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
  connect(ok_, &QPushButton::clicked, this, [this] {
    TakeSelection();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ListClick(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    TakeSelection();
    accept();
  });
  connect(help_, &QPushButton::clicked, this, [this] {
    if (ChosenHelp.empty()) return;
    const int row = list_->currentRow();
    const std::string title = row >= 0 ? problems_[static_cast<std::size_t>(row)].Title : std::string();
    if (auto* main = parentWidget()) HelpWindowOf(*main).ShowFile(Q(ChosenHelp), Q(title));
  });
  Fill();
}

void TIndexDlg::Fill() {
  help_->setEnabled(false);
  ok_->setEnabled(false);
  TTextbookOutline outline;
  const std::int32_t saved = ErrorNumber;
  if (ReadTextbookOutline(textbookFile_, outline))
    for (int i = 0; i < 3; ++i) labels_[i]->setText(Q(outline.Headings[static_cast<std::size_t>(i)]));
  ErrorNumber = saved;
  list_->clear();
  if (!ReadTextbookProblems(textbookFile_, number_, problems_))
    ReportFile(msg::ErrorFile, textbookFile_, MsgError);
  for (const TTextbookProblem& problem : problems_) list_->addItem(Q(problem.Title));
  if (problems_.size() == 1) list_->setCurrentRow(0);
}

void TIndexDlg::ListClick() {
  const int row = list_->currentRow();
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

void TIndexDlg::TakeSelection() {
  const int row = list_->currentRow();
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
  return row >= 0 && static_cast<std::size_t>(row) < files_.size() ? files_[static_cast<std::size_t>(row)]
                                                                     : std::string();
}

// ---- The menu ----------------------------------------------------------------------------------------

TTextbookMenus::TTextbookMenus(TQOR_D& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("TextbookMenus"));
}

TTextbookMenus* TextbookMenusOf(TQOR_D& window) {
  return window.findChild<TTextbookMenus*>(QStringLiteral("TextbookMenus"), Qt::FindDirectChildrenOnly);
}

void TTextbookMenus::RemoveHelpItem() {
  QMenu* help = TopMenu(*window_.menuBar(), QStringLiteral("&Help"));
  for (QAction** item : {&helpSeparator_, &helpItem_}) {
    if (*item == nullptr) continue;
    if (help != nullptr) help->removeAction(*item);
    (*item)->deleteLater();
    *item = nullptr;
  }
}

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
  Remove();
  TTextbookOutline outline;
  ErrorNumber = 0;
  if (!ReadTextbookOutline(path, outline)) {
    if (ErrorNumber == msg::FileNotFound) {
      ReportFile(msg::FileNotFound, path, MsgError);
    } else {
      ShowMessageBox(MessageTextOf(msg::IncorrectTextbookFileFormat), MsgError, true);
    }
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
  for (const TTextbookEntry& entry : outline.Entries) {
    const auto connectItem = [this, &entry](QAction* item) {
      item->setData(entry.Number);
      item->setObjectName(QStringLiteral("TextBookItem%1").arg(entry.Number));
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
      chapterMenu->menuAction()->setObjectName(chapterItem->objectName());
      menu_->insertMenu(chapterItem, chapterMenu);
      menu_->removeAction(chapterItem);
      chapterItem->deleteLater();
      chapterItem = chapterMenu->menuAction();
    }
    connectItem(chapterMenu->addAction(Q(entry.Caption)));
  }
  window_.menuBar()->addMenu(menu_);
  return true;
}

void TTextbookMenus::LoadFoundAtStartup(bool offerChoice) {
  const std::vector<std::string> menus = std::exchange(StartupTextbookFiles, {});
  const std::vector<std::string> found = std::exchange(TextbookFilesFound, {});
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
  QFileDialog dialog(&window_, QStringLiteral("Load Textbook (.TXB) File"));
  dialog.setObjectName(QStringLiteral("OpenTextBook"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Textbook file (*.TXB *.txb)")});
  dialog.setDefaultSuffix(QStringLiteral("TXB"));
  dialog.setDirectory(QString::fromLocal8Bit(DialogStartFolder()));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  RememberDialogChoice(platform::ToWindows1252(dialog.selectedFiles().front()));
  Load(platform::ToWindows1252(dialog.selectedFiles().front()));
}

void TTextbookMenus::OpenFromChapter(int number) {
  TIndexDlg dialog(&window_, textBookFile_, number);
  if (RunModal(dialog) != QDialog::Accepted || dialog.ChosenFile.empty()) return;
  if (!window_.ProblemFile().CanClear()) return;
  SolutionCurrent = false;
  const std::string file = TextbookPath(textBookFile_, dialog.ChosenFile);
  if (!fs::is_regular_file(file)) {
    ReportFile(msg::FileNotFound, file, MsgWarning);
    return;
  }
  helpFile_ = dialog.ChosenHelp;
  window_.ProblemFile().OpenFileName(file);
  window_.Equations()->Memo()->document()->clearUndoRedoStacks();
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
  if (helpFile_.empty() || !fs::is_regular_file(helpFile_)) {
    RateLimitedBeep();
    return;
  }
  HelpWindowOf(window_).ShowFile(Q(helpFile_), Q(helpTitle_));
}

}  // namespace qor::shell
