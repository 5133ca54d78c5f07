/*
 * Fills and runs one dialog that is kept between uses: Activate picks a category, ShowCategory
 * fills the lists or the tree for it, and SetExample turns the chosen item into the example text
 * that Paste hands out. Items carry a number as user data, and those numbers, not rows, are
 * remembered per category, so a choice can be found again after a refill. Changing the current
 * item updates the remembered number and then the example. The category must be set before a fill,
 * because the tree fill, the change handlers and SetExample read it. Help and listings open as
 * further modal dialogs over this one.
 */
#include "shell/function_info_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "core/external_routines.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "platform/text_codec.h"
#include "commands/library_manager.h"
#include "printing/print_select.h"
#include "shell/equation_form.h"
#include "shell/help_window.h"
#include "shell/library_help_window.h"
#include "shell/main_window.h"
#include "shell/modal_runner.h"
#include "shell/routine_help.h"
#include "shell/textbook_menus.h"

namespace qor::shell {

namespace {

using commands::TInfoLine;
using commands::TInfoNode;

// Owned by the frame it is made with; QPointer turns null when the frame deletes it, so the next
// ShowFunctionInfo makes a new one instead of using a dead pointer.
QPointer<TFuncInfoDlg> dialog;

// Data role holding an item's number; ChosenNumber and ChosenTreeNumber read it back, with 0
// standing for no choice.
constexpr int NumberRole = Qt::UserRole;

// The command and core layers give Windows-1252 bytes, so their texts are decoded here before Qt
// shows them.
QString Text(const std::string& text) { return platform::FromWindows1252(text); }

// Replaces all lines and leaves the choice to the caller. Clearing can change the current row, so
// callers block the list's signals around it.
void FillList(QListWidget* list, const std::vector<TInfoLine>& lines) {
  list->clear();
  for (const TInfoLine& line : lines) {
    auto* item = new QListWidgetItem(Text(line.Text), list);
    item->setData(NumberRole, line.Number);
  }
}

using commands::SolidLiquidFolder;

// A library file shown as a listing in the library help window, with `find` selected when given.
void ShowListing(QWidget* parent, const std::string& file, const std::string& title, const std::string& find) {
  // a library file is a problem file; anything larger is not one
  constexpr std::size_t ListingLimit = 16u << 20;
  // Text of exactly 16 MiB (16 shifted left by 20, 16777216 bytes) still passes; a read error and
  // a larger text both end in the same file-not-found message.
  std::string data;
  if (ReadFileText(file, data, ListingLimit) != 0 || data.size() > ListingLimit) {
    // MessageParams is shared by all messages, so the slot is put back after the box. The path is
    // cut to MessageParamLength before it goes in.
    const std::string saved = MessageParams[1];
    MessageParams[1] = file.substr(0, MessageParamLength);
    ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgWarning, true);
    MessageParams[1] = saved;
    return;
  }
  // Escaping makes characters such as < and & in the code show as themselves, and the pre element
  // keeps its line breaks and spacing.
  const QString html = QStringLiteral("<pre>") + Text(data).toHtmlEscaped() + QStringLiteral("</pre>");
  TLibraryHelpDlg listing(parent, Text(title), html,
                          QString::fromStdString(std::filesystem::path(file).parent_path().string()));
  // The search starts at the top of the new page and selects the first hit; with no hit the
  // listing simply opens unselected.
  if (!find.empty()) listing.Browser()->find(Text(find));
  RunModal(listing);
}

// The help of a chosen item: the program's own page of a routine it carries, the item's help file or its
// listing; an item with none of them says so, with its call (example), rather than doing nothing.
void ShowHelpTarget(QWidget* parent, const commands::THelpTarget& target, const QString& example) {
  // The order of the tests decides: a ready page wins over a file, and Section wins over Listing
  // when both are set.
  if (!target.Html.empty()) {
    TLibraryHelpDlg page(parent, Text(target.Title), Text(target.Html), Text(target.Folder));
    page.setObjectName(QStringLiteral("RoutineHelpDlg"));
    RunModal(page);
    return;
  }
  // A target with neither page nor file gets a text: without a title it asks for a choice, with
  // one it names the item and adds the example if there is one.
  if (target.File.empty()) {
    QString text = target.Title.empty() ? QStringLiteral("Choose a routine to see its help.")
                                        : Text(target.Title) + QStringLiteral(" came without a help file.");
    if (!target.Title.empty() && !example.isEmpty()) text += QStringLiteral("\n\nIt is called as:\n") + example;
    ShowMessageBox(platform::ToWindows1252(text), MsgInfo, false);
    return;
  }
  if (target.Section) {
    // the routine's own help, the section "{$NAME ...}" of its library file, its lines joined
    THelpRequest request;
    request.FileName = target.File;
    request.Subject = target.Title;
    request.SectionSearch = true;
    request.JoinLines = true;
    const THelpResult help = RoutineHelp(request);
    // The help has already been shown outside this program, so no second window is opened for it.
    if (help.ShownExternally) return;
    TLibraryHelpDlg page(parent, Text(target.Title), QString(),
                         QString::fromStdString(std::filesystem::path(target.File).parent_path().string()));
    page.setObjectName(QStringLiteral("RoutineHelpDlg"));
    // Set as plain text, so braces and angle brackets in the section are not taken for markup;
    // each CR LF pair becomes one line break.
    page.Browser()->setPlainText(Text(help.Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    RunModal(page);
  } else if (target.Listing) {
    ShowListing(parent, target.File, target.Title, {});
  } else {
    // a help file of its own, titled with the item's name
    ShowLibraryHelp(parent, target.File, target.Title);
  }
}

}  // namespace

// Builds the widgets once and connects them, but fills no list: category_ is still 0 until
// Activate runs, which must come before the dialog is shown.
TFuncInfoDlg::TFuncInfoDlg(QWidget* parent, std::function<void(const QString&)> paste)
    : QDialog(parent), paste_(std::move(paste)) {
  setObjectName(QStringLiteral("FuncInfoDlg"));
  setWindowTitle(QStringLiteral("Function Information"));
  // Entry 0 is unused in both arrays, so the index is the category number itself; the two must
  // stay in the same order.
  const char* captions[] = {nullptr, "Math functions", "Fluid properties", "QOR library routines",
                            "External routines", "Solid/liquid properties"};
  const char* names[] = {nullptr, "Mathfunctions", "ThermoFunctions", "Userlibrary", "Externalfunctions",
                         "SolidLiquidRB"};
  auto* radios = new QHBoxLayout;
  for (int c = 1; c <= 5; ++c) {
    Radio[c] = new QRadioButton(QString::fromLatin1(captions[c]), this);
    Radio[c]->setObjectName(QString::fromLatin1(names[c]));
    radios->addWidget(Radio[c]);
    // clicked comes from the user only, not from setChecked, so ShowCategory and Activate can
    // check a button without calling ShowCategory again.
    connect(Radio[c], &QRadioButton::clicked, this, [this, c] { ShowCategory(c); });
  }
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox2 = new QListWidget(this);
  ListBox2->setObjectName(QStringLiteral("ListBox2"));
  Outline1 = new QTreeWidget(this);
  Outline1->setObjectName(QStringLiteral("Outline1"));
  Outline1->setHeaderHidden(true);
  Example = new QLineEdit(this);
  Example->setObjectName(QStringLiteral("Example"));
  const auto button = [this](const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default otherwise, and Enter would press whichever has the
    // focus; this way Enter stays with Paste.
    b->setAutoDefault(false);
    return b;
  };
  OKBtn = button("Paste", "OKBtn");
  OKBtn->setDefault(true);
  HelpBtn = button("Function Info", "HelpBtn");
  View = button("View Code", "View");
  FluidInfo = button("Fluid Info", "FluidInfo");
  AutoLoadBtn = button("Auto Load", "AutoLoadBtn");
  CancelBtn = button("Done", "CancelBtn");
  AutoLoadBtn->hide();

  auto* lists = new QHBoxLayout;
  lists->addWidget(ListBox1);
  lists->addWidget(ListBox2);
  lists->addWidget(Outline1);
  auto* example = new QHBoxLayout;
  example->addWidget(new QLabel(QStringLiteral("Ex:"), this));
  example->addWidget(Example);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {OKBtn, HelpBtn, View, FluidInfo, AutoLoadBtn, CancelBtn}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(radios);
  layout->addLayout(lists);
  layout->addLayout(example);
  layout->addLayout(buttons);

  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
    // A 0 means no current line and is not stored, so the last real choice of the category
    // survives.
    if (const int n = ChosenNumber(ListBox1); n != 0) lastIndex_[static_cast<std::size_t>(category_)] = n;
    // The files in ListBox2 depend on the property chosen here, so they are listed again before
    // SetExample reads both lists.
    if (category_ == 5) ListSolidLiquidFiles();
    SetExample();
  });
  connect(ListBox2, &QListWidget::currentRowChanged, this, [this] {
    // Fluid and solid file are remembered apart, so switching between categories 2 and 5 does not
    // mix up their numbers.
    if (category_ == 2) fluidIndex_ = ChosenNumber(ListBox2);
    if (category_ == 5) solidFileIndex_ = ChosenNumber(ListBox2);
    SetExample();
  });
  connect(Outline1, &QTreeWidget::currentItemChanged, this, [this] {
    const int n = ChosenTreeNumber();
    if (category_ >= 3 && category_ <= 4) lastIndex_[static_cast<std::size_t>(category_)] = n;
    // Any number but 0 has help, while code to view needs a positive one in category 3. A negative
    // number thus gives help but neither code nor an example.
    HelpBtn->setEnabled(n != 0);
    View->setEnabled(category_ == 3 && n > 0);
    SetExample();
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { PasteClick(); });
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
  connect(FluidInfo, &QPushButton::clicked, this, [this] { FluidInfoClick(); });
  connect(View, &QPushButton::clicked, this, [this] { ViewClick(); });
  connect(AutoLoadBtn, &QPushButton::clicked, this, [this] { AutoLoadBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // Tested once, when the dialog is made; Activate renews only the buttons of categories 3 and 4.
  Radio[5]->setEnabled(std::filesystem::is_directory(SolidLiquidFolder()));
  // a disabled category says why
  if (!Radio[5]->isEnabled())
    Radio[5]->setToolTip(QStringLiteral("No solid/liquid property files: the folder %1 does not exist.")
                             .arg(Text(SolidLiquidFolder())));
}

int TFuncInfoDlg::ChosenNumber(QListWidget* list) const {
  const QListWidgetItem* item = list->currentItem();
  return item != nullptr ? item->data(NumberRole).toInt() : 0;
}

int TFuncInfoDlg::ChosenTreeNumber() const {
  const QTreeWidgetItem* item = Outline1->currentItem();
  return item != nullptr ? item->data(0, NumberRole).toInt() : 0;
}

// Falls back to the first line when the number is not there: with lines numbered 4, 9 and 12,
// asking for 9 chooses row 1 and asking for 7 chooses row 0. An empty list stays without a choice.
void TFuncInfoDlg::ChooseLine(QListWidget* list, int number) {
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->data(NumberRole).toInt() == number) {
      list->setCurrentRow(row);
      return;
    }
  if (list->count() > 0) list->setCurrentRow(0);
}

// Makes the remembered item of category_ current. When none matches, no item is chosen here and
// ChosenTreeNumber gives 0, unlike ChooseLine with its first row.
void TFuncInfoDlg::FillTree(const std::vector<TInfoNode>& nodes) {
  Outline1->clear();
  QTreeWidgetItem* chosen = nullptr;
  const int last = lastIndex_[static_cast<std::size_t>(category_)];
  for (const TInfoNode& node : nodes) {
    auto* top = new QTreeWidgetItem(Outline1, QStringList(Text(node.Text)));
    top->setData(0, NumberRole, node.Number);
    // For a top node 0 means that it has no number, and lastIndex_ also starts at 0, so the two
    // must not count as a match.
    if (node.Number != 0 && node.Number == last) chosen = top;
    for (const TInfoNode& child : node.Children) {
      auto* item = new QTreeWidgetItem(top, QStringList(Text(child.Text)));
      item->setData(0, NumberRole, child.Number);
      if (child.Number == last) chosen = item;
    }
  }
  Outline1->expandAll();
  if (chosen != nullptr) Outline1->setCurrentItem(chosen);
}

void TFuncInfoDlg::Activate() {
  lastIndex_[0] = static_cast<int>(ExternalFunctions.size());
  Radio[3]->setEnabled(commands::LibraryCategoryAvailable());
  Radio[4]->setEnabled(commands::ExternalRoutinesAvailable());
  int category = category_;
  // At the first use category_ is 0 and becomes 1; a remembered 4 whose button is now disabled
  // becomes 1 as well.
  if (category < 2 || category > 5 || !Radio[category]->isEnabled()) category = 1;
  // ShowCategory returns at once for the category already shown; 0 forces the refill, so the lists
  // follow what is loaded now.
  category_ = 0;
  Radio[category]->setChecked(true);
  ShowCategory(category);
}

void TFuncInfoDlg::ShowCategory(int category) {
  if (category == category_ || category < 1 || category > 5) return;
  std::vector<TInfoLine> solidLiquid;
  // Read before anything changes, so a failure can still turn to category 2 while category_ names
  // what is on screen.
  if (category == 5 && !commands::SolidLiquidPropertyLines(solidLiquid)) {
    // without its list the category is off, and the fluid properties are shown instead
    const std::string saved = MessageParams[1];
    MessageParams[1] = commands::SolidLiquidListPath().substr(0, MessageParamLength);
    ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgWarning, true);
    MessageParams[1] = saved;
    Radio[5]->setChecked(false);
    Radio[5]->setEnabled(false);
    Radio[5]->setToolTip(QStringLiteral("No solid/liquid property files: %1 cannot be read.")
                             .arg(Text(commands::SolidLiquidListPath())));
    category = 2;
    Radio[2]->setChecked(true);
    // The fluid properties may be the category shown before the click; then the lists are still
    // right and need no refill.
    if (category == category_) return;
  }
  category_ = category;
  Radio[category]->setChecked(true);
  // Categories 1, 2 and 5 use the list boxes; 3 and 4 use the tree and the Auto Load button.
  const bool lists = category <= 2 || category == 5;
  ListBox1->setVisible(lists);
  ListBox2->setVisible(category == 2 || category == 5);
  Outline1->setVisible(!lists);
  FluidInfo->setVisible(category == 2 || category == 5);
  FluidInfo->setText(category == 5 ? QStringLiteral("Property Info") : QStringLiteral("Fluid Info"));
  AutoLoadBtn->setVisible(!lists);
  HelpBtn->setEnabled(true);
  // The refill passes through states with no current item. The handlers would store those numbers,
  // for example 0 in fluidIndex_, before ChooseLine has used the remembered one.
  ListBox1->blockSignals(true);
  ListBox2->blockSignals(true);
  Outline1->blockSignals(true);
  switch (category) {
    case 1:
      FillList(ListBox1, commands::MathFunctionLines());
      ChooseLine(ListBox1, lastIndex_[1]);
      break;
    case 2:
      FillList(ListBox1, commands::PropertyFunctionLines());
      FillList(ListBox2, commands::SubstanceLines());
      ChooseLine(ListBox1, lastIndex_[2]);
      ChooseLine(ListBox2, fluidIndex_);
      break;
    case 3: FillTree(commands::LibraryRoutineTree(libraryHelpFiles_)); break;
    case 4: FillTree(commands::ExternalRoutineTree()); break;
    case 5:
      FillList(ListBox1, solidLiquid);
      ChooseLine(ListBox1, lastIndex_[5]);
      // Called directly because the handler of ListBox1, which does this otherwise, is blocked
      // here.
      ListSolidLiquidFiles();
      break;
    default: break;
  }
  ListBox1->blockSignals(false);
  ListBox2->blockSignals(false);
  Outline1->blockSignals(false);
  // The tree's handler did not run during the fill, so the buttons it looks after are set here.
  if (category == 3 || category == 4) {
    const int n = ChosenTreeNumber();
    HelpBtn->setEnabled(n != 0);
    View->setEnabled(category == 3 && n > 0);
  }
  SetExample();
}

void TFuncInfoDlg::SetExample() {
  View->setVisible(category_ == 3);
  // The file belongs to the previous choice; cleared here, it stays empty unless LibraryExample
  // names a new one, and ViewClick does nothing while it is empty.
  routineFile_.clear();
  std::string example;
  switch (category_) {
    case 1: example = commands::MathExample(ChosenNumber(ListBox1)); break;
    case 2: example = commands::PropertyExample(ChosenNumber(ListBox1), ChosenNumber(ListBox2)); break;
    case 3:
      // An empty tree puts an explanation in the example field; a filled tree with no positive
      // number chosen leaves the field empty.
      if (Outline1->topLevelItemCount() == 0) {
        example = commands::NoLibraryFilesText;
      } else if (const int n = ChosenTreeNumber(); n > 0) {
        example = commands::LibraryExample(n, routineFile_);
      }
      break;
    case 4:
      if (Outline1->topLevelItemCount() == 0) {
        example = commands::NoExternalRoutinesText;
      } else if (const int n = ChosenTreeNumber(); n > 0) {
        const std::optional<std::string> given = commands::ExternalExample(n);
        if (!given) return;  // the routine failed: its message was shown, the example stays
        example = *given;
      }
      break;
    case 5: {
      // This category is looked up by the texts of the two lines, not by their numbers; a missing
      // file line is passed as an empty name.
      const QListWidgetItem* line = ListBox1->currentItem();
      const QListWidgetItem* file = ListBox2->currentItem();
      example = line == nullptr ? std::string(commands::SolidLiquidNotLoadedText)
                                : commands::SolidLiquidExample(platform::ToWindows1252(line->text()),
                                                               file != nullptr ? platform::ToWindows1252(file->text()) : std::string());
      break;
    }
    default: break;
  }
  Example->setText(Text(example));
}

QString TFuncInfoDlg::ExampleText() const { return Example->text(); }

void TFuncInfoDlg::PasteClick() {
  // Taken from the field, so changes the user typed into the example are pasted too.
  const QString text = Example->text();
  Example->selectAll();
  QApplication::clipboard()->setText(text);
  if (paste_) paste_(text);
  accept();
}

void TFuncInfoDlg::HelpBtnClick() {
  switch (category_) {
    case 1: {
      // the page of the built-in functions, at the chosen one
      QString page = QStringLiteral("functions.html");
      const int n = ChosenNumber(ListBox1);
      // Numbers start at 1 and index the table directly. A function named sin gives
      // functions.html#SIN; a number outside the table opens the page without an anchor.
      if (n >= 1 && static_cast<std::size_t>(n) < FunctionTable.size())
        page += QStringLiteral("#") + Text(FunctionTable[static_cast<std::size_t>(n)].Name).toUpper();
      HelpWindowOf(*this).ShowTopic(page);
      break;
    }
    case 2: {
      // the page of the property functions, at the chosen one
      QString page = QStringLiteral("property_functions.html");
      const int n = ChosenNumber(ListBox1);
      // Here the count itself is a valid number, so the upper bound is inclusive.
      if (n >= 1 && n <= PropertyFunctionCount)
        page += QStringLiteral("#") + Text(PropertyFunctionTable[static_cast<std::size_t>(n)].Name).toUpper();
      HelpWindowOf(*this).ShowTopic(page);
      break;
    }
    case 3: ShowHelpTarget(this, commands::LibraryHelpOf(ChosenTreeNumber(), libraryHelpFiles_), Example->text()); break;
    case 4: ShowHelpTarget(this, commands::ExternalHelpOf(ChosenTreeNumber()), Example->text()); break;
    case 5: ShowLibraryHelp(this, SolidLiquidFolder() + "/SOLID-LIQUID_PROPS.HLP"); break;
    default: break;
  }
}

void TFuncInfoDlg::ViewClick() {
  if (routineFile_.empty()) return;
  std::string find = platform::ToWindows1252(Example->text());
  // A call example loses its first five characters: "CALL Mix(a:b)" is searched as "Mix(a:b)", the
  // form to be found in the routine's header.
  if (find.find("CALL ") != std::string::npos) find.erase(0, std::min<std::size_t>(find.size(), 5));
  ShowListing(this, routineFile_, routineFile_, find);
}

void TFuncInfoDlg::AutoLoadBtnClick() {
  printing::TPrintSelectDlg chooser(this, printing::TPrintSelectDlg::ModeLibraries);
  chooser.setObjectName(QStringLiteral("PrintSelectDlg"));
  // Goes on only when the list was both accepted and saved; otherwise the loaded libraries stay as
  // they are.
  if (RunModal(chooser) != QDialog::Accepted || !chooser.LibrariesSaved) return;
  auto* frame = qobject_cast<TQOR_D*>(parentWidget());
  TTextbookMenus* textbook = frame != nullptr ? TextbookMenusOf(*frame) : nullptr;
  // Without a main window or its textbook menus the hooks stay empty functions, and the list is
  // applied without them.
  commands::TTextbookHooks hooks;
  if (textbook != nullptr) {
    hooks.Current = [textbook] { return textbook->TextBookFile(); };
    hooks.Remove = [textbook] { textbook->Unload(); };
    hooks.Load = [textbook](const std::string& file) { return textbook->Load(file); };
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const commands::TLibraryManagerOutcome outcome = commands::ApplyLibraryManager(hooks);
  // The normal cursor is back before the message boxes below wait for the user.
  QApplication::restoreOverrideCursor();
  for (const std::string& failure : outcome.Failed) ShowMessageBox(failure, MsgError, true);
  if (!outcome.AtNextStart.empty()) {
    std::string text = "Libraries of several routines are loaded or unloaded when the program starts again:";
    for (const std::string& file : outcome.AtNextStart) text += "\n" + file;
    ShowMessageBox(text, MsgInfo, false);
  }
  if (frame != nullptr) {
    TEquationForm& equations = *frame->Equations();
    equations.Show();
    equations.Memo()->viewport()->update();
  }
  // the categories follow what is loaded now; the library category is shown anew (with Auto Load)
  Radio[3]->setEnabled(commands::LibraryCategoryAvailable());
  Radio[4]->setEnabled(commands::ExternalRoutinesAvailable());
  // The tree may already be on screen, so 0 is needed for ShowCategory(3) to rebuild it.
  // ShowCategory does not ask whether the button is enabled; with no libraries left the tree is
  // empty and the example field says so.
  category_ = 0;
  Radio[3]->setChecked(true);
  ShowCategory(3);
}

void TFuncInfoDlg::ListSolidLiquidFiles() {
  const QListWidgetItem* line = ListBox1->currentItem();
  // Keeps the earlier blocking state, since ShowCategory calls this with signals already blocked
  // and must find them so afterwards.
  const bool blocked = ListBox2->blockSignals(true);
  FillList(ListBox2, line != nullptr ? commands::SolidLiquidFiles(platform::ToWindows1252(line->text()))
                                     : std::vector<TInfoLine>{});
  ChooseLine(ListBox2, solidFileIndex_);
  // Stores what was really chosen: with 3 remembered and only files 1 and 2 listed, the first line
  // is taken and 1 is remembered. An empty list leaves the old number.
  if (const int n = ChosenNumber(ListBox2); n != 0) solidFileIndex_ = n;
  ListBox2->blockSignals(blocked);
}

void TFuncInfoDlg::FluidInfoClick() {
  if (category_ == 5) {
    HelpBtnClick();
    return;
  }
  const int row = ChosenNumber(ListBox2);
  if (category_ != 2 || row < 1 || row > SubstanceCount) return;
  const int help = SubstanceTable[static_cast<std::size_t>(row)].HelpContext;
  // A negative value selects a text file by its size: -3 gives entry 3, which is
  // FluidInfoFiles[2]. An entry past the end shows nothing; zero and positive values lead to the
  // substance's page.
  if (help < 0) {
    const std::size_t entry = static_cast<std::size_t>(-help);
    if (entry >= 1 && entry <= FluidInfoFiles.size()) ShowListingBox(FluidInfoFiles[entry - 1], MsgInfo, false);
    return;
  }
  // the substance's own page, written from the program's substance data
  HelpWindowOf(*this).ShowTopic(FluidPageName(row));
}

void ShowFunctionInfo(QWidget* frame, std::function<void(const QString&)> paste) {
  // paste is taken only when the dialog is made; later calls reuse the dialog with the function it
  // already holds.
  if (dialog == nullptr) dialog = new TFuncInfoDlg(frame, std::move(paste));
  dialog->Activate();
  RunModal(*dialog);
}

// Null before the first ShowFunctionInfo and again once the frame has deleted the dialog.
TFuncInfoDlg* FunctionInfoDialog() { return dialog; }

}  // namespace qor::shell
