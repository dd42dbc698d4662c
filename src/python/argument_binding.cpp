/*
 * Binds a call's arguments into a flat array of slots: positional parameters first, then
 * keyword-only parameters at positional.size() + i. The leading slots are filled by position, then
 * each keyword is placed by name. Both entry points run the same steps: bind_positional,
 * bind_keyword for each keyword, then check_complete, which relies on every unfilled slot still
 * being null. Errors are set as TypeErrors with texts from argument_text.h. A positional-only name
 * given as a keyword is only recorded during the keyword pass, so an unexpected or repeated
 * keyword later in the call is reported before it.
 */
#include "argument_binding.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "values.h"

namespace native::python {
namespace {

// Binds one keyword argument; positional-only names given as keywords are
// collected in `positional_only_keywords` and reported after the others.
bool bind_keyword(const ParameterDescription& description, PyObject* keyword, PyObject* value,
                  std::span<PyObject*> slots, std::vector<std::string_view>& positional_only_keywords) {
  Py_ssize_t size = 0;
  // A keyword that is not a str, or whose UTF-8 form cannot be made, leaves data null; the
  // conversion error is cleared below so that only the unexpected-keyword TypeError remains.
  const char* data = PyUnicode_Check(keyword) ? PyUnicode_AsUTF8AndSize(keyword, &size) : nullptr;
  if (data != nullptr) {
    const std::string_view name(data, static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < description.keyword_only.size(); ++i) {
      if (description.keyword_only[i].name != name) continue;
      PyObject*& slot = slots[description.positional.size() + i];
      // Non-null means an earlier keyword already filled this keyword-only slot.
      if (slot != nullptr) {
        set_type_error(multiple_values_text(description, name));
        return false;
      }
      slot = value;
      return true;
    }
    for (std::size_t i = 0; i < description.positional.size(); ++i) {
      if (description.positional[i] != name) continue;
      // With positional {"a", "b"} and positional_only 1, f(1, a=2) records "a" here for
      // check_complete to report, instead of calling it a second value for slot 0.
      if (i < description.positional_only) {
        positional_only_keywords.push_back(description.positional[i]);
        return true;
      }
      // With positional_only 0, f(1, a=2) arrives here with slot 0 already filled by position and
      // fails with multiple values for 'a'.
      if (slots[i] != nullptr) {
        set_type_error(multiple_values_text(description, name));
        return false;
      }
      slots[i] = value;
      return true;
    }
  } else {
    PyErr_Clear();
  }
  // %S formats the keyword object with str(), so a non-str keyword is still named.
  PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%S'", callable_name(description).c_str(),
               keyword);
  return false;
}

// Steps after the keywords: positional-only names given as keywords, then
// missing required positional and keyword-only arguments.
bool check_complete(const ParameterDescription& description, std::span<PyObject*> slots,
                    const std::vector<std::string_view>& positional_only_keywords) {
  if (!positional_only_keywords.empty()) {
    set_type_error(positional_only_as_keyword_text(description, positional_only_keywords));
    return false;
  }
  std::vector<std::string_view> missing;
  // Required positional parameters are the leading ones; slots past nargs are still null because
  // binding never wrote them.
  for (std::size_t i = 0; i < description.required_positional; ++i) {
    if (slots[i] == nullptr) missing.push_back(description.positional[i]);
  }
  if (!missing.empty()) {
    set_type_error(missing_arguments_text(description, "positional", missing));
    return false;
  }
  // missing is empty here, since a non-empty list returned above.
  for (std::size_t i = 0; i < description.keyword_only.size(); ++i) {
    const KeywordOnlyParameter& parameter = description.keyword_only[i];
    if (parameter.required && slots[description.positional.size() + i] == nullptr) missing.push_back(parameter.name);
  }
  if (!missing.empty()) {
    set_type_error(missing_arguments_text(description, "keyword", missing));
    return false;
  }
  return true;
}

bool bind_positional(const ParameterDescription& description, PyObject* const* args, std::size_t given,
                     std::span<PyObject*> slots) {
  if (given > description.positional.size()) {
    set_type_error(too_many_positional_text(description, given));
    return false;
  }
  // The pointers are copied as borrowed references; slots past `given` keep the null they had on
  // entry.
  std::copy_n(args, given, slots.begin());
  return true;
}

}  // namespace

bool bind_vector(const ParameterDescription& description, PyObject* const* args, Py_ssize_t nargs,
                 PyObject* kwnames, std::span<PyObject*> slots) {
  if (!bind_positional(description, args, static_cast<std::size_t>(nargs), slots)) return false;
  std::vector<std::string_view> positional_only_keywords;
  // In the fast-call form the keyword values follow the nargs positional values in args, so
  // args[nargs + i] belongs to kwnames[i].
  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t i = 0; i < keywords; ++i) {
    if (!bind_keyword(description, PyTuple_GET_ITEM(kwnames, i), args[nargs + i], slots, positional_only_keywords)) {
      return false;
    }
  }
  // The common call (everything by position, all required given) is done here.
  if (keywords == 0 && static_cast<std::size_t>(nargs) >= description.required_positional &&
      description.keyword_only.empty()) {
    // check_complete would find nothing: no keyword was recorded, and nargs is at most
    // positional.size(), so every required slot is filled.
    return true;
  }
  return check_complete(description, slots, positional_only_keywords);
}

bool bind_tuple_and_dict(const ParameterDescription& description, PyObject* args, PyObject* kwargs,
                         std::span<PyObject*> slots) {
  const auto given = static_cast<std::size_t>(PyTuple_GET_SIZE(args));
  // &PyTuple_GET_ITEM(args, 0) is the address of the tuple's item array, read as the same kind of
  // pointer array the fast-call form receives.
  if (!bind_positional(description, &PyTuple_GET_ITEM(args, 0), given, slots)) return false;
  std::vector<std::string_view> positional_only_keywords;
  if (kwargs != nullptr) {
    Py_ssize_t position = 0;
    PyObject* keyword = nullptr;
    PyObject* value = nullptr;
    // PyDict_Next yields borrowed keys and values, stored as borrowed like the positional ones;
    // unlike bind_vector, check_complete always runs here.
    while (PyDict_Next(kwargs, &position, &keyword, &value)) {
      if (!bind_keyword(description, keyword, value, slots, positional_only_keywords)) return false;
    }
  }
  return check_complete(description, slots, positional_only_keywords);
}

}  // namespace native::python
