// The postfix code contract between the compiler, which writes an equation's code, and the evaluator,
// which runs it: the code words (operand codes, operator words, function tokens) and the stack layout of
// every function token. Both sides include this header; neither spells a code, depth or offset of its
// own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qor {

// ---- Code words --------------------------------------------------------------------------------
// Operand codes (negative); those marked "+ word" take the next word as their operand.
inline constexpr std::int32_t CodeConstant = -1;       // next entry of the constant pool
inline constexpr std::int32_t CodeVariable = -2;       // + variable index
inline constexpr std::int32_t CodeLocal = -3;          // + Link of a local (negative: $COMMON variable)
inline constexpr std::int32_t CodeGoto = -4;           // + label number
inline constexpr std::int32_t CodeIntOperand = -5;     // next entry of the integer-operand list
inline constexpr std::int32_t CodeTableRun = -6;       // TABLERUN#
inline constexpr std::int32_t CodeNamedConstant = -7;  // + index in ConstantsList (from 0)
inline constexpr std::int32_t CodeTableName = -8;      // TABLENAME$
inline constexpr std::int32_t CodeImaginaryUnit = -10;
inline constexpr std::int32_t CodeImagVariable = -12;  // + variable index
inline constexpr std::int32_t CodeToRadians = -13;
inline constexpr std::int32_t CodeToDegrees = -14;
inline constexpr std::int32_t CodeEnd = -21;           // end of a module-call equation; indices follow
inline constexpr std::int32_t CodeArgsEnd = -22;       // ends the indices after CodeEnd

// True for the operand codes that take the next word as their operand.
constexpr bool CodeTakesOperand(std::int32_t word) {
  return word == CodeVariable || word == CodeLocal || word == CodeGoto || word == CodeNamedConstant ||
         word == CodeImagVariable;
}

// Operator words: the position of the operator character in the compiler's operator characters.
inline constexpr std::int32_t OpEndMark = 1;  // never emitted
inline constexpr std::int32_t OpCloseParen = 2;  // never emitted
inline constexpr std::int32_t OpOpenParen = 3;   // never emitted
inline constexpr std::int32_t OpArgumentSeparator = 4;
inline constexpr std::int32_t OpPlus = 5;
inline constexpr std::int32_t OpMinus = 6;
inline constexpr std::int32_t OpEquals = 7;  // left side minus right side
inline constexpr std::int32_t OpTimes = 8;
inline constexpr std::int32_t OpDivide = 9;
inline constexpr std::int32_t OpNegate = 10;
inline constexpr std::int32_t OpPower = 11;
inline constexpr std::int32_t OpColon = 12;  // never emitted
inline constexpr std::int32_t FirstOperatorWord = 1;
inline constexpr std::int32_t LastOperatorWord = 12;

// Function tokens (the one-character tokens put in place of function names).
inline constexpr std::int32_t FirstFunctionToken = 195;
inline constexpr std::int32_t LastFunctionToken = 255;
inline constexpr std::int32_t TokenSumStart = 195;
inline constexpr std::int32_t TokenProductStart = 196;
inline constexpr std::int32_t TokenSumEnd = 197;
inline constexpr std::int32_t TokenErrorWarning = 198;
inline constexpr std::int32_t TokenCondition = 199;
inline constexpr std::int32_t TokenBessel = 200;
inline constexpr std::int32_t TokenConvert = 201;
inline constexpr std::int32_t TokenComplex = 202;
inline constexpr std::int32_t TokenPolarToRect = 203;
inline constexpr std::int32_t TokenIf = 204;
inline constexpr std::int32_t TokenUserFunction = 208;
inline constexpr std::int32_t FirstPropertyToken = 209;
inline constexpr std::int32_t LastPropertyToken = 223;
inline constexpr std::int32_t TokenExp = 225;
inline constexpr std::int32_t TokenLog10 = 226;
inline constexpr std::int32_t TokenLn = 227;
inline constexpr std::int32_t TokenSin = 228;
inline constexpr std::int32_t TokenCos = 229;
inline constexpr std::int32_t TokenTan = 230;
inline constexpr std::int32_t TokenSqrt = 231;
inline constexpr std::int32_t TokenAbs = 232;
inline constexpr std::int32_t TokenMinMaxAverage = 233;
inline constexpr std::int32_t TokenArrayElement = 234;
inline constexpr std::int32_t TokenArcsin = 235;
inline constexpr std::int32_t TokenArccos = 236;
inline constexpr std::int32_t TokenArctan = 237;
inline constexpr std::int32_t TokenSinh = 238;
inline constexpr std::int32_t TokenCosh = 239;
inline constexpr std::int32_t TokenTanh = 240;
inline constexpr std::int32_t TokenInterpolate = 241;
inline constexpr std::int32_t TokenInterpolate2D = 242;
inline constexpr std::int32_t TokenLookup = 244;
inline constexpr std::int32_t TokenLookupCol = 245;
inline constexpr std::int32_t TokenLookupRow = 246;
inline constexpr std::int32_t TokenMixed247 = 247;
inline constexpr std::int32_t TokenUnitSystem = 248;
inline constexpr std::int32_t TokenMixed249 = 249;
inline constexpr std::int32_t TokenMixed250 = 250;
inline constexpr std::int32_t TokenIntegral = 251;
inline constexpr std::int32_t TokenTableValue = 252;
inline constexpr std::int32_t TokenModuleCall = 253;
inline constexpr std::int32_t TokenExternalProcedure = 254;
inline constexpr std::int32_t TokenExternalFunction = 255;

}  // namespace qor

