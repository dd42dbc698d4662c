/*
 * The out-of-line members of ReasonList. They copy, move and grow its one buffer of
 * length-prefixed texts, and they walk or compare those texts. data() switches from inline_ to
 * heap_ once grow runs, so every position is kept as an offset, as last_ is, and stays valid after
 * the buffer moves.
 */
#include "reason_list.h"

#include <algorithm>

namespace native {

ReasonList::ReasonList(std::initializer_list<std::string_view> texts) {
  for (const std::string_view text : texts) add(text);
}

ReasonList::ReasonList(const ReasonList& other) { copy_from(other); }

ReasonList::ReasonList(ReasonList&& other) noexcept { *this = std::move(other); }

ReasonList& ReasonList::operator=(const ReasonList& other) {
  if (this != &other) copy_from(other);
  return *this;
}

ReasonList& ReasonList::operator=(ReasonList&& other) noexcept {
  if (this == &other) return *this;
  // A heap block is taken over whole. Inline texts are copied, but only the used_ bytes.
  if (other.heap_) {
    heap_ = std::move(other.heap_);
    capacity_ = other.capacity_;
  } else {
    heap_.reset();
    capacity_ = kInlineCapacity;
    std::memcpy(inline_, other.inline_, other.used_);
  }
  used_ = other.used_;
  count_ = other.count_;
  last_ = other.last_;
  // The source is left as an empty list with an inline buffer, so it can be used again.
  other.capacity_ = kInlineCapacity;
  other.used_ = 0;
  other.count_ = 0;
  other.last_ = 0;
  return *this;
}

void ReasonList::copy_from(const ReasonList& other) {
  // Resetting used_ first makes reserve_more measure room from the start of the buffer. An
  // existing heap block is then reused, and grow copies nothing.
  used_ = 0;
  count_ = 0;
  std::memcpy(reserve_more(other.used_), other.data(), other.used_);
  used_ = other.used_;
  count_ = other.count_;
  last_ = other.last_;
}

char* ReasonList::grow(std::size_t bytes) {
  // The buffer at least doubles. For example, with a capacity of 160, 150 bytes used and 20 bytes
  // needed, the new capacity is max(320, 170) = 320.
  const std::size_t capacity = std::max(capacity_ * 2, used_ + bytes);
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  std::memcpy(grown.get(), data(), used_);
  heap_ = std::move(grown);
  capacity_ = capacity;
  return heap_.get() + used_;
}

void ReasonList::extend_last(std::string_view part) {
  // The last text ends the buffer, so it grows in place.
  char* out = reserve_more(part.size());
  std::copy(part.begin(), part.end(), out);
  used_ += part.size();
  // Rewrites the prefix at the start of the last text. For example, "ab" with length 2, extended
  // by "cd", gets a prefix of 4. This is read through data() after reserve_more, so it also works
  // after the buffer has moved.
  const std::size_t length = length_at(data() + last_) + part.size();
  std::memcpy(data() + last_, &length, kPrefix);
}

std::string_view ReasonList::operator[](std::size_t index) const noexcept {
  // This is a linear walk, so reading index i costs i steps.
  return *std::next(begin(), static_cast<std::ptrdiff_t>(index));
}

bool operator==(const ReasonList& a, const ReasonList& b) noexcept {
  // Counts are compared first. std::equal then compares the texts as string_views, byte by byte.
  return a.count_ == b.count_ && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const ReasonList& list, const std::vector<std::string>& texts) noexcept {
  return list.size() == texts.size() && std::equal(list.begin(), list.end(), texts.begin());
}

}  // namespace native
