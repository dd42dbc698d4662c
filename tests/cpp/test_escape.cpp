// Quoted reason texts in CheckResult reprs.
#include "python/escape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace native::python {
namespace {

// Gives the quoted form of text in a fresh string, and fails the test if append_quoted refuses it.
std::string quoted(std::string_view text) {
  std::string out;
  EXPECT_TRUE(append_quoted(out, text));
  return out;
}

struct EscapeCase {
  std::string_view text;
  // Compared with the output after the surrounding double quotes are stripped.
  std::string_view written;  // between the quotes
};

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

// The expected text is written wrapped in double quotes, which append_quoted adds itself.
TEST_P(EscapeTest, WritesEachCharacterByTheTable) {
  EXPECT_EQ(quoted(GetParam().text), std::string("\"").append(GetParam().written) + "\"");
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Characters, EscapeTest,
    testing::Values(
        EscapeCase{"", ""},
        EscapeCase{"plain ascii text 0-9 ~!", "plain ascii text 0-9 ~!"},
        EscapeCase{"a\0b"sv, "a\\0b"},
        EscapeCase{"\x01", "\\u{1}"},
        EscapeCase{"\x1f", "\\u{1f}"},
        EscapeCase{"\x7f", "\\u{7f}"},
        EscapeCase{"\t\n\r", "\\t\\n\\r"},
        EscapeCase{"say \"hi\"", "say \\\"hi\\\""},
        EscapeCase{"back\\slash", "back\\\\slash"},
        EscapeCase{"it's", "it's"},
        EscapeCase{"\u0085", "\\u{85}"},
        EscapeCase{"\u00a0", "\\u{a0}"},
        EscapeCase{"\u00ad", "\\u{ad}"},
        EscapeCase{"caf\u00e9", "caf\u00e9"},
        EscapeCase{"e\u0301", "e\\u{301}"},      // Grapheme_Extend after a letter
        EscapeCase{"\u0301x", "\\u{301}x"},      // and at the start
        EscapeCase{"\u0903", "\u0903"},          // a mark that is not Grapheme_Extend
        EscapeCase{"a\u200bb", "a\\u{200b}b"},
        EscapeCase{"\u200c", "\\u{200c}"},
        EscapeCase{"\u200d", "\\u{200d}"},
        EscapeCase{"\u2014", "\u2014"},
        EscapeCase{"\u2028\u2029", "\\u{2028}\\u{2029}"},
        EscapeCase{"\u3000", "\\u{3000}"},
        EscapeCase{"\ufeff", "\\u{feff}"},
        EscapeCase{"\uff9e", "\\u{ff9e}"},
        EscapeCase{"\ufffd", "\ufffd"},
        EscapeCase{"\ue000", "\\u{e000}"},
        EscapeCase{"\U0001F600", "\U0001F600"},
        EscapeCase{"\U000E0001", "\\u{e0001}"},
        EscapeCase{"\U000E0020\U000E007F", "\\u{e0020}\\u{e007f}"},
        EscapeCase{"\U0010FFFF", "\\u{10ffff}"},
        EscapeCase{"\u0378", "\\u{378}"}));  // unassigned

// Printable starts again at U+00A1 after the controls up to U+009F. Grapheme_Extend covers U+0300
// to U+036F and U+E0020 to U+E007F, and the points just outside each range are not in it.
TEST(Escape, PropertiesAtRangeEdges) {
  EXPECT_TRUE(is_printable(U' '));
  EXPECT_TRUE(is_printable(U'~'));
  EXPECT_FALSE(is_printable(U'\x7f'));
  EXPECT_FALSE(is_printable(U'\x9f'));
  EXPECT_TRUE(is_printable(U'\xa1'));
  EXPECT_FALSE(is_grapheme_extend(U'\x2ff'));
  EXPECT_TRUE(is_grapheme_extend(U'\x300'));
  EXPECT_TRUE(is_grapheme_extend(U'\x36f'));
  EXPECT_FALSE(is_grapheme_extend(U'\x370'));
  EXPECT_TRUE(is_grapheme_extend(U'\U000E0020'));
  EXPECT_TRUE(is_grapheme_extend(U'\U000E007F'));
  EXPECT_FALSE(is_grapheme_extend(U'\U000E0080'));
}

// Quoted text goes after the existing contents, which are kept, so two calls give two quoted
// strings side by side.
TEST(Escape, AppendsAfterWhatIsThere) {
  std::string out = "[";
  ASSERT_TRUE(append_quoted(out, "a"));
  ASSERT_TRUE(append_quoted(out, "b"));
  EXPECT_EQ(out, "[\"a\"\"b\"");
}

TEST(Escape, RefusesTextThatIsNotUtf8) {
  // Every one of these byte strings is ill-formed UTF-8, and append_quoted must return false for
  // each.
  for (std::string_view bad : {"\x80"sv, "a\xc3"sv, "\xc0\xaf"sv, "\xe0\x80\xaf"sv, "\xed\xa0\x80"sv,
                               "\xf4\x90\x80\x80"sv, "\xf5\x80\x80\x80"sv, "\xe2\x80x"sv, "\xff"sv}) {
    std::string out;
    EXPECT_FALSE(append_quoted(out, bad)) << testing::PrintToString(bad);
  }
  // U+FFFD itself is well formed and printable.
  std::string out;
  EXPECT_TRUE(append_quoted(out, "\xef\xbf\xbd"));
  EXPECT_EQ(out, "\"\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace native::python
