"""The registrable domain that a check implies, compared with publicsuffixlist's."""

import random

import pytest

publicsuffixlist = pytest.importorskip("publicsuffixlist")
ada_url = pytest.importorskip("ada_url")

SUBDOMAIN_MIDDLE = "' is a subdomain of '"
SUBDOMAIN_END = "' \u2014 retry with '"
SUFFIX_START = "no registrable label found \u2014 '"
PUBLIC_SUFFIX = object()  # the check says the name is itself a suffix

LABELS = ("a", "example", "xn--bcher-kva", "www", "city", "123", "a-b")


def to_ascii(name):
    ascii_name = ada_url.idna.encode(name).decode("ascii")
    assert ascii_name, name
    return ascii_name


def implied_registrable_domain(registry, name):
    reason = registry.check(name).reasons[0]
    assert not (reason.startswith("DNS syntax: ") and reason != "DNS syntax: ok"), (name, reason)
    if reason.startswith(SUFFIX_START):
        return PUBLIC_SUFFIX
    if reason.startswith("'") and SUBDOMAIN_MIDDLE in reason:
        return reason.split(SUBDOMAIN_MIDDLE, 1)[1].split(SUBDOMAIN_END, 1)[0]
    return to_ascii(name)


def corpus_from_rules(rules):
    """Each rule in its own and its "xn--" form, with zero to two labels prepended;
    wildcards and exceptions with several labels around them."""
    bases = []
    for rule in rules:
        name = rule.removeprefix("!")
        for form in dict.fromkeys((name, to_ascii(name))):
            if form.startswith("*."):
                parent = form[2:]
                bases.append(parent)
                bases.extend(f"{label}.{parent}" for label in LABELS)
            else:
                bases.append(form)
    return [name for base in bases for name in (base, f"shop.{base}", f"a.shop.{base}")]


def random_names(rules, count):
    generator = random.Random(20260905)
    alphabet = "abcdefghijklmnopqrstuvwxyz0123456789"

    def label():  # a leading letter keeps it valid next to a right-to-left suffix
        return generator.choice(alphabet[:26]) + "".join(generator.choices(alphabet, k=generator.randrange(12)))

    names = []
    for index in range(count):
        rule = generator.choice(rules).removeprefix("!")
        if rule.startswith("*."):
            rule = label() + rule[1:]
        name = label() if index % 5 == 0 else to_ascii(rule)
        for _ in range(generator.randrange(4)):
            name = f"{label()}.{name}"
        names.append(name)
    return names


class Peer:
    """publicsuffixlist, with one documented difference of algorithm made up for.

    It takes the parent of a wildcard rule ("b.c" of "*.b.c") for a public suffix
    even when no rule covers it; in the list's algorithm a wildcard covers only
    names with a label in the asterisk's place. Such a parent is a registrable
    domain when the name less its first label is a public suffix, and otherwise
    has the registrable domain of that name.
    """

    def __init__(self, psl_file, rules):
        with open(psl_file, encoding="utf-8") as source:
            self._list = publicsuffixlist.PublicSuffixList(source)
        rule_set = set(rules)

        def covered(name):
            return name in rule_set or "*" + name[name.index(".") :] in rule_set

        parents = (to_ascii(rule[2:]) for rule in rules if rule.startswith("*.") and "." in rule[2:])
        self._uncovered_wildcard_parents = {parent for parent in parents if not covered(parent)}

    def registrable_domain(self, ascii_name):
        if ascii_name in self._uncovered_wildcard_parents:
            parent = ascii_name.split(".", 1)[1]
            return self.registrable_domain(parent) or ascii_name
        return self._list.privatesuffix(ascii_name)


@pytest.fixture(scope="module")
def peer(psl_file, psl_rules):
    return Peer(psl_file, psl_rules)


def differences(registry, peer, names):
    found = []
    for name in names:
        ours = implied_registrable_domain(registry, name)
        theirs = peer.registrable_domain(to_ascii(name))
        if (PUBLIC_SUFFIX if theirs is None else theirs) != ours:
            found.append((name, ours, theirs))
    return found


def test_every_rule_with_prepended_labels(registry, peer, psl_rules):
    assert len(psl_rules) > 9000
    assert differences(registry, peer, corpus_from_rules(psl_rules))[:20] == []


def test_random_names(registry, peer, psl_rules):
    assert differences(registry, peer, random_names(psl_rules, 50000))[:20] == []
