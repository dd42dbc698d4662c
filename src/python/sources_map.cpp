/*
 * Turns a list of field-name/reference pairs into the form that the `sources` of a TldInfo keeps:
 * sorted by name with a stable sort, then compacted in place so that only the last pair of each
 * name survives. Empty and one-pair inputs skip the sort and pass through the loop unchanged.
 */
#include "sources_map.h"

#include <algorithm>

namespace native::python {

SourcesMap make_sources_map(std::vector<std::pair<std::string, std::string>> pairs) {
  // std::string orders by unsigned bytes, a proper prefix first.
  if (pairs.size() > 1) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
  }
  auto kept = pairs.begin();
  for (auto pair = pairs.begin(); pair != pairs.end(); ++pair) {
    const auto next = std::next(pair);
    // A pair is dropped when the next one has the same name, so the last of each run is kept.
    // Because the sort is stable, that is the pair given last: [("a","1"),("b","3"),("a","2")]
    // sorts to a1, a2, b3 and keeps a2 and b3.
    if (next != pairs.end() && next->first == pair->first) continue;
    if (kept != pair) *kept = std::move(*pair);
    ++kept;
  }
  pairs.erase(kept, pairs.end());
  return pairs;
}

}  // namespace native::python
