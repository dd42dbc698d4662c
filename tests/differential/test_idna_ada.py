"""The check's IDNA conversion compared with ada's UTS #46 ToASCII.

ada is configured as the check is (nontransitional; CheckHyphens, STD3 rules and
the DNS length check off; joiners checked) but it differs in these ways, which the
comparison makes up for explicitly, in `reference_to_ascii`:

- it passes every "xn--" label through without decoding or validating it;
- it applies the Bidi rule only to the labels that hold a right-to-left
  character and no U+200C, not to every label of a Bidi domain name;
- its test for a label that begins with a combining mark misses some marks
  (U+08CF, for one);
- its normalisation to NFC leaves a precomposed letter followed by combining
  marks out of canonical order (U+00C9 U+0327 comes out unchanged), so it is
  given the name in NFC, which leaves the result of ToASCII unchanged;
- its joiner test lets through a U+200C that follows another U+200C behind a
  virama, which the contextual rule refuses, so that rule is applied here too;
- it returns the empty result both for a failure and for a name that maps to
  nothing, so an empty result is read as a failure (the check then ends at its
  IDNA or its syntax step either way).

The check also fails a label of more than 1000 code points; the generated labels
are far shorter.
"""

import re
import string
import unicodedata

import pytest
from hypothesis import assume, example, given, settings
from hypothesis import strategies as st

ada_url = pytest.importorskip("ada_url")

INVALID_IDNA = "DNS syntax: invalid IDNA input"
WHITE_SPACE = "\t\n\v\f\r \x85\xa0\u1680" + "".join(map(chr, range(0x2000, 0x200B))) + "\u2028\u2029\u202f\u205f\u3000"
FULL_STOPS = ".\u3002\uff0e\uff61"
RIGHT_TO_LEFT = {"R", "AL", "AN"}

ALPHABET = (
    string.ascii_letters
    + string.digits
    + "-_"
    + "\u00e9\u00c9\u00fc\u00d6\u00f1\u00e7\u00e5\u00f8\u0142\u017e\u0151\u00e0"  # Latin with marks
    + "\u0300\u0301\u0308\u0327"  # combining marks
    + "\u200c\u200d\u094d\u0915"  # joiners, and a virama with its consonant so that they can be valid
    + "\u05d0\u05d1\u05e9\u05b0"  # Hebrew
    + "\u0627\u0628\u062a\u0644"  # Arabic, dual- and right-joining
    + "\u0660\u0661\u06f0\u06f1"  # Arabic-Indic and extended Arabic-Indic digits
    + "\u4e2d\u6587\u65e5\u672c"  # CJK
    + "\uff21\uff41\uff10\uff0d"  # full-width forms
    + "\u00ad"  # soft hyphen, mapped to nothing
    + "\u00df\u03c2\u03b1"  # deviation characters, and a Greek letter for the final sigma
)

# Characters whose IDNA status differs between ICU 72 (Unicode 15.0) and ada.
def _code_points(*ranges):
    return {c for first, last in ranges for c in range(first, last + 1)}


UNICODE_VERSION_DIFFERENCES = _code_points(
    # Assigned in Unicode 14 and 15; ada's Bidi and combining-mark data predates them.
    (0x0870, 0x088E), (0x0898, 0x089F), (0x08B5, 0x08B5), (0x08C8, 0x08D2), (0x0C3C, 0x0C3C),
    (0x0ECE, 0x0ECE), (0x1734, 0x1734), (0x1AC1, 0x1ACE), (0x1DFA, 0x1DFA), (0x10EFD, 0x10EFF),
    (0x10F70, 0x10F89), (0x11070, 0x11070), (0x11073, 0x11074), (0x110C2, 0x110C2),
    (0x11241, 0x11241), (0x11F00, 0x11F01), (0x11F36, 0x11F3A), (0x11F40, 0x11F40),
    (0x11F42, 0x11F42), (0x13440, 0x13440), (0x13447, 0x13455), (0x1CF00, 0x1CF2D),
    (0x1CF30, 0x1CF46), (0x1E08F, 0x1E08F), (0x1E2AE, 0x1E2AE), (0x1E4EC, 0x1E4EF),
    # Default ignorables and format controls that later versions ignore or disallow.
    (0x061D, 0x061D), (0x115F, 0x1160), (0x17B4, 0x17B5), (0x1806, 0x1806), (0x180E, 0x180E),
    (0x2061, 0x2063), (0x206A, 0x206F), (0x3164, 0x3164), (0xFBC2, 0xFBC2), (0xFFA0, 0xFFA0),
    (0x1D173, 0x1D17A),
    # Capitals that Unicode 16 maps to new lower-case forms; CJK compatibility
    # ideographs whose mapping it corrected; U+1E9E, "ss" before 15.1 and "ß" since.
    (0x04C0, 0x04C0), (0x10A0, 0x10C5), (0x2132, 0x2132), (0x2183, 0x2183), (0x1E9E, 0x1E9E),
    (0x2F868, 0x2F868), (0x2F874, 0x2F874), (0x2F91F, 0x2F91F), (0x2F95F, 0x2F95F), (0x2F9BF, 0x2F9BF),
    # Assigned in Unicode 15.1, unassigned (so disallowed) in 15.0.
    (0x2FFC, 0x2FFF), (0x31EF, 0x31EF), (0x2EBF0, 0x2EE5D),
)


