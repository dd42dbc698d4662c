// Long names over every class of code points, for the growth sweep of the
// benchmarks and the linear-growth test: code points are grouped, from ICU's
// data at run time, by what decides their mapping and reordering, and the
// first and last code point of each group are repeated in three ways.
#pragma once

#include <unicode/normalizer2.h>
#include <unicode/uidna.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "utf8.h"

namespace native::testing_support {

// The text of `unit` repeated after `prefix` until, with `suffix`, it holds
// at least `bytes` bytes.
inline std::string repeated_to(std::size_t bytes, std::string_view prefix, std::string_view unit,
                               std::string_view suffix) {
  std::string text(prefix);
  text.reserve(bytes + unit.size() + suffix.size());
  while (text.size() + suffix.size() < bytes) text.append(unit);
  text.append(suffix);
  return text;
}

enum class IdnaStatus : std::uint8_t { valid, mapped, deviation, ignored, disallowed };

// What decides how a code point maps and reorders: its class, the classes
// of the first and last code point of its full mapping, that mapping's
// length, its IDNA status, whether it decomposes, and where the mapping's
// composition may cross it.
using CodePointProperties = std::tuple<std::uint8_t, int, int, std::int32_t, IdnaStatus, bool, bool, bool, bool>;

inline const icu::Normalizer2& uts46_mapping() {
  UErrorCode status = U_ZERO_ERROR;
  return *icu::Normalizer2::getInstance(nullptr, "uts46", UNORM2_COMPOSE, status);
}

inline IdnaStatus idna_status(UChar32 c) {
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    return uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE, &status);
  }();
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString mapped = uts46_mapping().normalize(icu::UnicodeString(c), status);
  if (mapped.isEmpty()) return IdnaStatus::ignored;
  if (mapped.indexOf(u'\uFFFD') >= 0) return IdnaStatus::disallowed;
  const icu::UnicodeString typed(c);
  UChar out[64];
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  uidna_labelToUnicode(idna, typed.getBuffer(), typed.length(), out, 64, &info, &status);
  if (info.isTransitionalDifferent) return IdnaStatus::deviation;
  return mapped == typed ? IdnaStatus::valid : IdnaStatus::mapped;
}

inline CodePointProperties properties_of(UChar32 c) {
  const icu::Normalizer2& map = uts46_mapping();
  icu::UnicodeString full;
  const bool decomposes = map.getDecomposition(c, full);
  if (!decomposes) full.setTo(c);
  const auto class_at = [&](std::int32_t index) {
    return full.isEmpty() ? -1 : int{map.getCombiningClass(full.char32At(index))};
  };
  return {map.getCombiningClass(c),
          class_at(0),
          class_at(full.isEmpty() ? 0 : full.moveIndex32(full.length(), -1)),
          full.countChar32(),
          idna_status(c),
          decomposes,
          map.hasBoundaryBefore(c),
          map.hasBoundaryAfter(c),
          map.isInert(c)};
}

// The first and last code point of each group of equal properties, in
// order of code point.
inline std::vector<char32_t> class_representatives() {
  std::map<CodePointProperties, std::pair<char32_t, char32_t>> groups;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const auto [group, added] = groups.try_emplace(properties_of(static_cast<UChar32>(c)), c, c);
    group->second.second = c;
  }
  std::vector<char32_t> representatives;
  for (const auto& [properties, ends] : groups) {
    representatives.push_back(ends.first);
    if (ends.second != ends.first) representatives.push_back(ends.second);
  }
  std::sort(representatives.begin(), representatives.end());
  return representatives;
}

struct GrowthShape {
  std::string name;
  std::string prefix;
  std::string unit;  // repeated
  std::string suffix;

  std::string input(std::size_t bytes) const { return repeated_to(bytes, prefix, unit, suffix); }
};

// Marks of three classes, highest first: two of them, whichever differ from
// a code point's own classes, follow it out of canonical order.
constexpr char32_t kMarksOfThreeClasses[] = {0x0301, 0x0316, 0x0334};  // classes 230, 220, 1

// Each representative repeated in a label: alone, after a base letter, and
// each time followed by marks of two other classes.
inline std::vector<GrowthShape> code_point_growth_shapes() {
  const icu::Normalizer2& map = uts46_mapping();
  std::vector<GrowthShape> shapes;
  for (const char32_t c : class_representatives()) {
    const CodePointProperties properties = properties_of(static_cast<UChar32>(c));
    std::string others;
    int taken = 0;
    for (const char32_t mark : kMarksOfThreeClasses) {
      const int mark_class = map.getCombiningClass(static_cast<UChar32>(mark));
      if (taken < 2 && mark_class != std::get<0>(properties) && mark_class != std::get<1>(properties) &&
          mark_class != std::get<2>(properties)) {
        others += Utf8Encoded(mark).view();
        ++taken;
      }
    }
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    const std::string unit(Utf8Encoded(c).view());
    shapes.push_back({std::string(name) + "/alone", "", unit, ".com"});
    shapes.push_back({std::string(name) + "/after_letter", "a", unit, ".com"});
    shapes.push_back({std::string(name) + "/with_marks", "a", unit + others, ".com"});
  }
  return shapes;
}

}  // namespace native::testing_support
