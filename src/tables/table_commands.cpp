/*
 * Carries out the editing commands on table forms: inserting, deleting, moving, sorting, filling
 * and clearing runs and columns, plus undo and the copying or moving of whole tables. Columns form
 * a linked list owned by the form, while the row and column counts sit in global arrays indexed by
 * the form's kind, so a change to the list has to be matched there. Run changes go through
 * RebuildRuns and column changes end in RenumberColumns. Commands finish by setting
 * ProblemUnchanged to false and redrawing; those that shift columns or tables also mark the
 * equations that look values up in them.
 */
#include "tables/table_commands.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <new>
#include <vector>

#include "core/diagnostics.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/heap_sort.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_objects.h"
#include "tables/table_text.h"

namespace qor {

namespace {

// Only Parametric and Lookup forms hold an undo copy; commands that test this return early, or
// beep, for the other kinds.
bool HasUndo(const TTableForm& form) { return form.Kind == TableParametric || form.Kind == TableLookup; }

// Returns a reference into a global array, so assigning to Rows(form) changes the count for the
// whole table kind, even through a const form.
std::int32_t& Rows(const TTableForm& form) { return TableRows[static_cast<std::size_t>(form.Kind)]; }
std::int32_t& Cols(const TTableForm& form) { return TableColumns[static_cast<std::size_t>(form.Kind)]; }

// Copies the values and status bytes of runs 1..rows (those both columns hold).
void CopyRuns(TTableColumn& to, const TTableColumn& from, std::int32_t rows) {
  for (std::int32_t r = 1; r <= rows && to.HasSlot(r) && from.HasSlot(r); ++r) {
    to.Values[static_cast<std::size_t>(r)] = from.Values[static_cast<std::size_t>(r)];
    to.Status[static_cast<std::size_t>(r)] = from.Status[static_cast<std::size_t>(r)];
  }
}

// The sums are stored in the columns rather than worked out on display, so this has to run after
// values change. Other kinds than Parametric, and tables without a Sum row, are left as they are.
void RecomputeSums(TTableForm& form) {
  if (form.Kind != TableParametric || !TableSumRow()) return;
  for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) form.FillSumAvg(c->Number);
}

// Numbers the columns 1..n in list order; Parametric: ParametricColumnVars follows; Lookup and Arrays:
// the variable number becomes the position and the previous one is kept in OldVarNo.
void RenumberColumns(TTableForm& form) {
  std::int32_t n = 0;
  for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) {
    c->Number = ++n;
    // Columns past MaxParametricColumns get a number but no entry, which keeps the write inside
    // the array.
    if (form.Kind == TableParametric && n <= MaxParametricColumns)
      ParametricColumnVars[static_cast<std::size_t>(n - 1)] = static_cast<std::int16_t>(c->VarNo);
    if (form.Kind == TableLookup || form.Kind == TableArrays) {
      // The old number must be saved before the next line overwrites it. A second call therefore
      // replaces OldVarNo with the result of the first, which MoveColumn has to correct.
      c->OldVarNo = c->VarNo;
      c->VarNo = n;
    }
  }
}

// The blocks of one column after a change of its runs, built before anything is changed.
struct TNewBlocks {
  // Indexed by run number, so slot 0 stays unused; Status runs parallel to it.
  std::vector<Extended> Values;
  std::vector<std::uint8_t> Status;
};

// Rebuilds the value and status blocks of every column to newRows runs (plus the Sum slot and one
// spare), taking run r of the new table from run source(r) of the old one (0: a new empty run). All
// blocks are made before any column changes, so that running out of memory leaves every column as it
// was. False (message shown) when memory runs out.
template <typename Source>
bool RebuildRuns(TTableForm& form, std::int32_t newRows, Source source, std::uint8_t newStatus) {
  // Taken before Rows(form) is overwritten, because the old Sum value sits in slot oldRows + 1.
  const std::int32_t oldRows = Rows(form);
  std::vector<TNewBlocks> blocks;
  try {
    // A row count the slots cannot be counted for is as good as memory running out.
    if (newRows < 0 || newRows > std::numeric_limits<std::int32_t>::max() - 3) throw std::bad_alloc();
    // Five runs with a Sum row need 8 slots: 0 unused, 1 to 5 for the runs, 6 for the Sum and 7
    // spare. Without the Sum row it is 7. The limit tested above keeps the row sums formed here
    // and below within 32 bits.
    const std::size_t slots = static_cast<std::size_t>(newRows) + static_cast<std::size_t>(form.SumRowShown) + 2;
    for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) {
      TNewBlocks b;
      b.Values.assign(slots, NoValue);
      b.Status.assign(slots, 0);
      for (std::int32_t r = 1; r <= newRows; ++r) {
        const std::int32_t from = source(r);
        // A run with no source keeps NoValue from the assign above and gets only the caller's
        // status.
        if (from == 0) {
          b.Status[static_cast<std::size_t>(r)] = newStatus;
        } else if (c->HasSlot(from)) {
          b.Values[static_cast<std::size_t>(r)] = c->Values[static_cast<std::size_t>(from)];
          b.Status[static_cast<std::size_t>(r)] = c->Status[static_cast<std::size_t>(from)];
        }
      }
      // The Sum value has to follow the last run to its new slot. RecomputeSums refreshes it for
      // Parametric tables only, so for other kinds this copy is what keeps it.
      if (form.SumRowShown == 1 && c->HasSlot(oldRows + 1))
        b.Values[static_cast<std::size_t>(newRows + 1)] = c->Values[static_cast<std::size_t>(oldRows + 1)];
      blocks.push_back(std::move(b));
    }
  } catch (const std::exception&) {  // bad_alloc, or length_error for a size no vector takes
    SetError(msg::NotEnoughMemoryCompleteOperation);
    ShowMessageBox(MessageTextOf(msg::NotEnoughMemoryCompleteOperation), MsgError, false);
    return false;
  }
  // From here on nothing allocates for the columns: swapping vectors only exchanges their buffers,
  // so either all columns take the new size or none does. The blocks were pushed in list order,
  // hence the shared index i.
  std::size_t i = 0;
  for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get(), ++i) {
    c->Values.swap(blocks[i].Values);
    c->Status.swap(blocks[i].Status);
  }
  Rows(form) = newRows;
  form.GridRowCount = newRows + form.SumRowShown + 1;
  RecomputeSums(form);
  ProblemUnchanged = false;
  form.ManageRowInfo();
  form.MultipleTableRefresh();
  form.Repaint();
  return true;
}

}  // namespace

