#include "checker.h"

namespace native {
namespace {

constexpr std::size_t kMaxNameLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

bool is_label_byte(unsigned char byte) noexcept {
  return byte == '-' || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
}

// The message of the first rule `label` breaks, or nullptr.
const char* label_fault(std::string_view label) noexcept {
  if (label.empty()) return "DNS syntax: empty label";
  if (label.size() > kMaxLabelLength) return "DNS syntax: label exceeds 63 characters";
  if (label.front() == '-' || label.back() == '-') {
    return "DNS syntax: label cannot start or end with a hyphen";
  }
  for (const char c : label) {
    if (!is_label_byte(static_cast<unsigned char>(c))) {
      return "DNS syntax: label contains invalid characters";
    }
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> validate_ascii_domain(std::string_view name) {
  if (name.empty()) return "DNS syntax: empty domain";
  if (name.size() > kMaxNameLength) return "DNS syntax: domain exceeds 253 characters";
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? name.size() : dot;
    if (const char* fault = label_fault(name.substr(start, end - start))) return fault;
    if (dot == std::string_view::npos) return std::nullopt;
    start = dot + 1;
  }
}

}  // namespace native
