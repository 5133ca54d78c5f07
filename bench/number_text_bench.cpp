// FormatNumber in the automatic style against plain std::to_chars of the same values.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/program_settings.h"
#include "core/number_text.h"

namespace {

constexpr std::int64_t Calls = 1'000'000;

// Values over the whole range the automatic style chooses between: tiny (exponential), fixed with
// several decimals, whole numbers, large (exponential), zero and the sentinels.
const std::vector<qor::Extended>& Values() {
  static const std::vector<qor::Extended> values = [] {
    std::vector<qor::Extended> v;
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-9, 9);
    for (int i = 0; i < 4093; ++i) {
      qor::Extended x = mantissa(rng) * std::pow(10.0L, exponent(rng));
      v.push_back(i % 3 == 0 ? -x : x);
    }
    v.push_back(0.0L);
    v.push_back(qor::Infinity);
    v.push_back(qor::LocalUnset);
    return v;
  }();
  return values;
}

void BM_FormatNumberAutomatic(benchmark::State& state) {
  const auto& values = Values();
  qor::AutoFormatDigits = 4;
  qor::DecimalSeparator = '.';
  const qor::TNumberFormat automatic{qor::StyleAutomatic, 0};
  std::string text;
  std::size_t i = 0;
  for (auto _ : state) {
    qor::FormatNumber(text, automatic, values[i]);
    benchmark::DoNotOptimize(text.data());
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatNumberAutomatic)->Iterations(Calls);

// Baseline: the bare conversion with four significant digits, into the same kind of string.
void BM_ToCharsBaseline(benchmark::State& state) {
  const auto& values = Values();
  std::string text;
  std::size_t i = 0;
  char buf[64];
  for (auto _ : state) {
    auto r = std::to_chars(buf, buf + sizeof buf, values[i], std::chars_format::general, 4);
    text.assign(buf, r.ptr);
    benchmark::DoNotOptimize(text.data());
    if (++i == values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToCharsBaseline)->Iterations(Calls);

}  // namespace
