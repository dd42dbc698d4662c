#include "uts46_mapping.h"

#include <cstdio>
#include <cstdlib>

#include "fatal.h"

namespace native {

const icu::Normalizer2& mapping() noexcept {
  static const icu::Normalizer2* const normalizer = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* uts46 = icu::Normalizer2::getInstance(nullptr, "uts46", UNORM2_COMPOSE, status);
    if (U_FAILURE(status) || uts46 == nullptr) {
      std::fprintf(stderr, "cannot open the ICU UTS #46 mapping: %s\n", u_errorName(status));
      std::abort();
    }
    return uts46;
  }();
  return *normalizer;
}

void check_allocation(UErrorCode status, std::size_t size) {
  // ICU does not say what it asked for; the input is the nearest measure.
  if (status == U_MEMORY_ALLOCATION_ERROR) abort_on_allocation_failure(size);
}

}  // namespace native
