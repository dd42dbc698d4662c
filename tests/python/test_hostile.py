"""Hostile input: huge, degenerate and every single code point. Each call ends in
a result that keeps the invariants of a check, or in None from tld_info."""

import json
import os
import platform
import subprocess
import sys

import pytest

import _native

STATUSES = {"yes", "no", "restricted", "unknown"}
SURROGATES = range(0xD800, 0xE000)
TOO_LONG = "DNS syntax: domain exceeds 253 characters"
EMPTY = "DNS syntax: empty domain"
INVALID_IDNA = "DNS syntax: invalid IDNA input"


def broken_invariant(status, reasons):
    """What is wrong with a check result's status and reasons, or None."""
    if status not in STATUSES:
        return f"status {status!r}"
    if not all(type(reason) is str and reason for reason in reasons):
        return f"reasons {reasons!r}"
    if status == "yes":
        if len(reasons) not in (3, 4) or reasons[0] != "DNS syntax: ok":
            return f"yes with {reasons!r}"
    elif len(reasons) != 1:
        return f"{status} with {reasons!r}"
    elif status == "unknown" and not reasons[0].startswith("No data available for TLD '"):
        return f"unknown with {reasons!r}"
    elif status == "restricted" and not reasons[0].startswith("TLD rule: "):
        return f"restricted with {reasons!r}"
    return None


# Generous: each of these takes well under a second when the work grows
# linearly with the input; a child process that runs longer is hung.
HANG_SECONDS = 60

HUGE = [
    # name, expression for the domain, the first reason
    ("10 MB of letters", '"a" * 10_000_000', TOO_LONG),
    ("10 MB of short non-ASCII labels", '"\\u00e9." * 2_500_000 + "com"', TOO_LONG),
    ("10 MB of spaces", '" " * 10_000_000', EMPTY),
    ("9 MB of ideographic spaces around a name", '"\\u3000" * 3_000_000 + "example.com" + "\\u3000" * 300_000', "DNS syntax: ok"),
    ("10 MB of soft hyphens", '"\\u00ad" * 5_000_000', EMPTY),
    ("1,000,000 dots", '"." * 1_000_000', EMPTY),
    ("1,000,000 leading dots", '"." * 1_000_000 + "zz"', TOO_LONG),
    ("1,000,000 inner dots", '"a" + "." * 1_000_000 + "com"', TOO_LONG),
    ("a label of 100,000 non-ASCII letters", '"\\u00e9" * 100_000 + ".com"', INVALID_IDNA),
    ("100,000 ideographs", '"\\u4e2d" * 100_000', INVALID_IDNA),
    ("100,000 combining marks", '"\\u0301" * 100_000', INVALID_IDNA),
    ("a letter with 100,000 combining marks", '"a" + "\\u0301" * 100_000 + ".com"', INVALID_IDNA),
    # Shapes that once cost time quadratic in their length.
    ("500 KB of labels behind ideographic full stops", '"\\u00e4\\u3002" * 100_000 + "com"', TOO_LONG),
    ("500 KB of labels behind full-width full stops", '"\\u00e4\\uff0e" * 100_000 + "com"', TOO_LONG),
    ("500 KB of labels behind halfwidth full stops", '"\\u00e4\\uff61" * 100_000 + "com"', TOO_LONG),
    ("500 KB of combining marks of two classes", '"a" + "\\u0301\\u0316" * 125_000 + ".com"', INVALID_IDNA),
    ("500 KB of labels of 998 combining marks of two classes", '("a" + "\\u0301\\u0316" * 499 + ".") * 250 + "com"', TOO_LONG),
    ("5 MB of one character that maps to 18", '"\\ufdfa" * 1_700_000', INVALID_IDNA),
    ("100 KB of U+0F73, which maps to marks of classes 129 and 130", '"\\u0f73" * 33_334 + ".com"', INVALID_IDNA),
    ("100 KB of U+0F75, which maps to marks of classes 129 and 132", '"\\u0f75" * 33_334 + ".com"', INVALID_IDNA),
    ("100 KB of U+0F81, which maps to marks of classes 129 and 130", '"\\u0f81" * 33_334 + ".com"', INVALID_IDNA),
    ("100 MB ASCII label beside a non-ASCII one", '"a" * 100_000_000 + ".\\u00e4"', TOO_LONG),
    # "xn--" labels far beyond what ICU decodes; each "a" inserts the last
    # code point once more.
    ("10 MB xn-- label of U+00FC", '"xn--tda" + "a" * 10_000_000 + ".com"', TOO_LONG),
    ("10 MB xn-- label of U+0080", '"xn--" + "a" * 10_000_000 + ".com"', INVALID_IDNA),
    ("10 MB xn-- label of U+20000", '"xn--j50i" + "a" * 10_000_000 + ".com"', TOO_LONG),
    ("10 MB xn-- label of combining marks", '"xn--9ca68h" + "a" * 10_000_000 + ".com"', TOO_LONG),
]

CHILD = """
import json, sys, _native
registry = _native.Registry()
domain = eval(sys.argv[1])
result = registry.check(domain)
print(json.dumps([result.status, result.reasons, registry.tld_info(domain) is None]))
"""


