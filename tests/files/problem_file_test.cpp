#include "files/problem_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "core/message_ids.h"
#include "files/table_block.h"
#include "files_fixture.h"

namespace qor {
namespace {

using Rich = FilesTest;

// Section sizes of a problem without variables, tables, plots or modules, in file order.
TEST_F(FilesTest, EmptyProblemHasTheSectionLayout) {
  SetText("abc");
  ASSERT_TRUE(SaveProblemFile(Path("empty.qor"), false, false, false));
  const std::string bytes = ReadAll(Path("empty.qor"));
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(0, 7), std::string("\x06X6.546", 7));
  EXPECT_EQ(bytes.substr(7, 9), std::string(9, '\0'));
  EXPECT_EQ(bytes.substr(16, 8), std::string("\x04\0\0\0abc\0", 8));
  // The diagram of an empty problem: no picture, four records (Calculate, Save, Load and Help with their
  // captions, the Help caption followed by byte 1 and an empty help file).
  const std::size_t diagram = 4 + 2 + (75 + 10) + (75 + 5) + (75 + 5) + (75 + 6);
  const std::size_t sizes[] = {16, 4 + 4, 32, 28, 1664, 2, 4, 4, 4, 4, 4, 2, 43, 2 + 19 * 9 + 2, diagram, 5, 2, 2, 619, 4, 4};
  std::size_t total = 0;
  for (const std::size_t s : sizes) total += s;
  EXPECT_EQ(bytes.size(), total);
  // The window-position section of a problem whose windows were never made.
  const std::size_t windows = 16 + 8 + 32 + 28 + 1664 + 2 + 20 + 2 + 43;
  EXPECT_EQ(bytes.substr(windows, 2), std::string("\x09\0", 2));
  EXPECT_EQ(bytes.substr(windows + 2, 8), std::string("\x14\0\x14\0\x28\0\x28\0", 8));
  // The uncertainty section: marker, 607-byte image, count 0 and the closing 0.
  const std::size_t uncertainty = bytes.size() - 8 - 619;
  EXPECT_EQ(bytes.substr(uncertainty, 4), std::string("\x1e\0\0\0", 4));
  EXPECT_EQ(bytes.substr(bytes.size() - 16, 8), std::string(8, '\0'));
}

TEST_F(FilesTest, HeaderCarriesComplexModeCommaAndLandscape) {
  Preferences.SetComplexMode(true);
  DecimalSeparator = ',';
  PrinterLandscape = true;
  ASSERT_TRUE(SaveProblemFile(Path("c.qor"), false, false, false));
  EXPECT_EQ(ReadAll(Path("c.qor")).substr(0, 9), std::string("\x08" "C6.546,L", 9));
  PrinterLandscape = false;
  ASSERT_TRUE(OpenProblemFile(false, Path("c.qor")));
  EXPECT_TRUE(Preferences.ComplexMode());
  EXPECT_TRUE(PrinterLandscape);
  EXPECT_EQ(FileDecimalSeparator, ',');
  PrinterLandscape = false;
}

TEST_F(FilesTest, UnitCheckDirectiveTravelsWithTheText) {
  SetText("x = 1\r\ny = 2");
  MainModule->Defined = 1;
  auto e = std::make_unique<TEquationRecord>();
  e->Line = 2;
  e->CheckUnits = 0;
  MainModule->FirstEquation = std::move(e);
  ASSERT_TRUE(SaveProblemFile(Path("nc.qor"), false, false, false));
  EXPECT_NE(ReadAll(Path("nc.qor")).find("y = 2{$NC$ 2 }"), std::string::npos);
  EXPECT_EQ(Text(), "x = 1\r\ny = 2");
  ASSERT_TRUE(OpenProblemFile(false, Path("nc.qor")));
  EXPECT_EQ(Text(), "x = 1\r\ny = 2");
  EXPECT_EQ(NoUnitCheckLines, std::vector<std::int32_t>{2});
}

TEST_F(FilesTest, ExtensionChoosesTheForm) {
  SetText("x = 1");
  ASSERT_TRUE(SaveProblemFile(Path("lib.LIB"), false, false, false));  // no modules: plain text
  // the mark, then the text: no zero byte after it (a text file stays a text file)
  EXPECT_EQ(ReadAll(Path("lib.LIB")), "{$DS.}x = 1");
  ASSERT_TRUE(SaveProblemFile(Path("p.txt"), false, false, false));
  EXPECT_EQ(ReadAll(Path("p.txt")).substr(0, 6), "{$DS.}");
  ASSERT_TRUE(SaveProblemFile(Path("p.QorX"), false, false, false));
  EXPECT_EQ(ReadAll(Path("p.QorX"))[1], 'X');
  SetText("");
  ASSERT_TRUE(OpenProblemFile(false, Path("p.txt")));
  EXPECT_EQ(Text(), "x = 1");
  // A plain text file without the directive is read as written with the decimal point.
  WriteAll(Path("raw.eqn"), "a = 1.5\r\n");
  DecimalSeparator = ',';
  StatementSeparator = ':';
  ASSERT_TRUE(OpenProblemFile(false, Path("raw.eqn")));
  EXPECT_EQ(Text(), "a = 1,5\r\n");
}

TEST_F(FilesTest, LibraryFormCarriesModules) {
  SetText("MODULE M(a:b)\r\nb=a\r\nEND");
  TModuleRecord* m = FindModule("M");
  m->Defined = 1;
  AppendVariable(*m, "a");
  ASSERT_TRUE(SaveProblemFile(Path("m.lib"), false, false, false));
  const std::string bytes = ReadAll(Path("m.lib"));
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x0c$SB1-X6.546\r", 13).substr(0, 12));
  ReleaseProblemModel();
  CreateMainProgramRecord();
  ASSERT_TRUE(OpenProblemFile(false, Path("m.lib")));
  ASSERT_EQ(ModuleList.size(), 2u);
  EXPECT_EQ(ModuleList[1]->Name, "M");
  EXPECT_EQ(ModuleList[1]->VariableCount, 1);

  // Cut anywhere after its header, up to the last byte of its routine-local section, it is refused;
  // only a file that ends where that section (which a library's reader does not take) begins is whole.
  const std::size_t localSection = bytes.size() - 4;  // no kept locals: the count alone
  for (std::size_t cut = 31; cut < bytes.size(); ++cut) {
    if (cut == localSection) continue;
    WriteAll(Path("cut.lib"), bytes.substr(0, cut));
    ReleaseProblemModel();
    CreateMainProgramRecord();
    ErrorNumber = 0;
    EXPECT_FALSE(OpenProblemFile(false, Path("cut.lib"))) << cut << " of " << bytes.size();
    EXPECT_EQ(ErrorNumber, MsgReadError) << cut;
  }

  // A library of a version before the routine-local section ends with its module records: it opens, and
  // bytes after them mark it damaged, as for a problem file of any version.
  std::string older = bytes.substr(0, localSection);
  const std::size_t version = older.find("6.546");
  ASSERT_NE(version, std::string::npos);
  older.replace(version, 5, "6.000");
  const struct {
    std::string file;
    bool opens;
  } olderCases[] = {{older, true}, {older + std::string(4, '\0'), false}, {older + "x", false}};
  for (const auto& c : olderCases) {
    WriteAll(Path("old.lib"), c.file);
    ReleaseProblemModel();
    CreateMainProgramRecord();
    ErrorNumber = 0;
    EXPECT_EQ(OpenProblemFile(false, Path("old.lib")), c.opens) << c.file.size() - older.size() << " bytes after";
    EXPECT_EQ(ErrorNumber, c.opens ? 0 : MsgReadError) << c.file.size() - older.size() << " bytes after";
  }
}

// A library whose text is at the editor's limit, with the directive that remembers equations without unit
// checking appended by the save, opens again whole: the directive is no part of the text the limit counts.
TEST_F(FilesTest, ALibraryAtTheEditorsLimitWithUnitCheckMarksOpensAgain) {
  std::string text = "MODULE M(a:b)\r\nb=a\r\nEND\r\nx = 1\r\ny = 2";
  text += "\r\n{" + std::string(196608 - text.size() - 4, 'a') + "}";
  ASSERT_EQ(text.size(), 196608u);
  SetText(text);
  TModuleRecord* m = FindModule("M");
  m->Defined = 1;
  AppendVariable(*m, "a");
  MainModule->Defined = 1;
  auto e = std::make_unique<TEquationRecord>();
  e->Line = 5;
  e->CheckUnits = 0;
  MainModule->FirstEquation = std::move(e);
  ASSERT_TRUE(SaveProblemFile(Path("big.lib"), false, false, false));
  ASSERT_NE(ReadAll(Path("big.lib")).find("{$NC$ 5 }"), std::string::npos);
  SetText("");
  headless_->boxes.clear();
  ASSERT_TRUE(OpenProblemFile(false, Path("big.lib"))) << (headless_->boxes.empty() ? "" : headless_->boxes[0].text);
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(NoUnitCheckLines, std::vector<std::int32_t>{5});
}

// ---- The rich problem -------------------------------------------------------------------------

void BuildRich(FilesTest& t, std::int32_t& x, std::int32_t& y, std::int32_t& s) {
  t.neighbours_->Editor.SetText("x = 2*y\r\ny = 3\r\nname$ = 'abc'\r\nA[1,2] = 4");
  x = AppendVariable(*MainModule, "x");
  y = AppendVariable(*MainModule, "y");
  s = AppendVariable(*MainModule, "name$");
  const std::int32_t a = AppendVariable(*MainModule, "A[1,2]");
  for (std::int32_t k = 1; k <= 4; ++k) MainModule->Variable(k)->UnknownNo = static_cast<std::int16_t>(k);
  TVariableInfo& vx = *MainModule->Variable(x);
  vx.Value = 6.25L;
  vx.Guess = 1.5L;
  vx.Lower = -Infinity;
  vx.Upper = 5;
  vx.Units = "m";
  vx.Format = {StyleFixed, 2};
  vx.GuessVar = static_cast<std::int16_t>(y);
  vx.DisplayFormatCode = 3;
  vx.ArrayColumn = 2;
  vx.Uncertainty = 0.1L;
  vx.RelativeUncertainty = 1;
  vx.UncertaintyVar = 2;
  TVariableInfo& vy = *MainModule->Variable(y);
  vy.Value = 3.125L;
  vy.Lower = 0;
  vy.Upper = Infinity;
  vy.Units = "kPa";
  MainModule->Variable(s)->IsString = 1;
  MainModule->Variable(s)->Value = StoreStringValue("abc");
  MainModule->Variable(a)->Value = 4;

  TModuleRecord* pump = FindModule("Pump");
  pump->Defined = 1;
  pump->HasColon = 0;
  pump->CalledByCall = 1;
  pump->SlotFlags[2] = 1;
  pump->SlotNumbers[3] = 7;
  pump->SlotValues[1] = 2.5L;
  const std::int32_t q = AppendVariable(*pump, "q");
  pump->Variable(q)->Value = 42;
  pump->Variable(q)->Units = "m^3/s";

  RoutineTable[1] = std::make_unique<TRoutineRecord>();
  RoutineTable[1]->Name = "Head";
  RoutineTable[1]->FirstLocal = std::make_unique<TLocalVariable>();
  TLocalVariable& local = *RoutineTable[1]->FirstLocal;
  local.Name = "h";
  local.Units = "m";
  local.Format = {StyleExponential, 5};
  local.DisplayFormatCode = 2;
  local.RoutineNo = 1;
  local.KeptFlag = 1;
  local.Next = std::make_unique<TLocalVariable>();
  local.Next->Name = "unset";
  RoutineCount = 1;

  ParametricColumnVars[0] = static_cast<std::int16_t>(x);
  ParametricColumnVars[1] = static_cast<std::int16_t>(s);
  TTableForm* par = NewTable(TableParametric, 3, 2);
  par->TableTitle = "Run A";
  par->FirstColumn->Width = 120;
  par->FirstColumn->Color = 3;
  par->SetmyCell(0, 0, 1.5L, 1, 1, 1);
  par->SetmyCell(0, 0, 2.5L, 2, 1, 1);
  par->FirstColumn->Values[3] = 9;  // calculated
  par->FirstColumn->Next->Values[1] = StoreStringValue("hello");
  par->FirstColumn->Next->Values[2] = -5;  // out of the string list: stored as the empty text
  par->RowInfo[2] = TTableRowInfo{1, 0, 4};
  par->MultipleTableRefresh();
  ParametricColumnVars[0] = static_cast<std::int16_t>(y);
  TTableForm* par2 = NewTable(TableParametric, 2, 1);
  par2->TableTitle = "Run B";
  par2->FirstColumn->Values[2] = 7.75L;
  par2->MultipleTableRefresh();
  TableLists[TableParametric]->back()->TabColor = 0x00FF00;

  TTableForm* look = NewTable(TableLookup, 2, 2);
  look->TableTitle = "Lookup A";
  look->FirstColumn->Header = "T\r[C]";
  look->FirstColumn->Style = StyleExponential;
  look->FirstColumn->Digits = 6;
  look->FirstColumn->Values[1] = -40;
  look->FirstColumn->Next->Header = "Fluid";
  look->FirstColumn->Next->Style = StyleString;
  look->FirstColumn->Next->Values[2] = StoreStringValue("R134a");
  look->MultipleTableRefresh();
  TableLists[TableLookup]->back()->Description = "measured";
  TableLists[TableLookup]->back()->PrintDescription = 1;

  ArraysFirstIndex = 0;
  TTableForm* arrays = NewTable(TableArrays, 2, 1);
  arrays->FirstColumn->Header = "A[i]";
  arrays->FirstColumn->Values[1] = 11;

  // Show the first Parametric table again.
  par = TableForm(TableParametric);
  par->TabIndex = 0;
  par->TabControl1Change();

  WindowPlacements[1] = TWindowPlacement{true, true, false, 10, 20, 410, 320, 2};
  WindowPlacements[4] = TWindowPlacement{true, true, true, 30, 40, 530, 440, 1};
  ActiveChildWindow = 4;
  FirstRun = 2;
  LastRun = 3;
  StopOnWarning = false;  // not the start-up value
  UpdateGuessesAfterRun = false;

  UncertaintySettings.CalculatedVar = x;
  UncertaintySettings.MeasuredCount = 1;
  UncertaintySettings.MeasuredVars[1] = y;
  UncertaintySettings.UncertaintyValues[1] = 0.5L;
  IntegrationSettings.StepCheckInterval = 7;
  IntegrationSettings.FixedStepFraction = 0.02L;
  IntegrationSettings.UseRichardson = 0;
  CustomColors = {"ColorA=FFFFFF", "ColorB=123456"};
  StopCriteria = TStopCriteria{1E-8L, 1E-10L, 500, 60};
  UnitSettings.UnitSystem = 1;
  UnitSettings.TemperatureUnit = 1;
  UnitSettings.AngleUnit = 1;
  UnitSettings.AngleFactor = 1;
  DefaultVarInfo[20].Units = "K";
  DefaultVarInfo[20].Lower = 0;
  MinMaxSettings.Maximize = true;
  MinMaxSettings.ObjectiveVar = static_cast<std::int16_t>(x);
  MinMaxSettings.IndependentCount = 1;
  MinMaxSettings.IndependentVars[1] = static_cast<std::int16_t>(y);
}

struct TSnapshot {
  std::string Text;
  std::vector<TVariableInfo> Vars;
  TUnitSettings Units;
  TStopCriteria Stop;
  TDefaultVarInfoBlock Defaults;
  TIntegrationSettings Integration;
  std::vector<std::string> Colors;
  TWindowPlacement Equations, Parametric;
  std::int32_t First, Last;
};

TSnapshot Take(const FilesTest& t) {
  TSnapshot s;
  s.Text = t.neighbours_->Editor.Text();
  for (std::int32_t k = 1; k <= MainModule->VariableCount; ++k) s.Vars.push_back(*MainModule->Variable(k));
  s.Units = UnitSettings;
  s.Stop = StopCriteria;
  s.Defaults = DefaultVarInfo;
  s.Integration = IntegrationSettings;
  s.Colors = CustomColors;
  s.Equations = WindowPlacements[1];
  s.Parametric = WindowPlacements[4];
  s.First = FirstRun;
  s.Last = LastRun;
  return s;
}

void ExpectSameVariable(const TVariableInfo& a, const TVariableInfo& b) {
  SCOPED_TRACE(a.Name);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Guess, b.Guess);
  EXPECT_EQ(a.Lower, b.Lower);
  EXPECT_EQ(a.Upper, b.Upper);
  EXPECT_EQ(a.Units, b.Units);
  EXPECT_EQ(a.Format.Style, b.Format.Style);
  EXPECT_EQ(a.Format.Digits, b.Format.Digits);
  EXPECT_EQ(a.UnknownNo, b.UnknownNo);
  EXPECT_EQ(a.GuessVar, b.GuessVar);
  EXPECT_EQ(a.ArrayColumn, b.ArrayColumn);
  EXPECT_EQ(a.DisplayFormatCode, b.DisplayFormatCode);
  EXPECT_EQ(a.IsString, b.IsString);
  EXPECT_EQ(a.Uncertainty, b.Uncertainty);
  EXPECT_EQ(a.RelativeUncertainty, b.RelativeUncertainty);
  EXPECT_EQ(a.UncertaintyVar, b.UncertaintyVar);
  if (a.IsString == 0) {
    EXPECT_EQ(a.Value, b.Value);
  }
}

