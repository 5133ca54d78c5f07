// The Unit Conversion Information dialog: the dimension sections of the unit list, the units of the
// chosen section under its dimension text, and the SI value of the chosen unit.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;

namespace qor::shell {

class TConvertInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TConvertInfoDlg(QWidget* parent);
  void FillDimensionBox();
  void FillUnitsBox(const QString& dimensionName);
  void DimensionBoxClick(int index);
  void UnitsBoxClick(int index);
  QListWidget* DimensionBox;
  QListWidget* UnitsBox;
  QLabel* ConvValue;
};

}  // namespace qor::shell
