/*
 * Edits the diagram's items through dialogs: alignment, hot areas, the Calculate button, lists of
 * allowed strings, and text items. The small dialogs hold the entries in their controls until the
 * user confirms. TDiagTextDlg instead works on an item in the diagram's own list: it copies the
 * list at opening, changes some fields live, lets Commit write the rest for OK and Apply, and puts
 * the copy back in reject. The edited item is known by its index edited_, which has to follow
 * insertions, moves and removals in that list.
 */
#include "diagram/diagram_item_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "diagram/diagram_editing.h"
#include "diagram/diagram_rich_text.h"
#include "diagram/diagram_symbol_palette.h"
#include "platform/text_codec.h"
#include "window_kit/modal_dialog.h"

namespace qor::diagram {

namespace {

QString Q(const std::string& s) { return platform::FromWindows1252(s); }
std::string S(const QString& s) { return platform::ToWindows1252(s); }

// The colour number has red in its lowest byte, then green, then blue: 0x0000FF is red and
// 0xFF0000 is blue. ColorRef packs in the same order, so the two undo each other.
QColor ColorOf(std::uint32_t c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }
std::uint32_t ColorRef(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) | (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The patch of a colour button is a picture of the colour itself: the button's own background is drawn
// by the style, which tints it when the button has the focus or the mouse.
void PaintSwatch(QPushButton* b, std::uint32_t c) {
  const QSize size(36, 14);
  QPixmap patch(size);
  patch.fill(ColorOf(c));
  QPainter painter(&patch);
  painter.setPen(QColor(96, 96, 96));
  // drawRect with a one-pixel pen covers one pixel more than the size it is given, so 35 by 13
  // keeps the right and bottom lines inside the 36 by 14 patch.
  painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  painter.end();
  b->setIconSize(size);
  b->setIcon(QIcon(patch));
  b->setToolTip(ColorOf(c).name());
}

QPushButton* AddButton(QDialogButtonBox* box, const QString& text, const char* name, QDialogButtonBox::ButtonRole role) {
  QPushButton* b = box->addButton(text, role);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Blanks around the number are allowed, and so is a sign. On failure value becomes 0, so callers
// go by the result and not by the number.
bool ParseWhole(const QString& text, std::int32_t& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok;
}

// Gives null while there is no main program, so callers test the result and not MainModule.
TVariableInfo* VariableNo(std::int32_t k) { return MainModule != nullptr ? MainModule->Variable(k) : nullptr; }

}  // namespace

// OK and Delete only run the functions given, so these must close the dialog themselves; Cancel
// goes straight to reject. The box's accepted signal is left unconnected, which lets the OK
// function refuse and keep the dialog open.
std::pair<QPushButton*, QPushButton*> AddOkCancelDeleteRow(QDialog& dialog, QBoxLayout& layout,
                                                           const std::function<void()>& ok,
                                                           const std::function<void()>& del) {
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* okButton = AddButton(buttons, QStringLiteral("OK"), "OKBtn", QDialogButtonBox::AcceptRole);
  AddButton(buttons, QStringLiteral("Cancel"), "CancelBtn", QDialogButtonBox::RejectRole);
  QPushButton* deleteButton = AddButton(buttons, QStringLiteral("Delete"), "DeleteBtn", QDialogButtonBox::DestructiveRole);
  QObject::connect(okButton, &QPushButton::clicked, &dialog, ok);
  QObject::connect(deleteButton, &QPushButton::clicked, &dialog, del);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout.addWidget(buttons);
  return {okButton, deleteButton};
}

// ---- Alignment ----

TAllignDlg::TAllignDlg(std::int32_t selectedCount, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AllignDlg"));
  setWindowTitle(QStringLiteral("Alignment"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  // Fills the member given by reference. The button ids 0 to 4 are the alignment modes and follow
  // the order of the captions.
  const auto group = [this, row](const QString& title, const char* const* captions, const char* prefix, QButtonGroup*& buttons) {
    auto* box = new QGroupBox(title, this);
    auto* column = new QVBoxLayout(box);
    buttons = new QButtonGroup(this);
    for (int k = 0; k < 5; ++k) {
      auto* b = new QRadioButton(QString::fromLatin1(captions[k]), box);
      b->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(k));
      buttons->addButton(b, k);
      column->addWidget(b);
    }
    row->addWidget(box);
  };
  static const char* const across[] = {"No change", "Left sides", "Right sides", "Centers", "Space Equally"};
  static const char* const down[] = {"No change", "Tops", "Bottoms", "Centers", "Space Equally"};
  group(QStringLiteral("Horizontal"), across, "Horizontal", horizontal_);
  group(QStringLiteral("Vertical"), down, "Vertical", vertical_);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = AddButton(buttons, QStringLiteral("OK"), "OKBtn", QDialogButtonBox::AcceptRole);
  AddButton(buttons, QStringLiteral("Cancel"), "CancelBtn", QDialogButtonBox::RejectRole);
  connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Both modes are cleared at opening, so a cancelled dialog leaves no change in either direction.
  AlignHorizontalMode = 0;
  AlignVerticalMode = 0;
  Horizontal(0)->setChecked(true);
  Vertical(0)->setChecked(true);
  // Equal spacing needs something between two outer items, so it is offered from three selected
  // items on.
  Horizontal(4)->setEnabled(selectedCount > 2);
  Vertical(4)->setEnabled(selectedCount > 2);
}

QRadioButton* TAllignDlg::Horizontal(int mode) const { return static_cast<QRadioButton*>(horizontal_->button(mode)); }
QRadioButton* TAllignDlg::Vertical(int mode) const { return static_cast<QRadioButton*>(vertical_->button(mode)); }

void TAllignDlg::OKBtnClick() {
  AlignHorizontalMode = std::max(0, horizontal_->checkedId());
  AlignVerticalMode = std::max(0, vertical_->checkedId());
  accept();
}

// ---- Modify Hot Area Information ----

TModifyHotAreaDlg::TModifyHotAreaDlg(TDiagram& d, std::int32_t n, QWidget* parent) : QDialog(parent), d_(d), n_(n) {
  setObjectName(QStringLiteral("ModifyHotAreaDlg"));
  setWindowTitle(QStringLiteral("Modify Hot Area Information"));
  // n counts hot areas from 1, as the levels do, with 0 for the main window; at throws on a number
  // outside the list.
  const THotAreaInfo& h = d.HotAreas.at(static_cast<std::size_t>(n - 1));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  name_ = new QLineEdit(Q(h.Name), this);
  name_->setObjectName(QStringLiteral("NameBox"));
  name_->setMaxLength(255);
  form->addRow(QStringLiteral("Name:"), name_);
  from_ = new QComboBox(this);
  from_->setObjectName(QStringLiteral("AccessedFromBox"));
  from_->addItem(QStringLiteral("Main Diagram Window"));
  // levels_ runs parallel to the rows of the box, because the area's own row is left out and rows
  // and numbers drift apart. For area 2 of 3 it holds 0, 1, 3, so an owner of 3 is row 2.
  levels_.push_back(0);
  for (std::size_t k = 0; k < d.HotAreas.size(); ++k) {
    if (static_cast<std::int32_t>(k) + 1 == n) continue;
    from_->addItem(Q(d.HotAreas[k].Name));
    levels_.push_back(static_cast<std::int32_t>(k) + 1);
  }
  const auto at = std::find(levels_.begin(), levels_.end(), h.OwnerLevel);
  // An owner that is not in the list shows as the main window.
  from_->setCurrentIndex(at != levels_.end() ? static_cast<int>(at - levels_.begin()) : 0);
  form->addRow(QStringLiteral("Accessed from:"), from_);
  enabled_ = new QCheckBox(QStringLiteral("Enabled"), this);
  enabled_->setObjectName(QStringLiteral("EnabledRB"));
  enabled_->setChecked(h.Enabled);
  form->addRow(enabled_);
  layout->addLayout(form);
  auto* position = new QGroupBox(QStringLiteral("Position"), this);
  auto* grid = new QFormLayout(position);
  const auto field = [this, grid](const QString& caption, const char* name, std::int32_t value) {
    auto* e = new QLineEdit(QString::number(value), this);
    e->setObjectName(QString::fromLatin1(name));
    grid->addRow(caption, e);
    return e;
  };
  left_ = field(QStringLiteral("Left"), "LeftBox", h.Area.Left);
  top_ = field(QStringLiteral("Top"), "TopBox", h.Area.Top);
  width_ = field(QStringLiteral("Width"), "WidthBox", h.Area.Right - h.Area.Left);
  height_ = field(QStringLiteral("Height"), "HeightBox", h.Area.Bottom - h.Area.Top);
  layout->addWidget(position);
  AddOkCancelDeleteRow(*this, *layout, [this] { OKBtnClick(); }, [this] { DeleteBtnClick(); });
  enabled_->setFocus();
}

void TModifyHotAreaDlg::OKBtnClick() {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  // The four boxes are all read before anything is written, so a bad entry leaves the hot area
  // untouched and the caret goes to the first box at fault.
  for (auto [box, value] : {std::pair{left_, &left}, {top_, &top}, {width_, &width}, {height_, &height}}) {
    if (!ParseWhole(box->text(), *value)) {
      // Position fields take whole numbers only.
      RateLimitedBeep();
      box->setFocus();
      box->selectAll();
      return;
    }
  }
  THotAreaInfo& h = d_.HotAreas.at(static_cast<std::size_t>(n_ - 1));
  h.Enabled = enabled_->isChecked();
  h.Name = S(name_->text()).substr(0, 255);
  // The boxes hold left and width but the area stores edges: left 10 and width 100 give a right
  // edge of 110.
  h.Area = TIntRect{left, top, left + width, top + height};
  const std::int32_t level = levels_.at(static_cast<std::size_t>(std::max(0, from_->currentIndex())));
  if (level != h.OwnerLevel) h.OwnerLevel = level;
  ProblemUnchanged = false;
  accept();
}

void TModifyHotAreaDlg::DeleteBtnClick() {
  DeleteHotAreaTree(d_, n_);
  // Delete closes with accept like OK, so this flag tells the two apart.
  deleted_ = true;
  ProblemUnchanged = false;
  accept();
}

// ---- Calculate Button Characteristics ----

TCalcButtonDlg::TCalcButtonDlg(TDiagramWindowState& window, const std::vector<std::string>& tables, QWidget* parent)
    : QDialog(parent), w_(window) {
  // Raised here and lowered in the destructor, so the flag covers the dialog's whole life,
  // whichever way it closes.
  EditDialogOpen = true;
  setObjectName(QStringLiteral("CalcButtonDlg"));
  setWindowTitle(QStringLiteral("Calculate Button Characteristics"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  caption_ = new QLineEdit(Q(window.Calculate.Caption), this);
  caption_->setObjectName(QStringLiteral("Edit1"));
  caption_->setMaxLength(255);
  form->addRow(QStringLiteral("Caption"), caption_);
  layout->addLayout(form);
  bitmap_ = new QCheckBox(QStringLiteral("Show bitmap"), this);
  bitmap_->setObjectName(QStringLiteral("ShowBitmapB"));
  bitmap_->setChecked(!window.Calculate.NoPicture);
  layout->addWidget(bitmap_);
  auto* actions = new QGroupBox(QStringLiteral("Action"), this);
  auto* column = new QVBoxLayout(actions);
  action_ = new QButtonGroup(this);
  static const char* const captions[] = {"Solve", "Solve Table", "Min/Max", "Min/Max Table"};
  // The ids 0 to 3 are compared with the command constants and stored as CalcCommand, so the order
  // of the captions matters.
  for (int k = 0; k < 4; ++k) {
    auto* b = new QRadioButton(QString::fromLatin1(captions[k]), actions);
    b->setObjectName(QStringLiteral("RadioButton%1").arg(k + 1));
    action_->addButton(b, k);
    column->addWidget(b);
  }
  tables_ = new QComboBox(actions);
  tables_->setObjectName(QStringLiteral("TableIDBox"));
  column->addWidget(tables_);
  layout->addWidget(actions);
  skip_ = new QCheckBox(QStringLiteral("Skip confirmations"), this);
  skip_->setObjectName(QStringLiteral("SkipConfirmsCB"));
  skip_->setChecked(window.CalcSkipConfirm);
  layout->addWidget(skip_);
  AddOkCancelDeleteRow(*this, *layout, [this] { OKBtnClick(); }, [this] { DeleteBtnClick(); });
  // The table list: all tables, then each table's caption; or no table at all.
  if (tables.empty()) {
    tables_->addItem(QStringLiteral("No Parametric Table"));
  } else {
    tables_->addItem(QStringLiteral("All Parametric Tables"));
    for (const std::string& t : tables) tables_->addItem(Q(t));
  }
  // With one table the list has two rows that come to the same choice, and with none a single row;
  // there is something to choose from two tables on.
  tables_->setEnabled(tables_->count() > 2);
  const int action = std::clamp<int>(window.CalcCommand, 0, 3);
  action_->button(action)->setChecked(true);
  const int choice = window.CalcTableNumber;
  // Row 0 stands for all tables and row k for table k, so CalcTableNumber is the row itself; a
  // number past the present tables falls back to 0.
  tables_->setCurrentIndex(choice >= 0 && choice < tables_->count() ? choice : 0);
  // idClicked reports clicks only, not the setChecked above, so the first state of the table list
  // is set by hand.
  ShowTableList(action);
  connect(action_, &QButtonGroup::idClicked, this, [this](int id) { ShowTableList(id); });
}

TCalcButtonDlg::~TCalcButtonDlg() { EditDialogOpen = false; }

void TCalcButtonDlg::ShowTableList(int action) { tables_->setVisible(action == CalcSolveTable || action == CalcMinMaxTable); }

void TCalcButtonDlg::OKBtnClick() {
  w_.Calculate.Caption = S(caption_->text()).substr(0, 255);
  w_.Calculate.NoPicture = !bitmap_->isChecked();
  w_.CalcSkipConfirm = skip_->isChecked();
  w_.CalcTableNumber = static_cast<std::int16_t>(std::max(0, tables_->currentIndex()));
  w_.CalcCommand = static_cast<std::int16_t>(std::max(0, action_->checkedId()));
  ProblemUnchanged = false;
  accept();
}

void TCalcButtonDlg::DeleteBtnClick() {
  // The button belongs to the window's record, so it is hidden and given a plain caption, command
  // and picture setting instead of being removed. done(Deleted) reports the deletion to the caller
  // through the dialog's result.
  w_.Calculate.Caption = "Calculate";
  w_.CalcCommand = CalcSolve;
  w_.Calculate.NoPicture = true;
  w_.Calculate.Hidden = true;
  ProblemUnchanged = false;
  done(Deleted);
}

// ---- Enter allowable strings ----

TGetDiagramStrings::TGetDiagramStrings(const std::string& variableName, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("GetDiagramStrings"));
  // The fixed words take 28 characters, so at most 30 of the variable's name show in the title.
  setWindowTitle(Q(("Enter allowable strings for " + variableName).substr(0, 58)));
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  layout->addWidget(memo_);
  fromFile_ = new QCheckBox(QStringLiteral("Read strings from file:"), this);
  fromFile_->setObjectName(QStringLiteral("CB1"));
  layout->addWidget(fromFile_);
  fileName_ = new QLineEdit(this);
  fileName_->setObjectName(QStringLiteral("FileNameBox"));
  fileName_->setEnabled(false);
  auto* row = new QHBoxLayout;
  row->addWidget(fileName_);
  auto* browse = new QPushButton(QStringLiteral("Browse"), this);
  browse->setObjectName(QStringLiteral("BrowseBtn"));
  row->addWidget(browse);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(fromFile_, &QCheckBox::toggled, this, [this](bool on) { SetFromFile(on); });
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), fileName_->text().isEmpty() ? QString::fromLocal8Bit(DialogStartFolder()) : fileName_->text());
    if (path.isEmpty()) return;
    RememberDialogChoice(path.toLocal8Bit().toStdString());
    // The name goes in before the box is checked, because checking it runs SetFromFile, which
    // reads the name. When the box was checked already nothing is toggled, so the file is loaded
    // here too.
    fileName_->setText(path);
    fromFile_->setChecked(true);
    LoadFile(S(path));
  });
}

bool TGetDiagramStrings::LoadFile(const std::string& path) {
  // Binary reading and the removal of a final carriage return give the same lines for files with
  // either kind of line end. When the file cannot be opened the memo keeps its text.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line, all;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    all += line + "\n";
  }
  memo_->setPlainText(Q(all));
  return true;
}

