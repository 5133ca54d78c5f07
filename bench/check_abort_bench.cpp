// CheckAbort between two keyboard polls: the inner loops of the solver and the property routines call it
// many thousands of times, and it must cost no more than one read of the tick clock. The baseline is the
// bare clock read through the same service table.
#include <benchmark/benchmark.h>

#include "core/error_state.h"
#include "core/problem_state.h"
#include "core/numeric.h"
#include "driver/engine.h"
#include "platform/headless.h"
#include "platform/services.h"

namespace {

// Baseline: one read of the tick clock through the service table.
void BM_TickCountRead(benchmark::State& state) {
  qor::platform::HeadlessState& headless = *qor::StartEngine(qor::TEngineOptions::HeadlessOnly()).Headless;
  headless.clock = 1000000;
  qor::platform::Services& services = qor::platform::CurrentServices();
  for (auto _ : state) benchmark::DoNotOptimize(services.tickCount());
  state.counters["clock_reads_per_call"] =
      benchmark::Counter(static_cast<double>(headless.clockReads) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TickCountRead);

// CheckAbort while less than 250 ms have passed since the last poll.
void BM_CheckAbortBetweenPolls(benchmark::State& state) {
  qor::platform::HeadlessState& headless = *qor::StartEngine(qor::TEngineOptions::HeadlessOnly()).Headless;
  headless.clock = 1000000;
  qor::LastAbortCheck = headless.clock;
  qor::AbortRequested = false;
  qor::ErrorNumber = 0;
  for (auto _ : state) {
    qor::CheckAbort();
    benchmark::ClobberMemory();
  }
  state.counters["clock_reads_per_call"] =
      benchmark::Counter(static_cast<double>(headless.clockReads) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CheckAbortBetweenPolls);

// CheckAbort when every call polls (the clock advances 250 ms per read): the cost of a real poll.
void BM_CheckAbortEveryCallPolls(benchmark::State& state) {
  qor::platform::HeadlessState& headless = *qor::StartEngine(qor::TEngineOptions::HeadlessOnly()).Headless;
  headless.clock = 1000000;
  headless.advancePerRead = 250;
  qor::LastAbortCheck = 0;
  qor::AbortRequested = false;
  qor::ErrorNumber = 0;
  for (auto _ : state) {
    qor::CheckAbort();
    benchmark::ClobberMemory();
  }
  headless.cursors.clear();
}
BENCHMARK(BM_CheckAbortEveryCallPolls);

}  // namespace
