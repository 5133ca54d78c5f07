// The table data model: the Parametric, Lookup, Arrays and Integral tables without their windows. Each
// kind has at most one table form (TTableForm, the engine side of the kind's window: its current table,
// tab captions and grid state); Parametric and Lookup forms hold any number of tables, one TTableRecord
// per tab in TableLists[kind]. Every part of the program reads and writes cells through GetMyCell and
// SetmyCell of the form of the table's kind, reached through TableForms[kind].
//
// Also here: the lookup files loaded for the equations (LookupFileList), the resolution of a table or
// lookup-file name and of a column argument, and the table service that the problem reset calls.
//
// Ownership: a table's columns form a chain (TTableColumn::Next) owned by its record (kinds 1 and 2) or by
// the form itself (kinds 3 and 4, OwnColumns). The form's FirstColumn points at the chain of the table it
// shows; code that replaces the head of a chain goes through ColumnOwner() and then RelinkFirstColumn().
// Rows and slots count from 1: Values[r] is run r, Values[Rows + 1] the Sum row; element 0 is unused.
// Cell operations check every row against the slots a column really has.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/extended.h"
#include "core/neighbours.h"
#include "core/number_text.h"

namespace qor {

struct TEquationRecord;
struct TModuleRecord;

// ---- Kinds, limits and codes -------------------------------------------------------------------

enum TTableKind : std::int32_t { TableParametric = 1, TableLookup = 2, TableArrays = 3, TableIntegral = 4 };
inline constexpr std::int32_t TableKindCount = 4;

inline constexpr std::size_t TableHeaderLength = 30;   // TTableColumn::Header
inline constexpr std::size_t TableTitleLength = 255;   // titles and descriptions
inline constexpr std::size_t CellTextLength = 255;     // longest cell text callers ask for
inline constexpr std::int32_t ReleasedTableRows = -10;  // TableRows[kind] after the form is released
inline constexpr std::int32_t MaxParametricColumns = 10000;  // entries of ParametricColumnVars
// The sizes of a new Lookup table, as the New Lookup Table dialog offers them.
inline constexpr std::int32_t MaxNewLookupRows = 9000;
inline constexpr std::int32_t MaxNewLookupColumns = 1000;
// "R rows and C columns", as the message about a size beyond those names it.
inline std::string LookupSizeText(std::int64_t rows, std::int64_t columns) {
  return std::to_string(rows) + " rows and " + std::to_string(columns) + " columns";
}
// Identifier of the Parametric table among lookup tables (FindLookupTable).
inline constexpr std::int32_t ParametricTableId = -1001;
// clBtnFace, the tab colour of a new table.
inline constexpr std::int32_t ButtonFaceColor = static_cast<std::int32_t>(0xFF00000FU);

// Modes of the cell operations.
inline constexpr std::int32_t CellModeNumber = 0;  // a number is demanded
inline constexpr std::int32_t CellModeString = 1;  // a string is demanded (SetmyCell: an entry by the user)
inline constexpr std::int32_t CellModeAny = 2;     // no test
// Special rows of GetMyCell.
inline constexpr std::int32_t CellRowHeader = -1;      // the column's name
inline constexpr std::int32_t CellRowTitle = -2;       // the table's title
inline constexpr std::int32_t CellRowFindColumn = -3;  // the number of the column named by the text

// The plus-minus sign that joins a cell's value and its uncertainty.
inline constexpr char PlusMinusChar = static_cast<char>(177);

// The preference "Include a Sum row in the Parametric table" (byte 16 of the preferences block).
inline constexpr std::size_t PreferenceTableSumRow = 16;
bool TableSumRow();
void SetTableSumRow(bool on);

// Window tags of the kinds: 1 -> 4, 2 -> 6, 3 -> 8, 4 -> 10, else 0; and the inverse.
std::int32_t TableKindToTag(std::int32_t kind);
std::int32_t TagToTableKind(std::int32_t tag);

// ---- Records -----------------------------------------------------------------------------------

// One grid row's drawing information (4 bytes when stored). Entry r belongs to grid row r.
struct TTableRowInfo {
  std::uint8_t Border = 0;     // 1: a thick line under the row
  std::uint8_t Reserved = 0;
  std::int16_t Background = -1;  // colour index 0..7, -1 none
  friend bool operator==(const TTableRowInfo&, const TTableRowInfo&) = default;
};

// One column of a table.
struct TTableColumn {
  std::int32_t Number = 0;  // 1-based; the columns of a chain are numbered 1..n in order
  // Parametric and Integral: the MainModule variable of the column; Lookup and Arrays: the column number.
  std::int32_t VarNo = 0;
  std::int32_t Width = 0;  // pixels, copied from the grid
  // Parametric and Integral: the variable name; Lookup and Arrays: the column name, then optionally CR and
  // "[" units "]". At most 30 characters.
  std::string Header;
  std::vector<Extended> Values;      // slots 1..; element 0 unused
  std::vector<std::uint8_t> Status;  // one byte per slot: 1 entered, 0 calculated or empty
  std::uint8_t Style = StyleAutomatic;  // TNumberStyle
  std::int16_t Digits = 3;
  std::unique_ptr<TTableColumn> Next;
  std::int32_t OldVarNo = 0;    // used while columns are moved
  std::int32_t ValueBytes = 0;  // 10 x Slots when the column was made
  std::int32_t Slots = 0;       // slots when the column was made (Rows + 2)
  std::int32_t Color = 0;       // background colour index 0..7 (0 white)
  std::uint8_t IsString = 0;
  std::int32_t TextWidth = 0;
  std::uint8_t AlterMode = 0;  // last series mode of the Alter Values dialog
  std::vector<std::vector<Extended>> RunSnapshots;  // Integral table: one value block per table run
  std::int32_t PurgeNumber = 0;
  std::uint8_t PatternOn = 0;
  std::int32_t PatternKind = 0;
  std::int32_t PatternRows = 10;
  Extended PatternFirst = 0;
  Extended PatternSecond = 1.0L;
  Extended SumUncertainty = 0;