void TGetDiagramStrings::SetFromFile(bool on) {
  // When the box differs, setting it calls this method again through toggled; the inner call finds
  // the two equal and does the work, and the outer one then repeats it with the same result. This
  // lets a caller use the method without touching the box first.
  if (fromFile_->isChecked() != on) fromFile_->setChecked(on);
  fileName_->setEnabled(on);
  memo_->setReadOnly(on);
  QPalette pal = memo_->palette();
  pal.setColor(QPalette::Text, on ? Qt::gray : Qt::black);
  memo_->setPalette(pal);
  if (on) {
    // Cleared before loading, so a missing file leaves an empty list and not the strings typed
    // before. Switching back off keeps the file's strings as editable text.
    memo_->clear();
    const std::string path = S(fileName_->text());
    if (!path.empty() && std::filesystem::exists(path)) LoadFile(path);
  }
}

// ---- Add/Modify Diagram Text Item ----

std::int32_t NewDiagramText(TDiagram& d, std::int32_t level, const std::string& text, std::uint8_t kind) {
  // Starts from a copy of a neighbour, so that font, colours and frame carry over: the last item
  // of the same kind on this level if there is one, else the last in the list, else the defaults.
  // The result is the index in d.TextItems. The insertion may move the vector, so references to
  // items taken before the call are void.
  TDiagramItem item;
  const TDiagramItem* last = d.TextItems.empty() ? nullptr : &d.TextItems.back();
  const TDiagramItem* sameKind = nullptr;
  for (const TDiagramItem& i : d.TextItems)
    if (i.Kind == kind && i.Level == level) sameKind = &i;
  if (sameKind != nullptr && last != nullptr) {
    item = *sameKind;
    item.Bounds.Left = last->Bounds.Left;
    // Two font sizes below the last item: Top 100 with size 12 gives 124.
    item.Bounds.Top = static_cast<std::int16_t>(last->Bounds.Top + 2 * sameKind->FontSize);
  } else if (last != nullptr) {
    item = *last;
    if (last->Level == level) {
      item.Bounds.Top = static_cast<std::int16_t>(last->Bounds.Top + 2 * last->FontSize);
    } else {
      // The last item belongs to another window, so its place means nothing here and a fixed one
      // is used.
      item.Bounds.Left = 25;
      item.Bounds.Top = 50;
    }
  }
  // The copied extent belonged to another text; this mark stands for an extent not measured yet.
  item.Bounds.Right = UnmeasuredEdge;
  item.Bounds.Bottom = UnmeasuredEdge;
  item.SavedBounds = item.Bounds;
  item.Text = text;
  item.Kind = kind;
  // The links to the neighbour's variable, string file and drop-down list are cut, so the two
  // items do not share them.
  item.VarIndex = 0;
  item.EntryFileIndex = 0;
  item.Reserved63 = 0;
  item.Level = static_cast<std::int16_t>(level);
  item.HasDropDown = false;
  item.DropDown = TDropDownList{};
  item.FormatEntries = 0;
  // Stays hidden until Commit clears this, or the dialog's destructor does for the whole level.
  item.Hidden = 1;
  item.Selected = 0;
  d.TextItems.push_back(std::move(item));
  ProblemUnchanged = false;
  return static_cast<std::int32_t>(d.TextItems.size()) - 1;
}

