/*
 * Connects the native code to CPython. An InternalError is reported on stderr and turned into a
 * _native.InternalFailure exception. Call arguments are bound to parameter slots, and strings and
 * string lists are converted between C++ and Python. The pending exception is taken and restored
 * through one interface across CPython versions, a shared counter guards borrows, and extension
 * classes are built from declarations on first use. Lazily made types live in atomic cells filled
 * through get_or_make, and every TypeError text goes through set_type_error, which decodes it by
 * length with replacement.
 */
#include "binding.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "fatal.h"

namespace native::python {

// ---- Internal failures ------------------------------------------------------

void fail(std::string text, std::source_location where) {
  // raise_internal_failure prints the text and this source location's file, line and column.
  throw InternalError{std::move(text), where};
}

PyObject* require(PyObject* made, std::source_location where) {
  if (made != nullptr) return made;
  // A pending Python error is first written out as unraisable, which also clears it, so its text
  // is not lost when the InternalError takes its place.
  if (PyErr_Occurred()) PyErr_WriteUnraisable(nullptr);
  fail("PyObject pointer is null", where);
}

namespace {

// The UTF-8 text of `text` (a new reference, or null after a failed call),
// or `stand_in` when there is none.
std::string text_or(PyObject* text, const char* stand_in) {
  // Owning `text` here releases its reference on every return path.
  Ref owned(text);
  Py_ssize_t size = 0;
  const char* data = owned ? PyUnicode_AsUTF8AndSize(owned.get(), &size) : nullptr;
  if (data == nullptr) {
    PyErr_Clear();
    return stand_in;
  }
  return {data, static_cast<std::size_t>(size)};
}

std::string text_of(PyObject* object) { return text_or(PyObject_Str(object), "<unprintable>"); }

std::string qualified_type_name(PyTypeObject* type) {
  return text_or(PyType_GetQualName(type), "<failed to extract type name>");
}

std::string format_traceback(PyObject* traceback) {
  if (traceback == nullptr || traceback == Py_None) return "no traceback";
  // Each step runs only if the one before produced an object, so a single check of joined covers a
  // failure anywhere in the chain; format_tb's list of lines is joined with the empty string.
  Ref module(PyImport_ImportModule("traceback"));
  Ref lines(module ? PyObject_CallMethod(module.get(), "format_tb", "O", traceback) : nullptr);
  Ref empty(lines ? PyUnicode_FromString("") : nullptr);
  Ref joined(empty ? PyUnicode_Join(empty.get(), lines.get()) : nullptr);
  if (!joined) {
    PyErr_Clear();
    return "traceback unavailable";
  }
  return "traceback:\n" + text_of(joined.get());
}

std::string thread_name() {
  // On Linux the main thread's kernel thread id equals the process id.
  if (syscall(SYS_gettid) == getpid()) return "main";
  char name[32] = {};
  // A failed lookup or an empty name both give "<unnamed>".
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') return "<unnamed>";
  return name;
}

PyObject* make_internal_failure_type() {
  // Derived from BaseException rather than Exception, so an `except Exception` clause in Python
  // code does not catch it.
  return PyErr_NewExceptionWithDoc("_native.InternalFailure",
                                   "A broken invariant inside _native; the call that met it was abandoned.",
                                   PyExc_BaseException, nullptr);
}

// Starts null and holds the InternalFailure type once internal_failure_type has made it.
std::atomic<PyObject*> internal_failure_cell{nullptr};

}  // namespace

std::string describe_pending_error() {
  // Taking the exception clears the error indicator, so describing an error also consumes it; the
  // result reads "Type: text (traceback:\n...)".
  Ref exception(take_raised_exception());
  if (!exception) return "no Python error was set";
  Ref traceback(PyException_GetTraceback(exception.get()));
  return qualified_type_name(Py_TYPE(exception.get())) + ": " + text_of(exception.get()) + " (" +
         format_traceback(traceback.get()) + ")";
}

PyObject* internal_failure_type() { return get_or_make(internal_failure_cell, make_internal_failure_type); }

void raise_internal_failure(const InternalError& error) noexcept {
  // The report is written before any Python object is made, so it appears even if building the
  // exception below fails.
  std::fprintf(stderr, "\nthread '%s' (%ld) failed at %s:%u:%u:\n%s\n", thread_name().c_str(),
               static_cast<long>(syscall(SYS_gettid)), error.where.file_name(),
               static_cast<unsigned>(error.where.line()), static_cast<unsigned>(error.where.column()),
               error.text.c_str());
  write_stack_trace_or_hint(true);
  PyObject* type = internal_failure_type();
  // If the type cannot be made, the error CPython set while making it stays as the raised one.
  if (type == nullptr) return;  // CPython's own error is set instead
  // Decoded with "replace" so that text holding invalid UTF-8 still becomes a message instead of a
  // decode error.
  Ref text(PyUnicode_DecodeUTF8(error.text.data(), static_cast<Py_ssize_t>(error.text.size()), "replace"));
  if (text) PyErr_SetObject(type, text.get());
}

// ---- Argument binding -------------------------------------------------------

namespace {

// By length, so that a NUL inside a type name does not cut the text short.
void set_type_error(const std::string& text) {
  Ref message(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
  if (message) PyErr_SetObject(PyExc_TypeError, message.get());
}

// Binds one keyword argument; positional-only names given as keywords are
// collected in `positional_only_keywords` and reported after the others.
bool bind_keyword(const ParameterDescription& description, PyObject* keyword, PyObject* value,
                  std::span<PyObject*> slots, std::vector<std::string_view>& positional_only_keywords) {
  Py_ssize_t size = 0;
  // Non-str keywords, which the tuple-and-dict form can pass, fall through to the
  // unexpected-keyword error after PyErr_Clear drops any conversion error.
  const char* data = PyUnicode_Check(keyword) ? PyUnicode_AsUTF8AndSize(keyword, &size) : nullptr;
  if (data != nullptr) {
    const std::string_view name(data, static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < description.keyword_only.size(); ++i) {
      if (description.keyword_only[i].name != name) continue;
      PyObject*& slot = slots[description.positional.size() + i];
      if (slot != nullptr) {
        set_type_error(multiple_values_text(description, name));
        return false;
      }
      slot = value;
      return true;
    }
    for (std::size_t i = 0; i < description.positional.size(); ++i) {
      if (description.positional[i] != name) continue;
      // The name is only recorded; check_complete reports all such names together once every
      // keyword is bound.
      if (i < description.positional_only) {
        positional_only_keywords.push_back(description.positional[i]);
        return true;
      }
      if (slots[i] != nullptr) {
        set_type_error(multiple_values_text(description, name));
        return false;
      }
      slots[i] = value;
      return true;
    }
  } else {
    PyErr_Clear();
  }
  PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%S'", callable_name(description).c_str(),
               keyword);
  return false;
}

// Steps after the keywords: positional-only names given as keywords, then
// missing required positional and keyword-only arguments.
bool check_complete(const ParameterDescription& description, std::span<PyObject*> slots,
                    const std::vector<std::string_view>& positional_only_keywords) {
  if (!positional_only_keywords.empty()) {
    set_type_error(positional_only_as_keyword_text(description, positional_only_keywords));
    return false;
  }
  std::vector<std::string_view> missing;
  // Only the first required_positional slots must be filled, since required positional parameters
  // lead the list.
  for (std::size_t i = 0; i < description.required_positional; ++i) {
    if (slots[i] == nullptr) missing.push_back(description.positional[i]);
  }
  if (!missing.empty()) {
    set_type_error(missing_arguments_text(description, "positional", missing));
    return false;
  }
  for (std::size_t i = 0; i < description.keyword_only.size(); ++i) {
    const KeywordOnlyParameter& parameter = description.keyword_only[i];
    if (parameter.required && slots[description.positional.size() + i] == nullptr) missing.push_back(parameter.name);
  }
  if (!missing.empty()) {
    set_type_error(missing_arguments_text(description, "keyword", missing));
    return false;
  }
  return true;
}

bool bind_positional(const ParameterDescription& description, PyObject* const* args, std::size_t given,
                     std::span<PyObject*> slots) {
  if (given > description.positional.size()) {
    set_type_error(too_many_positional_text(description, given));
    return false;
  }
  std::copy_n(args, given, slots.begin());
  return true;
}

}  // namespace

bool bind_vector(const ParameterDescription& description, PyObject* const* args, Py_ssize_t nargs,
                 PyObject* kwnames, std::span<PyObject*> slots) {
  if (!bind_positional(description, args, static_cast<std::size_t>(nargs), slots)) return false;
  std::vector<std::string_view> positional_only_keywords;
  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t i = 0; i < keywords; ++i) {
    // In the fast-call layout, args[nargs + i] is the value that goes with kwnames[i].
    if (!bind_keyword(description, PyTuple_GET_ITEM(kwnames, i), args[nargs + i], slots, positional_only_keywords)) {
      return false;
    }
  }
  // The common call (everything by position, all required given) is done here.
  if (keywords == 0 && static_cast<std::size_t>(nargs) >= description.required_positional &&
      description.keyword_only.empty()) {
    // Nothing is left for check_complete: no keyword was given, and bind_positional already filled
    // every required slot.
    return true;
  }
  return check_complete(description, slots, positional_only_keywords);
}

