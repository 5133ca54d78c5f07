// The command-line driver run as a process: example problems solve, unbalanced and wrong problems are
// reported on standard error with their message id and a non-zero status.
#include <gtest/gtest.h>

#include "run_command.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// environment: variable settings put before the command ("LC_ALL=fr_FR.UTF-8").
RunResult RunSolve(const std::string& file, const std::string& options = "", const std::string& environment = "") {
  const std::string command = environment + " '" + QOR_TOOLS_DIR + "/qor-solve' --data '" + QOR_SOURCE_DATA_DIR +
                              "' " + options + " '" + file + "' 2>&1";
  return RunCommand(command);
}

std::map<std::string, double> Values(const std::string& out) {
  std::map<std::string, double> values;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    const std::size_t eq = line.find(" = ");
    if (eq != std::string::npos) values[line.substr(0, eq)] = std::stod(line.substr(eq + 3));
    start = end + 1;
  }
  return values;
}

std::string WriteProblem(const std::string& name, const std::string& text) {
  const fs::path path = fs::temp_directory_path() / ("qor_solve_test_" + name + "_" + std::to_string(::getpid()) + ".eqn");
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

TEST(QorSolve, ExampleProblemsSolve) {
  const std::string examples = std::string(QOR_SOURCE_DIR) + "/examples/";
  RunResult pair = RunSolve(examples + "nonlinear_pair.eqn");
  ASSERT_EQ(pair.status, 0) << pair.out;
  auto v = Values(pair.out);
  EXPECT_NEAR(v["x"], 4.0, 1e-6);
  EXPECT_NEAR(v["y"], 3.0, 1e-6);

  RunResult implicit = RunSolve(examples + "implicit_equation.eqn");
  ASSERT_EQ(implicit.status, 0) << implicit.out;
  EXPECT_NEAR(Values(implicit.out)["f"], 0.0185, 5e-5);

  for (const char* name : {"explicit_chain.eqn", "radiating_fin.eqn"}) {
    RunResult r = RunSolve(examples + name);
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
  }
}

// The refrigeration and heat-pump examples: the saturation pressures are the fluids' equations' own (as
// the published tables of those equations give them: R134a 200.60 kPa at -10 C and 1016.6 kPa at 40 C),
// the throttled state lies in the dome at the evaporator temperature, and the energy balances close.
TEST(QorSolve, RefrigerantCycleExamplesSolve) {
  const std::string examples = std::string(QOR_SOURCE_DIR) + "/examples/";
  RunResult r134a = RunSolve(examples + "r134a_refrigeration_cycle.eqn");
  ASSERT_EQ(r134a.status, 0) << r134a.out;
  auto v = Values(r134a.out);
  EXPECT_NEAR(v["P[1]"] / 200.60, 1, 1e-4);
  EXPECT_NEAR(v["P[2]"] / 1016.6, 1, 1e-4);
  EXPECT_GT(v["x[4]"], 0);
  EXPECT_LT(v["x[4]"], 1);
  EXPECT_NEAR(v["T[4]"], -10, 1e-5);
  EXPECT_GT(v["T[2]"], 40);
  // h1 - h4 and the COP of an ideal cycle between -10 C and 40 C with eta 0.8
  EXPECT_NEAR(v["COP"], 3.22, 0.05);

  RunResult co2 = RunSolve(examples + "co2_heat_pump_cycle.eqn");
  ASSERT_EQ(co2.status, 0) << co2.out;
  auto c = Values(co2.out);
  EXPECT_NEAR(c["P[1]"], 3485.0, 1.0);  // Span-Wagner vapour pressure at 273.15 K: 3485 kPa
  EXPECT_NEAR(c["m_dot"] * (c["h[2]"] - c["h[3]"]), 10, 1e-9);
  EXPECT_GT(c["x[4]"], 0);
  EXPECT_LT(c["x[4]"], 1);
  EXPECT_GT(c["rho[3]"], 600);  // dense supercritical fluid at 35 C and 10 MPa
  EXPECT_GT(c["COP_heating"], 2.5);
  EXPECT_LT(c["COP_heating"], 4.5);
}

// The R22 cycle on the Martin-Hou equation against the same cycle on the Helmholtz equation of R22
// (reference computed by tools/r22_cycle_reference.py).
TEST(QorSolve, R22CycleMatchesTheHelmholtzEquation) {
  std::ifstream in(std::string(QOR_TEST_DATA_DIR) + "/martinhou/r22_cycle_reference.csv");
  ASSERT_TRUE(in);
  std::map<std::string, double> reference;
  for (std::string line; std::getline(in, line);) {
    const std::size_t comma = line.find(',');
    if (line.empty() || line[0] == '#' || comma == std::string::npos) continue;
    reference[line.substr(0, comma)] = std::stod(line.substr(comma + 1));
  }
  RunResult r = RunSolve(std::string(QOR_SOURCE_DIR) + "/examples/r22_refrigeration_cycle.eqn");
  ASSERT_EQ(r.status, 0) << r.out;
  auto v = Values(r.out);
  EXPECT_NEAR(v["COP"] / reference["COP"], 1, 0.01);
  EXPECT_NEAR(v["P[3]"] / reference["P_high_kPa"], 1, 0.005);
  // enthalpy differences (the two equations have different reference states)
  EXPECT_NEAR(v["h[2]"] - v["h[1]"], reference["h2_kJ_kg"] - reference["h1_kJ_kg"], 0.4);
  EXPECT_NEAR(v["h[1]"] - v["h[3]"], reference["h1_kJ_kg"] - reference["h3_kJ_kg"], 0.8);
  EXPECT_GT(v["x[4]"], 0);
  EXPECT_LT(v["x[4]"], 1);
}

TEST(QorSolve, ProblemsThatCannotBeSolvedAreReported) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"under", "x + y = 3\n", "error 61: "},
      {"over", "x+y=3\nx-y=1\n2*x+y=5\n", "error 62: "},
      {"known", "x = 3\ny = 2\nx + y = 5\n", "error 22 (line 3): "},
      {"syntax", "x = (a + b\n", "error 1 (line 1): "},
      // A property the substance has no data for is an error naming it, never a -999 result.
      {"nodata", "s = SurfaceTension(R11, T=25)\n", "error 215 (line 1): Surface tension data are not available"},
  };
  for (const Case& c : cases) {
    RunResult r = RunSolve(WriteProblem(c.name, c.text));
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.name << ": " << r.out;
  }
  RunResult missing = RunSolve("/nonexistent/problem.eqn");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("error 374: "), std::string::npos) << missing.out;
}

