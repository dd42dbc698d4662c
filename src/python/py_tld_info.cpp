// TldInfo: the policy of one suffix, read-only.
#include "classes.h"
#include "sources_map.h"
#include "values.h"

namespace native::python {
namespace {

// The summary itself, its `sources` already in map order (see sources_map.h).
using TldInfoFields = TldRuleSummary;
using PyTldInfo = Wrapper<TldInfoFields>;
using SharedTldInfo = SharedInstance<TldInfoFields>;

// The overload chosen by the field's type decides the Python value. std::uint8_t becomes an int,
// for example min_length, and an empty optional becomes None.
PyObject* to_python(const std::string& text) { return new_str(text); }
PyObject* to_python(const std::vector<std::string>& texts) { return new_str_list(texts); }
PyObject* to_python(std::uint8_t number) { return require(PyLong_FromLong(number)); }
PyObject* to_python(const std::optional<std::string>& text) {
  return text ? new_str(*text) : Py_NewRef(Py_None);
}

// Each instantiation reads one member through a pointer-to-member, which gives one getter per
// field.
template <auto Field>
PyObject* field(PyObject* self, void*) {
  const SharedTldInfo info(self);
  if (!info) return nullptr;
  // The value is converted on every read, so each call returns a new object.
  return to_python((*info).*Field);
}

// new_tld_info has already sorted the pairs and removed duplicate names. The dict therefore
// iterates in byte order of names, and no SetItem overwrites an earlier key.
PyObject* sources(PyObject* self, void*) {
  const SharedTldInfo info(self, kTldInfoClass);
  if (!info) return nullptr;
  Ref dict(require(PyDict_New()));
  for (const auto& [name, reference] : info->sources) {
    Ref key(new_str(name));
    Ref value(new_str(reference));
    if (PyDict_SetItem(dict.get(), key.get(), value.get()) < 0) {
      fail("failed to set source item: " + describe_pending_error());
    }
  }
  return dict.release();
}

PyObject* repr(PyObject* self) {
  const SharedTldInfo info(self, kTldInfoClass);
  if (!info) return nullptr;
  std::string text = "TldInfo(tld='";
  // tld and registerable are inserted without any escaping, so a quote inside either text shows up
  // as it is.
  text.append(info->tld).append("', registerable='").append(info->registerable).append("')");
  return new_str(text);
}

// Stringizes the member name into the attribute name, so each getter is named after the member it
// reads.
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

PyType_Slot slots[] = {
    {Py_tp_repr, reinterpret_cast<void*>(Entry<repr>::call)},
    {Py_tp_getset, getters},
    {Py_tp_base, &PyBaseObject_Type},
    {Py_tp_alloc, reinterpret_cast<void*>(allocate<TldInfoFields>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(deallocate<TldInfoFields>)},
    {0, nullptr},
};

PyType_Spec spec = {
    .name = "builtins.TldInfo",
    .basicsize = sizeof(PyTldInfo),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    .slots = slots,
};

std::atomic<PyObject*> class_cell{nullptr};

}  // namespace

const ClassDeclaration kTldInfoClass = {&spec, &class_cell};

// The summary is taken by value so that its sources can be normalized in place before the instance
// takes ownership of it.
PyObject* new_tld_info(TldRuleSummary summary) {
  PyTypeObject* type = class_object(kTldInfoClass);
  if (type == nullptr) return nullptr;
  summary.sources = make_sources_map(std::move(summary.sources));
  return new_instance<TldInfoFields>(type, std::move(summary));
}

}  // namespace native::python
