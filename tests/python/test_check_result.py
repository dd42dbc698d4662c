"""Registry.check end to end and the CheckResult it returns."""

import pytest

import _native

YES_REASONS = ["DNS syntax: ok", "TLD rule: label length ok (1-63)", "TLD rule: label not in banned list"]

OUTCOMES = [
    # domain, status, reasons
    ("example.com", "yes", YES_REASONS),
    ("  EXAMPLE.com.  ", "yes", YES_REASONS),
    ("x.de", "restricted", ["TLD rule: .de requires eligibility (resident)"]),
    ("co.uk", "no", ["no registrable label found \u2014 'co.uk' is a TLD, not a domain"]),
    ("a.b.co.uk", "no", ["'a.b.co.uk' is a subdomain of 'b.co.uk' \u2014 retry with 'b.co.uk'"]),
    ("x.zz", "unknown", ["No data available for TLD 'zz'"]),
    ("", "no", ["DNS syntax: empty domain"]),
    (" \t\u3000", "no", ["DNS syntax: empty domain"]),
    ("a\x00b.com", "no", ["DNS syntax: label contains invalid characters"]),
]


@pytest.mark.parametrize("domain, status, reasons", OUTCOMES)
def test_check_outcomes(registry, domain, status, reasons):
    result = registry.check(domain)
    assert type(result) is _native.CheckResult
    assert result.status == status
    assert result.reasons == reasons


def test_two_registries_answer_alike():
    first, second = _native.Registry(), _native.Registry()
    assert first is not second
    for domain, _, _ in OUTCOMES:
        a, b = first.check(domain), second.check(domain)
        assert a is not b
        assert (a.status, a.reasons) == (b.status, b.reasons)
        assert a != b


def test_str_subclass_is_judged_by_its_content(registry):
    class Name(str):
        def __str__(self):
            return "x.zz"

        def encode(self, *args, **kwargs):
            raise AssertionError("not called")

    assert registry.check(Name("example.com")).reasons == YES_REASONS


def test_nul_is_passed_to_the_engine(registry):
    # Without the NUL the name would be fine; with it the engine sees an invalid label.
    assert registry.check("example.com").status == "yes"
    assert registry.check("exam\x00ple.com").reasons == ["DNS syntax: label contains invalid characters"]


REPRS = [
    ("", 'CheckResult(status=\'no\', reasons=["DNS syntax: empty domain"])'),
    (
        "example.com",
        'CheckResult(status=\'yes\', reasons=["DNS syntax: ok", "TLD rule: label length ok (1-63)", '
        '"TLD rule: label not in banned list"])',
    ),
    # single quotes and the em dash are written as they are
    (
        "a.b.co.uk",
        "CheckResult(status='no', reasons=[\"'a.b.co.uk' is a subdomain of 'b.co.uk' \u2014 retry with 'b.co.uk'\"])",
    ),
    ("x.zz", "CheckResult(status='unknown', reasons=[\"No data available for TLD 'zz'\"])"),
    ("x.de", "CheckResult(status='restricted', reasons=[\"TLD rule: .de requires eligibility (resident)\"])"),
]


@pytest.mark.parametrize("domain, text", REPRS)
def test_repr_and_str(registry, domain, text):
    result = registry.check(domain)
    assert repr(result) == text
    assert str(result) == text
    assert f"{result}" == text
    assert format(result, "") == text


def test_attributes_are_fresh_on_every_read(registry):
    result = registry.check("example.com")
    first = result.reasons
    first.append("changed")
    second = result.reasons
    assert second is not first
    assert second == YES_REASONS
    assert result.status == "yes"


@pytest.mark.parametrize("attribute", ["status", "reasons"])
def test_attributes_are_read_only(registry, attribute):
    result = registry.check("example.com")
    with pytest.raises(AttributeError):
        setattr(result, attribute, "no")
    with pytest.raises(AttributeError):
        delattr(result, attribute)
    assert (result.status, result.reasons) == ("yes", YES_REASONS)


def test_result_outlives_its_registry():
    result = _native.Registry().check("x.de")
    assert result.status == "restricted"
