// Conversions between Python values and the module's native ones: strs and
// lists of strs made from texts, the text of a str argument, and the
// wrong-type TypeErrors with their "argument '{}'" wrapping.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "reason_list.h"

namespace native::python {

// str() of `object` as UTF-8, or "<unprintable>"; never leaves an error set.
std::string str_of(PyObject* object);

// The qualified name of `type`, or "<failed to extract type name>".
std::string qualified_type_name(PyTypeObject* type);

// Sets a TypeError with `text`, taken by length so that a NUL inside a type
// name does not cut it short.
void set_type_error(std::string_view text);

// Sets TypeError "'{type}' object is not an instance of '{expected}'" (or the
// text for None).
void set_not_instance_error(PyObject* object, std::string_view expected);

// The UTF-8 form of a str (or str subclass), read in place; otherwise the
// error is set. Inline, as every check and tld_info call reads one.
inline std::optional<std::string_view> text_argument(PyObject* object) {
  if (!PyUnicode_Check(object)) {
    set_not_instance_error(object, "str");
    return std::nullopt;
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) return std::nullopt;
  return std::string_view(data, static_cast<std::size_t>(size));
}

// Rewrites a pending TypeError as "argument '{parameter}': {text}"; other
// errors stay as they are.
void wrap_argument_error(std::string_view parameter);

// New references; a value CPython cannot make is an internal failure.
PyObject* new_str(std::string_view text, SourceLocation where = SourceLocation::current());
PyObject* new_str_list(const std::vector<std::string>& texts);
PyObject* new_str_list(const ReasonList& texts);

}  // namespace native::python
