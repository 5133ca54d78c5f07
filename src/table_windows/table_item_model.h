// The cells of a table window: a Qt item model over the current table of one kind's table form. It keeps
// no cells of its own: every answer is read from the form (GetMyCell and the column chain), and a typed
// value goes to the form's edit cell and is committed by RegisterEdit, so that undo, the Sum row and the
// macro lines stay the engine's.
#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include <cstdint>

namespace qor {
class TTableForm;
}

namespace qor::table_windows {

// Table background colours 0..7 (white, aqua, gray, yellow, teal, fuchsia, lime, buff).
QColor TableBackgroundColor(std::int32_t index);
// The text colour of entered (status 1) and calculated cells, from the preferences.
QColor CellTextColor(bool entered);

class TTableItemModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TTableItemModel(std::int32_t kind, QObject* parent = nullptr);
  std::int32_t Kind() const { return kind_; }
  // The form of the kind (nullptr while it does not exist).
  TTableForm* Form() const;
  // Reads the table's shape again and tells the views that every cell may have changed.
  void Refresh();
  // Whether the shape the views know differs from the form's.
  bool ShapeChanged() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Commits typed text through the form's RegisterEdit; false (the form's BadEntry set, the text kept in
  // its edit fields) when the text is not a number.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 Q_SIGNALS:
  // A typed text was refused: the view opens the cell's editor again with that text.
  void EditRefused(const QModelIndex& index);

 private:
  std::int32_t FormRows() const;
  std::int32_t FormColumns() const;
  std::int32_t kind_;
  std::int32_t rows_ = 0, columns_ = 0;
  const TTableForm* shownForm_ = nullptr;
};

}  // namespace qor::table_windows
