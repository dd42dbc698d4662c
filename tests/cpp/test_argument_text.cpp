// Texts of the argument-binding errors, including shapes no method of the
// module has.
#include "python/argument_text.h"

#include <gtest/gtest.h>

#include <array>

namespace native::python {
namespace {

// Each of these arrays is a parameter-name list that the tests pass to ParameterDescription. The
// tests show that the fifth value is the lowest positional count and that the highest is the
// number of names: {kThree, 0, 1} reads "from 1 to 3".
constexpr std::string_view kOne[] = {"domain"};
constexpr std::string_view kThree[] = {"a", "b", "c"};
constexpr KeywordOnlyParameter kFlags[] = {{"strict", true}};

TEST(ArgumentText, CallableNames) {
  // An empty first field drops the class name and the dot, leaving only the method name.
  EXPECT_EQ(callable_name({"Registry", "check", kOne, 0, 1}), "Registry.check()");
  EXPECT_EQ(callable_name({"", "lookup", kOne, 0, 1}), "lookup()");
}

TEST(ArgumentText, NameLists) {
  std::array<std::string_view, 4> names{"a", "b", "c", "d"};
  EXPECT_EQ(quoted_name_list({names.data(), 1}), "'a'");
  // Two names are joined by "and" with no comma. Three or more get commas and a serial comma
  // before "and".
  EXPECT_EQ(quoted_name_list({names.data(), 2}), "'a' and 'b'");
  EXPECT_EQ(quoted_name_list({names.data(), 3}), "'a', 'b', and 'c'");
  EXPECT_EQ(quoted_name_list(names), "'a', 'b', 'c', and 'd'");
}

TEST(ArgumentText, TooManyPositional) {
  const ParameterDescription none{"Registry", "__new__", {}, 0, 0};
  EXPECT_EQ(too_many_positional_text(none, 1), "Registry.__new__() takes 0 positional arguments but 1 was given");
  // The verb follows the given count: "was" for 1, "were" for 2. The taken count stays "arguments"
  // even when it is 1, as in the next case.
  EXPECT_EQ(too_many_positional_text(none, 2), "Registry.__new__() takes 0 positional arguments but 2 were given");
  const ParameterDescription one{"Registry", "check", kOne, 0, 1};
  EXPECT_EQ(too_many_positional_text(one, 2), "Registry.check() takes 1 positional arguments but 2 were given");
  const ParameterDescription optional{"", "f", kThree, 0, 1};
  // A range is written only when the lowest and highest counts differ. With 0 and 0, or 1 and 1, a
  // single number is written.
  EXPECT_EQ(too_many_positional_text(optional, 4), "f() takes from 1 to 3 positional arguments but 4 were given");
}

TEST(ArgumentText, MissingAndRepeated) {
  const ParameterDescription f{"", "f", kThree, 1, 3, kFlags};
  EXPECT_EQ(missing_arguments_text(f, "positional", {kThree, 2}),
            "f() missing 2 required positional arguments: 'a' and 'b'");
  // A span over one keyword-only name is taken from the address of its name field. The singular
  // "argument" follows from the count of 1.
  EXPECT_EQ(missing_arguments_text(f, "keyword", {&kFlags[0].name, 1}),
            "f() missing 1 required keyword argument: 'strict'");
  EXPECT_EQ(multiple_values_text(f, "b"), "f() got multiple values for argument 'b'");
  EXPECT_EQ(positional_only_as_keyword_text(f, {kThree, 1}),
            "f() got some positional-only arguments passed as keyword arguments: 'a'");
}

}  // namespace
}  // namespace native::python