TEST_F(Rich, RoundTripKeepsEveryField) {
  std::int32_t x = 0, y = 0, s = 0;
  BuildRich(*this, x, y, s);
  const TSnapshot before = Take(*this);
  ASSERT_TRUE(SaveProblemFile(Path("rich.qor"), false, false, false));
  const std::string first = ReadAll(Path("rich.qor"));
  // QOR_FUZZ_SEED_DIR=folder keeps the file as a seed of the reader's fuzz corpus.
  if (const char* seeds = std::getenv("QOR_FUZZ_SEED_DIR")) WriteAll((fs::path(seeds) / "rich_qor").string(), '\0' + first);

  ReleaseProblemModel();
  DisposeAllTableWindows();
  CreateMainProgramRecord();
  UnitSettings = TUnitSettings{};
  StopCriteria = TStopCriteria{};
  IntegrationSettings = TIntegrationSettings{};
  CustomColors.clear();
  WindowPlacements = {};
  DefaultVarInfo = InitialDefaultVarInfo();
  StopOnWarning = true;
  ASSERT_TRUE(OpenProblemFile(false, Path("rich.qor"))) << ErrorNumber << " " << MessageText;
  EXPECT_TRUE(headless_->boxes.empty());

  TSnapshot after = Take(*this);
  after.Equations.Exists = after.Parametric.Exists = true;  // the windows are made by the windows library
  EXPECT_EQ(after.Text, before.Text);
  ASSERT_EQ(after.Vars.size(), before.Vars.size());
  for (std::size_t i = 0; i < before.Vars.size(); ++i) ExpectSameVariable(before.Vars[i], after.Vars[i]);
  EXPECT_EQ(GetStringValue(static_cast<long>(MainModule->Variable(s)->Value)), "??");  // string values restart at 1
  EXPECT_EQ(MainModule->Variable(s)->Value, 1);
  EXPECT_EQ(after.Units, before.Units);
  EXPECT_EQ(after.Stop, before.Stop);
  EXPECT_EQ(after.Defaults, before.Defaults);
  EXPECT_EQ(after.Integration, before.Integration);
  EXPECT_EQ(after.Colors, before.Colors);
  EXPECT_EQ(after.Equations, before.Equations);
  EXPECT_EQ(after.Parametric, before.Parametric);
  EXPECT_EQ(ActiveChildWindow, 4);
  EXPECT_EQ(FirstRun, 2);
  EXPECT_EQ(LastRun, 3);
  EXPECT_FALSE(StopOnWarning);
  EXPECT_FALSE(UpdateGuessesAfterRun);
  EXPECT_EQ(UncertaintySettings.CalculatedVar, x);
  EXPECT_EQ(UncertaintySettings.MeasuredVars[1], y);
  EXPECT_EQ(UncertaintySettings.UncertaintyValues[1], 0.5L);
  EXPECT_EQ(UncertaintySettings.UncertaintyValues[26], 0);  // the packed integration settings are taken out
  EXPECT_TRUE(MinMaxSettings.Maximize);
  EXPECT_EQ(MinMaxSettings.IndependentVars[1], y);

  // Module with its variables; the routine local's information.
  ASSERT_EQ(ModuleList.size(), 2u);
  const TModuleRecord& pump = *ModuleList[1];
  EXPECT_EQ(pump.Name, "Pump");
  EXPECT_EQ(pump.HasColon, 0);
  EXPECT_EQ(pump.CalledByCall, 1);
  EXPECT_EQ(pump.SlotFlags[2], 1);
  EXPECT_EQ(pump.SlotNumbers[3], 7);
  EXPECT_EQ(pump.SlotValues[1], 2.5L);
  ASSERT_EQ(pump.VariableCount, 1);
  EXPECT_EQ(pump.Variable(1)->Value, 42);
  EXPECT_EQ(pump.Variable(1)->Units, "m^3/s");
  ASSERT_EQ(SavedVariableInfo.size(), 1u);
  EXPECT_EQ(SavedVariableInfo[0].Name, "h");
  EXPECT_EQ(SavedVariableInfo[0].UpperName, "HEAD");
  EXPECT_EQ(SavedVariableInfo[0].Units, "m");
  EXPECT_EQ(SavedVariableInfo[0].Format.Digits, 5);
  EXPECT_EQ(SavedVariableInfo[0].DisplayFormatCode, 2);

  // Tables.
  ASSERT_EQ(TableCount(TableParametric), 2);
  TTableForm* par = TableForm(TableParametric);
  EXPECT_EQ(par->CurrentTable, 1);
  EXPECT_EQ(par->TableTitle, "Run A");
  const TTableColumn* c1 = par->FirstColumn;
  EXPECT_EQ(c1->VarNo, x);
  EXPECT_EQ(c1->Width, 120);
  EXPECT_EQ(c1->Color, 3);
  EXPECT_EQ(c1->Values[1], 1.5L);
  EXPECT_EQ(c1->Status[1], 1);
  EXPECT_EQ(c1->Values[3], 9);
  EXPECT_EQ(c1->Status[3], 0);
  const TTableColumn* c2 = c1->Next.get();
  EXPECT_EQ(c2->IsString, 1);
  EXPECT_EQ(GetStringValue(static_cast<long>(c2->Values[1])), "hello");
  EXPECT_EQ(GetStringValue(static_cast<long>(c2->Values[2])), "");
  EXPECT_EQ(par->RowInfo[2], (TTableRowInfo{1, 0, 4}));
  const TTableRecord* runB = par->Record(2);
  EXPECT_EQ(runB->Title, "Run B");
  EXPECT_EQ(runB->TabColor, 0x00FF00);
  EXPECT_EQ(runB->FirstColumn->Values[2], 7.75L);
  EXPECT_EQ(runB->FirstColumn->VarNo, y);

  TTableForm* look = TableForm(TableLookup);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->TableTitle, "Lookup A");
  EXPECT_EQ(look->FirstColumn->Header, "T\r[C]");
  EXPECT_EQ(look->FirstColumn->Digits, 6);
  EXPECT_EQ(look->FirstColumn->Values[1], -40);
  EXPECT_EQ(GetStringValue(static_cast<long>(look->FirstColumn->Next->Values[2])), "R134a");
  EXPECT_EQ(look->Record(1)->Description, "measured");
  EXPECT_EQ(look->Record(1)->PrintDescription, 1);
  const TTableForm* arrays = TableForm(TableArrays);
  ASSERT_NE(arrays, nullptr);
  EXPECT_EQ(arrays->FirstColumn->Header, "A[i]");
  EXPECT_EQ(arrays->FirstColumn->Values[1], 11);

  (void)first;
}

