"""Registry.rule_count and Registry.stats.

The figures are fixed for the bundled snapshot of the list; a module built
from any other list is held to the figures recounted from that list."""

import collections
import hashlib
import pathlib

import pytest

DATA = pathlib.Path(__file__).resolve().parents[2] / "data"
PINNED_PSL = DATA / "public_suffix_list.dat"
PINNED_SHA256 = "f035347054c5cec93e644e4e741d07515369076352a4f96fe00ea6496700b6f8"
PINNED_FIGURES = {"compiled_rules": 6946, "registerable": 6574, "not_registerable": 371, "restricted": 1}

KEYS = ["compiled_rules", "total_known_suffixes", "registerable", "not_registerable", "restricted", "coverage_percent"]


def icann_keys(psl_file):
    """The ICANN rules as table keys: wildcards as written, exceptions without "!"."""
    keys = set()
    in_icann = False
    for line in psl_file.read_text(encoding="utf-8").splitlines():
        if "===BEGIN ICANN DOMAINS===" in line:
            in_icann = True
        elif "===END ICANN DOMAINS===" in line:
            in_icann = False
        elif in_icann and line.strip() and not line.startswith("//"):
            keys.add(line.split()[0].removeprefix("!"))
    return keys


def data_lines(name):
    return [line for line in (DATA / name).read_text(encoding="utf-8").splitlines() if line and line[0] != "#"]


def recounted_figures(psl_file):
    """The figures of a table built from psl_file, brand_tlds.txt and policies.tsv."""
    brands = set(data_lines("brand_tlds.txt"))
    keys = icann_keys(psl_file) | brands | {"test"}
    registerable = dict.fromkeys(keys, "yes")
    rows = [row.split("\t") for row in data_lines("policies.tsv")]
    # Selector rows first, then the rows of named keys, as the generator applies them.
    for key, field, value, _ in sorted(rows, key=lambda row: {"@default": 0, "@brand": 1}.get(row[0], 2)):
        if field == "registerable":
            targets = keys if key == "@default" else brands if key == "@brand" else [key]
            registerable.update(dict.fromkeys(targets, value))
    counts = collections.Counter(registerable.values())
    return {"compiled_rules": len(keys), "registerable": counts["yes"],
            "not_registerable": counts["no"], "restricted": counts["restricted"]}


@pytest.fixture(scope="module")
def figures(psl_file):
    if hashlib.sha256(psl_file.read_bytes()).hexdigest() == PINNED_SHA256:
        return PINNED_FIGURES
    return recounted_figures(psl_file)


def test_recount_of_the_bundled_snapshot_gives_its_fixed_figures():
    assert hashlib.sha256(PINNED_PSL.read_bytes()).hexdigest() == PINNED_SHA256
    assert recounted_figures(PINNED_PSL) == PINNED_FIGURES


def test_rule_count(registry, figures):
    assert registry.rule_count() == figures["compiled_rules"]
    assert type(registry.rule_count()) is int


def test_stats_items_in_order(registry, figures):
    stats = registry.stats()
    assert list(stats) == KEYS
    size = figures["compiled_rules"]
    assert stats == {
        "compiled_rules": size,
        "total_known_suffixes": size,
        "registerable": figures["registerable"],
        "not_registerable": figures["not_registerable"],
        "restricted": figures["restricted"],
        "coverage_percent": 100.0,
    }
    assert [type(stats[key]) for key in KEYS] == [int] * 5 + [float]
    assert stats["registerable"] + stats["not_registerable"] + stats["restricted"] == stats["compiled_rules"]
    assert repr(stats).startswith(f"{{'compiled_rules': {size}, 'total_known_suffixes': {size},")


def test_stats_is_a_new_dict_every_call(registry):
    first = registry.stats()
    first["restricted"] = 0
    first["extra"] = 1
    second = registry.stats()
    assert second is not first
    assert list(second) == KEYS
    assert second["restricted"] == 1
