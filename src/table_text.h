// Texts and lists of the rule table held as offsets into the generator's
// arrays rather than as pointers, so the loader never writes into the table,
// and the views through which the records' readers see them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace native {

// A field name and the address of the public document that backs its value.
struct SourcePair {
  std::string_view field;
  std::string_view reference;
};

// Where one text of the rule table lies in its text blob.
struct TableText {
  std::uint32_t offset;
  std::uint32_t size;
};

// A run of consecutive items of one of the table's item arrays.
struct TableRange {
  std::uint32_t first;
  std::uint32_t count;
};

struct TableSourcePair {
  TableText field;
  TableText reference;
};

// The arrays the records' offsets lead into, written by tools/gen_rules.py.
namespace generated {
extern const char kRuleText[];
extern const TableText kRuleListItems[];
extern const TableSourcePair kRuleSourcePairs[];
}  // namespace generated

inline std::string_view table_text(const TableText& text) noexcept {
  return {generated::kRuleText + text.offset, text.size};
}

inline SourcePair table_source_pair(const TableSourcePair& pair) noexcept {
  return {table_text(pair.field), table_text(pair.reference)};
}

// A read-only list of the table, read item by item as views.
template <class Stored, class Item, Item (*Resolve)(const Stored&) noexcept>
class TableList {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using reference = Item;
    using pointer = void;

    iterator() noexcept = default;
    explicit iterator(const Stored* at) noexcept : at_(at) {}
    Item operator*() const noexcept { return Resolve(*at_); }
    iterator& operator++() noexcept {
      ++at_;
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const iterator&) const noexcept = default;

   private:
    const Stored* at_ = nullptr;
  };

  TableList(const Stored* items, std::size_t size) noexcept : items_(items), size_(size) {}
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  Item operator[](std::size_t index) const noexcept { return Resolve(items_[index]); }
  iterator begin() const noexcept { return iterator(items_); }
  iterator end() const noexcept { return iterator(items_ + size_); }

 private:
  const Stored* items_;
  std::size_t size_;
};

using TextList = TableList<TableText, std::string_view, &table_text>;
using SourceList = TableList<TableSourcePair, SourcePair, &table_source_pair>;

}  // namespace native