// A problem saved where the Parametric window was never placed (a run without windows: qor-solve --save,
// a macro's or the server's SAVE) keeps the table runs' settings and run range all the same: reopened,
// "Stop if warning occurs" and the others are what they were, not cleared by the window's empty record.
TEST_F(Rich, TableRunSettingsSurviveASaveWithoutTheParametricWindow) {
  std::int32_t x = 0, y = 0, s = 0;
  BuildRich(*this, x, y, s);
  WindowPlacements[4] = TWindowPlacement{};  // never placed
  ASSERT_FALSE(WindowPlacements[4].Exists);
  FirstRun = 2;
  LastRun = 3;
  for (const bool stop : {true, false}) {
    StopOnWarning = stop;
    UpdateGuessesAfterRun = !stop;
    UseDiagramInput = stop;
    ASSERT_TRUE(SaveProblemFile(Path("runs.qor"), false, false, false));
    StopOnWarning = !stop;
    UpdateGuessesAfterRun = stop;
    UseDiagramInput = !stop;
    FirstRun = LastRun = 1;
    ASSERT_TRUE(OpenProblemFile(false, Path("runs.qor"))) << ErrorNumber << " " << MessageText;
    EXPECT_EQ(StopOnWarning, stop);
    EXPECT_EQ(UpdateGuessesAfterRun, !stop);
    EXPECT_EQ(UseDiagramInput, stop);
    EXPECT_EQ(FirstRun, 2);
    EXPECT_EQ(LastRun, 3);
    WindowPlacements[4] = TWindowPlacement{};
  }
}