std::string ConvertTextSuffixes(std::string text, bool& remeasure) {
  remeasure = false;
  static const struct {
    const char* Suffix;
    const char* Markup;
    bool Remeasure;
  } suffixes[] = {{"_DOT", "\\.", false}, {"|STAR", "*", false}, {"|PLUS", "+", false}, {"_BAR", "\\_", true}, {"_HAT", "\\^", true}};
  for (const auto& s : suffixes) {
    // Searched in an upper-case copy made anew for each suffix, since a replacement shifts the
    // positions. The match may stand anywhere, and only the first of each suffix is replaced:
    // t_dot|star ends as t\.* without remeasuring, while x_bar sets remeasure.
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t at = upper.find(s.Suffix);
    if (at == std::string::npos) continue;
    text.replace(at, std::strlen(s.Suffix), s.Markup);
    remeasure = remeasure || s.Remeasure;
  }
  return text;
}

TDiagTextDlg::TDiagTextDlg(TDiagram& d, TEditState& s, std::int32_t itemIndex, QWidget* parent) : QDialog(parent), d_(d), s_(s) {
  EditDialogOpen = true;
  setObjectName(QStringLiteral("DiagTextDlg"));
  // Copied before NewDiagramText can add an item, so putting it back also removes the new item and
  // those applied since.
  backup_ = d.TextItems;
  auto* layout = new QVBoxLayout(this);
  // Type.
  auto* typeBox = new QGroupBox(QStringLiteral("Type"), this);
  typeBox->setObjectName(QStringLiteral("TypeBox"));
  auto* typeRow = new QHBoxLayout(typeBox);
  TextRB = new QRadioButton(QStringLiteral("Text"), typeBox);
  TextRB->setObjectName(QStringLiteral("TextRB"));
  auto* formatted = new QRadioButton(QStringLiteral("Formatted text"), typeBox);
  formatted->setObjectName(QStringLiteral("FormattedTextRB"));
  InputRB = new QRadioButton(QStringLiteral("Input variable"), typeBox);
  InputRB->setObjectName(QStringLiteral("InputRB"));
  OutputRB = new QRadioButton(QStringLiteral("Output variable"), typeBox);
  OutputRB->setObjectName(QStringLiteral("OutputRB"));
  for (QRadioButton* b : {TextRB, formatted, InputRB, OutputRB}) typeRow->addWidget(b);
  layout->addWidget(typeBox);
  // Options.
  auto* options = new QHBoxLayout;
  ShowVarNameB = new QCheckBox(QStringLiteral("Include variable name"), this);
  ShowVarNameB->setObjectName(QStringLiteral("ShowVarNameB"));
  ShowUnitsB = new QCheckBox(QStringLiteral("Include units"), this);
  ShowUnitsB->setObjectName(QStringLiteral("ShowUnitsB"));
  DrawSubsB = new QCheckBox(QStringLiteral("Format display"), this);
  DrawSubsB->setObjectName(QStringLiteral("DrawSubsB"));
  EditButton = new QPushButton(QStringLiteral("Edit"), this);
  EditButton->setObjectName(QStringLiteral("EditButton"));
  auto* tabLabel = new QLabel(QStringLiteral("Tab order"), this);
  tabLabel->setObjectName(QStringLiteral("TabLabel"));
  TabEdit = new QSpinBox(this);
  TabEdit->setObjectName(QStringLiteral("TabEdit"));
  TabEdit->setRange(1, 999);
  TabEdit->setValue(999);
  for (QWidget* w : std::initializer_list<QWidget*>{ShowVarNameB, ShowUnitsB, DrawSubsB, EditButton, tabLabel, TabEdit}) options->addWidget(w);
  layout->addLayout(options);
  // Text.
  auto* textRow = new QHBoxLayout;
  auto* textLabel = new QLabel(QStringLiteral("Text"), this);
  textLabel->setObjectName(QStringLiteral("textL"));
  TextEdit = new QLineEdit(QStringLiteral("New Text"), this);
  TextEdit->setObjectName(QStringLiteral("TextEdit"));
  TextEdit->setMaxLength(255);
  textRow->addWidget(textLabel);
  textRow->addWidget(TextEdit);
  layout->addLayout(textRow);
  // The text markup buttons and the symbol palettes. They take no focus, so that the text box keeps its
  // selection and caret while they are used.
  TextFormatBox = new QWidget(this);
  TextFormatBox->setObjectName(QStringLiteral("TextFormatBox"));
  auto* formatRow = new QHBoxLayout(TextFormatBox);
  formatRow->setContentsMargins(0, 0, 0, 0);
  const auto formatButton = [this, formatRow](const QString& caption, const char* name, const QString& hint) {
    auto* b = new QPushButton(caption, TextFormatBox);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    formatRow->addWidget(b);
    return b;
  };
  SubscriptB = formatButton(QStringLiteral("X\u2082"), "SubscriptB", QStringLiteral("subscript"));
  SuperscriptB = formatButton(QStringLiteral("X\u00B2"), "SuperscriptB", QStringLiteral("superscript"));
  Symbol1B = formatButton(QString::fromUtf8("\u03B1 \u03B2 \u03B3"), "Symbol1B", QStringLiteral("lowercase Greek letters"));
  Symbol2B = formatButton(QString::fromUtf8("\u0391 \u0392 \u0393"), "Symbol2B", QStringLiteral("uppercase Greek letters"));
  // The infinity sign, the partial sign and the left-right arrow (Symbol characters 165, 182 and 171).
  Symbol3B = formatButton(PaletteCellText(3, 2) + QLatin1Char(' ') + PaletteCellText(3, 8) + QLatin1Char(' ') + PaletteCellText(3, 13),
                          "Symbol3B", QStringLiteral("useful symbols"));
  formatRow->addStretch(1);
  layout->addWidget(TextFormatBox);
  // The palette lies over the dialog below the buttons while it is shown (the dialog keeps its layout).
  Panel1 = new TSymbolPalette(this);
  Panel1->OnInsert = [this](const std::string& text) { InsertIntoText(text); };
  connect(SubscriptB, &QPushButton::clicked, this, [this] { SubscriptClick(); });
  connect(SuperscriptB, &QPushButton::clicked, this, [this] { SuperscriptClick(); });
  int palette = 1;
  for (QPushButton* b : {Symbol1B, Symbol2B, Symbol3B}) {
    // pressed, not clicked: the palette opens while the mouse button is down, so one drag can
    // choose a cell. palette is captured by value because it goes on counting.
    connect(b, &QPushButton::pressed, this, [this, palette] { ShowPalette(palette); });
    // A release over the palette after pressing its button chooses the cell there.
    b->installEventFilter(this);
    ++palette;
  }
  // Variables.
  auto* listBox = new QGroupBox(QStringLiteral("Select input variable"), this);
  listBox->setObjectName(QStringLiteral("ListGroup"));
  auto* listColumn = new QVBoxLayout(listBox);
  ListBox1 = new QListWidget(listBox);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  HideArrayVarsCB = new QCheckBox(QStringLiteral("Hide array variables"), listBox);
  HideArrayVarsCB->setObjectName(QStringLiteral("HideArrayVarsCB"));
  listColumn->addWidget(ListBox1);
  listColumn->addWidget(HideArrayVarsCB);
  layout->addWidget(listBox);
  // Formatted text.
  aRichEdit = new QTextEdit(this);
  aRichEdit->setObjectName(QStringLiteral("aRichEdit"));
  aRichEdit->setAcceptRichText(true);
  aRichEdit->setLineWrapMode(QTextEdit::WidgetWidth);
  aRichEdit->setPlainText(QStringLiteral(
      "Enter text here or paste it from another application.\n\nOnce the text is in the diagram, a right "
      "click on it in edit mode offers formatting commands, such as font, size, color, style, and inserting QOR\n"
      "variables."));
  aRichEdit->hide();
  layout->addWidget(aRichEdit);
  // Font group.
  auto* fontBox = new QGroupBox(this);
  fontBox->setObjectName(QStringLiteral("FontGroup"));
  auto* grid = new QGridLayout(fontBox);
  SFontBox = new QComboBox(fontBox);
  SFontBox->setObjectName(QStringLiteral("SFontBox"));
  for (const char* f : {"Default", "Arial", "Times New Roman", "Courier New", "Symbol", "Century SchoolBk", "Bookman Old Style", "MS Sans Serif"})
    SFontBox->addItem(QString::fromLatin1(f));
  SizeV = new QLineEdit(QStringLiteral("10"), fontBox);
  SizeV->setObjectName(QStringLiteral("SizeV"));
  TextColorBox = new QPushButton(fontBox);
  TextColorBox->setObjectName(QStringLiteral("TextColorBox"));
  FillColorBox = new QPushButton(fontBox);
  FillColorBox->setObjectName(QStringLiteral("FillColorBox"));
  OpaqueBox = new QCheckBox(QStringLiteral("Background"), fontBox);
  OpaqueBox->setObjectName(QStringLiteral("OpaqueBox"));
  FrameBox = new QCheckBox(QStringLiteral("Frame text"), fontBox);
  FrameBox->setObjectName(QStringLiteral("FrameBox"));
  HorizontalB = new QRadioButton(QStringLiteral("Horizontal"), fontBox);
  HorizontalB->setObjectName(QStringLiteral("HorizontalB"));
  VerticalB = new QRadioButton(QStringLiteral("Vertical"), fontBox);
  VerticalB->setObjectName(QStringLiteral("VerticalB"));
  BoldBox = new QCheckBox(QStringLiteral("Bold"), fontBox);
  BoldBox->setObjectName(QStringLiteral("BoldBox"));
  ItalicBox = new QCheckBox(QStringLiteral("Italic"), fontBox);
  ItalicBox->setObjectName(QStringLiteral("ItalicBox"));
  UnderlineBox = new QCheckBox(QStringLiteral("Underline"), fontBox);
  UnderlineBox->setObjectName(QStringLiteral("UnderlineBox"));
  LeftEdit = new QSpinBox(fontBox);
  LeftEdit->setObjectName(QStringLiteral("LeftEdit"));
  TopEdit = new QSpinBox(fontBox);
  TopEdit->setObjectName(QStringLiteral("TopEdit"));
  auto* positionBox = new QWidget(fontBox);
  positionBox->setObjectName(QStringLiteral("PositionBox"));
  auto* positionRow = new QHBoxLayout(positionBox);
  positionRow->setContentsMargins(0, 0, 0, 0);
  positionRow->addWidget(new QLabel(QStringLiteral("Left"), positionBox));
  positionRow->addWidget(LeftEdit);
  positionRow->addWidget(new QLabel(QStringLiteral("Top"), positionBox));
  positionRow->addWidget(TopEdit);
  grid->addWidget(new QLabel(QStringLiteral("Font"), fontBox), 0, 0);
  grid->addWidget(SFontBox, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Size"), fontBox), 0, 2);
  grid->addWidget(SizeV, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("Color"), fontBox), 1, 0);
  grid->addWidget(TextColorBox, 1, 1);
  grid->addWidget(OpaqueBox, 1, 2);
  grid->addWidget(FillColorBox, 1, 3);
  grid->addWidget(FrameBox, 2, 0);
  grid->addWidget(HorizontalB, 2, 1);
  grid->addWidget(VerticalB, 2, 2);
  grid->addWidget(BoldBox, 3, 0);
  grid->addWidget(ItalicBox, 3, 1);
  grid->addWidget(UnderlineBox, 3, 2);
  grid->addWidget(positionBox, 4, 0, 1, 4);
  layout->addWidget(fontBox);
  auto* buttons = new QDialogButtonBox(this);
  OKBtn = AddButton(buttons, QStringLiteral("OK"), "OKBtn", QDialogButtonBox::AcceptRole);
  CancelBtn = AddButton(buttons, QStringLiteral("Cancel"), "CancelBtn", QDialogButtonBox::RejectRole);
  DeleteBtn = AddButton(buttons, QStringLiteral("Delete"), "DeleteBtn", QDialogButtonBox::DestructiveRole);
  ApplyBtn = AddButton(buttons, QStringLiteral("Apply"), "ApplyBtn", QDialogButtonBox::ApplyRole);
  layout->addWidget(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });

  // Activation.
  HideArrayVarsCB->setChecked(false);
  const std::int32_t selected = SelectedItemCount(d, s.Level);
  // Two or more selected items switch to changing them together; itemIndex is then ignored.
  multi_ = selected >= 2;
  if (!multi_) {
    FillList();
    // An index outside the list, such as -1, means a new item. It joins the diagram at once, so
    // the rest of the dialog works on a real list entry in either case.
    if (itemIndex >= 0 && itemIndex < static_cast<std::int32_t>(d.TextItems.size())) {
      edited_ = itemIndex;
      setWindowTitle(QStringLiteral("Modify Diagram Text Item"));
      atOpening_ = d.TextItems[static_cast<std::size_t>(itemIndex)];
      ApplyBtn->hide();
      DeleteBtn->show();
    } else {
      newItem_ = true;
      edited_ = NewDiagramText(d, s.Level, "new text", DiagramText);
      atOpening_ = d.TextItems[static_cast<std::size_t>(edited_)];
      setWindowTitle(QStringLiteral("Add Diagram Text Item"));
      DeleteBtn->hide();
      ApplyBtn->show();
    }
    formatted->setEnabled(newItem_);
    const bool variables = MainModule != nullptr && MainModule->VariableCount > 0;
    InputRB->setEnabled(variables);
    OutputRB->setEnabled(variables);
    // Without variables an input or output could not name one, so the item becomes plain text.
    if (!variables) Item().Kind = DiagramText;
  } else {
    setWindowTitle(QStringLiteral("Change Selected Diagram Text Items"));
    SetFirstSelectedText(d, s);
    // Item() is now the one SetFirstSelectedText made current; its values fill the controls on
    // behalf of the whole selection.
    edited_ = s.SelectedItem;
    atOpening_ = Item();
    for (QWidget* w : std::initializer_list<QWidget*>{typeBox, positionBox, ApplyBtn, textLabel, TextEdit, tabLabel, TabEdit, listBox,
                                                      ShowVarNameB, ShowUnitsB, DeleteBtn, EditButton, DrawSubsB, TextFormatBox, Panel1})
      w->hide();
    HorizontalB->setEnabled(false);
    VerticalB->setEnabled(false);
    layout->insertWidget(0, fontBox);
  }
  // Runs before the live connections below, so that filling the controls does not write back into
  // the item.
  LoadControls();
  SetStringList();

  // Live changes of the edited item.
  connect(OpaqueBox, &QCheckBox::toggled, this, [this](bool on) {
    Item().Opaque = on ? 1 : 0;
    // An item with a drop-down list goes back to white when its background is switched off.
    // fillColor_ follows, so switching the background on again starts from white.
    if (!on && Item().HasDropDown) {
      Item().FillColor = 0xFFFFFF;
      fillColor_ = 0xFFFFFF;
      PaintSwatch(FillColorBox, fillColor_);
    }
  });
  connect(FrameBox, &QCheckBox::toggled, this, [this](bool on) { Item().Framed = on ? 1 : 0; });
  connect(HorizontalB, &QRadioButton::toggled, this, [this](bool on) {
    if (on) Item().Orientation = 0;
  });
  connect(VerticalB, &QRadioButton::toggled, this, [this](bool on) {
    // Only plain text can be vertical; SetType switches the variable kinds back to horizontal.
    if (on && Item().Kind == DiagramText) Item().Orientation = 1;
  });
  connect(TextColorBox, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(ColorOf(textColor_), this);
    // An invalid colour means that the colour dialog was cancelled. A valid one is held in
    // textColor_ until Commit, unlike the check boxes above.
    if (!c.isValid()) return;
    textColor_ = ColorRef(c);
    PaintSwatch(TextColorBox, textColor_);
  });
  connect(FillColorBox, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(ColorOf(fillColor_), this);
    if (!c.isValid()) return;
    fillColor_ = ColorRef(c);
    PaintSwatch(FillColorBox, fillColor_);
    OpaqueBox->setChecked(true);
  });
  connect(SizeV, &QLineEdit::editingFinished, this, [this] { CheckSize(true); });
  // textEdited reports the user's typing and not setText, so the text put in by ApplyClick does
  // not count as an edit.
  connect(TextEdit, &QLineEdit::textEdited, this, [this] { applyBlank_ = false; });
  // clicked, not toggled: SetType checks these buttons itself and would otherwise be called again
  // from within.
  connect(TextRB, &QRadioButton::clicked, this, [this] { SetType(DiagramText); });
  connect(InputRB, &QRadioButton::clicked, this, [this] { SetType(DiagramInput); });
  connect(OutputRB, &QRadioButton::clicked, this, [this] { SetType(DiagramOutput); });
  connect(formatted, &QRadioButton::clicked, this, [this] { SetFormatted(); });
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int) {
    // After Cancel or a removal there is no item, and Item() would throw.
    if (edited_ < 0) return;
    const std::int32_t v = ChosenVariable();
    if (v > 0) Item().VarIndex = static_cast<std::int16_t>(v);
    SetStringList();
    applyBlank_ = false;
  });
  connect(HideArrayVarsCB, &QCheckBox::toggled, this, [this] { FillList(); });
  connect(ShowUnitsB, &QCheckBox::toggled, this, [this] { SetStringList(); });
  connect(EditButton, &QPushButton::clicked, this, [this] { EditStrings(); });
  OKBtn->setDefault(true);
  OKBtn->setFocus();
}

