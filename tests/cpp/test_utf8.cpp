/*
 * Tests decode_utf8 on a single sequence read from offset 0, and the Utf8Encoded encoder. A
 * well-formed sequence yields its code point and byte length. An ill-formed one yields U+FFFD with
 * the length of its maximal subpart, the longest prefix that could still begin a valid sequence.
 * Encoding is then checked by decoding its output again at each point where the encoded length
 * changes.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "utf8.h"

namespace {

TEST(DecodeUtf8, IllFormedSequencesReadAsReplacementOverTheirMaximalSubpart) {
  struct Case {
    std::string_view bytes;
    char32_t code_point;
    std::size_t length;
    bool well_formed;
  };
  for (const Case& c : {
           // Worked lengths: "\xF0\x9F" "a" gives 2, because F0 9F is a valid start and 'a' is no
           // continuation byte; "\xE0\x80\x80" gives 1, because after E0 only A0 to BF may follow.
           Case{"a", U'a', 1, true},
           Case{"\xC3\xA9", U'\u00E9', 2, true},
           Case{"\xEF\xBF\xBD", U'\uFFFD', 3, true},  // the replacement character itself
           Case{"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
           Case{"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
           Case{"\xF4\x90\x80\x80", U'\uFFFD', 1, false},  // above U+10FFFF
           Case{"\xE0\x80\x80", U'\uFFFD', 1, false},      // overlong
           Case{"\xC1\xBF", U'\uFFFD', 1, false},          // overlong
           Case{"\xED\xA0\x80", U'\uFFFD', 1, false},      // surrogate
           Case{"\xE0\xA0", U'\uFFFD', 2, false},          // cut short
           Case{"\xF0\x9F\x98", U'\uFFFD', 3, false},      // cut short
           Case{"\xF0\x9F" "a", U'\uFFFD', 2, false},
           Case{"\x80", U'\uFFFD', 1, false},
           Case{"\xFF", U'\uFFFD', 1, false},
       }) {
    const native::Utf8Char decoded = native::decode_utf8(c.bytes, 0);
    EXPECT_EQ(decoded.code_point, c.code_point) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded.well_formed, c.well_formed) << testing::PrintToString(c.bytes);
  }
}

TEST(EncodeUtf8, RoundTripsAtEveryLengthBoundary) {
  for (const char32_t code_point :
       {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    const native::Utf8Encoded encoded(code_point);
    const native::Utf8Char decoded = native::decode_utf8(encoded.view(), 0);
    EXPECT_EQ(decoded.code_point, code_point);
    // Decoding must consume exactly the bytes the encoder produced.
    EXPECT_EQ(decoded.length, encoded.view().size());
    EXPECT_TRUE(decoded.well_formed);
  }
}

}  // namespace
