// A CheckResult whose reason is not UTF-8 fails the read cleanly.
#include "classes.h"
#include "embedded.h"

namespace native::python {
namespace {

using testing_support::take_error;

// Each read of the bad reason must fail alike: the failure text on its own line in the stderr
// report, and a pending exception of the internal failure type carrying that same text; repr names
// the UTF-8 problem, while reading reasons surfaces as a null pointer.
TEST(CheckResultText, ReasonThatIsNotUtf8IsAnInternalFailure) {
  Ref result(new_check_result(CheckResult{CheckStatus::no, {"fine", "bad \xff byte"}}));
  ASSERT_TRUE(result);
  struct Read {
    PyObject* (*read)(PyObject*);
    const char* failure;
  };
  const Read reads[] = {
      {PyObject_Repr, "a reason of a CheckResult is not valid UTF-8"},
      {[](PyObject* object) { return PyObject_GetAttrString(object, "reasons"); }, "PyObject pointer is null"},
  };
  for (const Read& read : reads) {
    testing::internal::CaptureStderr();
    // Wrapping the result in Ref releases it should a read unexpectedly succeed.
    EXPECT_FALSE(Ref(read.read(result.get())));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find(std::string("\n") + read.failure + "\n"), std::string::npos) << report;
    const auto error = take_error();
    EXPECT_EQ(error.type, internal_failure_type());
    EXPECT_EQ(error.text, read.failure);
  }
  // The object itself is unharmed.
  Ref status(PyObject_GetAttrString(result.get(), "status"));
  // status is still readable after both failures.
  EXPECT_EQ(testing_support::utf8(status.get()), "no");
}

}  // namespace
}  // namespace native::python
