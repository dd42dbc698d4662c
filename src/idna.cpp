#include "idna.h"

#include <unicode/uidna.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ascii.h"
#include "fatal.h"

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

constexpr std::size_t kIcuMaxLength = std::numeric_limits<std::int32_t>::max();

const UIDNA* open_processor() noexcept {
  UErrorCode status = U_ZERO_ERROR;
  const UIDNA* idna = uidna_openUTS46(
      UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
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

// True when ToASCII would give back the name itself, A-Z lower-cased: every
// byte is ASCII and no label, once lower-cased, begins with "xn--".
bool converts_to_itself(std::string_view name) noexcept {
  bool label_start = true;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 0x80) return false;
    if (label_start && name.size() - i >= 4 && ascii_lower(name[i]) == 'x' &&
        ascii_lower(name[i + 1]) == 'n' && name[i + 2] == '-' && name[i + 3] == '-') {
      return false;
    }
    label_start = byte == '.';
  }
  return true;
}

}  // namespace

bool idna_to_ascii_icu(std::string_view name, TextBuffer& out) {
  if (name.size() > kIcuMaxLength) return false;
  const auto length = static_cast<std::int32_t>(name.size());
  // Punycode of a short label can outgrow its UTF-8; twice the input is
  // enough for nearly every name and stays inline for ordinary ones.
  std::size_t capacity = std::min(std::max(name.size() * 2 + 16, out.capacity()), kIcuMaxLength);
  for (;;) {
    char* dest = out.reserve(capacity);
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t written = uidna_nameToASCII_UTF8(
        processor(), name.data(), length, dest, static_cast<std::int32_t>(capacity), &info, &status);
    if (status == U_MEMORY_ALLOCATION_ERROR) {
      // ICU does not say what it asked for; the input is the nearest measure.
      abort_on_allocation_failure(name.size());
    }
    if ((info.errors & ~kIgnoredErrors) != 0) return false;
    if (status == U_BUFFER_OVERFLOW_ERROR && written > 0 &&
        static_cast<std::size_t>(written) > capacity) {
      capacity = static_cast<std::size_t>(written);
      continue;
    }
    if (U_FAILURE(status)) return false;
    out.set_size(static_cast<std::size_t>(written));
    return true;
  }
}

bool idna_to_ascii(std::string_view name, TextBuffer& out) {
  if (!converts_to_itself(name)) return idna_to_ascii_icu(name, out);
  char* dest = out.reserve(name.size());
  copy_ascii_lower(name, dest);
  out.set_size(name.size());
  return true;
}

bool idna_to_ascii(std::string_view name, std::string& out) {
  TextBuffer ascii;
  if (!idna_to_ascii(name, ascii)) return false;
  out.assign(ascii.view());
  return true;
}

}  // namespace native
