/*
 * Works through the save requests of a compile one by one: each is resolved to a file name and a
 * tab of the Lookup window, the tab is made current, and the table is written. A request whose
 * table or file name cannot be found is skipped, while a cancelled dialog, an empty write target
 * or a failed write ends the saving and leaves the later requests unwritten.
 */
#include "driver/lookup_saving.h"

#include <cmath>
#include <filesystem>

#include "compiler/compile_state.h"
#include "core/file_dialogs.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/text_helpers.h"
#include "core/variable_lookup.h"
#include "core/write_targets.h"
#include "driver/window_services.h"
#include "files/lookup_writer.h"
#include "tables/table_model.h"

namespace qor {

namespace {

// The variable's Value is the number under which its string is kept, so it is rounded to a whole
// number before the lookup. An unknown or unset variable gives an empty string, which the caller
// treats as nothing to save.
std::string StringVariableValue(const std::string& name) {
  const std::int32_t index = MainModule != nullptr ? LookupVariable(*MainModule, name) : 0;
  const TVariableInfo* v = index > 0 ? MainModule->Variable(index) : nullptr;
  if (v == nullptr || v->Value == NoValue) return {};
  return GetStringValue(std::lround(static_cast<double>(v->Value)));
}

// The same for a variable known by its index.
std::string StringVariableValue(std::int32_t index) {
  const TVariableInfo* v = MainModule != nullptr ? MainModule->Variable(index) : nullptr;
  if (v == nullptr || v->Value == NoValue) return {};
  return GetStringValue(std::lround(static_cast<double>(v->Value)));
}

// Name and extension of a path, upper-cased.
std::string Stem(const std::string& path) { return UpperCase1252(std::filesystem::path(NativePath(path)).stem().string()); }
std::string Ext(const std::string& path) { return UpperExtension(NativePath(path)); }

}  // namespace

void SaveLookupTables(const TResultsRequests& requests) {
  TTableForm* form = TableForm(TableLookup);
  if (!requests.SaveLookupPending || form == nullptr || ErrorNumber >= 1) return;
  for (const auto& [request, table] : requests.SaveLookupDirectives) {
    std::string file = request;
    bool chosenByUser = false;
    if (!file.empty() && file[0] == '?') {
      const std::string chosen = FileDialogs().Choose(TFileDialogRequest{
          "Save Lookup File",
          "QOR Lookup files (*.LKT)|*.LKT|Text Lookup files (*.TXT)|*.TXT|CSV data files (*.CSV)|*.CSV|All types (*.*)|*.*",
          1, "LKT", {}, true});
      if (chosen.empty()) return;
      const std::string folder = std::filesystem::path(NativePath(chosen)).parent_path().string();
      if (!folder.empty()) AddSearchDirectory(folder);
      if (file.size() > 1) {
        const std::int32_t lineNumber = std::atoi(file.c_str() + 1);
        if (TEquationEditor* editor = CurrentNeighbours().Editor; editor != nullptr && lineNumber >= 1) {
          std::string line = editor->Line(lineNumber - 1);
          const std::size_t mark = line.find(" ?");
          if (mark != std::string::npos && line.find("??") == std::string::npos) {
            line.replace(mark + 1, 1, "'" + chosen + "'");
            editor->ReplaceLine(lineNumber - 1, line);
            // The editor's text has changed, so the problem no longer counts as unchanged.
            ProblemUnchanged = false;
          }
        }
      }
      file = chosen;
      chosenByUser = true;
    } else if (!file.empty() && (file.back() == '$' || file.find("$[") != std::string::npos)) {
      file = StringVariableValue(file);
    }
    // A table of 0 or more is a tab counted from 0, a negative one the negated index of a string
    // variable holding the table's name: 2 means record 3, and -7 means the table named by
    // variable 7.
    std::int32_t number = table + 1;
    if (table < 0) {
      std::int32_t tab = 0;
      if (!form->ExistingName(StringVariableValue(-table), tab)) continue;
      number = tab;
    }
    if (form->Record(number) == nullptr || file.empty()) continue;
    // SaveLookupFile is given no table, so the wanted tab is made current before the call.
    form->TabIndex = number - 1;
    form->TabControl1Change();
    const TTableRecord* record = form->Record(number);
    std::string target = file;
    // Folder and letter case do not count in this comparison: a directive naming steam.lkt matches
    // a table read from STEAM.LKT in another folder.
    if (!record->SourcePath.empty() && Stem(record->SourcePath) == Stem(file) && Ext(record->SourcePath) == Ext(file))
      target = record->SourcePath;
    // A name from the problem's text (the table's own file included) goes to the problem's folder, and
    // elsewhere only with the user's leave; a file the user chose in the dialog is theirs.
    if (!chosenByUser) {
      target = ProblemWriteTarget(target);
      if (target.empty()) return;
    }
    if (!LeavePending(SaveLookupFile(target, UnitOfLastCalculation()))) return;
  }
}

}  // namespace qor
