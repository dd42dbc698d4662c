// CheckResult: the status and reasons of one check, read-only.
#include "classes.h"
#include "escape.h"
#include "values.h"

namespace native::python {
namespace {

// The payload of a CheckResult instance. Both members are owned: the status text is copied into a
// std::string, and the reasons are moved in.
struct CheckResultFields {
  // The status text is made here, in the instance, not copied in.
  CheckResultFields(std::string_view status_text, ReasonList&& reason_texts) noexcept
      : status(status_text), reasons(std::move(reason_texts)) {}
  // What an instance without fields reads as.
  CheckResultFields() noexcept = default;

  std::string status;
  ReasonList reasons;
};
using PyCheckResult = Wrapper<CheckResultFields>;
using SharedCheckResult = SharedInstance<CheckResultFields>;

// Each call makes a new str from the stored status. Null means the shared access failed and its
// error is left as it was set.
PyObject* status(PyObject* self, void*) {
  const SharedCheckResult result(self);
  if (!result) return nullptr;
  return new_str(result->status);
}

// Returns a fresh list of strs each time, so changes to the list never reach the instance.
PyObject* reasons(PyObject* self, void*) {
  const SharedCheckResult result(self);
  if (!result) return nullptr;
  return new_str_list(result->reasons);
}

// Serves both repr() and str().
PyObject* repr(PyObject* self) {
  // Also passes the class declaration, so the receiver is checked as well as read, the same way
  // call_with_text checks the receiver of Registry.
  const SharedCheckResult result(self, kCheckResultClass);
  if (!result) return nullptr;
  // The status is appended raw and only the reasons are quoted. With no reasons the text is
  // "CheckResult(status='…', reasons=[])".
  std::string text = "CheckResult(status='";
  text.append(result->status).append("', reasons=[");
  // The separator is empty before the first reason and ", " before each one after it.
  const char* separator = "";
  for (const std::string_view reason : result->reasons) {
    text += separator;
    separator = ", ";
    // If a reason is not valid UTF-8, repr() raises an internal failure instead of producing text
    // that is not valid UTF-8.
    if (!append_quoted(text, reason)) fail("a reason of a CheckResult is not valid UTF-8");
  }
  text += "])";
  return new_str(text);
}

// Each setter is null, so the attributes are read-only.
PyGetSetDef getters[] = {
    {"status", Entry<status>::call, nullptr, "", nullptr},
    {"reasons", Entry<reasons>::call, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot slots[] = {
    {Py_tp_repr, reinterpret_cast<void*>(Entry<repr>::call)},
    {Py_tp_str, reinterpret_cast<void*>(Entry<repr>::call)},
    {Py_tp_getset, getters},
    {Py_tp_base, &PyBaseObject_Type},
    {Py_tp_alloc, reinterpret_cast<void*>(allocate<CheckResultFields>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(deallocate<CheckResultFields>)},
    {0, nullptr},
};

// Instantiation is disallowed, so Python code cannot call CheckResult(). Instances come only from
// new_check_result.
PyType_Spec spec = {
    .name = "builtins.CheckResult",
    .basicsize = sizeof(PyCheckResult),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    .slots = slots,
};

std::atomic<PyObject*> class_cell{nullptr};

}  // namespace

const ClassDeclaration kCheckResultClass = {&spec, &class_cell};

PyObject* new_check_result(CheckResult&& result) {
  PyTypeObject* type = class_object(kCheckResultClass);
  if (type == nullptr) return nullptr;
  // The status enum is turned into its name here, and the reasons are moved instead of copied.
  return new_instance<CheckResultFields>(type, name(result.status), std::move(result.reasons));
}

}  // namespace native::python