// Marks the equations whose text contains LOOKUP, and with tableValue also those containing
// TABLEVALUE. It is a plain search in the upper-cased text, so a match inside a longer word counts
// too. A nil unit is ignored.
void RecompileTableEquations(TModuleRecord* unit, bool tableValue) {
  if (unit == nullptr) return;
  for (TEquationRecord* e = unit->FirstEquation.get(); e != nullptr; e = e->Next.get()) {
    const std::string text = UpperCase1252(e->Text);
    if (text.find("LOOKUP") != std::string::npos || (tableValue && text.find("TABLEVALUE") != std::string::npos))
      MarkEquationForRecompile(*e);
  }
}

// Replaces the form's undo copy with a copy of the present columns. The old copy is dropped first
// and the new one is attached only when complete, so running out of memory leaves no undo rather
// than half of one. Callers must call it before they change anything. Width, colour and pattern
// settings are not part of the copy.
void MakeUndo(TTableForm& form) {
  if (!HasUndo(form)) return;
  form.DisposeUndo();
  if (form.FirstColumn == nullptr) return;
  const std::int32_t rows = std::max(Rows(form), 0);
  std::unique_ptr<TTableColumn> copy;
  std::unique_ptr<TTableColumn>* tail = &copy;
  for (const TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) {
    std::unique_ptr<TTableColumn> column = NewTableColumn(rows, TableKindToTag(form.Kind));
    if (!column) {
      FreeColumns(copy);
      return;
    }
    column->Header = c->Header;
    column->VarNo = c->VarNo;
    column->Style = c->Style;
    column->Digits = c->Digits;
    column->IsString = c->IsString;
    column->Number = c->Number;
    CopyRuns(*column, *c, rows);
    *tail = std::move(column);
    // tail points at the empty Next link of the last copy, so appending keeps the list order
    // without walking the list.
    tail = &(*tail)->Next;
  }
  form.UndoColumns = std::move(copy);
  form.UndoRows = rows;
  form.UndoCols = Cols(form);
  form.UndoGridRows = form.GridRowCount;
  form.UndoGridCols = form.GridColCount;
}

// Exchanges the present columns and counts with the undo copy instead of discarding them, so a
// second call brings back the state before the first.
void Undo(TTableForm& form) {
  if (!HasUndo(form) || !form.UndoColumns || form.UndoRows < 0) return;
  // a run range that reached the last run reaches the last run of the table given back
  const bool toLastRun = form.Kind == TableParametric && LastRun >= Rows(form);
  // The five swaps belong together: columns, row count, column count and both grid sizes have to
  // describe the same table. FirstColumn is relinked because the owner of the list now holds other
  // columns.
  std::swap(form.ColumnOwner(), form.UndoColumns);
  form.RelinkFirstColumn();
  std::swap(Rows(form), form.UndoRows);
  std::swap(Cols(form), form.UndoCols);
  std::swap(form.GridRowCount, form.UndoGridRows);
  std::swap(form.GridColCount, form.UndoGridCols);
  ProblemUnchanged = false;
  if (form.Kind == TableParametric) {
    // ParametricColumnVars and the display formats of the variables lie outside the undo copy, so
    // they are set again from the columns given back.
    for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) {
      if (c->Number >= 1 && c->Number <= MaxParametricColumns)
        ParametricColumnVars[static_cast<std::size_t>(c->Number - 1)] = static_cast<std::int16_t>(c->VarNo);
      if (MainModule != nullptr)
        if (TVariableInfo* v = MainModule->Variable(c->VarNo)) v->Format = {c->Style, c->Digits};
    }
    // With 10 runs and LastRun 10, going back to 8 runs gives LastRun 8, while a LastRun of 5
    // stays 5. LastRun is settled first and is at least 1, so the range for FirstRun on the next
    // line is valid.
    LastRun = toLastRun ? std::max(Rows(form), 1) : std::clamp(LastRun, 1, std::max(Rows(form), 1));
    FirstRun = std::clamp(FirstRun, 1, LastRun);
    RecomputeSums(form);
  }
  form.ManageRowInfo();
  form.MultipleTableRefresh();
  form.Repaint();
}

