// The property dialogs of the diagram's buttons and of the tab stops of a formatted-text box: Show Plot
// Window Button, Help Button Information, Link Button Properties and Set Tab Positions. Each is a modal
// form with OK and Cancel that changes the record it was given only on OK; Delete answers with the
// result that tells the caller to remove or hide the button.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "core/diagram_records.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qor::diagram {

// Show Plot Window Button: caption, show bitmap and the plot (PlotNumber 1-based; a number outside the
// plots makes a new button). Delete answers Deleted.
class TDiagPlotButtonDlg : public QDialog {
  Q_OBJECT
 public:
  TDiagPlotButtonDlg(TDiagramButtonRecord& button, QWidget* parent = nullptr);
  static constexpr int Deleted = 6;
  void OKBtnClick();
  QListWidget* PlotNameList() const { return plots_; }

 private:
  TDiagramButtonRecord& b_;
  QLineEdit* caption_ = nullptr;
  QCheckBox* bitmap_ = nullptr;
  QListWidget* plots_ = nullptr;
};

// Help Button Information of a window: caption, help file and show bitmap. OK needs a file name; Delete
// empties caption and file name and answers OK (the caller then hides the button).
class THelpButtonInfoDlg : public QDialog {
  Q_OBJECT
 public:
  THelpButtonInfoDlg(TDiagramWindowState& window, QWidget* parent = nullptr);
  void OKBtnClick();
  void DeleteBtnClick();
  QPushButton* OKButton() const { return ok_; }

 private:
  TDiagramWindowState& w_;
  QLineEdit* caption_ = nullptr;
  QLineEdit* file_ = nullptr;
  QCheckBox* bitmap_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Link Button Properties: caption, picture, and what the button opens (1 external program, 2 problem
// file, 3 distributable file 1 to 5, 4 child window by hot-area number, 5 macro with parameters).
// hotAreas: the names of the hot areas. A link kind outside 0 to 10 is a new button. Delete answers
// Deleted.
class TDiagLinkButtonDlg : public QDialog {
  Q_OBJECT
 public:
  TDiagLinkButtonDlg(TDiagramButtonRecord& button, const std::vector<std::string>& hotAreas, QWidget* parent = nullptr);
  ~TDiagLinkButtonDlg() override;
  static constexpr int Deleted = 6;
  void OKBtnClick();
  void SetLinkType(int type);
  int LinkType() const { return type_; }
  QRadioButton* TypeButton(int type) const;
  QWidget* TypeInput(int type) const;

 private:
  TDiagramButtonRecord& b_;
  int type_ = 1;
  QLineEdit* caption_ = nullptr;
  QComboBox* image_ = nullptr;
  QButtonGroup* types_ = nullptr;
  QLineEdit *external_ = nullptr, *qor_ = nullptr, *macro_ = nullptr;
  QSpinBox* distributable_ = nullptr;
  QComboBox* children_ = nullptr;
  QPushButton *browseExt_ = nullptr, *browseQor_ = nullptr, *browseMacro_ = nullptr;
};

// Set Tab Positions: the tab stops of a paragraph, in points; shown in inches or centimetres.
class TSetTabsDlg : public QDialog {
  Q_OBJECT
 public:
  TSetTabsDlg(std::vector<std::int32_t>& tabStops, QWidget* parent = nullptr);
  void OKBtnClick();
  void AddClick();
  void RemoveClick();
  void ToggleUnits();
  QLineEdit* Edit() const { return edit_; }
  QListWidget* List() const { return list_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* RemoveButton() const { return remove_; }
  bool Centimetres() const { return centimetres_; }

 private:
  std::vector<std::int32_t>& stops_;
  QLineEdit* edit_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton *add_ = nullptr, *remove_ = nullptr, *units_ = nullptr;
  bool centimetres_ = false;
};

}  // namespace qor::diagram
