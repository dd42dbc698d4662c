#include "public_suffix.h"

#include <bit>
#include <cstdint>

#include "rule_table_data.h"
#include "suffix_hash.h"
#include "suffix_matcher_data.h"

namespace native {
namespace {

using generated::kSuffixNodes;
using suffix_hash::kChunkBytes;
using suffix_hash::load_little_endian;

static_assert(generated::kSuffixBucketCount == std::uint32_t{1} << generated::kSuffixBucketBits,
              "one displacement per bucket");
static_assert(generated::kSuffixNodeCount < kNoParent, "every node's slot fits a parent, kNoParent apart");
static_assert(generated::kTldRuleCount <= kNoRule, "every rule slot fits a node, kNoRule apart");

// The low `count` bytes of a word set, for `count` up to eight.
constexpr std::uint64_t low_bytes(std::size_t count) noexcept {
  return count >= kChunkBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// The high bit of each byte of `word` that is a ".", exactly: no carry
// crosses a byte.
constexpr std::uint64_t dots(std::uint64_t word) noexcept {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t other = word ^ 0x2E2E2E2E2E2E2E2Eu;  // a zero byte where a "." was
  return ~(((other & kLow7) + kLow7) | other | kLow7);
}

constexpr std::size_t highest_byte(std::uint64_t found) noexcept {
  return static_cast<std::size_t>(63 - std::countl_zero(found)) / 8;
}

struct Label {
  std::size_t begin;
  std::uint64_t head;  // its first eight bytes as suffix_hash::mix_label takes them
};

// The labels of a name from the right, found eight bytes at a time. Every
// word read lies within the name: one ending where the search is, or the
// name's first word, zero-padded when the name is shorter.
class LabelReader {
 public:
  explicit LabelReader(std::string_view name) noexcept : name_(name), first_word_(first_word(name)) {}

  // The label that ends at byte `end`: after the last "." before it, or from 0.
  Label ending_at(std::size_t end) const noexcept {
    std::size_t word_end = end;
    for (; word_end >= kChunkBytes; word_end -= kChunkBytes) {
      const std::uint64_t word = load_little_endian(name_.data() + word_end - kChunkBytes);
      if (const std::uint64_t found = dots(word)) {
        const std::size_t dot = highest_byte(found);
        const std::size_t begin = word_end - kChunkBytes + dot + 1;
        // A label shorter than eight bytes is the part of this word above its dot.
        return {begin, word_end == end ? word >> 8 >> (8 * dot) : load_little_endian(name_.data() + begin)};
      }
    }
    // [word_end, end) holds no "."; [0, word_end) lies in the first word.
    const std::uint64_t found = dots(first_word_) & low_bytes(word_end);
    const std::size_t begin = found ? highest_byte(found) + 1 : 0;
    return {begin, end <= kChunkBytes ? (first_word_ >> (8 * begin)) & low_bytes(end - begin)
                                      : load_little_endian(name_.data() + begin)};
  }

 private:
  static std::uint64_t first_word(std::string_view name) noexcept {
    if (name.size() >= kChunkBytes) return load_little_endian(name.data());
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    return word;
  }

  std::string_view name_;
  std::uint64_t first_word_;
};

// The node of `label` + "." + the parent's suffix, or nullptr. `state` is the
// hash of that whole suffix.
const SuffixNode* find_node(std::uint64_t state, std::string_view label, std::uint64_t head,
                            std::uint32_t parent) noexcept {
  const SuffixNode& node = kSuffixNodes[suffix_hash::node_slot(
      state, generated::kSuffixDisplacements, generated::kSuffixBucketBits, generated::kSuffixNodeCount)];
  if (node.head != head || node.label_length != label.size() || node.parent != parent) return nullptr;
  if (label.size() > kChunkBytes &&
      !suffix_hash::same_bytes(generated::kSuffixLabelTails + node.tail_offset, label.data() + kChunkBytes,
                               label.size() - kChunkBytes)) {
    return nullptr;
  }
  return &node;
}

// The suffix is `length` bytes long; `rule` is the rule slot of its node.
PublicSuffix answer(std::size_t length, std::uint16_t rule) noexcept {
  return {length, rule == kNoRule ? nullptr : &generated::kRules[rule]};
}

}  // namespace

PublicSuffix match_public_suffix(std::string_view name) noexcept {
  // Walk the labels from the right while the suffix so far is a node; every
  // rule that can match lies on that path.
  const LabelReader labels(name);
  std::size_t best = 0;
  std::uint16_t best_rule = kNoRule;  // the rule slot of the best suffix's node
  std::uint64_t state = generated::kSuffixSeed;
  std::uint32_t parent = kNoParent;
  std::size_t end = name.size();  // one past the label taken next
  bool wildcard_pending = false;  // the last node's "*." rule takes this label
  while (true) {
    const auto [begin, head] = labels.ending_at(end);
    const std::string_view label = name.substr(begin, end - begin);
    if (label.empty()) break;
    const std::size_t length = name.size() - begin;
    // The last label is a suffix by default, and so is the label a wildcard
    // takes; its rule, if any, comes with its node below.
    if (parent == kNoParent || wildcard_pending) {
      best = length;
      best_rule = kNoRule;
    }
    state = suffix_hash::mix_label(state, label, head);

    const SuffixNode* node = find_node(state, label, head, parent);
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
    if (begin == 0) break;
    parent = static_cast<std::uint32_t>(node - kSuffixNodes);
    end = begin - 1;
  }
  return answer(best, best_rule);
}

}  // namespace native
