// The Constants window (sorting, Paste into the Equations window, Add, Store, Done) and the Add New
// Constant dialog, over the engine's constants list.
#pragma once

#include <QDialog>

#include "driver/constants_services.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qor::shell {

class TOwnerDrawMemo;

class TNewConstDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNewConstDlg(QWidget* parent);
  QLineEdit* Name;
  QLineEdit* Description;
  QLineEdit* SIValue;
  QLineEdit* SIUnits;
  QLineEdit* EngValue;
  QLineEdit* EngUnits;
  QPushButton* ConvertBtn;
  // OK: the rules of the engine; the dialog closes with the new record only when they pass.
  void OKClick();
  void ConvertClick();
  TConstantRecord Result;

 private:
  TNewConstantFields Fields() const;
  void Focus(TConstantField field);
};

class TConstantDlg : public QDialog {
  Q_OBJECT
 public:
  TConstantDlg(QWidget* parent, TOwnerDrawMemo* editor);
  ~TConstantDlg() override;
  QTableWidget* Grid;
  QPushButton* PasteBtn;
  QPushButton* AddBtn;
  QPushButton* DoneBtn;
  QPushButton* StoreBtn;
  void FillGrid();
  void HeaderClick(int column);
  void PasteClick();
  // Add with the record the dialog gave (the dialog itself runs in AddClick).
  void AddConstant(const TConstantRecord& record);
  void AddClick();
  void StoreClick();
  void DoneClick();

 private:
  TOwnerDrawMemo* editor_;
  bool finished_ = false;
};

}  // namespace qor::shell
