// TldInfo objects made from summaries that the built-in table never holds.
#include "classes.h"
#include "embedded.h"

namespace native::python {
namespace {

using testing_support::utf8;

std::string attribute(PyObject* object, const char* name) {
  Ref value(PyObject_GetAttrString(object, name));
  EXPECT_TRUE(value) << name;
  return value ? utf8(value.get()) : "<error>";
}

TEST(TldInfoFields, UnusualSummaryReadsBackAsStored) {
  TldRuleSummary summary;
  summary.tld = "example";
  summary.registerable = "yes";
  summary.note = "";
  summary.min_length = 200;
  summary.max_length = 255;
  summary.length_basis = "unicode";
  summary.charset = "idn";
  summary.idn_chars = "\u00e9\u00e8";
  summary.sources = {{"note", "first"}, {"charset", "c"}, {"Zed", "z"}, {"note", "second"}};

  Ref info(new_tld_info(std::move(summary)));
  ASSERT_TRUE(info);
  EXPECT_EQ(attribute(info.get(), "min_length"), "200");
  EXPECT_EQ(attribute(info.get(), "max_length"), "255");
  EXPECT_EQ(attribute(info.get(), "length_basis"), "unicode");
  EXPECT_EQ(attribute(info.get(), "charset"), "idn");
  EXPECT_EQ(attribute(info.get(), "idn_chars"), "\u00e9\u00e8");
  Ref note(PyObject_GetAttrString(info.get(), "note"));
  EXPECT_TRUE(PyUnicode_Check(note.get()));
  EXPECT_EQ(utf8(note.get()), "");
  EXPECT_EQ(attribute(info.get(), "reason"), "None");
  EXPECT_EQ(attribute(info.get(), "sources"), "{'Zed': 'z', 'charset': 'c', 'note': 'second'}");
}

TEST(TldInfoFields, EmptySourcesGiveAnEmptyDict) {
  TldRuleSummary summary;
  summary.tld = "x";
  summary.registerable = "no";
  Ref info(new_tld_info(std::move(summary)));
  ASSERT_TRUE(info);
  EXPECT_EQ(attribute(info.get(), "sources"), "{}");
}

// The counter sits right after the object header in every wrapper.
struct CounterView {
  PyObject_HEAD
  std::atomic<std::int32_t> access;
};

TEST(SharedAccess, ExclusiveHolderRefusesEveryRead) {
  TldRuleSummary summary;
  summary.tld = "x";
  summary.registerable = "no";
  Ref info(new_tld_info(std::move(summary)));
  ASSERT_TRUE(info);
  auto& counter = reinterpret_cast<CounterView*>(info.get())->access;
  EXPECT_EQ(counter.load(), 0);
  counter.store(-1);
  for (const char* name : {"tld", "sources"}) {
    EXPECT_FALSE(Ref(PyObject_GetAttrString(info.get(), name)));
    const auto error = testing_support::take_error();
    EXPECT_EQ(error.type, PyExc_RuntimeError);
    EXPECT_EQ(error.text, "Already mutably borrowed");
  }
  EXPECT_FALSE(Ref(PyObject_Repr(info.get())));
  PyErr_Clear();
  EXPECT_EQ(counter.load(), -1);
  counter.store(0);
  EXPECT_EQ(attribute(info.get(), "tld"), "x");
  EXPECT_EQ(counter.load(), 0);
}

}  // namespace
}  // namespace native::python
