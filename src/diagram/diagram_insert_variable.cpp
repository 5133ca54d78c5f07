/*
 * Lets the user pick a variable and a form of insertion, and turns the pair into markup text.
 * FillVarList builds the rows, each carrying its variable's number, and runs again when the array
 * box is toggled. OKBtnClick copies the choice into type_ and variable_ before it closes the
 * dialog. Markup looks the number up in MainModule afterwards, so the variables must not be
 * renumbered in between.
 */
#include "diagram/diagram_insert_variable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "core/problem_model.h"
#include "diagram/diagram_rich_text.h"
#include "platform/text_codec.h"

namespace qor::diagram {

namespace {

std::string Upper(std::string s) {
  // toupper is undefined for negative values, and Windows-1252 letters above 127 are negative
  // where char is signed, hence the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TInsertVarintoRTFDlg::TInsertVarintoRTFDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("InsertVarintoRTFDlg"));
  setWindowTitle(QStringLiteral("Insert Variable into Formatted Text"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* column = new QVBoxLayout;
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  column->addWidget(ListBox1);
  HideArrayElmtsCB = new QCheckBox(QStringLiteral("Hide array variables"), this);
  HideArrayElmtsCB->setObjectName(QStringLiteral("HideArrayElmtsCB"));
  column->addWidget(HideArrayElmtsCB);
  row->addLayout(column);
  auto* types = new QGroupBox(QStringLiteral("Insertion type"), this);
  types->setObjectName(QStringLiteral("InsertTypeRB"));
  auto* typeColumn = new QVBoxLayout(types);
  InsertTypeRB = new QButtonGroup(this);
  static const char* const captions[] = {"Value only", "Value and units", "Variable name=value", "Units only"};
  for (int k = 0; k < 4; ++k) {
    auto* b = new QRadioButton(QString::fromLatin1(captions[k]), types);
    b->setObjectName(QStringLiteral("InsertType%1").arg(k + 1));
    // The button ids are the insertion types themselves, 1 to 4, so checkedId needs no
    // translation.
    InsertTypeRB->addButton(b, k + 1);
    typeColumn->addWidget(b);
  }
  row->addWidget(types);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKBtn"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  // OK is wired to OKBtnClick and the box's accepted signal is left unconnected, so a refused
  // choice keeps the dialog open.
  connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(HideArrayElmtsCB, &QCheckBox::toggled, this, [this] { FillVarList(); });
  // The first type and the first variable are chosen.
  TypeButton(1)->setChecked(true);
  FillVarList();
  ok->setDefault(true);
}

QRadioButton* TInsertVarintoRTFDlg::TypeButton(int type) const {
  return static_cast<QRadioButton*>(InsertTypeRB->button(type));
}

void TInsertVarintoRTFDlg::FillVarList() {
  ListBox1->clear();
  std::vector<std::pair<std::string, std::int32_t>> names;
  const std::int32_t count = MainModule != nullptr ? MainModule->VariableCount : 0;
  for (std::int32_t k = 1; k <= count; ++k) {
    const TVariableInfo* v = MainModule->Variable(k);
    if (v == nullptr || v->Name.empty() || v->Name.front() == '@') continue;
    if (HideArrayElmtsCB->isChecked() && v->Name.back() == ']') continue;
    // The name is raised before the sort, so the order ignores case; equal names fall back to the
    // variable number.
    names.emplace_back(Upper(v->Name), k);
  }
  std::sort(names.begin(), names.end());
  for (const auto& [name, k] : names) {
    auto* row = new QListWidgetItem(platform::FromWindows1252(name), ListBox1);
    // Sorting breaks the link between row and variable number, so the row keeps the number as its
    // data.
    row->setData(Qt::UserRole, k);
  }
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TInsertVarintoRTFDlg::OKBtnClick() {
  const QListWidgetItem* row = ListBox1->currentItem();
  // Without a current row k is 0, a number no row carries, and the lookup below decides whether to
  // accept it.
  const std::int32_t k = row != nullptr ? row->data(Qt::UserRole).toInt() : 0;
  if (MainModule == nullptr || MainModule->Variable(k) == nullptr) {
    ShowMessageBox("Please select a variable from the list.", MsgWarning, false);
    return;
  }
  // checkedId is -1 with no button checked; that becomes type 1.
  type_ = std::max(1, InsertTypeRB->checkedId());
  variable_ = k;
  accept();
}

std::string TInsertVarintoRTFDlg::Markup() const {
  const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(variable_) : nullptr;
  if (v == nullptr || type_ < 1) return {};
  return InsertedVariableMarkup(type_, v->Name);
}

}  // namespace qor::diagram
