// Working bytes of one call: inline while they fit, on the heap beyond.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace native {

// A check's working copies of a name live here, so that the common case of
// a name of ordinary length costs no heap allocation.
class TextBuffer {
 public:
  static constexpr std::size_t kInlineCapacity = 512;

  TextBuffer() = default;
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Storage for at least `capacity` bytes; earlier contents are lost.
  char* reserve(std::size_t capacity) {
    if (capacity > capacity_) {
      heap_ = std::make_unique_for_overwrite<char[]>(capacity);
      capacity_ = capacity;
    }
    size_ = 0;
    return data();
  }
  void set_size(std::size_t size) noexcept { size_ = size; }

  char* data() noexcept { return heap_ ? heap_.get() : inline_; }
  std::size_t capacity() const noexcept { return capacity_; }
  std::string_view view() const noexcept { return {heap_ ? heap_.get() : inline_, size_}; }

 private:
  char inline_[kInlineCapacity];
  std::unique_ptr<char[]> heap_;
  std::size_t capacity_ = kInlineCapacity;
  std::size_t size_ = 0;
};

}  // namespace native
