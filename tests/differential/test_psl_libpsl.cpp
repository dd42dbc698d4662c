// The registrable domain that a check implies, compared with libpsl's, over a
// corpus built from every rule of the list the build used.
#include <gtest/gtest.h>
#include <libpsl.h>

#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "idna.h"
#include "registry.h"

namespace {

constexpr std::string_view kSubdomainMiddle = "' is a subdomain of '";
constexpr std::string_view kSubdomainEnd = "' \xE2\x80\x94 retry with '";
constexpr std::string_view kSuffixStart = "no registrable label found \xE2\x80\x94 '";

struct Implied {
  bool syntax_failed = false;  // the check stopped before any suffix was derived
  std::optional<std::string> domain;
};

// The domain is nullopt when the check says the name is itself a public suffix.
Implied implied_registrable_domain(std::string_view name) {
  const native::CheckResult result = native::Registry().check(name);
  const std::string reason(*result.reasons.begin());
  if (reason.starts_with("DNS syntax: ") && reason != "DNS syntax: ok") return {true, std::nullopt};
  if (reason.starts_with(kSuffixStart)) return {false, std::nullopt};
  if (const auto middle = reason.find(kSubdomainMiddle); reason.starts_with('\'') && middle != std::string::npos) {
    const auto start = middle + kSubdomainMiddle.size();
    return {false, reason.substr(start, reason.find(kSubdomainEnd, start) - start)};
  }
  native::TextBuffer scratch;
  return {false, std::string(native::idna_to_ascii(name, scratch).text)};
}

std::vector<std::string> read_rules(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> rules;
  for (std::string line; std::getline(in, line);) {
    if (const auto end = line.find_first_of(" \t\r"); end != std::string::npos) line.erase(end);
    if (line.empty() || line.starts_with("//")) continue;
    rules.push_back(line);
  }
  return rules;
}

std::string to_ascii(std::string_view name) {
  native::TextBuffer scratch;
  const native::AsciiForm ascii = native::idna_to_ascii(name, scratch);
  EXPECT_EQ(ascii.outcome, native::Conversion::converted) << name;
  return std::string(ascii.text);
}

// Every rule in its own form and, for an internationalised one, in "xn--" form;
// each with zero, one and two labels prepended; wildcards and exceptions with
// several choices for the label in the asterisk's place or above the exception.
std::vector<std::string> corpus_from_rules(const std::vector<std::string>& rules) {
  const std::vector<std::string> labels = {"a", "example", "xn--bcher-kva", "www", "city", "123", "a-b"};
  std::vector<std::string> bases;
  for (const std::string& rule : rules) {
    std::string name = rule;
    if (name.starts_with('!')) name.erase(0, 1);
    std::vector<std::string> forms = {name};
    if (const std::string ascii = to_ascii(name); ascii != name) forms.push_back(ascii);
    for (const std::string& form : forms) {
      if (form.starts_with("*.")) {
        const std::string parent = form.substr(2);
        bases.push_back(parent);
        for (const std::string& label : labels) bases.push_back(label + "." + parent);
      } else {
        bases.push_back(form);
      }
    }
  }
  std::vector<std::string> corpus;
  for (const std::string& base : bases) {
    corpus.push_back(base);
    corpus.push_back("shop." + base);
    corpus.push_back("a.shop." + base);
  }
  return corpus;
}

// Names made of random labels over random rules and over last labels that no
// rule names.
std::vector<std::string> random_names(const std::vector<std::string>& rules, std::size_t count) {
  std::mt19937 random(20260905);
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  const auto label = [&] {
    // A leading letter keeps the label valid next to a right-to-left suffix.
    std::string text(1 + random() % 12, 'a');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    text.front() = alphabet[random() % 26];
    return text;
  };
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    std::string rule = rules[random() % rules.size()];
    if (rule.starts_with('!')) rule.erase(0, 1);
    if (rule.starts_with("*.")) rule = label() + rule.substr(1);
    std::string name = i % 5 == 0 ? label() : to_ascii(rule);
    for (std::size_t depth = random() % 4; depth > 0; --depth) name = label() + "." + name;
    names.push_back(name);
  }
  return names;
}

struct PslDeleter {
  void operator()(psl_ctx_t* psl) const { psl_free(psl); }
};

// Documented difference: libpsl takes the parent of a wildcard rule ("b.c" of
// "*.b.c") for a public suffix even when no rule covers it; in the list's
// algorithm a wildcard covers only names with a label in the asterisk's place.
// Such a parent is a registrable domain when the name less its first label is
// a public suffix, and otherwise has the registrable domain of that name.
class Libpsl {
 public:
  explicit Libpsl(const std::vector<std::string>& rules) : psl_(psl_load_file(NATIVE_PSL_FILE)) {
    const std::set<std::string> rule_set(rules.begin(), rules.end());
    const auto covered = [&](const std::string& name) {
      const auto dot = name.find('.');
      return rule_set.contains(name) || (dot != std::string::npos && rule_set.contains(std::string("*").append(name, dot)));
    };
    for (const std::string& rule : rules) {
      const std::string parent = rule.substr(2);
      if (rule.starts_with("*.") && parent.find('.') != std::string::npos && !covered(parent)) {
        uncovered_wildcard_parents_.insert(parent);
      }
    }
  }

  bool loaded() const { return psl_ != nullptr; }

  std::optional<std::string> registrable_domain(const std::string& ascii) const {
    if (uncovered_wildcard_parents_.contains(ascii)) {
      const std::string parent = ascii.substr(ascii.find('.') + 1);
      return registrable_domain(parent).value_or(ascii);
    }
    const char* found = psl_registrable_domain(psl_.get(), ascii.c_str());
    return found ? std::optional<std::string>(found) : std::nullopt;
  }

 private:
  std::unique_ptr<psl_ctx_t, PslDeleter> psl_;
  std::set<std::string> uncovered_wildcard_parents_;
};

class LibpslDifferential : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rules_ = read_rules(NATIVE_PSL_FILE);
    libpsl_ = std::make_unique<Libpsl>(rules_);
  }

  static void expect_same_as_libpsl(const std::vector<std::string>& names) {
    ASSERT_TRUE(libpsl_->loaded()) << "libpsl could not load " << NATIVE_PSL_FILE;
    std::size_t differences = 0;
    for (const std::string& name : names) {
      const Implied ours = implied_registrable_domain(name);
      ASSERT_FALSE(ours.syntax_failed) << name << ": " << *native::Registry().check(name).reasons.begin();
      const std::optional<std::string> expected = libpsl_->registrable_domain(to_ascii(name));
      if (ours.domain != expected && ++differences <= 20) {
        ADD_FAILURE() << name << ": check implies " << ours.domain.value_or("(a public suffix)")
                      << ", libpsl " << expected.value_or("(a public suffix)");
      }
    }
    EXPECT_EQ(differences, 0u);
  }

  static inline std::unique_ptr<Libpsl> libpsl_;
  static inline std::vector<std::string> rules_;
};

TEST_F(LibpslDifferential, EveryRuleWithPrependedLabels) {
  ASSERT_GT(rules_.size(), 9000u);
  expect_same_as_libpsl(corpus_from_rules(rules_));
}

TEST_F(LibpslDifferential, RandomNames) { expect_same_as_libpsl(random_names(rules_, 50000)); }

}  // namespace