// Inserts count empty runs behind run after; 0 puts them in front of the first run. A count below
// 1 succeeds without touching the undo copy.
bool InsertRows(TTableForm& form, std::int32_t after, std::int32_t count) {
  if (count < 1) return true;
  MakeUndo(form);
  const std::int32_t rows = std::max(Rows(form), 0);
  after = std::clamp(after, 0, rows);
  // Status 0 marks a Parametric cell as not entered, which is how ClearColumnRows reads it; other
  // kinds start with 1.
  const std::uint8_t newStatus = form.Kind == TableParametric ? 0 : 1;
  // Added in 64 bits so the sum cannot overflow. A total too large for 32 bits is passed on as -1,
  // which RebuildRuns turns into the out-of-memory message.
  const std::int64_t total = static_cast<std::int64_t>(rows) + count;
  // With 5 runs, after = 2 and count = 3, new runs 1 and 2 come from 1 and 2, runs 3 to 5 are
  // empty, and runs 6 to 8 come from 3 to 5.
  return RebuildRuns(
      form, total > std::numeric_limits<std::int32_t>::max() ? -1 : static_cast<std::int32_t>(total), [&](std::int32_t r) { return r <= after ? r : (r <= after + count ? 0 : r - count); }, newStatus);
}

// Inserts through InsertRows and then moves the row borders and backgrounds along with their runs,
// since RebuildRuns rearranges only values and status bytes.
bool InsertRowsAbove(TTableForm& form, std::int32_t top, std::int32_t count) {
  const std::int32_t oldRows = std::max(Rows(form), 0);
  // One past the last run is allowed and appends the new runs at the end.
  top = std::clamp(top, 1, oldRows + 1);
  if (!InsertRows(form, top - 1, count)) return false;
  std::vector<TTableRowInfo>& info = form.RowInfo;
  // Goes from the bottom up so that no entry is overwritten before it has been moved. With 5 runs,
  // top 3 and count 2, row 5 goes to 7, 4 to 6 and 3 to 5; rows 3 and 4 are then reset.
  for (std::int32_t r = oldRows; r >= top; --r)
    if (static_cast<std::size_t>(r + count) < info.size()) info[static_cast<std::size_t>(r + count)] = info[static_cast<std::size_t>(r)];
  for (std::int32_t r = top; r < top + count && static_cast<std::size_t>(r) < info.size(); ++r) info[static_cast<std::size_t>(r)] = TTableRowInfo{};
  form.MultipleTableRefresh();
  return true;
}

bool InsertRowsBelow(TTableForm& form, std::int32_t bottom, std::int32_t count) {
  if (!InsertRows(form, bottom, count)) return false;
  form.ManageRowInfo();
  return true;
}

// Removes runs top to bottom after limiting them to the table; an empty range counts as success.
// No undo copy is made here, so a caller that wants one makes it first, as Clear does.
bool DeleteRuns(TTableForm& form, std::int32_t top, std::int32_t bottom) {
  const std::int32_t rows = std::max(Rows(form), 0);
  top = std::max(top, 1);
  bottom = std::min(bottom, rows);
  if (top > bottom) return true;
  const std::int32_t removed = bottom - top + 1;
  // Removing runs 3 to 5 of 10 leaves 7: new runs 1 and 2 keep their place and new run 3 comes
  // from old run 6. The source is never 0, so the status argument has no effect.
  if (!RebuildRuns(form, rows - removed, [&](std::int32_t r) { return r < top ? r : r + removed; }, 0)) return false;
  if (form.Kind == TableParametric) {
    // The run range now ends at the new last run, and stays at 1 when no run is left.
    LastRun = std::max(Rows(form), 1);
    FirstRun = std::min(FirstRun, LastRun);
    form.MultipleTableRefresh();
  }
  return true;
}

// Unlinks one column and renumbers those behind it, so any column number a caller still holds
// above col is one too high afterwards. An unknown number changes nothing. No undo copy is made
// here.
void DeleteColumn(TTableForm& form, std::int32_t col, TModuleRecord* unit) {
  std::unique_ptr<TTableColumn>* link = &form.ColumnOwner();
  while (*link && (*link)->Number != col) link = &(*link)->Next;
  if (!*link) return;
  // The rest of the list is moved out of the column before the column is freed; otherwise freeing
  // it would free its successors as well.
  std::unique_ptr<TTableColumn> gone = std::move(*link);
  *link = std::move(gone->Next);
  gone.reset();
  form.RelinkFirstColumn();
  Cols(form) = std::max(Cols(form) - 1, 0);
  form.GridColCount = std::max(form.GridColCount - 1, 1);
  RenumberColumns(form);
  RecompileTableEquations(unit, false);
  ProblemUnchanged = false;
  if (form.FirstColumn == nullptr) {
    // A table without columns is not kept. The kind is copied out first, and the form is not
    // touched after either call.
    const std::int32_t kind = form.Kind;
    if (kind == TableParametric || kind == TableLookup)
      DeleteShownTable(kind);
    else
      ReleaseTableForm(kind);
    return;
  }
  form.MultipleTableRefresh();
  form.Repaint();
}