// The stack layout of every function token (195..255): the words the compiler leaves on the evaluator's
// stack for one call, in the order it emits them (index 0 is the deepest word of the call), and the
// special values those words carry. The compiler writes calls in this form and the evaluator reads them
// with the same constants; neither side spells a depth or an offset of its own.
//
// Reading a layout: a call of W words occupies stack entries top - W + 1 .. top when its token is met.
// The word with index i of the call lies DepthFromTop(W, i) entries below the top (0 = the top, the
// evaluator's W; 1 = the entry below, its U). The handler's result replaces the deepest word (the
// sub-code's entry for a token with a sub-code, else the first argument), and the other words are
// popped.
//
// General rules:
// - A token whose function has a sub-code > 0 in FunctionTable (or PropertyFunctionTable) gets the
//   sub-code as an extra first argument, index 0 of the call.
// - Integers that the compiler inserts (sub-codes, table identifiers, flags, counts, column numbers)
//   are constants of the code; a negative one is written as a constant followed by the unary minus, so
//   the word on the stack is the negative value.
// - A string travels as its index in StringValues. Quoted text in the arguments of a few functions
//   arrives raised by an offset so that a handler can tell text from a number (the Raise... constants
//   below).

namespace qor::layout {

// The stack depth (0 = top) of the word with index `index` (0 = deepest) of a call of `words` words.
constexpr std::int32_t DepthFromTop(std::int32_t words, std::int32_t index) { return words - 1 - index; }

// ---- Raised string indices --------------------------------------------------------------------------
// Quoted text of ERROR/WARNING values shown with S or $, of Convert units and ConvertTemp scales: the
// StringValues index + 20000 (a handler subtracts it from values at or above it).
inline constexpr std::int32_t RaiseUnitText = 20000;
// STRINGVAL and NLOOKUPROWS text arguments: index + 10000.
inline constexpr std::int32_t RaiseStringArgument = 10000;
// A column name of TABLEVALUE: index + 9000.
inline constexpr std::int32_t RaiseTableValueColumn = 9000;

// ---- Table identifiers (Lookup family, Interpolate family, Interpolate2D) --------------------------
// -1001 the Parametric table; -n table n of the Lookup Table window; n > 0 loaded lookup file n.
inline constexpr std::int32_t TableIdParametric = -1001;
// The table argument was left out: the first table of the Lookup Table window.
inline constexpr std::int32_t TableIdFirstLookup = -1;
// A table named at run time by a string variable: TableIdByVariable + the variable's index (outside
// routines), + the local's Link inside a routine; a $COMMON local (Link -k) gives -(TableIdByVariable + k).
// Any identifier whose magnitude exceeds TableIdByVariable is of this kind.
inline constexpr std::int32_t TableIdByVariable = 10000;

// ---- 195, 196, 197: expanded SUM and PRODUCT ----------------------------------------------------------
// No stack words: SUM(e, i=1, 3) is compiled as 195 e1 e2 + e3 + 197 197 (PRODUCT with 196 and "*").
// The tokens do nothing at run time.

// ---- 198: ERROR (sub-code 1) and WARNING (sub-code 20) ----------------------------------------------
// Words: kind, text [, value]. The value is present when the call had one (the evaluator tells by the
// stack height, the statement's assignment target lying below the call).
struct ErrorWarning {
  static constexpr std::int32_t Kind = 0;   // 1 ERROR, 20 WARNING (the sub-code)
  static constexpr std::int32_t Text = 1;   // StringValues index of the quoted message; see below
  static constexpr std::int32_t Value = 2;  // the value argument, when given
  static constexpr std::int32_t WordsWithoutValue = 2;
  static constexpr std::int32_t WordsWithValue = 3;
};
inline constexpr std::int32_t ErrorKindError = 1;
inline constexpr std::int32_t ErrorKindWarning = 20;
// Text word: 0 = no message text (message 236 names the value); -1 = no quoted text, and the one
// argument (the value) is a string variable whose text is the message.
inline constexpr std::int32_t ErrorTextNone = 0;
inline constexpr std::int32_t ErrorTextFromValue = -1;

// ---- 199: condition of an IF statement ---------------------------------------------------------------
// Words: operator code (1 "<", 2 ">", 3 "<=", 4 ">=", 5 "=", 6 "<>", 7 AND, 8 OR), A, B.
struct Condition {
  static constexpr std::int32_t Operator = 0, A = 1, B = 2;
  static constexpr std::int32_t Words = 3;
};

// ---- 200: Bessel functions; 202: complex functions; 247: one-argument family -------------------------
// Words: sub-code, x.
struct SubCodeOneArgument {
  static constexpr std::int32_t SubCode = 0, X = 1;
  static constexpr std::int32_t Words = 2;
};

// ---- 201: Convert(from, to) ----------------------------------------------------------------------------
// Words: factor, from, to. The factor is folded at compile time when both units are known then; it is
// ConvertFactorAtRunTime when a unit is held in a string variable not known at compile time. from and to
// are unit texts: the StringValues index + RaiseUnitText for a text known at compile time, else the
// value of the string variable (a plain StringValues index).
struct Convert {
  static constexpr std::int32_t Factor = 0, From = 1, To = 2;
  static constexpr std::int32_t Words = 3;
};
inline constexpr std::int32_t ConvertFactorAtRunTime = 9999;

// ---- 203: PolarToRect(magnitude, angle) --------------------------------------------------------------
struct PolarToRect {
  static constexpr std::int32_t SubCode = 0, Magnitude = 1, Angle = 2;
  static constexpr std::int32_t Words = 3;
};

// ---- 204: IF(A, B, X, Y, Z) (no sub-code) --------------------------------------------------------------
struct IfFunction {
  static constexpr std::int32_t A = 0, B = 1, X = 2, Y = 3, Z = 4;
  static constexpr std::int32_t Words = 5;
};

// ---- 208: user FUNCTION or PROCEDURE call -----------------------------------------------------------
// Words: the input values (first argument deepest), for a PROCEDURE the output position, then the
// routine number k on top. Array ranges supply one word per element; the call's TArgumentList (in the
// equation's Calls, in code order) gives the groups.

// ---- 209..215, 219..223: property functions without a sub-code -----------------------------------
// Words: input 1 .. input m (m = the property object's input count, 1 to 3, in written order), the
// substance on top: the StringValues index of the substance name (a quoted name compiled as a string
// operand), or the value of the string variable that names it.
// ---- 216: transport and other properties -------------------------------------------------------------
// Words: sub-code, input 1 .. input m, substance.
// ---- 217: substance constants (MolarMass, T_crit, P_crit, v_crit, isIdealGas, AcentricFactor) -----
// Words: sub-code, substance.
struct PropertyConstant {
  static constexpr std::int32_t SubCode = 0, Substance = 1;
  static constexpr std::int32_t Words = 2;
};
// Input indicator codes stored in the property object, by the letter of "name=value" (the position of
// the letter in PropertyIndicatorLetters, from 1): T 1, P 2, H 3, U 4, S 5, V 6, X 7, (C 8, K 9 are
// refused), B 11, D 12, W 13, R 14. Codes above 10 belong to AirH2O (and a substance named at run time).
inline constexpr std::string_view PropertyIndicatorLetters = "TPHUSVXCKVBDWR";
inline constexpr std::int32_t MaxPropertyInputs = 3;

// ---- 225..232, 235..240: one-argument mathematical functions (no sub-code) -------------------------
// Words: x.

// ---- 233: MIN (1), MAX (2), AVERAGE (3), sum of a list or array range (4) ------------------------------
// Words: sub-code, value 1 .. value n, n. Ranges count one value per element.
struct MinMaxAverage {
  static constexpr std::int32_t SubCode = 0, FirstValue = 1;
  static constexpr std::int32_t FixedWords = 2;  // sub-code and n; the call has n + 2 words
  // Depth of n is 0 (the top); depth of the sub-code is n + 1.
  static constexpr std::int32_t SubCodeDepth(std::int32_t n) { return n + 1; }
};
inline constexpr std::int32_t SubCodeMin = 1, SubCodeMax = 2, SubCodeAverage = 3, SubCodeListSum = 4;

// ---- 234: ARRAYELMT (1): an array element whose subscripts are known only at run time -------------------
// Words: sub-code, array name (StringValues index of the quoted name), index 1 .. index m, m + 1 (the
// number of written arguments: the name and the m indices).
struct ArrayElement {
  static constexpr std::int32_t SubCode = 0, Name = 1, FirstIndex = 2;
  static constexpr std::int32_t FixedWords = 3;  // sub-code, name and the count; the call has m + 3 words
  // With c = the top word (m + 1): the name lies at depth c, the sub-code at depth c + 1.
  static constexpr std::int32_t NameDepth(std::int32_t count) { return count; }
  static constexpr std::int32_t SubCodeDepth(std::int32_t count) { return count + 1; }
};

// ---- 241: Interpolate (3), Interpolate1 (1), Interpolate2 (2), Interpolate3 (3), Differentiate1 (4),
// Differentiate2 (5), Differentiate (6) ---------------------------------------------------------------------
// Words: method sub-code, table identifier, dependent column, independent column, swap flag, value.
// Both column words are strings for ResolveColumnArg: the text "#n" (column n, found at compile time),
// a column name to look up at run time, or the value of a string variable.
struct Interpolate {
  static constexpr std::int32_t SubCode = 0, Table = 1, DependentColumn = 2, IndependentColumn = 3, Swap = 4,
                                Value = 5;
  static constexpr std::int32_t Words = 6;
};
// The swap flag: the given name was the second column written (the usual form, Interpolate('T','Y','X',
// X=2.5)) or the first (the columns were written the other way round; Differentiate then returns the
// reciprocal of the derivative).
inline constexpr std::int32_t SwapGivenSecond = 1;
inline constexpr std::int32_t SwapGivenFirst = -1;

// ---- 242: Interpolate2D (sub-code 1) -------------------------------------------------------------------
// Words: sub-code, table identifier, column x, column y, column z, L, J, value 1, value 2, N.
// L and J: the positions (1 x, 2 y, 3 z) among the three column words of the columns that value 1 and
// value 2 belong to. N: the number of points (Interpolate2DDefaultPoints when the call gave none).
struct Interpolate2D {
  static constexpr std::int32_t SubCode = 0, Table = 1, ColumnX = 2, ColumnY = 3, ColumnZ = 4, FirstPosition = 5,
                                SecondPosition = 6, FirstValue = 7, SecondValue = 8, Points = 9;
  static constexpr std::int32_t Words = 10;
};
inline constexpr std::int32_t Interpolate2DDefaultPoints = 64;

// ---- 244: Lookup (1), Lookup$ (2), LookupCellEmpty (3) --------------------------------------------------
// Words: read mode (the sub-code), table identifier, row, column, column-by-name flag.
struct Lookup {
  static constexpr std::int32_t Mode = 0, Table = 1, Row = 2, Column = 3, ByName = 4;
  static constexpr std::int32_t Words = 5;
};
// ---- 245: LookupCol (1) ------------------------------------------------------------------------------
// Words: read mode, table identifier, row, value.
struct LookupCol {
  static constexpr std::int32_t Mode = 0, Table = 1, Row = 2, Value = 3;
  static constexpr std::int32_t Words = 4;
};
// ---- 246: LookupRow (1), Lookup$Row (2) ------------------------------------------------------------------
// Words: read mode, table identifier, column, column-by-name flag, value.
struct LookupRow {
  static constexpr std::int32_t Mode = 0, Table = 1, Column = 2, ByName = 3, Value = 4;
  static constexpr std::int32_t Words = 5;
};
// Column words of the Lookup and Interpolate families. By-name flag 1: the column word is a string (a
// name to look up at run time, a string variable, or the text "#n" of column n, which the compiler
// writes for every column it resolved at compile time); 0: the column word is a number expression.
inline constexpr std::int32_t ColumnByNumber = 0;
inline constexpr std::int32_t ColumnByName = 1;
// Read modes (the sub-codes of 244 and 246).
inline constexpr std::int32_t LookupModeNumber = 1, LookupModeString = 2, LookupModeEmptyTest = 3;

// ---- 248: UnitSystem('code') (no sub-code) --------------------------------------------------------------
// Words: the position (1..17) of the code in UnitSystemCodes.
inline constexpr std::array<std::string_view, 17> UnitSystemCodes = {
    "SI", "EN", "MA", "MO", "DE", "RA", "KP", "BA", "PS", "AT", "C", "K", "F", "R", "PA", "MP", "KJ"};

// ---- 249: CONCAT$ (1), STRINGPOS (2), INTEGRALVALUE (3), RANDOM (4), MOD (5), UNCERTAINTYOF (6) -------
// Words: sub-code, a, b. INTEGRALVALUE(t, 'x'): a = t, b = the variable index of x. UNCERTAINTYOF(x):
// a = the value of x, b = the variable index of x.
struct TwoArguments {
  static constexpr std::int32_t SubCode = 0, A = 1, B = 2;
  static constexpr std::int32_t Words = 3;
};

// ---- 250: COPY$ (1), CONVERTTEMP (2) ----------------------------------------------------------------------
// Words: sub-code, first, second, third. ConvertTemp(scale1, scale2, T): the scales as the units of
// Convert (index + RaiseUnitText for text known at compile time, the string variable's value otherwise).
struct ThreeArguments {
  static constexpr std::int32_t SubCode = 0, First = 1, Second = 2, Third = 3;
  static constexpr std::int32_t Words = 4;
};

// ---- 251: Integral (sub-code 1) -----------------------------------------------------------------------
// Table form, Integral(f, x):          sub-code, integrand, variable index, key.
// Limits form, Integral(f, x, a, b[, step]): sub-code, integrand, variable index, key, lower, upper,
//                                      step (IntegralAutomaticStep when the call gave none).
// key identifies the call's TIntegralTerm in the equation (IntegralFirstKey for the first call of an
// equation, one more for each further call). The key lies on top in the table form and at depth 3 in
// the limits form; the term it names tells which form the call has (TIntegralTerm::TableBased).
struct IntegralTable {
  static constexpr std::int32_t SubCode = 0, Integrand = 1, Variable = 2, Key = 3;
  static constexpr std::int32_t Words = 4;
};
struct IntegralLimits {
  static constexpr std::int32_t SubCode = 0, Integrand = 1, Variable = 2, Key = 3, Lower = 4, Upper = 5, Step = 6;
  static constexpr std::int32_t Words = 7;
};
inline constexpr std::int32_t IntegralFirstKey = 88881;
inline constexpr std::int32_t IntegralLastKey = 88889;  // at most 9 Integral calls in one equation
inline constexpr std::int32_t IntegralAutomaticStep = 999;

// ---- 252: TableValue(table, row, column) (no sub-code) -------------------------------------------------
// Words: table name (StringValues index of the Parametric tab's name), row, column (a column number, or
// the StringValues index of a column's variable name + RaiseTableValueColumn).
struct TableValue {
  static constexpr std::int32_t Table = 0, Row = 1, Column = 2;
  static constexpr std::int32_t Words = 3;
};

// ---- 253: MODULE or SUBPROGRAM call in an equation ---------------------------------------------------------
// Words: the input values (first deepest), then the output position on top. The equation's
// CalledModule gives the unit.

// ---- 254: external procedure (one output of a CALL) ------------------------------------------------------
// Words: text argument, input 1 .. input k, k + 1, m (outputs), identifier, output position p.
struct ExternalProcedureTop {
  static constexpr std::int32_t OutputDepth = 0, IdentifierDepth = 1, OutputsDepth = 2, InputCountDepth = 3;
};

// ---- 255: external function ------------------------------------------------------------------------------
// Words: identifier, text argument, argument 1 .. argument n, n + 1 (the count includes the text
// argument). The text argument is the StringValues index of a quoted argument, 0 when the call has
// none, or the value of a string variable written as the first argument.
struct ExternalFunction {
  static constexpr std::int32_t Identifier = 0, Text = 1, FirstArgument = 2;
  // With c = the top word (n + 1): the text lies at depth c, the identifier at depth c + 1.
  static constexpr std::int32_t TextDepth(std::int32_t count) { return count; }
  static constexpr std::int32_t IdentifierDepth(std::int32_t count) { return count + 1; }
};

}  // namespace qor::layout