  TTableColumn();
  TTableColumn(const TTableColumn&) = delete;
  TTableColumn& operator=(const TTableColumn&) = delete;
  ~TTableColumn();  // frees the rest of the chain without recursion

  // Number of value slots the column really holds (1..SlotCount() are valid rows).
  std::int32_t SlotCount() const;
  bool HasSlot(std::int32_t row) const { return row >= 1 && row <= SlotCount(); }
  // The cell's value; NoValue for a row the column does not hold.
  Extended Cell(std::int32_t row) const;
  // The column name: Header up to its first carriage return.
  std::string Name() const;
};

// Counts every column made or freed, so that a column index built over a chain knows when it may hold
// a freed column.
std::uint64_t ColumnGeneration();

// Frees a chain of columns iteratively.
void FreeColumns(std::unique_ptr<TTableColumn>& first);
// The column of a chain whose Number equals col, or nullptr.
TTableColumn* FindColumn(TTableColumn* first, std::int32_t col);
const TTableColumn* FindColumn(const TTableColumn* first, std::int32_t col);
// Number of columns in a chain.
std::int32_t CountColumns(const TTableColumn* first);

// A new column with n + 1 value slots (all NoValue) and n + 1 status bytes (0 for the Parametric window,
// tag 4; 1 for the others); callers pass n = Rows + 1. When memory runs out (or n is negative) message 75
// is shown and nullptr returned.
std::unique_ptr<TTableColumn> NewTableColumn(std::int32_t n, std::int32_t tag);

// One table of a Parametric or Lookup form. The fields at byte offsets 0 to 642 are stored whole in
// problem files; the offsets are given for that layout.
struct TTableRecord {
  std::int32_t Number = 0;        // 0: 1-based position in the kind's list (tab index + 1)
  std::int32_t Rows = 0;          // 4
  std::int32_t Cols = 0;          // 8
  std::int32_t GridRows = 0;      // 12: header + runs + Sum row when last shown
  std::int32_t GridCols = 0;      // 16: row header + columns
  std::int32_t SumRowShown = 0;   // 20
  std::int32_t LeftCol = 1;       // 24
  std::int32_t TopRow = 1;        // 28
  std::int32_t WindowHeight = 0;  // 32
  std::int32_t WindowWidth = 0;   // 36
  std::unique_ptr<TTableColumn> FirstColumn;  // 40 (memory only): the table's column chain
  std::int32_t Reserved44 = 0;    // 44
  std::string Title;              // 48, string[255]: the tab caption
  std::string Description;        // 304, string[255]
  // 560 RowInfoCount (= RowInfo.size()), 564 RowInfo (memory only)
  std::vector<TTableRowInfo> RowInfo;
  std::array<std::int32_t, 4> Selection{};  // 568: left, top, right, bottom
  std::int32_t EditCol = 0;                 // 584
  std::int32_t EditRow = 0;                 // 588
  std::uint8_t PrintMark = 0;               // 592
  std::uint8_t Reserved593 = 0;             // 593
  std::uint8_t Reserved594 = 1;             // 594
  std::uint8_t PrintDescription = 0;        // 595
  std::array<std::uint8_t, 7> Reserved596{};  // 596
  std::int32_t FirstRun = 1;                // 603
  std::int32_t LastRun = 0;                 // 607
  double SourceDate = 0;                    // 611: date of the lookup file the table was read from
  std::int32_t TabColor = ButtonFaceColor;  // 619
  std::array<std::uint8_t, 20> Reserved623{};  // 623
  std::string SourcePath;                   // memory only: the lookup file the table was read from

