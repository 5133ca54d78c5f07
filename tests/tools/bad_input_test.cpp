// Bad input through the command-line driver: each case is an input (equations, a data folder, a file
// that is no text file) with the message it must end with. None may crash, abort, or end as a success
// with a wrong answer. The sanitizer build runs the same table against its own qor-solve.
#include <gtest/gtest.h>

#include "run_command.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

RunResult RunSolve(const std::string& arguments, const std::string& prefix = "") {
  const std::string command = prefix + "'" + QOR_TOOLS_DIR + "/qor-solve' " + arguments + " 2>&1";
  return RunCommand(command);
}

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qor_bad_input_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // the runs read the data folder's files, not copies the user has of their own
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = config;
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  }
  void TearDown() override {
    if (savedConfig_) ::setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string Quoted(const std::string& text) { return "'" + text + "'"; }
  static std::string ShippedData() { return Quoted(QOR_SOURCE_DATA_DIR); }
  // A data folder of its own: the shipped units file (or the given text in its place) and, optionally,
  // the shipped constants file.
  std::string DataFolder(const std::string& name, bool constants, const std::string& unitsText = "") {
    const fs::path dir = folder_ / name;
    fs::create_directories(dir);
    if (unitsText.empty()) {
      fs::copy_file(fs::path(QOR_SOURCE_DATA_DIR) / "UNITS.TXT", dir / "UNITS.TXT");
    } else {
      std::ofstream(dir / "UNITS.TXT", std::ios::binary) << unitsText;
    }
    if (constants) fs::copy_file(fs::path(QOR_SOURCE_DATA_DIR) / "Constants.txt", dir / "Constants.txt");
    fs::copy_file(fs::path(QOR_SOURCE_DATA_DIR) / "QOR.DFT", dir / "QOR.DFT");
    return dir.string();
  }

  fs::path folder_;
  std::optional<std::string> savedConfig_;
};

