/*
 * Carries out requests that set variable information, make, fill, save, copy and paste tables,
 * load libraries and copy the Equations text. A Run function checks its TCommandRequest, works on
 * the shared problem state and the table forms, and answers with a TCommandOutcome.
 * RegisterRequestCommands wraps these functions so that they run under the request's silent flag
 * and a pending error becomes part of the answer. Table requests first make the wanted tab
 * current, because row counts, column counts and the column chain are reached without naming a
 * tab.
 */
#include "commands/request_commands.h"
#include "commands/program_mode.h"

#include <algorithm>

#include "core/external_routines.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/macro_recording.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/variable_lookup.h"
#include "driver/unit_variables.h"
#include "files/lookup_open.h"
#include "platform/services.h"
#include "tables/table_model.h"
#include "tables/table_text.h"

namespace qor::commands {

namespace {

// A longer units text is cut to its first 30 characters without a failure.
constexpr std::size_t MaxUnitsLength = 30;

// A failure told by its text (cut to the 255 characters of a message).
TCommandOutcome Text(const std::string& text) { return TCommandOutcome::FailedText(text.substr(0, 255)); }

// The cast is right only while the enumerators have the same numbers as the table kinds
// (TableParametric, TableLookup) that TableForm, TableRows and TableColumns are indexed by.
std::int32_t KindOf(TRequestTable kind) { return static_cast<std::int32_t>(kind); }

const char* TableKindName(TRequestTable kind) {
  switch (kind) {
    case TRequestTable::Parametric: return "Parametric";
    case TRequestTable::Lookup: return "Lookup";
    case TRequestTable::Arrays: return "Arrays";
    case TRequestTable::Integral: return "Integral";
  }
  return "";
}

// The program silent for the length of a request that asks for it.
class TSilentScope {
 public:
  // TProgramModeScope can be neither copied nor moved, so the member is built in place from the
  // value SilentIf returns.
  explicit TSilentScope(bool silent) : scope_(TProgramModeScope::SilentIf(silent)) {}

