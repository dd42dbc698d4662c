#include <gtest/gtest.h>

#include <unicode/normalizer2.h>
#include <unicode/uidna.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../fuzz/whole_name_reference.h"
#include "ace_label.h"
#include "idna.h"
#include "punycode.h"

namespace {

using native::AceLabelVerdict;

// RFC 3492 encoding, written plainly (time quadratic in the label).
std::string punycode_digits(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) out += static_cast<char>(c);
  }
  const std::uint64_t basic = out.size();
  if (basic > 0) out += '-';
  const auto digit = [](std::uint64_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + d - 26); };
  const auto adapt = [](std::uint64_t delta, std::uint64_t points, bool first) {
    delta = first ? delta / 700 : delta / 2;
    delta += delta / points;
    std::uint64_t k = 0;
    for (; delta > 455; k += 36) delta /= 35;
    return k + 36 * delta / (delta + 38);
  };
  std::uint64_t n = 0x80, delta = 0, bias = 72, handled = basic;
  while (handled < text.size()) {
    std::uint64_t next = 0x110000;
    for (const char32_t c : text) {
      if (c >= n) next = std::min<std::uint64_t>(next, c);
    }
    delta += (next - n) * (handled + 1);
    n = next;
    for (const char32_t c : text) {
      if (c < n) ++delta;
      if (c != n) continue;
      std::uint64_t q = delta;
      for (std::uint64_t k = 36;; k += 36) {
        const std::uint64_t t = k <= bias ? 1 : k >= bias + 26 ? 26 : k - bias;
        if (q < t) break;
        out += digit(t + (q - t) % (36 - t));
        q = (q - t) / (36 - t);
      }
      out += digit(q);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

std::string ace_of(const std::u32string& text) { return std::string("xn--").append(punycode_digits(text)); }

const icu::Normalizer2& uts46() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getInstance(nullptr, "uts46", UNORM2_COMPOSE, status);
}

// The code points, surrogates aside, for which `broken` holds.
template <class Predicate>
std::vector<UChar32> code_points_where(Predicate broken) {
  std::vector<UChar32> found;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if ((c < 0xD800 || c > 0xDFFF) && broken(c)) found.push_back(c);
  }
  return found;
}

icu::UnicodeString utf16(const std::u32string& text) {
  return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()),
                                       static_cast<int32_t>(text.size()));
}

std::u32string decoded(std::string_view digits) {
  native::DecodedLabel label;
  if (!native::decode_punycode(digits, label, [](char32_t) { return true; })) return U"<fails>";
  std::u32string text;
  for (std::size_t at = 0; at < label.size(); ++at) text += label[at];
  return text;
}

// The errors that count of one ICU call over `name`, all of them when the
// call itself fails.
using Convert = decltype(&uidna_nameToASCII);
std::uint32_t errors_of(Convert convert, const icu::UnicodeString& name) {
  std::vector<UChar> out(static_cast<std::size_t>(name.length()) * 4 + 64);
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  convert(fuzz::reference_processor(), name.getBuffer(), name.length(), out.data(), static_cast<int32_t>(out.size()),
          &info, &status);
  return U_FAILURE(status) ? ~std::uint32_t{0} : info.errors & ~fuzz::kIgnoredErrors;
}

// ICU's verdict on `label`, read from three names: alone, before a label
// that breaks the Bidi rule, and after a right-to-left one.
AceLabelVerdict verdict_of(Convert convert, const icu::UnicodeString& label) {
  if ((errors_of(convert, label) & ~static_cast<std::uint32_t>(UIDNA_ERROR_BIDI)) != 0) return {};
  return {true, errors_of(convert, label + u".1a") != 0, errors_of(convert, u"\u05D0." + label) == 0};
}

// ICU's verdict on a label of any length that decodes to `text`: ICU's
// tests of a decoded label, then ToUnicode, which encodes nothing and so
// has no limit, over the text as typed.
AceLabelVerdict verdict_without_limits(const std::u32string& text) {
  icu::UnicodeString label = utf16(text);
  UErrorCode status = U_ZERO_ERROR;
  if (!fuzz::has_non_ascii(label) || !uts46().isNormalized(label, status)) return {};
  // Validated as typed, it must not be decoded once more; "+" is of the
  // same Bidi class as "-".
  if (label.startsWith(u"xn--")) label.setCharAt(3, u'+');
  return verdict_of(uidna_nameToUnicode, label);
}

