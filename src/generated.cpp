#include "generated.h"

#include "generated_tables.h"
#include "suffix_hash.h"

namespace native {

const TldRule* TldRuleTable::find(std::string_view key) const noexcept {
  const std::uint64_t hashed =
      suffix_hash::finish(suffix_hash::extend(generated::kRuleSeed, key));
  const TldRule& candidate =
      generated::kRules[suffix_hash::slot(hashed, generated::kRuleDisplacements,
                                          generated::kRuleBucketBits, kTldRuleCount)];
  const bool same = candidate.tld.size() == key.size() &&
                    suffix_hash::same_bytes(candidate.tld.data(), key.data(), key.size());
  return same ? &candidate : nullptr;
}

std::span<const TldRule> TldRuleTable::entries() const noexcept { return generated::kRules; }

}  // namespace native
