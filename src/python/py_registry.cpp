// Registry: the entry to the check engine and the rule table.
#include <algorithm>

#include "argument_binding.h"
#include "classes.h"
#include "generated.h"
#include "registry.h"
#include "values.h"

namespace native::python {
namespace {

// Each Registry instance owns one engine. Both methods that take text reach it through
// call_with_text.
struct RegistryFields {
  Registry engine;
};
using PyRegistry = Wrapper<RegistryFields>;
using SharedRegistry = SharedInstance<RegistryFields>;

constexpr std::string_view kDomain[] = {"domain"};
constexpr std::string_view kTld[] = {"tld"};
// Each description gives the class name, the method name and the names of its positional
// parameters. positional.front() is the name that wrap_argument_error reports.
constexpr ParameterDescription kCheckParameters{"Registry", "check", kDomain, 0, 1};
constexpr ParameterDescription kTldInfoParameters{"Registry", "tld_info", kTld, 0, 1};
// This description has no parameter names, so __new__ accepts no arguments at all.
constexpr ParameterDescription kNewParameters{"Registry", "__new__", {}, 0, 0};

PyObject* new_registry(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  // Registry() with any argument, by position or by keyword, fails here before an instance is
  // made.
  if (!bind_tuple_and_dict(kNewParameters, args, kwargs, {})) return nullptr;
  return new_instance<RegistryFields>(type);
}

// The common path of `check` and `tld_info`: binds their one text parameter,
// checks the receiver, takes shared access and runs `work` on the text.
template <class Work>
PyObject* call_with_text(const ParameterDescription& description, PyObject* self, PyObject* const* args,
                         Py_ssize_t nargs, PyObject* kwnames, Work work) {
  PyObject* argument = nullptr;
  // This fast path skips the binder. Every other call shape, such as check(domain="x"), no
  // arguments, or two arguments, goes through bind_vector, which fills the one slot or sets the
  // error.
  if (nargs == 1 && kwnames == nullptr) {
    argument = args[0];  // the common call, one argument by position, binds as it is
  } else if (!bind_vector(description, args, nargs, kwnames, {&argument, 1})) {
    return nullptr;
  }
  // The receiver is checked after binding, so a bad argument count is reported before a wrong
  // receiver.
  const SharedRegistry registry(self, kRegistryClass);
  if (!registry) return nullptr;
  // The view points into the argument's own UTF-8 buffer, and the argument stays alive for the
  // whole call.
  const std::optional<std::string_view> text = text_argument(argument);
  if (!text) {
    // Rewrites the TypeError that text_argument raised. For example, check(5) becomes "argument
    // 'domain': 'int' object is not an instance of 'str'".
    wrap_argument_error(description.positional.front());
    return nullptr;
  }
  return work(registry->engine, *text);
}

PyObject* check(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // The CheckResult that engine.check returns is moved straight into a new Python instance.
  return call_with_text(kCheckParameters, self, args, nargs, kwnames, [](const Registry& engine, std::string_view domain) {
    return new_check_result(engine.check(domain));
  });
}

PyObject* tld_info(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call_with_text(kTldInfoParameters, self, args, nargs, kwnames, [](const Registry& engine, std::string_view tld) {
    const TldRule* rule = engine.tld_info(tld);
    // An unknown suffix gives None and not an error. A known one is summarised and then wrapped.
    return rule == nullptr ? Py_NewRef(Py_None) : new_tld_info(TldRuleSummary::from(*rule));
  });
}

PyObject* rule_count(PyObject* self, PyObject*) {
  const SharedRegistry registry(self, kRegistryClass);
  if (!registry) return nullptr;
  // The count comes from the TLD_RULES table and not from the engine, but the receiver is still
  // checked first.
  return require(PyLong_FromSize_t(TLD_RULES.size()));
}

// Counts the rules with the given registrability in one linear scan over the table. stats
// therefore scans the table three times.
std::size_t count_registerable(Registrability value) {
  const auto rules = TLD_RULES.entries();
  return static_cast<std::size_t>(
      std::count_if(rules.begin(), rules.end(), [value](const TldRule& rule) { return rule.registerable() == value; }));
}

// Inserts key and value, both new references; `label` names the item in a failure.
void set_item(PyObject* dict, const char* key, PyObject* value, const char* label) {
  // The value is taken as it comes from a PyLong or PyFloat constructor. A null value becomes an
  // internal failure through require. Both references are dropped when the function returns, and
  // the dict keeps its own.
  Ref owned_value(require(value));
  Ref owned_key(new_str(key));
  if (PyDict_SetItem(dict, owned_key.get(), owned_value.get()) < 0) {
    fail(std::string(label) + ": " + describe_pending_error());
  }
}

PyObject* stats(PyObject* self, PyObject*) {
  const SharedRegistry registry(self, kRegistryClass);
  if (!registry) return nullptr;
  const std::size_t registerable = count_registerable(Registrability::yes);
  const std::size_t not_registerable = count_registerable(Registrability::no);
  const std::size_t restricted = count_registerable(Registrability::restricted);

  Ref dict(require(PyDict_New()));
  // Both this key and the next report the size of the table.
  set_item(dict.get(), "compiled_rules", PyLong_FromSize_t(TLD_RULES.size()), "set compiled_rules");
  set_item(dict.get(), "total_known_suffixes", PyLong_FromSize_t(TLD_RULES.size()), "set total_known_suffixes");
  set_item(dict.get(), "registerable", PyLong_FromSize_t(registerable), "set registerable");
  set_item(dict.get(), "not_registerable", PyLong_FromSize_t(not_registerable), "set not_registerable");
  set_item(dict.get(), "restricted", PyLong_FromSize_t(restricted), "set restricted");
  // The value is a constant 100.0 and is not computed from anything.
  set_item(dict.get(), "coverage_percent", PyFloat_FromDouble(100.0), "set coverage_percent");
  return dict.release();
}

// check and tld_info use fastcall with keywords, so they are cast through void(*)() to fit
// PyCFunction. Each docstring starts with a "name($self, …)\n--\n\n" header, which CPython reads
// as the text signature.
PyMethodDef methods[] = {
    {"check", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Entry<check>::call)),
     METH_FASTCALL | METH_KEYWORDS, "check($self, domain)\n--\n\n"},
    {"tld_info", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Entry<tld_info>::call)),
     METH_FASTCALL | METH_KEYWORDS, "tld_info($self, tld)\n--\n\n"},
    {"rule_count", Entry<rule_count>::call, METH_NOARGS, "rule_count($self)\n--\n\n"},
    {"stats", Entry<stats>::call, METH_NOARGS, "stats($self)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

// Registry is the only class here that sets tp_new and does not disallow instantiation, so Python
// code can create it directly.
PyType_Slot slots[] = {
    {Py_tp_doc, const_cast<char*>("Registry()\n--\n\n")},
    {Py_tp_new, reinterpret_cast<void*>(Entry<new_registry>::call)},
    {Py_tp_methods, methods},
    {Py_tp_base, &PyBaseObject_Type},
    {Py_tp_alloc, reinterpret_cast<void*>(allocate<RegistryFields>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(deallocate<RegistryFields>)},
    {0, nullptr},
};

PyType_Spec spec = {
    .name = "builtins.Registry",
    .basicsize = sizeof(PyRegistry),
    .itemsize = 0,
    .flags = Py_TPFLAGS_DEFAULT,
    .slots = slots,
};

std::atomic<PyObject*> class_cell{nullptr};

}  // namespace

const ClassDeclaration kRegistryClass = {&spec, &class_cell};

}  // namespace native::python
