// Distributable programs: the builder's file layout and record, its refusals (extension, the running
// program as target, a missing problem file), and the reading of the block back, which tells an ordinary
// program file from a distributable one and reports every cut or damaged block.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/error_state.h"
#include "core/program_settings.h"
#include "core/message_ids.h"
#include "core/neighbours.h"
#include "core/units.h"
#include "driver/engine.h"
#include "files/defaults_file.h"
#include "files/distributable.h"
#include "files/problem_file.h"
#include "platform/headless.h"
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
    headless_ = StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR)).Headless;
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

  // A problem file with the given equations.
  std::string SaveProblem(const std::string& name, const std::string& text) const {
    CurrentNeighbours().Editor->SetText(text);
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(SaveProblemFile(path, false, false, false));
    return path;
  }
  // Starts the engine as the program does, with the program file and a data folder of its own.
  const TEngine& StartAs(const std::string& programFile, const std::string& dataFolder) {
    TEngineOptions options = TEngineOptions::WithData(dataFolder);
    options.Libraries = false;
    StartProgramFile = programFile;
    const TEngine& engine = StartEngine(options);
    StartProgramFile.clear();
    headless_ = engine.Headless;
    return engine;
  }
  // A real executable to stand for the program file: a small system program, else this test program.
  static std::string ElfProgram() {
    std::error_code ec;
    return fs::is_regular_file("/bin/true", ec) ? std::string("/bin/true") : platform::RunningProgramPath();
  }

  platform::HeadlessState* headless_ = nullptr;
  fs::path dir_;
  std::string program_;
};

// The process the external routine libraries run in is written beside the distributable program (a
// program elsewhere finds it beside itself), as a program.
TEST_F(Distributable, TheRoutineHostGoesBesideTheProgram) {
  const fs::path from = dir_ / "build";
  const fs::path to = dir_ / "recv" / "app";
  fs::create_directories(from);
  fs::create_directories(to);
  const std::string program = (from / "qorvant").string();
  WriteAll(program, std::string("\x7f" "ELF") + std::string(100, 'q'));
  WriteAll((from / "qor-routine-host").string(), std::string("\x7f" "ELF") + std::string(50, 'h'));
  TDistributableSetup s = Setup("recv/app/PUMP");
  s.Pages[0].Path = Problem(1);
  const mode_t mask = ::umask(022);
  const TResult made = BuildDistributableProgram(s, program, "/nonexistent/running");
  ::umask(mask);
  ASSERT_TRUE(made) << made.Failure.Text;
  EXPECT_EQ(ReadAll(to / "qor-routine-host"), ReadAll(from / "qor-routine-host"));
  EXPECT_EQ(fs::status(to / "qor-routine-host").permissions(), static_cast<fs::perms>(0755));
}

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
  const mode_t mask = ::umask(022);
  const TResult made = BuildDistributableProgram(s, program_, "/nonexistent/running", &built);
  ::umask(mask);
  ASSERT_TRUE(made) << made.Failure.Text;
  // the name as typed, without an extension added; a program's mode under the user's mask
  const fs::path target = dir_ / "PUMP";
  ASSERT_TRUE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir_ / "PUMP.EXE"));
  EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0755));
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
  EXPECT_EQ(info.EmbeddedHelp[1], "../eng/doc/MANUAL.HTM");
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

