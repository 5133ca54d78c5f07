// VEZUREZ6 with a stand-in library that records its calls: the set-up string, the code mapping, input
// and output counts, mole fractions, predefined mixtures, every error flag, the chosen library folders,
// and the unloading of the library after every request.
#include "properties/fluid_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/extended.h"
#include "core/external_routines.h"
#include "core/program_settings.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

struct Request {
  std::string text;
  std::vector<double> inputs;
  std::int32_t outputCount = 4;
  // Results
  std::int32_t flag = 0;
  std::vector<double> outputs;
};

class FluidLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qor_fluid_library_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "FLUIDS");
    fs::create_directories(folder_ / "MIXTURES");
    fs::copy_file(QOR_RECORDING_FLUID_LIBRARY, folder_ / "REFP32.DLL");
    for (const char* fluid : {"R32", "R125", "R143A", "R134A", "NITROGEN", "ARGON", "OXYGEN"})
      std::ofstream(folder_ / "FLUIDS" / (std::string(fluid) + ".FLD")) << "fluid file\n";
    std::ofstream(folder_ / "FLUIDS" / "HMX.BNC") << "mixing rules\n";
    WriteMixture("R404X.MIX", "R404X", {"R125", "R143A", "R134A"}, {0.44L, 0.52L});
    log_ = (folder_ / "calls.log").string();
    ::setenv("QOR_FLUID_LIBRARY_LOG", log_.c_str(), 1);
    ::unsetenv("QOR_FLUID_LIBRARY_FAIL");
    ::unsetenv("QOR_FLUID_LIBRARY_QUALITY");
    savedFolders_ = FluidLibraryFolders;
    FluidLibraryFolders = {folder_.string()};
  }
  void TearDown() override {
    FluidLibraryFolders = savedFolders_;
    ::unsetenv("QOR_FLUID_LIBRARY_LOG");
    ::unsetenv("QOR_FLUID_LIBRARY_FAIL");
    ::unsetenv("QOR_FLUID_LIBRARY_QUALITY");
    fs::remove_all(folder_);
  }

  // A mixture file: 581-byte header (name, count, mole fractions 1..n-1) and 32-byte component records.
  void WriteMixture(const std::string& file, const std::string& name, const std::vector<std::string>& components,
                    const std::vector<Extended>& fractions, int countOverride = -1, std::size_t cut = 0) {
    std::string bytes(581, '\0');
    bytes[1] = static_cast<char>(name.size());
    bytes.replace(2, name.size(), name);
    const int count = countOverride >= 0 ? countOverride : static_cast<int>(components.size());
    bytes[257] = static_cast<char>(count & 0xFF);
    bytes[258] = static_cast<char>((count >> 8) & 0xFF);
    for (std::size_t i = 0; i < fractions.size(); ++i) {
      std::uint8_t stored[10];
      WriteExtended10(fractions[i], stored);
      bytes.replace(309 + 10 * i, 10, reinterpret_cast<const char*>(stored), 10);
    }
    for (const std::string& c : components) {
      std::string record(32, '\0');
      record[0] = static_cast<char>(c.size());
      record.replace(1, c.size(), c);
      bytes += record;
    }
    if (cut > 0) bytes.resize(bytes.size() - cut);
    std::ofstream(folder_ / "MIXTURES" / file, std::ios::binary) << bytes;
  }

  std::vector<std::string> TakeLog() {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    fs::remove(log_);
    return lines;
  }

  Request Run(const std::string& text, std::vector<double> inputs, std::int32_t outputCount = 4) {
    Request r;
    r.text = text;
    r.inputs = inputs;
    r.outputCount = outputCount;
    std::string buffer = text;
    std::int32_t inputCount = static_cast<std::int32_t>(inputs.size());
    inputs.resize(20, 0);
    r.outputs.assign(static_cast<std::size_t>(std::max(outputCount, 20)), 7);
    Vezurez6(buffer, r.flag, inputCount, inputs, r.outputCount, r.outputs);
    r.text = buffer;
    return r;
  }

  std::string Folder() const { return folder_.string() + "/"; }

  fs::path folder_;
  std::string log_;
  std::vector<std::string> savedFolders_;
};

