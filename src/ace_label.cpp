#include "ace_label.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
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

// Stand-in code points normalised at a time, at the least.
constexpr std::size_t kPieceCodePoints = 1024;

// Marks of one class kept of each group, one more than can compose.
constexpr std::size_t kMarksKeptPerClass = kLongestComposite;

// The last starters since the last mark: each decomposes to one code point
// or more, so their decompositions end with as much of the decomposed text
// as a composite's decomposition can hold.
class RecentStarters {
 public:
  void clear() noexcept { count_ = 0; }
  void add(char32_t c) noexcept {
    if (count_ == kLongestComposite) {
      std::copy(starters_ + 1, starters_ + count_, starters_);
      --count_;
    }
    starters_[count_++] = c;
  }

  // Whether `next`, a starter, may compose with what the normaliser made of
  // the text before it: the starter or composite next to it, whose
  // decomposition ends this text and holds at most kLongestComposite code
  // points. The normaliser makes it of that suffix alone as in the whole.
  bool may_compose_with(char32_t next) const {
    const icu::Normalizer2& map = mapping();
    icu::UnicodeString decomposed;
    for (std::size_t k = 0; k < count_; ++k) decomposed.append(decomposition_of(starters_[k]));
    const UChar32 first = decomposition_of(next).char32At(0);
    std::int32_t from = decomposed.length();
    for (std::size_t k = 0; k < kLongestComposite && from > 0; ++k) {
      from = decomposed.moveIndex32(from, -1);
      UErrorCode status = U_ZERO_ERROR;
      const icu::UnicodeString composed = map.normalize(decomposed.tempSubString(from), status);
      check_allocation(status, kLongestComposite);
      if (U_FAILURE(status) || (composed.countChar32() == 1 && map.composePair(composed.char32At(0), first) >= 0)) {
        return true;
      }
    }
    return false;
  }

 private:
  static icu::UnicodeString decomposition_of(char32_t c) {
    icu::UnicodeString decomposition;
    if (!mapping().getDecomposition(static_cast<UChar32>(c), decomposition)) {
      decomposition.setTo(static_cast<UChar32>(c));
    }
    return decomposition;
  }

  char32_t starters_[kLongestComposite] = {};
  std::size_t count_ = 0;
};

// Whether the uts46 normaliser leaves `label` unchanged, every code point
// of which it leaves unchanged alone. Facts of its data that this rests on,
// each verified for every code point: a mark (a code point of non-zero
// class) of the label does not decompose, and a starter decomposes to a
// starter first, so canonical reordering never crosses a starter of the
// label; every composition is of a starter (and makes one) and lengthens
// its decomposition, which is at most kLongestComposite long.
//
// Marks out of canonical order are never in normalised form. Within a
// starter's group (it and the marks that follow), at most
// kLongestComposite - 1 marks compose with the starter, so of
// kMarksKeptPerClass marks of one class one stays and blocks the later ones
// of that class: they stay unchanged, block nothing that the kept ones do
// not, and the label is normalised iff the stand-in without them is.
//
// The stand-in is normalised in pieces cut before a starter that composes
// with nothing before it: one after a mark (no composite with a mark in its
// decomposition composes with a starter), or one that may compose with no
// composite the recent starters end. Each piece must be unchanged: the
// normalised pieces hold as many decomposed code points as the pieces, so
// where one differs from its piece the whole differs. Runs of starters that
// may compose onward are at most three long, so a piece holds at most
// kPieceCodePoints code points and three groups more.
bool is_in_mapped_form(const DecodedLabel& label) {
  const icu::Normalizer2& map = mapping();
  icu::UnicodeString piece;
  const auto piece_is_normalised = [&] {
    UErrorCode status = U_ZERO_ERROR;
    const bool normalised = map.isNormalized(piece, status);
    check_allocation(status, static_cast<std::size_t>(piece.length()));
    piece.remove();
    return U_SUCCESS(status) && normalised;
  };
  RecentStarters recent;
  std::uint8_t previous_class = 0;
  std::size_t of_that_class = 0;
  for (std::size_t at = 0; at < label.size(); ++at) {
    const char32_t c = label[at];
    const std::uint8_t combining_class = map.getCombiningClass(static_cast<UChar32>(c));
    if (combining_class != 0) {
      if (combining_class < previous_class) return false;
      of_that_class = combining_class == previous_class ? of_that_class + 1 : 1;
      previous_class = combining_class;
      recent.clear();
      if (of_that_class <= kMarksKeptPerClass) piece.append(static_cast<UChar32>(c));
      continue;
    }
    if (piece.length() >= static_cast<std::int32_t>(kPieceCodePoints) &&
        (previous_class != 0 || !recent.may_compose_with(c)) && !piece_is_normalised()) {
      return false;
    }
    previous_class = 0;
    recent.add(c);
    piece.append(static_cast<UChar32>(c));
  }
  return piece_is_normalised();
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