// A help file keeps its folders below the first level: that level gives way to the program's own folder.
TEST(DistributableHelpPath, TheFirstFolderLevelGivesWayToTheProgramFolder) {
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"C:\\WORK\\HELP\\PUMP.HLP", "..\\HELP\\PUMP.HLP"},
      {"/home/eng/doc/MANUAL.HTM", "../eng/doc/MANUAL.HTM"},
      {"/srv/help/PUMP.TXT", "../help/PUMP.TXT"},
      {"PUMP.TXT", "../PUMP.TXT"},
      {"docs/PUMP.TXT", "../docs/PUMP.TXT"},
      {"..\\DOCS\\A.HTM", "..\\DOCS\\A.HTM"},
      {"../docs/A.HTM", "../docs/A.HTM"},
      {"docs/../A.HTM", "docs/../A.HTM"},
      {"C:\\PUMP.HLP", "PUMP.HLP"},
      {"/PUMP.HLP", "PUMP.HLP"},
      {"  /opt/x/y.txt  ", "../x/y.txt"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RelativeHelpPath(c.typed), c.stored) << c.typed;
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
  // a name that names no file
  for (const Case& c : {Case{"", msg::DistributableProgramNeedsFile}, Case{"sub/", msg::DistributableProgramNeedsFile},
                        Case{"  ", msg::DistributableProgramNeedsFile}}) {
    SCOPED_TRACE(c.exe);
    const TResult built = BuildDistributableProgram(Setup(c.exe), program_, "");
    EXPECT_FALSE(built);
    EXPECT_EQ(built.Failure.MessageId, c.message);
  }
  // any extension is the user's choice
  for (const char* exe : {"PUMP.COM", "pump_app", "Pump.EXE"}) {
    SCOPED_TRACE(exe);
    EXPECT_TRUE(BuildDistributableProgram(Setup(exe), program_, ""));
    EXPECT_TRUE(fs::exists(dir_ / exe));
  }
  // The running program (here the program being copied under the name the setup gives) is never replaced.
  const std::string running = (dir_ / "RUNNING.EXE").string();
  fs::copy_file(program_, running);
  const std::string before = ReadAll(running);
  TResult built = BuildDistributableProgram(Setup("RUNNING.EXE"), program_, running);
  EXPECT_FALSE(built);
  EXPECT_EQ(built.Failure.MessageId, msg::DistributableProgramCannotWritten);
  EXPECT_EQ(ReadAll(running), before);
  built = BuildDistributableProgram(Setup("RUNNING.EXE"), running, "/nonexistent");
  EXPECT_FALSE(built);
  EXPECT_EQ(built.Failure.MessageId, msg::DistributableProgramCannotWritten);
  // A link to the running program is the running program.
  fs::create_symlink(running, dir_ / "LINK.EXE");
  built = BuildDistributableProgram(Setup("LINK.EXE"), program_, running);
  EXPECT_FALSE(built);
  EXPECT_EQ(built.Failure.MessageId, msg::DistributableProgramCannotWritten);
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
  built = BuildDistributableProgram(missing, program_, "");
  EXPECT_FALSE(built);
  EXPECT_EQ(built.Failure.MessageId, msg::FileNotFound);
  EXPECT_EQ(built.Failure.Params[0], (dir_ / "gone.qor").string());
  TDistributableBlock block;
  EXPECT_EQ(ReadDistributableBlock((dir_ / "MISSING").string(), block), TDistributableState::Ordinary);
}