TDiagTextDlg::~TDiagTextDlg() {
  // Runs after OK, Cancel and Delete alike, so also over the items that reject put back. It shows
  // the level's items and brings those with a negative left or top back to 5, moving the far edge
  // by the same amount: left -10 and right 40 become 5 and 55.
  EditDialogOpen = false;
  for (TDiagramItem& i : d_.TextItems) {
    if (i.Level != s_.Level) continue;
    i.Hidden = 0;
    if (i.Bounds.Left < 0) {
      const std::int32_t by = 5 - i.Bounds.Left;
      i.Bounds.Left = 5;
      // UnmeasuredEdge is a mark and not a coordinate, so it must not be shifted.
      if (i.Bounds.Right != UnmeasuredEdge) i.Bounds.Right = static_cast<std::int16_t>(i.Bounds.Right + by);
    }
    if (i.Bounds.Top < 0) {
      const std::int32_t by = 5 - i.Bounds.Top;
      i.Bounds.Top = 5;
      if (i.Bounds.Bottom != UnmeasuredEdge) i.Bounds.Bottom = static_cast<std::int16_t>(i.Bounds.Bottom + by);
    }
  }
  UnselectAll(d_, s_);
}

// Needs edited_ to be 0 or more: -1 turns into a huge index and at throws. The reference is void
// after items are inserted or removed, so ask again rather than keep it.
TDiagramItem& TDiagTextDlg::Item() { return d_.TextItems.at(static_cast<std::size_t>(edited_)); }

