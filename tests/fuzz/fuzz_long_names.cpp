// libFuzzer target for long names: the input describes a name as a prefix,
// a unit repeated up to thousands of times and a suffix, so that short
// inputs reach many labels, every full stop in every place and long runs of
// combining marks. The check's conversion must be what one ICU conversion
// of the whole name gives, and the check must end in a result.
//
// Input: two bytes of repeat count (big-endian), then prefix, unit and
// suffix separated by NUL bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "registry.h"
#include "whole_name_reference.h"

namespace {

// One ICU call over a name of many labels costs time quadratic in its
// length; this keeps the reference fast enough to fuzz.
constexpr std::size_t kMaxName = 48 * 1024;

std::string expand(std::string_view input) {
  if (input.size() < 2) return std::string(input);
  const std::size_t count = static_cast<unsigned char>(input[0]) * 256u + static_cast<unsigned char>(input[1]);
  input.remove_prefix(2);
  const std::size_t first = input.find('\0');
  const std::string_view prefix = input.substr(0, first);
  std::string_view rest = first == std::string_view::npos ? std::string_view{} : input.substr(first + 1);
  const std::size_t second = rest.find('\0');
  const std::string_view unit = rest.substr(0, second);
  const std::string_view suffix = second == std::string_view::npos ? std::string_view{} : rest.substr(second + 1);
  std::string name(prefix);
  for (std::size_t i = 0; i < count && !unit.empty() && name.size() + unit.size() <= kMaxName; ++i) name += unit;
  name += suffix;
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = expand(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::expect_same_conversion(name);
  const native::CheckResult result = native::Registry().check(name);
  if (result.reasons.empty()) std::abort();
  return 0;
}
