/*
 * Keeps the cells of the Parametric, Lookup, Arrays and Integral tables as linked lists of
 * columns, and reads, writes, sums, creates, switches and frees them. Parametric and Lookup tables
 * are owned by records in TableLists; the form works on the current one through the raw pointer
 * FirstColumn and its own copies of sizes, title and row information. Changing tabs therefore
 * saves the form's state into the old record before it loads the new one. A new table takes its
 * size from the globals TableRows and TableColumns, which must be set before the columns are
 * built. The last part resolves table names for equations: window tabs first, then loaded lookup
 * files, then the disk.
 */
#include "tables/table_model.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/solution_records.h"
#include "core/substance_objects.h"
#include "core/text_helpers.h"

namespace qor {

namespace {

// The number TableKindToTag gives for kind 1. NewTableColumn compares its tag with it to choose
// the starting status of the cells.
constexpr std::int32_t ParametricTag = 4;
constexpr std::size_t UncertaintyTextLength = 254;
// A value counts as empty when it reaches this share of NoValue, so a NoValue that has picked up a
// small rounding error still reads as empty.
constexpr Extended EmptyCellRatio = 0.99999L;
// Also a possible cell value, so a caller that passes a mode has to look at the diagnostic and not
// at this number alone.
constexpr Extended ModeMismatchResult = -999;

// Null until SetLookupFileLoader is called; until then LoadInto fails with the file name error.
TLookupFileLoader g_lookupLoader = nullptr;

// Kinds count from 1 and index the arrays TableForms, TableLists, TableRows and TableColumns
// directly, so a kind from outside has to pass this test first.
bool ValidKind(std::int32_t kind) { return kind >= 1 && kind <= TableKindCount; }

std::string Cut(const std::string& text, std::size_t length) { return text.substr(0, std::min(length, text.size())); }

bool IsEmptyValue(Extended value) { return value / NoValue > EmptyCellRatio; }

// Null when there is no main module, so callers test the result before they read a format or
// units.
TVariableInfo* MainVariable(std::int32_t k) { return MainModule != nullptr ? MainModule->Variable(k) : nullptr; }


}  // namespace

// ---- Kinds -------------------------------------------------------------------------------------

bool TableSumRow() { return Preferences.Byte(PreferenceTableSumRow) != 0; }
void SetTableSumRow(bool on) { Preferences.SetByte(PreferenceTableSumRow, on ? 1 : 0); }

// Kind 1 gives tag 4 and kind 3 gives 2 * 3 + 2 = 8, which TagToTableKind turns back into
// TableArrays. An invalid kind gives 0.
std::int32_t TableKindToTag(std::int32_t kind) { return ValidKind(kind) ? 2 * kind + 2 : 0; }

std::int32_t TagToTableKind(std::int32_t tag) {
  switch (tag) {
    case 4: return TableParametric;
    case 6: return TableLookup;
    case 8: return TableArrays;
    case 10: return TableIntegral;
    default: return 0;
  }
}

// ---- Columns -----------------------------------------------------------------------------------

namespace {
// Goes up whenever a column is made or destroyed, so that IndexedColumn can tell whether its
// stored pointers may still be used.
std::uint64_t g_columnGeneration = 0;
}

std::uint64_t ColumnGeneration() { return g_columnGeneration; }

TTableColumn::TTableColumn() { ++g_columnGeneration; }

// The tail is freed in the loop of FreeColumns. Left to the member Next, each column would destroy
// its successor from inside its own destructor, and a long table would nest as deep as it has
// columns.
TTableColumn::~TTableColumn() {
  ++g_columnGeneration;
  FreeColumns(Next);
}

// Finds column col through an index kept between calls, because cell reads are frequent. The index
// belongs to one list and one column generation; a different list, a column made or freed
// anywhere, or an entry whose Number has changed makes one walk rebuild it. Asking for a column
// that does not exist walks the list every time.
TTableColumn* TTableForm::IndexedColumn(const TTableColumn* first, std::int32_t col) {
  const auto slot = static_cast<std::size_t>(col - 1);
  // The order of the tests matters: the generation is compared before the entry is dereferenced,
  // since after a change the pointer could refer to a freed column.
  if (first == indexFirst_ && indexGeneration_ == g_columnGeneration && col >= 1 && slot < index_.size() &&
      index_[slot] != nullptr && index_[slot]->Number == col)
    return index_[slot];
  indexFirst_ = first;
  indexGeneration_ = g_columnGeneration;
  index_.clear();
  TTableColumn* found = nullptr;
  for (TTableColumn* c = const_cast<TTableColumn*>(first); c != nullptr; c = c->Next.get()) {
    // index_ grows to the largest number met, so this limit bounds its size. A column numbered
    // outside it is still found by the walk below, only without the index.
    if (c->Number >= 1 && c->Number <= MaxParametricColumns * 100) {
      if (static_cast<std::size_t>(c->Number) > index_.size()) index_.resize(static_cast<std::size_t>(c->Number), nullptr);
      // With a duplicate number the first column in the list wins, the same one FindColumn
      // returns.
      if (index_[static_cast<std::size_t>(c->Number - 1)] == nullptr) index_[static_cast<std::size_t>(c->Number - 1)] = c;
    }
    if (found == nullptr && c->Number == col) found = c;
  }
  return found;
}

// Each column's Next is taken out before the column is destroyed, so its destructor finds nothing
// left to free and the depth stays constant. first is null afterwards.
void FreeColumns(std::unique_ptr<TTableColumn>& first) {
  while (first) {
    std::unique_ptr<TTableColumn> next = std::move(first->Next);
    first = std::move(next);
  }
}

// The highest row number both vectors can take; slot 0 exists but is not counted. Vectors of 13
// entries give 12.
std::int32_t TTableColumn::SlotCount() const {
  const std::size_t n = std::min(Values.size(), Status.size());
  return n == 0 ? 0 : static_cast<std::int32_t>(n - 1);
}

// A row without a slot reads as empty, so callers may ask for rows past the end.
Extended TTableColumn::Cell(std::int32_t row) const {
  return HasSlot(row) ? Values[static_cast<std::size_t>(row)] : NoValue;
}

// A header can hold the name, a carriage return and then the units; only the part before the
// return is the name.
std::string TTableColumn::Name() const {
  const std::string header = Cut(Header, TableHeaderLength);
  const std::size_t cr = header.find('\r');
  return cr == std::string::npos ? header : header.substr(0, cr);
}

TTableColumn* FindColumn(TTableColumn* first, std::int32_t col) {
  for (TTableColumn* c = first; c != nullptr; c = c->Next.get())
    if (c->Number == col) return c;
  return nullptr;
}

// The cast only lets both versions share one loop; the list is not changed.
const TTableColumn* FindColumn(const TTableColumn* first, std::int32_t col) {
  return FindColumn(const_cast<TTableColumn*>(first), col);
}

std::int32_t CountColumns(const TTableColumn* first) {
  std::int32_t n = 0;
  for (const TTableColumn* c = first; c != nullptr; c = c->Next.get()) ++n;
  return n;
}

// Makes one column whose rows 0..n+1 are all empty: n = 10 gives Slots 11 and vectors of 12
// entries. Status starts at 0 (calculated) for the Parametric tag and at 1 otherwise. Returns null
// after showing the message when memory runs out, so callers must test the result.
std::unique_ptr<TTableColumn> NewTableColumn(std::int32_t n, std::int32_t tag) {
  std::unique_ptr<TTableColumn> column;
  try {
    // A negative count takes the same way out as missing memory; cast to size_t it would ask for a
    // huge block.
    if (n < 0) throw std::bad_alloc();
    column = std::make_unique<TTableColumn>();
    const std::size_t slots = static_cast<std::size_t>(n) + 1;
    column->Values.assign(slots + 1, NoValue);
    column->Status.assign(slots + 1, tag == ParametricTag ? 0 : 1);
    column->Slots = static_cast<std::int32_t>(slots);
    column->ValueBytes = static_cast<std::int32_t>(std::min<std::size_t>(slots * 10, INT32_MAX));
  } catch (const std::bad_alloc&) {
    ShowMessageBox(MessageTextOf(msg::NotEnoughMemoryComplete), MsgError, false);
    return nullptr;
  }
  return column;
}

// ---- Form --------------------------------------------------------------------------------------

TTableForm::TTableForm(std::int32_t kind) : Kind(kind) {}

// The model also works without a window, with View null.
void TTableForm::Repaint() const {
  if (View != nullptr) View->Repaint();
}

// The counts of -1 go with the empty list and mark that there is no undo copy.
void TTableForm::DisposeUndo() {
  FreeColumns(UndoColumns);
  UndoRows = UndoCols = -1;
}

// Tables count from 1 while the list counts from 0. Null for a kind without a list and for a
// number out of range; several callers then fall back to the current table.
TTableRecord* TTableForm::Record(std::int32_t n) const {
  const TTableList* list = ValidKind(Kind) ? TableLists[static_cast<std::size_t>(Kind)].get() : nullptr;
  if (list == nullptr || n < 1 || static_cast<std::size_t>(n) > list->size()) return nullptr;
  return (*list)[static_cast<std::size_t>(n - 1)].get();
}

// An unknown table number gives the current table's columns and not null, so a caller that must
// notice a wrong number has to check it itself.
TTableColumn* TTableForm::ColumnsOf(std::int32_t n) const {
  if (n == 0 || n == CurrentTable) return FirstColumn;
  const TTableRecord* record = Record(n);
  return record != nullptr ? record->FirstColumn.get() : FirstColumn;
}

// Gives the pointer that owns the current table's list: the record's for Parametric and Lookup,
// the form's OwnColumns otherwise. Changes to the head of the list go through it. fallbackOwner_
// is there because a reference must refer to something even when the table has no record.
std::unique_ptr<TTableColumn>& TTableForm::ColumnOwner() {
  if (Kind == TableParametric || Kind == TableLookup) {
    if (TTableRecord* record = Record(CurrentTable)) return record->FirstColumn;
    return fallbackOwner_;
  }
  return OwnColumns;
}

// Needed after the head of the owned list has changed, since FirstColumn is a plain copy of that
// pointer and would otherwise refer to a column that is no longer first or no longer exists.
void TTableForm::RelinkFirstColumn() { FirstColumn = ColumnOwner().get(); }

// In a Lookup table the style decides and the IsString flag may lag behind it; StrVarType brings
// the flag up to date.
bool TTableForm::IsStringColumn(const TTableColumn& column) const {
  if (Kind == TableLookup) return column.Style == StyleString;
  return column.IsString != 0;
}

// A Parametric cell is shown in its variable's present format, so a format change takes effect
// without touching the column. The column's own style and digits serve the other kinds and a
// column whose variable is not found.
TNumberFormat TTableForm::CellFormat(const TTableColumn& column) const {
  if (Kind == TableParametric)
    if (const TVariableInfo* v = MainVariable(column.VarNo)) return v->Format;
  return TNumberFormat{column.Style, column.Digits};
}

// Table number 0, the current number or an unknown one reads the form's own columns. record stays
// null then, which makes CellValue take the title from the form. A mode mismatch is returned in
// mismatch, which is cleared first.
Extended TTableForm::GetMyCell(std::int32_t tableNo, std::int32_t row, std::int32_t col, std::string& text,
                               std::size_t maxLen, std::uint8_t& status, std::int32_t mode, TDiagnostic& mismatch) {
  const TTableRecord* record = nullptr;
  if (tableNo > 0 && tableNo != CurrentTable) record = Record(tableNo);
  const TTableColumn* first = record != nullptr ? record->FirstColumn.get() : FirstColumn;
  mismatch = {};
  return CellValue(first, record, row, col, text, maxLen, status, mode, true, &mismatch);
}

// Same read, but without a place for the mismatch, so CellValue leaves it as the pending error.
Extended TTableForm::GetMyCell(std::int32_t tableNo, std::int32_t row, std::int32_t col, std::string& text,
                               std::size_t maxLen, std::uint8_t& status, std::int32_t mode) {
  const TTableRecord* record = nullptr;
  if (tableNo > 0 && tableNo != CurrentTable) record = Record(tableNo);
  const TTableColumn* first = record != nullptr ? record->FirstColumn.get() : FirstColumn;
  return CellValue(first, record, row, col, text, maxLen, status, mode, true, nullptr);
}

// Does every cell read, including the special row codes for finding a column, its header and the
// table title. When there is no such column or row it returns NoValue and leaves text and status
// as they came in, so callers should set them beforehand. The text is cut to maxLen.
Extended TTableForm::CellValue(const TTableColumn* first, const TTableRecord* record, std::int32_t row,
                               std::int32_t col, std::string& text, std::size_t maxLen, std::uint8_t& status,
                               std::int32_t mode, bool withUncertainty, TDiagnostic* mismatch) {
  if (first == nullptr) return NoValue;

  // Here text is input: the column name to look for, compared without regard to case. It comes
  // back cut and in upper case; the result is the column's number, or -1.
  if (row == CellRowFindColumn) {
    text = UpperCase1252(Cut(text, maxLen));
    for (const TTableColumn* c = first; c != nullptr; c = c->Next.get())
      if (UpperCase1252(c->Name()) == text) return c->Number;
    return -1;
  }

  const TTableColumn* column = IndexedColumn(first, col);
  if (column == nullptr) return NoValue;
  if (row == CellRowHeader) {
    text = Cut(column->Name(), maxLen);
    return CellRowHeader;
  }
  // Header and title reads answer with their own row code as the sign of success. The title too
  // needs a col that exists, because the column is looked up before this test.
  if (row == CellRowTitle) {
    text = Cut(record != nullptr ? record->Title : TableTitle, maxLen);
    return CellRowTitle;
  }
  if (!column->HasSlot(row)) return NoValue;

  const TNumberFormat format = CellFormat(*column);
  switch (Kind) {
    case TableParametric: status = column->Status[static_cast<std::size_t>(row)]; break;
    case TableLookup: status = 1; break;
    default: status = 0; break;
  }
  const Extended value = column->Values[static_cast<std::size_t>(row)];
  const bool isString = IsStringColumn(*column);
  // The mode states which type the caller accepts. On a mismatch status is already set but text
  // keeps its old content.
  if ((mode == CellModeString && !isString) || (mode == CellModeNumber && isString)) {
    // the record is made only for a mismatch: a cell read is too frequent to build one each time
    const TDiagnostic failure = DiagnosticOf(msg::IllegalAssignmentFormatString);
    if (mismatch != nullptr) *mismatch = failure;
    else LeavePending(failure);
    return ModeMismatchResult;
  }
  if (IsEmptyValue(value) || maxLen == 0) {
    text.clear();  // a caller that asks for no text gets none, without formatting the value
  } else {
    FormatNumber(text, format, value);
    text = Cut(text, maxLen);
  }

  // withUncertainty is false when CellUncertainty itself reads a cell through this method; without
  // that the two would call each other again.
  if (withUncertainty && Kind == TableParametric && !TableUncertainties.empty() &&
      OpenProblemSolution.UncertaintyTableResult &&
      !text.empty()) {
    Extended u = 0;
    if (CellUncertainty(*column, row, value, u)) {
      // The row after the last run is the Sum row (row 11 of a table with 10 runs). Its
      // uncertainty is the one FillSumAvg has stored, not that of a run.
      if (row == TableRows[static_cast<std::size_t>(Kind)] + 1) u = column->SumUncertainty;
      // Not null here, since CellUncertainty returns true only when the variable was found.
      const TVariableInfo* v = MainVariable(column->VarNo);
      std::string uText;
      FormatNumber(uText, v->Format, u);
      text = Cut(Cut(text + PlusMinusChar + uText, UncertaintyTextLength), maxLen);
    }
  }
  return value;
}

// Gets the uncertainty of one cell in u. UncertaintyVar 0 takes the run's entry of
// TableUncertainties; a positive one takes the variable's own Uncertainty unless a column of the
// table supplies it run by run. False, with u unchanged, means the variable is missing or has no
// uncertainty. A true result can still carry NoValue for a run that has no entry.
bool TTableForm::CellUncertainty(const TTableColumn& column, std::int32_t row, Extended value, Extended& u) {
  const TVariableInfo* v = MainVariable(column.VarNo);
  if (v == nullptr || v->UncertaintyVar < 0 || v->Uncertainty == NoValue) return false;
  if (v->UncertaintyVar == 0) {
    u = (row >= 0 && static_cast<std::size_t>(row) < TableUncertainties.size())
            ? TableUncertainties[static_cast<std::size_t>(row)]
            : NoValue;
  } else {
    u = v->Uncertainty;
    // MeasuredVars and UncertaintyVars are parallel lists read from index 1. When this column's
    // variable is paired with a variable w that has a column here, the cell of w in the same row
    // replaces the fixed uncertainty.
    const std::int32_t measured = std::clamp(UncertaintySettings.MeasuredCount, 0, 30);
    for (std::int32_t i = 1; i <= measured; ++i) {
      const std::int32_t w = UncertaintySettings.UncertaintyVars[static_cast<std::size_t>(i)];
      if (UncertaintySettings.MeasuredVars[static_cast<std::size_t>(i)] != column.VarNo || w <= 0) continue;
      for (const TTableColumn* c = FirstColumn; c != nullptr; c = c->Next.get()) {
        if (c->VarNo != w) continue;
        std::string ignored;
        std::uint8_t status = 0;
        u = CellValue(FirstColumn, nullptr, row, c->Number, ignored, CellTextLength, status, CellModeAny, false, nullptr);
      }
    }
  }
  // A relative uncertainty is a fraction of the cell's value: 0.05 at a value of 200 becomes 10.
  if (v->RelativeUncertainty != 0) u *= value;
  return true;
}

// Writes one cell and brings everything that depends on it up to date: status, the calculated
// cells of the run, the Sum row and the macro recording. In a Parametric table mode 0 leaves the
// status alone, any other mode sets it to entered or, for an empty value, calculated, and only a
// positive mode lets a filled value clear the run's calculated cells. An unknown table number
// means the current table; a cell that does not exist only beeps.
void TTableForm::SetmyCell(std::int32_t tableNo, std::int32_t sumUpdate, Extended value, std::int32_t row,
                           std::int32_t col, std::int32_t mode) {
  TTableRecord* record = Record(tableNo);
  // The current table is read from the form itself, whose row count is always current.
  const bool current = record == nullptr || tableNo == CurrentTable;
  if (record == nullptr) tableNo = CurrentTable;
  TTableColumn* first = current ? FirstColumn : record->FirstColumn.get();
  const std::int32_t rows = current ? TableRows[static_cast<std::size_t>(Kind)] : record->Rows;

  TTableColumn* column = IndexedColumn(first, col);
  if (column == nullptr || !column->HasSlot(row)) {
    RateLimitedBeep();
    return;
  }
  Extended& cell = column->Values[static_cast<std::size_t>(row)];
  const Extended old = cell;
  cell = value;
  // Writing the value the cell already has ends here: status, sum and ProblemUnchanged stay as
  // they are and no macro line is recorded.
  if (value == old) return;

  if (Kind != TableParametric) {
    column->Status[static_cast<std::size_t>(row)] = 1;
  } else {
    const bool filled = value != NoValue;
    // Has to come before the run is cleared: clearing empties cells of status 0, so a value just
    // entered survives only because its status is already 1.
    if (mode != 0) column->Status[static_cast<std::size_t>(row)] = filled ? 1 : 0;
    // Emptying a cell clears the run's calculated cells whatever the mode, as they may have
    // depended on the value that is gone.
    if ((filled && mode > 0) || !filled) {
      if (current) {
        ClearTableRun(row);
      } else {
        // The same clearing as ClearTableRun, but with the sizes from the record, since that
        // method works with the globals of the current table.
        for (TTableColumn* c = first; c != nullptr; c = c->Next.get()) {
          if (c->Number < 1 || c->Number > record->Cols || !c->HasSlot(row)) continue;
          if (c->Status[static_cast<std::size_t>(row)] != 0) continue;
          c->Values[static_cast<std::size_t>(row)] = NoValue;
          if (record->SumRowShown == 1 && c->HasSlot(record->Rows + 1))
            c->Values[static_cast<std::size_t>(record->Rows + 1)] = NoValue;
        }
      }
    }
  }

  // The sum is corrected by the difference and not added up again: sum 30, old 10, new 12 gives
  // 32. If the old value, the new value or the sum is empty, no difference can be taken and the
  // sum becomes empty until FillSumAvg runs. The test on row keeps a write to the Sum row itself
  // out.
  if (sumUpdate > 0 && Kind == TableParametric && TableSumRow() && row <= rows && column->HasSlot(rows + 1)) {
    Extended& sum = column->Values[static_cast<std::size_t>(rows + 1)];
    if (old == NoValue || value == NoValue || sum == NoValue)
      sum = NoValue;
    else
      sum = sum - old + value;
    Repaint();
  }

  ProblemUnchanged = false;

  // Writes made with mode 0 or below in a Parametric table are not recorded. With a comma as
  // ArgumentSeparator, 5 put into row 3, column 2 of table Data gives the line
  // Lookup['Data',3,2]=5.
  if (RecordingMacro && (Kind == TableLookup || (Kind == TableParametric && mode > 0))) {
    const std::string caption = tableNo >= 1 && static_cast<std::size_t>(tableNo) <= Tabs.size()
                                    ? Tabs[static_cast<std::size_t>(tableNo - 1)]
                                    : TableTitle;
    std::string valueText;
    FormatNumber(valueText, CellFormat(*column), value);
    RecordMacroLine(std::string(Kind == TableLookup ? "Lookup['" : "Parametric['") + caption + "'," +
                    std::to_string(row) + ArgumentSeparator + std::to_string(col) + "]=" + valueText);
  }
}

// Empties the cells of one run that have status 0 and leaves the entered ones. The Sum cell of
// each such column is emptied too, as it no longer matches. Works only on the current Parametric
// table, whose sizes it takes from the globals.
void TTableForm::ClearTableRun(std::int32_t run) {
  const std::int32_t columns = TableColumns[TableParametric];
  const std::int32_t sumSlot = TableRows[TableParametric] + 1;
  for (TTableColumn* c = FirstColumn; c != nullptr; c = c->Next.get()) {
    if (c->Number < 1 || c->Number > columns || !c->HasSlot(run)) continue;
    if (c->Status[static_cast<std::size_t>(run)] != 0) continue;
    c->Values[static_cast<std::size_t>(run)] = NoValue;
    if (SumRowShown == 1 && c->HasSlot(sumSlot)) c->Values[static_cast<std::size_t>(sumSlot)] = NoValue;
  }
  ProblemUnchanged = false;
  Repaint();
}

// Adds up the runs of a column of the current Parametric table into the slot after the last run.
// TableRows must already hold this table's row count, or the sum lands in the wrong row. Does
// nothing while the Sum row is switched off.
void TTableForm::FillSumAvg(std::int32_t col) {
  TTableForm* parametric = TableForm(TableParametric);
  if (parametric == nullptr || !TableSumRow()) return;
  TTableColumn* column = FindColumn(parametric->FirstColumn, col);
  if (column == nullptr) return;
  const std::int32_t rows = TableRows[TableParametric];

  // Starting from NoValue leaves the Sum cell empty, and not 0, for a string column or one without
  // values.
  Extended sum = NoValue, squares = 0;
  if (!parametric->IsStringColumn(*column)) {
    const bool uncertain = !TableUncertainties.empty() && OpenProblemSolution.UncertaintyTableResult;
    Extended total = 0, u = 0;
    std::int32_t counted = 0;
    for (std::int32_t r = 1; r <= rows && column->HasSlot(r); ++r) {
      const Extended value = column->Values[static_cast<std::size_t>(r)];
      if (value == NoValue) continue;
      total += value;
      ++counted;
      if (uncertain) {
        // The result can be ignored: whether it is false depends on the variable alone, and then u
        // keeps its 0 for every run.
        CellUncertainty(*column, r, value, u);
        if (u != NoValue) squares += u * u;  // a run whose uncertainty is not known yet adds nothing
      }
    }
    if (counted > 0) sum = total;
  }
  if (column->HasSlot(rows + 1)) {
    column->Values[static_cast<std::size_t>(rows + 1)] = sum;
    column->Status[static_cast<std::size_t>(rows + 1)] = 0;
  }
  // The runs' uncertainties combine as the root of the sum of their squares, so 3 and 4 give 5.
  column->SumUncertainty = std::sqrt(squares);
}

// Not a pure question: for a Lookup table it also rewrites the IsString flag from the style.
bool TTableForm::StrVarType(std::int32_t col) {
  TTableColumn* column = FindColumn(FirstColumn, col);
  if (column == nullptr) return false;
  if (Kind == TableLookup) column->IsString = column->Style == StyleString ? 1 : 0;
  return column->IsString != 0;
}

// Parametric and Integral headers are the bare name, with the units taken from the variable.
// Lookup and Arrays headers carry both, so a header of P, a carriage return and [kPa] gives the
// name P and the units kPa. For an unknown kind both strings stay unchanged.
void TTableForm::HeaderInfo(const TTableColumn& column, std::string& name, std::size_t nameLen, std::string& units,
                            std::size_t unitsLen) const {
  if (Kind == TableParametric || Kind == TableIntegral) {
    name = Cut(column.Header, nameLen);
    const TVariableInfo* v = MainVariable(column.VarNo);
    units = Cut(v != nullptr ? v->Units : std::string(), unitsLen);
  } else if (Kind == TableLookup || Kind == TableArrays) {
    const std::size_t cr = column.Header.find('\r');
    name = Cut(column.Header.substr(0, cr), nameLen);
    std::string rest = cr == std::string::npos ? std::string() : TrimBlanks(column.Header.substr(cr + 1));
    if (!rest.empty() && rest.front() == '[') rest.erase(0, 1);
    if (!rest.empty() && rest.back() == ']') rest.pop_back();
    units = Cut(rest, unitsLen);
  }
}

// The current table's counts come from the globals, because its record is only brought up to date
// by MultipleTableRefresh. An unknown table gives 0 and 0.
void TTableForm::MultipleTableRowsCols(std::int32_t tableNo, std::int32_t& rows, std::int32_t& cols) const {
  if (tableNo == 0 || tableNo == CurrentTable) {
    rows = TableRows[static_cast<std::size_t>(Kind)];
    cols = TableColumns[static_cast<std::size_t>(Kind)];
    return;
  }
  const TTableRecord* record = Record(tableNo);
  rows = record != nullptr ? record->Rows : 0;
  cols = record != nullptr ? record->Cols : 0;
}

// Compares without regard to case and gives the first match as a number from 1. tabNo is left
// alone when nothing matches.
bool TTableForm::ExistingName(const std::string& name, std::int32_t& tabNo) const {
  const std::string upper = UpperCase1252(name);
  for (std::size_t i = 0; i < Tabs.size(); ++i)
    if (UpperCase1252(Tabs[i]) == upper) {
      tabNo = static_cast<std::int32_t>(i + 1);
      return true;
    }
  return false;
}

// ---- Tables of a form ----------------------------------------------------------------------------

void TTableForm::ManageRowInfo() {
  // One entry per grid row, the header and Sum rows included. Existing entries stay and added rows
  // get default ones.
  const std::size_t rows = static_cast<std::size_t>(std::max(GridRowCount, 0));
  RowInfo.resize(rows, TTableRowInfo{});
}

// A record's Number must equal its place in the list counted from 1; MultipleTableRefresh skips a
// record where it does not, and TabControl1Change takes CurrentTable from it.
void TTableForm::RenumberTables() {
  TTableList* list = TableLists[static_cast<std::size_t>(Kind)].get();
  if (list == nullptr) return;
  for (std::size_t i = 0; i < list->size(); ++i) (*list)[i]->Number = static_cast<std::int32_t>(i + 1);
}

// Builds an empty table from TableRows and TableColumns, which the caller sets first, and for
// Parametric also from ParametricColumnVars. Building stops at a variable that is not found (a
// beep) or when memory runs out (returned as the failure); the columns made up to then still
// become the table.
TDiagnostic TTableForm::MultipleTableSetup() {
  const std::size_t k = static_cast<std::size_t>(Kind);
  DisposeUndo();
  SumRowShown = Kind == TableParametric && TableSumRow() ? 1 : 0;
  const std::int32_t rows = std::max(TableRows[k], 0);
  const std::int32_t cols = std::max(TableColumns[k], 0);
  // The grid has a header row and a label column besides the cells: 10 runs with the Sum row shown
  // make 12 grid rows.
  GridRowCount = rows + 1 + SumRowShown;
  GridColCount = cols + 1;
  ClearPendingError();
  TDiagnostic failure;
  FirstColumn = nullptr;
  TableUncertainties.clear();
  RowInfo.clear();

  std::unique_ptr<TTableColumn> built;
  // tail points at the link where the next column goes, which keeps the order without walking the
  // list for each one.
  std::unique_ptr<TTableColumn>* tail = &built;
  const std::int32_t tag = TableKindToTag(Kind);
  for (std::int32_t c = 1; c <= cols; ++c) {
    const TVariableInfo* v = nullptr;
    if (Kind == TableParametric) {
      v = c <= MaxParametricColumns ? MainVariable(ParametricColumnVars[static_cast<std::size_t>(c - 1)]) : nullptr;
      if (v == nullptr) {
        RateLimitedBeep();
        break;
      }
    }
    // The extra row is the slot of the Sum row, present even while that row is hidden; FillSumAvg
    // and SetmyCell write to it at rows + 1.
    std::unique_ptr<TTableColumn> column = NewTableColumn(rows + 1, tag);
    if (!column) {
      ShowMessageBox(MessageTextOf(msg::NotEnoughMemoryCompleteOperation), MsgError, false);
      failure = DiagnosticOf(msg::NotEnoughMemoryCompleteOperation);
      break;
    }
    column->Number = c;
    switch (Kind) {
      case TableParametric:
        column->VarNo = ParametricColumnVars[static_cast<std::size_t>(c - 1)];
        column->Header = Cut(v->Name, TableHeaderLength);
        column->Style = v->Format.Style;
        column->Digits = v->Format.Digits;
        column->IsString = v->IsString;
        break;
      case TableLookup:
        column->Header = "Column" + std::to_string(c);
        column->Style = StyleAutomatic;
        column->Digits = 3;
        column->VarNo = c;
        column->IsString = 0;
        break;
      case TableArrays:
        column->VarNo = c;
        column->IsString = column->Style == StyleString ? 1 : 0;
        break;
      default:
        column->IsString = 0;
        break;
    }
    *tail = std::move(column);
    tail = &(*tail)->Next;
  }

  EditRow = -1;
  EditCol = -1;
  EditText.clear();
  EditIsString = false;
  EditValue = NoValue;
  BadEntry = false;
  ManageRowInfo();
  std::fill(RowInfo.begin(), RowInfo.end(), TTableRowInfo{});

  // Parametric and Lookup get an additional table with its own record. The other kinds have a
  // single table, so their earlier columns are freed and replaced.
  if (Kind == TableParametric || Kind == TableLookup) {
    SetMultipleTableList(std::move(built));
  } else {
    FreeColumns(OwnColumns);
    OwnColumns = std::move(built);
    FirstColumn = OwnColumns.get();
  }
  return failure;
}

// Takes ownership of the columns in a new record at the end of the list and makes that table
// current. The state of the table shown before must already have been saved with
// MultipleTableRefresh, because the form's fields now describe the new one.
void TTableForm::SetMultipleTableList(std::unique_ptr<TTableColumn> columns) {
  const std::size_t k = static_cast<std::size_t>(Kind);
  auto record = std::make_unique<TTableRecord>();
  record->Rows = TableRows[k];
  record->Cols = TableColumns[k];
  record->GridRows = GridRowCount;
  record->GridCols = GridColCount;
  record->SumRowShown = SumRowShown;
  record->WindowHeight = WindowHeight;
  record->WindowWidth = WindowWidth;
  record->FirstColumn = std::move(columns);
  record->Title = Cut(TableTitle, TableTitleLength);
  record->RowInfo = RowInfo;
  record->FirstRun = 1;
  record->LastRun = TableRows[k];
  // Points at the column itself, so it remains right when the record is moved into the list below.
  FirstColumn = record->FirstColumn.get();

  if (!TableLists[k]) TableLists[k] = std::make_unique<TTableList>();
  TableLists[k]->push_back(std::move(record));
  CurrentTable = static_cast<std::int32_t>(TableLists[k]->size());
  TableLists[k]->back()->Number = CurrentTable;
  Tabs.clear();
  for (const auto& r : *TableLists[k]) Tabs.push_back(r->Title);
  // Tabs count from 0 and tables from 1.
  TabIndex = CurrentTable - 1;
}

// Saves the form's state into the record of the current table. It must run before the form's
// fields or the globals are overwritten for another table, otherwise the changes since the last
// save are lost. The cells need no copying, as the form edits the record's own columns.
void TTableForm::MultipleTableRefresh() {
  TTableRecord* record = Record(CurrentTable);
  if (record == nullptr || record->Number != CurrentTable) return;
  const std::size_t k = static_cast<std::size_t>(Kind);
  record->Rows = TableRows[k];
  record->Cols = TableColumns[k];
  record->GridRows = GridRowCount;
  record->GridCols = GridColCount;
  record->SumRowShown = SumRowShown;
  record->LeftCol = LeftCol;
  record->TopRow = TopRow;
  record->WindowHeight = WindowHeight;
  record->WindowWidth = WindowWidth;
  record->Title = Cut(TableTitle, TableTitleLength);
  if (CurrentTable >= 1 && static_cast<std::size_t>(CurrentTable) <= Tabs.size())
    Tabs[static_cast<std::size_t>(CurrentTable - 1)] = record->Title;
  record->RowInfo = RowInfo;
  record->Selection = Selection;
  record->EditCol = EditCol;
  record->EditRow = EditRow;
  if (Kind == TableParametric) {
    record->FirstRun = FirstRun;
    record->LastRun = LastRun;
  }
}

// On entry TabIndex is already the tab wanted while CurrentTable is still the table shown. The old
// table is saved, its undo copy dropped and its edit committed before the new record is loaded.
// False means the edit was refused and the old table stays.
bool TTableForm::TabControl1Change() {
  const std::size_t k = static_cast<std::size_t>(Kind);
  std::int32_t editRow = -1, editCol = -1;
  if (Kind == TableParametric || Kind == TableLookup) {
    MultipleTableRefresh();
    DisposeUndo();
    // Noted before the commit, so that the edit cell can open at the same place in the next table.
    editRow = EditRow;
    editCol = EditCol;
    if (View != nullptr && !View->CommitEdit()) {
      // The tab goes back to the table that is still shown, so the two numbers agree again.
      TabIndex = CurrentTable - 1;
      return false;
    }
  }

  if (TTableRecord* record = (Kind == TableParametric || Kind == TableLookup) ? Record(TabIndex + 1) : nullptr) {
    CurrentTable = record->Number;
    TableRows[k] = record->Rows;
    TableColumns[k] = record->Cols;
    GridColCount = record->GridCols;
    // The Sum row setting is common to all tables and may have changed since this record was
    // saved, so both counts are worked out again and not taken from the record.
    SumRowShown = Kind == TableParametric && TableSumRow() ? 1 : 0;
    GridRowCount = std::max(record->Rows, 0) + SumRowShown + 1;
    FirstColumn = record->FirstColumn.get();
    // Must follow the lines that set TableRows and FirstColumn, since FillSumAvg reads both.
    if (Kind == TableParametric && TableSumRow())
      for (TTableColumn* c = FirstColumn; c != nullptr; c = c->Next.get()) FillSumAvg(c->Number);
    Selection = record->Selection;
    if (editRow > 0 && editCol > 0 && editCol <= TableColumns[k]) {
      std::string text;
      std::uint8_t status = 0;
      GetMyCell(CurrentTable, editRow, editCol, text, CellTextLength, status, CellModeAny);
      EditRow = editRow;
      EditCol = editCol;
      EditText = text;
      const TTableColumn* column = FindColumn(FirstColumn, editCol);
      EditIsString = column != nullptr && column->IsString != 0;
    }
    TableTitle = record->Title;
    RowInfo = record->RowInfo;
    TopRow = record->TopRow;
    LeftCol = record->LeftCol;
    WindowHeight = record->WindowHeight;
    WindowWidth = record->WindowWidth;
    if (Kind == TableParametric) {
      FirstRun = record->FirstRun;
      LastRun = record->LastRun;
      // ParametricColumnVars describes only the table shown, so it is refilled from the columns;
      // IsParametricColumnVariable would otherwise answer for the previous table.
      for (const TTableColumn* c = FirstColumn; c != nullptr; c = c->Next.get())
        if (c->Number >= 1 && c->Number <= MaxParametricColumns)
          ParametricColumnVars[static_cast<std::size_t>(c->Number - 1)] = static_cast<std::int16_t>(c->VarNo);
    }
  }

  // The tabs of an Integral table are stored runs and not separate tables: the chosen snapshot is
  // copied over the cells of the same columns. A column without a snapshot for this tab keeps its
  // values, and the shorter of the two lengths limits the copy.
  if (Kind == TableIntegral && TabIndex >= 0) {
    for (TTableColumn* c = FirstColumn; c != nullptr; c = c->Next.get()) {
      if (static_cast<std::size_t>(TabIndex) >= c->RunSnapshots.size()) continue;
      const std::vector<Extended>& snapshot = c->RunSnapshots[static_cast<std::size_t>(TabIndex)];
      std::copy_n(snapshot.begin(), std::min(snapshot.size(), c->Values.size()), c->Values.begin());
    }
  }
  Repaint();
  return true;
}

// Removes table n with its tab and renumbers the rest. Deleting the last one leaves CurrentTable 0
// and TabIndex -1 with the form still there; DeleteShownTable then releases it.
void TTableForm::DeleteSingleTable(std::int32_t n) {
  TTableList* list = TableLists[static_cast<std::size_t>(Kind)].get();
  if (list == nullptr || list->empty() || n < 1 || static_cast<std::size_t>(n) > list->size()) return;
  if (n == CurrentTable && list->size() > 1) {
    // Another table is shown before the current one goes: the second when the first is deleted,
    // otherwise the first. With three tables and n = 1, CurrentTable becomes 2 here and drops to 1
    // after the erase.
    TabIndex = n == 1 ? 1 : 0;
    TabControl1Change();
  }
  TTableRecord* record = (*list)[static_cast<std::size_t>(n - 1)].get();
  // Cleared before the columns are freed, so the form does not keep a pointer to them.
  if (FirstColumn == record->FirstColumn.get()) FirstColumn = nullptr;
  FreeColumns(record->FirstColumn);
  list->erase(list->begin() + (n - 1));
  if (static_cast<std::size_t>(n - 1) < Tabs.size()) Tabs.erase(Tabs.begin() + (n - 1));
  if (CurrentTable >= n) --CurrentTable;
  TabIndex = CurrentTable - 1;
  RenumberTables();
}

// ---- Forms of the kinds --------------------------------------------------------------------------

TTableForm* TableForm(std::int32_t kind) { return ValidKind(kind) ? TableForms[static_cast<std::size_t>(kind)].get() : nullptr; }

std::int32_t TableCount(std::int32_t kind) {
  if (!ValidKind(kind) || !TableLists[static_cast<std::size_t>(kind)]) return 0;
  return static_cast<std::int32_t>(TableLists[static_cast<std::size_t>(kind)]->size());
}

TTableForm* NewTable(std::int32_t kind, std::int32_t rows, std::int32_t cols) {
  TDiagnostic failure;
  TTableForm* form = NewTable(kind, rows, cols, failure);
  LeavePending(failure);
  return form;
}

// Null only for an invalid kind. A form is returned even when not all columns could be made, so
// failure has to be checked as well.
TTableForm* NewTable(std::int32_t kind, std::int32_t rows, std::int32_t cols, TDiagnostic& failure) {
  failure = {};
  if (!ValidKind(kind)) return nullptr;
  const std::size_t k = static_cast<std::size_t>(kind);
  // Has to come first: the save reads TableRows and TableColumns, which the next lines overwrite
  // with the size of the new table.
  if (TableForms[k]) TableForms[k]->MultipleTableRefresh();
  TableRows[k] = rows;
  TableColumns[k] = cols;
  if (kind == TableParametric) {
    FirstRun = 1;
    LastRun = rows;
  }
  ActiveTableKind = kind;
  if (!TableForms[k]) TableForms[k] = std::make_unique<TTableForm>(kind);
  failure = TableForms[k]->MultipleTableSetup();
  return TableForms[k].get();
}

// Frees the form and the columns it owns itself. Columns of Parametric and Lookup tables belong to
// the records in TableLists and live on, so the caller deals with those lists.
void ReleaseTableForm(std::int32_t kind) {
  if (!ValidKind(kind)) return;
  const std::size_t k = static_cast<std::size_t>(kind);
  if (TableForms[k]) {
    TableForms[k]->FirstColumn = nullptr;
    FreeColumns(TableForms[k]->OwnColumns);
    TableForms[k].reset();
  }
  TableRows[k] = ReleasedTableRows;
  TableColumns[k] = 0;
}

// Deletes the current table and then shows the first of those left. When none is left, the form
// and the list go too.
void DeleteShownTable(std::int32_t kind) {
  TTableForm* form = TableForm(kind);
  if (form == nullptr) return;
  form->DeleteSingleTable(form->CurrentTable);
  ProblemUnchanged = false;
  if (TableCount(kind) > 0) {
    form->TabIndex = 0;
    form->TabControl1Change();
    return;
  }
  form->RowInfo.clear();
  ReleaseTableForm(kind);
  TableLists[static_cast<std::size_t>(kind)].reset();
}

// FirstColumn is cleared before the records go, since it points into one of them. Without a list
// it returns at once and leaves a form of that kind alone.
void DisposeAllTables(std::int32_t kind) {
  if (!ValidKind(kind)) return;
  const std::size_t k = static_cast<std::size_t>(kind);
  if (!TableLists[k]) return;
  if (TableForms[k]) TableForms[k]->FirstColumn = nullptr;
  TTableList& list = *TableLists[k];
  while (!list.empty()) {
    FreeColumns(list.back()->FirstColumn);
    list.pop_back();
  }
  TableLists[k].reset();
  if (TableForms[k]) TableForms[k]->RowInfo.clear();
  ReleaseTableForm(kind);
}

void DisposeAllTableWindows() {
  DisposeAllTables(TableParametric);
  DisposeAllTables(TableLookup);
  for (std::int32_t kind = 1; kind <= TableKindCount; ++kind) {
    // Catches the forms that keep their own columns and those that had no list, both of which
    // DisposeAllTables leaves.
    if (TableForms[static_cast<std::size_t>(kind)]) ReleaseTableForm(kind);
    TTableList* list = TableLists[static_cast<std::size_t>(kind)].get();
    if (list != nullptr)
      for (auto& record : *list) FreeColumns(record->FirstColumn);
    TableLists[static_cast<std::size_t>(kind)].reset();
  }
}

// Only lists of kinds without a form are dropped; an existing form still points into its list
// through FirstColumn.
void TTableModelService::ClearTableLists() {
  for (std::size_t k = 1; k <= static_cast<std::size_t>(TableKindCount); ++k)
    if (!TableForms[k]) TableLists[k].reset();
}

TTableService& TableModelService() {
  static TTableModelService service;
  return service;
}


// stringIndex is left unchanged when there is no Parametric form.
bool ParametricTableNameIndex(Extended& stringIndex) {
  const TTableForm* form = TableForm(TableParametric);
  if (form == nullptr) return false;
  stringIndex = static_cast<Extended>(StoreStringValue(form->TableTitle));
  return true;
}

bool IsParametricColumnVariable(std::int32_t variable) {
  if (TableForm(TableParametric) == nullptr) return false;
  // The clamp keeps the loop inside ParametricColumnVars whatever the column count says.
  const std::int32_t n = std::clamp(TableColumns[TableParametric], 0, MaxParametricColumns);
  for (std::int32_t i = 0; i < n; ++i)
    if (ParametricColumnVars[static_cast<std::size_t>(i)] == variable) return true;
  return false;
}

// ---- Lookup files --------------------------------------------------------------------------------

TLookupColumn::~TLookupColumn() {
  // Unlinks one successor at a time, so that a long list is not destroyed by nested destructor
  // calls.
  while (Next) {
    std::unique_ptr<TLookupColumn> next = std::move(Next->Next);
    Next = std::move(next);
  }
}

TLookupFile::~TLookupFile() {
  while (Next) {
    std::unique_ptr<TLookupFile> next = std::move(Next->Next);
    Next = std::move(next);
  }
}

// The file's entry stays in the list, so the places of the files after it do not shift; Loaded 0
// makes FindLookupTable load it again when next asked for.
void TLookupFile::FreeColumns() {
  FirstColumn.reset();
  Loaded = 0;
}

void SetLookupFileLoader(TLookupFileLoader loader) { g_lookupLoader = loader; }

// id is the place in the list counted from 1, the positive number FindLookupTable returns.
TLookupFile* LookupFileAt(std::int32_t id) {
  std::int32_t n = 1;
  for (TLookupFile* f = LookupFileList.get(); f != nullptr; f = f->Next.get(), ++n)
    if (n == id) return f;
  return nullptr;
}

namespace {

// Whenever it returns false an error is set: the loader's own, or the file name error if it left
// none. An error already pending also counts as failure, even if the loader succeeds.
bool LoadInto(TLookupFile& file, const std::string& path, std::int32_t position, bool loadingLibrary) {
  if (g_lookupLoader == nullptr) {
    SetError(msg::LookupTableFileName, path);
    return false;
  }
  const bool ok = LeavePending(g_lookupLoader(file, path, position)) && NoError();
  if (ok) file.FromLibrary = loadingLibrary ? 1 : 0;
  if (!ok && NoError()) SetError(msg::LookupTableFileName, path);
  return ok;
}

std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasFolderPart(const std::string& name) { return name.find_first_of("/\\:") != std::string::npos; }

// Returns the tab number negated, which keeps window tables apart from the positive places of
// lookup files; 0 means no such tab.
std::int32_t FindWindowTable(const std::string& upperName) {
  const TTableForm* lookup = TableForm(TableLookup);
  std::int32_t tab = 0;
  if (lookup != nullptr && lookup->ExistingName(upperName, tab)) return -tab;
  return 0;
}

}  // namespace

// Turns a table name into a number: -tab for a table of the Lookup window, ParametricTableId, or
// the place in LookupFileList with file set. 0 means an error is pending. Each stage runs only if
// the earlier ones found nothing, so a window tab hides a file of the same name.
std::int32_t FindLookupTable(const TModuleRecord* unit, const std::string& name, std::int32_t routine,
                             TEquationRecord* compiling, TLookupFile*& file, bool loadingLibrary) {
  file = nullptr;
  std::string wanted = name;  // the name, or the text of the string variable that holds it
  std::string upper = UpperCase1252(wanted);
  std::int32_t result = FindWindowTable(upper);
  if (result == 0 && upper == "PARAMETRIC") result = ParametricTableId;
  // A name that ends in $ or contains $[ may be a string variable; its text then replaces the
  // name, and the window's tabs are searched again with it.
  if (result == 0 && !upper.empty() && (upper.back() == '$' || upper.find("$[") != std::string::npos)) {
    std::int32_t index = 0;
    LookupStringVariable(unit, name, routine, compiling, index, wanted);
    upper = UpperCase1252(wanted);
    result = FindWindowTable(upper);
  }
  if (result == 0 && !wanted.empty() && NoError()) {
    // Only the part after the last slash is tested for a dot, so a dot in a folder name does not
    // stop the extension: data becomes data.LKT.
    if (FileNamePart(wanted).find('.') == std::string::npos) wanted += ".LKT";
    upper = UpperCase1252(wanted);
    std::int32_t place = 1;
    for (TLookupFile* f = LookupFileList.get(); f != nullptr; f = f->Next.get(), ++place) {
      // Either the bare file name or the whole path may match, so a file already in the list is
      // found by name whatever folder it came from.
      if (UpperCase1252(FileNamePart(f->Path)) != upper && UpperCase1252(f->Path) != upper) continue;
      ReloadChangedLookupFile(*f, loadingLibrary);
      // Loads a file whose columns were released earlier. If this fails, the place is still set
      // below and the error test at the end turns it into 0.
      if (f->Loaded == 0 && NoError()) LoadInto(*f, f->Path, place, loadingLibrary);
      file = f;
      result = place;
      break;
    }
  }
  if (result == 0 && NoError()) {
    std::string found;
    if (wanted.empty() || !FindFileOnPath(wanted, &found)) {
      found.clear();
      // A name with a folder is not looked for elsewhere. A bare name is tried in the program
      // folder and then in the first two entries of FolderList; empty entries are skipped.
      if (!wanted.empty() && !HasFolderPart(wanted)) {
        std::vector<std::string> folders{ProgramFolder};
        for (std::size_t i = 0; i < 2 && i < FolderList.size(); ++i) folders.push_back(FolderList[i]);
        for (const std::string& folder : folders) {
          if (folder.empty()) continue;
          found = FindFileNoCase(folder, wanted);
          if (!found.empty()) break;
        }
      }
    }
    if (found.empty()) {
      SetError(msg::LookupTableFileName, name);
      return 0;
    }
    std::unique_ptr<TLookupFile>* tail = &LookupFileList;
    std::int32_t place = 1;
    while (*tail) {
      tail = &(*tail)->Next;
      ++place;
    }
    *tail = std::make_unique<TLookupFile>();
    if (!LoadInto(**tail, found, place, loadingLibrary)) {
      // The entry was appended last, so removing it after a failed load leaves the places of the
      // other files as they were.
      tail->reset();
      return 0;
    }
    file = tail->get();
    result = place;
  }
  // Covers a failed string variable and a failed reload as well, so callers need only test for 0
  // and never get a file along with an error.
  if (HasError()) {
    file = nullptr;
    return 0;
  }
  return result;
}

// A date of 0 keeps the columns in memory. Any other difference reloads, also when the file on
// disk is older.
void ReloadChangedLookupFile(TLookupFile& file, bool loadingLibrary) {
  const double date = FileDateTime(file.Path);
  if (date == 0 || date == file.FileDate) return;
  file.FreeColumns();
  LoadInto(file, file.Path, file.Position, loadingLibrary);
}

// Searches the file's columns when a loaded file is given, otherwise the table of the window that
// the number stands for. Returns 0 with an error set when the window or the column does not exist.
std::int32_t FindLookupColumn(const std::string& name, const TLookupFile* file, std::int32_t table) {
  const std::string upper = UpperCase1252(name);
  if (file != nullptr && file->Loaded != 0) {
    for (const TLookupColumn* c = file->FirstColumn.get(); c != nullptr; c = c->Next.get())
      if (UpperCase1252(c->Name) == upper) return c->Number;
  } else {
    const bool parametric = table == ParametricTableId;
    TTableForm* form = TableForm(parametric ? TableParametric : TableLookup);
    if (form == nullptr) {
      SetError(msg::TableExistUseCommand, parametric ? "Parametric" : "Lookup");
      MessageHelpContext = parametric ? 6 : 8;
      return 0;
    }
    const TTableColumn* first = form->FirstColumn;
    // A negative number is a tab of the Lookup window: -2 searches the second table, whichever is
    // shown.
    if (!parametric && table < 0 && -table <= static_cast<std::int32_t>(form->Tabs.size()))
      first = form->ColumnsOf(-table);
    for (const TTableColumn* c = first; c != nullptr; c = c->Next.get())
      if (UpperCase1252(c->Name()) == upper) return c->Number;
  }
  SetError(msg::ColumnNameNotFound, upper);
  return 0;
}

// Text starting with # is a column number, anything else a column name: #3 gives 3 without a check
// that the column exists. A bad number gives NoValue and an unknown name 0, both with the error
// set.
Extended ResolveColumnArg(std::int32_t stringIndex, const TLookupFile* file, std::int32_t table) {
  const std::string text = GetStringValue(stringIndex);
  if (!text.empty() && text.front() == '#') {
    bool ok = false;
    const Extended column = ParseReal(text.substr(1), ok);
    if (!ok) {
      SetError(msg::UnexpectedErrorWhileEvaluating, text);
      return NoValue;
    }
    return column;
  }
  return static_cast<Extended>(FindLookupColumn(text, file, table));
}

void DisposeLookupFileList() { LookupFileList.reset(); }

// Keeps only the files loaded from a library, in their order. Those behind a dropped file move up,
// so places obtained earlier no longer fit.
void DisposeUnkeptLookupFiles() {
  std::unique_ptr<TLookupFile> rest = std::move(LookupFileList);
  std::unique_ptr<TLookupFile>* tail = &LookupFileList;
  while (rest) {
    // Taken out first, so that freeing a dropped file at the end of the loop does not take the
    // rest of the list with it.
    std::unique_ptr<TLookupFile> next = std::move(rest->Next);
    if (rest->FromLibrary != 0) {
      *tail = std::move(rest);
      tail = &(*tail)->Next;
    }
    rest = std::move(next);
  }
}

}  // namespace qor
