// How the cost of a check grows with the length of its input: each shape at
// 1 KB, 10 KB, 100 KB and 1 MB, so that successive sizes differ tenfold.
// Beside the time, the peak resident memory that one check adds, per byte
// of input; and each tenfold step timed as a pair (paired.h), a check of the
// longer input beside ten of the shorter.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "growth.h"
#include "registry.h"

namespace native::bench {
namespace {

struct Shape {
  std::string_view name;
  std::string_view unit;        // repeated to fill the input
  std::string_view suffix = {};  // after the repeats
  std::string_view prefix = {};  // before them
};

constexpr Shape kShapes[] = {
    {"ascii_labels", "abcd."},
    {"dots", "."},
    {"non_ascii_label", "\xC3\xBC"},            // U+00FC
    {"non_ascii_labels", "\xC3\xBC" "a."},     // many short labels, each encoded by ICU
    {"combining_marks", "\xCC\x81"},           // U+0301
    {"alternating_marks", "\xCC\x81\xCC\x96", ".com", "a"},  // U+0301 U+0316: classes 230, 220
    {"ideographic_stops", "\xC3\xA4\xE3\x80\x82", "com"},    // U+00E4 U+3002
    {"fullwidth_stops", "\xC3\xA4\xEF\xBC\x8E", "com"},      // U+00E4 U+FF0E
    {"halfwidth_stops", "\xC3\xA4\xEF\xBD\xA1", "com"},      // U+00E4 U+FF61
    {"mapped_to_18", "\xEF\xB7\xBA"},                         // U+FDFA
    {"ascii_label_beside_non_ascii", "a", ".\xC3\xA4"},
    {"astral_label", "\xF0\xA0\x80\x80", ".com"},              // U+20000
    {"ignored_label", "\xC2\xAD", ".com"},                      // U+00AD: one long ICU call
    {"fullwidth_label", "\xEF\xBD\x81", ".\xC3\xA4"},           // U+FF41: ASCII after mapping
    {"astral_labels", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80."},  // U+1F600 x 3
    // "xn--" labels: each "a" inserts the last code point once more.
    {"xn_label_valid", "a", ".com", "xn--tda"},                  // U+00FC repeated
    {"xn_label_invalid", "a", ".com", "xn--"},                   // U+0080 repeated
    {"xn_label_of_marks", "a", ".com", "xn--9ca68h"},            // U+00E9, then U+0301 repeated
    {"xn_label_of_astral_letters", "a", ".com", "xn--j50i"},     // U+20000 repeated
    {"xn_label_of_astral_marks", "a", ".com", "xn--a-1k8q"},     // "a", then U+1D165 repeated
    {"xn_label_of_vowel_jamo", "a", ".com", "xn--qsd"},          // U+1161 repeated
};

constexpr std::size_t kSizes[] = {1'000, 10'000, 100'000, 1'000'000};

std::string build_input(const Shape& shape, std::size_t bytes) {
  std::string text(shape.prefix);
  text.reserve(bytes + shape.unit.size() + shape.suffix.size());
  while (text.size() + shape.suffix.size() < bytes) text.append(shape.unit);
  text.append(shape.suffix);
  return text;
}

void check_growth(benchmark::State& state, const Shape* shape, std::size_t bytes) {
  const std::string input = build_input(*shape, bytes);
  const Registry registry;
  const double peak = peak_memory_of_one_check(registry, input);
  for (auto _ : state) benchmark::DoNotOptimize(registry.check(input));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
  state.counters["peak_memory_per_byte"] = peak / static_cast<double>(input.size());
}

// The step from a tenth of `bytes` to `bytes`, one round per iteration.
void growth_step(benchmark::State& state, const Shape* shape, std::size_t bytes) {
  const std::string longer = build_input(*shape, bytes);
  const std::string shorter = build_input(*shape, bytes / 10);
  const Registry registry;
  GrowthStep step(registry, longer, shorter);
  for (auto _ : state) step.round();
  state.counters["ratio"] = step.ratio();
}

const bool registered = [] {
  for (const Shape& shape : kShapes) {
    const std::string prefix = std::string(shape.name) + "/";
    for (std::size_t bytes : kSizes) {
      benchmark::RegisterBenchmark(("check_growth/" + prefix + std::to_string(bytes)).c_str(), check_growth,
                                   &shape, bytes);
      if (bytes != kSizes[0]) {
        benchmark::RegisterBenchmark(("paired/growth_step/" + prefix + std::to_string(bytes)).c_str(),
                                     growth_step, &shape, bytes);
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace native::bench
