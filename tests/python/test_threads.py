"""Many Python threads on shared Registry, CheckResult and TldInfo objects: every
answer equals the one given with a single thread."""

import sys
import threading
import time

import _native

THREADS = 16
SECONDS = 3.0

DOMAINS = [
    "example.com",
    "  EXAMPLE.com.  ",
    "a.example.com",
    "co.uk",
    "ab.co.uk",
    "abc.co.uk",
    "example.de",
    "za.sk",
    "example.zz",
    "a.b.ck",
    "stra\u00dfe.de",
    "\u4f8b\u3048.jp",
    "xn--zz.com",
    "\u05d0.\u05d1",
    "a_b.com",
    "-a.com",
    "",
    "a" * 300,
]
SUFFIXES = ["de", " CO.UK ", "..com", "*.ck", "com.", "zz", ""]
TLD_INFO_FIELDS = [
    "tld", "registerable", "reason", "note", "restrictions", "min_length",
    "max_length", "length_basis", "banned", "charset", "idn_chars", "sources",
]


def check_answer(result):
    return result.status, result.reasons, repr(result), str(result)


def tld_info_answer(info):
    if info is None:
        return None
    return tuple(getattr(info, field) for field in TLD_INFO_FIELDS) + (repr(info), str(info))


def test_sixteen_threads_see_single_threaded_answers():
    registry = _native.Registry()
    shared_results = [registry.check(domain) for domain in DOMAINS]
    shared_infos = [registry.tld_info(suffix) for suffix in SUFFIXES]
    expected_checks = [check_answer(result) for result in shared_results]
    expected_infos = [tld_info_answer(info) for info in shared_infos]
    expected_stats = registry.stats()
    expected_count = registry.rule_count()

    failures = []
    start = threading.Barrier(THREADS)
    deadline = time.monotonic() + SECONDS

    def work(offset):
        start.wait()
        rounds = 0
        while time.monotonic() < deadline:
            for i in range(len(DOMAINS)):
                j = (i + offset) % len(DOMAINS)
                for got in (check_answer(registry.check(DOMAINS[j])), check_answer(shared_results[j])):
                    if got != expected_checks[j]:
                        failures.append((DOMAINS[j], got))
            for i in range(len(SUFFIXES)):
                j = (i + offset) % len(SUFFIXES)
                for got in (tld_info_answer(registry.tld_info(SUFFIXES[j])), tld_info_answer(shared_infos[j])):
                    if got != expected_infos[j]:
                        failures.append((SUFFIXES[j], got))
            if registry.stats() != expected_stats or registry.rule_count() != expected_count:
                failures.append(("stats", registry.stats(), registry.rule_count()))
            rounds += 1
        if rounds == 0:
            failures.append(("no round finished", offset))

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-5)  # switch threads often, inside the calls' neighbourhood
    try:
        threads = [threading.Thread(target=work, args=(n,)) for n in range(THREADS)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert failures[:5] == []
