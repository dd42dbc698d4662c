#include "class_object.h"

#include <string>

#include "values.h"

namespace native::python {

std::string_view ClassDeclaration::name() const noexcept {
  const std::string_view type_name = spec->name;
  return type_name.substr(type_name.rfind('.') + 1);
}

namespace {

PyObject* create_class(const ClassDeclaration& declaration) {
  PyObject* type = PyType_FromSpec(declaration.spec);
  if (type != nullptr) return type;

  Ref cause(take_raised_exception());
  const std::string text = std::string("An error occurred while initializing class ").append(declaration.name());
  PyErr_SetString(PyExc_RuntimeError, text.c_str());
  PyObject* error = take_raised_exception();
  PyException_SetCause(error, cause.release());
  restore_raised_exception(error);
  return nullptr;
}

}  // namespace

PyTypeObject* class_object(const ClassDeclaration& declaration) {
  return reinterpret_cast<PyTypeObject*>(
      get_or_make(*declaration.cell, [&declaration] { return create_class(declaration); }));
}

bool check_instance(PyObject* object, const ClassDeclaration& declaration) {
  PyTypeObject* type = class_object(declaration);
  if (type == nullptr) return false;
  if (PyObject_TypeCheck(object, type)) return true;
  set_not_instance_error(object, declaration.name());
  return false;
}

bool take_shared_access(std::atomic<std::int32_t>& counter) noexcept {
  std::int32_t seen = counter.load(std::memory_order_acquire);
  do {
    if (seen == -1) {
      PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
      return false;
    }
  } while (!counter.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel, std::memory_order_acquire));
  return true;
}

}  // namespace native::python
