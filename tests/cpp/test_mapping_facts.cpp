// The facts of ICU's data that the conversion's shortcuts rest on, each
// shown for every code point against ICU itself, through the code's own
// predicates where it has them.
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "long_label.h"
#include "mapping_facts.h"
#include "under_valgrind.h"
#include "utf8.h"

namespace {

const icu::Normalizer2& composing_mapping() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getInstance(nullptr, "uts46", UNORM2_COMPOSE, status);
}

const icu::Normalizer2& decomposing_mapping() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getInstance(nullptr, "uts46", UNORM2_DECOMPOSE, status);
}

// Every code point but the surrogates, which UTF-8 cannot hold.
template <typename Test>
void for_every_code_point(const Test& test) {
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (c < 0xD800 || c > 0xDFFF) test(c);
  }
}

std::string utf8(UChar32 c) { return std::string(native::Utf8Encoded(static_cast<char32_t>(c)).view()); }

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  return text.toUTF8String(out);
}

icu::UnicodeString full_mapping(UChar32 c) {
  icu::UnicodeString mapping;
  if (!composing_mapping().getDecomposition(c, mapping)) mapping.setTo(c);
  return mapping;
}

template <typename Predicate>
bool any_code_point(const icu::UnicodeString& text, const Predicate& predicate) {
  for (std::int32_t i = 0; i < text.length(); i += U16_LENGTH(text.char32At(i))) {
    if (predicate(text.char32At(i))) return true;
  }
  return false;
}

bool right_to_left(UChar32 c) {
  const UCharDirection direction = u_charDirection(c);
  return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER;
}

// Whether `text`'s mapped text is what ICU's mapping decomposes it into, is
// its own decomposition (each full mapping is made of code points that are
// their own), and composes as the text itself does.
bool maps_as_icu_decomposes(const std::string& text) {
  std::string mapped;
  if (!native::map_long_label(text, mapped)) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString typed = icu::UnicodeString::fromUTF8(text);
  const icu::UnicodeString decomposed = decomposing_mapping().normalize(typed, status);
  return mapped == utf8(decomposed) && decomposing_mapping().normalize(decomposed, status) == decomposed &&
         composing_mapping().normalize(decomposed, status) == composing_mapping().normalize(typed, status) &&
         U_SUCCESS(status);
}

// Each code point in the places that decide its reordering: repeated, after
// a letter, among marks of classes 230 and 220 (out of order) and before one
// of class 1. Tried in blocks, whose mapped texts stay within the bound of
// the pre-check even for the longest mapping, and one by one where a block
// is wrong.
TEST(MappingFacts, LongLabelsMapToWhatIcuDecomposesThemInto) {
  // A fact of ICU's data, which valgrind has nothing to add to; at its
  // hundredfold cost it would hold up its shard for a minute.
  if (RUNNING_ON_VALGRIND) GTEST_SKIP() << "runs in the plain and sanitized runs";
  const auto in_places = [](UChar32 c) {
    const std::string typed = utf8(c);
    return "a" + typed + typed + "\u0301\u0316" + typed + "\u0334";
  };
  constexpr int kBlock = 48;
  std::vector<UChar32> block;
  std::vector<UChar32> wrong;
  const auto try_block = [&] {
    std::string text;
    for (const UChar32 c : block) text += in_places(c);
    if (!maps_as_icu_decomposes(text)) {
      const std::size_t before = wrong.size();
      for (const UChar32 c : block) {
        if (!maps_as_icu_decomposes(in_places(c))) wrong.push_back(c);
      }
      if (wrong.size() == before) wrong.push_back(block.front());  // only together
    }
    block.clear();
  };
  for_every_code_point([&](UChar32 c) {
    block.push_back(c);
    if (block.size() == kBlock) try_block();
  });
  try_block();
  EXPECT_EQ(wrong, std::vector<UChar32>{});
}

// The bound of the code-point pre-check, and why a non-ASCII mapped and
// decomposed text stays non-ASCII when it composes.
TEST(MappingFacts, EveryCodePointTheMappingKeepsStandsForAtMostThree) {
  std::vector<UChar32> longer;
  std::vector<UChar32> ascii_decomposing;
  std::size_t longest = 0;
  for_every_code_point([&](UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    if (composing_mapping().normalize(icu::UnicodeString(c), status) != icu::UnicodeString(c)) return;
    const auto length = static_cast<std::size_t>(full_mapping(c).countChar32());
    longest = std::max(longest, length);
    if (length > native::kLongestKeptMapping) longer.push_back(c);
    if (c < 0x80 && full_mapping(c) != icu::UnicodeString(c)) ascii_decomposing.push_back(c);
  });
  EXPECT_EQ(longer, std::vector<UChar32>{});
  EXPECT_EQ(ascii_decomposing, std::vector<UChar32>{});
  EXPECT_EQ(longest, native::kLongestKeptMapping) << "the bound could be tighter";
}

// Runs are cut at full stops as typed; the cut must be where the mapping
// makes one, and nowhere else.
TEST(MappingFacts, FullStopsAreTheFourTheRunsAreCutAt) {
  std::vector<UChar32> wrong;
  for_every_code_point([&](UChar32 c) {
    const std::string typed = utf8(c);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString mapped = composing_mapping().normalize(icu::UnicodeString(c), status);
    const std::size_t length = native::full_stop_length(typed, 0);
    const bool stop = mapped == icu::UnicodeString(u'.');
    if ((length != 0) != (mapped.indexOf(u'.') >= 0) || (length != 0 && (!stop || length != typed.size()))) {
      wrong.push_back(c);
    }
  });
  EXPECT_EQ(wrong, std::vector<UChar32>{});
}

// A text whose bytes rule out a right-to-left character maps to none, and
// to no "-" (without which no "xn--" label decodes to one): no code point of
// such a text has a full mapping that holds either, and composition makes
// no right-to-left character of code points that are none.
TEST(MappingFacts, NoRightToLeftCharacterWhereTheBytesRuleItOut) {
  std::vector<UChar32> ruled_out_wrongly;
  std::vector<UChar32> composed_anew;
  for_every_code_point([&](UChar32 c) {
    const icu::UnicodeString mapping = full_mapping(c);
    if (!native::may_be_right_to_left(utf8(c)) &&
        any_code_point(mapping, [](UChar32 m) { return right_to_left(m) || m == u'-'; })) {
      ruled_out_wrongly.push_back(c);
    }
    UErrorCode status = U_ZERO_ERROR;
    const bool kept = composing_mapping().normalize(icu::UnicodeString(c), status) == icu::UnicodeString(c);
    if (kept && right_to_left(c) && !any_code_point(mapping, right_to_left)) composed_anew.push_back(c);
  });
  EXPECT_EQ(ruled_out_wrongly, std::vector<UChar32>{});
  EXPECT_EQ(composed_anew, std::vector<UChar32>{});
}

}  // namespace
