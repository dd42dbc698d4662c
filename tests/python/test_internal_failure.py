"""An internal failure met through Python: CPython refuses the memory for a
value the module must make, and the read ends in InternalFailure with the
report on standard error, never in an abort or a crash."""

import operator
import sys

import pytest

import _native

_testcapi = pytest.importorskip("_testcapi")
if not hasattr(_testcapi, "set_nomemory"):
    pytest.skip("this interpreter's _testcapi cannot refuse allocations", allow_module_level=True)


def read_with_next_allocation_refused(obj, name):
    # attrgetter is made beforehand: the call itself allocates nothing, so the
    # refused allocation is the module's own.
    read = operator.attrgetter(name)
    _testcapi.set_nomemory(0, 1)
    try:
        return read(obj)
    finally:
        _testcapi.remove_mem_hooks()


@pytest.mark.parametrize(
    "make, name",
    [
        (lambda r: r.check("example.com"), "status"),
        (lambda r: r.check("example.com"), "reasons"),
        (lambda r: r.tld_info("co.uk"), "registerable"),
    ],
    ids=["CheckResult.status", "CheckResult.reasons", "TldInfo.registerable"],
)
def test_refused_value_ends_in_internal_failure_after_the_report(make, name, capfd, monkeypatch):
    obj = make(_native.Registry())
    unraisable = []
    monkeypatch.setattr(sys, "unraisablehook", unraisable.append)
    capfd.readouterr()

    with pytest.raises(BaseException) as caught:
        read_with_next_allocation_refused(obj, name)

    failure = caught.value
    assert type(failure).__module__ == "_native"
    assert type(failure).__qualname__ == "InternalFailure"
    assert type(failure).__bases__ == (BaseException,)
    assert failure.args == ("PyObject pointer is null",)
    # CPython's MemoryError goes to the unraisable hook first.
    assert [type(seen.exc_value) for seen in unraisable] == [MemoryError]
    report = capfd.readouterr().err
    assert report.startswith("\nthread 'main' (")
    assert ") failed at src/python/" in report
    assert ":\nPyObject pointer is null\n" in report
    # The value is whole again once memory is there.
    assert getattr(obj, name) == getattr(make(_native.Registry()), name)