TEST(QorSolve, ExamplesWithUserRoutinesAndDuplicateLoops) {
  const std::string examples = std::string(QOR_SOURCE_DIR) + "/examples/";
  // A FUNCTION with a laminar and a turbulent branch inside a solved equation.
  RunResult pipe = RunSolve(examples + "pipe_friction_function.eqn");
  ASSERT_EQ(pipe.status, 0) << pipe.out;
  std::map<std::string, double> v = Values(pipe.out);
  EXPECT_DOUBLE_EQ(v["f_oil"], 64.0 / 1000);
  const double V = v["V"], D = 0.05, rho = 998, mu = 0.001, L = 120;
  const double Re = rho * V * D / mu;
  const double t = std::log10(0.000045 / D / 3.7 + 5.74 / std::pow(Re, 0.9));
  EXPECT_NEAR(v["f"], 0.25 / (t * t), 1e-12);
  EXPECT_GT(Re, 2300);
  EXPECT_NEAR(v["f"] * (L / D) * rho * V * V / 2, 20000, 1e-6);
  // A PROCEDURE with two outputs, once explicit and once solved for an input.
  RunResult cylinder = RunSolve(examples + "cylinder_procedure.eqn");
  ASSERT_EQ(cylinder.status, 0) << cylinder.out;
  v = Values(cylinder.out);
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(v["V_1"], 3 * pi, 1e-9);
  EXPECT_NEAR(v["A_1"], 2 * pi + 6 * pi, 1e-9);
  EXPECT_NEAR(v["H_2"], 10 / pi, 1e-9);
  EXPECT_NEAR(v["A_2"], 2 * pi + 2 * 10, 1e-8);
  // DUPLICATE over 100 nodes: a straight temperature line between the ends.
  RunResult rod = RunSolve(examples + "duplicate_rod.eqn");
  ASSERT_EQ(rod.status, 0) << rod.out;
  v = Values(rod.out);
  for (int i : {1, 2, 37, 50, 99, 100})
    EXPECT_NEAR(v["T[" + std::to_string(i) + "]"], 100.0 * (100 - i) / 99, 1e-8) << i;
  EXPECT_NEAR(v["T_mid"], 50, 1e-8);
}

TEST(QorSolve, MoistAirSolves) {
  // The dry-bulb temperature that gives a wet bulb of 17.89 C at R = 0.5 is found through the property
  // functions (the solver inverts WetBulb).
  RunResult r = RunSolve(WriteProblem("moist", "WetBulb(AirH2O, T=t, P=101.325, R=0.5) = 17.89\n"
                                               "h = Enthalpy(AirH2O, T=t, P=101.325, R=0.5)\n"
                                               "w = HumRat(AirH2O, T=t, P=101.325, R=0.5)\n"));
  ASSERT_EQ(r.status, 0) << r.out;
  auto v = Values(r.out);
  EXPECT_NEAR(v["t"], 25.0, 2e-3);
  EXPECT_NEAR(v["h"], 50.331, 5e-3);
  EXPECT_NEAR(v["w"], 0.0098835, 1e-6);
}

