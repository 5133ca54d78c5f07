// The built-in function table and its first-letter index.
#include "core/function_table.h"

#include "core/services.h"

namespace qor {

namespace {

// One row of the constant source table, which BuildFunctionTable copies field by field into a
// TFunctionInfo. Rows are filled by position, and arguments, help and subCode are all 32-bit
// integers, so two of them swapped in a row would still compile. In the SIN row, 1 is the argument
// count, 118 the help context, 228 the opcode and 0 the sub-code. Opcode and sub-code together
// need not be unique: INTERPOLATE and INTERPOLATE3 both carry 241 and 3.
struct FunctionRow {
  const char* name;
  std::int32_t arguments;
  std::int32_t help;
  std::uint8_t opcode;
  std::int32_t subCode;
  const char* usage;
  std::int32_t formatClass;
};

// In entry order (1..87). Each usage template is a call of its own function that compiles as pasted
// (Function Information offers it); the shared help contexts are as the program has always had them.
constexpr FunctionRow BuiltInFunctions[FunctionCount] = {
    {"ABS", 1, 85, 232, 0, "abs(Value)", 3},
    {"ANGLE", 1, 207, 202, 4, "angle(X)", 2},
    {"ANGLEDEG", 1, 207, 202, 5, "angleDeg(X)", 2},
    {"ANGLERAD", 1, 207, 202, 6, "angleRad(X)", 2},
    {"ARCCOS", 1, 86, 236, 0, "arccos(Value)", 1},
    {"ARCCOSH", 1, 87, 247, 3, "arccosh(Value)", 1},
    {"ARCSIN", 1, 88, 235, 0, "arcsin(Value)", 1},
    {"ARCSINH", 1, 89, 247, 4, "arcsinh(Value)", 1},
    {"ARCTAN", 1, 90, 237, 0, "arctan(Value)", 1},
    {"ARCTANH", 1, 91, 247, 5, "arctanh(Value)", 1},
    {"ARRAYELMT", 2, 0, 234, 1, "", 1},
    {"AVERAGE", 2, 230, 233, 3, "Average(Value1,Value2,Value3)", 2},
    {"BESSEL_I0", 1, 92, 200, 1, "Bessel_I0(Value)", 4},
    {"BESSEL_I1", 1, 93, 200, 2, "Bessel_I1(Value)", 4},
    {"BESSEL_J0", 1, 94, 200, 3, "Bessel_J0(Value)", 4},
    {"BESSEL_J1", 1, 94, 200, 4, "Bessel_J1(Value)", 4},
    {"BESSEL_K0", 1, 96, 200, 5, "Bessel_K0(Value)", 4},
    {"BESSEL_K1", 1, 97, 200, 6, "Bessel_K1(Value)", 4},
    {"BESSEL_Y0", 1, 98, 200, 7, "Bessel_Y0(Value)", 4},
    {"BESSEL_Y1", 1, 99, 200, 8, "Bessel_Y1(Value)", 4},
    {"CIS", 1, 218, 202, 8, "cis(Angle) {cos(Angle)+i*sin(Angle)}", 2},
    {"CONCAT$", 2, 252, 249, 1, "CONCAT$(A$,B$)", 2},
    {"CONJ", 1, 217, 202, 7, "Conj(X)", 2},
    {"CONVERT", 2, 181, 201, 0, "Convert(Btu/hr-ft^2-R,W/m^2-K)", 0},
    {"CONVERTTEMP", 3, 323, 250, 2, "ConvertTEMP(C,F,Temp)", 0},
    {"COPY$", 3, 256, 250, 1, "COPY$(R$,1,2)", 0},
    {"COS", 1, 100, 229, 0, "cos(Value)", 2},
    {"COSH", 1, 101, 239, 0, "cosh(Value)", 1},
    {"DATE$", 0, 370, 0, 1, "DATE$", 2},
    {"DIFFERENTIATE", 3, 186, 241, 6, "Differentiate('myFile.lkt','y','x',x=2.34)", 2},
    {"DIFFERENTIATE1", 3, 414, 241, 4, "Differentiate1('myFile.lkt','y','x',x=2.34)", 2},
    {"DIFFERENTIATE2", 3, 415, 241, 5, "Differentiate2('myFile.lkt','y','x',x=2.34)", 2},
    {"Duplicate", 0, 102, 0, 0, "Duplicate j=1,5", 2},
    {"ERF", 1, 103, 247, 8, "erf(Value)", 2},
    {"ERFC", 1, 219, 247, 9, "erfc(Value)", 2},
    {"ERROR", 1, 168, 198, 1, "Call ERROR(X)", 2},
    {"EXP", 1, 104, 225, 0, "exp(Value)", 1},
    {"GAMMA_", 1, 413, 247, 15, "GAMMA_(Value)", 1},
    {"IF", 5, 106, 204, 0, "if(A,B,X,Y,Z)", 2},
    {"IMAG", 1, 209, 202, 2, "imag(X)", 2},
    {"INTEGRAL", 2, 107, 251, 1, "integral(Integrand,VarName)", 0},
    {"INTEGRALVALUE", 2, 322, 249, 3, "IntegralValue(Time,'VarName')", 2},
    {"INTERPOLATE", 2, 183, 241, 3, "Interpolate('myFile.lkt','y','x',x=2.34)", 2},
    {"INTERPOLATE1", 2, 184, 241, 1, "Interpolate1('myFile.lkt','y','x',x=2.34)", 2},
    {"INTERPOLATE2", 2, 185, 241, 2, "Interpolate2('myFile.lkt','y','x',x=2.34)", 2},
    {"INTERPOLATE2D", 6, 399, 242, 1, "Interpolate2D('myFile.lkt','x','y','z',x=2.34,y=4.5)", 2},
    {"INTERPOLATE3", 2, 183, 241, 3, "Interpolate3('myFile.lkt','y','x',x=2.34)", 2},
    {"LN", 1, 108, 227, 0, "ln(Value)", 1},
    {"LOG10", 1, 109, 226, 0, "log10(Value)", 1},
    {"LOOKUP", 2, 110, 244, 1, "lookup('Lookup 1',Row,Column)", 2},
    {"LOOKUP$", 2, 234, 244, 2, "Lookup$('Lookup 1',Row,Column)", 2},
    {"LOOKUPCOL", 2, 111, 245, 1, "LookupCol('Lookup 1',Row,Value)", 2},
    {"LOOKUPROW", 2, 112, 246, 1, "LookupRow('Lookup 1',Column,Value)", 2},
    {"LOOKUP$ROW", 2, 112, 246, 2, "Lookup$Row('Lookup 1',Column,Value)", 2},
    {"LOOKUPCELLEMPTY", 2, 398, 244, 3, "LookupCellEmpty('Lookup 1',Row,Column)", 2},
    {"LOWERCASE$", 1, 253, 247, 11, "Lowercase$(R$)", 2},
    {"MAGNITUDE", 1, 206, 202, 3, "magnitude(X)", 2},
    {"MAX", 2, 113, 233, 2, "max(Value1,Value2)", 1},
    {"MIN", 2, 114, 233, 1, "min(Value1,Value2)", 1},
    {"MOD", 2, 355, 249, 5, "Mod(Value1,Value2)", 2},
    {"NLOOKUPROWS", 1, 310, 247, 14, "NLookupRows('Lookup 1')", 2},
    {"PI", 0, 115, 0, 0, "pi", 0},
    {"POLARTORECT", 2, 0, 203, 1, "POLARTORECT(X,Ang)", 2},
    {"PRODUCT", -2, 116, 196, 0, "product(X[I],I=1,5)", 2},
    {"RANDOM", 2, 329, 249, 4, "Random(0,5)", 2},
    {"REAL", 1, 208, 202, 1, "real(X)", 2},
    {"ROUND", 1, 117, 247, 1, "round(Value)", 2},
    {"SIN", 1, 118, 228, 0, "sin(Value)", 1},
    {"SINH", 1, 119, 238, 0, "Sinh(Value)", 1},
    {"SQRT", 1, 120, 231, 0, "sqrt(Value)", 1},
    {"STEP", 1, 121, 247, 10, "step(Value)", 2},
    {"STRINGLEN", 1, 357, 247, 13, "STRINGLEN('ABC')", 2},
    {"STRINGPOS", 2, 255, 249, 2, "StringPos('B',ALPHA$)", 2},
    {"STRINGVAL", 1, 257, 247, 6, "stringVal(R$)", 2},
    {"STRING$", 1, 254, 247, 7, "String$(31)", 2},
    {"SUM", -2, 122, 195, 0, "sum(X[I],I=1,5) {or SUM(X[1..5])}", 2},
    {"TABLENAME$", 0, 350, 32, 0, "TableName$", 2},
    {"TABLERUN#", 0, 123, 32, 0, "TableRUN#", 2},
    {"TABLEVALUE", 3, 124, 252, 0, "TableValue('TableName',Row,Column)", 2},
    {"TAN", 1, 125, 230, 0, "tan(Value)", 1},
    {"TANH", 1, 126, 240, 0, "tanh(Value)", 1},
    {"TIME$", 0, 371, 0, 1, "TIME$", 2},
    {"TRUNC", 1, 127, 247, 2, "Trunc(Value)", 2},
    {"UNCERTAINTYOF", 1, 384, 249, 6, "UNCERTAINTYOF(X)", 2},
    {"UNITSYSTEM", 1, 128, 248, 0, "UnitSystem('SI')", 2},
    {"UPPERCASE$", 1, 258, 247, 12, "Uppercase$(R$)", 2},
    {"WARNING", 1, 168, 198, 20, "Call WARNING(X)", 2},
};

}  // namespace

// Copies the rows first, because both later passes read Name from FunctionTable: one builds the
// letter index, the other the upper-case names that FindFunctionEntry compares. Until this has
// run, FindFunctionEntry returns 0 for every name. Running it again writes the same values.
void BuildFunctionTable() {
  for (int i = 1; i <= FunctionCount; ++i) {
    // Rows count from 0 and entries from 1, so ABS in row 0 becomes entry 1 and WARNING in row 86
    // becomes entry 87. A row inserted in the middle renumbers the entries after it.
    const FunctionRow& row = BuiltInFunctions[i - 1];
    TFunctionInfo& entry = FunctionTable[i];
    entry.Name = row.name;
    entry.ArgumentCount = row.arguments;
    entry.HelpContext = row.help;
    entry.Opcode = row.opcode;
    entry.SubCode = row.subCode;
    entry.Usage = row.usage;
    entry.FormatClass = row.formatClass;
  }
  // Letter index: for "A".."Z" the first entry whose name begins with that letter or a later one (the
  // names are in order of their first letters), one past the last entry when none; 0 after "Z".
  int entry = 1;
  // The entry counter is not reset between letters, so one walk down the table serves all 26; this
  // works only while first letters never go backwards. B stops at 13, the first BESSEL name. F and
  // G both stop at 38 (GAMMA_), which leaves F an empty range.
  for (int letter = 0; letter < 26; ++letter) {
    // The bound is tested first because entry reaches 88 for X, Y and Z, while FunctionTable ends
    // at 87. Name is converted here since UpperName is not filled yet.
    while (entry <= FunctionCount &&
           UpperCase1252(FunctionTable[entry].Name)[0] < static_cast<char>('A' + letter)) {
      ++entry;
    }
    // The largest value is FunctionCount + 1, now 88; the byte would wrap once the table reached
    // 255 entries.
    FunctionLetterIndex[letter] = static_cast<std::uint8_t>(entry);
  }
  FunctionLetterIndex[26] = 0;
  // Matters for a name not listed in capitals: Duplicate is found only as DUPLICATE.
  for (int i = 1; i <= FunctionCount; ++i) FunctionTable[i].UpperName = UpperCase1252(FunctionTable[i].Name);
}

// Takes the first letter's range from the index and scans it front to back. Within a letter the
// names are not sorted (LOOKUPROW stands before LOOKUP$ROW), so the scan cannot stop early at a
// larger name or become a binary search.
int FindFunctionEntry(const std::string& upperName) {
  // Keeps letter within 0..25 for the index. Case is not converted here, so "sin" gives 0 while
  // "SIN" gives 68.
  if (upperName.empty() || upperName[0] < 'A' || upperName[0] > 'Z') return 0;
  const int letter = upperName[0] - 'A';
  // For SUM, letter is 18, first is 68 (SIN) and last is 77 (TABLENAME$), so the scan covers 68 to
  // 76 and finds SUM at 76.
  const int first = FunctionLetterIndex[letter];
  // The range of "Z" ends at the entry after the last (its successor in the index is 0).
  const int last = letter == 25 ? FunctionCount + 1 : FunctionLetterIndex[letter + 1];
  for (int i = first; i < last && i <= FunctionCount; ++i) {
    // The whole name must be equal: COSH passes over COS at 27 and matches at 28.
    if (FunctionTable[i].UpperName == upperName) return i;
  }
  // Reached without any comparison when no name has the letter: for F, first and last are both 38.
  return 0;
}

}  // namespace qor
