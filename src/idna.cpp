#include "idna.h"

#include <algorithm>
#include <optional>
#include <string>

#include "ace_label.h"
#include "ascii.h"
#include "checker.h"
#include "long_label.h"
#include "mapping_facts.h"

namespace native {
namespace {

// ICU rewrites the rest of its output for every label it encodes, so one
// call over a name of many labels costs time quadratic in its length. Names
// longer than this are converted a run of whole labels at a time; no valid
// name is this long unless ignored characters pad it, so the extra calls of
// the Bidi probes cost ordinary names nothing.
constexpr std::size_t kRunBytes = 256;

// A run of whole labels and the full stop after it (none at the name's end).
struct Run {
  std::size_t end;
  std::size_t stop_length;
};

// The run that starts at `start`: up to the last full stop that starts
// within kRunBytes, else the first label, else the rest of the name. A run
// longer than kRunBytes is therefore one label.
Run next_run(std::string_view name, std::size_t start) noexcept {
  if (name.size() - start <= kRunBytes) return {name.size(), 0};
  for (std::size_t at = start + kRunBytes + 1; at-- > start;) {
    if (const std::size_t length = full_stop_length(name, at)) return {at, length};
  }
  for (std::size_t at = start + kRunBytes + 1; at < name.size(); ++at) {
    if (const std::size_t length = full_stop_length(name, at)) return {at, length};
  }
  return {name.size(), 0};
}

// A short label that ICU judges as it judges `label`, a long ASCII label
// without "xn--". Of an ASCII label ICU reads only these: each byte maps to
// itself or its lower-case letter, with a normalisation boundary before it,
// so nothing in the label composes; the ACE prefix "xn--" and the hyphen
// tests (off) in its first four bytes; and, for the Bidi rule, the classes
// of its first and last byte (no ASCII byte is of class NSM) and the set of
// classes of all of them. No ASCII byte is a mark, a joiner or right-to-left.
// So the stand-in is the first four bytes, each later byte not yet seen, and
// the last byte.
std::string bidi_stand_in(std::string_view label) {
  constexpr std::size_t kPrefix = 4;
  bool seen[0x80] = {};
  std::string stand_in;
  for (std::size_t at = 0; at < label.size(); ++at) {
    const auto byte = static_cast<unsigned char>(label[at]);
    if (at < kPrefix || !seen[byte]) stand_in += label[at];
    seen[byte] = true;
  }
  stand_in += label.back();
  return stand_in;
}

// A run longer than kRunBytes that is one ASCII label without "xn--".
bool is_long_ascii_label(std::string_view run) noexcept {
  return run.size() > kRunBytes && converts_to_itself(scan_typed_name(run));
}

// A run as ICU is to see it, for its conversion and the Bidi probes: a long
// label that is not ASCII as its mapped text (long_label.h), which converts
// as the run does and whose reordering costs ICU no moves; a long ASCII
// label, typed or mapped, as a short stand-in.
struct PreparedRun {
  std::string_view text;     // the run, or its mapped text
  bool ascii_label;          // `text` is a long ASCII label without "xn--"
  std::string_view for_icu;  // `text`, or its stand-in
};

// Nothing when the run fails before ICU sees it.
std::optional<PreparedRun> prepare_run(std::string_view run, std::string& mapped, std::string& stand_in) {
  if (run.size() > kRunBytes && !scan_typed_name(run).ascii()) {
    if (!map_long_label(run, mapped)) return std::nullopt;
    run = mapped;
  }
  if (!is_long_ascii_label(run)) return PreparedRun{run, false, run};
  stand_in = bidi_stand_in(run);
  return PreparedRun{run, true, stand_in};
}

// Labels convert one by one, but for one rule: once any label of the name
// holds a right-to-left character, every label must keep the Bidi rule. A run
// that converted by itself is tested whether it is right-to-left (a trailing
// label that breaks the rule, "1a", fails then); once one is, every run is
// tested whether its labels keep the rule in a right-to-left name (a leading
// Hebrew label makes it one).
// Once the joined form outgrows what a check can use, the runs are still
// judged but their forms no longer kept. The probes are judged only.
Conversion convert_by_runs(std::string_view name, TextBuffer& out) {
  std::string joined;
  bool too_long = false;
  const auto keep = [&](std::string_view text) {
    if (!too_long) joined += text;
    too_long = too_long || joined.size() > kMaxDomainLength;
  };
  TextBuffer scratch;
  std::string probe;
  const auto fails = [&](std::string_view before, std::string_view run, std::string_view after) {
    probe.assign(before).append(run).append(after);
    return convert_whole(probe, scratch, 0) == Conversion::failed;
  };
  std::string mapped;
  std::string stand_in;
  bool right_to_left = false;
  bool ace_label_breaks_bidi_rule = false;
  for (std::size_t start = 0;;) {
    const Run run = next_run(name, start);
    const auto prepared = prepare_run(name.substr(start, run.end - start), mapped, stand_in);
    if (!prepared) return Conversion::failed;
    const auto [text, ascii_label, for_icu] = *prepared;
    if (is_long_ace_label(text)) {
      // Judged without ICU, which refuses it, and without a copy of the
      // run: it fails, or its form, the label itself, is too long.
      const AceLabelVerdict verdict = judge_long_ace_label(text);
      if (!verdict.valid) return Conversion::failed;
      too_long = true;
      right_to_left = right_to_left || verdict.right_to_left;
      ace_label_breaks_bidi_rule = ace_label_breaks_bidi_rule || !verdict.keeps_bidi_rule;
      if (run.stop_length == 0) break;
      start = run.end + run.stop_length;
      continue;
    }
    if (ascii_label) {
      // One ASCII label without "xn--": its own form, lower-cased, as for a
      // whole name.
      if (!too_long) {
        const std::size_t size = std::min(text.size(), kMaxDomainLength + 1);
        joined.resize(joined.size() + size);
        copy_ascii_lower(text.substr(0, size), joined.data() + joined.size() - size);
        too_long = joined.size() > kMaxDomainLength;
      }
    } else {
      switch (convert_whole(for_icu, scratch, too_long ? 0 : kMaxDomainLength)) {
        case Conversion::failed:
          return Conversion::failed;
        case Conversion::too_long:
          too_long = true;
          break;
        case Conversion::converted:
          keep(scratch.view());
          break;
      }
    }
    right_to_left = right_to_left || (may_be_right_to_left(for_icu) && fails("", for_icu, ".1a"));
    if (run.stop_length == 0) break;
    keep(".");
    start = run.end + run.stop_length;
  }
  if (right_to_left) {
    if (ace_label_breaks_bidi_rule) return Conversion::failed;
    // A right-to-left run passes this as it passed alone.
    for (std::size_t start = 0;;) {
      const Run run = next_run(name, start);
      const auto prepared = prepare_run(name.substr(start, run.end - start), mapped, stand_in);
      if (!prepared || (!is_long_ace_label(prepared->text) && fails("\u05D0.", prepared->for_icu, ""))) {
        return Conversion::failed;
      }
      if (run.stop_length == 0) break;
      start = run.end + run.stop_length;
    }
  }
  if (too_long) return Conversion::too_long;
  std::copy(joined.begin(), joined.end(), out.reserve(joined.size()));
  out.set_size(joined.size());
  return Conversion::converted;
}

// A label that ICU refuses for its own length limits has a longer ASCII
// form than this, so such a refusal settles as too long (convert_whole).
static_assert(kMaxDomainLength < 500);

}  // namespace

AsciiForm convert_with_icu(std::string_view name, TextBuffer& scratch) {
  // ICU maps A-Z to a-z before anything else, so it takes the name as typed.
  const Conversion outcome = name.size() <= kRunBytes ? convert_whole(name, scratch, kMaxDomainLength)
                                                      : convert_by_runs(name, scratch);
  if (outcome != Conversion::converted) return {outcome, {}, {}};
  return {Conversion::converted, scratch.view(), ascii_syntax(scratch.view())};
}

}  // namespace native
