// The substance-object factory and the run-time resolution of a substance named by a string variable.
#include "core/substance_objects.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/problem_state.h"
#include "core/messages.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_table.h"
#include "core/variable_lookup.h"

namespace qor {

namespace {

// Nearest integer of a value that may be a sentinel; 0 when it lies far outside any string index.
std::int32_t NearestIndex(Extended value) {
  // The negated test also turns away NaN, which fails every comparison, and the bound keeps the
  // rounded result within 32 bits.
  if (!(std::fabs(value) <= 1.0E9L)) return 0;
  return static_cast<std::int32_t>(std::llround(static_cast<double>(value)));
}

bool IsStringName(const std::string& name) {
  if (!name.empty() && name.back() == '$') return true;
  // Looser than the test in LookupStringVariable: no closing "]" is asked for here.
  return name.find("$[") != std::string::npos;
}

}  // namespace

void MarkEquationForRecompile(TEquationRecord& equation) {
  // The check for a leading "~" keeps repeated calls from stacking marks.
  if (!equation.Text.empty() && equation.Text[0] != '~') equation.Text.insert(0, 1, '~');
}

void InitLocalVariable(TLocalVariable& local, std::int32_t routine, std::int32_t parameter,
                       const std::string& name) {
  local.Name = CutName(name);
  local.UpperName = UpperName30(name);
  local.Value = LocalUnset;
  local.Extra1 = 0;
  local.Extra2 = 0;
  local.Units.clear();
  local.Format = TNumberFormat{StyleAutomatic, 4};
  local.DisplayFormatCode = 1;
  local.Link = parameter;
  local.SetAtCompile = 0;
  local.RoutineNo = routine;
  local.Reserved = 0;
  local.UnitsUnset = 1;
  local.KeptFlag = 0;
  local.Flags = {};
  local.DrawnRect = TRect{};
  local.IsString = IsStringName(local.Name) ? 1 : 0;
  // Set before the search below, so a saved record's Format replaces this style.
  if (local.IsString != 0) local.Format.Style = StyleString;

  std::string routineName;
  // For a number out of range or an empty table entry routineName stays blank, and saved records
  // then match by number alone.
  if (routine >= 1 && routine <= MaxRoutines && RoutineTable[routine] != nullptr) {
    routineName = UpperName30(RoutineTable[routine]->Name);
  }
  for (std::size_t i = 0; i < SavedVariableInfo.size(); ++i) {
    const TLocalVariable& saved = SavedVariableInfo[i];
    // The saved record's own name is folded afresh from Name, because its UpperName is compared
    // with the routine's name below.
    if (UpperName30(saved.Name) != local.UpperName) continue;
    if (!((!routineName.empty() && saved.UpperName == routineName) || saved.RoutineNo == routine)) continue;
    local.Units = saved.Units;
    local.Format = saved.Format;
    local.DisplayFormatCode = saved.DisplayFormatCode;
    local.KeptFlag = saved.KeptFlag;
    // The records cannot be assigned, so the list is rebuilt without the one taken.
    std::vector<TLocalVariable> rest;
    rest.reserve(SavedVariableInfo.size() - 1);
    for (std::size_t j = 0; j < SavedVariableInfo.size(); ++j) {
      if (j != i) rest.emplace_back(SavedVariableInfo[j]);
    }
    // The settings must be copied before this point: saved refers into the old list, which is
    // destroyed with rest at the end of this block. The loop therefore has to stop here, and at
    // most one record is taken.
    SavedVariableInfo.swap(rest);
    break;
  }
}

void LookupStringVariable(const TModuleRecord* unit, const std::string& name, std::int32_t routine,
                          TEquationRecord* compiling, std::int32_t& index, std::string& text) {
  // These results stand for each early return below, which also leaves the equation unmarked.
  text = name;
  index = 0;
  // "A$" and "A$[2]" pass; "A[2]" and "A$[2" do not.
  const bool stringForm = !name.empty() && name.back() == ']' ? name.find("$[") != std::string::npos
                                                             : !name.empty() && name.back() == '$';
  if (!stringForm) return;
  if (routine > 0) {
    std::int32_t link = 0;
    Extended value = 0;
    LookupLocalVariable(name, routine, link, value);
    index = NearestIndex(value);
    GetStringValue(index, text);
  } else {
    const std::int32_t k = unit != nullptr ? LookupVariable(*unit, name) : 0;
    const TVariableInfo* variable = k > 0 ? unit->Variable(k) : nullptr;
    if (variable == nullptr || variable->IsString == 0) return;
    index = NearestIndex(variable->Value);
    // An index equal to the size is valid: with 5 strings, 5 is kept while 6 and -1 become 0. The
    // negative test comes first because the cast would turn -1 into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) > StringValues.size()) index = 0;
    GetStringValue(index, text);
  }
  if (compiling != nullptr) MarkEquationForRecompile(*compiling);
}

}  // namespace qor