// Acts on the selection by its shape: whole rows are deleted as runs, whole columns as columns,
// and the whole table after a question. A block that spans neither leaves the cells alone. Kinds
// without undo only beep.
void Clear(TTableForm& form, TModuleRecord* unit) {
  if (!HasUndo(form)) {
    RateLimitedBeep();
    return;
  }
  // One copy for the whole command. DeleteRuns and DeleteColumn make none themselves, so a single
  // Undo restores several deleted columns at once.
  MakeUndo(form);
  const auto [left, top, right, bottom] = form.Selection;
  const std::int32_t lastColumn = Cols(form);
  // The Sum row counts as a grid row, so a selection has to include it to count as all rows.
  const std::int32_t lastGridRow = std::max(Rows(form), 0) + form.SumRowShown;
  const bool allColumns = left <= 1 && right >= lastColumn;
  const bool allRows = top <= 1 && bottom >= lastGridRow;
  if (allColumns && !allRows) {
    DeleteRuns(form, top, bottom);
  } else if (allRows && !allColumns) {
    // Runs from right to left because each deletion renumbers the columns behind it; the lower
    // numbers still to come stay valid. At least one column lies outside the selection, so the
    // table is never emptied here.
    for (std::int32_t c = std::min(right, lastColumn); c >= std::max(left, 1); --c) DeleteColumn(form, c, unit);
  } else if (allRows && allColumns) {
    const std::string question =
        form.Kind == TableParametric ? "Delete existing Parametric table?" : "Delete existing Lookup table?";
    if (ShowMessageBox(question, MsgWarnOKCancel, false) == MrOK) DeleteShownTable(form.Kind);
    ProblemUnchanged = false;
  }
}

// Flips the border flag of the bottom row and of the row above top, so that rows 3 to 6 change
// rows 6 and 2. A single row changes only itself, and a block starting at row 1 has no row above.
// A second call with the same rows undoes the first.
void ToggleRowBorders(TTableForm& form, std::int32_t top, std::int32_t bottom) {
  form.ManageRowInfo();
  const auto rows = static_cast<std::int32_t>(form.RowInfo.size());
  const auto toggle = [&](std::int32_t row) {
    if (row >= 1 && row < rows) form.RowInfo[static_cast<std::size_t>(row)].Border ^= 1;
  };
  if (bottom < top) std::swap(top, bottom);
  toggle(bottom);
  if (bottom > top && top > 1) toggle(top - 1);
  ProblemUnchanged = false;
}

bool RowHasBorder(const TTableForm& form, std::int32_t row) {
  return row >= 1 && static_cast<std::size_t>(row) < form.RowInfo.size() &&
         form.RowInfo[static_cast<std::size_t>(row)].Border != 0;
}

// Colours outside -1 to 7 are stored as -1, and a reversed range is put in order. Rows without an
// entry in RowInfo are skipped.
void SetRowBackground(TTableForm& form, std::int32_t top, std::int32_t bottom, std::int16_t color) {
  form.ManageRowInfo();
  if (color < -1 || color > 7) color = -1;
  if (bottom < top) std::swap(top, bottom);
  for (std::int32_t row = std::max(top, 1); row <= bottom && static_cast<std::size_t>(row) < form.RowInfo.size(); ++row)
    form.RowInfo[static_cast<std::size_t>(row)].Background = color;
  ProblemUnchanged = false;
}

// Deletes the rows touched by the selection, whichever columns it covers. When all rows are
// selected, the Sum row included, it asks and then deletes the table instead.
void DeleteSelectedRows(TTableForm& form, TModuleRecord* unit) {
  const std::int32_t lastGridRow = std::max(Rows(form), 0) + form.SumRowShown;
  if (form.Selection[1] <= 1 && form.Selection[3] >= lastGridRow) {
    if (ShowMessageBox(MessageTextOf(msg::ActionDeleteTableContinue), MsgWarnYesNo, false) == MrYes)
      DeleteShownTable(form.Kind);
    return;
  }
  // Widening the selection to all columns makes Clear take its whole-rows branch; Clear also makes
  // the undo copy.
  form.Selection[0] = 1;
  form.Selection[2] = Cols(form);
  Clear(form, unit);
}

// Copies the selected cells and then empties them; rows and columns stay in place. Returns the
// copied text, or an empty string for kinds without undo.
std::string CutCells(TTableForm& form) {
  if (!HasUndo(form)) return {};
  MakeUndo(form);
  const TTableSelection selection = form.Selection;
  const std::string text = CopytoClip(form, false);
  // Puts back the selection saved before the copy, so the form again shows the cells that the loop
  // below empties.
  form.Selection = selection;
  for (std::int32_t c = selection[0]; c <= selection[2]; ++c) {
    TTableColumn* column = FindColumn(form.FirstColumn, c);
    if (column == nullptr) continue;
    for (std::int32_t r = std::max(selection[1], 1); r <= selection[3] && column->HasSlot(r); ++r) {
      column->Values[static_cast<std::size_t>(r)] = NoValue;
      column->Status[static_cast<std::size_t>(r)] = 0;
    }
  }
  form.Selection = {};
  ProblemUnchanged = false;
  form.Repaint();
  return text;
}

