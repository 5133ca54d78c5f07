#include "files/xpt.h"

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
  EXPECT_EQ(text.substr(0, 6), "-303\r\n");
  EXPECT_NE(text.find("\r\n2 1\r\n2\r\n1  3.00000000000E+0000\r\n"), std::string::npos);  // y is the 2nd stored
  EXPECT_NE(text.find("T[C]\r\n"), std::string::npos);
  EquationsChecked = false;

  ASSERT_FALSE(OpenProblemFile(false, Path("p.xpt")));  // imported, not opened
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(Text(), "x = 2*y\r\ny = 3");
  ASSERT_EQ(MainModule->VariableCount, 2);
  EXPECT_EQ(Var(1).Lower, 0);
  EXPECT_EQ(Var(1).Upper, 12.5L);
  EXPECT_EQ(Var(2).Lower, -Infinity);
  EXPECT_EQ(Var(2).Upper, Infinity);
  EXPECT_EQ(Var(2).Units, "kPa");
  EXPECT_EQ(Var(2).Format.Digits, 4);
  EXPECT_EQ(UnitSettings.PressureUnit, 1);  // every unit line other than 0 gives 1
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
  EXPECT_EQ(Text(), std::string(255, 'a') + "\r\nb = 1");
  EXPECT_EQ(UnitSettings.TemperatureUnit, 1);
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

}  // namespace
}  // namespace qor