  std::int32_t RowInfoCount() const { return static_cast<std::int32_t>(RowInfo.size()); }
};
inline constexpr std::size_t TableRecordStoredSize = 643;

using TTableList = std::vector<std::unique_ptr<TTableRecord>>;

// What a table window does for its form: repaint its grid and commit the cell being typed. The windows
// library attaches one to each form; without one nothing is drawn and edits always commit.
class TTableView {
 public:
  virtual ~TTableView() = default;
  virtual void Repaint() {}
  // Commits the cell being edited before the form changes tables; false refuses the change.
  virtual bool CommitEdit() { return true; }
};

// ---- The table form of a kind ----------------------------------------------------------------------

class TTableForm {
 public:
  explicit TTableForm(std::int32_t kind);
  TTableForm(const TTableForm&) = delete;
  TTableForm& operator=(const TTableForm&) = delete;

  const std::int32_t Kind;
  std::int32_t CurrentTable = 0;  // number of the current table (tab index + 1); 0 before the first
  TTableColumn* FirstColumn = nullptr;  // columns of the current table
  std::unique_ptr<TTableColumn> OwnColumns;  // Arrays and Integral: the form owns its one table
  std::int32_t SumRowShown = 0;  // 1 while the Sum row is shown (Parametric)
  std::string TableTitle;        // title of the current table
  std::vector<TTableRowInfo> RowInfo;  // one entry per grid row
  // Parametric: one uncertainty per run (rows + 2 slots, NoValue when unset) while an uncertainty
  // propagation table exists; empty otherwise.
  std::vector<Extended> TableUncertainties;
  // The cell being edited.
  std::int32_t EditRow = -1, EditCol = -1;
  std::string EditText;
  Extended EditValue = NoValue;
  bool BadEntry = false, EditIsString = false;
  // Grid and window state, kept current by the window; stored into the record by MultipleTableRefresh.
  std::int32_t GridRowCount = 0, GridColCount = 0;
  std::int32_t LeftCol = 1, TopRow = 1;
  std::int32_t WindowHeight = 0, WindowWidth = 0;
  std::array<std::int32_t, 4> Selection{};
  // Tab captions in tab order and the selected tab (from 0; -1 none). Parametric and Lookup: one per
  // table; Integral: one per run snapshot.
  std::vector<std::string> Tabs;
  std::int32_t TabIndex = -1;
  TTableView* View = nullptr;
  // The one-level undo copy of a Parametric or Lookup table (tables/table_commands.h): the columns and
  // the row, column and grid counts when it was made; -1 rows and columns when there is none.
  std::unique_ptr<TTableColumn> UndoColumns;
  std::int32_t UndoRows = -1, UndoCols = -1, UndoGridRows = 0, UndoGridCols = 0;