TEST_F(Rich, PurgingSaveDropsUnusedVariablesAndRenumbers) {
  std::int32_t x = 0, y = 0, s = 0;
  BuildRich(*this, x, y, s);
  const std::int32_t unused = Add("unused");
  const std::int32_t z = Add("z");
  Var(z).UnknownNo = 5;
  Var(z).LowerVar = static_cast<std::int16_t>(unused);
  Var(z).UpperVar = static_cast<std::int16_t>(x);
  ASSERT_TRUE(SaveProblemFile(Path("purged.qor"), false, true, false));
  ASSERT_TRUE(OpenProblemFile(false, Path("purged.qor")));
  ASSERT_EQ(MainModule->VariableCount, 5);  // x, y, name$, A[1,2], z
  EXPECT_EQ(Var(5).Name, "z");
  EXPECT_EQ(Var(5).LowerVar, 0);  // its supplier was dropped
  EXPECT_EQ(Var(5).UpperVar, x);
  EXPECT_EQ(Var(x).Uncertainty, NoValue);  // no uncertainties in a purging save
  EXPECT_EQ(TableForm(TableParametric)->FirstColumn->VarNo, x);
}

// ---- Safe save ----------------------------------------------------------------------------------

std::size_t g_budget = 0;
int g_failures = 0;
ssize_t FullDisk(int fd, const void* data, std::size_t size) {
  if (g_budget == 0) {
    ++g_failures;
    errno = ENOSPC;
    return -1;
  }
  const std::size_t n = std::min(size, g_budget);
  g_budget -= n;
  return ::write(fd, data, n);
}

