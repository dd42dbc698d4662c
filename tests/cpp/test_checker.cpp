#include <gtest/gtest.h>

#include <string>

#include "checker.h"

namespace {

constexpr const char* kEmptyDomain = "DNS syntax: empty domain";
constexpr const char* kTooLong = "DNS syntax: domain exceeds 253 characters";
constexpr const char* kEmptyLabel = "DNS syntax: empty label";
constexpr const char* kLongLabel = "DNS syntax: label exceeds 63 characters";
constexpr const char* kHyphen = "DNS syntax: label cannot start or end with a hyphen";
constexpr const char* kInvalid = "DNS syntax: label contains invalid characters";

struct Case {
  std::string name;
  const char* message;  // nullptr: valid
};

void PrintTo(const Case& c, std::ostream* out) { *out << testing::PrintToString(c.name); }

// A name of exactly `length` bytes made of 63-byte labels and a last shorter one.
std::string name_of_length(std::size_t length) {
  std::string name;
  while (name.size() + 64 < length) name += std::string(63, 'a') + ".";
  name += std::string(length - name.size(), 'b');
  return name;
}

class ValidateAsciiDomain : public testing::TestWithParam<Case> {};

TEST_P(ValidateAsciiDomain, GivesTheFirstBrokenRule) {
  const Case& c = GetParam();
  const auto result = native::validate_ascii_domain(c.name);
  if (c.message == nullptr) {
    EXPECT_FALSE(result.has_value()) << *result;
  } else {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateAsciiDomain,
    testing::Values(
        Case{"", kEmptyDomain},
        Case{"example.com", nullptr},
        Case{"localhost", nullptr},
        Case{"123.456", nullptr},
        Case{"a-b--c.xn--p1ai", nullptr},
        Case{"ab--cd.com", nullptr},
        Case{name_of_length(253), nullptr},
        Case{name_of_length(254), kTooLong},
        // Length of the whole name is tested before any label.
        Case{".." + name_of_length(252), kTooLong},
        Case{"_" + name_of_length(253), kTooLong},
        Case{"a..b", kEmptyLabel},
        Case{".a", kEmptyLabel},
        Case{"a.", kEmptyLabel},
        Case{".", kEmptyLabel},
        Case{std::string(63, 'a') + ".com", nullptr},
        Case{std::string(64, 'a') + ".com", kLongLabel},
        Case{"-a.com", kHyphen},
        Case{"a-.com", kHyphen},
        Case{"-.com", kHyphen},
        Case{"a.com-", kHyphen},
        Case{"Example.com", kInvalid},
        Case{"a_b.com", kInvalid},
        Case{"a b.com", kInvalid},
        Case{"caf\xC3\xA9.com", kInvalid},
        Case{std::string("a\0b.com", 7), kInvalid},
        Case{"a\x7F.com", kInvalid},
        // The leftmost bad label decides.
        Case{"a_b..com", kInvalid},
        Case{"ok..a_b", kEmptyLabel},
        // Within a label: length, then hyphen, then characters.
        Case{"-" + std::string(63, 'a') + ".com", kLongLabel},
        Case{"-a_b.com", kHyphen}));

}  // namespace