bool bind_tuple_and_dict(const ParameterDescription& description, PyObject* args, PyObject* kwargs,
                         std::span<PyObject*> slots) {
  const auto given = static_cast<std::size_t>(PyTuple_GET_SIZE(args));
  // The tuple's item array is used as a plain pointer array, as in the fast-call form.
  if (!bind_positional(description, &PyTuple_GET_ITEM(args, 0), given, slots)) return false;
  std::vector<std::string_view> positional_only_keywords;
  if (kwargs != nullptr) {
    Py_ssize_t position = 0;
    PyObject* keyword = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &position, &keyword, &value)) {
      if (!bind_keyword(description, keyword, value, slots, positional_only_keywords)) return false;
    }
  }
  return check_complete(description, slots, positional_only_keywords);
}

// ---- Conversions ------------------------------------------------------------

void set_not_instance_error(PyObject* object, std::string_view expected) {
  std::string text = "'";
  // None gives "'None' is not an instance of 'str'", and an int gives "'int' object is not an
  // instance of 'str'", using the qualified type name.
  text.append(object == Py_None ? "None' is not" : qualified_type_name(Py_TYPE(object)) + "' object is not");
  text.append(" an instance of '").append(expected).append("'");
  set_type_error(text);
}

std::optional<std::string_view> text_argument(PyObject* object) {
  if (!PyUnicode_Check(object)) {
    set_not_instance_error(object, "str");
    return std::nullopt;
  }
  Py_ssize_t size = 0;
  // The view points into the UTF-8 buffer CPython keeps with the str, so it lasts only as long as
  // `object` does; a null result means CPython has already set the error, for example for a lone
  // surrogate.
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) return std::nullopt;
  return std::string_view(data, static_cast<std::size_t>(size));
}

