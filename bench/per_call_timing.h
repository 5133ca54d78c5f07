// Per-call timing for benchmarks whose interesting figure is the spread over many different inputs
// (the median and the 99th percentile of one call), not the mean of one repeated input. The processor
// time of the whole pass, divided by the calls, stands beside them: on a loaded machine the wall-clock
// median of a call also counts the time other processes took from it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include <time.h>

namespace qor::bench {

// Times work(i) for i = 0 .. count-1 on each benchmark iteration and reports the median and 99th
// percentile call in microseconds, the mean processor time of a call of the last pass (cpu_mean_us) and
// the number of calls under countName.
template <typename Work>
void TimeEach(benchmark::State& state, std::size_t count, const char* countName, Work work) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> micros;
  micros.reserve(count);
  // processor time of this thread in microseconds
  const auto processorMicros = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
  };
  double processor = 0;
  for (auto _ : state) {
    micros.clear();
    const double processorStart = processorMicros();
    for (std::size_t i = 0; i < count; ++i) {
      const Clock::time_point start = Clock::now();
      work(i);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    processor = processorMicros() - processorStart;
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["cpu_mean_us"] = processor / static_cast<double>(micros.size());
  state.counters[countName] = static_cast<double>(micros.size());
}

}  // namespace qor::bench
