// Built-in functions at run time: calls compiled from equation text and evaluated, and, for the forms the
// compiler does not write yet, code words laid out as core/postfix_code.h gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "driver/problem_records.h"
#include "commands/program_mode.h"
#include "compiler/compile_driver.h"
#include "core/message_ids.h"
#include "core/postfix_code.h"
#include "core/function_table.h"
#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/property_caches.h"
#include "core/messages.h"
#include "core/neighbours.h"
#include "core/number_text.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/property_object.h"
#include "core/substance_objects.h"
#include "core/substance_table.h"
#include "core/units.h"
#include "core/variable_lookup.h"
#include "core/warnings.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "solver/evaluator.h"
#include "solver/math_tokens.h"
#include "solver_test_support.h"

namespace qor {
namespace {
struct SpecialReference {
  Extended x, value;
};
// Each row keeps its argument as text so that a test can splice it into an equation and let the
// compiler read the digits. The references serve as divisors, so a row must not hold a sinh or
// tanh of 0.
struct HyperbolicReference {
  const char* text;
  Extended x, sinh, tanh;
};
#include "special_function_reference.inc"
}  // namespace

namespace {

using testing_support::TProblem;

constexpr Extended AtOnce = AtOnceResult;  // -999: the run ended at once
constexpr Extended Stopped = 1;           // the loop stopped after an error

// The evaluator reports through these globals, not through its return value alone. A run that
// starts without this reset could be judged by the message or parameters of the run before it.
void ClearErrorState() {
  ErrorNumber = 0;
  MessageHelpContext = 0;
  MessageParams = {};
  MessageText.clear();
}

// The StringValues index of a text, as a code word of the hand-built equations (raised when asked).
std::string Str(const std::string& text, std::int32_t raise = 0) {
  // The raise is added to the index itself, so one number tells a handler both which text is meant
  // and what kind of word it is. With raise 0 the word is the plain index, as a string variable
  // would hold it.
  return std::to_string(StoreStringValue(text) + raise);
}

// ---- Compiled from text ------------------------------------------------------------------------------

class CompiledTokens : public ::testing::Test {
 protected:
  // The order matters: the program folder is set before the tables and units are read, and the
  // main program record exists before a test compiles into it. The settings are put back to their
  // defaults here because tests change them in place.
  void SetUp() override {
    const TEngine& engine = StartEngine(TEngineOptions::HeadlessOnly(true, true));
    neighbours_ = engine.Neighbours;
    ProgramFolder = QOR_SOURCE_DATA_DIR;
    BuildFunctionTable();
    // The substance table and the unit list are global and outlive a test, so they are filled only
    // when still empty. The settings and the main program record are made anew for each test.
    if (SubstanceCount == 0) BuildSubstanceTable();
    if (UnitList.Empty()) ReadUnitsFile();
    UnitSettings = TUnitSettings{};
    Preferences = InitialPreferences();
    CreateMainProgramRecord();
    ClearErrorState();
  }
  void TearDown() override {
    ModuleList.clear();
    MainModule = nullptr;
    ClearErrorState();
    UnitSettings = TUnitSettings{};
  }

  // Compiles "expression = zz"; the equation, or null after a compile error (which fails the test).
  TEquationRecord* Compile(const std::string& expression) {
    // The expression becomes the left side of an equation with the unknown zz on the right. A
    // residual of left minus right then equals the expression as soon as zz is 0.
    neighbours_->Editor.SetText(expression + " = zz");
    ClearErrorState();
    TCompileRequest check;
    check.Mode = commands::ProgramRunMode();
    // Only the compile is wanted here. The tests evaluate the equation themselves, so that they
    // can choose the variable values and the run mode first.
    check.CheckOnly = true;
    CompileProgram(OpenProblemRecords, check);
    EXPECT_LE(ErrorNumber, 0) << expression << ": " << MessageText;
    ClearErrorState();
    return HasError() ? nullptr : MainModule->FirstEquation.get();
  }
  // Evaluates a compiled "expression = zz" with zz = 0, so that the result is the expression's value
  // (or the value a failed run returns); uncertainty: as a solve of an uncertainty propagation.
  static Extended Evaluate(TEquationRecord* e, bool uncertainty = false) {
    if (e == nullptr) return NoValue;
    ClearErrorState();
    // The value is set before each run because zz is an ordinary variable of the program. Were it
    // 2, an expression worth 10 would come back as 8.
    if (TVariableInfo* zz = Variable("zz")) zz->Value = 0;
    TSolveContext context;
    context.Unit = MainModule;
    context.Uncertainty = uncertainty;
    // Routine 0 stands for the main program. Positive numbers select an entry of RoutineTable, as
    // the hand-built tests do with entry 1.
    return EvaluateEquation(e, 0, context);
  }
  Extended Value(const std::string& expression) { return Evaluate(Compile(expression)); }

  static TVariableInfo* Variable(const std::string& name) {
    // Positions count from 1, so a result of 0 or less means that the program has no variable of
    // that name and the caller gets null.
    const std::int32_t k = LookupVariable(*MainModule, name);
    return k > 0 ? MainModule->Variable(k) : nullptr;
  }

