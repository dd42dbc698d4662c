// Ways the process ends when it cannot go on.
#pragma once

#include <cstddef>

namespace native {

// Writes "memory allocation of {bytes} bytes failed", then the stack trace or
// the line naming the setting that asks for one, and aborts.
[[noreturn]] void abort_on_allocation_failure(std::size_t bytes) noexcept;

// Name of the environment variable that asks for stack traces in reports.
inline constexpr const char* kBacktraceVariable = "NATIVE_BACKTRACE";

// Writes the stack trace when the variable asks for one (or a note that it is
// skipped when no memory is left to take it); otherwise the line naming the
// variable, once per process when `once` is true, else every time.
void write_stack_trace_or_hint(bool once) noexcept;

}  // namespace native