TEST_F(Rich, FailedSaveLeavesTheOldFileAndSaysSoOnce) {
  std::int32_t x = 0, y = 0, s = 0;
  BuildRich(*this, x, y, s);
  ASSERT_TRUE(SaveProblemFile(Path("p.qor"), false, false, false));
  const std::string old = ReadAll(Path("p.qor"));
  // the companion this run's autosave wrote (one another run left is never deleted by a save)
  ASSERT_TRUE(SaveProblemFile(Path("~p.qor"), false, false, true));
  const std::string older = ReadAll(Path("~p.qor"));
  Var(x).Value = 99;
  ProblemUnchanged = false;
  for (const std::size_t budget : {std::size_t{0}, std::size_t{100}, old.size() - 10}) {
    SCOPED_TRACE(budget);
    headless_->boxes.clear();
    g_budget = budget;
    g_failures = 0;
    SetFileWriteHook(&FullDisk);
    EXPECT_FALSE(SaveProblemFile(Path("p.qor"), false, false, false));
    SetFileWriteHook(nullptr);
    EXPECT_EQ(ReadAll(Path("p.qor")), old);
    EXPECT_EQ(ReadAll(Path("~p.qor")), older);
    EXPECT_EQ(headless_->boxes.size(), 1u);
    EXPECT_EQ(g_failures, 1);
    EXPECT_FALSE(ProblemUnchanged);
    EXPECT_EQ(Files(), (std::vector<std::string>{"p.qor", "~p.qor"}));
  }
  // A save that succeeds replaces the file and removes the companion.
  ASSERT_TRUE(SaveProblemFile(Path("p.qor"), false, false, false));
  EXPECT_NE(ReadAll(Path("p.qor")), old);
  EXPECT_TRUE(ProblemUnchanged);
  EXPECT_EQ(Files(), std::vector<std::string>{"p.qor"});
}

TEST_F(FilesTest, AutosaveKeepsCompanionAndChangedState) {
  SetText("x = 1");
  ASSERT_TRUE(SaveProblemFile(Path("a.qor"), false, false, false));
  ProblemUnchanged = false;
  ASSERT_TRUE(SaveProblemFile(CompanionFileName(Path("a.qor")), false, false, true));
  EXPECT_FALSE(ProblemUnchanged);
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.qor", "~a.qor"}));
  ASSERT_TRUE(SaveProblemFile(CompanionFileName(Path("a.qor")), false, false, true));
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.qor", "~a.qor"}));
}

TEST_F(FilesTest, UnwritableFolderFailsWithoutTouchingAnything) {
  EXPECT_FALSE(SaveProblemFile(Path("missing/p.qor"), false, false, false));
  EXPECT_EQ(headless_->boxes.size(), 1u);
}

// ---- Damaged files ------------------------------------------------------------------------------

// Every cut of a rich file is refused with message 368, except a cut just before the routine-local
// section, which older files end with.
TEST_F(Rich, TruncatedFileIsRefusedAtEveryLength) {
  std::int32_t x = 0, y = 0, s = 0;
  BuildRich(*this, x, y, s);
  ASSERT_TRUE(SaveProblemFile(Path("p.qor"), false, false, false));
  const std::string bytes = ReadAll(Path("p.qor"));
  const std::size_t localsAt = bytes.size() - 4 - 170;
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    headless_->boxes.clear();
    const bool ok = OpenProblemBytes("p.qor", reinterpret_cast<const std::uint8_t*>(bytes.data()), cut, false);
    if (cut == localsAt) {
      EXPECT_TRUE(ok) << cut;
      continue;
    }
    ASSERT_FALSE(ok) << cut << " of " << bytes.size();
    ASSERT_EQ(ErrorNumber, MsgReadError) << cut;
    ASSERT_EQ(headless_->boxes.size(), 1u) << cut;
    EXPECT_FALSE(ProblemUnchanged);
  }
}

TEST_F(Rich, FlippedCountsGiveTheirMessages) {
  std::int32_t x = 0, y = 0, s = 0;
  BuildRich(*this, x, y, s);
  ASSERT_TRUE(SaveProblemFile(Path("p.qor"), false, false, false));
  const std::string bytes = ReadAll(Path("p.qor"));
  const std::size_t textLength = 16 + 4 + 50 + 1;  // header, length word, text and its zero
  const std::size_t varCount = 16 + 4 + (neighbours_->Editor.Text().size() + 1) + 32 + 28 + 1664;
  (void)textLength;
  auto open = [&](std::string b) {
    headless_->boxes.clear();
    return OpenProblemBytes("p.qor", reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), false);
  };
  std::string b = bytes;
  b[varCount] = '\x10';
  b[varCount + 1] = '\x27';  // 10000
  MaxVariables = 9999;
  EXPECT_FALSE(open(b));
  EXPECT_EQ(ErrorNumber, MsgTooManyVariables);
  MaxVariables = 10000;
  b[varCount] = '\x50';  // 10064
  EXPECT_FALSE(open(b));
  EXPECT_EQ(ErrorNumber, MsgTooManyVariables);
  b = bytes;
  b[varCount] = '\x88';
  b[varCount + 1] = '\x13';  // 5000: more records than the file holds
  EXPECT_FALSE(open(b));
  EXPECT_EQ(ErrorNumber, MsgReadError);
  // The uncertainty record of variable x names variable 77.
  b = bytes;
  const std::string marker = std::string("\x01\0\0\0", 4);
  const std::size_t record = b.size() - 4 - 170 - 4 - 2 * 18 - 4 - 20;
  ASSERT_EQ(b.substr(record, 4), marker);
  b[record] = 77;
  EXPECT_FALSE(open(b));
  EXPECT_EQ(ErrorNumber, MsgUncertaintyRead);
  EXPECT_EQ(headless_->boxes.size(), 1u);
  // A table block whose row count is larger than the file.
  b = bytes;
  const std::size_t tables = varCount + 2 + 122 * 4;
  const std::size_t block = tables + 4 + 1 + 4 + 643;
  ASSERT_EQ(b.substr(block, 2), std::string("\xfe\xff", 2));  // two columns, strings
  for (const std::size_t at : {block + 1, block + 2 + 16 + 1}) {  // column count, row count
    b = bytes;
    b[at] = '\x7f';
    EXPECT_FALSE(open(b)) << at - block;
    EXPECT_EQ(ErrorNumber, MsgReadError);
    EXPECT_EQ(TableCount(TableParametric), 0);
  }
}

