// Lookup and walk of the rule table over the generator's perfect hash.
#include "generated.h"

#include "rule_table_data.h"
#include "suffix_hash.h"

namespace native {

// The slot of a key takes one displacement per bucket, and the bucket comes from kRuleBucketBits
// bits of the hash, so the count must be exactly that power of two.
static_assert(generated::kRuleBucketCount == std::uint32_t{1} << generated::kRuleBucketBits,
              "one displacement per bucket");

std::size_t TldRuleTable::size() noexcept { return generated::kTldRuleCount; }

const TldRule* TldRuleTable::find(std::string_view key) const noexcept {
  const std::uint64_t hashed =
      suffix_hash::finish(suffix_hash::extend(generated::kRuleSeed, key));
  // A key that is not stored still lands on some slot, so this record is only a candidate.
  const TldRule& candidate =
      generated::kRules[suffix_hash::slot(hashed, generated::kRuleDisplacements,
                                          generated::kRuleBucketBits, generated::kTldRuleCount)];
  const std::string_view tld = candidate.tld();
  // The length test comes first so that same_bytes never reads past the shorter text.
  const bool same = tld.size() == key.size() && suffix_hash::same_bytes(tld.data(), key.data(), key.size());
  return same ? &candidate : nullptr;
}

std::span<const TldRule> TldRuleTable::entries() const noexcept { return generated::kRules; }

}  // namespace native
