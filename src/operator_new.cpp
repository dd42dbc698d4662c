// Replaces the global operator new and delete, so that running out of memory
// ends the process with the allocation-failure report instead of an exception.
// The module's version script keeps these local to it: they serve the C++
// allocations of the module's own code, while the interpreter and every other
// library of the process keep theirs. Test binaries link them as well.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "fatal.h"

namespace {

void* try_allocate(std::size_t bytes) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }

void* try_allocate_aligned(std::size_t bytes, std::align_val_t alignment) noexcept {
  const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  void* memory = nullptr;
  return ::posix_memalign(&memory, align, bytes == 0 ? 1 : bytes) == 0 ? memory : nullptr;
}

void* allocate(std::size_t bytes) noexcept {
  void* memory = try_allocate(bytes);
  if (memory == nullptr) native::abort_on_allocation_failure(bytes);
  return memory;
}

void* allocate_aligned(std::size_t bytes, std::align_val_t alignment) noexcept {
  void* memory = try_allocate_aligned(bytes, alignment);
  if (memory == nullptr) native::abort_on_allocation_failure(bytes);
  return memory;
}

}  // namespace

// Visible, so that a test binary links these in place of the C++ runtime's.
#define NATIVE_VISIBLE __attribute__((visibility("default")))

NATIVE_VISIBLE void* operator new(std::size_t bytes) { return allocate(bytes); }
NATIVE_VISIBLE void* operator new[](std::size_t bytes) { return allocate(bytes); }
NATIVE_VISIBLE void* operator new(std::size_t bytes, std::align_val_t alignment) {
  return allocate_aligned(bytes, alignment);
}
NATIVE_VISIBLE void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return allocate_aligned(bytes, alignment);
}
NATIVE_VISIBLE void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return try_allocate(bytes);
}
NATIVE_VISIBLE void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return try_allocate(bytes);
}
NATIVE_VISIBLE void* operator new(std::size_t bytes, std::align_val_t alignment,
                                  const std::nothrow_t&) noexcept {
  return try_allocate_aligned(bytes, alignment);
}
NATIVE_VISIBLE void* operator new[](std::size_t bytes, std::align_val_t alignment,
                                    const std::nothrow_t&) noexcept {
  return try_allocate_aligned(bytes, alignment);
}

NATIVE_VISIBLE void operator delete(void* memory) noexcept { std::free(memory); }
NATIVE_VISIBLE void operator delete[](void* memory) noexcept { std::free(memory); }
NATIVE_VISIBLE void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
NATIVE_VISIBLE void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
NATIVE_VISIBLE void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
NATIVE_VISIBLE void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
NATIVE_VISIBLE void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
NATIVE_VISIBLE void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
NATIVE_VISIBLE void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
NATIVE_VISIBLE void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
NATIVE_VISIBLE void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
NATIVE_VISIBLE void operator delete[](void* memory, std::align_val_t,
                                      const std::nothrow_t&) noexcept {
  std::free(memory);
}
