// The rule record, its owned summary and the outcome of a check.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reason_list.h"
#include "table_text.h"

namespace native {

enum class Registrability : std::uint8_t { yes = 0, no = 1, restricted = 2 };
enum class ClosedReason : std::uint8_t { brand_tld = 0, infrastructure = 1, government = 2, retired = 3 };
enum class LengthBasis : std::uint8_t { ascii = 0, unicode = 1 };
enum class Charset : std::uint8_t { ascii = 0, idn = 1 };

constexpr std::string_view name(Registrability value) noexcept {
  switch (value) {
    case Registrability::yes: return "yes";
    case Registrability::no: return "no";
    case Registrability::restricted: return "restricted";
  }
  return {};
}

constexpr std::string_view name(ClosedReason value) noexcept {
  switch (value) {
    case ClosedReason::brand_tld: return "brand_tld";
    case ClosedReason::infrastructure: return "infrastructure";
    case ClosedReason::government: return "government";
    case ClosedReason::retired: return "retired";
  }
  return {};
}

constexpr std::string_view name(LengthBasis value) noexcept {
  switch (value) {
    case LengthBasis::ascii: return "ascii";
    case LengthBasis::unicode: return "unicode";
  }
  return {};
}

constexpr std::string_view name(Charset value) noexcept {
  switch (value) {
    case Charset::ascii: return "ascii";
    case Charset::idn: return "idn";
  }
  return {};
}

// A number below 256 in decimal, in a constant expression.
class DecimalByte {
 public:
  constexpr explicit DecimalByte(std::uint8_t value) noexcept {
    if (value >= 100) digits_[size_++] = static_cast<char>('0' + value / 100);
    if (value >= 10) digits_[size_++] = static_cast<char>('0' + value / 10 % 10);
    digits_[size_++] = static_cast<char>('0' + value % 10);
  }
  constexpr std::string_view view() const noexcept { return {digits_, size_}; }

 private:
  char digits_[3] = {};
  std::size_t size_ = 0;
};

// The reasons of a check that passes every test of a rule. They depend on the
// rule's charset and lengths only, so the table holds them ready, made by
// this function at compile time; a rule written in code has them made when a
// check passes.
constexpr PreparedReasons success_reasons(Charset charset, std::uint8_t min_length,
                                          std::uint8_t max_length) {
  PreparedReasons reasons;
  reasons.add("DNS syntax: ok");
  if (charset == Charset::idn) reasons.add("TLD rule: IDN characters ok");
  reasons.add("TLD rule: label length ok (", DecimalByte(min_length).view(), "-",
              DecimalByte(max_length).view(), ")");
  reasons.add("TLD rule: label not in banned list");
  return reasons;
}

// The longest list fits: evaluating it here proves no rule overruns a block.
static_assert(success_reasons(Charset::idn, 255, 255).size() == 4);

namespace generated {
// One block per distinct charset and pair of lengths of the table, written by
// tools/gen_rules.py.
extern const PreparedReasons kSuccessReasons[];
}  // namespace generated

// The constant policy of one suffix, a record of the static table only. Every
// text and list is an offset into the generator's arrays, so records hold no
// pointer; the accessors give the fields in their declared order, then the
// index of the rule's success reasons. An absent `reason` or `note` is
// nullopt, distinct from every value and from the empty text.
class TldRule {
 public:
  constexpr TldRule(TableText tld, Registrability registerable, std::optional<ClosedReason> reason,
                    std::optional<TableText> note, TableRange restrictions, std::uint8_t min_length,
                    std::uint8_t max_length, LengthBasis length_basis, TableRange banned, Charset charset,
                    TableText idn_chars, TableRange sources, std::uint16_t success_reasons) noexcept
      : tld_(tld),
        note_(note.value_or(TableText{0, 0})),
        idn_chars_(idn_chars),
        restrictions_(restrictions),
        banned_(banned),
        sources_(sources),
        reason_(reason),
        has_note_(note.has_value()),
        registerable_(registerable),
        min_length_(min_length),
        max_length_(max_length),
        length_basis_(length_basis),
        charset_(charset),
        success_reasons_(success_reasons) {}

