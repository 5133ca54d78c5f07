/*
 * Shows the engine's constants list in a grid and lets the user sort it, paste a name into the
 * equations, or add and store a constant. Grid row r stands for entry r of ConstantsList, so each
 * change of the list is followed by a refill of the grid. Changes are made in the list itself and
 * stay provisional: Paste and Store drop the backup, while Done, Cancel and closing the window
 * restore it. New constants come from a second dialog, whose entries the engine checks before it
 * may close.
 */
#include "shell/constants_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/program_settings.h"
#include "core/services.h"
#include "platform/text_codec.h"
#include "shell/equation_form.h"
#include "window_kit/modal_dialog.h"

namespace qor::shell {

namespace {

// The engine keeps its texts in Windows-1252 and Qt in Unicode; text crosses between the two
// through this pair.
QString Text(const std::string& text) { return platform::FromWindows1252(text); }
std::string Bytes(const QString& text) { return platform::ToWindows1252(text); }

}  // namespace

// ---- Add New Constant ------------------------------------------------------------------------------

TNewConstDlg::TNewConstDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Add New Constant"));
  auto* form = new QFormLayout(this);
  Name = new QLineEdit;
  Description = new QLineEdit;
  SIValue = new QLineEdit;
  SIUnits = new QLineEdit;
  EngValue = new QLineEdit;
  EngUnits = new QLineEdit;
  form->addRow(QStringLiteral("Name"), Name);
  form->addRow(QStringLiteral("Description"), Description);
  form->addRow(QStringLiteral("SI value"), SIValue);
  form->addRow(QStringLiteral("SI units"), SIUnits);
  form->addRow(QStringLiteral("Eng value"), EngValue);
  form->addRow(QStringLiteral("Eng units"), EngUnits);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  ConvertBtn = new QPushButton(QStringLiteral("Convert"));
  ConvertBtn->setEnabled(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(ConvertBtn);
  form->addRow(buttons);
  connect(ok, &QPushButton::clicked, this, &TNewConstDlg::OKClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ConvertBtn, &QPushButton::clicked, this, &TNewConstDlg::ConvertClick);
  // The rule is asked again on each change of either value, including the changes ConvertClick
  // makes itself.
  for (QLineEdit* value : {SIValue, EngValue})
    connect(value, &QLineEdit::textChanged, this, [this] { ConvertBtn->setEnabled(ConvertEnabled(Fields())); });
}

TNewConstantFields TNewConstDlg::Fields() const {
  return TNewConstantFields{Bytes(Name->text()),    Bytes(Description->text()), Bytes(SIValue->text()),
                            Bytes(SIUnits->text()), Bytes(EngValue->text()),    Bytes(EngUnits->text())};
}

void TNewConstDlg::Focus(TConstantField field) {
  QLineEdit* edit = nullptr;
  switch (field) {
    case TConstantField::Name: edit = Name; break;
    case TConstantField::SIValue: edit = SIValue; break;
    case TConstantField::EngValue: edit = EngValue; break;
    case TConstantField::SIUnits: edit = SIUnits; break;
    case TConstantField::EngUnits: edit = EngUnits; break;
    case TConstantField::None: break;
  }
  // With None there is no field to blame, and the focus stays where it is.
  if (edit != nullptr) {
    edit->setFocus();
    edit->selectAll();
  }
}

void TNewConstDlg::ConvertClick() {
  // Works on copies: the fields are written back only after a successful conversion, and the local
  // record is thrown away, since only OK fills Result.
  TNewConstantFields fields = Fields();
  TConstantRecord record;
  TConstantField bad = TConstantField::None;
  if (!ApplyConstantConvert(fields, record, bad)) {
    Focus(bad);
    return;
  }
  SIValue->setText(Text(fields.SIValue));
  EngValue->setText(Text(fields.EngValue));
}

void TNewConstDlg::OKClick() {
  TNewConstantFields fields = Fields();
  TConstantField bad = TConstantField::None;
  // On failure the dialog stays open with the offending field selected; Result counts only after
  // exec() has returned Accepted.
  if (!AcceptNewConstant(fields, Result, bad)) {
    Focus(bad);
    return;
  }
  accept();
}

// ---- Constants -------------------------------------------------------------------------------------

TConstantDlg::TConstantDlg(QWidget* parent, TOwnerDrawMemo* editor) : QDialog(parent), editor_(editor) {
  setWindowTitle(QStringLiteral("Constants"));
  auto* layout = new QVBoxLayout(this);
  Grid = new QTableWidget(0, 4);
  Grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description"), QStringLiteral("Value"), QStringLiteral("Units")});
  Grid->verticalHeader()->setVisible(false);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(Grid);
  auto* buttons = new QHBoxLayout;
  PasteBtn = new QPushButton(QStringLiteral("Paste"));
  PasteBtn->setDefault(true);
  AddBtn = new QPushButton(QStringLiteral("Add"));
  StoreBtn = new QPushButton(QStringLiteral("Store"));
  // Takes the place of Paste once AddConstant has put an unstored constant in the list.
  StoreBtn->hide();
  DoneBtn = new QPushButton(QStringLiteral("Done"));
  buttons->addWidget(PasteBtn);
  buttons->addWidget(StoreBtn);
  buttons->addStretch();
  buttons->addWidget(AddBtn);
  buttons->addStretch();
  buttons->addWidget(DoneBtn);
  layout->addLayout(buttons);
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TConstantDlg::HeaderClick);
  connect(PasteBtn, &QPushButton::clicked, this, &TConstantDlg::PasteClick);
  connect(AddBtn, &QPushButton::clicked, this, &TConstantDlg::AddClick);
  connect(StoreBtn, &QPushButton::clicked, this, &TConstantDlg::StoreClick);
  connect(DoneBtn, &QPushButton::clicked, this, &TConstantDlg::DoneClick);
  BeginConstantsWindow();
  // The first sizes are meant for 96 dots per inch: at 120, a width of 100 becomes 100 * 120 / 96
  // = 125.
  const auto scale = [this](int pixels) { return pixels * logicalDpiX() / 96; };
  if (ConstantsWindow.GridUnsized) {
    Grid->setColumnWidth(0, scale(100));
    Grid->setColumnWidth(1, scale(280));
    Grid->setColumnWidth(2, scale(95));
    resize(scale(620), scale(400));
  } else {
    // Remembered widths are pixels as last measured and are not scaled again. The fourth column is
    // not kept, because it stretches over the rest.
    for (int c = 0; c < 3; ++c) Grid->setColumnWidth(c, ConstantsWindow.ColumnWidths[static_cast<std::size_t>(c)]);
    resize(ConstantsWindow.Width, ConstantsWindow.Height);
  }
  FillGrid();
  // Tested again after FillGrid because fitting measures the cells, which must be there first.
  if (ConstantsWindow.GridUnsized) {
    // at its first size every name, value and unit shows whole
    results::FitGridColumns(*Grid);
    results::FitDialogToGrid(*this, *Grid);
  } else {
    Grid->setWordWrap(false);
  }
}

