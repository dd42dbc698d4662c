import pytest

import _native


@pytest.fixture
def registry():
    return _native.Registry()