TEST_F(BadInput, EquationsEndWithTheirMessage) {
  struct Case {
    const char* name;
    const char* text;
    const char* options;   // before the file name
    int status;
    std::vector<const char*> expected;  // each must appear in the output
    const char* forbidden;              // must not appear ("" for no such text)
  };
  const Case cases[] = {
      // A one-unknown equation at a jump of the function is no root: h(100 kPa) jumps from 417.5 to
      // 2675 at saturation, 1500 lies in between.
      {"discontinuity", "h = Enthalpy(Steam, T=T1, P=100)\nh = 1500\n", "", 1,
       {"error 23 (line 1): ", "variable T1"}, "T1 = "},
      // Inconsistent equations run off to 1E14, where the relative residuals look small.
      {"inconsistent", "x = y+1\ny = x+1\n", "", 1, {"error 19 (line 1): ", "Block 1"}, "x = "},
      // A dependent pair is a singular block: its message, never "cancelled by user", with its equations.
      {"dependent", "x+y=1\n2*x+2*y=2\n", "", 1,
       {"error 19 (line 1): ", "  block 1: x+y=1", "  block 1: 2*x+2*y=2"}, "error 58"},
      // Well posed, but the residual does not move near the guess: solved.
      {"tiny slope", "x*1E-20 = 5\n", "", 0, {"x = 5e+20"}, "error"},
      // The root lies beyond the largest value a limit can take.
      {"beyond the limits", "y = abs(-1E4932)\n", "", 1, {"error 23 (line 1): ", "variable y"}, "error 55"},
      {"trunc", "x = trunc(1E19)\ny = trunc(-1E30)\nz = trunc(-2.5)\n", "", 0,
       {"x = 1e+19", "y = -1e+30", "z = -2"}, "9.22"},
      {"infinite convert factor", "inf = 5\nx = convert(m^9999, ft^9999)\n", "", 1, {"error 319 (line 2): "}, "x = 5"},
      {"six subscripts", "X[1,2,3,4,5,6] = 1\nX[99999,99999,99999,99999,99999,99999] = 2\n", "", 0,
       {"X[1,2,3,4,5,6] = 1"}, "runtime error"},
      {"no variable", "1 = 2\n", "", 1, {"error 21 (line 1): "}, ""},
      {"no variable, no left side", "= 5\n", "", 1, {"error 21 (line 1): "}, ""},
      {"no variable beside others", "x = 3\n1 = 2\n", "", 1, {"error 21 (line 2): "}, ""},
      {"names alike after the cut",
       "abcdefghijklmnopqrstuvwxyz01234A = 1\ny = abcdefghijklmnopqrstuvwxyz01234B + 1\n", "", 1,
       {"error 18 (line 2): ", "abcdefghijklmnopqrstuvwxyz01234A and abcdefghijklmnopqrstuvwxyz01234B"}, "y = "},
      {"warning in an equation", "x = warning(5)\n", "", 1, {"error 171 (line 1): "}, "x = "},
      {"unknown constant", "x = q#\n", "", 1, {"error 378 (line 1): q# is not defined."}, "x = "},
      // --check: the summary, 61/62 when unbalanced, and no value it did not compute.
      {"check under", "x + y = 3\n", "--check", 1, {"summary: ", "error 61: "}, "9.99e+3998"},
      {"check over", "x = 1\ny = 2\nx + y = 3\n", "--check", 1, {"summary: ", "error 62: "}, "9.99e+3998"},
      {"check balanced", "x = 3\ny*y + y = x + 5\n", "--check", 0,
       {"summary: There are 2 equations and 2 variables.", "x = 3"}, "9.99e+3998"},
  };
  for (const Case& c : cases) {
    const std::string file = Write("problem.eqn", c.text);
    const RunResult r = RunSolve(std::string(c.options) + " --data " + ShippedData() + " " + Quoted(file));
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out;
    for (const char* text : c.expected) {
      EXPECT_NE(r.out.find(text), std::string::npos) << c.name << "\n" << r.out;
    }
    if (*c.forbidden != '\0') {
      EXPECT_EQ(r.out.find(c.forbidden), std::string::npos) << c.name << "\n" << r.out;
    }
  }
}

// Results printed to a standard output that cannot take them (a full disk) are lost: the run says so and
// ends with a failure status, whatever it printed.
TEST_F(BadInput, ResultsThatDoNotReachStandardOutputFailTheRun) {
  const std::string problem = Write("full.eqn", "x = 2\ny = x^2\n");
  const std::string tabled = Write("full_tabled.eqn", "y = x^2\n");
  const std::string table = Write("full_runs.txt", "x\ty\n1\t\n2\t\n");
  const std::pair<std::string, std::string> runs[] = {
      {"", problem}, {"--check", problem}, {"--dump=vars", problem}, {"--table " + Quoted(table), tabled}};
  for (const auto& [option, file] : runs) {
    const std::string command = "'" + std::string(QOR_TOOLS_DIR) + "/qor-solve' --data " + ShippedData() + " " +
                                option + " " + Quoted(file) + " 2>&1 >";
    RunResult r = RunCommand(command + "/dev/full");
    EXPECT_EQ(r.status, 1) << option << "\n" << r.out;
    EXPECT_NE(r.out.find("error 389: The results were not written to standard output: The disk is full."),
              std::string::npos)
        << option << "\n" << r.out;
    r = RunCommand(command + "/dev/null");
    EXPECT_EQ(r.status, 0) << option << "\n" << r.out;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << option << "\n" << r.out;
  }
  // so is the text of --help
  const std::string help = "'" + std::string(QOR_TOOLS_DIR) + "/qor-solve' --help 2>&1 >";
  RunResult r = RunCommand(help + "/dev/full");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error 389: The results were not written to standard output: The disk is full."),
            std::string::npos)
      << r.out;
  r = RunCommand(help + "/dev/null");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
}

