"""Argument binding: every TypeError text the module's callables give, and
that an instance is usable at once after one."""

import pytest

import _native

CHECK = "Registry.check()"
TLD_INFO = "Registry.tld_info()"
NEW = "Registry.__new__()"

registry = _native.Registry()

BINDING_ERRORS = [
    # call, exact text
    (lambda: registry.check(), f"{CHECK} missing 1 required positional argument: 'domain'"),
    (lambda: registry.check("a", "b"), f"{CHECK} takes 1 positional arguments but 2 were given"),
    (lambda: registry.check("a", "b", "c"), f"{CHECK} takes 1 positional arguments but 3 were given"),
    # positional arguments are bound before keywords
    (lambda: registry.check("a", "b", name="c"), f"{CHECK} takes 1 positional arguments but 2 were given"),
    (lambda: registry.check("a", domain="b"), f"{CHECK} got multiple values for argument 'domain'"),
    (lambda: registry.check(name="a"), f"{CHECK} got an unexpected keyword argument 'name'"),
    # an unknown keyword is reported before a missing argument, the first one named
    (lambda: registry.check(first="a", second="b"), f"{CHECK} got an unexpected keyword argument 'first'"),
    (lambda: registry.check(domain="a", Domain="b"), f"{CHECK} got an unexpected keyword argument 'Domain'"),
    (lambda: registry.check(**{"\ud800": 1}), f"{CHECK} got an unexpected keyword argument '\ud800'"),
    (lambda: registry.check(None), "argument 'domain': 'None' is not an instance of 'str'"),
    (lambda: registry.check(b"a"), "argument 'domain': 'bytes' object is not an instance of 'str'"),
    (lambda: registry.check(domain=5), "argument 'domain': 'int' object is not an instance of 'str'"),
    (lambda: registry.check(bytearray(b"a")), "argument 'domain': 'bytearray' object is not an instance of 'str'"),
    (lambda: registry.tld_info(), f"{TLD_INFO} missing 1 required positional argument: 'tld'"),
    (lambda: registry.tld_info("de", "com"), f"{TLD_INFO} takes 1 positional arguments but 2 were given"),
    (lambda: registry.tld_info("de", tld="de"), f"{TLD_INFO} got multiple values for argument 'tld'"),
    (lambda: registry.tld_info(name="de"), f"{TLD_INFO} got an unexpected keyword argument 'name'"),
    (lambda: registry.tld_info(5), "argument 'tld': 'int' object is not an instance of 'str'"),
    (lambda: registry.tld_info(None), "argument 'tld': 'None' is not an instance of 'str'"),
    (lambda: registry.tld_info(b"de"), "argument 'tld': 'bytes' object is not an instance of 'str'"),
    (lambda: _native.Registry(1), f"{NEW} takes 0 positional arguments but 1 was given"),
    (lambda: _native.Registry(1, 2), f"{NEW} takes 0 positional arguments but 2 were given"),
    (lambda: _native.Registry(1, x=2), f"{NEW} takes 0 positional arguments but 1 was given"),
    (lambda: _native.Registry(x=1), f"{NEW} got an unexpected keyword argument 'x'"),
    (lambda: _native.Registry(**{"b": 1, "a": 2}), f"{NEW} got an unexpected keyword argument 'b'"),
]


@pytest.mark.parametrize("call, text", BINDING_ERRORS, ids=[text for _, text in BINDING_ERRORS])
def test_binding_error_text(call, text):
    with pytest.raises(TypeError) as caught:
        call()
    assert type(caught.value) is TypeError
    assert caught.value.args == (text,)
    assert caught.value.__cause__ is None
    # the instance is unchanged and usable
    assert registry.check("example.com").status == "yes"


def test_qualified_name_of_a_nested_type_is_used():
    class Outer:
        class Inner:
            pass

    with pytest.raises(TypeError) as caught:
        registry.check(Outer.Inner())
    assert str(caught.value) == (
        "argument 'domain': 'test_qualified_name_of_a_nested_type_is_used.<locals>.Outer.Inner' "
        "object is not an instance of 'str'"
    )


def test_wrong_type_error_suppresses_context():
    with pytest.raises(TypeError) as caught:
        try:
            raise KeyError("handled")
        except KeyError:
            registry.check(1)
    assert caught.value.__suppress_context__


@pytest.mark.parametrize("method", ["check", "tld_info"])
@pytest.mark.parametrize("text", ["\ud800", "a\udfffb.com", "x.\udc80"])
def test_lone_surrogate_raises_unicode_encode_error_unwrapped(method, text):
    with pytest.raises(UnicodeEncodeError) as caught:
        getattr(registry, method)(text)
    assert "surrogates not allowed" in str(caught.value)
    assert not str(caught.value).startswith("argument")
    assert getattr(registry, method)("com") is not None


@pytest.mark.parametrize(
    "call",
    [lambda: registry.rule_count(1), lambda: registry.stats(None), lambda: registry.rule_count(x=1)],
)
def test_no_argument_methods_refuse_arguments_with_cpythons_error(call):
    with pytest.raises(TypeError, match="takes no (keyword )?arguments"):
        call()


@pytest.mark.parametrize(
    "call, cpython_text",
    [
        (lambda: _native.Registry.tld_info(5, "de"), "descriptor 'tld_info' for 'builtins.Registry' objects doesn't apply to a 'int' object"),
        (lambda: _native.Registry.check("x", "a.com"), "descriptor 'check' for 'builtins.Registry' objects doesn't apply to a 'str' object"),
        (lambda: _native.Registry.stats(None), "descriptor 'stats' for 'builtins.Registry' objects doesn't apply to a 'NoneType' object"),
    ],
)
def test_methods_called_through_the_class_on_other_objects(call, cpython_text):
    with pytest.raises(TypeError) as caught:
        call()
    assert str(caught.value) == cpython_text


def test_keyword_and_class_calls_are_the_same_call():
    expected = registry.check("example.com")
    for result in (registry.check(domain="example.com"), _native.Registry.check(registry, "example.com")):
        assert (result.status, result.reasons) == (expected.status, expected.reasons)


@pytest.mark.parametrize(
    "qualname, written",
    [
        ("odd\x00name", "odd\x00name"),  # written whole, not cut at the NUL
        ("\ud800", "<failed to extract type name>"),  # no UTF-8 form
    ],
)
def test_unusual_type_names(qualname, written):
    class Odd:
        pass

    Odd.__qualname__ = qualname
    with pytest.raises(TypeError) as caught:
        registry.check(Odd())
    assert str(caught.value) == f"argument 'domain': '{written}' object is not an instance of 'str'"
