/*
 * Gives read-only views of the compiler's results as plain texts, copied out so that callers need
 * not handle the underlying lists.
 */
#include "driver/compiled_lists.h"

#include "driver/problem_records.h"
#include "compiler/postfix.h"
#include "core/constants_list.h"

namespace qor {

bool NamedConstantTexts(std::int32_t index, std::int32_t unitSystem, std::string& value, std::string& units) {
  // On a bad index the two output texts keep what the caller had in them.
  if (index < 0 || static_cast<std::size_t>(index) >= ConstantsList.size()) return false;
  // Any unit system number but 1 selects the SI texts.
  const std::size_t system = unitSystem == 1 ? 1 : 0;
  const TConstantRecord& c = ConstantsList[static_cast<std::size_t>(index)];
  value = c.ValueText[system];
  units = c.Units[system];
  return true;
}

std::vector<std::string> IncludedFileNames() {
  std::vector<std::string> names;
  for (const auto& entry : OpenProblemRecords.IncludeFileList) names.push_back(entry.first);
  return names;
}

std::vector<std::string> EquationCodeText(const TEquationRecord& equation, const TModuleRecord* unit) {
  return DescribeCode(equation, unit);
}

}  // namespace qor
