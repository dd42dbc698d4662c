#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <source_location>
#include <string>

#include "fatal.h"
#include "under_valgrind.h"

#if defined(__SANITIZE_ADDRESS__)
#define NATIVE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NATIVE_TEST_ASAN 1
#endif
#endif

#ifdef NATIVE_TEST_ASAN
// Let a hopeless malloc return null, as it does without the sanitizer, so the
// engine's own report is what gets tested.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

// malloc refuses every size above PTRDIFF_MAX, on 32-bit targets too.
constexpr std::size_t kImpossible = std::size_t{PTRDIFF_MAX} + 1;
const std::string kReport = "memory allocation of " + std::to_string(kImpossible) + " bytes failed\n";
const char* const kHint = "note: set the environment variable NATIVE_BACKTRACE=1 to show a stack trace\n";

// Keeps the compiler from reasoning about the size or dropping the call.
volatile std::size_t impossible_size = kImpossible;

void set_backtrace(const char* value) {
  if (value == nullptr) {
    ::unsetenv(native::kBacktraceVariable);
  } else {
    ::setenv(native::kBacktraceVariable, value, 1);
  }
}

// The report and the hint, and no stack trace. Nothing else is asked of what
// follows: an emulator may add a line of its own after the abort.
testing::Matcher<const std::string&> report_and_hint_only() {
  return testing::AllOf(testing::HasSubstr(kReport + kHint), testing::Not(testing::HasSubstr("stack trace:")));
}

// Valgrind puts its own operator new in place of the engine's.
#define SKIP_UNDER_VALGRIND() \
  if (RUNNING_ON_VALGRIND) GTEST_SKIP() << "valgrind replaces operator new"

TEST(AllocationFailureDeathTest, EveryThrowingFormReportsTheSizeAndAborts) {
  SKIP_UNDER_VALGRIND();
  const auto report_and_hint = report_and_hint_only();
  set_backtrace(nullptr);
  EXPECT_DEATH(::operator delete(::operator new(impossible_size)), report_and_hint);
  EXPECT_DEATH(::operator delete[](::operator new[](impossible_size)), report_and_hint);
  EXPECT_DEATH(::operator delete(::operator new(impossible_size, std::align_val_t{64}),
                                 std::align_val_t{64}),
               report_and_hint);
  EXPECT_DEATH(::operator delete[](::operator new[](impossible_size, std::align_val_t{64}),
                                   std::align_val_t{64}),
               report_and_hint);
}

TEST(AllocationFailureDeathTest, StackTraceWhenTheVariableAsksForIt) {
  SKIP_UNDER_VALGRIND();
  for (const char* value : {"1", "full"}) {
    EXPECT_DEATH(
        {
          set_backtrace(value);
          ::operator delete(::operator new(impossible_size));
        },
        std::string(kReport) + "stack trace:\n");
  }
  for (const char* value : {"0", ""}) {
    EXPECT_DEATH(
        {
          set_backtrace(value);
          ::operator delete(::operator new(impossible_size));
        },
        report_and_hint_only());
  }
}

void* volatile taken_block;
volatile std::size_t small_size = 64;

// Caps the address space at what the process uses now and takes every block
// malloc still has, so that no allocation of any size can succeed.
void exhaust_memory() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlimit limit{static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)), RLIM_INFINITY};
  ::setrlimit(RLIMIT_AS, &limit);
  // Large sizes first; then every small size class, each of which keeps
  // freed blocks of its own.
  for (std::size_t size = std::size_t{1} << 16; size > 1024; size /= 2) {
    while ((taken_block = std::malloc(size)) != nullptr) {
    }
  }
  for (std::size_t size = 1024; size > 0; size -= 8) {
    while ((taken_block = std::malloc(size)) != nullptr) {
    }
  }
}

#ifdef NATIVE_TEST_ASAN
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "the sanitizer's allocator reserves memory of its own"
#else
#define SKIP_UNDER_ASAN()
#endif

// The first stack trace of a process needs memory to load the unwinder.
TEST(AllocationFailureDeathTest, NoMemoryForTheStackTraceGivesTheFirstLineAndANote) {
  SKIP_UNDER_VALGRIND();
  SKIP_UNDER_ASAN();
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // no stack trace taken yet
  EXPECT_DEATH(
      {
        set_backtrace("1");
        exhaust_memory();
        ::operator delete(::operator new(small_size));
      },
      testing::AllOf(testing::HasSubstr("memory allocation of 64 bytes failed\n"
                                        "note: stack trace skipped: no memory to unwind the stack\n"),
                     testing::Not(testing::HasSubstr("stack trace:"))));
}

// Reports name source files from the project root, wherever it was built.
TEST(SourceLocation, FileNamesAreRelativeToTheProjectRoot) {
  EXPECT_STREQ(std::source_location::current().file_name(), "tests/cpp/test_fatal.cpp");
  EXPECT_STREQ(__FILE__, "tests/cpp/test_fatal.cpp");
}

TEST(AllocationFailure, NothrowFormsGiveNull) {
  SKIP_UNDER_VALGRIND();
  EXPECT_EQ(::operator new(impossible_size, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](impossible_size, std::nothrow), nullptr);
  EXPECT_EQ(::operator new(impossible_size, std::align_val_t{64}, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](impossible_size, std::align_val_t{64}, std::nothrow), nullptr);
}

TEST(AllocationFailure, AlignedFormsHonourTheAlignment) {
  for (const std::size_t alignment : {16u, 64u, 4096u}) {
    void* memory = ::operator new(24, std::align_val_t{alignment});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignment, 0u);
    ::operator delete(memory, std::align_val_t{alignment});
  }
  void* empty = ::operator new(0, std::nothrow);
  EXPECT_NE(empty, nullptr);
  ::operator delete(empty);
}

TEST(StackTraceHintDeathTest, OnceMeansOncePerProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
  EXPECT_EXIT(
      {
        set_backtrace(nullptr);
        native::write_stack_trace_or_hint(true);
        native::write_stack_trace_or_hint(true);
        native::write_stack_trace_or_hint(false);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), std::string("^") + kHint + kHint + "$");
}

}  // namespace
