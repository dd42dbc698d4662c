// The static rule table: every suffix with a policy, as constant data.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "generated_size.h"  // written by tools/gen_rules.py: kTldRuleCount
#include "types.h"

namespace native {

// Exact-text map from suffix to rule, backed by a perfect hash that the
// generator computes; nothing about it is built at run time.
class TldRuleTable {
 public:
  static constexpr std::size_t size() noexcept { return kTldRuleCount; }
  // The rule whose key equals `key` byte for byte, or nullptr.
  const TldRule* find(std::string_view key) const noexcept;
  // Every stored entry once, in storage order.
  std::span<const TldRule> entries() const noexcept;
};

inline constexpr TldRuleTable TLD_RULES{};

}  // namespace native
