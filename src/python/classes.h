// The module's three classes, as the exec step and the methods that make
// instances see them.
#pragma once

#include "class_object.h"
#include "types.h"

namespace native::python {

extern const ClassDeclaration kRegistryClass;
extern const ClassDeclaration kCheckResultClass;
extern const ClassDeclaration kTldInfoClass;

// A new CheckResult holding the text of the record's status and its reasons,
// moved in; null with CPython's error set when it cannot be allocated.
PyObject* new_check_result(CheckResult&& result);

// A new TldInfo holding the summary's fields; null with CPython's error set
// when it cannot be allocated.
PyObject* new_tld_info(TldRuleSummary summary);

}  // namespace native::python
