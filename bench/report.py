"""Turns one run's figures into the goal ratios, as Markdown tables.

    python bench/report.py --cpp native_bench.json [--sweep code_point_sweep.json]
                           [--python python_bench.json] [--relocations N]

The C++ figures are Google Benchmark's JSON with median aggregates; the sweep's
is the JSON of native_code_point_sweep, one run of each shape with its figures
as counters; the Python ones are what bench/python_bench.py writes; N is the
number of relocations in the module's shared object. Exits 1 when a goal is
missed.
"""

import argparse
import json
import sys

ASCII_NAMES = ("example.com", "www.example.co.uk", "long_invalid")
IDN_NAMES = ("bücher.example", "日本語.jp")
MATCHER_NAMES = ("example.com", "www.example.co.uk", "a.b.c.kobe.jp")
GROWTH_SHAPES = ("ascii_labels", "dots", "non_ascii_label", "non_ascii_labels", "combining_marks",
                 "alternating_marks", "ideographic_stops", "fullwidth_stops", "halfwidth_stops", "mapped_to_18",
                 "ascii_label_beside_non_ascii", "astral_label", "ignored_label", "fullwidth_label",
                 "astral_labels")
GROWTH_SIZES = (1_000, 10_000, 100_000, 1_000_000)
SWEEP_KINDS = {"alone": "alone", "after_letter": "after a base letter",
               "with_marks": "each followed by marks of two other classes"}
# The characters that once cost quadratic time: class 0, mapped to marks.
SWEEP_NAMED = ("U+0F73/alone", "U+0F75/alone", "U+0F81/alone", "U+FF9E/with_marks")

SCALE_TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load_medians(path, field=None):
    """Median CPU time in ns of every benchmark of a Google Benchmark JSON file
    (CPU time, so that other work on the machine does not count), or the
    median of the counter `field` where a benchmark reports it."""
    with open(path, encoding="utf-8") as source:
        runs = json.load(source)["benchmarks"]

    def value(run):
        if field is None:
            return run["cpu_time"] * SCALE_TO_NS[run["time_unit"]]
        return run.get(field)

    medians = {}
    for run in runs:
        if run.get("aggregate_name") == "median":
            medians[run["run_name"]] = value(run)
    if not medians:  # a single repetition reports no aggregates
        for run in runs:
            medians[run["name"]] = value(run)
    return {name: figure for name, figure in medians.items() if figure is not None}


class Goals:
    def __init__(self):
        self.missed = []

    def row(self, what, figure, goal, met):
        verdict = "met" if met else "**missed**"
        if not met:
            self.missed.append(what)
        print(f"| {what} | {figure} | {goal} | {verdict} |")


def table(title, header):
    print(f"\n### {title}\n")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))


def report_growth(cpp, paired, memory, goals):
    """Time per 10x step of input (each step timed as a pair), and the peak
    memory that one check adds per byte of its 1 MB input (smaller inputs are
    below the page size)."""
    table("Growth with input length: check, median time, and peak memory beyond the input",
          ("shape",) + tuple(f"{size // 1000} KB" for size in GROWTH_SIZES)
          + ("worst 10x step, timed in pairs (<= 12x)", "peak memory / input byte at 1 MB (<= 4)", "verdict"))
    largest = GROWTH_SIZES[-1]
    for shape in GROWTH_SHAPES:
        times = [cpp[f"check_growth/{shape}/{size}"] for size in GROWTH_SIZES]
        worst = max(paired[f"paired/growth_step/{shape}/{size}"] for size in GROWTH_SIZES[1:])
        peak = memory[f"check_growth/{shape}/{largest}"]
        met = worst <= 12 and peak <= 4
        if not met:
            goals.missed.append(f"growth of {shape}")
        cells = " | ".join(f"{ns / 1000:.1f} us" for ns in times)
        print(f"| {shape} | {cells} | {worst:.2f}x | {peak:.2f} | {'met' if met else '**missed**'} |")


