// The report and the InternalFailure exception of a broken invariant.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gmock/gmock.h>

#include "embedded.h"

namespace native::python {
namespace {

using testing_support::run;
using testing_support::take_error;
using testing_support::utf8;

// Set by broken_member so that the test can predict the line named in the report.
int failing_line = 0;

PyObject* broken_member(PyObject*) {
  // __LINE__ + 1 is the line of the fail call, so that call must stay directly below this one.
  failing_line = __LINE__ + 1;
  // Entry turns this failure into a null return with the internal failure exception pending, as
  // the tests check.
  fail("an invariant broke");
}

// Imitates a constructor that failed and returned null: require meets the pending MemoryError,
// which the report shows as unraisable before its own failure text.
PyObject* member_with_failed_constructor(PyObject*) {
  PyErr_SetString(PyExc_MemoryError, "no room for the str");
  return require(nullptr);
}

// Stderr is captured around the call alone, and Py_None stands for the argument.
PyObject* call_and_capture(PyObject* (*entry)(PyObject*), std::string& report) {
  testing::internal::CaptureStderr();
  PyObject* result = entry(Py_None);
  report = testing::internal::GetCapturedStderr();
  return result;
}

// The search resumes one byte past each match, so overlapping occurrences are counted too.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

TEST(InternalFailure, ReportThenExceptionWithTheText) {
  // Unset so that the report contains no stack trace.
  unsetenv("NATIVE_BACKTRACE");
  std::string report;
  EXPECT_EQ(call_and_capture(Entry<broken_member>::call, report), nullptr);

  // The system thread id is read with syscall(SYS_gettid) to match the id the report prints.
  const std::string location = "thread 'main' (" + std::to_string(syscall(SYS_gettid)) + ") failed at " + __FILE__ +
                               ":" + std::to_string(failing_line) + ":";
  // rfind from position 0 acts as a starts-with test: the report opens with a newline and then the
  // location.
  EXPECT_EQ(report.rfind("\n" + location, 0), 0u) << report;  // the column follows
  EXPECT_NE(report.find(":\nan invariant broke\n", location.size()), std::string::npos) << report;

  const auto error = take_error();
  ASSERT_EQ(error.type, internal_failure_type());
  Ref args(PyObject_GetAttrString(error.exception.get(), "args"));
  EXPECT_EQ(utf8(args.get()), "('an invariant broke',)");
}

// A fresh process, so that its reports are the first ones: the line naming
// the stack-trace variable comes with the first report only.
TEST(InternalFailureDeathTest, HintOncePerProcess) {
  // The threadsafe style runs the child in a fresh process, so any hint printed earlier in this
  // process has no effect on it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  unsetenv("NATIVE_BACKTRACE");
  EXPECT_EXIT(
      {
        Entry<broken_member>::call(Py_None);
        Entry<broken_member>::call(Py_None);
        std::fflush(stderr);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), testing::Truly([](const std::string& report) {
        // Two failure texts but one NATIVE_BACKTRACE hint; the child flushes stderr before _Exit,
        // which skips stdio flushing.
        return count(report, "an invariant broke\n") == 2 && count(report, "NATIVE_BACKTRACE") == 1;
      }));
}

TEST(InternalFailure, StackTraceWhenAsked) {
  // Set before the call and unset after it, so that later tests get no trace.
  setenv("NATIVE_BACKTRACE", "1", 1);
  std::string report;
  EXPECT_EQ(call_and_capture(Entry<broken_member>::call, report), nullptr);
  unsetenv("NATIVE_BACKTRACE");
  EXPECT_NE(report.find("stack trace"), std::string::npos) << report;
  // Discards the internal failure exception left pending by the call.
  PyErr_Clear();
}

// The type is made once, derives directly from BaseException so that a handler for Exception does
// not catch it, and is bound to no attribute of _native.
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

// The MemoryError report must come before the null-pointer failure text.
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

// describe_pending_error consumes the error: with a Python traceback it starts "Type: value
// (traceback:", and for an error set from C it ends "(no traceback)"; KeyError prints its value as
// a quoted repr.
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