  // ---- Cell access ----
  // The value of a cell of table tableNo (from 1; another table than the current one when it is in the
  // kind's list), or the answers of the special rows CellRowHeader (-1, text := the column name),
  // CellRowTitle (-2, text := the title) and CellRowFindColumn (-3: text is upper-cased in place; the
  // number of the first column of that name, -1 when none). A cell gives its value (NoValue when empty;
  // a string cell its StringValues index), its display text cut to maxLen and its status byte (the
  // Parametric status, 1 for Lookup, 0 for Arrays and Integral cells). Mode 0 on a string column or mode
  // 1 on a numeric column is the failure 247 (mismatch := its record) and gives -999. No columns, an
  // unknown column or a row the column does not hold give NoValue with text and status untouched.
  Extended GetMyCell(std::int32_t tableNo, std::int32_t row, std::int32_t col, std::string& text,
                     std::size_t maxLen, std::uint8_t& status, std::int32_t mode, TDiagnostic& mismatch);
  // The same for a caller that reads the error state: the failure 247 is left pending.
  Extended GetMyCell(std::int32_t tableNo, std::int32_t row, std::int32_t col, std::string& text,
                     std::size_t maxLen, std::uint8_t& status, std::int32_t mode);
  // Stores a value into a cell of table tableNo (the current table when tableNo is not in the kind's
  // list). Writing the value the cell holds changes nothing else. Otherwise: the status byte becomes 1
  // outside the Parametric table; in it, mode > 0 sets it to whether the value is filled, and an entry
  // (mode > 0) or an emptied cell clears the calculated cells of that run. With sumUpdate > 0 and the
  // Sum-row preference the Parametric Sum cell follows (empty when the old or new value or the Sum is).
  // ProblemUnchanged := false, and while RecordingMacro is set the line "Parametric['tab',row<sep>col]=
  // value" (mode > 0) or "Lookup[...]" (any mode) goes to the macro sink. An unknown column or a row the
  // column does not hold beeps and changes nothing.
  void SetmyCell(std::int32_t tableNo, std::int32_t sumUpdate, Extended value, std::int32_t row,
                 std::int32_t col, std::int32_t mode);
  // Empties the calculated cells (status 0) of one run of the current table, and their Sum cells.
  void ClearTableRun(std::int32_t run);
  // Recomputes the Sum cell of column col of the current Parametric table (and its uncertainty).
  void FillSumAvg(std::int32_t col);
  // Whether column col of the current table holds strings (Lookup: Style 4, which also sets IsString).
  bool StrVarType(std::int32_t col);
  // The column's name and units as shown, each cut to its length.
  void HeaderInfo(const TTableColumn& column, std::string& name, std::size_t nameLen, std::string& units,
                  std::size_t unitsLen) const;
  // The row and column counts of table tableNo (the current table's for 0 or the current number);
  // 0 and 0 for a number the kind's list does not hold.
  void MultipleTableRowsCols(std::int32_t tableNo, std::int32_t& rows, std::int32_t& cols) const;
  // Whether a tab has the caption name (letter case ignored); tabNo := its 1-based number.
  bool ExistingName(const std::string& name, std::int32_t& tabNo) const;
  // The record of table n of the kind's list, or nullptr.
  TTableRecord* Record(std::int32_t n) const;
  // The columns of table n (the current table's when n is 0, the current number or not in the list).
  TTableColumn* ColumnsOf(std::int32_t n) const;

  // ---- Tables of the form ----
  // Builds a new table of TableRows[Kind] runs and TableColumns[Kind] columns and makes it current
  // (Parametric columns take their variables from ParametricColumnVars); no error is pending afterwards.
  // Out of memory: message 405 is shown, the table keeps the columns made so far and the failure 405 is
  // returned.
  TDiagnostic MultipleTableSetup();
  // Stores the state of the current table into its record.
  void MultipleTableRefresh();
  // Makes the table of tab TabIndex current (Integral: shows run snapshot TabIndex). Returns false when
  // the cell being edited could not be committed (the previous tab is selected again).
  bool TabControl1Change();
  // Deletes table n of the kind's list (another table is shown first when n is the current one).
  void DeleteSingleTable(std::int32_t n);
  // Sizes RowInfo to the grid's row count (new entries: no border, background -1).
  void ManageRowInfo();
  // Sets every record's Number to its position in the list.
  void RenumberTables();
  // The owner of the current table's column chain (its record's, or OwnColumns), and re-pointing
  // FirstColumn at it after the owner changed.
  std::unique_ptr<TTableColumn>& ColumnOwner();
  void RelinkFirstColumn();