def assigned_alike(text):
    """Whether every character has the same IDNA status under both Unicode versions;
    characters unassigned in this interpreter's Unicode are new to ada's data only."""
    return not any(
        ord(c) in UNICODE_VERSION_DIFFERENCES or unicodedata.category(c) == "Cn" for c in text
    )


def satisfies_bidi_rule(label):
    """The six conditions of RFC 5893 section 2, for a label of a Bidi domain name."""
    classes = [unicodedata.bidirectional(c) for c in label]
    if not classes:
        return True
    last = next((c for c in reversed(classes) if c != "NSM"), "NSM")
    if classes[0] in ("R", "AL"):
        allowed = {"R", "AL", "AN", "EN", "ES", "CS", "ET", "ON", "BN", "NSM"}
        return set(classes) <= allowed and last in {"R", "AL", "EN", "AN"} and not {"EN", "AN"} <= set(classes)
    if classes[0] == "L":
        allowed = {"L", "EN", "ES", "CS", "ET", "ON", "BN", "NSM"}
        return set(classes) <= allowed and last in {"L", "EN"}
    return False


# Joining types of the alphabet's characters that join; the marks and format
# characters are transparent, every other character is non-joining.
JOINING_TYPES = {"\u0627": "R", "\u0628": "D", "\u062a": "D", "\u0644": "D", "\u200c": "U", "\u200d": "C"}


def joining_type(c):
    if c in JOINING_TYPES:
        return JOINING_TYPES[c]
    return "T" if unicodedata.category(c) in ("Mn", "Me", "Cf") else "U"


def keeps_joiner_rules(label):
    """The contextual rules for U+200C and U+200D: after a virama, or for U+200C
    between a left- or dual-joining and a right- or dual-joining character with
    only transparent ones between."""
    for at, c in enumerate(label):
        if c not in "\u200c\u200d":
            continue
        if at and unicodedata.combining(label[at - 1]) == 9:
            continue
        if c == "\u200d":
            return False
        before = next((joining_type(b) for b in reversed(label[:at]) if joining_type(b) != "T"), None)
        after = next((joining_type(a) for a in label[at + 1 :] if joining_type(a) != "T"), None)
        if before not in ("L", "D") or after not in ("R", "D"):
            return False
    return True


def punycode_decoded(label):
    try:
        text = label[4:].encode("ascii").decode("punycode")
    except UnicodeError:
        return None
    return None if any(0xD800 <= ord(c) <= 0xDFFF for c in text) else text


def comparable(typed):
    """Whether the name, with what its "xn--" labels decode to, avoids the characters
    that the two Unicode versions treat differently."""
    mapped = unicodedata.normalize("NFKC", typed).lower().replace("\xad", "")
    for label in re.split(f"[{FULL_STOPS}]", mapped):
        decoded = punycode_decoded(label) if label.startswith("xn--") and label.isascii() else None
        if not assigned_alike(label + (decoded or "")):
            return False
    return True


def decoded_a_label(label):
    """The U-label of a valid "xn--" label, else None: it must decode to a label
    with a non-ASCII character that converts back to exactly this label."""
    unicode_label = punycode_decoded(label)
    if unicode_label is None or unicode_label.isascii():
        return None
    if not unicodedata.is_normalized("NFC", unicode_label):
        return None
    if ada_url.idna.encode(unicode_label).decode("ascii") != label:
        return None
    return unicode_label


