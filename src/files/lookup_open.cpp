#include "files/lookup_open.h"

#include <algorithm>
#include <filesystem>

#include "core/diagnostics.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "files/lookup_file_reader.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// The empty cell of old binary lookup files; read into the Lookup window it is an empty cell.
constexpr Extended OldEmptyCell = 9.99E+98L;

std::string UpperExtension(const std::string& path) {
  return UpperCase1252(std::filesystem::path(NativePath(path)).extension().string()).substr(0, 4);
}

// The title of the new table: the file's name without its extension. A Lookup table of that name other
// than the new one (number `added`) is deleted on OK to message 655; Cancel keeps it (empty title).
std::string CheckLookupName(const std::string& path, TTableForm& form, std::int32_t& added) {
  const std::string title = std::filesystem::path(NativePath(path)).stem().string();
  for (std::int32_t n = 1; n <= TableCount(TableLookup); ++n) {
    const TTableRecord* record = form.Record(n);
    if (n == added || record == nullptr || UpperCase1252(record->Title) != UpperCase1252(title)) continue;
    if (ShowMessageBox(DiagnosticOf(msg::TableNameExistsDelete, "Lookup", title).Text, MsgWarnOKCancel, true) != MrOK)
      return {};
    form.DeleteSingleTable(n);
    if (n < added) --added;
    break;
  }
  return title;
}

}  // namespace

TResult OpenLookupFile(const std::string& path) {
  TLookupFile file;
  TPackedRect window;
  bool hasWindow = false;
  if (TResult loaded = LoadLookupFileWithWindow(file, path, window, hasWindow); !loaded) return loaded;
  // Only the rows the reader really holds (a text file may end its column lines early).
  std::int32_t rows = file.Rows;
  for (const TLookupColumn* c = file.FirstColumn.get(); c != nullptr; c = c->Next.get())
    rows = std::min<std::int32_t>(rows, static_cast<std::int32_t>(c->Values.size()));
  const bool binary = UpperExtension(path) == ".LKT" || UpperExtension(path).empty();

  TDiagnostic failure;
  TTableForm* form = NewTable(TableLookup, std::max(rows, 0), file.Columns, failure);
  if (failure.Failed()) return failure;
  if (form == nullptr) return DiagnosticOf(msg::NotEnoughMemoryComplete);
  std::int32_t added = form->CurrentTable;
  const TLookupColumn* source = file.FirstColumn.get();
  for (TTableColumn* column = form->FirstColumn; column != nullptr && source != nullptr;
       column = column->Next.get(), source = source->Next.get()) {
    column->Header = source->Units.empty() ? source->Name : source->Name + "\r" + source->Units;
    column->Header.resize(std::min(column->Header.size(), TableHeaderLength));
    const bool text = source->IsString != 0 || source->Style == StyleString;
    column->Style = text ? static_cast<std::uint8_t>(StyleString) : source->Style;
    column->Digits = source->Digits;
    column->IsString = text ? 1 : 0;
    for (std::int32_t r = 1; r <= rows && column->HasSlot(r); ++r) {
      Extended v = source->Values[static_cast<std::size_t>(r - 1)];
      if (binary && v == OldEmptyCell) v = NoValue;
      column->Values[static_cast<std::size_t>(r)] = v;
    }
  }

  const std::string title = CheckLookupName(path, *form, added);
  if (title.empty()) {
    // The user kept the existing table: the new one goes again.
    form->DeleteSingleTable(added);
    return DiagnosticOf(msg::CalculationsCancelledUser);
  }
  form->TabIndex = added - 1;
  form->TabControl1Change();
  TTableRecord* record = form->Record(added);
  if (record == nullptr) return {};  // the new table is the current one: not reached
  record->Title = title;
  if (static_cast<std::size_t>(added) <= form->Tabs.size()) form->Tabs[static_cast<std::size_t>(added - 1)] = title;
  form->TableTitle = title;
  if (hasWindow) {
    // The window's client size from the file's rectangle (checked by the reader).
    form->WindowWidth = std::int32_t{window.Right} - window.Left;
    form->WindowHeight = std::int32_t{window.Bottom} - window.Top;
  }
  form->MultipleTableRefresh();
  record->SourcePath = file.Path;
  record->SourceDate = FileDateTime(path);
  return {};
}

}  // namespace qor
