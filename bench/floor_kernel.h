// The least work a check of an ASCII name could do: one pass that trims,
// lower-cases, validates the DNS syntax and finds the dots, then the
// engine's suffix matcher. It produces no result texts, so a check's time
// over this floor is the cost of everything else it does.
#pragma once

#include <cstddef>
#include <string_view>

namespace native::bench {

// Room for the longest name a check accepts, rounded up to whole words: the
// pass stores a word at a time.
inline constexpr std::size_t kFloorNameCapacity = 256;

struct FloorAnswer {
  bool valid;                 // ASCII, DNS syntax obeyed
  std::size_t suffix_length;  // the matcher's answer, when valid
  std::size_t dots;           // dots between the labels, as far as the pass got
};

// `lowered` has room for kFloorNameCapacity bytes and receives the trimmed
// name in lower case.
FloorAnswer floor_check(std::string_view name, char* lowered) noexcept;

}  // namespace native::bench