// Moves a column by unlinking it, renumbering the rest and linking it in again at its new place.
// Whatever refers to columns by position is carried over through newNumber.
void MoveColumn(TTableForm& form, std::int32_t from, std::int32_t to, TModuleRecord* unit) {
  const std::int32_t count = Cols(form);
  std::unique_ptr<TTableColumn>* link = &form.ColumnOwner();
  while (*link && (*link)->Number != from) link = &(*link)->Next;
  if (!*link || from == to || count < 1) return;
  // The new number of each column by its old number: the moved column lands at target, the others
  // close the gap it leaves and open the one it takes.
  const std::int32_t target = std::clamp(to, 1, count);
  // With 5 columns, from 2 and target 4, old columns 1 to 5 become 1, 4, 2, 3 and 5. Slot 0 is
  // unused.
  std::vector<std::int32_t> newNumber(static_cast<std::size_t>(count) + 1, 0);
  for (std::int32_t p = 1; p <= count; ++p) {
    const std::int32_t q = p < target ? p : p - 1;
    const std::int32_t old = p == target ? from : (q < from ? q : q + 1);
    if (old >= 1 && old <= count) newNumber[static_cast<std::size_t>(old)] = p;
  }
  std::unique_ptr<TTableColumn> moving = std::move(*link);
  *link = std::move(moving->Next);
  form.RelinkFirstColumn();
  // The search below compares numbers with the gap already closed. In the example the remaining
  // columns are numbered 1 to 4, and the moved one goes in front of number 4, the former column 5.
  // A to beyond the end appends it.
  RenumberColumns(form);
  link = &form.ColumnOwner();
  while (*link && (*link)->Number < to) link = &(*link)->Next;
  moving->Next = std::move(*link);
  *link = std::move(moving);
  form.RelinkFirstColumn();
  RenumberColumns(form);
  // Renumbering twice left the in-between positions in OldVarNo, so the positions before the move
  // are written here.
  if (form.Kind == TableLookup || form.Kind == TableArrays)
    for (std::int32_t old = 1; old <= count; ++old)
      if (TTableColumn* c = FindColumn(form.FirstColumn, newNumber[static_cast<std::size_t>(old)])) c->OldVarNo = old;
  if (form.Kind == TableArrays && unit != nullptr) {
    // The variables keep the number of their Arrays column and must follow the move, or they would
    // point at another array's column.
    for (std::int32_t k = 1; k <= unit->VariableCount; ++k) {
      TVariableInfo* v = unit->Variable(k);
      if (v != nullptr && v->ArrayColumn >= 1 && v->ArrayColumn <= count)
        v->ArrayColumn = static_cast<std::int16_t>(newNumber[static_cast<std::size_t>(v->ArrayColumn)]);
    }
  }
  ProblemUnchanged = false;
  RecompileTableEquations(unit, form.Kind == TableParametric);
  form.MultipleTableRefresh();
  form.Repaint();
}

// Makes a new table of the same size and copies cells, formats and row styles into it. The new
// table becomes the shown one, so what is needed from the form or the source record is read before
// NewTable is called.
void DuplicateTable(TTableForm& form) {
  if (!HasUndo(form) || form.FirstColumn == nullptr) return;
  const std::int32_t kind = form.Kind;
  form.MultipleTableRefresh();
  const TTableRecord* source = form.Record(form.CurrentTable);
  if (source == nullptr) return;
  const std::string description = source->Description;
  const std::uint8_t printDescription = source->PrintDescription;
  const std::int32_t tabColor = source->TabColor;
  const std::string title = source->Title;
  const std::vector<TTableRowInfo> rowInfo = form.RowInfo;
  const TTableColumn* from = source->FirstColumn.get();
  const std::int32_t rows = std::max(Rows(form), 0);
  NewTable(kind, rows, Cols(form));
  TTableRecord* copy = form.Record(form.CurrentTable);
  if (copy == nullptr) return;
  copy->Description = description;
  copy->PrintDescription = printDescription;
  copy->TabColor = tabColor;
  // The title is cut by 7 characters, the length of the suffix, so the result still fits into
  // TableTitleLength.
  form.TableTitle = title.substr(0, TableTitleLength - std::min<std::size_t>(TableTitleLength, 7)) + " (copy)";
  // Walks both column lists in step and stops at the end of the shorter one.
  for (TTableColumn* c = form.FirstColumn; c != nullptr && from != nullptr; c = c->Next.get(), from = from->Next.get()) {
    c->Width = from->Width;
    c->Header = from->Header;
    CopyRuns(*c, *from, rows);
    c->Style = from->Style;
    c->Digits = from->Digits;
    c->Color = from->Color;
    c->IsString = from->IsString;
    c->TextWidth = from->TextWidth;
    c->AlterMode = from->AlterMode;
    c->PatternOn = from->PatternOn;
    c->PatternKind = from->PatternKind;
    c->PatternRows = from->PatternRows;
    c->PatternFirst = from->PatternFirst;
    c->PatternSecond = from->PatternSecond;
    c->SumUncertainty = from->SumUncertainty;
  }
  for (std::int32_t r = 1; r <= rows && static_cast<std::size_t>(r) < rowInfo.size() && static_cast<std::size_t>(r) < form.RowInfo.size(); ++r)
    form.RowInfo[static_cast<std::size_t>(r)] = rowInfo[static_cast<std::size_t>(r)];
  RecomputeSums(form);
  form.MultipleTableRefresh();
  ProblemUnchanged = false;
  form.Repaint();
}

