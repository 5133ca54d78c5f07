/*
 * Runs the dialogs that insert or delete table rows, insert or delete Lookup columns, and delete
 * whole tables. The two insert/delete dialogs work on the current table of a kind, so the table
 * picked in the combo box has its tab made current first. Both reduce the radio buttons to a
 * signed count n, negative for a deletion, and a number d of rows or columns kept ahead of the
 * change, then pass these to the table commands. A change that would leave nothing becomes a
 * question whether to delete the table. Their settings are held in static objects until the
 * program ends.
 */
#include "table_windows/shape_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_reset.h"
#include "driver/window_services.h"
#include "platform/text_codec.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"
#include "window_kit/modal_dialog.h"

namespace qor::table_windows {

namespace {

// The choices each dialog keeps from one use to the next.
struct TShapeChoice {
  bool Insert = true;
  TShapePosition Position = TShapePosition::Start;
  // Changed only by an OK with the After position; the other positions leave the earlier number to
  // be offered again.
  std::int32_t After = 1;
  std::int32_t Count = 1;
};
// Parametric runs and Lookup rows are remembered apart. The reference is to the kept object
// itself, so what accept writes is what the next dialog starts from. Every kind but TableLookup
// gets the Parametric choice.
TShapeChoice& RunsChoice(std::int32_t kind) {
  static TShapeChoice parametric, lookup;
  return kind == TableLookup ? lookup : parametric;
}
TShapeChoice& ColsChoice() {
  static TShapeChoice choice{true, TShapePosition::Start, 2, 1};
  return choice;
}

// A live reference: read again after an insertion or deletion, it gives the count as it is then.
std::int32_t& Rows(std::int32_t kind) { return TableRows[static_cast<std::size_t>(kind)]; }

void FillTabs(QComboBox* box, std::int32_t kind) {
  const TTableForm* form = TableForm(kind);
  if (form == nullptr) return;
  for (const std::string& tab : form->Tabs) box->addItem(platform::FromWindows1252(tab));
  // A negative TabIndex selects the first entry. The dialogs call this before they connect the
  // box, so filling it switches no table.
  box->setCurrentIndex(std::max(0, form->TabIndex));
}

// The chosen tab made current; false when the table being typed into could not be committed.
bool ChooseTab(std::int32_t kind, int index) {
  TTableForm* form = TableForm(kind);
  if (form == nullptr || index < 0) return false;
  if (index == form->TabIndex) return true;
  // TabControl1Change takes no argument, so the new index has to be in the form before the call.
  form->TabIndex = index;
  return form->TabControl1Change();
}

// Message 416; OK deletes the shown table of the kind.
void AskDeleteTable(std::int32_t kind) {
  // DeleteShownTable is told only the kind, so the table meant must already be the current one.
  // Any answer but OK leaves the table alone.
  if (ShowMessageBox(MessageTextOf(msg::ActionDeleteTableContinue), MsgWarnOKCancel, false) == MrOK)
    DeleteShownTable(kind);
}

// A remembered value below 1 is raised to 1, and QSpinBox itself holds the value within the range.
QSpinBox* Spin(QWidget* parent, std::int32_t value) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(1, 99999);
  spin->setValue(std::max(1, value));
  return spin;
}

}  // namespace

// ---- Insert or Delete Runs / Rows -----------------------------------------------------------------

