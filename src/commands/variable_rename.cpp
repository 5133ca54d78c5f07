/*
 * Carries a rename through the places that hold the name: the variable record with its slot in the
 * unit's name hash, the equation text, and the Parametric column headers. CheckRename changes
 * nothing but the message parameters and belongs before the record functions, which test no name
 * themselves. RenameArrayRecords passes the elements it finds to RenameVariableRecord.
 * ReplaceNameInText works on a plain string and knows nothing of the records.
 * RenameParametricHeaders copies names out of the main program's records, so it has to run after
 * they have changed.
 */
#include "commands/variable_rename.h"

#include <algorithm>
#include <cctype>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/messages.h"
#include "core/services.h"
#include "driver/unit_variables.h"
#include "tables/table_model.h"

namespace qor::commands {

namespace {

// The cast keeps std::isalnum defined for Windows-1252 bytes above 127, which are negative where
// char is signed.
bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '_';
}

}  // namespace

bool IsLegalVariableName(const std::string& name) {
  if (name.empty()) return false;
  const char first = UpperCase1252(name.substr(0, 1))[0];
  if (first < 'A' || first > 'Z') return false;
  bool bracket = false;
  for (const char c : name) {
    if (c != ArgumentSeparator && (OperatorChars.find(c) != std::string::npos || c == '{' || c == '}' || c == '"'))
      return false;
    // The flag is set after this test, so the first "[" passes and a second one is refused.
    if (bracket && std::isdigit(static_cast<unsigned char>(c)) == 0 && c != ']' && c != ArgumentSeparator)
      return false;
    if (c == '[') bracket = true;
  }
  // "X[1" gets through the loop and is refused here.
  return !bracket || name.back() == ']';
}

// Scans the records themselves, not the hash. Since the variable being renamed is compared too, a
// change of letter case alone, such as eta to ETA, counts as a name in use.
bool IsNameUnused(const TModuleRecord& unit, const std::string& name) {
  const std::string upper = UpperName30(name);
  for (std::int32_t k = 1; k <= unit.VariableCount; ++k)
    if (const TVariableInfo* v = unit.Variable(k); v != nullptr && v->UpperName == upper) return false;
  return true;
}

std::int32_t CheckRename(const TModuleRecord& unit, const std::string& oldName, const std::string& newName) {
  std::int32_t error = 0;
  if (!IsNameUnused(unit, newName))
    error = msg::VariableCannotChangedBecause;
  else if (!IsLegalVariableName(newName))
    error = msg::NotLegalVariableName;
  if (error == msg::VariableCannotChangedBecause) {
    MessageParams[1] = oldName;
    MessageParams[2] = newName;
  } else if (error == msg::NotLegalVariableName) {
    MessageParams[1] = newName;
  }
  return error;
}

