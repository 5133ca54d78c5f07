// The command-line driver run as a process: example problems solve, unbalanced and wrong problems are
// reported on standard error with their message id and a non-zero status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;  // standard output and standard error together
};

RunResult RunSolve(const std::string& file) {
  const std::string command = std::string("'") + QOR_TOOLS_DIR + "/qor-solve' --data '" + QOR_SOURCE_DATA_DIR +
                              "' '" + file + "' 2>&1";
  RunResult r;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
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
  const fs::path path = fs::temp_directory_path() / ("qor_solve_test_" + name + ".eqn");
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

TEST(QorSolve, ProblemsThatCannotBeSolvedAreReported) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"under", "x + y = 3\n", "error 61: "},
      {"over", "x+y=3\nx-y=1\n2*x+y=5\n", "error 62: "},
      {"known", "x = 3\ny = 2\nx + y = 5\n", "error 22: "},
      {"syntax", "x = (a + b\n", "error 1: "},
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

}  // namespace
