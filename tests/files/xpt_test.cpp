#include "files/xpt.h"

#include <random>

#include "core/diagram_records.h"
#include "core/number_text.h"
#include "core/plot_records.h"
#include "files_fixture.h"

using namespace std::string_literals;
namespace qor {
namespace {

using Xpt = FilesTest;

TEST(ExponentFieldTest, FieldsOfWidth14And20) {
  EXPECT_EQ(ExponentField(1500, 14), " 1.50000E+0003");
  EXPECT_EQ(ExponentField(1500, 20), " 1.50000000000E+0003");
  EXPECT_EQ(ExponentField(-0.00125L, 20), "-1.25000000000E-0003");
  EXPECT_EQ(ExponentField(0, 14), " 0.00000E+0000");
  EXPECT_EQ(ExponentField(NoValue, 20), " 9.99000000000E+3998");
}

TEST_F(Xpt, RoundTripOfVariablesTablesAndSettings) {
  SetText("x = 2*y\r\ny = 3");
  const std::int32_t x = Add("x"), y = Add("y"), unused = Add("unused");
  Var(x).UnknownNo = 1;
  Var(y).UnknownNo = 2;
  Var(x).Lower = 0;
  Var(x).Upper = 12.5L;
  Var(y).Lower = -1E+99L;
  Var(y).Units = "kPa";
  Var(y).Format = {StyleFixed, 4};
  Var(y).Value = 3;
  (void)unused;
  UnitSettings.PressureUnit = 2;
  StopCriteria = TStopCriteria{1E-8L, 1E-10L, 500, 60};
  MinMaxSettings.ObjectiveVar = static_cast<std::int16_t>(y);
  ParametricColumnVars[0] = static_cast<std::int16_t>(y);
  TTableForm* par = NewTable(TableParametric, 2, 1);
  par->FirstColumn->Values[1] = 3;
  par->FirstColumn->Status[1] = 1;
  TTableForm* look = NewTable(TableLookup, 1, 1);
  look->FirstColumn->Header = "T\r[C]";
  look->FirstColumn->Values[1] = 25;
  EquationsChecked = true;  // the unused variable is left out and the columns are renumbered
  ASSERT_TRUE(SaveProblemFile(Path("p.xpt"), false, false, false));
  const std::string text = ReadAll(Path("p.xpt"));
  EXPECT_EQ(text.substr(0, 6), "-304\r\n");
  EXPECT_NE(text.find("\r\n2 1\r\n2\r\n1  3.00000000000E+0000\r\n"), std::string::npos);  // y is the 2nd stored
  EXPECT_NE(text.find("T[C]\r\n"), std::string::npos);
  EquationsChecked = false;

  ASSERT_FALSE(OpenProblemFile(false, Path("p.xpt")));  // imported, not opened
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(Text(), "x = 2*y\r\ny = 3");
  ASSERT_EQ(MainModule->VariableCount, 2);
  EXPECT_EQ(Var(1).Lower, 0);
  EXPECT_EQ(Var(1).Upper, 12.5L);
  EXPECT_EQ(Var(2).Lower, -1E+99L);  // as written: files of the older form give -Infinity for it
  EXPECT_EQ(Var(2).Upper, Infinity);
  EXPECT_EQ(Var(2).Units, "kPa");
  EXPECT_EQ(Var(2).Format.Digits, 4);
  EXPECT_EQ(UnitSettings.PressureUnit, 2);  // as written
  EXPECT_EQ(StopCriteria.MaxIterations, 500);
  EXPECT_EQ(MinMaxSettings.ObjectiveVar, 2);
  ASSERT_NE(TableForm(TableParametric), nullptr);
  EXPECT_EQ(TableForm(TableParametric)->FirstColumn->VarNo, 2);
  EXPECT_EQ(TableForm(TableParametric)->FirstColumn->Values[1], 3);
  EXPECT_EQ(TableForm(TableParametric)->FirstColumn->Status[1], 1);
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Header, "T\r[C]");
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Values[1], 25);
}