// Characters that reach every test (no full stop, which ends a typed label): ASCII, marks of several classes and
// joining types, a virama, joiners, both directions and both kinds of
// digits, Hangul jamo that compose, characters the mapping changes or
// removes, U+FFFD, astral letters and marks.
const char32_t kPool[] = {
    'a',    'b',    'x',     'n',     '-',     '0',     'A',     0x00E9,  0x0301,  0x0316,
    0x0327, 0x0345, 0x0915,  0x094D,  0x200C,  0x200D,  0x0628,  0x0627,  0x064B,  0x05D0,  0x05B0,
    0x0660, 0x06F0, 0x00DF,  0x03C2,  0x1100,  0x1161,  0x11A8,  0xAC00,  0x0340,  0x00AD,  0xFFFD,
    0xFF41, 0x0080, 0x0F73,  0x0F71,  0x3099,  0x304B,  0x1F600, 0x20000, 0x1D165, 0x1D16D, 0x2F800};

TEST(Punycode, DecodesAsIcuDoes) {
  const struct {
    std::string_view digits;
    std::u32string text;
  } cases[] = {
      {"bcher-kva", U"b\u00FCcher"},
      {"BCHER-KVA", U"b\u00FCcher"},  // as the mapping leaves it
      {"wgv71a119e", U"\u65E5\u672C\u8A9E"},
      {"abc-", U"abc"},
      {"", U""},
      {"tda", U"\u00FC"},
      {"999999999999", U"<fails>"},  // overflows
      {"a\xC3\xA9-kva", U"<fails>"},  // basic part not ASCII
      {"bcher-kv", U"<fails>"},       // cut short
      {"bcher-kv_", U"<fails>"},
      {"-tda", U"<fails>"},  // a delimiter first is read as a digit
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(c.digits), c.text) << c.digits;
  native::DecodedLabel label;
  EXPECT_FALSE(native::decode_punycode("tda", label, [](char32_t c) { return c != 0xFC; })) << "refused by its caller";
  EXPECT_EQ(decoded(punycode_digits(U"a\xD800")), U"<fails>") << "a surrogate";
  EXPECT_EQ(decoded(punycode_digits(U"\x110000")), U"<fails>") << "beyond U+10FFFF";
}

// Random texts of up to a few thousand code points, so that the decoder's
// blocks of insertions and of free slots both come in several.
TEST(Punycode, DecodesWhatIsEncoded) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    const std::size_t length = random() % (round < 30 ? 40 : 3000) + 1;
    std::u32string text;
    for (std::size_t k = 0; k < length; ++k) {
      char32_t c = kPool[random() % std::size(kPool)];
      if (c == 'A') c = 0x10000 + random() % 0xF0000;  // any astral code point
      if (c == 0xFFFD) c = 0x80 + random() % 0xD780;   // any below the surrogates
      text += c;
    }
    EXPECT_EQ(decoded(punycode_digits(text)), text) << round;
  }
}

// Labels short enough for ICU to decode, judged by ICU itself.
TEST(AceLabel, JudgedAsIcuJudgesShortLabels) {
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::u32string text = round % 10 == 0 ? U"xn--" : U"";
    for (std::size_t k = random() % 8 + 1; k > 0; --k) text += kPool[random() % std::size(kPool)];
    const std::string ace = ace_of(text);
    ASSERT_LE(ace.size(), native::kIcuDecodeLimit);
    EXPECT_EQ(native::judge_long_ace_label(ace), verdict_of(uidna_nameToASCII, icu::UnicodeString(ace.c_str())))
        << ace;
  }
}

// Labels of thousands of code points, with runs that give the normaliser no
// boundary across the pieces it is given at a time.
TEST(AceLabel, JudgedAsIcuWouldJudgeLongLabels) {
  std::mt19937 random(13);
  int valid = 0;
  for (int round = 0; round < 300; ++round) {
    // A few characters each round, so that many labels pass.
    char32_t chosen[4];
    for (char32_t& c : chosen) {
      c = kPool[random() % std::size(kPool)];
      if (c == 'A') c = 'a';  // the mapping of the "xn--" label would change it
    }
    std::u32string text;
    while (text.size() < 1500) text.append(random() % 3 == 0 ? random() % 1200 + 1 : 1, chosen[random() % 4]);
    SCOPED_TRACE(round);
    const AceLabelVerdict verdict = verdict_without_limits(text);
    EXPECT_EQ(native::judge_long_ace_label(ace_of(text)), verdict);
    valid += verdict.valid;
  }
  EXPECT_GT(valid, 30) << "too few labels that pass to tell much";
}

