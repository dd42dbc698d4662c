/*
 * Creates each class object from its static spec on first need and keeps it in the declaration's
 * cell. A creation failure becomes a RuntimeError chained to CPython's error. The refusal helpers
 * set their error and return false, so a check can end in one boolean expression.
 */
#include "class_object.h"

#include <string>

#include "values.h"

namespace native::python {

std::string_view ClassDeclaration::name() const noexcept {
  const std::string_view type_name = spec->name;
  // With no dot, rfind gives npos and npos + 1 wraps to 0, so the whole name is kept.
  return type_name.substr(type_name.rfind('.') + 1);
}

namespace {

PyObject* create_class(const ClassDeclaration& declaration) {
  PyObject* type = PyType_FromSpec(declaration.spec);
  if (type != nullptr) return type;

  // CPython's error is taken out first so that the RuntimeError does not overwrite it, then set as
  // that error's cause.
  Ref cause(take_raised_exception());
  const std::string text = std::string("An error occurred while initializing class ").append(declaration.name());
  PyErr_SetString(PyExc_RuntimeError, text.c_str());
  PyObject* error = take_raised_exception();
  PyException_SetCause(error, cause.release());
  restore_raised_exception(error);
  return nullptr;
}

}  // namespace

PyTypeObject* make_class_object(const ClassDeclaration& declaration) {
  return reinterpret_cast<PyTypeObject*>(
      get_or_make(*declaration.cell, [&declaration] { return create_class(declaration); }));
}

bool refuse_instance(PyObject* object, const ClassDeclaration& declaration) {
  set_not_instance_error(object, declaration.name());
  return false;
}

bool refuse_shared_access() noexcept {
  PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
  return false;
}

}  // namespace native::python
