// The check engine: a domain check and the lookup of a typed suffix.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "generated.h"
#include "types.h"

namespace native {

// A small table scanned in order, for giving a check rules of its own.
class RuleList {
 public:
  constexpr explicit RuleList(std::span<const TldRule> rules) noexcept : rules_(rules) {}
  const TldRule* find(std::string_view key) const noexcept;

 private:
  std::span<const TldRule> rules_;
};

// The whole pipeline against a rule source with `find(text) -> const TldRule*`.
// Instantiated for TldRuleTable and RuleList.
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
bool is_banned_label(std::span<const std::string_view> banned, std::string_view label) noexcept;
std::string closed_reason(const TldRule& rule);
std::string restricted_reason(const TldRule& rule);

extern template CheckResult check_domain<TldRuleTable>(std::string_view, const TldRuleTable&);
extern template CheckResult check_domain<RuleList>(std::string_view, const RuleList&);

}  // namespace native