TEST_F(Xpt, UnixLineEndsLongLinesAndBadCounts) {
  std::string file = "-303\n0\n0\n2\n0\n0\n1\n1E-6\n1E-9\n250\n3600\n0\n0\n400\n1E-4\n0\n";
  for (int i = 0; i < 10; ++i) file += "0\n";
  file += "2\n2\n" + std::string(300, 'a') + "\nb = 1\0\n"s;
  file += "1\nb\n1\n1\n-1E+99\n1E+99\nm\n1\n3\n0 0\n0 0\n";
  WriteAll(Path("u.xpt"), file);
  ASSERT_TRUE(ImportXpt(Path("u.xpt"), false)) << ErrorNumber;
  EXPECT_EQ(Text(), std::string(300, 'a') + "\r\nb = 1");  // lines are taken whole
  EXPECT_EQ(UnitSettings.TemperatureUnit, 1);  // a code that is none of the field's gives 1
  EXPECT_EQ(Var(1).Lower, -Infinity);
  EXPECT_EQ(Var(1).Upper, Infinity);

  // A variable count beyond the limit, and a file that ends early.
  std::string many = file;
  many.replace(many.find("\n1\nb\n"), 5, "\n20000\nb\n");
  WriteAll(Path("many.xpt"), many);
  headless_->boxes.clear();
  EXPECT_FALSE(ImportXpt(Path("many.xpt"), false));
  EXPECT_EQ(ErrorNumber, MsgTooManyVariables);
  EXPECT_EQ(headless_->boxes.size(), 1u);
  WriteAll(Path("short.xpt"), file.substr(0, file.size() - 8));
  EXPECT_FALSE(ImportXpt(Path("short.xpt"), false));
  EXPECT_EQ(ErrorNumber, MsgReadError);
}

// Export and import give the Equations text back as it was, however often they are repeated: the
// zero character that closes the written text is no line of its own.
TEST_F(Xpt, RepeatedRoundTripsKeepTheEquationsText) {
  for (const std::string& equations : {"x = 2\r\ny = x + 1"s, "x = 2\r\n\r\ny = x + 1\r\n"s, ""s}) {
    SetText(equations);
    for (int trip = 1; trip <= 3; ++trip) {
      ASSERT_TRUE(SaveProblemFile(Path("trip.xpt"), false, false, false));
      ASSERT_TRUE(ImportXpt(Path("trip.xpt"), false)) << ErrorNumber;
      EXPECT_EQ(Text(), equations) << "trip " << trip;
    }
  }
}

// A file cut anywhere, even inside its last table number (where "400" cut to "4" still reads as a
// number), is refused (368, or 153 inside the cells); cutting only the last line feed leaves a whole file (a lone CR is a line end).
TEST_F(Xpt, CutFilesAreRefused) {
  neighbours_->Editor.SetText("y = 3\r\n");
  const std::int32_t y = AppendVariable(*MainModule, "y");
  ParametricColumnVars[0] = static_cast<std::int16_t>(y);
  NewTable(TableParametric, 1, 1)->FirstColumn->Values[1] = 400;
  NewTable(TableLookup, 1, 1)->FirstColumn->Values[1] = 400;
  ASSERT_TRUE(SaveProblemFile(Path("whole.xpt"), false, false, false));
  const std::string whole = ReadAll(Path("whole.xpt"));
  ASSERT_EQ(whole.substr(whole.size() - 2), "\r\n");
  ASSERT_TRUE(ImportXpt(Path("whole.xpt"), false)) << ErrorNumber;
  for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
    WriteAll(Path("cut.xpt"), whole.substr(0, cut));
    EXPECT_FALSE(ImportXpt(Path("cut.xpt"), false)) << cut << ": " << whole.substr(0, cut);
    EXPECT_TRUE(ErrorNumber == MsgReadError || ErrorNumber == 153) << cut << " " << ErrorNumber;
  }
  WriteAll(Path("cr.xpt"), whole.substr(0, whole.size() - 1));
  ASSERT_TRUE(ImportXpt(Path("cr.xpt"), false)) << ErrorNumber;
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Values[1], 400);
}


