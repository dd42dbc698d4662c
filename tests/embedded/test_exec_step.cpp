// The exec step on modules the host would never pass, and class creation
// that fails.
#include "classes.h"
#include "embedded.h"

// Declared so that the module definition, and with it the exec slot, can be reached directly
// without importing.
PyMODINIT_FUNC PyInit__native();

namespace native::python {
namespace {

using testing_support::run;
using testing_support::take_error;
using testing_support::utf8;

// PyInit__native hands back the module definition; the scan walks m_slots up to the zero
// terminator and calls the Py_mod_exec function on any object given, bypassing the import
// machinery.
int exec_step(PyObject* module) {
  auto* definition = reinterpret_cast<PyModuleDef*>(PyInit__native());
  for (PyModuleDef_Slot* slot = definition->m_slots; slot->slot != 0; ++slot) {
    if (slot->slot == Py_mod_exec) return reinterpret_cast<int (*)(PyObject*)>(slot->value)(module);
  }
  ADD_FAILURE() << "no exec slot";
  return -1;
}

// Makes a module named "probe" and runs the setup code in its dict, with builtins provided, so
// that tests can shape __all__ or __getattr__ before the exec step.
Ref module_from(const char* setup) {
  Ref module(PyModule_New("probe"));
  Ref dict(Py_NewRef(PyModule_GetDict(module.get())));
  PyDict_SetItemString(dict.get(), "__builtins__", PyEval_GetBuiltins());
  Ref done(PyRun_String(setup, Py_file_input, dict.get(), dict.get()));
  EXPECT_TRUE(done);
  return module;
}

// Given a plain int, the exec step returns -1 and leaves a TypeError.
TEST(ExecStep, RefusesWhatIsNotAModule) {
  Ref number(PyLong_FromLong(5));
  EXPECT_EQ(exec_step(number.get()), -1);
  const auto error = take_error();
  EXPECT_EQ(error.type, PyExc_TypeError);
  EXPECT_EQ(error.text, "'int' object is not an instance of 'module'");
}

TEST(ExecStep, AllThatIsNotAListIsATypeError) {
  Ref module = module_from("__all__ = ('x',)\n");
  EXPECT_EQ(exec_step(module.get()), -1);
  const auto error = take_error();
  EXPECT_EQ(error.type, PyExc_TypeError);
  EXPECT_EQ(error.text, "'tuple' object is not an instance of 'list'");
  // A wrong __all__ stops the step before any class is added.
  EXPECT_FALSE(PyObject_HasAttrString(module.get(), "Registry"));
}

TEST(ExecStep, ListSubclassIsExtendedWithoutDuplicateCheck) {
  Ref module = module_from("class Names(list):\n    pass\n__all__ = Names(['Registry'])\n");
  ASSERT_EQ(exec_step(module.get()), 0);
  Ref all(PyObject_GetAttrString(module.get(), "__all__"));
  // The three names are appended without checking for ones already present, so 'Registry' appears
  // twice.
  EXPECT_EQ(utf8(all.get()), "['Registry', 'Registry', 'CheckResult', 'TldInfo']");
  Ref registry(PyObject_GetAttrString(module.get(), "Registry"));
  // The attribute is the same class object that class_object caches for kRegistryClass.
  EXPECT_EQ(registry.get(), reinterpret_cast<PyObject*>(class_object(kRegistryClass)));
}

// A __getattr__ raising a subclass of AttributeError counts as __all__ being absent, so a new list
// with the three names is made.
TEST(ExecStep, AttributeErrorSubclassFromTheLookupMakesANewAll) {
  Ref module = module_from(
      "class Missing(AttributeError):\n    pass\n"
      "def __getattr__(name):\n    raise Missing(name)\n");
  ASSERT_EQ(exec_step(module.get()), 0);
  Ref all(PyObject_GetAttrString(module.get(), "__all__"));
  EXPECT_EQ(utf8(all.get()), "['Registry', 'CheckResult', 'TldInfo']");
}

// Any other error from looking up __all__ fails the step, and its text, the repr of the key, shows
// it was __all__ that was asked for.
TEST(ExecStep, OtherLookupErrorsPassUnchanged) {
  Ref module = module_from("def __getattr__(name):\n    raise KeyError(name)\n");
  EXPECT_EQ(exec_step(module.get()), -1);
  const auto error = take_error();
  EXPECT_EQ(error.type, PyExc_KeyError);
  EXPECT_EQ(error.text, "'__all__'");
}

// It is listed with two calling conventions combined, which the interpreter rejects with
// SystemError when the class is built, as the test below expects.
PyObject* no_arguments(PyObject*, PyObject*) { return Py_NewRef(Py_None); }

PyMethodDef bad_methods[] = {
    {"broken", no_arguments, METH_NOARGS | METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot bad_slots[] = {
    {Py_tp_methods, bad_methods},
    {0, nullptr},
};
PyType_Spec broken_spec = {"builtins.Broken", sizeof(PyObject), 0, Py_TPFLAGS_DEFAULT, bad_slots};
// Starts empty; class_object fills this cell only when creation succeeds.
std::atomic<PyObject*> broken_cell{nullptr};

const ClassDeclaration kBrokenClass = {&broken_spec, &broken_cell};

TEST(ClassCreation, FailureIsARuntimeErrorCausedByTheHostsError) {
  // The RuntimeError carries the host's SystemError as its cause.
  for (int attempt = 0; attempt < 2; ++attempt) {  // the cell stays empty, so each need tries again
    EXPECT_EQ(class_object(kBrokenClass), nullptr);
    const auto error = take_error();
    EXPECT_EQ(error.type, PyExc_RuntimeError);
    EXPECT_EQ(error.text, "An error occurred while initializing class Broken");
    Ref cause(PyException_GetCause(error.exception.get()));
    ASSERT_TRUE(cause);
    EXPECT_TRUE(PyObject_TypeCheck(cause.get(), reinterpret_cast<PyTypeObject*>(PyExc_SystemError)));
    EXPECT_EQ(broken_cell.load(), nullptr);
  }
}

// A second call returns the pointer already stored in the cell instead of making a new class.
TEST(ClassCreation, ObjectIsMadeOnceAndKept) {
  PyTypeObject* first = class_object(kTldInfoClass);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(class_object(kTldInfoClass), first);
  EXPECT_EQ(kTldInfoClass.cell->load(), reinterpret_cast<PyObject*>(first));
}

}  // namespace
}  // namespace native::python
