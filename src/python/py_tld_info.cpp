// TldInfo: the policy of one suffix, read-only.
#include "classes.h"
#include "sources_map.h"

namespace native::python {
namespace {

// The summary itself, its `sources` already in map order (see sources_map.h).
using TldInfoFields = TldRuleSummary;
using PyTldInfo = Wrapper<TldInfoFields>;

PyObject* to_python(const std::string& text) { return new_str(text); }
PyObject* to_python(const std::vector<std::string>& texts) { return new_str_list(texts); }
PyObject* to_python(std::uint8_t number) { return require(PyLong_FromLong(number)); }
PyObject* to_python(const std::optional<std::string>& text) {
  return text ? new_str(*text) : Py_NewRef(Py_None);
}

// CPython's descriptor has already checked that `self` is a TldInfo.
template <auto Field>
PyObject* field(PyObject* self, void*) {
  PyTldInfo& info = *reinterpret_cast<PyTldInfo*>(self);
  SharedAccess access(info.access);
  if (!access) return nullptr;
  return to_python(info.fields.*Field);
}

PyObject* sources(PyObject* self, void*) {
  PyTldInfo* info = instance_of<TldInfoFields>(self, kTldInfoClass);
  if (info == nullptr) return nullptr;
  SharedAccess access(info->access);
  if (!access) return nullptr;
  Ref dict(require(PyDict_New()));
  for (const auto& [name, reference] : info->fields.sources) {
    Ref key(new_str(name));
    Ref value(new_str(reference));
    if (PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) {
      fail("failed to set source item: " + describe_pending_error());
    }
  }
  return dict.release();
}

PyObject* repr(PyObject* self) {
  PyTldInfo* info = instance_of<TldInfoFields>(self, kTldInfoClass);
  if (info == nullptr) return nullptr;
  SharedAccess access(info->access);
  if (!access) return nullptr;
  std::string text = "TldInfo(tld='";
  text.append(info->fields.tld).append("', registerable='").append(info->fields.registerable).append("')");
  return new_str(text);
}

#define NATIVE_FIELD(name) {#name, Entry<field<&TldInfoFields::name>>::call, nullptr, "", nullptr}
PyGetSetDef getters[] = {
    NATIVE_FIELD(tld),
    NATIVE_FIELD(registerable),
    NATIVE_FIELD(reason),
    NATIVE_FIELD(note),
    NATIVE_FIELD(restrictions),
    NATIVE_FIELD(min_length),
    NATIVE_FIELD(max_length),
    NATIVE_FIELD(length_basis),
    NATIVE_FIELD(banned),
    NATIVE_FIELD(charset),
    NATIVE_FIELD(idn_chars),
    {"sources", Entry<sources>::call, nullptr, "", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
#undef NATIVE_FIELD

std::atomic<PyObject*> class_cell{nullptr};

}  // namespace

const ClassDeclaration kTldInfoClass = {
    .name = "TldInfo",
    .type_name = "builtins.TldInfo",
    .doc = nullptr,
    .flags = Py_TPFLAGS_DEFAULT,
    .basic_size = sizeof(PyTldInfo),
    .new_function = nullptr,
    .repr = Entry<repr>::call,
    .str = nullptr,
    .methods = nullptr,
    .getset = getters,
    .dealloc = deallocate<TldInfoFields>,
    .cell = &class_cell,
};

PyObject* new_tld_info(TldRuleSummary summary) {
  PyTypeObject* type = class_object(kTldInfoClass);
  if (type == nullptr) return nullptr;
  summary.sources = make_sources_map(std::move(summary.sources));
  return new_instance(type, std::move(summary));
}

}  // namespace native::python
