/*
 * Builds four modal dialogs that edit diagram records: the plot, Help and link buttons and the
 * list of tab stops. Each constructor creates its widgets in code and fills them from the data
 * handed to it, and the changes stay in the widgets until the OK handler copies them back, so
 * Cancel leaves the data as it was. The three button dialogs clear the shared ProblemUnchanged
 * flag whenever they write. Deleting works in two ways: the plot and link dialogs only end with
 * the result Deleted and leave their record alone, while the Help dialog changes the window state
 * itself.
 */
#include "diagram/diagram_button_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <cmath>

#include "core/file_dialogs.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "core/services.h"
#include "diagram/diagram_item_dialogs.h"
#include "platform/text_codec.h"

namespace qor::diagram {

namespace {

// Record texts are held as Windows-1252 and widget texts as QString, so every text crosses through
// this pair. The code page has one byte per character, which is why cutting a converted text at
// 255 bytes matches the 255-character limit of the edit fields.
QString Q(const std::string& s) { return platform::FromWindows1252(s); }
std::string S(const QString& s) { return platform::ToWindows1252(s); }

QPushButton* AddButton(QDialogButtonBox* box, const QString& text, const char* name, QDialogButtonBox::ButtonRole role) {
  QPushButton* b = box->addButton(text, role);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Opens a file dialog; a chosen file's folder joins the search path. Empty when nothing was chosen.
QString Browse(QWidget* parent, const QString& title, const QString& filter) {
  // Two encodings are in use here: the start folder and the remembered choice pass as local 8-bit
  // text, the search directory as Windows-1252.
  const QString path = QFileDialog::getOpenFileName(parent, title, QString::fromLocal8Bit(DialogStartFolder()), filter);
  if (!path.isEmpty()) AddSearchDirectory(S(QFileInfo(path).absolutePath()));
  // Runs after a cancelled dialog too, then with an empty path.
  RememberDialogChoice(path.toLocal8Bit().toStdString());
  return path;
}

}  // namespace

// ---- Show Plot Window Button ----

TDiagPlotButtonDlg::TDiagPlotButtonDlg(TDiagramButtonRecord& button, QWidget* parent) : QDialog(parent), b_(button) {
  setObjectName(QStringLiteral("DiagPlotButtonDlg"));
  setWindowTitle(QStringLiteral("Show Plot Window Button"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  caption_ = new QLineEdit(QStringLiteral("Show plot"), this);
  caption_->setObjectName(QStringLiteral("Edit1"));
  caption_->setMaxLength(255);
  form->addRow(QStringLiteral("Button Caption"), caption_);
  layout->addLayout(form);
  bitmap_ = new QCheckBox(QStringLiteral("Show bitmap"), this);
  bitmap_->setObjectName(QStringLiteral("ShowBitmapB"));
  // Read from the record for a new button as well, unlike the caption, which is taken over only
  // for an existing one.
  bitmap_->setChecked(button.Picture != 0);
  layout->addWidget(bitmap_);
  plots_ = new QListWidget(this);
  plots_->setObjectName(QStringLiteral("PlotNameList"));
  // Row n shows PlotList[n] under the number n + 1, the same 1-based number that PlotNumber holds.
  // The list must therefore stay unsorted and complete, or a row would no longer give the plot
  // number.
  for (std::size_t n = 0; n < PlotList.size(); ++n)
    plots_->addItem(QStringLiteral("%1. %2").arg(n + 1).arg(Q(PlotList[n].Caption)));
  layout->addWidget(plots_);
  auto [ok, del] = AddOkCancelDeleteRow(*this, *layout, [this] { OKBtnClick(); }, [this] { done(Deleted); });
  // A button counts as existing only if its number points into the current PlotList. With 3 plots,
  // the numbers 0 and 4 both give a new button: Delete is hidden, the default caption stays and
  // the first plot is selected.
  const bool existing = button.PlotNumber >= 1 && button.PlotNumber <= static_cast<std::int32_t>(PlotList.size());
  del->setVisible(existing);
  if (existing) {
    caption_->setText(Q(button.Caption));
    plots_->setCurrentRow(button.PlotNumber - 1);
  } else if (plots_->count() > 0) {
    plots_->setCurrentRow(0);
  }
}

void TDiagPlotButtonDlg::OKBtnClick() {
  // The current row is -1 when the list is empty or nothing is selected. The dialog then stays
  // open and the record is not touched.
  if (plots_->currentRow() < 0) {
    // There is no plot to show.
    RateLimitedBeep();
    return;
  }
  b_.Type = PlotAccessButton;
  b_.Caption = S(caption_->text()).substr(0, 255);
  b_.Picture = bitmap_->isChecked() ? 1 : 0;
  // Back from row to 1-based number: row 2 is stored as 3.
  b_.PlotNumber = static_cast<std::int16_t>(plots_->currentRow() + 1);
  ProblemUnchanged = false;
  accept();
}

// ---- Help Button Information ----

THelpButtonInfoDlg::THelpButtonInfoDlg(TDiagramWindowState& window, QWidget* parent) : QDialog(parent), w_(window) {
  setObjectName(QStringLiteral("HelpButtonInfoDlg"));
  setWindowTitle(QStringLiteral("Help Button Information"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // An empty stored caption is shown as "Help", and OK then stores that word unless the user
  // changes it.
  caption_ = new QLineEdit(window.Help.Caption.empty() ? QStringLiteral("Help") : Q(window.Help.Caption), this);
  caption_->setObjectName(QStringLiteral("Edit1"));
  caption_->setMaxLength(255);
  form->addRow(QStringLiteral("Button Caption:"), caption_);
  file_ = new QLineEdit(Q(window.HelpFileName), this);
  file_->setObjectName(QStringLiteral("Edit2"));
  file_->setMaxLength(255);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file_);
  auto* browse = new QPushButton(QStringLiteral("Browse"), this);
  browse->setObjectName(QStringLiteral("BrowseBtn"));
  fileRow->addWidget(browse);
  form->addRow(QStringLiteral("Help File Name:"), fileRow);
  layout->addLayout(form);
  bitmap_ = new QCheckBox(QStringLiteral("Show bitmap"), this);
  bitmap_->setObjectName(QStringLiteral("CheckBox1"));
  bitmap_->setChecked(!window.Help.NoPicture);
  layout->addWidget(bitmap_);
  QPushButton* del = nullptr;
  // ok_ must be set before the textChanged handler below can run, since that handler uses it.
  std::tie(ok_, del) = AddOkCancelDeleteRow(*this, *layout, [this] { OKBtnClick(); }, [this] { DeleteBtnClick(); });
  connect(file_, &QLineEdit::textChanged, this, [this](const QString& text) { ok_->setEnabled(!text.isEmpty()); });
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString path = Browse(this, QStringLiteral("Browse for help file"),
                                QStringLiteral("Help files (*.hlp);;Text files (*.txt);;HTML files (*.htm);;All files (*)"));
    // Only the bare file name is kept. Browse has already added the file's folder to the search
    // path, so the name can be looked up there.
    if (!path.isEmpty()) file_->setText(QFileInfo(path).fileName());
  });
  // The text was put in before textChanged was connected, so the initial state of OK has to be set
  // by hand.
  ok_->setEnabled(!file_->text().isEmpty());
}

void THelpButtonInfoDlg::OKBtnClick() {
  // The Help button needs a file to show.
  if (file_->text().isEmpty()) return;
  w_.Help.Caption = S(caption_->text()).substr(0, 255);
  w_.HelpFileName = S(file_->text()).substr(0, 255);
  // The record stores the opposite of the check box: a ticked box means NoPicture is false.
  w_.Help.NoPicture = !bitmap_->isChecked();
  ProblemUnchanged = false;
  accept();
}

// Takes effect at once and closes with accept, so the caller gets the same result code as after
// OK. Hidden, together with the emptied caption and file name, is what tells the two apart.
void THelpButtonInfoDlg::DeleteBtnClick() {
  w_.Help.Caption.clear();
  w_.HelpFileName.clear();
  w_.Help.Hidden = true;
  ProblemUnchanged = false;
  accept();
}

// ---- Link Button Properties ----

TDiagLinkButtonDlg::TDiagLinkButtonDlg(TDiagramButtonRecord& button, const std::vector<std::string>& hotAreas, QWidget* parent)
    : QDialog(parent), b_(button) {
  // The flag is set for the lifetime of the object, not just while the dialog is shown. The
  // destructor clears it, however the dialog was closed.
  EditDialogOpen = true;
  setObjectName(QStringLiteral("DiagLinkButtonDlg"));
  setWindowTitle(QStringLiteral("Link Button Properties"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  caption_ = new QLineEdit(this);
  caption_->setObjectName(QStringLiteral("Edit1"));
  caption_->setMaxLength(255);
  form->addRow(QStringLiteral("Button Caption"), caption_);
  image_ = new QComboBox(this);
  image_->setObjectName(QStringLiteral("ImageBox"));
  image_->setMaxVisibleItems(10);
  // The index of an entry equals the picture number (0 to 27), so loading and OK use the index
  // directly. Adding or reordering entries would change what stored numbers select.
  for (int k = 0; k <= 27; ++k) image_->addItem(QString::number(k));
  form->addRow(QStringLiteral("Button Bitmap"), image_);
  layout->addLayout(form);
  auto* grid = new QGridLayout;
  types_ = new QButtonGroup(this);
  // The button id is the link type 1 to 5, the value stored in LinkKind, and the type's grid row
  // is type - 1. The input widgets are placed by the same rule, so type 3 has its spin box in row
  // 2.
  const auto radio = [this, grid](int type, const char* name, const char* caption) {
    auto* b = new QRadioButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    types_->addButton(b, type);
    grid->addWidget(b, type - 1, 0);
    return b;
  };
  radio(1, "ExternalRB", "Start External Program");
  external_ = new QLineEdit(this);
  external_->setObjectName(QStringLiteral("ExternalEdit"));
  browseExt_ = new QPushButton(QStringLiteral("Browse"), this);
  browseExt_->setObjectName(QStringLiteral("BrowseExt"));
  grid->addWidget(external_, 0, 1);
  grid->addWidget(browseExt_, 0, 2);
  radio(2, "OpenQORRB", "Open QOR File");
  qor_ = new QLineEdit(QStringLiteral("*.QOR"), this);
  qor_->setObjectName(QStringLiteral("OpenQOREdit"));
  browseQor_ = new QPushButton(QStringLiteral("Browse"), this);
  browseQor_->setObjectName(QStringLiteral("BrowseQOR"));
  grid->addWidget(qor_, 1, 1);
  grid->addWidget(browseQor_, 1, 2);
  radio(3, "DistributableRB", "Open Distributable File");
  distributable_ = new QSpinBox(this);
  distributable_->setObjectName(QStringLiteral("DistribEdit"));
  distributable_->setRange(1, 5);
  distributable_->setValue(1);
  grid->addWidget(distributable_, 2, 1);
  QRadioButton* child = radio(4, "ChildWindowRB", "Open Child Window");
  children_ = new QComboBox(this);
  children_->setObjectName(QStringLiteral("ChildNameList"));
  for (std::size_t k = 0; k < hotAreas.size(); ++k) children_->addItem(QStringLiteral("%1 %2").arg(k + 1).arg(Q(hotAreas[k])));
  grid->addWidget(children_, 3, 1);
  radio(5, "PlayRB", "Play Macro (adapted)");
  macro_ = new QLineEdit(QStringLiteral("*.QMF : Par1, Par2, ...."), this);
  macro_->setObjectName(QStringLiteral("MacroInfoEdit"));
  browseMacro_ = new QPushButton(QStringLiteral("Browse"), this);
  browseMacro_->setObjectName(QStringLiteral("BrowseQMF"));
  grid->addWidget(macro_, 4, 1);
  grid->addWidget(browseMacro_, 4, 2);
  layout->addLayout(grid);
  auto [ok, del] = AddOkCancelDeleteRow(*this, *layout, [this] { OKBtnClick(); }, [this] { done(Deleted); });
  // idClicked comes only from user clicks, so the setChecked call in SetLinkType does not lead
  // back here.
  connect(types_, &QButtonGroup::idClicked, this, [this](int id) { SetLinkType(id); });
  const auto browse = [this](QLineEdit* edit, const char* filter) {
    const QString path = Browse(this, QString(), QString::fromLatin1(filter));
    if (path.isEmpty()) return;
    // A macro path gets " : " appended, ready for the parameters to be typed after it, following
    // the pattern the field shows at first.
    edit->setText(edit == macro_ ? path + QStringLiteral(" : ") : path);
  };
  // The helper is captured by copy because it is a local of the constructor and the connections
  // outlive it.
  connect(browseExt_, &QPushButton::clicked, this, [browse, this] { browse(external_, "Applications (*.EXE *.exe);;All files (*)"); });
  connect(browseQor_, &QPushButton::clicked, this, [browse, this] { browse(qor_, "QOR files (*.QOR *.qor)"); });
  connect(browseMacro_, &QPushButton::clicked, this, [browse, this] { browse(macro_, "QOR Macro files (*.QMF *.qmf)"); });

  // Without hot areas the user cannot pick the child window type. A stored link of that type still
  // selects it below, and OK then refuses with a beep until another type is chosen.
  if (hotAreas.empty()) {
    child->setEnabled(false);
    child->setChecked(false);
  } else {
    children_->setCurrentIndex(0);
  }
  // A record of another button type, or with a link kind outside 0 to 10, is treated as a new
  // link: Delete is hidden and the dialog starts with caption "Link", picture 2 and type 1.
  const bool fresh = button.LinkKind < 0 || button.LinkKind > 10 || button.Type != LinkButton;
  if (fresh) {
    del->hide();
    caption_->setText(QStringLiteral("Link"));
    image_->setCurrentIndex(2);
    SetLinkType(1);
  } else {
    del->show();
    caption_->setText(Q(button.Caption));
    image_->setCurrentIndex(std::clamp<int>(button.Picture, 0, 27));
    // Accepted kinds outside 1 to 5 are moved to the nearest type: 0 opens as an external program,
    // 7 as a macro.
    const int type = std::clamp<int>(button.LinkKind, 1, 5);
    SetLinkType(type);
    switch (type) {
      case 1: external_->setText(Q(button.Target)); break;
      case 2: qor_->setText(Q(button.Target)); break;
      // Text that is not a number converts to 0 and so becomes 1, while "9" becomes 5.
      case 3: distributable_->setValue(std::clamp(QString::fromStdString(button.Target).toInt(), 1, 5)); break;
      case 4: {
        const int k = QString::fromStdString(button.Target).toInt();
        // The target holds a 1-based position in the hot area list. If it is out of range, the
        // first entry selected above stays.
        if (k >= 1 && k <= children_->count()) children_->setCurrentIndex(k - 1);
        break;
      }
      default: macro_->setText(Q(button.Target)); break;
    }
  }
}

TDiagLinkButtonDlg::~TDiagLinkButtonDlg() { EditDialogOpen = false; }

// The cast holds because only radio buttons are added to the group. An unknown id gives null,
// which SetLinkType checks for.
QRadioButton* TDiagLinkButtonDlg::TypeButton(int type) const { return static_cast<QRadioButton*>(types_->button(type)); }

QWidget* TDiagLinkButtonDlg::TypeInput(int type) const {
  switch (type) {
    case 1: return external_;
    case 2: return qor_;
    case 3: return distributable_;
    case 4: return children_;
    default: return macro_;
  }
}

// Keeps type_, the checked radio button and the enabled inputs in step, so a change of type has to
// go through here. Exactly one of the five inputs is enabled for a type from 1 to 5; types 3 and 4
// have no Browse button.
void TDiagLinkButtonDlg::SetLinkType(int type) {
  type_ = type;
  if (QRadioButton* b = TypeButton(type)) b->setChecked(true);
  for (int t = 1; t <= 5; ++t) TypeInput(t)->setEnabled(t == type);
  browseExt_->setEnabled(type == 1);
  browseQor_->setEnabled(type == 2);
  browseMacro_->setEnabled(type == 5);
}

void TDiagLinkButtonDlg::OKBtnClick() {
  if (type_ == 4 && children_->currentIndex() < 0) {
    // There is no child window to open.
    RateLimitedBeep();
    return;
  }
  b_.Type = LinkButton;
  b_.Caption = S(caption_->text()).substr(0, 255);
  b_.LinkKind = static_cast<std::int16_t>(type_);
  // One text field serves all types, so its meaning depends on LinkKind: a path, a file number "1"
  // to "5", a child position or a macro line. The third child, index 2, is stored as "3", and the
  // constructor subtracts the 1 again.
  switch (type_) {
    case 1: b_.Target = S(external_->text()); break;
    case 2: b_.Target = S(qor_->text()); break;
    case 3: b_.Target = std::to_string(distributable_->value()); break;
    case 4: b_.Target = std::to_string(children_->currentIndex() + 1); break;
    default: b_.Target = S(macro_->text()); break;
  }
  // The path and macro fields have no length limit of their own, so the cut is made here for all
  // types.
  b_.Target = b_.Target.substr(0, 255);
  b_.Picture = static_cast<std::int16_t>(image_->currentIndex());
  ProblemUnchanged = false;
  accept();
}

// ---- Set Tab Positions ----

namespace {

QString Fixed2(double v) { return QString::number(v, 'f', 2); }

// Parses in the C locale whatever the system setting: "1.5" is accepted, "1,5" and empty text are
// not. On failure value is set to 0, so callers must look at the result.
bool Number(const QString& text, double& value) {
  bool ok = false;
  value = text.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

TSetTabsDlg::TSetTabsDlg(std::vector<std::int32_t>& tabStops, QWidget* parent) : QDialog(parent), stops_(tabStops) {
  setObjectName(QStringLiteral("SetTabsDlg"));
  setWindowTitle(QStringLiteral("Set Tab Positions"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("Edit1"));
  units_ = new QPushButton(QStringLiteral("in"), this);
  units_->setObjectName(QStringLiteral("Units"));
  units_->setFlat(true);
  row->addWidget(edit_);
  row->addWidget(units_);
  layout->addLayout(row);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox1"));
  layout->addWidget(list_);
  auto* actions = new QHBoxLayout;
  add_ = new QPushButton(QStringLiteral("Add"), this);
  add_->setObjectName(QStringLiteral("AddButton"));
  remove_ = new QPushButton(QStringLiteral("Remove"), this);
  remove_->setObjectName(QStringLiteral("RemoveButton"));
  actions->addWidget(add_);
  actions->addWidget(remove_);
  layout->addLayout(actions);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = diagram::AddButton(buttons, QStringLiteral("OK"), "OKBtn", QDialogButtonBox::AcceptRole);
  diagram::AddButton(buttons, QStringLiteral("Cancel"), "CancelBtn", QDialogButtonBox::RejectRole);
  connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Stops arrive in points, 72 to the inch, and start out in inches: 36 shows as "0.50". From here
  // on the list texts are the only working copy of the values.
  for (const std::int32_t points : tabStops) list_->addItem(Fixed2(points / 72.0));
  edit_->clear();
  add_->setEnabled(false);
  remove_->setEnabled(false);
  // Leading blanks are ignored, so a field with nothing but spaces leaves Add disabled.
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    QString left = text;
    while (!left.isEmpty() && left.front().isSpace()) left.remove(0, 1);
    add_->setEnabled(!left.isEmpty());
  });
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { remove_->setEnabled(row >= 0); });
  connect(add_, &QPushButton::clicked, this, [this] { AddClick(); });
  connect(remove_, &QPushButton::clicked, this, [this] { RemoveClick(); });
  connect(units_, &QPushButton::clicked, this, [this] { ToggleUnits(); });
}

// Rewrites the list texts in the new unit with two decimals: 0.50 in becomes 1.27 cm. Text in the
// edit field stays as typed and counts in whatever unit is shown when Add is pressed.
void TSetTabsDlg::ToggleUnits() {
  centimetres_ = !centimetres_;
  units_->setText(centimetres_ ? QStringLiteral("cm") : QStringLiteral("in"));
  for (int r = 0; r < list_->count(); ++r) {
    double v = 0;
    if (!Number(list_->item(r)->text(), v)) continue;
    list_->item(r)->setText(Fixed2(centimetres_ ? v * 2.54 : v / 2.54));
  }
}

void TSetTabsDlg::AddClick() {
  const QString text = edit_->text().trimmed();
  for (int r = 0; r < list_->count(); ++r)
    if (list_->item(r)->text() == text) {
      edit_->clear();
      return;
    }
  double value = 0;
  if (!Number(text, value)) {
    RateLimitedBeep();
    return;
  }
  // Looks for the first entry larger than the new value and inserts before it, or at the end if
  // there is none. Adding 1 to 0.50 and 1.50 gives row 1, which keeps an ascending list ascending.
  int at = list_->count();
  for (int r = 0; r < list_->count();) {
    double v = 0;
    if (!Number(list_->item(r)->text(), v)) {
      // takeItem hands over ownership, so the item must be deleted here. The following rows move
      // up by one, which is why r is not advanced in this branch.
      delete list_->takeItem(r);
      RateLimitedBeep();
      continue;
    }
    if (v > value) {
      at = r;
      break;
    }
    ++r;
  }
  // Entries removed in the loop can leave the initial position beyond the end: with 3 rows, one of
  // them dropped and none larger, at is still 3 while the count is 2.
  list_->insertItem(std::min(at, list_->count()), text);
  edit_->clear();
}

void TSetTabsDlg::RemoveClick() {
  const int row = list_->currentRow();
  if (row < 0) return;
  delete list_->takeItem(row);
  // Asks the list again, since another row may have become current after the removal.
  remove_->setEnabled(list_->currentRow() >= 0);
}

void TSetTabsDlg::OKBtnClick() {
  std::vector<std::int32_t> stops;
  for (int r = 0; r < list_->count(); ++r) {
    double v = 0;
    if (!Number(list_->item(r)->text(), v)) continue;
    // Inverse of the conversion on opening, rounded to whole points: 1.27 cm * 72 / 2.54 gives 36,
    // as does 0.50 in.
    const double points = centimetres_ ? v * 72.0 / 2.54 : v * 72.0;
    stops.push_back(static_cast<std::int32_t>(std::lround(points)));
  }
  // The result is collected in a local vector and replaces the caller's stops in one step, only on
  // OK.
  stops_ = std::move(stops);
  accept();
}

}  // namespace qor::diagram
