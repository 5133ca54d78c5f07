// StoreStringValue on 10,000 distinct texts: the indexed table against a linear search of the list,
// which is how the table was searched before it had an index. Both keep the same behaviour: equal texts
// (letter case ignored) share one index, and the entry takes the case stored last.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/problem_state.h"
#include "core/services.h"

namespace {

constexpr int kTexts = 10'000;

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    t.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i) t.push_back("'Result text " + std::to_string(i * 7919 % 100003) + "'");
    return t;
  }();
  return texts;
}

// The same texts in upper case: every store finds its entry.
const std::vector<std::string>& UpperTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (const std::string& s : Texts()) t.push_back(qor::UpperCase1252(s));
    return t;
  }();
  return texts;
}

// The search without an index: compare with every entry in turn, letter case ignored byte by byte.
const std::string& UpperTable() {
  static const std::string table = [] {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    return qor::UpperCase1252(all);
  }();
  return table;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  const std::string& upper = UpperTable();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper[static_cast<unsigned char>(a[i])] != upper[static_cast<unsigned char>(b[i])]) return false;
  }
  return true;
}

long LinearStore(std::vector<std::string>& list, std::string text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (EqualNoCase(list[k], text)) {
      list[k] = std::move(text);
      return static_cast<long>(k + 1);
    }
  }
  list.push_back(std::move(text));
  return static_cast<long>(list.size());
}

void BM_StoreStringValue_Indexed(benchmark::State& state) {
  for (auto _ : state) {
    qor::StringValues = {"??"};
    qor::RebuildStringValueIndex();
    for (const std::string& t : Texts()) benchmark::DoNotOptimize(qor::StoreStringValue(t));
    for (const std::string& t : UpperTexts()) benchmark::DoNotOptimize(qor::StoreStringValue(t));
  }
  if (qor::StringValues.size() != kTexts + 1) state.SkipWithError("texts were not kept apart");
  state.SetItemsProcessed(state.iterations() * 2 * kTexts);
}
BENCHMARK(BM_StoreStringValue_Indexed)->Unit(benchmark::kMillisecond);

void BM_StoreStringValue_LinearBaseline(benchmark::State& state) {
  std::vector<std::string> list;
  for (auto _ : state) {
    list = {"??"};
    for (const std::string& t : Texts()) benchmark::DoNotOptimize(LinearStore(list, t));
    for (const std::string& t : UpperTexts()) benchmark::DoNotOptimize(LinearStore(list, t));
  }
  if (list.size() != kTexts + 1) state.SkipWithError("texts were not kept apart");
  state.SetItemsProcessed(state.iterations() * 2 * kTexts);
}
BENCHMARK(BM_StoreStringValue_LinearBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
