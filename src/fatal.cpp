#include "fatal.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

namespace native {
namespace {

// Nothing here may allocate: these run when memory has run out.
void write_text(const char* text, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void write_text(const char* text) noexcept { write_text(text, std::strlen(text)); }

bool stack_trace_requested() noexcept {
  const char* value = std::getenv(kBacktraceVariable);
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

constexpr int kMaxFrames = 128;

void write_stack_trace() noexcept {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  write_text("stack trace:\n");
  ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

void write_hint() noexcept {
  write_text("note: set the environment variable NATIVE_BACKTRACE=1 to show a stack trace\n");
}

std::atomic<bool> hint_written{false};

}  // namespace

void write_stack_trace_or_hint(bool once) noexcept {
  if (stack_trace_requested()) {
    write_stack_trace();
  } else if (!once || !hint_written.exchange(true)) {
    write_hint();
  }
}

void abort_on_allocation_failure(std::size_t bytes) noexcept {
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof(digits), bytes).ptr;
  write_text("memory allocation of ");
  write_text(digits, static_cast<std::size_t>(end - digits));
  write_text(" bytes failed\n");
  write_stack_trace_or_hint(false);
  std::abort();
}

}  // namespace native

// Every C++ allocation of the process goes through these, so that running out
// of memory ends it with the report above instead of an exception.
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
