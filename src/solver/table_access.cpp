/*
 * Turns the table argument of an equation into a resolved reference and reads cells through it,
 * whether the data sit in a lookup file or in a table form. ResolveTableArgument has to succeed
 * first, since it fills the source, table number and sizes that ReadCell and the TTableRef methods
 * use. Failures travel through the shared error state, which ReadCell sets, replaces or clears
 * depending on its mode and on whether the read is for an assignment.
 */
#include "solver/table_access.h"

#include <cmath>

#include "core/error_state.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/problem_state.h"
#include "core/services.h"

namespace qor {

namespace {

// Table arguments above this in magnitude name a string variable, and the excess is its number:
// 10003 and -10003 both stand for number 3.
constexpr std::int32_t ByVariable = 10000;
constexpr Extended EmptyRatio = 0.99999L;

// The ratio, instead of an equality test, still recognises a NoValue that rounding has changed
// slightly. A NaN fails the comparison and so does not count as empty.
bool IsEmptyValue(Extended v) { return v / NoValue > EmptyRatio; }

// llround gives no defined result outside the 64-bit range, so large values are clamped first, and
// NaN and infinities become 0. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t Rounded(Extended v) {
  if (!std::isfinite(v)) return 0;
  if (v > 9.2e18L) return INT64_MAX;
  if (v < -9.2e18L) return INT64_MIN;
  return std::llround(v);
}

// A cell of a string column whose text is blanks only (or empty) is an empty cell, as one that holds no
// value: the forms a table is stored in keep such a cell one way or the other.
bool BlankStringCell(Extended v) {
  // The cell holds a 1-based index into StringValues. A value such as 2.5 differs from its rounded
  // 3 and is therefore no index, and neither is one outside the list.
  const std::int64_t index = Rounded(v);
  if (v != static_cast<Extended>(index) || index < 1 || index > static_cast<std::int64_t>(StringValues.size()))
    return false;
  return StringValues[static_cast<std::size_t>(index - 1)].find_first_not_of(' ') == std::string::npos;
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const TLookupColumn* FileColumn(const TLookupFile& file, std::int32_t col) {
  for (const TLookupColumn* c = file.FirstColumn.get(); c != nullptr; c = c->Next.get())
    if (c->Number == col) return c;
  return nullptr;
}

// The text of the string variable that names a table at run time.
bool StringVariableText(std::int64_t v, std::int32_t routine, TModuleRecord* unitOfEquation, std::string& text) {
  Extended value = 0;
  // Inside a routine a positive code means one of its locals. A negative code goes to the main
  // module everywhere, and a positive one outside a routine goes to the equation's own unit.
  if (routine > 0 && v > 0) {
    const TRoutineRecord* r = routine <= MaxRoutines ? RoutineTable[static_cast<std::size_t>(routine)].get() : nullptr;
    const TLocalVariable* found = nullptr;
    // The loop runs to the end, so the last local with a matching link is the one used.
    for (const TLocalVariable* l = r != nullptr ? r->FirstLocal.get() : nullptr; l != nullptr; l = l->Next.get())
      if (l->Link == v - ByVariable) found = l;
    if (found == nullptr) return false;
    value = found->Value;
  } else {
    TModuleRecord* unit = (routine > 0 || v < 0) ? MainModule : unitOfEquation;
    const TVariableInfo* variable = unit != nullptr ? unit->Variable(static_cast<std::int32_t>(std::llabs(v) - ByVariable)) : nullptr;
    if (variable == nullptr) return false;
    value = variable->Value;
  }
  text = GetStringValue(static_cast<long>(Rounded(value)));
  return true;
}

void NoLookupTable() {
  SetError(msg::LookupTableExistOrder);
  MessageHelpContext = 8;
}

}  // namespace

std::string MessageWithParams(std::int32_t id, const std::string& p1, const std::string& p2, const std::string& p3,
                              const std::string& p4) {
  // MessageTextOf receives only the id, so the parameters pass through the shared MessageParams.
  // Restoring them afterwards keeps those of an error that is already pending.
  const std::array<std::string, 5> saved = MessageParams;
  MessageParams = {std::string(), p1.substr(0, MessageParamLength), p2.substr(0, MessageParamLength),
                   p3.substr(0, MessageParamLength), p4.substr(0, MessageParamLength)};
  std::string text = MessageTextOf(id);
  MessageParams = saved;
  return text;
}

std::string TTableRef::Word() const { return IsFile() ? "file " + FileName(File->Path) : "table " + Title(); }

std::string TTableRef::Title() const {
  if (IsFile()) return FileName(File->Path);
  if (Form == nullptr) return {};
  const TTableRecord* record = Form->Record(TableNo);
  return record != nullptr ? record->Title : Form->TableTitle;
}

std::string TTableRef::Header(std::int32_t col) const {
  if (IsFile()) {
    const TLookupColumn* c = FileColumn(*File, col);
    return c != nullptr ? c->Name : std::string();
  }
  if (Form == nullptr) return {};
  const TTableColumn* c = FindColumn(Form->ColumnsOf(TableNo), col);
  return c != nullptr ? c->Name() : std::string();
}

bool TTableRef::HasColumn(std::int32_t col) const {
  if (IsFile()) return FileColumn(*File, col) != nullptr;
  return Form != nullptr && FindColumn(Form->ColumnsOf(TableNo), col) != nullptr;
}

// Sets no error of its own, unlike ReadCell: a missing column or a row past the end comes back as
// NoValue, and the caller has to test for it.
Extended TTableRef::Raw(std::int32_t row, std::int32_t col) const {
  ++CellReads;
  if (IsFile()) {
    const TLookupColumn* c = FileColumn(*File, col);
    if (c == nullptr || row < 1 || static_cast<std::size_t>(row) > c->Values.size()) return NoValue;
    return c->Values[static_cast<std::size_t>(row - 1)];
  }
  if (Form == nullptr) return NoValue;
  const TTableColumn* c = FindColumn(Form->ColumnsOf(TableNo), col);
  return c != nullptr && row <= Rows ? c->Cell(row) : NoValue;
}

// A variable's text is first exchanged for a table number, and that number picks the source: the
// parametric id, then zero and negatives for the lookup form, then the file list. For example,
// 10003 reads the text of variable 3, and if the search returns -2, lookup table 2 is used.
// Whenever the result is false an error has been set, and the reference may be only partly filled.
bool ResolveTableArgument(Extended value, std::int32_t routine, TModuleRecord* unit, TTableRef& table) {
  table = TTableRef{};
  std::int64_t v = Rounded(value);
  if (std::llabs(v) > ByVariable) {
    std::string name;
    if (!StringVariableText(v, routine, unit, name)) {
      SetError(msg::LookupTableFileName, "?");
      return false;
    }
    TLookupFile* file = nullptr;
    v = FindLookupTable(unit, name, routine, nullptr, file);
    if (HasError() || v == 0) {
      // An error raised by the search itself is kept; the general message is used only when the
      // search found nothing and said nothing.
      if (NoError()) SetError(msg::LookupTableFileName, name);
      return false;
    }
  }
  table.Id = static_cast<std::int32_t>(v);
  if (v == ParametricTableId) {
    table.Form = TableForm(TableParametric);
    if (table.Form == nullptr) {
      SetError(msg::TableExistUseCommand, "Parametric");
      MessageHelpContext = 6;
      return false;
    }
    table.TableNo = table.Form->CurrentTable;
    table.Form->MultipleTableRowsCols(0, table.Rows, table.Cols);
    return true;
  }
  if (v <= 0 && v > -ByVariable) {
    table.Form = TableForm(TableLookup);
    const std::int32_t n = static_cast<std::int32_t>(-v);
    if (table.Form == nullptr || (n > 0 && n > TableCount(TableLookup))) {
      // With Form null again, later calls on this reference take their null branches instead of
      // asking the form for a table it does not have.
      table.Form = nullptr;
      NoLookupTable();
      return false;
    }
    // Zero stands for the form's current table, fixed here as a number, while -2 gives table 2.
    table.TableNo = n == 0 ? table.Form->CurrentTable : n;
    table.Form->MultipleTableRowsCols(table.TableNo, table.Rows, table.Cols);
    return true;
  }
  table.File = LookupFileAt(static_cast<std::int32_t>(v));
  if (table.File == nullptr) {
    NoLookupTable();
    return false;
  }
  // The reload comes before the sizes are copied, because a changed file may have other row and
  // column counts.
  ReloadChangedLookupFile(*table.File);
  if (HasError()) return false;
  if (table.File->Loaded == 0) {
    SetError(msg::ErrorEncounteredReadingLookup);
    return false;
  }
  table.Rows = table.File->Rows;
  table.Cols = table.File->Columns;
  return true;
}

Extended ReadCell(const TTableRef& table, std::int32_t row, std::int32_t col, std::int32_t mode, bool assignment) {
  ++table.CellReads;
  Extended value = NotAvailable;
  bool stringColumn = false;
  // Every value read ends here. An emptiness test answers 1 for a filled cell, 0 for an empty one
  // and -1 for a failure, and leaves no error behind; r is computed before the error is cleared
  // because it depends on it. An assignment turns an empty or failed cell into NotAvailable
  // without an error. For other reads an empty cell is an error.
  const auto done = [&](Extended v) {
    if (mode == ReadEmptyTest) {
      const Extended r = HasError() ? -1 : (IsEmptyValue(v) || (stringColumn && BlankStringCell(v)) ? 0 : 1);
      ErrorNumber = 0;
      MessageHelpContext = 0;
      return r;
    }
    if (assignment && (HasError() || IsEmptyValue(v))) {
      ErrorNumber = 0;
      MessageHelpContext = 0;
      return NotAvailable;
    }
    if (NoError() && IsEmptyValue(v)) {
      SetError(msg::NonNumericValueEncountered, std::to_string(row), std::to_string(col), "Lookup");
    } else if (HasError() && ErrorNumber != msg::IllegalAssignmentFormatString &&
               ErrorNumber != msg::ErrorEncounteredReadingLookup && ErrorNumber != msg::ColumnNameNotFound) {
      SetError(msg::NonNumericValueEncountered, std::to_string(row), std::to_string(col), "Lookup");
    }
    return HasError() ? NotAvailable : v;
  };
  if (table.IsFile()) {
    const TLookupColumn* c = nullptr;
    for (const TLookupColumn* k = table.File->FirstColumn.get(); k != nullptr; k = k->Next.get())
      if (k->Number == col) c = k;
    if (c == nullptr) {
      SetError(msg::ErrorEncounteredReadingLookup);
      // For an emptiness test the error just set makes done return -1 and is then cleared, so a
      // missing column is told apart from an empty cell.
      return mode == ReadEmptyTest ? done(NoValue) : NotAvailable;
    }
    stringColumn = c->IsString != 0;
    // Numeric reads refuse string columns and string reads refuse numeric ones. Assignments and
    // emptiness tests accept both kinds.
    if (!assignment && mode != ReadEmptyTest && stringColumn != (mode == ReadString)) {
      SetError(msg::IllegalAssignmentFormatString);
      MessageHelpContext = 190;
      return NotAvailable;
    }
    value = row >= 1 && static_cast<std::size_t>(row) <= c->Values.size() ? c->Values[static_cast<std::size_t>(row - 1)]
                                                                          : NoValue;
    return done(value);
  }
  if (table.Form == nullptr) {
    NoLookupTable();
    return NotAvailable;
  }
  std::string text;
  std::uint8_t status = 0;
  const std::int32_t formMode =
      assignment || mode == ReadEmptyTest ? CellModeAny : (mode == ReadString ? CellModeString : CellModeNumber);
  if (row > table.Rows) value = NoValue;
  else value = table.Form->GetMyCell(table.TableNo, row, col, text, CellTextLength, status, formMode);
  // The column's kind matters only to the emptiness test, where a string cell of blanks counts as
  // empty.
  if (mode == ReadEmptyTest)
    if (const TTableColumn* c = FindColumn(table.Form->ColumnsOf(table.TableNo), col); c != nullptr)
      stringColumn = c->IsString != 0 || (table.Form->Kind == TableLookup && c->Style == StyleString);
  if (ErrorNumber == msg::IllegalAssignmentFormatString) MessageHelpContext = 190;
  return done(value);
}

Extended ColumnOfArgument(Extended stringIndex, const TTableRef& table) {
  // Id 0 is replaced by the table number found when the reference was resolved: with table 3
  // current then, -3 is passed on, so the column is sought in the same table that is read.
  const std::int32_t id = table.IsFile() ? table.Id : (table.Id == 0 ? -table.TableNo : table.Id);
  return ResolveColumnArg(static_cast<std::int32_t>(Rounded(stringIndex)), table.File, id);
}

}  // namespace qor
