// The module `_native`: its definition, entry point and exec step.
#include "classes.h"
#include "values.h"

namespace native::python {
namespace {

std::atomic<PyObject*> all_name_cell{nullptr};

PyObject* all_name() {
  return get_or_make(all_name_cell, [] { return PyUnicode_InternFromString("__all__"); });
}

// Looks `name` up on `object`: true with `found` holding the value, or null
// when the lookup raised AttributeError (subclasses included); false with any
// other error set. From 3.13 CPython skips making the AttributeError that a
// fresh module's missing __all__ would otherwise cost on every first import.
bool lookup_attribute(PyObject* object, PyObject* name, PyObject*& found) {
#if PY_VERSION_HEX >= 0x030D0000
  return PyObject_GetOptionalAttr(object, name, &found) >= 0;
#else
  found = PyObject_GetAttr(object, name);
  if (found != nullptr) return true;
  if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
  PyErr_Clear();
  return true;
#endif
}

// The module's __all__, made an empty list when it has none; null with the error set.
PyObject* module_all(PyObject* module) {
  PyObject* key = require(all_name());
  PyObject* all = nullptr;
  if (!lookup_attribute(module, key, all)) return nullptr;
  if (all != nullptr) {
    if (PyList_Check(all)) return all;
    set_not_instance_error(all, "list");
    Py_DECREF(all);
    return nullptr;
  }
  Ref list(require(PyList_New(0)));
  if (PyObject_SetAttr(module, key, list.get()) < 0) return nullptr;
  return list.release();
}

bool add_class(PyObject* module, const ClassDeclaration& declaration) {
  PyTypeObject* type = class_object(declaration);
  if (type == nullptr) return false;
  Ref name(new_str(declaration.name()));
  Ref all(module_all(module));
  if (!all) return false;
  if (PyList_Append(all.get(), name.get()) < 0) {
    fail("could not append __name__ to __all__: " + describe_pending_error());
  }
  return PyObject_SetAttr(module, name.get(), reinterpret_cast<PyObject*>(type)) == 0;
}

int exec_module(PyObject* module) {
  if (!PyModule_Check(module)) {
    set_not_instance_error(module, "module");
    return -1;
  }
#if PY_VERSION_HEX >= 0x030C0000
  // The slot below stops isolated sub-interpreters only; legacy ones, which
  // hosts like mod_wsgi make, reach this step.
  if (PyInterpreterState_Get() != PyInterpreterState_Main()) {
    PyErr_SetString(PyExc_ImportError, "module _native does not support loading in subinterpreters");
    return -1;
  }
#endif
  // Made here so that the class exists from the first import on, whatever
  // error comes first; the __all__ lookup below no longer raises one on 3.13.
  if (internal_failure_type() == nullptr) return -1;
  for (const ClassDeclaration* declaration : {&kRegistryClass, &kCheckResultClass, &kTldInfoClass}) {
    if (!add_class(module, *declaration)) return -1;
  }
  return 0;
}

PyModuleDef_Slot slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(Entry<exec_module>::call)},
#if PY_VERSION_HEX >= 0x030C0000
    // The class objects are process-wide: a sub-interpreter given them
    // would mix up their type-version tags with its own types'. 3.11 has no
    // such slot, nor that cache.
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
#endif
#if PY_VERSION_HEX >= 0x030D0000
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
#endif
    {0, nullptr},
};

PyModuleDef definition = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "_native",
    .m_doc = "",
    .m_size = 0,
    .m_methods = nullptr,
    .m_slots = slots,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = nullptr,
};

}  // namespace
}  // namespace native::python

PyMODINIT_FUNC PyInit__native() { return PyModuleDef_Init(&native::python::definition); }
