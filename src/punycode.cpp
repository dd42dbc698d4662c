#include "punycode.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace native {
namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr std::uint32_t kMaxInt = 0x7FFFFFFF;

std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) noexcept {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  for (; delta > ((kBase - kTMin) * kTMax) / 2; k += kBase) delta /= kBase - kTMin;
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

int digit_value(char c) noexcept {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return c - '0' + 26;
  return -1;
}

// Slots of the decoded text, free or taken, counted by a Fenwick tree so
// that the k-th free slot is found in log n steps.
class FreeSlots {
 public:
  explicit FreeSlots(std::size_t size) : tree_(size + 1, 0) {
    for (std::size_t i = 1; i <= size; ++i) {
      tree_[i] += 1;
      if (const std::size_t up = i + (i & -i); up <= size) tree_[up] += tree_[i];
    }
    for (top_ = 1; top_ * 2 <= size; top_ *= 2) {
    }
  }

  // Takes the free slot with `rank` (from 0) free slots before it.
  std::size_t take(std::size_t rank) noexcept {
    std::size_t at = 0;
    for (std::size_t step = top_; step != 0; step /= 2) {
      if (at + step < tree_.size() && tree_[at + step] <= rank) {
        at += step;
        rank -= tree_[at];
      }
    }
    for (std::size_t i = at + 1; i < tree_.size(); i += i & -i) tree_[i] -= 1;
    return at;
  }

 private:
  std::vector<std::uint32_t> tree_;
  std::size_t top_ = 0;
};

}  // namespace

bool decode_punycode(std::string_view digits, std::u32string& out) {
  const std::size_t delimiter = digits.rfind('-');
  const std::size_t basic = delimiter == std::string_view::npos ? 0 : delimiter;
  for (std::size_t k = 0; k < basic; ++k) {
    if (static_cast<unsigned char>(digits[k]) >= 0x80) return false;
  }
  // Each insertion is recorded where it went in the text as it then stood;
  // the slots are settled afterwards, the last insertion first.
  std::vector<std::pair<std::uint32_t, char32_t>> insertions;
  std::uint32_t n = kInitialN;
  std::uint32_t i = 0;
  std::uint32_t bias = kInitialBias;
  std::size_t length = basic;
  for (std::size_t in = basic == 0 ? 0 : basic + 1; in < digits.size();) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= digits.size()) return false;
      const int value = digit_value(digits[in++]);
      if (value < 0) return false;
      const auto digit = static_cast<std::uint32_t>(value);
      if (digit > (kMaxInt - i) / w) return false;
      i += digit * w;
      const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
      if (digit < t) break;
      if (w > kMaxInt / (kBase - t)) return false;
      w *= kBase - t;
    }
    if (length + 1 > kMaxInt) return false;
    const auto points = static_cast<std::uint32_t>(length + 1);
    bias = adapt(i - old_i, points, old_i == 0);
    if (i / points > kMaxInt - n) return false;
    n += i / points;
    i %= points;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return false;
    insertions.emplace_back(i, n);
    ++length;
    ++i;
  }
  out.assign(length, U'\0');
  FreeSlots slots(length);
  for (auto it = insertions.rbegin(); it != insertions.rend(); ++it) out[slots.take(it->first)] = it->second;
  for (std::size_t k = 0; k < basic; ++k) out[slots.take(0)] = static_cast<unsigned char>(digits[k]);
  return true;
}

}  // namespace native
