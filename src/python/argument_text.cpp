/*
 * Builds the TypeError texts of argument binding as plain std::string values, each beginning with
 * the name from callable_name and listing parameter names through quoted_name_list.
 */
#include "argument_text.h"

namespace native::python {

std::string callable_name(const ParameterDescription& description) {
  std::string name;
  if (!description.class_name.empty()) name.append(description.class_name).append(".");
  return name.append(description.function_name).append("()");
}

std::string quoted_name_list(std::span<const std::string_view> names) {
  std::string list;
  // Two names get " and " alone; three or more get a comma before every later name, so {a, b, c}
  // gives 'a', 'b', and 'c'.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      if (names.size() > 2) list += ',';
      list += i + 1 == names.size() ? " and " : " ";
    }
    list.append("'").append(names[i]).append("'");
  }
  return list;
}

std::string too_many_positional_text(const ParameterDescription& description, std::size_t given) {
  const std::size_t most = description.positional.size();
  std::string text = callable_name(description) + " takes ";
  // With required_positional 1, three positional parameters and 4 given, this reads "f() takes
  // from 1 to 3 positional arguments but 4 were given"; equal bounds drop the "from ... to" part.
  if (description.required_positional < most) {
    text.append("from ").append(std::to_string(description.required_positional)).append(" to ");
  }
  return text.append(std::to_string(most))
      .append(" positional arguments but ")
      .append(std::to_string(given))
      .append(given == 1 ? " was given" : " were given");
}

std::string multiple_values_text(const ParameterDescription& description, std::string_view parameter) {
  return callable_name(description).append(" got multiple values for argument '").append(parameter).append("'");
}

std::string missing_arguments_text(const ParameterDescription& description, std::string_view kind,
                                   std::span<const std::string_view> names) {
  // For kind "positional" and names {a, b}: "f() missing 2 required positional arguments: 'a' and
  // 'b'".
  return callable_name(description)
      .append(" missing ")
      .append(std::to_string(names.size()))
      .append(" required ")
      .append(kind)
      .append(names.size() == 1 ? " argument: " : " arguments: ")
      .append(quoted_name_list(names));
}

std::string positional_only_as_keyword_text(const ParameterDescription& description,
                                            std::span<const std::string_view> names) {
  return callable_name(description)
      .append(" got some positional-only arguments passed as keyword arguments: ")
      .append(quoted_name_list(names));
}

}  // namespace native::python