TEST_F(BadInput, FilesThatAreNoEquationsTextEndWithTheirMessage) {
  // A folder or a device in place of the file: told as what the name is, never as a denied access.
  const struct {
    std::string name;
    const char* said;
  } notFiles[] = {
      {folder_.string(), "The name is that of a folder, not of a file."},
      {(folder_ / "sub folder").string() + "/", "The name is that of a folder, not of a file."},
      {"/dev/null", "The name is that of a device, a pipe or a socket, not of a regular file."},
  };
  fs::create_directory(folder_ / "sub folder");
  RunResult r;
  for (const auto& c : notFiles) {
    r = RunSolve("--data " + ShippedData() + " " + Quoted(c.name));
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("error 389: File " + c.name + " cannot be read: " + c.said), std::string::npos)
        << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.find("access denied"), std::string::npos) << c.name << "\n" << r.out;
  }

  // Longer than an Equations text can be: refused before it is read (the file is sparse).
  const fs::path big = folder_ / "big.eqn";
  std::ofstream(big, std::ios::binary) << "x = 1\n";
  fs::resize_file(big, 2200000000ull);
  r = RunSolve("--data " + ShippedData() + " " + Quoted(big.string()));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error 75: There is not enough memory"), std::string::npos) << r.out;
  fs::remove(big);
}

TEST_F(BadInput, DataFilesThatAreWrongAreReported) {
  const std::string problem = Write("constant.eqn", "x = g#\ny = convert(ft, m)\n");

  // Constants.txt is a folder: the I/O message, no exception; the constants are then not defined.
  std::string data = DataFolder("folder_constants", false);
  fs::create_directory(fs::path(data) / "Constants.txt");
  RunResult r = RunSolve("--data " + Quoted(data) + " " + Quoted(problem));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("warning: IO error 5 encountered while trying to read file " + data + "/Constants.txt."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("error 378 (line 1): g# is not defined."), std::string::npos) << r.out;

  // No Constants.txt: g# is not an unknown to be solved.
  r = RunSolve("--data " + Quoted(DataFolder("no_constants", false)) + " " + Quoted(problem));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error 378 (line 1): g# is not defined."), std::string::npos) << r.out;

  // With the shipped files both are fine.
  r = RunSolve("--data " + Quoted(DataFolder("shipped", true)) + " " + Quoted(problem));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("x = 9.80665"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("y = 0.3048"), std::string::npos) << r.out;

  // A unit factor of 0 stops the reading of the units file (ft is then no unit), INFLOW is no number.
  const std::string feet = Write("feet.eqn", "y = convert(ft, m)\n");
  for (const char* factor : {"0", "-0.3048", "INFLOW"}) {
    const std::string units = std::string("$Length (L)\nm 1\nft ") + factor + "\n";
    r = RunSolve("--data " + Quoted(DataFolder(std::string("units_") + (factor[0] == '-' ? "neg" : factor), true, units)) +
            " " + Quoted(feet));
    EXPECT_EQ(r.status, 1) << factor << "\n" << r.out;
    EXPECT_NE(r.out.find("can not be converted into a number"), std::string::npos) << factor << "\n" << r.out;
    EXPECT_EQ(r.out.find("y = "), std::string::npos) << factor << "\n" << r.out;
  }
}

