import os
import pathlib

import pytest

_REPO = pathlib.Path(__file__).resolve().parents[2]
_CANDIDATES = (
    _REPO.parent / "shared" / "data" / "public_suffix_list.dat",
    pathlib.Path("/usr/share/publicsuffix/public_suffix_list.dat"),
)


@pytest.fixture(scope="session")
def psl_file():
    """The list the module was built from: NATIVE_PSL_FILE, else the usual places."""
    if os.environ.get("NATIVE_PSL_FILE"):
        return pathlib.Path(os.environ["NATIVE_PSL_FILE"])
    return next((path for path in _CANDIDATES if path.exists()), _CANDIDATES[-1])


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
