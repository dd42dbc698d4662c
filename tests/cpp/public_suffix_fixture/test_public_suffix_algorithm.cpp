// The matcher's algorithm over the small list of this folder, whose rules
// stay put whatever happens to the Public Suffix List.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "generated.h"
#include "public_suffix.h"

namespace native {
namespace {

using namespace std::string_view_literals;

struct Case {
  std::string_view name;
  std::string_view suffix;
};

std::string_view suffix_of(std::string_view name, const PublicSuffix& match) {
  EXPECT_LE(match.length, name.size()) << '"' << name << '"';
  return name.substr(name.size() - std::min(match.length, name.size()));
}

// For names that a check hands on (ASCII, no "*") the answer also carries the
// table's entry for exactly its suffix.
void expect_suffixes(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const PublicSuffix match = match_public_suffix(c.name);
    const std::string_view suffix = suffix_of(c.name, match);
    EXPECT_EQ(suffix, c.suffix) << '"' << c.name << '"';
    EXPECT_EQ(match.rule, TLD_RULES.find(suffix)) << '"' << c.name << '"';
  }
}

// For other names only the suffix is promised.
void expect_suffix_texts(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(suffix_of(c.name, match_public_suffix(c.name)), c.suffix) << '"' << c.name << '"';
  }
}

TEST(PublicSuffixFixture, LongestRuleOfOneToFourLabels) {
  expect_suffixes({
      {"com", "com"}, {"example.com", "com"}, {"www.example.com", "com"},
      {"co.uk", "co.uk"}, {"example.co.uk", "co.uk"}, {"www.example.co.uk", "co.uk"},
      {"x.ma.us", "ma.us"}, {"k12.ma.us", "k12.ma.us"}, {"school.k12.ma.us", "k12.ma.us"},
      {"pvt.k12.ma.us", "pvt.k12.ma.us"}, {"a.b.pvt.k12.ma.us", "pvt.k12.ma.us"},
      // A private rule is longer than the ICANN rule beneath it.
      {"blogspot.com", "blogspot.com"}, {"x.blogspot.com", "blogspot.com"},
  });
}

TEST(PublicSuffixFixture, RulesWhoseParentIsNoRule) {
  expect_suffixes({
      {"co.za", "co.za"}, {"x.co.za", "co.za"}, {"za", "za"}, {"x.za", "za"},
      {"github.io", "github.io"}, {"y.x.github.io", "github.io"}, {"x.io", "io"},
  });
}

TEST(PublicSuffixFixture, WildcardTakesTheLabelInTheAsterisksPlace) {
  expect_suffixes({
      {"ck", "ck"}, {"b.ck", "b.ck"}, {"a.b.ck", "b.ck"},
      {"x.kawasaki.jp", "x.kawasaki.jp"}, {"a.x.kawasaki.jp", "x.kawasaki.jp"},
      {"kawasaki.jp", "jp"},
  });
}

TEST(PublicSuffixFixture, ExceptionPrevailsAndDropsItsFirstLabel) {
  expect_suffixes({
      {"www.ck", "ck"}, {"a.www.ck", "ck"},
      // Over the longer rule below the exception too.
      {"shop.www.ck", "ck"}, {"a.shop.www.ck", "ck"},
      {"city.kawasaki.jp", "kawasaki.jp"}, {"a.city.kawasaki.jp", "kawasaki.jp"},
  });
}

TEST(PublicSuffixFixture, InternationalisedRulesMatchInAsciiForm) {
  expect_suffixes({
      {"xn--p1ai", "xn--p1ai"}, {"example.xn--p1ai", "xn--p1ai"},
      {"xn--gmqw5a.hk", "xn--gmqw5a.hk"}, {"a.xn--gmqw5a.hk", "xn--gmqw5a.hk"}, {"a.hk", "hk"},
  });
  // Unicode bytes are an unknown label.
  expect_suffix_texts({{"example.рф", "рф"}, {"a.個人.hk", "hk"}});
}

