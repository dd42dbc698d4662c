// What a long label needs before ICU sees it: its combining marks in
// canonical order, and a test of its mapped length that costs time linear
// in its length.
#pragma once

#include <string>
#include <string_view>

namespace native {

// Whether `label` (typed, one label, no full stop) certainly fails for
// holding a non-ASCII character and more than 1000 code points after
// mapping. False says nothing.
bool exceeds_code_point_limit(std::string_view label);

// `label` with every run of combining marks put in canonical order, into
// `ordered`, when some run is out of order; false, and `ordered` untouched,
// when none is. The conversion of either text is the same.
bool order_combining_marks(std::string_view label, std::string& ordered);

}  // namespace native