TEST_F(FluidLibrary, TemplateLoadsNothing) {
  std::string text = "R32";
  std::int32_t flag = -1, nIn = 0, nOut = 0;
  std::vector<double> in(20), out(20);
  Vezurez6(text, flag, nIn, in, nOut, out);
  EXPECT_EQ(text,
            "Call VEZUREZ6('fluid1+fluid2+...' or 'mixture',Code,V1,V2 : T,P,rho,v,h,s,Q,Cv,Cp,w)  {Press Info to see "
            "other calling options.}");
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(FluidLibrary, PureFluidRequestCallsInOrderAndUnloads) {
  const Request r = Run("R32", {21, 1000, 300});  // code 21 with (P, T) is code 12 with (T, P)
  ASSERT_EQ(r.flag, 0) << r.text;
  const std::string setup = Folder() + "FLUIDS\\|HMX.BNC|R32.FLD|";
  const std::vector<std::string> expected = {
      "load",
      "setup " + setup + " flag=-1 nIn=3 in=1,3,1",
      "call " + setup + " flag=0 nIn=4 in=1.01,300,1000,1",
      // The molar masses of liquid and vapour for the mass-based quality (quality 0.25 lies in 0..1).
      "call " + setup + " flag=0 nIn=4 in=19.01,1031,0,0",
      "call " + setup + " flag=0 nIn=4 in=19.01,1047,0,0",
      "unload",
  };
  EXPECT_EQ(TakeLog(), expected);
  EXPECT_EQ(r.outputs[0], 1000);
  EXPECT_EQ(r.outputs[3], 1003);
  EXPECT_EQ(r.outputs[4], 7);  // only the outputs asked for are written
}

TEST_F(FluidLibrary, SetupStringOfAnExplicitMixtureAndItsFractions) {
  const Request r = Run("R32+R125", {12, 300, 1000, 0.4});
  ASSERT_EQ(r.flag, 0) << r.text;
  const std::vector<std::string> log = TakeLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1], "setup " + Folder() + "FLUIDS\\|HMX.BNC|R32.FLD|R125.FLD| flag=-1 nIn=3 in=2,3,1");
  EXPECT_EQ(log[2], "call " + Folder() + "FLUIDS\\|HMX.BNC|R32.FLD|R125.FLD| flag=0 nIn=5 in=1.01,300,1000,0.4,0.6");

  const Request bad = Run("R32+R125", {12, 300, 1000, 1.3});
  EXPECT_EQ(bad.flag, 2);
  EXPECT_EQ(bad.text, "Mole fractions must be greater than 0 and sum to unity.");
  const std::vector<std::string> badLog = TakeLog();
  EXPECT_EQ(badLog.back(), "unload");
}

TEST_F(FluidLibrary, PredefinedMixtureTakesItsFractionsFromItsFile) {
  const Request r = Run("r404x", {12, 300, 1000});
  ASSERT_EQ(r.flag, 0) << r.text;
  const std::vector<std::string> log = TakeLog();
  const std::string setup = Folder() + "FLUIDS\\|HMX.BNC|R125.FLD|R143A.FLD|R134A.FLD|";
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1], "setup " + setup + " flag=-1 nIn=3 in=3,3,1");
  EXPECT_EQ(log[2], "call " + setup + " flag=0 nIn=6 in=1.01,300,1000,0.44,0.52,0.040000000000000036");
  // The user gives no fractions for a predefined mixture.
  const Request extra = Run("R404X", {12, 300, 1000, 0.3});
  EXPECT_EQ(extra.flag, 1);
  EXPECT_EQ(extra.text, "VEZUREZ6 expects 3 inputs.");
}