def report_sweep(path, goals):
    """The growth of every class of code points: the worst tenfold step and
    the most memory of each kind of shape, the named characters' times, and
    every shape that misses a goal."""
    with open(path, encoding="utf-8") as source:
        runs = [run for run in json.load(source)["benchmarks"] if run["name"].startswith("code_point_sweep/")]
    shapes = {}
    for run in runs:
        name = run["name"].removeprefix("code_point_sweep/").split("/iterations:")[0]
        shapes[name] = run
    code_points = {name.split("/")[0] for name in shapes}
    table(f"Growth for every class of code points: {len(shapes)} shapes of {len(code_points)} code points",
          ("kind", "shapes", "worst 10x step, in pairs (<= 12x)", "its shape",
           "most peak memory / input byte at 1 MB (<= 4)", "its shape"))
    for kind, what in SWEEP_KINDS.items():
        of_kind = {name: run for name, run in shapes.items() if name.endswith("/" + kind)}
        steps = {name: max(run[f"step_{size}"] for size in GROWTH_SIZES[1:]) for name, run in of_kind.items()}
        memory = {name: run["peak_memory_per_byte"] for name, run in of_kind.items()}
        steepest = max(steps, key=steps.get)
        largest = max(memory, key=memory.get)
        print(f"| {what} | {len(of_kind)} | {steps[steepest]:.2f}x | {steepest} | {memory[largest]:.2f} | {largest} |")

    table("Named characters of the sweep, time of one check",
          ("shape",) + tuple(f"{size // 1000} KB" for size in GROWTH_SIZES) + ("worst 10x step",))
    for name in SWEEP_NAMED:
        run = shapes[name]
        cells = " | ".join(f"{run[f'ns_{size}'] / 1000:.1f} us" for size in GROWTH_SIZES)
        print(f"| {name} | {cells} | {max(run[f'step_{size}'] for size in GROWTH_SIZES[1:]):.2f}x |")

    for name, run in shapes.items():
        worst = max(run[f"step_{size}"] for size in GROWTH_SIZES[1:])
        if worst > 12 or run["peak_memory_per_byte"] > 4:
            goals.missed.append(f"growth of {name} ({worst:.2f}x, {run['peak_memory_per_byte']:.2f} per byte)")


def report_cpp(cpp, paired, goals):
    table("Engine (C++), median ns per call", ("operation", "ns"))
    for name, ns in sorted(cpp.items()):
        if not name.startswith(("check_growth/", "paired/")):
            print(f"| `{name}` | {ns:.1f} |")

    table("Where a check's time goes, median ns",
          ("name", "check", "ICU call", "engine's conversion", "result's texts", "the rest"))
    for name in ASCII_NAMES + IDN_NAMES:
        whole = cpp[f"check/{name}"]
        conversion = cpp[f"engine_idna/{name}"]
        result = cpp[f"result_copy/{name}"]
        print(f"| `{name}` | {whole:.1f} | {cpp[f'icu_to_ascii/{name}']:.1f} | {conversion:.1f} "
              f"| {result:.1f} | {whole - conversion - result:.1f} |")

    table("A check against the floor kernel (one pass, then the matcher), median ns",
          ("name", "check", "floor", "check / floor"))
    for name in ASCII_NAMES:
        whole, floor = cpp[f"check/{name}"], cpp[f"floor/{name}"]
        print(f"| `{name}` | {whole:.1f} | {floor:.1f} | {whole / floor:.2f}x |")

    table("Engine goals (each ratio of a check from blocks of the two calls taking turns)",
          ("goal", "figure", "limit", "verdict"))
    for name in ASCII_NAMES:
        ratio = paired[f"paired/check_over_icu/{name}"]
        goals.row(f"check / ICU call, `{name}`", f"{ratio:.2f}x", "<= 1.6x", ratio <= 1.6)
    for name in IDN_NAMES:
        ratio = paired[f"paired/check_over_icu/{name}"]
        goals.row(f"check / ICU call, `{name}`", f"{ratio:.2f}x", "<= 1.10x", ratio <= 1.10)
    ratio = paired["paired/check_over_floor/example.com"]
    goals.row("check / floor kernel, `example.com`", f"{ratio:.2f}x", "<= 2x", ratio <= 2)
    for name in MATCHER_NAMES:
        ratio = cpp[f"psl_registrable_domain/{name}"] / cpp[f"public_suffix_length/{name}"]
        goals.row(f"libpsl / matcher, `{name}`", f"{ratio:.1f}x faster", ">= 5x", ratio >= 5)
    whole = cpp["check/www.example.co.uk"]
    libpsl = cpp["psl_registrable_domain/www.example.co.uk"]
    goals.row("whole check vs one libpsl call, `www.example.co.uk`",
              f"{whole:.1f} ns vs {libpsl:.1f} ns", "faster", whole < libpsl)
    tld_info = cpp["tld_info/co.uk"]
    goals.row("`tld_info(\"co.uk\")`", f"{tld_info:.1f} ns", "< 30 ns", tld_info < 30)


