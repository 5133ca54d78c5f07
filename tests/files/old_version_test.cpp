// Files of older versions, made by a writer that follows the version gates of the layout, read back to
// the state each gate gives.

#include "files_fixture.h"

namespace qor {
namespace {

struct TOldFile {
  std::string Version;  // as the header holds it
  bool Typed = true;
};

void PutVariable(TByteWriter& w, const std::string& name, Extended value, Extended upper, std::size_t bytes) {
  TByteWriter r;
  r.ShortString(name, 30);
  r.Ext(value);
  r.Ext(1);            // guess
  r.Ext(-9.5E+98L);    // lower
  r.Ext(upper);
  r.U8(0);
  r.I16(1);            // UnknownNo
  r.U8(StyleFixed);
  r.I16(2);
  r.ShortString("m", 30);
  r.I16(0);
  r.I16(0);
  r.I16(0);
  r.I16(0);
  r.I16(7);            // Arrays row (always replaced)
  r.I16(3);            // Arrays column
  r.I16(5);            // display code
  w.Raw(r.Bytes().data(), bytes);
}

// plotPoints > 0 stores one plot of one curve with that many points, laid out as the version wrote it;
// withTables stores a Lookup and an Arrays table of one column each.
std::string OldFile(const TOldFile& f, std::int16_t plotPoints = 0, bool withTables = false) {
  bool ok = false;
  const double v = static_cast<double>(ParseReal(f.Version, ok)) + 0.0001;
  TByteWriter w;
  w.ShortString(f.Typed ? "X" + f.Version : f.Version, 15);
  const std::string text = f.Typed ? "x = 1\r\ny = 2" : "x = 1\ry = 2";
  w.I32(static_cast<std::int32_t>(text.size() + 1));
  w.Raw(text.data(), text.size());
  w.U8(0);
  TByteWriter units;
  for (const std::uint8_t b : {0, 0, 1, 0, 1, 0}) units.U8(b);
  units.Ext(1);
  units.Zeros(16);
  w.Raw(units.Bytes().data(), v < 6.418 ? 15 : 32);
  w.Ext(1E-7L);
  w.Ext(1E-8L);
  w.I32(100);
  w.I32(10);
  for (int row = 0; row < 26; ++row) {
    w.Ext(1);
    w.Ext(-9.5E+98L);
    w.Ext(9.5E+98L);
    w.U8(StyleFixed);
    w.I16(4);
    w.ShortString("", 30);
  }
  const std::size_t recordBytes = v < 3.2 ? 118 : 122;
  w.I16(2);
  PutVariable(w, "x", 2, 9.9E+98L, recordBytes);
  PutVariable(w, "s$", 5, 10, recordBytes);

  auto parametricBlock = [&]() {
    w.I16(1);
    w.I16(2);
    w.I16(1);  // column variable
    w.ShortString("x\nZ", 30);
    w.Ext(9.99E+98L);
    w.Ext(4);
    w.U8(1);
    w.U8(0);
  };
  // a Lookup (or Arrays) block of one column of two rows, with its format bytes
  auto formattedBlock = [&](bool arrays) {
    w.I16(1);
    w.I16(2);
    if (arrays) w.I16(1);  // first index
    w.ShortString(arrays ? "A" : "L", 30);
    w.Ext(arrays ? 5 : 6);
    w.Ext(arrays ? 7 : 8);
    w.U8(1);
    w.U8(1);
    w.U8(StyleFixed);
    w.I16(2);
  };
  if (v >= 5.5) {
    w.I32(1);
    w.U8(0);
    w.I32(1);
    parametricBlock();
    for (int kind = 2; kind <= 3 && withTables; ++kind) {
      w.I32(1);
      w.U8(0);
      w.I32(1);
      formattedBlock(kind == 3);
    }
    for (int kind = withTables ? 4 : 2; kind <= 4; ++kind) w.I32(0);
    w.I32(0);
  } else {
    parametricBlock();
    if (withTables) formattedBlock(false);
    else w.I16(0);
    if (v >= 3.2) {
      if (withTables) formattedBlock(true);
      else w.I16(0);
    }
  }
  if (plotPoints == 0) {
    if (f.Typed && v >= 3.9) w.I16(0);  // no plots
    else w.I16(0);                      // one empty plot record
  } else {
    if (f.Typed && v >= 3.9) w.I16(1);
    w.I16(1);  // one curve entry
    std::string curve(v < 3.0 ? 509 : v < 5.5 ? 180 : 524, '\0');
    curve[0] = static_cast<char>(plotPoints);
    if (v >= 5.5) w.I32(static_cast<std::int32_t>(curve.size()));
    w.Raw(curve.data(), curve.size());
    for (int axis = 0; axis < 2; ++axis) {
      if (f.Typed && v >= 3.91) {
        for (int i = 0; i < plotPoints; ++i) w.Ext(i + 1);
      } else {
        w.Zeros(6 * static_cast<std::size_t>(plotPoints));  // 6-byte reals
        w.Zeros(4 * static_cast<std::size_t>(plotPoints));  // and a word each
      }
    }
    // before 3.0 a plot is its curves: no text items, objects or settings follow
    if (v >= 3.0) {
      w.I16(0);                // text items
      if (v >= 4.015) w.I16(0);  // objects
      if (v >= 5.5) {
        w.I32(421);
        w.Zeros(421);
      } else {
        w.Zeros(f.Typed && v >= 3.9 ? 79 : 77);
      }
    }
  }
  w.Zeros(43);
  const int records = v < 3.2 ? 18 : 9;
  if (v >= 3.9) w.I16(static_cast<std::int16_t>(records));
  for (int i = 1; i <= records; ++i) {
    for (const std::int16_t c : {100, 100, 400, 300}) w.I16(c);
    w.U8(i == 4 ? 1 : 0);
    w.I16(i == 4 ? 2 : 0);  // first run
    w.I16(i == 4 ? 2 : 0);  // last run
    w.I16(i == 4 ? 3 : 0);  // stacking
    w.I16(0);
    w.I16(i == 4 ? (v < 5.155 ? 2 : 7) : 0);
  }
  w.I16(-4);
  if (v >= 3.51) {
    w.I32(0);
    if (v >= 4.06999) w.I16(0);
  }
  if (v >= 4.42) {
    w.I32(1);
    w.U8(0);
  }
  if (v >= 4.43) w.I16(0);
  if (v >= 4.6) w.I16(0);
  if (v >= 4.617) {
    w.I32(30);
    std::string image(607, '\0');
    std::uint8_t fixed[10];
    WriteExtended10(0.05L, fixed);
    image.replace(402, 10, reinterpret_cast<const char*>(fixed), 10);
    w.Raw(image.data(), image.size());
    w.I32(0);
    w.I32(0);
  }
  if (v >= 5.042) w.I32(0);
  if (v >= 6.38) w.I32(0);
  return w.Bytes();
}

class OldVersions : public FilesTest, public ::testing::WithParamInterface<TOldFile> {};

TEST_P(OldVersions, ReadToTheStateOfTheirGates) {
  const TOldFile f = GetParam();
  bool ok = false;
  const double v = static_cast<double>(ParseReal(f.Version, ok));
  WriteAll(Path("old.qor"), OldFile(f));
  IntegrationSettings.FixedStepFraction = -0.004L;
  // Not the start-up value: a file that holds the flag must set it.
  StopOnWarning = false;
  ASSERT_TRUE(OpenProblemFile(false, Path("old.qor"))) << ErrorNumber << " " << MessageText;
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(Text(), "x = 1\r\ny = 2");
  ASSERT_EQ(MainModule->VariableCount, 2);
  const TVariableInfo& x = Var(1);
  EXPECT_EQ(x.Upper, v < 4.72 ? Infinity : 9.9E+98L);
  EXPECT_EQ(x.Lower, v < 4.72 ? -Infinity : -9.5E+98L);
  EXPECT_EQ(x.DisplayFormatCode, v < 3.34 ? 1 : 5);
  EXPECT_EQ(x.ArrayColumn, v < 3.2 ? 0 : 3);
  EXPECT_EQ(x.ArrayRow, NoArrayRow);
  EXPECT_EQ(Var(2).IsString, 1);
  EXPECT_EQ(Var(2).Value, 1);
  EXPECT_EQ(DefaultVarInfo[1].Style, v < 4.3231 ? StyleAutomatic : StyleFixed);
  EXPECT_EQ(DefaultVarInfo[1].Upper, v < 4.72 ? Infinity : 9.5E+98L);
  EXPECT_EQ(UnitSettings.TemperatureUnit, 1);
  EXPECT_EQ(UnitSettings.EnergyUnit, v < 6.418 ? 1 : 0);
  EXPECT_EQ(UnitSettings.AngleFactor, 1);
  EXPECT_EQ(StopCriteria.MaxIterations, 100);
  const TTableForm* par = TableForm(TableParametric);
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->TableTitle, "Table 1");
  EXPECT_EQ(par->FirstColumn->Values[1], v < 4.72 ? NoValue : 9.99E+98L);
  EXPECT_EQ(par->FirstColumn->Values[2], 4);
  EXPECT_EQ(FirstRun, 2);
  EXPECT_EQ(LastRun, 2);
  EXPECT_EQ(IntegrationSettings.FixedStepFraction, v >= 5.146 ? 0.05L : -0.004L);
  EXPECT_EQ(ActiveChildWindow, 4);
  EXPECT_TRUE(WindowPlacements[4].Maximized);
  if (f.Typed) {
    EXPECT_EQ(WindowPlacements[4].Left, 100);
    EXPECT_EQ(WindowPlacements[4].Right, 400);
    EXPECT_EQ(WindowPlacements[4].ZOrder, v < 6.086 ? 2 : 3);
  } else {
    EXPECT_EQ(WindowPlacements[4].Left, 20);
    EXPECT_EQ(WindowPlacements[4].Right, 370);
  }
  if (v >= 5.155) {
    EXPECT_TRUE(UseDiagramInput);
    EXPECT_TRUE(StopOnWarning);
    EXPECT_TRUE(UpdateGuessesAfterRun);
  }
}

// A file of any version ends where its last section does: bytes added after it, or put in between its
// sections, leave bytes over (or shift a count past the file's end) and the file is refused as damaged,
// never read from shifted bytes.
TEST_P(OldVersions, BytesAddedOrInsertedAreRefusedAsDamaged) {
  const std::string bytes = OldFile(GetParam());
  const auto open = [&](const std::string& b) {
    headless_->boxes.clear();
    ErrorNumber = 0;
    return OpenProblemBytes("old.qor", reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), false);
  };
  ASSERT_TRUE(open(bytes)) << ErrorNumber << " " << MessageText;
  for (const std::string& extra : {std::string(1, '\0'), std::string(4, '\0'), bytes.substr(40, 359)}) {
    EXPECT_FALSE(open(bytes + extra)) << extra.size() << " bytes appended";
    EXPECT_EQ(ErrorNumber, MsgReadError) << extra.size() << " bytes appended";
    EXPECT_FALSE(headless_->boxes.empty());
  }
  // the same bytes duplicated in the middle of the sections
  const std::size_t textEnd = 16 + 4 + 13;
  for (std::size_t at = textEnd; at < bytes.size(); at += 7) {
    const std::string piece = bytes.substr(at, std::min<std::size_t>(31, bytes.size() - at));
    EXPECT_FALSE(open(bytes.substr(0, at) + piece + bytes.substr(at))) << piece.size() << " bytes at " << at;
  }
}

