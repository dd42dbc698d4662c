/*
 * Builds strs and lists of strs from native texts, and builds the TypeErrors for wrong-type
 * arguments. text_or is the shared fallback path: it owns the result of a CPython call that may
 * have failed, reads it as UTF-8, and clears any error, so that the readable names never leave an
 * exception pending. The error helpers build a message, set it as a TypeError, and can later
 * rewrite it with the parameter name.
 */
#include "values.h"

namespace native::python {
namespace {

// The UTF-8 text of `text` (a new reference, or null after a failed call),
// or `stand_in` when there is none.
std::string text_or(PyObject* text, const char* stand_in) {
  // Taking ownership first releases the object on every path, and a null result needs no release.
  Ref owned(text);
  Py_ssize_t size = 0;
  const char* data = owned ? PyUnicode_AsUTF8AndSize(owned.get(), &size) : nullptr;
  if (data == nullptr) {
    // Clears the error from either the failed call or a failed UTF-8 conversion, for example a str
    // that holds a lone surrogate.
    PyErr_Clear();
    return stand_in;
  }
  return {data, static_cast<std::size_t>(size)};
}

template <class Texts>
PyObject* str_list_of(const Texts& texts) {
  // The list is sized up front, and PyList_SET_ITEM takes over each new reference that new_str
  // returns. new_str turns a failure into an internal failure, so no slot is left empty.
  Ref list(require(PyList_New(static_cast<Py_ssize_t>(texts.size()))));
  Py_ssize_t i = 0;
  for (const std::string_view text : texts) PyList_SET_ITEM(list.get(), i++, new_str(text));
  return list.release();
}

}  // namespace

std::string str_of(PyObject* object) { return text_or(PyObject_Str(object), "<unprintable>"); }

std::string qualified_type_name(PyTypeObject* type) {
  return text_or(PyType_GetQualName(type), "<failed to extract type name>");
}

void set_type_error(std::string_view text) {
  // Decoding with "replace" keeps invalid UTF-8 bytes in the text from stopping the TypeError from
  // being raised.
  Ref message(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
  if (message) PyErr_SetObject(PyExc_TypeError, message.get());
}

void set_not_instance_error(PyObject* object, std::string_view expected) {
  std::string text = "'";
  // None gives "'None' is not an instance of 'str'". Any other object gives "'int' object is not
  // an instance of 'str'" with its own qualified type name.
  text.append(object == Py_None ? "None' is not" : qualified_type_name(Py_TYPE(object)) + "' object is not");
  text.append(" an instance of '").append(expected).append("'");
  set_type_error(text);
}

void wrap_argument_error(std::string_view parameter) {
  PyObject* error = take_raised_exception();
  // Only an exact TypeError is rewritten. A subclass of TypeError, or any other error, is put back
  // unchanged.
  if (error == nullptr || !Py_IS_TYPE(error, reinterpret_cast<PyTypeObject*>(PyExc_TypeError))) {
    restore_raised_exception(error);
    return;
  }
  Ref original(error);
  // %S inserts str() of the original error, and the new TypeError becomes the pending exception.
  PyErr_Format(PyExc_TypeError, "argument '%s': %S", std::string(parameter).c_str(), error);
  PyObject* wrapped = take_raised_exception();
  // The new error keeps the original error's cause.
  PyException_SetCause(wrapped, PyException_GetCause(error));
  restore_raised_exception(wrapped);
}

PyObject* new_str(std::string_view text, SourceLocation where) {
  return require(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())), where);
}

PyObject* new_str_list(const std::vector<std::string>& texts) { return str_list_of(texts); }
PyObject* new_str_list(const ReasonList& texts) { return str_list_of(texts); }

}  // namespace native::python
