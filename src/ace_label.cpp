#include "ace_label.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>

#include "checker.h"
#include "punycode.h"
#include "uts46_mapping.h"

// ICU's own tests of a decoded "xn--" label, in the order it makes them:
// the text must be in its mapped form (the uts46 normaliser leaves it
// unchanged), then no full stop, no U+FFFD, no combining mark first, the
// Bidi rule, CheckJoiners. A full stop can only be a basic code point,
// copied from the label, which has none. Any of them failing fails the name, so only
// their verdicts matter, not their order. Every test below reads the
// decoded label once from start to end, keeping a bounded state.

namespace native {
namespace {

constexpr std::uint32_t mask(UCharDirection direction) { return U_MASK(direction); }

constexpr std::uint32_t kLeftToRight = mask(U_LEFT_TO_RIGHT);
constexpr std::uint32_t kRightToLeft = mask(U_RIGHT_TO_LEFT) | mask(U_RIGHT_TO_LEFT_ARABIC);
constexpr std::uint32_t kArabicNumber = mask(U_ARABIC_NUMBER);
constexpr std::uint32_t kEuropeanNumber = mask(U_EUROPEAN_NUMBER);
constexpr std::uint32_t kNeutralsAndMarks = mask(U_EUROPEAN_NUMBER_SEPARATOR) | mask(U_COMMON_NUMBER_SEPARATOR) |
                                            mask(U_EUROPEAN_NUMBER_TERMINATOR) | mask(U_OTHER_NEUTRAL) |
                                            mask(U_BOUNDARY_NEUTRAL) | mask(U_DIR_NON_SPACING_MARK);

// The Bidi rule reads the class of the first character, of the last one
// that is not a non-spacing mark (the first one's when there is none) and
// the set of all classes. ICU's set leaves out the trailing non-spacing
// marks; both allowed sets hold that class, and it is none of R, AL, AN
// or EN, so the set of every class gives the same verdicts.
class BidiFacts {
 public:
  void add(char32_t c, bool first) noexcept {
    const std::uint32_t direction = mask(u_charDirection(static_cast<UChar32>(c)));
    if (first) first_ = direction;
    if (first || direction != mask(U_DIR_NON_SPACING_MARK)) last_ = direction;
    all_ |= direction;
  }

  bool right_to_left() const noexcept { return (all_ & (kRightToLeft | kArabicNumber)) != 0; }

  bool keeps_rule() const noexcept {
    if ((first_ & (kLeftToRight | kRightToLeft)) == 0) return false;
    if ((first_ & kLeftToRight) != 0) {
      return (last_ & ~(kLeftToRight | kEuropeanNumber)) == 0 &&
             (all_ & ~(kLeftToRight | kEuropeanNumber | kNeutralsAndMarks)) == 0;
    }
    return (last_ & ~(kRightToLeft | kEuropeanNumber | kArabicNumber)) == 0 &&
           (all_ & ~(kRightToLeft | kArabicNumber | kEuropeanNumber | kNeutralsAndMarks)) == 0 &&
           (all_ & (kEuropeanNumber | kArabicNumber)) != (kEuropeanNumber | kArabicNumber);
  }

 private:
  std::uint32_t first_ = 0;
  std::uint32_t last_ = 0;
  std::uint32_t all_ = 0;
};

// CheckJoiners as ICU tests it: U+200D must follow a virama (combining
// class 9); U+200C must too, or else have a character of joining type L or
// D before it and one of type R or D after it, with only type T between.
// ICU looks back and forth from each U+200C; here what lies before is the
// joining type last seen that is not T, and what lies after is settled by
// the next such type.
class JoinerContext {
 public:
  void add(char32_t c, bool first) noexcept {
    const auto type = static_cast<UJoiningType>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE));
    if (awaiting_right_ && type != U_JT_TRANSPARENT) {
      ok_ = ok_ && (type == U_JT_RIGHT_JOINING || type == U_JT_DUAL_JOINING);
      awaiting_right_ = false;
    }
    if (c == 0x200C || c == 0x200D) {
      const bool after_virama = !first && mapping().getCombiningClass(static_cast<UChar32>(previous_)) == 9;
      if (c == 0x200D || first) {
        ok_ = ok_ && after_virama;
      } else if (!after_virama) {
        ok_ = ok_ && (left_ == U_JT_LEFT_JOINING || left_ == U_JT_DUAL_JOINING);
        awaiting_right_ = true;
      }
    }
    if (type != U_JT_TRANSPARENT) left_ = type;
    previous_ = c;
  }

