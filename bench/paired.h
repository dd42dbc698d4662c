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

// The ratios of the time of one `measured` call to that of one `reference`
// call, a round at a time.
class PairedRounds {
 public:
  template <typename Measured, typename Reference>
  void round(const Measured& measured, int measured_calls, const Reference& reference, int reference_calls) {
    double measured_ns;
    double reference_ns;
    if (measured_first_) {
      measured_ns = block_ns(measured, measured_calls);
      reference_ns = block_ns(reference, reference_calls);
    } else {
      reference_ns = block_ns(reference, reference_calls);
      measured_ns = block_ns(measured, measured_calls);
    }
    measured_first_ = !measured_first_;
    ratios_.push_back((measured_ns / measured_calls) / (reference_ns / reference_calls));
  }

  double median_ratio() {
    const auto middle = ratios_.begin() + static_cast<std::ptrdiff_t>(ratios_.size() / 2);
    std::nth_element(ratios_.begin(), middle, ratios_.end());
    return *middle;
  }

 private:
  std::vector<double> ratios_;
  bool measured_first_ = true;
};

// One round per iteration; the counter "ratio" is the median ratio.
template <typename Measured, typename Reference>
void paired(benchmark::State& state, const Measured& measured, int measured_calls, const Reference& reference,
            int reference_calls) {
  PairedRounds rounds;
  for (auto _ : state) rounds.round(measured, measured_calls, reference, reference_calls);
  state.counters["ratio"] = rounds.median_ratio();
}

}  // namespace native::bench
