"""Per-call costs of `_native` from Python, beside the pure-Python peers.

Run with the module and the peers of bench/requirements.txt installed:

    python bench/python_bench.py --psl PATH --engine-block LIB [--json OUT] [--repeat N]

Every figure is the median of N timed repetitions, in nanoseconds of CPU time
per call. LIB is the shared library of bench/engine_block.cpp, the engine's
check timed in blocks, for the binding's share of a call.
"""

import argparse
import ctypes.util
import json
import os
import platform
import resource
import statistics
import subprocess
import sys
import time
import timeit
from importlib.metadata import version

import _native
import idna
import tldextract
from publicsuffixlist import PublicSuffixList

# The names of bench/bench_names.h, so that each can be set beside the
# engine's own time for it.
CHECK_NAMES = {
    "example.com": "example.com",
    "www.example.co.uk": "www.example.co.uk",
    "bücher.example": "bücher.example",
    "日本語.jp": "日本語.jp",
    "long_invalid": "this-label-is-far-too-long-for-dns-because-it-has-more-than-"
    "sixty-three-characters.example.com",
}

# The same question asked of every contender.
MIX = [
    # ASCII names
    "example.com", "python.org", "abc.co.uk", "example.de",
    # subdomains
    "www.example.co.uk", "a.b.example.com", "mail.example.org", "x.github.io",
    # internationalised names
    "bücher.example", "日本語.jp", "münchen.de", "例え.テスト",
    # invalid names
    "", "-bad-.com", "under_score.com", "a..b.com", CHECK_NAMES["long_invalid"],
]


class Interleaved:
    """Timed statements whose repetitions take turns, so that a burst of other
    work on the machine spoils one repetition of each, not all of one."""

    def __init__(self):
        self._cases = {}

    def add(self, key, stmt, namespace, calls_per_run=1):
        setup = "; ".join(f"{name} = _ns[{name!r}]" for name in namespace)
        # CPU time of this process: other work on the machine does not count.
        timer = timeit.Timer(stmt, setup, timer=time.process_time, globals={"_ns": namespace})
        number, _ = timer.autorange()
        self._cases[key] = (timer, number, calls_per_run)

    def median_ns(self, repeat):
        """Median time of one call for every key."""
        samples = {key: [] for key in self._cases}
        for _ in range(repeat):
            for key, (timer, number, _) in self._cases.items():
                samples[key].append(timer.timeit(number))
        return {
            key: statistics.median(samples[key]) / number / calls_per_run * 1e9
            for key, (_, number, calls_per_run) in self._cases.items()
        }


