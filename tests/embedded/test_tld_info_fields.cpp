// TldInfo objects made from rules that the built-in table never holds.
#include "classes.h"
#include "embedded.h"

namespace native::python {
namespace {

using testing_support::utf8;

// Fetches an attribute and renders it as UTF-8 text. A missing attribute records a failure that
// names it and yields "<error>", so the comparisons that follow still run without dereferencing a
// null reference.
std::string attribute(PyObject* object, const char* name) {
  Ref value(PyObject_GetAttrString(object, name));
  EXPECT_TRUE(value) << name;
  return value ? utf8(value.get()) : "<error>";
}

// Key order is not sorted and "note" appears twice; the unusual-rule test expects a dict with
// "Zed" before the lowercase keys and the later "second" kept for "note".
constexpr SourcePair kUnorderedSources[] = {{"note", "first"}, {"charset", "c"}, {"Zed", "z"}, {"note", "second"}};
constexpr std::string_view kBanned[] = {"www"};

// Empty note, lengths 200 to 255, unicode basis and idn charset are values the built-in table
// never holds. The note is "" rather than nullopt, so it must read back as an empty string, not
// None.
constexpr CustomRule kUnusualRule{{"example", Registrability::yes, std::nullopt, "", {}, 200, 255,
                                  LengthBasis::unicode, kBanned, Charset::idn, "\u00e9\u00e8", kUnorderedSources}};
// A nullopt note and no sources are the case that must read back as None and {}.
constexpr CustomRule kBareRule{{"x", Registrability::no, ClosedReason::retired, std::nullopt, {}, 1, 63,
                               LengthBasis::ascii, {}, Charset::ascii, "", {}}};

Ref info_of(const CustomRule& rule) { return Ref(new_tld_info(TldRuleSummary::from(rule))); }

TEST(TldInfoFields, UnusualRuleReadsBackAsStored) {
  Ref info = info_of(kUnusualRule);
  ASSERT_TRUE(info);
  EXPECT_EQ(attribute(info.get(), "min_length"), "200");
  EXPECT_EQ(attribute(info.get(), "max_length"), "255");
  EXPECT_EQ(attribute(info.get(), "length_basis"), "unicode");
  EXPECT_EQ(attribute(info.get(), "charset"), "idn");
  EXPECT_EQ(attribute(info.get(), "idn_chars"), "\u00e9\u00e8");
  EXPECT_EQ(attribute(info.get(), "banned"), "['www']");
  Ref note(PyObject_GetAttrString(info.get(), "note"));
  EXPECT_TRUE(PyUnicode_Check(note.get()));  // present but empty: not None
  EXPECT_EQ(utf8(note.get()), "");
  EXPECT_EQ(attribute(info.get(), "reason"), "None");
  EXPECT_EQ(attribute(info.get(), "sources"), "{'Zed': 'z', 'charset': 'c', 'note': 'second'}");
}

TEST(TldInfoFields, NoSourcesGiveAnEmptyDict) {
  Ref info = info_of(kBareRule);
  ASSERT_TRUE(info);
  EXPECT_EQ(attribute(info.get(), "reason"), "retired");
  EXPECT_EQ(attribute(info.get(), "note"), "None");
  EXPECT_EQ(attribute(info.get(), "sources"), "{}");
}

// The counter sits right after the object header in every wrapper.
struct CounterView {
  // Casting a wrapper to this view relies on that layout; the test treats 0 as free and -1 as held
  // exclusively.
  PyObject_HEAD
  std::atomic<std::int32_t> access;
};

TEST(SharedAccess, ExclusiveHolderRefusesEveryRead) {
  Ref info = info_of(kBareRule);
  ASSERT_TRUE(info);
  auto& counter = reinterpret_cast<CounterView*>(info.get())->access;
  EXPECT_EQ(counter.load(), 0);
  // With -1 stored, every read must fail with RuntimeError and leave the counter as it was.
  counter.store(-1);
  for (const char* name : {"tld", "sources"}) {
    EXPECT_FALSE(Ref(PyObject_GetAttrString(info.get(), name)));
    const auto error = testing_support::take_error();
    EXPECT_EQ(error.type, PyExc_RuntimeError);
    EXPECT_EQ(error.text, "Already mutably borrowed");
  }
  // Repr fails under the same hold; its error is cleared so the later read starts with no pending
  // exception.
  EXPECT_FALSE(Ref(PyObject_Repr(info.get())));
  PyErr_Clear();
  EXPECT_EQ(counter.load(), -1);
  // Once 0 is restored a read succeeds, and the counter is back at 0 afterwards, so a read
  // releases whatever it takes.
  counter.store(0);
  EXPECT_EQ(attribute(info.get(), "tld"), "x");
  EXPECT_EQ(counter.load(), 0);
}

}  // namespace
}  // namespace native::python
