// The check engine: a domain check and the lookup of a typed suffix.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ascii.h"
#include "generated.h"
#include "types.h"

namespace native {

// A small table scanned in order, for giving a check rules of its own.
class RuleList {
 public:
  constexpr explicit RuleList(std::span<const CustomRule> rules) noexcept : rules_(rules) {}
  const CustomRule* find(std::string_view key) const noexcept;

 private:
  std::span<const CustomRule> rules_;
};

// The whole pipeline against the built-in table or a RuleList.
template <class Rules>
CheckResult check_domain(std::string_view domain, const Rules& rules);

class Registry {
 public:
  CheckResult check(std::string_view domain) const { return check_domain(domain, TLD_RULES); }
  const TldRule* tld_info(std::string_view tld) const noexcept;
};

std::string_view registrable_label(std::string_view domain, std::string_view suffix) noexcept;
bool idn_characters_allowed(std::string_view label, std::string_view allowed) noexcept;
std::optional<char32_t> first_disallowed_idn_char(std::string_view label,
                                                  std::string_view allowed) noexcept;
// `banned` is any list of texts: a rule's banned(), a span, an array.
template <class Texts = std::span<const std::string_view>>
bool is_banned_label(const Texts& banned, std::string_view label) noexcept {
  for (const std::string_view entry : banned) {
    if (entry.size() == label.size() &&
        std::equal(entry.begin(), entry.end(), label.begin(),
                   [](char a, char b) { return ascii_lower(a) == ascii_lower(b); })) {
      return true;
    }
  }
  return false;
}

// For a TldRule or a CustomRule.
template <class Rule>
std::string closed_reason(const Rule& rule);
template <class Rule>
std::string restricted_reason(const Rule& rule);

extern template std::string closed_reason(const TldRule&);
extern template std::string closed_reason(const CustomRule&);
extern template std::string restricted_reason(const TldRule&);
extern template std::string restricted_reason(const CustomRule&);
extern template CheckResult check_domain<TldRuleTable>(std::string_view, const TldRuleTable&);
extern template CheckResult check_domain<RuleList>(std::string_view, const RuleList&);

}  // namespace native
