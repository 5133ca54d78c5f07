// User Martin-Hou fluid files (.MHE): the pure-fluid and blend layouts, the line numbers of message 336,
// message 355, bounded fields, and the set shared by later objects of the same row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "core/messages.h"
#include "core/substance_table.h"
#include "martinhou_test_support.h"

namespace qor::mhtest {
namespace {

namespace fs = std::filesystem;

constexpr int FileRow = 90;

class MartinHouFileTest : public MartinHouFixture {
 protected:
  void SetUp() override {
    MartinHouFixture::SetUp();
    dir_ = fs::temp_directory_path() / ("qor_mhe_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    ClearRow();
  }
  void TearDown() override {
    ClearRow();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    MartinHouFixture::TearDown();
  }
  static void ClearRow() {
    delete MHCoefficientTable[FileRow];
    MHCoefficientTable[FileRow] = nullptr;
    SubstanceTable[FileRow] = TSubstanceInfo{};
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    SubstanceTable[FileRow].Name = "MYR12";
    SubstanceTable[FileRow].FilePath = path;
    SubstanceTable[FileRow].Kind = 2;
    return path;
  }
  // R12 (set 2) in the pure-fluid layout, one value per line, with comments after some numbers.
  static std::string R12File(bool comments) {
    const TMHCoefficients& c = *MHCoefficientSet(2);
    std::ostringstream out;
    out.precision(21);
    if (comments) out << "// R12 written from the built-in set\n// second comment line\n";
    out << "MYR12|Dichlorodifluoromethane\n120.91  molar mass\n401\n";
    for (int i = 1; i <= 45; ++i) out << "  " << c[i] << (i == 14 ? " R, psia ft3/lbm-R" : "") << "\n";
    for (int i = 66; i <= 78; ++i) out << c[i] << "\n";
    for (int i = 82; i <= 94; ++i) out << c[i] << "\n";
    return out.str();
  }
  fs::path dir_;
};

TEST_F(MartinHouFileTest, PureFormatFileReproducesSet2) {
  Write("MYR12.MHE", R12File(true));
  TMHEFileFluid fluid(FileRow);
  ASSERT_EQ(ErrorNumber, 0) << MessageText;
  ASSERT_NE(fluid.Coefficients, nullptr);
  EXPECT_FALSE(fluid.Zeotropic);
  EXPECT_EQ(fluid.Mw, 120.91L);
  const TMHCoefficients& set2 = *MHCoefficientSet(2);
  for (int i = 1; i <= 45; ++i) EXPECT_EQ((*fluid.Coefficients)[i], set2[i]) << "slot " << i;
  for (int i = 66; i <= 94; ++i) {
    if (i >= 79 && i <= 81) continue;
    EXPECT_EQ((*fluid.Coefficients)[i], set2[i]) << "slot " << i;
  }
  EXPECT_EQ((*fluid.Coefficients)[0], 120.91L);
  // a file fluid's set number is its row, so its vapour pressure takes the natural-log form
  fluid.SubstanceRow = FileRow;
  fluid.Select();
  EXPECT_EQ(MHSetNumber, FileRow);
  // a second object of the row does not read the file again
  fs::remove(SubstanceTable[FileRow].FilePath);
  TMHEFileFluid second(FileRow);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_EQ(second.Coefficients, fluid.Coefficients);
  EXPECT_EQ(second.Mw, 120.91L);
  EXPECT_FALSE(second.Zeotropic);
}


// A set read from a file gets its highest temperature by the rule of the built-in sets: a copy of R12 ends
// where R12 does (its heat capacity reaches the classical value of its molecule), a copy whose heat
// capacity turns down ends at that maximum.
TEST_F(MartinHouFileTest, FileSetEndsWhereItsIdealGasHeatCapacityStopsBeingPhysical) {
  UnitSettings = KelvinKPa();
  Write("MYR12.MHE", R12File(false));
  TMHEFileFluid copy(FileRow);
  ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
  TR12 r12;
  auto cp = [](TPropertyObject& f, Extended T0) {
    ErrorNumber = 0;
    MHCacheSet = -99;
    return Call(f, &TPropertyObject::SpecHeat, T, T0, P, 100);
  };
  EXPECT_NEAR(cp(copy, 950), cp(r12, 950), 1E-9L);
  EXPECT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
  cp(r12, 1000);
  ASSERT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << MessageTextOf(ErrorNumber);
  const std::string builtIn = MessageTextOf(ErrorNumber);
  cp(copy, 1000);
  ASSERT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << MessageTextOf(ErrorNumber);
  const std::string fromFile = MessageTextOf(ErrorNumber);
  EXPECT_NE(builtIn.find("T <= 983.2 K"), std::string::npos) << builtIn;
  EXPECT_NE(fromFile.find("T <= 983.2 K"), std::string::npos) << fromFile;

  // cp0 = a + bb T + c T^2 with c < 0 rises to its maximum at T = -bb/(2 c): 0.000332662/(2 1.159e-7) R,
  // below the classical value of any molecule of its molar mass
  ClearRow();
  TMHCoefficients c = *MHCoefficientSet(2);
  c[36] = -1.159e-7L;
  c[37] = 0;
  std::ostringstream out;
  out.precision(21);
  out << "TURNS\n150\n401\n";  // a molar mass of no built-in fluid
  for (int i = 1; i <= 45; ++i) out << c[i] << "\n";
  for (int i = 66; i <= 78; ++i) out << c[i] << "\n";
  for (int i = 82; i <= 94; ++i) out << c[i] << "\n";
  const std::string text = out.str();
  Write("TURNS.MHE", text);
  ErrorNumber = 0;
  TMHEFileFluid turns(FileRow);
  ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
  const Extended top = 0.000332662L / (2 * 1.159e-7L) / 1.8L;  // 797.3 K
  EXPECT_GT(cp(turns, top - 1), 0);
  EXPECT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
  cp(turns, top + 1);
  ASSERT_EQ(ErrorNumber, msg::TemperatureOutRangeAllowable) << MessageTextOf(ErrorNumber);
  EXPECT_NE(MessageTextOf(ErrorNumber).find("T <= 797.3 K"), std::string::npos) << MessageTextOf(ErrorNumber);
}
TEST_F(MartinHouFileTest, CommentLinesDoNotCountAndTruncationNamesTheLine) {
  const std::string full = R12File(false);
  std::vector<std::string> lines;
  std::istringstream in(full);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // lines: 0 name, 1 molar mass (line 2), 2 marker (line 3), 3.. slots 1..45 (lines 4..48)
  struct Case {
    const char* what;
    std::size_t keep;  // lines kept
    bool comments;
    int line;
  };
  const Case cases[] = {{"only the name line", 1, false, 2},
                        {"cut after slot 10", 13, false, 14},
                        {"cut after slot 10 with comments", 13, true, 14},
                        {"cut in the conductivity block", lines.size() - 1, false, static_cast<int>(lines.size())}};
  for (const Case& c : cases) {
    ClearRow();
    std::string text = c.comments ? "// comment\n//another\n" : "";
    for (std::size_t i = 0; i < c.keep; ++i) text += lines[i] + "\n";
    Write("CUT.MHE", text);
    ErrorNumber = 0;
    TMHEFileFluid fluid(FileRow);
    EXPECT_EQ(ErrorNumber, msg::ErrorReadingLine) << c.what;
    EXPECT_EQ(MessageParams[1], "MYR12|Dichlorodifluoromethane") << c.what;
    EXPECT_EQ(MessageParams[2], std::to_string(c.line)) << c.what;
    EXPECT_EQ(fluid.Coefficients, nullptr) << c.what;
    EXPECT_EQ(MHCoefficientTable[FileRow], nullptr) << c.what;
  }
}

TEST_F(MartinHouFileTest, BadFieldsGive336NamingTheLine) {
  const std::string full = R12File(false);
  std::vector<std::string> lines;
  std::istringstream in(full);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  struct Case {
    const char* what;
    std::size_t index;
    std::string replacement;
  };
  const Case cases[] = {{"text for a number", 10, "abc"},
                        {"not finite", 10, "inf"},
                        {"viscosity form code 7", 48, "7"},
                        {"conductivity form code 0", 61, "0"},
                        {"huge line", 20, std::string(100000, '9')},
                        {"negative molar mass", 1, "-120.91"},
                        {"zero molar mass", 1, "0"}};
  for (const Case& c : cases) {
    ClearRow();
    std::vector<std::string> copy = lines;
    copy[c.index] = c.replacement;
    std::string text;
    for (const auto& line : copy) text += line + "\n";
    Write("BAD.MHE", text);
    ErrorNumber = 0;
    TMHEFileFluid fluid(FileRow);
    EXPECT_EQ(ErrorNumber, msg::ErrorReadingLine) << c.what;
    EXPECT_EQ(MessageParams[2], std::to_string(c.index + 1)) << c.what;
    EXPECT_EQ(fluid.Coefficients, nullptr) << c.what;
  }
}

// A transport block without data may hold any form code, but one too large for a whole number is
// refused at its line like any bad field (the correlation would take it as an int).
TEST_F(MartinHouFileTest, AnEmptyTransportBlockWithAHugeFormCodeGives336) {
  const std::string full = R12File(false);
  std::vector<std::string> lines;
  std::istringstream in(full);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const std::string& code : {std::string("1E30"), std::string("-3E9"), std::string("4294967296")}) {
    ClearRow();
    std::vector<std::string> copy = lines;
    copy[48] = code;  // viscosity form code
    copy[49] = "-1";  // no gas data
    copy[55] = "-1";  // no liquid data
    std::string text;
    for (const auto& line : copy) text += line + "\n";
    Write("EMPTYVISC.MHE", text);
    ErrorNumber = 0;
    TMHEFileFluid fluid(FileRow);
    EXPECT_EQ(ErrorNumber, msg::ErrorReadingLine) << code;
    EXPECT_EQ(MessageParams[2], "49") << code;
    EXPECT_EQ(fluid.Coefficients, nullptr) << code;
  }
  // A small unknown code of an empty block is still taken, and the property says there is no data.
  ClearRow();
  std::vector<std::string> copy = lines;
  copy[48] = "9";
  copy[49] = "-1";
  copy[55] = "-1";
  std::string text;
  for (const auto& line : copy) text += line + "\n";
  Write("EMPTYVISC.MHE", text);
  ErrorNumber = 0;
  TMHEFileFluid fluid(FileRow);
  ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
  ASSERT_NE(fluid.Coefficients, nullptr);
}

TEST_F(MartinHouFileTest, MissingFileGives355WithTheName) {
  const std::string path = (dir_ / "NOFILE.MHE").string();
  SubstanceTable[FileRow].FilePath = path;
  TMHEFileFluid fluid(FileRow);
  EXPECT_EQ(ErrorNumber, msg::IOErrorEncounteredWhile);
  EXPECT_EQ(MessageParams[2], path);
  EXPECT_NE(MessageText.find(path), std::string::npos);
  // the object then reports an error for every property instead of a value
  ErrorNumber = 0;
  EXPECT_EQ(Call(fluid, &TPropertyObject::Enthalpy, T, 600, P, 50), -999);
  EXPECT_GT(ErrorNumber, 0);
}

TEST_F(MartinHouFileTest, BlendFormat) {
  // a blend layout built from set 2: bubble and dew lines equal, glide values z0, g1..g5
  const TMHCoefficients& c = *MHCoefficientSet(2);
  std::ostringstream out;
  out.precision(21);
  out << "BLEND|test blend\n100\n400.0005\n";
  for (int i = 1; i <= 7; ++i) out << c[i] << "\n";
  for (int i = 0; i <= 5; ++i) out << (i + 1) << " " << (i + 11) << "\n";
  for (int i = 14; i <= 44; ++i) out << c[i] << "\n";
  out << "13\n";  // 13 glide values: two beyond slot 65 are read but not kept
  for (int i = 0; i < 13; ++i) out << (100 + i) << "\n";
  for (int i = 66; i <= 78; ++i) out << c[i] << "\n";
  for (int i = 82; i <= 94; ++i) out << c[i] << "\n";
  Write("BLEND.MHE", out.str());
  TMHEFileFluid fluid(FileRow);
  ASSERT_EQ(ErrorNumber, 0) << MessageTextOf(ErrorNumber);
  EXPECT_TRUE(fluid.Zeotropic);
  const TMHCoefficients& s = *fluid.Coefficients;
  EXPECT_EQ(s[8], 1);
  EXPECT_EQ(s[48], 11);
  EXPECT_EQ(s[13], 6);
  EXPECT_EQ(s[53], 16);
  EXPECT_EQ(s[45], 1);
  EXPECT_EQ(s[55], 100);
  EXPECT_EQ(s[65], 110);
  EXPECT_EQ(s[66], c[66]);
  EXPECT_EQ(s[0], 100);
  // a bad count is reported at the next value line
  ClearRow();
  std::string text = out.str();
  text.replace(text.find("\n13\n"), 4, "\n-3\n");
  Write("BLEND.MHE", text);
  ErrorNumber = 0;
  TMHEFileFluid bad(FileRow);
  EXPECT_EQ(ErrorNumber, msg::ErrorReadingLine);
  EXPECT_EQ(MessageParams[2], std::to_string(3 + 7 + 6 + 31 + 1));
}

}  // namespace
}  // namespace qor::mhtest
