#include "idna_icu.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ace_label.h"
#include "fatal.h"
#include "punycode.h"
#include "uts46_mapping.h"
#include "utf8.h"

// The linked ICU decides the Unicode version of the mapping: ICU 72 carries
// Unicode 15.0 (U_UNICODE_VERSION).

namespace native {
namespace {

// ICU always reports hyphen and DNS-length problems; the conversion we want
// has those checks off.
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                                         UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// ICU refuses to Punycode-encode a label of more UTF-16 units than this
// (and to decode more than kIcuDecodeLimit Punycode characters).
constexpr std::int32_t kIcuEncodeLimit = 1000;

constexpr std::size_t kIcuMaxLength = std::numeric_limits<std::int32_t>::max();

// UTF-16 units of a call's input and output kept on the stack, enough for
// every name of ordinary length. Punycode of a short label can outgrow its
// input, so the first guess at the output is twice the input and some slack.
constexpr std::size_t kInlineInputUnits = 256;
constexpr std::size_t kInlineOutputUnits = 512;
constexpr std::size_t kOutputSlack = 16;

const UIDNA* open_processor() noexcept {
  UErrorCode status = U_ZERO_ERROR;
  const UIDNA* idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE |
                                          UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                                      &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) abort_on_allocation_failure(sizeof(void*));
  if (U_FAILURE(status) || idna == nullptr) {
    // ICU's data is linked in; only a broken installation gets here.
    std::fprintf(stderr, "cannot open the ICU UTS #46 processor: %s\n", u_errorName(status));
    std::abort();
  }
  return idna;
}

const UIDNA* processor() noexcept {
  static const UIDNA* const idna = open_processor();
  return idna;
}

// UTF-16 units held on the stack; longer texts go to the heap.
template <std::size_t kInline>
class Utf16Buffer {
 public:
  UChar* reserve(std::size_t units) {
    if (units <= kInline) return inline_;
    heap_ = std::make_unique_for_overwrite<UChar[]>(units);
    return heap_.get();
  }

 private:
  UChar inline_[kInline];
  std::unique_ptr<UChar[]> heap_;
};

bool is_ignored(char32_t code_point) {
  icu::UnicodeString mapped;
  return mapping().getDecomposition(static_cast<UChar32>(code_point), mapped) && mapped.isEmpty();
}

// The UTF-16 form of `text` in `buffer`, or in `stripped` for a text too
// long for one ICU call, its length in units; -1 when it is not well-formed
// UTF-8 (ICU would read U+FFFD there, which it refuses too) or still too
// long. A text too long for one call first loses the characters that the
// mapping removes, since what is left maps to the same text; that is rare
// enough to pay a look-up per character.
template <std::size_t kInline>
std::int32_t to_utf16(std::string_view text, Utf16Buffer<kInline>& buffer, std::u16string& stripped,
                      const UChar*& units) {
  constexpr std::size_t kMaxUnits = (kIcuMaxLength - kOutputSlack) / 2;  // the output may be twice as long
  if (text.size() <= kMaxUnits) {
    // No more units than bytes. Written here rather than by ICU's converter,
    // whose set-up costs more than a short name.
    UChar* in = buffer.reserve(text.size());
    units = in;
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size();) {
      const auto lead = static_cast<unsigned char>(text[at]);
      if (lead < 0x80) {
        in[length++] = lead;
        ++at;
        continue;
      }
      const Utf8Char c = decode_utf8(text, at);
      if (!c.well_formed) return -1;
      at += c.length;
      if (c.code_point < 0x10000) {
        in[length++] = static_cast<UChar>(c.code_point);
      } else {
        in[length++] = U16_LEAD(c.code_point);
        in[length++] = U16_TRAIL(c.code_point);
      }
    }
    return static_cast<std::int32_t>(length);
  }
  char32_t previous = kReplacementCharacter;
  bool previous_ignored = false;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = decode_utf8(text, at);
    at += c.length;
    if (c.code_point == kReplacementCharacter) return -1;
    if (c.code_point != previous) {
      previous = c.code_point;
      previous_ignored = is_ignored(c.code_point);
    }
    if (previous_ignored) continue;
    if (stripped.size() + 2 > kMaxUnits) return -1;
    const icu::UnicodeString unit(static_cast<UChar32>(c.code_point));
    stripped.append(unit.getBuffer(), static_cast<std::size_t>(unit.length()));
  }
  units = reinterpret_cast<const UChar*>(stripped.data());
  return static_cast<std::int32_t>(stripped.size());
}

bool starts_xn(const icu::UnicodeString& label) {
  return label.length() >= 4 && label[0] == u'x' && label[1] == u'n' && label[2] == u'-' && label[3] == u'-';
}

bool has_non_ascii(const icu::UnicodeString& text) {
  for (std::int32_t i = 0; i < text.length(); ++i) {
    if (text[i] >= 0x80) return true;
  }
  return false;
}