def report_python(python, goals):
    table(f"Python {python['python']}, median ns per call", ("call", "ns"))
    for name, ns in python["check"].items():
        print(f"| `r.check({name!r})` | {ns:.1f} |")
    for who, ns in python["mix"].items():
        print(f"| mix of names: {who} | {ns:.1f} |")
    print(f"| `r.tld_info('co.uk')` | {python['tld_info_hit']:.1f} |")
    print(f"| `r.tld_info('zz')` | {python['tld_info_miss']:.1f} |")
    print(f"| `r.stats()` | {python['stats']:.1f} |")
    print(f"| `import _native` | {python['import_ms'] * 1e6:.0f} |")
    print(f"| `import _native`, ICU and the C++ runtime already loaded | "
          f"{python['import_ms_dependencies_loaded'] * 1e6:.0f} |")
    start = python["process_ms"]
    own = start["own_share"]
    print(f"| process `python -c pass`, ICU and the C++ runtime preloaded | {start['pass'] * 1e6:.0f} |")
    print(f"| process `python -c 'import _native'`, the same preloaded | {start['import'] * 1e6:.0f} |")
    print(f"| the module's own share, median of the differences within a round | {own * 1e6:+.0f} |")

    table("Python goals", ("goal", "figure", "limit", "verdict"))
    for name, overhead in python["binding_overhead"].items():
        goals.row(f"`r.check({name!r})` over the engine's check, blocks in turns", f"{overhead:+.1f} ns",
                  "<= +60 ns", overhead <= 60)
    mix = python["mix"]
    peer = mix["tldextract_idna"] / mix["native_check"]
    goals.row("tldextract + idna.encode / r.check, mix", f"{peer:.1f}x", ">= 30x", peer >= 30)
    peer = mix["publicsuffixlist_privatesuffix"] / mix["native_check"]
    goals.row("publicsuffixlist privatesuffix / r.check, mix", f"{peer:.2f}x", "> 1x", peer > 1)
    goals.row("`import _native`", f"{python['import_ms']:.3f} ms", "< 1 ms", python["import_ms"] < 1)
    goals.row("`import _native` over `python -c pass`, ICU and the C++ runtime preloaded in both",
              f"{own:+.3f} ms", "<= +0.3 ms", own <= 0.3)


def report_module(relocations, goals):
    table("Shared object", ("goal", "figure", "limit", "verdict"))
    goals.row("relocations in the module (`readelf -r`)", f"{relocations:,}", "< 1,000", relocations < 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpp", required=True, help="Google Benchmark JSON of native_bench")
    parser.add_argument("--sweep", help="Google Benchmark JSON of native_code_point_sweep")
    parser.add_argument("--python", help="JSON written by bench/python_bench.py")
    parser.add_argument("--relocations", type=int, help="relocations in the module's shared object")
    args = parser.parse_args()
    cpp = load_medians(args.cpp)
    goals = Goals()
    paired = load_medians(args.cpp, "ratio")
    report_cpp(cpp, paired, goals)
    report_growth(cpp, paired, load_medians(args.cpp, "peak_memory_per_byte"), goals)
    if args.sweep:
        report_sweep(args.sweep, goals)
    if args.python:
        with open(args.python, encoding="utf-8") as source:
            report_python(json.load(source), goals)
    if args.relocations is not None:
        report_module(args.relocations, goals)
    print()
    if goals.missed:
        print("goals missed: " + "; ".join(goals.missed))
        return 1
    print("every goal met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