// Every real keeps every digit it holds: what is written reads back as the same value, whatever its
// size, and values of few digits keep the width-20 field they always had.
TEST(XptRealTest, EveryValueReadsBackAsItself) {
  EXPECT_EQ(XptReal(1500), ExponentField(1500, 20));
  EXPECT_EQ(XptReal(-0.00125L), ExponentField(-0.00125L, 20));
  EXPECT_EQ(XptReal(0), " 0.00000000000E+0000");
  const Extended degree = 3.14159265358979323846264338327950288L / 180.0L;
  std::vector<Extended> values = {degree, 1.0L / 3, 0.1L, -2.0L / 3, NoValue, Infinity, -Infinity,
                                  std::numeric_limits<Extended>::min(), std::numeric_limits<Extended>::denorm_min(),
                                  std::numeric_limits<Extended>::max() / 2, -1E-300L, 1E+4000L};
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-4900, 4900);
  for (int i = 0; i < 2000; ++i) {
    const Extended v = static_cast<Extended>(mantissa(random)) * (1.0L + static_cast<Extended>(mantissa(random)) * 1E-17L);
    values.push_back((i % 2 == 0 ? v : -v) * std::pow(10.0L, static_cast<Extended>(exponent(random))));
  }
  for (const Extended v : values) {
    const std::string text = XptReal(v);
    bool ok = false;
    const Extended back = ParseReal(text, ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_TRUE(back == v || (back == Infinity && v == Infinity) || (back == -Infinity && v == -Infinity)) << text;
  }
}

