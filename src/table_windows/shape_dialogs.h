// The dialogs of the Tables menu that change the shape of tables: Insert/Delete Runs of a Parametric
// table (or rows of a Lookup table), Insert/Delete Lookup Columns, and Delete Tables of a kind. Each acts
// on the engine's tables through the table commands when OK (or Delete) is pressed.
#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qor::table_windows {

// Where rows or columns go: at the top (left), at the bottom (right), or after a given one.
enum class TShapePosition { Start = 0, End = 1, After = 2 };

class TInsertRunsDlg : public QDialog {
  Q_OBJECT
 public:
  // kind: TableParametric or TableLookup.
  explicit TInsertRunsDlg(std::int32_t kind, QWidget* parent = nullptr);
  QComboBox* TableBox() const { return table_; }
  QRadioButton* InsertButton() const { return insert_; }
  QRadioButton* DeleteButton() const { return delete_; }
  QRadioButton* AtTop() const { return top_; }
  QRadioButton* AtBottom() const { return bottom_; }
  QRadioButton* AfterRow() const { return after_; }
  QSpinBox* AfterRowEdit() const { return afterRow_; }
  QSpinBox* RowsEdit() const { return count_; }
  void accept() override;
  void reject() override;

 private:
  void SetCaptions();
  std::int32_t kind_;
  QComboBox* table_;
  QRadioButton* insert_;
  QRadioButton* delete_;
  QRadioButton* top_;
  QRadioButton* bottom_;
  QRadioButton* after_;
  QSpinBox* afterRow_;
  QSpinBox* count_;
};

class TInsertColsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TInsertColsDlg(QWidget* parent = nullptr);
  QComboBox* TableBox() const { return table_; }
  QRadioButton* InsertButton() const { return insert_; }
  QRadioButton* DeleteButton() const { return delete_; }
  QRadioButton* AtLeft() const { return left_; }
  QRadioButton* AtRight() const { return right_; }
  QRadioButton* AfterColumn() const { return after_; }
  QSpinBox* AfterColEdit() const { return afterCol_; }
  QSpinBox* ColsEdit() const { return count_; }
  void accept() override;

 private:
  void SetCaptions();
  QComboBox* table_;
  QRadioButton* insert_;
  QRadioButton* delete_;
  QRadioButton* left_;
  QRadioButton* right_;
  QRadioButton* after_;
  QSpinBox* afterCol_;
  QSpinBox* count_;
};

class TDeleteTableDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDeleteTableDlg(std::int32_t kind, QWidget* parent = nullptr);
  QListWidget* TableList() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }
  // Deletes the selected tables, last first (the Delete button).
  void DeleteSelected();
  // " Parametric ", " Lookup ", " Arrays ", " Integral ".
  static const char* TableKindName(std::int32_t kind);

 private:
  void SetCaption();
  std::int32_t kind_;
  QListWidget* list_;
  QPushButton* delete_;
};

}  // namespace qor::table_windows