std::int32_t TDiagTextDlg::ChosenVariable() const {
  const QListWidgetItem* row = ListBox1->currentItem();
  return row != nullptr ? row->data(Qt::UserRole).toInt() : 0;
}

void TDiagTextDlg::LoadControls() {
  const TDiagramItem& i = Item();
  // The range comes first because setValue cuts to the range in force, 0 to 99 for a fresh box.
  LeftEdit->setRange(0, 32000);
  TopEdit->setRange(0, 32000);
  LeftEdit->setValue(i.Bounds.Left);
  TopEdit->setValue(i.Bounds.Top);
  textColor_ = i.TextColor;
  fillColor_ = i.FillColor;
  PaintSwatch(TextColorBox, textColor_);
  PaintSwatch(FillColorBox, fillColor_);
  SizeV->setText(QString::number(i.FontSize));
  SFontBox->setCurrentIndex(std::clamp<int>(i.FontIndex, 0, 7));
  // FontStyle adds 1 for bold, 2 for italic and 4 for underline, so 5 is bold and underlined.
  BoldBox->setChecked((i.FontStyle & 1) != 0);
  ItalicBox->setChecked((i.FontStyle & 2) != 0);
  UnderlineBox->setChecked((i.FontStyle & 4) != 0);
  OpaqueBox->setChecked(i.Opaque != 0);
  FrameBox->setChecked(i.Framed != 0);
  if (multi_) return;
  if (i.Kind == DiagramText) {
    TextRB->setChecked(true);
    TextEdit->setText(Q(i.Text));
    (i.Orientation == 1 ? VerticalB : HorizontalB)->setChecked(true);
    ShowUnitsB->setChecked(true);
    ShowVarNameB->setChecked(true);
  } else {
    (i.Kind == DiagramInput ? InputRB : OutputRB)->setChecked(true);
    for (int r = 0; r < ListBox1->count(); ++r)
      if (ListBox1->item(r)->data(Qt::UserRole).toInt() == i.VarIndex) ListBox1->setCurrentRow(r);
    ShowUnitsB->setChecked(i.ShowUnits != 0);
    ShowVarNameB->setChecked(i.ShowName != 0);
  }
  SetType(i.Kind);
  // SetTabPosition moves the item only if the box differs from this.
  if (i.Kind == DiagramInput) tabAtOpening_ = TabPosition();
}

