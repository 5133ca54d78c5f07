// The command-line driver run as a process: example problems solve, unbalanced and wrong problems are
// reported on standard error with their message id and a non-zero status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;  // standard output and standard error together
};

RunResult RunSolve(const std::string& file, const std::string& options = "") {
  const std::string command = std::string("'") + QOR_TOOLS_DIR + "/qor-solve' --data '" + QOR_SOURCE_DATA_DIR +
                              "' " + options + " '" + file + "' 2>&1";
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

TEST(QorSolve, ProblemFilesOpenAndSave) {
  const fs::path dir = fs::temp_directory_path() / "qor_solve_test_files";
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

}  // namespace