// The matcher reads a name eight bytes at a time and compares a label's
// first eight bytes as one word: labels of every length around a word's,
// at every offset.
TEST(PublicSuffixFixture, LabelsOfAnyLengthAtAnyOffset) {
  struct Tail {
    std::string_view text;    // follows the labels put in front
    std::string_view suffix;  // "": the label in front of it with this text
  };
  constexpr Tail kTails[] = {
      {".pvt.k12.ma.us", "pvt.k12.ma.us"}, {".city.kawasaki.jp", "kawasaki.jp"},
      {".blogspot.com", "blogspot.com"}, {".xn--gmqw5a.hk", "xn--gmqw5a.hk"}, {".ck", ""},
      {"", ""},
  };
  for (std::size_t left = 0; left <= 17; ++left) {
    for (std::size_t size = 1; size <= 17; ++size) {
      const std::string label(size, 'y');
      const std::string front = (left == 0 ? "" : std::string(left, 'x') + ".") + label;
      for (const Tail& tail : kTails) {
        const std::string name = front + std::string(tail.text);
        const std::string expected =
            tail.suffix.empty() ? label + std::string(tail.text) : std::string(tail.suffix);
        const PublicSuffix match = match_public_suffix(name);
        EXPECT_EQ(suffix_of(name, match), expected) << '"' << name << '"';
        EXPECT_EQ(match.rule, TLD_RULES.find(expected)) << '"' << name << '"';
      }
    }
  }
  // A label that shares its first eight bytes with a rule's, or all but its last.
  expect_suffixes({{"xn--gmqw5b.hk", "hk"}, {"xn--gmqw5.hk", "hk"}, {"xn--gmqw5aa.hk", "hk"},
                   {"blogspots.com", "com"}, {"blogspo.com", "com"}});
}

TEST(PublicSuffixFixture, WithoutARuleTheLastLabel) {
  expect_suffixes({{"zz", "zz"}, {"example.zz", "zz"}, {"a.b.no-such-tld", "no-such-tld"},
                   {"EXAMPLE.COM", "COM"}, {"example.Co.uk", "uk"}});
}

// Labels of a rule that follow a suffix no rule continues do not match.
TEST(PublicSuffixFixture, WalkStopsAtTheFirstUnknownSuffix) {
  expect_suffixes({
      {"k12.zz.ma.us", "ma.us"}, {"pvt.k12.zz.us", "us"}, {"pvt.ma.us", "ma.us"},
      {"co.uk.za", "za"}, {"city.kawasaki.zz", "zz"},
      {"www.zz.ck", "zz.ck"}, {"shop.zz.ck", "zz.ck"},
  });
}

TEST(PublicSuffixFixture, EmptyLastLabelHasNoSuffix) {
  for (std::string_view name : {""sv, "."sv, ".."sv, "com."sv, "example.co.uk."sv, "www.ck."sv}) {
    const PublicSuffix match = match_public_suffix(name);
    EXPECT_EQ(match.length, 0u) << '"' << name << '"';
    EXPECT_EQ(match.rule, nullptr) << '"' << name << '"';
  }
  EXPECT_EQ(public_suffix_length(std::string(100000, '.')), 0u);
}

TEST(PublicSuffixFixture, MalformedNamesStayInBounds) {
  expect_suffix_texts({
      {"..com", "com"}, {".co.uk", "co.uk"}, {"a..co.uk", "co.uk"}, {"..ck", "ck"},
      {".www.ck", "ck"}, {"co\0uk"sv, "co\0uk"sv}, {"\xff.\xfe", "\xfe"}, {"*.ck", "*.ck"},
  });
  EXPECT_EQ(public_suffix_length(std::string(100000, 'a') + ".co.uk"), 5u);
  std::string many_labels;
  for (int i = 0; i < 50000; ++i) many_labels += "a.";
  EXPECT_EQ(public_suffix_length(many_labels + "b.ck"), 4u);
}

// Which answers carry an entry: a rule of the ICANN section in ASCII form
// (also as the parent of an exception), a brand, the reserved "test". What a
// wildcard takes, a private rule and an internationalised rule are no keys
// ("рф" is one, "xn--p1ai" not).
TEST(PublicSuffixFixture, CarriesTheEntryOfExactlyItsSuffix) {
  struct Carried {
    std::string_view name;
    const char* key;  // nullptr: no entry
  };
  for (const Carried& c : std::initializer_list<Carried>{
           {"example.com", "com"}, {"a.b.pvt.k12.ma.us", "pvt.k12.ma.us"}, {"x.co.za", "co.za"},
           {"example.xn--fiq64b", "xn--fiq64b"}, {"example.acme", "acme"}, {"example.test", "test"},
           {"www.ck", "ck"}, {"a.b.ck", nullptr}, {"a.city.kawasaki.jp", nullptr},
           {"x.github.io", nullptr}, {"example.xn--p1ai", nullptr}, {"example.zz", nullptr}}) {
    const TldRule* rule = match_public_suffix(c.name).rule;
    if (c.key == nullptr) {
      EXPECT_EQ(rule, nullptr) << c.name;
    } else {
      ASSERT_NE(rule, nullptr) << c.name;
      EXPECT_EQ(rule->tld(), c.key) << c.name;
    }
  }
  EXPECT_NE(TLD_RULES.find("рф"), nullptr);
}

}  // namespace
}  // namespace native
