// Eight bytes of text read as one number, for tests of many bytes at once.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace native {

// Byte k of `bytes` in bits 8k to 8k + 7, whatever the machine's byte order.
inline std::uint64_t load_little_endian(const char* bytes) noexcept {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

}  // namespace native
