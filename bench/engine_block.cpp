// The engine's check timed from inside the Python benchmark's own process, a
// block of calls at a time, so that each block of `r.check(name)` can be set
// beside a block of the engine's check run just before or after it. Loaded
// with ctypes; engine_block.map exports this one function.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstddef>
#include <string_view>

#include "registry.h"

namespace {

// The clock of Python's time.process_time, which times the other block.
double process_cpu_ns() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

}  // namespace

// CPU time in ns of `calls` checks of the UTF-8 name [name, name + size).
extern "C" __attribute__((visibility("default"))) double native_check_block_ns(const char* name,
                                                                              std::size_t size, int calls) {
  static const native::Registry registry;
  const std::string_view text(name, size);
  const double start = process_cpu_ns();
  for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(registry.check(text));
  return process_cpu_ns() - start;
}
