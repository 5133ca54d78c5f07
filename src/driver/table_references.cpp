/*
 * Turns signed table references into display names: a positive one is looked up among the loaded
 * lookup files, a negative one in a table window's form. Both functions clear the output first and
 * fill it only on success.
 */
#include "driver/table_references.h"

#include "tables/table_model.h"

namespace qor {

namespace {

// The Lookup table of a reference -n (the first one when the window shows none by that number).
const TTableForm* FormOf(std::int32_t reference) {
  // Tested before the sign: this id is itself negative and would otherwise be taken for a Lookup
  // table.
  if (reference == ParametricTableId) return TableForm(TableParametric);
  if (reference < 0) return TableForm(TableLookup);
  return nullptr;
}

}  // namespace

bool TableReferenceName(std::int32_t reference, std::string& name) {
  name.clear();
  if (reference > 0) {
    const TLookupFile* file = LookupFileAt(reference);
    if (file == nullptr) return false;
    const std::size_t slash = file->Path.find_last_of("/\\");
    name = slash == std::string::npos ? file->Path : file->Path.substr(slash + 1);
    return true;
  }
  const TTableForm* form = FormOf(reference);
  if (form == nullptr) return false;
  // Tabs count from 0, so -3 gives tab 2; reference 0 has already left with no form.
  const std::size_t tab = reference == ParametricTableId ? 0 : static_cast<std::size_t>(-reference - 1);
  if (tab >= form->Tabs.size()) return false;
  name = form->Tabs[tab];
  return true;
}

bool TableReferenceColumnName(std::int32_t reference, std::int32_t column, std::string& name) {
  name.clear();
  if (column < 1) return false;
  if (reference > 0) {
    const TLookupFile* file = LookupFileAt(reference);
    if (file == nullptr) return false;
    std::int32_t k = 1;
    for (const TLookupColumn* c = file->FirstColumn.get(); c != nullptr; c = c->Next.get(), ++k)
      if (k == column) {
        name = c->Name;
        return true;
      }
    return false;
  }
  const TTableForm* form = FormOf(reference);
  if (form == nullptr) return false;
  // Unlike the tab index, this number counts from 1: -3 gives 3.
  const std::int32_t table = reference == ParametricTableId ? 0 : -reference;
  // Matches the column's stored number, not its place in the list as for files.
  for (const TTableColumn* c = form->ColumnsOf(table); c != nullptr; c = c->Next.get())
    if (c->Number == column) {
      name = c->Name();
      return true;
    }
  return false;
}

}  // namespace qor