  bool ok() const noexcept { return ok_ && !awaiting_right_; }

 private:
  char32_t previous_ = 0;
  UJoiningType left_ = U_JT_NON_JOINING;  // none seen yet: neither L nor D
  bool awaiting_right_ = false;
  bool ok_ = true;
};

// Code points normalised at a time; a piece ends only where the normaliser
// has a boundary, so a text without one for longer makes a longer piece.
constexpr std::size_t kPieceCodePoints = 1024;

// Whether the uts46 normaliser leaves `label` unchanged. Cut where the
// normaliser has a boundary (hasBoundaryAfter of the character before, or
// hasBoundaryBefore of the one after), the text normalises piece by piece:
// the normalised whole is the normalised pieces one after another. That
// stream is compared with the label code point by code point, so a piece
// that changes length is judged by what follows it, as in the whole.
bool is_in_mapped_form(const DecodedLabel& label) {
  const icu::Normalizer2& map = mapping();
  std::size_t compared = 0;
  icu::UnicodeString piece;
  const auto matches_normalised = [&] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString normalised = map.normalize(piece, status);
    check_allocation(status, static_cast<std::size_t>(piece.length()));
    if (U_FAILURE(status)) return false;
    for (std::int32_t k = 0; k < normalised.length(); ++compared) {
      const UChar32 c = normalised.char32At(k);
      if (compared >= label.size() || static_cast<UChar32>(label[compared]) != c) return false;
      k += U16_LENGTH(c);
    }
    piece.remove();
    return true;
  };
  for (std::size_t at = 0; at < label.size(); ++at) {
    const auto c = static_cast<UChar32>(label[at]);
    if (piece.length() >= static_cast<std::int32_t>(kPieceCodePoints) &&
        (map.hasBoundaryBefore(c) || map.hasBoundaryAfter(static_cast<UChar32>(label[at - 1]))) &&
        !matches_normalised()) {
      return false;
    }
    piece.append(c);
  }
  return matches_normalised() && compared == label.size();
}

}  // namespace

bool maps_to_itself(char32_t c) {
  const icu::UnicodeString alone(static_cast<UChar32>(c));
  UErrorCode status = U_ZERO_ERROR;
  const bool unchanged = mapping().isNormalized(alone, status);
  check_allocation(status, 1);
  return U_SUCCESS(status) && unchanged;
}

bool is_long_ace_label(std::string_view run) noexcept {
  if (run.size() <= kIcuDecodeLimit + 4) return false;
  const TypedNameScan scan = scan_typed_name(run);
  return scan.ascii() && scan.has_xn_label();
}

AceLabelVerdict judge_long_ace_label(std::string_view label) {
  DecodedLabel decoded;
  // ICU refuses a label that decodes to ASCII only.
  if (!decode_punycode(label.substr(4), decoded, maps_to_itself) || !decoded.has_non_ascii()) return {};
  // Most labels that fail are not in their mapped form, which the first
  // piece often shows.
  if (!is_in_mapped_form(decoded)) return {};
  BidiFacts bidi;
  JoinerContext joiners;
  for (std::size_t at = 0; at < decoded.size(); ++at) {
    const char32_t c = decoded[at];
    if (c == 0xFFFD) return {};
    if (at == 0 && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0) return {};
    bidi.add(c, at == 0);
    joiners.add(c, at == 0);
  }
  if (!joiners.ok()) return {};
  return {true, bidi.right_to_left(), bidi.keeps_rule()};
}

}  // namespace native
