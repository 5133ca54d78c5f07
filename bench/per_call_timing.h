// Per-call timing for benchmarks whose interesting figure is the spread over many different inputs
// (the median and the 99th percentile of one call), not the mean of one repeated input.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace qor::bench {

// Times work(i) for i = 0 .. count-1 on each benchmark iteration and reports the median and 99th
// percentile call in microseconds and the number of calls under countName.
template <typename Work>
void TimeEach(benchmark::State& state, std::size_t count, const char* countName, Work work) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> micros;
  micros.reserve(count);
  for (auto _ : state) {
    micros.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const Clock::time_point start = Clock::now();
      work(i);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters[countName] = static_cast<double>(micros.size());
}

}  // namespace qor::bench
