// Texts of the argument-binding TypeErrors; no Python objects involved.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace native::python {

struct KeywordOnlyParameter {
  std::string_view name;
  bool required;
};

// What a callable accepts, for binding its arguments and naming it in errors.
struct ParameterDescription {
  std::string_view class_name;  // empty for a plain function
  std::string_view function_name;
  std::span<const std::string_view> positional;
  std::size_t positional_only = 0;
  std::size_t required_positional = 0;
  std::span<const KeywordOnlyParameter> keyword_only = {};

  std::size_t slot_count() const noexcept { return positional.size() + keyword_only.size(); }
};

// "Class.function()" or "function()".
std::string callable_name(const ParameterDescription& description);

// 'a' / 'a' and 'b' / 'a', 'b', and 'c'.
std::string quoted_name_list(std::span<const std::string_view> names);

std::string too_many_positional_text(const ParameterDescription& description, std::size_t given);
std::string multiple_values_text(const ParameterDescription& description, std::string_view parameter);
// `kind` is "positional" or "keyword".
std::string missing_arguments_text(const ParameterDescription& description, std::string_view kind,
                                   std::span<const std::string_view> names);
std::string positional_only_as_keyword_text(const ParameterDescription& description,
                                            std::span<const std::string_view> names);

}  // namespace native::python