// A problem given a value of its own in every field the export writes (units and energy unit, complex
// mode, stop criteria, Min/Max, integration settings, default variable information, the unit-check list,
// variables with their display codes and suppliers, a Parametric table with a string column and a
// Lookup table with headers, formats and texts, both titled) reads back as the same problem: each field
// is the one written, and a second export gives the same file byte for byte.
TEST_F(Xpt, ARoundTripGivesTheSameProblem) {
  SetText("x = 2*y\r\ny = 3\r\ns$ = 'beta gamma'\r\nz = x");
  const std::int32_t x = Add("x"), y = Add("y"), z = Add("z"), s = Add("s$");
  Var(x).Value = 0.1L;
  Var(x).Guess = 1.0L / 3;
  Var(x).Lower = -5.5L;
  Var(x).Upper = 1E+300L;
  Var(x).Units = "m";
  Var(x).Format = {StyleFixed, 4};
  Var(x).DisplayFormatCode = 1213;
  Var(x).GuessVar = static_cast<std::int16_t>(z);
  Var(y).Value = 3.14159265358979323846L;
  Var(y).DisplayFormatCode = 0;
  Var(y).Format = {StyleExponential, 6};
  Var(z).UpperVar = static_cast<std::int16_t>(y);
  Var(s).Value = 1;  // a string variable's text comes again when it is solved, as from a problem file
  UnitSettings = TUnitSettings{0, 1, 1, 3, 0, 0};
  StopCriteria = TStopCriteria{1.0L / 3, 1E-11L / 7, 123, 77};
  MinMaxSettings.Maximize = true;
  MinMaxSettings.ObjectiveVar = static_cast<std::int16_t>(x);
  MinMaxSettings.MaxFunctionCalls = 321;
  MinMaxSettings.Tolerance = 1.0L / 7;
  MinMaxSettings.IndependentCount = 1;
  MinMaxSettings.IndependentVars[1] = static_cast<std::int16_t>(y);
  MinMaxSettings.Method = 1;
  IntegrationSettings = TIntegrationSettings{7, 1.0L / 3, 0.03L, 0.002L, 2E-5L, 0.01L, 0};
  DefaultVarInfo[20] = TDefaultVarInfo{300.15L, 0, Infinity, StyleFixed, 2, "K"};
  Preferences.SetComplexMode(true);
  MainModule->ComplexMode = 1;
  ImaginaryUnit = "j";
  NoUnitCheckLines = {2};
  ParametricColumnVars[0] = static_cast<std::int16_t>(y);
  ParametricColumnVars[1] = static_cast<std::int16_t>(s);
  TTableForm* par = NewTable(TableParametric, 2, 2);
  par->TableTitle = "Runs A";
  par->Tabs[0] = "Runs A";
  par->MultipleTableRefresh();
  TTableColumn* pc = par->FirstColumn;
  pc->Values[1] = 1.0L / 3;
  pc->Status[1] = 1;
  pc->Values[2] = 2.5L;
  pc->Next->Values[1] = static_cast<Extended>(StoreStringValue("beta gamma"));
  pc->Next->Status[1] = 1;
  TTableForm* look = NewTable(TableLookup, 2, 3);
  look->TableTitle = "Steam";
  look->Tabs[0] = "Steam";
  look->MultipleTableRefresh();
  TTableColumn* c1 = look->FirstColumn;
  TTableColumn* c2 = c1->Next.get();
  TTableColumn* c3 = c2->Next.get();
  c1->Header = "T\r[C]";
  c1->Style = StyleFixed;
  c1->Digits = 2;
  c1->Values[1] = 25.000000000000000001L;
  c2->Header = "x[1]";  // a name with brackets and no units
  c2->Style = StyleExponential;
  c2->Digits = 9;
  c2->Values[2] = -1E-300L;
  c3->Header = "Name\r[-]";
  c3->Style = StyleString;
  c3->IsString = 1;
  c3->Values[1] = static_cast<Extended>(StoreStringValue("beta gamma"));
  c3->Values[2] = static_cast<Extended>(StoreStringValue("it's"));

  const TUnitSettings units = UnitSettings;
  const TStopCriteria stop = StopCriteria;
  const TIntegrationSettings integration = IntegrationSettings;
  const TDefaultVarInfoBlock defaults = DefaultVarInfo;
  ASSERT_TRUE(SaveProblemFile(Path("all.xpt"), false, false, false));
  const std::string first = ReadAll(Path("all.xpt"));
  EXPECT_NE(first.find("\r\n3\r\n0\r\n"), std::string::npos);  // MPa and degrees as held
  EXPECT_NE(first.find("\r\nEnergyUnit 0\r\n"), std::string::npos);
  EXPECT_NE(first.find("1 'beta gamma'\r\n"), std::string::npos);
  EXPECT_NE(first.find("0 'it''s'\r\n"), std::string::npos);
  EXPECT_EQ(first.substr(first.size() - 5), "End\r\n");

  Preferences.SetComplexMode(false);
  MainModule->ComplexMode = 0;
  ImaginaryUnit = "i";
  NoUnitCheckLines.clear();
  IntegrationSettings = TIntegrationSettings{};
  DefaultVarInfo = InitialDefaultVarInfo();
  StringValues.clear();
  ASSERT_TRUE(ImportXpt(Path("all.xpt"), false)) << ErrorNumber << " " << MessageText;
  EXPECT_EQ(UnitSettings, units);
  EXPECT_EQ(UnitSettings.AngleFactor, 3.14159265358979323846264338327950288L / 180.0L);
  EXPECT_EQ(StopCriteria, stop);
  EXPECT_EQ(IntegrationSettings, integration);
  EXPECT_EQ(DefaultVarInfo, defaults);
  EXPECT_TRUE(Preferences.ComplexMode());
  EXPECT_EQ(MainModule->ComplexMode, 1);
  EXPECT_EQ(ImaginaryUnit, "j");
  EXPECT_EQ(NoUnitCheckLines, std::vector<std::int32_t>{2});
  EXPECT_TRUE(MinMaxSettings.Maximize);
  EXPECT_EQ(MinMaxSettings.ObjectiveVar, x);
  EXPECT_EQ(MinMaxSettings.MaxFunctionCalls, 321);
  EXPECT_EQ(MinMaxSettings.Tolerance, 1.0L / 7);
  EXPECT_EQ(MinMaxSettings.IndependentVars[1], y);
  EXPECT_EQ(MinMaxSettings.Method, 1);
  ASSERT_EQ(MainModule->VariableCount, 4);
  EXPECT_EQ(Var(x).Value, 0.1L);
  EXPECT_EQ(Var(x).Guess, 1.0L / 3);
  EXPECT_EQ(Var(x).Upper, 1E+300L);
  EXPECT_EQ(Var(x).DisplayFormatCode, 1213);
  EXPECT_EQ(Var(x).GuessVar, z);
  EXPECT_EQ(Var(y).Value, 3.14159265358979323846L);
  EXPECT_EQ(Var(y).DisplayFormatCode, 0);
  EXPECT_EQ(Var(y).Format.Style, StyleExponential);
  EXPECT_EQ(Var(z).UpperVar, y);
  EXPECT_EQ(Var(s).IsString, 1);
  TTableForm* p = TableForm(TableParametric);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->TableTitle, "Runs A");
  EXPECT_EQ(p->FirstColumn->Values[1], 1.0L / 3);
  EXPECT_EQ(GetStringValue(static_cast<long>(p->FirstColumn->Next->Values[1])), "beta gamma");
  EXPECT_EQ(p->FirstColumn->Next->Values[2], NoValue);
  TTableForm* l = TableForm(TableLookup);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->TableTitle, "Steam");
  EXPECT_EQ(l->FirstColumn->Header, "T\r[C]");
  EXPECT_EQ(l->FirstColumn->Values[1], 25.000000000000000001L);
  EXPECT_EQ(l->FirstColumn->Next->Header, "x[1]");
  EXPECT_EQ(l->FirstColumn->Next->Style, StyleExponential);
  EXPECT_EQ(l->FirstColumn->Next->Digits, 9);
  const TTableColumn* text = l->FirstColumn->Next->Next.get();
  EXPECT_EQ(text->Style, StyleString);
  EXPECT_EQ(GetStringValue(static_cast<long>(text->Values[1])), "beta gamma");
  EXPECT_EQ(GetStringValue(static_cast<long>(text->Values[2])), "it's");

  ASSERT_TRUE(SaveProblemFile(Path("again.xpt"), false, false, false));
  EXPECT_EQ(ReadAll(Path("again.xpt")), first);
}

