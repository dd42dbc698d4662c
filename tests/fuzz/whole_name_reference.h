// What one ICU conversion of the whole name gives under the check's rules,
// for the fuzzers and the conversion's tests:
// the reference the engine's conversion (run by run, with its shortcuts
// and pre-checks) must agree with. Where ICU refuses a label for its own
// length limits only, its ToUnicode of the whole name, which encodes
// nothing, and a count of code points decide instead.
#pragma once

#include <unicode/normalizer2.h>
#include <unicode/uidna.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "idna.h"

namespace fuzz {

struct Reference {
  native::Conversion outcome;
  std::string text;  // when converted
  bool decided;      // false: beyond what ICU can judge (an "xn--" label too long for it)
};

inline const UIDNA* reference_processor() {
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    return uidna_openUTS46(
        UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
        &status);
  }();
  return idna;
}

constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

inline std::vector<icu::UnicodeString> labels_of(const icu::UnicodeString& name) {
  std::vector<icu::UnicodeString> labels;
  for (int32_t start = 0;;) {
    int32_t end = name.indexOf(u'.', start);
    if (end < 0) end = name.length();
    labels.push_back(name.tempSubStringBetween(start, end));
    if (end == name.length()) return labels;
    start = end + 1;
  }
}

inline bool has_non_ascii(const icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length(); ++i) {
    if (text[i] >= 0x80) return true;
  }
  return false;
}

inline Reference whole_name_reference(std::string_view name) {
  using native::Conversion;
  std::string out(name.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written = uidna_nameToASCII_UTF8(reference_processor(), name.data(), static_cast<int32_t>(name.size()),
                                                 out.data(), static_cast<int32_t>(out.size()), &info, &status);
  const bool refused_for_length = status == U_INPUT_TOO_LONG_ERROR || (info.errors & UIDNA_ERROR_PUNYCODE) != 0;
  if (!refused_for_length) {
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return {Conversion::failed, {}, true};
    out.resize(static_cast<std::size_t>(written));
    if (out.size() > 253) return {Conversion::too_long, {}, true};
    return {Conversion::converted, out, true};
  }

  // ICU's limits may have decided: judge again without them.
  UErrorCode norm_status = U_ZERO_ERROR;
  const icu::Normalizer2* mapping = icu::Normalizer2::getInstance(nullptr, "uts46", UNORM2_COMPOSE, norm_status);
  const icu::UnicodeString mapped =
      mapping->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))),
                         norm_status);
  std::vector<bool> typed_as_xn;
  for (const icu::UnicodeString& label : labels_of(mapped)) {
    typed_as_xn.push_back(label.startsWith(u"xn--"));
    if (typed_as_xn.back() && label.length() > 2004) return {Conversion::failed, {}, false};
  }
  std::string unicode(name.size() * 8 + 64, '\0');
  info = UIDNA_INFO_INITIALIZER;
  status = U_ZERO_ERROR;
  const int32_t length = uidna_nameToUnicodeUTF8(reference_processor(), name.data(), static_cast<int32_t>(name.size()),
                                                 unicode.data(), static_cast<int32_t>(unicode.size()), &info, &status);
  if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return {Conversion::failed, {}, true};
  unicode.resize(static_cast<std::size_t>(length));
  const icu::UnicodeString converted = icu::UnicodeString::fromUTF8(unicode);
  const auto labels = labels_of(converted);  // views of `converted`
  for (std::size_t i = 0; i < labels.size() && i < typed_as_xn.size(); ++i) {
    if (!typed_as_xn[i] && has_non_ascii(labels[i]) && labels[i].countChar32() > 1000) {
      return {Conversion::failed, {}, true};
    }
  }
  // A label ICU refused for its length has a form of more than 500 bytes.
  return {Conversion::too_long, {}, true};
}

// The engine's conversion of `input` must be the reference's.
inline void expect_same_conversion(std::string_view input) {
  native::TextBuffer scratch;
  const native::AsciiForm engine = native::idna_to_ascii(input, scratch);
  const Reference reference = whole_name_reference(input);
  if (!reference.decided) return;
  if (engine.outcome != reference.outcome ||
      (engine.outcome == native::Conversion::converted && engine.text != reference.text)) {
    std::fprintf(stderr, "broken invariant: conversion differs from one ICU call (input of %zu bytes)\n",
                 input.size());
    std::abort();
  }
  if (engine.outcome == native::Conversion::converted &&
      engine.syntax.fault != native::ascii_syntax(reference.text).fault) {
    std::fprintf(stderr, "broken invariant: syntax verdict differs from its form's (input of %zu bytes)\n",
                 input.size());
    std::abort();
  }
}

}  // namespace fuzz