// Moves a table to another tab position. With tables A B C D E, moving 2 to 4 gives A C D B E:
// after the erase, index to - 1 is already the final place. Positions outside the list change
// nothing.
void MoveTable(TTableForm& form, std::int32_t from, std::int32_t to, TModuleRecord* unit) {
  TTableList* list = TableLists[static_cast<std::size_t>(form.Kind)].get();
  if (list == nullptr) return;
  const std::int32_t count = static_cast<std::int32_t>(list->size());
  if (from < 1 || from > count || to < 1 || to > count || from == to) return;
  form.MultipleTableRefresh();
  // Remembered by address, because the numbers change below while the records themselves stay
  // where they are in memory. The shown table thus stays the shown one.
  const TTableRecord* current = form.Record(form.CurrentTable);
  std::unique_ptr<TTableRecord> moving = std::move((*list)[static_cast<std::size_t>(from - 1)]);
  list->erase(list->begin() + (from - 1));
  list->insert(list->begin() + (to - 1), std::move(moving));
  form.RenumberTables();
  for (const auto& r : *list)
    if (r.get() == current) form.CurrentTable = r->Number;
  form.Tabs.clear();
  for (const auto& r : *list) form.Tabs.push_back(r->Title);
  form.TabIndex = form.CurrentTable - 1;
  ProblemUnchanged = false;
  RecompileTableEquations(unit, false);
  form.Repaint();
}

// Stores the text typed into the cell being edited. False means the text is no number: BadEntry is
// set, the cell is selected, and the edit stays open with its text. In all other cases there is
// nothing to hold the user back.
bool RegisterEdit(TTableForm& form) {
  form.BadEntry = false;
  const auto clearEdit = [&form] {
    form.EditRow = -1;
    form.EditCol = -1;
    form.EditText.clear();
    form.EditIsString = false;
  };
  if (form.EditRow <= 0 || form.EditCol <= 0 || form.EditCol > TableColumns[form.Kind]) return true;
  if (form.EditRow > TableRows[form.Kind]) {
    // the Sum row is no run: nothing typed there is kept
    clearEdit();
    return true;
  }
  const TTableColumn* column = FindColumn(form.FirstColumn, form.EditCol);
  if (column == nullptr) {
    clearEdit();
    return true;
  }
  if (column->IsString != 0) {
    std::string text = form.EditText;
    // For a text of blanks only, the search finds nothing and the erase empties the string, so the
    // cell gets NoValue.
    text.erase(0, text.find_first_not_of(' '));
    // The columns hold numbers only, so a string is stored elsewhere and the cell keeps the number
    // StoreStringValue returns for it.
    const Extended value = text.empty() ? NoValue : static_cast<Extended>(StoreStringValue(text));
    form.SetmyCell(form.CurrentTable, 1, value, form.EditRow, form.EditCol, CellModeString);
    clearEdit();
    return true;
  }
  std::string text;
  // Blanks are dropped everywhere, so "1 000" is read as 1000. An empty entry is valid and clears
  // the cell.
  for (const char c : form.EditText)
    if (c != ' ' && c != '\0') text += c;
  Extended value = NoValue;
  if (!text.empty() && !StrToRealOK(text, value)) {
    RateLimitedBeep();
    form.Selection = {form.EditCol, form.EditRow, form.EditCol, form.EditRow};
    form.BadEntry = true;
    return false;
  }
  std::string shown;
  std::uint8_t status = 0;
  form.GetMyCell(form.CurrentTable, form.EditRow, form.EditCol, shown, CellTextLength, status, CellModeAny);
  std::string shownTrimmed;
  for (const char c : shown)
    if (c != ' ') shownTrimmed += c;
  // Text equal to what the cell already shows is not stored, so leaving a cell unchanged does not
  // replace its value with the possibly shorter number on display.
  if (shownTrimmed != text) {
    form.EditValue = value;
    form.SetmyCell(form.CurrentTable, 1, value, form.EditRow, form.EditCol, CellModeString);
  }
  clearEdit();
  return true;
}

// Sorts rows top to bottom by the values of column col, moving either that column alone or all
// columns in the same order. False when fewer than two rows remain or the key column does not
// reach bottom.
bool SortTableRows(TTableForm& form, std::int32_t col, std::int32_t top, std::int32_t bottom, bool descending,
                   bool allColumns) {
  top = std::max(top, 1);
  bottom = std::min(bottom, TableRows[form.Kind]);
  const std::int32_t n = bottom - top + 1;
  TTableColumn* key = FindColumn(form.FirstColumn, col);
  if (n < 2 || key == nullptr || !key->HasSlot(bottom)) return false;
  // Both arrays are counted from 1, so slot 0 is only filler.
  std::vector<Extended> values(static_cast<std::size_t>(n) + 1);
  std::vector<std::int32_t> index(static_cast<std::size_t>(n) + 1);
  for (std::int32_t i = 1; i <= n; ++i) {
    // The key values are copied, so sorting them does not disturb the column, which is rearranged
    // below like the others.
    values[static_cast<std::size_t>(i)] = key->Cell(top + i - 1);
    index[static_cast<std::size_t>(i)] = i;
  }
  HeapSortWithIndex(n, values.data(), index.data());
  // Row top + i - 1 takes the value at position order(i) of the range.
  const auto order = [&](std::int32_t i) {
    // Descending reads the ascending order backwards: for n = 4, row i = 1 takes index[4].
    return index[static_cast<std::size_t>(descending ? n - i + 1 : i)];
  };
  for (TTableColumn* column = form.FirstColumn; column != nullptr; column = column->Next.get()) {
    if (column != key && !allColumns) continue;
    if (!column->HasSlot(bottom)) continue;
    // Works from a copy of the range, because writing in place would overwrite values that later
    // rows still need. The copy counts from 0, hence the - 1 when it is read.
    std::vector<Extended> old(column->Values.begin() + top, column->Values.begin() + bottom + 1);
    for (std::int32_t i = 1; i <= n; ++i)
      column->Values[static_cast<std::size_t>(top + i - 1)] = old[static_cast<std::size_t>(order(i) - 1)];
  }
  ProblemUnchanged = false;
  form.Repaint();
  return true;
}

