#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unicode/uidna.h>

#include "../fuzz/whole_name_reference.h"
#include "idna.h"

namespace {

using native::Conversion;
using native::TextBuffer;

// What the conversion gives, as one text: the ASCII form, or one of these.
const std::string kFails = "<fails>";
const std::string kTooLong = "<too long>";

std::string as_text(Conversion outcome, std::string_view ascii) {
  switch (outcome) {
    case Conversion::failed:
      return kFails;
    case Conversion::too_long:
      return kTooLong;
    case Conversion::converted:
      break;
  }
  return std::string(ascii);
}

std::string to_ascii(std::string_view name) {
  TextBuffer scratch;
  const native::AsciiForm ascii = native::idna_to_ascii(name, scratch);
  return as_text(ascii.outcome, ascii.text);
}

// One ICU conversion of the whole name, the reference.
std::string to_ascii_in_one_call(const std::string& name) {
  const fuzz::Reference reference = fuzz::whole_name_reference(name);
  EXPECT_TRUE(reference.decided) << "an xn-- label too long for ICU";
  return as_text(reference.outcome, reference.text);
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Names the shortcut takes (and a few "xn--" ones it must leave to ICU).
std::vector<std::string> ascii_names() {
  std::vector<std::string> names = {
      "", ".", "..", "a.", ".a", "a..b", "example.com", "EXAMPLE.Com", "-a-.b", "ab--cd.ef",
      "xn-a.com", "x.n--a", "axn--b.com", "xn.com", "a.xn-", "a_b.*.c", "1.2.3.4", "A.-b", "a_.b-",
      std::string(64, 'a') + "." + std::string(300, 'b'), std::string(253, 'a'), std::string(254, 'a'),
      std::string(63, 'A') + ".com", std::string(64, 'A') + ".com", "a." + std::string(63, 'Z'),
      "a." + std::string(64, 'z'), std::string(251, 'a') + ".B", std::string(252, 'a') + ".B",
      // ICU must see these: an "xn--" label in either case.
      "xn--bcher-kva.example", "XN--BCHER-KVA.example", "a.Xn--zz", "xn--", "a.xn--"};
  for (int byte = 0; byte < 0x80; ++byte) {
    const std::string c(1, static_cast<char>(byte));
    names.push_back("a" + c + "b.com");
    names.push_back("ab." + c);
    names.push_back(c);
  }
  // Capitals and "xn--" in either case at every offset, and names across
  // word lengths, ending in a dot, a hyphen or a capital.
  for (std::size_t offset = 0; offset < 18; ++offset) {
    const std::string before(offset, 'a');
    names.push_back(before + ".Xn--zz");
    names.push_back(before + ".XN--zz");
    names.push_back(before + "xn--b.com");
    names.push_back(before + "Q" + std::string(17 - offset, 'b'));
    names.push_back(std::string(offset, 'b') + "." + std::string(17 - offset, 'c') + "." + "xN--" + before);
    for (const char* end : {"", ".", "-", "Z", "..", "_"}) names.push_back(before + end);
  }
  return names;
}

// The syntax verdict the conversion gives beside its form is the verdict on
// that form.
TEST(IdnaToAscii, ShortcutForAsciiNamesAgreesWithIcu) {
  for (const std::string& name : ascii_names()) {
    EXPECT_EQ(to_ascii(name), to_ascii_in_one_call(name)) << testing::PrintToString(name);
    TextBuffer scratch;
    const native::AsciiForm ascii = native::idna_to_ascii(name, scratch);
    if (ascii.outcome != Conversion::converted) continue;
    const native::AsciiSyntax expected = native::ascii_syntax(to_ascii_in_one_call(name));
    EXPECT_EQ(ascii.syntax.fault, expected.fault) << testing::PrintToString(name);
    if (expected.fault == native::SyntaxFault::none) {
      EXPECT_EQ(ascii.syntax.first_label_length, expected.first_label_length) << testing::PrintToString(name);
    }
  }
}

// Past the shortcut, the verdict is on ICU's form, not on the typed name.
TEST(IdnaToAscii, SyntaxOfAConvertedNameIsThatOfItsAsciiForm) {
  TextBuffer scratch;
  const native::AsciiForm mapped = native::idna_to_ascii("ex\u00ADample\u3002com", scratch);
  EXPECT_EQ(mapped.text, "example.com");
  EXPECT_EQ(mapped.syntax.fault, native::SyntaxFault::none);
  EXPECT_EQ(mapped.syntax.first_label_length, 7u);
  const auto fault_of = [&](std::string_view name) {
    return native::fault_message(native::idna_to_ascii(name, scratch).syntax.fault);
  };
  EXPECT_EQ(fault_of("b\u00FCcher..example"), "DNS syntax: empty label");
  EXPECT_EQ(fault_of("\u00AD"), "DNS syntax: empty domain");
  EXPECT_EQ(fault_of("b\u00FCcher.-example"), "DNS syntax: label cannot start or end with a hyphen");
}

TEST(IdnaToAscii, AsciiNamesWithoutXnLabelsConvertToThemselvesLowerCased) {
  TextBuffer scratch;
  const std::string_view lower = "www.example.com";
  EXPECT_EQ(native::idna_to_ascii(lower, scratch).text.data(), lower.data()) << "no copy";
  EXPECT_EQ(to_ascii(std::string("a\0b.C_D", 7)), std::string("a\0b.c_d", 7));
  EXPECT_EQ(to_ascii("Www.Example.COM"), "www.example.com");
}

struct Case {
  const char* what;
  std::string name;
  std::string ascii;  // or kFails, kTooLong
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class IdnaConversion : public testing::TestWithParam<Case> {};

TEST_P(IdnaConversion, GivesTheUts46AsciiForm) {
  const Case& c = GetParam();
  EXPECT_EQ(to_ascii(c.name), c.ascii) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdnaConversion,
    testing::Values(
        Case{"punycode", "b\u00FCcher.example", "xn--bcher-kva.example"},
        Case{"capital mapped", "B\u00DCCHER.example", "xn--bcher-kva.example"},
        Case{"deviation kept", "stra\u00DFe.de", "xn--strae-oqa.de"},
        Case{"final sigma kept", "\u03C3\u03BF\u03C2.gr", "xn--0xagb.gr"},
        Case{"ideographic full stop", "example\u3002com", "example.com"},
        Case{"full-width full stop", "example\uFF0Ecom", "example.com"},
        Case{"halfwidth full stop", "example\uFF61com", "example.com"},
        Case{"full-width letters", "\uFF45\uFF58\uFF41\uFF4D\uFF50\uFF4C\uFF45.com", "example.com"},
        Case{"ignored only", "\u00AD\u00AD", ""},
        Case{"ignored inside", "ex\u00ADample.com", "example.com"},
        Case{"hyphens unchecked", "-a-.b\u00FC--c", "-a-.xn--b--c-0ra"},
        Case{"empty labels unchecked", "\u00FC..", "xn--tda.."},
        Case{"label length unchecked", repeat("\u00FC", 70), "xn--tda" + repeat("a", 69)},
        Case{"astral letter, a surrogate pair to ICU", "\U00020000\u00FC.com", "xn--tda3572x.com"},
        Case{"valid xn-- kept", "xn--bcher-kva.example", "xn--bcher-kva.example"},
        Case{"leading combining mark", "\u0301a.com", kFails},
        Case{"xn-- that does not decode", "xn--999999999999.com", kFails},
        Case{"xn-- of a disallowed character", "xn--a.com", kFails},
        Case{"Bidi rule broken", "\u05D0a.com", kFails},
        Case{"Bidi rule kept", "\u05D0\u05D1.com", "xn--4dbc.com"},
        Case{"ZWJ without virama", "a\u200Db.com", kFails},
        Case{"ZWNJ after virama", "\u0915\u094D\u200C.in", "xn--11b6iv14e.in"},
        Case{"disallowed character", "a\u2665\uFFFF.com", kFails},
        // Ill-formed UTF-8 reads as U+FFFD, which is disallowed.
        Case{"stray byte", "\xFF.com", kFails},
        Case{"truncated sequence", "caf\xC3", kFails},
        Case{"encoded surrogate", "\xED\xA0\x80.com", kFails},
        Case{"overlong form", "\xC0\xAF.com", kFails},
        Case{"lone continuation", "a\x80.com", kFails},
        Case{"long ill-formed label", repeat("\u00E9", 300) + "\xFF", kFails},
        Case{"form of 253 bytes", repeat("a", 245) + ".\u00FC", repeat("a", 245) + ".xn--tda"},
        Case{"form of 254 bytes", repeat("a", 246) + ".\u00FC", kTooLong}));

// A label that holds a non-ASCII character after mapping may have at most
// 1000 code points, counted as code points (ICU counts UTF-16 units), after
// mapping; ignored characters do not count. Every form here is too long for
// a check, so the outcome tells the rule's verdict.
TEST(IdnaToAscii, MappedLabelsOfMoreThan1000CodePointsFail) {
  const std::string smile = "\U0001F600";
  const std::string astral = "\U00020000";
  const struct {
    const char* what;
    std::string name;
    bool passes;
  } cases[] = {
      {"1000 BMP letters", repeat("\u00FC", 1000) + ".com", true},
      {"1001 BMP letters", repeat("\u00FC", 1001) + ".com", false},
      {"1001 BMP letters last", "a." + repeat("\u00FC", 1001), false},
      {"1000 and ignored ones", repeat("\u00FC", 1000) + repeat("\u00AD", 50) + ".com", true},
      {"500 U+1F600", repeat(smile, 500) + ".com", true},
      {"501 U+1F600", repeat(smile, 501) + ".com", true},
      {"501 U+20000", repeat(astral, 501) + ".com", true},
      {"1000 U+20000", repeat(astral, 1000) + ".com", true},
      {"1001 U+20000", repeat(astral, 1001) + ".com", false},
      {"999 BMP and one astral", repeat("\u00E9", 999) + astral + ".com", true},
      {"1000 BMP and one astral", repeat("\u00E9", 1000) + astral + ".com", false},
      {"astral label that breaks a rule", repeat(smile, 600) + "\u0301.\u0301", false},
      {"astral label in a right-to-left name", "\u05D0." + repeat(smile, 600), false},
      {"astral label, ill-formed elsewhere", repeat(smile, 600) + ".\xFF", false},
      {"combining marks composing to 1000", "a" + repeat("\u0301", 1000) + ".com", true},
      {"combining marks composing to 1001", "a" + repeat("\u0301", 1001) + ".com", false},
      {"a character mapped to 5, 200 times", repeat("\u3315", 200) + ".com", true},
      {"a character mapped to 5, 201 times", repeat("\u3315", 201) + ".com", false},
      // ASCII after mapping: no limit.
      {"xn-- form of 1001 code points", "xn--tda" + repeat("a", 1000) + ".com", true},
      {"full-width letters", repeat("\uFF41", 3000) + ".\u00FC", true},
      {"ASCII label", repeat("a", 5000) + ".\u00FC", true},
  };
  for (const auto& c : cases) EXPECT_EQ(to_ascii(c.name), c.passes ? kTooLong : kFails) << c.what;
  EXPECT_EQ(to_ascii(repeat(smile, 63) + ".com"), to_ascii_in_one_call(repeat(smile, 63) + ".com"));
}

// A long label whose mapped and decomposed text holds more than 3 x 1000
// code points, a non-ASCII one among them, is refused before ICU sees it.
// Either side of that bound the verdict is ICU's.
TEST(IdnaToAscii, LongLabelsFailEitherSideOfThePreCheck) {
  const std::string syllable = "\uAC01";                  // three jamo
  const std::string jamo = "\u1100\u1161\u11A8";        // compose into it
  const std::string kannada = "\u0C95";
  const std::string kannada_oo = "\u0CCB";                // three code points
  const struct {
    const char* what;
    std::string name;
    bool passes;
  } cases[] = {
      {"1000 syllables of three jamo", repeat(syllable, 1000) + ".com", true},
      {"1001 syllables of three jamo", repeat(syllable, 1001) + ".com", false},
      {"3000 jamo composing into 1000 syllables", repeat(jamo, 1000) + ".com", true},
      {"3003 jamo composing into 1001 syllables", repeat(jamo, 1001) + ".com", false},
      {"a letter and 999 vowel signs of three", kannada + repeat(kannada_oo, 999) + ".com", true},
      {"a letter and 1000 vowel signs of three", kannada + repeat(kannada_oo, 1000) + ".com", false},
      {"a letter and 2999 marks", "a" + repeat("\u0301", 2999) + ".com", false},
      {"a letter and 3000 marks", "a" + repeat("\u0301", 3000) + ".com", false},
      // Class 0 typed, two marks of classes 129 and 130 mapped.
      {"1500 U+0F73", repeat("\u0F73", 1500) + ".com", false},
      {"1501 U+0F73", repeat("\u0F73", 1501) + ".com", false},
      // Classes 230 and 220 alternating: the costliest reordering.
      {"1499 pairs of marks out of order", "a" + repeat("\u0301\u0316", 1499) + ".com", false},
      {"1500 pairs of marks out of order", "a" + repeat("\u0301\u0316", 1500) + ".com", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_ascii(c.name), c.passes ? kTooLong : kFails) << c.what;
    EXPECT_EQ(to_ascii(c.name), to_ascii_in_one_call(c.name)) << c.what;
  }
}

// A long label that maps to a long "xn--" label converts as that label
// typed: decoded without ICU's length limit.
TEST(IdnaToAscii, LabelsMappedToLongXnLabelsConvertAsTypedOnes) {
  const struct {
    std::string digits;
    std::string converts_to;
  } cases[] = {
      {"tda" + repeat("a", 3000), kTooLong},
      {"tda" + repeat("a", 3000) + "\u00AD", kTooLong},
      {repeat("a", 3000), kFails},  // ASCII only
      {"tda" + repeat("\uFF41", 3000), kTooLong},
  };
  for (const auto& c : cases) {
    for (const std::string prefix : {"\uFF58\uFF4E\uFF0D\uFF0D", "X\u00ADN--", "xn\uFE63-"}) {
      const std::string name = prefix + c.digits + ".com";
      EXPECT_EQ(to_ascii(name), c.converts_to) << testing::PrintToString(prefix);
      EXPECT_EQ(to_ascii("\u05D0." + name), to_ascii("\u05D0.xn--" + c.digits + ".com"));
    }
  }
}

// A label encoded by ICU from `unicode` (at most 1000 UTF-16 units).
std::string encode_label(const std::string& unicode) {
  std::string out(8192, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written = uidna_labelToASCII_UTF8(fuzz::reference_processor(), unicode.data(),
                                                  static_cast<int32_t>(unicode.size()), out.data(),
                                                  static_cast<int32_t>(out.size()), &info, &status);
  EXPECT_TRUE(U_SUCCESS(status) && (info.errors & ~fuzz::kIgnoredErrors) == 0);
  out.resize(static_cast<std::size_t>(std::max(written, 0)));
  return out;
}

// Varied ideographs, so that each costs several Punycode characters.
std::string ideographs(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t c = 0x4E00 + static_cast<char32_t>((i * 7919) % 20000);
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

// An "xn--" label of exactly `digits` Punycode characters: ideographs
// after enough "a" to fill it.
std::string xn_label_of(std::size_t digits) {
  std::size_t most = 1;
  while (encode_label(ideographs(most + 1)).size() - 4 <= digits) ++most;
  for (std::size_t count = most; count + 20 > most; --count) {
    for (std::size_t letters = 0; letters < 100; ++letters) {
      const std::string label = encode_label(std::string(letters, 'a') + ideographs(count));
      if (label.size() - 4 == digits) return label;
      if (label.size() - 4 > digits) break;
    }
  }
  ADD_FAILURE() << "no label of " << digits << " Punycode characters";
  return {};
}

// ICU decodes at most 2000 Punycode characters; longer labels are decoded
// and validated all the same.
TEST(IdnaToAscii, XnLabelsDecodeWithoutALengthLimit) {
  for (const std::size_t digits : {1999u, 2000u, 2001u, 2002u}) {
    const std::string label = xn_label_of(digits);
    ASSERT_EQ(label.size(), digits + 4);
    EXPECT_EQ(to_ascii(label + ".com"), kTooLong) << digits;
    EXPECT_EQ(to_ascii("A." + label), kTooLong) << digits;
    // Decoded, it is a label of letters, which breaks the Bidi rule in a
    // right-to-left name when it starts with a digit.
    EXPECT_EQ(to_ascii("\u05D0." + label), kTooLong) << digits;
    // Cut before its last digit, it no longer decodes to non-ASCII text.
    std::string broken = label;
    broken.back() = '-';
    EXPECT_EQ(to_ascii(broken + ".com"), kFails) << digits;
  }
  const std::string typed = ideographs(900) + ".com";
  const std::string encoded = encode_label(ideographs(900)) + ".com";
  ASSERT_GT(encoded.size(), 2500u);
  EXPECT_EQ(to_ascii(typed), kTooLong);
  EXPECT_EQ(to_ascii(encoded), kTooLong);
  const std::string digit_first = encode_label("1" + ideographs(900));
  ASSERT_GT(digit_first.size(), 2004u);
  EXPECT_EQ(to_ascii("a." + digit_first), kTooLong);
  EXPECT_EQ(to_ascii("\u05D0." + digit_first), kFails) << "Bidi rule broken";
  EXPECT_EQ(to_ascii("xn--" + repeat("a", 3000) + "-.com"), kFails) << "decodes to ASCII only";
  EXPECT_EQ(to_ascii("xn--" + repeat("9", 3000) + ".com"), kFails) << "overflows";
}

TEST(IdnaToAscii, OutputLongerThanTheFirstGuessIsComplete) {
  // Each "ü." of input becomes "xn--tda." of output: far more than twice.
  const std::string name = repeat("\u00FC.", 31) + "com";
  EXPECT_EQ(to_ascii(name), repeat("xn--tda.", 31) + "com");
}

// Names beyond one run: the run-by-run conversion must give what one call
// over the whole name gives.
TEST(IdnaToAscii, LongNamesConvertAsInOneCall) {
  const std::string many = repeat("a.", 3000);
  const std::string hebrew = "\u05D0";
  const std::string pad = repeat("\u00AD", 300);
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"short non-ASCII labels", repeat("\u00E9.", 3000) + "com"},
      {"one long label of ignored characters", repeat("\u00AD", 5000) + ".com"},
      {"padded labels that convert short", "b\u00FC" + pad + "cher." + pad + "example"},
      {"no U+002E at all", repeat("\u00E9\u3002", 3000) + "com"},
      {"empty labels at the run edges", "." + repeat("..\u00E9", 2000) + ".."},
      {"bad label far from the start", many + "\u0301x.com"},
      {"bad label after ideographic full stops", repeat("\u00E9\u3002", 3000) + "\u0301x"},
      {"right-to-left first, rule broken at the end", hebrew + "." + many + "1a"},
      {"rule broken first, right-to-left at the end", "1a." + many + hebrew},
      {"right-to-left behind full-width full stops", "1a" + repeat("\uFF0Ea", 3000) + "\uFF61" + hebrew},
      {"digit label in a left-to-right name", "1a." + many + "com"},
      {"xn-- label of a right-to-left letter last", "1a." + many + "xn--4db"},
      {"xn-- label of a right-to-left letter first", "xn--4db." + many + "1a"},
      {"right-to-left letter beyond the first run", "1a." + many + "\u00E9." + many + "\u05D0"},
      {"Arabic digit last", "1a." + many + "\u0660"},
      {"right-to-left name keeping the rule", hebrew + "." + repeat(hebrew + ".", 3000) + "com"},
      {"long ASCII label in a right-to-left name", hebrew + "." + repeat("a", 5000) + "1"},
      {"long ASCII label breaking the rule", hebrew + "." + repeat("a", 5000) + "-"},
      {"long ASCII label starting with a digit", hebrew + "." + "1" + repeat("a", 5000)},
      {"long ASCII label, left-to-right name", "1" + repeat("a", 5000) + ".\u00FC"},
      // Marks of classes 230 and 220 out of order, U+0345 among them, which
      // the mapping turns into a letter, and a composition that the order
      // decides.
      {"marks out of order in a long label", "a\u0301\u0316" + pad + "\u0345\u0316\u0301e\u0316\u0301.com"},
      {"marks out of order, many labels", repeat("o\u0308\u0323\u0301\u0316" + pad + ".", 3) + "com"},
      {"marks out of order in labels that pass", repeat("a" + repeat("\u0301\u0316", 400) + ".", 30) + "com"},
      {"marks out of order in a right-to-left name", "\u05D0\u05B8\u05B0\u05D1." + repeat("\u0301\u0316", 500)},
      // Characters of class 0 that the mapping turns into marks, among
      // marks typed, and into a mark that composes.
      {"U+0F73, U+0F75 and U+0F81 among their own marks",
       "\u0F40" + repeat("\u0F73\u0F71\u0F75\u0F72\u0F81\u0F80\u0F74", 20) + pad + ".com"},
      {"U+0F73 between marks of other classes", "\u0F40\u0301\u0F73\u0316\u0F73\u0334" + pad + ".com"},
      {"halfwidth voiced mark composing after mapping", repeat("\uFF76\uFF9E\uFF8A\uFF9F", 40) + pad + ".jp"},
      {"halfwidth voiced mark after marks out of order", "\u30AB\u0301\u0316\uFF9E" + pad + ".jp"},
      {"jamo composing into syllables", repeat("\u1100\u1161\u11A8", 300) + ".com"},
      {"letters mapped to ASCII", repeat("\uFF41\u0132\U0001F10A", 100) + ".com"},
      {"letters mapped to an xn-- label", "\uFF58\uFF4E\uFF0D\uFF0D" + pad + "bcher-kva.com"},
      {"letters mapped to ASCII in a right-to-left name", "\u05D0." + repeat("\uFF41", 300) + "1"},
  };
  for (const auto& c : cases) {
    ASSERT_GT(c.name.size(), 256u) << c.what;
    EXPECT_EQ(to_ascii(c.name), to_ascii_in_one_call(c.name)) << c.what;
  }
}

// Runs split at every full stop the mapping makes; a stop just before,
// at or after the run's edge must leave the same form.
TEST(IdnaToAscii, FullStopsAtRunEdgesSplitAsU002E) {
  for (const std::string stop : {".", "\u3002", "\uFF0E", "\uFF61"}) {
    for (std::size_t filler = 240; filler < 262; ++filler) {
      const std::string head = std::string(filler % 2, 'a') + repeat("\u00AD", filler / 2);
      for (const std::string tail : {"b\u00FC", "\u05D0", "1a"}) {
        const std::string name = "x" + head + stop + tail + stop + repeat("\u00AD", 200) + "\u00E9" + stop + "com";
        EXPECT_EQ(to_ascii(name), to_ascii_in_one_call(name)) << filler << testing::PrintToString(name);
      }
    }
  }
}

}  // namespace
