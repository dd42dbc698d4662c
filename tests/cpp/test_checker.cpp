/*
 * Tests the ASCII DNS syntax check in three readings. validate_ascii_domain gives the message of
 * the first broken rule, or nothing for a valid name. ascii_syntax gives a fault code and the
 * length of the first label. scan_typed_name reads the name as typed: it takes capitals as
 * letters, reports capitals and "xn--" labels, and stops being ASCII at any byte from 0x80 up.
 * Fixed tables pin the order in which the rules are tried, and exhaustive loops hold both readings
 * against plain_verdict, a label-by-label oracle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "checker.h"

namespace {

// Expected texts, compared exactly with what validate_ascii_domain and fault_message return.
constexpr const char* kEmptyDomain = "DNS syntax: empty domain";
constexpr const char* kTooLong = "DNS syntax: domain exceeds 253 characters";
constexpr const char* kEmptyLabel = "DNS syntax: empty label";
constexpr const char* kLongLabel = "DNS syntax: label exceeds 63 characters";
constexpr const char* kHyphen = "DNS syntax: label cannot start or end with a hyphen";
constexpr const char* kInvalid = "DNS syntax: label contains invalid characters";

struct Case {
  std::string name;
  const char* message;  // nullptr: valid
};

// Prints only the name, so a failing parameter shows the domain rather than raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << testing::PrintToString(c.name); }

// A name of exactly `length` bytes made of 63-byte labels and a last shorter one.
std::string name_of_length(std::size_t length) {
  std::string name;
  while (name.size() + 64 < length) name += std::string(63, 'a') + ".";
  // For 253: chunks of 63 'a' and a dot give 64, 128 and then 192. The loop stops because 256 is
  // not below 253, and 61 'b' finish the name.
  name += std::string(length - name.size(), 'b');
  return name;
}

class ValidateAsciiDomain : public testing::TestWithParam<Case> {};

// A valid case must give no message. The streamed *result shows any message that appeared when the
// expectation fails.
TEST_P(ValidateAsciiDomain, GivesTheFirstBrokenRule) {
  const Case& c = GetParam();
  const auto result = native::validate_ascii_domain(c.name);
  if (c.message == nullptr) {
    EXPECT_FALSE(result.has_value()) << *result;
  } else {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.message);
  }
}

// ".." plus 252 bytes is 254 long, so it is too long before its empty label is seen. "a\0b.com" is
// built with an explicit length so that the NUL stays inside the label.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateAsciiDomain,
    testing::Values(
        Case{"", kEmptyDomain},
        Case{"example.com", nullptr},
        Case{"localhost", nullptr},
        Case{"123.456", nullptr},
        Case{"a-b--c.xn--p1ai", nullptr},
        Case{"ab--cd.com", nullptr},
        Case{name_of_length(253), nullptr},
        Case{name_of_length(254), kTooLong},
        // Length of the whole name is tested before any label.
        Case{std::string("..").append(name_of_length(252)), kTooLong},
        Case{std::string("_").append(name_of_length(253)), kTooLong},
        Case{"a..b", kEmptyLabel},
        Case{".a", kEmptyLabel},
        Case{"a.", kEmptyLabel},
        Case{".", kEmptyLabel},
        Case{std::string(63, 'a') + ".com", nullptr},
        Case{std::string(64, 'a') + ".com", kLongLabel},
        Case{"-a.com", kHyphen},
        Case{"a-.com", kHyphen},
        Case{"-.com", kHyphen},
        Case{"a.com-", kHyphen},
        Case{"Example.com", kInvalid},
        Case{"a_b.com", kInvalid},
        Case{"a b.com", kInvalid},
        Case{"caf\xC3\xA9.com", kInvalid},
        Case{std::string("a\0b.com", 7), kInvalid},
        Case{"a\x7F.com", kInvalid},
        // The leftmost bad label decides.
        Case{"a_b..com", kInvalid},
        Case{"ok..a_b", kEmptyLabel},
        // Within a label: length, then hyphen, then characters.
        Case{std::string("-").append(63, 'a') + ".com", kLongLabel},
        Case{"-a_b.com", kHyphen}));

// Lowers byte by byte with ascii_lower, which keeps the length and leaves every position in place.
std::string lower(std::string text) {
  for (char& c : text) c = native::ascii_lower(c);
  return text;
}

// A typed name is judged as its lower-case form would be.
void expect_typed_verdict_of_lower_case(const std::string& name) {
  // The scan must see pure ASCII, and its fault must equal that of ascii_syntax on the lower-cased
  // name. The first label length is compared only when there is no fault, and has_capitals must
  // hold exactly when lowering changed the name.
  const native::TypedNameScan scan = native::scan_typed_name(name);
  ASSERT_TRUE(scan.ascii()) << testing::PrintToString(name);
  const native::AsciiSyntax lowered = native::ascii_syntax(lower(name));
  EXPECT_EQ(scan.syntax().fault, lowered.fault) << testing::PrintToString(name);
  if (lowered.fault == native::SyntaxFault::none) {
    EXPECT_EQ(scan.syntax().first_label_length, lowered.first_label_length) << testing::PrintToString(name);
  }
  EXPECT_EQ(scan.has_capitals(), lower(name) != name) << testing::PrintToString(name);
}

// Only '-', 'a'-'z', '0'-'9' and '.' pass inside "a?b.com". A dot makes "a.b.com", and capitals
// are invalid to ascii_syntax. The single-byte names test the typed reading on bare bytes such as
// "-" or ".".
TEST(AsciiSyntax, EveryAsciiByteInsideALabel) {
  for (int byte = 0; byte < 0x80; ++byte) {
    const char c = static_cast<char>(byte);
    const std::string name = std::string("a") + c + "b.com";
    const bool label_byte = c == '-' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    const auto fault = native::fault_message(native::ascii_syntax(name).fault);
    if (label_byte || c == '.') {
      EXPECT_EQ(fault, std::nullopt) << byte;
    } else {
      EXPECT_EQ(fault, kInvalid) << byte;
    }
    expect_typed_verdict_of_lower_case(name);
    expect_typed_verdict_of_lower_case(std::string(1, c));
  }
}

// The length is in bytes up to the first dot, or the whole name when there is no dot.
// name_of_length(253) begins with a 63-byte label.
TEST(AsciiSyntax, FirstDotEndsTheFirstLabel) {
  EXPECT_EQ(native::ascii_syntax("example.com").first_label_length, 7u);
  EXPECT_EQ(native::ascii_syntax("www.example.co.uk").first_label_length, 3u);
  EXPECT_EQ(native::ascii_syntax("localhost").first_label_length, 9u);
  EXPECT_EQ(native::ascii_syntax(name_of_length(253)).first_label_length, 63u);
}

// Capitals are letters to the typed reading only, so the verdicts part where
// a capital stands before the first other fault.
TEST(TypedNameScan, ReadsCapitalsAsLetters) {
  // ascii_syntax stops at the capital A as an invalid character, while the typed reading takes A
  // as a letter and reaches the hyphen that starts "-b".
  EXPECT_EQ(native::ascii_syntax("A.-b").fault, native::SyntaxFault::invalid_characters);
  EXPECT_EQ(native::scan_typed_name("A.-b").syntax().fault, native::SyntaxFault::hyphen_at_label_end);
  EXPECT_EQ(native::scan_typed_name("Example.COM").syntax().fault, native::SyntaxFault::none);
  // The Q names sit either side of the 253-byte limit, and 63 'Z', a dot and 189 'Y' make exactly
  // 253.
  for (const std::string& name : std::vector<std::string>{
           "A.-b", "Example.COM", "a_B.c", "-A.b", "A-.b", "AB..c", std::string("A").append(63, 'B') + ".c",
        std::string(253, 'Q'), std::string(254, 'Q'), std::string(63, 'Z') + "." + std::string(189, 'Y')}) {
    expect_typed_verdict_of_lower_case(name);
  }
}

// A prefix counts only at the start of the name or just after a dot, in any mix of cases, and
// inside a label it never counts. "xn-" and "xn-a-" lack the second hyphen, so they never count.
TEST(TypedNameScan, FindsXnLabelsInEitherCaseAtEveryLabelStart) {
  for (std::size_t offset = 0; offset < 18; ++offset) {
    const std::string before(offset, 'a');
    for (const char* prefix : {"xn--", "XN--", "Xn--", "xN--"}) {
      EXPECT_TRUE(native::scan_typed_name(before + "." + prefix + "zz").has_xn_label()) << offset << prefix;
      EXPECT_TRUE(native::scan_typed_name(std::string(prefix) + "zz." + before).has_xn_label()) << offset << prefix;
      if (offset > 0) {
        EXPECT_FALSE(native::scan_typed_name(before + prefix + "zz").has_xn_label()) << offset << prefix;
      }
    }
    EXPECT_FALSE(native::scan_typed_name(before + ".xn-").has_xn_label()) << offset;
    EXPECT_FALSE(native::scan_typed_name(before + ".xn-a-").has_xn_label()) << offset;
  }
}

// The typed reading gives up at the first byte from 0x80 up (the conversion
// then takes the name as a whole), wherever it stands.
TEST(TypedNameScan, NonAsciiBytesEndTheShortcut) {
  // The non-ASCII bytes stand first, inside a label, last, and after 300 ASCII bytes. The last
  // name is already past the 253-byte limit, so the length does not end the scan first.
  const std::vector<std::string> names = {"\xC3\xBC",  "b\xC3\xBC" "cher.com", "example.com\xC2\xA0",
                                          "a.b.\x80", "\xFF.com",             std::string(300, 'a') + "\xE3\x80\x80"};
  for (const std::string& name : names) {
    EXPECT_FALSE(native::scan_typed_name(name).ascii()) << testing::PrintToString(name);
  }
  // ascii_syntax, unlike the scan, rejects such bytes itself as invalid characters.
  EXPECT_EQ(native::ascii_syntax("b\xC3\xBC" "cher.com").fault, native::SyntaxFault::invalid_characters);
}

// The rules written plainly, label by label, as the oracle of the tables
// below.
std::optional<std::string_view> plain_verdict(std::string_view name) {
  // Rules are tried in this order: the empty name, then the whole length, then each label from
  // left to right by emptiness, length, hyphens and characters, so the first failure returns.
  if (name.empty()) return kEmptyDomain;
  if (name.size() > 253) return kTooLong;
  for (std::size_t start = 0;;) {
    // std::min turns npos into the name's size, so the last label runs to the end of the name.
    const std::size_t dot = std::min(name.find('.', start), name.size());
    const std::string_view label = name.substr(start, dot - start);
    if (label.empty()) return kEmptyLabel;
    if (label.size() > 63) return kLongLabel;
    if (label.front() == '-' || label.back() == '-') return kHyphen;
    for (const char c : label) {
      if (!(c == '-' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return kInvalid;
    }
    // Returns only after the last label has passed every rule.
    if (dot == name.size()) return std::nullopt;
    start = dot + 1;
  }
}

// Names around the lengths of one and two words, and 63-byte labels ending
// at every offset, with one byte of each kind set at each position in turn.
TEST(AsciiSyntax, AgreesWithThePlainRulesAcrossWordEdges) {
  // Lengths 1 to 25 fall around 8, 16 and 24 bytes. The 63- and 64-byte labels after 0 to 8 'b'
  // end at every offset, and offset 0 also gives a leading empty label.
  std::vector<std::string> bodies;
  for (const std::size_t length : {1, 2, 7, 8, 9, 15, 16, 17, 24, 25}) {
    bodies.push_back(std::string(length, 'a'));
    bodies.push_back(std::string(length, 'a') + ".bc");
    bodies.push_back("bc." + std::string(length, 'a'));
  }
  for (std::size_t offset = 0; offset < 9; ++offset) {
    bodies.push_back(std::string(offset, 'b') + "." + std::string(63, 'a') + ".c");
    bodies.push_back(std::string(offset, 'b') + "." + std::string(64, 'a') + ".c");
  }
  std::vector<std::string> names;
  for (const std::string& body : bodies) {
    names.push_back(body);
    // Each body, in turn, gets each of the 16 bytes at each position, so every name differs from
    // its body in exactly one byte.
    for (std::size_t at = 0; at < body.size(); ++at) {
      for (const char c : {'.', '-', '_', 'A', 'Z', '0', '9', ' ', '\0', '\x7F', '@', '[', '`', '{', '/', ':'}) {
        std::string name = body;
        name[at] = c;
        names.push_back(name);
      }
    }
  }
  for (const std::string& name : names) {
    // ascii_syntax must match the oracle on the name as given, while the typed scan must match the
    // oracle on the lower-cased name. The first label length must equal the bytes before the first
    // dot.
    EXPECT_EQ(native::fault_message(native::ascii_syntax(name).fault), plain_verdict(name))
        << testing::PrintToString(name);
    const native::TypedNameScan typed = native::scan_typed_name(name);
    const native::AsciiSyntax syntax = typed.syntax();
    EXPECT_EQ(native::fault_message(syntax.fault), plain_verdict(lower(name))) << testing::PrintToString(name);
    if (syntax.fault == native::SyntaxFault::none) {
      EXPECT_EQ(syntax.first_label_length, std::min(name.find('.'), name.size())) << testing::PrintToString(name);
    }
    EXPECT_EQ(typed.has_capitals(), lower(name) != name) << testing::PrintToString(name);
  }
}

}  // namespace