// Inserts count columns behind position, or for a negative count deletes that many there. Returns
// 1 when the table was changed and 0 when the request was refused. No undo copy is made here.
std::int32_t InsertLookupColumns(TTableForm& form, std::int32_t position, std::int32_t count, TModuleRecord* unit) {
  if (form.Kind != TableLookup || count == 0) return 0;
  const std::int32_t columns = CountColumns(form.FirstColumn);
  if (columns + count > MaxLookupTableColumns) {
    ShowMessageBox(DiagnosticOf(msg::UpperLimitColumns, std::to_string(MaxLookupTableColumns)).Text, MsgError, false);
    return 0;
  }
  position = std::clamp(position, 0, columns);
  // With 6 columns and position 4, at most 2 can be deleted; asking for 3 is refused as a whole.
  if (count < 0 && position - count > columns) return 0;
  std::unique_ptr<TTableColumn>* link = &form.ColumnOwner();
  for (std::int32_t i = 0; i < position && *link; ++i) link = &(*link)->Next;
  if (count < 0) {
    for (std::int32_t i = 0; i < -count && *link; ++i) {
      std::unique_ptr<TTableColumn> gone = std::move(*link);
      *link = std::move(gone->Next);
    }
  } else {
    const std::int32_t rows = std::max(Rows(form), 0);
    // The columns behind the insertion point are set aside, so each new column can simply be hung
    // on the end. They are linked back after the loop, or at once when memory runs out.
    std::unique_ptr<TTableColumn> rest = std::move(*link);
    for (std::int32_t i = 1; i <= count; ++i) {
      std::unique_ptr<TTableColumn> column = NewTableColumn(rows + 1, TableKindToTag(TableLookup));
      if (!column) {
        *link = std::move(rest);  // the columns made so far stay; the table keeps one row count
        SetError(msg::NotEnoughMemoryCompleteOperation);
        ShowMessageBox(MessageTextOf(msg::NotEnoughMemoryCompleteOperation), MsgError, false);
        break;
      }
      // Named after the position it lands on: two columns inserted behind position 3 are called
      // New 4 and New 5.
      column->Header = "New " + std::to_string(position + i);
      column->Style = StyleAutomatic;
      column->Digits = 3;
      column->IsString = 0;
      *link = std::move(column);
      link = &(*link)->Next;
    }
    if (rest) *link = std::move(rest);
  }
  form.RelinkFirstColumn();
  RenumberColumns(form);
  for (TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get()) c->VarNo = c->Number;
  Cols(form) = CountColumns(form.FirstColumn);
  form.GridColCount = Cols(form) + 1;
  ProblemUnchanged = false;
  form.MultipleTableRefresh();
  RecompileTableEquations(unit, false);
  form.Repaint();
  return 1;
}

// Makes the Parametric table show exactly the given variables in the given order. Columns of
// variables already there are reused with their values, and new ones start empty with the
// variable's name and format. Old columns not asked for are freed on return.
bool SetParametricColumns(TTableForm& form, const std::vector<std::int32_t>& vars, TModuleRecord* unit) {
  if (form.Kind != TableParametric || vars.empty() || static_cast<std::int32_t>(vars.size()) > MaxParametricColumns)
    return false;
  // All variables are checked before the list is taken apart, so a refused request leaves the
  // table as it was.
  for (const std::int32_t k : vars)
    if (MainModule == nullptr || MainModule->Variable(k) == nullptr) return false;
  const std::int32_t rows = std::max(Rows(form), 0);
  // the old columns by variable, taken off the list
  std::vector<std::unique_ptr<TTableColumn>> old;
  // Each Next is detached before its column is stored, so that every column stands alone and can
  // be placed or freed without its former successors.
  for (std::unique_ptr<TTableColumn> c = std::move(form.ColumnOwner()); c;) {
    std::unique_ptr<TTableColumn> next = std::move(c->Next);
    old.push_back(std::move(c));
    c = std::move(next);
  }
  std::unique_ptr<TTableColumn> built;
  std::unique_ptr<TTableColumn>* tail = &built;
  for (const std::int32_t k : vars) {
    std::unique_ptr<TTableColumn> column;
    // A reused column leaves an empty pointer behind, so a variable given twice gets the old
    // column the first time and a new one the second.
    for (auto& o : old)
      if (o && o->VarNo == k) {
        column = std::move(o);
        break;
      }
    if (!column) {
      const TVariableInfo* v = MainModule->Variable(k);
      column = NewTableColumn(rows + 1, TableKindToTag(TableParametric));
      if (!column) {
        SetError(msg::NotEnoughMemoryCompleteOperation);
        ShowMessageBox(MessageTextOf(msg::NotEnoughMemoryCompleteOperation), MsgError, false);
        break;
      }
      column->VarNo = k;
      column->Header = v->Name.substr(0, TableHeaderLength);
      column->Style = v->Format.Style;
      column->Digits = v->Format.Digits;
      column->IsString = v->IsString;
    }
    *tail = std::move(column);
    tail = &(*tail)->Next;
  }
  form.ColumnOwner() = std::move(built);
  form.RelinkFirstColumn();
  RenumberColumns(form);
  Cols(form) = CountColumns(form.FirstColumn);
  form.GridColCount = Cols(form) + 1;
  RecomputeSums(form);
  ProblemUnchanged = false;
  form.MultipleTableRefresh();
  RecompileTableEquations(unit, true);
  form.Repaint();
  return true;
}