// Labels of groups drawn from a few starters (some that compose with marks
// or with each other) and marks of several classes, mostly in canonical
// order, with long runs of one mark or of one starter across the places
// where the stand-in is cut and where it drops marks.
TEST(AceLabel, MarksAndComposingStartersJudgedAsIcuJudgesTheWhole) {
  const char32_t starters[] = {'a',    'e',    'u',    0x00E9, 0x01D6, 0x1EB9, 0x1100, 0x1161, 0x11A8,
                               0xAC00, 0x0CC6, 0x0CC2, 0x0CD5, 0x0CCA, 0x0DD9, 0x0DCF, 0x0DCA, 0x09C7,
                               0x09BE, 0x0B47, 0x0B3E, 0x0B57};
  const char32_t marks[] = {0x0301, 0x0300, 0x0308, 0x0304, 0x0316, 0x0323, 0x0327, 0x0345,
                            0x093C, 0x05B0, 0x0DCA, 0x1D165, 0x1D16D, 0x3099, 0x0F72};
  std::mt19937 random(17);
  int valid = 0;
  for (int round = 0; round < 400; ++round) {
    char32_t chosen_starters[3], chosen_marks[4];
    for (char32_t& c : chosen_starters) c = starters[random() % std::size(starters)];
    for (char32_t& c : chosen_marks) c = marks[random() % std::size(marks)];
    std::u32string text;
    while (text.size() < 2500) {
      const std::size_t run = random() % 4 == 0 ? random() % 1500 + 1 : 1;
      text.append(run, chosen_starters[random() % 3]);
      std::u32string group;
      for (std::size_t k = random() % 4; k > 0; --k) {
        group.append(random() % 5 == 0 ? random() % 1500 + 1 : random() % 5 + 1, chosen_marks[random() % 4]);
      }
      if (random() % 8 != 0) {
        const auto class_of = [](char32_t c) { return uts46().getCombiningClass(static_cast<UChar32>(c)); };
        std::stable_sort(group.begin(), group.end(), [&](char32_t x, char32_t y) { return class_of(x) < class_of(y); });
      }
      text += group;
    }
    SCOPED_TRACE(round);
    const AceLabelVerdict verdict = verdict_without_limits(text);
    EXPECT_EQ(native::judge_long_ace_label(ace_of(text)), verdict);
    valid += verdict.valid;
  }
  EXPECT_GT(valid, 40) << "too few labels that pass to tell much";
}

