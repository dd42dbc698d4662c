// libFuzzer target for long names: the input describes a name as a prefix,
// a long middle and a suffix, so that short inputs reach many labels, every
// full stop in every place, long runs of combining marks and long labels of
// a few characters in every order. The check's conversion must be what one
// ICU conversion of the whole name gives, and the check must end in a
// result.
//
// Input: two bytes (big-endian), then prefix, middle and suffix separated by
// NUL bytes. The top bit of the two picks how the middle is made, the other
// fifteen give a count:
// - clear: the middle is a unit, repeated `count` times;
// - set: the middle is an alphabet of characters (UTF-8 sequences; a stray
//   byte counts as one), and `count` of them are drawn, each now and then as
//   a long run or followed by a full stop, by a generator seeded from the
//   whole input.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "registry.h"
#include "whole_name_reference.h"

namespace {

// One ICU call over a name of many labels costs time quadratic in its
// length; this keeps the reference fast enough to fuzz.
constexpr std::size_t kMaxName = 48 * 1024;

constexpr std::size_t kAlphabetBit = 0x8000;
// One draw in kRunOdds is a run of 2 to 2^kRunPowers of its character, of
// each power of two as often: long runs, but seldom enough that names stay
// short and the fuzzer fast. One draw in kStopOdds ends a label, so that
// one name holds several long labels of the alphabet, each a new try.
constexpr unsigned kRunOdds = 128;
constexpr unsigned kRunPowers = 11;
constexpr unsigned kStopOdds = 512;

std::vector<std::string_view> characters_of(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    characters.push_back(text.substr(at, end - at));
    at = end;
  }
  return characters;
}

void append_repeated(std::string& name, std::string_view unit, std::size_t count) {
  for (std::size_t i = 0; i < count && !unit.empty() && name.size() + unit.size() <= kMaxName; ++i) name += unit;
}

void append_drawn(std::string& name, std::string_view alphabet, std::size_t count, std::string_view input) {
  const std::vector<std::string_view> characters = characters_of(alphabet);
  if (characters.empty()) return;
  std::seed_seq seed(input.begin(), input.end());
  std::minstd_rand random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
  for (std::size_t i = 0; i < count && name.size() < kMaxName; ++i) {
    const std::string_view character = characters[pick(random)];
    append_repeated(name, character, random() % kRunOdds == 0 ? std::size_t{2} << (random() % kRunPowers) : 1);
    if (random() % kStopOdds == 0) name += '.';
  }
}

std::string expand(std::string_view input) {
  if (input.size() < 2) return std::string(input);
  const std::size_t header = static_cast<unsigned char>(input[0]) * 256u + static_cast<unsigned char>(input[1]);
  const std::size_t count = header & ~kAlphabetBit;
  std::string_view rest = input.substr(2);
  const std::size_t first = rest.find('\0');
  const std::string_view prefix = rest.substr(0, first);
  rest = first == std::string_view::npos ? std::string_view{} : rest.substr(first + 1);
  const std::size_t second = rest.find('\0');
  const std::string_view middle = rest.substr(0, second);
  const std::string_view suffix = second == std::string_view::npos ? std::string_view{} : rest.substr(second + 1);
  std::string name(prefix);
  if ((header & kAlphabetBit) != 0) {
    append_drawn(name, middle, count, input);
  } else {
    append_repeated(name, middle, count);
  }
  name += suffix;
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = expand(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::expect_same_conversion(name);
  const native::CheckResult result = native::Registry().check(name);
  if (result.reasons.empty()) std::abort();
  return 0;
}
