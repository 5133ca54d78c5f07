/*
 * Lets the user pick a dimension, then one of its units, and shows the conversion text for that
 * unit. A dimension change refills the unit list, and a unit change looks up the text. Strings are
 * Windows-1252 on the core side and QString in the widgets, so they are converted at each
 * crossing.
 */
#include "shell/unit_info_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/unit_info.h"
#include "platform/text_codec.h"

namespace qor::shell {

TConvertInfoDlg::TConvertInfoDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Unit Conversion Information"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Dimension:")), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Defined Units:")), 0, 1);
  DimensionBox = new QListWidget;
  UnitsBox = new QListWidget;
  grid->addWidget(DimensionBox, 1, 0);
  grid->addWidget(UnitsBox, 1, 1);
  ConvValue = new QLabel;
  QFont bold = ConvValue->font();
  bold.setBold(true);
  ConvValue->setFont(bold);
  ConvValue->setStyleSheet(QStringLiteral("color: red"));
  grid->addWidget(ConvValue, 2, 0, 1, 2);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  grid->addWidget(ok, 3, 1, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(DimensionBox, &QListWidget::currentRowChanged, this, &TConvertInfoDlg::DimensionBoxClick);
  connect(UnitsBox, &QListWidget::currentRowChanged, this, &TConvertInfoDlg::UnitsBoxClick);
  FillDimensionBox();
}

void TConvertInfoDlg::FillDimensionBox() {
  // Blocked signals keep clear() and setCurrentRow() from running DimensionBoxClick, so the units
  // are filled by a direct call below.
  const QSignalBlocker block(DimensionBox);
  DimensionBox->clear();
  for (const std::string& name : UnitDimensionNames()) DimensionBox->addItem(platform::FromWindows1252(name));
  // An index outside the new list falls back to the first row: 7 with five names becomes 0.
  if (SelectedDimension < 0 || SelectedDimension >= DimensionBox->count()) SelectedDimension = 0;
  if (DimensionBox->count() > 0) {
    DimensionBox->setCurrentRow(SelectedDimension);
    FillUnitsBox(DimensionBox->item(SelectedDimension)->text());
  }
}

void TConvertInfoDlg::FillUnitsBox(const QString& dimensionName) {
  const QSignalBlocker block(UnitsBox);
  UnitsBox->clear();
  for (const std::string& item : UnitsOfDimension(platform::ToWindows1252(dimensionName)))
    UnitsBox->addItem(platform::FromWindows1252(item));
}

void TConvertInfoDlg::DimensionBoxClick(int index) {
  ConvValue->clear();
  // The index is -1 when no row is current; the row already selected keeps its unit list.
  if (index < 0 || index == SelectedDimension) return;
  SelectedDimension = index;
  FillUnitsBox(DimensionBox->item(index)->text());
}

void TConvertInfoDlg::UnitsBoxClick(int index) {
  ConvValue->clear();
  // Row 0 holds the dimension text, not a unit, so choosing it only clears the value. Row 3 pairs
  // the unit in item 3 with the dimension in item 0.
  if (index <= 0 || UnitsBox->count() == 0) return;
  const std::string unit = platform::ToWindows1252(UnitsBox->item(index)->text());
  const std::string dimension = platform::ToWindows1252(UnitsBox->item(0)->text());
  ConvValue->setText(platform::FromWindows1252(UnitConversionText(unit, dimension)));
}

}  // namespace qor::shell
