// The command-line driver run as a process: example problems solve, unbalanced and wrong problems are
// reported on standard error with their message id and a non-zero status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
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

}  // namespace
