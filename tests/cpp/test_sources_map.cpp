// The ordering of TldInfo.sources: by key bytes, the last pair of a key kept.
#include "python/sources_map.h"

#include <gtest/gtest.h>

namespace native::python {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One parameter: the pairs handed to make_sources_map and the pairs it must return, with name
// becoming the test's suffix through the lambda at the end of the suite.
struct SourcesCase {
  const char* name;
  Pairs pairs;
  Pairs map;
};

class SourcesMapTest : public testing::TestWithParam<SourcesCase> {};

// Compares whole vectors, so the order and the dropping of earlier duplicates are both checked by
// this one assertion.
TEST_P(SourcesMapTest, OrdersByKeyAndKeepsTheLast) { EXPECT_EQ(make_sources_map(GetParam().pairs), GetParam().map); }

// Worked cases: in "duplicate_keeps_later" only "third" of the three notes survives, and it sorts
// after "banned"; in "upper_case_first" 'Z' (0x5A) precedes 'n' (0x6E); in "unsigned_bytes" the
// first byte 0xC3 counts as unsigned and so follows 'z' (0x7A).
INSTANTIATE_TEST_SUITE_P(
    Pairs, SourcesMapTest,
    testing::Values(
        SourcesCase{"empty", {}, {}},
        SourcesCase{"one", {{"registerable", "a"}}, {{"registerable", "a"}}},
        SourcesCase{"already_ordered",
                    {{"note", "n"}, {"registerable", "r"}, {"restrictions", "s"}},
                    {{"note", "n"}, {"registerable", "r"}, {"restrictions", "s"}}},
        SourcesCase{"unordered", {{"registerable", "r"}, {"banned", "b"}}, {{"banned", "b"}, {"registerable", "r"}}},
        SourcesCase{"duplicate_keeps_later",
                    {{"note", "first"}, {"banned", "b"}, {"note", "second"}, {"note", "third"}},
                    {{"banned", "b"}, {"note", "third"}}},
        SourcesCase{"upper_case_first", {{"note", "n"}, {"Zed", "z"}}, {{"Zed", "z"}, {"note", "n"}}},
        SourcesCase{"prefix_first", {{"notes", "s"}, {"note", "n"}}, {{"note", "n"}, {"notes", "s"}}},
        SourcesCase{"unsigned_bytes", {{"\xc3\xa9", "e"}, {"z", "z"}}, {{"z", "z"}, {"\xc3\xa9", "e"}}},
        SourcesCase{"values_not_compared", {{"k", "b"}, {"k", "a"}}, {{"k", "a"}}}),
    [](const testing::TestParamInfo<SourcesCase>& info) { return info.param.name; });

}  // namespace
}  // namespace native::python