def binding_overhead_ns(engine_block_path, registry, rounds):
    """The binding's share of `r.check(name)` for every name of CHECK_NAMES:
    the median over `rounds` rounds, each a block of Python calls and a block
    of the engine's check timed one after the other (in turns, which first),
    of the difference per call."""
    engine = ctypes.CDLL(engine_block_path)
    engine.native_check_block_ns.restype = ctypes.c_double
    engine.native_check_block_ns.argtypes = (ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int)
    overhead = {}
    for label, name in CHECK_NAMES.items():
        encoded = name.encode()
        timer = timeit.Timer("check(name)", timer=time.process_time,
                             globals={"check": registry.check, "name": name})
        # Blocks of about 10 ms: short enough that a drift of the machine's
        # speed reaches both blocks of a round alike.
        calls = max(1, timer.autorange()[0] // 20)

        def python_block():
            return timer.timeit(calls) * 1e9

        def engine_block():
            return engine.native_check_block_ns(encoded, len(encoded), calls)

        differences = []
        for round_number in range(rounds):
            if round_number % 2:
                engine_ns, python_ns = engine_block(), python_block()
            else:
                python_ns, engine_ns = python_block(), engine_block()
            differences.append((python_ns - engine_ns) / calls)
        overhead[label] = statistics.median(differences)
    return overhead


def tldextract_and_idna(extract):
    def answer(name):
        try:
            idna.encode(name, uts46=True)
        except UnicodeError:
            pass
        return extract(name)

    return answer


# Loads the shared libraries the module links (ICU, and through it the C++
# runtime) before the timed import, to tell their cost from the module's own.
PRELOAD_DEPENDENCIES = (
    "import ctypes, ctypes.util; "
    "ctypes.CDLL(ctypes.util.find_library('icuuc'), mode=ctypes.RTLD_GLOBAL); "
)


def import_ms(runs, preload=""):
    """Median time of `import _native` in a fresh interpreter."""
    code = (
        preload + "import time; start = time.perf_counter_ns(); import _native; "
        "print(time.perf_counter_ns() - start)"
    )
    samples = [
        int(subprocess.run([sys.executable, "-c", code], check=True,
                           capture_output=True, text=True).stdout)
        for _ in range(runs)
    ]
    return statistics.median(samples) / 1e6


# The same libraries as sonames for the dynamic loader, preloaded into whole
# interpreter processes.
PRELOAD_LIBRARIES = " ".join(ctypes.util.find_library(name) for name in ("icuuc", "stdc++"))


def child_cpu_ns():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (usage.ru_utime + usage.ru_stime) * 1e9


def process_ms(runs):
    """Median CPU time of a whole interpreter process that runs `pass`, and of
    one that imports the module, both with ICU and the C++ runtime preloaded,
    and the module's own share of an import: the median over the rounds of
    the difference within each round, where the two run one after the other.
    A process takes about 15 ms, and other work on the machine spreads that by
    more than the share itself, hence the many rounds."""
    env = dict(os.environ, LD_PRELOAD=PRELOAD_LIBRARIES)
    codes = {"pass": "pass", "import": "import _native"}
    samples = {key: [] for key in codes}
    for _ in range(runs):
        for key, code in codes.items():
            before = child_cpu_ns()
            subprocess.run([sys.executable, "-c", code], check=True, env=env)
            samples[key].append(child_cpu_ns() - before)
    figures = {key: statistics.median(times) / 1e6 for key, times in samples.items()}
    figures["own_share"] = statistics.median(
        imported - passed for imported, passed in zip(samples["import"], samples["pass"])) / 1e6
    return figures


def measure(psl_file, engine_block_path, repeat):
    registry = _native.Registry()
    timings = Interleaved()
    for label, name in CHECK_NAMES.items():
        timings.add(("check", label), "check(name)", {"check": registry.check, "name": name})

    extract = tldextract.TLDExtract(
        cache_dir=None,
        suffix_list_urls=("file://" + psl_file,),
        fallback_to_snapshot=False,
        include_psl_private_domains=True,
    )
    extract("warm.example.com")  # loads the list before timing
    with open(psl_file, encoding="utf-8") as source:
        psl = PublicSuffixList(source)
    contenders = {
        "native_check": registry.check,
        "tldextract_idna": tldextract_and_idna(extract),
        "publicsuffixlist_privatesuffix": psl.privatesuffix,
    }
    for who, answer in contenders.items():
        timings.add(("mix", who), "for name in mix: answer(name)",
                    {"answer": answer, "mix": MIX}, len(MIX))

    for key, tld in (("tld_info_hit", "co.uk"), ("tld_info_miss", "zz")):
        timings.add(key, "tld_info(tld)", {"tld_info": registry.tld_info, "tld": tld})
    timings.add("stats", "stats()", {"stats": registry.stats})

    figures = {
        "python": platform.python_version(),
        "peers": {peer: version(peer) for peer in ("tldextract", "idna", "publicsuffixlist")},
        "check": {},
        "mix": {},
    }
    for key, ns in timings.median_ns(repeat).items():
        if isinstance(key, tuple):
            figures[key[0]][key[1]] = ns
        else:
            figures[key] = ns
    figures["binding_overhead"] = binding_overhead_ns(engine_block_path, registry, rounds=20 * repeat)
    figures["import_ms"] = import_ms(runs=4 * repeat)
    figures["import_ms_dependencies_loaded"] = import_ms(runs=4 * repeat, preload=PRELOAD_DEPENDENCIES)
    figures["process_ms"] = process_ms(runs=40 * repeat)
    return figures


def print_figures(figures):
    print(f"CPython {figures['python']}")
    for label, ns in figures["check"].items():
        print(f"  r.check({label!r}): {ns:9.1f} ns")
    for label, ns in figures["binding_overhead"].items():
        print(f"  r.check({label!r}) over the engine's check in the same rounds: {ns:+.1f} ns")
    print(f"  mix of {len(MIX)} names, per call:")
    for who, ns in figures["mix"].items():
        print(f"    {who:32} {ns:9.1f} ns")
    print(f"  r.tld_info('co.uk'): {figures['tld_info_hit']:9.1f} ns")
    print(f"  r.tld_info('zz'):    {figures['tld_info_miss']:9.1f} ns")
    print(f"  r.stats():           {figures['stats']:9.1f} ns")
    print(f"  import _native:      {figures['import_ms']:9.3f} ms")
    print(f"    with ICU and the C++ runtime already loaded: "
          f"{figures['import_ms_dependencies_loaded']:.3f} ms")
    start = figures["process_ms"]
    print(f"  python -c pass, ICU and the C++ runtime preloaded: {start['pass']:.3f} ms")
    print(f"  python -c 'import _native', the same:             {start['import']:.3f} ms")
    print(f"    the module's own share, round by round:          {start['own_share']:+.3f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--psl", required=True, help="Public Suffix List file for the peers")
    parser.add_argument("--engine-block", required=True, help="shared library of bench/engine_block.cpp")
    parser.add_argument("--json", help="write the figures to this file")
    parser.add_argument("--repeat", type=int, default=7, help="timed repetitions per figure")
    args = parser.parse_args()
    figures = measure(args.psl, args.engine_block, args.repeat)
    print_figures(figures)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as out:
            json.dump(figures, out, ensure_ascii=False, indent=2)


if __name__ == "__main__":
    main()
