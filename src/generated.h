// The static rule table: every suffix with a policy, as constant data. This
// interface is hand-written; the records behind it are tools/gen_rules.py's
// rule_table_data.*, which only the engine sees.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "types.h"

namespace native {

// Exact-text map from suffix to rule, backed by a perfect hash that the
// generator computes; nothing about it is built at run time.
class TldRuleTable {
 public:
  static std::size_t size() noexcept;
  // The rule whose key equals `key` byte for byte, or nullptr.
  const TldRule* find(std::string_view key) const noexcept;
  // Every stored entry once, in storage order.
  std::span<const TldRule> entries() const noexcept;
};

inline constexpr TldRuleTable TLD_RULES{};

}  // namespace native
