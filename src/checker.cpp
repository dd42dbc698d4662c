#include "checker.h"

#include <array>
#include <cstdint>

namespace native {
namespace {

constexpr std::size_t kMaxLabelLength = 63;

constexpr std::array<bool, 256> kLabelBytes = [] {
  std::array<bool, 256> table{};
  table['-'] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  return table;
}();

// The message of the first rule the label breaks, or nullptr; `bad_byte`
// tells whether it holds a byte outside a-z, 0-9 and "-".
const char* label_fault(std::string_view label, bool bad_byte) noexcept {
  if (label.empty()) return "DNS syntax: empty label";
  if (label.size() > kMaxLabelLength) return "DNS syntax: label exceeds 63 characters";
  if (label.front() == '-' || label.back() == '-') {
    return "DNS syntax: label cannot start or end with a hyphen";
  }
  if (bad_byte) return "DNS syntax: label contains invalid characters";
  return nullptr;
}

}  // namespace

std::optional<std::string> validate_ascii_domain(std::string_view name) {
  if (const auto fault = ascii_domain_fault(name)) return std::string(*fault);
  return std::nullopt;
}

std::optional<std::string_view> ascii_domain_fault(std::string_view name) noexcept {
  if (name.empty()) return "DNS syntax: empty domain";
  if (name.size() > kMaxDomainLength) return kDomainTooLong;
  // One pass over the bytes; each label is judged when its end is reached.
  std::size_t start = 0;
  bool bad_byte = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c != '.') {
      bad_byte |= !kLabelBytes[static_cast<std::uint8_t>(c)];
      continue;
    }
    if (const char* fault = label_fault(name.substr(start, i - start), bad_byte)) return fault;
    start = i + 1;
    bad_byte = false;
  }
  if (const char* fault = label_fault(name.substr(start), bad_byte)) return fault;
  return std::nullopt;
}

}  // namespace native
