// What the growth benchmarks share: the peak memory of one check, and a
// tenfold step of the input timed in pairs (paired.h).
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

#include "paired.h"
#include "registry.h"

namespace native::bench {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline std::size_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stoul(line.substr(field.size() + 1)) * 1024;
    }
  }
  return 0;
}

// Resident memory that one more check adds at its peak. Blocks above 64 KB
// come from the system and go back to it, so that memory the allocator
// kept from earlier calls cannot hide what this one uses.
inline double peak_memory_of_one_check(const Registry& registry, std::string_view input) {
  static const bool tuned = [] {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024);
    return true;
  }();
  (void)tuned;
  benchmark::DoNotOptimize(registry.check(input));  // ICU's data is paged in
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
  const std::size_t before = status_bytes("VmRSS");
  benchmark::DoNotOptimize(registry.check(input));
  const std::size_t peak = status_bytes("VmHWM");
  return peak > before ? static_cast<double>(peak - before) : 0.0;
}

// The step from `shorter` to `longer`, ten times as long: blocks of about a
// millisecond or one call of the longer input, and ten times as many calls
// of the shorter.
class GrowthStep {
 public:
  GrowthStep(const Registry& registry, const std::string& longer, const std::string& shorter)
      : check_longer_{registry, longer}, check_shorter_{registry, shorter} {
    constexpr double kBlockNs = 1e6;
    longer_calls_ = std::max(1, static_cast<int>(kBlockNs / block_ns(check_longer_, 1)));
  }

  void round() { rounds_.round(check_longer_, longer_calls_, check_shorter_, 10 * longer_calls_); }
  double ratio() { return rounds_.median_ratio(); }

 private:
  struct Check {
    const Registry& registry;
    const std::string& input;
    void operator()() const { benchmark::DoNotOptimize(registry.check(input)); }
  };

  Check check_longer_;
  Check check_shorter_;
  int longer_calls_;
  PairedRounds rounds_;
};

}  // namespace native::bench