  void Repaint() const;
  // Releases the undo copy (tab changes and new tables call it).
  void DisposeUndo();

 private:
  Extended CellValue(const TTableColumn* first, const TTableRecord* record, std::int32_t row, std::int32_t col,
                     std::string& text, std::size_t maxLen, std::uint8_t& status, std::int32_t mode,
                     bool withUncertainty, TDiagnostic* mismatch);  // nullptr: a mismatch is left pending
  bool CellUncertainty(const TTableColumn& column, std::int32_t row, Extended value, Extended& u);
  bool IsStringColumn(const TTableColumn& column) const;
  TNumberFormat CellFormat(const TTableColumn& column) const;
  void SetMultipleTableList(std::unique_ptr<TTableColumn> columns);
  // The column of number col of a chain, through an index of the chain's columns by number: cell
  // access does not walk the list. The index is rebuilt when the chain's head or the column generation
  // changed, or when the indexed column no longer carries the number (columns moved or renumbered).
  TTableColumn* IndexedColumn(const TTableColumn* first, std::int32_t col);
  std::unique_ptr<TTableColumn> fallbackOwner_;
  const TTableColumn* indexFirst_ = nullptr;
  std::uint64_t indexGeneration_ = 0;
  std::vector<TTableColumn*> index_;
};

// ---- Program-wide state (TableRows, TableColumns, ActiveTableKind, ParametricColumnVars and
// ArraysFirstIndex are in core/problem_state.h) -----------------------------------------------------------
// The form of each kind (index 1..4), nullptr while it does not exist.
inline std::array<std::unique_ptr<TTableForm>, 5> TableForms;
// The tables of each kind in tab order (kinds 1 and 2), nullptr until the first table of the kind.
inline std::array<std::unique_ptr<TTableList>, 5> TableLists;
// The Solve Table dialog's remembered setting.
inline std::int32_t SolveTableDialogChoice = 1;

// The form of a kind (nullptr outside 1..4 or while it does not exist).
TTableForm* TableForm(std::int32_t kind);
// The number of tables in a kind's list (0 without a list).
std::int32_t TableCount(std::int32_t kind);

// Making a table, the protocol of every creator: the shown table is stored, TableRows and TableColumns
// (Parametric: FirstRun 1, LastRun rows; the caller sets ParametricColumnVars first) and ActiveTableKind
// are set, and the kind's form (made when missing) builds the new table, which becomes current. Returns
// the form (nullptr for a kind outside 1..4); failure := the failure of the build (405, out of memory; the
// table keeps the columns made so far). No error is pending afterwards.
TTableForm* NewTable(std::int32_t kind, std::int32_t rows, std::int32_t cols, TDiagnostic& failure);
// The same for a caller that reads the error state: the failure is left pending.
TTableForm* NewTable(std::int32_t kind, std::int32_t rows, std::int32_t cols);
// Deletes the shown table; when none remains the form and its list are released.
void DeleteShownTable(std::int32_t kind);
// Deletes every table of a kind that has a list, frees the list and releases the form
// (TTableForm.DisposeAll). A kind without a list is left alone.
void DisposeAllTables(std::int32_t kind);
// Releases the form of a kind: its own columns are freed, TableRows[kind] := -10, TableColumns[kind] := 0.
void ReleaseTableForm(std::int32_t kind);
// The reset's disposal: the Parametric and Lookup tables, the Arrays and Integral forms, the four lists.
void DisposeAllTableWindows();


// Evaluator sources: the StringValues index of the current Parametric table's title (false when there is
// no Parametric form), and whether a MainModule variable is a column variable of the Parametric table.
bool ParametricTableNameIndex(Extended& stringIndex);
bool IsParametricColumnVariable(std::int32_t variable);

// ---- Lookup files --------------------------------------------------------------------------------

// One column of a lookup file.
struct TLookupColumn {
  std::int32_t Number = 0;       // 1-based
  std::vector<Extended> Values;  // row r at index r - 1
  std::string Name;              // at most 30 characters
  std::string Units;             // at most 30 characters
  std::uint8_t Style = StyleAutomatic;
  std::int16_t Digits = 3;
  std::uint8_t IsString = 0;
  std::unique_ptr<TLookupColumn> Next;

