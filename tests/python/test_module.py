"""Import of _native: __all__, the three classes and what CPython lets code do with them."""

import importlib
import inspect
import subprocess
import sys
import textwrap
import weakref

import pytest

import _native

CLASSES = ["Registry", "CheckResult", "TldInfo"]


def instances():
    registry = _native.Registry()
    return [registry, registry.check("example.com"), registry.tld_info("com")]


def test_all_lists_the_three_classes_in_order():
    assert _native.__all__ == CLASSES
    assert [getattr(_native, name).__name__ for name in _native.__all__] == CLASSES


def test_module_has_empty_doc_and_nothing_but_the_classes():
    assert _native.__doc__ == ""
    public = sorted(name for name in vars(_native) if not name.startswith("__"))
    assert public == sorted(CLASSES)


@pytest.mark.parametrize("name", CLASSES)
def test_type_names(name):
    cls = getattr(_native, name)
    assert cls.__module__ == "builtins"
    assert cls.__qualname__ == name
    assert repr(cls) == f"<class 'builtins.{name}'>"
    assert not hasattr(__import__("builtins"), name)


def test_registry_text_signature():
    assert _native.Registry.__text_signature__ == "()"
    assert str(inspect.signature(_native.Registry)) == "()"


@pytest.mark.parametrize("name", ["CheckResult", "TldInfo"])
def test_result_classes_have_no_doc_and_cannot_be_called(name):
    cls = getattr(_native, name)
    assert cls.__doc__ is None
    with pytest.raises(TypeError, match=f"cannot create 'builtins.{name}' instances"):
        cls()


@pytest.mark.parametrize(
    "method, text_signature, bound_signature",
    [
        ("check", "($self, domain)", "(domain)"),
        ("tld_info", "($self, tld)", "(tld)"),
        ("rule_count", "($self)", "()"),
        ("stats", "($self)", "()"),
    ],
)
def test_method_signatures_and_docs(method, text_signature, bound_signature):
    unbound = getattr(_native.Registry, method)
    assert unbound.__text_signature__ == text_signature
    assert unbound.__doc__ is None
    assert str(inspect.signature(getattr(_native.Registry(), method))) == bound_signature


def test_method_order_in_class():
    methods = [name for name in vars(_native.Registry) if not name.startswith("__")]
    assert methods == ["check", "tld_info", "rule_count", "stats"]


@pytest.mark.parametrize("name", CLASSES)
def test_classes_cannot_be_subclassed(name):
    base = getattr(_native, name)
    with pytest.raises(TypeError, match=f"type 'builtins.{name}' is not an acceptable base type"):
        type("Sub", (base,), {})


@pytest.mark.parametrize("instance", instances(), ids=CLASSES)
def test_instances_have_no_dict_and_no_weakrefs(instance):
    assert not hasattr(instance, "__dict__")
    with pytest.raises(AttributeError):
        instance.new_attribute = 1
    with pytest.raises(TypeError, match="cannot create weak reference"):
        weakref.ref(instance)


@pytest.mark.parametrize("name", CLASSES)
def test_class_objects_accept_new_attributes(name):
    cls = getattr(_native, name)
    cls.extra_attribute = 42
    try:
        assert cls.extra_attribute == 42
    finally:
        del cls.extra_attribute
    assert not hasattr(cls, "extra_attribute")


@pytest.mark.parametrize("instance", instances(), ids=CLASSES)
def test_instances_compare_and_hash_by_identity(instance):
    assert instance == instance
    assert {instance: 1}[instance] == 1
    assert hash(instance) == object.__hash__(instance)


def test_reimport_gives_a_new_module_with_the_same_classes():
    old = sys.modules.pop("_native")
    try:
        new = importlib.import_module("_native")
        assert new is not old
        assert new.__all__ == CLASSES
        assert new.__all__ is not old.__all__
        for name in CLASSES:
            assert getattr(new, name) is getattr(old, name)
    finally:
        sys.modules["_native"] = old


def test_reload_keeps_all():
    reloaded = importlib.reload(_native)
    assert reloaded is _native
    assert _native.__all__ == CLASSES


def run_child(code):
    """Runs `code` in a fresh interpreter: what it does to the classes stays there."""
    child = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True, timeout=120)
    assert child.returncode == 0, child.stderr
    return child


def test_instances_made_through_an_assigned_new_read_as_empty():
    child = run_child(
        """
        import _native
        for cls in (_native.Registry, _native.CheckResult, _native.TldInfo):
            cls.__new__ = staticmethod(lambda c: object.__new__(c))
        result = _native.CheckResult()
        print(repr((result.status, result.reasons, repr(result), str(result))))
        info = _native.TldInfo()
        names = ("tld registerable reason note restrictions min_length max_length length_basis banned charset "
                 "idn_chars sources").split()
        print(repr([getattr(info, name) for name in names] + [repr(info)]))
        print(_native.Registry().check("example.com").status)
        del result, info
        """
    )
    assert child.stdout.splitlines() == [
        repr(("", [], "CheckResult(status='', reasons=[])", "CheckResult(status='', reasons=[])")),
        repr(["", "", None, None, [], 0, 0, "", [], "", "", {}, "TldInfo(tld='', registerable='')"]),
        "yes",
    ]


REFUSED = "module _native does not support loading in subinterpreters"

# The main interpreter gives CheckResult a type-version tag; a sub-interpreter
# that got the same class object would make classes until one of its own has
# that tag, specialise an attribute read on it and then run the read on a
# CheckResult, which crashed. The import now stops it at its first line.
SUBINTERPRETER_CODE = """
import _native
import _testcapi
for _ in range(1_000_000):
    class C:
        __slots__ = ("c",)
    if _testcapi.type_get_version(C) == {tag}:
        break
def read(o):
    return o.c
o = C()
o.c = 1
for _ in range(1000):
    read(o)
read(_native.Registry().check("example.com"))
"""


@pytest.mark.skipif(sys.version_info < (3, 12), reason="3.11 has no such slot, and its sub-interpreters do not crash")
@pytest.mark.parametrize("config", ["legacy", "isolated"])
def test_subinterpreters_cannot_import_and_the_main_one_is_unaffected(config):
    if config == "isolated" and sys.version_info < (3, 13):
        pytest.skip("3.12 has no interpreters module to make one with")
    child = run_child(
        f"""
        import sys
        import _testcapi
        import _native
        _native.CheckResult.status
        code = {SUBINTERPRETER_CODE!r}.format(tag=_testcapi.type_get_version(_native.CheckResult))
        if sys.version_info >= (3, 13):
            import _interpreters
            interpreter = _interpreters.create({config!r})
            error = _interpreters.exec(interpreter, code)
            _interpreters.destroy(interpreter)
            print(error.type.__name__, error.msg)
        else:
            print("exit status", _testcapi.run_in_subinterp(code))
        print(_native.Registry().check("example.com").status)
        """
    )
    if sys.version_info >= (3, 13):
        assert child.stdout.splitlines() == [f"ImportError {REFUSED}", "yes"]
    else:
        assert child.stdout.splitlines() == ["exit status -1", "yes"]
        assert f"ImportError: {REFUSED}" in child.stderr
