// The floor kernel on the ASCII names of the check benchmarks, so that each
// check can be set beside the least work it could do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench_names.h"
#include "floor_kernel.h"

namespace native::bench {
namespace {

void floor(benchmark::State& state, std::string_view name) {
  char lowered[kFloorNameCapacity];
  for (auto _ : state) {
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(floor_check(name, lowered));
    benchmark::ClobberMemory();
  }
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const bool registered = [] {
  for (const BenchName& name : kCheckNames) {
    if (is_ascii(name.text)) {
      benchmark::RegisterBenchmark(("floor/" + std::string(name.label)).c_str(), floor, name.text);
    }
  }
  return true;
}();

}  // namespace
}  // namespace native::bench
