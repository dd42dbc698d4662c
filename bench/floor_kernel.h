// The least work a check of an ASCII name could do: one pass that trims,
// lower-cases, validates the DNS syntax and finds the dots, then the
// engine's suffix matcher. It produces no result texts, so a check's time
// over this floor is the cost of everything else it does.
#pragma once

#include <cstddef>
#include <string_view>

namespace native::bench {

// Room for the lower-cased name: a longer one is refused before it is copied.
inline constexpr std::size_t kFloorNameCapacity = 253;

struct FloorAnswer {
  bool valid;                 // ASCII, DNS syntax obeyed
  std::size_t suffix_length;  // the matcher's answer, when valid
  std::size_t dots;           // dots between the labels
};

// `lowered` has room for kFloorNameCapacity bytes.
FloorAnswer floor_check(std::string_view name, char* lowered) noexcept;

}  // namespace native::bench
