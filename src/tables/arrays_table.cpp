#include "tables/arrays_table.h"

#include <algorithm>
#include <unordered_map>

#include "core/diagnostics.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"

namespace qor {

namespace {

constexpr std::int32_t NewColumnKey = 9999;
constexpr std::int32_t NewColumnThreshold = 9900;

struct TArrayEntry {
  std::string Name;
  std::string Units;
  std::int32_t FirstElement = 0;
  std::int32_t SortKey = 0;
  std::int32_t Color = 0;
  TNumberFormat Format;
};

// Old columns of the Arrays table: their names (up to the first "]", upper case), formats and colours.
struct TOldColumn {
  std::string Key;
  TNumberFormat Format;
  std::int32_t Color = 0;
};

// The end of the first subscript: the first "]" or argument separator after the "[" at open.
std::size_t SubscriptEnd(const std::string& name, std::size_t open) {
  const std::size_t bracket = name.find(']', open);
  const std::size_t separator = name.find(ArgumentSeparator, open);
  return std::min(bracket, separator);
}

std::vector<TOldColumn> OldColumns() {
  std::vector<TOldColumn> list;
  if (const TTableForm* form = TableForm(TableArrays))
    for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) {
      std::string key = UpperCase1252(c->Header);
      if (const std::size_t close = key.find(']'); close != std::string::npos) key.resize(close + 1);
      list.push_back({key, {c->Style, c->Digits}, c->Color});
    }
  return list;
}

// The format, colour and sort key of a column of that name in the old table (sort key 9999 when new).
void FindOldArraysColumn(const std::vector<TOldColumn>& old, TArrayEntry& entry) {
  entry.SortKey = NewColumnKey;
  const std::string key = UpperCase1252(entry.Name);
  for (std::size_t i = 0; i < old.size(); ++i)
    if (old[i].Key == key) {
      entry.Format = old[i].Format;
      entry.Color = old[i].Color;
      entry.SortKey = static_cast<std::int32_t>(i + 1);
      break;
    }
  if (entry.Name.find("$[") != std::string::npos) entry.Format.Style = StyleString;
}

bool CompareArrayEntries(const TArrayEntry& a, const TArrayEntry& b) {
  if (a.SortKey > NewColumnThreshold && b.SortKey > NewColumnThreshold) return a.Name < b.Name;
  return a.SortKey < b.SortKey;
}

// The key an element is matched on: its name cut to a header's length, the first subscript's text
// removed (X[3] -> X[], X[2,5] -> X[,5]), in upper case.
std::string ElementColumnKey(const std::string& element) {
  std::string name = element.substr(0, std::min<std::size_t>(element.size(), TableHeaderLength));
  if (const std::size_t open = name.find('['); open != std::string::npos) {
    const std::size_t end = SubscriptEnd(name, open + 1);
    name.erase(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
  }
  return UpperCase1252(name);
}

// The same key of a column: its name with the one character after "[" (the "i") removed, in upper case.
std::string ColumnKey(const TTableColumn& column) {
  std::string header = column.Name();
  if (const std::size_t open = header.find('['); open != std::string::npos && open + 1 < header.size()) header.erase(open + 1, 1);
  return UpperCase1252(header);
}

void FillArraysCells(TModuleRecord& unit) {
  TTableForm* form = TableForm(TableArrays);
  if (form == nullptr) return;
  // The cells show the results of the calculation: writing them is no edit of the problem.
  struct TUnchangedKept {
    bool Was = ProblemUnchanged;
    ~TUnchangedKept() { ProblemUnchanged = Was; }
  } kept;
  // Each column's key once, the first column of a key winning as in ArraysColumnPosition: a table of
  // many elements is filled in time linear in their number.
  std::unordered_map<std::string, std::int32_t> columns;
  for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get()) columns.emplace(ColumnKey(*c), c->Number);
  for (std::int32_t i = 1; i <= unit.SortedCount && static_cast<std::size_t>(i) < unit.SortedVariables.size(); ++i) {
    TVariableInfo* v = unit.Variable(unit.SortedVariables[static_cast<std::size_t>(i)]);
    if (v == nullptr || v->ArrayColumn < 1) continue;
    const std::int32_t row = v->ArrayRow - ArraysFirstIndex + 1;
    const auto found = columns.find(ElementColumnKey(v->Name));
    v->ArrayColumn = static_cast<std::int16_t>(found != columns.end() ? found->second : 1);
    form->SetmyCell(0, 3, v->Value, row, v->ArrayColumn, CellModeNumber);
  }
  form->Repaint();
}

}  // namespace

std::string ArrayColumnName(const std::string& element) {
  const std::size_t open = element.find('[');
  if (open == std::string::npos) return {};
  const std::size_t end = SubscriptEnd(element, open + 1);
  return element.substr(0, open + 1) + "i" + (end == std::string::npos ? std::string() : element.substr(end));
}

