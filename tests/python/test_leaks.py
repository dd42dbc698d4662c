"""Every path of the module, called many times, leaves neither Python objects
nor native memory behind."""

import gc
import os
import resource
import sys

import pytest

import _native

# A sanitizer's quarantine holds freed memory, and with PYTHONMALLOC=malloc
# CPython counts no blocks: neither figure means anything then.
SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "") or os.environ.get("PYTHONMALLOC", "").startswith("malloc")
pytestmark = [
    pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="reads /proc/self/statm"),
    pytest.mark.skipif(SANITIZED, reason="memory figures are meaningless under a sanitizer"),
]

ROUNDS = 20_000
WARM_UP = 2_000

registry = _native.Registry()

FAILING_CALLS = [
    lambda: registry.check(),
    lambda: registry.check("a", "b"),
    lambda: registry.check("a", domain="b"),
    lambda: registry.check(name="a"),
    lambda: registry.check(None),
    lambda: registry.check(b"a"),
    lambda: registry.check("\ud800"),
    lambda: registry.tld_info(5),
    lambda: registry.tld_info(tld="\udc00"),
    lambda: _native.Registry(1),
    lambda: _native.Registry(x=1),
    lambda: registry.rule_count(1),
]


def one_round(index):
    result = registry.check(f"name{index % 97}.example.com" if index % 2 else f"name{index % 89}.com")
    result.status, result.reasons, repr(result), str(result)
    registry.check("münchen.de").reasons
    registry.check("x.zz").reasons
    info = registry.tld_info("de")
    for field in ("tld", "registerable", "reason", "note", "restrictions", "min_length", "max_length",
                  "length_basis", "banned", "charset", "idn_chars", "sources"):
        getattr(info, field)
    repr(info), str(info)
    registry.tld_info("zz")
    registry.rule_count(), registry.stats()
    _native.Registry()
    for call in FAILING_CALLS:
        try:
            call()
        except (TypeError, UnicodeEncodeError):
            pass


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize()


def class_references():
    return [sys.getrefcount(getattr(_native, name)) for name in _native.__all__]


def measure():
    gc.collect()
    return sys.getallocatedblocks(), resident_bytes(), class_references()


def test_no_growth_over_many_calls():
    for index in range(WARM_UP):
        one_round(index)
    blocks_before, rss_before, references_before = measure()
    for index in range(WARM_UP, ROUNDS):
        one_round(index)
    blocks_after, rss_after, references_after = measure()
    # A leak of one object or one reason text per round would show as
    # thousands of blocks or megabytes.
    assert blocks_after - blocks_before < 200
    assert rss_after - rss_before < 1 << 20
    # Each instance holds a reference to its class and gives it back when freed.
    assert references_after == references_before

