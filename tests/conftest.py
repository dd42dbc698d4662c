import os
import pathlib

import pytest

_REPO = pathlib.Path(__file__).resolve().parents[1]


@pytest.fixture(scope="session")
def psl_file():
    """The list the module was built from: PSL_FILE, as the scripts set it for
    the build, else the bundled snapshot that a build uses by default."""
    return pathlib.Path(os.environ.get("PSL_FILE") or _REPO / "data" / "public_suffix_list.dat")
