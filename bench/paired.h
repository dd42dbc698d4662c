// Two calls timed in turns: short blocks of each alternate, which one first
// changing from round to round, and the figure is the median of the rounds'
// ratios. On a shared or virtual machine the speed drifts over seconds; a
// drift that slow reaches both blocks of a round alike, so it drops out of
// their ratio, where the separate medians of two benchmarks run apart would
// keep it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace native::bench {

template <typename Call>
double block_ns(const Call& call, int calls) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// One round per iteration; the counter "ratio" is the median ratio of the
// time of one `measured` call to that of one `reference` call.
template <typename Measured, typename Reference>
void paired(benchmark::State& state, const Measured& measured, int measured_calls, const Reference& reference,
            int reference_calls) {
  std::vector<double> ratios;
  bool measured_first = true;
  for (auto _ : state) {
    double measured_ns;
    double reference_ns;
    if (measured_first) {
      measured_ns = block_ns(measured, measured_calls);
      reference_ns = block_ns(reference, reference_calls);
    } else {
      reference_ns = block_ns(reference, reference_calls);
      measured_ns = block_ns(measured, measured_calls);
    }
    measured_first = !measured_first;
    ratios.push_back((measured_ns / measured_calls) / (reference_ns / reference_calls));
  }
  const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  state.counters["ratio"] = *middle;
}

}  // namespace native::bench