TEST_F(FilesTest, NewerVersionAsksAndCanBeDeclined) {
  SetText("x = 1");
  ASSERT_TRUE(SaveProblemFile(Path("n.qor"), false, false, false));
  std::string b = ReadAll(Path("n.qor"));
  b[2] = '9';  // X9.546
  WriteAll(Path("n.qor"), b);
  headless_->scriptedAnswers.push_back(MrCancel);
  EXPECT_FALSE(OpenProblemFile(false, Path("n.qor")));
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("version 9.546.  You are using version 6.546"), std::string::npos);
  headless_->boxes.clear();
  EXPECT_TRUE(OpenProblemFile(false, Path("n.qor")));  // the first button reads on
  EXPECT_EQ(headless_->boxes.size(), 1u);
}

// A saved problem whose Equations text is replaced by text (the length word set to match).
std::string WithText(const std::string& saved, const std::string& text) {
  const std::uint32_t old = static_cast<std::uint8_t>(saved[16]) | static_cast<std::uint8_t>(saved[17]) << 8 |
                            static_cast<std::uint8_t>(saved[18]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(saved[19])) << 24;
  const std::uint32_t length = static_cast<std::uint32_t>(text.size() + 1);
  std::string word(4, '\0');
  for (int i = 0; i < 4; ++i) word[static_cast<std::size_t>(i)] = static_cast<char>(length >> (8 * i));
  return saved.substr(0, 16) + word + text + '\0' + saved.substr(20 + old);
}

TEST_F(FilesTest, TextBeyondTheEditorLimitGives399) {
  SetText("x = 1");
  ASSERT_TRUE(SaveProblemFile(Path("small.qor"), false, false, false));
  WriteAll(Path("big.qor"), WithText(ReadAll(Path("small.qor")), std::string(EditorCharacterLimit + 1, 'a')));
  SetText("");
  EXPECT_FALSE(OpenProblemFile(false, Path("big.qor")));
  EXPECT_EQ(ErrorNumber, MsgEditorLimit);
}

// The limit counts the text as the editor holds it, each line end as CR LF: a text of LF lines under the
// limit in bytes but over it in the editor is refused on the way in, and a save of an editor text over
// the limit is refused before anything is written, saying why; a text at the limit saves and opens again.
TEST_F(FilesTest, TheEditorLimitCountsLineEndsAsTheEditorHoldsThem) {
  EXPECT_EQ(EditorTextLength("a\nb\r\nc\rd"), 10);
  EXPECT_EQ(EditorTextLength("\n\n"), 4);
  EXPECT_EQ(EditorTextLength("abc"), 3);
  // 4,352 LF lines of 45 characters: under the limit as bytes, over it with CR LF
  std::string lines;
  while (lines.size() + 46 <= 195764) lines += "a = 2 {a comment line that fills the line up}\n";
  ASSERT_LT(static_cast<std::int64_t>(lines.size()), EditorCharacterLimit);
  ASSERT_GT(EditorTextLength(lines), EditorCharacterLimit);
  SetText("x = 1");
  ASSERT_TRUE(SaveProblemFile(Path("small.qor"), false, false, false));
  WriteAll(Path("lf.qor"), WithText(ReadAll(Path("small.qor")), lines));
  headless_->boxes.clear();
  EXPECT_FALSE(OpenProblemFile(false, Path("lf.qor")));
  EXPECT_EQ(ErrorNumber, MsgEditorLimit);
  EXPECT_FALSE(OpenProblemFile(true, Path("lf.qor")));  // merged too
  EXPECT_EQ(ErrorNumber, MsgEditorLimit);

  // an editor text over the limit is not saved: the old file stays, no temporary file is left
  for (const char* name : {"over.qor", "over.txt", "over.lib"}) {
    WriteAll(Path(name), "old");
    SetText(lines);
    headless_->boxes.clear();
    ErrorNumber = 0;
    EXPECT_FALSE(SaveProblemFile(Path(name), false, false, false)) << name;
    EXPECT_EQ(ReadAll(Path(name)), "old") << name;
    ASSERT_EQ(headless_->boxes.size(), 1u) << name;
    EXPECT_NE(headless_->boxes[0].text.find("was not saved, as it could not be opened again"), std::string::npos)
        << headless_->boxes[0].text;
    EXPECT_EQ(ErrorNumber, msg::TextInMessageText);
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"lf.qor", "over.lib", "over.qor", "over.txt", "small.qor"}));

  // a text of exactly the limit, as the editor holds it, saves and opens again
  std::string fits((EditorCharacterLimit - 2) / 2, 'b');
  fits += "\r\n";
  fits += std::string(static_cast<std::size_t>(EditorCharacterLimit) - fits.size(), 'c');
  ASSERT_EQ(EditorTextLength(fits), EditorCharacterLimit);
  SetText(fits);
  ASSERT_TRUE(SaveProblemFile(Path("fits.qor"), false, false, false));
  SetText("");
  EXPECT_TRUE(OpenProblemFile(false, Path("fits.qor")));
  EXPECT_EQ(Text(), fits);
}

// A file with bytes inserted (or added at its end) does not end where its sections say: it is refused as
// damaged, as a cut file is, and nothing of it is taken as read.
TEST_F(Rich, AFileWithBytesInsertedIsRefusedAsDamaged) {
  std::int32_t x = 0, y = 0, s = 0;
  BuildRich(*this, x, y, s);
  ASSERT_TRUE(SaveProblemFile(Path("p.qor"), false, false, false));
  const std::string bytes = ReadAll(Path("p.qor"));
  const auto open = [&](const std::string& b) {
    headless_->boxes.clear();
    ErrorNumber = 0;
    return OpenProblemBytes("p.qor", reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), false);
  };
  ASSERT_TRUE(open(bytes));
  const std::size_t textEnd = 20 + Text().size() + 1;
  for (const std::size_t length : {std::size_t{1}, std::size_t{7}, std::size_t{359}}) {
    for (std::size_t at = textEnd; at <= bytes.size(); at += 5) {
      // a piece of the file itself, duplicated where it stands
      const std::string piece = bytes.substr(std::min(at, bytes.size() - length), length);
      ASSERT_FALSE(open(bytes.substr(0, at) + piece + bytes.substr(at))) << length << " bytes at " << at;
      ASSERT_GT(ErrorNumber, 0) << at;
      EXPECT_FALSE(ProblemUnchanged);
    }
  }
  // bytes added after the last section
  EXPECT_FALSE(open(bytes + std::string(4, '\0')));
  EXPECT_EQ(ErrorNumber, MsgReadError);
  EXPECT_FALSE(open(bytes + bytes.substr(100, 359)));
  EXPECT_EQ(ErrorNumber, MsgReadError);
}

