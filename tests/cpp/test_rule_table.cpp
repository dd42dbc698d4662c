/*
 * Checks the generated TLD_RULES table against the inputs it was built from, the Public Suffix
 * List file and the brand file, and against policies written out here. A Policy holds the expected
 * field values. expect_policy looks a key up exactly and compares every field, with maximum
 * length, length basis, charset and IDN characters the same for all entries checked. Helpers build
 * the default, closed, brand and US-state policies with the pages each cites. expected_keys
 * recounts the keys from the files. The tests check the key set, the record invariants and the
 * prepared success reasons, plus exact counts only when the build used the pinned list snapshot.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generated.h"
#include "rule_table_data.h"
#include "psl_file.h"

namespace native {
namespace {

using namespace std::string_view_literals;
using test_data::PslRule;
using Sources = std::vector<std::pair<std::string, std::string>>;

// The generic TLD list cited for the note, reason and registrability of every brand entry.
constexpr std::string_view kGtldList = "https://www.icann.org/resources/registries/gtlds/v2/gtlds.json";
constexpr std::string_view kBrandNote = "ICANN Spec 13 brand TLD; not open for public registration";
// Compared with the digest the build recorded for its list, so that the snapshot counts are only
// checked for this one list.
constexpr std::string_view kPinnedPslSha256 =
    "f035347054c5cec93e644e4e741d07515369076352a4f96fe00ea6496700b6f8";

constexpr std::string_view kIanaRootDb = "https://www.iana.org/domains/root/db/";
constexpr std::string_view kUsArticle = "https://en.wikipedia.org/wiki/.us";

// The page cited for one TLD's registrability: the base followed by the ASCII TLD and ".html",
// e.g. "uk.html" for "uk".
std::string iana_page(std::string_view tld) {
  return std::string(kIanaRootDb) + std::string(tld) + ".html";
}

// Copies a TextList into strings so it can be compared with a Policy's vectors.
std::vector<std::string> texts(const TextList& list) {
  return {list.begin(), list.end()};
}

// Keeps the stored order of the (field, reference) pairs, so that order counts when they are
// compared.
Sources sources_of(const TldRule& rule) {
  Sources out;
  for (const SourcePair pair : rule.sources()) out.emplace_back(pair.field, pair.reference);
  return out;
}

// Reads one brand key per line, skipping empty lines and lines starting with "#". If the file
// cannot be opened the result is empty, and the brand tests then check nothing.
std::vector<std::string> read_brands() {
  std::ifstream in(NATIVE_BRAND_FILE);
  std::vector<std::string> brands;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') brands.push_back(line);
  }
  return brands;
}

// The fields every policy shares unless a data row sets them.
struct Policy {
  // The defaults describe an open entry with no reason, note, restrictions or banned labels and a
  // minimum length of 1. `sources` starts empty, so every builder must set it.
  Registrability registerable = Registrability::yes;
  std::optional<ClosedReason> reason;
  std::optional<std::string_view> note;
  std::vector<std::string> restrictions;
  std::uint8_t min_length = 1;
  std::vector<std::string> banned;
  Sources sources;
};

// ASSERT_NE returns from this helper only, so a missing key is reported and the calling test goes
// on to its next key.
void expect_policy(std::string_view key, const Policy& want) {
  SCOPED_TRACE(std::string(key));
  const TldRule* rule = TLD_RULES.find(key);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->tld(), key);
  EXPECT_EQ(rule->registerable(), want.registerable);
  EXPECT_EQ(rule->reason(), want.reason);
  EXPECT_EQ(rule->note(), want.note);
  EXPECT_EQ(texts(rule->restrictions()), want.restrictions);
  EXPECT_EQ(rule->min_length(), want.min_length);
  EXPECT_EQ(rule->max_length(), 63);
  EXPECT_EQ(rule->length_basis(), LengthBasis::ascii);
  EXPECT_EQ(texts(rule->banned()), want.banned);
  EXPECT_EQ(rule->charset(), Charset::ascii);
  EXPECT_EQ(rule->idn_chars(), "");
  EXPECT_EQ(sources_of(*rule), want.sources);
}

// Cites only the registrability page of the ASCII form of the last label, so a Unicode key such as
// "рф" cites the page of "xn--p1ai".
Policy default_policy(std::string_view ascii_tld) {
  Policy policy;
  policy.sources = {{"registerable", iana_page(ascii_tld)}};
  return policy;
}

// One page is cited for note, reason and registerable, in field-name order, which is the order the
// table stores.
Policy closed(std::optional<ClosedReason> reason, std::string_view note, const std::string& source) {
  Policy policy;
  policy.registerable = Registrability::no;
  policy.reason = reason;
  policy.note = note;
  policy.sources = {{"note", source}, {"reason", source}, {"registerable", source}};
  return policy;
}

Policy brand_policy() { return closed(ClosedReason::brand_tld, kBrandNote, std::string(kGtldList)); }

// The list's geographic names under us: the states, DC and the territories.
bool is_us_state(std::string_view key) {
  // Matches two lowercase ASCII letters followed by ".us", e.g. "mo.us". Entries with a policy of
  // their own match too, so callers exclude those first.
  return key.size() == 5 && key.ends_with(".us") &&
         std::all_of(key.begin(), key.begin() + 2, [](char c) { return c >= 'a' && c <= 'z'; });
}

// Same as the default policy, but citing the article on .us instead of a per-TLD page.
Policy us_state_policy() {
  Policy policy;
  policy.sources = {{"registerable", std::string(kUsArticle)}};
  return policy;
}

// These entries differ from the default: one has a minimum length, one a banned label, one is
// restricted with a note, and two are closed. Each source list is written in field-name order.
TEST(RuleTable, EntriesWithAPolicyOfTheirOwn) {
  expect_policy("com", default_policy("com"));

  Policy co_uk;
  co_uk.min_length = 3;
  co_uk.sources = {{"min_length", "https://www.nominet.uk/"}, {"registerable", iana_page("uk")}};
  expect_policy("co.uk", co_uk);

  Policy sk;
  sk.banned = {"za"};
  sk.sources = {{"banned", "https://sk-nic.sk/"}, {"registerable", "https://sk-nic.sk/"}};
  expect_policy("sk", sk);

  Policy de;
  de.registerable = Registrability::restricted;
  de.note = ".de requires eligibility (resident)";
  de.restrictions = {"resident"};
  de.sources = {{"note", "https://www.denic.de/"},
                {"registerable", "https://www.denic.de/"},
                {"restrictions", "https://www.denic.de/"}};
  expect_policy("de", de);

  expect_policy("mo.us", closed(ClosedReason::government,
                                ".mo.us is reserved for Missouri government use",
                                std::string(kUsArticle)));
  expect_policy("test", closed(ClosedReason::infrastructure,
                               ".test is reserved for testing and not open for public registration",
                               "https://www.iana.org/domains/reserved"));
}

// Each text must be absent. Case variants, leading or trailing dots and spaces, an embedded NUL
// and a prefix all miss, as do names that are no key, such as parents of wildcard rules.
TEST(RuleTable, LookupIsExactText) {
  for (std::string_view text : {"CO.UK"sv, "Co.uk"sv, "de."sv, " de"sv, ".de"sv, "de\0"sv, "d"sv,
                                ""sv, "za"sv, "ck"sv, "kawasaki.jp"sv, "xn--p1ai"sv,
                                "github.io"sv, "*.co.uk"sv, "\xd1\x80"sv}) {
    EXPECT_EQ(TLD_RULES.find(text), nullptr) << '"' << text << '"';
  }
}

TEST(RuleTable, WildcardExceptionAndUnicodeKeysHoldTheDefaultPolicy) {
  // Wildcard keys keep their "*.", and exception and Unicode keys are stored as written. Each
  // takes the default policy, citing the page of its ASCII last label.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"co.za", "za"}, {"*.ck", "ck"}, {"*.kawasaki.jp", "jp"}, {"www.ck", "ck"},
      {"city.kawasaki.jp", "jp"}, {"рф", "xn--p1ai"}, {"個人.hk", "hk"},
  };
  for (const auto& [key, ascii_tld] : cases) expect_policy(key, default_policy(ascii_tld));
}

TEST(RuleTable, BrandsTakeTheBrandPolicy) {
  for (const std::string& brand : read_brands()) expect_policy(brand, brand_policy());
}

// The Unicode form holds the default policy citing its ASCII form's page, while the ASCII form
// holds the brand policy, so the two forms are separate entries.
TEST(RuleTable, InternationalisedBrandsAreKeysInBothForms) {
  const std::pair<std::string_view, std::string_view> brands[] = {
      {"香格里拉", "xn--5su34j936bgsg"}, {"联通", "xn--8y0a063a"},   {"微博", "xn--9krt00a"},
      {"淡马锡", "xn--b4w605ferd"},      {"アマゾン", "xn--cckwcxetd"}, {"中信", "xn--fiq64b"},
      {"谷歌", "xn--flw351e"},           {"電訊盈科", "xn--fzys8d69uvgm"},
      {"亚马逊", "xn--jlq480n2rg"},      {"飞利浦", "xn--kcrx77d1x4a"}, {"嘉里", "xn--w4rs40l"},
  };
  for (const auto& [unicode, ascii] : brands) {
    expect_policy(unicode, default_policy(ascii));
    expect_policy(ascii, brand_policy());
    EXPECT_NE(TLD_RULES.find(unicode), TLD_RULES.find(ascii));
  }
}

TEST(RuleTable, EveryEntryKeepsTheRecordInvariants) {
  // The only field names a source pair may cite.
  const std::set<std::string_view> fields = {
      "tld", "registerable", "reason", "note", "restrictions", "min_length",
      "max_length", "length_basis", "banned", "charset", "idn_chars", "sources"};
  ASSERT_EQ(TLD_RULES.entries().size(), TldRuleTable::size());
  for (const TldRule& rule : TLD_RULES.entries()) {
    SCOPED_TRACE(std::string(rule.tld()));
    // find must return this very entry, which fails if a key appears twice.
    EXPECT_EQ(TLD_RULES.find(rule.tld()), &rule);
    EXPECT_FALSE(rule.tld().empty());
    EXPECT_EQ(std::count_if(rule.tld().begin(), rule.tld().end(),
                            [](char c) { return c >= 'A' && c <= 'Z'; }),
              0);
    ASSERT_FALSE(rule.sources().empty());
    int registerable_pairs = 0;
    // References must use https and fields must strictly increase, which rules out a repeated
    // field and fixes the order. Exactly one pair must cite registerable.
    for (std::size_t i = 0; i < rule.sources().size(); ++i) {
      EXPECT_TRUE(fields.contains(rule.sources()[i].field)) << rule.sources()[i].field;
      EXPECT_TRUE(rule.sources()[i].reference.starts_with("https://"));
      if (i > 0) {
        EXPECT_LT(rule.sources()[i - 1].field, rule.sources()[i].field);
      }
      registerable_pairs += rule.sources()[i].field == "registerable";
    }
    EXPECT_EQ(registerable_pairs, 1);
    // A reason exists exactly when the entry is closed. A note exists whenever the entry is not
    // plainly open, so for closed and restricted entries, and it is never empty.
    EXPECT_EQ(rule.reason().has_value(), rule.registerable() == Registrability::no);
    EXPECT_EQ(rule.note().has_value(), rule.registerable() != Registrability::yes);
    if (rule.note()) {
      EXPECT_FALSE(rule.note()->empty());
    }
    EXPECT_LE(rule.min_length(), rule.max_length());
    EXPECT_EQ(rule.max_length(), 63);
  }
}

// The texts of a passed check written out here, not by the code under test.
std::vector<std::string> passed_check_reasons(const TldRule& rule) {
  // The IDN line appears only for the IDN charset, between the syntax line and the length line.
  // The length line prints the rule's own bounds, e.g. "(3-63)" for co.uk.
  std::vector<std::string> expected = {"DNS syntax: ok"};
  if (rule.charset() == Charset::idn) expected.emplace_back("TLD rule: IDN characters ok");
  expected.push_back("TLD rule: label length ok (" + std::to_string(rule.min_length()) + "-" +
                     std::to_string(rule.max_length()) + ")");
  expected.emplace_back("TLD rule: label not in banned list");
  return expected;
}

// The block stored with each entry must equal both these texts and the block success_reasons
// builds at run time from the same charset and lengths.
TEST(RuleTable, EveryEntryHoldsTheReasonsOfAPassedCheckUnderItsRule) {
  for (const TldRule& rule : TLD_RULES.entries()) {
    SCOPED_TRACE(std::string(rule.tld()));
    ReasonList prepared;
    prepared.append(rule.success_reasons());
    EXPECT_EQ(prepared, passed_check_reasons(rule));
    // The block made at compile time is the one a rule written in code gets.
    ReasonList built;
    built.append(success_reasons(rule.charset(), rule.min_length(), rule.max_length()));
    EXPECT_EQ(prepared, built);
  }
}

// The keys the table should hold, recounted from the input files.
struct ExpectedKeys {
  std::map<std::string, PslRule::Kind> from_list;  // ICANN rules by key
  std::vector<std::string> brands;
  // Every key the table must hold: the ICANN rules, the brands and "test".
  std::set<std::string> all;
};

ExpectedKeys expected_keys() {
  ExpectedKeys keys;
  for (const PslRule& rule : test_data::read_psl_file(NATIVE_PSL_FILE)) {
    // Rules outside the ICANN section are skipped. Wildcards are keyed with "*." before the name,
    // other rules by the name as written.
    if (!rule.icann) continue;
    const std::string key = rule.kind == PslRule::Kind::wildcard ? "*." + rule.name : rule.name;
    keys.from_list.emplace(key, rule.kind);
    keys.all.insert(key);
  }
  keys.brands = read_brands();
  keys.all.insert(keys.brands.begin(), keys.brands.end());
  keys.all.insert("test");
  return keys;
}

TEST(RuleTable, KeySetIsTheIcannRulesTheBrandsAndTest) {
  const ExpectedKeys keys = expected_keys();
  // Equal sizes and every expected key found together mean the table holds these keys and no
  // others.
  EXPECT_EQ(TldRuleTable::size(), keys.all.size());
  for (const std::string& key : keys.all) EXPECT_NE(TLD_RULES.find(key), nullptr) << key;
  for (const PslRule& rule : test_data::read_psl_file(NATIVE_PSL_FILE)) {
    // Non-ICANN rules that are not keys for another reason must not be found.
    if (!rule.icann && !keys.all.contains(rule.name)) {
      EXPECT_EQ(TLD_RULES.find(rule.name), nullptr) << rule.name;
    }
  }
  // Entries with a policy of their own are skipped. Every other entry must be a US state with that
  // policy, or take the default keyed by the text after its last dot.
  std::set<std::string> special = {"test", "mo.us", "de", "co.uk", "sk"};
  special.insert(keys.brands.begin(), keys.brands.end());
  for (const TldRule& rule : TLD_RULES.entries()) {
    if (special.contains(std::string(rule.tld()))) continue;
    if (is_us_state(rule.tld())) {
      expect_policy(rule.tld(), us_state_policy());
      continue;
    }
    // For a one-label key rfind returns npos, and npos + 1 wraps to 0, so the whole key is taken.
    const std::string_view tld = rule.tld().substr(rule.tld().rfind('.') + 1);
    if (std::all_of(tld.begin(), tld.end(), [](char c) { return (c & 0x80) == 0; })) {
      expect_policy(rule.tld(), default_policy(tld));
    } else {
      // A non-ASCII last label gives no ASCII page to build here, so only this much is checked:
      // the entry is open and has one source, on a page named after an xn-- form.
      EXPECT_EQ(rule.registerable(), Registrability::yes) << rule.tld();
      ASSERT_EQ(rule.sources().size(), 1u) << rule.tld();
      EXPECT_TRUE(rule.sources()[0].reference.starts_with(std::string(kIanaRootDb) + "xn--"))
          << rule.tld();
    }
  }
}

std::size_t label_count(std::string_view key) {
  // One more than the number of dots, e.g. 3 for "city.kawasaki.jp".
  return 1 + static_cast<std::size_t>(std::count(key.begin(), key.end(), '.'));
}

TEST(RuleTable, CountsOfThePinnedSnapshot) {
  // The counts hold for one snapshot only, so another list skips this test rather than failing it.
  if (generated::kPslSha256 != kPinnedPslSha256) {
    GTEST_SKIP() << "built from another Public Suffix List";
  }
  const ExpectedKeys keys = expected_keys();
  std::map<std::size_t, int> by_labels;
  std::map<Registrability, int> by_registerable;
  int non_ascii = 0, wildcard = 0, exception = 0, ace = 0, without_parent = 0;
  for (const TldRule& rule : TLD_RULES.entries()) {
    const std::string_view key = rule.tld();
    ++by_labels[label_count(key)];
    ++by_registerable[rule.registerable()];
    // Every byte of a multi-byte UTF-8 sequence has the high bit set, and any() counts each such
    // key once.
    non_ascii += std::any_of(key.begin(), key.end(), [](char c) { return c & 0x80; });
    wildcard += key.starts_with("*.");
    ace += key.starts_with("xn--");
    const auto found = keys.from_list.find(std::string(key));
    // A key counts as an exception only through its rule kind in the list, since the key text does
    // not show it.
    exception += found != keys.from_list.end() && found->second == PslRule::Kind::exception;
    const std::size_t dot = key.find('.');
    // Counts dotted keys whose text after the first dot is no key, e.g. "*.ck" counts only if "ck"
    // is absent.
    without_parent += dot != std::string_view::npos && !TLD_RULES.find(key.substr(dot + 1));
  }
  EXPECT_EQ(TldRuleTable::size(), 6946u);
  // Both maps split the whole table: 1454 + 3498 + 1991 + 3 and 6574 + 371 + 1 each sum to 6946.
  EXPECT_EQ(by_labels, (std::map<std::size_t, int>{{1, 1454}, {2, 3498}, {3, 1991}, {4, 3}}));
  EXPECT_EQ(non_ascii, 444);
  EXPECT_EQ(wildcard, 16);
  EXPECT_EQ(exception, 8);
  EXPECT_EQ(ace, 11);
  EXPECT_EQ(without_parent, 61);
  EXPECT_EQ(by_registerable, (std::map<Registrability, int>{{Registrability::yes, 6574},
                                                            {Registrability::no, 371},
                                                            {Registrability::restricted, 1}}));
  EXPECT_EQ(std::count_if(TLD_RULES.entries().begin(), TLD_RULES.entries().end(),
                          [](const TldRule& rule) { return is_us_state(rule.tld()); }),
            55);
  std::set<std::string_view> references;
  for (const TldRule& rule : TLD_RULES.entries()) {
    for (const SourcePair& pair : rule.sources()) references.insert(pair.reference);
  }
  // Counts distinct reference texts over all entries' source pairs.
  EXPECT_EQ(references.size(), 1097u);
}

// co.uk cites one page for its minimum length and another for its registrability. Every other
// entry cites a single page, however many fields it covers.
TEST(RuleTable, OnlyCoUkCitesMoreThanOnePage) {
  std::vector<std::string_view> citing_several;
  for (const TldRule& rule : TLD_RULES.entries()) {
    std::set<std::string_view> pages;
    for (const SourcePair& pair : rule.sources()) pages.insert(pair.reference);
    if (pages.size() > 1) citing_several.push_back(rule.tld());
  }
  EXPECT_THAT(citing_several, testing::ElementsAre("co.uk"));
}

}  // namespace
}  // namespace native