// The builder writes under the name given and nowhere else: a name longer than the setup keeps is refused
// (never cut to the name of another file), and a file already there, or a routine host of other content
// beside it, is replaced only when the user agreed. A failed build leaves what was there as it was.
TEST_F(Distributable, TheBuilderWritesOnlyTheNameGivenAndOverAFileOnlyWhenAgreed) {
  const std::string userText = "the user's own text\n";
  // Names of 256 characters and more, as the full path typed: the first 255 name another file, which holds
  // the user's text; 255 characters are a name.
  for (const std::size_t length : {std::size_t{256}, std::size_t{262}, std::size_t{400}}) {
    SCOPED_TRACE(length);
    const std::string folder = dir_.string() + "/";
    ASSERT_LT(folder.size() + 20, std::size_t{255});
    const std::string typed = folder + std::string(length - folder.size(), 'n');
    const std::string cut = typed.substr(0, 255);
    WriteAll(cut, userText);
    const TResult built = BuildDistributableProgram(Setup(typed.substr(folder.size())), program_, "", nullptr, true);
    EXPECT_FALSE(built);
    EXPECT_EQ(built.Failure.Text, "The EXE Name has " + std::to_string(length) +
                                      " characters, more than the 255 it may have: nothing was written.");
    EXPECT_EQ(ReadAll(cut), userText);
    std::error_code ec;
    EXPECT_FALSE(fs::exists(typed, ec));
    fs::remove(cut);
  }
  TDistributableBlock block;
  const std::string at255 = std::string(255 - dir_.string().size() - 1, 'm');
  EXPECT_TRUE(BuildDistributableProgram(Setup(at255), program_, ""));
  EXPECT_EQ(ReadDistributableBlock((dir_ / at255).string(), block), TDistributableState::Distributable);

  // An ordinary file under the name: refused with its name unless agreed, then replaced.
  const fs::path exist = dir_ / "exist.txt";
  WriteAll(exist, userText);
  TDistributableSetup s = Setup("exist.txt");
  s.Pages[0].Path = Problem(1);
  EXPECT_EQ(DistributableFilesReplaced(s, program_), std::vector<std::string>{exist.string()});
  TResult built = BuildDistributableProgram(s, program_, "");
  EXPECT_FALSE(built);
  EXPECT_EQ(built.Failure.Text, exist.string() + " already exists and was not replaced: the distributable program was not written.");
  EXPECT_EQ(ReadAll(exist), userText);
  // Agreed, but a problem file is missing: nothing is written, the old file stays whole.
  TDistributableSetup missing = s;
  missing.Pages[1].Path = (dir_ / "gone.qor").string();
  built = BuildDistributableProgram(missing, program_, "", nullptr, true);
  EXPECT_EQ(built.Failure.MessageId, msg::FileNotFound);
  EXPECT_EQ(ReadAll(exist), userText);
  ASSERT_TRUE(BuildDistributableProgram(s, program_, "", nullptr, true));
  EXPECT_EQ(ReadDistributableBlock(exist.string(), block), TDistributableState::Distributable);

  // Never written over a problem it carries, nor under the routine host's name, nor in a folder's place.
  fs::create_directories(dir_ / "folder");
  for (const std::string& name : {std::string("pump1.qor"), std::string("qor-routine-host"), std::string("folder")}) {
    SCOPED_TRACE(name);
    const std::string before = fs::is_regular_file(dir_ / name) ? ReadAll(dir_ / name) : std::string();
    TDistributableSetup carrying = Setup(name);
    carrying.Pages[0].Path = Problem(1);
    built = BuildDistributableProgram(carrying, program_, "", nullptr, true);
    EXPECT_FALSE(built);
    EXPECT_EQ(built.Failure.Text.rfind("The distributable program cannot be written to " + (dir_ / name).string() + ": ", 0), 0u)
        << built.Failure.Text;
    EXPECT_EQ(fs::is_regular_file(dir_ / name) ? ReadAll(dir_ / name) : std::string(), before);
  }

  // The routine host beside the target: the same bytes are left as they are; other bytes are replaced
  // only when agreed.
  const fs::path from = dir_ / "build";
  const fs::path to = dir_ / "app";
  fs::create_directories(from);
  fs::create_directories(to);
  const std::string program = (from / "qorvant").string();
  WriteAll(program, std::string("\x7f" "ELF") + std::string(100, 'q'));
  WriteAll(from / "qor-routine-host", std::string("\x7f" "ELF") + std::string(50, 'h'));
  WriteAll(to / "qor-routine-host", "a program of the user's\n");
  TDistributableSetup host = Setup("app/PUMP");
  EXPECT_EQ(DistributableFilesReplaced(host, program), std::vector<std::string>{(to / "qor-routine-host").string()});
  built = BuildDistributableProgram(host, program, "");
  EXPECT_EQ(built.Failure.Text, (to / "qor-routine-host").string() +
                                    " already exists and was not replaced: the distributable program was not written.");
  EXPECT_FALSE(fs::exists(to / "PUMP"));
  EXPECT_EQ(ReadAll(to / "qor-routine-host"), "a program of the user's\n");
  ASSERT_TRUE(BuildDistributableProgram(host, program, "", nullptr, true));
  EXPECT_EQ(ReadAll(to / "qor-routine-host"), ReadAll(from / "qor-routine-host"));
  EXPECT_EQ(DistributableFilesReplaced(host, program), std::vector<std::string>{(to / "PUMP").string()});
}