TConstantDlg::~TConstantDlg() {
  // Reached with finished_ false when the window was closed without Paste, Store or Done, by Esc
  // for instance; that counts as giving up the changes.
  if (!finished_) RestoreConstantsBackup();
  // The size and widths are kept whichever way the window closed.
  RememberConstantsWindow(width(), height(), {Grid->columnWidth(0), Grid->columnWidth(1), Grid->columnWidth(2)});
}

void TConstantDlg::FillGrid() {
  // Any unit system other than zero shows the English values and units.
  const int system = UnitSettings.UnitSystem != 0 ? ConstantEnglish : ConstantSI;
  Grid->setRowCount(static_cast<int>(ConstantsList.size()));
  for (int r = 0; r < static_cast<int>(ConstantsList.size()); ++r) {
    const TConstantRecord& c = ConstantsList[static_cast<std::size_t>(r)];
    std::string name = c.Name;
    // Constants show with a closing "#", added only where missing: "g" shows as "g#", and "g#"
    // stays as it is.
    if (name.empty() || name.back() != '#') name += '#';
    const std::string cells[4] = {name, c.Description, c.ValueText[static_cast<std::size_t>(system)], c.Units[static_cast<std::size_t>(system)]};
    // The grid owns its items and deletes the one it replaces, so refilling leaks nothing.
    for (int col = 0; col < 4; ++col) Grid->setItem(r, col, new QTableWidgetItem(Text(cells[col])));
  }
}

void TConstantDlg::HeaderClick(int column) {
  // Sorts the list and not the grid, so that a row number still finds its constant in PasteClick.
  SortConstantsByColumn(column);
  FillGrid();
}

void TConstantDlg::PasteClick() {
  const int row = Grid->currentRow();
  // The current row is -1 when none is chosen; Paste then does nothing and the window stays open.
  if (row < 0 || row >= static_cast<int>(ConstantsList.size())) return;
  // Taken from the list and not from the cell, so the "#" that FillGrid may have added is not
  // pasted.
  const std::string name = ConstantsList[static_cast<std::size_t>(row)].Name;
  DropConstantsBackup();
  // Keeps the destructor from restoring the backup.
  finished_ = true;
  CopyTextToClipboard(name);
  if (editor_ != nullptr) editor_->insertPlainText(Text(name));
  accept();
}

void TConstantDlg::AddConstant(const TConstantRecord& record) {
  ConstantsList.push_back(record);
  FillGrid();
  // The new constant was appended, so it is the last row until a header click sorts the list.
  Grid->selectRow(static_cast<int>(ConstantsList.size()) - 1);
  // From here the choice is to store the longer list or give it up: Paste goes, and Done reads
  // "Cancel" but still runs DoneClick.
  PasteBtn->hide();
  StoreBtn->show();
  DoneBtn->setText(QStringLiteral("Cancel"));
}

void TConstantDlg::AddClick() {
  TNewConstDlg dialog(this);
  if (dialog.exec() == QDialog::Accepted) AddConstant(dialog.Result);
}

void TConstantDlg::StoreClick() {
  DropConstantsBackup();
  finished_ = true;
  StoreConstants();
  accept();
}

void TConstantDlg::DoneClick() {
  // Done restores the list as well, so an order chosen by a header click does not outlast the
  // window.
  RestoreConstantsBackup();
  finished_ = true;
  reject();
}

}  // namespace qor::shell
