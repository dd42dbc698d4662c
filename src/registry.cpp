#include "registry.h"

#include <algorithm>
#include <charconv>

#include "ascii.h"
#include "checker.h"
#include "idna.h"
#include "public_suffix.h"
#include "rule_table_data.h"
#include "text_buffer.h"
#include "utf8.h"

namespace native {
namespace {

// A number written into a small inline buffer, for building messages.
class Number {
 public:
  explicit Number(unsigned long long value, int base = 10) noexcept
      : size_(static_cast<std::size_t>(
            std::to_chars(digits_, digits_ + sizeof(digits_), value, base).ptr - digits_)) {}
  std::string_view view() const noexcept { return {digits_, size_}; }

 private:
  char digits_[24];
  std::size_t size_;
};

// "U+" notation: upper-case hexadecimal, at least four digits.
class CodePointName {
 public:
  explicit CodePointName(char32_t code_point) noexcept {
    const Number hex(code_point, 16);
    const std::string_view digits = hex.view();
    const std::size_t padding = digits.size() < 4 ? 4 - digits.size() : 0;
    for (std::size_t i = 0; i < padding; ++i) text_[size_++] = '0';
    for (const char digit : digits) {
      text_[size_++] = (digit >= 'a' && digit <= 'f') ? static_cast<char>(digit - 'a' + 'A') : digit;
    }
  }
  std::string_view view() const noexcept { return {text_, size_}; }

 private:
  char text_[8];
  std::size_t size_ = 0;
};

bool contains_char(std::string_view text, char32_t code_point) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = decode_utf8(text, at);
    if (c.code_point == code_point) return true;
    at += c.length;
  }
  return false;
}

std::size_t count_chars(std::string_view text) noexcept {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += decode_utf8(text, at).length) ++count;
  return count;
}

