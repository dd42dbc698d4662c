"""Registry.tld_info and the TldInfo objects it returns."""

import gc

import pytest

import _native

FIELDS = [
    "tld", "registerable", "reason", "note", "restrictions", "min_length", "max_length",
    "length_basis", "banned", "charset", "idn_chars",
]

COM = {
    "tld": "com", "registerable": "yes", "reason": None, "note": None, "restrictions": [],
    "min_length": 1, "max_length": 63, "length_basis": "ascii", "banned": [], "charset": "ascii",
    "idn_chars": "",
}

EXPECTED = [
    # suffix as typed, the fields that differ from .com, the keys of sources in order
    ("com", {}, ["registerable"]),
    (
        "de",
        {"tld": "de", "registerable": "restricted", "note": ".de requires eligibility (resident)",
         "restrictions": ["resident"]},
        ["note", "registerable", "restrictions"],
    ),
    (
        "test",
        {"tld": "test", "registerable": "no", "reason": "infrastructure",
         "note": ".test is reserved for testing and not open for public registration"},
        ["note", "reason", "registerable"],
    ),
    ("co.uk", {"tld": "co.uk", "min_length": 3}, ["min_length", "registerable"]),
    ("sk", {"tld": "sk", "banned": ["za"]}, ["banned", "registerable"]),
    ("рф", {"tld": "рф"}, ["registerable"]),
    ("*.ck", {"tld": "*.ck"}, ["registerable"]),
    # trimmed, leading dots dropped, ASCII lower-cased
    ("  ..COM\u3000", {}, ["registerable"]),
]


@pytest.mark.parametrize("suffix, changes, source_keys", EXPECTED)
def test_fields(registry, suffix, changes, source_keys):
    info = registry.tld_info(suffix)
    assert type(info) is _native.TldInfo
    expected = {**COM, **changes}
    assert {field: getattr(info, field) for field in FIELDS} == expected
    for field in ("min_length", "max_length"):
        assert type(getattr(info, field)) is int
    sources = info.sources
    assert type(sources) is dict
    assert list(sources) == source_keys
    assert all(value.startswith("https://") for value in sources.values())


@pytest.mark.parametrize(
    "suffix, text",
    [
        ("com", "TldInfo(tld='com', registerable='yes')"),
        ("test", "TldInfo(tld='test', registerable='no')"),
        ("рф", "TldInfo(tld='рф', registerable='yes')"),
        ("*.ck", "TldInfo(tld='*.ck', registerable='yes')"),
    ],
)
def test_repr_and_str(registry, suffix, text):
    info = registry.tld_info(suffix)
    assert repr(info) == text
    assert str(info) == text


def test_keyword_and_positional_give_equal_objects(registry):
    first, second = registry.tld_info("de"), registry.tld_info(tld="de")
    assert first is not second
    assert first != second
    for field in FIELDS + ["sources"]:
        assert getattr(first, field) == getattr(second, field)


@pytest.mark.parametrize("suffix", ["zz", "", "com.", "xn--p1ai", "github.io", "de\x00", "\u00a0", "c\u00f6m"])
def test_miss_gives_none(registry, suffix):
    assert registry.tld_info(suffix) is None


def test_str_subclass_is_looked_up_by_content(registry):
    class Suffix(str):
        def __str__(self):
            return "zz"

    assert registry.tld_info(Suffix("de")).tld == "de"


@pytest.mark.parametrize("field", ["restrictions", "banned", "sources"])
def test_containers_are_fresh_on_every_read(registry, field):
    info = registry.tld_info("de")
    first = getattr(info, field)
    if isinstance(first, dict):
        first["extra"] = "x"
    else:
        first.append("extra")
    second = getattr(info, field)
    assert second is not first
    assert "extra" not in second


@pytest.mark.parametrize("field", FIELDS + ["sources"])
def test_attributes_are_read_only(registry, field):
    info = registry.tld_info("de")
    before = getattr(info, field)
    with pytest.raises(AttributeError):
        setattr(info, field, "x")
    with pytest.raises(AttributeError):
        delattr(info, field)
    assert getattr(info, field) == before


def test_object_outlives_its_registry():
    info = _native.Registry().tld_info("de")
    gc.collect()
    assert info.note == ".de requires eligibility (resident)"
    assert list(info.sources) == ["note", "registerable", "restrictions"]


def test_namespace_lists_the_twelve_attributes():
    names = {name for name in vars(_native.TldInfo) if not name.startswith("__")}
    assert names == set(FIELDS) | {"sources"}
    assert all(getattr(_native.TldInfo, name).__doc__ == "" for name in names)