// Read-only targets (no write bit: refused for every user, the superuser included) are never replaced:
// each writer ends with message 388 and leaves the file as it was. A link is followed: the file it names
// gets the new contents and the link stays.
TEST_F(BadInput, ReadOnlyTargetsAreRefusedAndLinksFollowed) {
  const std::string problem = Write("plain.eqn", "x = 2\n");
  const std::string runs = Write("runs.txt", "x\ty\r\n1\t\r\n");
  const std::string tabled = Write("tabled.eqn", "y = 2*x\n");
  const std::string exporting =
      Write("exporting.eqn", "$EXPORT '" + (folder_ / "locked_export.txt").string() + "' x\nx = 2\n");
  struct Case {
    const char* target;
    std::string arguments;
  } cases[] = {
      {"locked.qor", "--save " + Quoted((folder_ / "locked.qor").string()) + " " + Quoted(problem)},
      {"locked_solution.txt", "--solution " + Quoted((folder_ / "locked_solution.txt").string()) + " " + Quoted(problem)},
      {"locked_solution.txt",
       "--solution-append " + Quoted((folder_ / "locked_solution.txt").string()) + " " + Quoted(problem)},
      {"locked_table.txt", "--table " + Quoted(runs) + " --table-out " + Quoted((folder_ / "locked_table.txt").string()) +
                               " " + Quoted(tabled)},
      {"locked_export.txt", Quoted(exporting)},
  };
  for (const Case& c : cases) {
    const fs::path target = folder_ / c.target;
    Write(c.target, "kept\r\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const RunResult r = RunSolve("--data " + ShippedData() + " " + c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments << "\n" << r.out;
    EXPECT_NE(r.out.find("error 388"), std::string::npos) << c.arguments << "\n" << r.out;
    EXPECT_NE(r.out.find("File access denied."), std::string::npos) << c.arguments << "\n" << r.out;
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "kept\r\n")
        << c.arguments;
    fs::remove(target);
  }

  // Saving through links: the files they name are replaced, the links stay links.
  fs::create_directories(folder_ / "real");
  Write("real/problem.qor", "old");
  Write("real/solution.txt", "old");
  Write("real/table.txt", "old");
  fs::create_symlink("real/problem.qor", folder_ / "problem.qor");
  fs::create_symlink("real/solution.txt", folder_ / "solution.txt");
  fs::create_symlink(folder_ / "real" / "table.txt", folder_ / "table.txt");
  RunResult r = RunSolve("--data " + ShippedData() + " --save " + Quoted((folder_ / "problem.qor").string()) +
                         " --solution " + Quoted((folder_ / "solution.txt").string()) + " " + Quoted(problem));
  EXPECT_EQ(r.status, 0) << r.out;
  r = RunSolve("--data " + ShippedData() + " --table " + Quoted(runs) + " --table-out " +
               Quoted((folder_ / "table.txt").string()) + " " + Quoted(tabled));
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* name : {"problem.qor", "solution.txt", "table.txt"}) {
    EXPECT_TRUE(fs::is_symlink(folder_ / name)) << name;
    EXPECT_GT(fs::file_size(folder_ / "real" / name), 3u) << name;
  }
  for (const auto& entry : fs::directory_iterator(folder_ / "real"))
    EXPECT_NE(entry.path().filename().string().rfind(".~", 0), 0u) << entry.path();
}

// A named pipe or a device standing in for a data file is never opened for reading (that would wait
// for a writer for ever): the start-up names the file and goes on, or ends with its message.
TEST_F(BadInput, DataFilesThatAreNoRegularFilesAreReported) {
  const std::string problem = Write("plain.eqn", "x = 2\n");
  struct Case {
    const char* file;  // in the data folder
    int status;
    const char* expected;
  } cases[] = {
      {"Constants.txt", 0, "warning: IO error 5 encountered while trying to read file "},
      {"QOR.DFT", 1, "The QOR.DFT file is either missing or corrupted."},
      {"USERLIB/LibraryManager.txt", 0, "warning: IO error 5 encountered while trying to read file "},
  };
  for (const Case& c : cases) {
    const std::string data = DataFolder(std::string("fifo_") + std::to_string(&c - cases), true);
    const fs::path target = fs::path(data) / c.file;
    fs::create_directories(target.parent_path());
    fs::remove(target);
    ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0) << target;
    // A hang would be cut by the time limit and fail the status check.
    const RunResult r = RunSolve("--data " + Quoted(data) + " " + Quoted(problem), "timeout 60 ");
    EXPECT_EQ(r.status, c.status) << c.file << "\n" << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.file << "\n" << r.out;
    if (c.status != 0) continue;
    EXPECT_NE(r.out.find(target.filename().string()), std::string::npos) << c.file << "\n" << r.out;
    EXPECT_NE(r.out.find("x = 2"), std::string::npos) << c.file << "\n" << r.out;
    EXPECT_TRUE(fs::is_fifo(target)) << c.file;
  }
  // A device in place of the constants file.
  const std::string data = DataFolder("device", false);
  fs::create_symlink("/dev/zero", fs::path(data) / "Constants.txt");
  const RunResult r = RunSolve("--data " + Quoted(data) + " " + Quoted(problem), "timeout 60 ");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("warning: IO error 5 encountered while trying to read file "), std::string::npos) << r.out;
}

}  // namespace

