// UTS #46 ToASCII as the check needs it: the one conversion that the check
// and every test, benchmark and fuzzer of it call.
#pragma once

#include <string_view>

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

// The ASCII form of `name` (nontransitional, CheckBidi and CheckJoiners on;
// CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off; a label holding a
// non-ASCII character after mapping may count at most 1000 code points), as
// one conversion of the whole name gives it. A form of more than 253 bytes,
// which no check can use, is reported as too long once the whole name has
// passed. The text views `name` itself when the conversion leaves it
// unchanged, else `scratch`. Ill-formed UTF-8 fails. Time and memory grow
// linearly with the length of the name; a name of ASCII bytes is read once,
// for its form and its syntax verdict together.
AsciiForm idna_to_ascii(std::string_view name, TextBuffer& scratch);

}  // namespace native
