// The module's classes and their instances as CPython sees them: a class is
// a static PyType_Spec, made into a class object once per process
// and kept in its cell; an instance is the object header, a shared-access
// counter and native fields, which an instance made by another route than
// the module's own lacks and reads as empty; a guard holds one call's shared
// access to an instance.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "failure.h"

namespace native::python {

struct ClassDeclaration {
  PyType_Spec* spec;  // CPython keeps pointers into it, so it is static
  std::atomic<PyObject*>* cell;

  // "Registry" of "builtins.Registry".
  std::string_view name() const noexcept;
};

// class_object() when the cell is still empty.
PyTypeObject* make_class_object(const ClassDeclaration& declaration);

// The class object, created on first need; null with RuntimeError set when
// CPython cannot create it. Inline: every call on an instance asks.
inline PyTypeObject* class_object(const ClassDeclaration& declaration) {
  PyObject* made = declaration.cell->load(std::memory_order_acquire);
  return made != nullptr ? reinterpret_cast<PyTypeObject*>(made) : make_class_object(declaration);
}

// Sets the wrong-type TypeError for an object that is not of the class; false.
bool refuse_instance(PyObject* object, const ClassDeclaration& declaration);

// Whether `object` is an instance of the class; otherwise the wrong-type
// TypeError is set.
inline bool check_instance(PyObject* object, const ClassDeclaration& declaration) {
  PyTypeObject* type = class_object(declaration);
  if (type == nullptr) return false;
  return PyObject_TypeCheck(object, type) || refuse_instance(object, declaration);
}

template <class Fields>
struct Wrapper {
  PyObject_HEAD
  std::atomic<std::int32_t> access;  // -1 would mark exclusive access
  bool has_fields;  // false in an instance that another route than new_instance() made
  Fields fields;    // constructed only when has_fields
};

// What an instance without fields reads as.
template <class Fields>
const Fields& empty_fields() noexcept {
  static const Fields empty{};
  return empty;
}

// Py_tp_alloc: CPython's allocation, then the counter at 0 and no fields, so
// that an instance made by any route (a `__new__` assigned from Python too)
// is sound and reads as empty. The classes are not collected by the garbage
// collector and hold no variable part, so the block needs no zeroing:
// new_instance() writes the fields.
template <class Fields>
PyObject* allocate(PyTypeObject* type, Py_ssize_t) noexcept {
  void* block = PyObject_Malloc(static_cast<std::size_t>(type->tp_basicsize));
  if (block == nullptr) return PyErr_NoMemory();
  PyObject* self = PyObject_Init(static_cast<PyObject*>(block), type);
  auto* wrapper = reinterpret_cast<Wrapper<Fields>*>(self);
  new (&wrapper->access) std::atomic<std::int32_t>(0);
  wrapper->has_fields = false;
  return self;
}

// Py_tp_dealloc, the counterpart of allocate() and new_instance().
template <class Fields>
void deallocate(PyObject* self) noexcept {
  PyTypeObject* type = Py_TYPE(self);
  auto* wrapper = reinterpret_cast<Wrapper<Fields>*>(self);
  if (wrapper->has_fields) std::destroy_at(&wrapper->fields);
  std::destroy_at(&wrapper->access);
  type->tp_free(self);
  Py_DECREF(type);  // an instance of a heap type holds a reference to it
}

// The empty argument tuple of object's tp_new; CPython keeps one for the process.
inline PyObject* empty_tuple() {
  static PyObject* const tuple = require(PyTuple_New(0));
  return tuple;
}

// A new instance of `type` made through object's tp_new, its fields built
// in place from `parts` (moved, not copied; building them cannot throw, as
// a failed allocation ends the process); null with CPython's error set when
// the instance cannot be allocated.
template <class Fields, class... Parts>
PyObject* new_instance(PyTypeObject* type, Parts&&... parts) {
  PyObject* self = PyBaseObject_Type.tp_new(type, empty_tuple(), nullptr);
  if (self == nullptr) return nullptr;
  auto* wrapper = reinterpret_cast<Wrapper<Fields>*>(self);
  new (&wrapper->fields) Fields{std::forward<Parts>(parts)...};
  wrapper->has_fields = true;
  return self;
}

// Sets the RuntimeError of refused shared access; false.
bool refuse_shared_access() noexcept;

// Adds one holder to `counter`; when exclusive access holds it, sets the
// RuntimeError and returns false.
inline bool take_shared_access(std::atomic<std::int32_t>& counter) noexcept {
  std::int32_t seen = counter.load(std::memory_order_acquire);
  do {
    if (seen == -1) return refuse_shared_access();
  } while (!counter.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel, std::memory_order_acquire));
  return true;
}

// One call's shared access to an instance, given back when the guard goes.
// False, with the error set, when the receiver is of another class or access
// was refused.
template <class Fields>
class SharedInstance {
 public:
  // For attribute getters, whose receiver CPython's descriptor has checked.
  explicit SharedInstance(PyObject* self) noexcept : wrapper_(take(self)) {}
  // For methods and slots: checks the receiver's class first.
  SharedInstance(PyObject* self, const ClassDeclaration& declaration)
      : wrapper_(check_instance(self, declaration) ? take(self) : nullptr) {}
  ~SharedInstance() {
    if (wrapper_ != nullptr) wrapper_->access.fetch_sub(1, std::memory_order_release);
  }
  SharedInstance(const SharedInstance&) = delete;
  SharedInstance& operator=(const SharedInstance&) = delete;

  explicit operator bool() const noexcept { return wrapper_ != nullptr; }
  const Fields& operator*() const noexcept { return wrapper_->has_fields ? wrapper_->fields : empty_fields<Fields>(); }
  const Fields* operator->() const noexcept { return &**this; }

 private:
  static Wrapper<Fields>* take(PyObject* self) noexcept {
    auto* wrapper = reinterpret_cast<Wrapper<Fields>*>(self);
    return take_shared_access(wrapper->access) ? wrapper : nullptr;
  }

  Wrapper<Fields>* wrapper_;
};

}  // namespace native::python
