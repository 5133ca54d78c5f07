// The line of a variable in a .VAR file: a string variable's text is the entry of the string-value list
// its value numbers (from 1, as the reader stores it), and a value that numbers no entry (out of range,
// not a number) gives an empty text rather than a read outside the list.

#include "files/var_info_file.h"

#include <limits>

#include "files_fixture.h"

namespace qor {
namespace {

TEST_F(FilesTest, AStringVariablesLineTakesItsTextOnlyFromAnEntryOfTheList) {
  StringValues = {"??"};
  const long water = StoreStringValue("Water");
  TModuleRecord* unit = MainModule;
  TVariableInfo& v = *unit->Variable(AppendVariable(*unit, "FLUID$"));
  v.IsString = 1;
  const auto guessField = [&] {
    const std::string line = VarInfoLine(*unit, v);
    const std::size_t tab = line.find('\t');
    return line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
  };
  v.Value = static_cast<Extended>(water);
  EXPECT_EQ(guessField(), "Water");
  v.Value = static_cast<Extended>(StoreStringValue("Air"));
  EXPECT_EQ(guessField(), "Air") << "the last entry of the list";
  for (const Extended value : {Extended{1.0E30L}, Extended{-1.0E30L}, Extended{1.0E19L}, Extended{-3},
                               static_cast<Extended>(StringValues.size() + 1), Extended{0.5L},
                               std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::infinity()}) {
    v.Value = value;
    EXPECT_EQ(guessField(), "") << static_cast<double>(value);
  }
}

}  // namespace
}  // namespace qor
