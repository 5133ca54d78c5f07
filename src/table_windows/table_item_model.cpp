/*
 * Answers a Qt view's questions about one table by reading the form of that kind each time, so no
 * cell value is copied here. Only the row count, the column count and the form pointer last
 * announced are stored, because Qt needs a shape that holds still between resets; ShapeChanged
 * compares them with the form and Refresh announces the new ones. Painting goes through data and
 * headerData, typing through flags and setData, which fills the form's edit fields and hands them
 * to RegisterEdit. Rows and columns count from 0 in Qt and from 1 in the form.
 */
#include "table_windows/table_item_model.h"

#include <QFont>
#include <QGuiApplication>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/display_helpers.h"
#include "core/settings.h"
#include "platform/text_codec.h"
#include "tables/table_commands.h"
#include "tables/table_model.h"
#include "window_kit/display_painting.h"

namespace qor::table_windows {

namespace {

// TextStyles[0..7] of the preferences: 16-bit entries from byte 128.
std::int32_t TextStyle(std::size_t index) { return Preferences.Word(128 + 2 * index); }

// Keeps the program's error state as it was: drawing a cell never leaves an error behind.
struct TErrorKeeper {
  std::int32_t saved = ErrorNumber;
  ~TErrorKeeper() { ErrorNumber = saved; }
};

}  // namespace

QColor TableBackgroundColor(std::int32_t index) {
  static const QColor colors[8] = {QColor(255, 255, 255), QColor(0, 255, 255), QColor(192, 192, 192),
                                   QColor(255, 255, 0),   QColor(0, 128, 128), QColor(255, 0, 255),
                                   QColor(0, 255, 0),     QColor(255, 255, 206)};
  return index >= 0 && index < 8 ? colors[index] : colors[0];
}

QColor CellTextColor(bool entered) {
  // Entry 4 holds the colour index of entered cells and entry 5 that of calculated ones: the words
  // at bytes 136 and 138 of the preferences.
  const TRgb rgb = RGBColorOfIndex(TextStyle(entered ? 4 : 5));
  return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

TTableItemModel::TTableItemModel(std::int32_t kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {
  rows_ = FormRows();
  columns_ = FormColumns();
  shownForm_ = Form();
}

TTableForm* TTableItemModel::Form() const { return TableForm(kind_); }

std::int32_t TTableItemModel::FormRows() const {
  const TTableForm* form = Form();
  if (form == nullptr || form->FirstColumn == nullptr || TableRows[kind_] <= 0) return 0;
  // SumRowShown is added as a number: 10 runs give 10 rows when it is 0 and 11 when it is 1.
  return TableRows[kind_] + form->SumRowShown;
}

std::int32_t TTableItemModel::FormColumns() const {
  const TTableForm* form = Form();
  return form == nullptr ? 0 : CountColumns(form->FirstColumn);
}

bool TTableItemModel::ShapeChanged() const {
  // The form pointer is compared too, since a table deleted and made again can come back with the
  // same counts in another object.
  return Form() != shownForm_ || FormRows() != rows_ || FormColumns() != columns_;
}

void TTableItemModel::Refresh() {
  // The members change between begin and end, as Qt requires: the views drop their indexes and
  // read the counts again afterwards.
  beginResetModel();
  rows_ = FormRows();
  columns_ = FormColumns();
  shownForm_ = Form();
  endResetModel();
}

// A valid parent is a cell, and cells have no children, so it gets 0. The stored counts are
// returned, so the shape changes only within a reset.
int TTableItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int TTableItemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant TTableItemModel::data(const QModelIndex& index, int role) const {
  TTableForm* form = Form();
  // The form may have shrunk since the last Refresh, so the index is checked against its present
  // size and not against rows_ and columns_.
  if (form == nullptr || !index.isValid() || index.row() >= FormRows() || index.column() >= FormColumns())
    return {};
  const std::int32_t row = index.row() + 1, col = index.column() + 1;
  const TTableColumn* column = FindColumn(form->FirstColumn, col);
  if (column == nullptr) return {};
  TErrorKeeper keep;
  const bool sumRow = kind_ == TableParametric && form->SumRowShown != 0 && row == TableRows[kind_] + 1;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // The cell of a refused entry answers with the text as typed, so that the reopened editor
      // shows it in place of the stored value.
      if (role == Qt::EditRole && form->BadEntry && form->EditRow == row && form->EditCol == col)
        return platform::FromWindows1252(form->EditText);
      std::string text;
      std::uint8_t status = 0;
      const std::int32_t mode =
          role == Qt::EditRole ? CellModeAny : (column->IsString != 0 ? CellModeString : CellModeNumber);
      form->GetMyCell(form->CurrentTable, row, col, text, CellTextLength, status, mode);
      return platform::FromWindows1252(text);
    }
    case Qt::ForegroundRole: {
      if (sumRow) return QColor(Qt::black);
      if (kind_ != TableParametric && kind_ != TableLookup) return CellTextColor(false);
      // HasSlot is asked first, so that Status is indexed only for a row the column has.
      return CellTextColor(column->HasSlot(row) && column->Status[static_cast<std::size_t>(row)] == 1);
    }
    case Qt::FontRole: {
      const bool entered = column->HasSlot(row) && column->Status[static_cast<std::size_t>(row)] == 1;
      const std::int32_t style = TextStyle(entered ? 6 : 7);
      // the grid's font of the preferences, in the style of the cell's kind
      QFont font = PreferredTableFont(QGuiApplication::font());
      if (style == 1) font.setItalic(true);
      if (style == 2) font.setBold(true);
      if (sumRow) font.setBold(true);
      return font;
    }
    case Qt::BackgroundRole: {
      const auto r = static_cast<std::size_t>(row);
      // A row's own colour wins over the column's. A Background outside 0 to 7 counts as none.
      if (r < form->RowInfo.size() && form->RowInfo[r].Background >= 0 && form->RowInfo[r].Background <= 7)
        return TableBackgroundColor(form->RowInfo[r].Background);
      return TableBackgroundColor(column->Color);
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TTableItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const TTableForm* form = Form();
  if (form == nullptr || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) {
    const TTableColumn* column = FindColumn(form->FirstColumn, section + 1);
    if (column == nullptr) return {};
    std::string name, units;
    form->HeaderInfo(*column, name, TableHeaderLength, units, TableHeaderLength);
    QString text = platform::FromWindows1252(name);
    if (!units.empty()) {
      // Units already in brackets get no second pair: kJ and [kJ] both show as [kJ] on the second
      // line.
      const bool bracketed = units.front() == '[';
      text += QStringLiteral("\n") + (bracketed ? QString() : QStringLiteral("[")) + platform::FromWindows1252(units) +
              (bracketed ? QString() : QStringLiteral("]"));
    }
    return text;
  }
  const std::int32_t n = section + 1;
  switch (kind_) {
    case TableParametric:
      return form->SumRowShown != 0 && n == TableRows[kind_] + 1 ? QStringLiteral("Sum") : QStringLiteral("Run %1").arg(n);
    case TableArrays:
      // With ArraysFirstIndex 0 the first row is labelled [0], with 1 it is [1].
      return QStringLiteral("[%1]").arg(n + ArraysFirstIndex - 1);
    default:
      return QStringLiteral("Row %1").arg(n);
  }
}

Qt::ItemFlags TTableItemModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // Runs of Parametric and Lookup tables are typed into; the Sum row and the other kinds are not.
  if ((kind_ == TableParametric || kind_ == TableLookup) && index.row() + 1 <= TableRows[kind_])
    flags |= Qt::ItemIsEditable;
  return flags;
}

bool TTableItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TTableForm* form = Form();
  if (form == nullptr || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  const TTableColumn* column = FindColumn(form->FirstColumn, index.column() + 1);
  if (column == nullptr) return false;
  // RegisterEdit is given only the form, so the cell, the text and its type must all be in the
  // edit fields before the call.
  form->EditRow = index.row() + 1;
  form->EditCol = index.column() + 1;
  // The conversion comes before the cut, so CellTextLength counts Windows-1252 bytes, one for each
  // character.
  form->EditText = platform::ToWindows1252(value.toString()).substr(0, CellTextLength);
  form->EditIsString = column->IsString != 0;
  if (!RegisterEdit(*form)) {
    Q_EMIT EditRefused(index);
    return false;
  }
  // an entry clears the calculated cells of its run and may change the Sum row
  Q_EMIT dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
  return true;
}

}  // namespace qor::table_windows