std::int32_t ArraysColumnPosition(const std::string& element) {
  const TTableForm* form = TableForm(TableArrays);
  if (form == nullptr) return 1;
  const std::string key = ElementColumnKey(element);
  for (const TTableColumn* c = form->FirstColumn; c != nullptr; c = c->Next.get())
    if (ColumnKey(*c) == key) return c->Number;
  return 1;
}

void BuildArraysTable(TModuleRecord* unit, bool /*show*/) {
  if (unit == nullptr) return;
  // The table shows the results of the calculation just made: making it again is no edit of the problem
  // (a solve alone leaves the problem unchanged).
  const std::vector<TOldColumn> old = OldColumns();

  std::int32_t highest = -32766;
  std::int32_t lowest = 32766;
  std::vector<TArrayEntry> entries;
  std::unordered_map<std::string, std::size_t> entryOfName;  // the entry of each column name met so far
  for (std::int32_t i = 1; i <= unit->SortedCount && static_cast<std::size_t>(i) < unit->SortedVariables.size(); ++i) {
    TVariableInfo* v = unit->Variable(unit->SortedVariables[static_cast<std::size_t>(i)]);
    if (v == nullptr || v->Name.empty() || v->Name[0] == '@') continue;
    const std::size_t open = v->Name.find('[');
    if (open == std::string::npos || v->DisplayFormatCode <= 0) {
      v->ArrayColumn = 0;
      continue;
    }
    if (v->ArrayRow == NoArrayRow) {
      const std::size_t end = SubscriptEnd(v->Name, open + 1);
      std::int32_t subscript = 0;
      bool ok = false;
      ParseInteger(v->Name.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1), subscript, ok);
      v->ArrayRow = static_cast<std::int16_t>(std::clamp(subscript, -32766, 32766));
    }
    highest = std::max<std::int32_t>(highest, v->ArrayRow);
    lowest = std::min<std::int32_t>(lowest, v->ArrayRow);
    const std::string name = ArrayColumnName(v->Name).substr(0, TableHeaderLength);
    const auto [known, added] = entryOfName.emplace(name, entries.size());
    if (added) {
      TArrayEntry entry;
      entry.Name = name;
      entry.Units = v->Units.substr(0, TableHeaderLength);
      entry.FirstElement = unit->SortedVariables[static_cast<std::size_t>(i)];
      entry.Format = v->Format;
      FindOldArraysColumn(old, entry);
      entries.push_back(entry);
    }
    v->ArrayColumn = static_cast<std::int16_t>(entries[known->second].SortKey);
  }

  ReleaseTableForm(TableArrays);
  if (entries.empty()) return;
  ArraysFirstIndex = lowest;
  std::stable_sort(entries.begin(), entries.end(), CompareArrayEntries);
  TTableForm* form = NewTable(TableArrays, highest - lowest + 1, static_cast<std::int32_t>(entries.size()));
  if (form == nullptr) return;
  form->TopRow = form->LeftCol = 0;
  std::size_t k = 0;
  for (TTableColumn* c = form->FirstColumn; c != nullptr && k < entries.size(); c = c->Next.get(), ++k) {
    const TArrayEntry& e = entries[k];
    c->Header = e.Name;
    if (!e.Units.empty()) c->Header = (e.Name + "\r[" + e.Units + "]").substr(0, TableHeaderLength);
    c->VarNo = static_cast<std::int32_t>(k + 1);
    c->Number = static_cast<std::int32_t>(k + 1);
    c->Color = e.Color;
    c->Style = e.Format.Style;
    c->Digits = e.Format.Digits;
    c->IsString = c->Style == StyleString ? 1 : 0;
  }
  FillArraysCells(*unit);
}

TTableForm* CreateIntegralTable(const std::vector<std::int32_t>& variables, std::int32_t rows) {
  ReleaseTableForm(TableIntegral);
  if (variables.empty() || MainModule == nullptr) return nullptr;
  TDiagnostic failure;
  TTableForm* form = NewTable(TableIntegral, std::max(rows, 0), static_cast<std::int32_t>(variables.size()), failure);
  // the callers read the error state: a failed build is left pending
  if (form == nullptr || !LeavePending(failure)) return nullptr;
  std::size_t i = 0;
  for (TTableColumn* c = form->FirstColumn; c != nullptr && i < variables.size(); c = c->Next.get(), ++i) {
    c->VarNo = variables[i];
    if (const TVariableInfo* v = MainModule->Variable(variables[i])) {
      c->Header = v->Name.substr(0, TableHeaderLength);
      c->Style = v->Format.Style;
      c->Digits = v->Format.Digits;
    }
  }
  return form;
}

}  // namespace qor