namespace {

TEST_F(BadInput, MissingDefaultsFileEndsWithItsMessage) {
  const std::string problem = Write("plain.eqn", "x = 2\n");
  const std::string data = DataFolder("no_defaults", true);
  fs::remove(fs::path(data) / "QOR.DFT");
  const RunResult r = RunSolve("--data " + Quoted(data) + " " + Quoted(problem));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("The QOR.DFT file is either missing or corrupted."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("x = "), std::string::npos) << r.out;
}

}  // namespace

namespace {

// A calculation that never ends by itself stops at the time limit of the Stop Criteria with its message,
// as it does in the window.
TEST_F(BadInput, EndlessRunsStopAtTheTimeLimit) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"REPEAT without end", "FUNCTION forever(a)\n  k := 0\n  REPEAT\n    k := k + 1\n  UNTIL (k < 0)\n  forever := k\nEND\nx = forever(1)\n"},
      {"GOTO loop", "FUNCTION spin(a)\n  k := 0\n10: k := k + 1\n  GOTO 10\n  spin := k\nEND\nx = spin(1)\n"},
      {"tiny Integral step", "y = Integral(2*t, t, 0, 1, 1E-15)\n"},
  };
  for (const auto& c : cases) {
    const std::string file = Write("endless.eqn", c.text);
    const RunResult r = RunSolve("--time-limit=1 --data " + ShippedData() + " " + Quoted(file));
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("error 50 (line "), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("): The maximum time specified in the Stop Criteria has been exceeded."), std::string::npos)
        << c.name << "\n" << r.out;
  }
  // The option takes whole seconds only.
  const std::string plain = Write("plain.eqn", "x = 2\n");
  for (const char* bad : {"--time-limit=", "--time-limit=-1", "--time-limit=0.5", "--time-limit=x"})
    EXPECT_EQ(RunSolve(std::string(bad) + " --data " + ShippedData() + " " + Quoted(plain)).status, 2) << bad;
  EXPECT_EQ(RunSolve("--time-limit=60 --data " + ShippedData() + " " + Quoted(plain)).status, 0);
}

}  // namespace

namespace {

// An included file is read whole or not at all: a line longer than the reader takes (here 300 MB of a
// sparse file) is an error naming the file, never a success with the rest of the file dropped.
TEST_F(BadInput, IncludedFileWithAnEndlessLineIsAnError) {
  const fs::path big = folder_ / "big.txt";
  std::ofstream(big, std::ios::binary) << "y = 2\n";
  fs::resize_file(big, 300ull << 20);
  {
    std::ofstream(big, std::ios::binary | std::ios::app) << "\nz = 3\n";
  }
  const std::string problem = Write("includes.eqn", "$INCLUDE " + big.string() + "\nx = y + z\n");
  const RunResult r = RunSolve("--data " + ShippedData() + " " + Quoted(problem));
  fs::remove(big);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error 2055 (line 1): " + big.string() + " holds a line longer than"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("x = "), std::string::npos) << r.out;
}

}  // namespace

