#include "idna.h"

#include <unicode/uidna.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "ascii.h"
#include "fatal.h"

// The linked ICU decides the Unicode version of the mapping: ICU 72 carries
// Unicode 15.0 (U_UNICODE_VERSION).

namespace native {
namespace {

// ICU always reports hyphen and DNS-length problems; the conversion we want
// has those checks off.
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                                         UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

constexpr std::size_t kIcuMaxLength = std::numeric_limits<std::int32_t>::max();

const UIDNA* open_processor() noexcept {
  UErrorCode status = U_ZERO_ERROR;
  const UIDNA* idna = uidna_openUTS46(
      UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) abort_on_allocation_failure(sizeof(void*));
  if (U_FAILURE(status) || idna == nullptr) {
    // ICU's data is linked in; only a broken installation gets here.
    std::fprintf(stderr, "cannot open the ICU UTS #46 processor: %s\n", u_errorName(status));
    std::abort();
  }
  return idna;
}

const UIDNA* processor() noexcept {
  static const UIDNA* const idna = open_processor();
  return idna;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

constexpr std::uint64_t every_byte(std::uint8_t value) noexcept { return 0x0101010101010101u * value; }

// The high bit of each byte of `word` (bytes below 0x80 only) that is A-Z.
// No sum carries into the next byte.
constexpr std::uint64_t capital_bytes(std::uint64_t word) noexcept {
  return (word + every_byte(0x80 - 'A')) & ~(word + every_byte(0x80 - 'Z' - 1)) & kHighBits;
}

// The high bit of each byte of `word` (bytes below 0x80 only) that is "x"
// or "X".
constexpr std::uint64_t x_bytes(std::uint64_t word) noexcept {
  const std::uint64_t diff = (word | every_byte(0x20)) ^ every_byte('x');
  const std::uint64_t nonzero = (((diff & ~kHighBits) + ~kHighBits) | diff) & kHighBits;
  return ~nonzero & kHighBits;
}

// Which byte of a word read from memory a high bit of `x_bytes` stands for.
constexpr std::size_t byte_index(std::uint64_t high_bit) noexcept {
  const auto bit = static_cast<std::size_t>(std::countr_zero(high_bit));
  return std::endian::native == std::endian::little ? bit / 8 : 7 - bit / 8;
}

bool starts_xn_label(std::string_view name, std::size_t at) noexcept {
  return (at == 0 || name[at - 1] == '.') && name.size() - at >= 4 && ascii_lower(name[at]) == 'x' &&
         ascii_lower(name[at + 1]) == 'n' && name[at + 2] == '-' && name[at + 3] == '-';
}

// UTF-16 units held on the stack; longer texts go to the heap.
template <std::size_t kInline>
class Utf16Buffer {
 public:
  UChar* reserve(std::size_t units) {
    if (units <= kInline) return inline_;
    heap_ = std::make_unique_for_overwrite<UChar[]>(units);
    return heap_.get();
  }

 private:
  UChar inline_[kInline];
  std::unique_ptr<UChar[]> heap_;
};

// One ICU call over the whole of `name`. A form longer than `limit` is
// reported, not kept. ICU's UTF-8 entry point converts to UTF-16 and back
// around the same work, more slowly than doing so here.
Conversion convert_whole(std::string_view name, TextBuffer& out, std::size_t limit) {
  // A UTF-8 byte makes at most one UTF-16 unit; the output may be twice as long.
  if (name.size() > (kIcuMaxLength - 16) / 2) return Conversion::failed;
  const auto length = static_cast<std::int32_t>(name.size());
  Utf16Buffer<256> input;
  UChar* in = input.reserve(name.size());
  std::int32_t in_length = 0;
  UErrorCode status = U_ZERO_ERROR;
  // Ill-formed UTF-8 fails here; ICU would read it as U+FFFD, which it refuses too.
  u_strFromUTF8(in, length, &in_length, name.data(), length, &status);
  if (U_FAILURE(status)) return Conversion::failed;

  Utf16Buffer<512> output;
  // Punycode of a short label can outgrow its input; twice the input is
  // enough for nearly every name and stays on the stack for ordinary ones.
  std::size_t capacity =
      std::min(std::max<std::size_t>(name.size() * 2 + 16, 512), std::max<std::size_t>(limit, 512));
  for (;;) {
    UChar* dest = output.reserve(capacity);
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    const std::int32_t written = uidna_nameToASCII(processor(), in, in_length, dest,
                                                   static_cast<std::int32_t>(capacity), &info, &status);
    if (status == U_MEMORY_ALLOCATION_ERROR) {
      // ICU does not say what it asked for; the input is the nearest measure.
      abort_on_allocation_failure(name.size());
    }
    if ((info.errors & ~kIgnoredErrors) != 0) return Conversion::failed;
    if (status == U_BUFFER_OVERFLOW_ERROR && written > 0 &&
        static_cast<std::size_t>(written) > capacity) {
      // ICU judged the whole name before it ran out of room.
      if (static_cast<std::size_t>(written) > limit) return Conversion::too_long;
      capacity = static_cast<std::size_t>(written);
      continue;
    }
    if (U_FAILURE(status)) return Conversion::failed;
    const auto size = static_cast<std::size_t>(written);
    if (size > limit) return Conversion::too_long;
    char* narrow = out.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
      // Without errors ToASCII gives ASCII only.
      if (dest[i] >= 0x80) return Conversion::failed;
      narrow[i] = static_cast<char>(dest[i]);
    }
    out.set_size(size);
    return Conversion::converted;
  }
}

// ICU rewrites the rest of its output for every label it encodes, so one
// call over a name of many labels costs time quadratic in its length. Names
// longer than this are converted a run of whole labels at a time; no valid
// name is this long unless ignored characters pad it, so the extra calls of
// the Bidi probes cost ordinary names nothing.
constexpr std::size_t kRunBytes = 256;

// The end of the run of whole labels that starts at `start`: the last
// U+002E within kRunBytes, else the end of the first label, else the name's end.
std::size_t run_end(std::string_view name, std::size_t start) noexcept {
  if (name.size() - start <= kRunBytes) return name.size();
  const std::size_t dot = name.rfind('.', start + kRunBytes);
  if (dot != std::string_view::npos && dot >= start) return dot;
  const std::size_t next = name.find('.', start);
  return next == std::string_view::npos ? name.size() : next;
}

// Labels convert one by one, but for one rule: once any label of the name
// holds a right-to-left character, every label must keep the Bidi rule. A run
// that converted by itself is tested twice more: whether it is right-to-left
// (a trailing label that breaks the rule, "1a", fails then) and, if not,
// whether its labels would break the rule in a right-to-left name (a leading
// Hebrew label makes it one).
// Once the joined form outgrows `limit`, the runs are still judged but their
// forms no longer kept. The probes are judged only.
Conversion convert_by_runs(std::string_view name, TextBuffer& out, std::size_t limit) {
  std::string joined;
  bool too_long = false;
  const auto keep = [&](std::string_view text) {
    if (!too_long) joined += text;
    too_long = too_long || joined.size() > limit;
  };
  const auto fails = [](std::string_view text, TextBuffer& scratch) {
    return convert_whole(text, scratch, 0) == Conversion::failed;
  };
  std::string probe;
  TextBuffer scratch;
  bool right_to_left = false;
  bool breaks_bidi_rule = false;
  for (std::size_t start = 0;;) {
    const std::size_t end = run_end(name, start);
    const std::string_view run = name.substr(start, end - start);
    switch (convert_whole(run, scratch, too_long ? 0 : limit)) {
      case Conversion::failed:
        return Conversion::failed;
      case Conversion::too_long:
        too_long = true;
        break;
      case Conversion::converted:
        keep(scratch.view());
        break;
    }
    bool run_is_right_to_left = false;
    if (!right_to_left) {
      probe.assign(run).append(".1a");
      run_is_right_to_left = fails(probe, scratch);
      right_to_left = run_is_right_to_left;
    }
    if (!run_is_right_to_left && !breaks_bidi_rule) {
      probe.assign("\u05D0.").append(run);
      breaks_bidi_rule = fails(probe, scratch);
    }
    if (right_to_left && breaks_bidi_rule) return Conversion::failed;
    if (end == name.size()) break;
    keep(".");
    start = end + 1;
  }
  if (too_long) return Conversion::too_long;
  std::copy(joined.begin(), joined.end(), out.reserve(joined.size()));
  out.set_size(joined.size());
  return Conversion::converted;
}

}  // namespace

// ToASCII gives back the name itself, A-Z lower-cased, when every byte is
// ASCII and no label, once lower-cased, begins with "xn--". Eight bytes at a
// time; only an "x" is looked at more closely.
NameScan scan_name(std::string_view name) noexcept {
  constexpr NameScan kNeedsIcu{.converts_to_itself = false, .has_capitals = false};
  std::uint64_t capitals = 0;
  std::size_t at = 0;
  for (; name.size() - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, sizeof word);
    if (word & kHighBits) return kNeedsIcu;
    capitals |= capital_bytes(word);
    for (std::uint64_t xs = x_bytes(word); xs != 0; xs &= xs - 1) {
      if (starts_xn_label(name, at + byte_index(xs & -xs))) return kNeedsIcu;
    }
  }
  for (; at < name.size(); ++at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte >= 0x80 || starts_xn_label(name, at)) return kNeedsIcu;
    capitals |= capital_bytes(byte);
  }
  return {.converts_to_itself = true, .has_capitals = capitals != 0};
}

Conversion idna_to_ascii_icu(std::string_view name, TextBuffer& out, std::size_t limit) {
  return name.size() <= kRunBytes ? convert_whole(name, out, limit) : convert_by_runs(name, out, limit);
}

bool idna_to_ascii_icu(std::string_view name, TextBuffer& out) {
  return idna_to_ascii_icu(name, out, std::numeric_limits<std::size_t>::max()) == Conversion::converted;
}

std::optional<std::string_view> idna_to_ascii(std::string_view name, TextBuffer& scratch) {
  const NameScan scan = scan_name(name);
  if (scan.converts_to_itself && !scan.has_capitals) return name;
  if (scan.converts_to_itself) {
    copy_ascii_lower(name, scratch.reserve(name.size()));
    scratch.set_size(name.size());
    return scratch.view();
  }
  if (!idna_to_ascii_icu(name, scratch)) return std::nullopt;
  return scratch.view();
}

bool idna_to_ascii(std::string_view name, std::string& out) {
  TextBuffer scratch;
  const auto ascii = idna_to_ascii(name, scratch);
  if (!ascii) return false;
  out.assign(*ascii);
  return true;
}

}  // namespace native
