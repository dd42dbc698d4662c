#include <gtest/gtest.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generated.h"
#include "psl_file.h"
#include "public_suffix.h"

namespace native {
namespace {

using namespace std::string_view_literals;
using test_data::PslRule;

std::string_view suffix_of(std::string_view name) {
  const std::size_t length = public_suffix_length(name);
  EXPECT_LE(length, name.size()) << name;
  return name.substr(name.size() - std::min(length, name.size()));
}

struct Case {
  std::string_view name;
  std::string_view suffix;
};

void expect_suffixes(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(suffix_of(c.name), c.suffix) << '"' << c.name << '"';
}

TEST(PublicSuffix, RulesOfOneToFourLabels) {
  expect_suffixes({
      {"com", "com"}, {"example.com", "com"}, {"www.example.com", "com"},
      {"co.uk", "co.uk"}, {"example.co.uk", "co.uk"}, {"www.example.co.uk", "co.uk"},
      {"k12.ma.us", "k12.ma.us"}, {"school.k12.ma.us", "k12.ma.us"},
      {"a.pvt.k12.ma.us", "pvt.k12.ma.us"}, {"a.b.pvt.k12.ma.us", "pvt.k12.ma.us"},
  });
}

TEST(PublicSuffix, WildcardsTakeTheLabelInTheAsterisksPlace) {
  expect_suffixes({
      {"ck", "ck"}, {"b.ck", "b.ck"}, {"a.b.ck", "b.ck"},
      {"x.kawasaki.jp", "x.kawasaki.jp"}, {"a.x.kawasaki.jp", "x.kawasaki.jp"},
      {"kawasaki.jp", "jp"},
  });
}

TEST(PublicSuffix, ExceptionsPrevailAndDropTheirFirstLabel) {
  expect_suffixes({
      {"www.ck", "ck"}, {"a.www.ck", "ck"},
      {"city.kawasaki.jp", "kawasaki.jp"}, {"a.city.kawasaki.jp", "kawasaki.jp"},
  });
}

TEST(PublicSuffix, PrivateSectionAndInternationalisedRules) {
  expect_suffixes({
      {"x.github.io", "github.io"}, {"github.io", "github.io"}, {"y.x.github.io", "github.io"},
      {"xn--p1ai", "xn--p1ai"}, {"example.xn--p1ai", "xn--p1ai"},
      {"a.xn--gmqw5a.hk", "xn--gmqw5a.hk"},
      // Rules match in ASCII form only; Unicode bytes are an unknown label.
      {"example.рф", "рф"}, {"a.個人.hk", "hk"},
  });
}

TEST(PublicSuffix, WithoutARuleTheLastLabel) {
  expect_suffixes({{"zz", "zz"}, {"example.zz", "zz"}, {"a.b.no-such-tld", "no-such-tld"},
                   {"EXAMPLE.COM", "COM"}});
}

TEST(PublicSuffix, EmptyLastLabelHasNoSuffix) {
  for (std::string_view name : {""sv, "."sv, ".."sv, "com."sv, "example.co.uk."sv}) {
    EXPECT_EQ(public_suffix_length(name), 0u) << '"' << name << '"';
  }
  EXPECT_EQ(public_suffix_length(std::string(100000, '.')), 0u);
}

TEST(PublicSuffix, MalformedNamesStayInBounds) {
  expect_suffixes({
      {"..com", "com"}, {".co.uk", "co.uk"}, {"a..co.uk", "co.uk"}, {"..ck", "ck"},
      {".www.ck", "ck"}, {"co\0uk"sv, "co\0uk"sv}, {"\xff.\xfe", "\xfe"}, {"*.ck", "*.ck"},
  });
  EXPECT_EQ(suffix_of(std::string(100000, 'a') + ".co.uk"), "co.uk");
  std::string many_labels;
  for (int i = 0; i < 50000; ++i) many_labels += "a.";
  EXPECT_EQ(suffix_of(many_labels + "b.ck"), "b.ck");
}

// The Public Suffix List algorithm written plainly over sets of rules, to
// compare the matcher with on names built from every rule of the list.
class ReferenceMatcher {
 public:
  void add(PslRule::Kind kind, std::string name) {
    (kind == PslRule::Kind::normal     ? normal_
     : kind == PslRule::Kind::wildcard ? wildcard_
                                       : exception_)
        .insert(std::move(name));
  }