void RenameVariableRecord(TModuleRecord& unit, std::int32_t k, const std::string& newName) {
  TVariableInfo* v = unit.Variable(k);
  if (v == nullptr) return;
  if (unit.NameHash.size() > static_cast<std::size_t>(NameHashSlots)) {
    // The slot has to be looked up while the record still holds its old upper-case name. It is
    // cleared only if it points to k, so another variable's entry survives.
    const std::int32_t slot = FindVariableIn(unit, v->UpperName);
    if (slot > 0 && unit.NameHash[static_cast<std::size_t>(slot)] == k) unit.NameHash[static_cast<std::size_t>(slot)] = -1;
  }
  v->Name = CutName(newName);
  v->UpperName = UpperName30(newName);
  if (unit.NameHash.size() > static_cast<std::size_t>(NameHashSlots)) {
    // The result is a position in NameHash, not a variable number; the number k is what gets
    // stored there.
    const std::int32_t slot = FindVariableIn(unit, v->UpperName);
    if (slot > 0) unit.NameHash[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(k);
  }
  // The compiler's side index of the names does not see a record renamed in place.
  ForgetUnitNameIndex();
}

std::int32_t RenameArrayRecords(TModuleRecord& unit, const std::string& oldBase, const std::string& newBase) {
  // The bracket belongs to the prefix so that renaming X leaves XY[1] alone.
  const std::string oldPrefix = UpperName30(oldBase) + "[";
  std::int32_t count = 0;
  for (std::int32_t k = 1; k <= unit.VariableCount; ++k) {
    const TVariableInfo* v = unit.Variable(k);
    if (v == nullptr || v->Name.empty() || v->Name.back() != ']' || v->UpperName.rfind(oldPrefix, 0) != 0) continue;
    // For X[12] renamed to Y the prefix "X[" has length 2, the rest is "12]", and the new name is
    // Y[12].
    RenameVariableRecord(unit, k, newBase + "[" + v->Name.substr(oldPrefix.size()));
    ++count;
  }
  return count;
}

std::int32_t ReplaceNameInText(std::string& text, std::int32_t from, std::int32_t to, const std::string& search,
                               const std::string& replacement, bool prefixOnly) {
  if (search.empty()) return 0;
  const std::string key = UpperCase1252(search);
  const auto start = static_cast<std::size_t>(std::max<std::int32_t>(from, 0));
  std::size_t end = to < 0 ? 0 : static_cast<std::size_t>(to);  // inclusive
  std::int32_t change = 0;
  int braceDepth = 0;
  bool quoted = false, stringConstant = false;
  // The scan starts at 0 even when from is larger, because the text before it decides whether from
  // lies inside a comment or a string constant.
  std::size_t i = 0;
  while (i < text.size() && i <= end) {
    const char c = text[i];
    if (braceDepth > 0) {
      // Braces nest: in "{a {b} c}" the inner "}" only brings the depth back to 1.
      if (c == '{') ++braceDepth;
      if (c == '}') --braceDepth;
      ++i;
      continue;
    }
    if (quoted) {
      quoted = c != '"';
      ++i;
      continue;
    }
    if (stringConstant) {
      stringConstant = c != '\'';
      ++i;
      continue;
    }
    if (c == '{') { braceDepth = 1; ++i; continue; }
    if (c == '"') { quoted = true; ++i; continue; }
    if (c == '\'') { stringConstant = true; ++i; continue; }
    if (i >= start && i + key.size() <= text.size() && UpperCase1252(text.substr(i, key.size())) == key) {
      const bool before = i > 0 && (IsNameChar(text[i - 1]) || text[i - 1] == '\\');
      const std::size_t after = i + key.size();
      // With prefixOnly the search ends in "[", so the digit that follows is the index and must
      // not block the match.
      const bool follows = !prefixOnly && after < text.size() && (IsNameChar(text[after]) || text[after] == '$');
      if (!before && !follows) {
        text.replace(i, key.size(), replacement);
        const auto delta = static_cast<std::int32_t>(replacement.size()) - static_cast<std::int32_t>(key.size());
        change += delta;
        // The range end moves with the text: T replaced by Temp in a range ending at 20 makes it
        // 23. The signed 64-bit sum keeps a shrinking text from wrapping below zero.
        end = static_cast<std::size_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(end) + delta));
        // Steps over the inserted text so that it is not searched again.
        i += replacement.size();
        continue;
      }
    }
    ++i;
  }
  return change;
}

std::string RenameQuestion(const TModuleRecord& unit, const std::string& oldName, const std::string& newName,
                           bool isArray) {
  std::string place;
  std::size_t units = 0;
  for (const auto& m : ModuleList)
    if (m) ++units;
  if (units > 1) place = unit.IsMainProgram() ? " in the main program" : " in Module " + unit.Name;
  return std::string("Change every occurrence of ") + (isArray ? "array " : "variable ") + oldName + place + " to " +
         newName + "?";
}

void RenameParametricHeaders() {
  if (MainModule == nullptr) return;
  const auto rename = [](TTableColumn* column) {
    // A column whose VarNo yields no variable keeps its header.
    for (; column != nullptr; column = column->Next.get())
      if (const TVariableInfo* v = MainModule->Variable(column->VarNo)) column->Header = v->Name.substr(0, TableHeaderLength);
  };
  if (const auto& list = TableLists[TableParametric])
    for (const auto& table : *list)
      if (table) rename(table->FirstColumn.get());
  // The form has its own pointer to a first column, so that chain is renamed as well and the view
  // repainted.
  if (TTableForm* form = TableForm(TableParametric)) {
    rename(form->FirstColumn);
    if (form->View != nullptr) form->View->Repaint();
  }
}

}  // namespace qor::commands
