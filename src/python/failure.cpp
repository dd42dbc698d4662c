/*
 * Reports broken invariants. fail() throws an InternalError, the entry wrapper catches it, and
 * raise_internal_failure() writes the thread, the source location and the text to standard error
 * before it sets InternalFailure. The InternalFailure class is made once and kept in a shared
 * cell. take_raised_exception() and restore_raised_exception() hand the pending exception over as
 * one object, using the single-object calls from 3.12 onward and the type, value and traceback
 * triple before that.
 */
#include "failure.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "fatal.h"
#include "values.h"

namespace native::python {

void fail(std::string text, SourceLocation where) {
  throw InternalError{std::move(text), where};
}

PyObject* require(PyObject* made, SourceLocation where) {
  if (made != nullptr) return made;
  // The unraisable hook is called only when an error is pending; either way the failure carries
  // the same text.
  if (PyErr_Occurred()) PyErr_WriteUnraisable(nullptr);
  fail("PyObject pointer is null", where);
}

namespace {

// Each step runs only if the one before it produced its object. Any failure clears the error, so
// the report never leaves an exception pending. format_tb lines already end in newlines, so they
// are joined with an empty separator.
std::string format_traceback(PyObject* traceback) {
  if (traceback == nullptr || traceback == Py_None) return "no traceback";
  Ref module(PyImport_ImportModule("traceback"));
  Ref lines(module ? PyObject_CallMethod(module.get(), "format_tb", "O", traceback) : nullptr);
  Ref empty(lines ? PyUnicode_FromString("") : nullptr);
  Ref joined(empty ? PyUnicode_Join(empty.get(), lines.get()) : nullptr);
  if (!joined) {
    PyErr_Clear();
    return "traceback unavailable";
  }
  return "traceback:\n" + str_of(joined.get());
}

std::string thread_name() {
  // On Linux the main thread's thread id equals the process id.
  if (syscall(SYS_gettid) == getpid()) return "main";
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') return "<unnamed>";
  return name;
}

PyObject* make_internal_failure_type() {
  // Being derived from BaseException, it is not caught by an `except Exception` clause.
  return PyErr_NewExceptionWithDoc("_native.InternalFailure",
                                   "A broken invariant inside _native; the call that met it was abandoned.",
                                   PyExc_BaseException, nullptr);
}

std::atomic<PyObject*> internal_failure_cell{nullptr};

}  // namespace

std::string describe_pending_error() {
  Ref exception(take_raised_exception());
  if (!exception) return "no Python error was set";
  Ref traceback(PyException_GetTraceback(exception.get()));
  return qualified_type_name(Py_TYPE(exception.get())) + ": " + str_of(exception.get()) + " (" +
         format_traceback(traceback.get()) + ")";
}

PyObject* internal_failure_type() { return get_or_make(internal_failure_cell, make_internal_failure_type); }

void raise_internal_failure(const InternalError& error) noexcept {
  std::fprintf(stderr, "\nthread '%s' (%ld) failed at %s:%u:%u:\n%s\n", thread_name().c_str(),
               static_cast<long>(syscall(SYS_gettid)), error.where.file_name(),
               static_cast<unsigned>(error.where.line()), static_cast<unsigned>(error.where.column()),
               error.text.c_str());
  write_stack_trace_or_hint(true);
  PyObject* type = internal_failure_type();
  if (type == nullptr) return;  // CPython's own error is set instead
  // "replace" keeps invalid UTF-8 in the text from failing the decode. If decoding still fails,
  // that error is the one left pending.
  Ref text(PyUnicode_DecodeUTF8(error.text.data(), static_cast<Py_ssize_t>(error.text.size()), "replace"));
  if (text) PyErr_SetObject(type, text.get());
}

PyObject* take_raised_exception() noexcept {
#if PY_VERSION_HEX >= 0x030C0000
  return PyErr_GetRaisedException();
#else
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) return nullptr;
  // Normalizing makes the value an exception instance, so the traceback can be attached to it.
  // Only the value's reference is returned to the caller.
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  return value;
#endif
}

void restore_raised_exception(PyObject* exception) noexcept {
#if PY_VERSION_HEX >= 0x030C0000
  PyErr_SetRaisedException(exception);
#else
  if (exception == nullptr) return;
  // PyErr_Restore takes over all three references: the new one to the type, the caller's to the
  // exception, and the new one from PyException_GetTraceback. As on 3.12, the caller's reference
  // is consumed.
  PyErr_Restore(Py_NewRef(Py_TYPE(exception)), exception, PyException_GetTraceback(exception));
#endif
}

}  // namespace native::python