 private:
  TProgramModeScope scope_;
};

// The index of the variable in the unit, made when the unit has none of that name; 0 with the failure
// when the name cannot be a variable's.
std::int32_t FindOrMakeVariable(TModuleRecord* unit, const std::string& name, TCommandOutcome& failure) {
  if (unit == nullptr) {
    failure = Text("There is no problem to hold the variable " + name + ".");
    return 0;
  }
  // the name's reading and the unit's new variable leave their faults pending
  std::int32_t k = LookupVariable(*unit, name);
  // A known variable is returned even with an error pending; failure then stays unset and the
  // error is left for the caller's wrapper to find. Index 0 with an error means the name could not
  // be read, so nothing is added. Only 0 without an error goes on to make the variable.
  if (k != 0 || HasError()) {
    if (k == 0) failure = PendingOutcome();
    return k;
  }
  std::string checked = name;
  k = AddNamedVariable(*unit, checked);
  if (k == 0) failure = HasError() ? PendingOutcome() : Text("The variable " + name + " cannot be added.");
  return k;
}

// Makes the table of the caption current in its form (letter case ignored); false when it holds none.
bool MakeTableCurrent(TTableForm& form, const std::string& table) {
  std::int32_t tab = 0;
  if (!form.ExistingName(table, tab)) return false;
  if (form.CurrentTable != tab) {
    form.MultipleTableRefresh();
    // ExistingName counts tabs from 1 and TabIndex counts from 0, so the third tab is tab 3 and
    // TabIndex 2. The index has to be set before TabControl1Change, which takes no argument and
    // reports whether the change went through.
    form.TabIndex = tab - 1;
    if (!form.TabControl1Change()) return false;
  }
  return true;
}

// The column of the current Parametric table that holds the variable (0: none).
std::int32_t ParametricColumnOf(const TTableForm& form, std::int32_t variable) {
  // Walks the chain of columns and answers with the column's own Number, not its place in the
  // chain. The first column with the variable wins.
  for (const TTableColumn* c = form.FirstColumn; c != nullptr; c = c->Next.get())
    if (c->VarNo == variable) return c->Number;
  return 0;
}

// Sets the items of a VARINFO or DEFVARINFO request on one record (a TVariableInfo or a TDefaultVarInfo
// row: both name the five items alike).
template <typename Record, typename Style, typename Digits>
void ApplyItems(const TCommandRequest& request, Record& record, Style&& setStyle, Digits&& setDigits) {
  // Items are applied in the order of the request, so when one is given twice the later value
  // stands. Style and digits go through the two callables because TVariableInfo keeps them inside
  // Format and TDefaultVarInfo directly in the row.
  for (const TVarInfoItem& item : request.Items) {
    switch (item.Item) {
      case TVarInfoItem::TItem::Guess: record.Guess = item.Value; break;
      case TVarInfoItem::TItem::Lower: record.Lower = item.Value; break;
      case TVarInfoItem::TItem::Upper: record.Upper = item.Value; break;
      case TVarInfoItem::TItem::Display:
        setStyle(item.Style);
        // Negative digits mean that the request gave a style alone; the record's digits then stay
        // as they were.
        if (item.Digits >= 0) setDigits(item.Digits);
        break;
      case TVarInfoItem::TItem::Units: record.Units = item.Text.substr(0, MaxUnitsLength); break;
    }
  }
}

}  // namespace

TCommandOutcome RunVarInfo(const TCommandRequest& request) {
  if (MainModule == nullptr) {
    return Text("VARINFO needs a problem: there is none.");
  }
  // A request without a unit name works on the main module.
  TModuleRecord* unit = MainModule;
  if (!request.Unit.empty()) {
    // Both names are upper-cased, so letter case does not matter. The search does not stop at a
    // match: if two modules had the same name, the later one in ModuleList would be taken.
    const std::string wanted = UpperCase1252(request.Unit);
    unit = nullptr;
    for (const auto& m : ModuleList)
      if (m != nullptr && UpperCase1252(m->Name) == wanted) unit = m.get();
    // (a macro line for a unit that is not there yet only writes a log line: the interpreter sees to it)
    if (unit == nullptr) {
      return Text("The program unit " + request.Unit + " does not exist; nothing was set.");
    }
  }
  TCommandOutcome failure;
  const std::int32_t k = FindOrMakeVariable(unit, request.Variable, failure);
  TVariableInfo* v = unit->Variable(k);
  // When failure is still Ok, FindOrMakeVariable gave no reason of its own, and the outcome is
  // built from the pending error instead.
  if (v == nullptr) return failure.Ok ? PendingOutcome(false) : failure;
  ApplyItems(request, *v, [v](std::uint8_t style) { v->Format.Style = style; },
             [v](std::int16_t digits) { v->Format.Digits = digits; });
  // This second pass touches fields that the default rows do not share, so it stands outside
  // ApplyItems. Only the items named in the request are reset: one that gives just Lower sets
  // LowerVar to 0 and leaves GuessVar, UpperVar and UnitsAutomatic alone.
  for (const TVarInfoItem& item : request.Items) {
    if (item.Item == TVarInfoItem::TItem::Guess) v->GuessVar = 0;
    if (item.Item == TVarInfoItem::TItem::Lower) v->LowerVar = 0;
    if (item.Item == TVarInfoItem::TItem::Upper) v->UpperVar = 0;
    if (item.Item == TVarInfoItem::TItem::Units) v->UnitsAutomatic = 0;
  }
  ProblemUnchanged = false;
  return TCommandOutcome::Done();
}

TCommandOutcome RunDefVarInfo(const TCommandRequest& request) {
  const std::int32_t row = DefaultVarInfoRow(request.Variable);
  // Row 0 counts as not found, so the first entry of DefaultVarInfo cannot be changed by a
  // request. The upper bound guards the index used below.
  if (row < 1 || row >= static_cast<std::int32_t>(DefaultVarInfo.size())) {
    return TCommandOutcome::FailedWith(msg::UnrecognizedCommand, "DEFVARINFO " + request.Variable);
  }
  TDefaultVarInfo& d = DefaultVarInfo[static_cast<std::size_t>(row)];
  ApplyItems(request, d, [&d](std::uint8_t style) { d.Style = style; },
             [&d](std::int16_t digits) { d.Digits = digits; });
  ProblemUnchanged = false;
  return TCommandOutcome::Done();
}

TCommandOutcome RunResetGuesses(const TCommandRequest& request) {
  // Either flag skips the question, and the silent path records no macro line. The program's own
  // flag is checked too because the menu trigger registered below calls this function directly
  // with an empty request.
  if (request.Silent || ProgramMode().Silent) {
    ResetGuesses(0);
    return TCommandOutcome::Done();
  }
  // An answer other than yes still counts as done: nothing is reset or recorded, and no failure is
  // returned.
  if (ShowMessageBox(MessageTextOf(msg::CommandResetGuessValues), MsgWarnYesNo, false) != MrYes) return TCommandOutcome::Done();
  ResetGuesses(0);
  RecordMacroLine("ResetGuesses");
  return TCommandOutcome::Done();
}

TCommandOutcome RunLoadLibrary(const TCommandRequest& request) {
  // An error left by earlier work would otherwise be reported as the outcome of this load, since
  // the answer is taken only from the pending error.
  ClearPendingError();
  LoadLibraryFile(request.File);
  return PendingOutcome();
}

TCommandOutcome RunNewTable(const TCommandRequest& request) {
  if (MainModule == nullptr) {
    return Text("NEWTABLE needs a problem: there is none.");
  }
  if (request.Rows < 1 || request.Rows > MaxParametricRuns)
    return TCommandOutcome::FailedWith(msg::ParametricTableRunsRuns, std::to_string(request.Rows));
  // Names beyond MaxParametricColumns are dropped without a message; the table is made with the
  // columns that fit.
  const std::int32_t n = static_cast<std::int32_t>(std::min<std::size_t>(request.Variables.size(), MaxParametricColumns));
  for (std::int32_t i = 0; i < n; ++i) {
    TCommandOutcome failure;
    const std::int32_t k = FindOrMakeVariable(MainModule, request.Variables[static_cast<std::size_t>(i)], failure);
    // A name that cannot be used stops the request before a table is made, but variables already
    // added for earlier names stay in the problem.
    if (k == 0) return failure;
    // NewTable is given only the number of columns, so their variables have to be laid in this
    // shared array, in column order, before it is called.
    ParametricColumnVars[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(k);
  }
  // a table of that name is made anew: the old one goes once the new one stands
  std::int32_t old = 0;
  // The lookup is done before the new table gets its caption, while the name can still mean only
  // the existing one. With no Parametric form yet, old stays 0 and nothing is deleted later.
  if (TTableForm* form = TableForm(TableParametric); form != nullptr) {
    form->MultipleTableRefresh();
    if (!form->ExistingName(request.Table, old)) old = 0;
  }
  TTableForm* form = NewTable(TableParametric, request.Rows, n);
  if (form == nullptr || HasError()) {
    return HasError() ? PendingOutcome() : Text("The Parametric table " + request.Table + " could not be made.");
  }
  const std::string name = request.Table.substr(0, TableTitleLength);
  form->TableTitle = name;
  // The caption is kept both as the form's TableTitle and in its list of tabs. The range check
  // lets a TabIndex of -1 pass by without touching the list.
  if (form->TabIndex >= 0 && form->TabIndex < static_cast<std::int32_t>(form->Tabs.size()))
    form->Tabs[static_cast<std::size_t>(form->TabIndex)] = name;
  form->MultipleTableRefresh();
  if (old > 0) form->DeleteSingleTable(old);
  ProblemUnchanged = false;
  return TCommandOutcome::Done();
}

// Asking has a lasting effect: the named table becomes the current one and stays so.
// LookupVariable is used rather than FindOrMakeVariable, so a question about an unknown name adds
// no variable.
bool IsParametricTableColumn(const std::string& table, const std::string& variable) {
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr || MainModule == nullptr || !MakeTableCurrent(*form, table)) return false;
  const std::int32_t k = LookupVariable(*MainModule, variable);
  // A name that cannot be read is simply answered with false; the error it left must not show up
  // as the failure of a later command.
  ClearPendingError();
  return k != 0 && ParametricColumnOf(*form, k) != 0;
}

bool TableOfRequestExists(TRequestTable kind, const std::string& table) {
  const TTableForm* form = TableForm(KindOf(kind));
  if (form == nullptr) return false;
  std::int32_t tab = 0;
  // An empty caption asks only whether the kind has a form at all. The tab found is not used, so
  // unlike IsParametricTableColumn this check leaves the current table alone.
  return table.empty() || form->ExistingName(table, tab);
}

TCommandOutcome RunAlterValues(const TCommandRequest& request) {
  TTableForm* form = TableForm(TableParametric);
  if (form == nullptr || !MakeTableCurrent(*form, request.Table)) {
    return TCommandOutcome::FailedWith(msg::ALTERVALMacroCommandCannot);
  }
  std::int32_t column = 0;
  {
    TCommandOutcome failure;
    const std::int32_t k = FindOrMakeVariable(MainModule, request.Variable, failure);
    if (k == 0) return failure;
    column = ParametricColumnOf(*form, k);
  }
  if (column == 0) {
    return TCommandOutcome::FailedWith(msg::NotParametricTable, "Variable " + request.Variable);
  }
  // Without an action the request ends here, having checked only that the table exists and has a
  // column for the variable.
  if (request.Action == TAlterAction::None) return TCommandOutcome::Done();
  const std::int32_t rows = TableRows[TableParametric];
  // A row of 0 or less means not given: the range then starts at row 1 or ends at the table's last
  // row.
  const std::int32_t first = request.FirstRow > 0 ? request.FirstRow : 1;
  const std::int32_t last = request.LastRow > 0 ? request.LastRow : rows;
  // Both ends are checked before a cell is written, so a bad range changes nothing. Their order is
  // not checked: with first 8 and last 3 the loop below writes no cell.
  for (const std::int32_t row : {first, last}) {
    if (row < 1 || row > rows) {
      return TCommandOutcome::FailedWith(msg::RowOutsideRangeTable, std::to_string(row), "Parametric");
    }
  }
  Extended step = request.Operand;
  if (request.StepFromLast) {
    const std::int32_t from = request.LastFromRow > 0 ? request.LastFromRow : 1;
    const std::int32_t to = request.LastToRow > 0 ? request.LastToRow : rows;
    // The step is spread evenly over the rows between the two ends: LastFrom 10 and LastValue 30
    // over rows 1 to 5 give (30 - 10) / 4 = 5. A range of a single row gets step 0, which avoids a
    // division by zero.
    step = to == from ? 0 : (request.LastValue - request.LastFrom) / static_cast<Extended>(to - from);
  }
  Extended value = request.FirstValue;
  // The value is written first and advanced afterwards, so the first row gets FirstValue itself.
  // FirstValue 2 with Multiply and step 3 over four rows gives 2, 6, 18, 54. With an action other
  // than Multiply or Add the rows all get FirstValue.
  for (std::int32_t row = first; row <= last; ++row) {
    form->SetmyCell(form->CurrentTable, 1, value, row, column, 1);
    if (request.Action == TAlterAction::Multiply)
      value *= step;
    else if (request.Action == TAlterAction::Add)
      value += step;
  }
  form->Repaint();
  ProblemUnchanged = false;
  return TCommandOutcome::Done();
}

TCommandOutcome RunNewLookup(const TCommandRequest& request) {
  if (request.Rows < 1 || request.Rows > MaxNewLookupRows || request.Columns < 1 || request.Columns > MaxNewLookupColumns)
    return TCommandOutcome::FailedWith(msg::LookupTableRowsColumns, LookupSizeText(request.Rows, request.Columns));
  // The name is cut before it is looked up, so the comparison is made with the caption the table
  // will really carry.
  const std::string name = request.Table.substr(0, TableTitleLength);
  if (TTableForm* form = TableForm(TableLookup); form != nullptr) {
    form->MultipleTableRefresh();
    std::int32_t tab = 0;
    // Unlike RunNewTable, which replaces a table of the same name, a caption already in use is
    // refused here before anything is made.
    if (form->ExistingName(name, tab)) {
      return TCommandOutcome::FailedWith(msg::TableNameProvidedEither, "Lookup Table");
    }
  }
  TTableForm* form = NewTable(TableLookup, request.Rows, request.Columns);
  if (form == nullptr || HasError()) {
    return HasError() ? PendingOutcome() : Text("The Lookup table " + name + " could not be made.");
  }
  form->TableTitle = name;
  if (form->TabIndex >= 0 && form->TabIndex < static_cast<std::int32_t>(form->Tabs.size()))
    form->Tabs[static_cast<std::size_t>(form->TabIndex)] = name;
  form->MultipleTableRefresh();
  form->DisposeUndo();
  ProblemUnchanged = false;
  return TCommandOutcome::Done();
}

TCommandOutcome RunOpenLookup(const TCommandRequest& request) {
  std::string found;
  // A search that ends in the word CLIPBOARD is answered like a file that was not found.
  if (!FindFileOnPath(request.File, &found) || found == "CLIPBOARD") {
    return TCommandOutcome::FailedWith(msg::LookupTableFileName, request.File);
  }
  // The registered wrapper adds a pending error to an outcome without a message, so an older error
  // left here could turn a successful opening into a failure.
  ClearPendingError();
  if (const TResult opened = OpenLookupFile(found); !opened) return TCommandOutcome::Of(opened.Failure);
  ProblemUnchanged = false;
  return TCommandOutcome::Done();
}

TCommandOutcome RunSetCell(const TCommandRequest& request) {
  TTableForm* form = TableForm(KindOf(request.TableKind));
  if (form == nullptr || !MakeTableCurrent(*form, request.Table)) {
    return TCommandOutcome::FailedWith(msg::UnrecognizedCommand, request.LogText);
  }
  const std::string kindName = request.TableKind == TRequestTable::Parametric ? "Parametric" : "Lookup";
  const std::int32_t kind = KindOf(request.TableKind);
  // In this request Rows and Columns are the cell's own position, counted from 1, not a size. The
  // limits are stored per kind and not per tab, so they are read only after MakeTableCurrent.
  if (request.Rows < 1 || request.Rows > TableRows[static_cast<std::size_t>(kind)]) {
    return TCommandOutcome::FailedWith(msg::RowOutsideRangeTable, std::to_string(request.Rows), kindName);
  }
  if (request.Columns < 1 || request.Columns > TableColumns[static_cast<std::size_t>(kind)]) {
    return TCommandOutcome::FailedWith(msg::ColumnOutsideRangeTable, std::to_string(request.Columns), kindName);
  }
  // Empty text writes NoValue in either sort of column. In a string column the cell holds the
  // number StoreStringValue returns for the text; in a numeric column text that is not a number is
  // refused and the cell keeps its value.
  Extended value = NoValue;
  if (form->StrVarType(request.Columns)) {
    if (!request.CellText.empty()) value = static_cast<Extended>(StoreStringValue(request.CellText));
  } else if (!request.CellText.empty() && !StrToRealOK(request.CellText, value)) {
    return TCommandOutcome::FailedWith(msg::NonNumericValueEncountered, std::to_string(request.Rows), std::to_string(request.Columns), kindName);
  }
  form->SetmyCell(form->CurrentTable, 1, value, request.Rows, request.Columns, 1);
  form->Repaint();
  return TCommandOutcome::Done();
}

TCommandOutcome RunSaveTable(const TCommandRequest& request) {
  TTableForm* form = TableForm(KindOf(request.TableKind));
  if (form == nullptr) {
    return Text(std::string("The ") + TableKindName(request.TableKind) + " table does not exist; nothing was saved.");
  }
  // For an Arrays request the caption is ignored, and the form is saved as it stands.
  if (request.TableKind != TRequestTable::Arrays && !request.Table.empty()) {
    std::int32_t tab = 0;
    // a caption that is none of the tables saves the current one
    if (form->ExistingName(request.Table, tab) && !MakeTableCurrent(*form, request.Table)) {
      return Text("The table " + request.Table + " could not be made current; nothing was saved.");
    }
  }
  if (request.File.empty()) {
    return Text(std::string("Saving the ") + TableKindName(request.TableKind) + " table needs a file name.");
  }
  // SaveTable answers 0 for success; another value is put into the message as the error number.
  if (const int code = SaveTable(*form, request.File, request.Append); code != 0) {
    return Text("The " + std::string(TableKindName(request.TableKind)) + " table could not be written to " + request.File +
            " (error " + std::to_string(code) + ").");
  }
  return TCommandOutcome::Done();
}

TCommandOutcome RunPasteTable(const TCommandRequest& request) {
  TTableForm* form = TableForm(KindOf(request.TableKind));
  if (form == nullptr) {
    return Text(std::string("The ") + TableKindName(request.TableKind) + " table does not exist; nothing was pasted.");
  }
  // a name that is none of the tables pastes into the current one
  if (!request.Table.empty()) {
    std::int32_t tab = 0;
    if (form->ExistingName(request.Table, tab) && !MakeTableCurrent(*form, request.Table)) return PendingOutcome(false);
  }
  platform::Services& services = platform::CurrentServices();
  // The clipboard reader is an optional service. Where none is set the text is empty, and the
  // request fails with the same message as for an empty clipboard.
  const std::string text = services.clipboardText ? services.clipboardText() : std::string();
  if (text.empty()) {
    return Text("The clipboard holds no text to paste.");
  }
  // Selection takes the column before the row, while PasteText takes the row first. Row 5 and
  // column 3 give {3, 5, 3, 5}, a single cell where the paste begins.
  form->Selection = {request.Columns, request.Rows, request.Columns, request.Rows};
  if (!PasteText(*form, text, request.Rows, request.Columns)) {
    return HasError() ? PendingOutcome() : Text("The clipboard text could not be pasted into the " + std::string(TableKindName(request.TableKind)) + " table.");
  }
  form->Repaint();
  ProblemUnchanged = false;
  return TCommandOutcome::Done();
}

namespace {

// The offset in the Equations text (CR LF line ends, from 0) of "L" line "C" column, "L" line or a plain
// character number; false when the text is none of these.
bool EquationTextPosition(const TEquationEditor& editor, const std::string& text, std::int32_t& offset) {
  const auto whole = [](const std::string& digits, std::int32_t& value) {
    // Nine digits at most keep std::stoi within 32 bits (999999999 is below 2147483647). Asking
    // for digits alone also refuses signs and spaces, so stoi cannot throw here.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    value = std::stoi(digits);
    return true;
  };
  if (!text.empty() && text.front() == 'L') {
    const std::size_t c = text.find('C');
    std::int32_t line = 0, column = 1;
    if (!whole(text.substr(1, c == std::string::npos ? std::string::npos : c - 1), line) || line < 1) return false;
    if (c != std::string::npos && !whole(text.substr(c + 1), column)) return false;
    // LineOffset takes lines from 0, and the column counts from 1. For L12C5 the result is
    // LineOffset(11) + 4; L12 alone keeps column 1 and gives the start of the line.
    offset = editor.LineOffset(line - 1) + column - 1;
    return true;
  }
  std::int32_t n = 0;
  if (!whole(text, n)) return false;
  // A plain number counts characters from 1, so 1 is offset 0.
  offset = n - 1;
  return true;
}

TCommandOutcome CopyEquationText(const std::string& range) {
  TEquationEditor* editor = CurrentNeighbours().Editor;
  if (editor == nullptr) {
    return Text("COPY EQUATIONS needs the Equations window.");
  }
  const std::string text = editor->Text();
  const std::int32_t size = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0, length = size;
  if (!range.empty()) {
    const std::size_t colon = range.find(':');
    // Without a colon, substr takes the whole range as the starting place, and the copy runs from
    // there to the end of the text.
    const std::string from = range.substr(0, colon);
    if (!EquationTextPosition(*editor, from, start)) {
      return Text("COPY EQUATIONS does not know the place '" + from + "'.");
    }
    // Places outside the text move to its nearest end: a plain 0 gives offset -1 and becomes 0.
    // Keeping start within the size also keeps the substr call below from throwing.
    start = std::clamp(start, 0, size);
    length = size - start;
    if (colon != std::string::npos) {
      const std::string to = range.substr(colon + 1);
      std::int32_t end = 0;
      if (!EquationTextPosition(*editor, to, end)) {
        return Text("COPY EQUATIONS does not know the place '" + to + "'.");
      }
      // a range that runs backwards or past the text runs to the end of the text
      if (end - start + 1 >= 0 && end - start + 1 <= size + 1) length = std::min(end - start + 1, size - start);
    }
  }
  // The copied stretch also becomes the editor's selection, replacing the one the user had.
  editor->SetSelection(start, length);
  if (!CopyTextToClipboard(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)))) {
    return Text("The Equations text could not be put on the clipboard.");
  }
  return TCommandOutcome::Done();
}

}  // namespace