namespace {

// A received problem writes only beside itself: a relative $EXPORT name lands in the problem's folder
// (not the working folder), and an absolute or "../" target is refused with a message unless the user
// allows the folder or every folder.
TEST_F(BadInput, ProblemWritesOutsideItsFolderOnlyWhenAllowed) {
  const fs::path problemFolder = folder_ / "received";
  const fs::path home = folder_ / "home";
  fs::create_directories(problemFolder);
  fs::create_directories(home);
  const std::string victim = (home / "notes.txt").string();
  std::ofstream(victim, std::ios::binary) << "keep me\n";
  const std::string problem = (problemFolder / "problem.eqn").string();
  const auto solve = [&](const std::string& exportTarget, const std::string& options) {
    std::ofstream(problem, std::ios::binary | std::ios::trunc) << "$EXPORT '" << exportTarget << "' x\nx = 4\n";
    return RunSolve(options + " --data " + ShippedData() + " " + Quoted(problem));
  };

  RunResult r = solve("mine.csv", "");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(problemFolder / "mine.csv")) << r.out;
  EXPECT_FALSE(fs::exists("mine.csv"));

  for (const std::string& target : {victim, std::string("../home/notes.txt")}) {
    r = solve(target, "");
    EXPECT_EQ(r.status, 1) << target << "\n" << r.out;
    EXPECT_NE(r.out.find("error 2053: "), std::string::npos) << target << "\n" << r.out;
    EXPECT_NE(r.out.find("notes.txt was not written: it lies outside the folder of the problem"), std::string::npos) << r.out;
  }
  std::ifstream kept(victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me\n");

  r = solve("../home/notes.txt", "--allow-write=" + Quoted(home.string()));
  EXPECT_EQ(r.status, 0) << r.out;
  r = solve((folder_ / "other.csv").string(), "--allow-write=" + Quoted(home.string()));
  EXPECT_EQ(r.status, 1) << r.out;
  r = solve((folder_ / "other.csv").string(), "--allow-writes-anywhere");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(folder_ / "other.csv"));
}

}  // namespace

namespace {

class BadInputNames : public BadInput {};

// Each refusal names what is wrong: the missing table file, the column named twice, the cell that is no
// number, the uncertainty that is a negative number, the overflow.
TEST_F(BadInputNames, MessagesNameWhatIsWrong) {
  const std::string problem = Write("sum.eqn", "y = 2*x\n");
  RunResult r = RunSolve("--data " + ShippedData() + " --table " + Quoted((folder_ / "absent.txt").string()) + " " +
                         Quoted(problem));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error 374: File " + (folder_ / "absent.txt").string() + " was not found."), std::string::npos)
      << r.out;

  const std::string twice = Write("twice.txt", "x\tx\n1\t2\n");
  r = RunSolve("--data " + ShippedData() + " --table " + Quoted(twice) + " " + Quoted(problem));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("The Parametric table column x names a variable that an earlier column names."), std::string::npos)
      << r.out;

  for (const char* cell : {"inf", "-INF", "nan", "1e5x"}) {
    const std::string table = Write("cells.txt", std::string("x\n1\n") + cell + "\n");
    r = RunSolve("--data " + ShippedData() + " --table " + Quoted(table) + " " + Quoted(problem));
    EXPECT_EQ(r.status, 1) << cell << "\n" << r.out;
    EXPECT_NE(r.out.find("error 355"), std::string::npos) << cell << "\n" << r.out;
    EXPECT_EQ(r.out.find("E+3999"), std::string::npos) << cell << "\n" << r.out;
  }

  r = RunSolve("--data " + ShippedData() + " --uncertainty=y --measured=x:-0.1 " + Quoted(Write("u.eqn", "x = 3\ny = 2*x\n")));
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("the uncertainty -0.1 is not a number of 0 or more"), std::string::npos) << r.out;

  r = RunSolve("--data " + ShippedData() + " " + Quoted(Write("big.eqn", "b = 3\na = 10^5000*b\n")));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error 319"), std::string::npos) << r.out;
}

}  // namespace
