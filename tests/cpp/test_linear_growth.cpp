// A check's time grows linearly with its input for every class of code
// points (code_point_classes.h): one check of 100 KB against ten of 10 KB,
// in turns. Linear work gives a ratio near 10, or less where a check stops
// early; work quadratic in the input gives about 100. The bound leaves room
// for a noisy machine; it is no speed goal (those are in bench/).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "code_point_classes.h"
#include "registry.h"
#include "under_valgrind.h"

namespace {

// The least ratio of a few rounds: noise only slows a block, and a cost
// that grows too fast is steep in every round.
double growth_ratio(const native::Registry& registry, const std::string& shorter, const std::string& longer) {
  const auto block_seconds = [&](const std::string& input, int calls) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) (void)registry.check(input);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double least = 1e9;
  for (int round = 0; round < 3; ++round) {
    const bool longer_first = round % 2 == 0;
    const double first = longer_first ? block_seconds(longer, 1) : block_seconds(shorter, 10) / 10;
    const double second = longer_first ? block_seconds(shorter, 10) / 10 : block_seconds(longer, 1);
    least = std::min(least, longer_first ? first / second : second / first);
  }
  return least;
}

TEST(LinearGrowth, EveryClassOfCodePointInLongRuns) {
  if (RUNNING_ON_VALGRIND) GTEST_SKIP() << "valgrind's own cost blurs timings; the plain and sanitized runs time it";
  const native::Registry registry;
  std::vector<std::string> steep;
  for (const auto& shape : native::testing_support::code_point_growth_shapes()) {
    const double ratio = growth_ratio(registry, shape.input(10'000), shape.input(100'000));
    if (ratio > 20) steep.push_back(shape.name + ": " + std::to_string(ratio) + "x");
  }
  EXPECT_EQ(steep, std::vector<std::string>{});
}

}  // namespace
