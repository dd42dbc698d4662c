// How the cost of a check grows for every class of code points
// (tests/cpp/code_point_classes.h: the first and last code point of each
// group, alone, after a base letter and followed by marks of two other
// classes, in one long label): a check at 1 KB, 10 KB, 100 KB and 1 MB, each
// tenfold step timed in pairs (growth.h), and the peak memory of one check
// of 1 MB. One benchmark per shape, run once, its figures as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "code_point_classes.h"
#include "growth.h"
#include "registry.h"

namespace native::bench {
namespace {

using testing_support::GrowthShape;

constexpr std::size_t kSmallest = 1'000;
constexpr std::size_t kLargest = 1'000'000;
constexpr int kRounds = 5;

// The least time of a few checks of `input`.
double check_ns(const Registry& registry, const std::string& input) {
  double least = block_ns([&] { benchmark::DoNotOptimize(registry.check(input)); }, 1);
  for (int call = 1; call < 3; ++call) {
    least = std::min(least, block_ns([&] { benchmark::DoNotOptimize(registry.check(input)); }, 1));
  }
  return least;
}

void sweep_shape(benchmark::State& state, const GrowthShape* shape) {
  const Registry registry;
  for (auto _ : state) {
    std::string shorter = shape->input(kSmallest);
    state.counters["ns_" + std::to_string(kSmallest)] = check_ns(registry, shorter);
    for (std::size_t bytes = kSmallest * 10; bytes <= kLargest; bytes *= 10) {
      std::string longer = shape->input(bytes);
      state.counters["ns_" + std::to_string(bytes)] = check_ns(registry, longer);
      GrowthStep step(registry, longer, shorter);
      for (int round = 0; round < kRounds; ++round) step.round();
      state.counters["step_" + std::to_string(bytes)] = step.ratio();
      shorter = std::move(longer);
    }
    state.counters["peak_memory_per_byte"] =
        peak_memory_of_one_check(registry, shorter) / static_cast<double>(shorter.size());
  }
}

const bool registered = [] {
  static const std::vector<GrowthShape> shapes = testing_support::code_point_growth_shapes();
  for (const GrowthShape& shape : shapes) {
    benchmark::RegisterBenchmark(("code_point_sweep/" + shape.name).c_str(), sweep_shape, &shape)->Iterations(1);
  }
  return true;
}();

}  // namespace
}  // namespace native::bench
