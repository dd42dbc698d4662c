// Helpers shared by the tests that run inside an embedded interpreter.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "failure.h"

namespace native::python::testing_support {

// Runs Python source in a fresh namespace and returns the value of `result`
// (a new reference), failing the test when the code raises.
inline Ref run(const char* code) {
  Ref globals(PyDict_New());
  PyDict_SetItemString(globals.get(), "__builtins__", PyEval_GetBuiltins());
  Ref done(PyRun_String(code, Py_file_input, globals.get(), globals.get()));
  if (!done) {
    PyErr_Print();
    ADD_FAILURE() << "Python code raised";
    return Ref(Py_NewRef(Py_None));
  }
  PyObject* result = PyDict_GetItemString(globals.get(), "result");
  return Ref(Py_NewRef(result != nullptr ? result : Py_None));
}

inline std::string utf8(PyObject* object) {
  Ref text(PyObject_Str(object));
  Py_ssize_t size = 0;
  const char* data = text ? PyUnicode_AsUTF8AndSize(text.get(), &size) : nullptr;
  return data ? std::string(data, static_cast<std::size_t>(size)) : "<error>";
}

struct RaisedError {
  PyObject* type = nullptr;  // borrowed: the exception's class
  std::string text;
  Ref exception;
};

// Takes the pending exception; type is null when there is none.
inline RaisedError take_error() {
  Ref exception(take_raised_exception());
  if (!exception) return {};
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(exception.get()));
  std::string text = utf8(exception.get());
  return {type, std::move(text), std::move(exception)};
}

}  // namespace native::python::testing_support
