// Insert Variable into Formatted Text: the dialog that picks a variable of the main program and what to
// show of it (value, value and units, name and value, units). Its choice becomes the markup that a
// formatted-text box expands into the variable's current value in run mode.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QRadioButton;

namespace qor::diagram {

class TInsertVarintoRTFDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TInsertVarintoRTFDlg(QWidget* parent = nullptr);
  // Fills the list with the main program's variables in sorted order, shown upper-case, without names
  // beginning with "@" and, while "Hide array variables" is checked, names ending with "]".
  void FillVarList();
  // Takes the chosen type and variable; without a chosen variable it asks for one and stays open.
  void OKBtnClick();
  // After OK: the insertion type 1 to 4 and the variable's number.
  std::int32_t InsertType() const { return type_; }
  std::int32_t Variable() const { return variable_; }
  // The markup of the choice ("#", the type digit, the variable's name as stored, a blank); empty
  // before OK.
  std::string Markup() const;

  QListWidget* ListBox1 = nullptr;
  QCheckBox* HideArrayElmtsCB = nullptr;
  QButtonGroup* InsertTypeRB = nullptr;
  QRadioButton* TypeButton(int type) const;  // 1 to 4

 private:
  std::int32_t type_ = 0, variable_ = 0;
};

}  // namespace qor::diagram