void TDiagTextDlg::SetFormatted() {
  // Only a new item can become formatted text: it is made into an object on OK, not changed in
  // place.
  if (multi_ || !newItem_) return;
  // The text item stays in the list meanwhile, so another type can still be chosen; SetType clears
  // this flag again.
  formatted_ = true;
  findChild<QRadioButton*>(QStringLiteral("FormattedTextRB"))->setChecked(true);
  for (const char* name : {"ListGroup", "textL", "TabLabel", "FontGroup"})
    if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) w->hide();
  TextEdit->hide();
  TextFormatBox->hide();
  Panel1->hide();
  TabEdit->hide();
  ApplyBtn->hide();
  EditButton->hide();
  DrawSubsB->hide();
  ShowVarNameB->show();
  ShowUnitsB->setText(QStringLiteral("Include units"));
  ShowUnitsB->show();
  aRichEdit->show();
  aRichEdit->setFocus();
}

TDiagramObject TDiagTextDlg::FormattedBox() const {
  const QWidget* target = parentWidget();
  const int width = target != nullptr ? target->width() : 400;
  TDiagramObject box;
  box.Object.Kind = 5;
  box.Object.Level = static_cast<std::int16_t>(s_.Level);
  box.Object.Scale = 1.0f;
  box.Object.FillWindow = 1;
  box.Object.LineColor = 0;
  box.Object.FillColor = 0xFFFFFF;
  box.RichText = RichSourceOf(*aRichEdit->document());
  // across the window, as high as its text: the items below it stay in sight
  const QRect r = NewRichBoxBounds(box.RichText, QPoint(10, 20), width);
  // Left plus width is used because QRect::right() is one less: left 10 and width 380 give the
  // edge 390, not 389.
  box.Object.Bounds = RectToPackedRect(TIntRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  return box;
}

void TDiagTextDlg::SetType(int kind) {
  if (multi_) return;
  // Undoes SetFormatted: the flag would make OK build an object, and the font group was hidden.
  formatted_ = false;
  aRichEdit->hide();
  if (auto* w = findChild<QWidget*>(QStringLiteral("FontGroup"))) w->show();
  TDiagramItem& i = Item();
  auto* listGroup = findChild<QGroupBox*>(QStringLiteral("ListGroup"));
  auto* textLabel = findChild<QLabel*>(QStringLiteral("textL"));
  auto* tabLabel = findChild<QLabel*>(QStringLiteral("TabLabel"));
  (kind == DiagramText ? TextRB : (kind == DiagramInput ? InputRB : OutputRB))->setChecked(true);
  const bool text = kind == DiagramText;
  listGroup->setVisible(!text);
  textLabel->setVisible(text);
  TextEdit->setVisible(text);
  TextFormatBox->setVisible(text);
  if (!text) Panel1->hide();
  ShowVarNameB->setVisible(!text);
  HorizontalB->setEnabled(text);
  VerticalB->setEnabled(text);
  if (!text) HorizontalB->setChecked(true);
  ApplyBtn->setVisible(newItem_);
  if (!text) {
    applyBlank_ = false;
    listGroup->setTitle(kind == DiagramInput ? QStringLiteral("Select input variable") : QStringLiteral("Select output variable"));
    // A variable kind needs a variable the program has. With no row chosen the list is filled and
    // its first row taken; an item whose number finds no variable takes the first row too.
    if (ListBox1->currentRow() < 0 || VariableNo(i.VarIndex) == nullptr) {
      if (ListBox1->currentRow() < 0) FillList();
      if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
      // Written here as well, because the row's signal is not connected while the controls are
      // first loaded and does not fire when row 0 was current already. An empty list gives 0.
      i.VarIndex = static_cast<std::int16_t>(ChosenVariable());
    }
  }
  // SetStringList and TabPosition read the kind from the item, so it is stored before they run;
  // TabPosition would otherwise not count an item that has just become an input.
  i.Kind = static_cast<std::uint8_t>(kind);
  SetStringList();
  const bool input = kind == DiagramInput;
  tabLabel->setVisible(input);
  TabEdit->setVisible(input);
  if (input) TabPosition();
  if (text) TextEdit->setFocus();
}

void TDiagTextDlg::SetStringList() {
  if (multi_ || edited_ < 0) return;
  const TDiagramItem& i = Item();
  const TVariableInfo* v = VariableNo(i.VarIndex);
  // ShowUnitsB serves two ends: for a string input it decides on the string list, for other inputs
  // and for outputs that are not strings it stands for the units.
  const bool stringVariable = v != nullptr && v->IsString != 0;
  bool edit = false;
  if (i.Kind == DiagramInput) {
    ShowUnitsB->show();
    ShowUnitsB->setText(stringVariable ? QStringLiteral("Use string list") : QStringLiteral("Include units"));
    edit = stringVariable && ShowUnitsB->isChecked();
  } else if (i.Kind == DiagramOutput) {
    ShowUnitsB->setVisible(!stringVariable);
    ShowUnitsB->setText(QStringLiteral("Include units"));
  } else {
    ShowUnitsB->hide();
  }
  EditButton->setVisible(edit);
  DrawSubsB->setVisible(edit);
  DrawSubsB->setChecked(i.FormatEntries > 0);
}

void TDiagTextDlg::FillList() {
  // The choice is kept by variable number, as the rows change places; it is chosen again at the
  // end if it is still listed.
  const std::int32_t keep = ChosenVariable();
  const auto fill = [this](bool hideArrays) {
    // Silent while the rows change, or currentRowChanged would write passing choices into the
    // item's VarIndex.
    ListBox1->blockSignals(true);
    ListBox1->clear();
    std::vector<std::pair<std::string, std::int32_t>> names;
    const std::int32_t count = MainModule != nullptr ? MainModule->VariableCount : 0;
    // The variables of the equations there are: once the equations are compiled, a variable no
    // equation uses any more (its equation was removed; its information stays with the problem) is
    // not offered.
    // The variables of the compiled equations are those the compile listed (as the Solution window
    // lists them), string variables among them.
    const bool compiled = EquationsChecked && MainModule != nullptr;
    std::vector<bool> inEquations(static_cast<std::size_t>(count) + 1, false);
    if (compiled)
      for (std::int32_t s = 1; s <= MainModule->SortedCount && static_cast<std::size_t>(s) < MainModule->SortedVariables.size(); ++s)
        if (const std::int32_t k = MainModule->SortedVariables[static_cast<std::size_t>(s)]; k >= 1 && k <= count)
          inEquations[static_cast<std::size_t>(k)] = true;
    for (std::int32_t k = 1; k <= count; ++k) {
      const TVariableInfo* v = VariableNo(k);
      if (v == nullptr || v->Name.empty() || v->Name[0] == '@') continue;
      if (hideArrays && v->Name.back() == ']') continue;
      if (compiled && !inEquations[static_cast<std::size_t>(k)] && v->UnknownNo == 0) continue;
      names.emplace_back(v->Name, k);
    }
    // Sorted by the stored bytes, so capitals come before small letters; the entries added below
    // go after the sorted ones.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Taken before the variables of the list items are added, so that those alone do not count as
    // a filled list.
    const bool any = !names.empty();
    // The variables of the items with lists are always offered.
    for (const TDiagramItem& i : d_.TextItems) {
      if (!i.HasDropDown || VariableNo(i.VarIndex) == nullptr) continue;
      if (std::none_of(names.begin(), names.end(), [&i](const auto& n) { return n.second == i.VarIndex; }))
        names.emplace_back(VariableNo(i.VarIndex)->Name, i.VarIndex);
    }
    for (const auto& [name, k] : names) {
      auto* row = new QListWidgetItem(Q(name), ListBox1);
      row->setData(Qt::UserRole, k);
    }
    ListBox1->blockSignals(false);
    return any;
  };
  // With arrays hidden nothing may be left, as when the program has only array variables. The box
  // is then cleared and disabled and the list filled in full; its signals are blocked because
  // toggled would call FillList again.
  if (!fill(HideArrayVarsCB->isChecked()) && HideArrayVarsCB->isChecked()) {
    HideArrayVarsCB->blockSignals(true);
    HideArrayVarsCB->setChecked(false);
    HideArrayVarsCB->setEnabled(false);
    HideArrayVarsCB->blockSignals(false);
    fill(false);
  }
  // Signals are on again, so once the connections exist this also brings the item and the
  // string-list controls up to date.
  for (int r = 0; r < ListBox1->count(); ++r)
    if (ListBox1->item(r)->data(Qt::UserRole).toInt() == keep) ListBox1->setCurrentRow(r);
}

void TDiagTextDlg::CheckSize(bool focusOnError) {
  bool ok = false;
  const int size = SizeV->text().trimmed().toInt(&ok);
  if (edited_ >= 0) {
    if (ok && size >= 6 && size <= 99) Item().FontSize = static_cast<std::int16_t>(size);
    Item().Bounds.Right = UnmeasuredEdge;
    Item().Bounds.Bottom = UnmeasuredEdge;
  }
  if (!ok || size < 6 || size > 99) {
    RateLimitedBeep();
    if (focusOnError) {
      SizeV->setFocus();
      SizeV->selectAll();
    }
  }
}

std::int32_t TDiagTextDlg::TabPosition() {
  // The tab order is the order of the input items in the list, counted within this level. With
  // inputs at indexes 1, 4 and 6 and index 4 edited, the box gets 2 in a range of 1 to 3. An item
  // that is not an input gets the last place; 0 means there are no inputs, and the box stays as it
  // was.
  std::int32_t count = 0, position = 0;
  for (std::size_t k = 0; k < d_.TextItems.size(); ++k) {
    const TDiagramItem& i = d_.TextItems[k];
    if (i.Kind != DiagramInput || i.Level != s_.Level) continue;
    ++count;
    if (static_cast<std::int32_t>(k) == edited_) position = count;
  }
  if (position == 0) position = count;
  if (position > 0) {
    TabEdit->setRange(1, count);
    TabEdit->setValue(position);
  }
  return position;
}

void TDiagTextDlg::SetTabPosition() {
  const std::int32_t wanted = TabEdit->value();
  if (wanted == tabAtOpening_) return;
  std::int32_t ordinal = 0;
  for (std::size_t k = 0; k < d_.TextItems.size(); ++k) {
    const TDiagramItem& i = d_.TextItems[k];
    if (i.Kind != DiagramInput || i.Level != s_.Level) continue;
    if (++ordinal != wanted) continue;
    if (static_cast<std::int32_t>(k) == edited_) return;
    // The item is taken out and put in at the old index k, which works both ways. With inputs at
    // 1, 4 and 6, moving the first to place 3 inserts at 6, behind the one that slid to 5; moving
    // the third to place 1 inserts at 1, before the old first.
    TDiagramItem moving = std::move(d_.TextItems[static_cast<std::size_t>(edited_)]);
    d_.TextItems.erase(d_.TextItems.begin() + edited_);
    d_.TextItems.insert(d_.TextItems.begin() + static_cast<std::ptrdiff_t>(k), std::move(moving));
    // The index follows the item, or Item() would name a neighbour from now on.
    edited_ = static_cast<std::int32_t>(k);
    return;
  }
}

bool TDiagTextDlg::EditStrings() {
  // False means the strings are as they were, though a missing file is forgotten. True does not
  // promise entries: an empty memo gives an empty list, which Commit checks for.
  TDiagramItem& item = Item();
  const TVariableInfo* v = VariableNo(item.VarIndex);
  TGetDiagramStrings dialog(v != nullptr ? v->Name : std::string(), this);
  const std::int16_t chosen = item.DropDown.Chosen;
  if (item.EntryFileIndex > 0) {
    // EntryFileIndex is the number of a stored string that holds the file name; 0 means that no
    // file is used.
    const std::string file = GetStringValue(item.EntryFileIndex);
    if (!std::filesystem::exists(file)) {
      MessageParams[1] = file;
      ShowMessageBox(MessageTextOf(msg::FileNotFound), MsgError, true);
      // Without the index the next call opens on the entries kept in the item.
      item.EntryFileIndex = 0;
      return false;
    }
    dialog.FileName()->setText(Q(file));
    dialog.SetFromFile(true);
  } else {
    QString lines;
    for (const std::string& e : item.DropDown.Entries) lines += Q(e) + QLatin1Char('\n');
    dialog.Memo()->setPlainText(lines);
  }
  if (results::ShowModalDialog(dialog) != QDialog::Accepted) return false;
  item.DropDown.Entries.clear();
  // Blank lines are dropped, while the others are stored with the blanks around them. For a file
  // the memo holds its lines, so the entries are kept in the item as well.
  for (const QString& line : dialog.Memo()->toPlainText().split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) item.DropDown.Entries.push_back(S(line));
  if (dialog.FromFile()->isChecked())
    item.EntryFileIndex = static_cast<std::int16_t>(StoreStringValue(S(dialog.FileName()->text())));
  else
    item.EntryFileIndex = 0;
  const auto n = static_cast<std::int16_t>(item.DropDown.Entries.size());
  // The earlier choice is kept if it still fits the rebuilt list: index 4 in a list of 3 becomes
  // 0.
  item.DropDown.Chosen = chosen >= 0 && chosen < n ? chosen : 0;
  item.HasDropDown = true;
  return true;
}

bool TDiagTextDlg::Commit() {
  // The size is checked as when its box is left: a size that is not taken keeps the dialog open.
  {
    bool ok = false;
    const int size = SizeV->text().trimmed().toInt(&ok);
    if (!ok || size < 6 || size > 99) {
      CheckSize(true);
      return false;
    }
    // CheckSize writes the size into the item and marks its extent as unmeasured; an equal size is
    // passed over, so the measured extent stays.
    if (!multi_ && edited_ >= 0 && Item().FontSize != size) CheckSize(false);
  }
  const std::int16_t style = static_cast<std::int16_t>((BoldBox->isChecked() ? 1 : 0) + (ItalicBox->isChecked() ? 2 : 0) +
                                                       (UnderlineBox->isChecked() ? 4 : 0));
  // Only what differs from atOpening_ is written, so selected items with different fonts keep them
  // when, say, only the colour changes. Comparing with Item() would not do, because the live
  // controls may have changed it already.
  if (multi_) {
    bool ok = false;
    const int size = SizeV->text().trimmed().toInt(&ok);
    const std::int16_t fontSize = ok && size >= 6 && size <= 99 ? static_cast<std::int16_t>(size) : atOpening_.FontSize;
    for (TDiagramItem& i : d_.TextItems) {
      if (i.Level != s_.Level || i.Selected == 0) continue;
      if (SFontBox->currentIndex() != atOpening_.FontIndex) i.FontIndex = static_cast<std::int16_t>(SFontBox->currentIndex());
      if (fontSize != atOpening_.FontSize) i.FontSize = fontSize;
      if (textColor_ != atOpening_.TextColor) i.TextColor = textColor_;
      if (OpaqueBox->isChecked() && fillColor_ != atOpening_.FillColor) {
        i.FillColor = fillColor_;
        i.Opaque = 1;
      }
      if (style != atOpening_.FontStyle) i.FontStyle = style;
      if ((OpaqueBox->isChecked() ? 1 : 0) != atOpening_.Opaque) i.Opaque = OpaqueBox->isChecked() ? 1 : 0;
      if ((FrameBox->isChecked() ? 1 : 0) != atOpening_.Framed) i.Framed = FrameBox->isChecked() ? 1 : 0;
      i.Bounds.Right = UnmeasuredEdge;
      i.Bounds.Bottom = UnmeasuredEdge;
    }
    // The edited item was changed live; the others took the same changes.
    ProblemUnchanged = false;
    return true;
  }
  // The item that ApplyClick made for further input was never touched: it is dropped, so OK after
  // Apply adds nothing more.
  if (applyBlank_ && TextEdit->text() == QStringLiteral("new text")) {
    d_.TextItems.erase(d_.TextItems.begin() + edited_);
    edited_ = -1;
    return true;
  }
  TDiagramItem& i = Item();
  i.TextColor = textColor_;
  i.FillColor = OpaqueBox->isChecked() ? fillColor_ : 0xFFFFFF;
  i.FontIndex = static_cast<std::int16_t>(SFontBox->currentIndex());
  i.FontStyle = style;
  // A moved item loses its measured far edges; one left in place keeps them.
  if (LeftEdit->value() != i.Bounds.Left || TopEdit->value() != i.Bounds.Top) {
    i.Bounds.Left = static_cast<std::int16_t>(LeftEdit->value());
    i.Bounds.Top = static_cast<std::int16_t>(TopEdit->value());
    i.Bounds.Right = UnmeasuredEdge;
    i.Bounds.Bottom = UnmeasuredEdge;
  }
  if (i.Kind == DiagramInput || i.Kind == DiagramOutput) {
    if (ListBox1->currentItem() == nullptr) {
      ShowMessageBox("Please select a variable from the list.", MsgWarning, false);
      return false;
    }
    const std::int32_t k = ChosenVariable();
    TVariableInfo* v = VariableNo(k);
    if (v == nullptr) {
      RateLimitedBeep();
      return false;
    }
    i.VarIndex = static_cast<std::int16_t>(k);
    i.ShowUnits = ShowUnitsB->isChecked() ? 1 : 0;
    i.ShowName = ShowVarNameB->isChecked() ? 1 : 0;
    // A string variable's value is the index of its text in StringValues, counted from 1. One
    // outside the table, such as 7 with 5 strings, is set to 1.
    if (v->IsString != 0 && (v->Value < 1 || v->Value > static_cast<Extended>(StringValues.size()))) {
      v->Value = 1;
      i.Value = 1;
    }
    if (i.Kind == DiagramInput && v->IsString != 0 && i.ShowUnits != 0) {
      i.FormatEntries = DrawSubsB->isChecked() ? 1 : 0;
      i.HasDropDown = true;
      // Ticking the list without having entered strings brings up the dialog for them now.
      if (i.DropDown.Entries.empty()) EditStrings();
      TDiagramItem& again = Item();
      if (again.DropDown.Entries.empty()) {
        // A string list needs at least one string.
        again.HasDropDown = false;
        RateLimitedBeep();
        return false;
      }
      const std::string entry = again.DropDown.Entries[static_cast<std::size_t>(again.DropDown.Chosen)];
      // The value ends before the first //, so the entry "Water // cold" stores Water and the
      // blank after it. With no // in the entry find gives npos and the whole of it is taken.
      const long index = StoreStringValue(entry.substr(0, entry.find("//")));
      v->Value = static_cast<Extended>(index);
      again.Value = static_cast<Extended>(index);
    } else {
      i.HasDropDown = false;
      i.DropDown = TDropDownList{};
      i.FormatEntries = 0;
    }
    TDiagramItem& item = Item();
    if (item.HasDropDown) {
      // The text shows the whole entry, while the value stored above stops before the //.
      item.Text = item.DropDown.Entries[static_cast<std::size_t>(item.DropDown.Chosen)];
    } else if (!newItem_ && item.Kind == DiagramInput && atOpening_.Kind == DiagramInput &&
               atOpening_.VarIndex == item.VarIndex && v->IsString == 0 && item.Value != NoValue) {
      // the same input, changed in its looks: it keeps the value the user gave it
      item.Text = FormatNumber(v->Format, item.Value);
    } else {
      // A variable without a value yet shows its guess. For a string the index is rounded, since a
      // plain cast would cut 2.9999 down to 2.
      const Extended value = v->Value != NoValue ? v->Value : v->Guess;
      item.Text = v->IsString != 0 ? GetStringValue(static_cast<long>(value + 0.5L)) : FormatNumber(v->Format, value);
      // a string input's value is the index of its text
      item.Value = v->IsString != 0 ? static_cast<Extended>(static_cast<long>(value + 0.5L)) : value;
    }
    // Set before SetTabPosition, which may move the item in the list and leave this reference on
    // another one.
    item.Hidden = 0;
    if (item.Kind == DiagramInput) SetTabPosition();
  } else {
    bool remeasure = false;
    i.Text = ConvertTextSuffixes(S(TextEdit->text()), remeasure);
    if (remeasure) i.Bounds.Bottom = UnmeasuredEdge;
    i.Hidden = 0;
  }
  ProblemUnchanged = false;
  return true;
}

void TDiagTextDlg::OKBtnClick() {
  if (formatted_ && edited_ >= 0) {
    // The box takes the item's place: the item made for the dialog goes.
    d_.ObjectItems.push_back(FormattedBox());
    d_.TextItems.erase(d_.TextItems.begin() + edited_);
    edited_ = -1;
    ProblemUnchanged = false;
    accepted_ = true;
    accept();
    return;
  }
  // On a refusal the dialog stays open, and the item may hold part of what Commit writes; Cancel
  // still restores it.
  if (!Commit()) return;
  accepted_ = true;
  accept();
}

void TDiagTextDlg::ApplyClick() {
  if (!Commit()) return;
  // Commit removes an untouched blank item, and there is nothing to follow it then.
  if (edited_ < 0) return;
  if (firstApplied_ < 0) firstApplied_ = edited_;
  const std::uint8_t kind = Item().Kind;
  edited_ = NewDiagramText(d_, s_.Level, "new text", kind);
  Item().Kind = kind;
  // The next item stands below the one committed: the position boxes show its place.
  LeftEdit->setValue(Item().Bounds.Left);
  TopEdit->setValue(Item().Bounds.Top);
  // Counted after edited_ names the new item, so the box shows the new item's place.
  if (kind == DiagramInput) tabAtOpening_ = TabPosition();
  TextEdit->setText(QStringLiteral("new text"));
  applyBlank_ = true;
}

void TDiagTextDlg::InsertIntoText(const std::string& text) {
  const QString add = Q(text);
  // The selection will be replaced, so its length is taken off first: 250 characters with 5
  // selected and 12 to add make 257, over 255. The addition is refused as a whole, because the
  // line edit would cut it short and could lose a closing backslash.
  if (TextEdit->text().size() - TextEdit->selectedText().size() + add.size() > TextEdit->maxLength()) {
    RateLimitedBeep();
    return;
  }
  TextEdit->insert(add);
  applyBlank_ = false;
  TextEdit->setFocus();
}

void TDiagTextDlg::SubscriptClick() {
  if (!TextEdit->hasSelectedText()) {
    RateLimitedBeep();
    return;
  }
  // The selection is wrapped in a backslash and d in front and a closing backslash behind; the
  // insertion then replaces it. SuperscriptClick does the same with u.
  InsertIntoText("\\d" + S(TextEdit->selectedText()) + "\\");
}

void TDiagTextDlg::SuperscriptClick() {
  if (!TextEdit->hasSelectedText()) {
    RateLimitedBeep();
    return;
  }
  InsertIntoText("\\u" + S(TextEdit->selectedText()) + "\\");
}

void TDiagTextDlg::ShowPalette(int palette) {
  const QWidget* button = palette == 1 ? Symbol1B : (palette == 2 ? Symbol2B : Symbol3B);
  // Two pixels under the button, in the dialog's coordinates, as the palette is a child of the
  // dialog.
  Panel1->move(button->mapTo(this, QPoint(0, button->height() + 2)));
  Panel1->ShowPalette(palette);
}

bool TDiagTextDlg::eventFilter(QObject* watched, QEvent* event) {
  // A pressed button keeps receiving the mouse wherever it goes, so the palette sees nothing of a
  // drag that began on the button. Moves and the release are translated from button to dialog to
  // palette and handed on.
  const bool paletteButton = watched == Symbol1B || watched == Symbol2B || watched == Symbol3B;
  if (paletteButton && !Panel1->isHidden()) {
    auto* button = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseMove) {
      auto* e = static_cast<QMouseEvent*>(event);
      Panel1->Hover(Panel1->mapFrom(this, button->mapTo(this, e->position().toPoint())));
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint at = Panel1->mapFrom(this, button->mapTo(this, e->position().toPoint()));
      if (Panel1->rect().contains(at)) {
        // The button is let go without a click of its own: the palette takes the release.
        static_cast<QPushButton*>(button)->setDown(false);
        Panel1->Release(at);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Goes through the override below, which Escape and closing the window reach as well.
void TDiagTextDlg::CancelBtnClick() { reject(); }

void TDiagTextDlg::reject() {
  // Everything goes back as it was at opening, the changes made live by the check boxes too.
  d_.TextItems = backup_;
  // Cleared before QDialog::reject, so that late signals from the list find no item to write to.
  edited_ = -1;
  QDialog::reject();
}

void TDiagTextDlg::DeleteBtnClick() {
  if (edited_ >= 0) d_.TextItems.erase(d_.TextItems.begin() + edited_);
  edited_ = -1;
  ProblemUnchanged = false;
  // Closes with accept, so that the override of reject does not put the item back; accepted_ is
  // not set here.
  accept();
}

}  // namespace qor::diagram