bool has_non_ascii(std::string_view text) noexcept {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

bool is_label_ascii(char32_t c) noexcept {
  return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view drop_trailing_dots(std::string_view text) noexcept {
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

std::string_view last_label(std::string_view name) noexcept {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

// A result of one reason, the parts joined. Results are default-initialised
// and then filled: a braced initialiser makes the compiler zero the whole
// inline buffer first.
template <class... Parts>
CheckResult single(CheckStatus status, const Parts&... parts) {
  CheckResult result;
  result.status = status;
  result.reasons.add(parts...);
  return result;
}

template <class... Parts>
CheckResult refused(const Parts&... parts) {
  return single(CheckStatus::no, parts...);
}

CheckResult no_data(std::string_view suffix) {
  return single(CheckStatus::unknown, "No data available for TLD '", suffix, "'");
}

template <class Rule>
void add_closed_reason(ReasonList& reasons, const Rule& rule);
template <class Rule>
void add_restricted_reason(ReasonList& reasons, const Rule& rule);

// The label left of the suffix, in ASCII form and as typed.
struct FirstLabel {
  std::string_view ascii;
  std::string_view typed;
  bool typed_is_ascii;  // known from the conversion, which read every byte
};

// The tests of rule R on a name that is one label under R's suffix.
template <class Rule>
CheckStatus rule_verdict(const Rule& rule, const FirstLabel& first, ReasonList& reasons) {
  const std::string_view label = first.ascii;
  const std::string_view typed_first = first.typed;
  if (rule.charset() == Charset::idn) {
    const std::string_view idn_chars = rule.idn_chars();
    if (!idn_chars.empty() && !idn_characters_allowed(typed_first, idn_chars)) {
      if (const auto c = first_disallowed_idn_char(typed_first, idn_chars)) {
        reasons.add("TLD rule: character '", Utf8Encoded(*c).view(), "' (U+", CodePointName(*c).view(),
                     ") is not allowed under .", rule.tld(), " (allowed IDN characters: ", idn_chars,
                     ")");
        return CheckStatus::no;
      }
    }
  } else if (label.starts_with("xn--") || (!first.typed_is_ascii && has_non_ascii(typed_first))) {
    reasons.add("TLD rule: .", rule.tld(), " does not support IDN (charset is ASCII only)");
    return CheckStatus::no;
  }

  const bool counts_bytes = rule.length_basis() == LengthBasis::ascii || first.typed_is_ascii;
  const std::size_t length = counts_bytes ? label.size() : count_chars(typed_first);
  if (length < rule.min_length()) {
    reasons.add("TLD rule: label too short (min ", Number(rule.min_length()).view(), ", got ",
                 Number(length).view(), ") under .", rule.tld());
    return CheckStatus::no;
  }
  if (length > rule.max_length()) {
    reasons.add("TLD rule: label too long (max ", Number(rule.max_length()).view(), ", got ",
                 Number(length).view(), ") under .", rule.tld());
    return CheckStatus::no;
  }

  if (is_banned_label(rule.banned(), label)) {
    reasons.add("TLD rule: label '", label, "' is banned under .", rule.tld());
    return CheckStatus::no;
  }

  switch (rule.registerable()) {
    case Registrability::restricted:
      add_restricted_reason(reasons, rule);
      return CheckStatus::restricted;
    case Registrability::no:
      add_closed_reason(reasons, rule);
      return CheckStatus::no;
    case Registrability::yes:
      break;
  }
  reasons.append(rule.success_reasons());
  return CheckStatus::yes;
}

// One named result, so that it is built in place of the caller's.
template <class Rule>
CheckResult apply_rule(const Rule& rule, const FirstLabel& first) {
  CheckResult result;
  result.status = rule_verdict(rule, first, result.reasons);
  return result;
}

// The rule of the suffix: the matcher has already found the built-in one.
const TldRule* rule_of(const TldRuleTable&, const PublicSuffix& match, std::string_view) noexcept {
  return match.rule;
}

const CustomRule* rule_of(const RuleList& rules, const PublicSuffix&, std::string_view suffix) noexcept {
  return rules.find(suffix);
}

// Longer than every key of the table, so a longer text needs no look-up.
constexpr std::size_t kLongestTldKey = 64;
static_assert(generated::kLongestRuleKey <= kLongestTldKey, "a key longer than tld_info looks up");

// The check of `trimmed` once converted: forced inline into each way of
// converting (check_domain), since the compiler would make one function of it
// and so take the form through memory.
template <class Rules>
[[gnu::always_inline]] inline CheckResult check_ascii_form(const AsciiForm& converted, std::string_view trimmed,
                                                           const Rules& rules) {
  switch (converted.outcome) {
    case Conversion::failed:
      return refused("DNS syntax: invalid IDNA input");
    case Conversion::too_long:
      // A form too long to keep fails the syntax test on its length,
      // whatever else it holds.
      return refused(kDomainTooLong);
    case Conversion::converted:
      break;
  }
  const std::string_view ascii = converted.text;
  if (const auto fault = fault_message(converted.syntax.fault)) return refused(*fault);

  // The matcher is pure, so one answer serves both the suffix and the
  // registrable domain.
  const std::size_t name_length = ascii.size();
  const PublicSuffix match = match_public_suffix(ascii);
  const std::size_t suffix_length = match.length;
  if (suffix_length == 0 || suffix_length > name_length) return no_data(last_label(ascii));
  const std::string_view suffix = ascii.substr(name_length - suffix_length);
  if (name_length < suffix_length + 2) {
    return refused("no registrable label found — '", suffix, "' is a TLD, not a domain");
  }
  const std::size_t dot = name_length - suffix_length - 1;
  // Any dot before this one means labels stand left of the registrable domain.
  if (converted.syntax.first_label_length != dot) {
    const std::string_view registrable = ascii.substr(ascii.rfind('.', dot - 1) + 1);
    return refused(
        "'", ascii, "' is a subdomain of '", registrable, "' — retry with '", registrable, "'");
  }

  const auto* rule = rule_of(rules, match, suffix);
  if (rule == nullptr) return no_data(suffix);
  // The tests of the typed label are blind to the case of A-Z. A name that
  // converted to itself has its dots where it had them as typed.
  const std::size_t typed_dot = converted.as_typed ? dot : trimmed.find('.');
  return apply_rule(*rule, {ascii.substr(0, dot), trimmed.substr(0, typed_dot), converted.as_typed});
}

}  // namespace

const CustomRule* RuleList::find(std::string_view key) const noexcept {
  for (const CustomRule& rule : rules_) {
    if (rule.tld() == key) return &rule;
  }
  return nullptr;
}

template <class Rules>
CheckResult check_domain(std::string_view domain, const Rules& rules) {
  const std::string_view trimmed = drop_trailing_dots(trim_white_space(domain));
  if (trimmed.empty()) return refused("DNS syntax: empty domain");

  // idna_to_ascii, its two ways apart: a form that converts to itself stays
  // in registers, where one form for both would be stored and read back.
  TextBuffer scratch;
  const TypedNameScan scan = scan_typed_name(trimmed);
  if (converts_to_itself(scan)) return check_ascii_form(form_of_itself(trimmed, scan, scratch), trimmed, rules);
  return check_ascii_form(convert_with_icu(trimmed, scratch), trimmed, rules);
}

const TldRule* Registry::tld_info(std::string_view tld) const noexcept {
  std::string_view text = trim_white_space(tld);
  while (!text.empty() && text.front() == '.') text.remove_prefix(1);
  if (text.empty() || text.size() > kLongestTldKey) return nullptr;
  char lowered[kLongestTldKey];
  copy_ascii_lower(text, lowered);
  return TLD_RULES.find({lowered, text.size()});
}

std::string_view registrable_label(std::string_view domain, std::string_view suffix) noexcept {
  if (domain.size() > suffix.size() && domain.ends_with(suffix) &&
      domain[domain.size() - suffix.size() - 1] == '.') {
    return domain.substr(0, domain.size() - suffix.size() - 1);
  }
  return domain;
}

bool idn_characters_allowed(std::string_view label, std::string_view allowed) noexcept {
  for (std::size_t at = 0; at < label.size();) {
    const Utf8Char c = decode_utf8(label, at);
    if (!is_label_ascii(c.code_point) && !contains_char(allowed, c.code_point)) return false;
    at += c.length;
  }
  return true;
}

std::optional<char32_t> first_disallowed_idn_char(std::string_view label,
                                                  std::string_view allowed) noexcept {
  for (std::size_t at = 0; at < label.size();) {
    const Utf8Char c = decode_utf8(label, at);
    if (c.code_point >= 0x80 && !contains_char(allowed, c.code_point)) return c.code_point;
    at += c.length;
  }
  return std::nullopt;
}

namespace {

std::string_view closed_sentence(std::optional<ClosedReason> reason) noexcept {
  constexpr std::string_view kNotOpen = " is not open for registration";
  if (!reason) return kNotOpen;
  switch (*reason) {
    case ClosedReason::brand_tld:
      return " is a brand TLD (ICANN Spec 13), not open for registration";
    case ClosedReason::infrastructure:
      return " is an infrastructure TLD, not open for registration";
    case ClosedReason::government:
      return " is a government TLD, not open for public registration";
    case ClosedReason::retired:
      return " is a retired TLD, not open for registration";
  }
  return kNotOpen;
}

template <class Rule>
void add_closed_reason(ReasonList& reasons, const Rule& rule) {
  if (const auto note = rule.note()) return reasons.add("TLD rule: ", *note);
  reasons.add("TLD rule: .", rule.tld(), closed_sentence(rule.reason()));
}

template <class Rule>
void add_restricted_reason(ReasonList& reasons, const Rule& rule) {
  if (const auto note = rule.note()) return reasons.add("TLD rule: ", *note);
  const auto restrictions = rule.restrictions();
  if (restrictions.empty()) return reasons.add("TLD rule: .", rule.tld(), " requires eligibility");
  reasons.add("TLD rule: .", rule.tld(), " requires eligibility (");
  for (std::size_t i = 0; i < restrictions.size(); ++i) {
    if (i > 0) reasons.extend_last(", ");
    reasons.extend_last(restrictions[i]);
  }
  reasons.extend_last(")");
}

}  // namespace

template <class Rule>
std::string closed_reason(const Rule& rule) {
  ReasonList reasons;
  add_closed_reason(reasons, rule);
  return std::string(reasons.front());
}

template <class Rule>
std::string restricted_reason(const Rule& rule) {
  ReasonList reasons;
  add_restricted_reason(reasons, rule);
  return std::string(reasons.front());
}

template std::string closed_reason(const TldRule&);
template std::string closed_reason(const CustomRule&);
template std::string restricted_reason(const TldRule&);
template std::string restricted_reason(const CustomRule&);
template CheckResult check_domain<TldRuleTable>(std::string_view, const TldRuleTable&);
template CheckResult check_domain<RuleList>(std::string_view, const RuleList&);

}  // namespace native