  std::string_view tld() const noexcept { return table_text(tld_); }
  Registrability registerable() const noexcept { return registerable_; }
  std::optional<ClosedReason> reason() const noexcept { return reason_; }
  std::optional<std::string_view> note() const noexcept {
    if (!has_note_) return std::nullopt;
    return table_text(note_);
  }
  TextList restrictions() const noexcept { return list(restrictions_); }
  std::uint8_t min_length() const noexcept { return min_length_; }
  std::uint8_t max_length() const noexcept { return max_length_; }
  LengthBasis length_basis() const noexcept { return length_basis_; }
  TextList banned() const noexcept { return list(banned_); }
  Charset charset() const noexcept { return charset_; }
  std::string_view idn_chars() const noexcept { return table_text(idn_chars_); }
  SourceList sources() const noexcept {
    return {generated::kRuleSourcePairs + sources_.first, sources_.count};
  }
  const PreparedReasons& success_reasons() const noexcept {
    return generated::kSuccessReasons[success_reasons_];
  }

 private:
  static TextList list(TableRange range) noexcept {
    return {generated::kRuleListItems + range.first, range.count};
  }

  TableText tld_;
  TableText note_;
  TableText idn_chars_;
  TableRange restrictions_;
  TableRange banned_;
  TableRange sources_;
  std::optional<ClosedReason> reason_;
  bool has_note_;
  Registrability registerable_;
  std::uint8_t min_length_;
  std::uint8_t max_length_;
  LengthBasis length_basis_;
  Charset charset_;
  std::uint16_t success_reasons_;
};

// A rule written out in code rather than taken from the table, with the
// accessors of TldRule; a check takes such rules through a RuleList.
class CustomRule {
 public:
  struct Fields {
    std::string_view tld;
    Registrability registerable;
    std::optional<ClosedReason> reason;
    std::optional<std::string_view> note;
    std::span<const std::string_view> restrictions;
    std::uint8_t min_length;
    std::uint8_t max_length;
    LengthBasis length_basis;
    std::span<const std::string_view> banned;
    Charset charset;
    std::string_view idn_chars;
    std::span<const SourcePair> sources;
  };

  constexpr CustomRule(const Fields& fields) noexcept : fields_(fields) {}

  constexpr std::string_view tld() const noexcept { return fields_.tld; }
  constexpr Registrability registerable() const noexcept { return fields_.registerable; }
  constexpr std::optional<ClosedReason> reason() const noexcept { return fields_.reason; }
  constexpr std::optional<std::string_view> note() const noexcept { return fields_.note; }
  constexpr std::span<const std::string_view> restrictions() const noexcept { return fields_.restrictions; }
  constexpr std::uint8_t min_length() const noexcept { return fields_.min_length; }
  constexpr std::uint8_t max_length() const noexcept { return fields_.max_length; }
  constexpr LengthBasis length_basis() const noexcept { return fields_.length_basis; }
  constexpr std::span<const std::string_view> banned() const noexcept { return fields_.banned; }
  constexpr Charset charset() const noexcept { return fields_.charset; }
  constexpr std::string_view idn_chars() const noexcept { return fields_.idn_chars; }
  constexpr std::span<const SourcePair> sources() const noexcept { return fields_.sources; }
  constexpr PreparedReasons success_reasons() const {
    return native::success_reasons(fields_.charset, fields_.min_length, fields_.max_length);
  }

 private:
  Fields fields_;
};

// Owned, display-ready copy of one rule, every enumeration replaced by its name.
struct TldRuleSummary {
  std::string tld;
  std::string registerable;
  std::optional<std::string> reason;
  std::optional<std::string> note;
  std::vector<std::string> restrictions;
  std::uint8_t min_length = 0;
  std::uint8_t max_length = 0;
  std::string length_basis;
  std::vector<std::string> banned;
  std::string charset;
  std::string idn_chars;
  std::vector<std::pair<std::string, std::string>> sources;

  // For a TldRule or a CustomRule.
  template <class Rule>
  static TldRuleSummary from(const Rule& rule);
};

// Same numbers as Registrability for the three names they share.
enum class CheckStatus : std::uint8_t { yes = 0, no = 1, restricted = 2, unknown = 3 };

constexpr std::string_view name(CheckStatus value) noexcept {
  switch (value) {
    case CheckStatus::yes: return "yes";
    case CheckStatus::no: return "no";
    case CheckStatus::restricted: return "restricted";
    case CheckStatus::unknown: return "unknown";
  }
  return {};
}

struct CheckResult {
  CheckStatus status;
  ReasonList reasons;
};

extern template TldRuleSummary TldRuleSummary::from(const TldRule&);
extern template TldRuleSummary TldRuleSummary::from(const CustomRule&);

}  // namespace native
