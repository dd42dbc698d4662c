#include "long_label.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "idna_icu.h"
#include "utf8.h"
#include "uts46_mapping.h"

namespace native {
namespace {

// A mark of the run being gathered: its class above its code point, which
// takes 21 bits, so that the class alone is the key of the sort.
using ClassedMark = std::uint32_t;
constexpr unsigned kClassShift = 24;

constexpr char32_t kNoCodePoint = 0x110000;

}  // namespace

// ICU maps the whole text before it reads a label, so what it makes of a
// text depends on the mapped text alone. Its mapping, like any composing
// normalisation, is the composition of the text's full mappings (what
// getDecomposition gives), each maximal run of non-zero classes stably
// sorted by class. A full mapping is made of code points that are their own
// full mapping, and is itself in canonical order, so `mapped`, which is that
// text before composition, maps to what `label` maps to.
//
// The mapped label counts at least a third of `mapped`'s code points
// (kLongestKeptMapping), and holds a non-ASCII character when `mapped` does,
// since every ASCII code point it keeps is its own full mapping; so more
// than 3 x 1000 code points with a non-ASCII one fail, and are not mapped on.
bool map_long_label(std::string_view label, std::string& mapped) {
  const icu::Normalizer2& map = mapping();
  mapped.clear();
  // Room for a label mapped to as many bytes, the common case of a long one
  // that passes: letters mapped to ASCII.
  mapped.reserve(label.size());
  std::vector<ClassedMark> marks;
  const auto flush_marks = [&] {
    std::stable_sort(marks.begin(), marks.end(),
                     [](ClassedMark a, ClassedMark b) { return a >> kClassShift < b >> kClassShift; });
    for (const ClassedMark mark : marks) mapped += Utf8Encoded(mark & ((1u << kClassShift) - 1)).view();
    marks.clear();
  };
  std::size_t code_points = 0;
  bool non_ascii = false;
  icu::UnicodeString full_mapping;
  char32_t previous = kNoCodePoint;  // whose full mapping `full_mapping` is: a long label mostly repeats
  for (std::size_t at = 0; at < label.size();) {
    const Utf8Char c = decode_utf8(label, at);
    if (!c.well_formed) return false;  // ICU would read U+FFFD there, which it refuses
    at += c.length;
    if (c.code_point != previous) {
      previous = c.code_point;
      const auto code_point = static_cast<UChar32>(c.code_point);
      if (!map.getDecomposition(code_point, full_mapping)) full_mapping.setTo(code_point);
    }
    for (std::int32_t i = 0; i < full_mapping.length();) {
      const UChar32 code_point = full_mapping.char32At(i);
      i += U16_LENGTH(code_point);
      const std::uint8_t mark_class = map.getCombiningClass(code_point);
      if (mark_class == 0) {
        flush_marks();
        mapped += Utf8Encoded(static_cast<char32_t>(code_point)).view();
      } else {
        marks.push_back(ClassedMark{mark_class} << kClassShift | static_cast<ClassedMark>(code_point));
      }
      non_ascii = non_ascii || code_point >= 0x80;
      if (++code_points > kLongestKeptMapping * kMaxMappedLabel && non_ascii) return false;
    }
  }
  flush_marks();
  return true;
}

}  // namespace native