// A plot of any version is read to its end: the sections behind it are read where they stand. Before
// 3.0 the plot's curves are dropped with a message and nothing else of the plot is stored.
TEST_P(OldVersions, APlotIsReadToItsEnd) {
  const TOldFile f = GetParam();
  bool ok = false;
  const double v = static_cast<double>(ParseReal(f.Version, ok));
  WriteAll(Path("plot.qor"), OldFile(f, 3));
  ASSERT_TRUE(OpenProblemFile(false, Path("plot.qor"))) << ErrorNumber << " " << MessageText;
  EXPECT_EQ(ErrorNumber, 0);
  ASSERT_EQ(PlotCount, 1);
  if (v < 3.0) {
    EXPECT_TRUE(PlotList[0].Curves.empty());
    ASSERT_EQ(headless_->boxes.size(), 1u);
  } else {
    ASSERT_EQ(PlotList[0].Curves.size(), 1u);
    EXPECT_EQ(PlotList[0].Curves[0].PointCount, 3);
    EXPECT_TRUE(headless_->boxes.empty());
  }
  // Before 5.507 the plot's window size is that of its record of the window-position section (100, 100
  // to 400, 300 here), not the 400 x 300 its settings of that form are given.
  if (f.Typed && v < 5.507) {
    EXPECT_EQ(PlotList[0].Settings.WindowWidth, 300);
    EXPECT_EQ(PlotList[0].Settings.WindowHeight, 200);
  }
  // the window-position section behind the plot and Min/Max settings was read from its own place
  EXPECT_EQ(ActiveChildWindow, 4);
  EXPECT_TRUE(WindowPlacements[4].Maximized);
}