  THeadlessNeighbours* neighbours_ = nullptr;
};

struct TValueCase {
  const char* expression;
  Extended value;   // the expected result: the function's value, or -999 / 1 after an error
  double tolerance;  // absolute; 0 for exact
  // The expected ErrorNumber, 0 for a run that must end without an error. It is checked in every
  // row, since the result 1 alone does not tell a stopped run from a true value such as STEP(0).
  std::int32_t error;
  // The expected MessageHelpContext. It is 0 both for clean runs and for errors that name no help
  // page of their own.
  std::int32_t help;
};

// Each row is compiled and run by itself. Some rows fix a convention: ROUND takes ties to the even
// neighbour (-2.5 gives -2, 3.5 gives 4), MOD keeps the sign of the dividend (-7 = -2*3 - 1), and
// a domain error returns -999 or 1 depending on where the run ends.
TEST_F(CompiledTokens, ValuesAndMessagesOfTheBuiltIns) {
  // The exact value of the gamma function at one half, used as the reference of the GAMMA_(0.5)
  // row.
  const Extended sqrtPi = std::sqrt(3.14159265358979323846264338327950288L);
  const TValueCase cases[] = {
      // operators around the calls
      {"(-2)^3", -8, 0, 0, 0},
      {"(-8)^(1/3)", AtOnce, 0, 5, 388},
      {"1/0", AtOnce, 0, 4, 388},
      {"0^(-1)", Stopped, 0, 4, 0},
      // IF, rounding, modulo, step
      {"IF(1,2,10,20,30)", 10, 0, 0, 0},
      {"IF(2,2,10,20,30)", 20, 0, 0, 0},
      {"IF(3,2,10,20,30)", 30, 0, 0, 0},
      {"ROUND(-2.5)", -2, 0, 0, 0},
      {"ROUND(3.5)", 4, 0, 0, 0},
      {"TRUNC(-2.5)", -2, 0, 0, 0},
      {"MOD(-7,3)", -1, 0, 0, 0},
      {"MOD(7,0)", Stopped, 0, 4, 0},
      {"STEP(0)", 1, 0, 0, 0},
      {"STEP(-1E-30)", 0, 0, 0, 0},
      // angles in degrees (the shipped default)
      {"sin(30)", 0.5L, 1e-15, 0, 0},
      {"cos(60)", 0.5L, 1e-12, 0, 0},
      {"tan(45)", 1, 1e-12, 0, 0},
      {"arctan(1)", 45, 1e-12, 0, 0},
      {"arcsin(0.5)", 30, 1e-10, 0, 0},
      {"arccos(0)", 90, 1e-10, 0, 0},
      {"arcsin(1.5)", Stopped, 0, 11, 0},
      {"arccos(-1.5)", Stopped, 0, 11, 0},
      // exponentials and logarithms
      {"exp(1)", 2.718281828459045235L, 1e-15, 0, 0},
      {"exp(-10001)", 0, 0, 0, 0},
      {"exp(10000.5)", Stopped, 0, 323, 0},
      {"log10(1000)", 3, 1e-15, 0, 0},
      {"log10(0)", AtOnce, 0, 6, 388},
      {"ln(-1)", AtOnce, 0, 6, 388},
      {"sqrt(16)", 4, 0, 0, 0},
      {"sqrt(-4)", AtOnce, 0, 8, 388},
      {"abs(-3)", 3, 0, 0, 0},
      {"sinh(1)", 1.1752011936438014569L, 1e-15, 0, 0},
      {"cosh(1)", 1.5430806348152437785L, 1e-15, 0, 0},
      {"tanh(1)", 0.76159415595576488812L, 1e-15, 0, 0},
      {"ARCSINH(-1E12)", -28.324168296488736L, 1e-9, 0, 0},
      {"ARCCOSH(2)", 1.3169578969248167086L, 1e-15, 0, 0},
      {"ARCCOSH(0.5)", AtOnce, 0, 329, 0},
      {"ARCCOSH(-2)", AtOnce, 0, 329, 0},
      {"ARCTANH(0.5)", 0.54930614433405484570L, 1e-15, 0, 0},
      {"ARCTANH(1)", AtOnce, 0, 329, 0},
      // gamma and error functions, to the accuracy of their series
      {"GAMMA_(5)", 24, 1e-12, 0, 0},
      {"GAMMA_(0.5)", sqrtPi, 1e-12, 0, 0},
      {"GAMMA_(-0.5)", -3.5449077018L, 1e-9, 0, 0},
      {"GAMMA_(0)", AtOnce, 0, 4, 0},
      {"GAMMA_(-2)", AtOnce, 0, 4, 0},
      {"erf(3)", 0.9999779095L, 1e-10, 0, 0},
      {"erf(-5)", -0.99999999999846254L, 1e-14, 0, 0},
      {"erfc(5)", 1.5374597944280349E-12L, 1e-17, 0, 0},
      // Bessel functions at 1 (the approximations hold to a few 1E-7) and out of their ranges
      {"Bessel_I0(1)", 1.2660658777520082L, 3e-7, 0, 0},
      {"Bessel_I1(1)", 0.5651591039924851L, 3e-7, 0, 0},
      {"Bessel_J0(1)", 0.7651976865579666L, 3e-7, 0, 0},
      {"Bessel_J1(1)", 0.4400505857449335L, 3e-7, 0, 0},
      {"Bessel_K0(1)", 0.4210244382407083L, 3e-7, 0, 0},
      {"Bessel_K1(1)", 0.6019072301972346L, 3e-7, 0, 0},
      {"Bessel_Y0(1)", 0.08825696421567696L, 3e-7, 0, 0},
      {"Bessel_Y1(1)", -0.7812128213002887L, 3e-7, 0, 0},
      {"Bessel_J0(10)", -0.2459357644513483L, 3e-7, 0, 0},
      {"Bessel_K0(0)", Stopped, 0, 226, 96},
      {"Bessel_J0(-4)", Stopped, 0, 226, 94},
      // string functions
      {"STRINGVAL(' 12.5 ')", 12.5L, 0, 0, 0},
      {"STRINGVAL('abc')", AtOnce, 0, 562, 0},
      {"STRINGLEN('abcd')", 4, 0, 0, 0},
      {"STRINGPOS('cd','abcdef')", 3, 0, 0, 0},
      {"STRINGPOS('xy','abcdef')", 0, 0, 0, 0},
      // RANDOM is for functions and procedures only
      {"RANDOM(0,5)", Stopped, 0, 623, 0},
      // MIN, MAX, AVERAGE and list sums take any number of values
      {"min(4,1,7)", 1, 0, 0, 0},
      {"max(4,1,7,-2)", 7, 0, 0, 0},
      {"max(-3,-5)", -3, 0, 0, 0},
      {"AVERAGE(1,2,6)", 3, 0, 0, 0},
      {"SUM(1,2,6)", 9, 0, 0, 0},
      // temperature scales
      {"ConvertTemp('C','F',100)", 212, 1e-12, 0, 0},
      {"ConvertTemp('c','k',0)", 273.15L, 1e-12, 0, 0},
      {"ConvertTemp(R,C,491.67)", 0, 1e-12, 0, 0},
      {"ConvertTemp('degC','F',0)", Stopped, 0, 496, 323},
      // Convert with units known when compiling
      {"Convert('ft','m')", 0.3048L, 1e-15, 0, 0},
      // the Lookup and Integral tables are not there
      {"NLookupRows('pipes')", Stopped, 0, 354, 0},
      {"IntegralValue(1,'zz')", AtOnce, 0, 608, 0},
  };
  for (const TValueCase& c : cases) {
    const Extended r = Value(c.expression);
    EXPECT_EQ(ErrorNumber, c.error) << c.expression;
    EXPECT_EQ(MessageHelpContext, c.help) << c.expression;
    // Tolerance 0 asks for equality of all bits of the value. The rows that expect an error use it
    // too, because -999 and 1 are fixed return values and not computed ones.
    if (c.tolerance == 0) {
      EXPECT_EQ(r, c.value) << c.expression;
    } else {
      // EXPECT_NEAR compares doubles, hence the casts. The tolerance is absolute, so it has to fit
      // the size of the value: erfc(5) is about 1.5E-12 and is therefore held to 1E-17.
      EXPECT_NEAR(static_cast<double>(r), static_cast<double>(c.value), c.tolerance) << c.expression;
    }
  }
}

TEST_F(CompiledTokens, MessagesNameWhatWentWrong) {
  Value("Bessel_J0(-4)");
  // The text is put together from the parameters the failed run left behind, so it has to be read
  // before the next Value call clears them.
  EXPECT_EQ(MessageTextOf(ErrorNumber), "The argument to the Bessel_J0 function is out of the allowable range.");
  Value("STRINGVAL('abc')");
  EXPECT_EQ(MessageTextOf(ErrorNumber), "The STRINGVAL function was unable to convert abc into a number.");
  Value("exp(10000.5)");
  // Parameter 1 carries the offending argument, already formatted in automatic style with 4
  // digits. The test builds its expectation with the same formatter instead of spelling out the
  // digits.
  EXPECT_EQ(MessageParams[1], FormatNumber(TNumberFormat{StyleAutomatic, 4}, 10000.5L));
}

TEST_F(CompiledTokens, SinhAndTanhKeepTheirDigitsNearZero) {
  // 50-digit reference values; (e^x - e^-x) cancels for tiny x, which lost every digit at 1E-18
  for (const HyperbolicReference& c : HyperbolicReferenceValues) {
    const std::string x = c.text;
    // The quotient is compared with 1, which makes the tolerance relative. At x = 1E-18 a result
    // of 0 would pass an absolute tolerance of 1E-12, but here it gives the quotient 0 and fails.
    EXPECT_NEAR(Value("sinh(" + x + ")") / c.sinh, 1, 1E-12L) << "sinh(" << x << ")";
    EXPECT_NEAR(Value("tanh(" + x + ")") / c.tanh, 1, 1E-12L) << "tanh(" << x << ")";
  }
}

TEST_F(CompiledTokens, RadiansFollowTheAngleUnit) {
  // SetUp has just chosen degrees, so the unit is switched before the expressions are compiled and
  // run. With a factor of 1 an angle passes unscaled, and arctan(1) is pi/4 where the degree
  // setting gives 45.
  UnitSettings.AngleUnit = 1;
  UnitSettings.AngleFactor = 1;
  EXPECT_NEAR(static_cast<double>(Value("sin(pi/6)")), 0.5, 1e-15);
  EXPECT_NEAR(static_cast<double>(Value("arctan(1)")), 0.785398163397448, 1e-15);
}

TEST_F(CompiledTokens, StringResultsReuseTheirTexts) {
  const std::size_t before = StringValues.size();
  // A string function returns a number, the index of its text in StringValues. This is why the
  // results below are cast to long and looked up.
  const Extended index = Value("STRING$(31)");
  // The range is asserted before the cast and the lookup. An error value such as -999 would
  // otherwise be used as an index.
  ASSERT_TRUE(index >= 1 && index <= static_cast<Extended>(StringValues.size()));
  EXPECT_EQ(GetStringValue(static_cast<long>(index)), "31");
  const std::size_t after = StringValues.size();
  EXPECT_GT(after, before);
  TEquationRecord* e = MainModule->FirstEquation.get();
  // The same compiled equation is run again without a new compile, so any growth of the list could
  // come only from evaluating it.
  EvaluateEquation(e, 0, MainModule);
  EvaluateEquation(e, 0, MainModule);
  EXPECT_EQ(StringValues.size(), after);  // repeated runs do not grow the list

  EXPECT_EQ(GetStringValue(static_cast<long>(Value("CONCAT$('ab','cd')"))), "abcd");
  // Positions in the text count from 1: starting at 3 and taking 2 characters of abcdef gives cd.
  // A start beyond the end gives an empty text and no error, as the next line and the last check
  // show.
  EXPECT_EQ(GetStringValue(static_cast<long>(Value("COPY$('abcdef',3,2)"))), "cd");
  EXPECT_EQ(GetStringValue(static_cast<long>(Value("COPY$('abcdef',9,2)"))), "");
  EXPECT_EQ(GetStringValue(static_cast<long>(Value("UPPERCASE$('xyz')"))), "XYZ");
  EXPECT_EQ(ErrorNumber, 0);
}

// ---- Hand-built code words ------------------------------------------------------------------------------
// (Calls whose compile needs name resolution of string arguments, property calls, complex mode or
// routine bodies.)

class HandBuiltTokens : public ::testing::Test {
 protected:
  // No compiler is needed here, because the tests hand the evaluator finished code words. The
  // substance table and units are still required by the handlers that resolve names, and are
  // filled only if an earlier test has not done so.
  void SetUp() override {
    ProgramFolder = QOR_SOURCE_DATA_DIR;
    if (SubstanceCount == 0) BuildSubstanceTable();
    if (UnitList.Empty()) ReadUnitsFile();
    problem_ = std::make_unique<TProblem>();
    warnings_ = &InstallHeadlessWarnings();
  }
  void TearDown() override {
    // Entry 0 is left alone because routine number 0 means the main program. The table is global,
    // so an entry left behind would be visible to the next test.
    for (std::size_t k = 1; k < RoutineTable.size(); ++k) RoutineTable[k].reset();
    RoutineCount = 0;
    problem_.reset();
    // The row count source is a global hook. Left installed, it would answer in a later test that
    // expects the lookup table to be unknown.
    SetLookupRowCountSource(nullptr);
  }

