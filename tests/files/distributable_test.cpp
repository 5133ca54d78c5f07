// Distributable programs: the builder's file layout and record, its refusals (extension, the running
// program as target, a missing problem file), and the reading of the block back, which tells an ordinary
// program file from a distributable one and reports every cut or damaged block.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/globals.h"
#include "core/message_ids.h"
#include "core/units.h"
#include "driver/engine.h"
#include "files/defaults_file.h"
#include "files/distributable.h"
#include "platform/program_file.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class Distributable : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
    ASSERT_GT(UnitList.Count(), 10u);
    ErrorNumber = 0;
    dir_ = fs::temp_directory_path() / ("qor_distributable_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A stand-in for the program file and three problem files of different lengths.
    program_ = (dir_ / "program").string();
    WriteAll(program_, std::string("\x7f" "ELF") + std::string(3000, 'p'));
    for (int i = 1; i <= 3; ++i) WriteAll(Problem(i), std::string(100 * i, static_cast<char>('0' + i)));
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ErrorNumber = 0;
  }
  std::string Problem(int i) const { return (dir_ / ("pump" + std::to_string(i) + ".qor")).string(); }
  TDistributableSetup Setup(const std::string& exe) const {
    TDistributableSetup s;
    s.ExeName = (dir_ / exe).string();
    s.ShowStartupMsg = true;
    s.StartupText = "Pump sizing\r\nby the design office";
    s.SplashLines = {"Pump", "sizing", "2026"};
    return s;
  }

  fs::path dir_;
  std::string program_;
};

TEST_F(Distributable, TheFileHoldsProgramUnitsProblemsDefaultsAndRecord) {
  TDistributableSetup s = Setup("PUMP");
  // Pages 1 and 3 filled, page 2 empty: page 3 becomes problem 2 with its own texts and options.
  s.Pages[0].Path = Problem(1);
  s.Pages[0].MenuText = "  Pump one";
  s.Pages[2].Path = Problem(3);
  s.Pages[2].MenuText = "Pump three";
  s.Pages[2].Help = "/home/eng/doc/MANUAL.HTM";
  s.Pages[2].Options[OptionEquationsVisible - 1] = false;
  s.Pages[2].Options[OptionTableMenu - 1] = true;
  TStandAloneInfo built;
  ASSERT_TRUE(BuildDistributableProgram(s, program_, "/nonexistent/running", &built)) << ErrorNumber;
  const fs::path target = dir_ / "PUMP.EXE";
  ASSERT_TRUE(fs::exists(target));
  EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::none);
  const std::string bytes = ReadAll(target);
  const std::string program = ReadAll(program_);
  EXPECT_EQ(bytes.substr(0, program.size()), program);

  TDistributableBlock block;
  ASSERT_EQ(ReadDistributableBlock(target.string(), block), TDistributableState::Distributable) << block.Damage;
  const TStandAloneInfo& info = block.Info;
  EXPECT_EQ(info.InfoVersion, 3);
  EXPECT_EQ(info.ProgramSize, static_cast<std::int32_t>(program.size()));
  EXPECT_EQ(info.UnitsOffset, info.ProgramSize);
  EXPECT_EQ(info.FileCount, 2);
  EXPECT_EQ(info.EmbeddedOffset[0], info.UnitsOffset + 2 + 180 * static_cast<std::int32_t>(UnitList.Count()));
  EXPECT_EQ(info.EmbeddedOffset[1], info.EmbeddedOffset[0] + 100);
  EXPECT_EQ(info.DefaultsOffset, info.EmbeddedOffset[1] + 300);
  EXPECT_EQ(info.EmbeddedOffset[2], 0);
  EXPECT_EQ(bytes.size(), info.DefaultsOffset + DefaultsRecordSize + StandAloneInfoSize + 4);
  EXPECT_EQ(bytes.substr(static_cast<std::size_t>(info.EmbeddedOffset[1]), 300), std::string(300, '3'));
  EXPECT_EQ(bytes.substr(static_cast<std::size_t>(info.DefaultsOffset), DefaultsRecordSize), DefaultsRecord());
  EXPECT_EQ(info.EmbeddedName[0], "pump1.qor");
  EXPECT_EQ(info.EmbeddedName[1], "pump3.qor");
  EXPECT_EQ(info.EmbeddedMenuText[0], "Pump one");
  EXPECT_EQ(info.EmbeddedMenuText[1], "Pump three");
  EXPECT_EQ(info.EmbeddedHelp[0], "");
  EXPECT_EQ(info.EmbeddedHelp[1], "../MANUAL.HTM");
  EXPECT_TRUE(info.Option(OptionEquationsVisible, 1));
  EXPECT_FALSE(info.Option(OptionEquationsVisible, 2));
  EXPECT_FALSE(info.Option(OptionTableMenu, 1));
  EXPECT_TRUE(info.Option(OptionTableMenu, 2));
  EXPECT_TRUE(info.ShowStartupMsg);
  EXPECT_EQ(info.StartupText, "Pump sizing\r\nby the design office");
  EXPECT_EQ(info.SplashLines[2], "2026");
  // The record read back is the record written.
  EXPECT_EQ(StandAloneInfoBytes(info), StandAloneInfoBytes(built));

  // The units come back from the block.
  TUnitList units;
  ASSERT_TRUE(ReadUnitsBlock(reinterpret_cast<const std::uint8_t*>(bytes.data()) + info.UnitsOffset,
                             bytes.size() - static_cast<std::size_t>(info.UnitsOffset), units));
  EXPECT_EQ(units.Count(), UnitList.Count());
}

