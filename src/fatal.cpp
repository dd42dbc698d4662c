/*
 * Reports a failed allocation on standard error and aborts, writing only through raw write calls
 * on fixed buffers so that no memory is needed. abort_on_allocation_failure formats the byte count
 * into a stack buffer with to_chars, then calls write_stack_trace_or_hint. That function reads the
 * environment variable on every call to choose between a backtrace and a one-line hint. An atomic
 * flag lets callers that pass once as true see the hint at most once per process, even across
 * threads.
 */
#include "fatal.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace native {
namespace {

// Nothing here may allocate: these run when memory has run out.
void write_text(const char* text, std::size_t length) noexcept {
  // Loops because write may take fewer bytes than asked; a zero or negative result ends the report
  // instead of retrying.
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
  // An empty value and "0" both mean off; any other value asks for a trace.
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

constexpr int kMaxFrames = 128;

// The first backtrace() of a process loads the unwinder, which needs memory;
// when there is none it gives no frames.
void write_stack_trace() noexcept {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  if (count <= 0) {
    write_text("note: stack trace skipped: no memory to unwind the stack\n");
    return;
  }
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
  // 24 bytes hold the at most 20 digits of a 64-bit size_t.
  const char* end = std::to_chars(digits, digits + sizeof(digits), bytes).ptr;
  write_text("memory allocation of ");
  write_text(digits, static_cast<std::size_t>(end - digits));
  write_text(" bytes failed\n");
  // false: every allocation failure names the variable, not only the first.
  write_stack_trace_or_hint(false);
  std::abort();
}

}  // namespace native