  TProblem& P() { return *problem_; }
  // uncertainty: as a solve of an uncertainty propagation.
  Extended Run(const std::string& code, std::int32_t routine = 0, bool uncertainty = false) {
    // Cleared before the run and not after it, so that the caller can inspect the error number,
    // parameters and text that the run leaves.
    ClearErrorState();
    TSolveContext context;
    context.Unit = MainModule;
    context.Uncertainty = uncertainty;
    return EvaluateEquation(P().Eq(code), routine, context);
  }
  // Both parts of a complex-mode result: the real-part and the imaginary-part run of the same code.
  std::pair<Extended, Extended> RunComplex(const std::string& code) {
    // Cleared once for both parts, so this helper does not wipe out an error of the first run
    // before the second one starts.
    ClearErrorState();
    const Extended re = EvaluateEquation(P().Eq(code), 0, MainModule);
    // The imaginary part gets an equation record of its own, with ComplexPart set to 1. The record
    // of the first run keeps its default and gives the real part.
    TEquationRecord* imag = P().Eq(code);
    imag->ComplexPart = 1;
    const Extended im = EvaluateEquation(imag, 0, MainModule);
    return {re, im};
  }
  // A FUNCTION (or, with outputs, a PROCEDURE) in RoutineTable entry 1.
  TRoutineRecord& Routine(const std::string& name, std::int32_t outputs = 0) {
    auto r = std::make_unique<TRoutineRecord>();
    r->Name = name;
    // The upper-case name is stored beside the given one and is made with the code page 1252
    // rules.
    r->UpperName = UpperCase1252(name);
    r->OutputCount = outputs;
    // Entry 1 is replaced on each call, which destroys the routine that was there. A reference
    // obtained from an earlier call must not be used afterwards.
    RoutineTable[1] = std::move(r);
    RoutineCount = 1;
    return *RoutineTable[1];
  }

