// ICU's UTS #46 mapping on its own, for the steps that look at a name
// before the conversion does.
#pragma once

#include <unicode/normalizer2.h>
#include <unicode/utypes.h>

#include <cstddef>

namespace native {

// The mapping and composition that the IDNA processor applies before it
// looks at labels.
const icu::Normalizer2& mapping() noexcept;

// Ends the process when ICU ran out of memory; `size` is the nearest measure
// of what it asked for, which ICU does not tell.
void check_allocation(UErrorCode status, std::size_t size);

}  // namespace native