TCommandOutcome RunCopy(const TCommandRequest& request) {
  const std::string& word = request.Target;
  // The test on the beginning of the word accepts both EQUATION and EQUATIONS. For this target
  // CellText carries the range.
  if (word.starts_with("EQUATION")) return CopyEquationText(request.CellText);
  if (word.starts_with("SOLUTION")) {
    return Text("COPY SOLUTION needs the Solution window, which this program does not have.");
  }
  if (word.starts_with("PLOT")) {
    return Text("The macro command COPY PLOT is not built yet: plots cannot be copied by a macro.");
  }
  const std::int32_t kind = KindOf(request.TableKind);
  TTableForm* form = TableForm(kind);
  if (form == nullptr) {
    return Text(std::string("The ") + TableKindName(request.TableKind) + " table does not exist; nothing was copied.");
  }
  // a name that is none of the tables copies the current one
  if (!request.Table.empty()) {
    std::int32_t tab = 0;
    if (form->ExistingName(request.Table, tab) && !MakeTableCurrent(*form, request.Table)) return PendingOutcome(false);
  }
  const std::int32_t rows = TableRows[static_cast<std::size_t>(kind)];
  const std::int32_t columns = TableColumns[static_cast<std::size_t>(kind)];
  // The range is clipped to the table rather than refused. With 10 rows, a request for 8 to 20
  // copies rows 8 to 10, while a first row of 12 leaves top above bottom and ends in the message
  // below.
  const std::int32_t top = std::max(request.FirstRow > 0 ? request.FirstRow : 1, 1);
  const std::int32_t bottom = std::min(request.LastRow > 0 ? request.LastRow : rows, rows);
  const std::int32_t left = std::max(request.FirstColumn > 0 ? request.FirstColumn : 1, 1);
  const std::int32_t right = std::min(request.LastColumn > 0 ? request.LastColumn : columns, columns);
  if (top > bottom || left > right) {
    return Text("COPY: the range holds no cell of the " + std::string(TableKindName(request.TableKind)) + " table.");
  }
  // CopytoClip is given no range, so the cells to copy must be set as the form's selection first.
  form->Selection = {left, top, right, bottom};
  if (!CopyTextToClipboard(CopytoClip(*form, false))) {
    return Text("The table cells could not be put on the clipboard.");
  }
  return TCommandOutcome::Done();
}