  std::unique_ptr<TProblem> problem_;
  THeadlessWarningsView* warnings_ = nullptr;
};

TEST_F(HandBuiltTokens, ConvertWithAUnitKnownOnlyAtRunTime) {
  // The words of #201 are factor, source unit and target unit. This marker in the place of the
  // factor tells the handler to work the factor out from the two units while running.
  const std::string atRunTime = std::to_string(layout::ConvertFactorAtRunTime);
  const std::string ft = Str("ft"), kg = Str("kg");
  const std::string ftText = Str("ft", layout::RaiseUnitText), mText = Str("m", layout::RaiseUnitText);
  // A unit held in a string variable (a plain index) is converted at run time.
  EXPECT_NEAR(static_cast<double>(Run(atRunTime + " " + ft + " " + mText + " #201")), 0.3048, 1e-15);
  // Both units known when compiling: the folded factor stands.
  EXPECT_EQ(Run("2.5 " + ftText + " " + mText + " #201"), 2.5L);
  // A length cannot be converted to a mass. With both units as plain indices this is discovered
  // only when the equation runs.
  Run(atRunTime + " " + ft + " " + kg + " #201");
  EXPECT_EQ(ErrorNumber, msg::InconsistentUnitsDimensionsDimensions);
}

TEST_F(HandBuiltTokens, AListWhoseCountExceedsTheStack) {
  // The words of #233 are a selector, the values and last their count. Here the single value is -5
  // and the count is 1.
  EXPECT_EQ(Run("2 5 neg 1 #233"), -5);  // one value is a list too
  // The count claims five values while only 1 and 2 stand above the selector. The handler has to
  // report this instead of reading below the start of the stack.
  Run("2 1 2 5 #233");
  EXPECT_EQ(ErrorNumber, msg::SyntaxErrorErrorOccur);
}

TEST_F(CompiledTokens, UnitSystemTestsTheSettings) {
  struct Case {
    const char* expression;
    TUnitSettings settings;
    Extended holds;
  };
  TUnitSettings english;
  // Only the system is changed and the pressure code keeps its default, yet 'psia' must hold. The
  // meaning of a unit code thus depends on the system chosen.
  english.UnitSystem = 1;
  TUnitSettings bar;
  bar.PressureUnit = 1;
  TUnitSettings kelvinMolar;
  kelvinMolar.TemperatureUnit = 1;
  kelvinMolar.MolarUnits = 1;
  const Case cases[] = {
      {"UnitSystem('SI')", {}, 1},          {"UnitSystem('SI')", english, 0},
      {"UnitSystem('Eng')", english, 1},    {"UnitSystem('kPa')", {}, 1},
      {"UnitSystem('kPa')", bar, 0},        {"UnitSystem('bar')", bar, 1},
      {"UnitSystem('psia')", english, 1},   {"UnitSystem('C')", {}, 1},
      {"UnitSystem('K')", kelvinMolar, 1},  {"UnitSystem('Molar')", kelvinMolar, 1},
      {"UnitSystem('Mass')", kelvinMolar, 0}, {"UnitSystem('Deg')", {}, 1},
      {"UnitSystem('Rad')", {}, 0},
  };
  for (const Case& c : cases) {
    // The call is compiled under the default settings and evaluated under those of the case. The
    // English case of UnitSystem('SI') would give 1 if the answer were fixed when compiling.
    TEquationRecord* e = Compile(c.expression);
    UnitSettings = c.settings;
    EXPECT_EQ(Evaluate(e), c.holds) << c.expression << " system " << int{c.settings.UnitSystem};
    // Put back before the next round, so that its compile sees the defaults again.
    UnitSettings = TUnitSettings{};
  }
}

TEST_F(HandBuiltTokens, StringFunctionsWithIndicesThatNameNoText) {
  EXPECT_EQ(Run("13 99999 #247"), 0);  // STRINGLEN
  const Extended upper = Run("12 99999 #247");
  EXPECT_EQ(GetStringValue(static_cast<long>(upper)), "??");
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(Run("6 99999 #247"), AtOnce);  // STRINGVAL
  EXPECT_EQ(ErrorNumber, msg::SyntaxErrorSTRINGVALFunction);
  // The text is converted although it has blanks on both sides and an exponent: -3E2 is -300.
  EXPECT_EQ(Run("6 " + Str(" -3E2 ", layout::RaiseStringArgument) + " #247"), -300);
  // Byte C9 is a capital E with acute accent in code page 1252 and E9 is its small form. Lowering
  // only A to Z would leave these bytes unchanged and fail here.
  EXPECT_EQ(GetStringValue(static_cast<long>(Run("11 " + Str("MiXeD \xC9T\xC9") + " #247"))), "mixed \xE9t\xE9");
}

TEST_F(HandBuiltTokens, LookupRowCountNamesTheTableAndAsksItsSource) {
  // No source is installed yet, so the call has to fail. The parameter shows the name as it is
  // looked up, without its blanks and in capitals.
  EXPECT_EQ(Run("14 " + Str(" pipes ", layout::RaiseStringArgument) + " #247"), Stopped);
  EXPECT_EQ(ErrorNumber, msg::LookupTableFileName);
  EXPECT_EQ(MessageParams[1], "PIPES");
  EXPECT_EQ(Run("14 99999 #247"), AtOnce);
  EXPECT_EQ(ErrorNumber, msg::ErrorEncounteredInterpretingNTABLEROWS);
  // The source returns true to say that it has answered and hands the number of rows back through
  // its last argument. It gets the cleaned name PIPES, not the text with blanks.
  SetLookupRowCountSource([](const std::string& name, std::int32_t, const TModuleRecord*, Extended& rows) {
    rows = name == "PIPES" ? 12 : 0;
    return true;
  });
  EXPECT_EQ(Run("14 " + Str(" pipes ", layout::RaiseStringArgument) + " #247"), 12);
}

TEST_F(CompiledTokens, UncertaintyOf) {
  // The term 0*x uses x as an ordinary operand and adds nothing to the result, so the value is
  // that of UncertaintyOf alone.
  TEquationRecord* e = Compile("UncertaintyOf(x) + 0*x");
  TVariableInfo* x = Variable("x");
  ASSERT_NE(x, nullptr);
  x->Value = 50;
  x->Uncertainty = 0.1L;
  // Outside an uncertainty propagation the function gives 0, even though x has an uncertainty
  // stored.
  EXPECT_EQ(Evaluate(e), 0);
  EXPECT_EQ(Evaluate(e, true), 0.1L);
  x->RelativeUncertainty = 1;
  // The uncertainty is now a fraction of the value: 0.1 * 50 = 5. Read as an absolute figure it
  // would still be 0.1.
  EXPECT_NEAR(static_cast<double>(Evaluate(e, true)), 5, 1e-15);
  x->Uncertainty = NoValue;
  // An uncertainty that was never given counts as 0 and does not carry the NoValue number into the
  // result.
  EXPECT_EQ(Evaluate(e, true), 0);
}

TEST_F(CompiledTokens, PropertyCallsReachTheSubstanceObjects) {
  // Air in the shipped units (C, kPa): v = R T / P with R = 0.287 kJ/kg-K.
  const Extended v = Value("Volume(Air, T=25, P=100)");
  EXPECT_EQ(ErrorNumber, 0);
  // The ideal-gas estimate is 0.287 * 298.15 / 100 = 0.8557 m3/kg. The temperature goes in as 25
  // C, so the result also depends on the conversion to kelvin inside the call.
  EXPECT_NEAR(static_cast<double>(v), 0.287 * 298.15 / 100, 1e-3);
  EXPECT_FALSE(ConvertPropertyUnits);  // put back after the call
  // Density has to be the reciprocal of the volume found above, so the product is 1 whatever the
  // exact gas constant is.
  EXPECT_NEAR(static_cast<double>(Value("Density(Air, T=25, P=100)") * v), 1, 1e-12);
  // Nested calls: the inner call's object is found by its token, and each uses its own.
  EXPECT_NEAR(static_cast<double>(Value("Temperature(Air, h=Enthalpy(Air, T=25))")), 25, 1e-6);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_NEAR(static_cast<double>(Value("Enthalpy(Air, T=Temperature(Air, h=300))")), 300, 1e-6);
  EXPECT_NEAR(static_cast<double>(Value("MolarMass(Air)")), 28.97, 0.01);
  EXPECT_EQ(Value("isIdealGas(Air)"), 1);
  const Extended mu = Value("Viscosity(Air, T=25)");
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_GT(mu, 1.5E-5L);
  EXPECT_LT(mu, 2.0E-5L);
}

TEST_F(HandBuiltTokens, UncertaintyOfAVariableNumberOutsideTheProgram) {
  // The uncertainty flag is on, since with it off even a valid variable gives 0. The 0 here
  // therefore comes from the variable number 999, which the program does not have.
  EXPECT_EQ(Run("6 1 999 #249", 0, true), 0);
}

TEST_F(HandBuiltTokens, ConditionsOfIfStatements) {
  struct Case {
    const char* code;
    Extended value;
  };
  // The words of #199 are an operator code and two operands. Codes 5 and 6 test equality with a
  // tolerance: a difference of 1E-11 still counts as equal, one of 1E-9 does not. Codes 7 and 8
  // are the logical and and or, and the unassigned code 9 is simply left on the stack as the
  // result.
  const Case cases[] = {
      {"1 1 2 #199", 1},           {"2 1 2 #199", 0},           {"3 2 2 #199", 1},
      {"4 1 2 #199", 0},           {"5 1 1.00000000001 #199", 1}, {"5 1 1.000000001 #199", 0},
      {"6 1 1.000000001 #199", 1}, {"6 1 1.00000000001 #199", 0}, {"5 -2 2 #199", 0},
      {"7 1 1 #199", 1},           {"7 1 0 #199", 0},           {"8 0 1 #199", 1},
      {"8 0 0 #199", 0},           {"9 3 4 #199", 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.code, 0), c.value) << c.code;
    EXPECT_EQ(ErrorNumber, 0) << c.code;
  }
  // Logical operators take only 0 and 1 as operands, so the 2 is refused with a message of its
  // own.
  EXPECT_EQ(Run("7 2 1 #199"), AtOnce);
  EXPECT_EQ(ErrorNumber, msg::OnlyUsedLogicalComparisons);
  EXPECT_EQ(MessageHelpContext, 176);
  // One word is missing. The handler reports an unrecognized operator instead of the general
  // syntax message that most tokens give for a short stack.
  EXPECT_EQ(Run("1 2 #199"), AtOnce);
  EXPECT_EQ(ErrorNumber, msg::UnrecognizedBooleanOperatorStatement);
  EXPECT_EQ(MessageHelpContext, 150);
}

TEST_F(HandBuiltTokens, ErrorAndWarningTextsWithPlaceholders) {
  // The runs below pass routine number 1, so an entry must exist there before the first of them.
  Routine("Check");
  struct Case {
    const char* text;
    const char* shown;
  };
  // The expected texts come from the same formatter, so what is tested is the choice of style and
  // digits: E1 means exponential with 1 digit, and A without a number means automatic with 3.
  const std::string exp1 = FormatNumber(TNumberFormat{StyleExponential, 1}, 1234.5L);
  const std::string automatic = FormatNumber(TNumberFormat{StyleAutomatic, 3}, 1234.5L);
  // A placeholder is XXX, in either case, followed by a format letter and digits: F2 turns 1234.5
  // into 1234.50. A bare XXX vanishes and leaves both blanks around it. After an unknown letter
  // such as Q, only the XXX is removed.
  const Case cases[] = {
      {"Pressure XXXF2 too high", "Pressure 1234.50 too high"},
      {"Pressure xxxf2 too high", "Pressure 1234.50 too high"},
      {"Pressure XXX too high", "Pressure  too high"},
      {"Pressure at the end XXX", "Pressure at the end "},
      {"Pressure XXXQ too high", "Pressure Q too high"},
      {"No placeholder", "No placeholder"},
  };
  for (const Case& c : cases) {
    // target, kind 1 (ERROR), text, value; the statement assigns to its target.
    EXPECT_EQ(Run("0 1 " + Str(c.text) + " 1234.5 #198 =", 1), Stopped) << c.text;
    EXPECT_EQ(ErrorNumber, msg::TextInMessageText) << c.text;
    EXPECT_EQ(MessageText, c.shown);
  }
  Run("0 1 " + Str("P XXXE1 kPa") + " 1234.5 #198 =", 1);
  EXPECT_EQ(MessageText, "P " + exp1 + " kPa");
  Run("0 1 " + Str("P XXXA kPa") + " 1234.5 #198 =", 1);
  EXPECT_EQ(MessageText, "P " + automatic + " kPa");
  // With the letter S the value word is the raised index of a text, so the text R12 is inserted
  // instead of a number.
  Run("0 1 " + Str("Fluid XXXS1 unknown") + " " + Str("R12", layout::RaiseUnitText) + " #198 =", 1);
  EXPECT_EQ(MessageText, "Fluid R12 unknown");
  // The message held in a string variable (the text word -1).
  Run("0 1 1 neg " + Str("Level XXXF1 m") + " #198 =", 1);
  EXPECT_EQ(ErrorNumber, msg::TextInMessageText);
  // Searching with rfind from position 0 can match only at the very start, so this tests that the
  // message begins with the text.
  EXPECT_EQ(MessageText.rfind("Level ", 0), 0u);
}

TEST_F(HandBuiltTokens, ErrorWithoutTextNamesTheValueAndTheRoutine) {
  Routine("Check");
  // A text word of 0 means that the statement gave no message. The standard one is used, with the
  // value and the name of the routine filled in.
  EXPECT_EQ(Run("0 1 0 5 #198 =", 1), Stopped);
  EXPECT_EQ(ErrorNumber, msg::CalculationsHaltedBecauseParameter);
  EXPECT_EQ(MessageParams[1], "5.0000E+00");
  EXPECT_EQ(MessageParams[2], "FUNCTION Check");
  EXPECT_EQ(MessageText,
            " Calculations have been halted because a parameter is out of range.  The value of the parameter is "
            "5.0000E+00 in FUNCTION Check.");
  // This replaces entry 1. A routine with outputs is called a PROCEDURE in the message, one
  // without a FUNCTION.
  Routine("Pump", 2);
  Run("0 1 0 5 #198 =", 1);
  EXPECT_EQ(MessageParams[2], "PROCEDURE Pump");
}

TEST_F(HandBuiltTokens, WarningGoesToTheWarningsWindowAndTheRoutineContinues) {
  Routine("Check");
  warnings_->Lines.clear();
  // Kind 20 makes the statement a warning, where kind 1 stops the run. The words 7 + after the
  // assignment show whether evaluation goes on.
  const Extended r = Run("0 20 " + Str("Pressure XXXF2 too high") + " 1234.5 #198 = 7 +", 1);
  EXPECT_EQ(ErrorNumber, 0);
  // The token leaves the kind 20 as its value and the assignment subtracts it from the target's 0,
  // giving -20. Adding 7 gives -13, which only a run that reached the last words can return.
  EXPECT_EQ(r, 7 - 20);  // the run went on after the warning
  // Asserted first, because front on an empty list is undefined.
  ASSERT_FALSE(warnings_->Lines.empty());
  EXPECT_EQ(warnings_->Lines.front(), "Pressure 1234.50 too high");
  EXPECT_TRUE(MessageText.empty());

  Preferences.SetWarningsEnabled(false);
  warnings_->Lines.clear();
  Run("0 20 " + Str("Hidden") + " 1 #198 =", 1);
  EXPECT_TRUE(warnings_->Lines.empty());
  EXPECT_FALSE(Preferences.WarningsEnabled());
  // SetUp of this fixture does not reset the preferences, so they are switched on again here for
  // the tests that follow.
  Preferences.SetWarningsEnabled(true);
}

TEST_F(HandBuiltTokens, RandomInsideAFunctionStaysWithinItsRange) {
  Routine("Noise");
  for (int i = 0; i < 200; ++i) {
    // The words are the selector 4 and the bounds 2 and 5. Routine number 1 is essential, because
    // in the main program RANDOM is refused. The lower bound may occur, the upper one may not.
    const Extended r = Run("4 2 5 #249", 1);
    ASSERT_EQ(ErrorNumber, 0);
    ASSERT_TRUE(r >= 2 && r < 5) << static_cast<double>(r);
  }
}

TEST_F(HandBuiltTokens, ArrayElementsWithComputedSubscriptsInTheMainProgram) {
  P().V("X[3]").Value = 7;
  P().V("A[1,2]").Value = -4;
  // The name of the array is looked up without regard to case: the text a has to find A[1,2].
  const std::string x = Str("X"), a = Str("a");
  // The last word counts the name together with the subscripts, so 2 means one subscript and the 3
  // in the call for A[1,2] means two. A count of 1 leaves no subscript and is a syntax error.
  EXPECT_EQ(Run("1 " + x + " 3 2 #234"), 7);
  EXPECT_EQ(Run("1 " + x + " 2.6 2 #234"), 7);  // subscripts are rounded
  EXPECT_EQ(Run("1 " + a + " 1 2 3 #234"), -4);
  // In the main program an element that does not exist is an error and is not created. Inside a
  // routine the same token makes a new local.
  EXPECT_EQ(Run("1 " + x + " 9 2 #234"), Stopped);
  EXPECT_EQ(ErrorNumber, msg::NotDefined);
  EXPECT_EQ(MessageParams[1], "X[9]");
  EXPECT_EQ(Run("1 " + x + " 1 #234"), AtOnce);  // no subscript
  EXPECT_EQ(ErrorNumber, msg::SyntaxError);
}

TEST_F(HandBuiltTokens, ArrayElementsInsideARoutineAreCreatedAsLocals) {
  TRoutineRecord& routine = Routine("F");
  auto own = std::make_unique<TLocalVariable>();
  InitLocalVariable(*own, 1, 0, "F");
  routine.FirstLocal = std::move(own);
  // The list that starts at FirstLocal owns the locals. LocalArray holds plain pointers to them
  // and must agree with the list and with LocalCount.
  routine.LocalArray = {routine.FirstLocal.get()};
  routine.LocalCount = 1;

  // F = X[i] + 1 with i = 3 (the target F stands first): X[3] was never assigned.
  TEquationRecord* e = P().Eq("0 1 " + Str("X") + " 3 2 #234 1 + =");
  ClearErrorState();
  // This run both creates the local and fails, because an element without a value may not be read.
  // The new local stays after the error and is what the checks below examine.
  EvaluateEquation(e, 1, MainModule);
  EXPECT_EQ(ErrorNumber, msg::RightHandSideEquations);
  EXPECT_EQ(MessageParams[1], "X[3]");
  TLocalVariable* created = routine.FirstLocal->Next.get();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->UpperName, "X[3]");
  EXPECT_EQ(created->Link, 1);
  // Started at a number that is no target, so that a call which returned true without setting it
  // would be noticed.
  std::int32_t target = -99;
  ASSERT_TRUE(RunTimeTarget(*e, target));
  EXPECT_EQ(target, 1);

