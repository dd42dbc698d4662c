// The reason texts of one check, kept back to back in one buffer: inline
// while they fit, so a check of an ordinary name allocates nothing.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace native {

class PreparedReasons;

class ReasonList {
 public:
  // Every text of a successful check fits inline, together with its prefix.
  static constexpr std::size_t kInlineCapacity = 160;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const noexcept { return {at_ + kPrefix, length_at(at_)}; }
    const_iterator& operator++() noexcept {
      at_ += kPrefix + length_at(at_);
      return *this;
    }
    const_iterator operator++(int) noexcept {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    friend class ReasonList;
    explicit const_iterator(const char* at) noexcept : at_(at) {}
    const char* at_ = nullptr;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;
  using size_type = std::size_t;

  ReasonList() = default;
  ReasonList(std::initializer_list<std::string_view> texts);
  ReasonList(const ReasonList& other);
  ReasonList(ReasonList&& other) noexcept;
  ReasonList& operator=(const ReasonList& other);
  ReasonList& operator=(ReasonList&& other) noexcept;
  ~ReasonList() = default;

  // Appends one text: the parts joined without separator. A template, so
  // that the parts stay in registers and constant lengths fold.
  template <class... Parts>
  void add(const Parts&... parts) {
    const std::size_t length = (std::string_view(parts).size() + ... + 0);
    char* out = reserve_more(kPrefix + length);
    last_ = used_;
    std::memcpy(out, &length, kPrefix);
    out += kPrefix;
    ((out = copy_part(std::string_view(parts), out)), ...);
    used_ += kPrefix + length;
    ++count_;
  }
  // Appends `part` to the last text; the list must not be empty.
  void extend_last(std::string_view part);
  // Appends every text of `block` in one copy.
  void append(const PreparedReasons& block);

  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  // Walks the texts before it: lists hold a handful.
  std::string_view operator[](std::size_t index) const noexcept;
  std::string_view front() const noexcept { return *begin(); }
  const_iterator begin() const noexcept { return const_iterator(data()); }
  const_iterator end() const noexcept { return const_iterator(data() + used_); }

  // Whether the texts outgrew the inline buffer and live in a heap block.
  bool on_heap() const noexcept { return heap_ != nullptr; }

  friend bool operator==(const ReasonList& a, const ReasonList& b) noexcept;
  friend bool operator==(const ReasonList& list, const std::vector<std::string>& texts) noexcept;

 private:
  friend class PreparedReasons;

  static constexpr std::size_t kMoveBytes = 16;
  static_assert(kInlineCapacity % kMoveBytes == 0);

  // Each text is stored as its length, then its bytes.
  static constexpr std::size_t kPrefix = sizeof(std::size_t);
  static std::size_t length_at(const char* at) noexcept {
    std::size_t length;
    std::memcpy(&length, at, kPrefix);
    return length;
  }

  // Copies of constant length inline as fixed moves; the short variable
  // parts (numbers, names) are cheaper as two overlapping fixed moves than
  // as a call.
  static char* copy_part(std::string_view part, char* out) noexcept {
    const std::size_t size = part.size();
    const char* in = part.data();
    if (__builtin_constant_p(size) || size > 16) {
      std::memcpy(out, in, size);
    } else if (size >= 8) {
      std::memcpy(out, in, 8);
      std::memcpy(out + size - 8, in + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(out, in, 4);
      std::memcpy(out + size - 4, in + size - 4, 4);
    } else if (size > 0) {
      out[0] = in[0];
      out[size / 2] = in[size / 2];
      out[size - 1] = in[size - 1];
    }
    return out + size;
  }

  char* data() noexcept { return heap_ ? heap_.get() : inline_; }
  const char* data() const noexcept { return heap_ ? heap_.get() : inline_; }
  // Room for `bytes` more after the texts.
  char* reserve_more(std::size_t bytes) {
    return capacity_ - used_ >= bytes ? data() + used_ : grow(bytes);
  }
  char* grow(std::size_t bytes);
  void copy_from(const ReasonList& other);

  std::unique_ptr<char[]> heap_;
  std::size_t capacity_ = kInlineCapacity;
  std::size_t used_ = 0;
  std::size_t last_ = 0;  // where the last text's prefix begins
  std::size_t count_ = 0;
  char inline_[kInlineCapacity];
};

// Texts laid out as a ReasonList keeps them, so that a list takes them all in
// one copy; made at compile time where the texts are constant.
class PreparedReasons {
 public:
  // A block fits the inline buffer of an empty list.
  static constexpr std::size_t kCapacity = ReasonList::kInlineCapacity;

  // Appends one text: the parts joined without separator. Running past the
  // capacity does not compile in a constant expression.
  template <class... Parts>
  constexpr void add(const Parts&... parts) {
    const std::size_t length = (std::string_view(parts).size() + ... + 0);
    last_ = used_;
    for (const char byte : std::bit_cast<std::array<char, ReasonList::kPrefix>>(length)) {
      bytes_[used_++] = byte;
    }
    (copy(std::string_view(parts)), ...);
    ++count_;
  }

  constexpr std::size_t size() const noexcept { return count_; }
  // Bytes taken, prefixes included.
  constexpr std::size_t used() const noexcept { return used_; }

 private:
  friend class ReasonList;

  constexpr void copy(std::string_view part) noexcept {
    for (const char c : part) bytes_[used_++] = c;
  }

  char bytes_[kCapacity] = {};
  std::size_t used_ = 0;
  std::size_t last_ = 0;  // where the last text's prefix begins
  std::size_t count_ = 0;
};

inline void ReasonList::append(const PreparedReasons& block) {
  if (block.count_ == 0) return;
  // Where the whole block fits, a copy of fixed length in 16-byte moves
  // instead of a call (or a string instruction, slow to start, which the
  // compiler picks for one copy this long). The bytes past its texts are
  // never read.
  if (capacity_ - used_ >= PreparedReasons::kCapacity) {
    char* out = data() + used_;
    for (std::size_t at = 0; at < PreparedReasons::kCapacity; at += kMoveBytes) {
      std::memcpy(out + at, block.bytes_ + at, kMoveBytes);
    }
  } else {
    std::memcpy(reserve_more(block.used_), block.bytes_, block.used_);
  }
  last_ = used_ + block.last_;
  used_ += block.used_;
  count_ += block.count_;
}

}  // namespace native