  TLookupColumn() = default;
  TLookupColumn(const TLookupColumn&) = delete;
  TLookupColumn& operator=(const TLookupColumn&) = delete;
  ~TLookupColumn();
};

// One lookup file loaded for the equations.
struct TLookupFile {
  std::string Path;           // the file's full path
  std::int32_t Position = 0;  // its 1-based place in the list when it was loaded
  std::uint8_t Loaded = 0;    // 1 while Rows and the columns hold the file's data
  std::int32_t Rows = 0;
  std::int32_t Columns = 0;
  std::unique_ptr<TLookupColumn> FirstColumn;
  std::uint8_t FromLibrary = 0;  // loaded while a library was loaded: survives a problem reset
  std::unique_ptr<TLookupFile> Next;
  double FileDate = 0;  // FileDateTime when it was read

  TLookupFile() = default;
  TLookupFile(const TLookupFile&) = delete;
  TLookupFile& operator=(const TLookupFile&) = delete;
  ~TLookupFile();
  // Frees the columns (Loaded := 0).
  void FreeColumns();
};

// The loaded lookup files in the order they were first used.
inline std::unique_ptr<TLookupFile> LookupFileList;

// Reads a file into a record (rows, columns, names, units, formats, values; Path, Position, Loaded,
// FromLibrary and FileDate set), or the failure of the reading. The lookup-file readers install theirs;
// without one no file can be loaded (message 354).
using TLookupFileLoader = TResult (*)(TLookupFile& file, const std::string& path, std::int32_t position);
void SetLookupFileLoader(TLookupFileLoader loader);

// The identifier of a table or lookup file name: -n for table n of the Lookup form (a tab caption, letter
// case ignored), -1001 for PARAMETRIC, a string variable's text tried as a tab caption, else the place
// (from 1) of the lookup file in LookupFileList (".LKT" added to a name without extension; brought up
// to date, or found on the search path, in the program folder or the first two folders of FolderList and
// loaded). A string variable's name is looked up among the locals of routine (0: among the variables
// of the unit given, outside routines); the
// equation being compiled (`compiling`, nil outside a compile) is then marked for recompilation.
// file := the lookup-file record (nullptr for a table). Not found: result 0 with message 354 left as the
// pending error; any pending error leaves 0 (a failed load leaves its failure pending). A file loaded here while an equation library is loaded (loadingLibrary) is marked as the
// library's, which a problem reset keeps; every other load marks it as the problem's.
std::int32_t FindLookupTable(const TModuleRecord* unit, const std::string& name, std::int32_t routine,
                             TEquationRecord* compiling, TLookupFile*& file, bool loadingLibrary = false);
// The n-th file of LookupFileList (from 1), or nullptr.
TLookupFile* LookupFileAt(std::int32_t id);
// The number of the column of that name (letter case ignored): a loaded file's columns, else those of the
// Parametric (table -1001) or Lookup form (table -n: its table n, else the shown one). No form: error 304;
// no such column: error 356 with the upper-cased name; result 0 then.
std::int32_t FindLookupColumn(const std::string& name, const TLookupFile* file, std::int32_t table);
// The column of a column argument held in StringValues: "#" and a number gives that number ("#" and no
// number: error 326 and NoValue); any other text is a column name (FindLookupColumn).
Extended ResolveColumnArg(std::int32_t stringIndex, const TLookupFile* file, std::int32_t table);
// Reads the file again when its date on disk is known and differs from the date at loading (marked as a
// library's while one is loaded, as FindLookupTable does).
void ReloadChangedLookupFile(TLookupFile& file, bool loadingLibrary = false);
// Frees every lookup file.
void DisposeLookupFileList();
// Frees the lookup files not loaded for a library; the others keep their order.
void DisposeUnkeptLookupFiles();

// ---- The table service of the problem reset ------------------------------------------------------

class TTableModelService final : public TTableService {
 public:
  void DisposeTables() override { DisposeAllTableWindows(); }
  // TableLists[kind] := nil for every kind whose form no longer exists (a form that still shows tables
  // keeps its list).
  void ClearTableLists() override;
  void DisposeUnkeptLookupFiles() override { qor::DisposeUnkeptLookupFiles(); }
  void ResetSolveTableDialog() override { SolveTableDialogChoice = 1; }
};

}  // namespace qor