  std::size_t suffix_length(std::string_view name) const {
    std::vector<std::string_view> suffixes;  // longest first
    for (std::size_t begin = 0;;) {
      suffixes.push_back(name.substr(begin));
      const std::size_t dot = name.find('.', begin);
      if (dot == std::string_view::npos) break;
      begin = dot + 1;
    }
    std::size_t best = suffixes.back().size();
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
      const std::string suffix(suffixes[i]);
      const bool last = i + 1 == suffixes.size();
      if (!last && exception_.contains(suffix)) return suffixes[i + 1].size();
      if (normal_.contains(suffix) ||
          (!last && wildcard_.contains(std::string(suffixes[i + 1])))) {
        best = std::max(best, suffix.size());
      }
    }
    return best;
  }

 private:
  std::set<std::string> normal_, wildcard_, exception_;
};

std::string to_ascii(const std::string& name) {
  UErrorCode error = U_ZERO_ERROR;
  static UIDNA* const idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII, &error);
  char out[256];
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  error = U_ZERO_ERROR;
  const int32_t length = uidna_nameToASCII_UTF8(idna, name.data(), static_cast<int32_t>(name.size()),
                                                out, sizeof out, &info, &error);
  EXPECT_TRUE(U_SUCCESS(error) && info.errors == 0) << name;
  return std::string(out, static_cast<std::size_t>(std::max(length, 0)));
}

TEST(PublicSuffix, AgreesWithThePlainAlgorithmOnEveryRule) {
  const std::vector<PslRule> rules = test_data::read_psl_file(NATIVE_PSL_FILE);
  ASSERT_FALSE(rules.empty());
  ReferenceMatcher reference;
  std::vector<std::string> names;
  for (const PslRule& rule : rules) {
    const std::string ascii = to_ascii(rule.name);
    reference.add(rule.kind, ascii);
    for (const char* prefix : {"", "a.", "b.a."}) names.push_back(prefix + ascii);
  }
  for (const std::string& name : names) {
    ASSERT_EQ(public_suffix_length(name), reference.suffix_length(name)) << name;
  }
}

// The rule the matcher gives with a suffix is the table's entry for exactly
// that suffix, whether the suffix came from a rule, a wildcard, an exception
// or the last label, and also for keys that are no rule of the list ("test").
TEST(PublicSuffix, NamesTheTableEntryOfExactlyItsSuffix) {
  std::vector<std::string> names = {"example.test", "zz", "example.zz", "a.b.ck", "www.ck", "a.www.ck",
                                    "a.city.kawasaki.jp", "example.xn--fiq64b"};
  for (const PslRule& rule : test_data::read_psl_file(NATIVE_PSL_FILE)) {
    const std::string ascii = to_ascii(rule.name);
    for (const char* prefix : {"", "a."}) names.push_back(prefix + ascii);
  }
  for (const TldRule& entry : TLD_RULES.entries()) {
    const std::string_view key = entry.tld();
    const bool ascii = std::all_of(key.begin(), key.end(), [](char c) { return (c & 0x80) == 0; });
    // The matcher takes names a check has validated: ASCII, no "*".
    if (ascii && !key.starts_with("*.")) names.push_back("a." + std::string(key));
  }
  int found = 0;
  for (const std::string& name : names) {
    const PublicSuffix match = match_public_suffix(name);
    ASSERT_LE(match.length, name.size()) << name;
    const std::string_view suffix = std::string_view(name).substr(name.size() - match.length);
    ASSERT_EQ(match.rule, TLD_RULES.find(suffix)) << name;
    found += match.rule != nullptr;
  }
  EXPECT_GT(found, 0);
  EXPECT_EQ(match_public_suffix("example.test").rule, TLD_RULES.find("test"));
  EXPECT_NE(match_public_suffix("example.test").rule, nullptr);
}

}  // namespace
}  // namespace native