// `piece` `times` over after `text`.
std::u32string repeat(std::u32string_view piece, std::size_t times, std::u32string text = U"") {
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(AceLabel, BoundaryCases) {
  const std::u32string letters = repeat(U"\u00FC", 3000);
  const struct {
    const char* what;
    std::u32string text;
    AceLabelVerdict verdict;
  } cases[] = {
      {"letters", letters, {true, false, true}},
      {"a leading mark", U"\u0301" + letters, {}},
      {"a letter and its marks", repeat(U"\u0301", 3000, U"\u00E9"), {true, false, true}},
      {"marks that compose with the letter", repeat(U"\u0301", 3000, U"e"), {}},
      {"marks out of order", repeat(U"\u0301\u0316", 1500, U"a"), {}},
      {"U+FFFD", letters + U"\uFFFD", {}},
      {"a character the mapping removes", letters + U"\u00AD", {}},
      {"a capital", U"\u00DC" + letters, {}},
      {"decoded form beginning with xn--", U"xn--" + letters, {true, false, true}},
      {"right-to-left", repeat(U"\u05D0", 3000), {true, true, true}},
      {"right-to-left with both kinds of digits", repeat(U"\u05D0", 3000) + U"1\u0660", {true, true, false}},
      {"a digit first", U"1" + letters, {true, false, false}},
      {"astral letters", repeat(U"\U00020000", 3000), {true, false, true}},
      {"astral marks after a letter", repeat(U"\U0001D165", 3000, U"a"), {true, false, true}},
      {"U+200C between dual-joining letters", repeat(U"\u0628\u200C", 1500) + U"\u0628", {true, true, true}},
      {"U+200C at the end", repeat(U"\u0628", 3000) + U"\u200C", {}},
      {"U+200C after transparent marks", repeat(U"\u0628\u064B\u200C\u064B", 800) + U"\u0628", {true, true, true}},
      {"U+200C after a virama, Bidi class BN last", letters + U"\u0915\u094D\u200C", {true, false, false}},
      {"U+200D not after a virama", letters + U"\u200D", {}},
      {"Hangul jamo that compose", letters + U"\u1100\u1161", {}},
      // Runs of marks, kept in part by the stand-in.
      {"marks of one class after a letter that decomposes", repeat(U"\u0301", 3000, U"\u00E9"), {true, false, true}},
      {"marks of a lower class after a letter that decomposes",
       repeat(U"\u0316", 3000, U"\u00E9"),
       {true, false, true}},
      {"alternating marks of one class", repeat(U"\u0300\u0301", 1500, U"b"), {true, false, true}},
      {"alternating marks of one class that compose", repeat(U"\u0300\u0301", 1500, U"a"), {}},
      {"marks of several classes in order",
       repeat(U"\u0301", 1000, repeat(U"\u0316", 1000, repeat(U"\u0327", 1000, U"b"))),
       {true, false, true}},
      {"a mark that composes after a run of a lower class", repeat(U"\u0316", 3000, U"e") + U"\u0301", {}},
      {"a mark that would compose after a run of its class",
       repeat(U"\u0310", 3000, U"u") + U"\u0308",
       {true, false, true}},
      {"two marks the letter takes, the second before a run", repeat(U"\u0300", 3000, U"u\u031B"), {}},
      {"a second mark the letter takes", repeat(U"\u0304", 3000, U"\u00FC"), {}},
      {"a mark the letter takes only before another", repeat(U"\u0308", 3000, U"u\u0323"), {}},
      {"a run out of order at its end", repeat(U"\u0301", 3000, U"a") + U"\u0316", {}},
      {"astral marks of two classes",
       repeat(U"\U0001D16D", 1500, repeat(U"\U0001D165", 1500, U"a")),
       {true, false, true}},
      // Runs of starters that compose back.
      {"Hangul vowel jamo", repeat(U"\u1161", 3000), {true, false, true}},
      {"Hangul vowel jamo after a leading one", repeat(U"\u1161", 3000, U"\u1100"), {}},
      {"Hangul trailing jamo after a syllable", repeat(U"\u11A8", 3000, U"\u1100"), {true, false, true}},
      {"Hangul syllable and trailing jamo", letters + U"\uAC00\u11A8", {}},
      {"Kannada length marks", repeat(U"\u0CD5", 3000, U"\u0C95"), {true, false, true}},
      {"Kannada vowel signs that compose in two steps", repeat(U"\u0CC6\u0CC2\u0CD5", 1000), {}},
      {"Bengali vowel signs", repeat(U"\u09BE", 3000, U"\u0995"), {true, false, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native::judge_long_ace_label(ace_of(c.text)), c.verdict) << c.what;
    EXPECT_EQ(verdict_without_limits(c.text), c.verdict) << c.what;
  }
  // Where the normaliser is handed the next piece: a pair that composes,
  // or a run of marks, on each side of it.
  for (std::size_t before = 1018; before < 1030; ++before) {
    for (const std::u32string_view pair :
         {U"e\u0301", U"\u1100\u1161", U"\u00E9\u0301\u0316", U"\u1100\u1161\u11A8", U"\u0CC6\u0CC2\u0CD5"}) {
      const std::u32string text = repeat(U"b", before) + std::u32string(pair) + letters;
      EXPECT_EQ(native::judge_long_ace_label(ace_of(text)), verdict_without_limits(text)) << before;
    }
  }
}

TEST(AceLabel, OnlyLabelsTooLongForIcuTakeThisPath) {
  const std::string digits = punycode_digits(repeat(U"\u00FC", 1998));
  ASSERT_EQ(digits.size(), native::kIcuDecodeLimit);
  EXPECT_FALSE(native::is_long_ace_label("xn--" + digits));
  EXPECT_TRUE(native::is_long_ace_label("xn--" + digits + "a"));
  EXPECT_TRUE(native::is_long_ace_label("XN--" + digits + "a"));
  EXPECT_FALSE(native::is_long_ace_label("xn-a" + digits + "a"));
  EXPECT_FALSE(native::is_long_ace_label("xn--" + digits + "\xC3\xBC"));
}

// The whole check of names that hold such labels: the verdict of the label
// and the Bidi rule over the whole name.
TEST(AceLabel, NamesHoldingLongLabels) {
  const std::string valid = ace_of(repeat(U"\u00FC", 3000));
  const std::string hebrew = ace_of(repeat(U"\u05D0", 3000));
  const std::string digit_first = ace_of(repeat(U"\u00FC", 3000, U"1"));
  const struct {
    std::string name;
    native::Conversion outcome;
  } cases[] = {
      {valid + ".com", native::Conversion::too_long},
      {"a." + valid + "." + valid, native::Conversion::too_long},
      {std::string("XN--").append(valid, 4).append(".com"), native::Conversion::too_long},
      {std::string("xn--").append(10000, 'a').append(".com"), native::Conversion::failed},  // U+0080
      {hebrew + ".com", native::Conversion::too_long},
      {hebrew + ".1a", native::Conversion::failed},
      {"1a." + hebrew, native::Conversion::failed},
      {digit_first + ".com", native::Conversion::too_long},
      {digit_first + "." + hebrew, native::Conversion::failed},
      {"\u05D0." + digit_first, native::Conversion::failed},
      {"\u05D0." + valid, native::Conversion::too_long},
      {valid + ".\u0301a", native::Conversion::failed},  // another label fails
  };
  for (const auto& c : cases) {
    native::TextBuffer scratch;
    EXPECT_EQ(native::idna_to_ascii(c.name, scratch).outcome, c.outcome) << c.name.substr(0, 40);
  }
}

// A code point that the mapping changes can be refused as soon as it is
// decoded, for every code point of the mapping's output maps to itself: the
// code points of each mapping, and each composite.
TEST(AceLabelData, WhatTheMappingGivesMapsToItself) {
  const icu::Normalizer2& map = uts46();
  EXPECT_EQ(code_points_where([&](UChar32 c) {
              icu::UnicodeString decomposition;
              bool holds = true;
              if (map.getDecomposition(c, decomposition)) {
                for (int32_t i = 0; i < decomposition.length(); i += U16_LENGTH(decomposition.char32At(i))) {
                  holds = holds && native::maps_to_itself(static_cast<char32_t>(decomposition.char32At(i)));
                }
              } else {
                holds = native::maps_to_itself(static_cast<char32_t>(c));
              }
              icu::UnicodeString pair;
              if (map.getRawDecomposition(c, pair) && pair.countChar32() == 2 &&
                  map.composePair(pair.char32At(0), pair.char32At(pair.moveIndex32(0, 1))) == c) {
                holds = holds && native::maps_to_itself(static_cast<char32_t>(c));
              }
              return !holds;
            }),
            std::vector<UChar32>{});
}

icu::UnicodeString decomposition_of(UChar32 c) {
  icu::UnicodeString decomposition;
  if (!uts46().getDecomposition(c, decomposition)) decomposition.setTo(c);
  return decomposition;
}

// A mark of the label passes through the normaliser as it is, and a
// starter's decomposition begins with a starter, so reordering never
// crosses a starter of the label.
TEST(AceLabelData, MarksDoNotDecomposeAndStartersDecomposeToAStarterFirst) {
  const icu::Normalizer2& map = uts46();
  EXPECT_EQ(code_points_where([&](UChar32 c) {
              if (!native::maps_to_itself(static_cast<char32_t>(c))) return false;
              icu::UnicodeString decomposition;
              if (!map.getDecomposition(c, decomposition)) return false;
              return map.getCombiningClass(c) != 0 || map.getCombiningClass(decomposition.char32At(0)) != 0;
            }),
            std::vector<UChar32>{});
}

// Every composition the normaliser makes: a character composes forward only
// where it has no boundary after it, back only where it has none before.
struct Composition {
  UChar32 first, second, composite;
};

std::vector<Composition> every_composition() {
  const icu::Normalizer2& map = uts46();
  const std::vector<UChar32> forward = code_points_where([&](UChar32 c) { return !map.hasBoundaryAfter(c); });
  const std::vector<UChar32> back = code_points_where([&](UChar32 c) { return !map.hasBoundaryBefore(c); });
  std::vector<Composition> found;
  for (const UChar32 first : forward) {
    for (const UChar32 second : back) {
      if (const UChar32 composite = map.composePair(first, second); composite >= 0) {
        found.push_back({first, second, composite});
      }
    }
  }
  return found;
}

// What the stand-in of a long label rests on: a composition is of a
// starter, makes a starter and lengthens its decomposition, up to
// kLongestComposite code points, so a starter takes at most two marks; one
// of a starter onto a composite never has a mark in the composite; and
// starters that may compose onward come in runs of at most three.
TEST(AceLabelData, CompositionsAreShortChainsOntoStarters) {
  const icu::Normalizer2& map = uts46();
  const std::vector<Composition> compositions = every_composition();
  const auto has_mark = [&](const icu::UnicodeString& text) {
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
      if (map.getCombiningClass(text.char32At(i)) != 0) return true;
    }
    return false;
  };
  const auto last_of = [](const icu::UnicodeString& text) {
    return text.char32At(text.moveIndex32(text.length(), -1));
  };
  std::vector<UChar32> broken;
  std::vector<UChar32> ends_of_joined;  // the last code point of a composite that a starter joins
  std::vector<UChar32> joining;         // starters that compose back
  int32_t longest = 0;
  for (const Composition& c : compositions) {
    const icu::UnicodeString decomposition = decomposition_of(c.composite);
    longest = std::max(longest, decomposition.countChar32());
    if (map.getCombiningClass(c.first) != 0 || map.getCombiningClass(c.composite) != 0 ||
        decomposition != decomposition_of(c.first) + decomposition_of(c.second) ||
        decomposition.countChar32() > static_cast<int32_t>(native::kLongestComposite) ||
        (map.getCombiningClass(c.second) == 0 && has_mark(decomposition_of(c.first)))) {
      broken.push_back(c.composite);
    }
    if (map.getCombiningClass(c.second) == 0) {
      ends_of_joined.push_back(last_of(decomposition_of(c.first)));
      joining.push_back(c.second);
    }
  }
  EXPECT_EQ(broken, std::vector<UChar32>{});
  EXPECT_EQ(longest, static_cast<int32_t>(native::kLongestComposite));
  EXPECT_GT(compositions.size(), 11172u) << "the Hangul syllables and more";
  const auto holds = [](const std::vector<UChar32>& set, UChar32 c) {
    return std::find(set.begin(), set.end(), c) != set.end();
  };
  // Starters that compose back and end a composite that a starter joins:
  // three starters in a row that each compose with what is before them
  // need two of these, the one joining a composite the other ends.
  const auto relaying = [&](UChar32 c) { return holds(joining, c) && holds(ends_of_joined, c); };
  for (const Composition& c : compositions) {
    if (map.getCombiningClass(c.second) == 0 && relaying(last_of(decomposition_of(c.first)))) {
      EXPECT_FALSE(relaying(c.second)) << std::hex << c.first << " " << c.second;
    }
  }
  // Starters that compose back do not decompose, so each is the last code
  // point of its own decomposition.
  EXPECT_EQ(code_points_where([&](UChar32 c) {
              return native::maps_to_itself(static_cast<char32_t>(c)) && map.getCombiningClass(c) == 0 &&
                     holds(joining, decomposition_of(c).char32At(0)) && decomposition_of(c) != icu::UnicodeString(c);
            }),
            std::vector<UChar32>{});
}

// every_composition looks for compositions only among characters without a
// boundary, which holds if a boundary means what it says: the normalised
// whole is the normalised pieces end to end, for every code point against
// neighbours that compose with it or reorder around it where it has none.
TEST(AceLabelData, TextNormalisesPieceByPieceAtEveryBoundary) {
  const icu::Normalizer2& map = uts46();
  const auto normalised = [&](const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    return map.normalize(text, status);
  };
  const icu::UnicodeString before[] = {u"e\u0316", u"\u1100"};
  const icu::UnicodeString after[] = {u"\u0316\u0301", u"\u1161\u11A8"};
  EXPECT_EQ(code_points_where([&](UChar32 c) {
              const icu::UnicodeString text(c);
              bool holds = true;
              for (int k = 0; k < 2; ++k) {
                if (map.hasBoundaryBefore(c)) {
                  holds = holds && normalised(before[k] + text + after[0]) ==
                                       normalised(before[k]) + normalised(text + after[0]);
                }
                if (map.hasBoundaryAfter(c)) {
                  holds = holds && normalised(before[0] + text + after[k]) ==
                                       normalised(before[0] + text) + normalised(after[k]);
                }
              }
              return !holds;
            }),
            std::vector<UChar32>{});
}

}  // namespace
