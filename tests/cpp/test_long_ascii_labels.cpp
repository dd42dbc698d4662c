// Long ASCII labels in names that ICU converts: such a label is judged by a
// short stand-in, which must get every verdict of the label itself.
#include <gtest/gtest.h>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <cctype>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../fuzz/whole_name_reference.h"
#include "idna.h"
#include "registry.h"

namespace {

const std::string kTooLong = "DNS syntax: domain exceeds 253 characters";

const icu::Normalizer2& uts46_mapping() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* mapping = icu::Normalizer2::getInstance(nullptr, "uts46", UNORM2_COMPOSE, status);
  EXPECT_TRUE(U_SUCCESS(status));
  return *mapping;
}

bool is_xn_label(std::string_view label) {
  std::string prefix(label.substr(0, 4));
  for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return prefix == "xn--";
}

// What ICU reads of an ASCII label, byte by byte: the facts the stand-in
// rests on, for each of the 128 code points.
TEST(AsciiData, EachByteMapsByItselfToItselfOrItsLowerCaseLetter) {
  const icu::Normalizer2& mapping = uts46_mapping();
  for (UChar32 c = 0; c < 0x80; ++c) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString mapped = mapping.normalize(icu::UnicodeString(c), status);
    ASSERT_TRUE(U_SUCCESS(status));
    const UChar32 expected = c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    EXPECT_EQ(mapped, icu::UnicodeString(expected)) << c;
    // A boundary before each byte: a run of ASCII maps byte by byte and
    // nothing in it composes.
    EXPECT_TRUE(mapping.hasBoundaryBefore(c)) << c;
  }
}

TEST(AsciiData, NoByteIsAMarkAJoinerRightToLeftOrOfClassNsm) {
  for (UChar32 c = 0; c < 0x80; ++c) {
    EXPECT_EQ(U_GET_GC_MASK(c) & U_GC_M_MASK, 0u) << c;
    EXPECT_FALSE(u_hasBinaryProperty(c, UCHAR_JOIN_CONTROL)) << c;
    const UCharDirection direction = u_charDirection(c);
    EXPECT_TRUE(direction != U_RIGHT_TO_LEFT && direction != U_RIGHT_TO_LEFT_ARABIC && direction != U_ARABIC_NUMBER &&
                direction != U_DIR_NON_SPACING_MARK)
        << c;
    // The class the Bidi rule reads is that of the mapped byte.
    if (c >= 'A' && c <= 'Z') {
      EXPECT_EQ(direction, u_charDirection(c + 0x20)) << c;
    }
  }
}

// ICU judges the ASCII labels before the name's first non-ASCII character by
// a path of its own; it must give the verdict of its general path, which the
// stand-in meets after a Hebrew label.
TEST(AsciiData, ALabelIsJudgedAlikeBeforeAndAfterTheFirstNonAsciiOne) {
  for (int byte = 0; byte < 0x80; ++byte) {
    if (byte == '.') continue;
    const std::string c(1, static_cast<char>(byte));
    for (const std::string& label : {c + "bc", "a" + c + "c", "ab" + c, c + c + c + c}) {
      const std::string before = label + ".\u05D0";
      const std::string after = "\u05D0." + label;
      EXPECT_EQ(fuzz::whole_name_reference(before).outcome, fuzz::whole_name_reference(after).outcome)
          << testing::PrintToString(label);
    }
  }
}

// A label of `length` bytes drawn from `alphabet`.
std::string random_label(std::string_view alphabet, std::size_t length, std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string label;
  for (std::size_t i = 0; i < length; ++i) label += alphabet[pick(random)];
  return label;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Alphabets whose labels once spelled "xn--" in their stand-in, and bytes
// of every Bidi class ASCII has (L, EN, ES, CS, ET, ON, BN, S, WS, B).
const char* const kAlphabets[] = {"xn-", "XN-", "x-n", "xXnN-", "0123456789", "_", "09_-", "a1",
                                  "a+,#!", "a\x01-", "a \t", "a\x1c\x0b", "x\x7f", "Z9="};

// Labels that the named shapes and these alphabets give, 257 to 1000 bytes,
// none an "xn--" label: each converts to itself.
std::vector<std::string> long_ascii_labels() {
  std::vector<std::string> labels = {repeat("xn-", 90) + "-", repeat("xn", 150) + "x-", repeat("XN-", 100) + "-",
                                     "xn-x" + repeat("xn-", 100) + "-", repeat("x-n", 100) + "-"};
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::size_t> length(257, 1000);
  for (const std::string_view alphabet : kAlphabets) {
    for (int i = 0; i < 20; ++i) {
      const std::string label = random_label(alphabet, length(random), random);
      if (!is_xn_label(label)) labels.push_back(label);
    }
  }
  return labels;
}

// Beside "bücher" and with no right-to-left character, a long label fails
// on the name's length and nothing else.
TEST(LongAsciiLabel, FailsOnItsLengthAloneBesideAnInternationalisedLabel) {
  const native::Registry registry;
  for (const std::string& label : long_ascii_labels()) {
    for (const std::string& name : {label + ".b\u00FCcher.de", "b\u00FCcher." + label + ".de",
                                    label + ".xn--bcher-kva.de", label + "." + label + ".b\u00FCcher.de"}) {
      EXPECT_EQ(registry.check(name).reasons, std::vector<std::string>{kTooLong}) << testing::PrintToString(label);
    }
  }
}

// Long ASCII labels of every Bidi class, "xn--" ones among them, in names
// with and without a right-to-left label: the verdict of one ICU conversion.
TEST(LongAsciiLabel, ConvertsAsTheWholeNameDoesInOneCall) {
  std::mt19937 random(151);
  std::uniform_int_distribution<std::size_t> length(257, 1000);
  std::vector<std::string> labels = long_ascii_labels();
  for (const std::string_view alphabet : kAlphabets) labels.push_back(random_label(alphabet, length(random), random));
  for (const std::string& label : labels) {
    for (const char* other : {"b\u00FCcher", "\u05D0", "\u0660", "\u05D0\u05D1.b\u00FCcher"}) {
      for (const std::string& name : {label + "." + other, other + ("." + label), other + ("." + label) + ".1a"}) {
        native::TextBuffer scratch;
        const fuzz::Reference reference = fuzz::whole_name_reference(name);
        ASSERT_TRUE(reference.decided);
        EXPECT_EQ(native::idna_to_ascii(name, scratch).outcome, reference.outcome) << testing::PrintToString(name);
      }
    }
  }
}

}  // namespace
