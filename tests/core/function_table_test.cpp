// The built-in function table: every entry against the published list, the letter index and searches.
#include "core/function_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor {
namespace {

// One row of the expected list. The number is the row's index in FunctionTable, so it is part of
// what is checked and not a mere label.
struct GoldenFunction {
  int number;
  const char* name;
  int arguments;
  int help;
  int opcode;
  int subCode;
  const char* usage;
  int formatClass;
};

class FunctionTableTest : public ::testing::Test {
 protected:
  // The table is global and is built once for the whole suite. The tests share it, so one that
  // alters an entry must build it again before it ends.
  static void SetUpTestSuite() { BuildFunctionTable(); }
};

TEST_F(FunctionTableTest, EveryEntryMatchesTheListInEveryField) {
  // These rows are written out by hand and not derived from the table, so a change to a built-in
  // function has to be made in both places. The order is only roughly alphabetical: STRINGVAL
  // comes before STRING$, for example. What the letter index needs is that names with the same
  // first letter stand together.
  const std::vector<GoldenFunction> golden = {
      {1, "ABS", 1, 85, 232, 0, "abs(Value)", 3},
      {2, "ANGLE", 1, 207, 202, 4, "angle(X)", 2},
      {3, "ANGLEDEG", 1, 207, 202, 5, "angleDeg(X)", 2},
      {4, "ANGLERAD", 1, 207, 202, 6, "angleRad(X)", 2},
      {5, "ARCCOS", 1, 86, 236, 0, "arccos(Value)", 1},
      {6, "ARCCOSH", 1, 87, 247, 3, "arccosh(Value)", 1},
      {7, "ARCSIN", 1, 88, 235, 0, "arcsin(Value)", 1},
      {8, "ARCSINH", 1, 89, 247, 4, "arcsinh(Value)", 1},
      {9, "ARCTAN", 1, 90, 237, 0, "arctan(Value)", 1},
      {10, "ARCTANH", 1, 91, 247, 5, "arctanh(Value)", 1},
      {11, "ARRAYELMT", 2, 0, 234, 1, "", 1},
      {12, "AVERAGE", 2, 230, 233, 3, "Average(Value1,Value2,Value3)", 2},
      {13, "BESSEL_I0", 1, 92, 200, 1, "Bessel_I0(Value)", 4},
      {14, "BESSEL_I1", 1, 93, 200, 2, "Bessel_I1(Value)", 4},
      {15, "BESSEL_J0", 1, 94, 200, 3, "Bessel_J0(Value)", 4},
      {16, "BESSEL_J1", 1, 94, 200, 4, "Bessel_J1(Value)", 4},
      {17, "BESSEL_K0", 1, 96, 200, 5, "Bessel_K0(Value)", 4},
      {18, "BESSEL_K1", 1, 97, 200, 6, "Bessel_K1(Value)", 4},
      {19, "BESSEL_Y0", 1, 98, 200, 7, "Bessel_Y0(Value)", 4},
      {20, "BESSEL_Y1", 1, 99, 200, 8, "Bessel_Y1(Value)", 4},
      {21, "CIS", 1, 218, 202, 8, "cis(Angle) {cos(Angle)+i*sin(Angle)}", 2},
      {22, "CONCAT$", 2, 252, 249, 1, "CONCAT$(A$,B$)", 2},
      {23, "CONJ", 1, 217, 202, 7, "Conj(X)", 2},
      {24, "CONVERT", 2, 181, 201, 0, "Convert(Btu/hr-ft^2-R,W/m^2-K)", 0},
      {25, "CONVERTTEMP", 3, 323, 250, 2, "ConvertTEMP(C,F,Temp)", 0},
      {26, "COPY$", 3, 256, 250, 1, "COPY$(R$,1,2)", 0},
      {27, "COS", 1, 100, 229, 0, "cos(Value)", 2},
      {28, "COSH", 1, 101, 239, 0, "cosh(Value)", 1},
      {29, "DATE$", 0, 370, 0, 1, "DATE$", 2},
      {30, "DIFFERENTIATE", 3, 186, 241, 6, "Differentiate('myFile.lkt','y','x',x=2.34)", 2},
      {31, "DIFFERENTIATE1", 3, 414, 241, 4, "Differentiate1('myFile.lkt','y','x',x=2.34)", 2},
      {32, "DIFFERENTIATE2", 3, 415, 241, 5, "Differentiate2('myFile.lkt','y','x',x=2.34)", 2},
      {33, "Duplicate", 0, 102, 0, 0, "Duplicate j=1,5", 2},
      {34, "ERF", 1, 103, 247, 8, "erf(Value)", 2},
      {35, "ERFC", 1, 219, 247, 9, "erfc(Value)", 2},
      {36, "ERROR", 1, 168, 198, 1, "Call ERROR(X)", 2},
      {37, "EXP", 1, 104, 225, 0, "exp(Value)", 1},
      {38, "GAMMA_", 1, 413, 247, 15, "GAMMA_(Value)", 1},
      {39, "IF", 5, 106, 204, 0, "if(A,B,X,Y,Z)", 2},
      {40, "IMAG", 1, 209, 202, 2, "imag(X)", 2},
      {41, "INTEGRAL", 2, 107, 251, 1, "integral(Integrand,VarName)", 0},
      {42, "INTEGRALVALUE", 2, 322, 249, 3, "IntegralValue(Time,'VarName')", 2},
      {43, "INTERPOLATE", 2, 183, 241, 3, "Interpolate('myFile.lkt','y','x',x=2.34)", 2},
      {44, "INTERPOLATE1", 2, 184, 241, 1, "Interpolate1('myFile.lkt','y','x',x=2.34)", 2},
      {45, "INTERPOLATE2", 2, 185, 241, 2, "Interpolate2('myFile.lkt','y','x',x=2.34)", 2},
      {46, "INTERPOLATE2D", 6, 399, 242, 1, "Interpolate2D('myFile.lkt','x','y','z',x=2.34,y=4.5)", 2},
      {47, "INTERPOLATE3", 2, 183, 241, 3, "Interpolate3('myFile.lkt','y','x',x=2.34)", 2},
      {48, "LN", 1, 108, 227, 0, "ln(Value)", 1},
      {49, "LOG10", 1, 109, 226, 0, "log10(Value)", 1},
      {50, "LOOKUP", 2, 110, 244, 1, "lookup('Lookup 1',Row,Column)", 2},
      {51, "LOOKUP$", 2, 234, 244, 2, "Lookup$('Lookup 1',Row,Column)", 2},
      {52, "LOOKUPCOL", 2, 111, 245, 1, "LookupCol('Lookup 1',Row,Value)", 2},
      {53, "LOOKUPROW", 2, 112, 246, 1, "LookupRow('Lookup 1',Column,Value)", 2},
      {54, "LOOKUP$ROW", 2, 112, 246, 2, "Lookup$Row('Lookup 1',Column,Value)", 2},
      {55, "LOOKUPCELLEMPTY", 2, 398, 244, 3, "LookupCellEmpty('Lookup 1',Row,Column)", 2},
      {56, "LOWERCASE$", 1, 253, 247, 11, "Lowercase$(R$)", 2},
      {57, "MAGNITUDE", 1, 206, 202, 3, "magnitude(X)", 2},
      {58, "MAX", 2, 113, 233, 2, "max(Value1,Value2)", 1},
      {59, "MIN", 2, 114, 233, 1, "min(Value1,Value2)", 1},
      {60, "MOD", 2, 355, 249, 5, "Mod(Value1,Value2)", 2},
      {61, "NLOOKUPROWS", 1, 310, 247, 14, "NLookupRows('Lookup 1')", 2},
      {62, "PI", 0, 115, 0, 0, "pi", 0},
      {63, "POLARTORECT", 2, 0, 203, 1, "POLARTORECT(X,Ang)", 2},
      {64, "PRODUCT", -2, 116, 196, 0, "product(X[I],I=1,5)", 2},
      {65, "RANDOM", 2, 329, 249, 4, "Random(0,5)", 2},
      {66, "REAL", 1, 208, 202, 1, "real(X)", 2},
      {67, "ROUND", 1, 117, 247, 1, "round(Value)", 2},
      {68, "SIN", 1, 118, 228, 0, "sin(Value)", 1},
      {69, "SINH", 1, 119, 238, 0, "Sinh(Value)", 1},
      {70, "SQRT", 1, 120, 231, 0, "sqrt(Value)", 1},
      {71, "STEP", 1, 121, 247, 10, "step(Value)", 2},
      {72, "STRINGLEN", 1, 357, 247, 13, "STRINGLEN('ABC')", 2},
      {73, "STRINGPOS", 2, 255, 249, 2, "StringPos('B',ALPHA$)", 2},
      {74, "STRINGVAL", 1, 257, 247, 6, "stringVal(R$)", 2},
      {75, "STRING$", 1, 254, 247, 7, "String$(31)", 2},
      {76, "SUM", -2, 122, 195, 0, "sum(X[I],I=1,5) {or SUM(X[1..5])}", 2},
      {77, "TABLENAME$", 0, 350, 32, 0, "TableName$", 2},
      {78, "TABLERUN#", 0, 123, 32, 0, "TableRUN#", 2},
      {79, "TABLEVALUE", 3, 124, 252, 0, "TableValue('TableName',Row,Column)", 2},
      {80, "TAN", 1, 125, 230, 0, "tan(Value)", 1},
      {81, "TANH", 1, 126, 240, 0, "tanh(Value)", 1},
      {82, "TIME$", 0, 371, 0, 1, "TIME$", 2},
      {83, "TRUNC", 1, 127, 247, 2, "Trunc(Value)", 2},
      {84, "UNCERTAINTYOF", 1, 384, 249, 6, "UNCERTAINTYOF(X)", 2},
      {85, "UNITSYSTEM", 1, 128, 248, 0, "UnitSystem('SI')", 2},
      {86, "UPPERCASE$", 1, 258, 247, 12, "Uppercase$(R$)", 2},
      {87, "WARNING", 1, 168, 198, 20, "Call WARNING(X)", 2},
  };
  // Stops the test when a row is lost from or added to the list, since the loop below checks only
  // the rows it is given.
  ASSERT_EQ(golden.size(), 87u);
  for (const GoldenFunction& g : golden) {
    SCOPED_TRACE(g.number);
    // The entry is taken by the row's own number, not by its position in the list, so a shifted
    // table shows up as a mismatch in the names.
    const TFunctionInfo& entry = FunctionTable[g.number];
    EXPECT_EQ(entry.Name, g.name);
    EXPECT_EQ(entry.ArgumentCount, g.arguments);
    EXPECT_EQ(entry.HelpContext, g.help);
    EXPECT_EQ(entry.Opcode, g.opcode);
    EXPECT_EQ(entry.SubCode, g.subCode);
    EXPECT_EQ(entry.Usage, g.usage);
    EXPECT_EQ(entry.FormatClass, g.formatClass);
    std::string upper = g.name;
    // Only the letters a to z change, by the ASCII distance of 32: u is 117 and becomes 85, U.
    // Digits, $, # and _ stay as they are, so LOOKUP$ROW is its own upper-case name.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_EQ(entry.UpperName, upper);
    // The names and usage texts must fit the declared maximum lengths. A longer text in a new
    // entry fails here.
    EXPECT_LE(entry.Name.size(), FunctionNameLength);
    EXPECT_LE(entry.Usage.size(), FunctionUsageLength);
  }
  // Entry 0 stays blank because numbering starts at 1. That frees 0 to mean "not found" as the
  // result of FindFunctionEntry.
  EXPECT_EQ(FunctionTable[0], TFunctionInfo{});
}

TEST_F(FunctionTableTest, DuplicateKeepsItsNameAndIsUpperCasedForLookup) {
  // This is the one name in the list with small letters, so it is the entry where Name and
  // UpperName differ. Searching goes by UpperName, and Name keeps the spelling.
  EXPECT_EQ(FunctionTable[33].Name, "Duplicate");
  EXPECT_EQ(FunctionTable[33].UpperName, "DUPLICATE");
}

TEST_F(FunctionTableTest, LetterIndexHasThePublishedValues) {
  // Each element is the first entry of a letter, and the range ends where the next letter starts.
  // A letter without functions repeats the next start: F and G are both 38, so F is empty and G
  // holds just GAMMA_. X, Y and Z hold 88, one past the last entry. The 27th element is 0 and does
  // not serve as an end for Z.
  const std::vector<int> expected = {1,  13, 21, 29, 34, 38, 38, 39, 39, 48, 48, 48, 57,
                                     61, 62, 62, 65, 65, 68, 77, 84, 87, 87, 88, 88, 88, 0};
  ASSERT_EQ(expected.size(), FunctionLetterIndex.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(FunctionLetterIndex[i], expected[i]) << static_cast<char>('A' + i);
  }
}

TEST_F(FunctionTableTest, EveryEntryLiesInTheRangeOfItsFirstLetter) {
  for (int i = 1; i <= FunctionCount; ++i) {
    const int letter = FunctionTable[i].UpperName[0] - 'A';
    // Z has no usable following element, as the 27th is 0, so its end is taken as FunctionCount +
    // 1 = 88. For I, by contrast, the range runs from 39 up to but not including 48, the start of
    // J.
    const int last = letter == 25 ? FunctionCount + 1 : FunctionLetterIndex[letter + 1];
    EXPECT_GE(i, FunctionLetterIndex[letter]) << FunctionTable[i].Name;
    EXPECT_LT(i, last) << FunctionTable[i].Name;
    // Finding each entry at its own index also proves that the upper-case names are unique. Two
    // equal names would lead to the same index, and one of them would fail.
    EXPECT_EQ(FindFunctionEntry(FunctionTable[i].UpperName), i);
  }
}

TEST_F(FunctionTableTest, SearchesByName) {
  struct Case {
    const char* upperName;
    int entry;
  };
  // The rows giving 0 each miss in their own way. WARN is only the beginning of WARNING, and a
  // search must match the whole name. VALUE, XOR, ZETA and FACT fall on letters with an empty
  // range. "Sum" shows that the caller has to convert to capitals first, and the empty name and
  // "$SUM" have no first letter to index by.
  const Case cases[] = {
      {"SUM", 76},       {"ABS", 1},          {"WARNING", 87}, {"DUPLICATE", 33},
      {"INTERPOLATE3", 47}, {"TABLERUN#", 78}, {"PI", 62},     {"GAMMA_", 38},
      {"VALUE", 0},      {"WARN", 0},         {"XOR", 0},      {"ZETA", 0},
      {"Sum", 0},        {"", 0},             {"$SUM", 0},     {"FACT", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFunctionEntry(c.upperName), c.entry) << c.upperName;
}

TEST_F(FunctionTableTest, BuildingAgainGivesTheSameTable) {
  const auto before = FunctionTable;
  // Entry 5 is damaged between the two builds, so a build that returned early on a filled table
  // would leave "changed" in place. The second build also repairs the shared table for the other
  // tests.
  FunctionTable[5].Name = "changed";
  BuildFunctionTable();
  EXPECT_EQ(FunctionTable, before);
}

}  // namespace
}  // namespace qor
