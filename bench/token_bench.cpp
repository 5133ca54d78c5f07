// The evaluation of one typical equation with built-in functions: 40 code words with sin, exp and a
// property call (Volume(S, T=x, P=b)), through a light test substance and through air. Each reports
// the heap allocations made while it ran (there must be none) and its time relative to the same
// equation with the property call replaced by a product (measured in the same run).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/program_settings.h"
#include "core/problem_model.h"
#include "core/services.h"
#include "core/substance_objects.h"
#include "driver/engine.h"
#include "properties/substance_factory.h"
#include "core/substance_table.h"
#include "core/warnings.h"
#include "platform/headless.h"
#include "core/property_object.h"
#include "solver/evaluator.h"

#include "allocation_counter.h"

namespace {

using namespace qor;

// A substance with a cheap volume, so that the call itself is what is measured.
class TBenchSubstance final : public TPropertyObject {
 public:
  Extended Volume(const TPropertyInputs& in) override { return 0.287L * (in[0] + 273.15L) / in[1]; }
};

class TProgram {
 public:
  TProgram() {
    StartEngine(TEngineOptions::HeadlessOnly(false, true));
    CreateMainProgramRecord();
    ErrorNumber = 0;
    AbortRequested = false;
    UnitSettings = TUnitSettings{};
    UnitSettings.AngleFactor = 1;
  }
  ~TProgram() {
    ModuleList.clear();
    MainModule = nullptr;
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  std::int32_t Variable(const std::string& name, Extended value) {
    const std::int32_t k = AppendVariable(*MainModule, name);
    MainModule->Variable(k)->Value = value;
    return k;
  }

  // h = (a x^2 + b x + c - sin(x) exp(-x/d) + Volume(S, T=x, P=b) c) / (x + a); with `object` null
  // the property call is replaced by x b *.
  TEquationRecord* Build(std::unique_ptr<TPropertyObject> object, std::int32_t substance) {
    const std::int32_t x = Variable("x", 25), h = Variable("h", 1);
    record_ = std::make_unique<TEquationRecord>();
    TEquationRecord* e = record_.get();
    const Extended a = 1.5L, b = 100, c = 0.75L, d = 3;
    auto var = [e](std::int32_t k) {
      EmitCode(e, CodeVariable);
      EmitCode(e, k);
    };
    var(h);
    AddConstant(e, a);
    var(x);
    AddConstant(e, 2);
    EmitCode(e, OpPower);
    EmitCode(e, OpTimes);
    AddConstant(e, b);
    var(x);
    EmitCode(e, OpTimes);
    EmitCode(e, OpPlus);
    AddConstant(e, c);
    EmitCode(e, OpPlus);
    var(x);
    EmitCode(e, TokenSin);
    var(x);
    EmitCode(e, OpNegate);
    AddConstant(e, d);
    EmitCode(e, OpDivide);
    EmitCode(e, TokenExp);
    EmitCode(e, OpTimes);
    EmitCode(e, OpMinus);
    var(x);
    AddConstant(e, b);
    if (object != nullptr) {
      object->Token = 214;
      object->InputCount = 2;
      object->InputKinds = {1, 2, 0};
      object->NameIndex = substance;
      object->CheckOnly = 0;
      e->PropertyObjects = object.release();
      AddConstant(e, static_cast<Extended>(substance));
      EmitCode(e, 214);
    } else {
      EmitCode(e, OpTimes);
    }
    AddConstant(e, c);
    EmitCode(e, OpTimes);
    EmitCode(e, OpPlus);
    var(x);
    AddConstant(e, a);
    EmitCode(e, OpPlus);
    EmitCode(e, OpDivide);
    EmitCode(e, OpEquals);
    return e;
  }

 private:
  std::unique_ptr<TEquationRecord> record_;
};

// Nanoseconds per evaluation of the operators-only form, for the ratio.
double BaselineNanoseconds() {
  TProgram program;
  TEquationRecord* e = program.Build(nullptr, 0);
  constexpr int runs = 200000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(EvaluateEquation(e, 0, MainModule));
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / runs;
}

void Measure(benchmark::State& state, TEquationRecord* e, bool withProperty) {
  EvaluateEquation(e, 0, MainModule);
  if (ErrorNumber != 0) state.SkipWithError(("evaluation failed: " + std::to_string(ErrorNumber)).c_str());
  const long before = g_allocations.load();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateEquation(e, 0, MainModule));
  const double ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["heap_allocations"] = static_cast<double>(g_allocations.load() - before);
  state.counters["code_words"] = e->CodeCount;
  state.counters["ns_per_evaluation"] = ns;
  if (withProperty) state.counters["ratio_to_operators_only"] = ns / BaselineNanoseconds();
}

void BM_EquationOperatorsOnly(benchmark::State& state) {
  TProgram program;
  Measure(state, program.Build(nullptr, 0), false);
}
BENCHMARK(BM_EquationOperatorsOnly)->Iterations(1000000);

void BM_EquationWithTestSubstance(benchmark::State& state) {
  TProgram program;
  const std::int32_t s = static_cast<std::int32_t>(StoreStringValue("BENCHFLUID"));
  TEquationRecord* e = program.Build(std::make_unique<TBenchSubstance>(), s);
  if (e->CodeCount != 40) state.SkipWithError("the equation is not 40 words long");
  Measure(state, e, true);
}
BENCHMARK(BM_EquationWithTestSubstance)->Iterations(1000000);

void BM_EquationWithAir(benchmark::State& state) {
  if (SubstanceCount == 0) BuildSubstanceTable();
  TProgram program;
  const std::int32_t row = FindSubstanceRow("AIR");
  std::unique_ptr<TPropertyObject> air = CreateSubstanceObject(row);
  if (air == nullptr) {
    state.SkipWithError("no air object");
    return;
  }
  const std::int32_t s = static_cast<std::int32_t>(StoreStringValue("AIR"));
  Measure(state, program.Build(std::move(air), s), true);
}
BENCHMARK(BM_EquationWithAir)->Iterations(300000);

}  // namespace
