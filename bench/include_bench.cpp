// Including a library: 5,000 lines of FUNCTION text (250 functions of 20 lines) compiled through
// $INCLUDE of a .LIB file (IncludeLibrary5000) against the same text typed in the Equations window
// (TypedLibrary5000). Each iteration compiles into an empty problem.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "compile_setup.h"
#include "compiler/compile_driver.h"
#include "compiler/compile_state.h"
#include "core/neighbours.h"
#include "core/problem_model.h"
#include "core/problem_reset.h"
#include "driver/engine.h"
#include "platform/headless.h"

namespace {

std::string LibraryText() {
  std::string text;
  for (int f = 1; f <= 250; ++f) {
    const std::string name = "f" + std::to_string(f);
    text += "FUNCTION " + name + "(a)\r\n";
    text += "  b1 := a * 2\r\n";
    for (int k = 2; k <= 17; ++k)
      text += "  b" + std::to_string(k) + " := b" + std::to_string(k - 1) + " + " + std::to_string(k) + "\r\n";
    text += "  " + name + " := b17\r\n";
    text += "END\r\n";
  }
  return text;
}

const std::string kMain = "x = f1(1) + f250(2)\r\n";

void Compile(benchmark::State& state, const std::string& text) {
  qor::bench::StartForCompile(text);
  qor::bench::TimeFreshCompiles(state, 5000);
}

void TypedLibrary5000(benchmark::State& state) { Compile(state, LibraryText() + kMain); }

void IncludeLibrary5000(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("qor_include_bench_" + std::to_string(::getpid()) + ".lib");
  std::ofstream(path, std::ios::binary) << LibraryText();
  Compile(state, "$INCLUDE '" + path.string() + "'\r\n" + kMain);
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(TypedLibrary5000)->Unit(benchmark::kMillisecond);
BENCHMARK(IncludeLibrary5000)->Unit(benchmark::kMillisecond);