void wrap_argument_error(std::string_view parameter) {
  PyObject* error = take_raised_exception();
  // Only an exception whose type is exactly TypeError is reworded; a subclass or any other
  // exception is put back unchanged.
  if (error == nullptr || !Py_IS_TYPE(error, reinterpret_cast<PyTypeObject*>(PyExc_TypeError))) {
    restore_raised_exception(error);
    return;
  }
  // original keeps the old exception alive until %S below has formatted its text.
  Ref original(error);
  // The message becomes "argument 'name': <old text>"; the std::string copy provides the
  // NUL-terminated text that %s needs.
  PyErr_Format(PyExc_TypeError, "argument '%s': %S", std::string(parameter).c_str(), error);
  PyObject* wrapped = take_raised_exception();
  // The new TypeError takes over the old one's cause.
  PyException_SetCause(wrapped, PyException_GetCause(error));
  restore_raised_exception(wrapped);
}

PyObject* new_str(std::string_view text, std::source_location where) {
  // A failed creation throws through require instead of returning null.
  return require(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())), where);
}

namespace {

template <class Texts>
PyObject* str_list_of(const Texts& texts) {
  Ref list(require(PyList_New(static_cast<Py_ssize_t>(texts.size()))));
  Py_ssize_t i = 0;
  // PyList_SET_ITEM takes over each new str's reference, and release hands the list's reference to
  // the caller.
  for (const std::string_view text : texts) PyList_SET_ITEM(list.get(), i++, new_str(text));
  return list.release();
}

}  // namespace

