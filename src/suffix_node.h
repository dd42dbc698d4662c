// The record of the suffix matcher's generated table (suffix_matcher_data.*).
#pragma once

#include <cstdint>

namespace native {

// One node per suffix (in ASCII form) that is a rule of the Public Suffix
// List, a shorter suffix of one, or a key of the rule table; a node names its
// label and the node of the suffix to its right. Sixteen bytes: a probe
// compares a label of up to eight bytes in one word.
struct SuffixNode {
  std::uint64_t head;          // the label's first eight bytes, little-endian, zero-padded
  std::uint16_t parent;        // slot of the suffix right of the label, or kNoParent
  std::uint16_t rule;          // slot in the rule table of the key equal to the suffix, or kNoRule
  std::uint16_t tail_offset;   // into kSuffixLabelTails: the label's bytes after its first eight
  std::uint8_t label_length;
  std::uint8_t flags;          // SuffixFlag bits
};
inline constexpr std::uint16_t kNoParent = 0xFFFFu;
inline constexpr std::uint16_t kNoRule = 0xFFFFu;

enum SuffixFlag : std::uint8_t {
  kRule = 1,       // the suffix itself is a rule
  kWildcard = 2,   // "*." followed by the suffix is a rule
  kException = 4,  // "!" followed by the suffix is a rule
};

}  // namespace native
