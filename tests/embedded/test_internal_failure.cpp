// The report and the InternalFailure exception of a broken invariant.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

#include "embedded.h"

namespace native::python {
namespace {

using testing_support::run;
using testing_support::take_error;
using testing_support::utf8;

int failing_line = 0;

PyObject* broken_member(PyObject*) {
  failing_line = __LINE__ + 1;
  fail("an invariant broke");
}

PyObject* member_with_failed_constructor(PyObject*) {
  PyErr_SetString(PyExc_MemoryError, "no room for the str");
  return require(nullptr);
}

PyObject* call_and_capture(PyObject* (*entry)(PyObject*), std::string& report) {
  testing::internal::CaptureStderr();
  PyObject* result = entry(Py_None);
  report = testing::internal::GetCapturedStderr();
  return result;
}

// The hint line comes with the first report of a process: this test assumes
// none came before it, as when CTest runs it alone or the file runs in order.
TEST(InternalFailure, ReportThenExceptionWithTheText) {
  unsetenv("NATIVE_BACKTRACE");
  std::string report;
  EXPECT_EQ(call_and_capture(Entry<broken_member>::call, report), nullptr);

  const std::string location = "thread 'main' (" + std::to_string(syscall(SYS_gettid)) + ") failed at " + __FILE__ +
                               ":" + std::to_string(failing_line) + ":";
  EXPECT_EQ(report.rfind("\n" + location, 0), 0u) << report;
  EXPECT_NE(report.find(":\nan invariant broke\n"), std::string::npos) << report;
  EXPECT_NE(report.find("NATIVE_BACKTRACE"), std::string::npos) << report;

  const auto error = take_error();
  ASSERT_EQ(error.type, internal_failure_type());
  Ref args(PyObject_GetAttrString(error.exception.get(), "args"));
  EXPECT_EQ(utf8(args.get()), "('an invariant broke',)");

  // The hint comes once per process.
  EXPECT_EQ(call_and_capture(Entry<broken_member>::call, report), nullptr);
  EXPECT_EQ(report.find("NATIVE_BACKTRACE"), std::string::npos) << report;
  PyErr_Clear();
}

TEST(InternalFailure, StackTraceWhenAsked) {
  setenv("NATIVE_BACKTRACE", "1", 1);
  std::string report;
  EXPECT_EQ(call_and_capture(Entry<broken_member>::call, report), nullptr);
  unsetenv("NATIVE_BACKTRACE");
  EXPECT_NE(report.find("stack trace"), std::string::npos) << report;
  PyErr_Clear();
}

TEST(InternalFailure, ClassDerivesFromBaseExceptionAndIsNotExported) {
  PyObject* type = internal_failure_type();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type, internal_failure_type());
  EXPECT_EQ(reinterpret_cast<PyTypeObject*>(type)->tp_base, reinterpret_cast<PyTypeObject*>(PyExc_BaseException));
  EXPECT_FALSE(PyObject_IsSubclass(type, PyExc_Exception));
  Ref module(PyImport_ImportModule("_native"));
  ASSERT_TRUE(module);
  Ref names(PyObject_Dir(module.get()));
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(names.get()); ++i) {
    Ref value(PyObject_GetAttr(module.get(), PyList_GET_ITEM(names.get(), i)));
    EXPECT_NE(value.get(), type) << utf8(PyList_GET_ITEM(names.get(), i));
  }
}

TEST(InternalFailure, FailedConstructorReportsThePendingErrorAsUnraisable) {
  std::string report;
  EXPECT_EQ(call_and_capture(Entry<member_with_failed_constructor>::call, report), nullptr);
  const auto unraisable = report.find("MemoryError: no room for the str");
  const auto failure = report.find("\nPyObject pointer is null\n");
  EXPECT_NE(unraisable, std::string::npos) << report;
  EXPECT_NE(failure, std::string::npos) << report;
  EXPECT_LT(unraisable, failure);
  const auto error = take_error();
  EXPECT_EQ(error.type, internal_failure_type());
  EXPECT_EQ(error.text, "PyObject pointer is null");
}

TEST(InternalFailure, DescriptionNamesTypeValueAndTraceback) {
  Ref globals(PyDict_New());
  PyDict_SetItemString(globals.get(), "__builtins__", PyEval_GetBuiltins());
  Ref done(PyRun_String("def inner():\n    raise ValueError('boom')\ninner()\n", Py_file_input, globals.get(),
                        globals.get()));
  ASSERT_FALSE(done);
  const std::string description = describe_pending_error();
  EXPECT_FALSE(PyErr_Occurred());
  EXPECT_EQ(description.rfind("ValueError: boom (traceback:\n", 0), 0u) << description;
  EXPECT_NE(description.find("in inner"), std::string::npos) << description;

  PyErr_SetString(PyExc_KeyError, "k");
  EXPECT_EQ(describe_pending_error(), "KeyError: 'k' (no traceback)");
}

}  // namespace
}  // namespace native::python
