#include "public_suffix.h"

#include <bit>
#include <cstdint>

#include "rule_table_data.h"
#include "suffix_hash.h"
#include "suffix_matcher_data.h"

namespace native {
namespace {

using generated::kSuffixNodes;

static_assert(generated::kSuffixBucketCount == std::uint32_t{1} << generated::kSuffixBucketBits,
              "one displacement per bucket");
static_assert(generated::kTldRuleCount <= kNoRule, "every rule slot fits a node, kNoRule apart");

// The node of `label` + "." + the parent's suffix, or nullptr. `state` is the
// unfinished hash of that whole suffix.
const SuffixNode* find_node(std::uint64_t state, std::string_view label,
                            std::uint32_t parent) noexcept {
  const std::uint32_t index =
      suffix_hash::slot(suffix_hash::finish(state), generated::kSuffixDisplacements,
                        generated::kSuffixBucketBits, generated::kSuffixNodeCount);
  const SuffixNode& node = kSuffixNodes[index];
  if (node.parent != parent || node.label_length != label.size() ||
      !suffix_hash::same_bytes(generated::kSuffixLabels + node.label_offset, label.data(), label.size())) {
    return nullptr;
  }
  return &node;
}

// The last "." before byte `end`, or npos: eight bytes at a time, the last
// word of a name of eight bytes or more read whole with the bytes from `end`
// on masked out.
std::size_t last_dot_before(std::string_view name, std::size_t end) noexcept {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  const auto dots = [](std::uint64_t word) {
    const std::uint64_t other = word ^ 0x2E2E2E2E2E2E2E2Eu;  // a zero byte where a "." was
    // The high bit of each zero byte, exactly: no carry crosses a byte.
    return ~(((other & kLow7) + kLow7) | other | kLow7);
  };
  const auto highest_byte = [](std::uint64_t found) {
    return static_cast<std::size_t>(63 - std::countl_zero(found)) / 8;
  };
  for (; end >= 8; end -= 8) {
    if (const std::uint64_t found = dots(suffix_hash::load_little_endian(name.data() + end - 8))) {
      return end - 8 + highest_byte(found);
    }
  }
  if (end == 0) return std::string_view::npos;
  if (name.size() >= 8) {
    const std::uint64_t before_end = (std::uint64_t{1} << (8 * end)) - 1;
    const std::uint64_t found = dots(suffix_hash::load_little_endian(name.data())) & before_end;
    return found ? highest_byte(found) : std::string_view::npos;
  }
  while (end > 0) {
    if (name[--end] == '.') return end;
  }
  return std::string_view::npos;
}

// The suffix is `length` bytes long; `rule` is the rule slot of its node.
PublicSuffix answer(std::size_t length, std::uint16_t rule) noexcept {
  return {length, rule == kNoRule ? nullptr : &generated::kRules[rule]};
}

}  // namespace

PublicSuffix match_public_suffix(std::string_view name) noexcept {
  constexpr auto npos = std::string_view::npos;
  // Walk the labels from the right while the suffix so far is a node; every
  // rule that can match lies on that path.
  std::size_t best = 0;
  std::uint16_t best_rule = kNoRule;  // the rule slot of the best suffix's node
  std::uint64_t state = generated::kSuffixSeed;
  std::uint32_t parent = kNoParent;
  std::size_t end = name.size();  // one past the label taken next
  bool wildcard_pending = false;  // the last node's "*." rule takes this label
  while (true) {
    const std::size_t dot = last_dot_before(name, end);
    const std::size_t begin = dot == npos ? 0 : dot + 1;
    const std::string_view label = name.substr(begin, end - begin);
    if (label.empty()) break;
    const std::size_t length = name.size() - begin;
    // The last label is a suffix by default, and so is the label a wildcard
    // takes; its rule, if any, comes with its node below.
    if (parent == kNoParent || wildcard_pending) {
      best = length;
      best_rule = kNoRule;
    }
    // Each label to the left of the last is hashed with its following ".".
    state = suffix_hash::extend(state, name.substr(begin, label.size() + (parent != kNoParent)));

    const SuffixNode* node = find_node(state, label, parent);
    if (node == nullptr) break;
    // An exception prevails over every other rule; its suffix drops its
    // first label.
    if ((node->flags & kException) && parent != kNoParent) {
      return answer(name.size() - end - 1, kSuffixNodes[parent].rule);
    }
    if (best == length || (node->flags & kRule)) {
      best = length;
      best_rule = node->rule;
    }
    wildcard_pending = (node->flags & kWildcard) != 0;
    if (dot == npos) break;
    parent = static_cast<std::uint32_t>(node - kSuffixNodes);
    end = dot;
  }
  return answer(best, best_rule);
}

}  // namespace native
