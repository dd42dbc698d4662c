// Owned references to Python objects: for a scope (Ref) or for the whole
// process (a cell filled on first need). Every file of the module includes
// Python.h through this header.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <atomic>
#include <memory>

namespace native::python {

struct Decref {
  void operator()(PyObject* object) const noexcept { Py_DECREF(object); }
};
using Ref = std::unique_ptr<PyObject, Decref>;

// The object in `cell`, made by `make()` on first need (null with the error
// set when it cannot be made). Of two makers that race, the first one stored
// wins and the other's object is released. The cell's reference is never
// dropped: these objects live until the process ends.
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

}  // namespace native::python
