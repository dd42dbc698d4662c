import pytest


@pytest.fixture(scope="session")
def psl_rules(psl_file):
    rules = []
    for line in psl_file.read_text(encoding="utf-8").splitlines():
        rule = line.split()[0] if line.split() else ""
        if rule and not rule.startswith("//"):
            rules.append(rule)
    return rules


@pytest.fixture(scope="session")
def registry():
    import _native

    return _native.Registry()