PyObject* new_str_list(const std::vector<std::string>& texts) { return str_list_of(texts); }
PyObject* new_str_list(const ReasonList& texts) { return str_list_of(texts); }

// ---- Exceptions across CPython versions -------------------------------------

PyObject* take_raised_exception() noexcept {
#if PY_VERSION_HEX >= 0x030C0000
  // Returns a new reference to the exception instance and clears the indicator, or null when no
  // error is set.
  return PyErr_GetRaisedException();
#else
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) return nullptr;
  // Normalizing turns a bare type or a non-instance value into an exception instance, so the
  // traceback can be attached to it and a single object is returned, as on newer versions.
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  return value;
#endif
}

void restore_raised_exception(PyObject* exception) noexcept {
#if PY_VERSION_HEX >= 0x030C0000
  PyErr_SetRaisedException(exception);
#else
  if (exception == nullptr) return;
  // PyErr_Restore takes over all three references, hence the new reference to the type;
  // PyException_GetTraceback also returns a new one.
  PyErr_Restore(Py_NewRef(Py_TYPE(exception)), exception, PyException_GetTraceback(exception));
#endif
}

// ---- Instances --------------------------------------------------------------

SharedAccess::SharedAccess(std::atomic<std::int32_t>& counter) noexcept : counter_(&counter) {
  // -1 marks an exclusive borrow; any other value counts the shared ones.
  std::int32_t seen = counter.load(std::memory_order_acquire);
  do {
    // A failed compare_exchange_weak reloads seen, so this check is repeated on every retry and a
    // concurrent change to -1 is noticed before incrementing.
    if (seen == -1) {
      // A null counter_ marks the failed borrow, so the destructor leaves the counter untouched.
      counter_ = nullptr;
      PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
      return;
    }
  } while (!counter.compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel, std::memory_order_acquire));
}

SharedAccess::~SharedAccess() {
  // Only a successful borrow gives back its count.
  if (counter_ != nullptr) counter_->fetch_sub(1, std::memory_order_release);
}

// ---- Classes ------------------------------------------------------------------

namespace {

PyObject* create_class(const ClassDeclaration& declaration) {
  std::vector<PyType_Slot> slots;
  // Optional members add a slot only when they are set; the base type and dealloc are always
  // given, and the {0, nullptr} entry ends the array for PyType_FromSpec.
  if (declaration.doc != nullptr) slots.push_back({Py_tp_doc, const_cast<char*>(declaration.doc)});
  if (declaration.new_function != nullptr) slots.push_back({Py_tp_new, reinterpret_cast<void*>(declaration.new_function)});
  if (declaration.repr != nullptr) slots.push_back({Py_tp_repr, reinterpret_cast<void*>(declaration.repr)});
  if (declaration.str != nullptr) slots.push_back({Py_tp_str, reinterpret_cast<void*>(declaration.str)});
  if (declaration.methods != nullptr) slots.push_back({Py_tp_methods, declaration.methods});
  if (declaration.getset != nullptr) slots.push_back({Py_tp_getset, declaration.getset});
  slots.push_back({Py_tp_base, &PyBaseObject_Type});
  slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(declaration.dealloc)});
  slots.push_back({0, nullptr});

  unsigned int flags = declaration.flags;
  // Without a new function, Python code cannot call the class to make instances.
  if (declaration.new_function == nullptr) flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  PyType_Spec spec{declaration.type_name, static_cast<int>(declaration.basic_size), 0, flags, slots.data()};
  PyObject* type = PyType_FromSpec(&spec);
  if (type != nullptr) return type;

  // CPython's error is kept as the cause of a RuntimeError that names the class.
  Ref cause(take_raised_exception());
  PyErr_Format(PyExc_RuntimeError, "An error occurred while initializing class %s", declaration.name);
  PyObject* error = take_raised_exception();
  PyException_SetCause(error, cause.release());
  restore_raised_exception(error);
  return nullptr;
}

}  // namespace

PyTypeObject* class_object(const ClassDeclaration& declaration) {
  // The declaration's cell holds the class across calls; create_class is the maker that
  // get_or_make is given for it.
  return reinterpret_cast<PyTypeObject*>(
      get_or_make(*declaration.cell, [&declaration] { return create_class(declaration); }));
}

}  // namespace native::python
