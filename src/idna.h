// UTS #46 ToASCII as the check needs it: the one conversion that the check
// and every test, benchmark and fuzzer of it call.
#pragma once

#include <string_view>

#include "ascii.h"
#include "checker.h"
#include "idna_icu.h"
#include "text_buffer.h"

namespace native {

struct AsciiForm {
  Conversion outcome;
  std::string_view text;  // the ASCII form in lower case, when converted; may be empty
  AsciiSyntax syntax;     // of `text`, when converted
  bool as_typed = false;  // `text` is `name` but for the case of A-Z, so ASCII as typed
};

// ToASCII gives back the name itself, A-Z lower-cased, when every byte is
// ASCII and no label, once lower-cased, begins with "xn--".
constexpr bool converts_to_itself(TypedNameScan scan) noexcept { return scan.ascii() && !scan.has_xn_label(); }

// idna_to_ascii of a name that does not convert to itself.
AsciiForm convert_with_icu(std::string_view name, TextBuffer& scratch);

// The ASCII form of a name that converts to itself, found by its scan: too
// long on its length alone, else the name, lower-cased into `scratch` when it
// has capitals.
inline AsciiForm form_of_itself(std::string_view name, TypedNameScan scan, TextBuffer& scratch) {
  if (name.size() > kMaxDomainLength) return {Conversion::too_long, {}, {}};
  std::string_view text = name;
  if (scan.has_capitals()) {
    copy_ascii_lower(name, scratch.reserve(name.size()));
    scratch.set_size(name.size());
    text = scratch.view();
  }
  return {Conversion::converted, text, scan.syntax(), true};
}

// The ASCII form of `name` (nontransitional, CheckBidi and CheckJoiners on;
// CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off; a label holding a
// non-ASCII character after mapping may count at most 1000 code points), as
// one conversion of the whole name gives it. A form of more than 253 bytes,
// which no check can use, is reported as too long once the whole name has
// passed. The text views `name` itself when the conversion leaves it
// unchanged, else `scratch`. Ill-formed UTF-8 fails. Time and memory grow
// linearly with the length of the name; a name of ASCII bytes is read once,
// for its form and its syntax verdict together.
inline AsciiForm idna_to_ascii(std::string_view name, TextBuffer& scratch) {
  const TypedNameScan scan = scan_typed_name(name);
  return converts_to_itself(scan) ? form_of_itself(name, scan, scratch) : convert_with_icu(name, scratch);
}

}  // namespace native