// The angle factor follows from the angle unit, with every digit of pi/180, also for a file of the
// older form whose factor line holds 12 digits; an energy unit the older form does not carry is kJ.
TEST_F(Xpt, TheAngleFactorComesFromTheAngleUnit) {
  const std::string older = "-303\r\n0\r\n0\r\n0\r\n3\r\n0\r\n 1.74532925199E-0002\r\n 1.00000000000E-0006\r\n"
                            " 1.00000000000E-0009\r\n250\r\n3600\r\n0\r\n0\r\n400\r\n 1.00000000000E-0004\r\n0\r\n"
                            "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n2\r\n1\r\ns = sin(30)\0\r\n0\r\n0 0\r\n0 0\r\n"s;
  WriteAll(Path("old.xpt"), older);
  UnitSettings.EnergyUnit = 0;
  ASSERT_TRUE(ImportXpt(Path("old.xpt"), false)) << ErrorNumber;
  EXPECT_EQ(UnitSettings.AngleFactor, 3.14159265358979323846264338327950288L / 180.0L);
  EXPECT_EQ(UnitSettings.PressureUnit, 3);
  EXPECT_EQ(UnitSettings.EnergyUnit, 1);
  EXPECT_EQ(Text(), "s = sin(30)");
  UnitSettings.AngleUnit = 1;
  UnitSettings.AngleFactor = 1;
  ASSERT_TRUE(SaveProblemFile(Path("rad.xpt"), false, false, false));
  UnitSettings = TUnitSettings{};
  ASSERT_TRUE(ImportXpt(Path("rad.xpt"), false)) << ErrorNumber;
  EXPECT_EQ(UnitSettings.AngleUnit, 1);
  EXPECT_EQ(UnitSettings.AngleFactor, 1.0L);
}