TEST(QorSolve, ProblemFilesOpenAndSave) {
  const fs::path dir = fs::temp_directory_path() / ("qor_solve_test_files_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string qor = (dir / "pair.qor").string(), xpt = (dir / "pair.xpt").string();
  const std::string examples = std::string(QOR_SOURCE_DIR) + "/examples/";
  RunResult first = RunSolve(examples + "nonlinear_pair.eqn", "--save '" + qor + "'");
  ASSERT_EQ(first.status, 0) << first.out;
  RunResult fromQor = RunSolve(qor, "--save '" + xpt + "'");
  ASSERT_EQ(fromQor.status, 0) << fromQor.out;
  EXPECT_EQ(Values(fromQor.out), Values(first.out));
  RunResult fromXpt = RunSolve(xpt);
  ASSERT_EQ(fromXpt.status, 0) << fromXpt.out;
  EXPECT_NEAR(Values(fromXpt.out)["x"], 4.0, 1e-6);

  // A damaged file is refused with its message; a save into a missing folder fails.
  std::ifstream in(qor, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream((dir / "cut.qor").string(), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  RunResult cut = RunSolve((dir / "cut.qor").string());
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.out.find("error 368: "), std::string::npos) << cut.out;
  RunResult noFolder = RunSolve(qor, "--save '" + (dir / "missing" / "x.qor").string() + "'");
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_NE(noFolder.out.find("error 389: "), std::string::npos) << noFolder.out;
  fs::remove_all(dir);
}


// A text problem qor-solve saved reads back as the text it saved: the mark the save put in front is taken
// off again (not piled up save after save) and no zero byte follows the text.
TEST(QorSolve, ATextProblemItSavedReadsBackAsItsText) {
  const fs::path dir = fs::temp_directory_path() / ("qor_solve_test_text_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string problem = WriteProblem("text_round_trip", "x = 2\r\ny = x * 3\r\n");
  const std::string first = (dir / "first.txt").string(), second = (dir / "second.txt").string();
  const RunResult a = RunSolve(problem, "--save '" + first + "'");
  ASSERT_EQ(a.status, 0) << a.out;
  const RunResult b = RunSolve(first, "--save '" + second + "'");
  ASSERT_EQ(b.status, 0) << b.out;
  EXPECT_EQ(Values(b.out), Values(a.out));
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytes(first), "{$DS.}x = 2\r\ny = x * 3\r\n");
  EXPECT_EQ(bytes(second), bytes(first));

  // An autosave copy a window run left beside the problem stays as it is through a save of the problem,
  // and qor-solve says so.
  const std::string copy = (dir / "~first.txt").string();
  std::ofstream(copy, std::ios::binary) << "{$DS.}x = 2\r\ny = x * 5\r\n";
  const RunResult c = RunSolve(first, "--save '" + first + "'");
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_NE(c.out.find("warning: " + first + " has an autosave copy that another run left, " + copy), std::string::npos)
      << c.out;
  EXPECT_EQ(bytes(copy), "{$DS.}x = 2\r\ny = x * 5\r\n");
  // nor does a save under another name delete the copy left beside that name
  const std::string other = (dir / "other.txt").string();
  const std::string otherCopy = (dir / "~other.txt").string();
  std::ofstream(other, std::ios::binary) << "{$DS.}z = 1\r\n";
  std::ofstream(otherCopy, std::ios::binary) << "{$DS.}z = 1\r\nw = z + 8\r\n";
  const RunResult d = RunSolve(first, "--save '" + other + "'");
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_EQ(bytes(otherCopy), "{$DS.}z = 1\r\nw = z + 8\r\n");
  EXPECT_NE(d.out.find("warning: " + otherCopy), std::string::npos) << d.out;
  fs::remove(problem);
  fs::remove_all(dir);
}

TEST(QorSolve, SolutionFileIsWrittenAndAppended) {
  const fs::path dir = fs::temp_directory_path() / ("qor_solve_test_solution_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = WriteProblem("solution_file", "T = 25\r\nx = 2*T\r\n");
  const std::string out = (dir / "sol.txt").string();
  RunResult first = RunSolve(file, "--solution '" + out + "'");
  ASSERT_EQ(first.status, 0) << first.out;
  RunResult second = RunSolve(file, "--solution-append '" + out + "'");
  ASSERT_EQ(second.status, 0) << second.out;
  std::ifstream in(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "T=25 \r\nx=50 \r\n\r\nT=25 \r\nx=50 \r\n\r\n");
  RunResult noFolder = RunSolve(file, "--solution '" + (dir / "missing" / "sol.txt").string() + "'");
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_NE(noFolder.out.find("was not written: its folder does not exist"), std::string::npos) << noFolder.out;
  fs::remove_all(dir);
}

TEST(QorSolve, InlineModulesWithAnExternalFunction) {
  const std::string library = std::string(QOR_EXTERNAL_TEST_DIR) + "/EXTSQ.dlf";
  const std::string file = WriteProblem("modules_external", "MODULE Sq(a : b)\r\n  b = a^2 + 1\r\nEND\r\n"
                                                            "CALL Sq(2 : y1)\r\nCALL Sq(y1 : y2)\r\n"
                                                            "z = EXTSQ(y2, 1)\r\n");
  RunResult r = RunSolve(file, "--library '" + library + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  std::map<std::string, double> v = Values(r.out);
  EXPECT_NEAR(v["y1"], 5, 1e-9);
  EXPECT_NEAR(v["y2"], 26, 1e-9);
  EXPECT_NEAR(v["z"], 26 * 26 + 1, 1e-7);
  // Without the library the function is not known.
  RunResult missing = RunSolve(file);
  EXPECT_EQ(missing.status, 1) << missing.out;
  // A library that cannot be loaded is an error of its own.
  RunResult bad = RunSolve(file, "--library '" + file + ".dlf'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("error 368: "), std::string::npos) << bad.out;
  fs::remove(file);
}

// A routine of the array convention that crashes is reported by name, as the window's box does, not
// as a cancel.
TEST(QorSolve, ACrashingArrayProcedureIsReportedByName) {
  const std::string library = std::string(QOR_EXTERNAL_TEST_DIR) + "/SUMDIFF.fdl";
  const std::string file = WriteProblem("array_crash", "CALL SUMDIFF('crash', 5, 3 : y, d)\r\n");
  RunResult r = RunSolve(file, "--library '" + library + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("An unresolvable error was encountered while trying to access SUMDIFF."), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("cancelled"), std::string::npos) << r.out;
  fs::remove(file);
}

// A routine that fails in a run of a table names the run in the report (its own message, its crash, and
// the crash of an array-convention routine); the runs before it keep their results.
TEST(QorSolve, ARoutineFailingInATableRunNamesTheRun) {
  const std::string libraries = std::string(QOR_EXTERNAL_TEST_DIR);
  const struct {
    const char* equation;
    const char* library;
    const char* failing;
    const char* said;
  } cases[] = {
      {"y = EXTSQ(t$, x)", "EXTSQ.dlf", "fail", "): Run 2: EXTSQ refuses this input."},
      {"y = EXTSQ(t$, x)", "EXTSQ.dlf", "crash", "): Run 2: An unresolvable error was encountered while trying to access EXTSQ."},
      {"CALL SUMDIFF(t$, x, 3 : y, d)", "SUMDIFF.fdl", "crash",
       "): Run 2: An unresolvable error was encountered while trying to access SUMDIFF."},
      {"CALL SUMDIFF(t$, x, 3 : y, d)", "SUMDIFF.fdl", "code7", "): Run 2: Error 7 in external routine SUMDIFF."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.equation) + " " + c.failing);
    const std::string file = WriteProblem("table_routine", std::string(c.equation) + "\r\n");
    const fs::path table = fs::path(file).replace_extension(".txt");
    std::ofstream(table, std::ios::binary) << "x\tt$\ty\n1\tok\t\n2\t" << c.failing << "\t\n3\tok\t\n";
    RunResult r = RunSolve(file, "--table '" + table.string() + "' --library '" + libraries + "/" + c.library + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Run 2: Run 2"), std::string::npos) << r.out;
    fs::remove(file);
    fs::remove(table);
  }
}

// A routine that a library's name list names but the library does not export is a warning of the run,
// as the window shows it in a box; the routines it does export are loaded and run.
TEST(QorSolve, ANamedRoutineALibraryDoesNotExportIsAWarning) {
  const std::string library = std::string(QOR_EXTERNAL_TEST_DIR) + "/MISSLIST.dll";
  const std::string file = WriteProblem("missing_name", "y = EXTSQ(3)\r\n");
  RunResult r = RunSolve(file, "--library '" + library + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("warning: Did not find function MISSINGF"), std::string::npos) << r.out;
  EXPECT_NEAR(Values(r.out)["y"], 9, 1e-12);
  fs::remove(file);
}

// A routine that never returns ends the run at the time limit with error 50 (the limit of the Stop
// Criteria), as any calculation that runs too long, never as a crash of the routine; a check compiles
// without running it.
TEST(QorSolve, ARoutineThatNeverReturnsEndsTheRunAtTheTimeLimit) {
  const std::string library = std::string(QOR_EXTERNAL_TEST_DIR) + "/EXTSQ.dlf";
  const std::string file = WriteProblem("hang_limit", "y = EXTSQ('hang', 3)\r\nz = y + 1\r\n");
  RunResult r = RunSolve(file, "--time-limit=2 --library '" + library + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("error 50"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("unresolvable"), std::string::npos) << r.out;
  RunResult check = RunSolve(file, "--check --time-limit=2 --library '" + library + "'");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("No syntax errors"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("error 50"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("unresolvable"), std::string::npos) << check.out;
  fs::remove(file);
}

// The process that runs a library's routines ends with the program that started it, even while the
// routine never returns.
TEST(QorSolve, TheRoutineProcessEndsWithTheProgram) {
  const std::string library = std::string(QOR_EXTERNAL_TEST_DIR) + "/EXTSQ.dlf";
  const std::string file = WriteProblem("host_ends", "y = EXTSQ('hang', 3)\r\n");
  // The program runs with a time limit, and the guards end it and the routine process on every path.
  const pid_t test = getpid();
  qor::test_support::ChildGuard solve(fork());
  ASSERT_GE(solve.Pid(), 0);
  if (solve.Pid() == 0) {
    qor::test_support::EndWithParent(test);
    const std::string program = std::string(QOR_TOOLS_DIR) + "/qor-solve";
    const std::string data = QOR_SOURCE_DATA_DIR;
    execl(program.c_str(), program.c_str(), "--time-limit=120", "--data", data.c_str(), "--library", library.c_str(),
          file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const pid_t solvePid = solve.Pid();
  // The parent of a process, from /proc (0 when it is gone). Processes end while they are looked at: a
  // read that fails counts as gone.
  const auto parentOf = [](pid_t pid) -> pid_t {
    const std::string text = qor::test_support::ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 >= text.size()) return 0;
    if (text[close + 2] == 'Z' || text[close + 2] == 'X') return 0;  // ended, not yet collected
    return static_cast<pid_t>(std::atol(text.c_str() + close + 4));
  };
  pid_t host = 0;
  for (int i = 0; i < 600 && host == 0; ++i) {  // at most a minute
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
      const std::string command = qor::test_support::ReadSmallFile("/proc/" + name + "/comm");
      if (command.rfind("qor-routine-ho", 0) == 0 && parentOf(pid) == solvePid) host = pid;
    }
    if (host == 0) usleep(100000);
  }
  // Whatever ends the test from here, the routine process does not outlive it.
  struct KillHost {
    const pid_t& pid;
    bool& ended;
    ~KillHost() {
      if (pid > 0 && !ended) kill(pid, SIGKILL);
    }
  };
  bool ended = false;
  const KillHost killHost{host, ended};
  ASSERT_NE(host, 0) << "the routine process was not started";
  solve.Kill();
  for (int i = 0; i < 600 && !ended; ++i) {  // at most a minute
    ended = parentOf(host) == 0;
    if (!ended) usleep(100000);
  }
  EXPECT_TRUE(ended) << "the routine process " << host << " outlived the program";
  fs::remove(file);
}

TEST(QorSolve, CommonVariablesReachModulesAndSubprograms) {
  for (const char* kind : {"MODULE", "SUBPROGRAM"}) {
    const std::string file = WriteProblem("common_units", std::string(kind) +
                                                              " M(a : b)\r\n$COMMON g\r\nb = a*g\r\nEND\r\n"
                                                              "g = 3\r\nCALL M(2 : y)\r\n");
    RunResult r = RunSolve(file);
    ASSERT_EQ(r.status, 0) << kind << r.out;
    EXPECT_NEAR(Values(r.out)["y"], 6, 1e-12) << kind;
    fs::remove(file);
  }
}

TEST(QorSolve, PipesInSeriesExampleWithItsLibrary) {
  const std::string library = std::string(QOR_EXTERNAL_TEST_DIR) + "/COLEBROOK.dlf";
  RunResult r = RunSolve(std::string(QOR_SOURCE_DIR) + "/examples/pipes_in_series.eqn", "--library '" + library + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  std::map<std::string, double> v = Values(r.out);
  // Each pipe checked against the Colebrook equation solved here by bisection.
  const double pi = 3.14159265358979323846, rho = 998, mu = 0.001, eps = 0.000045, Q = 0.01;
  double total = 0;
  for (auto [D, L] : {std::pair{0.1, 50.0}, std::pair{0.08, 30.0}}) {
    const double V = Q / (pi * D * D / 4), Re = rho * V * D / mu;
    double lo = 0.001, hi = 0.2;
    for (int i = 0; i < 200; ++i) {
      const double f = (lo + hi) / 2;
      const double g = 1 / std::sqrt(f) + 2 * std::log10(eps / D / 3.7 + 2.51 / (Re * std::sqrt(f)));
      (g > 0 ? lo : hi) = f;
    }
    total += lo * (L / D) * rho * V * V / 2;
  }
  EXPECT_NEAR(v["dP_total"], total, 1e-6 * total);
  EXPECT_GT(v["dP_2"], v["dP_1"]);
}

// An example that includes a second file and exports its results: the included file is found beside
// the problem, and the export lands beside it too, whatever the working folder.
TEST(QorSolve, IncludedStreamsAndExportedResults) {
  const fs::path work = fs::temp_directory_path() / ("qor_solve_test_export_" + std::to_string(::getpid()));
  const fs::path dir = work / "problem";
  fs::remove_all(work);
  fs::create_directories(dir);
  for (const char* name : {"counterflow_exchanger.eqn", "counterflow_streams.txt"})
    fs::copy_file(fs::path(QOR_SOURCE_DIR) / "examples" / name, dir / name);
  const std::string command = "cd '" + work.string() + "' && '" + QOR_TOOLS_DIR + "/qor-solve' --data '" +
                              QOR_SOURCE_DATA_DIR + "' problem/counterflow_exchanger.eqn 2>&1";
  const RunResult r = RunCommand(command);
  ASSERT_EQ(r.status, 0) << r.out;
  std::map<std::string, double> v = Values(r.out);
  const double Ch = 0.5 * 2100, Cc = 0.8 * 4180, Cr = Ch / Cc, ntu = 2500 / Ch;
  const double eps = (1 - std::exp(-ntu * (1 - Cr))) / (1 - Cr * std::exp(-ntu * (1 - Cr)));
  EXPECT_NEAR(v["epsilon"], eps, 1e-9);
  EXPECT_NEAR(v["Q"], eps * Ch * 130, 1e-6);
  std::ifstream in(dir / "counterflow_results.txt", std::ios::binary);
  const std::string exported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(exported.substr(0, 7), "-1 -4\r\n") << exported;
  EXPECT_NE(exported.find(" epsilon "), std::string::npos) << exported;
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 6) << exported;
  EXPECT_FALSE(fs::exists(work / "counterflow_results.txt"));
  fs::remove_all(work);
}

// The pipe-diameter example searched for its cheapest diameter: the optimum agrees with the one
// scipy.optimize finds on the same equations (tests/data/minmax/pipe_diameter_optimum.csv, written by
// scripts/reference/pipe_diameter_optimum.py) within the search tolerance, by both one-variable methods.
TEST(QorSolve, PipeDiameterOptimumAgreesWithTheReference) {
  std::ifstream in(std::string(QOR_SOURCE_DIR) + "/tests/data/minmax/pipe_diameter_optimum.csv");
  std::string line;
  std::vector<std::pair<double, double>> rows;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#' && line[0] != 'D') rows.emplace_back(std::stod(line), std::stod(line.substr(line.find(',') + 1)));
  ASSERT_EQ(rows.size(), 4u);
  const double tolerance = 1e-6;
  const std::string example = std::string(QOR_SOURCE_DIR) + "/examples/pipe_diameter_design.eqn";
  for (const char* method : {"1", "2"}) {
    RunResult r = RunSolve(example, std::string("--min=cost --vary=D:0.05:0.5:0.2 --tolerance=1e-6 --method=") + method);
    ASSERT_EQ(r.status, 0) << r.out;
    auto v = Values(r.out);
    EXPECT_NEAR(v["D"], rows[0].first, tolerance) << "method " << method;
    EXPECT_NEAR(v["objective: cost"], rows[0].second, rows[0].second * 1e-9) << "method " << method;
  }
}

// Searches whose bounds are far wider than the way from the guess to the optimum: each
// ends inside its bounds, at the optimum scipy.optimize finds over the same bounds
// (tests/data/minmax/wide_bounds.txt, written by scripts/reference/wide_bound_minmax.py) or better, by both
// methods. The default method stopped at its guess, the golden section left its bounds.
TEST(QorSolve, SearchesInWideBoundsStayInsideThemAndFindTheReferenceOptimum) {
  std::ifstream in(std::string(QOR_SOURCE_DIR) + "/tests/data/minmax/wide_bounds.txt");
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.rfind("CASE\t", 0) != 0) continue;
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    ASSERT_EQ(fields.size(), 5u) << line;
    std::string equations = fields[1];
    std::replace(equations.begin(), equations.end(), ';', '\n');
    const std::string& options = fields[2];
    const bool maximize = options.rfind("--max=", 0) == 0;
    const std::string objective = options.substr(6, options.find(' ') - 6);
    const double best = std::stod(fields[4]);
    // The bounds of each variable from its --vary option, and the reference values.
    std::map<std::string, std::pair<double, double>> bounds;
    for (std::size_t at = options.find("--vary="); at != std::string::npos; at = options.find("--vary=", at + 1)) {
      const std::string item = options.substr(at + 7, options.find(' ', at) - at - 7);
      const std::size_t c1 = item.find(':'), c2 = item.find(':', c1 + 1);
      bounds[item.substr(0, c1)] = {std::stod(item.substr(c1 + 1, c2 - c1 - 1)), std::stod(item.substr(c2 + 1))};
    }
    std::map<std::string, double> reference;
    for (std::size_t start = 0; start < fields[3].size();) {
      std::size_t comma = fields[3].find(',', start);
      if (comma == std::string::npos) comma = fields[3].size();
      const std::string pair = fields[3].substr(start, comma - start);
      reference[pair.substr(0, pair.find('='))] = std::stod(pair.substr(pair.find('=') + 1));
      start = comma + 1;
    }
    const std::string file = WriteProblem("wide_bounds_" + std::to_string(++cases), equations + "\n");
    for (const char* method : {"1", "2"}) {
      SCOPED_TRACE(equations + " " + options + " --method=" + method);
      const RunResult r = RunSolve(file, options + " --method=" + method);
      ASSERT_EQ(r.status, 0) << r.out;
      auto v = Values(r.out);
      for (const auto& [name, range] : bounds) {
        ASSERT_EQ(v.count(name), 1u) << r.out;
        EXPECT_GE(v[name], range.first) << name;
        EXPECT_LE(v[name], range.second) << name;
        EXPECT_NEAR(v[name], reference[name], 1E-3 * std::max(1.0, std::fabs(reference[name]))) << name;
      }
      const double found = v["objective: " + objective];
      // The search's tolerance (1E-4 of x) bounds what an objective with a corner at its optimum may miss.
      const double slack = 1E-3 * std::max(1.0, std::fabs(best));
      if (maximize)
        EXPECT_GE(found, best - slack);
      else
        EXPECT_LE(found, best + slack);
    }
  }
  EXPECT_EQ(cases, 15);
}

TEST(QorSolve, SearchAndUncertaintyOptions) {
  const std::string two = WriteProblem("minmax_two", "f = (x-1)^2 + (y+2)^2\n");
  for (const char* method : {"1", "2"}) {
    RunResult r = RunSolve(two, std::string("--min=f --vary=x:-5:5:3 --vary=y:-5:5:4 --tolerance=1e-8 --method=") + method);
    ASSERT_EQ(r.status, 0) << r.out;
    auto v = Values(r.out);
    EXPECT_NEAR(v["x"], 1.0, 1e-5);
    EXPECT_NEAR(v["y"], -2.0, 1e-5);
    EXPECT_NE(r.out.find("evaluations: "), std::string::npos);
  }
  // A search stopped by its limit on evaluations says so, with either method and one or two variables; one
  // that ended by itself does not.
  const std::string valley = WriteProblem("minmax_valley", "f = 100*(y-x^2)^2 + (1-x)^2\n");
  const std::string bowl = WriteProblem("minmax_bowl", "z = (x-2)^2 + 1\n");
  struct Limited {
    std::string file, options;
  };
  for (const Limited& c : {Limited{valley, "--min=f --vary=x:-5:5:3 --vary=y:-5:5:4 --calls=20 --method=2"},
                           Limited{valley, "--min=f --vary=x:-5:5:3 --vary=y:-5:5:4 --calls=20 --method=1"},
                           Limited{bowl, "--min=z --vary=x:0:5:1 --calls=5 --method=1"},
                           Limited{bowl, "--min=z --vary=x:0:5:1 --calls=5 --method=2"}}) {
    SCOPED_TRACE(c.options);
    RunResult r = RunSolve(c.file, c.options);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("warning: the search ended at the limit of "), std::string::npos) << r.out;
  }
  RunResult ended = RunSolve(bowl, "--min=z --vary=x:0:5:1 --calls=400");
  ASSERT_EQ(ended.status, 0) << ended.out;
  EXPECT_EQ(ended.out.find("the search ended at the limit"), std::string::npos) << ended.out;

  RunResult max = RunSolve(WriteProblem("minmax_max", "f = -(x-2)^2\n"), "--max=f --vary=x:0:5:1");
  ASSERT_EQ(max.status, 0) << max.out;
  EXPECT_NEAR(Values(max.out)["x"], 2.0, 1e-3);

  const std::string product = WriteProblem("uncertainty", "a = 2\nb = 3\ny = a*b\n");
  RunResult u = RunSolve(product, "--uncertainty=y --measured=a:0.05:rel --measured=b:0.2");
  ASSERT_EQ(u.status, 0) << u.out;
  auto v = Values(u.out);
  EXPECT_NEAR(v["derivative: a"], 3.0, 1e-9);
  EXPECT_NEAR(v["derivative: b"], 2.0, 1e-9);
  EXPECT_NE(u.out.find("uncertainty: y = 6 +/- 0.5"), std::string::npos) << u.out;
  // Every variable printed is the solution's, not the last point the derivatives were taken at.
  RunResult moved = RunSolve(WriteProblem("uncertainty_others", "x = 2\ny = 8\nz = x*y\nw = z/x\nq = 10*ln(x/2)\n"),
                             "--uncertainty=z --measured=x:0.1 --measured=y:0.2");
  ASSERT_EQ(moved.status, 0) << moved.out;
  EXPECT_NE(moved.out.find("w = 8\n"), std::string::npos) << moved.out;
  EXPECT_NE(moved.out.find("q = 0\n"), std::string::npos) << moved.out;

  // Refusals: each with its message and status 1; malformed options with the usage (status 2).
  struct Case {
    std::string file, options, expected;
    int status;
  };
  const std::string one = WriteProblem("minmax_one", "f = (x-2)^2 + 1\n");
  for (const Case& c : {Case{WriteProblem("minmax_dof0", "f = 3\n"), "--min=f --vary=x:0:1", "error 385: ", 1},
                        Case{one, "--min=f --vary=q:0:1", "error 2081: ", 1},
                        Case{one, "--min=f --vary=x:1:0", "error 240: ", 1},
                        Case{one, "--min=f --vary=x:0:5:7", "error 52: ", 1},
                        Case{product, "--uncertainty=y --measured=a:nosuch", "error 594: ", 1},
                        Case{product, "--uncertainty=y --measured=a:0.1:abs", "usage: ", 2},
                        Case{one, "--min=f", "usage: ", 2},
                        Case{one, "--min=f --vary=x:0:5 --calls=0", "usage: ", 2},
                        // options with nothing to act on are refused, not dropped
                        Case{one, "--method=1", "--method sets the search", 2},
                        Case{one, "--tolerance=1e-3 --calls=5", "--tolerance sets the search", 2},
                        Case{product, "--calls=5", "--calls sets the search", 2},
                        Case{product, "--uncertainty=y --measured=a:0.1 --method=2", "--method sets the search", 2},
                        Case{product, "--table-out " + one + ".out", "--table-out names the file of the runs", 2},
                        Case{product, "--check --solution " + one + ".sol", "does not combine with --solution", 2},
                        Case{product, "--check --solution-append " + one + ".sol", "does not combine with --solution-append", 2}}) {
    RunResult r = RunSolve(c.file, c.options);
    EXPECT_EQ(r.status, c.status) << c.options << "\n" << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.options << "\n" << r.out;
  }
}

}  // namespace

TEST(QorSolve, UnitProblemsGoToStandardError) {
  const RunResult mixed = RunSolve(WriteProblem("units_mixed", "x = 2 {[m]}\ny = x {[ft]}\nt = 3 {[s]}\nz = t {[m]}\n"));
  EXPECT_EQ(mixed.status, 0) << mixed.out;
  EXPECT_NE(mixed.out.find("unit problem (line 2): The units of y [ft] and x [m] differ by a factor of 0.3048."),
            std::string::npos)
      << mixed.out;
  EXPECT_NE(mixed.out.find("unit problem (line 4): The dimensions of z [m] and t [s] are inconsistent."),
            std::string::npos)
      << mixed.out;
  EXPECT_NE(mixed.out.find("units: 2 potential unit problems detected."), std::string::npos) << mixed.out;

  // the same list as Check Units in the program window: a called SUBPROGRAM's equations too
  const RunResult sub = RunSolve(
      WriteProblem("units_sub", "SUBPROGRAM Mix(a : s)\n  q = 2 {[m]}\n  r = 3 {[s]}\n  s = q + r + a\nEND\nCALL Mix(1 : total)\n"));
  EXPECT_EQ(sub.status, 0) << sub.out;
  EXPECT_NE(sub.out.find("unit problem (line 4): The dimensions of q [m] and r [s] are inconsistent."), std::string::npos)
      << sub.out;
  EXPECT_NE(sub.out.find("units: 1 potential unit problem detected."), std::string::npos) << sub.out;

  const RunResult clean = RunSolve(WriteProblem("units_clean", "x = 2 {[m]}\ny = x*convert(m, ft) {[ft]}\n"));
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out.find("unit"), std::string::npos) << clean.out;
}

// The engine's text is Windows-1252; a UTF-8 terminal got the bytes as they are ("\xE9quations").
TEST(QorSolve, EngineTextReachesTheTerminalInUtf8) {
  const std::string file = WriteProblem("utf8_output", "x = 1\ny = x + 2\ns$ = 'caf\xE9'\n");
  const RunResult check = RunSolve(file, "--check", "LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8");
  EXPECT_NE(check.out.find("summary: Il y a 3 \xC3\xA9quations et 3 variables."), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("\xE9q"), std::string::npos) << check.out;
  const RunResult solved = RunSolve(file);
  EXPECT_EQ(solved.status, 0) << solved.out;
  EXPECT_NE(solved.out.find("s$ = 'caf\xC3\xA9'\n"), std::string::npos) << solved.out;
}

// RANDOM drew the same numbers in every run of the program (a constant seed).
TEST(QorSolve, RandomDrawsANewSequenceInEachRun) {
  const std::string file = WriteProblem("random_runs",
                                        "FUNCTION draw(a)\n  draw := RANDOM(0, 1)\nEND\n"
                                        "x1 = draw(1)\nx2 = draw(2)\nx3 = draw(3)\n");
  const RunResult first = RunSolve(file), second = RunSolve(file);
  ASSERT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(second.status, 0) << second.out;
  const auto a = Values(first.out), b = Values(second.out);
  for (const char* name : {"x1", "x2", "x3"}) {
    ASSERT_EQ(a.count(name), 1U) << first.out;
    EXPECT_GE(a.at(name), 0.0);
    EXPECT_LT(a.at(name), 1.0);
  }
  EXPECT_NE(a.at("x1"), a.at("x2"));
  EXPECT_NE(first.out, second.out);
}

// The program reads back what it writes, in every form: an .XPT export keeps the units as set (MPa and
// J), every digit of the angle factor and of each value; a text problem and a library saved with the
// decimal comma open and include with the decimal point; a problem file of a newer version is read with
// the message the window shows, on standard error.
TEST(QorSolve, WhatTheProgramWritesReadsBackAsTheSameProblem) {
  const fs::path dir = fs::temp_directory_path() / ("qor_solve_test_own_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto path = [&dir](const char* name) { return (dir / name).string(); };
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  };
  const auto read = [&](const char* name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };

  // units set for the problem (here by the directive, whose line the export's reader then no longer has)
  const std::string units = write("units.eqn", "$UnitSystem SI MASS C MPA J\nq = 1\ns = sin(30)\n");
  ASSERT_EQ(RunSolve(units, "--save '" + path("units.xpt") + "'").status, 0);
  std::string xpt = read("units.xpt");
  const std::size_t directive = xpt.find("$UnitSystem SI MASS C MPA J");
  ASSERT_NE(directive, std::string::npos);
  xpt.replace(directive, 27, "T = Temperature(Water, P=1, x=0)");
  xpt.replace(xpt.find("q = 1"), 5, "h = Enthalpy(Water, T=100, x=0)");
  write("units.xpt", xpt);
  const RunResult exported = RunSolve(path("units.xpt"));
  ASSERT_EQ(exported.status, 0) << exported.out;
  EXPECT_NEAR(Values(exported.out)["T"], 179.88, 0.05) << exported.out;  // at 1 MPa, not 1 bar
  EXPECT_NEAR(Values(exported.out)["h"], 419170, 200) << exported.out;   // in J
  EXPECT_NE(exported.out.find("s = 0.5\n"), std::string::npos) << exported.out;

  // saved in a decimal-comma locale, read in a decimal-point one
  const std::string comma = write("comma.eqn", "x = 1,5 + 2\n");
  const std::string french = "LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8";
  ASSERT_EQ(RunSolve(comma, "--save '" + path("comma.txt") + "'", french).status, 0);
  ASSERT_EQ(read("comma.txt").substr(0, 6), "{$DS,}");
  ASSERT_EQ(RunSolve(comma, "--save '" + path("comma.xpt") + "'", french).status, 0);
  for (const char* name : {"comma.txt", "comma.xpt"}) {
    const RunResult point = RunSolve(path(name), "", "LC_ALL=C LANG=C");
    EXPECT_EQ(point.status, 0) << name << ": " << point.out;
    EXPECT_NE(point.out.find("x = 3.5\n"), std::string::npos) << name << ": " << point.out;
  }
  // a library in its library form, saved with the comma, included with the point
  const std::string library =
      write("lib.eqn", "FUNCTION third(a)\n  third := a * 0,5 / 1,5\nEND\nMODULE half(a : b)\n  b = a / 2\nEND\nCALL half(3 : y)\n");
  ASSERT_EQ(RunSolve(library, "--save '" + path("lib.lib") + "'", french).status, 0);
  ASSERT_EQ(read("lib.lib").substr(1, 6), "$SB1-,");
  const RunResult included =
      RunSolve(write("uses.eqn", "$INCLUDE '" + path("lib.lib") + "'\nx = third(3)\nCALL half(8 : z)\n"), "", "LC_ALL=C LANG=C");
  EXPECT_EQ(included.status, 0) << included.out;
  EXPECT_NE(included.out.find("x = 1\n"), std::string::npos) << included.out;
  EXPECT_NE(included.out.find("z = 4\n"), std::string::npos) << included.out;

  // a newer version's file
  ASSERT_EQ(RunSolve(write("v.eqn", "x = 2\n"), "--save '" + path("v.qor") + "'").status, 0);
  std::string qor = read("v.qor");
  ASSERT_EQ(qor.substr(2, 5), "6.546");
  qor.replace(2, 5, "9.999");
  write("v.qor", qor);
  const RunResult newer = RunSolve(path("v.qor"));
  EXPECT_EQ(newer.status, 0) << newer.out;
  EXPECT_NE(newer.out.find("warning: This file was saved with QOR version 9.999"), std::string::npos) << newer.out;
  EXPECT_NE(newer.out.find("x = 2\n"), std::string::npos) << newer.out;
  fs::remove_all(dir);
}

TEST(QorSolve, DecimalCommaLocaleWorksEndToEnd) {
  const std::string file = WriteProblem("decimal_comma", "x = 1,5\ny = max(x; 2) + 0,25\n");
  auto run = [&](const std::string& locale, const std::string& options) {
    return RunSolve(file, options, "LC_ALL=" + locale + " LANG=" + locale);
  };
  const RunResult french = run("fr_FR.UTF-8", "");
  EXPECT_EQ(french.status, 0) << french.out;
  EXPECT_NE(french.out.find("x = 1,5\n"), std::string::npos) << french.out;
  EXPECT_NE(french.out.find("y = 2,25\n"), std::string::npos) << french.out;
  const RunResult check = run("fr_FR.UTF-8", "--check");
  EXPECT_NE(check.out.find("summary: Il y a 2 "), std::string::npos) << check.out;
  // A separator that is neither point nor comma: message 396 once, then the comma convention.
  const RunResult arabic = run("ar_EG.UTF-8", "");
  EXPECT_EQ(arabic.status, 0) << arabic.out;
  const std::string warning = "QOR supports only the decimal point and comma as decimal separators.";
  const std::size_t first = arabic.out.find(warning);
  EXPECT_NE(first, std::string::npos) << arabic.out;
  EXPECT_EQ(arabic.out.find(warning, first + 1), std::string::npos) << arabic.out;
  EXPECT_NE(arabic.out.find("x = 1,5\n"), std::string::npos) << arabic.out;
  // The decimal point: the comma is an argument separator, and "1,5" is not a number.
  const RunResult english = run("C", "");
  EXPECT_NE(english.status, 0) << english.out;
}

namespace {

// Runs a program of the build (no --data) from the folder `cwd`; output and status as RunSolve.
RunResult RunIn(const std::string& cwd, const std::string& program, const std::string& arguments) {
  const std::string command = "cd '" + cwd + "' && '" + program + "' " + arguments + " 2>&1";
  return RunCommand(command);
}

TEST(QorSolve, HelpListsTheOptionsAndErrorsNameTheirLine) {
  const RunResult help = RunIn(".", std::string(QOR_TOOLS_DIR) + "/qor-solve", "--help");
  EXPECT_EQ(help.status, 0) << help.out;
  for (const char* option : {"--check", "--save OUT", "--solution OUT", "--table TABLE", "--min=OBJ", "--uncertainty=VAR"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(RunIn(".", std::string(QOR_TOOLS_DIR) + "/qor-core", "--help").status, 0);
  // A wrong command line is still status 2.
  EXPECT_EQ(RunIn(".", std::string(QOR_TOOLS_DIR) + "/qor-solve", "--no-such-option x.eqn").status, 2);

  const struct {
    const char* name;
    const char* text;
    const char* expected;
  } cases[] = {
      {"compile_line", "x = 2\ny = 3 +* x\n", "error 3 (line 2): "},
      {"solve_line", "a = 1\n\nx = -2\ny = sqrt(x)\n", "error 8 (line 4): "},
      {"no_line", "x + y = 3\n", "error 61: "},  // the whole problem: no line
  };
  for (const auto& c : cases) {
    const RunResult r = RunSolve(WriteProblem(c.name, c.text));
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.name << ": " << r.out;
  }
}

TEST(QorSolve, TableRunsReadTheParametricTableAndSaveTheirResults) {
  const fs::path dir = fs::temp_directory_path() / ("qor_solve_table_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The equations read the Parametric table itself: it must exist when they are compiled.
  std::ofstream(dir / "prob.eqn", std::ios::binary)
      << "y = 2*x + TableValue('Table 1', TableRun#, 'x')\n";
  std::ofstream(dir / "runs.txt", std::ios::binary) << "x\ty\n1\t\n2\t\n";
  const std::string solution = (dir / "solution.txt").string();
  const std::string saved = (dir / "saved.qor").string();
  const RunResult r = RunSolve((dir / "prob.eqn").string(), "--table '" + (dir / "runs.txt").string() +
                                                                "' --save '" + saved + "' --solution '" + solution + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" 2.00000E+0000\t 6.00000E+0000"), std::string::npos) << r.out;
  // The solution file holds the last run; the saved problem holds the table, titled as a new one is.
  std::ifstream in(solution, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("y=6"), std::string::npos) << text;
  const RunResult reopened = RunSolve(saved, "--table '" + (dir / "runs.txt").string() + "'");
  EXPECT_EQ(reopened.status, 0) << reopened.out;
  std::ifstream qin(saved, std::ios::binary);
  const std::string stored((std::istreambuf_iterator<char>(qin)), std::istreambuf_iterator<char>());
  EXPECT_NE(stored.find("Table 1"), std::string::npos);

  // What a table run here does not carry out is refused with the usage status, not dropped: a search, a
  // propagation, a check or a dump over the runs.
  for (const char* option : {"--min=y --vary=x:0:5", "--max=y --vary=x:0:5", "--uncertainty=y --measured=x:0.1",
                             "--check", "--dump=vars"}) {
    const RunResult refused = RunSolve((dir / "prob.eqn").string(),
                                       "--table '" + (dir / "runs.txt").string() + "' " + option);
    EXPECT_EQ(refused.status, 2) << option << "\n" << refused.out;
    EXPECT_NE(refused.out.find("does not combine with " + std::string(option).substr(0, std::string(option).find_first_of("= "))),
              std::string::npos)
        << option << "\n" << refused.out;
  }

  // A column that is no variable of the equations is refused before any run.
  std::ofstream(dir / "bad.txt", std::ios::binary) << "x\tq\n1\t\n";
  const RunResult bad = RunSolve((dir / "prob.eqn").string(), "--table '" + (dir / "bad.txt").string() + "'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("error 2065: The Parametric table column q is not a variable"), std::string::npos) << bad.out;
  fs::remove_all(dir);
}

// A Parametric table of as many runs as the program allows is saved with the problem and opens again
// with its values (older versions wrote the run count in 16 bits and could not read such a file back).
TEST(QorSolve, ATableOfTheMostRunsSavesAndReopens) {
  const fs::path dir = fs::temp_directory_path() / ("qor_solve_big_table_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "prob.eqn", std::ios::binary) << "y = 2*x\n";
  {
    std::ofstream runs(dir / "runs.txt", std::ios::binary);
    runs << "x\ty\n";
    for (int i = 1; i <= 99999; ++i) runs << i << "\t\n";
  }
  const std::string saved = (dir / "t.qor").string();
  const RunResult r = RunSolve((dir / "prob.eqn").string(), "--table '" + (dir / "runs.txt").string() +
                                                                "' --table-out '" + (dir / "out.txt").string() +
                                                                "' --save '" + saved + "'");
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000);
  // read whole: the equations alone leave x open (the table is not solved without --table)
  const RunResult reopened = RunSolve(saved);
  EXPECT_EQ(reopened.out.find("error 368"), std::string::npos) << reopened.out.substr(0, 2000);
  EXPECT_NE(reopened.out.find("error 61"), std::string::npos) << reopened.out.substr(0, 2000);
  // and solved with a table of one run beside it, the big table is kept in the problem saved again
  std::ofstream(dir / "one.txt", std::ios::binary) << "x\ty\n5\t\n";
  const std::string again = (dir / "again.qor").string();
  const RunResult resaved = RunSolve(saved, "--table '" + (dir / "one.txt").string() + "' --table-out '" +
                                                (dir / "one_out.txt").string() + "' --save '" + again + "'");
  ASSERT_EQ(resaved.status, 0) << resaved.out.substr(0, 2000);
  EXPECT_GT(fs::file_size(again), fs::file_size(saved));
  fs::remove_all(dir);
}

// A column whose variable the equations use only through a $COMMON (of a FUNCTION, a SUBPROGRAM or a
// MODULE) is an input of every run, as in the window's table runs.
TEST(QorSolve, ATableColumnReachedOnlyThroughCommonIsAnInput) {
  const fs::path dir = fs::temp_directory_path() / ("qor_solve_common_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "runs.txt", std::ios::binary) << "c\tw\n1\t\n3\t\n";
  const std::pair<const char*, const char*> problems[] = {
      {"function", "FUNCTION f(a)\r\n$COMMON c\r\nf := a*c\r\nEND\r\nw = f(2)\r\n"},
      {"subprogram", "SUBPROGRAM S(a: b)\r\n$COMMON c\r\nb = a*c\r\nEND\r\nCALL S(2: w)\r\n"},
      {"module", "MODULE M(a: b)\r\n$COMMON c\r\nb = a*c\r\nEND\r\nCALL M(2: w)\r\n"},
  };
  for (const auto& [kind, text] : problems) {
    const fs::path problem = dir / (std::string(kind) + ".eqn");
    std::ofstream(problem, std::ios::binary) << text;
    const RunResult r = RunSolve(problem.string(), "--table '" + (dir / "runs.txt").string() + "'");
    ASSERT_EQ(r.status, 0) << kind << ": " << r.out;
    EXPECT_EQ(r.out.find("error 2065"), std::string::npos) << kind << ": " << r.out;
    EXPECT_NE(r.out.find(" 1.00000E+0000\t 2.00000E+0000"), std::string::npos) << kind << ": " << r.out;
    EXPECT_NE(r.out.find(" 3.00000E+0000\t 6.00000E+0000"), std::string::npos) << kind << ": " << r.out;
  }
  fs::remove_all(dir);
}

// Each run of a table judges a term lost or cancelling inside a routine's body as the main program's form
// is judged: v + 1E20 in the FUNCTION keeps the unknown's digits (x = k), and (a^2 + 2) - a^2 = 0 has no
// solution instead of one far out where the 2 is lost.
TEST(QorSolve, TableRunsJudgeTermsLostInsideRoutinesAsTheMainProgram) {
  const fs::path dir = fs::temp_directory_path() / ("qor_solve_routine_table_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "runs.txt", std::ios::binary) << "k\tx\n6\t\n3\t\n";
  std::ofstream(dir / "big.eqn", std::ios::binary) << "FUNCTION big(v)\n big := v + 1E20\nEND\nbig(x) = 1E20 + k\n";
  const RunResult big = RunSolve((dir / "big.eqn").string(), "--table '" + (dir / "runs.txt").string() + "'");
  ASSERT_EQ(big.status, 0) << big.out;
  EXPECT_NE(big.out.find(" 6.00000E+0000\t 6.00000E+0000"), std::string::npos) << big.out;
  EXPECT_NE(big.out.find(" 3.00000E+0000\t 3.00000E+0000"), std::string::npos) << big.out;
  std::ofstream(dir / "zero.txt", std::ios::binary) << "k\tx\n0\t\n";
  std::ofstream(dir / "cancel.eqn", std::ios::binary)
      << "PROCEDURE p(a : r)\n IF (a > -1E30) THEN\n  r := (a^2 + 2) - a^2\n ELSE\n  r := 5\n ENDIF\nEND\n"
         "CALL p(x : y)\ny = k\n";
  const RunResult cancel = RunSolve((dir / "cancel.eqn").string(), "--table '" + (dir / "zero.txt").string() + "'");
  EXPECT_EQ(cancel.status, 1) << cancel.out;
  EXPECT_NE(cancel.out.find("error 55"), std::string::npos) << cancel.out;
  fs::remove_all(dir);
}

TEST(QorSolve, AProblemBeyondTheEditorLimitIsSolvedButNotSavedWhereTheWindowCouldNotOpenIt) {
  // About 300,000 characters of Equations text: more than the window's editor takes.
  std::string text = "x[0] = 1\n";
  for (int k = 1; k <= 3000; ++k)
    text += "x[" + std::to_string(k) + "] = x[" + std::to_string(k - 1) + "] + 1   {a step of the long chain, " +
            std::string(40, '.') + "}\n";
  ASSERT_GT(text.size(), 196608U);
  const std::string problem = WriteProblem("big", text);
  // The text is read and solved; a problem file of it is refused before anything is written, since the
  // window's editor could not open it again.
  const RunResult solve = RunSolve(problem, "");
  ASSERT_EQ(solve.status, 0) << solve.out.substr(0, 300);
  EXPECT_EQ(Values(solve.out)["x[3000]"], 3001);
  const std::string saved = fs::path(problem).replace_extension(".qor").string();
  const RunResult save = RunSolve(problem, "--save '" + saved + "'");
  EXPECT_NE(save.status, 0) << save.out.substr(0, 300);
  EXPECT_NE(save.out.find("was not saved"), std::string::npos) << save.out.substr(0, 300);
  EXPECT_FALSE(fs::exists(saved));
}

TEST(QorSolve, ProgramsFindTheirDataInTheInstalledShareFolder) {
  // An installed layout: PREFIX/bin with the programs, PREFIX/share/qorvant/data with the data; run from a
  // folder without data/ and without --data.
  const fs::path prefix = fs::temp_directory_path() / ("qor_installed_" + std::to_string(::getpid()));
  fs::remove_all(prefix);
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "qorvant");
  fs::create_directories(prefix / "work");
  fs::copy(QOR_SOURCE_DATA_DIR, prefix / "share" / "qorvant" / "data", fs::copy_options::recursive);
  for (const char* program : {"qor-solve", "qor-core"})
    fs::copy_file(fs::path(QOR_TOOLS_DIR) / program, prefix / "bin" / program);
  std::ofstream(prefix / "work" / "p.eqn", std::ios::binary) << "L = 3 * convert(ft, m)\n";

  const RunResult solve = RunIn((prefix / "work").string(), (prefix / "bin" / "qor-solve").string(), "p.eqn");
  EXPECT_EQ(solve.status, 0) << solve.out;
  EXPECT_NEAR(Values(solve.out)["L"], 0.9144, 1e-12) << solve.out;
  const RunResult core = RunIn((prefix / "work").string(), (prefix / "bin" / "qor-core").string(), "");
  EXPECT_EQ(core.status, 0) << core.out;
  EXPECT_NE(core.out.find("share/qorvant/data"), std::string::npos) << core.out;
  fs::remove_all(prefix);
}

}  // namespace
