// The hash behind the generated perfect hash tables. tools/gen_rules.py
// computes the same function; both must change together.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace native::suffix_hash {

// Bytes are fed from the last to the first, so the state of a suffix
// continues into the state of every longer suffix ending with it.
constexpr std::uint64_t extend(std::uint64_t state, std::string_view bytes) noexcept {
  for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
    state = (state ^ static_cast<unsigned char>(*it)) * 0x100000001B3u;
  }
  return state;
}

constexpr std::uint64_t finish(std::uint64_t state) noexcept {
  state ^= state >> 33;
  state *= 0xFF51AFD7ED558CCDu;
  state ^= state >> 33;
  state *= 0xC4CEB9FE1A85EC53u;
  state ^= state >> 33;
  return state;
}

// Maps a 32-bit value onto [0, bound) without a division.
constexpr std::uint32_t reduce(std::uint32_t value, std::uint32_t bound) noexcept {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * bound) >> 32);
}

// The one slot a finished hash can occupy in a minimal perfect hash table of
// `slot_count` slots: its bucket's displacement moves it along its own step.
inline std::uint32_t slot(std::uint64_t hashed, std::span<const std::uint32_t> displacements,
                          std::uint32_t slot_count) noexcept {
  const auto bucket = reduce(static_cast<std::uint32_t>(hashed >> 32),
                             static_cast<std::uint32_t>(displacements.size()));
  const auto base = static_cast<std::uint32_t>(hashed);
  const auto step = static_cast<std::uint32_t>((hashed * 0x9E3779B97F4A7C15u) >> 32) | 1u;
  return reduce(base + displacements[bucket] * step, slot_count);
}

}  // namespace native::suffix_hash