@pytest.mark.parametrize("expression, reason", [case[1:] for case in HUGE], ids=[case[0] for case in HUGE])
def test_huge_input_ends_with_its_first_failure(expression, reason):
    try:
        child = subprocess.run(
            [sys.executable, "-c", CHILD, expression], capture_output=True, text=True, timeout=HANG_SECONDS, check=True
        )
    except subprocess.TimeoutExpired:
        pytest.fail(f"no result within {HANG_SECONDS} s")
    status, reasons, tld_info_missed = json.loads(child.stdout)
    assert broken_invariant(status, reasons) is None
    assert reasons[0] == reason
    assert tld_info_missed


# ICU's own length limits decide none of these: each label passes the
# conversion, so the name fails on its length.
LENGTH_LIMITS_OF_ICU = [
    ("501 U+1F600", "\U0001f600" * 501 + ".com"),
    ("501 U+20000", "\U00020000" * 501 + ".com"),
    ("999 BMP letters and one astral one", "\u00e9" * 999 + "\U00020000.com"),
    ("an xn-- label of more than 2000 characters", "xn--" + "".join(chr(0x4E00 + i * 7) for i in range(900)).encode("punycode").decode() + ".com"),
    ("the same label typed in Unicode", "".join(chr(0x4E00 + i * 7) for i in range(900)) + ".com"),
]


@pytest.mark.parametrize("domain", [case[1] for case in LENGTH_LIMITS_OF_ICU], ids=[case[0] for case in LENGTH_LIMITS_OF_ICU])
def test_icu_length_limits_decide_no_result(registry, domain):
    result = registry.check(domain)
    assert (result.status, result.reasons) == ("no", [TOO_LONG])


@pytest.mark.skipif(platform.machine() != "x86_64", reason="needs a 64-bit host with memory to spare")
@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""), reason="too slow under ASan")
@pytest.mark.skipif(
    os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") < 16 * 2**30, reason="needs 16 GiB of memory"
)
def test_a_label_beyond_what_one_icu_call_takes():
    # 1.08 GB of soft hyphens, which the mapping removes: more UTF-16 units
    # than ICU takes in one call, with a label of three letters left.
    expression = '"example." + "\\u00ad" * 540_000_000 + "com"'
    child = subprocess.run(
        [sys.executable, "-c", CHILD, expression], capture_output=True, text=True, timeout=600, check=True
    )
    status, reasons, _ = json.loads(child.stdout)
    assert (status, reasons[0]) == ("yes", "DNS syntax: ok")


# The peak resident memory of one check beyond what the process held
# before it, per byte of input (Linux: VmHWM restarts from VmRSS).
MEMORY_CHILD = """
import sys, _native
def status(field):
    with open("/proc/self/status") as lines:
        return next(int(line.split()[1]) * 1024 for line in lines if line.startswith(field + ":"))
registry = _native.Registry()
domain = eval(sys.argv[1])
registry.check("xn--tda.com")
with open("/proc/self/clear_refs", "w") as clear:
    clear.write("5")
before = status("VmRSS")
registry.check(domain)
print((status("VmHWM") - before) / len(domain))
"""

# The benchmark holds these to 4x; the bound here leaves room for a noisy
# allocator.
LONG_XN_LABELS = [
    ("U+00FC", '"xn--tda" + "a" * 10_000_000 + ".com"'),
    ("U+0080", '"xn--" + "a" * 10_000_000 + ".com"'),
    ("U+20000", '"xn--j50i" + "a" * 10_000_000 + ".com"'),
    ("U+00E9 then U+0301", '"xn--9ca68h" + "a" * 10_000_000 + ".com"'),
    ("a then U+1D165", '"xn--a-1k8q" + "a" * 10_000_000 + ".com"'),
    ("U+1161", '"xn--qsd" + "a" * 10_000_000 + ".com"'),
]


@pytest.mark.skipif(not os.path.exists("/proc/self/clear_refs"), reason="needs Linux's peak reset")
@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""), reason="ASan's own memory")
@pytest.mark.parametrize("expression", [case[1] for case in LONG_XN_LABELS], ids=[case[0] for case in LONG_XN_LABELS])
def test_long_xn_label_memory_stays_within_a_few_times_its_size(expression):
    child = subprocess.run(
        [sys.executable, "-c", MEMORY_CHILD, expression], capture_output=True, text=True, timeout=HANG_SECONDS, check=True
    )
    assert float(child.stdout) <= 6


def test_suffix_lookup_trims_huge_white_space(registry):
    padding = " \t\u3000" * 1_000_000
    assert registry.tld_info(padding + "DE" + padding).tld == "de"
    assert registry.tld_info("." * 1_000_000 + "de").tld == "de"


def every_code_point():
    return (chr(c) for c in range(sys.maxunicode + 1) if c not in SURROGATES)


def test_every_code_point_alone_and_inside_a_name(registry):
    broken = []
    for char in every_code_point():
        for domain in (char, f"a{char}b.com"):
            result = registry.check(domain)
            problem = broken_invariant(result.status, result.reasons)
            if problem:
                broken.append((domain, problem))
        if registry.tld_info(char) is not None:  # no suffix is one character long
            broken.append((char, "tld_info"))
    assert broken[:10] == []


@pytest.mark.parametrize("template", ["{}", "a{}b.com", "example.com{}"])
def test_lone_surrogates_raise_unicode_encode_error(registry, template):
    for code in SURROGATES:
        text = template.format(chr(code))
        for call in (registry.check, registry.tld_info):
            with pytest.raises(UnicodeEncodeError):
                call(text)
    assert registry.check("example.com").status == "yes"