TEST_F(FilesTest, MissingFileIsReported) {
  EXPECT_FALSE(OpenProblemFile(false, Path("none.qor")));
  EXPECT_EQ(ErrorNumber, MsgReadError);
  EXPECT_FALSE(headless_->boxes.empty());
}

// ---- Decimal comma ---------------------------------------------------------------------------

TEST_F(FilesTest, DecimalCommaFileIsConvertedToThePoint) {
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {
      {"y = f(1,5;2)", "y = f(1.5,2)"},
      {"a = 1,5: b = 2", "a = 1.5; b = 2"},
      {"a := 2", "a := 2"},
      {"{ 1,5; } x = 1,5", "{ 1,5; } x = 1.5"},
      {"s$ = 'a;b,c'", "s$ = 'a;b,c'"},
      {"\"c 1,5\" x = 2,5", "\"c 1,5\" x = 2.5"},
      {"$TABSTOPS 0,5 1,5\r\nx = 0,5", "$TABSTOPS 0,5 1,5\r\nx = 0.5"},
  };
  FileDecimalSeparator = ',';
  for (const Case& c : cases) {
    std::string text = c.from;
    ConvertFileSeparators(text);
    EXPECT_EQ(text, c.to) << c.from;
  }
  // And back: the point file opened with the decimal comma.
  DecimalSeparator = ',';
  StatementSeparator = ':';
  FileDecimalSeparator = '.';
  std::string text = "y = f(1.5,2); z = 3";
  ConvertFileSeparators(text);
  EXPECT_EQ(text, "y = f(1,5;2): z = 3");
}

TEST_F(FilesTest, DecimalCommaFileConvertsArrayNames) {
  DecimalSeparator = ',';
  StatementSeparator = ':';
  ArgumentSeparator = ';';
  SetText("A[1;2] = f(1,5;2)");
  Add("A[1;2]");
  ASSERT_TRUE(SaveProblemFile(Path("comma.qor"), false, false, false));
  DecimalSeparator = '.';
  StatementSeparator = ';';
  ArgumentSeparator = ',';
  ASSERT_TRUE(OpenProblemFile(false, Path("comma.qor")));
  EXPECT_EQ(Text(), "A[1,2] = f(1.5,2)");
  EXPECT_EQ(Var(1).Name, "A[1,2]");
  EXPECT_GT(FindVariableIn(*MainModule, "A[1,2]"), 0);
}

// Every run count the Parametric table allows (up to 99,999) is saved and read back whole, with the run
// range of the Solve Table settings; counts up to 32,767 keep the two-byte form of older files.
TEST_F(FilesTest, TablesOfEveryRunCountSaveAndReadBack) {
  for (const std::int32_t rows : {3, 32767, 32768, 65537, 65538, 99999}) {
    SCOPED_TRACE(rows);
    DisposeAllTableWindows();
    ReleaseProblemModel();
    CreateMainProgramRecord();
    SetText("y = 2*x");
    const std::int32_t x = Add("x");
    const std::int32_t y = Add("y");
    ParametricColumnVars[0] = static_cast<std::int16_t>(x);
    ParametricColumnVars[1] = static_cast<std::int16_t>(y);
    TTableForm* par = NewTable(TableParametric, rows, 2);
    ASSERT_NE(par, nullptr);
    for (const std::int32_t row : {1, rows / 2 + 1, rows}) {
      par->FirstColumn->Values[static_cast<std::size_t>(row)] = row + 0.25L;
      par->FirstColumn->Status[static_cast<std::size_t>(row)] = 1;
      par->FirstColumn->Next->Values[static_cast<std::size_t>(row)] = -row;
    }
    par->RowInfo[static_cast<std::size_t>(rows)] = TTableRowInfo{1, 0, 3};
    par->MultipleTableRefresh();
    WindowPlacements[4] = TWindowPlacement{true, true, false, 30, 40, 530, 440, 1};
    FirstRun = 2;
    LastRun = rows - 1;
    const std::string file = Path("runs.qor");
    ASSERT_TRUE(SaveProblemFile(file, false, false, false));
    DisposeAllTableWindows();
    FirstRun = LastRun = 0;
    ErrorNumber = 0;
    ASSERT_TRUE(OpenProblemFile(false, file)) << ErrorNumber << " " << MessageText;
    ASSERT_EQ(TableRows[TableParametric], rows);
    const TTableForm* read = TableForm(TableParametric);
    ASSERT_NE(read, nullptr);
    for (const std::int32_t row : {1, rows / 2 + 1, rows}) {
      EXPECT_EQ(read->FirstColumn->Values[static_cast<std::size_t>(row)], row + 0.25L) << row;
      EXPECT_EQ(read->FirstColumn->Next->Values[static_cast<std::size_t>(row)], -row) << row;
    }
    EXPECT_EQ(read->RowInfo[static_cast<std::size_t>(rows)], (TTableRowInfo{1, 0, 3}));
    EXPECT_EQ(FirstRun, 2);
    EXPECT_EQ(LastRun, rows - 1);
    if (rows <= 32767) {
      // the block of a table that older versions could write is written as they wrote it
      TByteWriter w;
      WriteTableBlock(w, TableKindToTag(TableParametric), false);
      const std::string block = w.Bytes();
      EXPECT_EQ(block.substr(0, 2), std::string("\x02\0", 2));
      std::int16_t stored = 0;
      std::memcpy(&stored, block.data() + 2, 2);
      EXPECT_EQ(stored, -rows);  // negative: row formats follow
    }
  }
}