// The amount by which SetColumnSeries changes the value from step to step. Outside LastValue mode,
// Second is that amount already. In LastValue mode, Second is the end value and the step follows
// from the span: 0 to 100 over rows 1 to 5 gives 100 / 4 = 25.
Extended AlterStep(const TAlterSeries& series, std::int32_t first, std::int32_t last) {
  if (series.Mode != TAlterMode::LastValue) return series.Second;
  const Extended span = series.Second - series.First;
  switch (series.Pattern) {
    case TAlterPattern::None: return first < last ? span / static_cast<Extended>(last - first) : span;
    // each block of PatternRows rows runs from First to Second, also when the range is shorter than one block
    case TAlterPattern::Repeat: return span / static_cast<Extended>(std::max(series.PatternRows, 2) - 1);
    case TAlterPattern::Apply: {
      // the blocks after the first step towards Second; a range of one block keeps First
      const std::int32_t blocks = first < last ? (last - first) / std::max(series.PatternRows, 1) : 0;
      return blocks > 0 ? span / static_cast<Extended>(blocks) : 0;
    }
  }
  return span;
}

// Fills rows first to last with a series and marks them as entered. Refuses string columns, empty
// ranges and patterns of fewer than 2 rows.
bool SetColumnSeries(TTableForm& form, std::int32_t col, std::int32_t first, std::int32_t last,
                     const TAlterSeries& series) {
  TTableColumn* column = FindColumn(form.FirstColumn, col);
  if (column == nullptr || form.StrVarType(col)) return false;
  first = std::max(first, 1);
  last = std::min({last, Rows(form), column->SlotCount()});
  if (first > last) return false;
  if (series.Pattern != TAlterPattern::None && series.PatternRows < 2) return false;
  const bool multiply = series.Mode == TAlterMode::Multiplier;
  // Added or multiplied depending on the mode: First 2 with Second 3 gives 2, 6, 18 as a
  // multiplier.
  const Extended step = AlterStep(series, first, last);
  Extended v = series.First;
  std::int32_t c = 0;
  for (std::int32_t row = first; row <= last; ++row) {
    column->Values[static_cast<std::size_t>(row)] = v;
    column->Status[static_cast<std::size_t>(row)] = 1;
    ++c;
    if (series.Pattern == TAlterPattern::Apply) {
      // The value changes only after a full block: with PatternRows 3, First 1 and a step of 5 the
      // rows read 1, 1, 1, 6, 6, 6.
      if (c == series.PatternRows) {
        c = 0;
        v = multiply ? v * step : v + step;
      }
    } else if (series.Pattern == TAlterPattern::Repeat && c == series.PatternRows) {
      // With PatternRows 3, First 10 and a step of 5 the rows read 10, 15, 20, 10, 15, 20.
      c = 0;
      v = series.First;  // the next block starts again
    } else {
      v = multiply ? v * step : v + step;
    }
    if (form.Kind == TableParametric) form.ClearTableRun(row);
  }
  column->AlterMode = static_cast<std::uint8_t>(series.Mode);
  if (form.Kind == TableParametric && TableSumRow()) form.FillSumAvg(col);
  ProblemUnchanged = false;
  form.Repaint();
  return true;
}

// Empties a range of one column. In a Parametric table, the runs in which the cell was entered are
// passed to ClearTableRun as well, or every run in the range when everyRun is set.
bool ClearColumnRows(TTableForm& form, std::int32_t col, std::int32_t first, std::int32_t last, bool everyRun) {
  TTableColumn* column = FindColumn(form.FirstColumn, col);
  if (column == nullptr) return false;
  first = std::max(first, 1);
  last = std::min({last, Rows(form), column->SlotCount()});
  if (first > last) return false;
  for (std::int32_t row = first; row <= last; ++row) {
    // Read before the status is reset two lines below, which would lose the answer.
    const bool entered = column->Status[static_cast<std::size_t>(row)] != 0;
    column->Values[static_cast<std::size_t>(row)] = NoValue;
    // Only Parametric cells lose their entered mark; the other kinds keep their status byte.
    column->Status[static_cast<std::size_t>(row)] = form.Kind == TableParametric ? 0 : column->Status[static_cast<std::size_t>(row)];
    if (form.Kind == TableParametric && (entered || everyRun)) form.ClearTableRun(row);
  }
  RecomputeSums(form);
  ProblemUnchanged = false;
  form.Repaint();
  return true;
}

}  // namespace qor
