// Binding a call's positional and keyword arguments to a callable's
// parameters, in CPython's fast-call form and in its tuple-and-dict form;
// the texts of the errors are argument_text.h's.
#pragma once

#include <span>

#include "argument_text.h"
#include "ref.h"

namespace native::python {

// Fill `slots` (borrowed references, slot_count() of them, all null on entry)
// or set the TypeError and return false.
bool bind_vector(const ParameterDescription& description, PyObject* const* args, Py_ssize_t nargs,
                 PyObject* kwnames, std::span<PyObject*> slots);
bool bind_tuple_and_dict(const ParameterDescription& description, PyObject* args, PyObject* kwargs,
                         std::span<PyObject*> slots);

}  // namespace native::python