TEST_F(FluidLibrary, CorruptMixtureFilesAreRefused) {
  WriteMixture("COUNT0.MIX", "BADCOUNT", {"R32"}, {}, 0);
  WriteMixture("HUGE.MIX", "BADHUGE", {"R32"}, {}, 30000);
  WriteMixture("CUT.MIX", "BADCUT", {"R32", "R125"}, {0.5L}, -1, 20);
  WriteMixture("SHORT.MIX", "BADSHORT", {}, {}, 1, 581 - 100);
  for (const char* name : {"BADCOUNT", "BADHUGE", "BADCUT", "BADSHORT"}) {
    const Request r = Run(name, {12, 300, 1000});
    EXPECT_EQ(r.flag, 5) << name;
    EXPECT_EQ(r.text, std::string(name) + " is not a recognized fluid name.");
  }
  TakeLog();
}

TEST_F(FluidLibrary, CodesAndOutputs) {
  ::setenv("QOR_FLUID_LIBRARY_QUALITY", "0.25", 1);
  // Code 12, one component: 13 outputs allowed.
  const Request r = Run("R32", {12, 300, 1000}, 13);
  ASSERT_EQ(r.flag, 0) << r.text;
  const double ml = 10 + 1031, mv = 10 + 1047;
  const std::vector<double> expected{1000, 1001, 1002, 1003, 1005, 1006, 0.25, 1007, 1008, 1009,
                                     0.25 * mv / (0.25 * mv + 0.75 * ml), 1031, 1047};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(r.outputs[i], expected[i]) << i;
  const Request tooMany = Run("R32", {12, 300, 1000}, 14);
  EXPECT_EQ(tooMany.flag, 4);
  EXPECT_EQ(tooMany.text, "VEZUREZ6 expects to return 13 (or fewer) outputs.");
  // A quality outside 0..1 passes unchanged and needs no molar masses.
  ::setenv("QOR_FLUID_LIBRARY_QUALITY", "-1", 1);
  TakeLog();
  EXPECT_EQ(Run("R32", {12, 300, 1000}, 11).outputs[10], -1);
  EXPECT_EQ(TakeLog().size(), 4u);  // load, set-up, evaluation, unload

  // Codes with one state input or none; outputs as the table of each code picks them (n = 2).
  struct Case {
    std::vector<double> inputs;
    std::string libraryInputs;
    std::vector<double> outputs;
  };
  const std::vector<Case> cases = {
      {{0, 0.5}, "18.01,0.5,0.5", {1000}},
      {{1, 300, 0.5}, "12.01,300,0.5,0.5", {1018, 1019, 1035, 1036, 1049, 1050}},
      {{2, 300, 0.5}, "13.01,300,0.5,0.5", {1018, 1019, 1035, 1036, 1032, 1033}},
      {{3, 300, 0.5}, "14.01,300,0.5,0.5", {1017, 1019, 1034, 1036, 1049, 1050}},
      {{4, 300, 0.5}, "15.01,300,0.5,0.5", {1017, 1019, 1034, 1036, 1032, 1033}},
      {{80, 300, 1000, 0.5}, "10.01,300,1000,0.5,0.5", {1000, 1001}},
      {{90, 300, 1000, 0.5}, "9.01,300,1000,0.5,0.5", {1000, 1001}},
      {{100, 0.5}, "8.01,0.5,0.5", {1000, 1001, 1002}},
      {{41, 2, 300, 0.5}, "2.01,300,0.5,0.5", {1000, 1001, 1002, 1003}},  // 41: code 14, 1/v
      {{71, 1000, 300, 0.5}, "16.01,300,1000,0.5,0.5", {1000, 1001, 1002, 1003}},
  };
  ::setenv("QOR_FLUID_LIBRARY_QUALITY", "2", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.libraryInputs);
    TakeLog();
    const Request q = Run("R32+R125", c.inputs, static_cast<std::int32_t>(c.outputs.size()));
    ASSERT_EQ(q.flag, 0) << q.text;
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[2].find(" in=" + c.libraryInputs), std::string::npos) << log[2];
    for (std::size_t i = 0; i < c.outputs.size(); ++i) EXPECT_EQ(q.outputs[i], c.outputs[i]) << i;
    EXPECT_EQ(q.outputs[c.outputs.size()], 7);
  }
  // Output limits: code 80 up to n, 90 up to 2, 100 up to 3, 1 to 4 up to 2n + 4.
  EXPECT_EQ(Run("R32+R125", {80, 300, 1000, 0.5}, 3).flag, 4);
  EXPECT_EQ(Run("R32+R125", {90, 300, 1000, 0.5}, 3).flag, 4);
  EXPECT_EQ(Run("R32+R125", {100, 0.5}, 4).flag, 4);
  EXPECT_EQ(Run("R32+R125", {1, 300, 0.5}, 9).flag, 4);
  EXPECT_EQ(Run("R32+R125", {1, 300, 0.5}, 8).flag, 0);
  EXPECT_EQ(Run("R32+R125", {0, 0.5}, 40).flag, 0);  // code 0 is not checked
}