// Lookup and Arrays tables of any version are read to their ends (their format bytes included): the file
// opens with their values.
TEST_P(OldVersions, LookupAndArraysTablesAreReadToTheirEnds) {
  const TOldFile f = GetParam();
  bool ok = false;
  const double v = static_cast<double>(ParseReal(f.Version, ok));
  WriteAll(Path("tables.qor"), OldFile(f, 0, true));
  ASSERT_TRUE(OpenProblemFile(false, Path("tables.qor"))) << ErrorNumber << " " << MessageText;
  const TTableForm* lookup = TableForm(TableLookup);
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->FirstColumn->Values[2], 8);
  if (v >= 3.2) {
    const TTableForm* arrays = TableForm(TableArrays);
    ASSERT_NE(arrays, nullptr);
    EXPECT_EQ(arrays->FirstColumn->Values[2], 7);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, OldVersions,
                         ::testing::Values(TOldFile{"2.5", true}, TOldFile{"2.5", false}, TOldFile{"3.1", false}, TOldFile{"3.1", true}, TOldFile{"3.3", true},
                                           TOldFile{"3.95", true}, TOldFile{"4.5", true}, TOldFile{"4.7", true},
                                           TOldFile{"5.1", true}, TOldFile{"5.2", true}, TOldFile{"6.0", true},
                                           TOldFile{"6.4", true}, TOldFile{"6.5", true}, TOldFile{"6.546", true}));

TEST_F(FilesTest, FiveOneEightTwoFormReadsBack) {
  SetText("x = 1");
  const std::int32_t x = Add("x");
  Var(x).UnknownNo = 1;
  ParametricColumnVars[0] = static_cast<std::int16_t>(x);
  NewTable(TableParametric, 2, 1)->FirstColumn->Values[2] = 8;
  ASSERT_TRUE(SaveProblemFile(Path("old.qor"), true, false, false));
  EXPECT_EQ(ReadAll(Path("old.qor")).substr(0, 7), "\x06X5.182");
  ASSERT_TRUE(OpenProblemFile(false, Path("old.qor"))) << ErrorNumber;
  EXPECT_EQ(Text(), "x = 1");
  EXPECT_EQ(TableForm(TableParametric)->FirstColumn->Values[2], 8);
  EXPECT_EQ(Var(1).Name, "x");
}

}  // namespace
}  // namespace qor
