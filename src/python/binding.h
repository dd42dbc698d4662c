// The layer between CPython and the module's classes: entry wrappers, argument
// binding, conversions, shared access, class objects and internal failures.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "argument_text.h"
#include "reason_list.h"

namespace native::python {

// ---- Owned references -------------------------------------------------------

struct Decref {
  void operator()(PyObject* object) const noexcept { Py_DECREF(object); }
};
using Ref = std::unique_ptr<PyObject, Decref>;

// ---- Internal failures ------------------------------------------------------

// A broken invariant; thrown up to the entry wrapper, which reports it and
// raises InternalFailure.
struct InternalError {
  std::string text;
  std::source_location where;
};

[[noreturn]] void fail(std::string text, std::source_location where = std::source_location::current());

// For a value CPython had to make: a null result hands the pending error to
// the unraisable hook and fails with "PyObject pointer is null".
PyObject* require(PyObject* made, std::source_location where = std::source_location::current());

// "<type>: <value>" and the traceback of the pending Python error, which is cleared.
std::string describe_pending_error();

// Writes the report to standard error and sets InternalFailure(text).
void raise_internal_failure(const InternalError& error) noexcept;

// The InternalFailure class, made on first use and kept for the process.
PyObject* internal_failure_type();

// ---- Entry wrappers ---------------------------------------------------------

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

// ---- Argument binding -------------------------------------------------------

// Fill `slots` (borrowed references, slot_count() of them, all null on entry)
// or set the TypeError and return false.
bool bind_vector(const ParameterDescription& description, PyObject* const* args, Py_ssize_t nargs,
                 PyObject* kwnames, std::span<PyObject*> slots);
bool bind_tuple_and_dict(const ParameterDescription& description, PyObject* args, PyObject* kwargs,
                         std::span<PyObject*> slots);

// ---- Conversions ------------------------------------------------------------

// Sets TypeError "'{type}' object is not an instance of '{expected}'" (or the
// text for None).
void set_not_instance_error(PyObject* object, std::string_view expected);

// The UTF-8 form of a str (or str subclass), read in place; otherwise the error is set.
std::optional<std::string_view> text_argument(PyObject* object);

// Rewrites a pending TypeError as "argument '{parameter}': {text}"; other
// errors stay as they are.
void wrap_argument_error(std::string_view parameter);

PyObject* new_str(std::string_view text, std::source_location where = std::source_location::current());
PyObject* new_str_list(const std::vector<std::string>& texts);
PyObject* new_str_list(const ReasonList& texts);

// ---- Exceptions across CPython versions -------------------------------------

// The pending exception as one object (null when none), cleared.
PyObject* take_raised_exception() noexcept;
void restore_raised_exception(PyObject* exception) noexcept;

// ---- Once-per-process objects -------------------------------------------------

// The object in `cell`, made by `make()` on first need (null with the error
// set when it cannot be made). Of two makers that race, the first one stored
// wins and the other's object is released.
template <class Make>
PyObject* get_or_make(std::atomic<PyObject*>& cell, Make make) {
  PyObject* current = cell.load(std::memory_order_acquire);
  if (current != nullptr) return current;
  PyObject* made = make();
  if (made == nullptr) return nullptr;
  if (!cell.compare_exchange_strong(current, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
    Py_DECREF(made);
    return current;
  }
  return made;
}

// ---- Instances --------------------------------------------------------------

// Counts the calls running on one instance; -1 would mark exclusive access.
class SharedAccess {
 public:
  // Takes shared access; when refused, the RuntimeError is set and the guard is false.
  explicit SharedAccess(std::atomic<std::int32_t>& counter) noexcept;
  ~SharedAccess();
  SharedAccess(const SharedAccess&) = delete;
  SharedAccess& operator=(const SharedAccess&) = delete;
  explicit operator bool() const noexcept { return counter_ != nullptr; }

 private:
  std::atomic<std::int32_t>* counter_;
};

template <class Fields>
struct Wrapper {
  PyObject_HEAD
  std::atomic<std::int32_t> access;
  Fields fields;
};

// Allocates an instance of `type` through object's tp_new and moves `fields`
// in; null with CPython's error set when it cannot be allocated.
template <class Fields>
PyObject* new_instance(PyTypeObject* type, Fields&& fields) {
  Ref no_arguments(require(PyTuple_New(0)));
  PyObject* self = PyBaseObject_Type.tp_new(type, no_arguments.get(), nullptr);
  if (self == nullptr) return nullptr;
  auto* wrapper = reinterpret_cast<Wrapper<Fields>*>(self);
  new (&wrapper->access) std::atomic<std::int32_t>(0);
  new (&wrapper->fields) Fields(std::move(fields));
  return self;
}

template <class Fields>
void deallocate(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  auto* wrapper = reinterpret_cast<Wrapper<Fields>*>(self);
  std::destroy_at(&wrapper->fields);
  std::destroy_at(&wrapper->access);
  type->tp_free(self);
  Py_DECREF(type);  // an instance of a heap type holds a reference to it
}

// ---- Classes ------------------------------------------------------------------

struct ClassDeclaration {
  const char* name;       // "Registry"
  const char* type_name;  // "builtins.Registry"; kept by CPython, so static
  const char* doc;        // null when the class has none
  unsigned int flags;
  std::size_t basic_size;
  newfunc new_function;  // null: the class cannot be instantiated from Python
  reprfunc repr;
  reprfunc str;
  PyMethodDef* methods;  // null-terminated, or null
  PyGetSetDef* getset;   // null-terminated, or null
  destructor dealloc;
  std::atomic<PyObject*>* cell;
};

// The class object, created on first need; null with RuntimeError set when
// CPython cannot create it.
PyTypeObject* class_object(const ClassDeclaration& declaration);

// `object` cast to the wrapper when it is an instance of the class; otherwise
// the wrong-type TypeError is set and the result is null.
template <class Fields>
Wrapper<Fields>* instance_of(PyObject* object, const ClassDeclaration& declaration) {
  PyTypeObject* type = class_object(declaration);
  if (type == nullptr) return nullptr;
  if (!PyObject_TypeCheck(object, type)) {
    set_not_instance_error(object, declaration.name);
    return nullptr;
  }
  return reinterpret_cast<Wrapper<Fields>*>(object);
}

}  // namespace native::python
