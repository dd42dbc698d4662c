// The goal ratios of a check, each timed as a pair (paired.h): the check
// beside the bare ICU call and beside the floor kernel.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_names.h"
#include "floor_kernel.h"
#include "icu_reference.h"
#include "paired.h"
#include "registry.h"

namespace native::bench {
namespace {

// Both sides run the same number of calls per block, so each round's ratio is simply the time of
// one call over the time of the other.
constexpr int kCallsPerBlock = 200;

void check_over_icu(benchmark::State& state, std::string_view name) {
  static const IcuToAscii icu;
  if (!icu.ready()) {
    state.SkipWithError("uidna_openUTS46 failed");
    return;
  }
  const Registry registry;
  char out[1024];
  // The check is the measured side and ICU is the reference. A "ratio" counter of 2.0 means a
  // check takes twice as long as the bare conversion.
  paired(
      state, [&] { benchmark::DoNotOptimize(registry.check(name)); }, kCallsPerBlock,
      [&] {
        benchmark::DoNotOptimize(icu.convert(name, out, sizeof out));
        benchmark::ClobberMemory();
      },
      kCallsPerBlock);
}

void check_over_floor(benchmark::State& state, std::string_view name) {
  const Registry registry;
  char lowered[kFloorNameCapacity];
  paired(
      state, [&] { benchmark::DoNotOptimize(registry.check(name)); }, kCallsPerBlock,
      [&] {
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(floor_check(name, lowered));
        benchmark::ClobberMemory();
      },
      kCallsPerBlock);
}

// Only example.com is paired with the floor kernel. The ICU pairs cover every check name, the
// non-ASCII ones included.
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