TEST_F(FluidLibrary, EveryFlagAndTheLibraryIsUnloadedEachTime) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<double> inputs;
    const char* fail;
    std::int32_t flag;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"input count", "R32", {12, 300, 1000, 5}, nullptr, 1, "VEZUREZ6 expects 3 inputs."},
      {"fractions", "R32+R125+ARGON", {12, 300, 1000, 0.7, 0.6}, nullptr, 2,
       "Mole fractions must be greater than 0 and sum to unity."},
      {"six components", "R32+R125+ARGON+OXYGEN+NITROGEN+R134A", {12, 300, 1000, 0.1, 0.1, 0.1, 0.1, 0.1}, nullptr, 3,
       "VEZUREZ6 expects 1 to 5 components to be specified in the first calling parameter."},
      {"outputs", "R32", {90, 300, 1000}, nullptr, 4, "VEZUREZ6 expects to return 2 (or fewer) outputs."},
      {"unknown fluid", "R32+XENON", {12, 300, 1000, 0.5}, nullptr, 5, "XENON is not a recognized fluid name."},
      {"unknown code", "R32", {55, 300, 1000}, nullptr, 99, "VEZUREZ6 does not recognize a calculation code of 55."},
      {"set-up refused", "R32", {12, 300, 1000}, "setup", 7, "set-up refused by the library"},
      {"evaluation refused", "R32", {12, 300, 1000}, "evaluate", 8, "evaluation refused by the library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fail != nullptr)
      ::setenv("QOR_FLUID_LIBRARY_FAIL", c.fail, 1);
    else
      ::unsetenv("QOR_FLUID_LIBRARY_FAIL");
    const Request r = Run(c.text, c.inputs, 3);
    EXPECT_EQ(r.flag, c.flag);
    EXPECT_EQ(r.text, c.message);
    const std::vector<std::string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "load");
    EXPECT_EQ(log.back(), "unload");
    EXPECT_EQ(std::count(log.begin(), log.end(), "load"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "unload"), 1);
  }
  // The outputs are -999 after a failure found once the fluids are known.
  ::unsetenv("QOR_FLUID_LIBRARY_FAIL");
  const Request r = Run("R32", {12, 300, 1000, 5}, 3);
  EXPECT_EQ(r.outputs[0], -999);
}