  // Once assigned, the same element reads its value and no second local is made.
  created->Value = 2.5L;
  ClearErrorState();
  // The residual is target minus right side: 0 - (2.5 + 1) = -3.5.
  EXPECT_EQ(EvaluateEquation(e, 1, MainModule), -3.5L);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(created->Next, nullptr);
}

TEST_F(HandBuiltTokens, StackUnderflowOfAnyTokenGivesMessage9) {
  struct Case {
    std::int32_t token;
    std::int32_t error;  // what the token reports on an empty stack
  };
  for (std::int32_t token = 198; token <= 250; ++token) {
    // Numbers in the range that are not dispatched or have no handler are passed over, so the loop
    // follows the table and needs no list of its own.
    if (!IsDispatchedToken(token) || GetTokenHandler(token) == nullptr) continue;
    if (token == TokenUserFunction || (token >= 241 && token <= 246)) continue;  // other families
    std::int32_t expected = 9;
    if (token == TokenCondition) expected = 89;    // its own message for a short stack
    if (token == TokenArrayElement) expected = 3;  // no subscript
    if (token == TokenComplex || token == TokenPolarToRect) expected = 262;  // real mode
    TEquationRecord* e = P().Eq("#" + std::to_string(token));
    // A property token looks for its object before it takes its inputs. Without this one the run
    // would end with the message about nested property functions, and the short stack would not be
    // reached.
    if (token >= FirstPropertyToken && token <= LastPropertyToken) {
      auto object = std::make_unique<TPropertyObject>();
      object->Token = token;
      object->InputCount = 2;
      // The list of an equation is made of raw pointers, so release hands the object over. The
      // unique_ptr must not keep it as well.
      e->PropertyObjects = object.release();
    }
    ClearErrorState();
    EvaluateEquation(e, 0, MainModule);
    EXPECT_EQ(ErrorNumber, expected) << "token " << token;
  }
  // A call one word short.
  Run("4 2 #249");
  EXPECT_EQ(ErrorNumber, msg::SyntaxErrorErrorOccur);
  Run("2 1 #250 1 +");
  EXPECT_EQ(ErrorNumber, msg::SyntaxErrorErrorOccur);
}

