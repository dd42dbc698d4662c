// Constant data written by tools/gen_rules.py into generated_tables.cpp.
#pragma once

#include <cstdint>

#include "generated_size.h"
#include "types.h"

namespace native::generated {

// The records in perfect-hash slot order.
extern constinit const TldRule kRules[kTldRuleCount];
extern constinit const std::uint32_t kRuleDisplacements[kRuleBucketCount];

// One node per suffix (in ASCII form) that is a rule of the Public Suffix List
// or a shorter suffix of one; a node names its label and the node of the
// suffix to its right.
struct SuffixNode {
  std::uint32_t label_offset;  // into kSuffixLabels
  std::uint32_t parent;        // slot of the suffix right of the label, or kNoParent
  std::uint8_t label_length;
  std::uint8_t flags;          // SuffixFlag bits
};
inline constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;

enum SuffixFlag : std::uint8_t {
  kRule = 1,       // the suffix itself is a rule
  kWildcard = 2,   // "*." followed by the suffix is a rule
  kException = 4,  // "!" followed by the suffix is a rule
};

extern constinit const char kSuffixLabels[];
extern constinit const SuffixNode kSuffixNodes[kSuffixNodeCount];
extern constinit const std::uint32_t kSuffixDisplacements[kSuffixBucketCount];

}  // namespace native::generated
