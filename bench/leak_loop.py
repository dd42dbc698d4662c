"""Calls every entry point of `_native` many times and fails when memory grows.

    python bench/leak_loop.py [--calls N]

The calls cycle through checks, suffix look-ups (hit and miss), every
attribute read, repr and str, the rule counts and every argument-binding
error. Resident memory, the native heap in use, sys.getallocatedblocks() and
the reference counts of the three classes are sampled after the first tenth of
the calls and again at the end; the script exits 1 when any of them grew by
more than noise in between.
"""

import argparse
import ctypes
import ctypes.util
import os
import sys
import time

import _native

TLD_INFO_FIELDS = (
    "tld", "registerable", "reason", "note", "restrictions", "min_length",
    "max_length", "length_basis", "banned", "charset", "idn_chars", "sources",
)

# What one loop may gain without a leak: warm caches, a page of fragmentation.
MAX_BLOCK_GROWTH = 200
MAX_HEAP_GROWTH = 256 * 1024
MAX_RSS_GROWTH = 1024 * 1024


class _MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks",
        "fsmblks", "uordblks", "fordblks", "keepcost")]


def _native_heap_reader():
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    mallinfo2 = getattr(libc, "mallinfo2", None)
    if mallinfo2 is None:
        return lambda: 0
    mallinfo2.restype = _MallInfo2

    def in_use():
        info = mallinfo2()
        return info.uordblks + info.hblkhd

    return in_use


native_heap_in_use = _native_heap_reader()


def resident_bytes():
    with open("/proc/self/statm", encoding="ascii") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def expect_error(error, call, *args, **kwargs):
    def run():
        try:
            call(*args, **kwargs)
        except error:
            return
        raise AssertionError(f"{call.__qualname__}{args}{kwargs} did not raise {error.__name__}")

    return run


def operations():
    registry = _native.Registry()
    result = registry.check("example.com")
    info = registry.tld_info("co.uk")
    ops = [
        lambda: registry.check("example.com"),
        lambda: registry.check("www.example.co.uk"),
        lambda: registry.check("bücher.example"),
        lambda: registry.check("ab.co.uk"),
        lambda: registry.check("example.zz"),
        lambda: registry.check(""),
        lambda: registry.check(domain="a\0b.com"),
        lambda: registry.tld_info("co.uk"),
        lambda: registry.tld_info(" DE "),
        lambda: registry.tld_info("zz"),
        lambda: registry.rule_count(),
        lambda: registry.stats(),
        lambda: _native.Registry(),
        lambda: result.status,
        lambda: result.reasons,
        lambda: repr(result),
        lambda: str(result),
        lambda: repr(info),
        lambda: str(info),
    ]
    ops += [lambda field=field: getattr(info, field) for field in TLD_INFO_FIELDS]
    for method, parameter in ((registry.check, "domain"), (registry.tld_info, "tld")):
        ops += [
            expect_error(TypeError, method),
            expect_error(TypeError, method, "a", "b"),
            expect_error(TypeError, method, name="a"),
            expect_error(TypeError, method, "a", **{parameter: "b"}),
            expect_error(TypeError, method, None),
            expect_error(TypeError, method, b"a"),
            expect_error(TypeError, method, 5),
            expect_error(UnicodeEncodeError, method, "a\ud800.com"),
        ]
    ops += [
        expect_error(TypeError, _native.Registry, 1),
        expect_error(TypeError, _native.Registry, x=1),
        expect_error(TypeError, registry.rule_count, 1),
        expect_error(TypeError, registry.stats, None),
    ]
    return ops, (type(registry), type(result), type(info))


def sample(classes):
    return {
        "rss": resident_bytes(),
        "native_heap": native_heap_in_use(),
        "blocks": sys.getallocatedblocks(),
        "class_refs": [sys.getrefcount(cls) for cls in classes],
    }


def run_calls(ops, count):
    per_cycle = len(ops)
    for _ in range(count // per_cycle):
        for op in ops:
            op()
    for op in ops[: count % per_cycle]:
        op()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--calls", type=int, default=1_000_000, help="total number of calls")
    args = parser.parse_args()
    ops, classes = operations()
    window = max(args.calls // 10, len(ops))

    start = time.perf_counter()
    run_calls(ops, window)
    first = sample(classes)
    run_calls(ops, max(args.calls - window, 0))
    last = sample(classes)
    seconds = time.perf_counter() - start

    growth = {key: last[key] - first[key] for key in ("rss", "native_heap", "blocks")}
    ref_growth = [b - a for a, b in zip(first["class_refs"], last["class_refs"])]
    print(f"{args.calls} calls over {len(ops)} entry points in {seconds:.2f} s "
          f"({seconds / args.calls * 1e9:.0f} ns per call)")
    print(f"  after the first {window}: rss {first['rss']} B, native heap {first['native_heap']} B, "
          f"blocks {first['blocks']}, class refs {first['class_refs']}")
    print(f"  at the end:             rss {last['rss']} B, native heap {last['native_heap']} B, "
          f"blocks {last['blocks']}, class refs {last['class_refs']}")
    print(f"  growth: rss {growth['rss']:+} B, native heap {growth['native_heap']:+} B, "
          f"blocks {growth['blocks']:+}, class refs {ref_growth}")

    failures = []
    if growth["rss"] > MAX_RSS_GROWTH:
        failures.append(f"resident memory grew by {growth['rss']} bytes")
    if growth["native_heap"] > MAX_HEAP_GROWTH:
        failures.append(f"native heap in use grew by {growth['native_heap']} bytes")
    if growth["blocks"] > MAX_BLOCK_GROWTH:
        failures.append(f"allocated blocks grew by {growth['blocks']}")
    if any(ref_growth):
        failures.append(f"class reference counts changed by {ref_growth}")
    for failure in failures:
        print(f"LEAK: {failure}", file=sys.stderr)
    print("memory flat: " + ("no" if failures else "yes"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
