// libFuzzer target: any bytes through the check and the suffix lookup must
// end in a well-formed result, and the check's conversion must be what one
// ICU conversion of the whole name gives.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "registry.h"
#include "whole_name_reference.h"

namespace {

using native::CheckResult;
using native::CheckStatus;
using native::TldRule;

// Aborting makes libFuzzer keep the input as a crash. Only its size is printed, not its bytes.
void fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "broken invariant: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

// Any status numbered above unknown counts as out of range. A result other than yes carries
// exactly one reason, and a yes carries three or four reasons, the first being the syntax finding.
void expect_well_formed(const CheckResult& result, std::string_view input) {
  if (static_cast<unsigned>(result.status) > static_cast<unsigned>(CheckStatus::unknown)) {
    fail("status out of range", input);
  }
  if (result.status != CheckStatus::yes) {
    if (result.reasons.size() != 1) fail("not exactly one reason", input);
    return;
  }
  if (result.reasons.size() < 3 || result.reasons.size() > 4) fail("yes without 3 or 4 reasons", input);
  if (result.reasons.front() != "DNS syntax: ok") fail("yes not led by the syntax finding", input);
}

// The built-in table has no internationalised rule; these reach those paths.
constexpr native::CustomRule idn_rule(std::string_view tld, std::string_view chars, native::LengthBasis basis) {
  // Every field but tld, chars and basis is fixed: registerable, idn charset, lengths 2 to 20,
  // nothing banned.
  return native::CustomRule::Fields{.tld = tld,
                 .registerable = native::Registrability::yes,
                 .reason = std::nullopt,
                 .note = std::nullopt,
                 .restrictions = {},
                 .min_length = 2,
                 .max_length = 20,
                 .length_basis = basis,
                 .banned = {},
                 .charset = native::Charset::idn,
                 .idn_chars = chars,
                 .sources = {}};
}

// One rule has a non-empty set counted in ascii and the other an empty set counted in unicode, so
// both bases and an empty set are reached.
constexpr std::array kIdnRules = {
    idn_rule("com", "\u00E4\u00F6\u00FC\u00DF\u4E2D", native::LengthBasis::ascii),
    idn_rule("net", "", native::LengthBasis::unicode),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  expect_well_formed(native::Registry().check(input), input);
  // The same input is checked against these custom rules instead of the built-in registry.
  expect_well_formed(native::check_domain(input, native::RuleList(kIdnRules)), input);
  fuzz::expect_same_conversion(input);
  // Looking up the raw input as a suffix may find nothing, but an entry it does find must have a
  // non-empty key.
  if (const TldRule* rule = native::Registry().tld_info(input); rule != nullptr && rule->tld().empty()) {
    fail("lookup found an entry without a key", input);
  }
  return 0;
}
