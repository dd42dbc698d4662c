// CheckResult: the status and reasons of one check, read-only.
#include "classes.h"
#include "escape.h"

namespace native::python {
namespace {

struct CheckResultFields {
  std::string status;
  ReasonList reasons;
};
using PyCheckResult = Wrapper<CheckResultFields>;

PyCheckResult& self_of(PyObject* self) { return *reinterpret_cast<PyCheckResult*>(self); }

PyObject* status(PyObject* self, void*) {
  PyCheckResult& result = self_of(self);
  SharedAccess access(result.access);
  if (!access) return nullptr;
  return new_str(result.fields.status);
}

PyObject* reasons(PyObject* self, void*) {
  PyCheckResult& result = self_of(self);
  SharedAccess access(result.access);
  if (!access) return nullptr;
  return new_str_list(result.fields.reasons);
}

// Serves both repr() and str().
PyObject* repr(PyObject* self) {
  PyCheckResult* result = instance_of<CheckResultFields>(self, kCheckResultClass);
  if (result == nullptr) return nullptr;
  SharedAccess access(result->access);
  if (!access) return nullptr;
  const CheckResultFields& fields = result->fields;
  std::string text = "CheckResult(status='";
  text.append(fields.status).append("', reasons=[");
  for (std::size_t i = 0; i < fields.reasons.size(); ++i) {
    if (i > 0) text += ", ";
    if (!append_quoted(text, fields.reasons[i])) fail("a reason of a CheckResult is not valid UTF-8");
  }
  text += "])";
  return new_str(text);
}

PyGetSetDef getters[] = {
    {"status", Entry<status>::call, nullptr, "", nullptr},
    {"reasons", Entry<reasons>::call, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

std::atomic<PyObject*> class_cell{nullptr};

}  // namespace

const ClassDeclaration kCheckResultClass = {
    .name = "CheckResult",
    .type_name = "builtins.CheckResult",
    .doc = nullptr,
    .flags = Py_TPFLAGS_DEFAULT,
    .basic_size = sizeof(PyCheckResult),
    .new_function = nullptr,
    .repr = Entry<repr>::call,
    .str = Entry<repr>::call,
    .methods = nullptr,
    .getset = getters,
    .dealloc = deallocate<CheckResultFields>,
    .cell = &class_cell,
};

PyObject* new_check_result(std::string status, ReasonList reasons) {
  PyTypeObject* type = class_object(kCheckResultClass);
  if (type == nullptr) return nullptr;
  return new_instance(type, CheckResultFields{std::move(status), std::move(reasons)});
}

}  // namespace native::python