TInsertRunsDlg::TInsertRunsDlg(std::int32_t kind, QWidget* parent) : QDialog(parent), kind_(kind) {
  const bool parametric = kind == TableParametric;
  setWindowTitle(parametric ? QStringLiteral("Insert or Delete Parametric Table Runs")
                            : QStringLiteral("Insert or Delete Lookup Table Rows"));
  ErrorNumber = 0;
  // The undo copy is taken on opening, ahead of any change. Cancel disposes of it; OK leaves it in
  // place.
  if (TTableForm* form = TableForm(kind)) MakeUndo(*form);
  auto* layout = new QVBoxLayout(this);
  table_ = new QComboBox(this);
  FillTabs(table_, kind);
  layout->addWidget(table_);
  insert_ = new QRadioButton(parametric ? QStringLiteral("Insert Runs") : QStringLiteral("Insert Rows"), this);
  delete_ = new QRadioButton(parametric ? QStringLiteral("Delete Runs") : QStringLiteral("Delete Rows"), this);
  layout->addWidget(insert_);
  layout->addWidget(delete_);
  // Radio buttons exclude each other within one parent. The group box keeps the position buttons
  // apart from Insert and Delete, which are children of the dialog; with a shared parent, choosing
  // a position would uncheck Insert or Delete.
  auto* where = new QGroupBox(this);
  auto* whereLayout = new QFormLayout(where);
  top_ = new QRadioButton(where);
  bottom_ = new QRadioButton(where);
  after_ = new QRadioButton(parametric ? QStringLiteral("After run") : QStringLiteral("After row"), where);
  const TShapeChoice& choice = RunsChoice(kind);
  afterRow_ = Spin(where, choice.After);
  whereLayout->addRow(top_);
  whereLayout->addRow(bottom_);
  whereLayout->addRow(after_, afterRow_);
  layout->addWidget(where);
  auto* countLayout = new QFormLayout;
  count_ = Spin(this, choice.Count);
  countLayout->addRow(parametric ? QStringLiteral("No. of runs") : QStringLiteral("No. of rows"), count_);
  layout->addLayout(countLayout);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TInsertRunsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TInsertRunsDlg::reject);
  (choice.Insert ? insert_ : delete_)->setChecked(true);
  (choice.Position == TShapePosition::Start ? top_ : choice.Position == TShapePosition::End ? bottom_ : after_)
      ->setChecked(true);
  SetCaptions();
  results::FitCaption(*this);
  // One connection is enough: insert_ also toggles when Delete is chosen, because it loses its
  // check then.
  connect(insert_, &QRadioButton::toggled, this, [this] { SetCaptions(); });
  connect(after_, &QRadioButton::toggled, this, [this](bool on) { afterRow_->setEnabled(on); });
  // The table is switched at once, not at OK, and the undo copy is taken again so that it belongs
  // to the table now shown.
  connect(table_, &QComboBox::currentIndexChanged, this, [this](int index) {
    ChooseTab(kind_, index);
    if (TTableForm* form = TableForm(kind_)) MakeUndo(*form);
  });
}

void TInsertRunsDlg::SetCaptions() {
  const bool insert = insert_->isChecked();
  top_->setText(insert ? QStringLiteral("At top") : QStringLiteral("From the top"));
  bottom_->setText(insert ? QStringLiteral("At bottom") : QStringLiteral("From the bottom"));
  afterRow_->setEnabled(after_->isChecked());
}

// Works out n (signed count) and d (rows kept ahead of the change) for f existing rows. The
// choices are stored before the tables are touched, so they are remembered even if the user then
// declines to delete the table.
void TInsertRunsDlg::accept() {
  TTableForm* form = TableForm(kind_);
  if (form == nullptr) return QDialog::reject();
  ChooseTab(kind_, table_->currentIndex());
  const std::int32_t f = std::max(Rows(kind_), 0);
  const bool insert = insert_->isChecked();
  std::int32_t n = insert ? count_->value() : -count_->value();
  TShapeChoice& choice = RunsChoice(kind_);
  choice.Insert = insert;
  choice.Count = count_->value();
  std::int32_t d = 0;  // the rows kept before the change
  if (bottom_->isChecked()) {
    choice.Position = TShapePosition::End;
    // Deleting 3 of 10 rows from the bottom gives d = 7, so rows 8 to 10 go. Inserting at the
    // bottom keeps all f rows ahead of the new ones.
    d = insert ? f : std::max(f + n, 0);
  } else if (after_->isChecked()) {
    choice.Position = TShapePosition::After;
    choice.After = afterRow_->value();
    // A row number past the end counts as the last row, which keeps d within 0 to f.
    d = std::min(afterRow_->value(), f);
  } else {
    choice.Position = TShapePosition::Start;
  }
  // With 10 rows, deleting 5 after row 8 gives n = -5 and d = 8; since -13 < -10, n becomes -2. An
  // insertion never gets here, because d is at most f.
  if (n - d < -f) n = d - f;  // a deletion takes at most the rows after the kept ones
  // No row would remain, so the whole table is offered for deletion instead. The dialog closes
  // whatever the answer.
  if (f + n <= 0) {
    AskDeleteTable(kind_);
    return QDialog::accept();
  }
  // InsertRows takes the row to insert after, DeleteRuns the first and last row to delete: d = 8
  // and n = -2 give rows 9 to 10. When n is 0, as for a deletion after the last row, nothing is
  // called.
  const bool done = n > 0 ? InsertRows(*form, d, n) : n < 0 ? DeleteRuns(*form, d + 1, d - n) : true;
  // Solve Table proposes LastRun as its last run, so it follows the new row count.
  if (done && kind_ == TableParametric) LastRun = Rows(kind_);
  QDialog::accept();
}

