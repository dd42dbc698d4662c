#include "long_label.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <array>
#include <cstdint>

#include "idna_icu.h"
#include "uts46_mapping.h"
#include "utf8.h"

namespace native {
namespace {

// No canonical decomposition is longer than this (U+1F82 has four code
// points), so composition keeps at least a quarter of them.
constexpr std::size_t kLongestDecomposition = 4;

// The one character of a non-zero combining class that the mapping turns
// into a character of another class (U+0345 into U+03B9, class 0).
constexpr char32_t kMappedToAnotherClass = 0x0345;

// Segments up to this long are remembered, so that a repeat is not mapped
// again.
constexpr std::size_t kRememberedSegmentBytes = 64;

unsigned combining_class(char32_t code_point) noexcept {
  return u_getCombiningClass(static_cast<UChar32>(code_point));
}

// A mark that can change places with its neighbours before mapping.
bool movable(const Utf8Char& c) noexcept {
  return c.code_point != kMappedToAnotherClass && combining_class(c.code_point) != 0;
}

}  // namespace

// Mapping and composition work on segments that start where the mapping
// has a boundary: a segment converts alone as within the label, so the
// label's mapped length is the sum of its segments'. A segment is mostly
// one character; a long one is a run of combining marks, which is put in
// canonical order before ICU sees it. No character of
// a non-zero combining class is removed by the mapping or mapped to ASCII
// only, so a segment of more than 4 x 1000 of them keeps more than 1000
// code points after composition and fails without being converted.
bool exceeds_code_point_limit(std::string_view label) {
  const icu::Normalizer2& map = mapping();
  std::size_t mapped = 0;
  bool non_ascii = false;
  std::string last_segment;
  std::string ordered_segment;
  std::string segment_form;
  std::size_t form_length = 0;
  bool form_non_ascii = false;
  for (std::size_t start = 0; start < label.size();) {
    std::size_t end = start + decode_utf8(label, start).length;
    std::size_t marks = 0;
    while (end < label.size()) {
      const Utf8Char c = decode_utf8(label, end);
      if (map.hasBoundaryBefore(static_cast<UChar32>(c.code_point))) break;
      if (u_getCombiningClass(static_cast<UChar32>(c.code_point)) != 0 &&
          ++marks > kLongestDecomposition * kMaxMappedLabel) {
        return true;
      }
      end += c.length;
    }
    const std::string_view segment = label.substr(start, end - start);
    if (segment.size() == 1 && static_cast<unsigned char>(segment[0]) < 0x80) {
      ++mapped;  // ASCII maps to one ASCII character
    } else {
      if (segment != last_segment) {
        // Repeated short segments, the common shape of a long label, are
        // mapped once; a long one is not kept.
        last_segment.assign(segment.size() <= kRememberedSegmentBytes ? segment : std::string_view{});
        // In canonical order ICU's reordering only appends.
        const std::string_view ordered =
            order_combining_marks(segment, ordered_segment) ? std::string_view(ordered_segment) : segment;
        segment_form.clear();
        icu::StringByteSink<std::string> sink(&segment_form);
        UErrorCode status = U_ZERO_ERROR;
        map.normalizeUTF8(0, icu::StringPiece(ordered.data(), static_cast<std::int32_t>(ordered.size())), sink,
                          nullptr, status);
        check_allocation(status, segment.size());
        if (U_FAILURE(status)) return false;
        form_length = 0;
        form_non_ascii = false;
        for (const char byte : segment_form) {
          const auto b = static_cast<unsigned char>(byte);
          form_length += (b & 0xC0) != 0x80;
          form_non_ascii = form_non_ascii || b >= 0x80;
        }
      }
      mapped += form_length;
      non_ascii = non_ascii || form_non_ascii;
    }
    if (non_ascii && mapped > kMaxMappedLabel) return true;
    start = end;
  }
  return false;
}


// The mapping turns each character of a non-zero combining class into
// characters of the same class, all but U+0345, so the canonical order of
// the mapped text, a stable sort of each run of marks by class, is the same
// whether the typed marks were sorted first or not. ICU sorts by insertion,
// in time quadratic in a run that is out of order; sorted, it only appends.
bool order_combining_marks(std::string_view label, std::string& ordered) {
  bool out_of_order = false;
  unsigned previous = 0;  // the class of the mark before, 0 after any other character
  for (std::size_t at = 0; at < label.size() && !out_of_order;) {
    const Utf8Char c = decode_utf8(label, at);
    const unsigned current = movable(c) ? combining_class(c.code_point) : 0;
    out_of_order = current != 0 && current < previous;
    previous = current;
    at += c.length;
  }
  if (!out_of_order) return false;

  ordered.assign(label);
  std::array<std::size_t, 256> offsets;
  for (std::size_t at = 0; at < label.size();) {
    const std::size_t run_start = at;
    offsets.fill(0);
    for (; at < label.size();) {
      const Utf8Char c = decode_utf8(label, at);
      if (!movable(c)) break;
      offsets[combining_class(c.code_point)] += c.length;
      at += c.length;
    }
    if (at == run_start) {
      at += decode_utf8(label, at).length;
      continue;
    }
    // A counting sort: each class gets the bytes its marks need, in order.
    std::size_t next = run_start;
    for (std::size_t& offset : offsets) {
      const std::size_t size = offset;
      offset = next;
      next += size;
    }
    for (std::size_t from = run_start; from < at;) {
      const Utf8Char c = decode_utf8(label, from);
      std::size_t& to = offsets[combining_class(c.code_point)];
      ordered.replace(to, c.length, label.substr(from, c.length));
      to += c.length;
      from += c.length;
    }
  }
  return true;
}

}  // namespace native