TEST_F(Distributable, NoProblemsStillGiveUnitsDefaultsAndRecord) {
  ASSERT_TRUE(BuildDistributableProgram(Setup("empty.exe"), program_, ""));
  TDistributableBlock block;
  ASSERT_EQ(ReadDistributableBlock((dir_ / "empty.exe").string(), block), TDistributableState::Distributable)
      << block.Damage;
  EXPECT_EQ(block.Info.FileCount, 0);
  EXPECT_EQ(block.Info.DefaultsOffset, block.Info.UnitsOffset + 2 + 180 * static_cast<std::int32_t>(UnitList.Count()));
}

TEST_F(Distributable, TheBuilderRefusesWhatItCannotWrite) {
  struct Case {
    const char* exe;
    std::int32_t message;
  };
  for (const Case& c : {Case{"PUMP.COM", msg::DistributableFileNameEXE}, Case{"PUMP.EXE2", msg::DistributableFileNameEXE}}) {
    SCOPED_TRACE(c.exe);
    ErrorNumber = 0;
    EXPECT_FALSE(BuildDistributableProgram(Setup(c.exe), program_, ""));
    EXPECT_EQ(ErrorNumber, c.message);
    EXPECT_FALSE(fs::exists(dir_ / c.exe));
  }
  // The running program (here the program being copied under the name the setup gives) is never replaced.
  const std::string running = (dir_ / "RUNNING.EXE").string();
  fs::copy_file(program_, running);
  const std::string before = ReadAll(running);
  ErrorNumber = 0;
  EXPECT_FALSE(BuildDistributableProgram(Setup("RUNNING.EXE"), program_, running));
  EXPECT_EQ(ErrorNumber, msg::DistributableProgramCannotWritten);
  EXPECT_EQ(ReadAll(running), before);
  ErrorNumber = 0;
  EXPECT_FALSE(BuildDistributableProgram(Setup("RUNNING.EXE"), running, "/nonexistent"));
  EXPECT_EQ(ErrorNumber, msg::DistributableProgramCannotWritten);
  // A link to the running program is the running program.
  fs::create_symlink(running, dir_ / "LINK.EXE");
  ErrorNumber = 0;
  EXPECT_FALSE(BuildDistributableProgram(Setup("LINK.EXE"), program_, running));
  EXPECT_EQ(ErrorNumber, msg::DistributableProgramCannotWritten);
  EXPECT_EQ(ReadAll(running), before);
  // The platform layer finds the running program's own file.
  const std::string self = platform::RunningProgramPath();
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(platform::SameFile(self, self));
  EXPECT_FALSE(platform::SameFile(self, program_));

  // A missing problem file: message 374 with its name; the target has no record and no closing number.
  TDistributableSetup missing = Setup("MISSING");
  missing.Pages[0].Path = Problem(1);
  missing.Pages[1].Path = (dir_ / "gone.qor").string();
  ErrorNumber = 0;
  EXPECT_FALSE(BuildDistributableProgram(missing, program_, ""));
  EXPECT_EQ(ErrorNumber, msg::FileNotFound);
  EXPECT_EQ(MessageParams[1], (dir_ / "gone.qor").string());
  TDistributableBlock block;
  EXPECT_EQ(ReadDistributableBlock((dir_ / "MISSING.EXE").string(), block), TDistributableState::Ordinary);
}