// Each field longer than the record or an .MDI file keeps is refused by name; nothing is cut or written.
TEST_F(Distributable, FieldsLongerThanTheRecordKeepsAreRefusedByName) {
  struct TCase {
    std::function<void(TDistributableSetup&)> Change;
    std::string Field;
    bool Build, Mdi;  // refused by the build, by the .MDI file
  };
  const std::string longName(256, 'x');
  const std::vector<TCase> cases = {
      {[&](TDistributableSetup& s) { s.StartupText = std::string(1024, 's'); }, "startup message", true, true},
      {[&](TDistributableSetup& s) { s.SplashLines[1] = longName; }, "splash screen message line 2", true, true},
      {[&](TDistributableSetup& s) { s.Pages[2].MenuText = longName; }, "menu text of File 3", true, true},
      {[&](TDistributableSetup& s) { s.Pages[1].Help = "/doc/" + longName; }, "help file of File 2", true, true},
      // a long folder is the .MDI file's matter only: the record keeps the file's name
      {[&](TDistributableSetup& s) { s.Pages[0].Path = "/" + longName + "/p.qor"; }, "file name of File 1", false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    TDistributableSetup s = Setup("LONG");
    for (int i = 1; i <= 3; ++i) s.Pages[static_cast<std::size_t>(i - 1)].Path = Problem(i);
    c.Change(s);
    const TResult fits = CheckSetupFits(s, false);
    EXPECT_EQ(!fits, c.Build);
    if (c.Build) {
      EXPECT_NE(fits.Failure.Text.find("The " + c.Field + " has "), std::string::npos) << fits.Failure.Text;
      EXPECT_FALSE(BuildDistributableProgram(s, program_, ""));
      EXPECT_FALSE(fs::exists(dir_ / "LONG"));
    }
    const std::string mdi = (dir_ / "long.mdi").string();
    const TResult written = WriteMdiFile(mdi, s);
    EXPECT_EQ(!written, c.Mdi);
    if (c.Mdi) {
      EXPECT_NE(written.Failure.Text.find("The " + c.Field + " has "), std::string::npos) << written.Failure.Text;
      EXPECT_FALSE(fs::exists(mdi));
    }
    fs::remove(mdi);
  }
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

TEST_F(Distributable, TheProgramStartsWithTheSettingsUnitsAndProblemsOfItsOwnFile) {
  // Defaults stored at build time that the data folder's QOR.DFT does not hold.
  DefaultStopCriteria.MaxIterations = 77;
  DefaultPreferences.SetWord(TPreferences::OffAutosaveMinutes, 4);
  const std::size_t unitCount = UnitList.Count();
  TDistributableSetup s = Setup("TWO.EXE");
  s.Pages[0].Path = SaveProblem("first.qor", "a = 2\r\nb = a * 3");
  s.Pages[0].MenuText = "First";
  s.Pages[1].Path = SaveProblem("second.qor", "L = convert(ft, m)");
  s.Pages[1].MenuText = "Second";
  s.Pages[1].Options[OptionEquationsVisible - 1] = false;
  ASSERT_TRUE(BuildDistributableProgram(s, program_, ""));
  const std::string built = (dir_ / "TWO.EXE").string();

  // A data folder with defaults of its own and no unit definitions at all.
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  fs::copy_file(fs::path(QOR_SOURCE_DATA_DIR) / "QOR.DFT", data / "QOR.DFT");
  const TEngine& engine = StartAs(built, data.string());
  ASSERT_FALSE(engine.MustEnd);
  EXPECT_TRUE(DistributableMode);
  EXPECT_EQ(DistributableProgramFile, built);
  EXPECT_EQ(DistributableInfo.FileCount, 2);
  EXPECT_EQ(DistributableInfo.EmbeddedMenuText[1], "Second");
  EXPECT_FALSE(DistributableInfo.Option(OptionEquationsVisible, 2));
  EXPECT_EQ(StopCriteria.MaxIterations, 77);
  EXPECT_EQ(Preferences.Word(TPreferences::OffAutosaveMinutes), 4);
  EXPECT_EQ(UnitList.Count(), unitCount);
  TDimensionVector exponents;
  ErrorNumber = 0;
  EXPECT_NEAR(static_cast<double>(FindUnit("FT", exponents)), 0.3048, 1e-12);
  EXPECT_EQ(ErrorNumber, 0);
  EXPECT_TRUE(headless_->boxes.empty());
  EXPECT_EQ(DistributableTitle(built), "TWO");

  // The problem of the variant the command line chooses; a number beyond the problems opens the last.
  struct Case {
    std::vector<std::string> line;
    std::int16_t index;
    const char* text;
  };
  for (const Case& c : {Case{{}, 1, "a = 2\r\nb = a * 3"}, Case{{"/2"}, 2, "L = convert(ft, m)"},
                        Case{{"/5"}, 2, "L = convert(ft, m)"}, Case{{"/x", "/1"}, 1, "a = 2\r\nb = a * 3"}}) {
    SCOPED_TRACE(c.index);
    DistributableFileIndex = VariantOfCommandLine(c.line);
    ASSERT_TRUE(OpenEmbeddedProblem());
    EXPECT_EQ(DistributableFileIndex, c.index);
    EXPECT_EQ(CurrentNeighbours().Editor->Text(), c.text);
  }

  // A damaged variable-information file beside a problem is told, naming its line; the problem opens.
  WriteAll(dir_ / "first.VAR", "a line without its fields\r\n");
  AddSearchDirectory(dir_.string());
  headless_->boxes.clear();
  DistributableFileIndex = 1;
  ASSERT_TRUE(OpenEmbeddedProblem());
  EXPECT_EQ(CurrentNeighbours().Editor->Text(), "a = 2\r\nb = a * 3");
  ASSERT_EQ(headless_->boxes.size(), 1u);
  EXPECT_NE(headless_->boxes[0].text.find("first.VAR, line 1"), std::string::npos) << headless_->boxes[0].text;
  fs::remove(dir_ / "first.VAR");
  headless_->boxes.clear();

  // The same data folder with an ordinary program file: its own defaults, and no units to read.
  const TEngine& ordinary = StartAs(program_, data.string());
  EXPECT_FALSE(ordinary.MustEnd);
  EXPECT_FALSE(DistributableMode);
  EXPECT_EQ(StopCriteria.MaxIterations, 250);
  EXPECT_EQ(UnitList.Count(), 0u);
}

TEST_F(Distributable, TheVariantComesFromTheFirstSlashDigitParameter) {
  struct Case {
    std::vector<std::string> line;
    std::int16_t variant;
  };
  for (const Case& c : {Case{{}, 1}, Case{{"/x"}, 1}, Case{{"/2", "/3"}, 2}, Case{{"/6", "/0"}, 1},
                        Case{{"pump.qor", "/4"}, 4}, Case{{"2"}, 1}, Case{{"/5x"}, 5}})
    EXPECT_EQ(VariantOfCommandLine(c.line), c.variant) << (c.line.empty() ? "" : c.line.front());
}

TEST_F(Distributable, TheExecutableImageIsMeasuredFromItsHeaders) {
  for (const std::string& path : {ElfProgram(), platform::RunningProgramPath()}) {
    SCOPED_TRACE(path);
    const std::string bytes = ReadAll(path);
    const auto readAt = [&](std::int64_t offset, void* out, std::size_t n) {
      if (offset < 0 || offset + static_cast<std::int64_t>(n) > static_cast<std::int64_t>(bytes.size())) return false;
      std::memcpy(out, bytes.data() + offset, n);
      return true;
    };
    EXPECT_EQ(platform::ProgramImageSize(readAt), static_cast<std::int64_t>(bytes.size()));
  }
  const std::string text = "not a program";
  EXPECT_EQ(platform::ProgramImageSize([&](std::int64_t, void* out, std::size_t n) {
              std::memcpy(out, text.data(), std::min(n, text.size()));
              return n <= text.size();
            }),
            -1);
}

TEST_F(Distributable, ACutOrDamagedBlockEndsTheStartWithAMessage) {
  const std::string elf = (dir_ / "elf").string();
  fs::copy_file(ElfProgram(), elf);
  TDistributableSetup s = Setup("CUT.EXE");
  s.Pages[0].Path = SaveProblem("one.qor", "x = 1");
  ASSERT_TRUE(BuildDistributableProgram(s, elf, ""));
  const std::string whole = ReadAll(dir_ / "CUT.EXE");
  const std::string program = ReadAll(elf);
  TDistributableBlock block;
  ASSERT_EQ(ReadDistributableBlockOf(whole, block), TDistributableState::Distributable) << block.Damage;
  EXPECT_EQ(ReadDistributableBlockOf(program, block), TDistributableState::Ordinary);
  // The file cut by every length of the record and its closing number: the closing number is gone, and
  // the bytes after the executable image tell the cut block from an ordinary program.
  for (std::size_t cut = 1; cut <= StandAloneTailSize; ++cut)
    ASSERT_EQ(ReadDistributableBlockOf(std::string_view(whole).substr(0, whole.size() - cut), block),
              TDistributableState::Damaged)
        << "cut " << cut;
  // One stray byte after an ordinary program is a damaged block too.
  EXPECT_EQ(ReadDistributableBlockOf(program + "x", block), TDistributableState::Damaged);

  // At start-up: message 355 with what is wrong and the file, and the program ends.
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  fs::copy_file(fs::path(QOR_SOURCE_DATA_DIR) / "QOR.DFT", data / "QOR.DFT");
  fs::copy_file(fs::path(QOR_SOURCE_DATA_DIR) / "UNITS.TXT", data / "UNITS.TXT");
  const std::string damaged = (dir_ / "DAMAGED.EXE").string();
  std::string changed = whole;
  changed[whole.size() - StandAloneTailSize + 1039] = 9;  // the number of problems
  for (const std::string& bytes : {whole.substr(0, whole.size() - 1), whole.substr(0, whole.size() - 5000), changed}) {
    WriteAll(damaged, bytes);
    const TEngine& engine = StartAs(damaged, data.string());
    EXPECT_TRUE(engine.MustEnd);
    EXPECT_FALSE(DistributableMode);
    ASSERT_EQ(headless_->boxes.size(), 1u);
    EXPECT_NE(headless_->boxes[0].text.find("IO error (distributable program block: "), std::string::npos) << headless_->boxes[0].text;
    EXPECT_NE(headless_->boxes[0].text.find(damaged), std::string::npos);
  }
  // The whole file and the plain executable start, without a message.
  for (const std::string& file : {(dir_ / "CUT.EXE").string(), elf}) {
    const TEngine& engine = StartAs(file, data.string());
    EXPECT_FALSE(engine.MustEnd) << file;
    EXPECT_EQ(DistributableMode, file != elf);
    EXPECT_TRUE(headless_->boxes.empty());
    EXPECT_GT(UnitList.Count(), 10u);
  }
  DistributableMode = false;
}

TEST_F(Distributable, MdiFilesOfEveryVersionFillTheSetup) {
  TDistributableSetup s = Setup("C:\\APP\\PUMP.EXE");
  s.ExeName = "C:\\APP\\PUMP.EXE";
  s.ForceUS = true;
  s.Pages[0].Path = "C:\\PROBLEMS\\PUMP.QOR";
  s.Pages[0].Help = "..\\PUMP.HLP";
  s.Pages[0].MenuText = "Pump";
  s.Pages[3].Path = "D:\\FAN.QOR";
  s.Pages[3].Options = {false, false, true, true, true, true, true, true, true};
  const std::string bytes = MdiFileBytes(s);
  ASSERT_EQ(bytes.size(), 256 + StandAloneInfoSize);
  TDistributableSetup back;
  ASSERT_TRUE(ReadMdiBytes(bytes, back));
  EXPECT_EQ(back.ExeName, s.ExeName);
  EXPECT_TRUE(back.ForceUS);
  EXPECT_EQ(back.StartupText, s.StartupText);
  for (std::size_t i = 0; i < MaxEmbeddedFiles; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Pages[i].Path, s.Pages[i].Path);
    EXPECT_EQ(back.Pages[i].Help, s.Pages[i].Help);
    EXPECT_EQ(back.Pages[i].MenuText, s.Pages[i].MenuText);
    EXPECT_EQ(back.Pages[i].Options, s.Pages[i].Options);
  }

  // The older record: strings of 80 and 128 characters; option 9 read from version 2 on.
  const auto older = [](std::int16_t version) {
    std::string b(256 + OldStandAloneInfoSize, '\0');
    b[0] = 4;
    b.replace(1, 4, "A.EX");
    std::memcpy(&b[256], &version, 2);
    const auto put = [&b](std::size_t at, const std::string& text) {
      b[256 + at] = static_cast<char>(text.size());
      b.replace(256 + at + 1, text.size(), text);
    };
    put(1041 + 81, "B.QOR");      // name of file 2
    put(1527 + 129, "Second");    // its menu text
    put(2325 + 81, "..\\B.TXT");  // its help file
    b[256 + 2811 + 6 * 8 + 1] = 1;  // option 9 of file 2
    b[256 + 2811 + 6 * 0 + 1] = 1;  // option 1 of file 2
    put(2943 + 81, "splash two");
    b[256 + 3331] = 1;
    return b;
  };
  for (const std::int16_t version : {1, 2}) {
    SCOPED_TRACE(version);
    TDistributableSetup old;
    old.Pages[1].Options[OptionFitDiagrams - 1] = false;
    old.Pages[2].Options[OptionFitDiagrams - 1] = true;
    ASSERT_TRUE(ReadMdiBytes(older(version), old));
    EXPECT_EQ(old.ExeName, "A.EX");
    EXPECT_EQ(old.Pages[1].Path, "B.QOR");
    EXPECT_EQ(old.Pages[1].MenuText, "Second");
    EXPECT_EQ(old.Pages[1].Help, "..\\B.TXT");
    EXPECT_TRUE(old.Pages[1].Options[OptionEquationsVisible - 1]);
    EXPECT_FALSE(old.Pages[1].Options[OptionEquationsReadOnly - 1]);
    EXPECT_EQ(old.SplashLines[1], "splash two");
    EXPECT_TRUE(old.ForceUS);
    // version 1 keeps the boxes as they were; version 2 sets them
    EXPECT_EQ(old.Pages[1].Options[OptionFitDiagrams - 1], version == 2);
    EXPECT_EQ(old.Pages[2].Options[OptionFitDiagrams - 1], version == 1);
  }

  // A file too short for the record its version gives, and a missing file, are refused; nothing changes.
  for (const std::string& cut : {bytes.substr(0, bytes.size() - 1), older(2).substr(0, 256 + 3000), bytes.substr(0, 100)}) {
    TDistributableSetup kept = s;
    const TResult read = ReadMdiBytes(cut, kept, "cut.mdi");
    EXPECT_FALSE(read);
    EXPECT_EQ(read.Failure.MessageId, msg::IOErrorEncounteredWhile);
    EXPECT_EQ(kept.ExeName, s.ExeName);
  }
  TDistributableSetup none;
  const TResult missingFile = ReadMdiFile((dir_ / "none.mdi").string(), none);
  EXPECT_FALSE(missingFile);
  EXPECT_EQ(missingFile.Failure.MessageId, msg::FileNotFound);
  ErrorNumber = 0;
}

TEST_F(Distributable, ForceUSTakesTheDecimalPointWhateverTheLocale) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  fs::copy_file(fs::path(QOR_SOURCE_DATA_DIR) / "QOR.DFT", data / "QOR.DFT");
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force);
    TDistributableSetup s = Setup(force ? "US.EXE" : "LOCAL.EXE");
    s.ForceUS = force;
    ASSERT_TRUE(BuildDistributableProgram(s, program_, ""));
    // A locale with the decimal comma.
    platform::HeadlessState& locale = platform::InstallHeadless();
    locale.decimalSeparator = ',';
    locale.listSeparator = ';';
    TEngineOptions options = TEngineOptions::WithData(data.string());
    options.HeadlessServices = false;
    options.Libraries = false;
    StartProgramFile = (dir_ / (force ? "US.EXE" : "LOCAL.EXE")).string();
    const bool mustEnd = StartEngine(options).MustEnd;
    StartProgramFile.clear();
    ASSERT_FALSE(mustEnd);
    EXPECT_TRUE(DistributableMode);
    EXPECT_EQ(DecimalSeparator, force ? '.' : ',');
    EXPECT_EQ(ArgumentSeparator, force ? ',' : ';');
  }
  StartEngine(TEngineOptions::WithData(QOR_SOURCE_DATA_DIR));
  EXPECT_EQ(DecimalSeparator, '.');
}

}  // namespace
}  // namespace qor