void TInsertRunsDlg::reject() {
  if (TTableForm* form = TableForm(kind_)) form->DisposeUndo();
  QDialog::reject();
}

// ---- Insert or Delete Lookup Table Columns -----------------------------------------------------------

TInsertColsDlg::TInsertColsDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Insert or Delete Lookup Table Columns"));
  ErrorNumber = 0;
  auto* layout = new QVBoxLayout(this);
  table_ = new QComboBox(this);
  FillTabs(table_, TableLookup);
  layout->addWidget(table_);
  insert_ = new QRadioButton(QStringLiteral("Insert Columns"), this);
  delete_ = new QRadioButton(QStringLiteral("Delete Columns"), this);
  layout->addWidget(insert_);
  layout->addWidget(delete_);
  auto* where = new QGroupBox(this);
  auto* whereLayout = new QFormLayout(where);
  left_ = new QRadioButton(where);
  right_ = new QRadioButton(where);
  after_ = new QRadioButton(QStringLiteral("After column"), where);
  const TShapeChoice& choice = ColsChoice();
  afterCol_ = Spin(where, choice.After);
  whereLayout->addRow(left_);
  whereLayout->addRow(right_);
  whereLayout->addRow(after_, afterCol_);
  layout->addWidget(where);
  auto* countLayout = new QFormLayout;
  count_ = Spin(this, choice.Count);
  countLayout->addRow(QStringLiteral("No. of Columns"), count_);
  layout->addLayout(countLayout);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TInsertColsDlg::accept);
  // No undo copy exists until OK is pressed, so Cancel needs no override as it does in the rows
  // dialog.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  (choice.Insert ? insert_ : delete_)->setChecked(true);
  (choice.Position == TShapePosition::Start ? left_ : choice.Position == TShapePosition::End ? right_ : after_)
      ->setChecked(true);
  SetCaptions();
  results::FitCaption(*this);
  connect(insert_, &QRadioButton::toggled, this, [this] { SetCaptions(); });
  connect(after_, &QRadioButton::toggled, this, [this](bool on) { afterCol_->setEnabled(on); });
}

void TInsertColsDlg::SetCaptions() {
  const bool insert = insert_->isChecked();
  // Switching to Delete, or opening with a remembered deletion, moves the position from right to
  // left. Only that moment is covered: the right button stays enabled and can be chosen again
  // afterwards.
  if (!insert && right_->isChecked()) left_->setChecked(true);
  left_->setText(insert ? QStringLiteral("At left") : QStringLiteral("From left"));
  right_->setText(insert ? QStringLiteral("At right") : QStringLiteral("From right"));
  afterCol_->setEnabled(after_->isChecked());
}

