// Binding rules for parameter shapes the module's own methods do not have:
// positional-only, optional and keyword-only parameters, in both call forms.
#include <vector>

#include "argument_binding.h"
#include "embedded.h"

namespace native::python {
namespace {

using testing_support::run;
using testing_support::take_error;
using testing_support::utf8;

// f(a, b, /, c=None, *, d, e=None)
constexpr std::string_view kPositional[] = {"a", "b", "c"};
// The flag marks d as required and e as optional, as MissingKeywordOnly shows.
constexpr KeywordOnlyParameter kKeywordOnly[] = {{"d", true}, {"e", false}};
// Both counts are 2: a and b are the positional-only and the required parameters, which leaves c
// positional-or-keyword and optional; five slots in all.
constexpr ParameterDescription kShape{"", "f", kPositional, 2, 2, kKeywordOnly};

// The two call conventions: an argument array with a tuple of keyword names, or a positional tuple
// with a keyword dict.
enum class Form { vector, tuple_and_dict };

// The bound slots as a list text, or the TypeError's text.
std::string bind(Form form, const char* arguments) {
  // The argument text is evaluated as Python, so each case is written as a tuple and a dict
  // literal.
  const std::string code = std::string("args, kwargs = ") + arguments + "\nresult = (args, kwargs)\n";
  Ref pair = run(code.c_str());
  PyObject* args = PyTuple_GET_ITEM(pair.get(), 0);
  PyObject* kwargs = PyTuple_GET_ITEM(pair.get(), 1);
  // Null marks a slot left unbound; such slots print as "-".
  std::vector<PyObject*> slots(kShape.slot_count(), nullptr);
  bool bound;
  if (form == Form::tuple_and_dict) {
    // An empty dict is passed as null, so calls without keywords take the no-keywords path.
    bound = bind_tuple_and_dict(kShape, args, PyDict_GET_SIZE(kwargs) ? kwargs : nullptr, slots);
  } else {
    // Positional values come first; keyword values are appended after them in dict order, parallel
    // to the names tuple.
    std::vector<PyObject*> vector(&PyTuple_GET_ITEM(args, 0), &PyTuple_GET_ITEM(args, 0) + PyTuple_GET_SIZE(args));
    Ref names(PyTuple_New(PyDict_GET_SIZE(kwargs)));
    Py_ssize_t position = 0, index = 0;
    PyObject *key, *value;
    // PyDict_Next yields borrowed pointers: the names tuple takes its own new references, while
    // the values stay borrowed from the dict, which pair keeps alive.
    while (PyDict_Next(kwargs, &position, &key, &value)) {
      PyTuple_SET_ITEM(names.get(), index++, Py_NewRef(key));
      vector.push_back(value);
    }
    // With no keywords, the names tuple is passed as null rather than empty.
    bound = bind_vector(kShape, vector.data(), PyTuple_GET_SIZE(args), index ? names.get() : nullptr, slots);
  }
  // A failed bind must leave a TypeError pending, and its text becomes the outcome.
  if (!bound) {
    const auto error = take_error();
    EXPECT_EQ(error.type, PyExc_TypeError);
    return error.text;
  }
  std::string text = "[";
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // For example, "(1, 2), {'d': 4}" renders as "[1, 2, -, 4, -]".
    text += (i ? ", " : "") + (slots[i] ? utf8(slots[i]) : std::string("-"));
  }
  return text + "]";
}

struct ShapeCase {
  const char* name;       // the test's name in CTest
  const char* arguments;  // Python: a tuple and a dict
  const char* outcome;
};

class BindingShapes : public testing::TestWithParam<ShapeCase> {};

// Both forms must give identical text, whether slots or error message.
TEST_P(BindingShapes, BothFormsAgree) {
  EXPECT_EQ(bind(Form::vector, GetParam().arguments), GetParam().outcome);
  EXPECT_EQ(bind(Form::tuple_and_dict, GetParam().arguments), GetParam().outcome);
}

// In UnexpectedBeforePositionalOnly, 'a' comes first yet 'x' is reported, so an unexpected keyword
// takes precedence; in TwoPositionalOnlyAsKeywords the names are listed in the order the keywords
// came.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BindingShapes,
    testing::Values(
        ShapeCase{"RequiredAndKeywordOnly", "(1, 2), {'d': 4}", "[1, 2, -, 4, -]"},
        ShapeCase{"AllByPositionAndKeyword", "(1, 2, 3), {'e': 5, 'd': 4}", "[1, 2, 3, 4, 5]"},
        ShapeCase{"OptionalByKeyword", "(1, 2), {'c': 3, 'd': 4}", "[1, 2, 3, 4, -]"},
        ShapeCase{"TooManyPositional", "(1, 2, 3, 4), {}",
                  "f() takes from 2 to 3 positional arguments but 4 were given"},
        ShapeCase{"OneMissingPositional", "(1,), {'d': 4}", "f() missing 1 required positional argument: 'b'"},
        ShapeCase{"TwoMissingPositional", "(), {}", "f() missing 2 required positional arguments: 'a' and 'b'"},
        ShapeCase{"MissingKeywordOnly", "(1, 2), {}", "f() missing 1 required keyword argument: 'd'"},
        ShapeCase{"MultipleValues", "(1, 2, 3), {'c': 3, 'd': 4}", "f() got multiple values for argument 'c'"},
        ShapeCase{"UnexpectedKeyword", "(1, 2), {'d': 4, 'x': 1}", "f() got an unexpected keyword argument 'x'"},
        // positional-only names given as keywords are reported after all keywords are seen
        ShapeCase{"PositionalOnlyAsKeyword", "(1, 2), {'a': 1, 'd': 4}",
                  "f() got some positional-only arguments passed as keyword arguments: 'a'"},
        ShapeCase{"TwoPositionalOnlyAsKeywords", "(), {'b': 1, 'a': 2}",
                  "f() got some positional-only arguments passed as keyword arguments: 'b' and 'a'"},
        ShapeCase{"UnexpectedBeforePositionalOnly", "(1, 2), {'a': 1, 'x': 1}",
                  "f() got an unexpected keyword argument 'x'"}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace native::python
