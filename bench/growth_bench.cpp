// How the cost of a check grows with the length of its input: each shape at
// 1 KB, 10 KB, 100 KB and 1 MB, so that successive sizes differ tenfold.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "registry.h"

namespace native::bench {
namespace {

struct Shape {
  std::string_view name;
  std::string_view unit;  // repeated to fill the input; its length divides every size
};

constexpr Shape kShapes[] = {
    {"ascii_labels", "abcd."},
    {"dots", "."},
    {"non_ascii_label", "\xC3\xBC"},   // U+00FC
    {"non_ascii_labels", "\xC3\xBC" "a."},  // many short labels, each encoded by ICU
    {"combining_marks", "\xCC\x81"},  // U+0301
};

constexpr std::size_t kSizes[] = {1'000, 10'000, 100'000, 1'000'000};

std::string repeat_to(std::string_view unit, std::size_t bytes) {
  std::string text;
  text.reserve(bytes);
  while (text.size() < bytes) text.append(unit);
  return text;
}

void check_growth(benchmark::State& state, std::string_view unit, std::size_t bytes) {
  const std::string input = repeat_to(unit, bytes);
  const Registry registry;
  for (auto _ : state) benchmark::DoNotOptimize(registry.check(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

const bool registered = [] {
  for (const Shape& shape : kShapes) {
    for (std::size_t bytes : kSizes) {
      const std::string name = "check_growth/" + std::string(shape.name) + "/" + std::to_string(bytes);
      benchmark::RegisterBenchmark(name.c_str(), check_growth, shape.unit, bytes);
    }
  }
  return true;
}();

}  // namespace
}  // namespace native::bench
