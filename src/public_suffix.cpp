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

static_assert(generated::kSuffixBucketCount == std::uint32_t{1} << generated::kSuffixBucketBits,
              "one displacement per bucket");
static_assert(sizeof(SuffixNode) == 16, "a node stays a quarter of a cache line");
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

// The bit of the last "." that `dots` found.
constexpr int highest_bit(std::uint64_t found) noexcept { return 63 ^ std::countl_zero(found); }

struct Label {
  std::size_t begin;
  std::uint64_t head;  // its first eight bytes as suffix_hash::mix_label takes them
};

// The labels of a name from the right, found eight bytes at a time: the
// dots of one word serve every label that ends in it. Every word read lies
// within the name: the name's last word first, then each word before it,
// the first overlapping the one after it, or for a name shorter than a word
// its bytes zero-padded.
class LabelCursor {
 public:
  explicit LabelCursor(std::string_view name) noexcept
      : name_(name),
        at_(name.size() >= kChunkBytes ? name.size() - kChunkBytes : 0),
        word_(name.size() >= kChunkBytes ? load_little_endian(name.data() + at_) : padded(name)),
        dots_(dots(word_)) {}

  // The label that ends at byte `end`: the name's size at first, then the
  // "." before the label returned last.
  Label ending_at(std::size_t end) noexcept {
    while (dots_ == 0) {
      if (at_ == 0) return {0, word_ & low_bytes(end)};
      const std::size_t previous = at_ >= kChunkBytes ? at_ - kChunkBytes : 0;
      word_ = load_little_endian(name_.data() + previous);
      dots_ = dots(word_) & low_bytes(at_ - previous);
      at_ = previous;
    }
    const int dot = highest_bit(dots_);
    dots_ ^= std::uint64_t{1} << dot;
    const std::size_t begin = at_ + static_cast<std::size_t>(dot / 8) + 1;
    // A label that ends in this word is its part above the dot; a longer one
    // ends in a word read before, so the word at its start lies in the name.
    const std::uint64_t head = end - at_ <= kChunkBytes
                                   ? (word_ & low_bytes(end - at_)) >> 1 >> dot
                                   : load_little_endian(name_.data() + begin) & low_bytes(end - begin);
    return {begin, head};
  }

 private:
  static std::uint64_t padded(std::string_view name) noexcept {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    return word;
  }

  std::string_view name_;
  std::size_t at_;      // where word_ starts in the name
  std::uint64_t word_;
  std::uint64_t dots_;  // the dots of word_ not yet taken, all before the label returned last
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
  LabelCursor labels(name);
  std::size_t end = name.size();  // one past the label
  Label label = labels.ending_at(end);
  if (label.begin == end) return answer(0, kNoRule);
  // The last label is a suffix by default, and so is the label a wildcard
  // takes; its rule, if any, comes with its node.
  std::size_t best = name.size() - label.begin;
  std::uint16_t best_rule = kNoRule;  // the rule slot of the best suffix's node
  std::uint64_t state = generated::kSuffixSeed;
  std::uint32_t parent = kNoParent;
  while (true) {
    const std::string_view text(name.data() + label.begin, end - label.begin);
    state = suffix_hash::mix_label(state, text, label.head);
    const SuffixNode* node = find_node(state, text, label.head, parent);
    if (node == nullptr) break;
    // An exception prevails over every other rule; its suffix drops its
    // first label.
    if ((node->flags & kException) && parent != kNoParent) {
      return answer(name.size() - end - 1, kSuffixNodes[parent].rule);
    }
    const std::size_t length = name.size() - label.begin;
    if (best == length || (node->flags & kRule)) {
      best = length;
      best_rule = node->rule;
    }
    if (label.begin == 0) break;
    end = label.begin - 1;
    label = labels.ending_at(end);
    if (label.begin == end) break;
    if (node->flags & kWildcard) {
      best = name.size() - label.begin;
      best_rule = kNoRule;
    }
    parent = static_cast<std::uint32_t>(node - kSuffixNodes);
  }
  return answer(best, best_rule);
}

}  // namespace native
