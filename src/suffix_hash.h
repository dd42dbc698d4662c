// The hash behind the generated perfect hash tables. tools/gen_rules.py
// computes the same function with the same constants; the tables it writes
// assert at build time that these constants are the ones it used.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "word.h"

namespace native::suffix_hash {

// 2^64 divided by the golden ratio: odd, with its bits spread evenly.
constexpr std::uint64_t kMixMultiplier = 0x9E3779B97F4A7C15u;
// Moves the product's well-mixed high bits down to where the next chunk lands.
constexpr int kMixRotation = 29;
// The 64-bit finaliser of MurmurHash3: fold the halves, multiply, fold again.
constexpr int kFinishFoldShift = 32;
constexpr std::uint64_t kFinishMultiplier = 0xFF51AFD7ED558CCDu;
constexpr int kFinishFinalShift = 29;
// 2^32 divided by the golden ratio, for spreading a 32-bit value.
constexpr std::uint32_t kSlotMultiplier = 0x9E3779B1u;
// Bytes per chunk, and the bit at which the count of a last partial chunk goes.
constexpr std::size_t kChunkBytes = 8;
constexpr int kTailCountShift = 56;

constexpr std::uint64_t mix(std::uint64_t state, std::uint64_t chunk) noexcept {
  return std::rotl((state ^ chunk) * kMixMultiplier, kMixRotation);
}

// Feeds one segment in 8-byte chunks taken from its end, then the bytes left
// at its start together with their count. A suffix is hashed as its last
// label, then each label with its following "." as a further segment, so the
// state of a suffix continues into the state of every longer one.
inline std::uint64_t extend(std::uint64_t state, std::string_view segment) noexcept {
  std::size_t left = segment.size();
  while (left >= kChunkBytes) {
    left -= kChunkBytes;
    state = mix(state, load_little_endian(segment.data() + left));
  }
  std::uint64_t tail = static_cast<std::uint64_t>(left) << kTailCountShift;
  for (std::size_t i = 0; i < left; ++i) {
    tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(segment[i])) << (8 * i);
  }
  return mix(state, tail);
}

// One more round, so the last chunk reaches every bit of the result.
constexpr std::uint64_t finish(std::uint64_t state) noexcept {
  state ^= state >> kFinishFoldShift;
  state *= kFinishMultiplier;
  return state ^ (state >> kFinishFinalShift);
}

// Maps a 32-bit value onto [0, bound) without a division.
constexpr std::uint32_t reduce(std::uint32_t value, std::uint32_t bound) noexcept {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * bound) >> 32);
}

// The one slot a finished hash can occupy in a minimal perfect hash table of
// `slot_count` slots: its top `bucket_bits` bits pick a bucket (there are
// 2^bucket_bits), whose displacement is folded into its low half; the
// multiplication carries every bit of that into the high bits that `reduce`
// keeps, so keys of one bucket that share high bits still separate. No
// multiplication stands between the hash and the load of the displacement.
inline std::uint32_t slot(std::uint64_t hashed, std::span<const std::uint32_t> displacements,
                          int bucket_bits, std::uint32_t slot_count) noexcept {
  const auto bucket = static_cast<std::size_t>(hashed >> (64 - bucket_bits));
  const std::uint32_t mixed = (static_cast<std::uint32_t>(hashed) ^ displacements[bucket]) * kSlotMultiplier;
  return reduce(mixed, slot_count);
}

// The suffix matcher's hash, one multiplication per 8-byte chunk: a suffix
// is fed label by label from the right, so the state of a suffix continues
// into the state of every longer one. A label's first chunk is `head`, its
// first eight bytes zero-padded, mixed with its size; a longer label goes on
// with its next 8-byte words, the last one ending where the label ends.
inline std::uint64_t mix_label(std::uint64_t state, std::string_view label, std::uint64_t head) noexcept {
  state = state * kMixMultiplier ^ (head ^ label.size());
  if (label.size() > kChunkBytes) {
    const char* const end = label.data() + label.size();
    for (const char* chunk = label.data() + kChunkBytes; end - chunk > std::ptrdiff_t{kChunkBytes};
         chunk += kChunkBytes) {
      state = state * kMixMultiplier ^ load_little_endian(chunk);
    }
    state = state * kMixMultiplier ^ load_little_endian(end - kChunkBytes);
  }
  return state;
}

// The one slot of a suffix's state in a minimal perfect hash table of
// `slot_count` slots. Two products of the state, each taken from its
// well-mixed top bits: one picks a bucket (there are 2^bucket_bits), the
// other a base slot, which the bucket's displacement moves forward, wrapping
// round. The first product is the one the next label continues from, and the
// base is ready by the time the displacement is loaded.
inline std::uint32_t node_slot(std::uint64_t state, std::span<const std::uint16_t> displacements,
                               int bucket_bits, std::uint32_t slot_count) noexcept {
  const auto bucket = static_cast<std::size_t>((state * kMixMultiplier) >> (64 - bucket_bits));
  const auto spread = static_cast<std::uint32_t>((state * kFinishMultiplier) >> 32);
  const std::uint32_t base = reduce(spread, slot_count);
  const std::uint32_t moved = base + displacements[bucket];
  return moved >= slot_count ? moved - slot_count : moved;
}

// Keys are short: a plain loop beats a call to memcmp.
constexpr bool same_bytes(const char* a, const char* b, std::size_t size) noexcept {
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace native::suffix_hash
