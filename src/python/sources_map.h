// The `sources` of a TldInfo: field name to reference, each name once.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace native::python {

// Pairs in ascending byte order of their keys, each key once.
using SourcesMap = std::vector<std::pair<std::string, std::string>>;

// Orders `pairs` by key, stable, and keeps only the last pair of each key,
// as if every pair were inserted in turn into an ordered map.
SourcesMap make_sources_map(std::vector<std::pair<std::string, std::string>> pairs);

}  // namespace native::python
