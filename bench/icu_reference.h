// A bare UTS #46 conversion by ICU with the options the engine uses: the
// yardstick the whole check is measured against.
#pragma once

#include <unicode/uidna.h>

#include <cstdint>
#include <string_view>

namespace native::bench {

class IcuToAscii {
 public:
  IcuToAscii() {
    UErrorCode error = U_ZERO_ERROR;
    idna_ = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &error);
    if (U_FAILURE(error)) idna_ = nullptr;
  }
  ~IcuToAscii() { uidna_close(idna_); }
  IcuToAscii(const IcuToAscii&) = delete;
  IcuToAscii& operator=(const IcuToAscii&) = delete;

  bool ready() const { return idna_ != nullptr; }

  // Length of the ASCII form written to `out`, or -1 when ICU fails.
  std::int32_t convert(std::string_view name, char* out, std::int32_t capacity) const {
    UErrorCode error = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    std::int32_t length = uidna_nameToASCII_UTF8(idna_, name.data(), static_cast<std::int32_t>(name.size()),
                                                 out, capacity, &info, &error);
    return U_FAILURE(error) ? -1 : length;
  }

 private:
  UIDNA* idna_ = nullptr;
};

}  // namespace native::bench
