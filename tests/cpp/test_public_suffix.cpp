// The matcher over the list the build used, for what only the whole list
// shows; the algorithm's cases are tested over a small list of their own
// (public_suffix_fixture/).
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

using test_data::PslRule;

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
  std::vector<std::string> names;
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
}

}  // namespace
}  // namespace native