// ---- Complex mode ---------------------------------------------------------------------------------------------

class ComplexTokens : public HandBuiltTokens {
 protected:
  void SetUp() override {
    // The base has to run first, since P() refers to the problem it creates. The mode needs no
    // resetting, as it is stored in that problem and goes away with it.
    HandBuiltTokens::SetUp();
    P().M().ComplexMode = 1;
  }
};

// 3 + 4i as code words.
constexpr const char* Z34 = "3 4 I * +";

TEST_F(ComplexTokens, ComplexFunctions) {
  struct Case {
    std::string code;
    Extended re, im;
  };
  const std::string z = Z34;
  // The magnitude of 3 + 4i is 5 and its angle is atan(4/3), 53.13 degrees or 0.9273 radians. In
  // the IF rows 1 < 2 takes the first choice, 5 + 6i, and 3 > 2 the third, 8i.
  const Case cases[] = {
      {"1 " + z + " #202", 3, 0},
      {"2 " + z + " #202", 0, 4},
      {"3 " + z + " #202", 5, 0},
      {"5 " + z + " #202", 53.13010235L, 0},
      {"6 " + z + " #202", 0.927295218L, 0},
      {"4 " + z + " #202", 53.13010235L, 0},  // angle in the user's unit: degrees
      {"7 " + z + " #202", 3, -4},
      {"8 90 #202", 0, 1},  // cis of 90 degrees
      {"1 2 90 #203", 0, 2},  // PolarToRect(2, 90 degrees)
      {"100 log10", 2, 0},
      {"4 neg sqrt", 0, 2},
      {z + " abs", 5, 0},
      {"0.5 arcsin", 0.5235987755982988L, 0},
      {"1 I * exp", 0.5403023058681398L, 0.8414709848078965L},
      {"90 sin", 1, 0},
      {"1 2 5 6 I * + 7 8 #204", 5, 6},  // IF keeps both parts of its choice
      {"3 2 5 6 I * + 7 8 I * #204", 0, 8},
      {"3 " + z + " #202 1 I * +", 5, 1},  // a real result is levelled with imaginary part 0
  };
  for (const Case& c : cases) {
    const auto [re, im] = RunComplex(c.code);
    EXPECT_EQ(ErrorNumber, 0) << c.code;
    // The tolerance follows the references: 53.13010235 is given to 8 decimals and lies about 4E-9
    // from the exact angle.
    EXPECT_NEAR(static_cast<double>(re), static_cast<double>(c.re), 1e-8) << c.code;
    EXPECT_NEAR(static_cast<double>(im), static_cast<double>(c.im), 1e-8) << c.code;
  }
}