// A plot whose curve holds more points than its field can count is not saved: the save says why and
// leaves the file saved before as it was.
TEST_F(FilesTest, APlotTooLargeForItsFieldRefusesTheSave) {
  SetText("x = 1");
  const std::string file = Path("plot.qor");
  ASSERT_TRUE(SaveProblemFile(file, false, false, false));
  const std::string before = ReadAll(file);
  TPlotRecord plot;
  plot.Caption = "Plot 1";
  TPlotCurve curve;
  curve.XValues.assign(40000, 1.0L);
  curve.YValues.assign(40000, 2.0L);
  curve.PointCount = static_cast<std::int16_t>(40000 - 65536);
  plot.Curves.push_back(curve);
  PlotList.push_back(plot);
  PlotCount = 1;
  headless_->boxes.clear();
  ProblemUnchanged = false;
  EXPECT_FALSE(SaveProblemFile(file, false, false, false));
  PlotList.clear();
  PlotCount = 0;
  EXPECT_EQ(ReadAll(file), before);
  EXPECT_FALSE(ProblemUnchanged);
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("the plot Plot 1 has 40000 points, and a problem file holds at most 32767 points"),
            std::string::npos)
      << headless_->boxes[0].text;
  EXPECT_EQ(Files(), std::vector<std::string>{"plot.qor"});
}

// A stored real that must be a number and is an infinity or a NaN (the program's own infinity is a
// finite sentinel) marks the file as damaged: it is refused with message 368 naming the real, where it
// was taken (and its export then wrote 0 for it). The sentinel limits of no bounds read as they are.
TEST_F(FilesTest, AStoredRealThatIsNoNumberMarksTheFileDamaged) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const struct {
    const char* name;
    std::function<void()> damage;
    const char* said;
  } cases[] = {
      {"upper", [&] { Var(1).Upper = inf; }, "the upper limit of x"},
      {"lower", [&] { Var(1).Lower = -inf; }, "the lower limit of x"},
      {"nanlimit", [&] { Var(1).Upper = nan; }, "the upper limit of x"},
      {"value", [&] { Var(2).Value = nan; }, "the value of y"},
      {"default", [&] { DefaultVarInfo[3].Upper = inf; }, "the letter C"},
      {"cell", [&] { FindColumn(TableForm(TableParametric)->FirstColumn, 2)->Values[1] = inf; },
       "row 1 of column 2 of the Parametric table"},
      {"lookup", [&] { FindColumn(TableForm(TableLookup)->FirstColumn, 1)->Values[2] = -inf; },
       "row 2 of column 1 of the Lookup table"},
      {"tolerance", [&] { MinMaxSettings.Tolerance = nan; }, "the tolerance of the Min/Max settings"},
      {"plot", [&] { PlotList[0].Curves[0].YMax = inf; }, "a scale of plot 1"},
  };
  const auto build = [&] {
    ResetProblem();
    MinMaxSettings = TMinMaxSettings{};
    DefaultVarInfo = InitialDefaultVarInfo();
    SetText("x = 1\r\ny = 2");
    const std::int32_t x = Add("x");
    const std::int32_t y = Add("y");
    Var(x).UnknownNo = 1;
    Var(y).UnknownNo = 2;
    ParametricColumnVars[0] = static_cast<std::int16_t>(x);
    ParametricColumnVars[1] = static_cast<std::int16_t>(y);
    NewTable(TableParametric, 2, 2)->FirstColumn->Values[1] = 3;
    NewTable(TableLookup, 2, 1)->FirstColumn->Values[1] = 4;
    TPlotRecord plot;
    plot.Caption = "P";
    TPlotCurve curve;
    curve.PointCount = 2;
    curve.XValues = {1, 2};
    curve.YValues = {3, 4};
    curve.XMax = curve.YMax = 10;
    plot.Curves.push_back(curve);
    PlotList = {plot};
    PlotCount = 1;
  };
  build();
  ASSERT_TRUE(SaveProblemFile(Path("sound.qor"), false, false, false));
  ASSERT_TRUE(OpenProblemFile(false, Path("sound.qor"))) << ErrorNumber;
  EXPECT_EQ(Var(1).Upper, Infinity);
  EXPECT_EQ(Var(1).Lower, -Infinity);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    c.damage();
    const std::string file = Path(std::string(c.name) + ".qor");
    ASSERT_TRUE(SaveProblemFile(file, false, false, false));
    headless_->boxes.clear();
    EXPECT_FALSE(OpenProblemFile(false, file));
    EXPECT_EQ(ErrorNumber, MsgReadError);
    ASSERT_FALSE(headless_->boxes.empty());
    const std::string& text = headless_->boxes.back().text;
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
    EXPECT_NE(text.find("damaged"), std::string::npos) << text;
    EXPECT_NE(text.find(file), std::string::npos) << text;
    ErrorNumber = 0;
  }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A Parametric column shows its variable's units. Units a calculation gave the variable (which its
// record does not keep as the user's) come back with the table when the file is opened, before any
// solve, still marked as the calculation's; the user's own units stay the user's; a column without units
// keeps its name alone.
TEST_F(FilesTest, ParametricColumnsShowTheirUnitsAgainAfterOpening) {
  const std::int32_t t = Add("T"), h = Add("h"), p = Add("p_inlet");
  Var(h).Units = "kJ/kg";
  Var(h).UnitsAutomatic = 1;
  Var(p).Units = "kPa";
  const std::int32_t columns[] = {t, h, p};
  for (std::size_t c = 0; c < 3; ++c) ParametricColumnVars[c] = static_cast<std::int16_t>(columns[c]);
  TTableForm* form = NewTable(TableParametric, 2, 3);
  ASSERT_NE(form, nullptr);
  form->SetmyCell(0, 0, 100, 1, 1, 1);
  form->SetmyCell(0, 0, 374.1L, 1, 2, 0);
  ASSERT_TRUE(SaveProblemFile(Path("units.qor"), false, false, false));

  ReleaseProblemModel();
  DisposeAllTableWindows();
  CreateMainProgramRecord();
  ASSERT_TRUE(OpenProblemFile(false, Path("units.qor"))) << ErrorNumber << " " << MessageText;
  form = TableForm(TableParametric);
  ASSERT_NE(form, nullptr);
  const struct {
    int Column;
    const char* Name;
    const char* Units;
  } expected[] = {{1, "T", ""}, {2, "h", "kJ/kg"}, {3, "p_inlet", "kPa"}};
  for (const auto& e : expected) {
    const TTableColumn* c = FindColumn(form->FirstColumn, e.Column);
    ASSERT_NE(c, nullptr);
    std::string name, units;
    form->HeaderInfo(*c, name, 30, units, 30);
    EXPECT_EQ(name, e.Name);
    EXPECT_EQ(units, e.Units) << e.Name;
  }
  const TTableColumn* hColumn = FindColumn(form->FirstColumn, 2);
  EXPECT_EQ(MainModule->Variable(hColumn->VarNo)->UnitsAutomatic, 1);
  EXPECT_EQ(MainModule->Variable(FindColumn(form->FirstColumn, 3)->VarNo)->UnitsAutomatic, 0);
  EXPECT_EQ(hColumn->Cell(1), 374.1L);
}

}  // namespace
}  // namespace qor