def reference_to_ascii(typed):
    """ToASCII with the check's options, or None for a failure."""
    ascii_name = ada_url.idna.encode(unicodedata.normalize("NFC", typed)).decode("ascii")
    if not ascii_name:
        return None
    unicode_labels = []
    for label in ascii_name.split("."):
        if label.startswith("xn--"):
            label = decoded_a_label(label)
            if label is None:
                return None
        if (label and unicodedata.category(label[0]).startswith("M")) or not keeps_joiner_rules(label):
            return None
        unicode_labels.append(label)
    bidi_domain = any(unicodedata.bidirectional(c) in RIGHT_TO_LEFT for c in "".join(unicode_labels))
    if bidi_domain and not all(map(satisfies_bidi_rule, unicode_labels)):
        return None
    return ascii_name


def syntax_message(ascii_name):
    """The DNS syntax verdict on an ASCII name, or None when it passes."""
    if not ascii_name:
        return "DNS syntax: empty domain"
    if len(ascii_name) > 253:
        return "DNS syntax: domain exceeds 253 characters"
    for label in ascii_name.split("."):
        if not label:
            return "DNS syntax: empty label"
        if len(label) > 63:
            return "DNS syntax: label exceeds 63 characters"
        if label[0] == "-" or label[-1] == "-":
            return "DNS syntax: label cannot start or end with a hyphen"
        if not set(label) <= set(string.ascii_lowercase + string.digits + "-"):
            return "DNS syntax: label contains invalid characters"
    return None


def _punycode_label(text):
    return "xn--" + text.encode("punycode").decode("ascii")


labels = st.one_of(
    st.text(ALPHABET, max_size=10),
    st.text(ALPHABET, min_size=1, max_size=8).map(_punycode_label),
    st.text(string.ascii_lowercase + string.digits + "-", max_size=8).map("xn--".__add__),
)
names = st.builds(
    lambda parts, stops: "".join(label + stop for label, stop in zip(parts[:-1], stops)) + parts[-1],
    st.lists(labels, min_size=1, max_size=4),
    st.lists(st.sampled_from(FULL_STOPS), min_size=3, max_size=3),
)


def expect_messages_name(reason, ascii_name):
    """Every ASCII name that the reason shows is (a part of) the reference's output."""
    subdomain = "' is a subdomain of '"
    if reason.startswith("'") and subdomain in reason:
        shown, rest = reason[1:].split(subdomain, 1)
        registrable = rest.split("' \u2014 retry with '", 1)[0]
        assert shown == ascii_name and ascii_name.endswith("." + registrable), reason
    elif reason.startswith("no registrable label found"):
        assert reason == f"no registrable label found \u2014 '{ascii_name}' is a TLD, not a domain"
    elif reason.startswith("No data available for TLD '"):
        suffix = reason.removeprefix("No data available for TLD '").removesuffix("'")
        assert ascii_name == suffix or ascii_name.endswith("." + suffix), reason
    elif reason.startswith("TLD rule: label '") and " is banned under ." in reason:
        label, tld = reason.removeprefix("TLD rule: label '").split("' is banned under .", 1)
        assert ascii_name == f"{label}.{tld}", reason


@settings(max_examples=5000, deadline=None)
@given(name=names)
@example(name="Stra\u00dfe.de")
@example(name="xn--abc-.com")  # decodes to ASCII only
@example(name="xn--zz.com")  # does not decode
@example(name="1.\u05d0")  # a left-to-right label that breaks the Bidi rule of its name
@example(name="a\u200db.com")  # joiner without context
@example(name="\u0915\u094d\u200d.com")
@example(name="0\u094d\u200c\u200c")  # the second U+200C follows no virama
@example(name="\u0628\u0301\u200c\u0627.com")  # U+200C between joining letters
@example(name="\u00ad")
@example(name="\uff21\uff42\u3002com")
def test_check_converts_as_ada_does(registry, name):
    typed = name.strip(WHITE_SPACE).rstrip(".")  # the check's own preparation
    assume(typed and comparable(typed))
    result = registry.check(name)
    reason = result.reasons[0]
    expected = reference_to_ascii(typed)
    if expected is None:
        assert result.status == "no" and reason.startswith("DNS syntax: ") and reason != "DNS syntax: ok", (
            typed,
            result.reasons,
        )
        return
    assert reason != INVALID_IDNA, (typed, expected)
    message = syntax_message(expected)
    if message is not None:
        assert result.reasons == [message], (typed, expected)
    else:
        assert not reason.startswith("DNS syntax: ") or reason == "DNS syntax: ok", (typed, expected, reason)
        expect_messages_name(reason, expected)