// What the form cannot carry is named when the file is written: plots, the Diagram window, tables other
// than the shown one, a table's description, uncertainty settings, module variables' information. A
// problem the file carries whole is written without a word.
TEST_F(Xpt, WhatTheFormCannotCarryIsNamed) {
  SetText("x = 1");
  Add("x");
  headless_->boxes.clear();
  ASSERT_TRUE(SaveProblemFile(Path("whole.xpt"), false, false, false));
  EXPECT_TRUE(headless_->boxes.empty()) << (headless_->boxes.empty() ? "" : headless_->boxes[0].text);
  for (const std::string& left : XptUncarried()) ADD_FAILURE() << left;

  CreatePlotRecord();
  DiagramModel().TextItems.emplace_back();
  NewTable(TableLookup, 1, 1);
  NewTable(TableLookup, 1, 1);
  TTableForm* look = TableForm(TableLookup);
  look->Record(look->CurrentTable)->Description = "read me";
  Var(1).Uncertainty = 0.5L;
  ASSERT_TRUE(SaveProblemFile(Path("part.xpt"), false, false, false));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  const std::string said = headless_->boxes[0].text;
  for (const char* what : {"the plots", "the Diagram window", "the Lookup tables other than the one shown",
                           "the description of the Lookup table", "the uncertainty settings", "part.xpt",
                           "Save the problem as a .QOR file"})
    EXPECT_NE(said.find(what), std::string::npos) << what << " in: " << said;
  EXPECT_TRUE(fs::exists(Path("part.xpt")));
  // the autosave copy is written without a word
  headless_->boxes.clear();
  ASSERT_TRUE(SaveProblemFile(Path("~part.xpt"), false, false, true));
  EXPECT_TRUE(headless_->boxes.empty());
  PlotList.clear();
  ClearDiagram();

  // a table without runs is written as none (its column lines would be read as what follows), and said so
  ResetProblem();
  SetText("x = 1");
  NewTable(TableLookup, 0, 2);
  headless_->boxes.clear();
  ASSERT_TRUE(SaveProblemFile(Path("empty.xpt"), false, false, false));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("the Lookup table, which has no runs or columns"), std::string::npos);
  EXPECT_TRUE(ImportXpt(Path("empty.xpt"), false)) << ErrorNumber;
}

// The settings lines are checked as the rest of the file is: a line that is none of them, a value out
// of its range, a setting given twice, a file that ends before "End" or holds more after it is refused
// with its line named, and the problem stays as it was.
TEST_F(Xpt, DamagedSettingsLinesAreRefused) {
  SetText("x = 1");
  Add("x");
  ASSERT_TRUE(SaveProblemFile(Path("good.xpt"), false, false, false));
  const std::string good = ReadAll(Path("good.xpt"));
  const std::size_t at = good.find("Version ");
  ASSERT_NE(at, std::string::npos);
  const std::string body = good.substr(0, at);
  const struct {
    const char* Settings;
    const char* Said;
  } cases[] = {
      {"Version 6.546\r\nColour 5\r\nEnd\r\n", "line"},
      {"Version 6.546\r\nEnergyUnit 2\r\nEnd\r\n", "201"},
      {"Version 6.546\r\nEnergyUnit 0\r\nEnergyUnit 1\r\nEnd\r\n", "106"},
      {"Version 6.546\r\nComplexMode k\r\nEnd\r\n", "106"},
      {"Version 6.546\r\nDecimalSeparator ;\r\nEnd\r\n", "106"},
      {"Version 6.546\r\nVariable 9 1 0 0 0\r\nEnd\r\n", "201"},
      {"Version 6.546\r\nDefault AB 1 0 1 3 3\r\nEnd\r\n", "106"},
      {"Version 6.546\r\nEnergyUnit 0\r\n", "100"},
      {"Version 6.546\r\nEnd\r\nx = 2\r\n", "106"},
  };
  for (const auto& c : cases) {
    WriteAll(Path("bad.xpt"), body + c.Settings);
    SetText("kept = 1");
    headless_->boxes.clear();
    EXPECT_FALSE(ImportXpt(Path("bad.xpt"), false)) << c.Settings;
    EXPECT_EQ(ErrorNumber, MsgReadError) << c.Settings;
    ASSERT_EQ(headless_->boxes.size(), 1u) << c.Settings;
    EXPECT_NE(headless_->boxes[0].text.find(c.Said), std::string::npos) << headless_->boxes[0].text;
    EXPECT_NE(headless_->boxes[0].text.find("bad.xpt, line "), std::string::npos) << headless_->boxes[0].text;
    EXPECT_EQ(Text(), "kept = 1") << c.Settings;
  }
  // a file of a newer version is read after the question of a problem file (561), or not at all
  std::string newer = good;
  newer.replace(at, 13, "Version 9.999");
  WriteAll(Path("newer.xpt"), newer);
  headless_->boxes.clear();
  headless_->scriptedAnswers = {MrCancel};
  EXPECT_FALSE(ImportXpt(Path("newer.xpt"), false));
  EXPECT_EQ(ErrorNumber, MsgNewerVersion);
  EXPECT_EQ(Text(), "kept = 1");
  headless_->scriptedAnswers = {MrOK};
  EXPECT_TRUE(ImportXpt(Path("newer.xpt"), false));
  EXPECT_EQ(Text(), "x = 1");
  ASSERT_FALSE(headless_->boxes.empty());
  EXPECT_NE(headless_->boxes[0].text.find("9.999"), std::string::npos);
}

