/*
 * Tests ReasonList, a list of texts kept in an inline buffer until they outgrow it and then on the
 * heap, and PreparedReasons, a block of texts that can be built at compile time and appended in
 * one step. Texts of 70 and 90 bytes force the move to the heap after a few adds. The tests then
 * check that contents, growth of the last text, copies, moves and comparisons come out the same on
 * both sides of that move. Lists are compared with each other and with a std::vector<std::string>,
 * so where one text ends and the next begins counts, not only their joined bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reason_list.h"

namespace {

using native::ReasonList;

// Texts long enough to leave the inline buffer after a few.
const std::string kLong(70, 'x');
const std::string kOther(90, 'y');

// The first short text stays inline. The three-part add joins its parts into one text of 70 + 1 +
// 90 = 161 bytes. An add with no parts still appends an empty text, which keeps its place as
// list[2] in a size of 4.
TEST(ReasonList, KeepsEveryTextWhenItOutgrowsTheInlineBuffer) {
  ReasonList list;
  list.add("first");
  EXPECT_FALSE(list.on_heap());
  list.add(kLong, "-", kOther);
  list.add();
  list.add(kOther);
  EXPECT_TRUE(list.on_heap());
  EXPECT_EQ(list, (std::vector<std::string>{"first", kLong + "-" + kOther, "", kOther}));
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1], kLong + "-" + kOther);
  EXPECT_EQ(list[2], "");
}

// Only the last text grows: ten times by 70 bytes and then ")", so it ends at 6 + 700 + 1 = 707
// bytes. It must be carried over intact when the storage moves to the heap, while "kept" stays
// untouched.
TEST(ReasonList, ExtendsItsLastTextAcrossGrowth) {
  ReasonList list{"kept", "open ("};
  for (int i = 0; i < 10; ++i) list.extend_last(kLong);
  list.extend_last(")");
  EXPECT_TRUE(list.on_heap());
  std::string expected = "open (";
  for (int i = 0; i < 10; ++i) expected += kLong;
  EXPECT_EQ(list, (std::vector<std::string>{"kept", expected + ")"}));
}

// Runs once with a text that stays inline and once with 500 bytes that cannot, since copying and
// moving must work for both kinds of storage.
TEST(ReasonList, CopiesAndMovesInlineAndHeapTexts) {
  for (const std::string& text : {std::string("short"), std::string(500, 'z')}) {
    const ReasonList original{"a", text};
    ReasonList copy = original;
    EXPECT_EQ(copy, original);
    ReasonList moved = std::move(copy);
    EXPECT_EQ(moved, original);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved-from lists are empty
    // Copy-assigning into the moved-from list and then adding to it must leave `moved` as it was.
    copy = moved;
    copy.add("more");
    EXPECT_EQ(moved, original);
    EXPECT_EQ(copy, (std::vector<std::string>{"a", text, "more"}));
    // Move-assignment into a list that already holds texts replaces them with the three texts of
    // `copy`.
    moved = std::move(copy);
    EXPECT_EQ(moved, (std::vector<std::string>{"a", text, "more"}));
  }
}

// Texts are compared one by one. So {"ab","c"} differs from {"a","bc"} although both join to
// "abc", and a trailing empty text makes a list unequal.
TEST(ReasonList, ComparesTextsAndTheirBoundaries) {
  EXPECT_EQ(ReasonList({"ab", "c"}), ReasonList({"ab", "c"}));
  EXPECT_NE(ReasonList({"ab", "c"}), ReasonList({"a", "bc"}));
  EXPECT_NE(ReasonList({"ab"}), ReasonList({"ab", ""}));
  EXPECT_NE(ReasonList({"ab"}), (std::vector<std::string>{"ab", "c"}));
  EXPECT_EQ(ReasonList(), std::vector<std::string>{});
}

// The second add joins "two" and "!" into one text, as ReasonList::add does with several parts.
constexpr native::PreparedReasons prepared(std::string_view a, std::string_view b) {
  native::PreparedReasons block;
  block.add(a);
  block.add(b, "!");
  return block;
}

constexpr native::PreparedReasons kPrepared = prepared("one", "two");

// The block is appended three ways: to an empty list, after a one-byte text, and after a 160-byte
// text. Each time its texts must follow the existing ones in order.
TEST(ReasonList, TakesAPreparedBlockWhereverItStands) {
  ReasonList into_empty;
  into_empty.append(kPrepared);
  EXPECT_EQ(into_empty, (std::vector<std::string>{"one", "two!"}));

  // After texts that leave less room than a whole block, and on the heap.
  for (const std::string& before : {std::string("x"), kLong + kOther}) {
    ReasonList list{before};
    list.append(kPrepared);
    list.extend_last("?");  // the block's last text is the list's last
    list.add("after");
    EXPECT_EQ(list, (std::vector<std::string>{before, "one", "two!?", "after"}));
  }

  // Appending an empty block adds no text, so extend_last still reaches "kept".
  ReasonList unchanged{"kept"};
  unchanged.append(native::PreparedReasons());
  unchanged.extend_last("!");
  EXPECT_EQ(unchanged, std::vector<std::string>{"kept!"});
}

// The first text is kCapacity less two size_t and one byte, and "g" supplies the last byte. The
// assertion therefore implies the two texts' overhead in the block is two size_t in all. After
// "a", the full block cannot stay inline, so the list must move to the heap and keep all three
// texts.
TEST(ReasonList, GrowsToTakeABlockThatFillsTheInlineBuffer) {
  native::PreparedReasons full;
  full.add(std::string(native::PreparedReasons::kCapacity - 2 * sizeof(std::size_t) - 1, 'f'));
  full.add("g");
  ASSERT_EQ(full.used(), native::PreparedReasons::kCapacity);
  ReasonList list{"a"};
  list.append(full);
  EXPECT_TRUE(list.on_heap());
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2], "g");
}

}  // namespace