TEST_F(Distributable, EveryCutOrDamageOfTheBlockIsDetected) {
  TDistributableSetup s = Setup("CUT.EXE");
  s.Pages[0].Path = Problem(2);
  ASSERT_TRUE(BuildDistributableProgram(s, program_, ""));
  const std::string whole = ReadAll(dir_ / "CUT.EXE");
  const fs::path damaged = dir_ / "damaged";
  TDistributableBlock block;
  // An ordinary program file, and one whose last bytes are not the closing number.
  EXPECT_EQ(ReadDistributableBlock(program_, block), TDistributableState::Ordinary);
  WriteAll(damaged, whole.substr(0, whole.size() - 1));
  EXPECT_EQ(ReadDistributableBlock(damaged.string(), block), TDistributableState::Ordinary);
  // The record cut by each length from 1 byte to all of it, the closing number kept.
  const std::size_t recordAt = whole.size() - StandAloneTailSize;
  const std::string magic = whole.substr(whole.size() - 4);
  for (std::size_t cut = 1; cut <= StandAloneInfoSize; ++cut) {
    const std::string bytes = whole.substr(0, recordAt + StandAloneInfoSize - cut) + magic;
    ASSERT_EQ(ReadDistributableBlockOf(bytes, block), TDistributableState::Damaged) << "cut " << cut;
    ASSERT_FALSE(block.Damage.empty());
  }
  // A file cut the same way reads the same.
  WriteAll(damaged, whole.substr(0, recordAt + 100) + magic);
  EXPECT_EQ(ReadDistributableBlock(damaged.string(), block), TDistributableState::Damaged);
  // The fields that place the pieces, each changed by one.
  struct Field {
    const char* name;
    std::size_t offset;
  };
  for (const Field& f : {Field{"version", 0}, Field{"program size", 1027}, Field{"units", 1031},
                         Field{"defaults", 1035}, Field{"count", 1039}, Field{"problem 1", 4113},
                         Field{"problem 2", 4117}}) {
    SCOPED_TRACE(f.name);
    std::string bytes = whole;
    bytes[recordAt + f.offset] = static_cast<char>(bytes[recordAt + f.offset] + 1);
    WriteAll(damaged, bytes);
    EXPECT_EQ(ReadDistributableBlock(damaged.string(), block), TDistributableState::Damaged);
  }
  // Bytes lost inside the block (the units, the problem, the defaults) move the record's positions.
  for (const std::size_t at : {static_cast<std::size_t>(block.Info.UnitsOffset) + 5, recordAt - 10}) {
    WriteAll(damaged, whole.substr(0, at) + whole.substr(at + 1));
    EXPECT_EQ(ReadDistributableBlock(damaged.string(), block), TDistributableState::Damaged) << at;
  }
  // The whole file reads as built.
  WriteAll(damaged, whole);
  EXPECT_EQ(ReadDistributableBlock(damaged.string(), block), TDistributableState::Distributable) << block.Damage;
}

}  // namespace
}  // namespace qor
