#include "punycode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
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
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= '0' && c <= '9') return c - '0' + 26;
  return -1;
}

// Where the decoder stands between two insertions.
struct DecoderState {
  std::size_t in;      // the next digit
  std::size_t length;  // code points so far
  std::uint32_t n = kInitialN;
  std::uint32_t i = 0;
  std::uint32_t bias = kInitialBias;
};

// Where a code point went in the text as it then stood.
struct Insertion {
  std::uint32_t position;
  char32_t code_point;
};

// The insertion that the digits from `state` spell, or false when they do
// not spell one.
bool next_insertion(std::string_view digits, DecoderState& state, Insertion& insertion) noexcept {
  const std::uint32_t old_i = state.i;
  std::uint32_t i = state.i;
  std::uint32_t w = 1;
  for (std::uint32_t k = kBase;; k += kBase) {
    if (state.in >= digits.size()) return false;
    const int value = digit_value(digits[state.in++]);
    if (value < 0) return false;
    const auto digit = static_cast<std::uint32_t>(value);
    if (digit > (kMaxInt - i) / w) return false;
    i += digit * w;
    const std::uint32_t t = k <= state.bias ? kTMin : k >= state.bias + kTMax ? kTMax : k - state.bias;
    if (digit < t) break;
    if (w > kMaxInt / (kBase - t)) return false;
    w *= kBase - t;
  }
  if (state.length + 1 > kMaxInt) return false;
  const auto points = static_cast<std::uint32_t>(state.length + 1);
  state.bias = adapt(i - old_i, points, old_i == 0);
  if (i / points > kMaxInt - state.n) return false;
  state.n += i / points;
  i %= points;
  if (state.n > 0x10FFFF || (state.n >= 0xD800 && state.n <= 0xDFFF)) return false;
  insertion = {i, state.n};
  ++state.length;
  state.i = i + 1;
  return true;
}

// The position of the set bit of `bits` with `rank` set bits below it,
// a byte at a time (no instruction for it can be assumed).
int select_bit(std::uint64_t bits, std::size_t rank) noexcept {
  static constexpr auto kByteCounts = [] {
    std::array<std::uint8_t, 256> counts{};
    for (std::size_t b = 0; b < counts.size(); ++b) counts[b] = static_cast<std::uint8_t>(std::popcount(b));
    return counts;
  }();
  int base = 0;
  for (; rank >= kByteCounts[bits & 0xFF]; bits >>= 8, base += 8) rank -= kByteCounts[bits & 0xFF];
  auto byte = static_cast<unsigned>(bits & 0xFF);
  for (; rank != 0; --rank) byte &= byte - 1;
  return base + std::countr_zero(byte);
}

// Slots of the decoded text, one bit each while free, with a Fenwick tree
// of the free counts of each 64 so that the k-th free slot is found in
// log n steps: a sixteenth of a byte per slot beside the bit.
class FreeSlots {
 public:
  explicit FreeSlots(std::size_t size)
      : words_(std::make_unique_for_overwrite<std::uint64_t[]>((size + 63) / 64)), tree_((size + 63) / 64 + 1, 0) {
    const std::size_t words = tree_.size() - 1;
    std::fill_n(words_.get(), words, ~std::uint64_t{0});
    if (size % 64 != 0) words_[words - 1] = (std::uint64_t{1} << (size % 64)) - 1;
    for (std::size_t w = 1; w <= words; ++w) {
      tree_[w] += static_cast<std::uint32_t>(std::min<std::size_t>(64, size - (w - 1) * 64));
      if (const std::size_t up = w + (w & -w); up <= words) tree_[up] += tree_[w];
    }
    for (top_ = 1; top_ * 2 <= words; top_ *= 2) {
    }
  }

  // Takes the free slot with `rank` (from 0) free slots before it.
  std::size_t take(std::size_t rank) noexcept {
    std::size_t word = 0;
    for (std::size_t step = top_; step != 0; step /= 2) {
      if (word + step < tree_.size() && tree_[word + step] <= rank) {
        word += step;
        rank -= tree_[word];
      }
    }
    for (std::size_t w = word + 1; w < tree_.size(); w += w & -w) tree_[w] -= 1;
    const int bit = select_bit(words_[word], rank);
    words_[word] &= ~(std::uint64_t{1} << bit);
    return word * 64 + static_cast<std::size_t>(bit);
  }

 private:
  std::unique_ptr<std::uint64_t[]> words_;
  std::vector<std::uint32_t> tree_;
  std::size_t top_ = 0;
};

// Insertions decoded again at a time, from a kept state, on the way back.
constexpr std::size_t kInsertionsPerCheckpoint = 1024;

}  // namespace

void DecodedLabel::allocate(std::size_t size, std::size_t basic) {
  bytes_ = std::make_unique_for_overwrite<unsigned char[]>(size * 3);
  size_ = size;
  basic_ = basic;
}

bool decode_punycode(std::string_view digits, DecodedLabel& out, bool (*may_hold)(char32_t)) {
  const std::size_t delimiter = digits.rfind('-');
  const std::size_t basic = delimiter == std::string_view::npos ? 0 : delimiter;
  for (std::size_t k = 0; k < basic; ++k) {
    if (static_cast<unsigned char>(digits[k]) >= 0x80) return false;
  }
  // The slot of an insertion is known only once every later one is placed,
  // so they are settled last first. Rather than keep every insertion, the
  // first pass keeps the decoder's state at every kInsertionsPerCheckpoint
  // of them, and the second decodes each such block again.
  std::vector<DecoderState> checkpoints;
  DecoderState state{basic == 0 ? 0 : basic + 1, basic};
  Insertion insertion{};
  std::size_t insertions = 0;
  char32_t asked = 0;  // no code point inserted is below 0x80
  for (; state.in < digits.size(); ++insertions) {
    if (insertions % kInsertionsPerCheckpoint == 0) checkpoints.push_back(state);
    if (!next_insertion(digits, state, insertion)) return false;
    if (insertion.code_point != asked && !may_hold(insertion.code_point)) return false;
    asked = insertion.code_point;
  }
  out.allocate(state.length, basic);
  FreeSlots slots(state.length);
  std::vector<Insertion> block;
  for (std::size_t b = checkpoints.size(); b-- > 0;) {
    state = checkpoints[b];
    block.clear();
    const std::size_t count = std::min(kInsertionsPerCheckpoint, insertions - b * kInsertionsPerCheckpoint);
    for (std::size_t k = 0; k < count; ++k) {
      next_insertion(digits, state, insertion);  // decoded once already
      block.push_back(insertion);
    }
    for (auto it = block.rbegin(); it != block.rend(); ++it) out.set(slots.take(it->position), it->code_point);
  }
  // The basic code points fill the slots left, in order, as the mapping
  // leaves them.
  for (std::size_t k = 0; k < basic; ++k) {
    const char c = digits[k];
    out.set(slots.take(0), static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  return true;
}

}  // namespace native