// The library runs in a process of its own, started for the request and ended after it: a crash or a
// hang inside it ends only that process, the request says so (flag 99), and the next request loads the
// library again. Inside the program (the engine option) the same request gives the same answers.
TEST_F(FluidLibrary, ACrashOrHangEndsOnlyItsProcess) {
  struct Case {
    const char* fail;
    TFluidLibraryOutcome outcome;
    std::string said;
  };
  for (const Case& c : {Case{"crash", TFluidLibraryOutcome::Crashed, "The fluid-property library " + Folder() + "REFP32.DLL crashed"},
                        Case{"hang", TFluidLibraryOutcome::TimedOut,
                             "The fluid-property library " + Folder() + "REFP32.DLL did not answer within 0 seconds"}}) {
    SCOPED_TRACE(c.fail);
    ::setenv("QOR_FLUID_LIBRARY_FAIL", c.fail, 1);
    std::string text = "R32";
    std::int32_t flag = 0, inputCount = 3, outputCount = 2;
    std::vector<double> inputs{12, 300, 1000}, outputs(20, 7);
    inputs.resize(20, 0);
    TFluidLibraryWait wait;
    // a crash ends the process at once, but under the sanitizers its report takes a while on a loaded
    // machine: only the hang is waited for briefly
    wait.Milliseconds = c.outcome == TFluidLibraryOutcome::Crashed ? 20000 : 300;
    EXPECT_EQ(Vezurez6(text, flag, inputCount, inputs, outputCount, outputs, wait), c.outcome);
    EXPECT_EQ(flag, 99);
    EXPECT_EQ(text.rfind(c.said, 0), 0u) << text;
    EXPECT_EQ(outputs[0], -999);
    ::unsetenv("QOR_FLUID_LIBRARY_FAIL");
    TakeLog();
    const Request r = Run("R32", {12, 300, 1000});
    EXPECT_EQ(r.flag, 0) << r.text;
    EXPECT_EQ(r.outputs[0], 1000);
  }
  // inside the program
  TakeLog();
  const Request hosted = Run("R32", {12, 300, 1000}, 4);
  const std::vector<std::string> hostedLog = TakeLog();
  ExternalRoutinesInProcess = true;
  const Request inside = Run("R32", {12, 300, 1000}, 4);
  ExternalRoutinesInProcess = false;
  EXPECT_EQ(inside.flag, 0) << inside.text;
  EXPECT_EQ(inside.outputs, hosted.outputs);
  EXPECT_EQ(TakeLog(), hostedLog);
}

TEST_F(FluidLibrary, LibraryFoldersTheUserChose) {
  // A folder named in the text that the user did not choose is never loaded.
  const Request other = Run("/some/where/else/R32", {12, 300, 1000});
  EXPECT_EQ(other.flag, 99);
  EXPECT_EQ(other.text,
            "The library folder /some/where/else/ is not one of the folders chosen for the fluid-property library.");
  EXPECT_TRUE(TakeLog().empty());
  // A chosen folder named in the text, also written with backslashes.
  std::string backslashed = Folder();
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  FluidLibraryFolders = {"/unused/first", folder_.string() + "/"};
  const Request chosen = Run(backslashed + "R32", {12, 300, 1000});
  EXPECT_EQ(chosen.flag, 0) << chosen.text;
  EXPECT_EQ(TakeLog().at(1).rfind("setup " + backslashed + "FLUIDS\\|HMX.BNC|R32.FLD|", 0), 0u);
  // No folder chosen at all: the message says where one is chosen, and nothing is loaded.
  FluidLibraryFolders.clear();
  const Request none = Run("R32", {12, 300, 1000});
  EXPECT_EQ(none.flag, 99);
  EXPECT_EQ(none.text, "No folder is chosen for the fluid-property library REFP32.DLL: choose one under Options > "
                       "Preferences > Directories.");
  EXPECT_TRUE(TakeLog().empty());
  // A chosen folder without the library is named as it is.
  const fs::path empty = folder_ / "empty";
  fs::create_directories(empty);
  FluidLibraryFolders = {empty.string()};
  const Request missing = Run("R32", {12, 300, 1000});
  EXPECT_EQ(missing.flag, 99);
  EXPECT_EQ(missing.text, "Error 0 while reading " + empty.string() + "/REFP32.DLL.");
  // A library without the entry point.
  const fs::path without = folder_ / "without";
  fs::create_directories(without);
  fs::copy_file(QOR_FLUID_LIBRARY_WITHOUT_ENTRY, without / "REFP32.DLL");
  FluidLibraryFolders = {without.string()};
  const Request noEntry = Run("R32", {12, 300, 1000});
  EXPECT_EQ(noEntry.flag, 99);
  EXPECT_EQ(noEntry.text, "GetProcAddress failed while reading " + without.string() + "/REFP32.DLL.");
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(log, (std::vector<std::string>{"load", "unload"}));
}

}  // namespace
}  // namespace qor