void TInsertColsDlg::accept() {
  TTableForm* form = TableForm(TableLookup);
  if (form == nullptr) return QDialog::reject();
  // If the tab change fails the dialog stays open with nothing altered and no choice stored.
  if (!ChooseTab(TableLookup, table_->currentIndex())) return;
  // Has to follow the tab change, so that the copy is of the table about to be altered.
  MakeUndo(*form);
  const std::int32_t columns = CountColumns(form->FirstColumn);
  const bool insert = insert_->isChecked();
  std::int32_t n = insert ? count_->value() : -count_->value();
  TShapeChoice& choice = ColsChoice();
  choice.Insert = insert;
  choice.Count = count_->value();
  std::int32_t d = 0;
  if (right_->isChecked()) {
    choice.Position = TShapePosition::End;
    d = insert ? columns : std::max(columns + n, 0);
  } else if (after_->isChecked()) {
    choice.Position = TShapePosition::After;
    choice.After = afterCol_->value();
    d = std::min(afterCol_->value(), columns);
  } else {
    choice.Position = TShapePosition::Start;
  }
  // The same limit as for rows: with 4 columns, deleting 3 after column 3 gives n = -3 and d = 3,
  // and n becomes -1.
  if (n - d < -columns) n = d - columns;
  if (columns + n <= 0) {
    AskDeleteTable(TableLookup);
    return QDialog::accept();
  }
  // The one command does both jobs, a negative n meaning a deletion. A result of 1 means it was
  // done.
  if (n == 0 || InsertLookupColumns(*form, d, n, UnitOfLastCalculation()) == 1) return QDialog::accept();
  // refused (message shown): the dialog stays open
}

// ---- Delete Tables -------------------------------------------------------------------------------

const char* TDeleteTableDlg::TableKindName(std::int32_t kind) {
  // The spaces on both sides let SetCaption join the word between the count and "table" without
  // adding any.
  switch (kind) {
    case TableParametric: return " Parametric ";
    case TableLookup: return " Lookup ";
    case TableArrays: return " Arrays ";
    case TableIntegral: return " Integral ";
    default: return " ";
  }
}

TDeleteTableDlg::TDeleteTableDlg(std::int32_t kind, QWidget* parent) : QDialog(parent), kind_(kind) {
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  // A button with ActionRole emits neither accepted nor rejected, so its click is connected
  // separately below.
  delete_ = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::ActionRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(delete_, &QPushButton::clicked, this, &TDeleteTableDlg::DeleteSelected);
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { SetCaption(); });
  if (const TTableForm* form = TableForm(kind)) {
    int n = 0;
    for (const std::string& tab : form->Tabs)
      list_->addItem(QString::number(++n) + QStringLiteral(". ") + platform::FromWindows1252(tab));
    if (form->TabIndex >= 0 && form->TabIndex < list_->count()) {
      list_->item(form->TabIndex)->setSelected(true);
      list_->scrollToItem(list_->item(form->TabIndex));
    }
  }
  // Needed when no item was selected above, since no selection signal then set the caption and the
  // button.
  SetCaption();
}

void TDeleteTableDlg::SetCaption() {
  const int selected = static_cast<int>(list_->selectedItems().size());
  // One selected Lookup table reads "Delete 1 Lookup table"; none or several take the plural.
  setWindowTitle(QStringLiteral("Delete ") + QString::number(selected) + QString::fromLatin1(TableKindName(kind_)) +
                 QStringLiteral("table") + (selected == 1 ? QString() : QStringLiteral("s")));
  delete_->setEnabled(selected > 0);
}

void TDeleteTableDlg::DeleteSelected() {
  ErrorNumber = 0;
  std::vector<int> chosen;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) chosen.push_back(i + 1);
  // Table numbers count from 1, and deleting one shifts those after it down. Going from the
  // highest keeps the rest valid: with 2 and 4 chosen, 4 goes first and 2 is still the second
  // table. An error stops the loop.
  for (auto it = chosen.rbegin(); it != chosen.rend() && ErrorNumber <= 0; ++it) {
    // Looked up again on each pass, because deleting the last table also removes the form.
    TTableForm* form = TableForm(kind_);
    if (form == nullptr) break;
    if (TableCount(kind_) <= 1) {
      // the last table: the form and its window go
      if (form->CurrentTable != *it) break;
      DeleteShownTable(kind_);
    } else {
      form->DeleteSingleTable(*it);
    }
  }
  ProblemUnchanged = false;
  // If tables remain, the first is made current, since the earlier index may belong to a deleted
  // one.
  if (TTableForm* form = TableForm(kind_); form != nullptr && TableCount(kind_) > 0) {
    form->TabIndex = 0;
    form->TabControl1Change();
    form->Repaint();
  }
  // the next calculation compiles again
  ClearCompiledEquations();
  accept();
}

}  // namespace qor::table_windows