TEST_F(ComplexTokens, TokensRefusedInComplexMode) {
  struct Case {
    std::string code;
    std::string shown;
    Extended result;
  };
  // All refusals share one error number and differ in the parameter that names the function. The
  // texts are compared exactly, including the double blank in the Bessel message. The result shows
  // whether the handler ended the run at once or the loop stopped after it.
  const Case cases[] = {
      {"3 1 #200", "Bessel functions are  not implemented for complex numbers.", AtOnce},
      {"0.5 arccos", "ARCCOS is not implemented for complex numbers.", Stopped},
      {"1 arctan", "ARCTAN is not implemented for complex numbers.", Stopped},
      {"1 1 2 2 #233", "MIN and MAX are not implemented for complex numbers.", Stopped},
      {"1 2.5 #247", "ROUND not implemented for complex numbers.", AtOnce},
      {"15 2.5 #247", "GAMMA_ not implemented for complex numbers.", AtOnce},
      {"5 7 3 #249", "MOD not implemented for complex numbers.", AtOnce},
      {"2 1 1 1 #250", "CONVERTTEMP not implemented for complex numbers.", AtOnce},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.code), c.result) << c.code;
    EXPECT_EQ(ErrorNumber, msg::NotImplementedComplexNumbers) << c.code;
    EXPECT_EQ(MessageTextOf(msg::NotImplementedComplexNumbers), c.shown);
  }
}

TEST_F(HandBuiltTokens, ComplexFunctionsNeedComplexMode) {
  EXPECT_EQ(Run("3 " + std::string(Z34) + " #202"), AtOnce);
  EXPECT_EQ(ErrorNumber, msg::RealImagMagnitudeAngle);
  // The two tokens report the same error but differ in the help page: #202 names one, #203 leaves
  // it at 0.
  EXPECT_EQ(MessageHelpContext, 207);
  EXPECT_EQ(Run("1 2 90 #203"), AtOnce);
  EXPECT_EQ(ErrorNumber, msg::RealImagMagnitudeAngle);
  EXPECT_EQ(MessageHelpContext, 0);
}

// ---- Property functions --------------------------------------------------------------------------------------

// A substance whose results tell which object answered and with which inputs.
class TTestSubstance final : public TPropertyObject {
 public:
  // The tag is added to most results, so a number tells which object produced it. With tags 1000
  // and 7000 a mix-up in nested calls is visible at a glance.
  explicit TTestSubstance(Extended tag) : tag_(tag) {}
  Extended Temperature(const TPropertyInputs& in) override { return Answer(tag_ + in[0]); }
  // The different weights make the order of the inputs visible: inputs 5 and 2 add 250 to the tag,
  // while 2 and 5 would add 520.
  Extended Enthalpy(const TPropertyInputs& in) override { return Answer(tag_ + 10 * in[0] + 100 * in[1]); }
  Extended Volume(const TPropertyInputs& in) override { return Answer(in[0]); }
  Extended WetBulb(const TPropertyInputs& in) override { return Answer(tag_ + in[2]); }
  Extended SpecHeat(const TPropertyInputs&) override { return Answer(tag_ + 1); }
  Extended Viscosity(const TPropertyInputs&) override { return Answer(tag_ + 2); }
  Extended Cv(const TPropertyInputs&) override { return Answer(tag_ + 9); }
  Extended Fugacity(const TPropertyInputs&) override { return Answer(tag_ + 10); }
  Extended MolarMass() override { return tag_ + 0.5L; }
  Extended IsIdealGas() override { return 1; }
  const char* ClassName() const override { return "TTestSubstance"; }

  // Static, because the objects belong to their equations and a test may want to ask after the
  // run. It holds the state of the latest call that went through Answer.
  static inline bool convertedUnits = false;

 private:
  static Extended Answer(Extended v) {
    // The flag has to be recorded during the call, since the evaluator puts it back afterwards and
    // a test could not see it then.
    convertedUnits = ConvertPropertyUnits;
    return v;
  }
  Extended tag_;
};

