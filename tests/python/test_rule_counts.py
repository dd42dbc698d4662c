"""Registry.rule_count and Registry.stats."""

KEYS = ["compiled_rules", "total_known_suffixes", "registerable", "not_registerable", "restricted", "coverage_percent"]


def test_rule_count(registry):
    assert registry.rule_count() == 6946
    assert type(registry.rule_count()) is int


def test_stats_items_in_order(registry):
    stats = registry.stats()
    assert list(stats) == KEYS
    assert stats == {
        "compiled_rules": 6946,
        "total_known_suffixes": 6946,
        "registerable": 6574,
        "not_registerable": 371,
        "restricted": 1,
        "coverage_percent": 100.0,
    }
    assert [type(stats[key]) for key in KEYS] == [int] * 5 + [float]
    assert stats["registerable"] + stats["not_registerable"] + stats["restricted"] == stats["compiled_rules"]
    assert repr(stats).startswith("{'compiled_rules': 6946, 'total_known_suffixes': 6946,")


def test_stats_is_a_new_dict_every_call(registry):
    first = registry.stats()
    first["restricted"] = 0
    first["extra"] = 1
    second = registry.stats()
    assert second is not first
    assert list(second) == KEYS
    assert second["restricted"] == 1
