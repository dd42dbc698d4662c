// The goal ratios, each timed as a pair: short blocks of the two calls take
// turns, and the figure is the median of the blocks' ratios. On a shared or
// virtual machine the speed drifts over seconds; a drift that slow reaches
// both blocks of a round alike, so it drops out of their ratio, where the
// separate medians of two benchmarks run apart would keep it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_names.h"
#include "floor_kernel.h"
#include "icu_reference.h"
#include "registry.h"

namespace native::bench {
namespace {

constexpr int kCallsPerBlock = 200;

template <typename Call>
double block_ns(const Call& call) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCallsPerBlock; ++i) call();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// One round per iteration; which call goes first alternates between rounds.
template <typename Measured, typename Reference>
void paired(benchmark::State& state, const Measured& measured, const Reference& reference) {
  std::vector<double> ratios;
  bool measured_first = true;
  for (auto _ : state) {
    double measured_ns;
    double reference_ns;
    if (measured_first) {
      measured_ns = block_ns(measured);
      reference_ns = block_ns(reference);
    } else {
      reference_ns = block_ns(reference);
      measured_ns = block_ns(measured);
    }
    measured_first = !measured_first;
    ratios.push_back(measured_ns / reference_ns);
  }
  const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  state.counters["ratio"] = *middle;
}

void check_over_icu(benchmark::State& state, std::string_view name) {
  static const IcuToAscii icu;
  if (!icu.ready()) {
    state.SkipWithError("uidna_openUTS46 failed");
    return;
  }
  const Registry registry;
  char out[1024];
  paired(
      state, [&] { benchmark::DoNotOptimize(registry.check(name)); },
      [&] {
        benchmark::DoNotOptimize(icu.convert(name, out, sizeof out));
        benchmark::ClobberMemory();
      });
}

void check_over_floor(benchmark::State& state, std::string_view name) {
  const Registry registry;
  char lowered[kFloorNameCapacity];
  paired(
      state, [&] { benchmark::DoNotOptimize(registry.check(name)); },
      [&] {
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(floor_check(name, lowered));
        benchmark::ClobberMemory();
      });
}

const bool registered = [] {
  for (const BenchName& name : kCheckNames) {
    benchmark::RegisterBenchmark(("paired/check_over_icu/" + std::string(name.label)).c_str(), check_over_icu,
                                 name.text);
  }
  benchmark::RegisterBenchmark("paired/check_over_floor/example.com", check_over_floor,
                               std::string_view("example.com"));
  return true;
}();

}  // namespace
}  // namespace native::bench
