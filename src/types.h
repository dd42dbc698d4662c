// The rule record, its owned summary and the outcome of a check.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reason_list.h"

namespace native {

enum class Registrability : std::uint8_t { yes = 0, no = 1, restricted = 2 };
enum class ClosedReason : std::uint8_t { brand_tld = 0, infrastructure = 1, government = 2, retired = 3 };
enum class LengthBasis : std::uint8_t { ascii = 0, unicode = 1 };
enum class Charset : std::uint8_t { ascii = 0, idn = 1 };

constexpr std::string_view name(Registrability value) noexcept {
  switch (value) {
    case Registrability::yes: return "yes";
    case Registrability::no: return "no";
    case Registrability::restricted: return "restricted";
  }
  return {};
}

constexpr std::string_view name(ClosedReason value) noexcept {
  switch (value) {
    case ClosedReason::brand_tld: return "brand_tld";
    case ClosedReason::infrastructure: return "infrastructure";
    case ClosedReason::government: return "government";
    case ClosedReason::retired: return "retired";
  }
  return {};
}

constexpr std::string_view name(LengthBasis value) noexcept {
  switch (value) {
    case LengthBasis::ascii: return "ascii";
    case LengthBasis::unicode: return "unicode";
  }
  return {};
}

constexpr std::string_view name(Charset value) noexcept {
  switch (value) {
    case Charset::ascii: return "ascii";
    case Charset::idn: return "idn";
  }
  return {};
}

// A field name and the address of the public document that backs its value.
struct SourcePair {
  std::string_view field;
  std::string_view reference;
};

// The constant policy of one suffix. Lives only in the static table; every text
// and list points at constant data. An absent `reason` or `note` is nullopt,
// which is distinct from every value and from the empty text.
struct TldRule {
  std::string_view tld;
  Registrability registerable;
  std::optional<ClosedReason> reason;
  std::optional<std::string_view> note;
  std::span<const std::string_view> restrictions;
  std::uint8_t min_length;
  std::uint8_t max_length;
  LengthBasis length_basis;
  std::span<const std::string_view> banned;
  Charset charset;
  std::string_view idn_chars;
  std::span<const SourcePair> sources;
};

// Owned, display-ready copy of one rule, every enumeration replaced by its name.
struct TldRuleSummary {
  std::string tld;
  std::string registerable;
  std::optional<std::string> reason;
  std::optional<std::string> note;
  std::vector<std::string> restrictions;
  std::uint8_t min_length = 0;
  std::uint8_t max_length = 0;
  std::string length_basis;
  std::vector<std::string> banned;
  std::string charset;
  std::string idn_chars;
  std::vector<std::pair<std::string, std::string>> sources;

  static TldRuleSummary from(const TldRule& rule);
};

// Same numbers as Registrability for the three names they share.
enum class CheckStatus : std::uint8_t { yes = 0, no = 1, restricted = 2, unknown = 3 };

constexpr std::string_view name(CheckStatus value) noexcept {
  switch (value) {
    case CheckStatus::yes: return "yes";
    case CheckStatus::no: return "no";
    case CheckStatus::restricted: return "restricted";
    case CheckStatus::unknown: return "unknown";
  }
  return {};
}

struct CheckResult {
  CheckStatus status;
  ReasonList reasons;
};

}  // namespace native