class PropertyTokens : public HandBuiltTokens {
 protected:
  // Appends an object to the equation's property-object list.
  template <typename T>
  T* Add(TEquationRecord* e, std::unique_ptr<T> object, std::int32_t token, std::int32_t inputs,
         std::int32_t nameIndex) {
    object->Token = token;
    object->InputCount = inputs;
    object->NameIndex = nameIndex;
    object->CheckOnly = 0;  // as the compiler leaves it after its check call
    // Taken before ownership passes to the list. The pointer stays good only while the equation
    // keeps this object, and a run can replace it.
    T* raw = object.get();
    // Walking a pointer to the link, not to the object, lets an empty list and a filled one be
    // handled alike. Appending at the end matters because objects are matched in list order.
    TPropertyObject** link = &e->PropertyObjects;
    while (*link != nullptr) link = &(*link)->Next;
    *link = object.release();
    return raw;
  }
  TTestSubstance* AddTest(TEquationRecord* e, Extended tag, std::int32_t token, std::int32_t inputs,
                          std::int32_t nameIndex) {
    return Add(e, std::make_unique<TTestSubstance>(tag), token, inputs, nameIndex);
  }
  Extended Eval(TEquationRecord* e) {
    ClearErrorState();
    return EvaluateEquation(e, 0, MainModule);
  }
};

TEST_F(PropertyTokens, NestedCallsUseTheirOwnObjects) {
  const std::int32_t s = StoreStringValue("TESTFLUID");
  const std::string sw = std::to_string(s);
  // Enthalpy(S, T=Temperature(S, h=5), P=2): the objects in the order of the calls in the text.
  TEquationRecord* e = P().Eq("5 " + sw + " #209 2 " + sw + " #211");
  // The outer call comes first in the text, so its object is first in the list, although the inner
  // call is evaluated first. The token number is what leads each call to its own object.
  AddTest(e, 1000, 211, 2, s);
  AddTest(e, 7000, 209, 1, s);
  // Temperature: 7000 + 5; Enthalpy: 1000 + 10 * 7005 + 100 * 2.
  EXPECT_EQ(Eval(e), 1000 + 10 * 7005 + 200);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(TTestSubstance::convertedUnits);
  EXPECT_EQ(Eval(e), 1000 + 10 * 7005 + 200);  // the cursor starts again at each run

  // Two calls one after the other take the objects in list order.
  TEquationRecord* twice = P().Eq("1 " + sw + " #209 2 " + sw + " #209 -");
  AddTest(twice, 100, 209, 1, s);
  AddTest(twice, 300, 209, 1, s);
  // The calls give 100 + 1 and 300 + 2, so the difference is -201. With the objects exchanged it
  // would be 301 - 102 = 199.
  EXPECT_EQ(Eval(twice), 101 - 302);
}

TEST_F(PropertyTokens, SubCodesChooseTheSlot) {
  const std::int32_t s = StoreStringValue("TESTFLUID");
  const std::string sw = std::to_string(s);
  struct Case {
    std::string code;
    // The inputs count only the values of the property call. The sub-code in front and the name
    // index behind them are not included.
    std::int32_t token, inputs;
    Extended value;
  };
  // With tag 500 the last digits name the slot that answered, for example 500 + 9 = 509 for Cv.
  // Sub-codes 1 and 8 of #216 share one slot. Density has none of its own: the volume 4 gives 1/4
  // = 0.25.
  const Case cases[] = {
      {"1 20 100 " + sw + " #216", 216, 2, 501},      // SpecHeat
      {"8 20 100 " + sw + " #216", 216, 2, 501},      // Cp
      {"9 20 100 " + sw + " #216", 216, 2, 509},      // Cv
      {"2 20 100 " + sw + " #216", 216, 2, 502},      // Viscosity
      {"10 20 100 " + sw + " #216", 216, 2, 510},     // Fugacity
      {"1 " + sw + " #217", 217, 0, 500.5L},          // MolarMass
      {"5 " + sw + " #217", 217, 0, 1},               // the ideal-gas test
      {"7 " + sw + " #217", 217, 0, 7},               // no slot: the entry stays
      {"1 2 3 " + sw + " #219", 219, 3, 503},         // WetBulb sees input 3
      {"4 " + sw + " #223", 223, 1, 0.25L},           // Density = 1 / Volume
  };
  for (const Case& c : cases) {
    TEquationRecord* e = P().Eq(c.code);
    AddTest(e, 500, c.token, c.inputs, s);
    EXPECT_EQ(Eval(e), c.value) << c.code;
    EXPECT_EQ(ErrorNumber, 0) << c.code;
  }
}

TEST_F(PropertyTokens, ATokenWithoutAnObjectGivesMessage328) {
  const std::int32_t s = StoreStringValue("TESTFLUID");
  TEquationRecord* e = P().Eq("5 " + std::to_string(s) + " #209 1 +");
  // The list is not empty, but its only object is for token 211 while the code calls 209. The
  // object must not be used just because it is next in the list.
  AddTest(e, 0, 211, 1, s);
  EXPECT_EQ(Eval(e), AtOnce);
  EXPECT_EQ(ErrorNumber, msg::UnableCalculatePropertiesNested);
  EXPECT_EQ(MessageTextOf(msg::UnableCalculatePropertiesNested), "Unable to calculate properties with nested property functions.");
}

TEST_F(PropertyTokens, ASubstanceNamedByAStringVariableIsResolvedAtRunTime) {
  TVariableInfo& fluid = P().V("F$");
  // The text has blanks and small letters on purpose: the name must be cleaned before it is looked
  // up in the substance table.
  fluid.Value = StoreStringValue("  air ");
  TEquationRecord* e = P().Eq("25 100 F$ #214");
  // The placeholder carries the token and the inputs but no substance, and its name index is 0.
  // The first run puts the real object in its place, so this pointer is of no use after that run.
  TPropertyObject* placeholder = Add(e, std::make_unique<TPropertyObject>(), 214, 2, 0);
  // The kinds tell the resolved object what each input is: 25 is taken as the temperature and 100
  // as the pressure, which the expected volume confirms.
  placeholder->InputKinds = {1, 2, 0};
  const Extended v = Eval(e);
  EXPECT_EQ(ErrorNumber, 0);
  ASSERT_NE(e->PropertyObjects, nullptr);
  EXPECT_STREQ(e->PropertyObjects->ClassName(), "TAir");
  // The object remembers the index of the name it was made for. Comparing it with the variable's
  // present value shows whether the object still fits.
  EXPECT_EQ(e->PropertyObjects->NameIndex, static_cast<std::int32_t>(fluid.Value));
  EXPECT_NEAR(static_cast<double>(v), 0.287 * 298.15 / 100, 1e-3);
  TPropertyObject* resolved = e->PropertyObjects;
  Eval(e);
  // Comparing the pointers shows that the very same object is still there, not an equal one made
  // anew.
  EXPECT_EQ(e->PropertyObjects, resolved);  // the same text is not resolved again

  // A new index in the variable makes the old object out of date, so the name is resolved again.
  // It fails here, and Air must not go on answering for the unknown name.
  fluid.Value = StoreStringValue("Unobtainium");
  EXPECT_EQ(Eval(e), Stopped);
  EXPECT_EQ(ErrorNumber, msg::NotRecognizedSubstanceName);
  EXPECT_EQ(MessageParams[1], "UNOBTAINIUM");
}

}  // namespace
}  // namespace qor