// A file written with the decimal comma reads back with the point in use: its equations and the names of
// its array elements are converted, as those of a problem file are.
TEST_F(Xpt, AFileOfTheOtherDecimalSeparatorIsConverted) {
  DecimalSeparator = ',';
  StatementSeparator = ':';
  ArgumentSeparator = ';';
  SetText("x = 1,5 + max(2; 3)\r\nA[1;2] = x");
  Add("x");
  Add("A[1;2]");
  ASSERT_TRUE(SaveProblemFile(Path("comma.xpt"), false, false, false));
  DecimalSeparator = '.';
  StatementSeparator = ';';
  ArgumentSeparator = ',';
  ASSERT_TRUE(ImportXpt(Path("comma.xpt"), false)) << ErrorNumber;
  EXPECT_EQ(Text(), "x = 1.5 + max(2, 3)\r\nA[1,2] = x");
  EXPECT_EQ(Var(2).Name, "A[1,2]");
}

// Merging an export file puts its Equations text at the caret (replacing a selection) and nothing else:
// the variables, tables, units and unit-check list of the problem stay as they were.
TEST_F(Xpt, MergeInsertsOnlyTheEquationsAtTheCaret) {
  SetText("b = 2\r\n");
  Add("b");
  UnitSettings.PressureUnit = 3;
  ASSERT_TRUE(SaveProblemFile(Path("other.xpt"), false, false, false));

  ResetProblem();
  SetText("a = 1\r\nc = 3\r\n");
  Add("a");
  Add("c");
  Var(1).Guess = 7;
  NewTable(TableLookup, 1, 1)->FirstColumn->Values[1] = 42;
  UnitSettings.PressureUnit = 1;
  NoUnitCheckLines = {2};
  neighbours_->Editor.SetSelection(7, 0);
  ASSERT_TRUE(ImportXpt(Path("other.xpt"), true)) << ErrorNumber;
  EXPECT_EQ(Text(), "a = 1\r\nb = 2\r\nc = 3\r\n");
  ASSERT_EQ(MainModule->VariableCount, 2);
  EXPECT_EQ(Var(1).Name, "a");
  EXPECT_EQ(Var(1).Guess, 7);
  EXPECT_EQ(UnitSettings.PressureUnit, 1);
  EXPECT_EQ(NoUnitCheckLines, std::vector<std::int32_t>{2});
  ASSERT_NE(TableForm(TableLookup), nullptr);
  EXPECT_EQ(TableForm(TableLookup)->FirstColumn->Values[1], 42);
  EXPECT_FALSE(ProblemUnchanged);

  // a problem file merged the same way keeps the problem's unit-check list, not the file's
  SetText("q = 1\r\n");
  MainModule->Defined = 1;
  auto e = std::make_unique<TEquationRecord>();
  e->Line = 1;
  e->CheckUnits = 0;
  MainModule->FirstEquation = std::move(e);
  NoUnitCheckLines.clear();
  ASSERT_TRUE(SaveProblemFile(Path("other.qor"), false, false, false));
  ASSERT_NE(ReadAll(Path("other.qor")).find("{$NC$ 1 }"), std::string::npos);
  MainModule->FirstEquation.reset();
  SetText("a = 1\r\n");
  NoUnitCheckLines = {3};
  neighbours_->Editor.SetSelection(0, 0);
  ASSERT_TRUE(OpenProblemFile(true, Path("other.qor")));
  EXPECT_EQ(Text(), "q = 1\r\na = 1\r\n");
  EXPECT_EQ(NoUnitCheckLines, std::vector<std::int32_t>{3});
}

}  // namespace
}  // namespace qor