void RegisterRequestCommands(TCommandRegistry& registry) {
  const auto add = [&registry](const char* id, TCommandKind kind, TCommandOutcome (*run)(const TCommandRequest&)) {
    TCommandRecord record;
    // Starting from a copy of the record already registered under this id keeps its other fields,
    // such as a Trigger; only Id, Kind and Run are replaced.
    if (const TCommandRecord* old = registry.Find(id); old != nullptr) record = *old;
    record.Id = id;
    record.Kind = kind;
    record.Run = [run](const TCommandRequest& q) {
      // The scope lasts until the outcome has been built, so error boxes raised while the command
      // runs follow the request's silent flag.
      TSilentScope silent(q.Silent);
      // a fault a lower step left pending stops the command even where its own steps went on
      const TCommandOutcome outcome = run(q);
      // A message the command gave itself takes precedence; otherwise the pending error is asked,
      // with the command's own success or failure passed along.
      return outcome.HasMessage() ? outcome : PendingOutcome(outcome.Ok);
    };
    registry.Register(std::move(record));
  };
  add("Calculate.ResetGuesses", TCommandKind::ResetGuesses, &RunResetGuesses);
  // A Trigger already there is kept. One added here calls RunResetGuesses without the wrapper
  // above, so the question depends on the program's mode. Find gives a pointer to const, so the
  // change is made on a copy that is registered again.
  if (const TCommandRecord* reset = registry.Find("Calculate.ResetGuesses"); reset != nullptr && !reset->Trigger) {
    TCommandRecord record = *reset;
    record.Trigger = [] { RunResetGuesses(TCommandRequest{}); };
    registry.Register(std::move(record));
  }
  add("Requests.VarInfo", TCommandKind::VarInfo, &RunVarInfo);
  add("Requests.DefVarInfo", TCommandKind::DefVarInfo, &RunDefVarInfo);
  add("Requests.LoadLibrary", TCommandKind::LoadLibrary, &RunLoadLibrary);
  add("Requests.NewTable", TCommandKind::NewTable, &RunNewTable);
  add("Requests.AlterValues", TCommandKind::AlterValues, &RunAlterValues);
  add("Requests.NewLookup", TCommandKind::NewLookup, &RunNewLookup);
  add("Requests.OpenLookup", TCommandKind::OpenLookup, &RunOpenLookup);
  add("Requests.SetCell", TCommandKind::SetCell, &RunSetCell);
  add("Requests.SaveTable", TCommandKind::SaveTable, &RunSaveTable);
  add("Requests.PasteTable", TCommandKind::PasteTable, &RunPasteTable);
  // the window side puts its own Copy in front of this one (it adds the Solution window)
  if (registry.FindKind(TCommandKind::Copy) == nullptr) add("Requests.Copy", TCommandKind::Copy, &RunCopy);
}

}  // namespace qor::commands
