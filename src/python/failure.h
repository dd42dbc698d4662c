// Internal failures: a broken invariant ends the member that met it, writes a
// report to standard error and reaches Python as InternalFailure. Also the
// entry wrapper every member is called through, and the pending exception as
// one object on every supported CPython.
#pragma once

#include <string>
#include <type_traits>

#include "ref.h"
#include "source_location.h"

namespace native::python {

// A broken invariant; thrown up to the entry wrapper, which reports it and
// raises InternalFailure.
struct InternalError {
  std::string text;
  SourceLocation where;
};

[[noreturn]] void fail(std::string text, SourceLocation where = SourceLocation::current());

// For a value CPython had to make: a null result hands the pending error to
// the unraisable hook and fails with "PyObject pointer is null".
PyObject* require(PyObject* made, SourceLocation where = SourceLocation::current());

// "<type>: <value>" and the traceback of the pending Python error, which is cleared.
std::string describe_pending_error();

// Writes the report to standard error and sets InternalFailure(text).
void raise_internal_failure(const InternalError& error) noexcept;

// The InternalFailure class, made on first use and kept for the process.
PyObject* internal_failure_type();

template <class Result>
constexpr Result failure_result() noexcept {
  if constexpr (std::is_pointer_v<Result>) {
    return nullptr;
  } else {
    return -1;
  }
}

// Entry<&body>::call has the body's signature and turns an internal failure
// into InternalFailure; anything else thrown ends the process.
template <auto Body>
struct Entry;

template <class Result, class... Args, Result (*Body)(Args...)>
struct Entry<Body> {
  static Result call(Args... args) noexcept {
    try {
      return Body(args...);
    } catch (const InternalError& error) {
      raise_internal_failure(error);
      return failure_result<Result>();
    }
  }
};

// The pending exception as one object (null when none), cleared; 3.11 has
// only the type, value and traceback triple.
PyObject* take_raised_exception() noexcept;
void restore_raised_exception(PyObject* exception) noexcept;

}  // namespace native::python