// The decoded form of a long "xn--" label as ICU would validate it, or
// nothing when ICU would refuse it before validation: it does not decode,
// holds no non-ASCII character or a full stop, or is not in its mapped form.
std::optional<icu::UnicodeString> decode_long_xn_label(const icu::UnicodeString& label) {
  std::string digits;
  label.tempSubString(4).toUTF8String(digits);
  DecodedLabel decoded;
  if (!decode_punycode(digits, decoded, maps_to_itself) || !decoded.has_non_ascii()) return std::nullopt;
  icu::UnicodeString text;
  for (std::size_t at = 0; at < decoded.size(); ++at) text.append(static_cast<UChar32>(decoded[at]));
  UErrorCode status = U_ZERO_ERROR;
  const bool normalized = mapping().isNormalized(text, status);
  check_allocation(status, digits.size());
  if (U_FAILURE(status) || !normalized || text.indexOf(u'.') >= 0) return std::nullopt;
  // Validated as typed, it must not be decoded once more; "+" is of the
  // same Bidi class as "-", and the hyphen tests are off.
  if (starts_xn(text)) text.setCharAt(3, u'+');
  return text;
}

// ICU refused `units` with an error that its own limits may have caused.
// Long "xn--" labels are decoded here instead, the mapped name is validated
// by ToUnicode, which encodes nothing, and the 1000-code-point rule is
// applied in code points. A label that ICU refused for its length alone
// has an ASCII form of more than 500 bytes, too long for any caller.
Conversion settle_refusal(const UChar* units, std::int32_t length) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString mapped = mapping().normalize(icu::UnicodeString(false, units, length), status);
  check_allocation(status, static_cast<std::size_t>(length));
  if (U_FAILURE(status)) return Conversion::failed;

  icu::UnicodeString rebuilt;
  std::vector<bool> typed_as_xn;
  bool beyond_icu = false;
  for (std::int32_t start = 0;;) {
    std::int32_t end = mapped.indexOf(u'.', start);
    if (end < 0) end = mapped.length();
    const icu::UnicodeString label = mapped.tempSubStringBetween(start, end);
    typed_as_xn.push_back(starts_xn(label));
    if (typed_as_xn.back() && static_cast<std::size_t>(label.length()) - 4 > kIcuDecodeLimit) {
      const auto decoded = decode_long_xn_label(label);
      if (!decoded) return Conversion::failed;
      rebuilt.append(*decoded);
      beyond_icu = true;
    } else {
      rebuilt.append(label);
      beyond_icu = beyond_icu || (!typed_as_xn.back() && label.length() > kIcuEncodeLimit && has_non_ascii(label));
    }
    if (end == mapped.length()) break;
    rebuilt.append(u'.');
    start = end + 1;
  }
  if (!beyond_icu) return Conversion::failed;

  icu::UnicodeString unicode;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  status = U_ZERO_ERROR;
  const std::int32_t capacity = rebuilt.length() + 16;
  const std::int32_t written = uidna_nameToUnicode(processor(), rebuilt.getBuffer(), rebuilt.length(),
                                                   unicode.getBuffer(capacity), capacity, &info, &status);
  unicode.releaseBuffer(U_SUCCESS(status) ? written : 0);
  check_allocation(status, static_cast<std::size_t>(length));
  if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return Conversion::failed;

  std::size_t index = 0;
  for (std::int32_t start = 0;; ++index) {
    std::int32_t end = unicode.indexOf(u'.', start);
    if (end < 0) end = unicode.length();
    const icu::UnicodeString label = unicode.tempSubStringBetween(start, end);
    if (index < typed_as_xn.size() && !typed_as_xn[index] && has_non_ascii(label) &&
        static_cast<std::size_t>(label.countChar32()) > kMaxMappedLabel) {
      return Conversion::failed;
    }
    if (end == unicode.length()) break;
    start = end + 1;
  }
  return Conversion::too_long;
}

}  // namespace

Conversion convert_whole(std::string_view text, TextBuffer& out, std::size_t limit) {
  Utf16Buffer<kInlineInputUnits> input;
  std::u16string stripped;
  const UChar* in = nullptr;
  const std::int32_t in_length = to_utf16(text, input, stripped, in);
  if (in_length < 0) return Conversion::failed;

  Utf16Buffer<kInlineOutputUnits> output;
  const auto units = static_cast<std::size_t>(in_length);
  std::size_t capacity = std::min(std::max(units * 2 + kOutputSlack, kInlineOutputUnits),
                                  std::max(limit, kInlineOutputUnits));
  for (;;) {
    UChar* dest = output.reserve(capacity);
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t written = uidna_nameToASCII(processor(), in, in_length, dest,
                                                   static_cast<std::int32_t>(capacity), &info, &status);
    check_allocation(status, text.size());
    if (status == U_INPUT_TOO_LONG_ERROR || (info.errors & UIDNA_ERROR_PUNYCODE) != 0) {
      return settle_refusal(in, in_length);
    }
    if ((info.errors & ~kIgnoredErrors) != 0) return Conversion::failed;
    if (status == U_BUFFER_OVERFLOW_ERROR && written > 0 &&
        static_cast<std::size_t>(written) > capacity) {
      // ICU judged the whole text before it ran out of room.
      if (static_cast<std::size_t>(written) > limit) return Conversion::too_long;
      capacity = static_cast<std::size_t>(written);
      continue;
    }
    if (U_FAILURE(status)) return Conversion::failed;
    const auto size = static_cast<std::size_t>(written);
    if (size > limit) return Conversion::too_long;
    char* narrow = out.reserve(size);
    // Without errors ToASCII gives ASCII only. Judged once after the copy, a
    // loop the compiler can do many units at a time.
    UChar every_unit = 0;
    for (std::size_t i = 0; i < size; ++i) {
      every_unit |= dest[i];
      narrow[i] = static_cast<char>(dest[i]);
    }
    if (every_unit >= 0x80) return Conversion::failed;
    out.set_size(size);
    return Conversion::converted;
  }
}

}  // namespace native
